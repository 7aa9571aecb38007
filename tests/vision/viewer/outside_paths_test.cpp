// Regions, shapes and points collections used the way a program chains them: built one way, changed
// another, refused on a bad value, and handed to the viewer or to a mask.
#include <windows.h>

#include <cmath>
#include <limits>
#include <string>

#include "tests/support/container.h"
#include "tests/support/property_bag.h"
#include "tests/vision/core/vision_fixture.h"

using namespace test;
using namespace vision_test;

namespace {

constexpr SCODE kInvalidValue = SCODE(0x800A0005), kLegacy = SCODE(0x800A017C);
const char* const kNonNegative = "Value must be non-negative.";
const double kNaN = std::numeric_limits<double>::quiet_NaN();

class Shapes : public VisionTest {
  protected:
    ComPtr<IDispatch> regions = Create("RkTavoRegions");
    // The 0/1 mask of `regions` on a width x height picture.
    std::vector<double> Mask(IDispatch* collection, long width, long height) {
        ComPtr<IDispatch> model = MakeImage(0, width, height, std::vector<double>(size_t(width * height), 0));
        ComPtr<IDispatch> mask = NewImage();
        EXPECT_EQ(
            Call(vision.Get(), "RegionsToMask", {Variant(mask.Get()), Variant(collection), Variant(model.Get()), 1})
                .Long(),
            0);
        return Elements(Call(mask.Get(), "ImageToArray"));
    }
};

std::vector<double> Box(long width, long height, long x0, long y0, long x1, long y1) {
    std::vector<double> values(size_t(width * height), 0);
    for (long y = y0; y <= y1; ++y)
        for (long x = x0; x <= x1; ++x) values[size_t(y * width + x)] = 1;
    return values;
}

std::vector<double> Fields(IDispatch* object, std::initializer_list<const char*> names) {
    std::vector<double> values;
    for (const char* name : names) values.push_back(Get(object, name).Double());
    return values;
}

}  // namespace

// A size or radius below zero, or not a number, is refused with nothing changed; angles take anything.
TEST_F(Shapes, NegativeSizesAreRefusedAndLeaveTheShapeAsItWas) {
    ComPtr<IDispatch> rectangle = Create("RkTavoRectangle"), oval = Create("RkTavoOval");
    ComPtr<IDispatch> rotated = Create("RkTavoRotatedRectangle"), annulus = Create("RkTavoAnnulus");
    ComPtr<IDispatch> arc = Create("RkTavoArc");
    ComPtr<IDispatch> arcOval = AsObject(Get(arc.Get(), "Oval"));
    const struct {
        IDispatch* shape;
        const char* name;
    } sizes[] = {{rectangle.Get(), "Width"},     {rectangle.Get(), "Height"},    {oval.Get(), "Width"},
                 {oval.Get(), "Height"},         {rotated.Get(), "Width"},       {rotated.Get(), "Height"},
                 {annulus.Get(), "InnerRadius"}, {annulus.Get(), "OuterRadius"}, {arcOval.Get(), "Width"},
                 {arcOval.Get(), "Height"}};
    for (const auto& c : sizes) {
        EXPECT_EQ(Get(c.shape, c.name).Double(), 0) << c.name;  // a new shape is all zeros
        Put(c.shape, c.name, 6.5);
        for (double bad : {-1.0, -0.25, kNaN}) {
            CallResult refused = TryPut(c.shape, c.name, bad);
            EXPECT_EQ(refused.scode, kInvalidValue) << c.name << " " << bad;
            EXPECT_EQ(refused.description, kNonNegative) << c.name << " " << bad;
            EXPECT_EQ(Get(c.shape, c.name).Double(), 6.5) << c.name << " " << bad;
        }
        Put(c.shape, c.name, 0.0);  // zero is a size
        EXPECT_EQ(Get(c.shape, c.name).Double(), 0) << c.name;
    }
    for (double angle : {-725.5, 0.0, 1e6}) {
        Put(rotated.Get(), "Angle", angle);
        EXPECT_EQ(Get(rotated.Get(), "Angle").Double(), angle);
    }
    // Initialize of a box checks all four first; the arc's own Initialize takes a negative width.
    for (IDispatch* box : {rectangle.Get(), oval.Get()}) {
        Call(box, "Initialize", {5.0, 6.0, 7.0, 8.0});
        CallResult refused = Try(box, "Initialize", {1.0, 2.0, -1.0, 4.0});
        EXPECT_EQ(refused.description, kNonNegative);
        EXPECT_EQ(Fields(box, {"Left", "Top", "Width", "Height"}), (std::vector<double>{5, 6, 7, 8}));
    }
    Call(arc.Get(), "Initialize", {1.0, 2.0, -3.0, 4.0, 10.0, 20.0});
    EXPECT_EQ(Fields(arcOval.Get(), {"Left", "Top", "Width", "Height"}), (std::vector<double>{1, 2, -3, 4}));
    EXPECT_EQ(Fields(arc.Get(), {"StartAngle", "EndAngle"}), (std::vector<double>{10, 20}));
}

