// Spatial filters, kernels, edges, Canny and correlation, on pictures worked out by hand.
#include <algorithm>
#include <cmath>

#include "tests/libraries/hvvision/pictures.h"

namespace {

using Filters = LibraryTest;

// The nine values are all different, so each expected row shows which rank was taken. At index 1
// the window is 5, 1, 9, sorted 1, 5, 9: rank 0 gives 1, rank 1 gives 5 and rank 2 gives 9.
TEST_F(Filters, RankFiltersTakeTheRankedValueOfEachNeighbourhood) {
    const std::vector<double> values = {5, 1, 9, 3, 7, 2, 8, 6, 4};  // one row
    for (int32_t type : kGreyTypes) {
        ScopedImage image(type), out(type);
        FillGrey(image, 9, 1, values);
        // 3 x 1 windows, the edge pixel repeated outward.
        ASSERT_EQ(tavoNthOrderFilter(out, image, 3, 1, 0, nullptr), 1);
        EXPECT_EQ(ReadGrey(out), (std::vector<double>{1, 1, 1, 3, 2, 2, 2, 4, 4})) << type;
        ASSERT_EQ(tavoNthOrderFilter(out, image, 3, 1, 2, nullptr), 1);
        EXPECT_EQ(ReadGrey(out), (std::vector<double>{5, 9, 9, 9, 7, 8, 8, 8, 6})) << type;
        // Rank 1 is the middle of three, so this row must equal the one the median filter gives
        // below.
        ASSERT_EQ(tavoNthOrderFilter(out, image, 3, 1, 1, nullptr), 1);
        EXPECT_EQ(ReadGrey(out), (std::vector<double>{5, 5, 3, 7, 3, 7, 6, 6, 4})) << type;
        ASSERT_EQ(tavoMedianFilter(out, image, 3, 1, nullptr), 1);
        EXPECT_EQ(ReadGrey(out), (std::vector<double>{5, 5, 3, 7, 3, 7, 6, 6, 4})) << type;
        // Ranks count from 0, so a window of three pixels ends at rank 2 and rank 3 is refused.
        EXPECT_EQ(tavoNthOrderFilter(out, image, 3, 1, 3, nullptr), 0);
        EXPECT_EQ(TakeError(), kTavoErrorInvalidParameter);
        // A window of even width has no centre pixel and is refused.
        EXPECT_EQ(tavoMedianFilter(out, image, 2, 1, nullptr), 0);
        EXPECT_EQ(TakeError(), kTavoErrorInvalidParameter);
    }
    // A 5 x 5 median removes an impulse, in place as out of place, and a mask keeps the outside.
    for (int32_t type : kGreyTypes) {
        ScopedImage image(type), apart(type), mask(kTavoImageU8);
        std::vector<double> flat(49, 10);
        // Index 24 is row 3, column 3, the centre of the 7 x 7 picture. A 5 x 5 window holds 25
        // values, at most one of them 200, so the middle value is 10 everywhere.
        flat[24] = 200;
        FillGrey(image, 7, 7, flat);
        ASSERT_EQ(tavoMedianFilter(apart, image, 5, 5, nullptr), 1);
        EXPECT_EQ(ReadGrey(apart), std::vector<double>(49, 10)) << type;
        std::vector<double> inside(49, 1);
        inside[24] = 0;
        FillGrey(mask, 7, 7, inside);
        // The mask is zero at the impulse alone, so that pixel keeps its 200 while the others are
        // filtered to the 10 they already had. The result therefore equals the input, though
        // source and destination are the same image.
        ASSERT_EQ(tavoMedianFilter(image, image, 5, 5, mask), 1);
        EXPECT_EQ(ReadGrey(image), flat) << type;
    }
}

TEST_F(Filters, ConvolutionAppliesTheKernelAsWrittenWithItsDividerAndBorder) {
    const float box[] = {1, 1, 1, 1, 1, 1, 1, 1, 1};
    const float right[] = {0, 0, 1};  // each pixel takes its right neighbour
    for (int32_t type : kGreyTypes) {
        ScopedImage image(type), out(type);
        FillGrey(image, 3, 3, {9, 0, 0, 0, 0, 0, 0, 0, 9});
        // Outside pixels count as 0 here. The top left window sums to 9 and gives 9 / 9 = 1; the
        // centre window holds both nines and gives 18 / 9 = 2.
        ASSERT_EQ(tavoPrivConvolute(out, image, box, 3, 3, 9, 2, nullptr), 1);  // clear border
        EXPECT_EQ(ReadGrey(out), (std::vector<double>{1, 1, 0, 1, 2, 1, 0, 1, 1})) << type;
        // With the border copied, the corner 9 fills four cells of its own window: 36 / 9 = 4. Its
        // neighbour to the right sees it twice: 18 / 9 = 2.
        ASSERT_EQ(tavoPrivConvolute(out, image, box, 3, 3, 9, 1, nullptr), 1);  // copy border
        EXPECT_EQ(ReadGrey(out), (std::vector<double>{4, 2, 0, 2, 2, 2, 0, 2, 4})) << type;
        // The kernel is not flipped: its 1 on the right fetches the right neighbour, so the last
        // row 0, 0, 9 becomes 0, 9, 9, the final 9 coming from the copied border. A flipped kernel
        // would give 0, 0, 0 in that row.
        ASSERT_EQ(tavoPrivConvolute(out, image, right, 3, 1, 0, 1, nullptr), 1);  // divider 0 means 1
        EXPECT_EQ(ReadGrey(out), (std::vector<double>{0, 0, 0, 0, 0, 0, 0, 9, 9})) << type;
        // Mirroring repeats the edge pixel itself first, so for a border one pixel wide it agrees
        // with copying, and the result of the previous call serves as the expected one. This call
        // overwrites the source, so it has to follow the others that read it.
        ASSERT_EQ(tavoPrivConvolute(image, image, right, 3, 1, 1, 0, nullptr), 1);  // in place, mirror
        EXPECT_EQ(ReadGrey(image), ReadGrey(out)) << type;
        // Border modes 0, 1 and 2 are used above; 3 is outside them and is refused.
        EXPECT_EQ(tavoPrivConvolute(out, image, box, 3, 3, 1, 3, nullptr), 0);
        EXPECT_EQ(TakeError(), kTavoErrorInvalidParameter);
    }
    // Saturation of a U8 result; a gradient kernel of the library finds a rising edge.
    const float* prewitt = tavoGetKernel(0, 3, 0);
    ASSERT_NE(prewitt, nullptr);
    EXPECT_EQ(std::vector<float>(prewitt, prewitt + 9), (std::vector<float>{-1, 0, 1, -1, 0, 1, -1, 0, 1}));
    // The last argument turns the kernel: with 0 the positive side is on the right, with 2 it is
    // at the top.
    const float* up = tavoGetKernel(0, 3, 2);
    EXPECT_EQ(std::vector<float>(up, up + 9), (std::vector<float>{1, 1, 1, 0, 0, 0, -1, -1, -1}));
    const float* gauss = tavoGetKernel(3, 3, 0);
    EXPECT_EQ(std::vector<float>(gauss, gauss + 9), (std::vector<float>{1, 2, 1, 2, 4, 2, 1, 2, 1}));
    // An unknown kernel family gives a null pointer and sets the error, so a caller must test the
    // pointer before reading coefficients.
    EXPECT_EQ(tavoGetKernel(4, 3, 0), nullptr);
    EXPECT_EQ(TakeError(), kTavoErrorInvalidParameter);
    ScopedImage step(kTavoImageU8), edges(kTavoImageU8);
    FillGrey(step, 4, 1, {0, 0, 100, 100});
    // The picture has one row, and the copied border supplies the rows above and below. At x = 1
    // the sum is 3 * (100 - 0) = 300, which U8 holds as 255; at both ends the two sides are equal
    // and give 0.
    ASSERT_EQ(tavoPrivConvolute(edges, step, prewitt, 3, 3, 1, 1, nullptr), 1);
    EXPECT_EQ(ReadGrey(edges), (std::vector<double>{0, 255, 255, 0}));  // 300 saturates; falling is 0
}

TEST_F(Filters, LowPassReplacesOnlyPixelsFarFromTheirNeighbourhoodMean) {
    ScopedImage image(kTavoImageU8), out(kTavoImageU8);
    // The centre is 79.8 away from its mean of 20.2 and is replaced. The tolerance is a share of
    // the mean: for the last pixel 50 percent of 20.9 is 10.4, more than its distance of 8.9,
    // whereas half of the pixel's own value would be only 6.
    FillGrey(image, 3, 3, {10, 10, 10, 10, 100, 10, 10, 10, 12});
    ASSERT_EQ(tavoLowPass(out, image, 3, 3, 50, nullptr), 1);
    const auto values = ReadGrey(out);
    EXPECT_EQ(values[4], 20);  // the mean of the nine, 20.2
    EXPECT_EQ(values[8], 12);  // 8.9 from its mean of 20.9: within 50 percent
    EXPECT_EQ(tavoLowPass(out, image, 3, 3, -1, nullptr), 0);
    EXPECT_EQ(TakeError(), kTavoErrorInvalidParameter);
}

TEST_F(Filters, EdgeFiltersMeasureAStepAndCannyMarksItsOutline) {
    struct Case {
        int32_t method;
        std::vector<double> expected;  // across the step 0, 0, 0, 60, 60, 60 of every row
    };
    // The expected figures follow from the step of 60: three rows of it make 180 for method 2,
    // rows weighted 1, 2, 1 make 240 for method 5, and two diagonal differences of 60 combine to
    // 60 * sqrt(2) for method 3. Method 4 is tested separately below.
    const Case cases[] = {{0, {0, 0, 0, 60, 0, 0}},  // with the left neighbour
                          {1, {0, 0, 60, 0, 0, 0}},  // with the right neighbour
                          {2, {0, 0, 180, 180, 0, 0}},
                          {3, {0, 0, 60 * std::sqrt(2.0), 0, 0, 0}},
                          {5, {0, 0, 240, 240, 0, 0}}};
    for (const Case& c : cases) {
        // A float image keeps 84.85 and would keep a negative difference, where an integer type
        // would round or clip them.
        ScopedImage image(kTavoImageSGL), out(kTavoImageSGL);
        std::vector<double> pixels;
        for (int y = 0; y < 3; ++y)
            for (double v : {0, 0, 0, 60, 60, 60}) pixels.push_back(v);
        FillGrey(image, 6, 3, pixels);
        ASSERT_EQ(tavoPrivEdgeFilter(out, image, c.method, 0, nullptr), 1);
        const auto values = ReadGrey(out);
        // Only the middle row is compared, because its 3 x 3 windows have real pixels above and
        // below.
        for (int x = 0; x < 6; ++x) EXPECT_NEAR(values[6 + x], c.expected[x], 1e-3) << c.method << " at " << x;
    }
    ScopedImage image(kTavoImageU8), out(kTavoImageU8);
    // The first window holds 0, 0, 30 in each of its rows: mean 10, variance (100 + 100 + 400) / 3
    // = 200, deviation 14.1. The last window holds only 30 and deviates by 0.
    FillGrey(image, 3, 1, {0, 30, 30});
    ASSERT_EQ(tavoPrivEdgeFilter(out, image, 4, 0, nullptr), 1);  // sigma: 30 sqrt(2) / 3 = 14.1
    EXPECT_EQ(ReadGrey(out), (std::vector<double>{14, 14, 0}));
    // A threshold of 15 lies above the largest deviation, 14.1, so nothing is left.
    ASSERT_EQ(tavoPrivEdgeFilter(out, image, 4, 15, nullptr), 1);
    EXPECT_EQ(ReadGrey(out), (std::vector<double>{0, 0, 0}));

    // A bright square: Canny's edges lie on its outline, none far inside or outside.
    ScopedImage square(kTavoImageU8), edges(kTavoImageU8);
    std::vector<double> pixels(40 * 40, 0);
    for (int y = 10; y < 30; ++y)
        for (int x = 10; x < 30; ++x) pixels[y * 40 + x] = 200;
    FillGrey(square, 40, 40, pixels);
    const TavoCannyOptions options{1.0f, 0.7f, 0.2f, 9};  // the high threshold is the larger
    ASSERT_EQ(tavoCannyEdgeFilter(edges, square, &options), 1);
    const auto marks = ReadGrey(edges);
    int onOutline = 0, elsewhere = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) {
            // Edge pixels are marked with 1, not 255, and the rest are 0.
            if (marks[y * 40 + x] == 0) continue;
            EXPECT_EQ(marks[y * 40 + x], 1);
            // The square covers 10 to 29 in both directions, so its outline runs through rows and
            // columns 10 and 29. Two pixels either way are allowed because smoothing may shift an
            // edge and round the corners.
            const bool nearOutline = ((x >= 8 && x <= 31) && (std::abs(y - 10) <= 2 || std::abs(y - 29) <= 2)) ||
                                     ((y >= 8 && y <= 31) && (std::abs(x - 10) <= 2 || std::abs(x - 29) <= 2));
            (nearOutline ? onOutline : elsewhere) += 1;
        }
    // The outline has 4 * 20 - 4 = 76 pixels. More than 60 marks are asked for, which leaves room
    // for gaps at the corners.
    EXPECT_GT(onOutline, 60);
    EXPECT_EQ(elsewhere, 0);
    const TavoCannyOptions even{1.0f, 0.2f, 0.7f, 8};
    EXPECT_EQ(tavoCannyEdgeFilter(edges, square, &even), 0);
    EXPECT_EQ(TakeError(), kTavoErrorInvalidParameter);
}

