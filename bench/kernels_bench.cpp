// Speed of the filter-and-convert kernels against simple peers measured in the same run.
//
// Every case hands its input over in 64 KiB slices, as the scan does, and writes each
// slice into the same output buffer, as the document batches are reused. Two working
// sets: "stream" runs over 256 MiB, so the input comes from memory; "hot" runs over the
// first 256 KiB (one read block) again and again, so everything stays in cache and the
// kernel alone is measured.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "kernels/text_kernels.h"

namespace lumvex {
namespace {

// The slice is the unit every case works on; the hot set of 256 KiB is four slices, so one
// benchmark iteration there makes four calls of the work, and the stream set makes 4096.
constexpr std::size_t kStreamBytes = std::size_t{256} << 20;
constexpr std::size_t kHotBytes = std::size_t{256} << 10;
constexpr std::size_t kSliceBytes = std::size_t{64} << 10;

// A fixed seed gives the same bytes in every run, so results can be compared between runs. Bytes
// are written eight at a time, so a size that is not a multiple of eight keeps its last bytes at
// zero; 256 MiB is a multiple, so all of it is filled.
std::vector<std::uint8_t> randomBytes(std::size_t size) {
    std::vector<std::uint8_t> bytes(size);
    std::mt19937_64 random(42);
    for (std::size_t i = 0; i + 8 <= size; i += 8) {
        std::uint64_t const word = random();
        std::memcpy(bytes.data() + i, &word, 8);
    }
    return bytes;
}

// Real binary files: long runs of zeros and code, some text, in the file order of the
// library directory. Repeated if the directory holds less than `size`.
std::vector<std::uint8_t> sharedLibraryBytes(std::size_t size) {
    namespace fs = std::filesystem;
    // The first of these directories that holds any library file is used, and the later ones are
    // not read. The error_code overload leaves a missing directory as an empty loop instead of
    // throwing.
    std::vector<fs::path> files;
    for (char const* dir : {"/usr/lib/x86_64-linux-gnu", "/usr/lib64", "/usr/lib"}) {
        std::error_code error;
        for (auto const& entry : fs::directory_iterator(dir, error)) {
            // The check matches ".so" anywhere in the name, so versioned names such as libfoo.so.6
            // count. Symbolic links are skipped so that a library reached under several names is
            // read once.
            bool const library = entry.path().filename().string().find(".so") != std::string::npos;
            if (library && entry.is_regular_file() && !entry.is_symlink()) {
                files.push_back(entry.path());
            }
        }
        if (!files.empty()) {
            break;
        }
    }
    // Directory order is unspecified; sorting by path makes the data the same from run to run on
    // one machine.
    std::sort(files.begin(), files.end());
    std::vector<std::uint8_t> bytes;
    bytes.reserve(size);
    for (auto const& file : files) {
        std::ifstream in(file, std::ios::binary);
        std::vector<char> content((std::istreambuf_iterator<char>(in)), {});
        // Only what still fits is taken, so the last file is cut short and the loop stops once
        // `size` bytes are in.
        auto const take = std::min(content.size(), size - bytes.size());
        bytes.insert(bytes.end(), content.begin(), content.begin() + static_cast<long>(take));
        if (bytes.size() == size) {
            break;
        }
    }
    // When the files hold less than `size`, the start is copied again: with 100 MiB found, byte
    // 100 MiB + k becomes byte k. With no files at all the result stays empty, and main skips that
    // source.
    for (std::size_t i = 0; !bytes.empty() && bytes.size() < size; ++i) {
        bytes.push_back(bytes[i]);
    }
    return bytes;
}

// One slice's output buffers, reused for every slice: UTF-16 and ANSI keep at most one unit per
// input byte, and UTF-8 has room for three bytes per input byte.
struct Buffers {
    std::vector<char16_t> utf16 = std::vector<char16_t>(kSliceBytes);
    std::vector<std::uint8_t> ansi = std::vector<std::uint8_t>(kSliceBytes);
    std::vector<char> utf8 = std::vector<char>(3 * kSliceBytes);
};

// One pass over `input` in slices; returns the output units so nothing is optimised out.
using SliceWork = std::function<std::size_t(const std::uint8_t*, std::size_t, Buffers&)>;

// The last slice is shorter when the input is not a multiple of 64 KiB. The summed output goes to
// DoNotOptimize so the compiler cannot drop the work.
void runSlices(benchmark::State& state, std::span<const std::uint8_t> input,
               const SliceWork& work) {
    Buffers buffers;
    for (auto _ : state) {
        std::size_t produced = 0;
        for (std::size_t at = 0; at < input.size(); at += kSliceBytes) {
            produced += work(input.data() + at, std::min(kSliceBytes, input.size() - at), buffers);
        }
        benchmark::DoNotOptimize(produced);
        benchmark::ClobberMemory();
    }
    // Throughput counts input bytes, not output, so a filtering case and memcpy are rated on the
    // same amount of data.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(input.size()));
}

// ---- Peers ----

std::size_t branchyToUtf16(const std::uint8_t* in, std::size_t count, const AnsiTable& table,
                           char16_t* out) {
    // The plain peer of the kernels with filtering on: one test and one table lookup per byte,
    // keeping only readable bytes.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (isReadableByte(in[i])) {
            out[kept++] = table[in[i]];
        }
    }
    return kept;
}

