#include "qt/main_window/form1.h"
#include "qt/main_window/file_open_dialog.h"
#include "qt/main_window/icon_caching_style.h"
#include "qt/main_window/start_arguments.h"

#include <QAction>
#include <QCheckBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QStatusBar>
#include <QStyleOption>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <QtTest>
#include <fstream>

#include "fixed_file_dialog.h"
#include "loaded_text.h"
#include "qt/document_window/document_window.h"
#include "qt/document_window/document_window_output.h"
#include "qt/text_view/text_view.h"

using namespace lumvex;
using testing::wholeText;

namespace {

QList<DocumentWindow*> documentWindows() {
    QList<DocumentWindow*> found;
    for (auto* widget : QApplication::topLevelWidgets()) {
        if (auto* window = qobject_cast<DocumentWindow*>(widget)) {
            found << window;
        }
    }
    return found;
}

// Document windows other than the one built ahead for the next document.
QList<DocumentWindow*> documentsOf(const DocumentWindowFactory& factory) {
    auto found = documentWindows();
    found.removeAll(factory.preparedWindow());
    return found;
}

// For tests of the window alone: nothing is built ahead, and an open fails.
class NoDocuments final : public PreparingDocumentFactory {
  public:
    CreatedDocument createDocument() override {
        return {nullptr, Error{ErrorCode::DocumentFailed, {}, "not in this test"}};
    }
    void prepareNext() override {}
    void dropPrepared() override {}
};

QList<DocumentWindow*> visibleDocuments() {
    QList<DocumentWindow*> found;
    for (auto* window : documentWindows()) {
        if (window->isVisible()) {
            found << window;
        }
    }
    return found;
}

// Calls `seen` for every event of one type that any object receives while it lives.
class EventWatch : public QObject {
  public:
    EventWatch(QEvent::Type type, std::function<void(QObject*)> seen)
        : type(type), seen(std::move(seen)) {
        QApplication::instance()->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* target, QEvent* event) override {
        if (event->type() == type) {
            seen(target);
        }
        return false;
    }

  private:
    QEvent::Type type;
    std::function<void(QObject*)> seen;
};

// Qt's file dialog keeps its folder and column widths in the user's settings: the tests
// keep theirs apart, and start from none.
void useFreshDialogSettings() {
    QStandardPaths::setTestModeEnabled(true);
    QFile::remove(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                  "/QtProject.conf");
}

}  // namespace

class Form1Test : public QObject {
    Q_OBJECT

  private:
    QTemporaryDir folder;
    NoDocuments none;
    // The documents of one test, numbered from "Dokument1" on as in a new program.
    std::unique_ptr<DocumentWindowFactory> documents;

    std::filesystem::path writeInput(const char* name, const std::string& bytes) {
        auto const path = std::filesystem::path(folder.filePath(name).toStdString());
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    // A form whose scan hands control to the window after every slice, so that things
    // done "during the scan" land in the middle of it.
    std::unique_ptr<Form1> formFor(const std::filesystem::path& input) {
        auto form = std::make_unique<Form1>(*documents);
        form->setFileDialog(std::make_unique<testing::FixedFileDialog>(input));
        form->setScanPacing({std::chrono::nanoseconds(0), 4096, 4096});
        form->show();
        return form;
    }

    static void trigger(Form1& form, const char* action) {
        form.findChild<QAction*>(QString::fromUtf8(action))->trigger();
    }

    // Runs `what` once from the event pass after the bar first reaches `percent`.
    static void duringScan(Form1& form, int percent, std::function<void()> what) {
        auto* bar = form.findChild<QProgressBar*>("ProgressBar1");
        auto done = std::make_shared<bool>(false);
        QObject::connect(bar, &QProgressBar::valueChanged, bar, [=](int value) {
            if (value >= percent && !*done) {
                *done = true;
                QTimer::singleShot(0, bar, what);
            }
        });
    }

  private slots:
    void initTestCase() { useFreshDialogSettings(); }

    void init() { documents = std::make_unique<DocumentWindowFactory>(); }
    void cleanup() {
        qDeleteAll(documentWindows());
        documents.reset();
    }

    void layout_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QRect>("place");
        QTest::newRow("Check3") << "Check3"
                                << "Nur lesbaren Text filtern" << QRect(8, 112, 153, 13);
        QTest::newRow("Check2") << "Check2"
                                << "Footer entfernen" << QRect(8, 88, 161, 13);
        QTest::newRow("Check1") << "Check1"
                                << "Header entfernen" << QRect(8, 64, 161, 17);
        QTest::newRow("ProgressBar1") << "ProgressBar1"
                                      << "" << QRect(0, 136, 177, 17);
    }

