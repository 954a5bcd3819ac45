/*
 * Recognises names that a file format writes into its own records, by the shape of the bytes
 * around a run rather than by any header. Each test reads little-endian fields at fixed offsets
 * before and after the run through Around. It returns true only when lengths, terminators and
 * record sizes all agree with the run.
 */
#include "recovery/format_records.h"

namespace lumvex::recovery {
namespace {

constexpr std::size_t kDirectoryName = 64;  // bytes of a directory entry's name field
constexpr std::size_t kFontPrefix = 40;     // bytes of a font record before its name
constexpr std::size_t kLongestStyleName = 255;

class Around {
  public:
    Around(std::span<const std::uint8_t> bytes) : bytes(bytes) {}

    bool has(std::size_t at, std::size_t count) const { return at + count <= bytes.size(); }
    unsigned u8(std::size_t at) const { return bytes[at]; }
    unsigned u16(std::size_t at) const { return bytes[at] | (bytes[at + 1] << 8); }
    std::uint32_t u32(std::size_t at) const { return u16(at) | (std::uint32_t(u16(at + 2)) << 16); }
    bool zeros(std::size_t from, std::size_t to) const {
        for (std::size_t i = from; i < to; ++i) {
            if (bytes[i] != 0) {
                return false;
            }
        }
        return true;
    }

  private:
    std::span<const std::uint8_t> bytes;
};

bool isDirectoryEntry(const Around& at, std::size_t start, std::size_t end) {
    // Stream names may begin with a control (\x01CompObj, \x05SummaryInformation), which
    // the run leaves out.
    for (std::size_t entry : {start, start - 2}) {
        // The second candidate starts two bytes earlier and needs a unit of 1..6 there; when start
        // is below 2 the subtraction wraps above start and that candidate is skipped.
        if (entry > start || (entry < start && !(at.u16(entry) >= 1 && at.u16(entry) <= 6))) {
            continue;
        }
        if (end - entry >= kDirectoryName || !at.has(entry, kDirectoryName + 4)) {
            continue;
        }
        // The length counts bytes with the two-byte terminator: a 10-unit name spans 20 bytes and
        // needs 22 at offset 64, zeros to the end of the name field, a type of at most 5 and a
        // colour of 0 or 1.
        if (at.u16(entry + kDirectoryName) == end - entry + 2 &&
            at.zeros(end, entry + kDirectoryName) && at.u8(entry + 0x42) <= 5 &&
            at.u8(entry + 0x43) <= 1) {
            return true;
        }
    }
    return false;
}

bool isStyleName(const Around& at, std::size_t start, std::size_t end) {
    // A length of 9, 10, 13 or 32 reads as a tab, a line break or a space: part of the run.
    if (end - start >= 4 && (at.u16(start) < 0x20 || at.u16(start) == u' ')) {
        start += 2;
    }
    auto const units = (end - start) / 2;
    return start >= 2 && units > 0 && units <= kLongestStyleName && at.has(end, 2) &&
           at.u16(start - 2) == units && at.u16(end) == 0;
}

bool isFontName(const Around& at, std::size_t start, std::size_t end) {
    auto const units = (end - start) / 2;
    if (start < kFontPrefix || !at.has(end, 2) || at.u16(end) != 0) {
        return false;
    }
    auto const record = start - kFontPrefix;
    auto const size = at.u8(record) + 1;
    auto const alternative = at.u8(record + 5);  // where a second name starts, in units
    // A 5-unit name with its terminator takes 12 bytes, so least is 52: without a second name the
    // first byte must read 51; with one, the second name must start at unit 6.
    auto const least = kFontPrefix + 2 * (units + 1);
    return alternative == 0 ? size == least
                            : alternative == units + 1 && size > least && size <= least + 64;
}

bool isLengthPrefixed(const Around& at, std::size_t start, std::size_t end) {
    if (start < 4 || !at.has(end, 1) || at.u8(end) != 0 || at.u32(start - 4) != end - start + 1) {
        return false;
    }
    bool const property = start >= 8 && (at.u32(start - 8) == 0x1E || at.u32(start - 8) == 0x1F);
    return !property;
}

}  // namespace

bool isFormatRecord(std::span<const std::uint8_t> bytes, std::size_t start, std::size_t end,
                    int width) {
    Around const at(bytes);
    // A width of 1 takes the 8-bit test, any other width the three 16-bit ones.
    if (end <= start || !at.has(end, 0)) {
        return false;
    }
    if (width == 1) {
        return isLengthPrefixed(at, start, end);
    }
    return isDirectoryEntry(at, start, end) || isStyleName(at, start, end) ||
           isFontName(at, start, end);
}

}  // namespace lumvex::recovery
