/*
 * Models regions of interest and the automation faces scripts use on them. A region owns one
 * contour at a time, and every reshaping ends in SetContour, which swaps the contour and notifies.
 * The collection turns its active regions into a library descriptor with BuildROI, lets the
 * library make a mask, a transform or a bounding rectangle of it, and reads results back through
 * SetFromROI (new regions) or UpdateFromROI (existing ones, matched by order). The faces check
 * their arguments and forward to the models; the tables at the end publish the methods.
 */
#include "vision/core/regions/regions.h"

#include "framework/persistence/persist_context.h"
#include "vision/core/binding/vision_library.h"
#include "vision/core/control/create_method.h"
#include "vision/core/control/method_frame.h"
#include "vision/core/errors/vision_errors.h"
#include "vision/core/images/array_conversion.h"
#include "vision/core/images/image_face.h"
#include "vision/core/parameters/parameters.h"

using automation::Method;
using automation::Property;
using automation::ReadOnly;

RK_IMPLEMENT_MODEL(CRkTavoRegion, CRkGuiObject, "CRkTavoCreatableRegion")
RK_IMPLEMENT_MODEL(CRkTavoRegions, CRkObjectArray, "CRkTavoCreatableRegions")
RK_IMPLEMENT_MODEL(CRkTavoRegionsEditor, CRkArrayEditor, "CRkTavoRegionsEditor")
RK_IMPLEMENT_MODEL(COleRkTavoRegion, COleDisp, "COleRkTavoRegion")
RK_IMPLEMENT_MODEL(COleRkTavoRegions, COleCollection, "COleRkTavoRegions")

namespace {
constexpr unsigned long kWhite = 0xFFFFFF;
constexpr unsigned kStrNotAViewerRegions = 214;
// First persistence version that carries the collection's default colour; older data leaves the
// colour as the constructor set it.
constexpr long kVersionRegionsColor = 0x50000;

// The colour is zeroed first, so a library call that writes nothing gives a defined value.
unsigned long LibraryDefaultRegionColor() {
    uint32_t color = 0;
    tavoPrivGetDefaultRegionColor(&color);
    return LibraryColorToOle(color);
}
}  // namespace

ScopedROI::~ScopedROI() {
    // Null after Release has handed the descriptor on, as at the end of BuildROI.
    if (m_roi) tavoPrivFreeObject(m_roi);
}

uint32_t ToLibraryColor(unsigned long color) { return OleColorToLibrary(color); }

// Makes an empty contour object for a library contour kind, which serves as the index into the
// table. The order of entries is therefore fixed by the library's numbering: kind 10 gives a
// broken line, kinds 8 and 9 are gaps. The caller owns the new reference.
CRkTavoContour* CreateContourOfKind(long kind) {
    const CRuntimeClass* classes[] = {
        RuntimeClassOf<CRkTavoEmptyContour>(),
        RuntimeClassOf<CRkTavoPoint>(),
        RuntimeClassOf<CRkTavoLine>(),
        RuntimeClassOf<CRkTavoRectangle>(),
        RuntimeClassOf<CRkTavoOval>(),
        RuntimeClassOf<CRkTavoPolygon>(),
        RuntimeClassOf<CRkTavoFreeregion>(),
        RuntimeClassOf<CRkTavoAnnulus>(),
        nullptr,
        nullptr,
        RuntimeClassOf<CRkTavoBrokenline>(),
        RuntimeClassOf<CRkTavoFreeline>(),
        RuntimeClassOf<CRkTavoRotatedRectangle>(),
    };
    // Gaps, negative kinds and kinds past the table (13 and up) give null, which callers must test
    // for.
    if (kind < 0 || kind >= static_cast<long>(std::size(classes)) || !classes[kind]) return nullptr;
    return static_cast<CRkTavoContour*>(CreateObjectOfClass(classes[kind]));
}

// ---- Region ----

CRkTavoRegion::CRkTavoRegion() : CRkGuiObject(1), m_contour(CreateObject<CRkTavoEmptyContour>()) {
    // A new region is no change to tell its control about.
    StoreColor(0, kWhite);
    // GetPenColor reads the contour and not the stored colour, so the contour needs the starting
    // colour too. From here on m_contour is never null, and the other methods use it unchecked.
    m_contour->SetPenColor(ToLibraryColor(kWhite));
    m_contour->SetRegion(this);
}

CRkTavoRegion::~CRkTavoRegion() {
    // The contour is reference counted and may outlive the region, for instance through a face a
    // client still holds. Its link back has to go before the region does.
    m_contour->ClearRegion();
    m_contour->Release();
}

unsigned long CRkTavoRegion::GetPenColor() const { return LibraryColorToOle(m_contour->GetPenColor()); }

// Keeps the two copies of the colour in step: the one in the base object and the one in the
// contour, which is held in the library's format.
void CRkTavoRegion::SetRegionColor(long index, unsigned long color) {
    CRkGuiObject::SetColor(index, color);
    m_contour->SetPenColor(ToLibraryColor(color));
    UpdateDisplayColor();
}

// Takes over the caller's reference to `contour` and gives up the one to the old contour. The
// colour belongs to the region, so it is carried over whatever the new contour had; this must come
// first, because GetPenColor reads the old contour, which may be gone after Release. The new
// contour is linked before the notification, so that whoever reacts to it sees the finished state.
void CRkTavoRegion::SetContour(CRkTavoContour* contour, BOOL notify) {
    contour->SetPenColor(ToLibraryColor(GetPenColor()));
    m_contour->ClearRegion();
    m_contour->Release();
    m_contour = contour;
    m_contour->SetRegion(this);
    OnContourChanged(notify);
}

// Gives the region a copy of `shape` of the same run-time class, so that later changes to the
// caller's shape don't reach the region. If copying fails, the half-made copy is released and the
// region keeps its old contour.
void CRkTavoRegion::SetContourFromShape(CRkTavoContour* shape) {
    auto* copy = static_cast<CRkTavoContour*>(CreateObjectOfClass(shape->GetRuntimeClass()));
    try {
        shape->CopyTo(copy);
    } catch (...) {
        copy->Release();
        throw;
    }
    SetContour(copy, TRUE);
}

// Replaces the contour by one read from a library contour. The caller gives `contour` up with the
// call: it passes either a fresh copy or one released from its ScopedContour, and must not use it
// afterwards.
void CRkTavoRegion::LoadFromROIContour(TavoContour* contour, BOOL notify) {
    // Only the geometry is loaded: External belongs to the region and only its setters write it.
    CRkTavoContour* loaded = CreateContourOfKind(tavoPrivContourInfoGetType(contour));
    // A kind without a class here leaves the region as it was, without an error; the library
    // contour still has to be freed, as nobody else holds it now.
    if (!loaded) {
        tavoPrivContourInfoFree(contour);
        return;
    }
    try {
        loaded->LoadFromROI(contour);
    } catch (...) {
        loaded->Release();
        throw;
    }
    SetContour(loaded, notify);
}

