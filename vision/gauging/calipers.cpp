// Measuring along straight paths: line gauges, and calipers that pair edges, with their options and
// report.
#include <olectl.h>

#include <algorithm>
#include <vector>

#include "framework/automation/face.h"
#include "framework/automation/variant.h"
#include "framework/errors/errors.h"
#include "framework/persistence/data_buffer.h"
#include "hvvision/edges.h"
#include "vision/core/binding/vision_library.h"
#include "vision/core/control/create_method.h"
#include "vision/core/control/method_frame.h"
#include "vision/core/parameters/parameters.h"
#include "vision/core/records/record_array.h"
#include "vision/core/records/record_collection_face.h"
#include "vision/core/records/record_fields.h"
#include "vision/core/shapes/shape_collections.h"
#include "vision/gauging/edges.h"

namespace {
// Gives a new options record its starting state. Polarity 1 matches
// rktavoTwoEdgePolarityRisingFalling in the enumeration below, so a caller who sets nothing else
// looks for a rising leading edge and a falling trailing edge.
void CaliperOptionDefaults(void* record) {
    static_cast<Priv_CaliperOptions*>(record)->polarity = 1;  // rising, then falling
}
}  // namespace

// This specialization has to stand before the first use of CRkTavoObject<Priv_CaliperOptions, ...>
// that needs the layout. If the compiler had already instantiated the general LayoutOf for this
// record, the program would be ill-formed.
template <>
const RecordLayout& LayoutOf<Priv_CaliperOptions>() {
    // The layout is built on the first call and then shared, which is why a reference to it can be
    // returned. The braces in the middle stay empty because no field of this record is described
    // as a handle, unlike the records that own arrays.
    static const RecordLayout layout{sizeof(Priv_CaliperOptions), {}, &CaliperOptionDefaults};
    return layout;
}

class CRkTavoCaliperOptions : public CRkTavoObject<Priv_CaliperOptions, CRkObject> {
    RK_DECLARE_CLASS(CRkTavoCaliperOptions)
};

class COleRkTavoCaliperOptions : public COleDisp {
    RK_DECLARE_CLASS(COleRkTavoCaliperOptions)
  public:
    // The wrapper makes its own model at once, so Model() has an object to return as soon as the
    // wrapper exists. Model() casts without a run-time check and so relies on this being the class
    // that was set.
    COleRkTavoCaliperOptions() { SetObject(CreateObject<CRkTavoCaliperOptions>()); }
    CRkTavoCaliperOptions& Model() { return *static_cast<CRkTavoCaliperOptions*>(GetObject(TRUE)); }
};

// An edge pair: the record, and the two edges as points of the item's own.
class CRkTavoCaliperReportItem : public CRkTavoObject<Priv_CaliperReport, CRkObject> {
    RK_DECLARE_CLASS(CRkTavoCaliperReportItem)
  public:
    // The item creates both points itself and keeps one reference to each until its destructor.
    // Edge1() and Edge2() can therefore return them without a null check, but they add no
    // reference, so a caller that keeps a point beyond the item's life needs its own.
    CRkTavoCaliperReportItem() : m_edge1(CreateObject<CRkTavoPoint>()), m_edge2(CreateObject<CRkTavoPoint>()) {}
    ~CRkTavoCaliperReportItem() override {
        m_edge2->Release();
        m_edge1->Release();
    }
    CRkTavoPoint* Edge1() const { return m_edge1; }
    CRkTavoPoint* Edge2() const { return m_edge2; }

  private:
    CRkTavoPoint* m_edge1;
    CRkTavoPoint* m_edge2;
};

class COleRkTavoCaliperReportItem : public COleDisp {
    RK_DECLARE_CLASS(COleRkTavoCaliperReportItem)
  public:
    CRkTavoCaliperReportItem& Model() { return *static_cast<CRkTavoCaliperReportItem*>(GetObject(TRUE)); }
    // Has the signature that SetWrapper expects, so the report can use it to turn an item into its
    // automation object. The two runtime classes name the wrapper class to make and the model
    // class it belongs to.
    static IDispatch* FindOrCreate(CRkModelHost* control, CRkObject* model, CRkObject* extra) {
        return COleDisp::FindOrCreate(control, model, RuntimeClassOf<COleRkTavoCaliperReportItem>(),
                                      RuntimeClassOf<CRkTavoCaliperReportItem>(), extra);
    }
    // Wraps the item's own point, not a copy made here, so the object a client gets refers to the
    // same CRkTavoPoint that SetEdgePairs writes to.
    IDispatch* GetEdge1() { return COleRkTavoPoint::FindOrCreate(nullptr, Model().Edge1(), nullptr); }
    IDispatch* GetEdge2() { return COleRkTavoPoint::FindOrCreate(nullptr, Model().Edge2(), nullptr); }
};

