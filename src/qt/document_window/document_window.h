#pragma once

#include <QMainWindow>
#include <functional>
#include <memory>
#include <string_view>

#include <chrono>

#include "qt/document_window/background_search.h"
#include "qt/document_window/document_dialogs.h"
#include "qt/document_window/find_replace.h"
#include "text/text_buffer.h"

class QAction;

namespace lumvex {

class BackgroundSave;
class TaskProgress;
class StatusNote;
class TextView;

// A document of our own word processor: created hidden and filled by a scan, then
// shown for reading, editing and saving. It deletes itself when the user closes it.
class DocumentWindow : public QMainWindow {
    Q_OBJECT

  public:
    explicit DocumentWindow(const QString& name, QWidget* parent = nullptr);
    ~DocumentWindow() override;

    // Polishes and lays out the hidden window, which showing it would do otherwise.
    void prepareLayout();
    // Shows the window with the text the scan loaded, with nothing to undo. Scanned text
    // is in no file yet: the document counts as unsaved until it is saved, undo or not. A
    // scan that kept nothing (no `scannedText`) leaves it unchanged.
    void reveal(TextBuffer loaded, bool scannedText);
    // How the scan that filled the document ended, at the left of the status bar, on as
    // many lines as it needs; a passing note covers it while it shows.
    void showScanNote(const QString& text);
    QString scanNote() const;
    // „Text retten“ beside the note, for a scan that kept nothing or stopped at a NUL near
    // its start: `salvage` reads the file again in the salvage mode into a new document.
    void offerSalvage(std::function<void()> salvage);

    // The file the text was read from: „Speichern unter…“ starts in its folder.
    void setSourceFile(const QString& path) { sourceFile = path; }

    TextView& editor() { return *view; }
    QString documentName() const { return name; }
    // The text is not the one last saved; undo and redo can make it that again.
    bool hasUnsavedContent() const { return !text.atSavePoint(); }
    void setDialogs(std::unique_ptr<DocumentDialogs> replacement);

    // Starts saving the text as it is now to the file and format given, on a thread of
    // its own; `saveFinished` tells how it ended, and the user is told why when it
    // failed. False when nothing was started: another save is running, or no memory.
    bool saveTo(const SaveTarget& target);
    bool isSaving() const { return saving != nullptr; }
    TaskProgress& saveProgress() { return *savingProgress; }

    // A search or "Alle ersetzen" running in the background, after the window has waited
    // `patience` for it (a moment: less than a person notices; 0 waits not at all).
    bool isSearching() const { return searching != nullptr; }
    TaskProgress& searchProgress() { return *searchingProgress; }
    void setSearchPatience(std::chrono::milliseconds patience) { searchPatience = patience; }

  signals:
    void saveFinished(bool saved);

  public slots:
    // Both start a save as `saveTo` does, after asking for a file where needed.
    bool save();
    bool saveAs();
    void find();
    void replace();
    void findNext();
    void findPrevious();
    void gotoLine();
    void chooseFont();

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void createActions();
    void createEditActions(QMenu* menu);
    void updateTitle();
    void markEdited();
    void updateSelectionActions();
    void finishSave();
    FindReplaceDialog& findReplaceDialog(bool replacing);
    void searchFromDialog();
    void replaceFromDialog();
    void replaceAllFromDialog();
    void repeatSearch(bool backward);
    void startSearch(const SearchRequest& request, BackgroundSearch::Kind kind);
    void dropSearch();
    void finishSearch();
    void showReplaced(ReplacedText replaced, const SearchRequest& request);
    void reportSearch(FindOutcome outcome, const SearchRequest& request);
    void tellNotFound(const SearchRequest& request);

    TextBuffer text;
    TextView* view;  // shows `text`, so it goes before it
    std::unique_ptr<DocumentDialogs> dialogs;
    QString name;
    QString sourceFile;
    FindReplaceDialog* findDialog = nullptr;
    SaveTarget target;
    bool hasFile = false;
    EditState stateBeingSaved = 0;  // the text's state when the running save took its snapshot
    BackgroundSave* saving = nullptr;
    TaskProgress* savingProgress = nullptr;  // in the status bar, while `saving` runs
    BackgroundSearch* searching = nullptr;
    TaskProgress* searchingProgress = nullptr;  // in the status bar, while `searching` runs
    std::size_t searchVersion = 0;  // the text's version when the search took its snapshot
    std::chrono::milliseconds searchPatience{25};
    StatusNote* scanEndNote = nullptr;  // how the scan that filled the document ended
    bool closeAfterSave = false;        // the user closed the window while it was saving
    QAction* saveAction = nullptr;
    QAction* saveAsAction = nullptr;
    QAction* undoAction = nullptr;
    QAction* redoAction = nullptr;
    QAction* cutAction = nullptr;
    QAction* copyAction = nullptr;
    QAction* deleteAction = nullptr;
};

}  // namespace lumvex
