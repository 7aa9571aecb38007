// Colour pattern matching through the vision control: figures of one shape and lightness told apart
// by their colour, ignored spectra, and the colour options.
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "tests/vision/core/vision_fixture.h"

using namespace test;
using namespace vision_test;

namespace {

// The constant is unsigned as written, so it is cast to the signed SCODE for comparing.
// Out-of-range numbers raise this code too, not just bad enumeration values: the table in the last
// test expects it for a score of -0.5.
constexpr SCODE kNotInEnumeration = static_cast<SCODE>(0x800A017C);
constexpr SCODE kInvalidArgument = static_cast<SCODE>(0x800A0005);
constexpr int kSide = 40;

// Red sits in the lowest byte and blue in the third: Rgb(110, 30, 30) is 110 + 7680 + 1966080 =
// 1973870. A double holds every such value exactly, so colours can share the pixel vector type
// used for grey pictures.
double Rgb(int r, int g, int b) { return r + g * 256.0 + b * 65536.0; }
// Of one lightness (70), in the HSL sense.
const double kRed = Rgb(110, 30, 30), kGreen = Rgb(30, 110, 30);

// A figure about its centre: a field of its colour with a light disc and a dark bar.
double Figure(double u, double v, double colour) {
    // The disc lies up and left of the centre and the bar down and right, so the figure does not
    // look the same after a quarter or half turn. The two do not overlap (u stays below -1 in the
    // disc and above 2 in the bar), so the order of the tests does not matter.
    if (std::hypot(u + 7, v + 6) < 6) return Rgb(220, 220, 220);
    if (u > 2 && u < 16 && v > 6 && v < 12) return Rgb(20, 20, 20);
    return colour;
}

// The centre is in pixel coordinates and may fall between pixels, as in a template, where it is
// 19.5.
struct Placed {
    double x, y, colour;
};

// Grey stripes with the figures on them.
std::vector<double> Scene(int width, int height, const std::vector<Placed>& figures) {
    std::vector<double> pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Integer division makes cells 11 wide and 7 high whose light ones step diagonally: at
            // x = 22, y = 7 the sum is 2 + 1 = 3, so the pixel is 150.
            const int grey = (x / 11 + y / 7) % 3 == 0 ? 150 : 120;
            double value = Rgb(grey, grey, grey);
            for (const Placed& f : figures) {
                const double u = x - f.x, v = y - f.y;
                // The limit is 19.5. Round a centre of 19.5 this takes in pixels 0 to 39, so a
                // template shows no stripes at all; round a centre of 50 it takes in 31 to 69,
                // which is 39 pixels. Where figures overlap, the later one in the list wins.
                if (std::fabs(u) <= kSide / 2.0 - 0.5 && std::fabs(v) <= kSide / 2.0 - 0.5)
                    value = Figure(u, v, f.colour);
            }
            // Pixels go in row by row, so the one at (x, y) ends up at index y * width + x.
            pixels.push_back(value);
        }
    return pixels;
}

