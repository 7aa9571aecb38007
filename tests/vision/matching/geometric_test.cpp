// Geometric pattern matching through the vision control: a part drawn moved, turned, scaled, partly
// hidden and with its contrast reversed in a cluttered picture with a decoy; multiple templates with
// labels through their file; the options' trees and the reports.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <map>
#include <string>
#include <tuple>
#include <utility>

#include "tests/vision/core/files/files_folder.h"
#include "tests/vision/core/vision_fixture.h"

using namespace test;
using namespace vision_test;

namespace {

// Raised for an argument of the wrong class and for reading an object whose record is gone.
constexpr SCODE kInvalidArgument = static_cast<SCODE>(0x800A0005);
// Raised when a property refuses a number out of its range, such as a negative count or a score
// that is not a number.
constexpr SCODE kNotInEnumeration = static_cast<SCODE>(0x800A017C);
constexpr double kPi = 3.14159265358979323846;
// The part spans 56 x 40 about the template's centre at 35.5, which leaves about 7 pixels of
// ground at the left and right and 15 above and below.
constexpr int kSide = 72;  // of the templates

// The part about its centre: a plate with a notch in one corner, a hole and a slot. Its mirror image is
// the decoy, which no turn makes into the part.
double Part(double u, double v) {
    // A negative shade means outside the shape, and Scene then leaves the ground as it is. The
    // notch, the hole and the slot return 50 instead, so they are painted dark and do not show the
    // ground.
    if (std::fabs(u) > 28 || std::fabs(v) > 20) return -1;
    if (u > 10 && v < -6) return 50;                    // the notch
    if (std::hypot(u + 12, v - 4) < 7) return 50;       // the hole
    if (u > 4 && u < 20 && v > 6 && v < 11) return 50;  // the slot
    return 200;
}
// Mirrored in u, so the notch moves from the upper right to the upper left, and the hole and the
// slot change sides too.
double Decoy(double u, double v) { return Part(-u, v); }
// A second part: a cross with one long arm.
double Cross(double u, double v) {
    // The bar runs from -16 to 28 while the post runs from -18 to 18, so neither a half turn nor a
    // quarter turn maps the cross onto itself and its angle is unambiguous.
    const bool bar = std::fabs(v) < 6 && u > -16 && u < 28;
    const bool post = std::fabs(u) < 6 && std::fabs(v) < 18;
    return bar || post ? 210 : -1;
}

// The tests fill this by position, so the order of the fields matters. The angle is in degrees,
// counter-clockwise on screen; the scale is a factor, so 0.81 is compared with a reported 81. A
// shade below 0 from the shape function means outside.
struct Placement {
    double (*shape)(double, double);
    double x, y, angle, scale;
    bool inverse = false;
};

// The shapes drawn over a ripple with bars and noise, each averaged over 4 x 4 samples; `hidden`
// covers a rectangle with the background's grey.
std::vector<double> Scene(int width, int height, const std::vector<Placement>& placements, double noise = 4,
                          std::vector<int> hidden = {}) {
    std::vector<double> pixels;
    // The seed is fixed and local, so two calls with the same arguments give the same picture and
    // a failure can be repeated.
    uint32_t state = 777;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // The ripple runs between 78 and 102, a ground with gentle slopes instead of a flat
            // one.
            double value = 90 + 12 * std::sin(x / 11.0) * std::cos(y / 7.0);
            // Tiles of 37 x 29 pixels are raised by 25 where their column and row add up to a
            // multiple of 7. The first tile always is; in a 72 x 72 template the sums reach only
            // 3, so no other one is.
            if ((x / 37 + y / 29) % 7 == 0) value += 25;
            // Shapes are drawn in the order of the list, each blended over the value so far, so a
            // later one covers an earlier one where they meet.
            for (const Placement& p : placements) {
                double sum = 0;
                int inside = 0;
                const double c = std::cos(p.angle * kPi / 180), s = std::sin(p.angle * kPi / 180);
                for (int j = 0; j < 4; ++j)
                    for (int i = 0; i < 4; ++i) {
                        // Offsets of the sample from the shape's centre. At 90 degrees a sample 10
                        // above the centre has dx = 0 and dy = -10, which gives u = 10 and v = 0:
                        // the shape's right side points up. Dividing by the scale afterwards makes
                        // a larger scale draw a larger shape.
                        const double dx = x - 0.375 + i * 0.25 - p.x, dy = y - 0.375 + j * 0.25 - p.y;
                        // counter-clockwise on screen: the part's own coordinates turned back
                        const double u = (dx * c - dy * s) / p.scale, v = (dx * s + dy * c) / p.scale;
                        const double shade = p.shape(u, v);
                        // The comma keeps the count under the same condition as the sum. Reversing
                        // exchanges 200 and 50; as the ground of about 90 lies between them, the
                        // plate turns from brighter than its ground to darker.
                        if (shade >= 0) sum += p.inverse ? 250 - shade : shade, ++inside;
                    }
                // Samples outside the shape keep the ground: 4 of 16 covered by 200 over 90 give
                // (800 + 90 * 12) / 16 = 117.5.
                if (inside) value = (sum + value * (16 - inside)) / 16;
            }
            // The four numbers are left, top, width and height; a list of any other length hides
            // nothing. The cover comes after the shapes, so it hides them, and before the noise,
            // so it is not perfectly flat.
            if (hidden.size() == 4 && x >= hidden[0] && y >= hidden[1] && x < hidden[0] + hidden[2] &&
                y < hidden[1] + hidden[3])
                value = 90;
            // Unsigned arithmetic wraps at 32 bits, which the generator relies on. It steps once a
            // pixel whatever the noise, even when that is 0.
            state = state * 1664525u + 1013904223u;
            // The upper 24 bits become a fraction from 0 to just below 1, then a number from -1 to
            // just below 1, so a noise of 4 shifts a pixel by at most 4 grey levels.
            value += noise * ((state >> 8) / double(1 << 24) - 0.5) * 2;
            pixels.push_back(std::clamp(value, 0.0, 255.0));
        }
    return pixels;
}

class Geometric : public VisionTest {
  protected:
    // The template is drawn without noise but still over the ripple and the raised first tile. The
    // shape sits at the middle of the first and last pixels, (0 + 71) / 2 = 35.5, so the position
    // of a match is the centre that a Placement names and the two can be compared directly.
    ComPtr<IDispatch> Template(double (*shape)(double, double) = &Part) {
        const double centre = (kSide - 1) / 2.0;
        return MakeImage(0, kSide, kSide, Scene(kSide, kSide, {{shape, centre, centre, 0, 1}}, 0));
    }
    // Learning writes into the image it is given, so the returned object is the template itself,
    // now carrying what was learned.
    ComPtr<IDispatch> Learned(double (*shape)(double, double) = &Part) {
        ComPtr<IDispatch> t = Template(shape);
        ComPtr<IDispatch> options = Create("RkTavoLearnGeometricOptions");
        EXPECT_EQ(Call(vision.Get(), "LearnGeometricPattern", {Variant(t.Get()), Variant(options.Get())}).Long(), 0);
        return t;
    }
    // The mode is a sum: the tests add 1 to allow a turn, 2 to allow a change of size and 4 to
    // allow hidden parts, and 0 allows a shift alone. The scale range of 80 to 120 takes in the
    // drawn factors from 0.81 to 1.19.
    ComPtr<IDispatch> MatchOptions(long mode, long matches = 5, double score = 700) {
        ComPtr<IDispatch> o = Create("RkTavoMatchGeometricOptions");
        Put(o.Get(), "MatchMode", mode);
        Put(o.Get(), "NumMatchesRequested", matches);
        Put(o.Get(), "MinimumMatchScore", score);
        Put(Child(o.Get(), "ScaleRange").Get(), "Min", 80.0);
        Put(Child(o.Get(), "ScaleRange").Get(), "Max", 120.0);
        // This score is off by default and has to be asked for, since a test below reads it from
        // each match.
        Put(Child(o.Get(), "AdvancedOptions").Get(), "MatchTemplateCurveScore", true);
        return o;
    }
    // Makes a new report for each call, so matches of an earlier search cannot be mistaken for new
    // ones. Tests that expect a refusal or pass regions call the control directly, because this
    // one expects 0.
    ComPtr<IDispatch> Match(IDispatch* image, IDispatch* pattern, IDispatch* options) {
        ComPtr<IDispatch> report = Create("RkTavoGeometricPatternMatchReport");
        EXPECT_EQ(Call(vision.Get(), "MatchGeometricPattern",
                       {Variant(image), Variant(pattern), Variant(options), Variant(report.Get())})
                      .Long(),
                  0);
        return report;
    }
    ComPtr<IDispatch> Child(IDispatch* parent, const char* name) { return AsObject(Get(parent, name)); }
    ComPtr<IDispatch> Item(IDispatch* report, long i) { return AsObject(Call(report, "Item", {i})); }
    std::pair<double, double> Position(IDispatch* item, const char* name = "Position") {
        ComPtr<IDispatch> p = Child(item, name);
        return {Get(p.Get(), "X").Double(), Get(p.Get(), "Y").Double()};
    }
    // The item of a report nearest to a place, or none.
    ComPtr<IDispatch> Near(IDispatch* report, double x, double y, double reach = 2) {
        // Takes the first item in the report's order that is closer than the reach, without
        // comparing it with later ones. That is enough here because the shapes lie many times the
        // reach apart. The empty pointer returned otherwise is what the callers test with
        // ASSERT_TRUE.
        for (long i = 1; i <= Get(report, "Count").Long(); ++i) {
            ComPtr<IDispatch> item = Item(report, i);
            const auto p = Position(item.Get());
            if (std::hypot(p.first - x, p.second - y) < reach) return item;
        }
        return {};
    }
};

