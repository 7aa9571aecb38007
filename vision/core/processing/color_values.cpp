// Colours as 32-bit integers (OLE colour order) and as the three plane values of a colour format.
#include <algorithm>
#include <vector>

#include "framework/errors/errors.h"
#include "hvvision/types.h"
#include "vision/core/binding/vision_library.h"
#include "vision/core/control/method_frame.h"
#include "vision/core/processing/enumeration_limits.h"
#include "vision/core/images/array_conversion.h"

namespace {

[[noreturn]] void RaiseIllegal() {
    RaiseError(kScodeInvalidArgument, kStrValueIsIllegal, -1);
    throw COleException(E_UNEXPECTED);  // not reached
}

// A result: a scalar for one colour, else the buffer's array.
void SetResult(VARIANT* out, CDataBuffer* buffer, long count) {
    if (count == 1) {
        VARIANT scalar;
        VariantInit(&scalar);
        scalar.vt = buffer->GetType();
        buffer->GetElement(scalar.vt, 0, scalar.vt == VT_UI1 ? static_cast<void*>(&scalar.bVal) : &scalar.lVal);
        VariantClear(out);
        *out = scalar;
    } else {
        VariantClear(out);
        *out = buffer->Detach();
    }
}

BOOL IntegerToColorValueCommon(const VARIANT* values, short colorFormat, VARIANT* planes[3]) {
    CheckEnumeration(colorFormat, 0, kLastColorFormat);
    CDataBuffer colours;
    colours.SetFromVariant(VT_I4, values);
    const long count = colours.GetCount();
    auto* library = static_cast<uint32_t*>(colours.AccessData());
    for (long i = 0; i < count; ++i) library[i] = OleColorToLibrary(library[i]);
    uint8_t* records = tavoPrivIntegerToColorValue(library, count, colorFormat);
    colours.UnaccessData();
    if (!records) return FALSE;
    CDataBuffer results[3];
    for (int plane = 0; plane < 3; ++plane) {
        results[plane].AllocLikeVariant(VT_UI1, values);
        auto* bytes = static_cast<uint8_t*>(results[plane].AccessData());
        for (long i = 0; i < count; ++i) bytes[i] = records[3 * i + plane];
        results[plane].UnaccessData();
    }
    tavoPrivFreeObject(records);
    for (int plane = 0; plane < 3; ++plane) SetResult(planes[plane], &results[plane], count);
    return TRUE;
}

long IntegerToColorValueWith(CTavoVisionCtrl& vision, const VARIANT* values, short colorFormat, VARIANT* plane1,
                             VARIANT* plane2, VARIANT* plane3, VARTYPE cleared) {
    VARIANT* planes[3] = {plane1, plane2, plane3};
    for (VARIANT* plane : planes)
        if (!plane) RaiseIllegal();
    for (VARIANT* plane : planes) ResetVariantType(plane, cleared);
    return vision.Finish(IntegerToColorValueCommon(values, colorFormat, planes));
}

long IntegerToColorValue(CTavoVisionCtrl& vision, const VARIANT* values, short colorFormat, VARIANT* plane1,
                         VARIANT* plane2, VARIANT* plane3) {
    return IntegerToColorValueWith(vision, values, colorFormat, plane1, plane2, plane3, VT_EMPTY);
}

long IntegerToColorValueNet(CTavoVisionCtrl& vision, const VARIANT* values, short colorFormat, VARIANT* plane1,
                            VARIANT* plane2, VARIANT* plane3) {
    return IntegerToColorValueWith(vision, values, colorFormat, plane1, plane2, plane3, VT_NULL);
}

BOOL ColorValueToIntegerCommon(const VARIANT* planes[3], short colorFormat, VARIANT* values) {
    CheckEnumeration(colorFormat, 0, kLastColorFormat);
    CDataBuffer bytes[3];
    for (int plane = 0; plane < 3; ++plane) bytes[plane].SetFromVariant(VT_UI1, planes[plane]);
    const long count = std::min({bytes[0].GetCount(), bytes[1].GetCount(), bytes[2].GetCount()});
    int shaping = 0;
    while (bytes[shaping].GetCount() != count) ++shaping;
    CDataBuffer result;
    result.SetFromVariant(VT_I4, planes[shaping]);
    std::vector<uint8_t> records(3 * static_cast<size_t>(count));
    for (int plane = 0; plane < 3; ++plane) {
        const auto* from = static_cast<const uint8_t*>(bytes[plane].AccessData());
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

constexpr const char* kToPlanesParams = "Values, ColorFormat As RkTavoColorFormats, Plane1, Plane2, Plane3";
constexpr const char* kToValuesParams = "Plane1, Plane2, Plane3, ColorFormat As RkTavoColorFormats, Values";

const automation::MemberContribution kColorValueMethods(
    kVisionControlName,
    {
        automation::Method(86, "IntegerToColorValue", &IntegerToColorValue, kToPlanesParams,
                           "Converts integers to color values."),
        automation::Method(341, "_IntegerToColorValue_NET", &IntegerToColorValueNet, kToPlanesParams, ""),
        automation::Method(87, "ColorValueToInteger", &ColorValueToInteger, kToValuesParams,
                           "Converts color values to integers."),
        automation::Method(342, "_ColorValueToInteger_NET", &ColorValueToIntegerNet, kToValuesParams, ""),
    });

}  // namespace
