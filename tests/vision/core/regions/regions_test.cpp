// Regions: built from shapes and masks, handed to the library as one region descriptor.
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <string>

#include "tests/vision/core/vision_fixture.h"

using namespace test;
using namespace vision_test;

namespace {
// Builds region collections in many ways and judges them mostly by the mask the library draws from
// them. Mask reads the member `regions` at the moment of the call, so a test that wants to examine
// another collection swaps it into that member first. Expected pictures come from Boxes or from a
// shape built directly at its final place. Later helpers model a change of coordinate system
// independently of the module, so that its transformations have something to be compared with.
class Regions : public VisionTest {
  protected:
    ComPtr<IDispatch> regions = AsObject(Call(vision.Get(), "CreateRkTavoRegions"));
    // The mask of the regions on a width x height image, as 0/1 values.
    std::vector<double> Mask(long width, long height) {
        // A blank image that gives the mask its size; its pixels play no part in the expected
        // values.
        ComPtr<IDispatch> model =
            MakeImage(0, width, height, std::vector<double>(static_cast<size_t>(width * height), 0));
        ComPtr<IDispatch> mask = NewImage();
        EXPECT_EQ(
            Call(vision.Get(), "RegionsToMask", {Variant(mask.Get()), Variant(regions.Get()), Variant(model.Get()), 1})
                .Long(),
            0);
        return Elements(Call(mask.Get(), "ImageToArray"));
    }
};

// A width x height picture that is 1 inside [x0, x1] x [y0, y1] for each box.
std::vector<double> Boxes(long width, long height, std::vector<std::array<long, 4>> boxes) {
    // Both ends of a box are inclusive, so a rectangle at left 2 with width 3 is written as x from
    // 2 to 4. Nothing is clipped: a box has to lie within the picture. With width 8, the pixel (2,
    // 1) is element 1 * 8 + 2 = 10.
    std::vector<double> values(static_cast<size_t>(width * height), 0);
    for (const auto& b : boxes)
        for (long y = b[1]; y <= b[3]; ++y)
            for (long x = b[0]; x <= b[2]; ++x) values[static_cast<size_t>(y * width + x)] = 1;
    return values;
}
}  // namespace

TEST_F(Regions, ShapesBecomeARegionDescriptorAndAMask) {
    // Left 2, top 1, width 3, height 2: columns 2 to 4 and rows 1 to 2 in the mask.
    ComPtr<IDispatch> rectangle = AsObject(Call(vision.Get(), "MakeRectangle", {2.0, 1.0, 3.0, 2.0}));
    ComPtr<IDispatch> region = AsObject(Call(regions.Get(), "AddRectangle", {Variant(rectangle.Get())}));
    EXPECT_EQ(Get(region.Get(), "Shape").Long(), 32);
    EXPECT_TRUE(Get(region.Get(), "Active").Bool());
    EXPECT_EQ(Mask(8, 5), Boxes(8, 5, {{2, 1, 4, 2}}));
    // The region holds a copy: the client's rectangle stays free.
    Put(rectangle.Get(), "Left", 0.0);
    EXPECT_EQ(Mask(8, 5), Boxes(8, 5, {{2, 1, 4, 2}}));
    // An inactive region is left out of the descriptor.
    ComPtr<IDispatch> point = AsObject(Call(vision.Get(), "MakePoint", {7.0, 4.0}));
    // The point is the last pixel of the 8 x 5 mask, well away from the rectangle, so its coming
    // and going is easy to see.
    ComPtr<IDispatch> second = AsObject(Call(regions.Get(), "AddPoint", {Variant(point.Get())}));
    EXPECT_EQ(Mask(8, 5), Boxes(8, 5, {{2, 1, 4, 2}, {7, 4, 7, 4}}));
    Put(second.Get(), "Active", false);
    EXPECT_EQ(Mask(8, 5), Boxes(8, 5, {{2, 1, 4, 2}}));
    // A region stands for its shape where a shape is asked for.
    ComPtr<IDispatch> target = Create("RkTavoRectangle");
    // The move is overwritten by the copy on the next line. The client's rectangle now has left 0,
    // so the region ends at columns 0 to 2 whatever the move did.
    Call(region.Get(), "Move", {1, 1});
    Call(rectangle.Get(), "CopyTo", {Variant(region.Get())});  // into the region's rectangle
    EXPECT_EQ(Mask(8, 5), Boxes(8, 5, {{0, 1, 2, 2}}));
    ComPtr<IDispatch> oval = Create("RkTavoOval");
    // The region holds a rectangle, so it cannot take an oval; the message names the kind that the
    // caller tried to store.
    EXPECT_EQ(Try(oval.Get(), "CopyTo", {Variant(region.Get())}).description,
              "You supplied the wrong type of object to the function. Pass a RkTavoOval object instead.");
    Call(regions.Get(), "GetBoundingRectangle", {Variant(target.Get())});
    EXPECT_EQ(Get(target.Get(), "Left").Double(), 0);
    // The inactive point at (7, 4) does not count; with it the width would be 8.
    EXPECT_EQ(Get(target.Get(), "Width").Double(), 3);
}

