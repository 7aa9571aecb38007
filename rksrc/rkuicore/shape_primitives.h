// Half ovals, rounded rectangles, oblongs, isosceles and right triangles, arrow buttons and diamonds,
// in the appearances of the bevelled rectangle: plain, framed, raised or lowered in C's shades, with
// the pressed look and the second set of looks while the alternate-colour flag is on.
#pragma once

#include "rksrc/rkuicore/drawable.h"

namespace rkui {

// `whole` is the rectangle of the whole oval; `orientation` picks the half.
void DrawHalfOval(CDrawable* drawable, RECT* whole, OLE_COLOR color, OLE_COLOR fill, unsigned long style,
                  unsigned long orientation);
void DrawRndRect(CDrawable* drawable, RECT* rect, OLE_COLOR color, OLE_COLOR fill, unsigned long style, int depth);
void DrawOblong(CDrawable* drawable, RECT* rect, OLE_COLOR color, OLE_COLOR fill, unsigned long style, int depth,
                unsigned long orientation);
// The three corners of a triangle pointing the orientation's way; FALSE for an empty rectangle.
BOOL MakeTri(const RECT* rect, unsigned long orientation, POINT points[3]);
// The three corners of a right triangle; 0 when made, 1 for an empty rectangle.
int MakeRightTri(const RECT* rect, unsigned long orientation, POINT points[3]);
// `points` holds three corners and room for the fourth, which closes the outline.
void DrawTri3D(CDrawable* drawable, POINT points[4], OLE_COLOR color, OLE_COLOR fill, unsigned long style, BOOL swap);
void DrawArrowRect(CDrawable* drawable, RECT* rect, OLE_COLOR color, OLE_COLOR fill, unsigned long style,
                   unsigned long orientation);
void DrawDiamond(CDrawable* drawable, RECT* rect, OLE_COLOR color, OLE_COLOR fill, unsigned long style);
void CenterRectAt(RECT* out, int x, int y, int width, int height);

}  // namespace rkui
