// A large text-like document in the window, opened through the scan as the program opens
// it, each figure beside a peer from the same run:
//  - peak resident memory per kept character above the empty window's (two processes of
//    this program, one that opens the file and one that only shows an empty window);
//  - find of a word near the end, from the top, through the window's search (case and any
//    case) against `grep -F -c` and `grep -F -i -c` on the same file, with the longest gap
//    between two event passes meanwhile;
//  - keys typed at the end and at the start, each key's work in the model and the view;
//  - "Speichern" as UTF-8 and as Windows-1252 against `lumvex-extract -o` and
//    `lumvex-extract --encoding ansi -o` on the same file.
//
//   build/bench/lumvex_document_bench [MiB] [folder]   (default 1024 MiB, offscreen unless
//   QT_QPA_PLATFORM says otherwise; the files go to a temporary folder in `folder`)
//
// The input is written in blocks and the saved files compared in blocks, so that 12 GiB run
// on a machine of 24 GB: there the open's first-touch peer, which needs the kept size again
// beside the open document, is left out (and says so), and find and save run once each.
// On the disk at a time: the input, one save of the window and one output of the tool.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench_files.h"
#include "fresh_memory.h"
#include "offscreen_notes.h"
#include "pass_clock.h"
#include "peak_resident.h"
#include "qt/document_window/document_window.h"
#include "qt/document_window/document_window_output.h"
#include "qt/document_window/find_replace_dialog.h"
#include "qt/text_view/text_view.h"
#include "scan/extract.h"

using namespace lumvex;
using Clock = std::chrono::steady_clock;

namespace {

// The window starts with the header (the first 1536 bytes) left out, as the tool does.
constexpr std::size_t kHeader = 1536;

// Put near the end of the input, once: what the search looks for.
constexpr char kNeedle[] = "Quokkafund";

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

class NoProgress final : public ProgressSink {
  public:
    void setProgress(std::int32_t) override {}
};

class Pump final : public EventPump {
  public:
    PumpResult processEvents() override {
        QCoreApplication::processEvents();
        return PumpResult::Continue;
    }
};

void settle(int ms) {
    auto const until = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < until) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    }
}

DocumentWindow* shownDocument() {
    for (auto* widget : QApplication::topLevelWidgets()) {
        if (auto* window = qobject_cast<DocumentWindow*>(widget); window && window->isVisible()) {
            return window;
        }
    }
    return nullptr;
}

double openMs = 0;  // of the last `openDocument`: from the scan's start to the reveal

// A new document window, filled by the scan of `input` as "Öffnen" does (no file: only
// revealed, empty), shown and laid out.
DocumentWindow* openDocument(const std::string& input) {
    DocumentWindowFactory factory;
    auto created = factory.createDocument();
    if (!created.status) {
        std::fprintf(stderr, "no document window\n");
        std::exit(1);
    }
    if (input.empty()) {
        (void)created.document->reveal();
    } else {
        FixedOptions const options(true, true, true);  // as the window starts
        NoProgress progress;
        Pump pump;
        auto const start = Clock::now();
        auto const result = Extract(input, *created.document, {options, progress, pump});
        openMs = msSince(start);
        if (!result.status) {
            std::fprintf(stderr, "the open failed: %s\n", result.status.error().message().c_str());
            std::exit(1);
        }
    }
    settle(500);
    return shownDocument();
}

struct Resident {
    double peakMiB = 0;
    std::size_t units = 0;
};

// This program again, opening `input` (or an empty window) and saying its peak.
Resident residentOf(const char* self, const std::string& input) {
    auto const command = std::string("'") + self + "' --resident '" + input + "'";
    auto* pipe = ::popen(command.c_str(), "r");
    Resident resident;
    if (pipe == nullptr || std::fscanf(pipe, "%lf %zu", &resident.peakMiB, &resident.units) != 2) {
        std::fprintf(stderr, "measuring the resident memory failed\n");
        std::exit(1);
    }
    ::pclose(pipe);
    return resident;
}

// Wall and processor time (user and system, all threads): on a machine shared with other
// work the processor time says more of the work itself.
struct Timed {
    double ms = 1e300;
    double cpuMs = 1e300;
};

Timed faster(const Timed& a, const Timed& b) {
    return a.ms < b.ms ? a : b;
}

double cpuMsOf(const rusage& usage) {
    auto const ms = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3;
    };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

double ownCpuMs() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return cpuMsOf(usage);
}

