// Processing methods with their numeric options swept over small drawn pictures whose answer is
// worked out by hand: drawing, resampling and unwrapping, binary and grey morphology, particles,
// filters, lookups, colour planes and values, colour processing, Bayer tables, casts and copies. Each
// failure is checked in both error modes, with the call after it.
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <tuple>

#include "tests/support/busy_machine.h"
#include "tests/vision/core/vision_fixture.h"

using namespace test;
using namespace vision_test;

namespace {

// The calls pass these values wrapped as short{...}, so the argument travels as a short. Pixels of
// kRGB32 are handled here as integers with red in the lowest byte: 0x336699 is red 0x99 = 153,
// green 0x66 = 102 and blue 0x33 = 51.
enum Type : short { kU8 = 0, kI16 = 1, kSGL = 2, kRGB32 = 4, kHSL32 = 5, kU16 = 7 };
// The value works out to -31080, the number the method returns while exceptions are off. ScodeOf
// turns the same number into the code expected when they are on.
constexpr long kTypeNotHandled = -(31000 + 0x50);  // library code 0xBFF60450
// A marker, not a status: it is positive, so it cannot be mistaken for one of the negative numbers
// that ExpectFailure otherwise compares for equality.
constexpr long kAnyNegative = 1;                   // a failure whose number the library chooses
constexpr SCODE kNotInEnumeration = static_cast<SCODE>(0x800A017C);
constexpr SCODE kInvalidArgument = static_cast<SCODE>(0x800A0005);

// Builds the code a failure carries when it is raised: the negated number goes into the low 16
// bits under 0x800A. For -31080 the negation is 31080 = 0x7968, which gives 0x800A7968. The number
// must be negative and its magnitude must fit 16 bits, or the OR would change the upper half.
SCODE ScodeOf(long own) { return static_cast<SCODE>(0x800A0000u | static_cast<unsigned long>(-own)); }

using Pixels = std::vector<double>;

// Fixture shared by the tests below. Failures that the methods report as a number go through
// ExpectFailure, refused arguments through ExpectRaised. Both switch the error mode of the shared
// vision object and leave exceptions off when they finish, which the plain Status checks after
// them rely on.
class OutsideProcessing : public VisionTest {
  protected:
    // The result is one flat list. The tests index it as y * width + x, the same row-by-row order
    // in which MakeImage is given its values.
    Pixels Of(IDispatch* image) { return Elements(Call(image, "ImageToArray")); }
    // A U8 image whose pixel (x, y) is 10 y + x + 1.
    ComPtr<IDispatch> Grid(long width, long height) {
        Pixels values;
        // Rows form the outer loop, because the flat list runs row by row. Pixel (5, 3) of Grid(6,
        // 4) is 30 + 5 + 1 = 36. Values stay distinct up to a width of 10; in a wider grid (10, 0)
        // and (0, 1) would both be 11, and a wrong row could pass unnoticed.
        for (long y = 0; y < height; ++y)
            for (long x = 0; x < width; ++x) values.push_back(10 * y + x + 1);
        return MakeImage(kU8, width, height, values);
    }
    // The parentheses in Pixels(n, value) matter: they make n equal elements, where braces would
    // make a list of the two numbers. For kRGB32 the value is the whole packed colour.
    ComPtr<IDispatch> Filled(short type, long width, long height, double value) {
        return MakeImage(type, width, height, Pixels(width * height, value));
    }
    // A picture of `width` x `height` with ones at the pixels given.
    static Pixels Ones(long width, long height, std::initializer_list<std::pair<long, long>> ones) {
        Pixels v(width * height, 0);
        // The index is not clipped, unlike in Block, so the positions given must lie inside the
        // picture.
        for (const auto& [x, y] : ones) v[y * width + x] = 1;
        return v;
    }
    // Both corners are inclusive, unlike the width and height that DrawRect takes: Block(7, 7, 2,
    // 2, 4, 4) is a 3 x 3 square. Parts outside the picture are cut off, so an expectation can be
    // written with the coordinates of the full shape.
    static Pixels Block(long width, long height, long x0, long y0, long x1, long y1, double value = 1) {
        Pixels v(width * height, 0);
        for (long y = std::max(y0, 0L); y <= std::min(y1, height - 1); ++y)
            for (long x = std::max(x0, 0L); x <= std::min(x1, width - 1); ++x) v[y * width + x] = value;
        return v;
    }
    // Expects the call itself to go through and hands back the number it returned, 0 for success.
    // It uses EXPECT because the ASSERT macros return without a value and do not compile in a
    // function that returns long; the value-returning lambdas in the tests use EXPECT for the same
    // reason.
    long Status(const char* method, std::vector<Variant> arguments) {
        const CallResult r = Try(vision.Get(), method, std::move(arguments));
        EXPECT_EQ(r.hr, S_OK) << method << ": " << r.description;
        return r.value.Long();
    }
    // The setting belongs to the vision object and lasts until it is put again. Status needs it
    // off: with exceptions on, a failure would arrive as DISP_E_EXCEPTION and not as a number.
    void ExceptionsOn(bool on) { Put(vision.Get(), "ExceptionOnError", on); }

    // The call fails with `own` (kAnyNegative: some negative number): returned with exceptions off,
    // raised with them on; afterwards the next call works.
    void ExpectFailure(const char* method, const std::function<std::vector<Variant>()>& arguments, long own) {
        SCOPED_TRACE(method);
        ExceptionsOn(false);
        // The argument list comes from a function because the call is made twice. Each mode gets a
        // newly built list and, where the lambda calls NewImage, a new destination, so the second
        // call does not start from what the first one left.
        const CallResult returned = Try(vision.Get(), method, arguments());
        ASSERT_EQ(returned.hr, S_OK) << returned.description;
        // Kept for the second half: the raised code is compared with the number that was really
        // returned, not with `own`, so the agreement of the two modes is checked for kAnyNegative
        // as well.
        const long number = returned.value.Long();
        if (own == kAnyNegative)
            EXPECT_LT(number, 0);
        else
            EXPECT_EQ(number, own);
        // Run after the failure in both modes, so an error state left behind by the failed call
        // would show up here.
        ExpectNextCallWorks();
        ExceptionsOn(true);
        const CallResult raised = Try(vision.Get(), method, arguments());
        EXPECT_EQ(raised.hr, DISP_E_EXCEPTION);
        EXPECT_EQ(raised.scode, ScodeOf(number));
        ExpectNextCallWorks();
        ExceptionsOn(false);
    }
    // An argument error is raised in either error mode, and the next call works. A value that does not
    // convert is refused with the conversion's own code.
    void ExpectRaised(const char* method, const std::function<std::vector<Variant>()>& arguments, SCODE scode) {
        // Unlike ExpectFailure, this expects the same outcome in both passes: the error mode
        // governs failures of the processing, not the refusal of an argument.
        SCOPED_TRACE(method);
        for (bool raise : {false, true}) {
            ExceptionsOn(raise);
            const CallResult r = Try(vision.Get(), method, arguments());
            // The two kinds of refusal arrive in different places. DISP_E_OVERFLOW has the
            // dispatch facility and is the HRESULT of the call itself. Codes such as
            // kInvalidArgument, 0x800A0005, have another facility and arrive in the exception
            // record, with DISP_E_EXCEPTION as the HRESULT.
            if (HRESULT_FACILITY(scode) == FACILITY_DISPATCH) {
                EXPECT_EQ(r.hr, scode) << "exceptions " << raise;  // a conversion refused before the call
            } else {
                EXPECT_EQ(r.hr, DISP_E_EXCEPTION) << "exceptions " << raise;
                EXPECT_EQ(r.scode, scode) << "exceptions " << raise << ": " << r.description;
            }
            ExpectNextCallWorks();
        }
        ExceptionsOn(false);
    }
    // The probe holds 1, 2, 11, 12. A threshold from 2 to 3 in place turns the 2 into 1 and the
    // rest into 0, hence {0, 1, 0, 0}. The grid is made anew on each call because the threshold
    // overwrites it.
    void ExpectNextCallWorks() {
        ComPtr<IDispatch> probe = Grid(2, 2);
        EXPECT_EQ(Status("Threshold", {Variant(probe.Get()), Variant(probe.Get()), 2.0, 3.0}), 0);
        EXPECT_EQ(Of(probe.Get()), (Pixels{0, 1, 0, 0}));
    }
};

// Grey minimum or maximum over the element's neighbourhood (rows x columns of ones, centred), over
// the pixels inside the image.
Pixels Rank(const Pixels& v, long w, long h, long columns, long rows, bool maximum) {
    // Results go into a separate list, since writing into the input would let pixels already
    // replaced feed into their neighbours.
    Pixels out(v.size());
    for (long y = 0; y < h; ++y)
        for (long x = 0; x < w; ++x) {
            // Starting from the pixel itself gives a valid first value for both minimum and
            // maximum, as the centre belongs to the neighbourhood.
            double best = v[y * w + x];
            // Meant for odd sizes: 3 runs from -1 to 1 and 1 covers the centre alone. An even size
            // would cover one line too many, as 2 / 2 = 1 also runs from -1 to 1.
            for (long dy = -(rows / 2); dy <= rows / 2; ++dy)
                for (long dx = -(columns / 2); dx <= columns / 2; ++dx) {
                    const long sx = x + dx, sy = y + dy;
                    // Neighbours outside are skipped, not read as 0. At the bottom right corner of
                    // the first grey picture below, the neighbours are 2, 250, 100 and 45, so the
                    // minimum is 2; zeros from outside would pull it down to 0.
                    if (sx < 0 || sy < 0 || sx >= w || sy >= h) continue;
                    best = maximum ? std::max(best, v[sy * w + sx]) : std::min(best, v[sy * w + sx]);
                }
            out[y * w + x] = best;
        }
    return out;
}

}  // namespace

TEST_F(OutsideProcessing, LinesAtAnAngleAndAcrossTheEdgeAndEveryGreyLevelOfEachType) {
    ExceptionsOn(false);
    const long w = 8, h = 4;
    // From (0, 0) to (6, 2): y = x / 3, rounded, one pixel a column.
    Pixels slanted(w * h, 50);
    // The rows for x = 0 to 6 are 0, 0, 1, 1, 1, 2, 2, since 2 / 3 rounds up to 1 and 5 / 3 to 2.
    for (long x = 0; x <= 6; ++x) slanted[std::lround(x / 3.0) * w + x] = 200;
    // Both forms must draw the same pixels. The older one takes four coordinates and a short mode,
    // the newer a line object and a long mode. Drawing happens in place, so each pass begins with
    // a new image.
    for (bool shapeForm : {false, true}) {
        ComPtr<IDispatch> image = Filled(kU8, w, h, 50);
        const long status =
            shapeForm ? Status("DrawLine2", {Variant(image.Get()), Variant(image.Get()),
                                             Call(vision.Get(), "MakeLine", {0.0, 0.0, 6.0, 2.0}), 0L, 200.0})
                      : Status("DrawLine", {Variant(image.Get()), Variant(image.Get()), 0, 0, 6, 2, short{0}, 200.0});
        ASSERT_EQ(status, 0);
        EXPECT_EQ(Of(image.Get()), slanted) << (shapeForm ? "DrawLine2" : "DrawLine");
    }
    // A line across the image is clipped; one wholly outside draws nothing; an inverting line drawn
    // twice in place gives the picture back.
    ComPtr<IDispatch> image = Filled(kU8, w, h, 50);
    ASSERT_EQ(Status("DrawLine", {Variant(image.Get()), Variant(image.Get()), -3, 3, 20, 3, short{0}, 9.0}), 0);
    // Only row 3 lies on the line; it starts at index 3 * 8 = 24 and runs to the end of the list.
    EXPECT_EQ(Of(image.Get()), [&] {
        Pixels v(w * h, 50);
        std::fill(v.begin() + 3 * w, v.end(), 9);
        return v;
    }());
    ComPtr<IDispatch> plain = Filled(kU8, w, h, 50);
    // Drawing wholly outside the image counts as success, not failure, so the status must be 0 as
    // well as the picture unchanged.
    ASSERT_EQ(Status("DrawLine", {Variant(plain.Get()), Variant(plain.Get()), -5, -5, -1, -1, short{0}, 9.0}), 0);
    EXPECT_EQ(Of(plain.Get()), Pixels(w * h, 50));
    // Mode 2 inverts and needs no grey level: 50 becomes 255 - 50 = 205. The pixel looked at,
    // index w + 3, is (3, 1), in the middle of the line.
    ASSERT_EQ(Status("DrawLine", {Variant(plain.Get()), Variant(plain.Get()), 0, 1, 7, 1, short{2}}), 0);
    EXPECT_EQ(Of(plain.Get())[w + 3], 205);
    ASSERT_EQ(Status("DrawLine", {Variant(plain.Get()), Variant(plain.Get()), 0, 1, 7, 1, short{2}}), 0);
    EXPECT_EQ(Of(plain.Get()), Pixels(w * h, 50));

    // Grey levels are rounded (halves to even) and saturated to the type.
    struct Level {
        short type;
        double level, drawn;
    };
    // 2.5 and 3.5 show the rule for halves, going to 2 and 4. Values beyond the range stop at its
    // end, as 40000 does at 32767 for kI16, while kSGL keeps -5.25 with its fraction and sign.
    const Level levels[] = {{kU8, 300, 255},      {kU8, -7, 0},           {kU8, 2.5, 2},        {kU8, 3.5, 4},
                            {kU8, 254.6, 255},    {kI16, -1000.4, -1000}, {kI16, 40000, 32767}, {kU16, -3, 0},
                            {kU16, 65535, 65535}, {kSGL, -5.25, -5.25}};
    for (const Level& l : levels) {
        ComPtr<IDispatch> pixel = Filled(l.type, 2, 1, 1);
        // The painted rectangle is one pixel wide in a picture of two, so the second pixel, still
        // 1, shows that nothing beyond it was touched.
        ASSERT_EQ(Status("DrawRect", {Variant(pixel.Get()), Variant(pixel.Get()), 0, 0, 1, 1, short{1}, l.level}), 0);
        EXPECT_EQ(Of(pixel.Get()), (Pixels{l.drawn, 1})) << "type " << l.type << " level " << l.level;
    }
}

