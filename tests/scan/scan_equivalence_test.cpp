// The fast scan against the literal byte-by-byte design on random files, with options
// switched inside event passes at random points.
#include <gtest/gtest.h>

#include <array>
#include <random>

#include "scan_comparison.h"

namespace lumvex::testing {
namespace {

std::vector<std::uint8_t> randomFile(std::mt19937& random) {
    static constexpr std::size_t kSizes[] = {0, 1, 2, 1535, 1536, 1537, 1538, 1600};
    // Half the files take a size near the 1536-byte header bound, and the rest any size below
    // 5000.
    std::size_t size = random() % 2 ? kSizes[random() % std::size(kSizes)] : random() % 5000;
    // From NUL-rich to NUL-free, and from control-heavy to text-like.
    std::uint32_t const nulPerMille = std::array<std::uint32_t, 4>{0, 1, 30, 300}[random() % 4];
    bool const controls = random() % 2;
    std::vector<std::uint8_t> bytes(size);
    for (auto& byte : bytes) {
        if (random() % 1000 < nulPerMille) {
            byte = 0;
        } else if (controls) {
            // Bytes 1 to 40 straddle the filter's cut at 31 and include tab, line feed and
            // carriage return.
            byte = static_cast<std::uint8_t>(1 + random() % 40);
        } else {
            byte = static_cast<std::uint8_t>(random());
        }
    }
    return bytes;
}

FixedOptions randomOptions(std::mt19937& random) {
    return {random() % 2 == 0, random() % 2 == 0, random() % 2 == 0};
}

TEST(ScanEquivalence, FastScanMatchesLiteralDesignAtEveryEventPass) {
    // Each seed fixes the file, the options, the slice, read and batch sizes, the change schedule,
    // the kernels and the output mode.
    for (std::uint32_t seed = 0; seed < 1500; ++seed) {
        std::mt19937 random(seed);
        ComparisonCase run;
        run.file = randomFile(random);
        run.initial = randomOptions(random);
        run.slice = 1 + random() % 300;
        run.readBytes = 1 + random() % 2000;
        run.batchUnits = 1 + random() % 700;
        for (int i = 0, changes = random() % 8; i < changes; ++i) {
            // Changes are keyed by a multiple of the slice, from one slice up to one past the
            // file's slice count, so they land on event-pass bounds; a repeated key overwrites.
            auto const passes = static_cast<std::int64_t>(run.file.size()) / run.slice + 1;
            run.schedule[run.slice * (1 + random() % passes)] = {randomOptions(random),
                                                                 random() % 20 == 0};
        }
        run.kernels = random() % 2 ? &portableKernels() : &bestKernels();
        auto const room = random() % 3;  // batches, room for UTF-16, room for the bytes
        run.inPlace = room > 0;
        run.inBytes = room == 2;
        // Only an empty string passes, and the seed determines the whole run, so the streamed seed
        // is enough to replay a failure.
        ASSERT_EQ(compareWithLiteral(run), "")
            << "seed " << seed << ", size " << run.file.size() << ", slice " << run.slice
            << ", kernels " << run.kernels->name
            << (run.inBytes   ? ", bytes in place"
                : run.inPlace ? ", in place"
                              : ", batched");
    }
}

}  // namespace
}  // namespace lumvex::testing
