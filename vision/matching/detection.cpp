/*
 * Lets automation clients find circles, ellipses, lines and rectangles in an image. A client
 * creates shape detection options, a descriptor with size limits and a report, then calls the
 * detection method for the shape. The four methods share one template, Detect, which unpacks the
 * arguments, builds an optional region descriptor, has the library write its results into the
 * report's array and passes the status to the control's Finish. Options and rectangle items expose
 * parts of their records through child objects, which are attached after creation and detached
 * before the record goes. The tables at the end publish the classes and methods.
 */
#include "vision/matching/detection.h"

#include <cstddef>

#include "framework/automation/variant.h"
#include "framework/errors/errors.h"
#include "vision/core/binding/vision_library.h"
#include "vision/core/control/create_method.h"
#include "vision/core/control/method_frame.h"
#include "vision/core/records/record_fields.h"
#include "vision/core/regions/regions.h"

using automation::Guid;
using automation::Method;
using automation::ReadOnly;

// ObjectFromDispatchArg and FindOrCreate are given classes through RuntimeClassOf, so each model
// and face needs its entry here. The reports name CRkTavoRecordArray and COleRkTavoObjects as
// their bases instead of the plain CRkObject and COleDisp.
RK_IMPLEMENT_MODEL(CRkTavoShapeDetectionOptions, CRkObject, "CRkTavoShapeDetectionOptions")
RK_IMPLEMENT_MODEL(COleRkTavoShapeDetectionOptions, COleDisp, "COleRkTavoShapeDetectionOptions")
RK_IMPLEMENT_MODEL(CRkTavoCircleDescriptor, CRkObject, "CRkTavoCircleDescriptor")
RK_IMPLEMENT_MODEL(COleRkTavoCircleDescriptor, COleDisp, "COleRkTavoCircleDescriptor")
RK_IMPLEMENT_MODEL(CRkTavoEllipseDescriptor, CRkObject, "CRkTavoEllipseDescriptor")
RK_IMPLEMENT_MODEL(COleRkTavoEllipseDescriptor, COleDisp, "COleRkTavoEllipseDescriptor")
RK_IMPLEMENT_MODEL(CRkTavoLineDescriptor, CRkObject, "CRkTavoLineDescriptor")
RK_IMPLEMENT_MODEL(COleRkTavoLineDescriptor, COleDisp, "COleRkTavoLineDescriptor")
RK_IMPLEMENT_MODEL(CRkTavoRectangleDescriptor, CRkObject, "CRkTavoRectangleDescriptor")
RK_IMPLEMENT_MODEL(COleRkTavoRectangleDescriptor, COleDisp, "COleRkTavoRectangleDescriptor")
RK_IMPLEMENT_MODEL(CRkTavoCircleMatchReportItem, CRkObject, "CRkTavoCircleMatchReportItem")
RK_IMPLEMENT_MODEL(CRkTavoEllipseMatchReportItem, CRkObject, "CRkTavoEllipseMatchReportItem")
RK_IMPLEMENT_MODEL(CRkTavoLineMatchReportItem, CRkObject, "CRkTavoLineMatchReportItem")
RK_IMPLEMENT_MODEL(CRkTavoRectangleMatchReportItem, CRkObject, "CRkTavoRectangleMatchReportItem")
RK_IMPLEMENT_MODEL(COleRkTavoCircleMatchReportItem, COleDisp, "COleRkTavoCircleMatchReportItem")
RK_IMPLEMENT_MODEL(COleRkTavoEllipseMatchReportItem, COleDisp, "COleRkTavoEllipseMatchReportItem")
RK_IMPLEMENT_MODEL(COleRkTavoLineMatchReportItem, COleDisp, "COleRkTavoLineMatchReportItem")
RK_IMPLEMENT_MODEL(COleRkTavoRectangleMatchReportItem, COleDisp, "COleRkTavoRectangleMatchReportItem")
RK_IMPLEMENT_MODEL(CRkTavoCircleMatchReport, CRkTavoRecordArray, "CRkTavoCircleMatchReport")
RK_IMPLEMENT_MODEL(CRkTavoEllipseMatchReport, CRkTavoRecordArray, "CRkTavoEllipseMatchReport")
RK_IMPLEMENT_MODEL(CRkTavoLineMatchReport, CRkTavoRecordArray, "CRkTavoLineMatchReport")
RK_IMPLEMENT_MODEL(CRkTavoRectangleMatchReport, CRkTavoRecordArray, "CRkTavoRectangleMatchReport")
RK_IMPLEMENT_MODEL(COleRkTavoCircleMatchReport, COleRkTavoObjects, "COleRkTavoCircleMatchReport")
RK_IMPLEMENT_MODEL(COleRkTavoEllipseMatchReport, COleRkTavoObjects, "COleRkTavoEllipseMatchReport")
RK_IMPLEMENT_MODEL(COleRkTavoLineMatchReport, COleRkTavoObjects, "COleRkTavoLineMatchReport")
RK_IMPLEMENT_MODEL(COleRkTavoRectangleMatchReport, COleRkTavoObjects, "COleRkTavoRectangleMatchReport")

