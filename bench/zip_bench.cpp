// The salvage of zip-based documents, against peers in the same run:
// - reading the members (inflate and taking the text out) against zlib's own inflate of the
//   same members, in MB/s of member data;
// - our tolerant XML scanner against libxml2's push parser in recovery mode, on the text
//   members cut off and garbled at several places: the share of the words before the damage
//   (cut) and of all words (garbled) that each finds in order, and the speed of both.
// Takes .docx, .odt, .xlsx and .pptx files, or a folder of them; by default the documents
// the salvage tests made (build/tests/office-documents).
#include <libxml/parser.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bench_files.h"
#include "io/event_pump.h"
#include "io/input_file.h"
#include "known_documents.h"
#include "recovery/character_classes.h"
#include "recovery/markup_text.h"
#include "recovery/recover_text.h"

namespace {

namespace fs = std::filesystem;
using namespace lumvex;
using Bytes = std::vector<std::uint8_t>;

// Reads the whole file as bytes; a file that cannot be opened gives an empty vector.
Bytes readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Little-endian unsigned read of `size` bytes (2 or 4) starting at `at`, taking the highest byte
// first into the shift; e.g. bytes 0x34 0x12 with size 2 give 0x1234.
std::uint32_t le(const Bytes& b, std::size_t at, int size) {
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i) {
        value = (value << 8) | b[at + std::size_t(i)];
    }
    return value;
}

// One archive entry: its name from the central directory, its raw deflated bytes, and, once
// inflateMember has been given it, the inflated XML.
struct Member {
    std::string name;
    Bytes compressed;
    std::string xml;
};

// The deflated members of an intact zip, by its central directory.
std::vector<Member> membersOf(const Bytes& zip) {
    std::vector<Member> found;
    // 22 bytes is the zip end record without an archive comment; anything shorter yields no
    // members.
    if (zip.size() < 22) {
        return found;
    }
    // The end record is taken to be the last 22 bytes, and the central directory's start offset is
    // read 16 bytes into it.
    std::size_t const end = zip.size() - 22;
    // Walks the central-directory records while each lies before the end record and starts with
    // the central-directory signature; the first record that does not stops the walk.
    for (std::size_t at = le(zip, end + 16, 4); at + 46 < end && le(zip, at, 4) == 0x02014b50;) {
        Member member;
        std::size_t const nameLength = le(zip, at + 28, 2);
        member.name.assign(zip.begin() + std::ptrdiff_t(at + 46),
                           zip.begin() + std::ptrdiff_t(at + 46 + nameLength));
        // The local header's offset leads to the data: its 30 fixed bytes plus its own name and
        // extra-field lengths, which need not match those in the central record.
        std::size_t const header = le(zip, at + 42, 4);
        std::size_t const data = header + 30 + le(zip, header + 26, 2) + le(zip, header + 28, 2);
        // Only method 8 (deflate) members are kept; members stored any other way are still stepped
        // over.
        if (le(zip, at + 10, 2) == 8) {
            member.compressed.assign(zip.begin() + std::ptrdiff_t(data),
                                     zip.begin() + std::ptrdiff_t(data + le(zip, at + 20, 4)));
            found.push_back(std::move(member));
        }
        // Steps past the 46 fixed bytes, the name, the extra field and the comment to the next
        // record.
        at += 46 + nameLength + le(zip, at + 30, 2) + le(zip, at + 32, 2);
    }
    return found;
}

// zlib's own inflate of a member, as fast as it goes: the peer.
std::size_t inflateMember(const Bytes& compressed, std::string* xml) {
    z_stream stream{};
    // Negative window bits select raw deflate, as zip members carry no zlib header.
    inflateInit2(&stream, -MAX_WBITS);
    // The output buffer is static and reused across calls, so only the byte count and the optional
    // copy into `xml` leave the function.
    static std::vector<std::uint8_t> buffer(64 * 1024);
    stream.next_in = const_cast<Bytef*>(compressed.data());
    stream.avail_in = static_cast<uInt>(compressed.size());
    std::size_t total = 0;
    for (;;) {
        stream.next_out = buffer.data();
        stream.avail_out = static_cast<uInt>(buffer.size());
        // Output is counted before the result is checked, and any result other than Z_OK (stream
        // end, input run out, or an error) ends the loop, so damaged data yields what was inflated
        // up to that point.
        int const result = inflate(&stream, Z_NO_FLUSH);
        auto const produced = buffer.size() - stream.avail_out;
        total += produced;
        // A null `xml` makes this a pure speed run that discards the output.
        if (xml != nullptr) {
            xml->append(buffer.begin(), buffer.begin() + std::ptrdiff_t(produced));
        }
        if (result != Z_OK) {
            break;
        }
    }
    inflateEnd(&stream);
    return total;
}

