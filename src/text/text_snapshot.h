#pragma once

#include <cstddef>
#include <memory>
#include <span>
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

  private:
    std::vector<std::u16string_view> parts;
    std::vector<std::shared_ptr<const TextStore>> held;
    std::size_t length = 0;
};

}  // namespace lumvex
