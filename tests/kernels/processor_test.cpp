/*
 * Tests kernel-level detection and selection. Level names must map back to their levels. The
 * detected level must match the flags /proc/cpuinfo lists, lowered by a LUMVEX_KERNELS cap. Every
 * kernel set picked elsewhere must follow that level. levelFromCpuinfo gives a reading of the
 * hardware independent of the detection code. Several expectations depend on target and compiler
 * through preprocessor checks, so different builds expect different set names.
 */
#include "kernels/processor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <sstream>
#include <string>

#include "kernels/line_starts.h"
#include "kernels/salvage_kernels.h"
#include "kernels/text_kernels.h"
#include "kernels/utf8_writer.h"

namespace lumvex {
namespace {

TEST(KernelLevelNames, NameEachLevelAndNothingElse) {
    for (auto const level :
         {KernelLevel::Scalar, KernelLevel::Ssse3, KernelLevel::Avx2, KernelLevel::Avx512}) {
        // Each level's name must map back to the same level.
        EXPECT_EQ(kernelLevelNamed(kernelLevelName(level)), level) << kernelLevelName(level);
    }
    EXPECT_EQ(kernelLevelNamed("avx2"), KernelLevel::Avx2);
    // Lookup is exact, so empty, differently cased, padded and unknown names are all refused.
    for (char const* other : {"", "AVX2", "sse2", "avx", "avx2 ", "avx512bw"}) {
        EXPECT_EQ(kernelLevelNamed(other), std::nullopt) << "'" << other << "'";
    }
}

// The level from the flags the operating system lists, apart from the code under test.
// Under Wine the host's list is on drive Z:.
std::optional<KernelLevel> levelFromCpuinfo() {
    // Only the first line starting with "flags" is read. nullopt comes back when no file can be
    // read or no such line exists.
    std::ifstream cpuinfo("/proc/cpuinfo");
    if (!cpuinfo) {
        cpuinfo.open("Z:/proc/cpuinfo");
    }
    std::string line;
    while (std::getline(cpuinfo, line)) {
        if (line.rfind("flags", 0) != 0) {
            continue;
        }
        // Everything after the colon is split on whitespace into a set of flag names.
        std::istringstream words(line.substr(line.find(':') + 1));
        std::set<std::string> const flags{std::istream_iterator<std::string>(words), {}};
        auto const has = [&](std::initializer_list<const char*> names) {
            return std::all_of(names.begin(), names.end(),
                               [&](const char* name) { return flags.count(name) > 0; });
        };
        // Each level needs its own flag group and those of every level below it, and the first
        // missing group decides. A processor listing avx2 but not ssse3 therefore counts as
        // Scalar.
        if (!has({"ssse3", "sse4_1", "popcnt"})) {
            return KernelLevel::Scalar;
        }
        if (!has({"avx2"})) {
            return KernelLevel::Ssse3;
        }
        if (!has({"avx512f", "avx512bw", "avx512vbmi", "avx512_vbmi2"})) {
            return KernelLevel::Avx2;
        }
        return KernelLevel::Avx512;
    }
    return std::nullopt;
}

TEST(KernelLevel, IsTheProcessorsCappedByTheEnvironment) {
#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
    auto const listed = levelFromCpuinfo();
    if (!listed) {
        GTEST_SKIP() << "no /proc/cpuinfo to compare with";
    }
    EXPECT_EQ(processorLevel(), *listed);
    auto expected = *listed;
    // A cap naming a known level can only lower the expectation, through min; an unknown cap is
    // ignored.
    if (auto const* cap = std::getenv("LUMVEX_KERNELS"); cap && kernelLevelNamed(cap)) {
        expected = std::min(expected, *kernelLevelNamed(cap));
    }
    EXPECT_EQ(kernelLevel(), expected) << kernelLevelName(kernelLevel());
#else
    GTEST_SKIP() << "vector routines not built for this target";
#endif
}

// Every routine the kernels pick follows the level: the ones above it are not run.
TEST(KernelChoice, FollowsTheLevel) {
    auto const level = kernelLevel();
    // Each getter returns null exactly when the level is below the set's own.
    EXPECT_EQ(ssse3Kernels() != nullptr, level >= KernelLevel::Ssse3);
    EXPECT_EQ(avx2Kernels() != nullptr, level >= KernelLevel::Avx2);
    EXPECT_EQ(avx512Kernels() != nullptr, level >= KernelLevel::Avx512);
    // bestKernels must be the widest set the level allows, or the portable set at Scalar.
    const TextKernels* widest = level >= KernelLevel::Avx512  ? avx512Kernels()
                                : level >= KernelLevel::Avx2  ? avx2Kernels()
                                : level >= KernelLevel::Ssse3 ? ssse3Kernels()
                                                              : &portableKernels();
    EXPECT_EQ(&bestKernels(), widest);
    EXPECT_STREQ(bestKernels().name,
                 level == KernelLevel::Scalar ? "portable" : kernelLevelName(level));

    // The last entry of utf8Writers must carry the widest name the build and level allow: avx2 or
    // ssse3 on x86-64 with GCC or Clang, plain everywhere else.
    std::string const utf8 = utf8Writers().back().name;
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    EXPECT_EQ(utf8, level >= KernelLevel::Avx2    ? "avx2"
                    : level >= KernelLevel::Ssse3 ? "ssse3"
                                                  : "plain");
#else
    EXPECT_EQ(utf8, "plain");
#endif

    EXPECT_EQ(avx2SalvageKernels() != nullptr, level >= KernelLevel::Avx2);
    std::string const salvage = bestSalvageKernels().name;
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    // On those x86-64 builds the best salvage set is sse2 whatever the level, and avx2 from the
    // Avx2 level up.
    EXPECT_EQ(salvage, level >= KernelLevel::Avx2 ? "avx2" : "sse2");
#else
    EXPECT_EQ(salvage, "plain");
#endif

    std::string const lineStarts = lineStartScans().back().name;
    std::string const byteLineStarts = byteLineStartScans().back().name;
#if defined(__SSE2__)
    // Line-start scans depend on __SSE2__ rather than the target check, and the 16-bit and byte
    // scan lists must end on the same name.
    EXPECT_EQ(lineStarts, level >= KernelLevel::Avx2 ? "avx2" : "sse2");
    EXPECT_EQ(byteLineStarts, lineStarts);
#else
    EXPECT_EQ(lineStarts, "plain");
    EXPECT_EQ(byteLineStarts, "plain");
#endif
}

}  // namespace
}  // namespace lumvex