// The helpers build new images, options and reports on each call, so settings pass from one match
// to the next only through objects a test keeps itself.
class ColorPatterns : public VisionTest {
  protected:
    ComPtr<IDispatch> Template(double colour) {
        const double centre = (kSide - 1) / 2.0;
        return MakeImage(4, kSide, kSide, Scene(kSide, kSide, {{centre, centre, colour}}));
    }
    // The figures cover columns 31 to 69 and 121 to 159, well apart, so the X of a match is enough
    // to tell which one was found.
    ComPtr<IDispatch> SearchImage() {
        return MakeImage(4, 200, 100, Scene(200, 100, {{50.0, 50.0, kRed}, {140.0, 45.0, kGreen}}));
    }
    // Returns the X of each match in report order. The pattern must have been through
    // LearnColorPattern first, otherwise the call returns an error code and the expectation of 0
    // fails.
    std::vector<double> FoundX(IDispatch* pattern, IDispatch* options) {
        ComPtr<IDispatch> report = Create("RkTavoPatternMatchReport");
        EXPECT_EQ(Call(vision.Get(), "MatchColorPattern",
                       {Variant(SearchImage().Get()), Variant(pattern), Variant(options), Variant(report.Get())})
                      .Long(),
                  0);
        std::vector<double> xs;
        // Report items are numbered from 1, so the loop runs up to and including Count.
        for (long i = 1; i <= Get(report.Get(), "Count").Long(); ++i) {
            ComPtr<IDispatch> item = AsObject(Call(report.Get(), "Item", {i}));
            xs.push_back(Get(AsObject(Get(item.Get(), "Position")).Get(), "X").Double());
        }
        return xs;
    }
    // Settings other than the number of matches keep their defaults, among them the minimum score
    // of 800 that shuts out a figure of the wrong colour.
    ComPtr<IDispatch> MatchOptions(long matches) {
        ComPtr<IDispatch> options = Create("RkTavoMatchColorPatternOptions");
        Put(options.Get(), "NumMatchesRequested", matches);
        return options;
    }
};

}  // namespace

TEST_F(ColorPatterns, FiguresOfOneShapeAndLightnessAreToldApartByColour) {
    ComPtr<IDispatch> learn = AsObject(Call(vision.Get(), "CreateRkTavoLearnColorPatternOptions"));
    ComPtr<IDispatch> red = Template(kRed), green = Template(kGreen);
    // Learning stores its result in the template image itself, which is why the same image is
    // passed on as the pattern later.
    ASSERT_EQ(Call(vision.Get(), "LearnColorPattern", {Variant(red.Get()), Variant(learn.Get())}).Long(), 0);
    ASSERT_EQ(Call(vision.Get(), "LearnColorPattern", {Variant(green.Get()), Variant(learn.Get())}).Long(), 0);
    EXPECT_TRUE(Get(red.Get(), "IsColorTemplate").Bool());
    // Three matches are asked for although the scene holds two figures, so a count of one comes
    // from the scores and not from the limit.
    ComPtr<IDispatch> options = MatchOptions(3);
    const std::vector<double> reds = FoundX(red.Get(), options.Get());
    ASSERT_EQ(reds.size(), 1u);
    EXPECT_NEAR(reds[0], 50.0, 0.5);
    const std::vector<double> greens = FoundX(green.Get(), options.Get());
    ASSERT_EQ(greens.size(), 1u);
    EXPECT_NEAR(greens[0], 140.0, 0.5);
    // By shape alone both are found; by colour alone, with the weight of colour nil, too.
    Put(options.Get(), "FeatureMode", 2L);
    EXPECT_EQ(FoundX(red.Get(), options.Get()).size(), 2u);
    // The options object keeps what was put into it, so the mode has to go back to 0 before the
    // weight is tried on its own.
    Put(options.Get(), "FeatureMode", 0L);
    Put(options.Get(), "ColorScoreWeight", 0.0);
    EXPECT_EQ(FoundX(red.Get(), options.Get()).size(), 2u);
}

// Blocks of full colour on grey, all of one lightness: only their colourfulness and hue show them.
struct Block {
    // Whole pixels, with left and top inclusive: a block 8 wide at left 3 covers columns 3 to 10.
    int left, top, width, height;
    double colour;
};
// Nothing is clipped: a block must lie wholly inside the picture, or the index runs into a
// neighbouring row or past the end of the vector. Later blocks paint over earlier ones.
std::vector<double> Blocks(int width, int height, const std::vector<Block>& blocks) {
    std::vector<double> pixels(static_cast<size_t>(width) * height, Rgb(128, 128, 128));
    for (const Block& b : blocks)
        for (int y = b.top; y < b.top + b.height; ++y)
            for (int x = b.left; x < b.left + b.width; ++x) pixels[static_cast<size_t>(y) * width + x] = b.colour;
    return pixels;
}
// With its corner at (0, 0) the figure has blocks in columns 3 to 10 and 12 to 17, leaving one
// grey column between them and a grey margin inside a 20-pixel square. The unequal blocks make a
// turned figure differ from an upright one.
std::vector<Block> BlockFigure(int x, int y, double first, double second) {
    return {{x + 3, y + 3, 8, 14, first}, {x + 12, y + 5, 6, 6, second}};
}

