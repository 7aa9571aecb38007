// Meters: a bright needle 45 pixels long about (60, 60) that sweeps 270 degrees clockwise over the
// top, from down-left at the start to down-right at full scale.
#include <cmath>
#include <vector>

#include "tests/vision/core/vision_fixture.h"

using namespace test;
using namespace vision_test;

namespace {

// Degrees are turned into radians with this, as std::cos and std::sin need.
constexpr double kPi = 3.14159265358979323846;
// Image rows grow downwards, so growing angles turn clockwise on the screen. 135 degrees points
// down-left, and 135 + 270 = 405, the same as 45, points down-right.
constexpr double kStart = 135, kSweep = 270;

// TipX and TipY are the one source of the geometry: the dial is drawn from them, the arcs are
// calibrated with them and the end point is checked against them.
class Meters : public VisionTest {
  protected:
    ComPtr<IDispatch> Point(double x, double y) {
        ComPtr<IDispatch> point = Create("RkTavoPoint");
        Call(point.Get(), "Initialize", {x, y});
        return point;
    }
    ComPtr<IDispatch> Line(double x1, double y1, double x2, double y2) {
        ComPtr<IDispatch> line = Create("RkTavoLine");
        Call(line.Get(), "Initialize", {x1, y1, x2, y2});
        return line;
    }
    // A shorter `length` gives a point on the same needle nearer the centre. At 50 percent the
    // angle is 270 degrees, so the tip is at (60, 15), straight up.
    static double TipX(double percent, double length = 45) {
        return 60 + length * std::cos((kStart + kSweep * percent / 100) * kPi / 180);
    }
    static double TipY(double percent, double length = 45) {
        return 60 + length * std::sin((kStart + kSweep * percent / 100) * kPi / 180);
    }
    // A grey dial with a bright needle at `percent` of the scale.
    ComPtr<IDispatch> Dial(double percent) {
        std::vector<double> pixels(120 * 120, 60);
        const double ex = TipX(percent), ey = TipY(percent);
        for (int y = 0; y < 120; ++y)
            for (int x = 0; x < 120; ++x) {
                const double dx = ex - 60, dy = ey - 60;
                // The place along the needle nearest to the pixel, 0 at the centre and 1 at the
                // tip. The clamp ends the needle at both points instead of drawing an endless
                // line, and the divisor is 45 squared, so it is not zero.
                const double t = std::clamp(((x - 60) * dx + (y - 60) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
                // 1.5 pixels to either side give a needle about 3 pixels thick.
                if (std::hypot(x - 60 - t * dx, y - 60 - t * dy) <= 1.5) pixels[y * 120 + x] = 230;
            }
        return MakeImage(0, 120, 120, pixels);
    }
    // The arc must be calibrated already; the end point is filled in only when the caller passes
    // an object for it.
    double Read(IDispatch* arc, double percent, IDispatch* endpoint = nullptr) {
        Variant result(0.0);
        std::vector<Variant> arguments = {Variant(Dial(percent).Get()), Variant(arc), Variant::ByRef(&result)};
        if (endpoint) arguments.push_back(Variant(endpoint));
        EXPECT_EQ(Call(vision.Get(), "ReadMeter", arguments).Long(), 0);
        return result.Double();
    }
};

}  // namespace

TEST_F(Meters, NeedlesReadWithinTheirScale) {
    // The three points are the needle's base, its tip at the start of the scale and its tip at
    // full scale.
    ComPtr<IDispatch> fromPoints = AsObject(Call(vision.Get(), "CreateRkTavoMeterArc"));
    Call(fromPoints.Get(), "CreateFromPoints",
         {true, Variant(Point(60, 60).Get()), Variant(Point(TipX(0), TipY(0)).Get()),
          Variant(Point(TipX(100), TipY(100)).Get())});
    // Lines drawn from the tip inwards, not reaching the base: the base is where they meet.
    ComPtr<IDispatch> fromLines = Create("RkTavoMeterArc");
    Call(fromLines.Get(), "CreateFromLines",
         {true, Variant(Line(TipX(0), TipY(0), TipX(0, 10), TipY(0, 10)).Get()),
          Variant(Line(TipX(100, 12), TipY(100, 12), TipX(100), TipY(100)).Get())});
    // Both calibrations describe the same scale, so they must give the same readings. The
    // tolerance of 2 percent is 5.4 degrees of the sweep.
    for (IDispatch* arc : {fromPoints.Get(), fromLines.Get()})
        for (double percent : {3.0, 25.0, 50.0, 81.0, 97.0}) EXPECT_NEAR(Read(arc, percent), percent, 2.0) << percent;
    ComPtr<IDispatch> end = Create("RkTavoPoint");
    // The reading itself is checked inside the loop above; this call is made for the end point
    // alone.
    Read(fromPoints.Get(), 50, end.Get());
    EXPECT_NEAR(Get(end.Get(), "X").Double(), TipX(50), 2.0);
    EXPECT_NEAR(Get(end.Get(), "Y").Double(), TipY(50), 2.0);
}

TEST_F(Meters, UncalibratedAndFailedArcsAreRefused) {
    ComPtr<IDispatch> arc = Create("RkTavoMeterArc");
    Variant result(0.0);
    // The text ends with a space, which the comparison includes.
    EXPECT_EQ(Try(vision.Get(), "ReadMeter", {Variant(Dial(50).Get()), Variant(arc.Get()), Variant::ByRef(&result)})
                  .description,
              "The RkTavoMeterArc object you supplied does not contain any data. ");
    EXPECT_EQ(Try(vision.Get(), "ReadMeter", {Variant(), Variant(arc.Get()), Variant::Missing()}).description,
              "Value is illegal.");
    // A needle of no length fails, leaves no arc and leaves no error behind for the next call.
    const CallResult failed = Try(
        arc.Get(), "CreateFromPoints",
        {true, Variant(Point(60, 60).Get()), Variant(Point(60, 60).Get()), Variant(Point(TipX(100), TipY(100)).Get())});
    EXPECT_NE(failed.scode, 0);
    EXPECT_EQ(Try(vision.Get(), "ReadMeter", {Variant(Dial(50).Get()), Variant(arc.Get()), Variant::ByRef(&result)})
                  .description,
              "The RkTavoMeterArc object you supplied does not contain any data. ");
    // With exceptions off, an error left over from the failed calibration would show as a nonzero
    // status of the next call.
    Put(vision.Get(), "ExceptionOnError", false);
    EXPECT_EQ(Call(vision.Get(), "Threshold", {Variant(Dial(0).Get()), Variant(NewImage().Get())}).Long(), 0);
}
