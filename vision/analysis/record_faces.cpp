/*
 * Supplies the shared ground of the analysis objects: 1-based item lookup, arrays cut or grown to
 * one record, copies of library arrays for clients, and region descriptors that last for one call.
 * The record layouts tie these together: SingleRecord uses a layout to dispose the records it
 * drops and to set up one it adds. A layout therefore has to name the arrays nested in its record
 * and the defaults that are not zero.
 */
#include "vision/analysis/record_faces.h"

#include <cstring>

#include "platform/automation/strings.h"

#include "vision/core/binding/vision_library.h"
#include "vision/core/errors/vision_errors.h"
#include "vision/core/regions/regions.h"

// With three items, index 3 reads element 2, while 0 and 4 both raise the error.
CRkObject* ItemAtIndex(COleCollection& collection, long index) {
    auto* array = static_cast<CRkObjectArray*>(collection.GetObject(TRUE));
    if (index - 1 < 0 || index - 1 >= array->GetCount()) RaiseError(kScodeInvalidArgument, kStrInvalidIndex, -1);
    return array->GetAt(index - 1);
}

void* SingleRecord(TavoHandle* handle, const RecordLayout& layout) {
    if (!handle) RaiseCantAccessItem();
    const int32_t count = CountOf(handle);
    const auto size = static_cast<int32_t>(layout.size);
    if (count > 1) {
        // The resize is given only a record size and a count, so arrays nested in the dropped
        // records are disposed first. Record 0 keeps its contents.
        for (int32_t i = 1; i < count; ++i) layout.Dispose(ElementsOf<char>(handle) + static_cast<size_t>(i) * size);
        CheckHandleStatus(tavoPrivHandleResize(handle, size, 1));
    } else if (count == 0) {
        CheckHandleStatus(tavoPrivHandleResize(handle, size, 1));
        layout.Init(ElementsOf<char>(handle));
    }
    // Read again here because a resize may have moved the array.
    return ElementsOf<char>(handle);
}

int32_t CountOf(const TavoHandle* handle) {
    int32_t count = 0;
    if (handle) tavoPrivHandleGetCount(handle, &count);
    return count;
}

VARIANT ArrayVariant(const TavoHandle* handle, VARTYPE type, long count) {
    CDataBuffer buffer;
    count = std::min<long>(count, CountOf(handle));  // never more than the array holds
    if (count > 0) {
        buffer.Create(type, count);
        void* data = buffer.AccessData();
        void* from = nullptr;
        tavoPrivHandleAccessData(handle, &from);
        // The byte count comes from the client's type, so the library's elements have to be of
        // that same size.
        std::memcpy(data, from, static_cast<size_t>(count) * CDataBuffer::ElementSize(type));
        buffer.UnaccessData();
    }
    return buffer.Detach();
}

CallRegions::CallRegions(Optional regions) {
    auto* face = static_cast<COleRkTavoRegions*>(
        ObjectFromVariantArg(regions.Get(), RuntimeClassOf<COleRkTavoRegions>(), "RkTavoRegions", TRUE));
    // When the argument gives no face, roi keeps its null. Otherwise the descriptor belongs to
    // this object until the destructor frees it.
    if (face) roi = face->Regions().BuildROI();
}

CallRegions::~CallRegions() { tavoPrivFreeObject(roi); }

void RaiseNotInEnumeration() { RaiseError(kScodeWrongObject, kStrValueNotInEnumeration, -1); }

namespace {
// The static layout is made once per record type, on the first call. A later call for the same
// type with another offset would still get the first layout, so each type belongs to one
// specialization below.
template <class Priv>
const RecordLayout& NestedLayout(size_t offset, int32_t elementSize, void (*defaults)(void*) = nullptr) {
    static const RecordLayout layout{sizeof(Priv), {NestedArray{offset, elementSize, nullptr, true}}, defaults};
    return layout;
}
}  // namespace

template <>
const RecordLayout& LayoutOf<Priv_LineProfileReport>() {
    return NestedLayout<Priv_LineProfileReport>(offsetof(Priv_LineProfileReport, samples), sizeof(float));
}
template <>
const RecordLayout& LayoutOf<Priv_HistogramReport>() {
    return NestedLayout<Priv_HistogramReport>(offsetof(Priv_HistogramReport, counts), sizeof(int32_t));
}
template <>
const RecordLayout& LayoutOf<Priv_CurveReportItem>() {
    return NestedLayout<Priv_CurveReportItem>(offsetof(Priv_CurveReportItem, points), sizeof(TavoPoint));
}
template <>
const RecordLayout& LayoutOf<Priv_ColorInformation>() {
    return NestedLayout<Priv_ColorInformation>(offsetof(Priv_ColorInformation, spectrum), sizeof(double));
}
// Holds no nested array, so the list is empty; the function sets the one default that is not zero.
template <>
const RecordLayout& LayoutOf<Priv_HistogramOptions>() {
    static const RecordLayout layout{sizeof(Priv_HistogramOptions), {}, [](void* record) {
                                         static_cast<Priv_HistogramOptions*>(record)->numberOfClasses = 256;
                                     }};
    return layout;
}
template <>
const RecordLayout& LayoutOf<Priv_BCGOptions>() {
    static const RecordLayout layout{sizeof(Priv_BCGOptions), {}, [](void* record) {
                                         *static_cast<Priv_BCGOptions*>(record) = {128.0f, 45.0f, 1.0f};
                                     }};
    return layout;
}
template <>
const RecordLayout& LayoutOf<Priv_LocalThresholdOptions>() {
    static const RecordLayout layout{sizeof(Priv_LocalThresholdOptions), {}, [](void* record) {
                                         *static_cast<Priv_LocalThresholdOptions*>(record) = {32, 32, 0, 0.2, 0, 1.0f};
                                     }};
    return layout;
}

void RaiseNoData(const char* progId) {
    const std::string text = FormatText(LoadResString(kStrNoData).c_str(), progId);
    ThrowDispatchException(kScodeInvalidArgument, text.c_str(), kHelpContextDefault);
    // Lets the function keep its [[noreturn]] promise in the compiler's eyes.
    throw COleException(E_UNEXPECTED);  // not reached
}
