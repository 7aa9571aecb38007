// Spatial calibration: the options and reference points that the calibration methods take, the reports
// they fill, and the methods that attach, copy, read, convert and correct an image's calibration.
#include <olectl.h>

#include <cstring>

#include "framework/automation/face.h"
#include "framework/automation/variant.h"
#include "framework/errors/errors.h"
#include "framework/persistence/data_buffer.h"
#include "hvvision/calibration.h"
#include "vision/core/binding/vision_library.h"
#include "vision/core/control/create_method.h"
#include "vision/core/control/method_frame.h"
#include "vision/core/parameters/parameters.h"
#include "vision/core/records/record_fields.h"
#include "vision/core/regions/regions.h"
#include "vision/core/shapes/shape_collections.h"

namespace {
// Upper ends, inclusive, of the ranges that CheckRange accepts; the lower end is 0. If the library
// gains a value past one of these, the setters refuse it until the constant here is changed.
constexpr long kLastCalibrationUnit = 12;
constexpr long kLastCalibrationMethod = kTavoCorrectedCalibration;
constexpr long kLastScalingMode = kTavoScaleToFit;
constexpr long kLastRegionMode = kTavoCorrectCalibrationOrUserRegions;
constexpr float kDefaultThresholdMaximum = 128.0f;
constexpr short kAxisIndirect = 1;

// The setters of the faces call this before they store, so a refused value leaves the old one in
// place. A unit of 12 passes, 13 and -1 do not.
void CheckRange(long value, long last) { record_fields::CheckFieldEnumeration(value, 0, last); }
}  // namespace

// ---- Models ----

class CRkTavoGridDescriptor : public CRkTavoObject<Priv_GridDescriptor, CRkObject> {
    // The whole state is one Priv_GridDescriptor record, which can be handed to the library by
    // address. Depending on its owner, the steps are the distance between dots or the size of a
    // pixel.
    RK_DECLARE_CLASS(CRkTavoGridDescriptor)
};

namespace {
// A new grid has steps of 1 along both axes and unit 0. LearnCalibrationPoints passes such a
// default grid, as it takes none from the client.
void GridDefaults(void* record) { *static_cast<Priv_GridDescriptor*>(record) = {1.0f, 1.0f, 0}; }
}  // namespace
template <>
const RecordLayout& LayoutOf<Priv_GridDescriptor>() {
    static const RecordLayout layout{sizeof(Priv_GridDescriptor), {}, &GridDefaults};
    return layout;
}

// What the simple and the learning options share: the correction's scaling, whether its table is
// learned, and the calibration's axis.
class CRkTavoSimpleCalibrationData : public CRkObject {
    // Base of the two option classes, registered as abstract because only the derived classes are
    // created. It owns the axis; the other values are plain fields that the face sets directly.
    RK_DECLARE_CLASS(CRkTavoSimpleCalibrationData)
  public:
    // The axis is created with one reference, which the destructor gives back. A client that got
    // the axis through CalibrationAxisInfo may keep it alive beyond that.
    CRkTavoSimpleCalibrationData() : m_axis(CreateObject<CRkTavoCoordinateSystem>()) {
        m_axis->SetAxisOrientation(kAxisIndirect);
    }
    ~CRkTavoSimpleCalibrationData() override { m_axis->Release(); }
    CRkTavoCoordinateSystem* Axis() const { return m_axis; }
    long scalingMode = kTavoScaleToPreserveArea;
    int learnCorrectionTable = FALSE;

  private:
    CRkTavoCoordinateSystem* m_axis;
};

// Adds the learning choices and translates them, with the inherited fields, to and from the
// library's flat record. The axis is not in that record; callers pass or copy it separately.
class CRkTavoLearnCalibrationOptions : public CRkTavoSimpleCalibrationData {
    RK_DECLARE_CLASS(CRkTavoLearnCalibrationOptions)
  public:
    long method = kTavoPerspectiveCalibration;
    long regionMode = kTavoCorrectUserRegions;
    int learnErrorMap = FALSE;
    // The initializer is positional, so its order must follow the record: method, scaling mode,
    // region mode, error map, correction table. Two swapped entries could still compile and would
    // then mix up the client's settings.
    Priv_LearnCalibrationOptions Record() const {
        return {static_cast<int32_t>(method), static_cast<int32_t>(scalingMode), static_cast<int32_t>(regionMode),
                learnErrorMap, learnCorrectionTable};
    }
    // The inverse of Record, used when a report is filled. Nothing is range-checked, since the
    // values come from the library and not from a client.
    void SetFromRecord(const Priv_LearnCalibrationOptions& record) {
        method = record.method, scalingMode = record.scalingMode, regionMode = record.regionMode;
        learnErrorMap = record.learnErrorMap, learnCorrectionTable = record.learnCorrection;
    }
};

// The grid here gives the real size of one pixel, not the spacing of dots in an image:
// SetSimpleCalibration looks for no dots and passes this record with the axis and the scaling
// mode.
class CRkTavoSimpleCalibrationOptions : public CRkTavoSimpleCalibrationData {
    RK_DECLARE_CLASS(CRkTavoSimpleCalibrationOptions)
  public:
    CRkTavoSimpleCalibrationOptions() : m_grid(CreateObject<CRkTavoGridDescriptor>()) {}
    ~CRkTavoSimpleCalibrationOptions() override { m_grid->Release(); }
    CRkTavoGridDescriptor* Grid() const { return m_grid; }

  private:
    CRkTavoGridDescriptor* m_grid;
};

// Holds the two sides of the mapping as separate collections that clients fill in place through
// the faces. unit belongs to the real-world side only; the pixel side has none.
class CRkTavoCalibrationPoints : public CRkObject {
    RK_DECLARE_CLASS(CRkTavoCalibrationPoints)
  public:
    CRkTavoCalibrationPoints()
        : m_pixels(NewRecordCollection<CRkTavoPoints>()), m_reals(NewRecordCollection<CRkTavoPoints>()) {}
    ~CRkTavoCalibrationPoints() override {
        m_reals->Release();
        m_pixels->Release();
    }
    CRkTavoPoints* Pixels() const { return m_pixels; }
    CRkTavoPoints* Reals() const { return m_reals; }
    long unit = 0;

  private:
    CRkTavoPoints* m_pixels;
    CRkTavoPoints* m_reals;
};

