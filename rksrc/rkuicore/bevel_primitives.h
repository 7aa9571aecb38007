// The rectangles and ovals that built-in images are drawn from: a face colour F edged in a colour C,
// plainly, framed, or with a raised or lowered bevel in C's shades, with a pressed look and a second
// set of looks while the drawable's alternate-colour flag is on. Rectangles are working copies that
// the primitives change while they draw.
#pragma once

#include "rksrc/rkuicore/drawable.h"

namespace rkui {

constexpr unsigned long kBifPressed = 0x00100000;
constexpr unsigned long kOrientationVertical = 0xC0000;

// The appearance in force: the style's normal nibble, or its alternate one while the drawable's
// alternate-colour flag is on.
enum class Look { kPlain, kFramed, kLowered, kRaised };
Look LookOf(CDrawable* drawable, unsigned long style);
// The bearing of the rectangle's diagonal in whole degrees (45 for no height).
float DiagonalBearing(const RECT& rect);
void SelectGreyPen(CDrawable* drawable);

// Moves the edges in by the bevel depth that fits (at most half the shorter side less one pixel) and
// returns it; a negative depth moves them out.
int InsetForBevel(RECT* rect, int depth);
void DrawRect(CDrawable* drawable, RECT* rect, OLE_COLOR color, OLE_COLOR fill, unsigned long style, int depth,
              unsigned long orientation);
void DrawRectFrame(CDrawable* drawable, RECT* rect, OLE_COLOR color, OLE_COLOR fill, unsigned long style,
                   int thickness);
void DrawOval(CDrawable* drawable, RECT* rect, OLE_COLOR color, OLE_COLOR fill, unsigned long style, int depth);
void DrawOvalFrame(CDrawable* drawable, RECT* rect, OLE_COLOR color, OLE_COLOR fill, unsigned long style,
                   int thickness);
void DrawGroove(CDrawable* drawable, RECT* rect, OLE_COLOR color, OLE_COLOR fill, unsigned long style,
                unsigned long orientation);
void DrawCheckBox(CDrawable* drawable, RECT* rect, OLE_COLOR color, OLE_COLOR fill, unsigned long style);

}  // namespace rkui
