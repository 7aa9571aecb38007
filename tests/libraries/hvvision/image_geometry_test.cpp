// Geometric transforms and the frequency domain.
#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

#include "tests/libraries/hvvision/pictures.h"

namespace {

using Geometry = LibraryTest;
using C = std::complex<float>;

// The tests that loop over this list compare raw bytes, so pixels of 1, 2, 4 and 8 bytes are all
// covered.
const int32_t kEveryType[] = {kTavoImageU8,    kTavoImageI16,    kTavoImageSGL, kTavoImageComplex,
                              kTavoImageRGB32, kTavoImageRGBU64, kTavoImageU16};

// Distinct bytes for every pixel of an image of any type.
void FillPattern(TavoImage* image, int32_t width, int32_t height) {
    int32_t bytes = 0;
    tavoGetBytesPerPixel(image, &bytes);
    int32_t type = -1;
    tavoGetImageType(image, &type);
    std::vector<uint8_t> pixels(static_cast<std::size_t>(width) * height * bytes);
    // As 7 is odd, the low byte repeats only after 256 steps. The largest picture filled here has
    // 4 x 4 x 8 = 128 bytes, so no two of its bytes are equal.
    for (std::size_t k = 0; k < pixels.size(); ++k) pixels[k] = static_cast<uint8_t>(k * 7 + 1);
    // Float pixels get whole numbers below 97, which a float holds exactly, instead of whatever
    // values the byte pattern would spell.
    if (type == kTavoImageSGL || type == kTavoImageComplex) {
        auto* values = reinterpret_cast<float*>(pixels.data());
        for (std::size_t k = 0; k < pixels.size() / 4; ++k) values[k] = static_cast<float>(k % 97);
    }
    // A failed ASSERT leaves only this helper; the test that called it runs on.
    ASSERT_EQ(tavoArrayToImage(image, pixels.data(), width, height), 1);
}

// Every byte of every pixel.
std::vector<uint8_t> Bytes(const TavoImage* image) {
    int32_t bytes = 0, columns = 0, rows = 0;
    tavoGetBytesPerPixel(image, &bytes);
    // The oversized rectangle is clipped to the image, so the columns and rows that come back, not
    // the requested size, give the number of bytes to copy.
    void* block = tavoImageToArray(image, tavoMakeRect(0, 0, 0x7FFFFFFF, 0x7FFFFFFF), &columns, &rows);
    if (block == nullptr) return {};
    const auto* first = static_cast<const uint8_t*>(block);
    std::vector<uint8_t> values(first, first + static_cast<std::size_t>(columns) * rows * bytes);
    // The vector has its own copy by now, so the library's block can be freed here and callers
    // have nothing to release.
    tavoPrivFreeObject(block);
    return values;
}

TEST_F(Geometry, SymmetriesTranspositionAndQuarterTurnsMovePixelsExactly) {
    ScopedImage image(kTavoImageU8), out(kTavoImageU8), again(kTavoImageU8);
    FillGrey(image, 3, 2, {1, 2, 3, 4, 5, 6});
    // The index is the operation number: 0 mirrors left to right, 1 top to bottom, 2 is a half
    // turn, and 3 and 4 reflect in the two diagonals. The last two turn the 3 x 2 picture into 2 x
    // 3.
    const std::vector<double> expected[] = {
        {3, 2, 1, 6, 5, 4}, {4, 5, 6, 1, 2, 3}, {6, 5, 4, 3, 2, 1}, {1, 4, 2, 5, 3, 6}, {6, 3, 5, 2, 4, 1}};
    for (int32_t operation = 0; operation < 5; ++operation) {
        ASSERT_EQ(tavoFlip(out, image, operation), 1);
        EXPECT_EQ(ReadGrey(out), expected[operation]) << operation;
        ASSERT_EQ(tavoFlip(again, out, operation), 1);  // each symmetry is its own inverse
        EXPECT_EQ(ReadGrey(again), ReadGrey(image)) << operation;
    }
    // Source and destination are the same image, and its size changes from 3 x 2 to 2 x 3, so
    // pixels must not be overwritten before they are read.
    ASSERT_EQ(tavoTranspose(image, image), 1);
    EXPECT_EQ(SizeOf(image), 2);
    EXPECT_EQ(ReadGrey(image), expected[3]);
    // Operations run from 0 to 4, so 5 is the first value out of range.
    EXPECT_EQ(tavoFlip(out, image, 5), 0);
    EXPECT_EQ(TakeError(), kTavoErrorInvalidParameter);
    // A quarter turn counter-clockwise: the top row goes to the left column, read upwards.
    FillGrey(image, 3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9});
    // A quarter turn lands each pixel exactly on another, so every interpolation method must give
    // the same unblended values.
    for (int32_t method = 0; method <= 4; ++method) {
        ASSERT_EQ(tavoRotate(out, image, 90, Grey(0), method), 1);
        EXPECT_EQ(ReadGrey(out), (std::vector<double>{3, 6, 9, 2, 5, 8, 1, 4, 7})) << method;
    }
    // Four quarter turns restore every type in place.
    for (int32_t type : kEveryType) {
        // The picture is square because tavoRotate keeps the image size: in any other shape a
        // quarter turn would push pixels out of the frame and four turns could not bring them
        // back.
        ScopedImage picture(type), copy(type);
        FillPattern(picture, 4, 4);
        ASSERT_EQ(tavoDuplicate(copy, picture), 1);
        for (int k = 0; k < 4; ++k) ASSERT_EQ(tavoRotate(picture, picture, 90, Grey(0), 0), 1);
        EXPECT_EQ(Bytes(picture), Bytes(copy)) << type;
    }
}

