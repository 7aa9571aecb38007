/*
 * Implements the shape models that clients reach through faces: setting them, moving them, and
 * carrying them to and from the library's contours. The data of a shape lies in one record, and
 * the sub-objects of composite shapes point into that record, so a write through either side is
 * seen by the other. Changes go through a StructDataAccess, which lets the shape's region refuse a
 * change or learn of it. Lines and centred shapes hand their region down to their sub-objects for
 * the same reason. Sub-objects are detached before the record goes away, since a client's face can
 * outlive the shape.
 */
#include "vision/core/shapes/shapes.h"

#include <cmath>

#include "vision/core/binding/vision_library.h"
#include "vision/core/control/method_frame.h"
#include "vision/core/errors/vision_errors.h"
#include "vision/core/images/image_model.h"
#include "vision/core/shapes/shape_faces.h"

RK_IMPLEMENT_MODEL(CRkTavoPoint, CRkTavoContour, "CRkTavoPoint")
RK_IMPLEMENT_MODEL(CRkTavoMaskOffsetPoint, CRkTavoPoint, "CRkTavoMaskOffsetPoint")
RK_IMPLEMENT_MODEL(CRkTavoLine, CRkTavoContour, "CRkTavoLine")
RK_IMPLEMENT_MODEL(CRkTavoRectangle, CRkTavoContour, "CRkTavoRectangle")
RK_IMPLEMENT_MODEL(CRkTavoOval, CRkTavoContour, "CRkTavoOval")
RK_IMPLEMENT_MODEL(CRkTavoRotatedRectangle, CRkTavoContour, "CRkTavoRotatedRectangle")
RK_IMPLEMENT_MODEL(CRkTavoAnnulus, CRkTavoContour, "CRkTavoAnnulus")
RK_IMPLEMENT_MODEL(CRkTavoArc, CRkTavoContour, "CRkTavoArc")

void RaiseCantAccessItem() {
    RaiseError(kScodeInvalidArgument, kStrCantAccessItem, -1);
    throw COleException(E_UNEXPECTED);  // not reached
}

void CheckNonNegativeSize(float value) {
    // Written as a negated comparison because a comparison with NaN is false, so NaN raises as
    // well; testing value < 0 would let it through. 0 and -0.0 pass, -0.5 raises.
    if (!(value >= 0)) RaiseError(kScodeInvalidArgument, kStrValueMustBeNonNegative, -1);
}

template <class S>
void CRkTavoShape<S>::RaiseRegionBeingEdited() {
    RaiseVisionError(kErrorRegionBeingEdited);
    throw COleException(E_UNEXPECTED);  // not reached
}

template <class S>
void CRkTavoShape<S>::tavoPrivContourInfoFreeOf(TavoContour* contour) {
    tavoPrivContourInfoFree(contour);
}

namespace {
// Most contour values are whole pixels while the records hold floats, so a shape that goes to a
// contour and back through ReadFromROI can lose its fractions.
long R(float value) { return RoundFloatToLong(value); }

// A sub-object may live on in a client's face, so it has to stop pointing into the parent's record
// and at the parent's region before either goes away.
template <class Sub>
void DetachSub(Sub* sub) {
    sub->Detach();
    sub->ClearRegion();
}
}  // namespace

// ---- Point ----

void CRkTavoPoint::Move(long dx, long dy) {
    StructDataAccess<TavoPoint> access(this);
    access->x += static_cast<float>(dx);
    access->y += static_cast<float>(dy);
}

TavoContour* CRkTavoPoint::CreateROIContour() {
    const TavoPoint& p = Data();
    return tavoPrivMakePointContour(GetPenColor(), IsExternal(), R(p.x), R(p.y));
}

void CRkTavoPoint::ReadFromROI(const TavoContour* contour) {
    StructDataAccess<TavoPoint> access(this);
    access->x = static_cast<float>(tavoPrivContourGetPointX(contour));
    access->y = static_cast<float>(tavoPrivContourGetPointY(contour));
}

void CRkTavoPoint::Initialize(float x, float y) {
    StructDataAccess<TavoPoint> access(this);
    *access = {x, y};
}

