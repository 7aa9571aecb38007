// Geometry on points and shapes through the module: distances and angles, constructions on lines,
// areas, coordinate systems and fits, checked against figures worked out by hand.
#include <cmath>

#include "tests/vision/core/vision_fixture.h"

using namespace test;
using namespace vision_test;

namespace {

constexpr double kPi = 3.14159265358979323846;

// The helpers hand back owning pointers. Objects that a call fills in, such as a result line or
// point, are created first with any starting values and passed as arguments.
class Geometry : public VisionTest {
  protected:
    // The coordinates go over as single precision floats, which is why computed results are
    // compared with a tolerance, while small whole numbers such as 5 survive exactly.
    ComPtr<IDispatch> Points(const std::vector<double>& xs, const std::vector<double>& ys) {
        return AsObject(Call(vision.Get(), "MakePoints", {Array1D(VT_R4, xs), Array1D(VT_R4, ys)}));
    }
    ComPtr<IDispatch> Line(double x1, double y1, double x2, double y2) {
        ComPtr<IDispatch> line = Create("RkTavoLine");
        Call(line.Get(), "Initialize", {x1, y1, x2, y2});
        return line;
    }
    // The default of (0, 0) serves for points that are merely a place for a result.
    ComPtr<IDispatch> Point(double x = 0, double y = 0) {
        ComPtr<IDispatch> point = Create("RkTavoPoint");
        Call(point.Get(), "Initialize", {x, y});
        return point;
    }
    static double X(IDispatch* point) { return Get(point, "X").Double(); }
    static double Y(IDispatch* point) { return Get(point, "Y").Double(); }
    ComPtr<IDispatch> Child(IDispatch* object, const char* name) { return AsObject(Get(object, name)); }
};

// Points on a circle or an ellipse, evenly spaced in angle.
void OnEllipse(double cx, double cy, double a, double b, int count, std::vector<double>* xs, std::vector<double>* ys) {
    for (int i = 0; i < count; ++i) {
        // The angle stops one step short of a full turn, so the first point is not repeated at the
        // end. With a count of 24 the points lie 15 degrees apart.
        const double t = 2 * kPi * i / count;
        // Points are appended to what the vectors already hold, so a caller that reuses them must
        // clear them first. Equal values for a and b give a circle.
        xs->push_back(cx + a * std::cos(t));
        ys->push_back(cy + b * std::sin(t));
    }
}

}  // namespace

TEST_F(Geometry, DistancesBetweenConsecutivePoints) {
    Variant distances;
    // Four x values and three y values make three points, (0, 0), (3, 4) and (3, 4) again. The
    // distances are 5 and 0, and the x of 9 is never used.
    Call(vision.Get(), "PointDistances",
         {Array1D(VT_R4, {0, 3, 3, 9}), Array1D(VT_R4, {0, 4, 4}), Variant::ByRef(&distances)});
    EXPECT_EQ(Elements(distances), (std::vector<double>{5, 0}));  // the shorter array sets the count
    // One point has no distance to the next: an empty array.
    Call(vision.Get(), "PointDistances", {Array1D(VT_R4, {7}), Array1D(VT_R4, {1}), Variant::ByRef(&distances)});
    // The variant still held two values from the call before, so an empty result also shows that
    // the old array was replaced.
    EXPECT_TRUE(Elements(distances).empty());
    ComPtr<IDispatch> points = Points({0, 3, 3}, {0, 4, 4});
    // Both names must give the same result for the same points.
    for (const char* method : {"FindPointDistances", "_FindPointDistances_NET"}) {
        Variant result;
        EXPECT_EQ(Call(vision.Get(), method, {Variant(points.Get()), Variant::ByRef(&result)}).Long(), 0);
        EXPECT_EQ(Elements(result), (std::vector<double>{5, 0})) << method;
    }
}

