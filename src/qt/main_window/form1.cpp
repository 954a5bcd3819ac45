#include "qt/main_window/form1.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QProgressBar>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <optional>

#include "app/forwarding_document.h"
#include "qt/document_window/document_window_output.h"
#include "qt/main_window/file_open_dialog.h"
#include "qt/main_window/fitted_indicator_style.h"
#include "qt/main_window/window_seams.h"
#include "recovery/salvage_file.h"
#include "scan/scan_summary_text.h"

namespace lumvex {
namespace {

// The client area: the system's button face with the picture at its own size in the
// top-left corner. Nothing here reacts to a change of size.
class ClientArea final : public QWidget {
  public:
    explicit ClientArea(QWidget* parent)
        : QWidget(parent), picture(QStringLiteral(":/picture.bmp")) {
        setAutoFillBackground(true);
        auto colours = palette();
        colours.setColor(QPalette::Window, colours.color(QPalette::Button));
        setPalette(colours);
    }

  protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).drawPixmap(0, 0, picture); }

  private:
    QPixmap picture;
};

QCheckBox* addCheckBox(QWidget* parent, const char* name, const QString& caption, QRect place) {
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(QString::fromUtf8(name));
    box->setGeometry(place);
    return box;
}

// The layout was drawn for a smaller user-interface font than most Linux desktops use.
// Rather than cut a caption off, the client area's font shrinks until every caption fits.
void fitCaptions(QWidget& client, std::initializer_list<const QCheckBox*> boxes) {
    auto const fits = [&] {
        return std::all_of(boxes.begin(), boxes.end(), [](const QCheckBox* box) {
            return box->sizeHint().width() <= box->width();
        });
    };
    QFont font = client.font();
    while (!fits() && font.pointSizeF() > 6.0) {
        font.setPointSizeF(font.pointSizeF() - 0.5);
        client.setFont(font);
    }
}

// The one local file that a drag carries, or nothing: the open command takes one file.
// The name's bytes come from the URL's percent-encoding, as the file manager wrote them:
// decoded into text, a name that is not UTF-8 would lose them.
std::optional<std::filesystem::path> draggedFile(const QMimeData* data) {
    if (data == nullptr || !data->hasUrls() || data->urls().size() != 1 ||
        !data->urls().first().isLocalFile()) {
        return std::nullopt;
    }
    auto const bytes =
        QByteArray::fromPercentEncoding(data->urls().first().path(QUrl::FullyEncoded).toLatin1());
    return std::filesystem::path(bytes.toStdString());
}

// A scan takes input only in its event passes, where a popup still open would take every
// key and the first click until the scan ends: the completion list of the open dialog
// stays open when Enter confirms a typed name while it shows.
void closePopups() {
    while (auto* popup = QApplication::activePopupWidget()) {
        popup->close();
    }
}

}  // namespace

// The salvage mode with the same bar, event passes and busy note as a scan.
class Form1::SalvageScan final : public FileScan {
  public:
    explicit SalvageScan(Form1& form) : form(form) {}

    ScanResult scan(const std::filesystem::path& path, OutputDocument& document) override {
        closePopups();
        ForwardingDocument output(document, [this] { form.closeBusyNote(); });
        auto result = recovery::salvageFile(path, output, *form.progress, *form.pump);
        form.closeBusyNote();
        return result;
    }

  private:
    Form1& form;
};

Form1::Form1(PreparingDocumentFactory& documents, QWidget* parent)
    : QMainWindow(parent),
      commonDialog1(std::make_unique<FileOpenDialog>(this)),
      documents(documents) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Lumvex 3"));
    createControls();
    createMenu();
    options = std::make_unique<CheckBoxOptions>(*check1, *check2, *check3);
    progress = std::make_unique<ProgressBarSink>(*progressBar1);
    pump = std::make_unique<QtEventPump>(closing);
    openCommand =
        std::make_unique<OpenCommand>(*commonDialog1, documents, static_cast<FileScan&>(*this),
                                      static_cast<UserMessages&>(*this));
    salvageScan = std::make_unique<SalvageScan>(*this);
    load();
    setAcceptDrops(true);
    resize(178, 168 + menuBar()->sizeHint().height());
    prepareNextDocument();
}

Form1::~Form1() = default;