// Angles repeat after a full turn: 359.8 and 0.1 differ by 359.7, and the smaller of that and 360
// - 359.7 gives 0.3.
double AngleDifference(double a, double b) {
    const double d = std::fmod(std::fabs(a - b), 360.0);
    return std::min(d, 360.0 - d);
}

}  // namespace

// A part that is not turned lies at 0 degrees, never at the 360 that a turn of a hair below it rounds to
// in the report's single precision, in every mode, turning or not.
TEST_F(Geometric, AnUnturnedPartLiesAtZeroDegreesInEveryMode) {
    std::vector<Placement> parts;
    // The integer divisions set a grid of two by two, and the last term moves each part by another
    // quarter pixel: (70, 70), (210.25, 70), (70.5, 200) and (210.75, 200). The angle found thus
    // comes from four different samplings of the same edges.
    for (int i = 0; i < 4; ++i) parts.push_back({&Part, 70.0 + 140 * (i % 2) + 0.25 * i, 70.0 + 130 * (i / 2), 0, 1.0});
    ComPtr<IDispatch> image = MakeImage(0, 300, 280, Scene(300, 280, parts, 4));
    ComPtr<IDispatch> pattern = Learned();
    // Modes 1 and 3 search over turns, 0 and 2 do not.
    for (long mode : {0L, 1L, 2L, 3L}) {
        ComPtr<IDispatch> report = Match(image.Get(), pattern.Get(), MatchOptions(mode).Get());
        // Five matches are asked for and four are drawn, so a false fifth would show here.
        EXPECT_EQ(Get(report.Get(), "Count").Long(), 4) << mode;
        for (long i = 1; i <= Get(report.Get(), "Count").Long(); ++i) {
            ComPtr<IDispatch> found = Item(report.Get(), i);
            for (const char* name : {"Angle", "CalibratedAngle"}) {
                const double angle = Get(found.Get(), name).Double();
                // The range is checked apart from the difference below, because AngleDifference
                // takes 360 and 0 for the same angle and would let a reported 360 pass.
                EXPECT_GE(angle, 0) << mode << " " << name;
                EXPECT_LT(angle, 360) << mode << " " << name;
                EXPECT_LT(AngleDifference(angle, 0), 0.5) << mode << " " << name;
            }
        }
    }
}

TEST_F(Geometric, FindsThePartMovedTurnedScaledAndPartlyHiddenButNotTheDecoy) {
    // Truth: where each part's centre lies, its angle and scale; the last one has a quarter hidden.
    const std::vector<Placement> parts = {
        {&Part, 90.3, 80.6, 37, 0.81}, {&Part, 250.5, 90.2, 200, 1.19}, {&Part, 120.4, 200.7, 300, 1.0}};
    // The decoy goes only into the list that is drawn; the list of parts stays the truth that the
    // matches are compared with.
    std::vector<Placement> drawn = parts;
    drawn.push_back({&Decoy, 260, 205, 0, 1.0});
    ComPtr<IDispatch> image = MakeImage(0, 360, 280, Scene(360, 280, drawn, 4, {86, 168, 36, 30}));
    ComPtr<IDispatch> pattern = Learned();
    // Learning marks the image itself as a template.
    EXPECT_TRUE(Get(pattern.Get(), "IsGeometricTemplate").Bool());
    ComPtr<IDispatch> options = MatchOptions(1 + 2 + 4);
    // The default limit is 25, too close to the quarter that is covered; the reported share is
    // expected between 24 and 35.
    Put(Child(options.Get(), "OcclusionRange").Get(), "Max", 35.0);
    ComPtr<IDispatch> report = Match(image.Get(), pattern.Get(), options.Get());
    // Five matches are allowed and four shapes are drawn, so a count of three means that the decoy
    // was turned down and not crowded out.
    EXPECT_EQ(Get(report.Get(), "Count").Long(), 3);
    for (const Placement& p : parts) {
        ComPtr<IDispatch> found = Near(report.Get(), p.x, p.y);
        ASSERT_TRUE(found) << p.x << ", " << p.y;
        const auto at = Position(found.Get());
        // Near already accepts anything within 2 pixels, so the tighter bounds follow here.
        EXPECT_NEAR(at.first, p.x, 0.5);
        EXPECT_NEAR(at.second, p.y, 0.5);
        EXPECT_LT(AngleDifference(Get(found.Get(), "Angle").Double(), p.angle), 1.0);
        // The report gives the scale in percent: 0.81 is expected as 81, within 1.5.
        EXPECT_NEAR(Get(found.Get(), "Scale").Double(), p.scale * 100, 1.5);
        // Two names for one stored value, so they are compared exactly.
        EXPECT_EQ(Get(found.Get(), "ScaledAmount").Double(), Get(found.Get(), "Scale").Double());
        EXPECT_FALSE(Get(found.Get(), "Inverse").Bool());
        EXPECT_GT(Get(found.Get(), "CorrelationScore").Double(), 700);
        EXPECT_GT(Get(found.Get(), "MatchTemplateCurveScore").Double(), 500);
        EXPECT_EQ(Get(found.Get(), "Label").Text(), "");
        // without calibration the calibrated values are the pixel values
        EXPECT_EQ(Position(found.Get(), "CalibratedPosition"), at);
        // Also compared exactly, as no calibration was set on this image.
        EXPECT_EQ(PointCoordinates(Child(found.Get(), "CalibratedBoundingPoints").Get()),
                  PointCoordinates(Child(found.Get(), "BoundingPoints").Get()));
    }
    ComPtr<IDispatch> hidden = Near(report.Get(), 120.4, 200.7);
    EXPECT_GT(Get(hidden.Get(), "Occlusion").Double(), 24);  // a quarter of its edges
    EXPECT_LT(Get(hidden.Get(), "Occlusion").Double(), 35);
    // The parts that nothing covers must not be reported as hidden, which shows that the value
    // belongs to the single match.
    EXPECT_LT(Get(Near(report.Get(), 90.3, 80.6).Get(), "Occlusion").Double(), 5);
    // The corners: the template's, turned and scaled about its origin.
    ComPtr<IDispatch> first = Near(report.Get(), 90.3, 80.6);
    const auto corners = PointCoordinates(Child(first.Get(), "BoundingPoints").Get());
    ASSERT_EQ(corners.size(), 4u);
    // Corners 0 and 2 are opposite each other. The diagonal does not depend on the angle: 72 *
    // 1.414 * 0.81 is about 82.5.
    EXPECT_NEAR(std::hypot(corners[0].first - corners[2].first, corners[0].second - corners[2].second),
                std::hypot(kSide, kSide) * 0.81, 1.5);
    // Shift only: the unturned part alone is found; the turned ones are not.
    ComPtr<IDispatch> unturned = MakeImage(0, 240, 160, Scene(240, 160, {{&Part, 180.5, 70.25, 0, 1}, parts[0]}));
    ComPtr<IDispatch> shifted = Match(unturned.Get(), pattern.Get(), MatchOptions(0).Get());
    // The picture also holds the first part, at 37 degrees and 0.81 of its size, which mode 0 has
    // no means to reach.
    ASSERT_EQ(Get(shifted.Get(), "Count").Long(), 1);
    EXPECT_TRUE(Near(shifted.Get(), 180.5, 70.25, 0.5));
}