// Describes the dots for LearnCalibrationGrid, by their spacing and by the range of their pixel
// values. The report uses the same class to tell which grid a calibration was learned from.
class CRkTavoCalibrationGridOptions : public CRkObject {
    RK_DECLARE_CLASS(CRkTavoCalibrationGridOptions)
  public:
    CRkTavoCalibrationGridOptions()
        : m_grid(CreateObject<CRkTavoGridDescriptor>()), m_threshold(CreateObject<CRkTavoRange>()) {
        // A new threshold runs from 0 to 128; LearnCalibrationPoints uses these defaults too,
        // through a temporary object of this class.
        m_threshold->SetMin(0.0f);
        m_threshold->SetMax(kDefaultThresholdMaximum);
    }
    ~CRkTavoCalibrationGridOptions() override {
        m_threshold->Release();
        m_grid->Release();
    }
    CRkTavoGridDescriptor* Grid() const { return m_grid; }
    CRkTavoRange* Threshold() const { return m_threshold; }

  private:
    CRkTavoGridDescriptor* m_grid;
    CRkTavoRange* m_threshold;
};

// Owns everything GetCalibrationInformation reports. The sub-objects are made once and later
// filled in place, not replaced, so faces that clients already hold show the values of the latest
// successful call.
class CRkTavoCalibrationReport : public CRkObject {
    RK_DECLARE_CLASS(CRkTavoCalibrationReport)
  public:
    CRkTavoCalibrationReport()
        : m_user(COleRkTavoRegions::NewRegions()),
          m_calibration(COleRkTavoRegions::NewRegions()),
          m_options(CreateObject<CRkTavoLearnCalibrationOptions>()),
          m_grid(CreateObject<CRkTavoCalibrationGridOptions>()) {}
    ~CRkTavoCalibrationReport() override {
        m_grid->Release();
        m_options->Release();
        m_calibration->Release();
        m_user->Release();
    }
    CRkTavoRegions* UserRegions() const { return m_user; }
    CRkTavoRegions* CalibrationRegions() const { return m_calibration; }
    CRkTavoLearnCalibrationOptions* Options() const { return m_options; }
    CRkTavoCalibrationGridOptions* GridOptions() const { return m_grid; }
    // Takes the map's values, then leaves the library's array empty.
    void SetErrorMap(Priv_Array2D* map);
    VARIANT GetErrorMap() const { return m_errorMap.GetVariantCopy(); }
    float qualityScore = 0.0f;

  private:
    CRkTavoRegions* m_user;
    CRkTavoRegions* m_calibration;
    CDataBuffer m_errorMap;
    CRkTavoLearnCalibrationOptions* m_options;
    CRkTavoCalibrationGridOptions* m_grid;
};

void CRkTavoCalibrationReport::SetErrorMap(Priv_Array2D* map) {
    int32_t rows = 0, columns = 0;
    tavoPrivArray2DGetSize(map, &rows, &columns);
    // The product is taken in 64 bits: 70000 by 70000 is 4,900,000,000, which does not fit in 32.
    // When either count is 0 the old map is dropped, so a report that is filled again does not
    // keep a map from an earlier image.
    if (static_cast<long long>(rows) * columns == 0) {
        m_errorMap.Reset();
    } else {
        // The column count is the first dimension, and the values are copied below as one block. A
        // SAFEARRAY keeps the elements of its first dimension next to each other, which fits a
        // library array stored row after row without a transpose. For 2 rows of 3 columns the
        // block is 6 floats, 24 bytes.
        m_errorMap.Create(VT_R4, columns, rows);
        void* values = nullptr;
        tavoPrivArray2DGetData(map, &values);
        std::memcpy(m_errorMap.AccessData(), values, sizeof(float) * static_cast<size_t>(rows) * columns);
        m_errorMap.UnaccessData();
    }
    // Runs for an empty map too, so the caller has nothing to free after this call. The values
    // have been copied by now, so the library's memory is no longer needed.
    tavoPrivArray2DRelease(map);
    tavoPrivArray2DReset(map);
}

// The result of a conversion: the points in a collection that clients can read, and the validity
// flags in a library array that the library fills itself and that reaches clients only as a copy.
class CRkTavoCoordinatesReport : public CRkObject {
    RK_DECLARE_CLASS(CRkTavoCoordinatesReport)
  public:
    CRkTavoCoordinatesReport() : m_coordinates(NewRecordCollection<CRkTavoPoints>()) {}
    ~CRkTavoCoordinatesReport() override { m_coordinates->Release(); }
    CRkTavoPoints* Coordinates() const { return m_coordinates; }
    TavoHandle* Valid() { return m_valid.Get(); }
    // Builds a new VT_I4 array on each call; three flags take 12 bytes. Before a first conversion
    // the count is 0, no array is created and the untouched buffer is detached. Detach hands the
    // array to the caller, so the local buffer does not destroy it on return.
    VARIANT GetValid() {
        const int32_t count = m_valid.Count();
        CDataBuffer flags;
        if (count > 0) {
            flags.Create(VT_I4, count);
            std::memcpy(flags.AccessData(), m_valid.Data<int32_t>(), sizeof(int32_t) * count);
            flags.UnaccessData();
        }
        return flags.Detach();
    }

  private:
    CRkTavoPoints* m_coordinates;
    LocalLibraryArray m_valid;
};

RK_IMPLEMENT_MODEL(CRkTavoGridDescriptor, CRkObject, "CRkTavoGridDescriptor")
RK_IMPLEMENT_ABSTRACT_MODEL(CRkTavoSimpleCalibrationData, CRkObject, "CRkTavoSimpleCalibrationData")
RK_IMPLEMENT_MODEL(CRkTavoLearnCalibrationOptions, CRkTavoSimpleCalibrationData, "CRkTavoLearnCalibrationOptions")
RK_IMPLEMENT_MODEL(CRkTavoSimpleCalibrationOptions, CRkTavoSimpleCalibrationData, "CRkTavoSimpleCalibrationOptions")
RK_IMPLEMENT_MODEL(CRkTavoCalibrationPoints, CRkObject, "CRkTavoCalibrationPoints")
RK_IMPLEMENT_MODEL(CRkTavoCalibrationGridOptions, CRkObject, "CRkTavoCalibrationGridOptions")
RK_IMPLEMENT_MODEL(CRkTavoCalibrationReport, CRkObject, "CRkTavoCalibrationReport")
RK_IMPLEMENT_MODEL(CRkTavoCoordinatesReport, CRkObject, "CRkTavoCoordinatesReport")