TavoIntegerPoint CRkTavoPoint::Rounded() {
    const TavoPoint& p = Data();
    return tavoMakePoint(R(p.x), R(p.y));
}

// The image gets the rounded offset first and the region is told second. Until SetImage is called
// m_image is null and only the second step runs.
void CRkTavoMaskOffsetPoint::EndWrite() {
    if (m_image) m_image->SetMaskOffset(Rounded());
    CRkTavoPoint::EndWrite();
}

// ---- Line ----

CRkTavoLine::CRkTavoLine() : m_start(CreateObject<CRkTavoPoint>()), m_end(CreateObject<CRkTavoPoint>()) {
    // Named with its class because a constructor does not dispatch to overrides of derived
    // classes. From here on both points view the line's record instead of data of their own.
    CRkTavoLine::AttachSubObjects();
}

CRkTavoLine::~CRkTavoLine() {
    // The points are detached while the record still exists and released afterwards; Release drops
    // only the line's own reference.
    CRkTavoLine::DetachSubObjects();
    m_start->Release();
    m_end->Release();
}

void CRkTavoLine::AttachSubObjects() {
    TavoLine& line = Data();
    m_start->AttachData(&line.start);
    m_end->AttachData(&line.end);
}

void CRkTavoLine::DetachSubObjects() {
    DetachSub(m_start);
    DetachSub(m_end);
    ClearRegion();
}

// Each end point asks its own region in BeginWrite, so without this a client could change the line
// through Start or End while the region is being edited, and the region would not be told.
void CRkTavoLine::SetRegion(CRkTavoContourOwner* region) {
    CRkTavoContour::SetRegion(region);
    m_start->SetRegion(region);
    m_end->SetRegion(region);
}

void CRkTavoLine::ClearRegion() {
    CRkTavoContour::ClearRegion();
    m_start->ClearRegion();
    m_end->ClearRegion();
}

BOOL CRkTavoLine::MoveVertex(long x, long y, long index) {
    StructDataAccess<TavoLine> access(this);
    // 0 is the start and 1 the end; another index gives FALSE and leaves both points as they were.
    if (index != 0 && index != 1) return FALSE;
    (index == 0 ? access->start : access->end) = {static_cast<float>(x), static_cast<float>(y)};
    return TRUE;
}

void CRkTavoLine::Move(long dx, long dy) {
    StructDataAccess<TavoLine> access(this);
    // Both ends are changed in the record under one access, so the region is told once; calling
    // Move on each point would open one access per point. With dx = 3 and dy = -2 a line (0,
    // 5)-(10, 5) becomes (3, 3)-(13, 3).
    for (TavoPoint* p : {&access->start, &access->end}) {
        p->x += static_cast<float>(dx);
        p->y += static_cast<float>(dy);
    }
}

TavoContour* CRkTavoLine::CreateROIContour() {
    const TavoLine& l = Data();
    return tavoPrivMakeLineContour(GetPenColor(), IsExternal(), R(l.start.x), R(l.start.y), R(l.end.x), R(l.end.y));
}

void CRkTavoLine::ReadFromROI(const TavoContour* contour) {
    StructDataAccess<TavoLine> access(this);
    access->start = {static_cast<float>(tavoPrivContourGetLineStartX(contour)),
                     static_cast<float>(tavoPrivContourGetLineStartY(contour))};
    access->end = {static_cast<float>(tavoPrivContourGetLineEndX(contour)),
                   static_cast<float>(tavoPrivContourGetLineEndY(contour))};
}

void CRkTavoLine::Initialize(float x1, float y1, float x2, float y2) {
    StructDataAccess<TavoLine> access(this);
    *access = {{x1, y1}, {x2, y2}};
}

// ---- Rectangle and oval ----

template <class S>
void CRkTavoBox<S>::Initialize(float left, float top, float width, float height) {
    // Both sizes are checked before the access opens, so a bad height does not leave a new width
    // behind.
    CheckNonNegativeSize(width);
    CheckNonNegativeSize(height);
    StructDataAccess<S> access(this);
    *access = {left, top, width, height};
}

