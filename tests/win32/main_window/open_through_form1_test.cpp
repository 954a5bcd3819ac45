#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <shlobj.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "app/forwarding_document.h"
#include "base/ansi_code_page.h"
#include "base/wide_text_win32.h"
#include "fake_word_session.h"
#include "fixed_file_dialog.h"
#include "form1_fixture.h"
#include "literal_scan.h"
#include "recording_document.h"
#include "temp_folder.h"
#include "win32/main_window/form1.h"
#include "win32/word/word_document.h"

namespace lumvex {
namespace {

using namespace lumvex::testing;

// A header's worth of binary, then lines of text with a few control bytes.
std::vector<std::uint8_t> textLike(std::size_t size) {
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = i < 1536 ? static_cast<std::uint8_t>(i * 7 + 1)
                            : (i % 61 == 60 ? '\n' : static_cast<std::uint8_t>(32 + i % 200));
    }
    bytes[1536 + 77] = 3;
    return bytes;
}

std::size_t countOf(const std::vector<std::string>& calls, const std::string& prefix) {
    return static_cast<std::size_t>(std::count_if(
        calls.begin(), calls.end(), [&](auto const& call) { return call.starts_with(prefix); }));
}

class CancelledDialog final : public FileDialog {
  public:
    std::optional<std::filesystem::path> chooseFile() override { return std::nullopt; }
};

// Hands out the documents of `inner` and looks at the busy note while text comes in
// (the second "Öffne&n" is handled before the first text) and as the document is shown.
class NoteWatch final : public DocumentFactory {
  public:
    NoteWatch(DocumentFactory& inner, bool answer) : inner(inner), answer(answer) {}

    CreatedDocument createDocument() override {
        auto created = inner.createDocument();
        if (!created.status) {
            return created;
        }
        return {std::make_unique<Watched>(std::move(created.document), *this), Status::success()};
    }

    HWND owner = nullptr;
    HWND note = nullptr;  // the note as first seen
    bool noteVisible = false;
    std::wstring noteCaption;
    std::wstring noteText;
    bool noteAfterOk = false;   // still there after "OK", when `answer` clicked it
    bool noteAtReveal = false;  // still there as the document is shown

  private:
    class Watched final : public ForwardingDocument {
      public:
        Watched(std::unique_ptr<OutputDocument> document, NoteWatch& watch)
            : ForwardingDocument(std::move(document),
                                 [&watch] {
                                     watch.noteAtReveal =
                                         findOwnedWindow(watch.owner, L"LumvexNote") != nullptr;
                                 }),
              watch(watch) {}

        Status append(std::u16string_view text) override {
            if (watch.note == nullptr) {
                watch.look();
            }
            return ForwardingDocument::append(text);
        }

      private:
        NoteWatch& watch;
    };

    void look() {
        note = findOwnedWindow(owner, L"LumvexNote");
        if (note == nullptr) {
            return;
        }
        noteVisible = ::IsWindowVisible(note) != FALSE;
        noteCaption = windowText(note);
        for (HWND child : childWindows(note)) {
            if (className(child) == L"Static") {
                noteText = windowText(child);
            }
        }
        if (answer) {
            ::SendMessageW(note, WM_COMMAND, IDOK, 0);
            noteAfterOk = ::IsWindow(note) != FALSE;
        }
    }

    DocumentFactory& inner;
    bool answer;
};

class OpenThroughForm1 : public ::testing::Test {
  protected:
    void SetUp() override { initCommonControls(); }

    // Opens through the menu, as a click on "Öffne&n" would.
    OpenOutcome open(Form1& form) {
        ::SendMessageW(form.handle(), WM_COMMAND, Form1::kOeffnenMnu, 0);
        return form.lastOutcome();
    }

