// Pictures of known pixels for tests.
#pragma once

#include <functional>

#include "tests/support/com.h"

namespace test {

// A bitmap picture of `width` x `height` pixels coloured by `color`(x, y), with one reference.
IPictureDisp* MakeBitmapPicture(int width, int height, const std::function<COLORREF(int, int)>& color);

}  // namespace test