template <class S>
void CRkTavoBox<S>::ReadFromROI(const TavoContour* contour) {
    StructDataAccess<S> access(this);
    // One body serves both classes; the virtual GetRegionShape tells which of the library's
    // getters fit the contour.
    if (this->GetRegionShape() == kRegionOval)
        *access = {static_cast<float>(tavoPrivContourGetOvalLeft(contour)),
                   static_cast<float>(tavoPrivContourGetOvalTop(contour)),
                   static_cast<float>(tavoPrivContourGetOvalWidth(contour)),
                   static_cast<float>(tavoPrivContourGetOvalHeight(contour))};
    else
        *access = {static_cast<float>(tavoPrivContourGetRectLeft(contour)),
                   static_cast<float>(tavoPrivContourGetRectTop(contour)),
                   static_cast<float>(tavoPrivContourGetRectWidth(contour)),
                   static_cast<float>(tavoPrivContourGetRectHeight(contour))};
}
template class CRkTavoBox<TavoRectangle>;

TavoContour* CRkTavoRectangle::CreateROIContour() {
    const TavoRectangle& r = Data();
    return tavoPrivMakeRectContour(GetPenColor(), IsExternal(), R(r.left), R(r.top), R(r.width), R(r.height));
}

void CRkTavoRectangle::ToRotatedRectangle(CRkTavoRotatedRectangle* target) {
    const TavoRectangle r = Data();
    // The rotated rectangle is kept by its centre: left 10, top 20, width 30 and height 40 give
    // the centre (25, 40) with angle 0.
    target->Initialize(r.left + r.width * 0.5f, r.top + r.height * 0.5f, r.width, r.height, 0);
}

TavoContour* CRkTavoOval::CreateROIContour() {
    const TavoOval& r = Data();
    return tavoPrivMakeOvalContour(GetPenColor(), IsExternal(), R(r.left), R(r.top), R(r.width), R(r.height));
}

// ---- Shapes with a centre ----

template <class S>
CRkTavoCentredShape<S>::CRkTavoCentredShape() : m_center(CreateObject<CRkTavoPoint>()) {
    m_center->AttachData(&this->Data().center);
}

template <class S>
CRkTavoCentredShape<S>::~CRkTavoCentredShape() {
    CRkTavoCentredShape::DetachSubObjects();
    m_center->Release();
}

template <class S>
void CRkTavoCentredShape<S>::DetachSubObjects() {
    DetachSub(m_center);
    this->ClearRegion();
}

template <class S>
void CRkTavoCentredShape<S>::SetRegion(CRkTavoContourOwner* region) {
    CRkTavoContour::SetRegion(region);
    m_center->SetRegion(region);
}

template <class S>
void CRkTavoCentredShape<S>::ClearRegion() {
    CRkTavoContour::ClearRegion();
    m_center->ClearRegion();
}
// The template's members are defined here and not in the header, so these instantiations provide
// them to other units.
template class CRkTavoCentredShape<TavoRotatedRectangle>;
template class CRkTavoCentredShape<TavoAnnulus>;

TavoContour* CRkTavoRotatedRectangle::CreateROIContour() {
    const TavoRotatedRectangle& r = Data();
    // The library makes the contour from its upper left corner, but the record holds the centre.
    // Centre (50, 40) with a size of 20 by 10 gives left 40 and top 35. The halves are subtracted
    // before rounding; the angle goes through unrounded.
    const float left = r.center.x - r.width * 0.5f;
    const float top = r.center.y - r.height * 0.5f;
    return tavoPrivMakeRotatedRectContour(GetPenColor(), IsExternal(), R(left), R(top), R(r.width), R(r.height),
                                          r.angle);
}

void CRkTavoRotatedRectangle::ReadFromROI(const TavoContour* contour) {
    StructDataAccess<TavoRotatedRectangle> access(this);
    *access = {{tavoPrivContourGetRotatedRectCenterX(contour), tavoPrivContourGetRotatedRectCenterY(contour)},
               static_cast<float>(tavoPrivContourGetRotatedRectWidth(contour)),
               static_cast<float>(tavoPrivContourGetRotatedRectHeight(contour)),
               static_cast<float>(tavoPrivContourGetRotatedRectAngle(contour))};
}

