/*
 * Implements the collections of points, lines and arcs and the automation classes that expose
 * them. Each face creates its record array and sets the function that wraps single items, while
 * copying is shared in a common base. Only the points collection can belong to a region:
 * BeginWrite asks the region and unbinds the points, and EndWrite binds them again and reports the
 * change, so the two have to stay paired. Points can also be filled from, or read out into, two
 * parallel coordinate arrays.
 */
#include "vision/core/shapes/shape_collections.h"

#include <algorithm>

#include "vision/core/binding/vision_library.h"
#include "vision/core/control/create_method.h"
#include "vision/core/control/method_frame.h"
#include "vision/core/errors/vision_errors.h"
#include "vision/core/shapes/shape_faces.h"

using automation::Method;

// The three collections are creatable, while their common face is abstract because ProgId has no
// body there.
RK_IMPLEMENT_MODEL(CRkTavoPoints, CRkTavoRecordArray, "CRkTavoPoints")
RK_IMPLEMENT_MODEL(CRkTavoLines, CRkTavoRecordArray, "CRkTavoLines")
RK_IMPLEMENT_MODEL(CRkTavoArcs, CRkTavoRecordArray, "CRkTavoArcs")
RK_IMPLEMENT_ABSTRACT(COleRkTavoShapes, COleRkTavoObjects, "COleRkTavoShapes")
RK_IMPLEMENT_MODEL(COleRkTavoPoints, COleRkTavoShapes, "COleRkTavoPoints")
RK_IMPLEMENT_MODEL(COleRkTavoLines, COleRkTavoShapes, "COleRkTavoLines")
RK_IMPLEMENT_MODEL(COleRkTavoArcs, COleRkTavoShapes, "COleRkTavoArcs")

namespace {
// The static_cast holds because the array is created from the runtime class of the same Model.
template <class Model>
Model* NewShapeArray() {
    return static_cast<Model*>(CRkObjectArray::CreateObjectArray(
        RuntimeClassOf<Model>(), RuntimeClassOf<CRkTavoObjectsEditor>(), nullptr, nullptr));
}
}  // namespace

COleRkTavoPoints::COleRkTavoPoints() {
    SetObject(NewShapeArray<CRkTavoPoints>());
    // The wrapper turns one record's model into its face, so it has to match the model set on the
    // line before.
    SetWrapper(&COleRkTavoPoint::FindOrCreate);
}
COleRkTavoLines::COleRkTavoLines() {
    SetObject(NewShapeArray<CRkTavoLines>());
    SetWrapper(&COleRkTavoLine::FindOrCreate);
}
COleRkTavoArcs::COleRkTavoArcs() {
    SetObject(NewShapeArray<CRkTavoArcs>());
    SetWrapper(&COleRkTavoArc::FindOrCreate);
}

// Replaces the whole content. With x = {1, 2, 3} and y = {10, 20} the result is (1, 10), (2, 20),
// and the third x is ignored.
void CRkTavoPoints::SetFromCoordinateArrays(const VARIANT* x, const VARIANT* y) {
    CDataBuffer xs, ys;
    // Both inputs are converted to float before the write access opens, so a conversion that
    // throws leaves the points as they were.
    xs.SetFromVariant(VT_R4, x);
    ys.SetFromVariant(VT_R4, y);
    const long count = std::min(xs.GetCount(), ys.GetCount());
    const auto* xv = static_cast<const float*>(xs.AccessData());
    const auto* yv = static_cast<const float*>(ys.AccessData());
    {
        // The inner scope ends the write access before the two input buffers are released.
        ArrayDataAccess access(this);
        CheckHandleStatus(tavoPrivHandleResize(access.Get(), sizeof(TavoPoint), count));
        void* data = nullptr;
        tavoPrivHandleGetData(access.Get(), &data);
        auto* points = static_cast<TavoPoint*>(data);
        // Every slot is overwritten, so whatever the resize left in the records does not matter.
        for (long i = 0; i < count; ++i) points[i] = {xv[i], yv[i]};
    }
    xs.UnaccessData();
    ys.UnaccessData();
}

void CRkTavoPoints::CopyToIntegerPoints(TavoHandle* array) const {
    const long count = RecordCount();
    // The early return skips the resize too: an array that held 3 points from an earlier call
    // still holds them, so callers must check for an empty collection themselves.
    if (count == 0) return;
    CheckHandleStatus(tavoPrivHandleResize(array, sizeof(TavoIntegerPoint), count));
    void* data = nullptr;
    tavoPrivHandleGetData(array, &data);
    auto* to = static_cast<TavoIntegerPoint*>(data);
    for (long i = 0; i < count; ++i) {
        const auto* p = static_cast<const TavoPoint*>(RecordAt(i));
        to[i] = {static_cast<int32_t>(RoundFloatToLong(p->x)), static_cast<int32_t>(RoundFloatToLong(p->y))};
    }
}

