// The 3D built-in images (ids 404 to 564): their handlers and style words, put into the built-in
// image table at start-up.
#pragma once

#include <span>

#include "rksrc/rkuicore/builtin_images.h"

namespace pellavo {

constexpr int kRender3DImageCount = 161;

std::span<const rkui::BuiltinImageEntry> Render3DImageTable();
// Copies the table into the built-in image table; returns TRUE.
BOOL InstallRender3DImages();

// Draws the model of `style` into `rect` of the drawable; 1 when drawn, 0 when nothing was.
int Draw3DBuiltin(CDrawable* drawable, const RECT* rect, OLE_COLOR color, OLE_COLOR fill, unsigned long style);
// 0 for a miss, 1 for a hit, 2 for a hit in the shadow colour mode.
int HitTest3DBuiltin(const RECT* rect, OLE_COLOR color, OLE_COLOR fill, unsigned long style, POINT point);

}  // namespace pellavo
