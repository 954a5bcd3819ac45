// Throughput of the scan from the page cache into a document that only counts, with
// peers measured in the same run: memcpy, read(), plain widening to UTF-16, and the
// literal byte-by-byte design.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "bench_files.h"
#include "io/input_file.h"
#include "literal_scan.h"
#include "scan/byte_scan.h"
#include "scan/document_writer.h"

namespace {

using namespace lumvex;
using namespace lumvex::bench;

// Counts what it is given and keeps nothing: the scan's own cost.
class CountingSink final : public TextSink {
  public:
    // Adds the length of each piece to `units` and its last code unit to `checksum`. The output is
    // read and counted but never stored, so only the scan's work is timed.
    Status append(std::u16string_view text) override {
        units += text.size();
        if (!text.empty()) {
            checksum += text.back();
        }
        return Status::success();
    }
    // Offers no room to write into. The calls below accept any count and keep nothing.
    std::span<char16_t> roomAtEnd(std::size_t /*count*/) override { return {}; }
    Status appendWritten(std::size_t /*written*/) override { return Status::success(); }
    void expectMore(std::size_t /*units*/) override {}
    std::span<std::uint8_t> byteRoomAtEnd(std::size_t /*count*/) override { return {}; }
    Status appendWrittenBytes(std::size_t /*written*/) override { return Status::success(); }
    void expectMoreBytes(std::size_t /*bytes*/) override {}

    // The total number of code units received, which the caller reports as what the filter kept.
    std::uint64_t units = 0;
    std::uint64_t checksum = 0;
};

// Returns the best of three complete scans. Each scan opens the file anew and uses a new sink and
// writer. `kept` holds the unit count of the last run.
double scanSeconds(const BenchFile& file, bool readableOnly, const TextKernels& kernels,
                   std::uint64_t& kept) {
    return bestSeconds(3, [&] {
        auto opened = openInputFile(file.path);
        CountingSink document;
        DocumentWriter output(document, windows1252Table(), kernels);
        FixedOptions options{true, false, readableOnly};
        NullProgress progress;
        NullPump pump;
        (void)scanBytes(*opened.file, output, {options, progress, pump});
        kept = document.units;
    });
}

// Reads the whole file in 256 KiB pieces and discards them. This is the cost of read() once the
// file is in the page cache.
double readSeconds(const BenchFile& file) {
    std::vector<char> buffer(256 * 1024);
    return bestSeconds(3, [&] {
        int const fd = ::open(file.path.c_str(), O_RDONLY);
        while (::read(fd, buffer.data(), buffer.size()) > 0) {
        }
        ::close(fd);
    });
}

// Widens each byte to one char16_t through a reused buffer of 256 Ki units. A 256 MiB input takes
// 1024 buffer passes per run.
double widenSeconds(const std::vector<std::uint8_t>& bytes) {
    std::vector<char16_t> out(256 * 1024);
    std::uint64_t sink = 0;
    double const seconds = bestSeconds(3, [&] {
        for (std::size_t at = 0; at < bytes.size(); at += out.size()) {
            auto const count = std::min(out.size(), bytes.size() - at);
            const std::uint8_t* __restrict in = bytes.data() + at;
            char16_t* __restrict to = out.data();
            for (std::size_t i = 0; i < count; ++i) {
                to[i] = in[i];
            }
            // `count` is at least 1 here, because `at` is below the size. Each pass thus feeds one
            // unit into a value that is used after the loop.
            sink += out[count - 1];
        }
    });
    // Makes the output depend on the sum, so the widening work is used. A space is printed only
    // when the sum is exactly 1.
    std::fprintf(stderr, "%s", sink == 1 ? " " : "");
    return seconds;
}

double memcpySeconds(const std::vector<std::uint8_t>& bytes) {
    std::vector<std::uint8_t> copy(bytes.size());
    // Copies the whole loaded input into a second buffer of the same size.
    return bestSeconds(3, [&] { std::memcpy(copy.data(), bytes.data(), bytes.size()); });
}

std::vector<std::uint8_t> load(const BenchFile& file) {
    std::vector<std::uint8_t> bytes(file.size);
    int const fd = ::open(file.path.c_str(), O_RDONLY);
    std::size_t at = 0;
    // Loops because read() may return fewer bytes than asked. If reading stops early, the rest of
    // the vector stays zero.
    for (ssize_t got;
         at < bytes.size() && (got = ::read(fd, bytes.data() + at, bytes.size() - at)) > 0;) {
        at += static_cast<std::size_t>(got);
    }
    ::close(fd);
    return bytes;
}

void row(const char* what, double gbps, const char* note = "") {
    std::printf("  %-44s %7.2f GB/s  %s\n", what, gbps, note);
}

}  // namespace

