/*
 * Searches an image for edges along straight lines, radial lines or concentric arcs and stores the
 * results in an edge coordinates report. A call checks its arguments, turns the regions into an
 * ROI and opens the report's collections, so that the library writes straight into them. Rake and
 * Spoke share LineSearch, while ConcentricRake has its own body because it gets radii back and
 * must build the arcs itself. The numbers of the paths with edges arrive in a temporary array and
 * are copied into the report before that array goes away. The tables at the end publish the
 * classes, enumerations and methods to automation.
 */
#include "vision/gauging/rakes.h"

#include <olectl.h>

#include <cstddef>

#include "framework/errors/errors.h"
#include "vision/core/binding/vision_library.h"
#include "vision/core/control/create_method.h"
#include "vision/core/control/method_frame.h"
#include "vision/core/records/record_fields.h"
#include "vision/core/regions/regions.h"
#include "vision/gauging/edges.h"

using automation::Guid;
using automation::Method;
using automation::Property;
using automation::ReadOnly;
using automation::ReadOnlyRefusingPut;

// FindOrCreate and the argument checks below identify models and faces by these runtime classes,
// so a class used there needs its entry here.
RK_IMPLEMENT_MODEL(CRkTavoEdgesOnLine, CRkObject, "CRkTavoEdgesOnLine")
RK_IMPLEMENT_MODEL(COleRkTavoEdgesOnLine, COleDisp, "COleRkTavoEdgesOnLine")
RK_IMPLEMENT_MODEL(CRkTavoEdgesOnLines, CRkTavoRecordArray, "CRkTavoEdgesOnLines")
RK_IMPLEMENT_MODEL(COleRkTavoEdgesOnLines, COleRkTavoObjects, "COleRkTavoEdgesOnLines")
RK_IMPLEMENT_MODEL(CRkTavoEdgeCoordinatesReport, CRkObject, "CRkTavoEdgeCoordinatesReport")
RK_IMPLEMENT_MODEL(COleRkTavoEdgeCoordinatesReport, COleDisp, "COleRkTavoEdgeCoordinatesReport")

// Each element owns the array of the edges of its search path.
template <>
const RecordLayout& LayoutOf<Priv_EdgesOnLine>() {
    // The layout is built once, on the first call, and the same object is returned from then on.
    // It gives the offset of the nested points handle and the size of one point, so generic record
    // code can find the inner array.
    static const RecordLayout layout{sizeof(Priv_EdgesOnLine),
                                     {{offsetof(Priv_EdgesOnLine, points), sizeof(TavoPoint), nullptr, true}}};
    return layout;
}

// The points collection is created once and lives as long as this object; attaching merely points
// it at the record's data.
CRkTavoEdgesOnLine::CRkTavoEdgesOnLine() : m_points(NewRecordCollection<CRkTavoPoints>()) { AttachSubObjects(); }

CRkTavoEdgesOnLine::~CRkTavoEdgesOnLine() {
    // Detaching comes first because Release may not be the last reference. A script that still
    // holds the Points collection must not reach into the record's memory after this object is
    // gone.
    DetachSubObjects();
    m_points->Release();
}

// Makes the points collection a view of the handle inside the current record, without copying.
// Without a record there is nothing to attach, and the collection stays as it is.
void CRkTavoEdgesOnLine::AttachSubObjects() {
    if (GetData()) m_points->AttachData(Data().points);
}
void CRkTavoEdgesOnLine::DetachSubObjects() { m_points->AttachData(nullptr); }

// Creates the face for a single path. It is also the function handed to the collection below for
// wrapping its elements.
IDispatch* COleRkTavoEdgesOnLine::FindOrCreate(CRkModelHost* control, CRkObject* model, CRkObject* extra) {
    return COleDisp::FindOrCreate(control, model, RuntimeClassOf<COleRkTavoEdgesOnLine>(),
                                  RuntimeClassOf<CRkTavoEdgesOnLine>(), extra);
}

// Besides the face and model classes, the collection takes the function that wraps its elements,
// so an item of AllEdges comes out as a COleRkTavoEdgesOnLine.
IDispatch* COleRkTavoEdgesOnLines::FindOrCreate(CRkModelHost* control, CRkObjectArray* array, CRkObject* extra) {
    return COleCollection::FindOrCreate(control, array, RuntimeClassOf<COleRkTavoEdgesOnLines>(),
                                        RuntimeClassOf<CRkTavoEdgesOnLines>(), &COleRkTavoEdgesOnLine::FindOrCreate,
                                        extra);
}

