// Zip-based documents (.docx, .odt, .xlsx, .pptx) made at test time by the office suite from
// texts that the test knows, salvaged intact and after damage. Which words a damaged file
// still holds is worked out from the intact one: the words its text members decode to from
// the bytes before the damage.
#include <zlib.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <random>

#include "known_documents.h"
#include "recovery/markup_text.h"

namespace lumvex::testing {
namespace {

// CSV for the spreadsheet: the paragraphs one a row, then the table.
std::string csv(const Sample& sample) {
    auto cell = [](std::u16string_view text) {
        std::string quoted = "\"";
        for (char c : utf8(text)) {
            quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
        }
        return quoted + "\"";
    };
    std::string table;
    for (auto const& paragraph : sample.paragraphs) {
        table += cell(paragraph) + "\n";
    }
    for (auto const& row : sample.table) {
        for (std::size_t i = 0; i < row.size(); ++i) {
            table += (i > 0 ? "," : "") + cell(row[i]);
        }
        table += "\n";
    }
    return table;
}

// A presentation in OpenDocument's flat XML: three paragraphs a slide, the table's rows on
// the last one.
std::string flatPresentation(const Sample& sample) {
    std::string page;
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document "
        "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
        "xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\" "
        "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
        "xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\" "
        "office:version=\"1.3\" "
        "office:mimetype=\"application/vnd.oasis.opendocument.presentation\">"
        "<office:body><office:presentation>\n";
    int slide = 0;
    auto flush = [&] {
        if (!page.empty()) {
            xml += "<draw:page draw:name=\"s" + std::to_string(++slide) +
                   "\"><draw:frame svg:x=\"1cm\" svg:y=\"1cm\" svg:width=\"24cm\" "
                   "svg:height=\"16cm\"><draw:text-box>" +
                   page + "</draw:text-box></draw:frame></draw:page>\n";
            page.clear();
        }
    };
    for (std::size_t i = 0; i < sample.paragraphs.size(); ++i) {
        page += "<text:p>" + utf8(sample.paragraphs[i]) + "</text:p>";
        if (i % 3 == 2) {
            flush();
        }
    }
    for (auto const& row : sample.table) {
        std::string line;
        for (auto const& cell : row) {
            line += (line.empty() ? "" : " ") + utf8(cell);
        }
        page += "<text:p>" + line + "</text:p>";
    }
    flush();
    return xml + "</office:presentation></office:body></office:document>\n";
}

struct Format {
    const char* extension;
    std::string conversion;
    std::function<SourceFile(const Sample&)> source;
};

std::vector<Format> formats() {
    auto asHtml = [](const Sample& s) {
        return SourceFile{std::string(s.name) + ".html", html(s)};
    };
    return {
        {"docx", "--infilter='HTML (StarWriter)' --convert-to 'docx:MS Word 2007 XML'", asHtml},
        {"odt", "--infilter='HTML (StarWriter)' --convert-to odt:writer8", asHtml},
        {"xlsx", "--infilter=CSV:44,34,76,1 --convert-to 'xlsx:Calc Office Open XML'",
         [](const Sample& s) {
             return SourceFile{std::string(s.name) + ".csv", csv(s)};
         }},
        {"pptx", "--convert-to 'pptx:Impress MS PowerPoint 2007 XML'",
         [](const Sample& s) {
             return SourceFile{std::string(s.name) + ".fodp", flatPresentation(s)};
         }},
    };
}

// The documents of every format, converted once and kept until their text changes.
std::map<std::string, Bytes> documents(const Format& format) {
    static std::map<std::string, std::map<std::string, Bytes>> made;
    auto& documents = made[format.extension];
    if (documents.empty()) {
        std::vector<SourceFile> sources;
        for (auto const& sample : samples()) {
            sources.push_back(format.source(sample));
        }
        sources.push_back(format.source(numberTable()));
        documents =
            convertedDocuments(fs::path(LUMVEX_TEST_DOCUMENTS_DIR) / format.extension, sources,
                               format.conversion, std::string(".") + format.extension);
    }
    return documents;
}

// A member of an intact zip, as its central directory tells.
struct Member {
    std::string name;
    std::size_t header = 0;  // where its local header starts
    std::size_t data = 0;    // where its data starts
    std::size_t end = 0;     // where its data ends
};

std::uint32_t le(const Bytes& bytes, std::size_t at, int size) {
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i) {
        value = (value << 8) | bytes[at + std::size_t(i)];
    }
    return value;
}

std::vector<Member> members(const Bytes& zip, std::size_t& directory) {
    std::size_t const end = zip.size() - 22;  // the office suite writes no zip comment
    directory = le(zip, end + 16, 4);
    std::vector<Member> found;
    for (std::size_t at = directory; at < end && le(zip, at, 4) == 0x02014b50;) {
        Member member;
        std::size_t const nameLength = le(zip, at + 28, 2);
        member.name.assign(zip.begin() + std::ptrdiff_t(at + 46),
                           zip.begin() + std::ptrdiff_t(at + 46 + nameLength));
        member.header = le(zip, at + 42, 4);
        member.data =
            member.header + 30 + le(zip, member.header + 26, 2) + le(zip, member.header + 28, 2);
        member.end = member.data + le(zip, at + 20, 4);
        at += 46 + nameLength + le(zip, at + 30, 2) + le(zip, at + 32, 2);
        found.push_back(member);
    }
    std::sort(found.begin(), found.end(),
              [](const Member& a, const Member& b) { return a.header < b.header; });
    return found;
}

// What zlib decodes from the member's data up to `stop`.
std::string inflatePrefix(const Bytes& zip, const Member& member, std::size_t stop) {
    z_stream stream{};
    inflateInit2(&stream, -MAX_WBITS);
    std::string out;
    std::vector<std::uint8_t> buffer(1 << 16);
    stream.next_in = const_cast<Bytef*>(zip.data() + member.data);
    stream.avail_in = static_cast<uInt>(std::min(stop, member.end) - member.data);
    int result = Z_OK;
    while (result == Z_OK) {
        stream.next_out = buffer.data();
        stream.avail_out = static_cast<uInt>(buffer.size());
        result = inflate(&stream, Z_NO_FLUSH);
        out.append(buffer.begin(), buffer.end() - stream.avail_out);
        if (stream.avail_out != 0) {
            break;
        }
    }
    inflateEnd(&stream);
    return out;
}

// The words of XML's character data, mark-up and references left out: a plain reading
// of intact XML, to set the salvage's result against.
std::vector<std::u16string> wordsOfXml(const std::string& xml) {
    std::string text;
    bool inTag = false, inReference = false;
    for (char c : xml) {
        if (c == '<') {
            inTag = true;
        } else if (c == '>' && inTag) {
            inTag = false;
            text += ' ';
        } else if (!inTag && c == '&') {
            inReference = true;
        } else if (inReference && c == ';') {
            inReference = false;
            text += ' ';
        } else if (!inTag && !inReference) {
            text += c;
        }
    }
    std::u16string units;
    for (std::size_t i = 0; i < text.size();) {
        auto const byte = static_cast<unsigned char>(text[i]);
        int const length = byte < 0x80 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
        char32_t code = length == 1 ? byte : byte & (0x3F >> (length - 1));
        for (int k = 1; k < length && i + std::size_t(k) < text.size(); ++k) {
            code = (code << 6) | (static_cast<unsigned char>(text[i + std::size_t(k)]) & 0x3F);
        }
        units += code < 0x10000 ? static_cast<char16_t>(code) : u' ';
        i += std::size_t(length);
    }
    return wordsOf(units);
}

// A range of damaged bytes; `to` is the file's end for a cut file.
struct Damage {
    std::size_t from;
    std::size_t to;
};

// The words of the text members that `damage` leaves: all of a member before or after it,
// those decoded from the bytes before it of the member it hits, but for the last of them,
// which may be cut, and none of a member whose header it hits. Sheets are left out: their
// values stand in the shared strings' order nowhere.
std::vector<std::u16string> survivingWords(const Bytes& zip, Damage damage) {
    std::size_t directory = 0;
    std::vector<std::u16string> words;
    for (auto const& member : members(zip, directory)) {
        auto const kind = recovery::markupKindOf(member.name);
        if (kind == recovery::MarkupKind::None || kind == recovery::MarkupKind::Sheet) {
            continue;
        }
        if (damage.from < member.data && damage.to > member.header) {
            continue;
        }
        bool const cut = damage.from >= member.data && damage.from < member.end;
        auto more = wordsOfXml(inflatePrefix(zip, member, cut ? damage.from : member.end));
        if (cut && !more.empty()) {
            more.pop_back();
        }
        words.insert(words.end(), more.begin(), more.end());
    }
    return words;
}

class OfficeDocuments : public ::testing::TestWithParam<Format> {
  protected:
    void SetUp() override {
        if (!haveOfficeSuite()) {
            GTEST_SKIP() << "LibreOffice (soffice) is not installed: scripts/test installs it";
        }
        docs = documents(GetParam());
        for (auto const& sample : samples()) {
            ASSERT_GT(docs[sample.name].size(), 1000u)
                << sample.name << "." << GetParam().extension
                << " was not made; see conversion.log in " << LUMVEX_TEST_DOCUMENTS_DIR;
        }
    }
    std::map<std::string, Bytes> docs;
};

// The words of the sample in the order the format keeps them: a spreadsheet keeps each
// text once, where it first stands; a presentation's slides come in the order of their
// members, which need not be theirs (the office suite puts the tenth before the ninth).
std::vector<std::u16string> knownWords(const Sample& sample, const std::string& extension,
                                       const Bytes& file) {
    std::vector<std::u16string> cells = sample.paragraphs;
    for (auto const& row : sample.table) {
        cells.insert(cells.end(), row.begin(), row.end());
    }
    if (extension == "xlsx") {
        std::vector<std::u16string> once;
        for (auto const& cell : cells) {
            if (std::find(once.begin(), once.end(), cell) == once.end()) {
                once.push_back(cell);
            }
        }
        cells = once;
    }
    if (extension == "pptx") {
        // Slide n holds paragraphs 3n - 3 to 3n - 1, the last one the rest.
        std::size_t directory = 0;
        std::vector<std::u16string> ordered;
        auto const paragraphs = sample.paragraphs.size();
        std::size_t const slides =
            (paragraphs + 2) / 3 + (!sample.table.empty() && paragraphs % 3 == 0 ? 1 : 0);
        for (auto const& member : members(file, directory)) {
            std::size_t n = 0;
            if (std::sscanf(member.name.c_str(), "ppt/slides/slide%zu.xml", &n) != 1) {
                continue;
            }
            auto const first = 3 * (n - 1);
            auto const last = n == slides ? cells.size() : std::min(3 * n, cells.size());
            ordered.insert(ordered.end(), cells.begin() + std::ptrdiff_t(first),
                           cells.begin() + std::ptrdiff_t(last));
        }
        cells = ordered;
    }
    std::vector<std::u16string> words;
    for (auto const& cell : cells) {
        auto const more = wordsOf(cell);
        words.insert(words.end(), more.begin(), more.end());
    }
    return words;
}

TEST_P(OfficeDocuments, IntactDocumentsGiveEveryWordInOrderAndLittleElse) {
    for (auto const& sample : samples()) {
        auto const& file = docs[sample.name];
        auto const found = wordsOf(salvageBytes(file));
        auto const known = knownWords(sample, GetParam().extension, file);
        EXPECT_EQ(recall(known, found), 1.0) << sample.name;
        EXPECT_EQ(recall(survivingWords(file, {file.size(), file.size()}), found), 1.0)
            << sample.name;
        // Only the document's text: no member names, styles or settings.
        EXPECT_LE(found.size(), known.size() + known.size() / 50) << sample.name;
    }
}

TEST_P(OfficeDocuments, ATableOfFiguresComesOutWhole) {
    auto const table = numberTable();
    auto const& file = docs[table.name];
    auto const found = wordsOf(salvageBytes(file));
    if (std::string(GetParam().extension) == "xlsx") {
        // The sheet keeps the figures as numbers of its own notation: the text cells only.
        EXPECT_EQ(recall(wordsOf(u"Umsatz je Quartal Jahr Q1 Q2 Q3 Q4 Summe"), found), 1.0);
        return;
    }
    EXPECT_EQ(recall(knownWords(table, GetParam().extension, file), found), 1.0);
}

TEST_P(OfficeDocuments, DamagedDocumentsGiveEveryWordBeforeTheDamage) {
    struct Kind {
        const char* name;
        std::function<Damage(const Bytes&)> where;
        bool zeroed = false;  // the bytes are zeroed, not garbled or cut off
    };
    auto cutAt = [](double share) {
        return [share](const Bytes& file) {
            auto const at = static_cast<std::size_t>(double(file.size()) * share);
            return Damage{at, file.size()};
        };
    };
    // In the largest member that holds text (not a sheet's values), three quarters in: the
    // compressed text comes after the mark-up that opens a member, and repeats are short.
    auto textMember = [](const Bytes& file) {
        std::size_t directory = 0;
        Damage spot{0, 0};
        std::size_t largest = 0;
        for (auto const& member : members(file, directory)) {
            auto const kind = recovery::markupKindOf(member.name);
            if (kind != recovery::MarkupKind::None && kind != recovery::MarkupKind::Sheet &&
                member.end - member.data > largest) {
                largest = member.end - member.data;
                auto const at = member.data + 3 * largest / 4;
                spot = {at, at + 16};
            }
        }
        return spot;
    };
    std::vector<Kind> const kinds{
        {"cut to 25 %", cutAt(0.25)},
        {"cut to 50 %", cutAt(0.5)},
        {"cut to 75 %", cutAt(0.75)},
        {"cut to 90 %", cutAt(0.9)},
        {"central directory cut off",
         [](const Bytes& file) {
             std::size_t directory = 0;
             members(file, directory);
             return Damage{directory, file.size()};
         }},
        {"first KiB zeroed",
         [](const Bytes&) {
             return Damage{0, 1024};
         },
         true},
        {"16 bytes garbled in a text member", textMember},
    };
    std::mt19937 random(2026);
    for (auto const& kind : kinds) {
        double ofAll = 0;
        int count = 0;
        for (auto const& sample : samples()) {
            auto const& intact = docs[sample.name];
            auto const damage = kind.where(intact);
            Bytes damaged(intact.begin(),
                          intact.begin() + std::ptrdiff_t(std::min(intact.size(), damage.to)));
            if (damage.to < intact.size()) {
                for (std::size_t i = damage.from; i < damage.to; ++i) {
                    damaged[i] = kind.zeroed ? 0 : static_cast<std::uint8_t>(random());
                }
                damaged.insert(damaged.end(), intact.begin() + std::ptrdiff_t(damage.to),
                               intact.end());
            } else {
                damaged.resize(damage.from);
            }
            auto const found = wordsOf(salvageBytes(damaged));
            EXPECT_EQ(recall(survivingWords(intact, damage), found), 1.0)
                << kind.name << ", " << sample.name;
            ofAll += recall(knownWords(sample, GetParam().extension, intact), found);
            ++count;
        }
        std::printf("recall, .%-4s %-34s %5.1f %% of all words\n", GetParam().extension, kind.name,
                    100 * ofAll / count);
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, OfficeDocuments, ::testing::ValuesIn(formats()),
                         [](const auto& row) { return std::string(row.param.extension); });

}  // namespace
}  // namespace lumvex::testing
