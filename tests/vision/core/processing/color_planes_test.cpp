// Colour planes end to end: splitting colour images into grey planes and rebuilding them.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "tests/vision/core/vision_fixture.h"

using namespace test;
using namespace vision_test;

namespace {
class ColorPlanes : public VisionTest {
  protected:
    // Red, green, blue and a mixed colour (OLE colour order: red in the low byte).
    const std::vector<double> colours = {0x0000FF, 0x00FF00, 0xFF0000, 0x102030};
    const std::vector<double> red = {0xFF, 0, 0, 0x30}, green = {0, 0xFF, 0, 0x20}, blue = {0, 0, 0xFF, 0x10};
    std::vector<double> Pixels(IDispatch* image) { return Elements(Call(image, "ImageToArray")); }
};
}  // namespace

TEST_F(ColorPlanes, PlanesOfAnRgbImageAreItsBytes) {
    ComPtr<IDispatch> source = MakeImage(4, 2, 2, colours);
    ComPtr<IDispatch> planes[] = {NewImage(), NewImage(), NewImage()};
    EXPECT_EQ(Call(vision.Get(), "ExtractColorPlanes",
                   {Variant(source.Get()), Variant(planes[0].Get()), Variant(planes[1].Get()), Variant(planes[2].Get()),
                    Variant(short{0})})
                  .Long(),
              0);
    const std::vector<double>* expected[] = {&red, &green, &blue};
    for (long plane = 0; plane < 3; ++plane) {
        EXPECT_EQ(Pixels(planes[plane].Get()), *expected[plane]) << plane;
        ComPtr<IDispatch> single = NewImage();
        EXPECT_EQ(Call(vision.Get(), "ExtractSingleColorPlane",
                       {Variant(source.Get()), Variant(single.Get()), Variant(plane)})
                      .Long(),
                  0);
        EXPECT_EQ(Pixels(single.Get()), *expected[plane]) << plane;
    }
}

TEST_F(ColorPlanes, ReplacingExtractedPlanesRestoresTheImage) {
    // Exact for RGB; the other byte formats come back to within rounding.
    for (short format : {0, 1, 2, 3}) {
        ComPtr<IDispatch> source = MakeImage(4, 2, 2, colours);
        ComPtr<IDispatch> planes[] = {NewImage(), NewImage(), NewImage()};
        ComPtr<IDispatch> rebuilt = MakeImage(4, 2, 2, {0, 0, 0, 0});
        EXPECT_EQ(Call(vision.Get(), "ExtractColorPlanes",
                       {Variant(source.Get()), Variant(planes[0].Get()), Variant(planes[1].Get()),
                        Variant(planes[2].Get()), Variant(format)})
                      .Long(),
                  0);
        EXPECT_EQ(Call(vision.Get(), "ReplaceColorPlanes",
                       {Variant(rebuilt.Get()), Variant(rebuilt.Get()), Variant(planes[0].Get()),
                        Variant(planes[1].Get()), Variant(planes[2].Get()), Variant(format)})
                      .Long(),
                  0);
        const std::vector<double> back = Pixels(rebuilt.Get());
        ASSERT_EQ(back.size(), colours.size());
        for (size_t i = 0; i < back.size(); ++i) {
            const auto got = static_cast<unsigned long>(back[i]), want = static_cast<unsigned long>(colours[i]);
            for (int shift : {0, 8, 16}) {
                const int difference =
                    static_cast<int>((got >> shift) & 0xFF) - static_cast<int>((want >> shift) & 0xFF);
                EXPECT_LE(std::abs(difference), format == 0 ? 0 : 2) << "format " << format << " pixel " << i;
            }
        }
    }
}

