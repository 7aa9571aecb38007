// Geometry and fits, against figures whose truth is known.
#include <cmath>
#include <vector>

#include "tests/libraries/hvvision/library_fixture.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

using Geometry = LibraryTest;

// A library array of points, freed at the end of its scope.
struct Points {
    TavoHandle handle;
    // The handle is initialised before it is resized. Without points it stays a valid array of
    // length 0, which is how the tests make the outputs that the library fills.
    explicit Points(const std::vector<TavoPoint>& points = {}) {
        tavoPrivHandleInit(&handle);
        tavoPrivHandleResize(&handle, sizeof(TavoPoint), static_cast<int32_t>(points.size()));
        void* data = nullptr;
        tavoPrivHandleGetData(&handle, &data);
        // For an empty list there is nothing to copy and the data pointer may be null.
        if (!points.empty()) std::copy(points.begin(), points.end(), static_cast<TavoPoint*>(data));
    }
    ~Points() { tavoPrivHandleRelease(&handle); }
    // T must be the element type the library wrote, since the handle does not say: float for
    // distances, int32_t for indices. The values are copied out, so they outlast the handle.
    template <class T = TavoPoint>
    std::vector<T> Values() const {
        void* data = nullptr;
        int32_t count = 0;
        tavoPrivHandleGetData(&handle, &data);
        tavoPrivHandleGetCount(&handle, &count);
        return std::vector<T>(static_cast<T*>(data), static_cast<T*>(data) + count);
    }
};

// Points on a circle, every `outlierEvery`-th one pushed out by 15 pixels.
std::vector<TavoPoint> Circle(double cx, double cy, double r, int count, int outlierEvery = 0) {
    std::vector<TavoPoint> points;
    for (int i = 0; i < count; ++i) {
        const double a = 2 * kPi * i / count;
        // Testing outlierEvery first keeps the remainder from dividing by 0 when no outliers are
        // wanted. With 40 points and every 8th pushed out, these are 0, 8, 16, 24 and 32, five in
        // all.
        const double radius = outlierEvery && i % outlierEvery == 0 ? r + 15 : r;
        points.push_back(
            {static_cast<float>(cx + radius * std::cos(a)), static_cast<float>(cy + radius * std::sin(a))});
    }
    return points;
}

}  // namespace

TEST_F(Geometry, AnglesDistancesAndDigitalLines) {
    const float flat[] = {10, 0, 0, -10, -10, 0};  // right of, above and left of the origin on screen
    int32_t count = 0;
    // The six floats are three x, y pairs, and the count is that of the pairs. The returned array
    // belongs to the caller and is freed with tavoPrivFreeObject.
    float* angles = tavoPrivGetAngles(flat, 3, &count, nullptr);
    ASSERT_TRUE(angles);
    ASSERT_EQ(count, 3);
    EXPECT_NEAR(angles[0], 0, 1e-6);
    EXPECT_NEAR(angles[1], kPi / 2, 1e-6);  // counter-clockwise as seen on screen
    EXPECT_NEAR(angles[2], kPi, 1e-6);
    tavoPrivFreeObject(angles);

    // Distances are between neighbours in the list, so three points give two: 5 from the 3, 4, 5
    // triangle and 0 for the repeated point.
    Points points({{0, 0}, {3, 4}, {3, 4}}), distances;
    ASSERT_TRUE(tavoPrivFindPointDistances(&points.handle, &distances.handle));
    EXPECT_EQ(distances.Values<float>(), (std::vector<float>{5, 0}));

    Points line;
    // The line goes 3 columns across and 2 rows down, so the longer side sets the number of
    // pixels: 3 + 1 = 4. Negative coordinates are allowed, as no image is involved.
    ASSERT_TRUE(tavoPrivGetPointsOnLine(2, -2, 5, 0, &line.handle));
    const std::vector<TavoPoint> pixels = line.Values();
    ASSERT_EQ(pixels.size(), 4u);  // one pixel a column, both ends included
    EXPECT_EQ(pixels.front().x, 2);
    EXPECT_EQ(pixels.front().y, -2);
    EXPECT_EQ(pixels.back().x, 5);
    EXPECT_EQ(pixels.back().y, 0);
}