TEST_F(ColorPatterns, BlocksOfOneLightnessAreFoundWhereTheyLieAndAnExactCopyScoresFull) {
    const double red = Rgb(255, 0, 0), blue = Rgb(0, 0, 255), green = Rgb(0, 255, 0), yellow = Rgb(255, 255, 0);
    ComPtr<IDispatch> pattern = MakeImage(4, 20, 20, Blocks(20, 20, BlockFigure(0, 0, red, blue)));
    // Drawn separately and never learned, so it is searched as an ordinary picture whose pixels
    // equal those of the pattern.
    ComPtr<IDispatch> copy = MakeImage(4, 20, 20, Blocks(20, 20, BlockFigure(0, 0, red, blue)));
    std::vector<Block> scene = BlockFigure(40, 20, red, blue);
    for (const Block& b : BlockFigure(70, 5, green, yellow)) scene.push_back(b);
    ComPtr<IDispatch> search = MakeImage(4, 100, 60, Blocks(100, 60, scene));
    ComPtr<IDispatch> learn = Create("RkTavoLearnColorPatternOptions");
    ASSERT_EQ(Call(vision.Get(), "LearnColorPattern", {Variant(pattern.Get()), Variant(learn.Get())}).Long(), 0);
    ComPtr<IDispatch> options = Create("RkTavoMatchColorPatternOptions");
    ComPtr<IDispatch> report = Create("RkTavoPatternMatchReport");
    // Options and report are captured by reference: a Put between calls affects the next match,
    // and the same report is filled each time. The counts expected below hold only if a match
    // replaces the earlier results.
    auto match = [&](IDispatch* image, std::vector<Variant> extra = {}) {
        std::vector<Variant> arguments{Variant(image), Variant(pattern.Get()), Variant(options.Get()),
                                       Variant(report.Get())};
        // Any extra arguments follow the report; the search rectangle is passed this way.
        for (Variant& v : extra) arguments.push_back(std::move(v));
        EXPECT_EQ(Call(vision.Get(), "MatchColorPattern", arguments).Long(), 0);
        std::vector<std::vector<double>> found;  // x, y, score
        for (long i = 1; i <= Get(report.Get(), "Count").Long(); ++i) {
            ComPtr<IDispatch> item = AsObject(Call(report.Get(), "Item", {i}));
            ComPtr<IDispatch> at = AsObject(Get(item.Get(), "Position"));
            found.push_back(
                {Get(at.Get(), "X").Double(), Get(at.Get(), "Y").Double(), Get(item.Get(), "Score").Double()});
        }
        return found;
    };
    // With the default options the figure is found at its centre, as grayscale matching places it.
    std::vector<std::vector<double>> found = match(search.Get());
    ASSERT_EQ(found.size(), 1u);
    // The corner is at (40, 20) and the side is 20, so the centre is 40 + 19 / 2 = 49.5 across and
    // 20 + 9.5 = 29.5 down.
    EXPECT_NEAR(found[0][0], 49.5, 0.5);
    EXPECT_NEAR(found[0][1], 29.5, 0.5);
    // The rectangle covers columns 35 to 64 and rows 15 to 44, which holds the whole first figure.
    // The position is still counted from the corner of the image: 49.5, not 14.5.
    found = match(search.Get(), {Variant(Call(vision.Get(), "MakeRectangle", {35L, 15L, 30L, 30L}))});
    ASSERT_EQ(found.size(), 1u);
    EXPECT_NEAR(found[0][0], 49.5, 0.5);
    // An exact copy scores full whatever the features compared.
    Put(options.Get(), "MinimumMatchScore", 0.0);
    for (long mode : {0L, 1L, 2L}) {
        Put(options.Get(), "FeatureMode", mode);
        found = match(copy.Get());
        ASSERT_EQ(found.size(), 1u) << mode;
        EXPECT_NEAR(found[0][0], 9.5, 0.5) << mode;
        EXPECT_NEAR(found[0][1], 9.5, 0.5) << mode;
        EXPECT_GE(found[0][2], 990.0) << mode;
    }
    // Two matches asked for with no least score: the better one comes first, the one of other colours
    // (only its grey in common) after.
    Put(options.Get(), "FeatureMode", 0L);
    // The minimum score is still 0 from above. Under the default of 800 the second figure might
    // not be reported at all.
    Put(options.Get(), "NumMatchesRequested", 2L);
    found = match(search.Get());
    ASSERT_EQ(found.size(), 2u);
    EXPECT_NEAR(found[0][0], 49.5, 0.5);
    EXPECT_NEAR(found[0][1], 29.5, 0.5);
    EXPECT_GE(found[0][2], 990.0);
    // The green and yellow figure has its corner at (70, 5), which puts its centre at (79.5,
    // 14.5).
    EXPECT_NEAR(found[1][0], 79.5, 0.5);
    EXPECT_NEAR(found[1][1], 14.5, 0.5);
    EXPECT_LT(found[1][2], 900.0);
}

