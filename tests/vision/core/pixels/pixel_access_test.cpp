// Single pixels and lines, by image type.
#include "tests/vision/core/vision_fixture.h"

using namespace test;
using namespace vision_test;

namespace {
// The value is -31080, from 0x50 = 80 added to 31000 and negated.
constexpr long kTypeNotHandled = -(31000 + 0x50);  // library code 0xBFF60450
// The status for a line value of the wrong shape, such as a two-dimensional array; its magnitude
// comes back in the raised error code further down.
constexpr long kInvalidVariantType = -30003;
class Pixels : public VisionTest {
  protected:
    // Library refusals then come back as status values. Some argument errors are raised all the
    // same, which is why several tests use Try without turning exceptions on again.
    void SetUp() override { Put(vision.Get(), "ExceptionOnError", false); }
    ComPtr<IDispatch> Point(double x, double y) { return AsObject(Call(vision.Get(), "MakePoint", {x, y})); }
    // Hands back the output variant even when the call failed, so that a test can look at what a
    // failed read leaves behind. The method must take an image, a point object and a by-reference
    // output, in that order.
    Variant Pixel(IDispatch* image, double x, double y, const char* method = "GetPixel", long* status = nullptr) {
        Variant value;
        ComPtr<IDispatch> at = Point(x, y);
        const long result =
            Call(vision.Get(), method, {Variant(image), Variant(at.Get()), Variant::ByRef(&value)}).Long();
        if (status) *status = result;
        return value;
    }
};
}  // namespace

TEST_F(Pixels, SetPixel2AndGetPixelSpeakEachTypesForm) {
    // The type read back is part of each case because the pixel's variant type depends on the
    // image type: 200 must come back as VT_UI1 from type 0 but 65535 as VT_I4 from type 7.
    struct Case {
        short type;
        Variant written;
        VARTYPE readType;
        double read;
    };
    const Case cases[] = {
        {0, Variant(200), VT_UI1, 200},
        {1, Variant(-300), VT_I2, -300},
        {7, Variant(65535), VT_I4, 65535},
        {2, Variant(2.5), VT_R4, 2.5},
        {5, Variant(0x7F010203), VT_I4, 0x7F010203},
        {4, Variant(0x332211), VT_I4, 0x332211},  // red 0x11 in the low byte, as written
    };
    for (const Case& c : cases) {
        // A fresh zero image for each case lets the final check find a write that landed on a
        // wrong pixel.
        ComPtr<IDispatch> image = MakeImage(c.type, 3, 3, std::vector<double>(9, 0));
        ComPtr<IDispatch> at = Point(1.4, 2.5);      // rounds to (1, 3)... outside a 3 x 3 image
        ComPtr<IDispatch> inside = Point(1.4, 1.5);  // rounds to (1, 2)
        // Rows run from 0 to 2, so row 3 must be refused. Rounding halves to even would take 2.5
        // to 2, inside the image, and this call would succeed; the refusal shows that the half
        // goes up.
        EXPECT_NE(Call(vision.Get(), "SetPixel2", {Variant(image.Get()), Variant(at.Get()), c.written}).Long(), 0);
        EXPECT_EQ(Call(vision.Get(), "SetPixel2", {Variant(image.Get()), Variant(inside.Get()), c.written}).Long(), 0);
        // Reading at the whole coordinates (1, 2) proves where (1.4, 1.5) was written.
        const Variant value = Pixel(image.Get(), 1, 2);
        EXPECT_EQ(value.Type(), c.readType) << c.type;
        EXPECT_EQ(value.Double(), c.read) << c.type;
        // The whole image shows the pixel at column 1 of row 2 and nothing else.
        if (c.type != 4) {
            std::vector<double> expected(9, 0);
            // Pixels are listed row by row, so column 1 of row 2 in a 3-wide image is element 2 *
            // 3 + 1 = 7.
            expected[2 * 3 + 1] = c.read;
            EXPECT_EQ(Elements(Call(image.Get(), "ImageToArray")), expected) << c.type;
        }
    }
}