void CRkTavoRegion::CopyTo(CRkTavoRegion* target) {
    target->SetContourFromShape(m_contour);
    // SetContour has just put the target's old colour on the copied shape, so the source's colour
    // is set again afterwards. With a red source and a white target, the copy would otherwise stay
    // white.
    target->Contour()->SetPenColor(m_contour->GetPenColor());
    target->UpdateDisplayColor();
    target->m_active = m_active;
    target->m_external = m_external;
    target->SetVisible(m_visible);
}

void CRkTavoRegion::GetBoundingRectangle(CRkTavoRectangle* rectangle) {
    TavoContour* contour = m_contour->CreateROIContour();
    int32_t left = 0, top = 0, width = 0, height = 0;
    tavoPrivGetContourBoundingRect(contour, &left, &top, &width, &height);
    // Freed before the error check, because raising would leave the function and leak the contour.
    // The rectangle is written only when no error was pending.
    tavoPrivContourInfoFree(contour);
    RaiseLastVisionError();
    rectangle->Initialize(static_cast<float>(left), static_cast<float>(top), static_cast<float>(width),
                          static_cast<float>(height));
}

// ---- The obsolete coordinate interface ----

namespace {
constexpr unsigned kStrTooFewPoints = 139;
constexpr unsigned kStrInvalidRegionType = 159;
constexpr unsigned kStrLegacyShapes = 264;

// Lets through the shapes that a pair of coordinate arrays can describe. Annulus and rotated
// rectangle exist but are refused with a message of their own; other values are reported as
// invalid.
void CheckLegacyShape(long shape) {
    switch (shape) {
        case kRegionNone:
        case kRegionPoint:
        case kRegionLine:
        case kRegionRect:
        case kRegionOval:
        case kRegionBrokenline:
        case kRegionPolygon:
        case kRegionFreeline:
        case kRegionFreeregion:
            return;
        case kRegionAnnulus:
        case kRegionRotatedRect:
            RaiseError(kScodeWrongObject, kStrLegacyShapes, -1);
            return;
        default:
            RaiseError(kScodeWrongObject, kStrInvalidRegionType, -1);
    }
}

// Raises unless both arrays have the points the shape needs at least; the shorter one decides. A
// rectangle with 3 x values and 1 y value fails, since 1 is below its minimum of 2. A polygon is
// accepted from 1 point on, while a broken line or freehand line needs 2. No shape needs none.
void CheckLegacyPointCount(long shape, long a, long b) {
    if (shape == kRegionNone) return;
    long minimum;
    switch (shape) {
        case kRegionPoint:
        case kRegionPolygon:
        case kRegionFreeregion:
            minimum = 1;
            break;
        case kRegionLine:
        case kRegionRect:
        case kRegionOval:
        case kRegionBrokenline:
        case kRegionFreeline:
            minimum = 2;
            break;
        default:
            RaiseError(kScodeWrongObject, kStrInvalidRegionType, -1);
            return;
    }
    if (std::min(a, b) < minimum) RaiseError(kScodeWrongObject, kStrTooFewPoints, -1);
}

// The number of points to use from arrays of lengths a and b. Shapes of a fixed size ignore extra
// values: a rectangle given 5 and 3 uses 2. Open-ended shapes stop at the shorter array: a polygon
// given 5 and 3 uses 3. For those shapes the result stays within both arrays only after
// CheckLegacyPointCount has passed.
long GetLegacyPointCount(long shape, long a, long b) {
    switch (shape) {
        case kRegionNone:
            // The longer length, here 5 for lengths 5 and 3. It must not be used as a count for
            // reading both arrays, which is why SetShape replaces it by 0.
            return std::max(a, b);
        case kRegionPoint:
            return 1;
        case kRegionLine:
        case kRegionRect:
        case kRegionOval:
            return 2;
        case kRegionBrokenline:
        case kRegionPolygon:
        case kRegionFreeline:
        case kRegionFreeregion:
            return std::min(a, b);
        default:
            return 0;
    }
}

// Integer coordinates from a client's VARIANT.
std::vector<int32_t> Integers(const VARIANT* values) {
    CDataBuffer buffer;
    buffer.SetFromVariant(VT_I4, values);
    const auto* data = static_cast<const int32_t*>(buffer.AccessData());
    // The values are copied out while the buffer is accessed, so the result doesn't depend on the
    // buffer, which ends with this function.
    std::vector<int32_t> result(data, data + buffer.GetCount());
    buffer.UnaccessData();
    return result;
}

// A library contour, freed when the scope ends unless it is handed on.
struct ScopedContour {
    TavoContour* contour;
    ~ScopedContour() {
        if (contour) tavoPrivContourInfoFree(contour);
    }
    // Hands the contour to the caller and leaves null, so the destructor no longer frees it.
    TavoContour* Release() { return std::exchange(contour, nullptr); }
};

// Reads one coordinate of each point: axis 0 is x, any other value is y. A negative count from the
// library is treated as no points.
std::vector<int32_t> ContourCoordinates(const TavoContour* contour, int axis) {
    const int32_t count = tavoPrivContourInfoGetPointCount(contour);
    std::vector<int32_t> values(static_cast<size_t>(std::max(count, 0)));
    if (count > 0) {
        if (axis == 0)
            tavoPrivContourInfoGetXCoordinates(contour, values.data(), count);
        else
            tavoPrivContourInfoGetYCoordinates(contour, values.data(), count);
    }
    return values;
}

VARIANT IntegersToVariant(const std::vector<int32_t>& values) {
    CDataBuffer buffer;
    buffer.Create(VT_I4, static_cast<long>(values.size()));
    // An empty array has no elements to copy, so it is neither accessed nor unaccessed; the two
    // calls must stay paired.
    if (!values.empty()) std::memcpy(buffer.AccessData(), values.data(), values.size() * sizeof(int32_t));
    if (!values.empty()) buffer.UnaccessData();
    return buffer.Detach();
}
}  // namespace

VARIANT CRkTavoRegion::GetCoordinates(int axis) {
    // Without a shape there are no library points to read. The arrays the client set earlier are
    // kept in the empty contour itself and are returned from there.
    if (m_contour->GetRegionShape() == kRegionNone) {
        auto* empty = static_cast<CRkTavoEmptyContour*>(m_contour);
        return (axis == 0 ? empty->XData() : empty->YData()).GetVariantCopy();
    }
    CheckLegacyShape(m_contour->GetRegionShape());
    // The contour made for reading is a temporary of this call and is freed on return, also when
    // the conversion raises.
    ScopedContour contour{m_contour->CreateROIContour()};
    return IntegersToVariant(ContourCoordinates(contour.contour, axis));
}

