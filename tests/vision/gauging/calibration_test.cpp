// Spatial calibration through the module: the option objects and their defaults, learning from a
// grid of dots and from point pairs, the reports, conversions and correction.
#include <cmath>

#include "tests/vision/core/files/files_folder.h"
#include "tests/vision/core/vision_fixture.h"

using namespace test;
using namespace vision_test;

namespace {

// The cast is needed because the literal does not fit a signed 32-bit value, and SCODE is signed.
// The tests expect this code when a number outside an enumeration is put into a property or passed
// as a method argument.
constexpr SCODE kNotInEnumeration = static_cast<SCODE>(0x800A017C);

// Helpers for the tests below, which work through late-bound calls on the module's objects. An
// image from Grid goes through LearnGrid, which attaches a calibration to it; Convert then reads
// that calibration back by sending points through it. Convert only makes sense on an image that
// already carries a calibration, whether learned, set, or read from a file.
class Calibrations : public VisionTest {
  protected:
    // 200 x 160 pixels: dark dots of radius 4 every 20 pixels from (20, 20), on white.
    ComPtr<IDispatch> Grid() {
        // Filled row by row, x running fastest, to match the width and height given to MakeImage.
        std::vector<double> pixels;
        for (int y = 0; y < 160; ++y)
            for (int x = 0; x < 200; ++x) {
                // The signed distance to the nearest dot centre, from -10 to 10: x = 37 is 17 past
                // the first centre, which std::remainder turns into -3, three pixels left of the
                // dot at 40.
                const double dx = std::remainder(x - 20.0, 20.0), dy = std::remainder(y - 20.0, 20.0);
                // The bounds drop the partial dots that the repeating pattern would put on the
                // image border, at x = 0 and 200 and y = 0 and 160. Whole dots remain at x = 20 to
                // 180 and y = 20 to 140, 9 by 7 of them.
                const bool dot = x >= 14 && y >= 14 && x <= 186 && y <= 146 && dx * dx + dy * dy <= 16;
                pixels.push_back(dot ? 20 : 230);
            }
        return MakeImage(0, 200, 160, pixels);
    }
    ComPtr<IDispatch> Child(IDispatch* object, const char* name) { return AsObject(Get(object, name)); }
    // The arrays are parallel: xs[i] and ys[i] make point i. The values are narrowed to single
    // precision, so the comparisons on converted points use tolerances.
    ComPtr<IDispatch> Points(const std::vector<double>& xs, const std::vector<double>& ys) {
        return AsObject(Call(vision.Get(), "MakePoints", {Array1D(VT_R4, xs), Array1D(VT_R4, ys)}));
    }
    // Learns the grid's calibration (10 mm between dots, the origin at the top-left dot).
    void LearnGrid(IDispatch* image, bool errorMap = false) {
        ComPtr<IDispatch> grid = AsObject(Call(vision.Get(), "CreateRkTavoCalibrationGridOptions"));
        // The descriptor belongs to the grid options, which hand out the same object at each read.
        // Writing to it therefore changes what LearnCalibrationGrid receives, with no need to put
        // it back.
        ComPtr<IDispatch> descriptor = Child(grid.Get(), "GridDescriptor");
        Put(descriptor.Get(), "XStep", 10.0f);
        Put(descriptor.Get(), "YStep", 10.0f);
        // The unit that goes with the 10 mm steps. The same 3 is expected later from
        // GetImageCalibration and from the calibration report.
        Put(descriptor.Get(), "Unit", short{3});
        ComPtr<IDispatch> learn = AsObject(Call(vision.Get(), "CreateRkTavoLearnCalibrationOptions"));
        Put(learn.Get(), "LearnErrorMap", errorMap);
        Variant score(0.0f);
        // ASSERT_EQ is allowed here because the function returns void. It leaves this helper only,
        // so after a failure the calling test still runs on, with an image that was not
        // calibrated.
        ASSERT_EQ(Call(vision.Get(), "LearnCalibrationGrid",
                       {Variant(image), Variant(grid.Get()), Variant(learn.Get()), Variant::ByRef(&score)})
                      .Long(),
                  0);
        // The score starts at 0, so this also shows that the call wrote its by-reference argument.
        EXPECT_GT(score.Double(), 950);
    }
    // The method name picks the direction, pixel to real world or back; both directions take the
    // same arguments and fill the same kind of report. Results come in the order of the input
    // points.
    std::vector<std::pair<double, double>> Convert(const char* method, IDispatch* image, const std::vector<double>& xs,
                                                   const std::vector<double>& ys,
                                                   std::vector<double>* valid = nullptr) {
        ComPtr<IDispatch> report = AsObject(Call(vision.Get(), "CreateRkTavoCoordinatesReport"));
        // EXPECT rather than ASSERT, since a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_EQ(
            Call(vision.Get(), method, {Variant(image), Variant(Points(xs, ys).Get()), Variant(report.Get())}).Long(),
            0);
        // One flag per point, 1 or 0. Callers that pass no vector skip this read.
        if (valid) *valid = Elements(Get(report.Get(), "CoordinatesValid"));
        return PointCoordinates(Child(report.Get(), "Coordinates").Get());
    }
};

}  // namespace

