// Histograms, profiles, quantification, thresholds and curves on pictures with known answers.
#include <algorithm>
#include <cmath>
#include <type_traits>

#include "tests/libraries/hvvision/pictures.h"

namespace {

using Analysis = LibraryTest;

// A record with its nested array, freed at the end of its scope.
template <class Record>
struct Nested {
    // Zeroed so that the destructor finds a null handle when no call has filled the record.
    Record record{};
    ~Nested() {
        if (record.*Field()) {
            // The contents go first, because releasing them still needs the handle that the next
            // call frees.
            tavoPrivHandleRelease(record.*Field());
            tavoPrivFreeObject(record.*Field());
        }
    }
    // Picks the member that holds the record's nested array at compile time, so the destructor and
    // Values serve both report types. Another record type needs a branch of its own here.
    static auto Field() {
        if constexpr (std::is_same_v<Record, Priv_HistogramReport>)
            return &Priv_HistogramReport::counts;
        else
            return &Priv_LineProfileReport::samples;
    }
    // The library gives an untyped pointer and a count, so T has to match what it stored: int32_t
    // for counts, float for samples. The values are copied and stay valid when the record is
    // refilled.
    template <class T>
    std::vector<T> Values() const {
        void* data = nullptr;
        int32_t count = 0;
        tavoPrivHandleGetData(record.*Field(), &data);
        tavoPrivHandleGetCount(record.*Field(), &count);
        return std::vector<T>(static_cast<T*>(data), static_cast<T*>(data) + count);
    }
};

TEST_F(Analysis, HistogramsCountIntoClassesOfTheRange) {
    ScopedImage image(kTavoImageU8), words(kTavoImageU16);
    Fill<uint8_t>(image, 4, 2, {0, 10, 10, 20, 200, 255, 255, 128});
    // An interval is the number of values in the range divided by the classes. In the first row
    // 256 / 4 is 64, so 0, 10, 10 and 20 share the first class, 128 falls in the third, and 200,
    // 255 and 255 in the last. In the second row 10 to 20 is 11 values, and pixels outside it
    // count neither in a class nor in the area.
    const struct {
        int32_t classes;
        float minimum, maximum;
        int32_t area;
        float interval;
        std::vector<int32_t> counts;
    } cases[] = {
        {4, 0, 0, 8, 64, {4, 0, 1, 3}},  // 0 to 0: the whole byte range
        {2, 10, 20, 3, 5.5f, {2, 1}},    // 11 values in 2 classes
        {256, 0, 255, 8, 1, {}},
    };
    for (const auto& c : cases) {
        Nested<Priv_HistogramReport> h;
        ASSERT_EQ(tavoPrivHistogram(image, &h.record, c.classes, c.minimum, c.maximum, nullptr), 1);
        EXPECT_EQ(h.record.area, c.area);
        EXPECT_FLOAT_EQ(h.record.interval, c.interval);
        const auto counts = h.Values<int32_t>();
        EXPECT_EQ(counts.size(), static_cast<size_t>(c.classes));
        // An empty list in the table means that only the number of classes is checked.
        if (!c.counts.empty()) {
            EXPECT_EQ(counts, c.counts);
        }
    }
    Nested<Priv_HistogramReport> h;
    ASSERT_EQ(tavoPrivHistogram(image, &h.record, 256, 0, 0, nullptr), 1);
    EXPECT_FLOAT_EQ(h.record.mean, (0 + 10 + 10 + 20 + 200 + 255 + 255 + 128) / 8.0f);
    // Other types: 0 to 0 is the image's own range.
    FillGrey(words, 3, 1, {1000, 2000, 3000});
    // 1000 to 3000 is 2001 values, or 1000.5 for each class, so 2000 still belongs to the first
    // one.
    ASSERT_EQ(tavoPrivHistogram(words, &h.record, 2, 0, 0, nullptr), 1);
    EXPECT_EQ(h.Values<int32_t>(), (std::vector<int32_t>{2, 1}));
    EXPECT_FLOAT_EQ(h.record.range.minimum, 1000);
    // A histogram without classes is refused as an invalid parameter.
    EXPECT_EQ(tavoPrivHistogram(image, &h.record, 0, 0, 0, nullptr), 0);
    EXPECT_EQ(TakeError(), kTavoErrorInvalidParameter);
}

TEST_F(Analysis, EqualisingSpreadsValuesByTheirCumulativeCount) {
    ScopedImage image(kTavoImageU8), out(kTavoImageU8);
    Fill<uint8_t>(image, 4, 1, {10, 10, 20, 30});
    ASSERT_EQ(tavoPrivEqualize(out, image, nullptr, 0, 0, nullptr), 1);
    // Each value becomes 255 times the share of pixels up to it: 2 of 4 is 127.5, rounded to 128,
    // 3 of 4 is 191.25, and 4 of 4 is 255.
    EXPECT_EQ(Read<uint8_t>(out), (std::vector<uint8_t>{128, 128, 191, 255}));
}

TEST_F(Analysis, ProfilesFollowTheLineAndCentroidsWeighThePixels) {
    ScopedImage image(kTavoImageU16);
    FillGrey(image, 5, 3, {0, 1, 2, 3, 4, 10, 11, 12, 13, 40000, 20, 21, 22, 23, 24});
    Nested<Priv_LineProfileReport> p;
    LibraryArray points;
    // Both end points belong to the line, so 0 to 4 gives five pixels, while the bounding width is
    // the distance of 4.
    ASSERT_EQ(tavoPrivLineProfile(image, &p.record, 0, 1, 4, 1, &points.handle), 1);
    EXPECT_EQ(p.Values<float>(), (std::vector<float>{10, 11, 12, 13, 40000}));  // all sixteen bits
    EXPECT_EQ(p.record.pixelCount, 5);
    EXPECT_FLOAT_EQ(p.record.boundingRect.width, 4);
    EXPECT_FLOAT_EQ(p.record.pixelRange.maximum, 40000);
    EXPECT_EQ(points.Values<TavoPoint>().size(), 5u);
    // The image is five pixels wide, so an end at 9 lies outside; the call fails instead of
    // cutting the line short.
    EXPECT_EQ(tavoPrivLineProfile(image, &p.record, 0, 1, 9, 1, &points.handle), 0);
    EXPECT_EQ(TakeError(), kTavoErrorInvalidParameter);
    ScopedImage weights(kTavoImageU8);
    Fill<uint8_t>(weights, 3, 2, {0, 0, 3, 0, 0, 1});
    TavoPoint centre{};
    // The weights 3 and 1 stand in column 2, in rows 0 and 1, so x is 2 and y is 1 / 4.
    ASSERT_EQ(tavoCentroid(weights, &centre, nullptr), 1);
    EXPECT_FLOAT_EQ(centre.x, 2);
    EXPECT_FLOAT_EQ(centre.y, 0.25f);
}

TEST_F(Analysis, LinearAveragesTakeEachColumnRowAndDiagonal) {
    ScopedImage image(kTavoImageU8);
    Fill<uint8_t>(image, 3, 2, {1, 2, 3, 4, 5, 6});
    LibraryArray columns, rows, rising, falling;
    // The huge rectangle is cut to the image, and 15 sets the four bits that ask for all the
    // averages.
    ASSERT_EQ(tavoPrivLinearAverages(image, tavoMakeRect(0, 0, 0x7FFFFFFF, 0x7FFFFFFF), 15, &columns.handle,
                                     &rows.handle, &rising.handle, &falling.handle),
              1);
    EXPECT_EQ(columns.Values<float>(), (std::vector<float>{2.5f, 3.5f, 4.5f}));
    EXPECT_EQ(rows.Values<float>(), (std::vector<float>{2, 5}));
    // The rising diagonals start at the top left pixel: 1, then 2 and 4, then 3 and 5, then 6. The
    // falling ones start at the bottom left: 4, then 1 and 5, then 2 and 6, then 3.
    EXPECT_EQ(rising.Values<float>(), (std::vector<float>{1, 3, 4, 6}));
    EXPECT_EQ(falling.Values<float>(), (std::vector<float>{4, 3, 4, 3}));
    // The rectangle leaves the pixels 2, 3, 5 and 6. The mode 5 lacks the bit 2 for rows, so that
    // array comes back empty instead of keeping the earlier result.
    ASSERT_EQ(tavoPrivLinearAverages(image, tavoMakeRect(0, 1, 2, 2), 5, &columns.handle, &rows.handle, &rising.handle,
                                     &falling.handle),
              1);
    EXPECT_EQ(columns.Values<float>(), (std::vector<float>{3.5f, 4.5f}));
    EXPECT_TRUE(rows.Values<float>().empty());
}

TEST_F(Analysis, QuantifyMeasuresTheImageAndEachLabel) {
    ScopedImage image(kTavoImageU8), labels(kTavoImageU8);
    Fill<uint8_t>(image, 4, 1, {10, 20, 30, 50});
    Fill<uint8_t>(labels, 4, 1, {1, 1, 0, 3});
    Priv_QuantifyReport global{};
    LibraryArray regions;
    ASSERT_EQ(tavoPrivQuantify(image, &global, &regions.handle, labels), 1);
    // Label 0 is background and is not measured, which leaves 3 of 4 pixels.
    EXPECT_EQ(global.area, 3);
    EXPECT_FLOAT_EQ(global.percent, 75);
    const auto r = regions.Values<Priv_QuantifyReport>();
    // There is one entry for each label up to the highest, so label n is at n - 1. Label 2 has no
    // pixels but keeps its place with an area of 0.
    ASSERT_EQ(r.size(), 3u);
    EXPECT_FLOAT_EQ(r[0].mean, 15);
    // The values 10 and 20 lie 5 from their mean, and the sum is divided by the number of pixels;
    // dividing by one less would give about 7.07.
    EXPECT_FLOAT_EQ(r[0].standardDeviation, 5);
    EXPECT_EQ(r[1].area, 0);
    EXPECT_FLOAT_EQ(r[2].pixelRange.minimum, 50);
}

TEST_F(Analysis, AutomaticThresholdsSplitTwoModesForEveryMethod) {
    ScopedImage image(kTavoImageU8), out(kTavoImageU8);
    std::vector<uint8_t> pixels;
    // The remainder of 21 spreads each mode evenly over 21 values, leaving an empty gap between 60
    // and 180.
    for (int i = 0; i < 300; ++i) pixels.push_back(static_cast<uint8_t>(40 + i % 21));   // 40..60
    for (int i = 0; i < 200; ++i) pixels.push_back(static_cast<uint8_t>(180 + i % 21));  // 180..200
    Fill(image, 500, 1, pixels);
    for (int32_t method = 0; method <= 4; ++method) {
        int16_t table[256];
        int32_t threshold = -1;
        ASSERT_EQ(tavoPrivAutoBThreshold(image, method, table, &threshold), 1) << method;
        // The threshold is the first value of the upper class, so it may be anything from 61 up to
        // and including 180.
        EXPECT_GT(threshold, 60) << method;
        EXPECT_LE(threshold, 180) << method;
        EXPECT_EQ(table[60], 0);
        EXPECT_EQ(table[180], 1);
        LibraryArray ranges;
        ASSERT_EQ(tavoPrivAutoThreshold(out, image, 2, method, &ranges.handle, nullptr), 1);
        const auto values = Read<uint8_t>(out);
        // The first pixel is 40 and the last one belongs to the bright mode, so these two show
        // both classes in the output image.
        EXPECT_EQ(values[0], 0);
        EXPECT_EQ(values[499], 1);
        EXPECT_EQ(ranges.Values<Priv_MultiThresholdData>().size(), 2u);
    }
    // Three modes in three classes.
    for (int i = 0; i < 100; ++i) pixels[i] = static_cast<uint8_t>(110 + i % 11);
    Fill(image, 500, 1, pixels);
    TavoThresholdData ranges[3];
    int16_t table[256];
    ASSERT_EQ(tavoPrivAutoMThreshold(image, 3, ranges, table), 1);
    EXPECT_EQ(table[50], 0);
    EXPECT_EQ(table[115], 1);
    EXPECT_EQ(table[190], 2);
    // Methods run from 0 to 4, so 5 is refused; the range's replace field only serves as a place
    // for the threshold.
    EXPECT_EQ(tavoPrivAutoBThreshold(image, 5, table, &ranges[0].replace), 0);
    EXPECT_EQ(TakeError(), kTavoErrorInvalidParameter);
}

// A window longer than the image's mirrored period (twice a side) still averages exactly what it
// covers: each pixel is compared with the mean of its window over the image mirrored at its borders,
// summed here value by value; the largest window a caller can give averages the whole image.
TEST_F(Analysis, LocalThresholdWindowsOfAnySizeAverageTheMirroredImage) {
    ScopedImage image(kTavoImageU8), out(kTavoImageU8);
    const int w = 5, h = 4;
    const std::vector<uint8_t> pixels = {10,  200, 30,  90, 120, 60,  0,   250, 40, 70,
                                         130, 20,  180, 5,  100, 220, 140, 35,  80, 160};  // mean 97
    Fill(image, w, h, pixels);
    // The value at any position of the image mirrored at its borders ("cba|abc|cba").
    auto mirrored = [&](int x, int y) {
        // Maps any position into 0 to n - 1 over a period of 2n, repeating the border pixel. With
        // n = 5, position 5 gives 4 and -1 gives 0. The remainder of a negative number is negative
        // in C++, so it is lifted by one period first.
        auto fold = [](int p, int n) {
            p %= 2 * n;
            if (p < 0) p += 2 * n;
            return p < n ? p : 2 * n - 1 - p;
        };
        return pixels[static_cast<size_t>(fold(y, h) * w + fold(x, w))];
    };
    // The sizes include an even window, windows longer than the periods of 10 and 8, and the
    // largest 32-bit value, for which a sum of the area would overflow narrow arithmetic.
    for (const auto& [ww, wh] : {std::pair{3, 3}, {4, 2}, {11, 9}, {23, 17}, {101, 3}, {2147483647, 2147483647}}) {
        ASSERT_EQ(tavoLocalThreshold(out, image, ww, wh, 0, 0.0, 0, 1), 1) << ww;  // Niblack, no deviation
        const std::vector<uint8_t> got = Read<uint8_t>(out);
        ASSERT_EQ(got.size(), pixels.size());
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Summing the largest window here would never finish. Over so many periods its
                // mean is practically that of the image, 1940 / 20 = 97.
                double mean = 97;
                if (ww < 1000) {  // the window's own values, centred as OpenCV centres a window
                    // An odd window of 3 covers the offsets -1 to 1, an even one of 4 covers -2 to
                    // 1, so the extra pixel lies to the left and above.
                    double sum = 0;
                    for (int j = -(wh / 2); j < wh - wh / 2; ++j)
                        for (int i = -(ww / 2); i < ww - ww / 2; ++i) sum += mirrored(x + i, y + j);
                    mean = sum / (static_cast<double>(ww) * wh);
                }
                // A pixel equal to the mean gives 0; only a brighter one is an object.
                EXPECT_EQ(got[static_cast<size_t>(y * w + x)], pixels[static_cast<size_t>(y * w + x)] > mean ? 1 : 0)
                    << ww << " x " << wh << " at " << x << ", " << y << ": mean " << mean;
            }
    }
}