// Splits UTF-16 text into maximal runs of letters (by the recovery unit classes) and ASCII digits;
// every other unit ends a word, so "a1-b" gives "a1" and "b".
std::vector<std::u16string> wordsOf(std::u16string_view text) {
    auto const& classes = recovery::unitClasses();
    std::vector<std::u16string> words;
    std::u16string word;
    for (char16_t unit : text) {
        if ((classes[unit] & recovery::kLetter) != 0 || (unit >= u'0' && unit <= u'9')) {
            word += unit;
        } else if (!word.empty()) {
            // Moving and then clearing leaves `word` empty and ready for the next run.
            words.push_back(std::move(word));
            word.clear();
        }
    }
    // A word that runs to the end of the text has no separator after it, so it is added here.
    if (!word.empty()) {
        words.push_back(word);
    }
    return words;
}

// The words of intact XML's character data, mark-up and references left out: the words a
// damaged copy held before the damage, told by neither contender.
std::vector<std::u16string> plainWords(const std::string& xml) {
    std::u16string text;
    bool inTag = false, inReference = false;
    for (std::size_t i = 0; i < xml.size();) {
        auto const byte = static_cast<unsigned char>(xml[i]);
        // Sequence length from the lead byte: below 0x80 one byte, below 0xE0 two, below 0xF0
        // three, otherwise four.
        int const size = byte < 0x80 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
        if (byte == '<') {
            inTag = true;
        } else if (byte == '>' && inTag) {
            inTag = false;
            text += u' ';
        } else if (!inTag && byte == '&') {
            inReference = true;
        } else if (inReference && byte == ';') {
            inReference = false;
            text += u' ';
        } else if (!inTag && !inReference) {
            // The lead byte keeps its low 0x3F >> (size - 1) bits and each following byte adds 6,
            // e.g. 0xC3 0xA9 gives (0x03 << 6) | 0x29 = 0xE9; no byte past the end is read.
            char32_t code = size == 1 ? byte : byte & (0x3F >> (size - 1));
            for (int k = 1; k < size && i + std::size_t(k) < xml.size(); ++k) {
                code = (code << 6) | (static_cast<unsigned char>(xml[i + std::size_t(k)]) & 0x3F);
            }
            // Code points above 0xFFFF become a space rather than a surrogate pair, which splits
            // words; appendUtf8 does the same, so both sides of the comparison agree.
            text += code < 0x10000 ? static_cast<char16_t>(code) : u' ';
        }
        i += std::size_t(size);
    }
    return wordsOf(text);
}

// Sink that appends every written piece to one string; writing always reports success.
struct Collected final : recovery::RecoveredText {
    Status write(std::u16string_view more) override {
        text.append(more);
        return Status::success();
    }
    std::u16string text;
};

// The scanner is finished before the lines are flushed, and both leave scope before the collected
// text is returned.
std::u16string ourText(recovery::MarkupKind kind, const std::string& xml) {
    Collected out;
    {
        recovery::TextLines lines(out);
        recovery::MarkupText markup(kind, lines);
        markup.feed(reinterpret_cast<const std::uint8_t*>(xml.data()), xml.size());
        markup.finish();
        (void)lines.flush();
    }
    return out.text;
}

// libxml2's push parser with recovery, the same rules: text in <t> (Office Open XML) or in
// text:p and text:h (OpenDocument), a line break after each paragraph and cell.
struct XmlRules {
    bool openDocument = false;
    // Count of open p and h elements, used only for OpenDocument.
    int depth = 0;
    // Whether a t element is open, used only for Office Open XML.
    bool inText = false;
    std::u16string text;
};