TEST_F(ColorPlanes, OnlyPlaneImagesReplace) {
    ComPtr<IDispatch> source = MakeImage(4, 2, 2, colours);
    ComPtr<IDispatch> dest = NewImage(4);
    ComPtr<IDispatch> full = MakeImage(0, 2, 2, {0xFF, 0xFF, 0xFF, 0xFF});
    // Only the second plane given: green becomes full, red and blue stay.
    EXPECT_EQ(Call(vision.Get(), "ReplaceColorPlanes",
                   {Variant(source.Get()), Variant(dest.Get()), Variant::Missing(), Variant(full.Get()),
                    Variant::Missing(), Variant(short{0})})
                  .Long(),
              0);
    EXPECT_EQ(Pixels(dest.Get()), (std::vector<double>{0x00FFFF, 0x00FF00, 0xFFFF00, 0x10FF30}));
    // A number or an empty value gives no image for its plane.
    EXPECT_EQ(Call(vision.Get(), "ReplaceColorPlanes",
                   {Variant(source.Get()), Variant(dest.Get()), Variant(3), Variant(), Variant(full.Get()),
                    Variant(short{0})})
                  .Long(),
              0);
    EXPECT_EQ(Pixels(dest.Get()), (std::vector<double>{0xFF00FF, 0xFFFF00, 0xFF0000, 0xFF2030}));
    // An object that is no image is refused.
    EXPECT_EQ(Try(vision.Get(), "ReplaceColorPlanes",
                  {Variant(source.Get()), Variant(dest.Get()), Variant(vision.Get()), Variant(), Variant(),
                   Variant(short{0})})
                  .description,
              "Invalid Image object.");
}

TEST_F(ColorPlanes, FormatsAndPlanesOutsideTheirEnumerationsRaise) {
    ComPtr<IDispatch> source = MakeImage(4, 2, 2, colours);
    ComPtr<IDispatch> a = NewImage(), b = NewImage(), c = NewImage();
    const CallResult results[] = {
        Try(vision.Get(), "ExtractColorPlanes",
            {Variant(source.Get()), Variant(a.Get()), Variant(b.Get()), Variant(c.Get()), Variant(short{6})}),
        Try(vision.Get(), "ReplaceColorPlanes",
            {Variant(source.Get()), Variant(a.Get()), Variant(), Variant(), Variant(), Variant(short{-1})}),
        Try(vision.Get(), "ExtractSingleColorPlane", {Variant(source.Get()), Variant(a.Get()), Variant(8L)}),
        Try(vision.Get(), "ExtractSingleColorPlane", {Variant(source.Get()), Variant(a.Get()), Variant(65536L)}),
    };
    for (const CallResult& r : results) {
        EXPECT_EQ(r.scode, static_cast<SCODE>(0x800A017C));
        EXPECT_EQ(r.helpContext, 8005u);
    }
    // A grey source has no colour planes: the library's failure comes back as an error.
    ComPtr<IDispatch> grey = MakeImage(0, 2, 2, {1, 2, 3, 4});
    EXPECT_NE(Try(vision.Get(), "ExtractColorPlanes",
                  {Variant(grey.Get()), Variant(a.Get()), Variant(b.Get()), Variant(c.Get()), Variant(short{0})})
                  .scode,
              0);
}