TEST_F(OutsideProcessing, RectanglesAndOvalsCrossingTheEdgeCoverWhatLiesInside) {
    ExceptionsOn(false);
    const long w = 5, h = 3;
    struct Case {
        const char* name;
        const char* method;
        long left, top, width, height;
        short mode;
        Pixels expected;  // 1 where drawn
    };
    // Left and top with a size: -2 and a width of 4 cover columns -2 to 1, -1 and a height of 3
    // cover rows -1 to 1. Of that, a 2 x 2 corner is visible. The frame at the right edge covers
    // columns 3 to 6, so its right side is cut off and its top and bottom rows end at column 4.
    const Case cases[] = {
        {"paint across the corner", "DrawRect", -2, -1, 4, 3, 1, Block(w, h, 0, 0, 1, 1)},
        // The outline's left column and top row lie outside; its right column and bottom row inside.
        {"frame across the corner", "DrawRect", -2, -1, 4, 3, 0, Ones(w, h, {{1, 0}, {0, 1}, {1, 1}})},
        {"frame across the right edge", "DrawRect", 3, 0, 4, 3, 0,
         Ones(w, h, {{3, 0}, {4, 0}, {3, 1}, {3, 2}, {4, 2}})},
        {"wholly outside", "DrawRect", 10, 10, 2, 2, 1, Pixels(w * h, 0)},
        {"one pixel", "DrawRect", 4, 2, 1, 1, 0, Ones(w, h, {{4, 2}})},
    };
    for (const Case& c : cases)
        for (short mode : {c.mode, short(c.mode + 2)}) {
            SCOPED_TRACE(std::string(c.name) + " mode " + std::to_string(mode));
            ComPtr<IDispatch> image = Filled(kU8, w, h, 40);
            ASSERT_EQ(Status(c.method,
                             {Variant(image.Get()), Variant(image.Get()), c.left, c.top, c.width, c.height, mode, 7.0}),
                      0);
            Pixels expected;
            // Where drawn, modes 0 and 1 write the level 7, while 2 and 3 turn the background of
            // 40 into 255 - 40 = 215 and ignore the level.
            for (double drawn : c.expected) expected.push_back(!drawn ? 40 : mode < 2 ? 7 : 215);
            EXPECT_EQ(Of(image.Get()), expected);
        }
    // A painted oval covers the pixels whose centres lie inside it: (x + 0.5 - 2.5)^2 + (y + 0.5 - 2.5)^2
    // below 6.25 in a 5 x 5 circle.
    ComPtr<IDispatch> disc = Filled(kU8, 5, 5, 0);
    // The corner pixel (0, 0) gives 4 + 4 = 8, above 6.25, and stays empty; its neighbour (1, 0)
    // gives 1 + 4 = 5 and is painted. The four corners are therefore the only zeros.
    ASSERT_EQ(Status("DrawOval", {Variant(disc.Get()), Variant(disc.Get()), 0, 0, 5, 5, short{1}, 1.0}), 0);
    EXPECT_EQ(Of(disc.Get()), (Pixels{0, 1, 1, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1, 1, 1, 0}));
    // The older forms refuse colour before the draw mode; the newer leave colour to the library, which
    // draws into grey images only.
    ComPtr<IDispatch> colour = Filled(kRGB32, 3, 3, 0x102030), grey = Filled(kU8, 3, 3, 1);
    // Taken before the failing calls, so that the comparison after them shows a refused drawing
    // leaves the colour picture as it was.
    const Pixels colourBefore = Of(colour.Get());
    // Mode 4 is not a draw mode, yet the expected failure is the one for the image type. That
    // fixes the order of the checks: type first, then mode. On the grey image further down the
    // same mode is refused as not in the enumeration.
    for (short mode : {short{0}, short{4}})
        ExpectFailure(
            "DrawLine",
            [&] { return std::vector<Variant>{Variant(colour.Get()), Variant(colour.Get()), 0, 0, 2, 2, mode}; },
            kTypeNotHandled);
    ExpectFailure(
        "DrawOval",
        [&] { return std::vector<Variant>{Variant(colour.Get()), Variant(colour.Get()), 0, 0, 2, 2, short{1}}; },
        kTypeNotHandled);
    ExpectFailure(
        "DrawLine2",
        [&] {
            return std::vector<Variant>{Variant(colour.Get()), Variant(colour.Get()),
                                        Call(vision.Get(), "MakeLine", {0.0, 0.0, 2.0, 2.0}), 0L};
        },
        kAnyNegative);
    EXPECT_EQ(Of(colour.Get()), colourBefore);
    // 4 and -1 lie just outside the modes 0 to 3. These are argument errors, raised even with
    // exceptions off, in contrast to the type failures above.
    ExpectRaised(
        "DrawRect",
        [&] { return std::vector<Variant>{Variant(grey.Get()), Variant(grey.Get()), 0, 0, 2, 2, short{4}}; },
        kNotInEnumeration);
    ExpectRaised(
        "DrawLine",
        [&] { return std::vector<Variant>{Variant(grey.Get()), Variant(grey.Get()), 0, 0, 2, 2, short{-1}}; },
        kNotInEnumeration);
    EXPECT_EQ(Of(grey.Get()), Pixels(9, 1));
    // Text styles: every combination of the four is taken, 16 is not; the width comes back.
    for (short style : {short{0}, short{15}}) {
        ComPtr<IDispatch> page = Filled(kU8, 60, 20, 0);
        Variant width(0L);
        ASSERT_EQ(Status("DrawText", {Variant(page.Get()), Variant(page.Get()), 1, 1, short{0}, "", 10, style, short{0},
                                      "Hi", Variant::ByRef(&width)}),
                  0);
        EXPECT_GT(width.Long(), 0) << "style " << style;
    }
    // Declared outside the lambda because the argument list holds a reference to it: a local of
    // the lambda would be gone by the time the call writes its result.
    Variant width(0L);
    ExpectRaised(
        "DrawText",
        [&] {
            ComPtr<IDispatch> page = Filled(kU8, 20, 20, 0);
            return std::vector<Variant>{
                Variant(page.Get()),   Variant(page.Get()), 1, 1, short{0}, "", 10, short{16}, short{0}, "Hi",
                Variant::ByRef(&width)};
        },
        kNotInEnumeration);
}

TEST_F(OutsideProcessing, ResamplingExtractionAndExpansionSweptOverScalesFactorsAndRectangles) {
    ExceptionsOn(false);
    // A uniform picture stays uniform at every scale and with every interpolation.
    ComPtr<IDispatch> uniform = Filled(kU8, 6, 4, 77);
    // The sizes cover growing, shrinking, a single pixel, no change, and growing across while
    // shrinking down. On a uniform picture the weighted average of the pixels is 77 whatever the
    // weights, so the comparison can be exact.
    for (long method = 0; method <= 4; ++method)
        for (const auto& [nw, nh] : std::vector<std::pair<long, long>>{{9, 6}, {3, 2}, {1, 1}, {6, 4}, {13, 3}}) {
            SCOPED_TRACE("method " + std::to_string(method) + " to " + std::to_string(nw) + " x " + std::to_string(nh));
            ComPtr<IDispatch> dest = NewImage();
            ASSERT_EQ(
                Status("Resample", {Variant(uniform.Get()), Variant(dest.Get()), short(method), nw, nh, 0, 0, 6, 4}),
                0);
            EXPECT_EQ(Get(dest.Get(), "Width").Long(), nw);
            EXPECT_EQ(Get(dest.Get(), "Height").Long(), nh);
            EXPECT_EQ(Of(dest.Get()), Pixels(nw * nh, 77));
        }
    // Negative levels make sure that no step treats the pixels as unsigned. -12.25 is exact in a
    // float, so equality is a fair test for kSGL too.
    for (short type : {short{kI16}, short{kSGL}}) {
        ComPtr<IDispatch> level = Filled(type, 5, 3, type == kSGL ? -12.25 : -300);
        for (long method = 0; method <= 4; ++method) {
            ComPtr<IDispatch> dest = NewImage();
            ASSERT_EQ(Status("Resample2", {Variant(level.Get()), Variant(dest.Get()), method, 8, 2}), 0);
            EXPECT_EQ(Of(dest.Get()), Pixels(16, type == kSGL ? -12.25 : -300))
                << "type " << type << " method " << method;
        }
    }
    // On a linear ramp every interpolation but the zero order gives the line itself, so away from the
    // edges they agree to within rounding, at a scale of 1.5 and of 0.75.
    Pixels line;
    // The ramp runs from 0 to 220, which still fits a U8 pixel, so no saturation bends the line.
    for (long x = 0; x < 12; ++x) line.push_back(20 * x);
    ComPtr<IDispatch> ramp = MakeImage(kU8, 12, 1, line);
    for (long width : {18L, 9L}) {
        std::vector<Pixels> results;
        for (long method = 1; method <= 4; ++method) {
            ComPtr<IDispatch> dest = NewImage();
            ASSERT_EQ(Status("Resample2", {Variant(ramp.Get()), Variant(dest.Get()), method, width, 1}), 0);
            results.push_back(Of(dest.Get()));
        }
        for (size_t m = 1; m < results.size(); ++m)
            for (long x = 2; x < width - 2; ++x)
                EXPECT_NEAR(results[m][x], results[0][x], 1) << "method " << m + 1 << " width " << width << " at " << x;
    }
    // Zero order at twice the size duplicates each pixel, as expansion does.
    ComPtr<IDispatch> grid = Grid(3, 2), twice = NewImage(), expanded = NewImage();
    ASSERT_EQ(Status("Resample2", {Variant(grid.Get()), Variant(twice.Get()), 0L, 6, 4}), 0);
    ASSERT_EQ(Status("Expand", {Variant(grid.Get()), Variant(expanded.Get()), 0, 0, 3, 2, 2, 2}), 0);
    EXPECT_EQ(Of(twice.Get()), Of(expanded.Get()));
    // Extraction keeps the first pixel of each block of the rectangle.
    ComPtr<IDispatch> big = Grid(6, 4);
    struct Reduce {
        long left, top, width, height, xs, ys;
        Pixels expected;
    };
    // In the 6 x 4 grid the first case starts at (1, 1) and steps by 2 across: columns 1 and 3 of
    // rows 1 and 2 hold 12, 14, 22 and 24. With steps of 3 and 2 over the whole grid, columns 0
    // and 3 of rows 0 and 2 give 1, 4, 21 and 24.
    const Reduce reductions[] = {
        {1, 1, 4, 2, 2, 1, {12, 14, 22, 24}},
        {0, 0, 6, 4, 3, 2, {1, 4, 21, 24}},
        {0, 0, 6, 4, 1, 4, {1, 2, 3, 4, 5, 6}},
        {5, 3, 1, 1, 1, 1, {36}},
    };
    for (const Reduce& r : reductions) {
        ComPtr<IDispatch> dest = NewImage();
        ASSERT_EQ(
            Status("Extract", {Variant(big.Get()), Variant(dest.Get()), r.left, r.top, r.width, r.height, r.xs, r.ys}),
            0);
        EXPECT_EQ(Of(dest.Get()), r.expected) << r.left << ", " << r.top << " by " << r.xs << " x " << r.ys;
    }
    // Expanded in place.
    ComPtr<IDispatch> small = Grid(2, 2);
    // Source and destination are one image that grows from 2 x 2 to 4 x 2, so the pixels have to
    // be read before the image is resized. Omitting the rectangle takes the whole image;
    // extracting with the same factors afterwards gives the first picture back.
    ASSERT_EQ(Status("Expand2", {Variant(small.Get()), Variant(small.Get()), Variant::Missing(), 2, 1}), 0);
    EXPECT_EQ(Of(small.Get()), (Pixels{1, 1, 2, 2, 11, 11, 12, 12}));
    ASSERT_EQ(Status("Extract2", {Variant(small.Get()), Variant(small.Get()), Variant::Missing(), 2, 1}), 0);
    EXPECT_EQ(Of(small.Get()), (Pixels{1, 2, 11, 12}));
    // Factors of 0 or below and sizes below 0 are refused by the library, in either error mode.
    for (long factor : {0L, -1L}) {
        ExpectFailure(
            "Extract2",
            [&] {
                return std::vector<Variant>{Variant(big.Get()), Variant(NewImage().Get()), Variant::Missing(), factor,
                                            1};
            },
            kAnyNegative);
        ExpectFailure(
            "Expand2",
            [&] {
                return std::vector<Variant>{Variant(big.Get()), Variant(NewImage().Get()), Variant::Missing(), 1,
                                            factor};
            },
            kAnyNegative);
    }
    ExpectFailure(
        "Resample2",
        [&] {
            return std::vector<Variant>{Variant(big.Get()), Variant(NewImage().Get()), 1L, -1, 3};
        },
        kAnyNegative);
    // A factor whose product with the size leaves the integers is refused, not wrapped round.
    ExpectFailure(
        "Expand2",
        [&] {
            return std::vector<Variant>{Variant(big.Get()), Variant(NewImage().Get()), Variant::Missing(), 0x7FFFFFFFL,
                                        1};
        },
        kAnyNegative);
    // The source must come through the refused calls unchanged, so it is compared with a newly
    // made grid.
    EXPECT_EQ(Of(big.Get()), Of(Grid(6, 4).Get()));
    // The method is checked before the images, even when there are none.
    ExpectRaised(
        "Resample", [&] { return std::vector<Variant>{Variant(), Variant(), short{5}, 3, 2, 0, 0, 6, 4}; },
        kNotInEnumeration);
}

