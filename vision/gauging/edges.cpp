/*
 * Offers edge searches along a path to Automation clients, together with the options and report
 * objects they take. A search opens the source image for reading, turns the path into integer
 * points and calls the vision library, which writes edge positions into one array and, for the
 * filter searches, edge records into another. The report's items and its older indexed properties
 * later read those records. SimpleEdge looks for level crossings, while FindEdges2 and FindEdges
 * run the same library search and differ in how they take the filter and hand back positions.
 */
#include "vision/gauging/edges.h"

#include <olectl.h>

#include <algorithm>
#include <vector>

#include "framework/automation/variant.h"
#include "framework/errors/errors.h"
#include "framework/persistence/data_buffer.h"
#include "vision/core/binding/vision_library.h"
#include "vision/core/control/create_method.h"
#include "vision/core/control/method_frame.h"
#include "vision/core/errors/vision_errors.h"
#include "vision/core/records/record_fields.h"
#include "vision/core/shapes/shape_collections.h"

using automation::Guid;
using automation::Method;
using automation::Property;
using automation::ReadOnlyRefusingPut;

RK_IMPLEMENT_MODEL(CRkTavoEdgeOptions, CRkObject, "CRkTavoEdgeOptions")
RK_IMPLEMENT_MODEL(COleRkTavoEdgeOptions, COleDisp, "COleRkTavoEdgeOptions")
RK_IMPLEMENT_MODEL(CRkTavoEdgeReportItem, CRkObject, "CRkTavoEdgeReportItem")
RK_IMPLEMENT_MODEL(COleRkTavoEdgeReportItem, COleDisp, "COleRkTavoEdgeReportItem")
RK_IMPLEMENT_MODEL(CRkTavoEdgeReport, CRkTavoVisionObjectArray, "CRkTavoEdgeReport")
RK_IMPLEMENT_MODEL(COleRkTavoEdgeReport, COleRkTavoObjects, "COleRkTavoEdgeReport")

namespace {
// Highest accuracy a client may ask for; the record's samples run from 1 to 12 because they are
// stored as accuracy plus one. It has to match the last entry of kSubPixelAccuracies.
constexpr int32_t kLastSubPixelAccuracy = 11;  // rktavoSubPixelOneTwelveth: twelve samples a pixel

void EdgeOptionDefaults(void* record) { *static_cast<Priv_EdgeOptions*>(record) = kDefaultEdgeOptions; }
// Only the polarity is written, so the other fields keep whatever the memory held before the call.
void EdgeReportDefaults(void* record) {
    static_cast<Priv_EdgeReport*>(record)->polarity = kTavoEdgePolarityLightToDark;
}
}  // namespace

// The values stand in the order in which FindEdges fills the same record: contrast 40, filter
// width 4, steepness 2, quadratic interpolation and one sample a pixel. One sample reads as
// accuracy 0, whole pixels, through GetSubPixelAccuracy.
const Priv_EdgeOptions kDefaultEdgeOptions = {40, 4, 2, kTavoInterpolateQuadratic, 1};

template <>
const RecordLayout& LayoutOf<Priv_EdgeOptions>() {
    // A local static is built on the first call, so the layout can be used while other files'
    // globals are still being initialized, and the returned reference stays valid until static
    // destruction.
    static const RecordLayout layout{sizeof(Priv_EdgeOptions), {}, &EdgeOptionDefaults};
    return layout;
}
template <>
const RecordLayout& LayoutOf<Priv_EdgeReport>() {
    static const RecordLayout layout{sizeof(Priv_EdgeReport), {}, &EdgeReportDefaults};
    return layout;
}

// The record holds samples per pixel, one more than the accuracy that clients see.
short COleRkTavoEdgeOptions::GetSubPixelAccuracy() { return static_cast<short>(Model().Data().samples - 1); }
void COleRkTavoEdgeOptions::SetSubPixelAccuracy(short accuracy) {
    // The check comes before the access is opened, so a refused value leaves the record as it was.
    // Accuracy 3 is stored as 4 samples, and GetSubPixelAccuracy gives 3 again.
    record_fields::CheckFieldEnumeration(accuracy, 0, kLastSubPixelAccuracy);
    StructDataAccess<Priv_EdgeOptions> access(&Model());
    access->samples = accuracy + 1;
}

// Serves as the wrapper of COleRkTavoEdgeReport, so its signature must stay the one SetWrapper
// expects. The two runtime classes pair the face with the model it stands for.
IDispatch* COleRkTavoEdgeReportItem::FindOrCreate(CRkModelHost* control, CRkObject* model, CRkObject* extra) {
    return COleDisp::FindOrCreate(control, model, RuntimeClassOf<COleRkTavoEdgeReportItem>(),
                                  RuntimeClassOf<CRkTavoEdgeReportItem>(), extra);
}

