// Complex images: frequency filters, complex arithmetic, and the planes of a complex image moved to
// and from other images and arrays.
#include <algorithm>

#include "framework/errors/errors.h"
#include "framework/persistence/data_buffer.h"
#include "hvvision/types.h"
#include "vision/core/binding/vision_library.h"
#include "vision/core/control/method_frame.h"
#include "vision/core/images/array_conversion.h"
#include "vision/core/images/image_face.h"

namespace {

// Works on complex images: filters frequencies, does arithmetic and moves single planes in and
// out. The methods open source and destination, make the library call and return through
// vision.Finish. The four arithmetic methods come from one template, which hands its two library
// functions to a shared routine that picks the image or the constant form by the kind of argument.
// Extracting and replacing a plane are likewise one template with a compile-time switch.
constexpr short kLastPlane = 3;

long Attenuate(CTavoVisionCtrl& vision, IDispatch* sourceImage, IDispatch* destImage, Optional highPass) {
    RkTavoBufferPtr source(sourceImage);
    RkTavoDestBufferPtr dest(destImage);
    const TavoImage* from = source.OpenForReading();
    TavoImage* to = dest.OpenForWriting();
    // Any nonzero answer becomes exactly 1 for the library's int32_t flag; HighPass left out gives
    // 0.
    const int32_t high = highPass.GetBool(FALSE) ? 1 : 0;
    return vision.Finish(tavoAttenuate(to, from, high));
}

long Truncate(CTavoVisionCtrl& vision, IDispatch* sourceImage, IDispatch* destImage, Optional highPass,
              Optional truncationFrequency) {
    RkTavoBufferPtr source(sourceImage);
    RkTavoDestBufferPtr dest(destImage);
    const TavoImage* from = source.OpenForReading();
    TavoImage* to = dest.OpenForWriting();
    const int32_t high = highPass.GetBool(FALSE) ? 1 : 0;
    // A frequency left out means 10. Both optional arguments are read after the images are opened,
    // so an image that cannot be opened is reported before a bad value.
    const float frequency = truncationFrequency.GetFloat(10.0f);
    return vision.Finish(tavoTruncate(to, from, high, frequency));
}

using ImageFunction = int32_t (*)(TavoImage*, const TavoImage*, const TavoImage*);
using ConstantFunction = int32_t (*)(TavoImage*, const TavoImage*, TavoPixelValue);

// A complex source combined with a complex image, or with the constant ImageOrReal + i Imaginary.
long ComplexArithmeticOperation(CTavoVisionCtrl& vision, IDispatch* sourceImage, const VARIANT* imageOrReal,
                                Optional imaginary, IDispatch* destImage, ImageFunction imageFunction,
                                ConstantFunction constantFunction) {
    RkTavoBufferPtr source(sourceImage);
    RkTavoDestBufferPtr dest(destImage);
    const TavoImage* from = source.OpenForReading();
    TavoImage* to = dest.OpenForWriting();
    int32_t type = 0;
    if (!tavoGetImageType(from, &type)) return vision.Finish(0);
    if (type != kTavoImageComplex) {
        // The wrong type is recorded as a library error first, so Finish(0) can treat it the same
        // way as a failed library call.
        tavoSetError(kTavoErrorComplexImageRequired, nullptr);
        return vision.Finish(0);
    }
    // An object in imageOrReal is taken as the second image, and imaginary is then ignored. Any
    // other value is read as the real part of a constant.
    if (IsVariantDispatch(imageOrReal)) {
        RkTavoBufferPtr operand(GetVariantDispatch(imageOrReal));
        return vision.Finish(imageFunction(to, from, operand.OpenForReading()));
    }
    TavoPixelValue value = {};
    // A part left out counts as 0, so ImageOrReal = 2.5 alone gives the constant 2.5 + 0i.
    value.complex.real = Optional(imageOrReal).GetFloat(0.0f);
    value.complex.imaginary = imaginary.GetFloat(0.0f);
    return vision.Finish(constantFunction(to, from, value));
}

// The library's functions are bound at their first call, so the methods name their pointers.
template <ImageFunction* F, ConstantFunction* C>
long ComplexArithmetic(CTavoVisionCtrl& vision, IDispatch* sourceImage, IDispatch* destImage,
                       const VARIANT* imageOrReal, Optional imaginary) {
    // *F and *C are read here, at each call, so the pointers in force now are used and not those
    // from when the member table was built. destImage moves behind the operands, as the shared
    // routine orders its parameters.
    return ComplexArithmeticOperation(vision, sourceImage, imageOrReal, imaginary, destImage, *F, *C);
}

// The plane is checked before the images. ExtractComplexPlane writes the plane of the complex
// SourceImage into DestImage; ReplaceComplexPlane changes the complex DestImage, SourceImage giving the
// new plane.
template <bool Replace>
long ComplexPlane(CTavoVisionCtrl& vision, IDispatch* sourceImage, IDispatch* destImage, short plane) {
    CheckEnumeration(plane, 0, kLastPlane);
    RkTavoBufferPtr source(sourceImage);
    RkTavoDestBufferPtr dest(destImage);
    const TavoImage* from = source.OpenForReading();
    TavoImage* to = dest.OpenForWriting();
    // The replacing form passes to twice: the library reads the complex image from it and writes
    // the changed image back to it, while from supplies just the new plane.
    return vision.Finish(Replace ? tavoReplaceComplexPlane(to, to, from, plane)
                                 : tavoExtractComplexPlane(to, from, plane));
}

// The array has the source's columns as its first dimension and its rows as its second.
long ArrayToComplexPlane(CTavoVisionCtrl& vision, IDispatch* sourceImage, IDispatch* destImage, const VARIANT* values,
                         short plane) {
    RkTavoBufferPtr source(sourceImage);
    RkTavoDestBufferPtr dest(destImage);
    const TavoImage* from = source.OpenForReading();
    TavoImage* to = dest.OpenForWriting();
    // Unlike in ComplexPlane, the plane is checked after the images are opened, so with both wrong
    // the image's error comes first.
    CheckEnumeration(plane, 0, kLastPlane);
    int32_t width = 0, height = 0;
    // The size is the source's, not the destination's, and the array has to match it.
    if (!tavoGetImageSize(from, &width, &height)) return vision.Finish(0);
    SAFEARRAY* array = nullptr;
    VARTYPE elementType = VT_EMPTY;
    // For a source 4 wide and 3 high the array needs 4 by 3 elements. A SAFEARRAY's first index
    // varies fastest, so its data runs row by row: counting from 0, column 2 of row 1 lies at 1 *
    // 4 + 2 = 6. A mismatch returns before any conversion to float.
    if (const long failure = CheckArrayShape2D(values, &array, width, height, &elementType))
        return vision.OwnError(failure);
    CDataBuffer converted;
    converted.SetFromVariant(VT_R4, values);
    const auto* data = static_cast<const float*>(converted.AccessData());
    // done is kept so that the buffer can be released before Finish; data is valid only while
    // access lasts.
    const int32_t done = tavoArrayToComplexPlane(to, from, data, plane);
    converted.UnaccessData();
    return vision.Finish(done);
}

constexpr const char* kArithmeticParams =
    "SourceImage As RkTavoImage, DestImage As RkTavoImage, ImageOrReal, [Imaginary]";
constexpr const char* kPlaneParams =
    "SourceImage As RkTavoImage, DestImage As RkTavoImage, Plane As RkTavoComplexPlanes";

// The arithmetic entries pass the addresses of the library's function pointers as template
// arguments, so another operation needs just an image function and a constant function with the
// same signatures.
const automation::MemberContribution kComplexMethods(
    kVisionControlName,
    {
        automation::Method(20, "CxAttenuate", &Attenuate,
                           "SourceImage As RkTavoImage, DestImage As RkTavoImage, [HighPass]",
                           "Attenuates the high (or low) frequencies of a complex image."),
        automation::Method(21, "CxTruncate", &Truncate,
                           "SourceImage As RkTavoImage, DestImage As RkTavoImage, [HighPass], [TruncationFrequency]",
                           "Removes the frequencies of a complex image beyond (or within) a truncation frequency."),
        automation::Method(37, "CxAdd", &ComplexArithmetic<&tavoAdd, &tavoAddConstant>, kArithmeticParams,
                           "Adds a complex image or a complex constant to a complex image."),
        automation::Method(38, "CxSubtract", &ComplexArithmetic<&tavoSubtract, &tavoSubtractConstant>,
                           kArithmeticParams, "Subtracts a complex image or a complex constant from a complex image."),
        automation::Method(39, "CxMultiply", &ComplexArithmetic<&tavoMultiply, &tavoMultiplyConstant>,
                           kArithmeticParams, "Multiplies a complex image by a complex image or a complex constant."),
        automation::Method(40, "CxDivide", &ComplexArithmetic<&tavoDivide, &tavoDivideConstant>, kArithmeticParams,
                           "Divides a complex image by a complex image or a complex constant."),
        automation::Method(76, "ExtractComplexPlane", &ComplexPlane<false>, kPlaneParams,
                           "Extracts one plane of a complex image into an image."),
        automation::Method(77, "ReplaceComplexPlane", &ComplexPlane<true>, kPlaneParams,
                           "Replaces one plane of the complex destination image with the source image."),
        automation::Method(174, "ArrayToComplexPlane", &ArrayToComplexPlane,
                           "SourceImage As RkTavoImage, DestImage As RkTavoImage, Array, Plane As RkTavoComplexPlanes",
                           "Sets one plane of a complex image from a two-dimensional array."),
    });

}  // namespace
