// lumvex-extract against tr and strings on the same files in the same run: wall time
// (best of 3), the ratio, and the peak memory of each process. The scan is set against
// tr and strings -n 1, the salvage mode (--recover) against strings -a -e l and strings -a.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_files.h"

namespace {

using namespace lumvex::bench;

struct Measurement {
    double seconds = 1e300;     // wall time of the fastest round
    double cpuSeconds = 1e300;  // user + system time of the round with the least
    long peakKibibytes = 0;
};

double seconds(const timeval& time) {
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
}

// Runs the command with stdin from `input` (or /dev/null) and stdout to /dev/null.
Measurement runCommand(const std::vector<std::string>& command, const char* input) {
    Measurement best;
    for (int round = 0; round < 3; ++round) {
        auto const start = std::chrono::steady_clock::now();
        pid_t const child = ::fork();
        if (child == 0) {
            int const in = ::open(input ? input : "/dev/null", O_RDONLY);
            int const out = ::open("/dev/null", O_WRONLY);
            ::dup2(in, 0);
            ::dup2(out, 1);
            std::vector<char*> argv;
            for (auto const& word : command) {
                argv.push_back(const_cast<char*>(word.c_str()));
            }
            argv.push_back(nullptr);
            ::execvp(argv[0], argv.data());
            ::_exit(127);
        }
        int status = 0;
        rusage usage{};
        ::wait4(child, &status, 0, &usage);
        std::chrono::duration<double> const took = std::chrono::steady_clock::now() - start;
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            std::fprintf(stderr, "%s failed\n", command[0].c_str());
            std::exit(1);
        }
        best.seconds = std::min(best.seconds, took.count());
        best.cpuSeconds =
            std::min(best.cpuSeconds, seconds(usage.ru_utime) + seconds(usage.ru_stime));
        best.peakKibibytes = std::max(best.peakKibibytes, usage.ru_maxrss);
    }
    return best;
}

struct Contender {
    const char* name;
    std::vector<std::string> command;
    bool fromStdin;
};

void scanAgainstPeers(const BenchFile& file, const std::string& tool) {
    auto const path = file.path.string();
    std::vector<Contender> const contenders{
        {"tr -cd '\\11\\12\\15\\40-\\377'", {"tr", "-cd", "\\11\\12\\15\\40-\\377"}, true},
        {"strings -a -n 1", {"strings", "-a", "-n", "1", path}, false},
        {"lumvex-extract --keep-footer --encoding ansi",
         {tool, "--keep-footer", "--encoding", "ansi", path},
         false},
        {"lumvex-extract --keep-footer (UTF-8)", {tool, "--keep-footer", path}, false},
    };
    std::printf("\n%s\n", file.name.c_str());
    std::vector<Measurement> results;
    for (auto const& contender : contenders) {
        results.push_back(
            runCommand(contender.command, contender.fromStdin ? path.c_str() : nullptr));
    }
    for (std::size_t i = 0; i < contenders.size(); ++i) {
        std::printf("  %-46s %6.3f s  %6.2f GB/s  %6.1f x tr  %6.1f x strings  peak %5.1f MiB\n",
                    contenders[i].name, results[i].seconds,
                    gigabytesPerSecond(file.size, results[i].seconds),
                    results[0].seconds / results[i].seconds,
                    results[1].seconds / results[i].seconds, results[i].peakKibibytes / 1024.0);
    }
}

// Salvage: runs of 8-bit and 16-bit text against the usual string finders. Wall and
// processor time both, since a busy machine stretches the one and not the other.
void salvageAgainstPeers(const BenchFile& file, const std::string& tool) {
    auto const path = file.path.string();
    std::vector<Contender> const finders{
        {"strings -a -e l", {"strings", "-a", "-e", "l", path}, false},
        {"strings -a", {"strings", "-a", path}, false},
        {"lumvex-extract --recover", {tool, "--recover", path}, false},
    };
    std::vector<Measurement> found;
    for (auto const& finder : finders) {
        found.push_back(runCommand(finder.command, nullptr));
    }
    std::printf("\n%s (salvage)\n  %-26s %18s %18s %17s %17s %11s\n", file.name.c_str(), "", "wall",
                "processor", "x strings -a -e l", "x strings -a", "peak");
    for (std::size_t i = 0; i < finders.size(); ++i) {
        auto const& m = found[i];
        std::printf(
            "  %-26s %6.3f s %5.2f GB/s %6.3f s %5.2f GB/s %7.1f %7.1f %7.1f %7.1f %6.1f MiB\n",
            finders[i].name, m.seconds, gigabytesPerSecond(file.size, m.seconds), m.cpuSeconds,
            gigabytesPerSecond(file.size, m.cpuSeconds), found[0].seconds / m.seconds,
            found[0].cpuSeconds / m.cpuSeconds, found[1].seconds / m.seconds,
            found[1].cpuSeconds / m.cpuSeconds, m.peakKibibytes / 1024.0);
    }
}

}  // namespace

// lumvex_tool_bench [MiB] [folder] [scan|recover]: both parts when the third is absent.
int main(int argc, char** argv) {
    std::uint64_t const mebibytes = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 256;
    auto const folder = std::filesystem::path(argc > 2 ? argv[2] : "bench-data");
    std::string const part = argc > 3 ? argv[3] : "";
    std::string const tool = LUMVEX_EXTRACT_TOOL;

    std::printf(
        "lumvex-extract against its peers, %llu MiB per input, best of 3, output to "
        "/dev/null\n",
        static_cast<unsigned long long>(mebibytes));
    if (part != "recover") {
        for (auto const& file : prepareBenchFiles(folder, mebibytes << 20)) {
            scanAgainstPeers(file, tool);
        }
    }
    if (part != "scan") {
        std::printf(
            "\nsalvage: wall and processor time (user + system), each the least of 3; "
            "ratios wall / processor\n");
        for (auto const& file : prepareSalvageFiles(folder, mebibytes << 20)) {
            salvageAgainstPeers(file, tool);
        }
    }
    return 0;
}