TEST_F(ColorPlanes, IntegersAndPlaneValuesConvertBothWays) {
    // One colour gives scalars: red in OLE order is plane 1 of RGB.
    Variant p1, p2, p3;
    EXPECT_EQ(Call(vision.Get(), "IntegerToColorValue",
                   {Variant(0xFFL), Variant(short{0}), Variant::ByRef(&p1), Variant::ByRef(&p2), Variant::ByRef(&p3)})
                  .Long(),
              0);
    EXPECT_EQ(p1.Type(), VT_UI1);
    EXPECT_EQ(p1.Long(), 255);
    EXPECT_EQ(p2.Long(), 0);
    EXPECT_EQ(p3.Long(), 0);
    // A 2 x 3 array gives planes of its shape, and converting them back restores it.
    const std::vector<double> values = {0xFF, 0xFF00, 0xFF0000, 0x102030, 0, 0xFFFFFF};
    const Variant input = Array2D(VT_I4, 2, 3, values);
    EXPECT_EQ(Call(vision.Get(), "IntegerToColorValue",
                   {input, Variant(short{0}), Variant::ByRef(&p1), Variant::ByRef(&p2), Variant::ByRef(&p3)})
                  .Long(),
              0);
    long columns = 0, rows = 0;
    EXPECT_EQ(Elements(p1, &columns, &rows), (std::vector<double>{0xFF, 0, 0, 0x30, 0, 0xFF}));
    EXPECT_EQ(ElementType(p1), VT_UI1);
    EXPECT_EQ(columns, 2);
    EXPECT_EQ(rows, 3);
    EXPECT_EQ(Elements(p3), (std::vector<double>{0, 0, 0xFF, 0x10, 0, 0xFF}));
    Variant back;
    EXPECT_EQ(Call(vision.Get(), "ColorValueToInteger", {p1, p2, p3, Variant(short{0}), Variant::ByRef(&back)}).Long(),
              0);
    EXPECT_EQ(Elements(back, &columns, &rows), values);
    EXPECT_EQ(ElementType(back), VT_I4);
    // Planes of 5, 3 and 4 values convert 3 colours, shaped like the shortest plane.
    EXPECT_EQ(Call(vision.Get(), "ColorValueToInteger",
                   {Array1D(VT_UI1, {1, 2, 3, 4, 5}), Array1D(VT_UI1, {0, 0, 0}), Array1D(VT_UI1, {9, 9, 9, 9}),
                    Variant(short{0}), Variant::ByRef(&back)})
                  .Long(),
              0);
    EXPECT_EQ(Elements(back), (std::vector<double>{0x090001, 0x090002, 0x090003}));
    // Formats outside the enumeration raise, for both directions and both twins.
    for (const char* method : {"IntegerToColorValue", "_IntegerToColorValue_NET"}) {
        const CallResult r =
            Try(vision.Get(), method,
                {Variant(0L), Variant(short{6}), Variant::ByRef(&p1), Variant::ByRef(&p2), Variant::ByRef(&p3)});
        EXPECT_EQ(r.helpContext, 8005u) << method;
    }
    for (const char* method : {"ColorValueToInteger", "_ColorValueToInteger_NET"}) {
        const CallResult r = Try(vision.Get(), method, {0, 0, 0, Variant(short{-1}), Variant::ByRef(&back)});
        EXPECT_EQ(r.helpContext, 8005u) << method;
    }
    // The twin converts alike.
    EXPECT_EQ(
        Call(vision.Get(), "_ColorValueToInteger_NET", {1, 2, 3, Variant(short{0}), Variant::ByRef(&back)}).Long(), 0);
    EXPECT_EQ(back.Long(), 0x030201);
}

TEST_F(ColorPlanes, ConversionOptionsHoldTheirWhiteReference) {
    ComPtr<IDispatch> white = AsObject(Call(vision.Get(), "CreateRkTavoCIEXYZColor"));
    ComPtr<IDispatch> registered = Create("COleRkTavoCIEXYZColor");
    for (IDispatch* colour : {white.Get(), registered.Get()}) {
        EXPECT_EQ(Get(colour, "X").Double(), 0.950456);
        EXPECT_EQ(Get(colour, "Y").Double(), 1.0);
        EXPECT_EQ(Get(colour, "Z").Double(), 1.088754);
    }
    ComPtr<IDispatch> options = AsObject(Call(vision.Get(), "CreateRkTavoColorValueConversionOptions"));
    EXPECT_EQ(Get(options.Get(), "Offset").Long(), 0);
    Put(options.Get(), "Offset", -100000L);
    EXPECT_EQ(Get(options.Get(), "Offset").Long(), -100000);
    ComPtr<IDispatch> reference = AsObject(Get(options.Get(), "WhiteReference"));
    Put(reference.Get(), "X", 0.5);
    EXPECT_EQ(Get(AsObject(Get(options.Get(), "WhiteReference")).Get(), "X").Double(), 0.5);
    options.Reset();  // a held white reference outlives its options
    EXPECT_EQ(Get(reference.Get(), "X").Double(), 0.5);
}

