// Every filter edge tool measured on drawn pictures whose truth is known to a hundredth of a pixel: each
// pixel holds the share of its area that a step, a bar or a disc covers. The edge is moved over the
// whole search path, up to its ends; wherever a tool reports it, it must lie within a tenth of a pixel
// of the truth, and it must be reported wherever the filter's shortest window fits around it.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <string>

#include "tests/vision/core/vision_fixture.h"

using namespace test;
using namespace vision_test;

namespace {

// The limit for a single measurement, in pixels. CheckReal scales it by the size of a pixel for
// real-world results.
constexpr double kTolerance = 0.1;
// An edge this far from both ends of its path is always found: the default filter's window, narrowed
// to one pixel on either side of its gap, shows the whole of its response.
constexpr double kReach = 4.5;
// The grey values of uncovered and of fully covered pixels. A pixel covered by 0.3 gets 20 + 200 *
// 0.3 = 80. The step of 200 is far above the threshold of 40 that the tests hand to the tools
// taking one as an argument.
constexpr double kDark = 20, kLight = 220;
// The size of the pictures drawn here. The search paths below end at column 95 at the latest, so
// they stay inside; raise or lower the two together with those ends.
constexpr int kWidth = 100, kHeight = 100;

// The worst error of each tool over all its cases, written out at the end of the program.
std::map<std::string, double>& WorstErrors() {
    // The map must outlive the fixture, since a new fixture object is made for each test. A local
    // static is built at its first use and keeps its entries until the program ends.
    static std::map<std::string, double> worst;
    return worst;
}

// Draws the pictures, wraps the calls that tests repeat, and holds the one comparison, Check,
// through which pixel measurements pass. Integer coordinates are pixel centres here: pixel x
// covers x - 0.5 to x + 0.5, and the shapes are computed with that convention.
class Accuracy : public VisionTest {
  protected:
    // Runs after the last test of a suite, and also for the suite of the derived fixture, which
    // inherits it. The map is not cleared between suites, so a later suite's list repeats the
    // entries of an earlier one.
    static void TearDownTestSuite() {
        for (const auto& [tool, error] : WorstErrors()) std::printf("worst error of %s: %.4f\n", tool.c_str(), error);
    }

    // A picture of the share of each pixel's area that `inside` covers, sampled 64 x 64 times in each
    // pixel that the shape's outline may cross (`boundary`).
    ComPtr<IDispatch> Draw(const std::function<double(double, double)>& inside,
                           const std::function<bool(int, int)>& boundary) {
        std::vector<double> pixels;
        constexpr int kSteps = 64;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                // A pixel outside `boundary` takes its share from its centre alone. `boundary`
                // must therefore cover all pixels that the outline cuts, or their grey values are
                // rounded to full dark or light and the drawn edge moves.
                double share = inside(x, y);
                if (boundary(x, y)) {
                    share = 0;
                    // The samples are the centres of 64 x 64 cells that tile the pixel. The first
                    // lies 1/128 of a pixel in from its border and the last as far from the
                    // opposite one, so the samples favour neither side.
                    for (int j = 0; j < kSteps; ++j)
                        for (int i = 0; i < kSteps; ++i)
                            share += inside(x - 0.5 + (i + 0.5) / kSteps, y - 0.5 + (j + 0.5) / kSteps);
                    share /= kSteps * kSteps;
                }
                pixels.push_back(kDark + (kLight - kDark) * share);
            }
        return MakeImage(2, kWidth, kHeight, pixels);
    }
    // Light from column `left` to column `right` (fractional, in pixel coordinates), dark elsewhere.
    ComPtr<IDispatch> Bar(double left, double right) {
        std::vector<double> pixels;
        // The share is the length of overlap between the pixel and the bar, exact without
        // sampling; the clamp turns the negative overlap of pixels outside into 0. With `left` at
        // 50.3, pixel 49 gets 0, pixel 50 gets 50.5 - 50.3 = 0.2 and so grey 60, and pixel 51 gets
        // 1. All rows are alike.
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                pixels.push_back(kDark + (kLight - kDark) *
                                             std::clamp(std::min(x + 0.5, right) - std::max(x - 0.5, left), 0.0, 1.0));
        return MakeImage(2, kWidth, kHeight, pixels);
    }
    ComPtr<IDispatch> Disc(double cx, double cy, double radius) {
        // A pixel's corners lie about 0.71 from its centre, so a pixel cut by the rim has its
        // centre less than 1 from it. The boundary test thus catches the whole rim, and the
        // remaining pixels are plainly in or out.
        return Draw([=](double x, double y) { return std::hypot(x - cx, y - cy) <= radius ? 1.0 : 0.0; },
                    [=](int x, int y) { return std::fabs(std::hypot(x - cx, y - cy) - radius) < 1; });
    }

    // Checks one measurement of `tool`: within the tolerance when there is one, and present when the
    // edge lies well inside its path (`inside`).
    void Check(const std::string& tool, bool inside, bool found, double measured, double truth, const std::string& what,
               double tolerance = kTolerance) {
        // Near a path's end a tool may miss the edge without failing the test. Any edge it does
        // report there is still compared with the truth below.
        if (inside) {
            EXPECT_TRUE(found) << tool << ": no edge for " << what;
        }
        // Callers pass 0 as the measurement when nothing was found, so it must not reach the
        // comparison or the worst errors.
        if (!found) return;
        const double error = std::fabs(measured - truth);
        EXPECT_LE(error, tolerance) << tool << ": " << measured << " for " << truth << ", " << what;
        // operator[] starts a new tool at 0. The `tool` text is the key, so a different label
        // gives a separate line in the final list. Errors beyond the tolerance are kept as well.
        double& worst = WorstErrors()[tool];
        worst = std::max(worst, error);
    }

    // The coordinates travel as floats, and the two lists must be equally long, since entry i of
    // each makes one point.
    ComPtr<IDispatch> Points(const std::vector<double>& xs, const std::vector<double>& ys) {
        return AsObject(Call(vision.Get(), "MakePoints", {Array1D(VT_R4, xs), Array1D(VT_R4, ys)}));
    }
    ComPtr<IDispatch> Child(IDispatch* object, const char* name) { return AsObject(Get(object, name)); }
    static double X(IDispatch* point) { return Get(point, "X").Double(); }
    // Puts one shape into a new collection; `add` must be the method that fits `shape`. The order
    // of `values` depends on the shape: both end points for a line; left, top, width and height
    // for a rectangle; centre, inner and outer radius, start and end angle for an annulus.
    ComPtr<IDispatch> Regions(const char* shape, const char* add, std::vector<Variant> values) {
        ComPtr<IDispatch> object = Create(shape);
        Call(object.Get(), "Initialize", std::move(values));
        ComPtr<IDispatch> regions = Create("RkTavoRegions");
        Call(regions.Get(), add, {Variant(object.Get())});
        return regions;
    }
};

