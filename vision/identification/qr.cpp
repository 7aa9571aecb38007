// The QR code objects: description, size and search options, the report and its data tokens, and the
// reading method, which fails: this system has no QR decoder.
#include <cstddef>
#include <memory>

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
// The record arrives untyped because a RecordLayout holds the same kind of function pointer for
// each record, so the cast is right only while this function is named in the layout of the same
// struct. Polarity and mirrorMode need an explicit value because 0 is a real choice for them (dark
// on bright, as printed). For dimensions and modelType 0 already means any, and they are not
// touched here.
void DescriptionDefaults(void* record) {
    auto* r = static_cast<Priv_QRDescriptionOptions*>(record);
    r->polarity = r->mirrorMode = kTavoAutoDetect;
}
void SizeDefaults(void* record) {
    auto* r = static_cast<Priv_QRSizeOptions*>(record);
    // Sizes are pixels per cell, not of the whole code: with 3 to 7, a 21 x 21 code is expected to
    // measure 63 to 147 pixels a side.
    r->minSize = 3, r->maxSize = 7;
}
void SearchDefaults(void* record) {
    auto* r = static_cast<Priv_QRSearchOptions*>(record);
    // Only fields whose starting value differs from 0 are set. RotationMode and skipLocation are
    // left alone, and 0 there stands for any turn and for a code that still has to be located.
    r->edgeThreshold = 30;
    r->demodulationMode = r->cellSampleSize = r->cellFilterMode = kTavoAutoDetect;
    r->skewDegreesAllowed = 5;
}
void ReportDefaults(void* record) {
    auto* r = static_cast<Priv_QRCodeReport*>(record);
    // These fields say which settings a read used. Left at 0, polarity would claim dark on bright
    // and demodulationMode the histogram, and cellSampleSize would hold a number that its
    // enumeration does not list, so all four start at auto-detect.
    r->polarity = r->demodulationMode = r->cellSampleSize = r->cellFilterMode = kTavoAutoDetect;
}
}  // namespace

// C++ requires an explicit specialization to be declared before any use that would instantiate the
// template, so the LayoutOf functions stand ahead of the classes and of ReadQRCode. Keep that
// order when a record type is added.
template <>
const RecordLayout& LayoutOf<Priv_QRDescriptionOptions>() {
    // The function-local static is built on the first call and the same object is returned from
    // then on, so callers may keep the reference. The empty braces are the list of pointer
    // members: this record has none.
    static const RecordLayout layout{sizeof(Priv_QRDescriptionOptions), {}, &DescriptionDefaults};
    return layout;
}
template <>
const RecordLayout& LayoutOf<Priv_QRSizeOptions>() {
    static const RecordLayout layout{sizeof(Priv_QRSizeOptions), {}, &SizeDefaults};
    return layout;
}
template <>
const RecordLayout& LayoutOf<Priv_QRSearchOptions>() {
    static const RecordLayout layout{sizeof(Priv_QRSearchOptions), {}, &SearchDefaults};
    return layout;
}
template <>
const RecordLayout& LayoutOf<Priv_QRCodeReport>() {
    // A pointer member has to be listed with its offset and the size of one element: data counts
    // in single bytes, boundingPoints in whole TavoPoint structs. Using offsetof keeps the entries
    // right when the struct is reordered, but a new pointer member needs an entry of its own. The
    // last flag is true only for boundingPoints, the member that is handed to clients as an object
    // of its own.
    static const RecordLayout layout{sizeof(Priv_QRCodeReport),
                                     {{offsetof(Priv_QRCodeReport, data), 1, nullptr, false},
                                      {offsetof(Priv_QRCodeReport, boundingPoints), sizeof(TavoPoint), nullptr, true}},
                                     &ReportDefaults};
    return layout;
}
template <>
const RecordLayout& LayoutOf<Priv_QRDataToken>() {
    // Data is the one pointer member of a token, again counted in bytes. No defaults function is
    // passed, unlike in the four layouts above.
    static const RecordLayout layout{sizeof(Priv_QRDataToken), {{offsetof(Priv_QRDataToken, data), 1, nullptr, false}}};
    return layout;
}

// Each line yields a pair of classes, a CRkTavo model that holds the record and a COleRkTavo face
// that automation clients see. The report is not in this list because its model derives from
// CodeWithCorners and its face adds a member for the corners, so that pair is written out below.
RK_RECORD_FACE_CLASSES(QRDescriptionOptions, Priv_QRDescriptionOptions)
RK_RECORD_FACE_CLASSES(QRSizeOptions, Priv_QRSizeOptions)
RK_RECORD_FACE_CLASSES(QRSearchOptions, Priv_QRSearchOptions)
RK_RECORD_FACE_CLASSES(QRDataToken, Priv_QRDataToken)

