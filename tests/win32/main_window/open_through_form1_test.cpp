#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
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
    };
    std::vector<Case> const cases = {
        {"close button", WM_CLOSE, 0, 0, 0},
        {"Alt+F4", WM_SYSKEYDOWN, VK_F4, LPARAM{1} << 29 | 1, 0},
        {"Beenden", WM_COMMAND, Form1::kBeendenMnu, 0, 0},
        {"end of session", WM_ENDSESSION, TRUE, 0, 0},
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
            } else {
                ::PostMessageW(window, c.message, c.wParam, c.lParam);
            }
            sent = true;
        });
        EXPECT_EQ(open(form), OpenOutcome::ProgramEnding) << c.name;
        exit.join();
        EXPECT_TRUE(sent) << c.name;
        EXPECT_EQ(form.messageLoop(), c.exitCode) << c.name;
        auto const calls = word.callsOnceEnded();
        EXPECT_EQ(countOf(calls, "Application.Visible=true"), 0u) << c.name;
        EXPECT_EQ(calls.back(), "Application.Quit(0)") << c.name;
        auto const text = word.text();
        EXPECT_GT(text.size(), 1u) << c.name;
        EXPECT_LT(text.size(), big.size() - 1536) << c.name << ": the scan ran to its end";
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
        {"file gone", L"Word.Application", folder.path() / L"fehlt.bin", L"Die Datei \u201E",
         L"fehlt.bin\u201C konnte nicht ge\u00F6ffnet werden", true},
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
