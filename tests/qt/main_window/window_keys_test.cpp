// The keyboard's ways through the windows: access keys, the context menu key, and what
// assistive technology is told about menus and bars.
#include <QAbstractButton>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QStandardPaths>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <map>

#include "hidden_document_window.h"
#include "qt/document_window/document_window.h"
#include "qt/document_window/document_window_output.h"
#include "qt/document_window/find_replace_dialog.h"
#include "qt/document_window/goto_line_dialog.h"
#include "qt/document_window/task_progress.h"
#include "qt/main_window/form1.h"
#include "qt/main_window/german_locale.h"
#include "qt/text_view/text_view.h"
#include "qt/text_view/view_context_menu.h"

using namespace lumvex;

namespace {

// The access key of a caption, lower-cased; none for a caption without one ("&&" is a
// plain ampersand).
std::optional<QChar> accessKey(const QString& caption) {
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] == u'&') {
            if (caption[i + 1] != u'&') {
                return caption[i + 1].toLower();
            }
            ++i;
        }
    }
    return std::nullopt;
}

// "e: &Einfügen | &Ersetzen…" for each key that more than one caption claims.
QStringList clashes(const QStringList& captions) {
    std::map<QChar, QStringList> byKey;
    for (auto const& caption : captions) {
        if (auto const key = accessKey(caption)) {
            byKey[*key] << caption;
        }
    }
    QStringList found;
    for (auto const& [key, owners] : byKey) {
        if (owners.size() > 1) {
            found << QString(key) + ": " + owners.join(" | ");
        }
    }
    return found;
}

QStringList captionsOf(const QMenu& menu) {
    QStringList captions;
    for (auto* action : menu.actions()) {
        if (!action->isSeparator() && action->isVisible()) {
            captions << action->text();
        }
    }
    return captions;
}

// What a window or dialog offers at one time: its menu bar's titles, and the buttons,
// labelled fields and group boxes that are shown.
QStringList captionsOf(const QWidget& window) {
    QStringList captions;
    if (auto* bar = window.findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly)) {
        for (auto* action : bar->actions()) {
            captions << action->text();
        }
    }
    for (auto* button : window.findChildren<QAbstractButton*>()) {
        if (button->isVisibleTo(&window)) {
            captions << button->text();
        }
    }
    for (auto* label : window.findChildren<QLabel*>()) {
        if (label->buddy() && label->isVisibleTo(&window)) {
            captions << label->text();
        }
    }
    for (auto* box : window.findChildren<QGroupBox*>()) {
        if (box->isVisibleTo(&window)) {
            captions << box->title();
        }
    }
    return captions;
}

// Runs `open`, which shows a modal dialog and waits for it, and returns what the dialog
// offered; the dialog is then closed as by Escape.
QStringList captionsOfModal(const std::function<void()>& open) {
    QStringList captions{"<no dialog>"};
    QTimer::singleShot(0, [&captions] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialog) {
            captions = captionsOf(*dialog);
            dialog->reject();
        }
    });
    open();
    return captions;
}

// Qt's file dialog keeps its folder and column widths in the user's settings: the tests
// keep theirs apart, and start from none.
void useFreshDialogSettings() {
    QStandardPaths::setTestModeEnabled(true);
    QFile::remove(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                  "/QtProject.conf");
}

}  // namespace

class WindowKeysTest : public QObject {
    Q_OBJECT

  private:
    QPointer<DocumentWindow> window;

    void openDocument(std::u16string_view content) {
        DocumentWindowFactory factory;
        auto created = factory.createDocument();
        QVERIFY(created.document->append(content).ok());
        window = hiddenDocumentWindow();
        QVERIFY(window);
        QVERIFY(created.document->reveal().ok());
    }

  private slots:
    void initTestCase() {
        useFreshDialogSettings();
        useGermanEverywhere(*QCoreApplication::instance());
    }

    void cleanup() { delete window.data(); }