TEST_F(Analysis, LocalThresholdFindsSpotsOnAnUnevenBackground) {
    ScopedImage image(kTavoImageU8), out(kTavoImageU8);
    const int w = 200, h = 100;
    std::vector<uint8_t> pixels(w * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The ramp runs from 20 to about 179, while the first spot's centre reaches only 20 +
            // 16 + 30 = 66.
            double v = 20 + x * 0.8;  // a ramp from dark to light
            for (int s = 0; s < 5; ++s)
                if (std::hypot(x - (20 + 40 * s), y - 50) <= 4) v += 30;  // spots dimmer than the ramp's end
            pixels[y * w + x] = static_cast<uint8_t>(std::min(255.0, v));
        }
    Fill(image, w, h, pixels);
    for (int32_t method : {0, 1}) {
        ASSERT_EQ(tavoLocalThreshold(out, image, 21, 21, method, 0.5, 0, 1), 1) << method;
        LibraryArray report;
        ASSERT_EQ(tavoPrivBasicParticle(out, 1, &report.handle), 1);
        // Within half a window of the ends the ramp bends (the image is mirrored there), and the
        // local statistics see its light end as an object; the spots are the particles elsewhere.
        std::vector<Priv_BasicParticleReport> spots;
        // The margin of 10 is half of the 21 pixel window.
        for (const auto& s : report.Values<Priv_BasicParticleReport>())
            if (s.boundingRect.left > 10 && s.boundingRect.left + s.boundingRect.width < w - 10) spots.push_back(s);
        ASSERT_EQ(spots.size(), 5u) << method;
        // A disc of radius 4 covers 49 pixels on this grid; the tolerance allows for the edges
        // that each method draws a little differently.
        for (const auto& s : spots) EXPECT_NEAR(s.area, 49, 15) << method;
    }
    // A global threshold cannot: the ramp's light end is brighter than the first spots.
    ASSERT_EQ(tavoThreshold(out, image, 60, 255, 1, 1), 1);
    LibraryArray report;
    ASSERT_EQ(tavoPrivBasicParticle(out, 1, &report.handle), 1);
    EXPECT_NE(report.Values<Priv_BasicParticleReport>().size(), 5u);
}

