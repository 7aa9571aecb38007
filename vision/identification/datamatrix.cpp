// Reading DataMatrix codes, and PDF417 through the older reader: the option objects, the reports and
// the grading of print quality.
#include <cstddef>

#include "framework/automation/face.h"
#include "framework/automation/variant.h"
#include "framework/errors/errors.h"
#include "hvvision/codes.h"
#include "vision/analysis/record_faces.h"
#include "vision/core/binding/vision_library.h"
#include "vision/core/control/create_method.h"
#include "vision/core/control/method_frame.h"
#include "vision/core/records/record_array.h"
#include "vision/core/records/record_collection_face.h"
#include "vision/core/records/record_fields.h"
#include "vision/core/shapes/shape_collections.h"
#include "vision/identification/code_fields.h"

namespace {
// The cast from void* checks nothing, so the record must really be of this type; the layout below
// pairs the two. The rows, columns, aspectRatio and rectangle fields are not written and keep what
// the record held before the call.
void DescriptionDefaults(void* record) {
    auto* r = static_cast<Priv_DataMatrixDescriptionOptions*>(record);
    // Auto-detect has to be set explicitly because 0 is a real choice in all four fields: ECC 000,
    // dark on bright, cells under 30 percent filled, not mirrored. Left at 0, a new description
    // would restrict the read to those.
    r->ecc = r->polarity = r->cellFill = r->mirrorMode = kTavoAutoDetect;
    // A percentage: at least 80 percent of the border is expected.
    r->minBorderIntegrity = 80;
}
// Leaves rotationMode and skipLocation alone. A rotationMode of 0 already means any turn, so that
// field needs no auto-detect value.
void SearchDefaults(void* record) {
    auto* r = static_cast<Priv_DataMatrixSearchOptions*>(record);
    r->edgeThreshold = 30;
    // For demodulation and the cell filter, 0 is a definite method, histogram and average, so a
    // field left at 0 would fix the choice. For the sample size, 0 names no member of the
    // enumeration, whose sizes run from 1 to 7.
    r->demodulationMode = r->cellSampleSize = r->cellFilterMode = kTavoAutoDetect;
    // Counted from a right angle: 5 admits a finder corner between 85 and 95 degrees.
    r->skewDegreesAllowed = 5;
    // An upper limit; the iterations field of the report tells how many attempts a read made, so
    // the two can be compared when this is tuned.
    r->maxIterations = 500;
    r->initialSearchVectorWidth = 5;
}
// In pixels of the image. The limits minSize and maxSize are not touched here.
void SizeDefaults(void* record) { static_cast<Priv_DataMatrixSizeOptions*>(record)->quietZoneWidth = 10; }
// 1 is the conservative single search, which stops at the first valid code; 0 would ask for every
// code in the region. The other fields are not written.
void OptionDefaults(void* record) { static_cast<Priv_DataMatrixOptions*>(record)->searchMode = 1; }
// With these six fields at auto-detect, a report that no read has filled does not show 0, which
// would look like a finding such as ECC 000 or dark on bright. The mirrored field is a plain flag
// and has no such neutral value.
void ReportDefaults(void* record) {
    auto* r = static_cast<Priv_DataMatrixReport*>(record);
    r->ecc = r->polarity = r->cellFill = kTavoAutoDetect;
    r->demodulationMode = r->cellSampleSize = r->cellFilterMode = kTavoAutoDetect;
}
}  // namespace

// The specializations stand ahead of the classes built on the same records, because the language
// wants an explicit specialization declared before any use that would instantiate the general
// template. Keep that order when adding a record.
template <>
const RecordLayout& LayoutOf<Priv_DataMatrixDescriptionOptions>() {
    // A function-local static is built once, on the first call, so the layout is ready even if it
    // is asked for while objects at namespace scope are still being constructed. The empty braces
    // stand for a record without arrays; the last argument fills in the defaults.
    static const RecordLayout layout{sizeof(Priv_DataMatrixDescriptionOptions), {}, &DescriptionDefaults};
    return layout;
}
template <>
const RecordLayout& LayoutOf<Priv_DataMatrixSearchOptions>() {
    // The type in the signature, the sizeof and the defaults function must name the same record.
    // SearchDefaults would write past the end of a smaller one, and the compiler would not object,
    // since the function takes a void*.
    static const RecordLayout layout{sizeof(Priv_DataMatrixSearchOptions), {}, &SearchDefaults};
    return layout;
}
template <>
const RecordLayout& LayoutOf<Priv_DataMatrixSizeOptions>() {
    static const RecordLayout layout{sizeof(Priv_DataMatrixSizeOptions), {}, &SizeDefaults};
    return layout;
}
template <>
const RecordLayout& LayoutOf<Priv_DataMatrixOptions>() {
    // No arrays here, which is what lets ReadTwoDimensional take this record by value: the copy
    // shares no storage with the client's object.
    static const RecordLayout layout{sizeof(Priv_DataMatrixOptions), {}, &OptionDefaults};
    return layout;
}
template <>
const RecordLayout& LayoutOf<Priv_DataMatrixReport>() {
    // One entry for each array that the record holds: the offset of its handle and the size of an
    // element, 1 byte for the characters of data and sizeof(TavoPoint) for the corners. The
    // offsets follow when fields move, but a new array member needs an entry of its own.
    static const RecordLayout layout{
        sizeof(Priv_DataMatrixReport),
        {{offsetof(Priv_DataMatrixReport, data), 1, nullptr, false},
         {offsetof(Priv_DataMatrixReport, boundingPoints), sizeof(TavoPoint), nullptr, true}},
        &ReportDefaults};
    return layout;
}
template <>
const RecordLayout& LayoutOf<Priv_Barcode2DReport>() {
    // The same two arrays as in the report above, with offsets taken from this record's own type.
    // No defaults function is given, so nothing is preset here; note that a type of 0 reads as
    // PDF417 and not as unknown.
    static const RecordLayout layout{
        sizeof(Priv_Barcode2DReport),
        {{offsetof(Priv_Barcode2DReport, data), 1, nullptr, false},
         {offsetof(Priv_Barcode2DReport, boundingPoints), sizeof(TavoPoint), nullptr, true}}};
    return layout;
}

