// The shape of every vision method: open the images (RkTavoBufferPtr, RkTavoDestBufferPtr), read the
// optional and object arguments, check enumerations and ranges, call one library function and end
// with CTavoVisionCtrl::Finish. The argument helpers below turn automation arguments into the
// module's objects; each raises the system's own error when it cannot.
#pragma once

#include "framework/automation/face.h"
#include "vision/core/control/vision_control.h"
#include "vision/core/images/image_face.h"

constexpr unsigned kStrWrongObject = 370;
constexpr unsigned kStrObjectNotCreated = 258;
constexpr unsigned kStrNoData = 261;
constexpr unsigned kStrUninitializedObject = 371;

// The COleDisp behind an IDispatch of this module, or null.
COleDisp* COleDispFromIDispatch(IDispatch* dispatch);
[[noreturn]] void RaiseObjectArgError(IDispatch* given, const char* progId, BOOL creatable);
COleDisp* ObjectFromDispatchArg(IDispatch* argument, const CRuntimeClass* required, const char* progId, BOOL creatable);
// As ObjectFromDispatchArg, but a region stands for its shape, also through a chain of regions.
COleDisp* ShapeFromDispatchArg(IDispatch* argument, const CRuntimeClass* required, const char* progId);
COleDisp* ObjectFromVariantArg(const VARIANT* argument, const CRuntimeClass* required, const char* progId,
                               BOOL creatable);
COleDisp* ShapeFromVariantArg(const VARIANT* argument, const CRuntimeClass* required, const char* progId);

// The face behind a required object argument of face class Face (the wrong-object errors name progId).
template <class Face>
Face& FaceArgument(IDispatch* argument, const char* progId) {
    return *static_cast<Face*>(ObjectFromDispatchArg(argument, RuntimeClassOf<Face>(), progId, TRUE));
}
// An optional one: null when missing.
template <class Face>
Face* OptionalFaceArgument(Optional argument, const char* progId) {
    return static_cast<Face*>(ObjectFromVariantArg(argument.Get(), RuntimeClassOf<Face>(), progId, TRUE));
}

// What a region face gives ShapeFromDispatchArg: the regions subject installs it.
// FALSE when the face is no region; else TRUE, with the region's shape (borrowed, null when it has none).
using RegionShapeFunction = BOOL (*)(COleDisp* face, IDispatch** shape);
void SetRegionShapeFunction(RegionShapeFunction function);

// Raises "Value is illegal." (a null output, say).
[[noreturn]] void RaiseIllegal();

// Enumeration and range checks of method arguments.
void CheckEnumeration(long value, long low, long high);  // the whole value, never its low bits
void CheckPositive(long value);
void CheckNonNegative(long value);
// A float as a 32-bit integer, rounded half away from zero and saturated at the integer limits
// (not-a-number gives the smallest integer): the one conversion of coordinates and sizes for the library.
long RoundFloatToLong(double value);
// A value as a 32-bit integer, truncated toward zero and saturated at the integer limits (not-a-number
// gives 0): the one conversion of pixel values to integers.
long TruncateToLong(double value);

// The shared body of the methods that turn one image into another with f(destination, source).
long TwoImageOperation(CTavoVisionCtrl& vision, IDispatch* source, IDispatch* destination,
                       int32_t (*f)(TavoImage*, const TavoImage*));

// An optional image argument read through `image`: null when it is missing, else the library image,
// raising "Invalid Image object." for anything that is no image (Empty and Nothing included).
const TavoImage* OpenOptionalImage(RkTavoBufferPtr& image, Optional argument);
