/*
 * Checks the ownership rules of ComPtr, UniqueVariant and UniqueBstr against an object that only
 * counts AddRef and Release. Each test can thus read the exact count after adopting, sharing,
 * moving and destroying, and a string test checks that embedded NULs and the length survive.
 */
#include <gtest/gtest.h>

#include <string_view>

#include "win32/word/com_ptr.h"
#include "win32/word/unique_bstr.h"
#include "win32/word/unique_variant.h"

namespace lumvex {
namespace {

using namespace std::string_view_literals;

// Counts references instead of freeing itself, so leaks and double releases show.
class CountingUnknown final : public IUnknown {
  public:
    // Refuses every interface, so nothing it hands out adds a reference.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** object) override {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(++references); }
    ULONG STDMETHODCALLTYPE Release() override { return static_cast<ULONG>(--references); }
    // Starts at 1 and adopt adds none, so a clean scope ends at 0; a leak leaves it above 0 and a
    // double release takes it below.
    int references = 1;  // the one the creator hands over
};

TEST(ComPtr, HoldsExactlyTheReferencesItOwns) {
    CountingUnknown object;
    {
        auto first = ComPtr<IUnknown>::adopt(&object);
        EXPECT_EQ(object.references, 1);
        auto second = first.share();
        EXPECT_EQ(object.references, 2);
        auto moved = std::move(second);
        EXPECT_FALSE(second);
        EXPECT_EQ(object.references, 2);
        // Both pointed at the same object, so releasing the old target brings the count from 2 to
        // 1.
        moved = std::move(first);  // drops the reference `moved` held before
        EXPECT_EQ(object.references, 1);
        auto slot = moved.share();
        // The share raised the count to 2; put() releases and empties the slot, bringing it back
        // to 1, and still returns a non-null slot address.
        EXPECT_NE(slot.put(), nullptr);  // an out-parameter slot is emptied first
        EXPECT_EQ(object.references, 1);
    }
    // The last owner released the object at the end of the scope.
    EXPECT_EQ(object.references, 0);
}

TEST(UniqueVariant, ReleasesWhatItHoldsOnceAndMovesWithoutADoubleRelease) {
    CountingUnknown object;
    {
        UniqueVariant holder;
        // Filled by hand without AddRef, so the variant takes over the creator's one reference.
        holder.get()->vt = VT_UNKNOWN;
        holder.get()->punkVal = &object;
        UniqueVariant moved(std::move(holder));
        // The moved-from variant is reset to VT_EMPTY, so only the new one releases, ending at 0
        // rather than -1.
        EXPECT_EQ(holder.get()->vt, VT_EMPTY);
        EXPECT_EQ(object.references, 1);
    }
    EXPECT_EQ(object.references, 0);
}

TEST(UniqueBstr, KeepsNulCharactersAndItsLength) {
    // The sv literal keeps both NULs, giving length 4; a plain pointer would stop at the first
    // NUL.
    auto const text = u"a\0b\0"sv;
    UniqueBstr owned(text);
    EXPECT_EQ(owned.view(), text);
    auto variant = UniqueVariant::text(text);
    ASSERT_TRUE(variant.holdsText());
    EXPECT_EQ(::SysStringLen(variant.get()->bstrVal), 4u);
    EXPECT_TRUE(UniqueVariant::text(u"").holdsText()) << "an empty text is a string, not a null";
}

}  // namespace
}  // namespace lumvex