// Sub-objects show their parent's data: the same face each time, written through to the parent,
// and copied by value.
TEST_F(Shapes, SubObjectsWriteThroughAndCopiesStandAlone) {
    ComPtr<IDispatch> line = Create("RkTavoLine");
    Call(line.Get(), "Initialize", {1.0, 2.0, 3.0, 4.0});
    ComPtr<IDispatch> start = AsObject(Get(line.Get(), "Start"));
    EXPECT_EQ(start.Get(), AsObject(Get(line.Get(), "Start")).Get());
    Put(start.Get(), "X", 9.0);
    EXPECT_EQ(Fields(AsObject(Get(line.Get(), "Start")).Get(), {"X", "Y"}), (std::vector<double>{9, 2}));
    ComPtr<IDispatch> copy = Create("RkTavoLine");
    Call(line.Get(), "CopyTo", {Variant(copy.Get())});
    ComPtr<IDispatch> copyStart = AsObject(Get(copy.Get(), "Start"));
    EXPECT_NE(copyStart.Get(), start.Get());
    EXPECT_EQ(Fields(copyStart.Get(), {"X", "Y"}), (std::vector<double>{9, 2}));
    Put(start.Get(), "Y", -7.0);
    EXPECT_EQ(Get(copyStart.Get(), "Y").Double(), 2);
    // A line is no point: the copy names the kind it wanted.
    EXPECT_EQ(Try(line.Get(), "CopyTo", {Variant(start.Get())}).description,
              "You supplied the wrong type of object to the function. Pass a RkTavoLine object instead.");

    // A rectangle turned into a rotated one, whose centre is a sub-object of its own.
    ComPtr<IDispatch> rectangle = AsObject(Call(vision.Get(), "MakeRectangle", {0.0, 0.0, 10.0, 4.0}));
    ComPtr<IDispatch> rotated = AsObject(Call(rectangle.Get(), "MakeRotatedRectangle"));
    ComPtr<IDispatch> center = AsObject(Get(rotated.Get(), "Center"));
    EXPECT_EQ(Fields(center.Get(), {"X", "Y"}), (std::vector<double>{5, 2}));
    EXPECT_EQ(Fields(rotated.Get(), {"Width", "Height", "Angle"}), (std::vector<double>{10, 4, 0}));
    Put(rectangle.Get(), "Left", 100.0);  // the rotated rectangle is a copy
    EXPECT_EQ(Get(center.Get(), "X").Double(), 5);
    ComPtr<IDispatch> annulus = Create("RkTavoAnnulus");
    Call(annulus.Get(), "Initialize", {3.0, 4.0, 1.0, 2.0, 0.0, 360.0});
    ComPtr<IDispatch> annulusCenter = AsObject(Get(annulus.Get(), "Center"));
    Put(annulusCenter.Get(), "Y", 40.0);
    EXPECT_EQ(Fields(AsObject(Get(annulus.Get(), "Center")).Get(), {"X", "Y"}), (std::vector<double>{3, 40}));
    // Initialize with a negative radius leaves the annulus as it was.
    EXPECT_EQ(Try(annulus.Get(), "Initialize", {0.0, 0.0, -1.0, 2.0, 0.0, 90.0}).description, kNonNegative);
    EXPECT_EQ(Fields(annulus.Get(), {"InnerRadius", "OuterRadius", "StartAngle", "EndAngle"}),
              (std::vector<double>{1, 2, 0, 360}));
}

