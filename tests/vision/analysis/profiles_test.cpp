// Line profiles, the centroid and linear averages through the vision control.
#include "tests/vision/core/vision_fixture.h"

using namespace test;
using namespace vision_test;

namespace {
// The tests choose pixel values that reveal where each sample was taken, so a wrong path, order or
// starting point shows up as a wrong number. One helper serves the region profiles.
class Profiles : public VisionTest {
  protected:
    // The one item of the report that RegionsProfile fills.
    ComPtr<IDispatch> RegionsProfileItem(IDispatch* image, IDispatch* regions, IDispatch* report) {
        // The status is checked before the first item is fetched. This is an EXPECT because the
        // helper returns an object, which rules out an ASSERT.
        EXPECT_EQ(Call(vision.Get(), "RegionsProfile", {Variant(image), Variant(regions), Variant(report)}).Long(), 0);
        return AsObject(Call(report, "Item", {1L}));
    }
};

TEST_F(Profiles, TheProfileArrayFollowsTheImageTypeAndKeepsSixteenBits) {
    // One case for each pixel type, each with values at its limits. Type 7 holds up to 65535,
    // which does not fit a signed 16-bit element, so its array is VT_I4; type 1 reaches down to
    // -32768 and fits VT_I2.
    const struct {
        short type;
        VARTYPE element;
        std::vector<double> values, expected;
    } cases[] = {
        {0, VT_UI1, {1, 2, 3, 250}, {1, 2, 3, 250}},
        {1, VT_I2, {-5, 0, 300, -32768}, {-5, 0, 300, -32768}},
        {7, VT_I4, {0, 255, 256, 65535}, {0, 255, 256, 65535}},
        {2, VT_R4, {0.5, -1.25, 3, 7}, {0.5, -1.25, 3, 7}},
    };
    for (const auto& c : cases) {
        ComPtr<IDispatch> image = MakeImage(c.type, 4, 1, c.values);
        ComPtr<IDispatch> report = Create("RkTavoProfileReport");
        Variant profile;
        // The line runs from (0, 0) to (3, 0) with both ends included, so four pixels give four
        // samples.
        ASSERT_EQ(Call(vision.Get(), "LineProfile",
                       {Variant(image.Get()), 0L, 0L, 3L, 0L, Variant::ByRef(&profile), Variant(report.Get())})
                      .Long(),
                  0);
        EXPECT_EQ(ElementType(profile), c.element) << c.type;
        EXPECT_EQ(Elements(profile), c.expected) << c.type;
        EXPECT_EQ(Get(report.Get(), "Count").Long(), 1);
        ComPtr<IDispatch> item = AsObject(Call(report.Get(), "Item", {1L}));
        EXPECT_EQ(Elements(Get(item.Get(), "ProfileArray")), c.expected);
        EXPECT_EQ(Get(AsObject(Get(item.Get(), "Coordinates")).Get(), "Count").Long(), 4);
        EXPECT_EQ(Get(item.Get(), "PixelCount").Long(), 4);
        EXPECT_EQ(Get(report.Get(), "EndPointX", {1L}).Long(), 3);
        // The largest value is the last one except for type 1, where 300 sits at index 2 and the
        // last is -32768.
        EXPECT_EQ(Get(report.Get(), "MaxValue", {1L}).Double(), c.expected[c.type == 1 ? 2 : 3]);
    }
}

TEST_F(Profiles, AReportOfThreeItemsKeepsOneAndTheOthersAreCutLoose) {
    ComPtr<IDispatch> image = MakeImage(0, 5, 5, std::vector<double>(25, 9));
    ComPtr<IDispatch> report = Create("RkTavoProfileReport");
    // The report is given three items beforehand to show that a profile call leaves exactly one,
    // whatever was there.
    Call(report.Get(), "Add", {3L});
    ComPtr<IDispatch> third = AsObject(Call(report.Get(), "Item", {3L}));
    ComPtr<IDispatch> line = Create("RkTavoLine");
    Call(line.Get(), "Initialize", {0.0, 0.0, 4.0, 4.0});
    ASSERT_EQ(
        Call(vision.Get(), "LineProfile2", {Variant(image.Get()), Variant(line.Get()), Variant(report.Get())}).Long(),
        0);
    EXPECT_EQ(Get(report.Get(), "Count").Long(), 1);
    EXPECT_EQ(Get(report.Get(), "_Count").Long(), 1);
    // The third item was taken before the call. Its place in the report is gone, so reading it
    // fails with the same code as an index that is too high.
    EXPECT_EQ(Try(third.Get(), "Mean").scode, static_cast<SCODE>(0x800A0005));
    EXPECT_EQ(Get(report.Get(), "Mean", {1L}).Double(), 9);
    EXPECT_EQ(Try(report.Get(), "Mean", {2L}).scode, static_cast<SCODE>(0x800A0005));
    // Ends outside the image are the library's error.
    Put(vision.Get(), "ExceptionOnError", false);
    Variant profile;
    // The end column 9 lies outside the 5 x 5 image. With exceptions off the failure is a negative
    // status.
    EXPECT_LT(Call(vision.Get(), "LineProfile",
                   {Variant(image.Get()), 0L, 0L, 9L, 0L, Variant::ByRef(&profile), Variant(report.Get())})
                  .Long(),
              0);
}

TEST_F(Profiles, ARegionsProfileFollowsTheOutlineOfTheRegions) {
    std::vector<double> values(100);
    // A pixel's value is 10 * y + x, so a sample tells its own position: 32 is column 2, row 3.
    for (int i = 0; i < 100; ++i) values[i] = i;
    ComPtr<IDispatch> image = MakeImage(2, 10, 10, values);
    ComPtr<IDispatch> regions = Create("RkTavoRegions");
    ComPtr<IDispatch> rectangle = Create("RkTavoRectangle");
    Call(rectangle.Get(), "Initialize", {2.0, 3.0, 4.0, 4.0});
    // The rectangle starts at (2, 3) and measures 4 x 4, so its last pixel is (5, 6).
    Call(regions.Get(), "AddRectangle", {Variant(rectangle.Get())});
    ComPtr<IDispatch> report = Create("RkTavoProfileReport");
    ComPtr<IDispatch> item = RegionsProfileItem(image.Get(), regions.Get(), report.Get());
    const auto samples = Elements(Get(item.Get(), "ProfileArray"));
    EXPECT_EQ(ElementType(Get(item.Get(), "ProfileArray")), VT_R4);
    // The outline of the 4 x 4 pixels from (2, 3) to (5, 6): 4 sides of 3 steps.
    ASSERT_EQ(samples.size(), 12u);
    EXPECT_EQ(Get(AsObject(Get(item.Get(), "Coordinates")).Get(), "Count").Long(), 12);
    EXPECT_EQ(samples[0], 32);  // the corner at (2, 3)
    EXPECT_EQ(Get(report.Get(), "MinValue", {1L}).Double(), 32);
    // The largest value on the outline is the opposite corner, 10 * 6 + 5 = 65.
    EXPECT_EQ(Get(report.Get(), "MaxValue", {1L}).Double(), 65);
}

TEST_F(Profiles, ARegionsProfileOfALineRunsAlongItFromItsFirstPointToItsLast) {
    std::vector<double> values(50 * 30);
    // Here the value is 100 * y + x, which is unique because x stays below 50.
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 50; ++x) values[size_t(y * 50 + x)] = x + 100 * y;
    ComPtr<IDispatch> image = MakeImage(2, 50, 30, values);
    // Builds either kind of bent shape from the same three points, (45, 10), (15, 10) and (15,
    // 20), so both can be compared with one expected list.
    auto polyline = [&](const char* progId) {
        ComPtr<IDispatch> shape = Create(progId);
        Call(AsObject(Get(shape.Get(), "Points")).Get(), "Initialize",
             {Array1D(VT_R4, {45, 15, 15}), Array1D(VT_R4, {10, 10, 20})});
        return shape;
    };
    ComPtr<IDispatch> line = Create("RkTavoLine");
    Call(line.Get(), "Initialize", {5.0, 10.0, 45.0, 10.0});
    // The corner (15, 10) of the broken lines is sampled once: 31 pixels along, 10 down.
    std::vector<double> bent;
    // The first leg runs leftwards, from 1045 down to 1015. The second starts at row 11 with 1115,
    // because row 10 at the corner has already been added. That makes 31 + 10 = 41 samples.
    for (int x = 45; x >= 15; --x) bent.push_back(x + 1000);
    for (int y = 11; y <= 20; ++y) bent.push_back(15 + 100 * y);
    std::vector<double> straight;
    for (int x = 5; x <= 45; ++x) straight.push_back(x + 1000);
    const struct {
        const char* add;
        ComPtr<IDispatch> shape;
        std::vector<double> expected;
    } cases[] = {{"AddLine", line, straight},
                 {"AddBrokenline", polyline("RkTavoBrokenline"), bent},
                 {"AddFreeline", polyline("RkTavoFreeline"), bent}};
    // The method name comes from the table, so each shape goes through its own way of being added.
    // Comparing whole lists also checks the direction, which a length or a minimum would not show.
    for (const auto& c : cases) {
        ComPtr<IDispatch> regions = Create("RkTavoRegions");
        Call(regions.Get(), c.add, {Variant(c.shape.Get())});
        ComPtr<IDispatch> report = Create("RkTavoProfileReport");
        ComPtr<IDispatch> item = RegionsProfileItem(image.Get(), regions.Get(), report.Get());
        EXPECT_EQ(Elements(Get(item.Get(), "ProfileArray")), c.expected) << c.add;
        EXPECT_EQ(Get(item.Get(), "PixelCount").Long(), long(c.expected.size())) << c.add;
    }
}

