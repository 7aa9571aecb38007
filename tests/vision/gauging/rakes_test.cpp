// Rakes, spokes and concentric rakes over drawn pictures, peaks and valleys of known data, and values
// resampled along paths.
#include <cmath>

#include "tests/vision/core/vision_fixture.h"

using namespace test;
using namespace vision_test;

namespace {

constexpr SCODE kNotInEnumeration = static_cast<SCODE>(0x800A017C);
constexpr SCODE kInvalidArgument = static_cast<SCODE>(0x800A0005);

class Rakes : public VisionTest {
  protected:
    // 60 x 40 pixels, dark left of column 30 and bright from it.
    ComPtr<IDispatch> Step() {
        std::vector<double> pixels;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 60; ++x) pixels.push_back(x < 30 ? 30 : 220);
        return MakeImage(0, 60, 40, pixels);
    }
    // 101 x 101 pixels: a bright disc of radius 30 about (50, 50).
    ComPtr<IDispatch> Disc() {
        std::vector<double> pixels;
        for (int y = 0; y < 101; ++y)
            for (int x = 0; x < 101; ++x) pixels.push_back(std::hypot(x - 50, y - 50) <= 30 ? 220 : 30);
        return MakeImage(0, 101, 101, pixels);
    }
    ComPtr<IDispatch> RectangleRegions(double left, double top, double width, double height) {
        ComPtr<IDispatch> rectangle = Create("RkTavoRectangle");
        Call(rectangle.Get(), "Initialize", {left, top, width, height});
        ComPtr<IDispatch> regions = Create("RkTavoRegions");
        Call(regions.Get(), "AddRectangle", {Variant(rectangle.Get())});
        return regions;
    }
    ComPtr<IDispatch> AnnulusRegions(double cx, double cy, double inner, double outer, double start = 0,
                                     double end = 0) {
        ComPtr<IDispatch> annulus = Create("RkTavoAnnulus");
        Call(annulus.Get(), "Initialize", {cx, cy, inner, outer, start, end});
        ComPtr<IDispatch> regions = Create("RkTavoRegions");
        Call(regions.Get(), "AddAnnulus", {Variant(annulus.Get())});
        return regions;
    }
    ComPtr<IDispatch> Child(IDispatch* object, const char* name) { return AsObject(Get(object, name)); }
};

}  // namespace

TEST_F(Rakes, ARakeFindsAStraightStepOnEverySearchLine) {
    ComPtr<IDispatch> report = AsObject(Call(vision.Get(), "CreateRkTavoEdgeCoordinatesReport"));
    ComPtr<IDispatch> lines = Create("RkTavoLines");
    ASSERT_EQ(Call(vision.Get(), "Rake",
                   {Variant(Step().Get()), Variant(RectangleRegions(10, 10, 40, 20).Get()), 0L, Variant(report.Get()),
                    Variant::Missing(), Variant::Missing(), Variant::Missing(), Variant(lines.Get())})
                  .Long(),
              0);
    const long paths = Get(lines.Get(), "Count").Long();
    ASSERT_GE(paths, 4);  // search lines 5 pixels apart over 20 rows
    const auto first = PointCoordinates(Child(report.Get(), "FirstEdgePoints").Get());
    ASSERT_EQ(static_cast<long>(first.size()), paths);
    for (const auto& p : first) EXPECT_NEAR(p.first, 29.5, 0.5);
    EXPECT_EQ(PointCoordinates(Child(report.Get(), "LastEdgePoints").Get()).size(), first.size());
    ComPtr<IDispatch> all = Child(report.Get(), "AllEdges");
    EXPECT_EQ(Get(all.Get(), "Count").Long(), paths);
    EXPECT_EQ(PointCoordinates(Child(AsObject(Call(all.Get(), "Item", {2L})).Get(), "Points").Get()).size(), 1u);
    const std::vector<double> numbered = Elements(Get(report.Get(), "LinesWithEdges"));
    ASSERT_EQ(static_cast<long>(numbered.size()), paths);
    for (long i = 0; i < paths; ++i) EXPECT_EQ(numbered[i], i + 1);  // counted from 1
    // Removing one path's edges leaves the others theirs.
    Call(all.Get(), "Remove", {1L});
    EXPECT_EQ(PointCoordinates(Child(AsObject(Call(all.Get(), "Item", {1L})).Get(), "Points").Get()).size(), 1u);
    // A rake scanning across the step from top to bottom finds nothing: no numbers at all.
    ASSERT_EQ(Call(vision.Get(), "Rake",
                   {Variant(Step().Get()), Variant(RectangleRegions(35, 5, 20, 30).Get()), 2L, Variant(report.Get())})
                  .Long(),
              0);
    EXPECT_EQ(Get(report.Get(), "LinesWithEdges").Type(), VT_ERROR);
}

