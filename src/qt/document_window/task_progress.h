#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;

namespace lumvex {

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

    // Follows `task` while it lives: `fraction` tells how far it is (0 to 1), `cancel`
    // stops it.
    void follow(QObject* task, std::function<double()> fraction, std::function<void()> cancel);
    void setLabel(const QString& text);
    void stop();

    QProgressBar& bar() { return *progress; }
    QPushButton& cancelButton() { return *cancel; }

  private:
    void update();

    QLabel* label;
    QProgressBar* progress;
    QPushButton* cancel;
    QPointer<QObject> task;
    std::function<double()> fraction;
    std::function<void()> stopTask;
    QTimer ticks;
    QElapsedTimer since;
};

}  // namespace lumvex