TEST_F(Calibrations, OptionsStartAtTheirDefaultsAndCheckTheirRanges) {
    ComPtr<IDispatch> grid = Create("RkTavoCalibrationGridOptions");
    ComPtr<IDispatch> descriptor = Child(grid.Get(), "GridDescriptor");
    EXPECT_EQ(Get(descriptor.Get(), "XStep").Double(), 1.0);
    EXPECT_EQ(Get(descriptor.Get(), "Unit").Long(), 0);
    EXPECT_EQ(Get(Child(grid.Get(), "ThresholdRange").Get(), "Max").Double(), 128.0);
    // Two reads give the same object, not a fresh copy. LearnGrid depends on this when it sets the
    // steps through a descriptor it fetched once.
    EXPECT_EQ(Child(grid.Get(), "GridDescriptor").Get(), descriptor.Get());
    ComPtr<IDispatch> learn = Create("RkTavoLearnCalibrationOptions");
    const std::pair<const char*, long> defaults[] = {
        {"CalibrationMethod", 0}, {"CorrectionScalingMode", 0}, {"CorrectionRegionMode", 2}};
    for (const auto& [name, value] : defaults) EXPECT_EQ(Get(learn.Get(), name).Long(), value) << name;
    EXPECT_FALSE(Get(learn.Get(), "LearnErrorMap").Bool());
    EXPECT_EQ(Get(Child(learn.Get(), "CalibrationAxisInfo").Get(), "AxisOrientation").Long(), 1);
    // Values just past the end of an enumeration, and one below its start. The 3 that a corrected
    // image reports as its CalibrationMethod is still inside the range, and 4 is not.
    const std::pair<const char*, short> refused[] = {
        {"CalibrationMethod", 4}, {"CorrectionRegionMode", 5}, {"CorrectionScalingMode", 2}, {"CalibrationMethod", -1}};
    for (const auto& [name, value] : refused)
        EXPECT_EQ(TryPut(learn.Get(), name, value).scode, kNotInEnumeration) << name;
    // A refused put leaves the earlier value in place, here the default 0.
    EXPECT_EQ(Get(learn.Get(), "CalibrationMethod").Long(), 0);
    EXPECT_EQ(TryPut(descriptor.Get(), "Unit", short{13}).scode, kNotInEnumeration);
    // Steps are plain numbers without a range check at this point, unlike the enumerated
    // properties above.
    Put(descriptor.Get(), "XStep", -2.0f);  // stored as given
    EXPECT_EQ(Get(descriptor.Get(), "XStep").Double(), -2.0);
    ComPtr<IDispatch> simple = Create("RkTavoSimpleCalibrationOptions");
    EXPECT_EQ(Get(simple.Get(), "CorrectionScalingMode").Long(), 0);
    EXPECT_EQ(TryPut(Create("RkTavoCalibrationPoints").Get(), "Unit", short{-1}).scode, kNotInEnumeration);
    ComPtr<IDispatch> report = Create("RkTavoCalibrationReport");
    // Before a report is filled, its array properties read as a VT_ERROR variant and not as an
    // empty array, so a client has to check the type before taking elements. Collections such as
    // UserRegions do exist from the start, with a count of 0.
    EXPECT_EQ(Get(report.Get(), "ErrorMap").Type(), VT_ERROR);
    EXPECT_EQ(Get(report.Get(), "QualityScore").Double(), 0.0);
    EXPECT_EQ(Get(Child(report.Get(), "UserRegions").Get(), "Count").Long(), 0);
    EXPECT_EQ(Get(Create("RkTavoCoordinatesReport").Get(), "CoordinatesValid").Type(), VT_ERROR);
}

