// Edges along paths through the module: a step of known place, the options that shape the filter, and
// the report with its items and its older parallel properties.
#include "tests/vision/core/vision_fixture.h"

using namespace test;
using namespace vision_test;

namespace {

// The cast is needed because the literal does not fit a signed 32-bit code. The tests below expect
// this value for refused enumeration values and also for a Contrast of -1.
constexpr SCODE kNotInEnumeration = static_cast<SCODE>(0x800A017C);

// Step and Path belong together. Path puts one point on each of the 20 columns of Step's image, so
// a distance along the path reads directly as an x coordinate.
class Edges : public VisionTest {
  protected:
    // 20 x 5 pixels: dark up to column 9, bright from column 10, so the step lies at 9.5.
    ComPtr<IDispatch> Step() {
        std::vector<double> pixels;
        // Rows are the outer loop, so the pixels are stored row by row. The levels 20 and 200 give
        // the step a contrast of 180, which the report is checked against.
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 20; ++x) pixels.push_back(x < 10 ? 20 : 200);
        return MakeImage(0, 20, 5, pixels);
    }
    // The path along row 2, from column 0 to column 19.
    ComPtr<IDispatch> Path(double y = 2) {
        std::vector<double> xs, ys;
        // The points lie exactly one pixel apart, starting at x 0. Another spacing or start would
        // break the comparison of Position with x further down.
        for (int x = 0; x < 20; ++x) xs.push_back(x), ys.push_back(y);
        return AsObject(Call(vision.Get(), "MakePoints", {Array1D(VT_R4, xs), Array1D(VT_R4, ys)}));
    }
    std::vector<double> Xs(IDispatch* points) {
        std::vector<double> xs;
        for (const auto& p : PointCoordinates(points)) xs.push_back(p.first);
        return xs;
    }
};

}  // namespace

TEST_F(Edges, TheStepIsFoundByEachMethodAtItsPlace) {
    ComPtr<IDispatch> image = Step();
    ComPtr<IDispatch> found = Create("RkTavoPoints");
    ASSERT_EQ(
        Call(vision.Get(), "SimpleEdge", {Variant(image.Get()), Variant(Path().Get()), short{0}, Variant(found.Get())})
            .Long(),
        0);
    // This has to be an ASSERT, because the next line indexes the first element and an empty list
    // would be read out of range.
    ASSERT_EQ(Xs(found.Get()).size(), 1u);
    EXPECT_NEAR(Xs(found.Get())[0], 9.5, 0.5);

    ComPtr<IDispatch> coordinates = Create("RkTavoPoints");
    ComPtr<IDispatch> report = Create("RkTavoEdgeReport");
    // The fifth argument is passed as missing so that the report can still be given in sixth
    // place.
    ASSERT_EQ(Call(vision.Get(), "FindEdges2",
                   {Variant(image.Get()), Variant(Path().Get()), Variant(Create("RkTavoEdgeOptions").Get()),
                    Variant(coordinates.Get()), Variant::Missing(), Variant(report.Get())})
                  .Long(),
              0);
    ASSERT_EQ(Get(report.Get(), "Count").Long(), 1);
    EXPECT_EQ(Xs(coordinates.Get()).size(), 1u);
    ComPtr<IDispatch> edge = AsObject(Call(report.Get(), "Item", {1L}));
    // The tolerance of half a pixel admits the whole span from column 9, the last dark one, to
    // column 10, the first bright one.
    EXPECT_NEAR(Get(edge.Get(), "Position").Double(), 9.5, 0.5);
    // 200 - 20 = 180, the full height of the step.
    EXPECT_NEAR(Get(edge.Get(), "Contrast").Double(), 180, 1);
    EXPECT_EQ(Get(edge.Get(), "Polarity").Long(), 1);                                   // dark to light
    EXPECT_NEAR(Xs(coordinates.Get())[0], Get(edge.Get(), "Position").Double(), 1e-4);  // the path starts at x 0
    // The older parallel properties read the same records.
    EXPECT_EQ(Get(report.Get(), "_Count").Long(), 1);
    // Exact equality is intended: both calls read one stored number, so no rounding can come
    // between them.
    EXPECT_EQ(Get(report.Get(), "Position", {1L}).Double(), Get(edge.Get(), "Position").Double());
    EXPECT_EQ(Get(report.Get(), "Polarity", {1L}).Long(), -1);  // only light to dark reads 1
    // Indices start at 1. With one edge in the report, 0 and 2 are the nearest values on either
    // side of the valid range.
    for (long index : {0L, 2L})
        EXPECT_EQ(Invoke(report.Get(), "Position", DISPATCH_PROPERTYGET, {index}).scode,
                  static_cast<SCODE>(0x800A0005));
    // Without a report the edges are still found; an unnamed Process reaches the library.
    ComPtr<IDispatch> only = Create("RkTavoPoints");
    // Here the call stops after the fourth argument, leaving out both the fifth one and the
    // report.
    EXPECT_EQ(Call(vision.Get(), "FindEdges2",
                   {Variant(image.Get()), Variant(Path().Get()), Variant(Create("RkTavoEdgeOptions").Get()),
                    Variant(only.Get())})
                  .Long(),
              0);
    EXPECT_EQ(Xs(only.Get()).size(), 1u);

    Variant xs, ys;
    // The shorter array sets the length, so the path runs from x 5 to x 12 and still crosses the
    // step between columns 9 and 10.
    std::vector<double> pathX, pathY(8, 2);
    for (int x = 5; x < 15; ++x) pathX.push_back(x);  // ten x values, eight y values: an eight-point path
    ASSERT_EQ(Call(vision.Get(), "FindEdges",
                   {Variant(image.Get()), Array1D(VT_I4, pathX), Array1D(VT_I4, pathY), 40L, 1L, 0L, short{2}, short{0},
                    Variant(report.Get()), Variant::ByRef(&xs), Variant::ByRef(&ys)})
                  .Long(),
              0);
    ASSERT_EQ(Elements(xs).size(), 1u);
    // The path starts at x 5, so the step lies 4.5 along it. Expecting 9.5 shows that the arrays
    // hold image coordinates and not distances along the path.
    EXPECT_NEAR(Elements(xs)[0], 9.5, 0.5);
    EXPECT_EQ(Elements(ys)[0], 2);
}

