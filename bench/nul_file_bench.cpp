// A file of NUL bytes with every option off, into the stand-in Word in a process of its
// own: each NUL is a call into Word of its own. Measures the longest gap between two event
// passes while the NULs go in, with the window's own pump and pacing, and how long an exit
// takes to end the scan and tell Word to quit; against the same NULs without event passes
// between the calls, as the window sent them before, in the same run.
// Usage: nul_file_bench [seconds of the NUL run to watch, default 10]
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "fake_word_session.h"
#include "scan/extract.h"
#include "win32/main_window/event_passing_document.h"
#include "win32/main_window/window_seams.h"
#include "win32/word/word_document.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace lumvex;

double milliseconds(Clock::duration elapsed) {
    return std::chrono::duration<double, std::milli>(elapsed).count();
}

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "nul_file_bench: %s\n", what.c_str());
    std::exit(1);
}

std::filesystem::path writeNuls(const std::filesystem::path& path, std::size_t size) {
    std::vector<char> const bytes(size, 0);
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(size));
    return path;
}

// The window's pump, timed: keeps the longest gap between two passes, and plays the user
// who ends the program (Alt+F4) once `exitAfter` has passed since the first pass.
class TimingPump final : public EventPump {
  public:
    TimingPump(EventPump& pump, Clock::duration exitAfter) : pump(pump), exitAfter(exitAfter) {}
    PumpResult processEvents() override {
        auto const now = Clock::now();
        if (passes++ == 0) {
            first = now;
        } else {
            longest = std::max(longest, now - last);
            over50 += now - last >= std::chrono::milliseconds(50) ? 1 : 0;
        }
        auto result = pump.processEvents();
        if (now - first >= exitAfter) {
            if (exitAt == Clock::time_point{}) {
                exitAt = now;
            }
            result = PumpResult::ProgramEnding;
        }
        last = Clock::now();
        return result;
    }
    EventPump& pump;
    Clock::duration exitAfter;
    Clock::time_point first;
    Clock::time_point last;
    Clock::time_point exitAt;  // when the exit was seen
    Clock::duration longest{};
    long passes = 0;
    long over50 = 0;
};

}  // namespace

int main(int argc, char** argv) {
    auto const watched = std::chrono::seconds(
        std::clamp<long>(argc > 1 ? std::strtol(argv[1], nullptr, 10) : 10, 1, 3600));
    if (!lumvex::testing::registerFakeWord()) {
        fail("the stand-in Word could not be registered");
    }
    auto const folder = std::filesystem::temp_directory_path() /
                        (L"lumvex-nul-bench-" + std::to_wstring(::GetCurrentProcessId()));
    std::filesystem::create_directories(folder);
    constexpr std::size_t kMegabyte = 1 << 20;
    constexpr std::size_t kPeerNuls = 4096;
    auto const megabyte = writeNuls(folder / L"nullbytes-1mb.bin", kMegabyte);
    auto const peerFile = writeNuls(folder / L"nullbytes-4k.bin", kPeerNuls);

    ComApartment com;
    WordDocumentFactory word(com);
    FixedOptions const allOff{false, false, false};
    NullProgress progress;
    PumpState state;
    Win32EventPump windowPump(state);
    ScanPacing const pacing;  // the window's

    std::printf("nul_file_bench: NUL bytes, all options off, into the stand-in Word\n");
    double gapMs = 0;
    {
        TimingPump timing(windowPump, watched);
        EventPassingDocuments documents(word, timing, pacing);
        Clock::time_point wordTold;
        {
            auto created = documents.createDocument();
            if (!created.status) {
                fail(created.status.error().message());
            }
            auto const result = Extract(megabyte, *created.document, {allOff, progress, timing});
            if (result.end != ScanEnd::ProgramEnding) {
                fail("the scan ended before the exit: watch for fewer seconds");
            }
        }  // the hidden Word is told to quit here
        wordTold = Clock::now();
        gapMs = milliseconds(timing.longest);
        std::printf(
            "  1 MB of NULs, event passing    longest gap between event passes %.1f ms over %ld "
            "passes in %lld s, %ld of them 50 ms or longer (target: under 50 ms)\n",
            milliseconds(timing.longest), timing.passes, static_cast<long long>(watched.count()),
            timing.over50);
        std::printf(
            "  exit during the NUL run        %.1f ms to the quit call returning "
            "(target: under 1000 ms)\n",
            milliseconds(wordTold - timing.exitAt));
    }
    {
        // As before: the scan passes events between its batches only, so one batch of NULs
        // is one gap; measured on 4 KiB and scaled to the 64 KiB batch of a 1 MB file.
        TimingPump timing(windowPump, std::chrono::hours(1));
        auto created = word.createDocument();
        if (!created.status) {
            fail(created.status.error().message());
        }
        auto const result = Extract(peerFile, *created.document, {allOff, progress, timing});
        if (!result.status) {
            fail(result.status.error().message());
        }
        double const batchMs = milliseconds(timing.longest) / kPeerNuls * (64 * 1024);
        std::printf(
            "  as before, no passes between   longest gap %.1f ms on %zu NULs, %.1f ms "
            "for a 64 KiB batch, scaled\n",
            milliseconds(timing.longest), kPeerNuls, batchMs);
        std::printf("  ratio of the gaps, before / now: %.0f x\n", batchMs / gapMs);
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return 0;
}
