// Particles measured on drawn rectangles, discs, rings and turned bars, whose geometry is known.
#include <cmath>
#include <algorithm>
#include <functional>

#include "tests/libraries/hvvision/pictures.h"

namespace {

// Used to turn degrees into radians and for the areas and perimeters of circles.
constexpr double kPi = 3.14159265358979323846;

// A byte picture drawn by predicates on pixel centres.
struct Canvas {
    int32_t width, height;
    // Row by row without padding: pixel (x, y) is at y * width + x.
    std::vector<uint8_t> pixels;
    Canvas(int32_t w, int32_t h, uint8_t background = 0)
        : width(w), height(h), pixels(static_cast<size_t>(w) * h, background) {}
    // Asks the predicate at the whole coordinates of each pixel and writes the value where it
    // holds. Later shapes overwrite earlier ones, so a hole is painted with 0 after the shape
    // around it. Returning the canvas lets the calls be chained.
    Canvas& Paint(const std::function<bool(double, double)>& inside, uint8_t value = 1) {
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                if (inside(x, y)) pixels[static_cast<size_t>(y) * width + x] = value;
        return *this;
    }
    // The right and bottom limits are excluded, so a rectangle inside the canvas has exactly w x h
    // pixels. Parts outside the canvas are simply not drawn.
    Canvas& Rect(int l, int t, int w, int h, uint8_t value = 1) {
        return Paint([=](double x, double y) { return x >= l && x < l + w && y >= t && y < t + h; }, value);
    }
    // Pixels at exactly the radius are included: radius 20 around column 30 covers columns 10 to
    // 50, which is 41 pixels across, not 40.
    Canvas& Disc(double cx, double cy, double r, uint8_t value = 1) {
        return Paint([=](double x, double y) { return std::hypot(x - cx, y - cy) <= r; }, value);
    }
    // A bar of length x thickness turned by angle degrees counter-clockwise on screen.
    Canvas& Bar(double cx, double cy, double length, double thickness, double angle) {
        // Rows grow downwards, so the minus sign before the sine in u is what makes positive
        // angles turn counter-clockwise on screen.
        const double c = std::cos(angle * kPi / 180), s = std::sin(angle * kPi / 180);
        return Paint([=](double x, double y) {
            const double u = (x - cx) * c - (y - cy) * s, v = (x - cx) * s + (y - cy) * c;
            // Both ends are included, so centres on half pixels give exact sizes: length 80 around
            // 60.5 spans 20.5 to 100.5 and covers the 80 columns 21 to 100.
            return std::fabs(u) <= length / 2 && std::fabs(v) <= thickness / 2;
        });
    }
    void Into(TavoImage* image) const { Fill(image, width, height, pixels); }
};

using Particles = LibraryTest;

// Measures the particles and returns copies of the records, which stay valid after the library
// array is released at the end of the function. EXPECT is used because the ASSERT macros return
// without a value and do not compile in a function that returns one.
std::vector<Priv_ComplexParticleReport> FullReport(const TavoImage* image, int32_t connectivity8 = 1) {
    LibraryArray report;
    EXPECT_EQ(tavoPrivParticle(image, connectivity8, &report.handle), 1) << tavoGetLastError();
    return report.Values<Priv_ComplexParticleReport>();
}

// Returns one value per particle for the measurement code, in pixel units unless calibrated is 1.
// The tests index the result like the report.
std::vector<double> Measure(const TavoImage* image, int32_t type, int32_t connectivity8 = 1, int32_t calibrated = 0) {
    LibraryArray values;
    EXPECT_EQ(tavoPrivParticleMeasurement(image, type, connectivity8, calibrated, &values.handle), 1)
        << type << " " << tavoGetLastError();
    return values.Values<double>();
}

TEST_F(Particles, RectanglesGiveExactCountsAreasAndBoxes) {
    ScopedImage image(kTavoImageU8);
    Canvas(80, 60).Rect(5, 7, 20, 10).Rect(40, 30, 15, 25).Into(image);
    const auto full = FullReport(image);
    ASSERT_EQ(full.size(), 2u);
    // In the order the particles are met from the top: the box at row 7 comes before the one at
    // row 30.
    const struct { int left, top, width, height; } boxes[] = {{5, 7, 20, 10}, {40, 30, 15, 25}};
    for (size_t i = 0; i < 2; ++i) {
        const auto& [l, t, w, h] = boxes[i];
        EXPECT_EQ(full[i].area, w * h);
        EXPECT_EQ(full[i].boundingRect.left, l);
        EXPECT_EQ(full[i].boundingRect.top, t);
        EXPECT_EQ(full[i].boundingRect.width, w);
        EXPECT_EQ(full[i].boundingRect.height, h);
        EXPECT_EQ(full[i].holeNumber, 0);
        EXPECT_NEAR(full[i].perimeter, 2 * (w + h), 1.0);
        // The diameter runs between the outer corners of the pixels: hypot(20, 10) is 22.36, while
        // from centre to centre it would be hypot(19, 9), or 21.02, far outside the tolerance.
        EXPECT_NEAR(full[i].maxFeretDiameter, std::hypot(w, h), 1e-3);
        EXPECT_EQ(full[i].segmentMax, w);
        EXPECT_EQ(full[i].projectionX, w);
        EXPECT_EQ(full[i].projectionY, h);
        // sigmaX is the sum of the pixel columns, so dividing it by the area gives the mean
        // column: 5 + 19 / 2 = 14.5 for the first box.
        EXPECT_FLOAT_EQ(full[i].sigmaX / full[i].area, l + (w - 1) / 2.0);
    }
    // The measurements agree with the same geometry.
    EXPECT_EQ(Measure(image, 38)[1], 15 * 25);       // convex hull area
    // The right side is one past the last pixel: the box covers columns 5 to 24 and gives 25.
    EXPECT_EQ(Measure(image, 6)[0], 25);             // right: left + width
    EXPECT_EQ(Measure(image, 42)[1], 25);            // horizontal segments: one a row
    EXPECT_EQ(Measure(image, 43)[1], 15);            // vertical segments: one a column
    EXPECT_NEAR(Measure(image, 54)[0], 1.0, 1e-9);   // compactness of a full box
    EXPECT_NEAR(Measure(image, 45)[0], 0.0, 1e-6);   // a wide box lies along x
    EXPECT_NEAR(Measure(image, 45)[1], 90.0, 1e-6);  // a tall one along y
}

TEST_F(Particles, DiscsAndRingsAgreeWithTheirCirclesWithinTheGrid) {
    ScopedImage image(kTavoImageU8);
    // The first disc starts at row 10 and the ring at row 11, which fixes them as particles 0 and
    // 1. The hole has to be painted after the disc it is cut from.
    Canvas(120, 60).Disc(30, 30, 20).Disc(90, 33, 22).Disc(90, 33, 10, 0).Into(image);  // the disc starts higher
    const auto full = FullReport(image);
    ASSERT_EQ(full.size(), 2u);
    // Pixels only approximate a circle, so the results are compared within a few percent of the
    // formula: here 1256.6 with a margin of about 25.
    EXPECT_NEAR(full[0].area, kPi * 400, kPi * 400 * 0.02);
    EXPECT_NEAR(full[0].perimeter, 2 * kPi * 20, 2 * kPi * 20 * 0.05);
    EXPECT_EQ(full[0].holeNumber, 0);
    EXPECT_EQ(full[1].holeNumber, 1);
    EXPECT_NEAR(full[1].holeArea, kPi * 100, kPi * 100 * 0.1);
    EXPECT_NEAR(full[1].holePerimeter, 2 * kPi * 10, 2 * kPi * 10 * 0.1);
    EXPECT_NEAR(Measure(image, 55)[0], 1.0, 0.06);  // Heywood circularity of a disc
    EXPECT_NEAR(Measure(image, 23)[0], 40.0, 1.0);  // equivalent ellipse: the diameter
    EXPECT_NEAR(Measure(image, 24)[0], 40.0, 1.0);
    EXPECT_NEAR(Measure(image, 56)[0], 1.0, 0.03);                            // type factor of a disc
    // The diameter of 40 plus one pixel, because the disc includes the pixels at both ends.
    EXPECT_NEAR(Measure(image, 22)[0], 41.0, 1.5);                            // Feret across the pixels
    // Area with the hole filled in, so the circle of radius 22 counts in full.
    EXPECT_NEAR(Measure(image, 37)[1], kPi * 22 * 22, kPi * 22 * 22 * 0.02);  // particle and holes
    EXPECT_EQ(Measure(image, 41)[1], 1);
    // The hole is concentric with the ring, so it does not shift the centre from column 90.
    EXPECT_NEAR(Measure(image, 0)[1], 90.0, 1e-9);             // centre of mass
    // For a disc the sum of the two second moments is pi r^4 / 2; divided by the squared area, the
    // radius cancels and 1 / (2 pi), about 0.159, remains.
    EXPECT_NEAR(Measure(image, 82)[0], 1 / (2 * kPi), 0.002);  // Hu's first invariant of a disc
    // Every record parameter of a full report comes from the record: the same particle, the same values.
    LibraryArray report, coefficients;
    ASSERT_EQ(tavoPrivParticle(image, 1, &report.handle), 1);
    // Takes the records measured before and returns one float per record, whereas the measurement
    // function returns doubles.
    ASSERT_EQ(tavoPrivCalculateCoefficients(image, 48, &report.handle, &coefficients.handle), 1);
    EXPECT_NEAR(coefficients.Values<float>()[0], 40.0, 0.5);  // Waddel disc diameter
}

TEST_F(Particles, TurnedBarsGiveTheirAnglesAndLengths) {
    // The angles stay below 180 and are compared as plain numbers, so an answer near 180 for the
    // level bar would fail although it describes the same direction.
    for (double angle : {0.0, 30.0, 60.0, 120.0, 155.0}) {
        ScopedImage image(kTavoImageU8);
        Canvas(120, 120).Bar(60.5, 60.5, 80, 10, angle).Into(image);  // 80 x 10 pixels when upright
        // Adds the angle to the message of a failure inside the loop.
        SCOPED_TRACE(angle);
        EXPECT_NEAR(Measure(image, 45)[0], angle, 1.0);
        EXPECT_NEAR(Measure(image, 22)[0], std::hypot(80, 10), 2.0);
        // The ellipse of the bar's moments: a rectangle's axes times 4 / sqrt(12).
        EXPECT_NEAR(Measure(image, 23)[0], 80.0 * 4 / std::sqrt(12.0), 2.0);
        // A uniform length L has the variance L^2 / 12 and an ellipse of axis a has a^2 / 16, so a
        // = 4 L / sqrt(12): about 92.4 for the length and 11.5 for the thickness.
        EXPECT_NEAR(Measure(image, 24)[0], 10.0 * 4 / std::sqrt(12.0), 1.0);
        EXPECT_NEAR(Measure(image, 35)[0], 800.0, 800 * 0.03);
    }
}

TEST_F(Particles, RecordParametersAgreeWithTheMeasurementsOfTheSameQuantity) {
    ScopedImage image(kTavoImageU8);
    // A tilted bar and a ring with its hole off centre, so that quantities which coincide on
    // symmetric shapes differ and a wrong pairing of codes shows.
    Canvas(120, 80).Bar(40.5, 40.5, 50, 12, 35).Disc(95, 40, 14).Disc(97, 38, 4, 0).Into(image);
    LibraryArray report;
    ASSERT_EQ(tavoPrivParticle(image, 1, &report.handle), 1);
    // parameter <-> measurement
    const std::pair<int32_t, int32_t> same[] = {{0, 35},  {3, 36},  {4, 37},  {8, 0},   {9, 1},   {10, 4},  {11, 5},
                                                {12, 6},  {13, 7},  {14, 16}, {15, 17}, {19, 19}, {20, 21}, {33, 22},
                                                {35, 45}, {37, 23}, {38, 24}, {40, 26}, {41, 27}, {44, 54}, {45, 55},
                                                {46, 56}, {47, 32}, {48, 33}, {49, 18}, {28, 68}, {29, 70}, {30, 69}};
    // The records are measured once and serve all the pairs, while the measurement is computed
    // from the image each time. A mismatch points to one of the two paths.
    for (const auto& [parameter, measurement] : same) {
        LibraryArray coefficients;
        ASSERT_EQ(tavoPrivCalculateCoefficients(image, parameter, &report.handle, &coefficients.handle), 1);
        const auto values = coefficients.Values<float>();
        const auto measured = Measure(image, measurement);
        // Checked before indexing, as a shorter result would be read past its end.
        ASSERT_EQ(values.size(), 2u);
        for (size_t i = 0; i < 2; ++i)
            EXPECT_NEAR(values[i], measured[i], 1e-3 * std::max(1.0, std::fabs(measured[i])))
                << "parameter " << parameter << ", measurement " << measurement << ", particle " << i;
    }
}

TEST_F(Particles, CornerTouchingSquaresAreOneParticleOrTwoByConnectivity) {
    ScopedImage image(kTavoImageU8);
    // The first square ends at pixel (6, 6) and the second begins at (7, 7), so they meet at one
    // corner and share no side.
    Canvas(20, 20).Rect(2, 2, 5, 5).Rect(7, 7, 5, 5).Into(image);
    for (const auto& [connectivity8, count] : {std::pair{1, 1u}, std::pair{0, 2u}}) {
        LibraryArray report, basic;
        // The three kinds of report must agree on the count for the same connectivity.
        ASSERT_EQ(tavoPrivParticleReport(image, connectivity8, 0, &report.handle), 1);
        ASSERT_EQ(tavoPrivBasicParticle(image, connectivity8, &basic.handle), 1);
        EXPECT_EQ(report.Values<Priv_ParticleReport>().size(), count);
        EXPECT_EQ(basic.Values<Priv_BasicParticleReport>().size(), count);
        EXPECT_EQ(FullReport(image, connectivity8).size(), count);
    }
}

TEST_F(Particles, TheQuickReportAgreesWithTheFullOne) {
    ScopedImage image(kTavoImageU8);
    // A figure eight (two holes), a ring, a bar and a lone pixel.
    Canvas(100, 60)
        .Rect(5, 5, 20, 30)
        .Rect(9, 9, 12, 8, 0)
        .Rect(9, 21, 12, 10, 0)
        .Disc(60, 20, 12)
        .Disc(60, 20, 5, 0)
        .Bar(50, 50, 40, 4, 10)
        .Rect(95, 2, 1, 1)
        .Into(image);
    LibraryArray quick;
    ASSERT_EQ(tavoPrivParticleReport(image, 1, 0, &quick.handle), 1);
    const auto q = quick.Values<Priv_ParticleReport>();
    const auto full = FullReport(image);
    ASSERT_EQ(q.size(), full.size());
    ASSERT_EQ(q.size(), 4u);
    // The first rows are 2 for the lone pixel, 5 for the figure eight, 8 for the ring and about 45
    // for the bar.
    const int holes[] = {0, 2, 1, 0};  // in the order of the first pixels: the lone pixel is highest
    for (size_t i = 0; i < q.size(); ++i) {
        EXPECT_EQ(q[i].numberOfHoles, full[i].holeNumber) << i;
        EXPECT_EQ(q[i].numberOfHoles, holes[i]) << i;
        EXPECT_EQ(q[i].area, full[i].area);
        // The quick report stores the centre itself, while the full one stores the sum it is
        // derived from.
        EXPECT_FLOAT_EQ(q[i].centerOfMass.x, full[i].sigmaX / full[i].area);
        EXPECT_EQ(q[i].boundingRect.width, full[i].boundingRect.width);
    }
}

TEST_F(Particles, CalibrationScalesTheCalibratedMeasurementsOnly) {
    ScopedImage image(kTavoImageU8);
    Canvas(40, 40).Rect(10, 10, 10, 20).Into(image);
    // A pixel becomes 0.5 wide and 2 high, so the 10 x 20 box measures 5 x 40.
    ASSERT_EQ(tavoSetCalibrationInfo(image, 2, 0.5f, 2.0f), 1);
    EXPECT_EQ(Measure(image, 35, 1, 0)[0], 200);
    // A pixel's area is 0.5 x 2 = 1, so the area is 200 with and without calibration and cannot
    // show that scaling took place; the width and height below do.
    EXPECT_EQ(Measure(image, 35, 1, 1)[0], 200);  // 0.5 x 2 a pixel
    EXPECT_NEAR(Measure(image, 16, 1, 1)[0], 5.0, 1e-9);
    EXPECT_NEAR(Measure(image, 17, 1, 1)[0], 40.0, 1e-9);
    EXPECT_NEAR(Measure(image, 19, 1, 1)[0], 2 * (5 + 40), 1.5);
    LibraryArray report;
    ASSERT_EQ(tavoPrivParticleReport(image, 1, 1, &report.handle), 1);
    EXPECT_FLOAT_EQ(report.Values<Priv_ParticleReport>()[0].area, 200.0f);
    EXPECT_FLOAT_EQ(report.Values<Priv_ParticleReport>()[0].boundingRect.height, 40.0f);
}

TEST_F(Particles, MeasurementsWithoutAMeaningAndBadImagesFail) {
    ScopedImage image(kTavoImageU8), colour(kTavoImageRGB32);
    Canvas(10, 10).Rect(1, 1, 3, 3).Into(image);
    LibraryArray values;
    // -1 and 89 lie just outside the range of codes; the others are gaps within it.
    for (int32_t type : {15, 34, 40, 44, 47, 52, 57, 67, -1, 89}) {
        EXPECT_EQ(tavoPrivParticleMeasurement(image, type, 1, 0, &values.handle), 0) << type;
        EXPECT_EQ(TakeError(), kTavoErrorInvalidParameter);
    }
    // The image is given a size first, so that the refusal concerns its type and not an empty
    // picture.
    ASSERT_EQ(tavoSetImageSize(colour, 4, 4), 1);
    EXPECT_EQ(tavoPrivParticle(colour, 1, &values.handle), 0);
    EXPECT_EQ(TakeError(), kTavoErrorImageTypeNotSupported);
    // Every measurement with a meaning is computed, and a picture of two different particles tells
    // most of them apart.
    ScopedImage two(kTavoImageU8);
    // A right triangle and a ring with an eccentric hole: neither is symmetric.
    Canvas(60, 40)
        .Paint([](double x, double y) { return x >= 2 && y >= 2 && y < 16 && x - 2 <= (y - 2) * 1.5; })
        .Disc(40, 20, 9)
        .Disc(42, 19, 3, 0)
        .Into(two);
    int differ = 0, total = 0;
    for (int32_t type = 0; type <= 88; ++type) {
        LibraryArray v;
        if (tavoPrivParticleMeasurement(two, type, 1, 0, &v.handle) == 0) {
            // A refused code leaves an error pending, which would fail the fixture's TearDown if
            // it were not taken here.
            TakeError();
            continue;
        }
        const auto m = v.Values<double>();
        ASSERT_EQ(m.size(), 2u) << type;
        ++total;
        differ += m[0] != m[1];
    }
    // The codes 0 to 88 are 89 in number, and the 8 gaps tested above leave 81.
    EXPECT_EQ(total, 81);
    EXPECT_GE(differ, 79);  // the image's area and one or two others may coincide
}

TEST_F(Particles, SelectionFilteringAndCoefficientsUseTheRecords) {
    ScopedImage image(kTavoImageU8), out(kTavoImageU8);
    // The areas are 16, 36 and 100, and the smallest square lies on the left edge.
    Canvas(60, 30).Rect(0, 5, 4, 4).Rect(10, 5, 6, 6).Rect(30, 5, 10, 10).Into(image);
    LibraryArray report, criteria;
    ASSERT_EQ(tavoPrivParticle(image, 1, &report.handle), 1);
    // Parameter 0 is the area, and the range 20 to 200 drops the 16.
    criteria.Set(std::vector<Priv_ParticleSelectionDataItem>{{0, {20, 200}}});
    ASSERT_EQ(tavoPrivParticleDiscrimination(image, nullptr, &report.handle, 0, &criteria.handle), 1);
    auto kept = report.Values<Priv_ComplexParticleReport>();
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0].area, 36);
    EXPECT_EQ(kept[1].area, 100);
    // Border rejection needs the image's size; the first particle touches the left edge.
    ASSERT_EQ(tavoPrivParticle(image, 1, &report.handle), 1);
    // Without criteria, the border flag alone decides.
    criteria.Set(std::vector<Priv_ParticleSelectionDataItem>{});
    ASSERT_EQ(tavoPrivParticleDiscrimination(image, nullptr, &report.handle, 1, &criteria.handle), 1);
    EXPECT_EQ(report.Values<Priv_ComplexParticleReport>().size(), 2u);
    ScopedImage empty(kTavoImageU8);
    EXPECT_EQ(tavoPrivParticleDiscrimination(empty, nullptr, &report.handle, 1, &criteria.handle), 0);
    EXPECT_EQ(TakeError(), kTavoErrorInvalidParameter);
    // Coefficients of one particle, by code.
    const int32_t codes[] = {0, 14, 15, 8};
    // Returns an array with one float per code, in the order of the codes. The caller owns it and
    // frees it below.
    float* values = tavoPrivParticleCoefficients(image, &kept[1], codes, 4);
    ASSERT_NE(values, nullptr);
    EXPECT_EQ(values[0], 100);
    EXPECT_EQ(values[1], 10);
    EXPECT_EQ(values[2], 10);
    // The centre column of the 10 pixel wide square at 30: 30 + 9 / 2.
    EXPECT_FLOAT_EQ(values[3], 34.5f);
    tavoPrivFreeObject(values);
    // The filters: keep by area, or remove; the measurement filter counts what it keeps.
    LibraryArray filter, filter2;
    // Only the 36 lies between 20 and 50, so keeping leaves one particle and removing leaves the
    // other two.
    filter.Set(std::vector<Priv_ParticleFilterData>{{0, {20, 50}, 0}});
    ASSERT_EQ(tavoPrivParticleFilter(out, image, &filter.handle, 0, 1), 1);
    EXPECT_EQ(FullReport(out).size(), 1u);
    ASSERT_EQ(tavoPrivParticleFilter(out, image, &filter.handle, 1, 1), 1);
    EXPECT_EQ(FullReport(out).size(), 2u);
    // Here the code is a measurement and not a record parameter: 35 is the area, and 0 to 40 takes
    // in both 16 and 36.
    filter2.Set(std::vector<Priv_ParticleFilter2Data>{{35, {0, 40}, 0, 0}});
    // Starts at a value no count can have, so a call that left it unset would be noticed.
    int32_t count = -1;
    ASSERT_EQ(tavoPrivParticleFilter2(out, image, &filter2.handle, 0, &count, 1), 1);
    EXPECT_EQ(count, 2);
    ASSERT_EQ(tavoPrivParticleFilter3(out, image, &filter2.handle, 0, &count, 1, 1, nullptr), 1);
    EXPECT_EQ(count, 1);  // the small one at the edge is rejected
    EXPECT_EQ(FullReport(out)[0].area, 36);
}

