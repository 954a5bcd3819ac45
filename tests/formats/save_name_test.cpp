/*
 * Checks nameForSave, which works from the last extension of the file name only. A name ending in
 * .txt or .odt, in any case, keeps its path unchanged and that extension decides the format; .txt
 * keeps a chosen text encoding but turns OpenDocument into UTF-8. Any other name, including .doc,
 * .bak, an extension-less name or a dot only in a folder name, gets the chosen format's extension
 * appended.
 */
#include "formats/save_name.h"

#include <gtest/gtest.h>

namespace lumvex {
namespace {

TEST(SaveName, ExtensionWeWriteDecidesOtherwiseTheChosenTypesIsAdded) {
    using enum SaveFormat;
    struct Row {
        const char* typed;
        SaveFormat chosen;
        const char* path;
        SaveFormat format;
    };
    const Row rows[] = {
        {"/home/a/x.txt", OpenDocument, "/home/a/x.txt", Utf8Text},  // never a zip in x.txt
        {"/home/a/x.TXT", AnsiText, "/home/a/x.TXT", AnsiText},      // the encoding chosen
        {"/home/a/x.txt", Utf8Text, "/home/a/x.txt", Utf8Text},
        {"/home/a/x.odt", Utf8Text, "/home/a/x.odt", OpenDocument},
        {"/home/a/x.Odt", AnsiText, "/home/a/x.Odt", OpenDocument},
        {"/home/a/x", OpenDocument, "/home/a/x.odt", OpenDocument},
        {"/home/a/x", AnsiText, "/home/a/x.txt", AnsiText},
        {"/home/a/bericht.doc", Utf8Text, "/home/a/bericht.doc.txt", Utf8Text},
        {"/home/a/x.txt.bak", OpenDocument, "/home/a/x.txt.bak.odt", OpenDocument},
        {"/home/a.odt/x", Utf8Text, "/home/a.odt/x.txt", Utf8Text},
        {"/home/a/xtxt", Utf8Text, "/home/a/xtxt.txt", Utf8Text},
    };
    for (auto const& row : rows) {
        auto const named = nameForSave(row.typed, row.chosen);
        EXPECT_EQ(named.path, row.path) << row.typed;
        EXPECT_EQ(named.format, row.format) << row.typed;
    }
}

}  // namespace
}  // namespace lumvex