// A points collection grown, thinned and filled from arrays; its item objects keep their values.
TEST_F(Shapes, PointsCollectionGrowsShrinksAndReportsItsCoordinates) {
    ComPtr<IDispatch> points = Create("RkTavoPoints");
    EXPECT_EQ(Get(points.Get(), "Count").Long(), 0);
    Variant x, y;
    Call(points.Get(), "GetCoords", {Variant::ByRef(&x), Variant::ByRef(&y)});
    EXPECT_EQ(x.Type(), VT_ARRAY | VT_R4);
    EXPECT_EQ(y.Type(), VT_ARRAY | VT_R4);
    EXPECT_TRUE(Elements(x).empty());
    EXPECT_TRUE(Elements(y).empty());

    ComPtr<IDispatch> first = AsObject(Call(points.Get(), "Add", {3L}));
    EXPECT_EQ(Get(points.Get(), "Count").Long(), 3);
    EXPECT_EQ(Fields(first.Get(), {"X", "Y"}), (std::vector<double>{0, 0}));
    Put(first.Get(), "X", 1.0);
    EXPECT_EQ(Get(AsObject(Call(points.Get(), "Item", {1L})).Get(), "X").Double(), 1);  // Add gave the first new item
    for (long count : {0L, -2L}) {
        CallResult refused = Try(points.Get(), "Add", {count});
        EXPECT_EQ(refused.scode, kInvalidValue) << count;
        EXPECT_EQ(refused.description, "Value must be positive.") << count;
    }
    EXPECT_EQ(Get(points.Get(), "Count").Long(), 3);
    ComPtr<IDispatch> second = AsObject(Call(points.Get(), "Item", {2L}));
    ComPtr<IDispatch> third = AsObject(Call(points.Get(), "Item", {3L}));
    Call(second.Get(), "Initialize", {2.0, 20.0});
    Call(third.Get(), "Initialize", {3.0, 30.0});
    Call(points.Get(), "Remove", {1L});
    EXPECT_EQ(PointCoordinates(points.Get()), (std::vector<std::pair<double, double>>{{2, 20}, {3, 30}}));
    EXPECT_EQ(Fields(second.Get(), {"X", "Y"}), (std::vector<double>{2, 20}));
    EXPECT_EQ(Fields(third.Get(), {"X", "Y"}), (std::vector<double>{3, 30}));

    // Arrays of unequal length give as many points as the shorter holds.
    Call(points.Get(), "Initialize", {Array1D(VT_R4, {1, 2, 3, 4, 5}), Array1D(VT_R4, {-1.5, 0.5, 7})});
    EXPECT_EQ(PointCoordinates(points.Get()), (std::vector<std::pair<double, double>>{{1, -1.5}, {2, 0.5}, {3, 7}}));
    Call(points.Get(), "GetCoords", {Variant::ByRef(&x), Variant::ByRef(&y)});
    EXPECT_EQ(x.Type(), VT_ARRAY | VT_R4);
    EXPECT_EQ(Elements(x), (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(Elements(y), (std::vector<double>{-1.5, 0.5, 7}));
    // Copied into another collection and into a polygon's vertex list; a lines collection is refused.
    ComPtr<IDispatch> polygon = Create("RkTavoPolygon");
    ComPtr<IDispatch> vertices = AsObject(Get(polygon.Get(), "Points"));
    Call(points.Get(), "CopyTo", {Variant(vertices.Get())});
    EXPECT_EQ(PointCoordinates(vertices.Get()), PointCoordinates(points.Get()));
    ComPtr<IDispatch> lines = Create("RkTavoLines");
    EXPECT_EQ(Try(points.Get(), "CopyTo", {Variant(lines.Get())}).description,
              "You supplied the wrong type of object to the function. Pass a RkTavoPoints object instead.");
    Call(points.Get(), "RemoveAll");
    EXPECT_EQ(Get(points.Get(), "Count").Long(), 0);
    EXPECT_EQ(Get(vertices.Get(), "Count").Long(), 3);
}

// Coordinates go to the library rounded half away from zero.
TEST_F(Shapes, FractionalShapesReachTheMaskRoundedHalfAwayFromZero) {
    ComPtr<IDispatch> rectangle = AsObject(Call(vision.Get(), "MakeRectangle", {1.5, 2.5, 10.4, 20.6}));
    ComPtr<IDispatch> region = AsObject(Call(regions.Get(), "AddRectangle", {Variant(rectangle.Get())}));
    EXPECT_EQ(Mask(regions.Get(), 14, 26), Box(14, 26, 2, 3, 11, 23));  // left 2, top 3, width 10, height 21
    Variant left, top, width, height;
    Call(region.Get(), "GetBoundingRect",
         {Variant::ByRef(&left), Variant::ByRef(&top), Variant::ByRef(&width), Variant::ByRef(&height)});
    EXPECT_EQ(std::vector<long>({left.Long(), top.Long(), width.Long(), height.Long()}),
              std::vector<long>({2, 3, 10, 21}));

    // Points at half-pixels: (-0.5, 0.49) lies at (-1, 0), outside; (2.5, 1.5) at (3, 2).
    ComPtr<IDispatch> points = Create("RkTavoRegions");
    ComPtr<IDispatch> outside = AsObject(Call(vision.Get(), "MakePoint", {-0.5, 0.49}));
    ComPtr<IDispatch> inside = AsObject(Call(vision.Get(), "MakePoint", {2.5, 1.5}));
    Call(points.Get(), "AddPoint", {Variant(outside.Get())});
    Call(points.Get(), "AddPoint", {Variant(inside.Get())});
    EXPECT_EQ(Mask(points.Get(), 5, 4), Box(5, 4, 3, 2, 3, 2));
}

// A region copied into a collection carries its colour and flags; the shape is a copy.
TEST_F(Shapes, AddRegionCopiesColourFlagsAndShape) {
    Put(regions.Get(), "DefaultRegionColor", 0x123456L);
    ComPtr<IDispatch> plain = AsObject(Call(regions.Get(), "Add"));
    EXPECT_EQ(Get(plain.Get(), "Shape").Long(), 1);
    EXPECT_TRUE(Get(plain.Get(), "Active").Bool());
    EXPECT_TRUE(Get(plain.Get(), "Visible").Bool());
    EXPECT_TRUE(Get(plain.Get(), "External").Bool());
    EXPECT_EQ(Get(plain.Get(), "PenColor").Long(), 0x123456);

    ComPtr<IDispatch> oval = AsObject(Call(vision.Get(), "MakeOval", {1.0, 1.0, 3.0, 3.0}));
    ComPtr<IDispatch> source = AsObject(Call(regions.Get(), "AddOval", {Variant(oval.Get())}));
    Put(source.Get(), "PenColor", 0x00ABCDL);
    Put(source.Get(), "Active", false);
    Put(source.Get(), "External", false);
    Put(source.Get(), "Visible", false);
    ComPtr<IDispatch> other = Create("RkTavoRegions");
    ComPtr<IDispatch> copy = AsObject(Call(other.Get(), "AddRegion", {Variant(source.Get())}));
    EXPECT_EQ(Get(copy.Get(), "Shape").Long(), 64);
    EXPECT_EQ(Get(copy.Get(), "PenColor").Long(), 0x00ABCD);
    EXPECT_FALSE(Get(copy.Get(), "Active").Bool());
    EXPECT_FALSE(Get(copy.Get(), "External").Bool());
    EXPECT_FALSE(Get(copy.Get(), "Visible").Bool());
    // The source's shape moves on its own.
    Call(source.Get(), "Move", {5L, 5L});
    Put(copy.Get(), "Active", true);
    Variant left, top, width, height;
    Call(copy.Get(), "GetBoundingRect",
         {Variant::ByRef(&left), Variant::ByRef(&top), Variant::ByRef(&width), Variant::ByRef(&height)});
    EXPECT_EQ(left.Long(), 1);
    EXPECT_EQ(top.Long(), 1);

    // Pen colours: the special 0x1000000 is kept; a system colour is read back as its colour now.
    Put(copy.Get(), "PenColor", 0x1000000L);
    EXPECT_EQ(Get(copy.Get(), "PenColor").Long(), 0x1000000);
    Put(copy.Get(), "PenColor", long(0x80000005));
    EXPECT_EQ(Get(copy.Get(), "PenColor").Long(), long(GetSysColor(COLOR_WINDOW)));
    // A collection copied into itself keeps its regions.
    Call(regions.Get(), "CopyTo", {Variant(regions.Get())});
    EXPECT_EQ(Get(regions.Get(), "Count").Long(), 2);
    EXPECT_EQ(Get(AsObject(Call(regions.Get(), "Item", {2L})).Get(), "Shape").Long(), 64);
    ComPtr<IDispatch> rectangle = Create("RkTavoRectangle");
    EXPECT_EQ(Try(regions.Get(), "CopyTo", {Variant(rectangle.Get())}).description,
              "You supplied the wrong type of object to the function. Pass a RkTavoRegions object instead.");
}

// The three operations that need a viewer refuse a creatable collection; the vision control's own
// methods take the same collection.
TEST_F(Shapes, ViewerOperationsRefuseACreatableCollection) {
    ComPtr<IDispatch> rectangle = AsObject(Call(vision.Get(), "MakeRectangle", {1.0, 1.0, 2.0, 2.0}));
    Call(regions.Get(), "AddRectangle", {Variant(rectangle.Get())});
    ComPtr<IDispatch> image = MakeImage(0, 6, 5, std::vector<double>(30, 0));
    ComPtr<IDispatch> report = Create("RkTavoProfileReport");
    Variant exceeded, profile, xs, ys;
    const char* const kNotViewer = "Invalid function called on a Regions object that was not associated with a viewer.";
    for (bool raise : {true, false}) {
        Put(vision.Get(), "ExceptionOnError", raise);
        for (CallResult refused :
             {Try(regions.Get(), "RegionsToMask", {Variant(image.Get())}),
              Try(regions.Get(), "MaskToRegions", {Variant(image.Get()), Variant::ByRef(&exceeded)}),
              Try(regions.Get(), "RegionsProfile",
                  {Variant::ByRef(&profile), Variant(report.Get()), Variant::ByRef(&xs), Variant::ByRef(&ys)})}) {
            EXPECT_EQ(refused.scode, kInvalidValue) << raise;
            EXPECT_EQ(refused.description, kNotViewer) << raise;
        }
    }
    EXPECT_EQ(Get(regions.Get(), "Count").Long(), 1);
    EXPECT_EQ(Mask(regions.Get(), 6, 5), Box(6, 5, 1, 1, 2, 2));
    // A rectangle is no image.
    Put(vision.Get(), "ExceptionOnError", true);
    CallResult wrong =
        Try(vision.Get(), "RegionsToMask", {Variant(rectangle.Get()), Variant(regions.Get()), Variant(image.Get()), 1});
    EXPECT_EQ(wrong.scode, kInvalidValue);
    EXPECT_EQ(wrong.description, "Invalid Image object.");
}

// The obsolete coordinate interface: arrays stored on a region without a shape, a shape built from
// them, and the legacy refusals.
TEST_F(Shapes, LegacyCoordinatesBuildAndRefuseShapes) {
    ComPtr<IDispatch> region = AsObject(Call(regions.Get(), "Add"));
    Put(region.Get(), "XData", Array1D(VT_I4, {1, 4, 4}));
    Put(region.Get(), "YData", Array1D(VT_I4, {1, 1}));
    EXPECT_EQ(Elements(Get(region.Get(), "XData")), (std::vector<double>{1, 4, 4}));
    EXPECT_EQ(Get(region.Get(), "Shape").Long(), 1);
    Put(region.Get(), "Shape", 256L);  // a polygon of min(3, 2) points
    EXPECT_EQ(Get(region.Get(), "Shape").Long(), 256);
    EXPECT_EQ(Elements(Get(region.Get(), "XData")), (std::vector<double>{1, 4}));
    EXPECT_EQ(Elements(Get(region.Get(), "YData")), (std::vector<double>{1, 1}));

    // A line from three x values and two y values; then its y values replaced, x kept.
    ComPtr<IDispatch> line = AsObject(Call(regions.Get(), "Add"));
    Call(line.Get(), "SetRegion", {16L, Array1D(VT_I4, {1, 5, 9}), Array1D(VT_I4, {2, 8})});
    EXPECT_EQ(Get(line.Get(), "Shape").Long(), 16);
    Put(line.Get(), "YData", Array1D(VT_I4, {3, 0}));
    EXPECT_EQ(Elements(Get(line.Get(), "XData")), (std::vector<double>{1, 5}));
    EXPECT_EQ(Elements(Get(line.Get(), "YData")), (std::vector<double>{3, 0}));

    const char* const kTooFew = "The minimum number of points have not been specified for the desired region.";
    const char* const kObsolete =
        "The XData property, YData property, Shape property, and the SetRegion method are obsolete and do not "
        "support the annulus or rotated rectangle shapes.";
    const struct {
        long shape;
        const char* text;
    } refused[] = {{0x40000, kObsolete}, {0x80000, kObsolete}, {3, "Invalid region type"}, {0, "Invalid region type"}};
    for (const auto& c : refused) {
        CallResult r = TryPut(line.Get(), "Shape", c.shape);
        EXPECT_EQ(r.scode, kLegacy) << c.shape;
        EXPECT_EQ(r.description, c.text) << c.shape;
    }
    EXPECT_EQ(Get(line.Get(), "Shape").Long(), 16);
    // A rectangle needs two points; the refused SetRegion has stored External already.
    CallResult tooFew = Try(line.Get(), "SetRegion", {32L, Array1D(VT_I4, {1}), Array1D(VT_I4, {1}), false});
    EXPECT_EQ(tooFew.scode, kLegacy);
    EXPECT_EQ(tooFew.description, kTooFew);
    EXPECT_FALSE(Get(line.Get(), "External").Bool());
    EXPECT_EQ(Get(line.Get(), "Shape").Long(), 16);
    // An annulus region reads its shape but not its coordinates.
    ComPtr<IDispatch> annulus = AsObject(Call(vision.Get(), "MakeAnnulus", {5.0, 5.0, 1.0, 3.0, 0.0, 360.0}));
    ComPtr<IDispatch> ring = AsObject(Call(regions.Get(), "AddAnnulus", {Variant(annulus.Get())}));
    EXPECT_EQ(Get(ring.Get(), "Shape").Long(), 0x40000);
    CallResult r = Try(ring.Get(), "XData");
    EXPECT_EQ(r.scode, kLegacy);
    EXPECT_EQ(r.description, kObsolete);
}

namespace {
class ViewerRegions : public VisionTest {
  protected:
    ViewerRegions() {
        container.position = {0, 0, 220, 180};
        container.Embed("RkTavoControlsLib.RkTavoViewer.1");
        container.Activate();
        PumpMessages();
    }
    ~ViewerRegions() override { container.Close(); }
    IDispatch* View() const { return container.Dispatch(); }
    Container container;
};
}  // namespace

// The viewer's collection stops at MaxContours, by every way of adding; -1 lifts the limit.
TEST_F(ViewerRegions, MaxContoursStopsEveryWayOfAdding) {
    ComPtr<IDispatch> regions = AsObject(Get(View(), "Regions"));
    ComPtr<IDispatch> rectangle = AsObject(Call(vision.Get(), "MakeRectangle", {1.0, 1.0, 2.0, 2.0}));
    Put(View(), "MaxContours", 2L);
    Call(regions.Get(), "Add");
    ComPtr<IDispatch> second = AsObject(Call(regions.Get(), "AddRectangle", {Variant(rectangle.Get())}));
    ASSERT_TRUE(second);
    for (Variant refused : {Call(regions.Get(), "Add"), Call(regions.Get(), "AddRectangle", {Variant(rectangle.Get())}),
                            Call(regions.Get(), "AddRegion", {Variant(second.Get())})}) {
        EXPECT_EQ(refused.Type(), VT_DISPATCH);
        EXPECT_EQ(refused.Object(), nullptr);
    }
    EXPECT_EQ(Get(regions.Get(), "Count").Long(), 2);
    Put(View(), "MaxContours", 1L);  // below the count: still nothing added
    EXPECT_EQ(Call(regions.Get(), "Add").Object(), nullptr);
    Put(View(), "MaxContours", -1L);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(Call(regions.Get(), "Add").Object());
    EXPECT_EQ(Get(regions.Get(), "Count").Long(), 5);
}

// Without its optional arguments the viewer collection's mask is filled with 255 on the viewer's image.
TEST_F(ViewerRegions, TheViewerCollectionMasksOnItsOwnImage) {
    ComPtr<IDispatch> image = MakeImage(0, 8, 5, std::vector<double>(40, 7));
    Call(View(), "Attach", {Variant(image.Get())});
    ComPtr<IDispatch> regions = AsObject(Get(View(), "Regions"));
    ComPtr<IDispatch> rectangle = AsObject(Call(vision.Get(), "MakeRectangle", {2.0, 1.0, 3.0, 2.0}));
    Call(regions.Get(), "AddRectangle", {Variant(rectangle.Get())});
    ComPtr<IDispatch> mask = NewImage();
    Call(regions.Get(), "RegionsToMask", {Variant(mask.Get())});
    std::vector<double> expected = Box(8, 5, 2, 1, 4, 2);
    for (double& v : expected) v *= 255;
    long columns = 0, rows = 0;
    EXPECT_EQ(Elements(Call(mask.Get(), "ImageToArray"), &columns, &rows), expected);
    EXPECT_EQ(columns, 8);
    EXPECT_EQ(rows, 5);
    // Back from the mask: one outline, external edges only.
    Call(regions.Get(), "RemoveAll");
    Variant exceeded;
    Call(regions.Get(), "MaskToRegions", {Variant(mask.Get()), Variant::ByRef(&exceeded)});
    EXPECT_FALSE(exceeded.Bool());
    ASSERT_EQ(Get(regions.Get(), "Count").Long(), 1);
    ComPtr<IDispatch> back = NewImage();
    Call(regions.Get(), "RegionsToMask", {Variant(back.Get()), true, 1L});
    EXPECT_EQ(Elements(Call(back.Get(), "ImageToArray")), Box(8, 5, 2, 1, 4, 2));
}

// Regions moved, switched off and left without points still make a sound mask.
TEST_F(Shapes, MovedInactiveAndEmptyRegionsMakeTheMaskTheyDescribe) {
    ComPtr<IDispatch> line = AsObject(Call(regions.Get(), "Add"));
    Call(line.Get(), "SetRegion", {16L, Array1D(VT_I4, {1, 5}), Array1D(VT_I4, {2, 8})});
    Call(line.Get(), "Move", {1L, -2L});
    EXPECT_EQ(Elements(Get(line.Get(), "XData")), (std::vector<double>{2, 6}));
    EXPECT_EQ(Elements(Get(line.Get(), "YData")), (std::vector<double>{0, 6}));
    // A polygon without vertices adds a region of that shape that covers nothing.
    ComPtr<IDispatch> polygon = Create("RkTavoPolygon");
    ComPtr<IDispatch> empty = AsObject(Call(regions.Get(), "AddPolygon", {Variant(polygon.Get())}));
    EXPECT_EQ(Get(empty.Get(), "Shape").Long(), 256);
    Put(line.Get(), "Active", false);
    Put(line.Get(), "Active", false);
    EXPECT_EQ(Mask(regions.Get(), 8, 8), std::vector<double>(64, 0));
    // The region's rectangle is refused as a bounding box by a rotated rectangle only when it is not one.
    ComPtr<IDispatch> rotated = AsObject(Call(vision.Get(), "MakeRotatedRectangle", {4.0, 4.0, 2.0, 2.0, 0.0}));
    ComPtr<IDispatch> oval = Create("RkTavoOval");
    EXPECT_EQ(Try(rotated.Get(), "GetBoundingRectangle", {Variant(oval.Get())}).description,
              "You supplied the wrong type of object to the function. Pass a RkTavoRectangle object instead.");
    // Switched on again, the moved line is in the mask once; asking twice gives the same.
    Put(line.Get(), "Active", true);
    const std::vector<double> first = Mask(regions.Get(), 8, 8);
    EXPECT_EQ(first, Mask(regions.Get(), 8, 8));
    EXPECT_EQ(first[size_t(0 * 8 + 2)], 1);  // start (2, 0)
    EXPECT_EQ(first[size_t(6 * 8 + 6)], 1);  // end (6, 6)
    EXPECT_EQ(first[size_t(2 * 8 + 1)], 0);  // where the line was before the move
}

// The viewer's refusals leave its settings as they were; an image read from an empty viewer is a new one.
TEST_F(ViewerRegions, RefusedSettingsChangeNothingAndDetachHandsOutNewImages) {
    Put(View(), "Tool", 64L);
    Put(View(), "ViewerFrameStyle", 1L);
    Put(View(), "ZoomScale", -1L);
    const struct {
        const char* name;
        Variant value;
    } refused[] = {{"Tool", 0L}, {"Tool", 96L}, {"Tool", -1L}, {"ViewerFrameStyle", 2L}, {"ViewerFrameStyle", -1L}};
    for (const auto& c : refused) EXPECT_NE(TryPut(View(), c.name, c.value).hr, S_OK) << c.name;
    EXPECT_NE(TryPut(View(), "ZoomScale", "not a number").hr, S_OK);
    EXPECT_EQ(Get(View(), "Tool").Long(), 64);
    EXPECT_EQ(Get(View(), "ViewerFrameStyle").Long(), 1);
    EXPECT_EQ(Get(View(), "ZoomScale").Long(), -1);
    EXPECT_EQ(Get(View(), "ZoomScale").Type(), VT_I4);
    // Image on an empty viewer attaches a new image; Detach hands it out and leaves the viewer empty.
    ComPtr<IDispatch> shown = AsObject(Get(View(), "Image"));
    ASSERT_TRUE(shown);
    EXPECT_EQ(AsObject(Get(View(), "Image")).Get(), shown.Get());
    ComPtr<IDispatch> detached = AsObject(Call(View(), "Detach"));
    EXPECT_EQ(detached.Get(), shown.Get());
    ComPtr<IDispatch> again = AsObject(Call(View(), "Detach"));
    ASSERT_TRUE(again);
    EXPECT_NE(again.Get(), shown.Get());
    // An object that is no image detaches the old one and attaches nothing, without an error.
    ComPtr<IDispatch> image = MakeImage(0, 4, 3, std::vector<double>(12, 9));
    Call(View(), "Attach", {Variant(image.Get())});
    ComPtr<IDispatch> rectangle = Create("RkTavoRectangle");
    EXPECT_EQ(Try(View(), "Attach", {Variant(rectangle.Get())}).hr, S_OK);
    EXPECT_NE(AsObject(Get(View(), "Image")).Get(), image.Get());
}

// Every stored setting of the viewer, set away from its default, comes back from a stream, a typed
// bag and a bag of text alike.
TEST_F(ViewerRegions, EveryStoredSettingComesBackFromEveryKindOfStore) {
    const struct {
        const char* name;
        Variant value;
    } settings[] = {{"FrameWidth", 3L},        {"MenuItems", 0x30L},
                    {"Tool", 0x20L},           {"ZoomScale", -2L},
                    {"ViewerFrameStyle", 0L},  {"MaxContours", 7L},
                    {"ShowToolInfo", true},    {"ShowImageInfo", true},
                    {"ShowScrollbars", true},  {"ContextSensitiveTools", false},
                    {"ShowToolbar", true},     {"StatusBarTextColor", 0x102030L},
                    {"FrameColor", 0x0000FFL}, {"ImageAreaColor", 0x203040L}};
    for (const auto& s : settings) Put(View(), s.name, s.value);
    ComPtr<IDispatch> regions = AsObject(Get(View(), "Regions"));
    Put(regions.Get(), "DefaultRegionColor", 0x445566L);
    auto expectSettings = [&](IDispatch* copy, const char* store) {
        for (const auto& s : settings) {
            if (s.value.Type() == VT_BOOL)
                EXPECT_EQ(Get(copy, s.name).Bool(), s.value.Bool()) << store << " " << s.name;
            else
                EXPECT_EQ(Get(copy, s.name).Long(), s.value.Long()) << store << " " << s.name;
        }
        EXPECT_EQ(Get(AsObject(Get(copy, "Regions")).Get(), "DefaultRegionColor").Long(), 0x445566) << store;
    };

    ComPtr<IPersistStreamInit> persist = container.Query<IPersistStreamInit>(IID_IPersistStreamInit);
    ComPtr<IStream> stream;
    ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, stream.Put()), S_OK);
    ASSERT_EQ(persist->Save(stream.Get(), TRUE), S_OK);
    stream->Seek(LARGE_INTEGER{}, STREAM_SEEK_SET, nullptr);
    ComPtr<IDispatch> fromStream = Create("RkTavoControlsLib.RkTavoViewer.1");
    ComPtr<IPersistStreamInit> streamLoader;
    fromStream->QueryInterface(IID_IPersistStreamInit, reinterpret_cast<void**>(streamLoader.Put()));
    ASSERT_EQ(streamLoader->Load(stream.Get()), S_OK);
    expectSettings(fromStream.Get(), "stream");

    for (bool text : {false, true}) {
        ComPtr<IPersistPropertyBag> saver = container.Query<IPersistPropertyBag>(IID_IPersistPropertyBag);
        auto* bag = new PropertyBag(text);
        ASSERT_EQ(saver->Save(bag, TRUE, TRUE), S_OK);
        ComPtr<IDispatch> copy = Create("RkTavoControlsLib.RkTavoViewer.1");
        ComPtr<IPersistPropertyBag> loader;
        copy->QueryInterface(IID_IPersistPropertyBag, reinterpret_cast<void**>(loader.Put()));
        ASSERT_EQ(loader->Load(bag, nullptr), S_OK);
        bag->Release();
        expectSettings(copy.Get(), text ? "text bag" : "bag");
    }
}