// The three collections exist from the start and are reused by later searches, so references that
// scripts took from the report stay attached to it.
CRkTavoEdgeCoordinatesReport::CRkTavoEdgeCoordinatesReport()
    : m_first(NewRecordCollection<CRkTavoPoints>()),
      m_last(NewRecordCollection<CRkTavoPoints>()),
      m_all(NewRecordCollection<CRkTavoEdgesOnLines>()) {}

CRkTavoEdgeCoordinatesReport::~CRkTavoEdgeCoordinatesReport() {
    m_all->Release();
    m_last->Release();
    m_first->Release();
}

// Copies the library's indexes, which count from 0, as numbers that count from 1: indexes 0, 2 and
// 5 are stored as 1, 3 and 6. The source array isn't kept.
void CRkTavoEdgeCoordinatesReport::SetLinesWithEdges(const int32_t* indexes, int32_t count) {
    // Without edges the stored numbers are dropped, so a reused report doesn't show those of an
    // earlier search.
    if (count <= 0) {
        m_linesWithEdges.Reset();
        return;
    }
    m_linesWithEdges.Create(VT_I4, count);
    auto* to = static_cast<int32_t*>(m_linesWithEdges.AccessData());
    for (int32_t i = 0; i < count; ++i) to[i] = indexes[i] + 1;
    m_linesWithEdges.UnaccessData();
}

