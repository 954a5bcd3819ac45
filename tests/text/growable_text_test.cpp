#include "text/growable_text.h"

#include <gtest/gtest.h>

#include <memory>

namespace lumvex {
namespace {

char16_t unitAt(std::size_t i) {
    return static_cast<char16_t>(i * 31 + 7);
}

// Fills `count` more units batch by batch through the room, as the scan does.
void fill(GrowableText<char16_t>& text, std::size_t count) {
    constexpr std::size_t kBatch = std::size_t{1} << 20;
    for (std::size_t done = 0; done < count;) {
        auto const room = text.room(std::min(kBatch, count - done));
        auto const batch = std::min({room.size(), kBatch, count - done});
        for (std::size_t i = 0; i < batch; ++i) {
            room[i] = unitAt(text.size() + i);
        }
        text.extend(batch);
        done += batch;
    }
}

bool holdsThePattern(const GrowableText<char16_t>& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != unitAt(i)) {
            ADD_FAILURE() << "unit " << i;
            return false;
        }
    }
    return true;
}

// Set aside for a large scan, the text's pages are made ahead of it on another thread;
// what the scan writes stays written, also when the text outgrows what was set aside and
// moves, and when it is dropped while the thread still runs.
TEST(GrowableText, LargeTextFilledWhilePagesAreMadeAheadKeepsEveryUnit) {
    constexpr std::size_t kMi = std::size_t{1} << 20;
    GrowableText<char16_t> text;
    text.reserveMore(48 * kMi);  // 96 MiB: large enough for the second thread
    fill(text, 40 * kMi);
    EXPECT_TRUE(holdsThePattern(text));
    fill(text, 20 * kMi);  // beyond the reserve: the thread stops before the text moves
    EXPECT_EQ(text.size(), 60 * kMi);
    EXPECT_TRUE(holdsThePattern(text));

    auto dropped = std::make_unique<GrowableText<char16_t>>();
    dropped->reserveMore(64 * kMi);
    fill(*dropped, kMi);
    dropped.reset();  // the thread is stopped before the memory goes
}

}  // namespace
}  // namespace lumvex
