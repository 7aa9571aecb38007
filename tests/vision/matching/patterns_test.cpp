// Grayscale pattern matching through the vision control: a part drawn at known places and angles in a
// cluttered picture with a decoy, the options' trees and the match report.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>

#include "tests/vision/core/vision_fixture.h"

using namespace test;
using namespace vision_test;

namespace {

// Both values lie above the range of a signed 32-bit SCODE, hence the casts from the unsigned
// literals. The tests expect the first when a property is given a value outside its set or range,
// and the second for an object whose parent or record is gone, an argument of the wrong class or a
// count of zero.
constexpr SCODE kNotInEnumeration = static_cast<SCODE>(0x800A017C);
constexpr SCODE kInvalidArgument = static_cast<SCODE>(0x800A0005);
constexpr double kPi = 3.14159265358979323846;
// An even side puts the centre between two pixels, at 23.5, because pixel centres lie on whole
// coordinates 0 to 47.
constexpr int kSide = 48;  // of the template

// The part, in its own coordinates about its centre: a disc, a bar, a wedge and a dot on a grey field.
double Part(double u, double v) {
    // The figures do not overlap, so the order of these tests does not matter. With v growing
    // downwards, the wedge at v = 10 runs from u = -18 to 4. Each value returned is positive,
    // which keeps it apart from the -1 that Sample returns outside the square.
    if (std::hypot(u + 10, v + 8) < 7) return 200;
    if (u > 2 && u < 18 && v > -16 && v < -10) return 160;
    if (std::hypot(u - 12, v - 12) < 4) return 230;
    if (v > 4 && u < v - 6 && u > -18 && v < 20) return 120;
    return 70;
}
// The decoy: the part's mirror image, which no turn makes into the part.
double Decoy(double u, double v) { return Part(-u, v); }

// A shape drawn at (x, y) turned by `angle` degrees counter-clockwise, averaged over 4 x 4 samples.
struct Placement {
    // Takes coordinates about the shape's own centre. It must not return a negative brightness,
    // because Scene counts such a sample as lying outside.
    double (*shape)(double, double);
    double x, y, angle;
};

// Maps a picture point back into the shape's own coordinates and reads the shape there, or returns
// -1 outside its square. At 90 degrees c = 0 and s = 1, so a point 10 to the right of the centre
// reads v = 10: the shape's bottom shows on the right, which is counter-clockwise with y growing
// downwards.
double Sample(const Placement& p, double x, double y) {
    const double c = std::cos(p.angle * kPi / 180), s = std::sin(p.angle * kPi / 180);
    const double dx = x - p.x, dy = y - p.y;
    const double u = dx * c - dy * s, v = dx * s + dy * c;
    // The edge itself still counts as inside. The square turns with the shape because the test is
    // made on u and v, not on dx and dy.
    if (std::fabs(u) > kSide / 2.0 || std::fabs(v) > kSide / 2.0) return -1;
    return p.shape(u, v);
}

// Clutter: a slow ripple and a few bars, with noise; each placement is drawn over it, its brightness
// times `gain` plus `offset`.
std::vector<double> Scene(int width, int height, const std::vector<Placement>& placements, double gain = 1,
                          double offset = 0, double noise = 0) {
    std::vector<double> pixels;
    // The generator starts afresh from a fixed value in each call, so the same arguments give the
    // same picture and a failure can be repeated.
    uint32_t state = 12345;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // The ripple stays between 70 and 130, within the range of the part's own greys, so
            // brightness alone does not tell the part from its surroundings.
            double value = 100 + 30 * std::sin(x / 9.0) * std::cos(y / 13.0);
            // Integer division makes cells of 23 x 17 pixels; every fifth cell along a row or a
            // column is brighter by 40.
            if ((x / 23 + y / 17) % 5 == 0) value += 40;
            // Each placement overwrites what is there, so where two overlap the later one in the
            // list wins.
            for (const Placement& p : placements) {
                double sum = 0;
                int inside = 0;
                for (int j = 0; j < 4; ++j)
                    for (int i = 0; i < 4; ++i) {
                        // The sample offsets are -0.375, -0.125, 0.125 and 0.375, symmetrical
                        // about the pixel's whole coordinate. An uneven set would shift the drawn
                        // part away from the place the tests compare with.
                        const double v = Sample(p, x - 0.375 + i * 0.25, y - 0.375 + j * 0.25);
                        // The comma makes the sum and the count one statement, both under the
                        // condition.
                        if (v >= 0) sum += v, ++inside;
                    }
                // Only pixels wholly inside the square are replaced; those cut by its edge keep
                // the clutter. A part at x = 101.3 spans 77.3 to 125.3, so it fills columns 78 to
                // 124.
                if (inside == 16) value = sum / 16 * gain + offset;
            }
            // Unsigned arithmetic wraps modulo 2^32, which the generator relies on.
            state = state * 1664525u + 1013904223u;
            // Dropping the low 8 bits, the least random ones of such a generator, leaves 24 bits.
            // Divided by 2^24 they give a value from 0 up to but not including 1, so the noise
            // runs from -noise up to just below +noise.
            value += noise * ((state >> 8) / double(1 << 24) - 0.5) * 2;
            // Gain and offset can leave the grey range: the part's dot of 230 with gain 1.2 and
            // offset -15 comes to 261 and is cut to 255.
            pixels.push_back(std::clamp(value, 0.0, 255.0));
        }
    return pixels;
}

