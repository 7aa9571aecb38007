// The faces of panel controls as built-in images: a rotary knob, slide switches, a toggle switch in
// perspective, square and round push buttons with an extruded cap, sliders, LEDs and an LED button.
// C is the edge colour and F the face colour; rectangles are working copies.
#pragma once

#include "rksrc/rkuicore/drawable.h"

namespace rkui {

// Push-button cap sizes and the ways a cap is displaced from its base.
constexpr unsigned long kCapLarge = 0x100, kCapMedium = 0x200, kCapSmall = 0x300;
constexpr unsigned long kCapLeft = 0x1000, kCapDown = 0x2000, kCapLeftDown = 0x4000;

void DrawKnob(CDrawable* drawable, RECT* rect, OLE_COLOR color, OLE_COLOR fill);
void DrawUDSwitch(CDrawable* drawable, RECT* rect, OLE_COLOR color, OLE_COLOR fill, unsigned long orientation);
void DrawLRSwitch(CDrawable* drawable, RECT* rect, OLE_COLOR color, OLE_COLOR fill, unsigned long orientation);
void DrawToggle(CDrawable* drawable, RECT* rect, OLE_COLOR color, OLE_COLOR fill, unsigned long orientation);
void DrawSquarePush(CDrawable* drawable, RECT* rect, OLE_COLOR color, OLE_COLOR fill, unsigned long size,
                    unsigned long direction);
void DrawRoundPush(CDrawable* drawable, RECT* rect, OLE_COLOR color, OLE_COLOR fill, unsigned long size,
                   unsigned long direction);
// The cap of depth k; `rect` ends as its displaced front face.
void DrawSquareCap(CDrawable* drawable, RECT* rect, OLE_COLOR color, OLE_COLOR fill, int k, unsigned long direction);
void DrawRoundCap(CDrawable* drawable, RECT* rect, OLE_COLOR color, OLE_COLOR fill, int k, unsigned long direction);
void DrawUDSlider(CDrawable* drawable, RECT* rect, OLE_COLOR color, OLE_COLOR fill, unsigned long orientation,
                  unsigned long direction);
void DrawLRSlider(CDrawable* drawable, RECT* rect, OLE_COLOR color, OLE_COLOR fill, unsigned long orientation,
                  unsigned long direction);
// `state` bits 8-11: 0x100 lens with a reflection, 0x200 plain lens, 0x400 lit with a reflection,
// 0x800 lit with rays.
void DrawRoundLED(CDrawable* drawable, RECT* rect, OLE_COLOR color, OLE_COLOR fill, unsigned long state);
void DrawSquareLED(CDrawable* drawable, RECT* rect, OLE_COLOR color, OLE_COLOR fill, unsigned long state);
void DrawLEDButt(CDrawable* drawable, RECT* rect, OLE_COLOR color, OLE_COLOR fill, unsigned long state);
void DrawLEDGlint(CDrawable* drawable, RECT* rect, OLE_COLOR a, OLE_COLOR b, unsigned long state);

// The layouts the drawings use, for tests.
int PushButtonQuarter(const RECT& rect);
RECT PushButtonBase(const RECT& rect, unsigned long direction);
int PushButtonCapDepth(int quarter, unsigned long size);

}  // namespace rkui
