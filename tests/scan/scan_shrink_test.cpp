// The scan tells when a file ended before the length it had at the start.
#include <gtest/gtest.h>

#include "memory_source.h"
#include "scan/byte_scan.h"

namespace lumvex::testing {
namespace {

// A file whose length was taken before it changed: `claimed` bytes then, fewer or
// more now.
class ChangedFile final : public ByteSource {
  public:
    ChangedFile(std::span<const std::uint8_t> now, std::int64_t claimed)
        : content(now), claimed(claimed) {}
    // The length is the figure taken earlier, while seek and read see the bytes as they are now.
    std::int64_t length() const override { return claimed; }
    Status seek(std::int64_t offset) override { return content.seek(offset); }
    Status read(std::span<std::uint8_t> buffer, std::size_t& count) override {
        return content.read(buffer, count);
    }

  private:
    MemorySource content;
    std::int64_t claimed;
};

// An output, a bar and an event pass that do nothing, so the test observes only the outcome of
// scanBytes.
struct Discard final : TextOutput {
    Status take(std::span<const std::uint8_t>, bool) override { return Status::success(); }
    Status flush() override { return Status::success(); }
};
struct NoProgress final : ProgressSink {
    void setProgress(std::int32_t) override {}
};
struct NoEvents final : EventPump {
    PumpResult processEvents() override { return PumpResult::Continue; }
};

TEST(ScanOutcome, ShrankOnlyWhenTheFileEndedBeforeItsLength) {
    struct Case {
        const char* name;
        std::string bytes;
        std::int64_t claimed;
        FixedOptions options;
        bool shrank;
    };
    // Shrank means the reads ran out before the claimed length. The NUL stop at position 3 of 20
    // ends the scan first and does not count, but with the stop off the same bytes run out at 5. A
    // 100-byte file read from 1537 did not shrink while its length stayed 100, but it did against
    // a claimed 5000.
    for (auto const& c : {
             Case{"read to its length", "abcdefghij", 10, {false, true, true}, false},
             Case{"ended early", "abcdefghij", 20, {false, true, true}, true},
             Case{"grew", std::string(20, 'g'), 10, {false, true, true}, false},
             Case{"NUL stop before the end",
                  std::string("ab\0cd", 5),
                  20,
                  {false, true, true},
                  false},
             Case{
                 "NUL stop switched off", std::string("ab\0cd", 5), 20, {false, false, true}, true},
             Case{"empty and still empty", "", 0, {true, true, true}, false},
             Case{"shorter than the header all along",
                  std::string(100, 'h'),
                  100,
                  {true, true, true},
                  false},
             Case{"shrank below the header", std::string(100, 'h'), 5000, {true, true, true}, true},
         }) {
        std::vector<std::uint8_t> const bytes(c.bytes.begin(), c.bytes.end());
        ChangedFile file(bytes, c.claimed);
        Discard output;
        NoProgress progress;
        NoEvents pump;
        // The context is built inline from the case's options and the no-op bar and pump.
        auto const outcome = scanBytes(file, output, {c.options, progress, pump});
        ASSERT_TRUE(outcome.status.ok()) << c.name;
        EXPECT_EQ(outcome.shrank, c.shrank) << c.name;
    }
}

}  // namespace
}  // namespace lumvex::testing