// A new region descriptor of the optional regions, or null without them.
TavoROI* RegionsROI(Optional regions) {
    // Null is a valid result and travels on to the library call as its region argument. It arises
    // only from a missing argument; one that is present but holds no object raises a type
    // mismatch.
    if (regions.IsMissing()) return nullptr;
    if (!IsVariantDispatch(regions.Get())) ThrowOleException(DISP_E_TYPEMISMATCH);
    // The descriptor is built anew on each call and belongs to the caller; Detect puts it into a
    // ScopedROI at once.
    return static_cast<COleRkTavoRegions*>(
               ObjectFromVariantArg(regions.Get(), RuntimeClassOf<COleRkTavoRegions>(), "RkTavoRegions", TRUE))
        ->Regions()
        .BuildROI();
}

namespace {
// The scale range is in per cent, so 75 to 125 admits shapes from three quarters to five quarters
// of the nominal size. The score counts out of 1000. Nothing is set for curveOptions, which is
// described by a layout of its own.
void DetectionDefaults(void* record) {
    auto* r = static_cast<Priv_ShapeDetectionOptions*>(record);
    r->matchMode = 1;
    r->scaleRange = {75.0f, 125.0f};
    r->minimumMatchScore = 800.0;
}
}  // namespace

template <>
const RecordLayout& LayoutOf<Priv_ShapeDetectionOptions>() {
    // The entries are, in order, the record's size, its library arrays, the routine for its
    // defaults and its nested records. scaleRange appears in none of the lists because it is
    // embedded in the record and needs no storage of its own, while angleRanges and curveOptions
    // lead to separate storage.
    static const RecordLayout layout{
        sizeof(Priv_ShapeDetectionOptions),
        {{offsetof(Priv_ShapeDetectionOptions, angleRanges), sizeof(TavoRange), nullptr, true}},
        &DetectionDefaults,
        {{offsetof(Priv_ShapeDetectionOptions, curveOptions), &LayoutOf<Priv_CurveOptions>()}}};
    return layout;
}
template <>
const RecordLayout& LayoutOf<Priv_RectangleMatchReportItem>() {
    // corners is a library array and has to be listed by offset and element size. No routine for
    // defaults is given.
    static const RecordLayout layout{
        sizeof(Priv_RectangleMatchReportItem),
        {{offsetof(Priv_RectangleMatchReportItem, corners), sizeof(TavoPoint), nullptr, true}}};
    return layout;
}

CRkTavoShapeDetectionOptions::CRkTavoShapeDetectionOptions()
    : m_scale(CreateObject<CRkTavoRange>()),
      m_ranges(NewRecordCollection<CRkTavoRanges>()),
      m_curves(CreateObject<CRkTavoCurveOptions>()) {
    // This runs in the constructor's body because the children exist only after the initialisers
    // have finished.
    AttachSubObjects();
}

CRkTavoShapeDetectionOptions::~CRkTavoShapeDetectionOptions() {
    // The children are detached first, since a client may still hold one of them after this object
    // has given up its reference. A child that was still attached would then point into a record
    // that is gone.
    DetachSubObjects();
    m_curves->Release();
    m_ranges->Release();
    m_scale->Release();
}