class Patterns : public VisionTest {
  protected:
    // The square covers the picture exactly: its outermost samples lie 23.875 from the centre,
    // within the half side of 24. No clutter is left in the template.
    ComPtr<IDispatch> Template(double (*shape)(double, double) = &Part) {
        const double centre = (kSide - 1) / 2.0;
        return MakeImage(0, kSide, kSide, Scene(kSide, kSide, {{shape, centre, centre, 0}}));
    }
    // The learned data stays with the image returned, so callers pass that same image to the match
    // calls. Mode 1 serves match mode 1, mode 2 serves match mode 2, and mode 0 serves both. A
    // failed learn is recorded as a test failure, but the image is still returned.
    ComPtr<IDispatch> Learned(long mode) {
        ComPtr<IDispatch> t = Template();
        EXPECT_EQ(Call(vision.Get(), "LearnPattern", {Variant(t.Get()), mode}).Long(), 0);
        return t;
    }
    // Sub-pixel accuracy is off in a fresh options object, so it is switched on here; tests of
    // whole-pixel placing switch it off again.
    ComPtr<IDispatch> MatchOptions(long mode, long matches = 1) {
        ComPtr<IDispatch> options = Create("RkTavoMatchPatternOptions");
        Put(options.Get(), "MatchMode", mode);
        Put(options.Get(), "NumMatchesRequested", matches);
        Put(options.Get(), "SubPixelAccuracy", true);
        return options;
    }
    ComPtr<IDispatch> Child(IDispatch* object, const char* name) { return AsObject(Get(object, name)); }
    // Indices start at 1, so the last valid index equals Count.
    ComPtr<IDispatch> Item(IDispatch* report, long index) { return AsObject(Call(report, "Item", {index})); }
    // X and Y are read from one Position object, which is released on return; the numbers are
    // copies and do not follow later changes to the match.
    std::pair<double, double> Position(IDispatch* item) {
        ComPtr<IDispatch> p = Child(item, "Position");
        return {Get(p.Get(), "X").Double(), Get(p.Get(), "Y").Double()};
    }
};

// Gives the shorter way round the circle, from 0 to 180, so that a match at 359.5 counts as half a
// degree from 0. Without it the checks near 0 degrees would see a difference of almost 360.
double AngleDifference(double a, double b) {
    const double d = std::fmod(std::fabs(a - b), 360.0);
    return std::min(d, 360.0 - d);
}

}  // namespace

TEST_F(Patterns, OptionTreesStartAtTheirDefaultsAndRefuseValuesOutOfRange) {
    ComPtr<IDispatch> learn = Create("RkTavoLearnPatternOptions");
    EXPECT_EQ(Get(learn.Get(), "LearnMode").Long(), 1);
    ComPtr<IDispatch> advanced = Child(learn.Get(), "AdvancedOptions");
    ComPtr<IDispatch> shift = Child(advanced.Get(), "ShiftOptions");
    ComPtr<IDispatch> rotation = Child(advanced.Get(), "RotationOptions");
    EXPECT_EQ(Get(shift.Get(), "InitialStepSize").Long(), 7);
    EXPECT_EQ(Get(rotation.Get(), "SearchStrategySupport").Long(), 2);
    EXPECT_EQ(Get(rotation.Get(), "InitialAngularAccuracy").Long(), 6);
    EXPECT_EQ(Get(rotation.Get(), "FinalAngularAccuracy").Long(), 1);
    EXPECT_EQ(Child(learn.Get(), "AdvancedOptions").Get(), advanced.Get());  // one face while it is held
    ComPtr<IDispatch> match = Create("RkTavoMatchPatternOptions");
    EXPECT_EQ(Get(match.Get(), "MatchMode").Long(), 1);
    EXPECT_EQ(Get(match.Get(), "MinimumContrast").Long(), 10);
    EXPECT_FALSE(Get(match.Get(), "SubPixelAccuracy").Bool());
    EXPECT_EQ(Get(match.Get(), "MinimumMatchScore").Double(), 800.0);
    EXPECT_EQ(Get(match.Get(), "NumMatchesRequested").Long(), 1);
    EXPECT_EQ(Get(Child(match.Get(), "RotationAngleRanges").Get(), "Count").Long(), 0);
    ComPtr<IDispatch> matchAdvanced = Child(match.Get(), "AdvancedOptions");
    EXPECT_EQ(Get(matchAdvanced.Get(), "SearchStrategy").Long(), 2);

    struct Case {
        IDispatch* object;
        const char* property;
        Variant value;
        // For a refusal this is the code expected from the put.
        SCODE expected;  // 0: accepted
    };
    // Every ordered comparison with NaN is false, so a check that only refuses values below a
    // limit would let it through. It therefore has cases of its own.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The cases run in order on shared objects, and accepted values stay in them. The object
    // pointers are borrowed: the loop must finish before learn, advanced and match are released
    // further down.
    const Case cases[] = {
        {learn.Get(), "LearnMode", 3L, 0},
        {learn.Get(), "LearnMode", 4L, kNotInEnumeration},
        {learn.Get(), "LearnMode", -1L, kNotInEnumeration},
        {rotation.Get(), "SearchStrategySupport", 0L, kNotInEnumeration},
        {rotation.Get(), "SearchStrategySupport", 4L, 0},
        {shift.Get(), "InitialStepSize", -3L, 0},  // stored unchanged; the library refuses it
        {match.Get(), "MatchMode", 3L, kNotInEnumeration},
        {match.Get(), "MinimumContrast", 0L, 0},
        {match.Get(), "MinimumContrast", -1L, kNotInEnumeration},
        {match.Get(), "MinimumMatchScore", -0.001, kNotInEnumeration},
        {match.Get(), "MinimumMatchScore", nan, kNotInEnumeration},
        {match.Get(), "MinimumMatchScore", 5000.0, 0},
        {matchAdvanced.Get(), "SubPixelTolerance", nan, kNotInEnumeration},
        {matchAdvanced.Get(), "SearchStrategy", 5L, kNotInEnumeration},
        {matchAdvanced.Get(), "InitialMatchListLength", -1L, kNotInEnumeration},
    };
    for (const Case& c : cases) EXPECT_EQ(TryPut(c.object, c.property, c.value).scode, c.expected) << c.property;
    EXPECT_EQ(Get(shift.Get(), "InitialStepSize").Long(), -3);
    // Any nonzero number counts as true here and reads back as a Boolean, not as the 5 that was
    // put.
    Put(match.Get(), "SubPixelAccuracy", 5L);
    EXPECT_TRUE(Get(match.Get(), "SubPixelAccuracy").Bool());

    // A child outlives its parent only as an empty face.
    learn = ComPtr<IDispatch>();
    // Both the root and the middle object must go before the read below; while either were held,
    // the check would not show what happens to a child left alone.
    advanced = ComPtr<IDispatch>();
    // The rotation object, a sibling, is still held at this point and does not keep the tree
    // alive. Invoke is used because a refusal is the expected outcome.
    EXPECT_EQ(Invoke(shift.Get(), "InitialStepSize", DISPATCH_PROPERTYGET, {}).scode, kInvalidArgument);
    match = ComPtr<IDispatch>();
    EXPECT_EQ(Invoke(matchAdvanced.Get(), "SearchStrategy", DISPATCH_PROPERTYGET, {}).scode, kInvalidArgument);
}