// The columns at which paths along row 50 start and end for an edge at `edge`: every start from far
// before it up to it, with an end far beyond, and every end likewise.
std::vector<std::pair<int, int>> PathsAcross(double edge) {
    // For an edge at 50.3 this gives starts 38 to 50 with the end at 95, then ends 51 to 62 with
    // the start at 4, 25 paths in all. The cast rounds down only for positive edges. Each path
    // contains the edge, if only at its very end.
    std::vector<std::pair<int, int>> paths;
    for (int start = static_cast<int>(edge) - 12; start <= static_cast<int>(edge); ++start)
        paths.push_back({start, 95});
    for (int end = static_cast<int>(edge) + 1; end <= static_cast<int>(edge) + 12; ++end) paths.push_back({4, end});
    return paths;
}

// The fractions cover the distinct ways a step can fall on the pixel grid. At 0.0 the edge runs
// through a pixel's centre and leaves it half covered, grey 120; at 0.5 it lies on the border
// between two pixels and no pixel is mixed.
const double kFractions[] = {0.0, 0.1, 0.25, 0.5, 0.7, 0.9};

}  // namespace

// Four tools look for the same single step along the same path, so a deviation of one of them
// stands out against the others. The path's ends move towards the step one pixel at a time.
TEST_F(Accuracy, EdgesAlongPathsLieWhereTheStepIs) {
    for (double fraction : kFractions) {
        const double edge = 50 + fraction;
        // A right side at 200 lies beyond the picture, so the bar has only its left side in view
        // and becomes a step.
        ComPtr<IDispatch> image = Bar(edge, 200);
        for (const auto& [start, end] : PathsAcross(edge)) {
            // Both ends must keep the reach. For an edge at 50.25, a start at 45 leaves 5.25 and
            // counts, while 46 leaves 4.25 and does not; an end at 55 leaves 4.75 and counts, 54
            // does not.
            const bool inside = edge - start >= kReach && end - edge >= kReach;
            const std::string what = std::to_string(start) + " to " + std::to_string(end);
            // FindEdges: a path of the two end points, positions along it and coordinates.
            ComPtr<IDispatch> report = Create("RkTavoEdgeReport");
            Variant xs, ys;
            ASSERT_EQ(
                Call(vision.Get(), "FindEdges",
                     {Variant(image.Get()), Array1D(VT_I4, {double(start), double(end)}), Array1D(VT_I4, {50, 50}), 40L,
                      4L, 2L, short{2}, short{0}, Variant(report.Get()), Variant::ByRef(&xs), Variant::ByRef(&ys)})
                    .Long(),
                0);
            const long count = Get(report.Get(), "Count").Long();
            // The path crosses one step, so a second edge is wrong even where the path ends close
            // to it and a miss would be allowed.
            EXPECT_LE(count, 1) << what;
            // The count is tested before the coordinates are read, because Elements records a
            // failure when it is given something that is no array.
            Check("FindEdges", inside, count == 1, count ? Elements(xs)[0] : 0, edge, what);
            // Position is measured along the path from its start, so the truth shifts with the
            // path: an edge at 50.25 on a path from 38 must be reported at 12.25.
            Check("FindEdges position", inside, count == 1,
                  count ? Get(AsObject(Call(report.Get(), "Item", {1L})).Get(), "Position").Double() : 0, edge - start,
                  what);
            // FindEdges2, the same along a path of points, the other way round.
            ComPtr<IDispatch> found = Create("RkTavoPoints");
            // Running from `end` to `start`, the path meets the step from light to dark. The
            // coordinates must come out the same as in the forward direction.
            ASSERT_EQ(Call(vision.Get(), "FindEdges2",
                           {Variant(image.Get()), Variant(Points({double(end), double(start)}, {50, 50}).Get()),
                            Variant(Create("RkTavoEdgeOptions").Get()), Variant(found.Get())})
                          .Long(),
                      0);
            const auto points = PointCoordinates(found.Get());
            Check("FindEdges2", inside, points.size() == 1, points.empty() ? 0 : points[0].first, edge, what);
            // A rake over a rectangle whose first and last columns are the path's ends.
            ComPtr<IDispatch> rake = Create("RkTavoEdgeCoordinatesReport");
            // The width counts both end columns: a path from 38 to 95 needs 95 - 38 + 1 = 58. The
            // 11 rows from 45 to 55 lie evenly about row 50.
            ASSERT_EQ(Call(vision.Get(), "Rake",
                           {Variant(image.Get()),
                            Variant(Regions("RkTavoRectangle", "AddRectangle",
                                            {double(start), 45.0, double(end - start + 1), 11.0})
                                        .Get()),
                            0L, Variant(rake.Get())})
                          .Long(),
                      0);
            const auto first = PointCoordinates(Child(rake.Get(), "FirstEdgePoints").Get());
            // Three search lines are expected to fit these 11 rows, each with its point. When the
            // path ends too near the edge the size is compared with itself, which leaves any
            // number of points allowed.
            EXPECT_EQ(first.size(), inside ? 3u : first.size()) << what;
            // Points are judged one by one, also those near a path's end. `found` is fixed at true
            // because a missing point is a matter for the count above.
            for (const auto& p : first) Check("Rake", inside, true, p.first, edge, what);
            // Edges with their information along the same line.
            ComPtr<IDispatch> info = AsObject(Call(vision.Get(), "CreateRkTavoEdgeReport2"));
            ASSERT_EQ(Call(vision.Get(), "FindEdges3",
                           {Variant(image.Get()),
                            Variant(Regions("RkTavoLine", "AddLine", {double(start), 50.0, double(end), 50.0}).Get()),
                            Variant(info.Get())})
                          .Long(),
                      0);
            ComPtr<IDispatch> edges = Child(info.Get(), "Edges");
            const long found3 = Get(edges.Get(), "Count").Long();
            EXPECT_LE(found3, 1) << what;
            // Item numbers start at 1 and the item exists only when the count is not 0, so the
            // whole chain of calls stands behind the condition.
            Check("FindEdges3", inside, found3 == 1,
                  found3 ? X(Child(AsObject(Call(edges.Get(), "Item", {1L})).Get(), "Position").Get()) : 0, edge, what);
        }
    }
}

