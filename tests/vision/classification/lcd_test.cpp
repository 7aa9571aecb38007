// Seven-segment displays drawn as dark segments on a light display: digits 20 wide and 36 high,
// 12 apart, with an optional minus before them and points after digits.
#include <string>
#include <vector>

#include "tests/vision/core/vision_fixture.h"

using namespace test;
using namespace vision_test;

namespace {

// Tests draw a display with Display, hand it to FindLCDSegments and then call Read. The
// information object carries the cells from the search to the reading, so Read needs one that a
// search has filled; the image it reads may be a different one as long as the digits stand in the
// same cells.
class Displays : public VisionTest {
  protected:
    // kStep is the digit's width plus the blank after it, 20 + 12. Digits start at column 40, so
    // the fifth spans columns 168 to 187 and is the last that fits in 200; a sixth would start at
    // column 200.
    static constexpr int kWidth = 200, kHeight = 60, kTop = 12, kDigit = 20, kTall = 36, kStep = 32;

    // `text` holds digits, '-' (before the first digit) and '.' (after a digit).
    // A point stands `pointGap` pixels right of its digit.
    ComPtr<IDispatch> Display(const std::string& text, double segment = 40, double display = 200, int pointGap = 3) {
        std::vector<double> pixels(kWidth * kHeight, display);
        // There is no clipping: a rectangle that runs past column 199 carries on in the next row,
        // so callers must keep every bar inside the image.
        auto fill = [&](int x0, int y0, int w, int h) {
            for (int y = y0; y < y0 + h; ++y)
                for (int x = x0; x < x0 + w; ++x) pixels[y * kWidth + x] = segment;
        };
        // Bit 0 stands for segment a and so on up to bit 6 for g, in the order of the tests below.
        // The entry for 1 is 0x06, bits 1 and 2, which draws b and c.
        static const int kCodes[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};
        int left = 40;
        for (char c : text) {
            if (c == '-') {
                // The minus covers columns 18 to 29, ten clear of the first digit at 40. `left` is
                // not moved, so digits stand in the same cells with or without a sign.
                fill(left - 22, kTop + kTall / 2 - 2, 12, 4);
            } else if (c == '.') {
                // `left` has already moved on to the next digit, so one step is taken back to find
                // the digit the point belongs to. After the first digit, 72 - 32 + 20 + 3 puts the
                // point in columns 63 to 66, on the rows of segment d.
                fill(left - kStep + kDigit + pointGap, kTop + kTall - 4, 4, 4);
            } else {
                // Any character other than the minus and the point must be a digit, since it
                // indexes the table unchecked.
                const int code = kCodes[c - '0'];
                const int t = 4, half = kTall / 2;
                if (code & 1) fill(left, kTop, kDigit, t);                    // a
                if (code & 2) fill(left + kDigit - t, kTop, t, half);         // b
                if (code & 4) fill(left + kDigit - t, kTop + half, t, half);  // c
                if (code & 8) fill(left, kTop + kTall - t, kDigit, t);        // d
                if (code & 16) fill(left, kTop + half, t, half);              // e
                if (code & 32) fill(left, kTop, t, half);                     // f
                if (code & 64) fill(left, kTop + half - t / 2, kDigit, t);    // g
                // Only digits advance the position; signs and points go into the blanks between
                // them.
                left += kStep;
            }
        }
        return MakeImage(0, kWidth, kHeight, pixels);
    }
    // One rectangle around the whole display, not one per digit, so the search has to split it
    // into cells itself. It leaves 2 columns at each side (2 + 196 = 198 of 200) and 4 rows above
    // and below (4 + 52 = 56 of 60).
    ComPtr<IDispatch> AroundDisplay() {
        ComPtr<IDispatch> regions = Create("RkTavoRegions");
        ComPtr<IDispatch> rectangle = Create("RkTavoRectangle");
        Call(rectangle.Get(), "Initialize", {2L, 4L, 196L, 52L});
        Call(regions.Get(), "AddRectangle", {Variant(rectangle.Get())});
        return regions;
    }
    // The text comes back through a variable passed by reference, while the return value is the
    // status. The report is added to the arguments only when there is one, so most calls also
    // exercise ReadLCD with that argument left out.
    std::string Read(IDispatch* image, IDispatch* information, bool sign, bool point, IDispatch* report = nullptr) {
        Variant text("");
        std::vector<Variant> arguments = {Variant(image), Variant(information), Variant::ByRef(&text), sign, point};
        if (report) arguments.push_back(Variant(report));
        // EXPECT, because gtest's ASSERT macros return without a value and cannot stand in a
        // function that returns a string.
        EXPECT_EQ(Call(vision.Get(), "ReadLCD", arguments).Long(), 0);
        return text.Text();
    }
};

}  // namespace

