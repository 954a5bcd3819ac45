#include "kernels/utf8_writer.h"

#include <array>
#include <cstdint>
#include <vector>

#include "kernels/processor.h"

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define LUMVEX_UTF8_SSE2 1
#endif

#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>

#include "kernels/compact_patterns.h"
#define LUMVEX_UTF8_SSE41 1
#define LUMVEX_SSE41 __attribute__((target("ssse3,sse4.1,popcnt")))
#endif

#if defined(LUMVEX_UTF8_SSE41) && defined(__x86_64__)
#define LUMVEX_UTF8_AVX2 1
#define LUMVEX_AVX2 __attribute__((target("avx2,popcnt")))
#endif

namespace lumvex {
namespace {

constexpr std::size_t kStep = 8;       // units looked at at once
constexpr std::size_t kWideStep = 16;  // the same with AVX2
// The units a step needs ahead of it so that its vector stores, which may reach past the
// bytes it means, stay within the `3 * count` bytes of room: 26 bytes at most for a step
// of eight, 52 for one of sixteen.
constexpr std::size_t kStepReach = 9;
constexpr std::size_t kWideStepReach = 18;

// The units from `i` up to `end` one by one.
std::size_t writeEach(const char16_t* in, std::size_t i, std::size_t end, char* out,
                      std::size_t written) {
    for (; i < end; ++i) {
        written += static_cast<std::size_t>(putUtf8(out + written, in[i]) - (out + written));
    }
    return written;
}

#ifdef LUMVEX_UTF8_SSE41
// Whether the `kStep` units at `units` are all below U+0080; if so they are written to
// `out` as bytes.
LUMVEX_SSE41 bool asciiStep(const char16_t* units, char* out) {
    __m128i const v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units));
    if (!_mm_testz_si128(v, _mm_set1_epi16(static_cast<short>(0xFF80)))) {
        return false;
    }
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(v, v));
    return true;
}

// The UTF-8 form of `kStep` units below U+0800, one or two bytes each, written to `out`
// (which has room for 16 bytes); returns its length, or 0 when a unit is U+0800 or above.
// Each unit becomes its two-byte form as a 16-bit lane, and the second byte of those
// below U+0080 is squeezed out.
LUMVEX_SSE41 std::size_t twoByteStep(const char16_t* units, char* out) {
    __m128i const v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units));
    if (!_mm_testz_si128(v, _mm_set1_epi16(static_cast<short>(0xF800)))) {
        return 0;
    }
    __m128i const ascii = _mm_cmplt_epi16(v, _mm_set1_epi16(0x80));
    __m128i const lead = _mm_or_si128(_mm_set1_epi16(0xC0), _mm_srli_epi16(v, 6));
    __m128i const trail =
        _mm_or_si128(_mm_set1_epi16(0x80), _mm_and_si128(v, _mm_set1_epi16(0x3F)));
    __m128i const forms = _mm_or_si128(_mm_blendv_epi8(lead, v, ascii), _mm_slli_epi16(trail, 8));
    auto const keep =
        static_cast<unsigned>(0x5555 | (~static_cast<unsigned>(_mm_movemask_epi8(ascii)) & 0xAAAA));
    auto const& patterns = kCompact.bytes;
    __m128i const low =
        _mm_loadl_epi64(reinterpret_cast<const __m128i*>(patterns[keep & 0xFF].data()));
    __m128i const high =
        _mm_add_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(patterns[keep >> 8].data())),
                     _mm_set1_epi8(8));
    __m128i const packed = _mm_shuffle_epi8(forms, _mm_unpacklo_epi64(low, high));
    auto const first = static_cast<std::size_t>(__builtin_popcount(keep & 0xFF));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), packed);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + first), _mm_unpackhi_epi64(packed, packed));
    return first + static_cast<std::size_t>(__builtin_popcount(keep >> 8));
}

