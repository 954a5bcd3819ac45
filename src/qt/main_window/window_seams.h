#pragma once

#include <QCheckBox>
#include <QCoreApplication>
#include <QProgressBar>

#include "io/event_pump.h"
#include "io/progress_sink.h"
#include "scan/extract_options.h"

namespace lumvex {

// `ExtractOptions` read live from the three check boxes of `Form1`.
class CheckBoxOptions final : public ExtractOptions {
  public:
    CheckBoxOptions(const QCheckBox& header, const QCheckBox& footer, const QCheckBox& readable)
        : header(header), footer(footer), readable(readable) {}

    bool removeHeader() const override { return header.isChecked(); }
    bool removeFooter() const override { return footer.isChecked(); }
    bool readableOnly() const override { return readable.isChecked(); }

  private:
    const QCheckBox& header;
    const QCheckBox& footer;
    const QCheckBox& readable;
};

// `ProgressBar1` as the scan's progress sink.
class ProgressBarSink final : public ProgressSink {
  public:
    explicit ProgressBarSink(QProgressBar& bar) : bar(bar) {}
    void setProgress(std::int32_t position) override {
        if (bar.value() == position) {
            return;
        }
        // QProgressBar repaints at once on a new value, for loops that never yield. The
        // scan yields to the event loop on a steady clock, so the paint can wait for it:
        // turning updates back on schedules one.
        bar.setUpdatesEnabled(false);
        bar.setValue(position);
        bar.setUpdatesEnabled(true);
    }

  private:
    QProgressBar& bar;
};

// One pass of the Qt event loop; the scan stops once the window has been closed in it.
class QtEventPump final : public EventPump {
  public:
    explicit QtEventPump(const bool& windowClosing) : windowClosing(windowClosing) {}
    PumpResult processEvents() override {
        QCoreApplication::processEvents();
        return windowClosing ? PumpResult::ProgramEnding : PumpResult::Continue;
    }

  private:
    const bool& windowClosing;
};

}  // namespace lumvex
