/*
 * Tests WordDokuAnlegen and the document it returns against fake_word.exe by comparing the calls
 * it logs and the text it stores. Creation starts the application hidden, adds a document and
 * inserts a paragraph at the end bookmark (the calls in kPreparation). append sends
 * Range.InsertAfter calls and reveal makes the application visible. A document destroyed
 * unrevealed, or after a failed step, must end with Application.Quit(0), while a revealed one gets
 * no further call. A fail switch "member#n" makes the nth call to that member fail, and
 * callsOnceEnded also shows that no reference was left behind.
 */
#include "win32/word/word_document.h"

#include <gtest/gtest.h>

#include <string_view>

#include "fake_word_session.h"

namespace lumvex {
namespace {

using testing::FakeWordSession;
using Calls = std::vector<std::string>;
using namespace std::string_literals;

// The logged calls of a successful creation, in order; each failing-step case below fails one of
// these seven by position.
const Calls kPreparation = {
    "Application.Visible=false",  "Application.Documents",           "Documents.Add(0 arguments)",
    "Document.Bookmarks",         "Bookmarks.Item(\\u005Cendofdoc)", "Bookmark.Range",
    "Range.InsertParagraphAfter",
};

// A copy of calls with more appended, for logs that extend the preparation.
Calls after(Calls calls, std::initializer_list<std::string> more) {
    calls.insert(calls.end(), more);
    return calls;
}

TEST(WordDokuAnlegen, StartsHiddenWordWithAnEmptyParagraphAndQuitsItUnrevealed) {
    ComApartment com;
    FakeWordSession word;
    {
        auto started = WordDokuAnlegen(com);
        ASSERT_TRUE(started.status) << started.status.error().message();
        EXPECT_EQ(word.calls(), kPreparation);
        // The inserted paragraph leaves the document holding one carriage return, which is why the
        // expected texts below start with u"\r".
        EXPECT_EQ(word.text(), u"\r");
    }
    // Never shown: the hidden Word is told to quit, dropping the document, and no
    // reference to it is left.
    EXPECT_EQ(word.callsOnceEnded(), after(kPreparation, {"Application.Quit(0)"}));
}

TEST(WordDokuAnlegen, ARevealedWordGetsNoFurtherCall) {
    ComApartment com;
    FakeWordSession word;
    {
        auto started = WordDokuAnlegen(com);
        ASSERT_TRUE(started.status) << started.status.error().message();
        ASSERT_TRUE(started.document->append(u"abc"));
        ASSERT_TRUE(started.document->reveal());
    }
    // Revealing hands the document over: its destruction then sends nothing, so the log ends with
    // Visible=true.
    EXPECT_EQ(word.callsOnceEnded(),
              after(kPreparation, {"Range.InsertAfter(abc)", "Application.Visible=true"}));
    EXPECT_EQ(word.text(), u"\rabc");
}

struct BatchCase {
    const char* name;
    // Most UTF-16 units one InsertAfter call carries.
    std::size_t pieceUnits;
    std::vector<std::u16string> appends;
    Calls inserts;
};

// Every append is split at NULs, each NUL goes in a call of its own, longer runs are cut into
// pieces of pieceUnits, and appends are never merged. With 4 units, "abcdefghij" goes as 4, 4 and
// 2. "abc" plus the first half of the pair would also be 4, but that would split the pair, so the
// piece stops at 3 and the pair travels with "d".
TEST(WordDocumentAppend, SendsRunsTogetherAndEveryNulAlone) {
    std::vector<BatchCase> const cases = {
        {"one batch, one call",
         64,
         {u"Hello, World\r\n"},
         {"Range.InsertAfter(Hello, World\\u000D\\u000A)"}},
        {"each append its own call",
         64,
         {u"ab", u"c"},
         {"Range.InsertAfter(ab)", "Range.InsertAfter(c)"}},
        {"NULs alone, also side by side",
         64,
         {u"ab\0\0cd"s, u"\0"s},
         {"Range.InsertAfter(ab)", "Range.InsertAfter(\\u0000)", "Range.InsertAfter(\\u0000)",
          "Range.InsertAfter(cd)", "Range.InsertAfter(\\u0000)"}},
        {"long runs in pieces",
         4,
         {u"abcdefghij"},
         {"Range.InsertAfter(abcd)", "Range.InsertAfter(efgh)", "Range.InsertAfter(ij)"}},
        {"a surrogate pair is never cut",
         4,
         {u"abc\U0001F600d"},
         {"Range.InsertAfter(abc)", "Range.InsertAfter(\\uD83D\\uDE00d)"}},
    };
    ComApartment com;
    for (auto const& c : cases) {
        FakeWordSession word;
        std::u16string expected = u"\r";
        {
            // Only the piece size is set; the other options keep their defaults.
            auto started = WordDokuAnlegen(com, {.pieceUnits = c.pieceUnits});
            ASSERT_TRUE(started.status) << c.name << ": " << started.status.error().message();
            for (auto const& text : c.appends) {
                ASSERT_TRUE(started.document->append(text)) << c.name;
                expected += text;
            }
            ASSERT_TRUE(started.document->reveal()) << c.name;
        }
        auto const calls = word.callsOnceEnded();
        // Drops the seven preparation calls and the final Visible=true, leaving only the inserts.
        Calls const inserts(calls.begin() + kPreparation.size(), calls.end() - 1);
        EXPECT_EQ(inserts, c.inserts) << c.name;
        EXPECT_EQ(word.text(), expected) << c.name;
    }
}

TEST(WordDokuAnlegen, TellsWhyWordDidNotStart) {
    ComApartment com;
    {
        FakeWordSession word;
        // A ProgID that nothing registers, so creation itself fails; the message is the start
        // failure text, then the system text and code.
        auto started = WordDokuAnlegen(com, {.progId = L"Lumvex.NoSuchApplication"});
        ASSERT_FALSE(started.status);
        // A failed start hands out no document.
        EXPECT_EQ(started.document, nullptr);
        EXPECT_EQ(started.status.error().code, ErrorCode::DocumentFailed);
        EXPECT_EQ(started.status.error().message(),
                  "Microsoft Word konnte nicht gestartet werden. Microsoft Word ist auf diesem "
                  "Computer nicht installiert (Fehlercode 0x800401F3).");
    }
    {
        // The server refuses to create its object, so no member call is logged and nothing is left
        // to quit.
        FakeWordSession word(L"CreateInstance");
        auto started = WordDokuAnlegen(com);
        ASSERT_FALSE(started.status);
        EXPECT_EQ(started.status.error().message(),
                  "Microsoft Word konnte nicht gestartet werden. Zugriff verweigert (Fehlercode "
                  "0x80070005).");
        EXPECT_TRUE(word.callsOnceEnded().empty());
    }
}

TEST(WordDokuAnlegen, AFailedStepIsReportedAndTheHiddenWordQuits) {
    struct StepCase {
        const wchar_t* failSwitch;
        const char* member;
        std::size_t callsBefore;  // preparation calls made before the failing one
    };
    // Each case fails the first call to one preparation member; callsBefore is that member's
    // position in kPreparation.
    std::vector<StepCase> const cases = {
        {L"Visible#1", "Visible", 0},
        {L"Documents#1", "Documents", 1},
        {L"Add#1", "Add", 2},
        {L"Bookmarks#1", "Bookmarks", 3},
        {L"Item#1", "Item", 4},
        {L"Range#1", "Range", 5},
        {L"InsertParagraphAfter#1", "InsertParagraphAfter", 6},
    };
    ComApartment com;
    for (auto const& c : cases) {
        FakeWordSession word(c.failSwitch);
        auto started = WordDokuAnlegen(com);
        ASSERT_FALSE(started.status) << c.member;
        // The message names the member that failed.
        EXPECT_EQ(
            started.status.error().message(),
            std::string("Microsoft Word konnte kein neues Dokument anlegen. Der Aufruf \u201E") +
                c.member +
                "\u201C schlug fehl: Der Befehl ist fehlgeschlagen (Fehlercode 0x800A1066).")
            << c.member;
        auto const calls = word.callsOnceEnded();
        // For Add#1: Visible, Documents, the failed Add and Quit, 4 lines, which is 2 + 2.
        ASSERT_EQ(calls.size(), c.callsBefore + 2) << c.member;  // the failed call, then Quit
        EXPECT_EQ(calls[c.callsBefore], kPreparation[c.callsBefore] + " -> failed") << c.member;
        EXPECT_EQ(calls.back(), "Application.Quit(0)") << c.member;
    }
}

TEST(WordDocumentAppend, AFailedInsertIsReportedAndTheHiddenWordQuits) {
    ComApartment com;
    // The first insert succeeds and the second fails.
    FakeWordSession word(L"InsertAfter#2");
    {
        auto started = WordDokuAnlegen(com);
        ASSERT_TRUE(started.status);
        ASSERT_TRUE(started.document->append(u"ab"));
        auto const failed = started.document->append(u"cd");
        ASSERT_FALSE(failed);
        EXPECT_EQ(failed.error().message(),
                  "Der Text konnte nicht an Microsoft Word \u00FCbergeben werden. Der Aufruf "
                  "\u201EInsertAfter\u201C schlug fehl: Der Befehl ist fehlgeschlagen (Fehlercode "
                  "0x800A1066).");
    }
    // The document is still unrevealed after the failed append, so its destruction sends Quit; the
    // failed call is logged with " -> failed".
    EXPECT_EQ(word.callsOnceEnded(),
              after(kPreparation, {"Range.InsertAfter(ab)", "Range.InsertAfter(cd) -> failed",
                                   "Application.Quit(0)"}));
}

TEST(WordDocumentAppend, AWordThatDiedIsReportedAsGone) {
    ComApartment com;
    // ":crash" ends the server at the first InsertAfter, so the failure is reported as a server
    // that is gone.
    FakeWordSession word(L"InsertAfter#1:crash");
    auto started = WordDokuAnlegen(com);
    ASSERT_TRUE(started.status);
    auto const failed = started.document->append(u"ab");
    ASSERT_FALSE(failed);
    EXPECT_NE(
        failed.error().message().find("Microsoft Word antwortet nicht mehr oder wurde beendet"),
        std::string::npos)
        << failed.error().message();
    started.document.reset();  // must not hang on the dead server
}

TEST(WordDocumentReveal, AFailedRevealIsReportedAndTheHiddenWordQuits) {
    ComApartment com;
    // The first Visible, the hiding during creation, succeeds; the one from reveal fails.
    FakeWordSession word(L"Visible#2");
    {
        auto started = WordDokuAnlegen(com);
        ASSERT_TRUE(started.status);
        auto const failed = started.document->reveal();
        ASSERT_FALSE(failed);
        EXPECT_EQ(
            failed.error().message().rfind("Microsoft Word konnte nicht angezeigt werden. ", 0), 0u)
            << failed.error().message();
    }
    // A failed reveal leaves the server hidden, so destruction quits it.
    EXPECT_EQ(word.callsOnceEnded().back(), "Application.Quit(0)");
}

}  // namespace
}  // namespace lumvex
