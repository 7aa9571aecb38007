// Colour-space formulas: the hexcone hue of HSL, HSV and HSI, and CIE XYZ and L*a*b* from sRGB.
#include <algorithm>
#include <cmath>

#include "libraries/hvvision/core/library.h"
#include "libraries/hvvision/processing/color.h"

namespace hv {
namespace {

constexpr double kHueSteps = 255.0;  // a full turn
constexpr TavoWhiteReference kD65 = {1.088754, 1.0, 0.950456};

// The hexcone hue in degrees (0 for greys).
double Hue(double r, double g, double b, double max, double delta) {
    if (delta <= 0) return 0;
    double h;
    if (max == r) {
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
    if (wrapped < 0) wrapped += 360.0;
    return wrapped;
}

// Red, green, blue (0..1) of a hue and the largest and smallest component.
ColorPlanes FromHue(double hue, double max, double min) {
    const double h = WrapDegrees(hue) / 60.0;
    const double f = h - std::floor(h);
    const double rising = min + (max - min) * f, falling = max - (max - min) * f;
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

double Linear(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }
double Gamma(double c) { return c <= 0.0031308 ? 12.92 * c : 1.055 * std::pow(c, 1.0 / 2.4) - 0.055; }
double LabF(double t) {
    constexpr double e = 216.0 / 24389.0, k = 24389.0 / 27.0;
    return t > e ? std::cbrt(t) : (k * t + 16.0) / 116.0;
}
double LabInverse(double f) {
    constexpr double e = 216.0 / 24389.0, k = 24389.0 / 27.0;
    const double cube = f * f * f;
    return cube > e ? cube : (116.0 * f - 16.0) / k;
}

}  // namespace

bool IsByteFormat(int32_t format) { return format >= kTavoColorRGB && format <= kTavoColorHSI; }
void RequireFormat(int32_t format) {
    Require(format >= kTavoColorRGB && format <= kTavoColorCIEXYZ, kTavoErrorInvalidParameter);
}

ColorPlanes RgbToFormat(double red, double green, double blue, int32_t format, double hueOffset,
                        const TavoWhiteReference* white) {
    const double r = red / 255.0, g = green / 255.0, b = blue / 255.0;
    const double max = std::max({r, g, b}), min = std::min({r, g, b}), delta = max - min;
    const double hue = WrapDegrees(Hue(r, g, b, max, delta) + hueOffset) * kHueSteps / 360.0;
    switch (format) {
        case kTavoColorRGB:
            return {red, green, blue};
        case kTavoColorHSL: {
            const double l = (max + min) / 2.0;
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
            const TavoWhiteReference& w = white != nullptr ? *white : kD65;
            const double lr = Linear(r), lg = Linear(g), lb = Linear(b);
            const double x = 0.4124564 * lr + 0.3575761 * lg + 0.1804375 * lb;
            const double y = 0.2126729 * lr + 0.7151522 * lg + 0.0721750 * lb;
            const double z = 0.0193339 * lr + 0.1191920 * lg + 0.9503041 * lb;
            if (format == kTavoColorCIEXYZ) return {x, y, z};
            const double fx = LabF(x / w.x), fy = LabF(y / w.y), fz = LabF(z / w.z);
            return {116.0 * fy - 16.0, 500.0 * (fx - fy), 200.0 * (fy - fz)};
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
            const double max = (3.0 * i - min * (2.0 - rise)) / (1.0 + rise);
            unit = FromHue(hue, max, min);
            break;
        }
        default: {
            const TavoWhiteReference& w = white != nullptr ? *white : kD65;
            double x = p[0], y = p[1], z = p[2];
            if (format == kTavoColorCIELab) {
                const double fy = (p[0] + 16.0) / 116.0, fx = fy + p[1] / 500.0, fz = fy - p[2] / 200.0;
                x = LabInverse(fx) * w.x;
                y = LabInverse(fy) * w.y;
                z = LabInverse(fz) * w.z;
            }
            const double lr = 3.2404542 * x - 1.5371385 * y - 0.4985314 * z;
            const double lg = -0.9692660 * x + 1.8760108 * y + 0.0415560 * z;
            const double lb = 0.0556434 * x - 0.2040259 * y + 1.0572252 * z;
            unit = {Gamma(std::clamp(lr, 0.0, 1.0)), Gamma(std::clamp(lg, 0.0, 1.0)), Gamma(std::clamp(lb, 0.0, 1.0))};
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
                const ColorPlanes p = RgbToFormat(in[x][2], in[x][1], in[x][0], format, 0, nullptr);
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
                out[x] = cv::Vec4b(cv::saturate_cast<uint8_t>(rgb[2]), cv::saturate_cast<uint8_t>(rgb[1]),
                                   cv::saturate_cast<uint8_t>(rgb[0]), 0);
            }
        }
    });
}

}  // namespace hv