// Each line makes a pair: a model that owns the record, and a face whose constructor creates that
// model. The macro derives the model straight from CRkTavoObject, so the two records with corners,
// which need CodeWithCorners as their base, are written out by hand below. Both classes of a pair
// also need their RK_IMPLEMENT_MODEL lines.
RK_RECORD_FACE_CLASSES(DataMatrixDescriptionOptions, Priv_DataMatrixDescriptionOptions)
RK_RECORD_FACE_CLASSES(DataMatrixSearchOptions, Priv_DataMatrixSearchOptions)
RK_RECORD_FACE_CLASSES(DataMatrixSizeOptions, Priv_DataMatrixSizeOptions)
RK_RECORD_FACE_CLASSES(DataMatrixOptions, Priv_DataMatrixOptions)
RK_RECORD_FACE_CLASSES(AIMGradeReport, Priv_AIMGradeReport)

class CRkTavoDataMatrixReport : public CodeWithCorners<Priv_DataMatrixReport> {
    // Adds only the run-time class; creating, attaching and releasing the points collection is the
    // work of the base.
    RK_DECLARE_CLASS(CRkTavoDataMatrixReport)
};
// The counterpart of a macro-made face, with the corners handed out as an object of their own.
class COleRkTavoDataMatrixReport : public COleDisp {
    RK_DECLARE_CLASS(COleRkTavoDataMatrixReport)
  public:
    // The model is created together with the face, so Model() has an object to return from the
    // start.
    COleRkTavoDataMatrixReport() { SetObject(CreateObject<CRkTavoDataMatrixReport>()); }
    CRkTavoDataMatrixReport& Model() { return *static_cast<CRkTavoDataMatrixReport*>(GetObject(TRUE)); }
    // The face is put over the model's own collection, not over a copy. A client that keeps it
    // sees the corners of the next read, once ReadDataMatrixBarcode2 has attached the collection
    // again.
    IDispatch* GetBoundingPoints() { return COleRkTavoPoints::FindOrCreate(nullptr, Model().Corners(), nullptr); }
};

// One code in the older reader's report, with the same handling of corners over a different
// record.
class CRkTavoBarcode2DReportItem : public CodeWithCorners<Priv_Barcode2DReport> {
    RK_DECLARE_CLASS(CRkTavoBarcode2DReportItem)
};
// Unlike the faces above, this one has no constructor that makes a model. An item belongs to a
// collection, and FindOrCreate binds the face to the model it is given.
class COleRkTavoBarcode2DReportItem : public COleDisp {
    RK_DECLARE_CLASS(COleRkTavoBarcode2DReportItem)
  public:
    CRkTavoBarcode2DReportItem& Model() { return *static_cast<CRkTavoBarcode2DReportItem*>(GetObject(TRUE)); }
    IDispatch* GetBoundingPoints() { return COleRkTavoPoints::FindOrCreate(nullptr, Model().Corners(), nullptr); }
    // Has the signature that SetWrapper takes and fills in the two run-time classes, so the
    // collection can put a face over an element without knowing the item type itself.
    static IDispatch* FindOrCreate(CRkModelHost* control, CRkObject* model, CRkObject* extra) {
        return COleDisp::FindOrCreate(control, model, RuntimeClassOf<COleRkTavoBarcode2DReportItem>(),
                                      RuntimeClassOf<CRkTavoBarcode2DReportItem>(), extra);
    }
};

// The collection model of the older reader: one read fills its array of records, and each record
// is seen through an item model.
class CRkTavoBarcode2DReport : public CRkTavoObjects<CRkTavoBarcode2DReportItem, CRkTavoVisionObjectArray> {
    RK_DECLARE_CLASS(CRkTavoBarcode2DReport)
};
// The older reader's result as clients hold it. It can be created empty and is then passed to a
// read, which fills it.
class COleRkTavoBarcode2DReport : public COleRkTavoObjects {
    RK_DECLARE_CLASS(COleRkTavoBarcode2DReport)
  public:
    COleRkTavoBarcode2DReport() {
        SetObject(NewRecordCollection<CRkTavoBarcode2DReport>());
        // Tells the collection which face to put over an element. It has to agree with the return
        // type declared for Item in kCollectionClass, RkTavoBarcode2DReportItem.
        SetWrapper(&COleRkTavoBarcode2DReportItem::FindOrCreate);
    }
    // RecordArgument works on faces that have a Model() over a single record, so it does not fit
    // this one; ReadTwoDimensional makes its own check through Report() instead.
    CRkTavoBarcode2DReport& Report() { return *static_cast<CRkTavoBarcode2DReport*>(GetObject(TRUE)); }
};

// The second argument is the run-time base, and it passes over the templates in between: the
// record models name CRkObject although they derive from CRkTavoObject or CodeWithCorners, and the
// collection names CRkTavoVisionObjectArray although it derives from CRkTavoObjects. The text must
// repeat the class name by hand, as the compiler does not compare the two.
RK_IMPLEMENT_MODEL(CRkTavoDataMatrixDescriptionOptions, CRkObject, "CRkTavoDataMatrixDescriptionOptions")
RK_IMPLEMENT_MODEL(COleRkTavoDataMatrixDescriptionOptions, COleDisp, "COleRkTavoDataMatrixDescriptionOptions")
RK_IMPLEMENT_MODEL(CRkTavoDataMatrixSearchOptions, CRkObject, "CRkTavoDataMatrixSearchOptions")
RK_IMPLEMENT_MODEL(COleRkTavoDataMatrixSearchOptions, COleDisp, "COleRkTavoDataMatrixSearchOptions")
RK_IMPLEMENT_MODEL(CRkTavoDataMatrixSizeOptions, CRkObject, "CRkTavoDataMatrixSizeOptions")
RK_IMPLEMENT_MODEL(COleRkTavoDataMatrixSizeOptions, COleDisp, "COleRkTavoDataMatrixSizeOptions")
RK_IMPLEMENT_MODEL(CRkTavoDataMatrixOptions, CRkObject, "CRkTavoDataMatrixOptions")
RK_IMPLEMENT_MODEL(COleRkTavoDataMatrixOptions, COleDisp, "COleRkTavoDataMatrixOptions")
RK_IMPLEMENT_MODEL(CRkTavoAIMGradeReport, CRkObject, "CRkTavoAIMGradeReport")
RK_IMPLEMENT_MODEL(COleRkTavoAIMGradeReport, COleDisp, "COleRkTavoAIMGradeReport")
RK_IMPLEMENT_MODEL(CRkTavoDataMatrixReport, CRkObject, "CRkTavoDataMatrixReport")
RK_IMPLEMENT_MODEL(COleRkTavoDataMatrixReport, COleDisp, "COleRkTavoDataMatrixReport")
RK_IMPLEMENT_MODEL(CRkTavoBarcode2DReportItem, CRkObject, "CRkTavoBarcode2DReportItem")
RK_IMPLEMENT_MODEL(COleRkTavoBarcode2DReportItem, COleDisp, "COleRkTavoBarcode2DReportItem")
RK_IMPLEMENT_MODEL(CRkTavoBarcode2DReport, CRkTavoVisionObjectArray, "CRkTavoBarcode2DReport")
RK_IMPLEMENT_MODEL(COleRkTavoBarcode2DReport, COleRkTavoObjects, "COleRkTavoBarcode2DReport")