TEST_F(Geometric, ReversedContrastIsReportedAndRegionsBoundTheSearch) {
    // The last value of the first entry reverses its contrast; the second leaves it at the
    // default.
    const std::vector<Placement> parts = {{&Part, 80, 70, 15, 1.0, true}, {&Part, 220, 80, 0, 1.0}};
    ComPtr<IDispatch> image = MakeImage(0, 300, 160, Scene(300, 160, parts));
    ComPtr<IDispatch> pattern = Learned();
    // No option asks for reversed contrast: the ordinary search finds both and tells them apart by
    // a flag on each match.
    ComPtr<IDispatch> report = Match(image.Get(), pattern.Get(), MatchOptions(1).Get());
    ASSERT_EQ(Get(report.Get(), "Count").Long(), 2);
    EXPECT_TRUE(Get(Near(report.Get(), 80, 70).Get(), "Inverse").Bool());
    EXPECT_FALSE(Get(Near(report.Get(), 220, 80).Get(), "Inverse").Bool());
    // A region around the right part only.
    ComPtr<IDispatch> regions = Create("RkTavoRegions");
    ComPtr<IDispatch> rectangle = Create("RkTavoRectangle");
    // Left, top, width and height: the rectangle covers x from 150 to 290 and y from 10 to 150,
    // which holds the whole part about (220, 80) and nothing of the one about (80, 70).
    Call(rectangle.Get(), "Initialize", {150.0, 10.0, 140.0, 140.0});
    Call(regions.Get(), "AddRectangle", {Variant(rectangle.Get())});
    ComPtr<IDispatch> bounded = Create("RkTavoGeometricPatternMatchReport");
    // The regions are an optional fifth argument, which the Match helper does not pass.
    ASSERT_EQ(Call(vision.Get(), "MatchGeometricPattern",
                   {Variant(image.Get()), Variant(pattern.Get()), Variant(MatchOptions(1).Get()),
                    Variant(bounded.Get()), Variant(regions.Get())})
                  .Long(),
              0);
    // The same image and options gave two matches without the region.
    ASSERT_EQ(Get(bounded.Get(), "Count").Long(), 1);
    EXPECT_TRUE(Near(bounded.Get(), 220, 80));
}

TEST_F(Geometric, MultipleTemplatesKeepTheirLabelsThroughTheirFile) {
    TestFolder folder;
    ComPtr<IDispatch> templates = AsObject(Call(vision.Get(), "CreateRkTavoMultipleGeometricTemplate"));
    Call(templates.Get(), "AddTemplate", {Variant(Learned(&Part).Get()), "plate"});
    Call(templates.Get(), "AddTemplate", {Variant(Learned(&Cross).Get()), "cross"});
    // Mode 0 for the cross and mode 1 for the plate: the different options show later whether each
    // label kept its own through the file.
    ComPtr<IDispatch> upright = MatchOptions(0, 3);
    Call(templates.Get(), "SetMatchOptions", {"cross", Variant(upright.Get())});
    Call(templates.Get(), "SetMatchOptions", {"plate", Variant(MatchOptions(1, 3).Get())});
    // Only the upper half of the code is compared, so the test does not fix which error an unknown
    // label raises.
    EXPECT_EQ(Try(templates.Get(), "SetMatchOptions", {"none", Variant(upright.Get())}).scode & 0xFFFF0000, 0x800A0000);
    const CallResult wrongOptions =
        Try(templates.Get(), "SetMatchOptions", {"plate", Variant(Create("RkTavoMatchPatternOptions").Get())});
    // An options object of another class is refused, and the message has to name the class that
    // was expected.
    EXPECT_EQ(wrongOptions.scode, kInvalidArgument);
    EXPECT_NE(wrongOptions.description.find("RkTavoMatchGeometricOptions"), std::string::npos);
    // A template has to be learned before it can be added.
    EXPECT_NE(Try(templates.Get(), "AddTemplate", {Variant(Template().Get()), "unlearned"}).scode, 0);
    // Not learned yet: the file is refused.
    Put(vision.Get(), "ExceptionOnError", false);
    const std::string path = folder / "parts.rkmg";
    // With ExceptionOnError off, a failure comes back as the return value instead of being raised,
    // so it can be compared.
    EXPECT_EQ(Call(vision.Get(), "WriteMultipleGeometricTemplateFile", {Variant(templates.Get()), path.c_str()}).Long(),
              -31512);
    // Both templates were already learned one by one, yet the set needs this step of its own
    // before it can be written.
    EXPECT_EQ(Call(vision.Get(), "LearnMultipleGeometricPatterns", {Variant(templates.Get())}).Long(), 0);
    ASSERT_EQ(Call(vision.Get(), "WriteMultipleGeometricTemplateFile",
                   {Variant(templates.Get()), path.c_str(), "Plates and crosses"})
                  .Long(),
              0);
    // A new object, so whatever labels and options it has later came out of the file.
    ComPtr<IDispatch> read = Create("RkTavoMultipleGeometricTemplate");
    // Passed by reference, so the reader can fill it with the text that was stored.
    Variant description;
    ASSERT_EQ(Call(vision.Get(), "ReadMultipleGeometricTemplateFile",
                   {Variant(read.Get()), path.c_str(), Variant::ByRef(&description)})
                  .Long(),
              0);
    EXPECT_EQ(description.Text(), "Plates and crosses");
    // A description given by value is not written to.
    EXPECT_EQ(Call(vision.Get(), "ReadMultipleGeometricTemplateFile", {Variant(read.Get()), path.c_str(), 5L}).Long(),
              0);
    // The cross is only looked for unturned, the plate at any angle.
    ComPtr<IDispatch> image = MakeImage(0, 320, 200,
                                        Scene(320, 200,
                                              {{&Part, 70, 60, 120, 1.0},
                                               {&Cross, 200, 70, 0, 1.0},
                                               {&Cross, 230, 150, 45, 1.0},
                                               {&Part, 80, 150, 10, 1.0}}));
    ComPtr<IDispatch> report = Create("RkTavoGeometricPatternMatchReport");
    ASSERT_EQ(Call(vision.Get(), "MatchMultipleGeometricPatterns",
                   {Variant(image.Get()), Variant(read.Get()), Variant(report.Get())})
                  .Long(),
              0);
    // Four shapes are drawn. The cross at 45 degrees is the one left out, because its mode 0, read
    // back from the file, does not look for turns.
    EXPECT_EQ(Get(report.Get(), "Count").Long(), 3);
    for (auto [x, y, label] : {std::tuple{70.0, 60.0, "plate"}, {200.0, 70.0, "cross"}, {80.0, 150.0, "plate"}}) {
        ComPtr<IDispatch> found = Near(report.Get(), x, y);
        ASSERT_TRUE(found) << label;
        EXPECT_EQ(Get(found.Get(), "Label").Text(), label);
    }
    // A damaged file is refused and leaves the object as it was.
    std::string bytes;
    {
        // The inner scope closes the stream before the same path is cut short and written again
        // below.
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    // Cut after a few bytes, in the middle and one byte before the end, so that even the smallest
    // loss has to be noticed.
    for (size_t cut : {size_t{6}, bytes.size() / 2, bytes.size() - 1}) {
        // The temporary stream is destroyed at the end of the statement, which flushes and closes
        // the file before it is read on the next line.
        std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(cut));
        EXPECT_LT(Call(vision.Get(), "ReadMultipleGeometricTemplateFile", {Variant(read.Get()), path.c_str()}).Long(),
                  0);
    }
    // Bytes changed anywhere: read or refused, never more.
    uint32_t state = 99;
    ComPtr<IDispatch> scratch = Create("RkTavoMultipleGeometricTemplate");
    // The first 30 trials change bytes among the first 200 and the rest change them anywhere in
    // the file. The generator starts from a fixed number, so the damage is the same in each run.
    for (int trial = 0; trial < 60; ++trial) {
        std::string damaged = bytes;
        for (int k = 0; k < 3; ++k) {
            state = state * 1664525u + 1013904223u;
            // One step of the generator gives both the place, from bits 8 and up, and the new
            // value, from the top 8 bits.
            damaged[(state >> 8) % (trial < 30 ? 200 : damaged.size())] = static_cast<char>(state >> 24);
        }
        std::ofstream(path, std::ios::binary | std::ios::trunc)
            .write(damaged.data(), static_cast<std::streamsize>(damaged.size()));
        // The result is not compared, since a changed byte may still leave a readable file. These
        // reads go into a separate object, so the set used below is not replaced by one of them.
        Call(vision.Get(), "ReadMultipleGeometricTemplateFile", {Variant(scratch.Get()), path.c_str()});
    }
    // The set that was the target of the refused reads is matched again and has to find the same
    // three shapes.
    ASSERT_EQ(Call(vision.Get(), "MatchMultipleGeometricPatterns",
                   {Variant(image.Get()), Variant(read.Get()), Variant(report.Get())})
                  .Long(),
              0);
    EXPECT_EQ(Get(report.Get(), "Count").Long(), 3);
}