TEST_F(Geometry, ConstructionsOnLines) {
    const TavoLine horizontal{{0, 10}, {100, 10}}, vertical{{30, 0}, {30, 50}}, parallel{{0, 20}, {50, 20}};
    TavoPoint crossing{};
    double angle = 0;
    ASSERT_TRUE(tavoPrivIntersectLines(&crossing, &angle, &horizontal, &vertical));
    EXPECT_FLOAT_EQ(crossing.x, 30);
    EXPECT_FLOAT_EQ(crossing.y, 10);
    EXPECT_DOUBLE_EQ(angle, 270);  // downwards on screen is clockwise from the horizontal
    // Parallel lines have no crossing, so asking for one fails. The next call passes null for the
    // point and asks for the angle only, which does exist and is 0.
    EXPECT_FALSE(tavoPrivIntersectLines(&crossing, nullptr, &horizontal, &parallel));
    EXPECT_EQ(TakeError(), kTavoErrorInvalidParameter);
    ASSERT_TRUE(tavoPrivIntersectLines(nullptr, &angle, &horizontal, &parallel));
    EXPECT_DOUBLE_EQ(angle, 0);

    const TavoPoint point{40, 30};
    TavoLine perpendicular{};
    double distance = 0;
    // The perpendicular runs from the point (40, 30) to its foot (40, 10) on the line, a length of
    // 20.
    ASSERT_TRUE(tavoPrivPerpendicularLine(&horizontal, &point, &perpendicular, &distance));
    EXPECT_DOUBLE_EQ(distance, 20);
    EXPECT_FLOAT_EQ(perpendicular.end.x, 40);
    EXPECT_FLOAT_EQ(perpendicular.end.y, 10);

    TavoLine mid{};
    // The mid line is parallel to the given one and halfway to the point: y = (10 + 30) / 2 = 20,
    // with the x range kept at 0 to 100.
    ASSERT_TRUE(tavoPrivFindMidLine(&horizontal, &point, &mid));
    EXPECT_FLOAT_EQ(mid.start.y, 20);
    EXPECT_FLOAT_EQ(mid.end.x, 100);

    TavoLine bisecting{};
    // This line starts on the horizontal one at (30, 10), so that point is the corner from which
    // the bisecting line has to start.
    const TavoLine up{{30, 10}, {30, -40}};
    ASSERT_TRUE(tavoPrivFindBisectingLine(&horizontal, &up, &bisecting));
    EXPECT_NEAR(bisecting.start.x, 30, 1e-4);
    EXPECT_NEAR(bisecting.start.y, 10, 1e-4);
    EXPECT_NEAR(bisecting.end.x - bisecting.start.x, -(bisecting.end.y - bisecting.start.y), 1e-3);  // 45 degrees

    // A line whose ends coincide has no direction, so no perpendicular can be drawn to it.
    const TavoLine degenerate{{1, 1}, {1, 1}};
    EXPECT_FALSE(tavoPrivPerpendicularLine(&degenerate, &point, &perpendicular, nullptr));
    EXPECT_EQ(TakeError(), kTavoErrorInvalidParameter);
}

TEST_F(Geometry, AreasAndCoordinateSystems) {
    // The polygon closes itself: the first corner is not repeated at the end. Two points enclose
    // nothing and are refused.
    Points square({{0, 0}, {10, 0}, {10, 10}, {0, 10}}), two({{0, 0}, {1, 1}});
    float area = 0;
    ASSERT_TRUE(tavoPrivFindPolygonArea(&square.handle, &area));
    EXPECT_FLOAT_EQ(area, 100);
    EXPECT_FALSE(tavoPrivFindPolygonArea(&two.handle, &area));
    EXPECT_EQ(TakeError(), kTavoErrorInvalidParameter);

    // The first point becomes the origin and the second gives the direction of the x axis. As y
    // grows downwards, going from 5 to -5 means up the screen, an angle of 90.
    Points reference({{5, 5}, {5, -5}});
    TavoCoordinateSystem system{};
    ASSERT_TRUE(tavoPrivBuildCoordinateSystem(&reference.handle, 1, &system));
    EXPECT_FLOAT_EQ(system.origin.x, 5);
    EXPECT_FLOAT_EQ(system.angle, 90);  // the x axis points up the screen
    EXPECT_EQ(system.axisOrientation, 1);
    EXPECT_FALSE(tavoPrivBuildCoordinateSystem(&reference.handle, 2, &system));
    EXPECT_EQ(TakeError(), kTavoErrorInvalidParameter);
}

