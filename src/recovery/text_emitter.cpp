/*
 * Turns the units of a run into UTF-16 text in `pending` and hands it to `out` in blocks of up to
 * 65536 units. `units` tries the fast paths first: `cleanSteps` for 16-bit units when there is a
 * kernel, then `plainPrefix`. It then decides up to a step of units one by one, until a line break
 * or soft unit sends it back to those paths. All paths share `state`, so breaks and spaces come
 * out the same whichever path met them. The last units reach `out` only through `flush`.
 */
#include "recovery/text_emitter.h"

#include <algorithm>

namespace lumvex::recovery {
namespace {

constexpr std::size_t kPendingUnits = 64 * 1024;
constexpr std::size_t kStep = kSalvageStep;  // units looked at at once on the plain path

}  // namespace

TextEmitter::TextEmitter(RecoveredText& out, const SalvageKernels& kernels)
    : out(out), table(windows1252Table()), kernels(kernels), pending(new char16_t[kPendingUnits]) {}

Status TextEmitter::cleanSteps(const std::uint8_t* bytes, std::size_t count, std::size_t& done) {
    for (;;) {
        // Flushing only when less than a step is free gives the kernel at least a step of room.
        if (kPendingUnits - pendingCount < kStep) {
            if (auto status = flush(); !status) {
                return status;
            }
        }
        std::size_t const room = kPendingUnits - pendingCount;
        bool plainBefore = !state.atLineStart && !state.afterSoft && !state.afterCr;
        std::size_t const took = kernels.cleanUnits(
            bytes + 2 * done, count - done, pending.get() + pendingCount, room, plainBefore);
        if (took > 0) {
            // The state after the last unit: plain text, a space or a line break.
            char16_t const last = pending[pendingCount + took - 1];
            // Only a step that did not start after plain text keeps a space or line break state;
            // after plain text all three flags end false.
            state.afterSoft = !plainBefore && last == u' ';
            state.atLineStart = !plainBefore && last == u'\n';
            // A line break written as '\n' came from a CR when its source's low byte is '\r', so
            // an LF right after it is skipped.
            state.afterCr = state.atLineStart && bytes[2 * (done + took) - 2] == u'\r';
        }
        pendingCount += took;
        done += took;
        // If a step or more of room is left unused, the kernel stopped at a unit it leaves to the
        // caller, or at the end of input; otherwise the buffer filled, so flush and go on.
        if (room - took >= kStep) {
            return Status::success();
        }
    }
}

std::size_t TextEmitter::plainPrefix(const std::uint8_t* bytes, std::size_t count, int width) {
    // A step leaves room for one unit at least: `put` writes before it flushes.
    std::size_t const room = kPendingUnits - pendingCount - 1;
    auto const copy = width == 1 ? kernels.copyPlainBytes : kernels.copyPlainUnits;
    std::size_t const done = copy(bytes, std::min(count, room), pending.get() + pendingCount);
    pendingCount += done;
    if (done > 0) {
        state.afterText();
    }
    return done;
}

Status TextEmitter::units(const std::uint8_t* bytes, std::size_t count, int width) {
    std::size_t i = 0;
    while (i < count) {
        if (width == 2 && kernels.cleanUnits != nullptr) {
            if (auto status = cleanSteps(bytes, count, i); !status) {
                return status;
            }
        }
        i += plainPrefix(bytes + i * width, count - i, width);
        // One by one up to the unit that stopped the plain path, then that path again.
        for (std::size_t const stop = std::min(count, i + kStep); i < stop;) {
            std::uint8_t const byte = bytes[i * width];
            // The check keeps one unit free, as `plainPrefix` does.
            if (width == 1 && byte >= 0x20 && byte < 0x7F && pendingCount + 1 < kPendingUnits) {
                // Plain ASCII, the bulk of 8-bit text.
                pending[pendingCount++] = byte;
                state.afterText();
                ++i;
                continue;
            }
            char16_t const unit =
                width == 1 ? table[byte] : static_cast<char16_t>(byte | (bytes[2 * i + 1] << 8));
            ++i;
            bool const cr = unit == u'\r';
            if (cr || unit == u'\n') {
                // For CR LF the CR ends the line and sets `afterCr`, and the LF only clears it; CR
                // CR calls `endLine` twice, and the second call writes nothing.
                if (!(unit == u'\n' && state.afterCr)) {
                    if (auto status = endLine(); !status) {
                        return status;
                    }
                }
                state.afterCr = cr;
                // Breaking out hands the next units back to the fast paths.
                break;
            }
            state.afterCr = false;
            if (isSoftUnit(unit)) {
                // Table cells and other marks between words stay apart, by one space.
                if (!state.afterSoft && !state.atLineStart) {
                    if (auto status = put(u' '); !status) {
                        return status;
                    }
                }
                state.afterSoft = true;
                break;
            }
            state.afterSoft = false;
            state.atLineStart = false;
            if (auto status = put(unit); !status) {
                return status;
            }
        }
    }
    return Status::success();
}

Status TextEmitter::endLine() {
    state.afterSoft = false;
    state.afterCr = false;
    // A second break in a row writes nothing, so no line is empty.
    if (state.atLineStart) {
        return Status::success();
    }
    state.atLineStart = true;
    return put(u'\n');
}

Status TextEmitter::put(char16_t unit) {
    // Flushing as soon as the buffer is full keeps one unit free for the next call.
    pending[pendingCount++] = unit;
    if (pendingCount >= kPendingUnits) [[unlikely]] {
        return flush();
    }
    return Status::success();
}

Status TextEmitter::flush() {
    if (pendingCount == 0) {
        return Status::success();
    }
    auto status = out.write({pending.get(), pendingCount});
    // The count resets whether or not the write succeeded.
    pendingCount = 0;
    return status;
}

}  // namespace lumvex::recovery
