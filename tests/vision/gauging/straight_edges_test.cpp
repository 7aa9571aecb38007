// Edges with their information along a region's outline, and straight edges in a region, on drawn
// pictures whose edges lie where the test put them.
#include <algorithm>
#include <cmath>

#include "tests/vision/core/vision_fixture.h"

using namespace test;
using namespace vision_test;

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr SCODE kNotInEnumeration = static_cast<SCODE>(0x800A017C);

class StraightEdges : public VisionTest {
  protected:
    // 100 x 100 pixels, bright right of a line through (50, 50) that leans `degrees` from the vertical,
    // with the edge's pixels shaded by how much of them lies on the bright side (pixel centres at whole
    // coordinates).
    ComPtr<IDispatch> Leaning(double degrees) {
        const double slope = std::tan(degrees * kPi / 180);
        std::vector<double> pixels;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x) {
                const double edge = 50 + (y - 50) * slope;
                const double bright = std::clamp(x + 0.5 - edge, 0.0, 1.0);
                pixels.push_back(std::round(40 + 160 * bright));
            }
        return MakeImage(0, 100, 100, pixels);
    }
    ComPtr<IDispatch> Regions(const char* method, ComPtr<IDispatch> shape) {
        ComPtr<IDispatch> regions = Create("RkTavoRegions");
        Call(regions.Get(), method, {Variant(shape.Get())});
        return regions;
    }
    ComPtr<IDispatch> Rectangle(double left, double top, double width, double height) {
        ComPtr<IDispatch> rectangle = Create("RkTavoRectangle");
        Call(rectangle.Get(), "Initialize", {left, top, width, height});
        return rectangle;
    }
    ComPtr<IDispatch> Child(IDispatch* object, const char* name) { return AsObject(Get(object, name)); }
    static double X(IDispatch* point) { return Get(point, "X").Double(); }
    static double Y(IDispatch* point) { return Get(point, "Y").Double(); }
};

}  // namespace

TEST_F(StraightEdges, EdgesWithTheirInformationAlongALine) {
    ComPtr<IDispatch> line = Create("RkTavoLine");
    Call(line.Get(), "Initialize", {10.0, 50.0, 90.0, 50.0});
    ComPtr<IDispatch> report = AsObject(Call(vision.Get(), "CreateRkTavoEdgeReport2"));
    EXPECT_EQ(Get(report.Get(), "GradientInfo").Type(), VT_ERROR);
    EXPECT_FALSE(Get(report.Get(), "CalibrationValid").Bool());
    ASSERT_EQ(Call(vision.Get(), "FindEdges3",
                   {Variant(Leaning(0).Get()), Variant(Regions("AddLine", line).Get()), Variant(report.Get())})
                  .Long(),
              0);
    ComPtr<IDispatch> edges = Child(report.Get(), "Edges");
    ASSERT_EQ(Get(edges.Get(), "Count").Long(), 1);
    ComPtr<IDispatch> edge = AsObject(Call(edges.Get(), "Item", {1L}));
    EXPECT_NEAR(X(Child(edge.Get(), "Position").Get()), 50, 0.25);
    EXPECT_NEAR(Get(edge.Get(), "Distance").Double(), 40, 0.25);
    EXPECT_TRUE(Get(edge.Get(), "Rising").Bool());
    EXPECT_GT(Get(edge.Get(), "Magnitude").Double(), Get(edge.Get(), "NoisePeak").Double());
    EXPECT_GE(Elements(Get(report.Get(), "GradientInfo")).size(), 80u);
    // Falling edges only: none on this line.
    ComPtr<IDispatch> options = AsObject(Call(vision.Get(), "CreateRkTavoEdgeOptions2"));
    Put(options.Get(), "Polarity", 2L);
    ASSERT_EQ(Call(vision.Get(), "FindEdges3",
                   {Variant(Leaning(0).Get()), Variant(Regions("AddLine", line).Get()), Variant(report.Get()), 2L,
                    Variant(options.Get())})
                  .Long(),
              0);
    EXPECT_EQ(Get(edges.Get(), "Count").Long(), 0);
    EXPECT_EQ(TryPut(edge.Get(), "Rising", 5).hr, DISP_E_EXCEPTION);  // cut loose with its record gone
}

