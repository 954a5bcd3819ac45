// Time from "Öffne&n" to the revealed document (wall clock and this thread's processor
// time), the longest gap between two event passes meanwhile, and how quickly the revealed
// document answers a keystroke, against the literal design (one append and one event
// pass per byte) on the 1 MB input. Then the keystrokes (typing and Backspace, repaint
// included) of the window and of the document model alone at the start, middle and end
// of 1 MB, 100 MB and 1 GB, "Alle ersetzen" in 100 MB with the rows counted afresh, and
// the peak memory of the 1 GB document beside its text size. The large opens have a peer:
// the first touch of fresh memory of their text's size, which bounds them from below.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>
#include <vector>

#include "bench_files.h"
#include "fixed_file_dialog.h"
#include "fresh_memory.h"
#include "literal_scan.h"
#include "offscreen_notes.h"
#include "peak_resident.h"
#include "qt/document_window/document_window.h"
#include "qt/document_window/document_window_output.h"
#include "qt/main_window/form1.h"
#include "qt/main_window/icon_caching_style.h"
#include "qt/main_window/window_seams.h"
#include "qt/text_view/text_view.h"
#include "text/text_search.h"

using namespace lumvex;
using Clock = std::chrono::steady_clock;

namespace {

// A binary without a single CR or LF, and without NUL so the whole of it is read.
std::string oneLongLine(std::size_t size) {
    std::mt19937 random(2);
    std::string out(size, ' ');
    for (auto& c : out) {
        do {
            c = static_cast<char>(1 + random() % 255);
        } while (c == '\r' || c == '\n');
    }
    return out;
}

// Timestamps every event pass: a zero timer fires once in each.
class PassClock {
  public:
    PassClock() {
        QObject::connect(&timer, &QTimer::timeout, [this] {
            auto const now = Clock::now();
            if (seen) {
                longest = std::max(longest, now - last);
            }
            last = now;
            seen = true;
        });
        timer.start(0);
    }
    double longestMs() const { return std::chrono::duration<double, std::milli>(longest).count(); }

