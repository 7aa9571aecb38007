// Bayer tables and decoding, on mosaics whose colours are known.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "hvvissvc/hvvissvc.h"
#include "vision/core/binding/vision_library.h"

namespace {

// Checks the Bayer gain tables and the decoder that reads through them, using mosaics built from
// colours chosen in advance. ColourAt tells which colour a pattern puts at a position, so a test
// can fill a mosaic, decode it and expect the chosen colour back as 0x00RRGGBB. Tables holds the
// three lookups, sized by the caller, which Gen_CalculateBayerColorLUT must fill before
// Gen_BayerColorDecode uses them. The last test runs the same path on library images, whose lines
// are longer than their visible width.
struct Tables {
    std::vector<int32_t> red, green, blue;
    explicit Tables(std::size_t length) : red(length), green(length), blue(length) {}
};

// The colour (0 red, 1 green, 2 blue) of the sample at (x, y) of each pattern, as the header lists them.
int ColourAt(int pattern, int x, int y) {
    // Four letters give the 2 x 2 cell, top row first, and the parities of y and x pick one:
    // pattern 1 at (1, 0) takes index 1 of "GRBG", which is R, so 0.
    const char* layouts[4] = {"RGGB", "GRBG", "GBRG", "BGGR"};
    const char c = layouts[pattern][(y % 2) * 2 + x % 2];
    return c == 'R' ? 0 : (c == 'G' ? 1 : 2);
}

// Gains multiply the sample before it is scaled to eight bits: 100 at gain 2 gives 200, while 200
// at gain 2 would be 400 and stops at 255.
TEST(Bayer, TablesScaleEachSampleByItsGainToEightBits) {
    Tables eight(256);
    ASSERT_EQ(Gen_CalculateBayerColorLUT(1.0, 2.0, 0.5, eight.red.data(), eight.green.data(), eight.blue.data(), 8), 0);
    EXPECT_EQ(eight.red[100], 100);
    EXPECT_EQ(eight.green[100], 200);
    EXPECT_EQ(eight.green[200], 255);
    EXPECT_EQ(eight.blue[101], 50);  // 50.5 to even
    // A 12-bit table still needs 65536 entries: the fill reaches index 65535, and entries above
    // 4095 hold 255. Within the depth, 2048 * 255 / 4095 = 127.53 rounds to 128.
    Tables twelve(65536);
    ASSERT_EQ(Gen_CalculateBayerColorLUT(1.0, 1.0, 1.0, twelve.red.data(), twelve.green.data(), twelve.blue.data(), 12),
              0);
    EXPECT_EQ(twelve.red[4095], 255);
    EXPECT_EQ(twelve.red[2048], 128);
    EXPECT_EQ(twelve.red[65535], 255);
    EXPECT_EQ(Gen_CalculateBayerColorLUT(-1.0, 1.0, 1.0, eight.red.data(), eight.green.data(), eight.blue.data(), 8),
              kTavoErrorInvalidParameter);
    EXPECT_EQ(Gen_CalculateBayerColorLUT(1.0, 1.0, 1.0, nullptr, eight.green.data(), eight.blue.data(), 8),
              kTavoErrorInvalidParameter);
    EXPECT_EQ(Gen_CalculateBayerColorLUT(1.0, 1.0, 1.0, eight.red.data(), eight.green.data(), eight.blue.data(), 17),
              kTavoErrorInvalidParameter);
}

TEST(Bayer, EachLayoutDecodesAUniformColourBackToThatColour) {
    Tables identity(256);
    ASSERT_EQ(Gen_CalculateBayerColorLUT(1, 1, 1, identity.red.data(), identity.green.data(), identity.blue.data(), 8),
              0);
    const uint8_t colour[3] = {200, 90, 30};  // red, green, blue
    // Both line lengths exceed the width, by two samples in the source and one pixel in the
    // destination, so a decoder that took the width for a line length would shift the rows.
    constexpr int kWidth = 8, kHeight = 6, kSourceLine = 10, kDestinationLine = 9;
    for (int pattern = 0; pattern < 4; ++pattern) {
        std::vector<uint8_t> mosaic(kSourceLine * kHeight, 0);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) mosaic[y * kSourceLine + x] = colour[ColourAt(pattern, x, y)];
        std::vector<uint32_t> pixels(kDestinationLine * kHeight, 0xDEADBEEF);
        ASSERT_EQ(Gen_BayerColorDecode(pixels.data(), mosaic.data(), kHeight, kWidth, kDestinationLine, kSourceLine,
                                       identity.red.data(), identity.green.data(), identity.blue.data(), pattern, 8, 0),
                  0);
        // Only the interior is compared, where a pixel has all eight neighbours to take its
        // missing colours from. 200, 90 and 30 are C8, 5A and 1E in the packed pixel.
        for (int y = 1; y < kHeight - 1; ++y)
            for (int x = 1; x < kWidth - 1; ++x)
                EXPECT_EQ(pixels[y * kDestinationLine + x], 0x00C85A1Eu)
                    << "pattern " << pattern << " at " << x << "," << y;
        // Index 8 is the spare pixel at the end of the first destination row.
        EXPECT_EQ(pixels[kWidth], 0xDEADBEEFu);  // past the row: untouched
    }
}

