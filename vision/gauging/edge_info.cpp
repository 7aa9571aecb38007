/*
 * Finds edges from the gradient along a region's outline and offers the result as automation
 * objects. FindEdges3 turns its arguments into a region of interest, an options record and an open
 * report record, which the library fills in place. The report object then attaches its edge
 * collection to the edges handle in that record, and each edge item attaches two point objects to
 * fields of its own record. These attached objects depend on their parent's storage, so they are
 * detached before the parent lets it go. The gradient is instead copied out whenever it is asked
 * for.
 */
#include "vision/gauging/edge_info.h"

#include <olectl.h>

#include <algorithm>
#include <cstddef>

#include "framework/errors/errors.h"
#include "framework/persistence/data_buffer.h"
#include "vision/core/binding/vision_library.h"
#include "vision/core/control/create_method.h"
#include "vision/core/control/method_frame.h"
#include "vision/core/records/record_fields.h"
#include "vision/core/regions/regions.h"

// The second argument is the nearest base with runtime information. The edge items are a
// CRkTavoRecordArray here, whereas the options, the single item and the report derive from
// CRkObject.
RK_IMPLEMENT_MODEL(CRkTavoEdgeOptions2, CRkObject, "CRkTavoEdgeOptions2")
RK_IMPLEMENT_MODEL(COleRkTavoEdgeOptions2, COleDisp, "COleRkTavoEdgeOptions2")
RK_IMPLEMENT_MODEL(CRkTavoEdgeInfoItem, CRkObject, "CRkTavoEdgeInfoItem")
RK_IMPLEMENT_MODEL(COleRkTavoEdgeInfoItem, COleDisp, "COleRkTavoEdgeInfoItem")
RK_IMPLEMENT_MODEL(CRkTavoEdgeInfoItems, CRkTavoRecordArray, "CRkTavoEdgeInfoItems")
RK_IMPLEMENT_MODEL(COleRkTavoEdgeInfoItems, COleRkTavoObjects, "COleRkTavoEdgeInfoItems")
RK_IMPLEMENT_MODEL(CRkTavoEdgeReport2, CRkObject, "CRkTavoEdgeReport2")
RK_IMPLEMENT_MODEL(COleRkTavoEdgeReport2, COleDisp, "COleRkTavoEdgeReport2")

namespace {
constexpr float kDefaultMinimumThreshold = 10.0f;
// Sets all fields by position, so the values must follow the field order of Priv_EdgeOptions2.
// These defaults apply to a newly created options object; FindEdges3 without options passes a null
// pointer instead and does not come through here.
void EdgeOptions2Defaults(void* record) {
    *static_cast<Priv_EdgeOptions2*>(record) = {
        kTavoSearchAllEdges, 3, 3, kDefaultMinimumThreshold, kTavoInterpolateBiLinearFixed, kTavoAverageColumns};
}
}  // namespace

template <>
const RecordLayout& LayoutOf<Priv_EdgeOptions2>() {
    // Built once, on the first call, and shared by reference afterwards. The middle list is empty
    // because this record has no handles to describe.
    static const RecordLayout layout{sizeof(Priv_EdgeOptions2), {}, &EdgeOptions2Defaults};
    return layout;
}

// The report owns its edges and its gradient values.
template <>
const RecordLayout& LayoutOf<Priv_EdgeReport2>() {
    // Each entry gives the place of a handle in the record and the size of one element. The sizes
    // must match how the data is read: GetGradientInfo treats the gradient as double, so a change
    // of that type has to be made in both places.
    static const RecordLayout layout{sizeof(Priv_EdgeReport2),
                                     {{offsetof(Priv_EdgeReport2, edges), sizeof(Priv_EdgeInfoItem), nullptr, true},
                                      {offsetof(Priv_EdgeReport2, gradient), sizeof(double), nullptr, true}}};
    return layout;
}

// ---- Edge information ----

CRkTavoEdgeInfoItem::CRkTavoEdgeInfoItem()
    : m_position(CreateObject<CRkTavoPoint>()), m_calibratedPosition(CreateObject<CRkTavoPoint>()) {
    // Runs in the body because both points must already exist, which the initializer list ensures.
    AttachSubObjects();
}

// The points are detached before they are released. Release gives up only the item's own
// reference, and a point still held elsewhere would otherwise keep an address inside a record that
// is going away.
CRkTavoEdgeInfoItem::~CRkTavoEdgeInfoItem() {
    DetachSubObjects();
    m_calibratedPosition->Release();
    m_position->Release();
}