    std::vector<std::uint8_t> const bytes = textLike(64 * 1024);
    TempFolder folder;
    std::filesystem::path const input = folder.write("eingabe.bin", bytes);
    CurrentDirectory here{folder.path()};
    ComApartment com;
    HINSTANCE const instance = ::GetModuleHandleW(nullptr);
};

TEST_F(OpenThroughForm1, FillsAHiddenWordAndRevealsItWithTheOptionsOfTheMoment) {
    struct Case {
        const char* name;
        std::vector<int> clickedDuringScan;
        FixedOptions expected;
    };
    std::vector<Case> const cases = {
        {"as started", {}, {true, true, true}},
        // Clicked in the first event pass: both apply, the header too (it is read after it).
        {"header and filter off", {Form1::kCheck1, Form1::kCheck3}, {false, true, false}},
    };
    for (auto const& c : cases) {
        FakeWordSession word;
        WordDocumentFactory factory(com);
        Form1 form(instance, factory);
        form.setFileDialog(std::make_unique<FixedFileDialog>(input));
        form.show(SW_SHOWNOACTIVATE);
        for (int id : c.clickedDuringScan) {
            ::PostMessageW(::GetDlgItem(form.handle(), id), BM_CLICK, 0, 0);
        }
        // Without the header, a NUL early in it ends the reading, which is explained.
        MessageBoxAnswer answer;
        EXPECT_EQ(open(form), OpenOutcome::Revealed) << c.name;
        EXPECT_EQ(
            ::SendMessageW(::GetDlgItem(form.handle(), Form1::kProgressBar1), PBM_GETPOS, 0, 0), 0)
            << c.name;
        auto const calls = word.callsOnceEnded();
        EXPECT_EQ(calls.back(), "Application.Visible=true") << c.name;
        EXPECT_EQ(countOf(calls, "Application.Quit"), 0u) << c.name;
        EXPECT_EQ(word.text(), u"\r" + literalText(bytes, c.expected)) << c.name;
    }
}

TEST_F(OpenThroughForm1, ACancelledDialogStartsNoWord) {
    FakeWordSession word;
    WordDocumentFactory factory(com);
    Form1 form(instance, factory);
    form.setFileDialog(std::make_unique<CancelledDialog>());
    EXPECT_EQ(open(form), OpenOutcome::Cancelled);
    EXPECT_TRUE(word.calls().empty());
}

TEST_F(OpenThroughForm1, ASecondOpenDuringTheScanShowsTheBusyNoteAndLeavesTheScanAlone) {
    struct Case {
        const char* name;
        bool answered;  // "OK" is clicked while the scan runs
    };
    // Left alone, the note goes just before the scan's Word is shown: keys meant for it
    // must not land in the text.
    std::vector<Case> const cases = {{"left alone", false}, {"answered with OK", true}};
    for (auto const& c : cases) {
        FakeWordSession word;
        WordDocumentFactory wordFactory(com);
        NoteWatch watch(wordFactory, c.answered);
        Form1 form(instance, watch);
        watch.owner = form.handle();
        form.setFileDialog(std::make_unique<FixedFileDialog>(input));
        form.show(SW_SHOWNOACTIVATE);
        ::PostMessageW(form.handle(), WM_COMMAND, Form1::kOeffnenMnu, 0);
        EXPECT_EQ(open(form), OpenOutcome::Revealed) << c.name;

        EXPECT_TRUE(watch.noteVisible) << c.name;
        EXPECT_EQ(watch.noteCaption, L"Lumvex 3") << c.name;
        EXPECT_EQ(watch.noteText,
                  L"Es wird gerade eine Datei gelesen. Bitte warten Sie, bis das Lesen "
                  L"beendet ist.")
            << c.name;
        EXPECT_FALSE(watch.noteAfterOk) << c.name;
        EXPECT_FALSE(watch.noteAtReveal) << c.name;
        EXPECT_FALSE(::IsWindow(watch.note)) << c.name;
        auto const calls = word.callsOnceEnded();
        EXPECT_EQ(countOf(calls, "Documents.Add"), 1u) << c.name;
        EXPECT_EQ(word.text(), u"\r" + literalText(bytes, FixedOptions{})) << c.name;
    }
}

// Every way to end the program, taken while text is going into Word: the scan stops, its
// Word is told to quit and never shown, and the program's loop ends at once.
TEST_F(OpenThroughForm1, EndingTheProgramDuringTheScanQuitsTheHiddenWord) {
    struct Case {
        const char* name;
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        int exitCode;
        bool sentWithQuery = false;  // sent after a sent WM_QUERYENDSESSION, not posted
    };
    std::vector<Case> const cases = {
        {"close button", WM_CLOSE, 0, 0, 0},
        {"Alt+F4", WM_SYSKEYDOWN, VK_F4, LPARAM{1} << 29 | 1, 0},
        {"Beenden", WM_COMMAND, Form1::kBeendenMnu, 0, 0},
        {"end of session, posted", WM_ENDSESSION, TRUE, 0, 0},
        // As the system ends a session: both sent, so no call may leave the window's thread
        // while they are handled.
        {"end of session, sent", WM_ENDSESSION, TRUE, 0, 0, true},
        {"quit message", WM_QUIT, 7, 0, 7},
    };
    auto const big = textLike(4 << 20);
    auto const bigInput = folder.write("gross.bin", big);
    DWORD const thread = ::GetCurrentThreadId();
    for (auto const& c : cases) {
        FakeWordSession word;
        WordDocumentFactory factory(com);
        Form1 form(instance, factory);
        form.setFileDialog(std::make_unique<FixedFileDialog>(bigInput));
        form.setScanPacing({std::chrono::nanoseconds(0), 4096, 4096});
        form.show(SW_SHOWNOACTIVATE);
        HWND const window = form.handle();
        // Sent from elsewhere once the first text has reached Word.
        std::atomic<bool> sent = false;
        std::thread exit([&] {
            for (int waited = 0; waited < 60000 && countOf(word.calls(), "Range.InsertAfter") == 0;
                 waited += 5) {
                ::Sleep(5);
            }
            if (c.message == WM_QUIT) {
                ::PostThreadMessageW(thread, WM_QUIT, c.wParam, 0);
            } else if (c.sentWithQuery) {
                ::SendMessageW(window, WM_QUERYENDSESSION, 0, 0);
                ::SendMessageW(window, c.message, c.wParam, c.lParam);
            } else {
                ::PostMessageW(window, c.message, c.wParam, c.lParam);
            }
            sent = true;
        });
        EXPECT_EQ(open(form), OpenOutcome::ProgramEnding) << c.name;
        exit.join();
        EXPECT_TRUE(sent) << c.name;
        EXPECT_EQ(form.messageLoop(), c.exitCode) << c.name;
        auto calls = word.callsOnceEnded();
        EXPECT_EQ(countOf(calls, "Application.Visible=true"), 0u) << c.name;
        if (c.sentWithQuery && calls.back().starts_with("Quit ended the server")) {
            // Inside the session's end no release leaves the thread either; Word ends on
            // Quit all the same, and the system ends the program next.
            calls.pop_back();
        }
        EXPECT_EQ(calls.back(), "Application.Quit(0)") << c.name;
        auto const text = word.text();
        EXPECT_GT(text.size(), 1u) << c.name;
        EXPECT_LT(text.size(), big.size() - 1536) << c.name << ": the scan ran to its end";
    }
}

// With every option off, each NUL costs a call into Word of its own: the window must
// still answer between those calls, and its exit must reach the hidden Word.
TEST_F(OpenThroughForm1, ClosingDuringALongNulRunQuitsTheHiddenWord) {
    std::vector<std::uint8_t> const nuls(16 * 1024, 0);
    auto const nulInput = folder.write("nullbytes.bin", nuls);
    FakeWordSession word;
    WordDocumentFactory factory(com);
    Form1 form(instance, factory);
    form.setFileDialog(std::make_unique<FixedFileDialog>(nulInput));
    // The whole file is one slice: the scan itself would pass events only at its end.
    form.setScanPacing({std::chrono::nanoseconds(0), 1 << 20, 1 << 20});
    for (int id : {Form1::kCheck1, Form1::kCheck2, Form1::kCheck3}) {
        ::SendMessageW(::GetDlgItem(form.handle(), id), BM_SETCHECK, BST_UNCHECKED, 0);
    }
    form.show(SW_SHOWNOACTIVATE);
    HWND const window = form.handle();
    std::thread close([&] {
        for (int waited = 0; waited < 60000 && countOf(word.calls(), "Range.InsertAfter") < 2;
             waited += 5) {
            ::Sleep(5);
        }
        ::PostMessageW(window, WM_CLOSE, 0, 0);
    });
    MessageBoxAnswer answer;
    EXPECT_EQ(open(form), OpenOutcome::ProgramEnding) << toUtf8(answer.text());
    close.join();
    EXPECT_EQ(form.messageLoop(), 0);
    auto const calls = word.callsOnceEnded();
    EXPECT_EQ(countOf(calls, "Application.Visible=true"), 0u);
    EXPECT_EQ(calls.back(), "Application.Quit(0)");
    EXPECT_LT(word.text().size(), nuls.size()) << "the NUL run went to its end";
}

// Counts what arrives, readably from another thread, and takes its time for every call,
// as a document in another process does.
class SlowCountingDocuments final : public DocumentFactory {
  public:
    CreatedDocument createDocument() override {
        return {std::make_unique<Document>(units), Status::success()};
    }
    std::atomic<std::size_t> units{0};