TEST_F(Patterns, AShiftedPartIsFoundUnderOtherBrightnessAndNoiseAndTheDecoyIsNot) {
    ComPtr<IDispatch> t = Learned(1);
    // Fractions of a pixel that differ on the two axes, so that rounding to whole pixels or
    // swapping x and y would fail the checks below.
    const double x = 101.3, y = 77.6;
    ComPtr<IDispatch> image =
        MakeImage(0, 240, 180, Scene(240, 180, {{&Part, x, y, 0}, {&Decoy, 180, 120, 0}}, 0.7, 40, 6));
    ComPtr<IDispatch> report = AsObject(Call(vision.Get(), "CreateRkTavoPatternMatchReport"));
    ASSERT_EQ(Call(vision.Get(), "MatchPattern2",
                   {Variant(image.Get()), Variant(t.Get()), Variant(MatchOptions(1, 3).Get()), Variant(report.Get())})
                  .Long(),
              0);
    // Three matches were requested, so the decoy was free to appear; a count of one shows it was
    // refused by its score and not by the limit.
    ASSERT_EQ(Get(report.Get(), "Count").Long(), 1);
    ComPtr<IDispatch> match = Item(report.Get(), 1);
    const auto found = Position(match.Get());
    EXPECT_NEAR(found.first, x, 0.25);
    EXPECT_NEAR(found.second, y, 0.25);
    // Match mode 1 only shifts the template, so the angle is exactly zero and needs no tolerance.
    EXPECT_EQ(Get(match.Get(), "Angle").Double(), 0.0);
    EXPECT_GT(Get(match.Get(), "Score").Double(), 900.0);
    // The corners lie half the template's side from its centre.
    const auto corners = PointCoordinates(Child(match.Get(), "BoundingPoints").Get());
    ASSERT_EQ(corners.size(), 4u);
    // Corner 0 is the top left one and corner 2 the one diagonally opposite, at the bottom right.
    EXPECT_NEAR(corners[0].first, found.first - kSide / 2.0, 1e-3);
    EXPECT_NEAR(corners[2].second, found.second + kSide / 2.0, 1e-3);
    // The first generation finds the same; a search rectangle that leaves the part out finds nothing.
    ComPtr<IDispatch> first = Create("RkTavoPatternMatchReport");
    ASSERT_EQ(Call(vision.Get(), "MatchPattern",
                   {Variant(image.Get()), Variant(t.Get()), Variant(MatchOptions(1).Get()), Variant(first.Get())})
                  .Long(),
              0);
    ASSERT_EQ(Get(first.Get(), "Count").Long(), 1);
    EXPECT_NEAR(Position(Item(first.Get(), 1).Get()).first, x, 0.25);
    ComPtr<IDispatch> right = Create("RkTavoRectangle");
    // The part ends at x = 125.3, left of this rectangle, while the decoy around x = 180 lies
    // inside it. The empty result below therefore also shows that the decoy is not taken when the
    // part is out of reach.
    Call(right.Get(), "Initialize", {140.0, 0.0, 1e10, 1e10});  // clipped to the image
    ASSERT_EQ(Call(vision.Get(), "MatchPattern",
                   {Variant(image.Get()), Variant(t.Get()), Variant(MatchOptions(1).Get()), Variant(first.Get()),
                    Variant(right.Get())})
                  .Long(),
              0);
    // The report held one match from the call before, so a count of zero shows that a search that
    // finds nothing empties it.
    EXPECT_EQ(Get(first.Get(), "Count").Long(), 0);
}

