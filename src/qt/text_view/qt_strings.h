#pragma once

#include <QString>
#include <cstddef>
#include <string_view>

namespace lumvex {

// The text model and Qt both hold UTF-16: these pass text between them unit for unit.
inline QString toQString(std::u16string_view text) {
    return QString(reinterpret_cast<const QChar*>(text.data()),
                   static_cast<qsizetype>(text.size()));
}

// Valid while `text` lives unchanged.
inline std::u16string_view toView(const QString& text) {
    return {reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size())};
}

}  // namespace lumvex