std::size_t branchyToAnsi(const std::uint8_t* in, std::size_t count, std::uint8_t* out) {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (isReadableByte(in[i])) {
            out[kept++] = in[i];
        }
    }
    return kept;
}

std::size_t branchyToUtf8(const std::uint8_t* in, std::size_t count, const Utf8Table& table,
                          char* out) {
    std::size_t written = 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (isReadableByte(in[i])) {
            // Each kept byte writes as many bytes as its entry in the UTF-8 table holds.
            for (std::uint8_t k = 0; k < table.length[in[i]]; ++k) {
                out[written++] = table.bytes[in[i]][k];
            }
        }
    }
    return written;
}

struct Case {
    std::string name;
    SliceWork work;
};

// The tables are captured by reference, so they must live as long as the cases are run; main keeps
// them until it returns. memcpy and widen do no filtering and serve as upper bounds.
std::vector<Case> peerCases(const AnsiTable& table, const Utf8Table& utf8Table) {
    return {
        {"peer/memcpy",
         [](const std::uint8_t* in, std::size_t n, Buffers& b) {
             std::memcpy(b.ansi.data(), in, n);
             return n;
         }},
        {"peer/widen",
         [](const std::uint8_t* in, std::size_t n, Buffers& b) {
             for (std::size_t i = 0; i < n; ++i) {
                 b.utf16[i] = in[i];
             }
             return n;
         }},
        {"peer/per-byte/toUtf16",
         [&table](const std::uint8_t* in, std::size_t n, Buffers& b) {
             return branchyToUtf16(in, n, table, b.utf16.data());
         }},
        {"peer/per-byte/toAnsi", [](const std::uint8_t* in, std::size_t n,
                                    Buffers& b) { return branchyToAnsi(in, n, b.ansi.data()); }},
        {"peer/per-byte/toUtf8",
         [&utf8Table](const std::uint8_t* in, std::size_t n, Buffers& b) {
             return branchyToUtf8(in, n, utf8Table, b.utf8.data());
         }},
    };
}

// A code page that differs from Latin-1 above 0x7F, as the Cyrillic one does: the
// kernels take their general way for it.
AnsiTable otherCodePage() {
    // Bytes below 0x80 stay as in Windows-1252; from 0x80 up each byte maps in order from U+0400,
    // so 0x80 becomes U+0400 and 0xFF becomes U+047F.
    AnsiTable table = windows1252Table();
    for (int byte = 0x80; byte < 0x100; ++byte) {
        table[byte] = static_cast<char16_t>(0x0400 + byte - 0x80);
    }
    return table;
}

struct Tables {
    AnsiTable ansi;
    Utf8Table utf8;
};

// Each kernel set yields ten cases: toAnsi with and without the filter, and toUtf16 and toUtf8 for
// both tables with and without it, named like "<set>/toUtf16.other/filtered".
std::vector<Case> kernelCases(const TextKernels& kernels, const Tables& latin,
                              const Tables& other) {
    std::vector<Case> cases;
    std::string const prefix = std::string(kernels.name) + "/";
    for (bool const filter : {true, false}) {
        std::string const suffix = filter ? "/filtered" : "/all";
        cases.push_back({prefix + "toAnsi" + suffix,
                         [&kernels, filter](const std::uint8_t* in, std::size_t n, Buffers& b) {
                             return kernels.toAnsi(in, n, filter, b.ansi.data());
                         }});
        for (auto const* tables : {&latin, &other}) {
            // The ".other" mark sits between the function and the filter suffix; printRatios
            // strips both to find the per-byte peer.
            std::string const page = tables == &latin ? "" : ".other";
            cases.push_back(
                {prefix + "toUtf16" + page + suffix,
                 [&kernels, tables, filter](const std::uint8_t* in, std::size_t n, Buffers& b) {
                     return kernels.toUtf16(in, n, filter, tables->ansi, b.utf16.data());
                 }});
            cases.push_back(
                {prefix + "toUtf8" + page + suffix,
                 [&kernels, tables, filter](const std::uint8_t* in, std::size_t n, Buffers& b) {
                     return kernels.toUtf8(in, n, filter, tables->utf8, b.utf8.data());
                 }});
        }
    }
    return cases;
}

