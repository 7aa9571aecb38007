// Histograms, quantify, thresholds, colour analysis, curves and custom data through the vision control.
#include <cmath>

#include "tests/vision/core/vision_fixture.h"

using namespace test;
using namespace vision_test;

namespace {

// The literal has its top bit set and does not fit a signed 32-bit SCODE as it stands, hence the
// cast; the resulting negative value compares equal to the scode that Try brings back.
constexpr SCODE kInvalidArgument = static_cast<SCODE>(0x800A0005);
// Expected both when a property is given a number outside its enumeration and when a method
// argument is.
constexpr SCODE kNotInEnumeration = static_cast<SCODE>(0x800A017C);

// GoogleTest builds a new fixture for each test, so a test may change its objects without touching
// the next one. The member initialiser runs after the VisionTest constructor and before SetUp, so
// MakeImage can rely on no more than what that constructor has prepared.
class Measures : public VisionTest {
  protected:
    // Four columns by two rows, given row by row. Sorted, the values are 0, 10, 10, 20, 128, 200,
    // 255, 255, from which the counts below can be checked by hand.
    ComPtr<IDispatch> grey = MakeImage(0, 4, 2, {0, 10, 10, 20, 200, 255, 255, 128});
};

// Follows one report through the newer method, which keeps the counts in the report, and then
// through the older one, which hands them to the caller. The item fetched after the first call is
// read again after the second, so it has to show the new statistics in place.
TEST_F(Measures, HistogramsFillOneItemAndTheOlderOneHandsOutItsCounts) {
    ComPtr<IDispatch> report = Create("RkTavoHistogramReport");
    // Three items are more than one image needs; the call has to cut the report back to one.
    Call(report.Get(), "Add", {3L});
    // Fetched before the call, so that the reference outlives the item's place in the report.
    ComPtr<IDispatch> second = AsObject(Call(report.Get(), "Item", {2L}));
    ComPtr<IDispatch> options = Create("RkTavoHistogramOptions");
    EXPECT_EQ(Get(options.Get(), "NumberOfClasses").Long(), 256);
    // Four classes over 0 to 255 are 64 wide: 0, 10, 10, 20 fall in the first, none in the second,
    // 128 in the third and 200, 255, 255 in the fourth, which gives 4, 0, 1, 3.
    Put(options.Get(), "NumberOfClasses", 4L);
    ASSERT_EQ(
        Call(vision.Get(), "Histogram2", {Variant(grey.Get()), Variant(report.Get()), Variant(options.Get())}).Long(),
        0);
    EXPECT_EQ(Get(report.Get(), "Count").Long(), 1);
    // The second item was dropped by the call. Its object still exists because this test holds it,
    // but reading it must give an error and no stale number.
    EXPECT_EQ(Try(second.Get(), "Area").scode, kInvalidArgument);
    ComPtr<IDispatch> item = AsObject(Call(report.Get(), "Item", {1L}));
    EXPECT_EQ(Elements(Get(item.Get(), "Histogram")), (std::vector<double>{4, 0, 1, 3}));
    EXPECT_EQ(Get(report.Get(), "Interval", {1L}).Double(), 64);
    EXPECT_EQ(Get(report.Get(), "MaxValue", {1L}).Double(), 255);
    // The older method: the counts go to the argument, the report keeps the statistics only.
    Variant counts;
    // Two classes over 0 to 255, each 128 wide. The array comes back through the by-reference
    // argument, and the report goes last.
    ASSERT_EQ(Call(vision.Get(), "Histogram",
                   {Variant(grey.Get()), Variant::ByRef(&counts), 2L, 0L, 255L, Variant(report.Get())})
                  .Long(),
              0);
    EXPECT_EQ(Elements(counts), (std::vector<double>{4, 4}));  // 128 opens the second class
    // An error variant stands for an absent array here: the counts of the earlier call must not
    // linger in the item beside the new statistics.
    EXPECT_EQ(Get(item.Get(), "Histogram").Type(), VT_ERROR);
    EXPECT_EQ(Get(item.Get(), "Area").Long(), 8);
    // With the optional arguments left out, a byte image gets one class for each of its 256
    // values.
    ASSERT_EQ(Call(vision.Get(), "Histogram", {Variant(grey.Get()), Variant::ByRef(&counts)}).Long(), 0);
    EXPECT_EQ(Elements(counts).size(), 256u);
}

// A count that no histogram can hold is refused before anything is counted.
TEST_F(Measures, AHistogramOfMoreClassesThanAFloatTellsApartIsRefused) {
    // 16777217 is 2^24 + 1, the first whole number that a float cannot hold: it would round to
    // 16777216. The list also takes zero, a negative count and the largest long.
    for (const long classes : {0L, -1L, 16777217L, 2147483647L}) {
        Variant counts;
        const CallResult refused =
            Try(vision.Get(), "Histogram", {Variant(grey.Get()), Variant::ByRef(&counts), classes});
        EXPECT_NE(refused.scode, 0) << classes;
        // The text is checked as well as the code, because the code is only required to be
        // nonzero.
        EXPECT_NE(refused.description.find("Invalid parameter"), std::string::npos) << refused.description;
    }
    Variant counts;
    // The largest count accepted, 2^24, pins the limit from the other side. Read back as doubles,
    // the counts take about 134 million bytes, so this is a heavy step.
    ASSERT_EQ(Call(vision.Get(), "Histogram", {Variant(grey.Get()), Variant::ByRef(&counts), 16777216L}).Long(), 0);
    EXPECT_EQ(Elements(counts).size(), 16777216u);
}

// Equalising maps a value to 255 times the share of pixels at or below it. For 10, 10, 20, 30 the
// shares are 2/4, 3/4 and 4/4, so 127.5 rounds to 128, 191.25 to 191, and the last is 255.
TEST_F(Measures, EqualisingUsesTheReportOrTheImageAndAnEmptyReportIsNone) {
    ComPtr<IDispatch> image = MakeImage(0, 4, 1, {10, 10, 20, 30});
    ComPtr<IDispatch> dest = NewImage();
    ASSERT_EQ(Call(vision.Get(), "Equalize2", {Variant(image.Get()), Variant(dest.Get())}).Long(), 0);
    EXPECT_EQ(Elements(Call(dest.Get(), "ImageToArray")), (std::vector<double>{128, 128, 191, 255}));
    ComPtr<IDispatch> empty = Create("RkTavoHistogramReport");
    // The report has no items, so the result has to match the one computed from the image alone,
    // and the three-element array must not affect it.
    ASSERT_EQ(
        Call(vision.Get(), "Equalize",
             {Variant(image.Get()), Variant(dest.Get()), Array1D(VT_I4, {1, 2, 3}), Variant(empty.Get()), 0.0, 0.0})
            .Long(),
        0);
    EXPECT_EQ(Elements(Call(dest.Get(), "ImageToArray")), (std::vector<double>{128, 128, 191, 255}));
    // With a histogram of its own: the report's counts stand aside for the call and come back.
    ComPtr<IDispatch> report = Create("RkTavoHistogramReport");
    // Leaves the image's own 256 counts in the report, with 2 in the class of value 10; the last
    // check looks for them again.
    Call(vision.Get(), "Histogram2", {Variant(image.Get()), Variant(report.Get())});
    std::vector<double> flat(256, 0);
    flat[30] = 4;  // every value below 30 counts nothing
    // All four counts sit at value 30, so the cumulated share is 0 at 10 and 20 and 4/4 at 30: the
    // pixels become 0, 0, 0, 255.
    ASSERT_EQ(Call(vision.Get(), "Equalize",
                   {Variant(image.Get()), Variant(dest.Get()), Array1D(VT_I4, flat), Variant(report.Get()), 0.0, 0.0})
                  .Long(),
              0);
    EXPECT_EQ(Elements(Call(dest.Get(), "ImageToArray")), (std::vector<double>{0, 0, 0, 255}));
    ComPtr<IDispatch> item = AsObject(Call(report.Get(), "Item", {1L}));
    // The array passed in holds 0 at index 10, so reading 2 proves that the report has its own
    // counts back.
    EXPECT_EQ(Elements(Get(item.Get(), "Histogram"))[10], 2);
}

// Labels 1, 1, 0, 3 put the values 10 and 20 in region 1, leave 30 out as background and put 50 in
// region 3. The global result therefore covers three of the four pixels, which is the 75 percent
// checked at the end.
TEST_F(Measures, QuantifyFillsBothReportsAlsoWhenTheyAreOne) {
    ComPtr<IDispatch> image = MakeImage(0, 4, 1, {10, 20, 30, 50});
    ComPtr<IDispatch> labels = MakeImage(0, 4, 1, {1, 1, 0, 3});
    ComPtr<IDispatch> global = Create("RkTavoQuantifyReport");
    ComPtr<IDispatch> regions = Create("RkTavoQuantifyReport");
    ASSERT_EQ(Call(vision.Get(), "Quantify",
                   {Variant(image.Get()), Variant(global.Get()), Variant(regions.Get()), Variant(labels.Get())})
                  .Long(),
              0);
    EXPECT_EQ(Get(global.Get(), "Count").Long(), 1);
    EXPECT_EQ(Get(global.Get(), "Area", {1L}).Long(), 3);
    // One item for each label up to the highest, so label 2 has its item although no pixel carries
    // it. Item numbers thus equal label numbers.
    EXPECT_EQ(Get(regions.Get(), "Count").Long(), 3);
    // Region 1 holds 10 and 20, whose mean is 15.
    EXPECT_DOUBLE_EQ(Get(regions.Get(), "Mean", {1L}).Double(), 15);
    // The report's indexed property and the item's PixelRange object are two ways to the same
    // number and have to agree.
    EXPECT_DOUBLE_EQ(
        Get(global.Get(), "MinValue", {1L}).Double(),
        Get(AsObject(Get(AsObject(Call(global.Get(), "Item", {1L})).Get(), "PixelRange")).Get(), "Min").Double());
    // One report as both: it ends with the global result.
    ASSERT_EQ(Call(vision.Get(), "Quantify",
                   {Variant(image.Get()), Variant(global.Get()), Variant(global.Get()), Variant(labels.Get())})
                  .Long(),
              0);
    // The regions alone would leave three items, so a count of one shows that the global result is
    // what remains.
    EXPECT_EQ(Get(global.Get(), "Count").Long(), 1);
    EXPECT_EQ(Get(global.Get(), "Area", {1L}).Long(), 3);
    EXPECT_DOUBLE_EQ(Get(global.Get(), "Percent", {1L}).Double(), 75);
}

TEST_F(Measures, ThresholdObjectsHaveTheirDefaultsAndChecks) {
    ComPtr<IDispatch> local = Create("RkTavoLocalThresholdOptions");
    EXPECT_EQ(Get(local.Get(), "WindowWidth").Long(), 32);
    EXPECT_DOUBLE_EQ(Get(local.Get(), "DeviationWeight").Double(), 0.2);
    EXPECT_EQ(Get(local.Get(), "ReplaceValue").Double(), 1);
    // A refused put must leave the old value standing, which the next check reads back.
    EXPECT_EQ(TryPut(local.Get(), "Method", 2L).scode, kNotInEnumeration);
    EXPECT_EQ(Get(local.Get(), "Method").Long(), 0);
    Put(local.Get(), "DeviationWeigth", 0.7);  // the older spelling reaches the same field
    EXPECT_DOUBLE_EQ(Get(local.Get(), "DeviationWeight").Double(), 0.7);
    ComPtr<IDispatch> bcg = Create("RkTavoBCGOptions");
    EXPECT_EQ(Get(bcg.Get(), "Brightness").Double(), 128);
    EXPECT_EQ(Get(bcg.Get(), "Contrast").Double(), 45);
    EXPECT_EQ(Get(bcg.Get(), "Gamma").Double(), 1);
    ComPtr<IDispatch> ranges = Create("RkTavoMultiThresholdData");
    Call(ranges.Get(), "Add", {3L});
    // Collections count from 1, so after adding three items index 3 is the last one. It starts
    // with no replacement and an empty range.
    ComPtr<IDispatch> third = AsObject(Call(ranges.Get(), "Item", {3L}));
    EXPECT_EQ(Get(third.Get(), "DoReplacement").Bool(), false);
    EXPECT_EQ(Get(AsObject(Get(third.Get(), "ThresholdRange")).Get(), "Max").Double(), 0);
}

TEST_F(Measures, AutomaticThresholdsLeaveTheirClassesAndTables) {
    std::vector<double> pixels;
    // Thirty values from 40 to 44, then thirty from 200 to 204: two groups with a wide gap, so the
    // exact cut inside the gap does not matter to the labels.
    for (int i = 0; i < 60; ++i) pixels.push_back(i < 30 ? 40 + i % 5 : 200 + i % 5);
    ComPtr<IDispatch> image = MakeImage(0, 60, 1, pixels);
    ComPtr<IDispatch> dest = NewImage();
    ComPtr<IDispatch> ranges = Create("RkTavoMultiThresholdData");
    ASSERT_EQ(
        Call(vision.Get(), "AutoThreshold", {Variant(image.Get()), Variant(dest.Get()), 2L, 4L, Variant(ranges.Get())})
            .Long(),
        0);
    EXPECT_EQ(Get(ranges.Get(), "Count").Long(), 2);
    const auto classes = Elements(Call(dest.Get(), "ImageToArray"));
    EXPECT_EQ(classes[0], 0);
    // Pixel 59 is 204, the top of the bright group, and takes the second class; numbering starts
    // at 0.
    EXPECT_EQ(classes[59], 1);
    ASSERT_EQ(Call(vision.Get(), "AutoThreshold", {Variant(image.Get()), Variant(dest.Get()), 2L}).Long(), 0);
    // The method number 5 is outside the enumeration, while 4 was accepted above.
    EXPECT_EQ(Try(vision.Get(), "AutoThreshold", {Variant(image.Get()), Variant(dest.Get()), 2L, 5L}).scode,
              kNotInEnumeration);
    Variant table;
    Variant level(0L);
    EXPECT_EQ(Try(vision.Get(), "AutoBThreshold",
                  {Variant(image.Get()), short{5}, Variant::ByRef(&table), Variant::ByRef(&level)})
                  .scode,
              kNotInEnumeration);
    ASSERT_EQ(Call(vision.Get(), "AutoBThreshold",
                   {Variant(image.Get()), short{0}, Variant::ByRef(&table), Variant::ByRef(&level)})
                  .Long(),
              0);
    // The table has one 16-bit entry for each byte value, so a pixel can be used directly as its
    // index.
    EXPECT_EQ(ElementType(table), VT_I2);
    EXPECT_EQ(Elements(table).size(), 256u);
    // Any level from 45 to 200 parts the groups if values from the level upwards count as bright.
    // A level of 44 would put the top of the dark group among the bright ones, so it is excluded,
    // while 200 is allowed.
    EXPECT_GT(level.Long(), 44);
    EXPECT_LE(level.Long(), 200);
    ComPtr<IDispatch> data = Create("RkTavoThresholdData");
    ASSERT_EQ(
        Call(vision.Get(), "AutoMThreshold", {Variant(image.Get()), 2L, Variant::ByRef(&table), Variant(data.Get())})
            .Long(),
        0);
    EXPECT_EQ(Get(data.Get(), "Count").Long(), 2);
    EXPECT_EQ(Elements(table).size(), 256u);
    // Zero classes is a bad argument rather than a number missing from an enumeration, so the
    // other code is expected.
    EXPECT_EQ(
        Try(vision.Get(), "AutoMThreshold", {Variant(image.Get()), 0L, Variant::ByRef(&table), Variant(data.Get())})
            .scode,
        kInvalidArgument);
    // Multi-thresholding needs at least one range; with none the call has to fail and say so in
    // its description.
    ComPtr<IDispatch> empty = Create("RkTavoThresholdData");
    EXPECT_NE(Try(vision.Get(), "MultiThreshold", {Variant(image.Get()), Variant(dest.Get()), Variant(empty.Get())})
                  .description.find("does not contain any data"),
              std::string::npos);
}

TEST_F(Measures, MagicWandSeedsAtTheRoundedPoint) {
    ComPtr<IDispatch> image = MakeImage(0, 5, 1, {10, 12, 30, 11, 10});
    ComPtr<IDispatch> dest = NewImage();
    ComPtr<IDispatch> origin = Create("RkTavoPoint");
    Call(origin.Get(), "Initialize", {3.5, 0.4});  // (4, 0)
    // The seed has the value 10 and the tolerance is 5, so its neighbour 11 joins and 30 stops the
    // growth. The first two pixels, 10 and 12, are within the tolerance too but lie beyond the 30
    // and stay 0.
    ASSERT_EQ(Call(vision.Get(), "MagicWand2", {Variant(image.Get()), Variant(dest.Get()), Variant(origin.Get()), 5.0})
                  .Long(),
              0);
    EXPECT_EQ(Elements(Call(dest.Get(), "ImageToArray")), (std::vector<double>{0, 0, 0, 1, 1}));
}

TEST_F(Measures, ColourHistogramsAndSignatures) {
    ComPtr<IDispatch> colour = NewImage(4);
    // Blue on the left half, red on the right (an array pixel is 0x00BBGGRR).
    std::vector<double> pixels;
    // Columns 0 and 1 of each row are blue and columns 2 and 3 red, so either colour has 8 of the
    // 16 pixels.
    for (int i = 0; i < 16; ++i) pixels.push_back(i % 4 < 2 ? 0xFF0000 : 0x0000FF);
    Call(colour.Get(), "ArrayToImage", {Array2D(VT_I4, 4, 4, pixels)});
    EXPECT_EQ(
        Try(vision.Get(), "ColorHistogram", {Variant(colour.Get()), Variant(), Variant(), Variant(), short{6}}).scode,
        kNotInEnumeration);
    ComPtr<IDispatch> red = Create("RkTavoHistogramReport");
    Variant p1, p2, p3;
    // Only the first plane gets a report. Of its two classes, the blue pixels, whose red is 0,
    // fill the lower one and the red pixels, at 255, the upper one.
    ASSERT_EQ(Call(vision.Get(), "ColorHistogram",
                   {Variant(colour.Get()), Variant::ByRef(&p1), Variant::ByRef(&p2), Variant::ByRef(&p3), short{0}, 2L,
                    Variant(red.Get())})
                  .Long(),
              0);
    EXPECT_EQ(Elements(p1), (std::vector<double>{8, 8}));
    // As with the older grey histogram, the counts went to the arguments and the report keeps
    // statistics only.
    EXPECT_EQ(Get(AsObject(Call(red.Get(), "Item", {1L})).Get(), "Histogram").Type(), VT_ERROR);
    EXPECT_EQ(Get(red.Get(), "Area", {1L}).Long(), 16);
    // Surplus items again, which the next call has to remove before it fills the first.
    Call(red.Get(), "Add", {4L});
    ASSERT_EQ(Call(vision.Get(), "ColorHistogram2", {Variant(colour.Get()), 0L, 2L, Variant(red.Get())}).Long(), 0);
    EXPECT_EQ(Get(red.Get(), "Count").Long(), 1);
    EXPECT_EQ(Elements(Get(AsObject(Call(red.Get(), "Item", {1L})).Get(), "Histogram")), (std::vector<double>{8, 8}));
    ComPtr<IDispatch> conversion = Create("RkTavoColorValueConversionOptions");
    ComPtr<IDispatch> white = AsObject(Get(conversion.Get(), "WhiteReference"));
    // Missing variants hold the places of the two reports not wanted, so that the white reference
    // lands in its own position. Only success is checked here.
    ASSERT_EQ(Call(vision.Get(), "ColorHistogram3",
                   {Variant(colour.Get()), 4L, 4L, Variant(red.Get()), Variant::Missing(), Variant::Missing(),
                    Variant(white.Get())})
                  .Long(),
              0);
    // Colour signatures: learned from the whole image, matched by itself perfectly.
    ComPtr<IDispatch> info = Create("RkTavoColorInformation");
    EXPECT_EQ(Get(info.Get(), "Saturation").Long(), 0);
    EXPECT_EQ(Get(info.Get(), "ColorSpectrum").Type(), VT_ERROR);
    // The last argument, 300, is refused, and the object must come out as it went in: the
    // saturation read next is still 0.
    EXPECT_NE(
        Try(vision.Get(), "LearnColor", {Variant(colour.Get()), Variant(info.Get()), Variant::Missing(), 0L, 300L}).hr,
        S_OK);
    EXPECT_EQ(Get(info.Get(), "Saturation").Long(), 0);
    ASSERT_EQ(Call(vision.Get(), "LearnColor", {Variant(colour.Get()), Variant(info.Get())}).Long(), 0);
    // With the optional arguments left out, the call stores 80 of its own accord.
    EXPECT_EQ(Get(info.Get(), "Saturation").Long(), 80);
    const auto spectrum = Elements(Get(info.Get(), "ColorSpectrum"));
    ASSERT_EQ(spectrum.size(), 18u);
    double total = 0;
    for (double share : spectrum) total += share;
    // The 18 entries are shares of the picture, so they add up to 1 apart from rounding in the
    // sum.
    EXPECT_NEAR(total, 1.0, 1e-9);
    Variant scores;
    ASSERT_EQ(
        Call(vision.Get(), "MatchColor", {Variant(colour.Get()), Variant(info.Get()), Variant::ByRef(&scores)}).Long(),
        0);
    EXPECT_EQ(Elements(scores), (std::vector<double>{1000}));
    ComPtr<IDispatch> redOnly = NewImage(4);
    // Every pixel is 0xFF0000, one of the two colours learned. It overlaps half of the learned
    // spectrum, so the score is half of the perfect 1000.
    Call(redOnly.Get(), "ArrayToImage", {Array2D(VT_I4, 2, 2, {0xFF0000, 0xFF0000, 0xFF0000, 0xFF0000})});
    ASSERT_EQ(
        Call(vision.Get(), "MatchColor", {Variant(redOnly.Get()), Variant(info.Get()), Variant::ByRef(&scores)}).Long(),
        0);
    EXPECT_EQ(Elements(scores), (std::vector<double>{500}));
    // The property takes an array of another length without complaint; the length matters only
    // when the signature is matched, which is why the last call here fails.
    Put(info.Get(), "ColorSpectrum", Array1D(VT_R8, {1, 2, 3}));
    EXPECT_EQ(Elements(Get(info.Get(), "ColorSpectrum")), (std::vector<double>{1, 2, 3}));
    // With exceptions switched off, a failure comes back as a negative return value, so Call can
    // be used where Try would otherwise be needed.
    Put(vision.Get(), "ExceptionOnError", false);
    Variant none;
    EXPECT_LT(Call(vision.Get(), "_MatchColor_NET", {Variant(colour.Get()), Variant(info.Get()), Variant::ByRef(&none)})
                  .Long(),
              0);
    // The output is set to Null on failure, so the caller cannot mistake an old array for scores.
    EXPECT_EQ(none.Type(), VT_NULL);
}

TEST_F(Measures, CurvesOfADiscAreClosedAndViewTheirPoints) {
    // A bright disc of 220 with radius 15 round (40, 30) on a ground of 20. It stays well inside
    // the 80 x 60 picture, so its edge is one closed curve that no border cuts.
    std::vector<double> pixels(80 * 60, 20);
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 80; ++x)
            if (std::hypot(x - 40, y - 30) <= 15) pixels[y * 80 + x] = 220;
    ComPtr<IDispatch> image = MakeImage(0, 80, 60, pixels);
    ComPtr<IDispatch> options = Create("RkTavoCurveOptions");
    ComPtr<IDispatch> report = Create("RkTavoCurveReport");
    ASSERT_EQ(Call(vision.Get(), "ExtractCurves", {Variant(image.Get()), Variant(options.Get()), Variant(report.Get())})
                  .Long(),
              0);
    ASSERT_EQ(Get(report.Get(), "Count").Long(), 1);
    ComPtr<IDispatch> curve = AsObject(Call(report.Get(), "Item", {1L}));
    EXPECT_TRUE(Get(curve.Get(), "Closed").Bool());
    // The circumference is about 94.2. The tolerance of 10 allows for a traced edge that follows
    // pixels and not the ideal circle.
    EXPECT_NEAR(Get(curve.Get(), "CurveLength").Double(), 2 * 3.14159 * 15, 10);
    ComPtr<IDispatch> points = AsObject(Get(curve.Get(), "Points"));
    EXPECT_GT(Get(points.Get(), "Count").Long(), 50);
    const double x = Get(AsObject(Call(points.Get(), "Item", {1L})).Get(), "X").Double();
    const double y = Get(AsObject(Call(points.Get(), "Item", {1L})).Get(), "Y").Double();
    // The first point has to lie on the disc's edge, within 1.5 pixels of the radius.
    EXPECT_NEAR(std::hypot(x - 40, y - 30), 15, 1.5);
    // A curve added by hand has nothing extracted behind it, so it starts without points and open.
    ComPtr<IDispatch> added = AsObject(Call(report.Get(), "Add"));
    EXPECT_EQ(Get(AsObject(Get(added.Get(), "Points")).Get(), "Count").Long(), 0);
    EXPECT_FALSE(Get(added.Get(), "Closed").Bool());
}

