#pragma once

#include <vector>

#include "kernels/salvage_kernels.h"

namespace lumvex::testing {

// Every salvage set this processor runs at the kernel level, the plain one first.
inline std::vector<const SalvageKernels*> salvageKernelSets() {
    std::vector<const SalvageKernels*> sets{&plainSalvageKernels()};
    for (auto const* set : {sse2SalvageKernels(), avx2SalvageKernels()}) {
        if (set != nullptr) {
            sets.push_back(set);
        }
    }
    return sets;
}

}  // namespace lumvex::testing