// ---- Faces ----

template <class Face, class Model>
IDispatch* FaceOf(Model* model) {
    // Finds or makes the face of a sub-object, with no control and no extra object. Model is
    // deduced from the pointer, so the static type of the argument decides which model class is
    // passed on; hand it the concrete class, not a base.
    return COleDisp::FindOrCreate(nullptr, model, RuntimeClassOf<Face>(), RuntimeClassOf<Model>(), nullptr);
}

// Has no constructor that makes a model, unlike the faces of the option classes, and its
// description below has no class id: clients get it from the GridDescriptor property of an owner.
class COleRkTavoGridDescriptor : public COleDisp {
    RK_DECLARE_CLASS(COleRkTavoGridDescriptor)
  public:
    CRkTavoGridDescriptor& Model() { return *static_cast<CRkTavoGridDescriptor*>(GetObject(TRUE)); }
};

// Members shared by the two option faces. It sets no model itself; the constructor of the derived
// face does, and Data casts without a check on the strength of that.
class COleRkTavoSimpleCalibrationData : public COleDisp {
    RK_DECLARE_CLASS(COleRkTavoSimpleCalibrationData)
  public:
    CRkTavoSimpleCalibrationData& Data() { return *static_cast<CRkTavoSimpleCalibrationData*>(GetObject(TRUE)); }
    short GetScalingMode() { return static_cast<short>(Data().scalingMode); }
    void SetScalingMode(short mode) {
        CheckRange(mode, kLastScalingMode);
        Data().scalingMode = mode;
    }
    int GetLearnCorrectionTable() { return Data().learnCorrectionTable; }
    // Stored as it comes, not reduced to 0 or 1, and later handed to the library in the same form.
    void SetLearnCorrectionTable(int learn) { Data().learnCorrectionTable = learn; }
    IDispatch* GetAxis() { return FaceOf<COleRkTavoCoordinateSystem>(Data().Axis()); }
};

class COleRkTavoLearnCalibrationOptions : public COleRkTavoSimpleCalibrationData {
    RK_DECLARE_CLASS(COleRkTavoLearnCalibrationOptions)
  public:
    COleRkTavoLearnCalibrationOptions() { SetObject(CreateObject<CRkTavoLearnCalibrationOptions>()); }
    CRkTavoLearnCalibrationOptions& Options() { return static_cast<CRkTavoLearnCalibrationOptions&>(Data()); }
    short GetMethod() { return static_cast<short>(Options().method); }
    void SetMethod(short method) {
        CheckRange(method, kLastCalibrationMethod);
        Options().method = method;
    }
    short GetRegionMode() { return static_cast<short>(Options().regionMode); }
    void SetRegionMode(short mode) {
        CheckRange(mode, kLastRegionMode);
        Options().regionMode = mode;
    }
    int GetLearnErrorMap() { return Options().learnErrorMap; }
    void SetLearnErrorMap(int learn) { Options().learnErrorMap = learn; }
};

class COleRkTavoSimpleCalibrationOptions : public COleRkTavoSimpleCalibrationData {
    RK_DECLARE_CLASS(COleRkTavoSimpleCalibrationOptions)
  public:
    COleRkTavoSimpleCalibrationOptions() { SetObject(CreateObject<CRkTavoSimpleCalibrationOptions>()); }
    CRkTavoSimpleCalibrationOptions& Options() { return static_cast<CRkTavoSimpleCalibrationOptions&>(Data()); }
    // Returns the face of the options' own grid, so setting its steps changes these options
    // without a put on this property.
    IDispatch* GetGrid() { return FaceOf<COleRkTavoGridDescriptor>(Options().Grid()); }
};

class COleRkTavoCalibrationPoints : public COleDisp {
    RK_DECLARE_CLASS(COleRkTavoCalibrationPoints)
  public:
    COleRkTavoCalibrationPoints() { SetObject(CreateObject<CRkTavoCalibrationPoints>()); }
    CRkTavoCalibrationPoints& Points() { return *static_cast<CRkTavoCalibrationPoints*>(GetObject(TRUE)); }
    // A client fills the collection this returns; there is no setter to put another one in its
    // place.
    IDispatch* GetPixels() { return COleRkTavoPoints::FindOrCreate(nullptr, Points().Pixels(), nullptr); }
    IDispatch* GetReals() { return COleRkTavoPoints::FindOrCreate(nullptr, Points().Reals(), nullptr); }
    short GetUnit() { return static_cast<short>(Points().unit); }
    void SetUnit(short unit) {
        CheckRange(unit, kLastCalibrationUnit);
        Points().unit = unit;
    }
};

class COleRkTavoCalibrationGridOptions : public COleDisp {
    RK_DECLARE_CLASS(COleRkTavoCalibrationGridOptions)
  public:
    COleRkTavoCalibrationGridOptions() { SetObject(CreateObject<CRkTavoCalibrationGridOptions>()); }
    CRkTavoCalibrationGridOptions& Options() { return *static_cast<CRkTavoCalibrationGridOptions*>(GetObject(TRUE)); }
    IDispatch* GetGrid() { return FaceOf<COleRkTavoGridDescriptor>(Options().Grid()); }
    IDispatch* GetThreshold() { return COleRkTavoRange::FindOrCreate(nullptr, Options().Threshold(), nullptr); }
};

class COleRkTavoCalibrationReport : public COleDisp {
    RK_DECLARE_CLASS(COleRkTavoCalibrationReport)
  public:
    // A client creates an empty report and passes it to GetCalibrationInformation. Until then its
    // score is 0 and the options show their defaults.
    COleRkTavoCalibrationReport() { SetObject(CreateObject<CRkTavoCalibrationReport>()); }
    CRkTavoCalibrationReport& Report() { return *static_cast<CRkTavoCalibrationReport*>(GetObject(TRUE)); }
    VARIANT GetErrorMap() { return Report().GetErrorMap(); }
    float GetScore() { return Report().qualityScore; }
    void SetScore(float score) { Report().qualityScore = score; }
    IDispatch* GetUserRegions() { return COleRkTavoRegions::FindOrCreate(nullptr, Report().UserRegions(), nullptr); }
    IDispatch* GetCalibrationRegions() {
        return COleRkTavoRegions::FindOrCreate(nullptr, Report().CalibrationRegions(), nullptr);
    }
    IDispatch* GetOptions() { return FaceOf<COleRkTavoLearnCalibrationOptions>(Report().Options()); }
    IDispatch* GetGridOptions() { return FaceOf<COleRkTavoCalibrationGridOptions>(Report().GridOptions()); }
};

