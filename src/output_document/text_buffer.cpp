#include "output_document/text_buffer.h"

#include <algorithm>
#include <bit>
#include <cstdint>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace lumvex {

TextBuffer::TextBuffer() : starts{0} {}

namespace {

// Pushes, for each line end in `in` (LF, or CR not followed by LF), the position after
// it, counted from `base`. `in` is the end of the text: a CR at its very end ends a line.
void indexLineEnds(const char16_t* in, std::size_t count, std::size_t base,
                   std::vector<std::size_t>& starts) {
    std::size_t i = 0;
#ifdef __SSE2__
    // 64 units at a time: one bit per unit for LF and for CR, then only the line ends
    // themselves are visited.
    auto const bitsOf = [](const char16_t* at, __m128i wanted) {
        std::uint64_t bits = 0;
        for (int k = 0; k < 4; ++k) {
            auto const* units = reinterpret_cast<const __m128i*>(at + 16 * k);
            __m128i const first = _mm_cmpeq_epi16(_mm_loadu_si128(units), wanted);
            __m128i const second = _mm_cmpeq_epi16(_mm_loadu_si128(units + 1), wanted);
            auto const mask =
                static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_packs_epi16(first, second)));
            bits |= std::uint64_t{mask} << (16 * k);
        }
        return bits;
    };
    __m128i const lineFeed = _mm_set1_epi16(u'\n');
    __m128i const carriageReturn = _mm_set1_epi16(u'\r');
    __m128i const thirteen = _mm_set1_epi16(13);
    for (; i + 64 <= count; i += 64) {
        // Most text holds few characters at or below CR: skip blocks without any.
        __m128i low = _mm_setzero_si128();
        auto const* units = reinterpret_cast<const __m128i*>(in + i);
        for (int k = 0; k < 8; ++k) {
            low = _mm_or_si128(low,
                               _mm_cmpeq_epi16(_mm_subs_epu16(_mm_loadu_si128(units + k), thirteen),
                                               _mm_setzero_si128()));
        }
        if (_mm_movemask_epi8(low) == 0) {
            continue;
        }
        std::uint64_t const lineFeeds = bitsOf(in + i, lineFeed);
        std::uint64_t const returns = bitsOf(in + i, carriageReturn);
        if ((lineFeeds | returns) == 0) {
            continue;
        }
        bool const lineFeedAfter = i + 64 < count && in[i + 64] == u'\n';
        std::uint64_t const followedByLineFeed =
            (lineFeeds >> 1) | (std::uint64_t{lineFeedAfter} << 63);
        for (std::uint64_t ends = lineFeeds | (returns & ~followedByLineFeed); ends != 0;
             ends &= ends - 1) {
            starts.push_back(base + i + static_cast<std::size_t>(std::countr_zero(ends)) + 1);
        }
    }
#endif
    for (; i < count; ++i) {
        char16_t const c = in[i];
        if (c == u'\n' || (c == u'\r' && (i + 1 == count || in[i + 1] != u'\n'))) {
            starts.push_back(base + i + 1);
        }
    }
}

}  // namespace

void TextBuffer::append(std::u16string_view more) {
    auto const from = content.size();
    if (more.empty()) {
        return;
    }
    // A CR that ended the text so far turns out to be the first half of a CR LF.
    if (from > 0 && content[from - 1] == u'\r' && more.front() == u'\n') {
        starts.pop_back();
    }
    indexLineEnds(more.data(), more.size(), from, starts);
    content.append(more);
}

bool TextBuffer::startsLine(std::size_t position) const {
    if (position == 0) {
        return true;
    }
    char16_t const before = content[position - 1];
    if (before == u'\n') {
        return true;
    }
    return before == u'\r' && (position == content.size() || content[position] != u'\n');
}

std::size_t TextBuffer::lineEnd(std::size_t line) const {
    if (line + 1 >= starts.size()) {
        return content.size();
    }
    auto end = starts[line + 1] - 1;
    if (content[end] == u'\n' && end > starts[line] && content[end - 1] == u'\r') {
        --end;
    }
    return end;
}

std::size_t TextBuffer::lineOf(std::size_t position) const {
    auto const it = std::upper_bound(starts.begin(), starts.end(), position);
    return static_cast<std::size_t>(it - starts.begin()) - 1;
}

void TextBuffer::replace(std::size_t position, std::size_t count, std::u16string_view with) {
    position = std::min(position, content.size());
    count = std::min(count, content.size() - position);
    content.replace(position, count, with);

    // Only starts at position..position+count depend on the changed characters.
    auto const first = std::lower_bound(starts.begin(), starts.end(), position);
    auto const last = std::upper_bound(first, starts.end(), position + count);
    auto const delta =
        static_cast<std::ptrdiff_t>(with.size()) - static_cast<std::ptrdiff_t>(count);
    for (auto it = last; it != starts.end(); ++it) {
        *it = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(*it) + delta);
    }
    std::vector<std::size_t> fresh;
    for (auto p = position; p <= position + with.size() && p <= content.size(); ++p) {
        if (startsLine(p)) {
            fresh.push_back(p);
        }
    }
    auto const at = starts.erase(first, last);
    starts.insert(at, fresh.begin(), fresh.end());
}

}  // namespace lumvex