void CRkTavoRegion::SetCoordinates(int axis, const VARIANT* values) {
    // Coordinates may be set before a shape is chosen: the empty contour stores them until
    // SetShape uses them. With x {10, 50} and y {20, 60} stored, choosing a line then runs it from
    // (10, 20) to (50, 60).
    if (m_contour->GetRegionShape() == kRegionNone) {
        auto* empty = static_cast<CRkTavoEmptyContour*>(m_contour);
        (axis == 0 ? empty->XData() : empty->YData()).SetFromVariant(VT_I4, values);
        return;
    }
    if (!CanModify()) RaiseVisionError(kErrorRegionBeingEdited);
    CheckLegacyShape(m_contour->GetRegionShape());
    ScopedContour contour{m_contour->CreateROIContour()};
    const long shape = ContourKindToRegionShape(tavoPrivContourInfoGetType(contour.contour));
    const std::vector<int32_t> given = Integers(values);
    // The other axis isn't given, so the contour's present point count stands in for its length. A
    // polygon of 5 points given 3 x values works with 3; a rectangle given 4 values uses the first
    // 2.
    const long points = tavoPrivContourInfoGetPointCount(contour.contour);
    CheckLegacyPointCount(shape, static_cast<long>(given.size()), points);
    const long n = GetLegacyPointCount(shape, static_cast<long>(given.size()), points);
    tavoPrivContourSetCoordinates(contour.contour, given.data(), n, axis);
    // Release is needed here: LoadFromROIContour takes the contour over, and ScopedContour would
    // otherwise free it a second time.
    LoadFromROIContour(contour.Release(), TRUE);
    OnContourChanged(TRUE);
}

// Sets shape, both coordinate arrays and the External flag in one call. The arrays may differ in
// length; the count is settled by the same two helpers that SetCoordinates and SetShape use. A
// region that can't be modified at the moment is refused before anything changes.
void CRkTavoRegion::SetRegion(long shape, const VARIANT* x, const VARIANT* y, BOOL external) {
    if (!CanModify()) RaiseVisionError(kErrorRegionBeingEdited);
    CheckLegacyShape(shape);
    m_external = external;
    if (shape == kRegionNone) {
        // The reference is held by the scope while the arrays are converted, so a value that can't
        // be converted doesn't leak the new contour. Detach then passes it to SetContour, which
        // takes it over.
        CRkRef<CRkTavoEmptyContour> empty = CRkRef<CRkTavoEmptyContour>::Adopt(CreateObject<CRkTavoEmptyContour>());
        empty->XData().SetFromVariant(VT_I4, x);
        empty->YData().SetFromVariant(VT_I4, y);
        SetContour(empty.Detach(), TRUE);
    } else {
        ScopedContour contour{m_contour->CreateROIContour()};
        const std::vector<int32_t> xs = Integers(x), ys = Integers(y);
        CheckLegacyPointCount(shape, static_cast<long>(xs.size()), static_cast<long>(ys.size()));
        const long n = GetLegacyPointCount(shape, static_cast<long>(xs.size()), static_cast<long>(ys.size()));
        // The client's shape numbers are not the library's contour kinds, so they are translated
        // on the way in, and SetCoordinates translates them back.
        tavoPrivContourInfoSetShape(contour.contour, RegionShapeToContourKind(shape), xs.data(), ys.data(), n);
        LoadFromROIContour(contour.Release(), TRUE);
    }
    OnContourChanged(TRUE);
}

// Changes the kind of shape while keeping its points where the new kind can use them. A polygon of
// 5 points turned into a rectangle passes on 2 points; a point turned into a line raises an error,
// since 1 point is too few.
void CRkTavoRegion::SetShape(long shape) {
    if (!CanModify()) RaiseVisionError(kErrorRegionBeingEdited);
    CheckLegacyShape(shape);
    // The present shape is checked as well, because its points are about to be read as plain
    // coordinate pairs, which an annulus or rotated rectangle can't supply.
    CheckLegacyShape(m_contour->GetRegionShape());
    ScopedContour contour{m_contour->CreateROIContour()};
    std::vector<int32_t> xs, ys;
    long xCount, yCount;
    // A region without a shape takes its points from the arrays stored in its empty contour; the
    // library contour has none.
    if (tavoPrivContourInfoGetType(contour.contour) == kTavoContourEmpty) {
        auto* empty = static_cast<CRkTavoEmptyContour*>(m_contour);
        xs.resize(static_cast<size_t>(empty->XData().GetCount()));
        ys.resize(static_cast<size_t>(empty->YData().GetCount()));
        // An empty array is not accessed at all, so access and release stay paired.
        if (!xs.empty()) {
            std::memcpy(xs.data(), empty->XData().AccessData(), xs.size() * sizeof(int32_t));
            empty->XData().UnaccessData();
        }
        if (!ys.empty()) {
            std::memcpy(ys.data(), empty->YData().AccessData(), ys.size() * sizeof(int32_t));
            empty->YData().UnaccessData();
        }
        // An array that was never set counts as -1. Like an empty one it is below every minimum,
        // so a real shape can be chosen only once both arrays are there, while no shape is
        // accepted without them.
        xCount = empty->XData().GetArray() ? static_cast<long>(xs.size()) : -1;
        yCount = empty->YData().GetArray() ? static_cast<long>(ys.size()) : -1;
    } else {
        xs = ContourCoordinates(contour.contour, 0);
        ys = ContourCoordinates(contour.contour, 1);
        xCount = static_cast<long>(xs.size());
        yCount = static_cast<long>(ys.size());
    }
    CheckLegacyPointCount(shape, xCount, yCount);
    // No shape takes no points: the library never reads past the shorter array.
    const long n = shape == kRegionNone ? 0 : GetLegacyPointCount(shape, xCount, yCount);
    // With no points, null is passed for both arrays in place of the data pointer of a possibly
    // empty vector.
    tavoPrivContourInfoSetShape(contour.contour, RegionShapeToContourKind(shape), n ? xs.data() : nullptr,
                                n ? ys.data() : nullptr, n);
    LoadFromROIContour(contour.Release(), TRUE);
    OnContourChanged(TRUE);
}

// ---- Regions ----

CRkTavoRegions::CRkTavoRegions() : m_defaultRegionColor(LibraryDefaultRegionColor()) {}

// The base copies the items. The default colour is copied only when the source is a regions
// collection too; with another kind of array this collection keeps its own.
void CRkTavoRegions::CopyFrom(CRkObject* source, CRkObject* reference, CCopyContext* context) {
    CRkObjectArray::CopyFrom(source, reference, context);
    if (auto* other = dynamic_cast<CRkTavoRegions*>(source)) m_defaultRegionColor = other->m_defaultRegionColor;
}

void CRkTavoRegions::Exchange(CPropExchange* exchange, CPersistContext* context) {
    CRkObjectArray::Exchange(exchange, context);
    // The colour follows the base's data in the stream, so the order of the two steps is part of
    // the format. Older versions hold no colour, and trying to read one there would look for
    // something never written.
    if (!context->IsVersionBelow(kVersionRegionsColor)) {
        const unsigned long defaultColor = LibraryDefaultRegionColor();
        context->PX_Color("RegionsColor", m_defaultRegionColor, &defaultColor);
    }
    // The regions read have no shapes: a loaded collection is empty.
    if (context->IsLoading())
        while (GetCount() > 0) RemoveAt(GetCount() - 1);
}

