/*
 * Times the first write into newly mapped anonymous memory, with large pages advised as for
 * document text, and reads MemAvailable from /proc/meminfo. firstTouchMs returns 0 for zero bytes
 * and -1 when the mapping fails.
 */
#include "fresh_memory.h"

#include <sys/mman.h>

#include <cstring>
#include <fstream>
#include <string>

#include "text/large_pages.h"

namespace lumvex::bench {

double firstTouchMs(std::size_t bytes) {
    if (bytes == 0) {
        return 0;
    }
    void* memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) {
        return -1;
    }
    adviseLargePages(memory, bytes);
    auto const start = std::chrono::steady_clock::now();
    // This one memset touches every page, so the timed span holds the faults that back the
    // mapping.
    std::memset(memory, 1, bytes);
    std::chrono::duration<double, std::milli> const took = std::chrono::steady_clock::now() - start;
    munmap(memory, bytes);
    return took.count();
}

std::size_t availableMemoryBytes() {
    std::ifstream meminfo("/proc/meminfo");
    std::string name;
    std::size_t kibibytes = 0;
    std::string unit;
    while (meminfo >> name >> kibibytes) {
        std::getline(meminfo, unit);
        if (name == "MemAvailable:") {
            return kibibytes * 1024;
        }
    }
    return 0;
}

}  // namespace lumvex::bench
