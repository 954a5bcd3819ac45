#include "recovery/zip_members.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "kernels/salvage_kernels.h"

namespace lumvex::recovery {
namespace {

constexpr std::size_t kOutput = 64 * 1024;  // decoded bytes taken apart at once
constexpr std::size_t kLongestName = 1024;
constexpr std::size_t kLongestField = 1024;  // extra field or comment

std::uint16_t u16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

std::uint32_t u32(const std::uint8_t* p) {
    return std::uint32_t(u16(p)) | (std::uint32_t(u16(p + 2)) << 16);
}

bool printableName(const std::uint8_t* p, std::size_t size) {
    return size >= 1 && size <= kLongestName &&
           std::none_of(p, p + size, [](std::uint8_t b) { return b < 0x20 || b == 0x7F; });
}

// "Version needed to extract" and the method: zip's own numbers stay far below 100.
bool plausible(std::uint16_t version, std::uint16_t method) {
    return version <= 100 && method <= 99;
}

}  // namespace

ZipRecord checkZipRecord(const std::uint8_t* p, std::size_t available) {
    ZipRecord record;
    if (available < 4 || p[0] != 'P' || p[1] != 'K') {
        return record;
    }
    auto needs = [&](std::size_t size) {
        record.needMore = available < size;
        return !record.needMore;
    };
    if (p[2] == 3 && p[3] == 4) {
        if (!needs(30)) {
            return record;
        }
        std::size_t const nameLength = u16(p + 26);
        std::size_t const extraLength = u16(p + 28);
        if (!plausible(u16(p + 4), u16(p + 8)) || nameLength == 0 || nameLength > kLongestName ||
            extraLength > kLongestField || !needs(30 + nameLength + extraLength) ||
            !printableName(p + 30, nameLength)) {
            return record;
        }
        record.kind = ZipRecord::kLocalFile;
        record.length = 30 + nameLength + extraLength;
        record.flags = u16(p + 6);
        record.method = u16(p + 8);
        record.compressedSize = u32(p + 18);
        record.name = {reinterpret_cast<const char*>(p + 30), nameLength};
    } else if (p[2] == 1 && p[3] == 2) {
        if (!needs(46)) {
            return record;
        }
        std::size_t const nameLength = u16(p + 28);
        std::size_t const extraLength = u16(p + 30);
        std::size_t const commentLength = u16(p + 32);
        if (!plausible(u16(p + 6), u16(p + 10)) || nameLength == 0 || nameLength > kLongestName ||
            extraLength > kLongestField || commentLength > kLongestField ||
            !needs(46 + nameLength + extraLength + commentLength) ||
            !printableName(p + 46, nameLength)) {
            return record;
        }
        record.kind = ZipRecord::kCentralFile;
        record.length = 46 + nameLength + extraLength + commentLength;
    } else if (p[2] == 5 && p[3] == 6) {
        if (!needs(22)) {
            return record;
        }
        std::size_t const commentLength = u16(p + 20);
        if (commentLength > kLongestField || !needs(22 + commentLength)) {
            return record;
        }
        record.kind = ZipRecord::kEnd;
        record.length = 22 + commentLength;
    }
    return record;
}

const std::uint8_t* findZipSignature(const std::uint8_t* p, const std::uint8_t* end) {
    return bestSalvageKernels().findZipSignature(p, end);
}

struct ZipMemberReader::Inflater {
    z_stream stream{};
    bool ready = false;

