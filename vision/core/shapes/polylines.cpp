/*
 * Keeps the vertices of the polyline shapes as float records in one points collection per shape,
 * and converts them to and from library contours with whole-number coordinates. The shared base
 * does the vertex work, while each concrete shape adds only its region kind and its automation
 * face. In-place edits open an ArrayDataAccess on the collection, which is where the owning region
 * can refuse a change or hear of it, so a region set on the shape has to be passed on to the
 * collection as well. Scripts edit the same collection through the Points property.
 */
#include "vision/core/shapes/polylines.h"

#include <algorithm>
#include <vector>

#include "vision/core/binding/vision_library.h"
#include "vision/core/control/create_method.h"
#include "vision/core/control/method_frame.h"

// The base is registered as abstract because GetRegionShape and GetDispatch come from the four
// concrete shapes.
RK_IMPLEMENT_ABSTRACT_MODEL(CRkTavoPolyline, CRkTavoContour, "CRkTavoPolyline")
RK_IMPLEMENT_MODEL(CRkTavoBrokenline, CRkTavoPolyline, "CRkTavoBrokenline")
RK_IMPLEMENT_MODEL(CRkTavoPolygon, CRkTavoPolyline, "CRkTavoPolygon")
RK_IMPLEMENT_MODEL(CRkTavoFreeline, CRkTavoPolyline, "CRkTavoFreeline")
RK_IMPLEMENT_MODEL(CRkTavoFreeregion, CRkTavoPolyline, "CRkTavoFreeregion")
RK_IMPLEMENT_ABSTRACT(COleRkTavoPolyline, COleDisp, "COleRkTavoPolyline")

CRkTavoPolyline::CRkTavoPolyline()
    : m_points(static_cast<CRkTavoPoints*>(CRkObjectArray::CreateObjectArray(
          RuntimeClassOf<CRkTavoPoints>(), RuntimeClassOf<CRkTavoObjectsEditor>(), nullptr, nullptr))) {}

CRkTavoPolyline::~CRkTavoPolyline() {
    // The collection may outlive the shape when a Points face still holds it, so it has to drop
    // its uncounted region pointer before this reference is given up.
    m_points->SetRegion(nullptr);
    m_points->Release();
}

void CRkTavoPolyline::SetRegion(CRkTavoContourOwner* region) {
    CRkTavoContour::SetRegion(region);
    m_points->SetRegion(region);
}

void CRkTavoPolyline::ClearRegion() {
    CRkTavoContour::ClearRegion();
    // A null region also unbinds every point in the collection, not just the collection itself.
    m_points->SetRegion(nullptr);
}

void CRkTavoPolyline::Move(long dx, long dy) {
    // One access spans the whole loop, so the region is asked and told once per move and not once
    // per vertex.
    ArrayDataAccess access(m_points);
    for (long i = 0; i < m_points->RecordCount(); ++i) {
        auto* p = static_cast<TavoPoint*>(m_points->RecordAt(i));
        p->x += static_cast<float>(dx);
        p->y += static_cast<float>(dy);
    }
}

void CRkTavoPolyline::CopyTo(CRkTavoContour* target) {
    // A copy onto itself would hand the collection its own data as the source.
    if (target == this) return;
    // The cast is unchecked: the caller must pass a polyline. Only the pen colour and the vertices
    // are copied; the target keeps its own region and its own kind.
    auto* other = static_cast<CRkTavoPolyline*>(target);
    other->SetPenColor(GetPenColor());
    other->m_points->CopyData(m_points->GetData());
}

// The index wraps around the vertex count: with 4 vertices, index 4 moves vertex 0 and index 5
// moves vertex 1. An empty shape returns FALSE before the access is opened, so its region is not
// asked.
BOOL CRkTavoPolyline::MoveVertex(long x, long y, long index) {
    const long count = m_points->RecordCount();
    if (count == 0) return FALSE;
    ArrayDataAccess access(m_points);
    *static_cast<TavoPoint*>(m_points->RecordAt(index % count)) = {static_cast<float>(x), static_cast<float>(y)};
    return TRUE;
}

// Builds a new library contour that passes to the caller, or returns null when the library gives
// none. The vertices are only read, so no write access is opened and the region is not involved.
TavoContour* CRkTavoPolyline::CreateROIContour() {
    const long count = m_points->RecordCount();
    std::vector<TavoIntegerPoint> points(static_cast<size_t>(count));
    for (long i = 0; i < count; ++i) {
        const auto* p = static_cast<const TavoPoint*>(m_points->RecordAt(i));
        // Fractions are lost here: a vertex at (2.5, 7.2) goes out as (3, 7), and LoadFromROI
        // would bring it back as (3.0, 7.0).
        points[static_cast<size_t>(i)] = {static_cast<int32_t>(RoundFloatToLong(p->x)),
                                          static_cast<int32_t>(RoundFloatToLong(p->y))};
    }
    TavoContour* contour = tavoPrivCreateContour();
    if (!contour) return nullptr;
    tavoPrivSetContourColor(contour, GetPenColor());
    tavoPrivSetContourExternal(contour, IsExternal());
    // The region kind is the only thing that tells the four shapes apart in the contour.
    tavoPrivSetContourPoints(contour, RegionShapeToContourKind(GetRegionShape()), points.data(), count);
    return contour;
}