void CRkTavoShapeDetectionOptions::AttachSubObjects() {
    // Without a record there is nothing to view, and the children stay as they are.
    if (!GetData()) return;
    // Each child is attached in the way its field is stored: scaleRange is embedded, so its
    // address is passed; angleRanges is an array handle and curveOptions a pointer to a separate
    // record, so their values are passed. The children then work on the options' own data, and
    // Detect finds their changes in the record without copying.
    m_scale->AttachData(&Data().scaleRange);
    m_ranges->AttachData(Data().angleRanges);
    m_curves->AttachData(Data().curveOptions);
}

// The counterpart of AttachSubObjects. The two record views use Detach, while the collection is
// given a null array. The children themselves stay alive, as their references are released only in
// the destructor.
void CRkTavoShapeDetectionOptions::DetachSubObjects() {
    m_scale->Detach();
    m_ranges->AttachData(nullptr);
    m_curves->Detach();
}

CRkTavoRectangleMatchReportItem::CRkTavoRectangleMatchReportItem() : m_corners(NewRecordCollection<CRkTavoPoints>()) {
    AttachSubObjects();
}

CRkTavoRectangleMatchReportItem::~CRkTavoRectangleMatchReportItem() {
    // The corners are cut loose before the reference is released, because a client that fetched
    // Corners may keep the collection longer than the item.
    DetachSubObjects();
    m_corners->Release();
}

void CRkTavoRectangleMatchReportItem::AttachSubObjects() {
    // The collection takes the handle stored in the item's record, so it shows the item's own
    // corners and not a copy.
    if (GetData()) m_corners->AttachData(Data().corners);
}

void CRkTavoRectangleMatchReportItem::DetachSubObjects() { m_corners->AttachData(nullptr); }

