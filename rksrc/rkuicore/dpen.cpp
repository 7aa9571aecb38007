/*
 * Edits a pen record in place, either copying mask-selected fields from another pen or replacing
 * one row byte of the pattern.
 */
#include "rksrc/rkuicore/dpen.h"

void CDPen::Merge(unsigned mask, const CDPen& source) {
    if (mask & kMergeWidth) width = source.width;
    if (mask & kMergeRaster) rasterMode = source.rasterMode;
    if (mask & kMergeStyle) penStyle = source.penStyle;
    if (mask & kMergeColor) color = source.color == rkui::kNoColor ? rkui::kDefaultColor : source.color;
    if (mask & kMergeBackColor)
        backColor = source.backColor == rkui::kNoColor ? rkui::kDefaultBackColor : source.backColor;
    if (mask & kMergeFillMode) fillMode = source.fillMode;
    if (mask & kMergePattern) {
        pattern[0] = source.pattern[0];
        pattern[1] = source.pattern[1];
        // Recomputed from the copied rows, so source.solid has no influence.
        solid = PatternAllSet() ? 1 : 0;
    }
}

void CDPen::SetPatternRow(int row, uint8_t bits) {
    // Rows run 0 to 7: row 5 is bits 8 to 15 of pattern[1], cleared before the new byte is ORed
    // in.
    const int shift = 8 * (row % 4);
    pattern[row / 4] = (pattern[row / 4] & ~(0xFFu << shift)) | (static_cast<uint32_t>(bits) << shift);
}