TEST_F(Particles, OverlappingDiscsAreFoundAsTwoCircles) {
    ScopedImage image(kTavoImageU8), out(kTavoImageU8);
    // The centres of the large discs are 25 apart and their radii add up to 30, so they overlap
    // and form one particle.
    Canvas(100, 60).Disc(35, 30, 15).Disc(60, 30, 15).Disc(85, 10, 4).Into(image);
    LibraryArray report;
    ASSERT_EQ(tavoPrivFindCircles(out, image, 10, 20, &report.handle, 0), 1) << tavoGetLastError();
    auto circles = report.Values<Priv_CircleReport>();
    ASSERT_EQ(circles.size(), 2u);  // the small disc is below the least radius
    // Sorted by column, so the checks below do not depend on the order in which the circles are
    // found.
    std::sort(circles.begin(), circles.end(), [](auto& a, auto& b) { return a.center.x < b.center.x; });
    EXPECT_NEAR(circles[0].center.x, 35, 1.5);
    EXPECT_NEAR(circles[1].center.x, 60, 1.5);
    for (const auto& c : circles) {
        EXPECT_NEAR(c.center.y, 30, 1.0);
        EXPECT_NEAR(c.radius, 15, 1);
        EXPECT_GT(c.coreArea, 0);
    }
    // With a least radius of 1, the small disc of radius 4 falls within the range too.
    ASSERT_EQ(tavoPrivFindCircles(out, image, 1, 20, &report.handle, 1), 1);
    EXPECT_EQ(report.Values<Priv_CircleReport>().size(), 3u);
}

TEST_F(Particles, WatershedZonesFollowTheMinima) {
    ScopedImage image(kTavoImageU8), zones(kTavoImageU8);
    // Two basins with a ridge between them.
    Canvas basins(40, 20);
    // A pixel's value is five times its distance to the nearer of (10, 10) and (30, 10): 0 at the
    // two minima, 50 halfway between them in row 10, and at most about 70, which fits a byte.
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x)
            basins.pixels[y * 40 + x] =
                static_cast<uint8_t>(std::min(std::hypot(x - 10, y - 10), std::hypot(x - 30, y - 10)) * 5);
    basins.Into(image);
    int32_t count = 0;
    ASSERT_EQ(tavoWatershedTransform(zones, image, 1, &count), 1) << tavoGetLastError();
    EXPECT_EQ(count, 2);
    const auto labels = ReadGrey(zones);
    // The samples lie in row 10, five columns to the outer side of each minimum.
    EXPECT_NE(labels[10 * 40 + 5], labels[10 * 40 + 35]);
    // Column 20 is ten pixels from both minima, so it belongs to neither zone and is 0.
    EXPECT_EQ(labels[10 * 40 + 20], 0);  // the line between the zones
}

}  // namespace
