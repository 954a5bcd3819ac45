/*
 * Works out the name and format a save uses: a path ending in .odt or .txt, in any case, keeps its
 * name, and any other path gets the chosen type's extension added.
 */
#include "formats/save_name.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace lumvex {
namespace {

// Compares from the end backwards, byte by byte with tolower, so only ASCII letters match across
// case; a path shorter than the ending never matches.
bool endsWithIgnoringCase(std::string_view text, std::string_view ending) {
    return text.size() >= ending.size() &&
           std::equal(ending.rbegin(), ending.rend(), text.rbegin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) ==
                      std::tolower(static_cast<unsigned char>(b));
           });
}

bool isText(SaveFormat format) {
    return format == SaveFormat::Utf8Text || format == SaveFormat::AnsiText;
}

}  // namespace

SaveTarget nameForSave(std::string path, SaveFormat chosen) {
    if (endsWithIgnoringCase(path, ".odt")) {
        return {std::move(path), SaveFormat::OpenDocument};
    }
    if (endsWithIgnoringCase(path, ".txt")) {
        // A .txt name with OpenDocument chosen is saved as UTF-8 text.
        return {std::move(path), isText(chosen) ? chosen : SaveFormat::Utf8Text};
    }
    // "brief" with AnsiText becomes "brief.txt" in Windows-1252.
    path += isText(chosen) ? ".txt" : ".odt";
    return {std::move(path), chosen};
}

}  // namespace lumvex