namespace {

constexpr long kDefaultStep = 5;
// The highest accepted scan directions. They must match the last values of the enumerations
// published further down.
constexpr long kLastRakeDirection = 3;
constexpr long kLastSpokeDirection = 1;
constexpr long kLastConcentricDirection = 1;

// The result points either at the shared defaults or into the caller's options object. It isn't
// owned here and must not be freed, and it is valid only while that object lives.
const Priv_EdgeOptions* EdgeOptionsArg(Optional edgeOptions) {
    if (edgeOptions.IsMissing()) return &kDefaultEdgeOptions;
    return &static_cast<COleRkTavoEdgeOptions*>(ObjectFromVariantArg(edgeOptions.Get(),
                                                                     RuntimeClassOf<COleRkTavoEdgeOptions>(),
                                                                     "RkTavoEdgeOptions", TRUE))
                ->Model()
                .Data();
}

CRkTavoEdgeCoordinatesReport& ReportArg(IDispatch* report) {
    return static_cast<COleRkTavoEdgeCoordinatesReport*>(
               ObjectFromDispatchArg(report, RuntimeClassOf<COleRkTavoEdgeCoordinatesReport>(),
                                     "RkTavoEdgeCoordinatesReport", TRUE))
        ->Report();
}

// The optional search-path output: a lines or arcs collection, or null.
template <class Face>
CRkTavoRecordArray* PathsArg(Optional paths, const char* progId) {
    if (paths.IsMissing()) return nullptr;
    return &static_cast<Face*>(ObjectFromVariantArg(paths.Get(), RuntimeClassOf<Face>(), progId, TRUE))->Shapes();
}

// Lets the check for missing data sit inside an initialiser, ahead of the ArrayDataAccess that
// needs the data.
CRkTavoRecordArray& Writable(CRkTavoRecordArray& collection) {
    if (!collection.GetData()) RaiseCantAccessItem();
    return collection;
}

// The report's three collections, open for writing while the library fills them.
struct ReportAccess {
    // Opens the collections in the order in which the members are declared. If a later one raises
    // an error, the language destroys those already constructed, so their access ends too.
    explicit ReportAccess(CRkTavoEdgeCoordinatesReport& report)
        : first(&Writable(*report.FirstEdgePoints())),
          last(&Writable(*report.LastEdgePoints())),
          all(&Writable(*report.AllEdges())) {}
    ArrayDataAccess first, last, all;
};

// The shared body of Rake and Spoke, which differ in the step's type and in the library function.
template <class Step, class Function>
long LineSearch(CTavoVisionCtrl& vision, Function search, const TavoImage* from, IDispatch* regions, long direction,
                IDispatch* reportArgument, const Priv_EdgeOptions* options, short process, Step step,
                CRkTavoRecordArray* lines) {
    CRkTavoEdgeCoordinatesReport& report = ReportArg(reportArgument);
    // The ROI is built for this call and stays alive until the function returns, which covers the
    // library's use of it.
    ScopedROI roi(RegionsArgument(regions).BuildROI());
    int32_t done = 0;
    {
        ReportAccess outputs(report);
        // The search lines are optional. With a null collection the access object has no model to
        // take a layout from, so the layout of TavoLine is given explicitly.
        ArrayDataAccess searchLines(lines ? &Writable(*lines) : nullptr, &PlainLayout<TavoLine>());
        LocalLibraryArray linesWithEdges;
        done = search(from, roi.Get(), options, process, static_cast<int32_t>(direction), step, outputs.first.Get(),
                      outputs.last.Get(), outputs.all.Get(), linesWithEdges.Get(), searchLines.Get());
        // Must stay inside the block, since linesWithEdges ends with it. The report's collections
        // are closed there as well, before the outcome goes to Finish.
        report.SetLinesWithEdges(linesWithEdges.Data<int32_t>(), linesWithEdges.Count());
    }
    return vision.Finish(done);
}

// Checks its own arguments and leaves the regions and the report to LineSearch. The step is a
// whole number, 5 when missing, and must be positive.
long Rake(CTavoVisionCtrl& vision, IDispatch* sourceImage, IDispatch* regions, long scanDirection, IDispatch* report,
          Optional edgeOptions, Optional process, Optional stepSize, Optional lineCoordinates) {
    record_fields::CheckFieldEnumeration(scanDirection, 0, kLastRakeDirection);
    RkTavoBufferPtr source(sourceImage);
    const TavoImage* from = source.OpenForReading();
    const long step = stepSize.GetLong(kDefaultStep);
    CheckPositive(step);
    const short which = process.GetShort(kTavoEdgeProcessAll);
    CheckEnumeration(which, kTavoEdgeProcessFirst, kTavoEdgeProcessBest);
    CRkTavoRecordArray* lines = PathsArg<COleRkTavoLines>(lineCoordinates, "RkTavoLines");
    const Priv_EdgeOptions* options = EdgeOptionsArg(edgeOptions);
    return LineSearch(vision, tavoPrivRake, from, regions, scanDirection, report, options, which,
                      static_cast<int32_t>(step), lines);
}

long Spoke(CTavoVisionCtrl& vision, IDispatch* sourceImage, IDispatch* regions, long scanDirection, IDispatch* report,
           Optional edgeOptions, Optional process, Optional stepSize, Optional lineCoordinates) {
    record_fields::CheckFieldEnumeration(scanDirection, 0, kLastSpokeDirection);
    RkTavoBufferPtr source(sourceImage);
    const TavoImage* from = source.OpenForReading();
    // The step is read as a double, so fractions such as 0.5 are accepted here.
    const double step = stepSize.GetDouble(kDefaultStep);
    // Written as a negation so that NaN is refused too: every comparison with NaN is false, while
    // a plain test for step <= 0 would let it through.
    if (!(step > 0)) CheckPositive(0);  // "Value must be positive."
    const short which = process.GetShort(kTavoEdgeProcessAll);
    CheckEnumeration(which, kTavoEdgeProcessFirst, kTavoEdgeProcessBest);
    CRkTavoRecordArray* lines = PathsArg<COleRkTavoLines>(lineCoordinates, "RkTavoLines");
    const Priv_EdgeOptions* options = EdgeOptionsArg(edgeOptions);
    return LineSearch(vision, tavoPrivSpoke, from, regions, scanDirection, report, options, which, step, lines);
}

// The annulus of the first active region, or null.
const TavoAnnulus* FirstAnnulus(CRkTavoRegions& regions) {
    for (long i = 0; i < regions.GetCount(); ++i) {
        CRkTavoRegion* region = regions.GetAt(i);
        // Inactive regions are passed over. The first active one decides, even when it isn't an
        // annulus: an active rectangle followed by an active annulus gives null.
        if (!region->m_active) continue;
        auto* annulus = dynamic_cast<CRkTavoAnnulus*>(region->Contour());
        return annulus ? annulus->GetData() : nullptr;
    }
    return nullptr;
}

// One arc for each radius, around the annulus's centre and over its angles.
void WriteArcs(TavoHandle* arcs, const int32_t* radii, int32_t count, const TavoAnnulus* annulus) {
    // Without an annulus the count drops to 0, so the array is emptied and the loop, which
    // dereferences annulus, never runs.
    if (!annulus) count = 0;
    // The resize comes before the data pointer is fetched, because resizing can move the block and
    // leave an earlier pointer dangling.
    CheckHandleStatus(tavoPrivHandleResize(arcs, sizeof(TavoArc), count));
    void* data = nullptr;
    tavoPrivHandleGetData(arcs, &data);
    auto* to = static_cast<TavoArc*>(data);
    for (int32_t i = 0; i < count; ++i) {
        // The centre is rounded to whole pixels first, so that all arcs share the same centre.
        const long cx = RoundFloatToLong(annulus->center.x), cy = RoundFloatToLong(annulus->center.y);
        const long r = radii[i];
        // An arc is stored as the left, top, width and height of its circle's bounding square plus
        // two angles. Centre (100, 80) with radius 30 gives 70, 50, 60 and 60.
        to[i] = {{static_cast<float>(cx - r), static_cast<float>(cy - r), static_cast<float>(2 * r),
                  static_cast<float>(2 * r)},
                 annulus->startAngle,
                 annulus->endAngle};
    }
}

// Follows the same steps as LineSearch, but the library returns radii instead of finished paths.
// The regions are kept at hand because the arcs need the annulus as well as the ROI.
long ConcentricRake(CTavoVisionCtrl& vision, IDispatch* sourceImage, IDispatch* regionsArgument, long scanDirection,
                    IDispatch* reportArgument, Optional edgeOptions, Optional process, Optional stepSize,
                    Optional arcCoordinates) {
    RkTavoBufferPtr source(sourceImage);
    const TavoImage* from = source.OpenForReading();
    const long step = stepSize.GetLong(kDefaultStep);
    CheckPositive(step);
    const short which = process.GetShort(kTavoEdgeProcessAll);
    CheckEnumeration(which, kTavoEdgeProcessFirst, kTavoEdgeProcessBest);
    // Checked after the step and the process, so with several bad arguments those errors are
    // raised first.
    record_fields::CheckFieldEnumeration(scanDirection, 0, kLastConcentricDirection);
    CRkTavoRecordArray* arcs = PathsArg<COleRkTavoArcs>(arcCoordinates, "RkTavoArcs");
    const Priv_EdgeOptions* options = EdgeOptionsArg(edgeOptions);
    CRkTavoEdgeCoordinatesReport& report = ReportArg(reportArgument);
    CRkTavoRegions& regions = RegionsArgument(regionsArgument);
    ScopedROI roi(regions.BuildROI());
    int32_t done = 0;
    {
        ReportAccess outputs(report);
        // Both arrays are local to the block, so the line numbers and the arcs have to be taken
        // from them before it closes.
        LocalLibraryArray linesWithEdges, radii;
        done = tavoPrivConcentricRake(from, roi.Get(), options, which, static_cast<int32_t>(scanDirection),
                                      static_cast<int32_t>(step), outputs.first.Get(), outputs.last.Get(),
                                      outputs.all.Get(), linesWithEdges.Get(), radii.Get());
        report.SetLinesWithEdges(linesWithEdges.Data<int32_t>(), linesWithEdges.Count());
        if (arcs) {
            // Opening the collection checks that it is writable even after a failed search, but
            // the arcs are written only when the search succeeded, since the radii mean nothing
            // otherwise.
            ArrayDataAccess arcAccess(&Writable(*arcs));
            if (done) WriteArcs(arcAccess.Get(), radii.Data<int32_t>(), radii.Count(), FirstAnnulus(regions));
        }
    }
    return vision.Finish(done);
}

using ReportFace = COleRkTavoEdgeCoordinatesReport;

// These values go to the library unchanged as the direction, and Rake accepts 0 to 3. A new entry
// would also need a higher kLastRakeDirection.
const automation::Enumeration kRakeDirections("RkTavoRakeScanDirections",
                                              {{"rktavoScanLeftToRight", 0, "Search lines from left to right."},
                                               {"rktavoScanRightToLeft", 1, "Search lines from right to left."},
                                               {"rktavoScanTopToBottom", 2, "Search lines from top to bottom."},
                                               {"rktavoScanBottomToTop", 3, "Search lines from bottom to top."}},
                                              "Directions of a rake's search lines.");
// Spoke accepts just these two values, bounded by kLastSpokeDirection.
const automation::Enumeration kSpokeDirections("RkTavoSpokeScanDirections",
                                               {{"rktavoScanOutsideToInside", 0, "From the outer to the inner radius."},
                                                {"rktavoScanInsideToOutside", 1,
                                                 "From the inner to the outer radius."}},
                                               "Directions of a spoke's search lines.");
// The same numbers 0 and 1 mean something else here than for a rake or spoke, so the constants
// aren't interchangeable between the three methods.
const automation::Enumeration kConcentricDirections("RkTavoConcentricRakeScanDirections",
                                                    {{"rktavoScanCounterClockwise", 0,
                                                      "Along each arc counter-clockwise."},
                                                     {"rktavoScanClockwise", 1, "Along each arc clockwise."}},
                                                    "Directions of a concentric rake's arcs.");

// An interface without a class identifier: scripts reach it through the report's AllEdges
// collection and don't create it.
const automation::AutomationClass kEdgesOnLineClass = automation::Interface<COleRkTavoEdgesOnLine>(
    "RkTavoEdgesOnLine", {.help = "The edges found on one search path."},
    {
        ReadOnly(1, "Points", &COleRkTavoEdgesOnLine::GetPoints, "", "The edges found on the search path.")
            .Returns("RkTavoPoints"),
    });

const automation::AutomationClass kEdgesOnLinesClass = automation::Interface<COleRkTavoEdgesOnLines>(
    "RkTavoEdgesOnLines", {.help = "The edges found on each search path."},
    {
        Method(DISPID_VALUE, "Item", &COleCollection::Item, "Item", "Returns the specified object from the collection.")
            .Returns("RkTavoEdgesOnLine"),
    },
    &kTavoObjectsClass);

// Scripts create this object and pass it to a search, which fills it. The properties are
// read-only: the collections are changed by searches, not replaced by assignment. The class
// identifier and member numbers are fixed for existing clients.
const automation::AutomationClass kEdgeCoordinatesReportClass = automation::Creatable<ReportFace>(
    "RkTavoEdgeCoordinatesReport",
    {.clsid = Guid(0x81362BEB, 0x432F, 0x4E60, 0xB89A5F14D5BC5F14ull),
     .help = "The edges that a rake, spoke or concentric rake found."},
    {
        ReadOnly(1, "FirstEdgePoints", &ReportFace::GetFirstEdgePoints, "",
                 "The first edge on each search path that has one.")
            .Returns("RkTavoPoints"),
        ReadOnly(2, "LastEdgePoints", &ReportFace::GetLastEdgePoints, "",
                 "The last edge on each search path that has one.")
            .Returns("RkTavoPoints"),
        ReadOnly(3, "AllEdges", &ReportFace::GetAllEdges, "", "All edges, search path by search path.")
            .Returns("RkTavoEdgesOnLines"),
        ReadOnlyRefusingPut(4, "LinesWithEdges", &ReportFace::GetLinesWithEdges, "",
                            "The numbers of the search paths on which edges were found, counted from 1."),
    });

// Adds the three searches and the report's factory method to the vision control. Parameter texts
// must keep the order of the C++ parameters, and bracketed names correspond to the Optional ones.
// The dispatch numbers must not be reused or changed, since early-bound clients call by them.
const automation::MemberContribution kRakeMethods(
    kVisionControlName,
    {
        Method(196, "Rake", &Rake,
               "SourceImage As RkTavoImage, Regions As RkTavoRegions, ScanDirection As RkTavoRakeScanDirections, "
               "EdgeCoordinatesReport As RkTavoEdgeCoordinatesReport, [EdgeOptions], [Process], [StepSize], "
               "[LineCoordinates]",
               "Finds edges along parallel search lines over a rectangle."),
        Method(218, "Spoke", &Spoke,
               "SourceImage As RkTavoImage, Regions As RkTavoRegions, ScanDirection As RkTavoSpokeScanDirections, "
               "EdgeCoordinatesReport As RkTavoEdgeCoordinatesReport, [EdgeOptions], [Process], [StepSize], "
               "[LineCoordinates]",
               "Finds edges along radial search lines over an annulus."),
        Method(219, "ConcentricRake", &ConcentricRake,
               "SourceImage As RkTavoImage, Regions As RkTavoRegions, "
               "ScanDirection As RkTavoConcentricRakeScanDirections, "
               "EdgeCoordinatesReport As RkTavoEdgeCoordinatesReport, [EdgeOptions], [Process], [StepSize], "
               "[ArcCoordinates]",
               "Finds edges along concentric arcs over an annulus."),
        Method(197, "CreateRkTavoEdgeCoordinatesReport", &CreateObjectMethod<ReportFace>, "",
               "Creates an RkTavoEdgeCoordinatesReport object.")
            .Returns("RkTavoEdgeCoordinatesReport"),
    });

}  // namespace
