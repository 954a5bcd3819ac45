#include "qt/document_window/document_window.h"
#include "qt/document_window/status_note.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <QtTest>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <functional>
#include <mutex>
#include <thread>

#include "hidden_document_window.h"
#include "loaded_text.h"
#include "qt/document_window/document_window_output.h"
#include "qt/document_window/task_progress.h"
#include "qt/text_view/text_view.h"
#include "zip_entries.h"

using namespace lumvex;
using testing::wholeText;

namespace {

// Answers the window's questions from a script and remembers what it was asked.
class ScriptedDialogs final : public DocumentDialogs {
  public:
    SaveChoice askSaveChanges(const QString& name) override {
        asked << "save? " + name;
        return saveChoice;
    }
    bool confirmLossySave(std::size_t count, SaveFormat) override {
        asked << QString("lossy %1").arg(count);
        return acceptLossy;
    }
    std::optional<SaveTarget> chooseSaveTarget(const SaveTarget& current) override {
        asked << "target";
        proposed = current;
        return target;
    }
    std::optional<std::size_t> askLineNumber(std::size_t, std::size_t) override {
        return std::nullopt;
    }
    std::optional<QFont> chooseFont(const QFont&) override { return std::nullopt; }
    void showError(const QString& message) override { asked << "error " + message; }

    QStringList asked;
    SaveChoice saveChoice = SaveChoice::Cancel;
    bool acceptLossy = false;
    std::optional<SaveTarget> target;
    SaveTarget proposed;  // what the last choice of a file started from
};

QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Reads a FIFO a little at a time on the window's own thread: a save into it can only
// go on while that thread processes events.
class SlowReader {
  public:
    explicit SlowReader(const QByteArray& fifo) : fd(::open(fifo, O_RDONLY | O_NONBLOCK)) {
        ticks.setInterval(2);
        QObject::connect(&ticks, &QTimer::timeout, [this] {
            char chunk[16384];
            auto const got = ::read(fd, chunk, sizeof chunk);
            if (got > 0) {
                bytes.append(chunk, got);
            }
            ++count;
        });
        ticks.start();
    }
    ~SlowReader() { ::close(fd); }
    SlowReader(const SlowReader&) = delete;
    SlowReader& operator=(const SlowReader&) = delete;

    int fd;
    QTimer ticks;
    QByteArray bytes;
    int count = 0;
};

// Drains a pipe or a socket once `after` has passed, unless dropped before: a save that
// was to stop without anyone reading still ends if it does not, and the test fails instead
// of hanging. `open` gives the descriptor to read, which is closed here.
class LateReader {
  public:
    LateReader(std::function<int()> open, std::chrono::milliseconds after)
        : thread([open = std::move(open), after](std::stop_token stop) {
              std::mutex mutex;
              std::condition_variable_any never;
              std::unique_lock lock(mutex);
              never.wait_for(lock, stop, after, [] { return false; });
              if (stop.stop_requested()) {
                  return;
              }
              int const fd = open();
              char chunk[65536];
              pollfd ready{fd, POLLIN, 0};
              QDeadlineTimer const enough(5000);
              while (fd >= 0 && !enough.hasExpired()) {
                  if (::poll(&ready, 1, 10) == 1) {
                      static_cast<void>(::read(fd, chunk, sizeof chunk));
                  }
              }
              ::close(fd);
          }) {}

  private:
    std::jthread thread;
};

// The program that saves until a signal ends it, with its standard output read here. It is
// started with fork and exec: the thread sanitizer cannot follow QProcess's vfork-style start.
class SaveDriver {
  public:
    SaveDriver(const QString& target, std::size_t units) {
        int ends[2] = {-1, -1};
        if (::pipe2(ends, O_CLOEXEC) != 0) {
            return;
        }
        QByteArray const program = LUMVEX_SIGNALLED_SAVE_DRIVER;
        auto const name = QFile::encodeName(target);
        auto const count = QByteArray::number(qulonglong(units));
        pid = ::fork();
        if (pid == 0) {
            ::dup2(ends[1], STDOUT_FILENO);
            ::execl(program.constData(), program.constData(), name.constData(), count.constData(),
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(ends[1]);
        output = ends[0];
    }
    ~SaveDriver() {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            wait();
        }
        if (output >= 0) {
            ::close(output);
        }
    }
    SaveDriver(const SaveDriver&) = delete;
    SaveDriver& operator=(const SaveDriver&) = delete;

    // The next line it printed, without its end; empty at its end or after two minutes.
    QByteArray readLine() {
        QByteArray line;
        char c = 0;
        pollfd ready{output, POLLIN, 0};
        while (::poll(&ready, 1, 120000) == 1 && ::read(output, &c, 1) == 1 && c != '\n') {
            line += c;
        }
        return line;
    }

    // How it ended, as waitpid tells.
    int wait() {
        int status = 0;
        if (pid > 0 && ::waitpid(pid, &status, 0) == pid) {
            pid = -1;
        }
        return status;
    }

    pid_t pid = -1;

  private:
    int output = -1;
};

// Whether the process is stopped, as the kernel shows it.
bool stopped(pid_t pid) {
    QFile status(QString("/proc/%1/stat").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) {
        return false;
    }
    auto const line = status.readAll();
    auto const state = line.lastIndexOf(')') + 2;  // after the name, which may hold blanks
    return state > 1 && state < line.size() && line[state] == 'T';
}

QStringList temporaryFiles(const QString& folder) {
    return QDir(folder).entryList({".lumvex-*"}, QDir::Hidden | QDir::Files);
}

// Qt's file dialog keeps its folder and column widths in the user's settings: the tests
// keep theirs apart, and start from none.
void useFreshDialogSettings() {
    QStandardPaths::setTestModeEnabled(true);
    QFile::remove(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                  "/QtProject.conf");
}

}  // namespace

class DocumentWindowTest : public QObject {
    Q_OBJECT

  private:
    QTemporaryDir folder;
    QPointer<DocumentWindow> window;
    ScriptedDialogs* dialogs = nullptr;

