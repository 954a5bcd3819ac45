/*
 * Fuzz checks on salvage output. checkSalvageReads runs one file through salvageBytes twice, once
 * with its default reads and once with small reads, and requires identical text. checkMarkupPieces
 * does the same for MarkupText of five markup kinds, fed in pieces and then all at once. Both then
 * hold the whole output to describeLines. fileFromFuzzInput turns raw fuzz bytes into the file
 * under test, steered by a four-byte head. Each check returns an empty string when nothing is
 * wrong, otherwise a message naming the first problem found.
 */
#include "zip_checks.h"

#include <algorithm>
#include <array>

#include "recovery/markup_text.h"
#include "recovery_test_support.h"
#include "zip_fixture.h"

namespace lumvex::testing {
namespace {

// Returns the first breach of the line rules, or an empty string. Empty text passes the first
// three checks. Non-empty text must end with a newline, must not begin with one and must hold no
// two newlines in a row. The order of the checks only decides which message comes back.
std::string describeLines(std::u16string_view text) {
    if (!text.empty() && text.back() != u'\n') {
        return "the output does not end with a line break";
    }
    if (!text.empty() && text.front() == u'\n') {
        return "the output starts with an empty line";
    }
    if (text.find(u"\n\n") != std::u16string_view::npos) {
        return "the output holds an empty line";
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        char16_t const unit = text[i];
        // A high surrogate must be followed directly by a low one, and the pair is then skipped as
        // a whole, so its low half never reaches the lone-low branch. For example, D83D DE00
        // passes, while D83D 0041 fails at the index of D83D.
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            if (i + 1 == text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF) {
                return "a high surrogate without its low one at " + std::to_string(i);
            }
            ++i;
        } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
            return "a low surrogate without its high one at " + std::to_string(i);
        }
    }
    return {};
}

// Runs a MarkupText of the given kind over the bytes in slices of `piece` bytes and collects what
// TextLines writes. finish comes before flush so that text the markup still holds reaches the
// lines before they are emptied. A piece of 0 would keep the loop from advancing.
std::u16string markupInPieces(recovery::MarkupKind kind, const std::uint8_t* data, std::size_t size,
                              std::size_t piece) {
    CollectedText out;
    recovery::TextLines lines(out);
    recovery::MarkupText markup(kind, lines);
    // With size 1000 and piece 300, the feeds are 300, 300, 300 and 100 bytes.
    for (std::size_t at = 0; at < size; at += piece) {
        markup.feed(data + at, std::min(piece, size - at));
    }
    markup.finish();
    (void)lines.flush();
    return out.text;
}

}  // namespace

// salvageBytes without a read size is the reference; per the message it reads a MiB at a time. The
// same bytes read readSize at a time must give identical text, and only then is that text checked
// against the line rules.
std::string checkSalvageReads(const std::uint8_t* data, std::size_t size, std::size_t readSize) {
    Bytes const file(data, data + size);
    auto const whole = salvageBytes(file);
    auto const pieces = salvageBytes(file, readSize);
    if (whole != pieces) {
        return "reads of " + std::to_string(readSize) +
               " bytes write other text than reads of a MiB";
    }
    return describeLines(whole);
}

std::string checkMarkupPieces(const std::uint8_t* data, std::size_t size, std::size_t piece) {
    using enum recovery::MarkupKind;
    for (auto kind : {WordProcessing, SharedStrings, Sheet, Presentation, OpenDocument}) {
        // The whole input goes in as one piece; the max keeps that piece at least 1 for empty
        // input.
        auto const whole = markupInPieces(kind, data, size, std::max<std::size_t>(size, 1));
        auto const pieces = markupInPieces(kind, data, size, piece);
        if (whole != pieces) {
            return "markup kind " + std::to_string(int(kind)) + " in pieces of " +
                   std::to_string(piece) + " writes other text than all at once";
        }
        if (auto problem = describeLines(whole); !problem.empty()) {
            return problem;
        }
    }
    return {};
}

std::string fileFromFuzzInput(const std::uint8_t* data, std::size_t size) {
    constexpr std::size_t kHead = 4;
    // Inputs shorter than the head, or whose first byte has bit 0 clear, are used as the file
    // unchanged.
    if (size < kHead || (data[0] & 1) == 0) {
        return std::string(data, data + size);
    }
    static std::array<const char*, 6> const names{
        "word/document.xml",     "xl/sharedStrings.xml", "xl/worksheets/sheet1.xml",
        "ppt/slides/slide1.xml", "content.xml",          "word/styles.xml"};
    // The head steers the build: byte 0 holds flag bits, byte 1 picks the member name, byte 2 the
    // cut or garble point, and byte 3 the garble values and prefix length. The bytes after the
    // head become the member's XML.
    std::string const xml(data + kHead, data + size);
    // Bits 1 and 2 of byte 0 fill the first entry's two flags, and a fixed second member follows
    // it.
    auto zip =
        buildZip({{names[data[1] % names.size()], xml, (data[0] & 2) != 0, (data[0] & 4) != 0},
                  {"word/footer1.xml", "<w:p><w:t>danach</w:t></w:p>"}});
    auto& bytes = zip.bytes;
    // Maps byte 2 onto a position in the zip. With 300 bytes and data[2] = 128, at = 128 * 300 /
    // 256 = 150; since data[2] is at most 255, the position stays below the size.
    std::size_t const at = data[2] * bytes.size() / 256;
    // Bit 3 cuts the zip off at that position. Otherwise bit 4 overwrites up to eight bytes from
    // there with values built from byte 3 and the index, stopping at the end of the zip.
    if (data[0] & 8) {
        bytes.resize(at);
    } else if (data[0] & 16) {
        for (std::size_t i = at; i < std::min(at + 8, bytes.size()); ++i) {
            bytes[i] = static_cast<std::uint8_t>(data[3] + i * 151);
        }
    }
    // Bit 5 puts data[3] % 64 bytes of 'a' (0 to 63 of them) in front of the zip.
    std::string file = (data[0] & 32) != 0 ? std::string(data[3] % 64, 'a') : std::string();
    return file + std::string(bytes.begin(), bytes.end());
}

}  // namespace lumvex::testing