void CRkTavoEdgeInfoItem::AttachSubObjects() {
    // Without a record there are no fields to attach to, so the points stay unattached. This makes
    // the method usable from the constructor whether or not data is present yet.
    if (!GetData()) return;
    // The point is given the address of the field inside the item's record. That address is good
    // only while the record stays where it is, so replacing the storage calls for DetachSubObjects
    // first and this method again afterwards.
    m_position->AttachData(&Data().position);
    m_calibratedPosition->AttachData(&Data().calibratedPosition);
}

void CRkTavoEdgeInfoItem::DetachSubObjects() {
    m_position->Detach();
    m_calibratedPosition->Detach();
}

// Also serves as the wrapper function of the edge collection, which calls it to present an item to
// a client.
IDispatch* COleRkTavoEdgeInfoItem::FindOrCreate(CRkModelHost* control, CRkObject* model, CRkObject* extra) {
    return COleDisp::FindOrCreate(control, model, RuntimeClassOf<COleRkTavoEdgeInfoItem>(),
                                  RuntimeClassOf<CRkTavoEdgeInfoItem>(), extra);
}

COleRkTavoEdgeInfoItems::COleRkTavoEdgeInfoItems() {
    // The model collection and the wrapper must fit each other: its items are CRkTavoEdgeInfoItem
    // objects, which is the model class that FindOrCreate names.
    SetObject(NewRecordCollection<CRkTavoEdgeInfoItems>());
    SetWrapper(&COleRkTavoEdgeInfoItem::FindOrCreate);
}

IDispatch* COleRkTavoEdgeInfoItems::FindOrCreate(CRkModelHost* control, CRkObjectArray* array, CRkObject* extra) {
    // Here the array already exists, so the wrapper function is passed along instead of being set
    // by the constructor's own SetWrapper call. Both paths must name the same function, or items
    // would be presented differently depending on how the collection was reached.
    return COleCollection::FindOrCreate(control, array, RuntimeClassOf<COleRkTavoEdgeInfoItems>(),
                                        RuntimeClassOf<CRkTavoEdgeInfoItems>(), &COleRkTavoEdgeInfoItem::FindOrCreate,
                                        extra);
}

// ---- The report ----

CRkTavoEdgeReport2::CRkTavoEdgeReport2() : m_edges(NewRecordCollection<CRkTavoEdgeInfoItems>()) { AttachSubObjects(); }

// The collection is detached before the report's reference is dropped, since it may outlive the
// report in a client's hands and must not keep the handle from the report's record.
CRkTavoEdgeReport2::~CRkTavoEdgeReport2() {
    DetachSubObjects();
    m_edges->Release();
}

void CRkTavoEdgeReport2::AttachSubObjects() {
    // Attaches the collection to the handle stored in the record, so the edges the library writes
    // there are the ones the collection shows. Nothing happens while the report has no record.
    if (GetData()) m_edges->AttachData(Data().edges);
}
// Attaching null is how the collection is detached; the collection object itself stays and can be
// attached again.
void CRkTavoEdgeReport2::DetachSubObjects() { m_edges->AttachData(nullptr); }

IDispatch* COleRkTavoEdgeReport2::FindOrCreate(CRkModelHost* control, CRkObject* model, CRkObject* extra) {
    return COleDisp::FindOrCreate(control, model, RuntimeClassOf<COleRkTavoEdgeReport2>(),
                                  RuntimeClassOf<CRkTavoEdgeReport2>(), extra);
}

VARIANT COleRkTavoEdgeReport2::GetGradientInfo() {
    const TavoHandle* gradient = Model().Data().gradient;
    // Count and pointer start at 0 and null and are both tested below, so a missing or empty
    // gradient skips the copy and returns the buffer as it was constructed, with no array created.
    int32_t count = 0;
    void* values = nullptr;
    tavoPrivHandleGetCount(gradient, &count);
    tavoPrivHandleAccessData(gradient, &values);
    CDataBuffer result;
    if (count > 0 && values) {
        // Makes an array of doubles with one element for each sample, 200 samples giving 200
        // elements. The client owns this copy, so changing it does not alter the report, and a
        // later search does not alter the copy.
        result.Create(VT_R8, count);
        std::copy_n(static_cast<const double*>(values), count, static_cast<double*>(result.AccessData()));
        result.UnaccessData();
    }
    return result.Detach();
}