// Defines FindOrCreate for one item class by pasting the shape's name into the face and model
// classes. Circle, for example, yields COleRkTavoCircleMatchReportItem::FindOrCreate, which pairs
// that face with CRkTavoCircleMatchReportItem. The function adds nothing but the two runtime
// classes, so a further shape needs only one more line below.
#define RK_ITEM_FACE(Kind)                                                                                 \
    IDispatch* COleRkTavo##Kind##MatchReportItem::FindOrCreate(CRkModelHost* control, CRkObject* model,    \
                                                               CRkObject* extra) {                         \
        return COleDisp::FindOrCreate(control, model, RuntimeClassOf<COleRkTavo##Kind##MatchReportItem>(), \
                                      RuntimeClassOf<CRkTavo##Kind##MatchReportItem>(), extra);            \
    }
RK_ITEM_FACE(Circle)
RK_ITEM_FACE(Ellipse)
RK_ITEM_FACE(Line)
RK_ITEM_FACE(Rectangle)
#undef RK_ITEM_FACE

namespace {

// The return type is auto& and not auto, so that the caller gets the model inside the argument
// object. With a copy, the references that Detect takes from Data() would point into a temporary.
template <class Face>
auto& ArgumentModel(IDispatch* argument, const char* progId) {
    return static_cast<Face*>(ObjectFromDispatchArg(argument, RuntimeClassOf<Face>(), progId, TRUE))->Model();
}

// The one routine of the four methods: options, descriptor, report, regions, in this order.
template <class DescriptorFace, class ReportFace, class Descriptor>
long Detect(CTavoVisionCtrl& vision, IDispatch* searchImage, IDispatch* descriptor, IDispatch* options,
            IDispatch* report, Optional regions, const char* descriptorId, const char* reportId,
            int32_t (*detect)(const TavoImage*, const Descriptor*, const Priv_ShapeDetectionOptions*, const TavoROI*,
                              TavoHandle*)) {
    // The image is opened before the other arguments are looked at, so an unusable image is
    // reported ahead of a wrong option or descriptor. source stays in scope to the end of the
    // function, which keeps the image available through the library call.
    RkTavoBufferPtr source(searchImage);
    const TavoImage* from = source.OpenForReading();
    // how and bounds are references into the callers' objects. They stay good because COM callers
    // keep their arguments alive until the method returns.
    const Priv_ShapeDetectionOptions& how =
        ArgumentModel<COleRkTavoShapeDetectionOptions>(options, "RkTavoShapeDetectionOptions").Data();
    const Descriptor& bounds = ArgumentModel<DescriptorFace>(descriptor, descriptorId).Data();
    auto& found =
        static_cast<ReportFace*>(ObjectFromDispatchArg(report, RuntimeClassOf<ReportFace>(), reportId, TRUE))->Report();
    // roi holds the new descriptor until the function is left, be it by return or by one of the
    // exceptions raised further down. It holds null if no regions were given.
    ScopedROI roi(RegionsROI(regions));
    // The library writes through the address of the report's array handle, so a report without
    // data is refused before the access is opened.
    if (!found.GetData()) RaiseCantAccessItem();
    int32_t done = 0;
    {
        // The inner block ends the access to the report's array before Finish deals with the
        // status, so the report is no longer held open whatever Finish does. done is declared
        // outside the block to carry the status across.
        ArrayDataAccess records(&found);
        done = detect(from, &bounds, &how, roi.Get(), records.Get());
    }
    return vision.Finish(done);
}

long DetectCircles(CTavoVisionCtrl& vision, IDispatch* image, IDispatch* descriptor, IDispatch* options,
                   IDispatch* report, Optional regions) {
    // Only the two face classes are named. The third template parameter, the descriptor record, is
    // deduced from the signature of the library function, so a face whose Data() does not fit that
    // function fails to compile. The two strings are the names that go with the expected argument
    // types.
    return Detect<COleRkTavoCircleDescriptor, COleRkTavoCircleMatchReport>(
        vision, image, descriptor, options, report, regions, "RkTavoCircleDescriptor", "RkTavoCircleMatchReport",
        tavoPrivDetectCircles);
}
long DetectEllipses(CTavoVisionCtrl& vision, IDispatch* image, IDispatch* descriptor, IDispatch* options,
                    IDispatch* report, Optional regions) {
    return Detect<COleRkTavoEllipseDescriptor, COleRkTavoEllipseMatchReport>(
        vision, image, descriptor, options, report, regions, "RkTavoEllipseDescriptor", "RkTavoEllipseMatchReport",
        tavoPrivDetectEllipses);
}
long DetectLines(CTavoVisionCtrl& vision, IDispatch* image, IDispatch* descriptor, IDispatch* options,
                 IDispatch* report, Optional regions) {
    return Detect<COleRkTavoLineDescriptor, COleRkTavoLineMatchReport>(vision, image, descriptor, options, report,
                                                                       regions, "RkTavoLineDescriptor",
                                                                       "RkTavoLineMatchReport", tavoPrivDetectLines);
}
long DetectRectangles(CTavoVisionCtrl& vision, IDispatch* image, IDispatch* descriptor, IDispatch* options,
                      IDispatch* report, Optional regions) {
    return Detect<COleRkTavoRectangleDescriptor, COleRkTavoRectangleMatchReport>(
        vision, image, descriptor, options, report, regions, "RkTavoRectangleDescriptor", "RkTavoRectangleMatchReport",
        tavoPrivDetectRectangles);
}

using OptionsFace = COleRkTavoShapeDetectionOptions;
using CircleD = COleRkTavoCircleDescriptor;
using EllipseD = COleRkTavoEllipseDescriptor;
using LineD = COleRkTavoLineDescriptor;
using RectangleD = COleRkTavoRectangleDescriptor;
using CircleI = COleRkTavoCircleMatchReportItem;
using EllipseI = COleRkTavoEllipseMatchReportItem;
using LineI = COleRkTavoLineMatchReportItem;
using RectangleI = COleRkTavoRectangleMatchReportItem;

// The ranges, scale and curve properties are read-only, which means that a client cannot swap the
// object behind them. The objects returned are the attached children, so changing their values
// changes these options.
const automation::AutomationClass kOptionsClass = automation::Creatable<OptionsFace>(
    "RkTavoShapeDetectionOptions",
    {.clsid = Guid(0x557CFB03, 0xD840, 0x4C66, 0x9F92C7385C2D7E77ull), .help = "How shapes are detected."},
    {
        RecordField<OptionsFace, &Priv_ShapeDetectionOptions::matchMode>(1, "MatchMode", "How shapes are searched."),
        ReadOnly(2, "RotationAngleRanges", &OptionsFace::GetRotationAngleRanges, "",
                 "The orientations, in degrees, of the lines, ellipses and rectangles wanted; none means all.")
            .Returns("RkTavoRanges"),
        ReadOnly(3, "ScaleRange", &OptionsFace::GetScaleRange, "", "The range of scales, in per cent.")
            .Returns("RkTavoRange"),
        RecordScore<OptionsFace, &Priv_ShapeDetectionOptions::minimumMatchScore>(4, "MinimumMatchScore",
                                                                                 "Least score of a shape, of 1000."),
        ReadOnly(5, "CurveOptions", &OptionsFace::GetCurveOptions, "", "How the curves are extracted.")
            .Returns("RkTavoCurveOptions"),
    });

const automation::AutomationClass kCircleDescriptorClass = automation::Creatable<CircleD>(
    "RkTavoCircleDescriptor",
    {.clsid = Guid(0xB866D904, 0xB94E, 0x4BB8, 0xA0026D262FEA5BBDull), .help = "The radii of the circles wanted."},
    {
        RecordScore<CircleD, &Priv_CircleDescriptor::minRadius>(1, "MinRadius", "Least radius."),
        RecordScore<CircleD, &Priv_CircleDescriptor::maxRadius>(2, "MaxRadius", "Largest radius."),
    });
// The major and the minor radius are limited separately, so a nearly round ellipse is found only
// if its radii satisfy both pairs of limits.
const automation::AutomationClass kEllipseDescriptorClass = automation::Creatable<EllipseD>(
    "RkTavoEllipseDescriptor",
    {.clsid = Guid(0xB765A2D7, 0x7148, 0x4157, 0x8AFBED9828A64E28ull), .help = "The radii of the ellipses wanted."},
    {
        RecordScore<EllipseD, &Priv_EllipseDescriptor::minMajorRadius>(1, "MinMajorRadius", "Least major radius."),
        RecordScore<EllipseD, &Priv_EllipseDescriptor::maxMajorRadius>(2, "MaxMajorRadius", "Largest major radius."),
        RecordScore<EllipseD, &Priv_EllipseDescriptor::minMinorRadius>(3, "MinMinorRadius", "Least minor radius."),
        RecordScore<EllipseD, &Priv_EllipseDescriptor::maxMinorRadius>(4, "MaxMinorRadius", "Largest minor radius."),
    });
const automation::AutomationClass kLineDescriptorClass = automation::Creatable<LineD>(
    "RkTavoLineDescriptor",
    {.clsid = Guid(0xA230E6C1, 0xBD9F, 0x470D, 0x8E1D59984D33EE47ull), .help = "The lengths of the lines wanted."},
    {
        RecordScore<LineD, &Priv_LineDescriptor::minLength>(1, "MinLength", "Least length."),
        RecordScore<LineD, &Priv_LineDescriptor::maxLength>(2, "MaxLength", "Largest length."),
    });
// Width and height go by length and not by direction in the image. A rectangle 80 across and 30
// high has width 30 and height 80, just like the same one standing upright, so the limits need not
// change with the rotation.
const automation::AutomationClass kRectangleDescriptorClass = automation::Creatable<RectangleD>(
    "RkTavoRectangleDescriptor",
    {.clsid = Guid(0x2F527230, 0xF390, 0x46CC, 0x946A0384D7917FC1ull),
     .help = "The sides of the rectangles wanted: width the shorter, height the longer."},
    {
        RecordScore<RectangleD, &Priv_RectangleDescriptor::minWidth>(1, "MinWidth", "Least width."),
        RecordScore<RectangleD, &Priv_RectangleDescriptor::maxWidth>(2, "MaxWidth", "Largest width."),
        RecordScore<RectangleD, &Priv_RectangleDescriptor::minHeight>(3, "MinHeight", "Least height."),
        RecordScore<RectangleD, &Priv_RectangleDescriptor::maxHeight>(4, "MaxHeight", "Largest height."),
    });

// The item classes are declared with Interface and have no create method in the list below;
// clients get them from a report's Item. The centre is an object of its own, whereas radius and
// score are plain fields of the record.
const automation::AutomationClass kCircleItemClass = automation::Interface<CircleI>(
    "RkTavoCircleMatchReportItem", {.help = "A circle found."},
    {
        ReadOnly(1, "Position", &CircleI::GetPosition, "", "The centre.").Returns("RkTavoPoint"),
        RecordField<CircleI, &Priv_CircleMatchReportItem::radius>(2, "Radius", "The radius."),
        RecordField<CircleI, &Priv_CircleMatchReportItem::score>(3, "Score", "0 to 1000."),
    });
// The angle is that of an axis, which has no direction: an ellipse with an upright major axis lies
// at 90 degrees, and half a turn more describes the same ellipse.
const automation::AutomationClass kEllipseItemClass = automation::Interface<EllipseI>(
    "RkTavoEllipseMatchReportItem", {.help = "An ellipse found."},
    {
        ReadOnly(1, "Position", &EllipseI::GetPosition, "", "The centre.").Returns("RkTavoPoint"),
        RecordField<EllipseI, &Priv_EllipseMatchReportItem::orientation>(
            2, "Orientation", "Degrees counter-clockwise from the x axis to the major axis."),
        RecordField<EllipseI, &Priv_EllipseMatchReportItem::majorRadius>(3, "MajorRadius", "The semi-major axis."),
        RecordField<EllipseI, &Priv_EllipseMatchReportItem::minorRadius>(4, "MinorRadius", "The semi-minor axis."),
        RecordField<EllipseI, &Priv_EllipseMatchReportItem::score>(5, "Score", "0 to 1000."),
    });
// The help promises no order for the two ends. For ends at (10, 20) and (40, 60) the length is 50,
// from differences of 30 and 40.
const automation::AutomationClass kLineItemClass = automation::Interface<LineI>(
    "RkTavoLineMatchReportItem", {.help = "A line segment found."},
    {
        ReadOnly(1, "StartPoint", &LineI::GetStartPoint, "", "One end.").Returns("RkTavoPoint"),
        ReadOnly(2, "EndPoint", &LineI::GetEndPoint, "", "The other end.").Returns("RkTavoPoint"),
        RecordField<LineI, &Priv_LineMatchReportItem::length>(3, "Length", "The length."),
        RecordField<LineI, &Priv_LineMatchReportItem::orientation>(4, "Orientation",
                                                                   "Degrees counter-clockwise from the x axis."),
        RecordField<LineI, &Priv_LineMatchReportItem::score>(5, "Score", "0 to 1000."),
    });
// The sides follow the same convention as the descriptor, so Width is never the longer one. A
// rectangle 80 across and 30 high has Width 30, Height 80 and an orientation along the x axis,
// because the angle is taken to the longer side.
const automation::AutomationClass kRectangleItemClass = automation::Interface<RectangleI>(
    "RkTavoRectangleMatchReportItem", {.help = "A rectangle found."},
    {
        ReadOnly(1, "Corners", &RectangleI::GetCorners, "", "The four corners.").Returns("RkTavoPoints"),
        RecordField<RectangleI, &Priv_RectangleMatchReportItem::orientation>(
            2, "Orientation", "Degrees counter-clockwise from the x axis to the longer side."),
        RecordField<RectangleI, &Priv_RectangleMatchReportItem::width>(3, "Width", "The shorter side."),
        RecordField<RectangleI, &Priv_RectangleMatchReportItem::height>(4, "Height", "The longer side."),
        RecordField<RectangleI, &Priv_RectangleMatchReportItem::score>(5, "Score", "0 to 1000."),
    });

// Publishes one report class; Circle gives RkTavoCircleMatchReport with items of
// RkTavoCircleMatchReportItem. DISPID_VALUE makes Item the default member, so a script can write
// report(i) for report.Item(i). The remaining collection members come from kTavoObjectsClass,
// named as the base in the last argument. The commas inside Guid(...) do not split the macro's
// arguments, because they stand in parentheses.
#define RK_REPORT_CLASS(Kind, Clsid)                                                                               \
    const automation::AutomationClass k##Kind##ReportClass = automation::Creatable<COleRkTavo##Kind##MatchReport>( \
        "RkTavo" #Kind "MatchReport", {.clsid = Clsid, .help = "The shapes found, one item each."},                \
        {Method(DISPID_VALUE, "Item", &COleCollection::Item, "Item",                                               \
                "Returns the specified object from the collection.")                                               \
             .Returns("RkTavo" #Kind "MatchReportItem")},                                                          \
        &kTavoObjectsClass);
RK_REPORT_CLASS(Circle, Guid(0x1E75EA95, 0x6815, 0x4E70, 0xADF1A8A084EDEAFDull))
RK_REPORT_CLASS(Ellipse, Guid(0x2CF48F77, 0x46AC, 0x4ADF, 0x84E8F3FBEB6E999Dull))
RK_REPORT_CLASS(Rectangle, Guid(0xE0BCF69F, 0x08A0, 0x4F96, 0xAA63F6F6F0F7100Cull))
RK_REPORT_CLASS(Line, Guid(0x83F25EAF, 0xC672, 0x4981, 0x894428EEB750EBEBull))
#undef RK_REPORT_CLASS

constexpr const char* kDetectParameters =
    "SearchImage As RkTavoImage, Descriptor, ShapeDetectionOptions As RkTavoShapeDetectionOptions, Report, [Regions]";

// The four detection methods share one parameter string, which is why Descriptor and Report carry
// no type there; Detect checks them when it runs. The numbers are DISPIDs that early-bound clients
// may have stored, so an entry may move within the list but must keep its number. A further shape
// needs a detection method and create methods for its descriptor and its report.
const automation::MemberContribution kDetectionMethods(
    kVisionControlName,
    {
        Method(362, "DetectCircles", &DetectCircles, kDetectParameters, "Finds circles of the descriptor's radii."),
        Method(363, "DetectEllipses", &DetectEllipses, kDetectParameters, "Finds ellipses of the descriptor's radii."),
        Method(364, "DetectRectangles", &DetectRectangles, kDetectParameters,
               "Finds rectangles of the descriptor's sides."),
        Method(365, "DetectLines", &DetectLines, kDetectParameters, "Finds line segments of the descriptor's lengths."),
        Method(361, "CreateRkTavoShapeDetectionOptions", &CreateObjectMethod<OptionsFace>, "",
               "Creates an RkTavoShapeDetectionOptions object.")
            .Returns("RkTavoShapeDetectionOptions"),
        Method(357, "CreateRkTavoCircleDescriptor", &CreateObjectMethod<CircleD>, "",
               "Creates an RkTavoCircleDescriptor object.")
            .Returns("RkTavoCircleDescriptor"),
        Method(358, "CreateRkTavoEllipseDescriptor", &CreateObjectMethod<EllipseD>, "",
               "Creates an RkTavoEllipseDescriptor object.")
            .Returns("RkTavoEllipseDescriptor"),
        Method(359, "CreateRkTavoRectangleDescriptor", &CreateObjectMethod<RectangleD>, "",
               "Creates an RkTavoRectangleDescriptor object.")
            .Returns("RkTavoRectangleDescriptor"),
        Method(360, "CreateRkTavoLineDescriptor", &CreateObjectMethod<LineD>, "",
               "Creates an RkTavoLineDescriptor object.")
            .Returns("RkTavoLineDescriptor"),
        Method(366, "CreateRkTavoCircleMatchReport", &CreateObjectMethod<COleRkTavoCircleMatchReport>, "",
               "Creates an RkTavoCircleMatchReport object.")
            .Returns("RkTavoCircleMatchReport"),
        Method(367, "CreateRkTavoEllipseMatchReport", &CreateObjectMethod<COleRkTavoEllipseMatchReport>, "",
               "Creates an RkTavoEllipseMatchReport object.")
            .Returns("RkTavoEllipseMatchReport"),
        Method(368, "CreateRkTavoRectangleMatchReport", &CreateObjectMethod<COleRkTavoRectangleMatchReport>, "",
               "Creates an RkTavoRectangleMatchReport object.")
            .Returns("RkTavoRectangleMatchReport"),
        Method(369, "CreateRkTavoLineMatchReport", &CreateObjectMethod<COleRkTavoLineMatchReport>, "",
               "Creates an RkTavoLineMatchReport object.")
            .Returns("RkTavoLineMatchReport"),
    });

}  // namespace