// The three shape collections behave alike: zero-filled growth, refused counts, copies by value.
TEST_F(Shapes, LinesAndArcsCollectionsWorkAsPointsDo) {
    const struct {
        const char* progId;
        std::vector<Variant> item;  // Initialize arguments of an item
        const char* sub;            // a sub-object of an item, and one of its fields
        const char* field;
        double value;
    } kinds[] = {{"RkTavoPoints", {4.0, 5.0}, nullptr, "X", 4},
                 {"RkTavoLines", {4.0, 5.0, 6.0, 7.0}, "End", "Y", 7},
                 {"RkTavoArcs", {4.0, 5.0, 6.0, 7.0, 10.0, 80.0}, "Oval", "Height", 7}};
    auto field = [](IDispatch* item, const char* sub, const char* name) {
        return sub ? Get(AsObject(Get(item, sub)).Get(), name).Double() : Get(item, name).Double();
    };
    for (const auto& k : kinds) {
        ComPtr<IDispatch> collection = Create(k.progId);
        ComPtr<IDispatch> first = AsObject(Call(collection.Get(), "Add", {2L}));
        EXPECT_EQ(Get(collection.Get(), "Count").Long(), 2) << k.progId;
        EXPECT_EQ(field(first.Get(), k.sub, k.field), 0) << k.progId;
        EXPECT_EQ(Try(collection.Get(), "Add", {0L}).description, "Value must be positive.") << k.progId;
        Call(AsObject(Call(collection.Get(), "Item", {2L})).Get(), "Initialize", k.item);
        ComPtr<IDispatch> copy = Create(k.progId);
        Call(copy.Get(), "Add", {5L});
        Call(collection.Get(), "CopyTo", {Variant(copy.Get())});
        ASSERT_EQ(Get(copy.Get(), "Count").Long(), 2) << k.progId;
        ComPtr<IDispatch> copied = AsObject(Call(copy.Get(), "Item", {2L}));
        EXPECT_EQ(field(copied.Get(), k.sub, k.field), k.value) << k.progId;
        Call(collection.Get(), "Remove", {1L});
        ComPtr<IDispatch> kept = AsObject(Call(collection.Get(), "Item", {1L}));
        EXPECT_EQ(field(kept.Get(), k.sub, k.field), k.value) << k.progId;
        Call(collection.Get(), "RemoveAll");
        EXPECT_EQ(Get(collection.Get(), "Count").Long(), 0) << k.progId;
        EXPECT_EQ(field(copied.Get(), k.sub, k.field), k.value) << k.progId;  // the copy is its own
        ComPtr<IDispatch> other = Create(std::string(k.progId) == "RkTavoArcs" ? "RkTavoLines" : "RkTavoArcs");
        EXPECT_EQ(Try(collection.Get(), "CopyTo", {Variant(other.Get())}).description,
                  std::string("You supplied the wrong type of object to the function. Pass a ") + k.progId +
                      " object instead.");
    }
}