// A width is the difference of two edges, so errors shared by both sides cancel in it. That is why
// one side is also checked by its own position.
TEST_F(Accuracy, CalipersAndLineGaugesMeasureABarWhereverItsSidesLie) {
    for (double fraction : kFractions) {
        // The third of the fraction added to the width puts the two sides at different places
        // within their pixels: 0.9 gives 40.9 and 56.2. With equal fractions, an error depending
        // on the place within the pixel could cancel out.
        const double left = 40 + fraction, right = left + 15 + fraction / 3;
        ComPtr<IDispatch> image = Bar(left, right);
        // Paths that end ever nearer the bar's right side, then start ever nearer its left side.
        std::vector<std::pair<int, int>> paths;
        // For a right side at 55 the ends run from 67 down to 56, and in the next loop the starts
        // run from 28 up to 39. Both loops stop before the path would lose a side of the bar.
        for (int end = static_cast<int>(right) + 12; end > right; --end) paths.push_back({10, end});
        for (int start = static_cast<int>(left) - 12; start < left; ++start) paths.push_back({start, 90});
        for (const auto& [start, end] : paths) {
            // A pair needs both of its edges, so each side must keep the reach from the end of the
            // path next to it.
            const bool inside = left - start >= kReach && end - right >= kReach;
            const std::string what = std::to_string(start) + " to " + std::to_string(end);
            ComPtr<IDispatch> report = AsObject(Call(vision.Get(), "CreateRkTavoCaliperReport"));
            ASSERT_EQ(
                Call(vision.Get(), "Caliper2",
                     {Variant(image.Get()), Variant(Points({double(start), double(end)}, {50, 50}).Get()),
                      Variant(AsObject(Call(vision.Get(), "CreateRkTavoCaliperOptions")).Get()), Variant(report.Get())})
                    .Long(),
                0);
            const long pairs = Get(report.Get(), "Count").Long();
            // Stays null when no pair was found; the uses below all depend on `pairs`.
            ComPtr<IDispatch> pair;
            if (pairs) pair = AsObject(Call(report.Get(), "Item", {1L}));
            Check("Caliper2", inside, pairs == 1, pairs ? Get(pair.Get(), "Separation").Double() : 0, right - left,
                  what);
            // Edge2 is the later side along the path, here the right one. Its position shows a
            // shift of the whole pair, which the separation cannot.
            if (pairs) Check("Caliper2 edge", inside, true, X(Child(pair.Get(), "Edge2").Get()), right, what);

            Variant xs, ys;
            ASSERT_EQ(Call(vision.Get(), "Caliper",
                           {Variant(image.Get()), Array1D(VT_I4, {double(start), double(end)}),
                            Array1D(VT_I4, {50, 50}), 40L, 4L, 2L, short{2}, short{0}, short{0}, 0.0f, 0.0f,
                            Variant(report.Get()), Variant::ByRef(&xs), Variant::ByRef(&ys)})
                          .Long(),
                      0);
            // This is the same report object that Caliper2 filled above. The check counts on the
            // call replacing its contents: a pair left over from before would make the count 2 and
            // the bar count as not found.
            const bool paired = Get(report.Get(), "Count").Long() == 1;
            // `xs` holds the two sides in path order. The path runs towards higher columns, so
            // second minus first is the positive width.
            Check("Caliper", inside, paired, paired ? Elements(xs)[1] - Elements(xs)[0] : 0, right - left, what);

            // Edge to edge, and from the line's start to the first edge.
            for (short measurement : {short{0}, short{2}}) {
                Variant distances;
                ASSERT_EQ(Call(vision.Get(), "LineGauge",
                               {Variant(image.Get()), long(start), 50L, long(end), 50L, 40L, 4L, 2L, short{2}, short{0},
                                measurement, 0L, 0L, 0.0f, 0L, 0L, 0.0f, Variant::ByRef(&distances)})
                              .Long(),
                          0);
                // With the left side too near the line's start, the first edge is the right side.
                const double truth = measurement == 0 ? right - left : left - start;
                // The second answer that is accepted near the path's ends. Take a bar from 40 to
                // 55 and a line starting at 39: the distance to the first edge is 1, but if that
                // side is missed the gauge measures to the other, 55 - 39 = 16.
                const double other = measurement == 0 ? 0 : right - start;
                // Well inside the path only the truth will do. Elsewhere the reading is held
                // against whichever answer is nearer, so 15.98 in the example above is compared
                // with 16 and not with 1. It must still lie within the tolerance of that answer.
                auto nearest = [&](double value) {
                    return inside || std::fabs(value - truth) < std::fabs(value - other) ? truth : other;
                };
                // A distance of 0 is taken to mean that nothing was measured, which is why the
                // next line uses it as the sign for a missing edge.
                const double value = Elements(distances)[0];
                Check("LineGauge", inside, value != 0, value, nearest(value), what);
                ComPtr<IDispatch> line = Create("RkTavoLine");
                Call(line.Get(), "Initialize", {double(start), 50.0, double(end), 50.0});
                // The same measurement with a line object and an options object in place of the
                // plain numbers. `distances` is reused, so the value of LineGauge has to be read
                // and checked before this call.
                ASSERT_EQ(Call(vision.Get(), "LineGauge2",
                               {Variant(image.Get()), Variant(line.Get()), Variant(Create("RkTavoEdgeOptions").Get()),
                                measurement, Variant::ByRef(&distances)})
                              .Long(),
                          0);
                Check("LineGauge2", inside, Elements(distances)[0] != 0, Elements(distances)[0],
                      nearest(Elements(distances)[0]), what);
            }
        }
    }
}