TEST_F(Analysis, MultipleRangesMagicWandAndToneCurves) {
    ScopedImage image(kTavoImageU8), out(kTavoImageU8);
    Fill<uint8_t>(image, 5, 1, {5, 50, 100, 150, 250});
    // The last field chooses between writing the new value and keeping the pixel, so 100 stays
    // 100. 150 lies in two ranges and the later one wins with 9, while 250 lies in none and
    // becomes 0.
    const TavoThresholdData ranges[] = {{0, 60, 7, 1}, {90, 160, 0, 0}, {140, 160, 9, 1}};
    ASSERT_EQ(tavoMultithreshold(out, image, ranges, 3), 1);
    EXPECT_EQ(Read<uint8_t>(out), (std::vector<uint8_t>{7, 7, 100, 9, 0}));
    Fill<uint8_t>(image, 5, 1, {10, 12, 30, 11, 10});
    // Pixels within 5 of the start value 10 are taken only while they connect to it. The 30 cuts
    // off the 11 and 10 behind it, although they would match.
    ASSERT_EQ(tavoMagicWand(out, image, tavoMakePoint(0, 0), 5, 1, 200), 1);
    EXPECT_EQ(Read<uint8_t>(out), (std::vector<uint8_t>{200, 200, 0, 0, 0}));
    // The fields are brightness, contrast and gamma, and 128, 45 and 1 leave a picture as it is.
    const Priv_BCGOptions neutral{128, 45, 1}, bright{178, 45, 1}, gamma{128, 45, 2};
    Fill<uint8_t>(image, 3, 1, {0, 128, 255});
    ASSERT_EQ(tavoBCGTransform(out, image, &neutral, nullptr), 1);
    EXPECT_EQ(Read<uint8_t>(out), (std::vector<uint8_t>{0, 128, 255}));
    ASSERT_EQ(tavoBCGTransform(out, image, &bright, nullptr), 1);
    // A brightness of 178 adds 50, and the top value stays at 255 instead of wrapping.
    EXPECT_EQ(Read<uint8_t>(out), (std::vector<uint8_t>{50, 178, 255}));
    ASSERT_EQ(tavoBCGTransform(out, image, &gamma, nullptr), 1);
    // Gamma 2 squares the value within its range: 255 * (128 / 255)^2 is about 64.
    EXPECT_EQ(Read<uint8_t>(out)[1], 64);
    // Other grey types: the same curve over their range.
    ScopedImage words(kTavoImageU16), reals(kTavoImageSGL), wordsOut(kTavoImageU16), realsOut(kTavoImageSGL);
    FillGrey(words, 3, 1, {0, 32896, 65535});
    ASSERT_EQ(tavoBCGTransform(wordsOut, words, &bright, nullptr), 1);
    // The 50 steps of a byte scale by 65535 / 255 = 257, so 12850 is added.
    EXPECT_EQ(ReadGrey(wordsOut), (std::vector<double>{12850, 45746, 65535}));
    FillGrey(reals, 3, 1, {0, 0.5, 1});
    ASSERT_EQ(tavoBCGTransform(realsOut, reals, &neutral, nullptr), 1);
    const auto kept = ReadGrey(realsOut);
    for (size_t i = 0; i < 3; ++i) EXPECT_NEAR(kept[i], i * 0.5, 1e-5);
    // Colour planes, each with its own curve; HSL images are adjusted in red, green and blue.
    ScopedImage colour(kTavoImageRGB32), colourOut(kTavoImageRGB32), hsl(kTavoImageHSL32), hslOut(kTavoImageHSL32);
    Fill<uint32_t>(colour, 2, 1, {0x00804020u, 0x00FF0000u});  // library RGB: red in byte 2
    ASSERT_EQ(tavoColorBCGTransform(colourOut, colour, &bright, &neutral, &neutral, nullptr), 1);
    // Only red is brightened: 0x80 + 50 is 0xB2, and the full red of the second pixel stays at its
    // limit.
    EXPECT_EQ(Read<uint32_t>(colourOut), (std::vector<uint32_t>{0x00B24020u, 0x00FF0000u}));
    ASSERT_EQ(tavoCast(hsl, colour, kTavoImageHSL32, nullptr, 0), 1);
    ASSERT_EQ(tavoColorBCGTransform(hslOut, hsl, &bright, &neutral, &neutral, nullptr), 1);
    ASSERT_EQ(tavoCast(colour, hslOut, kTavoImageRGB32, nullptr, 0), 1);
    const auto back = Read<uint32_t>(colour);
    // The way through HSL and back rounds each time, so a difference of 2 is allowed.
    EXPECT_NEAR(static_cast<int>((back[0] >> 16) & 0xFF), 0xB2, 2);
    EXPECT_NEAR(static_cast<int>((back[0] >> 8) & 0xFF), 0x40, 2);
}

