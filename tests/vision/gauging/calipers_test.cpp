// Line gauges and calipers across a bright bar 20 pixels wide, from column 20 up to column 39.
#include <olectl.h>

#include "tests/vision/core/vision_fixture.h"

using namespace test;
using namespace vision_test;

namespace {

constexpr SCODE kNotInEnumeration = static_cast<SCODE>(0x800A017C);
// Expected when a report is indexed past its last item, including index 1 of an empty report.
constexpr SCODE kInvalidArgument = static_cast<SCODE>(0x800A0005);

class Calipers : public VisionTest {
  protected:
    // Columns 20 to 39 are bright, so the edges fall between pixels, near 19.5 and 39.5. That
    // makes the width 20 and is where the expected positions below come from.
    ComPtr<IDispatch> Bar() {
        std::vector<double> pixels;
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 60; ++x) pixels.push_back(x >= 20 && x < 40 ? 210 : 40);
        return MakeImage(0, 60, 20, pixels);
    }
    ComPtr<IDispatch> Line(double x1, double y1, double x2, double y2) {
        ComPtr<IDispatch> line = Create("RkTavoLine");
        Call(line.Get(), "Initialize", {x1, y1, x2, y2});
        return line;
    }
    // A path of 50 points, one per column from 5 to 54 along row 10, crossing both edges of the
    // bar from left to right.
    ComPtr<IDispatch> RowPath() {
        std::vector<double> xs, ys;
        for (int x = 5; x < 55; ++x) xs.push_back(x), ys.push_back(10);
        return AsObject(Call(vision.Get(), "MakePoints", {Array1D(VT_R4, xs), Array1D(VT_R4, ys)}));
    }
};

}  // namespace

TEST_F(Calipers, LineGaugesMeasureTheBar) {
    ComPtr<IDispatch> image = Bar();
    ComPtr<IDispatch> options = Create("RkTavoEdgeOptions");
    Variant distances;
    // The line has fractional end points, and both lie well outside the bar, so it crosses both
    // edges.
    ASSERT_EQ(Call(vision.Get(), "LineGauge2",
                   {Variant(image.Get()), Variant(Line(5.9, 10.5, 54.2, 10.5).Get()), Variant(options.Get()), short{0},
                    Variant::ByRef(&distances)})
                  .Long(),
              0);
    // Checked with ASSERT because the next line reads element 0.
    ASSERT_EQ(Elements(distances).size(), 1u);
    EXPECT_NEAR(Elements(distances)[0], 20, 0.5);  // edge to edge
    // From the line's start (column 5) to the first edge.
    Call(vision.Get(), "LineGauge2",
         {Variant(image.Get()), Variant(Line(5, 10, 54, 10).Get()), Variant(options.Get()), short{2},
          Variant::ByRef(&distances)});
    // The first edge is near 19.5 and the line starts at column 5: 19.5 - 5 = 14.5.
    EXPECT_NEAR(Elements(distances)[0], 14.5, 0.5);
    // Offsets of 5 and 3 values make three offset points: one more line for each pair, two values.
    ASSERT_EQ(Call(vision.Get(), "LineGauge",
                   {Variant(image.Get()),
                    5L,
                    10L,
                    54L,
                    10L,
                    40L,
                    4L,
                    2L,
                    short{2},
                    short{0},
                    short{0},
                    0L,
                    0L,
                    0.0f,
                    0L,
                    0L,
                    0.0f,
                    Variant::ByRef(&distances),
                    Array1D(VT_I4, {0, 0, 0, 0, 0}),
                    Array1D(VT_I4, {-3, 3, 0})})
                  .Long(),
              0);
    // The shorter offset array sets the number of points, three here, and those give two
    // distances. The bar has the same width in every row, so moving the line up or down leaves
    // each at 20.
    ASSERT_EQ(Elements(distances).size(), 2u);
    EXPECT_NEAR(Elements(distances)[0], 20, 0.5);
    EXPECT_NEAR(Elements(distances)[1], 20, 0.5);
    ASSERT_EQ(Call(vision.Get(), "LineGauge",
                   {Variant(image.Get()), 5L, 10L, 54L, 10L, 40L, 4L, 2L, short{2}, short{0}, short{0}, 0L, 0L, 0.0f,
                    0L, 0L, 0.0f, Variant::ByRef(&distances), Array1D(VT_I4, {0, 0, 0})})
                  .Long(),
              0);
    EXPECT_EQ(Elements(distances).size(), 1u);  // one offset array alone is no offsets

    // A failure leaves the output as cleared: empty, or null for the second form.
    Put(vision.Get(), "ExceptionOnError", false);
    // A filter width of 0 is accepted by the property and makes the measurement itself fail, which
    // is what the loop needs.
    Put(options.Get(), "FilterWidth", 0L);
    for (const auto& [method, cleared] : {std::pair{"LineGauge2", VT_EMPTY}, std::pair{"_LineGauge2_NET", VT_NULL}}) {
        // Starts as a number, so an output that the call did not touch would be told apart from
        // one that was cleared.
        Variant output(1L);
        EXPECT_LT(Call(vision.Get(), method,
                       {Variant(image.Get()), Variant(Line(5, 10, 54, 10).Get()), Variant(options.Get()), short{0},
                        Variant::ByRef(&output)})
                      .Long(),
                  0)
            << method;
        EXPECT_EQ(output.Type(), cleared) << method;
    }
    // The objects are converted before the image is opened; the obsolete form checks enumerations first.
    const CallResult wrongLine =
        Try(vision.Get(), "LineGauge2",
            {Variant(), Variant(options.Get()), Variant(options.Get()), short{0}, Variant::ByRef(&distances)});
    EXPECT_NE(wrongLine.description.find("RkTavoLine"), std::string::npos) << wrongLine.description;
    // The image is empty here too, yet the error is the one for the 5 that lies outside its
    // enumeration.
    EXPECT_EQ(Try(vision.Get(), "LineGauge",
                  {Variant(), 5L, 10L, 54L, 10L, 40L, 4L, 2L, short{5}, short{0}, short{0}, 0L, 0L, 0.0f, 0L, 0L, 0.0f,
                   Variant::ByRef(&distances)})
                  .scode,
              kNotInEnumeration);
}

