#include "recovery/text_emitter.h"

#include <bit>
#include <cstring>

#include "kernels/processor.h"

#if defined(__SSE2__) || defined(_M_X64)
#include <immintrin.h>
#define LUMVEX_RECOVERY_SSE2 1
#endif

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define LUMVEX_RECOVERY_AVX2 __attribute__((target("avx2")))
#endif

namespace lumvex::recovery {
namespace {

constexpr std::size_t kPendingUnits = 64 * 1024;
constexpr std::size_t kStep = 16;  // units looked at at once on the plain path

bool isSoft(char16_t unit) {
    return (unit < 0x20 && unit != u'\t') || (unit >= 0x7F && unit <= 0x9F) ||
           (unit >= 0x200B && unit <= 0x200F) || (unit >= 0x2028 && unit <= 0x202E);
}

// Whether all `kStep` units at `bytes` are written as they are: no control, no line
// break, and for 8-bit text nothing the code page has to translate.
bool plainStep(const std::uint8_t* bytes, int width) {
#ifdef LUMVEX_RECOVERY_SSE2
    if (width == 1) {
        // 0x20..0x7E: 0x20 added, these are the bytes below 0x7F as signed.
        __m128i const v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
        __m128i const shifted = _mm_add_epi8(v, _mm_set1_epi8(static_cast<char>(0x80 - 0x20)));
        __m128i const bad = _mm_cmpgt_epi8(shifted, _mm_set1_epi8(static_cast<char>(0x7E + 0x60)));
        return _mm_movemask_epi8(bad) == 0;
    }
    // Runs hold no unit above U+22FF, so signed 16-bit compares suffice.
    auto within = [](__m128i v, short first, short last) {
        return _mm_and_si128(_mm_cmpgt_epi16(v, _mm_set1_epi16(static_cast<short>(first - 1))),
                             _mm_cmplt_epi16(v, _mm_set1_epi16(static_cast<short>(last + 1))));
    };
    __m128i bad = _mm_setzero_si128();
    for (std::size_t i = 0; i < kStep * 2; i += 16) {
        __m128i const v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
        __m128i const control = _mm_andnot_si128(_mm_cmpeq_epi16(v, _mm_set1_epi16(u'\t')),
                                                 _mm_cmplt_epi16(v, _mm_set1_epi16(0x20)));
        bad = _mm_or_si128(bad, _mm_or_si128(control, within(v, 0x7F, 0x9F)));
        bad = _mm_or_si128(bad, _mm_or_si128(within(v, 0x200B, 0x200F), within(v, 0x2028, 0x202E)));
    }
    return _mm_movemask_epi8(bad) == 0;
#else
    for (std::size_t i = 0; i < kStep; ++i) {
        if (width == 1) {
            if (bytes[i] < 0x20 || bytes[i] >= 0x7F) {
                return false;
            }
        } else {
            auto const unit = static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
            if (unit == u'\r' || unit == u'\n' || isSoft(unit)) {
                return false;
            }
        }
    }
    return true;
#endif
}

#ifdef LUMVEX_RECOVERY_AVX2
LUMVEX_RECOVERY_AVX2 inline __m256i within16(__m256i v, int first, int last) {
    __m256i const shifted = _mm256_sub_epi16(v, _mm256_set1_epi16(static_cast<short>(first)));
    __m256i const span = _mm256_set1_epi16(static_cast<short>(last - first));
    return _mm256_cmpeq_epi16(_mm256_min_epu16(shifted, span), shifted);
}

LUMVEX_RECOVERY_AVX2 inline __m256i is16(__m256i v, int value) {
    return _mm256_cmpeq_epi16(v, _mm256_set1_epi16(static_cast<short>(value)));
}

// The `kStep` little-endian units at `bytes` to `to`, each control as a space and CR and
// LF as a line break. Returns the mask of those units, two bits each.
LUMVEX_RECOVERY_AVX2 inline std::uint32_t cleanStepAvx2(const std::uint8_t* bytes, char16_t* to) {
    __m256i const u = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes));
    __m256i const breaks = _mm256_or_si256(is16(u, u'\r'), is16(u, u'\n'));
    __m256i soft =
        _mm256_andnot_si256(_mm256_or_si256(breaks, is16(u, u'\t')), within16(u, 0, 0x1F));
    soft = _mm256_or_si256(soft, within16(u, 0x7F, 0x9F));
    soft = _mm256_or_si256(
        soft, _mm256_or_si256(within16(u, 0x200B, 0x200F), within16(u, 0x2028, 0x202E)));
    __m256i cleaned = _mm256_blendv_epi8(u, _mm256_set1_epi16(u' '), soft);
    cleaned = _mm256_blendv_epi8(cleaned, _mm256_set1_epi16(u'\n'), breaks);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(to), cleaned);
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_or_si256(soft, breaks)));
}