  private:
    // Counts what it is given and keeps nothing.
    class Document final : public RecordingDocument {
      public:
        explicit Document(std::atomic<std::size_t>& units) : units(units) {}
        Status append(std::u16string_view text) override {
            ::Sleep(2);
            units += text.size();
            return Status::success();
        }

      private:
        std::atomic<std::size_t>& units;
    };
};

// The system runs an open menu in a loop of its own, inside one of the scan's event passes.
TEST_F(OpenThroughForm1, KeepsScanningWhileTheDateiMenuIsOpen) {
    auto const bigInput = folder.write("gross.bin", textLike(32 << 20));
    SlowCountingDocuments documents;
    Form1 form(instance, documents);
    form.setFileDialog(std::make_unique<FixedFileDialog>(bigInput));
    form.show(SW_SHOWNORMAL);
    HWND const window = form.handle();
    DWORD const windowThread = ::GetCurrentThreadId();
    auto const menuOpen = [&] {
        GUITHREADINFO info{};
        info.cbSize = sizeof info;
        return ::GetGUIThreadInfo(windowThread, &info) && (info.flags & GUI_INMENUMODE) != 0;
    };
    bool menuSeen = false;
    std::size_t before = 0;
    std::size_t after = 0;
    std::thread user([&] {
        for (int waited = 0; waited < 60000 && documents.units == 0; waited += 5) {
            ::Sleep(5);
        }
        ::PostMessageW(window, WM_SYSCOMMAND, SC_KEYMENU, 'd');  // Alt+D: "&Datei"
        for (int waited = 0; waited < 10000 && !menuOpen(); waited += 5) {
            ::Sleep(5);
        }
        menuSeen = menuOpen();
        before = documents.units;
        ::Sleep(500);
        after = documents.units;
        menuSeen = menuSeen && menuOpen();
        ::SendMessageW(window, WM_CANCELMODE, 0, 0);  // closes the menu
        ::PostMessageW(window, WM_CLOSE, 0, 0);
    });
    EXPECT_EQ(open(form), OpenOutcome::ProgramEnding);
    user.join();
    EXPECT_EQ(form.messageLoop(), 0);  // takes the closed window's quit message
    ASSERT_TRUE(menuSeen) << "the menu did not stay open";
    EXPECT_GT(after, before) << "the scan held still under the open menu";
}

// Word has no status bar: a short result is explained in a message box once Word is shown.
TEST_F(OpenThroughForm1, ExplainsAnEmptyOrCutShortResultOnceWordIsShown) {
    std::vector<std::uint8_t> nulAfterHeader = textLike(20000);
    nulAfterHeader[1539] = 0;  // position 1.540
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        std::wstring note;  // empty: no message box
    };
    std::vector<Case> const cases = {
        {"smaller than the header", std::vector<std::uint8_t>(285, 'a'),
         L"Nichts gelesen: Die Datei hat 285 Bytes, das Lesen beginnt bei Byte 1.537."},
        {"NUL right after the header", nulAfterHeader,
         L"Gelesen: Byte 1.537 bis 1.539 von 20.000, 3 Zeichen \u00FCbernommen, beendet beim "
         L"NUL-Byte an Position 1.540. \u201EFooter entfernen\u201C hat das Lesen dort beendet."},
        {"text to the end", bytes, L""},
    };
    for (auto const& c : cases) {
        auto const file = folder.write("kurz.bin", c.bytes);
        FakeWordSession word;
        WordDocumentFactory factory(com);
        Form1 form(instance, factory);
        form.setFileDialog(std::make_unique<FixedFileDialog>(file));
        MessageBoxAnswer answer;
        EXPECT_EQ(open(form), OpenOutcome::Revealed) << c.name;
        EXPECT_EQ(answer.text(), c.note) << c.name;
        EXPECT_EQ(word.callsOnceEnded().back(), "Application.Visible=true") << c.name;
    }
}