    void layout() {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(QRect, place);
        Form1 form(none);
        auto* control = form.findChild<QWidget*>(name);
        QVERIFY(control);
        QCOMPARE(control->geometry(), place);
        if (auto* box = qobject_cast<QCheckBox*>(control)) {
            QCOMPARE(box->text(), caption);
        }
    }

    void windowAndTabOrder() {
        Form1 form(none);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(form.windowTitle(), QString("Lumvex 3"));
        QCOMPARE(form.centralWidget()->size(), QSize(178, 168));
        // Tab index 1 to 3; index 0, the progress bar, takes no focus.
        QCOMPARE(form.findChild<QWidget*>("ProgressBar1")->focusPolicy(), Qt::NoFocus);
        QStringList const controls{"Check1", "Check2", "Check3"};
        QStringList chain;
        auto* const start = form.findChild<QWidget*>("Check1");
        auto* widget = start;
        do {
            if (controls.contains(widget->objectName())) {
                chain << widget->objectName();
            }
            widget = widget->nextInFocusChain();
        } while (widget != start);
        QCOMPARE(chain, controls);
        // Nothing moves when the window grows.
        form.resize(400, 400);
        QCOMPARE(form.findChild<QWidget*>("Check1")->geometry(), QRect(8, 64, 161, 17));
    }

    void boxesCheckedBeforeFirstShown() {
        Form1 form(none);
        QVERIFY(!form.isVisible());
        for (auto const* name : {"Check1", "Check2", "Check3"}) {
            QVERIFY2(form.findChild<QCheckBox*>(name)->isChecked(), name);
        }
    }

    void menu() {
        Form1 form(none);
        auto* datei = form.findChild<QMenu*>("DateiMnu");
        QVERIFY(datei);
        QCOMPARE(form.menuBar()->actions().size(), 1);
        QCOMPARE(datei->title(), QString("&Datei"));
        auto const entries = datei->actions();
        QCOMPARE(entries.size(), 2);  // no separator
        QCOMPARE(entries[0]->objectName(), QString("ÖffnenMnu"));
        QCOMPARE(entries[0]->text(), QString("Öffne&n"));
        QCOMPARE(entries[1]->objectName(), QString("BeendenMnu"));
        QCOMPARE(entries[1]->text(), QString("&Beenden"));
        for (auto* entry : entries) {
            QVERIFY(entry->shortcut().isEmpty());
            QVERIFY(entry->isEnabled());
        }
    }