TEST_F(Displays, DrawnDigitsReadAsThemselves) {
    ComPtr<IDispatch> information = AsObject(Call(vision.Get(), "CreateRkTavoLCDInformation"));
    EXPECT_FALSE(Get(information.Get(), "LitSegments").Bool());
    EXPECT_EQ(Get(information.Get(), "Threshold").Double(), 8.0);
    EXPECT_EQ(Get(AsObject(Get(information.Get(), "LCDSegmentRegions")).Get(), "Count").Long(), 0);
    // The 5 must come back as True. It also leaves the setting on before the search, so the False
    // expected afterwards shows that the search wrote its own default into the object.
    Put(information.Get(), "LitSegments", 5L);
    EXPECT_TRUE(Get(information.Get(), "LitSegments").Bool());

    ComPtr<IDispatch> regions = AroundDisplay();
    ComPtr<IDispatch> first = Display("1234");
    // Without the optional settings the search is for dark segments with the default threshold.
    ASSERT_EQ(Call(vision.Get(), "FindLCDSegments",
                   {Variant(first.Get()), Variant(regions.Get()), Variant(information.Get())})
                  .Long(),
              0);
    EXPECT_FALSE(Get(information.Get(), "LitSegments").Bool());
    // One cell for each of the four digits, although a single rectangle was searched.
    EXPECT_EQ(Get(AsObject(Get(information.Get(), "LCDSegmentRegions")).Get(), "Count").Long(), 4);
    // The cells go into the information object; the caller's own collection still holds just its
    // one rectangle.
    EXPECT_EQ(Get(regions.Get(), "Count").Long(), 1);
    ComPtr<IDispatch> report = Create("RkTavoLCDSegmentsReport");
    EXPECT_EQ(Read(first.Get(), information.Get(), false, false, report.Get()), "1234");
    ASSERT_EQ(Get(report.Get(), "Count").Long(), 4);
    // Items count from 1, so this is the leftmost digit, the 1 of "1234".
    ComPtr<IDispatch> one = AsObject(Call(report.Get(), "Item", {1L}));
    const char* segments = "ABCDEFG";
    const bool litInOne[] = {false, true, true, false, false, false, false};
    // The properties have one-letter names, A to G, so each name is built from a single character.
    // For the digit 1 just B and C are on.
    for (int s = 0; s < 7; ++s) EXPECT_EQ(Get(one.Get(), std::string(1, segments[s]).c_str()).Bool(), litInOne[s]) << s;

    // The same four cells read other digits, a sign and points.
    const struct {
        // `sign` and `point` say what ReadLCD is asked to look for, not what is drawn. "3.141"
        // read without points gives "3141", and "-305" leaves the fourth cell blank, which reads
        // as the space at the end of "-305 ".
        const char* drawn;
        bool sign, point;
        const char* expected;
    } cases[] = {
        {"5678", false, false, "5678"},  {"9012", false, false, "9012"},  {"-305", true, false, "-305 "},
        {"-3050", true, false, "-3050"}, {"3.141", false, true, "3.141"}, {"-2.718", true, true, "-2.718"},
        {"3.141", false, false, "3141"},
    };
    // No new search is made here: the cells found on "1234" serve all these images, because
    // Display puts the digits at the same columns whatever the text.
    for (const auto& c : cases)
        EXPECT_EQ(Read(Display(c.drawn).Get(), information.Get(), c.sign, c.point), c.expected) << c.drawn;

    // A blank display has no digits: the library's error.
    Put(vision.Get(), "ExceptionOnError", false);
    // With exceptions off a failure comes back as the return value, so Call can be used and the
    // number compared with 0.
    EXPECT_NE(Call(vision.Get(), "FindLCDSegments",
                   {Variant(Display("").Get()), Variant(regions.Get()), Variant(information.Get())})
                  .Long(),
              0);
}

