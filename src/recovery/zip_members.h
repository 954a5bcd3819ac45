#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "base/error.h"
#include "recovery/markup_text.h"
#include "recovery/recovered_text.h"

namespace lumvex::recovery {

// A record of a zip archive told from its bytes alone: a member's local header, an entry
// of the central directory or its end. Sizes, offsets and the directory are not trusted;
// the fields are only checked for what a writer would put there.
struct ZipRecord {
    enum Kind : std::uint8_t { kNone, kLocalFile, kCentralFile, kEnd };
    Kind kind = kNone;
    bool needMore = false;   // the bytes end before the record could be told
    std::size_t length = 0;  // bytes of the record; member data follows a local header
    // Of a local header:
    std::uint16_t flags = 0;
    std::uint16_t method = 0;
    std::uint32_t compressedSize = 0;
    std::string_view name;  // within the checked bytes
};

// The longest record `checkZipRecord` tells: longer names, extras and comments are no
// document's, and so not taken for a record.
constexpr std::size_t kLongestZipRecord = 46 + 3 * 1024;

ZipRecord checkZipRecord(const std::uint8_t* p, std::size_t available);

// The first place from `p` on where four bytes are a record's signature ("PK" and 1 2,
// 3 4 or 5 6), or `end` when there is none; looks only at places with four bytes left.
const std::uint8_t* findZipSignature(const std::uint8_t* p, const std::uint8_t* end);

// Reads one member at a time from its data on, without knowing its size: a deflated one as
// far as its stream goes or its bytes decode, a stored one as far as its header says and
// no further than the next record. The text of the members that hold a document's text goes out as
// lines; the rest is decoded and dropped. Memory is fixed: a window and a buffer for the
// decoded bytes, which are taken apart as they come, however many there are.
class ZipMemberReader {
  public:
    explicit ZipMemberReader(RecoveredText& out);
    ~ZipMemberReader();
    ZipMemberReader(const ZipMemberReader&) = delete;
    ZipMemberReader& operator=(const ZipMemberReader&) = delete;

    // A member whose local header is `header`; its data comes next.
    void begin(const ZipRecord& header);
    bool active() const { return reading != Reading::None; }
    // Takes the member's data from `p`: returns how much of it belonged to the member. The
    // member ends (`active` turns false) at its end or where its data stops decoding. A
    // member still going on may leave a few bytes that it needs again with the next ones,
    // unless these are the `last`.
    std::size_t take(const std::uint8_t* p, std::size_t size, bool last);
    // Ends the member where it stands (the input is over); writes what it decoded.
    Status end();
    // The first failed write of the member's text.
    Status status() const { return written; }

  private:
    enum class Reading : std::uint8_t { None, Deflated, Stored };
    void decoded(const std::uint8_t* data, std::size_t size);
    void sniff(const std::uint8_t* data, std::size_t size);
    void endMember();

    struct Inflater;
    std::unique_ptr<Inflater> inflater;
    std::unique_ptr<std::uint8_t[]> output;
    TextLines lines;
    std::optional<MarkupText> markup;
    // The first decoded bytes of a member that its name does not place, kept until its
    // XML's root element tells its kind.
    static constexpr std::size_t kSniffed = 512;
    std::uint8_t sniffed[kSniffed];
    std::size_t sniffedCount = 0;
    bool sniffing = false;
    Reading reading = Reading::None;
    std::uint64_t storedLeft = 0;
    Status written;
};

}  // namespace lumvex::recovery