TEST_F(Geometric, OptionsStartAtTheirDefaultsAndCheckWhatTheyMust) {
    ComPtr<IDispatch> match = AsObject(Call(vision.Get(), "CreateRkTavoMatchGeometricPatternOptions"));
    EXPECT_EQ(Get(match.Get(), "MatchMode").Long(), 1);
    EXPECT_FALSE(Get(match.Get(), "SubPixelAccuracy").Bool());
    EXPECT_EQ(Get(match.Get(), "NumMatchesRequested").Long(), 1);
    EXPECT_EQ(Get(match.Get(), "MinimumMatchScore").Double(), 800);
    EXPECT_EQ(Get(Child(match.Get(), "ScaleRange").Get(), "Min").Double(), 75);
    EXPECT_EQ(Get(Child(match.Get(), "ScaleRange").Get(), "Max").Double(), 125);
    EXPECT_EQ(Get(Child(match.Get(), "OcclusionRange").Get(), "Max").Double(), 25);
    // No range is set at the start.
    EXPECT_EQ(Get(Child(match.Get(), "RotationAngleRanges").Get(), "Count").Long(), 0);
    EXPECT_TRUE(Get(match.Get(), "UseLearnCurveOptions").Bool());
    EXPECT_EQ(Get(Child(match.Get(), "CurveOptions").Get(), "Threshold").Long(), 75);
    ComPtr<IDispatch> advanced = Child(match.Get(), "AdvancedOptions");
    // Numbers and switches are read alike as doubles. A COM true is -1, so
    // EnableCalibrationSupport starts switched on, while MatchTemplateCurveScore, at 0, starts
    // switched off.
    const std::vector<std::pair<const char*, double>> defaults = {{"MinimumFeaturesUsed", 5},
                                                                  {"MaximumFeaturesUsed", 5},
                                                                  {"SubPixelIterations", 20},
                                                                  {"InitialMatchListLength", 200},
                                                                  {"CorrelationScore", -1},
                                                                  {"MatchTemplateCurveScore", 0},
                                                                  {"MinimumMatchSeparationDistance", 20},
                                                                  {"MinimumMatchSeparationAngle", 10},
                                                                  {"MinimumMatchSeparationScale", 10},
                                                                  {"MaximumMatchOverlap", 80},
                                                                  {"EnableCalibrationSupport", -1},
                                                                  {"CoarseResult", 0}};
    // The name is added to the message because all entries share this one line.
    for (const auto& [name, value] : defaults) EXPECT_EQ(Get(advanced.Get(), name).Double(), value) << name;
    ComPtr<IDispatch> learn = AsObject(Call(vision.Get(), "CreateRkTavoLearnGeometricPatternOptions"));
    EXPECT_EQ(Get(Child(learn.Get(), "OriginOffset").Get(), "X").Double(), 0);
    ComPtr<IDispatch> learnAdvanced = Child(learn.Get(), "AdvancedOptions");
    const std::vector<std::pair<const char*, double>> learning = {
        {"MinimumRectangleLength", 10},     {"MinimumRectangleAspectRatio", 0.2}, {"MinimumRadius", 5},
        {"MinimumLineLength", 15},          {"MinimumFeatureStrength", 0.5},      {"MaximumFeaturesUsed", 25},
        {"MaximumPixelDistanceFromLine", 2}};
    for (const auto& [name, value] : learning) EXPECT_EQ(Get(learnAdvanced.Get(), name).Double(), value) << name;
    // Any match mode is kept; counts and scores must not be negative (not-a-number neither).
    Put(match.Get(), "MatchMode", 3L);
    EXPECT_EQ(Get(match.Get(), "MatchMode").Long(), 3);
    // Zero is the lowest count allowed; -1 on the next line is the first one refused.
    Put(match.Get(), "NumMatchesRequested", 0L);
    EXPECT_EQ(TryPut(match.Get(), "NumMatchesRequested", -1L).scode, kNotInEnumeration);
    // A not-a-number compares false with everything, so a check for less than zero would not catch
    // it by itself.
    EXPECT_EQ(TryPut(match.Get(), "MinimumMatchScore", std::nan("")).scode, kNotInEnumeration);
    // In contrast to the match options, this learning option keeps a negative number as given.
    Put(learnAdvanced.Get(), "MinimumRadius", -4L);
    EXPECT_EQ(Get(learnAdvanced.Get(), "MinimumRadius").Long(), -4);
    // A child outlives its parent without a record.
    ComPtr<IDispatch> scale = Child(match.Get(), "ScaleRange");
    // Releases the parent while children taken from it are still held. They stay valid objects
    // that can be called, but they do not keep the parent's record alive, so the read below is
    // refused with a code.
    match = {};
    EXPECT_EQ(Invoke(scale.Get(), "Min", DISPATCH_PROPERTYGET, {}).scode, kInvalidArgument);
}

TEST_F(Geometric, BadInputIsRefusedWithCodes) {
    // From here the failures of the library itself come back as negative results instead of being
    // raised.
    Put(vision.Get(), "ExceptionOnError", false);
    ComPtr<IDispatch> options = Create("RkTavoLearnGeometricOptions");
    // A flat template, an unlearned one, one larger than the image, a range upside down.
    ComPtr<IDispatch> flat = MakeImage(0, 40, 40, std::vector<double>(1600, 90));
    // A picture of one grey has no edges, so there is nothing to learn from.
    EXPECT_LT(Call(vision.Get(), "LearnGeometricPattern", {Variant(flat.Get()), Variant(options.Get())}).Long(), 0);
    ComPtr<IDispatch> image = MakeImage(0, 200, 150, Scene(200, 150, {{&Part, 100, 75, 0, 1}}));
    ComPtr<IDispatch> report = Create("RkTavoGeometricPatternMatchReport");
    // Returns the code instead of expecting 0 as the Match helper does, and uses one report for
    // all the searches.
    auto match = [&](IDispatch* search, IDispatch* pattern, IDispatch* matchOptions) {
        return Call(vision.Get(), "MatchGeometricPattern",
                    {Variant(search), Variant(pattern), Variant(matchOptions), Variant(report.Get())})
            .Long();
    };
    // Drawn but never learned.
    EXPECT_LT(match(image.Get(), Template().Get(), MatchOptions(1).Get()), 0);
    ComPtr<IDispatch> pattern = Learned();
    // The template is 72 pixels wide and high, so it cannot fit into 50 x 50.
    ComPtr<IDispatch> small = MakeImage(0, 50, 50, Scene(50, 50, {}));
    EXPECT_LT(match(small.Get(), pattern.Get(), MatchOptions(1).Get()), 0);
    ComPtr<IDispatch> upsideDown = MatchOptions(1);
    // MatchOptions set the upper end to 120, so the range now runs from 130 down to 120.
    Put(Child(upsideDown.Get(), "ScaleRange").Get(), "Min", 130.0);
    EXPECT_LT(match(image.Get(), pattern.Get(), upsideDown.Get()), 0);
    // The same image and template with proper options succeed, so each refusal above came from the
    // one thing that was changed.
    EXPECT_EQ(match(image.Get(), pattern.Get(), MatchOptions(1).Get()), 0);
    // Arguments are checked before the library is called, and raise.
    const CallResult mask =
        Try(vision.Get(), "LearnGeometricPattern", {Variant(Template().Get()), Variant(options.Get()), 0L});
    // A number in place of the mask image still raises, although ExceptionOnError is off.
    EXPECT_EQ(mask.scode, kInvalidArgument);
    // The report is of the wrong class: matches instead of features.
    const CallResult wrong =
        Try(vision.Get(), "GetGeometricTemplateFeatureInfo", {Variant(pattern.Get()), Variant(report.Get())});
    EXPECT_EQ(wrong.scode, kInvalidArgument);
    EXPECT_NE(wrong.description.find("CRkTavoGeometricFeatureReport"), std::string::npos) << wrong.description;
    // A number in place of the regions object fails as a type mismatch of the call itself, so the
    // hr is compared here and not the scode.
    EXPECT_EQ(
        Try(vision.Get(), "MatchGeometricPattern",
            {Variant(image.Get()), Variant(pattern.Get()), Variant(MatchOptions(1).Get()), Variant(report.Get()), 5L})
            .hr,
        DISP_E_TYPEMISMATCH);
    // A mask leaves out what it does not cover: the plate without its slot is still the plate.
    std::vector<double> maskPixels(kSide * kSide, 1);
    // In the template the slot runs from x = 35.5 + 4 to 35.5 + 20 and from y = 35.5 + 6 to 35.5 +
    // 11, that is 39.5 to 55.5 by 41.5 to 46.5. The zeros cover columns 38 to 57 and rows 40 to
    // 49, so its edges are masked along with it.
    for (int y = 40; y < 50; ++y)
        for (int x = 38; x < 58; ++x) maskPixels[y * kSide + x] = 0;
    ComPtr<IDispatch> masked = Template();
    ASSERT_EQ(
        Call(vision.Get(), "LearnGeometricPattern",
             {Variant(masked.Get()), Variant(options.Get()), Variant(MakeImage(0, kSide, kSide, maskPixels).Get())})
            .Long(),
        0);
    // The picture still shows the slot; the template just does not know of it.
    EXPECT_EQ(match(image.Get(), masked.Get(), MatchOptions(1).Get()), 0);
    EXPECT_TRUE(Near(report.Get(), 100, 75));
}

