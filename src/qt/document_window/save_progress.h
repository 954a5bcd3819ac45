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

    QProgressBar& bar() { return *progress; }
    QPushButton& cancelButton() { return *cancel; }

  private:
    void update();

    QLabel* label;
    QProgressBar* progress;
    QPushButton* cancel;
    QPointer<BackgroundSave> save;
    QTimer ticks;
    QElapsedTimer since;
};

}  // namespace lumvex
