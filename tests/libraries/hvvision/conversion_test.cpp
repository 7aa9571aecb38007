// Casts, inversion, pasting, interlacing, lookups, filling and calibration.
#include <cmath>
#include <complex>

#include "tests/libraries/hvvision/pictures.h"

namespace {

using Conversion = LibraryTest;

TEST_F(Conversion, GreyCastsSaturateAndACastThereAndBackRestoresValuesTheTypesShare) {
    // These values fit every grey type, so no cast in the double loop may saturate or round them.
    const std::vector<double> values = {0, 1, 100, 255};
    for (int32_t from : kGreyTypes) {
        for (int32_t to : kGreyTypes) {
            ScopedImage source(from), cast(to), back(from);
            FillGrey(source, 2, 2, values);
            ASSERT_EQ(tavoCast(cast, source, to, nullptr, 0), 1);
            EXPECT_EQ(ReadGrey(cast), values) << from << " to " << to;
            ASSERT_EQ(tavoCast(back, cast, from, nullptr, 0), 1);
            EXPECT_EQ(ReadGrey(back), values) << from << " to " << to << " and back";
        }
    }
    ScopedImage wide(kTavoImageI16), narrow(kTavoImageU8), unsigned16(kTavoImageU16);
    FillGrey(wide, 4, 1, {-7, 300, 255, 1024});
    // Casting to a narrower type clamps rather than wraps: -7 becomes 0, and 300 and 1024 become
    // 255.
    ASSERT_EQ(tavoCast(narrow, wide, kTavoImageU8, nullptr, 0), 1);
    EXPECT_EQ(ReadGrey(narrow), (std::vector<double>{0, 255, 255, 255}));
    // The shift comes before the clamp, so 300 gives 300 >> 2 = 75 and not a shifted 255; 1024 >>
    // 2 = 256 still has to be clamped to 255.
    ASSERT_EQ(tavoCast(narrow, wide, kTavoImageU8, nullptr, 2), 1);  // -7 >> 2 is -2, saturated to 0
    EXPECT_EQ(ReadGrey(narrow), (std::vector<double>{0, 75, 63, 255}));
    // A negative shift goes to the left: 300 * 16 = 4800 and 1024 * 16 = 16384. The negative pixel
    // stays negative and is clamped to 0.
    ASSERT_EQ(tavoCast(unsigned16, wide, kTavoImageU16, nullptr, -4), 1);
    EXPECT_EQ(ReadGrey(unsigned16), (std::vector<double>{0, 4800, 4080, 16384}));
    // The same order holds here: 300 >> 3 = 37 and 1024 >> 3 = 128, while -7 >> 3 = -1 is clamped
    // to 0.
    ASSERT_EQ(tavoPrivShift16To8(narrow, wide, 3), 1);
    EXPECT_EQ(ReadGrey(narrow), (std::vector<double>{0, 37, 31, 128}));
    // An 8-bit source is refused, since this shift takes 16-bit pixels.
    EXPECT_EQ(tavoPrivShift16To8(narrow, narrow, 1), 0);
    EXPECT_EQ(TakeError(), kTavoErrorImageTypeNotSupported);
}

TEST_F(Conversion, ATableGivesEachValueItsEntryIndexedByTheSixteenBits) {
    // A signed pixel is looked up by its bit pattern, so the table needs all 65536 entries: -1
    // reads entry 65535, which holds 32767.5.
    std::vector<float> table(65536);
    for (std::size_t i = 0; i < table.size(); ++i) table[i] = static_cast<float>(i) * 0.5f;
    ScopedImage signed16(kTavoImageI16), out(kTavoImageSGL);
    FillGrey(signed16, 3, 1, {-1, 0, 10});
    ASSERT_EQ(tavoCast(out, signed16, kTavoImageSGL, table.data(), 0), 1);
    EXPECT_EQ(ReadGrey(out), (std::vector<double>{32767.5, 0, 5}));
    ASSERT_EQ(tavoPrivConvertByLookup(out, signed16, table.data()), 1);
    EXPECT_EQ(ReadGrey(out), (std::vector<double>{32767.5, 0, 5}));
    ScopedImage bytes(kTavoImageU8);
    FillGrey(bytes, 2, 1, {3, 201});
    ASSERT_EQ(tavoCast(bytes, bytes, kTavoImageU8, table.data(), 0), 1);
    EXPECT_EQ(ReadGrey(bytes), (std::vector<double>{2, 100}));  // 1.5 and 100.5 round to even
}

TEST_F(Conversion, ColourAndComplexCastsKeepTheirPlanes) {
    ScopedImage grey(kTavoImageU8), rgb(kTavoImageRGB32), back(kTavoImageU8), complex(kTavoImageComplex);
    FillGrey(grey, 3, 1, {0, 77, 255});
    // A grey value is copied into red, green and blue, with the fourth byte 0: 77 is 0x4D, which
    // gives 0x004D4D4D.
    ASSERT_EQ(tavoCast(rgb, grey, kTavoImageRGB32, nullptr, 0), 1);
    EXPECT_EQ(Read<uint32_t>(rgb), (std::vector<uint32_t>{0, 0x004D4D4D, 0x00FFFFFF}));
    ASSERT_EQ(tavoCast(back, rgb, kTavoImageU8, nullptr, 0), 1);
    EXPECT_EQ(ReadGrey(back), ReadGrey(grey));
    ASSERT_EQ(tavoCast(complex, grey, kTavoImageComplex, nullptr, 0), 1);
    EXPECT_EQ(Read<std::complex<float>>(complex), (std::vector<std::complex<float>>{{0, 0}, {77, 0}, {255, 0}}));
    // The imaginary parts are 0 and no value is negative, so the real part and the magnitude are
    // the same number here.
    ASSERT_EQ(tavoCast(back, complex, kTavoImageU8, nullptr, 0), 1);
    EXPECT_EQ(ReadGrey(back), ReadGrey(grey));
    // Pure red, green, blue and grey go to HSL and back; hue runs from 0 to 255.
    ScopedImage colours(kTavoImageRGB32), hsl(kTavoImageHSL32), again(kTavoImageRGB32);
    Fill(colours.image, 4, 1, std::vector<uint32_t>{0x00FF0000, 0x0000FF00, 0x000000FF, 0x00808080});
    ASSERT_EQ(tavoCast(hsl, colours, kTavoImageHSL32, nullptr, 0), 1);
    // Hue is in bits 16 to 23, saturation in bits 8 to 15 and lightness in the low byte. Masking
    // with 0xFFFF therefore checks the grey's saturation of 0 and its lightness of 0x80 together.
    const auto planes = Read<uint32_t>(hsl);
    EXPECT_EQ(planes[0] >> 16 & 0xFF, 0u);    // red: hue 0
    EXPECT_EQ(planes[1] >> 16 & 0xFF, 85u);   // green: a third of the turn
    EXPECT_EQ(planes[2] >> 16 & 0xFF, 170u);  // blue: two thirds
    EXPECT_EQ(planes[3] & 0xFFFF, 0x0080u);   // grey: no saturation, lightness 128
    ASSERT_EQ(tavoCast(again, hsl, kTavoImageRGB32, nullptr, 0), 1);
    const auto restored = Read<uint32_t>(again);
    const uint32_t expected[] = {0x00FF0000, 0x0000FF00, 0x000000FF, 0x00808080};
    // The 8-bit HSL planes are rounded, so each component may come back off by 1.
    for (int k = 0; k < 4; ++k) {
        for (int shift = 0; shift < 24; shift += 8) {
            EXPECT_NEAR(static_cast<int>(restored[k] >> shift & 0xFF), static_cast<int>(expected[k] >> shift & 0xFF), 1)
                << k;
        }
    }
}

TEST_F(Conversion, InverseMirrorsTheRangeTwiceRestoresAndAMaskKeepsTheOutside) {
    const std::vector<double> values = {0, 1, 200};
    // In the order of kGreyTypes a value v becomes 255 - v, -1 - v, 65535 - v and -v. The signed
    // 16-bit form swaps the ends of its range, -32768 and 32767. For floats -0.0 compares equal to
    // 0, so the sign of zero does not matter.
    const std::vector<double> inverted[] = {{255, 254, 55}, {-1, -2, -201}, {65535, 65534, 65335}, {-0.0, -1, -200}};
    for (std::size_t t = 0; t < 4; ++t) {
        ScopedImage image(kGreyTypes[t]), out(kGreyTypes[t]);
        FillGrey(image, 3, 1, values);
        ASSERT_EQ(tavoInverse(out, image, nullptr), 1);
        EXPECT_EQ(ReadGrey(out), inverted[t]) << kGreyTypes[t];
        // The second inversion runs in place, which also checks that source and destination may be
        // the same image.
        ASSERT_EQ(tavoInverse(out, out, nullptr), 1);
        EXPECT_EQ(ReadGrey(out), values) << kGreyTypes[t];
    }
    ScopedImage image(kTavoImageU8), mask(kTavoImageU8);
    FillGrey(image, 3, 1, values);
    FillGrey(mask, 3, 1, {0, 1, 0});
    // Where the mask is 0 the pixel is kept; only the middle one is inverted, 255 - 1 = 254.
    ASSERT_EQ(tavoInverse(image, image, mask), 1);
    EXPECT_EQ(ReadGrey(image), (std::vector<double>{0, 254, 200}));
    ScopedImage rgb(kTavoImageRGB32);
    Fill(rgb.image, 1, 1, std::vector<uint32_t>{0x12345678});
    ASSERT_EQ(tavoInverse(rgb, rgb, nullptr), 1);
    EXPECT_EQ(Read<uint32_t>(rgb), (std::vector<uint32_t>{0x12CBA987}));  // the fourth byte is kept
}

TEST_F(Conversion, CopyRectPastesTheClippedPartAndFieldsRecombineIntoTheFrame) {
    ScopedImage small(kTavoImageU8), large(kTavoImageU8);
    FillGrey(small, 2, 2, {1, 2, 3, 4});
    FillGrey(large, 3, 3, std::vector<double>(9, 9));
    // The point gives x = 2 and y = -1, so the top row of the small image falls above the large
    // one and its second row lands on row 0. Of that row 3 goes to column 2, and 4 would go to
    // column 3, outside the image.
    ASSERT_EQ(tavoCopyRect(large, small, tavoMakeRect(0, 0, 2, 2), tavoMakePoint(2, -1)), 1);
    EXPECT_EQ(ReadGrey(large), (std::vector<double>{9, 9, 3, 9, 9, 9, 9, 9, 9}));
    // The rectangle is given as top, left, height and width, so columns 1 and 2 move onto columns
    // 0 and 1 of the same image. Row 0 goes from 9 9 3 to 9 3 3, with column 2 left as it was.
    ASSERT_EQ(tavoCopyRect(large, large, tavoMakeRect(0, 1, 3, 2), tavoMakePoint(0, 0)), 1);
    EXPECT_EQ(ReadGrey(large), (std::vector<double>{9, 3, 3, 9, 9, 9, 9, 9, 9}));

    ScopedImage frame(kTavoImageI16), odd(kTavoImageI16), even(kTavoImageI16), again(kTavoImageI16);
    // With five rows the fields differ in height: rows 0, 2 and 4 make the even field, rows 1 and
    // 3 the odd one. Combining them has to cope with the extra row.
    FillGrey(frame, 2, 5, {0, 1, 10, 11, 20, 21, 30, 31, 40, 41});
    ASSERT_EQ(tavoInterlaceSeparate(frame, odd, even), 1);
    EXPECT_EQ(ReadGrey(even), (std::vector<double>{0, 1, 20, 21, 40, 41}));
    EXPECT_EQ(ReadGrey(odd), (std::vector<double>{10, 11, 30, 31}));
    ASSERT_EQ(tavoInterlaceCombine(again, odd, even), 1);
    EXPECT_EQ(ReadGrey(again), ReadGrey(frame));
    // A null field is skipped. The frame shrinks from five rows to three as it receives its own
    // even rows.
    ASSERT_EQ(tavoInterlaceSeparate(frame, nullptr, frame), 1);  // the frame as its own field
    EXPECT_EQ(ReadGrey(frame), ReadGrey(even));
    // The fields must share a type, and here one is 16-bit and the other 8-bit.
    EXPECT_EQ(tavoInterlaceCombine(again, odd, small), 0);
    EXPECT_EQ(TakeError(), kTavoErrorImageTypesIncompatible);
}

TEST_F(Conversion, LookupsIndexEveryTypeWithinTheirTable) {
    std::vector<int16_t> table(65536);
    // Entries past index 33768 no longer fit into 16 bits and wrap around: entry 65535 is 1000 -
    // 65535 + 65536 = 1001.
    for (std::size_t i = 0; i < table.size(); ++i) table[i] = static_cast<int16_t>(1000 - static_cast<int>(i));
    ScopedImage bytes(kTavoImageU8), signed16(kTavoImageI16), unsigned16(kTavoImageU16), mask(kTavoImageU8);
    std::vector<int16_t> bytesTable(256);
    // The table runs past both ends of a byte on purpose: value 0 maps to -100 and is clamped to
    // 0, 50 stays 50, 100 maps to 200, and 255 maps to 665 and is clamped to 255.
    for (int i = 0; i < 256; ++i) bytesTable[i] = static_cast<int16_t>(3 * i - 100);
    FillGrey(bytes, 4, 1, {0, 50, 100, 255});
    ASSERT_EQ(tavoLookup(bytes, bytes, bytesTable.data(), nullptr), 1);
    EXPECT_EQ(ReadGrey(bytes), (std::vector<double>{0, 50, 200, 255}));  // saturated to 0..255
    FillGrey(signed16, 3, 1, {-1, 0, 5});
    ASSERT_EQ(tavoLookup(signed16, signed16, table.data(), nullptr), 1);
    EXPECT_EQ(ReadGrey(signed16), (std::vector<double>{1000 - 65535 + 65536, 1000, 995}));
    // For unsigned pixels the entry is reinterpreted rather than clamped: 2000 maps to -1000,
    // which is stored as 64536. The middle pixel is masked out, or it would become 1000.
    FillGrey(unsigned16, 3, 1, {2000, 0, 65535});
    FillGrey(mask, 3, 1, {1, 0, 1});
    ASSERT_EQ(tavoLookup(unsigned16, unsigned16, table.data(), mask), 1);
    EXPECT_EQ(ReadGrey(unsigned16), (std::vector<double>{65536 - 1000, 0, 1001}));
    ScopedImage sgl(kTavoImageSGL);
    FillGrey(sgl, 1, 1, {1});
    // Floating-point pixels give no table index, so this type is refused.
    EXPECT_EQ(tavoLookup(sgl, sgl, table.data(), nullptr), 0);
    EXPECT_EQ(TakeError(), kTavoErrorImageTypeNotSupported);
}

TEST_F(Conversion, MathTransformMapsTheRangeThroughTheOperator) {
    struct Case {
        int32_t op;
        float x;
        std::vector<double> expected;  // of 0, 51, 102, 255 over the range 0 .. 255
    };
    // With t = v / 255 the inputs 51 and 102 are t = 0.2 and 0.4. Operators 3 and 4 are the fixed
    // square and square root, which ignore x = 1.5. Operators 5 and 6 take x as exponent and root,
    // so x = 2 gives the same numbers: 255 * 0.2^2 = 10.2, stored as 10, and 255 * sqrt(0.4) =
    // 161.3, stored as 161.
    const Case cases[] = {{0, 1.5f, {0, 51, 102, 255}},  {3, 1.5f, {0, 10, 41, 255}},  // 255 t^2
                          {4, 1.5f, {0, 114, 161, 255}},                               // 255 sqrt(t)
                          {5, 2.0f, {0, 10, 41, 255}},   {6, 2.0f, {0, 114, 161, 255}},
                          {1, 1.5f, {0, 182, 213, 255}},  // 255 ln(1 + 255 t) / ln 256
                          {2, 1.5f, {0, 2, 8, 255}}};     // the inverse of the logarithm
    for (const Case& c : cases) {
        ScopedImage image(kTavoImageU8), out(kTavoImageU8);
        FillGrey(image, 4, 1, {0, 51, 102, 255});
        ASSERT_EQ(tavoMathTransform(out, image, c.op, 0, 255, c.x, nullptr), 1);
        EXPECT_EQ(ReadGrey(out), c.expected) << "operator " << c.op;
        // A range of 0 and 0 stands for the image's own range, here the same.
        ASSERT_EQ(tavoMathTransform(image, image, c.op, 0, 0, c.x, nullptr), 1);
        EXPECT_EQ(ReadGrey(image), c.expected) << "operator " << c.op;
    }
    ScopedImage floats(kTavoImageSGL);
    FillGrey(floats, 3, 1, {-10, 5, 30});
    // Pixels outside the range are clamped to its ends first: -10 gives 0 and 30 gives 10. Inside
    // it, 5 is halfway, so the square gives 10 * 0.25 = 2.5 with no rounding in a float image.
    ASSERT_EQ(tavoMathTransform(floats, floats, 3, 0, 10, 1.5f, nullptr), 1);
    EXPECT_EQ(ReadGrey(floats), (std::vector<double>{0, 2.5, 10}));
    EXPECT_EQ(tavoMathTransform(floats, floats, 7, 0, 10, 1.5f, nullptr), 0);
    EXPECT_EQ(TakeError(), kTavoErrorInvalidParameter);
}

TEST_F(Conversion, FillBorderAndCalibration) {
    // The border of 1 pixel is what makes the reads before and after the picture below possible.
    ScopedImage image(kTavoImageU8, 1), mask(kTavoImageU8);
    FillGrey(image, 2, 2, {1, 2, 3, 4});
    FillGrey(mask, 2, 2, {0, 1, 1, 0});
    // The fill value is rounded for an 8-bit image, 7.6 to 8, and goes only where the mask is set.
    ASSERT_EQ(tavoFillImage(image, Grey(7.6f), mask), 1);
    EXPECT_EQ(ReadGrey(image), (std::vector<double>{1, 8, 8, 4}));
    TavoImageInfo info{};
    ASSERT_EQ(tavoGetImageInfo(image, &info), 1);
    EXPECT_EQ(info.imageType, kTavoImageU8);
    EXPECT_EQ(info.width, 2);
    // A line holds the two pixels and a border pixel on each side. Rows must be stepped by
    // pixelsPerLine, not by width.
    ASSERT_GE(info.pixelsPerLine, 4);
    // This points into the image's own memory, so the later border fills can be seen through it.
    // It stays usable because nothing below resizes the image.
    auto* first = static_cast<uint8_t*>(info.firstPixel);
    EXPECT_EQ(first[1], 8);
    EXPECT_EQ(first[info.pixelsPerLine], 8);
    // Copy: the border repeats the edge; mirror reflects about the edge, which here gives the same.
    for (int32_t method : {1, 0}) {
        ASSERT_EQ(tavoFillBorder(image, method), 1);
        // With a stride of s, -s - 1 is the border's top-left corner and 2s + 2 its bottom-right
        // one. They must repeat the nearest corner pixels, 1 and 4.
        EXPECT_EQ(first[-info.pixelsPerLine - 1], 1) << method;
        EXPECT_EQ(first[2 * info.pixelsPerLine + 2], 4) << method;
        EXPECT_EQ(first[-1], 1) << method;
    }
    // Method 2 sets the border to 0, replacing what the earlier methods left there, and keeps the
    // picture itself.
    ASSERT_EQ(tavoFillBorder(image, 2), 1);
    EXPECT_EQ(first[-info.pixelsPerLine - 1], 0);
    EXPECT_EQ(first[0], 1);
    EXPECT_EQ(tavoFillBorder(image, 3), 0);
    EXPECT_EQ(TakeError(), kTavoErrorInvalidParameter);

    int32_t unit = -1;
    float x = 0, y = 0;
    // An image that was never calibrated still answers, with unit 0 and a scale of 1.
    ASSERT_EQ(tavoGetCalibrationInfo(image, &unit, &x, &y), 1);
    EXPECT_EQ(unit, 0);
    EXPECT_EQ(x, 1.0f);
    ASSERT_EQ(tavoSetCalibrationInfo(image, 3, 0.25f, 0.5f), 1);
    ScopedImage copy(kTavoImageU8);
    ASSERT_EQ(tavoDuplicate(copy, image), 1);  // calibration travels with the image
    ASSERT_EQ(tavoGetCalibrationInfo(copy, &unit, &x, &y), 1);
    EXPECT_EQ(unit, 3);
    EXPECT_EQ(x, 0.25f);
    EXPECT_EQ(y, 0.5f);
    // An unknown unit is refused, and so is a step of 0 in the call after it.
    EXPECT_EQ(tavoSetCalibrationInfo(image, 13, 1, 1), 0);
    EXPECT_EQ(TakeError(), kTavoErrorInvalidParameter);
    EXPECT_EQ(tavoSetCalibrationInfo(image, 1, 0, 1), 0);
    EXPECT_EQ(TakeError(), kTavoErrorInvalidParameter);
}

TEST_F(Conversion, CoordinateReferenceFindsOriginAndAngle) {
    // Rows grow downwards, so going from (10, 10) to (20, 0) is 10 to the right and 10 up, an
    // angle of 45 degrees.
    const TavoIntegerPoint twoPoints[] = {{10, 10}, {20, 0}};
    TavoIntegerPoint origin{};
    float angle = -1;
    ASSERT_EQ(tavoCoordinateReference(twoPoints, 1, &origin, &angle), 1);
    EXPECT_EQ(origin.x, 10);
    EXPECT_EQ(origin.y, 10);
    EXPECT_FLOAT_EQ(angle, 45);  // up and to the right on screen is counter-clockwise
    // The first two points give the x axis, the line y = 5. The origin is the foot of the
    // perpendicular from the third point, so (4, 40) drops to (4, 5).
    const TavoIntegerPoint threePoints[] = {{0, 5}, {10, 5}, {4, 40}};
    ASSERT_EQ(tavoCoordinateReference(threePoints, 0, &origin, &angle), 1);
    EXPECT_EQ(origin.x, 4);
    EXPECT_EQ(origin.y, 5);
    EXPECT_FLOAT_EQ(angle, 0);
    // Two equal points give no direction, so there is no angle to report.
    const TavoIntegerPoint same[] = {{3, 3}, {3, 3}};
    EXPECT_EQ(tavoCoordinateReference(same, 1, &origin, &angle), 0);
    EXPECT_EQ(TakeError(), kTavoErrorInvalidParameter);
}

}  // namespace

