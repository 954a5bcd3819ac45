#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;

namespace lumvex {

class BackgroundSave;

// The running save in a document window's status bar: how far it is, and "Abbrechen".
// It appears only when a save takes long enough to be noticed.
class SaveProgress final : public QWidget {
    Q_OBJECT

  public:
    explicit SaveProgress(QWidget* parent = nullptr);

    void follow(BackgroundSave* save);
    void stop();
    // What the label says in place of "Speichern …" until the save ends; shown at once.
    void setNote(const QString& note);
    // A part of the status bar that gives its place while the progress shows, so that the
    // bar keeps its height instead of wrapping that part into more lines.
    void coverWhileShown(QWidget* part) { covered = part; }

    QProgressBar& bar() { return *progress; }
    QPushButton& cancelButton() { return *cancel; }

  private:
    void update();
    void appear();

    QLabel* label;
    QProgressBar* progress;
    QPushButton* cancel;
    QPointer<BackgroundSave> save;
    QPointer<QWidget> covered;
    QTimer ticks;
    QElapsedTimer since;
};

}  // namespace lumvex