TEST_F(Pixels, ColoursCrossInOleOrderAndResolveSystemColours) {
    ComPtr<IDispatch> image = MakeImage(4, 2, 1, {0, 0});
    ComPtr<IDispatch> at = Point(0, 0);
    // The high bit marks a system colour and the low part is its index, here 5 for COLOR_WINDOW.
    // What is stored is the actual colour behind the index, so the value read differs from the one
    // written.
    Call(vision.Get(), "SetPixel2", {Variant(image.Get()), Variant(at.Get()), static_cast<long>(0x80000005)});
    EXPECT_EQ(Pixel(image.Get(), 0, 0).Long(), static_cast<long>(GetSysColor(COLOR_WINDOW)));
    // This value has a bit above the three colour bytes; it must survive the round trip and not be
    // cut down to 0.
    Call(vision.Get(), "SetPixel2", {Variant(image.Get()), Variant(at.Get()), 0x1000000L});
    EXPECT_EQ(Pixel(image.Get(), 0, 0).Long(), 0x1000000L);
    // A pixel whose red is 0x11, green 0x22, blue 0x33: the library holds blue in its low byte.
    Call(vision.Get(), "SetPixel2", {Variant(image.Get()), Variant(at.Get()), 0x332211L});
    Variant line;
    // The line runs from (0, 0) to (1, 0) and so covers both pixels of the 2 x 1 image.
    ComPtr<IDispatch> row = AsObject(Call(vision.Get(), "MakeLine", {0.0, 0.0, 1.0, 0.0}));
    EXPECT_EQ(Call(vision.Get(), "GetLine2", {Variant(image.Get()), Variant(row.Get()), Variant::ByRef(&line)}).Long(),
              0);
    // The line gives the same byte order as GetPixel: 0x332211 as written, not 0x112233. The
    // second pixel was never set and stays 0.
    EXPECT_EQ(Elements(line), (std::vector<double>{0x332211, 0}));
}

TEST_F(Pixels, ComplexAndSixtyFourBitPixelsAreArrays) {
    ComPtr<IDispatch> complex = NewImage(3);
    Call(complex.Get(), "SetSize", {2, 2});
    ComPtr<IDispatch> at = Point(1, 1);
    // A complex pixel takes two numbers after the point, and they come back as one array of two.
    Call(vision.Get(), "SetPixel2", {Variant(complex.Get()), Variant(at.Get()), 1.5, -2.0});
    EXPECT_EQ(Elements(Pixel(complex.Get(), 1, 1)), (std::vector<double>{1.5, -2}));

    ComPtr<IDispatch> wide = NewImage(6);
    Call(wide.Get(), "SetSize", {2, 2});
    // The four channels go in as an array in the fifth position, so the two number arguments
    // before it have to be marked as missing.
    EXPECT_EQ(Call(vision.Get(), "SetPixel2",
                   {Variant(wide.Get()), Variant(at.Get()), Variant::Missing(), Variant::Missing(),
                    Array1D(VT_I4, {70000, -5, 100, 0})})
                  .Long(),
              0);
    // Channels are limited to 0 to 65535: 70000 becomes 65535, -5 becomes 0, and 100 and 0 pass as
    // they are.
    EXPECT_EQ(Elements(Pixel(wide.Get(), 1, 1)), (std::vector<double>{65535, 0, 100, 0}));
    // A pixel of this type needs exactly four values. Three raise an error although exceptions are
    // off.
    const CallResult threeValues = Try(
        vision.Get(), "SetPixel2",
        {Variant(wide.Get()), Variant(at.Get()), Variant::Missing(), Variant::Missing(), Array1D(VT_I4, {1, 2, 3})});
    EXPECT_EQ(threeValues.description, "Value is illegal.");
    // SetPixel takes no 64-bit pixel: the library's type error.
    EXPECT_EQ(Call(vision.Get(), "SetPixel", {Variant(wide.Get()), Variant(at.Get()), 1.0}).Long(), kTypeNotHandled);
}

