// Images of another size made from a rectangle of a source: resampling, subsampling (extraction),
// duplication (expansion), and an annulus unwrapped into a strip.
#include "hvvision/types.h"
#include "vision/core/binding/vision_library.h"
#include "vision/core/control/method_frame.h"
#include "vision/core/processing/enumeration_limits.h"
#include "vision/core/processing/rectangle_argument.h"

namespace {

// Builds a destination image from a rectangle of the source, by interpolation, by whole-number
// factors or by unrolling a ring. Resampling and scaling each come in two forms, one with four
// plain integers and one with an optional rectangle object; both forms lead to one shared body,
// ResampleRect or ScaleRect, which opens the images, settles the rectangle and calls the library.
// Unwrap stands alone and takes an annulus object. The result of each library call goes through
// vision.Finish.
constexpr int32_t kReduce = 1;
// Both values are passed to tavoScale as its mode, so they are the library's numbers and not free
// to change.
constexpr int32_t kDuplicate = 0;

// Takes the rectangle from one of two places: `plain` wins when it is not null, otherwise
// `rectangle` is read.
long ResampleRect(CTavoVisionCtrl& vision, IDispatch* sourceImage, IDispatch* destImage, long method, long newWidth,
                  long newHeight, const TavoRect* plain, Optional rectangle) {
    // The check is made on the full `long`, before the cast to short below. In the other order
    // 65,537 would be cut to 1 and pass as a valid method.
    CheckEnumeration(method, 0, kLastInterpolation);
    RkTavoBufferPtr source(sourceImage);
    RkTavoDestBufferPtr dest(destImage);
    const TavoImage* from = source.OpenForReading();
    TavoImage* to = dest.OpenForWriting();
    // RectangleArgument runs only without a plain rectangle, so the empty Optional that Resample
    // passes is never read.
    const TavoRect rect = plain ? *plain : RectangleArgument(rectangle);
    return vision.Finish(tavoResample(to, from, newWidth, newHeight, static_cast<short>(method), rect));
}

// PlainRect takes left before top but stores top first, the library's order. The address of the
// local is enough, since ResampleRect finishes with it before returning.
long Resample(CTavoVisionCtrl& vision, IDispatch* sourceImage, IDispatch* destImage, short method, long newWidth,
              long newHeight, long left, long top, long width, long height) {
    const TavoRect rect = PlainRect(left, top, width, height);
    return ResampleRect(vision, sourceImage, destImage, method, newWidth, newHeight, &rect, Optional(nullptr));
}

// A null `plain` selects the rectangle object. If that is left out too, RectangleArgument gives a
// rectangle from 0, 0 with the largest 32-bit sizes, which stands for the whole image.
long Resample2(CTavoVisionCtrl& vision, IDispatch* sourceImage, IDispatch* destImage, long method, long newWidth,
               long newHeight, Optional rectangle) {
    return ResampleRect(vision, sourceImage, destImage, method, newWidth, newHeight, nullptr, rectangle);
}

// Extraction (mode kReduce) and expansion (kDuplicate): the rectangle scaled by whole factors.
long ScaleRect(CTavoVisionCtrl& vision, IDispatch* sourceImage, IDispatch* destImage, const TavoRect* plain,
               Optional rectangle, Optional xFactor, Optional yFactor, int32_t mode) {
    RkTavoBufferPtr source(sourceImage);
    RkTavoDestBufferPtr dest(destImage);
    const TavoImage* from = source.OpenForReading();
    TavoImage* to = dest.OpenForWriting();
    // A left-out factor is 1, which leaves that axis at its size. With xFactor 2, a rectangle 100
    // wide gives 50 columns in mode kReduce and 200 in kDuplicate.
    const long x = xFactor.GetLong(1);
    const long y = yFactor.GetLong(1);
    const TavoRect rect = plain ? *plain : RectangleArgument(rectangle);
    return vision.Finish(tavoScale(to, from, x, y, mode, rect));
}

// The mode is a template argument because the method table takes a function whose parameters are
// the client's, with no place for a mode. Extract and Expand are its two instances.
template <int32_t Mode>
long ScalePlain(CTavoVisionCtrl& vision, IDispatch* sourceImage, IDispatch* destImage, long left, long top, long width,
                long height, Optional xFactor, Optional yFactor) {
    const TavoRect rect = PlainRect(left, top, width, height);
    return ScaleRect(vision, sourceImage, destImage, &rect, Optional(nullptr), xFactor, yFactor, Mode);
}

// The counterpart of ScalePlain for a rectangle object, behind Extract2 and Expand2; the null
// `plain` makes ScaleRect read the object.
template <int32_t Mode>
long ScaleShape(CTavoVisionCtrl& vision, IDispatch* sourceImage, IDispatch* destImage, Optional rectangle,
                Optional xFactor, Optional yFactor) {
    return ScaleRect(vision, sourceImage, destImage, nullptr, rectangle, xFactor, yFactor, Mode);
}

long Unwrap(CTavoVisionCtrl& vision, IDispatch* sourceImage, IDispatch* destImage, IDispatch* annulus,
            Optional baselineOrientation, Optional interpolationMethod) {
    RkTavoBufferPtr source(sourceImage);
    RkTavoDestBufferPtr dest(destImage);
    const TavoImage* from = source.OpenForReading();
    TavoImage* to = dest.OpenForWriting();
    // The annulus is required, and its class is checked before the cast.
    auto* face = static_cast<COleRkTavoAnnulus*>(
        ShapeFromDispatchArg(annulus, RuntimeClassOf<COleRkTavoAnnulus>(), "RkTavoAnnulus"));
    // The default 0 puts the inner circle in the top row.
    const long orientation = baselineOrientation.GetLong(0);
    const long method = interpolationMethod.GetLong(0);
    // Both numbers are checked as `long`, before they are narrowed to short for the library.
    CheckEnumeration(orientation, 0, 1);
    CheckEnumeration(method, 0, kLastInterpolation);
    // A reference into the client's annulus, not a copy, used before the method returns.
    const TavoAnnulus& ring = face->Shape().Data();
    // This function takes the source before the destination, the reverse of tavoResample and
    // tavoScale.
    return vision.Finish(
        tavoPrivUnwrapAnnulus(from, to, &ring, static_cast<short>(orientation), static_cast<short>(method)));
}

// The two values match the range 0 to 1 that Unwrap accepts, and go to the library as they are.
const automation::Enumeration kBaselineOrientations(
    "RkTavoBaselineOrientations",
    {
        {"rktavoBaselineOrientationInside", 0, "The inner circle of the annulus becomes the top row of the strip."},
        {"rktavoBaselineOrientationOutside", 1, "The outer circle of the annulus becomes the top row of the strip."},
    },
    "Where an unwrapped annulus puts its inner circle.");

// The factors are called xSubsample or xDuplication for clients, but both arrive as xFactor in
// ScaleRect. In the plain forms the four rectangle numbers are required; in the forms ending in 2
// the rectangle may be left out.
const automation::MemberContribution kResamplingMethods(
    kVisionControlName,
    {
        automation::Method(66, "Resample", &Resample,
                           "SourceImage As RkTavoImage, DestImage As RkTavoImage, Method As RkTavoInterpolateMethods, "
                           "NewWidth, NewHeight, Left, Top, Width, Height",
                           "Resamples a rectangle of an image to a new width and height."),
        automation::Method(67, "Extract", &ScalePlain<kReduce>,
                           "SourceImage As RkTavoImage, DestImage As RkTavoImage, Left, Top, Width, Height, "
                           "[xSubsample], [ySubsample]",
                           "Extracts a rectangle of an image, keeping every n-th column and row."),
        automation::Method(68, "Expand", &ScalePlain<kDuplicate>,
                           "SourceImage As RkTavoImage, DestImage As RkTavoImage, Left, Top, Width, Height, "
                           "[xDuplication], [yDuplication]",
                           "Expands a rectangle of an image, repeating each pixel."),
        automation::Method(177, "Unwrap", &Unwrap,
                           "SourceImage As RkTavoImage, DestImage As RkTavoImage, Annulus As RkTavoAnnulus, "
                           "[BaselineOrientation], [InterpolationMethod]",
                           "Unwraps an annulus of an image into a rectangular strip."),
        automation::Method(250, "Resample2", &Resample2,
                           "SourceImage As RkTavoImage, DestImage As RkTavoImage, Method As RkTavoInterpolateMethods, "
                           "NewWidth, NewHeight, [Rectangle]",
                           "Resamples a rectangle of an image (the whole image by default) to a new width and height."),
        automation::Method(251, "Extract2", &ScaleShape<kReduce>,
                           "SourceImage As RkTavoImage, DestImage As RkTavoImage, [Rectangle], [xSubsample], "
                           "[ySubsample]",
                           "Extracts a rectangle of an image (the whole image by default), keeping every n-th column "
                           "and row."),
        automation::Method(252, "Expand2", &ScaleShape<kDuplicate>,
                           "SourceImage As RkTavoImage, DestImage As RkTavoImage, [Rectangle], [xDuplication], "
                           "[yDuplication]",
                           "Expands a rectangle of an image (the whole image by default), repeating each pixel."),
    });

}  // namespace
