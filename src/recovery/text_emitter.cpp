#include "recovery/text_emitter.h"

namespace lumvex::recovery {
namespace {

constexpr std::size_t kPendingUnits = 64 * 1024;

bool isSoft(char16_t unit) {
    return (unit < 0x20 && unit != u'\t') || (unit >= 0x7F && unit <= 0x9F) ||
           (unit >= 0x200B && unit <= 0x200F) || (unit >= 0x2028 && unit <= 0x202E);
}

}  // namespace

TextEmitter::TextEmitter(RecoveredText& out) : out(out), table(windows1252Table()) {
    pending.reserve(kPendingUnits);
}

Status TextEmitter::units(const std::uint8_t* bytes, std::size_t count, int width) {
    for (std::size_t i = 0; i < count; ++i) {
        if (width == 1 && bytes[i] >= 0x20 && bytes[i] < 0x7F && pending.size() < kPendingUnits) {
            // Plain ASCII, the bulk of 8-bit text.
            pending.push_back(bytes[i]);
            afterSoft = afterCr = atLineStart = false;
            continue;
        }
        char16_t const unit = width == 1
                                  ? table[bytes[i]]
                                  : static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
        bool const cr = unit == u'\r';
        if (cr || unit == u'\n') {
            if (!(unit == u'\n' && afterCr)) {
                if (auto status = endLine(); !status) {
                    return status;
                }
            }
            afterCr = cr;
            continue;
        }
        afterCr = false;
        if (isSoft(unit)) {
            // Table cells and other marks between words stay apart, by one space.
            if (!afterSoft && !atLineStart) {
                if (auto status = put(u' '); !status) {
                    return status;
                }
            }
            afterSoft = true;
            continue;
        }
        afterSoft = false;
        atLineStart = false;
        if (auto status = put(unit); !status) {
            return status;
        }
    }
    return Status::success();
}

Status TextEmitter::endLine() {
    afterSoft = false;
    afterCr = false;
    if (atLineStart) {
        return Status::success();
    }
    atLineStart = true;
    return put(u'\n');
}

Status TextEmitter::put(char16_t unit) {
    pending.push_back(unit);
    if (pending.size() >= kPendingUnits) [[unlikely]] {
        return flush();
    }
    return Status::success();
}

Status TextEmitter::flush() {
    if (pending.empty()) {
        return Status::success();
    }
    auto status = out.write({pending.data(), pending.size()});
    pending.clear();
    return status;
}

}  // namespace lumvex::recovery