TEST_F(Geometry, ALineFitIgnoresAFifthOfOutliers) {
    std::vector<TavoPoint> list;
    for (int i = 0; i < 50; ++i) {
        const float x = static_cast<float>(i * 2);
        // Every fifth point, 10 of 50, is lifted by 25 to 27, so the outliers almost form a second
        // line parallel to the true one. The first and last points, 0 and 49, are not among them,
        // so the fitted segment must end at (0, 7) and (98, 56).
        const bool outlier = i % 5 == 2;
        list.push_back({x, static_cast<float>(0.5 * x + 7 + (outlier ? 25 + i % 3 : 0))});
    }
    Points points(list), used;
    TavoLine segment{};
    TavoLineEquation equation{};
    double residual = -1;
    int32_t valid = 0;
    ASSERT_TRUE(tavoPrivFitLine(&segment, &equation, &residual, &valid, &used.handle, &points.handle, 700, 0, 3));
    EXPECT_NEAR(segment.start.x, 0, 1e-3);
    EXPECT_NEAR(segment.start.y, 7, 1e-3);
    EXPECT_NEAR(segment.end.x, 98, 1e-3);
    EXPECT_NEAR(segment.end.y, 56, 1e-3);
    EXPECT_NEAR(equation.a * 20 + equation.b * 17 + equation.c, 0, 1e-6);  // (20, 17) lies on it
    // The coefficients are scaled so that a and b form a vector of length 1.
    EXPECT_NEAR(equation.a * equation.a + equation.b * equation.b, 1, 1e-12);
    EXPECT_NEAR(residual, 0, 1e-4);
    EXPECT_EQ(valid, 1);  // 800 of 1000
    // The used points are reported as indices into the input: 40 remain, none of them from the
    // lifted fifth.
    const std::vector<int32_t> indices = used.Values<int32_t>();
    EXPECT_EQ(indices.size(), 40u);
    for (int32_t index : indices) EXPECT_NE(index % 5, 2);
    // A fit that misses the required score is still a successful call: 800 is below 900, so only
    // the valid flag turns 0. Outputs that are not wanted may be null.
    ASSERT_TRUE(tavoPrivFitLine(&segment, nullptr, nullptr, &valid, nullptr, &points.handle, 900, 0, 3));
    EXPECT_EQ(valid, 0);
}