TEST_F(Calipers, CalipersPairTheBarsEdges) {
    ComPtr<IDispatch> image = Bar();
    ComPtr<IDispatch> options = AsObject(Call(vision.Get(), "CreateRkTavoCaliperOptions"));
    ComPtr<IDispatch> report = AsObject(Call(vision.Get(), "CreateRkTavoCaliperReport"));
    // The options are untouched, so the polarity is the default 1, which pairs a dark-to-light
    // edge with the light-to-dark edge after it.
    ASSERT_EQ(Call(vision.Get(), "Caliper2",
                   {Variant(image.Get()), Variant(RowPath().Get()), Variant(options.Get()), Variant(report.Get())})
                  .Long(),
              0);
    ASSERT_EQ(Get(report.Get(), "Count").Long(), 1);
    ComPtr<IDispatch> pair = AsObject(Call(report.Get(), "Item", {1L}));
    EXPECT_NEAR(Get(pair.Get(), "Separation").Double(), 20, 0.5);
    ComPtr<IDispatch> leading = AsObject(Get(pair.Get(), "Edge1"));
    ComPtr<IDispatch> trailing = AsObject(Get(pair.Get(), "Edge2"));
    // Edge1 is the first edge met along the path and Edge2 the second. The tolerance of 0.5
    // accepts 19 to 20 and 39 to 40.
    EXPECT_NEAR(Get(leading.Get(), "X").Double(), 19.5, 0.5);
    EXPECT_NEAR(Get(trailing.Get(), "X").Double(), 39.5, 0.5);
    // Reading Edge1 again returns the same object, so a client may hold on to it and compare it.
    EXPECT_EQ(AsObject(Get(pair.Get(), "Edge1")).Get(), leading.Get());
    // Light then dark first is no pair on a bright bar.
    Put(options.Get(), "TwoEdgePolarity", 2L);
    ASSERT_EQ(Call(vision.Get(), "Caliper2",
                   {Variant(image.Get()), Variant(RowPath().Get()), Variant(options.Get()), Variant(report.Get())})
                  .Long(),
              0);
    // The report is used again after holding one pair. A count of 0 shows that a call replaces the
    // old results and does not add to them.
    EXPECT_EQ(Get(report.Get(), "Count").Long(), 0);

    std::vector<double> xs, ys;
    for (int x = 5; x < 55; ++x) xs.push_back(x), ys.push_back(10);
    // 52 y values against 50 x values; the two extra ones are ignored, and unequal lengths are not
    // an error.
    ys.resize(ys.size() + 2, 10);  // the shorter array decides
    Variant edgeXs, edgeYs;
    ASSERT_EQ(Call(vision.Get(), "Caliper",
                   {Variant(image.Get()), Array1D(VT_I4, xs), Array1D(VT_I4, ys), 40L, 4L, 2L, short{2}, short{0},
                    short{1}, 0.0f, 0.0f, Variant(report.Get()), Variant::ByRef(&edgeXs), Variant::ByRef(&edgeYs)})
                  .Long(),
              0);
    const std::vector<double> x = Elements(edgeXs);
    // One pair gives two entries in each output array, first edge then second, so x[0] and x[1]
    // match Edge1 and Edge2 of the report.
    ASSERT_EQ(x.size(), 2u);
    EXPECT_NEAR(x[0], 19.5, 0.5);
    EXPECT_NEAR(x[1], 39.5, 0.5);
    EXPECT_EQ(Elements(edgeYs), (std::vector<double>{10, 10}));
    EXPECT_EQ(Get(report.Get(), "_Count").Long(), 1);
    // A report can be read in two ways, by an indexed property on the report itself or through the
    // item. Both must give the same value.
    EXPECT_EQ(Get(report.Get(), "Edge1Contrast", {1L}).Double(),
              Get(AsObject(Call(report.Get(), "Item", {1L})).Get(), "Edge1Contrast").Double());
    // Indexes start at 1 and the report holds one pair, so 2 is the first index out of range.
    EXPECT_EQ(Invoke(report.Get(), "Edge1Position", DISPATCH_PROPERTYGET, {2L}).scode, kInvalidArgument);
    // Indexed report properties such as Score are read-only. The refusal is checked in hr, the
    // result of the call itself, and not in scode as for the other errors here.
    EXPECT_EQ(Invoke(report.Get(), "Score", DISPATCH_PROPERTYPUT, {1L, 1.0f}).hr, CTL_E_SETNOTSUPPORTED);
    // No pair at all: success, an empty report and one-element arrays of 0.
    ComPtr<IDispatch> flat = MakeImage(0, 60, 20, std::vector<double>(1200, 90));
    ASSERT_EQ(Call(vision.Get(), "Caliper",
                   {Variant(flat.Get()), Array1D(VT_I4, xs), Array1D(VT_I4, ys), 40L, 4L, 2L, short{2}, short{0},
                    short{1}, 0.0f, 0.0f, Variant(report.Get()), Variant::ByRef(&edgeXs), Variant::ByRef(&edgeYs)})
                  .Long(),
              0);
    EXPECT_EQ(Get(report.Get(), "Count").Long(), 0);
    EXPECT_TRUE(Elements(edgeXs).empty());
    // The polarity is not checked here: an unnamed one reaches the library, which refuses it.
    Put(vision.Get(), "ExceptionOnError", false);
    EXPECT_LT(Call(vision.Get(), "Caliper",
                   {Variant(flat.Get()), Array1D(VT_I4, xs), Array1D(VT_I4, ys), 40L, 4L, 2L, short{2}, short{0},
                    short{7}, 0.0f, 0.0f, Variant(report.Get()), Variant::ByRef(&edgeXs), Variant::ByRef(&edgeYs)})
                  .Long(),
              0);
    // On failure the arrays left by the previous call are cleared, so old positions cannot be
    // taken for new ones.
    EXPECT_EQ(edgeXs.Type(), VT_EMPTY);
}