TEST_F(Geometry, RotationFillsWhatItUncoversAndCanGrowTheImage) {
    ScopedImage image(kTavoImageU8), out(kTavoImageU8);
    FillGrey(image, 4, 2, std::vector<double>(8, 9));
    // The last argument, 0, lets the result take the turned size, so 4 x 2 becomes 2 x 4. The
    // whole result is covered and the fill value 7 must not appear.
    ASSERT_EQ(tavoRotate2(out, image, 90, Grey(7), 0, 0), 1);
    int32_t height = 0;
    EXPECT_EQ(SizeOf(out, &height), 2);
    EXPECT_EQ(height, 4);
    EXPECT_EQ(ReadGrey(out), std::vector<double>(8, 9));
    ASSERT_EQ(tavoRotate(out, image, 90, Grey(7), 0), 1);  // the size is kept: the ends are uncovered
    // The turned picture is 2 wide and 4 high, centred in a frame of 4 x 2. It covers columns 1
    // and 2 of both rows, and columns 0 and 3 get the fill value 7.
    EXPECT_EQ(ReadGrey(out), (std::vector<double>{7, 9, 9, 7, 7, 9, 9, 7}));
    ScopedImage rgb(kTavoImageRGB32), turned(kTavoImageRGB32);
    Fill(rgb.image, 3, 1, std::vector<uint32_t>{0x00FFFFFF, 0x00FFFFFF, 0x00FFFFFF});
    ASSERT_EQ(tavoRotate(turned, rgb, 90, Word(0x00FF0000), 0), 1);
    // Turned, the 3 x 1 row is one pixel wide, so only the middle pixel is covered. The other two
    // must hold the fill colour exactly as given.
    EXPECT_EQ(Read<uint32_t>(turned), (std::vector<uint32_t>{0x00FF0000, 0x00FFFFFF, 0x00FF0000}));
    // The angle is valid; method 5 is refused because methods end at 4.
    EXPECT_EQ(tavoRotate(out, image, 10, Grey(0), 5), 0);
    EXPECT_EQ(TakeError(), kTavoErrorInvalidParameter);
}