    // A document as the open command leaves it: created hidden, filled, revealed.
    void openDocument(std::u16string_view content) {
        DocumentWindowFactory factory;
        auto created = factory.createDocument();
        QVERIFY(created.status.ok());
        QVERIFY(created.document->append(content).ok());
        window = hiddenDocumentWindow();
        QVERIFY(window);
        auto scripted = std::make_unique<ScriptedDialogs>();
        dialogs = scripted.get();
        window->setDialogs(std::move(scripted));
        QVERIFY(created.document->reveal().ok());
    }

    // Waits for the save that `started` says began; true when it saved.
    bool finishSave(bool started) {
        if (!started) {
            return false;
        }
        QSignalSpy finished(window.data(), &DocumentWindow::saveFinished);
        return finished.wait(60000) && finished.takeFirst().at(0).toBool();
    }

    QAction* action(const QString& text) {
        for (auto* candidate : window->findChildren<QAction*>()) {
            if (candidate->text() == text) {
                return candidate;
            }
        }
        return nullptr;
    }

  private slots:
    void initTestCase() { useFreshDialogSettings(); }

    void cleanup() { delete window.data(); }

    void hiddenUntilRevealedAndDiscardedIfNever() {
        DocumentWindowFactory factory;
        auto created = factory.createDocument();
        QPointer<DocumentWindow> hidden;
        for (auto* widget : QApplication::topLevelWidgets()) {
            if (auto* candidate = qobject_cast<DocumentWindow*>(widget)) {
                hidden = candidate;
            }
        }
        QVERIFY(hidden && !hidden->isVisible());
        QVERIFY(created.document->append(u"abc").ok());
        created.document.reset();
        QVERIFY(!hidden);  // never revealed: gone with its output
    }

    void revealShowsTheFilledTextWithNothingToUndo() {
        openDocument(u"Text");
        QVERIFY(window->isVisible());
        QCOMPARE(wholeText(window->editor().document()), u"\nText");
        QVERIFY(!window->editor().canUndo());
        QVERIFY(!action("&Rückgängig")->isEnabled());
        QVERIFY(window->hasUnsavedContent());
    }

    // Text written in place, as the scan does with a document in memory, arrives as if
    // appended, line index included.
    void textWrittenInPlaceArrivesAsAppended() {
        DocumentWindowFactory factory;
        auto created = factory.createDocument();
        auto& document = *created.document;
        document.expectMore(1000);
        QVERIFY(document.append(u"eins\r").ok());
        auto const room = document.roomAtEnd(6);
        QVERIFY(room.size() >= 6);
        std::u16string_view const more = u"\nzwei\r";
        std::copy(more.begin(), more.end(), room.begin());
        QVERIFY(document.appendWritten(more.size()).ok());
        QVERIFY(document.reveal().ok());
        for (auto* widget : QApplication::topLevelWidgets()) {
            if (auto* candidate = qobject_cast<DocumentWindow*>(widget)) {
                window = candidate;
            }
        }
        QVERIFY(window);
        QCOMPARE(wholeText(window->editor().document()), u"\neins\r\nzwei\r");
        QCOMPARE(window->editor().rowCount(), 4u);  // "", "eins", "zwei", ""
    }

    // Scanned text is in no file yet, whichever way the scan put it in: closing asks.
    void scannedTextCountsAsUnsavedHoweverItCame_data() {
        QTest::addColumn<QString>("way");
        QTest::newRow("appended") << "append";
        QTest::newRow("written in place") << "room";
        QTest::newRow("kept as bytes") << "bytes";
    }

    void scannedTextCountsAsUnsavedHoweverItCame() {
        QFETCH(QString, way);
        DocumentWindowFactory factory;
        auto created = factory.createDocument();
        auto& document = *created.document;
        if (way == "append") {
            QVERIFY(document.append(u"abc").ok());
        } else if (way == "room") {
            std::ranges::copy(std::u16string_view(u"abc"), document.roomAtEnd(3).begin());
            QVERIFY(document.appendWritten(3).ok());
        } else {
            std::ranges::copy(std::string_view("abc"), document.byteRoomAtEnd(3).begin());
            QVERIFY(document.appendWrittenBytes(3).ok());
        }
        window = hiddenDocumentWindow();
        QVERIFY(window);
        auto scripted = std::make_unique<ScriptedDialogs>();
        dialogs = scripted.get();
        window->setDialogs(std::move(scripted));
        QVERIFY(document.reveal().ok());
        QCOMPARE(wholeText(window->editor().document()), u"\nabc");
        QVERIFY(window->hasUnsavedContent());
        QVERIFY(window->isWindowModified());
        QVERIFY(!window->close());
        QCOMPARE(dialogs->asked, QStringList{"save? " + window->documentName()});
    }

    // Rows per line at and around the width of a wrapped row, and the widest line once
    // wrapping is off.
    // The note on how the scan ended is never cut off: it takes the lines it needs at
    // each width, and gives them back when the window grows again.
    void scanNoteShowsWholeAtAnyWidth() {
        openDocument(u"abc");
        auto const note = QStringLiteral(
            "Gelesen: Byte 1.537 bis 1.539 von 51.540, 3 Zeichen übernommen, beendet beim "
            "NUL-Byte an Position 1.540. „Footer entfernen“ hat das Lesen dort beendet.");
        window->showScanNote(note);
        auto* label = window->statusBar()->findChild<StatusNote*>();
        QVERIFY(label);
        QCOMPARE(window->scanNote(), note);
        // The lines the text takes at the label's width, as the font sets them.
        auto const neededHeight = [&] {
            return label->fontMetrics()
                .boundingRect(QRect(0, 0, label->contentsRect().width(), 10000),
                              Qt::AlignLeft | Qt::TextWordWrap, note)
                .height();
        };
        int lines[3] = {};
        int const widths[] = {420, 1400, 800};
        for (int i = 0; i < 3; ++i) {
            window->resize(widths[i], 400);
            // All its lines, and no empty one: the note gives back what it no longer needs.
            QTRY_VERIFY(label->width() > widths[i] / 2 &&
                        label->contentsRect().height() >= neededHeight() &&
                        label->contentsRect().height() <
                            neededHeight() + label->fontMetrics().lineSpacing() &&
                        label->geometry().bottom() < window->statusBar()->height());
            lines[i] = neededHeight() / label->fontMetrics().lineSpacing();
        }
        QVERIFY2(
            lines[0] > lines[2] && lines[2] > lines[1] && lines[1] == 1,
            qPrintable(QStringLiteral("lines %1 %2 %3").arg(lines[0]).arg(lines[1]).arg(lines[2])));
    }