TEST_F(Displays, ReportItemsAndArguments) {
    ComPtr<IDispatch> report = AsObject(Call(vision.Get(), "CreateRkTavoLCDSegmentsReport"));
    // Add takes a count and appends that many items, which start with their segments off.
    Call(report.Get(), "Add", {3L});
    ASSERT_EQ(Get(report.Get(), "Count").Long(), 3);
    ComPtr<IDispatch> item = AsObject(Call(report.Get(), "Item", {2L}));
    EXPECT_FALSE(Get(item.Get(), "E").Bool());
    // As with LitSegments, a nonzero number is stored as True.
    Put(item.Get(), "E", 7L);
    EXPECT_TRUE(Get(item.Get(), "E").Bool());
    ComPtr<IDispatch> information = Create("RkTavoLCDInformation");
    // The image is Empty and the text variable is left out; the refusal is raised as an error, so
    // Try is used to catch its description.
    EXPECT_EQ(Try(vision.Get(), "ReadLCD", {Variant(), Variant(information.Get()), Variant::Missing()}).description,
              "Value is illegal.");
}

namespace {

// A display drawn as real seven-segment displays are built: each segment a separate bar, `gap` pixels
// from its neighbours (0: bars that touch), digits `width` x `height` with strokes `stroke` thick.
struct Geometry {
    // `step` runs from one digit's left edge to the next, so the blank between digits is step -
    // width: 34 - 24 = 10 for the first case.
    int width, height, stroke, gap, step;
};

// Inherits Display, AroundDisplay and Read, so its test can use both kinds of drawing.
class SeparateSegments : public Displays {
  protected:
    ComPtr<IDispatch> SegmentDisplay(const std::string& digits, const Geometry& g, int imageWidth, int imageHeight);
};

// The caller chooses the image size and must leave room for the digits: they start at column 12
// and row 10, and nothing is clipped.
ComPtr<IDispatch> SeparateSegments::SegmentDisplay(const std::string& digits, const Geometry& g, int imageWidth,
                                                   int imageHeight) {
    std::vector<double> pixels(imageWidth * imageHeight, 200);
    auto fill = [&](int x0, int y0, int w, int h) {
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x) pixels[y * imageWidth + x] = 40;
    };
    static const int kCodes[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};
    const int t = g.stroke, top = 10, half = g.height / 2;
    // A horizontal bar stands between the two vertical strokes with `gap` clear columns at each
    // end. With width 24, stroke 4 and gap 1 it covers columns 5 to 18 of the digit, between
    // strokes at 0 to 3 and 20 to 23.
    const int barLeft = t + g.gap, barWidth = g.width - 2 * (t + g.gap);  // horizontal bars
    // Each vertical bar stops `gap` rows short of the middle, so the upper and lower ones are 2 *
    // gap rows apart. With height 44 and gap 1 they cover rows 0 to 20 and 23 to 43.
    const int upper = half - g.gap, lower = g.height - half - g.gap;      // vertical bars
    int left = 12;
    for (char c : digits) {
        const int code = kCodes[c - '0'];
        if (code & 1) fill(left + barLeft, top, barWidth, t);                  // a
        if (code & 2) fill(left + g.width - t, top, t, upper);                 // b
        if (code & 4) fill(left + g.width - t, top + half + g.gap, t, lower);  // c
        if (code & 8) fill(left + barLeft, top + g.height - t, barWidth, t);   // d
        if (code & 16) fill(left, top + half + g.gap, t, lower);               // e
        if (code & 32) fill(left, top, t, upper);                              // f
        if (code & 64) fill(left + barLeft, top + half - t / 2, barWidth, t);  // g
        left += g.step;
    }
    return MakeImage(0, imageWidth, imageHeight, pixels);
}

}  // namespace

