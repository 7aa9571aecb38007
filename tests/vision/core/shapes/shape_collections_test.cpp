// Shape collections: items that view records of one library array.
#include "tests/vision/core/vision_fixture.h"

using namespace test;
using namespace vision_test;

namespace {
// Adds a builder and a reader to VisionTest. Tests change single items and then read the
// coordinates back through the collection, so an item that had lost its record would show up as a
// difference.
class ShapeCollections : public VisionTest {
  protected:
    ComPtr<IDispatch> Points(const std::vector<double>& xs, const std::vector<double>& ys) {
        return AsObject(Call(vision.Get(), "MakePoints", {Array1D(VT_R8, xs), Array1D(VT_R8, ys)}));
    }
    // GetCoords fills both by-reference variants in one call, so y has to be passed even though
    // only x is returned.
    static std::vector<double> Xs(IDispatch* points) {
        Variant x, y;
        Call(points, "GetCoords", {Variant::ByRef(&x), Variant::ByRef(&y)});
        return Elements(x);
    }
};
}  // namespace

TEST_F(ShapeCollections, HeldItemsKeepTheirValuesThroughAddAndRemove) {
    ComPtr<IDispatch> points = Points({1, 2, 3}, {10, 20, 30});
    ComPtr<IDispatch> first = AsObject(Call(points.Get(), "Item", {1}));
    ComPtr<IDispatch> third = AsObject(Call(points.Get(), "Item", {3}));
    // Growing moves the library's storage; the items follow it.
    ComPtr<IDispatch> added = AsObject(Call(points.Get(), "Add", {500}));
    // 3 + 500 = 503: the argument of Add is how many records to append, not a value to store.
    EXPECT_EQ(Get(points.Get(), "Count").Long(), 503);
    EXPECT_EQ(Get(added.Get(), "X").Double(), 0);
    EXPECT_EQ(Get(third.Get(), "Y").Double(), 30);
    // Writing through an item fetched before the growth and reading through the collection shows
    // that both use the same storage. Item counts from 1 but the vector from 0, so item 3 is index
    // 2.
    Put(third.Get(), "X", 33.0);
    EXPECT_EQ(Xs(points.Get())[2], 33);
    // Removing the first: the held third item still reads its own record, now the second.
    Call(points.Get(), "Remove", {1});
    EXPECT_EQ(Get(third.Get(), "X").Double(), 33);
    ComPtr<IDispatch> second = AsObject(Call(points.Get(), "Item", {2}));
    // Asking for a record whose item is still held gives back that same object, here under its new
    // index 2.
    EXPECT_EQ(second.Get(), third.Get());
    // The removed item is cut loose, and so is every item once its collection is gone.
    EXPECT_EQ(Try(first.Get(), "X").description, "Can't access item");
    // Drops the collection while its items are still held; items do not keep it alive.
    points.Reset();
    EXPECT_EQ(Try(third.Get(), "X").description, "Can't access item");
    EXPECT_EQ(TryPut(added.Get(), "X", 1.0).description, "Can't access item");
}

TEST_F(ShapeCollections, AddRefusesCountsThatDoNotFit) {
    ComPtr<IDispatch> points = Points({1, 2}, {3, 4});
    // An empty Variant is refused like zero, whereas leaving the argument out, as further down,
    // adds one record.
    for (const Variant& count : {Variant(0), Variant(-1), Variant()}) {
        EXPECT_EQ(Try(points.Get(), "Add", {count}).description, "Value must be positive.");
    }
    // The largest 32-bit count cannot be added to the 2 records present. The refusal must leave
    // count and coordinates as they were.
    EXPECT_EQ(Try(points.Get(), "Add", {2147483647}).hr, DISP_E_EXCEPTION);
    EXPECT_EQ(Get(points.Get(), "Count").Long(), 2);
    EXPECT_EQ(Xs(points.Get()), (std::vector<double>{1, 2}));
    ComPtr<IDispatch> one = AsObject(Call(points.Get(), "Add"));
    EXPECT_EQ(Get(points.Get(), "Count").Long(), 3);
    // A numeric string is converted: 3 + 2 = 5.
    Call(points.Get(), "Add", {Variant("2")});
    EXPECT_EQ(Get(points.Get(), "Count").Long(), 5);
    Call(points.Get(), "RemoveAll");
    EXPECT_EQ(Get(points.Get(), "Count").Long(), 0);
    EXPECT_EQ(Try(one.Get(), "Y").description, "Can't access item");
    Call(points.Get(), "RemoveAll");  // empty stays empty
}

TEST_F(ShapeCollections, CopiesAndCoordinatesAreTheirOwn) {
    ComPtr<IDispatch> points = Points({1, 2, 3}, {4, 5});  // the shorter array decides
    EXPECT_EQ(Get(points.Get(), "Count").Long(), 2);
    ComPtr<IDispatch> copy = AsObject(Call(vision.Get(), "CreateRkTavoPoints"));
    Call(points.Get(), "CopyTo", {Variant(copy.Get())});
    EXPECT_EQ(Xs(copy.Get()), (std::vector<double>{1, 2}));
    ComPtr<IDispatch> item = AsObject(Call(copy.Get(), "Item", {1}));
    Put(item.Get(), "X", 9.0);
    EXPECT_EQ(Xs(points.Get()), (std::vector<double>{1, 2}));
    ComPtr<IDispatch> lines = AsObject(Call(vision.Get(), "CreateRkTavoLines"));
    EXPECT_EQ(Try(points.Get(), "CopyTo", {Variant(lines.Get())}).description,
              "You supplied the wrong type of object to the function. Pass a RkTavoPoints object instead.");
    ComPtr<IDispatch> empty = AsObject(Call(vision.Get(), "CreateRkTavoPoints"));
    Variant x, y;
    Call(empty.Get(), "GetCoords", {Variant::ByRef(&x), Variant::ByRef(&y)});
    // An empty collection still yields a typed array without elements, not an empty variant.
    EXPECT_EQ(x.Type(), VT_ARRAY | VT_R4);
    EXPECT_TRUE(Elements(y).empty());
    // Lines of a collection: a held line's Start views its part of the line's record.
    ComPtr<IDispatch> line = AsObject(Call(lines.Get(), "Add", {2}));
    ComPtr<IDispatch> start = AsObject(Get(line.Get(), "Start"));
    Put(start.Get(), "Y", 6.0);
    // Growing from 2 to 102 lines tests that a sub-object of a held item follows the storage too.
    Call(lines.Get(), "Add", {100});
    ComPtr<IDispatch> again = AsObject(Call(lines.Get(), "Item", {1}));
    ComPtr<IDispatch> startAgain = AsObject(Get(again.Get(), "Start"));
    // Y was written through the item that Add returned and is found in item 1, so Add returns the
    // first of the records it appends.
    EXPECT_EQ(Get(startAgain.Get(), "Y").Double(), 6);
    EXPECT_EQ(Get(start.Get(), "Y").Double(), 6);
}