class COleRkTavoCoordinatesReport : public COleDisp {
    RK_DECLARE_CLASS(COleRkTavoCoordinatesReport)
  public:
    COleRkTavoCoordinatesReport() { SetObject(CreateObject<CRkTavoCoordinatesReport>()); }
    CRkTavoCoordinatesReport& Report() { return *static_cast<CRkTavoCoordinatesReport*>(GetObject(TRUE)); }
    IDispatch* GetCoordinates() { return COleRkTavoPoints::FindOrCreate(nullptr, Report().Coordinates(), nullptr); }
    VARIANT GetValid() { return Report().GetValid(); }
};

RK_IMPLEMENT_MODEL(COleRkTavoGridDescriptor, COleDisp, "COleRkTavoGridDescriptor")
RK_IMPLEMENT_ABSTRACT(COleRkTavoSimpleCalibrationData, COleDisp, "COleRkTavoSimpleCalibrationData")
RK_IMPLEMENT_MODEL(COleRkTavoLearnCalibrationOptions, COleRkTavoSimpleCalibrationData,
                   "COleRkTavoLearnCalibrationOptions")
RK_IMPLEMENT_MODEL(COleRkTavoSimpleCalibrationOptions, COleRkTavoSimpleCalibrationData,
                   "COleRkTavoSimpleCalibrationOptions")
RK_IMPLEMENT_MODEL(COleRkTavoCalibrationPoints, COleDisp, "COleRkTavoCalibrationPoints")
RK_IMPLEMENT_MODEL(COleRkTavoCalibrationGridOptions, COleDisp, "COleRkTavoCalibrationGridOptions")
RK_IMPLEMENT_MODEL(COleRkTavoCalibrationReport, COleDisp, "COleRkTavoCalibrationReport")
RK_IMPLEMENT_MODEL(COleRkTavoCoordinatesReport, COleDisp, "COleRkTavoCoordinatesReport")