TEST_F(Calibrations, AGridIsLearnedReportedAndConvertedBothWays) {
    ComPtr<IDispatch> image = Grid();
    LearnGrid(image.Get(), true);
    // Dot (2, 1) lies at pixel (60, 40) and 20 mm, 10 mm from the top-left dot.
    std::vector<double> valid;
    // Dots 20 pixels apart stand for 10 mm, so x = 60 gives (60 - 20) / 20 * 10 = 20 and y = 40
    // gives 10. The second point lies outside the 200 x 160 image.
    const auto real = Convert("ConvertPixelToRealWorldCoordinates", image.Get(), {60, 500}, {40, 500}, &valid);
    // A point that cannot be converted keeps its place in the result, so indexes still match the
    // input; its flag tells it apart.
    ASSERT_EQ(real.size(), 2u);
    EXPECT_NEAR(real[0].first, 20, 0.05);
    EXPECT_NEAR(real[0].second, 10, 0.05);
    EXPECT_EQ(valid, (std::vector<double>{1, 0}));  // far outside the grid: not valid
    // The inverse of the step above: 35 / 10 * 20 + 20 = 90 and 45 / 10 * 20 + 20 = 110.
    const auto pixel = Convert("ConvertRealWorldToPixelCoordinates", image.Get(), {35}, {45});
    EXPECT_NEAR(pixel[0].first, 90, 0.1);
    EXPECT_NEAR(pixel[0].second, 110, 0.1);
    // The size of a pixel reaches every calibrated measurement.
    Variant unit(short{0}), xRatio(0.0f), yRatio(0.0f);
    Call(vision.Get(), "GetImageCalibration",
         {Variant(image.Get()), Variant::ByRef(&xRatio), Variant::ByRef(&yRatio), Variant::ByRef(&unit)});
    EXPECT_EQ(unit.Long(), 3);
    // 10 mm over 20 pixels is 0.5 mm per pixel.
    EXPECT_NEAR(xRatio.Double(), 0.5, 0.01);

    ComPtr<IDispatch> report = AsObject(Call(vision.Get(), "CreateRkTavoCalibrationReport"));
    ASSERT_EQ(Call(vision.Get(), "GetCalibrationInformation", {Variant(image.Get()), Variant(report.Get())}).Long(), 0);
    EXPECT_GT(Get(report.Get(), "QualityScore").Double(), 950);
    EXPECT_EQ(Get(Child(report.Get(), "LearnCalibrationOptions").Get(), "CalibrationMethod").Long(), 0);
    // The report gives back the options the calibration was learned with, down to the nested
    // descriptor.
    EXPECT_EQ(Get(Child(Child(report.Get(), "CalibrationGridOptions").Get(), "GridDescriptor").Get(), "Unit").Long(),
              3);
    EXPECT_EQ(Get(Child(report.Get(), "CalibrationRegions").Get(), "Count").Long(), 1);
    long columns = 0, rows = 0;
    Elements(Get(report.Get(), "ErrorMap"), &columns, &rows);
    // The error map was asked for in LearnGrid and has one value for each pixel of the image,
    // hence its 200 columns and 160 rows.
    EXPECT_EQ(columns, 200);
    EXPECT_EQ(rows, 160);

    // The calibration travels with the image through a file.
    TestFolder folder;
    const std::string path = folder / "grid.png";
    ASSERT_EQ(Call(vision.Get(), "WriteImageAndVisionInfo", {Variant(image.Get()), path.c_str()}).Long(), 0);
    ComPtr<IDispatch> read = NewImage();
    ASSERT_EQ(Call(vision.Get(), "ReadImageAndVisionInfo", {Variant(read.Get()), path.c_str()}).Long(), 0);
    const auto again = Convert("ConvertPixelToRealWorldCoordinates", read.Get(), {60}, {40});
    // Compared exactly, not within a tolerance: saving and reading back must not change the
    // calibration at all.
    EXPECT_EQ(again[0], real[0]);

    // A copy for a part of the image that starts at (40, 20).
    ComPtr<IDispatch> part = NewImage();
    ComPtr<IDispatch> offset = Create("RkTavoPoint");
    // The fractions show that the offset is cut to whole pixels. Pixel (20, 20) of the part is
    // then (60, 40) of the whole image, which is 20 mm across. With 40.9 kept the result would be
    // 20.45, and with 41 it would be 20.5, both outside the tolerance of 0.05.
    Call(offset.Get(), "Initialize", {40.9, 20.9});
    ASSERT_EQ(Call(vision.Get(), "SetCalibrationInformation2",
                   {Variant(image.Get()), Variant(part.Get()), Variant(offset.Get())})
                  .Long(),
              0);
    EXPECT_NEAR(Convert("ConvertPixelToRealWorldCoordinates", part.Get(), {20}, {20})[0].first, 20, 0.05);
}

