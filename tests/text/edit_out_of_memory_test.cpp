// Edits that run out of memory part way: the document must stay exactly as it was.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <string>

#include "loaded_text.h"
#include "text/text_buffer.h"
#include "text/text_search.h"

namespace {

// The seam: while armed, the allocation numbered `failAt` (from 0) throws, as it would
// on a machine without memory left. Everything else passes through to malloc.
thread_local bool armed = false;
thread_local long allocations = 0;
thread_local long failAt = -1;

void* allocate(std::size_t size) {
    if (armed && allocations++ == failAt) {
        throw std::bad_alloc();
    }
    if (void* block = std::malloc(size == 0 ? 1 : size)) {
        return block;
    }
    throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) {
    return allocate(size);
}
void* operator new[](std::size_t size) {
    return allocate(size);
}
void operator delete(void* block) noexcept {
    std::free(block);
}
void operator delete[](void* block) noexcept {
    std::free(block);
}
void operator delete(void* block, std::size_t) noexcept {
    std::free(block);
}
void operator delete[](void* block, std::size_t) noexcept {
    std::free(block);
}

namespace lumvex {
namespace {

struct Snapshot {
    std::u16string text;
    std::vector<std::size_t> starts;
    bool canUndo = false;
    bool canRedo = false;

    explicit Snapshot(const TextBuffer& buffer)
        : text(buffer.copy(0, buffer.size())),
          canUndo(buffer.canUndo()),
          canRedo(buffer.canRedo()) {
        for (std::size_t line = 0; line < buffer.lineCount(); ++line) {
            starts.push_back(buffer.lineStart(line));
        }
    }
    bool operator==(const Snapshot&) const = default;
};

// A document with some history: pieces from the scan and from edits, a step to redo.
void prepare(TextBuffer& buffer) {
    buffer = testing::loadedText(u"eins\r\nzwei\rdrei\nvier f\u00FCnf");
    ASSERT_TRUE(buffer.replace(4, 0, u"\r"));
    ASSERT_TRUE(buffer.replace(12, 3, u"DREI\n"));
    ASSERT_TRUE(buffer.replace(0, 1, u"E"));
    RestoredText restored;
    ASSERT_TRUE(buffer.undo(restored));
}

// Each edit is run with the first allocation failing, then the second, and so on until
// it needs no more: every failure must report and leave text, lines and history alone.
TEST(EditOutOfMemory, EveryFailedAllocationLeavesTheDocumentUnchanged) {
    using Edit = Status (*)(TextBuffer&);
    struct Case {
        const char* name;
        Edit edit;
    };
    const Case cases[] = {
        {"type", [](TextBuffer& b) { return b.replace(3, 0, u"x", true); }},
        {"paste a large text",
         [](TextBuffer& b) {
             static const std::u16string large(300'000, u'\n');
             return b.replace(2, 5, large);
         }},
        {"delete across pieces", [](TextBuffer& b) { return b.replace(1, 14, u""); }},
        {"split CR LF", [](TextBuffer& b) { return b.replace(6, 0, u"\n"); }},
        {"undo",
         [](TextBuffer& b) {
             RestoredText restored;
             return b.undo(restored);
         }},
        {"redo",
         [](TextBuffer& b) {
             RestoredText restored;
             return b.redo(restored);
         }},
        {"replace all",
         [](TextBuffer& b) {
             std::size_t replaced = 0;
             return replaceAll(b, u"e", u"\u00E9\u00E9", {}, replaced);
         }},
    };
    for (auto const& c : cases) {
        TextBuffer warm;
        (void)c.edit(warm);  // makes the case's own constants before any allocation fails
        bool succeeded = false;
        for (long fail = 0; fail < 200 && !succeeded; ++fail) {
            TextBuffer buffer;
            prepare(buffer);
            Snapshot const before(buffer);
            allocations = 0;
            failAt = fail;
            armed = true;
            auto const status = c.edit(buffer);
            armed = false;
            if (status) {
                succeeded = true;
                EXPECT_FALSE(Snapshot(buffer) == before) << c.name << ": nothing changed";
                continue;
            }
            EXPECT_TRUE(Snapshot(buffer) == before) << c.name << ", allocation " << fail;
            EXPECT_NE(status.error().message().find("Arbeitsspeicher"), std::string::npos);
            // And the document still takes edits.
            EXPECT_TRUE(buffer.replace(0, 0, u"ok"));
            EXPECT_TRUE(buffer.copy(0, 2) == u"ok");
        }
        EXPECT_TRUE(succeeded) << c.name;
        EXPECT_GT(failAt, 0) << c.name << ": no allocation failed, the seam missed it";
    }
}

}  // namespace
}  // namespace lumvex