CRkTavoRegion* CRkTavoRegions::CreateRegion() {
    // Items belong to the collection's control and share its run-time flag, so that a viewer's regions
    // find their viewer.
    return static_cast<CRkTavoRegion*>(GetControl() ? CreateChildObject(GetItemClass(), this)
                                                    : CreateObjectOfClass(GetItemClass()));
}

// Null when the collection takes no more regions; callers test for it and give the client Nothing.
CRkTavoRegion* CRkTavoRegions::AddNewRegion() { return CanAdd() ? AppendNewRegion() : nullptr; }

// Appends without asking CanAdd, which is left to AddNewRegion. The colour is set before the
// region is inserted, and the change is announced only afterwards, when the region is already part
// of the collection.
CRkTavoRegion* CRkTavoRegions::AppendNewRegion() {
    CRkTavoRegion* region = CreateRegion();
    region->SetRegionColor(0, m_defaultRegionColor);
    InsertAt(GetCount(), region);
    region->OnContourChanged(TRUE);
    return region;
}

// Makes a library descriptor of the active regions, in collection order, which the caller must
// free. UpdateFromROI relies on this order. `complete`, when given, tells whether the library
// accepted every contour. Raises only when no descriptor could be made or a region's contour can't
// be built.
TavoROI* CRkTavoRegions::BuildROI(bool* complete) {
    TavoROI* roi = tavoCreateROI();
    if (!roi) RaiseLastVisionError();
    // Guards the descriptor until the end, since making a contour for a region may raise. The
    // final Release hands it to the caller.
    ScopedROI owner(roi);
    tavoPrivSetROIColor(roi, ToLibraryColor(m_defaultRegionColor));
    // One refused contour doesn't stop the loop: the remaining regions are still added.
    bool added = true;
    for (long i = 0; i < GetCount(); ++i)
        if (GetAt(i)->m_active && !tavoPrivAddContourToROI(roi, GetAt(i)->Contour()->CreateROIContour())) added = false;
    if (complete) *complete = added;
    tavoPrivFinishROI(roi);
    // A region whose contour the library refused leaves the descriptor refused: the library call that
    // takes it fails with that error, which the calling method reports as its caller chose. Nothing is
    // raised here, and no error is left pending for a later call to find.
    tavoClearError();
    return owner.Release();
}

// Replaces all regions by new ones, one for each contour of the descriptor, in the collection's
// default colour. The descriptor stays the caller's, so each contour is copied before the region
// takes it over.
void CRkTavoRegions::SetFromROI(const TavoROI* roi) {
    CheckModifiable();
    RemoveAll();
    const int32_t count = tavoPrivGetROIContourCount(roi);
    for (int32_t k = 0; k < count; ++k) {
        // Of the collection's own item class: a viewer's new regions show in its window.
        CRkTavoRegion* region = CreateRegion();
        region->SetRegionColor(0, m_defaultRegionColor);
        // The region joins the collection before its geometry is loaded.
        InsertAt(GetCount(), region);
        const TavoContour* contour = tavoPrivGetROIContour(roi, k, 0);
        // A new region made for a hole of the descriptor is a hole: the mask it came from comes back.
        region->m_external = tavoPrivContourInfoIsExternal(contour) ? TRUE : FALSE;
        region->LoadFromROIContour(tavoPrivCopyContour(contour), FALSE);
    }
}

// Writes the descriptor's contours back into the regions they came from, keeping colour,
// visibility and External. It repeats the selection of BuildROI: with active, inactive and active
// regions, contour 0 goes to region 0 and contour 1 to region 2. The Active flags and the order of
// regions must not change between the two calls. If the numbers differ, the loop ends at the
// shorter side.
void CRkTavoRegions::UpdateFromROI(const TavoROI* roi) {
    CheckModifiable();
    const int32_t count = tavoPrivGetROIContourCount(roi);
    int32_t k = 0;
    for (long i = 0; i < GetCount() && k < count; ++i)
        if (GetAt(i)->m_active)
            GetAt(i)->LoadFromROIContour(tavoPrivCopyContour(tavoPrivGetROIContour(roi, k++, 0)), FALSE);
}

void CRkTavoRegions::CopyTo(CRkTavoRegions* target) {
    // Copying onto itself would remove the regions before they could be copied.
    if (target == this) return;
    target->SetDefaultRegionColor(m_defaultRegionColor);
    target->EditorRemoveAll();
    for (long i = 0; i < GetCount(); ++i) {
        // Created by the target, so the copy is of the target's item class and belongs to its
        // control, even when the source is of another kind.
        CRkTavoRegion* copy = target->CreateRegion();
        target->InsertAt(target->GetCount(), copy);
        GetAt(i)->CopyTo(copy);
    }
}

// Draws the active regions into `mask`. `model` may be null. FALSE leaves the library's error for
// the caller, which either raises it or passes the result to Finish.
BOOL CRkTavoRegions::ToMask(TavoImage* mask, const TavoImage* model, long fillValue) {
    CheckModifiable();
    ScopedROI roi(BuildROI());
    return tavoROIToMask(mask, roi.Get(), fillValue, model, nullptr) != 0;
}

BOOL CRkTavoRegions::FromMask(const TavoImage* image, VARIANT_BOOL* maxPointsExceeded, BOOL externalOnly,
                              long maxPoints) {
    int16_t exceeded = 0;
    ScopedROI roi(tavoPrivMaskToRegions(image, &exceeded, externalOnly, maxPoints));
    // Set before the result is tested, so the caller gets the flag on failure too. The library's
    // nonzero value becomes VARIANT_TRUE, which is -1 and not 1.
    if (maxPointsExceeded) *maxPointsExceeded = exceeded ? VARIANT_TRUE : VARIANT_FALSE;
    // On failure the present regions stay; they are replaced only once a new descriptor exists.
    if (!roi.Get()) return FALSE;
    SetFromROI(roi.Get());
    return TRUE;
}

// Moves the active regions in place. The transform works on a descriptor, so when it fails the
// error is raised before any region has changed. Inactive regions stay where they are.
void CRkTavoRegions::TransformRegions(const TavoCoordinateSystem* reference, const TavoCoordinateSystem* measurement) {
    ScopedROI roi(BuildROI());
    if (!tavoTransformROI2(roi.Get(), reference, measurement)) RaiseLastVisionError();
    UpdateFromROI(roi.Get());
}

void CRkTavoRegions::GetBoundingRectangle(CRkTavoRectangle* rectangle) {
    int32_t left = 0, top = 0, width = 0, height = 0;
    {
        ScopedROI roi(BuildROI());
        tavoPrivGetROIBoundingRect(roi.Get(), &left, &top, &width, &height);
    }
    // BuildROI leaves no error pending, so what is found here arose after it. The rectangle is
    // left unwritten in that case.
    RaiseLastVisionError();
    rectangle->Initialize(static_cast<float>(left), static_cast<float>(top), static_cast<float>(width),
                          static_cast<float>(height));
}

