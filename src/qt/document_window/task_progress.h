#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;

namespace lumvex {

class BackgroundTask;

// Work that runs in a document window's background (a save, a search) in its status
// bar: what it is, how far it is, and "Abbrechen". It appears only when the work takes
// long enough to be noticed.
class TaskProgress final : public QWidget {
    Q_OBJECT

  public:
    struct Texts {
        QString label;           // "Speichern …"
        QString accessibleName;  // of the bar
        QString cancelTip;       // what "Abbrechen" leaves behind
    };
    TaskProgress(const Texts& texts, QWidget* parent = nullptr);

    // Shows how far `task` is while it lives; "Abbrechen" asks it to stop. The label is
    // the one given at construction until told otherwise.
    void follow(BackgroundTask& task);
    void setLabel(const QString& text);
    void stop();
    // What the label says in place of its text until the work ends; shown at once.
    void setNote(const QString& note);
    // A part of the status bar that gives its place while the progress shows, so that the
    // bar keeps its height instead of wrapping that part into more lines.
    void coverWhileShown(QWidget* part) { covered = part; }
    // Where the keyboard goes when the work ends while "Abbrechen" has it.
    void returnFocusTo(QWidget* widget) { focusAfter = widget; }

    QProgressBar& bar() { return *progress; }
    QPushButton& cancelButton() { return *cancel; }

  private:
    void update();
    void appear();

    QString text;
    QLabel* label;
    QProgressBar* progress;
    QPushButton* cancel;
    QPointer<BackgroundTask> task;
    QPointer<QWidget> covered;
    QPointer<QWidget> focusAfter;
    QTimer ticks;
    QElapsedTimer since;
};

}  // namespace lumvex
