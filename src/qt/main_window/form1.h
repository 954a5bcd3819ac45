#pragma once

#include <QMainWindow>
#include <QPointer>
#include <memory>

#include "app/open_command.h"
#include "scan/byte_scan.h"

class QCheckBox;
class QMessageBox;
class QProgressBar;

namespace lumvex {

class CheckBoxOptions;
class PreparingDocumentFactory;
class ProgressBarSink;
class QtEventPump;

// The main window: three options, the progress bar, the picture and the "&Datei" menu.
// Closing it ends the running scan; documents already shown stay open.
class Form1 : public QMainWindow, private FileScan, private UserMessages {
    Q_OBJECT

  public:
    // `documents` is `WordDokuAnlegen`: it must outlive the window. The window has it
    // build the next document whenever the program is idle.
    explicit Form1(PreparingDocumentFactory& documents, QWidget* parent = nullptr);
    ~Form1() override;

    // Tests put a stand-in for `CommonDialog1` here, and pace the scan more finely.
    void setFileDialog(std::unique_ptr<FileDialog> dialog);
    void setScanPacing(const ScanPacing& value) { pacing = value; }
    OpenOutcome lastOutcome() const { return outcome; }

    // The open command for a file named from outside, without the dialog: a file dropped
    // on the window or given on the command line, named by its bytes.
    void openFile(const std::filesystem::path& path);
    // „Text retten“ of a document: the file read again in the salvage mode, into a new
    // document, as the open command does.
    void salvageFile(const std::filesystem::path& path);

  private slots:
    void open();

  protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    class SalvageScan;

    void createControls();
    void createMenu();
    void load();
    void prepareNextDocument();
    void closeBusyNote();

    ScanResult scan(const std::filesystem::path& path, OutputDocument& document) override;
    void showError(const std::string& message) override;
    void showBusy(const std::string& message) override;

    QCheckBox* check1 = nullptr;
    QCheckBox* check2 = nullptr;
    QCheckBox* check3 = nullptr;
    QProgressBar* progressBar1 = nullptr;
    std::unique_ptr<FileDialog> commonDialog1;
    PreparingDocumentFactory& documents;
    std::unique_ptr<CheckBoxOptions> options;
    std::unique_ptr<ProgressBarSink> progress;
    std::unique_ptr<QtEventPump> pump;
    std::unique_ptr<OpenCommand> openCommand;
    std::unique_ptr<SalvageScan> salvageScan;
    ScanPacing pacing;
    QPointer<QMessageBox> busyNote;
    OpenOutcome outcome = OpenOutcome::Cancelled;
    bool closing = false;
};

}  // namespace lumvex
