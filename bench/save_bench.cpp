// "Speichern" of a large document through the document window, against lumvex-extract
// writing the same text with -o in the same run: wall and processor time of each, the
// window's speed as a share of the tool's, the longest time the window did not process
// events while it saved, and the processor time of the window's own thread meanwhile
// (which, unlike the gap, does not grow with the load of a shared machine). Beside it,
// the save as it ran before on the window's own thread (join, encode whole, write),
// whose length is the time the window froze.
//
//   build/bench/lumvex_save_bench [MiB ...] [folder]   (default 100 and 1024 MiB, offscreen
//   unless QT_QPA_PLATFORM says otherwise; the files go to a temporary folder in `folder`)
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "base/atomic_file.h"
#include "bench_files.h"
#include "formats/text_encoding.h"
#include "offscreen_notes.h"
#include "pass_clock.h"
#include "qt/document_window/document_window.h"
#include "qt/document_window/document_window_output.h"
#include "qt/text_view/text_view.h"

using namespace lumvex;
using Clock = std::chrono::steady_clock;

namespace {

struct Figures {
    double wallSeconds = 0;
    double cpuSeconds = 0;  // user + system, all threads
    double longestGapMs = 0;
    double windowThreadMs = 0;  // processor time of the window's own thread
};

double seconds(const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
}

double cpuOf(const rusage& usage) {
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double threadCpuMs() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

double ownCpu() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return cpuOf(usage);
}

Figures runTool(const std::string& input, const std::string& output) {
    auto const start = Clock::now();
    pid_t const child = ::fork();
    if (child == 0) {
        ::execl(LUMVEX_EXTRACT_TOOL, LUMVEX_EXTRACT_TOOL, "-o", output.c_str(), input.c_str(),
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    ::wait4(child, &status, 0, &usage);
    std::chrono::duration<double> const took = Clock::now() - start;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "lumvex-extract failed\n");
        std::exit(1);
    }
    return {took.count(), cpuOf(usage), 0, 0};
}

// A shown document window holding `text` after its empty first paragraph, as an open
// leaves it.
DocumentWindow* documentWith(const std::string& utf8) {
    DocumentWindowFactory factory;
    auto created = factory.createDocument();
    constexpr std::size_t kBatch = std::size_t{64} << 20;
    for (std::size_t at = 0; at < utf8.size();) {
        auto end = std::min(utf8.size(), at + kBatch);
        while (end < utf8.size() && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80) {
            ++end;  // never between the bytes of one character
        }
        auto const part = QString::fromUtf8(utf8.data() + at, static_cast<qsizetype>(end - at));
        if (!created.document
                 ->append({reinterpret_cast<const char16_t*>(part.utf16()),
                           static_cast<std::size_t>(part.size())})
                 .ok()) {
            std::fprintf(stderr, "filling the document failed\n");
            std::exit(1);
        }
        at = end;
    }
    DocumentWindow* window = nullptr;
    for (auto* widget : QApplication::topLevelWidgets()) {
        if (auto* candidate = qobject_cast<DocumentWindow*>(widget);
            candidate && !candidate->isVisible()) {
            window = candidate;
        }
    }
    if (!window || !created.document->reveal().ok()) {
        std::fprintf(stderr, "no document window\n");
        std::exit(1);
    }
    // The shown window's first layout and paint belong to the open, not to the save.
    auto const settled = Clock::now() + std::chrono::milliseconds(500);
    while (Clock::now() < settled) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    return window;
}

Figures saveThroughWindow(DocumentWindow& window, const QString& path) {
    QSignalSpy finished(&window, &DocumentWindow::saveFinished);
    auto const cpu = ownCpu();
    auto const own = threadCpuMs();
    auto const start = Clock::now();
    bench::PassClock passes;
    if (!window.saveTo({path.toStdString(), SaveFormat::Utf8Text})) {
        std::fprintf(stderr, "the save did not start\n");
        std::exit(1);
    }
    if (finished.isEmpty()) {
        QEventLoop loop;  // as the program waits for its next event
        QObject::connect(&window, &DocumentWindow::saveFinished, &loop, &QEventLoop::quit);
        loop.exec();
    }
    std::chrono::duration<double> const took = Clock::now() - start;
    if (!finished.first().at(0).toBool()) {
        std::fprintf(stderr, "the save failed\n");
        std::exit(1);
    }
    return {took.count(), ownCpu() - cpu, passes.longestMs(), threadCpuMs() - own};
}

// What the clock of event passes costs the window's thread by itself, over `seconds`.
double idleWindowThreadMs(double seconds) {
    auto const own = threadCpuMs();
    bench::PassClock passes;
    QEventLoop loop;
    QTimer::singleShot(static_cast<int>(seconds * 1e3), &loop, &QEventLoop::quit);
    loop.exec();
    return threadCpuMs() - own;
}

// What "Speichern" did before, all on the window's thread: the whole text joined as
// UTF-16, encoded and written.
Figures saveAsBefore(DocumentWindow& window, const QString& path) {
    auto const cpu = ownCpu();
    auto const own = threadCpuMs();
    auto const start = Clock::now();
    auto const& text = window.editor().document();
    auto const status =
        writeFileAtomically(QFile::encodeName(path).toStdString(),
                            encodeForSave(text.copy(0, text.size()), SaveFormat::Utf8Text));
    std::chrono::duration<double> const took = Clock::now() - start;
    if (!status) {
        std::fprintf(stderr, "the save as before failed\n");
        std::exit(1);
    }
    return {took.count(), ownCpu() - cpu, took.count() * 1e3, threadCpuMs() - own};
}

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The window's file is the tool's text after the empty first paragraph.
bool sameText(const std::string& tool, const QString& window) {
    auto const saved = readAll(QFile::encodeName(window).toStdString());
    return saved.size() == tool.size() + 1 && saved[0] == '\n' &&
           std::memcmp(saved.data() + 1, tool.data(), tool.size()) == 0;
}

void print(const char* what, const Figures& f, std::uint64_t bytes, bool gap) {
    std::printf("  %-34s wall %7.2f s   processor %7.2f s   %5.2f GB/s", what, f.wallSeconds,
                f.cpuSeconds, static_cast<double>(bytes) / f.wallSeconds / 1e9);
    if (gap) {
        std::printf("   longest event gap %8.1f ms   window thread busy %8.1f ms", f.longestGapMs,
                    f.windowThreadMs);
    }
    std::printf("\n");
}

}  // namespace