TEST(Bayer, SixteenBitSamplesGoThroughTheirColoursTables) {
    Tables tables(65536);
    ASSERT_EQ(Gen_CalculateBayerColorLUT(1, 1, 0, tables.red.data(), tables.green.data(), tables.blue.data(), 12), 0);
    constexpr int kSize = 6;
    // At depth 12 the samples are 16 bits wide. Full-scale samples give 255 through the red and
    // green tables, whatever colour the pattern puts at a position.
    std::vector<uint16_t> mosaic(kSize * kSize, 4095);
    std::vector<uint32_t> pixels(kSize * kSize);
    ASSERT_EQ(Gen_BayerColorDecode(pixels.data(), mosaic.data(), kSize, kSize, kSize, kSize, tables.red.data(),
                                   tables.green.data(), tables.blue.data(), 3, 12, 0),
              0);
    EXPECT_EQ(pixels[2 * kSize + 2], 0x00FFFF00u);  // blue's gain is 0
    // Patterns run from 0 to 3, so 4 is refused; below, a destination line of 5 pixels is refused
    // because it cannot hold a row of 6.
    EXPECT_EQ(Gen_BayerColorDecode(pixels.data(), mosaic.data(), kSize, kSize, kSize, kSize, tables.red.data(),
                                   tables.green.data(), tables.blue.data(), 4, 12, 0),
              kTavoErrorInvalidParameter);
    EXPECT_EQ(Gen_BayerColorDecode(pixels.data(), mosaic.data(), kSize, kSize, kSize - 1, kSize, tables.red.data(),
                                   tables.green.data(), tables.blue.data(), 0, 12, 0),
              kTavoErrorInvalidParameter);
}

}  // namespace

namespace {

// The module decodes library images through their image information: the first pixel and the line
// length in pixels, border included.
TEST(Bayer, DecodesLibraryImagesThroughTheirImageInformation) {
    TavoImage* mosaic = tavoCreateImage(kTavoImageU8, 3);
    TavoImage* colour = tavoCreateImage(kTavoImageRGB32, 2);
    ASSERT_NE(mosaic, nullptr);
    ASSERT_NE(colour, nullptr);
    constexpr int kWidth = 6, kHeight = 4;
    std::vector<uint8_t> samples(kWidth * kHeight);
    const uint8_t values[3] = {40, 120, 250};
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) samples[y * kWidth + x] = values[ColourAt(0, x, y)];
    ASSERT_EQ(tavoArrayToImage(mosaic, samples.data(), kWidth, kHeight), 1);
    // The destination gets its size before its information is read, so that firstPixel and
    // pixelsPerLine describe an image that has room for the decoded rows.
    ASSERT_EQ(tavoSetImageSize(colour, kWidth, kHeight), 1);
    TavoImageInfo source{}, destination{};
    ASSERT_EQ(tavoGetImageInfo(mosaic, &source), 1);
    ASSERT_EQ(tavoGetImageInfo(colour, &destination), 1);
    EXPECT_EQ(source.imageType, kTavoImageU8);
    // A border of 3 on both sides adds at least 6 pixels to a line, which is why the decoder is
    // given pixelsPerLine and not the width.
    EXPECT_GE(source.pixelsPerLine, kWidth + 6);
    Tables identity(256);
    ASSERT_EQ(Gen_CalculateBayerColorLUT(1, 1, 1, identity.red.data(), identity.green.data(), identity.blue.data(), 8),
              0);
    ASSERT_EQ(Gen_BayerColorDecode(destination.firstPixel, source.firstPixel, kHeight, kWidth,
                                   destination.pixelsPerLine, source.pixelsPerLine, identity.red.data(),
                                   identity.green.data(), identity.blue.data(), 0, 8, 0),
              0);
    int32_t columns = 0, rows = 0;
    auto* pixels =
        static_cast<uint32_t*>(tavoImageToArray(colour, tavoMakeRect(0, 0, kHeight, kWidth), &columns, &rows));
    ASSERT_NE(pixels, nullptr);
    // 40, 120 and 250 are 28, 78 and FA. Both positions lie inside the 6 x 4 picture, away from
    // its edge.
    EXPECT_EQ(pixels[1 * kWidth + 2], 0x002878FAu);
    EXPECT_EQ(pixels[2 * kWidth + 3], 0x002878FAu);
    tavoPrivFreeObject(pixels);
    tavoPrivFreeObject(mosaic);
    tavoPrivFreeObject(colour);
    EXPECT_EQ(tavoGetLastError(), 0);
}

}  // namespace