TEST_F(Geometric, MatchItemsAreViewsOfTheirRecords) {
    ComPtr<IDispatch> report = Create("RkTavoGeometricPatternMatchReport");
    // Makes two records in one call and returns a view of one of them.
    ComPtr<IDispatch> item = AsObject(Call(report.Get(), "Add", {2L}));
    EXPECT_EQ(Get(item.Get(), "CalibratedAngle").Double(), 0);
    EXPECT_EQ(Get(Child(item.Get(), "GeometricFeatures").Get(), "Count").Long(), 0);
    EXPECT_EQ(Get(item.Get(), "Label").Text(), "");
    Put(item.Get(), "Scale", 42.5);
    // Scale and ScaledAmount read the same stored value, so writing one changes the other.
    EXPECT_EQ(Get(item.Get(), "ScaledAmount").Double(), 42.5);
    // Any number other than zero is taken as true.
    Put(item.Get(), "Inverse", 5L);
    EXPECT_TRUE(Get(item.Get(), "Inverse").Bool());
    // Far longer than the other labels here, to show that the text is kept whole.
    const std::string longLabel(300, 'q');
    Put(item.Get(), "Label", longLabel.c_str());
    EXPECT_EQ(Get(item.Get(), "Label").Text(), longLabel);
    Put(Item(report.Get(), 2).Get(), "Label", "second");
    // Later items move up when one is removed: the second record, with its label, becomes item 1.
    Call(report.Get(), "Remove", {1L});
    EXPECT_EQ(Get(Item(report.Get(), 1).Get(), "Label").Text(), "second");
    Call(report.Get(), "RemoveAll");
    // The view is still held, but its record is gone, so reading through it is refused.
    EXPECT_EQ(Invoke(item.Get(), "Score", DISPATCH_PROPERTYGET, {}).scode, kInvalidArgument);
}

namespace {

// A disc of radius 18 about (50, 50) and an upright 60 x 30 rectangle about (140, 60), averaged over
// 4 x 4 samples.
std::vector<double> Figures() {
    std::vector<double> pixels;
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 200; ++x) {
            int inside = 0;
            for (int j = 0; j < 4; ++j)
                for (int i = 0; i < 4; ++i) {
                    const double u = x - 0.375 + i * 0.25, v = y - 0.375 + j * 0.25;
                    // The two conditions together count as one, so a sample adds 0 or 1. The half
                    // sides are 30 and 15.
                    inside += std::hypot(u - 50, v - 50) < 18 || (std::fabs(u - 140) < 30 && std::fabs(v - 60) < 15);
                }
            // The ground is 30 and the figures are 210; an edge pixel half covered is 120.
            pixels.push_back(30 + 180 * inside / 16.0);
        }
    return pixels;
}

}  // namespace

TEST_F(Geometric, FeaturesOfCurvesAreOfTheTypesSelected) {
    ComPtr<IDispatch> image = MakeImage(0, 200, 120, Figures());
    ComPtr<IDispatch> curves = Create("RkTavoCurveReport");
    ASSERT_EQ(Call(vision.Get(), "ExtractCurves",
                   {Variant(image.Get()), Variant(Create("RkTavoCurveOptions").Get()), Variant(curves.Get())})
                  .Long(),
              0);
    // Remembered so that the check below can show that deriving features leaves the curves as they
    // were.
    const long curveCount = Get(curves.Get(), "Count").Long();
    ComPtr<IDispatch> features = AsObject(Call(vision.Get(), "CreateRkTavoGeometricFeatureReport"));
    ASSERT_EQ(
        Call(vision.Get(), "GetGeometricFeaturesFromCurves", {Variant(curves.Get()), Variant(features.Get())}).Long(),
        0);
    EXPECT_EQ(Get(curves.Get(), "Count").Long(), curveCount);
    // Of every kind: what each says of the disc and the rectangle.
    std::map<long, std::vector<std::vector<double>>> byType;
    for (long i = 1; i <= Get(features.Get(), "Count").Long(); ++i) {
        ComPtr<IDispatch> f = Item(features.Get(), i);
        // The data are kept as plain lists, because their length and meaning depend on the type: a
        // circle gives x, y and radius, a rectangle its centre, two sides and orientation.
        byType[Get(f.Get(), "Type").Long()].push_back(Elements(Get(f.Get(), "Data")));
    }
    // Indexing the map with a type that is missing adds an empty list, so a missing kind shows as
    // a size of 0 and does not stop the test.
    ASSERT_EQ(byType[1].size(), 1u);  // the disc is the one circle
    EXPECT_NEAR(byType[1][0][0], 50, 0.5);
    EXPECT_NEAR(byType[1][0][1], 50, 0.5);
    EXPECT_NEAR(byType[1][0][2], 18, 1.0);
    ASSERT_EQ(byType[4].size(), 1u);  // and the rectangle the one rectangle: centre, sides, orientation
    EXPECT_NEAR(byType[4][0][0], 140, 1.0);
    // The short side comes first, although the figure is wider than high.
    EXPECT_NEAR(byType[4][0][2], 30, 2.0);
    EXPECT_NEAR(byType[4][0][3], 60, 2.0);
    EXPECT_EQ(byType[10].size(), 2u);  // both are closed curves
    // These are lower bounds, so further lines, corners and pairs from the same curves are
    // allowed; the circle, the rectangle and the closed curves are counted exactly.
    EXPECT_GE(byType[9].size(), 4u);   // the rectangle's sides are lines
    EXPECT_GE(byType[6].size(), 4u);   // meeting in corners
    EXPECT_GE(byType[7].size(), 2u);   // two pairs of parallel sides
    EXPECT_GE(byType[8].size(), 1u);   // which cross
    EXPECT_EQ(byType[2].size(), 0u);   // no ellipse: the disc is a circle
    // Only circles and lines.
    ComPtr<IDispatch> types = AsObject(Call(vision.Get(), "CreateRkTavoGeometricFeatureTypeOptions"));
    // All ten kinds start switched on, which is why the call without this object gave every kind.
    for (const char* name : {"CircleFeatures", "EllipseFeatures", "ConstCurveFeatures", "CornerFeatures",
                             "RectangleFeatures", "LegFeatures", "ParallelLinePairFeatures",
                             "PairOfParallelLinePairsFeatures", "LineFeatures", "ClosedCurveFeatures"})
        EXPECT_TRUE(Get(types.Get(), name).Bool()) << name;
    // Eight of the ten are switched off, leaving circles and lines. The last name begins with a
    // small letter on purpose of the check below: names are found whatever their case, or type 10
    // would still turn up.
    for (const char* name :
         {"EllipseFeatures", "ConstCurveFeatures", "CornerFeatures", "RectangleFeatures", "LegFeatures",
          "ParallelLinePairFeatures", "PairOfParallelLinePairsFeatures", "closedCurveFeatures"})
        Put(types.Get(), name, false);
    // The report is the one filled before. Its old items have to be replaced, or the loop below
    // would meet their types.
    ASSERT_EQ(Call(vision.Get(), "GetGeometricFeaturesFromCurves",
                   {Variant(curves.Get()), Variant(features.Get()), Variant(types.Get())})
                  .Long(),
              0);
    for (long i = 1; i <= Get(features.Get(), "Count").Long(); ++i) {
        const long type = Get(Item(features.Get(), i).Get(), "Type").Long();
        EXPECT_TRUE(type == 1 || type == 9) << type;
    }
    // A number in place of the options object is a type mismatch.
    EXPECT_EQ(
        Try(vision.Get(), "GetGeometricFeaturesFromCurves", {Variant(curves.Get()), Variant(features.Get()), 3L}).hr,
        DISP_E_TYPEMISMATCH);
}

TEST_F(Geometric, TemplateFeaturesFollowTheMatch) {
    ComPtr<IDispatch> pattern = Learned();
    ComPtr<IDispatch> features = Create("CRkTavoGeometricFeatureReport");
    ASSERT_EQ(
        Call(vision.Get(), "GetGeometricTemplateFeatureInfo", {Variant(pattern.Get()), Variant(features.Get())}).Long(),
        0);
    // The hole is a circle of radius 7 about (-12, 4) from the template's centre.
    const double centre = (kSide - 1) / 2.0;
    // Stays empty if no circle is learned, and the size check after the loop then stops the test
    // before the list is indexed.
    std::vector<double> hole;
    for (long i = 1; i <= Get(features.Get(), "Count").Long(); ++i)
        if (Get(Item(features.Get(), i).Get(), "Type").Long() == 1)
            hole = Elements(Get(Item(features.Get(), i).Get(), "Data"));
    ASSERT_EQ(hole.size(), 3u);
    // Expected at (35.5 - 12, 35.5 + 4) = (23.5, 39.5).
    EXPECT_NEAR(hole[0], centre - 12, 0.5);
    EXPECT_NEAR(hole[1], centre + 4, 0.5);
    EXPECT_NEAR(hole[2], 7, 0.7);
    // In a match turned by 90 degrees and scaled by 1.1, the hole's centre turns with it.
    ComPtr<IDispatch> image = MakeImage(0, 200, 160, Scene(200, 160, {{&Part, 100, 80, 90, 1.1}}));
    // Mode 3 allows both a turn and a change of size, as the drawn part has both.
    ComPtr<IDispatch> report = Match(image.Get(), pattern.Get(), MatchOptions(3).Get());
    ASSERT_EQ(Get(report.Get(), "Count").Long(), 1);
    ComPtr<IDispatch> placed = Child(Item(report.Get(), 1).Get(), "GeometricFeatures");
    bool seen = false;
    for (long i = 1; i <= Get(placed.Get(), "Count").Long(); ++i) {
        // The other kinds of feature placed with the match are not looked at.
        if (Get(Item(placed.Get(), i).Get(), "Type").Long() != 1) continue;
        const std::vector<double> circle = Elements(Get(Item(placed.Get(), i).Get(), "Data"));
        // (u, v) turned counter-clockwise on screen by 90 degrees is (v, -u)
        EXPECT_NEAR(circle[0], 100 + 4 * 1.1, 1.0);
        // The hole at (-12, 4) turns to (4, 12) and grows by 1.1 to (4.4, 13.2), so its centre is
        // expected at (104.4, 93.2).
        EXPECT_NEAR(circle[1], 80 + 12 * 1.1, 1.0);
        EXPECT_NEAR(circle[2], 7 * 1.1, 1.0);
        seen = true;
    }
    // Without this the test would pass when the match carries no circle at all, since the checks
    // in the loop would never run.
    EXPECT_TRUE(seen);
}