namespace {

using automation::Guid;
using automation::Method;
using automation::Property;
using automation::ReadOnly;
using automation::ReadOnlyRefusingPut;

long FindEdges3(CTavoVisionCtrl& vision, IDispatch* sourceImage, IDispatch* regions, IDispatch* edgeReport,
                Optional process, Optional edgeOptions) {
    RkTavoBufferPtr source(sourceImage);
    const TavoImage* from = source.OpenForReading();
    // The region of interest is built for this call only and held by a scoped object, so it is
    // given back even when a later argument raises an error.
    ScopedROI roi(RegionsArgument(regions).BuildROI());
    CRkTavoEdgeReport2& report =
        static_cast<COleRkTavoEdgeReport2*>(
            ObjectFromDispatchArg(edgeReport, RuntimeClassOf<COleRkTavoEdgeReport2>(), "RkTavoEdgeReport2", TRUE))
            ->Model();
    // A missing Process argument means that all edges are wanted.
    const long which = process.GetLong(kTavoEdgeProcessAll);
    // Stays null when no options are given, which leaves the choice of settings to the library.
    // Otherwise it points into the caller's options object, which is only read.
    const Priv_EdgeOptions2* options = nullptr;
    if (!edgeOptions.IsMissing())
        options = &static_cast<COleRkTavoEdgeOptions2*>(ObjectFromVariantArg(edgeOptions.Get(),
                                                                             RuntimeClassOf<COleRkTavoEdgeOptions2>(),
                                                                             "RkTavoEdgeOptions2", TRUE))
                       ->Model()
                       .Data();
    // The record is opened last, once every argument has been resolved, so a wrong argument does
    // not disturb the report. It stays open until the return expression, including Finish, has
    // been evaluated, because locals are destroyed only after that.
    StructDataAccess<Priv_EdgeReport2> record(&report);
    return vision.Finish(tavoPrivFindEdges3(from, roi.Get(), options, static_cast<int32_t>(which), record.Get()));
}

using Options = COleRkTavoEdgeOptions2;
using Item = COleRkTavoEdgeInfoItem;
using Report = COleRkTavoEdgeReport2;

// Highest values the option properties below pass as their upper limit, with 0 as the lower one.
// Each must name the last enumerator of its kind. The unnamed namespace keeps kLastInterpolation
// apart from constants of the same name in other source files.
constexpr long kLastSearchMode = kTavoSearchFallingEdges;
constexpr long kLastInterpolation = kTavoInterpolateBiLinearFixed;
constexpr long kLastColumnProcessing = kTavoMedianColumns;

// Rising and falling are meant along the direction of the path: the same border between dark and
// light is rising when crossed one way and falling when crossed the other.
const automation::Enumeration kSearchModes(
    "RkTavoEdgePolaritySearchModes",
    {{"rktavoSearchForAllEdges", kTavoSearchAllEdges, "Rising and falling edges."},
     {"rktavoSearchForRisingEdges", kTavoSearchRisingEdges, "Only edges from dark to light."},
     {"rktavoSearchForFallingEdges", kTavoSearchFallingEdges, "Only edges from light to dark."}},
    "Which edges a gradient search finds.");
const automation::Enumeration kColumnProcessing(
    "RkTavoColumnProcessingModes",
    {{"rktavoAverageColumns", kTavoAverageColumns, "The pixels across the path are averaged."},
     {"rktavoMedianColumns", kTavoMedianColumns, "The median of the pixels across the path is taken."}},
    "How pixels across a path are combined.");

// Choices go through RecordEnum with their limits, plain numbers through RecordField without any
// given here. The leading numbers are dispatch identifiers that clients may have compiled in, so
// they must keep their meaning.
const automation::AutomationClass kEdgeOptions2Class = automation::Creatable<Options>(
    "RkTavoEdgeOptions2",
    {.clsid = Guid(0x61BA7713, 0xEA1D, 0x49DF, 0xB49A13C67AC00C67ull),
     .interfaceName = "_RkTavoEdgeOptions2",
     .help = "How edges are found along a path from its gradient."},
    {
        RecordEnum<Options, &Priv_EdgeOptions2::polarity, 0, kLastSearchMode, long>(1, "Polarity",
                                                                                    "Which edges are found.")
            .Returns("RkTavoEdgePolaritySearchModes"),
        RecordField<Options, &Priv_EdgeOptions2::kernelSize>(2, "KernelSize", "Samples of the gradient."),
        RecordField<Options, &Priv_EdgeOptions2::width>(3, "Width", "Pixels averaged across the path."),
        RecordField<Options, &Priv_EdgeOptions2::minimumThreshold>(4, "MinThreshold", "Least strength of an edge."),
        RecordEnum<Options, &Priv_EdgeOptions2::interpolation, 0, kLastInterpolation, long>(
            5, "InterpolationType", "How values between pixel centres are computed.")
            .Returns("RkTavoInterpolateMethods"),
        RecordEnum<Options, &Priv_EdgeOptions2::columnProcessing, 0, kLastColumnProcessing, long>(
            6, "ColumnProcessingMode", "How pixels across the path are combined.")
            .Returns("RkTavoColumnProcessingModes"),
    });

// Position and CalibratedPosition return the two attached point objects, while the other
// properties read the item's record directly. Pixel values and real units stand side by side; the
// report's CalibrationValid tells whether the latter can be used.
const automation::AutomationClass kEdgeInfoItemClass = automation::Creatable<Item>(
    "RkTavoEdgeInfoItem",
    {.clsid = Guid(0x3353DE47, 0x8723, 0x47FE, 0xA7FBC8E2510CFEFFull),
     .interfaceName = "RkTavoEdgeInfoItem",
     .help = "One edge with its information.",
     .coclass = automation::Coclass::None,
     .threadingModel = false},
    {
        ReadOnly(1, "Position", &Item::GetPosition, "", "Where the edge lies, in pixels.").Returns("RkTavoPoint"),
        RecordField<Item, &Priv_EdgeInfoItem::distance>(2, "Distance",
                                                        "Distance of the edge from the path's first point."),
        ReadOnly(3, "CalibratedPosition", &Item::GetCalibratedPosition, "", "Where the edge lies, in real units.")
            .Returns("RkTavoPoint"),
        RecordField<Item, &Priv_EdgeInfoItem::calibratedDistance>(4, "CalibratedDistance",
                                                                  "The distance in real units."),
        RecordField<Item, &Priv_EdgeInfoItem::magnitude>(5, "Magnitude", "Strength of the edge."),
        RecordField<Item, &Priv_EdgeInfoItem::noisePeak>(6, "NoisePeak",
                                                         "Strongest gradient of the path that is no edge."),
        RecordBool<Item, &Priv_EdgeInfoItem::rising>(7, "Rising", "True for an edge from dark to light."),
    });

// Adds only a typed Item to the shared collection members that come from kTavoObjectsClass. As the
// default member it lets a script write edges(1).
const automation::AutomationClass kEdgeInfoItemsClass = automation::Creatable<COleRkTavoEdgeInfoItems>(
    "RkTavoEdgeInfoItems",
    {.clsid = Guid(0x82D34D1D, 0x3F01, 0x4802, 0xBB4F03AA18799097ull),
     .interfaceName = "RkTavoEdgeInfoItems",
     .help = "Edges with their information.",
     .coclass = automation::Coclass::None,
     .threadingModel = false},
    {
        Method(DISPID_VALUE, "Item", &COleCollection::Item, "Item", "Returns the specified object from the collection.")
            .Returns("RkTavoEdgeInfoItem"),
    },
    &kTavoObjectsClass);

// Edges hands out an object over the report's own data, whereas GradientInfo builds a new array
// each time it is read, so a loop over the samples should fetch it once.
const automation::AutomationClass kEdgeReport2Class = automation::Creatable<Report>(
    "RkTavoEdgeReport2",
    {.clsid = Guid(0x80F900CD, 0xEB83, 0x4C5C, 0x8F4D605EB8260834ull),
     .interfaceName = "_RkTavoEdgeReport2",
     .help = "The edges found along a path, with its gradient profile."},
    {
        ReadOnly(1, "Edges", &Report::GetEdges, "", "The edges found.").Returns("RkTavoEdgeInfoItems"),
        ReadOnlyRefusingPut(2, "GradientInfo", &Report::GetGradientInfo, "",
                            "The gradient along the path, one value a sample."),
        ReadOnlyRefusingPut(3, "CalibrationValid", &Report::GetCalibrationValid, "",
                            "True when the calibrated values are in real units."),
    });

// The parameter text follows the order of FindEdges3 after the vision control, and the two
// bracketed names are its Optional parameters. The create methods supply the options and report
// objects that FindEdges3 takes.
const automation::MemberContribution kEdgeInfoMethods(
    kVisionControlName,
    {
        Method(405, "FindEdges3", &FindEdges3,
               "SourceImage As RkTavoImage, Regions As RkTavoRegions, EdgeReport As RkTavoEdgeReport2, [Process], "
               "[EdgeOptions]",
               "Finds edges along the outline of a region, with their information."),
        Method(404, "CreateRkTavoEdgeOptions2", &CreateObjectMethod<Options>, "",
               "Creates an RkTavoEdgeOptions2 object.")
            .Returns("RkTavoEdgeOptions2"),
        Method(403, "CreateRkTavoEdgeReport2", &CreateObjectMethod<Report>, "", "Creates an RkTavoEdgeReport2 object.")
            .Returns("RkTavoEdgeReport2"),
    });

}  // namespace
