// GUI objects on their own: placing by scale rectangles, hit tests, and what they store.
#include <gtest/gtest.h>

#include "framework/objects/gui_object.h"
#include "framework/persistence/persist_context.h"
#include "platform/automation/prop_exchange.h"
#include "tests/support/property_bag.h"

namespace {

// Saves `object` as a graph into a new bag and returns it.
test::PropertyBag* Saved(CRkGuiObject* object) {
    // The caller owns the returned bag and must Release it. The exchange and the context live on
    // this stack frame, so they are gone by the time the caller reads the keys.
    auto* bag = new test::PropertyBag();
    CPropbagPropExchange saving(bag, nullptr, false);
    CPersistContext context(&saving);
    CRkObject* root = object;
    EXPECT_TRUE(context.ExchangeRootObject("Root", &root, RuntimeClassOf<CRkGuiObject>()));
    return bag;
}

bool HasKeyStartingWith(test::PropertyBag* bag, const wchar_t* prefix) {
    // Searching backwards from position 0 can match at index 0 alone, so this is a prefix test:
    // L"SclRef" matches L"Scl", while a key with "Scl" further in does not.
    for (const auto& [name, value] : bag->Values())
        if (name.rfind(prefix, 0) == 0) return true;
    return false;
}

}  // namespace

TEST(GuiObjects, ScaleRectanglesPlaceTheObjectInANewControlRectangle) {
    CRkRef<CRkGuiObject> object = CRkRef<CRkGuiObject>::Adopt(CreateObject<CRkGuiObject>());
    // The object takes 10 to 30 of a 100 x 100 reference. In a 200 x 150 control x doubles and y
    // grows by 1.5, which gives 20, 15, 60, 45.
    object->SetScaling(10, 10, 30, 30, 0, 0, 100, 100, TRUE);
    RECT placed;
    object->GetRect(&placed);
    EXPECT_EQ(placed.left, 10);
    EXPECT_EQ(placed.right, 30);
    object->ScaleRect(&placed, 0, 0, 200, 150);
    EXPECT_EQ(placed.left, 20);
    EXPECT_EQ(placed.top, 15);
    EXPECT_EQ(placed.right, 60);
    EXPECT_EQ(placed.bottom, 45);
    // ScaleRect filled the caller's rectangle; ApplyScaling stores the result in the object, so
    // GetRect now reads 45 as well.
    object->ApplyScaling(0, 0, 200, 150);
    object->GetRect(&placed);
    EXPECT_EQ(placed.bottom, 45);
}

TEST(GuiObjects, HitTestsNeedTheVisibleOptionOrForce) {
    CRkRef<CRkGuiObject> object = CRkRef<CRkGuiObject>::Adopt(CreateObject<CRkGuiObject>());
    object->SetRect(0, 0, 10, 10);
    EXPECT_TRUE(object->HitTest(0, 0, 0, 0, 5, 5, 0, TRUE, FALSE));
    EXPECT_FALSE(object->HitTest(0, 0, 0, 0, 10, 5, 0, TRUE, FALSE));  // right edge is outside
    EXPECT_TRUE(object->HitTest(8, 8, 20, 20, 0, 0, 0, FALSE, FALSE));
    // The last argument forces the test: the same point misses once the option is off and hits
    // again with force.
    object->SetOption(CRkGuiObject::kOptionVisible, FALSE);
    EXPECT_FALSE(object->HitTest(0, 0, 0, 0, 5, 5, 0, TRUE, FALSE));
    EXPECT_TRUE(object->HitTest(0, 0, 0, 0, 5, 5, 0, TRUE, TRUE));
}

TEST(GuiObjects, ScalingRectanglesAreStoredOnlyOnceSet) {
    CRkRef<CRkGuiObject> object = CRkRef<CRkGuiObject>::Adopt(CreateObject<CRkGuiObject>());
    test::PropertyBag* bag = Saved(object.Get());
    EXPECT_FALSE(HasKeyStartingWith(bag, L"Scl"));
    // The variable is reused for a second bag, so the first reference has to go before that.
    bag->Release();
    object->SetScaling(1, 2, 3, 4, 0, 0, 10, 10, FALSE);
    bag = Saved(object.Get());
    EXPECT_TRUE(HasKeyStartingWith(bag, L"SclRef"));
    // Loaded again, it keeps its place.
    CPropbagPropExchange loading(bag, nullptr, true);
    CPersistContext context(&loading);
    CRkObject* loaded = nullptr;
    ASSERT_TRUE(context.ExchangeRootObject("Root", &loaded, RuntimeClassOf<CRkGuiObject>()));
    // The load hands over a reference in `loaded`, which Adopt takes without adding another.
    CRkRef<CRkGuiObject> copy = CRkRef<CRkGuiObject>::Adopt(static_cast<CRkGuiObject*>(loaded));
    RECT scale;
    copy->GetScaleRect(&scale);
    EXPECT_EQ(scale.top, 2);
    EXPECT_EQ(scale.right, 3);
    bag->Release();
}