TEST_F(Regions, AMaskComesBackAsRegionsWithItsHoles) {
    // A ring (a 5 x 5 square with a 1-pixel hole) and a separate bar.
    std::vector<double> picture = Boxes(12, 7, {{1, 1, 5, 5}, {8, 2, 10, 2}});
    // Row 3, column 3: the middle of the square that spans 1 to 5.
    picture[3 * 12 + 3] = 0;
    ComPtr<IDispatch> mask = MakeImage(0, 12, 7, picture);
    Variant exceeded;
    // The third argument goes by reference and receives the flag that is checked below.
    EXPECT_EQ(Call(vision.Get(), "MaskToRegions",
                   {Variant(mask.Get()), Variant(regions.Get()), Variant::ByRef(&exceeded), false})
                  .Long(),
              0);
    EXPECT_FALSE(exceeded.Bool());
    EXPECT_EQ(Get(regions.Get(), "Count").Long(), 3);  // two outlines and the hole
    // Items are counted from 1 here, unlike the C++ collections with their index from 0.
    ComPtr<IDispatch> first = AsObject(Call(regions.Get(), "Item", {1}));
    EXPECT_EQ(Get(first.Get(), "Shape").Long(), 1024);
    EXPECT_EQ(Mask(12, 7), picture);
    // Copies are deep: emptying the source leaves the copy.
    ComPtr<IDispatch> copy = AsObject(Call(vision.Get(), "CreateRkTavoRegions"));
    Call(regions.Get(), "CopyTo", {Variant(copy.Get())});
    Call(regions.Get(), "RemoveAll");
    // Mask looks at `regions`, so the copy has to take its place; the emptied collection moves to
    // `copy`.
    std::swap(regions, copy);
    EXPECT_EQ(Mask(12, 7), picture);
}

TEST_F(Regions, TransformRegionsMovesTheActiveRegions) {
    ComPtr<IDispatch> rectangle = AsObject(Call(vision.Get(), "MakeRectangle", {1.0, 1.0, 2.0, 2.0}));
    Call(regions.Get(), "AddRectangle", {Variant(rectangle.Get())});
    ComPtr<IDispatch> moved = AsObject(Call(vision.Get(), "CreateRkTavoRegions"));
    ComPtr<IDispatch> reference = AsObject(Call(vision.Get(), "CreateRkTavoCoordinateSystem"));
    ComPtr<IDispatch> measurement = AsObject(Call(vision.Get(), "CreateRkTavoCoordinateSystem"));
    ComPtr<IDispatch> origin = AsObject(Get(measurement.Get(), "Origin"));
    // The Origin object is live: setting its X changes the coordinate system it came from. The two
    // systems now differ by 4 in x alone, which is the shift expected below.
    Put(origin.Get(), "X", 4.0);
    EXPECT_EQ(Call(vision.Get(), "TransformRegions",
                   {Variant(regions.Get()), Variant(moved.Get()), Variant(reference.Get()), Variant(measurement.Get())})
                  .Long(),
              0);
    // The result went into a separate collection, which now becomes the one that Mask reads.
    std::swap(regions, moved);
    // A shifted rectangle stays a rectangle, 4 pixels to the right.
    ComPtr<IDispatch> region = AsObject(Call(regions.Get(), "Item", {1}));
    EXPECT_EQ(Get(region.Get(), "Shape").Long(), 32);
    EXPECT_EQ(Mask(8, 4), Boxes(8, 4, {{5, 1, 6, 2}}));
    // The reference system is replaced by a regions object, and the message names the type
    // expected in its place.
    const CallResult wrong =
        Try(vision.Get(), "TransformRegions",
            {Variant(regions.Get()), Variant(moved.Get()), Variant(regions.Get()), Variant(measurement.Get())});
    EXPECT_EQ(wrong.description,
              "You supplied the wrong type of object to the function. Pass a RkTavoCoordinateSystem object instead.");
    // The collection's own method needs a viewer, and this collection was created on its own. The
    // tests therefore draw masks with the method of `vision`, which takes a model image instead.
    EXPECT_EQ(Try(regions.Get(), "RegionsToMask", {Variant(rectangle.Get())}).description,
              "Invalid function called on a Regions object that was not associated with a viewer.");
}

