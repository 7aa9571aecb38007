// Hue, luminance and saturation arithmetic, against values worked out by hand.
#include <gtest/gtest.h>

#include "rksrc/rkuicore/color_arithmetic.h"

using namespace rkui;

TEST(ColorArithmetic, RoundDivTakesHalvesUpwardsAndTruncatesNegatives) {
    const int cases[][3] = {{7, 2, 4}, {5, 3, 2}, {4, 3, 1}, {-7, 2, -3}, {6, 3, 2}, {0, 5, 0}};
    for (const auto& c : cases) EXPECT_EQ(RoundDiv(c[0], c[1]), c[2]) << c[0] << "/" << c[1];
}

TEST(ColorArithmetic, GreysWhiteAndBlack) {
    int hue, luminance, saturation;
    RgbToHls(0x808080, &hue, &luminance, &saturation);
    EXPECT_EQ(hue, 0);
    EXPECT_EQ(luminance, 120);
    EXPECT_EQ(saturation, 0);
    Color back;
    HlsToRgb(&back, hue, luminance, saturation);
    EXPECT_EQ(back, 0x7F7F7Fu);  // the grey comes back truncated
    EXPECT_EQ(RgbToLuminance(0xFFFFFF), 240);
    EXPECT_EQ(RgbToLuminance(0x000000), 0);
    Color black = 0;
    SetColorLuminance(&black, 120);
    EXPECT_EQ(black, 0x7F7F7Fu);
}

TEST(ColorArithmetic, ShadesOfPureColours) {
    // Light is half way to white in luminance, dark half way to black.
    auto shades = [](Color color, Color* light, Color* dark) {
        const int luminance = RgbToLuminance(color);
        *light = color;
        SetColorLuminance(light, luminance + RoundDiv(240 - luminance, 2));
        *dark = color;
        SetColorLuminance(dark, RoundDiv(luminance, 2));
    };
    Color light, dark;
    shades(0x0000FF, &light, &dark);
    EXPECT_EQ(light, 0x8080FFu);
    EXPECT_EQ(dark, 0x000080u);
    // Hues: pure components sit 80 apart, the component order as given.
    EXPECT_EQ(RgbToHue(0xFF0000), 0);
    EXPECT_EQ(RgbToHue(0x00FF00), 80);
    EXPECT_EQ(RgbToHue(0x0000FF), 160);
    EXPECT_EQ(RgbToSaturation(0x0000FF), 240);
    // Two equal highest components take the first case: c1.
    EXPECT_EQ(RgbToHue(0xFFFF00), 40);
}

TEST(ColorArithmetic, HueBandsWrap) {
    EXPECT_EQ(HueToRgb(0, 240, 240), 0);  // 240 stays in the last band
    EXPECT_EQ(HueToRgb(0, 240, 241), HueToRgb(0, 240, 1));
    EXPECT_EQ(HueToRgb(0, 240, -10), HueToRgb(0, 240, 230));
}
