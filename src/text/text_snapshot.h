#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "text/text_stretch.h"

namespace lumvex {

class TextStore;

// A document's text as it was at one moment, for another thread to read while the
// document goes on being edited: the stretches that made up the text then, and a hold on
// the stores they lie in. Stores never change what they hold below their end and never
// move while held here, so the stretches stay valid and unchanged for the snapshot's life.
class TextSnapshot {
  public:
    TextSnapshot() = default;
    TextSnapshot(std::vector<TextStretch> stretches,
                 std::vector<std::shared_ptr<const TextStore>> held);

    std::size_t size() const { return length; }
    // The stretches as the stores keep them, UTF-16 or bytes.
    std::span<const TextStretch> stretches() const { return parts; }

    // Hands the text from `position` up to `end` to `take` as the stores keep it, one
    // `TextStretch` at a time.
    template <typename Take>
    void forEachPiece(std::size_t position, std::size_t end, Take take) const;
    // The same as UTF-16, one `std::u16string_view` at a time.
    template <typename Take>
    void forEachStretch(std::size_t position, std::size_t end, Take take) const {
        forEachPiece(position, end, [&](const TextStretch& part) { forEachUtf16(part, take); });
    }
    // `count` units from `position` on (fewer at the end).
    std::u16string copy(std::size_t position, std::size_t count) const;

  private:
    std::vector<TextStretch> parts;
    std::vector<std::size_t> starts;  // where each stretch starts in the text
    std::vector<std::shared_ptr<const TextStore>> held;
    std::size_t length = 0;
};

template <typename Take>
void TextSnapshot::forEachPiece(std::size_t position, std::size_t end, Take take) const {
    end = std::min(end, length);
    if (position >= end) {
        return;
    }
    auto index = static_cast<std::size_t>(std::upper_bound(starts.begin(), starts.end(), position) -
                                          starts.begin()) -
                 1;
    for (; position < end; ++index) {
        auto const skip = position - starts[index];
        auto const count = std::min(parts[index].length - skip, end - position);
        take(parts[index].sub(skip, count));
        position += count;
    }
}

}  // namespace lumvex