TEST_F(Geometry, AnglesAboutAVertexInRadiansAndDegrees) {
    // Counter-clockwise on screen, where y grows downwards: straight up is a quarter turn.
    Variant degrees, radians;
    // Two y values limit the points to (10, 0) and (0, -10), and the 99 is ignored. The vertex
    // comes last, as an array holding x and y.
    Call(vision.Get(), "GetAngles",
         {Array1D(VT_R4, {10, 0, 99}), Array1D(VT_R4, {0, -10}), Variant::ByRef(&degrees), Variant::ByRef(&radians),
          Array1D(VT_R4, {0, 0})});
    const std::vector<double> d = Elements(degrees), r = Elements(radians);
    ASSERT_EQ(d.size(), 2u);
    EXPECT_NEAR(d[0], 0, 1e-4);
    EXPECT_NEAR(d[1], 90, 1e-4);
    // The radians come back in single precision, so the expected value is narrowed to float before
    // the two are compared.
    EXPECT_FLOAT_EQ(r[1], static_cast<float>(kPi / 2));
    Variant angles;
    ComPtr<IDispatch> vertex = Point(10, 10);
    // Seen from the vertex (10, 10) the points lie at (10, 0) and (0, -10), the same directions as
    // above. This call returns radians alone.
    EXPECT_EQ(Call(vision.Get(), "GetAngles2",
                   {Variant(Points({20, 10}, {10, 0}).Get()), Variant::ByRef(&angles), Variant(vertex.Get())})
                  .Long(),
              0);
    const std::vector<double> a = Elements(angles);
    ASSERT_EQ(a.size(), 2u);
    EXPECT_NEAR(a[0], 0, 1e-6);
    EXPECT_NEAR(a[1], kPi / 2, 1e-6);
}

TEST_F(Geometry, ConstructionsOnLines) {
    // The first line lies on y = 0 and the second on x = 5, crossing at (5, 0) within both
    // segments.
    ComPtr<IDispatch> axis = Line(0, 0, 10, 0), upright = Line(5, -5, 5, 5);
    ComPtr<IDispatch> crossing = Point(), result = Line(0, 0, 0, 0);
    EXPECT_EQ(Call(vision.Get(), "FindIntersectionPoint",
                   {Variant(axis.Get()), Variant(upright.Get()), Variant(crossing.Get())})
                  .Long(),
              0);
    EXPECT_NEAR(X(crossing.Get()), 5, 1e-5);
    EXPECT_NEAR(Y(crossing.Get()), 0, 1e-5);
    Variant angle(0.0);
    Call(vision.Get(), "FindAngleBetweenLines", {Variant(axis.Get()), Variant(upright.Get()), Variant::ByRef(&angle)});
    // Taking the remainder by 180 lets 90 and 270 both pass, so the test does not depend on which
    // way the angle is measured.
    EXPECT_NEAR(std::fmod(angle.Double(), 180.0), 90, 1e-4);
    ComPtr<IDispatch> point = Point(3, 4);
    Call(vision.Get(), "FindPerpendicularLine", {Variant(axis.Get()), Variant(point.Get()), Variant(result.Get())});
    // Both ends are fetched once and read again after FindMidLine has refilled the line. They must
    // therefore follow the line's current record and not keep a copy of its first values.
    ComPtr<IDispatch> start = Child(result.Get(), "Start"), end = Child(result.Get(), "End");
    EXPECT_NEAR(X(start.Get()), 3, 1e-5);
    EXPECT_NEAR(X(end.Get()), 3, 1e-5);
    // The perpendicular runs between (3, 4) and its foot (3, 0). The absolute difference leaves
    // open which of the two is the start.
    EXPECT_NEAR(std::fabs(Y(start.Get()) - Y(end.Get())), 4, 1e-5);
    Variant distance(0.0);
    Call(vision.Get(), "FindDistanceFromPointToLine",
         {Variant(axis.Get()), Variant(point.Get()), Variant::ByRef(&distance)});
    EXPECT_NEAR(distance.Double(), 4, 1e-5);
    // The mid line between the x-axis and a point 4 above it lies 2 above it, parallel.
    Call(vision.Get(), "FindMidLine", {Variant(axis.Get()), Variant(point.Get()), Variant(result.Get())});
    EXPECT_NEAR(Y(start.Get()), 2, 1e-5);
    EXPECT_NEAR(Y(end.Get()), 2, 1e-5);
    // Parallel lines have no intersection: a library failure, not a point.
    Put(vision.Get(), "ExceptionOnError", false);
    // The lines y = 0 and y = 3 never meet. With exceptions off, the failure is the negative
    // return value.
    EXPECT_LT(Call(vision.Get(), "FindIntersectionPoint",
                   {Variant(axis.Get()), Variant(Line(0, 3, 10, 3).Get()), Variant(crossing.Get())})
                  .Long(),
              0);
    // The point is converted before the line, so a wrong object for both names the point.
    const CallResult wrong =
        Try(vision.Get(), "FindMidLine", {Variant(vision.Get()), Variant(vision.Get()), Variant(result.Get())});
    // ExceptionOnError is still false here, yet an argument of the wrong type raises an exception.
    // The setting turns library failures into codes, not this kind of error.
    EXPECT_EQ(wrong.hr, DISP_E_EXCEPTION);
    EXPECT_NE(wrong.description.find("RkTavoPoint"), std::string::npos) << wrong.description;
}

