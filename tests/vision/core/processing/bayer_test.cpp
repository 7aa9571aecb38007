// Bayer decoding end to end: tables from gains, and mosaics decoded through them into colour images.
#include "tests/vision/core/vision_fixture.h"

using namespace test;
using namespace vision_test;

namespace {

constexpr long kOwnInvalidParameter = -31020;
constexpr long kOwnLookupTableLength = -31203;
constexpr long kOwnIncompatibleImageTypes = -31083;
constexpr long kOwnBitDepthDoesNotFitSource = -30928;

class Bayer : public VisionTest {
  protected:
    struct Tables {
        Variant red, green, blue;
    };
    // Replaces whatever the three tables held. The bit depth comes after the gains and before the
    // outputs.
    long Calculate(Tables* tables, double red, double green, double blue, long bitDepth) {
        return Call(vision.Get(), "CalculateBayerColorLUT",
                    {red, green, blue, bitDepth, Variant::ByRef(&tables->red), Variant::ByRef(&tables->green),
                     Variant::ByRef(&tables->blue)})
            .Long();
    }
    // Gains of 1 leave sample values as they are, so decoded colours can be compared directly with
    // the mosaic.
    Tables Identity(long bitDepth) {
        Tables tables;
        EXPECT_EQ(Calculate(&tables, 1, 1, 1, bitDepth), 0);
        return tables;
    }
    // Goes through Try because a failure can arrive in two ways: as a status in value, or as a
    // failed hr when an argument does not convert.
    CallResult Decode(IDispatch* source, IDispatch* dest, long pattern, long bitDepth, const Tables& tables) {
        return Try(vision.Get(), "BayerColorDecode",
                   {Variant(source), Variant(dest), pattern, bitDepth, tables.red, tables.green, tables.blue});
    }
};

// An RGGB mosaic of one colour: red 200, green 90, blue 30.
std::vector<double> Mosaic(long width, long height) {
    // Even rows alternate red and green, odd rows green and blue: a 4-wide mosaic starts 200, 90,
    // 200, 90 and then 90, 30, 90, 30.
    std::vector<double> samples;
    for (long y = 0; y < height; ++y)
        for (long x = 0; x < width; ++x)
            samples.push_back(y % 2 == 0 ? (x % 2 == 0 ? 200 : 90) : (x % 2 == 0 ? 90 : 30));
    return samples;
}

}  // namespace

TEST_F(Bayer, TablesHaveTheLengthOfTheirBitDepthAndScaleByTheirGain) {
    // Depths of 10 and 12 get the full 65536 entries, not 1024 or 4096. Depths of 0 and -1 are
    // accepted and give the 256 entries of depth 8.
    const struct {
        long bitDepth;
        long length;
    } cases[] = {{8, 256}, {10, 65536}, {12, 65536}, {16, 65536}, {0, 256}, {-1, 256}};
    for (const auto& c : cases) {
        Tables tables;
        ASSERT_EQ(Calculate(&tables, 1.1, 2, 0.5, c.bitDepth), 0) << c.bitDepth;
        for (const Variant* table : {&tables.red, &tables.green, &tables.blue}) {
            EXPECT_EQ(ElementType(*table), VT_I4);
            EXPECT_EQ(static_cast<long>(Elements(*table).size()), c.length) << c.bitDepth;
        }
        // Entry 100 shows each gain in its own table: 100 * 1.1 = 110, 100 * 2 = 200 and 100 * 0.5
        // = 50. Three different gains would expose swapped outputs.
        if (c.length == 256) {
            EXPECT_EQ(Elements(tables.red)[100], 110);
            EXPECT_EQ(Elements(tables.green)[100], 200);
            EXPECT_EQ(Elements(tables.blue)[100], 50);
        }
    }
}

TEST_F(Bayer, AFailedTableCalculationIsAnErrorAndLeavesTheOutputsEmpty) {
    Put(vision.Get(), "ExceptionOnError", false);
    // The tables are filled first, so finding them empty afterwards proves that the failed call
    // cleared them.
    Tables tables = Identity(8);
    EXPECT_EQ(Calculate(&tables, -1, 1, 1, 8), kOwnInvalidParameter);
    EXPECT_EQ(tables.red.Type(), VT_EMPTY);
    EXPECT_EQ(tables.blue.Type(), VT_EMPTY);
    // The gains are valid here; 17 is just above the highest depth of 16.
    EXPECT_EQ(Calculate(&tables, 1, 1, 1, 17), kOwnInvalidParameter);
    Put(vision.Get(), "ExceptionOnError", true);
    EXPECT_EQ(Try(vision.Get(), "CalculateBayerColorLUT",
                  {-1.0, 1.0, 1.0, 8, Variant::ByRef(&tables.red), Variant::ByRef(&tables.green),
                   Variant::ByRef(&tables.blue)})
                  .hr,
              DISP_E_EXCEPTION);
}