// The same for any `kStep` units, up to three bytes each: four units at a time, each as
// its three-byte form in a 32-bit lane, of which the bytes its length does not need are
// squeezed out. `out` has room for 32 bytes.
LUMVEX_SSE41 std::size_t anyStep(const char16_t* units, char* out) {
    __m128i const v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units));
    auto const& patterns = kCompact.bytes;
    std::size_t written = 0;
    for (int half = 0; half < 2; ++half) {
        __m128i const u = _mm_cvtepu16_epi32(half == 0 ? v : _mm_srli_si128(v, 8));
        __m128i const twoBytes = _mm_cmpgt_epi32(u, _mm_set1_epi32(0x7F));
        __m128i const threeBytes = _mm_cmpgt_epi32(u, _mm_set1_epi32(0x7FF));
        __m128i const six = _mm_set1_epi32(0x3F);
        __m128i const mark = _mm_set1_epi32(0x80);
        __m128i const last = _mm_or_si128(mark, _mm_and_si128(u, six));
        __m128i const middle = _mm_or_si128(mark, _mm_and_si128(_mm_srli_epi32(u, 6), six));
        __m128i lead =
            _mm_blendv_epi8(u, _mm_or_si128(_mm_set1_epi32(0xC0), _mm_srli_epi32(u, 6)), twoBytes);
        lead = _mm_blendv_epi8(lead, _mm_or_si128(_mm_set1_epi32(0xE0), _mm_srli_epi32(u, 12)),
                               threeBytes);
        __m128i const second = _mm_blendv_epi8(last, middle, threeBytes);
        __m128i const forms =
            _mm_or_si128(lead, _mm_or_si128(_mm_slli_epi32(second, 8), _mm_slli_epi32(last, 16)));
        __m128i const kept =
            _mm_or_si128(_mm_set1_epi32(0xFF),
                         _mm_or_si128(_mm_and_si128(twoBytes, _mm_set1_epi32(0xFF00)),
                                      _mm_and_si128(threeBytes, _mm_set1_epi32(0xFF0000))));
        auto const keep = static_cast<unsigned>(_mm_movemask_epi8(kept));
        __m128i const low =
            _mm_loadl_epi64(reinterpret_cast<const __m128i*>(patterns[keep & 0xFF].data()));
        __m128i const high = _mm_add_epi8(
            _mm_loadl_epi64(reinterpret_cast<const __m128i*>(patterns[keep >> 8].data())),
            _mm_set1_epi8(8));
        __m128i const packed = _mm_shuffle_epi8(forms, _mm_unpacklo_epi64(low, high));
        auto const first = static_cast<std::size_t>(__builtin_popcount(keep & 0xFF));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + written), packed);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + written + first),
                         _mm_unpackhi_epi64(packed, packed));
        written += first + static_cast<std::size_t>(__builtin_popcount(keep >> 8));
    }
    return written;
}

#endif

#ifdef LUMVEX_UTF8_AVX2
// pshufb patterns for one 128-bit lane of `sixteenStepAvx2`: four units as [lead or ASCII,
// second, third, 0] quads, to the bytes their forms need; 0x80 (a zero byte) where nothing
// is taken. Index: bits 0..3 for the units of two bytes or more, bits 4..7 for those of
// three.
struct Utf8Patterns {
    alignas(16) std::array<std::array<std::uint8_t, 16>, 256> lanes;
};

constexpr Utf8Patterns makeUtf8Patterns() {
    Utf8Patterns patterns{};
    for (int index = 0; index < 256; ++index) {
        auto& pattern = patterns.lanes[index];
        pattern.fill(0x80);
        int taken = 0;
        for (int unit = 0; unit < 4; ++unit) {
            pattern[taken++] = static_cast<std::uint8_t>(4 * unit);
            if ((index >> unit) & 1) {
                pattern[taken++] = static_cast<std::uint8_t>(4 * unit + 1);
            }
            if ((index >> (unit + 4)) & 1) {
                pattern[taken++] = static_cast<std::uint8_t>(4 * unit + 2);
            }
        }
    }
    return patterns;
}

constexpr Utf8Patterns kUtf8Patterns = makeUtf8Patterns();