TEST_F(Geometry, PolygonAreaPixelsOfALineAndCoordinateSystems) {
    Variant area(0.0f);
    // The corners are listed in order around the square, which has sides of 10 and so an area of
    // 100.
    Call(vision.Get(), "FindPolygonArea",
         {Variant(Points({0, 10, 10, 0}, {0, 0, 10, 10}).Get()), Variant::ByRef(&area)});
    EXPECT_NEAR(area.Double(), 100, 1e-4);
    // Ends are rounded half away from zero: (2, -2) to (2, 11).
    ComPtr<IDispatch> pixels = Create("RkTavoPoints");
    // 1.5 and 2.4999 both round to 2, -1.5 to -2 and 10.5 to 11. The line becomes vertical and
    // covers rows -2 to 11 with both ends included, which makes 14 pixels.
    Call(vision.Get(), "GetPointsOnLine", {Variant(Line(1.5, -1.5, 2.4999, 10.5).Get()), Variant(pixels.Get())});
    const auto on = PointCoordinates(pixels.Get());
    ASSERT_EQ(on.size(), 14u);
    // Negative coordinates are kept; the call is given no image whose borders could limit them.
    EXPECT_EQ(on.front(), std::make_pair(2.0, -2.0));
    EXPECT_EQ(on.back(), std::make_pair(2.0, 11.0));
    ComPtr<IDispatch> system = Create("RkTavoCoordinateSystem");
    // The points are (10, 20) and (10, 10). The second lies above the first on screen because y
    // grows downwards, so the axis points straight up and the angle is 90.
    ComPtr<IDispatch> reference = Points({10, 10}, {20, 10});  // origin, then a point up the x-axis
    EXPECT_EQ(
        Call(vision.Get(), "BuildCoordinateSystem", {Variant(reference.Get()), short{0}, Variant(system.Get())}).Long(),
        0);
    ComPtr<IDispatch> origin = Child(system.Get(), "Origin");
    EXPECT_NEAR(X(origin.Get()), 10, 1e-5);
    EXPECT_NEAR(Y(origin.Get()), 20, 1e-5);
    EXPECT_NEAR(Get(system.Get(), "Angle").Double(), 90, 1e-4);
    // The points and the system are the ones that just worked, so the refusal can come only from
    // the value 2.
    EXPECT_EQ(
        Try(vision.Get(), "BuildCoordinateSystem", {Variant(reference.Get()), short{2}, Variant(system.Get())}).scode,
        static_cast<SCODE>(0x800A017C));
}

