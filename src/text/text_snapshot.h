#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace lumvex {

class TextStore;

// A document's text as it was at one moment, for another thread to read while the
// document goes on being edited: the stretches that made up the text then, and a hold on
// the stores they lie in. Stores never change what they hold below their end and never
// move while held here, so the stretches stay valid and unchanged for the snapshot's life.
class TextSnapshot {
  public:
    TextSnapshot() = default;
    TextSnapshot(std::vector<std::u16string_view> stretches,
                 std::vector<std::shared_ptr<const TextStore>> held);

    std::size_t size() const { return length; }
    std::span<const std::u16string_view> stretches() const { return parts; }

    // Hands the units from `position` up to `end` to `take`, one stretch at a time.
    template <typename Take>
    void forEachStretch(std::size_t position, std::size_t end, Take take) const;
    // `count` units from `position` on (fewer at the end).
    std::u16string copy(std::size_t position, std::size_t count) const;

  private:
    std::vector<std::u16string_view> parts;
    std::vector<std::size_t> starts;  // where each stretch starts in the text
    std::vector<std::shared_ptr<const TextStore>> held;
    std::size_t length = 0;
};

template <typename Take>
void TextSnapshot::forEachStretch(std::size_t position, std::size_t end, Take take) const {
    end = std::min(end, length);
    if (position >= end) {
        return;
    }
    auto index = static_cast<std::size_t>(std::upper_bound(starts.begin(), starts.end(), position) -
                                          starts.begin()) -
                 1;
    for (; position < end; ++index) {
        auto const skip = position - starts[index];
        auto const count = std::min(parts[index].size() - skip, end - position);
        take(parts[index].substr(skip, count));
        position += count;
    }
}

}  // namespace lumvex
