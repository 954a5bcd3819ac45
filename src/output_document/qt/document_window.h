#pragma once

#include <QMainWindow>
#include <memory>
#include <string_view>

#include "output_document/qt/document_dialogs.h"
#include "output_document/qt/find_replace.h"

class QAction;

namespace lumvex {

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
    // Ends the filling: the text so far is the starting state, with nothing to undo.
    void reveal();

    TextView& editor() { return *view; }
    QString documentName() const { return name; }
    bool hasUnsavedContent() const { return unsaved; }
    void setDialogs(std::unique_ptr<DocumentDialogs> replacement);

    // Saves to the file and format given; tells the user why when it fails.
    bool saveTo(const SaveTarget& target);

  public slots:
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
    bool maybeSave();
    FindReplaceDialog& findReplaceDialog(bool replacing);
    void searchFromDialog();
    void replaceFromDialog();
    void replaceAllFromDialog();
    void repeatSearch(bool backward);
    void reportSearch(FindOutcome outcome, const SearchRequest& request);
    void tellNotFound(const SearchRequest& request);

    TextView* view;
    std::unique_ptr<DocumentDialogs> dialogs;
    QString name;
    FindReplaceDialog* findDialog = nullptr;
    SaveTarget target;
    bool hasFile = false;
    bool unsaved = false;
    QAction* undoAction = nullptr;
    QAction* redoAction = nullptr;
};

}  // namespace lumvex