    void layoutCountsRowsPerLine() {
        openDocument(u"");
        auto const width = window->editor().rowWidth();
        delete window.data();
        QVERIFY(width > 2);
        struct Line {
            std::size_t length;
            const char16_t* end;
        };
        std::u16string text;
        std::size_t rows = 1;  // the empty first paragraph
        std::size_t longest = 0;
        auto const lines = {
            Line{width - 1, u"\n"},   Line{width, u"\r\n"},       Line{width + 1, u"\r"},
            Line{2 * width, u"\r\n"}, Line{2 * width + 1, u"\n"}, Line{0, u"\n"},
            Line{width, u""}};
        for (auto [length, end] : lines) {
            text += std::u16string(length, u'w') + end;
            rows += std::max<std::size_t>(1, (length + width - 1) / width);
            longest = std::max(longest, length);
        }
        openDocument(text);
        auto& view = window->editor();
        QCOMPARE(view.rowWidth(), width);
        QCOMPARE(view.rowCount(), rows);
        view.setWordWrap(false);
        QCOMPARE(view.rowCount(), 1 + lines.size());
        QCOMPARE(view.horizontalScrollBar()->maximum(), static_cast<int>(longest + 1 - width));
    }

    void typingUndoAndRedo() {
        openDocument(u"ab");
        auto& view = window->editor();
        view.setCursorPosition(3);
        QTest::keyClicks(&view, "xyz");
        QCOMPARE(wholeText(view.document()), u"\nabxyz");
        QTest::keyClick(&view, Qt::Key_Tab);
        QCOMPARE(wholeText(view.document()), u"\nabxyz\t");
        QTest::keyClick(&view, Qt::Key_Backspace);
        QTest::keyClick(&view, Qt::Key_Backspace);
        QCOMPARE(wholeText(view.document()), u"\nabxy");
        QVERIFY(action("&Rückgängig")->isEnabled());
        view.undo();
        QCOMPARE(wholeText(view.document()), u"\nabxyz");
        view.undo();
        QCOMPARE(wholeText(view.document()), u"\nabxyz\t");
        view.undo();  // the typing was one step
        QCOMPARE(wholeText(view.document()), u"\nab");
        QVERIFY(!view.canUndo());
        view.redo();
        QCOMPARE(wholeText(view.document()), u"\nabxyz\t");
    }

