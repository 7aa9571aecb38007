// Gauging along one-dimensional data: peaks and valleys with their report, the rotation between two
// images, and pixel values resampled along a path.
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
#include "vision/core/records/record_array.h"
#include "vision/core/records/record_collection_face.h"
#include "vision/core/records/record_fields.h"
#include "vision/core/shapes/shape_collections.h"

// One record of the report, stored as a Priv_PeakValleyReportItem. It adds no behaviour;
// kPeakValleyItemClass exposes its fields to scripts by member pointer.
class CRkTavoPeakValleyReportItem : public CRkTavoObject<Priv_PeakValleyReportItem, CRkObject> {
    RK_DECLARE_CLASS(CRkTavoPeakValleyReportItem)
};

class COleRkTavoPeakValleyReportItem : public COleDisp {
    RK_DECLARE_CLASS(COleRkTavoPeakValleyReportItem)
  public:
    // The cast is unchecked. It relies on FindOrCreate pairing this face with a
    // CRkTavoPeakValleyReportItem.
    CRkTavoPeakValleyReportItem& Model() { return *static_cast<CRkTavoPeakValleyReportItem*>(GetObject(TRUE)); }
    // The two runtime classes name the face and the model it wraps. They must stay a matching
    // pair, because Model() casts on the strength of it.
    static IDispatch* FindOrCreate(CRkModelHost* control, CRkObject* model, CRkObject* extra) {
        return COleDisp::FindOrCreate(control, model, RuntimeClassOf<COleRkTavoPeakValleyReportItem>(),
                                      RuntimeClassOf<CRkTavoPeakValleyReportItem>(), extra);
    }
};

// The records that the library writes during DetectPeaksOrValleys, which hands it this array
// through ArrayDataAccess.
class CRkTavoPeakValleyReport : public CRkTavoObjects<CRkTavoPeakValleyReportItem> {
    RK_DECLARE_CLASS(CRkTavoPeakValleyReport)
};

class COleRkTavoPeakValleyReport : public COleRkTavoObjects {
    RK_DECLARE_CLASS(COleRkTavoPeakValleyReport)
  public:
    // A new report starts with its own collection, so a script can create one and pass it straight
    // to DetectPeaksOrValleys. The registered wrapper function is what gives an element its
    // automation face.
    COleRkTavoPeakValleyReport() {
        SetObject(NewRecordCollection<CRkTavoPeakValleyReport>());
        SetWrapper(&COleRkTavoPeakValleyReportItem::FindOrCreate);
    }
    CRkTavoPeakValleyReport& Report() { return *static_cast<CRkTavoPeakValleyReport*>(GetObject(TRUE)); }
};

// The runtime class chain leaves out the templates: the item derives in C++ from
// CRkTavoObject<...> but names CRkObject here, and the report names CRkTavoRecordArray.
RK_IMPLEMENT_MODEL(CRkTavoPeakValleyReportItem, CRkObject, "CRkTavoPeakValleyReportItem")
RK_IMPLEMENT_MODEL(COleRkTavoPeakValleyReportItem, COleDisp, "COleRkTavoPeakValleyReportItem")
RK_IMPLEMENT_MODEL(CRkTavoPeakValleyReport, CRkTavoRecordArray, "CRkTavoPeakValleyReport")
RK_IMPLEMENT_MODEL(COleRkTavoPeakValleyReport, COleRkTavoObjects, "COleRkTavoPeakValleyReport")

