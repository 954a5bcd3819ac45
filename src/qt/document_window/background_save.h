#pragma once

#include <QObject>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <optional>

#include "base/error.h"
#include "formats/snapshot_save.h"
#include "qt/document_window/background_task.h"
#include "qt/document_window/document_dialogs.h"
#include "text/text_snapshot.h"

namespace lumvex {

// One save of a document in the background, from a snapshot taken when it began, so the
// window stays responsive and may be edited meanwhile. The file appears only complete; a
// cancel, a refusal or a failure leaves what stood there before. The question about
// characters the format lacks reaches the window on its own thread, as a signal.
class BackgroundSave final : public QObject {
    Q_OBJECT

  public:
    enum class Outcome { Saved, Failed, Cancelled };

    BackgroundSave(TextSnapshot text, SaveTarget target, QObject* parent = nullptr);

    void start();
    // The answer to `unsavableFound`: write the replacement characters, or stop.
    void answer(bool saveAnyway);

    // Its progress, "Abbrechen" (which stops at the next block, or ends the wait for a
    // pipe's reader or for the answer) and its end. Dropping the save stops it likewise.
    BackgroundTask& task() { return running; }
    const SaveTarget& target() const { return where; }
    // Once `task` has finished:
    Outcome outcome() const { return result; }
    const Status& status() const { return failure; }  // why, for `Outcome::Failed`

  signals:
    // `count` characters cannot be held by the format; waits for `answer`.
    void unsavableFound(std::size_t count);

  private:
    void run(TaskControl& control);
    bool allowedToWrite(TaskControl& control);

    TextSnapshot text;
    SaveTarget where;

    std::mutex mutex;
    std::condition_variable_any answered;
    std::optional<bool> saveAnyway;  // under `mutex`

    // Set by the work, read once it has finished.
    Outcome result = Outcome::Cancelled;
    Status failure;

    BackgroundTask running;  // last: it stops and waits for the work before the rest goes
};

}  // namespace lumvex