TEST_F(Pixels, FailedReadsLeaveTheirClearedOutput) {
    ComPtr<IDispatch> image = MakeImage(0, 2, 2, {1, 2, 3, 4});
    long status = 0;
    // The point (5, 5) lies outside the 2 x 2 image. The two methods fail alike but clear their
    // output differently: GetPixel leaves VT_EMPTY, while the _NET form leaves VT_NULL, so callers
    // cannot use one test for both.
    EXPECT_EQ(Pixel(image.Get(), 5, 5, "GetPixel", &status).Type(), VT_EMPTY);
    EXPECT_LT(status, 0);
    EXPECT_EQ(Pixel(image.Get(), 5, 5, "_GetPixel_NET", &status).Type(), VT_NULL);
    EXPECT_LT(status, 0);
    // The obsolete grey forms refuse colour images.
    ComPtr<IDispatch> colour = MakeImage(4, 1, 1, {0});
    EXPECT_EQ(Call(vision.Get(), "SetPixelValue", {Variant(colour.Get()), 0, 0, 1.0}).Long(), kTypeNotHandled);
    Variant single;
    EXPECT_EQ(Call(vision.Get(), "GetPixelValue", {Variant(colour.Get()), 0, 0, Variant::ByRef(&single)}).Long(),
              kTypeNotHandled);
    // The same method works on the grey image: (1, 1) in a 2-wide image is element 1 * 2 + 1 = 3,
    // the value 4.
    EXPECT_EQ(Call(vision.Get(), "GetPixelValue", {Variant(image.Get()), 1, 1, Variant::ByRef(&single)}).Long(), 0);
    EXPECT_EQ(single.Double(), 4);
    // A complex line is refused and its output says so.
    ComPtr<IDispatch> complex = NewImage(3);
    Call(complex.Get(), "SetSize", {2, 2});
    Variant line;
    EXPECT_EQ(Call(vision.Get(), "GetLine", {Variant(complex.Get()), 0, 0, 1, 0, Variant::ByRef(&line)}).Long(),
              kTypeNotHandled);
    // GetLine marks a refused output as VT_ERROR, unlike GetColorLine, which leaves VT_EMPTY.
    EXPECT_EQ(line.Type(), VT_ERROR);
}

TEST_F(Pixels, LinesGoOutAndComeBack) {
    struct Case {
        short type;
        std::vector<double> values;  // a 4 x 2 image
    };
    const Case cases[] = {
        {0, {1, 2, 3, 4, 5, 6, 7, 8}},
        {2, {0.5, 1.5, -2, 3, 4, 5, 6, 7}},
        {5, {1, 0x10203, 3, 4, 5, 6, 7, 8}},
        {7, {65535, 1, 2, 3, 4, 5, 6, 7}},
    };
    for (const Case& c : cases) {
        ComPtr<IDispatch> image = MakeImage(c.type, 4, 2, c.values);
        Variant line;
        // The end points are inclusive, so 0 to 3 on row 0 gives the four pixels of the first row.
        EXPECT_EQ(Call(vision.Get(), "GetLine", {Variant(image.Get()), 0, 0, 3, 0, Variant::ByRef(&line)}).Long(), 0);
        EXPECT_EQ(Elements(line), std::vector<double>(c.values.begin(), c.values.begin() + 4)) << c.type;
        // Written onto the second row, the first row's values appear there.
        EXPECT_EQ(Call(vision.Get(), "SetLine", {Variant(image.Get()), 0, 1, 3, 1, line}).Long(), 0);
        // The variant from GetLine went into SetLine unchanged, so one method's output must be
        // valid input for the other. For type 0 the image becomes 1, 2, 3, 4, 1, 2, 3, 4.
        std::vector<double> expected(c.values.begin(), c.values.begin() + 4);
        expected.insert(expected.end(), c.values.begin(), c.values.begin() + 4);
        EXPECT_EQ(Elements(Call(image.Get(), "ImageToArray")), expected) << c.type;
    }
    ComPtr<IDispatch> image = MakeImage(0, 2, 2, {1, 2, 3, 4});
    // The array has the two elements the line needs, but two dimensions, and that alone makes it
    // invalid.
    EXPECT_EQ(Call(vision.Get(), "SetLine", {Variant(image.Get()), 0, 0, 1, 0, Array2D(VT_UI1, 2, 1, {9, 9})}).Long(),
              kInvalidVariantType);
    // The same call now raises instead of returning a status. The low word of the raised code,
    // 0x7533, is 30003, the magnitude of kInvalidVariantType.
    Put(vision.Get(), "ExceptionOnError", true);
    EXPECT_EQ(Try(vision.Get(), "SetLine", {Variant(image.Get()), 0, 0, 1, 0, Array2D(VT_UI1, 2, 1, {9, 9})}).scode,
              static_cast<SCODE>(0x800A7533));
    // Neither refused write touched a pixel; a 9 here would mean that values were copied before
    // the check.
    EXPECT_EQ(Elements(Call(image.Get(), "ImageToArray")), (std::vector<double>{1, 2, 3, 4}));
}