    // One access key per entry in every menu and dialog, so that Alt and the letter
    // always reach the one entry the user sees it under.
    void accessKeysAreUniqueEverywhere() {
        openDocument(u"eins zwei drei");
        std::map<QString, QStringList> places;
        window->offerSalvage([] {});
        places["document window"] = [this] {
            window->saveProgress().show();  // "Abbrechen" shows beside the menus during a save
            auto captions = captionsOf(*window);
            window->saveProgress().hide();
            return captions;
        }();
        for (auto* menu : window->menuBar()->findChildren<QMenu*>()) {
            places["menu " + menu->title()] = captionsOf(*menu);
        }
        window->editor().select(0, 4);
        places["context menu"] = captionsOf(*makeViewContextMenu(window->editor()));

        window->replace();
        auto* finder = window->findChild<FindReplaceDialog*>();
        QVERIFY(finder);
        places["Ersetzen"] = captionsOf(*finder);
        finder->hide();
        window->find();
        places["Suchen"] = captionsOf(*finder);
        finder->hide();
        places["Gehe zu Zeile"] = captionsOf(GotoLineDialog(window, 1, 10));

        QtDocumentDialogs dialogs(window);
        places["Änderungen speichern?"] =
            captionsOfModal([&] { dialogs.askSaveChanges("Dokument1"); });
        places["Ersatzzeichen?"] =
            captionsOfModal([&] { dialogs.confirmLossySave(1, SaveFormat::AnsiText); });
        places["Speichern unter"] = captionsOfModal([&] { dialogs.chooseSaveTarget({}); });
        places["Schriftart"] = captionsOfModal([&] { dialogs.chooseFont(QFont()); });

        DocumentWindowFactory documents;
        Form1 form(documents);
        places["main window"] = captionsOf(form);
        for (auto* menu : form.menuBar()->findChildren<QMenu*>()) {
            places["main menu " + menu->title()] = captionsOf(*menu);
        }

        QStringList found;
        for (auto const& [place, captions] : places) {
            QVERIFY2(!captions.contains("<no dialog>"), qPrintable(place));
            for (auto const& clash : clashes(captions)) {
                found << place + ": " + clash;
            }
        }
        QVERIFY2(found.isEmpty(), qPrintable(found.join("\n")));
    }

    // Umschalt+F10 opens the text's context menu, as the menu key does.
    void shiftF10OpensTheContextMenu() {
        openDocument(u"eins zwei drei");
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        QString shown = "<none>";
        QTimer::singleShot(0, [&shown] {
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                shown = captionsOf(*menu).join(", ");
                menu->close();
            }
        });
        QTest::keyClick(&window->editor(), Qt::Key_F10, Qt::ShiftModifier);
        QVERIFY2(shown.contains("&Kopieren"), qPrintable(shown));
    }

    // Screen readers read a menu entry's name and its shortcut apart: the name is the
    // plain words, the shortcut is the entry's accelerator, which at-spi reads as its key
    // binding.
    void menuEntriesAreNamedInPlainWords() {
        openDocument(u"eins zwei drei");
        window->editor().select(0, 4);
        auto context = makeViewContextMenu(window->editor());
        DocumentWindowFactory documents;
        Form1 form(documents);
        QList<QMenu*> menus = window->menuBar()->findChildren<QMenu*>();
        menus << context.get() << form.menuBar()->findChildren<QMenu*>();
        QMap<QString, QString> keys;
        QStringList faults;
        for (auto* menu : menus) {
            auto* accessible = QAccessible::queryAccessibleInterface(menu);
            QVERIFY(accessible);
            for (int i = 0; i < accessible->childCount(); ++i) {
                auto* entry = accessible->child(i);
                if (entry->role() != QAccessible::MenuItem) {
                    continue;
                }
                auto const name = entry->text(QAccessible::Name);
                if (name.contains(u'\t') || name.contains(u'&')) {
                    faults << name;
                }
                keys[name] = entry->text(QAccessible::Accelerator);
            }
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(" | ")));
        QCOMPARE(keys.value("Löschen"),
                 QKeySequence(QKeySequence::Delete).toString(QKeySequence::PortableText));
        QCOMPARE(keys.value("Vergrößern"),
                 QKeySequence(Qt::CTRL | Qt::Key_Plus).toString(QKeySequence::PortableText));
        QCOMPARE(keys.value("Kopieren"),
                 QKeySequence(QKeySequence::Copy).toString(QKeySequence::PortableText));
    }

    // Every progress bar says what it measures.
    void progressBarsAreNamed() {
        openDocument(u"eins");
        DocumentWindowFactory documents;
        Form1 form(documents);
        QList<QProgressBar*> bars = form.findChildren<QProgressBar*>();
        bars << window->findChildren<QProgressBar*>();
        QCOMPARE(bars.size(), 3);  // the scan's, the save's and the search's
        for (auto* bar : bars) {
            auto const name = QAccessible::queryAccessibleInterface(bar)->text(QAccessible::Name);
            QVERIFY2(name.startsWith("Fortschritt"), qPrintable(bar->objectName() + ": " + name));
        }
    }
};

QTEST_MAIN(WindowKeysTest)
#include "window_keys_test.moc"
