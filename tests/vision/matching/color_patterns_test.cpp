// Colour pattern matching through the vision control: figures of one shape and lightness told apart
// by their colour, ignored spectra, and the colour options.
#include <cmath>
#include <vector>

#include "tests/vision/core/vision_fixture.h"

using namespace test;
using namespace vision_test;

namespace {

constexpr SCODE kNotInEnumeration = static_cast<SCODE>(0x800A017C);
constexpr SCODE kInvalidArgument = static_cast<SCODE>(0x800A0005);
constexpr int kSide = 40;

double Rgb(int r, int g, int b) { return r + g * 256.0 + b * 65536.0; }
// Of one lightness (70), in the HSL sense.
const double kRed = Rgb(110, 30, 30), kGreen = Rgb(30, 110, 30);

// A figure about its centre: a field of its colour with a light disc and a dark bar.
double Figure(double u, double v, double colour) {
    if (std::hypot(u + 7, v + 6) < 6) return Rgb(220, 220, 220);
    if (u > 2 && u < 16 && v > 6 && v < 12) return Rgb(20, 20, 20);
    return colour;
}

struct Placed {
    double x, y, colour;
};

// Grey stripes with the figures on them.
std::vector<double> Scene(int width, int height, const std::vector<Placed>& figures) {
    std::vector<double> pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int grey = (x / 11 + y / 7) % 3 == 0 ? 150 : 120;
            double value = Rgb(grey, grey, grey);
            for (const Placed& f : figures) {
                const double u = x - f.x, v = y - f.y;
                if (std::fabs(u) <= kSide / 2.0 - 0.5 && std::fabs(v) <= kSide / 2.0 - 0.5)
                    value = Figure(u, v, f.colour);
            }
            pixels.push_back(value);
        }
    return pixels;
}

class ColorPatterns : public VisionTest {
  protected:
    ComPtr<IDispatch> Template(double colour) {
        const double centre = (kSide - 1) / 2.0;
        return MakeImage(4, kSide, kSide, Scene(kSide, kSide, {{centre, centre, colour}}));
    }
    ComPtr<IDispatch> SearchImage() {
        return MakeImage(4, 200, 100, Scene(200, 100, {{50.0, 50.0, kRed}, {140.0, 45.0, kGreen}}));
    }
    std::vector<double> FoundX(IDispatch* pattern, IDispatch* options) {
        ComPtr<IDispatch> report = Create("RkTavoPatternMatchReport");
        EXPECT_EQ(Call(vision.Get(), "MatchColorPattern",
                       {Variant(SearchImage().Get()), Variant(pattern), Variant(options), Variant(report.Get())})
                      .Long(),
                  0);
        std::vector<double> xs;
        for (long i = 1; i <= Get(report.Get(), "Count").Long(); ++i) {
            ComPtr<IDispatch> item = AsObject(Call(report.Get(), "Item", {i}));
            xs.push_back(Get(AsObject(Get(item.Get(), "Position")).Get(), "X").Double());
        }
        return xs;
    }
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
    ASSERT_EQ(Call(vision.Get(), "LearnColorPattern", {Variant(red.Get()), Variant(learn.Get())}).Long(), 0);
    ASSERT_EQ(Call(vision.Get(), "LearnColorPattern", {Variant(green.Get()), Variant(learn.Get())}).Long(), 0);
    EXPECT_TRUE(Get(red.Get(), "IsColorTemplate").Bool());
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
    Put(options.Get(), "FeatureMode", 0L);
    Put(options.Get(), "ColorScoreWeight", 0.0);
    EXPECT_EQ(FoundX(red.Get(), options.Get()).size(), 2u);
}

TEST_F(ColorPatterns, IgnoredSpectraLeaveTheirColoursOutOfTheComparison) {
    // A spectrum of both colours, learned from a picture half red and half green.
    std::vector<double> halves;
    for (int i = 0; i < 64; ++i) halves.push_back(i % 8 < 4 ? kRed : kGreen);
    ComPtr<IDispatch> both = MakeImage(4, 8, 8, halves);
    ComPtr<IDispatch> information = Create("RkTavoColorInformation");
    ASSERT_EQ(Call(vision.Get(), "LearnColor", {Variant(both.Get()), Variant(information.Get())}).Long(), 0);
    ComPtr<IDispatch> learn = Create("RkTavoLearnColorPatternOptions");
    ComPtr<IDispatch> ignored = AsObject(Get(learn.Get(), "IgnoreColorSpectra"));
    Call(ignored.Get(), "AddColorInformation", {Variant(information.Get())});
    ComPtr<IDispatch> red = Template(kRed);
    ASSERT_EQ(Call(vision.Get(), "LearnColorPattern", {Variant(red.Get()), Variant(learn.Get())}).Long(), 0);
    EXPECT_EQ(FoundX(red.Get(), MatchOptions(3).Get()).size(), 2u);
    // Emptied, the colours count again.
    Call(ignored.Get(), "Empty");
    ASSERT_EQ(Call(vision.Get(), "LearnColorPattern", {Variant(red.Get()), Variant(learn.Get())}).Long(), 0);
    EXPECT_EQ(FoundX(red.Get(), MatchOptions(3).Get()).size(), 1u);
    EXPECT_EQ(Try(ignored.Get(), "AddColorInformation", {Variant(Create("RkTavoPoint").Get())}).scode,
              kInvalidArgument);
    // The child of an options object that is gone raises instead of reaching freed memory.
    learn = ComPtr<IDispatch>();
    EXPECT_EQ(Try(ignored.Get(), "AddColorInformation", {Variant(information.Get())}).scode, kInvalidArgument);
    EXPECT_EQ(Try(ignored.Get(), "Empty").scode, kInvalidArgument);
}

TEST_F(ColorPatterns, OptionsStartAtTheirDefaultsAndRefuseValuesOutOfRange) {
    ComPtr<IDispatch> learn = Create("RkTavoLearnColorPatternOptions");
    ComPtr<IDispatch> match = Create("RkTavoMatchColorPatternOptions");
    EXPECT_EQ(Get(learn.Get(), "LearnMode").Long(), 1);
    EXPECT_EQ(Get(learn.Get(), "SaturationThreshold").Long(), 80);
    EXPECT_EQ(Get(match.Get(), "MatchMode").Long(), 1);
    EXPECT_EQ(Get(match.Get(), "SearchStrategy").Long(), 1);
    EXPECT_EQ(Get(match.Get(), "ColorScoreWeight").Double(), 500.0);
    EXPECT_EQ(Get(match.Get(), "MinimumMatchScore").Double(), 800.0);
    EXPECT_EQ(Get(AsObject(Get(match.Get(), "RotationAngleRanges")).Get(), "Count").Long(), 0);
    struct Case {
        IDispatch* object;
        const char* property;
        Variant value;
        SCODE expected;
    };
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
    Put(vision.Get(), "ExceptionOnError", false);
    ComPtr<IDispatch> grey = MakeImage(0, 20, 20, std::vector<double>(400, 5));
    EXPECT_LT(Call(vision.Get(), "LearnColorPattern", {Variant(grey.Get()), Variant(learn.Get())}).Long(), 0);
    ComPtr<IDispatch> report = Create("RkTavoPatternMatchReport");
    EXPECT_EQ(
        Call(vision.Get(), "MatchColorPattern",
             {Variant(SearchImage().Get()), Variant(Template(kRed).Get()), Variant(match.Get()), Variant(report.Get())})
            .Long(),
        -30232);  // never learned
}