TEST_F(ColorPatterns, AnExactCopyLiesAtTheCentreOfThePixelsItCoversWhateverItsSize) {
    // Sides odd and even, large enough for the search to start on a reduced picture; corners of every
    // parity.
    const double red = Rgb(255, 0, 0), blue = Rgb(0, 0, 255);
    // The largest figures, 45 wide or 40 high, stay inside the 240 x 100 scene from each of these
    // corners and do not touch one another.
    const std::pair<int, int> corners[] = {{20, 30}, {111, 41}, {171, 20}};
    ComPtr<IDispatch> learn = Create("RkTavoLearnColorPatternOptions");
    // One learning under this mode serves both match modes tried below; the default LearnMode is
    // 1.
    Put(learn.Get(), "LearnMode", 0L);
    ComPtr<IDispatch> options = Create("RkTavoMatchColorPatternOptions");
    Put(options.Get(), "NumMatchesRequested", 3L);
    ComPtr<IDispatch> report = Create("RkTavoPatternMatchReport");
    for (const auto& [width, height] : {std::pair{37, 37}, std::pair{40, 40}, std::pair{45, 38}}) {
        // Sizes follow from integer division. For 37 x 37 the red block covers columns 3 to 14 and
        // the blue one columns 18 to 29, so they stay apart and the figure has no symmetry to make
        // its place ambiguous.
        auto figure = [&](int left, int top) {
            return std::vector<Block>{{left + 3, top + 3, width / 3, height - 6, red},
                                      {left + width / 2, top + 5, width / 3, height / 3, blue}};
        };
        ComPtr<IDispatch> pattern = MakeImage(4, width, height, Blocks(width, height, figure(0, 0)));
        ASSERT_EQ(Call(vision.Get(), "LearnColorPattern", {Variant(pattern.Get()), Variant(learn.Get())}).Long(), 0);
        std::vector<Block> scene;
        for (const auto& [left, top] : corners)
            for (const Block& b : figure(left, top)) scene.push_back(b);
        ComPtr<IDispatch> search = MakeImage(4, 240, 100, Blocks(240, 100, scene));
        for (const long mode : {1L, 2L}) {
            const std::string what =
                std::to_string(width) + " x " + std::to_string(height) + " mode " + std::to_string(mode);
            Put(options.Get(), "MatchMode", mode);
            ASSERT_EQ(
                Call(vision.Get(), "MatchColorPattern",
                     {Variant(search.Get()), Variant(pattern.Get()), Variant(options.Get()), Variant(report.Get())})
                    .Long(),
                0);
            // Stops the test on a wrong count, because the loop below reads items 1 to 3 without
            // asking again.
            ASSERT_EQ(Get(report.Get(), "Count").Long(), 3) << what;
            for (const auto& [left, top] : corners) {
                // The centre is the mean of the first and last pixel covered: from left 20, a
                // width of 37 gives 38.0 and a width of 40 gives 39.5.
                const double x = left + (width - 1) / 2.0, y = top + (height - 1) / 2.0;
                bool found = false;
                for (long i = 1; i <= 3; ++i) {
                    ComPtr<IDispatch> item = AsObject(Call(report.Get(), "Item", {i}));
                    ComPtr<IDispatch> at = AsObject(Get(item.Get(), "Position"));
                    // Copies are paired with corners by distance, so their order in the report
                    // does not matter. The 3 pixels only select the item, the corners being over
                    // 60 apart; the accuracy demanded is the 1e-4 below.
                    if (std::hypot(Get(at.Get(), "X").Double() - x, Get(at.Get(), "Y").Double() - y) > 3) continue;
                    found = true;
                    EXPECT_NEAR(Get(at.Get(), "X").Double(), x, 1e-4) << what << " at " << left << ", " << top;
                    EXPECT_NEAR(Get(at.Get(), "Y").Double(), y, 1e-4) << what << " at " << left << ", " << top;
                    EXPECT_GE(Get(item.Get(), "Score").Double(), 990.0) << what << " at " << left << ", " << top;
                }
                // Catches a report that has three items but places two of them on the same copy,
                // which the count alone would let through.
                EXPECT_TRUE(found) << what << " at " << left << ", " << top;
            }
        }
    }
}