// The pointer is stored first because BindItems reads it to choose between binding and clearing.
void CRkTavoPoints::SetRegion(CRkTavoContourOwner* region) {
    m_region = region;
    BindItems();
}

// Brings each existing item in line with m_region. Positions for which ItemAt gives no item are
// passed over.
void CRkTavoPoints::BindItems() {
    for (long i = 0; i < GetCount(); ++i)
        if (CRkTavoPoint* point = ItemAt(i)) {
            if (m_region)
                point->SetRegion(m_region);
            else
                point->ClearRegion();
        }
}

void CRkTavoPoints::BeginWrite() {
    // The refusal comes before any point is unbound, so a rejected change leaves the collection
    // and its bindings untouched.
    if (m_region && !m_region->CanModify()) RaiseVisionError(kErrorRegionBeingEdited);
    // The points that the change drops keep no pointer to the region, which may go before them; the
    // others are bound again at the end.
    for (long i = 0; m_region && i < GetCount(); ++i)
        if (CRkTavoPoint* point = ItemAt(i)) point->ClearRegion();
    CRkTavoObjects::BeginWrite();
}

// The order matters: the base finishes the write, then the items of the changed collection are
// bound, and the region is told last, when all points are bound to it again. If 4 points grew to
// 6, this is where the 2 new ones get their region.
void CRkTavoPoints::EndWrite() {
    CRkTavoObjects::EndWrite();
    BindItems();
    if (m_region) m_region->OnContourChanged(TRUE);
}

// The destination is looked up with this face's own runtime class, so source and target hold
// records of one kind and the raw data can be copied across.
void COleRkTavoShapes::CopyTo(IDispatch* destination) {
    auto* source = static_cast<CRkTavoRecordArray*>(GetObject(TRUE));
    COleDisp* target = ObjectFromDispatchArg(destination, GetRuntimeClass(), ProgId(), TRUE);
    auto* to = static_cast<CRkTavoRecordArray*>(target->GetObject(TRUE));
    // Copying a collection into itself is a no-op.
    if (to != source) to->CopyData(source->GetData());
}

// Returns the coordinates as two new float arrays with lower bound 0. The caller's variants are
// changed only after everything has succeeded.
void COleRkTavoPoints::GetCoords(VARIANT* x, VARIANT* y) {
    CRkTavoPoints& points = Shapes();
    const long count = points.GetCount();
    // Built directly: an empty collection gives arrays without elements.
    SAFEARRAY* xs = SafeArrayCreateVector(VT_R4, 0, static_cast<ULONG>(count));
    SAFEARRAY* ys = SafeArrayCreateVector(VT_R4, 0, static_cast<ULONG>(count));
    // Either allocation can fail alone, so the one that worked is destroyed before the exception.
    if (!xs || !ys) {
        if (xs) SafeArrayDestroy(xs);
        if (ys) SafeArrayDestroy(ys);
        ThrowMemoryException();
    }
    float* xv = nullptr;
    float* yv = nullptr;
    SafeArrayAccessData(xs, reinterpret_cast<void**>(&xv));
    SafeArrayAccessData(ys, reinterpret_cast<void**>(&yv));
    bool failed = false;
    for (long i = 0; i < count && !failed; ++i) {
        const TavoPoint* p = points.ItemAt(i)->GetData();
        // A point without data stops the loop; the error is raised further down, once the arrays
        // are unlocked and destroyed.
        failed = p == nullptr;
        if (p) {
            xv[i] = p->x;
            yv[i] = p->y;
        }
    }
    // The arrays must be unlocked first, because SafeArrayDestroy fails on a locked array.
    SafeArrayUnaccessData(xs);
    SafeArrayUnaccessData(ys);
    if (failed || !x || !y) {
        SafeArrayDestroy(xs);
        SafeArrayDestroy(ys);
        if (failed) RaiseCantAccessItem();
        RaiseError(kScodeInvalidArgument, kStrValueIsIllegal, -1);
    }
    // Old contents of the variant are released before it takes ownership of the new array.
    VariantClear(x);
    x->vt = VT_ARRAY | VT_R4;
    x->parray = xs;
    VariantClear(y);
    y->vt = VT_ARRAY | VT_R4;
    y->parray = ys;
}

namespace {

using automation::Guid;

// Has no members of its own and serves as the base of the three collection classes, linking them
// to the general objects class.
const automation::AutomationClass kShapesClass = automation::Interface<COleRkTavoShapes>(
    "RkTavoShapes", {.help = "What the points, lines and arcs collections share.", .hidden = true}, {},
    &kTavoObjectsClass);

}  // namespace

