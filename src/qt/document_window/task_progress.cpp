/*
 * Follows one BackgroundTask in the status bar. follow puts back the construction label, resets
 * the bar and starts a timer; each tick copies the task's progress, capped at 1, to a 1000-step
 * bar and shows the widget once kShowAfterMs have passed since follow, hiding the covered part.
 * setLabel and setNote change the label for the current run only. stop ends the ticks, forgets the
 * task, moves keyboard focus off "Abbrechen" when it held it, hides the widget and shows the
 * covered part again.
 */
#include "qt/document_window/task_progress.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <algorithm>

#include "qt/document_window/background_task.h"

namespace lumvex {
namespace {

// Work shorter than this shows nothing, so quick saves and searches do not flicker.
constexpr int kShowAfterMs = 200;
constexpr int kTickMs = 50;
constexpr int kSteps = 1000;

}  // namespace

TaskProgress::TaskProgress(const Texts& texts, QWidget* parent)
    : QWidget(parent),
      text(texts.label),
      label(new QLabel(texts.label, this)),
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
    progress->setAccessibleName(texts.accessibleName);
    cancel->setToolTip(texts.cancelTip);
    connect(cancel, &QPushButton::clicked, this, [this] {
        // `task` is a QPointer, null after stop or once the task is destroyed; requestStop only
        // asks, and the owner checks stopRequested when the task finishes.
        if (task) {
            task->requestStop();
        }
    });
    ticks.setInterval(kTickMs);
    connect(&ticks, &QTimer::timeout, this, &TaskProgress::update);
    hide();
}

void TaskProgress::follow(BackgroundTask& running) {
    task = &running;
    // An earlier run may have changed the label through setLabel or setNote.
    label->setText(text);
    progress->setValue(0);
    since.start();
    ticks.start();
}

void TaskProgress::setLabel(const QString& shown) {
    label->setText(shown);
}

void TaskProgress::stop() {
    ticks.stop();
    task = nullptr;
    // Only when "Abbrechen" holds the focus; otherwise the focus stays where the user put it.
    if (cancel->hasFocus() && focusAfter) {
        focusAfter->setFocus();
    }
    hide();
    if (covered) {
        covered->show();
    }
}

void TaskProgress::setNote(const QString& note) {
    label->setText(note);
    if (task && isHidden()) {
        appear();
    }
}

void TaskProgress::appear() {
    if (covered) {
        covered->hide();
    }
    show();
}

void TaskProgress::update() {
    if (!task) {
        return;
    }
    // Progress above 1 is capped: 1.2 gives 1000 and 0.375 gives 375.
    progress->setValue(static_cast<int>(std::min(task->progress(), 1.0) * kSteps));
    // `since` restarts with each follow, so the delay counts from the latest task.
    if (isHidden() && since.elapsed() >= kShowAfterMs) {
        appear();
    }
}

}  // namespace lumvex