TEST_F(Geometry, LineFitLeavesOutliersOutAndReportsThePointsUsed) {
    std::vector<double> xs, ys;
    // Ten points exactly on y = 2x + 1, from (0, 1) to (45, 91).
    for (int i = 0; i < 10; ++i) xs.push_back(i * 5), ys.push_back(2 * i * 5 + 1);
    // At x = 20 the line is at 41 and at x = 30 it is at 61, so these points miss it by 101 below
    // and 89 above.
    xs.push_back(20), ys.push_back(-60);  // two far outliers
    xs.push_back(30), ys.push_back(150);
    ComPtr<IDispatch> points = Points(xs, ys);
    ComPtr<IDispatch> report = Create("RkTavoFitLineReport");
    // Ten of twelve points are a score of 833: below the default minimum of 900, above 800.
    ASSERT_EQ(Call(vision.Get(), "FitLine", {Variant(points.Get()), Variant(report.Get())}).Long(), 0);
    // The call returned 0 and the fit is still not valid. A caller has to check ValidFit as well
    // as the return code.
    EXPECT_FALSE(Get(report.Get(), "ValidFit").Bool());
    // The optional third argument replaces the minimum score, and 833 now passes.
    ASSERT_EQ(Call(vision.Get(), "FitLine", {Variant(points.Get()), Variant(report.Get()), 800.0}).Long(), 0);
    EXPECT_TRUE(Get(report.Get(), "ValidFit").Bool());
    EXPECT_NEAR(Get(report.Get(), "Residual").Double(), 0, 1e-3);
    ComPtr<IDispatch> equation = Child(report.Get(), "LineEquation");
    const double a = Get(equation.Get(), "A").Double(), b = Get(equation.Get(), "B").Double(),
                 c = Get(equation.Get(), "C").Double();
    // Putting the points into Ax + By + C avoids assuming how the three coefficients are scaled.
    // The loop stops at ten because the last two entries are the outliers.
    for (int i = 0; i < 10; ++i) EXPECT_NEAR(a * xs[i] + b * ys[i] + c, 0, 1e-2);
    ComPtr<IDispatch> used = Child(report.Get(), "PointsUsed");
    const auto chosen = PointCoordinates(used.Get());
    ASSERT_EQ(chosen.size(), 10u);
    // An outlier among the points used would fail here by at least 89.
    for (const auto& p : chosen) EXPECT_NEAR(p.second, 2 * p.first + 1, 1e-4);
    // The report's own PointsUsed as the input: the points are read before they are replaced.
    ASSERT_EQ(Call(vision.Get(), "FitLine", {Variant(used.Get()), Variant(report.Get())}).Long(), 0);
    EXPECT_EQ(PointCoordinates(used.Get()).size(), 10u);
}

TEST_F(Geometry, CoincidentPointsDetermineNoLineNorCircle) {
    // Three times one point: no line runs through them, as no circle does; two apart determine one.
    Put(vision.Get(), "ExceptionOnError", false);
    ComPtr<IDispatch> same = Points({4, 4, 4}, {5, 5, 5});
    ComPtr<IDispatch> report = Create("RkTavoFitLineReport");
    const long line = Call(vision.Get(), "FitLine", {Variant(same.Get()), Variant(report.Get())}).Long();
    // The failed fit must also leave ValidFit false, which the next check reads from the report.
    EXPECT_LT(line, 0);
    EXPECT_FALSE(Get(report.Get(), "ValidFit").Bool());
    const long circle = Call(vision.Get(), "FitCircle2",
                             {Variant(same.Get()), Variant(Create("RkTavoFitCircleOptions").Get()),
                              Variant(Create("RkTavoFitCircleReport").Get())})
                            .Long();
    // The two fits must fail with one and the same code, not merely with some negative value each.
    EXPECT_EQ(line, circle);
    Put(vision.Get(), "ExceptionOnError", true);
    // The same call that returned a negative code above now raises, because ExceptionOnError is on
    // again.
    EXPECT_NE(Try(vision.Get(), "FitLine", {Variant(same.Get()), Variant(report.Get())}).scode, 0);
    // (4, 5) appears twice and (10, 8) once. A repeated point does no harm as long as two
    // different places remain, and all three points lie on the line through them.
    ASSERT_EQ(
        Call(vision.Get(), "FitLine", {Variant(Points({4, 4, 10}, {5, 5, 8}).Get()), Variant(report.Get())}).Long(), 0);
    EXPECT_TRUE(Get(report.Get(), "ValidFit").Bool());
}

