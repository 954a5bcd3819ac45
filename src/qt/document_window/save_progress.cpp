/*
 * Shows a running BackgroundSave in the status bar. follow resets the label and bar and starts a
 * timer whose ticks copy the save's progress to the bar; the widget appears only once kShowAfterMs
 * have passed since follow, hiding the covered part meanwhile. stop ends the ticks, forgets the
 * save, hides the widget and shows the covered part again. setNote shows the widget at once while
 * a save is followed.
 */
#include "qt/document_window/save_progress.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include "qt/document_window/background_save.h"

namespace lumvex {
namespace {

// A save shorter than this shows nothing, so quick saves do not flicker.
constexpr int kShowAfterMs = 200;
// Interval between progress readings, in milliseconds.
constexpr int kTickMs = 50;
// Bar resolution: a progress of 0.25 becomes 250 of 1000.
constexpr int kSteps = 1000;

}  // namespace

SaveProgress::SaveProgress(QWidget* parent)
    : QWidget(parent),
      label(new QLabel(QStringLiteral("Speichern …"), this)),
      progress(new QProgressBar(this)),
      cancel(new QPushButton(QStringLiteral("Abb&rechen"), this)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(label);
    row->addWidget(progress);
    row->addWidget(cancel);
    progress->setRange(0, kSteps);
    progress->setTextVisible(false);
    progress->setFixedWidth(160);
    progress->setAccessibleName(QStringLiteral("Fortschritt beim Speichern"));
    cancel->setToolTip(
        QStringLiteral("Speichern abbrechen; die bisherige Datei bleibt unverändert"));
    connect(cancel, &QPushButton::clicked, this, [this] {
        // `save` is a QPointer, null after stop or once the save object is gone, so a late click
        // does nothing.
        if (save) {
            save->cancel();
        }
    });
    ticks.setInterval(kTickMs);
    connect(&ticks, &QTimer::timeout, this, &SaveProgress::update);
    hide();
}

void SaveProgress::follow(BackgroundSave* running) {
    save = running;
    label->setText(QStringLiteral("Speichern …"));
    progress->setValue(0);
    since.start();
    ticks.start();
}

void SaveProgress::stop() {
    ticks.stop();
    save = nullptr;
    hide();
    if (covered) {
        covered->show();
    }
}

void SaveProgress::setNote(const QString& note) {
    label->setText(note);
    if (save && isHidden()) {
        appear();
    }
}

void SaveProgress::appear() {
    if (covered) {
        covered->hide();
    }
    show();
}

void SaveProgress::update() {
    if (!save) {
        return;
    }
    progress->setValue(static_cast<int>(save->progress() * kSteps));
    // `since` restarts with each follow, so the delay counts from the latest save.
    if (isHidden() && since.elapsed() >= kShowAfterMs) {
        appear();
    }
}

}  // namespace lumvex
