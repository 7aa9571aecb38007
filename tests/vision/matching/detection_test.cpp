// Shape detection through the vision control: a picture of one circle, one ellipse and one
// rectangle, each found by its own method within its descriptor, and the options' defaults.
#include <cmath>
#include <vector>

#include "tests/vision/core/vision_fixture.h"

using namespace test;
using namespace vision_test;

namespace {

// The cast is needed because the literal does not fit a signed 32-bit SCODE as a positive number.
// A descriptor answers with this code when it refuses a negative radius.
constexpr SCODE kNotInEnumeration = static_cast<SCODE>(0x800A017C);
constexpr double kPi = 3.14159265358979323846;

// Bright figures on a dark ground, averaged over 4 x 4 samples: a disc of radius 20 about (50, 50),
// an ellipse of radii 32 and 14 about (140, 60) turned 30 degrees counter-clockwise, and a 44 x 22
// rectangle about (100, 125) turned 20 degrees.
bool Inside(double x, double y) {
    // The first figure that holds the point ends the search; the figures do not overlap, so the
    // order of the three tests does not matter.
    if (std::hypot(x - 50, y - 50) < 20) return true;
    // The offset from the centre is turned back into the ellipse's own axes, with y running
    // downwards. The tip of the long axis, about (167.7, 44), gives u = 27.7 * 0.866 + 16 * 0.5 =
    // 32 and v = 0, which is just on the edge.
    const double t = 30 * kPi / 180, u = (x - 140) * std::cos(t) - (y - 60) * std::sin(t),
                 v = (x - 140) * std::sin(t) + (y - 60) * std::cos(t);
    if ((u / 32) * (u / 32) + (v / 14) * (v / 14) < 1) return true;
    // The same turn back, by 20 degrees; p runs along the 44 side and q along the 22 side, so the
    // limits below are the half sides.
    const double r = 20 * kPi / 180, p = (x - 100) * std::cos(r) - (y - 125) * std::sin(r),
                 q = (x - 100) * std::sin(r) + (y - 125) * std::cos(r);
    return std::fabs(p) < 22 && std::fabs(q) < 11;
}

std::vector<double> Picture() {
    std::vector<double> pixels;
    for (int y = 0; y < 160; ++y)
        for (int x = 0; x < 200; ++x) {
            // The sample offsets are -0.375, -0.125, 0.125 and 0.375, so a whole coordinate is the
            // centre of a pixel and the expected positions need no half-pixel shift.
            int inside = 0;
            for (int j = 0; j < 4; ++j)
                for (int i = 0; i < 4; ++i) inside += Inside(x - 0.375 + i * 0.25, y - 0.375 + j * 0.25);
            // No sample inside gives 40, all sixteen give 200, and an edge pixel half covered
            // gives 40 + 160 * 8 / 16 = 120.
            pixels.push_back(40 + 160 * inside / 16.0);
        }
    return pixels;
}

// GoogleTest builds a new fixture for each test, so the angle range that the first test adds to
// the options does not reach the test of the defaults.
class Detection : public VisionTest {
  protected:
    ComPtr<IDispatch> picture = MakeImage(0, 200, 160, Picture());
    ComPtr<IDispatch> options = AsObject(Call(vision.Get(), "CreateRkTavoShapeDetectionOptions"));
    // Sets just the properties named; the others stay as Create left them.
    ComPtr<IDispatch> Descriptor(const char* progId, const std::vector<std::pair<const char*, double>>& values) {
        ComPtr<IDispatch> d = Create(progId);
        for (const auto& [name, value] : values) Put(d.Get(), name, value);
        return d;
    }
    // The shared options are passed as they stand at the call, so a change made to them between
    // two calls acts on the later one. A result other than 0 is recorded as a failure, and the
    // report is still returned.
    ComPtr<IDispatch> Detect(const char* method, IDispatch* descriptor, const char* reportId) {
        ComPtr<IDispatch> report = Create(reportId);
        EXPECT_EQ(Call(vision.Get(), method,
                       {Variant(picture.Get()), Variant(descriptor), Variant(options.Get()), Variant(report.Get())})
                      .Long(),
                  0);
        return report;
    }
    // Items are counted from 1.
    ComPtr<IDispatch> Item(IDispatch* report, long i) { return AsObject(Call(report, "Item", {i})); }
    std::pair<double, double> Point(IDispatch* item, const char* name) {
        ComPtr<IDispatch> p = AsObject(Get(item, name));
        return {Get(p.Get(), "X").Double(), Get(p.Get(), "Y").Double()};
    }
};

// Orientations of lines, ellipses and rectangles repeat after half a turn: 179 and 1 differ by
// 178, and the smaller of 178 and 180 - 178 gives 2.
double HalfTurnDifference(double a, double b) {
    const double d = std::fmod(std::fabs(a - b), 180.0);
    return std::min(d, 180.0 - d);
}

}  // namespace

