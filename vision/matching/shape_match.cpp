/*
 * Runs the library's shape match on three images and shows the matches to automation clients as a
 * report of items. ShapeMatch opens the images, resolves the report argument to its record
 * collection and lets the library fill that collection. A client then reads it through Item, which
 * gives item objects, or through the indexed properties, which go through ItemAt and mostly Whole.
 * The tables at the end bind these methods to the names and dispatch ids that clients use.
 */
#include "vision/matching/shape_match.h"

#include <olectl.h>

#include <cmath>
#include <cstdint>

#include "framework/automation/variant.h"
#include "framework/errors/errors.h"
#include "vision/core/binding/vision_library.h"
#include "vision/core/control/create_method.h"
#include "vision/core/control/method_frame.h"
#include "vision/core/records/record_fields.h"

using automation::Guid;
using automation::Method;
using automation::Property;
using automation::ReadOnly;
using automation::ReadOnlyRefusingPut;

RK_IMPLEMENT_MODEL(CRkTavoShapeReportItem, CRkObject, "CRkTavoShapeReportItem")
RK_IMPLEMENT_MODEL(COleRkTavoShapeReportItem, COleDisp, "COleRkTavoShapeReportItem")
RK_IMPLEMENT_MODEL(CRkTavoShapeReport, CRkTavoVisionObjectArray, "CRkTavoShapeReport")
RK_IMPLEMENT_MODEL(COleRkTavoShapeReport, COleRkTavoObjects, "COleRkTavoShapeReport")

CRkTavoShapeReportItem::CRkTavoShapeReportItem()
    : m_rectangle(CreateObject<CRkTavoRectangle>()), m_centroid(CreateObject<CRkTavoPoint>()) {
    // The item may have no record yet; AttachSubObjects then leaves both children empty until it
    // is called again with one.
    AttachSubObjects();
}

// The children are detached before they are released: another holder may keep one alive, and it
// must not go on pointing into this item's record.
CRkTavoShapeReportItem::~CRkTavoShapeReportItem() {
    DetachSubObjects();
    m_centroid->Release();
    m_rectangle->Release();
}

// Points the children at the rectangle and the point inside this item's own record, so they are
// views of it with no values of their own. The addresses hold only while the record stays where it
// is; after a move the children must be attached again.
void CRkTavoShapeReportItem::AttachSubObjects() {
    if (!GetData()) return;
    m_rectangle->AttachData(&Data().boundingRect);
    m_centroid->AttachData(&Data().centroid);
}

void CRkTavoShapeReportItem::DetachSubObjects() {
    m_rectangle->Detach();
    m_centroid->Detach();
}

// Has the signature that SetWrapper takes, so the collection can call it to turn an item model
// into its automation object.
IDispatch* COleRkTavoShapeReportItem::FindOrCreate(CRkModelHost* control, CRkObject* model, CRkObject* extra) {
    return COleDisp::FindOrCreate(control, model, RuntimeClassOf<COleRkTavoShapeReportItem>(),
                                  RuntimeClassOf<CRkTavoShapeReportItem>(), extra);
}

// A report starts with a collection of its own, so a newly created one can be passed to ShapeMatch
// at once. The wrapper is what gives the collection's items the face COleRkTavoShapeReportItem.
COleRkTavoShapeReport::COleRkTavoShapeReport() {
    SetObject(NewRecordCollection<CRkTavoShapeReport>());
    SetWrapper(&COleRkTavoShapeReportItem::FindOrCreate);
}

// Automation indexes start at 1 and the collection's at 0. With three items, index 3 reads item 2,
// while 0 and 4 raise the invalid index error. The range is checked before the subtraction, so no
// out-of-range index reaches the collection.
CRkTavoShapeReportItem& COleRkTavoShapeReport::ItemAt(long index) {
    CRkTavoShapeReport& report = Report();
    if (index < 1 || index > report.GetCount()) RaiseError(kScodeInvalidArgument, kStrInvalidIndex, -1);
    return *report.ItemAt(index - 1);
}

// The limits are tested first because casting a double that long cannot hold is undefined. The
// cast cuts toward zero, so half is added on the value's own side: 2.5 becomes 3.0 and gives 3,
// -2.5 becomes -3.0 and gives -3, 2.4 becomes 2.9 and gives 2.
long COleRkTavoShapeReport::Whole(double value) {
    if (std::isnan(value) || value < -2147483648.0) return INT32_MIN;
    if (value >= 2147483647.0) return INT32_MAX;
    return static_cast<long>(value > 0 ? value + 0.5 : value - 0.5);
}