TEST_F(Pixels, SixtyFourBitLinesAreArraysOfVariants) {
    ComPtr<IDispatch> wide = NewImage(6);
    Call(wide.Get(), "SetSize", {3, 1});
    Variant line;
    EXPECT_EQ(Call(vision.Get(), "GetLine", {Variant(wide.Get()), 0, 0, 2, 0, Variant::ByRef(&line)}).Long(), 0);
    // Each element is itself a variant, as one pixel of this type needs four channels.
    EXPECT_EQ(line.Type(), VT_ARRAY | VT_VARIANT);
    // The untouched output of GetLine must be accepted as input here too.
    EXPECT_EQ(Call(vision.Get(), "SetLine", {Variant(wide.Get()), 0, 0, 2, 0, line}).Long(), 0);
    // A line of longs is no line of 64-bit pixels.
    EXPECT_EQ(Try(vision.Get(), "SetLine", {Variant(wide.Get()), 0, 0, 2, 0, Array1D(VT_I4, {1, 2, 3, 4})}).scode,
              static_cast<SCODE>(0x800A7533));
}

namespace {
// The older colour pixel and line methods: 32-bit colour images only, values as 32-bit integers.
class ColorPixels : public Pixels {
  protected:
    // An empty output becomes 0, so a refused read is told from a stored 0 only through status.
    long Read(IDispatch* image, long x, long y, long* status = nullptr) {
        Variant value;
        const long result =
            Call(vision.Get(), "GetColorPixelValue", {Variant(image), x, y, Variant::ByRef(&value)}).Long();
        if (status) *status = result;
        return value.Type() == VT_EMPTY ? 0 : value.Long();
    }
};
}  // namespace

TEST_F(ColorPixels, PixelsAndLinesRoundTripInBothColourTypes) {
    // RGB32 values are OLE colours (red in the low byte), HSL32 values pass as they are; the
    // transparent colour is written unresolved.
    const std::vector<double> values = {0xFF, 0xFF00, 0x102030, 0x1000000};
    for (short type : {4, 5}) {
        ComPtr<IDispatch> image = MakeImage(type, 4, 2, std::vector<double>(8, 0));
        // Row 0 is left at zero on purpose, so that the line written below is checked separately
        // from these pixels.
        for (long x = 0; x < 4; ++x)
            EXPECT_EQ(Call(vision.Get(), "SetColorPixelValue", {Variant(image.Get()), x, 1L, Variant(long(values[x]))})
                          .Long(),
                      0);
        for (long x = 0; x < 4; ++x) EXPECT_EQ(Read(image.Get(), x, 1), values[x]) << type;
        EXPECT_EQ(Call(vision.Get(), "SetColorLine", {Variant(image.Get()), 0, 0, 3, 0, Array1D(VT_I4, values)}).Long(),
                  0);
        Variant line;
        EXPECT_EQ(Call(vision.Get(), "GetColorLine", {Variant(image.Get()), 0, 0, 3, 0, Variant::ByRef(&line)}).Long(),
                  0);
        EXPECT_EQ(Elements(line), values) << type;
        if (type == 4) {
            // Through the image's own array form the pixels read the same: red is 0xFF.
            std::vector<double> both = values;
            // Row 0 holds the line and row 1 the single pixels, both with the same values, so the
            // list appears twice.
            both.insert(both.end(), values.begin(), values.end());
            EXPECT_EQ(Elements(Call(image.Get(), "ImageToArray")), both);
        }
    }
}