    void commonDialog1KeepsTheConfirmedPath() {
        auto const first = writeInput("first.bin", "1");
        auto const noExtension = writeInput("no_extension", "2");
        QWidget owner;
        FileOpenDialog dialog(&owner);

        QStringList presets;
        auto answer = [&](const std::filesystem::path& pick) {
            QTimer::singleShot(0, [&presets, pick] {
                auto* widget = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
                QVERIFY(widget);
                QCOMPARE(widget->fileMode(), QFileDialog::ExistingFile);
                // Every file, any extension.
                QVERIFY(widget->nameFilters().join("").contains("*"));
                presets << widget->selectedFiles().value(0);
                // The folder listed, as the user sees it before typing.
                auto* files = widget->findChild<QFileSystemModel*>();
                QTest::qWaitFor(
                    [&] { return files->rowCount(files->index(widget->directory().path())) > 0; });
                if (pick.empty()) {
                    widget->reject();
                } else {
                    // Typed into the name field, as a user confirms a file.
                    auto* edit = widget->findChild<QLineEdit*>("fileNameEdit");
                    widget->activateWindow();
                    QTest::qWaitForWindowActive(widget);
                    edit->setFocus();
                    edit->setText(QString::fromStdString(pick.string()));
                    static_cast<QDialog*>(widget)->accept();  // as the Open button does
                }
            });
        };
        answer(noExtension);
        QCOMPARE(dialog.chooseFile(), std::optional(noExtension));
        answer({});
        QCOMPARE(dialog.chooseFile(), std::nullopt);  // cancelled
        answer(first);
        QCOMPARE(dialog.chooseFile(), std::optional(first));
        QCOMPARE(presets.value(1), QString::fromStdString(noExtension.string()));
        QCOMPARE(presets.value(2), QString::fromStdString(noExtension.string()));
        QCOMPARE(dialog.fileName(), QString::fromStdString(first.string()));
    }

    // The open dialog's columns show their texts whole, and a file's size as it is now,
    // also for a file that grew after the dialog had listed it.
    void openDialogShowsColumnsWholeAndSizesAsTheyAre() {
        QTemporaryDir own;
        auto const write = [&own](const char* name, std::size_t size) {
            std::ofstream(own.filePath(name).toStdString(), std::ios::binary)
                << std::string(size, 'x');
        };
        write("bericht.txt", 101);
        write("neu.txt", 0);
        QWidget owner;
        FileOpenDialog dialog(&owner);
        // What the dialog shows of `own`: each file's size as the model has it, and every
        // column text that does not fit its column.
        auto const look = [&] {
            QStringList seen;
            QTimer::singleShot(0, [&] {
                auto* widget = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
                auto* files = widget->findChild<QFileSystemModel*>();
                auto* tree = widget->findChild<QTreeView*>("treeView");
                widget->setDirectory(own.path());
                auto const folder = files->index(own.path());
                QTest::qWaitFor([&] { return files->rowCount(folder) == 2; });
                for (int row = 0; row < files->rowCount(folder); ++row) {
                    auto const name = files->index(row, 0, folder);
                    seen << name.data().toString() + " " + QString::number(files->size(name));
                    for (int column = 1; column < 4; ++column) {
                        auto const text = files->index(row, column, folder).data().toString();
                        // The text and the margins the style keeps either side of it.
                        auto const needed = tree->fontMetrics().horizontalAdvance(text) +
                                            2 * (tree->style()->pixelMetric(
                                                     QStyle::PM_FocusFrameHMargin, nullptr, tree) +
                                                 1);
                        if (needed > tree->columnWidth(column)) {
                            seen << text + " is cut";
                        }
                    }
                }
                widget->reject();
            });
            dialog.chooseFile();
            return seen;
        };
        QCOMPARE(look(), QStringList({"bericht.txt 101", "neu.txt 0"}));
        write("neu.txt", 5000);
        QCOMPARE(look(), QStringList({"bericht.txt 101", "neu.txt 5000"}));
    }