TEST_F(Geometric, FeatureDataKeepsItsRules) {
    ComPtr<IDispatch> features = Create("CRkTavoGeometricFeatureReport");
    ComPtr<IDispatch> item = AsObject(Call(features.Get(), "Add"));
    const Variant empty = Get(item.Get(), "Data");
    EXPECT_EQ(empty.Type(), VT_ERROR);  // the missing value, not an empty array
    // An array of integers is not converted: the data have to be doubles.
    EXPECT_EQ(TryPut(item.Get(), "Data", Array1D(VT_I4, {1, 2})).hr, DISP_E_TYPEMISMATCH);
    Put(item.Get(), "Data", Array1D(VT_R8, {1.5, 2, 3, 4, 5}));
    EXPECT_EQ(Elements(Get(item.Get(), "Data")), (std::vector<double>{1.5, 2, 3, 4, 5}));
    // An empty array is accepted without an error but changes nothing, as the five values that
    // remain show.
    Put(item.Get(), "Data", Array1D(VT_R8, {}));
    EXPECT_EQ(Elements(Get(item.Get(), "Data")).size(), 5u);
    // The type is kept as given, even when no feature has that number.
    Put(item.Get(), "Type", 42L);
    EXPECT_EQ(Get(item.Get(), "Type").Long(), 42);
}

TEST_F(Geometric, CalibratedPositionsComeThroughTheImagesCalibration) {
    ComPtr<IDispatch> image = MakeImage(0, 200, 160, Scene(200, 160, {{&Part, 100.5, 80.5, 30, 1.0}}));
    ComPtr<IDispatch> simple = AsObject(Call(vision.Get(), "CreateRkTavoSimpleCalibrationOptions"));
    // Both steps are 0.5, so positions halve while angles stay as they are.
    Put(Child(simple.Get(), "GridDescriptor").Get(), "XStep", 0.5f);
    Put(Child(simple.Get(), "GridDescriptor").Get(), "YStep", 0.5f);
    // The calibration goes on the picture that is searched, before the match; the template has
    // none.
    ASSERT_EQ(Call(vision.Get(), "SetSimpleCalibration", {Variant(image.Get()), Variant(simple.Get())}).Long(), 0);
    ComPtr<IDispatch> pattern = Learned();
    ComPtr<IDispatch> options = MatchOptions(1);
    ComPtr<IDispatch> report = Match(image.Get(), pattern.Get(), options.Get());
    ASSERT_EQ(Get(report.Get(), "Count").Long(), 1);
    ComPtr<IDispatch> item = Item(report.Get(), 1);
    const auto real = Position(item.Get(), "CalibratedPosition");
    // The pixel position (100.5, 80.5) becomes (50.25, 40.25).
    EXPECT_NEAR(real.first, 100.5 * 0.5, 0.3);
    EXPECT_NEAR(real.second, 80.5 * 0.5, 0.3);
    // Equal steps along x and y leave the 30 degrees unchanged.
    EXPECT_LT(AngleDifference(Get(item.Get(), "CalibratedAngle").Double(), 30), 1.0);
    // Without calibration support the calibrated values are the pixel ones.
    Put(Child(options.Get(), "AdvancedOptions").Get(), "EnableCalibrationSupport", false);
    // The image is still calibrated, so the return to 100.5 comes from the switch alone.
    report = Match(image.Get(), pattern.Get(), options.Get());
    EXPECT_NEAR(Position(Item(report.Get(), 1).Get(), "CalibratedPosition").first, 100.5, 0.3);
}

// The learned data of each kind of template is vision information of its image: it travels with
// copies, files and flattened data.
TEST_F(Geometric, LearnedTemplatesTravelWithCopiesFilesAndFlattenedData) {
    TestFolder folder;
    // Two separate images of the same part, since each is to be learned in one way only.
    ComPtr<IDispatch> grey = Template(), geometric = Learned();
    ASSERT_EQ(Call(vision.Get(), "LearnPattern2", {Variant(grey.Get()), 0L}).Long(), 0);
    std::vector<double> tinted;  // the part in red and blue
    // The grey is rounded and stays below 256, so it fills the lowest byte alone, and the constant
    // 40 is added in the third byte. The part is thus drawn by one colour channel over a fixed
    // amount of another.
    for (double v : Scene(kSide, kSide, {{&Part, (kSide - 1) / 2.0, (kSide - 1) / 2.0, 0, 1}}, 0))
        tinted.push_back(std::round(v) + 40 * 65536.0);
    ComPtr<IDispatch> colour = MakeImage(4, kSide, kSide, tinted);
    ASSERT_EQ(Call(vision.Get(), "LearnColorPattern",
                   {Variant(colour.Get()), Variant(Create("RkTavoLearnColorPatternOptions").Get())})
                  .Long(),
              0);
    // Holds plain pointers without owning them; the three images declared above outlive the loop
    // that uses them.
    struct Kind {
        IDispatch* image;
        const char* property;
    };
    for (const Kind& kind : {Kind{grey.Get(), "IsGrayscaleTemplate"}, Kind{colour.Get(), "IsColorTemplate"},
                             Kind{geometric.Get(), "IsGeometricTemplate"}}) {
        ASSERT_TRUE(Get(kind.image, kind.property).Bool()) << kind.property;
        // One empty image for each way of travelling, so a mark found on it can only have come
        // that way.
        ComPtr<IDispatch> copy = NewImage(), read = NewImage(), restored = NewImage();
        ASSERT_EQ(Call(vision.Get(), "Copy", {Variant(kind.image), Variant(copy.Get())}).Long(), 0);
        // The name of the property makes the file name, so the three files do not overwrite each
        // other and two of them can be read again after the loop.
        const std::string path = folder / (std::string(kind.property) + ".png");
        ASSERT_EQ(Call(vision.Get(), "WriteImageAndVisionInfo", {Variant(kind.image), path.c_str()}).Long(), 0);
        ASSERT_EQ(Call(vision.Get(), "ReadImageAndVisionInfo", {Variant(read.Get()), path.c_str()}).Long(), 0);
        ComPtr<IDispatch> flatten = AsObject(Call(vision.Get(), "CreateRkTavoFlattenOptions"));
        Put(flatten.Get(), "Type", 1L);
        Variant data;
        // The results of these two calls are not compared; a failure would show in the mark
        // missing from the restored image.
        Call(vision.Get(), "FlattenImage", {Variant(kind.image), Variant(flatten.Get()), Variant::ByRef(&data)});
        Call(vision.Get(), "UnflattenImage", {Variant(restored.Get()), data});
        for (IDispatch* carried : {copy.Get(), read.Get(), restored.Get()})
            EXPECT_TRUE(Get(carried, kind.property).Bool()) << kind.property;
    }
    // What came back matches as the original does.
    ComPtr<IDispatch> scene = MakeImage(0, 200, 160, Scene(200, 160, {{&Part, 90, 70, 0, 1.0}}, 0));
    // Read from the file again, so the matches below use only what the file holds and not the
    // templates still in memory.
    ComPtr<IDispatch> read = NewImage();
    ASSERT_EQ(Call(vision.Get(), "ReadImageAndVisionInfo",
                   {Variant(read.Get()), (folder / "IsGeometricTemplate.png").c_str()})
                  .Long(),
              0);
    ComPtr<IDispatch> geometricMatch = Match(scene.Get(), read.Get(), MatchOptions(1).Get());
    ASSERT_EQ(Get(geometricMatch.Get(), "Count").Long(), 1);
    EXPECT_TRUE(Near(geometricMatch.Get(), 90, 70, 0.5));
    ComPtr<IDispatch> greyRead = NewImage(), greyReport = Create("RkTavoPatternMatchReport");
    ASSERT_EQ(Call(vision.Get(), "ReadImageAndVisionInfo",
                   {Variant(greyRead.Get()), (folder / "IsGrayscaleTemplate.png").c_str()})
                  .Long(),
              0);
    // The grey template goes through the ordinary pattern match with default options, which
    // suffices for a part that is neither turned nor scaled.
    ASSERT_EQ(Call(vision.Get(), "MatchPattern2",
                   {Variant(scene.Get()), Variant(greyRead.Get()), Variant(Create("RkTavoMatchPatternOptions").Get()),
                    Variant(greyReport.Get())})
                  .Long(),
              0);
    ASSERT_EQ(Get(greyReport.Get(), "Count").Long(), 1);
    EXPECT_NEAR(Position(Item(greyReport.Get(), 1).Get()).first, 90, 0.5);
}

