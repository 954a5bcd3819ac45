#pragma once

class QCoreApplication;

namespace lumvex {

// Everything that Qt itself shows is German, whatever the environment's language.
//
// Before the application object exists: the C library's character type becomes UTF-8
// if the environment chose none (X keeps the legacy window names in it), and Qt is told
// to take German as the system's locale, which it reads from the environment once.
void prepareGermanEnvironment();

// Once the application object exists: Qt's own texts (dialog buttons, key names,
// "unbekannt") through its German translations, and a German default locale for every
// size, date and number formatted without naming a locale.
void useGermanEverywhere(QCoreApplication& application);

}  // namespace lumvex