TEST_F(StraightEdges, EveryModeFindsALeaningEdge) {
    const double lean = 5;
    ComPtr<IDispatch> image = Leaning(lean);
    ComPtr<IDispatch> regions = Regions("AddRectangle", Rectangle(20, 10, 60, 80));
    for (long mode = 0; mode <= 4; ++mode) {
        ComPtr<IDispatch> options = AsObject(Call(vision.Get(), "CreateRkTavoStraightEdgeOptions"));
        Put(options.Get(), "SearchMode", mode);
        ComPtr<IDispatch> found = AsObject(Call(vision.Get(), "CreateRkTavoStraightEdges"));
        ComPtr<IDispatch> lines = AsObject(Call(vision.Get(), "CreateRkTavoSearchLines"));
        ASSERT_EQ(Call(vision.Get(), "FindStraightEdges",
                       {Variant(image.Get()), Variant(regions.Get()), 0L, Variant(found.Get()), Variant::Missing(),
                        Variant(options.Get()), Variant(lines.Get())})
                      .Long(),
                  0)
            << mode;
        ASSERT_GE(Get(found.Get(), "Count").Long(), 1) << mode;
        ComPtr<IDispatch> edge = AsObject(Call(found.Get(), "Item", {1L}));
        ComPtr<IDispatch> line = Child(edge.Get(), "StraightEdgeCoordinates");
        ComPtr<IDispatch> start = Child(line.Get(), "Start"), end = Child(line.Get(), "End");
        // The direction of the found line against the drawn one, whichever way it runs.
        const double found_ = std::atan2(X(end.Get()) - X(start.Get()), Y(end.Get()) - Y(start.Get())) * 180 / kPi;
        EXPECT_NEAR(std::fabs(std::remainder(found_ - lean, 180.0)), 0, 0.5) << "mode " << mode;
        // It passes through the drawn line's centre.
        const double t = (50 - Y(start.Get())) / (Y(end.Get()) - Y(start.Get()));
        EXPECT_NEAR(X(start.Get()) + t * (X(end.Get()) - X(start.Get())), 50, 1.0) << "mode " << mode;
        EXPECT_GE(Get(Child(edge.Get(), "UsedEdges").Get(), "Count").Long(), 1) << mode;
        if (mode <= 1) {  // the rake modes keep their search lines
            ASSERT_GE(Get(lines.Get(), "Count").Long(), 1) << mode;
            ComPtr<IDispatch> search = AsObject(Call(lines.Get(), "Item", {1L}));
            ComPtr<IDispatch> edges = Child(Child(search.Get(), "EdgeReport").Get(), "Edges");
            EXPECT_GE(Get(edges.Get(), "Count").Long(), 1) << mode;
        }
    }
    // Nothing to find: a later call leaves no straight edge.
    ComPtr<IDispatch> found = Create("RkTavoStraightEdges");
    Call(vision.Get(), "FindStraightEdges", {Variant(image.Get()), Variant(regions.Get()), 0L, Variant(found.Get())});
    ASSERT_GE(Get(found.Get(), "Count").Long(), 1);
    ComPtr<IDispatch> flat = MakeImage(0, 100, 100, std::vector<double>(10000, 90));
    ASSERT_EQ(
        Call(vision.Get(), "FindStraightEdges", {Variant(flat.Get()), Variant(regions.Get()), 0L, Variant(found.Get())})
            .Long(),
        0);
    EXPECT_EQ(Get(found.Get(), "Count").Long(), 0);
}

TEST_F(StraightEdges, OptionsStartAtTheirDefaults) {
    ComPtr<IDispatch> straight = Create("RkTavoStraightEdgeOptions");
    const std::pair<const char*, double> defaults[] = {
        {"NumberOfLines", 1},         {"SearchMode", 4},   {"MinScore", 10},      {"MaxScore", 1000},
        {"Orientation", 0},           {"AngleRange", 10},  {"AngleTolerance", 1}, {"StepSize", 3},
        {"MinSignalToNoiseRatio", 0}, {"MinCoverage", 25}, {"HoughIterations", 5}};
    for (const auto& [name, value] : defaults) EXPECT_EQ(Get(straight.Get(), name).Double(), value) << name;
    EXPECT_EQ(TryPut(straight.Get(), "SearchMode", 5L).scode, kNotInEnumeration);
    Put(straight.Get(), "NumberOfLines", -2L);
    EXPECT_EQ(Get(straight.Get(), "NumberOfLines").Long(), -2);

    ComPtr<IDispatch> options = Create("RkTavoEdgeOptions2");
    const std::pair<const char*, double> edgeDefaults[] = {
        {"Polarity", 0},      {"KernelSize", 3},        {"Width", 3},
        {"MinThreshold", 10}, {"InterpolationType", 4}, {"ColumnProcessingMode", 0}};
    for (const auto& [name, value] : edgeDefaults) EXPECT_EQ(Get(options.Get(), name).Double(), value) << name;
    for (const auto& [name, value] :
         {std::pair{"Polarity", 3L}, std::pair{"InterpolationType", 5L}, std::pair{"ColumnProcessingMode", 2L}})
        EXPECT_EQ(TryPut(options.Get(), name, value).scode, kNotInEnumeration) << name;
    EXPECT_EQ(Get(options.Get(), "Polarity").Long(), 0);

    ComPtr<IDispatch> edges = Create("RkTavoStraightEdges");
    ComPtr<IDispatch> first = AsObject(Call(edges.Get(), "Add", {2L}));
    EXPECT_EQ(Get(first.Get(), "Score").Double(), 0.0);
    EXPECT_EQ(Get(Child(first.Get(), "UsedEdges").Get(), "Count").Long(), 0);
    ComPtr<IDispatch> used = AsObject(Call(Child(first.Get(), "UsedEdges").Get(), "Add"));
    Put(used.Get(), "Rising", 5);
    EXPECT_TRUE(Get(used.Get(), "Rising").Bool());
    Call(edges.Get(), "RemoveAll");
    EXPECT_EQ(Get(edges.Get(), "Count").Long(), 0);
    // The two classes without a coclass are still made by their ProgIDs.
    EXPECT_TRUE(Create("RkTavoEdgeInfoItem"));
    EXPECT_TRUE(Create("RkTavoEdgeInfoItems"));
}