TEST_F(ColorPatterns, FiguresTurnedOrOfHueAloneArePlaced) {
    const double red = Rgb(255, 0, 0), blue = Rgb(0, 0, 255);
    ComPtr<IDispatch> learn = Create("RkTavoLearnColorPatternOptions");
    Put(learn.Get(), "LearnMode", 0L);
    ComPtr<IDispatch> options = Create("RkTavoMatchColorPatternOptions");
    ComPtr<IDispatch> report = Create("RkTavoPatternMatchReport");
    // Learns the pattern, matches it and returns x, y, angle and score of the first item. The
    // checks are EXPECT because ASSERT returns without a value, which a lambda returning a vector
    // cannot do.
    auto best = [&](IDispatch* search, IDispatch* pattern) {
        EXPECT_EQ(Call(vision.Get(), "LearnColorPattern", {Variant(pattern), Variant(learn.Get())}).Long(), 0);
        EXPECT_EQ(Call(vision.Get(), "MatchColorPattern",
                       {Variant(search), Variant(pattern), Variant(options.Get()), Variant(report.Get())})
                      .Long(),
                  0);
        EXPECT_EQ(Get(report.Get(), "Count").Long(), 1);
        ComPtr<IDispatch> item = AsObject(Call(report.Get(), "Item", {1L}));
        ComPtr<IDispatch> at = AsObject(Get(item.Get(), "Position"));
        return std::vector<double>{Get(at.Get(), "X").Double(), Get(at.Get(), "Y").Double(),
                                   Get(item.Get(), "Angle").Double(), Get(item.Get(), "Score").Double()};
    };
    // The block figure turned a quarter counter-clockwise, whole pixels mapped: a block (l, t, w, h) of
    // the 20-pixel figure goes to (t, 20 - l - w, h, w).
    std::vector<Block> turned;
    for (const Block& b : BlockFigure(0, 0, red, blue))
        turned.push_back({30 + b.top, 20 + 20 - b.left - b.width, b.height, b.width, b.colour});
    Put(options.Get(), "MatchMode", 2L);
    // The temporary images live until the end of the full expression, so the raw pointers stay
    // valid throughout the call.
    std::vector<double> found = best(MakeImage(4, 80, 60, Blocks(80, 60, turned)).Get(),
                                     MakeImage(4, 20, 20, Blocks(20, 20, BlockFigure(0, 0, red, blue))).Get());
    EXPECT_NEAR(found[0], 39.5, 0.5);
    EXPECT_NEAR(found[1], 29.5, 0.5);
    // Brings the angle into 0 to 360 first, so that -270 counts as the same quarter turn as 90.
    EXPECT_NEAR(std::fmod(found[2] + 360.0, 360.0), 90.0, 2.0);
    EXPECT_GE(found[3], 950.0);
    // A red square on blue: of one lightness and colourfulness, it differs from its field by hue alone.
    Put(options.Get(), "MatchMode", 1L);
    Put(options.Get(), "FeatureMode", 1L);
    std::vector<double> field(static_cast<size_t>(24 * 24), blue);
    // The square covers 8 to 15 both ways, with 8 pixels of field on each side. It looks the same
    // after any quarter turn, so the angle is not checked for this pattern.
    for (int y = 8; y < 16; ++y)
        for (int x = 8; x < 16; ++x) field[static_cast<size_t>(y) * 24 + x] = red;
    std::vector<double> scene(static_cast<size_t>(90 * 50), Rgb(128, 128, 128));
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x)
            scene[static_cast<size_t>(y + 20) * 90 + x + 55] = field[static_cast<size_t>(y) * 24 + x];
    found = best(MakeImage(4, 90, 50, scene).Get(), MakeImage(4, 24, 24, field).Get());
    EXPECT_NEAR(found[0], 66.5, 0.5);
    EXPECT_NEAR(found[1], 31.5, 0.5);
    EXPECT_GE(found[3], 990.0);
}

