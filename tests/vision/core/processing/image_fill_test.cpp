// Filling images and borders, simple calibration and the coordinate reference through the module.
#include "tests/vision/core/vision_fixture.h"

using namespace test;
using namespace vision_test;

namespace {
class ImageFill : public VisionTest {};
// The number FillImage returns for an image type it does not support.
constexpr long kTypeNotHandled = -31080;
}  // namespace

TEST_F(ImageFill, FillImage2FillsEveryTypeOrOnlyWhereTheMaskIsSet) {
    struct Case {
        short type;
        Variant pixel;
        double expected;
    };
    // Each value needs its own type: -5 needs a sign, 2.5 a fraction, and 60000 is above the
    // signed 16-bit limit of 32767. A fill that went through a narrower type would show.
    const Case cases[] = {
        {0, Variant(7), 7},         {1, Variant(-5), -5},   {2, Variant(2.5), 2.5},
        {7, Variant(60000), 60000}, {4, Variant(255), 255},  // pure red, read back as the same OLE colour
    };
    ComPtr<IDispatch> mask = MakeImage(0, 2, 2, {0, 1, 0, 1});
    for (const Case& c : cases) {
        ComPtr<IDispatch> image = MakeImage(c.type, 2, 2, {1, 1, 1, 1});
        EXPECT_EQ(Call(vision.Get(), "FillImage2", {Variant(image.Get()), c.pixel}).Long(), 0) << c.type;
        const double e = c.expected;
        EXPECT_EQ(Elements(Call(image.Get(), "ImageToArray")), (std::vector<double>{e, e, e, e})) << c.type;
        ComPtr<IDispatch> masked = MakeImage(c.type, 2, 2, {1, 1, 1, 1});
        // The two omitted arguments lie between the pixel value and the mask. The mask is set in
        // the right column only, so the left one keeps its 1.
        EXPECT_EQ(Call(vision.Get(), "FillImage2",
                       {Variant(masked.Get()), c.pixel, Variant::Missing(), Variant::Missing(), Variant(mask.Get())})
                      .Long(),
                  0);
        EXPECT_EQ(Elements(Call(masked.Get(), "ImageToArray")), (std::vector<double>{1, e, 1, e})) << c.type;
    }
    // The older form takes a single and refuses unsigned 16-bit images.
    ComPtr<IDispatch> grey = MakeImage(2, 2, 1, {0, 0});
    EXPECT_EQ(Call(vision.Get(), "FillImage", {Variant(grey.Get()), 1.5f}).Long(), 0);
    EXPECT_EQ(Elements(Call(grey.Get(), "ImageToArray")), (std::vector<double>{1.5, 1.5}));
    // Must come before the next fill: the refusal is then returned as a number that can be
    // compared and is not raised.
    Put(vision.Get(), "ExceptionOnError", Variant(false));
    ComPtr<IDispatch> wide = MakeImage(7, 2, 1, {3, 3});
    EXPECT_EQ(Call(vision.Get(), "FillImage", {Variant(wide.Get()), 1.0f}).Long(), kTypeNotHandled);
    // The refused fill must leave the pixels alone.
    EXPECT_EQ(Elements(Call(wide.Get(), "ImageToArray")), (std::vector<double>{3, 3}));
}

TEST_F(ImageFill, CalibrationIsReadBackAsSet) {
    ComPtr<IDispatch> image = MakeImage(0, 2, 2, {1, 2, 3, 4});
    // 0.5 and 0.25 are exact in binary, so they survive the step from single to double and can be
    // compared for equality below.
    EXPECT_EQ(Call(vision.Get(), "SetImageCalibration", {Variant(image.Get()), 0.5f, 0.25f, Variant(short{3})}).Long(),
              0);
    Variant x, y, unit;
    EXPECT_EQ(Call(vision.Get(), "GetImageCalibration",
                   {Variant(image.Get()), Variant::ByRef(&x), Variant::ByRef(&y), Variant::ByRef(&unit)})
                  .Long(),
              0);
    EXPECT_EQ(x.Double(), 0.5);
    EXPECT_EQ(y.Double(), 0.25);
    EXPECT_EQ(unit.Long(), 3);
    const SCODE notInEnumeration = static_cast<SCODE>(0x800A017C);
    const Variant none(static_cast<IDispatch*>(nullptr));
    // The image is null as well, so getting the enumeration code shows that the unit is checked
    // before the image. BorderOperation behaves the same way.
    EXPECT_EQ(Try(vision.Get(), "SetImageCalibration", {none, 1.0f, 1.0f, Variant(short{13})}).scode, notInEnumeration);
    EXPECT_EQ(Try(vision.Get(), "BorderOperation", {none, Variant(short{3})}).scode, notInEnumeration);
    for (short method = 0; method < 3; ++method)
        EXPECT_EQ(Call(vision.Get(), "BorderOperation", {Variant(image.Get()), Variant(method)}).Long(), 0);
    // The three border methods may change only the border; the pixels inside stay as they were.
    EXPECT_EQ(Elements(Call(image.Get(), "ImageToArray")), (std::vector<double>{1, 2, 3, 4}));
}

TEST_F(ImageFill, CoordinateReferenceFromTwoPointsAndTooFew) {
    Variant originX, originY, degrees, radians;
    // The four outputs are shared by reference, so the checks after a call see the results of the
    // latest one.
    auto run = [&](std::vector<double> xs, std::vector<double> ys) {
        return Call(vision.Get(), "CoordinateReference",
                    {Array1D(VT_I4, xs), Array1D(VT_I4, ys), Variant::ByRef(&originX), Variant::ByRef(&originY),
                     Variant::ByRef(&degrees), Variant::ByRef(&radians)})
            .Long();
    };
    // The points are (10, 5) and (20, 5). The first is the origin, and the second lies on the same
    // row, so the angle is 0.
    EXPECT_EQ(run({10, 20}, {5, 5}), 0);
    EXPECT_EQ(originX.Long(), 10);
    EXPECT_EQ(originY.Long(), 5);
    EXPECT_NEAR(radians.Double(), degrees.Double() * 3.14159265358979 / 180, 1e-6);
    EXPECT_NEAR(degrees.Double(), 0, 1e-4);
    Put(vision.Get(), "ExceptionOnError", Variant(false));
    // One x against two y values. Exceptions are off by now, so the failure shows as a number
    // other than 0.
    EXPECT_NE(run({10}, {5, 6}), 0);
}