TEST_F(Edges, NoEdgeAndArgumentErrors) {
    // The image has 20 x 5 = 100 pixels, all at level 50, so there is no contrast anywhere along
    // the path.
    ComPtr<IDispatch> flat = MakeImage(0, 20, 5, std::vector<double>(100, 50));
    ComPtr<IDispatch> report = Create("RkTavoEdgeReport");
    Variant xs, ys;
    std::vector<double> pathX, pathY(20, 2);
    for (int x = 0; x < 20; ++x) pathX.push_back(x);
    // Each check varies one argument and keeps the others valid, so a failure can be put down to
    // that argument. The lambda writes its results to the xs and ys outside it.
    auto findEdges = [&](IDispatch* image, short interpolation, short accuracy, IDispatch* edgeReport) {
        const long contrast = 40;
        return Try(vision.Get(), "FindEdges",
                   {Variant(image), Array1D(VT_I4, pathX), Array1D(VT_I4, pathY), contrast, 4L, 2L, interpolation,
                    accuracy, Variant(edgeReport), Variant::ByRef(&xs), Variant::ByRef(&ys)});
    };
    // Nothing found: empty arrays.
    ASSERT_EQ(findEdges(flat.Get(), 2, 0, report.Get()).value.Long(), 0);
    // An image without edges is a success with code 0, not an error, so callers must be ready for
    // arrays of length zero.
    EXPECT_TRUE(Elements(xs).empty());
    EXPECT_TRUE(Elements(ys).empty());
    EXPECT_EQ(findEdges(flat.Get(), 5, 0, report.Get()).scode, kNotInEnumeration);
    // 12 is the first value past the range; the options test below shows that 11 is still
    // accepted.
    EXPECT_EQ(findEdges(flat.Get(), 2, 12, report.Get()).scode, kNotInEnumeration);
    // A points object stands in the report's place. The description has to name the type that was
    // expected there.
    const CallResult wrong = findEdges(flat.Get(), 2, 0, Create("RkTavoPoints").Get());
    EXPECT_NE(wrong.description.find("RkTavoEdgeReport"), std::string::npos) << wrong.description;
    // A failure that the library reports comes back as a code, also when the report to close has items.
    Put(vision.Get(), "ExceptionOnError", false);
    ComPtr<IDispatch> filled = Create("RkTavoEdgeReport");
    // Two items are added beforehand so that the failing call is handed a report that is not
    // empty.
    Call(filled.Get(), "Add", {2L});
    ComPtr<IDispatch> path = Create("RkTavoPoints");
    Call(path.Get(), "Initialize", {Array1D(VT_R4, {1, 2, 3}), Array1D(VT_R4, {1, 1, 1})});
    // With ExceptionOnError off, the failure arrives as a negative return value, so Call can be
    // used here instead of Try.
    EXPECT_LT(Call(vision.Get(), "FindEdges2",
                   {Variant(flat.Get()), Variant(path.Get()), Variant(Create("RkTavoEdgeOptions").Get()),
                    Variant(Create("RkTavoPoints").Get()), 7L, Variant(filled.Get())})
                  .Long(),
              0);
    Put(vision.Get(), "ExceptionOnError", true);
    // SimpleEdge checks its enumerations before it looks at the image.
    ComPtr<IDispatch> points = Create("RkTavoPoints");
    // The image is an empty Variant, which fails with a different code when the enumerations are
    // valid, as the last check here shows. Getting the enumeration code therefore proves the order
    // of the checks.
    EXPECT_EQ(
        Try(vision.Get(), "SimpleEdge", {Variant(), Variant(points.Get()), short{2}, Variant(points.Get())}).scode,
        kNotInEnumeration);
    EXPECT_EQ(
        Try(vision.Get(), "SimpleEdge", {Variant(), Variant(points.Get()), short{0}, Variant(points.Get()), short{4}})
            .scode,
        kNotInEnumeration);
    EXPECT_EQ(
        Try(vision.Get(), "SimpleEdge", {Variant(), Variant(points.Get()), short{0}, Variant(points.Get())}).scode,
        static_cast<SCODE>(0x800A0005));  // no image
}