LUMVEX_AVX2 inline __m256i patternPair(const std::array<std::uint8_t, 16>& low,
                                       const std::array<std::uint8_t, 16>& high) {
    return _mm256_inserti128_si256(
        _mm256_castsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(low.data()))),
        _mm_load_si128(reinterpret_cast<const __m128i*>(high.data())), 1);
}

// Writes the two 128-bit lanes of `packed` one after the other, the first `first` bytes
// long. `out` has room for the lanes' whole 16 bytes beyond that.
LUMVEX_AVX2 inline void storeLanes(char* out, __m256i packed, std::size_t first) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm256_castsi256_si128(packed));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + first), _mm256_extracti128_si256(packed, 1));
}

// The UTF-8 form of the 16 units at `units`, written to `out` (room for 64 bytes); returns
// its length. ASCII is packed; other units become their forms of up to three bytes in
// 32-bit lanes, eight at a time, and the bytes a form does not need are squeezed out by
// pattern, each 128-bit lane for itself. One way for all lengths: in mixed text a choice
// between a way for one or two bytes and one for three is often guessed wrong.
LUMVEX_AVX2 std::size_t sixteenStepAvx2(const char16_t* units, char* out) {
    __m256i const v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(units));
    if (_mm256_testz_si256(v, _mm256_set1_epi16(static_cast<short>(0xFF80)))) {
        __m128i const bytes =
            _mm_packus_epi16(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), bytes);
        return 16;
    }
    std::size_t written = 0;
    for (int half = 0; half < 2; ++half) {
        __m256i const u = _mm256_cvtepu16_epi32(
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + 8 * half)));
        __m256i const twoBytes = _mm256_cmpgt_epi32(u, _mm256_set1_epi32(0x7F));
        __m256i const threeBytes = _mm256_cmpgt_epi32(u, _mm256_set1_epi32(0x7FF));
        __m256i const six = _mm256_set1_epi32(0x3F);
        __m256i const mark = _mm256_set1_epi32(0x80);
        __m256i const last = _mm256_or_si256(mark, _mm256_and_si256(u, six));
        __m256i const middle =
            _mm256_or_si256(mark, _mm256_and_si256(_mm256_srli_epi32(u, 6), six));
        __m256i lead = _mm256_blendv_epi8(
            u, _mm256_or_si256(_mm256_set1_epi32(0xC0), _mm256_srli_epi32(u, 6)), twoBytes);
        lead = _mm256_blendv_epi8(
            lead, _mm256_or_si256(_mm256_set1_epi32(0xE0), _mm256_srli_epi32(u, 12)), threeBytes);
        __m256i const second = _mm256_blendv_epi8(last, middle, threeBytes);
        __m256i const forms = _mm256_or_si256(
            lead, _mm256_or_si256(_mm256_slli_epi32(second, 8), _mm256_slli_epi32(last, 16)));
        auto const two = static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(twoBytes)));
        auto const three =
            static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(threeBytes)));
        unsigned const low = (two & 0xF) | ((three & 0xF) << 4);
        unsigned const high = (two >> 4) | ((three >> 4) << 4);
        auto const& patterns = kUtf8Patterns.lanes;
        __m256i const packed =
            _mm256_shuffle_epi8(forms, patternPair(patterns[low], patterns[high]));
        auto const first = static_cast<std::size_t>(4 + __builtin_popcount(low));
        storeLanes(out + written, packed, first);
        written += first + 4 + static_cast<std::size_t>(__builtin_popcount(high));
    }
    return written;
}

#endif

// Stretches of ASCII as they are, the units between them one by one.
std::size_t writePlain(const char16_t* in, std::size_t count, char* out) {
    std::size_t i = 0;
    std::size_t written = 0;
    while (i < count) {
        std::size_t const ascii = copyAscii(in + i, count - i, out + written);
        i += ascii;
        written += ascii;
        std::size_t end = i;
        while (end < count && in[end] >= 0x80) {
            ++end;
        }
        written = writeEach(in, i, end, out, written);
        i = end;
    }
    return written;
}