TEST_F(Calibrations, PointPairsLeaveTheClientsCollectionsAlone) {
    ComPtr<IDispatch> image = MakeImage(0, 8, 8, std::vector<double>(64, 0));
    ComPtr<IDispatch> mapping = AsObject(Call(vision.Get(), "CreateRkTavoCalibrationPoints"));
    ComPtr<IDispatch> learn = Create("RkTavoLearnCalibrationOptions");
    Variant score(0.0f);
    // Real-world points without pixel points: the library gets a point of each kind of its own, fails,
    // and the client's points stay as they were.
    Call(Child(mapping.Get(), "RealWorldCoordinates").Get(), "Initialize",
         {Array1D(VT_R4, {1, 2}), Array1D(VT_R4, {3, 4})});
    // Library failures now come back as a negative return value instead of being raised. The
    // setting stays in force for the rest of this test.
    Put(vision.Get(), "ExceptionOnError", false);
    EXPECT_LT(Call(vision.Get(), "LearnCalibrationPoints",
                   {Variant(image.Get()), Variant(mapping.Get()), Variant(learn.Get()), Variant::ByRef(&score)})
                  .Long(),
              0);
    EXPECT_EQ(PointCoordinates(Child(mapping.Get(), "RealWorldCoordinates").Get()).size(), 2u);
    EXPECT_TRUE(PointCoordinates(Child(mapping.Get(), "PixelCoordinates").Get()).empty());
    // Four pairs: pixels 5 apart are 1 mm apart.
    Call(Child(mapping.Get(), "PixelCoordinates").Get(), "Initialize",
         {Array1D(VT_R4, {0, 5, 5, 0}), Array1D(VT_R4, {0, 0, 5, 5})});
    Call(Child(mapping.Get(), "RealWorldCoordinates").Get(), "Initialize",
         {Array1D(VT_R4, {0, 1, 1, 0}), Array1D(VT_R4, {0, 0, 1, 1})});
    Put(mapping.Get(), "Unit", short{3});
    ASSERT_EQ(Call(vision.Get(), "LearnCalibrationPoints",
                   {Variant(image.Get()), Variant(mapping.Get()), Variant(learn.Get()), Variant::ByRef(&score)})
                  .Long(),
              0);
    // The middle of the 5-pixel square maps to the middle of the 1 mm square, 2.5 / 5 = 0.5.
    EXPECT_NEAR(Convert("ConvertPixelToRealWorldCoordinates", image.Get(), {2.5}, {2.5})[0].first, 0.5, 1e-4);
    // The learning options are converted before the mapping.
    const CallResult wrong =
        Try(vision.Get(), "LearnCalibrationPoints",
            {Variant(image.Get()), Variant(learn.Get()), Variant(mapping.Get()), Variant::ByRef(&score)});
    EXPECT_NE(wrong.description.find("RkTavoLearnCalibrationOptions"), std::string::npos) << wrong.description;
}

