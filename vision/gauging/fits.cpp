/*
 * Provides the result and option objects of line, circle and ellipse fits and of contour segments,
 * and describes them to Automation clients. Models whose record holds nested data keep sub-objects
 * for it: attaching points these at the parts of the current record, and detaching cuts the link
 * before the record or the model goes. The faces hand those sub-objects to clients as Automation
 * objects of their own. The line report differs, as its constructor makes its parts without
 * attaching them to a record. Nothing here computes a fit; the tables at the end bind names and
 * member numbers to fields and functions.
 */
#include "vision/gauging/fits.h"

#include <cstddef>

#include "vision/core/control/create_method.h"
#include "vision/core/records/record_fields.h"

using automation::Guid;
using automation::Method;
using automation::Property;
using automation::ReadOnly;

RK_IMPLEMENT_MODEL(CRkTavoLineEquation, CRkObject, "CRkTavoLineEquation")
RK_IMPLEMENT_MODEL(COleRkTavoLineEquation, COleDisp, "COleRkTavoLineEquation")
RK_IMPLEMENT_MODEL(CRkTavoFitLineReport, CRkObject, "CRkTavoFitLineReport")
RK_IMPLEMENT_MODEL(COleRkTavoFitLineReport, COleDisp, "COleRkTavoFitLineReport")
RK_IMPLEMENT_MODEL(CRkTavoFitCircleReport, CRkObject, "CRkTavoFitCircleReport")
RK_IMPLEMENT_MODEL(COleRkTavoFitCircleReport, COleDisp, "COleRkTavoFitCircleReport")
RK_IMPLEMENT_MODEL(CRkTavoFitEllipseReport, CRkObject, "CRkTavoFitEllipseReport")
RK_IMPLEMENT_MODEL(COleRkTavoFitEllipseReport, COleDisp, "COleRkTavoFitEllipseReport")
RK_IMPLEMENT_MODEL(CRkTavoFitOptions, CRkObject, "CRkTavoFitOptions")
RK_IMPLEMENT_MODEL(CRkTavoFitCircleOptions, CRkTavoFitOptions, "CRkTavoFitCircleOptions")
RK_IMPLEMENT_MODEL(CRkTavoFitEllipseOptions, CRkTavoFitOptions, "CRkTavoFitEllipseOptions")
RK_IMPLEMENT_MODEL(COleRkTavoFitCircleOptions, COleDisp, "COleRkTavoFitCircleOptions")
RK_IMPLEMENT_MODEL(COleRkTavoFitEllipseOptions, COleDisp, "COleRkTavoFitEllipseOptions")
RK_IMPLEMENT_MODEL(CRkTavoContourSegmentsReportItem, CRkObject, "CRkTavoContourSegmentsReportItem")
RK_IMPLEMENT_MODEL(COleRkTavoContourSegmentsReportItem, COleDisp, "COleRkTavoContourSegmentsReportItem")
RK_IMPLEMENT_MODEL(CRkTavoContourSegmentsReport, CRkTavoRecordArray, "CRkTavoContourSegmentsReport")
RK_IMPLEMENT_MODEL(COleRkTavoContourSegmentsReport, COleRkTavoObjects, "COleRkTavoContourSegmentsReport")

// Each of these records owns one array of points through a pointer.
template <>
const RecordLayout& LayoutOf<Priv_FitCircleReport>() {
    // The entry tells the record code where the pointer lies and how large one element is. Without
    // it a generic copy of sizeof bytes would copy the pointer and not the points.
    static const RecordLayout layout{sizeof(Priv_FitCircleReport),
                                     {{offsetof(Priv_FitCircleReport, pointsUsed), sizeof(TavoPoint), nullptr, true}}};
    return layout;
}
template <>
const RecordLayout& LayoutOf<Priv_FitEllipseReport>() {
    static const RecordLayout layout{sizeof(Priv_FitEllipseReport),
                                     {{offsetof(Priv_FitEllipseReport, pointsUsed), sizeof(TavoPoint), nullptr, true}}};
    return layout;
}
template <>
const RecordLayout& LayoutOf<Priv_ContourSegmentsReport>() {
    static const RecordLayout layout{
        sizeof(Priv_ContourSegmentsReport),
        {{offsetof(Priv_ContourSegmentsReport, points), sizeof(TavoPoint), nullptr, true}}};
    return layout;
}