class CRkTavoCaliperReport : public CRkTavoObjects<CRkTavoCaliperReportItem, CRkTavoVisionObjectArray> {
    RK_DECLARE_CLASS(CRkTavoCaliperReport)
  public:
    // Item i takes the two edges of pair i as its points.
    void SetEdgePairs(const TavoEdgePair* pairs, int32_t count) {
        // Both limits matter: count bounds the reads from pairs and GetCount() bounds the items
        // written. With 5 pairs and 3 items only pairs 0 to 2 are used; with 2 pairs and 3 items
        // the third item's points are left as they were.
        for (int32_t i = 0; i < count && i < this->GetCount(); ++i) {
            ItemAt(i)->Edge1()->Initialize(pairs[i].leading.x, pairs[i].leading.y);
            ItemAt(i)->Edge2()->Initialize(pairs[i].trailing.x, pairs[i].trailing.y);
        }
    }
};

class COleRkTavoCaliperReport : public COleRkTavoObjects {
    RK_DECLARE_CLASS(COleRkTavoCaliperReport)
  public:
    // The collection and the wrapper function belong together: the items of CRkTavoCaliperReport
    // are CRkTavoCaliperReportItem objects, and FindOrCreate is what presents one of them to a
    // client. Changing the item class means changing both lines.
    COleRkTavoCaliperReport() {
        SetObject(NewRecordCollection<CRkTavoCaliperReport>());
        SetWrapper(&COleRkTavoCaliperReportItem::FindOrCreate);
    }
    CRkTavoCaliperReport& Report() { return *static_cast<CRkTavoCaliperReport*>(GetObject(TRUE)); }
    long GetCount32() { return Report().GetCount(); }
    // The obsolete parallel properties: field Member of item Index (1-based).
    template <float Priv_CaliperReport::*Member>
    float Field(long index) {
        CRkTavoCaliperReport& report = Report();
        // Clients count from 1 and ItemAt from 0. With 3 items, index 1 reads item 0 and index 3
        // reads item 2, while 0 and 4 end in the invalid index error before any item is touched.
        if (index < 1 || index > report.GetCount()) RaiseError(kScodeInvalidArgument, kStrInvalidIndex, -1);
        return report.ItemAt(index - 1)->Data().*Member;
    }
};

// The second argument names the nearest base class that has runtime information itself. The
// templates CRkTavoObject and CRkTavoObjects in between are left out, which is why
// CRkTavoCaliperReport names CRkTavoVisionObjectArray. It has to follow the class definitions
// above when a base changes.
RK_IMPLEMENT_MODEL(CRkTavoCaliperOptions, CRkObject, "CRkTavoCaliperOptions")
RK_IMPLEMENT_MODEL(COleRkTavoCaliperOptions, COleDisp, "COleRkTavoCaliperOptions")
RK_IMPLEMENT_MODEL(CRkTavoCaliperReportItem, CRkObject, "CRkTavoCaliperReportItem")
RK_IMPLEMENT_MODEL(COleRkTavoCaliperReportItem, COleDisp, "COleRkTavoCaliperReportItem")
RK_IMPLEMENT_MODEL(CRkTavoCaliperReport, CRkTavoVisionObjectArray, "CRkTavoCaliperReport")
RK_IMPLEMENT_MODEL(COleRkTavoCaliperReport, COleRkTavoObjects, "COleRkTavoCaliperReport")

