// The library rectangle of a method's rectangle arguments.
#pragma once

#include "hvvision/types.h"
#include "vision/core/binding/vision_library.h"
#include "vision/core/control/method_frame.h"
#include "vision/core/shapes/shape_faces.h"

// Four plain integers as the library's top, left, height, width.
inline TavoRect PlainRect(long left, long top, long width, long height) {
    return {static_cast<int32_t>(top), static_cast<int32_t>(left), static_cast<int32_t>(height),
            static_cast<int32_t>(width)};
}

// The rectangle object's values rounded to whole pixels, or the whole image when none is given.
inline TavoRect RectangleArgument(Optional rectangle) {
    if (rectangle.IsMissing()) return tavoMakeRect(0, 0, 0x7FFFFFFF, 0x7FFFFFFF);
    auto* face = static_cast<COleRkTavoRectangle*>(
        ShapeFromVariantArg(rectangle.Get(), RuntimeClassOf<COleRkTavoRectangle>(), "RkTavoRectangle"));
    const TavoRectangle& r = face->Shape().Data();
    return PlainRect(RoundFloatToLong(r.left), RoundFloatToLong(r.top), RoundFloatToLong(r.width),
                     RoundFloatToLong(r.height));
}