// Keeps each case's rate so that the ratios can be printed after the console table.
class RatioReporter final : public benchmark::ConsoleReporter {
  public:
    // Only iteration runs are kept, not aggregates from repetitions. Setting MinTime makes the
    // library add "/min_time:..." to the name, so it is cut off to match the names built in main.
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (auto const& run : runs) {
            auto const rate = run.counters.find("bytes_per_second");
            if (run.run_type == Run::RT_Iteration && rate != run.counters.end()) {
                auto const name = run.benchmark_name();
                rates[name.substr(0, name.find("/min_time"))] = rate->second.value;
            }
        }
    }

    // For a kernel such as "<set>/toUtf8.other/all", the part after the first slash is
    // "toUtf8.other/all" and its peer becomes "peer/per-byte/toUtf8"; every ratio compares against
    // peers from the same group, that is the same data and working set.
    void printRatios(const std::vector<std::string>& groups,
                     const std::vector<std::string>& kernels) const {
        std::printf("\nRatios to the peers of the same data and working set (higher is faster)\n");
        std::printf("%-40s %8s %9s %8s %9s\n", "case", "GB/s", "xmemcpy", "xwiden", "xper-byte");
        for (auto const& group : groups) {
            for (auto const& kernel : kernels) {
                auto const function = kernel.substr(kernel.find('/') + 1);
                auto const perByte =
                    "peer/per-byte/" + function.substr(0, function.find_first_of("/."));
                double const rate = rateOf(group + kernel);
                if (rate == 0.0) {
                    continue;  // not run: left out by --benchmark_filter
                }
                std::printf("%-40s %8.2f %9.2f %8.2f %9.2f\n", (group + kernel).c_str(), rate / 1e9,
                            rate / rateOf(group + "peer/memcpy"),
                            rate / rateOf(group + "peer/widen"), rate / rateOf(group + perByte));
            }
        }
    }

  private:
    // Zero stands for a name that never reported a rate.
    double rateOf(const std::string& name) const {
        auto const found = rates.find(name);
        return found == rates.end() ? 0.0 : found->second;
    }

    std::map<std::string, double> rates;
};

}  // namespace
}  // namespace lumvex

int main(int argc, char** argv) {
    using namespace lumvex;
    // Removes the library's own flags from argc and argv before anything else reads them.
    benchmark::Initialize(&argc, argv);

    std::printf("Preparing %zu MiB of random bytes and of shared libraries...\n",
                kStreamBytes >> 20);
    struct Source {
        std::string name;
        std::vector<std::uint8_t> bytes;
    };
    // Both sources are built in full once, before any benchmark is registered, so preparing them
    // is not timed.
    std::vector<Source> const sources = {
        {"random", randomBytes(kStreamBytes)},
        {"libraries", sharedLibraryBytes(kStreamBytes)},
    };
    Tables const latin{windows1252Table(), makeUtf8Table(windows1252Table())};
    Tables const other{otherCodePage(), makeUtf8Table(otherCodePage())};

    // The portable set is always measured; another set is added only when its getter returns one.
    std::vector<const TextKernels*> sets{&portableKernels()};
    for (auto const* set : {ssse3Kernels(), avx2Kernels(), avx512Kernels()}) {
        if (set) {
            sets.push_back(set);
        }
    }
    // Peers come first, and only kernel case names are recorded, so the ratio table lists kernels
    // and uses the peers as divisors.
    std::vector<Case> cases = peerCases(latin.ansi, latin.utf8);
    std::vector<std::string> kernelNames;
    for (auto const* set : sets) {
        for (auto& c : kernelCases(*set, latin, other)) {
            kernelNames.push_back(c.name);
            cases.push_back(std::move(c));
        }
    }

    std::vector<std::string> groups;
    for (auto const& source : sources) {
        if (source.bytes.empty()) {
            std::printf("No data for %s: skipped\n", source.name.c_str());
            continue;
        }
        struct WorkingSet {
            const char* name;
            std::span<const std::uint8_t> bytes;
        };
        // The hot span needs at least 256 KiB of data; an empty source was already skipped and a
        // non-empty one is always filled to the full stream size.
        for (auto const& set : {WorkingSet{"stream", source.bytes},
                                WorkingSet{"hot", std::span(source.bytes).first(kHotBytes)}}) {
            std::string const group = source.name + "/" + set.name + "/";
            groups.push_back(group);
            for (auto const& c : cases) {
                benchmark::RegisterBenchmark(
                    (group + c.name).c_str(),
                    [bytes = set.bytes, &work = c.work](benchmark::State& state) {
                        runSlices(state, bytes, work);
                    })
                    ->MinTime(0.3)
                    ->Unit(benchmark::kMillisecond);
            }
        }
    }

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Printed after every run is done, because the ratios need the peers' rates as well.
    reporter.printRatios(groups, kernelNames);
    benchmark::Shutdown();
    return 0;
}