TEST_F(Regions, TheObsoleteCoordinateInterfaceStillBuildsShapes) {
    ComPtr<IDispatch> region = AsObject(Call(regions.Get(), "Add"));
    // Shape 1 means that the region has no shape yet.
    EXPECT_EQ(Get(region.Get(), "Shape").Long(), 1);
    EXPECT_EQ(Get(region.Get(), "PenColor").Long(), Get(regions.Get(), "DefaultRegionColor").Long());
    // Without a shape the arrays are only stored; a shape is then built from them.
    Put(region.Get(), "XData", Array1D(VT_I4, {1, 6, 6, 1}));
    Put(region.Get(), "YData", Array1D(VT_I4, {1, 1, 3}));
    EXPECT_EQ(Elements(Get(region.Get(), "XData")), (std::vector<double>{1, 6, 6, 1}));
    Put(region.Get(), "Shape", 1);  // still no shape: no points are read from the unequal arrays
    EXPECT_EQ(Get(region.Get(), "Shape").Long(), 1);
    EXPECT_EQ(Get(region.Get(), "XData").Type(), VT_ERROR);  // and the new empty contour holds none
    // Setting Shape to 1 dropped the stored arrays, so there are no points left for a polygon.
    // They are stored again below before the second attempt.
    EXPECT_EQ(TryPut(region.Get(), "Shape", 256).description,
              "The minimum number of points have not been specified for the desired region.");
    Put(region.Get(), "XData", Array1D(VT_I4, {1, 6, 6, 1}));
    Put(region.Get(), "YData", Array1D(VT_I4, {1, 1, 3}));
    // The points are (1, 1), (6, 1) and (6, 3); the fourth x has no partner and is dropped, as the
    // next check of XData shows.
    Put(region.Get(), "Shape", 256);  // a polygon of min(4, 3) points
    EXPECT_EQ(Get(region.Get(), "Shape").Long(), 256);
    EXPECT_EQ(Elements(Get(region.Get(), "XData")), (std::vector<double>{1, 6, 6}));
    // The y coordinates change, the x coordinates stay.
    Put(region.Get(), "YData", Array1D(VT_I4, {2, 2, 4}));
    EXPECT_EQ(Elements(Get(region.Get(), "YData")), (std::vector<double>{2, 2, 4}));
    EXPECT_EQ(Elements(Get(region.Get(), "XData")), (std::vector<double>{1, 6, 6}));

    // Three x and two y values give min(3, 2) = 2 points, just what a line needs.
    Call(region.Get(), "SetRegion", {16, Array1D(VT_I4, {0, 5, 9}), Array1D(VT_I4, {1, 1}), false});
    EXPECT_EQ(Get(region.Get(), "Shape").Long(), 16);
    EXPECT_EQ(Elements(Get(region.Get(), "XData")), (std::vector<double>{0, 5}));
    EXPECT_FALSE(Get(region.Get(), "External").Bool());
    struct Case {
        long shape;
        const char* text;
    };
    const Case refused[] = {
        {0x40000,
         "The XData property, YData property, Shape property, and the SetRegion method are obsolete and do "
         "not support the annulus or rotated rectangle shapes."},
        {3, "Invalid region type"},
    };
    for (const Case& c : refused) EXPECT_EQ(TryPut(region.Get(), "Shape", c.shape).description, c.text) << c.shape;
    // A rectangle is given by two corners, and one point is not enough.
    EXPECT_EQ(Try(region.Get(), "SetRegion", {32, Array1D(VT_I4, {1}), Array1D(VT_I4, {1})}).description,
              "The minimum number of points have not been specified for the desired region.");
    ComPtr<IDispatch> annulus = AsObject(Call(vision.Get(), "MakeAnnulus", {5.0, 5.0, 1.0, 3.0, 0.0, 360.0}));
    ComPtr<IDispatch> ring = AsObject(Call(regions.Get(), "AddAnnulus", {Variant(annulus.Get())}));
    // An annulus has no point list to offer, so reading the old property raises an error instead
    // of returning an empty array.
    EXPECT_EQ(Try(ring.Get(), "XData").scode, static_cast<SCODE>(0x800A017C));
}