void CRkTavoRotatedRectangle::Initialize(float centerX, float centerY, float width, float height, float angle) {
    CheckNonNegativeSize(width);
    CheckNonNegativeSize(height);
    StructDataAccess<TavoRotatedRectangle> access(this);
    *access = {{centerX, centerY}, width, height, angle};
}

void CRkTavoRotatedRectangle::GetBoundingRectangle(CRkTavoRectangle* target) {
    StructDataAccess<TavoRectangle> access(target);
    tavoPrivGetRotatedRectBoundingRect(&Data(), access.Get());
    // A failure of the library call is picked up from the library's last error here.
    RaiseLastVisionError();
}

TavoContour* CRkTavoAnnulus::CreateROIContour() {
    const TavoAnnulus& a = Data();
    return tavoPrivMakeAnnulusContour(GetPenColor(), IsExternal(), R(a.center.x), R(a.center.y), R(a.innerRadius),
                                      R(a.outerRadius), a.startAngle, a.endAngle);
}

void CRkTavoAnnulus::ReadFromROI(const TavoContour* contour) {
    StructDataAccess<TavoAnnulus> access(this);
    *access = {{static_cast<float>(tavoPrivContourGetAnnulusCenterX(contour)),
                static_cast<float>(tavoPrivContourGetAnnulusCenterY(contour))},
               static_cast<float>(tavoPrivContourGetAnnulusInnerRadius(contour)),
               static_cast<float>(tavoPrivContourGetAnnulusOuterRadius(contour)),
               static_cast<float>(tavoPrivContourGetAnnulusStartAngle(contour)),
               static_cast<float>(tavoPrivContourGetAnnulusEndAngle(contour))};
}

void CRkTavoAnnulus::Initialize(float centerX, float centerY, float innerRadius, float outerRadius, float startAngle,
                                float endAngle) {
    CheckNonNegativeSize(innerRadius);
    CheckNonNegativeSize(outerRadius);
    StructDataAccess<TavoAnnulus> access(this);
    *access = {{centerX, centerY}, innerRadius, outerRadius, startAngle, endAngle};
}

// ---- Arc ----

CRkTavoArc::CRkTavoArc() : m_oval(CreateObject<CRkTavoOval>()) { m_oval->AttachData(&Data().oval); }

CRkTavoArc::~CRkTavoArc() {
    CRkTavoArc::DetachSubObjects();
    m_oval->Release();
}

void CRkTavoArc::DetachSubObjects() {
    DetachSub(m_oval);
    ClearRegion();
}

void CRkTavoArc::Move(long dx, long dy) {
    StructDataAccess<TavoArc> access(this);
    // Only the box moves; the angles do not depend on its position. The oval sub-object sees the
    // change at once because it views the same record.
    access->oval.left += static_cast<float>(dx);
    access->oval.top += static_cast<float>(dy);
}

void CRkTavoArc::Initialize(float left, float top, float width, float height, float startAngle, float endAngle) {
    StructDataAccess<TavoArc> access(this);
    *access = {{left, top, width, height}, startAngle, endAngle};
}

// ---- Faces of the models ----

IDispatch* CRkTavoPoint::GetDispatch() { return COleRkTavoPoint::FindOrCreate(nullptr, this, nullptr); }
// These look up the face of the model or make one, with no control and no extra object, and the
// caller gets one reference.
IDispatch* CRkTavoLine::GetDispatch() { return COleRkTavoLine::FindOrCreate(nullptr, this, nullptr); }
IDispatch* CRkTavoRectangle::GetDispatch() { return COleRkTavoRectangle::FindOrCreate(nullptr, this, nullptr); }
IDispatch* CRkTavoOval::GetDispatch() { return COleRkTavoOval::FindOrCreate(nullptr, this, nullptr); }
IDispatch* CRkTavoRotatedRectangle::GetDispatch() {
    return COleRkTavoRotatedRectangle::FindOrCreate(nullptr, this, nullptr);
}
IDispatch* CRkTavoAnnulus::GetDispatch() { return COleRkTavoAnnulus::FindOrCreate(nullptr, this, nullptr); }
IDispatch* CRkTavoArc::GetDispatch() { return nullptr; }