TEST_F(ColorPlanes, OneColourConvertsBetweenFormats) {
    auto convert2 = [&](short from, std::vector<double> planes, short to, const Variant& options = Variant::Missing()) {
        Variant out[3] = {Variant(0.0), Variant(0.0), Variant(0.0)};
        EXPECT_EQ(Call(vision.Get(), "ColorValueConversion2",
                       {Variant(from), planes[0], planes[1], planes[2], Variant(to), Variant::ByRef(&out[0]),
                        Variant::ByRef(&out[1]), Variant::ByRef(&out[2]), options})
                      .Long(),
                  0);
        return std::vector<double>{out[0].Double(), out[1].Double(), out[2].Double()};
    };
    // RGB to itself: a value is truncated and keeps its low eight bits.
    EXPECT_EQ(convert2(0, {300.7, 2.9, 255}, 0), (std::vector<double>{44, 2, 255}));
    // Through HSV and back, and white in CIE XYZ is the D65 white.
    const std::vector<double> hsv = convert2(0, {10, 200, 30}, 2);
    const std::vector<double> back = convert2(2, hsv, 0);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(back[i], (std::vector<double>{10, 200, 30})[i], 2) << i;
    const std::vector<double> xyz = convert2(0, {255, 255, 255}, 5);
    EXPECT_NEAR(xyz[0], 0.950456, 0.01);
    EXPECT_NEAR(xyz[1], 1.0, 0.01);
    EXPECT_NEAR(xyz[2], 1.088754, 0.01);
    // The byte form gives bytes: pure red has hue 0 and full saturation.
    Variant h, s, l;
    EXPECT_EQ(Call(vision.Get(), "ColorValueConversion",
                   {Variant(short{0}), 255L, 0L, 0L, Variant(short{1}), Variant::ByRef(&h), Variant::ByRef(&s),
                    Variant::ByRef(&l)})
                  .Long(),
              0);
    EXPECT_EQ(h.Type(), VT_UI1);
    EXPECT_EQ(h.Long(), 0);
    EXPECT_EQ(s.Long(), 255);
    // Refusals: formats outside the enumeration, options of another class.
    Variant o1, o2, o3;
    EXPECT_EQ(Try(vision.Get(), "ColorValueConversion2",
                  {Variant(short{6}), 0.0, 0.0, 0.0, Variant(short{0}), Variant::ByRef(&o1), Variant::ByRef(&o2),
                   Variant::ByRef(&o3)})
                  .scode,
              static_cast<SCODE>(0x800A017C));
    ComPtr<IDispatch> notOptions = AsObject(Call(vision.Get(), "CreateRkTavoCIEXYZColor"));
    EXPECT_EQ(Try(vision.Get(), "ColorValueConversion2",
                  {Variant(short{0}), 0.0, 0.0, 0.0, Variant(short{1}), Variant::ByRef(&o1), Variant::ByRef(&o2),
                   Variant::ByRef(&o3), Variant(notOptions.Get())})
                  .scode,
              static_cast<SCODE>(0x800A0005));
}

namespace {

// CIE L*a*b* of CIE XYZ against a white, by the CIE formulas.
std::vector<double> LabOf(const std::vector<double>& xyz, const std::vector<double>& white) {
    auto f = [](double t) {
        constexpr double kDelta = 6.0 / 29;
        return t > kDelta * kDelta * kDelta ? std::cbrt(t) : t / (3 * kDelta * kDelta) + 4.0 / 29;
    };
    const double fx = f(xyz[0] / white[0]), fy = f(xyz[1] / white[1]), fz = f(xyz[2] / white[2]);
    return {116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz)};
}

const std::vector<double> kD65 = {0.950456, 1.0, 1.088754};

}  // namespace

