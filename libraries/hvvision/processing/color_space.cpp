// Colour-space formulas: the hexcone hue of HSL, HSV and HSI, and CIE XYZ and L*a*b* from sRGB.
#include <algorithm>
#include <cmath>

#include "libraries/hvvision/core/library.h"
#include "libraries/hvvision/processing/color.h"

namespace hv {
namespace {

// Converts one colour, or a whole 8-bit image, between RGB, the three hue formats and the two CIE
// spaces. RGB is the hub: FormatToRgb decodes a format, RgbToFormat encodes one, and ConvertColor
// chains the two, except between the CIE spaces, which stay in XYZ and avoid the sRGB curve. The
// hue and CIE formulas work on RGB components scaled to 0..1. RgbToBytes and BytesToRgb apply the
// same formulas pixel by pixel over parallel rows, with no hue offset and no white given.
constexpr double kHueSteps = 255.0;  // a full turn
constexpr TavoWhiteReference kD65 = {1.088754, 1.0, 0.950456};

// Linear sRGB to CIE XYZ, and its exact inverse, so that a colour comes back as it went.
const cv::Matx33d kRgbToXyz(0.4124564, 0.3575761, 0.1804375, 0.2126729, 0.7151522, 0.0721750, 0.0193339, 0.1191920,
                            0.9503041);
const cv::Matx33d& XyzToRgb() {
    static const cv::Matx33d inverse = kRgbToXyz.inv();
    return inverse;
}
// Components this close are one: what the arithmetic of a conversion leaves of a grey.
constexpr double kGrey = 1e-12;

// The hexcone hue in degrees (0 for greys).
double Hue(double r, double g, double b, double max, double delta) {
    // A grey has no hue and would divide by zero below.
    if (delta <= 0) return 0;
    double h;
    if (max == r) {
        // Each branch counts sixths of a turn from the largest primary. Red 1, green 0, blue 0.5
        // gives -0.5, so -30 degrees, which the return turns into 330.
        h = std::fmod((g - b) / delta, 6.0);
    } else if (max == g) {
        h = (b - r) / delta + 2.0;
    } else {
        h = (r - g) / delta + 4.0;
    }
    h *= 60.0;
    return h < 0 ? h + 360.0 : h;
}

double WrapDegrees(double degrees) {
    double wrapped = std::fmod(degrees, 360.0);
    // fmod keeps the sign of its argument, so -30 needs a turn added. A tiny negative value can
    // round to exactly 360 here, so callers must cope with 360 too.
    if (wrapped < 0) wrapped += 360.0;
    return wrapped;
}

// Red, green, blue (0..1) of a hue and the largest and smallest component.
ColorPlanes FromHue(double hue, double max, double min) {
    const double h = WrapDegrees(hue) / 60.0;
    const double f = h - std::floor(h);
    const double rising = min + (max - min) * f, falling = max - (max - min) * f;
    // The remainder folds sector 6, which an angle of exactly 360 gives, back to 0. Hue 90 with
    // max 1 and min 0 is sector 1 with f 0.5, giving 0.5, 1, 0.
    switch (static_cast<int>(h) % 6) {
        case 0:
            return {max, rising, min};
        case 1:
            return {falling, max, min};
        case 2:
            return {min, max, rising};
        case 3:
            return {min, falling, max};
        case 4:
            return {rising, min, max};
        default:
            return {max, min, falling};
    }
}

// The sRGB curve and its inverse, odd about 0 so that a colour beyond the RGB cube keeps its way back.
double Linear(double c) {
    const double a = std::fabs(c);
    return std::copysign(a <= 0.04045 ? a / 12.92 : std::pow((a + 0.055) / 1.055, 2.4), c);
}
double Gamma(double c) {
    const double a = std::fabs(c);
    return std::copysign(a <= 0.0031308 ? 12.92 * a : 1.055 * std::pow(a, 1.0 / 2.4) - 0.055, c);
}
double LabF(double t) {
    constexpr double e = 216.0 / 24389.0, k = 24389.0 / 27.0;
    // A straight line replaces the cube root near and below 0. The two meet at e, where both give
    // 6/29; a ratio of 0 gives 16/116, which makes L* 0.
    return t > e ? std::cbrt(t) : (k * t + 16.0) / 116.0;
}
double LabInverse(double f) {
    constexpr double e = 216.0 / 24389.0, k = 24389.0 / 27.0;
    const double cube = f * f * f;
    // The cube exceeds e exactly when f exceeds 6/29, so a value goes back through the branch it
    // came by.
    return cube > e ? cube : (116.0 * f - 16.0) / k;
}

}  // namespace

ColorPlanes XyzToLab(const ColorPlanes& xyz, const TavoWhiteReference* white) {
    const TavoWhiteReference& w = white != nullptr ? *white : kD65;
    // The white's components are divisors, so none of them may be 0.
    const double fx = LabF(xyz[0] / w.x), fy = LabF(xyz[1] / w.y), fz = LabF(xyz[2] / w.z);
    return {116.0 * fy - 16.0, 500.0 * (fx - fy), 200.0 * (fy - fz)};
}

ColorPlanes LabToXyz(const ColorPlanes& lab, const TavoWhiteReference* white) {
    const TavoWhiteReference& w = white != nullptr ? *white : kD65;
    const double fy = (lab[0] + 16.0) / 116.0, fx = fy + lab[1] / 500.0, fz = fy - lab[2] / 200.0;
    return {LabInverse(fx) * w.x, LabInverse(fy) * w.y, LabInverse(fz) * w.z};
}

ColorPlanes ConvertColor(const ColorPlanes& planes, int32_t from, int32_t to, double hueOffset,
                         const TavoWhiteReference* white) {
    if (!IsByteFormat(from) && !IsByteFormat(to)) {
        const ColorPlanes xyz = from == kTavoColorCIEXYZ ? planes : LabToXyz(planes, white);
        return to == kTavoColorCIEXYZ ? xyz : XyzToLab(xyz, white);
    }
    ColorPlanes rgb = FormatToRgb(planes, from, hueOffset, white);
    // RGB is bounded by its cube; the other byte formats by their own ranges, which their bytes keep
    // (a hue, saturation and intensity can lie beyond the cube); the CIE spaces are not bounded.
    if (to == kTavoColorRGB)
        for (double& c : rgb) c = std::clamp(c, 0.0, 255.0);
    // FormatToRgb took the same offset off, so going from one hue format to another keeps the hue.
    return RgbToFormat(rgb[0], rgb[1], rgb[2], to, hueOffset, white);
}

// Relies on the numbering of the formats: RGB to HSI must stay one unbroken range with the CIE
// formats outside it.
bool IsByteFormat(int32_t format) { return format >= kTavoColorRGB && format <= kTavoColorHSI; }
void RequireFormat(int32_t format) {
    Require(format >= kTavoColorRGB && format <= kTavoColorCIEXYZ, kTavoErrorInvalidParameter);
}

ColorPlanes RgbToFormat(double red, double green, double blue, int32_t format, double hueOffset,
                        const TavoWhiteReference* white) {
    const double r = red / 255.0, g = green / 255.0, b = blue / 255.0;
    const double max = std::max({r, g, b}), min = std::min({r, g, b});
    // Dividing by a spread that is mere rounding noise would give a grey an arbitrary hue.
    const double delta = max - min <= kGrey ? 0.0 : max - min;
    // The offset goes in before wrapping: 350 degrees plus 20 becomes 10, about 7.08 steps. A grey
    // gets the offset itself as its hue.
    const double hue = WrapDegrees(Hue(r, g, b, max, delta) + hueOffset) * kHueSteps / 360.0;
    switch (format) {
        case kTavoColorRGB:
            return {red, green, blue};
        case kTavoColorHSL: {
            const double l = (max + min) / 2.0;
            // The spread relative to the widest one possible at this lightness: max 0.8 and min
            // 0.4 give l 0.6 and s 0.4 / 0.8 = 0.5.
            const double s = delta <= 0 ? 0.0 : delta / (1.0 - std::abs(2.0 * l - 1.0));
            return {hue, s * 255.0, l * 255.0};
        }
        case kTavoColorHSV:
            return {hue, max <= 0 ? 0.0 : delta / max * 255.0, max * 255.0};
        case kTavoColorHSI: {
            const double i = (r + g + b) / 3.0;
            return {hue, i <= 0 ? 0.0 : (1.0 - min / i) * 255.0, i * 255.0};
        }
        default: {
            const cv::Vec3d xyz = kRgbToXyz * cv::Vec3d(Linear(r), Linear(g), Linear(b));
            if (format == kTavoColorCIEXYZ) return {xyz[0], xyz[1], xyz[2]};
            return XyzToLab({xyz[0], xyz[1], xyz[2]}, white);
        }
    }
}

ColorPlanes FormatToRgb(const ColorPlanes& p, int32_t format, double hueOffset, const TavoWhiteReference* white) {
    const double hue = p[0] * 360.0 / kHueSteps - hueOffset;
    ColorPlanes unit;
    switch (format) {
        case kTavoColorRGB:
            return p;
        case kTavoColorHSL: {
            const double s = p[1] / 255.0, l = p[2] / 255.0;
            // c is the spread between max and min, so half of it lies on either side of l.
            const double c = (1.0 - std::abs(2.0 * l - 1.0)) * s;
            unit = FromHue(hue, l + c / 2.0, l - c / 2.0);
            break;
        }
        case kTavoColorHSV: {
            const double s = p[1] / 255.0, v = p[2] / 255.0;
            unit = FromHue(hue, v, v * (1.0 - s));
            break;
        }
        case kTavoColorHSI: {
            // With min = i (1 - s) and the hue's fraction f of the way between two primaries, the three
            // components add up to 3 i.
            const double s = p[1] / 255.0, i = p[2] / 255.0, min = i * (1.0 - s);
            const double h = WrapDegrees(hue) / 60.0;
            const double f = h - std::floor(h);
            const double rise = static_cast<int>(h) % 2 == 0 ? f : 1.0 - f;
            // Solves max + min + (min + (max - min) rise) = 3 i for max. Hue 0 with s 1 and i 1/3
            // gives min 0, rise 0 and max 1, pure red; with i 1 max is 3, beyond the cube, and the
            // caller has to bound it.
            const double max = (3.0 * i - min * (2.0 - rise)) / (1.0 + rise);
            unit = FromHue(hue, max, min);
            break;
        }
        default: {
            const ColorPlanes xyz = format == kTavoColorCIELab ? LabToXyz(p, white) : p;
            const cv::Vec3d linear = XyzToRgb() * cv::Vec3d(xyz[0], xyz[1], xyz[2]);
            unit = {Gamma(linear[0]), Gamma(linear[1]), Gamma(linear[2])};
            break;
        }
    }
    return {unit[0] * 255.0, unit[1] * 255.0, unit[2] * 255.0};
}

void RgbToBytes(const cv::Mat& bgra, cv::Mat& planes, int32_t format) {
    if (format == kTavoColorRGB) {
        if (planes.data != bgra.data) bgra.copyTo(planes);
        return;
    }
    planes.create(bgra.size(), CV_8UC4);
    cv::parallel_for_(cv::Range(0, bgra.rows), [&](const cv::Range& rows) {
        for (int y = rows.start; y < rows.end; ++y) {
            const auto* in = bgra.ptr<cv::Vec4b>(y);
            auto* out = planes.ptr<cv::Vec4b>(y);
            for (int x = 0; x < bgra.cols; ++x) {
                // The planes are computed before out[x] is written, which lets both matrices share
                // their pixels.
                const ColorPlanes p = RgbToFormat(in[x][2], in[x][1], in[x][0], format, 0, nullptr);
                // Rounding can reach 255, from 254.6 for example; that is the same hue as 0 and is
                // stored as 0.
                const long hue = std::lround(p[0]);
                out[x] = cv::Vec4b(cv::saturate_cast<uint8_t>(p[2]), cv::saturate_cast<uint8_t>(p[1]),
                                   static_cast<uint8_t>(hue >= 255 ? hue - 255 : hue), 0);
            }
        }
    });
}

void BytesToRgb(const cv::Mat& planes, cv::Mat& bgra, int32_t format) {
    if (format == kTavoColorRGB) {
        if (planes.data != bgra.data) planes.copyTo(bgra);
        return;
    }
    bgra.create(planes.size(), CV_8UC4);
    cv::parallel_for_(cv::Range(0, planes.rows), [&](const cv::Range& rows) {
        for (int y = rows.start; y < rows.end; ++y) {
            const auto* in = planes.ptr<cv::Vec4b>(y);
            auto* out = bgra.ptr<cv::Vec4b>(y);
            for (int x = 0; x < planes.cols; ++x) {
                const ColorPlanes rgb = FormatToRgb(
                    {static_cast<double>(in[x][2]), static_cast<double>(in[x][1]), static_cast<double>(in[x][0])},
                    format, 0, nullptr);
                // saturate_cast rounds and clamps, so HSI bytes that decode beyond the cube end at
                // 255.
                out[x] = cv::Vec4b(cv::saturate_cast<uint8_t>(rgb[2]), cv::saturate_cast<uint8_t>(rgb[1]),
                                   cv::saturate_cast<uint8_t>(rgb[0]), 0);
            }
        }
    });
}

}  // namespace hv
