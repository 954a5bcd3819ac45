#include "extraction/text_kernels.h"

namespace lumvex {

const TextKernels* avx2Kernels() {
    return nullptr;
}

}  // namespace lumvex
