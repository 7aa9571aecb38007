// The library's palettes: 256 display colours for the grey levels of an 8-bit image.
#include <algorithm>
#include <cmath>

#include "hvvision/hvvision.h"
#include "libraries/hvvision/core/library.h"

namespace hv {
namespace {

void Put(uint8_t* table, int i, double r, double g, double b) {
    auto byte = [](double v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0, 255.0))); };
    table[3 * i] = byte(r);
    table[3 * i + 1] = byte(g);
    table[3 * i + 2] = byte(b);
}

// 0 grey; 1 binary: 0 black and each other level one of a cycle of distinct colours, so that the
// labels of a labelled image stand apart; 2 gradient: black through red, yellow to white; 3 rainbow:
// blue through cyan, green, yellow to red; 4 temperature: black through blue, magenta, orange to white.
void Fill(int32_t index, uint8_t* table) {
    static const uint8_t kCycle[][3] = {{255, 0, 0},   {0, 255, 0},   {0, 0, 255},   {255, 255, 0},  {255, 0, 255},
                                        {0, 255, 255}, {255, 128, 0}, {128, 0, 255}, {255, 255, 255}};
    for (int i = 0; i < 256; ++i) {
        const double t = i / 255.0;
        switch (index) {
            case 0:
                Put(table, i, i, i, i);
                break;
            case 1:
                if (i == 0) {
                    Put(table, i, 0, 0, 0);
                } else {
                    const uint8_t* c = kCycle[(i - 1) % 9];
                    Put(table, i, c[0], c[1], c[2]);
                }
                break;
            case 2:
                Put(table, i, 255 * std::min(1.0, 3 * t), 255 * std::clamp(3 * t - 1, 0.0, 1.0),
                    255 * std::clamp(3 * t - 2, 0.0, 1.0));
                break;
            case 3: {
                const double h = 4 * t;  // 0 blue, 1 cyan, 2 green, 3 yellow, 4 red
                Put(table, i, 255 * std::clamp(h - 2, 0.0, 1.0), 255 * std::clamp(h < 3 ? h : 4 - h, 0.0, 1.0),
                    255 * std::clamp(2 - h, 0.0, 1.0));
                break;
            }
            default: {
                const double r = std::clamp(2 * t - 0.25, 0.0, 1.0) * 255;
                const double g = std::clamp(2 * t - 1, 0.0, 1.0) * 255;
                const double b = (t < 0.5 ? std::sin(t * 3.14159265358979) : std::clamp(3 * t - 2, 0.0, 1.0)) * 255;
                Put(table, i, r, g, b);
            }
        }
    }
}

}  // namespace
}  // namespace hv

extern "C" int32_t HV_CALL tavoPrivGetPaletteTable(int32_t index, uint8_t* table) {
    return hv::Guarded(0, [&] {
        hv::Require(index >= 0 && index <= 4, kTavoErrorInvalidParameter);
        hv::Require(table != nullptr, kTavoErrorInvalidParameter);
        hv::Fill(index, table);
        return 1;
    });
}