// The rim is crossed at many angles, unlike the upright steps of the other tests, so the rim's
// position must hold for edges that lie oblique to the pixel grid.
TEST_F(Accuracy, SpokesAndACircleFitFindADiscsRadiusWhereverTheRingEnds) {
    for (double radius : {15.5, 15.2, 15.75}) {
        ComPtr<IDispatch> image = Disc(50, 50, radius);
        struct Ring {
            // One annulus to search, as distances from the disc's centre. `direction` is passed to
            // Spoke as it stands; it is 0 for rings whose outer end closes in on the rim and 1 for
            // those whose inner end does.
            double inner, outer;
            long direction;
        };
        std::vector<Ring> rings;
        // For a radius of 15.5 the outer end steps from 30 down to 17 and the inner end, in the
        // next loop, from 5 up to 14. One pixel is left between the rim and the ring's end in the
        // closest cases at least.
        for (double outer = 30; outer >= radius + 1; outer -= 1) rings.push_back({5, outer, 0});
        for (double inner = 5; inner <= radius - 1; inner += 1) rings.push_back({inner, 30, 1});
        for (const Ring& ring : rings) {
            // The reach applies along the spoke: for a radius of 15.5 the outer end must be at 20
            // or beyond and the inner end at 11 or less.
            const bool inside = ring.outer - radius >= kReach && radius - ring.inner >= kReach;
            const std::string what = std::to_string(ring.inner) + " to " + std::to_string(ring.outer);
            ComPtr<IDispatch> report = Create("RkTavoEdgeCoordinatesReport");
            ASSERT_EQ(
                Call(vision.Get(), "Spoke",
                     {Variant(image.Get()),
                      Variant(
                          Regions("RkTavoAnnulus", "AddAnnulus", {50.0, 50.0, ring.inner, ring.outer, 0.0, 0.0}).Get()),
                      ring.direction, Variant(report.Get()), Variant::Missing(), Variant::Missing(), 4.0})
                    .Long(),
                0);
            ComPtr<IDispatch> first = Child(report.Get(), "FirstEdgePoints");
            const auto points = PointCoordinates(first.Get());
            // The number of points is asked for only with enough room around the rim. It is a
            // lower bound, so a few spokes without an edge do not fail the test.
            if (inside) {
                EXPECT_GE(points.size(), 20u) << what;
            }
            for (const auto& p : points)
                Check("Spoke", inside, true, std::hypot(p.first - 50, p.second - 50), radius, what);
            // Three points are the fewest that determine a circle. Rings too tight to give them
            // skip the fit, and only the points they did give are checked.
            if (points.size() < 3) continue;
            ComPtr<IDispatch> fit = Create("RkTavoFitCircleReport");
            ASSERT_EQ(Call(vision.Get(), "FitCircle2",
                           {Variant(first.Get()), Variant(Create("RkTavoFitCircleOptions").Get()), Variant(fit.Get())})
                          .Long(),
                      0);
            // The fit uses the points the spokes found, not ideal ones, so errors of the two tools
            // add up in this figure and are kept under a name of their own.
            Check("Spoke and FitCircle2", inside, true, Get(fit.Get(), "Radius").Double(), radius, what);
        }
    }
}

// The paths are curved here, and the moving end travels along the arc instead of along a row.
TEST_F(Accuracy, ConcentricRakesFindAStepAcrossTheirArcsUpToTheirEnds) {
    // A vertical step crosses arcs about (50, 80) near their tops, where they run across it.
    for (double fraction : kFractions) {
        const double edge = 50 + fraction;
        ComPtr<IDispatch> image = Bar(edge, 200);
        // Angles go from 60 to 120 degrees while the step is crossed near 90. Some of the arcs
        // therefore stop short of the step: 120 to 150 degrees does not reach it. A point reported
        // on such an arc lies far from the step's column and fails the check below.
        for (int degrees = 60; degrees <= 120; degrees += 3) {
            // Arcs from the angle to 150 degrees, then from 30 degrees to the angle.
            for (const bool fromAngle : {true, false}) {
                // The fixed end, 150 or 30 degrees, stays about 60 degrees from the step, so only
                // the moving end can come too close.
                const double start = fromAngle ? degrees : 30, stop = fromAngle ? 150 : degrees;
                ComPtr<IDispatch> report = Create("RkTavoEdgeCoordinatesReport");
                ASSERT_EQ(
                    Call(vision.Get(), "ConcentricRake",
                         {Variant(image.Get()),
                          Variant(Regions("RkTavoAnnulus", "AddAnnulus", {50.0, 80.0, 30.0, 40.0, start, stop}).Get()),
                          0L, Variant(report.Get())})
                        .Long(),
                    0);
                const auto points = PointCoordinates(Child(report.Get(), "FirstEdgePoints").Get());
                // The arcs' ends lie at least the reach from the step on its arcs of radius 30 and more.
                const double angle = std::acos(fraction / 30) * 180 / 3.14159265358979323846;
                // On the smallest radius, 30, an angle of 9 degrees is an arc of 30 * 9 * pi / 180
                // = 4.71 pixels, just over the reach of 4.5; on larger radii it is longer. For a
                // step at 50.9 the crossing is at 88.3 degrees, so an arc starting at 78 must show
                // it and one starting at 81 need not.
                const bool inside = fromAngle ? angle - start >= 9 : stop - angle >= 9;
                const std::string what = std::to_string(start) + " to " + std::to_string(stop);
                if (inside) {
                    // The ring from 30 to 40 is expected to be searched along three arcs, each
                    // crossing the step once.
                    EXPECT_EQ(points.size(), 3u) << what;
                }
                for (const auto& p : points) Check("ConcentricRake", inside, true, p.first, edge, what);
            }
        }
    }
}

namespace {

// Calibrated images: a simple calibration, one learned from point pairs of a known perspective and one
// learned from a grid of dots, each given to the picture measured.
class CalibratedAccuracy : public Accuracy {
  protected:
    // The values index kKinds, so the two lists must keep the same order.
    enum Kind { kSimple, kPoints, kGrid };

