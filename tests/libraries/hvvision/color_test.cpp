// Colour planes, colour values, equalisation, threshold and lookup.
#include <cmath>

#include "tests/libraries/hvvision/pictures.h"

namespace {

using Color = LibraryTest;

// Library RGB values: blue in the low byte.
constexpr uint32_t kRed = 0x00FF0000, kGreen = 0x0000FF00, kBlue = 0x000000FF, kGrey = 0x00808080;

// Each component must be within 0 to 255, since a larger one would spill into its neighbour's
// bits. The fourth byte stays 0: Rgb(10, 200, 90) is 0x000AC85A.
uint32_t Rgb(int r, int g, int b) { return static_cast<uint32_t>(r) << 16 | static_cast<uint32_t>(g) << 8 | b; }

TEST_F(Color, PlanesOfEveryFormatRecombineIntoTheImage) {
    ScopedImage image(kTavoImageRGB32);
    const std::vector<uint32_t> pixels = {kRed, kGreen, kBlue, kGrey, Rgb(10, 200, 90), Rgb(255, 255, 255)};
    Fill(image.image, 3, 2, pixels);
    // Format 0 is RGB, 1 is HSL, 4 is CIE L*a*b* and 5 is XYZ, as the conversions in the next test
    // show.
    for (int32_t format = 0; format <= 5; ++format) {
        ScopedImage p1(kTavoImageU8), p2(kTavoImageU8), p3(kTavoImageU8), rebuilt(kTavoImageRGB32);
        ASSERT_EQ(tavoExtractColorPlanes(image, format, p1, p2, p3), 1) << format;
        ASSERT_EQ(tavoReplaceColorPlanes(rebuilt, image, format, p1, p2, p3), 1) << format;
        const auto back = Read<uint32_t>(rebuilt);
        // Each plane was rounded to 8 bits on the way out, so a component may come back off by up
        // to 2. Stopping the shift below 24 leaves the fourth byte out of the comparison.
        for (std::size_t k = 0; k < pixels.size(); ++k)
            for (int shift = 0; shift < 24; shift += 8)
                EXPECT_NEAR(static_cast<int>(back[k] >> shift & 0xFF), static_cast<int>(pixels[k] >> shift & 0xFF), 2)
                    << "format " << format << " pixel " << k;
    }
    // RGB planes by hand; hue of red, green and blue is 0, 85 and 170.
    ScopedImage r(kTavoImageU8), g(kTavoImageU8), b(kTavoImageU8);
    ASSERT_EQ(tavoExtractColorPlanes(image, 0, r, g, b), 1);
    EXPECT_EQ(ReadGrey(r), (std::vector<double>{255, 0, 0, 128, 10, 255}));
    EXPECT_EQ(ReadGrey(b), (std::vector<double>{0, 0, 255, 128, 90, 255}));
    // Plane 3 is the hue, with the full turn spread over 0 to 255, so blue at two thirds gives
    // 170. Only the first three pixels are compared, because grey and white have no hue of their
    // own.
    ASSERT_EQ(tavoPrivExtractSingleColorPlane(image, r, 3), 1);
    const auto hues = ReadGrey(r);
    EXPECT_EQ(std::vector<double>(hues.begin(), hues.begin() + 3), (std::vector<double>{0, 85, 170}));
    ASSERT_EQ(tavoPrivExtractSingleColorPlane(image, r, 6), 1);  // value: the largest component
    EXPECT_EQ(ReadGrey(r), (std::vector<double>{255, 255, 255, 128, 200, 255}));
    // For the fifth pixel the mean is (10 + 200 + 90) / 3 = 100, while its largest component, 200,
    // was the answer for plane 6.
    ASSERT_EQ(tavoPrivExtractSingleColorPlane(image, r, 7), 1);  // intensity: the mean
    EXPECT_EQ(ReadGrey(r), (std::vector<double>{85, 85, 85, 128, 100, 255}));
    // Only the planes given are replaced.
    ScopedImage zero(kTavoImageU8), changed(kTavoImageRGB32);
    FillGrey(zero, 3, 2, std::vector<double>(6, 0));
    // A null plane keeps the source's component: pixel 4 goes from (10, 200, 90) to (10, 0, 90).
    ASSERT_EQ(tavoReplaceColorPlanes(changed, image, 0, nullptr, zero, nullptr), 1);
    EXPECT_EQ(Read<uint32_t>(changed)[4], Rgb(10, 0, 90));
    ScopedImage grey(kTavoImageU8);
    EXPECT_EQ(tavoExtractColorPlanes(grey, 0, r, g, b), 0);
    EXPECT_EQ(TakeError(), kTavoErrorImageTypeNotSupported);
    EXPECT_EQ(tavoPrivExtractSingleColorPlane(image, r, 8), 0);
    EXPECT_EQ(TakeError(), kTavoErrorInvalidParameter);
}

TEST_F(Color, ColourValuesConvertBothWays) {
    const uint32_t values[] = {kRed, kGreen, kBlue, kGrey};
    for (int32_t format = 0; format <= 5; ++format) {
        // The result is an array the caller must free, with three bytes to a colour and plane 1
        // first. That is why blue, the third colour, has its hue at index 3 * 2.
        uint8_t* records = tavoPrivIntegerToColorValue(values, 4, format);
        ASSERT_NE(records, nullptr);
        uint32_t* back = tavoPrivColorValueToInteger(records, 4, format);
        ASSERT_NE(back, nullptr);
        // The 8-bit forms of the CIE spaces are coarse: dark components come back within 12.
        const int tolerance = format >= 4 ? 12 : 2;
        for (int k = 0; k < 4; ++k)
            for (int shift = 0; shift < 24; shift += 8)
                EXPECT_NEAR(static_cast<int>(back[k] >> shift & 0xFF), static_cast<int>(values[k] >> shift & 0xFF),
                            tolerance)
                    << "format " << format << " colour " << k;
        if (format == 1) {  // HSL: red is hue 0, saturation 255, lightness 128
            EXPECT_EQ(records[0], 0);
            EXPECT_EQ(records[1], 255);
            EXPECT_EQ(records[2], 128);
            EXPECT_EQ(records[3 * 2], 170);  // blue's hue
        }
        tavoPrivFreeObject(records);
        tavoPrivFreeObject(back);
    }
    // One colour in 8-bit form: plane 1 in byte 2.
    TavoColorValue red{{0, 0, 255, 0}};
    // The planes sit in reverse order: hue in byte 2, saturation in byte 1 and value in byte 0.
    const TavoColorValue hsv = tavoChangeColorSpace(&red, 0, 2);
    EXPECT_EQ(hsv.bytes[2], 0);
    EXPECT_EQ(hsv.bytes[1], 255);
    EXPECT_EQ(hsv.bytes[0], 255);
    // CIE L*a*b* of white with the D65 reference is L* 100, a* and b* 0; XYZ of white is the reference.
    TavoColorValue2 white{}, lab{}, xyz{};
    // The RGB input is given in bytes, while the CIE results are read from the floating-point
    // planes. On success the function returns its first argument, and null on failure. Plane 1 is
    // again at index 2, so L* and X are found in planes[2].
    white.value.bytes[0] = white.value.bytes[1] = white.value.bytes[2] = 255;
    ASSERT_EQ(tavoChangeColorSpace2(&lab, &white, 0, 4, 0, nullptr), &lab);
    EXPECT_NEAR(lab.value.planes[2], 100, 1e-3);
    EXPECT_NEAR(lab.value.planes[1], 0, 1e-2);
    EXPECT_NEAR(lab.value.planes[0], 0, 1e-2);
    ASSERT_EQ(tavoChangeColorSpace2(&xyz, &white, 0, 5, 0, nullptr), &xyz);
    EXPECT_NEAR(xyz.value.planes[2], 0.950456, 1e-3);  // X
    EXPECT_NEAR(xyz.value.planes[1], 1.0, 1e-3);       // Y
    EXPECT_NEAR(xyz.value.planes[0], 1.088754, 1e-3);  // Z
    // A hue offset of 120 degrees turns red's hue to green's.
    TavoColorValue2 pureRed{}, hsl{};
    pureRed.value.bytes[2] = 255;
    // HSL stays in 8-bit form, so the offset of 120 degrees arrives as 255 * 120 / 360 = 85.
    ASSERT_EQ(tavoChangeColorSpace2(&hsl, &pureRed, 0, 1, 120, nullptr), &hsl);
    EXPECT_EQ(hsl.value.bytes[2], 85);
    EXPECT_EQ(tavoChangeColorSpace2(&hsl, &pureRed, 0, 6, 0, nullptr), nullptr);
    EXPECT_EQ(TakeError(), kTavoErrorInvalidParameter);
}

TEST_F(Color, ThresholdLookupAndEqualize) {
    ScopedImage image(kTavoImageRGB32), out(kTavoImageU8);
    Fill(image.image, 4, 1, std::vector<uint32_t>{kRed, kGreen, Rgb(200, 60, 60), kGrey});
    const TavoColorRange reds{150, 255}, low{0, 60}, any{0, 255};
    // A pixel gets the value 7 only when all three components lie in their ranges, and 0
    // otherwise. The limits are inclusive: (200, 60, 60) passes with its 60s at the top of the low
    // range, while the grey fails with red at 128.
    ASSERT_EQ(tavoColorThreshold(out, image, 7, 0, &reds, &low, &low), 1);
    EXPECT_EQ(ReadGrey(out), (std::vector<double>{7, 0, 7, 0}));
    const TavoColorRange redHue{0, 10}, saturated{200, 255};
    // Here the ranges apply to hue, saturation and lightness. The saturation of (200, 60, 60) is
    // 140 / 250 = 0.56, about 143 of 255 and below 200.
    ASSERT_EQ(tavoColorThreshold(out, image, 1, 1, &redHue, &saturated, &any), 1);  // by HSL
    EXPECT_EQ(ReadGrey(out), (std::vector<double>{1, 0, 0, 0}));                    // the dull red is less saturated

    std::vector<int16_t> invert(256), plus(256);
    for (int i = 0; i < 256; ++i) {
        invert[i] = static_cast<int16_t>(255 - i);
        plus[i] = static_cast<int16_t>(i + 100);  // saturates
    }
    ScopedImage mapped(kTavoImageRGB32), mask(kTavoImageU8);
    // The last three arguments are the tables for planes 1, 2 and 3, and a null table leaves its
    // plane alone. So (200, 60, 60) becomes (255 - 200, 60, 60 + 100) = (55, 60, 160).
    ASSERT_EQ(tavoColorLookup(mapped, image, 0, nullptr, invert.data(), nullptr, plus.data()), 1);
    EXPECT_EQ(Read<uint32_t>(mapped),
              (std::vector<uint32_t>{Rgb(0, 0, 100), Rgb(255, 255, 100), Rgb(55, 60, 160), Rgb(127, 128, 228)}));
    FillGrey(mask, 4, 1, {0, 1, 0, 0});
    // Source and destination are the same image, so pixels where the mask is 0 keep their old
    // colour. Only the green pixel changes, its red going from 0 to 255.
    ASSERT_EQ(tavoColorLookup(image, image, 0, mask, invert.data(), nullptr, nullptr), 1);
    EXPECT_EQ(Read<uint32_t>(image), (std::vector<uint32_t>{kRed, Rgb(255, 255, 0), Rgb(200, 60, 60), kGrey}));
    // Format 4 is refused for a lookup, although the extraction of planes accepts it.
    EXPECT_EQ(tavoColorLookup(mapped, image, 4, nullptr, invert.data(), nullptr, nullptr), 0);
    EXPECT_EQ(TakeError(), kTavoErrorInvalidParameter);

    // Equalising spreads two greys over the whole range in each plane.
    ScopedImage dull(kTavoImageRGB32), spread(kTavoImageRGB32);
    Fill(dull.image, 2, 1, std::vector<uint32_t>{Rgb(100, 100, 100), Rgb(110, 110, 110)});
    ASSERT_EQ(tavoColorEqualize(spread, dull, 1), 1);
    const auto values = Read<uint32_t>(spread);
    // Both inputs are grey and have the same histogram in every plane, so equalising the planes
    // one by one must still give equal components. The darker grey also has to fall below its old
    // 100.
    EXPECT_EQ(values[0] & 0xFF, values[0] >> 16 & 0xFF);
    EXPECT_LT(values[0] & 0xFF, 100u);
    EXPECT_EQ(values[1], Rgb(255, 255, 255));
    ASSERT_EQ(tavoColorEqualize(spread, dull, 0), 1);  // by lightness: the greys stay grey
    const auto lightness = Read<uint32_t>(spread);
    EXPECT_EQ(lightness[1] & 0xFF, lightness[1] >> 8 & 0xFF);
    EXPECT_EQ(lightness[1] & 0xFF, 255u);
}

}  // namespace