TEST_F(Measures, CustomDataIsStoredReadAndRemovedByKey) {
    ComPtr<IDispatch> image = NewImage();
    Variant keys;
    // An image without custom data is no error: the call succeeds and the key list is Null, not an
    // empty array.
    EXPECT_EQ(Call(vision.Get(), "EnumerateCustomKeys", {Variant(image.Get()), Variant::ByRef(&keys)}).Long(), 0);
    EXPECT_EQ(keys.Type(), VT_NULL);
    ASSERT_EQ(Call(vision.Get(), "WriteCustomStringData", {Variant(image.Get()), "note", "abc"}).Long(), 0);
    Variant text;
    ASSERT_EQ(Call(vision.Get(), "ReadCustomStringData", {Variant(image.Get()), "note", Variant::ByRef(&text)}).Long(),
              0);
    EXPECT_EQ(text.Text(), "abc");
    ComPtr<IDispatch> data = Create("RkTavoData");
    Put(data.Get(), "Text", "hello");
    // Both numbers are exact in a float, so they can be compared for equality after the round
    // trip.
    Put(data.Get(), "Numeric", Array1D(VT_R4, {1.5, 2.5}));
    ASSERT_EQ(Call(vision.Get(), "WriteCustomData", {Variant(image.Get()), "data", Variant(data.Get())}).Long(), 0);
    // A second object, so that what is read can only have come from the image.
    ComPtr<IDispatch> back = Create("RkTavoData");
    ASSERT_EQ(Call(vision.Get(), "ReadCustomData", {Variant(image.Get()), "data", Variant(back.Get())}).Long(), 0);
    EXPECT_EQ(Get(back.Get(), "Text").Text(), "hello");
    EXPECT_EQ(Elements(Get(back.Get(), "Numeric")), (std::vector<double>{1.5, 2.5}));
    // A string of fewer than 8 bytes is no data block.
    EXPECT_EQ(Try(vision.Get(), "ReadCustomData", {Variant(image.Get()), "note", Variant(back.Get())}).scode,
              static_cast<SCODE>(0x800A0000 | (31000 + 0x1C7)));
    // The failed read clears the object: the "hello" of the earlier read is gone.
    EXPECT_EQ(Get(back.Get(), "Text").Text(), "");
    ASSERT_EQ(Call(vision.Get(), "EnumerateCustomKeys", {Variant(image.Get()), Variant::ByRef(&keys)}).Long(), 0);
    EXPECT_EQ(keys.Type(), VT_ARRAY | VT_BSTR);
    ASSERT_EQ(Call(vision.Get(), "RemoveCustomData", {Variant(image.Get()), "note"}).Long(), 0);
    // The library's failures reach the caller: a removal always raises, a write as the control says.
    Put(vision.Get(), "ExceptionOnError", false);
    // The key was removed just above, so this second removal finds nothing. It raises although
    // exceptions are switched off.
    EXPECT_NE(Try(vision.Get(), "RemoveCustomData", {Variant(image.Get()), "note"}).hr, S_OK);
    EXPECT_LT(Call(vision.Get(), "WriteCustomStringData", {Variant(image.Get()), "", "abc"}).Long(), 0);
    EXPECT_LT(Call(vision.Get(), "WriteCustomData", {Variant(image.Get()), "", Variant(data.Get())}).Long(), 0);
}
}  // namespace
