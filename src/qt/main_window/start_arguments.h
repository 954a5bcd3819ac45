#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace lumvex {

// What `lumvex [FILE]` asks for, once Qt has taken its own options out.
struct StartArguments {
    std::optional<QString> file;  // to open at start-up as if chosen in the dialog
    bool tooMany = false;         // more than one file: refused, the open command takes one
};

StartArguments readStartArguments(const QStringList& arguments);

}  // namespace lumvex