TEST_F(ColorPlanes, ColourValuesConvertByTheFormulasOverTheWholeOfEachSpace) {
    auto convert = [&](short from, const std::vector<double>& planes, short to,
                       const Variant& options = Variant::Missing()) {
        Variant out[3] = {Variant(0.0), Variant(0.0), Variant(0.0)};
        EXPECT_EQ(Call(vision.Get(), "ColorValueConversion2",
                       {Variant(from), planes[0], planes[1], planes[2], Variant(to), Variant::ByRef(&out[0]),
                        Variant::ByRef(&out[1]), Variant::ByRef(&out[2]), options})
                      .Long(),
                  0);
        return std::vector<double>{out[0].Double(), out[1].Double(), out[2].Double()};
    };
    // The worst error of each table: the CIE formulas, round trips through the CIE spaces, round trips
    // through the other byte forms.
    std::map<std::string, double> worst;
    std::string table = "CIE formulas";
    auto expectNear = [&](const std::vector<double>& got, const std::vector<double>& want, double tolerance,
                          const std::string& what) {
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(got[i], want[i], tolerance) << what << " plane " << i + 1;
            worst[table] = std::max(worst[table], std::fabs(got[i] - want[i]));
        }
    };
    // CIE XYZ and L*a*b* both ways, inside the RGB gamut and far outside it, with the default white and
    // with a white of the caller's.
    ComPtr<IDispatch> options = AsObject(Call(vision.Get(), "CreateRkTavoColorValueConversionOptions"));
    ComPtr<IDispatch> white = AsObject(Get(options.Get(), "WhiteReference"));
    Put(white.Get(), "X", 0.9642);
    Put(white.Get(), "Z", 0.8251);
    const std::vector<double> own = {0.9642, 1.0, 0.8251};
    const std::vector<std::vector<double>> xyzs = {{0.6, 0.3, 0.02},       {1.2, 1.3, 1.4}, {0.950456, 1.0, 1.088754},
                                                   {0.001, 0.002, 0.0005}, {0.2, 0.5, 0.9}, {0.0, 0.0, 0.0},
                                                   {2.0, 0.1, 0.05},       {0.4, 0.4, 0.4}};
    for (const auto& xyz : xyzs) {
        const std::string what = std::to_string(xyz[0]) + " " + std::to_string(xyz[1]) + " " + std::to_string(xyz[2]);
        const auto lab = convert(5, xyz, 4);
        expectNear(lab, LabOf(xyz, kD65), 1e-6, "Lab of XYZ " + what);
        expectNear(convert(4, lab, 5), xyz, 1e-9, "XYZ back from Lab of " + what);
        const auto ownLab = convert(5, xyz, 4, Variant(options.Get()));
        expectNear(ownLab, LabOf(xyz, own), 1e-6, "Lab against the own white of " + what);
        expectNear(convert(4, ownLab, 5, Variant(options.Get())), xyz, 1e-9, "XYZ back from own Lab of " + what);
    }
    expectNear(convert(5, kD65, 4), {100, 0, 0}, 1e-6, "the white");
    // Every byte form through every other form and back: through the unbounded spaces exactly, through
    // the other byte forms to within their rounding.
    std::vector<std::vector<double>> rgbs;
    for (int r = 0; r < 256; r += 51)
        for (int g = 0; g < 256; g += 85)
            for (int b = 5; b < 256; b += 125) rgbs.push_back({double(r), double(g), double(b)});
    for (short from = 0; from <= 3; ++from)
        for (short to = 0; to <= 5; ++to) {
            if (to == from) continue;
            for (const auto& rgb : rgbs) {
                const auto start = convert(0, rgb, from);
                const std::string what = std::to_string(from) + " through " + std::to_string(to) + " of " +
                                         std::to_string(rgb[0]) + " " + std::to_string(rgb[1]) + " " +
                                         std::to_string(rgb[2]);
                const auto back = convert(to, convert(from, start, to), from);
                table = to >= 4 ? "byte forms through the CIE spaces" : "RGB through the other byte forms";
                if (to >= 4) {
                    expectNear(back, start, 0, what);
                } else if (from == 0) {
                    expectNear(back, start, 3, what);  // a hue step of the byte forms is six levels at full chroma
                }
            }
        }
    // Far outside the RGB gamut, the bounded byte forms clamp and the CIE spaces do not.
    table = "CIE formulas";
    const auto bright = convert(5, {1.2, 1.3, 1.4}, 0);
    expectNear(bright, {255, 255, 255}, 0, "RGB of a white brighter than white");
    for (const auto& [name, error] : worst) std::printf("worst error of %s: %.3g\n", name.c_str(), error);
}
