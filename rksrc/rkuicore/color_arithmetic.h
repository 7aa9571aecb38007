// Colours as hue, luminance and saturation on a 0..240 scale, in integer arithmetic with one rounding
// division. The results are visible output (3D shades, recoloured pictures), so they are exact.
//
// A packed colour holds its components c1 (bits 16-23), c2 (bits 8-15) and c3 (bits 0-7); the hue
// treats them as red, green and blue. Callers pass COLORREF values (red in the low byte) as they are,
// so hue 0 is pure blue; conversions there and back keep the byte order.
#pragma once

#include <cstdint>

namespace rkui {

using Color = uint32_t;

// a / b with the remainder taken upwards from half of b (truncating towards zero for negative a).
int RoundDiv(int a, int b);
void PackRgb(Color* out, uint8_t c1, uint8_t c2, uint8_t c3);
void UnpackRgb(Color color, int* c1, int* c2, int* c3);  // any output may be null
int RgbHighest(Color color);
int RgbLowest(Color color);
int RgbToHue(Color color);
int RgbToLuminance(Color color);
int RgbToSaturation(Color color);
void RgbToHls(Color color, int* hue, int* luminance, int* saturation);  // any output may be null
int HueToRgb(int m1, int m2, int hue);
void HlsToRgb(Color* out, int hue, int luminance, int saturation);
void SetColorLuminance(Color* color, int luminance);

}  // namespace rkui