TEST_F(OutsideProcessing, AnUnwrappedRingHasItsInnerCircleOnTheBaselineSide) {
    ExceptionsOn(false);
    // Dark within radius 8 of (20, 20), bright beyond; the ring runs from radius 4 to 12.
    const long size = 41;
    Pixels values;
    for (long y = 0; y < size; ++y)
        for (long x = 0; x < size; ++x) values.push_back(std::hypot(x - 20.0, y - 20.0) < 8 ? 50 : 150);
    ComPtr<IDispatch> picture = MakeImage(kU8, size, size, values);
    // The arguments are centre, inner and outer radius, then the two angles. Equal angles of 0
    // stand for the full turn, as the strip's width below, close to the whole outer circumference,
    // shows.
    ComPtr<IDispatch> ring = AsObject(Call(vision.Get(), "MakeAnnulus", {20.0, 20.0, 4.0, 12.0, 0.0, 0.0}));
    for (long orientation : {0L, 1L})
        for (long method : {0L, 1L, 3L}) {
            SCOPED_TRACE("orientation " + std::to_string(orientation) + " method " + std::to_string(method));
            ComPtr<IDispatch> strip = NewImage();
            ASSERT_EQ(Status("Unwrap",
                             {Variant(picture.Get()), Variant(strip.Get()), Variant(ring.Get()), orientation, method}),
                      0);
            const long w = Get(strip.Get(), "Width").Long(), h = Get(strip.Get(), "Height").Long();
            // The height is the ring's thickness, 12 - 4 = 8, and the width the outer
            // circumference, 2 * pi * 12, about 75.4. The tolerance of 1.5 leaves room for how the
            // arc is cut into whole pixels.
            EXPECT_EQ(h, 8);
            EXPECT_NEAR(w, 2 * 3.14159265 * 12, 1.5);
            // The slices below are taken from the second and the second-last row. With another
            // shape than the expected one they could run past the list, so such a strip is
            // reported above and skipped.
            if (h != 8 || w < 2) continue;
            const Pixels p = Of(strip.Get());
            // Rows 1 and 6 of the 8 are well away from the brightness step, which lies at radius
            // 8, halfway through the ring. Interpolation therefore cannot mix the two levels
            // there. Orientation 0 puts the bright outer side on top, orientation 1 the dark inner
            // side.
            const Pixels top(p.begin() + w, p.begin() + 2 * w), bottom(p.end() - 2 * w, p.end() - w);
            EXPECT_EQ(top, Pixels(w, orientation == 0 ? 150 : 50));
            EXPECT_EQ(bottom, Pixels(w, orientation == 0 ? 50 : 150));
        }
    // A part of the ring is as long as its outer arc, read counter-clockwise from the start angle, also
    // when the sweep passes 0 degrees.
    for (const auto& [start, end, degrees] :
         std::vector<std::tuple<double, double, double>>{{0, 90, 90}, {45, 315, 270}, {300, 60, 120}, {10, 370, 360}}) {
        ComPtr<IDispatch> part = AsObject(Call(vision.Get(), "MakeAnnulus", {20.0, 20.0, 4.0, 12.0, start, end}));
        ComPtr<IDispatch> strip = NewImage();
        ASSERT_EQ(Status("Unwrap", {Variant(picture.Get()), Variant(strip.Get()), Variant(part.Get())}), 0);
        EXPECT_NEAR(Get(strip.Get(), "Width").Long(), 3.14159265 * 12 * degrees / 180, 1.5) << start << " to " << end;
        EXPECT_EQ(Get(strip.Get(), "Height").Long(), 8);
    }
    for (long orientation : {-1L, 2L})
        ExpectRaised(
            "Unwrap",
            [&] {
                return std::vector<Variant>{Variant(picture.Get()), Variant(NewImage().Get()), Variant(ring.Get()),
                                            orientation};
            },
            kNotInEnumeration);
    for (long method : {-1L, 5L})
        ExpectRaised(
            "Unwrap",
            [&] {
                return std::vector<Variant>{Variant(picture.Get()), Variant(NewImage().Get()), Variant(ring.Get()), 0L,
                                            method};
            },
            kNotInEnumeration);
    // The inner radius is larger than the outer one. The object itself can be made; it is the
    // unwrapping that fails, with a number the library picks.
    ComPtr<IDispatch> inverted = AsObject(Call(vision.Get(), "MakeAnnulus", {20.0, 20.0, 12.0, 4.0, 0.0, 0.0}));
    ExpectFailure(
        "Unwrap",
        [&] {
            return std::vector<Variant>{Variant(picture.Get()), Variant(NewImage().Get()), Variant(inverted.Get())};
        },
        kAnyNegative);
}

TEST_F(OutsideProcessing, BinaryOperationsSweptOverABlock) {
    ExceptionsOn(false);
    const long w = 7, h = 7;
    // The expected pictures below are put together from these three. With a full 3 x 3 element the
    // 3 x 3 block grows to 5 x 5 under dilation and shrinks to its centre pixel under erosion.
    const Pixels block = Block(w, h, 2, 2, 4, 4), centre = Ones(w, h, {{3, 3}}), grown = Block(w, h, 1, 1, 5, 5);
    // Set difference of two binary pictures: 1 where `a` has an object and `b` has none. `a` is
    // taken by value, so the pictures passed in stay as they are for the next case.
    const auto minus = [](Pixels a, const Pixels& b) {
        for (size_t i = 0; i < a.size(); ++i) a[i] = a[i] && !b[i];
        return a;
    };
    struct Case {
        const char* name;
        short operation;
        Pixels expected;
    };
    // The compound operations follow from the simple ones. Closing and opening bring the block
    // back, since a dilation and an erosion by the same square undo each other here. The gradients
    // are differences: the full one is 5 x 5 minus the centre. Hit-miss with ones equals the
    // erosion, and thinning takes that away from the block.
    const Case cases[] = {
        {"close", 1, block},
        {"dilate", 2, grown},
        {"erode", 3, centre},
        {"gradient", 4, minus(grown, centre)},
        {"outer gradient", 5, minus(grown, block)},
        {"inner gradient", 6, minus(block, centre)},
        {"hit-miss with ones", 7, centre},
        {"open", 8, block},
        {"thin with ones", 12, minus(block, centre)},
    };
    for (const Case& c : cases) {
        ComPtr<IDispatch> source = MakeImage(kU8, w, h, block), dest = NewImage();
        ASSERT_EQ(Status("Morphology", {Variant(source.Get()), Variant(dest.Get()), c.operation}), 0) << c.name;
        EXPECT_EQ(Of(dest.Get()), c.expected) << c.name;
    }
    // An element that is not centred: only its top-left element set, the erosion takes the pixel
    // above-left, and what lies outside counts as object.
    ComPtr<IDispatch> element = AsObject(Call(vision.Get(), "CreateRkTavoStructuringElement"));
    for (long row = 0; row < 3; ++row)
        for (long column = 0; column < 3; ++column)
            if (row || column) Put(element.Get(), "Element", Variant(0L), {row, column});
    ComPtr<IDispatch> source = MakeImage(kU8, w, h, block), shifted = NewImage();
    ASSERT_EQ(Status("Morphology", {Variant(source.Get()), Variant(shifted.Get()), short{3}, Variant(element.Get())}),
              0);
    // Each result pixel copies the one above and to the left, so columns and rows 2 to 4 move to 3
    // to 5. Row 0 and column 0 look outside the image and become 1; index i runs along the top row
    // and i * w down the left column.
    Pixels expected = Block(w, h, 3, 3, 5, 5);
    for (long i = 0; i < w; ++i) expected[i] = expected[i * w] = 1;
    EXPECT_EQ(Of(shifted.Get()), expected);
    // The operations run from 0 to 12, and these are the first values on either side.
    for (short operation : {short{-1}, short{13}})
        ExpectRaised(
            "Morphology",
            [&] {
                return std::vector<Variant>{Variant(source.Get()), Variant(NewImage().Get()), operation};
            },
            kNotInEnumeration);
    // The medial axis of a bar three pixels high is its middle row, short of the ends.
    ComPtr<IDispatch> bar = MakeImage(kU8, 9, 5, Block(9, 5, 1, 1, 7, 3)), axis = NewImage();
    ASSERT_EQ(Status("Skeleton", {Variant(bar.Get()), Variant(axis.Get()), short{1}}), 0);
    EXPECT_EQ(Of(axis.Get()), Block(9, 5, 2, 2, 6, 2));
    for (short kind : {short{-1}, short{3}})
        ExpectRaised(
            "Skeleton",
            [&] {
                return std::vector<Variant>{Variant(bar.Get()), Variant(NewImage().Get()), kind};
            },
            kNotInEnumeration);
    // The convex envelope of each labelled ring is its own filled square, in its own label.
    Pixels labelled(9 * 5, 0);
    // Two hollow squares, the left one in label 1 and the right one in label 2, far enough apart
    // that the filled shapes do not overlap. That is why the expected picture can be formed by
    // adding a block of ones and a block of twos.
    for (long y = 1; y <= 3; ++y)
        for (long x = 0; x <= 2; ++x) labelled[y * 9 + x] = (x == 1 && y == 2) ? 0 : 1;
    for (long y = 1; y <= 3; ++y)
        for (long x = 5; x <= 7; ++x) labelled[y * 9 + x] = (x == 6 && y == 2) ? 0 : 2;
    ComPtr<IDispatch> labelledRings = MakeImage(kU8, 9, 5, labelled), envelopes = NewImage();
    ASSERT_EQ(Status("Convex", {Variant(labelledRings.Get()), Variant(envelopes.Get())}), 0);
    Pixels filledRings = Block(9, 5, 0, 1, 2, 3);
    const Pixels second = Block(9, 5, 5, 1, 7, 3, 2);
    for (size_t i = 0; i < filledRings.size(); ++i) filledRings[i] += second[i];
    EXPECT_EQ(Of(envelopes.Get()), filledRings);
    // Distance maps of a 5 x 5 block: one for the outer ring, two for the next, three at the centre.
    ComPtr<IDispatch> square = MakeImage(kU8, 9, 9, Block(9, 9, 2, 2, 6, 6));
    Pixels rings(81, 0);
    for (long y = 2; y <= 6; ++y)
        for (long x = 2; x <= 6; ++x) rings[y * 9 + x] = 3 - std::max(std::abs(x - 4), std::abs(y - 4));
    // In hexagonal mode the odd rows lie half a pixel to the right: a speck grows into its six neighbours.
    ComPtr<IDispatch> hexagonal = AsObject(Call(vision.Get(), "CreateRkTavoStructuringElement"));
    Put(hexagonal.Get(), "ProcessingMode", short{1});
    // A speck on an even row and one on an odd row are needed because their neighbours differ.
    // From (3, 2) the rows above and below offer columns 2 and 3, from (3, 1) they offer columns 3
    // and 4.
    const Pixels evenSpeck = Ones(w, h, {{3, 2}}), oddSpeck = Ones(w, h, {{3, 1}});
    const Pixels evenGrown = Ones(w, h, {{2, 2}, {3, 2}, {4, 2}, {2, 1}, {3, 1}, {2, 3}, {3, 3}});
    const Pixels oddGrown = Ones(w, h, {{2, 1}, {3, 1}, {4, 1}, {3, 0}, {4, 0}, {3, 2}, {4, 2}});
    // Inside this loop `grown` is the hexagonal neighbourhood of the speck and hides the 5 x 5
    // square of the same name above.
    for (const auto& [speck, grown] : {std::pair{evenSpeck, evenGrown}, std::pair{oddSpeck, oddGrown}}) {
        ComPtr<IDispatch> image = MakeImage(kU8, w, h, speck), dest = NewImage();
        ASSERT_EQ(Status("Morphology", {Variant(image.Get()), Variant(dest.Get()), short{2}, Variant(hexagonal.Get())}),
                  0);
        EXPECT_EQ(Of(dest.Get()), grown) << "hexagonal dilation";
        // Eroding the six neighbours with the same element leaves the speck.
        ComPtr<IDispatch> grownImage = MakeImage(kU8, w, h, grown), back = NewImage();
        ASSERT_EQ(
            Status("Morphology", {Variant(grownImage.Get()), Variant(back.Get()), short{3}, Variant(hexagonal.Get())}),
            0);
        EXPECT_EQ(Of(back.Get()), speck) << "hexagonal erosion";
    }
    for (const char* method : {"Danielsson", "Distance"}) {
        ComPtr<IDispatch> map = NewImage();
        ASSERT_EQ(Status(method, {Variant(square.Get()), Variant(map.Get())}), 0);
        EXPECT_EQ(Of(map.Get()), rings) << method;
    }
}