TEST_F(Calipers, OptionsAndReportItems) {
    ComPtr<IDispatch> options = Create("RkTavoCaliperOptions");
    EXPECT_EQ(Get(options.Get(), "TwoEdgePolarity").Long(), 1);
    EXPECT_EQ(Get(options.Get(), "Separation").Double(), 0.0);
    for (long refused : {5L, -1L})
        EXPECT_EQ(TryPut(options.Get(), "TwoEdgePolarity", refused).scode, kNotInEnumeration);
    // Neither refused value changed the property; it still has its default.
    EXPECT_EQ(Get(options.Get(), "TwoEdgePolarity").Long(), 1);
    ComPtr<IDispatch> report = Create("RkTavoCaliperReport");
    EXPECT_EQ(Invoke(report.Get(), "Edge1Position", DISPATCH_PROPERTYGET, {1L}).scode, kInvalidArgument);
    // Add takes a number of items, so a single call brings the count from 0 to 3. New items start
    // with zero in their fields.
    ComPtr<IDispatch> first = AsObject(Call(report.Get(), "Add", {3L}));
    EXPECT_EQ(Get(report.Get(), "Count").Long(), 3);
    EXPECT_EQ(Get(first.Get(), "Edge2Contrast").Double(), 0.0);
    ComPtr<IDispatch> third = AsObject(Call(report.Get(), "Item", {3L}));
    Put(third.Get(), "Separation", 7.5f);
    // Removing item 2 moves item 3 down to its place. The object held in third follows its item
    // rather than the index, so 7.5 is found both through it and at index 2 of the report.
    Call(report.Get(), "Remove", {2L});
    EXPECT_EQ(Get(third.Get(), "Separation").Double(), 7.5);  // now item 2
    EXPECT_EQ(Get(report.Get(), "Separation", {2L}).Double(), 7.5);
}
