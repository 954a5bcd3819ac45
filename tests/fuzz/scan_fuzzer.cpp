// Feeds arbitrary files, switches, pacing and option changes to the fast scan and the
// literal design side by side; any difference is a crash for the fuzzer to keep. With bit
// 0x40 of the first byte set, the rest drives the command line tool instead: its
// argument parser and its UTF-8 and ANSI output; with bit 0x80, its salvage mode: the run
// finder's fast paths against its plain way, and its output against a plain encoding.
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "scan_comparison.h"
#include "tool_checks.h"

namespace {

lumvex::FixedOptions optionsFrom(std::uint8_t bits) {
    return {(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using lumvex::testing::ComparisonCase;
    constexpr std::size_t kHead = 6;
    if (size < kHead) {
        return 0;
    }
    if (data[0] & 0x80) {
        std::size_t const piece = 1 + (data[1] | (data[2] << 8));
        std::size_t const kept[] = {0, 128, 1000, 4096};
        auto problem = lumvex::testing::checkRecoveryPaths(data + kHead, size - kHead, piece,
                                                           1 + data[3] % 8, kept[data[4] % 4]);
        if (problem.empty()) {
            problem =
                lumvex::testing::checkRecoveredOutput(data + kHead, size - kHead, 1 + data[5]);
        }
        if (problem.empty() && (data[0] & 1)) {
            // Minimum lengths across the whole range the tool allows, 1 to 1,000,000, each
            // order of magnitude as often.
            std::size_t const bits = data[3] % 20;
            std::size_t const minLength = std::min<std::size_t>(
                1'000'000,
                (std::size_t{1} << bits) + ((data[4] | (data[5] << 8)) % (std::size_t{1} << bits)));
            problem = lumvex::testing::checkLongRunKept(data + kHead, size - kHead, minLength);
        }
        if (!problem.empty()) {
            std::fprintf(stderr, "%s\n", problem.c_str());
            std::abort();
        }
        return 0;
    }
    if (data[0] & 0x40) {
        auto problem = lumvex::testing::checkArgumentParser(data + kHead, size - kHead);
        if (problem.empty()) {
            problem = lumvex::testing::checkEncodedOutput(
                data + kHead, size - kHead, 1 + (data[1] | (data[2] << 8)), (data[0] & 1) != 0);
        }
        if (!problem.empty()) {
            std::fprintf(stderr, "%s\n", problem.c_str());
            std::abort();
        }
        return 0;
    }
    ComparisonCase run;
    run.initial = optionsFrom(data[0]);
    run.kernels = (data[0] & 8) ? &lumvex::bestKernels() : &lumvex::portableKernels();
    run.slice = 1 + data[1];
    run.readBytes = 1 + (data[2] | (data[3] << 8));
    run.batchUnits = 1 + data[4];
    run.inPlace = (data[0] & 32) != 0;
    run.inBytes = (data[5] & 0x80) != 0;
    std::size_t const changes = data[5] % 8;
    std::size_t at = kHead;
    for (std::size_t i = 0; i < changes && at + 2 < size; ++i, at += 3) {
        run.schedule[run.slice * (1 + data[at])] = {optionsFrom(data[at + 1]),
                                                    data[at + 2] == 0xFF};
    }
    run.file.assign(data + std::min(at, size), data + size);
    // A header's worth of bytes in front, so that the skipped start is reached too.
    if (data[0] & 16) {
        run.file.insert(run.file.begin(), 1536, static_cast<std::uint8_t>(data[0]));
    }
    auto const difference = lumvex::testing::compareWithLiteral(run);
    if (!difference.empty()) {
        std::fprintf(stderr, "%s\n", difference.c_str());
        std::abort();
    }
    return 0;
}