TEST_F(Geometry, CircleAndEllipseFitsFillTheirReportsInPlace) {
    std::vector<double> xs, ys;
    // Equal half axes of 20 make this a circle about (50, 40).
    OnEllipse(50, 40, 20, 20, 24, &xs, &ys);
    ComPtr<IDispatch> options = Create("RkTavoFitCircleOptions");
    ComPtr<IDispatch> report = Create("RkTavoFitCircleReport");
    ComPtr<IDispatch> center = Child(report.Get(), "Center");  // a view: it shows the fit's centre afterwards
    ASSERT_EQ(
        Call(vision.Get(), "FitCircle2", {Variant(Points(xs, ys).Get()), Variant(options.Get()), Variant(report.Get())})
            .Long(),
        0);
    EXPECT_NEAR(X(center.Get()), 50, 1e-3);
    EXPECT_NEAR(Y(center.Get()), 40, 1e-3);
    EXPECT_NEAR(Get(report.Get(), "Radius").Double(), 20, 1e-3);
    EXPECT_NEAR(Get(report.Get(), "Area").Double(), kPi * 400, 0.1);
    EXPECT_TRUE(Get(report.Get(), "ValidFit").Bool());
    // No point is off the circle, so all 24 must be listed as used.
    EXPECT_EQ(PointCoordinates(Child(report.Get(), "PointsUsed").Get()).size(), 24u);
    // The first generation halves the library's diameter and leaves ValidFit alone.
    ComPtr<IDispatch> old = Create("RkTavoFitCircleReport");
    ASSERT_EQ(Call(vision.Get(), "FitCircle", {Variant(Points(xs, ys).Get()), Variant(old.Get())}).Long(), 0);
    EXPECT_NEAR(Get(old.Get(), "Radius").Double(), 20, 1e-3);
    // False is the value a new report starts with, so after this older call it says nothing about
    // the quality of the fit.
    EXPECT_FALSE(Get(old.Get(), "ValidFit").Bool());

    // Without clearing, the 24 points of the circle would be fitted together with the 36 of the
    // ellipse.
    xs.clear(), ys.clear();
    OnEllipse(60, 50, 30, 15, 36, &xs, &ys);
    ComPtr<IDispatch> ellipse = Create("RkTavoFitEllipseReport");
    ASSERT_EQ(
        Call(vision.Get(), "FitEllipse2",
             {Variant(Points(xs, ys).Get()), Variant(Create("RkTavoFitEllipseOptions").Get()), Variant(ellipse.Get())})
            .Long(),
        0);
    // The area of an ellipse is pi times its half axes, here pi * 30 * 15, about 1413.7.
    EXPECT_NEAR(Get(ellipse.Get(), "Area").Double(), kPi * 30 * 15, 1.0);
    ComPtr<IDispatch> major = Child(ellipse.Get(), "MajorAxis");
    ComPtr<IDispatch> from = Child(major.Get(), "Start"), to = Child(major.Get(), "End");
    // The axis is measured from end to end, so its length is twice the half axis of 30. Using the
    // distance keeps the check independent of the order of the ends.
    EXPECT_NEAR(std::hypot(X(to.Get()) - X(from.Get()), Y(to.Get()) - Y(from.Get())), 60, 0.05);
    // Asking for the child again must return the very same interface pointer, not a second object
    // for the same record.
    EXPECT_EQ(Child(ellipse.Get(), "MajorAxis").Get(), major.Get());  // one face for one child
    // Writing through a child changes the report's record.
    Put(from.Get(), "X", 1.0);
    // The path is walked again from the report, two levels down, so the value read cannot simply
    // be something that the pointer written through had kept for itself.
    EXPECT_EQ(X(Child(Child(ellipse.Get(), "MajorAxis").Get(), "Start").Get()), 1.0);
}

