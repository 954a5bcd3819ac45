/*
 * Decides which vector instruction set the kernels use: detectLevel reads the processor's feature
 * flags, and kernelLevel may lower that level by a name from LUMVEX_KERNELS, looked up in kNames.
 * Both results are function-local statics, so the first call fixes them for the run.
 */
#include "kernels/processor.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace lumvex {
namespace {

struct Named {
    KernelLevel level;
    std::string_view name;
};

constexpr std::array<Named, 4> kNames{{
    {KernelLevel::Scalar, "scalar"},
    {KernelLevel::Ssse3, "ssse3"},
    {KernelLevel::Avx2, "avx2"},
    {KernelLevel::Avx512, "avx512"},
}};

KernelLevel detectLevel() {
#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
    // Also safe when called before the runtime has filled in the processor's features.
    __builtin_cpu_init();
    if (!(__builtin_cpu_supports("ssse3") && __builtin_cpu_supports("sse4.1") &&
          __builtin_cpu_supports("popcnt"))) {
        return KernelLevel::Scalar;
    }
    if (!__builtin_cpu_supports("avx2")) {
        return KernelLevel::Ssse3;
    }
    // Avx512 needs all four features; a processor with AVX2 and only some of them stays at Avx2.
    if (!(__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
          __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("avx512vbmi2"))) {
        return KernelLevel::Avx2;
    }
    return KernelLevel::Avx512;
#else
    return KernelLevel::Scalar;
#endif
}

}  // namespace

std::optional<KernelLevel> kernelLevelNamed(std::string_view name) {
    for (auto const& named : kNames) {
        if (named.name == name) {
            return named.level;
        }
    }
    return std::nullopt;
}

const char* kernelLevelName(KernelLevel level) {
    for (auto const& named : kNames) {
        if (named.level == level) {
            // The names come from string literals, so data() points at a terminated string.
            return named.name.data();
        }
    }
    return "?";
}

KernelLevel processorLevel() {
    static KernelLevel const level = detectLevel();
    return level;
}

KernelLevel kernelLevel() {
    static KernelLevel const level = [] {
        auto const* cap = std::getenv("LUMVEX_KERNELS");
        auto const named = cap != nullptr ? kernelLevelNamed(cap) : std::nullopt;
        // std::min on the declaration order lets the variable only lower the level: avx512 on an
        // AVX2 processor gives Avx2. Unknown or differently cased text is ignored.
        return named ? std::min(*named, processorLevel()) : processorLevel();
    }();
    return level;
}

}  // namespace lumvex