TEST_F(Patterns, ATurnedPartIsFoundAtAnyAngle) {
    ComPtr<IDispatch> t = Learned(0);
    // Two matches are requested so that the decoy could show up as the second one.
    ComPtr<IDispatch> options = MatchOptions(2, 2);
    ComPtr<IDispatch> report = Create("RkTavoPatternMatchReport");
    // The angles include no turn, a quarter turn and values in each quadrant. The decoy's angle
    // may pass 360, as with 344 + 40 = 384, which the sine and cosine take as 24.
    for (const double angle : {0.0, 17.5, 90.0, 181.0, 233.3, 344.0}) {
        const double x = 88.4, y = 92.7;
        // The centres are 69.7 pixels apart and the half diagonals add up to 67.9, so part and
        // decoy do not overlap at any angle.
        ComPtr<IDispatch> image =
            MakeImage(0, 200, 180, Scene(200, 180, {{&Part, x, y, angle}, {&Decoy, 150, 60, angle + 40}}, 1.2, -15, 4));
        ASSERT_EQ(Call(vision.Get(), "MatchPattern2",
                       {Variant(image.Get()), Variant(t.Get()), Variant(options.Get()), Variant(report.Get())})
                      .Long(),
                  0);
        ASSERT_EQ(Get(report.Get(), "Count").Long(), 1) << angle;
        ComPtr<IDispatch> match = Item(report.Get(), 1);
        const auto found = Position(match.Get());
        EXPECT_NEAR(found.first, x, 0.25) << angle;
        EXPECT_NEAR(found.second, y, 0.25) << angle;
        EXPECT_LT(AngleDifference(Get(match.Get(), "Angle").Double(), angle), 1.0) << angle;
    }
    // Angle ranges confine the search: the part at 90 degrees is not looked for between 200 and 260.
    ComPtr<IDispatch> ranges = Child(options.Get(), "RotationAngleRanges");
    // Add returns an object tied to the options: the limits put through it, here and again further
    // down, take effect in the next match without handing the range back.
    ComPtr<IDispatch> range = AsObject(Call(ranges.Get(), "Add"));
    Put(range.Get(), "Min", 200.0);
    Put(range.Get(), "Max", 260.0);
    ComPtr<IDispatch> upright = MakeImage(0, 200, 180, Scene(200, 180, {{&Part, 100, 90, 90}}));
    ASSERT_EQ(Call(vision.Get(), "MatchPattern2",
                   {Variant(upright.Get()), Variant(t.Get()), Variant(options.Get()), Variant(report.Get())})
                  .Long(),
              0);
    EXPECT_EQ(Get(report.Get(), "Count").Long(), 0);
    Put(range.Get(), "Min", 60.0);
    Put(range.Get(), "Max", 100.0);
    ASSERT_EQ(Call(vision.Get(), "MatchPattern2",
                   {Variant(upright.Get()), Variant(t.Get()), Variant(options.Get()), Variant(report.Get())})
                  .Long(),
              0);
    // The same picture, template and options now give the part, so the empty result before came
    // from the range alone.
    ASSERT_EQ(Get(report.Get(), "Count").Long(), 1);
    EXPECT_LT(AngleDifference(Get(Item(report.Get(), 1).Get(), "Angle").Double(), 90), 1.0);
}

TEST_F(Patterns, RefiningImprovesCoarseMatchesAndLeavesTheGivenReportAlone) {
    ComPtr<IDispatch> t = Learned(0);
    const double x = 70.37, y = 64.81, angle = 31.6;
    ComPtr<IDispatch> image = MakeImage(0, 150, 130, Scene(150, 130, {{&Part, x, y, angle}}));
    ComPtr<IDispatch> options = MatchOptions(2);
    // Switched off to get a coarse match to start from. The setting stays off for both refinements
    // below, which must still land within a quarter of a pixel.
    Put(options.Get(), "SubPixelAccuracy", false);
    ComPtr<IDispatch> coarse = Create("RkTavoPatternMatchReport");
    ASSERT_EQ(Call(vision.Get(), "MatchPattern2",
                   {Variant(image.Get()), Variant(t.Get()), Variant(options.Get()), Variant(coarse.Get())})
                  .Long(),
              0);
    ASSERT_EQ(Get(coarse.Get(), "Count").Long(), 1);
    // Moved off by a pixel and two degrees, the match is still brought back.
    ComPtr<IDispatch> start = Item(coarse.Get(), 1);
    // Writing through the item changes the record inside the coarse report, and that record is
    // what RefineMatches starts from.
    Put(Child(start.Get(), "Position").Get(), "X", x + 1.0);
    Put(start.Get(), "Angle", angle - 2.0);
    ComPtr<IDispatch> refined = Create("RkTavoPatternMatchReport");
    // Three blank records are put in first, so the count of one further down shows that the old
    // contents are replaced, not added to.
    Call(refined.Get(), "Add", {3L});
    ASSERT_EQ(Call(vision.Get(), "RefineMatches",
                   {Variant(image.Get()), Variant(t.Get()), Variant(options.Get()), Variant(coarse.Get()),
                    Variant(refined.Get())})
                  .Long(),
              0);
    EXPECT_EQ(Get(coarse.Get(), "Count").Long(), 1);
    EXPECT_NEAR(Position(start.Get()).first, x + 1.0, 1e-4);  // the given report is only read
    ASSERT_EQ(Get(refined.Get(), "Count").Long(), 1);
    const auto found = Position(Item(refined.Get(), 1).Get());
    EXPECT_NEAR(found.first, x, 0.25);
    EXPECT_NEAR(found.second, y, 0.25);
    EXPECT_LT(AngleDifference(Get(Item(refined.Get(), 1).Get(), "Angle").Double(), angle), 1.0);
    // A report may be refined into itself.
    ASSERT_EQ(Call(vision.Get(), "RefineMatches",
                   {Variant(image.Get()), Variant(t.Get()), Variant(options.Get()), Variant(coarse.Get()),
                    Variant(coarse.Get())})
                  .Long(),
              0);
    // The match is fetched from the report again after the call instead of being read through the
    // item taken before it. Here input and output were one report, so the start record had to be
    // read before it was overwritten.
    EXPECT_NEAR(Position(Item(coarse.Get(), 1).Get()).first, x, 0.25);
}