// With outliers rejected, a point far from the rest is left out wherever it lies, and the fit is the
// one through the others: eight points on a circle of radius 5 about (10, 10) and one at (30, 30);
// eight on the ellipse x^2/16 + y^2/4 = 1 about (40, 40) and one at (60, 60).
TEST_F(Geometry, RejectingOutliersLeavesOutTheFarPointAndFitsTheRest) {
    // The far point is tried at both ends of the list, so a fit that depended on the order of its
    // input would fail in one of the two rounds.
    for (const bool outlierFirst : {false, true}) {
        // As pairs these are four points 5 away along the axes, such as (15, 10), and four with
        // offsets of 3 and 4, such as (13, 14), where 9 + 16 = 25.
        std::vector<double> xs = {15, 5, 10, 10, 13, 7, 13, 7}, ys = {10, 10, 15, 5, 14, 6, 6, 14};
        // Both coordinates must go in at the same end. Otherwise each x would be paired with the y
        // of a neighbouring point.
        xs.insert(outlierFirst ? xs.begin() : xs.end(), 30), ys.insert(outlierFirst ? ys.begin() : ys.end(), 30);
        ComPtr<IDispatch> options = Create("RkTavoFitCircleOptions");
        Put(options.Get(), "RejectOutliers", true);
        ComPtr<IDispatch> report = Create("RkTavoFitCircleReport");
        ASSERT_EQ(Call(vision.Get(), "FitCircle2",
                       {Variant(Points(xs, ys).Get()), Variant(options.Get()), Variant(report.Get())})
                      .Long(),
                  0);
        // (13, 14) and its mirror images lie 5 from the centre: all eight are on the circle.
        EXPECT_NEAR(Get(report.Get(), "Radius").Double(), 5, 1e-3) << outlierFirst;
        EXPECT_NEAR(X(Child(report.Get(), "Center").Get()), 10, 1e-3) << outlierFirst;
        // Eight of the nine points remain, so exactly one was left out; the radius and centre
        // above show that it was the far one.
        EXPECT_EQ(PointCoordinates(Child(report.Get(), "PointsUsed").Get()).size(), 8u) << outlierFirst;

        xs.clear(), ys.clear();
        // Half axes of 4 and 2 about (40, 40): 0 degrees gives (44, 40) and 90 degrees gives (40,
        // 42).
        for (const double t : {0.0, 45.0, 90.0, 135.0, 180.0, 225.0, 270.0, 315.0})
            xs.push_back(40 + 4 * std::cos(t * kPi / 180)), ys.push_back(40 + 2 * std::sin(t * kPi / 180));
        xs.insert(outlierFirst ? xs.begin() : xs.end(), 60), ys.insert(outlierFirst ? ys.begin() : ys.end(), 60);
        ComPtr<IDispatch> ellipseOptions = Create("RkTavoFitEllipseOptions");
        Put(ellipseOptions.Get(), "RejectOutliers", true);
        ComPtr<IDispatch> ellipse = Create("RkTavoFitEllipseReport");
        ASSERT_EQ(Call(vision.Get(), "FitEllipse2",
                       {Variant(Points(xs, ys).Get()), Variant(ellipseOptions.Get()), Variant(ellipse.Get())})
                      .Long(),
                  0);
        // pi * 4 * 2 is about 25.13. The far point at (60, 60) would spoil this figure if it took
        // part in the fit.
        EXPECT_NEAR(Get(ellipse.Get(), "Area").Double(), kPi * 4 * 2, 0.05) << outlierFirst;
        EXPECT_EQ(PointCoordinates(Child(ellipse.Get(), "PointsUsed").Get()).size(), 8u) << outlierFirst;
    }
}

