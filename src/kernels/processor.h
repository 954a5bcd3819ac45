#pragma once

#include <optional>
#include <string_view>

namespace lumvex {

// The vector instruction sets the kernels are written for, each wider one including
// those before it. The one place that asks the processor what it runs.
enum class KernelLevel {
    Scalar,  // plain C++ (with SSE2 where the compiler targets x86-64 anyway)
    Ssse3,   // SSSE3, SSE4.1 and popcnt
    Avx2,    // AVX2 and popcnt
    Avx512,  // AVX-512 F and BW with VBMI and VBMI2
};

// The widest level this processor runs, from its feature flags.
KernelLevel processorLevel();

// The level the kernels use: the processor's, capped by the environment variable
// LUMVEX_KERNELS (scalar, ssse3, avx2 or avx512) where it names one, so that tests
// check the narrower routines on a machine that has wider ones. Read once.
KernelLevel kernelLevel();

// Whether the routines of `level` are to be used.
inline bool useKernels(KernelLevel level) {
    return level <= kernelLevel();
}

// The level a LUMVEX_KERNELS value names; nothing for any other text.
std::optional<KernelLevel> kernelLevelNamed(std::string_view name);
// The name of `level`, as LUMVEX_KERNELS takes it.
const char* kernelLevelName(KernelLevel level);

}  // namespace lumvex