// The position argument is ignored: a new region goes to the end.
CRkObject* CRkTavoRegionsEditor::Add(CRkObjectArray* array, long) {
    return static_cast<CRkTavoRegions*>(array)->AddNewRegion();
}

// ---- Faces ----

COleRkTavoRegion::~COleRkTavoRegion() {
    // Gives back the reference that ShapeFace kept.
    if (m_shapeFace) m_shapeFace->Release();
}

IDispatch* COleRkTavoRegion::FindOrCreate(CRkModelHost* control, CRkObject* region, CRkObject* extra) {
    return COleDisp::FindOrCreate(control, region, RuntimeClassOf<COleRkTavoRegion>(), RuntimeClassOf<CRkTavoRegion>(),
                                  extra);
}

// Returns the face of the region's present contour. This object keeps the reference, so the caller
// gets none of its own, and the pointer is good until the next call or the end of this object. The
// new face is fetched before the old one is released, because both may be the same object and the
// old reference its last.
IDispatch* COleRkTavoRegion::ShapeFace() {
    IDispatch* face = Region().Contour()->GetDispatch();
    if (m_shapeFace) m_shapeFace->Release();
    m_shapeFace = face;
    return face;
}

void COleRkTavoRegion::SetRegion(long shape, const VARIANT* x, const VARIANT* y, Optional external) {
    CRkTavoRegion& region = Region();
    // A missing External argument counts as true.
    region.SetRegion(shape, x, y, external.GetBool(TRUE) ? TRUE : FALSE);
}

void COleRkTavoRegion::GetBoundingRect(long* left, long* top, long* width, long* height) {
    // All four outputs are required, and they are checked before any work is done.
    if (!left || !top || !width || !height) RaiseError(kScodeInvalidArgument, kStrValueIsIllegal, -1);
    // A temporary rectangle takes the result and is released with the scope, also when the library
    // reports an error.
    CRkRef<CRkTavoRectangle> bounds = CRkRef<CRkTavoRectangle>::Adopt(CreateObject<CRkTavoRectangle>());
    Region().GetBoundingRectangle(bounds.Get());
    const TavoRectangle& r = bounds->Data();
    if (left) *left = RoundFloatToLong(r.left);
    if (top) *top = RoundFloatToLong(r.top);
    if (width) *width = RoundFloatToLong(r.width);
    if (height) *height = RoundFloatToLong(r.height);
}

void COleRkTavoRegion::GetBoundingRectangle(IDispatch* rectangle) {
    CRkTavoRegion& region = Region();
    COleDisp* face = ShapeFromDispatchArg(rectangle, RuntimeClassOf<COleRkTavoRectangle>(), "RkTavoRectangle");
    region.GetBoundingRectangle(static_cast<CRkTavoRectangle*>(face->GetObject(TRUE)));
}

COleRkTavoRegions::COleRkTavoRegions() {
    SetObject(NewRegions());
    // Makes the collection hand out its items as region faces rather than as plain model objects.
    SetWrapper(&COleRkTavoRegion::FindOrCreate);
}

CRkTavoRegions* COleRkTavoRegions::NewRegions() {
    return static_cast<CRkTavoRegions*>(CRkObjectArray::CreateObjectArray(
        RuntimeClassOf<CRkTavoRegions>(), RuntimeClassOf<CRkTavoRegionsEditor>(), nullptr, nullptr));
}

IDispatch* COleRkTavoRegions::FindOrCreate(CRkModelHost* control, CRkObjectArray* regions, CRkObject* extra) {
    return COleCollection::FindOrCreate(control, regions, RuntimeClassOf<COleRkTavoRegions>(),
                                        RuntimeClassOf<CRkTavoRegions>(), &COleRkTavoRegion::FindOrCreate, extra);
}

IDispatch* COleRkTavoRegions::Add() {
    CRkTavoRegion* region = Regions().AddNewRegion();
    if (!region) return nullptr;  // Nothing: the collection takes no more
    return COleRkTavoRegion::FindOrCreate(GetControl(), region, GetExtraObject());
}

// Adds a region with a copy of the given shape. The argument is resolved first, so a wrong object
// raises before the collection grows. The new region has the collection's default colour and not
// the shape's, because SetContour puts the region's colour on each contour it takes.
IDispatch* COleRkTavoRegions::AddShape(IDispatch* shape, const CRuntimeClass* faceClass, const char* progId) {
    CRkTavoRegions& regions = Regions();
    auto* source = static_cast<CRkTavoContour*>(ShapeFromDispatchArg(shape, faceClass, progId)->GetObject(TRUE));
    CRkTavoRegion* region = regions.AddNewRegion();
    if (!region) return nullptr;
    region->SetContourFromShape(source);
    return COleRkTavoRegion::FindOrCreate(GetControl(), region, GetExtraObject());
}

// Unlike AddShape, this also copies colour, visibility, Active and External from the given region.
// The source may belong to the same collection, as a copy is added and the original stays.
IDispatch* COleRkTavoRegions::AddRegion(IDispatch* region) {
    CRkTavoRegions& regions = Regions();
    auto& source = static_cast<COleRkTavoRegion*>(
                       ObjectFromDispatchArg(region, RuntimeClassOf<COleRkTavoRegion>(), "RkTavoRegion", FALSE))
                       ->Region();
    CRkTavoRegion* added = regions.AddNewRegion();
    if (!added) return nullptr;
    source.CopyTo(added);
    return COleRkTavoRegion::FindOrCreate(GetControl(), added, GetExtraObject());
}

// Resolves a client's argument to the collection behind it and raises for any other object. The
// reference is borrowed: it is valid only as long as the argument's collection lives.
CRkTavoRegions& RegionsArgument(IDispatch* regions) {
    return static_cast<COleRkTavoRegions*>(
               ObjectFromDispatchArg(regions, RuntimeClassOf<COleRkTavoRegions>(), "RkTavoRegions", TRUE))
        ->Regions();
}

void COleRkTavoRegions::CopyTo(IDispatch* destination) { Regions().CopyTo(&RegionsArgument(destination)); }

// The older form with plain numbers: the first three describe the reference system (origin and
// angle), the last three the measurement system. Origins are whole numbers here, while the library
// works in floating point.
void COleRkTavoRegions::TransformRegions(long x1, long y1, float angle1, long x2, long y2, float angle2) {
    const TavoCoordinateSystem reference{{static_cast<float>(x1), static_cast<float>(y1)}, angle1, 0};
    const TavoCoordinateSystem measurement{{static_cast<float>(x2), static_cast<float>(y2)}, angle2, 0};
    Regions().TransformRegions(&reference, &measurement);
}