// ---- Line fit ----

IDispatch* COleRkTavoLineEquation::FindOrCreate(CRkModelHost* control, CRkObject* model, CRkObject* extra) {
    return COleDisp::FindOrCreate(control, model, RuntimeClassOf<COleRkTavoLineEquation>(),
                                  RuntimeClassOf<CRkTavoLineEquation>(), extra);
}

// The report makes its three parts itself and holds one reference to each until the destructor.
// They are not tied to a record here, so the constructor has nothing to attach.
CRkTavoFitLineReport::CRkTavoFitLineReport()
    : m_segment(CreateObject<CRkTavoLine>()),
      m_equation(CreateObject<CRkTavoLineEquation>()),
      m_pointsUsed(NewRecordCollection<CRkTavoPoints>()) {}

CRkTavoFitLineReport::~CRkTavoFitLineReport() {
    m_pointsUsed->Release();
    m_equation->Release();
    m_segment->Release();
}

// Wraps the report's own line and copies nothing, so a client that changes the line changes the
// report. The equation and points getters work the same way.
IDispatch* COleRkTavoFitLineReport::GetLineSegment() {
    return COleRkTavoLine::FindOrCreate(nullptr, Report().LineSegment(), nullptr);
}
IDispatch* COleRkTavoFitLineReport::GetLineEquation() {
    return COleRkTavoLineEquation::FindOrCreate(nullptr, Report().LineEquation(), nullptr);
}
IDispatch* COleRkTavoFitLineReport::GetPointsUsed() {
    return COleRkTavoPoints::FindOrCreate(nullptr, Report().PointsUsed(), nullptr);
}

// ---- Circle and ellipse fits ----

CRkTavoFitCircleReport::CRkTavoFitCircleReport()
    : m_center(CreateObject<CRkTavoPoint>()), m_pointsUsed(NewRecordCollection<CRkTavoPoints>()) {
    // Attached here because a virtual call made while the base class is constructed would not
    // reach this class's override. From this constructor the call runs this class's version.
    AttachSubObjects();
}

CRkTavoFitCircleReport::~CRkTavoFitCircleReport() {
    // Detaching comes first because a client may still hold the centre or the points after the
    // references below are dropped, and they must not point into a record that is about to go.
    DetachSubObjects();
    m_pointsUsed->Release();
    m_center->Release();
}

void CRkTavoFitCircleReport::AttachSubObjects() {
    // A report without a record leaves its parts as they are; Data() is not touched in that case.
    if (!GetData()) return;
    // The centre lies inside the record, so its address is taken and the point object reads and
    // writes the record in place.
    m_center->AttachData(&Data().center);
    // The record holds a pointer to the points array, so the pointer itself is passed. The link is
    // to the array and not to the field: if the field is given another array, the parts must be
    // attached again.
    m_pointsUsed->AttachData(Data().pointsUsed);
}

// Has to run before the record is replaced or freed. The collection is unlinked by attaching null,
// the point by Detach.
void CRkTavoFitCircleReport::DetachSubObjects() {
    m_center->Detach();
    m_pointsUsed->AttachData(nullptr);
}

CRkTavoFitEllipseReport::CRkTavoFitEllipseReport()
    : m_center(CreateObject<CRkTavoPoint>()),
      m_majorAxis(CreateObject<CRkTavoLine>()),
      m_minorAxis(CreateObject<CRkTavoLine>()),
      m_pointsUsed(NewRecordCollection<CRkTavoPoints>()) {
    AttachSubObjects();
}