// What Explorer hands a window that accepts dropped files: the paths in one block.
HDROP droppedFiles(const std::vector<std::filesystem::path>& paths) {
    std::wstring list;
    for (auto const& path : paths) {
        list += path.wstring() + L'\0';
    }
    list += L'\0';
    std::size_t const size = sizeof(DROPFILES) + list.size() * sizeof(wchar_t);
    HGLOBAL const block = ::GlobalAlloc(GHND, size);
    auto* files = static_cast<DROPFILES*>(::GlobalLock(block));
    files->pFiles = sizeof(DROPFILES);
    files->fWide = TRUE;
    std::memcpy(reinterpret_cast<char*>(files) + sizeof(DROPFILES), list.data(),
                list.size() * sizeof(wchar_t));
    ::GlobalUnlock(block);
    return static_cast<HDROP>(block);
}

TEST_F(OpenThroughForm1, ADroppedFileOpensAsIfChosenAndMoreAreRefused) {
    auto const other = folder.write("zweite.bin", bytes);
    struct Case {
        const char* name;
        std::vector<std::filesystem::path> dropped;
        bool opens;
    };
    std::vector<Case> const cases = {
        {"one file", {input}, true},
        {"two files", {input, other}, false},
    };
    for (auto const& c : cases) {
        FakeWordSession word;
        WordDocumentFactory factory(com);
        Form1 form(instance, factory);
        form.setFileDialog(std::make_unique<CancelledDialog>());  // the dialog plays no part
        form.show(SW_SHOWNOACTIVATE);
        EXPECT_NE(::GetWindowLongW(form.handle(), GWL_EXSTYLE) & WS_EX_ACCEPTFILES, 0) << c.name;
        MessageBoxAnswer answer;
        ::SendMessageW(form.handle(), WM_DROPFILES,
                       reinterpret_cast<WPARAM>(droppedFiles(c.dropped)), 0);
        if (c.opens) {
            EXPECT_EQ(form.lastOutcome(), OpenOutcome::Revealed) << c.name;
            EXPECT_EQ(word.callsOnceEnded().back(), "Application.Visible=true") << c.name;
            EXPECT_EQ(word.text(), u"\r" + literalText(bytes, FixedOptions{})) << c.name;
        } else {
            EXPECT_EQ(answer.text(), L"Bitte geben Sie h\u00F6chstens eine Datei an.") << c.name;
            EXPECT_TRUE(word.calls().empty()) << c.name;
        }
    }
}

