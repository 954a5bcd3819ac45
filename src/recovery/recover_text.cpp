#include "recovery/recover_text.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

#include "recovery/zip_members.h"

namespace lumvex::recovery {
namespace {

constexpr std::size_t kSideBlock = 1024 * 1024;    // bytes read aside at once
constexpr std::size_t kSideRoom = 2 * kSideBlock;  // also holds a block of the run finder's room

// The run finder over the whole file, and the zip reader over the members it finds: the
// bytes of a zip's records and members go to the zip reader, all others to the run finder,
// which starts afresh after each record, so that no run joins bytes from both sides.
class Salvage {
  public:
    Salvage(RecoveredText& out, const RecoveryOptions& options)
        : finder(out, options), members(out) {}

    RecoveryOutcome run(ByteSource& file, EventPump& pump);

  private:
    Status block(std::uint8_t* bytes, std::size_t size, bool last, bool inFinder);
    Status toFinder(const std::uint8_t* bytes, std::size_t size);
    void keepCarry(const std::uint8_t* bytes, std::size_t size);
    // Where the bytes from `from` to `size` no longer go to the run finder: at the first
    // record or the first that the block cuts off (`record.needMore`), or at the end less
    // what may start one.
    std::size_t plainEnd(const std::uint8_t* bytes, std::size_t from, std::size_t size, bool last,
                         ZipRecord& record) const;

    RunFinder finder;
    ZipMemberReader members;
    std::unique_ptr<std::uint8_t[]> side;  // a block the run finder does not read in place
    std::array<std::uint8_t, kLongestZipRecord> carry{};
    std::size_t carried = 0;
};

std::size_t Salvage::plainEnd(const std::uint8_t* bytes, std::size_t from, std::size_t size,
                              bool last, ZipRecord& record) const {
    const std::uint8_t* at = bytes + from;
    const std::uint8_t* const end = bytes + size;
    while ((at = findZipSignature(at, end)) != end) {
        record = checkZipRecord(at, std::size_t(end - at));
        if (record.kind != ZipRecord::kNone || record.needMore) {
            return std::size_t(at - bytes);
        }
        ++at;
    }
    record = {};
    // Three bytes at the end may be the start of a signature.
    return last ? size : std::max(from, size - std::min<std::size_t>(size, 3));
}

Status Salvage::toFinder(const std::uint8_t* bytes, std::size_t size) {
    return size == 0 ? Status::success() : finder.feed({bytes, size});
}

void Salvage::keepCarry(const std::uint8_t* bytes, std::size_t size) {
    std::memcpy(carry.data(), bytes, size);
    carried = size;
}

// One block of the file: `inFinder` when it lies in the run finder's own room.
Status Salvage::block(std::uint8_t* bytes, std::size_t size, bool last, bool inFinder) {
    ZipRecord record;
    if (inFinder) {
        // Most files: no record in the block, which the run finder takes where it is.
        auto const plain = plainEnd(bytes, 0, size, last, record);
        if (record.kind == ZipRecord::kNone) {
            // A record that the file's end cuts off is left out, like a whole one.
            keepCarry(bytes + plain, last ? 0 : size - plain);
            return finder.commit(plain);
        }
        if (!side) {
            side.reset(new std::uint8_t[kSideRoom]);
        }
        std::memcpy(side.get(), bytes, size);
        bytes = side.get();
    }
    std::size_t at = 0;
    while (at < size) {
        if (members.active()) {
            at += members.take(bytes + at, size - at, last);
            if (!members.status()) {
                return members.status();
            }
            if (members.active()) {
                break;  // all taken, or the rest goes again with the next block
            }
            continue;
        }
        auto const plain = plainEnd(bytes, at, size, last, record);
        if (auto status = toFinder(bytes + at, plain - at); !status) {
            return status;
        }
        at = plain;
        if (record.kind == ZipRecord::kNone) {
            if (last) {
                at = size;  // a record that the file's end cuts off is left out
            }
            break;  // the end of the block, or a record that needs the next one
        }
        if (auto status = finder.endPart(); !status) {
            return status;
        }
        if (record.kind == ZipRecord::kLocalFile) {
            members.begin(record);
        }
        at += record.length;
    }
    keepCarry(bytes + at, size - at);
    return Status::success();
}

RecoveryOutcome Salvage::run(ByteSource& file, EventPump& pump) {
    std::int64_t read = 0;
    for (;;) {
        // A member's data is read aside; everything else where the run finder reads it.
        bool const inFinder = !members.active();
        std::span<std::uint8_t> room;
        if (inFinder) {
            room = finder.room();
        } else {
            if (!side) {
                side.reset(new std::uint8_t[kSideRoom]);
            }
            room = {side.get(), kSideBlock};
        }
        std::memcpy(room.data(), carry.data(), carried);
        std::size_t count = 0;
        if (auto status = file.read(room.subspan(carried), count); !status) {
            return {false, status};
        }
        read += static_cast<std::int64_t>(count);
        bool const last = count == 0;
        std::size_t const size = carried + count;
        carried = 0;
        if (auto status = block(room.data(), size, last, inFinder); !status) {
            return {false, status};
        }
        if (last) {
            break;
        }
        if (pump.processEvents() == PumpResult::ProgramEnding) {
            return {true, Status::success()};
        }
    }
    if (auto status = members.end(); !status) {
        return {false, status};
    }
    return {false, finder.finish(), file.shrankTo(read)};
}

}  // namespace

RecoveryOutcome recoverText(ByteSource& file, RecoveredText& out, EventPump& pump,
                            const RecoveryOptions& options) {
    Salvage salvage(out, options);
    return salvage.run(file, pump);
}

}  // namespace lumvex::recovery
