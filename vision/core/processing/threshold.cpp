// Thresholding an image.
#include "hvvision/types.h"
#include "vision/core/binding/vision_library.h"
#include "vision/core/control/method_frame.h"

namespace {

// When the caller omits the optional arguments, the library gets the range 128 to 255, with the
// replacement flag at 1 and 1.0 as the new value.
long Threshold(CTavoVisionCtrl& vision, IDispatch* sourceImage, IDispatch* destImage, Optional minValue,
               Optional maxValue, Optional doReplacement, Optional newValue) {
    RkTavoBufferPtr source(sourceImage);
    RkTavoDestBufferPtr dest(destImage);
    const TavoImage* from = source.OpenForReading();
    // Both images are opened before the library call because it takes raw image pointers; `source`
    // and `dest` stay in scope until Finish has handled the status.
    TavoImage* to = dest.OpenForWriting();
    const float replacement = newValue.GetFloat(1.0f);
    const int32_t replace = doReplacement.GetBool(TRUE) ? 1 : 0;
    const float maximum = maxValue.GetFloat(255.0f);
    const float minimum = minValue.GetFloat(128.0f);
    return vision.Finish(tavoThreshold(to, from, minimum, maximum, replace, replacement));
}

const automation::MemberContribution kThresholdMethods(
    kVisionControlName,
    {
        automation::Method(2, "Threshold", &Threshold,
                           "SourceImage As RkTavoImage, DestImage As RkTavoImage, [MinValue], [MaxValue], "
                           "[DoReplacement], [NewValue]",
                           "Applies a threshold to an image."),
    });

}  // namespace