// Replaces all vertices with those of the contour and takes ownership of it: the caller must not
// use or free the contour afterwards.
void CRkTavoPolyline::LoadFromROI(TavoContour* contour) {
    // The vertices are read and the library contour freed before the write access, which the region
    // may refuse.
    const int32_t count = std::max(tavoPrivContourInfoGetPointCount(contour), 0);
    std::vector<int32_t> xs(static_cast<size_t>(count)), ys(static_cast<size_t>(count));
    if (count > 0) {
        tavoPrivContourInfoGetXCoordinates(contour, xs.data(), count);
        tavoPrivContourInfoGetYCoordinates(contour, ys.data(), count);
    }
    tavoPrivContourInfoFree(contour);
    ArrayDataAccess access(m_points);
    CheckHandleStatus(tavoPrivHandleResize(access.Get(), sizeof(TavoPoint), count));
    // The data pointer is fetched after the resize, since resizing may move the block.
    void* data = nullptr;
    tavoPrivHandleGetData(access.Get(), &data);
    for (int32_t i = 0; i < count; ++i)
        static_cast<TavoPoint*>(data)[i] = {static_cast<float>(xs[static_cast<size_t>(i)]),
                                            static_cast<float>(ys[static_cast<size_t>(i)])};
}

// ---- Faces ----

template <class M>
class COlePolylineFace : public COleRkTavoPolyline {
  public:
    // Each new face starts with a model of its own, so an object created by a script is usable
    // before it is tied to any region.
    COlePolylineFace() { SetObject(CreateObject<M>()); }
};

namespace {
using automation::Guid;
}  // namespace

// Hands out the shape's own collection and not a copy, so edits made through the returned object
// change this shape and pass through its region.
IDispatch* COleRkTavoPolyline::GetPoints() {
    auto* polyline = static_cast<CRkTavoPolyline*>(GetObject(TRUE));
    return COleRkTavoPoints::FindOrCreate(nullptr, polyline->Points(), nullptr);
}

// Defines all that one concrete shape needs for automation: the face class, the model's
// GetDispatch that pairs model and face, the creatable class with its Points property, and a
// Create method added to the vision control. The method name is joined from literals, so
// "RkTavoPolygon" gives "CreateRkTavoPolygon".
#define RK_POLYLINE_FACE(Model, Face, Name, Clsid, Iid, Help, PointsHelp, Dispid)                                     \
    class Face : public COlePolylineFace<Model> {                                                                     \
        RK_DECLARE_CLASS(Face)                                                                                        \
    };                                                                                                                \
    RK_IMPLEMENT_MODEL(Face, COleRkTavoPolyline, #Face)                                                               \
    IDispatch* Model::GetDispatch() {                                                                                 \
        return COleDisp::FindOrCreate(nullptr, this, RuntimeClassOf<Face>(), RuntimeClassOf<Model>(), nullptr);       \
    }                                                                                                                 \
    const automation::AutomationClass k##Face##Class = automation::Creatable<Face>(                                   \
        Name, {.clsid = Clsid, .iid = Iid, .help = Help},                                                             \
        {automation::ReadOnly(1, "Points", &COleRkTavoPolyline::GetPoints, "", PointsHelp).Returns("RkTavoPoints")}); \
    const automation::MemberContribution k##Face##Create(                                                             \
        kVisionControlName,                                                                                           \
        {automation::Method(Dispid, "Create" Name, &CreateObjectMethod<Face>, "", "Creates an " Name " object.")      \
             .Returns(Name)});

// The last argument is the dispatch id of the Create method on the vision control. It shares one
// number space with the methods that other shape sources add there, so 186 to 189 must stay
// unique.
RK_POLYLINE_FACE(CRkTavoBrokenline, COleRkTavoBrokenline, "RkTavoBrokenline",
                 Guid(0xA5BA6A4D, 0x1DFC, 0x4122, 0xA985EC1601341FB9ull),
                 Guid(0x57D96BA5, 0x2E92, 0x44E5, 0x8B375526821F9D16ull), "Contains the points of a broken line shape.",
                 "Points of the Brokenline shape.", 186)
RK_POLYLINE_FACE(CRkTavoPolygon, COleRkTavoPolygon, "RkTavoPolygon",
                 Guid(0xF5DA2675, 0xCA7A, 0x4287, 0xA8505A73D4A938FBull),
                 Guid(0x8A2CADD4, 0xAF5C, 0x4528, 0x92A0DB41ACF62CD2ull), "Contains the points of a polygon.",
                 "Points of the Polygon shape.", 187)
RK_POLYLINE_FACE(CRkTavoFreeline, COleRkTavoFreeline, "RkTavoFreeline",
                 Guid(0x2474BDF4, 0x02F4, 0x4DA2, 0x9CB8A00685079351ull),
                 Guid(0x00138652, 0xF71B, 0x44F1, 0xB4E80791ACD7B05Cull), "Describes a free-form line.",
                 "Points of the Freeline shape.", 188)
RK_POLYLINE_FACE(CRkTavoFreeregion, COleRkTavoFreeregion, "RkTavoFreeregion",
                 Guid(0xE7C18C8A, 0x2EE9, 0x47DC, 0x8AD2C2AA71C667A9ull),
                 Guid(0x10AEA05D, 0x6279, 0x4F90, 0x8C29487B6357C316ull), "Describes a free-form region.",
                 "Points of the Freeregion shape.", 189)
