// Feeds arbitrary files to salvage, and arbitrary XML to it as a text member of a zip
// (deflated or stored, cut off or garbled): the sanitizers watch the zip reader, zlib's
// use and the XML scanner, and the checks compare reads of any size and pieces of any size
// with the whole. Any difference is a crash for the fuzzer to keep.
#include <cstdio>
#include <cstdlib>

#include "zip_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) {
        return 0;
    }
    std::size_t const read = 1 + data[size - 1] % 97;
    auto const file = lumvex::testing::fileFromFuzzInput(data, size - 1);
    auto const* bytes = reinterpret_cast<const std::uint8_t*>(file.data());
    auto problem = lumvex::testing::checkSalvageReads(bytes, file.size(), read);
    if (problem.empty() && size > 4) {
        problem = lumvex::testing::checkMarkupPieces(data + 4, size - 5, read);
    }
    if (!problem.empty()) {
        std::fprintf(stderr, "%s\n", problem.c_str());
        std::abort();
    }
    return 0;
}
