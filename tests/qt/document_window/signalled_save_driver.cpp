// A document window that saves a large document on its own thread, set up for signals
// as the program is, so that a test can end it with a signal in the middle of the save.
//
//   lumvex_signalled_save_driver TARGET UNITS
//
// Fills a document with UNITS characters, shows it and saves it to TARGET as UTF-8. Prints
// "saving" once the save's temporary file is in TARGET's folder, and "saved" if the save
// ends before a signal ends the program. With UNITS 0 it saves nothing and prints "idle"
// once the window is shown.
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/atomic_file.h"
#include "base/exit_signals.h"
#include "hidden_document_window.h"
#include "qt/document_window/document_window_output.h"

using namespace lumvex;

namespace {

void say(const char* what) {
    std::printf("%s\n", what);
    std::fflush(stdout);
}

void dropOffscreenNotes(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type != QtWarningMsg || !message.startsWith(QStringLiteral("This plugin does not"))) {
        std::fprintf(stderr, "%s\n", qPrintable(message));
    }
}

bool temporaryFileIn(const QDir& folder) {
    auto const prefix = QString::fromLatin1(AtomicFile::kTemporaryPrefix.data(),
                                            AtomicFile::kTemporaryPrefix.size());
    return !folder.entryList({prefix + "*"}, QDir::Files | QDir::Hidden).isEmpty();
}

}  // namespace

int main(int argc, char* argv[]) {
    removeTemporaryFilesOnSignals();  // as the program's own start does
    qInstallMessageHandler(dropOffscreenNotes);
    QApplication application(argc, argv);
    if (argc != 3) {
        std::fputs("usage: lumvex_signalled_save_driver TARGET UNITS\n", stderr);
        return 2;
    }
    auto const target = QString::fromLocal8Bit(argv[1]);
    auto const units = std::strtoull(argv[2], nullptr, 10);

    DocumentWindowFactory factory;
    auto created = factory.createDocument();
    if (!created.document->append(std::u16string(units, u'x')).ok()) {
        return 3;
    }
    auto* window = hiddenDocumentWindow();
    if (window == nullptr || !created.document->reveal().ok()) {
        return 3;
    }
    if (units == 0) {
        say("idle");
        return QApplication::exec();
    }
    QObject::connect(window, &DocumentWindow::saveFinished, [] {
        say("saved");
        QApplication::exit(4);
    });
    if (!window->saveTo({target.toStdString(), SaveFormat::Utf8Text})) {
        return 3;
    }
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&poll, folder = QFileInfo(target).dir()] {
        if (temporaryFileIn(folder)) {
            poll.stop();
            say("saving");
        }
    });
    poll.start(1);
    return QApplication::exec();
}