// DISPID_VALUE makes Item the default member, so a script can index the collection directly.
// CopyTo is listed per collection, with the same id 513, because its parameter names a different
// type each time.
const automation::AutomationClass kPointsClass = automation::Creatable<COleRkTavoPoints>(
    "RkTavoPoints",
    {.clsid = Guid(0x8D1D45C8, 0xDD5F, 0x49D0, 0xA4244F795D9FDA2Aull),
     .iid = Guid(0x7DB70CC6, 0x5EB2, 0x4444, 0xA5971C7883ACFE94ull),
     .help = "A collection of RkTavoPoint objects."},
    {
        Method(DISPID_VALUE, "Item", &COleCollection::Item, "Item", "Returns the specified object from the collection.")
            .Returns("RkTavoPoint"),
        Method(1, "Initialize", &COleRkTavoPoints::Initialize, "XPointArray, YPointArray",
               "Builds a points collection from an array of x-coordinates and an array of y-coordinates."),
        Method(2, "GetCoords", &COleRkTavoPoints::GetCoords, "XPointArray, YPointArray",
               "Gets the coordinates for all the points in this points collection."),
        Method(513, "CopyTo", &COleRkTavoShapes::CopyTo, "DestPoints As RkTavoPoints",
               "Copies all of the points from one points collection into another."),
    },
    &kShapesClass);

// Unlike points, lines have no Initialize or GetCoords, so they are filled item by item or through
// CopyTo.
const automation::AutomationClass kLinesClass = automation::Creatable<COleRkTavoLines>(
    "RkTavoLines",
    {.clsid = Guid(0x90A7FB49, 0x80B5, 0x46EC, 0xB5E6F35514F48E63ull),
     .iid = Guid(0x091C717B, 0x0F35, 0x491B, 0xA1AD95E222F28C10ull),
     .help = "A collection of RkTavoLine objects used to specify multiple lines."},
    {
        Method(DISPID_VALUE, "Item", &COleCollection::Item, "Item", "Returns the specified object from the collection.")
            .Returns("RkTavoLine"),
        Method(513, "CopyTo", &COleRkTavoShapes::CopyTo, "DestLines As RkTavoLines",
               "Copies the collection of one line into another."),
    },
    &kShapesClass);

const automation::AutomationClass kArcsClass = automation::Creatable<COleRkTavoArcs>(
    "RkTavoArcs",
    {.clsid = Guid(0x45C9BE66, 0xD2A8, 0x49F7, 0xBF5C04A37034D4A1ull),
     .iid = Guid(0xA3F06280, 0x735B, 0x4FDC, 0x9EF9916BCEFE0D4Dull),
     .help = "A collection of RkTavoArc objects used to specify multiple arcs."},
    {
        Method(DISPID_VALUE, "Item", &COleCollection::Item, "Item", "Returns the specified object from the collection.")
            .Returns("RkTavoArc"),
        Method(513, "CopyTo", &COleRkTavoShapes::CopyTo, "DestArcs As RkTavoArcs",
               "Copies one arcs collection into another."),
    },
    &kShapesClass);

namespace {

// Builds the face and fills it in one call. The control argument is unnamed because the new
// collection does not depend on it.
IDispatch* MakePoints(CTavoVisionCtrl&, const VARIANT* x, const VARIANT* y) {
    auto* face = new COleRkTavoPoints();
    // Asks for the interface without an extra reference, so the caller receives the face's first
    // one.
    IDispatch* result = face->GetIDispatch(false);
    try {
        face->Shapes().SetFromCoordinateArrays(x, y);
    } catch (...) {
        // When the arrays cannot be used, the half-built face is released here, as no caller will
        // ever get it, and the error goes on.
        result->Release();
        throw;
    }
    return result;
}

// These ids share the control's number space with the single shapes and the polylines; MakePoints
// takes 278, which lies between the Make methods of the single shapes.
const automation::MemberContribution kShapeCollectionMethods(
    kVisionControlName,
    {
        Method(199, "CreateRkTavoPoints", &CreateObjectMethod<COleRkTavoPoints>, "", "Creates an RkTavoPoints object.")
            .Returns("RkTavoPoints"),
        Method(200, "CreateRkTavoLines", &CreateObjectMethod<COleRkTavoLines>, "", "Creates an RkTavoLines object.")
            .Returns("RkTavoLines"),
        Method(286, "CreateRkTavoArcs", &CreateObjectMethod<COleRkTavoArcs>, "", "Creates an RkTavoArcs object.")
            .Returns("RkTavoArcs"),
        Method(278, "MakePoints", &MakePoints, "XPointArray, YPointArray",
               "Creates a points collection from arrays of coordinates.")
            .Returns("RkTavoPoints"),
    });

}  // namespace
