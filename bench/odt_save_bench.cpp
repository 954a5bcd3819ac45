// Saving a document as OpenDocument text (content.xml deflated) against saving the same
// document as UTF-8 text in the same run, both through the atomic writer and flushed to
// disk: wall time of each, the OpenDocument save's speed as a share of the UTF-8 save's,
// and the sizes of both files.
//
//   build/bench/lumvex_odt_save_bench [MiB ...] [folder]   (default 100 and 512 MiB of
//   characters; the files go to a temporary folder in `folder`, default /tmp)
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "base/ansi_code_page.h"
#include "base/atomic_file.h"
#include "bench_files.h"
#include "formats/snapshot_save.h"

using namespace lumvex;

namespace {

// Text-like input read as Windows-1252, as the scan puts it in a document.
std::u16string documentText(std::size_t characters) {
    auto const bytes = bench::textLike(characters);
    auto const& table = windows1252Table();
    std::u16string text(bytes.size(), u'\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        text[i] = table[static_cast<unsigned char>(bytes[i])];
    }
    return text;
}

struct Took {
    double wall = 1e300;
    double processor = 0;  // user and system time of all threads
};

double processorSeconds() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    auto const seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

Took save(const TextSnapshot& snapshot, SaveFormat format, const std::filesystem::path& path) {
    auto const processor = processorSeconds();
    auto const start = std::chrono::steady_clock::now();
    AtomicFile file(path);
    TaskControl control;
    if (!file.open()) {
        std::fprintf(stderr, "cannot open %s\n", path.c_str());
        std::exit(1);
    }
    auto const written = writeSnapshot(snapshot, format, file, control);
    if (!written.status || !file.commit()) {
        std::fprintf(stderr, "the save failed\n");
        std::exit(1);
    }
    std::chrono::duration<double> const took = std::chrono::steady_clock::now() - start;
    return {took.count(), processorSeconds() - processor};
}

void keepBest(Took& best, const Took& run) {
    best = run.wall < best.wall ? run : best;
}

}  // namespace

int main(int argc, char* argv[]) {
    std::vector<std::size_t> sizes;
    std::filesystem::path place = "/tmp";
    for (int i = 1; i < argc; ++i) {
        char* end = nullptr;
        auto const number = std::strtoull(argv[i], &end, 10);
        if (end != argv[i] && *end == '\0') {
            sizes.push_back(number);
        } else {
            place = argv[i];
        }
    }
    if (sizes.empty()) {
        sizes = {100, 512};
    }
    auto const folder = place / ("lumvex-odt-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    std::printf(
        "Saving as OpenDocument text against saving as UTF-8 text, text-like document, best of 3 "
        "each, taking turns, flushed to disk\n");
    for (auto const mebibytes : sizes) {
        auto const text = documentText(mebibytes << 20);
        std::vector<TextStretch> stretches;
        for (std::size_t at = 0; at < text.size(); at += std::size_t{64} << 20) {
            stretches.push_back(
                {text.data() + at, nullptr, std::min(text.size() - at, std::size_t{64} << 20)});
        }
        TextSnapshot const snapshot(stretches, {});
        auto const utf8Path = folder / "text.txt";
        auto const odtPath = folder / "text.odt";
        Took utf8;
        Took odt;
        for (int round = 0; round < 3; ++round) {
            keepBest(utf8, save(snapshot, SaveFormat::Utf8Text, utf8Path));
            keepBest(odt, save(snapshot, SaveFormat::OpenDocument, odtPath));
        }
        auto const utf8Size = std::filesystem::file_size(utf8Path);
        auto const odtSize = std::filesystem::file_size(odtPath);
        std::printf("%zu Mi characters:\n", mebibytes);
        auto const text8 = static_cast<double>(utf8Size);
        std::printf(
            "  UTF-8 text     wall %6.2f s  processor %6.2f s  %5.2f GB/s of text  file %7.1f MB\n",
            utf8.wall, utf8.processor, text8 / utf8.wall / 1e9, text8 / 1e6);
        std::printf(
            "  OpenDocument   wall %6.2f s  processor %6.2f s  %5.2f GB/s of text  file %7.1f MB "
            "(%.2f of the text)\n",
            odt.wall, odt.processor, text8 / odt.wall / 1e9, static_cast<double>(odtSize) / 1e6,
            static_cast<double>(odtSize) / text8);
        std::printf("  speed OpenDocument / UTF-8: %.2f (target at least 0.5), %u threads\n",
                    utf8.wall / odt.wall, std::thread::hardware_concurrency());
        std::fflush(stdout);
    }
    std::filesystem::remove_all(folder);
    return 0;
}