namespace {

// ---- Arguments ----

// The descriptor of an optional regions argument (null when it is missing).
TavoROI* OptionalROI(Optional regions) {
    // A missing argument becomes a null descriptor, which the library calls then receive in place
    // of a region. Otherwise BuildROI makes a descriptor, and the caller has to free it; the
    // methods below put the result in a ScopedROI at once.
    if (regions.IsMissing()) return nullptr;
    return static_cast<COleRkTavoRegions*>(
               ObjectFromVariantArg(regions.Get(), RuntimeClassOf<COleRkTavoRegions>(), "RkTavoRegions", TRUE))
        ->Regions()
        .BuildROI();
}

TavoHandle* HandleOf(CRkTavoPoints* points) {
    TavoHandle* handle = points->GetData();
    // Raises when the collection cannot give its array, so the callers can hand the result to the
    // library without testing it. RaiseCantAccessItem does not return.
    if (!handle) RaiseCantAccessItem();
    return handle;
}

// ---- Methods ----

long SetSimpleCalibration(CTavoVisionCtrl& vision, IDispatch* imageToCalibrate, IDispatch* simpleOptions) {
    RkTavoBufferPtr image(imageToCalibrate);
    // The library takes a non-const image because it attaches the calibration to it, while the
    // image is opened for reading like an input; hence the cast in the call below.
    const TavoImage* calibrated = image.OpenForReading();
    CRkTavoSimpleCalibrationOptions& options =
        FaceArgument<COleRkTavoSimpleCalibrationOptions>(simpleOptions, "RkTavoSimpleCalibrationOptions").Options();
    return vision.Finish(tavoPrivSetSimpleCalibration(const_cast<TavoImage*>(calibrated), &options.Axis()->Data(),
                                                      static_cast<int32_t>(options.scalingMode),
                                                      &options.Grid()->Data(), options.learnCorrectionTable));
}

long LearnCalibrationGrid(CTavoVisionCtrl& vision, IDispatch* imageToCalibrate, IDispatch* gridOptions,
                          IDispatch* learnOptions, float* qualityScore, Optional regions) {
    // Tested first, before an image is opened, because the library writes the score through this
    // pointer.
    if (!qualityScore) RaiseIllegal();
    RkTavoBufferPtr image(imageToCalibrate);
    const TavoImage* calibrated = image.OpenForReading();
    CRkTavoCalibrationGridOptions& grid =
        FaceArgument<COleRkTavoCalibrationGridOptions>(gridOptions, "RkTavoCalibrationGridOptions").Options();
    CRkTavoLearnCalibrationOptions& learn =
        FaceArgument<COleRkTavoLearnCalibrationOptions>(learnOptions, "RkTavoLearnCalibrationOptions").Options();
    ScopedROI roi(OptionalROI(regions));
    // No point pairs: the library finds the grid's dots.
    LocalLibraryArray pixels, reals;
    // Both arrays are empty and the unit is 0, because the real distances and their unit come from
    // the grid descriptor.
    const Priv_CalibrationPoints none = {pixels.Get(), reals.Get(), 0};
    const TavoRange& threshold = grid.Threshold()->Data();
    // A copy in a local, since the library wants the address of a flat record and the model keeps
    // separate fields. It has to live until the call returns.
    const Priv_LearnCalibrationOptions record = learn.Record();
    return vision.Finish(tavoPrivLearnCalibration(const_cast<TavoImage*>(calibrated), roi.Get(), &none,
                                                  &learn.Axis()->Data(), &record, &grid.Grid()->Data(), &threshold,
                                                  qualityScore));
}

long LearnCalibrationPoints(CTavoVisionCtrl& vision, IDispatch* imageToCalibrate, IDispatch* mapping,
                            IDispatch* learnOptions, float* qualityScore, Optional regions) {
    if (!qualityScore) RaiseIllegal();
    RkTavoBufferPtr image(imageToCalibrate);
    const TavoImage* calibrated = image.OpenForReading();
    CRkTavoLearnCalibrationOptions& learn =
        FaceArgument<COleRkTavoLearnCalibrationOptions>(learnOptions, "RkTavoLearnCalibrationOptions").Options();
    CRkTavoCalibrationPoints& points =
        FaceArgument<COleRkTavoCalibrationPoints>(mapping, "RkTavoCalibrationPoints").Points();
    ScopedROI roi(OptionalROI(regions));
    // The same library function learns from dots and from points, so it needs a grid and a
    // threshold here as well. A temporary object supplies the defaults, steps of 1 and a range of
    // 0 to 128, and stays alive through the call because the references taken below point into it.
    auto grid = CRkRef<CRkTavoCalibrationGridOptions>::Adopt(CreateObject<CRkTavoCalibrationGridOptions>());
    TavoHandle* reals = HandleOf(points.Reals());
    TavoHandle* pixels = HandleOf(points.Pixels());
    // Without pixel points the library is given one point (0, 0) of each kind in arrays of its own,
    // so that the client's collections stay as they are.
    LocalLibraryArray onePixel, oneReal;
    // Only the number of pixel points decides. With no pixel points and 5 real-world ones both
    // arrays are replaced, so the two sides stay equally long.
    if (points.Pixels()->RecordCount() == 0) {
        CheckHandleStatus(tavoPrivHandleResize(onePixel.Get(), sizeof(TavoPoint), 1));
        CheckHandleStatus(tavoPrivHandleResize(oneReal.Get(), sizeof(TavoPoint), 1));
        pixels = onePixel.Get();
        reals = oneReal.Get();
    }
    const Priv_CalibrationPoints pairs = {pixels, reals, static_cast<int32_t>(points.unit)};
    const TavoRange& threshold = grid->Threshold()->Data();
    const Priv_LearnCalibrationOptions record = learn.Record();
    return vision.Finish(tavoPrivLearnCalibration(const_cast<TavoImage*>(calibrated), roi.Get(), &pairs,
                                                  &learn.Axis()->Data(), &record, &grid->Grid()->Data(), &threshold,
                                                  qualityScore));
}

long SetCalibrationInformation(CTavoVisionCtrl& vision, IDispatch* calibratedImage, IDispatch* imageToCalibrate) {
    RkTavoBufferPtr source(calibratedImage);
    RkTavoDestBufferPtr dest(imageToCalibrate);
    const TavoImage* from = source.OpenForReading();
    TavoImage* to = dest.OpenForWriting();
    // The order turns round here: the library names the destination first, while the client's
    // argument list names the source first.
    return vision.Finish(tavoPrivSetCalibrationInformation(to, from));
}

long SetCalibrationInformation2(CTavoVisionCtrl& vision, IDispatch* calibratedImage, IDispatch* imageToCalibrate,
                                Optional offset) {
    RkTavoBufferPtr source(calibratedImage);
    RkTavoDestBufferPtr dest(imageToCalibrate);
    const TavoImage* from = source.OpenForReading();
    TavoImage* to = dest.OpenForWriting();
    // The library gets -1, -1 when the client gave no offset.
    int32_t x = -1, y = -1;
    if (!offset.IsMissing()) {
        const TavoPoint& at = static_cast<COleRkTavoPoint*>(
                                  ShapeFromVariantArg(offset.Get(), RuntimeClassOf<COleRkTavoPoint>(), "RkTavoPoint"))
                                  ->Shape()
                                  .Data();
        // So (2.9, -0.5) becomes (2, 0). CRkTavoPoint::Rounded would round instead, so the two are
        // not interchangeable.
        x = static_cast<int32_t>(at.x);  // truncated toward zero
        y = static_cast<int32_t>(at.y);
    }
    return vision.Finish(tavoCopyCalibrationInfo2(to, from, x, y));
}

long GetCalibrationInformation(CTavoVisionCtrl& vision, IDispatch* calibratedImage, IDispatch* reportArgument) {
    RkTavoBufferPtr source(calibratedImage);
    const TavoImage* from = source.OpenForReading();
    CRkTavoCalibrationReport& report =
        FaceArgument<COleRkTavoCalibrationReport>(reportArgument, "RkTavoCalibrationReport").Report();
    // Two new regions for the library to fill. They are freed when the function ends, so the
    // report has to take their contents before that.
    ScopedROI user(tavoCreateROI()), calibration(tavoCreateROI());
    Priv_Array2D map = {};
    // Puts the map in its empty state first, so that the release in the failure branch is valid
    // even if the library did not touch it.
    tavoPrivArray2DReset(&map);
    // The library writes into copies, which the report takes only when the call succeeded.
    TavoCoordinateSystem axis = report.Options()->Axis()->Data();
    // Starts at zero, while the axis, grid and threshold start from the report's present values. A
    // part of those that the library leaves alone therefore keeps what the report had.
    Priv_LearnCalibrationOptions options = {};
    Priv_GridDescriptor grid = report.GridOptions()->Grid()->Data();
    TavoRange threshold = report.GridOptions()->Threshold()->Data();
    float score = 0;
    const int32_t done = tavoPrivGetCalibrationInformation(from, user.Get(), calibration.Get(), &axis, &options, &grid,
                                                           &threshold, &score, &map);
    // Nonzero means success. The values are copied into the existing sub-objects, which keeps the
    // faces a client already holds attached to the right data.
    if (done) {
        report.Options()->Axis()->CopyData(axis);
        report.GridOptions()->Grid()->CopyData(grid);
        report.GridOptions()->Threshold()->CopyData(threshold);
        report.UserRegions()->SetFromROI(user.Get());
        report.CalibrationRegions()->SetFromROI(calibration.Get());
        report.qualityScore = score;
        // Takes the values and also releases the map, which is why this branch has no release of
        // its own.
        report.SetErrorMap(&map);
        report.Options()->SetFromRecord(options);
    } else {
        // On failure the report stays as it was; only the map, which may be partly filled, has to
        // be freed here.
        tavoPrivArray2DRelease(&map);
        tavoPrivArray2DReset(&map);
    }
    return vision.Finish(done);
}

using Conversion = int32_t (*)(const TavoImage*, TavoHandle*, TavoHandle*, const TavoHandle*);

// The shared body of both conversions; convert picks the direction. The library writes the points
// into the report's collection and the flags into its Valid array, reading from a private copy of
// the input.
long ConvertCoordinates(CTavoVisionCtrl& vision, Conversion convert, IDispatch* calibratedImage, IDispatch* points,
                        IDispatch* reportArgument) {
    RkTavoBufferPtr source(calibratedImage);
    const TavoImage* from = source.OpenForReading();
    CRkTavoPoints& input = FaceArgument<COleRkTavoPoints>(points, "RkTavoPoints").Shapes();
    CRkTavoCoordinatesReport& report =
        FaceArgument<COleRkTavoCoordinatesReport>(reportArgument, "RkTavoCoordinatesReport").Report();
    // Tested before the input is copied or a write access is opened, so a report that cannot take
    // points fails with nothing changed.
    if (!report.Coordinates()->GetData()) RaiseCantAccessItem();
    TavoHandle* in = HandleOf(&input);
    // The input may be the report's own collection: the library reads a copy.
    LocalLibraryArray copy;
    // The copy is made before the output access opens. When a client passes the report's
    // Coordinates as the points, for instance to convert a result back, the library would
    // otherwise overwrite points it has yet to read.
    CheckHandleStatus(tavoPrivHandleCopy(copy.Get(), in, sizeof(TavoPoint)));
    ArrayDataAccess output(report.Coordinates());
    return vision.Finish(convert(from, output.Get(), report.Valid(), copy.Get()));
}

long ConvertRealWorldToPixelCoordinates(CTavoVisionCtrl& vision, IDispatch* calibratedImage, IDispatch* points,
                                        IDispatch* report) {
    return ConvertCoordinates(vision, tavoPrivConvertRealWorldToPixel, calibratedImage, points, report);
}
long ConvertPixelToRealWorldCoordinates(CTavoVisionCtrl& vision, IDispatch* calibratedImage, IDispatch* points,
                                        IDispatch* report) {
    return ConvertCoordinates(vision, tavoPrivConvertPixelToRealWorld, calibratedImage, points, report);
}

// The last interpolation method that CorrectCalibratedImage accepts; the check below refuses
// values past it.
constexpr short kLastInterpolation = kTavoInterpolateBiLinearFixed;

long CorrectCalibratedImage(CTavoVisionCtrl& vision, IDispatch* sourceImage, IDispatch* destImage, Optional regions,
                            Optional replaceValue, Optional interpolateMethod) {
    RkTavoBufferPtr source(sourceImage);
    RkTavoDestBufferPtr dest(destImage);
    const TavoImage* from = source.OpenForReading();
    TavoImage* to = dest.OpenForWriting();
    ScopedROI roi(OptionalROI(regions));
    // Missing arguments get defaults: zero order for the interpolation, 0 for the replacement
    // value and a null region. The range check runs after the images are opened but before the
    // library is called.
    const short method = interpolateMethod.GetShort(kTavoInterpolateZeroOrder);
    CheckEnumeration(method, 0, kLastInterpolation);
    const float replace = replaceValue.GetFloat(0.0f);
    return vision.Finish(tavoPrivCorrectCalibratedImage(to, from, roi.Get(), replace, method));
}

// ---- Descriptions ----

using automation::Guid;
using automation::Method;
using automation::Property;
using automation::ReadOnly;
using automation::ReadOnlyRefusingPut;

using Grid = COleRkTavoGridDescriptor;
using Base = COleRkTavoSimpleCalibrationData;
using Learn = COleRkTavoLearnCalibrationOptions;
using Simple = COleRkTavoSimpleCalibrationOptions;
using Points = COleRkTavoCalibrationPoints;
using GridOptions = COleRkTavoCalibrationGridOptions;
using Report = COleRkTavoCalibrationReport;
using Coordinates = COleRkTavoCoordinatesReport;

// Names and numbers that clients see. SetMethod checks a range, not this list, so it fits only
// while the values run without gaps from 0 to kLastCalibrationMethod; a new entry at the end needs
// that constant moved as well.
const automation::Enumeration kCalibrationMethods(
    "RkTavoCalibrationMethods",
    {{"rktavoPerspectiveCalibration", kTavoPerspectiveCalibration, "Learned with a perspective model."},
     {"rktavoNonlinearCalibration", kTavoNonlinearCalibration, "Learned with a model that corrects lens distortion."},
     {"rktavoSimpleCalibration", kTavoSimpleCalibration, "A fixed scale along each axis."},
     {"rktavoCorrected", kTavoCorrectedCalibration, "The image was made by CorrectCalibratedImage."}},
    "How an image's calibration came about.");
// Both option classes refer to this by the type name in Returns, which is plain text: if the
// enumeration is renamed, the name has to change there too.
const automation::Enumeration kScalingModes(
    "RkTavoCorrectionScalingModes",
    {{"rktavoScaleToPreserveArea", kTavoScaleToPreserveArea, "Pixels keep the area they cover in the image."},
     {"rktavoScaleToFit", kTavoScaleToFit, "The corrected image keeps the size of the original."}},
    "How large a corrected image's pixels are.");
// New learning options start with the user regions. The last entry is also the upper bound in
// SetRegionMode, through kLastRegionMode.
const automation::Enumeration kRegionModes(
    "RkTavoCorrectionRegionModes",
    {{"rktavoFullImage", kTavoCorrectFullImage, "The whole image is corrected."},
     {"rktavoCalibrationRegions", kTavoCorrectCalibrationRegions, "Only the part the calibration covers."},
     {"rktavoUserSpecifiedRegions", kTavoCorrectUserRegions, "Only the regions given when learning."},
     {"rktavoCalibrationAndUserSpecifiedRegions", kTavoCorrectCalibrationAndUserRegions,
      "Only where the calibration covers the given regions."},
     {"rktavoCalibrationOrUserSpecifiedRegions", kTavoCorrectCalibrationOrUserRegions,
      "The calibrated part and the given regions."}},
    "Which pixels a correction fills.");

// An interface without a class id, so clients reach it through an owner's GridDescriptor property.
// RecordField ties a property straight to a member of the record, so the face needs no getters or
// setters, and RecordEnum adds the range 0 to 12 for the unit.
const automation::AutomationClass kGridDescriptorClass = automation::Interface<Grid>(
    "RkTavoGridDescriptor",
    {.iid = Guid(0x84B00D50, 0x38BF, 0x46FA, 0xFD8A25FB848725FBull), .help = "The spacing of a calibration grid."},
    {
        RecordField<Grid, &Priv_GridDescriptor::xStep>(1, "XStep", "Real-world distance between dots along x."),
        RecordField<Grid, &Priv_GridDescriptor::yStep>(2, "YStep", "Real-world distance between dots along y."),
        RecordEnum<Grid, &Priv_GridDescriptor::unit, 0, kLastCalibrationUnit>(3, "Unit", "Unit of the distances.")
            .Returns("RkTavoCalibrationUnits"),
    });

// The numbers are the member ids that early-bound clients use, so they must stay unique within the
// class and keep their values. Members of the base face are named through Base and get ids of this
// class: CorrectionScalingMode is 2 here and 1 in the simple options.
const automation::AutomationClass kLearnOptionsClass = automation::Creatable<Learn>(
    "RkTavoLearnCalibrationOptions",
    {.clsid = Guid(0x13372073, 0xC347, 0x47CE, 0xA6E0A9A3604C72FFull),
     .iid = Guid(0xDBEE840D, 0x230B, 0x4489, 0xFA970BCDCFCA0BCDull),
     .interfaceName = "_RkTavoLearnCalibrationOptions",
     .help = "How a calibration is learned."},
    {
        Property(1, "CalibrationMethod", &Learn::GetMethod, &Learn::SetMethod, "", "The calibration's model.")
            .Returns("RkTavoCalibrationMethods"),
        Property(2, "CorrectionScalingMode", &Base::GetScalingMode, &Base::SetScalingMode, "",
                 "How large a corrected image's pixels are.")
            .Returns("RkTavoCorrectionScalingModes"),
        Property(3, "CorrectionRegionMode", &Learn::GetRegionMode, &Learn::SetRegionMode, "",
                 "Which pixels a correction fills.")
            .Returns("RkTavoCorrectionRegionModes"),
        Property(4, "LearnErrorMap", &Learn::GetLearnErrorMap, &Learn::SetLearnErrorMap, "",
                 "Whether the error of each pixel is estimated."),
        Property(5, "LearnCorrectionTable", &Base::GetLearnCorrectionTable, &Base::SetLearnCorrectionTable, "",
                 "Whether the correction is worked out with the calibration."),
        ReadOnly(6, "CalibrationAxisInfo", &Base::GetAxis, "", "The real-world axes.")
            .Returns("RkTavoCoordinateSystem"),
    });

// Offers no method, region mode or error map, because SetSimpleCalibration passes none of them to
// the library.
const automation::AutomationClass kSimpleOptionsClass = automation::Creatable<Simple>(
    "RkTavoSimpleCalibrationOptions",
    {.clsid = Guid(0x638BA9A7, 0x5F8A, 0x4254, 0x0DB6F756DEA0F756ull),
     .iid = Guid(0x89EB092B, 0x9780, 0x45CC, 0x03AD9AEA235F9AEAull),
     .interfaceName = "_RkTavoSimpleCalibrationOptions",
     .help = "A calibration by a fixed scale along each axis."},
    {
        Property(1, "CorrectionScalingMode", &Base::GetScalingMode, &Base::SetScalingMode, "",
                 "How large a corrected image's pixels are.")
            .Returns("RkTavoCorrectionScalingModes"),
        Property(2, "LearnCorrectionTable", &Base::GetLearnCorrectionTable, &Base::SetLearnCorrectionTable, "",
                 "Whether the correction is worked out with the calibration."),
        ReadOnly(3, "CalibrationAxisInfo", &Base::GetAxis, "", "The real-world axes.")
            .Returns("RkTavoCoordinateSystem"),
        ReadOnly(4, "GridDescriptor", &Simple::GetGrid, "", "The real size of a pixel along each axis.")
            .Returns("RkTavoGridDescriptor"),
    });

// Both collections are read-only as properties, but what they hold is not: clients add points to
// the object the property returns.
const automation::AutomationClass kCalibrationPointsClass = automation::Creatable<Points>(
    "RkTavoCalibrationPoints",
    {.clsid = Guid(0xAD462F3E, 0x9467, 0x4C4D, 0xB3ED906FE6C97ED5ull),
     .iid = Guid(0x4725FE64, 0xF388, 0x41BD, 0x76B8A7166D50A716ull),
     .interfaceName = "_RkTavoCalibrationPoints",
     .help = "Pixel points and the real-world points they show."},
    {
        ReadOnly(1, "PixelCoordinates", &Points::GetPixels, "", "The points in pixels.").Returns("RkTavoPoints"),
        ReadOnly(2, "RealWorldCoordinates", &Points::GetReals, "", "The same points in real-world units.")
            .Returns("RkTavoPoints"),
        Property(3, "Unit", &Points::GetUnit, &Points::SetUnit, "", "Unit of the real-world points.")
            .Returns("RkTavoCalibrationUnits"),
    });

const automation::AutomationClass kGridOptionsClass = automation::Creatable<GridOptions>(
    "RkTavoCalibrationGridOptions",
    {.clsid = Guid(0x81C75FFE, 0xEF64, 0x4580, 0xF388A75D0BE4A75Dull),
     .iid = Guid(0xE4104581, 0x1856, 0x4ACD, 0xC08B73C089CC73C0ull),
     .interfaceName = "_RkTavoCalibrationGridOptions",
     .help = "The grid of dots that a calibration is learned from."},
    {
        ReadOnly(1, "GridDescriptor", &GridOptions::GetGrid, "", "The spacing of the dots.")
            .Returns("RkTavoGridDescriptor"),
        ReadOnly(2, "ThresholdRange", &GridOptions::GetThreshold, "", "The pixel values of the dots.")
            .Returns("RkTavoRange"),
    });

// Each read of ErrorMap returns a new copy of the whole map, so a client that loops over it does
// better to read it once into a variable. The score is the only entry with a setter; the
// sub-objects are changed through their own properties.
const automation::AutomationClass kCalibrationReportClass = automation::Creatable<Report>(
    "RkTavoCalibrationReport",
    {.clsid = Guid(0xAC9875CE, 0xF02A, 0x4650, 0x6085690E0AB1690Eull),
     .iid = Guid(0x2586DA47, 0x428A, 0x4231, 0xADBC5E6383D75E63ull),
     .help = "Everything known about an image's calibration."},
    {
        ReadOnlyRefusingPut(1, "ErrorMap", &Report::GetErrorMap, "",
                            "The estimated error of each pixel, in real-world units."),
        Property(2, "QualityScore", &Report::GetScore, &Report::SetScore, "",
                 "How well the calibration fits, 0 to 1000."),
        ReadOnly(3, "UserRegions", &Report::GetUserRegions, "", "The regions the calibration was learned in.")
            .Returns("RkTavoRegions"),
        ReadOnly(4, "CalibrationRegions", &Report::GetCalibrationRegions, "", "The part of the image it covers.")
            .Returns("RkTavoRegions"),
        ReadOnly(5, "LearnCalibrationOptions", &Report::GetOptions, "", "How it was learned.")
            .Returns("RkTavoLearnCalibrationOptions"),
        ReadOnly(6, "CalibrationGridOptions", &Report::GetGridOptions, "", "The grid it was learned from.")
            .Returns("RkTavoCalibrationGridOptions"),
    });

// A conversion fills both properties, so they belong together; using the report for another
// conversion changes both.
const automation::AutomationClass kCoordinatesReportClass = automation::Creatable<Coordinates>(
    "RkTavoCoordinatesReport",
    {.clsid = Guid(0xCBC7189B, 0xDF9B, 0x4417, 0x99B054C600C554C6ull),
     .iid = Guid(0x99FE3C96, 0xF08A, 0x41B1, 0x37A3A24900AEA249ull),
     .help = "Converted points, each with whether it lies in the calibrated part."},
    {
        ReadOnly(1, "Coordinates", &Coordinates::GetCoordinates, "", "The converted points.").Returns("RkTavoPoints"),
        ReadOnlyRefusingPut(2, "CoordinatesValid", &Coordinates::GetValid, "",
                            "1 for each point in the calibrated part, else 0."),
    });

// Adds the functions above to the vision control as methods. The text lists the arguments in the
// order of the C++ parameters after the control, with brackets around those taken as Optional, so
// both have to be changed together. There is no create method for the grid descriptor, because the
// options objects bring their own.
const automation::MemberContribution kCalibrationControlMethods(
    kVisionControlName,
    {
        Method(210, "SetSimpleCalibration", &SetSimpleCalibration,
               "ImageToCalibrate As RkTavoImage, SimpleCalibrationOptions As RkTavoSimpleCalibrationOptions",
               "Calibrates an image by a fixed scale along each axis."),
        Method(211, "LearnCalibrationGrid", &LearnCalibrationGrid,
               "ImageToCalibrate As RkTavoImage, CalibrationGridOptions As RkTavoCalibrationGridOptions, "
               "LearnCalibrationOptions As RkTavoLearnCalibrationOptions, QualityScore, [Regions]",
               "Learns a calibration from an image of a grid of dots."),
        Method(283, "LearnCalibrationPoints", &LearnCalibrationPoints,
               "ImageToCalibrate As RkTavoImage, PixelToRealWorldMapping As RkTavoCalibrationPoints, "
               "LearnCalibrationOptions As RkTavoLearnCalibrationOptions, QualityScore, [Regions]",
               "Learns a calibration from pairs of pixel and real-world points."),
        Method(212, "SetCalibrationInformation", &SetCalibrationInformation,
               "CalibratedImage As RkTavoImage, ImageToCalibrate As RkTavoImage",
               "Copies the calibration of one image to another."),
        Method(407, "SetCalibrationInformation2", &SetCalibrationInformation2,
               "CalibratedImage As RkTavoImage, ImageToCalibrate As RkTavoImage, [Offset]",
               "Copies the calibration of one image to another that shows a part of it."),
        Method(213, "GetCalibrationInformation", &GetCalibrationInformation,
               "CalibratedImage As RkTavoImage, CalibrationReport As RkTavoCalibrationReport",
               "Reports an image's calibration."),
        Method(214, "ConvertRealWorldToPixelCoordinates", &ConvertRealWorldToPixelCoordinates,
               "CalibratedImage As RkTavoImage, RealWorldCoordinates As RkTavoPoints, "
               "PixelCoordinatesReport As RkTavoCoordinatesReport",
               "Converts real-world points to pixels."),
        Method(215, "ConvertPixelToRealWorldCoordinates", &ConvertPixelToRealWorldCoordinates,
               "CalibratedImage As RkTavoImage, PixelCoordinates As RkTavoPoints, "
               "RealWorldCoordinatesReport As RkTavoCoordinatesReport",
               "Converts pixels to real-world points."),
        Method(216, "CorrectCalibratedImage", &CorrectCalibratedImage,
               "SourceImage As RkTavoImage, DestImage As RkTavoImage, [Regions], [ReplaceValue], "
               "[InterpolateMethod]",
               "Resamples a calibrated image onto a regular real-world grid."),
        Method(226, "CreateRkTavoSimpleCalibrationOptions", &CreateObjectMethod<Simple>, "",
               "Creates an RkTavoSimpleCalibrationOptions object.")
            .Returns("RkTavoSimpleCalibrationOptions"),
        Method(228, "CreateRkTavoCalibrationGridOptions", &CreateObjectMethod<GridOptions>, "",
               "Creates an RkTavoCalibrationGridOptions object.")
            .Returns("RkTavoCalibrationGridOptions"),
        Method(229, "CreateRkTavoCalibrationReport", &CreateObjectMethod<Report>, "",
               "Creates an RkTavoCalibrationReport object.")
            .Returns("RkTavoCalibrationReport"),
        Method(230, "CreateRkTavoCoordinatesReport", &CreateObjectMethod<Coordinates>, "",
               "Creates an RkTavoCoordinatesReport object.")
            .Returns("RkTavoCoordinatesReport"),
        Method(284, "CreateRkTavoCalibrationPoints", &CreateObjectMethod<Points>, "",
               "Creates an RkTavoCalibrationPoints object.")
            .Returns("RkTavoCalibrationPoints"),
        Method(285, "CreateRkTavoLearnCalibrationOptions", &CreateObjectMethod<Learn>, "",
               "Creates an RkTavoLearnCalibrationOptions object.")
            .Returns("RkTavoLearnCalibrationOptions"),
    });

}  // namespace