TEST_F(Rakes, SpokesAndArcsOverARing) {
    ComPtr<IDispatch> report = Create("RkTavoEdgeCoordinatesReport");
    ASSERT_EQ(Call(vision.Get(), "Spoke",
                   {Variant(Disc().Get()), Variant(AnnulusRegions(50, 50, 20, 40).Get()), 0L, Variant(report.Get()),
                    Variant::Missing(), Variant::Missing(), 10.0})
                  .Long(),
              0);
    const auto edges = PointCoordinates(Child(report.Get(), "FirstEdgePoints").Get());
    ASSERT_GE(edges.size(), 8u);
    for (const auto& p : edges) EXPECT_NEAR(std::hypot(p.first - 50, p.second - 50), 30, 1.0);
    // Concentric arcs inside the disc's edge cross nothing; the arcs follow the radii the library used.
    ComPtr<IDispatch> arcs = Create("RkTavoArcs");
    ASSERT_EQ(Call(vision.Get(), "ConcentricRake",
                   {Variant(Disc().Get()), Variant(AnnulusRegions(50, 50, 10, 20).Get()), 0L, Variant(report.Get()),
                    Variant::Missing(), Variant::Missing(), 5L, Variant(arcs.Get())})
                  .Long(),
              0);
    const long count = Get(arcs.Get(), "Count").Long();
    ASSERT_GE(count, 2);
    for (long i = 1; i <= count; ++i) {
        ComPtr<IDispatch> oval = Child(AsObject(Call(arcs.Get(), "Item", {i})).Get(), "Oval");
        const double width = Get(oval.Get(), "Width").Double();
        EXPECT_EQ(Get(oval.Get(), "Left").Double(), 50 - width / 2);
        EXPECT_EQ(Get(oval.Get(), "Height").Double(), width);
        EXPECT_TRUE(width >= 20 && width <= 40) << width;
    }
    EXPECT_EQ(Get(report.Get(), "LinesWithEdges").Type(), VT_ERROR);
}

TEST_F(Rakes, ArgumentsAreCheckedInTheirOrder) {
    ComPtr<IDispatch> report = Create("RkTavoEdgeCoordinatesReport");
    ComPtr<IDispatch> regions = RectangleRegions(10, 10, 40, 20);
    struct Case {
        const char* method;
        IDispatch* image;
        long direction;
        std::vector<Variant> more;
        SCODE expected;
    };
    const ComPtr<IDispatch> image = Step();
    const Case cases[] = {
        {"Rake", nullptr, 4, {}, kNotInEnumeration},  // before the image
        {"Rake", image.Get(), 0, {Variant::Missing(), Variant::Missing(), 0L}, kInvalidArgument},
        {"Rake", image.Get(), 0, {Variant::Missing(), short{4}}, kNotInEnumeration},
        {"Spoke", image.Get(), 0, {Variant::Missing(), Variant::Missing(), -1.0}, kInvalidArgument},
        {"Spoke", image.Get(), 2, {}, kNotInEnumeration},
        {"ConcentricRake", nullptr, 2, {}, kInvalidArgument},  // the image first
        {"Rake",
         image.Get(),
         0,
         {Variant::Missing(), Variant::Missing(), Variant::Missing(), Variant(report.Get())},
         kInvalidArgument},  // a report is no lines collection
    };
    for (const Case& c : cases) {
        std::vector<Variant> arguments = {Variant(c.image), Variant(regions.Get()), c.direction, Variant(report.Get())};
        arguments.insert(arguments.end(), c.more.begin(), c.more.end());
        EXPECT_EQ(Try(vision.Get(), c.method, arguments).scode, c.expected) << c.method << " " << c.direction;
    }
}