TEST_F(Geometric, FoundAtAnyAngleAndSizeWithinAQuarterPixelAndADegree) {
    ComPtr<IDispatch> pattern = Learned();
    // One match is asked for, as each picture holds one part.
    ComPtr<IDispatch> options = MatchOptions(1 + 2, 1);
    Put(options.Get(), "SubPixelAccuracy", true);
    // The angles reach all four quarters, with 0 and 351 on either side of the wrap, and the
    // scales run from 0.82 to 1.18, inside the range of 80 to 120. The centres lie between pixels.
    const struct {
        double x, y, angle, scale;
    } cases[] = {{80.3, 70.8, 0, 1.0},    {100.7, 90.2, 13, 0.9}, {90.5, 85.5, 90, 1.1},    {110.2, 75.6, 137, 0.82},
                 {95.9, 88.1, 181, 1.18}, {87.4, 79.3, 244, 1.0}, {101.1, 84.4, 299, 0.95}, {92.6, 77.7, 351, 1.05}};
    for (const auto& c : cases) {
        ComPtr<IDispatch> image = MakeImage(0, 200, 170, Scene(200, 170, {{&Part, c.x, c.y, c.angle, c.scale}}));
        ComPtr<IDispatch> report = Match(image.Get(), pattern.Get(), options.Get());
        ASSERT_EQ(Get(report.Get(), "Count").Long(), 1) << c.angle;
        ComPtr<IDispatch> found = Item(report.Get(), 1);
        const auto at = Position(found.Get());
        // Half the tolerance used for the cluttered picture, since sub-pixel accuracy is switched
        // on here.
        EXPECT_NEAR(at.first, c.x, 0.25) << c.angle;
        EXPECT_NEAR(at.second, c.y, 0.25) << c.angle;
        EXPECT_LT(AngleDifference(Get(found.Get(), "Angle").Double(), c.angle), 1.0) << c.angle;
        EXPECT_NEAR(Get(found.Get(), "Scale").Double(), c.scale * 100, 1.0) << c.angle;
        EXPECT_GT(Get(found.Get(), "Score").Double(), 900) << c.angle;
    }
}

// A hard-edged figure (a 26 x 18 rectangle from (8, 10) and a disc 18 wide from (36, 30)) drawn k times
// as large from (left, top): every extent of pixels grows k times.
std::vector<double> HardFigure(int width, int height, double left, double top, double k) {
    std::vector<double> pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // the pixel's centre in the figure's own frame, whose pixel edges are whole numbers
            const double u = (x + 0.5 - left) / k, v = (y + 0.5 - top) / k;
            // With k = 1 and no offset, x + 0.5 between 8 and 34 takes columns 8 to 33, which is
            // 26 pixels. With k = 2 from left = 20 it takes columns 36 to 87, which is 52, exactly
            // double. The disc's centre is (45, 39), its box of 18 starting at (36, 30).
            const bool inside = (u > 8 && u < 34 && v > 10 && v < 28) || std::hypot(u - 45, v - 39) < 9;
            pixels.push_back(inside ? 255 : 0);
        }
    return pixels;
}

TEST_F(Geometric, HardEdgedCopiesAreFoundAtTheirTrueScale) {
    ComPtr<IDispatch> pattern = MakeImage(0, 60, 60, HardFigure(60, 60, 0, 0, 1));
    ASSERT_EQ(Call(vision.Get(), "LearnGeometricPattern",
                   {Variant(pattern.Get()), Variant(Create("RkTavoLearnGeometricOptions").Get())})
                  .Long(),
              0);
    // Mode 2 allows a change of size but no turn.
    ComPtr<IDispatch> options = MatchOptions(2, 1);
    // The helper's range ends at 120, so it is widened to take in the copies at 150 and 200
    // percent.
    Put(Child(options.Get(), "ScaleRange").Get(), "Min", 50.0);
    Put(Child(options.Get(), "ScaleRange").Get(), "Max", 210.0);
    for (double k : {1.0, 1.5, 2.0}) {
        ComPtr<IDispatch> image = MakeImage(0, 240, 160, HardFigure(240, 160, 20, 20, k));
        ComPtr<IDispatch> report = Match(image.Get(), pattern.Get(), options.Get());
        ASSERT_EQ(Get(report.Get(), "Count").Long(), 1) << k;
        ComPtr<IDispatch> found = Item(report.Get(), 1);
        const auto at = Position(found.Get());
        // the template's centre, (29.5, 29.5), is 30 from its pixels' edges
        EXPECT_NEAR(at.first, 20 + 30 * k - 0.5, 0.4) << k;
        // For k = 2 the centre is expected at 20 + 60 - 0.5 = 79.5, for k = 1.5 at 64.5.
        EXPECT_NEAR(at.second, 20 + 30 * k - 0.5, 0.4) << k;
        EXPECT_NEAR(Get(found.Get(), "Scale").Double(), 100 * k, 1.0) << k;
    }
}

TEST_F(Geometric, ACopyLiesAtTheTemplatesCentreMovedByTheOffsetWithinTheEdgesOfItsPixels) {
    // Templates of an odd and an even side, copied at corners of every parity: the origin is the middle
    // of the template's first and last pixels moved by the offset learned, and the corners are the
    // outer edges of the pixels that the copy covers, wherever the origin lies.
    const std::pair<int, int> corners[] = {{20, 20}, {111, 31}, {61, 91}};
    // The centre of 61 pixels is a pixel, 30; that of 60 lies between two, at 29.5. An error of
    // half a pixel in either rounding would exceed the tolerances below.
    for (const int side : {61, 60}) {
        ComPtr<IDispatch> pattern = MakeImage(0, side, side, HardFigure(side, side, 0, 0, 1));
        ComPtr<IDispatch> learn = Create("RkTavoLearnGeometricOptions");
        // The offsets differ in size and sign, so exchanged axes or a wrong direction would show.
        Put(Child(learn.Get(), "OriginOffset").Get(), "X", 5.0);
        Put(Child(learn.Get(), "OriginOffset").Get(), "Y", -3.5);
        ASSERT_EQ(Call(vision.Get(), "LearnGeometricPattern", {Variant(pattern.Get()), Variant(learn.Get())}).Long(),
                  0);
        std::vector<double> pixels(240 * 160, 0);
        for (const auto& [left, top] : corners) {
            const std::vector<double> copy = HardFigure(240, 160, left, top, 1);
            // The brighter value is kept, so the dark ground of one copy does not wipe out the
            // others.
            for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = std::max(pixels[i], copy[i]);
        }
        ComPtr<IDispatch> image = MakeImage(0, 240, 160, pixels);
        for (const long mode : {0L, 1L}) {
            ComPtr<IDispatch> report = Match(image.Get(), pattern.Get(), MatchOptions(mode, 3).Get());
            const std::string what = std::to_string(side) + " mode " + std::to_string(mode);
            ASSERT_EQ(Get(report.Get(), "Count").Long(), 3) << what;
            for (const auto& [left, top] : corners) {
                // For the side 61 at (20, 20) this gives x = 20 + 30 + 5 = 55 and y = 20 + 30 -
                // 3.5 = 46.5.
                const double x = left + (side - 1) / 2.0 + 5.0, y = top + (side - 1) / 2.0 - 3.5;
                ComPtr<IDispatch> found = Near(report.Get(), x, y);
                ASSERT_TRUE(found) << what << " at " << left << ", " << top;
                const auto at = Position(found.Get());
                EXPECT_NEAR(at.first, x, 0.2) << what << " at " << left << ", " << top;
                EXPECT_NEAR(at.second, y, 0.2) << what << " at " << left << ", " << top;
                // a turn found a little off moves the far corners more
                const double reach = mode == 0 ? 0.2 : 0.35;
                const auto points = PointCoordinates(Child(found.Get(), "BoundingPoints").Get());
                ASSERT_EQ(points.size(), 4u);
                // Pixel 20 reaches from 19.5 to 20.5, so the first corner lies half a pixel before
                // it. The opposite corner lies at 20 + 61 - 0.5 = 80.5. The learned offset does
                // not enter into either.
                EXPECT_NEAR(points[0].first, left - 0.5, reach) << what << " at " << left << ", " << top;
                EXPECT_NEAR(points[0].second, top - 0.5, reach) << what << " at " << left << ", " << top;
                EXPECT_NEAR(points[2].first, left + side - 0.5, reach) << what << " at " << left << ", " << top;
                EXPECT_NEAR(points[2].second, top + side - 0.5, reach) << what << " at " << left << ", " << top;
            }
        }
    }
}