namespace {

using automation::Guid;
using automation::Method;
using automation::Property;
using automation::ReadOnly;

// ---- The methods ----

long ReadDataMatrixBarcode2(CTavoVisionCtrl& vision, IDispatch* sourceImage, long gradingMode, IDispatch* description,
                            IDispatch* size, IDispatch* search, IDispatch* reportArgument, Optional regions) {
    // Held in a local until the method returns, because the image pointer below is obtained
    // through it and the library still reads that image during the call.
    RkTavoBufferPtr source(sourceImage);
    const TavoImage* from = source.OpenForReading();
    // Every record is checked before the library is called, so a wrong object or a missing record
    // raises while the report is still unchanged. The checks run against the order of the
    // parameters: with several bad arguments, the search options are the first to raise, then
    // size, description and report.
    auto& searchOptions = RecordArgument<COleRkTavoDataMatrixSearchOptions>(search, "RkTavoDataMatrixSearchOptions");
    auto& sizeOptions = RecordArgument<COleRkTavoDataMatrixSizeOptions>(size, "RkTavoDataMatrixSizeOptions");
    auto& descriptionOptions =
        RecordArgument<COleRkTavoDataMatrixDescriptionOptions>(description, "RkTavoDataMatrixDescriptionOptions");
    auto& report = RecordArgument<COleRkTavoDataMatrixReport>(reportArgument, "RkTavoDataMatrixReport");
    // Stands outside the inner block, so the region it converts lives until the library has
    // finished with roi.roi.
    CallRegions roi(regions);
    long status = 0;
    {
        // The braces limit the access: it ends at the closing one, before the corners are
        // attached, so nothing below works on a record that is still open for the library.
        StructDataAccess<Priv_DataMatrixReport> access(&report);
        // The grading mode is passed on as given, without a range check here. Only a read with
        // mode 1 leaves behind what GradeDataMatrixBarcodeAIM needs.
        status = CallStatus(tavoPrivReadDataMatrixBarcode2(from, roi.roi, static_cast<int32_t>(gradingMode),
                                                           &descriptionOptions.Data(), &sizeOptions.Data(),
                                                           &searchOptions.Data(), access.Get()));
    }
    // The read can leave the record with a different array of corners than the one the points
    // collection was attached to, so the collection is attached anew. This comes before the status
    // test, so that it matches the record after a failed read as well.
    report.AttachSubObjects();
    // A status of 0 is success and skips the control's error handling; for any other, the result
    // of HandleError becomes the result of the method.
    return status ? vision.HandleError(status) : 0;
}

// The older reader; for PDF417, the search mode comes from FindMultiple, converted once the report is
// open.
long ReadTwoDimensional(CTavoVisionCtrl& vision, const TavoImage* from, int32_t codeType,
                        Priv_DataMatrixOptions options, IDispatch* reportArgument, CallRegions& roi,
                        Optional* findMultiple = nullptr) {
    // The class of the argument is checked first; whether its records can be reached is tested
    // separately below.
    CRkTavoBarcode2DReport& report =
        static_cast<COleRkTavoBarcode2DReport*>(ObjectFromDispatchArg(reportArgument,
                                                                      RuntimeClassOf<COleRkTavoBarcode2DReport>(),
                                                                      "RkTavoBarcode2DReport", TRUE))
            ->Report();
    long status = 0;
    {
        ArrayDataAccess records(&report);
        // The same error that RecordArgument raises for a missing single record, raised before the
        // library is called.
        if (!records.Get()) RaiseCantAccessItem();
        // Only ReadPDF417Barcode passes this pointer; for DataMatrix it is null and the client's
        // searchMode stands. The assignment changes the by-value parameter, so neither the
        // client's options object nor the caller's constant is altered.
        if (findMultiple) options.searchMode = static_cast<int32_t>(findMultiple->GetLong(1));
        // Both older methods end in this call, and codeType tells the library which kind of code
        // to look for. PDF417 also travels with a DataMatrix options record, as the call takes no
        // other kind.
        status = CallStatus(tavoPrivReadTwoDimensionalBarcode(from, codeType, roi.roi, &options, records.Get()));
    }
    return status ? vision.HandleError(status) : 0;
}

// Takes one options record where ReadDataMatrixBarcode2 takes three, and fills a collection
// instead of a single report.
long ReadDataMatrixBarcode(CTavoVisionCtrl& vision, IDispatch* sourceImage, IDispatch* options,
                           IDispatch* reportArgument, Optional regions) {
    RkTavoBufferPtr source(sourceImage);
    const TavoImage* from = source.OpenForReading();
    auto& record = RecordArgument<COleRkTavoDataMatrixOptions>(options, "RkTavoDataMatrixOptions");
    CallRegions roi(regions);
    // The record is copied into the parameter. With findMultiple left out, the searchMode of the
    // client's object decides, which is 1 unless the client has changed it.
    return ReadTwoDimensional(vision, from, kTavoCode2DDataMatrix, record.Data(), reportArgument, roi);
}

// FindMultiple goes on unconverted, so that an unfit report raises before an unfit FindMultiple
// does.
long ReadPDF417Barcode(CTavoVisionCtrl& vision, IDispatch* sourceImage, IDispatch* reportArgument,
                       Optional findMultiple, Optional regions) {
    RkTavoBufferPtr source(sourceImage);
    const TavoImage* from = source.OpenForReading();
    CallRegions roi(regions);
    // Search mode (FindMultiple), contrast dark on bright, square cells and code, any subtype.
    const Priv_DataMatrixOptions search = {1, 1, 0, 0, 0};
    // The first value of the constant never reaches the library, since ReadTwoDimensional
    // overwrites searchMode when it is given findMultiple. The other four go through as they
    // stand.
    return ReadTwoDimensional(vision, from, kTavoCode2DPDF417, search, reportArgument, roi, &findMultiple);
}

// Works on what an earlier read has kept with the image, so ReadDataMatrixBarcode2 must first have
// read the same image with grading mode 1. That is why there are no options or regions here, only
// the image and the record for the grades.
long GradeDataMatrixBarcodeAIM(CTavoVisionCtrl& vision, IDispatch* sourceImage, IDispatch* gradeArgument) {
    RkTavoBufferPtr source(sourceImage);
    const TavoImage* from = source.OpenForReading();
    auto& grade = RecordArgument<COleRkTavoAIMGradeReport>(gradeArgument, "RkTavoAIMGradeReport");
    long status = 0;
    {
        // The grade record holds plain numbers and has no points collection, so nothing needs
        // attaching again once this access has ended.
        StructDataAccess<Priv_AIMGradeReport> access(&grade);
        status = CallStatus(tavoGradeDataMatrixBarcodeAIM(from, access.Get()));
    }
    return status ? vision.HandleError(status) : 0;
}

// ---- Descriptions ----

using code_fields::GetLongFlag;
using code_fields::SetLongFlag;

using Description = COleRkTavoDataMatrixDescriptionOptions;
using SearchFace = COleRkTavoDataMatrixSearchOptions;
using SizeFace = COleRkTavoDataMatrixSizeOptions;
using OptionsFace = COleRkTavoDataMatrixOptions;
using GradeFace = COleRkTavoAIMGradeReport;
using ReportFace = COleRkTavoDataMatrixReport;
using ItemFace = COleRkTavoBarcode2DReportItem;
using D = Priv_DataMatrixDescriptionOptions;
using S = Priv_DataMatrixSearchOptions;
using R = Priv_DataMatrixReport;
using G = Priv_AIMGradeReport;
using I = Priv_Barcode2DReport;

// The values are the ECC numbers themselves, apart from -2 and from 190, which stands for the
// whole range 000 to 140. Properties refer to an enumeration by its text name in Returns; after a
// rename here, each of those strings has to be changed too, and the compiler will not point them
// out.
const automation::Enumeration kEccTypes(
    "RkTavoDataMatrixECCTypes",
    {{"rktavoDataMatrixECCTypeAutoDetect", -2, "Any error correction that can be read."},
     {"rktavoDataMatrixECCType000", 0, "ECC 000."},
     {"rktavoDataMatrixECCType050", 50, "ECC 050."},
     {"rktavoDataMatrixECCType080", 80, "ECC 080."},
     {"rktavoDataMatrixECCType100", 100, "ECC 100."},
     {"rktavoDataMatrixECCType140", 140, "ECC 140."},
     {"rktavoDataMatrixECCType000To140", 190, "Any of ECC 000 to ECC 140."},
     {"rktavoDataMatrixECCType200", 200, "ECC 200, with Reed-Solomon error correction."}},
    "Error correction of a DataMatrix code.");
// Not interchangeable with kContrasts of the older reader: dark on bright is 0 here but 1 there,
// and either one is -2 here but 0 there. A contrast of 1 copied into a polarity would turn dark on
// bright into bright on dark.
const automation::Enumeration kPolarities(
    "RkTavoDataMatrixPolarities",
    {{"rktavoDataMatrixPolarityAutoDetect", -2, "Either polarity."},
     {"rktavoDataMatrixPolarityBlackOnWhite", 0, "Dark data on a bright background."},
     {"rktavoDataMatrixPolarityWhiteOnBlack", 1, "Bright data on a dark background."}},
    "Dark cells on a bright ground, or the other way round.");
// The boundary belongs to the upper mode: a cell filled to exactly 30 percent counts as normal.
const automation::Enumeration kCellFills("RkTavoDataMatrixCellFillModes",
                                         {{"rktavoDataMatrixCellFillModeAutoDetect", -2, "Either fill."},
                                          {"rktavoDataMatrixCellFillModeLow", 0, "Cells under 30 percent filled."},
                                          {"rktavoDataMatrixCellFillModeNormal", 1,
                                           "Cells 30 percent filled or more."}},
                                         "How much of a cell its print fills.");
// The highest value, 3, is also the upper bound given to DemodulationMode in both the search
// options and the report; a mode added above it needs both bounds raised.
const automation::Enumeration kDemodulations(
    "RkTavoDataMatrixDemodulationModes",
    {{"rktavoDataMatrixDemodulationModeAutoDetect", -2, "The reader chooses."},
     {"rktavoDataMatrixDemodulationModeHistogram", 0, "One threshold from the histogram of the code."},
     {"rktavoDataMatrixDemodulationModeLocalContrast", 1, "Each cell against its neighbourhood."},
     {"rktavoDataMatrixDemodulationModeCombined", 2, "Histogram and local contrast together."},
     {"rktavoDataMatrixDemodulationModeAll", 3, "Each mode in turn."}},
    "How cells are told dark from bright.");
// The value is the side of the sampled square, not the number of pixels: 3 means 3 x 3, nine
// pixels in each cell. A cell must be at least that many pixels wide in the image, or samples fall
// on its neighbours.
const automation::Enumeration kSampleSizes(
    "RkTavoDataMatrixCellSampleSizes",
    {{"rktavoDataMatrixCellSampleSizeAutoDetect", -2, "The reader chooses."},
     {"rktavoDataMatrixCellSampleSize1x1", 1, "One pixel at the centre of each cell."},
     {"rktavoDataMatrixCellSampleSize2x2", 2, "2 x 2 pixels at the centre of each cell."},
     {"rktavoDataMatrixCellSampleSize3x3", 3, "3 x 3 pixels at the centre of each cell."},
     {"rktavoDataMatrixCellSampleSize4x4", 4, "4 x 4 pixels at the centre of each cell."},
     {"rktavoDataMatrixCellSampleSize5x5", 5, "5 x 5 pixels at the centre of each cell."},
     {"rktavoDataMatrixCellSampleSize6x6", 6, "6 x 6 pixels at the centre of each cell."},
     {"rktavoDataMatrixCellSampleSize7x7", 7, "7 x 7 pixels at the centre of each cell."}},
    "Pixels sampled in each cell.");
// The filter matters only when a cell has more than one sample; at sample size 1x1, mean and
// median are the same pixel. The values jump from 6 to 8, so they cannot be used as a running
// index.
const automation::Enumeration kCellFilters(
    "RkTavoDataMatrixCellFilterModes",
    {{"rktavoDataMatrixCellFilterModeAutoDetect", -2, "The reader chooses."},
     {"rktavoDataMatrixCellFilterModeAverage", 0, "The mean of the samples."},
     {"rktavoDataMatrixCellFilterModeMedian", 1, "The median of the samples."},
     {"rktavoDataMatrixCellFilterModeCentralAverage", 2, "The mean of the samples nearest the centre."},
     {"rktavoDataMatrixCellFilterModeHighAverage", 3, "The mean of the brighter samples."},
     {"rktavoDataMatrixCellFilterModeLowAverage", 4, "The mean of the darker samples."},
     {"rktavoDataMatrixCellFilterModeVeryHighAverage", 5, "The mean of the brightest samples."},
     {"rktavoDataMatrixCellFilterModeVeryLowAverage", 6, "The mean of the darkest samples."},
     {"rktavoDataMatrixCellFilterModeAll", 8, "Each filter in turn."}},
    "How the samples of a cell make its value.");
// Each mode but 0 is a window of 5 degrees to either side of a quarter turn, so 2 covers 85 to 95.
// A code lying at 45 degrees is in none of the windows and needs mode 0.
const automation::Enumeration kRotationModes("RkTavoDataMatrixRotationModes",
                                             {{"rktavoDataMatrixRotationModeUnlimited", 0, "Any turn."},
                                              {"rktavoDataMatrixRotationMode0Degrees", 1,
                                               "Within 5 degrees of upright."},
                                              {"rktavoDataMatrixRotationMode90Degrees", 2, "85 to 95 degrees."},
                                              {"rktavoDataMatrixRotationMode180Degrees", 3, "175 to 185 degrees."},
                                              {"rktavoDataMatrixRotationMode270Degrees", 4, "265 to 275 degrees."}},
                                             "The turns of the code that are looked for.");
// Used for the description only. The report gives its finding as the number Mirrored, where 0 and
// 1 mean the same as here and auto-detect does not occur.
const automation::Enumeration kMirrorModes("RkTavoDataMatrixMirrorModes",
                                           {{"rktavoDataMatrixMirrorModeAutoDetect", -2, "Either way."},
                                            {"rktavoDataMatrixMirrorModeNormal", 0, "As printed."},
                                            {"rktavoDataMatrixMirrorModeMirrored", 1, "Mirrored."}},
                                           "Whether the code is seen mirrored.");
// No record holds this value: it is an argument of a single read, named in the signature text of
// ReadDataMatrixBarcode2.
const automation::Enumeration kGradingModes("RkTavoDataMatrixGradingModes",
                                            {{"rktavoDataMatrixGradingModeNone", 0, "No grading."},
                                             {"rktavoDataMatrixGradingModeAIM", 1,
                                              "Keeps with the image what grading by the AIM metrics needs."}},
                                            "Whether a read prepares the grading of its code.");
// A better grade has a larger number, so the lowest grade is the numeric minimum: 4, 4, 2, 3 and 4
// make an overall grade of 2, which is C.
const automation::Enumeration kAimGrades("RkTavoAIMGrades",
                                         {{"rktavoAIMGradeF", 0, "Grade F, the lowest."},
                                          {"rktavoAIMGradeD", 1, "Grade D."},
                                          {"rktavoAIMGradeC", 2, "Grade C."},
                                          {"rktavoAIMGradeB", 3, "Grade B."},
                                          {"rktavoAIMGradeA", 4, "Grade A, the highest."}},
                                         "Print-quality grades.");
// A running number and not the ECC number: ECC 050 is 2 here but 50 in kEccTypes, and ECC 200 is 6
// here but 200 there. PDF417 shares the list because both older methods fill the same kind of
// item.
const automation::Enumeration kTypes2D("RkTavoBarcode2DTypes",
                                       {{"rktavoBarcode2DTypePDF417", 0, "PDF417."},
                                        {"rktavoBarcode2DTypeDataMatrixECC000", 1, "DataMatrix ECC 000."},
                                        {"rktavoBarcode2DTypeDataMatrixECC050", 2, "DataMatrix ECC 050."},
                                        {"rktavoBarcode2DTypeDataMatrixECC080", 3, "DataMatrix ECC 080."},
                                        {"rktavoBarcode2DTypeDataMatrixECC100", 4, "DataMatrix ECC 100."},
                                        {"rktavoBarcode2DTypeDataMatrixECC140", 5, "DataMatrix ECC 140."},
                                        {"rktavoBarcode2DTypeDataMatrixECC200", 6, "DataMatrix ECC 200."}},
                                       "Kinds of two-dimensional code.");
// Modes 1 and 2 both end with one code but suit different images: 1 searches like 0 and stops
// early, while 2 counts on the code filling most of the region. A small code in a large region
// therefore calls for 1.
const automation::Enumeration kSearchModes(
    "RkTavoBarcode2DSearchModes",
    {{"rktavoBarcode2DSearchMultiple", 0, "Every code in the search region."},
     {"rktavoBarcode2DSearchSingleConservative", 1, "The search for several codes, stopping at the first valid one."},
     {"rktavoBarcode2DSearchSingleAggressive", 2, "One code that fills most of the search region."}},
    "Several codes, or the first.");
const automation::Enumeration kContrasts("RkTavoBarcode2DContrasts",
                                         {{"rktavoBarcode2DContrastAll", 0, "Either contrast."},
                                          {"rktavoBarcode2DContrastBlackOnWhite", 1, "Dark on bright."},
                                          {"rktavoBarcode2DContrastWhiteOnBlack", 2, "Bright on dark."}},
                                         "The polarities looked for.");
// Unlike the contrast and the subtype, the cell shape has no value for either, nor has the code
// shape below; a client has to know both before it reads.
const automation::Enumeration kCellShapes("RkTavoBarcode2DCellShapes",
                                          {{"rktavoBarcode2DCellShapeSquare", 0, "Square cells."},
                                           {"rktavoBarcode2DCellShapeRound", 1, "Round cells."}},
                                          "The shape of the cells.");
const automation::Enumeration kShapes("RkTavoBarcode2DShapes",
                                      {{"rktavoBarcode2DShapeSquare", 0, "A square code."},
                                       {"rktavoBarcode2DShapeRectangular", 1, "A rectangular code."}},
                                      "The shape of the code.");
// Value 1 takes in five ECC levels, which the items then report separately as types 1 to 5 of
// kTypes2D.
const automation::Enumeration kSubtypes("RkTavoDataMatrixSubtypes",
                                        {{"rktavoDataMatrixSubtypeAll", 0, "Every subtype."},
                                         {"rktavoDataMatrixSubtypeECC000ToECC140", 1, "ECC 000 to ECC 140."},
                                         {"rktavoDataMatrixSubtypeECC200", 2, "ECC 200."}},
                                        "The DataMatrix kinds looked for.");

// Each entry ties a dispatch id to one member of the record. Compiled clients hold the ids and
// GUIDs, so existing ones must stay and a new property takes an unused number. The two numbers
// given to RecordEnum are the lowest and highest member of the enumeration named in Returns, such
// as -2 and 200 for ECC.
const automation::AutomationClass kDescriptionClass = automation::Creatable<Description>(
    "RkTavoDataMatrixDescriptionOptions",
    {.clsid = Guid(0xEA93EEBC, 0x3767, 0x4BBF, 0x8D366DAC682AF39Eull),
     .iid = Guid(0xFAE6B3FC, 0xA240, 0x40BD, 0xA39EAD281A6FF523ull),
     .help = "What a DataMatrix code looks like."},
    {
        RecordField<Description, &D::aspectRatio>(1, "AspectRatio", "Width over height of the code in pixels."),
        RecordNonNegative<Description, &D::rows>(2, "Rows", "Rows of cells; 0 for any."),
        RecordNonNegative<Description, &D::columns>(3, "Columns", "Columns of cells; 0 for any."),
        RecordBool<Description, &D::rectangle>(4, "Rectangle", "A rectangular code."),
        RecordEnum<Description, &D::ecc, -2, 200, long>(5, "ECC", "Error correction.")
            .Returns("RkTavoDataMatrixECCTypes"),
        RecordEnum<Description, &D::polarity, -2, 1, long>(6, "Polarity", "Dark on bright or bright on dark.")
            .Returns("RkTavoDataMatrixPolarities"),
        RecordEnum<Description, &D::cellFill, -2, 1, long>(7, "CellFill", "How much of a cell is printed.")
            .Returns("RkTavoDataMatrixCellFillModes"),
        RecordField<Description, &D::minBorderIntegrity>(8, "MinBorderIntegrity",
                                                         "Least share of the border expected, percent."),
        RecordEnum<Description, &D::mirrorMode, -2, 1, long>(9, "MirrorMode", "Whether the code is mirrored.")
            .Returns("RkTavoDataMatrixMirrorModes"),
    });

// All three are pixels of the image, not cells: a code of 20 cells at 4 pixels each has a side of
// 80. The values therefore have to be adjusted when the resolution or the distance to the camera
// changes.
const automation::AutomationClass kSizeClass = automation::Creatable<SizeFace>(
    "RkTavoDataMatrixSizeOptions",
    {.clsid = Guid(0xE1487C32, 0x5C26, 0x459A, 0xABC1331B2E31113Aull),
     .iid = Guid(0xC04FCDC3, 0x0918, 0x4740, 0x8D0559DFEF492E9Aull),
     .help = "How large a DataMatrix code is in the image."},
    {
        RecordNonNegative<SizeFace, &Priv_DataMatrixSizeOptions::minSize>(1, "MinSize", "Least side in pixels."),
        RecordNonNegative<SizeFace, &Priv_DataMatrixSizeOptions::maxSize>(2, "MaxSize", "Greatest side in pixels."),
        RecordNonNegative<SizeFace, &Priv_DataMatrixSizeOptions::quietZoneWidth>(3, "QuietZoneWidth",
                                                                                 "Quiet zone in pixels."),
    });

// Covers both steps of a read: finding the code (turns, skew, edges) and then turning its cells
// into values (sample size, filter, demodulation). SkipLocation is meant for an image that holds
// nothing but the code. The upper bounds 7 and 8 are the last members of the sample size and
// filter enumerations.
const automation::AutomationClass kSearchClass = automation::Creatable<SearchFace>(
    "RkTavoDataMatrixSearchOptions",
    {.clsid = Guid(0xB5D82F02, 0x9D44, 0x4C8C, 0xAA10C4193B575C5Aull),
     .iid = Guid(0x249D61E2, 0x82F1, 0x4B87, 0xBF4167DE84CDB561ull),
     .help = "How a DataMatrix code is searched and sampled."},
    {
        RecordEnum<SearchFace, &S::rotationMode, 0, 4, long>(1, "RotationMode", "The turns looked for.")
            .Returns("RkTavoDataMatrixRotationModes"),
        RecordBool<SearchFace, &S::skipLocation>(2, "SkipLocation", "The code fills the image."),
        RecordNonNegative<SearchFace, &S::edgeThreshold>(3, "EdgeThreshold", "Least contrast of a cell edge."),
        RecordEnum<SearchFace, &S::demodulationMode, -2, 3, long>(4, "DemodulationMode", "How cells are told apart.")
            .Returns("RkTavoDataMatrixDemodulationModes"),
        RecordEnum<SearchFace, &S::cellSampleSize, -2, 7, long>(5, "CellSampleSize", "Pixels sampled a cell.")
            .Returns("RkTavoDataMatrixCellSampleSizes"),
        RecordEnum<SearchFace, &S::cellFilterMode, -2, 8, long>(6, "CellFilterMode", "How samples make a value.")
            .Returns("RkTavoDataMatrixCellFilterModes"),
        RecordNonNegative<SearchFace, &S::skewDegreesAllowed>(7, "SkewDegreesAllowed",
                                                              "How far the finder may be from a right angle."),
        RecordNonNegative<SearchFace, &S::maxIterations>(8, "MaxIterations", "Most attempts."),
        RecordNonNegative<SearchFace, &S::initialSearchVectorWidth>(9, "InitialSearchVectorWidth",
                                                                    "Pixels averaged to find an edge."),
    });

// Hidden but still creatable, so clients of ReadDataMatrixBarcode can go on making it. The
// designated initializers have to keep the order in which their struct declares them, as C++20
// demands. The enumerations of this older reader start at 0 and have no -2.
const automation::AutomationClass kOptionsClass = automation::Creatable<OptionsFace>(
    "RkTavoDataMatrixOptions",
    {.clsid = Guid(0x79E173FB, 0x6BA8, 0x4935, 0x9A89DAEED8B86E02ull),
     .iid = Guid(0x55AE9C7D, 0xBFDD, 0x495F, 0xA648E039C53E64E0ull),
     .help = "Obsolete. How the older reader looks for DataMatrix codes.",
     .hidden = true},
    {
        RecordEnum<OptionsFace, &Priv_DataMatrixOptions::searchMode, 0, 2, long>(1, "SearchMode", "Several or one.")
            .Returns("RkTavoBarcode2DSearchModes"),
        RecordEnum<OptionsFace, &Priv_DataMatrixOptions::contrast, 0, 2, long>(2, "Contrast", "Polarities.")
            .Returns("RkTavoBarcode2DContrasts"),
        RecordEnum<OptionsFace, &Priv_DataMatrixOptions::cellShape, 0, 1, long>(3, "CellShape", "Cell shape.")
            .Returns("RkTavoBarcode2DCellShapes"),
        RecordEnum<OptionsFace, &Priv_DataMatrixOptions::barcodeShape, 0, 1, long>(4, "BarcodeShape", "Code shape.")
            .Returns("RkTavoBarcode2DShapes"),
        RecordEnum<OptionsFace, &Priv_DataMatrixOptions::subtype, 0, 2, long>(5, "Subtype", "DataMatrix kinds.")
            .Returns("RkTavoDataMatrixSubtypes"),
    });

// Holds what all the grades share: the face, the range 0 to 4 and the enumeration. The member
// argument is placed directly after G::, so it must be a bare field name.
#define RK_GRADE(dispid, name, member, help) \
    RecordEnum<GradeFace, &G::member, 0, 4, long>(dispid, name, help).Returns("RkTavoAIMGrades")
// From id 3 on, grades and measurements alternate: each RecordField holds the measured value that
// belongs to the grade just before it, as with SymbolContrastGrade (3) and SymbolContrast (4). The
// overall and decoding grades have no measurement of their own.
const automation::AutomationClass kGradeClass = automation::Creatable<GradeFace>(
    "RkTavoAIMGradeReport",
    {.clsid = Guid(0x9D0D3820, 0xE6E4, 0x484A, 0x9EBE87580DBBFE92ull),
     .iid = Guid(0xCC5AEDB3, 0xE5E1, 0x4B9E, 0xAA69E0D7D14CEC43ull),
     .help = "Print-quality grades of a DataMatrix code."},
    {
        RK_GRADE(1, "OverallGrade", overallGrade, "The lowest of the other grades."),
        RK_GRADE(2, "DecodingGrade", decodingGrade, "Whether the code decoded."),
        RK_GRADE(3, "SymbolContrastGrade", symbolContrastGrade, "Grade of the symbol contrast."),
        RecordField<GradeFace, &G::symbolContrast>(4, "SymbolContrast",
                                                   "Darkest against lightest tenth of the code, percent."),
        RK_GRADE(5, "PrintGrowthGrade", printGrowthGrade, "Grade of the print growth."),
        RecordField<GradeFace, &G::printGrowth>(6, "PrintGrowth", "How far dark cells spread, 1 at half a cell."),
        RK_GRADE(7, "AxialNonuniformityGrade", axialNonuniformityGrade, "Grade of the axial nonuniformity."),
        RecordField<GradeFace, &G::axialNonuniformity>(8, "AxialNonuniformity",
                                                       "How the cell pitch differs between the axes."),
        RK_GRADE(9, "UnusedErrorCorrectionGrade", unusedErrorCorrectionGrade, "Grade of the unused correction."),
        RecordField<GradeFace, &G::unusedErrorCorrection>(10, "UnusedErrorCorrection",
                                                          "Share of the correction capacity left."),
    });
#undef RK_GRADE

// ECC, Polarity and CellFill use the enumerations of the description options, so a client can copy
// a finding there to narrow later reads. Mirrored travels as a number and not through RecordBool:
// setting it to -1, the True of automation, stores 1, and 1 is read back. BoundingPoints cannot be
// assigned, but it returns the model's own collection.
const automation::AutomationClass kReportClass = automation::Creatable<ReportFace>(
    "RkTavoDataMatrixReport",
    {.clsid = Guid(0x7064282D, 0x8BD4, 0x42A3, 0xAFCC069D49EBF28Cull),
     .iid = Guid(0x4730D682, 0xD469, 0x4AE3, 0x82442B513EA96160ull),
     .help = "The DataMatrix code that a read found."},
    {
        RecordBool<ReportFace, &R::found>(1, "Found", "Whether a code was read."),
        RecordBool<ReportFace, &R::binary>(2, "Binary", "The data is binary."),
        RecordText<ReportFace, &R::data>(3, "Data", "The data read."),
        ReadOnly(4, "BoundingPoints", &ReportFace::GetBoundingPoints, "", "The corners of the code.")
            .Returns("RkTavoPoints"),
        RecordNonNegative<ReportFace, &R::numErrorsCorrected>(5, "NumErrorsCorrected", "Codewords corrected."),
        RecordNonNegative<ReportFace, &R::numErasuresCorrected>(6, "NumErasuresCorrected", "Erasures corrected."),
        RecordField<ReportFace, &R::aspectRatio>(7, "AspectRatio", "Width over height in pixels."),
        RecordNonNegative<ReportFace, &R::rows>(8, "Rows", "Rows of cells."),
        RecordNonNegative<ReportFace, &R::columns>(9, "Columns", "Columns of cells."),
        RecordEnum<ReportFace, &R::ecc, -2, 200, long>(10, "ECC", "Error correction.")
            .Returns("RkTavoDataMatrixECCTypes"),
        RecordEnum<ReportFace, &R::polarity, -2, 1, long>(11, "Polarity", "Polarity found.")
            .Returns("RkTavoDataMatrixPolarities"),
        RecordEnum<ReportFace, &R::cellFill, -2, 1, long>(12, "CellFill", "Cell fill found.")
            .Returns("RkTavoDataMatrixCellFillModes"),
        RecordField<ReportFace, &R::borderIntegrity>(13, "BorderIntegrity", "Share of the border found, percent."),
        Property(14, "Mirrored", &GetLongFlag<ReportFace, &R::mirrored>, &SetLongFlag<ReportFace, &R::mirrored>, "",
                 "The code was seen mirrored."),
        RecordNonNegative<ReportFace, &R::minEdgeStrength>(15, "MinEdgeStrength", "Weakest cell edge."),
        RecordEnum<ReportFace, &R::demodulationMode, -2, 3, long>(16, "DemodulationMode", "Demodulation used.")
            .Returns("RkTavoDataMatrixDemodulationModes"),
        RecordEnum<ReportFace, &R::cellSampleSize, -2, 7, long>(17, "CellSampleSize", "Sample size used.")
            .Returns("RkTavoDataMatrixCellSampleSizes"),
        RecordEnum<ReportFace, &R::cellFilterMode, -2, 8, long>(18, "CellFilterMode", "Cell filter used.")
            .Returns("RkTavoDataMatrixCellFilterModes"),
        RecordNonNegative<ReportFace, &R::iterations>(19, "Iterations", "Attempts made."),
    });

// Published as an interface without a class id, so clients get an item from a collection and
// cannot create one. The ids match those of RkTavoDataMatrixReport only in part: BoundingPoints is
// 4 in both, but Rows is 7 here and 8 there, so the two interfaces cannot stand in for each other.
const automation::AutomationClass kItemClass = automation::Interface<ItemFace>(
    "RkTavoBarcode2DReportItem",
    {.iid = Guid(0x8E861A1A, 0xDE18, 0x4408, 0x9A5BE16126AE2FF0ull), .help = "One two-dimensional code read."},
    {
        RecordEnum<ItemFace, &I::type, 0, 6, long>(1, "Type", "The kind of code.").Returns("RkTavoBarcode2DTypes"),
        RecordBool<ItemFace, &I::binary>(2, "Binary", "The data is binary."),
        RecordText<ItemFace, &I::data>(3, "Data", "The data read."),
        ReadOnly(4, "BoundingPoints", &ItemFace::GetBoundingPoints, "", "The corners of the code.")
            .Returns("RkTavoPoints"),
        RecordNonNegative<ItemFace, &I::numErrorsCorrected>(5, "NumErrorsCorrected", "Codewords corrected."),
        RecordNonNegative<ItemFace, &I::numErasuresCorrected>(6, "NumErasuresCorrected", "Erasures corrected."),
        RecordNonNegative<ItemFace, &I::rows>(7, "Rows", "Rows of the code."),
        RecordNonNegative<ItemFace, &I::columns>(8, "Columns", "Columns of the code."),
    });

// Only Item is declared here; the other collection members come from kTavoObjectsClass, passed as
// the base. DISPID_VALUE makes Item the default member, so a client may write report(i) for
// report.Item(i). Declaring it for this class gives it the precise return type.
const automation::AutomationClass kCollectionClass = automation::Creatable<COleRkTavoBarcode2DReport>(
    "RkTavoBarcode2DReport",
    {.clsid = Guid(0x924B3A15, 0x0FF0, 0x4AC4, 0x8499170C7CE3C63Eull),
     .iid = Guid(0x764AC20B, 0x31F0, 0x4F9C, 0xA5407D36779C73A6ull),
     .help = "The two-dimensional codes that a read found."},
    {
        Method(DISPID_VALUE, "Item", &COleCollection::Item, "Item", "Returns the specified object from the collection.")
            .Returns("RkTavoBarcode2DReportItem"),
    },
    &kTavoObjectsClass);

// Adds these methods to the control. The signature texts are written by hand and must follow the
// C++ parameters after the control, with brackets around those of type Optional. Options and
// reports all arrive as IDispatch*, so the compiler would not notice two of them swapped; the
// class check in the method would, at run time. The ids are explicit, so the order of the list
// does not matter, but each must stay as clients know it.
const automation::MemberContribution kDataMatrixMethods(
    kVisionControlName,
    {
        Method(318, "ReadDataMatrixBarcode", &ReadDataMatrixBarcode,
               "SourceImage As RkTavoImage, Options As RkTavoDataMatrixOptions, "
               "Barcode2DReport As RkTavoBarcode2DReport, [Regions]",
               "Obsolete. Reads DataMatrix codes."),
        Method(319, "ReadPDF417Barcode", &ReadPDF417Barcode,
               "SourceImage As RkTavoImage, Barcode2DReport As RkTavoBarcode2DReport, [FindMultiple], [Regions]",
               "Reads PDF417 codes."),
        Method(393, "ReadDataMatrixBarcode2", &ReadDataMatrixBarcode2,
               "SourceImage As RkTavoImage, GradingMode As RkTavoDataMatrixGradingModes, "
               "DataMatrixDescriptionOptions As RkTavoDataMatrixDescriptionOptions, "
               "DataMatrixSizeOptions As RkTavoDataMatrixSizeOptions, "
               "DataMatrixSearchOptions As RkTavoDataMatrixSearchOptions, DataMatrixReport As RkTavoDataMatrixReport, "
               "[Regions]",
               "Reads a DataMatrix code."),
        Method(394, "GradeDataMatrixBarcodeAIM", &GradeDataMatrixBarcodeAIM,
               "SourceImage As RkTavoImage, AIMGradeReport As RkTavoAIMGradeReport",
               "Grades the print quality of the DataMatrix code read last with grading."),
        Method(316, "CreateRkTavoDataMatrixOptions", &CreateObjectMethod<OptionsFace>, "",
               "Creates a new RkTavoDataMatrixOptions object.")
            .Returns("RkTavoDataMatrixOptions"),
        Method(317, "CreateRkTavoBarcode2DReport", &CreateObjectMethod<COleRkTavoBarcode2DReport>, "",
               "Creates a new RkTavoBarcode2DReport object.")
            .Returns("RkTavoBarcode2DReport"),
        Method(388, "CreateRkTavoAIMGradeReport", &CreateObjectMethod<GradeFace>, "",
               "Creates a new RkTavoAIMGradeReport object.")
            .Returns("RkTavoAIMGradeReport"),
        Method(389, "CreateRkTavoDataMatrixDescriptionOptions", &CreateObjectMethod<Description>, "",
               "Creates a new RkTavoDataMatrixDescriptionOptions object.")
            .Returns("RkTavoDataMatrixDescriptionOptions"),
        Method(390, "CreateRkTavoDataMatrixSizeOptions", &CreateObjectMethod<SizeFace>, "",
               "Creates a new RkTavoDataMatrixSizeOptions object.")
            .Returns("RkTavoDataMatrixSizeOptions"),
        Method(391, "CreateRkTavoDataMatrixSearchOptions", &CreateObjectMethod<SearchFace>, "",
               "Creates a new RkTavoDataMatrixSearchOptions object.")
            .Returns("RkTavoDataMatrixSearchOptions"),
        Method(392, "CreateRkTavoDataMatrixReport", &CreateObjectMethod<ReportFace>, "",
               "Creates a new RkTavoDataMatrixReport object.")
            .Returns("RkTavoDataMatrixReport"),
    });

}  // namespace