    // The ASSERTs here return from this method only. The tests notice a failed calibration when
    // they ask their report whether its calibration is valid.
    void Calibrate(IDispatch* image, Kind kind) {
        Variant score(0.0f);
        if (kind == kSimple) {
            ComPtr<IDispatch> simple = AsObject(Call(vision.Get(), "CreateRkTavoSimpleCalibrationOptions"));
            ComPtr<IDispatch> grid = Child(simple.Get(), "GridDescriptor");
            Put(grid.Get(), "XStep", 0.5f);
            Put(grid.Get(), "YStep", 0.5f);
            Put(grid.Get(), "Unit", short{3});
            ASSERT_EQ(Call(vision.Get(), "SetSimpleCalibration", {Variant(image), Variant(simple.Get())}).Long(), 0);
        } else if (kind == kPoints) {
            // Columns and rows 5, 50 and 95 spread the nine points over nearly the whole picture,
            // so the places measured later lie between learned points and not beyond them.
            LearnPerspective(image, {5, 50, 95}, {5, 50, 95});
        } else {
            // Dark dots every 20 pixels from (10, 10), 10 mm apart, learned and handed to the picture.
            ComPtr<IDispatch> dots = Draw(
                [](double x, double y) {
                    // std::remainder gives the signed distance to the nearest multiple of 20: for
                    // x = 28 it is remainder(18, 20) = -2, measured from the dot at 30. Pixels up
                    // to 4 from a dot's centre are dark. Nothing is sampled at the rims, since
                    // `boundary` says no, so the dots have hard edges.
                    const double dx = std::remainder(x - 10, 20.0), dy = std::remainder(y - 10, 20.0);
                    return dx * dx + dy * dy <= 16 ? 0.0 : 1.0;
                },
                [](int, int) { return false; });
            ComPtr<IDispatch> options = AsObject(Call(vision.Get(), "CreateRkTavoCalibrationGridOptions"));
            ComPtr<IDispatch> grid = Child(options.Get(), "GridDescriptor");
            // Dots 20 pixels apart stand for 10 units, which makes a pixel worth 0.5, the same
            // step that the simple calibration sets directly.
            Put(grid.Get(), "XStep", 10.0f);
            Put(grid.Get(), "YStep", 10.0f);
            Put(grid.Get(), "Unit", short{3});
            ASSERT_EQ(Call(vision.Get(), "LearnCalibrationGrid",
                           {Variant(dots.Get()), Variant(options.Get()),
                            Variant(AsObject(Call(vision.Get(), "CreateRkTavoLearnCalibrationOptions")).Get()),
                            Variant::ByRef(&score)})
                          .Long(),
                      0);
            // The calibration is learned on the picture of dots, and the picture to be measured
            // shows none. This call carries the result over, and must come after the learning.
            ASSERT_EQ(Call(vision.Get(), "SetCalibrationInformation", {Variant(dots.Get()), Variant(image)}).Long(), 0);
        }
    }
    // Where ConvertPixelToRealWorldCoordinates puts a pixel position of the image.
    std::pair<double, double> Real(IDispatch* image, double x, double y) {
        ComPtr<IDispatch> report = AsObject(Call(vision.Get(), "CreateRkTavoCoordinatesReport"));
        // An EXPECT, because ASSERT cannot be used in a function that returns a value. One point
        // goes in, and the first one that comes back is the answer.
        EXPECT_EQ(Call(vision.Get(), "ConvertPixelToRealWorldCoordinates",
                       {Variant(image), Variant(Points({x}, {y}).Get()), Variant(report.Get())})
                      .Long(),
                  0);
        return PointCoordinates(Child(report.Get(), "Coordinates").Get())[0];
    }
    static double Apart(std::pair<double, double> a, std::pair<double, double> b) {
        return std::hypot(a.first - b.first, a.second - b.second);
    }
    // The real-world length of a pixel at a place (along x), which turns pixel tolerances into real ones.
    double PixelSize(IDispatch* image, double x, double y) { return Apart(Real(image, x, y), Real(image, x + 1, y)); }

    // Checks a real-world measurement against its truth, within a tenth of a pixel's worth.
    void CheckReal(const std::string& tool, double error, double pixelSize, const std::string& what) {
        // `error` must already be a distance, not a signed difference, or a negative one would
        // pass. At 0.5 units a pixel the limit is 0.05 units.
        EXPECT_LE(error, kTolerance * pixelSize)
            << tool << ": " << error << " for a pixel of " << pixelSize << ", " << what;
        double& worst = WorstErrors()[tool + " (real-world units)"];
        worst = std::max(worst, error);
        // Divided by the pixel's size, errors under different calibrations become comparable. The
        // absolute figure above mixes calibrations whose units per pixel differ.
        double& relative = WorstErrors()[tool + " (pixels' worth)"];
        relative = std::max(relative, error / pixelSize);
    }
};

const char* const kKinds[] = {"simple", "points", "grid"};

}  // namespace

// Each measurement is compared with the same known pixel place sent through
// ConvertPixelToRealWorldCoordinates. This shows that the edge tool and the conversion agree under
// a calibration; it does not measure how well the calibration fits the world.
TEST_F(CalibratedAccuracy, EdgesWithTheirInformationGiveRealWorldPositionsAndDistances) {
    for (Kind kind : {kSimple, kPoints, kGrid}) {
        for (double fraction : kFractions) {
            const double edge = 50 + fraction;
            ComPtr<IDispatch> image = Bar(edge, 200);
            Calibrate(image.Get(), kind);
            const std::string what = std::string(kKinds[kind]) + " " + std::to_string(edge);
            // The line runs along row 40 from column 20 to 80, so the edge lies about 30 pixels
            // from either end, where it must be found.
            ComPtr<IDispatch> regions = Regions("RkTavoLine", "AddLine", {20.0, 40.0, 80.0, 40.0});
            ComPtr<IDispatch> report = AsObject(Call(vision.Get(), "CreateRkTavoEdgeReport2"));
            ASSERT_EQ(
                Call(vision.Get(), "FindEdges3", {Variant(image.Get()), Variant(regions.Get()), Variant(report.Get())})
                    .Long(),
                0);
            EXPECT_TRUE(Get(report.Get(), "CalibrationValid").Bool()) << what;
            ComPtr<IDispatch> edges = Child(report.Get(), "Edges");
            // An ASSERT, since the lines below read item 1 and have no meaning without it.
            ASSERT_EQ(Get(edges.Get(), "Count").Long(), 1) << what;
            ComPtr<IDispatch> item = AsObject(Call(edges.Get(), "Item", {1L}));
            ComPtr<IDispatch> position = Child(item.Get(), "Position");
            // The plain position must stay in pixels on a calibrated image; the calibrated one is
            // a separate property.
            Check("FindEdges3", true, true, X(position.Get()), edge, what);
            // Taken at the edge itself, because under a perspective the size of a pixel changes
            // from place to place.
            const double size = PixelSize(image.Get(), edge, 40);
            const auto truth = Real(image.Get(), edge, 40);
            ComPtr<IDispatch> calibrated = Child(item.Get(), "CalibratedPosition");
            const std::pair<double, double> measured{X(calibrated.Get()), Get(calibrated.Get(), "Y").Double()};
            CheckReal("FindEdges3 position", Apart(measured, truth), size, what);
            // The distance counts from the start of the line, (20, 40), and is compared with the
            // straight distance between the two converted points. At a plain scale of 0.5 an edge
            // at 50.25 would be 0.5 * 30.25 = 15.125 from it.
            CheckReal(
                "FindEdges3 distance",
                std::fabs(Get(item.Get(), "CalibratedDistance").Double() - Apart(truth, Real(image.Get(), 20, 40))),
                size, what);
        }
    }
}

