// "Öffnen" to the revealed Word through Form1, into the stand-in Word in a process of its
// own, against the literal design (one InsertAfter per character and one event pass per
// byte) in the same run; and the longest gap between two event passes while 100 MB go
// into Word.
// Usage: form1_open_bench [KiB of the literal design's prefix, default 64]
#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "base/ansi_code_page.h"
#include "fake_word_session.h"
#include "fixed_file_dialog.h"
#include "literal_scan.h"
#include "win32/main_window/form1.h"
#include "win32/word/word_document.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace lumvex;

double milliseconds(Clock::duration elapsed) {
    return std::chrono::duration<double, std::milli>(elapsed).count();
}

// Lines of printable text, as a text file has them.
std::filesystem::path writeTextLike(const std::filesystem::path& path, std::size_t size) {
    std::vector<char> bytes(size);
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = i % 72 == 71 ? '\n' : static_cast<char>(' ' + (i * 7 + i / 72) % 95);
    }
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(size));
    return path;
}

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "form1_open_bench: %s\n", what.c_str());
    std::exit(1);
}

// Times the event passes of the window's own pump and keeps the longest gap between two.
class TimingPump final : public EventPump {
  public:
    explicit TimingPump(EventPump& pump) : pump(pump) {}
    PumpResult processEvents() override {
        auto const now = Clock::now();
        if (passes++ > 0) {
            longest = std::max(longest, now - last);
            over50 += now - last >= std::chrono::milliseconds(50) ? 1 : 0;
        }
        auto const result = pump.processEvents();
        last = Clock::now();
        return result;
    }
    EventPump& pump;
    Clock::time_point last;
    Clock::duration longest{};
    long passes = 0;
    long over50 = 0;  // a busy machine shows here as a few outliers, a slow design as many
};

}  // namespace

int main(int argc, char** argv) {
    std::size_t const prefix =
        std::clamp<std::size_t>(argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 64, 4, 1024) *
        1024;
    if (!lumvex::testing::registerFakeWord()) {
        fail("the stand-in Word could not be registered");
    }
    INITCOMMONCONTROLSEX controls{};
    controls.dwSize = sizeof controls;
    controls.dwICC = ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES;
    ::InitCommonControlsEx(&controls);
    auto const folder = std::filesystem::temp_directory_path() /
                        (L"lumvex-form1-bench-" + std::to_wstring(::GetCurrentProcessId()));
    std::filesystem::create_directories(folder);
    constexpr std::size_t kMegabyte = 1 << 20;
    auto const small = writeTextLike(folder / L"1mb.txt", kMegabyte);
    auto const head = writeTextLike(folder / L"prefix.txt", prefix);
    auto const large = writeTextLike(folder / L"100mb.txt", 100 * kMegabyte);

    ComApartment com;
    WordDocumentFactory word(com);
    Form1 form(::GetModuleHandleW(nullptr), word);
    form.show(SW_SHOWNOACTIVATE);
    auto const open = [&](const std::filesystem::path& path) {
        form.setFileDialog(std::make_unique<testing::FixedFileDialog>(path));
        auto const begin = Clock::now();
        ::SendMessageW(form.handle(), WM_COMMAND, Form1::kOeffnenMnu, 0);
        auto const took = Clock::now() - begin;
        if (form.lastOutcome() != OpenOutcome::Revealed) {
            fail("the open command did not reveal Word");
        }
        return milliseconds(took);
    };

    std::printf("form1_open_bench: Form1 into the stand-in Word, out of process\n");
    std::vector<double> fast;
    for (int run = 0; run < 7; ++run) {
        fast.push_back(open(small));
    }
    std::sort(fast.begin(), fast.end());
    double const fastMs = fast[fast.size() / 2];
    std::printf("  1 MB text-like, open-to-reveal      %9.1f ms   (median of %zu)\n", fastMs,
                fast.size());

    // The literal design in the same window: its boxes, its bar, its event pump.
    HWND const window = form.handle();
    CheckBoxOptions const options(::GetDlgItem(window, Form1::kCheck1),
                                  ::GetDlgItem(window, Form1::kCheck2),
                                  ::GetDlgItem(window, Form1::kCheck3));
    ProgressBarSink progress(::GetDlgItem(window, Form1::kProgressBar1));
    PumpState state;
    Win32EventPump pump(state);
    double literalMs = 0;
    double startMs = 0;
    {
        // Word's start counts once, as on the fast side; the per-byte work is scaled.
        auto const starting = Clock::now();
        auto created = word.createDocument();
        startMs = milliseconds(Clock::now() - starting);
        if (!created.status) {
            fail(created.status.error().message());
        }
        auto const begin = Clock::now();
        testing::literalExtract(head, *created.document, {options, progress, pump},
                                systemAnsiTable());
        literalMs = milliseconds(Clock::now() - begin);
    }
    // Per handled byte (the first 1536 are skipped), scaled to the megabyte.
    double const scaled = startMs + literalMs / static_cast<double>(prefix - 1536) *
                                        static_cast<double>(kMegabyte - 1536);
    std::printf(
        "  1 MB text-like, literal design      %9.1f ms   (Word's start %.1f ms, then "
        "%.1f ms for %zu KiB, scaled)\n",
        scaled, startMs, literalMs, prefix / 1024);
    std::printf("  ratio literal / Form1 on 1 MB: %.0f x (target: at least 1000 x)\n",
                scaled / fastMs);

    {
        auto created = word.createDocument();
        if (!created.status) {
            fail(created.status.error().message());
        }
        TimingPump timing(pump);
        auto const begin = Clock::now();
        auto const result = Extract(large, *created.document, {options, progress, timing});
        auto const took = Clock::now() - begin;
        if (!result.status) {
            fail(result.status.error().message());
        }
        std::printf(
            "  100 MB text-like, scan and reveal   %9.1f ms   longest gap between event "
            "passes %.1f ms over %ld passes, %ld of them 50 ms or longer (target: under 50 ms)\n",
            milliseconds(took), milliseconds(timing.longest), timing.passes, timing.over50);
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return 0;
}