TEST_F(Calibrations, ASimpleCalibrationAndACorrection) {
    ComPtr<IDispatch> image = Grid();
    ComPtr<IDispatch> simple = AsObject(Call(vision.Get(), "CreateRkTavoSimpleCalibrationOptions"));
    ComPtr<IDispatch> descriptor = Child(simple.Get(), "GridDescriptor");
    Put(descriptor.Get(), "XStep", 0.5f);
    Put(descriptor.Get(), "YStep", 0.25f);
    ASSERT_EQ(Call(vision.Get(), "SetSimpleCalibration", {Variant(image.Get()), Variant(simple.Get())}).Long(), 0);
    // No origin offset applies here, unlike the learned grid: 10 * 0.5 = 5 and 8 * 0.25 = 2.
    const auto real = Convert("ConvertPixelToRealWorldCoordinates", image.Get(), {10}, {8});
    EXPECT_NEAR(real[0].first, 5, 1e-4);
    EXPECT_NEAR(real[0].second, 2, 1e-4);
    // Corrected, a pixel is a square that keeps the area of a source pixel.
    ComPtr<IDispatch> corrected = NewImage();
    ASSERT_EQ(Call(vision.Get(), "CorrectCalibratedImage", {Variant(image.Get()), Variant(corrected.Get())}).Long(), 0);
    // A source pixel covers 0.5 by 0.25, so a square of the same area has a side of about 0.354.
    // The 200 columns span 100 units and become about 283 pixels; the 160 rows span 40 units and
    // become about 113. The tolerance of 1.5 leaves room for rounding to whole pixels.
    const double side = std::sqrt(0.5 * 0.25);
    EXPECT_NEAR(Get(corrected.Get(), "Width").Long(), 200 * 0.5 / side, 1.5);
    EXPECT_NEAR(Get(corrected.Get(), "Height").Long(), 160 * 0.25 / side, 1.5);
    ComPtr<IDispatch> report = Create("RkTavoCalibrationReport");
    Call(vision.Get(), "GetCalibrationInformation", {Variant(corrected.Get()), Variant(report.Get())});
    // The corrected image carries a calibration of its own, reported with method 3.
    EXPECT_EQ(Get(Child(report.Get(), "LearnCalibrationOptions").Get(), "CalibrationMethod").Long(), 3);
    for (short method : {short{5}, short{-1}})
        EXPECT_EQ(Try(vision.Get(), "CorrectCalibratedImage",
                      {Variant(image.Get()), Variant(corrected.Get()), Variant::Missing(), Variant::Missing(), method})
                      .scode,
                  kNotInEnumeration);
    // Without a calibration a report is left as it was.
    Put(vision.Get(), "ExceptionOnError", false);
    // 7 differs from the default of 0, so a report that was reset would be noticed as well as one
    // that was filled.
    Put(report.Get(), "QualityScore", 7.0f);
    EXPECT_LT(
        Call(vision.Get(), "GetCalibrationInformation", {Variant(NewImage().Get()), Variant(report.Get())}).Long(), 0);
    EXPECT_EQ(Get(report.Get(), "QualityScore").Double(), 7.0);
}

TEST_F(Calibrations, TooFewPointPairsNameTheCountTheMethodNeeds) {
    ComPtr<IDispatch> image = MakeImage(0, 40, 40, std::vector<double>(1600, 0));
    ComPtr<IDispatch> mapping = AsObject(Call(vision.Get(), "CreateRkTavoCalibrationPoints"));
    ComPtr<IDispatch> learn = Create("RkTavoLearnCalibrationOptions");
    Variant score(0.0f);
    struct Case {
        short method;
        int pairs;
        long code;  // the library's error in the module's numbering
        const char* text;
    };
    // Three pairs are one short of what method 0 needs. Method 1 is tried with nine and with
    // three, to show that its message names its own minimum whatever the count was.
    const Case cases[] = {
        {0, 3, -31843, "four reference points"},
        {1, 9, -31844, "fourteen reference points"},
        {1, 3, -31844, "fourteen reference points"},
    };
    for (const Case& c : cases) {
        std::vector<double> xs, ys;
        // Points go three to a row, 4 pixels apart, and every odd i is moved down by one. The
        // first three are (3, 3), (7, 4) and (11, 3), so they do not lie on one line and the count
        // remains the reason for the failure.
        for (int i = 0; i < c.pairs; ++i) xs.push_back(3 + 4 * (i % 3)), ys.push_back(3 + 4 * (i / 3) + i % 2);
        Call(Child(mapping.Get(), "PixelCoordinates").Get(), "Initialize", {Array1D(VT_R4, xs), Array1D(VT_R4, ys)});
        Call(Child(mapping.Get(), "RealWorldCoordinates").Get(), "Initialize",
             {Array1D(VT_R4, xs), Array1D(VT_R4, ys)});
        Put(learn.Get(), "CalibrationMethod", c.method);
        // Set again on each pass, because the second half of the loop body turns it back on. The
        // same failure is checked in both forms: first as a return code, then as a raised error
        // with its text.
        Put(vision.Get(), "ExceptionOnError", false);
        EXPECT_EQ(Call(vision.Get(), "LearnCalibrationPoints",
                       {Variant(image.Get()), Variant(mapping.Get()), Variant(learn.Get()), Variant::ByRef(&score)})
                      .Long(),
                  c.code)
            << c.method << " " << c.pairs;
        Put(vision.Get(), "ExceptionOnError", true);
        const CallResult raised =
            Try(vision.Get(), "LearnCalibrationPoints",
                {Variant(image.Get()), Variant(mapping.Get()), Variant(learn.Get()), Variant::ByRef(&score)});
        EXPECT_NE(raised.description.find(c.text), std::string::npos) << raised.description;
    }
}