namespace {

using automation::Guid;
using automation::Method;

// The library's mode runs opposite to the FindPeaks flag: TRUE becomes 0 and FALSE becomes 1. The
// flag therefore has to be translated and can't be passed on as it is.
constexpr int32_t kFindPeaks = 0;
constexpr int32_t kFindValleys = 1;
constexpr long kDefaultPeakWidth = 3;
constexpr long kDefaultRotationPrecision = 5;
constexpr short kLastInterpolation = kTavoInterpolateBiLinearFixed;
constexpr short kLastSubPixelAccuracy = 11;

// Resolves the optional arguments and the report first, then lends the caller's numbers to the
// library, which writes the found items directly into the report's array. A missing threshold
// counts as 0.0 and a missing width as 3.
long DetectPeaksOrValleys(CTavoVisionCtrl& vision, const VARIANT* dataArray, BOOL findPeaks, IDispatch* reportArgument,
                          Optional threshold, Optional width) {
    const double level = threshold.GetDouble(0.0);
    const long samples = width.GetLong(kDefaultPeakWidth);
    CRkTavoPeakValleyReport& report =
        static_cast<COleRkTavoPeakValleyReport*>(ObjectFromDispatchArg(reportArgument,
                                                                       RuntimeClassOf<COleRkTavoPeakValleyReport>(),
                                                                       "RkTavoPeakValleyReport", TRUE))
            ->Report();
    // Must come before ArrayDataAccess, which opens the report's storage for the library; a report
    // without data raises an error instead.
    if (!report.GetData()) RaiseCantAccessItem();
    ArrayDataAccess output(&report);
    CDataBuffer data;
    // VT_R8 matches the sizeof(double) given to LentLibraryArray below. Changing one without the
    // other would make the library misread the elements.
    data.SetFromVariant(VT_R8, dataArray);
    int32_t done = 0;
    {
        // The library array borrows the buffer's memory, so the inner block ends its life before
        // UnaccessData gives up access to that memory.
        LentLibraryArray lent(data.AccessData(), sizeof(double), data.GetCount());
        done = tavoPrivDetectPeaksOrValleys(lent.Get(), level, static_cast<int32_t>(samples),
                                            findPeaks ? kFindPeaks : kFindValleys, output.Get());
    }
    data.UnaccessData();
    return vision.Finish(done);
}

// Opens both images and resolves both centres before measuring. The angle is measured as a double
// and narrowed to float for the caller.
long DetectRotation(CTavoVisionCtrl& vision, IDispatch* referenceImage, IDispatch* testImage,
                    IDispatch* referenceCenter, IDispatch* testCenter, long radius, float* angle, Optional precision) {
    if (!angle) RaiseIllegal();
    RkTavoBufferPtr reference(referenceImage);
    RkTavoBufferPtr test(testImage);
    const TavoImage* first = reference.OpenForReading();
    const TavoImage* second = test.OpenForReading();
    auto& referencePoint = static_cast<COleRkTavoPoint*>(
                               ShapeFromDispatchArg(referenceCenter, RuntimeClassOf<COleRkTavoPoint>(), "RkTavoPoint"))
                               ->Shape();
    auto& testPoint = static_cast<COleRkTavoPoint*>(
                          ShapeFromDispatchArg(testCenter, RuntimeClassOf<COleRkTavoPoint>(), "RkTavoPoint"))
                          ->Shape();
    // The precision is read as a whole number, 5 when missing, and converted to float because the
    // library takes it in that form.
    const long steps = precision.GetLong(kDefaultRotationPrecision);
    const TavoPoint testAt = testPoint.Data();
    const TavoPoint referenceAt = referencePoint.Data();
    // A failed measurement leaves no angle behind: 0 is stored.
    double measured = 0;
    const int32_t done = tavoDetectRotation(first, second, referenceAt, testAt, static_cast<int32_t>(radius),
                                            static_cast<float>(steps), &measured);
    *angle = done ? static_cast<float>(measured) : 0.0f;
    return vision.Finish(done);
}

// Shared by all the interpolation methods here. Both ranges start at 0 and include their upper
// constant, so an accuracy of 11 passes and 12 is refused.
void CheckInterpolation(long method, long accuracy) {
    record_fields::CheckFieldEnumeration(method, 0, kLastInterpolation);
    record_fields::CheckFieldEnumeration(accuracy, 0, kLastSubPixelAccuracy);
}

// The body of InterpolatePoints and its _NET twin, which differ in the VARIANT type that the
// output holds when no result is delivered.
long InterpolatePointsWith(CTavoVisionCtrl& vision, IDispatch* sourceImage, IDispatch* coordinates, long method,
                           long accuracy, VARIANT* interpolated, VARTYPE cleared) {
    if (!interpolated) RaiseIllegal();
    // Runs before the other arguments are checked, so the output already has the type given by
    // cleared if a later check or the library call fails.
    ResetVariantType(interpolated, cleared);
    CheckInterpolation(method, accuracy);
    RkTavoBufferPtr source(sourceImage);
    const TavoImage* from = source.OpenForReading();
    CRkTavoPoints& points =
        static_cast<COleRkTavoPoints*>(
            ObjectFromDispatchArg(coordinates, RuntimeClassOf<COleRkTavoPoints>(), "RkTavoPoints", TRUE))
            ->Shapes();
    // The library works on whole-pixel points, so the collection is first copied to an integer
    // path. Both arrays are local, which is why the values are copied into a CDataBuffer before
    // returning.
    LocalLibraryArray path, values;
    points.CopyToIntegerPoints(path.Get());
    if (!tavoPrivInterpolatePoints(from, path.Get(), static_cast<int32_t>(accuracy), static_cast<int32_t>(method - 1),
                                   values.Get()))
        return vision.Finish(0);
    CDataBuffer result;
    // With no values the buffer is never created, and Detach hands over the buffer in its initial
    // state.
    if (values.Count() > 0) {
        result.Create(VT_R4, values.Count());
        std::copy_n(values.Data<float>(), values.Count(), static_cast<float*>(result.AccessData()));
        result.UnaccessData();
    }
    // Assigning a VARIANT overwrites the structure without freeing what it held, so it is cleared
    // first. Detach then passes the array to the caller, and result no longer owns it.
    VariantClear(interpolated);
    *interpolated = result.Detach();
    return 0;
}

long InterpolatePoints(CTavoVisionCtrl& vision, IDispatch* sourceImage, IDispatch* coordinates, long method,
                       long accuracy, VARIANT* interpolated) {
    return InterpolatePointsWith(vision, sourceImage, coordinates, method, accuracy, interpolated, VT_EMPTY);
}
long InterpolatePointsNet(CTavoVisionCtrl& vision, IDispatch* sourceImage, IDispatch* coordinates, long method,
                          long accuracy, VARIANT* interpolated) {
    return InterpolatePointsWith(vision, sourceImage, coordinates, method, accuracy, interpolated, VT_NULL);
}

// Builds the path from two coordinate arrays instead of a points collection and calls a library
// function that returns its own allocated buffer.
long Interpolate1D(CTavoVisionCtrl& vision, IDispatch* sourceImage, const VARIANT* xCoordinates,
                   const VARIANT* yCoordinates, short method, short accuracy, VARIANT* interpolated) {
    // Unlike in InterpolatePointsWith, this check precedes the reset of the output, so a refused
    // method or accuracy leaves the caller's VARIANT untouched.
    CheckInterpolation(method, accuracy);
    RkTavoBufferPtr source(sourceImage);
    const TavoImage* from = source.OpenForReading();
    if (!interpolated) RaiseIllegal();
    ResetVariantType(interpolated, VT_EMPTY);
    CDataBuffer xs, ys;
    // VT_I4 is what makes the later casts of the buffers to int32_t valid.
    xs.SetFromVariant(VT_I4, xCoordinates);
    ys.SetFromVariant(VT_I4, yCoordinates);
    // The shorter array sets the length: 5 x values with 3 y values give 3 points, and the last
    // two x values are ignored. This also keeps the loop within both buffers.
    const long count = std::min(xs.GetCount(), ys.GetCount());
    std::vector<TavoIntegerPoint> path(static_cast<size_t>(count));
    const auto* x = static_cast<const int32_t*>(xs.AccessData());
    const auto* y = static_cast<const int32_t*>(ys.AccessData());
    for (long i = 0; i < count; ++i) path[static_cast<size_t>(i)] = {x[i], y[i]};
    // The coordinates now live in path, so both buffers can be released before the library runs.
    xs.UnaccessData();
    ys.UnaccessData();
    int32_t valueCount = 0;
    // The accuracy is passed one higher, so the accepted range of 0 to 11 reaches the library as 1
    // to 12.
    float* values =
        tavoInterpolatePoints(from, path.data(), static_cast<int32_t>(count), method, accuracy + 1, &valueCount);
    if (!values) return vision.Finish(0);
    // Created even for zero values, so the caller then gets an empty VT_R4 array.
    CDataBuffer result(VT_R4, valueCount);
    if (valueCount > 0) std::copy_n(values, valueCount, static_cast<float*>(result.AccessData()));
    result.UnaccessData();
    // The buffer came from the library, so the library frees it, and not before the copy above is
    // done.
    tavoPrivFreeObject(values);
    VariantClear(interpolated);
    *interpolated = result.Detach();
    return 0;
}

using Item = COleRkTavoPeakValleyReportItem;

// Declared as an interface without a class identifier: scripts get items from a report and don't
// create them.
const automation::AutomationClass kPeakValleyItemClass = automation::Interface<Item>(
    "RkTavoPeakValleyReportItem", {.help = "One peak or valley of the data."},
    {
        RecordField<Item, &Priv_PeakValleyReportItem::position>(1, "Position", "Where the peak or valley lies."),
        RecordField<Item, &Priv_PeakValleyReportItem::amplitude>(2, "Amplitude", "The value there."),
        RecordField<Item, &Priv_PeakValleyReportItem::secondDerivative>(3, "SecondDerivative",
                                                                        "The second derivative there."),
    });

// DISPID_VALUE makes Item the default member, so a script can index the report directly. The class
// identifier is part of the contract with clients and must not change.
const automation::AutomationClass kPeakValleyReportClass = automation::Creatable<COleRkTavoPeakValleyReport>(
    "RkTavoPeakValleyReport",
    {.clsid = Guid(0x044E1AFA, 0xBD90, 0x44AF, 0xB2BB73091DCE0B0Eull), .help = "The peaks or valleys of data."},
    {
        Method(DISPID_VALUE, "Item", &COleCollection::Item, "Item", "Returns the specified object from the collection.")
            .Returns("RkTavoPeakValleyReportItem"),
    },
    &kTavoObjectsClass);

// Adds these functions to the vision control. The numbers are dispatch identifiers, which
// early-bound clients store, so they must stay fixed. The parameter text follows the order of the
// C++ parameters after the control, with optional ones in brackets.
const automation::MemberContribution kProfileMethods(
    kVisionControlName,
    {
        Method(161, "DetectPeaksOrValleys", &DetectPeaksOrValleys,
               "DataArray, FindPeaks, PeakValleyReport As RkTavoPeakValleyReport, [Threshold], [Width]",
               "Finds the peaks or the valleys of an array of numbers."),
        Method(152, "DetectRotation", &DetectRotation,
               "ReferenceImage As RkTavoImage, TestImage As RkTavoImage, ReferenceCenter As RkTavoPoint, "
               "TestCenter As RkTavoPoint, Radius, Angle, [Precision]",
               "Measures by how much a test image is turned against a reference image."),
        Method(257, "InterpolatePoints", &InterpolatePoints,
               "SourceImage As RkTavoImage, Coordinates As RkTavoPoints, "
               "InterpolationMethod As RkTavoInterpolateMethods, SubPixelAccuracy As RkTavoSubPixelAccuracyValues, "
               "InterpolatedArray",
               "Resamples the pixel values of an image along a path."),
        Method(338, "_InterpolatePoints_NET", &InterpolatePointsNet,
               "SourceImage As RkTavoImage, Coordinates As RkTavoPoints, "
               "InterpolationMethod As RkTavoInterpolateMethods, SubPixelAccuracy As RkTavoSubPixelAccuracyValues, "
               "InterpolatedArray",
               "Resamples the pixel values of an image along a path.")
            .Hidden(),
        Method(104, "Interpolate1D", &Interpolate1D,
               "SourceImage As RkTavoImage, XCoordinates, YCoordinates, "
               "InterpolationMethod As RkTavoInterpolateMethods, SubPixelAccuracy As RkTavoSubPixelAccuracyValues, "
               "InterpolatedArray",
               "Obsolete. Resamples the pixel values of an image along a path given as coordinate arrays."),
        Method(270, "CreateRkTavoPeakValleyReport", &CreateObjectMethod<COleRkTavoPeakValleyReport>, "",
               "Creates an RkTavoPeakValleyReport object.")
            .Returns("RkTavoPeakValleyReport"),
    });

}  // namespace