int main(int argc, char** argv) {
    // The size per input is in MiB, with a default of 256. The data folder defaults to bench-data.
    std::uint64_t const mebibytes = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 256;
    auto const folder = std::filesystem::path(argc > 2 ? argv[2] : "bench-data");
    std::uint64_t const literalBytes = 8ull << 20;

    auto const* avx2 = avx2Kernels();
    std::printf("Scan throughput, %llu MiB per input, best of 3 (SSSE3 %s, AVX2 %s, AVX-512 %s)\n",
                static_cast<unsigned long long>(mebibytes), ssse3Kernels() ? "used" : "absent",
                avx2 ? "used" : "absent", avx512Kernels() ? "used" : "absent");
    // `mebibytes << 20` gives bytes; for example, 256 becomes 268435456.
    for (auto const& file : prepareBenchFiles(folder, mebibytes << 20)) {
        auto const bytes = load(file);
        double const memcpyRate = gigabytesPerSecond(file.size, memcpySeconds(bytes));
        double const readRate = gigabytesPerSecond(file.size, readSeconds(file));
        double const widenRate = gigabytesPerSecond(file.size, widenSeconds(bytes));
        std::printf("\n%s\n", file.name.c_str());
        row("peer: memcpy", memcpyRate);
        row("peer: read() from the page cache", readRate);
        row("peer: widening to UTF-16, no filter", widenRate);

        // The fastest filter-on rate over all kernel sets, against which the literal design is
        // compared.
        double bestFiltered = 0;
        // Kernel sets the machine lacks come back null and are skipped, while the portable set is
        // always tried.
        for (auto const* kernels : {&portableKernels(), ssse3Kernels(), avx2, avx512Kernels()}) {
            if (!kernels) {
                continue;
            }
            for (bool readable : {true, false}) {
                std::uint64_t kept = 0;
                double const rate =
                    gigabytesPerSecond(file.size, scanSeconds(file, readable, *kernels, kept));
                if (readable) {
                    bestFiltered = std::max(bestFiltered, rate);
                }
                char what[96];
                std::snprintf(what, sizeof what, "scan into UTF-16, filter %s, %s",
                              readable ? "on " : "off", kernels->name);
                char note[96];
                // Relates the rate to widening and read() in this same run. The kept share is
                // units per input byte; for example, 134217728 units from a 268435456-byte file
                // shows 50.0%.
                std::snprintf(note, sizeof note, "%.2f x widening, %.2f x read(), %.1f%% kept",
                              rate / widenRate, rate / readRate, 100.0 * kept / file.size);
                row(what, rate, note);
            }
        }

        // The literal design on a prefix: one read, one append, one event pass per byte.
        auto const prefix = std::span<const std::uint8_t>(bytes).first(literalBytes);
        // A single timed run on the in-memory prefix, with the filter on as in the runs that set
        // `bestFiltered`.
        double const literalSeconds = bestSeconds(1, [&] {
            testing::MemoryBytes source(prefix);
            CountingSink document;
            FixedOptions options{true, false, true};
            NullProgress progress;
            NullPump pump;
            (void)testing::literalScan(source, document, {options, progress, pump},
                                       windows1252Table());
        });
        double const literalRate = gigabytesPerSecond(literalBytes, literalSeconds);
        char note[96];
        // Both rates are in bytes per second, so the 8 MiB prefix and the full file size cancel
        // out in the ratio.
        std::snprintf(note, sizeof note, "the scan is %.0f x faster (8 MiB prefix, in memory)",
                      bestFiltered / literalRate);
        row("peer: literal design, filter on", literalRate, note);
    }
    return 0;
}
