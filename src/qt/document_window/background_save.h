#pragma once

#include <QObject>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <optional>
#include <thread>

#include "base/error.h"
#include "formats/snapshot_save.h"
#include "qt/document_window/document_dialogs.h"
#include "text/text_snapshot.h"

namespace lumvex {

// One save of a document on a thread of its own, from a snapshot taken when it began, so
// the window stays responsive and may be edited meanwhile. The file appears only
// complete; a cancel, a refusal or a failure leaves what stood there before. Questions
// and results reach the window on its own thread, as signals.
class BackgroundSave final : public QObject {
    Q_OBJECT

  public:
    enum class Outcome { Saved, Failed, Cancelled };

    BackgroundSave(TextSnapshot text, SaveTarget target, QObject* parent = nullptr);
    // Waits for the save to end: a save is never cut short unnoticed, not even when the
    // window goes with the program. A question still open counts as refused.
    ~BackgroundSave() override;

    void start();
    // Stops at the next block; the file is left as it was.
    void cancel();
    // The answer to `unsavableFound`: write the replacement characters, or stop.
    void answer(bool saveAnyway);

    const SaveTarget& target() const { return where; }
    // From 0 to 1, how much of the text is written.
    double progress() const;
    bool isRunning() const { return !ended; }
    Outcome outcome() const { return result; }
    // Why it failed, for `Outcome::Failed`.
    const Status& status() const { return failure; }

  signals:
    // `count` characters cannot be held by the format; waits for `answer`.
    void unsavableFound(std::size_t count);
    void finished();

  private:
    void run();
    void report(Outcome outcome, Status status = Status::success());

    TextSnapshot text;
    SaveTarget where;
    SaveControl control;
    std::thread worker;

    std::mutex mutex;
    std::condition_variable answered;
    std::optional<bool> saveAnyway;  // under `mutex`

    bool ended = false;  // on the window's thread, once `finished` is on its way
    Outcome result = Outcome::Cancelled;
    Status failure;
};

}  // namespace lumvex