TEST_F(Filters, CorrelationPeaksWhereThePatternLies) {
    // The scores start as a U8 image on purpose: the call has to turn the destination into a float
    // image, as the type check below confirms.
    ScopedImage image(kTavoImageU8), pattern(kTavoImageU8), scores(kTavoImageU8);
    std::vector<double> pixels(20 * 10, 10);
    const std::vector<double> patch = {10, 200, 10, 200, 10, 200, 10, 200, 10};
    // The patch has its top left pixel at x = 12, y = 4, so its centre is at x = 13, y = 5, index
    // 5 * 20 + 13 = 113.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) pixels[(4 + y) * 20 + 12 + x] = patch[y * 3 + x];
    FillGrey(image, 20, 10, pixels);
    FillGrey(pattern, 3, 3, patch);
    // The rectangle is given as top, left, height, width. One that reaches beyond the image is cut
    // to it, so the scores are as large as the image, 20 wide.
    ASSERT_EQ(tavoCorrelate(scores, image, pattern, tavoMakeRect(0, 0, 0x7FFFFFFF, 0x7FFFFFFF)), 1);
    int32_t type = -1, height = 0;
    tavoGetImageType(scores, &type);
    EXPECT_EQ(type, kTavoImageSGL);
    EXPECT_EQ(SizeOf(scores, &height), 20);
    const auto values = ReadGrey(scores);
    const auto best = std::max_element(values.begin(), values.end()) - values.begin();
    EXPECT_EQ(best, 5 * 20 + 13);  // the pattern's centre
    // Scores are normalised: an exact copy of the pattern scores 1, whatever its grey values.
    EXPECT_NEAR(values[static_cast<std::size_t>(best)], 1.0, 1e-5);
    // A part of the image gives a part of the scores.
    ASSERT_EQ(tavoCorrelate(scores, image, pattern, tavoMakeRect(4, 12, 3, 4)), 1);
    EXPECT_EQ(SizeOf(scores, &height), 4);
    EXPECT_EQ(height, 3);
    EXPECT_NEAR(ReadGrey(scores)[1 * 4 + 1], 1.0, 1e-5);
    // With the arguments exchanged, a 20 x 10 pattern cannot fit into a 3 x 3 image, and the call
    // fails.
    EXPECT_EQ(tavoCorrelate(scores, pattern, image, tavoMakeRect(0, 0, 5, 5)), 0);
    EXPECT_EQ(TakeError(), kTavoErrorImageSizesDiffer);
}

}  // namespace