TEST_F(Edges, OptionsAndReportItemsCheckTheirValues) {
    ComPtr<IDispatch> options = AsObject(Call(vision.Get(), "CreateRkTavoEdgeOptions"));
    EXPECT_EQ(Get(options.Get(), "Contrast").Long(), 40);
    EXPECT_EQ(Get(options.Get(), "FilterWidth").Long(), 4);
    EXPECT_EQ(Get(options.Get(), "Steepness").Long(), 2);
    EXPECT_EQ(Get(options.Get(), "InterpolationMethod").Long(), 2);
    EXPECT_EQ(Get(options.Get(), "SubPixelAccuracy").Long(), 0);
    // 11 is the upper limit: it is stored, while 12 is refused in the table below.
    Put(options.Get(), "SubPixelAccuracy", short{11});
    EXPECT_EQ(Get(options.Get(), "SubPixelAccuracy").Long(), 11);
    const struct {
        const char* name;
        long value;
    } refused[] = {{"SubPixelAccuracy", 12}, {"SubPixelAccuracy", -1}, {"InterpolationMethod", 5}, {"Contrast", -1}};
    // Each refusal is reported with the same code, and the property name is printed to tell the
    // rows apart.
    for (const auto& r : refused) EXPECT_EQ(TryPut(options.Get(), r.name, r.value).scode, kNotInEnumeration) << r.name;
    // The refused writes of 12 and -1 must leave the earlier value in place.
    EXPECT_EQ(Get(options.Get(), "SubPixelAccuracy").Long(), 11);
    // Zero is the lowest contrast accepted, since -1 was refused above.
    Put(options.Get(), "Contrast", 0L);
    EXPECT_EQ(Get(options.Get(), "Contrast").Long(), 0);

    ComPtr<IDispatch> report = AsObject(Call(vision.Get(), "CreateRkTavoEdgeReport"));
    // Add without a count appends a single item and returns it, and that item is then found at
    // index 1.
    ComPtr<IDispatch> item = AsObject(Call(report.Get(), "Add"));
    EXPECT_EQ(Get(item.Get(), "Position").Double(), 0.0);
    EXPECT_EQ(Get(item.Get(), "Polarity").Long(), 2);
    // A new item's polarity of 2 reads 1 through the older property, whereas the 1 of a dark to
    // light edge reads -1 there.
    EXPECT_EQ(Get(report.Get(), "Polarity", {1L}).Long(), 1);
    EXPECT_EQ(TryPut(item.Get(), "Polarity", 5L).scode, kNotInEnumeration);
    Put(item.Get(), "Position", -3.5);
    // The item writes into the report's own record, so the older property shows the new position
    // at once. Negative positions are stored as they are.
    EXPECT_EQ(Get(report.Get(), "Position", {1L}).Double(), -3.5);
}
