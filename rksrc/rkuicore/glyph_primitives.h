// Four small symbols among the built-in images: a page with a folded corner drawn as a plate, a flat
// document icon, a path of two boxes joined by a line, and the face of a drop-down button.
#pragma once

#include "rksrc/rkuicore/drawable.h"

namespace rkui {

// The side of the folded corner of a page of that rectangle.
int FoldSize(const RECT& rect);
void DrawFoldedPage(CDrawable* drawable, RECT* rect, OLE_COLOR color, OLE_COLOR fill, unsigned long style);
void DrawDocument(CDrawable* drawable, RECT* rect, OLE_COLOR color, OLE_COLOR fill, unsigned long style);
void DrawPathGlyph(CDrawable* drawable, RECT* rect, OLE_COLOR color, OLE_COLOR fill, unsigned long style);
// Draws its arrow even for an empty rectangle: the arrow depends on the right, top and bottom only.
void DrawMenuButton(CDrawable* drawable, RECT* rect);
// Where the menu button's arrow goes.
RECT MenuButtonArrowBox(const RECT& rect);

}  // namespace rkui
