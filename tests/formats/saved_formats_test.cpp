#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>

#include "base/ansi_code_page.h"
#include "base/atomic_file.h"
#include "formats/open_document.h"
#include "formats/snapshot_save.h"
#include "formats/text_encoder.h"
#include "formats/text_encoding.h"
#include "formats/zip_writer.h"
#include "zip_entries.h"

#include <zlib.h>

namespace lumvex {
namespace {

TEST(TextEncoding, PlainTextFormats) {
    struct Row {
        const char* name;
        std::u16string text;
        SaveFormat format;
        std::string bytes;
        std::size_t unsavable;
    };
    const Row rows[] = {
        {"ansi umlauts and euro", u"\u00C4\u20AC\u00FF", SaveFormat::AnsiText, "\xC4\x80\xFF", 0},
        {"ansi keeps NUL and controls", std::u16string(u"a\0\x01\r\n", 5), SaveFormat::AnsiText,
         std::string("a\0\x01\r\n", 5), 0},
        {"ansi unassigned byte round trips", u"\u0081", SaveFormat::AnsiText, "\x81", 0},
        {"ansi cannot hold Greek", u"a\u03A9", SaveFormat::AnsiText, "a?", 1},
        // One character beyond the BMP is one replacement, not one per UTF-16 unit.
        {"ansi emoji is one character", u"\U0001F600", SaveFormat::AnsiText, "?", 1},
        {"ansi lone surrogates, one each",
         std::u16string(u"\xD83D"
                        u"a"
                        u"\xDE00",
                        3),
         SaveFormat::AnsiText, "?a?", 2},
        {"utf8 two and three bytes", u"\u00E4\u20AC", SaveFormat::Utf8Text, "\xC3\xA4\xE2\x82\xAC",
         0},
        {"utf8 surrogate pair", u"\U0001F600", SaveFormat::Utf8Text, "\xF0\x9F\x98\x80", 0},
        {"utf8 lone surrogate", std::u16string(1, char16_t(0xD800)), SaveFormat::Utf8Text,
         "\xEF\xBF\xBD", 1},
    };
    for (auto const& row : rows) {
        EXPECT_EQ(encodeForSave(row.text, row.format), row.bytes) << row.name;
        EXPECT_EQ(countUnsavable(row.text, row.format), row.unsavable) << row.name;
    }
}

// The bytes of the whole text, character by character, and how many it could not hold
// (for OpenDocument only the count: its bytes are the container's).
std::string plainReference(std::u16string_view text, SaveFormat format, std::size_t& lost) {
    std::string out;
    lost = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char16_t const c = text[i];
        if (format == SaveFormat::AnsiText && isHighSurrogate(c) && i + 1 < text.size() &&
            isLowSurrogate(text[i + 1])) {
            ++lost;  // one character, one replacement
            out += '?';
            ++i;
        } else if (format == SaveFormat::AnsiText) {
            int byte = -1;
            for (int b = 0; b < 256; ++b) {
                byte = windows1252Table()[static_cast<std::size_t>(b)] == c ? b : byte;
            }
            lost += byte < 0 ? 1 : 0;
            out += byte < 0 ? '?' : static_cast<char>(byte);
        } else if (isHighSurrogate(c) && i + 1 < text.size() && isLowSurrogate(text[i + 1])) {
            char32_t const code = 0x10000 + ((char32_t(c) - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            lost += format == SaveFormat::OpenDocument && !xmlHolds(code) ? 1 : 0;
            appendUtf8(out, code);
            ++i;
        } else if (isHighSurrogate(c) || isLowSurrogate(c)) {
            ++lost;
            appendUtf8(out, 0xFFFD);
        } else {
            lost += format == SaveFormat::OpenDocument && !xmlHolds(c) ? 1 : 0;
            appendUtf8(out, c);
        }
    }
    return out;
}

// Long ASCII runs (the fast path) broken by every other kind of unit, cut into parts at
// random places, also between the halves of a surrogate pair.
TEST(TextEncoder, PartsOfAnySizeGiveTheBytesOfTheWholeText) {
    std::mt19937 random(7);
    const std::u16string kinds[] = {u"\u00E4",
                                    u"\u20AC",
                                    u"\u0081",
                                    u"\u03A9",
                                    u"\u4E2D",
                                    u"\U0001F600",
                                    std::u16string(1, char16_t(0xD83D)),
                                    std::u16string(1, char16_t(0xDE00)),
                                    std::u16string(1, u'\0'),
                                    u"\x01",
                                    u"\uFFFF",
                                    u"\r\n"};
    for (int round = 0; round < 40; ++round) {
        std::u16string text;
        while (text.size() < 3000) {
            text.append(random() % 40, u'a' + static_cast<char16_t>(random() % 26));
            text += kinds[random() % std::size(kinds)];
        }
        std::vector<std::size_t> cuts{0};
        while (cuts.back() < text.size()) {
            cuts.push_back(std::min(text.size(), cuts.back() + random() % 70));
        }
        for (auto const format :
             {SaveFormat::Utf8Text, SaveFormat::AnsiText, SaveFormat::OpenDocument}) {
            TextEncoder encoder(format);
            UnsavableCounter counter(format);
            std::string bytes;
            for (std::size_t i = 1; i < cuts.size(); ++i) {
                auto const part =
                    std::u16string_view(text).substr(cuts[i - 1], cuts[i] - cuts[i - 1]);
                std::string out(
                    TextEncoder::kBytesPerUnit * part.size() + TextEncoder::kFinishBytes, '\0');
                out.resize(static_cast<std::size_t>(encoder.encode(part, out.data()) - out.data()));
                bytes += out;
                counter.count(part);
            }
            std::string rest(TextEncoder::kFinishBytes, '\0');
            rest.resize(static_cast<std::size_t>(encoder.finish(rest.data()) - rest.data()));
            bytes += rest;
            auto const counted = counter.finish();
            std::size_t lost = 0;
            auto const expected = plainReference(text, format, lost);
            EXPECT_EQ(counted, lost) << round;
            if (format == SaveFormat::OpenDocument) {
                continue;
            }
            ASSERT_EQ(bytes, expected) << round;
            EXPECT_EQ(encoder.unsavable(), lost) << round;
        }
    }
}

// The entries of a saved archive as a reader of a stream gets them; any mismatch of
// checksums, sizes or layout fails the test.
std::map<std::string, std::string> readZip(const std::string& zip,
                                           std::vector<std::string>* deflated = nullptr) {
    auto read = testing::readZipEntries(zip);
    EXPECT_EQ(read.faults, std::vector<std::string>{});
    if (deflated) {
        *deflated = read.deflated;
    }
    return read.entries;
}

TEST(OpenDocument, ContainerAndParagraphs) {
    auto const file = openDocumentFile(u"\r\n  a <b> & c\tx\x01\r\nende");
    ASSERT_EQ(file.substr(30, 8), "mimetype") << "the mimetype entry comes first";
    std::vector<std::string> deflated;
    auto const entries = readZip(file, &deflated);
    EXPECT_EQ(deflated, std::vector<std::string>{"content.xml"});
    EXPECT_EQ(entries.at("mimetype"), "application/vnd.oasis.opendocument.text");
    EXPECT_NE(entries.at("META-INF/manifest.xml").find("content.xml"), std::string::npos);
    EXPECT_NE(entries.at("content.xml")
                  .find("<text:p></text:p><text:p><text:s/><text:s/>a &lt;b&gt; &amp; c"
                        "<text:tab/>x\xEF\xBF\xBD</text:p><text:p>ende</text:p>"),
              std::string::npos)
        << entries.at("content.xml");
    EXPECT_EQ(countUnsavable(u"a\x01\x1F\t\r\n\uFFFF", SaveFormat::OpenDocument), 3u);
}

std::string readAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

TEST(ZipWriter, Crc32OfKnownInputWholeAndInPieces) {
    EXPECT_EQ(crc32("123456789"), 0xCBF43926u);
    EXPECT_EQ(crc32("56789", crc32("1234")), 0xCBF43926u);
}

// The XML of text that comes in pieces is the XML of the whole, wherever the pieces part:
// within CR LF, within a surrogate pair, within a run of spaces.
TEST(OpenDocument, ContentInPiecesEqualsContentOfTheWhole) {
    std::u16string const texts[] = {u"a\r\nb\r\rc\n\rd",
                                    u"x\U0001F600y\U0001F600",
                                    std::u16string(u"\xD83D\r\n\xDE00 a", 6),
                                    u"  ein  Satz\t <&>  \r\n  ",
                                    std::u16string(u"\xD83D\xD83D\xDE00\xD83D", 4),
                                    std::u16string(u"a\xD83D"
                                                   u"b\xDE00",
                                                   4),
                                    u" \u00E4 \u20AC  \uFFFE x\r \r\n b \x7F"};
    for (auto const& text : texts) {
        std::string whole;
        ContentXml all(whole);
        all.add(text);
        all.finish();
        for (std::size_t cut = 0; cut <= text.size(); ++cut) {
            std::string pieces;
            ContentXml xml(pieces);
            xml.add(std::u16string_view(text).substr(0, cut));
            xml.add(std::u16string_view(text).substr(cut));
            xml.finish();
            EXPECT_EQ(pieces, whole) << "cut at " << cut;
        }
    }
}

// A zip announces an entry's size: data of another size never makes a finished archive.
TEST(ZipWriter, RefusesAnEntryWhoseDataIsNotItsAnnouncedSize) {
    for (std::string_view const data : {"kurz", "zu lang"}) {
        std::string out;
        ZipWriter zip([&out](std::string_view bytes) {
            out += bytes;
            return Status::success();
        });
        ASSERT_TRUE(zip.begin("a", 5, crc32("fünf")));
        ASSERT_TRUE(zip.write(data));
        EXPECT_FALSE(zip.finish()) << data;
        EXPECT_EQ(out.find("PK\x05\x06"), std::string::npos) << "no directory written";
    }
}

// Sizes and places from 4 GiB on need the zip64 records. Here they start at 500 bytes, so
// that, as in a file of gigabytes, content.xml and the directory need them while the
// small entries before stay plain; unzip has to find every entry again.
TEST(ZipWriter, Zip64RecordsAreReadBack) {
    if (std::system("command -v unzip >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "unzip is not installed";
    }
    auto const folder =
        std::filesystem::temp_directory_path() / ("lumvex-zip64-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    auto const path = folder / "z.odt";
    std::string const content = "<x>" + std::string(600, 'a') + " \xC3\xA4</x>";
    {
        std::ofstream out(path, std::ios::binary);
        ZipWriter zip(
            [&out](std::string_view bytes) {
                out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
                return Status::success();
            },
            500);
        ASSERT_TRUE(beginOpenDocument(zip, content.size()));
        ASSERT_TRUE(zip.write(content));
        ASSERT_TRUE(zip.finish());
    }
    auto const file = readAll(path);
    EXPECT_EQ(file.substr(26, 12), std::string("\x08\0\0\0mimetype", 12))
        << "the mimetype entry keeps its plain header, without extra fields";
    EXPECT_NE(file.find("PK\x06\x06"), std::string::npos) << "zip64 end of the directory";
    auto const listing = folder / "listing";
    auto const run = [&](const std::string& arguments) {
        return std::system(
            ("unzip " + arguments + " '" + path.string() + "' > '" + listing.string() + "' 2>&1")
                .c_str());
    };
    EXPECT_EQ(run("-tq"), 0) << readAll(listing);
    EXPECT_EQ(run("-p"), 0);  // every entry's data, in order
    auto const entries = readAll(listing);
    EXPECT_EQ(entries.rfind("application/vnd.oasis.opendocument.text", 0), 0u) << entries;
    EXPECT_TRUE(entries.ends_with("</manifest:manifest>\n" + content)) << entries;
    std::filesystem::remove_all(folder);
}

// An entry of 5 GiB (its data passed through, never kept) is announced in zip64 records
// with its whole size, where 32-bit fields would have cut it to 1 GiB.
TEST(ZipWriter, AnEntryBeyondFourGigabytesKeepsItsSize) {
    std::string head;
    std::string tail;
    std::uint64_t total = 0;
    ZipWriter zip([&](std::string_view bytes) {
        if (bytes.size() < 4096) {  // the headers and the directory, not the data
            (total == 0 ? head : tail) = bytes;
        }
        total += bytes.size();
        return Status::success();
    });
    constexpr std::uint64_t kSize = std::uint64_t{5} << 30;
    ASSERT_TRUE(zip.begin("content.xml", kSize, 0x12345678));
    std::string const block(std::size_t{1} << 24, 'x');
    for (std::uint64_t done = 0; done < kSize; done += block.size()) {
        ASSERT_TRUE(zip.write(block));
    }
    ASSERT_TRUE(zip.finish());
    auto const u64 = [](const std::string& in, std::size_t at) {
        std::uint64_t value = 0;
        for (int i = 7; i >= 0; --i) {
            value = value << 8 | static_cast<unsigned char>(in[at + static_cast<std::size_t>(i)]);
        }
        return value;
    };
    EXPECT_EQ(head.substr(18, 8), std::string(8, '\xFF')) << "sizes are in the zip64 field";
    EXPECT_EQ(u64(head, 30 + 11 + 4), kSize);
    auto const record = tail.find("PK\x06\x06");
    ASSERT_NE(record, std::string::npos);
    EXPECT_EQ(u64(tail, record + 48), head.size() + kSize) << "where the directory starts";
    EXPECT_EQ(u64(tail, tail.find("PK\x06\x07") + 8), head.size() + kSize + record);
}

// The save writes the document in two passes over its pieces; the file is the one made
// in memory from the joined text.
TEST(OpenDocument, SavedSnapshotEqualsTheFileMadeInMemory) {
    auto const folder =
        std::filesystem::temp_directory_path() / ("lumvex-odt-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    std::u16string const parts[] = {u"Zeile eins\r", u"\nZeile  zwei \xD83D", u"\xDE00 <drei>\r\n",
                                    std::u16string(3'000'000, u'x')};
    // Between them, bytes as the scan keeps them: characters of 0x80-0x9F and '<'.
    const std::uint8_t bytes[] = {0x80, '<', 0x81, 0x9F, 0x84, '\r'};
    std::vector<TextStretch> stretches;
    std::u16string joined;
    for (auto const& part : parts) {
        stretches.push_back({part.data(), nullptr, part.size()});
        joined += part;
        stretches.push_back({nullptr, bytes, std::size(bytes)});
        for (auto const byte : bytes) {
            joined += windows1252Table()[byte];
        }
    }
    auto const path = folder / "s.odt";
    AtomicFile file(path);
    ASSERT_TRUE(file.open());
    TaskControl control;
    auto const written =
        writeSnapshot(TextSnapshot(stretches, {}), SaveFormat::OpenDocument, file, control);
    ASSERT_TRUE(written.status);
    ASSERT_FALSE(written.cancelled);
    ASSERT_TRUE(file.commit());
    EXPECT_TRUE(readAll(path) == openDocumentFile(joined));
    EXPECT_EQ(control.unitsDone(), joined.size());
    std::filesystem::remove_all(folder);
}

// Text of several pieces of the deflater, of every kind of character the XML spells in
// its own way, saved in stretches: content.xml reads back as the XML of the whole text,
// and the file is a fraction of it.
// A snapshot of UTF-16 and of bytes saves as the joined UTF-16 text does, byte for byte:
// every byte value (the five the code page leaves out among them), blocks larger than the
// save's, and a high surrogate whose partner does not come because bytes follow it.
TEST(SnapshotSave, BytesAndUnitsSaveAsTheJoinedText) {
    std::vector<std::uint8_t> bytes(3'000'000);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<std::uint8_t>(i * 7 + i / 256);
    }
    std::u16string const before = u"ab\xD83D";
    std::u16string const after = u"\xDE00 z\u20AC";
    std::vector<TextStretch> const stretches = {{before.data(), nullptr, before.size()},
                                                {nullptr, bytes.data(), 300},
                                                {after.data(), nullptr, after.size()},
                                                {nullptr, bytes.data(), bytes.size()}};
    TextSnapshot const snapshot(stretches, {});
    auto const joined = snapshot.copy(0, snapshot.size());
    ASSERT_EQ(joined.size(), before.size() + after.size() + 300 + bytes.size());
    auto const folder =
        std::filesystem::temp_directory_path() / ("lumvex-mixed-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    for (auto const format :
         {SaveFormat::Utf8Text, SaveFormat::AnsiText, SaveFormat::OpenDocument}) {
        EXPECT_EQ(countUnsavable(snapshot, format), countUnsavable(joined, format));
        if (format == SaveFormat::OpenDocument) {
            continue;  // its content is compared above
        }
        auto const path = folder / "t.txt";
        AtomicFile file(path);
        ASSERT_TRUE(file.open());
        TaskControl control;
        ASSERT_TRUE(writeSnapshot(snapshot, format, file, control).status);
        ASSERT_TRUE(file.commit());
        EXPECT_TRUE(readAll(path) == encodeForSave(joined, format));
        EXPECT_EQ(control.unitsDone(), joined.size());
    }
    std::filesystem::remove_all(folder);
}

TEST(OpenDocument, LargeTextIsDeflatedAndReadsBack) {
    std::mt19937 random(11);
    std::u16string const words[] = {u"Stra\u00DFe", u"und",  u"\u20AC",  u"  ", u"\t", u"<&>",
                                    u"\U0001F600",  u"\r\n", u"Bericht", u"\n", u"x"};
    std::u16string text;
    while (text.size() < 3'500'000) {
        text += words[random() % std::size(words)];
        text += u' ';
    }
    std::vector<TextStretch> stretches;
    for (std::size_t at = 0; at < text.size(); at += 700'001) {
        stretches.push_back(
            {text.data() + at, nullptr, std::min<std::size_t>(700'001, text.size() - at)});
    }
    std::string expected;
    ContentXml xml(expected);
    xml.add(text);
    xml.finish();

    auto const folder =
        std::filesystem::temp_directory_path() / ("lumvex-odt-big-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    auto const path = folder / "gross.odt";
    AtomicFile file(path);
    ASSERT_TRUE(file.open());
    TaskControl control;
    ASSERT_TRUE(
        writeSnapshot(TextSnapshot(stretches, {}), SaveFormat::OpenDocument, file, control).status);
    ASSERT_TRUE(file.commit());
    auto const saved = readAll(path);
    std::filesystem::remove_all(folder);
    auto const entries = readZip(saved);
    EXPECT_TRUE(entries.at("content.xml") == expected) << "content.xml differs";
    EXPECT_LT(saved.size(), expected.size() / 3);
    EXPECT_EQ(control.unitsDone(), text.size());
}

// The office suite opens what the save writes, a content.xml of more than one of the
// deflater's pieces, and finds the same text. (The zip64 records are read back by unzip
// above: the suite refuses them in a file that does not need them.)
TEST(OpenDocument, OfficeSuiteReadsTheSavedText) {
    if (std::system("command -v soffice >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "the office suite is not installed";
    }
    std::u16string text =
        u"Zeile eins\r\n  zwei  Leerzeichen\nTab\there\r\n\u00E4\u00F6\u00FC \u20AC "
        u"\U0001F600 <&>\n";
    for (int line = 0; line < 30'000; ++line) {
        text += u"Zeile " + std::u16string(1, u'A' + static_cast<char16_t>(line % 26)) +
                u" mit einigen W\u00F6rtern darin\n";
    }
    std::string expected;  // as the suite writes plain text: LF line ends
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'\r') {
            continue;
        }
        if (isHighSurrogate(text[i])) {
            appendUtf8(expected, 0x10000 + ((char32_t(text[i]) - 0xD800) << 10) +
                                     (char32_t(text[i + 1]) - 0xDC00));
            ++i;
        } else {
            appendUtf8(expected, text[i]);
        }
    }
    auto const folder = std::filesystem::temp_directory_path() /
                        ("lumvex-odt-office-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder / "out");
    std::ofstream(folder / "plain.odt", std::ios::binary) << openDocumentFile(text);
    auto const command = "cd '" + folder.string() + "' && soffice -env:UserInstallation=file://" +
                         folder.string() +
                         "/profile --headless --convert-to 'txt:Text (encoded):UTF8' --outdir out "
                         "plain.odt > log 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << readAll(folder / "log");
    auto converted = readAll(folder / "out/plain.txt");
    if (converted.starts_with("\xEF\xBB\xBF")) {
        converted.erase(0, 3);
    }
    // The last paragraph, empty, may or may not end in a line break.
    while (converted.ends_with('\n')) {
        converted.pop_back();
    }
    EXPECT_TRUE(converted == expected.substr(0, expected.size() - 1))
        << converted.size() << " bytes: " << converted.substr(0, 200);
    std::filesystem::remove_all(folder);
}

class AtomicFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        folder =
            std::filesystem::temp_directory_path() / ("lumvex-save-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        target = folder / "doc.txt";
        std::ofstream(target) << "earlier";
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    std::filesystem::path folder;
    std::filesystem::path target;
};

TEST_F(AtomicFileTest, ReplacesTheFileAndLeavesNoTemporaryBehind) {
    ASSERT_TRUE(writeFileAtomically(target, "new content"));
    EXPECT_EQ(readAll(target), "new content");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1);
}

// A file size limit makes the write fail halfway, as a full disk does.
TEST_F(AtomicFileTest, FailedWriteLeavesTheEarlierFileIntact) {
    auto const previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    auto const status = writeFileAtomically(target, std::string(100000, 'x'));
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);

    ASSERT_FALSE(status);
    EXPECT_EQ(status.error().code, ErrorCode::WriteFailed);
    EXPECT_NE(status.error().message().find("zu gro\u00DF"), std::string::npos)
        << status.error().message();
    EXPECT_EQ(readAll(target), "earlier");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1);
}

TEST_F(AtomicFileTest, MissingFolderIsAnError) {
    auto const status = writeFileAtomically(folder / "nowhere" / "doc.txt", "x");
    ASSERT_FALSE(status);
    EXPECT_NE(status.error().message().find("Der Ordner existiert nicht"), std::string::npos);
}

}  // namespace
}  // namespace lumvex