// Works like the test above, but for a whole line: both of its ends are checked in pixels and in
// real-world units, and then the angle between them.
TEST_F(CalibratedAccuracy, StraightEdgesGiveTheirRealWorldLineAndAngle) {
    constexpr double kPi = 3.14159265358979323846;
    for (Kind kind : {kSimple, kPoints, kGrid}) {
        for (double degrees : {0.0, 7.5}) {
            // Light right of the line through (50.3, 50) leaning `degrees` from the vertical.
            const double slope = std::tan(degrees * kPi / 180);
            // Columns move with the row: at 7.5 degrees the slope is about 0.132, so the edge is
            // at 46.35 in row 20 and at 54.25 in row 80, well within the region searched.
            auto edgeAt = [&](double y) { return 50.3 + (y - 50) * slope; };
            // At this slope the line can cut a pixel only if it passes within about 0.57 columns
            // of its centre, so 1.5 leaves ample room. Draw calls both lambdas before it returns,
            // which makes capturing by reference sound.
            ComPtr<IDispatch> image = Draw([&](double x, double y) { return x >= edgeAt(y) ? 1.0 : 0.0; },
                                           [&](int x, int y) { return std::fabs(x - edgeAt(y)) < 1.5; });
            Calibrate(image.Get(), kind);
            const std::string what = std::string(kKinds[kind]) + " " + std::to_string(degrees);
            ComPtr<IDispatch> regions = Regions("RkTavoRectangle", "AddRectangle", {20.0, 20.0, 60.0, 60.0});
            ComPtr<IDispatch> found = Create("RkTavoStraightEdges");
            ComPtr<IDispatch> lines = Create("RkTavoSearchLines");
            ASSERT_EQ(Call(vision.Get(), "FindStraightEdges",
                           {Variant(image.Get()), Variant(regions.Get()), 0L, Variant(found.Get()), Variant::Missing(),
                            Variant::Missing(), Variant(lines.Get())})
                          .Long(),
                      0);
            ASSERT_EQ(Get(found.Get(), "Count").Long(), 1) << what;
            ComPtr<IDispatch> straight = AsObject(Call(found.Get(), "Item", {1L}));
            EXPECT_TRUE(Get(straight.Get(), "CalibrationValid").Bool()) << what;
            ComPtr<IDispatch> pixelLine = Child(straight.Get(), "StraightEdgeCoordinates");
            ComPtr<IDispatch> realLine = Child(straight.Get(), "CalibratedStraightEdgeCoordinates");
            // Filled by the loop and needed after it, where the angle is computed from both ends.
            std::pair<double, double> real[2];
            for (int end = 0; end < 2; ++end) {
                const char* name = end ? "End" : "Start";
                ComPtr<IDispatch> p = Child(pixelLine.Get(), name), q = Child(realLine.Get(), name);
                const double x = X(p.Get()), y = Get(p.Get(), "Y").Double();
                // The miss along the row times the cosine is the distance at right angles to the
                // line, so 0.1 columns count as 0.099 at 7.5 degrees. The truth is therefore 0.
                Check("FindStraightEdges", true, true, (x - edgeAt(y)) * std::cos(degrees * kPi / 180), 0, what);
                // The real-world end is where the true edge's point at that height lies.
                real[end] = {X(q.Get()), Get(q.Get(), "Y").Double()};
                // The comparison point is taken in the row the tool reported, so where along the
                // edge the line begins or ends does not count as an error, only how far it lies to
                // the side.
                CheckReal("FindStraightEdges line", Apart(real[end], Real(image.Get(), edgeAt(y), y)),
                          PixelSize(image.Get(), x, y), what);
            }
            // The calibrated angle is the real-world line's, counter-clockwise on screen as the
            // calibration's (indirect) axes show it, from 0 up to 180 degrees.
            double angle = std::atan2(-(real[1].second - real[0].second), real[1].first - real[0].first) * 180 / kPi;
            while (angle < 0) angle += 180;
            while (angle >= 180) angle -= 180;
            // The tolerance is in degrees. The edges are close to upright, so their angles are far
            // from the jump between 180 and 0, and the two can be compared directly.
            EXPECT_NEAR(Get(straight.Get(), "CalibratedAngle").Double(), angle, 0.05) << what;
            ComPtr<IDispatch> search = AsObject(Call(lines.Get(), "Item", {1L}));
            EXPECT_TRUE(Get(Child(search.Get(), "EdgeReport").Get(), "CalibrationValid").Bool()) << what;
        }
    }
}

// Guards the case where a distance is still counted from the line's original start after the line
// has been moved.
TEST_F(Accuracy, ALineGaugeMovedBetweenCoordinateSystemsMeasuresFromWhereItsLineLies) {
    // The bar's left side at 40.3; the line, moved by (0.4, 0.3), starts at column 10.4.
    ComPtr<IDispatch> image = Bar(40.3, 70);
    ComPtr<IDispatch> line = Create("RkTavoLine");
    Call(line.Get(), "Initialize", {10.0, 50.0, 90.0, 50.0});
    ComPtr<IDispatch> reference = Create("RkTavoCoordinateSystem"), measurement = Create("RkTavoCoordinateSystem");
    // The reference system keeps its defaults and only the measurement system gets a new origin,
    // so the line moves by exactly this offset. The shift in rows has no effect on the distance,
    // since all rows of the bar are alike.
    Call(Child(measurement.Get(), "Origin").Get(), "Initialize", {0.4, 0.3});
    Variant distances;
    ASSERT_EQ(Call(vision.Get(), "LineGauge2",
                   {Variant(image.Get()), Variant(line.Get()), Variant(Create("RkTavoEdgeOptions").Get()), short{2},
                    Variant::ByRef(&distances), Variant(reference.Get()), Variant(measurement.Get())})
                  .Long(),
              0);
    // From the moved start the distance is 29.9; from the original one it would be 30.3. The gap
    // of 0.4 is four times the tolerance, so the two cannot be confused.
    Check("LineGauge2 moved", true, true, Elements(distances)[0], 40.3 - 10.4, "from the moved start");
}

namespace {

// Steps of every contrast from faint to full, each measured with every minimum contrast from the
// default up to just below the step's own: the threshold only decides whether there is an edge, never
// where it lies, so each is placed within a twentieth of a pixel.
struct Contrasted {
    // Both in grey levels. ContrastsAndThresholds yields only pairs whose threshold is below the
    // contrast.
    double contrast, threshold;
};
std::vector<Contrasted> ContrastsAndThresholds() {
    std::vector<Contrasted> cases;
    for (double contrast : {20.0, 50.0, 100.0, 150.0, 200.0, 250.0}) {
        // Two fixed thresholds and four that follow the contrast, the last just 1 below it. For a
        // contrast of 20 they are 10, 40, 10, 16, 15 and 19; the loop drops the 40, since no edge
        // could pass it, and the repeated 10 is simply run twice. Rounding down keeps the values
        // whole for tools that take a long.
        std::vector<double> thresholds{10, 40, contrast / 2, contrast * 0.8, contrast - 5, contrast - 1};
        for (double threshold : thresholds)
            if (threshold < contrast) cases.push_back({contrast, std::floor(threshold)});
    }
    return cases;
}

// Fewer places than kFractions, as each is repeated for all pairs of contrast and threshold.
const double kOffsets[] = {0.0, 0.3, 0.6, 0.9};
constexpr double kFineTolerance = 0.05;

}  // namespace