CRkTavoFitEllipseReport::~CRkTavoFitEllipseReport() {
    // The base class, which supplies Data(), is destroyed after this body, so the parts are cut
    // off while the record is still there.
    DetachSubObjects();
    m_pointsUsed->Release();
    m_minorAxis->Release();
    m_majorAxis->Release();
    m_center->Release();
}

void CRkTavoFitEllipseReport::AttachSubObjects() {
    if (!GetData()) return;
    m_center->AttachData(&Data().center);
    // Each axis is a whole line stored in the record, so one line object covers both its end
    // points. Changing an end point through it changes the record but leaves area and perimeter as
    // they were.
    m_majorAxis->AttachData(&Data().majorAxis);
    m_minorAxis->AttachData(&Data().minorAxis);
    m_pointsUsed->AttachData(Data().pointsUsed);
}

// Mirrors AttachSubObjects part by part; a part added to one has to be added to the other, or it
// would keep pointing at the old record.
void CRkTavoFitEllipseReport::DetachSubObjects() {
    m_center->Detach();
    m_majorAxis->Detach();
    m_minorAxis->Detach();
    m_pointsUsed->AttachData(nullptr);
}

namespace {
// The score counts in thousandths of the points, so 500 asks for half of them: with 40 points a
// valid fit uses 20.
constexpr double kDefaultFitMinimumScore = 500.0;
// Read as a distance in pixels; with outlier rejection on, a point 2.5 from the fit stays and one
// 3.5 away is an outlier.
constexpr double kDefaultFitPixelRadius = 3.0;
constexpr int32_t kDefaultCircleFitIterations = 500;
constexpr int32_t kDefaultEllipseFitIterations = 2000;
}  // namespace

// Replaces the whole record, so it belongs in construction and would discard a client's settings
// later. The leading 0 turns outlier rejection off, so the radius and the limit matter once a
// client switches it on.
void CRkTavoFitOptions::WriteDefaults(int32_t maximumIterations) {
    StructDataAccess<Priv_FitOptions> access(this);
    *access = {0, kDefaultFitMinimumScore, kDefaultFitPixelRadius, maximumIterations};
}

// The defaults of circle and ellipse options differ in the limit alone: 500 rounds for a circle
// and 2000 for an ellipse.
CRkTavoFitCircleOptions::CRkTavoFitCircleOptions() { WriteDefaults(kDefaultCircleFitIterations); }
CRkTavoFitEllipseOptions::CRkTavoFitEllipseOptions() { WriteDefaults(kDefaultEllipseFitIterations); }

// ---- Contour segments ----

CRkTavoContourSegmentsReportItem::CRkTavoContourSegmentsReportItem() : m_points(NewRecordCollection<CRkTavoPoints>()) {
    AttachSubObjects();
}

CRkTavoContourSegmentsReportItem::~CRkTavoContourSegmentsReportItem() {
    DetachSubObjects();
    m_points->Release();
}

void CRkTavoContourSegmentsReportItem::AttachSubObjects() {
    if (GetData()) m_points->AttachData(Data().points);
}

void CRkTavoContourSegmentsReportItem::DetachSubObjects() { m_points->AttachData(nullptr); }

// Also the wrapper of the segments report, which uses it for its elements; the signature must
// therefore stay as SetWrapper takes it.
IDispatch* COleRkTavoContourSegmentsReportItem::FindOrCreate(CRkModelHost* control, CRkObject* model,
                                                             CRkObject* extra) {
    return COleDisp::FindOrCreate(control, model, RuntimeClassOf<COleRkTavoContourSegmentsReportItem>(),
                                  RuntimeClassOf<CRkTavoContourSegmentsReportItem>(), extra);
}

COleRkTavoContourSegmentsReport::COleRkTavoContourSegmentsReport() {
    SetObject(NewRecordCollection<CRkTavoContourSegmentsReport>());
    // The function turns an element's model into the RkTavoContourSegmentsReportItem that Item is
    // described as returning.
    SetWrapper(&COleRkTavoContourSegmentsReportItem::FindOrCreate);
}

// ---- Descriptions ----