TEST_F(Rakes, PeaksAndValleysOfKnownData) {
    ComPtr<IDispatch> report = AsObject(Call(vision.Get(), "CreateRkTavoPeakValleyReport"));
    const Variant data = Array1D(VT_R8, {0, 1, 4, 1, 0, 0, 2, 9, 2, 0, 0});
    ASSERT_EQ(Call(vision.Get(), "DetectPeaksOrValleys", {data, true, Variant(report.Get()), 3.0}).Long(), 0);
    ASSERT_EQ(Get(report.Get(), "Count").Long(), 2);
    ComPtr<IDispatch> second = AsObject(Call(report.Get(), "Item", {2L}));
    EXPECT_NEAR(Get(second.Get(), "Position").Double(), 7, 0.1);
    EXPECT_LT(Get(second.Get(), "SecondDerivative").Double(), 0);
    // A higher threshold leaves only the higher peak; valleys of the same data lie between them.
    ASSERT_EQ(Call(vision.Get(), "DetectPeaksOrValleys", {data, true, Variant(report.Get()), 6.0}).Long(), 0);
    EXPECT_EQ(Get(report.Get(), "Count").Long(), 1);
    EXPECT_EQ(TryPut(second.Get(), "Amplitude", -2.5).hr, DISP_E_EXCEPTION);  // beyond the count: cut loose
    ASSERT_EQ(Call(vision.Get(), "DetectPeaksOrValleys", {data, false, Variant(report.Get()), 0.5}).Long(), 0);
    ASSERT_GE(Get(report.Get(), "Count").Long(), 1);
    const double valley = Get(AsObject(Call(report.Get(), "Item", {1L})).Get(), "Position").Double();
    EXPECT_TRUE(valley > 3 && valley < 7) << valley;
}

TEST_F(Rakes, ValuesAlongAPathAndTheRotationOfAnImage) {
    ComPtr<IDispatch> image = Step();
    ComPtr<IDispatch> path =
        AsObject(Call(vision.Get(), "MakePoints", {Array1D(VT_R4, {28, 29, 30, 31}), Array1D(VT_R4, {5, 5, 5, 5})}));
    Variant values;
    ASSERT_EQ(Call(vision.Get(), "InterpolatePoints",
                   {Variant(image.Get()), Variant(path.Get()), 1L, 0L, Variant::ByRef(&values)})
                  .Long(),
              0);
    const std::vector<double> sampled = Elements(values);
    ASSERT_GE(sampled.size(), 4u);
    EXPECT_EQ(sampled.front(), 30);
    EXPECT_EQ(sampled.back(), 220);
    Variant older;
    ASSERT_EQ(Call(vision.Get(), "Interpolate1D",
                   {Variant(image.Get()), Array1D(VT_I4, {28, 29, 30, 31}), Array1D(VT_I4, {5, 5, 5}), short{1},
                    short{1}, Variant::ByRef(&older)})
                  .Long(),
              0);
    EXPECT_GE(Elements(older).size(), 3u);  // three points, two samples a pixel
    EXPECT_EQ(Elements(older).front(), 30);
    EXPECT_EQ(Try(vision.Get(), "Interpolate1D",
                  {Variant(), Array1D(VT_I4, {1}), Array1D(VT_I4, {1}), short{1}, short{12}, Variant::ByRef(&older)})
                  .scode,
              kNotInEnumeration);
    // A failed call leaves its cleared output: empty, or null for the second form.
    Put(vision.Get(), "ExceptionOnError", false);
    ComPtr<IDispatch> outside =
        AsObject(Call(vision.Get(), "MakePoints", {Array1D(VT_R4, {500}), Array1D(VT_R4, {500})}));
    for (const auto& [method, cleared] :
         {std::pair{"InterpolatePoints", VT_EMPTY}, std::pair{"_InterpolatePoints_NET", VT_NULL}}) {
        Variant output(1L);
        EXPECT_LT(
            Call(vision.Get(), method, {Variant(image.Get()), Variant(outside.Get()), 1L, 0L, Variant::ByRef(&output)})
                .Long(),
            0)
            << method;
        EXPECT_EQ(output.Type(), cleared) << method;
    }

    // The disc turned by nothing is turned by 0 degrees.
    ComPtr<IDispatch> disc = Disc();
    ComPtr<IDispatch> center = Create("RkTavoPoint");
    Call(center.Get(), "Initialize", {50.0, 50.0});
    Variant angle(1.0f);
    EXPECT_EQ(Call(vision.Get(), "DetectRotation",
                   {Variant(disc.Get()), Variant(disc.Get()), Variant(center.Get()), Variant(center.Get()), 20L,
                    Variant::ByRef(&angle)})
                  .Long(),
              0);
    EXPECT_NEAR(std::fmod(angle.Double() + 180, 360) - 180, 0, 1);
}