TEST_F(Geometry, FitOptionsAndReportsStartAtTheirDefaults) {
    // The two kinds of options share their defaults apart from the iteration limit, so that is the
    // one value each case carries.
    struct Case {
        const char* progId;
        long iterations;
    };
    for (const Case& c : {Case{"RkTavoFitCircleOptions", 500}, Case{"RkTavoFitEllipseOptions", 2000}}) {
        ComPtr<IDispatch> options = Create(c.progId);
        EXPECT_FALSE(Get(options.Get(), "RejectOutliers").Bool());
        EXPECT_EQ(Get(options.Get(), "MinScore").Double(), 500.0);
        EXPECT_EQ(Get(options.Get(), "PixelRadius").Double(), 3.0);
        EXPECT_EQ(Get(options.Get(), "MaxIterations").Long(), c.iterations);
        // A number is accepted for a Boolean property, and 5 reads back as true.
        Put(options.Get(), "RejectOutliers", 5);
        EXPECT_TRUE(Get(options.Get(), "RejectOutliers").Bool());
        Put(options.Get(), "MaxIterations", -3);  // stored without a range check
        EXPECT_EQ(Get(options.Get(), "MaxIterations").Long(), -3);
    }
    ComPtr<IDispatch> report = Create("RkTavoFitCircleReport");
    EXPECT_EQ(Get(report.Get(), "Radius").Double(), 0.0);
    EXPECT_FALSE(Get(report.Get(), "ValidFit").Bool());
    // Even before a fit the report has a PointsUsed child. It is an empty set of points, not a
    // null object.
    EXPECT_TRUE(PointCoordinates(Child(report.Get(), "PointsUsed").Get()).empty());
    Put(report.Get(), "ValidFit", 5);
    EXPECT_TRUE(Get(report.Get(), "ValidFit").Bool());
    // This checks that each creating method returns an object; the contents are not looked at.
    for (const char* method : {"CreateRkTavoLineEquation", "CreateRkTavoFitLineReport", "CreateRkTavoFitCircleReport",
                               "CreateRkTavoFitEllipseReport", "CreateRkTavoFitCircleOptions",
                               "CreateRkTavoFitEllipseOptions", "CreateRkTavoContourSegmentsReport"})
        EXPECT_TRUE(AsObject(Call(vision.Get(), method))) << method;
    ComPtr<IDispatch> equation = AsObject(Call(vision.Get(), "CreateRkTavoLineEquation"));
    Put(equation.Get(), "A", std::nan(""));
    // NaN compares unequal to itself, so isnan is needed to show that the value was stored and
    // returned.
    EXPECT_TRUE(std::isnan(Get(equation.Get(), "A").Double()));
}

TEST_F(Geometry, ContourSegmentsOfADrawnSquare) {
    std::vector<double> pixels(20 * 20, 0);
    // The square covers columns and rows 5 to 14, which is 10 x 10 pixels. The index y * 20 + x
    // relies on rows of 20 pixels.
    for (int y = 5; y < 15; ++y)
        for (int x = 5; x < 15; ++x) pixels[y * 20 + x] = 200;
    ComPtr<IDispatch> image = MakeImage(0, 20, 20, pixels);
    ComPtr<IDispatch> report = Create("RkTavoContourSegmentsReport");
    // Adding zero segments is refused as a bad argument and leaves the report empty: the next Add
    // brings the count to exactly 3.
    EXPECT_EQ(Try(report.Get(), "Add", {0L}).scode, static_cast<SCODE>(0x800A0005));
    ComPtr<IDispatch> first = AsObject(Call(report.Get(), "Add", {3L}));
    EXPECT_EQ(Get(report.Get(), "Count").Long(), 3);
    EXPECT_FALSE(Get(first.Get(), "IsOpen").Bool());
    EXPECT_EQ(Get(first.Get(), "Weight").Double(), 0.0);
    // The third item is held across the call below to see what becomes of it when the report is
    // refilled with fewer segments.
    ComPtr<IDispatch> third = AsObject(Call(report.Get(), "Item", {3L}));
    ASSERT_EQ(Call(vision.Get(), "GetPointsOnContour", {Variant(image.Get()), Variant(report.Get())}).Long(), 0);
    const long count = Get(report.Get(), "Count").Long();
    // How many segments the outline is split into is left open; at least one is needed for the
    // Item call that follows.
    ASSERT_GE(count, 1);
    ComPtr<IDispatch> segment = AsObject(Call(report.Get(), "Item", {1L}));
    EXPECT_FALSE(Get(segment.Get(), "IsOpen").Bool());
    EXPECT_GT(Get(segment.Get(), "Weight").Double(), 0.0);
    const auto outline = PointCoordinates(Child(segment.Get(), "Points").Get());
    // The border of a 10 x 10 square has 4 * 10 - 4 = 36 pixels, the least an outline of it should
    // hold.
    EXPECT_GE(outline.size(), 36u);
    // The limits 4 and 15 allow the outline to run one pixel outside the square on each side.
    for (const auto& p : outline) EXPECT_TRUE(p.first >= 4 && p.first <= 15 && p.second >= 4 && p.second <= 15);
    // With three or more segments the held item would still have a record behind it, so the check
    // applies only when the count has dropped below 3.
    if (count < 3) {
        EXPECT_EQ(Try(third.Get(), "IsOpen").hr, DISP_E_EXCEPTION);  // cut loose: beyond the new count
    }
}