TEST_F(OutsideProcessing, ParticlesCountedKeptAndFilledByTheirConnectivity) {
    ExceptionsOn(false);
    // Labels: a diagonal pair, a vertical pair and a horizontal pair.
    const long w = 6, h = 4;
    // The diagonal pair is (0, 0) and (1, 1), the vertical one (4, 0) and (4, 1), the horizontal
    // one (2, 3) and (3, 3). Only the diagonal pair depends on the connectivity, giving 3
    // particles for eight neighbours and 4 for four.
    ComPtr<IDispatch> pairs = MakeImage(kU8, w, h, Ones(w, h, {{0, 0}, {1, 1}, {4, 0}, {4, 1}, {2, 3}, {3, 3}}));
    struct Connectivity {
        Variant value;
        bool eight;
    };
    // The connectivity may be left out, or come as a number or a Boolean. Leaving it out must mean
    // eight neighbours, and true must equal 1 although the two have different variant types.
    const Connectivity connectivities[] = {{Variant::Missing(), true},
                                           {Variant(1L), true},
                                           {Variant(true), true},
                                           {Variant(false), false},
                                           {Variant(0L), false}};
    for (const Connectivity& c : connectivities)
        for (const char* method : {"Label", "Label2"}) {
            SCOPED_TRACE(std::string(method) + (c.eight ? " eight" : " four") + " type " +
                         std::to_string(c.value.Type()));
            ComPtr<IDispatch> labels = NewImage();
            // Starts as a floating-point number on purpose: the method must replace both type and
            // value of the caller's variable, so it has to come back as VT_I4.
            Variant count(1.5);
            ASSERT_EQ(Status(method, {Variant(pairs.Get()), Variant(labels.Get()), Variant::ByRef(&count), c.value}),
                      0);
            EXPECT_EQ(count.Type(), VT_I4);
            EXPECT_EQ(count.Long(), c.eight ? 3 : 4);
            Pixels expected(w * h, 0);
            // Labels are numbered in scan order, row by row. With four neighbours (1, 1) is a
            // particle of its own and is met after (4, 0), so it takes 3 and the pair in the
            // bottom row moves on to 4.
            expected[0] = 1, expected[4] = 2, expected[w + 4] = 2, expected[3 * w + 2] = expected[3 * w + 3] = 3;
            expected[w + 1] = c.eight ? 1 : 3;
            if (!c.eight) expected[3 * w + 2] = expected[3 * w + 3] = 4;
            EXPECT_EQ(Of(labels.Get()), expected);
        }
    // Labels beyond the type's largest value all take that value; the count is the whole count.
    Pixels dots(40 * 30, 0);
    // Dots at even coordinates have a gap of one pixel all round and stay separate under either
    // connectivity: 20 across times 15 down makes 300.
    for (long y = 0; y < 30; y += 2)
        for (long x = 0; x < 40; x += 2) dots[y * 40 + x] = 1;
    for (short type : {short{kU8}, short{kI16}}) {
        ComPtr<IDispatch> many = MakeImage(type, 40, 30, dots), labels = NewImage();
        Variant count;
        ASSERT_EQ(Status("Label", {Variant(many.Get()), Variant(labels.Get()), Variant::ByRef(&count)}), 0);
        EXPECT_EQ(count.Long(), 300);
        Pixels expected(dots.size(), 0);
        long k = 0;
        // The expected label counts up in scan order and is capped by the type: dot 256 and those
        // after it are 255 in a U8 picture. In I16 the cap is not reached with 300 dots.
        for (size_t i = 0; i < dots.size(); ++i)
            if (dots[i]) expected[i] = std::min(++k, type == kU8 ? 255L : 32767L);
        EXPECT_EQ(Of(labels.Get()), expected) << "type " << type;
    }
    // Border rejection: a particle at the edge and its diagonal neighbour, and one inside.
    ComPtr<IDispatch> edge = MakeImage(kU8, 7, 5, Ones(7, 5, {{0, 1}, {1, 2}, {4, 2}}));
    // Fill: a diamond encloses its centre only for eight-connected particles.
    ComPtr<IDispatch> diamond = MakeImage(kU8, 7, 5, Ones(7, 5, {{3, 1}, {2, 2}, {4, 2}, {3, 3}}));
    for (const Connectivity& c : connectivities) {
        SCOPED_TRACE(std::string(c.eight ? "eight" : "four") + " type " + std::to_string(c.value.Type()));
        ComPtr<IDispatch> kept = NewImage(), filled = NewImage();
        ASSERT_EQ(Status("RejectBorder", {Variant(edge.Get()), Variant(kept.Get()), c.value}), 0);
        EXPECT_EQ(Of(kept.Get()), c.eight ? Ones(7, 5, {{4, 2}}) : Ones(7, 5, {{1, 2}, {4, 2}}));
        ASSERT_EQ(Status("FillHole", {Variant(diamond.Get()), Variant(filled.Get()), c.value}), 0);
        EXPECT_EQ(Of(filled.Get()), c.eight ? Ones(7, 5, {{3, 1}, {2, 2}, {3, 2}, {4, 2}, {3, 3}})
                                            : Ones(7, 5, {{3, 1}, {2, 2}, {4, 2}, {3, 3}}));
    }
    // A ring is filled by the hole filling and by the convex hull, also where it touches the edge.
    for (long x0 : {0L, 2L}) {
        Pixels ring = Block(7, 5, x0, 1, x0 + 2, 3);
        ring[2 * 7 + x0 + 1] = 0;
        ComPtr<IDispatch> source = MakeImage(kU8, 7, 5, ring);
        for (const char* method : {"FillHole", "ConvexHull"}) {
            ComPtr<IDispatch> dest = NewImage();
            ASSERT_EQ(Status(method, {Variant(source.Get()), Variant(dest.Get())}), 0);
            EXPECT_EQ(Of(dest.Get()), Block(7, 5, x0, 1, x0 + 2, 3)) << method << " at " << x0;
        }
    }
    // Particles resistant to erosions: a 5 x 5 survives two, a 3 x 3 one.
    const long pw = 11, ph = 7;
    const Pixels large = Block(pw, ph, 1, 1, 5, 5), smallOne = Block(pw, ph, 7, 2, 9, 4);
    Pixels both = large;
    for (size_t i = 0; i < both.size(); ++i) both[i] = both[i] || smallOne[i];
    ComPtr<IDispatch> particles = MakeImage(kU8, pw, ph, both);
    struct Removal {
        Variant erosions, keepLarge;
        Pixels expected;
    };
    // Omitted options act like two erosions keeping the large particles. With one erosion both
    // squares survive, so keeping the large gives both and keeping the small gives an empty
    // picture; with three neither survives.
    const Removal removals[] = {
        {Variant::Missing(), Variant::Missing(), large},
        {Variant(2L), Variant(true), large},
        {Variant(1L), Variant(true), both},
        {Variant(3L), Variant(true), Pixels(pw * ph, 0)},
        {Variant(2L), Variant(false), smallOne},
        {Variant(1L), Variant(false), Pixels(pw * ph, 0)},
    };
    for (const Removal& r : removals) {
        ComPtr<IDispatch> dest = NewImage();
        ASSERT_EQ(Status("RemoveParticle", {Variant(particles.Get()), Variant(dest.Get()), r.erosions, r.keepLarge}),
                  0);
        EXPECT_EQ(Of(dest.Get()), r.expected)
            << "erosions " << r.erosions.Long() << " keep large " << r.keepLarge.Long();
    }
    // Two squares joined by one pixel are one particle, and two once separated.
    ComPtr<IDispatch> joined = MakeImage(kU8, 9, 5, [] {
        Pixels v = Block(9, 5, 1, 1, 3, 3);
        const Pixels right = Block(9, 5, 5, 1, 7, 3);
        for (size_t i = 0; i < v.size(); ++i) v[i] = v[i] || right[i];
        v[2 * 9 + 4] = 1;
        return v;
    }());
    // Counts with the default connectivity. Only the number of particles is checked after the
    // separation, so the test does not depend on which pixels the method removes.
    const auto countOf = [&](IDispatch* image) {
        ComPtr<IDispatch> labels = NewImage();
        Variant count;
        EXPECT_EQ(Status("Label", {Variant(image), Variant(labels.Get()), Variant::ByRef(&count)}), 0);
        return count.Long();
    };
    EXPECT_EQ(countOf(joined.Get()), 1);
    ComPtr<IDispatch> apart = NewImage();
    ASSERT_EQ(Status("Separation", {Variant(joined.Get()), Variant(apart.Get())}), 0);
    EXPECT_EQ(countOf(apart.Get()), 2);
}

TEST_F(OutsideProcessing, GreyMorphologyAndKernelsSweptOverEveryType) {
    ExceptionsOn(false);
    const long w = 5, h = 4;
    ComPtr<IDispatch> column = AsObject(Call(vision.Get(), "CreateRkTavoStructuringElement"));
    // SetSize takes the width first, so this is one column of three rows. It matches the call of
    // Rank with one column and would expose rows and columns being swapped.
    Call(column.Get(), "SetSize", {1, 3});
    struct Source {
        short type;
        Pixels values;
    };
    // The I16 picture holds both ends of its range, 32767 and -32768, and the kSGL one has
    // fractions and negative numbers that a float stores exactly. Comparing pixels as unsigned, or
    // cutting off fractions, would change the minima and maxima.
    const Source sources[] = {
        {kU8, {9, 200, 3, 77, 5, 0, 255, 31, 64, 8, 120, 4, 90, 2, 250, 17, 66, 1, 100, 45}},
        {kI16, {-9, 200, -3000, 77, 5, 0, 32767, -31, 64, 8, -32768, 4, 90, 2, 250, 17, 66, 1, -100, 45}},
        {kSGL, {0.5, -2.25, 3, 1e6, 5, 0, 25.5, -31, 64, 8, 12.75, 4, 90, 2, 250, 17, 66, 1, -100, 45}},
    };
    for (const Source& s : sources) {
        ComPtr<IDispatch> source = MakeImage(s.type, w, h, s.values);
        for (bool tall : {false, true}) {
            const long columns = tall ? 1 : 3;
            const Pixels eroded = Rank(s.values, w, h, columns, 3, false),
                         dilated = Rank(s.values, w, h, columns, 3, true);
            struct Case {
                short operation;
                Pixels expected;
            };
            // Opening is the maximum taken over the eroded picture, closing the minimum over the
            // dilated one, so Rank is applied to its own result with the same neighbourhood.
            const Case cases[] = {{3, eroded},
                                  {2, dilated},
                                  {8, Rank(eroded, w, h, columns, 3, true)},
                                  {1, Rank(dilated, w, h, columns, 3, false)}};
            for (const Case& c : cases) {
                SCOPED_TRACE("type " + std::to_string(s.type) + " operation " + std::to_string(c.operation) +
                             (tall ? " 1 x 3" : " 3 x 3"));
                ComPtr<IDispatch> dest = NewImage();
                ASSERT_EQ(Status("GrayMorphology", {Variant(source.Get()), Variant(dest.Get()), c.operation,
                                                    tall ? Variant(column.Get()) : Variant::Missing()}),
                          0);
                EXPECT_EQ(Of(dest.Get()), c.expected);
            }
        }
    }
    ComPtr<IDispatch> grey = MakeImage(kU8, w, h, sources[0].values);
    for (short operation : {short{-1}, short{11}})
        ExpectRaised(
            "GrayMorphology",
            [&] {
                return std::vector<Variant>{Variant(grey.Get()), Variant(NewImage().Get()), operation};
            },
            kNotInEnumeration);
    // Kernels of size 1 and of an even width.
    ComPtr<IDispatch> kernel = AsObject(Call(vision.Get(), "CreateRkTavoKernel"));
    Call(kernel.Get(), "SetSize", {1, 1});
    // Writing an element also sets the divider to the sum of the elements, here 3. The first
    // convolution relies on this: 50 * 3 / 3 gives 50 again.
    Put(kernel.Get(), "Element", Variant(3.0), {0, 0});
    EXPECT_EQ(Get(kernel.Get(), "Divider").Double(), 3);
    ComPtr<IDispatch> row = MakeImage(kU8, 4, 1, {0, 50, 100, 255});
    // The lambda refers to the kernel and does not copy it, so each change of an element or the
    // divider below takes effect in the next call.
    const auto convolve = [&](IDispatch* image, short border) {
        ComPtr<IDispatch> dest = NewImage();
        EXPECT_EQ(Status("Convolute", {Variant(image), Variant(dest.Get()), border, Variant(kernel.Get())}), 0);
        return Of(dest.Get());
    };
    EXPECT_EQ(convolve(row.Get(), 0), (Pixels{0, 50, 100, 255})) << "divided by its own sum";
    Put(kernel.Get(), "Divider", 1.0);
    // With a divider of 1 the pixels are tripled: 50 becomes 150, while 100 would be 300 and stops
    // at 255.
    EXPECT_EQ(convolve(row.Get(), 1), (Pixels{0, 150, 255, 255})) << "saturated";
    Put(kernel.Get(), "Divider", 0.0);
    EXPECT_EQ(convolve(row.Get(), 2), (Pixels{0, 150, 255, 255})) << "a divider of 0 counts as 1";
    // The element goes first and the divider after it. A changed element replaces the divider with
    // the sum, here -1, and dividing by that would cancel the sign that the next check is about.
    Put(kernel.Get(), "Element", Variant(-1.0), {0, 0});
    Put(kernel.Get(), "Divider", 1.0);
    EXPECT_EQ(convolve(row.Get(), 0), (Pixels{0, 0, 0, 0})) << "negative sums saturate to 0";
    // The same kernel on a floating-point picture keeps the negative sums, which shows that the
    // zeros above come from the pixel type and not from the convolution.
    ComPtr<IDispatch> real = MakeImage(kSGL, 4, 1, {0, 50, 100, 255});
    EXPECT_EQ(convolve(real.Get(), 0), (Pixels{0, -50, -100, -255}));
    // Two columns: element (0, 0) takes the pixel to the left, whose place at the edge the border fills.
    Call(kernel.Get(), "SetSize", {2, 1});
    Put(kernel.Get(), "Element", Variant(1.0), {0, 0});
    EXPECT_EQ(convolve(row.Get(), 1), (Pixels{0, 0, 50, 100}));
    EXPECT_EQ(convolve(row.Get(), 2), (Pixels{0, 0, 50, 100}));
    // The first pixel of `row` is 0, so the two borders cannot be told apart there. Starting with
    // 10 separates them: border 1 supplies 10 at the left edge, border 2 supplies 0.
    ComPtr<IDispatch> bright = MakeImage(kU8, 4, 1, {10, 50, 100, 255});
    EXPECT_EQ(convolve(bright.Get(), 1), (Pixels{10, 10, 50, 100}));
    EXPECT_EQ(convolve(bright.Get(), 2), (Pixels{0, 10, 50, 100}));
    // A vertical step gives one edge pixel a row between the two halves, whatever the window and the
    // spread; the larger threshold is the high one, whichever argument holds it.
    const long sw = 20, sh = 10;
    Pixels step;
    for (long y = 0; y < sh; ++y)
        for (long x = 0; x < sw; ++x) step.push_back(x < 10 ? 0 : 200);
    ComPtr<IDispatch> stepped = MakeImage(kU8, sw, sh, step);
    // Puts the two images in front of the options, so an option list may stop early and leave the
    // rest to the defaults.
    const auto canny = [&](std::vector<Variant> options) {
        ComPtr<IDispatch> dest = NewImage();
        std::vector<Variant> arguments{Variant(stepped.Get()), Variant(dest.Get())};
        arguments.insert(arguments.end(), options.begin(), options.end());
        EXPECT_EQ(Status("CannyEdgeFilter", arguments), 0);
        return Of(dest.Get());
    };
    for (const auto& options : std::vector<std::vector<Variant>>{
             {}, {0.5}, {2.0}, {1.0, 0.7, 0.2, 3L}, {1.0, 0.7, 0.2, 5L}, {1.0, 0.2, 0.7}}) {
        const Pixels edgesOfStep = canny(options);
        ASSERT_EQ(edgesOfStep.size(), size_t(sw * sh));
        // The top and bottom three rows are left out, where the smoothing window reaches over the
        // edge. The step lies between columns 9 and 10, so the edge pixel may fall on either side
        // of it, but a row must have exactly one, written as 1.
        for (long y = 3; y < sh - 3; ++y) {
            long count = 0;
            for (long x = 0; x < sw; ++x)
                if (edgesOfStep[y * sw + x]) {
                    ++count;
                    EXPECT_TRUE(x == 9 || x == 10) << "row " << y << " column " << x << " with " << options.size();
                    EXPECT_EQ(edgesOfStep[y * sw + x], 1);
                }
            EXPECT_EQ(count, 1) << "row " << y << " with " << options.size() << " options";
        }
    }
    EXPECT_EQ(canny({1.0, 0.7, 0.2}), canny({1.0, 0.2, 0.7}));
    // Uniform pictures stay uniform through the low pass; the Canny filter finds no edge in them.
    ComPtr<IDispatch> flat = Filled(kU8, 8, 6, 90);
    ComPtr<IDispatch> smooth = NewImage(), edges = NewImage();
    ASSERT_EQ(Status("LowPass", {Variant(flat.Get()), Variant(smooth.Get())}), 0);
    EXPECT_EQ(Of(smooth.Get()), Pixels(48, 90));
    ASSERT_EQ(Status("CannyEdgeFilter", {Variant(flat.Get()), Variant(edges.Get())}), 0);
    EXPECT_EQ(Of(edges.Get()), Pixels(48, 0));
}

