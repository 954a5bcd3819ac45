// Runs that salvage keeps or leaves out by their shape: tables of figures with few letters
// come out, names that a file format keeps for itself stay out.
#include <gtest/gtest.h>

#include "recovery_test_support.h"

namespace lumvex::testing {
namespace {

// Low byte first; the casts keep eight bits each, so 0x1234 gives {0x34, 0x12}.
Bytes le16(unsigned value) {
    return {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8)};
}

// Two 16-bit halves with the low half first, so 0x1E gives 1E 00 00 00.
Bytes le32(std::uint32_t value) {
    return le16(value & 0xFFFF) + le16(value >> 16);
}

Bytes zeros(std::size_t count) {
    return Bytes(count, 0);
}

// Bytes of 0xFF rather than zero. The cases below put them before or between records.
Bytes filler(std::size_t count) {
    return Bytes(count, 0xFF);
}

// A compound file's directory entry: the name, zeros to 64 bytes, its length in bytes
// with the terminator, the entry's type and colour, then the rest of the 128 bytes.
Bytes directoryEntry(std::u16string_view name, unsigned type = 2, unsigned sizeField = 0) {
    auto entry = utf16(name);
    entry.resize(64, 0);
    // By default the length counts the name's units plus the terminator, in bytes: "Root Entry"
    // has 10 units, so the field is 22. A nonzero sizeField overrides it. The case with 30 for
    // "WordDocument", whose true value is 26, expects the name to come out.
    entry = entry + le16(sizeField != 0 ? sizeField : unsigned(2 * name.size() + 2));
    entry.push_back(static_cast<std::uint8_t>(type));
    // 64 name bytes, 2 length bytes, type and colour make 68. The 12 filler and 48 zero bytes
    // bring the entry to 128.
    entry.push_back(1);
    return entry + filler(12) + zeros(48);
}

// A style's name as Word's style sheet keeps it: length in units, the name, a zero unit.
Bytes styleName(std::u16string_view name, unsigned length) {
    // The length is in UTF-16 units. 13 is written as 0D 00, which also reads as a carriage return
    // unit. A length of 7 for "Normal" does not match its 6 units, and that case expects the name
    // to come out.
    return le16(length) + utf16(name) + zeros(2);
}

// A font record: its size less one, 39 bytes of family, weight, character set and panose,
// then the name and its terminator.
Bytes fontRecord(std::u16string_view name, unsigned sizeLessOne) {
    // The leading byte and the 34 zeros make 40 bytes, 1 plus 39. With "Times New Roman" (15
    // units, 30 bytes) and its 2-byte terminator the record is 72 bytes, matching 71 + 1. "Arial"
    // gives 52, matching 51. The value 60 matches no such size.
    Bytes record{static_cast<std::uint8_t>(sizeLessOne), 0x16, 0x90, 0x01, 0x00, 0x00};
    return record + zeros(34) + utf16(name) + zeros(2);
}

// A 32-bit type is written only when one is given; 0xFFFFFFFF means none. The count includes the
// zero byte after the text: "Word.Document.8" has 15 characters, so the count is 16.
Bytes counted(std::string_view text, std::uint32_t count, std::uint32_t type = 0xFFFFFFFF) {
    return (type != 0xFFFFFFFF ? le32(type) : Bytes{}) + le32(count) + ascii(text) + zeros(1);
}

TEST(FormatRecords, NamesTheFormatKeepsForItselfStayOut) {
    struct Case {
        const char* name;
        Bytes input;
        std::u16string expected;
    };
    // The real text sits between zero bytes, so each case's record must be told apart from
    // ordinary text that follows it.
    auto const text = zeros(8) + utf16(u"Der eigentliche Text.") + zeros(8);
    for (auto const& c : {
             Case{"directory entries",
                  directoryEntry(u"Root Entry", 5) +
                      directoryEntry(u"\x01"
                                     u"CompObj") +
                      directoryEntry(u"WordDocument") + text,
                  u"Der eigentliche Text.\n"},
             Case{"a directory entry's length that is not the name's",
                  directoryEntry(u"WordDocument", 2, 30) + text,
                  u"WordDocument\nDer eigentliche Text.\n"},
             Case{"an entry type no directory has", directoryEntry(u"WordDocument", 9) + text,
                  u"WordDocument\nDer eigentliche Text.\n"},
             Case{"style names, one whose length reads as a line break",
                  filler(4) + styleName(u"Normal", 6) + filler(4) +
                      styleName(u"Table Heading", 13) + text,
                  u"Der eigentliche Text.\n"},
             Case{"a length that is not the name's", filler(4) + styleName(u"Normal", 7) + text,
                  u"Normal\nDer eigentliche Text.\n"},
             Case{"font names",
                  fontRecord(u"Times New Roman", 71) + fontRecord(u"Arial", 51) + text,
                  u"Der eigentliche Text.\n"},
             Case{"a font record of another size", fontRecord(u"Arial", 60) + text,
                  u"Arial\nDer eigentliche Text.\n"},
             Case{"the program's names in CompObj",
                  filler(4) + counted("Microsoft Word-Dokument", 24) +
                      counted("Word.Document.8", 16) + text,
                  u"Der eigentliche Text.\n"},
             Case{"a title and an author stay",
                  counted("Bericht zum Jahr", 17, 0x1E) + counted("Erika Muster", 13, 0x1E) + text,
                  u"Bericht zum Jahr\nErika Muster\nDer eigentliche Text.\n"},
         }) {
        EXPECT_EQ(recoverBytes(c.input), c.expected) << c.name;
        // The third argument 7 is the case the message calls "in pieces"; both calls must give the
        // same text.
        EXPECT_EQ(recoverBytes(c.input, {}, 7), c.expected) << c.name << ", in pieces";
    }
}

TEST(FormatRecords, ATableOfFiguresIsText) {
    struct Case {
        const char* name;
        Bytes input;
        bool kept;
    };
    // UTF-16 text framed by two zero bytes on each side.
    auto wide = [](std::u16string_view text) { return zeros(2) + utf16(text) + zeros(2); };
    for (auto const& c : {
             // \r ends the title, \x07 ends each cell, and a doubled \x07 ends a row. The cells
             // mix decimal commas, signs, percent, a euro sign and brackets.
             Case{"cells of figures under a header row",
                  wide(u"Umsatz\rJahr\x07Q1\x07Q2\x07Summe\x07\x07"
                       u"2023\x07"
                       u"1.234,56\x07-12,5\x07"
                       u"1.222,06\x07\x07"
                       u"2024\x07"
                       u"17 %\x07"
                       u"3.400 \x20AC\x07(5)\x07\x07"),
                  true},
             Case{"tab-separated lines", wide(u"Messwerte\r1,5\t2,25\t-3\r4\t5\t6\r7\t8\t9\r"),
                  true},
             Case{"dates and times",
                  wide(u"Termine\r12.03.2024\t10:30\r13.03.2024\t11:45\r14.03.2024\t9:00\r"), true},
             Case{"8-bit text", zeros(1) + ascii("Tabelle\t1,5\t2\t3\t4\t5\t6\t7\r") + zeros(1),
                  true},
             Case{"fields of symbols", wide(u"Zeichen\r#*\t&&\t~^\t@@\t##\t**\t!!\t??\r"), false},
             Case{"too few numbers",
                  wide(u"Zahl\r1234\x07"
                       u"5678\x07"
                       u"9012\x07"),
                  false},
             Case{"figures without marks between them",
                  wide(u"Summe 12 13 14 15 16 17 18 19 20 21 22"), false},
         }) {
        auto const found = recoverBytes(c.input);
        // Only whether anything came out is checked. The size is printed to show how much came out
        // when a case fails.
        EXPECT_EQ(!found.empty(), c.kept) << c.name << ": " << found.size();
    }
}

}  // namespace
}  // namespace lumvex::testing
