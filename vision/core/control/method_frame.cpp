/*
 * Converts and checks the arguments of vision methods before a library function sees them. Object
 * arguments are resolved from IDispatch to a COleDisp of the required class, with regions replaced
 * by their shapes where a shape is wanted. The variant forms add only the handling of missing
 * arguments and then use the dispatch forms. Anything unsuitable leaves by an exception, so code
 * after a check can rely on it.
 */
#include "vision/core/control/method_frame.h"

#include <cmath>
#include <limits>

#include "framework/errors/errors.h"
#include "platform/automation/strings.h"

namespace {
// Null until SetRegionShapeFunction is called; until then a region is refused like any other
// object of the wrong class.
RegionShapeFunction g_regionShape = nullptr;
}

void SetRegionShapeFunction(RegionShapeFunction function) { g_regionShape = function; }

COleDisp* COleDispFromIDispatch(IDispatch* dispatch) {
    CCmdTarget* target = dispatch ? CCmdTarget::FromIDispatch(dispatch) : nullptr;
    if (!target || !target->IsKindOf(RuntimeClassOf<COleDisp>())) return nullptr;
    return static_cast<COleDisp*>(target);
}

// Picks the text by what was passed: an object of the wrong kind, or null, where creatable decides
// between the two null messages.
void RaiseObjectArgError(IDispatch* given, const char* progId, BOOL creatable) {
    std::string text;
    if (given)
        text = FormatText(LoadResString(kStrWrongObject).c_str(), progId);
    else if (creatable)
        text = FormatText(LoadResString(kStrObjectNotCreated).c_str(), progId, progId, progId, progId);
    else
        text = FormatText(LoadResString(kStrUninitializedObject).c_str(), progId);
    ThrowDispatchException(kScodeInvalidArgument, text.c_str(), kHelpContextDefault);
    throw COleException(E_UNEXPECTED);  // not reached
}

COleDisp* ObjectFromDispatchArg(IDispatch* argument, const CRuntimeClass* required, const char* progId,
                                BOOL creatable) {
    COleDisp* face = COleDispFromIDispatch(argument);
    if (face && face->IsKindOf(required)) return face;
    RaiseObjectArgError(argument, progId, creatable);
}

// The class test comes before the region query, so an object that already fits is never unwrapped.
// Each pass replaces argument with the region's shape, so the error describes the last link: a
// region without a shape ends with null and gets the not-created text, not the wrong-object one.
COleDisp* ShapeFromDispatchArg(IDispatch* argument, const CRuntimeClass* required, const char* progId) {
    COleDisp* face = COleDispFromIDispatch(argument);
    while (face) {
        if (face->IsKindOf(required)) return face;
        IDispatch* shape = nullptr;
        if (!g_regionShape || !g_regionShape(face, &shape)) break;
        argument = shape;  // null for a region without a shape
        face = COleDispFromIDispatch(shape);
    }
    RaiseObjectArgError(argument, progId, TRUE);
}

namespace {
IDispatch* DispatchOfVariant(const VARIANT* argument) {
    if (!IsVariantDispatch(argument)) ThrowOleException(DISP_E_TYPEMISMATCH);
    return GetVariantDispatch(argument);
}
}  // namespace

// Null means only that the argument was missing. One that is present but holds no object raises a
// type mismatch, and one of the wrong class raises the object error.
COleDisp* ObjectFromVariantArg(const VARIANT* argument, const CRuntimeClass* required, const char* progId,
                               BOOL creatable) {
    if (!argument || IsMissingArgument(argument)) return nullptr;
    return ObjectFromDispatchArg(DispatchOfVariant(argument), required, progId, creatable);
}

COleDisp* ShapeFromVariantArg(const VARIANT* argument, const CRuntimeClass* required, const char* progId) {
    if (!argument || IsMissingArgument(argument)) return nullptr;
    return ShapeFromDispatchArg(DispatchOfVariant(argument), required, progId);
}

// Both limits are allowed: with 0 to 2, the value 2 passes and 3 raises.
void CheckEnumeration(long value, long low, long high) {
    if (value < low || value > high) RaiseError(kScodeWrongObject, kStrValueNotInEnumeration, -1);
}

void CheckPositive(long value) {
    if (value <= 0) RaiseError(kScodeInvalidArgument, kStrValueMustBePositive, -1);
}

void CheckNonNegative(long value) {
    if (value < 0) RaiseError(kScodeInvalidArgument, kStrValueMustBeNonNegative, -1);
}

long RoundFloatToLong(double value) {
    // Every comparison with not-a-number is false, so it would pass both limit tests below and
    // reach the cast.
    if (std::isnan(value)) return std::numeric_limits<int32_t>::min();
    const double rounded = std::round(value);  // half away from zero
    // The limits are applied before the cast because converting an out-of-range double to an
    // integer is undefined. So 2.5 gives 3, -2.5 gives -3 and 1e10 gives 2147483647.
    if (rounded >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    if (rounded <= static_cast<double>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
    return static_cast<long>(rounded);
}

long TruncateToLong(double value) {
    if (std::isnan(value)) return 0;
    if (value >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    if (value <= static_cast<double>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
    return static_cast<long>(value);
}

long TwoImageOperation(CTavoVisionCtrl& vision, IDispatch* source, IDispatch* destination,
                       int32_t (*f)(TavoImage*, const TavoImage*)) {
    RkTavoBufferPtr sourceImage(source);
    RkTavoDestBufferPtr destImage(destination);
    const TavoImage* from = sourceImage.OpenForReading();
    TavoImage* to = destImage.OpenForWriting();
    // The library takes the destination first, the reverse of this method's own parameters. Both
    // wrappers stay in scope until Finish has read the outcome.
    return vision.Finish(f(to, from));
}

// The caller supplies the wrapper so that it outlives this call; the returned pointer is to be
// used only while image exists.
const TavoImage* OpenOptionalImage(RkTavoBufferPtr& image, Optional argument) {
    if (argument.IsMissing()) return nullptr;
    image.Attach(GetVariantDispatch(argument.Get()));
    return image.OpenForReading();
}

[[noreturn]] void RaiseIllegal() {
    RaiseError(kScodeInvalidArgument, kStrValueIsIllegal, -1);
    throw COleException(E_UNEXPECTED);  // not reached
}