// While the user holds a region, the program's changes to it and to the collection are refused and
// change nothing; External alone is stored without a check.
TEST_F(ViewerRegions, AHeldRegionRefusesEveryChangeButItsExternalFlag) {
    ComPtr<IDispatch> image = MakeImage(0, 120, 120, std::vector<double>(14400, 0));
    Call(View(), "Attach", {Variant(image.Get())});
    ComPtr<IDispatch> regions = AsObject(Get(View(), "Regions"));
    ComPtr<IDispatch> rectangle = AsObject(Call(vision.Get(), "MakeRectangle", {10.0, 10.0, 30.0, 30.0}));
    ComPtr<IDispatch> region = AsObject(Call(regions.Get(), "AddRectangle", {Variant(rectangle.Get())}));
    ASSERT_TRUE(region);
    Put(View(), "Tool", 0x20000L);
    PumpMessages();
    HWND display = FindWindowExA(container.ControlWindow(), nullptr, "RkTavoDisplayWindow", nullptr);
    SendMessageA(display, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 20));
    constexpr SCODE kCollectionHeld = SCODE(0x800A7610), kRegionHeld = SCODE(0x800A7611);
    ComPtr<IDispatch> other = Create("RkTavoRegions");
    ComPtr<IDispatch> mask = MakeImage(0, 120, 120, std::vector<double>(14400, 0));
    Variant exceeded;
    const struct {
        CallResult result;
        SCODE due;
        const char* what;
    } refused[] = {{TryPut(region.Get(), "Visible", false), kRegionHeld, "Visible"},
                   {TryPut(region.Get(), "XData", Array1D(VT_I4, {0, 5})), kRegionHeld, "XData"},
                   {Try(region.Get(), "SetRegion", {16L, Array1D(VT_I4, {0, 5}), Array1D(VT_I4, {0, 5})}), kRegionHeld,
                    "SetRegion"},
                   {TryPut(region.Get(), "Shape", 64L), kRegionHeld, "Shape"},
                   {Try(rectangle.Get(), "CopyTo", {Variant(region.Get())}), kRegionHeld, "CopyTo region"},
                   {Try(regions.Get(), "RemoveAll"), kCollectionHeld, "RemoveAll"},
                   {Try(other.Get(), "CopyTo", {Variant(regions.Get())}), kCollectionHeld, "CopyTo collection"},
                   {Try(regions.Get(), "MaskToRegions", {Variant(mask.Get()), Variant::ByRef(&exceeded)}),
                    kCollectionHeld, "MaskToRegions"}};
    for (const auto& c : refused) EXPECT_EQ(c.result.scode, c.due) << c.what;
    // The message is a blank line, then the error's text.
    EXPECT_EQ(refused[0].result.description,
              "\n\nThe region is currently being updated interactively and cannot be modified programmatically.");
    EXPECT_EQ(refused[5].result.description,
              "\n\nThe regions collection is currently being updated interactively and cannot be modified "
              "programmatically.");
    Put(region.Get(), "External", false);
    EXPECT_FALSE(Get(region.Get(), "External").Bool());
    SendMessageA(display, WM_LBUTTONUP, 0, MAKELPARAM(20, 20));
    EXPECT_EQ(Get(regions.Get(), "Count").Long(), 1);
    EXPECT_EQ(Get(region.Get(), "Shape").Long(), 32);
    EXPECT_TRUE(Get(region.Get(), "Visible").Bool());
    Variant left, top, width, height;
    Call(region.Get(), "GetBoundingRect",
         {Variant::ByRef(&left), Variant::ByRef(&top), Variant::ByRef(&width), Variant::ByRef(&height)});
    EXPECT_EQ(std::vector<long>({left.Long(), top.Long(), width.Long(), height.Long()}),
              std::vector<long>({10, 10, 30, 30}));
}
