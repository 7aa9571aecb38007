/*
 * Measures a packed colour by its highest and lowest components and rebuilds it from two levels,
 * m1 and m2. HlsToRgb calls HueToRgb once per component, with the hue shifted by a third of the
 * 240-step circle, and SetColorLuminance chains both directions. No state is kept.
 */
#include "rksrc/rkuicore/color_arithmetic.h"

#include <algorithm>

namespace rkui {

// b must be positive. 5 / 3 gives 2, 4 / 3 gives 1, and -7 / 2 stays at -3.
int RoundDiv(int a, int b) {
    const int quotient = a / b, remainder = a % b;
    return remainder >= (b + 1) / 2 ? quotient + 1 : quotient;
}

void PackRgb(Color* out, uint8_t c1, uint8_t c2, uint8_t c3) {
    *out = static_cast<Color>(c1) << 16 | static_cast<Color>(c2) << 8 | c3;
}

void UnpackRgb(Color color, int* c1, int* c2, int* c3) {
    if (c1) *c1 = static_cast<int>((color >> 16) & 0xFF);
    if (c2) *c2 = static_cast<int>((color >> 8) & 0xFF);
    if (c3) *c3 = static_cast<int>(color & 0xFF);
}

int RgbHighest(Color color) {
    int c1, c2, c3;
    UnpackRgb(color, &c1, &c2, &c3);
    return std::max({c1, c2, c3});
}

int RgbLowest(Color color) {
    int c1, c2, c3;
    UnpackRgb(color, &c1, &c2, &c3);
    return std::min({c1, c2, c3});
}

int RgbToLuminance(Color color) {
    const int high = RgbHighest(color), low = RgbLowest(color);
    return RoundDiv(((high + low + 1) / 2) * 240, 255);
}

int RgbToSaturation(Color color) {
    const int high = RgbHighest(color), low = RgbLowest(color), spread = high - low;
    // Greys leave here, which also keeps black and white from dividing by zero below.
    if (spread < 1) return 0;
    return high + low <= 255 ? RoundDiv(spread * 240, high + low) : RoundDiv(spread * 240, 510 - high - low);
}

int RgbToHue(Color color) {
    int c1, c2, c3;
    UnpackRgb(color, &c1, &c2, &c3);
    const int high = std::max({c1, c2, c3}), low = std::min({c1, c2, c3}), spread = high - low;
    if (spread == 0) return 0;
    int x;
    if (c1 == high)
        x = RoundDiv((c2 - c3) * 240, spread);
    else if (c2 == high)
        x = RoundDiv((c3 - c1) * 240, spread) + 480;
    else
        x = RoundDiv((c1 - c2) * 240, spread) + 960;
    // x runs over 1440 steps, six per hue unit. For 0xFF00FF it is -240, wraps to 1200 and gives
    // hue 200.
    if (x < 0) x += 1440;
    return RoundDiv(x, 6);
}

void RgbToHls(Color color, int* hue, int* luminance, int* saturation) {
    if (hue) *hue = RgbToHue(color);
    if (luminance) *luminance = RgbToLuminance(color);
    if (saturation) *saturation = RgbToSaturation(color);
}

// One wrap is enough for the -80 to 320 that HlsToRgb passes. The level climbs from m1 to m2 up to
// 40, holds to 120 and falls back by 160.
int HueToRgb(int m1, int m2, int hue) {
    if (hue > 240) hue -= 240;
    if (hue < 0) hue += 240;
    int value;
    if (hue < 40)
        value = RoundDiv((m2 - m1) * hue * 6, 240) + m1;
    else if (hue < 120)
        value = m2;
    else if (hue < 160)
        value = RoundDiv((m2 - m1) * (160 - hue) * 6, 240) + m1;
    else
        value = m1;
    return RoundDiv(value * 255, 240);
}

void HlsToRgb(Color* out, int hue, int luminance, int saturation) {
    if (saturation == 0) {
        // Greys truncate where colours round: luminance 120 gives 127, not 128. Luminance must
        // stay within 0 to 240 to fit the byte.
        const auto grey = static_cast<uint8_t>(luminance * 255 / 240);
        PackRgb(out, grey, grey, grey);
        return;
    }
    const int m2 = luminance < 120 ? RoundDiv(luminance * (saturation + 240), 240)
                                   : luminance + saturation - RoundDiv(luminance * saturation, 240);
    // Luminance is the midpoint of m1 and m2: 120 at saturation 240 gives 0 and 240.
    const int m1 = 2 * luminance - m2;
    PackRgb(out, static_cast<uint8_t>(HueToRgb(m1, m2, hue + 80)), static_cast<uint8_t>(HueToRgb(m1, m2, hue)),
            static_cast<uint8_t>(HueToRgb(m1, m2, hue - 80)));
}

// Changes the colour in place: 0xFF0000 at luminance 60 becomes 0x800000.
void SetColorLuminance(Color* color, int luminance) {
    int hue, saturation;
    RgbToHls(*color, &hue, nullptr, &saturation);
    HlsToRgb(color, hue, luminance, saturation);
}

}  // namespace rkui