class CRkTavoQRCodeReport : public CodeWithCorners<Priv_QRCodeReport> {
    RK_DECLARE_CLASS(CRkTavoQRCodeReport)
};
// The constructor gives each face a model of its own, so a report made by a client has a record to
// fill before any read has taken place.
class COleRkTavoQRCodeReport : public COleDisp {
    RK_DECLARE_CLASS(COleRkTavoQRCodeReport)
  public:
    COleRkTavoQRCodeReport() { SetObject(CreateObject<CRkTavoQRCodeReport>()); }
    // The cast is unchecked. It relies on the object set being a CRkTavoQRCodeReport, which is
    // what the constructor stores; giving this face another kind of model would break every
    // accessor built on it.
    CRkTavoQRCodeReport& Model() { return *static_cast<CRkTavoQRCodeReport*>(GetObject(TRUE)); }
    // Corners() is the points model that belongs to the report, and FindOrCreate supplies the face
    // for it. No control and no extra object are passed, so the points are not tied to a
    // particular control here.
    IDispatch* GetBoundingPoints() { return COleRkTavoPoints::FindOrCreate(nullptr, Model().Corners(), nullptr); }
};

class CRkTavoQRDataTokens : public CRkTavoObjects<CRkTavoQRDataToken, CRkTavoVisionObjectArray> {
    RK_DECLARE_CLASS(CRkTavoQRDataTokens)
};
// This is the callback by which the token collection turns a stored model into something a client
// can hold. It fixes the pair of runtime classes, face first and model second, and passes the
// control and the extra object through unchanged.
IDispatch* TokenFace(CRkModelHost* control, CRkObject* model, CRkObject* extra) {
    return COleDisp::FindOrCreate(control, model, RuntimeClassOf<COleRkTavoQRDataToken>(),
                                  RuntimeClassOf<CRkTavoQRDataToken>(), extra);
}
class COleRkTavoQRDataTokens : public COleRkTavoObjects {
    RK_DECLARE_CLASS(COleRkTavoQRDataTokens)
  public:
    COleRkTavoQRDataTokens() {
        // The collection needs both steps: the model that holds the token records, and the wrapper
        // that makes faces for its items. Without the wrapper set here, the collection would not
        // be told to use the QR token classes for them.
        SetObject(NewRecordCollection<CRkTavoQRDataTokens>());
        SetWrapper(&TokenFace);
    }
    // ReadQRCode uses this to get from the client's object to the array that the library is to
    // fill. As with the report, the unchecked cast depends on the model that the constructor
    // stored.
    CRkTavoQRDataTokens& Tokens() { return *static_cast<CRkTavoQRDataTokens*>(GetObject(TRUE)); }
};

// The second argument is the base recorded for the runtime class, and it is not always the direct
// C++ base. The report model names CRkObject although it derives from CodeWithCorners, and the
// token collection names CRkTavoVisionObjectArray although it derives from the CRkTavoObjects
// template. A class declared above with RK_DECLARE_CLASS has its matching line here.
RK_IMPLEMENT_MODEL(CRkTavoQRDescriptionOptions, CRkObject, "CRkTavoQRDescriptionOptions")
RK_IMPLEMENT_MODEL(COleRkTavoQRDescriptionOptions, COleDisp, "COleRkTavoQRDescriptionOptions")
RK_IMPLEMENT_MODEL(CRkTavoQRSizeOptions, CRkObject, "CRkTavoQRSizeOptions")
RK_IMPLEMENT_MODEL(COleRkTavoQRSizeOptions, COleDisp, "COleRkTavoQRSizeOptions")
RK_IMPLEMENT_MODEL(CRkTavoQRSearchOptions, CRkObject, "CRkTavoQRSearchOptions")
RK_IMPLEMENT_MODEL(COleRkTavoQRSearchOptions, COleDisp, "COleRkTavoQRSearchOptions")
RK_IMPLEMENT_MODEL(CRkTavoQRDataToken, CRkObject, "CRkTavoQRDataToken")
RK_IMPLEMENT_MODEL(COleRkTavoQRDataToken, COleDisp, "COleRkTavoQRDataToken")
RK_IMPLEMENT_MODEL(CRkTavoQRCodeReport, CRkObject, "CRkTavoQRCodeReport")
RK_IMPLEMENT_MODEL(COleRkTavoQRCodeReport, COleDisp, "COleRkTavoQRCodeReport")
RK_IMPLEMENT_MODEL(CRkTavoQRDataTokens, CRkTavoVisionObjectArray, "CRkTavoQRDataTokens")
RK_IMPLEMENT_MODEL(COleRkTavoQRDataTokens, COleRkTavoObjects, "COleRkTavoQRDataTokens")