TEST_F(ColorPatterns, IgnoredSpectraLeaveTheirColoursOutOfTheComparison) {
    // A spectrum of both colours, learned from a picture half red and half green.
    std::vector<double> halves;
    // The picture is 8 wide, so i % 8 is the column: the left four are red and the right four
    // green, 32 pixels of each.
    for (int i = 0; i < 64; ++i) halves.push_back(i % 8 < 4 ? kRed : kGreen);
    ComPtr<IDispatch> both = MakeImage(4, 8, 8, halves);
    ComPtr<IDispatch> information = Create("RkTavoColorInformation");
    ASSERT_EQ(Call(vision.Get(), "LearnColor", {Variant(both.Get()), Variant(information.Get())}).Long(), 0);
    ComPtr<IDispatch> learn = Create("RkTavoLearnColorPatternOptions");
    // This collection belongs to the learn options; what is added through it takes effect when
    // those options are next passed to LearnColorPattern.
    ComPtr<IDispatch> ignored = AsObject(Get(learn.Get(), "IgnoreColorSpectra"));
    Call(ignored.Get(), "AddColorInformation", {Variant(information.Get())});
    ComPtr<IDispatch> red = Template(kRed);
    ASSERT_EQ(Call(vision.Get(), "LearnColorPattern", {Variant(red.Get()), Variant(learn.Get())}).Long(), 0);
    // With both colours ignored, the green figure matches the red template as well, so both
    // figures are found.
    EXPECT_EQ(FoundX(red.Get(), MatchOptions(3).Get()).size(), 2u);
    // Emptied, the colours count again.
    Call(ignored.Get(), "Empty");
    // The spectra are applied when learning, so emptying the collection changes nothing for the
    // template until it is learned again.
    ASSERT_EQ(Call(vision.Get(), "LearnColorPattern", {Variant(red.Get()), Variant(learn.Get())}).Long(), 0);
    EXPECT_EQ(FoundX(red.Get(), MatchOptions(3).Get()).size(), 1u);
    EXPECT_EQ(Try(ignored.Get(), "AddColorInformation", {Variant(Create("RkTavoPoint").Get())}).scode,
              kInvalidArgument);
    // The child of an options object that is gone raises instead of reaching freed memory.
    learn = ComPtr<IDispatch>();
    // The test still holds its own reference to the collection, so the call itself is valid; it is
    // the released parent that makes it fail.
    EXPECT_EQ(Try(ignored.Get(), "AddColorInformation", {Variant(information.Get())}).scode, kInvalidArgument);
    EXPECT_EQ(Try(ignored.Get(), "Empty").scode, kInvalidArgument);
}