// The paths here leave much more than the reach around each edge, so a missing edge is a failure
// throughout, and Check gets `inside` as true.
TEST_F(Accuracy, AnEdgeLiesWhereItIsWhateverItsContrastAndTheThresholdBelowIt) {
    for (const auto& [contrast, threshold] : ContrastsAndThresholds()) {
        // Centres the grey values in 0 to 255: a contrast of 20 runs from 117.5 to 137.5, one of
        // 250 from 2.5 to 252.5. No pixel leaves that range at any contrast.
        const double dark = (255 - contrast) / 2;
        for (double fraction : kOffsets) {
            const double edge = 50 + fraction;
            const std::string what = "contrast " + std::to_string(contrast) + ", threshold " +
                                     std::to_string(threshold) + ", edge " + std::to_string(edge);
            // A step up at the edge, and a bar from it 20.5 pixels wide and more.
            const double right = edge + 20.5 + fraction / 3;
            std::vector<double> step, bar;
            for (int y = 0; y < kHeight; ++y)
                for (int x = 0; x < kWidth; ++x) {
                    // The step's share only rises, while the bar's falls again at `right`. Both
                    // use the same left edge: at 50.3, pixel 50 gets 0.2 in either picture.
                    const double after = std::clamp(x + 0.5 - edge, 0.0, 1.0);
                    const double within = std::clamp(std::min(x + 0.5, right) - std::max(x - 0.5, edge), 0.0, 1.0);
                    step.push_back(dark + contrast * after);
                    bar.push_back(dark + contrast * within);
                }
            ComPtr<IDispatch> stepImage = MakeImage(2, kWidth, kHeight, step);
            ComPtr<IDispatch> barImage = MakeImage(2, kWidth, kHeight, bar);
            ComPtr<IDispatch> options = Create("RkTavoEdgeOptions");
            // The tools below that take options share this object, so they work with the same
            // threshold. The older calls get the same number as an argument.
            Put(options.Get(), "Contrast", long(threshold));

            ComPtr<IDispatch> found = Create("RkTavoPoints");
            ASSERT_EQ(Call(vision.Get(), "FindEdges2",
                           {Variant(stepImage.Get()), Variant(Points({20, 85}, {50, 50}).Get()), Variant(options.Get()),
                            Variant(found.Get())})
                          .Long(),
                      0);
            auto points = PointCoordinates(found.Get());
            EXPECT_EQ(points.size(), 1u) << what;
            Check("FindEdges2 over contrasts", true, points.size() == 1, points.empty() ? 0 : points[0].first, edge,
                  what, kFineTolerance);

            ComPtr<IDispatch> report = Create("RkTavoEdgeReport");
            Variant xs, ys;
            // This path runs from 85 back to 20 and so meets the step from light to dark, while
            // FindEdges2 above met it from dark to light.
            ASSERT_EQ(
                Call(vision.Get(), "FindEdges",
                     {Variant(stepImage.Get()), Array1D(VT_I4, {85, 20}), Array1D(VT_I4, {50, 50}), long(threshold), 4L,
                      2L, short{2}, short{0}, Variant(report.Get()), Variant::ByRef(&xs), Variant::ByRef(&ys)})
                    .Long(),
                0);
            const long count = Get(report.Get(), "Count").Long();
            EXPECT_EQ(count, 1) << what;
            Check("FindEdges over contrasts", true, count == 1, count ? Elements(xs)[0] : 0, edge, what,
                  kFineTolerance);

            ComPtr<IDispatch> rake = Create("RkTavoEdgeCoordinatesReport");
            // Columns 20 to 85, which is 66 wide, match the paths above, and the 11 rows again
            // give three lines.
            ASSERT_EQ(Call(vision.Get(), "Rake",
                           {Variant(stepImage.Get()),
                            Variant(Regions("RkTavoRectangle", "AddRectangle", {20.0, 45.0, 66.0, 11.0}).Get()), 0L,
                            Variant(rake.Get()), Variant(options.Get())})
                          .Long(),
                      0);
            points = PointCoordinates(Child(rake.Get(), "FirstEdgePoints").Get());
            EXPECT_EQ(points.size(), 3u) << what;
            for (const auto& p : points) Check("Rake over contrasts", true, true, p.first, edge, what, kFineTolerance);

            ComPtr<IDispatch> caliper = AsObject(Call(vision.Get(), "CreateRkTavoCaliperReport"));
            // The bar's right side is at 71.7 at most, so a path ending at 90 leaves it over 18
            // pixels.
            ASSERT_EQ(Call(vision.Get(), "Caliper2",
                           {Variant(barImage.Get()), Variant(Points({20, 90}, {50, 50}).Get()),
                            Variant(AsObject(Call(vision.Get(), "CreateRkTavoCaliperOptions")).Get()),
                            Variant(caliper.Get()), Variant(options.Get())})
                          .Long(),
                      0);
            const long pairs = Get(caliper.Get(), "Count").Long();
            EXPECT_EQ(pairs, 1) << what;
            if (pairs) {
                ComPtr<IDispatch> pair = AsObject(Call(caliper.Get(), "Item", {1L}));
                Check("Caliper2 over contrasts", true, true, Get(pair.Get(), "Separation").Double(), right - edge, what,
                      kFineTolerance);
                // The left side this time, as the edge common to both pictures; a shift of the
                // whole pair would not show in the separation.
                Check("Caliper2 edge over contrasts", true, true, X(Child(pair.Get(), "Edge1").Get()), edge, what,
                      kFineTolerance);
            }

            ComPtr<IDispatch> line = Create("RkTavoLine");
            Call(line.Get(), "Initialize", {20.0, 50.0, 90.0, 50.0});
            Variant distances;
            ASSERT_EQ(Call(vision.Get(), "LineGauge2",
                           {Variant(barImage.Get()), Variant(line.Get()), Variant(options.Get()), short{0},
                            Variant::ByRef(&distances)})
                          .Long(),
                      0);
            // As in the earlier test of the gauges, 0 stands for no distance. Here it is a
            // failure, since the bar must be found at each threshold.
            Check("LineGauge2 over contrasts", true, Elements(distances)[0] != 0, Elements(distances)[0], right - edge,
                  what, kFineTolerance);

            // The older forms, which take the threshold as an argument.
            ASSERT_EQ(Call(vision.Get(), "LineGauge",
                           {Variant(barImage.Get()), 20L, 50L, 90L, 50L, long(threshold), 4L, 2L, short{2}, short{0},
                            short{0}, 0L, 0L, 0.0f, 0L, 0L, 0.0f, Variant::ByRef(&distances)})
                          .Long(),
                      0);
            Check("LineGauge over contrasts", true, Elements(distances)[0] != 0, Elements(distances)[0], right - edge,
                  what, kFineTolerance);
            ASSERT_EQ(Call(vision.Get(), "Caliper",
                           {Variant(barImage.Get()), Array1D(VT_I4, {20, 90}), Array1D(VT_I4, {50, 50}),
                            long(threshold), 4L, 2L, short{2}, short{0}, short{0}, 0.0f, 0.0f, Variant(caliper.Get()),
                            Variant::ByRef(&xs), Variant::ByRef(&ys)})
                          .Long(),
                      0);
            // The report was filled by Caliper2 before, so the count of 1 also requires that
            // Caliper replaces what was there.
            EXPECT_EQ(Get(caliper.Get(), "Count").Long(), 1) << what;
            // Protects the two index accesses below. A wrong number of pairs has already been
            // reported by the line above.
            if (Elements(xs).size() == 2)
                Check("Caliper over contrasts", true, true, Elements(xs)[1] - Elements(xs)[0], right - edge, what,
                      kFineTolerance);

            // A disc of the contrast, its rim crossed by spokes.
            const double radius = 20 + fraction;
            std::vector<double> disc;
            for (int y = 0; y < kHeight; ++y)
                for (int x = 0; x < kWidth; ++x) {
                    // Draw is not used because it works with the fixed grey values, while this
                    // disc needs its own contrast. The scheme is the same, centres inside and out
                    // and samples near the rim, with 32 x 32 samples to a pixel.
                    double share = std::hypot(x - 50.0, y - 50.0) <= radius ? 1.0 : 0.0;
                    if (std::fabs(std::hypot(x - 50.0, y - 50.0) - radius) < 1) {
                        constexpr int kSteps = 32;
                        share = 0;
                        for (int j = 0; j < kSteps; ++j)
                            for (int i = 0; i < kSteps; ++i)
                                share += std::hypot(x - 0.5 + (i + 0.5) / kSteps - 50,
                                                    y - 0.5 + (j + 0.5) / kSteps - 50) <= radius;
                        share /= kSteps * kSteps;
                    }
                    disc.push_back(dark + contrast * share);
                }
            ComPtr<IDispatch> spokes = Create("RkTavoEdgeCoordinatesReport");
            // The ring from 8 to 32 leaves at least 11 pixels on either side of a rim between 20
            // and 20.9, so only the threshold could keep an edge from being found.
            ASSERT_EQ(Call(vision.Get(), "Spoke",
                           {Variant(MakeImage(2, kWidth, kHeight, disc).Get()),
                            Variant(Regions("RkTavoAnnulus", "AddAnnulus", {50.0, 50.0, 8.0, 32.0, 0.0, 0.0}).Get()),
                            0L, Variant(spokes.Get()), Variant(options.Get()), Variant::Missing(), 10.0})
                          .Long(),
                      0);
            points = PointCoordinates(Child(spokes.Get(), "FirstEdgePoints").Get());
            EXPECT_GE(points.size(), 15u) << what;
            for (const auto& p : points)
                Check("Spoke over contrasts", true, true, std::hypot(p.first - 50, p.second - 50), radius, what,
                      kFineTolerance);

            // Edges with their information: the least strength from the default to just below the
            // edge's own, as the threshold is of the contrast.
            double strength = 0;
            // The order matters: the first pass runs with the filter's default and measures the
            // edge's strength, which the other two scale. A strength of 200 would give least
            // strengths of 100 and 198. The 10 is also a marker, being the only value that is not
            // below 1.
            for (const double least : {10.0, 0.5, 0.99}) {
                ComPtr<IDispatch> filter = AsObject(Call(vision.Get(), "CreateRkTavoEdgeOptions2"));
                if (least < 1) Put(filter.Get(), "MinThreshold", float(least * strength));
                ComPtr<IDispatch> info = AsObject(Call(vision.Get(), "CreateRkTavoEdgeReport2"));
                ASSERT_EQ(Call(vision.Get(), "FindEdges3",
                               {Variant(stepImage.Get()),
                                Variant(Regions("RkTavoLine", "AddLine", {20.0, 50.0, 85.0, 50.0}).Get()),
                                Variant(info.Get()), Variant::Missing(), Variant(filter.Get())})
                              .Long(),
                          0);
                ComPtr<IDispatch> edges = Child(info.Get(), "Edges");
                const long found3 = Get(edges.Get(), "Count").Long();
                EXPECT_EQ(found3, 1) << what << ", least strength " << least;
                // Without exactly one edge there is no strength to scale for the next pass. The
                // break leaves only this loop, and the arcs below are still tested.
                if (found3 != 1) break;
                ComPtr<IDispatch> item = AsObject(Call(edges.Get(), "Item", {1L}));
                // Taken from the first pass alone, so that both later thresholds are shares of the
                // same figure.
                if (least == 10) strength = Get(item.Get(), "Magnitude").Double();
                Check("FindEdges3 over contrasts", true, true, X(Child(item.Get(), "Position").Get()), edge, what,
                      kFineTolerance);
            }

            // Arcs about (50, 80) cross the step near their tops.
            ComPtr<IDispatch> arcs = Create("RkTavoEdgeCoordinatesReport");
            // Arcs from 45 to 135 degrees cross the step close to 90, over 40 degrees from either
            // end, and are found on three radii as before.
            ASSERT_EQ(
                Call(vision.Get(), "ConcentricRake",
                     {Variant(stepImage.Get()),
                      Variant(Regions("RkTavoAnnulus", "AddAnnulus", {50.0, 80.0, 30.0, 40.0, 45.0, 135.0}).Get()), 0L,
                      Variant(arcs.Get()), Variant(options.Get())})
                    .Long(),
                0);
            points = PointCoordinates(Child(arcs.Get(), "FirstEdgePoints").Get());
            EXPECT_EQ(points.size(), 3u) << what;
            for (const auto& p : points)
                Check("ConcentricRake over contrasts", true, true, p.first, edge, what, kFineTolerance);
        }
    }
}
