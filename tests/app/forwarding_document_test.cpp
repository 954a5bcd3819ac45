/*
 * Checks that ForwardingDocument passes each call on to the document it wraps and runs its
 * optional hook just before reveal. It also checks that after discard, every call that returns a
 * Status fails with the given error and the wrapped document receives nothing more.
 * RecordingDocument records what reaches it. DestroyedFlag reports its own destruction, which
 * separates an owned document, destroyed by discard at once, from a borrowed one that the
 * forwarder only stops using.
 */
#include "app/forwarding_document.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "recording_document.h"

namespace lumvex {
namespace {

using testing::RecordingDocument;

// Tells when it is destroyed, as a hidden document that is discarded would.
class DestroyedFlag final : public RecordingDocument {
  public:
    // The flag is held by reference, so it must outlive this object; each test keeps it on its own
    // stack.
    explicit DestroyedFlag(bool& destroyed) : destroyed(destroyed) {}
    ~DestroyedFlag() override { destroyed = true; }

  private:
    bool& destroyed;
};

TEST(ForwardingDocument, PassesEveryCallOnUnchanged) {
    RecordingDocument document;
    document.offersRoom = true;
    document.offersBytes = true;
    // The wrapped document fails its second append, which shows that a failure comes back through
    // the forwarder unchanged.
    document.failAppendAt = 2;
    ForwardingDocument forwarding(document);

    EXPECT_TRUE(forwarding.append(u"Hallo"));
    auto const failed = forwarding.append(u" verloren");
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().reason, "Das Dokument nimmt keinen Text an.");
    // Only four units of " Welt" are copied into the room, so " Wel" arrives and the "t" never
    // does.
    auto room = forwarding.roomAtEnd(4);
    ASSERT_GE(room.size(), 4u);
    std::u16string_view const written = u" Welt";
    std::copy_n(written.begin(), 4, room.begin());
    EXPECT_TRUE(forwarding.appendWritten(4));
    auto bytes = forwarding.byteRoomAtEnd(2);
    ASSERT_GE(bytes.size(), 2u);
    bytes[0] = 0x80;  // the euro sign
    bytes[1] = '!';
    EXPECT_TRUE(forwarding.appendWrittenBytes(2));
    forwarding.expectMore(123);
    forwarding.expectMoreBytes(45);
    forwarding.setSource("/tmp/brief.doc");
    EXPECT_TRUE(forwarding.reveal());
    forwarding.showNote("Gelesen: alles");
    int salvaged = 0;
    forwarding.offerSalvage([&] { ++salvaged; });

    // Traces the calls above: "Hallo", nothing from the failed " verloren", " Wel" written in
    // place, then the two bytes as the euro sign and "!".
    EXPECT_EQ(document.text, u"Hallo Wel\u20AC!");
    EXPECT_EQ(document.writtenInPlace, 2u);
    EXPECT_EQ(document.bytesInPlace, 1u);
    // Both expectMore and expectMoreBytes land in one list, in the order they were called.
    EXPECT_EQ(document.expected, (std::vector<std::size_t>{123, 45}));
    EXPECT_EQ(document.revealCalls, 1u);
    EXPECT_EQ(document.notes, std::vector<std::string>{"Gelesen: alles"});
    EXPECT_EQ(document.sources, std::vector<std::filesystem::path>{"/tmp/brief.doc"});
    ASSERT_EQ(document.salvageOffers.size(), 1u);
    document.salvageOffers.front()();
    EXPECT_EQ(salvaged, 1);
}

// The busy note goes before the document is shown, once, and after the text is in.
TEST(ForwardingDocument, RunsItsHookJustBeforeTheReveal) {
    RecordingDocument document;
    std::vector<std::string> seen;
    // The hook records the document's state at the moment it runs, so the expected string proves
    // it ran after the text arrived and before the wrapped reveal.
    ForwardingDocument forwarding(document, [&] {
        seen.push_back("hook: " + std::to_string(document.revealCalls) + " reveals, " +
                       std::to_string(document.text.size()) + " units");
    });
    EXPECT_TRUE(forwarding.append(u"abc"));
    // Appending alone never triggers the hook.
    EXPECT_TRUE(seen.empty());
    EXPECT_TRUE(forwarding.reveal());
    EXPECT_EQ(seen, std::vector<std::string>{"hook: 0 reveals, 3 units"});
    EXPECT_EQ(document.revealCalls, 1u);
}

TEST(ForwardingDocument, DiscardDestroysAnOwnedDocumentAndFailsWhatFollows) {
    bool destroyed = false;
    int hookRuns = 0;
    // Here the forwarder owns its document through a unique_ptr and counts the hook's runs.
    ForwardingDocument forwarding(std::make_unique<DestroyedFlag>(destroyed), [&] { ++hookRuns; });
    EXPECT_TRUE(forwarding.append(u"vorher"));
    EXPECT_FALSE(destroyed);

    forwarding.discard(Error{ErrorCode::DocumentFailed, {}, "Das Programm wird beendet."});
    EXPECT_TRUE(destroyed);  // at once, not when the forwarder goes
    // Each call that returns a Status gives back the discard error, with its code and reason
    // unchanged.
    for (auto const& status :
         {forwarding.append(u"danach"), forwarding.appendWritten(1), forwarding.reveal()}) {
        ASSERT_FALSE(status);
        EXPECT_EQ(status.error().code, ErrorCode::DocumentFailed);
        EXPECT_EQ(status.error().reason, "Das Programm wird beendet.");
    }
    // Calls without a Status neither fail nor reach anything; the room offered is empty.
    EXPECT_TRUE(forwarding.roomAtEnd(8).empty());
    forwarding.expectMore(8);
    forwarding.showNote("ungesehen");
    EXPECT_EQ(hookRuns, 0);  // nothing is shown, so nothing goes first
}

TEST(ForwardingDocument, DiscardLeavesABorrowedDocumentAlone) {
    RecordingDocument document;
    ForwardingDocument forwarding(document);
    EXPECT_TRUE(forwarding.append(u"vorher"));
    // With a borrowed document, only the forwarder stops working and the document keeps what it
    // already had.
    forwarding.discard(Error{ErrorCode::DocumentFailed, {}, "weg"});
    EXPECT_FALSE(forwarding.append(u"danach"));
    EXPECT_FALSE(forwarding.reveal());
    forwarding.expectMore(5);
    forwarding.showNote("ungesehen");
    forwarding.offerSalvage([] {});
    // Nothing after the discard reaches the document: the text stays as it was, and no reveal,
    // expectation, note or salvage offer is recorded.
    EXPECT_EQ(document.text, u"vorher");
    EXPECT_EQ(document.revealCalls, 0u);
    EXPECT_TRUE(document.expected.empty());
    EXPECT_TRUE(document.notes.empty());
    EXPECT_TRUE(document.salvageOffers.empty());
}

}  // namespace
}  // namespace lumvex