TEST_F(Bayer, DecodingResizesTheDestinationAndRecoversTheColour) {
    ComPtr<IDispatch> source = MakeImage(0, 8, 6, Mosaic(8, 6));
    // Starts at 3 x 2, a size unlike the source's, so the 8 x 6 checked below can only come from
    // the decoding.
    ComPtr<IDispatch> dest = MakeImage(4, 3, 2, std::vector<double>(6, 0));
    ASSERT_EQ(Decode(source.Get(), dest.Get(), 0, 8, Identity(8)).value.Long(), 0);
    EXPECT_EQ(Get(dest.Get(), "Width").Long(), 8);
    EXPECT_EQ(Get(dest.Get(), "Height").Long(), 6);
    long columns = 0;
    const std::vector<double> pixels = Elements(Call(dest.Get(), "ImageToArray"), &columns);
    ASSERT_EQ(columns, 8);
    // Compares only the inner 6 x 4 pixels and leaves the outer ring unchecked. 0x1E5AC8 is blue
    // 30, green 90 and red 200, the colour the mosaic was made from.
    for (long y = 1; y < 5; ++y)
        for (long x = 1; x < 7; ++x) EXPECT_EQ(pixels[y * 8 + x], 0x1E5AC8) << x << "," << y;  // OLE order
}

TEST_F(Bayer, DecodingRefusesWhatDoesNotFit) {
    Put(vision.Get(), "ExceptionOnError", false);
    ComPtr<IDispatch> u8 = MakeImage(0, 4, 4, Mosaic(4, 4));
    ComPtr<IDispatch> i16 = MakeImage(1, 4, 4, Mosaic(4, 4));
    ComPtr<IDispatch> sgl = MakeImage(2, 4, 4, Mosaic(4, 4));
    ComPtr<IDispatch> rgb = NewImage(4);
    ComPtr<IDispatch> hsl = NewImage(5);
    const Tables narrow = Identity(8);
    // Has 65536 entries against the 256 of narrow, which lets the cases separate a wrong table
    // length from a depth that does not fit the source.
    const Tables wide = Identity(12);
    const struct {
        IDispatch* source;
        IDispatch* dest;
        long pattern, bitDepth;
        // A reference, so narrow and wide must outlive the array.
        const Tables& tables;
        long expected;
    } cases[] = {
        {u8.Get(), rgb.Get(), 0, 12, narrow, kOwnLookupTableLength},
        {u8.Get(), hsl.Get(), 0, 8, narrow, kOwnIncompatibleImageTypes},
        {sgl.Get(), rgb.Get(), 0, 8, narrow, kOwnIncompatibleImageTypes},
        {i16.Get(), rgb.Get(), 0, 8, narrow, kOwnBitDepthDoesNotFitSource},
        {u8.Get(), rgb.Get(), 0, 12, wide, kOwnBitDepthDoesNotFitSource},
        {u8.Get(), rgb.Get(), 7, 8, narrow, kOwnInvalidParameter},  // the pattern reaches the library unchecked
        {i16.Get(), rgb.Get(), 3, 12, wide, 0},
    };
    // The first and fifth cases differ only in their tables. Depth 12 does not fit a type 0 source
    // in either, yet short tables give the length error, so that check comes first. The last case
    // is the one that succeeds.
    for (const auto& c : cases)
        EXPECT_EQ(Decode(c.source, c.dest, c.pattern, c.bitDepth, c.tables).value.Long(), c.expected)
            << c.pattern << " " << c.bitDepth;
    // A table that is no array of numbers is refused with its conversion's failure.
    EXPECT_EQ(Decode(u8.Get(), rgb.Get(), 0, 8, Tables{Variant("x"), narrow.green, narrow.blue}).hr,
              DISP_E_TYPEMISMATCH);
}
