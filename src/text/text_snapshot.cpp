#include "text/text_snapshot.h"

#include "text/text_store.h"

namespace lumvex {

TextSnapshot::TextSnapshot(std::vector<std::u16string_view> stretches,
                           std::vector<std::shared_ptr<const TextStore>> held)
    : parts(std::move(stretches)), held(std::move(held)) {
    for (auto const part : parts) {
        length += part.size();
    }
}

}  // namespace lumvex
