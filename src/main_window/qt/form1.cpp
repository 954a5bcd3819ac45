#include "main_window/qt/form1.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QProgressBar>
#include <QTimer>
#include <algorithm>

#include "main_window/qt/file_open_dialog.h"
#include "main_window/qt/window_seams.h"
#include "output_document/qt/document_window_output.h"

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

}  // namespace

Form1::Form1(QWidget* parent)
    : QMainWindow(parent),
      commonDialog1(std::make_unique<FileOpenDialog>(this)),
      documents(std::make_unique<DocumentWindowFactory>()) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Lumvex 3"));
    createControls();
    createMenu();
    options = std::make_unique<CheckBoxOptions>(*check1, *check2, *check3);
    progress = std::make_unique<ProgressBarSink>(*progressBar1);
    pump = std::make_unique<QtEventPump>(closing);
    openCommand =
        std::make_unique<OpenCommand>(*commonDialog1, *documents, static_cast<FileScan&>(*this),
                                      static_cast<UserMessages&>(*this));
    load();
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
    progressBar1 = new QProgressBar(client);
    progressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    progressBar1->setGeometry(0, 136, 177, 17);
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
}

void Form1::setFileDialog(std::unique_ptr<FileDialog> dialog) {
    commonDialog1 = std::move(dialog);
    openCommand =
        std::make_unique<OpenCommand>(*commonDialog1, *documents, static_cast<FileScan&>(*this),
                                      static_cast<UserMessages&>(*this));
}

DocumentWindow* Form1::preparedDocument() const {
    return documents->preparedWindow();
}

void Form1::open() {
    if (closing) {
        return;
    }
    outcome = openCommand->run();
    prepareNextDocument();
}

// The next document's window is built once the window is idle again, so that opening
// a file later only has to fill and show it.
void Form1::prepareNextDocument() {
    QTimer::singleShot(0, this, [this] {
        if (!closing) {
            documents->prepareNext();
        }
    });
}

ExtractResult Form1::scan(const std::filesystem::path& path, OutputDocument& document) {
    return Extract(path, document, ScanContext{*options, *progress, *pump}, pacing);
}

void Form1::showError(const std::string& message) {
    auto* box = new QMessageBox(QMessageBox::Warning, windowTitle(),
                                QString::fromStdString(message), QMessageBox::Ok, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

void Form1::showBusy(const std::string& message) {
    // Not modal: the running scan goes on while the note is shown.
    auto* box = new QMessageBox(QMessageBox::Information, windowTitle(),
                                QString::fromStdString(message), QMessageBox::Ok, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    box->show();
}

// The exit: no question; a running scan sees `closing` at its next event pass and stops.
void Form1::closeEvent(QCloseEvent* event) {
    closing = true;
    documents->dropPrepared();
    event->accept();
}

}  // namespace lumvex