// Same decoding as in plainWords, on one length-delimited run from libxml2; a sequence cut at the
// run's end keeps only the bits read so far.
void appendUtf8(std::u16string& to, const xmlChar* p, int length) {
    for (int i = 0; i < length;) {
        unsigned const byte = p[i];
        int const size = byte < 0x80 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
        char32_t code = size == 1 ? byte : byte & (0x3F >> (size - 1));
        for (int k = 1; k < size && i + k < length; ++k) {
            code = (code << 6) | (p[i + k] & 0x3F);
        }
        to += code < 0x10000 ? static_cast<char16_t>(code) : u' ';
        i += size;
    }
}

std::u16string libxml2Text(bool openDocument, const std::string& xml) {
    XmlRules rules;
    rules.openDocument = openDocument;
    xmlSAXHandler sax{};
    // The SAX2 marker makes libxml2 call the namespace-aware callbacks below, which get local
    // names, so prefixes such as text: or w: do not matter.
    sax.initialized = XML_SAX2_MAGIC;
    sax.startElementNs = [](void* user, const xmlChar* local, const xmlChar*, const xmlChar*, int,
                            const xmlChar**, int, int, const xmlChar**) {
        auto& r = *static_cast<XmlRules*>(user);
        std::string const name(reinterpret_cast<const char*>(local));
        // For OpenDocument a p or h start raises the depth; for other kinds inText is set on t and
        // cleared by the start of any other element, such as a break inside a run.
        if (r.openDocument) {
            r.depth += name == "p" || name == "h" ? 1 : 0;
        } else {
            r.inText = name == "t";
        }
    };
    sax.endElementNs = [](void* user, const xmlChar* local, const xmlChar*, const xmlChar*) {
        auto& r = *static_cast<XmlRules*>(user);
        std::string const name(reinterpret_cast<const char*>(local));
        // Any end tag ends t text; the ends of paragraph-like elements add a line break, and the
        // depth falls only for p and h and never below zero, whatever unmatched end tags recovery
        // reports.
        r.inText = false;
        if (name == "p" || name == "h" || name == "tc" || name == "table-cell" || name == "si") {
            r.depth = std::max(r.depth - (name == "p" || name == "h" ? 1 : 0), 0);
            r.text += u'\n';
        }
    };
    sax.characters = [](void* user, const xmlChar* chars, int length) {
        auto& r = *static_cast<XmlRules*>(user);
        // libxml2 may split one text run over several calls, and each call just appends in turn.
        if (r.openDocument ? r.depth > 0 : r.inText) {
            appendUtf8(r.text, chars, length);
        }
    };
    xmlParserCtxtPtr context = xmlCreatePushParserCtxt(&sax, &rules, nullptr, 0, nullptr);
    // RECOVER keeps parsing past errors, NOERROR and NOWARNING silence the reports, NONET stops
    // network fetches, and HUGE lifts the parser's size limits.
    xmlCtxtUseOptions(context, XML_PARSE_RECOVER | XML_PARSE_NONET | XML_PARSE_NOERROR |
                                   XML_PARSE_NOWARNING | XML_PARSE_HUGE);
    constexpr std::size_t kPiece = 64 * 1024;
    // Fed in 64 KiB pieces, as a streaming reader would be; the last call, with terminate set,
    // makes the parser finish what it still holds.
    for (std::size_t at = 0; at < xml.size(); at += kPiece) {
        xmlParseChunk(context, xml.data() + at, int(std::min(kPiece, xml.size() - at)), 0);
    }
    xmlParseChunk(context, nullptr, 0, 1);
    xmlFreeParserCtxt(context);
    return rules.text;
}

// Pump that always answers Continue, so nothing from it stops the timed recovery.
struct NoEvents final : EventPump {
    PumpResult processEvents() override { return PumpResult::Continue; }
};