namespace {

// A figure of whole-pixel blocks that fits any size: an F with a dot inside a dark frame.
double BlockFigure(int x, int y, int width, int height) {
    // The frame is three pixels wide on each side: for a width of 31, columns 0 to 2 and 28 to 30.
    if (x < 3 || y < 3 || x > width - 4 || y > height - 4) return 40;
    const int right = width - 7, bottom = height - 6;
    // Unlike in Part, the order of tests matters, because the blocks overlap in small figures. At
    // 21 x 15, row 8 gives 200 for x = 3 and 4, 230 for the stem at 5 to 9, 200 for the middle bar
    // at 10 to 13 and 160 for x = 14, all that the dot has left in that row.
    if (x >= 5 && x <= 9 && y >= 5 && y <= bottom) return 230;
    if (y >= 5 && y <= 7 && x <= right) return 230;
    if (y >= height / 2 - 1 && y <= height / 2 + 1 && x <= width / 2 + 3) return 200;
    if (x >= right - 5 && x <= right && y >= bottom - 4 && y <= bottom) return 160;
    return 60;
}

// The figure copied with its top left corner at each place on a field of its frame's grey.
std::vector<double> BlockScene(int width, int height, int figureWidth, int figureHeight,
                               const std::vector<std::pair<int, int>>& corners) {
    // Field and frame share the grey 40, so the frame's outer border makes no edge in the picture.
    // Nothing checks the bounds when the figure is copied in: each corner plus the figure's size
    // must stay within the picture.
    std::vector<double> pixels(static_cast<size_t>(width) * height, 40);
    for (const auto& [left, top] : corners)
        for (int y = 0; y < figureHeight; ++y)
            for (int x = 0; x < figureWidth; ++x)
                pixels[static_cast<size_t>(top + y) * width + left + x] = BlockFigure(x, y, figureWidth, figureHeight);
    return pixels;
}

}  // namespace

