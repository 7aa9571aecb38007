// Colours as 32-bit integers (OLE colour order) and as the three plane values of a colour format.
#include <algorithm>
#include <cmath>
#include <vector>

#include "framework/errors/errors.h"
#include "hvvision/types.h"
#include "vision/core/binding/vision_library.h"
#include "vision/core/control/method_frame.h"
#include "vision/core/processing/enumeration_limits.h"
#include "vision/core/images/array_conversion.h"
#include "vision/core/parameters/color_conversion.h"
#include "vision/core/errors/vision_errors.h"

namespace {

// A result: a scalar for one colour, else the buffer's array.
void SetResult(VARIANT* out, CDataBuffer* buffer, long count) {
    // The choice goes by the number of elements, not by the input's shape: an array of one colour
    // also gives a scalar, and a count of 0 takes the array branch.
    if (count == 1) {
        VARIANT scalar;
        VariantInit(&scalar);
        scalar.vt = buffer->GetType();
        // The value is read into a local before out is cleared, so a failing read leaves out as it
        // was. The destination must match the element size: bVal for the byte planes, lVal for the
        // 32-bit colours.
        buffer->GetElement(scalar.vt, 0, scalar.vt == VT_UI1 ? static_cast<void*>(&scalar.bVal) : &scalar.lVal);
        VariantClear(out);
        *out = scalar;
    } else {
        VariantClear(out);
        *out = buffer->Detach();
    }
}

// Turns any number of colours into three results, one per plane, each shaped like values. The
// integers are put into the library's colour order, converted in one call, and the interleaved
// records are then split. A FALSE return is left for the caller to report through Finish.
BOOL IntegerToColorValueCommon(const VARIANT* values, short colorFormat, VARIANT* planes[3]) {
    CheckEnumeration(colorFormat, 0, kLastColorFormat);
    CDataBuffer colours;
    colours.SetFromVariant(VT_I4, values);
    const long count = colours.GetCount();
    auto* library = static_cast<uint32_t*>(colours.AccessData());
    for (long i = 0; i < count; ++i) library[i] = OleColorToLibrary(library[i]);
    uint8_t* records = tavoPrivIntegerToColorValue(library, count, colorFormat);
    // Access ends before the test for null, so both ways out leave the buffer released.
    colours.UnaccessData();
    if (!records) return FALSE;
    CDataBuffer results[3];
    for (int plane = 0; plane < 3; ++plane) {
        results[plane].AllocLikeVariant(VT_UI1, values);
        auto* bytes = static_cast<uint8_t*>(results[plane].AccessData());
        // Records hold three bytes per colour, one for each plane. For two colours, plane index 1
        // is gathered from records[1] and records[4].
        for (long i = 0; i < count; ++i) bytes[i] = records[3 * i + plane];
        results[plane].UnaccessData();
    }
    // The library allocated the records, so the library frees them. That happens before any output
    // is written, and the outputs are written only once all three planes are filled.
    tavoPrivFreeObject(records);
    for (int plane = 0; plane < 3; ++plane) SetResult(planes[plane], &results[plane], count);
    return TRUE;
}

// Shared by the two public forms; cleared is the variant type the outputs are reset to and keep
// when the conversion fails.
long IntegerToColorValueWith(CTavoVisionCtrl& vision, const VARIANT* values, short colorFormat, VARIANT* plane1,
                             VARIANT* plane2, VARIANT* plane3, VARTYPE cleared) {
    VARIANT* planes[3] = {plane1, plane2, plane3};
    // All three pointers are tested before the first output is reset, so a null one leaves the
    // others untouched.
    for (VARIANT* plane : planes)
        if (!plane) RaiseIllegal();
    for (VARIANT* plane : planes) ResetVariantType(plane, cleared);
    return vision.Finish(IntegerToColorValueCommon(values, colorFormat, planes));
}

// Leaves the planes Empty after a failure, where IntegerToColorValueNet leaves them Null;
// otherwise the two are the same.
long IntegerToColorValue(CTavoVisionCtrl& vision, const VARIANT* values, short colorFormat, VARIANT* plane1,
                         VARIANT* plane2, VARIANT* plane3) {
    return IntegerToColorValueWith(vision, values, colorFormat, plane1, plane2, plane3, VT_EMPTY);
}

long IntegerToColorValueNet(CTavoVisionCtrl& vision, const VARIANT* values, short colorFormat, VARIANT* plane1,
                            VARIANT* plane2, VARIANT* plane3) {
    return IntegerToColorValueWith(vision, values, colorFormat, plane1, plane2, plane3, VT_NULL);
}

// Joins three planes into integer colours. The planes may differ in length: the shortest sets how
// many colours are made, and extra values in the others are ignored.
BOOL ColorValueToIntegerCommon(const VARIANT* planes[3], short colorFormat, VARIANT* values) {
    CheckEnumeration(colorFormat, 0, kLastColorFormat);
    CDataBuffer bytes[3];
    for (int plane = 0; plane < 3; ++plane) bytes[plane].SetFromVariant(VT_UI1, planes[plane]);
    const long count = std::min({bytes[0].GetCount(), bytes[1].GetCount(), bytes[2].GetCount()});
    // Finds the first plane with the smallest count, which gives the result its shape. Counts of
    // 4, 3 and 3 give count 3 and shaping 1. The loop needs no bound because count is one of the
    // three.
    int shaping = 0;
    while (bytes[shaping].GetCount() != count) ++shaping;
    CDataBuffer result;
    // Loading the shaping plane as 32-bit integers serves only to get a buffer of the right shape
    // and size; its values are all overwritten below.
    result.SetFromVariant(VT_I4, planes[shaping]);
    std::vector<uint8_t> records(3 * static_cast<size_t>(count));
    for (int plane = 0; plane < 3; ++plane) {
        const auto* from = static_cast<const uint8_t*>(bytes[plane].AccessData());
        // Interleaves the planes, the reverse of the split in IntegerToColorValueCommon: value 1
        // of plane index 2 goes to records[5].
        for (long i = 0; i < count; ++i) records[3 * i + plane] = from[i];
        bytes[plane].UnaccessData();
    }
    uint32_t* library = tavoPrivColorValueToInteger(records.data(), count, colorFormat);
    if (!library) return FALSE;
    auto* to = static_cast<uint32_t*>(result.AccessData());
    for (long i = 0; i < count; ++i) to[i] = static_cast<uint32_t>(LibraryColorToOle(library[i]));
    result.UnaccessData();
    tavoPrivFreeObject(library);
    SetResult(values, &result, count);
    return TRUE;
}

long ColorValueToIntegerWith(CTavoVisionCtrl& vision, const VARIANT* plane1, const VARIANT* plane2,
                             const VARIANT* plane3, short colorFormat, VARIANT* values, VARTYPE cleared) {
    // The output is tested and reset before the planes are read, so after a failure it holds no
    // value from an earlier call.
    if (!values) RaiseIllegal();
    ResetVariantType(values, cleared);
    const VARIANT* planes[3] = {plane1, plane2, plane3};
    return vision.Finish(ColorValueToIntegerCommon(planes, colorFormat, values));
}

long ColorValueToInteger(CTavoVisionCtrl& vision, const VARIANT* plane1, const VARIANT* plane2, const VARIANT* plane3,
                         short colorFormat, VARIANT* values) {
    return ColorValueToIntegerWith(vision, plane1, plane2, plane3, colorFormat, values, VT_EMPTY);
}

long ColorValueToIntegerNet(CTavoVisionCtrl& vision, const VARIANT* plane1, const VARIANT* plane2,
                            const VARIANT* plane3, short colorFormat, VARIANT* values) {
    return ColorValueToIntegerWith(vision, plane1, plane2, plane3, colorFormat, values, VT_NULL);
}

// ---- One colour from one format into another ----

void CheckConversionArguments(short sourceFormat, short destFormat, VARIANT* plane1, VARIANT* plane2, VARIANT* plane3) {
    CheckEnumeration(sourceFormat, 0, kLastColorFormat);
    CheckEnumeration(destFormat, 0, kLastColorFormat);
    if (!plane1 || !plane2 || !plane3) RaiseIllegal();
}

void SetByteOutput(VARIANT* out, uint8_t value) {
    // Frees a string, array or object that out may hold; setting vt alone would lose it.
    VariantClear(out);
    out->vt = VT_UI1;
    out->bVal = value;
}

// The planes as bytes in the four-byte record that serves every format: plane 1 in byte 2, plane 3 in
// byte 0. The outputs are written before the result is judged.
long ColorValueConversion(CTavoVisionCtrl& vision, short sourceFormat, Optional plane1, Optional plane2,
                          Optional plane3, short destFormat, VARIANT* destPlane1, VARIANT* destPlane2,
                          VARIANT* destPlane3) {
    CheckConversionArguments(sourceFormat, destFormat, destPlane1, destPlane2, destPlane3);
    for (VARIANT* out : {destPlane1, destPlane2, destPlane3}) VariantClear(out);
    TavoColorValue record{};
    // A plane left out counts as 0. Planes 10, 20 and 30 are stored as bytes[2] = 10, bytes[1] =
    // 20 and bytes[0] = 30.
    record.bytes[2] = plane1.GetByte(0);
    record.bytes[1] = plane2.GetByte(0);
    record.bytes[0] = plane3.GetByte(0);
    const TavoColorValue converted = tavoChangeColorSpace(&record, sourceFormat, destFormat);
    SetByteOutput(destPlane1, converted.bytes[2]);
    SetByteOutput(destPlane2, converted.bytes[1]);
    SetByteOutput(destPlane3, converted.bytes[0]);
    // tavoChangeColorSpace returns a colour, not a status, so a failure shows only in the
    // library's error state. It is read here with no other library conversion in between.
    const long error = GetLastVisionError();
    return error ? vision.HandleError(error) : 0;
}

// The formats up to HSI carry bytes, the CIE formats after them doubles. A negative number would
// also pass, so the formats are range-checked first.
bool IsByteFormat(short format) { return format <= kTavoColorHSI; }

// The low eight bits of a value truncated toward zero (0 for a value that is not finite).
uint8_t LowByteOfTruncated(double value) {
    if (!std::isfinite(value)) return 0;
    // fmod comes before the cast because converting a double beyond int's range is undefined.
    // 300.7 becomes 300 and then 44; -1.5 becomes -1 and then 255.
    return static_cast<uint8_t>(static_cast<int>(std::fmod(std::trunc(value), 256.0)));
}

// Maps one colour like ColorValueConversion but takes and gives doubles, so that CIE planes keep
// their fractions, and accepts options for an offset and a white reference.
long ColorValueConversion2(CTavoVisionCtrl& vision, short sourceFormat, double plane1, double plane2, double plane3,
                           short destFormat, double* destPlane1, double* destPlane2, double* destPlane3,
                           Optional options) {
    CheckEnumeration(sourceFormat, 0, kLastColorFormat);
    CheckEnumeration(destFormat, 0, kLastColorFormat);
    if (!destPlane1 || !destPlane2 || !destPlane3) RaiseIllegal();
    double offset = 0.0;
    // Without Options the library gets a null pointer rather than this zeroed white; with them it
    // gets a pointer to this local, which outlasts the call.
    TavoWhiteReference white{};
    const TavoWhiteReference* whiteReference = nullptr;
    if (!options.IsMissing()) {
        auto* given = static_cast<COleRkTavoColorValueConversionOptions*>(
            ObjectFromVariantArg(options.Get(), RuntimeClassOf<COleRkTavoColorValueConversionOptions>(),
                                 "RkTavoColorValueConversionOptions", TRUE));
        offset = given->GetOffset();
        white = given->WhiteReference();
        whiteReference = &white;
    }
    TavoColorValue2 input{};
    // Source and destination formats are tested separately, since one call can mix the kinds: RGB
    // to CIE L*a*b* puts bytes in and takes doubles out.
    if (IsByteFormat(sourceFormat)) {
        input.value.bytes[2] = LowByteOfTruncated(plane1);
        input.value.bytes[1] = LowByteOfTruncated(plane2);
        input.value.bytes[0] = LowByteOfTruncated(plane3);
    } else {
        input.value.planes[2] = plane1;
        input.value.planes[1] = plane2;
        input.value.planes[0] = plane3;
    }
    TavoColorValue2 output{};
    const TavoColorValue2* converted =
        tavoChangeColorSpace2(&output, &input, sourceFormat, destFormat, offset, whiteReference);
    // Null means failure; the three outputs then keep what the caller had in them, unlike in
    // ColorValueConversion.
    if (!converted) return vision.Finish(0);
    if (IsByteFormat(destFormat)) {
        *destPlane1 = converted->value.bytes[2];
        *destPlane2 = converted->value.bytes[1];
        *destPlane3 = converted->value.bytes[0];
    } else {
        *destPlane1 = converted->value.planes[2];
        *destPlane2 = converted->value.planes[1];
        *destPlane3 = converted->value.planes[0];
    }
    return 0;
}

// Each of these two strings serves a plain method and its _NET form, whose parameters are the
// same.
constexpr const char* kToPlanesParams = "Values, ColorFormat As RkTavoColorFormats, Plane1, Plane2, Plane3";
constexpr const char* kToValuesParams = "Plane1, Plane2, Plane3, ColorFormat As RkTavoColorFormats, Values";

const automation::MemberContribution kColorValueMethods(
    kVisionControlName,
    {
        automation::Method(86, "IntegerToColorValue", &IntegerToColorValue, kToPlanesParams,
                           "Converts integers to color values."),
        automation::Method(341, "_IntegerToColorValue_NET", &IntegerToColorValueNet, kToPlanesParams,
                           "Converts integers to color values; on failure the planes are Null."),
        automation::Method(87, "ColorValueToInteger", &ColorValueToInteger, kToValuesParams,
                           "Converts color values to integers."),
        automation::Method(342, "_ColorValueToInteger_NET", &ColorValueToIntegerNet, kToValuesParams,
                           "Converts color values to integers; on failure the values are Null."),
        automation::Method(85, "ColorValueConversion", &ColorValueConversion,
                           "SourceColorFormat As RkTavoColorFormats, SourcePlane1, SourcePlane2, SourcePlane3, "
                           "DestColorFormat As RkTavoColorFormats, DestPlane1, DestPlane2, DestPlane3",
                           "<strong>Obsolete</strong>&#8212;Use    instead. Maps the value of a color in one color "
                           "mode into the value "
                           "of the same color in another color mode."),
        automation::Method(297, "ColorValueConversion2", &ColorValueConversion2,
                           "SourceColorFormat As RkTavoColorFormats, SourcePlane1, SourcePlane2, SourcePlane3, "
                           "DestColorFormat As RkTavoColorFormats, DestPlane1, DestPlane2, DestPlane3, [Options]",
                           "Maps the value of a color in one color mode into the value of the same color in another "
                           "color mode."),
    });

}  // namespace
