#include "qt/main_window/german_locale.h"

#include <langinfo.h>

#include <strings.h>
#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <clocale>
#include <cstdlib>

namespace lumvex {

void prepareGermanEnvironment() {
    std::setlocale(LC_ALL, "");
    auto const* const codeset = nl_langinfo(CODESET);
    if (strcasecmp(codeset, "UTF-8") != 0 && strcasecmp(codeset, "utf8") != 0 &&
        std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) {
        std::setlocale(LC_CTYPE, "C.utf8");
    }
    // Qt's system locale (the file dialog's sizes and dates) follows these. Where no
    // German locale is installed, the C library keeps the one chosen above when Qt
    // applies the environment again.
    ::setenv("LC_ALL", "de_DE.UTF-8", 1);
    ::setenv("LANGUAGE", "de_DE:de", 1);
}

void useGermanEverywhere(QCoreApplication& application) {
    QLocale const german(QLocale::German, QLocale::Germany);
    QLocale::setDefault(german);
    auto* translator = new QTranslator(&application);
    if (translator->load(german, QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(translator);
    } else {
        delete translator;
    }
}

}  // namespace lumvex