void Form1::createControls() {
    auto* client = new ClientArea(this);
    setCentralWidget(client);
    // In the order the window defines them, the last one first.
    check3 = addCheckBox(client, "Check3", QStringLiteral("Nur lesbaren Text filtern"),
                         {8, 112, 153, 13});
    check2 = addCheckBox(client, "Check2", QStringLiteral("Footer entfernen"), {8, 88, 161, 13});
    check1 = addCheckBox(client, "Check1", QStringLiteral("Header entfernen"), {8, 64, 161, 17});
    fitCaptions(*client, {check1, check2, check3});
    // Made after the boxes, so that it outlives them when the window goes.
    auto* boxStyle = new FittedIndicatorStyle;
    boxStyle->setParent(client);
    for (auto* box : {check1, check2, check3}) {
        box->setStyle(boxStyle);
    }
    progressBar1 = new QProgressBar(client);
    progressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    progressBar1->setGeometry(0, 136, 177, 17);
    progressBar1->setAccessibleName(QStringLiteral("Fortschritt beim Lesen"));
    QFont barFont(QStringLiteral("MS Sans Serif"));
    barFont.setPointSizeF(8.25);
    progressBar1->setFont(barFont);
    // Tab index 0 is the progress bar, which takes no focus; the boxes follow it.
    setTabOrder(check1, check2);
    setTabOrder(check2, check3);
}

void Form1::createMenu() {
    auto* dateiMnu = menuBar()->addMenu(QStringLiteral("&Datei"));
    dateiMnu->setObjectName(QStringLiteral("DateiMnu"));
    auto* oeffnenMnu = dateiMnu->addAction(QStringLiteral("Öffne&n"), this, &Form1::open);
    oeffnenMnu->setObjectName(QStringLiteral("ÖffnenMnu"));
    auto* beendenMnu = dateiMnu->addAction(QStringLiteral("&Beenden"), this, &QWidget::close);
    beendenMnu->setObjectName(QStringLiteral("BeendenMnu"));
}

// Start-up: the boxes are checked before the window is first shown.
void Form1::load() {
    check1->setChecked(true);
    check2->setChecked(true);
    check3->setChecked(true);
    // The lowest tab index that takes the focus.
    check1->setFocus();
}

void Form1::setFileDialog(std::unique_ptr<FileDialog> dialog) {
    commonDialog1 = std::move(dialog);
    openCommand =
        std::make_unique<OpenCommand>(*commonDialog1, documents, static_cast<FileScan&>(*this),
                                      static_cast<UserMessages&>(*this));
}

void Form1::open() {
    if (closing) {
        return;
    }
    outcome = openCommand->run();
    prepareNextDocument();
}

void Form1::openFile(const std::filesystem::path& path) {
    if (closing) {
        return;
    }
    outcome = openCommand->runFor(path);
    prepareNextDocument();
}

void Form1::salvageFile(const std::filesystem::path& path) {
    if (closing) {
        return;
    }
    outcome = openCommand->runFor(path, *salvageScan);
    prepareNextDocument();
}

void Form1::dragEnterEvent(QDragEnterEvent* event) {
    if (draggedFile(event->mimeData())) {
        event->acceptProposedAction();
    }
}

// The scan runs once the drop is over: the program that the file came from waits for
// the drop to end, and should not wait for the whole scan.
void Form1::dropEvent(QDropEvent* event) {
    if (auto const path = draggedFile(event->mimeData())) {
        event->acceptProposedAction();
        QTimer::singleShot(0, this, [this, file = *path] { openFile(file); });
    }
}

// The next document's window is built once the window is idle again, so that opening
// a file later only has to fill and show it.
void Form1::prepareNextDocument() {
    QTimer::singleShot(0, this, [this] {
        if (!closing) {
            documents.prepareNext();
        }
    });
}

ScanResult Form1::scan(const std::filesystem::path& path, OutputDocument& document) {
    closePopups();
    // The note talks about this scan, and once its document has the keyboard, keys meant
    // for the note would land in the text: it goes just before the document is shown.
    ForwardingDocument output(document, [this] { closeBusyNote(); });
    auto result = Extract(path, output, ScanContext{*options, *progress, *pump}, pacing);
    closeBusyNote();  // also when the scan failed or the window is closing
    if (result.end == ScanEnd::Finished && result.status && salvageMayHelp(result.summary)) {
        output.offerSalvage([form = QPointer<Form1>(this), path] {
            if (form) {
                form->salvageFile(path);
            }
        });
    }
    return result;
}

void Form1::showError(const std::string& message) {
    auto* box = new QMessageBox(QMessageBox::Warning, windowTitle(),
                                QString::fromStdString(message), QMessageBox::Ok, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

void Form1::showBusy(const std::string& message) {
    if (busyNote) {
        busyNote->raise();
        busyNote->activateWindow();
        return;
    }
    // Not modal: the running scan goes on while the note is shown, and it ends the note.
    auto* box = new QMessageBox(QMessageBox::Information, windowTitle(),
                                QString::fromStdString(message), QMessageBox::Ok, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    box->show();
    busyNote = box;
}

void Form1::closeBusyNote() {
    delete busyNote.data();
}

// The exit: no question; a running scan sees `closing` at its next event pass and stops.
void Form1::closeEvent(QCloseEvent* event) {
    closing = true;
    documents.dropPrepared();
    event->accept();
}

}  // namespace lumvex
