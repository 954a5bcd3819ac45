/*
 * Checks that WordDokuAnlegen, run against a FakeWordSession that records calls, hides Word, adds
 * a document and appends a paragraph at its end.
 */
#include "output_document/word/word_document.h"

#include <gtest/gtest.h>

#include "fake_word_session.h"

namespace lumvex {
namespace {

using testing::FakeWordSession;
using Calls = std::vector<std::string>;

TEST(WordDokuAnlegen, StartsHiddenWordAndPreparesTheEndOfANewDocument) {
    ComApartment com;
    FakeWordSession word;
    auto started = WordDokuAnlegen(com);
    // ASSERT stops the test on a failed status and prints its message, so the call checks below
    // never run on a failed start.
    ASSERT_TRUE(started.status) << started.status.error().message();
    // Comparing the whole vector means any added, dropped or reordered call fails.
    EXPECT_EQ(word.calls(), (Calls{
                                "Application.Visible=false",
                                "Application.Documents",
                                "Documents.Add(0 arguments)",
                                "Document.Bookmarks",
                                "Bookmarks.Item(\\u005Cendofdoc)",
                                "Bookmark.Range",
                                "Range.InsertParagraphAfter",
                            }));
    // The text is a single carriage return, the paragraph mark from InsertParagraphAfter.
    EXPECT_EQ(word.text(), u"\r");
}

}  // namespace
}  // namespace lumvex