TEST_F(OpenThroughForm1, FailuresReachTheUserInGermanAndLeaveNoHiddenWord) {
    struct Case {
        const char* name;
        const wchar_t* progId;
        std::filesystem::path file;
        std::wstring expectedStart;
        std::wstring naming;  // the file or Word
        bool wordStarted;
    };
    std::vector<Case> const cases = {
        {"Word not installed", L"Lumvex.KeinWord", input,
         L"Microsoft Word konnte nicht gestartet werden.", L"nicht installiert", false},
        // The file is checked before Word is started: neither of these starts one.
        {"file gone", L"Word.Application", folder.path() / L"fehlt.bin", L"Die Datei \u201E",
         L"fehlt.bin\u201C konnte nicht ge\u00F6ffnet werden", false},
        {"a folder", L"Word.Application", folder.path(), L"\u201E", L"ist ein Ordner", false},
    };
    for (auto const& c : cases) {
        FakeWordSession word;
        WordStartOptions options;
        options.progId = c.progId;
        WordDocumentFactory factory(com, options);
        Form1 form(instance, factory);
        form.setFileDialog(std::make_unique<FixedFileDialog>(c.file));
        MessageBoxAnswer answer;
        EXPECT_EQ(open(form), OpenOutcome::Failed) << c.name;
        EXPECT_EQ(answer.caption(), L"Lumvex 3") << c.name;
        EXPECT_TRUE(answer.text().starts_with(c.expectedStart))
            << c.name << ": " << toUtf8(answer.text());
        EXPECT_NE(answer.text().find(c.naming), std::wstring::npos)
            << c.name << ": " << toUtf8(answer.text());
        if (c.wordStarted) {
            EXPECT_EQ(word.callsOnceEnded().back(), "Application.Quit(0)") << c.name;
        } else {
            EXPECT_TRUE(word.calls().empty()) << c.name;
        }
    }
}

}  // namespace
}  // namespace lumvex
