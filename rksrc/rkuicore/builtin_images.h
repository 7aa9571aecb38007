// The built-in vector images: each id (0 to 564) names a drawing routine and a style word. The rest of
// the system asks an image's kind, hit-tests a point against it and draws it into a rectangle.
#pragma once

#include <span>

#include "rksrc/rkuicore/drawable.h"

namespace rkui {

constexpr int kBuiltinImageCount = 565;
constexpr int kFirst3DImage = 404;

// Operations of a handler.
constexpr int kBuiltinDraw = 1;
constexpr int kBuiltinHitTest = 2;

// Style word bits.
constexpr unsigned long kBisLowered = 0x100, kBisRaised = 0x200, kBisFramed = 0x400, kBisPlain = 0x800;
constexpr unsigned long kBioLeft = 0x10000, kBioRight = 0x20000, kBioUp = 0x40000, kBioDown = 0x80000;
constexpr unsigned long kBioHorizontal = 0x30000, kBioVertical = 0xC0000;
constexpr unsigned long kBifFillColor = 0x01000000;

// Draws (kBuiltinDraw, returns 0) or hit-tests the point (kBuiltinHitTest, null drawable, nonzero on a
// hit) the image laid into `rect`, a working copy the handler may change.
using BuiltinImageProc = int (*)(CDrawable* drawable, int operation, RECT* rect, OLE_COLOR color, OLE_COLOR fillColor,
                                 int x, int y, unsigned long style);

struct BuiltinImageEntry {
    BuiltinImageProc handler = nullptr;
    unsigned long style = 0;
};

// 0 for a single picture; 2, 3 or 4 frames for the 3D models that carry a kind code.
int GetBuiltinImageKind(int id);
// `reserved` is not used. The point and the rectangle are in the same coordinates.
BOOL HitTestBuiltinImage(int id, const void* reserved, const POINT* point, const RECT* rect);
// Null colours take the window-text colour (and the window colour as the fill of images that have one).
// `state` 1 gives the pressed look; `extraStyle` adds style bits to the 3D models.
void DrawBuiltinImage(int id, CDrawable* drawable, const RECT* rect, const OLE_COLOR* color, const OLE_COLOR* fillColor,
                      int state, unsigned long extraStyle);
// Puts the 3D models into their ids at start-up, before anything draws.
void InstallBuiltinImages(int firstId, std::span<const BuiltinImageEntry> entries);
const BuiltinImageEntry& GetBuiltinImageEntry(int id);

BOOL PtInOval(int x, int y, const RECT& rect);
// The diagonal line images: drawn and hit-tested as a band along one diagonal of the rectangle.
int DiagonalImageProc(CDrawable* drawable, int operation, RECT* rect, OLE_COLOR color, OLE_COLOR fillColor, int x,
                      int y, unsigned long style);
BOOL PtInConvexPolygon(int x, int y, int count, const POINT* points);

}  // namespace rkui