void COleRkTavoRegions::GetBoundingRectangle(IDispatch* rectangle) {
    CRkTavoRegions& regions = Regions();
    COleDisp* face = ShapeFromDispatchArg(rectangle, RuntimeClassOf<COleRkTavoRectangle>(), "RkTavoRectangle");
    regions.GetBoundingRectangle(static_cast<CRkTavoRectangle*>(face->GetObject(TRUE)));
}

const IID& IidOfIRkTavoGetROI() {
    // {4CA7F5B6-1299-4F1F-B138-49473158725B}
    static const IID iid = {0x4CA7F5B6, 0x1299, 0x4F1F, {0xB1, 0x38, 0x49, 0x47, 0x31, 0x58, 0x72, 0x5B}};
    return iid;
}

// Adds the descriptor interface to those of the base class. Its calls arrive at the nested XGetROI
// object, which finds this collection through Owner.
void* COleRkTavoRegions::GetInterface(REFIID iid) {
    if (iid == IidOfIRkTavoGetROI()) return &m_xGetROI;
    return COleCollection::GetInterface(iid);
}

STDMETHODIMP COleRkTavoRegions::XGetROI::GetROI(TavoROI** roi) {
    if (!roi) return E_POINTER;
    *roi = nullptr;
    // Exceptions must not cross a COM call, so failures come back as the result code, with *roi
    // still null. On success the descriptor belongs to the caller, who must free it.
    return CatchAtComBoundary([&] {
        *roi = static_cast<COleRkTavoRegions*>(Owner())->Regions().BuildROI();
        return S_OK;
    });
}

void COleRkTavoRegions::ViewerOnly() { RaiseError(kScodeInvalidArgument, kStrNotAViewerRegions, -1); }

// ---- Vision-control methods on regions ----