TEST_F(OutsideProcessing, LookupTablesOfEveryLengthOnEveryType) {
    ExceptionsOn(false);
    ComPtr<IDispatch> u8 = MakeImage(kU8, 6, 1, {0, 1, 2, 3, 200, 255});
    struct Case {
        const char* name;
        Variant table;
        Pixels expected;
    };
    Pixels inverse(300);
    // Falls from 255 to -44. Entries from 256 on have no U8 pixel that could read them, so the
    // negative part must have no effect.
    for (int i = 0; i < 300; ++i) inverse[i] = 255 - i;
    // Pixels beyond the end of a table keep their value: with three entries 0, 1 and 2 change
    // while 3, 200 and 255 stay. A single number is a table of one entry. Fractions are cut off,
    // 1.9 to 1, unlike the table of Cast, which is rounded.
    const Case cases[] = {
        {"three entries", Array1D(VT_I2, {10, 20, 30}), {10, 20, 30, 3, 200, 255}},
        {"one number", Variant(5L), {5, 1, 2, 3, 200, 255}},
        {"saturated", Array1D(VT_I4, {300, -5}), {255, 0, 2, 3, 200, 255}},
        {"truncated", Array1D(VT_R8, {1.9, -0.9}), {1, 0, 2, 3, 200, 255}},
        {"longer than the type", Array1D(VT_I4, inverse), {255, 254, 253, 252, 55, 0}},
        {"none", Array1D(VT_I2, {}), {0, 1, 2, 3, 200, 255}},
    };
    for (const Case& c : cases) {
        ComPtr<IDispatch> dest = NewImage();
        ASSERT_EQ(Status("UserLookup", {Variant(u8.Get()), Variant(dest.Get()), c.table}), 0) << c.name;
        EXPECT_EQ(Of(dest.Get()), c.expected) << c.name;
    }
    // Sixteen-bit pixels read 65,536 entries by their bits; the padding gives each its own value.
    ComPtr<IDispatch> i16 = MakeImage(kI16, 5, 1, {-1, 0, 5, 32767, -32768});
    ComPtr<IDispatch> u16 = MakeImage(kU16, 4, 1, {0, 5, 40000, 65535});
    for (IDispatch* image : {i16.Get(), u16.Get()}) {
        ComPtr<IDispatch> dest = NewImage();
        ASSERT_EQ(Status("UserLookup", {Variant(image), Variant(dest.Get()), Array1D(VT_I2, {})}), 0);
        EXPECT_EQ(Of(dest.Get()), Of(image));
        ASSERT_EQ(Status("UserLookup", {Variant(image), Variant(dest.Get()), Array1D(VT_I2, {7})}), 0);
        Pixels expected = Of(image);
        for (double& v : expected)
            if (v == 0) v = 7;
        EXPECT_EQ(Of(dest.Get()), expected);
    }
    // Through a mask, in place: the pixels outside it keep theirs.
    ComPtr<IDispatch> inPlace = MakeImage(kU8, 6, 1, {0, 1, 2, 3, 200, 255});
    ComPtr<IDispatch> mask = MakeImage(kU8, 6, 1, {1, 0, 1, 0, 1, 0});
    ASSERT_EQ(Status("UserLookup",
                     {Variant(inPlace.Get()), Variant(inPlace.Get()), Array1D(VT_I4, inverse), Variant(mask.Get())}),
              0);
    EXPECT_EQ(Of(inPlace.Get()), (Pixels{255, 1, 253, 3, 55, 255}));
    // A linear remapping of a full ramp over its own range, and powers of 1, give the ramp back.
    Pixels ramp;
    for (int i = 0; i < 256; ++i) ramp.push_back(i);
    ComPtr<IDispatch> full = MakeImage(kU8, 16, 16, ramp);
    struct Math {
        short op;
        std::vector<Variant> options;  // XValue, MinValue, MaxValue
    };
    // Three kinds of call must leave the ramp alone: remapping over its own range of 0 to 255,
    // powers of 1, and a minimum that is not below the maximum, as in 100, 100 and 200, 50.
    const Math identities[] = {{0, {}},
                               {0, {Variant::Missing(), 0.0, 255.0}},
                               {5, {1.0}},
                               {6, {1.0}},
                               {5, {1.0, 0.0, 255.0}},
                               {0, {Variant::Missing(), 100.0, 100.0}},
                               {0, {Variant::Missing(), 200.0, 50.0}}};
    for (const Math& m : identities) {
        ComPtr<IDispatch> dest = NewImage();
        std::vector<Variant> arguments{Variant(full.Get()), Variant(dest.Get()), m.op};
        arguments.insert(arguments.end(), m.options.begin(), m.options.end());
        ASSERT_EQ(Status("MathLookup", arguments), 0) << "operator " << m.op;
        EXPECT_EQ(Of(dest.Get()), ramp) << "operator " << m.op << " with " << m.options.size() << " options";
    }
    for (short op : {short{-1}, short{7}})
        ExpectRaised(
            "MathLookup",
            [&] {
                return std::vector<Variant>{Variant(full.Get()), Variant(NewImage().Get()), op};
            },
            kNotInEnumeration);
    // An empty Variant in the place of the mask is refused as an argument. It is not the same as
    // leaving the mask out, which the calls above do.
    ExpectRaised(
        "UserLookup",
        [&] {
            return std::vector<Variant>{Variant(u8.Get()), Variant(NewImage().Get()), Array1D(VT_I2, {1}), Variant()};
        },
        kInvalidArgument);
}

TEST_F(OutsideProcessing, EveryColourPlaneOfKnownColours) {
    ExceptionsOn(false);
    // Red, green, blue, white, black and (153, 102, 51), in OLE order.
    ComPtr<IDispatch> picture = MakeImage(kRGB32, 3, 2, {0x0000FF, 0x00FF00, 0xFF0000, 0xFFFFFF, 0x000000, 0x336699});
    struct Plane {
        long plane;
        Pixels expected;  // -1: not fixed by the formats
    };
    // Hue maps the full circle to a byte, so green at a third is 85 and blue at two thirds is 170.
    // Plane 6 holds the largest of the three values and plane 7 their mean: for (153, 102, 51)
    // that is 153 and 306 / 3 = 102. Cells of -1 are skipped in the comparison.
    const Plane planes[] = {
        {0, {255, 0, 0, 255, 0, 153}},     {1, {0, 255, 0, 255, 0, 102}},  {2, {0, 0, 255, 255, 0, 51}},
        {3, {0, 85, 170, -1, -1, -1}},     {4, {255, 255, 255, 0, 0, -1}}, {5, {-1, -1, -1, 255, 0, -1}},
        {6, {255, 255, 255, 255, 0, 153}}, {7, {85, 85, 85, 255, 0, 102}},
    };
    for (const Plane& p : planes) {
        ComPtr<IDispatch> dest = NewImage();
        ASSERT_EQ(Status("ExtractSingleColorPlane", {Variant(picture.Get()), Variant(dest.Get()), p.plane}), 0);
        const Pixels got = Of(dest.Get());
        // Stops the test before the loop indexes six pixels in a result that might have fewer.
        ASSERT_EQ(got.size(), 6u) << "plane " << p.plane;
        for (size_t i = 0; i < 6; ++i)
            if (p.expected[i] >= 0) {
                EXPECT_EQ(got[i], p.expected[i]) << "plane " << p.plane << " pixel " << i;
            }
    }
    for (long plane : {-1L, 8L})
        ExpectRaised(
            "ExtractSingleColorPlane",
            [&] {
                return std::vector<Variant>{Variant(picture.Get()), Variant(NewImage().Get()), plane};
            },
            kNotInEnumeration);
    ComPtr<IDispatch> grey = Filled(kU8, 3, 2, 5);
    ExpectFailure(
        "ExtractSingleColorPlane",
        [&] {
            return std::vector<Variant>{Variant(grey.Get()), Variant(NewImage().Get()), 0L};
        },
        kAnyNegative);
    // Only the green plane is replaced; a number for the red plane leaves it.
    ComPtr<IDispatch> green = MakeImage(kU8, 3, 2, {1, 2, 3, 4, 5, 6}), dest = NewImage();
    ASSERT_EQ(Status("ReplaceColorPlanes", {Variant(picture.Get()), Variant(dest.Get()), Variant(3L),
                                            Variant(green.Get()), Variant::Missing(), short{0}}),
              0);
    const Pixels before{0x0000FF, 0x00FF00, 0xFF0000, 0xFFFFFF, 0x000000, 0x336699};
    Pixels expected;
    for (size_t i = 0; i < before.size(); ++i) {
        const long c = static_cast<long>(before[i]);
        // The mask keeps red and blue, and the new green, i + 1, goes into the middle byte: the
        // last pixel turns from 0x336699 into 0x330699. The shift binds more tightly than the OR,
        // so no further brackets are needed.
        expected.push_back((c & 0xFF00FF) | static_cast<long>(i + 1) << 8);
    }
    EXPECT_EQ(Of(dest.Get()), expected);
    // In HSL, a new lightness plane of 0 makes every pixel black, whatever its hue.
    ComPtr<IDispatch> dark = Filled(kU8, 3, 2, 0), darkened = NewImage();
    ASSERT_EQ(Status("ReplaceColorPlanes", {Variant(picture.Get()), Variant(darkened.Get()), Variant::Missing(),
                                            Variant::Missing(), Variant(dark.Get()), short{1}}),
              0);
    EXPECT_EQ(Of(darkened.Get()), Pixels(6, 0));
    ExpectRaised(
        "ReplaceColorPlanes",
        [&] {
            return std::vector<Variant>{Variant(picture.Get()), Variant(NewImage().Get()), Variant::Missing(),
                                        Variant::Missing(),     Variant::Missing(),        short{6}};
        },
        kNotInEnumeration);
}