TEST_F(Regions, EveryWayOfBuildingARegionKeepsItsExternalFlag) {
    // A filled 10 x 8 box, then a second region over (2, 2)-(5, 4) built one way or another: a hole
    // takes its pixels away, an external region adds nothing new.
    const std::vector<double> filled = Boxes(12, 10, {{0, 0, 9, 7}});
    std::vector<double> holed = filled;
    for (long y = 2; y <= 4; ++y)
        for (long x = 2; x <= 5; ++x) holed[static_cast<size_t>(y * 12 + x)] = 0;
    // Width 4 and height 3 from (2, 2) cover columns 2 to 5 and rows 2 to 4, the pixels cleared
    // above.
    auto box = [&] { return AsObject(Call(vision.Get(), "MakeRectangle", {2.0, 2.0, 4.0, 3.0})); };
    struct Way {
        const char* name;
        std::function<ComPtr<IDispatch>(bool external)> build;
    };
    const Way ways[] = {
        {"SetRegion",
         [&](bool external) {
             ComPtr<IDispatch> r = AsObject(Call(regions.Get(), "Add"));
             // For a rectangle the second corner lies one beyond the last pixel: 2 + 4 = 6 and 2 +
             // 3 = 5.
             Call(r.Get(), "SetRegion", {32, Array1D(VT_I4, {2, 6}), Array1D(VT_I4, {2, 5}), external});
             return r;
         }},
        {"External, XData and YData, then Shape",
         [&](bool external) {
             ComPtr<IDispatch> r = AsObject(Call(regions.Get(), "Add"));
             // The flag is set while there is no shape yet and must survive until Shape builds
             // one.
             Put(r.Get(), "External", external);
             Put(r.Get(), "XData", Array1D(VT_I4, {2, 5, 5, 2}));
             // A polygon includes the pixels on its outline, so its corners are the last pixels
             // themselves, 5 and 4, where the rectangle above needs 6 and 5.
             Put(r.Get(), "YData", Array1D(VT_I4, {2, 2, 4, 4}));
             Put(r.Get(), "Shape", 256);
             return r;
         }},
        {"SetRegion, then another Shape and new XData",
         [&](bool external) {
             ComPtr<IDispatch> r = AsObject(Call(regions.Get(), "Add"));
             Call(r.Get(), "SetRegion", {16, Array1D(VT_I4, {2, 6}), Array1D(VT_I4, {2, 5}), external});
             // The rectangle is made from the two points of the line, and setting XData then
             // builds it once more. The flag was given to the line alone and has to pass through
             // both steps.
             Put(r.Get(), "Shape", 32);
             Put(r.Get(), "XData", Array1D(VT_I4, {2, 6}));
             return r;
         }},
        {"AddRectangle, then External",
         [&](bool external) {
             ComPtr<IDispatch> r = AsObject(Call(regions.Get(), "AddRectangle", {Variant(box().Get())}));
             Put(r.Get(), "External", external);
             // Move takes an offset, not a position: the rectangle stays at (2, 2).
             Call(r.Get(), "Move", {0, 0});
             return r;
         }},
        {"AddRegion of a free collection's region",
         [&](bool external) {
             ComPtr<IDispatch> other = AsObject(Call(vision.Get(), "CreateRkTavoRegions"));
             ComPtr<IDispatch> source = AsObject(Call(other.Get(), "AddRectangle", {Variant(box().Get())}));
             // Set on the region in the other collection; AddRegion has to bring the flag along
             // with the shape.
             Put(source.Get(), "External", external);
             return AsObject(Call(regions.Get(), "AddRegion", {Variant(source.Get())}));
         }},
    };
    for (const Way& way : ways) {
        for (const bool external : {false, true}) {
            // After the swap below, `regions` is the copy from the previous round, so it is
            // emptied before the next one starts.
            Call(regions.Get(), "RemoveAll");
            ComPtr<IDispatch> outer = AsObject(Call(vision.Get(), "MakeRectangle", {0.0, 0.0, 10.0, 8.0}));
            // The outer rectangle is added first, which makes the region under test item 2.
            Call(regions.Get(), "AddRectangle", {Variant(outer.Get())});
            ComPtr<IDispatch> region = way.build(external);
            EXPECT_EQ(Get(region.Get(), "External").Bool(), external) << way.name;
            EXPECT_EQ(Mask(12, 10), external ? filled : holed) << way.name << " " << external;
            // A copy of the collection and a plain shift keep the flag too.
            ComPtr<IDispatch> copy = AsObject(Call(vision.Get(), "CreateRkTavoRegions"));
            Call(regions.Get(), "CopyTo", {Variant(copy.Get())});
            // From here on the copy is under test. `region` still belongs to the collection it was
            // built in, which is why the last check fetches item 2 afresh.
            std::swap(regions, copy);
            EXPECT_EQ(Mask(12, 10), external ? filled : holed) << way.name << " copied " << external;
            // Old and new origin and angle are the same, so the call moves nothing but still goes
            // through the transformation.
            Call(regions.Get(), "TransformRegions", {0, 0, 0.0, 0, 0, 0.0});
            EXPECT_EQ(Mask(12, 10), external ? filled : holed) << way.name << " transformed " << external;
            ComPtr<IDispatch> second = AsObject(Call(regions.Get(), "Item", {2}));
            EXPECT_EQ(Get(second.Get(), "External").Bool(), external) << way.name;
        }
    }
    // Regions made from a mask: the hole is internal, the outline external, and a flag set afterwards counts.
    Variant exceeded;
    ComPtr<IDispatch> mask = MakeImage(0, 12, 10, holed);
    EXPECT_EQ(Call(vision.Get(), "MaskToRegions",
                   {Variant(mask.Get()), Variant(regions.Get()), Variant::ByRef(&exceeded), false})
                  .Long(),
              0);
    // An assertion that ends the test, as the items fetched next exist only if the count is right.
    ASSERT_EQ(Get(regions.Get(), "Count").Long(), 2);
    ComPtr<IDispatch> outline = AsObject(Call(regions.Get(), "Item", {1}));
    ComPtr<IDispatch> hole = AsObject(Call(regions.Get(), "Item", {2}));
    EXPECT_TRUE(Get(outline.Get(), "External").Bool());
    EXPECT_FALSE(Get(hole.Get(), "External").Bool());
    EXPECT_EQ(Mask(12, 10), holed);
    // Once external, the former hole adds its pixels instead of taking them away, and the box is
    // whole again.
    Put(hole.Get(), "External", true);
    EXPECT_EQ(Mask(12, 10), filled);
}