namespace {

using automation::Guid;
using automation::Method;
using automation::Property;
using automation::ReadOnly;
using automation::ReadOnlyRefusingPut;

// These are the inclusive upper limits of the range checks, each paired with a lower limit of 0. A
// new enumerator after the last one is refused until its constant here is moved as well.
constexpr short kLastMeasurement = kTavoGaugePointToPoint;
constexpr short kLastInterpolation = kTavoInterpolateBiLinearFixed;
// An accuracy value is one less than the number of samples the library receives, so the range 0 to
// 11 stands for 1 to 12 samples.
constexpr short kLastSubPixelAccuracy = 11;
constexpr long kLastTwoEdgePolarity = 4;

// ---- Line gauges ----

// The checks, the library call and the result of every line gauge. The offsets hold pairs of points.
long LineGaugeCore(CTavoVisionCtrl& vision, IDispatch* sourceImage, long x1, long y1, long x2, long y2, long contrast,
                   long filterWidth, long steepness, short measurement, VARIANT* distances, short interpolation,
                   short accuracy, const TavoCoordinateSystem& reference, const TavoCoordinateSystem& measured,
                   const TavoHandle* offsets) {
    // The numeric choices are checked before the image is opened, so a bad one is refused without
    // touching the image. The callers have by then already reset distances, so after such an error
    // it no longer holds its earlier content.
    CheckEnumeration(measurement, 0, kLastMeasurement);
    CheckEnumeration(interpolation, 0, kLastInterpolation);
    CheckEnumeration(accuracy, 0, kLastSubPixelAccuracy);
    RkTavoBufferPtr source(sourceImage);
    const TavoImage* from = source.OpenForReading();
    if (!distances) RaiseIllegal();
    // The fields are filled by position and must stay in the order of Priv_EdgeOptions. Accuracy
    // becomes a sample count here: 0 gives 1 sample and 11 gives 12.
    const Priv_EdgeOptions options = {static_cast<int32_t>(contrast), static_cast<int32_t>(filterWidth),
                                      static_cast<int32_t>(steepness), interpolation, accuracy + 1};
    float* values =
        tavoPrivLineGauge(from, static_cast<int32_t>(x1), static_cast<int32_t>(y1), static_cast<int32_t>(x2),
                          static_cast<int32_t>(y2), measurement, &options, &reference, &measured, offsets);
    // A null array is how the gauge reports failure. Finish(0) passes that on, and distances keeps
    // the empty or null type its caller gave it.
    if (!values) return vision.Finish(0);
    // Starts at 0 so that an empty offsets handle means a single measurement, the line itself.
    int32_t offsetCount = 0;
    tavoPrivHandleGetCount(offsets, &offsetCount);
    // Every two offset points describe one further line, and the unshifted line adds one. No
    // offsets give 1 distance, 4 points give 4 / 2 + 1 = 3, and 5 points also give 3 because the
    // integer division drops the odd one.
    const long count = offsetCount / 2 + 1;
    CDataBuffer result(VT_R4, count);
    // The distances are copied because the library's array must go back through
    // tavoPrivFreeObject, while the VARIANT needs an array that its receiver can free by the usual
    // automation rules.
    std::copy_n(values, count, static_cast<float*>(result.AccessData()));
    result.UnaccessData();
    tavoPrivFreeObject(values);
    // The old content is released first, since the assignment only overwrites the structure and
    // would leak it. Detach then hands the array over, so result no longer frees it and the caller
    // becomes its owner.
    VariantClear(distances);
    *distances = result.Detach();
    return 0;
}

long LineGauge(CTavoVisionCtrl& vision, IDispatch* sourceImage, long x1, long y1, long x2, long y2, long edgeContrast,
               long filterWidth, long filterSteepness, short interpolationMethod, short subPixelAccuracy,
               short measurementType, long origin1X, long origin1Y, float angle1, long origin2X, long origin2Y,
               float angle2, VARIANT* distances, Optional xOffsetArray, Optional yOffsetArray) {
    // Origins arrive as whole numbers and are stored as float, which is exact up to 16,777,216.
    // The last field is set to 0 in both systems; this older method has no argument for it.
    const TavoCoordinateSystem reference = {{static_cast<float>(origin1X), static_cast<float>(origin1Y)}, angle1, 0};
    const TavoCoordinateSystem measured = {{static_cast<float>(origin2X), static_cast<float>(origin2Y)}, angle2, 0};
    LocalLibraryArray offsets;
    // Offsets count only when both arrays are given. With either one missing the handle stays as
    // constructed, and the gauge measures just the line.
    if (!xOffsetArray.IsMissing() && !yOffsetArray.IsMissing()) {
        CDataBuffer xs, ys;
        xs.SetFromVariant(VT_I4, xOffsetArray.Get());
        ys.SetFromVariant(VT_I4, yOffsetArray.Get());
        // The shorter array decides and surplus values are ignored. With 4 x values and 3 y
        // values, 3 points are stored, and LineGaugeCore then expects 3 / 2 + 1 = 2 distances.
        const long count = std::min(xs.GetCount(), ys.GetCount());
        CheckHandleStatus(tavoPrivHandleResize(offsets.Get(), sizeof(TavoIntegerPoint), count));
        // The data pointer is fetched after the resize, because only then is there room for count
        // points and the address belongs to the resized storage.
        void* data = nullptr;
        tavoPrivHandleGetData(offsets.Get(), &data);
        const auto* x = static_cast<const int32_t*>(xs.AccessData());
        const auto* y = static_cast<const int32_t*>(ys.AccessData());
        for (long i = 0; i < count; ++i) static_cast<TavoIntegerPoint*>(data)[i] = {x[i], y[i]};
        xs.UnaccessData();
        ys.UnaccessData();
    }
    // A null distances is let through here only because LineGaugeCore refuses it later. The reset
    // comes after the offset arrays are converted, so an error in those leaves the caller's
    // variable unchanged.
    if (distances) ResetVariantType(distances, VT_EMPTY);
    // The order of arguments differs from this function's own: measurementType and distances go
    // before interpolationMethod and subPixelAccuracy. All three choices are short, so the
    // compiler would not notice if they were swapped.
    return LineGaugeCore(vision, sourceImage, x1, y1, x2, y2, edgeContrast, filterWidth, filterSteepness,
                         measurementType, distances, interpolationMethod, subPixelAccuracy, reference, measured,
                         offsets.Get());
}

// Returns a reference, not a copy: either to the system inside the caller's object or to none.
// Whatever is passed as none must therefore outlive the use of the result, so a temporary would
// not do.
const TavoCoordinateSystem& SystemArg(Optional system, const TavoCoordinateSystem& none) {
    if (system.IsMissing()) return none;
    return static_cast<COleRkTavoCoordinateSystem*>(ObjectFromVariantArg(system.Get(),
                                                                         RuntimeClassOf<COleRkTavoCoordinateSystem>(),
                                                                         "RkTavoCoordinateSystem", TRUE))
        ->System()
        .Data();
}

long LineGauge2With(CTavoVisionCtrl& vision, IDispatch* sourceImage, IDispatch* lineArgument, IDispatch* edgeOptions,
                    short measurementType, VARIANT* distances, Optional referenceSystem, Optional measurementSystem,
                    Optional offsetPoints, VARTYPE cleared) {
    // Tested here as well as in LineGaugeCore, because the reset on the next line already writes
    // through the pointer. Resetting before the other arguments are resolved means that a wrong
    // object type also leaves distances cleared.
    if (!distances) RaiseIllegal();
    ResetVariantType(distances, cleared);
    // Static, so the references returned by SystemArg stay valid throughout the call. Both systems
    // may refer to this one object, which is never written to.
    static const TavoCoordinateSystem kNoSystem = {};
    const TavoCoordinateSystem& reference = SystemArg(referenceSystem, kNoSystem);
    const TavoCoordinateSystem& measured = SystemArg(measurementSystem, kNoSystem);
    CRkTavoLine& line =
        static_cast<COleRkTavoLine*>(ShapeFromDispatchArg(lineArgument, RuntimeClassOf<COleRkTavoLine>(), "RkTavoLine"))
            ->Shape();
    const Priv_EdgeOptions& options =
        static_cast<COleRkTavoEdgeOptions*>(
            ObjectFromDispatchArg(edgeOptions, RuntimeClassOf<COleRkTavoEdgeOptions>(), "RkTavoEdgeOptions", TRUE))
            ->Model()
            .Data();
    // Without offsetPoints the handle is passed on as constructed, which yields a single distance.
    // Otherwise the points are converted to whole pixels by CopyToIntegerPoints.
    LocalLibraryArray offsets;
    if (!offsetPoints.IsMissing())
        static_cast<COleRkTavoPoints*>(
            ObjectFromVariantArg(offsetPoints.Get(), RuntimeClassOf<COleRkTavoPoints>(), "RkTavoPoints", TRUE))
            ->Shapes()
            .CopyToIntegerPoints(offsets.Get());
    // The ends are copied out before conversion. A line from (10.9, 20.2) to (99.7, 20.8) is
    // measured from (10, 20) to (99, 20). The record holds a sample count where LineGaugeCore
    // takes an accuracy, hence samples - 1 below: 4 samples go in as 3 and become 4 again, and 0
    // samples become -1, which is outside the checked range.
    const TavoPoint start = line.Start()->Data();
    const TavoPoint end = line.End()->Data();
    // The line's ends are truncated toward zero, unlike the offsets.
    return LineGaugeCore(vision, sourceImage, static_cast<long>(start.x), static_cast<long>(start.y),
                         static_cast<long>(end.x), static_cast<long>(end.y), options.threshold, options.filterWidth,
                         options.steepness, measurementType, distances, static_cast<short>(options.interpolation),
                         static_cast<short>(options.samples - 1), reference, measured, offsets.Get());
}

long LineGauge2(CTavoVisionCtrl& vision, IDispatch* sourceImage, IDispatch* line, IDispatch* edgeOptions,
                short measurementType, VARIANT* distances, Optional referenceSystem, Optional measurementSystem,
                Optional offsets) {
    // VT_EMPTY is the type distances has when the gauge fails; this is the only thing that
    // separates this method from LineGauge2Net.
    return LineGauge2With(vision, sourceImage, line, edgeOptions, measurementType, distances, referenceSystem,
                          measurementSystem, offsets, VT_EMPTY);
}
long LineGauge2Net(CTavoVisionCtrl& vision, IDispatch* sourceImage, IDispatch* line, IDispatch* edgeOptions,
                   short measurementType, VARIANT* distances, Optional referenceSystem, Optional measurementSystem,
                   Optional offsets) {
    // Does the same work as LineGauge2 but leaves distances as VT_NULL on failure, so a caller
    // sees an explicit null instead of an uninitialized value.
    return LineGauge2With(vision, sourceImage, line, edgeOptions, measurementType, distances, referenceSystem,
                          measurementSystem, offsets, VT_NULL);
}

// ---- Calipers ----

CRkTavoCaliperReport& CaliperReportArg(IDispatch* report) {
    // Resolves the report argument for both calipers and refuses a report without record storage,
    // since RunCaliper opens that storage for the library to fill. The result is a reference into
    // the caller's object and adds no ownership.
    CRkTavoCaliperReport& model =
        static_cast<COleRkTavoCaliperReport*>(
            ObjectFromDispatchArg(report, RuntimeClassOf<COleRkTavoCaliperReport>(), "RkTavoCaliperReport", TRUE))
            ->Report();
    if (!model.GetData()) RaiseCantAccessItem();
    return model;
}

// The library call of both calipers; the report's items take the pairs as their points.
int32_t RunCaliper(const TavoImage* from, const TavoIntegerPoint* path, int32_t count, const Priv_EdgeOptions& options,
                   const Priv_CaliperOptions& caliper, CRkTavoCaliperReport& report, LocalLibraryArray& pairs) {
    // Both start at 0, so a call that fails early reads as no pairs found.
    int32_t pairCount = 0;
    int32_t done = 0;
    {
        // The inner block is deliberate: it ends the access to the report's records before
        // SetEdgePairs goes through the items made from them. The pairs are delivered separately
        // in their own array, because the report's records have no room for points.
        ArrayDataAccess records(&report);
        done = tavoPrivCaliper(from, path, count, &options, &caliper, records.Get(), pairs.Get(), &pairCount);
    }
    // The count reported by the library is capped by the number of pairs actually held, so the
    // loop cannot read past the array. If 4 are reported and 3 held, 3 are used. After a failure
    // the items' points are not updated.
    if (done) report.SetEdgePairs(pairs.Data<TavoEdgePair>(), std::min(pairCount, pairs.Count()));
    return done;
}

long Caliper(CTavoVisionCtrl& vision, IDispatch* sourceImage, const VARIANT* xCoordinates, const VARIANT* yCoordinates,
             long edgeContrast, long filterWidth, long filterSteepness, short interpolationMethod,
             short subPixelAccuracy, short edgePolarity, float edgeSeparation, float separationDeviation,
             IDispatch* caliperReport, VARIANT* xEdgeCoordinates, VARIANT* yEdgeCoordinates) {
    CheckEnumeration(interpolationMethod, 0, kLastInterpolation);
    CheckEnumeration(subPixelAccuracy, 0, kLastSubPixelAccuracy);
    // Both outputs are required and are checked before the image is opened, since they are reset
    // further down without another test.
    if (!xEdgeCoordinates || !yEdgeCoordinates) RaiseIllegal();
    RkTavoBufferPtr source(sourceImage);
    const TavoImage* from = source.OpenForReading();
    const Priv_CaliperOptions caliper = {edgePolarity, edgeSeparation, separationDeviation};
    const Priv_EdgeOptions options = {static_cast<int32_t>(edgeContrast), static_cast<int32_t>(filterWidth),
                                      static_cast<int32_t>(filterSteepness), interpolationMethod, subPixelAccuracy + 1};
    LocalLibraryArray pairs;
    // Cleared before the coordinates are converted and the caliper runs, so after any later
    // failure neither output still shows edges from an earlier call.
    ResetVariantType(xEdgeCoordinates, VT_EMPTY);
    ResetVariantType(yEdgeCoordinates, VT_EMPTY);
    CDataBuffer xs, ys;
    xs.SetFromVariant(VT_I4, xCoordinates);
    ys.SetFromVariant(VT_I4, yCoordinates);
    // Coordinates are paired up to the shorter array. With 10 x values and 8 y values the path has
    // 8 points.
    const long count = std::min(xs.GetCount(), ys.GetCount());
    // The vector owns the path and must live until RunCaliper returns, because the library is
    // given only its data pointer and the count.
    std::vector<TavoIntegerPoint> path(static_cast<size_t>(count));
    const auto* x = static_cast<const int32_t*>(xs.AccessData());
    const auto* y = static_cast<const int32_t*>(ys.AccessData());
    for (long i = 0; i < count; ++i) path[static_cast<size_t>(i)] = {x[i], y[i]};
    xs.UnaccessData();
    ys.UnaccessData();
    // The report is resolved only now, after the outputs have been reset, so an unsuitable report
    // object leaves them empty.
    CRkTavoCaliperReport& report = CaliperReportArg(caliperReport);
    if (!RunCaliper(from, path.data(), static_cast<int32_t>(count), options, caliper, report, pairs))
        return vision.Finish(0);
    const int32_t found = pairs.Count();
    const auto* pair = pairs.Data<TavoEdgePair>();
    // Each pair takes two places in each array, the leading edge at an even index and the trailing
    // edge after it. For 2 pairs the x array has 4 values: leading 0, trailing 0, leading 1,
    // trailing 1. The y array follows the same order, so equal indexes belong to one point.
    CDataBuffer xOut(VT_R4, 2 * found), yOut(VT_R4, 2 * found);
    auto* xv = static_cast<float*>(xOut.AccessData());
    auto* yv = static_cast<float*>(yOut.AccessData());
    for (int32_t i = 0; i < found; ++i) {
        xv[2 * i] = pair[i].leading.x, xv[2 * i + 1] = pair[i].trailing.x;
        yv[2 * i] = pair[i].leading.y, yv[2 * i + 1] = pair[i].trailing.y;
    }
    xOut.UnaccessData();
    yOut.UnaccessData();
    // Both arrays are complete before either output is replaced. Each old value is cleared first,
    // and Detach passes ownership of the new array to the caller.
    VariantClear(xEdgeCoordinates);
    *xEdgeCoordinates = xOut.Detach();
    VariantClear(yEdgeCoordinates);
    *yEdgeCoordinates = yOut.Detach();
    return 0;
}

long Caliper2(CTavoVisionCtrl& vision, IDispatch* sourceImage, IDispatch* points, IDispatch* caliperOptions,
              IDispatch* caliperReport, Optional edgeOptions) {
    RkTavoBufferPtr source(sourceImage);
    const TavoImage* from = source.OpenForReading();
    CRkTavoPoints& path = static_cast<COleRkTavoPoints*>(
                              ObjectFromDispatchArg(points, RuntimeClassOf<COleRkTavoPoints>(), "RkTavoPoints", TRUE))
                              ->Shapes();
    CRkTavoCaliperOptions& caliper =
        static_cast<COleRkTavoCaliperOptions*>(ObjectFromDispatchArg(caliperOptions,
                                                                     RuntimeClassOf<COleRkTavoCaliperOptions>(),
                                                                     "RkTavoCaliperOptions", TRUE))
            ->Model();
    CRkTavoCaliperReport& report = CaliperReportArg(caliperReport);
    // A pointer rather than a reference, because it is redirected to the caller's record when
    // edgeOptions is given. Without that argument the shared defaults apply.
    const Priv_EdgeOptions* options = &kDefaultEdgeOptions;
    if (!edgeOptions.IsMissing())
        options = &static_cast<COleRkTavoEdgeOptions*>(ObjectFromVariantArg(edgeOptions.Get(),
                                                                            RuntimeClassOf<COleRkTavoEdgeOptions>(),
                                                                            "RkTavoEdgeOptions", TRUE))
                       ->Model()
                       .Data();
    // Both handles are local and only needed during the call. This method has no coordinate
    // outputs, so the pairs reach the client solely as Edge1 and Edge2 of the report's items,
    // which RunCaliper sets.
    LocalLibraryArray pathPoints, pairs;
    path.CopyToIntegerPoints(pathPoints.Get());
    const Priv_CaliperOptions& pairing = caliper.Data();
    return vision.Finish(
        RunCaliper(from, pathPoints.Data<TavoIntegerPoint>(), pathPoints.Count(), *options, pairing, report, pairs));
}

// ---- Descriptions ----

using OptionsFace = COleRkTavoCaliperOptions;
using ItemFace = COleRkTavoCaliperReportItem;
using ReportFace = COleRkTavoCaliperReport;

// Builds one obsolete indexed property from a record field by naming the matching instance of
// ReportFace::Field. It serves only the report's table and is undefined right after it.
#define RK_CALIPER_FIELD(dispid, name, member, help) \
    ReadOnlyRefusingPut(dispid, name, &ReportFace::Field<&Priv_CaliperReport::member>, "Index", help)

// These values are stored unchanged in Priv_CaliperOptions::polarity. The last one must agree with
// kLastTwoEdgePolarity, and CaliperOptionDefaults relies on 1 being the rising and falling pair.
const automation::Enumeration kTwoEdgePolarities(
    "RkTavoTwoEdgePolarities",
    {{"rktavoTwoEdgePolarityNone", 0, "Polarities ignored."},
     {"rktavoTwoEdgePolarityRisingFalling", 1, "Leading edge rising, trailing edge falling."},
     {"rktavoTwoEdgePolarityFallingRising", 2, "Leading edge falling, trailing edge rising."},
     {"rktavoTwoEdgePolarityRisingRising", 3, "Both edges rising."},
     {"rktavoTwoEdgePolarityFallingFalling", 4, "Both edges falling."}},
    "Polarities of the leading and trailing edges of a pair.");
// The choices decide which ends of the measured distance are edges and which are the given points
// of the line. PointToPoint is also kLastMeasurement, the highest value LineGaugeCore accepts.
const automation::Enumeration kLineGaugeMeasurements(
    "RkTavoLineGaugeMeasurements",
    {{"rktavoLineGaugeEdgeToEdge", kTavoGaugeEdgeToEdge, "From the first to the last edge."},
     {"rktavoLineGaugeEdgeToPoint", kTavoGaugeEdgeToPoint, "From the first edge to the end of the line."},
     {"rktavoLineGaugePointToEdge", kTavoGaugePointToEdge, "From the start of the line to the first edge."},
     {"rktavoLineGaugePointToPoint", kTavoGaugePointToPoint, "Between the two points of the line."}},
    "What a line gauge measures.");

// The number before each name is its dispatch identifier. Clients may have it compiled in, so an
// existing number must not be reused for another member; the same holds for the tables that
// follow.
const automation::AutomationClass kCaliperOptionsClass = automation::Creatable<OptionsFace>(
    "RkTavoCaliperOptions",
    {.clsid = Guid(0x0115B21C, 0x102C, 0x44B7, 0xD199C92EF567C92Eull),
     .interfaceName = "_RkTavoCaliperOptions",
     .help = "How a caliper pairs edges."},
    {
        RecordEnum<OptionsFace, &Priv_CaliperOptions::polarity, 0, kLastTwoEdgePolarity, long>(
            1, "TwoEdgePolarity", "Polarities of the leading and trailing edge.")
            .Returns("RkTavoTwoEdgePolarities"),
        RecordField<OptionsFace, &Priv_CaliperOptions::separation>(2, "Separation",
                                                                   "Expected distance between the edges of a pair."),
        RecordField<OptionsFace, &Priv_CaliperOptions::separationDeviation>(3, "SeparationDeviation",
                                                                            "Tolerance on the separation."),
    });

// Described as an interface without a class identifier, unlike the options and the report: clients
// do not create items but get them from the report. The contrasts and the separation come from the
// record, the two points from the objects the item owns.
const automation::AutomationClass kCaliperItemClass = automation::Interface<ItemFace>(
    "RkTavoCaliperReportItem", {.help = "One pair of edges."},
    {
        RecordField<ItemFace, &Priv_CaliperReport::leadingContrast>(1, "Edge1Contrast",
                                                                    "Contrast of the leading edge."),
        RecordField<ItemFace, &Priv_CaliperReport::trailingContrast>(2, "Edge2Contrast",
                                                                     "Contrast of the trailing edge."),
        RecordField<ItemFace, &Priv_CaliperReport::separation>(3, "Separation",
                                                               "Distance between the edges in pixels."),
        ReadOnly(4, "Edge1", &ItemFace::GetEdge1, "", "The leading edge.").Returns("RkTavoPoint"),
        ReadOnly(5, "Edge2", &ItemFace::GetEdge2, "", "The trailing edge.").Returns("RkTavoPoint"),
    });

// DISPID_VALUE makes Item the default member, so a script can write report(1). The hidden count
// and the indexed properties present the same records as parallel lists, for clients that do not
// use the items.
const automation::AutomationClass kCaliperReportClass = automation::Creatable<ReportFace>(
    "RkTavoCaliperReport",
    {.clsid = Guid(0x0BB1D0C0, 0xAF97, 0x11D1, 0xB66E00A024D63828ull),
     .interfaceName = "_RkTavoCaliperReport",
     .help = "The pairs of edges that a caliper found."},
    {
        Method(DISPID_VALUE, "Item", &COleCollection::Item, "Item", "Returns the specified object from the collection.")
            .Returns("RkTavoCaliperReportItem"),
        ReadOnlyRefusingPut(1, "_Count", &ReportFace::GetCount32, "", "Obsolete. The number of pairs.").Hidden(),
        RK_CALIPER_FIELD(2, "Edge1Position", leadingPosition, "Obsolete. Position of the leading edge."),
        RK_CALIPER_FIELD(3, "Edge1Contrast", leadingContrast, "Obsolete. Contrast of the leading edge."),
        RK_CALIPER_FIELD(4, "Edge2Position", trailingPosition, "Obsolete. Position of the trailing edge."),
        RK_CALIPER_FIELD(5, "Edge2Contrast", trailingContrast, "Obsolete. Contrast of the trailing edge."),
        RK_CALIPER_FIELD(6, "Score", score, "Obsolete. Score of the pair."),
        RK_CALIPER_FIELD(7, "Separation", separation, "Obsolete. Distance between the edges."),
    },
    &kTavoObjectsClass);
#undef RK_CALIPER_FIELD

// Each parameter text lists the arguments in the order of the C++ function, leaving out the
// leading vision control. Names in square brackets correspond to the Optional parameters, so a
// change to a signature needs the same change in the text.
const automation::MemberContribution kCaliperMethods(
    kVisionControlName,
    {
        Method(107, "LineGauge", &LineGauge,
               "SourceImage As RkTavoImage, X1, Y1, X2, Y2, EdgeContrast, FilterWidth, FilterSteepness, "
               "InterpolationMethod As RkTavoInterpolateMethods, SubPixelAccuracy As RkTavoSubPixelAccuracyValues, "
               "MeasurementType As RkTavoLineGaugeMeasurements, Origin1X, Origin1Y, Angle1, Origin2X, Origin2Y, "
               "Angle2, Distances, [XOffsetArray], [YOffsetArray]",
               "Obsolete. Measures distances between edges along a line."),
        Method(191, "LineGauge2", &LineGauge2,
               "SourceImage As RkTavoImage, Line As RkTavoLine, EdgeOptions As RkTavoEdgeOptions, "
               "MeasurementType As RkTavoLineGaugeMeasurements, Distances, [ReferenceCoordinateSystem], "
               "[MeasurementCoordinateSystem], [Offsets]",
               "Measures distances between edges along a line."),
        Method(339, "_LineGauge2_NET", &LineGauge2Net,
               "SourceImage As RkTavoImage, Line As RkTavoLine, EdgeOptions As RkTavoEdgeOptions, "
               "MeasurementType As RkTavoLineGaugeMeasurements, Distances, [ReferenceCoordinateSystem], "
               "[MeasurementCoordinateSystem], [Offsets]",
               "Measures distances between edges along a line.")
            .Hidden(),
        Method(108, "Caliper", &Caliper,
               "SourceImage As RkTavoImage, XCoordinates, YCoordinates, EdgeContrast, FilterWidth, FilterSteepness, "
               "InterpolationMethod As RkTavoInterpolateMethods, SubPixelAccuracy As RkTavoSubPixelAccuracyValues, "
               "EdgePolarity As RkTavoEdgePolarities, EdgeSeparation, SeparationDeviation, "
               "CaliperReport As RkTavoCaliperReport, XEdgeCoordinates, YEdgeCoordinates",
               "Obsolete. Finds pairs of edges along a path given as coordinate arrays."),
        Method(240, "Caliper2", &Caliper2,
               "SourceImage As RkTavoImage, Points As RkTavoPoints, CaliperOptions As RkTavoCaliperOptions, "
               "CaliperReport As RkTavoCaliperReport, [EdgeOptions]",
               "Finds pairs of edges along a path and measures their separation."),
        Method(239, "CreateRkTavoCaliperOptions", &CreateObjectMethod<OptionsFace>, "",
               "Creates an RkTavoCaliperOptions object.")
            .Returns("RkTavoCaliperOptions"),
        Method(122, "CreateRkTavoCaliperReport", &CreateObjectMethod<ReportFace>, "",
               "Creates an RkTavoCaliperReport object.")
            .Returns("RkTavoCaliperReport"),
    });

}  // namespace