    void wordWiseMovesAndErasing() {
        openDocument(u"Eins  zwei, drei\r\nvier");
        auto& view = window->editor();
        view.setCursorPosition(1);
        for (std::size_t expected : {7u, 11u, 13u, 19u, 23u, 23u}) {
            QTest::keyClick(&view, Qt::Key_Right, Qt::ControlModifier);
            QCOMPARE(view.cursorPosition(), expected);
        }
        for (std::size_t expected : {19u, 13u, 11u, 7u, 1u, 0u}) {
            QTest::keyClick(&view, Qt::Key_Left, Qt::ControlModifier);
            QCOMPARE(view.cursorPosition(), expected);
        }
        view.setCursorPosition(1);
        QTest::keyClick(&view, Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(view.selectedText(), u"Eins  ");

        view.setCursorPosition(11);
        QTest::keyClick(&view, Qt::Key_Backspace, Qt::ControlModifier);
        QCOMPARE(wholeText(view.document()), u"\nEins  , drei\r\nvier");
        view.setCursorPosition(1);
        QTest::keyClick(&view, Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(wholeText(view.document()), u"\n, drei\r\nvier");
        view.undo();
        view.undo();
        QCOMPARE(wholeText(view.document()), u"\nEins  zwei, drei\r\nvier");
    }

    void doubleClickSelectsAWord() {
        openDocument(u"Eins  zwei, drei");
        auto& view = window->editor();
        // Row 1 holds the line; its ninth cell is the "e" of "zwei".
        auto const x = 4 + 8.5 * QFontMetricsF(view.font()).horizontalAdvance(QLatin1Char('M'));
        auto const y = QFontMetrics(view.font()).lineSpacing() * 3 / 2;
        QTest::mouseDClick(view.viewport(), Qt::LeftButton, {},
                           QPoint(static_cast<int>(x), static_cast<int>(y)));
        QCOMPARE(view.selectedText(), u"zwei");
    }

    void editingInsideAVeryLongLine() {
        std::u16string line(5'000'000, u'q');
        openDocument(line);
        auto& view = window->editor();
        view.setCursorPosition(2'500'000);
        QTest::keyClick(&view, Qt::Key_Return);
        QTest::keyClicks(&view, "Z");
        QCOMPARE(view.document().copy(2'499'999, 4), u"q\nZq");
        QTest::keyClick(&view, Qt::Key_Up);
        QTest::keyClick(&view, Qt::Key_End);
        QCOMPARE(view.cursorPosition(), 2'500'000u);
    }

    void cutCopyPasteSelectAll() {
        openDocument(u"eins zwei");
        auto& view = window->editor();
        view.selectAll();
        view.copy();
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("\neins zwei"));
        view.setCursorPosition(1);
        view.setCursorPosition(5, true);
        view.cut();
        QCOMPARE(wholeText(view.document()), u"\n zwei");
        view.setCursorPosition(view.document().size());
        view.paste();
        QCOMPARE(wholeText(view.document()), u"\n zweieins");
    }

    // As in the context menu, the menu's entries that act on the selection are off
    // without one, so that Strg+X never seems to cut nothing.
    void selectionEntriesNeedASelection() {
        openDocument(u"eins zwei");
        QList<QAction*> entries;
        for (auto* action : window->menuBar()->actions()[1]->menu()->actions()) {
            for (auto const* name : {"&Ausschneiden", "&Kopieren", "&Löschen"}) {
                if (action->text().startsWith(QString::fromUtf8(name))) {
                    entries << action;
                }
            }
        }
        QCOMPARE(entries.size(), 3);
        auto const enabled = [&] {
            QList<bool> states;
            for (auto* action : entries) {
                states << action->isEnabled();
            }
            return states;
        };
        QCOMPARE(enabled(), QList<bool>({false, false, false}));
        window->editor().select(1, 5);
        QCOMPARE(enabled(), QList<bool>({true, true, true}));
        window->editor().setCursorPosition(3);
        QCOMPARE(enabled(), QList<bool>({false, false, false}));
    }

    void lossySaveQuestionCountsInTheRightNumber_data() {
        QTest::addColumn<qulonglong>("count");
        QTest::addColumn<QString>("question");
        QTest::newRow("one") << 1ull
                             << "Das Dokument enthält 1 Zeichen, das im Format Text "
                                "(Windows-1252) nicht gespeichert werden kann. Es wird durch ein "
                                "Ersatzzeichen ersetzt.";
        QTest::newRow("two") << 2ull
                             << "Das Dokument enthält 2 Zeichen, die im Format Text "
                                "(Windows-1252) nicht gespeichert werden können. Sie werden "
                                "durch ein Ersatzzeichen ersetzt.";
        QTest::newRow("thousands") << 12345ull
                                   << "Das Dokument enthält 12.345 Zeichen, die im Format Text "
                                      "(Windows-1252) nicht gespeichert werden können. Sie werden "
                                      "durch ein Ersatzzeichen ersetzt.";
    }

    void lossySaveQuestionCountsInTheRightNumber() {
        QFETCH(qulonglong, count);
        QFETCH(QString, question);
        QCOMPARE(lossySaveQuestion(count, SaveFormat::AnsiText), question);
    }

    // „Speichern unter…“ of a new document starts beside the file it was read from, and
    // Qt's dialog shows its columns whole there.
    void saveAsStartsBesideTheSourceFile() {
        QTemporaryDir source;
        writeFile(source.filePath("eingabe.bin"), QByteArray(101, 'x'));
        DocumentWindowFactory factory;
        auto created = factory.createDocument();
        created.document->setSource(source.filePath("eingabe.bin").toStdString());
        QVERIFY(created.document->append(u"Text").ok());
        window = hiddenDocumentWindow();
        auto scripted = std::make_unique<ScriptedDialogs>();
        dialogs = scripted.get();
        window->setDialogs(std::move(scripted));
        QVERIFY(created.document->reveal().ok());
        QVERIFY(!window->saveAs());
        auto const proposal = QString::fromStdString(dialogs->proposed.path);
        QCOMPARE(proposal, source.filePath(window->documentName() + ".txt"));

        QString folderShown;
        QStringList cut;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            folderShown = dialog->directory().path();
            auto* files = dialog->findChild<QFileSystemModel*>();
            auto* tree = dialog->findChild<QTreeView*>("treeView");
            auto const folder = files->index(source.path());
            QTest::qWaitFor([&] { return files->rowCount(folder) == 1; });
            for (int column = 1; column < 4; ++column) {
                auto const text = files->index(0, column, folder).data().toString();
                auto const margins =
                    2 *
                    (tree->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, tree) + 1);
                if (tree->fontMetrics().horizontalAdvance(text) + margins >
                    tree->columnWidth(column)) {
                    cut << text;
                }
            }
            dialog->reject();
        });
        QtDocumentDialogs(window).chooseSaveTarget(dialogs->proposed);
        QCOMPARE(folderShown, source.path());
        QCOMPARE(cut, QStringList());
    }

    // A scan that kept nothing leaves nothing to lose: the window closes without asking.
    void emptyScanResultClosesWithoutAQuestion() {
        openDocument(u"");
        QVERIFY(!window->hasUnsavedContent());
        QVERIFY(!window->isWindowModified());
        window->close();
        QCOMPARE(dialogs->asked, QStringList());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(window.isNull());
    }

    // Undoing back to the text as saved, or as a scan that kept nothing left it, makes the
    // document unchanged: no mark in the title, no question when it closes.
    void undoBackToTheSavedTextClosesWithoutAQuestion_data() {
        QTest::addColumn<QString>("scanned");
        QTest::newRow("saved") << "abc";
        QTest::newRow("a scan that kept nothing") << "";
    }

    void undoBackToTheSavedTextClosesWithoutAQuestion() {
        QFETCH(QString, scanned);
        openDocument(scanned.toStdU16String());
        if (!scanned.isEmpty()) {
            auto const path = folder.filePath("undone.txt");
            QVERIFY(finishSave(window->saveTo({path.toStdString(), SaveFormat::Utf8Text})));
        }
        auto& view = window->editor();
        view.setCursorPosition(view.document().size());
        QTest::keyClicks(&view, "xy");
        QVERIFY(window->hasUnsavedContent());
        QVERIFY(window->isWindowModified());
        view.undo();
        QVERIFY(!window->hasUnsavedContent());
        QVERIFY(!window->isWindowModified());
        window->close();
        QCOMPARE(dialogs->asked, QStringList());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(window.isNull());
    }

    // Strg+Y redoes as well as the platform's own redo key.
    void redoWithStrgYAndSaveAsWithStrgUmschaltS() {
        openDocument(u"");
        window->show();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        auto& view = window->editor();
        view.setCursorPosition(1);
        QTest::keyClicks(&view, "ab");
        QTest::keyClick(&view, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(wholeText(view.document()), u"\n");
        QTest::keyClick(&view, Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(wholeText(view.document()), u"\nab");
        QTest::keyClick(&view, Qt::Key_Z, Qt::ControlModifier);
        QTest::keyClick(&view, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(wholeText(view.document()), u"\nab");
        // Strg+Umschalt+S asks where to save, as "Speichern unter…" does, and types nothing.
        QTest::keyClick(&view, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(dialogs->asked, QStringList{"target"});
        QCOMPARE(wholeText(view.document()), u"\nab");
    }

    // The close prompt answers to its access keys and to Esc.
    void closePromptAccessKeys_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("choice");
        QTest::newRow("Alt+S") << int(Qt::Key_S) << int(Qt::AltModifier) << int(SaveChoice::Save);
        QTest::newRow("Alt+N") << int(Qt::Key_N) << int(Qt::AltModifier)
                               << int(SaveChoice::Discard);
        QTest::newRow("Esc") << int(Qt::Key_Escape) << int(Qt::NoModifier)
                             << int(SaveChoice::Cancel);
    }

    void closePromptAccessKeys() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, choice);
        QWidget owner;
        owner.show();
        QtDocumentDialogs dialogs(&owner);
        QStringList buttons;
        QTimer::singleShot(0, &owner, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            QVERIFY(QTest::qWaitForWindowActive(box));
            for (auto* button : box->buttons()) {
                buttons << button->text();
            }
            QTest::keyClick(box, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        });
        QCOMPARE(int(dialogs.askSaveChanges("Dokument1")), choice);
        buttons.sort();
        QCOMPARE(buttons, (QStringList{"&Nicht speichern", "&Speichern", "Abbrechen"}));
    }

    void saveRoundTrips_data() {
        QTest::addColumn<int>("format");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("utf-8") << int(SaveFormat::Utf8Text)
                               << QByteArray("\n\xC3\xA4 \xE2\x82\xAC\r\n");
        QTest::newRow("windows-1252") << int(SaveFormat::AnsiText) << QByteArray("\n\xE4 \x80\r\n");
    }

    void saveRoundTrips() {
        QFETCH(int, format);
        QFETCH(QByteArray, expected);
        openDocument(u"\u00E4 \u20AC\r\n");
        auto const path = folder.filePath("saved.txt");
        dialogs->target = SaveTarget{path.toStdString(), SaveFormat(format)};
        QVERIFY(finishSave(window->save()));
        QCOMPARE(readFile(path), expected);
        QVERIFY(!window->hasUnsavedContent());
        QVERIFY(window->windowTitle().startsWith("saved.txt"));
        // A second save goes to the same file without asking.
        QTest::keyClicks(&window->editor(), "x");
        QVERIFY(finishSave(window->save()));
        QCOMPARE(dialogs->asked, QStringList{"target"});
        QCOMPARE(readFile(path).size(), expected.size() + 1);
    }

    // One character that Windows-1252 lacks is one "?" and is asked about as one, also
    // beyond the BMP where it takes two UTF-16 units.
    void windows1252SaveCountsCharactersNotUnits() {
        openDocument(u"a\U0001F600b");
        dialogs->acceptLossy = true;
        auto const path = folder.filePath("emoji.txt");
        dialogs->target = SaveTarget{path.toStdString(), SaveFormat::AnsiText};
        QVERIFY(finishSave(window->save()));
        QCOMPARE(dialogs->asked, (QStringList{"target", "lossy 1"}));
        QCOMPARE(readFile(path), QByteArray("\na?b"));
        QVERIFY(lossySaveQuestion(1, SaveFormat::AnsiText)
                    .startsWith("Das Dokument enthält 1 Zeichen, das"));
    }

    void openDocumentWithControlsAsksFirst() {
        openDocument(
            u"a\x01"
            u"b\x02");
        auto const path = folder.filePath("doc.odt");
        dialogs->acceptLossy = false;
        QVERIFY(!finishSave(window->saveTo({path.toStdString(), SaveFormat::OpenDocument})));
        QCOMPARE(dialogs->asked, QStringList{"lossy 2"});
        QVERIFY(!QFile::exists(path));
        dialogs->acceptLossy = true;
        QVERIFY(finishSave(window->saveTo({path.toStdString(), SaveFormat::OpenDocument})));
        auto const saved = readFile(path);
        QVERIFY(saved.startsWith("PK\x03\x04"));
        auto const zip = testing::readZipEntries(saved.toStdString());
        QVERIFY(zip.faults.empty());
        QVERIFY(zip.entries.at("content.xml")
                    .find("<text:p>a\xEF\xBF\xBD"
                          "b\xEF\xBF\xBD</text:p>") != std::string::npos);
    }

    // A save into a pipe that the window's own thread drains: it can only end if events
    // are processed meanwhile. The text typed and replaced during the save stays in the
    // document and out of the file, and a second save is refused.
    void savingLeavesTheWindowAtWorkAndWritesTheTextAsItWas() {
        std::u16string const text(std::size_t{3} << 20, u'a');
        openDocument(text);
        auto const fifo = QFile::encodeName(folder.filePath("slow"));
        QVERIFY(::mkfifo(fifo, 0600) == 0);
        SlowReader reader(fifo);
        QVERIFY(window->saveTo({folder.filePath("slow").toStdString(), SaveFormat::Utf8Text}));
        QSignalSpy finished(window.data(), &DocumentWindow::saveFinished);
        QVERIFY(window->isSaving());
        QVERIFY(!action("&Speichern")->isEnabled());
        QVERIFY(!action("Speichern &unter…")->isEnabled());
        QVERIFY(
            !window->saveTo({folder.filePath("other.txt").toStdString(), SaveFormat::Utf8Text}));
        QCOMPARE(window->statusBar()->currentMessage(),
                 QString("Das Dokument wird gerade gespeichert."));
        auto& view = window->editor();
        view.setCursorPosition(1);
        QTest::keyClicks(&view, "vorne ");
        view.selectAll();
        QTest::keyClicks(&view, "alles neu");
        QCOMPARE(wholeText(view.document()), u"alles neu");
        auto& bar = window->saveProgress().bar();
        QSet<int> shown;
        QDeadlineTimer const deadline(60000);
        while (finished.isEmpty() && !deadline.hasExpired()) {
            shown << bar.value();
            QTest::qWait(5);
        }
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.takeFirst().at(0).toBool(), true);
        QVERIFY(reader.count > 10);
        // Moving: seen somewhere between empty and full while the text was written.
        QVERIFY2(std::any_of(shown.begin(), shown.end(),
                             [&](int v) { return v > bar.minimum() && v < bar.maximum(); }),
                 qPrintable(QString("values seen: %1").arg(shown.size())));
        QTRY_COMPARE(reader.bytes.size(), qsizetype(text.size() + 1));
        QVERIFY(reader.bytes == QByteArray(1, '\n') + QByteArray(qsizetype(text.size()), 'a'));
        QVERIFY(window->hasUnsavedContent());
        QCOMPARE(wholeText(view.document()), u"alles neu");
        QVERIFY(action("&Speichern")->isEnabled());
    }

    // "Abbrechen" by mouse right away, and by its access key once the bar shows: the file
    // that stood there stays byte for byte, and nothing else is left in the folder.
    void cancelKeepsTheEarlierFile() {
        openDocument(std::u16string(std::size_t{32} << 20, u'x'));
        QTemporaryDir here;
        auto const path = here.filePath("kept.txt");
        QByteArray const earlier("earlier\0\xFF", 9);
        writeFile(path, earlier);
        QVERIFY(window->saveTo({path.toStdString(), SaveFormat::Utf8Text}));
        window->saveProgress().cancelButton().click();
        QVERIFY(!finishSave(true));
        QCOMPARE(readFile(path), earlier);
        QCOMPARE(temporaryFiles(here.path()), QStringList());
        QVERIFY(window->hasUnsavedContent());
        QVERIFY(window->statusBar()->currentMessage().startsWith("Speichern abgebrochen."));

        auto const fifo = QFile::encodeName(here.filePath("slow"));
        QVERIFY(::mkfifo(fifo, 0600) == 0);
        SlowReader reader(fifo);
        QVERIFY(window->saveTo({here.filePath("slow").toStdString(), SaveFormat::Utf8Text}));
        auto& progress = window->saveProgress();
        QTRY_VERIFY(progress.isVisible());
        QCOMPARE(progress.cancelButton().text(), QString("Abb&rechen"));
        QTest::keyClick(window.data(), Qt::Key_R, Qt::AltModifier);
        QVERIFY(!finishSave(true));
        QVERIFY(!progress.isVisible());
        QVERIFY(reader.bytes.size() < qsizetype(32) << 20);
    }

    // Closing while it saves waits for the save; what was typed meanwhile is asked about.
    // A pipe that nobody opens, or whose reader stops reading, holds a save as long as it
    // likes; "Abbrechen" ends the wait, and the window can close.
    void cancelEndsTheWaitForAPipe_data() {
        QTest::addColumn<bool>("readerOpens");
        QTest::newRow("no reader") << false;
        QTest::newRow("a reader that reads nothing") << true;
    }
    void cancelEndsTheWaitForAPipe() {
        QFETCH(bool, readerOpens);
        openDocument(std::u16string(std::size_t{4} << 20, u'x'));
        QTemporaryDir here;
        auto const fifo = QFile::encodeName(here.filePath("pipe"));
        QVERIFY(::mkfifo(fifo, 0600) == 0);
        int const reader = readerOpens ? ::open(fifo, O_RDONLY | O_NONBLOCK) : -1;
        QVERIFY(window->saveTo({here.filePath("pipe").toStdString(), SaveFormat::Utf8Text}));
        QTRY_VERIFY(window->saveProgress().isVisible());
        QTest::qWait(100);
        QVERIFY(window->isSaving());
        window->saveProgress().cancelButton().click();
        QVERIFY(!finishSave(true));
        QVERIFY(window->statusBar()->currentMessage().startsWith("Speichern abgebrochen."));
        if (reader >= 0) {
            ::close(reader);
        }
        dialogs->saveChoice = SaveChoice::Discard;
        QVERIFY(window->close());
    }

    // A window that goes while it saves stops the save at once: it does not wait for a
    // reader who never comes or never reads, for the answer to its question, or for the
    // rest of a large file. What stood at the target stays, and no temporary file.
    void droppedWindowStopsItsSave_data() {
        QTest::addColumn<QString>("target");
        for (auto const* target : {"pipe without a reader", "pipe whose reader reads nothing",
                                   "socket whose reader reads nothing", "file", "question"}) {
            QTest::newRow(target) << QString(target);
        }
    }

    void droppedWindowStopsItsSave() {
        QFETCH(QString, target);
        QTemporaryDir here;
        auto path = here.filePath("kept.txt");
        QByteArray const earlier("earlier");
        int idleReader = -1;
        int writingEnd = -1;
        std::function<int()> readerLater;
        if (target.startsWith("pipe")) {
            path = here.filePath("pipe");
            auto const fifo = QFile::encodeName(path);
            QVERIFY(::mkfifo(fifo, 0600) == 0);
            if (target.contains("reads nothing")) {
                idleReader = ::open(fifo, O_RDONLY | O_NONBLOCK);
            }
            readerLater = [fifo] { return ::open(fifo, O_RDONLY | O_NONBLOCK); };
        } else if (target.startsWith("socket")) {
            int ends[2] = {-1, -1};
            QVERIFY(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) == 0);
            path = QString("/proc/self/fd/%1").arg(ends[0]);  // as "/dev/stdout" can be
            idleReader = ends[1];
            writingEnd = ends[0];
            readerLater = [reading = ends[1]] { return ::dup(reading); };
        } else {
            writeFile(path, earlier);
        }
        LateReader const rescue(
            readerLater ? readerLater : [] { return -1; }, std::chrono::seconds(10));
        if (target == "question") {
            // Windows-1252 lacks it: the save waits for the window to ask.
            openDocument(u"\U0001F600");
            QVERIFY(window->saveTo({path.toStdString(), SaveFormat::AnsiText}));
            std::this_thread::sleep_for(std::chrono::milliseconds(50));  // no events: unasked
        } else {
            openDocument(std::u16string(std::size_t{32} << 20, u'x'));
            QVERIFY(window->saveTo({path.toStdString(), SaveFormat::Utf8Text}));
            if (readerLater) {
                QTest::qWait(200);  // waiting for the reader, or for room
            } else {
                // Writing: the temporary file is there, and the save takes far longer than
                // a look at the folder.
                QDeadlineTimer const patience(60000);
                while (temporaryFiles(here.path()).isEmpty() && !patience.hasExpired()) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
            }
        }
        QVERIFY(window->isSaving());
        QElapsedTimer took;
        took.start();
        delete window.data();
        QVERIFY2(took.elapsed() < 2000, qPrintable(QString("%1 ms").arg(took.elapsed())));
        ::close(idleReader);
        ::close(writingEnd);
        if (!readerLater) {
            QCOMPARE(readFile(path), earlier);
        }
        QCOMPARE(temporaryFiles(here.path()), QStringList());
    }

    // A save does not take lines from the text: the status bar keeps its height while the
    // progress shows, and what it says then is shown whole, not under "Speichern …".
    void statusBarKeepsItsHeightDuringASave() {
        openDocument(std::u16string(std::size_t{4} << 20, u'x'));
        window->showScanNote(QStringLiteral(
            "Gelesen: Byte 1.537 bis 1.539 von 51.540, 3 Zeichen übernommen, beendet beim "
            "NUL-Byte an Position 1.540."));
        window->resize(800, 500);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        auto* bar = window->statusBar();
        auto const height = bar->height();
        QVERIFY(height < 2 * bar->fontMetrics().lineSpacing());  // the note takes one line
        QTemporaryDir here;
        QVERIFY(::mkfifo(QFile::encodeName(here.filePath("pipe")), 0600) == 0);
        QVERIFY(window->saveTo({here.filePath("pipe").toStdString(), SaveFormat::Utf8Text}));
        QTRY_VERIFY(window->saveProgress().isVisible());
        // Every shown text in the bar, and whether it has the room it needs.
        auto const shownTexts = [bar] {
            QStringList texts;
            for (auto* label : bar->findChildren<QLabel*>()) {
                if (label->isVisible() && !label->text().isEmpty()) {
                    texts << label->text() +
                                 (label->width() < label->sizeHint().width() ? " (cut)" : "");
                }
            }
            return texts;
        };
        QTest::qWait(50);
        QCOMPARE(bar->height(), height);
        QCOMPARE(bar->currentMessage(), QString());
        QCOMPARE(shownTexts(), QStringList{"Speichern …"});

        QVERIFY(!window->close());
        QTest::qWait(50);
        QCOMPARE(bar->height(), height);
        QCOMPARE(bar->currentMessage(), QString());  // drawn over the other parts
        QCOMPARE(shownTexts(),
                 QStringList{"Das Fenster wird geschlossen, sobald das Speichern beendet ist."});

        window->saveProgress().cancelButton().click();
        QVERIFY(!finishSave(true));
        QVERIFY(window);
        QTRY_COMPARE(bar->height(), height);
        QVERIFY(window->scanNote().startsWith("Gelesen:"));
        dialogs->saveChoice = SaveChoice::Discard;
        QVERIFY(window->close());
    }

    void closingWhileSavingWaitsForTheSave_data() {
        QTest::addColumn<bool>("typeMeanwhile");
        QTest::newRow("nothing typed") << false;
        QTest::newRow("typed during the save") << true;
    }

    void closingWhileSavingWaitsForTheSave() {
        QFETCH(bool, typeMeanwhile);
        openDocument(std::u16string(std::size_t{8} << 20, u'x'));
        auto const path = folder.filePath(QString("closing-%1.txt").arg(typeMeanwhile));
        QVERIFY(window->saveTo({path.toStdString(), SaveFormat::Utf8Text}));
        if (typeMeanwhile) {
            QTest::keyClicks(&window->editor(), "y");
        }
        QVERIFY(!window->close());
        QVERIFY(window->isVisible());
        QTRY_VERIFY(!window || !window->isSaving());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(readFile(path).size(), (8 << 20) + 1);
        QCOMPARE(window.isNull(), !typeMeanwhile);
        if (typeMeanwhile) {
            QCOMPARE(dialogs->asked, QStringList{"save? " + QFileInfo(path).fileName()});
            QVERIFY(window->hasUnsavedContent());
        }
    }

    // The program ended by a signal while it saves: the signal ends it as before, the
    // earlier file stays byte for byte and the temporary file goes with the program.
    void signalDuringASaveLeavesNoTemporaryFile_data() {
        QTest::addColumn<int>("signal");
        QTest::addColumn<bool>("saving");
        QTest::newRow("TERM during a save") << int(SIGTERM) << true;
        QTest::newRow("INT during a save") << int(SIGINT) << true;
        QTest::newRow("HUP during a save") << int(SIGHUP) << true;
        QTest::newRow("TERM with nothing to save") << int(SIGTERM) << false;
    }

    void signalDuringASaveLeavesNoTemporaryFile() {
        QFETCH(int, signal);
        QFETCH(bool, saving);
        QTemporaryDir here;
        auto const path = here.filePath("kept.txt");
        QByteArray const earlier("earlier\0\xFF\n", 10);
        writeFile(path, earlier);
        auto const units = saving ? std::size_t{64} << 20 : 0;
        SaveDriver driver(path, units);
        QVERIFY(driver.pid > 0);
        QCOMPARE(driver.readLine(), QByteArray(saving ? "saving" : "idle"));
        // Stopped, so that the signal is sure to arrive in the middle of writing.
        QVERIFY(::kill(driver.pid, SIGSTOP) == 0);
        QTRY_VERIFY(stopped(driver.pid));
        QVERIFY2(temporaryFiles(here.path()).size() == (saving ? 1 : 0), "still writing");
        QVERIFY(::kill(driver.pid, signal) == 0);
        QVERIFY(::kill(driver.pid, SIGCONT) == 0);
        int const status = driver.wait();
        QVERIFY2(driver.readLine().isEmpty(), "the save ended before the signal came");
        // The signal's own end, no exit status of ours.
        QVERIFY2(WIFSIGNALED(status) && WTERMSIG(status) == signal,
                 qPrintable(QString::number(status)));
        QCOMPARE(readFile(path), earlier);
        QCOMPARE(temporaryFiles(here.path()), QStringList());
    }

    // A write that fails halfway (a file size limit, as a full disk does) and a folder the
    // user may not write: a German message on the window's thread, the file as it was.
    void failedSaveKeepsTheEarlierFileAndSaysSo_data() {
        QTest::addColumn<QString>("cause");
        QTest::newRow("file size limit") << QString("limit");
        QTest::newRow("folder without write rights") << QString("folder");
    }

    void failedSaveKeepsTheEarlierFileAndSaysSo() {
        QFETCH(QString, cause);
        openDocument(std::u16string(100000, u'x'));
        QTemporaryDir here;
        auto const path = here.filePath("kept.txt");
        writeFile(path, "earlier");
        auto const previous = std::signal(SIGXFSZ, SIG_IGN);
        rlimit saved{};
        ::getrlimit(RLIMIT_FSIZE, &saved);
        bool asOther = false;
        if (cause == "limit") {
            rlimit small = saved;
            small.rlim_cur = 4096;
            ::setrlimit(RLIMIT_FSIZE, &small);
        } else {
            QVERIFY(::chmod(QFile::encodeName(here.path()), 0555) == 0);
            // Root may write anywhere: the save runs as another user for the while.
            asOther = ::geteuid() == 0;
            QVERIFY(!asOther || (::setegid(65534) == 0 && ::seteuid(65534) == 0));
        }
        bool const ok = finishSave(window->saveTo({path.toStdString(), SaveFormat::Utf8Text}));
        if (asOther) {
            QVERIFY(::seteuid(0) == 0 && ::setegid(0) == 0);
        }
        ::setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previous);
        ::chmod(QFile::encodeName(here.path()), 0700);
        QVERIFY(!ok);
        QCOMPARE(readFile(path), QByteArray("earlier"));
        QCOMPARE(temporaryFiles(here.path()), QStringList());
        QVERIFY(window->hasUnsavedContent());
        QVERIFY(window->windowTitle().startsWith(window->documentName()));
        QCOMPARE(dialogs->asked.size(), 1);
        QVERIFY2(dialogs->asked.last().startsWith("error Die Datei „" + path +
                                                  "“ konnte nicht "
                                                  "geschrieben werden: "),
                 qPrintable(dialogs->asked.last()));
        QVERIFY(dialogs->asked.last().endsWith("Die bisherige Datei bleibt unverändert."));
    }

    // "Speichern" treats what stands at the target as lumvex-extract -o does: one writer.
    void saveKeepsWhatStandsAtTheTarget_data() {
        QTest::addColumn<QString>("kind");
        for (auto const* kind : {"symbolic link", "mode 0640", "set-user-ID dropped",
                                 "new file under umask 027", "device node", "fifo"}) {
            QTest::newRow(kind) << QString(kind);
        }
    }

    void saveKeepsWhatStandsAtTheTarget() {
        QFETCH(QString, kind);
        QTemporaryDir here;
        auto const at = [&](const char* name) { return QFile::encodeName(here.filePath(name)); };
        QString target = here.filePath("doc.txt");
        std::string fromFifo;
        int fifoReader = -1;
        mode_t const previousUmask = ::umask(022);
        if (kind == "symbolic link") {
            writeFile(here.filePath("real.txt"), "earlier");
            QVERIFY(::symlink("real.txt", at("link.txt")) == 0);
            target = here.filePath("link.txt");
        } else if (kind == "mode 0640" || kind == "set-user-ID dropped") {
            writeFile(target, "earlier");
            QVERIFY(::chmod(at("doc.txt"), kind == "mode 0640" ? 0640 : 04750) == 0);
        } else if (kind == "new file under umask 027") {
            ::umask(027);
        } else if (kind == "device node") {
            if (::mknod(at("null"), S_IFCHR | 0666, ::makedev(1, 3)) != 0) {
                ::umask(previousUmask);
                QSKIP("making device nodes needs root");
            }
            target = here.filePath("null");
        } else if (kind == "fifo") {
            QVERIFY(::mkfifo(at("pipe"), 0600) == 0);
            target = here.filePath("pipe");
            fifoReader = ::open(at("pipe"), O_RDONLY | O_NONBLOCK);  // the save never waits
            QVERIFY(fifoReader >= 0);
        }
        openDocument(u"neu");
        bool const saved = finishSave(window->saveTo({target.toStdString(), SaveFormat::Utf8Text}));
        if (fifoReader >= 0) {
            char buffer[64] = {};
            auto const got = ::read(fifoReader, buffer, sizeof buffer);
            fromFifo.assign(buffer, static_cast<std::size_t>(std::max<ssize_t>(got, 0)));
            ::close(fifoReader);
        }
        ::umask(previousUmask);
        QVERIFY(saved);
        QVERIFY(!window->hasUnsavedContent());
        struct stat info {};
        QVERIFY(::lstat(QFile::encodeName(target), &info) == 0);
        if (kind == "symbolic link") {
            QVERIFY(S_ISLNK(info.st_mode));
            QCOMPARE(readFile(here.filePath("real.txt")), QByteArray("\nneu"));
        } else if (kind == "device node") {
            QVERIFY(S_ISCHR(info.st_mode));
            QCOMPARE(info.st_rdev, ::makedev(1, 3));
        } else if (kind == "fifo") {
            QVERIFY(S_ISFIFO(info.st_mode));
            QCOMPARE(fromFifo, std::string("\nneu"));
        } else {
            QCOMPARE(readFile(target), QByteArray("\nneu"));
            unsigned const expected = kind == "mode 0640"             ? 0640
                                      : kind == "set-user-ID dropped" ? 0750
                                                                      : 0640;
            QCOMPARE(info.st_mode & 07777, expected);
        }
        QCOMPARE(QDir(here.path()).entryList({".lumvex-*"}, QDir::Hidden | QDir::Files),
                 QStringList());
    }

    void closingAsksAboutUnsavedContent_data() {
        QTest::addColumn<int>("choice");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<bool>("written");
        QTest::newRow("Abbrechen") << int(SaveChoice::Cancel) << false << false;
        QTest::newRow("Nicht speichern") << int(SaveChoice::Discard) << true << false;
        QTest::newRow("Speichern") << int(SaveChoice::Save) << true << true;
    }

    void closingAsksAboutUnsavedContent() {
        QFETCH(int, choice);
        QFETCH(bool, closes);
        QFETCH(bool, written);
        openDocument(u"Inhalt");
        auto const path = folder.filePath(QString("close-%1.txt").arg(choice));
        dialogs->saveChoice = SaveChoice(choice);
        dialogs->target = SaveTarget{path.toStdString(), SaveFormat::Utf8Text};
        auto const name = window->documentName();
        window->close();
        QCOMPARE(dialogs->asked.value(0), "save? " + name);
        // "Speichern" closes the window once the save has ended.
        QTRY_VERIFY(!window || !window->isSaving());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(QFile::exists(path), written);
        QCOMPARE(window.isNull(), closes);
    }
};

QTEST_MAIN(DocumentWindowTest)
#include "document_window_test.moc"