namespace {
// A coordinate system as the library takes it: origin, angle and whether its y-axis is clockwise of
// its x-axis on screen.
struct Frame {
    // The angle is in degrees, counter-clockwise on screen.
    double x, y, angle;
    short indirect;
};
struct Point2 {
    double x, y;
};
constexpr double kDegree = 3.14159265358979323846 / 180;
// Where a point given in `from` lands when the same coordinates are taken in `to`.
Point2 Carry(const Frame& from, const Frame& to, Point2 p) {
    // Gives the unit vectors of a frame's axes in image coordinates. At angle 0 the x-axis is (1,
    // 0), and the y-axis is (0, -1), upwards, or (0, 1) for an indirect frame. At 90 degrees the
    // x-axis points up, (0, -1).
    auto axes = [](const Frame& f, Point2& ex, Point2& ey) {
        const double c = std::cos(f.angle * kDegree), s = std::sin(f.angle * kDegree);
        ex = {c, -s};                                     // counter-clockwise on screen, y downwards
        ey = f.indirect ? Point2{s, c} : Point2{-s, -c};  // a quarter turn either way from the x-axis
    };
    Point2 ex1, ey1, ex2, ey2;
    axes(from, ex1, ey1);
    axes(to, ex2, ey2);
    const double dx = p.x - from.x, dy = p.y - from.y;
    // The axes are perpendicular unit vectors, so two dot products give the point's coordinates in
    // `from`. The same u and v are then laid along the axes of `to`. For a quarter turn about (50,
    // 50), the point (20, 30) has u = -30 and v = 20 and lands on (30, 80).
    const double u = dx * ex1.x + dy * ex1.y, v = dx * ey1.x + dy * ey1.y;
    return {to.x + u * ex2.x + v * ey2.x, to.y + u * ex2.y + v * ey2.y};
}
// The angle that a direction at `angle` has once carried.
double CarryAngle(const Frame& from, const Frame& to, double angle) {
    // Subtracting the carried origin removes the shift, so that the rotation and a possible
    // mirroring remain. The y difference is negated because image rows grow downwards. The result
    // lies within -180 to 180: 100 degrees after a quarter turn comes out as -170, not 190.
    const Point2 o = Carry(from, to, {0, 0});
    const Point2 d = Carry(from, to, {std::cos(angle * kDegree), -std::sin(angle * kDegree)});
    return std::atan2(-(d.y - o.y), d.x - o.x) / kDegree;
}
// When one frame is indirect and the other is not, the sense of rotation is reversed, and an arc's
// start and end change places.
bool Mirrors(const Frame& from, const Frame& to) { return from.indirect != to.indirect; }
}  // namespace

