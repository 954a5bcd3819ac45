// The text of zip members and of their XML, on small archives made here.
#include <gtest/gtest.h>

#include <string>

#include "recovery/markup_text.h"
#include "recovery/zip_members.h"
#include "recovery_test_support.h"
#include "zip_checks.h"
#include "zip_fixture.h"

namespace lumvex::testing {
namespace {

using namespace recovery;

std::u16string markupText(MarkupKind kind, std::string_view xml, std::size_t piece) {
    CollectedText out;
    {
        TextLines lines(out);
        MarkupText markup(kind, lines);
        for (std::size_t at = 0; at < xml.size(); at += piece) {
            auto const count = std::min(piece, xml.size() - at);
            markup.feed(reinterpret_cast<const std::uint8_t*>(xml.data() + at), count);
        }
        markup.finish();
        if (!lines.flush()) {
            return u"<flush failed>";
        }
    }
    return out.text;
}

// Each case is fed in pieces of 1, 3 and the whole size, and must give the same text each time.
// The expected strings show the rules: a paragraph ends a line, a row's cells are joined by tabs,
// a cell's paragraphs are joined by spaces, and an empty cell adds no tab. References to 0, to a
// surrogate or past Unicode give nothing.
TEST(MarkupText, TakesTheTextOutOfEachKindOfMember) {
    struct Case {
        const char* name;
        MarkupKind kind;
        std::string_view xml;
        std::u16string_view expected;
    };
    using enum MarkupKind;
    for (auto const& c : {
             Case{"paragraphs, runs, tab and break", WordProcessing,
                  "<?xml version=\"1.0\"?><w:document><w:body><w:p><w:pPr><w:tabs><w:tab "
                  "w:val=\"left\" w:pos=\"720\"/></w:tabs></w:pPr><w:r><w:t>Gr\xC3\xB6\xC3\x9F"
                  "e</w:t></w:r><w:r><w:t xml:space=\"preserve\"> und </w:t><w:tab/><w:t>Weite"
                  "</w:t><w:br/><w:t>neu</w:t></w:r></w:p><w:p><w:r><w:t>Zweiter</w:t></w:r>"
                  "</w:p></w:body></w:document>",
                  u"Größe und \tWeite\nneu\nZweiter\n"},
             Case{"a table row is a line of cells", WordProcessing,
                  "<w:tbl><w:tr><w:tc><w:p><w:t>1,5</w:t></w:p><w:p><w:t>kg</w:t></w:p></w:tc>"
                  "<w:tc><w:p><w:t>-3</w:t></w:p></w:tc></w:tr><w:tr><w:tc><w:p><w:t>4</w:t>"
                  "</w:p></w:tc></w:tr></w:tbl><w:p><w:t>danach</w:t></w:p>",
                  u"1,5 kg\t-3\n4\ndanach\n"},
             Case{"field codes, deleted text and the older copy of a drawing", WordProcessing,
                  "<w:p><w:instrText>PAGE</w:instrText><w:delText>weg</w:delText><mc:Alternate"
                  "Content><mc:Choice><w:t>Box</w:t></mc:Choice><mc:Fallback><w:t>Box</w:t>"
                  "</mc:Fallback></mc:AlternateContent><w:t>da</w:t></w:p>",
                  u"Boxda\n"},
             Case{"entities and character references", WordProcessing,
                  "<w:t>&lt;a&gt; &amp; &quot;b&apos; &#228;&#xF6;&#x1F600;&#0;&#xD800;&#99999999;"
                  "</w:t>",
                  u"<a> & \"b' äö\U0001F600\n"},
             Case{"no entity of the document's own is expanded", WordProcessing,
                  "<!DOCTYPE w [<!ENTITY boom \"BOOM\"><!ENTITY ext SYSTEM "
                  "\"file:///etc/passwd\">]><w:t>a&boom;b&ext;c &stray</w:t>",
                  u"a&boom;b&ext;c &stray\n"},
             Case{"comments, instructions and sections", WordProcessing,
                  "<!-- a < b --><?pi 1<2 ?><w:t><![CDATA[x<y]z]]></w:t>", u"x<y]z\n"},
             Case{"a comment or instruction that damage made ends at the next tag", WordProcessing,
                  "<w:p><w:t>eins</w:t></w:p><!--\x02<w:p><w:t>zwei</w:t></w:p><?\x03<w:p>"
                  "<w:t>drei</w:t></w:p>",
                  u"eins\nzwei\ndrei\n"},
             Case{"cut off in a word", WordProcessing, "<w:p><w:t>Hallo</w:t></w:p><w:p><w:t>We",
                  u"Hallo\nWe\n"},
             Case{"cut off in a tag", WordProcessing, "<w:p><w:t>Hallo</w:t></w:p><w:p><w:r w:rsid",
                  u"Hallo\n"},
             Case{"damage between tags, and a tag cut short by another", WordProcessing,
                  "<w:p><w:t>vor</w:t></w:p>\x8F<\x01<<<w:p><w:r a=\"<w:t>eins</w:t><w:r "
                  "<w:t>zwei</w:t></w:p>",
                  u"vor\neinszwei\n"},
             Case{"text whose opening tag damage took, told by its closing tag", WordProcessing,
                  "<w:p><w:t>eins</w:t><w:rPr>\x01zwei &amp; drei</w:t><w:rPr/>nicht</w:p>"
                  "<text:p>auch nicht</text:p>",
                  u"eins zwei & drei\n"},
             Case{"the same in OpenDocument", OpenDocument,
                  "<office:text>\x01vorne</text:p><text:p>hinten</text:p></office:text>",
                  u"vorne\nhinten\n"},
             Case{"what is not UTF-8 is left out", WordProcessing,
                  "<w:t>a\xFF"
                  "b\xC3(c\xC0\xAF"
                  "d\xED\xA0\x80"
                  "e\xF0\x82\x82\xAC"
                  "f</w:t>",
                  u"ab(cdef\n"},
             Case{"shared strings without phonetic readings", SharedStrings,
                  "<sst><si><t>Eins</t></si><si><r><t>Zw</t></r><r><t>ei</t></r><rPh><t>yomi"
                  "</t></rPh></si></sst>",
                  u"Eins\nZwei\n"},
             Case{"sheet rows: values and inline strings, no shared string indices", Sheet,
                  "<sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\"><v>1.5"
                  "</v></c><c t=\"inlineStr\"><is><t>x y</t></is></c><c><f>B1*2</f><v>3</v></c>"
                  "</row><row><c s=\"1\"><v>-2</v></c></row></sheetData>",
                  u"1.5\tx y\t3\n-2\n"},
             Case{"slides: paragraphs, breaks and table cells", Presentation,
                  "<p:sld><a:p><a:r><a:t>Titel</a:t></a:r></a:p><a:p><a:r><a:t>eins</a:t>"
                  "</a:r><a:br/><a:r><a:t>zwei</a:t></a:r></a:p><a:tbl><a:tr><a:tc><a:txBody>"
                  "<a:p><a:r><a:t>7</a:t></a:r></a:p></a:txBody></a:tc><a:tc><a:txBody><a:p>"
                  "<a:r><a:t>8</a:t></a:r></a:p></a:txBody></a:tc></a:tr></a:tbl></p:sld>",
                  u"Titel\neins\nzwei\n7\t8\n"},
             Case{"OpenDocument: spaces, tabs, line breaks, notes and cells", OpenDocument,
                  "<office:automatic-styles><style:style style:name=\"P1\"/>"
                  "</office:automatic-styles><text:h>Kopf</text:h><text:p>a  b<text:s "
                  "text:c=\"3\"/>c<text:tab/>d<text:line-break/>e</text:p><text:p>Wort<text:note>"
                  "<text:note-citation>1</text:note-citation><text:note-body><text:p>Fu\xC3\x9F"
                  "note</text:p></text:note-body></text:note> weiter</text:p><table:table-row>"
                  "<table:table-cell><text:p>1</text:p><text:p>2</text:p></table:table-cell>"
                  "<table:table-cell/><table:table-cell><text:p>3</text:p></table:table-cell>"
                  "</table:table-row><text:p><text:s text:c=\"999999999\"/></text:p>",
                  u"Kopf\na b   c\td\ne\nWort Fußnote\nweiter\n1 2\t3\n"},
             Case{"OpenDocument: no tracked deletion, nor an annotation's author and date",
                  OpenDocument,
                  "<text:tracked-changes><text:changed-region><text:deletion><text:p>weg"
                  "</text:p></text:deletion></text:changed-region></text:tracked-changes>"
                  "<text:p>Satz<office:annotation><dc:creator>Anna</dc:creator><dc:date>2024"
                  "</dc:date><text:p>Notiz</text:p></office:annotation> Ende</text:p>",
                  u"Satz Notiz\nEnde\n"},
         }) {
        for (std::size_t piece : {std::size_t(1), std::size_t(3), c.xml.size()}) {
            auto const got = markupText(c.kind, c.xml, piece);
            // Only the case asking for 999999999 spaces is compared up to its first "3\n". What
            // follows may be at most 1025 units, room for example for 1024 spaces and a line end.
            if (c.xml.find("999999999") != std::string_view::npos) {
                // A request for a billion spaces writes a bounded number of them.
                auto const text = got.substr(0, got.find(u"3\n") + 2);
                EXPECT_EQ(text, c.expected) << c.name << ", pieces of " << piece;
                EXPECT_LE(got.size() - text.size(), 1025u) << c.name;
                continue;
            }
            EXPECT_EQ(got, c.expected) << c.name << ", pieces of " << piece;
        }
    }
}

// The expected kinds show that names match whatever their letter case (WORD/Comments.xml). Styles,
// font tables, relationship files, the glossary, slide layouts, other OpenDocument members and
// images give None.
TEST(MarkupText, KnowsTheMembersThatHoldText) {
    using enum MarkupKind;
    struct Case {
        std::string_view name;
        MarkupKind kind;
    };
    for (auto const& c : {
             Case{"word/document.xml", WordProcessing},
             Case{"word/header2.xml", WordProcessing},
             Case{"word/footnotes.xml", WordProcessing},
             Case{"WORD/Comments.xml", WordProcessing},
             Case{"word/styles.xml", None},
             Case{"word/fontTable.xml", None},
             Case{"word/_rels/document.xml.rels", None},
             Case{"word/glossary/document.xml", None},
             Case{"xl/sharedStrings.xml", SharedStrings},
             Case{"xl/worksheets/sheet12.xml", Sheet},
             Case{"xl/worksheets/_rels/sheet1.xml.rels", None},
             Case{"ppt/slides/slide3.xml", Presentation},
             Case{"ppt/notesSlides/notesSlide1.xml", Presentation},
             Case{"ppt/slideLayouts/slideLayout1.xml", None},
             Case{"content.xml", OpenDocument},
             Case{"styles.xml", None},
             Case{"Thumbnails/thumbnail.png", None},
         }) {
        EXPECT_EQ(markupKindOf(c.name), c.kind) << c.name;
    }
}

// Makes count paragraphs numbered from 1. lines makes the text expected from them:
// paragraphs("Zeile", 2) comes out as lines(u"Zeile", 1, 2), that is "Zeile 1\nZeile 2\n".
std::string paragraphs(std::string_view stem, int count) {
    std::string xml = "<w:document><w:body>";
    for (int i = 1; i <= count; ++i) {
        xml +=
            "<w:p><w:r><w:t>" + std::string(stem) + " " + std::to_string(i) + "</w:t></w:r></w:p>";
    }
    return xml + "</w:body></w:document>";
}

std::u16string lines(std::u16string_view stem, int from, int to) {
    std::u16string text;
    for (int i = from; i <= to; ++i) {
        auto const number = std::to_string(i);
        // Each char of the number is widened to one UTF-16 unit; this works because to_string
        // gives only ASCII digits and '-'.
        text += std::u16string(stem) + u" " + std::u16string(number.begin(), number.end()) + u"\n";
    }
    return text;
}

std::vector<ZipEntry> documentEntries() {
    return {
        {"mimetype", "application/vnd.example", true, false},
        {"[Content_Types].xml", "<Types><Default Extension=\"xml\"/></Types>"},
        {"word/document.xml", paragraphs("Absatz", 40)},
        {"word/styles.xml", "<w:styles><w:style><w:name w:val=\"heading 1\"/></w:style>"},
        {"word/footer1.xml", "<w:ftr><w:p><w:r><w:t>Fußzeile</w:t></w:r></w:p></w:ftr>", false,
         false},
    };
}

// Reads of 29, 30 and 31 bytes end just before, at and just after the 30-byte fixed part of a
// local header. Reads of 1 and 2 cut every record, and reads of 1 MiB take the whole archive in
// one read.
TEST(ZipSalvage, GivesTheTextOfTheTextMembersAndNothingElse) {
    auto const zip = buildZip(documentEntries());
    auto const expected = lines(u"Absatz", 1, 40) + u"Fußzeile\n";
    // However the reads cut the records and members.
    for (std::size_t read : {1, 2, 3, 5, 29, 30, 31, 100, 4096, 1 << 20}) {
        EXPECT_EQ(salvageBytes(zip.bytes, read), expected) << "reads of " << read;
    }
}

// Text outside the zip, ASCII in front and UTF-16 behind, with zero runs between, comes out in
// file order around the member's text.
TEST(ZipSalvage, KeepsFileOrderWithTheRunsAroundAZip) {
    auto const zip = buildZip({{"content.xml", "<text:p>mitten drin</text:p>"}});
    auto const file = ascii("vorne stehen Worte") + Bytes(64, 0) + zip.bytes + Bytes(64, 0) +
                      utf16(u"hinten auch noch");
    for (std::size_t read : {7, 1 << 20}) {
        EXPECT_EQ(salvageBytes(file, read), u"vorne stehen Worte\nmitten drin\nhinten auch noch\n")
            << read;
    }
}

// Without a descriptor, the stored member's size stands in its local header. With one, the local
// header's sizes are zero, and the member's end has to be found without them.
TEST(ZipSalvage, StoredMembersWithAndWithoutTheirSize) {
    for (bool descriptor : {false, true}) {
        auto const zip = buildZip({{"word/document.xml", paragraphs("Zeile", 3), true, descriptor},
                                   {"word/footer1.xml", "<w:p><w:t>unten</w:t></w:p>"}});
        EXPECT_EQ(salvageBytes(zip.bytes, 11), lines(u"Zeile", 1, 3) + u"unten\n") << descriptor;
    }
}

TEST(ZipSalvage, AStoredMemberWhoseSizeDamageEnlargedEndsAtTheNextRecord) {
    // The thumbnail is the only member holding no text, so "danach" is what shows that content.xml
    // was still found after it.
    auto zip = buildZip({{"Thumbnails/thumbnail.png", std::string(3000, '\x89'), true, false},
                         {"content.xml", "<text:p>danach</text:p>"}});
    // Byte 21 is the top byte of the first local header's compressed size, which starts at offset
    // 18: signature 4, version 2, flags 2, method 2, time and date 4, CRC 4.
    zip.bytes[18 + 3] = 0x7F;  // compressed size: 2 GiB more
    EXPECT_EQ(salvageBytes(zip.bytes, 1000), u"danach\n");
}

// A size that ends within the next record's signature: however the reads cut the bytes there,
// the member ends before the signature.
TEST(ZipSalvage, AStoredSizeEndingInTheNextSignatureEndsBeforeItForReadsOfAnySize) {
    std::string const text = "<w:p><w:t>vorne</w:t></w:p>";
    auto const zip = buildZip(
        {{"word/document.xml", text, true, false}, {"content.xml", "<text:p>danach</text:p>"}});
    for (std::uint8_t more : {1, 2, 3}) {
        auto damaged = zip.bytes;
        // The text is 27 bytes, so the low byte alone holds the size. 28 to 30 end 1 to 3 bytes
        // into the next local header's signature, and every read size from 1 to the whole file
        // splits that signature in every way.
        damaged[18] = static_cast<std::uint8_t>(text.size() + more);
        for (std::size_t read = 1; read <= damaged.size(); ++read) {
            ASSERT_EQ(salvageBytes(damaged, read), u"vorne\ndanach\n")
                << int(more) << " bytes more, reads of " << read;
        }
    }
}

// With 3000 paragraphs the deflate data is long enough to damage in its middle. 64 bytes there are
// overwritten with the pattern i * 37 + 11. At least the first thousand paragraphs must come out
// whole, the last must not come out, and the footer member after the damage must still come out.
TEST(ZipSalvage, AMemberThatStopsDecodingGivesItsTextUpToThereAndTheSearchGoesOn) {
    auto entries = documentEntries();
    entries[2].data = paragraphs("Absatz", 3000);
    auto zip = buildZip(entries);
    auto const middle = (zip.dataStart[2] + zip.dataEnd[2]) / 2;
    for (std::size_t i = middle; i < middle + 64; ++i) {
        zip.bytes[i] = static_cast<std::uint8_t>(i * 37 + 11);
    }
    auto const text = salvageBytes(zip.bytes, 4096);
    auto const cut = text.find(u"Absatz 1000\n");
    ASSERT_NE(cut, std::u16string::npos) << "the words before the damage";
    EXPECT_EQ(text.substr(0, cut), lines(u"Absatz", 1, 999));
    EXPECT_EQ(text.find(u"Absatz 3000\n"), std::u16string::npos);
    EXPECT_TRUE(text.ends_with(u"\nFußzeile\n")) << "the member after the damage";
}

// Every seventh length from 0 to the whole archive is tried, with reads of 64 bytes.
TEST(ZipSalvage, CutOffAnywhereGivesTheTextUpToTheCut) {
    auto const zip = buildZip(documentEntries());
    auto const whole = lines(u"Absatz", 1, 40) + u"Fußzeile\n";
    for (std::size_t size = 0; size <= zip.bytes.size(); size += 7) {
        Bytes const cut(zip.bytes.begin(), zip.bytes.begin() + std::ptrdiff_t(size));
        auto const text = salvageBytes(cut, 64);
        // All but the last line come out whole; the last may be cut in its word.
        auto const lastBreak = text.rfind(u'\n', text.size() >= 2 ? text.size() - 2 : 0);
        auto const complete = lastBreak == std::u16string::npos ? 0 : lastBreak + 1;
        EXPECT_EQ(whole.substr(0, complete), text.substr(0, complete)) << size;
        // From the central directory on, all member data is present, so the text must be whole.
        if (size >= zip.directory) {
            EXPECT_EQ(text, whole) << size;
        }
    }
}

// A flipped bit in a name leaves the member unknown by name; its root element tells.
TEST(ZipSalvage, AMemberWhoseNameDamageChangedIsToldByItsRootElement) {
    // None of the damaged names is known. The document member's root, reached past a declaration
    // and a comment, is w:document, so its lines come out, and the sst root of the shared strings
    // gives "geteilt". Neither the styles root's w:t nor the w:document that follows the PNG bytes
    // gives anything.
    auto const document = "<?xml version=\"1.0\"?>\n<!-- -->" + paragraphs("Zeile", 2);
    auto const zip = buildZip({{"word/dpcument.xml", document},
                               {"word/stylez.xml", "<w:styles><w:t>Stil</w:t></w:styles>"},
                               {"media/image1.png", "\x89PNG\r\n<w:document><w:t>nein</w:t>"},
                               {"xl/sharedStrinfs.xml", "<sst><si><t>geteilt</t></si></sst>"}});
    for (std::size_t read : {3, 1 << 20}) {
        EXPECT_EQ(salvageBytes(zip.bytes, read), lines(u"Zeile", 1, 2) + u"geteilt\n") << read;
    }
}

TEST(ZipSalvage, RecordsThatNoWriterMakesAreNoRecords) {
    auto zip = buildZip({{"word/document.xml", paragraphs("Satz", 2)}});
    struct Case {
        const char* name;
        std::size_t at;
        std::uint8_t value;
    };
    // Single bytes of the only local header are changed. Offset 6 is the flag word's low byte,
    // where 0x09 sets bit 0 (encryption) with bit 3. Offset 8 is the method. Offset 27 is the high
    // byte of the name length at 26, making that length at least 65280. Offset 30 is the first
    // byte of the name. Each change must stop the record counting, so "Satz 1" must not appear.
    for (auto const& c : {
             Case{"encrypted", 6, 0x09},
             Case{"method beyond zip's own", 8, 200},
             Case{"a name of 64 KiB", 27, 0xFF},
             Case{"a control in the name", 30, 0x01},
         }) {
        auto damaged = zip.bytes;
        damaged[c.at] = c.value;
        auto const text = salvageBytes(damaged);
        EXPECT_EQ(text.find(u"Satz 1"), std::u16string::npos) << c.name;
    }
}

TEST(ZipSalvage, ADeflateBombIsReadAsItComesWithoutKeepingIt) {
    // 16 MiB of markup from a few KiB: each paragraph goes out as it is decoded.
    std::string const paragraph = "<w:p><w:t>x</w:t></w:p>";
    // The paragraph is 23 bytes, so count is 16777216 / 23 = 729444. Each paragraph writes "x\n",
    // two units, which is where 2 * count comes from.
    std::size_t const count = (16u << 20) / paragraph.size();
    std::string xml;
    xml.reserve(count * paragraph.size());
    for (std::size_t i = 0; i < count; ++i) {
        xml += paragraph;
    }
    auto const zip = buildZip({{"word/document.xml", xml}});
    // The archive must be under a 400th of the markup, that is below 41943 bytes.
    ASSERT_LT(zip.bytes.size(), xml.size() / 400);
    // Counter keeps only the total number of units written and the longest single write, so the
    // text itself is never held.
    struct Counter final : recovery::RecoveredText {
        Status write(std::u16string_view text) override {
            units += text.size();
            longest = std::max(longest, text.size());
            return Status::success();
        }
        std::size_t units = 0;
        std::size_t longest = 0;
    } out;
    MemorySource source(zip.bytes);
    NullPump pump;
    ASSERT_TRUE(recovery::recoverText(source, out, pump).status);
    EXPECT_EQ(out.units, 2 * count);
    EXPECT_LE(out.longest, 8192u) << "written in pieces, not gathered";
}

// What the fuzzer checks, on inputs of each of its shapes; what it finds is kept here as a
// named case.
TEST(ZipSalvage, FuzzChecksHoldForEachShapeOfInput) {
    struct Case {
        const char* name;
        std::string input;
    };
    std::string const xml =
        "<w:p><w:t>Gr\xC3\xB6\xC3\x9F"
        "e &amp; Weite</w:t></w:p>";
    using namespace std::string_literals;  // the inputs hold zero bytes
    for (auto const& c : {
             Case{"plain bytes", "\x00text in a file, not in a zip\x00\x01"s},
             Case{"deflated member", "\x01\x00\x80\x00"s + xml},
             Case{"stored member with a descriptor", "\x07\x04\x80\x00"s + xml},
             Case{"cut in the member", "\x09\x00\x50\x00"s + xml},
             Case{"garbled in the member", "\x11\x04\x48\x05"s + xml},
             Case{"bytes in front", "\x21\x02\x00\x21"s + xml},
             // A stored member's size garbled to 3 bytes more than its data: the next
             // record's signature straddled the end of that size.
             Case{"stored size just past the next record", "\x33\x20\x0a\x68\x75\x00\x03"s},
         }) {
        auto const file = fileFromFuzzInput(reinterpret_cast<const std::uint8_t*>(c.input.data()),
                                            c.input.size());
        auto const* bytes = reinterpret_cast<const std::uint8_t*>(file.data());
        for (std::size_t read : {1, 7, 64}) {
            EXPECT_EQ(checkSalvageReads(bytes, file.size(), read), "") << c.name << ", " << read;
            EXPECT_EQ(checkMarkupPieces(reinterpret_cast<const std::uint8_t*>(xml.data()),
                                        xml.size(), read),
                      "")
                << c.name;
        }
    }
}

}  // namespace
}  // namespace lumvex::testing