namespace {

using ColourSources = LibraryTest;

TEST_F(ColourSources, HslAndSixtyFourBitImagesGiveTheirPlanes) {
    // An HSL image's own planes come out as they are stored: lightness in byte 0, hue in byte 2.
    ScopedImage hsl(kTavoImageHSL32), plane(kTavoImageU8);
    // The first pixel has hue 0xAA, saturation 0x80 and lightness 0x40; the second has neither hue
    // nor saturation, only lightness 0x80.
    Fill(hsl.image, 2, 1, std::vector<uint32_t>{0x00AA8040, 0x00000080});
    ASSERT_EQ(tavoPrivExtractSingleColorPlane(hsl, plane, 3), 1);
    EXPECT_EQ(ReadGrey(plane), (std::vector<double>{0xAA, 0}));
    ASSERT_EQ(tavoPrivExtractSingleColorPlane(hsl, plane, 5), 1);
    EXPECT_EQ(ReadGrey(plane), (std::vector<double>{0x40, 0x80}));
    ASSERT_EQ(tavoPrivExtractSingleColorPlane(hsl, plane, 0), 1);  // grey of lightness 128: red 128
    EXPECT_EQ(ReadGrey(plane)[1], 128);
    ScopedImage wide(kTavoImageRGBU64), red(kTavoImageU8), green(kTavoImageU8), blue(kTavoImageU8);
    // The fields are initialised blue first, so 1000 is blue, 2000 green and 3000 red.
    Fill(wide.image, 1, 1, std::vector<TavoRGBU64Value>{{1000, 2000, 3000, 0}});
    // The plane images were created with 8 bits, yet 3000 is read back from them, so the
    // extraction must give them a wider type.
    ASSERT_EQ(tavoExtractColorPlanes(wide, 0, red, green, blue), 1);
    EXPECT_EQ(ReadGrey(red), (std::vector<double>{3000}));
    EXPECT_EQ(ReadGrey(blue), (std::vector<double>{1000}));
    EXPECT_EQ(tavoExtractColorPlanes(wide, 1, red, green, blue), 0);
    EXPECT_EQ(TakeError(), kTavoErrorImageTypeNotSupported);
}

}  // namespace