// Plain shapes drawn with hard edges: an upright 26 x 18 rectangle from (8, 10) and a disc 30 pixels
// wide from (10, 10), each in a template of its own, and the features learned from them.
TEST_F(Geometric, PlainShapesGiveTheirOwnFeaturesAndNoOthers) {
    // Draws a 60 x 60 template from a plain function of the pixel, learns it and returns its
    // features by type. The parameter is a function pointer, so the lambdas passed to it must not
    // capture anything.
    auto features = [&](bool (*inside)(int, int), bool subPixel = false) {
        std::vector<double> pixels;
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 60; ++x) pixels.push_back(inside(x, y) ? 255 : 0);
        ComPtr<IDispatch> image = MakeImage(0, 60, 60, pixels);
        ComPtr<IDispatch> options = Create("RkTavoLearnGeometricOptions");
        Put(Child(options.Get(), "CurveOptions").Get(), "SubPixelAccuracy", subPixel);
        EXPECT_EQ(Call(vision.Get(), "LearnGeometricPattern", {Variant(image.Get()), Variant(options.Get())}).Long(),
                  0);
        ComPtr<IDispatch> report = Create("CRkTavoGeometricFeatureReport");
        EXPECT_EQ(
            Call(vision.Get(), "GetGeometricTemplateFeatureInfo", {Variant(image.Get()), Variant(report.Get())}).Long(),
            0);
        std::map<long, std::vector<std::vector<double>>> byType;
        for (long i = 1; i <= Get(report.Get(), "Count").Long(); ++i) {
            ComPtr<IDispatch> f = Item(report.Get(), i);
            byType[Get(f.Get(), "Type").Long()].push_back(Elements(Get(f.Get(), "Data")));
        }
        return byType;
    };
    // Folds orientations that differ by quarter turns together, into -1 up to 89: 90 gives 91 mod
    // 90 - 1 = 0, and 89.6 gives -0.4 instead of a value near 90 that would look far from upright.
    auto upright = [](double orientation) { return std::fmod(orientation + 1.0, 90.0) - 1.0; };
    // Covers columns 8 to 33 and rows 10 to 27, so its centre is (20.5, 18.5).
    auto inRectangle = [](int x, int y) { return x >= 8 && x < 34 && y >= 10 && y < 28; };
    auto rectangle = features(inRectangle);
    ASSERT_EQ(rectangle[4].size(), 1u);
    const std::vector<double>& r = rectangle[4][0];
    EXPECT_NEAR(r[0], 20.5, 0.5);
    EXPECT_NEAR(r[1], 18.5, 0.5);
    // The short side: from centre to centre the edge rows are 17 apart and from edge to edge 18,
    // and 17.5 within 0.6 admits both. The long side has 25 and 26 in the same way.
    EXPECT_NEAR(r[2], 17.5, 0.6);  // curves of whole pixels: on the edge pixels or just outside them
    EXPECT_NEAR(r[3], 25.5, 0.6);
    EXPECT_NEAR(upright(r[4]), 0, 1.0);
    // Curves placed between pixels: from edge to edge.
    const std::vector<double> fine = features(inRectangle, true)[4].at(0);
    EXPECT_NEAR(fine[0], 20.5, 0.2);
    EXPECT_NEAR(fine[1], 18.5, 0.2);
    // The full 18 and 26 of the drawn pixels, with half the tolerance.
    EXPECT_NEAR(fine[2], 18, 0.3);
    EXPECT_NEAR(fine[3], 26, 0.3);
    EXPECT_NEAR(upright(fine[4]), 0, 0.5);
    EXPECT_EQ(rectangle[1].size() + rectangle[2].size(), 0u);  // neither circle nor ellipse
    ASSERT_EQ(rectangle[9].size(), 4u);
    // The sixth number of a line is its orientation; the fold lets the upright and the level sides
    // pass the same check.
    for (const std::vector<double>& line : rectangle[9]) EXPECT_NEAR(upright(line[5]), 0, 1.0);
    EXPECT_EQ(rectangle[6].size(), 4u);
    // Takes columns and rows 10 to 39, which is 30 pixels about 24.5.
    auto disc = features([](int x, int y) { return std::hypot(x - 24.5, y - 24.5) < 15; });
    ASSERT_EQ(disc[1].size(), 1u);
    EXPECT_NEAR(disc[1][0][0], 24.5, 0.3);
    EXPECT_NEAR(disc[1][0][1], 24.5, 0.3);
    // The centres of the outermost pixels are 14.5 away and their edges 15; the value lies between
    // the two.
    EXPECT_NEAR(disc[1][0][2], 14.75, 0.5);
    // A round curve has no sides, corners or legs.
    EXPECT_EQ(disc[9].size() + disc[6].size() + disc[5].size() + disc[4].size(), 0u);
}

TEST_F(Geometric, PlatesOfEveryRatioAndAngleAreRectanglesAndEllipsesOfTheirSidesAreNot) {
    struct Plate {
        double length, width;
    };
    // From a square to sides of a fifth, with the least ratio learned set below that; then ellipses of
    // the same sides, which are no rectangles.
    const Plate plates[] = {{40, 40}, {60, 45}, {50, 30}, {40, 24}, {60, 30}, {40, 20}, {100, 40}, {60, 12}};
    for (const bool round : {false, true})
        for (const Plate& plate : plates) {
            // With equal sides the round figure would be counted as type 1 and not as the ellipse
            // expected below.
            if (round && plate.length == plate.width) continue;  // a disc is a circle
            for (double degrees : {0.0, 20.0, 45.0}) {
                const std::string what = std::to_string(plate.length) + " x " + std::to_string(plate.width) + " at " +
                                         std::to_string(degrees);
                // A bright plate turned about the picture's centre, each pixel the share of it over 4 x 4 samples.
                constexpr int kPicture = 140;
                // The centre lies at (140 - 1) / 2, the middle of the picture. The longest
                // diagonal, of 100 x 40, reaches about 54 from it, so no plate is cut off at any
                // angle.
                const double c = std::cos(degrees * kPi / 180), s = std::sin(degrees * kPi / 180), centre = 69.5;
                std::vector<double> pixels;
                for (int y = 0; y < kPicture; ++y)
                    for (int x = 0; x < kPicture; ++x) {
                        int inside = 0;
                        for (int j = 0; j < 4; ++j)
                            for (int i = 0; i < 4; ++i) {
                                const double dx = x - 0.375 + i * 0.25 - centre, dy = y - 0.375 + j * 0.25 - centre;
                                // Divided by the half sides, so both figures are tested against 1.
                                // The signs turn the plate the other way from Scene, clockwise on
                                // screen; no check here reads an orientation.
                                const double u = (dx * c + dy * s) / (plate.length / 2),
                                             v = (-dx * s + dy * c) / (plate.width / 2);
                                inside += round ? u * u + v * v < 1 : std::fabs(u) < 1 && std::fabs(v) < 1;
                            }
                        pixels.push_back(20 + 220 * inside / 16.0);
                    }
                ComPtr<IDispatch> image = MakeImage(0, kPicture, kPicture, pixels);
                ComPtr<IDispatch> options = Create("RkTavoLearnGeometricOptions");
                // The default of 0.2 is just the ratio of the 60 x 12 plate, and a side measured a
                // little short would drop it.
                Put(Child(options.Get(), "AdvancedOptions").Get(), "MinimumRectangleAspectRatio", 0.15);
                ASSERT_EQ(
                    Call(vision.Get(), "LearnGeometricPattern", {Variant(image.Get()), Variant(options.Get())}).Long(),
                    0)
                    << what;
                ComPtr<IDispatch> report = Create("CRkTavoGeometricFeatureReport");
                ASSERT_EQ(
                    Call(vision.Get(), "GetGeometricTemplateFeatureInfo", {Variant(image.Get()), Variant(report.Get())})
                        .Long(),
                    0);
                std::map<long, std::vector<std::vector<double>>> byType;
                for (long i = 1; i <= Get(report.Get(), "Count").Long(); ++i) {
                    ComPtr<IDispatch> f = Item(report.Get(), i);
                    byType[Get(f.Get(), "Type").Long()].push_back(Elements(Get(f.Get(), "Data")));
                }
                // An ellipse must be found as one and give no rectangle; the checks of the plate's
                // sides do not apply to it.
                if (round) {
                    EXPECT_EQ(byType[4].size(), 0u) << what << " ellipse: a rectangle";
                    EXPECT_EQ(byType[2].size(), 1u) << what << " ellipse";
                    continue;
                }
                // A square plate must not be taken for a circle, nor a long one for an ellipse.
                EXPECT_EQ(byType[1].size() + byType[2].size(), 0u) << what << ": a circle or an ellipse";
                ASSERT_EQ(byType[4].size(), 1u) << what;
                const std::vector<double>& r = byType[4][0];
                EXPECT_NEAR(r[0], centre, 0.5) << what;
                EXPECT_NEAR(r[1], centre, 0.5) << what;
                // Curves of whole pixels run along the edge pixels: up to a pixel inside the sides when turned.
                EXPECT_NEAR(std::min(r[2], r[3]), plate.width, 1.5) << what;
                // The sides are compared by size and not by position in the data, so the check
                // does not depend on which of them is listed first, which for a square could be
                // either.
                EXPECT_NEAR(std::max(r[2], r[3]), plate.length, 1.5) << what;
            }
        }
}
