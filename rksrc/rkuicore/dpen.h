// The pen record that every primitive takes: colours, width, style, raster and fill mode, and an 8x8
// fill pattern. A plain value of eleven 32-bit fields, copied whole and compared field by field.
#pragma once

#include <cstdint>

#include "platform/windows_headers.h"

namespace rkui {

// 0x80000000 | n (n < 30) is system colour n; this marker is no colour at all.
constexpr OLE_COLOR kNoColor = 0x01000000;
constexpr OLE_COLOR kSysColorFlag = 0x80000000;
constexpr int kSysColorCount = 30;
constexpr OLE_COLOR kButtonFace = kSysColorFlag | COLOR_BTNFACE;
constexpr OLE_COLOR kButtonShadow = kSysColorFlag | COLOR_BTNSHADOW;
constexpr OLE_COLOR kButtonHighlight = kSysColorFlag | COLOR_BTNHIGHLIGHT;
constexpr OLE_COLOR kWindowText = kSysColorFlag | COLOR_WINDOWTEXT;
constexpr OLE_COLOR kDefaultColor = 0x000000;      // black foreground
constexpr OLE_COLOR kDefaultBackColor = 0xFFFFFF;  // white background
constexpr uint32_t kSolidPatternHalf = 0xFFFFFFFF;

}  // namespace rkui

// Raster modes of the record (field 6), translated to SetROP2 codes by the drawable.
enum RkRasterMode : int32_t {
    kRasterCopy = 0,
    kRasterMerge = 1,
    kRasterXor = 2,
    kRasterMaskNot = 3,
    kRasterNotCopy = 4,
    kRasterMergeNot = 5,
    kRasterNotXor = 6,
    kRasterMask = 7,
};

struct CDPen {
    OLE_COLOR color = rkui::kDefaultColor;
    OLE_COLOR backColor = rkui::kDefaultBackColor;
    OLE_COLOR altColor = rkui::kDefaultColor;
    OLE_COLOR altBackColor = rkui::kDefaultBackColor;
    int32_t width = 1;
    int32_t rasterMode = kRasterCopy;
    int32_t penStyle = PS_SOLID;
    int32_t fillMode = 0;
    uint32_t pattern[2] = {rkui::kSolidPatternHalf, rkui::kSolidPatternHalf};  // row bytes, first row lowest
    int32_t solid = 1;

    // Bits of Merge: which fields to take from the source.
    enum : unsigned {
        kMergeWidth = 0x01,
        kMergeRaster = 0x02,
        kMergeStyle = 0x04,
        kMergeColor = 0x08,
        kMergeBackColor = 0x10,
        kMergeFillMode = 0x20,
        kMergePattern = 0x40
    };

    constexpr CDPen() = default;
    // The defaults with the colour and the alternate colour replaced.
    static constexpr CDPen WithColor(OLE_COLOR color, OLE_COLOR altColor) {
        CDPen pen;
        pen.color = color;
        pen.altColor = altColor;
        return pen;
    }
    // Copies the selected fields; no colour becomes black for the colour and white for the back colour.
    void Merge(unsigned mask, const CDPen& source);

    uint8_t PatternRow(int row) const { return static_cast<uint8_t>(pattern[row / 4] >> (8 * (row % 4))); }
    void SetPatternRow(int row, uint8_t bits);
    bool PatternAllSet() const {
        return pattern[0] == rkui::kSolidPatternHalf && pattern[1] == rkui::kSolidPatternHalf;
    }
    bool operator==(const CDPen&) const = default;
};
static_assert(sizeof(CDPen) == 11 * 4);

inline constexpr CDPen CDPenWithColor(OLE_COLOR color, OLE_COLOR altColor) { return CDPen::WithColor(color, altColor); }

namespace rkui {
// The pen every new drawable starts with, and the grey pen of the built-in images.
inline constexpr CDPen kDefaultDrawingPen = CDPen::WithColor(0, 0);
inline constexpr CDPen kGreyPen = CDPen::WithColor(0x808080, 0);
// Black, merged through a one-pixel checkerboard: the halftone overlay.
constexpr CDPen MakeHalftonePen() {
    CDPen pen;
    pen.rasterMode = kRasterMerge;
    pen.pattern[0] = pen.pattern[1] = 0x55AA55AA;
    pen.solid = 0;
    return pen;
}
inline constexpr CDPen kHalftonePen = MakeHalftonePen();
}  // namespace rkui