COleRkTavoEdgeReport::COleRkTavoEdgeReport() {
    SetObject(NewRecordCollection<CRkTavoEdgeReport>());
    SetWrapper(&COleRkTavoEdgeReportItem::FindOrCreate);
}

const Priv_EdgeReport& COleRkTavoEdgeReport::Element(long index) {
    CRkTavoEdgeReport& report = Report();
    // Clients count from 1 and the model from 0: with three items, index 3 reads ItemAt(2), while
    // 0 and 4 raise the error. An empty report refuses every index.
    if (index < 1 || index > report.GetCount()) RaiseError(kScodeInvalidArgument, kStrInvalidIndex, -1);
    return report.ItemAt(index - 1)->Data();
}

namespace {

// ---- Arguments shared by the edge methods ----

CRkTavoPoints& PointsArg(IDispatch* points) {
    // The runtime class is passed along because static_cast itself checks nothing. The reference
    // is to the collection the client passed, so results written to it reach the client.
    return static_cast<COleRkTavoPoints*>(
               ObjectFromDispatchArg(points, RuntimeClassOf<COleRkTavoPoints>(), "RkTavoPoints", TRUE))
        ->Shapes();
}

// A collection that a method fills must have its library array.
void RequireArray(const CRkTavoRecordArray& collection) {
    if (!collection.GetData()) RaiseCantAccessItem();
}

// This is a range check, so it relies on First being the lowest process constant and Best the
// highest.
void CheckProcess(short process) { CheckEnumeration(process, kTavoEdgeProcessFirst, kTavoEdgeProcessBest); }

// The unit depends on the level type: 128 is a pixel value, while the 50 below is a percentage,
// half the range of values along the path.
constexpr long kDefaultAbsoluteThreshold = 128;
constexpr long kDefaultRelativeThreshold = 50;

long SimpleEdge(CTavoVisionCtrl& vision, IDispatch* sourceImage, IDispatch* points, short levelType, IDispatch* edges,
                Optional process, Optional subPixel, Optional threshold, Optional hysteresis) {
    CheckEnumeration(levelType, kTavoLevelAbsolute, kTavoLevelRelative);
    const short which = process.GetShort(kTavoEdgeProcessAll);
    CheckProcess(which);
    RkTavoBufferPtr source(sourceImage);
    const TavoImage* from = source.OpenForReading();
    CRkTavoPoints& path = PointsArg(points);
    CRkTavoPoints& found = PointsArg(edges);
    RequireArray(found);
    ArrayDataAccess positions(&found);
    LocalLibraryArray pathPoints;
    // The library takes integer points, so the path is copied into a temporary array that lives to
    // the end of the call, past the library's use of it.
    path.CopyToIntegerPoints(pathPoints.Get());
    // Zeroed first, so that a field not set below reaches the library as 0.
    SimpleEdgeParams params = {};
    params.levelType = levelType;
    // The choice of default treats whatever is not absolute as relative, which relies on the check
    // of levelType at the start. A relative search without a threshold thus uses 50.
    params.threshold =
        threshold.GetLong(levelType == kTavoLevelAbsolute ? kDefaultAbsoluteThreshold : kDefaultRelativeThreshold);
    params.hysteresis = hysteresis.GetLong(0);
    params.process = which;
    params.subpixel = subPixel.GetBool(FALSE) ? 1 : 0;
    return vision.Finish(tavoPrivSimpleEdge(from, pathPoints.Get(), positions.Get(), &params));
}

long FindEdges2(CTavoVisionCtrl& vision, IDispatch* sourceImage, IDispatch* points, IDispatch* edgeOptions,
                IDispatch* edgeCoordinates, Optional process, Optional edgeReport) {
    RkTavoBufferPtr source(sourceImage);
    const TavoImage* from = source.OpenForReading();
    CRkTavoPoints& path = PointsArg(points);
    CRkTavoEdgeOptions& options =
        static_cast<COleRkTavoEdgeOptions*>(
            ObjectFromDispatchArg(edgeOptions, RuntimeClassOf<COleRkTavoEdgeOptions>(), "RkTavoEdgeOptions", TRUE))
            ->Model();
    CRkTavoPoints& coordinates = PointsArg(edgeCoordinates);
    RequireArray(coordinates);
    ArrayDataAccess positions(&coordinates);
    CRkTavoEdgeReport* report = nullptr;
    // A missing report leaves the pointer null, which the records array below takes as the sign to
    // use temporary storage. A report that is given must already have its library array.
    if (!edgeReport.IsMissing()) {
        report = &static_cast<COleRkTavoEdgeReport*>(ObjectFromVariantArg(edgeReport.Get(),
                                                                          RuntimeClassOf<COleRkTavoEdgeReport>(),
                                                                          "RkTavoEdgeReport", TRUE))
                      ->Report();
        RequireArray(*report);
    }
    // Without a report the edges' records go to a temporary array, freed with its elements.
    ArrayDataAccess records(report, &LayoutOf<Priv_EdgeReport>());
    const long which = process.GetLong(kTavoEdgeProcessAll);
    LocalLibraryArray pathPoints;
    path.CopyToIntegerPoints(pathPoints.Get());
    // The options record is passed by address and not copied, so it must stay unchanged until the
    // library returns. It already holds samples per pixel and needs no conversion, unlike the
    // accuracy given to FindEdges.
    const Priv_EdgeOptions& filter = options.Data();
    return vision.Finish(tavoPrivFindEdges(from, pathPoints.Get(), &filter, static_cast<int32_t>(which),
                                           positions.Get(), records.Get()));
}

constexpr short kLastInterpolation = kTavoInterpolateBiLinearFixed;

long FindEdges(CTavoVisionCtrl& vision, IDispatch* sourceImage, const VARIANT* xCoordinates,
               const VARIANT* yCoordinates, long edgeContrast, long filterWidth, long filterSteepness,
               short interpolationMethod, short subPixelAccuracy, IDispatch* edgeReport, VARIANT* xEdgeCoordinates,
               VARIANT* yEdgeCoordinates) {
    CheckEnumeration(interpolationMethod, 0, kLastInterpolation);
    CheckEnumeration(subPixelAccuracy, 0, kLastSubPixelAccuracy);
    RkTavoBufferPtr source(sourceImage);
    const TavoImage* from = source.OpenForReading();
    if (!xEdgeCoordinates || !yEdgeCoordinates) RaiseIllegal();
    // Emptied before the search, so that after a failed search the client finds no old
    // coordinates.
    ResetVariantType(xEdgeCoordinates, VT_EMPTY);
    ResetVariantType(yEdgeCoordinates, VT_EMPTY);
    CDataBuffer xs, ys;
    xs.SetFromVariant(VT_I4, xCoordinates);
    ys.SetFromVariant(VT_I4, yCoordinates);
    // Lists of unequal length are cut to the shorter: five x values and three y values give a path
    // of three points.
    const long count = std::min(xs.GetCount(), ys.GetCount());
    // At least one element is allocated, so data() points to real storage for an empty path too;
    // the count passed to the library stays 0.
    std::vector<TavoIntegerPoint> interleaved(static_cast<size_t>(std::max(count, 1L)));
    const auto* x = static_cast<const int32_t*>(xs.AccessData());
    const auto* y = static_cast<const int32_t*>(ys.AccessData());
    for (long i = 0; i < count; ++i) interleaved[static_cast<size_t>(i)] = {x[i], y[i]};
    xs.UnaccessData();
    ys.UnaccessData();
    // Clients give the accuracy and the filter wants samples, hence the added one: accuracy 0
    // becomes 1 sample and 11 becomes 12.
    const Priv_EdgeOptions filter = {static_cast<int32_t>(edgeContrast), static_cast<int32_t>(filterWidth),
                                     static_cast<int32_t>(filterSteepness), interpolationMethod, subPixelAccuracy + 1};
    CRkTavoEdgeReport& report =
        static_cast<COleRkTavoEdgeReport*>(
            ObjectFromDispatchArg(edgeReport, RuntimeClassOf<COleRkTavoEdgeReport>(), "RkTavoEdgeReport", TRUE))
            ->Report();
    // The path array borrows the interleaved points for the call.
    LocalLibraryArray positions;
    // Declared outside the block so that the result outlives it. The block ends the access to the
    // report and the loan of the points before the positions are read.
    int32_t done = 0;
    {
        LentLibraryArray path(interleaved.data(), sizeof(TavoIntegerPoint), static_cast<int32_t>(count));
        RequireArray(report);
        ArrayDataAccess records(&report);
        done = tavoPrivFindEdges(from, path.Get(), &filter, kTavoEdgeProcessAll, positions.Get(), records.Get());
    }
    if (!done) return vision.Finish(0);
    const int32_t found = positions.Count();
    const auto* points = positions.Data<TavoPoint>();
    // Single-precision arrays sized to the edges found; with none found the loop does not run and
    // the outputs still become arrays, with no elements.
    CDataBuffer xOut(VT_R4, found), yOut(VT_R4, found);
    auto* xv = static_cast<float*>(xOut.AccessData());
    auto* yv = static_cast<float*>(yOut.AccessData());
    for (int32_t i = 0; i < found; ++i) xv[i] = points[i].x, yv[i] = points[i].y;
    xOut.UnaccessData();
    yOut.UnaccessData();
    // The assignment copies the VARIANT as plain bytes and frees nothing, so the old content is
    // cleared first. Detach passes the new array to the client.
    VariantClear(xEdgeCoordinates);
    *xEdgeCoordinates = xOut.Detach();
    VariantClear(yEdgeCoordinates);
    *yEdgeCoordinates = yOut.Detach();
    return 0;
}

}  // namespace