    // A name typed in the dialog opens its completion list; confirmed with Enter while the
    // list shows, the list must not outlive the dialog: as a popup it would take every key
    // and the first click for the whole scan.
    void scanOfATypedNameLeavesNoPopup() {
        QTemporaryDir own;
        auto const input = std::filesystem::path(own.filePath("typed.bin").toStdString());
        std::ofstream(input, std::ios::binary) << std::string(1 << 20, 't');
        Form1 form(*documents);
        form.setScanPacing({std::chrono::nanoseconds(0), 4096, 4096});
        form.show();
        auto* raw = &form;
        QTimer::singleShot(0, raw, [&own, &input] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
            // The name typed in the folder shown, once the dialog has listed it.
            dialog->setDirectory(own.path());
            auto* files = dialog->findChild<QFileSystemModel*>();
            QTRY_COMPARE(files->rowCount(files->index(own.path())), 1);
            QTest::keyClicks(edit, QString::fromStdString(input.filename().string()));
            auto* popup = QApplication::activePopupWidget();
            if (!popup) {
                dialog->reject();
                QFAIL("no completion list");
            }
            QTest::keyClick(popup, Qt::Key_Return);
        });
        QStringList popups;
        duringScan(form, 30, [&popups] {
            auto const* popup = QApplication::activePopupWidget();
            popups << (popup ? popup->metaObject()->className() : "none");
        });
        trigger(form, "ÖffnenMnu");
        QCOMPARE(form.lastOutcome(), OpenOutcome::Revealed);
        QCOMPARE(popups, QStringList{"none"});
        QVERIFY(!QApplication::activePopupWidget());
    }

    void beendenClosesAtOnce() {
        Form1 form(*documents);
        form.show();
        trigger(form, "BeendenMnu");
        QVERIFY(!form.isVisible());
        QVERIFY(documentWindows().isEmpty());
    }

    void openFillsANewDocumentEachTime() {
        auto const input = writeInput(
            "known.bin", std::string(1536, 'H') + std::string("Hallo\x01Welt\r\n\0rest", 16));
        auto form = formFor(input);
        trigger(*form, "ÖffnenMnu");
        QCOMPARE(form->lastOutcome(), OpenOutcome::Revealed);
        auto first = visibleDocuments();
        QCOMPARE(first.size(), 1);
        QCOMPARE(wholeText(first[0]->editor().document()), u"\nHalloWelt\r\n");
        QVERIFY(first[0]->windowTitle().startsWith("Dokument1"));
        QCOMPARE(form->findChild<QProgressBar*>("ProgressBar1")->value(), 0);

        form->findChild<QCheckBox*>("Check1")->setChecked(false);  // applies to the next run
        trigger(*form, "ÖffnenMnu");
        auto both = visibleDocuments();
        QCOMPARE(both.size(), 2);
        auto* second = both[0] == first[0] ? both[1] : both[0];
        QVERIFY(second->windowTitle().startsWith("Dokument2"));
        QCOMPARE(second->editor().document().size(), 1 + 1536 + 11u);
        QCOMPARE(wholeText(first[0]->editor().document()), u"\nHalloWelt\r\n");
    }

    void statusBarTellsHowTheScanEnded() {
        auto const input =
            writeInput("early_nul.bin", std::string(1536, 'H') + std::string("A\0BC", 4));
        auto form = formFor(input);
        trigger(*form, "ÖffnenMnu");
        auto shown = visibleDocuments();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0]->scanNote(),
                 QString("Gelesen: Byte 1.537 bis 1.537 von 1.540, 1 Zeichen übernommen, beendet "
                         "beim NUL-Byte an Position 1.538. „Footer entfernen“ hat das Lesen dort "
                         "beendet."));
    }

    // A file of 16-bit text: the scan stops at the NUL after its first letter, and the
    // note offers the salvage mode, which reads the text into the next document.
    void textRettenOpensTheSalvagedText() {
        std::u16string const words = u"Größe und Weite des Textes";
        std::string bytes(1536, 'H');
        for (char16_t unit : words) {
            bytes += static_cast<char>(unit & 0xFF);
            bytes += static_cast<char>(unit >> 8);
        }
        auto form = formFor(writeInput("utf16.bin", bytes));
        trigger(*form, "ÖffnenMnu");
        auto shown = visibleDocuments();
        QCOMPARE(shown.size(), 1);
        auto* button = shown[0]->findChild<QPushButton*>("TextRetten");
        QVERIFY(button != nullptr);
        QCOMPARE(button->text(), QString("&Text retten"));  // Alt+T; Alt+R cancels a save

        button->click();
        QCOMPARE(form->lastOutcome(), OpenOutcome::Revealed);
        auto both = visibleDocuments();
        QCOMPARE(both.size(), 2);
        auto* salvaged = both[0] == shown[0] ? both[1] : both[0];
        QVERIFY(salvaged->windowTitle().startsWith("Dokument2"));
        QCOMPARE(wholeText(salvaged->editor().document()), u"\nGröße und Weite des Textes\n");
        QVERIFY(salvaged->scanNote().startsWith("Text gerettet: 26 Zeichen aus 1.588 Bytes"));
        QCOMPARE(form->findChild<QProgressBar*>("ProgressBar1")->value(), 0);
        // A salvage that keeps text offers nothing more.
        QVERIFY(salvaged->findChild<QPushButton*>("TextRetten") == nullptr);
    }

    // The salvage shows its progress and ends like a scan when the window closes: a file of
    // 16-bit text, several blocks long, whose scan stops at once.
    void closingDuringTheSalvageStopsItAndShowsNothingMore() {
        std::string bytes(1536, 'H');
        for (int i = 0; bytes.size() < (6u << 20); ++i) {
            for (char c : std::string("Absatz über Absatz ") + std::to_string(i) + "\r") {
                bytes += c;
                bytes += '\0';
            }
        }
        auto form = formFor(writeInput("long_utf16.bin", bytes));
        trigger(*form, "ÖffnenMnu");
        auto shown = visibleDocuments();
        QCOMPARE(shown.size(), 1);
        auto* button = shown[0]->findChild<QPushButton*>("TextRetten");
        QVERIFY(button != nullptr);
        auto* raw = form.get();
        duringScan(*form, 30, [raw] { raw->close(); });
        button->click();
        QCOMPARE(form->lastOutcome(), OpenOutcome::ProgramEnding);
        QCOMPARE(visibleDocuments().size(), 1);  // the salvage's document was discarded
    }

    void aScanThatKeptTextOffersNoSalvage() {
        auto form = formFor(writeInput("text.bin", std::string(4000, 'x')));
        trigger(*form, "ÖffnenMnu");
        auto shown = visibleDocuments();
        QCOMPARE(shown.size(), 1);
        QVERIFY(shown[0]->findChild<QPushButton*>("TextRetten") == nullptr);
    }

    void nextDocumentIsBuiltAheadWhileIdle() {
        auto form = formFor(writeInput("ahead.bin", std::string(2000, 'z')));
        QCoreApplication::processEvents();
        QPointer<DocumentWindow> ahead = documents->preparedWindow();
        QVERIFY(ahead);
        QVERIFY(!ahead->isVisible());
        QCOMPARE(ahead->editor().document().size(), 0u);  // its text comes with the reveal

        trigger(*form, "ÖffnenMnu");
        auto const shown = visibleDocuments();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0], ahead.data());  // handed over, filled and shown
        QVERIFY(shown[0]->windowTitle().startsWith("Dokument1"));
        QCOMPARE(shown[0]->editor().document().size(), 1 + 2000 - 1536u);

        QCoreApplication::processEvents();
        QPointer<DocumentWindow> next = documents->preparedWindow();
        QVERIFY(next && next != ahead);
        form->close();  // the window built ahead goes with the form; the document stays
        QVERIFY(!next);
        QCOMPARE(documentWindows(), shown);
    }

    // Every menu bar asks for the extension arrow; it is made once per direction.
    void extensionIconsAreMadeOnce() {
        IconCachingStyle style(QApplication::style()->name());
        auto const arrow = QStyle::SP_ToolBarHorizontalExtensionButton;
        auto const first = style.standardIcon(arrow, nullptr, nullptr);
        QVERIFY(!first.isNull());
        QCOMPARE(style.standardIcon(arrow, nullptr, nullptr).cacheKey(), first.cacheKey());
        QStyleOption rightToLeft;
        rightToLeft.direction = Qt::RightToLeft;
        QVERIFY(style.standardIcon(arrow, &rightToLeft, nullptr).cacheKey() != first.cacheKey());
        QVERIFY(!style.standardIcon(QStyle::SP_DialogOkButton, nullptr, nullptr).isNull());
    }

    void unreadableFileIsReportedAndLeavesNoDocument() {
        auto form = formFor(std::filesystem::path(folder.filePath("missing.bin").toStdString()));
        trigger(*form, "ÖffnenMnu");
        QCOMPARE(form->lastOutcome(), OpenOutcome::Failed);
        QVERIFY(documentsOf(*documents).isEmpty());
        auto* box = form->findChild<QMessageBox*>();
        QVERIFY(box);
        QVERIFY2(box->text().contains("konnte nicht ge\u00F6ffnet werden"),
                 qPrintable(box->text()));
    }

    void optionSwitchedDuringScanAppliesFromThere() {
        std::string bytes;
        for (int i = 0; i < 200000; ++i) {
            bytes += "a\x01";
        }
        auto form = formFor(writeInput("pairs.bin", bytes));
        form->findChild<QCheckBox*>("Check1")->setChecked(false);
        auto* readable = form->findChild<QCheckBox*>("Check3");
        duringScan(*form, 40, [readable] { readable->click(); });
        trigger(*form, "ÖffnenMnu");

        auto const documents = visibleDocuments();
        QCOMPARE(documents.size(), 1);
        auto const text = wholeText(documents[0]->editor().document());
        auto const firstControl = text.find(u'\x01');
        QVERIFY(firstControl != std::u16string::npos);
        // Before the switch only 'a' was kept, after it every byte.
        QVERIFY(firstControl > 60000 && firstControl < 180000);
        QCOMPARE(text.substr(text.size() - 4),
                 u"a\x01"
                 u"a\x01");
        QVERIFY(!readable->isChecked());
    }

    void closingDuringScanStopsItAndShowsNothing() {
        auto form = formFor(writeInput("big.bin", std::string(1 << 20, 'x')));
        auto* raw = form.get();
        duringScan(*form, 30, [raw] { raw->close(); });
        trigger(*form, "ÖffnenMnu");
        QCOMPARE(form->lastOutcome(), OpenOutcome::ProgramEnding);
        QVERIFY(!form->isVisible());
        QVERIFY(documentWindows().isEmpty());  // the hidden document was discarded
    }

    // The note about a second "Öffne&n" talks about the running scan: it goes before that
    // scan's document is shown, so that Enter meant for it cannot land in the text.
    void busyNoteEndsBeforeTheScansDocumentShows() {
        auto const input = writeInput("again.bin", std::string(1 << 20, 'y'));
        auto form = formFor(input);
        auto* raw = form.get();
        QPointer<QMessageBox> note;
        duringScan(*form, 30, [raw, &note] {
            trigger(*raw, "ÖffnenMnu");
            note = raw->findChild<QMessageBox*>();
        });
        QStringList noteAtShow;
        EventWatch watch(QEvent::Show, [&](QObject* shown) {
            if (qobject_cast<DocumentWindow*>(shown)) {
                noteAtShow << (note && note->isVisible() ? "note shown" : "no note");
            }
        });
        trigger(*form, "ÖffnenMnu");
        QCOMPARE(form->lastOutcome(), OpenOutcome::Revealed);
        QCOMPARE(noteAtShow, QStringList{"no note"});
        QVERIFY(!note);
        auto const documents = visibleDocuments();
        QCOMPARE(documents.size(), 1);
        QCOMPARE(documents[0]->editor().document().size(), 1 + (1u << 20) - 1536);
        // A second attempt while the note is up does not stack a second note.
        auto again = formFor(input);
        auto* second = again.get();
        duringScan(*again, 20, [second] { trigger(*second, "ÖffnenMnu"); });
        duringScan(*again, 60, [second, &note] {
            trigger(*second, "ÖffnenMnu");
            note = second->findChild<QMessageBox*>();
            QCOMPARE(second->findChildren<QMessageBox*>().size(), 1);
            QVERIFY(note->isVisible());
        });
        trigger(*again, "ÖffnenMnu");
        QVERIFY(note.isNull());
    }

    // Space right after start-up belongs to "Header entfernen", the lowest tab index.
    void focusStartsOnCheck1() {
        Form1 form(none);
        form.show();
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        auto* check1 = form.findChild<QCheckBox*>("Check1");
        QCOMPARE(QApplication::focusWidget(), check1);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QVERIFY(!check1->isChecked());
        QVERIFY(form.findChild<QCheckBox*>("Check2")->isChecked());
        QVERIFY(form.findChild<QCheckBox*>("Check3")->isChecked());
    }

    // Two boxes are 13 px high; the styles' indicators are 14 px at 96 dpi and more at
    // 144 dpi. Each must be drawn whole inside its box.
    void indicatorsFitInsideTheirBoxes_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("dpi");
        for (auto const* name : {"Check1", "Check2", "Check3"}) {
            for (int dpi : {96, 144}) {
                QTest::addRow("%s at %d dpi", name, dpi) << name << dpi;
            }
        }
    }

    void indicatorsFitInsideTheirBoxes() {
        QFETCH(QString, name);
        QFETCH(int, dpi);
        Form1 form(none);
        auto* box = form.findChild<QCheckBox*>(name);
        // The styles scale their indicators by the dpi of the font they draw with.
        QImage device(1, 1, QImage::Format_RGB32);
        device.setDotsPerMeterX(qRound(dpi / 0.0254));
        device.setDotsPerMeterY(qRound(dpi / 0.0254));
        QStyleOptionButton option;
        option.initFrom(box);
        option.fontMetrics = QFontMetrics(box->font(), &device);
        auto const indicator =
            box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
        QVERIFY2(box->rect().contains(indicator),
                 qPrintable(QString("indicator %1x%2 at %3,%4 in a box of %5x%6")
                                .arg(indicator.width())
                                .arg(indicator.height())
                                .arg(indicator.x())
                                .arg(indicator.y())
                                .arg(box->width())
                                .arg(box->height())));
        QVERIFY(indicator.width() >= 9 && indicator.width() == indicator.height());
    }

    // A file dropped on the window is opened as if chosen in the dialog; the dialog is
    // not shown. Drags of more than one file or of no local file are refused.
    void droppedFileIsOpenedWithoutTheDialog() {
        auto const input = writeInput("dropped.txt", std::string(1536, 'H') + "Fallen gelassen");
        Form1 form(*documents);
        auto dialog = std::make_unique<testing::FixedFileDialog>(std::filesystem::path());
        auto* asked = dialog.get();
        form.setFileDialog(std::move(dialog));
        form.show();

        auto const drag = [&](QList<QUrl> urls) {
            QMimeData data;
            data.setUrls(urls);
            QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &data, Qt::LeftButton,
                                  Qt::NoModifier);
            QApplication::sendEvent(&form, &enter);
            if (!enter.isAccepted()) {
                return false;
            }
            QDropEvent drop(QPointF(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(&form, &drop);
            return drop.isAccepted();
        };
        auto const url = QUrl::fromLocalFile(QString::fromStdString(input.string()));
        QVERIFY(!drag({url, url}));
        QVERIFY(!drag({QUrl("https://example.org/datei.txt")}));
        QVERIFY(drag({url}));
        QTRY_COMPARE(visibleDocuments().size(), 1);
        QCOMPARE(wholeText(visibleDocuments()[0]->editor().document()), u"\nFallen gelassen");
        QCOMPARE(form.lastOutcome(), OpenOutcome::Revealed);
        QVERIFY(asked->path.empty());  // the stand-in dialog was never the source
    }

    void startArgumentsNameAtMostOneFile_data() {
        QTest::addColumn<std::vector<std::string>>("arguments");
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("tooMany");
        using Arguments = std::vector<std::string>;
        QTest::newRow("none") << Arguments{"lumvex"} << QString() << false;
        QTest::newRow("one") << Arguments{"lumvex", "/tmp/a b.txt"} << "/tmp/a b.txt" << false;
        QTest::newRow("empty") << Arguments{"lumvex", ""} << QString() << false;
        QTest::newRow("two") << Arguments{"lumvex", "a", "b"} << QString() << true;
    }

    void startArgumentsNameAtMostOneFile() {
        QFETCH(std::vector<std::string>, arguments);
        QFETCH(QString, file);
        QFETCH(bool, tooMany);
        auto const line = readStartArguments(arguments);
        QCOMPARE(QString::fromStdString(line.file.value_or("").string()), file);
        QCOMPARE(line.tooMany, tooMany);
    }

    // `lumvex FILE`: the file named on the command line opens as the program starts.
    void fileFromTheCommandLineIsOpened() {
        auto const input = writeInput("given.txt", std::string(1536, 'H') + "Argument");
        Form1 form(*documents);
        form.show();
        auto const line = readStartArguments({"lumvex", input.string()});
        QVERIFY(line.file);
        form.openFile(*line.file);
        QCOMPARE(form.lastOutcome(), OpenOutcome::Revealed);
        QCOMPARE(visibleDocuments().size(), 1);
        QCOMPARE(wholeText(visibleDocuments()[0]->editor().document()), u"\nArgument");
    }

    // A name in Latin-1 on a UTF-8 system: its bytes name the file, from the command line
    // and from a drop, and a message shows the byte that is not UTF-8 as \xE9.
    void namesThatAreNotUtf8KeepTheirBytes() {
        auto const folderBytes = folder.path().toUtf8().toStdString();
        auto const latin1 = std::filesystem::path(folderBytes + "/caf\xE9.txt");
        std::ofstream(latin1, std::ios::binary) << std::string(1536, 'H') + "Kaffee";
        Form1 form(*documents);
        form.setFileDialog(std::make_unique<testing::FixedFileDialog>(std::filesystem::path()));
        form.show();

        auto const line = readStartArguments({"lumvex", folderBytes + "/caf\xE9.txt"});
        QCOMPARE(line.file, std::optional(latin1));
        form.openFile(*line.file);
        QCOMPARE(form.lastOutcome(), OpenOutcome::Revealed);

        QMimeData data;
        data.setData(
            "text/uri-list",
            "file://" + QByteArray::fromStdString(latin1.string()).toPercentEncoding("/") + "\r\n");
        QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &data, Qt::LeftButton,
                              Qt::NoModifier);
        QApplication::sendEvent(&form, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&form, &drop);
        QTRY_COMPARE(visibleDocuments().size(), 2);
        QCOMPARE(form.lastOutcome(), OpenOutcome::Revealed);
        for (auto* document : visibleDocuments()) {
            QCOMPARE(wholeText(document->editor().document()), u"\nKaffee");
        }

        form.openFile(folderBytes + "/fehlt\xE9.txt");
        QCOMPARE(form.lastOutcome(), OpenOutcome::Failed);
        auto* box = form.findChild<QMessageBox*>();
        QVERIFY(box);
        QVERIFY2(box->text().contains("fehlt\\xE9.txt"), qPrintable(box->text()));
        std::filesystem::remove(latin1);  // the temporary folder would not find it by name
    }
};

QTEST_MAIN(Form1Test)
#include "form1_test.moc"
