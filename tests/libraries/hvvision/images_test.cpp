// Images, pixels, lines, arrays and threshold, against pictures whose pixels the test knows.
#include <cstring>
#include <vector>

#include "tests/libraries/hvvision/library_fixture.h"

namespace {

using Images = LibraryTest;

const int32_t kAllTypes[] = {kTavoImageU8,    kTavoImageI16,   kTavoImageSGL,    kTavoImageComplex,
                             kTavoImageRGB32, kTavoImageHSL32, kTavoImageRGBU64, kTavoImageU16};
// Entry by entry this matches kAllTypes, so both lists must keep the same order and length.
const int32_t kBytesPerPixel[] = {1, 2, 4, 8, 4, 4, 8, 2};

std::vector<uint8_t> Pattern(std::size_t bytes) {
    std::vector<uint8_t> pattern(bytes);
    // The values repeat only after 256 bytes and the largest picture here has 5 x 4 x 8 = 160, so
    // a byte from the wrong place shows up in a comparison.
    for (std::size_t k = 0; k < bytes; ++k) pattern[k] = static_cast<uint8_t>(k * 7 + 3);
    return pattern;
}

TEST_F(Images, ArraysGoInAndOutUnchangedForEveryTypeAndClipToTheImage) {
    for (std::size_t t = 0; t < 8; ++t) {
        // The border of 3 lies around the pixels in the image, but arrays going in and out must be
        // packed without it.
        ScopedImage image(kAllTypes[t], 3);
        int32_t bytes = 0;
        ASSERT_EQ(tavoGetBytesPerPixel(image, &bytes), 1);
        ASSERT_EQ(bytes, kBytesPerPixel[t]);
        const std::vector<uint8_t> pixels = Pattern(5 * 4 * bytes);  // 5 columns, 4 rows
        ASSERT_EQ(tavoArrayToImage(image, pixels.data(), 5, 4), 1);
        int32_t width = 0, height = 0;
        tavoGetImageSize(image, &width, &height);
        EXPECT_EQ(width, 5);
        EXPECT_EQ(height, 4);
        int32_t columns = 0, rows = 0;
        void* whole = tavoImageToArray(image, tavoMakeRect(0, 0, 4, 5), &columns, &rows);
        ASSERT_NE(whole, nullptr);
        EXPECT_EQ(columns, 5);
        EXPECT_EQ(rows, 4);
        EXPECT_EQ(std::memcmp(whole, pixels.data(), pixels.size()), 0) << "type " << kAllTypes[t];
        tavoPrivFreeObject(whole);
        // A rectangle from (3, 2) of 10 x 10 holds the image's columns 3-4 of rows 2-3.
        auto* part = static_cast<uint8_t*>(tavoImageToArray(image, tavoMakeRect(2, 3, 10, 10), &columns, &rows));
        ASSERT_NE(part, nullptr);
        EXPECT_EQ(columns, 2);
        EXPECT_EQ(rows, 2);
        for (int y = 0; y < 2; ++y) {
            // The part has two pixels to a row and the source five. Row 0 of the part starts at
            // source pixel 2 * 5 + 3 = 13, row 1 at 18.
            EXPECT_EQ(std::memcmp(part + y * 2 * bytes, pixels.data() + ((y + 2) * 5 + 3) * bytes, 2 * bytes), 0);
        }
        tavoPrivFreeObject(part);
    }
    // Entirely outside: nothing, and no failure.
    ScopedImage image(kTavoImageU8);
    // Both start at 1, so a product of 0 shows that the call wrote them.
    int32_t columns = 1, rows = 1;
    void* none = tavoImageToArray(image, tavoMakeRect(50, 50, 3, 3), &columns, &rows);
    // An empty result is still a block to be freed; a null pointer stands for failure, as with the
    // negative height below.
    EXPECT_NE(none, nullptr);
    EXPECT_EQ(columns * rows, 0);
    tavoPrivFreeObject(none);
    EXPECT_EQ(tavoImageToArray(image, tavoMakeRect(0, 0, -1, 3), &columns, &rows), nullptr);
    EXPECT_EQ(TakeError(), kTavoErrorInvalidParameter);
}

TEST_F(Images, ComplexPlanesAreWrittenAndReadSeparately) {
    ScopedImage image(kTavoImageComplex);
    // The plane calls take no dimensions, so the image needs its size before the arrays are
    // written.
    ASSERT_EQ(tavoSetImageSize(image, 3, 2), 1);
    const float real[] = {1, 2, 3, 4, 5, 6}, imaginary[] = {-1, -2, -3, -4, -5, -6};
    ASSERT_EQ(tavoArrayToComplexPlane(image, image, real, 0), 1);
    // Source and destination are the same image, and writing the imaginary plane must leave the
    // real plane as it was. Both arrays hold pixel (2, 1) at index 1 * 3 + 2 = 5.
    ASSERT_EQ(tavoArrayToComplexPlane(image, image, imaginary, 1), 1);
    TavoPixelValue value{};
    ASSERT_EQ(tavoGetPixel(image, tavoMakePoint(2, 1), &value), 1);
    EXPECT_EQ(value.complex.real, 6);
    EXPECT_EQ(value.complex.imaginary, -6);
    int32_t columns = 0, rows = 0;
    // The rectangle is one row high and two columns wide from row 1, column 1, so it holds the
    // last two values, -5 and -6.
    float* plane = tavoComplexPlaneToArray(image, 1, tavoMakeRect(1, 1, 1, 2), &columns, &rows);
    ASSERT_NE(plane, nullptr);
    EXPECT_EQ(columns, 2);
    EXPECT_EQ(plane[0], -5);
    EXPECT_EQ(plane[1], -6);
    tavoPrivFreeObject(plane);
    EXPECT_EQ(tavoArrayToComplexPlane(image, image, real, 4), 0);
    EXPECT_EQ(TakeError(), kTavoErrorBadComplexPlane);
}

TEST_F(Images, PixelsAreReadAndWrittenByTypeAndRefusedOutsideTheImage) {
    struct Case {
        int32_t type;
        float written, read;
    };
    // Values beyond the type's range are held at its limit, not wrapped: 300 becomes 255, where
    // wrapping would give 44, and -40000 becomes -32768.
    for (const Case& c : {Case{kTavoImageU8, 300, 255}, Case{kTavoImageI16, -40000, -32768},
                          Case{kTavoImageU16, 65535, 65535}, Case{kTavoImageSGL, -2.5f, -2.5f}}) {
        ScopedImage image(c.type);
        tavoSetImageSize(image, 4, 3);
        TavoPixelValue value{};
        value.grey = c.written;
        // Point (3, 2) is the last pixel of the 4 x 3 image, so (4, 2) below is the first column
        // past the edge.
        ASSERT_EQ(tavoSetPixel(image, tavoMakePoint(3, 2), value), 1);
        TavoPixelValue back{};
        ASSERT_EQ(tavoGetPixel(image, tavoMakePoint(3, 2), &back), 1);
        EXPECT_EQ(back.grey, c.read) << "type " << c.type;
        EXPECT_EQ(tavoGetPixel(image, tavoMakePoint(4, 2), &back), 0);
        EXPECT_EQ(TakeError(), kTavoErrorInvalidParameter);
        EXPECT_EQ(tavoSetPixel(image, tavoMakePoint(-1, 0), value), 0);
        EXPECT_EQ(TakeError(), kTavoErrorInvalidParameter);
    }
    ScopedImage colour(kTavoImageRGBU64);
    tavoSetImageSize(colour, 2, 2);
    TavoPixelValue value{};
    // The fields are in the order blue, green, red, alpha. Different values for blue and red make
    // a swap of the two visible.
    value.rgbu64 = TavoRGBU64Value{100, 0, 65535, 1};
    ASSERT_EQ(tavoSetPixel(colour, tavoMakePoint(1, 0), value), 1);
    TavoPixelValue back{};
    tavoGetPixel(colour, tavoMakePoint(1, 0), &back);
    EXPECT_EQ(back.rgbu64.red, 65535);
    EXPECT_EQ(back.rgbu64.blue, 100);
    EXPECT_EQ(back.rgbu64.alpha, 1);
}

TEST_F(Images, LinesAreClippedToTheImageAndWrittenBackInTheSameOrder) {
    ScopedImage image(kTavoImageU8);
    std::vector<uint8_t> pixels(10 * 5);
    // Each pixel holds y * 10 + x, so a value names its own position; row 2 starts at 20.
    for (std::size_t k = 0; k < pixels.size(); ++k) pixels[k] = static_cast<uint8_t>(k);
    tavoArrayToImage(image, pixels.data(), 10, 5);
    // Row 2 from x = -5 to x = 20: only the ten pixels of the row, from the left.
    int32_t count = 0;
    // The count is that of the pixels inside the image, not the 26 points between the two ends.
    auto* line = static_cast<uint8_t*>(tavoGetLine(image, tavoMakePoint(-5, 2), tavoMakePoint(20, 2), &count));
    ASSERT_NE(line, nullptr);
    ASSERT_EQ(count, 10);
    for (int x = 0; x < 10; ++x) EXPECT_EQ(line[x], 20 + x);
    tavoPrivFreeObject(line);
    // The diagonal from (0, 0) to (4, 4), written and read again.
    const uint8_t values[] = {200, 201, 202, 203, 204, 205};
    // Six values are passed, but the line has only five pixels, so 205 has no place on it. The
    // fourth value, 203, goes to (3, 3).
    ASSERT_EQ(tavoSetLine(image, values, 6, tavoMakePoint(0, 0), tavoMakePoint(4, 4)), 1);
    TavoPixelValue value{};
    tavoGetPixel(image, tavoMakePoint(3, 3), &value);
    EXPECT_EQ(value.grey, 203);
    tavoGetPixel(image, tavoMakePoint(4, 3), &value);
    // Point (4, 3) lies beside the diagonal and still holds 3 * 10 + 4 = 34.
    EXPECT_EQ(value.grey, 34) << "pixels off the line are unchanged";
    // A line wholly outside has no pixels and is no failure.
    void* none = tavoGetLine(image, tavoMakePoint(-5, -5), tavoMakePoint(-1, -9), &count);
    EXPECT_NE(none, nullptr);
    EXPECT_EQ(count, 0);
    tavoPrivFreeObject(none);
}

TEST_F(Images, SizeBorderAndTypeChangesKeepOrClearPixelsAsStated) {
    ScopedImage image(kTavoImageU8, 1);
    const uint8_t pixels[] = {1, 2, 3, 4, 5, 6};
    tavoArrayToImage(image, pixels, 3, 2);
    ASSERT_EQ(tavoSetImageSize(image, 3, 2), 1);  // same size: pixels stay
    ASSERT_EQ(tavoSetBorderSize(image, 7), 1);    // border change keeps them too
    int32_t border = 0;
    tavoGetBorderSize(image, &border);
    EXPECT_EQ(border, 7);
    TavoPixelValue value{};
    tavoGetPixel(image, tavoMakePoint(2, 1), &value);
    EXPECT_EQ(value.grey, 6);
    // The type changes in place, without a conversion of the pixels.
    ASSERT_EQ(tavoPrivChangeImageType(nullptr, image, kTavoImageSGL, nullptr, 0), 1);
    int32_t type = -1, empty = -1;
    tavoGetImageType(image, &type);
    EXPECT_EQ(type, kTavoImageSGL);
    tavoGetPixel(image, tavoMakePoint(2, 1), &value);
    // The variable still held 6 from the read before, so the 0 comes from a successful read at (2,
    // 1), which also shows that the image kept its 3 x 2 size.
    EXPECT_EQ(value.grey, 0);
    tavoIsImageEmpty(image, &empty);
    EXPECT_EQ(empty, 1);  // a new type clears the pixels
    // The image is SGL by now, so a bit depth is refused.
    EXPECT_EQ(tavoSetBitDepth(image, 12), 0) << "bit depths are for 16-bit images";
    EXPECT_EQ(TakeError(), kTavoErrorInvalidParameter);
    EXPECT_EQ(tavoSetBorderSize(image, -1), 0);
    EXPECT_EQ(TakeError(), kTavoErrorBadBorderSize);
    // Each dimension is a valid positive number; it is the image of about 4.6e18 pixels that has
    // to be refused.
    EXPECT_EQ(tavoSetImageSize(image, 0x7FFFFFFF, 0x7FFFFFFF), 0);
    EXPECT_EQ(TakeError(), kTavoErrorInvalidParameter);
    int notAnImage = 0;
    // A pointer to something other than an image and a null pointer are told apart by their error
    // codes, kTavoErrorBadImage and kTavoErrorNoImage.
    EXPECT_EQ(tavoGetImageType(reinterpret_cast<TavoImage*>(&notAnImage), &type), 0);
    EXPECT_EQ(TakeError(), kTavoErrorBadImage);
    EXPECT_EQ(tavoGetImageType(nullptr, &type), 0);
    EXPECT_EQ(TakeError(), kTavoErrorNoImage);
}

TEST_F(Images, DuplicateCarriesEverythingAndVisionInformationCanBeRemoved) {
    // The copy starts with another type and border than the source, so matching values afterwards
    // can only come from the duplication.
    ScopedImage source(kTavoImageU16, 4), copy(kTavoImageU8, 0);
    const uint16_t pixels[] = {1000, 2000, 65535, 7};
    tavoArrayToImage(source, pixels, 2, 2);
    tavoSetBitDepth(source, 12);
    tavoSetMaskOffset(source, tavoMakePoint(-3, 9));
    ASSERT_EQ(tavoWriteCustomData(source, "name", "abc", 3), 1);
    ASSERT_EQ(tavoDuplicate(copy, source), 1);
    int32_t type = 0, border = 0, depth = 0;
    TavoIntegerPoint offset{};
    tavoGetImageType(copy, &type);
    tavoGetBorderSize(copy, &border);
    tavoGetBitDepth(copy, &depth);
    tavoGetMaskOffset(copy, &offset);
    EXPECT_EQ(type, kTavoImageU16);
    EXPECT_EQ(border, 4);
    EXPECT_EQ(depth, 12);
    EXPECT_EQ(offset.x, -3);
    EXPECT_EQ(offset.y, 9);
    TavoPixelValue value{};
    tavoGetPixel(copy, tavoMakePoint(0, 1), &value);
    // The value is above what 12 bits hold, so it also shows that duplication carries pixels over
    // without limiting them to the bit depth.
    EXPECT_EQ(value.grey, 65535);
    uint32_t size = 0;
    void* data = tavoReadCustomData(copy, "name", &size);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(size, 3u);
    EXPECT_EQ(std::memcmp(data, "abc", 3), 0);
    tavoPrivFreeObject(data);
    uint32_t types = 0;
    tavoGetVisionInfoTypes(copy, &types);
    // The types come back as a set of bits, and equality means that custom data is the only kind
    // present.
    EXPECT_EQ(types, static_cast<uint32_t>(kTavoVisionInfoCustomData));
    ASSERT_EQ(tavoRemoveVisionInfo2(copy, static_cast<uint32_t>(kTavoVisionInfoAll)), 1);
    tavoGetVisionInfoTypes(copy, &types);
    EXPECT_EQ(types, 0u);
    // Once the data is removed, the key is unknown: the read returns null and reports
    // kTavoErrorKeyNotFound.
    EXPECT_EQ(tavoReadCustomData(copy, "name", &size), nullptr);
    EXPECT_EQ(TakeError(), kTavoErrorKeyNotFound);
    tavoGetVisionInfoTypes(source, &types);
    EXPECT_EQ(types, static_cast<uint32_t>(kTavoVisionInfoCustomData)) << "the source keeps its own";
}

// Threshold against a ramp: the truth is computed here from the rule, pixel by pixel.
TEST_F(Images, ThresholdKeepsOrReplacesTheRangeAndZeroesTheRest) {
    struct Case {
        int32_t type;
        float minimum, maximum;
        int32_t replace;
        float newValue;
        bool inPlace;
    };
    // Fractional limits test integer types: from 127.5 the first U8 value inside is 128, and from
    // -100.2 the first I16 value is -100. In the last case the minimum is above the maximum, so
    // nothing is inside and every pixel becomes 0.
    const Case cases[] = {
        {kTavoImageU8, 127.5f, 200, 1, 1, false},      {kTavoImageU8, 10, 20, 0, 0, true},
        {kTavoImageI16, -100.2f, 50, 1, 7, false},     {kTavoImageU16, 1000, 60000, 0, 0, true},
        {kTavoImageSGL, -0.5f, 0.25f, 1, 9.5f, false}, {kTavoImageU8, 200, 100, 1, 1, false},
    };
    for (const Case& c : cases) {
        ScopedImage source(c.type), destination(kTavoImageU8);
        const int width = 64, height = 8;
        std::vector<float> ramp(width * height);
        for (int k = 0; k < width * height; ++k) {
            TavoPixelValue value{};
            // Over the 512 pixels, SGL runs from -1 to just below 1 in steps of 1/256, I16 from
            // -256 to 255, U16 from 0 to 65408, and U8 twice from 0 to 255. A float holds all of
            // these exactly, and the SGL ramp meets both limits, -0.5 and 0.25.
            value.grey = c.type == kTavoImageSGL   ? (k - 256) / 256.0f
                         : c.type == kTavoImageI16 ? static_cast<float>(k - 256)
                         : c.type == kTavoImageU16 ? static_cast<float>(k * 128)
                                                   : static_cast<float>(k % 256);
            // The ramp is kept apart from the image because an in-place threshold overwrites its
            // source.
            ramp[k] = value.grey;
        }
        tavoSetImageSize(source, width, height);
        for (int k = 0; k < width * height; ++k) {
            TavoPixelValue value{};
            value.grey = ramp[k];
            tavoSetPixel(source, tavoMakePoint(k % width, k / width), value);
        }
        auto check = [&](TavoImage* target) {
            ASSERT_EQ(tavoThreshold(target, source, c.minimum, c.maximum, c.replace, c.newValue), 1);
            int32_t type = -1;
            tavoGetImageType(target, &type);
            // The destination takes the type of the source, even when it started as U8.
            EXPECT_EQ(type, c.type);
            for (int k = 0; k < width * height; ++k) {
                // Both limits belong to the range.
                const bool inside = ramp[k] >= c.minimum && ramp[k] <= c.maximum;
                const float expected = inside ? (c.replace ? c.newValue : ramp[k]) : 0;
                TavoPixelValue value{};
                tavoGetPixel(target, tavoMakePoint(k % width, k / width), &value);
                ASSERT_EQ(value.grey, expected) << "type " << c.type << " pixel " << k;
            }
        };
        check(c.inPlace ? source.image : destination.image);
        if (!c.inPlace) {
            // A destination of the source's type and size keeps none of the pixels it held.
            ScopedImage used(c.type);
            // The destination now holds the source's own pixels, so any pixel out of range that is
            // skipped instead of zeroed shows its old value.
            ASSERT_EQ(tavoDuplicate(used, source), 1);
            check(used.image);
        }
    }
    ScopedImage colour(kTavoImageRGB32);
    // Colour images are refused by their type, even with valid limits.
    EXPECT_EQ(tavoThreshold(colour, colour, 0, 1, 1, 1), 0);
    EXPECT_EQ(TakeError(), kTavoErrorImageTypeNotSupported);
}

}  // namespace