namespace {

using Options = COleRkTavoEdgeOptions;
using Item = COleRkTavoEdgeReportItem;
using Report = COleRkTavoEdgeReport;

const automation::Enumeration kLevelTypes("RkTavoLevelTypes",
                                          {{"rktavoLevelTypeAbsolute", kTavoLevelAbsolute, "Pixel values."},
                                           {"rktavoLevelTypeRelative", kTavoLevelRelative,
                                            "Per cent of the range of values along the path."}},
                                          "How the threshold and hysteresis of a simple edge are expressed.");
const automation::Enumeration kEdgeProcesses(
    "RkTavoEdgeProcesses",
    {{"rktavoEdgeProcessFirst", kTavoEdgeProcessFirst, "Only the first edge."},
     {"rktavoEdgeProcessFirstAndLast", kTavoEdgeProcessFirstAndLast, "The first and the last edge."},
     {"rktavoEdgeProcessAll", kTavoEdgeProcessAll, "All edges."},
     {"rktavoEdgeProcessBest", kTavoEdgeProcessBest, "Only the strongest edge."}},
    "Which edges a search returns.");
const automation::Enumeration kSubPixelAccuracies("RkTavoSubPixelAccuracyValues",
                                                  {{"rktavoSubPixelNone", 0, "Whole pixels."},
                                                   {"rktavoSubPixelOneHalf", 1, "Halves of a pixel."},
                                                   {"rktavoSubPixelOneThird", 2, "Thirds of a pixel."},
                                                   {"rktavoSubPixelOneFourth", 3, "Quarters of a pixel."},
                                                   {"rktavoSubPixelOneFifth", 4, "Fifths of a pixel."},
                                                   {"rktavoSubPixelOneSixth", 5, "Sixths of a pixel."},
                                                   {"rktavoSubPixelOneSeventh", 6, "Sevenths of a pixel."},
                                                   {"rktavoSubPixelOneEighth", 7, "Eighths of a pixel."},
                                                   {"rktavoSubPixelOneNinth", 8, "Ninths of a pixel."},
                                                   {"rktavoSubPixelOneTenth", 9, "Tenths of a pixel."},
                                                   {"rktavoSubPixelOneEleventh", 10, "Elevenths of a pixel."},
                                                   {"rktavoSubPixelOneTwelveth", 11, "Twelfths of a pixel."}},
                                                  "Into how many samples a pixel is divided.");
const automation::Enumeration kEdgePolarities("RkTavoEdgePolarities",
                                              {{"rktavoEdgePolarityNone", 0, "Polarity ignored."},
                                               {"rktavoEdgePolarityDarkToLight", 1, "From dark to light."},
                                               {"rktavoEdgePolarityLightToDark", 2, "From light to dark."},
                                               {"rktavoEdgePolarityDarkToDark", 3, "Both edges from dark to light."},
                                               {"rktavoEdgePolarityLightToLight", 4, "Both edges from light to dark."}},
                                              "Polarities of edges.");

// Upper bound of the item's Polarity property; it has to follow the last entry of kEdgePolarities.
constexpr long kLastEdgePolarity = 4;

// Four members map straight to record fields. SubPixelAccuracy needs functions, because the
// client's value and the stored one differ by one.
const automation::AutomationClass kEdgeOptionsClass = automation::Creatable<Options>(
    "RkTavoEdgeOptions",
    {.clsid = Guid(0x57698F86, 0x8A18, 0x4104, 0x9AEDD3371DD4A6A6ull),
     .help = "The filter with which edges are found along a path."},
    {
        RecordNonNegative<Options, &Priv_EdgeOptions::threshold>(1, "Contrast", "Least contrast of an edge."),
        RecordNonNegative<Options, &Priv_EdgeOptions::filterWidth>(
            2, "FilterWidth", "Pixels averaged on either side of an edge to measure its contrast."),
        RecordNonNegative<Options, &Priv_EdgeOptions::steepness>(3, "Steepness", "Pixels of an edge's slope."),
        RecordEnum<Options, &Priv_EdgeOptions::interpolation, 0, kLastInterpolation>(
            4, "InterpolationMethod", "How values between pixel centres are computed.")
            .Returns("RkTavoInterpolateMethods"),
        Property(5, "SubPixelAccuracy", &Options::GetSubPixelAccuracy, &Options::SetSubPixelAccuracy, "",
                 "Into how many samples a pixel is divided.")
            .Returns("RkTavoSubPixelAccuracyValues"),
    });

// Published as an interface without a class identifier, so clients get items from a report and do
// not create them.
const automation::AutomationClass kEdgeReportItemClass = automation::Interface<Item>(
    "RkTavoEdgeReportItem", {.help = "One edge found along a path."},
    {
        RecordField<Item, &Priv_EdgeReport::contrast>(1, "Contrast", "Intensity difference across the edge."),
        RecordEnum<Item, &Priv_EdgeReport::polarity, 0, kLastEdgePolarity, long>(2, "Polarity", "Polarity of the edge.")
            .Returns("RkTavoEdgePolarities"),
        RecordField<Item, &Priv_EdgeReport::position>(3, "Position",
                                                      "Distance of the edge along the path from its first point."),
    });

// The indexed members read the same records as Item but simplify the polarity: an edge from dark
// to light is 1 on the item and -1 here, and light to dark is 1 here.
const automation::AutomationClass kEdgeReportClass = automation::Creatable<Report>(
    "RkTavoEdgeReport",
    {.clsid = Guid(0x80202B90, 0xAC70, 0x11D1, 0xB66B00A024D63828ull), .help = "The edges found along a path."},
    {
        Method(DISPID_VALUE, "Item", &COleCollection::Item, "Item", "Returns the specified object from the collection.")
            .Returns("RkTavoEdgeReportItem"),
        ReadOnlyRefusingPut(1, "_Count", &Report::GetCount32, "", "Obsolete. The number of edges.").Hidden(),
        ReadOnlyRefusingPut(2, "Contrast", &Report::GetContrast, "Index", "Obsolete. Contrast of an edge."),
        ReadOnlyRefusingPut(3, "Polarity", &Report::GetPolarity, "Index",
                            "Obsolete. 1 for an edge from light to dark, else -1."),
        ReadOnlyRefusingPut(4, "Position", &Report::GetPosition, "Index", "Obsolete. Position of an edge."),
        ReadOnlyRefusingPut(5, "Score", &Report::GetScore, "Index", "Obsolete. Score of an edge."),
    },
    &kTavoObjectsClass);

// Compiled clients may call by member number, so the numbers must not change or be reused. Each
// parameter string lists names in the order of the function's parameters after the control, with
// brackets around those taken as Optional.
const automation::MemberContribution kEdgeMethods(
    kVisionControlName,
    {
        Method(153, "SimpleEdge", &SimpleEdge,
               "SourceImage As RkTavoImage, Points As RkTavoPoints, LevelType As RkTavoLevelTypes, "
               "Edges As RkTavoPoints, [Process], [SubPixel], [Threshold], [Hysteresis]",
               "Finds the places along a path where the pixel values cross a level."),
        Method(242, "FindEdges2", &FindEdges2,
               "SourceImage As RkTavoImage, Points As RkTavoPoints, EdgeOptions As RkTavoEdgeOptions, "
               "EdgeCoordinates As RkTavoPoints, [Process], [EdgeReport]",
               "Finds edges along a path with an edge filter."),
        Method(103, "FindEdges", &FindEdges,
               "SourceImage As RkTavoImage, XCoordinates, YCoordinates, EdgeContrast, FilterWidth, FilterSteepness, "
               "InterpolationMethod As RkTavoInterpolateMethods, SubPixelAccuracy As RkTavoSubPixelAccuracyValues, "
               "EdgeReport As RkTavoEdgeReport, XEdgeCoordinates, YEdgeCoordinates",
               "Obsolete. Finds edges along a path given as coordinate arrays."),
        Method(195, "CreateRkTavoEdgeOptions", &CreateObjectMethod<Options>, "", "Creates an RkTavoEdgeOptions object.")
            .Returns("RkTavoEdgeOptions"),
        Method(120, "CreateRkTavoEdgeReport", &CreateObjectMethod<Report>, "", "Creates an RkTavoEdgeReport object.")
            .Returns("RkTavoEdgeReport"),
    });

}  // namespace
