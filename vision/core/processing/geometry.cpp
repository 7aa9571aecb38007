// Geometric transforms (rotation, translation, flips, transposition) and the isometric 3D view.
#include "hvvision/types.h"
#include "vision/core/binding/vision_library.h"
#include "vision/core/control/method_frame.h"
#include "vision/core/processing/enumeration_limits.h"
#include "vision/core/images/array_conversion.h"

namespace {

// The value of the pixels that a transform uncovers, as the library takes it for the destination:
// an OLE colour for an RGB image, a grey value for the others. Asks the destination's type first.
bool FillValue(TavoImage* to, Optional fill, TavoPixelValue* value) {
    int32_t type = 0;
    // On failure *value is left untouched, so a caller may use its pixel value only after true. No
    // error is set here; the callers turn false into Finish(0).
    if (!tavoGetImageType(to, &type)) return false;
    *value = {};
    // The converted colour travels in the hsl member, as it does in the fill methods for RGB
    // images. All other types, complex and HSL ones included, take the grey branch. A missing fill
    // value is 0 in both cases, which for an RGB image is black.
    if (type == kTavoImageRGB32)
        value->hsl = OleColorToLibrary(static_cast<unsigned long>(fill.GetLong(0)));
    else
        value->grey = fill.GetFloat(0.0f);
    return true;
}

long Rotate(CTavoVisionCtrl& vision, IDispatch* sourceImage, IDispatch* destImage, float angle, Optional fillValue,
            Optional interpolateMethod) {
    RkTavoBufferPtr source(sourceImage);
    RkTavoDestBufferPtr dest(destImage);
    const TavoImage* from = source.OpenForReading();
    TavoImage* to = dest.OpenForWriting();
    // A missing method counts as 0, the nearest pixel. It is read as a long and checked before it
    // goes to the library, with the same limit as in Rotate2.
    const long method = interpolateMethod.GetLong(0);
    CheckEnumeration(method, 0, kLastInterpolation);
    TavoPixelValue fill;
    // The destination has to be open by now, since its type decides how the argument is read.
    // `fill` has no value of its own until FillValue returns true, hence the early return.
    if (!FillValue(to, fillValue, &fill)) return vision.Finish(0);
    return vision.Finish(tavoRotate(to, from, angle, fill, method));
}

long Rotate2(CTavoVisionCtrl& vision, IDispatch* sourceImage, IDispatch* destImage, float angle, Optional fillValue,
             Optional interpolateMethod, Optional maintainSize) {
    RkTavoBufferPtr source(sourceImage);
    RkTavoDestBufferPtr dest(destImage);
    const TavoImage* from = source.OpenForReading();
    TavoImage* to = dest.OpenForWriting();
    const long method = interpolateMethod.GetLong(0);
    // A missing argument means 1, keep the size, which is how Rotate is described to behave.
    // Callers who want the result to grow have to pass a false value.
    const BOOL keep = maintainSize.IsMissing() ? 1 : maintainSize.GetBool(TRUE);
    CheckEnumeration(method, 0, kLastInterpolation);
    TavoPixelValue fill;
    // As in Rotate, the type query comes after the method check, so a wrong interpolation method
    // is reported first.
    if (!FillValue(to, fillValue, &fill)) return vision.Finish(0);
    return vision.Finish(tavoRotate2(to, from, angle, fill, method, keep));
}

long Shift(CTavoVisionCtrl& vision, IDispatch* sourceImage, IDispatch* destImage, Optional xOffset, Optional yOffset,
           Optional fillValue) {
    RkTavoBufferPtr source(sourceImage);
    RkTavoDestBufferPtr dest(destImage);
    const TavoImage* from = source.OpenForReading();
    TavoImage* to = dest.OpenForWriting();
    TavoPixelValue fill;
    // The fill value is converted before the offsets, so a failed type query returns without
    // reading them.
    if (!FillValue(to, fillValue, &fill)) return vision.Finish(0);
    // y is read before x, but the library takes x first. An offset left out is 0, so a call with
    // neither asks for a move by 0, 0.
    const long y = yOffset.GetLong(0);
    const long x = xOffset.GetLong(0);
    return vision.Finish(tavoShift(to, from, x, y, fill));
}

long Symmetry(CTavoVisionCtrl& vision, IDispatch* sourceImage, IDispatch* destImage, short operation) {
    RkTavoBufferPtr source(sourceImage);
    RkTavoDestBufferPtr dest(destImage);
    const TavoImage* from = source.OpenForReading();
    TavoImage* to = dest.OpenForWriting();
    // The range is that of kSymmetryOperations. Both images are already open, so an image error is
    // reported ahead of a wrong operation.
    CheckEnumeration(operation, 0, 4);
    return vision.Finish(tavoFlip(to, from, operation));
}

long Transpose(CTavoVisionCtrl& vision, IDispatch* sourceImage, IDispatch* destImage) {
    // Nothing beyond the two images is needed, so the shared worker receives the library function
    // itself, and this method neither opens an image nor reports a result on its own.
    return TwoImageOperation(vision, sourceImage, destImage, tavoTranspose);
}

long View3D(CTavoVisionCtrl& vision, IDispatch* sourceImage, IDispatch* destImage, short direction, Optional subsample,
            Optional maxHeight, Optional alpha, Optional beta, Optional border, Optional background,
            Optional complexPlane) {
    RkTavoBufferPtr source(sourceImage);
    RkTavoDestBufferPtr dest(destImage);
    const TavoImage* from = source.OpenForReading();
    TavoImage* to = dest.OpenForWriting();
    // The direction is required and is checked before any of the optional arguments is read.
    CheckEnumeration(direction, 0, 3);
    // The default 2 is the magnitude in kComplexPlanes. The argument is read and checked whatever
    // the type of the source, so a value of 4 is refused for a grey image too.
    const long plane = complexPlane.GetLong(2);
    CheckEnumeration(plane, 0, 3);
    // Starting from zeros gives a defined value to any field of the structure that is not set
    // below.
    TavoView3DOptions options = {};
    // The defaults from here on stand only in this code: the parameter text of the entry below
    // marks the arguments as optional without giving the numbers. Changing one changes the picture
    // for each caller who leaves that argument out.
    options.subsample = subsample.GetLong(2);
    options.maximumHeight = maxHeight.GetLong(64);
    options.direction = direction;
    options.alpha = alpha.GetFloat(30.0f);
    options.beta = beta.GetFloat(30.0f);
    options.border = border.GetLong(20);
    options.background = background.GetLong(85);
    options.complexPlane = plane;
    // The options are a local structure passed by address, so they are valid only during this
    // call.
    return vision.Finish(tavoView3D(to, from, &options));
}

// The last value here has to match kLastInterpolation, against which Rotate and Rotate2 check. A
// method added as 5 would be refused until that constant is raised as well.
const automation::Enumeration kInterpolateMethods(
    "RkTavoInterpolateMethods",
    {
        {"rktavoInterpolateZeroOrder", 0, "Zero order: the value of the nearest pixel."},
        {"rktavoInterpolateBiLinear", 1, "Bilinear interpolation."},
        {"rktavoInterpolateQuadratic", 2, "Quadratic interpolation."},
        {"rktavoInterpolateCubic", 3, "Cubic interpolation."},
        {"rktavoInterpolateBiLinearFixed", 4, "Bilinear interpolation in fixed-point arithmetic."},
    },
    "Interpolation methods of geometric transforms.");

// The numbers go straight to tavoFlip, so their order cannot be changed here alone. The limit 4 is
// written out in Symmetry and has to follow any addition.
const automation::Enumeration kSymmetryOperations(
    "RkTavoSymmetryOperations",
    {
        {"rktavoSymmetryHorizontal", 0, "Flips the image about its horizontal axis."},
        {"rktavoSymmetryVertical", 1, "Flips the image about its vertical axis."},
        {"rktavoSymmetryCentral", 2, "Flips the image about its centre."},
        {"rktavoSymmetryDiagonal1", 3, "Flips the image about its first diagonal, from top left to bottom right."},
        {"rktavoSymmetryDiagonal2", 4, "Flips the image about its second diagonal, from top right to bottom left."},
    },
    "Flips of an image.");

// The values run counter-clockwise round the image from its top left corner: 0 top left, 1 bottom
// left, 2 bottom right, 3 top right. View3D passes them on unchanged and accepts exactly 0 to 3.
const automation::Enumeration kView3DDirections(
    "RkTavoView3DDirections",
    {
        {"rktavoView3DNorthWest", 0, "Seen from the north-west (the top left of the image)."},
        {"rktavoView3DSouthWest", 1, "Seen from the south-west (the bottom left of the image)."},
        {"rktavoView3DSouthEast", 2, "Seen from the south-east (the bottom right of the image)."},
        {"rktavoView3DNorthEast", 3, "Seen from the north-east (the top right of the image)."},
    },
    "Directions from which a 3D view looks.");

// This is the complete parameter text of Transpose, the one method here that takes nothing but the
// two images.
constexpr const char* kImages = "SourceImage As RkTavoImage, DestImage As RkTavoImage";

// Rotate and Rotate2 remain separate entries because their parameter lists differ: only the second
// has [MaintainSize]. The bracketed names match the Optional parameters of each function, in the
// same order.
const automation::MemberContribution kGeometryMethods(
    kVisionControlName,
    {
        automation::Method(22, "View3D", &View3D,
                           "SourceImage As RkTavoImage, DestImage As RkTavoImage, Direction As RkTavoView3DDirections, "
                           "[Subsample], [MaxHeight], [Alpha], [Beta], [Border], [Background], [ComplexPlane]",
                           "Draws an isometric 3D view of an image, its values taken as heights."),
        automation::Method(23, "Rotate", &Rotate,
                           "SourceImage As RkTavoImage, DestImage As RkTavoImage, Angle, [FillValue], "
                           "[InterpolateMethod]",
                           "Rotates an image about its centre, keeping its size."),
        automation::Method(24, "Shift", &Shift,
                           "SourceImage As RkTavoImage, DestImage As RkTavoImage, [XOffset], [YOffset], [FillValue]",
                           "Moves the pixels of an image by an offset."),
        automation::Method(
            25, "Symmetry", &Symmetry,
            "SourceImage As RkTavoImage, DestImage As RkTavoImage, Operation As RkTavoSymmetryOperations",
            "Flips an image horizontally, vertically, centrally or over a diagonal."),
        automation::Method(170, "Transpose", &Transpose, kImages, "Exchanges the rows and columns of an image."),
        automation::Method(290, "Rotate2", &Rotate2,
                           "SourceImage As RkTavoImage, DestImage As RkTavoImage, Angle, [FillValue], "
                           "[InterpolateMethod], [MaintainSize]",
                           "Rotates an image about its centre, keeping its size or growing to hold the whole image."),
    });

}  // namespace