namespace {

using ColourCasts = LibraryTest;

TEST_F(ColourCasts, GreyThroughEveryColourTypeAndBackRestoresAndColourTypesKeepTheirColours) {
    const int32_t colourTypes[] = {kTavoImageRGB32, kTavoImageHSL32, kTavoImageRGBU64, kTavoImageComplex};
    const std::vector<double> values = {0, 1, 77, 128, 255};
    for (int32_t via : colourTypes) {
        ScopedImage grey(kTavoImageU8), colour(via), back(kTavoImageU8);
        FillGrey(grey, 5, 1, values);
        // The same variable names the type of the image and the target of the cast, so each round
        // goes through one colour type only.
        ASSERT_EQ(tavoCast(colour, grey, via, nullptr, 0), 1) << via;
        ASSERT_EQ(tavoCast(back, colour, kTavoImageU8, nullptr, 0), 1) << via;
        EXPECT_EQ(ReadGrey(back), values) << via;
    }
    // RGB32 to RGBU64 keeps the values; back again restores them.
    ScopedImage rgb(kTavoImageRGB32), wide(kTavoImageRGBU64), again(kTavoImageRGB32);
    const std::vector<uint32_t> pixels = {0x00102030, 0x00FFFFFF, 0x00000001};
    Fill(rgb.image, 3, 1, pixels);
    ASSERT_EQ(tavoCast(wide, rgb, kTavoImageRGBU64, nullptr, 0), 1);
    // Widening copies the number without scaling it to 16 bits: red 0x10 stays 0x10.
    EXPECT_EQ(Read<TavoRGBU64Value>(wide)[0].red, 0x10);
    EXPECT_EQ(Read<TavoRGBU64Value>(wide)[0].blue, 0x30);
    ASSERT_EQ(tavoCast(again, wide, kTavoImageRGB32, nullptr, 0), 1);
    EXPECT_EQ(Read<uint32_t>(again), pixels);
    // A table needs integer grey pixels.
    std::vector<float> table(256, 0);
    EXPECT_EQ(tavoCast(again, rgb, kTavoImageU8, table.data(), 0), 0);
    EXPECT_EQ(TakeError(), kTavoErrorImageTypeNotSupported);
    // The number 8 names no image type here, so the error concerns the type itself and not an
    // unsupported pairing.
    EXPECT_EQ(tavoCast(again, rgb, 8, nullptr, 0), 0);
    EXPECT_EQ(TakeError(), kTavoErrorBadImageType);
}

}  // namespace