TEST_F(Detection, EachShapeIsFoundWithinItsDescriptorAndNoOther) {
    ComPtr<IDispatch> circles =
        Detect("DetectCircles", Descriptor("RkTavoCircleDescriptor", {{"MinRadius", 15}, {"MaxRadius", 25}}).Get(),
               "RkTavoCircleMatchReport");
    // This has to hold before item 1 is read. The ellipse's radii, 32 and 14, both lie outside 15
    // to 25.
    ASSERT_EQ(Get(circles.Get(), "Count").Long(), 1);
    const auto centre = Point(Item(circles.Get(), 1).Get(), "Position");
    EXPECT_NEAR(centre.first, 50, 0.5);
    EXPECT_NEAR(centre.second, 50, 0.5);
    EXPECT_NEAR(Get(Item(circles.Get(), 1).Get(), "Radius").Double(), 20, 1.0);

    // The ranges lie around the radii 32 and 14; the disc, with 20 for both, misses each of them.
    ComPtr<IDispatch> ellipses = Detect(
        "DetectEllipses",
        Descriptor("RkTavoEllipseDescriptor",
                   {{"MinMajorRadius", 26}, {"MaxMajorRadius", 38}, {"MinMinorRadius", 9}, {"MaxMinorRadius", 19}})
            .Get(),
        "RkTavoEllipseMatchReport");
    ASSERT_EQ(Get(ellipses.Get(), "Count").Long(), 1);
    ComPtr<IDispatch> ellipse = Item(ellipses.Get(), 1);
    EXPECT_NEAR(Point(ellipse.Get(), "Position").first, 140, 0.5);
    EXPECT_NEAR(Get(ellipse.Get(), "MajorRadius").Double(), 32, 1.0);
    EXPECT_NEAR(Get(ellipse.Get(), "MinorRadius").Double(), 14, 1.0);
    EXPECT_LT(HalfTurnDifference(Get(ellipse.Get(), "Orientation").Double(), 30), 2.0);

    // Width is the short side and Height the long one here: 22 lies in 17 to 27 and 44 in 38 to
    // 50. The orientation of 20 is that of the long side.
    ComPtr<IDispatch> rectangles =
        Detect("DetectRectangles",
               Descriptor("RkTavoRectangleDescriptor",
                          {{"MinWidth", 17}, {"MaxWidth", 27}, {"MinHeight", 38}, {"MaxHeight", 50}})
                   .Get(),
               "RkTavoRectangleMatchReport");
    ASSERT_EQ(Get(rectangles.Get(), "Count").Long(), 1);
    ComPtr<IDispatch> rectangle = Item(rectangles.Get(), 1);
    EXPECT_NEAR(Get(rectangle.Get(), "Width").Double(), 22, 1.5);
    EXPECT_NEAR(Get(rectangle.Get(), "Height").Double(), 44, 1.5);
    EXPECT_LT(HalfTurnDifference(Get(rectangle.Get(), "Orientation").Double(), 20), 2.0);
    EXPECT_EQ(PointCoordinates(AsObject(Get(rectangle.Get(), "Corners")).Get()).size(), 4u);

    // The rectangle's long sides are the only straight edges of that length.
    ComPtr<IDispatch> lines =
        Detect("DetectLines", Descriptor("RkTavoLineDescriptor", {{"MinLength", 34}, {"MaxLength", 50}}).Get(),
               "RkTavoLineMatchReport");
    // The sides of 44 fall within 34 to 50 and those of 22 do not, which leaves two.
    ASSERT_EQ(Get(lines.Get(), "Count").Long(), 2);
    for (long i = 1; i <= 2; ++i)
        EXPECT_LT(HalfTurnDifference(Get(Item(lines.Get(), i).Get(), "Orientation").Double(), 20), 2.0);
    // Orientations outside the ranges are left out.
    ComPtr<IDispatch> range = AsObject(Call(AsObject(Get(options.Get(), "RotationAngleRanges")).Get(), "Add"));
    // The sides lie at 20 degrees, outside 60 to 120. The descriptor below is the same as before,
    // so the fall from two lines to none comes from this range.
    Call(range.Get(), "Initialize", {60.0, 120.0});
    lines = Detect("DetectLines", Descriptor("RkTavoLineDescriptor", {{"MinLength", 34}, {"MaxLength", 50}}).Get(),
                   "RkTavoLineMatchReport");
    EXPECT_EQ(Get(lines.Get(), "Count").Long(), 0);
    // Sizes that no figure has find nothing.
    EXPECT_EQ(
        Get(Detect("DetectCircles", Descriptor("RkTavoCircleDescriptor", {{"MinRadius", 40}, {"MaxRadius", 60}}).Get(),
                   "RkTavoCircleMatchReport")
                .Get(),
            "Count")
            .Long(),
        0);
}

TEST_F(Detection, OptionsAndDescriptorsStartAtTheirDefaults) {
    EXPECT_EQ(Get(options.Get(), "MatchMode").Long(), 1);
    // This child is kept, since the end of the test writes through it.
    ComPtr<IDispatch> scale = AsObject(Get(options.Get(), "ScaleRange"));
    EXPECT_EQ(Get(scale.Get(), "Min").Double(), 75.0);
    EXPECT_EQ(Get(scale.Get(), "Max").Double(), 125.0);
    EXPECT_EQ(Get(options.Get(), "MinimumMatchScore").Double(), 800.0);
    ComPtr<IDispatch> curves = AsObject(Get(options.Get(), "CurveOptions"));
    EXPECT_EQ(Get(curves.Get(), "Threshold").Long(), 75);
    EXPECT_EQ(Get(curves.Get(), "MinLength").Long(), 25);
    Put(options.Get(), "MatchMode", 3L);
    EXPECT_EQ(Get(options.Get(), "MatchMode").Long(), 3);
    ComPtr<IDispatch> circle = Create("RkTavoCircleDescriptor");
    // The limit itself is allowed: -0.5 is refused and 0.0 is taken.
    EXPECT_EQ(TryPut(circle.Get(), "MinRadius", -0.5).scode, kNotInEnumeration);
    EXPECT_EQ(TryPut(circle.Get(), "MinRadius", 0.0).scode, 0);
    // Writing through a child changes the options' record.
    Put(scale.Get(), "Min", 50.0);
    // The range is fetched anew from the options instead of being read from the child just
    // written, so the check shows that the write reached the parent.
    EXPECT_EQ(Get(AsObject(Get(options.Get(), "ScaleRange")).Get(), "Min").Double(), 50.0);
}
