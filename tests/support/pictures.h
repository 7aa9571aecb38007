// Pictures of known pixels for tests.
#pragma once

#include <functional>

#include "tests/support/com.h"

namespace test {

// A bitmap picture of `width` x `height` pixels coloured by `color`(x, y), with one reference.
IPictureDisp* MakeBitmapPicture(int width, int height, const std::function<COLORREF(int, int)>& color);

// What the screen shows inside the window (its frame included) and every window of this thread that
// lies on it, saved as NAME.bmp in the folder that RK_SCREENSHOTS names; nothing without that setting.
void SaveScreenshot(HWND window, const char* name);

}  // namespace test