TEST_F(OutsideProcessing, ColourValuesThroughEveryByteFormat) {
    ExceptionsOn(false);
    struct Case {
        short format;
        double colour;
        std::array<double, 3> planes;
    };
    // Byte planes are rounded: a pure colour has a lightness of 127.5, stored as 128 in format 1.
    // The same red has 255 as its third plane in format 2 and 85, a third of 255, in format 3.
    // White has no saturation and takes a hue of 0.
    const Case cases[] = {
        {0, 0x0000FF, {255, 0, 0}},     {0, 0x336699, {153, 102, 51}}, {1, 0x0000FF, {0, 255, 128}},
        {1, 0xFF0000, {170, 255, 128}}, {2, 0x0000FF, {0, 255, 255}},  {2, 0x00FF00, {85, 255, 255}},
        {3, 0x0000FF, {0, 255, 85}},    {1, 0xFFFFFF, {0, 0, 255}},    {2, 0x000000, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("format " + std::to_string(c.format) + " colour " + std::to_string(long(c.colour)));
        Variant p1, p2, p3;
        ASSERT_EQ(Status("IntegerToColorValue", {Variant(static_cast<long>(c.colour)), c.format, Variant::ByRef(&p1),
                                                 Variant::ByRef(&p2), Variant::ByRef(&p3)}),
                  0);
        EXPECT_EQ(p1.Type(), VT_UI1);
        EXPECT_EQ((std::array<double, 3>{p1.Double(), p2.Double(), p3.Double()}), c.planes);
        // Back to the integer, and through the older conversion from RGB.
        Variant value;
        ASSERT_EQ(Status("ColorValueToInteger", {Variant(c.planes[0]), Variant(c.planes[1]), Variant(c.planes[2]),
                                                 c.format, Variant::ByRef(&value)}),
                  0);
        // Only RGB must return to the very same integer. In the other formats a plane rounded to a
        // byte, such as a lightness of 127.5 kept as 128, no longer fixes the exact colour.
        if (c.format == 0) {
            EXPECT_EQ(value.Long(), static_cast<long>(c.colour));
        }
        const long rgb = static_cast<long>(c.colour);
        Variant d1, d2, d3;
        // The packed colour is split with red from the lowest byte, so 0x336699 goes in as 153,
        // 102, 51. This route must give the same planes as IntegerToColorValue did above.
        ASSERT_EQ(Status("ColorValueConversion",
                         {short{0}, Variant(rgb & 0xFF), Variant(rgb >> 8 & 0xFF), Variant(rgb >> 16 & 0xFF), c.format,
                          Variant::ByRef(&d1), Variant::ByRef(&d2), Variant::ByRef(&d3)}),
                  0);
        EXPECT_EQ((std::array<double, 3>{d1.Double(), d2.Double(), d3.Double()}), c.planes);
    }
    // Planes of five, three and four elements give three colours, shaped like the second plane.
    Variant values;
    // The shortest plane sets the number of colours, so the 9s must not show up. Entry 0 of the
    // planes is (255, 0, 0), or 0x0000FF; entry 1 is (0, 255, 0) and entry 2 is (0, 0, 255).
    ASSERT_EQ(Status("ColorValueToInteger", {Array1D(VT_UI1, {255, 0, 0, 9, 9}), Array1D(VT_UI1, {0, 255, 0}),
                                             Array1D(VT_UI1, {0, 0, 255, 9}), short{0}, Variant::ByRef(&values)}),
              0);
    EXPECT_EQ(Elements(values), (Pixels{0x0000FF, 0x00FF00, 0xFF0000}));
    // The newer conversion: a byte value is truncated to its low eight bits; white and black in CIE L*a*b*.
    double q1 = 0, q2 = 0, q3 = 0;
    // Leaves its three results in q1 to q3, which each call overwrites, so they have to be checked
    // before the next conversion.
    const auto convert2 = [&](short from, std::array<double, 3> in, short to) {
        Variant a(0.0), b(0.0), c(0.0);
        EXPECT_EQ(Status("ColorValueConversion2",
                         {from, in[0], in[1], in[2], to, Variant::ByRef(&a), Variant::ByRef(&b), Variant::ByRef(&c)}),
                  0);
        q1 = a.Double(), q2 = b.Double(), q3 = c.Double();
    };
    // 300.7 becomes 300 and then 300 - 256 = 44, so this method wraps a large byte value.
    // ColorValueConversion refuses one instead, as the last check of the test shows.
    convert2(0, {300.7, 255, 0}, 0);
    EXPECT_EQ((std::array<double, 3>{q1, q2, q3}), (std::array<double, 3>{44, 255, 0}));
    convert2(0, {255, 255, 255}, 4);
    EXPECT_NEAR(q1, 100, 0.05);
    EXPECT_NEAR(q2, 0, 0.05);
    EXPECT_NEAR(q3, 0, 0.05);
    convert2(0, {0, 0, 0}, 4);
    EXPECT_NEAR(q1, 0, 0.05);
    // Formats outside 0 to 5 and byte values beyond 255 are refused.
    Variant o1, o2, o3;
    // The variants live outside the lambdas because the argument lists hold references to them
    // until the call is over. They are emptied each time, so the second error mode starts like the
    // first.
    const auto refs = [&] {
        o1 = o2 = o3 = Variant();
        return std::vector<Variant>{Variant::ByRef(&o1), Variant::ByRef(&o2), Variant::ByRef(&o3)};
    };
    for (short format : {short{-1}, short{6}})
        ExpectRaised(
            "IntegerToColorValue",
            [&] {
                std::vector<Variant> a{Variant(255L), format};
                for (Variant& r : refs()) a.push_back(r);
                return a;
            },
            kNotInEnumeration);
    // 256 does not fit a byte, so the conversion of the argument fails. The code is then the
    // HRESULT of the call itself, which is the dispatch branch of ExpectRaised.
    ExpectRaised(
        "ColorValueConversion",
        [&] {
            std::vector<Variant> a{short{0}, Variant(256L), Variant(0L), Variant(0L), short{1}};
            for (Variant& r : refs()) a.push_back(r);
            return a;
        },
        DISP_E_OVERFLOW);
}

TEST_F(OutsideProcessing, ColourThresholdsAndTablesSweptOverTheirBounds) {
    ExceptionsOn(false);
    // Red 0, 1, 2, 3, 153 and 255, with green and blue each of their own.
    const Pixels colours{0x0A1400, 0x0B1501, 0x0C1602, 0x0D1703, 0x336699, 0xFFFFFF};
    ComPtr<IDispatch> picture = MakeImage(kRGB32, 3, 2, colours);
    struct Range {
        std::vector<Variant> options;  // NewValue, Plane1Min, Plane1Max, ...
        Pixels expected;
    };
    // Bounds are inclusive, so 153 to 153 still finds the pixel with red 153, and a pixel must
    // satisfy all three planes. A minimum above the maximum selects nothing. Omitted bounds leave
    // their side open: in the last case blue has only its lower bound 0x0B, and red from 1 to 2
    // decides the rest.
    const Range ranges[] = {
        {{}, {1, 1, 1, 1, 1, 1}},
        {{255.0, 100L, 153L}, {0, 0, 0, 0, 255, 0}},
        {{255.0, 153L, 153L}, {0, 0, 0, 0, 255, 0}},
        {{255.0, 154L, 255L}, {0, 0, 0, 0, 0, 255}},
        {{7.0, 3L, 1L}, {0, 0, 0, 0, 0, 0}},
        {{1.0, 0L, 255L, 0x15L, 0x17L}, {0, 1, 1, 1, 0, 0}},
        {{1.0, 0L, 255L, 0L, 255L, 0x0CL, 0x0CL}, {0, 0, 1, 0, 0, 0}},
        {{1.0, 1L, 2L, Variant::Missing(), Variant::Missing(), 0x0BL}, {0, 1, 1, 0, 0, 0}},
    };
    for (const Range& r : ranges) {
        ComPtr<IDispatch> dest = NewImage();
        std::vector<Variant> arguments{Variant(picture.Get()), Variant(dest.Get()), short{0}};
        arguments.insert(arguments.end(), r.options.begin(), r.options.end());
        ASSERT_EQ(Status("ColorThreshold", arguments), 0);
        EXPECT_EQ(Of(dest.Get()), r.expected)
            << r.options.size() << " options, first bound " << (r.options.size() > 1 ? r.options[1].Long() : -1);
    }
    // Hue in HSV: green alone.
    ComPtr<IDispatch> pure = MakeImage(kRGB32, 3, 1, {0x0000FF, 0x00FF00, 0xFF0000}), hue = NewImage();
    // The range 80 to 90 holds the hue of green, 85, but neither red at 0 nor blue at 170.
    ASSERT_EQ(Status("ColorThreshold", {Variant(pure.Get()), Variant(hue.Get()), short{2}, 1.0, 80L, 90L}), 0);
    EXPECT_EQ(Of(hue.Get()), (Pixels{0, 1, 0}));
    // A table for red only: the other planes keep theirs; in place the same.
    for (bool inPlace : {false, true}) {
        // In the second pass source and destination are the same object, and the picture is made
        // anew for each pass since the lookup overwrites it. Red 0, 1 and 2 become 0x0A, 0x14 and
        // 0x1E; red 3 lies beyond the table and stays.
        ComPtr<IDispatch> source = MakeImage(kRGB32, 3, 2, colours), dest = inPlace ? source : NewImage();
        ASSERT_EQ(Status("ColorUserLookup",
                         {Variant(source.Get()), Variant(dest.Get()), short{0}, Array1D(VT_I2, {10, 20, 30})}),
                  0);
        EXPECT_EQ(Of(dest.Get()), (Pixels{0x0A140A, 0x0B1514, 0x0C161E, 0x0D1703, 0x336699, 0xFFFFFF}))
            << (inPlace ? "in place" : "apart");
    }
    // A table longer than a plane's values gives its first 256 entries.
    Pixels reversed(300);
    for (int i = 0; i < 300; ++i) reversed[i] = 255 - i;
    ComPtr<IDispatch> turned = NewImage();
    ASSERT_EQ(Status("ColorUserLookup", {Variant(picture.Get()), Variant(turned.Get()), short{0}, Variant::Missing(),
                                         Array1D(VT_I4, reversed)}),
              0);
    Pixels turnedExpected;
    for (double c : colours) {
        const long v = static_cast<long>(c);
        // Green g becomes 255 - g while red and blue pass the mask unchanged: 0x336699 has green
        // 0x66 and turns into 0x339999.
        turnedExpected.push_back((v & 0xFF00FF) | (255 - (v >> 8 & 0xFF)) << 8);
    }
    EXPECT_EQ(Of(turned.Get()), turnedExpected);
    // The number 0 in the last argument, where a mask would go, is refused. That differs from
    // ReplaceColorPlanes, which accepts a number for a plane and leaves the plane alone.
    ExpectRaised(
        "ColorUserLookup",
        [&] {
            return std::vector<Variant>{
                Variant(picture.Get()), Variant(NewImage().Get()), short{0},   Variant::Missing(),
                Variant::Missing(),     Variant::Missing(),        Variant(0L)};
        },
        kInvalidArgument);
    for (short format : {short{-1}, short{6}})
        ExpectRaised(
            "ColorThreshold",
            [&] {
                // Both images are empty, so the refusal of the format shows that it is checked
                // before the images are looked at.
                return std::vector<Variant>{Variant(), Variant(), format};
            },
            kNotInEnumeration);
}

TEST_F(OutsideProcessing, BayerTablesFollowTheBitDepthAndMismatchesAreRefused) {
    ExceptionsOn(false);
    // The table length depends on whether the depth is above 8: 9 to 16 need 65536 entries, 8
    // needs 256. Depths that make no sense, such as 0 or -1, also get 256 and are not refused.
    for (const auto& [depth, length] : std::vector<std::pair<long, long>>{
             {8, 256}, {9, 65536}, {10, 65536}, {12, 65536}, {16, 65536}, {0, 256}, {-1, 256}, {1, 256}}) {
        Variant r, g, b;
        ASSERT_EQ(Status("CalculateBayerColorLUT",
                         {1.0, 1.0, 1.0, depth, Variant::ByRef(&r), Variant::ByRef(&g), Variant::ByRef(&b)}),
                  0);
        for (Variant* table : {&r, &g, &b}) {
            ASSERT_EQ(table->Type(), VT_ARRAY | VT_I4) << "depth " << depth;
            EXPECT_EQ(ElementCount(table->Get()->parray), length) << "depth " << depth;
        }
    }
    const auto tables = [&](long depth) {
        Variant r, g, b;
        Call(vision.Get(), "CalculateBayerColorLUT",
             {1.0, 1.0, 1.0, depth, Variant::ByRef(&r), Variant::ByRef(&g), Variant::ByRef(&b)});
        return std::array<Variant, 3>{r, g, b};
    };
    // `narrow` holds tables of 256 entries and `wide` tables of 65536. The calls below pair them
    // with matching and mismatching sources and depths.
    const std::array<Variant, 3> narrow = tables(8), wide = tables(12);
    ComPtr<IDispatch> u8 = Filled(kU8, 4, 4, 100), i16 = Filled(kI16, 4, 4, 100);
    ComPtr<IDispatch> rgb = NewImage(kRGB32), hsl = NewImage(kHSL32);
    const auto decode = [&](IDispatch* source, IDispatch* dest, long depth, const std::array<Variant, 3>& t) {
        // The returned function runs after `decode` has ended, so it copies the pointers, the
        // depth and the tables instead of referring to them. The images themselves are kept alive
        // by the smart pointers of the test.
        return [=, this] { return std::vector<Variant>{Variant(source), Variant(dest), 0L, depth, t[0], t[1], t[2]}; };
    };
    // The number tells the mismatch apart. A depth of 12 with 256 entries on a U8 source gives
    // -31203. Tables that do not suit the pixels, 256 entries for I16 or 65536 for U8, give
    // -30928. An HSL destination or a U16 source gives -31083.
    ExpectFailure("BayerColorDecode", decode(u8.Get(), rgb.Get(), 12, narrow), -31203);
    ExpectFailure("BayerColorDecode", decode(u8.Get(), hsl.Get(), 8, narrow), -31083);
    ExpectFailure("BayerColorDecode", decode(i16.Get(), rgb.Get(), 8, narrow), -30928);
    ExpectFailure("BayerColorDecode", decode(u8.Get(), rgb.Get(), 12, wide), -30928);
    ComPtr<IDispatch> u16 = Filled(kU16, 4, 4, 100);
    ExpectFailure("BayerColorDecode", decode(u16.Get(), rgb.Get(), 12, wide), -31083);
    // An I16 source with wide tables decodes, and the destination takes its size.
    ComPtr<IDispatch> sized = Filled(kRGB32, 9, 2, 0);
    ASSERT_EQ(Status("BayerColorDecode", decode(i16.Get(), sized.Get(), 12, wide)()), 0);
    EXPECT_EQ(Get(sized.Get(), "Width").Long(), 4);
    EXPECT_EQ(Get(sized.Get(), "Height").Long(), 4);
}

TEST_F(OutsideProcessing, CastsSaturateRoundAndTakeLuminanceAndCopiesKeepTheType) {
    ExceptionsOn(false);
    ComPtr<IDispatch> real = MakeImage(kSGL, 6, 1, {2.5, 3.5, -1, 300, 254.5, -40000});
    struct Case {
        short type;
        Pixels expected;
    };
    // The halves show rounding to even: 2.5 and 254.5 go down, 3.5 goes up to 4. Saturation
    // depends on the type, so -40000 becomes 0 in the unsigned types and -32768 in I16, and kSGL
    // keeps the pixels as they are.
    const Case cases[] = {
        {kU8, {2, 4, 0, 255, 254, 0}},
        {kI16, {2, 4, -1, 300, 254, -32768}},
        {kU16, {2, 4, 0, 300, 254, 0}},
        {kSGL, {2.5, 3.5, -1, 300, 254.5, -40000}},
    };
    for (const Case& c : cases) {
        ComPtr<IDispatch> dest = NewImage();
        ASSERT_EQ(Status("Cast", {Variant(real.Get()), Variant(dest.Get()), c.type}), 0);
        EXPECT_EQ(Of(dest.Get()), c.expected) << "type " << c.type;
    }
    // Table entries are rounded to the destination's type, halves to even.
    ComPtr<IDispatch> small = MakeImage(kU8, 4, 1, {0, 1, 2, 3}), rounded = NewImage();
    ASSERT_EQ(
        Status("Cast", {Variant(small.Get()), Variant(rounded.Get()), short{kU8}, Array1D(VT_R4, {0.5, 1.5, 2.5})}), 0);
    EXPECT_EQ(Of(rounded.Get()), (Pixels{0, 2, 2, 3}));
    // Colour to grey by its luminance; grey to equal red, green and blue.
    ComPtr<IDispatch> colours = MakeImage(kRGB32, 5, 1, {0x0000FF, 0x00FF00, 0xFF0000, 0xFFFFFF, 0x000000});
    ComPtr<IDispatch> luminance = NewImage();
    ASSERT_EQ(Status("Cast", {Variant(colours.Get()), Variant(luminance.Get()), short{kU8}}), 0);
    // The usual weights 0.299, 0.587 and 0.114 times 255 give 76.2, 149.7 and 29.1, rounded to 76,
    // 150 and 29. They add up to 1, so white stays 255.
    EXPECT_EQ(Of(luminance.Get()), (Pixels{76, 150, 29, 255, 0}));
    ComPtr<IDispatch> greys = MakeImage(kU8, 3, 1, {0, 7, 255}), tinted = NewImage();
    ASSERT_EQ(Status("Cast", {Variant(greys.Get()), Variant(tinted.Get()), short{kRGB32}}), 0);
    EXPECT_EQ(Of(tinted.Get()), (Pixels{0, 0x070707, 0xFFFFFF}));
    // In place, a grey picture cast to I16 and back.
    ComPtr<IDispatch> wide = MakeImage(kI16, 4, 1, {-5, 0, 255, 300});
    // The image changes its own type here, so the pixels must be converted before the old ones are
    // given up. -5 and 300 saturate to 0 and 255.
    ASSERT_EQ(Status("Cast", {Variant(wide.Get()), Variant(wide.Get()), short{kU8}}), 0);
    EXPECT_EQ(Of(wide.Get()), (Pixels{0, 0, 255, 255}));
    EXPECT_EQ(Get(wide.Get(), "Type").Long(), kU8);
    // Shifting sixteen bits to eight, each shift in turn.
    ComPtr<IDispatch> u16 = MakeImage(kU16, 4, 1, {4096, 1000, 255, 65535});
    // The results show both ends: 4096 shifted by 4 is 256 and saturates to 255, by 8 it is 16,
    // and 255 shifted by 8 leaves 0.
    for (short shift : {short{0}, short{1}, short{4}, short{8}}) {
        ComPtr<IDispatch> dest = NewImage();
        ASSERT_EQ(Status("Shift16To8", {Variant(u16.Get()), Variant(dest.Get()), shift}), 0);
        Pixels expected;
        for (double v : {4096.0, 1000.0, 255.0, 65535.0})
            expected.push_back(std::min(std::floor(v / (1 << shift)), 255.0));
        EXPECT_EQ(Of(dest.Get()), expected) << "shift " << shift;
    }
    // Inversion twice in place gives the picture back; through a mask only the pixels inside it change.
    ComPtr<IDispatch> picture = MakeImage(kU8, 4, 1, {0, 1, 128, 255});
    ASSERT_EQ(Status("Inverse", {Variant(picture.Get()), Variant(picture.Get())}), 0);
    EXPECT_EQ(Of(picture.Get()), (Pixels{255, 254, 127, 0}));
    ASSERT_EQ(Status("Inverse", {Variant(picture.Get()), Variant(picture.Get())}), 0);
    EXPECT_EQ(Of(picture.Get()), (Pixels{0, 1, 128, 255}));
    // The destination is new, so the pixels outside the mask cannot keep an earlier value of their
    // own: they take the source's, here 0 and 255.
    ComPtr<IDispatch> mask = MakeImage(kU8, 4, 1, {0, 1, 1, 0}), masked = NewImage();
    ASSERT_EQ(Status("Inverse", {Variant(picture.Get()), Variant(masked.Get()), Variant(mask.Get())}), 0);
    EXPECT_EQ(Of(masked.Get()), (Pixels{0, 254, 127, 255}));
    // A small image pasted into a larger one at a position.
    ComPtr<IDispatch> canvas = Filled(kU8, 5, 3, 50);
    ASSERT_EQ(Status("ImageToImage", {Variant(Grid(2, 2).Get()), Variant(canvas.Get()), 2L, 1L}), 0);
    // The position is column 2, row 1, so the pasted pixels start at index 1 * 5 + 2 = 7. The
    // canvas keeps its size and the level 50 everywhere else.
    EXPECT_EQ(Of(canvas.Get()), (Pixels{50, 50, 50, 50, 50, 50, 50, 1, 2, 50, 50, 50, 11, 12, 50}));
    // A copy takes the source's type and pixels.
    ComPtr<IDispatch> copy = Filled(kU8, 2, 2, 0);
    ASSERT_EQ(Status("Copy", {Variant(real.Get()), Variant(copy.Get())}), 0);
    EXPECT_EQ(Get(copy.Get(), "Type").Long(), kSGL);
    EXPECT_EQ(Of(copy.Get()), Of(real.Get()));
    ExpectRaised(
        "Cast",
        [&] {
            return std::vector<Variant>{Variant(real.Get()), Variant(NewImage().Get()), short{-1}};
        },
        kNotInEnumeration);
    ExpectRaised(
        "InterlaceSeparate",
        [&] {
            return std::vector<Variant>{Variant(Grid(2, 4).Get()), Variant(1L)};
        },
        kInvalidArgument);
}

TEST_F(OutsideProcessing, TheSameCallsGiveTheSamePixelsTwiceAndOnABusyMachine) {
    ExceptionsOn(false);
    const long w = 37, h = 23;
    Pixels noise;
    unsigned seed = 5;
    // A fixed generator, so the picture is the same on each run. The product wraps in unsigned
    // arithmetic, which C++ defines, and the shift by 24 keeps the top byte, 0 to 255. From the
    // seed 5 the first pixel is 72.
    for (long i = 0; i < w * h; ++i) noise.push_back((seed = seed * 1103515245u + 12345u) >> 24);
    Pixels binary;
    for (double v : noise) binary.push_back(v > 120 ? 1 : 0);
    ComPtr<IDispatch> grey = MakeImage(kU8, w, h, noise), objects = MakeImage(kU8, w, h, binary);
    Pixels colours;
    // Spreads one value over three unlike bytes: 72 gives 0x48D9F8. The mask is needed because 255
    // * 0x010307 is 16909305, just above 0xFFFFFF.
    for (double v : noise) colours.push_back(static_cast<long>(v) * 0x010307 & 0xFFFFFF);
    ComPtr<IDispatch> colour = MakeImage(kRGB32, w, h, colours);
    ComPtr<IDispatch> ring = AsObject(Call(vision.Get(), "MakeAnnulus", {18.0, 11.0, 3.0, 10.0, 20.0, 300.0}));
    const auto run = [&] {
        std::vector<Pixels> results;
        const auto keep = [&](const char* method, std::vector<Variant> arguments, IDispatch* dest) {
            EXPECT_EQ(Status(method, std::move(arguments)), 0) << method;
            results.push_back(Of(dest));
        };
        // The destinations are made inside `run`, so a repeated run cannot find the pixels of an
        // earlier one in them.
        ComPtr<IDispatch> a = NewImage(), b = NewImage(), c = NewImage(), d = NewImage(), e = NewImage(),
                          f = NewImage();
        // Besides comparing pictures, `keep` checks each status, because a call that failed in the
        // same way three times would otherwise count as the same result.
        keep("GrayMorphology", {Variant(grey.Get()), Variant(a.Get()), short{9}}, a.Get());
        keep("Separation", {Variant(objects.Get()), Variant(b.Get()), 2L}, b.Get());
        keep("Unwrap", {Variant(grey.Get()), Variant(c.Get()), Variant(ring.Get()), 1L, 3L}, c.Get());
        keep("MathLookup", {Variant(grey.Get()), Variant(d.Get()), short{1}}, d.Get());
        keep("ColorEqualize", {Variant(colour.Get()), Variant(e.Get()), true}, e.Get());
        keep("Resample", {Variant(grey.Get()), Variant(f.Get()), short{2}, 55, 17, 3, 2, 30, 20}, f.Get());
        return results;
    };
    const auto first = run();
    EXPECT_EQ(run(), first) << "twice";
    // Declared after the two quiet runs and alive to the end of the test, so the third run falls
    // within its lifetime. The pictures must match exactly, without a tolerance.
    BusyMachine busy;
    EXPECT_EQ(run(), first) << "busy machine";
}

TEST_F(OutsideProcessing, ParameterObjectsRefuseValuesOutsideTheirRangesAndKeepWhatTheyHad) {
    ComPtr<IDispatch> element = AsObject(Call(vision.Get(), "CreateRkTavoStructuringElement"));
    ComPtr<IDispatch> kernel = AsObject(Call(vision.Get(), "CreateRkTavoKernel"));
    ComPtr<IDispatch> data = AsObject(Call(vision.Get(), "CreateRkTavoThresholdData"));
    struct Refusal {
        const char* what;
        // Stored as a function so that the calls run in the loop, one refusal at a time, where a
        // failure can be reported with its name.
        std::function<CallResult()> call;
        SCODE scode;
        const char* text;
    };
    // Numbers out of range expect kInvalidArgument, values of an enumeration kNotInEnumeration.
    // Row 3 is the first one past a 3 x 3 element, whose indexes start at 0, while the threshold
    // records count from 1 and begin with none, so index 1 is already invalid.
    const Refusal refusals[] = {
        {"width 0", [&] { return TryPut(element.Get(), "Width", 0L); }, kInvalidArgument, "Value must be positive."},
        {"height -1", [&] { return TryPut(element.Get(), "Height", -1L); }, kInvalidArgument,
         "Value must be positive."},
        {"size 1 x 0",
         [&] {
             return Try(element.Get(), "SetSize", {1, 0});
         },
         kInvalidArgument, "Value must be positive."},
        {"mode 2", [&] { return TryPut(element.Get(), "ProcessingMode", short{2}); }, kNotInEnumeration,
         "Value not in enumeration."},
        {"mode -1", [&] { return TryPut(element.Get(), "ProcessingMode", short{-1}); }, kNotInEnumeration,
         "Value not in enumeration."},
        {"row 3",
         [&] {
             return Try(element.Get(), "Element", {3, 0});
         },
         kInvalidArgument, "Invalid index"},
        {"column -1",
         [&] {
             return Try(element.Get(), "Element", {0, -1});
         },
         kInvalidArgument, "Invalid index"},
        {"element 2",
         [&] {
             // A property put with two indexes: row and column come first and the new value last.
             // An element of a structuring element may not be 2.
             return Invoke(element.Get(), "Element", DISPATCH_PROPERTYPUT, {Variant(0L), Variant(0L), Variant(2L)});
         },
         kInvalidArgument, "Value is illegal."},
        {"kernel number -1",
         [&] {
             return Try(kernel.Get(), "LoadKernel", {0, 3, -1});
         },
         kInvalidArgument, "Value must be positive."},
        {"kernel size 0",
         [&] {
             return Try(kernel.Get(), "LoadKernel", {0, 0, 0});
         },
         kInvalidArgument, "Value must be positive."},
        {"family 4",
         [&] {
             return Try(kernel.Get(), "LoadKernel", {4, 3, 0});
         },
         kNotInEnumeration, "Value not in enumeration."},
        {"family -1",
         [&] {
             return Try(kernel.Get(), "LoadKernel", {-1, 3, 0});
         },
         kNotInEnumeration, "Value not in enumeration."},
        {"kernel width 0", [&] { return TryPut(kernel.Get(), "Width", 0L); }, kInvalidArgument,
         "Value must be positive."},
        {"kernel row 3",
         [&] {
             return Try(kernel.Get(), "Element", {3, 0});
         },
         kInvalidArgument, "Invalid index"},
        {"count 0", [&] { return TryPut(data.Get(), "Count", 0L); }, kInvalidArgument, "Value must be positive."},
        {"index 1 of none", [&] { return Try(data.Get(), "MinValue", {1}); }, kInvalidArgument, "Invalid index"},
    };
    for (const Refusal& r : refusals) {
        const CallResult result = r.call();
        EXPECT_EQ(result.hr, DISP_E_EXCEPTION) << r.what;
        EXPECT_EQ(result.scode, r.scode) << r.what;
        // Looks for the text within the description, so wording around it does not matter.
        EXPECT_NE(result.description.find(r.text), std::string::npos) << r.what << ": " << result.description;
    }
    // Each kept what it had.
    EXPECT_EQ(Get(element.Get(), "Width").Long(), 3);
    EXPECT_EQ(Get(element.Get(), "Height").Long(), 3);
    EXPECT_EQ(Get(element.Get(), "ProcessingMode").Long(), 0);
    EXPECT_EQ(Get(kernel.Get(), "Width").Long(), 3);
    EXPECT_EQ(Get(data.Get(), "Count").Long(), 0);
    // A kernel element written with the value it holds keeps a divider set by hand; another value
    // replaces it with the sum.
    Call(kernel.Get(), "SetSize", {2, 1});
    Put(kernel.Get(), "Element", Variant(4.0), {0, 1});
    // Set by hand after the element, since writing the element 4 had just replaced the divider.
    // The same 4 written again leaves 9.5 in place; the change of (0, 0) to -1.5 brings the sum
    // back, 4 - 1.5 = 2.5.
    Put(kernel.Get(), "Divider", 9.5);
    Put(kernel.Get(), "Element", Variant(4.0), {0, 1});
    EXPECT_EQ(Get(kernel.Get(), "Divider").Double(), 9.5);
    Put(kernel.Get(), "Element", Variant(-1.5), {0, 0});
    EXPECT_EQ(Get(kernel.Get(), "Divider").Double(), 2.5);
    // New threshold records and their indexes at both ends.
    Put(data.Get(), "Count", 2L);
    // Indexes run from 1 to Count. New records arrive filled in, from 128 to 255 with the new
    // value 1, and the indexes 0 and 3 next to them are refused.
    for (long index : {1L, 2L}) {
        EXPECT_EQ(Get(data.Get(), "MinValue", {index}).Double(), 128);
        EXPECT_EQ(Get(data.Get(), "MaxValue", {index}).Double(), 255);
        EXPECT_EQ(Get(data.Get(), "NewValue", {index}).Double(), 1);
        EXPECT_TRUE(Get(data.Get(), "DoReplacement", {index}).Bool());
    }
    for (long index : {0L, 3L}) EXPECT_EQ(Try(data.Get(), "MaxValue", {index}).scode, kInvalidArgument) << index;
}

TEST_F(OutsideProcessing, ShiftsUpToTheBitsOfAPixelAndBeyondEmptyOrFillIt) {
    ExceptionsOn(false);
    // Right by 16 bits or more leaves nothing of a 16-bit pixel; left by as many saturates every
    // nonzero one. Shift16To8 shifts right only.
    const Pixels values{0, 1, 255, 4096, 65535};
    ComPtr<IDispatch> u16 = MakeImage(kU16, 5, 1, values);
    for (long shift : {-31L, -17L, -16L, -1L, 0L, 1L, 15L, 16L, 17L, 31L}) {
        Pixels expected;
        for (double v : values)
            expected.push_back(std::min(std::floor(v * std::pow(2.0, -static_cast<double>(shift))), 255.0));
        ComPtr<IDispatch> viaCast = NewImage(), viaShift = NewImage();
        ASSERT_EQ(Status("Cast", {Variant(u16.Get()), Variant(viaCast.Get()), short{kU8}, Variant::Missing(), shift}),
                  0)
            << shift;
        EXPECT_EQ(Of(viaCast.Get()), expected) << "Cast shift " << shift;
        // Shift16To8 is compared for 0 to 15 only; the wider range is tested through Cast alone.
        if (shift >= 0 && shift < 16) {
            ASSERT_EQ(Status("Shift16To8", {Variant(u16.Get()), Variant(viaShift.Get()), short(shift)}), 0);
            EXPECT_EQ(Of(viaShift.Get()), expected) << "Shift16To8 shift " << shift;
        }
    }
}

TEST_F(OutsideProcessing, BinaryObjectsOfEveryIntegerTypeAndFiltersLargerThanTheImage) {
    ExceptionsOn(false);
    // Any nonzero pixel is an object, and results write objects as 1, in the source's type.
    const long w = 5, h = 5;
    for (short type : {short{kU8}, short{kI16}, short{kU16}}) {
        Pixels speck(w * h, 0);
        // -5 checks that a negative pixel counts as an object. 300 does not fit a U8 pixel, so
        // that type takes 7 instead.
        speck[2 * w + 2] = type == kI16 ? -5 : 300;
        if (type == kU8) speck[2 * w + 2] = 7;
        ComPtr<IDispatch> source = MakeImage(type, w, h, speck), dest = NewImage();
        ASSERT_EQ(Status("Morphology", {Variant(source.Get()), Variant(dest.Get()), short{2}}), 0);
        EXPECT_EQ(Of(dest.Get()), Block(w, h, 1, 1, 3, 3)) << "type " << type;
        EXPECT_EQ(Get(dest.Get(), "Type").Long(), type);
    }
    // A structuring element larger than the image.
    ComPtr<IDispatch> large = AsObject(Call(vision.Get(), "CreateRkTavoStructuringElement"));
    // A 9 x 9 element reaches four pixels each way, more than the 3 x 2 picture measures, so the
    // single dot spreads over the whole of it. In the grey form the same happens through the
    // maximum.
    Call(large.Get(), "SetSize", {9, 9});
    ComPtr<IDispatch> dot = MakeImage(kU8, 3, 2, {0, 0, 0, 0, 1, 0}), grown = NewImage();
    ASSERT_EQ(Status("Morphology", {Variant(dot.Get()), Variant(grown.Get()), short{2}, Variant(large.Get())}), 0);
    EXPECT_EQ(Of(grown.Get()), Pixels(6, 1));
    ASSERT_EQ(Status("GrayMorphology", {Variant(dot.Get()), Variant(grown.Get()), short{2}, Variant(large.Get())}), 0);
    EXPECT_EQ(Of(grown.Get()), Pixels(6, 1));
    // A kernel larger than the image, with each border: copy and mirror fill every neighbour with
    // the one pixel, clear with 0.
    ComPtr<IDispatch> kernel = AsObject(Call(vision.Get(), "CreateRkTavoKernel"));
    Call(kernel.Get(), "SetSize", {5, 5});
    for (long r = 0; r < 5; ++r)
        for (long c = 0; c < 5; ++c) Put(kernel.Get(), "Element", Variant(1.0), {r, c});
    // Comes after the elements, because writing them had made the divider their sum, 25, and the
    // result would be the plain average instead of the sum.
    Put(kernel.Get(), "Divider", 1.0);
    for (const auto& [pw, ph] : std::vector<std::pair<long, long>>{{1, 1}, {2, 1}, {1, 3}}) {
        ComPtr<IDispatch> tiny = Filled(kSGL, pw, ph, 2);
        for (short border : {short{0}, short{1}, short{2}}) {
            ComPtr<IDispatch> dest = NewImage();
            ASSERT_EQ(Status("Convolute", {Variant(tiny.Get()), Variant(dest.Get()), border, Variant(kernel.Get())}),
                      0);
            const Pixels got = Of(dest.Get());
            ASSERT_EQ(got.size(), size_t(pw * ph));
            if (border == 2) {
                // The 5 x 5 window reaches two pixels each way and covers the whole image from any
                // pixel, so with a cleared border the sum is 2 for each real pixel: 4 for 2 x 1
                // and 6 for 1 x 3. With the other borders all 25 places hold 2, which makes 50.
                EXPECT_EQ(got, Pixels(pw * ph, 2.0 * pw * ph)) << pw << " x " << ph << " cleared border";
            } else {
                EXPECT_EQ(got, Pixels(pw * ph, 50)) << pw << " x " << ph << " border " << border;
            }
        }
        // Rank filters larger than the image repeat its pixels.
        ComPtr<IDispatch> ranked = NewImage();
        ASSERT_EQ(Status("MedianFilter", {Variant(tiny.Get()), Variant(ranked.Get()), 7, 7}), 0);
        EXPECT_EQ(Of(ranked.Get()), Pixels(pw * ph, 2));
    }
    // Orders outside the neighbourhood and even sizes are refused by the library in either mode.
    ComPtr<IDispatch> grey = Grid(4, 4);
    // A 3 x 3 neighbourhood has the orders 0 to 8, so -1 and 9 are the first values outside. The
    // other two sets have a valid order and a bad size, an even width and a height of 0.
    for (const auto& [xs, ys, order] :
         std::vector<std::tuple<long, long, long>>{{3, 3, -1}, {3, 3, 9}, {2, 3, 0}, {3, 0, 0}})
        ExpectFailure(
            "NthOrder",
            [&] {
                return std::vector<Variant>{Variant(grey.Get()), Variant(NewImage().Get()), xs, ys, order};
            },
            kAnyNegative);
}

TEST_F(OutsideProcessing, CoordinatesAtTheEndsOfTheIntegersAreClippedNeverWrapped) {
    ExceptionsOn(false);
    // Written as a difference because 2147483648 does not fit a 32-bit long, so the smallest value
    // has no literal of its own.
    constexpr long kLeast = -2147483647L - 1, kMost = 2147483647L;
    const long w = 6, h = 4;
    struct Case {
        const char* name;
        std::vector<Variant> arguments;  // after the two images
        const char* method;
        Pixels drawn;  // 1 where drawn
    };
    Pixels row1(w * h, 0), diagonal(w * h, 0);
    std::fill(row1.begin() + w, row1.begin() + 2 * w, 1);
    for (long i = 0; i < h; ++i) diagonal[i * w + i] = 1;
    // Adding a position and a size in 32 bits would wrap here: kMost + kMost comes out as -2 and
    // could pull a shape back into view. From kLeast, a width of kMost ends at column -2, still
    // outside. The oval around the image is centred at (3, 2) with radii near 500000000, whose
    // squares also need more than 32 bits.
    const Case cases[] = {
        {"a row from end to end", {kLeast, 1L, kMost, 1L, short{0}, 9.0}, "DrawLine", row1},
        {"a diagonal to the far corner", {0L, 0L, kMost, kMost, short{0}, 9.0}, "DrawLine", diagonal},
        {"a diagonal from the near corner",
         {kLeast, kLeast, 3L, 3L, short{0}, 9.0},
         "DrawLine",
         [&] {
             Pixels v(w * h, 0);
             for (long i = 0; i <= 3; ++i) v[i * w + i] = 1;
             return v;
         }()},
        {"everything", {0L, 0L, kMost, kMost, short{1}, 9.0}, "DrawRect", Pixels(w * h, 1)},
        {"ending before the image", {kLeast, kLeast, kMost, kMost, short{1}, 9.0}, "DrawRect", Pixels(w * h, 0)},
        {"beyond the right", {kMost, 0L, kMost, 2L, short{1}, 9.0}, "DrawRect", Pixels(w * h, 0)},
        {"a frame from the far left", {kLeast, 1L, kMost, 2L, short{0}, 9.0}, "DrawRect", Pixels(w * h, 0)},
        {"an oval beyond the right", {kMost, 0L, 0x3FFFFFFFL, 2L, short{1}, 9.0}, "DrawOval", Pixels(w * h, 0)},
        {"an oval framed beyond the right",
         {kMost - 5, 0L, 0x3FFFFFFFL, 4L, short{0}, 9.0},
         "DrawOval",
         Pixels(w * h, 0)},
        {"an oval around the image",
         {-500000000L, -500000000L, 1000000006L, 1000000004L, short{1}, 9.0},
         "DrawOval",
         Pixels(w * h, 1)},
    };
    for (const Case& c : cases) {
        ComPtr<IDispatch> image = Filled(kU8, w, h, 50);
        // The table keeps only what follows the two images, since the image is made anew for each
        // case and is both source and destination.
        std::vector<Variant> arguments{Variant(image.Get()), Variant(image.Get())};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        ASSERT_EQ(Status(c.method, arguments), 0) << c.name;
        Pixels expected;
        for (double d : c.drawn) expected.push_back(d ? 9 : 50);
        EXPECT_EQ(Of(image.Get()), expected) << c.name;
    }
    // Text placed at the ends of the integers lies beyond the image and draws nothing there.
    for (const auto& [x, y] : std::vector<std::pair<long, long>>{{kMost, 0}, {0, kMost}, {kMost - 3, kMost - 3}}) {
        // Alignment moves the text relative to its position by its own width or part of it, so
        // each one is another sum that could overflow at these coordinates.
        for (short alignment : {short{0}, short{1}, short{2}}) {
            ComPtr<IDispatch> page = Filled(kU8, 40, 20, 0);
            Variant width(0L);
            ASSERT_EQ(Status("DrawText", {Variant(page.Get()), Variant(page.Get()), x, y, short{0}, "", 12, short{0},
                                          alignment, "WWW", Variant::ByRef(&width)}),
                      0);
            EXPECT_EQ(Of(page.Get()), Pixels(800, 0)) << x << ", " << y << " alignment " << alignment;
        }
    }
    // A rectangle of the source that lies beyond the integers' end has no pixels to resample or extract.
    ComPtr<IDispatch> grid = Grid(w, h);
    // Drawing outside the image succeeded above, but resampling has to take pixels from the
    // rectangle. One that starts at kMost holds none, so this is a failure.
    ExpectFailure(
        "Resample",
        [&] {
            return std::vector<Variant>{Variant(grid.Get()), Variant(NewImage().Get()), short{0}, 3, 2, kMost, 0, w, h};
        },
        kAnyNegative);
    // A rectangle reaching beyond the image on both sides covers the whole image, however far it reaches.
    for (const auto& [left, top, width, height] : std::vector<std::tuple<long, long, long, long>>{
             {-1, 0, w + 1, h}, {-10, -1, 20, 10}, {-1000000, -1000000, kMost, kMost}, {0, 0, kMost, kMost}}) {
        SCOPED_TRACE(std::to_string(left) + ", " + std::to_string(top) + ", " + std::to_string(width) + ", " +
                     std::to_string(height));
        for (const char* method : {"Extract", "Expand"}) {
            ComPtr<IDispatch> dest = NewImage();
            // The factors are left out, so extraction and expansion both come down to a plain copy
            // of the clipped rectangle.
            ASSERT_EQ(Status(method, {Variant(grid.Get()), Variant(dest.Get()), left, top, width, height}), 0)
                << method;
            EXPECT_EQ(Of(dest.Get()), Of(grid.Get())) << method;
        }
        ComPtr<IDispatch> dest = NewImage();
        ASSERT_EQ(
            Status("Resample", {Variant(grid.Get()), Variant(dest.Get()), short{0}, w, h, left, top, width, height}),
            0);
        EXPECT_EQ(Of(dest.Get()), Of(grid.Get())) << "Resample";
    }
    for (const char* method : {"Extract", "Expand"}) {
        ComPtr<IDispatch> dest = NewImage();
        const long status = Status(method, {Variant(grid.Get()), Variant(dest.Get()), kMost, kMost, kMost, kMost});
        // Either outcome is accepted for a rectangle wholly out of reach: a failure number, or
        // success with an image that has no pixels. What is fixed is that the call returns
        // normally and that the next one works.
        if (status == 0) {
            EXPECT_EQ(Get(dest.Get(), "Width").Long() * Get(dest.Get(), "Height").Long(), 0) << method;
        }
        ExpectNextCallWorks();
    }
}
