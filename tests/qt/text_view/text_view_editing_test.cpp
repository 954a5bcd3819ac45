// The view's side of editing large texts: "Alle ersetzen" as one step, and an edit that
// finds no memory reported as a message with the text unchanged.
#include <sys/resource.h>

#include <QAction>
#include <QtTest>

#include "loaded_text.h"
#include "qt/document_window/document_dialogs.h"
#include "qt/document_window/document_window.h"
#include "qt/document_window/document_window_output.h"
#include "qt/text_view/qt_character_classes.h"
#include "qt/text_view/text_view.h"
#include "text/text_search.h"

using namespace lumvex;
using testing::wholeText;

namespace {

// Stands in for every dialog the window would show: each question gets a refusal or no choice, so
// no test waits on a user, and each error message is kept in `errors` in the order it came.
class RecordingDialogs final : public DocumentDialogs {
  public:
    SaveChoice askSaveChanges(const QString&) override { return SaveChoice::Discard; }
    bool confirmLossySave(std::size_t, SaveFormat) override { return false; }
    std::optional<SaveTarget> chooseSaveTarget(const SaveTarget&) override { return {}; }
    std::optional<std::size_t> askLineNumber(std::size_t, std::size_t) override { return {}; }
    std::optional<QFont> chooseFont(const QFont&) override { return {}; }
    void showError(const QString& message) override { errors << message; }

    // Filled only by showError; the memory test expects exactly one entry, and that it contains
    // Arbeitsspeicher.
    QStringList errors;
};

}  // namespace

class TextViewEditingTest : public QObject {
    Q_OBJECT

  private:
    // A guarded pointer, so it turns null if the window is deleted elsewhere, and cleanup's delete
    // of that null does nothing.
    QPointer<DocumentWindow> window;
    // Owned by the window once handed to setDialogs, so it is valid only while `window` lives.
    RecordingDialogs* dialogs = nullptr;

    // Creates a document, takes the hidden DocumentWindow among the top-level widgets as the one
    // just made, and installs the recording dialogs before reveal, so anything reported from then
    // on lands in `errors`.
    TextView& open(std::u16string_view content) {
        DocumentWindowFactory factory;
        auto created = factory.createDocument();
        // QVERIFY returns from the function it is in, and open returns a reference, so each check
        // sits in a lambda of its own; a failure then ends only that lambda.
        [&] { QVERIFY(created.document->append(content).ok()); }();
        for (auto* widget : QApplication::topLevelWidgets()) {
            if (auto* candidate = qobject_cast<DocumentWindow*>(widget);
                candidate && !candidate->isVisible()) {
                window = candidate;
            }
        }
        auto recording = std::make_unique<RecordingDialogs>();
        dialogs = recording.get();
        window->setDialogs(std::move(recording));
        [&] { QVERIFY(created.document->reveal().ok()); }();
        return window->editor();
    }

  private slots:
    void cleanup() { delete window.data(); }

    void replaceAllIsOneUndoStep() {
        auto& view = open(u"Der Text und der Kontext: der TEXT.");
        auto const classes = makeQtCharacterClasses();
        view.setCursorPosition(5);
        auto const replace = [&](TextBuffer& text, std::size_t& replaced) {
            // Case is ignored and whole words are required, so Text and TEXT match while the text
            // inside Kontext does not, which gives the two replacements checked below.
            return replaceAll(text, u"text", u"Satz",
                              {.matchCase = false, .wholeWords = true, .classes = classes.get()},
                              replaced);
        };
        QCOMPARE(view.editThroughout(replace), std::size_t{2});
        QCOMPARE(wholeText(view.document()), u"\nDer Satz und der Kontext: der Satz.");
        QVERIFY(view.canUndo());
        view.undo();
        QCOMPARE(wholeText(view.document()), u"\nDer Text und der Kontext: der TEXT.");
        // Nothing is left to undo after one undo, so the whole replacement was a single step.
        QVERIFY(!view.canUndo());
        view.redo();
        QCOMPARE(wholeText(view.document()), u"\nDer Satz und der Kontext: der Satz.");
    }

    // A paste larger than the memory left: a German message after the handler, the text
    // as it was, and no exception out of the event handler.
    void anEditWithoutMemoryLeavesTheTextAndSaysSo() {
#if defined(__SANITIZE_ADDRESS__)
        QSKIP("the address sanitizer reserves more address space than the limit allows");
#endif
        auto& view = open(u"eins\nzwei");
        view.setCursorPosition(5);
        // 128 Mi units at two bytes each, far more than the 64 MiB of headroom allowed below.
        QString const huge(128 << 20, QLatin1Char('x'));  // 256 MiB as UTF-16
        rlimit saved{};
        ::getrlimit(RLIMIT_AS, &saved);
        QFile status(QStringLiteral("/proc/self/statm"));
        QVERIFY(status.open(QIODevice::ReadOnly));
        // The first field of statm is the process's total size in pages, and a page is taken as
        // 4096 bytes.
        auto const pages = status.readAll().split(' ').first().toULongLong();
        rlimit tight = saved;
        tight.rlim_cur = pages * 4096 + (64u << 20);  // what is in use and 64 MiB more
        QCOMPARE(::setrlimit(RLIMIT_AS, &tight), 0);
        view.insertText(huge);
        ::setrlimit(RLIMIT_AS, &saved);
        QCOMPARE(wholeText(view.document()), u"\neins\nzwei");
        QVERIFY(!view.canUndo());
        // QTRY_COMPARE keeps the event loop running until the message arrives or the wait times
        // out.
        QTRY_COMPARE(dialogs->errors.size(), 1);
        QVERIFY2(dialogs->errors.first().contains(QStringLiteral("Arbeitsspeicher")),
                 qPrintable(dialogs->errors.first()));
        // With the old limit back, editing works again: position 5 is after eins, since the
        // document holds a line break before it.
        view.insertText(QStringLiteral("!"));
        QCOMPARE(wholeText(view.document()), u"\neins!\nzwei");
    }
};

QTEST_MAIN(TextViewEditingTest)
#include "text_view_editing_test.moc"
