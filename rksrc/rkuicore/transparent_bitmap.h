// Draws a bitmap with one colour transparent, through a monochrome mask.
#pragma once

#include "platform/window/wnd.h"

// Copies `source` of `bitmap` onto `dest` of `dc`, leaving the pixels of the colour `transparent` as
// they were. With `offscreen` the source goes through a colour bitmap of the target's size first,
// stretched to it with `stretch` (which implies offscreen); otherwise it is used 1:1 from its top-left.
// The context's text and background colours are kept.
void DrawTransparentBitmap(CDC* dc, RECT dest, HBITMAP bitmap, RECT source, COLORREF transparent, BOOL offscreen,
                           BOOL stretch);
