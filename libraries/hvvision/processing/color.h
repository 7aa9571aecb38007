// Colour-space conversions, shared by the casts and the colour functions. Byte formats hold plane 1
// in byte 2, plane 2 in byte 1 and plane 3 in byte 0 of a pixel (library RGB: blue, green, red); the
// fourth byte is 0. Hue runs from 0 to 255 for a full turn (255 is 360 degrees, the same as 0), so red,
// green and blue are 0, 85 and 170; saturation, lightness, value and intensity run from 0 to 255.
// CIE L*a*b* and XYZ are computed from sRGB with a white reference (D65 when none is given).
#pragma once

#include <array>
#include <cstdint>

#include <opencv2/core.hpp>

#include "hvvision/types.h"

namespace hv {

// Plane values of one colour: plane 1, 2 and 3 of the format (R, G, B; H, S, L; ...).
using ColorPlanes = std::array<double, 3>;

// The planes of a library RGB value's colour in a format (byte formats: 0..255, not rounded),
// and back. hueOffset (degrees) is added to the hue of the hue formats on the way in and taken off
// on the way out.
ColorPlanes RgbToFormat(double red, double green, double blue, int32_t format, double hueOffset,
                        const TavoWhiteReference* white);
// Red, green and blue from 0 to 255 (not rounded, not clamped: a CIE colour beyond the RGB cube
// gives values beyond 0..255) of a colour given in a format.
ColorPlanes FormatToRgb(const ColorPlanes& planes, int32_t format, double hueOffset, const TavoWhiteReference* white);

// CIE L*a*b* of CIE XYZ against a white (D65 when none is given), and back; neither is bounded.
ColorPlanes XyzToLab(const ColorPlanes& xyz, const TavoWhiteReference* white);
ColorPlanes LabToXyz(const ColorPlanes& lab, const TavoWhiteReference* white);
// One colour from a format to another by the formulas of the pair: CIE XYZ and L*a*b* between each
// other directly, every other pair through red, green and blue, which are clamped to 0..255 only on
// the way into RGB; the other byte formats are bounded by their bytes (ToBytes), the CIE spaces not
// at all. Byte formats are not rounded here.
ColorPlanes ConvertColor(const ColorPlanes& planes, int32_t from, int32_t to, double hueOffset,
                         const TavoWhiteReference* white);

bool IsByteFormat(int32_t format);
void RequireFormat(int32_t format);

// Whole images of 32-bit pixels: library RGB to a byte format and back (either matrix may be the other).
void RgbToBytes(const cv::Mat& bgra, cv::Mat& planes, int32_t format);
void BytesToRgb(const cv::Mat& planes, cv::Mat& bgra, int32_t format);

inline void RgbToHsl(const cv::Mat& bgra, cv::Mat& hsl) { RgbToBytes(bgra, hsl, kTavoColorHSL); }
inline void HslToRgb(const cv::Mat& hsl, cv::Mat& bgra) { BytesToRgb(hsl, bgra, kTavoColorHSL); }

}  // namespace hv