TEST_F(Patterns, AnExactCopyLiesAtTheCentreOfThePixelsItCoversAndScoresFull) {
    // Odd and even sides, small enough for no reduced search and large enough for several; the places
    // have every mix of odd and even corners.
    const std::pair<int, int> sizes[] = {{31, 31}, {32, 32}, {33, 20}, {21, 15}, {64, 47}, {100, 75}};
    // The places must hold the largest figure, 100 x 75, in a picture of 260 x 200 without
    // overlap. The second then ends at column 230 and the third at row 195.
    const std::vector<std::pair<int, int>> corners = {{20, 30}, {131, 41}, {61, 121}};
    struct Way {
        const char* method;
        long matchMode;
        bool subPixel;
    };
    const Way ways[] = {{"MatchPattern", 1, false}, {"MatchPattern2", 1, false}, {"MatchPattern2", 1, true},
                        {"MatchPattern", 2, false}, {"MatchPattern2", 2, false}, {"MatchPattern2", 2, true}};
    for (const auto& [width, height] : sizes) {
        std::vector<double> figure;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) figure.push_back(BlockFigure(x, y, width, height));
        ComPtr<IDispatch> pattern = MakeImage(0, width, height, figure);
        // Mode 0 lets the one learned image serve both the shifting and the turning ways below.
        ASSERT_EQ(Call(vision.Get(), "LearnPattern", {Variant(pattern.Get()), 0L}).Long(), 0);
        ComPtr<IDispatch> image = MakeImage(0, 260, 200, BlockScene(260, 200, width, height, corners));
        for (const Way& way : ways) {
            const std::string what = std::to_string(width) + " x " + std::to_string(height) + " " + way.method +
                                     (way.matchMode == 2 ? " turning" : "") + (way.subPixel ? " sub-pixel" : "");
            ComPtr<IDispatch> options = MatchOptions(way.matchMode, 3);
            Put(options.Get(), "SubPixelAccuracy", way.subPixel);
            Put(options.Get(), "MinimumMatchScore", 500.0);
            ComPtr<IDispatch> report = Create("RkTavoPatternMatchReport");
            ASSERT_EQ(
                Call(vision.Get(), way.method,
                     {Variant(image.Get()), Variant(pattern.Get()), Variant(options.Get()), Variant(report.Get())})
                    .Long(),
                0);
            ASSERT_EQ(Get(report.Get(), "Count").Long(), 3) << what;
            // Without sub-pixel accuracy an exact copy must be placed on its true centre, half
            // pixels included; with it, the fitted position may stray by a fiftieth of a pixel.
            const double tolerance = way.subPixel ? 0.02 : 1e-4;
            for (const auto& [left, top] : corners) {
                // The centre is the mean of the first and last pixel covered: at left = 20 a width
                // of 31 gives 35 and a width of 32 gives 35.5.
                const double x = left + (width - 1) / 2.0, y = top + (height - 1) / 2.0;
                ComPtr<IDispatch> match;
                // The order of equally good matches is not relied on, so the one near this copy is
                // looked up. The copies lie about 100 pixels apart, so a match within 3 pixels can
                // belong to only one of them.
                for (long i = 1; i <= 3 && !match; ++i) {
                    ComPtr<IDispatch> item = Item(report.Get(), i);
                    const auto at = Position(item.Get());
                    if (std::hypot(at.first - x, at.second - y) < 3) match = item;
                }
                // Stops the test here, since the lines below would use an empty pointer.
                ASSERT_TRUE(match) << what << " at " << left << ", " << top;
                const auto found = Position(match.Get());
                EXPECT_NEAR(found.first, x, tolerance) << what << " at " << left << ", " << top;
                EXPECT_NEAR(found.second, y, tolerance) << what << " at " << left << ", " << top;
                EXPECT_LT(AngleDifference(Get(match.Get(), "Angle").Double(), 0), 0.25) << what;
                EXPECT_GT(Get(match.Get(), "Score").Double(), 999.0) << what << " at " << left << ", " << top;
                // The corners are the outer edges of the pixels covered.
                const auto points = PointCoordinates(Child(match.Get(), "BoundingPoints").Get());
                ASSERT_EQ(points.size(), 4u);
                // Pixel centres are whole numbers, so the outer edge lies half a pixel further
                // out: a copy at left = 20 with width 31 runs from 19.5 to 50.5.
                EXPECT_NEAR(points[0].first, left - 0.5, 0.05) << what;
                EXPECT_NEAR(points[0].second, top - 0.5, 0.05) << what;
                EXPECT_NEAR(points[2].first, left + width - 0.5, 0.05) << what;
                EXPECT_NEAR(points[2].second, top + height - 0.5, 0.05) << what;
            }
        }
        // A match moved off the copy is brought back to it, on the pixel lattice as in between.
        ComPtr<IDispatch> options = MatchOptions(1, 1);
        ComPtr<IDispatch> given = Create("RkTavoPatternMatchReport");
        // The start is built by hand with no search before it, so refinement is shown to need only
        // a record with a position.
        ComPtr<IDispatch> start = AsObject(Call(given.Get(), "Add"));
        const double x = corners[1].first + (width - 1) / 2.0, y = corners[1].second + (height - 1) / 2.0;
        // Position is fetched twice, for X and for Y; both objects write to the same record.
        Put(Child(start.Get(), "Position").Get(), "X", x + 0.7);
        Put(Child(start.Get(), "Position").Get(), "Y", y - 0.6);
        ComPtr<IDispatch> refined = Create("RkTavoPatternMatchReport");
        ASSERT_EQ(Call(vision.Get(), "RefineMatches",
                       {Variant(image.Get()), Variant(pattern.Get()), Variant(options.Get()), Variant(given.Get()),
                        Variant(refined.Get())})
                      .Long(),
                  0);
        ASSERT_EQ(Get(refined.Get(), "Count").Long(), 1);
        const auto found = Position(Item(refined.Get(), 1).Get());
        EXPECT_NEAR(found.first, x, 0.02) << width << " x " << height;
        EXPECT_NEAR(found.second, y, 0.02) << width << " x " << height;
        // A record fresh from Add has a score of 0, so this score must come from the refinement
        // itself.
        EXPECT_GT(Get(Item(refined.Get(), 1).Get(), "Score").Double(), 999.0) << width << " x " << height;
    }
}

TEST_F(Patterns, TheLearnedTemplateTravelsWithCopiesAndIsRemovedByKind) {
    ComPtr<IDispatch> t = Learned(1);
    EXPECT_TRUE(Get(t.Get(), "IsGrayscaleTemplate").Bool());
    ComPtr<IDispatch> copy = NewImage();
    // The target starts as a new image that has learned nothing; the copy alone must bring the
    // template data along with the pixels.
    Call(vision.Get(), "Copy", {Variant(t.Get()), Variant(copy.Get())});
    EXPECT_TRUE(Get(copy.Get(), "IsGrayscaleTemplate").Bool());
    ComPtr<IDispatch> image = MakeImage(0, 120, 100, Scene(120, 100, {{&Part, 60, 50, 0}}));
    ComPtr<IDispatch> report = Create("RkTavoPatternMatchReport");
    // The match gets the copy, not the image that was learned, so it works only if the data really
    // came across and not just the flag.
    ASSERT_EQ(Call(vision.Get(), "MatchPattern",
                   {Variant(image.Get()), Variant(copy.Get()), Variant(MatchOptions(1).Get()), Variant(report.Get())})
                  .Long(),
              0);
    EXPECT_EQ(Get(report.Get(), "Count").Long(), 1);
    // Comes last because the match above needs the template data that this call takes away.
    Call(copy.Get(), "RemoveVisionInfo", {4L});
    EXPECT_FALSE(Get(copy.Get(), "IsGrayscaleTemplate").Bool());
}