namespace {

// Reads the optional arguments in the order Connectivity8, ScaleInvariance, Tolerance.
long ShapeMatch(CTavoVisionCtrl& vision, IDispatch* sourceImage, IDispatch* patternImage, IDispatch* destImage,
                IDispatch* shapeReport, Optional scaleInvariance, Optional tolerance, Optional connectivity8) {
    // The arguments are converted in the order source, destination, pattern, report. With several
    // bad ones, the first in this order decides which error the caller sees.
    RkTavoBufferPtr source(sourceImage);
    const TavoImage* from = source.OpenForReading();
    RkTavoDestBufferPtr destination(destImage);
    TavoImage* to = destination.OpenForWriting();
    RkTavoBufferPtr pattern(patternImage);
    const TavoImage* shape = pattern.OpenForReading();
    CRkTavoShapeReport& report =
        static_cast<COleRkTavoShapeReport*>(
            ObjectFromDispatchArg(shapeReport, RuntimeClassOf<COleRkTavoShapeReport>(), "RkTavoShapeReport", TRUE))
            ->Report();
    // A report object without a record collection has nowhere to put results, so it is refused
    // before the library runs.
    if (!report.GetData()) RaiseCantAccessItem();
    int32_t done = 0;
    {
        // The inner block closes the access to the report's array before Finish handles the
        // result; done is declared outside so that it outlives the block.
        ArrayDataAccess records(&report);
        const int32_t eight = connectivity8.GetBool(TRUE) ? 1 : 0;
        const int32_t invariant = scaleInvariance.GetBool(TRUE) ? 1 : 0;
        const double within = tolerance.GetDouble(0.03);
        // Both flags are int32_t, so swapping them would still compile: the library takes scale
        // invariance first, then connectivity, unlike the order in which they were read.
        done = tavoPrivShapeMatch(from, shape, to, invariant, eight, within, records.Get());
    }
    return vision.Finish(done);
}

using ItemFace = COleRkTavoShapeReportItem;
using ReportFace = COleRkTavoShapeReport;

// Items have an interface but no class id: a client gets them from a report and cannot create one.
const automation::AutomationClass kItemClass = automation::Interface<ItemFace>(
    "RkTavoShapeReportItem",
    {.iid = Guid(0x4AE755AD, 0xDA0D, 0x41DE, 0x8F8F0340BD741CDDull), .help = "One object whose shape matched."},
    {
        ReadOnly(1, "BoundingRectangle", &ItemFace::GetBoundingRectangle, "", "The object's bounding rectangle.")
            .Returns("RkTavoRectangle"),
        ReadOnly(2, "Centroid", &ItemFace::GetCentroid, "", "The object's centroid.").Returns("RkTavoPoint"),
        RecordField<ItemFace, &Priv_ShapeReport::score>(3, "Score", "1 to 1000; 1000 is the pattern's own shape."),
        RecordField<ItemFace, &Priv_ShapeReport::size>(4, "ShapeSize", "Pixels of the object."),
    });

// Clients bound early keep the ids and the dispatch numbers, so both must stay as they are, the
// obsolete members included.
const automation::AutomationClass kReportClass = automation::Creatable<ReportFace>(
    "RkTavoShapeReport",
    {.clsid = Guid(0x7F8F83B0, 0xAD5A, 0x11D1, 0xB66E00A024D63828ull),
     .iid = Guid(0x7F8F83B1, 0xAD5A, 0x11D1, 0xB66E00A024D63828ull),
     .help = "The objects whose shape matches a pattern's."},
    {
        Method(DISPID_VALUE, "Item", &COleCollection::Item, "Item", "Returns the specified object from the collection.")
            .Returns("RkTavoShapeReportItem"),
        ReadOnlyRefusingPut(1, "_Count", &ReportFace::GetCount32, "", "Obsolete. The number of objects.").Hidden(),
        ReadOnlyRefusingPut(2, "CentroidX", &ReportFace::GetCentroidX, "Index", "Obsolete. Centroid x."),
        ReadOnlyRefusingPut(3, "CentroidY", &ReportFace::GetCentroidY, "Index", "Obsolete. Centroid y."),
        ReadOnlyRefusingPut(4, "RectHeight", &ReportFace::GetRectHeight, "Index", "Obsolete. Height."),
        ReadOnlyRefusingPut(5, "RectLeft", &ReportFace::GetRectLeft, "Index", "Obsolete. Left edge."),
        ReadOnlyRefusingPut(6, "RectTop", &ReportFace::GetRectTop, "Index", "Obsolete. Top edge."),
        ReadOnlyRefusingPut(7, "RectWidth", &ReportFace::GetRectWidth, "Index", "Obsolete. Width."),
        ReadOnlyRefusingPut(8, "Score", &ReportFace::GetScore, "Index", "Obsolete. Score."),
        ReadOnlyRefusingPut(9, "ShapeSize", &ReportFace::GetShapeSize, "Index", "Obsolete. Size."),
    },
    &kTavoObjectsClass);

// The parameter text must list the arguments in the order of ShapeMatch's parameters after the
// control itself, or named and positional arguments would reach the wrong ones.
const automation::MemberContribution kShapeMethods(
    kVisionControlName,
    {
        Method(106, "ShapeMatch", &ShapeMatch,
               "SourceImage As RkTavoImage, PatternImage As RkTavoImage, DestImage As RkTavoImage, "
               "ShapeReport As RkTavoShapeReport, [ScaleInvariance], [Tolerance], [Connectivity8]",
               "Finds the objects of a binary image whose shape matches the object of a pattern image."),
        Method(121, "CreateRkTavoShapeReport", &CreateObjectMethod<ReportFace>, "",
               "Creates an RkTavoShapeReport object.")
            .Returns("RkTavoShapeReport"),
    });

}  // namespace