    Inflater() { ready = inflateInit2(&stream, -MAX_WBITS) == Z_OK; }
    ~Inflater() {
        if (ready) {
            inflateEnd(&stream);
        }
    }
};

ZipMemberReader::ZipMemberReader(RecoveredText& out)
    : inflater(std::make_unique<Inflater>()), output(new std::uint8_t[kOutput]), lines(out) {}

ZipMemberReader::~ZipMemberReader() = default;

void ZipMemberReader::begin(const ZipRecord& header) {
    reading = Reading::None;
    if ((header.flags & 1) != 0) {
        return;  // encrypted: nothing to read
    }
    auto const kind = markupKindOf(header.name);
    if (kind != MarkupKind::None) {
        markup.emplace(kind, lines);
    }
    sniffing = kind == MarkupKind::None;  // the name may be damaged: the XML will tell
    sniffedCount = 0;
    if (header.method == Z_DEFLATED && inflater->ready) {
        inflateReset(&inflater->stream);
        reading = Reading::Deflated;
    } else if (header.method == 0) {
        // Writers that put the size after the data cannot do so for stored members, as a
        // rule; if one did, the member goes on up to the next record.
        reading = Reading::Stored;
        bool const sizeAfter = (header.flags & 8) != 0 && header.compressedSize == 0;
        storedLeft = sizeAfter ? UINT64_MAX : header.compressedSize;
        if (storedLeft == 0) {
            endMember();
        }
    }
    if (reading == Reading::None) {
        markup.reset();
    }
}

void ZipMemberReader::decoded(const std::uint8_t* data, std::size_t size) {
    if (sniffing) {
        sniff(data, size);
    } else if (markup) {
        markup->feed(data, size);
    }
}

// The root element is the first tag that is no declaration, instruction or comment; what
// is not XML (a picture), or no root of a text member, ends the look at once.
void ZipMemberReader::sniff(const std::uint8_t* data, std::size_t size) {
    auto const taken = std::min(size, kSniffed - sniffedCount);
    std::memcpy(sniffed + sniffedCount, data, taken);
    sniffedCount += taken;
    if (sniffedCount > 0 && !(sniffed[0] == '<' || sniffed[0] == 0xEF || sniffed[0] <= ' ')) {
        sniffing = false;  // no XML, nor XML after a byte order mark or white space
        return;
    }
    std::string_view const seen(reinterpret_cast<const char*>(sniffed), sniffedCount);
    std::size_t at = 0;
    for (;;) {
        at = seen.find('<', at);
        if (at == std::string_view::npos || at + 1 >= seen.size()) {
            break;  // more is needed
        }
        char const next = seen[at + 1];
        if (next == '?' || next == '!') {
            ++at;
            continue;
        }
        auto const end = seen.find_first_of(" \t\r\n/>", at + 1);
        if (end == std::string_view::npos) {
            break;
        }
        auto const kind = markupKindOfRoot(seen.substr(at + 1, end - at - 1));
        sniffing = false;
        if (kind != MarkupKind::None) {
            markup.emplace(kind, lines);
            markup->feed(sniffed, sniffedCount);
            markup->feed(data + taken, size - taken);
        }
        return;
    }
    if (sniffedCount == kSniffed) {
        sniffing = false;
    }
}

void ZipMemberReader::endMember() {
    sniffing = false;
    if (markup) {
        markup->finish();
        markup.reset();
        if (auto status = lines.flush(); !status && written) {
            written = status;
        }
    }
    reading = Reading::None;
}

Status ZipMemberReader::end() {
    if (active()) {
        endMember();
    }
    return written;
}

std::size_t ZipMemberReader::take(const std::uint8_t* p, std::size_t size, bool last) {
    switch (reading) {
        case Reading::None:
            return 0;
        case Reading::Stored: {
            // Up to its size, or to a record before that: a size that damage made too large
            // takes no member after it. A record that the bytes cut off waits for the next.
            auto const limit = static_cast<std::size_t>(std::min<std::uint64_t>(storedLeft, size));
            const std::uint8_t* const available = p + size;
            const std::uint8_t* const searched = p + std::min(limit + 3, size);
            const std::uint8_t* at = p;
            ZipRecord record;
            while ((at = findZipSignature(at, searched)) != searched && at < p + limit) {
                record = checkZipRecord(at, std::size_t(available - at));
                if (record.kind != ZipRecord::kNone || (record.needMore && !last)) {
                    break;
                }
                record = {};
                ++at;
            }
            if (at > p + limit) {
                at = p + limit;
            }
            // The last three bytes may start a record that only the next bytes show, also where
            // the member's size ends among them: they wait for those, however the reads cut.
            if (!last) {
                at = std::min(at, available - std::min<std::size_t>(size, 3));
            }
            auto const count = std::size_t(at - p);
            decoded(p, count);
            storedLeft -= count;
            if (record.kind != ZipRecord::kNone || storedLeft == 0) {
                endMember();
            }
            return count;
        }
        case Reading::Deflated:
            break;
    }
    auto& stream = inflater->stream;
    stream.next_in = const_cast<Bytef*>(p);
    stream.avail_in = static_cast<uInt>(std::min<std::size_t>(size, 1u << 30));
    auto const offered = stream.avail_in;
    for (;;) {
        stream.next_out = output.get();
        stream.avail_out = kOutput;
        int const result = inflate(&stream, Z_NO_FLUSH);
        auto const produced = kOutput - stream.avail_out;
        decoded(output.get(), produced);
        if (result == Z_STREAM_END || (result != Z_OK && result != Z_BUF_ERROR)) {
            // The end, or a fault: what decoded before it stays.
            endMember();
            break;
        }
        if (stream.avail_out != 0) {
            break;  // all input taken
        }
    }
    return offered - stream.avail_in;
}

}  // namespace lumvex::recovery