TEST_F(Regions, TransformedShapesKeepTheirGeometryAndTheirKindWhereItHoldsTheResult) {
    // The middle of the 100 x 100 masks, so that turned shapes have room on either side.
    const Frame origin{50, 50, 0, 0};
    struct Move {
        const char* name;
        Frame to;
        bool quarter;  // axes stay parallel to the image's
    };
    const Move moves[] = {
        {"shift", {55, 53, 0, 0}, true},
        {"quarter turn", {50, 50, 90, 0}, true},
        {"turn by 30", {50, 50, 30, 0}, false},
        {"axis reversal", {50, 50, 0, 1}, true},
    };
    const std::vector<Point2> corners = {{20, 30}, {40, 30}, {40, 45}};
    // The ten shapes, each as its kind, its points for the legacy interface, or its own geometry.
    enum Kind : long {
        kPoint = 8,
        kLine = 16,
        kRect = 32,
        kOval = 64,
        kBroken = 128,
        kPolygon = 256,
        kFreeline = 512,
        kFreeregion = 1024,
        kAnnulus = 0x40000,
        kRotated = 0x80000
    };
    // Mask reads the member, so the collection is put there for one call and the previous one is
    // set back afterwards.
    auto maskOf = [&](const ComPtr<IDispatch>& collection) {
        ComPtr<IDispatch> kept = regions;
        regions = collection;
        std::vector<double> m = Mask(100, 100);
        regions = kept;
        return m;
    };
    // Builds a collection with one region through the old point arrays. These hold integers, so
    // carried points are rounded, the same way as in the comparison further down.
    auto legacy = [&](long shape, const std::vector<Point2>& points) {
        ComPtr<IDispatch> collection = AsObject(Call(vision.Get(), "CreateRkTavoRegions"));
        ComPtr<IDispatch> r = AsObject(Call(collection.Get(), "Add"));
        std::vector<double> xs, ys;
        for (const Point2& p : points) xs.push_back(std::lround(p.x)), ys.push_back(std::lround(p.y));
        Call(r.Get(), "SetRegion", {shape, Array1D(VT_I4, xs), Array1D(VT_I4, ys)});
        return collection;
    };
    // This kind and the annulus are refused by the old interface and are built from their own
    // geometry instead.
    auto rotated = [&](Point2 c, double w, double h, double angle) {
        ComPtr<IDispatch> collection = AsObject(Call(vision.Get(), "CreateRkTavoRegions"));
        ComPtr<IDispatch> s = AsObject(Call(vision.Get(), "MakeRotatedRectangle", {c.x, c.y, w, h, angle}));
        Call(collection.Get(), "AddRotatedRectangle", {Variant(s.Get())});
        return collection;
    };
    auto annulus = [&](Point2 c, double inner, double outer, double start, double end) {
        ComPtr<IDispatch> collection = AsObject(Call(vision.Get(), "CreateRkTavoRegions"));
        ComPtr<IDispatch> s = AsObject(Call(vision.Get(), "MakeAnnulus", {c.x, c.y, inner, outer, start, end}));
        Call(collection.Get(), "AddAnnulus", {Variant(s.Get())});
        return collection;
    };
    for (const Move& move : moves) {
        auto carry = [&](Point2 p) { return Carry(origin, move.to, p); };
        auto carried = [&](const std::vector<Point2>& points) {
            std::vector<Point2> out;
            for (const Point2& p : points) out.push_back(carry(p));
            return out;
        };
        // The box (10, 20) to (40, 30) after the move: its corners' bounding box, or its carried centre.
        std::vector<Point2> box = carried({{10, 20}, {40, 30}});
        // A turn changes which corner is which. Under the quarter turn (10, 20) goes to (20, 90)
        // and (40, 30) to (30, 60), so the upright box runs from (20, 60) to (30, 90).
        const Point2 boxFrom{std::min(box[0].x, box[1].x), std::min(box[0].y, box[1].y)};
        const Point2 boxTo{std::max(box[0].x, box[1].x), std::max(box[0].y, box[1].y)};
        // The middle of the box: (10 + 40) / 2 and (20 + 30) / 2 are both 25.
        const Point2 boxCentre = carry({25, 25});
        const double turn = CarryAngle(origin, move.to, 0);
        // A case is judged by its points if it has some and by its mask if `expected` is set; the
        // kind is checked either way.
        struct Case {
            const char* name;
            ComPtr<IDispatch> source;
            long kind;  // after the move
            std::vector<Point2> points;
            ComPtr<IDispatch> expected;  // a collection of the moved shape built directly, for its mask
        };
        std::vector<Case> cases;
        cases.push_back({"point", legacy(kPoint, {{10, 20}}), kPoint, carried({{10, 20}}), {}});
        cases.push_back({"line", legacy(kLine, {{10, 20}, {30, 25}}), kLine, carried({{10, 20}, {30, 25}}), {}});
        for (const long kind : {kBroken, kPolygon, kFreeline, kFreeregion})
            cases.push_back({"polyline", legacy(kind, corners), kind, carried(corners), {}});
        // With axes still parallel to the image's, a rectangle and an oval keep their kind.
        // Otherwise the rectangle becomes a rotated one with the same size of 30 x 10, and the
        // oval is tested separately below.
        if (move.quarter) {
            cases.push_back({"rectangle", legacy(kRect, {{10, 20}, {40, 30}}), kRect, {boxFrom, boxTo}, {}});
            cases.push_back({"oval", legacy(kOval, {{10, 20}, {40, 30}}), kOval, {boxFrom, boxTo}, {}});
        } else {
            cases.push_back(
                {"rectangle", legacy(kRect, {{10, 20}, {40, 30}}), kRotated, {}, rotated(boxCentre, 30, 10, turn)});
        }
        // The rectangle's own 20 degrees become 110 after the quarter turn, 50 after the turn by
        // 30 and -20 after the axis reversal.
        const double spin = CarryAngle(origin, move.to, 20);
        cases.push_back(
            {"rotated rectangle", rotated({25, 25}, 30, 10, 20), kRotated, {}, rotated(carry({25, 25}), 30, 10, spin)});
        double start = CarryAngle(origin, move.to, 10), end = CarryAngle(origin, move.to, 100);
        // The axis reversal carries 10 and 100 to -10 and -100. Swapped, the arc runs from -100 to
        // -10 and still covers 90 degrees.
        if (Mirrors(origin, move.to)) std::swap(start, end);
        // Needed where CarryAngle wraps round: the quarter turn gives 100 and -170, and adding 360
        // makes it 100 to 190.
        if (end < start) end += 360;
        cases.push_back(
            {"annulus", annulus({30, 30}, 5, 15, 10, 100), kAnnulus, {}, annulus(carry({30, 30}), 5, 15, start, end)});
        for (Case& c : cases) {
            // The reference system stands at `origin` with its default angle and orientation; the
            // measurement system takes the values of the move.
            ComPtr<IDispatch> reference = AsObject(Call(vision.Get(), "CreateRkTavoCoordinateSystem"));
            ComPtr<IDispatch> measurement = AsObject(Call(vision.Get(), "CreateRkTavoCoordinateSystem"));
            Put(AsObject(Get(reference.Get(), "Origin")).Get(), "X", origin.x);
            Put(AsObject(Get(reference.Get(), "Origin")).Get(), "Y", origin.y);
            Put(AsObject(Get(measurement.Get(), "Origin")).Get(), "X", move.to.x);
            Put(AsObject(Get(measurement.Get(), "Origin")).Get(), "Y", move.to.y);
            Put(measurement.Get(), "Angle", move.to.angle);
            Put(measurement.Get(), "AxisOrientation", move.to.indirect);
            // Source and destination are the same collection, so the transformation also has to
            // work in place.
            EXPECT_EQ(Call(vision.Get(), "TransformRegions",
                           {Variant(c.source.Get()), Variant(c.source.Get()), Variant(reference.Get()),
                            Variant(measurement.Get())})
                          .Long(),
                      0);
            ComPtr<IDispatch> region = AsObject(Call(c.source.Get(), "Item", {1}));
            const std::string what = std::string(c.name) + " by " + move.name;
            EXPECT_EQ(Get(region.Get(), "Shape").Long(), c.kind) << what;
            if (!c.points.empty()) {
                std::vector<double> xs, ys;
                for (const Point2& p : c.points) xs.push_back(std::lround(p.x)), ys.push_back(std::lround(p.y));
                EXPECT_EQ(Elements(Get(region.Get(), "XData")), xs) << what;
                EXPECT_EQ(Elements(Get(region.Get(), "YData")), ys) << what;
            }
            if (c.expected) {
                EXPECT_EQ(maskOf(c.source), maskOf(c.expected)) << what;
            }
        }
        if (move.quarter) continue;
        // An oval turned by an odd angle is an outline of the turned ellipse.
        ComPtr<IDispatch> oval = legacy(kOval, {{10, 20}, {40, 30}});
        // The collection's own method takes both systems as plain numbers, origin x, y and angle
        // each. This is the same turn by 30 about (50, 50) as in the table.
        Call(oval.Get(), "TransformRegions", {50, 50, 0.0, 50, 50, 30.0});
        ComPtr<IDispatch> region = AsObject(Call(oval.Get(), "Item", {1}));
        EXPECT_EQ(Get(region.Get(), "Shape").Long(), kPolygon);
        const std::vector<double> m = maskOf(oval);
        const double c = std::cos(30 * kDegree), s = std::sin(30 * kDegree);
        long missed = 0, stray = 0;
        for (long y = 0; y < 100; ++y)
            for (long x = 0; x < 100; ++x) {
                // The pixel's centre in the ellipse's own axes, against semi-axes of 15 and 5.
                const double dx = x + 0.5 - boxCentre.x, dy = y + 0.5 - boxCentre.y;
                // Projects onto the ellipse's long and short axes. The sign of v does not matter,
                // as it is squared below.
                const double u = dx * c - dy * s, v = dx * s + dy * c;
                // The outline has whole-pixel points, so a border one pixel wide is tolerated.
                // Pixels inside semi-axes of 14 and 4 must be set, those outside 16 and 6 must be
                // clear, and those between may be either.
                auto inside = [&](double grow) {
                    return (u * u) / ((15 + grow) * (15 + grow)) + (v * v) / ((5 + grow) * (5 + grow)) <= 1;
                };
                const double value = m[static_cast<size_t>(y * 100 + x)];
                missed += inside(-1) && value != 1;
                stray += !inside(1) && value != 0;
            }
        EXPECT_EQ(missed, 0);
        EXPECT_EQ(stray, 0);
    }
}

