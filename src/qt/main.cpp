#include <QApplication>
#include <QIcon>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/exit_signals.h"
#include "qt/document_window/document_window_output.h"
#include "qt/main_window/form1.h"
#include "qt/main_window/german_locale.h"
#include "qt/main_window/icon_caching_style.h"
#include "qt/main_window/start_arguments.h"

namespace {

// Without a display Qt would abort with a terse note; tell the user how to go on.
bool displayMissing() {
#if defined(Q_OS_LINUX)
    auto const set = [](const char* name) {
        auto const* value = std::getenv(name);
        return value != nullptr && *value != '\0';
    };
    return !set("DISPLAY") && !set("WAYLAND_DISPLAY") && !set("QT_QPA_PLATFORM");
#else
    return false;
#endif
}

}  // namespace

int main(int argc, char* argv[]) {
    if (displayMissing()) {
        std::fputs(
            "lumvex: Keine Anzeige gefunden (weder DISPLAY noch WAYLAND_DISPLAY ist gesetzt).\n"
            "Starten Sie das Fenster auf einer virtuellen Anzeige:  xvfb-run scripts/run\n"
            "oder holen Sie den Text allein auf der Befehlszeile:  lumvex-extract DATEI\n",
            stderr);
        return 2;
    }
    // A save cut short by a signal leaves no temporary file; otherwise a signal ends the
    // program as it always did.
    lumvex::removeTemporaryFilesOnSignals();
    lumvex::prepareGermanEnvironment();
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Lumvex"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/lumvex.ico")));
    lumvex::useIconCachingStyle();
    lumvex::useGermanEverywhere(application);
    // `lumvex FILE`, as a file manager starts it: the file is opened as if chosen in the
    // dialog. Qt has taken its own options out of `argv` by now; the bytes are read from
    // there, since the decoded `arguments()` lose those of a name that is not UTF-8.
    auto const start = lumvex::readStartArguments(std::vector<std::string>(argv, argv + argc));
    if (start.tooMany) {
        std::fputs("lumvex: Bitte geben Sie höchstens eine Datei an.\n", stderr);
        return 2;
    }
    // The documents outlive the window, which hands them to the user as each scan ends.
    lumvex::DocumentWindowFactory documents;
    lumvex::Form1 form1(documents);
    form1.show();
    if (start.file) {
        QTimer::singleShot(0, &form1, [&form1, file = *start.file] { form1.openFile(file); });
    }
    return QApplication::exec();
}