int main(int argc, char* argv[]) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    qInstallMessageHandler(bench::dropOffscreenNotes);
    QApplication application(argc, argv);
    std::vector<std::size_t> sizes;
    QString place = QDir::tempPath();
    for (int i = 1; i < argc; ++i) {
        char* end = nullptr;
        auto const number = std::strtoull(argv[i], &end, 10);
        if (end != argv[i] && *end == '\0') {
            sizes.push_back(number);
        } else {
            place = QString::fromLocal8Bit(argv[i]);
        }
    }
    if (sizes.empty()) {
        sizes = {100, 1024};
    }
    QDir().mkpath(place);
    QTemporaryDir folder(place + QStringLiteral("/lumvex-save-bench-XXXXXX"));
    std::printf(
        "Speichern as UTF-8 text through the document window against lumvex-extract -o, text-like "
        "input, best of 2 each, taking turns\n");
    for (auto const mebibytes : sizes) {
        auto const input = QFile::encodeName(folder.filePath("input.bin")).toStdString();
        auto const toolOutput = QFile::encodeName(folder.filePath("tool.txt")).toStdString();
        { std::ofstream(input, std::ios::binary) << bench::textLike(mebibytes << 20); }
        // The tool's text fills the document; then the two take turns, so that neither
        // meets the other's file still on its way to the disk more often.
        Figures tool = runTool(input, toolOutput);
        std::string text = readAll(toolOutput);
        std::uint64_t const bytes = text.size();
        auto* window = documentWith(text);
        auto const saved = folder.filePath("window.txt");
        Figures fast = saveThroughWindow(*window, saved);
        auto const second = runTool(input, toolOutput);
        tool = second.wallSeconds < tool.wallSeconds ? second : tool;
        auto const again = saveThroughWindow(*window, saved);
        fast = again.wallSeconds < fast.wallSeconds ? again : fast;
        std::remove(input.c_str());
        auto const idleMs = idleWindowThreadMs(fast.wallSeconds);
        Figures before{1e300, 0, 0, 0};
        bool const same = sameText(text, saved);
        for (int round = 0; round < 2; ++round) {
            auto const run = saveAsBefore(*window, saved);
            before = run.wallSeconds < before.wallSeconds ? run : before;
        }
        std::printf("%zu MiB input, %.1f MB of UTF-8 text (the window's file %s the tool's text)\n",
                    mebibytes, static_cast<double>(bytes) / 1e6, same ? "holds" : "DIFFERS FROM");
        print("lumvex-extract -o", tool, bytes, false);
        print("window, saving on its own thread", fast, bytes, true);
        print("window, as before on its thread", before, bytes, true);
        std::printf(
            "  (the window thread with the same event clock and no save: %.1f ms)\n"
            "  speed window / tool: %.2f (target at least 0.5); processor time window / tool: "
            "%.2f\n",
            idleMs, tool.wallSeconds / fast.wallSeconds, fast.cpuSeconds / tool.cpuSeconds);
        std::fflush(stdout);
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        delete window;
        text.clear();
        text.shrink_to_fit();
        std::remove(toolOutput.c_str());
        QFile::remove(saved);
    }
    return 0;
}