TEST_F(Geometry, ShiftMovesRightAndDownAndShiftingBackRestoresTheOverlap) {
    for (int32_t type : kEveryType) {
        ScopedImage image(type), out(type), back(type);
        FillPattern(image, 4, 3);
        ASSERT_EQ(tavoShift(out, image, 1, 2, Grey(0)), 1);
        // The first shift keeps only x 0 to 2 of row 0, now at x 1 to 3 of row 2. Shifting back
        // returns those three pixels, and the fill takes the other nine.
        ASSERT_EQ(tavoShift(back, out, -1, -2, Grey(0)), 1);
        int32_t bytes = 0;
        tavoGetBytesPerPixel(image, &bytes);
        const auto original = Bytes(image), restored = Bytes(back);
        // The pixel at (0, 0) went to (1, 2) and came back; the last column and rows were lost.
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x)
                for (int b = 0; b < bytes; ++b) {
                    // Pixels are packed row by row, four to a row, and b picks a byte within the
                    // pixel. The fill is therefore checked as zero bytes in colour and complex
                    // types too.
                    const std::size_t at = (static_cast<std::size_t>(y) * 4 + x) * bytes + b;
                    EXPECT_EQ(restored[at], x < 3 && y < 1 ? original[at] : 0) << type << " at " << x << "," << y;
                }
    }
    ScopedImage image(kTavoImageU8);
    FillGrey(image, 3, 1, {1, 2, 3});
    // In place, a plain copy from left to right would smear the first pixel into 9, 1, 1. The
    // expected 9, 1, 2 shows that each pixel is read before it is overwritten.
    ASSERT_EQ(tavoShift(image, image, 1, 0, Grey(9)), 1);
    EXPECT_EQ(ReadGrey(image), (std::vector<double>{9, 1, 2}));
}

TEST_F(Geometry, ResampleScaleAndUnwrap) {
    ScopedImage image(kTavoImageU8), out(kTavoImageU8);
    FillGrey(image, 4, 2, {10, 20, 30, 40, 50, 60, 70, 80});
    // Width and height double with method 0, so each pixel becomes a 2 x 2 block: results 0 and 1
    // both come from the 10, and result 31, the last, from the 80.
    ASSERT_EQ(tavoResample(out, image, 8, 4, 0, tavoMakeRect(0, 0, 0x7FFFFFFF, 0x7FFFFFFF)), 1);
    EXPECT_EQ(ReadGrey(out)[0], 10);
    EXPECT_EQ(ReadGrey(out)[1], 10);
    EXPECT_EQ(ReadGrey(out)[31], 80);
    for (int32_t method = 0; method <= 4; ++method) {
        // The same size: every interpolation gives the pixels back; half the size with bilinear averages.
        ASSERT_EQ(tavoResample(out, image, 4, 2, method, tavoMakeRect(0, 0, 2, 4)), 1);
        EXPECT_EQ(ReadGrey(out), ReadGrey(image)) << method;
    }
    // Each result averages a 2 x 2 block: (10 + 20 + 50 + 60) / 4 = 35 and (30 + 40 + 70 + 80) / 4
    // = 55.
    ASSERT_EQ(tavoResample(out, image, 2, 1, 1, tavoMakeRect(0, 0, 2, 4)), 1);
    EXPECT_EQ(ReadGrey(out), (std::vector<double>{35, 55}));
    // The rectangle is given as top, left, height, width. From row 1, column 2, only one row of
    // two pixels lies inside the image, which is already the requested 2 x 1.
    ASSERT_EQ(tavoResample(out, image, 2, 1, 0, tavoMakeRect(1, 2, 5, 5)), 1);  // clipped to the image
    EXPECT_EQ(ReadGrey(out), (std::vector<double>{70, 80}));

    // Mode 1 shrinks by whole factors and picks pixels without averaging: every second column
    // gives 10 and 30 from the first row, where averages would be 15 and 35.
    ASSERT_EQ(tavoScale(out, image, 2, 1, 1, tavoMakeRect(0, 0, 0x7FFFFFFF, 0x7FFFFFFF)), 1);
    EXPECT_EQ(ReadGrey(out), (std::vector<double>{10, 30, 50, 70}));
    // Mode 0 enlarges. The rectangle takes only the top row, 10 and 30, of the 2 x 2 image, and
    // each pixel grows to 2 x 2, with source and destination the same image.
    ASSERT_EQ(tavoScale(out, out, 2, 2, 0, tavoMakeRect(0, 0, 1, 2)), 1);
    EXPECT_EQ(ReadGrey(out), (std::vector<double>{10, 10, 30, 30, 10, 10, 30, 30}));
    EXPECT_EQ(tavoScale(out, image, 0, 1, 1, tavoMakeRect(0, 0, 2, 2)), 0);
    EXPECT_EQ(TakeError(), kTavoErrorInvalidParameter);

    // A ring of value 200 on the right, 100 on the left, unwraps from its right into a strip of 200.
    ScopedImage ring(kTavoImageU8), strip(kTavoImageU8);
    // The ring reaches from radius 6 to 24, wider than the 10 to 20 that is unwrapped, so
    // interpolation at the edges does not mix in the black around it.
    std::vector<double> pixels(60 * 60, 0);
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 60; ++x) {
            const double r = std::hypot(x - 30.0, y - 30.0);
            pixels[y * 60 + x] = r >= 6 && r <= 24 ? (x >= 33 ? 200 : 100) : 0;
        }
    FillGrey(ring, 60, 60, pixels);
    // The angles run from 300 through 0 to 60 degrees. The leftmost point of that sector is at x =
    // 30 + 10 * cos 60 = 35, clear of the change from 100 to 200 at x = 33.
    const TavoAnnulus annulus{{30, 30}, 10, 20, 300, 60};  // the right third, bottom to top
    for (int32_t method : {0, 1, 2}) {
        ASSERT_EQ(tavoPrivUnwrapAnnulus(ring, strip, &annulus, 0, method), 1);
        int32_t height = 0;
        const int32_t width = SizeOf(strip, &height);
        // The strip is as high as the ring is thick, 20 - 10 = 10, and as wide as the outer arc: a
        // third of the circle of radius 20 is 41.9, rounded to 42.
        EXPECT_EQ(height, 10);
        EXPECT_EQ(width, static_cast<int32_t>(std::lround(20 * 2 * std::numbers::pi / 3)));
        const auto values = ReadGrey(strip);
        // ASSERT stops at the first wrong pixel, so a bad strip does not report up to 420
        // failures.
        for (std::size_t k = 0; k < values.size(); ++k) ASSERT_EQ(values[k], 200) << method << " at " << k;
    }
    // The inner radius, 20, is larger than the outer one, 10, which must be refused.
    const TavoAnnulus bad{{30, 30}, 20, 10, 0, 0};
    EXPECT_EQ(tavoPrivUnwrapAnnulus(ring, strip, &bad, 0, 0), 0);
    EXPECT_EQ(TakeError(), kTavoErrorInvalidParameter);
}

