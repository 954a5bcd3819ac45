#include <QApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <cstdio>
#include <cstdlib>

#include "main_window/qt/form1.h"
#include "main_window/qt/icon_caching_style.h"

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
            "lumvex: no display found (neither DISPLAY nor WAYLAND_DISPLAY is set).\n"
            "Run the window under a virtual display:  xvfb-run scripts/run\n"
            "or get the text alone on the command line:  build/src/cli/lumvex-extract FILE\n",
            stderr);
        return 2;
    }
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Lumvex"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/lumvex.ico")));
    lumvex::useIconCachingStyle();
    // The platform's own dialogs and key names ("Strg+S") in German, like the rest.
    QTranslator german;
    if (german.load(QLocale(QLocale::German, QLocale::Germany), QStringLiteral("qtbase"),
                    QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QApplication::installTranslator(&german);
    }
    lumvex::Form1 form1;
    form1.show();
    return QApplication::exec();
}