  private:
    QTimer timer;
    Clock::time_point last;
    Clock::duration longest{};
    bool seen = false;
};

DocumentWindow* shownDocument() {
    for (auto* widget : QApplication::topLevelWidgets()) {
        if (auto* window = qobject_cast<DocumentWindow*>(widget); window && window->isVisible()) {
            return window;
        }
    }
    return nullptr;
}

// A key press in the middle of the text and the repaint it causes.
double keystrokeMs(DocumentWindow& window) {
    auto& view = window.editor();
    view.setCursorPosition(view.document().size() / 2);
    QElapsedTimer timer;
    timer.start();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    QApplication::sendEvent(&view, &press);
    view.viewport()->repaint();
    QKeyEvent page(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
    QApplication::sendEvent(&view, &page);
    view.viewport()->repaint();
    return static_cast<double>(timer.nsecsElapsed()) / 1e6 / 2;
}

// The window's own keystrokes, repaint included: the slowest of five typed characters,
// then of five Backspaces, at each of the start, the middle and the end of the text.
struct WindowKeys {
    double insertMs[3] = {};
    double eraseMs[3] = {};
};

WindowKeys windowKeystrokes(DocumentWindow& window) {
    auto& view = window.editor();
    WindowKeys keys;
    auto const size = view.document().size();
    std::size_t const places[] = {0, size / 2, size};
    auto const timed = [&view](Qt::Key key, const QString& text) {
        QElapsedTimer timer;
        timer.start();
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(&view, &press);
        view.viewport()->repaint();
        return static_cast<double>(timer.nsecsElapsed()) / 1e6;
    };
    for (int at = 0; at < 3; ++at) {
        view.setCursorPosition(places[at]);
        view.viewport()->repaint();
        for (int i = 0; i < 5; ++i) {
            keys.insertMs[at] = std::max(keys.insertMs[at], timed(Qt::Key_X, QStringLiteral("x")));
        }
        for (int i = 0; i < 5; ++i) {
            keys.eraseMs[at] = std::max(keys.eraseMs[at], timed(Qt::Key_Backspace, QString()));
        }
    }
    return keys;
}

// Processor time of this thread: on a machine shared with other work, the wall-clock
// figures grow with the load and this one does not.
double threadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The model alone: the slowest of ten keystrokes (a typed character, then Backspace) at
// each of the start, the middle and the end. The first at each place splits a piece.
struct ModelKeys {
    double insertMs[3] = {};
    double eraseMs[3] = {};
};

ModelKeys modelKeystrokes(TextBuffer& buffer) {
    ModelKeys keys;
    std::size_t const places[] = {0, buffer.size() / 2, buffer.size()};
    for (int at = 0; at < 3; ++at) {
        auto const place = std::min(places[at], buffer.size());
        for (int i = 0; i < 10; ++i) {
            auto start = Clock::now();
            if (!buffer.replace(place + static_cast<std::size_t>(i), 0, u"x", true)) {
                std::abort();
            }
            keys.insertMs[at] = std::max(keys.insertMs[at], msSince(start));
        }
        for (int i = 10; i > 0; --i) {
            auto start = Clock::now();
            if (!buffer.replace(place + static_cast<std::size_t>(i) - 1, 1, u"")) {
                std::abort();
            }
            keys.eraseMs[at] = std::max(keys.eraseMs[at], msSince(start));
        }
    }
    return keys;
}

struct Run {
    double openToRevealMs = 0;
    double openCpuMs = 0;  // processor time of the open, this thread
    double longestGapMs = 0;
    double keystrokeMs = 0;
    WindowKeys window;
    ModelKeys model;
    std::size_t units = 0;
};

// Runs `more` on the shown document before it is closed.
template <typename More>
Run openWithForm(const std::filesystem::path& input, More more) {
    DocumentWindowFactory documents;
    Form1 form(documents);
    form.setFileDialog(std::make_unique<testing::FixedFileDialog>(input));
    form.show();
    QApplication::processEvents();
    Run run;
    {
        PassClock passes;
        auto const cpu = threadCpuMs();
        auto const start = Clock::now();
        form.findChild<QAction*>(QStringLiteral("ÖffnenMnu"))->trigger();
        run.openToRevealMs =
            std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        run.openCpuMs = threadCpuMs() - cpu;
        run.longestGapMs = passes.longestMs();
    }
    if (auto* window = shownDocument()) {
        run.units = window->editor().document().size();
        run.keystrokeMs = keystrokeMs(*window);
        run.window = windowKeystrokes(*window);
        // Each key is taken back: the text is as it was, and the view has nothing to redo.
        window->editor().editThroughout([&](TextBuffer& text, std::size_t&) {
            run.model = modelKeystrokes(text);
            return Status::success();
        });
        more(*window);
        delete window;
    }
    return run;
}

Run openWithForm(const std::filesystem::path& input) {
    return openWithForm(input, [](DocumentWindow&) {});
}

// The literal design on the same window: every byte appended alone, then an event pass.
double openLiterally(const std::filesystem::path& input) {
    DocumentWindowFactory documents;
    Form1 form(documents);
    form.show();
    QApplication::processEvents();
    bool const closing = false;
    CheckBoxOptions options(*form.findChild<QCheckBox*>("Check1"),
                            *form.findChild<QCheckBox*>("Check2"),
                            *form.findChild<QCheckBox*>("Check3"));
    ProgressBarSink progress(*form.findChild<QProgressBar*>("ProgressBar1"));
    QtEventPump pump(closing);
    DocumentWindowFactory factory;
    auto const start = Clock::now();
    auto created = factory.createDocument();
    testing::literalExtract(input, *created.document, ScanContext{options, progress, pump},
                            systemAnsiTable());
    auto const ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    delete shownDocument();
    return ms;
}

std::filesystem::path write(const QTemporaryDir& folder, const char* name,
                            const std::string& bytes) {
    auto const path = std::filesystem::path(folder.filePath(name).toStdString());
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

// The run with the median open-to-reveal time: one slow outlier says little.
template <typename Measure>
Run medianOf(int count, Measure measure) {
    std::vector<Run> runs;
    for (int i = 0; i < count; ++i) {
        runs.push_back(measure());
    }
    std::sort(runs.begin(), runs.end(),
              [](const Run& a, const Run& b) { return a.openToRevealMs < b.openToRevealMs; });
    return runs[runs.size() / 2];
}

void print(const char* what, const Run& run) {
    std::printf("%-34s open-to-reveal %9.1f ms   longest event gap %6.1f ms   keystroke %6.2f ms\n",
                what, run.openToRevealMs, run.longestGapMs, run.keystrokeMs);
    std::printf("%-34s open's processor time %.1f ms (this thread)\n", "", run.openCpuMs);
    if (run.units > 0) {
        auto const& w = run.window;
        std::printf(
            "%-34s window per key, slowest of 5: insert %.3f / %.3f / %.3f ms, erase %.3f / "
            "%.3f / %.3f ms (start / middle / end, repaint included)\n",
            "", w.insertMs[0], w.insertMs[1], w.insertMs[2], w.eraseMs[0], w.eraseMs[1],
            w.eraseMs[2]);
        auto const& m = run.model;
        std::printf(
            "%-34s model per key, slowest of 10: insert %.3f / %.3f / %.3f ms, erase %.3f / "
            "%.3f / %.3f ms (start / middle / end; target 1 ms)\n",
            "", m.insertMs[0], m.insertMs[1], m.insertMs[2], m.eraseMs[0], m.eraseMs[1],
            m.eraseMs[2]);
    }
}

void resetPeakResident() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

}  // namespace

int main(int argc, char* argv[]) {
    qInstallMessageHandler(bench::dropOffscreenNotes);
    QApplication application(argc, argv);
    useIconCachingStyle();  // as the program does
    QTemporaryDir folder;
    auto const small = write(folder, "text-1mb.txt", bench::textLike(1 << 20));
    auto const large = write(folder, "text-100mb.txt", bench::textLike(100u << 20));
    auto const line = write(folder, "binary-5mb-no-breaks.bin", oneLongLine(5u << 20));

    openWithForm(small);  // warm up: fonts and styles load on first use, for both designs
    auto const fastSmall = medianOf(15, [&] { return openWithForm(small); });
    print("1 MB text-like (median of 15)", fastSmall);
    double replaceAllMs = 0;
    double undoAllMs = 0;
    double replaceAllCpuMs = 0;
    std::size_t replaced = 0;
    // The open and then its peer each start from memory left idle, as after a user's pause;
    // the peer comes second so that no memory it freed can speed up the open.
    // The document keeps the scanned text as its bytes, one a character.
    auto const textBytes = std::filesystem::file_size(large);
    std::this_thread::sleep_for(bench::kColdPause);
    auto const hundred = openWithForm(large, [&](DocumentWindow& window) {
        auto& view = window.editor();
        auto const cpu = threadCpuMs();
        auto start = Clock::now();
        replaced = view.editThroughout([](TextBuffer& text, std::size_t& changes) {
            return replaceAll(text, u"Text", u"Satz", {.matchCase = true, .wholeWords = true},
                              changes);
        });
        view.viewport()->repaint();
        replaceAllMs = msSince(start);
        replaceAllCpuMs = threadCpuMs() - cpu;
        start = Clock::now();
        view.undo();
        view.viewport()->repaint();
        undoAllMs = msSince(start);
    });
    std::this_thread::sleep_for(bench::kColdPause);
    auto const freshMs = bench::firstTouchMs(textBytes);
    print("100 MB text-like", hundred);
    std::printf("%-34s peer: first touch of %.0f MiB of fresh memory (its text) %.1f ms\n", "",
                static_cast<double>(textBytes) / (1 << 20), freshMs);
    std::printf(
        "%-34s \"Alle ersetzen\" Text -> Satz: %zu replaced in %.0f ms, processor %.0f ms "
        "(target 2000 ms), undone in %.0f ms\n",
        "", replaced, replaceAllMs, replaceAllCpuMs, undoAllMs);
    print("5 MB without line breaks", openWithForm(line));

    {
        auto const huge = write(folder, "text-1gb.txt", bench::textLike(std::size_t{1} << 30));
        auto const hugeBytes = std::filesystem::file_size(huge);
        std::this_thread::sleep_for(bench::kColdPause);
        resetPeakResident();
        auto const before = bench::peakResidentMiB();
        auto const gigabyte = openWithForm(huge);
        auto const peak = bench::peakResidentMiB();
        std::this_thread::sleep_for(bench::kColdPause);
        auto const hugeFreshMs = bench::firstTouchMs(hugeBytes);
        print("1 GB text-like", gigabyte);
        std::printf("%-34s peer: first touch of %.0f MiB of fresh memory (its text) %.1f ms\n", "",
                    static_cast<double>(hugeBytes) / (1 << 20), hugeFreshMs);
        std::printf(
            "%-34s peak resident %.0f MiB (before the open %.0f MiB) for %zu characters: "
            "%.2f bytes per character above it\n",
            "", peak, before, gigabyte.units,
            (peak - before) * (1 << 20) / static_cast<double>(gigabyte.units));
        std::filesystem::remove(huge);
    }

    auto const literalMs = openLiterally(small);
    std::printf("%-34s open-to-reveal %9.1f ms\n", "1 MB text-like, literal design", literalMs);
    std::printf("ratio literal / fast on 1 MB: %.0f x (target: at least 1000 x)\n",
                literalMs / fastSmall.openToRevealMs);
    return 0;
}