TEST_F(Geometry, ViewThreeDDrawsOnABackground) {
    ScopedImage image(kTavoImageU8), view(kTavoImageU8);
    std::vector<double> pixels(16 * 16, 0);
    // One bright pixel on black makes a single peak, so any 255 in the view comes from it.
    pixels[8 * 16 + 8] = 255;
    FillGrey(image, 16, 16, pixels);
    const TavoView3DOptions options{2, 64, 0, 30, 30, 20, 85, 2};
    ASSERT_EQ(tavoView3D(view, image, &options), 1);
    int32_t height = 0;
    const int32_t width = SizeOf(view, &height);
    // Size and peak are checked with lower limits only, so small changes in how the surface is
    // drawn do not break the test.
    EXPECT_GT(width, 40);
    EXPECT_GT(height, 64);
    const auto values = ReadGrey(view);
    EXPECT_EQ(values[0], 85);  // the border is background
    EXPECT_GT(std::count(values.begin(), values.end(), 255.0), 20);
    TavoView3DOptions bad = options;
    // Only the direction differs from the options accepted above, so the refusal must come from
    // it.
    bad.direction = 4;
    EXPECT_EQ(tavoView3D(view, image, &bad), 0);
    EXPECT_EQ(TakeError(), kTavoErrorInvalidParameter);
}