namespace {

using automation::Guid;
using automation::Method;
using automation::Property;
using automation::ReadOnly;

// The method works in three stages: turn the automation arguments into records, make the library
// call inside a block that limits how long the records are held open, then bring the report's
// objects up to date and deal with the status. Reserved goes to the library without a check here;
// the type library declares it as RkTavoQRGradingModes, whose one value is 0.
long ReadQRCode(CTavoVisionCtrl& vision, IDispatch* sourceImage, long reserved, IDispatch* description, IDispatch* size,
                IDispatch* search, IDispatch* reportArgument, Optional tokenized, Optional regions) {
    // Source has to live until the library call is over, because the image pointer used there is
    // obtained from it.
    RkTavoBufferPtr source(sourceImage);
    const TavoImage* from = source.OpenForReading();
    // The conversions return references, so a failure cannot come back as null and has to leave
    // the method some other way. They run before any library work, and their order decides which
    // argument is complained about first: with both the search and the size object wrong, the
    // search object is met first.
    auto& searchOptions = RecordArgument<COleRkTavoQRSearchOptions>(search, "RkTavoQRSearchOptions");
    auto& sizeOptions = RecordArgument<COleRkTavoQRSizeOptions>(size, "RkTavoQRSizeOptions");
    auto& descriptionOptions =
        RecordArgument<COleRkTavoQRDescriptionOptions>(description, "RkTavoQRDescriptionOptions");
    auto& report = RecordArgument<COleRkTavoQRCodeReport>(reportArgument, "RkTavoQRCodeReport");
    // Null from here on means that the caller left out TokenizedData; the block below tests it to
    // choose the array for the library.
    CRkTavoQRDataTokens* tokens = nullptr;
    // An argument that was given must be a token collection. The static_cast is valid only because
    // ObjectFromVariantArg is told which runtime class to ask for, so the class named there and
    // the type of the cast have to change together.
    if (!tokenized.IsMissing())
        tokens = &static_cast<COleRkTavoQRDataTokens*>(ObjectFromVariantArg(tokenized.Get(),
                                                                            RuntimeClassOf<COleRkTavoQRDataTokens>(),
                                                                            "RkTavoQRDataTokens", TRUE))
                      ->Tokens();
    // The array is built from the same token layout as the caller's collection, so the library
    // gets a handle to records of the right shape in either case and the call needs no second
    // form.
    LocalLibraryArray discarded(&LayoutOf<Priv_QRDataToken>());  // the tokens when the caller wants none
    CallRegions roi(regions);
    long status = 0;
    {
        // Declared outside the if so that the access lasts through the library call; inside it,
        // the handle would outlive the object it came from. It is a pointer because the access is
        // opened only when there is a collection to open.
        std::unique_ptr<ArrayDataAccess> tokenAccess;
        TavoHandle* tokenHandle = discarded.Get();
        if (tokens) {
            tokenAccess = std::make_unique<ArrayDataAccess>(tokens);
            // A missing handle stops the method here, before the report is opened and before the
            // library is called.
            if (!tokenAccess->Get()) RaiseCantAccessItem();
            tokenHandle = tokenAccess->Get();
        }
        // Opened last and therefore closed first: at the end of the block the report access is
        // destroyed before the token access. The report receives its results through this pointer,
        // whereas the option records are passed directly by address.
        StructDataAccess<Priv_QRCodeReport> access(&report);
        // The status is only stored here. Acting on it after the block means that both accesses
        // are closed before HandleError runs.
        status =
            CallStatus(tavoPrivReadQRCode(from, roi.roi, static_cast<int32_t>(reserved), &descriptionOptions.Data(),
                                          &sizeOptions.Data(), &searchOptions.Data(), tokenHandle, access.Get()));
    }
    // This must follow the block, when the record is no longer held open. It also comes before the
    // status is looked at, so the report's sub-objects are brought into line with its record after
    // a failed read as well.
    report.AttachSubObjects();
    // Success returns 0. Any other status goes through the control's own error handling, and what
    // that returns becomes the result of the method.
    return status ? vision.HandleError(status) : 0;
}

using code_fields::GetLongFlag;
using code_fields::SetLongFlag;

using DescriptionFace = COleRkTavoQRDescriptionOptions;
using SizeFace = COleRkTavoQRSizeOptions;
using SearchFace = COleRkTavoQRSearchOptions;
using ReportFace = COleRkTavoQRCodeReport;
using TokenFaceClass = COleRkTavoQRDataToken;
using D = Priv_QRDescriptionOptions;
using S = Priv_QRSearchOptions;
using R = Priv_QRCodeReport;

// Each value is the number of cells itself. Micro QR codes run from 11 to 17 in steps of 2; the
// larger ones follow 17 + 4 x version, so version 1 has 21 cells, version 7 has 45 and version 40
// has 177. Here 0 can stand for auto-detect because no code has that size.
const automation::Enumeration kDimensions(
    "RkTavoQRDimensions",
    {{"rktavoQRDimensionsAutoDetect", 0, "Any size."},       {"rktavoQRDimensions11x11", 11, "11 x 11 cells."},
     {"rktavoQRDimensions13x13", 13, "13 x 13 cells."},      {"rktavoQRDimensions15x15", 15, "15 x 15 cells."},
     {"rktavoQRDimensions17x17", 17, "17 x 17 cells."},      {"rktavoQRDimensions21x21", 21, "21 x 21 cells."},
     {"rktavoQRDimensions25x25", 25, "25 x 25 cells."},      {"rktavoQRDimensions29x29", 29, "29 x 29 cells."},
     {"rktavoQRDimensions33x33", 33, "33 x 33 cells."},      {"rktavoQRDimensions37x37", 37, "37 x 37 cells."},
     {"rktavoQRDimensions41x41", 41, "41 x 41 cells."},      {"rktavoQRDimensions45x45", 45, "45 x 45 cells."},
     {"rktavoQRDimensions49x49", 49, "49 x 49 cells."},      {"rktavoQRDimensions53x53", 53, "53 x 53 cells."},
     {"rktavoQRDimensions57x57", 57, "57 x 57 cells."},      {"rktavoQRDimensions61x61", 61, "61 x 61 cells."},
     {"rktavoQRDimensions65x65", 65, "65 x 65 cells."},      {"rktavoQRDimensions69x69", 69, "69 x 69 cells."},
     {"rktavoQRDimensions73x73", 73, "73 x 73 cells."},      {"rktavoQRDimensions77x77", 77, "77 x 77 cells."},
     {"rktavoQRDimensions81x81", 81, "81 x 81 cells."},      {"rktavoQRDimensions85x85", 85, "85 x 85 cells."},
     {"rktavoQRDimensions89x89", 89, "89 x 89 cells."},      {"rktavoQRDimensions93x93", 93, "93 x 93 cells."},
     {"rktavoQRDimensions97x97", 97, "97 x 97 cells."},      {"rktavoQRDimensions101x101", 101, "101 x 101 cells."},
     {"rktavoQRDimensions105x105", 105, "105 x 105 cells."}, {"rktavoQRDimensions109x109", 109, "109 x 109 cells."},
     {"rktavoQRDimensions113x113", 113, "113 x 113 cells."}, {"rktavoQRDimensions117x117", 117, "117 x 117 cells."},
     {"rktavoQRDimensions121x121", 121, "121 x 121 cells."}, {"rktavoQRDimensions125x125", 125, "125 x 125 cells."},
     {"rktavoQRDimensions129x129", 129, "129 x 129 cells."}, {"rktavoQRDimensions133x133", 133, "133 x 133 cells."},
     {"rktavoQRDimensions137x137", 137, "137 x 137 cells."}, {"rktavoQRDimensions141x141", 141, "141 x 141 cells."},
     {"rktavoQRDimensions145x145", 145, "145 x 145 cells."}, {"rktavoQRDimensions149x149", 149, "149 x 149 cells."},
     {"rktavoQRDimensions153x153", 153, "153 x 153 cells."}, {"rktavoQRDimensions157x157", 157, "157 x 157 cells."},
     {"rktavoQRDimensions161x161", 161, "161 x 161 cells."}, {"rktavoQRDimensions165x165", 165, "165 x 165 cells."},
     {"rktavoQRDimensions169x169", 169, "169 x 169 cells."}, {"rktavoQRDimensions173x173", 173, "173 x 173 cells."},
     {"rktavoQRDimensions177x177", 177, "177 x 177 cells."}},
    "Cells a side of a QR code.");
// Auto-detect is -2 because 0 and 1 are real polarities. Dimensions and model types use 0 for it
// instead, so the two conventions must not be mixed when a default is set.
const automation::Enumeration kQRPolarities("RkTavoQRPolarities",
                                            {{"rktavoQRPolarityAutoDetect", -2, "Either polarity."},
                                             {"rktavoQRPolarityBlackOnWhite", 0, "Dark data on a bright background."},
                                             {"rktavoQRPolarityWhiteOnBlack", 1, "Bright data on a dark background."}},
                                            "Dark cells on a bright ground, or the other way round.");
const automation::Enumeration kQRMirrorModes("RkTavoQRMirrorModes",
                                             {{"rktavoQRMirrorModeAutoDetect", -2, "Either way."},
                                              {"rktavoQRMirrorModeNormal", 0, "As printed."},
                                              {"rktavoQRMirrorModeMirrored", 1, "Mirrored."}},
                                             "Whether the code is seen mirrored.");
// These values are not the model numbers: Model 1 is 2 and Model 2 is 3, since 0 is taken by
// auto-detect and 1 by Micro QR.
const automation::Enumeration kQRModelTypes("RkTavoQRModelTypes",
                                            {{"rktavoQRModelTypeAutoDetect", 0, "Any model."},
                                             {"rktavoQRModelTypeMicro", 1, "Micro QR."},
                                             {"rktavoQRModelTypeModel1", 2, "QR Model 1."},
                                             {"rktavoQRModelTypeModel2", 3, "QR Model 2."}},
                                            "Kinds of QR code.");
// There is no auto-detect member because a stream mode is only reported, for the whole code or for
// one token, and is not among the options of a search.
const automation::Enumeration kQRStreamModes("RkTavoQRStreamModes",
                                             {{"rktavoQRModeNumeric", 0, "Numeric data."},
                                              {"rktavoQRModeAlphanumeric", 1, "Alphanumeric data."},
                                              {"rktavoQRModeBytes", 2, "Bytes."},
                                              {"rktavoQRModeEAN128Token", 3, "The mark of GS1 (EAN-128) data."},
                                              {"rktavoQRModeEAN128Data", 4, "Data in GS1 (EAN-128) form."},
                                              {"rktavoQRModeECI", 5,
                                               "An extended channel interpretation; its number is the mode data."},
                                              {"rktavoQRModeKanji", 6, "Kanji."}},
                                             "Modes of the data of a QR code.");
const automation::Enumeration kQRDemodulations(
    "RkTavoQRDemodulationModes",
    {{"rktavoQRDemodulationModeAutoDetect", -2, "The reader chooses."},
     {"rktavoQRDemodulationModeHistogram", 0, "One threshold from the histogram of the code."},
     {"rktavoQRDemodulationModeLocalContrast", 1, "Each cell against its neighbourhood."},
     {"rktavoQRDemodulationModeCombined", 2, "Histogram and local contrast together."},
     {"rktavoQRDemodulationModeAll", 3, "Each mode in turn."}},
    "How cells are told dark from bright.");
// From 1 up, the value is the side of the sampled square, so the work grows with its square: 3
// samples 9 pixels in each cell and 7 samples 49.
const automation::Enumeration kQRSampleSizes(
    "RkTavoQRCellSampleSizes",
    {{"rktavoQRCellSampleSizeAutoDetect", -2, "The reader chooses."},
     {"rktavoQRCellSampleSize1x1", 1, "One pixel at the centre of each cell."},
     {"rktavoQRCellSampleSize2x2", 2, "2 x 2 pixels at the centre of each cell."},
     {"rktavoQRCellSampleSize3x3", 3, "3 x 3 pixels at the centre of each cell."},
     {"rktavoQRCellSampleSize4x4", 4, "4 x 4 pixels at the centre of each cell."},
     {"rktavoQRCellSampleSize5x5", 5, "5 x 5 pixels at the centre of each cell."},
     {"rktavoQRCellSampleSize6x6", 6, "6 x 6 pixels at the centre of each cell."},
     {"rktavoQRCellSampleSize7x7", 7, "7 x 7 pixels at the centre of each cell."}},
    "Pixels sampled in each cell.");
// The values leave a gap: 7 is not listed and the last member is 8. The bounds of the
// CellFilterMode properties therefore end at 8, although the list has nine members including
// auto-detect.
const automation::Enumeration kQRCellFilters(
    "RkTavoQRCellFilterModes",
    {{"rktavoQRCellFilterModeAutoDetect", -2, "The reader chooses."},
     {"rktavoQRCellFilterModeAverage", 0, "The mean of the samples."},
     {"rktavoQRCellFilterModeMedian", 1, "The median of the samples."},
     {"rktavoQRCellFilterModeCentralAverage", 2, "The mean of the samples nearest the centre."},
     {"rktavoQRCellFilterModeHighAverage", 3, "The mean of the brighter samples."},
     {"rktavoQRCellFilterModeLowAverage", 4, "The mean of the darker samples."},
     {"rktavoQRCellFilterModeVeryHighAverage", 5, "The mean of the brightest samples."},
     {"rktavoQRCellFilterModeVeryLowAverage", 6, "The mean of the darkest samples."},
     {"rktavoQRCellFilterModeAll", 8, "Each filter in turn."}},
    "How the samples of a cell make its value.");
// For the fixed turns the middle angle is 90 x (value - 1), with 5 degrees either way: value 3
// gives 180 and covers 175 to 185.
const automation::Enumeration kQRRotationModes("RkTavoQRRotationModes",
                                               {{"rktavoQRRotationModeUnlimited", 0, "Any turn."},
                                                {"rktavoQRRotationMode0Degrees", 1, "Within 5 degrees of upright."},
                                                {"rktavoQRRotationMode90Degrees", 2, "85 to 95 degrees."},
                                                {"rktavoQRRotationMode180Degrees", 3, "175 to 185 degrees."},
                                                {"rktavoQRRotationMode270Degrees", 4, "265 to 275 degrees."}},
                                               "The turns of the code that are looked for.");
// It exists to give the Reserved argument of ReadQRCode a named type in the type library.
const automation::Enumeration kQRGradingModes("RkTavoQRGradingModes", {{"rktavoQRGradingModeNone", 0, "No grading."}},
                                              "Grading of QR codes: none.");

// Clients bind to the class and interface identifiers and to the numbers 1 to 4, so these must
// stay as they are once programs have been built against them; the order of the lines matters less
// than the numbers. RecordEnum is given the lowest and highest value of its enumeration, so a new
// member outside them needs the bounds moved too. Returns supplies the enumeration's name in place
// of a plain long.
const automation::AutomationClass kDescriptionClass = automation::Creatable<DescriptionFace>(
    "RkTavoQRDescriptionOptions",
    {.clsid = Guid(0x2CBBBDE5, 0xAA4A, 0x4069, 0xA7517260793C7D71ull),
     .iid = Guid(0x099C8DA6, 0xE7CC, 0x469F, 0x8BB4B831BC30039Bull),
     .help = "What a QR code looks like."},
    {
        RecordEnum<DescriptionFace, &D::dimensions, 0, 177, long>(1, "Dimensions", "Cells a side; 0 for any.")
            .Returns("RkTavoQRDimensions"),
        RecordEnum<DescriptionFace, &D::polarity, -2, 1, long>(2, "Polarity", "Dark on bright or bright on dark.")
            .Returns("RkTavoQRPolarities"),
        RecordEnum<DescriptionFace, &D::mirrorMode, -2, 1, long>(3, "MirrorMode", "Whether the code is mirrored.")
            .Returns("RkTavoQRMirrorModes"),
        RecordEnum<DescriptionFace, &D::modelType, 0, 3, long>(4, "ModelType", "The kind of QR code.")
            .Returns("RkTavoQRModelTypes"),
    });

// Neither property is given an upper bound, as a cell size is a plain pixel count and not a choice
// from a list.
const automation::AutomationClass kSizeClass = automation::Creatable<SizeFace>(
    "RkTavoQRSizeOptions",
    {.clsid = Guid(0x574DF87B, 0x96CC, 0x4EB0, 0xBBBE0E9B1F1FF8EDull),
     .iid = Guid(0xF8C3F338, 0x7572, 0x4070, 0x87ABAAF3AB0E760Bull),
     .help = "How large a cell of a QR code is in the image."},
    {
        RecordNonNegative<SizeFace, &Priv_QRSizeOptions::minSize>(1, "MinSize", "Least cell size in pixels."),
        RecordNonNegative<SizeFace, &Priv_QRSizeOptions::maxSize>(2, "MaxSize", "Greatest cell size in pixels."),
    });

// The mode properties start at -2 so that a client can set auto-detect again after choosing a
// fixed value, whereas RotationMode starts at 0, its own value for any turn. The edge threshold
// and the skew are plain amounts, bounded only from below.
const automation::AutomationClass kSearchClass = automation::Creatable<SearchFace>(
    "RkTavoQRSearchOptions",
    {.clsid = Guid(0x447C2C3F, 0x77B2, 0x4B31, 0xBD088CA04BB442B9ull),
     .iid = Guid(0x1AAAB45C, 0x6DA3, 0x4F36, 0x9E801AEA507393ECull),
     .help = "How a QR code is searched and sampled."},
    {
        RecordEnum<SearchFace, &S::rotationMode, 0, 4, long>(1, "RotationMode", "The turns looked for.")
            .Returns("RkTavoQRRotationModes"),
        RecordBool<SearchFace, &S::skipLocation>(2, "SkipLocation", "The code fills the image."),
        RecordNonNegative<SearchFace, &S::edgeThreshold>(3, "EdgeThreshold", "Least contrast of a cell edge."),
        RecordEnum<SearchFace, &S::demodulationMode, -2, 3, long>(4, "DemodulationMode", "How cells are told apart.")
            .Returns("RkTavoQRDemodulationModes"),
        RecordEnum<SearchFace, &S::cellSampleSize, -2, 7, long>(5, "CellSampleSize", "Pixels sampled a cell.")
            .Returns("RkTavoQRCellSampleSizes"),
        RecordEnum<SearchFace, &S::cellFilterMode, -2, 8, long>(6, "CellFilterMode", "How samples make a value.")
            .Returns("RkTavoQRCellFilterModes"),
        RecordNonNegative<SearchFace, &S::skewDegreesAllowed>(7, "SkewDegreesAllowed",
                                                              "How far the code may be from square."),
    });

// Polarity, demodulation, sample size and filter have the same bounds and enumerations as in the
// options, so a client can copy what a successful read reports into the options of the next one.
// Mirrored goes through the long flag accessors and not through RecordBool. The application
// identifier and the ECI designator use RecordField, which is given no range. BoundingPoints is
// read-only because it hands out an object that belongs to the report.
const automation::AutomationClass kReportClass = automation::Creatable<ReportFace>(
    "RkTavoQRCodeReport",
    {.clsid = Guid(0x26A963E0, 0x5DFD, 0x49BF, 0x8B149692EE5CFC18ull),
     .iid = Guid(0xAF4160EC, 0x964C, 0x431B, 0x85B6E37FD0A584A0ull),
     .help = "The QR code that a read found."},
    {
        RecordBool<ReportFace, &R::found>(1, "Found", "Whether a code was read."),
        RecordText<ReportFace, &R::data>(2, "Data", "The data read."),
        ReadOnly(3, "BoundingPoints", &ReportFace::GetBoundingPoints, "", "The corners of the code.")
            .Returns("RkTavoPoints"),
        RecordNonNegative<ReportFace, &R::numErrorsCorrected>(4, "NumErrorsCorrected", "Codewords corrected."),
        RecordEnum<ReportFace, &R::dimensions, 0, 177, long>(5, "Dimensions", "Cells a side.")
            .Returns("RkTavoQRDimensions"),
        RecordNonNegative<ReportFace, &R::version>(6, "Version", "The version of the code."),
        RecordEnum<ReportFace, &R::modelType, 0, 3, long>(7, "ModelType", "The kind of QR code.")
            .Returns("RkTavoQRModelTypes"),
        RecordEnum<ReportFace, &R::streamMode, 0, 6, long>(8, "StreamMode", "The mode of the data.")
            .Returns("RkTavoQRStreamModes"),
        RecordEnum<ReportFace, &R::polarity, -2, 1, long>(9, "Polarity", "Polarity found.")
            .Returns("RkTavoQRPolarities"),
        Property(10, "Mirrored", &GetLongFlag<ReportFace, &R::mirrored>, &SetLongFlag<ReportFace, &R::mirrored>, "",
                 "The code was seen mirrored."),
        RecordNonNegative<ReportFace, &R::appendStreamPosition>(11, "AppendStreamPosition",
                                                                "Place of the code in a structured append."),
        RecordNonNegative<ReportFace, &R::appendStreamSize>(12, "AppendStreamSize", "Codes of the structured append."),
        RecordField<ReportFace, &R::firstEAN128ApplicationID>(13, "FirstEAN128ApplicationID",
                                                              "The first EAN-128 application identifier."),
        RecordField<ReportFace, &R::firstECILanguageID>(14, "FirstECILanguageID", "The first ECI designator."),
        RecordNonNegative<ReportFace, &R::appendStreamID>(15, "AppendStreamID", "Parity of the structured append."),
        RecordNonNegative<ReportFace, &R::minEdgeStrength>(16, "MinEdgeStrength", "Weakest cell edge."),
        RecordEnum<ReportFace, &R::demodulationMode, -2, 3, long>(17, "DemodulationMode", "Demodulation used.")
            .Returns("RkTavoQRDemodulationModes"),
        RecordEnum<ReportFace, &R::cellSampleSize, -2, 7, long>(18, "CellSampleSize", "Sample size used.")
            .Returns("RkTavoQRCellSampleSizes"),
        RecordEnum<ReportFace, &R::cellFilterMode, -2, 8, long>(19, "CellFilterMode", "Cell filter used.")
            .Returns("RkTavoQRCellFilterModes"),
    });

// This is the one class here marked as not creatable: a client reaches tokens through the
// collection, whose Item returns this type. ModeData has to be read together with StreamMode; with
// mode 5, for example, it is the number of the extended channel interpretation.
const automation::AutomationClass kTokenClass = automation::Creatable<TokenFaceClass>(
    "RkTavoQRDataToken",
    {.clsid = Guid(0x59819537, 0x4FD2, 0x454E, 0x97438E5D12ECA354ull),
     .iid = Guid(0xD51B5F35, 0x1AB4, 0x4D3B, 0xB7E28DC57D0123D1ull),
     .help = "One piece of the data of a QR code in one mode.",
     .coclass = automation::Coclass::NotCreatable,
     .threadingModel = false},
    {
        RecordEnum<TokenFaceClass, &Priv_QRDataToken::streamMode, 0, 6, long>(1, "StreamMode", "The mode.")
            .Returns("RkTavoQRStreamModes"),
        RecordNonNegative<TokenFaceClass, &Priv_QRDataToken::modeData>(2, "ModeData", "What the mode carries."),
        RecordText<TokenFaceClass, &Priv_QRDataToken::data>(3, "Data", "The data of the token."),
    });

// Item is listed again, although the general collection already implements it, so that its return
// type can be the QR token. DISPID_VALUE makes it the default member, so tokens(i) and
// tokens.Item(i) are the same call in Visual Basic. The remaining members come from
// kTavoObjectsClass, passed last as the base.
const automation::AutomationClass kTokensClass = automation::Creatable<COleRkTavoQRDataTokens>(
    "RkTavoQRDataTokens",
    {.clsid = Guid(0x6F78A6D0, 0x02D8, 0x4EE4, 0x8E2484120B156B90ull),
     .iid = Guid(0x0BB043FB, 0x8487, 0x409C, 0x8A701F54DD5FE073ull),
     .help = "The data tokens of a QR code."},
    {
        Method(DISPID_VALUE, "Item", &COleCollection::Item, "Item", "Returns the specified object from the collection.")
            .Returns("RkTavoQRDataToken"),
    },
    &kTavoObjectsClass);

// These members are added to the vision control under its name. The parameter text of ReadQRCode
// must keep the order of the C++ parameters after the control, eight in all, and the two in square
// brackets are those taken as Optional. The numbers 412 to 417 are what compiled clients call by,
// so a method may move in this list but must keep its number.
const automation::MemberContribution kQRMethods(
    kVisionControlName,
    {
        Method(417, "ReadQRCode", &ReadQRCode,
               "SourceImage As RkTavoImage, Reserved As RkTavoQRGradingModes, "
               "QRDescriptionOptions As RkTavoQRDescriptionOptions, QRSizeOptions As RkTavoQRSizeOptions, "
               "QRSearchOptions As RkTavoQRSearchOptions, QRBarcodeReport As RkTavoQRCodeReport, [TokenizedData], "
               "[Regions]",
               "Reads a QR code."),
        Method(412, "CreateRkTavoQRSizeOptions", &CreateObjectMethod<SizeFace>, "",
               "Creates a new RkTavoQRSizeOptions object.")
            .Returns("RkTavoQRSizeOptions"),
        Method(413, "CreateRkTavoQRDescriptionOptions", &CreateObjectMethod<DescriptionFace>, "",
               "Creates a new RkTavoQRDescriptionOptions object.")
            .Returns("RkTavoQRDescriptionOptions"),
        Method(414, "CreateRkTavoQRSearchOptions", &CreateObjectMethod<SearchFace>, "",
               "Creates a new RkTavoQRSearchOptions object.")
            .Returns("RkTavoQRSearchOptions"),
        Method(415, "CreateRkTavoQRCodeReport", &CreateObjectMethod<ReportFace>, "",
               "Creates a new RkTavoQRCodeReport object.")
            .Returns("RkTavoQRCodeReport"),
        Method(416, "CreateRkTavoQRDataTokens", &CreateObjectMethod<COleRkTavoQRDataTokens>, "",
               "Creates a new RkTavoQRDataTokens object.")
            .Returns("RkTavoQRDataTokens"),
    });

}  // namespace
