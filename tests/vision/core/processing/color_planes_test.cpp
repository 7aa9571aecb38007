// Colour planes end to end: splitting colour images into grey planes and rebuilding them.
#include <cstdlib>

#include "tests/vision/core/vision_fixture.h"

using namespace test;
using namespace vision_test;

namespace {
class ColorPlanes : public VisionTest {
  protected:
    // Red, green, blue and a mixed colour (OLE colour order: red in the low byte).
    const std::vector<double> colours = {0x0000FF, 0x00FF00, 0xFF0000, 0x102030};
    const std::vector<double> red = {0xFF, 0, 0, 0x30}, green = {0, 0xFF, 0, 0x20}, blue = {0, 0, 0xFF, 0x10};
    std::vector<double> Pixels(IDispatch* image) { return Elements(Call(image, "ImageToArray")); }
};
}  // namespace

TEST_F(ColorPlanes, PlanesOfAnRgbImageAreItsBytes) {
    ComPtr<IDispatch> source = MakeImage(4, 2, 2, colours);
    ComPtr<IDispatch> planes[] = {NewImage(), NewImage(), NewImage()};
    EXPECT_EQ(Call(vision.Get(), "ExtractColorPlanes",
                   {Variant(source.Get()), Variant(planes[0].Get()), Variant(planes[1].Get()), Variant(planes[2].Get()),
                    Variant(short{0})})
                  .Long(),
              0);
    const std::vector<double>* expected[] = {&red, &green, &blue};
    for (long plane = 0; plane < 3; ++plane) {
        EXPECT_EQ(Pixels(planes[plane].Get()), *expected[plane]) << plane;
        ComPtr<IDispatch> single = NewImage();
        EXPECT_EQ(Call(vision.Get(), "ExtractSingleColorPlane",
                       {Variant(source.Get()), Variant(single.Get()), Variant(plane)})
                      .Long(),
                  0);
        EXPECT_EQ(Pixels(single.Get()), *expected[plane]) << plane;
    }
}

TEST_F(ColorPlanes, ReplacingExtractedPlanesRestoresTheImage) {
    // Exact for RGB; the other byte formats come back to within rounding.
    for (short format : {0, 1, 2, 3}) {
        ComPtr<IDispatch> source = MakeImage(4, 2, 2, colours);
        ComPtr<IDispatch> planes[] = {NewImage(), NewImage(), NewImage()};
        ComPtr<IDispatch> rebuilt = MakeImage(4, 2, 2, {0, 0, 0, 0});
        EXPECT_EQ(Call(vision.Get(), "ExtractColorPlanes",
                       {Variant(source.Get()), Variant(planes[0].Get()), Variant(planes[1].Get()),
                        Variant(planes[2].Get()), Variant(format)})
                      .Long(),
                  0);
        EXPECT_EQ(Call(vision.Get(), "ReplaceColorPlanes",
                       {Variant(rebuilt.Get()), Variant(rebuilt.Get()), Variant(planes[0].Get()),
                        Variant(planes[1].Get()), Variant(planes[2].Get()), Variant(format)})
                      .Long(),
                  0);
        const std::vector<double> back = Pixels(rebuilt.Get());
        ASSERT_EQ(back.size(), colours.size());
        for (size_t i = 0; i < back.size(); ++i) {
            const auto got = static_cast<unsigned long>(back[i]), want = static_cast<unsigned long>(colours[i]);
            for (int shift : {0, 8, 16}) {
                const int difference =
                    static_cast<int>((got >> shift) & 0xFF) - static_cast<int>((want >> shift) & 0xFF);
                EXPECT_LE(std::abs(difference), format == 0 ? 0 : 2) << "format " << format << " pixel " << i;
            }
        }
    }
}

TEST_F(ColorPlanes, OnlyPlaneImagesReplace) {
    ComPtr<IDispatch> source = MakeImage(4, 2, 2, colours);
    ComPtr<IDispatch> dest = NewImage(4);
    ComPtr<IDispatch> full = MakeImage(0, 2, 2, {0xFF, 0xFF, 0xFF, 0xFF});
    // Only the second plane given: green becomes full, red and blue stay.
    EXPECT_EQ(Call(vision.Get(), "ReplaceColorPlanes",
                   {Variant(source.Get()), Variant(dest.Get()), Variant::Missing(), Variant(full.Get()),
                    Variant::Missing(), Variant(short{0})})
                  .Long(),
              0);
    EXPECT_EQ(Pixels(dest.Get()), (std::vector<double>{0x00FFFF, 0x00FF00, 0xFFFF00, 0x10FF30}));
    // A number or an empty value gives no image for its plane.
    EXPECT_EQ(Call(vision.Get(), "ReplaceColorPlanes",
                   {Variant(source.Get()), Variant(dest.Get()), Variant(3), Variant(), Variant(full.Get()),
                    Variant(short{0})})
                  .Long(),
              0);
    EXPECT_EQ(Pixels(dest.Get()), (std::vector<double>{0xFF00FF, 0xFFFF00, 0xFF0000, 0xFF2030}));
    // An object that is no image is refused.
    EXPECT_EQ(Try(vision.Get(), "ReplaceColorPlanes",
                  {Variant(source.Get()), Variant(dest.Get()), Variant(vision.Get()), Variant(), Variant(),
                   Variant(short{0})})
                  .description,
              "Invalid Image object.");
}

TEST_F(ColorPlanes, FormatsAndPlanesOutsideTheirEnumerationsRaise) {
    ComPtr<IDispatch> source = MakeImage(4, 2, 2, colours);
    ComPtr<IDispatch> a = NewImage(), b = NewImage(), c = NewImage();
    const CallResult results[] = {
        Try(vision.Get(), "ExtractColorPlanes",
            {Variant(source.Get()), Variant(a.Get()), Variant(b.Get()), Variant(c.Get()), Variant(short{6})}),
        Try(vision.Get(), "ReplaceColorPlanes",
            {Variant(source.Get()), Variant(a.Get()), Variant(), Variant(), Variant(), Variant(short{-1})}),
        Try(vision.Get(), "ExtractSingleColorPlane", {Variant(source.Get()), Variant(a.Get()), Variant(8L)}),
        Try(vision.Get(), "ExtractSingleColorPlane", {Variant(source.Get()), Variant(a.Get()), Variant(65536L)}),
    };
    for (const CallResult& r : results) {
        EXPECT_EQ(r.scode, static_cast<SCODE>(0x800A017C));
        EXPECT_EQ(r.helpContext, 8005u);
    }
    // A grey source has no colour planes: the library's failure comes back as an error.
    ComPtr<IDispatch> grey = MakeImage(0, 2, 2, {1, 2, 3, 4});
    EXPECT_NE(Try(vision.Get(), "ExtractColorPlanes",
                  {Variant(grey.Get()), Variant(a.Get()), Variant(b.Get()), Variant(c.Get()), Variant(short{0})})
                  .scode,
              0);
}
