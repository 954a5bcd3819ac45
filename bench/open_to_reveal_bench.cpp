// Time from "Öffne&n" to the revealed document, the longest gap between two event
// passes meanwhile, and how quickly the revealed document answers a keystroke, against
// the literal design (one append and one event pass per byte) on the 1 MB input.
//
// Runs on any Qt platform: offscreen (QT_QPA_PLATFORM=offscreen) for the program's own
// work, or on an X display such as Xvfb, where the document counts as revealed once the
// server has mapped and exposed its window, and where drawing goes through the server.
//
//   lumvex_open_bench [--no-literal] [MB ...]     (default sizes: 1 and 100 MB text)
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <string_view>
#include <vector>

#include <sys/resource.h>

#include "fixed_file_dialog.h"
#include "literal_scan.h"
#include "main_window/qt/form1.h"
#include "main_window/qt/icon_caching_style.h"
#include "main_window/qt/window_seams.h"
#include "output_document/qt/document_window.h"
#include "output_document/qt/document_window_output.h"
#include "output_document/qt/text_view.h"

using namespace lumvex;
using Clock = std::chrono::steady_clock;

namespace {

// Words and CR LF line ends, like a text file or the strings of a program.
std::string textLike(std::size_t size) {
    static const char* words[] = {"Datei ", "Text ",  "lesbar ",  "Lumvex ",      "0x1F ",
                                  "und ",   "Bytes ", "Zeichen ", "\xE4nderung ", "Kopf "};
    std::mt19937 random(1);
    std::string out;
    out.reserve(size + 16);
    std::size_t column = 0;
    while (out.size() < size) {
        auto const* word = words[random() % 10];
        out += word;
        column += std::strlen(word);
        if (column > 70) {
            out += "\r\n";
            column = 0;
        }
    }
    out.resize(size);
    return out;
}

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
    view.setCursorPosition(view.text().size() / 2);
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

struct Run {
    double openToRevealMs = 0;
    double cpuMs = 0;  // of this process: on a shared machine the wall clock says less
    double longestGapMs = 0;
    double keystrokeMs = 0;
};

double processCpuMs() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    auto const ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// On a display the window is there for the user once the server has mapped it and the
// first paint has gone out; the offscreen platform exposes it at once.
void waitUntilExposed(DocumentWindow& window) {
    auto* handle = window.windowHandle();
    while (handle != nullptr && !handle->isExposed()) {
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
    QApplication::processEvents();
}

Run openWithForm(const std::filesystem::path& input) {
    Form1 form;
    form.setFileDialog(std::make_unique<testing::FixedFileDialog>(input));
    form.show();
    QApplication::processEvents();
    Run run;
    {
        PassClock passes;
        auto const cpu = processCpuMs();
        auto const start = Clock::now();
        form.findChild<QAction*>(QStringLiteral("ÖffnenMnu"))->trigger();
        if (auto* window = shownDocument()) {
            waitUntilExposed(*window);
        }
        run.openToRevealMs =
            std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        run.cpuMs = processCpuMs() - cpu;
        run.longestGapMs = passes.longestMs();
    }
    if (auto* window = shownDocument()) {
        run.keystrokeMs = keystrokeMs(*window);
        delete window;
    }
    return run;
}

// The literal design on the same window: every byte appended alone, then an event pass.
double openLiterally(const std::filesystem::path& input) {
    Form1 form;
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
    std::printf(
        "%-34s open-to-reveal %9.1f ms (cpu %8.1f ms)   longest event gap %6.1f ms   "
        "keystroke %6.2f ms\n",
        what, run.openToRevealMs, run.cpuMs, run.longestGapMs, run.keystrokeMs);
}

// The offscreen platform that stands in for a display notes each window call it lacks
// (raise, size hints) on stderr; a real display has them. Those notes are left out.
void dropOffscreenNotes(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (!text.startsWith(QLatin1String("This plugin does not support"))) {
        std::fputs(qPrintable(qFormatLogMessage(type, context, text) + QLatin1Char('\n')), stderr);
    }
}

}  // namespace

int main(int argc, char* argv[]) {
    qInstallMessageHandler(dropOffscreenNotes);
    QApplication application(argc, argv);
    useIconCachingStyle();  // as the program does
    bool literal = true;
    std::vector<std::size_t> megabytes;
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]) == "--no-literal") {
            literal = false;
        } else {
            megabytes.push_back(std::strtoull(argv[i], nullptr, 10));
        }
    }
    bool const sizesGiven = !megabytes.empty();
    if (!sizesGiven) {
        megabytes = {1, 100};
    }
    std::printf("platform: %s\n", qPrintable(QGuiApplication::platformName()));
    QTemporaryDir folder;
    auto const small = write(folder, "text-1mb.txt", textLike(1 << 20));
    openWithForm(small);  // warm up: fonts and styles load on first use, for both designs
    Run fastSmall;
    for (auto const size : megabytes) {
        char label[64];
        if (size == 1) {
            fastSmall = medianOf(15, [&] { return openWithForm(small); });
            std::snprintf(label, sizeof label, "1 MB text-like (median of 15)");
            print(label, fastSmall);
            continue;
        }
        auto const input = write(folder, "text.txt", textLike(size << 20));
        std::snprintf(label, sizeof label, "%zu MB text-like", size);
        print(label, openWithForm(input));
        std::filesystem::remove(input);
    }
    if (!sizesGiven) {
        print("5 MB without line breaks",
              openWithForm(write(folder, "binary-5mb-no-breaks.bin", oneLongLine(5u << 20))));
    }
    if (literal && fastSmall.openToRevealMs > 0) {
        auto const literalMs = openLiterally(small);
        std::printf("%-34s open-to-reveal %9.1f ms\n", "1 MB text-like, literal design", literalMs);
        std::printf("ratio literal / fast on 1 MB: %.0f x (target: at least 1000 x)\n",
                    literalMs / fastSmall.openToRevealMs);
    }
    return 0;
}