// A program's times, its standard output thrown away.
Timed run(std::vector<std::string> arguments) {
    std::vector<char*> argv;
    for (auto& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    auto const start = Clock::now();
    pid_t const child = ::fork();
    if (child == 0) {
        int const null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    ::wait4(child, &status, 0, &usage);
    auto const ms = msSince(start);
    if (!WIFEXITED(status) || WEXITSTATUS(status) > 1) {  // grep says 1 for no match
        std::fprintf(stderr, "%s failed\n", argv[0]);
        std::exit(1);
    }
    return {ms, cpuMsOf(usage)};
}

struct Found {
    double ms = 0;
    double cpuMs = 0;
    double longestGapMs = 0;
    std::size_t at = 0;
};

// F3 from the top of the document, through the window's search, until the match shows.
Found findFromTop(DocumentWindow& window, const QString& needle, bool matchCase) {
    window.find();
    auto* dialog = window.findChild<FindReplaceDialog*>();
    dialog->findChild<QLineEdit*>("needle")->setText(needle);
    dialog->findChild<QCheckBox*>("matchCase")->setChecked(matchCase);
    dialog->findChild<QCheckBox*>("wholeWords")->setChecked(false);
    dialog->findChild<QRadioButton*>("downward")->setChecked(true);
    dialog->hide();
    window.editor().setCursorPosition(0);
    bench::PassClock passes;
    auto const cpu = ownCpuMs();
    auto const start = Clock::now();
    window.findNext();
    while (window.isSearching()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
    return {msSince(start), ownCpuMs() - cpu, passes.longestUpToNowMs(),
            window.editor().selectionStart()};
}

Timed save(DocumentWindow& window, const QString& path, SaveFormat format) {
    QSignalSpy finished(&window, &DocumentWindow::saveFinished);
    auto const cpu = ownCpuMs();
    auto const start = Clock::now();
    if (!window.saveTo({path.toStdString(), format})) {
        std::fprintf(stderr, "the save did not start\n");
        std::exit(1);
    }
    while (finished.isEmpty()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
    Timed const took{msSince(start), ownCpuMs() - cpu};
    if (!finished.first().at(0).toBool()) {
        std::fprintf(stderr, "the save failed\n");
        std::exit(1);
    }
    return took;
}

// The window's file is the tool's output after the empty first paragraph. Compared a block
// at a time: beside a large document, the files do not fit in memory.
bool sameText(const std::string& tool, const std::string& window) {
    std::error_code ignored;
    if (std::filesystem::file_size(window, ignored) !=
        std::filesystem::file_size(tool, ignored) + 1) {
        return false;
    }
    std::ifstream a(tool, std::ios::binary);
    std::ifstream b(window, std::ios::binary);
    if (b.get() != '\n') {
        return false;
    }
    std::vector<char> blockA(4 << 20);
    std::vector<char> blockB(blockA.size());
    while (a && b) {
        a.read(blockA.data(), static_cast<std::streamsize>(blockA.size()));
        b.read(blockB.data(), static_cast<std::streamsize>(blockB.size()));
        if (a.gcount() != b.gcount() ||
            std::memcmp(blockA.data(), blockB.data(), static_cast<std::size_t>(a.gcount())) != 0) {
            return false;
        }
    }
    return true;
}

// The input: `textLike` written in blocks, with the needle put once near the end, after a
// blank. Says where the needle is.
std::size_t writeInput(const std::string& path, std::size_t size) {
    bench::writeTextLike(path, size);
    std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
    auto const from = size - size / 20;
    char around[64] = {};
    file.seekg(static_cast<std::streamoff>(from));
    file.read(around, sizeof around);
    auto const* blank = static_cast<const char*>(std::memchr(around, ' ', sizeof around));
    if (blank == nullptr) {
        std::fprintf(stderr, "no blank near the end of the input\n");
        std::exit(1);
    }
    auto const needleAt = from + static_cast<std::size_t>(blank - around) + 1;
    file.seekp(static_cast<std::streamoff>(needleAt));
    file.write(kNeedle, static_cast<std::streamsize>(std::strlen(kNeedle)));
    return needleAt;
}

// Keys typed at the end of the document and at its start: five characters, then five
// Backspaces at each, sent to the editor as the keyboard sends them. The slowest key's
// work in the model and the view, and the slowest repaint after a key, apart.
struct Typed {
    double insertMs[2] = {};
    double eraseMs[2] = {};
    double repaintMs = 0;
    bool typed = true;  // each place grew by five and came back
};

Typed typeAtEndAndStart(DocumentWindow& window) {
    auto& view = window.editor();
    Typed typed;
    auto const size = view.document().size();
    auto const key = [&](Qt::Key code, const QString& text) {
        QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier, text);
        auto const start = Clock::now();
        QApplication::sendEvent(&view, &press);
        auto const ms = msSince(start);
        auto const painting = Clock::now();
        view.viewport()->repaint();
        typed.repaintMs = std::max(typed.repaintMs, msSince(painting));
        return ms;
    };
    std::size_t const places[] = {size, 0};
    for (int at = 0; at < 2; ++at) {
        view.setCursorPosition(places[at]);
        view.viewport()->repaint();
        for (int i = 0; i < 5; ++i) {
            typed.insertMs[at] = std::max(typed.insertMs[at], key(Qt::Key_X, QStringLiteral("x")));
        }
        typed.typed = typed.typed && view.document().size() == size + 5;
        for (int i = 0; i < 5; ++i) {
            typed.eraseMs[at] = std::max(typed.eraseMs[at], key(Qt::Key_Backspace, QString()));
        }
        typed.typed = typed.typed && view.document().size() == size;
    }
    return typed;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    qInstallMessageHandler(bench::dropOffscreenNotes);
    QApplication application(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], "--resident") == 0) {
        auto* window = openDocument(argv[2]);
        std::printf("%f %zu\n", bench::peakResidentMiB(),
                    window ? window->editor().document().size() : 0);
        return 0;
    }
    std::size_t mebibytes = 1024;
    QString place = QDir::tempPath();
    for (int i = 1; i < argc; ++i) {
        char* end = nullptr;
        auto const number = std::strtoull(argv[i], &end, 10);
        if (end != argv[i] && *end == '\0') {
            mebibytes = number;
        } else {
            place = QString::fromLocal8Bit(argv[i]);
        }
    }
    QDir().mkpath(place);
    QTemporaryDir folder(place + QStringLiteral("/lumvex-document-bench-XXXXXX"));
    auto const path = [&](const char* name) {
        return QFile::encodeName(folder.filePath(name)).toStdString();
    };
    auto const input = path("input.txt");
    auto const needleAt = writeInput(input, mebibytes << 20);
    bench::warmPageCache(input);
    std::printf("A %zu MiB text-like document in the window, peers from the same run\n", mebibytes);

    auto const empty = residentOf(argv[0], "");
    auto const full = residentOf(argv[0], input);
    std::printf(
        "  peak resident: empty window %.0f MiB, with the document %.0f MiB for %zu kept "
        "characters: %.3f bytes per character above the empty window (target at most 1.15)\n",
        empty.peakMiB, full.peakMiB, full.units,
        (full.peakMiB - empty.peakMiB) * (1 << 20) / static_cast<double>(full.units));
    std::fflush(stdout);

    // The open, then its peers, each after a pause, from memory left idle.
    std::this_thread::sleep_for(bench::kColdPause);
    auto* window = openDocument(input);
    if (window == nullptr) {
        std::fprintf(stderr, "the document did not open\n");
        return 1;
    }
    std::this_thread::sleep_for(bench::kColdPause);
    // The first touch needs the kept size again beside the open document: left out where
    // the system cannot give that much (with room to spare) without swapping.
    auto const available = bench::availableMemoryBytes();
    bool const touches = full.units + (std::size_t{1} << 30) <= available;
    auto const touchMs = touches ? bench::firstTouchMs(full.units) : 0.0;
    auto const ansiMs =
        run({LUMVEX_EXTRACT_TOOL, "--encoding", "ansi", "-o", path("ansi.txt"), input}).ms;
    std::remove(path("ansi.txt").c_str());
    auto const keptMiB = static_cast<double>(full.units) / (1 << 20);
    if (touches) {
        std::printf(
            "  open to reveal %.1f ms; peers: first touch of %.0f MiB of fresh memory (the kept "
            "size) %.1f ms + lumvex-extract --encoding ansi %.1f ms: %.2f x their sum (target at "
            "most 1.5)\n",
            openMs, keptMiB, touchMs, ansiMs, openMs / (touchMs + ansiMs));
    } else {
        std::printf(
            "  open to reveal %.1f ms; peers: first touch of %.0f MiB of fresh memory (the kept "
            "size) skipped, the system has %.0f MiB available beside the open document "
            "(MemAvailable; it needs the kept size and 1024 MiB to spare); lumvex-extract "
            "--encoding ansi %.1f ms: %.2f x the tool alone (target at most 1.5 x both)\n",
            openMs, keptMiB, static_cast<double>(available) / (1 << 20), ansiMs, openMs / ansiMs);
    }
    std::fflush(stdout);
    // The rows are counted while the window is idle, on its thread; find and save are
    // measured after that, on their own.
    auto const counting = Clock::now();
    while (!window->editor().rowsExact() && msSince(counting) < 300000) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    }
    std::printf("  rows counted while idle after the open: %.1f ms\n", msSince(counting));
    std::fflush(stdout);
    // Best of three, taking turns; once each above 4 GiB, where a turn of the peers reads the
    // input from the disk (it no longer fits in the page cache beside the document).
    int const turns = mebibytes > 4096 ? 1 : 3;
    if (turns == 1) {
        std::printf("  find and save: once each (above 4 GiB), not best of three\n");
    }
    QString const needle = QString::fromLatin1(kNeedle);
    for (bool const matchCase : {true, false}) {
        Timed grep;
        Found found{1e300, 0, 0, 0};
        for (int i = 0; i < turns; ++i) {
            grep = faster(grep, matchCase ? run({"grep", "-F", "-c", kNeedle, input})
                                          : run({"grep", "-F", "-i", "-c",
                                                 needle.toLower().toStdString(), input}));
            auto const one = findFromTop(*window, matchCase ? needle : needle.toLower(), matchCase);
            found = one.ms < found.ms ? one : found;
        }
        std::printf(
            "  find %s from the top: window %.1f ms, processor %.1f ms (longest event gap %.1f ms, "
            "match %s); grep -F%s -c %.1f ms, processor %.1f ms: %.2f x grep's speed, %.2f x by "
            "processor time (target at least %s)\n",
            matchCase ? "with case" : "any case ", found.ms, found.cpuMs, found.longestGapMs,
            found.at == needleAt - kHeader + 1 ? "right" : "WRONG", matchCase ? "" : " -i", grep.ms,
            grep.cpuMs, grep.ms / found.ms, grep.cpuMs / found.cpuMs, matchCase ? "0.5" : "0.25");
        std::fflush(stdout);
    }

    // Typed keys, after the searches and before the saves: the saves write the edited
    // document, which the keys left as it was.
    auto const typed = typeAtEndAndStart(*window);
    std::printf(
        "  typing, five keys then five Backspaces at the end / the start: slowest key in the "
        "model and view %.3f / %.3f ms typed, %.3f / %.3f ms erased (target 1 ms); slowest repaint "
        "after a key %.1f ms; the document %s\n",
        typed.insertMs[0], typed.insertMs[1], typed.eraseMs[0], typed.eraseMs[1], typed.repaintMs,
        typed.typed ? "grew by five and came back at each" : "DID NOT CHANGE AS TYPED");
    std::fflush(stdout);

    struct Format {
        const char* name;
        SaveFormat format;
        std::vector<std::string> encoding;
        const char* target;
    };
    const Format formats[] = {
        {"UTF-8", SaveFormat::Utf8Text, {}, "0.8"},
        {"Windows-1252", SaveFormat::AnsiText, {"--encoding", "ansi"}, "0.9"}};
    for (auto const& format : formats) {
        auto const toolOutput = path("tool.txt");
        auto const saved = path("window.txt");
        std::vector<std::string> tool{LUMVEX_EXTRACT_TOOL};
        tool.insert(tool.end(), format.encoding.begin(), format.encoding.end());
        tool.insert(tool.end(), {"-o", toolOutput, input});
        Timed toolTime;
        Timed windowTime;
        for (int i = 0; i < turns; ++i) {
            toolTime = faster(toolTime, run(tool));
            windowTime =
                faster(windowTime, save(*window, QString::fromStdString(saved), format.format));
        }
        std::printf(
            "  save as %-12s window %.1f ms, processor %.1f ms; lumvex-extract%s -o %.1f ms, "
            "processor %.1f ms: %.2f x the tool's speed, %.2f x by processor time (target at "
            "least %s; the files %s)\n",
            format.name, windowTime.ms, windowTime.cpuMs,
            format.encoding.empty() ? "" : " --encoding ansi", toolTime.ms, toolTime.cpuMs,
            toolTime.ms / windowTime.ms, toolTime.cpuMs / windowTime.cpuMs, format.target,
            sameText(toolOutput, saved) ? "agree" : "DIFFER");
        std::fflush(stdout);
        std::remove(toolOutput.c_str());
        std::remove(saved.c_str());
    }
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    delete window;
    std::remove(input.c_str());
    return 0;
}