TEST_F(ColorPixels, OtherTypesAndNonArraysAreRefused) {
    // None of these is one of the two 32-bit colour types, so all four methods must give the same
    // status.
    for (short type : {0, 1, 2, 6}) {
        ComPtr<IDispatch> image = NewImage(type);
        Call(image.Get(), "SetSize", {2, 2});
        long status = 0;
        Read(image.Get(), 0, 0, &status);
        EXPECT_EQ(status, kTypeNotHandled) << type;
        EXPECT_EQ(Call(vision.Get(), "SetColorPixelValue", {Variant(image.Get()), 0, 0, 5}).Long(), kTypeNotHandled);
        Variant line;
        EXPECT_EQ(Call(vision.Get(), "GetColorLine", {Variant(image.Get()), 0, 0, 1, 0, Variant::ByRef(&line)}).Long(),
                  kTypeNotHandled);
        // A refused GetColorLine does not touch an output that came in empty, or leaves it empty
        // again.
        EXPECT_EQ(line.Type(), VT_EMPTY);
        EXPECT_EQ(Call(vision.Get(), "SetColorLine", {Variant(image.Get()), 0, 0, 1, 0, Array1D(VT_I4, {1, 2})}).Long(),
                  kTypeNotHandled);
    }
    ComPtr<IDispatch> colour = MakeImage(4, 2, 2, {0, 0, 0, 0});
    // Types 4 and 5 are accepted, so this colour image gets past the type check and the refusal is
    // down to the value: a single number here, a two-dimensional array next.
    EXPECT_EQ(Call(vision.Get(), "SetColorLine", {Variant(colour.Get()), 0, 0, 1, 0, 7}).Long(), kInvalidVariantType);
    EXPECT_EQ(
        Call(vision.Get(), "SetColorLine", {Variant(colour.Get()), 0, 0, 1, 0, Array2D(VT_I4, 2, 1, {1, 2})}).Long(),
        kInvalidVariantType);
}