TEST_F(Regions, ARegionTheLibraryRefusesFailsAsExceptionOnErrorSays) {
    // An annulus whose inner radius lies beyond its outer one is kept by the collection; the library
    // refuses it when a method hands it over.
    ComPtr<IDispatch> annulus = Create("RkTavoAnnulus");
    // Inner radius 40, outer radius 10. Neither this call nor the next one complains.
    Call(annulus.Get(), "Initialize", {30.0, 30.0, 40.0, 10.0, 0.0, 0.0});
    Call(regions.Get(), "AddAnnulus", {Variant(annulus.Get())});
    ComPtr<IDispatch> image = MakeImage(0, 60, 60, std::vector<double>(3600, 0));
    ComPtr<IDispatch> dest = NewImage();
    ComPtr<IDispatch> criteria = Create("RkTavoParticleFilter2Data");
    Variant count;
    struct Use {
        const char* method;
        std::vector<Variant> arguments;
    };
    // Each entry hands the same collection to a different method, along with the images and
    // reports that method asks for, so that the annulus is what they have in common.
    const std::vector<Use> uses = {
        {"Spoke",
         {Variant(image.Get()), Variant(regions.Get()), 0L, Variant(Create("RkTavoEdgeCoordinatesReport").Get())}},
        {"ConcentricRake",
         {Variant(image.Get()), Variant(regions.Get()), 0L, Variant(Create("RkTavoEdgeCoordinatesReport").Get())}},
        {"FindEdges3",
         {Variant(image.Get()), Variant(regions.Get()),
          Variant(AsObject(Call(vision.Get(), "CreateRkTavoEdgeReport2")).Get())}},
        {"FindStraightEdges",
         {Variant(image.Get()), Variant(regions.Get()), 0L, Variant(Create("RkTavoStraightEdges").Get())}},
        {"ParticleFilter3",
         {Variant(image.Get()), Variant(dest.Get()), Variant(criteria.Get()), true, Variant::ByRef(&count),
          Variant::Missing(), Variant::Missing(), Variant(regions.Get())}},
        {"Rake",
         {Variant(image.Get()), Variant(regions.Get()), 0L, Variant(Create("RkTavoEdgeCoordinatesReport").Get())}},
        {"RegionsToMask", {Variant(dest.Get()), Variant(regions.Get()), Variant(image.Get()), 1}},
        {"LearnColor",
         {Variant(MakeImage(4, 60, 60, std::vector<double>(3600, 255)).Get()),
          Variant(Create("RkTavoColorInformation").Get()), Variant(regions.Get())}},
        {"FindLCDSegments",
         {Variant(image.Get()), Variant(regions.Get()),
          Variant(AsObject(Call(vision.Get(), "CreateRkTavoLCDInformation")).Get())}},
        {"ReadBarcode",
         {Variant(image.Get()), short{32}, Variant(AsObject(Call(vision.Get(), "CreateRkTavoBarcodeReport")).Get()),
          Variant(regions.Get())}},
    };
    for (const Use& use : uses) {
        // Set again in each round, because the second half of the round leaves it true.
        Put(vision.Get(), "ExceptionOnError", false);
        const CallResult returned = Try(vision.Get(), use.method, use.arguments);
        // With exceptions off the call itself succeeds, and the library's error code comes back as
        // the method's return value.
        EXPECT_EQ(returned.scode, 0) << use.method << ": " << returned.description;
        EXPECT_EQ(returned.value.Long(), -31020) << use.method;
        Put(vision.Get(), "ExceptionOnError", true);
        const CallResult raised = Try(vision.Get(), use.method, use.arguments);
        // With exceptions on the same arguments raise an error, and its description carries the
        // library's text.
        EXPECT_NE(raised.scode, 0) << use.method;
        EXPECT_NE(raised.description.find("Invalid parameter"), std::string::npos) << use.method;
    }
}
