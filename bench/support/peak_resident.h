#pragma once

#include <fstream>
#include <string>

namespace lumvex::bench {

// The largest resident size of this process so far, in MiB (Linux's VmHWM).
inline double peakResidentMiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) {
            return std::stod(line.substr(6)) / 1024;
        }
    }
    return 0;
}

}  // namespace lumvex::bench