// Displays whose segments stand apart, and displays of ones alone, are found one cell a digit and read
// as drawn.
TEST_F(SeparateSegments, AndDisplaysOfOnesReadAsDrawn) {
    // The ones matter because they have strokes on their right side alone, so a cell cannot be
    // taken from the outline of a whole digit.
    const struct {
        Geometry geometry;
        const char* digits;
    } cases[] = {
        {{24, 44, 4, 1, 34}, "2580"}, {{40, 70, 6, 2, 56}, "2580"}, {{24, 44, 4, 1, 34}, "88"},
        {{24, 44, 4, 1, 34}, "7147"}, {{24, 44, 4, 0, 34}, "2580"}, {{24, 44, 4, 1, 34}, "1"},
        {{24, 44, 4, 1, 34}, "111"},  {{20, 36, 4, 0, 32}, "111"},  {{40, 70, 6, 2, 56}, "1011"},
    };
    // One object serves every case, so each search must replace the cells of the one before: "88"
    // has to give 2 right after a display that gave 4.
    ComPtr<IDispatch> information = Create("RkTavoLCDInformation");
    for (const auto& c : cases) {
        const int digits = static_cast<int>(std::string(c.digits).size());
        // For "2580" at step 34 this is 24 + 4 * 34 = 160 columns by 44 + 20 = 64 rows, which
        // leaves at least 10 pixels around the digits.
        const int width = 24 + digits * c.geometry.step, height = c.geometry.height + 20;
        ComPtr<IDispatch> image = SegmentDisplay(c.digits, c.geometry, width, height);
        ComPtr<IDispatch> regions = Create("RkTavoRegions");
        ComPtr<IDispatch> rectangle = Create("RkTavoRectangle");
        Call(rectangle.Get(), "Initialize", {2L, 2L, static_cast<long>(width - 4), static_cast<long>(height - 4)});
        Call(regions.Get(), "AddRectangle", {Variant(rectangle.Get())});
        ASSERT_EQ(Call(vision.Get(), "FindLCDSegments",
                       {Variant(image.Get()), Variant(regions.Get()), Variant(information.Get())})
                      .Long(),
                  0)
            << c.digits;
        EXPECT_EQ(Get(AsObject(Get(information.Get(), "LCDSegmentRegions")).Get(), "Count").Long(), digits)
            << c.digits << " gap " << c.geometry.gap;
        EXPECT_EQ(Read(image.Get(), information.Get(), false, false), c.digits) << "gap " << c.geometry.gap;
    }
    // A minus and points, a few pixels from the digits, stay out of the digits' cells.
    ComPtr<IDispatch> marked = Display("-2.7.18");
    ASSERT_EQ(Call(vision.Get(), "FindLCDSegments",
                   {Variant(marked.Get()), Variant(AroundDisplay().Get()), Variant(information.Get())})
                  .Long(),
              0);
    EXPECT_EQ(Get(AsObject(Get(information.Get(), "LCDSegmentRegions")).Get(), "Count").Long(), 4);
    EXPECT_EQ(Read(marked.Get(), information.Get(), true, true), "-2.7.18");
}

// Points close to their digits, the display's digits found on the display itself.
TEST_F(Displays, PointsNearTheirDigitsLeaveTheDigitsWhole) {
    // `sign` varies with the text, while points are asked for in every case.
    const struct {
        const char* drawn;
        bool sign;
        const char* expected;
    } cases[] = {{"3.141", false, "3.141"}, {"-12.5", true, "-12.5"}, {"8.8.8.8", false, "8.8.8.8"}};
    ComPtr<IDispatch> information = Create("RkTavoLCDInformation");
    for (const auto& c : cases)
        for (int gap : {1, 2, 3, 6}) {
            // Gap 1 leaves one clear column between digit and point. Gap 6 puts the first point in
            // columns 66 to 69, two clear columns before the next digit at 72, so the point is
            // then nearer to the digit it does not belong to.
            ComPtr<IDispatch> image = Display(c.drawn, 40, 200, gap);
            // The search runs on the image with the points in it, so a point merged into a digit
            // would spoil the cell and the reading.
            ASSERT_EQ(Call(vision.Get(), "FindLCDSegments",
                           {Variant(image.Get()), Variant(AroundDisplay().Get()), Variant(information.Get())})
                          .Long(),
                      0);
            EXPECT_EQ(Read(image.Get(), information.Get(), c.sign, true), c.expected) << c.drawn << " gap " << gap;
        }
}