TEST_F(Geometry, FourierTransformsOfAnySizeRestoreTheirSource) {
    // The sizes are powers of two, two odd lengths, and a single column of prime length, so a
    // transform that handles only powers of two would fail.
    for (auto [width, height] : {std::pair{8, 4}, std::pair{7, 5}, std::pair{1, 13}}) {
        ScopedImage image(kTavoImageI16), spectrum(kTavoImageComplex), back(kTavoImageI16);
        std::vector<double> values;
        for (int k = 0; k < width * height; ++k) values.push_back((k * 37) % 23 - 11);
        FillGrey(image, width, height, values);
        ASSERT_EQ(tavoFFT(spectrum, image), 1);
        // The zero frequency holds the sum.
        double sum = 0;
        for (double v : values) sum += v;
        // The zero frequency equals the plain sum, so the forward transform does not scale, and
        // the division by the number of pixels falls to the inverse.
        EXPECT_NEAR(Read<C>(spectrum)[0].real(), sum, 1e-3);
        ASSERT_EQ(tavoInverseFFT(back, spectrum), 1);
        // The comparison is exact because the result is stored as integers. A value such as 4.9999
        // must be rounded to 5, since cutting it off would give 4.
        EXPECT_EQ(ReadGrey(back), values) << width << " x " << height;
        // In place on a complex image, there and back.
        ASSERT_EQ(tavoFFT(spectrum, spectrum), 1);
        // The spectrum itself was transformed again, so the inverse must return the first
        // spectrum, which is compared with a fresh transform of the image.
        ASSERT_EQ(tavoInverseFFT(spectrum, spectrum), 1);
        ScopedImage again(kTavoImageComplex);
        ASSERT_EQ(tavoFFT(again, image), 1);
        const auto a = Read<C>(spectrum), b = Read<C>(again);
        for (std::size_t k = 0; k < a.size(); ++k) EXPECT_NEAR(std::abs(a[k] - b[k]), 0, 1e-3);
    }
    // A constant image has only the zero frequency.
    ScopedImage flat(kTavoImageU8), spectrum(kTavoImageComplex);
    FillGrey(flat, 4, 4, std::vector<double>(16, 2));
    ASSERT_EQ(tavoFFT(spectrum, flat), 1);
    const auto s = Read<C>(spectrum);
    // Sixteen pixels of value 2 sum to 32, and with no variation the other frequencies are zero
    // apart from rounding.
    EXPECT_EQ(s[0], C(32, 0));
    for (std::size_t k = 1; k < s.size(); ++k) EXPECT_NEAR(std::abs(s[k]), 0, 1e-4);
    // The inverse takes a complex source only, so a U8 image is refused with an error code of its
    // own.
    EXPECT_EQ(tavoInverseFFT(flat, flat), 0);
    EXPECT_EQ(TakeError(), kTavoErrorComplexExpected);
}