TEST_F(Patterns, BadInputAndTemplatesNotLearnedForTheModeAreRefusedWithCodes) {
    // With this off, a failure comes back as a negative result, which the checks below compare,
    // and not as an error of the call.
    Put(vision.Get(), "ExceptionOnError", false);
    ComPtr<IDispatch> image = MakeImage(0, 120, 100, Scene(120, 100, {{&Part, 60, 50, 0}}));
    ComPtr<IDispatch> report = Create("RkTavoPatternMatchReport");
    // Two blank records serve as a mark: if they are still there after the refused matches, the
    // report was not touched.
    Call(report.Get(), "Add", {2L});
    // Image and report are shared by all calls through the references. The pointers passed in may
    // come from temporaries, which live until the end of the statement that makes the call.
    auto match = [&](IDispatch* pattern, IDispatch* options) {
        return Call(vision.Get(), "MatchPattern2",
                    {Variant(image.Get()), Variant(pattern), Variant(options), Variant(report.Get())})
            .Long();
    };
    ComPtr<IDispatch> shiftOnly = Learned(1), rotationOnly = Learned(2);
    // A template without rotation data gives -30233 in the turning mode; one without shift data,
    // or one not learned at all, gives -30232 in the shifting mode.
    EXPECT_EQ(match(shiftOnly.Get(), MatchOptions(2).Get()), -30233);
    EXPECT_EQ(match(rotationOnly.Get(), MatchOptions(1).Get()), -30232);
    EXPECT_EQ(match(Template().Get(), MatchOptions(1).Get()), -30232);  // never learned
    EXPECT_EQ(Get(report.Get(), "Count").Long(), 2);                    // as the library left it
    // A flat template, one larger than the image, a range upside down, a negative learning step.
    ComPtr<IDispatch> flat = MakeImage(0, 20, 20, std::vector<double>(400, 90));
    EXPECT_LT(Call(vision.Get(), "LearnPattern", {Variant(flat.Get())}).Long(), 0);
    // Clutter only, 30 pixels on a side, so a template of 48 cannot fit at any place.
    ComPtr<IDispatch> small = MakeImage(0, 30, 30, Scene(30, 30, {}));
    EXPECT_LT(
        Call(vision.Get(), "MatchPattern2",
             {Variant(small.Get()), Variant(shiftOnly.Get()), Variant(MatchOptions(1).Get()), Variant(report.Get())})
            .Long(),
        0);
    ComPtr<IDispatch> upsideDown = MatchOptions(2);
    // The collection is a temporary and is released after this line; the range still belongs to
    // the options and carries the limits put below.
    ComPtr<IDispatch> range = AsObject(Call(Child(upsideDown.Get(), "RotationAngleRanges").Get(), "Add"));
    Put(range.Get(), "Min", 50.0);
    Put(range.Get(), "Max", 10.0);
    EXPECT_LT(match(Learned(0).Get(), upsideDown.Get()), 0);
    ComPtr<IDispatch> learn = Create("RkTavoLearnPatternOptions");
    // The put itself succeeds, as negative steps are stored unchanged; the refusal comes only when
    // LearnPattern2 uses the options.
    Put(Child(Child(learn.Get(), "AdvancedOptions").Get(), "ShiftOptions").Get(), "InitialStepSize", -1L);
    EXPECT_LT(Call(vision.Get(), "LearnPattern2", {Variant(Template().Get()), Variant(learn.Get())}).Long(), 0);
    // The same options object is accepted here, so the negative step that stops LearnPattern2 has
    // no effect on LearnPattern.
    EXPECT_EQ(Call(vision.Get(), "LearnPattern", {Variant(Template().Get()), Variant(learn.Get())}).Long(), 0);
    // A learn mode given as text: the template is then learned for rotation only.
    ComPtr<IDispatch> byText = Template();
    EXPECT_EQ(Call(vision.Get(), "LearnPattern", {Variant(byText.Get()), "2"}).Long(), 0);
    EXPECT_EQ(match(byText.Get(), MatchOptions(1).Get()), -30232);
    EXPECT_EQ(match(byText.Get(), MatchOptions(2).Get()), 0);
    // Arguments are checked before the library is called.
    Put(vision.Get(), "ExceptionOnError", true);
    // The report stands in the place of the options. It is a valid object of the wrong class, so
    // the call runs and fails with an error whose text names the class wanted.
    const CallResult wrong =
        Try(vision.Get(), "MatchPattern",
            {Variant(image.Get()), Variant(shiftOnly.Get()), Variant(report.Get()), Variant(report.Get())});
    EXPECT_EQ(wrong.scode, kInvalidArgument);
    EXPECT_NE(wrong.description.find("RkTavoMatchPatternOptions"), std::string::npos) << wrong.description;
    // A plain number where the search rectangle belongs is not an object at all. That is refused
    // by the result of the call itself, hr, and not by an scode inside an exception as above.
    EXPECT_EQ(
        Try(vision.Get(), "MatchPattern",
            {Variant(image.Get()), Variant(shiftOnly.Get()), Variant(MatchOptions(1).Get()), Variant(report.Get()), 5L})
            .hr,
        DISP_E_TYPEMISMATCH);
}