#ifdef LUMVEX_UTF8_SSE41
// Steps of eight: ASCII as it is, else all below U+0800 in one go, else any.
LUMVEX_SSE41 std::size_t writeSsse3(const char16_t* in, std::size_t count, char* out) {
    std::size_t i = 0;
    std::size_t written = 0;
    for (; i + kStepReach <= count; i += kStep) {
        if (asciiStep(in + i, out + written)) {
            written += kStep;
            continue;
        }
        std::size_t step = twoByteStep(in + i, out + written);
        if (step == 0) {
            step = anyStep(in + i, out + written);
        }
        written += step;
    }
    return written + writePlain(in + i, count - i, out + written);
}
#endif

#ifdef LUMVEX_UTF8_AVX2
LUMVEX_AVX2 std::size_t writeAvx2(const char16_t* in, std::size_t count, char* out) {
    std::size_t i = 0;
    std::size_t written = 0;
    for (; i + kWideStepReach <= count; i += kWideStep) {
        written += sixteenStepAvx2(in + i, out + written);
    }
    return written + writeSsse3(in + i, count - i, out + written);
}
#endif

// The leading units below U+0080, eight at a time where the processor can; copied to
// `out` as bytes when `kCopy`.
template <bool kCopy>
std::size_t leadingAscii(const char16_t* in, std::size_t count, char* out) {
    std::size_t done = 0;
#ifdef LUMVEX_UTF8_SSE2
    auto const high = _mm_set1_epi16(static_cast<short>(0xFF80));
    auto const zero = _mm_setzero_si128();
    while (done + 8 <= count) {
        auto const units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + done));
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(units, high), zero)) != 0xFFFF) {
            break;
        }
        if constexpr (kCopy) {
            _mm_storel_epi64(reinterpret_cast<__m128i*>(out + done),
                             _mm_packus_epi16(units, units));
        }
        done += 8;
    }
#endif
    while (done < count && in[done] < 0x80) {
        if constexpr (kCopy) {
            out[done] = static_cast<char>(in[done]);
        }
        ++done;
    }
    return done;
}

std::vector<Utf8WriterVariant> allowedWriters() {
    std::vector<Utf8WriterVariant> writers{{"plain", writePlain}};
#ifdef LUMVEX_UTF8_SSE41
    if (useKernels(KernelLevel::Ssse3)) {
        writers.push_back({"ssse3", writeSsse3});
    }
#endif
#ifdef LUMVEX_UTF8_AVX2
    if (useKernels(KernelLevel::Avx2)) {
        writers.push_back({"avx2", writeAvx2});
    }
#endif
    return writers;
}

}  // namespace

std::size_t copyAscii(const char16_t* in, std::size_t count, char* out) {
    return leadingAscii<true>(in, count, out);
}

std::size_t asciiLength(const char16_t* in, std::size_t count) {
    return leadingAscii<false>(in, count, nullptr);
}

std::size_t surrogateFreeLength(const char16_t* in, std::size_t count) {
    std::size_t done = 0;
#ifdef LUMVEX_UTF8_SSE2
    auto const mask = _mm_set1_epi16(static_cast<short>(0xF800));
    auto const surrogate = _mm_set1_epi16(static_cast<short>(0xD800));
    while (done + 32 <= count) {
        auto any = _mm_setzero_si128();
        for (int k = 0; k < 4; ++k) {
            auto const units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + done + 8 * k));
            any = _mm_or_si128(any, _mm_cmpeq_epi16(_mm_and_si128(units, mask), surrogate));
        }
        if (_mm_movemask_epi8(any) != 0) {
            break;
        }
        done += 32;
    }
#endif
    while (done < count && (in[done] & 0xF800) != 0xD800) {
        ++done;
    }
    return done;
}

std::span<const Utf8WriterVariant> utf8Writers() {
    static const std::vector<Utf8WriterVariant> writers = allowedWriters();
    return writers;
}

std::size_t writeUtf8(const char16_t* in, std::size_t count, char* out) {
    static const Utf8Writer fastest = utf8Writers().back().write;
    return fastest(in, count, out);
}

}  // namespace lumvex