namespace {

// Arguments are resolved before the drawing starts, and a library failure goes through Finish
// instead of being raised here. The fill value is 255 when left out.
long RegionsToMask(CTavoVisionCtrl& vision, IDispatch* destImage, IDispatch* regions, Optional modelImage,
                   Optional fillValue) {
    RkTavoDestBufferPtr dest(destImage);
    TavoImage* mask = dest.OpenForWriting();
    CRkTavoRegions& model = RegionsArgument(regions);
    // A model image is an object argument; any other value stands for none.
    IDispatch* modelObject = modelImage.IsMissing() ? nullptr : GetVariantDispatch(modelImage.Get());
    RkTavoBufferPtr modelPtr(modelObject);
    // Opened only when a model image was given; otherwise the library gets null.
    const TavoImage* like = modelObject ? modelPtr.OpenForReading() : nullptr;
    const long fill = fillValue.GetLong(255);
    return vision.Finish(model.ToMask(mask, like, fill));
}

long MaskToRegions(CTavoVisionCtrl& vision, IDispatch* sourceImage, IDispatch* regions,
                   automation::BoolOutput maxPointsExceeded, Optional externalEdgesOnly, Optional maxPoints) {
    RkTavoBufferPtr source(sourceImage);
    const TavoImage* image = source.OpenForReading();
    CRkTavoRegions& model = RegionsArgument(regions);
    // FromMask accepts a null output, but for this method it is a required argument, so it is
    // checked here before the regions are replaced.
    if (!static_cast<VARIANT_BOOL*>(maxPointsExceeded)) RaiseError(kScodeInvalidArgument, kStrValueIsIllegal, -1);
    const BOOL external = externalEdgesOnly.GetBool(TRUE) ? TRUE : FALSE;
    // A missing limit means 2500 points; MaskToRegionsObsolete uses the same value, and the two
    // should stay equal.
    const long points = maxPoints.GetLong(2500);
    return vision.Finish(model.FromMask(image, maxPointsExceeded, external, points));
}

// Copies the source regions to the destination and moves them there, so the source stays as it is.
// If both are the same collection, CopyTo does nothing and the regions move in place. When the
// transform fails, the destination is left holding the unmoved copy.
long TransformRegions(CTavoVisionCtrl& vision, IDispatch* sourceRegions, IDispatch* destinationRegions,
                      IDispatch* reference, IDispatch* measurement) {
    CRkTavoRegions& from = RegionsArgument(sourceRegions);
    CRkTavoRegions& to = RegionsArgument(destinationRegions);
    auto system = [](IDispatch* argument) -> const TavoCoordinateSystem& {
        return static_cast<COleRkTavoCoordinateSystem*>(
                   ObjectFromDispatchArg(argument, RuntimeClassOf<COleRkTavoCoordinateSystem>(),
                                         "RkTavoCoordinateSystem", TRUE))
            ->System()
            .Data();
    };
    // Both systems are resolved before the copy, so a wrong argument raises while the destination
    // is still unchanged. These are references into the arguments' records, not copies.
    const TavoCoordinateSystem& referenceSystem = system(reference);
    const TavoCoordinateSystem& measurementSystem = system(measurement);
    from.CopyTo(&to);
    ScopedROI roi(to.BuildROI());
    const int32_t moved = tavoTransformROI2(roi.Get(), &referenceSystem, &measurementSystem);
    if (moved) to.UpdateFromROI(roi.Get());
    return vision.Finish(moved);
}

// Lets code that is handed a region's face get at the shape inside it. FALSE means the face is not
// a region, and *shape is then not written. The face returned is borrowed, as ShapeFace describes.
BOOL RegionShape(COleDisp* face, IDispatch** shape) {
    if (!face->IsKindOf(RuntimeClassOf<COleRkTavoRegion>())) return FALSE;
    *shape = static_cast<COleRkTavoRegion*>(face)->ShapeFace();
    return TRUE;
}

// Exists only for its constructor, which registers RegionShape during static initialisation.
// Nothing refers to the object, but without it the function would never be installed.
const struct InstallRegionShape {
    InstallRegionShape() { SetRegionShapeFunction(&RegionShape); }
} kInstallRegionShape;

// Defines one Add method per shape, which differ only in the face class they accept and the name
// used in the error message.
#define RK_ADD_SHAPE(Name, Face, Prog)                                \
    IDispatch* Name(COleRkTavoRegions& regions, IDispatch* shape) {   \
        return regions.AddShape(shape, RuntimeClassOf<Face>(), Prog); \
    }
RK_ADD_SHAPE(AddAnnulus, COleRkTavoAnnulus, "RkTavoAnnulus")
RK_ADD_SHAPE(AddLine, COleRkTavoLine, "RkTavoLine")
RK_ADD_SHAPE(AddOval, COleRkTavoOval, "RkTavoOval")
RK_ADD_SHAPE(AddPoint, COleRkTavoPoint, "RkTavoPoint")
RK_ADD_SHAPE(AddRectangle, COleRkTavoRectangle, "RkTavoRectangle")
RK_ADD_SHAPE(AddRotatedRectangle, COleRkTavoRotatedRectangle, "RkTavoRotatedRectangle")
#undef RK_ADD_SHAPE

// The polyline faces are described with their classes; regions take them by their model class.
IDispatch* AddPolyline(COleRkTavoRegions& regions, IDispatch* shape, const CRuntimeClass* model, const char* prog) {
    COleDisp* face = COleDispFromIDispatch(shape);
    // Three cases are refused alike: an argument that is no face of ours, a face without an
    // object, and a face whose object is of another model class.
    if (!face || !face->GetCurrentObject() || !face->GetCurrentObject()->IsKindOf(model))
        RaiseObjectArgError(shape, prog, TRUE);
    // The model has been checked above, so the face's own run-time class is passed on, and the
    // class test in AddShape has nothing more to refuse.
    return regions.AddShape(shape, face->GetRuntimeClass(), prog);
}
IDispatch* AddBrokenline(COleRkTavoRegions& r, IDispatch* s) {
    return AddPolyline(r, s, RuntimeClassOf<CRkTavoBrokenline>(), "RkTavoBrokenline");
}
IDispatch* AddPolygon(COleRkTavoRegions& r, IDispatch* s) {
    return AddPolyline(r, s, RuntimeClassOf<CRkTavoPolygon>(), "RkTavoPolygon");
}
IDispatch* AddFreeline(COleRkTavoRegions& r, IDispatch* s) {
    return AddPolyline(r, s, RuntimeClassOf<CRkTavoFreeline>(), "RkTavoFreeline");
}
IDispatch* AddFreeregion(COleRkTavoRegions& r, IDispatch* s) {
    return AddPolyline(r, s, RuntimeClassOf<CRkTavoFreeregion>(), "RkTavoFreeregion");
}
// The viewer's own forms of the mask methods; a library failure is raised.
void RegionsToMaskObsolete(COleRkTavoRegions& r, IDispatch* destImage, Optional useModelImage, Optional fillValue) {
    CRkTavoRegions& regions = r.Regions();
    // These two forms work only on a viewer's collection, because the model image comes from its
    // viewer; on a collection made by itself they raise an error.
    if (!regions.IsViewerRegions()) r.ViewerOnly();
    regions.CheckModifiable();
    RkTavoDestBufferPtr dest(destImage);
    TavoImage* mask = dest.OpenForWriting();
    // The flag defaults to true, which takes the viewer's image as the model; false passes none.
    const TavoImage* like = useModelImage.GetBool(true) ? regions.ViewerImage() : nullptr;
    if (!regions.ToMask(mask, like, fillValue.GetLong(255))) RaiseLastVisionError();
}
void MaskToRegionsObsolete(COleRkTavoRegions& r, IDispatch* sourceImage, automation::BoolOutput maxPointsExceeded,
                           Optional externalEdgesOnly, Optional maxPoints) {
    CRkTavoRegions& regions = r.Regions();
    if (!regions.IsViewerRegions()) r.ViewerOnly();
    // FromMask would refuse too, but only in SetFromROI, after the library has done its work.
    // Checking here refuses before the source image is opened.
    regions.CheckModifiable();
    RkTavoBufferPtr source(sourceImage);
    const TavoImage* image = source.OpenForReading();
    if (!static_cast<VARIANT_BOOL*>(maxPointsExceeded)) RaiseError(kScodeInvalidArgument, kStrValueIsIllegal, -1);
    if (!regions.FromMask(image, maxPointsExceeded, externalEdgesOnly.GetBool(TRUE) ? TRUE : FALSE,
                          maxPoints.GetLong(2500)))
        RaiseLastVisionError();
}

// Adds these methods to the vision control's own table during static initialisation. The numbers
// are dispatch ids, which compiled clients store, so an existing one must not be changed or
// reused. Square brackets in the parameter text mark the optional arguments.
const automation::MemberContribution kRegionMethods(
    kVisionControlName,
    {
        Method(124, "CreateRkTavoRegions", &CreateObjectMethod<COleRkTavoRegions>, "",
               "Creates an RkTavoRegions object.")
            .Returns("RkTavoRegions"),
        Method(125, "RegionsToMask", &RegionsToMask,
               "DestImage As RkTavoImage, Regions As RkTavoRegions, [ModelImage], [FillValue]",
               "Transforms a collection of region objects into a mask image."),
        Method(126, "MaskToRegions", &MaskToRegions,
               "SourceImage As RkTavoImage, Regions As RkTavoRegions, MaxPointsExceeded, [ExternalEdgesOnly], "
               "[MaxPoints]",
               "Transforms a mask image into a regions collection. "),
        Method(192, "TransformRegions", &TransformRegions,
               "SourceRegions As RkTavoRegions, DestinationRegions As RkTavoRegions, ReferenceCoordinateSystem As "
               "RkTavoCoordinateSystem, MeasurementCoordinateSystem As RkTavoCoordinateSystem",
               "Transforms a region from one coordinate system to another."),
    });

// Clients and the registry find the class and its interfaces by these values, so they must stay as
// they are.
constexpr GUID kRegionsClsid = {0xC85CD1F2, 0x4372, 0x11D3, {0xB0, 0x33, 0x00, 0xA0, 0x24, 0xD8, 0x32, 0x4D}};
// {CA1B0CF0-5ACA-11D1-B615-00A024D63828}
constexpr GUID kRegionsIid = {0xCA1B0CF0, 0x5ACA, 0x11D1, {0xB6, 0x15, 0x00, 0xA0, 0x24, 0xD6, 0x38, 0x28}};
// {AE426940-0D9B-11D1-B58F-00A024D63828}
constexpr GUID kRegionIid = {0xAE426940, 0x0D9B, 0x11D1, {0xB5, 0x8F, 0x00, 0xA0, 0x24, 0xD6, 0x38, 0x28}};

}  // namespace

// The names and values that scripts see. They are the client's numbering and differ in kind from
// the library's contour kinds, so they pass through RegionShapeToContourKind before the library
// gets them.
const automation::Enumeration kRegionShapes("RkTavoRegionShapes",
                                            {
                                                {"rktavoRegionNone", kRegionNone,
                                                 "No shape; as a tool, draws nothing."},
                                                {"rktavoRegionPoint", kRegionPoint, "A point."},
                                                {"rktavoRegionLine", kRegionLine, "A line."},
                                                {"rktavoRegionRect", kRegionRect, "A rectangle."},
                                                {"rktavoRegionOval", kRegionOval, "An oval."},
                                                {"rktavoRegionBrokenline", kRegionBrokenline, "A broken line."},
                                                {"rktavoRegionPolygon", kRegionPolygon, "A polygon."},
                                                {"rktavoRegionFreeline", kRegionFreeline, "A freehand line."},
                                                {"rktavoRegionFreeregion", kRegionFreeregion, "A freehand region."},
                                                {"rktavoRegionAnnulus", kRegionAnnulus, "An annulus."},
                                                {"rktavoRegionRotatedRect", kRegionRotatedRect, "A rotated rectangle."},
                                            },
                                            "Shapes of regions.");