TEST_F(Patterns, ReportItemsAreViewsOfTheirRecords) {
    ComPtr<IDispatch> report = Create("RkTavoPatternMatchReport");
    EXPECT_EQ(Try(report.Get(), "Add", {0L}).scode, kInvalidArgument);
    ComPtr<IDispatch> first = AsObject(Call(report.Get(), "Add", {3L}));
    EXPECT_EQ(Get(first.Get(), "Score").Double(), 0.0);
    EXPECT_EQ(Get(Child(first.Get(), "BoundingPoints").Get(), "Count").Long(), 0);
    // The item is a temporary, so the angle can be read again later only if it was written into
    // the report's record. The value is not brought into 0 to 360 either.
    Put(Item(report.Get(), 2).Get(), "Angle", -725.5);  // stored unchanged
    Put(Child(Item(report.Get(), 3).Get(), "Position").Get(), "X", 4.5);
    // The later records move up by one: what was 2 is now 1 and what was 3 is now 2, each with the
    // value put before.
    Call(report.Get(), "Remove", {1L});
    EXPECT_EQ(Get(Item(report.Get(), 1).Get(), "Angle").Double(), -725.5);
    EXPECT_EQ(Position(Item(report.Get(), 2).Get()).first, 4.5);
    // Taken before the report is emptied, so that an item whose record has gone can be asked for
    // its angle.
    ComPtr<IDispatch> last = Item(report.Get(), 2);
    Call(report.Get(), "RemoveAll");
    EXPECT_EQ(Invoke(last.Get(), "Angle", DISPATCH_PROPERTYGET, {}).scode, kInvalidArgument);
}

TEST_F(Patterns, CopiesShiftedBetweenPixelsArePlacedWithinATenthOfAPixel) {
    // The part drawn about a place between pixels, each pixel the mean of 8 x 8 samples of it, on its
    // own field and free of noise.
    auto draw = [](int side, double cx, double cy) {
        std::vector<double> pixels;
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                double sum = 0;
                // The offsets run from -0.4375 to 0.4375 in steps of an eighth, symmetrical about
                // the pixel. Part returns its field grey of 70 everywhere outside its figures, so
                // no square edge or clutter appears in the picture.
                for (int j = 0; j < 8; ++j)
                    for (int i = 0; i < 8; ++i) sum += Part(x - cx - 0.4375 + i * 0.125, y - cy - 0.4375 + j * 0.125);
                pixels.push_back(sum / 64);
            }
        return pixels;
    };
    ComPtr<IDispatch> pattern = MakeImage(0, kSide, kSide, draw(kSide, (kSide - 1) / 2.0, (kSide - 1) / 2.0));
    ASSERT_EQ(Call(vision.Get(), "LearnPattern", {Variant(pattern.Get()), 0L}).Long(), 0);
    std::vector<std::pair<double, double>> shifts;
    for (int k = 0; k <= 9; ++k) {
        const double d = k / 10.0;
        // Each step adds a shift along x, along y, along the diagonal and along the line where
        // both add up to 0.9; d = 0.3 gives (0.3, 0), (0, 0.3), (0.3, 0.3) and (0.3, 0.6).
        shifts.insert(shifts.end(), {{d, 0}, {0, d}, {d, d}, {d, 0.9 - d}});
    }
    double worst = 0;
    for (const auto& [dx, dy] : shifts) {
        const std::string what = std::to_string(dx) + ", " + std::to_string(dy);
        // The template's centre lies on a half pixel, 23.5, and this one on whole pixels plus the
        // shift. So even a shift of 0 puts the copy half a pixel off the template's lattice, and
        // on each axis the two agree at 0.5.
        ComPtr<IDispatch> image = MakeImage(0, 90, 90, draw(90, 44 + dx, 45 + dy));
        ComPtr<IDispatch> report = Create("RkTavoPatternMatchReport");
        ASSERT_EQ(
            Call(vision.Get(), "MatchPattern2",
                 {Variant(image.Get()), Variant(pattern.Get()), Variant(MatchOptions(1).Get()), Variant(report.Get())})
                .Long(),
            0);
        ASSERT_EQ(Get(report.Get(), "Count").Long(), 1) << what;
        const auto found = Position(Item(report.Get(), 1).Get());
        const double error = std::hypot(found.first - (44 + dx), found.second - (45 + dy));
        // A miss does not stop the loop, so all shifts are tried and the worst error covers the
        // whole set.
        EXPECT_LE(error, 0.1) << what << ": " << found.first << ", " << found.second;
        worst = std::max(worst, error);
    }
    // Printed even when the test passes, so that a loss of accuracy shows before it reaches the
    // limit of 0.1.
    std::printf("worst sub-pixel match error: %.4f\n", worst);
}