// A region far larger than the image costs what the image does: a rake walks only the search lines
// that cross it (spaced as over the whole rectangle), and a spoke or a concentric rake that would ask
// for more search paths than any image holds is refused at once.
TEST_F(Rakes, RegionsFarBeyondTheImageAreSearchedOnlyWhereTheImageIs) {
    ComPtr<IDispatch> report = AsObject(Call(vision.Get(), "CreateRkTavoEdgeCoordinatesReport"));
    ComPtr<IDispatch> lines = Create("RkTavoLines");
    // Search lines 5 rows apart from row -1e9: 8 of them (rows 0, 5, ..., 35) cross the image's 40 rows.
    ASSERT_EQ(Call(vision.Get(), "Rake",
                   {Variant(Step().Get()), Variant(RectangleRegions(-1e9, -1e9, 2e9, 2e9).Get()), 0L,
                    Variant(report.Get()), Variant::Missing(), Variant::Missing(), 5L, Variant(lines.Get())})
                  .Long(),
              0);
    const auto first = PointCoordinates(Child(report.Get(), "FirstEdgePoints").Get());
    ASSERT_EQ(first.size(), 8u);
    for (size_t k = 0; k < first.size(); ++k) {
        EXPECT_NEAR(first[k].first, 29.5, 0.5);
        EXPECT_NEAR(first[k].second, 5.0 * k, 0.01);
    }
    for (const char* method : {"Spoke", "ConcentricRake"}) {
        const CallResult refused =
            Try(vision.Get(), method,
                {Variant(Disc().Get()), Variant(AnnulusRegions(50, 50, 0, 1e9).Get()), 0L, Variant(report.Get())});
        EXPECT_NE(refused.scode, 0) << method;
        EXPECT_NE(refused.description.find("Invalid parameter"), std::string::npos) << refused.description;
    }
    // Arcs beyond the image are still reported, empty.
    ASSERT_EQ(Call(vision.Get(), "ConcentricRake",
                   {Variant(Disc().Get()), Variant(AnnulusRegions(50, 50, 20, 4000).Get()), 0L, Variant(report.Get()),
                    Variant::Missing(), Variant::Missing(), 20L})
                  .Long(),
              0);
    EXPECT_EQ(Get(Child(report.Get(), "AllEdges").Get(), "Count").Long(), 200);  // radii 20, 40, ..., 4000
}

// An arc whose centre lies far from the image is searched where it crosses the image: arcs from -10 to
// 10 degrees about a centre 10,000 pixels to the left run up through column 30 and find the edge
// between the bright lower half and the dark upper half.
TEST_F(Rakes, AnArcAboutAFarCentreFindsWhatItCrosses) {
    ComPtr<IDispatch> report = AsObject(Call(vision.Get(), "CreateRkTavoEdgeCoordinatesReport"));
    std::vector<double> pixels;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x) pixels.push_back(y < 20 ? 30 : 220);
    ComPtr<IDispatch> image = MakeImage(0, 60, 40, pixels);
    struct Case {
        double cx, start, end;
    };
    // The centre left or right of the image, the sweep across 0 degrees or not.
    for (const Case& c : {Case{-10000, -10, 10}, Case{-10000, 350, 10}, Case{10060, 170, 190}}) {
        ASSERT_EQ(Call(vision.Get(), "ConcentricRake",
                       {Variant(image.Get()), Variant(AnnulusRegions(c.cx, 20, 10030, 10031, c.start, c.end).Get()), 0L,
                        Variant(report.Get()), Variant::Missing(), Variant::Missing(), 1L})
                      .Long(),
                  0);
        const auto first = PointCoordinates(Child(report.Get(), "FirstEdgePoints").Get());
        ASSERT_EQ(first.size(), 2u) << c.cx << " " << c.start;  // the arcs of radius 10,030 and 10,031
        for (size_t k = 0; k < first.size(); ++k) {
            EXPECT_NEAR(first[k].second, 19.5, 0.6) << c.cx << " " << c.start;
            EXPECT_NEAR(first[k].first, c.cx < 0 ? 30 + k : 30 - k, 0.6) << c.cx << " " << c.start;
        }
    }
}
