// Matching, inspection and reading along the paths a program takes in several steps: train again with
// another method, calibrate again after a failure, sweep a threshold, search twice, and let calls fail
// with ExceptionOnError on and off.
#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "tests/vision/core/vision_fixture.h"

using namespace test;
using namespace vision_test;

namespace {

constexpr SCODE kInvalidArgument = static_cast<SCODE>(0x800A0005);
constexpr double kPi = 3.14159265358979323846;
const char kNoData[] = "The RkTavoMeterArc object you supplied does not contain any data. ";

class OutsidePaths : public VisionTest {
  protected:
    ComPtr<IDispatch> Child(IDispatch* object, const char* name) { return AsObject(Get(object, name)); }
    ComPtr<IDispatch> Item(IDispatch* collection, long index) { return AsObject(Call(collection, "Item", {index})); }
    ComPtr<IDispatch> Point(double x, double y) {
        ComPtr<IDispatch> point = Create("RkTavoPoint");
        Call(point.Get(), "Initialize", {x, y});
        return point;
    }
    static long Marked(IDispatch* image) {
        long marked = 0;
        for (double v : Elements(Call(image, "ImageToArray"))) marked += v != 0;
        return marked;
    }
};

// --- Classifiers ---------------------------------------------------------------------------------------

// One feature; from the query 0 the nearest sample is an "a" (1), the three nearest are one "a" and two
// "b" (1, 2, 2.5), and the mean of "a" (4) is nearer than the mean of "b" (15.5 / 3).
TEST_F(OutsidePaths, OneClassifierRetrainedWithEachMethodAnswersByTheLastTraining) {
    ComPtr<IDispatch> classifier = Create("RkTavoCustomClassifier");
    ComPtr<IDispatch> samples = Child(classifier.Get(), "CustomSamples");
    for (const auto& [value, name] :
         std::vector<std::pair<double, const char*>>{{1, "a"}, {5, "a"}, {6, "a"}, {2, "b"}, {2.5, "b"}, {11, "b"}})
        Call(samples.Get(), "Add", {Array1D(VT_R8, {value}), Variant(name)});
    auto train = [&](short method) {
        ComPtr<IDispatch> options = Create("RkTavoNearestNeighborEngineOptions");
        Put(options.Get(), "Method", method);
        Put(options.Get(), "Metric", short{2});
        Put(options.Get(), "K", 3L);
        Call(classifier.Get(), "TrainNearestNeighbor", {Variant(options.Get())});
    };
    auto classify = [&](ComPtr<IDispatch>* keep = nullptr) {
        ComPtr<IDispatch> report = Create("RkTavoClassifierReport");
        Call(classifier.Get(), "CustomClassify", {Array1D(VT_R8, {0.0}), Variant(report.Get())});
        if (keep) *keep = report;
        return Get(report.Get(), "BestClassName").Text();
    };
    const struct {
        short method;
        const char* expected;
    } cases[] = {{0, "a"}, {1, "b"}, {2, "a"}, {1, "b"}, {0, "a"}};
    for (const auto& c : cases) {
        train(c.method);
        EXPECT_EQ(classify(), c.expected) << c.method;
        EXPECT_EQ(classify(), c.expected) << c.method << " again";
        EXPECT_EQ(Get(Child(classifier.Get(), "NearestNeighborOptions").Get(), "Method").Long(), c.method);
        EXPECT_EQ(Get(classifier.Get(), "EngineType").Long(), 1);
    }
    // Nearest neighbour: each class's distance is that of its closest sample.
    ComPtr<IDispatch> report;
    classify(&report);
    ComPtr<IDispatch> scores = Child(report.Get(), "AllScores");
    ASSERT_EQ(Get(scores.Get(), "Count").Long(), 2);
    for (long i = 1; i <= 2; ++i) {
        ComPtr<IDispatch> score = Item(scores.Get(), i);
        const std::string name = Get(score.Get(), "ClassName").Text();
        EXPECT_NEAR(Get(score.Get(), "Distance").Double(), name == "a" ? 1.0 : 2.0, 1e-5) << name;
    }
    // The nearest sample relabelled and the classifier trained again: the answer follows the label.
    Put(Item(samples.Get(), 1).Get(), "ClassName", "b");
    EXPECT_EQ(Get(Item(samples.Get(), 1).Get(), "ClassName").Text(), "b");
    train(0);
    EXPECT_EQ(classify(), "b");
    // And removed: the nearest is now 2, a "b"; the mean of "a" is now 5.5, that of "b" still 15.5 / 3.
    Call(samples.Get(), "Remove", {1L});
    EXPECT_EQ(Get(samples.Get(), "Count").Long(), 5);
    train(0);
    EXPECT_EQ(classify(), "b");
    train(2);
    EXPECT_EQ(classify(), "b");
}

// --- Meters --------------------------------------------------------------------------------------------

// A needle 40 pixels long about (60, 60) sweeping 180 degrees clockwise over the top, from the left at
// the start to the right at full scale.
class Meters : public OutsidePaths {
  protected:
    static std::pair<double, double> Tip(double percent, double length = 40) {
        const double a = (180 + 180 * percent / 100) * kPi / 180;
        return {60 + length * std::cos(a), 60 + length * std::sin(a)};
    }
    ComPtr<IDispatch> Dial(double percent, double needle, double background) {
        std::vector<double> pixels(120 * 120, background);
        const auto [ex, ey] = Tip(percent);
        const double dx = ex - 60, dy = ey - 60;
        for (int y = 0; y < 120; ++y)
            for (int x = 0; x < 120; ++x) {
                const double t = std::clamp(((x - 60) * dx + (y - 60) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
                if (std::hypot(x - 60 - t * dx, y - 60 - t * dy) <= 1.5) pixels[y * 120 + x] = needle;
            }
        return MakeImage(0, 120, 120, pixels);
    }
    void FromPoints(IDispatch* arc, bool light) {
        const auto [x0, y0] = Tip(0);
        const auto [x1, y1] = Tip(100);
        Call(arc, "CreateFromPoints",
             {light, Variant(Point(60, 60).Get()), Variant(Point(x0, y0).Get()), Variant(Point(x1, y1).Get())});
    }
    CallResult Read(IDispatch* image, IDispatch* arc, double* percent, IDispatch* end = nullptr) {
        Variant result(-1.0);
        std::vector<Variant> arguments = {Variant(image), Variant(arc), Variant::ByRef(&result)};
        if (end) arguments.push_back(Variant(end));
        CallResult r = Try(vision.Get(), "ReadMeter", arguments);
        *percent = result.Double();
        return r;
    }
};

TEST_F(Meters, ADarkNeedleReadsTheSameTwiceAndAFailedRecalibrationLeavesNoArc) {
    ComPtr<IDispatch> arc = Create("RkTavoMeterArc");
    FromPoints(arc.Get(), false);
    for (double percent : {10.0, 50.0, 75.0}) {
        ComPtr<IDispatch> dial = Dial(percent, 20, 200);
        ComPtr<IDispatch> end = Create("RkTavoPoint");
        double first = 0, second = 0;
        ASSERT_EQ(Read(dial.Get(), arc.Get(), &first, end.Get()).hr, S_OK);
        ASSERT_EQ(Read(dial.Get(), arc.Get(), &second).hr, S_OK);
        EXPECT_NEAR(first, percent, 2.0);
        EXPECT_EQ(first, second) << percent;
        const auto [tx, ty] = Tip(percent);
        EXPECT_NEAR(Get(end.Get(), "X").Double(), tx, 2.0) << percent;
        EXPECT_NEAR(Get(end.Get(), "Y").Double(), ty, 2.0) << percent;
    }
    // Calibrated, then calibrated again from a needle of no length: the object is left without an arc,
    // and reading with it is an argument error whatever ExceptionOnError says.
    const CallResult failed =
        Try(arc.Get(), "CreateFromPoints",
            {true, Variant(Point(60, 60).Get()), Variant(Point(60, 60).Get()), Variant(Point(60, 60).Get())});
    EXPECT_NE(failed.scode, 0);
    ComPtr<IDispatch> dial = Dial(50, 20, 200);
    for (bool raise : {true, false}) {
        Put(vision.Get(), "ExceptionOnError", raise);
        double percent = 0;
        const CallResult r = Read(dial.Get(), arc.Get(), &percent);
        EXPECT_EQ(r.scode, kInvalidArgument) << raise;
        EXPECT_EQ(r.description, kNoData) << raise;
    }
    // Calibrated once more it reads again.
    Put(vision.Get(), "ExceptionOnError", true);
    FromPoints(arc.Get(), false);
    double percent = 0;
    ASSERT_EQ(Read(dial.Get(), arc.Get(), &percent).hr, S_OK);
    EXPECT_NEAR(percent, 50, 2.0);
    // Anything else in place of the image is refused.
    Variant out(0.0);
    EXPECT_EQ(
        Try(vision.Get(), "ReadMeter", {Variant(arc.Get()), Variant(arc.Get()), Variant::ByRef(&out)}).description,
        "Invalid Image object.");
}

// --- Golden templates ----------------------------------------------------------------------------------

// A plate of 180 with a dark hole on a background of 60; the template is 60 x 50 and the scene 160 x 120
// with the plate's centre at (80, 60) and a 6 x 6 blot 70 brighter on the plate.
class Golden : public OutsidePaths {
  protected:
    static double Plate(double u, double v) {
        if (std::fabs(u) >= 22 || std::fabs(v) >= 17) return 60;
        if (std::hypot(u + 10, v) < 5) return 60;
        return 180;
    }
    static std::vector<double> Draw(long width, long height, double cx, double cy, double blot) {
        std::vector<double> pixels;
        for (long y = 0; y < height; ++y)
            for (long x = 0; x < width; ++x) {
                double value = Plate(x - cx, y - cy);
                if (x >= cx + 6 && x < cx + 12 && y >= cy - 6 && y < cy) value += blot;
                pixels.push_back(std::min(value, 255.0));
            }
        return pixels;
    }
    ComPtr<IDispatch> Learned() {
        ComPtr<IDispatch> golden = MakeImage(0, 60, 50, Draw(60, 50, 29.5, 24.5, 0));
        EXPECT_EQ(Call(vision.Get(), "LearnGoldenTemplate", {Variant(golden.Get())}).Long(), 0);
        return golden;
    }
    ComPtr<IDispatch> Alignment() {
        ComPtr<IDispatch> alignment = Create("RkTavoInspectionAlignment");
        ComPtr<IDispatch> position = Child(alignment.Get(), "Position");
        Put(position.Get(), "X", 80.0);
        Put(position.Get(), "Y", 60.0);
        return alignment;
    }
    ComPtr<IDispatch> Scene(double blot) { return MakeImage(0, 160, 120, Draw(160, 120, 80, 60, blot)); }
    // The bright and dark defect images' marked pixels.
    std::pair<long, long> Compare(IDispatch* scene, IDispatch* golden, IDispatch* alignment, Variant options) {
        ComPtr<IDispatch> bright = NewImage(), dark = NewImage();
        EXPECT_EQ(Call(vision.Get(), "CompareGoldenTemplate",
                       {Variant(scene), Variant(golden), Variant(alignment), options, Variant(bright.Get()),
                        Variant(dark.Get())})
                      .Long(),
                  0);
        return {Marked(bright.Get()), Marked(dark.Get())};
    }
};

TEST_F(Golden, ARaisedBrightThresholdNeverFindsMoreAndNoOptionsMeansNewOptions) {
    ComPtr<IDispatch> golden = Learned();
    ComPtr<IDispatch> alignment = Alignment();
    ComPtr<IDispatch> scene = Scene(70);
    // Without options, as with a new options object; twice, the same.
    const auto defaults = Compare(scene.Get(), golden.Get(), alignment.Get(), Variant::Missing());
    EXPECT_EQ(Compare(scene.Get(), golden.Get(), alignment.Get(), Variant(Create("RkTavoInspectionOptions").Get())),
              defaults);
    EXPECT_EQ(Compare(scene.Get(), golden.Get(), alignment.Get(), Variant::Missing()), defaults);
    // One options object that ignores the plate's edges, its bright threshold raised step by step.
    ComPtr<IDispatch> options = Create("RkTavoInspectionOptions");
    Put(options.Get(), "EdgeThicknessToIgnore", 3L);
    const auto blot = Compare(scene.Get(), golden.Get(), alignment.Get(), Variant(options.Get()));
    EXPECT_GE(blot.first, 36 - 12);  // the blot, perhaps less its rim
    EXPECT_LE(blot.first, 36 + 28);  // or with it
    EXPECT_EQ(blot.second, 0);
    long previous = 160 * 120 + 1;
    for (double threshold : {0.0, 10.0, 30.0, 50.0, 69.0, 100.0, 200.0, 1e6}) {
        Put(options.Get(), "BrightThreshold", threshold);
        EXPECT_EQ(Get(options.Get(), "BrightThreshold").Double(), threshold);
        const auto [bright, dark] = Compare(scene.Get(), golden.Get(), alignment.Get(), Variant(options.Get()));
        EXPECT_LE(bright, previous) << threshold;
        EXPECT_EQ(dark, 0) << threshold;
        previous = bright;
    }
    EXPECT_EQ(previous, 0);  // no difference passes a threshold of a million
    // The dark threshold sees the same blot as dark once the scene is the template and the blot darker.
    ComPtr<IDispatch> darker = Scene(-70);
    Put(options.Get(), "BrightThreshold", 30.0);
    const long dark = Compare(darker.Get(), golden.Get(), alignment.Get(), Variant(options.Get())).second;
    EXPECT_GE(dark, 36 - 12);
    EXPECT_LE(dark, 36);
}

TEST_F(Golden, ArgumentErrorsRaiseWhateverExceptionOnErrorAndLibraryFailuresFollowIt) {
    ComPtr<IDispatch> golden = Learned();
    ComPtr<IDispatch> alignment = Alignment();
    ComPtr<IDispatch> scene = Scene(0);
    ComPtr<IDispatch> unlearned = MakeImage(0, 60, 50, Draw(60, 50, 29.5, 24.5, 0));
    ComPtr<IDispatch> edges = Create("RkTavoInspectionOptions");
    Put(edges.Get(), "EdgeThicknessToIgnore", 3L);
    for (bool raise : {true, false}) {
        Put(vision.Get(), "ExceptionOnError", raise);
        EXPECT_EQ(Try(vision.Get(), "CompareGoldenTemplate",
                      {Variant(scene.Get()), Variant(golden.Get()), Variant(alignment.Get()), Variant(3L)})
                      .hr,
                  DISP_E_TYPEMISMATCH)
            << raise;
        EXPECT_EQ(Try(vision.Get(), "LearnGoldenTemplate", {Variant(golden.Get()), Variant::Missing(), Variant(4L)})
                      .description,
                  "Invalid Image object.")
            << raise;
        // A defect image that is no image.
        EXPECT_EQ(Try(vision.Get(), "CompareGoldenTemplate",
                      {Variant(scene.Get()), Variant(golden.Get()), Variant(alignment.Get()), Variant::Missing(),
                       Variant(alignment.Get())})
                      .description,
                  "Invalid Image object.")
            << raise;
        // A template never learned: the library refuses it, raised or returned.
        const CallResult refused = Try(vision.Get(), "CompareGoldenTemplate",
                                       {Variant(scene.Get()), Variant(unlearned.Get()), Variant(alignment.Get())});
        if (raise) {
            EXPECT_NE(refused.scode, 0);
        } else {
            EXPECT_EQ(refused.hr, S_OK);
            EXPECT_LT(refused.value.Long(), 0);
        }
        // The learned template still works after the refusals.
        EXPECT_EQ(Compare(scene.Get(), golden.Get(), alignment.Get(), Variant(edges.Get())), std::make_pair(0L, 0L))
            << raise;
    }
}

// --- Grayscale patterns --------------------------------------------------------------------------------

// A 40 x 40 template: a bright disc, a bar and a dot on grey; the scene holds it at (70.0, 50.0) and at
// (170.0, 90.0) on a gentle ripple.
double Motif(double u, double v) {
    if (std::hypot(u + 8, v + 6) < 6) return 210;
    if (u > 2 && u < 15 && v > -14 && v < -9) return 160;
    if (std::hypot(u - 10, v - 10) < 4) return 240;
    if (v > 3 && u > -15 && u < 0 && v < 15) return 110;
    return 60;
}

std::vector<double> PatternScene(long width, long height, const std::vector<std::pair<double, double>>& at) {
    std::vector<double> pixels;
    for (long y = 0; y < height; ++y)
        for (long x = 0; x < width; ++x) {
            double value = 120 + 25 * std::sin(x / 7.0) * std::cos(y / 11.0);
            for (const auto& [cx, cy] : at)
                if (std::fabs(x - cx) <= 20 && std::fabs(y - cy) <= 20) value = Motif(x - cx, y - cy);
            pixels.push_back(value);
        }
    return pixels;
}

TEST_F(OutsidePaths, APatternSearchRepeatsExactlyAndARegionBoundsItLikeItsRectangle) {
    ComPtr<IDispatch> pattern = MakeImage(0, 41, 41, PatternScene(41, 41, {{20, 20}}));
    ASSERT_EQ(Call(vision.Get(), "LearnPattern2", {Variant(pattern.Get())}).Long(), 0);
    ComPtr<IDispatch> scene = MakeImage(0, 240, 150, PatternScene(240, 150, {{70, 50}, {170, 90}}));
    ComPtr<IDispatch> options = Create("RkTavoMatchPatternOptions");
    Put(options.Get(), "NumMatchesRequested", 4L);
    auto search = [&](Variant where) {
        ComPtr<IDispatch> report = Create("RkTavoPatternMatchReport");
        std::vector<Variant> arguments = {Variant(scene.Get()), Variant(pattern.Get()), Variant(options.Get()),
                                          Variant(report.Get())};
        if (where.Type() != VT_EMPTY) arguments.push_back(where);
        EXPECT_EQ(Call(vision.Get(), "MatchPattern2", arguments).Long(), 0);
        std::vector<std::vector<double>> found;
        for (long i = 1; i <= Get(report.Get(), "Count").Long(); ++i) {
            ComPtr<IDispatch> item = Item(report.Get(), i);
            ComPtr<IDispatch> p = Child(item.Get(), "Position");
            found.push_back({Get(p.Get(), "X").Double(), Get(p.Get(), "Y").Double(), Get(item.Get(), "Score").Double(),
                             Get(item.Get(), "Angle").Double()});
        }
        std::sort(found.begin(), found.end());
        return found;
    };
    const auto whole = search(Variant());
    ASSERT_EQ(whole.size(), 2u);
    EXPECT_NEAR(whole[0][0], 70, 0.5);
    EXPECT_NEAR(whole[0][1], 50, 0.5);
    EXPECT_NEAR(whole[1][0], 170, 0.5);
    EXPECT_NEAR(whole[1][1], 90, 0.5);
    EXPECT_EQ(search(Variant()), whole);  // the same search again: the same answer
    // The right half as a rectangle and as a region whose shape is that rectangle.
    ComPtr<IDispatch> rectangle = Create("RkTavoRectangle");
    Call(rectangle.Get(), "Initialize", {120.0, 0.0, 120.0, 150.0});
    const auto right = search(Variant(rectangle.Get()));
    ASSERT_EQ(right.size(), 1u);
    EXPECT_EQ(right[0], whole[1]);
    ComPtr<IDispatch> regions = Create("RkTavoRegions");
    ComPtr<IDispatch> region = AsObject(Call(regions.Get(), "AddRectangle", {Variant(rectangle.Get())}));
    EXPECT_EQ(search(Variant(region.Get())), right);
    // A region of another shape is refused before the library, whatever ExceptionOnError says; the report
    // given keeps what it held.
    ComPtr<IDispatch> oval = Create("RkTavoOval");
    Call(oval.Get(), "Initialize", {120.0, 0.0, 120.0, 150.0});
    ComPtr<IDispatch> round = AsObject(Call(regions.Get(), "AddOval", {Variant(oval.Get())}));
    ComPtr<IDispatch> kept = Create("RkTavoPatternMatchReport");
    Call(kept.Get(), "Add", {3L});
    for (bool raise : {true, false}) {
        Put(vision.Get(), "ExceptionOnError", raise);
        const CallResult refused = Try(vision.Get(), "MatchPattern2",
                                       {Variant(scene.Get()), Variant(pattern.Get()), Variant(options.Get()),
                                        Variant(kept.Get()), Variant(round.Get())});
        EXPECT_EQ(refused.scode, kInvalidArgument) << raise;
        EXPECT_NE(refused.description.find("RkTavoRectangle"), std::string::npos) << refused.description;
        EXPECT_EQ(Get(kept.Get(), "Count").Long(), 3) << raise;
    }
    // Refinement reads the first report and leaves it as it was.
    Put(vision.Get(), "ExceptionOnError", true);
    ComPtr<IDispatch> coarse = Create("RkTavoPatternMatchReport");
    ASSERT_EQ(Call(vision.Get(), "MatchPattern2",
                   {Variant(scene.Get()), Variant(pattern.Get()), Variant(options.Get()), Variant(coarse.Get())})
                  .Long(),
              0);
    ASSERT_EQ(Get(coarse.Get(), "Count").Long(), 2);
    ComPtr<IDispatch> before = Child(Item(coarse.Get(), 1).Get(), "Position");
    const double bx = Get(before.Get(), "X").Double(), by = Get(before.Get(), "Y").Double();
    ComPtr<IDispatch> refined = Create("RkTavoPatternMatchReport");
    Call(refined.Get(), "Add", {5L});
    ASSERT_EQ(Call(vision.Get(), "RefineMatches",
                   {Variant(scene.Get()), Variant(pattern.Get()), Variant(options.Get()), Variant(coarse.Get()),
                    Variant(refined.Get())})
                  .Long(),
              0);
    EXPECT_EQ(Get(coarse.Get(), "Count").Long(), 2);
    EXPECT_EQ(Get(before.Get(), "X").Double(), bx);
    EXPECT_EQ(Get(before.Get(), "Y").Double(), by);
    EXPECT_EQ(Get(refined.Get(), "Count").Long(), 2);
}

}  // namespace

// An image argument given as a number or a text is no image, but it is looked at only in its turn: the
// arguments checked before it are refused first, as when the image is Nothing. A value that cannot be
// converted to its parameter's type at all is refused before the method runs, with its position.
TEST_F(OutsidePaths, AnImageGivenAsANumberIsCheckedInItsTurn) {
    ComPtr<IDispatch> image = MakeImage(0, 60, 50, PatternScene(60, 50, {{30, 25}}));
    ComPtr<IDispatch> patternReport = Create("RkTavoPatternMatchReport");
    ComPtr<IDispatch> barcodeReport = Create("RkTavoBarcodeReport");
    ComPtr<IDispatch> display = Create("RkTavoLCDInformation");
    ComPtr<IDispatch> arc = Create("RkTavoMeterArc");
    const Variant nothing(static_cast<IDispatch*>(nullptr));
    const struct {
        const char* method;
        std::vector<Variant> arguments;  // the first argument is the image
        const char* expected;            // a part of the text of the error due first
    } cases[] = {
        {"ReadBarcode", {Variant(0L), short{0}, Variant(barcodeReport.Get())}, "Value not in enumeration."},
        {"ReadBarcode", {Variant(0L), short{1}, Variant(barcodeReport.Get())}, "Invalid Image object."},
        {"ReadLCD", {Variant(0L), Variant(display.Get()), Variant::Missing()}, "Value is illegal."},
        {"ReadMeter", {Variant(0L), Variant(arc.Get()), Variant::Missing()}, "Value is illegal."},
        {"CompareGoldenTemplate",
         {Variant(0L), Variant(image.Get()), Variant(image.Get())},
         "RkTavoInspectionAlignment"},
        {"MatchPattern",
         {Variant(0L), Variant(image.Get()), Variant(patternReport.Get()), Variant(patternReport.Get())},
         "RkTavoMatchPatternOptions"},
        {"MatchPattern2",
         {Variant(0L), Variant(image.Get()), Variant(image.Get()), Variant(patternReport.Get())},
         "RkTavoMatchPatternOptions"},
        {"RefineMatches",
         {Variant(0L), Variant(image.Get()), Variant(patternReport.Get()), Variant(patternReport.Get()),
          Variant(patternReport.Get())},
         "RkTavoMatchPatternOptions"},
    };
    for (bool raise : {true, false}) {
        Put(vision.Get(), "ExceptionOnError", raise);
        for (const auto& c : cases)
            for (const Variant& first : {nothing, Variant(5L), Variant(2.5), Variant("picture")}) {
                std::vector<Variant> arguments = c.arguments;
                arguments[0] = first;
                const CallResult r = Try(vision.Get(), c.method, arguments);
                EXPECT_EQ(r.hr, DISP_E_EXCEPTION) << c.method;
                EXPECT_NE(r.description.find(c.expected), std::string::npos)
                    << c.method << " image of type " << first.Type() << " (" << raise << "): " << r.description;
            }
        // A type beyond the 16 bits of its parameter: refused by the conversion, at its position (the
        // arguments lie in reverse order), before the image is looked at.
        const CallResult overflow =
            Invoke(vision.Get(), "ReadBarcode", DISPATCH_METHOD, {Variant(5L), 70000L, Variant(barcodeReport.Get())});
        EXPECT_EQ(overflow.hr, DISP_E_OVERFLOW);
        EXPECT_EQ(overflow.argumentError, 1u);
        // A report given as a number: an object parameter of a class that its bodies do not check in
        // their turn is refused by the conversion, also before the type.
        const CallResult report =
            Invoke(vision.Get(), "ReadBarcode", DISPATCH_METHOD, {Variant(image.Get()), short{0}, Variant(5L)});
        EXPECT_EQ(report.hr, DISP_E_TYPEMISMATCH);
        EXPECT_EQ(report.argumentError, 0u);
    }
    // The viewer takes an object that is no image without complaint (it shows nothing then), but not a
    // number or a text.
    ComPtr<IDispatch> viewer = Create("RkTavoControlsLib.RkTavoViewer.1");
    EXPECT_EQ(Try(viewer.Get(), "Attach", {Variant(patternReport.Get())}).hr, S_OK);
    for (const Variant& value : {Variant(5L), Variant("picture")}) {
        const CallResult r = Try(viewer.Get(), "Attach", {value});
        EXPECT_EQ(r.scode, static_cast<SCODE>(0x800A0005));
        EXPECT_EQ(r.description, "Invalid Image object.");
    }
}