TEST_F(Analysis, CurvesOfARectangleAndADiscAreClosedAndAsLongAsTheirOutlines) {
    ScopedImage image(kTavoImageU8);
    const int w = 120, h = 80;
    std::vector<uint8_t> pixels(w * h, 20);
    for (int y = 20; y < 60; ++y)
        for (int x = 10; x < 50; ++x) pixels[y * w + x] = 220;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (std::hypot(x - 90, y - 40) <= 15) pixels[y * w + x] = 220;
    Fill(image, w, h, pixels);
    // The 75 is the least edge strength, checked again below, and the last field turns sub-pixel
    // places on.
    const Priv_CurveOptions options{0, 75, 1, 25, 15, 15, 10, 0, 1};
    LibraryArray report;
    ASSERT_EQ(tavoPrivExtractCurves(image, &options, nullptr, &report.handle), 1) << tavoGetLastError();
    auto curves = report.Values<Priv_CurveReportItem>();
    ASSERT_EQ(curves.size(), 2u);
    // Sorting by length makes the square the first curve, at about 160, and the disc the second,
    // at about 94, whatever order the report has.
    std::sort(curves.begin(), curves.end(), [](auto& a, auto& b) { return a.length > b.length; });
    EXPECT_TRUE(curves[0].closed);
    EXPECT_TRUE(curves[1].closed);
    EXPECT_NEAR(curves[0].length, 4 * 40, 12);
    EXPECT_NEAR(curves[1].length, 2 * 3.14159 * 15, 8);
    EXPECT_GE(curves[0].minEdgeStrength, 75);
    for (auto& c : curves) {
        int32_t count = 0;
        tavoPrivHandleGetCount(c.points, &count);
        EXPECT_GT(count, 20);
    }
    // Without sub-pixel places the chains are the same.
    const Priv_CurveOptions whole{0, 75, 1, 25, 15, 15, 10, 0, 0};
    ASSERT_EQ(tavoPrivExtractCurves(image, &whole, nullptr, &report.handle), 1);
    // The refill has freed the points behind the earlier copies, so the items have to be read
    // again.
    curves = report.Values<Priv_CurveReportItem>();
    ASSERT_EQ(curves.size(), 2u);
    for (auto& c : curves) EXPECT_TRUE(c.closed);
    std::sort(curves.begin(), curves.end(), [](auto& a, auto& b) { return a.length > b.length; });
    EXPECT_NEAR(curves[1].length, 2 * 3.14159 * 15, 10);
    // Inside a region only: the disc's curve alone.
    {
        // The region starts at x = 65. The disc spans 75 to 105 and lies inside, while the square
        // ends before 50.
        ScopedRoi around(tavoPrivMakeRectContour(0, 1, 65, 15, 50, 50));
        ASSERT_EQ(tavoPrivExtractCurves(image, &whole, around.roi, &report.handle), 1);
        curves = report.Values<Priv_CurveReportItem>();
        ASSERT_EQ(curves.size(), 1u);
        EXPECT_NEAR(curves[0].length, 2 * 3.14159 * 15, 10);
    }
    // The report owns each curve's points: refilling frees the old ones.
    ASSERT_EQ(tavoPrivExtractCurves(image, &options, nullptr, &report.handle), 1);
    for (auto& c : report.Values<Priv_CurveReportItem>()) {
        tavoPrivHandleRelease(c.points);
        tavoPrivFreeObject(c.points);
    }
}

}  // namespace