TEST_F(Profiles, LinearAveragesFillWhatTheMethodSelects) {
    ComPtr<IDispatch> image = MakeImage(0, 3, 2, {1, 2, 3, 4, 5, 6});
    ComPtr<IDispatch> report = Create("RkTavoLinearAveragesReport");
    // The selection 5 fills the column and rising diagonal averages and leaves the row averages
    // unset.
    ASSERT_EQ(Call(vision.Get(), "LinearAverages2", {Variant(image.Get()), Variant(report.Get()), 5L}).Long(), 0);
    // The rows are 1 2 3 and 4 5 6, so the first column averages (1 + 4) / 2 = 2.5.
    EXPECT_EQ(Elements(Get(report.Get(), "ColumnAverages")), (std::vector<double>{2.5, 3.5, 4.5}));
    // Rising diagonals run from lower left to upper right, starting at the top left corner: 1,
    // then 4 and 2 with mean 3, then 5 and 3 with mean 4, then 6.
    EXPECT_EQ(Elements(Get(report.Get(), "RisingDiagonalAverages")), (std::vector<double>{1, 3, 4, 6}));
    EXPECT_EQ(Get(report.Get(), "RowAverages").Type(), VT_ERROR);
    // A selection of 0 and one of 16 are both refused.
    for (long method : {0L, 16L})
        EXPECT_EQ(Try(vision.Get(), "LinearAverages2", {Variant(image.Get()), Variant(report.Get()), method}).scode,
                  static_cast<SCODE>(0x800A017C));
    ComPtr<IDispatch> rectangle = Create("RkTavoRectangle");
    Call(rectangle.Get(), "Initialize", {0.6, 0.0, 2.0, 2.0});  // left rounds to 1
    ASSERT_EQ(
        Call(vision.Get(), "LinearAverages", {Variant(image.Get()), Variant(report.Get()), Variant(rectangle.Get())})
            .Long(),
        0);
    // The rectangle covers columns 1 and 2 of both rows: (2 + 5) / 2 = 3.5 and (3 + 6) / 2 = 4.5.
    // This method takes no selection and fills the row averages that the call before had left
    // unset.
    EXPECT_EQ(Elements(Get(report.Get(), "ColumnAverages")), (std::vector<double>{3.5, 4.5}));
    EXPECT_EQ(Elements(Get(report.Get(), "RowAverages")), (std::vector<double>{2.5, 5.5}));
}