TEST_F(Pixels, RowsAndColumnsAreWholeLines) {
    ComPtr<IDispatch> image = MakeImage(0, 4, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    struct Case {
        long index;
        short rowOrColumn;
        std::vector<double> values;
    };
    // A rowOrColumn of 0 picks a row and 1 a column. In the 4-wide image, row 1 is elements 4 to
    // 7, giving 5 to 8, and column 2 is elements 2, 6 and 10, giving 3, 7 and 11.
    const Case cases[] = {{1, 0, {5, 6, 7, 8}}, {2, 1, {3, 7, 11}}, {0, 1, {1, 5, 9}}};
    for (const Case& c : cases) {
        // Both forms take the same arguments in the same order and must agree on successful reads.
        for (const char* method : {"GetRowColumn", "_GetRowColumn_NET"}) {
            Variant line;
            EXPECT_EQ(Call(vision.Get(), method, {Variant(image.Get()), c.index, Variant::ByRef(&line), c.rowOrColumn})
                          .Long(),
                      0);
            EXPECT_EQ(Elements(line), c.values) << method << " " << c.index << " " << c.rowOrColumn;
        }
    }
    // Column 3 has three pixels, one for each row, so the array holds three values. They replace
    // 4, 8 and 12 and leave the other columns as they were.
    EXPECT_EQ(
        Call(vision.Get(), "SetRowColumn", {Variant(image.Get()), 3L, Array1D(VT_UI1, {20, 21, 22}), short{1}}).Long(),
        0);
    EXPECT_EQ(Elements(Call(image.Get(), "ImageToArray")),
              (std::vector<double>{1, 2, 3, 20, 5, 6, 7, 21, 9, 10, 11, 22}));
    // The enumeration is checked before the image: a wrong object still gives "Value not in enumeration."
    Variant line;
    // Both arguments are wrong here: 2 is neither row nor column, and the object is no image. The
    // error code shows which check comes first.
    const CallResult refused =
        Try(vision.Get(), "GetRowColumn", {Variant(vision.Get()), 0L, Variant::ByRef(&line), short{2}});
    EXPECT_EQ(refused.scode, static_cast<SCODE>(0x800A017C));
    // With a valid 0 the same wrong object gets as far as the image check and gives the other
    // error.
    EXPECT_EQ(Try(vision.Get(), "GetRowColumn", {Variant(vision.Get()), 0L, Variant::ByRef(&line), short{0}}).scode,
              static_cast<SCODE>(0x800A0005));
}

TEST_F(Pixels, ALineWithNoPixelInTheImageIsAnEmptyArray) {
    // A 4 x 6 image of each type; row 6, column 4 and a line beyond the corner touch none of its pixels.
    for (short type : {short{0}, short{1}, short{2}, short{4}, short{5}, short{6}, short{7}}) {
        // Valid rows are 0 to 5 and valid columns 0 to 3, so row 6 and column 4 are the first ones
        // outside. Type 3 is not in the list because GetLine refuses complex images.
        ComPtr<IDispatch> image = NewImage(type);
        Call(image.Get(), "SetSize", {4L, 6L});
        // Holds the arguments without the image and the output, which the loop adds, since the
        // output's place differs between methods.
        struct Read {
            const char* method;
            std::vector<Variant> arguments;
        };
        ComPtr<IDispatch> line = AsObject(Call(vision.Get(), "MakeLine", {10.0, 10.0, 20.0, 10.0}));
        std::vector<Read> reads = {
            {"GetRowColumn", {6L, short{0}}},      {"GetRowColumn", {4L, short{1}}},
            {"_GetRowColumn_NET", {6L, short{0}}}, {"GetLine", {10L, 10L, 20L, 10L}},
            {"GetLine2", {Variant(line.Get())}},   {"_GetLine2_NET", {Variant(line.Get())}},
        };
        // GetColorLine returns an error status for the other types, so it can only join the list
        // for these two.
        if (type == 4 || type == 5) reads.push_back({"GetColorLine", {10L, 10L, 20L, 10L}});
        for (const Read& read : reads) {
            // A new variant for each read keeps an array left by the previous method from passing
            // the check.
            Variant values;
            std::vector<Variant> arguments{Variant(image.Get())};
            const bool rowColumn = std::string(read.method).find("RowColumn") != std::string::npos;
            // The row and column methods take their output before the row-or-column choice, so it
            // goes between the two stored arguments. The line methods take it last.
            if (rowColumn) {
                arguments.push_back(read.arguments[0]);
                arguments.push_back(Variant::ByRef(&values));
                arguments.push_back(read.arguments[1]);
            } else {
                arguments.insert(arguments.end(), read.arguments.begin(), read.arguments.end());
                arguments.push_back(Variant::ByRef(&values));
            }
            const std::string what = std::string(read.method) + " of type " + std::to_string(type);
            EXPECT_EQ(Call(vision.Get(), read.method, arguments).Long(), 0) << what;
            // Success with an empty or null output is not enough: callers must get an array they
            // can loop over. The test stops here otherwise, as the size check below needs one.
            ASSERT_TRUE(values.Type() & VT_ARRAY) << what << ": " << values.Type();
            EXPECT_EQ(Elements(values).size(), 0u) << what;
        }
        // An image of no pixels is an array of none.
        long columns = -1, rows = -1;
        EXPECT_EQ(Elements(Call(NewImage(type).Get(), "ImageToArray"), &columns, &rows).size(), 0u) << type;
        // Both start at -1, whose product is 1, so this also fails if the sizes were never filled
        // in. Either one being 0 is enough.
        EXPECT_EQ(columns * rows, 0) << type;
    }
}
