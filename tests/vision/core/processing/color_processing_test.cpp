// Colour processing end to end: thresholds, lookups and equalization of colour images.
#include "tests/vision/core/vision_fixture.h"

using namespace test;
using namespace vision_test;

namespace {
class ColorProcessing : public VisionTest {
  protected:
    // OLE colours (red in the low byte): red values 0, 1, 2 and 0x30.
    const std::vector<double> colours = {0x000000, 0x000001, 0x000102, 0x102030};
    std::vector<double> Pixels(IDispatch* image) { return Elements(Call(image, "ImageToArray")); }
    std::vector<double> Run(const char* method, IDispatch* source, std::vector<Variant> more, short destType = 0) {
        ComPtr<IDispatch> dest = NewImage(destType);
        std::vector<Variant> arguments = {Variant(source), Variant(dest.Get())};
        arguments.insert(arguments.end(), more.begin(), more.end());
        EXPECT_EQ(Call(vision.Get(), method, arguments).Long(), 0) << method;
        return Pixels(dest.Get());
    }
};
}  // namespace

TEST_F(ColorProcessing, ThresholdKeepsPixelsWithinAllThreeRanges) {
    ComPtr<IDispatch> source = MakeImage(4, 2, 2, colours);
    const Variant m = Variant::Missing();
    struct Case {
        std::vector<Variant> arguments;
        std::vector<double> expected;
    };
    const Case cases[] = {
        {{Variant(short{0})}, {1, 1, 1, 1}},
        {{Variant(short{0}), 7, Variant(1)}, {0, 7, 7, 7}},
        {{Variant(short{0}), m, m, Variant()}, {1, 0, 0, 0}},  // empty is 0, not the default 255
        {{Variant(short{0}), 9, 1, 2}, {0, 9, 9, 0}},
        {{Variant(short{0}), 9, 0x20, 0x30, 0x20, 0x20, 0x10, 0x10}, {0, 0, 0, 9}},
        {{Variant(short{0}), 9, 5, 4}, {0, 0, 0, 0}},  // an empty range reaches the library unchanged
    };
    for (const Case& c : cases) EXPECT_EQ(Run("ColorThreshold", source.Get(), c.arguments), c.expected);
}

TEST_F(ColorProcessing, LookupTablesRemapTheirPlanesOnly) {
    ComPtr<IDispatch> source = MakeImage(4, 2, 2, colours);
    // A short table is completed with the identity; planes without a table keep their values.
    EXPECT_EQ(Run("ColorUserLookup", source.Get(), {Variant(short{0}), Array1D(VT_I2, {10, 20, 30})}, 4),
              (std::vector<double>{0x00000A, 0x000014, 0x00011E, 0x102030}));
    EXPECT_EQ(Run("ColorUserLookup", source.Get(), {Variant(short{0}), Variant::Missing(), Array1D(VT_I2, {5, 6})}, 4),
              (std::vector<double>{0x000500, 0x000501, 0x000602, 0x102030}));
    // A reversing table of 300 entries uses its first 256; applied twice it restores the image.
    std::vector<double> reverse;
    for (int i = 0; i < 300; ++i) reverse.push_back(255 - i % 256);
    const Variant table = Array1D(VT_I2, reverse);
    ComPtr<IDispatch> image = MakeImage(4, 2, 2, colours);
    for (int pass = 0; pass < 2; ++pass)
        EXPECT_EQ(Call(vision.Get(), "ColorUserLookup",
                       {Variant(image.Get()), Variant(image.Get()), Variant(short{0}), table, table, table})
                      .Long(),
                  0);
    EXPECT_EQ(Pixels(image.Get()), colours);
    // A mask given as a number is no image; a format outside the enumeration raises.
    EXPECT_EQ(Try(vision.Get(), "ColorUserLookup",
                  {Variant(source.Get()), Variant(image.Get()), Variant(short{0}), Variant::Missing(),
                   Variant::Missing(), Variant::Missing(), Variant(0)})
                  .description,
              "Invalid Image object.");
    for (const char* method : {"ColorUserLookup", "ColorThreshold"}) {
        const CallResult r =
            Try(vision.Get(), method, {Variant(source.Get()), Variant(image.Get()), Variant(short{6})});
        EXPECT_EQ(r.scode, static_cast<SCODE>(0x800A017C)) << method;
        EXPECT_EQ(r.helpContext, 8005u) << method;
    }
}

TEST_F(ColorProcessing, EqualizeInPlaceEqualsOutOfPlace) {
    const std::vector<double> spread = {0x101010, 0x202020, 0x302010, 0x403020};
    for (const Variant& allPlanes : {Variant::Missing(), Variant(true), Variant(false)}) {
        ComPtr<IDispatch> source = MakeImage(4, 2, 2, spread);
        const std::vector<double> apart = Run("ColorEqualize", source.Get(), {allPlanes}, 4);
        EXPECT_EQ(Call(vision.Get(), "ColorEqualize", {Variant(source.Get()), Variant(source.Get()), allPlanes}).Long(),
                  0);
        EXPECT_EQ(Pixels(source.Get()), apart);
        EXPECT_NE(apart, spread);
    }
}