TEST_F(Geometry, ComplexPlanesFiltersAndFrequencyFlips) {
    ScopedImage image(kTavoImageComplex), out(kTavoImageComplex), plane(kTavoImageSGL);
    Fill(image.image, 2, 1, std::vector<C>{{3, 4}, {0, -2}});
    // The index is the plane number: 0 real, 1 imaginary, 2 magnitude, 3 phase in radians. The
    // pixel 3 + 4i has magnitude 5, and -2i has magnitude 2 and phase -pi/2.
    const std::vector<double> planes[] = {{3, 0}, {4, -2}, {5, 2}, {std::atan2(4.0, 3.0), -std::numbers::pi / 2}};
    for (int32_t p = 0; p < 4; ++p) {
        ASSERT_EQ(tavoExtractComplexPlane(plane, image, p), 1);
        const auto values = ReadGrey(plane);
        for (int k = 0; k < 2; ++k) EXPECT_NEAR(values[k], planes[p][k], 1e-6) << p;
        // Putting a plane back unchanged keeps the image; the array functions read the same plane.
        ASSERT_EQ(tavoReplaceComplexPlane(out, image, plane, p), 1);
        // Replacing magnitude or phase rebuilds the pixel from both, which costs some rounding,
        // hence a wider tolerance here than for the planes themselves.
        const auto kept = Read<C>(out);
        EXPECT_NEAR(std::abs(kept[0] - C(3, 4)), 0, 1e-5) << p;
        int32_t columns = 0, rows = 0;
        float* block = tavoComplexPlaneToArray(image, p, tavoMakeRect(0, 0, 1, 2), &columns, &rows);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(columns, 2);
        EXPECT_NEAR(block[1], planes[p][1], 1e-6);
        tavoPrivFreeObject(block);
    }
    // A new magnitude keeps the phase.
    const float magnitudes[] = {10, 1};
    // Plane 2 is the magnitude. Going from 5 to 10 doubles 3 + 4i to 6 + 8i, and going from 2 to 1
    // halves -2i to -i.
    ASSERT_EQ(tavoArrayToComplexPlane(out, image, magnitudes, 2), 1);
    const auto scaled = Read<C>(out);
    EXPECT_NEAR(std::abs(scaled[0] - C(6, 8)), 0, 1e-5);
    EXPECT_NEAR(std::abs(scaled[1] - C(0, -1)), 0, 1e-5);
    ASSERT_EQ(tavoConjugate(out, image), 1);
    EXPECT_EQ(Read<C>(out), (std::vector<C>{{3, -4}, {0, 2}}));
    EXPECT_EQ(tavoExtractComplexPlane(plane, image, 4), 0);
    EXPECT_EQ(TakeError(), kTavoErrorBadComplexPlane);

    // Flipping moves the zero frequency to the centre and back.
    ScopedImage spectrum(kTavoImageComplex), flipped(kTavoImageComplex);
    // Each pixel holds its own index, so a value in the flipped image tells where it came from: 0
    // goes to index 10, the centre of 4 x 4, and 10 goes to index 0.
    std::vector<C> values(16);
    for (int k = 0; k < 16; ++k) values[k] = C(static_cast<float>(k), 0);
    Fill(spectrum.image, 4, 4, values);
    ASSERT_EQ(tavoFlipFrequencies(flipped, spectrum), 1);
    EXPECT_EQ(Read<C>(flipped)[2 * 4 + 2], C(0, 0));
    EXPECT_EQ(Read<C>(flipped)[0], C(10, 0));
    // With even sizes the shift is half the image, so a second flip, done here in place, undoes
    // the first.
    ASSERT_EQ(tavoFlipFrequencies(flipped, flipped), 1);
    EXPECT_EQ(Read<C>(flipped), values);

    // Low pass keeps the zero frequency whole and takes the highest away; high pass the other way round.
    ScopedImage kept(kTavoImageComplex);
    // With every pixel 1, the result is the factor that was applied. Index 0 is the zero
    // frequency, and row 2, column 2 is the highest one in a 4 x 4 spectrum.
    std::vector<C> ones(16, C(1, 0));
    Fill(spectrum.image, 4, 4, ones);
    ASSERT_EQ(tavoAttenuate(kept, spectrum, 0), 1);
    EXPECT_EQ(Read<C>(kept)[0], C(1, 0));
    EXPECT_EQ(Read<C>(kept)[2 * 4 + 2], C(0, 0));
    ASSERT_EQ(tavoAttenuate(kept, spectrum, 1), 1);
    EXPECT_EQ(Read<C>(kept)[0], C(0, 0));
    EXPECT_EQ(Read<C>(kept)[2 * 4 + 2], C(1, 0));
    // The limit is 0.4 * 2.83 = 1.13. Index 1 lies at distance 1 and stays; index 5, one row down
    // and one column across, lies at 1.41 and goes.
    ASSERT_EQ(tavoTruncate(kept, spectrum, 0, 40), 1);  // keeps distances up to 40 percent of 2.83
    const auto truncated = Read<C>(kept);
    EXPECT_EQ(truncated[0], C(1, 0));
    EXPECT_EQ(truncated[1], C(1, 0));
    EXPECT_EQ(truncated[5], C(0, 0));
    // The high pass with the same limit keeps exactly what the low pass removed.
    ASSERT_EQ(tavoTruncate(kept, spectrum, 1, 40), 1);
    EXPECT_EQ(Read<C>(kept)[1], C(0, 0));
    EXPECT_EQ(Read<C>(kept)[5], C(1, 0));
}

}  // namespace