TEST_F(ColorPatterns, OptionsStartAtTheirDefaultsAndRefuseValuesOutOfRange) {
    ComPtr<IDispatch> learn = Create("RkTavoLearnColorPatternOptions");
    ComPtr<IDispatch> match = Create("RkTavoMatchColorPatternOptions");
    // Other tests create options and rely on these values without setting them, notably the
    // minimum score of 800, so a changed default would show up there too.
    EXPECT_EQ(Get(learn.Get(), "LearnMode").Long(), 1);
    EXPECT_EQ(Get(learn.Get(), "SaturationThreshold").Long(), 80);
    EXPECT_EQ(Get(match.Get(), "MatchMode").Long(), 1);
    EXPECT_EQ(Get(match.Get(), "SearchStrategy").Long(), 1);
    EXPECT_EQ(Get(match.Get(), "ColorScoreWeight").Double(), 500.0);
    EXPECT_EQ(Get(match.Get(), "MinimumMatchScore").Double(), 800.0);
    EXPECT_EQ(Get(AsObject(Get(match.Get(), "RotationAngleRanges")).Get(), "Count").Long(), 0);
    struct Case {
        // A borrowed pointer: the ComPtr variables above keep the object alive while the table is
        // used.
        IDispatch* object;
        const char* property;
        Variant value;
        SCODE expected;
    };
    // An expected 0 means the value is accepted. The pairs mark the limits: LearnMode takes 3 but
    // not 4, and a minimum score of 0.0 is allowed while -0.5 is not.
    const Case cases[] = {
        {learn.Get(), "LearnMode", 3L, 0},
        {learn.Get(), "LearnMode", 4L, kNotInEnumeration},
        {learn.Get(), "FeatureMode", 3L, kNotInEnumeration},
        {learn.Get(), "IgnoreBlackAndWhite", 4L, kNotInEnumeration},
        {match.Get(), "MatchMode", 0L, kNotInEnumeration},
        {match.Get(), "SearchStrategy", 5L, kNotInEnumeration},
        {match.Get(), "MinimumMatchScore", -0.5, kNotInEnumeration},
        {match.Get(), "MinimumMatchScore", 0.0, 0},
        {match.Get(), "ColorSensitivity", 3L, kNotInEnumeration},
        {match.Get(), "ColorScoreWeight", -1.0, kNotInEnumeration},
    };
    for (const Case& c : cases) EXPECT_EQ(TryPut(c.object, c.property, c.value).scode, c.expected) << c.property;
    // Learning takes only its own options; a grey image is no colour template.
    EXPECT_EQ(Try(vision.Get(), "LearnColorPattern", {Variant(Template(kRed).Get()), Variant(match.Get())}).scode,
              kInvalidArgument);
    // From here on errors come back as negative return values instead of being raised, which the
    // last two checks need in order to read them with Long().
    Put(vision.Get(), "ExceptionOnError", false);
    ComPtr<IDispatch> grey = MakeImage(0, 20, 20, std::vector<double>(400, 5));
    EXPECT_LT(Call(vision.Get(), "LearnColorPattern", {Variant(grey.Get()), Variant(learn.Get())}).Long(), 0);
    ComPtr<IDispatch> report = Create("RkTavoPatternMatchReport");
    // The template is drawn on the spot and goes straight to matching, so the pattern lacks the
    // learned data that the call requires.
    EXPECT_EQ(
        Call(vision.Get(), "MatchColorPattern",
             {Variant(SearchImage().Get()), Variant(Template(kRed).Get()), Variant(match.Get()), Variant(report.Get())})
            .Long(),
        -30232);  // never learned
}