// Whole steps of the `count` 16-bit units at `bytes` to `to` (room for `room` units), as
// long as the controls in them stand alone: no two side by side, and none first unless
// the unit before it was plain, for then each has plain text on both sides and becomes
// one space or line break. Returns how many units it took and leaves the state after them.
LUMVEX_RECOVERY_AVX2 std::size_t cleanStepsAvx2(const std::uint8_t* bytes, std::size_t count,
                                                char16_t* to, std::size_t room, LineState& state) {
    std::size_t done = 0;
    std::uint32_t marks = 0;
    bool plainBefore = !state.atLineStart && !state.afterSoft && !state.afterCr;
    while (count - done >= kStep && room - done >= kStep) {
        std::uint32_t const step = cleanStepAvx2(bytes + 2 * done, to + done);
        if ((step & (step << 2)) != 0 || ((step & 1) != 0 && !plainBefore)) {
            break;  // unit by unit
        }
        marks = step;
        done += kStep;
        plainBefore = (marks >> 30) == 0;
    }
    if (done > 0) {
        // The state after the last unit: plain text, a space or a line break.
        char16_t const last = to[done - 1];
        state.afterSoft = !plainBefore && last == u' ';
        state.atLineStart = !plainBefore && last == u'\n';
        state.afterCr = state.atLineStart && bytes[2 * done - 2] == u'\r';
    }
    return done;
}

bool haveAvx2() {
    return useKernels(KernelLevel::Avx2);
}
#else
std::size_t cleanStepsAvx2(const std::uint8_t*, std::size_t, char16_t*, std::size_t, LineState&) {
    return 0;
}
bool haveAvx2() {
    return false;
}
#endif

}  // namespace

TextEmitter::TextEmitter(RecoveredText& out)
    : out(out),
      table(windows1252Table()),
      pending(new char16_t[kPendingUnits]),
      vectors(haveAvx2()) {}

Status TextEmitter::cleanSteps(const std::uint8_t* bytes, std::size_t count, std::size_t& done) {
    for (;;) {
        if (kPendingUnits - pendingCount < kStep) {
            if (auto status = flush(); !status) {
                return status;
            }
        }
        std::size_t const room = kPendingUnits - pendingCount;
        std::size_t const took = cleanStepsAvx2(bytes + 2 * done, count - done,
                                                pending.get() + pendingCount, room, state);
        pendingCount += took;
        done += took;
        if (room - took >= kStep) {
            return Status::success();
        }
    }
}

std::size_t TextEmitter::plainPrefix(const std::uint8_t* bytes, std::size_t count, int width) {
    std::size_t done = 0;
    // A step leaves room for one unit at least: `put` writes before it flushes.
    while (count - done >= kStep && kPendingUnits - pendingCount > kStep &&
           plainStep(bytes + done * width, width)) {
        char16_t* to = pending.get() + pendingCount;
        if (width == 1) {
            for (std::size_t i = 0; i < kStep; ++i) {
                to[i] = bytes[done + i];
            }
        } else if constexpr (std::endian::native == std::endian::little) {
            std::memcpy(to, bytes + 2 * done, 2 * kStep);
        } else {
            for (std::size_t i = 0; i < kStep; ++i) {
                to[i] =
                    static_cast<char16_t>(bytes[2 * (done + i)] | (bytes[2 * (done + i) + 1] << 8));
            }
        }
        pendingCount += kStep;
        done += kStep;
    }
    if (done > 0) {
        state.afterText();
    }
    return done;
}

Status TextEmitter::units(const std::uint8_t* bytes, std::size_t count, int width) {
    std::size_t i = 0;
    while (i < count) {
        if (width == 2 && vectors) {
            if (auto status = cleanSteps(bytes, count, i); !status) {
                return status;
            }
        }
        i += plainPrefix(bytes + i * width, count - i, width);
        // One by one up to the unit that stopped the plain path, then that path again.
        for (std::size_t const stop = std::min(count, i + kStep); i < stop;) {
            std::uint8_t const byte = bytes[i * width];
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
                if (!(unit == u'\n' && state.afterCr)) {
                    if (auto status = endLine(); !status) {
                        return status;
                    }
                }
                state.afterCr = cr;
                break;
            }
            state.afterCr = false;
            if (isSoft(unit)) {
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
    if (state.atLineStart) {
        return Status::success();
    }
    state.atLineStart = true;
    return put(u'\n');
}

Status TextEmitter::put(char16_t unit) {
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
    pendingCount = 0;
    return status;
}

}  // namespace lumvex::recovery