// A zip in memory for `recoverText`.
class MemoryFile final : public ByteSource {
  public:
    // Holds a reference, so the vector has to outlive the object; in main it is `all`, which does.
    explicit MemoryFile(const Bytes& bytes) : bytes(bytes) {}
    std::int64_t length() const override { return std::int64_t(bytes.size()); }
    Status seek(std::int64_t to) override {
        // A position past the end is clamped to the end, where reads then return zero bytes.
        at = std::min(std::size_t(to), bytes.size());
        return Status::success();
    }
    Status read(std::span<std::uint8_t> buffer, std::size_t& count) override {
        // Near the end a read returns fewer bytes, and at the end none, always with success.
        count = std::min(buffer.size(), bytes.size() - at);
        std::copy_n(bytes.begin() + std::ptrdiff_t(at), count, buffer.begin());
        at += count;
        return Status::success();
    }

  private:
    const Bytes& bytes;
    std::size_t at = 0;
};

}  // namespace

int main(int argc, char** argv) {
    std::vector<fs::path> files;
    std::vector<fs::path> places;
    for (int i = 1; i < argc; ++i) {
        places.emplace_back(argv[i]);
    }
    if (places.empty()) {
        // With no arguments, the folder the office-document tests write into is searched.
        places.emplace_back("build/tests/office-documents");
    }
    for (auto const& place : places) {
        // Folders are searched recursively by extension; a named file is taken whatever its
        // extension, and a path that does not exist is skipped.
        if (fs::is_directory(place)) {
            for (auto const& entry : fs::recursive_directory_iterator(place)) {
                auto const ext = entry.path().extension();
                if (ext == ".docx" || ext == ".odt" || ext == ".xlsx" || ext == ".pptx") {
                    files.push_back(entry.path());
                }
            }
        } else if (fs::exists(place)) {
            files.push_back(place);
        }
    }
    // Sorting fixes the order of the members, and so which seeded garbage each one gets further
    // down.
    std::sort(files.begin(), files.end());
    if (files.empty()) {
        std::fprintf(stderr,
                     "No documents: run lumvex_office_documents_tests first, or name some.\n");
        return 1;
    }
    std::vector<Bytes> zips;
    std::vector<Member> texts;  // the text members, inflated
    std::size_t compressed = 0, inflated = 0;
    for (auto const& path : files) {
        zips.push_back(readFile(path));
        // Every deflated member is inflated once here for the totals; only members that
        // markupKindOf recognises are kept, with their XML, for the parser comparisons.
        for (auto& member : membersOf(zips.back())) {
            compressed += member.compressed.size();
            inflated += inflateMember(member.compressed, &member.xml);
            if (recovery::markupKindOf(member.name) != recovery::MarkupKind::None) {
                texts.push_back(std::move(member));
            }
        }
    }
    std::printf("Zip members of %zu documents: %.1f MB deflated, %.1f MB inflated\n\n",
                files.size(), double(compressed) / 1e6, double(inflated) / 1e6);

    // Speed: every member of every document, many times over; the salvage reads them from
    // one file of all the documents in a row, as it would a large one.
    int const rounds = std::max(1, int(100e6 / double(inflated + 1)));
    // `rounds` aims for about 100 MB of inflated data per timing, at least one round, e.g. 4 MB
    // inflated gives 25; the +1 keeps the division defined on zero. `all` holds every zip,
    // repeated that many times.
    Bytes all;
    for (int round = 0; round < rounds; ++round) {
        for (auto const& zip : zips) {
            all.insert(all.end(), zip.begin(), zip.end());
        }
    }
    // The peer parses each central directory again and inflates every member without keeping the
    // output.
    auto const zlibSeconds = bench::bestSeconds(3, [&] {
        for (int round = 0; round < rounds; ++round) {
            for (auto const& zip : zips) {
                for (auto const& member : membersOf(zip)) {
                    inflateMember(member.compressed, nullptr);
                }
            }
        }
    });
    std::size_t ourOutput = 0;
    // recoverText reads the concatenated buffer as one file; its status is ignored, and the output
    // length is kept so main can exit with 1 when nothing was recovered.
    auto const ourSeconds = bench::bestSeconds(3, [&] {
        MemoryFile file(all);
        Collected out;
        NoEvents pump;
        (void)recovery::recoverText(file, out, pump);
        ourOutput = out.text.size();
    });
    // Both rates divide the same inflated byte total, so a ratio zlibSeconds / ourSeconds above 1
    // means the salvage was the faster.
    double const total = double(inflated) * rounds;
    std::printf("  peer: zlib inflate of the members       %8.1f MB/s of inflated member data\n",
                total / zlibSeconds / 1e6);
    std::printf("  --recover on all of them in one file    %8.1f MB/s  %.2f x zlib\n\n",
                total / ourSeconds / 1e6, zlibSeconds / ourSeconds);

    // The XML alone: speed on the intact text members.
    std::size_t xmlBytes = 0;
    for (auto const& member : texts) {
        xmlBytes += member.xml.size();
    }
    // Sized as above, on the XML of the intact text members only.
    int const xmlRounds = std::max(1, int(100e6 / double(xmlBytes + 1)));
    auto const libxml2Seconds = bench::bestSeconds(3, [&] {
        for (int round = 0; round < xmlRounds; ++round) {
            for (auto const& member : texts) {
                // Only a member named content.xml follows the OpenDocument rule; every other name
                // follows the t rule.
                libxml2Text(member.name == "content.xml", member.xml);
            }
        }
    });
    auto const scannerSeconds = bench::bestSeconds(3, [&] {
        for (int round = 0; round < xmlRounds; ++round) {
            for (auto const& member : texts) {
                ourText(recovery::markupKindOf(member.name), member.xml);
            }
        }
    });
    double const xmlTotal = double(xmlBytes) * xmlRounds;
    std::printf("Text members' XML, %.1f MB\n", double(xmlBytes) / 1e6);
    std::printf("  peer: libxml2 push parser, recovering   %8.1f MB/s\n",
                xmlTotal / libxml2Seconds / 1e6);
    std::printf("  our scanner                             %8.1f MB/s  %.2f x libxml2\n\n",
                xmlTotal / scannerSeconds / 1e6, libxml2Seconds / scannerSeconds);

    // Recall on damaged XML. Sheets are left out: the peer's rules have no cells' values.
    std::mt19937 random(7);
    std::printf("Words found in order, mean over %zu text members\n", texts.size());
    std::printf("  %-36s %10s %10s\n", "damage", "libxml2", "ours");
    // Damage is placed at 10 % to 90 % of each member's length, and each place is tried once cut
    // and once with 16 bytes overwritten.
    for (double share : {0.1, 0.3, 0.5, 0.7, 0.9}) {
        for (int garbled = 0; garbled < 2; ++garbled) {
            double peer = 0, ours = 0;
            int count = 0;
            for (auto const& member : texts) {
                auto const kind = recovery::markupKindOf(member.name);
                if (kind == recovery::MarkupKind::Sheet) {
                    continue;
                }
                // The damage offset, e.g. a share of 0.3 in a 10,000-byte member is byte 3,000.
                auto const at = static_cast<std::size_t>(double(member.xml.size()) * share);
                std::string damaged = member.xml;
                std::vector<std::u16string> known;
                if (garbled) {
                    // As a corrupt spot leaves inflate's output: a stretch of garbage, then
                    // (when the stream goes on) the text again.
                    for (std::size_t i = at; i < std::min(at + 16, damaged.size()); ++i) {
                        // Overwriting keeps the length, so every word of the intact member stays
                        // in the reference.
                        damaged[i] = static_cast<char>(random());
                    }
                    known = plainWords(member.xml);
                } else {
                    // Cutting keeps only the bytes before the offset; the reference is the words
                    // before it, less the last, which the cut may have split.
                    damaged.resize(at);
                    known = plainWords(member.xml.substr(0, at));
                    if (!known.empty()) {
                        known.pop_back();  // may be cut
                    }
                }
                // Each contender's words are scored against the same reference by testing::recall,
                // and the scores are summed here and averaged over `count` in the printout.
                peer += testing::recall(
                    known,
                    wordsOf(libxml2Text(kind == recovery::MarkupKind::OpenDocument, damaged)));
                ours += testing::recall(known, wordsOf(ourText(kind, damaged)));
                ++count;
            }
            char label[64];
            std::snprintf(label, sizeof label, "%s at %.0f %%",
                          garbled ? "16 bytes garbled" : "cut", share * 100);
            std::printf("  %-36s %9.1f%% %9.1f%%\n", label, 100 * peer / count, 100 * ours / count);
        }
    }
    // Exit status 1 when the salvage timing produced no text at all, otherwise 0.
    return ourOutput == 0 ? 1 : 0;
}