TEST_F(Profiles, TheCentroidWeighsPixelsAndGivesZeroAfterAFailure) {
    ComPtr<IDispatch> image = MakeImage(0, 3, 2, {0, 0, 3, 0, 0, 1});
    // The 7s make sure that the results were written and not merely left at a matching start
    // value.
    Variant x(7.0), y(7.0);
    ASSERT_EQ(Call(vision.Get(), "Centroid", {Variant(image.Get()), Variant::ByRef(&x), Variant::ByRef(&y)}).Long(), 0);
    EXPECT_DOUBLE_EQ(x.Double(), 2);
    // Weights 3 at row 0 and 1 at row 1 give (3 * 0 + 1 * 1) / 4 = 0.25. Both lit pixels are in
    // column 2, so x is 2.
    EXPECT_DOUBLE_EQ(y.Double(), 0.25);
    ComPtr<IDispatch> point = Create("RkTavoPoint");
    ASSERT_EQ(Call(vision.Get(), "Centroid2", {Variant(image.Get()), Variant(point.Get())}).Long(), 0);
    EXPECT_DOUBLE_EQ(Get(point.Get(), "X").Double(), 2);
    Put(vision.Get(), "ExceptionOnError", false);
    ComPtr<IDispatch> colour = NewImage(4);
    Call(colour.Get(), "SetSize", {2L, 2L});
    // The variables still hold 2 and 0.25 from the successful call, so the zeros below show that a
    // failure overwrites them rather than leaving old results.
    EXPECT_LT(Call(vision.Get(), "Centroid", {Variant(colour.Get()), Variant::ByRef(&x), Variant::ByRef(&y)}).Long(),
              0);
    EXPECT_EQ(x.Double(), 0);
    EXPECT_EQ(y.Double(), 0);
}
}  // namespace