TEST_F(Geometry, CircleAndEllipseFitsFindTheirFigures) {
    Points clean(Circle(40.25, 30.75, 12.5, 36)), noisy(Circle(40.25, 30.75, 12.5, 40, 8)), used;
    TavoPoint center{};
    double diameter = 0, area = 0, perimeter = 0, residual = 0;
    ASSERT_TRUE(tavoPrivFitCircle(&clean.handle, &center, &diameter, &area, &perimeter, &residual));
    EXPECT_NEAR(center.x, 40.25, 1e-3);
    EXPECT_NEAR(center.y, 30.75, 1e-3);
    EXPECT_NEAR(diameter, 25, 1e-3);
    EXPECT_NEAR(area, kPi * 12.5 * 12.5, 1e-2);

    Priv_FitCircleOptions options{1, 500, 3, 500};
    Priv_FitCircleReport report{};
    ASSERT_TRUE(tavoPrivFitCircle2(&noisy.handle, &report, &used.handle, &options));
    EXPECT_NEAR(report.center.x, 40.25, 1e-3);
    EXPECT_NEAR(report.radius, 12.5, 1e-3);
    EXPECT_EQ(report.validFit, 1);
    EXPECT_EQ(used.Values().size(), 35u);  // the five pushed out are left out
    options.rejectOutliers = 0;
    ASSERT_TRUE(tavoPrivFitCircle2(&noisy.handle, &report, &used.handle, &options));
    // Five of the 40 points lie 15 too far out, which raises the mean distance from the centre by
    // 5 * 15 / 40, about 1.9. A fit to all points must therefore miss the radius clearly.
    EXPECT_GT(std::fabs(report.radius - 12.5), 0.5);  // without rejection the outliers pull it

    std::vector<TavoPoint> ellipse;
    for (int i = 0; i < 60; ++i) {
        const double a = 2 * kPi * i / 60;
        // The half axes are 20 and 8, so the full axes measured below are 40 and 16 long.
        ellipse.push_back({static_cast<float>(50 + 20 * std::cos(a)), static_cast<float>(40 + 8 * std::sin(a))});
    }
    Points ellipsePoints(ellipse);
    TavoLine major{}, minor{};
    ASSERT_TRUE(tavoPrivFitEllipse(&ellipsePoints.handle, &center, &major, &minor, &area, &perimeter));
    EXPECT_NEAR(center.x, 50, 1e-2);
    EXPECT_NEAR(center.y, 40, 1e-2);
    // The axes span the whole ellipse.
    EXPECT_NEAR(std::hypot(major.end.x - major.start.x, major.end.y - major.start.y), 40, 1e-2);
    EXPECT_NEAR(std::hypot(minor.end.x - minor.start.x, minor.end.y - minor.start.y), 16, 1e-2);
    EXPECT_NEAR(area, kPi * 20 * 8, 0.5);

    Points three({{0, 0}, {1, 0}, {2, 0}});  // collinear: no circle
    // Three points would be enough for a circle, but these lie on one line. The fit fails with an
    // error and does not return a circle of huge radius.
    EXPECT_FALSE(tavoPrivFitCircle(&three.handle, &center, nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(TakeError(), kTavoErrorInvalidParameter);
    EXPECT_FALSE(tavoPrivFitEllipse(&three.handle, &center, nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(TakeError(), kTavoErrorInvalidParameter);
}

TEST_F(Geometry, TheContourOfASquareIsOneClosedChainOnItsBorder) {
    ScopedImage image(kTavoImageU8);
    std::vector<uint8_t> pixels(60 * 60, 30);
    for (int y = 20; y < 40; ++y)
        for (int x = 20; x < 40; ++x) pixels[y * 60 + x] = 220;
    ASSERT_EQ(tavoArrayToImage(image, pixels.data(), 60, 60), 1);
    // The array is empty, so its element type does not matter yet; the library fills it with
    // segment records, which are read through a cast below.
    Points segments;
    ASSERT_TRUE(tavoPrivGetPointsOnContour(image, &segments.handle));
    void* data = nullptr;
    int32_t count = 0;
    tavoPrivHandleGetData(&segments.handle, &data);
    tavoPrivHandleGetCount(&segments.handle, &count);
    ASSERT_EQ(count, 1);
    const auto& segment = static_cast<const Priv_ContourSegmentsReport*>(data)[0];
    EXPECT_EQ(segment.isOpen, 0);
    EXPECT_GT(segment.weight, 20);
    void* pointData = nullptr;
    int32_t pointCount = 0;
    tavoPrivHandleGetData(segment.points, &pointData);
    tavoPrivHandleGetCount(segment.points, &pointCount);
    // The square covers 20 to 39, so its border is some 76 to 80 pixels long. At least 70 points
    // are asked for, which leaves room for cut corners.
    EXPECT_GE(pointCount, 70);
    for (int32_t i = 0; i < pointCount; ++i) {
        const TavoPoint p = static_cast<const TavoPoint*>(pointData)[i];
        // The edge lies between the last dark and the first bright pixel, 19 to 20 on the left and
        // top and 39 to 40 on the right and bottom, so subpixel positions within these bands are
        // accepted.
        const bool onBorder = (p.x >= 19 && p.x <= 20) || (p.x >= 39 && p.x <= 40) || (p.y >= 19 && p.y <= 20) ||
                              (p.y >= 39 && p.y <= 40);
        EXPECT_TRUE(onBorder) << p.x << "," << p.y;
    }
    // Each segment's point array is a separate object that the caller frees. It has to go first,
    // because its pointer is stored in the outer array, which is released when segments leaves the
    // scope.
    tavoPrivFreeObject(segment.points);
}