// Published with an interface id but no class id: clients get regions from a collection, through
// Item or the Add methods. Ids need not follow the order of the list, as SetRegion with 8 shows.
const automation::AutomationClass kRegionClass = automation::Interface<COleRkTavoRegion>(
    "RkTavoRegion", {.iid = kRegionIid, .interfaceName = "RkTavoRegion", .help = "Describes a region."},
    {
        Property(1, "XData", &COleRkTavoRegion::GetXData, &COleRkTavoRegion::SetXData, "",
                 "<strong>Obsolete</strong> Array of x-coordinates for the data points of the region."),
        Property(2, "YData", &COleRkTavoRegion::GetYData, &COleRkTavoRegion::SetYData, "",
                 "<strong>Obsolete</strong> Array of y-coordinates for the data points of the region."),
        Property(3, "Shape", &COleRkTavoRegion::GetShape, &COleRkTavoRegion::SetShape, "",
                 "The shape type of the region.")
            .Returns("RkTavoRegionShapes"),
        Method(8, "SetRegion", &COleRkTavoRegion::SetRegion,
               "Shape As RkTavoRegionShapes, XPointArray, YPointArray, [External]",
               "<strong>Obsolete</strong> Programmatically modifies many region properties with one method call."),
        Property(4, "External", &COleRkTavoRegion::GetExternal, &COleRkTavoRegion::SetExternal, "",
                 "Specifies whether the contour is external or internal."),
        Property(5, "PenColor", &COleRkTavoRegion::GetPenColor, &COleRkTavoRegion::SetPenColor, "",
                 "The color in which to display the region."),
        Property(6, "Visible", &COleRkTavoRegion::GetVisible, &COleRkTavoRegion::SetVisible, "",
                 "Specifies whether the viewer draws the region."),
        Property(7, "Active", &COleRkTavoRegion::GetActive, &COleRkTavoRegion::SetActive, "",
                 "Specifies whether to disable regions in an image from being processed by methods in the "
                 "RkTavoRegions object. "),
        Method(9, "Move", &COleRkTavoRegion::Move, "dx, dy",
               "Programmatically shifts a region horizontally or vertically."),
        Method(10, "GetBoundingRect", &COleRkTavoRegion::GetBoundingRect, "Left, Top, Width, Height",
               "<strong>Obsolete</strong>&#8212;Use    instead.Returns the bounding rectangle of the region."),
        Method(11, "GetBoundingRectangle", &COleRkTavoRegion::GetBoundingRectangle, "Rectangle As RkTavoRectangle",
               "Returns the bounding rectangle of the region."),
    });

// A class that clients can create themselves, hence the class id. Item has DISPID_VALUE, which
// makes it the default member, so a script can index the collection directly. The members common
// to collections come from kCollectionClass, named at the end.
const automation::AutomationClass kRegionsClass = automation::Creatable<COleRkTavoRegions>(
    "RkTavoRegions", {.clsid = kRegionsClsid, .iid = kRegionsIid, .help = "A collection of RkTavoRegion objects."},
    {
        Method(DISPID_VALUE, "Item", &COleCollection::Item, "Item", "Returns the specified object from the collection.")
            .Returns("RkTavoRegion"),
        Property(1, "DefaultRegionColor", &COleRkTavoRegions::GetDefaultRegionColor,
                 &COleRkTavoRegions::SetDefaultRegionColor, "",
                 "The default value of the PenColor property for new regions you add to the collection. "),
        Method(2, "Add", &COleRkTavoRegions::Add, "", "Adds an object to the collection and returns the new object.")
            .Returns("RkTavoRegion"),
        Method(3, "RegionsToMask", &RegionsToMaskObsolete, "DestImage As RkTavoImage, [UseModelImage], [FillValue]",
               "<strong>Obsolete</strong>&#8212;Use    instead.Transforms the specified Region objects into a mask."),
        Method(4, "MaskToRegions", &MaskToRegionsObsolete,
               "SourceImage As RkTavoImage, MaxPointsExceeded, [ExternalEdgesOnly], [MaxPoints]",
               "<strong>Obsolete</strong>&#8212;Use    instead.Transforms an image mask into regions of interest."),
        Method(5, "TransformRegions", &COleRkTavoRegions::TransformRegions, "X1, Y1, Angle1, X2, Y2, Angle2",
               "Obsolete - Use RkTavoVision.TransformRegions instead.Rotates and translates regions in the Regions "
               "collection. Use this method to transform an ROI from one coordinate system to another."),
        Method(7, "CopyTo", &COleRkTavoRegions::CopyTo, "DestRegions As RkTavoRegions",
               "Copies one regions collection into another."),
        Method(8, "AddAnnulus", &AddAnnulus, "Annulus As RkTavoAnnulus",
               "Adds an annulus region to the regions collection.")
            .Returns("RkTavoRegion"),
        Method(9, "AddLine", &AddLine, "Line As RkTavoLine", "Adds a line region to the regions collection.")
            .Returns("RkTavoRegion"),
        Method(10, "AddOval", &AddOval, "Oval As RkTavoOval", "Adds an oval region to the regions collection.")
            .Returns("RkTavoRegion"),
        Method(11, "AddPoint", &AddPoint, "Point As RkTavoPoint", "Adds a point region to the regions collection.")
            .Returns("RkTavoRegion"),
        Method(12, "AddRectangle", &AddRectangle, "Rectangle As RkTavoRectangle",
               "Adds a rectangle region to the regions collection.")
            .Returns("RkTavoRegion"),
        Method(13, "AddRotatedRectangle", &AddRotatedRectangle, "RotatedRectangle As RkTavoRotatedRectangle",
               "Adds a rotated rectangular region to the regions collection.")
            .Returns("RkTavoRegion"),
        Method(14, "AddBrokenline", &AddBrokenline, "Brokenline As RkTavoBrokenline",
               "Adds a Brokenline to the regions collection.")
            .Returns("RkTavoRegion"),
        Method(15, "AddPolygon", &AddPolygon, "Polygon As RkTavoPolygon", "Adds a polygon to the regions collection.")
            .Returns("RkTavoRegion"),
        Method(16, "AddFreeline", &AddFreeline, "Freeline As RkTavoFreeline",
               "Adds a Freeline to the regions collection.")
            .Returns("RkTavoRegion"),
        Method(17, "AddFreeregion", &AddFreeregion, "Freeregion As RkTavoFreeregion",
               "Adds a Freeregion to the regions collection.")
            .Returns("RkTavoRegion"),
        Method(18, "GetBoundingRectangle", &COleRkTavoRegions::GetBoundingRectangle, "Rectangle As RkTavoRectangle",
               "Gets the bounding rectangle of the regions of interest."),
        Method(19, "AddRegion", &COleRkTavoRegions::AddRegion, "Region As RkTavoRegion",
               "Adds a region that contains any type of shape to the regions collection.")
            .Returns("RkTavoRegion"),
    },
    &kCollectionClass);