namespace {

using FilterLaws = LibraryTest;

// Each filter with its usual arguments, and with a mask.
struct Filter {
    const char* name;
    // The common signature lets the tests below run any filter the same way. The lambdas in the
    // table must capture nothing, or they would not convert to this plain function pointer.
    int32_t (*run)(TavoImage* destination, const TavoImage* source, const TavoImage* mask);
};

// The coefficients add up to 1, so with a divider of 1 flat areas keep their value.
const float kSharpen[] = {0, -1, 0, -1, 5, -1, 0, -1, 0};

// An entry added here is put through the in-place, mask, colour and empty image checks below, so
// it must accept every type in kGreyTypes and a null mask.
const Filter kFilters[] = {
    {"low pass", [](TavoImage* d, const TavoImage* s, const TavoImage* m) { return tavoLowPass(d, s, 3, 3, 10, m); }},
    {"nth order",
     [](TavoImage* d, const TavoImage* s, const TavoImage* m) { return tavoNthOrderFilter(d, s, 3, 5, 4, m); }},
    {"median", [](TavoImage* d, const TavoImage* s, const TavoImage* m) { return tavoMedianFilter(d, s, 5, 5, m); }},
    {"convolute", [](TavoImage* d, const TavoImage* s,
                     const TavoImage* m) { return tavoPrivConvolute(d, s, kSharpen, 3, 3, 1, 0, m); }},
    {"sobel", [](TavoImage* d, const TavoImage* s, const TavoImage* m) { return tavoPrivEdgeFilter(d, s, 5, 0, m); }},
    {"sigma", [](TavoImage* d, const TavoImage* s, const TavoImage* m) { return tavoPrivEdgeFilter(d, s, 4, 0, m); }},
};

TEST_F(FilterLaws, InPlaceEqualsOutOfPlaceAndAnEmptyMaskChangesNothing) {
    for (int32_t type : kGreyTypes) {
        for (const Filter& filter : kFilters) {
            std::vector<double> values;
            // 53 leaves 12 on division by 41, so the values run 0, 12, 24, 36, 7 and so on, within
            // 0 to 40. Neighbours always differ, and 8 x 7 is not square, so exchanged sides would
            // show.
            for (int k = 0; k < 8 * 7; ++k) values.push_back((k * 53) % 41);
            ScopedImage image(type), apart(type), none(kTavoImageU8), half(kTavoImageU8), masked(type);
            FillGrey(image, 8, 7, values);
            ASSERT_EQ(filter.run(apart, image, nullptr), 1) << filter.name;
            FillGrey(none, 8, 7, std::vector<double>(56, 0));
            // A mask of zeros is not the same as no mask: it selects no pixel, so the source must
            // come out unchanged, whereas a null mask selects them all.
            ASSERT_EQ(filter.run(masked, image, none), 1) << filter.name;
            EXPECT_EQ(ReadGrey(masked), values) << filter.name << " type " << type;
            // Inside a mask of the left half the result is the filter's, outside the source's.
            std::vector<double> left(56, 0);
            for (int y = 0; y < 7; ++y)
                for (int x = 0; x < 4; ++x) left[y * 8 + x] = 1;
            FillGrey(half, 8, 7, left);
            ASSERT_EQ(filter.run(masked, image, half), 1) << filter.name;
            const auto filtered = ReadGrey(apart), partly = ReadGrey(masked);
            for (std::size_t k = 0; k < values.size(); ++k)
                EXPECT_EQ(partly[k], left[k] != 0 ? filtered[k] : values[k]) << filter.name << " at " << k;
            // The in-place run comes last because it overwrites the source that the earlier runs
            // read.
            ASSERT_EQ(filter.run(image, image, nullptr), 1) << filter.name;
            EXPECT_EQ(ReadGrey(image), filtered) << filter.name << " type " << type;
        }
    }
    // The images are left empty, but empty grey images are accepted in the next test, so the
    // refusal here is due to the colour type alone.
    ScopedImage colour(kTavoImageRGB32), out(kTavoImageRGB32);
    for (const Filter& filter : kFilters) {
        EXPECT_EQ(filter.run(out, colour, nullptr), 0) << filter.name;
        EXPECT_EQ(TakeError(), kTavoErrorImageTypeNotSupported) << filter.name;
    }
}

TEST_F(FilterLaws, EmptyImagesGiveEmptyResults) {
    for (int32_t type : kGreyTypes) {
        for (const Filter& filter : kFilters) {
            ScopedImage empty(type), out(type);
            ASSERT_EQ(filter.run(out, empty, nullptr), 1) << filter.name;
            EXPECT_EQ(SizeOf(out), 0);
        }
        ScopedImage empty(type), out(type);
        // Starting at -1 shows that the library writes the 0 itself.
        int32_t count = -1;
        // Labelling, morphology, hole filling and skeletons are run only on the integer types.
        if (type != kTavoImageSGL) {
            EXPECT_EQ(tavoLabel(out, empty, 1, &count), 1);
            EXPECT_EQ(count, 0);
            EXPECT_EQ(tavoMorphology(out, empty, 8, nullptr), 1);
            EXPECT_EQ(tavoFillHoles(out, empty, 1), 1);
            EXPECT_EQ(tavoSkeleton(out, empty, 0), 1);
        }
        EXPECT_EQ(tavoFFT(out, empty), 1);
        EXPECT_EQ(tavoRotate(out, empty, 30, Grey(0), 1), 1);
        EXPECT_EQ(tavoAdd(out, empty, empty), 1);
        EXPECT_EQ(tavoCast(out, empty, kTavoImageRGB32, nullptr, 0), 1);
        EXPECT_EQ(SizeOf(out), 0);
    }
}

}  // namespace