namespace {

using LE = COleRkTavoLineEquation;
using CircleFace = COleRkTavoFitCircleReport;
using EllipseFace = COleRkTavoFitEllipseReport;
using CircleOptions = COleRkTavoFitCircleOptions;
using EllipseOptions = COleRkTavoFitEllipseOptions;
using SegmentFace = COleRkTavoContourSegmentsReportItem;

// The coefficients of a line are not unique in this form: 1, 0, -5 and 2, 0, -10 both describe the
// line x = 5. The members are plain fields, so setting one does not adjust the others.
const automation::AutomationClass kLineEquationClass =
    automation::Creatable<LE>("RkTavoLineEquation",
                              {.clsid = Guid(0x8A69629E, 0x55E5, 0x49AC, 0x87A8C12E984B63F8ull),
                               .iid = Guid(0xAA054033, 0x5877, 0x4C0B, 0x83C6D438C7BE562Eull),
                               .help = "A line in normal form: A x + B y + C = 0."},
                              {
                                  RecordField<LE, &TavoLineEquation::a>(1, "A", "Coefficient of x."),
                                  RecordField<LE, &TavoLineEquation::b>(2, "B", "Coefficient of y."),
                                  RecordField<LE, &TavoLineEquation::c>(3, "C", "Constant term."),
                              });

// The three parts are read-only as members, so a client cannot swap the object but can change what
// is in it. Residual and ValidFit can be set and go through the face's functions.
const automation::AutomationClass kFitLineReportClass = automation::Creatable<COleRkTavoFitLineReport>(
    "RkTavoFitLineReport",
    {.clsid = Guid(0xC7C40032, 0x69FF, 0x4285, 0xABAF9E3A62B3DE71ull),
     .iid = Guid(0xF6CBF4D4, 0x0182, 0x4011, 0xA69EF244C28797D0ull),
     .help = "The result of a line fit."},
    {
        ReadOnly(1, "LineSegment", &COleRkTavoFitLineReport::GetLineSegment, "",
                 "The fitted segment, between the points used that lie farthest apart along it.")
            .Returns("RkTavoLine"),
        ReadOnly(2, "LineEquation", &COleRkTavoFitLineReport::GetLineEquation, "", "The equation of the fitted line.")
            .Returns("RkTavoLineEquation"),
        ReadOnly(3, "PointsUsed", &COleRkTavoFitLineReport::GetPointsUsed, "", "The input points the fit used.")
            .Returns("RkTavoPoints"),
        Property(4, "Residual", &COleRkTavoFitLineReport::GetResidual, &COleRkTavoFitLineReport::SetResidual, "",
                 "Root mean square distance of the points used from the line."),
        Property(5, "ValidFit", &COleRkTavoFitLineReport::GetValidFit, &COleRkTavoFitLineReport::SetValidFit, "",
                 "True when the fit used enough of the points."),
    });

// Radius, area and perimeter are separate stored fields and none is computed from another on
// reading, so whatever fills the record has to keep them consistent.
const automation::AutomationClass kFitCircleReportClass = automation::Creatable<CircleFace>(
    "RkTavoFitCircleReport",
    {.clsid = Guid(0x47148816, 0x7BAE, 0x4EA6, 0xAC1336CD161F3A16ull),
     .iid = Guid(0xE80D3CBA, 0x9049, 0x4CCB, 0x830F683D40BD8AB6ull),
     .help = "The result of a circle fit."},
    {
        ReadOnly(1, "Center", &CircleFace::GetCenter, "", "Centre of the circle.").Returns("RkTavoPoint"),
        RecordField<CircleFace, &Priv_FitCircleReport::radius>(2, "Radius", "Radius of the circle."),
        RecordField<CircleFace, &Priv_FitCircleReport::area>(3, "Area", "Area of the circle."),
        RecordField<CircleFace, &Priv_FitCircleReport::perimeter>(4, "Perimeter", "Perimeter of the circle."),
        RecordField<CircleFace, &Priv_FitCircleReport::residual>(
            5, "Residual", "Root mean square distance of the points used from the circle."),
        RecordBool<CircleFace, &Priv_FitCircleReport::validFit>(6, "ValidFit",
                                                                "True when the fit used enough of the points."),
        ReadOnly(7, "PointsUsed", &CircleFace::GetPointsUsed, "", "The points the fit used.").Returns("RkTavoPoints"),
    });

// Member numbers belong to each interface: Area is 2 here and 3 on the circle report, which has
// Radius at 2. Code that calls by number cannot treat the two reports alike.
const automation::AutomationClass kFitEllipseReportClass = automation::Creatable<EllipseFace>(
    "RkTavoFitEllipseReport",
    {.clsid = Guid(0x2FDDE938, 0xF33A, 0x4226, 0xA3860921B71537A6ull),
     .iid = Guid(0x78B1AA9E, 0x9745, 0x4970, 0x84679BDD66B3C875ull),
     .help = "The result of an ellipse fit."},
    {
        ReadOnly(1, "Center", &EllipseFace::GetCenter, "", "Centre of the ellipse.").Returns("RkTavoPoint"),
        RecordField<EllipseFace, &Priv_FitEllipseReport::area>(2, "Area", "Area of the ellipse."),
        RecordField<EllipseFace, &Priv_FitEllipseReport::perimeter>(3, "Perimeter", "Perimeter of the ellipse."),
        ReadOnly(4, "MajorAxis", &EllipseFace::GetMajorAxis, "", "The major axis, across the whole ellipse.")
            .Returns("RkTavoLine"),
        ReadOnly(5, "MinorAxis", &EllipseFace::GetMinorAxis, "", "The minor axis, across the whole ellipse.")
            .Returns("RkTavoLine"),
        RecordField<EllipseFace, &Priv_FitEllipseReport::residual>(
            6, "Residual", "Root mean square of the points' distances from the ellipse."),
        RecordBool<EllipseFace, &Priv_FitEllipseReport::validFit>(7, "ValidFit",
                                                                  "True when the fit used enough of the points."),
        ReadOnly(8, "PointsUsed", &EllipseFace::GetPointsUsed, "", "The points the fit used.").Returns("RkTavoPoints"),
    });

// The circle and ellipse options have the same fields.
#define RK_FIT_OPTION_MEMBERS(Face)                                                                                    \
    RecordBool<Face, &Priv_FitOptions::rejectOutliers>(1, "RejectOutliers",                                            \
                                                       "Whether points far from the fit are left out."),               \
        RecordField<Face, &Priv_FitOptions::minimumScore>(2, "MinScore",                                               \
                                                          "Share of the points, from 0 to 1000, a valid fit uses."),   \
        RecordField<Face, &Priv_FitOptions::pixelRadius>(3, "PixelRadius",                                             \
                                                         "Distance from the fit beyond which a point is an outlier."), \
        RecordField<Face, &Priv_FitOptions::maximumIterations>(4, "MaxIterations",                                     \
                                                               "Most rounds of outlier rejection.")

// The macro takes the face class because each member is a template instance for one face, so the
// same field list has to be expanded once for each options class.
const automation::AutomationClass kFitCircleOptionsClass =
    automation::Creatable<CircleOptions>("RkTavoFitCircleOptions",
                                         {.clsid = Guid(0x830F2C9C, 0x6664, 0x46DE, 0x9EA5B2A35E1AE1E4ull),
                                          .iid = Guid(0x782150CF, 0x218C, 0x4FB4, 0x9DC391A9FCF703D2ull),
                                          .interfaceName = "_RkTavoFitCircleOptions",
                                          .help = "How a circle is fitted."},
                                         {RK_FIT_OPTION_MEMBERS(CircleOptions)});

// Numbers 1 to 4 mean the same fields as in the circle options, and a member added to the macro
// appears in both classes.
const automation::AutomationClass kFitEllipseOptionsClass =
    automation::Creatable<EllipseOptions>("RkTavoFitEllipseOptions",
                                          {.clsid = Guid(0x9988331B, 0xA409, 0x4474, 0x834218F886FE2939ull),
                                           .iid = Guid(0x54C94EC0, 0x2FB7, 0x428B, 0x8557CAE68539BBD5ull),
                                           .interfaceName = "_RkTavoFitEllipseOptions",
                                           .help = "How an ellipse is fitted."},
                                          {RK_FIT_OPTION_MEMBERS(EllipseOptions)});
#undef RK_FIT_OPTION_MEMBERS

// No class identifier is given, so clients obtain segments from a report and do not create them.
const automation::AutomationClass kContourSegmentClass = automation::Interface<SegmentFace>(
    "RkTavoContourSegmentsReportItem",
    {.iid = Guid(0xD891041C, 0x564E, 0x4858, 0x86AE8CBE556F4505ull), .help = "One contour segment of an image."},
    {
        RecordBool<SegmentFace, &Priv_ContourSegmentsReport::isOpen>(1, "IsOpen", "True for a segment with two ends."),
        RecordField<SegmentFace, &Priv_ContourSegmentsReport::weight>(
            2, "Weight", "Mean edge strength along the segment, in grey levels."),
        ReadOnly(3, "Points", &SegmentFace::GetPoints, "", "The points of the segment.").Returns("RkTavoPoints"),
    });

const automation::AutomationClass kContourSegmentsClass = automation::Creatable<COleRkTavoContourSegmentsReport>(
    "RkTavoContourSegmentsReport",
    {.clsid = Guid(0x60DAC4BC, 0x5251, 0x480E, 0x80DD8190AD795A46ull),
     .iid = Guid(0x936C1C34, 0x4168, 0x4A3B, 0x87A04EB2114F5207ull),
     .interfaceName = "_RkTavoContourSegmentsReport",
     .help = "The contour segments of an image."},
    {
        Method(DISPID_VALUE, "Item", &COleCollection::Item, "Item", "Returns the specified object from the collection.")
            .Returns("RkTavoContourSegmentsReportItem"),
    },
    &kTavoObjectsClass);

// Each entry joins a member number of the control to a create function for one face class.
// Compiled clients may have stored the numbers, so a new entry needs a free number and the old
// ones stay.
const automation::MemberContribution kFitCreateMethods(
    kVisionControlName,
    {
        Method(220, "CreateRkTavoLineEquation", &CreateObjectMethod<LE>, "", "Creates an RkTavoLineEquation object.")
            .Returns("RkTavoLineEquation"),
        Method(221, "CreateRkTavoFitLineReport", &CreateObjectMethod<COleRkTavoFitLineReport>, "",
               "Creates an RkTavoFitLineReport object.")
            .Returns("RkTavoFitLineReport"),
        Method(222, "CreateRkTavoFitCircleReport", &CreateObjectMethod<CircleFace>, "",
               "Creates an RkTavoFitCircleReport object.")
            .Returns("RkTavoFitCircleReport"),
        Method(223, "CreateRkTavoFitEllipseReport", &CreateObjectMethod<EllipseFace>, "",
               "Creates an RkTavoFitEllipseReport object.")
            .Returns("RkTavoFitEllipseReport"),
        Method(291, "CreateRkTavoFitCircleOptions", &CreateObjectMethod<CircleOptions>, "",
               "Creates an RkTavoFitCircleOptions object.")
            .Returns("RkTavoFitCircleOptions"),
        Method(293, "CreateRkTavoFitEllipseOptions", &CreateObjectMethod<EllipseOptions>, "",
               "Creates an RkTavoFitEllipseOptions object.")
            .Returns("RkTavoFitEllipseOptions"),
        Method(173, "CreateRkTavoContourSegmentsReport", &CreateObjectMethod<COleRkTavoContourSegmentsReport>, "",
               "Creates an RkTavoContourSegmentsReport object.")
            .Returns("RkTavoContourSegmentsReport"),
    });

}  // namespace
