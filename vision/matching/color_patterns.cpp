/*
 * Lets automation clients learn colour templates and search images for them. A client creates an
 * options object through the control and sets its properties, which stand for fields of a library
 * record. LearnColorPattern and MatchColorPattern then hand that record to the vision library, and
 * the status goes to the control's Finish or to MatchIntoReport. The child objects for ignored
 * spectra and angle ranges view parts of their parent's record, so they have to be cut loose
 * before that record goes. The tables at the end publish the enumerations, classes and methods to
 * clients.
 */
#include "vision/matching/color_patterns.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "framework/automation/variant.h"
#include "framework/errors/errors.h"
#include "vision/analysis/color_information.h"
#include "vision/core/binding/vision_library.h"
#include "vision/core/control/create_method.h"
#include "vision/core/control/method_frame.h"
#include "vision/core/errors/vision_errors.h"
#include "vision/core/records/record_fields.h"

using automation::Guid;
using automation::Method;
using automation::ReadOnly;

RK_IMPLEMENT_MODEL(CRkTavoIgnoreColorSpectra, CRkObject, "CRkTavoIgnoreColorSpectra")
RK_IMPLEMENT_MODEL(CRkTavoLearnColorPatternOptions, CRkObject, "CRkTavoLearnColorPatternOptions")
RK_IMPLEMENT_MODEL(CRkTavoMatchColorPatternOptions, CRkObject, "CRkTavoMatchColorPatternOptions")
RK_IMPLEMENT_MODEL(COleRkTavoIgnoreColorSpectra, COleDisp, "COleRkTavoIgnoreColorSpectra")
RK_IMPLEMENT_MODEL(COleRkTavoLearnColorPatternOptions, COleDisp, "COleRkTavoLearnColorPatternOptions")
RK_IMPLEMENT_MODEL(COleRkTavoMatchColorPatternOptions, COleDisp, "COleRkTavoMatchColorPatternOptions")

// ---- Records ----

// The wrapper's array is made with the record; whoever owns the record disposes it (the layouts
// know library arrays, not two-dimensional ones).
namespace {
void WrapperDefaults(void* record) { tavoPrivArray2DInit(static_cast<Priv_Array2DWrapper*>(record)); }
// The embedded ignoreSpectra must be a valid empty array before the options' constructor points
// its child at it, so it is initialised together with the record. Fields not named here, such as
// featureMode, keep what the record was created with.
void LearnColorDefaults(void* record) {
    auto* r = static_cast<Priv_LearnColorPatternOptions*>(record);
    r->learnMode = kTavoLearnShiftInformation;
    r->saturationThreshold = 80;
    tavoPrivArray2DInit(&r->ignoreSpectra);
}
// Scores and weights count out of 1000: a weight of 500 gives colour half of a match's score, and
// a minimum of 800 drops weaker matches. One match is returned unless the client asks for more.
void MatchColorDefaults(void* record) {
    auto* r = static_cast<Priv_MatchColorPatternOptions*>(record);
    r->matchMode = kTavoMatchShiftInvariant;
    r->searchStrategy = kTavoConservativeSearch;
    r->colorScoreWeight = 500.0f;
    r->minimumMatchScore = 800.0f;
    r->numMatchesRequested = 1;
}
}  // namespace

// The empty field list means that the layout does nothing for the wrapper's array; the classes
// below dispose it themselves.
template <>
const RecordLayout& LayoutOf<Priv_Array2DWrapper>() {
    // A static inside the function is built on the first call, so the layout is ready even for a
    // record made while namespace-scope objects are still being constructed.
    static const RecordLayout layout{sizeof(Priv_Array2DWrapper), {}, &WrapperDefaults};
    return layout;
}
template <>
const RecordLayout& LayoutOf<Priv_LearnColorPatternOptions>() {
    static const RecordLayout layout{sizeof(Priv_LearnColorPatternOptions), {}, &LearnColorDefaults};
    return layout;
}
template <>
const RecordLayout& LayoutOf<Priv_MatchColorPatternOptions>() {
    // Unlike the spectra, angleRanges is a library array, so it is described here by offset and
    // element size, and the destructor of the matching options has no array to dispose.
    static const RecordLayout layout{
        sizeof(Priv_MatchColorPatternOptions),
        {{offsetof(Priv_MatchColorPatternOptions, angleRanges), sizeof(TavoRange), nullptr, true}},
        &MatchColorDefaults};
    return layout;
}

// ---- Ignored spectra ----

CRkTavoIgnoreColorSpectra::~CRkTavoIgnoreColorSpectra() { DisposeOwn(); }

// Acts only if the record is this object's own. As a child the object views its parent's wrapper;
// disposing that here would leave the parent with a dead array, which it would dispose a second
// time.
void CRkTavoIgnoreColorSpectra::DisposeOwn() {
    if (OwnsData() && GetData()) tavoPrivArray2DDispose(GetData());
}

// The old array has to go first: once the base class has taken the new wrapper, GetData no longer
// leads to the old one and its array would leak. A new child loses its own empty array this way
// when the learning options attach it.
void CRkTavoIgnoreColorSpectra::AttachData(Priv_Array2DWrapper* wrapper) {
    DisposeOwn();
    CRkTavoObject::AttachData(wrapper);
}

// A new last row. A wider array pads the spectrum with zeros; a wider spectrum widens every row, the
// cells past the old rows' values 0. A failed resize leaves the array as it was.
void CRkTavoIgnoreColorSpectra::AddColorInformation(const Priv_ColorInformation& information) {
    Priv_Array2D* rows = Data().array;
    if (!rows || !information.spectrum) RaiseCantAccessItem();
    int32_t count = 0, width = 0, values = 0;
    tavoPrivArray2DGetSize(rows, &count, &width);
    tavoPrivHandleGetCount(information.spectrum, &values);
    // The common width never shrinks. Two rows of 3 and a spectrum of 5 values give 3 rows of 5,
    // and the new row starts at cell 2 * 5 = 10. Two rows of 5 and a spectrum of 3 values also
    // give 3 rows of 5, with cells 10 to 12 written and 13 and 14 left as padding.
    width = std::max(width, values);
    if (!tavoPrivArray2DResize(rows, sizeof(double), count + 1, width)) RaiseLastVisionError();
    void* spectrum = nullptr;
    void* cells = nullptr;
    tavoPrivHandleAccessData(information.spectrum, &spectrum);
    // The cell pointer is fetched after the resize, because growing the array may move its storage
    // and an earlier pointer could dangle.
    tavoPrivArray2DGetData(rows, &cells);
    // An empty spectrum copies nothing, yet its row has already been added. The row offset is
    // multiplied as size_t rather than as a signed 32-bit int.
    if (values > 0 && spectrum && cells)
        std::copy_n(static_cast<const double*>(spectrum), values,
                    static_cast<double*>(cells) + static_cast<size_t>(count) * width);
}

void CRkTavoIgnoreColorSpectra::Empty() {
    Priv_Array2D* rows = Data().array;
    if (!rows) RaiseCantAccessItem();
    // Both calls work on the existing array object, so the wrapper's pointer stays the same, and a
    // parent that shares the wrapper sees the emptied array too.
    tavoPrivArray2DRelease(rows);
    tavoPrivArray2DReset(rows);
}

void COleRkTavoIgnoreColorSpectra::AddColorInformation(IDispatch* information) {
    auto* face = static_cast<COleRkTavoColorInformation*>(ObjectFromDispatchArg(
        information, RuntimeClassOf<COleRkTavoColorInformation>(), "RkTavoColorInformation", TRUE));
    // The argument is resolved before this object's own model is fetched, so a wrong argument is
    // reported first. The model copies the spectrum's values, so the colour information need not
    // outlive the call.
    CRkTavoIgnoreColorSpectra& spectra = Model();
    spectra.AddColorInformation(face->Data());
}

// ---- The options ----

CRkTavoLearnColorPatternOptions::CRkTavoLearnColorPatternOptions()
    : m_spectra(CreateObject<CRkTavoIgnoreColorSpectra>()) {
    // From here on the child is a view of the array embedded in this record. A spectrum added
    // through the child is therefore seen by tavoPrivLearnColorPattern without any copying back.
    m_spectra->AttachData(&Data().ignoreSpectra);
}

// The child is cut loose before the record goes, so that a face a client still holds finds nothing.
CRkTavoLearnColorPatternOptions::~CRkTavoLearnColorPatternOptions() {
    m_spectra->Detach();
    m_spectra->Release();
    // The array is disposed while the record still exists; the base class destructor, which runs
    // afterwards, does not know about this array.
    if (OwnsData() && GetData()) tavoPrivArray2DDispose(&GetData()->ignoreSpectra);
}

IDispatch* COleRkTavoLearnColorPatternOptions::GetIgnoreColorSpectra() {
    return COleDisp::FindOrCreate(nullptr, Model().Spectra(), RuntimeClassOf<COleRkTavoIgnoreColorSpectra>(),
                                  RuntimeClassOf<CRkTavoIgnoreColorSpectra>(), nullptr);
}

CRkTavoMatchColorPatternOptions::CRkTavoMatchColorPatternOptions() : m_ranges(NewRecordCollection<CRkTavoRanges>()) {
    m_ranges->AttachData(Data().angleRanges);
}

CRkTavoMatchColorPatternOptions::~CRkTavoMatchColorPatternOptions() {
    // A collection is cut loose by attaching null. This comes before Release, which gives up only
    // this object's reference and may leave the collection alive in a client's hands.
    m_ranges->AttachData(nullptr);
    m_ranges->Release();
}

// ---- Methods ----

namespace {

long LearnColorPattern(CTavoVisionCtrl& vision, IDispatch* pattern, IDispatch* options) {
    // The reference leads into the options object and is no copy, so it relies on the caller
    // keeping that object alive during the call, as COM asks for arguments passed in.
    const Priv_LearnColorPatternOptions& record =
        static_cast<COleRkTavoLearnColorPatternOptions*>(
            ObjectFromDispatchArg(options, RuntimeClassOf<COleRkTavoLearnColorPatternOptions>(),
                                  "RkTavoLearnColorPatternOptions", TRUE))
            ->Model()
            .Data();
    RkTavoBufferPtr image(pattern);
    // The image is not const: what is learned goes into the pattern image itself, which
    // MatchColorPattern later takes as its template.
    TavoImage* learned = image.OpenForLearning();
    return vision.Finish(tavoPrivLearnColorPattern(learned, &record));
}

long MatchColorPattern(CTavoVisionCtrl& vision, IDispatch* searchImage, IDispatch* pattern, IDispatch* options,
                       IDispatch* report, Optional searchRectangle) {
    const Priv_MatchColorPatternOptions& record =
        static_cast<COleRkTavoMatchColorPatternOptions*>(
            ObjectFromDispatchArg(options, RuntimeClassOf<COleRkTavoMatchColorPatternOptions>(),
                                  "RkTavoMatchColorPatternOptions", TRUE))
            ->Model()
            .Data();
    // MatchIntoReport supplies the images, the rectangle and the report's array handle; the lambda
    // adds the options and makes the library call. It captures record by reference, so it must not
    // be kept beyond this call. The count is dropped, as the matches travel through records.
    return MatchIntoReport(vision, searchImage, pattern, report, searchRectangle,
                           [&](const TavoImage* from, const TavoImage* learned, TavoRect rect, TavoHandle* records) {
                               int32_t count = 0;
                               return tavoPrivMatchColorPattern(from, learned, &record, rect, records, &count);
                           });
}

using LearnFace = COleRkTavoLearnColorPatternOptions;
using MatchFace = COleRkTavoMatchColorPatternOptions;
using SpectraFace = COleRkTavoIgnoreColorSpectra;
using Learn = Priv_LearnColorPatternOptions;
using Match = Priv_MatchColorPatternOptions;

const automation::Enumeration kFeatureModes(
    "RkTavoFeatureModes",
    {{"rktavoFeatureAll", kTavoFeatureAll, "Colour and shape."},
     {"rktavoFeatureColorInformation", kTavoFeatureColorInformation, "Colour only."},
     {"rktavoFeatureShapeInformation", kTavoFeatureShapeInformation, "Shape only."}},
    "Which features of a colour template count.");
// The values are flags, and the last entry joins both with OR. The IgnoreBlackAndWhite property
// accepts 0 to 3, so a further flag would need a wider range there.
const automation::Enumeration kIgnoreBlackAndWhite(
    "RkTavoIgnoreBlackAndWhiteOptions",
    {{"rktavoDoNotIgnore", 0, "No pixel is left out."},
     {"rktavoIgnoreBlack", kTavoIgnoreBlack, "Black pixels are left out."},
     {"rktavoIgnoreWhite", kTavoIgnoreWhite, "White pixels are left out."},
     {"rktavoIgnoreBlackAndWhite", kTavoIgnoreBlack | kTavoIgnoreWhite, "Black and white pixels are left out."}},
    "Which unsaturated pixels colour comparisons leave out.");
const automation::AutomationClass kSpectraClass = automation::Interface<SpectraFace>(
    "RkTavoIgnoreColorSpectra",
    {.iid = Guid(0x2938C4E9, 0xA565, 0x41DD, 0xB2B05277D20A0B8Dull),
     .help = "Colour spectra whose colours a colour template leaves out."},
    {
        Method(1, "AddColorInformation", &SpectraFace::AddColorInformation,
               "ColorInformation As RkTavoColorInformation", "Adds the spectrum of a colour information."),
        Method(2, "Empty", &SpectraFace::Empty, "", "Removes every spectrum."),
    });

// RecordEnum takes its lowest and highest value as template arguments, so a new enumeration value
// outside them needs a change here as well. IgnoreColorSpectra is read-only as a property, yet the
// object it returns can still be filled and emptied.
const automation::AutomationClass kLearnClass = automation::Creatable<LearnFace>(
    "RkTavoLearnColorPatternOptions",
    {.clsid = Guid(0xCAAC7369, 0xA5F8, 0x41F5, 0xB680B905B8470A4Aull),
     .iid = Guid(0x9C5DF78A, 0xF2BF, 0x4FB4, 0x83CE6072D5050383ull),
     .help = "How a colour template is learned."},
    {
        RecordEnum<LearnFace, &Learn::learnMode, 0, 3, long>(1, "LearnMode", "What the template is learned for.")
            .Returns("RkTavoLearnModes"),
        RecordEnum<LearnFace, &Learn::featureMode, kTavoFeatureAll, kTavoFeatureShapeInformation, long>(
            2, "FeatureMode", "Which features of the template count.")
            .Returns("RkTavoFeatureModes"),
        RecordEnum<LearnFace, &Learn::ignoreBlackAndWhite, 0, 3, long>(
            3, "IgnoreBlackAndWhite", "Which unsaturated pixels colour comparisons leave out.")
            .Returns("RkTavoIgnoreBlackAndWhiteOptions"),
        RecordField<LearnFace, &Learn::saturationThreshold>(4, "SaturationThreshold",
                                                            "Least saturation of a pixel counted by its hue."),
        ReadOnly(5, "IgnoreColorSpectra", &LearnFace::GetIgnoreColorSpectra, "", "Colour spectra left out.")
            .Returns("RkTavoIgnoreColorSpectra"),
    });

const automation::AutomationClass kMatchClass = automation::Creatable<MatchFace>(
    "RkTavoMatchColorPatternOptions",
    {.clsid = Guid(0x6C3CD4AA, 0x8A05, 0x4A35, 0x9006B00AF8D93077ull),
     .iid = Guid(0x4794E49A, 0x0C23, 0x46B7, 0x91A9602156585D10ull),
     .help = "How a colour template is searched for."},
    {
        RecordEnum<MatchFace, &Match::matchMode, kTavoMatchShiftInvariant, kTavoMatchRotationInvariant, long>(
            1, "MatchMode", "Whether matches may be turned.")
            .Returns("RkTavoMatchModes"),
        RecordNonNegative<MatchFace, &Match::minimumContrast>(
            2, "MinimumContrast", "Least standard deviation of the lightness under a match."),
        RecordBool<MatchFace, &Match::subPixelAccuracy>(3, "SubPixelAccuracy",
                                                        "Whether positions and angles are interpolated."),
        RecordScore<MatchFace, &Match::minimumMatchScore>(4, "MinimumMatchScore", "Least score of a match, of 1000."),
        RecordNonNegative<MatchFace, &Match::numMatchesRequested>(5, "NumMatchesRequested", "Most matches returned."),
        RecordEnum<MatchFace, &Match::featureMode, kTavoFeatureAll, kTavoFeatureShapeInformation, long>(
            6, "FeatureMode", "Which features count; all takes the template's own choice.")
            .Returns("RkTavoFeatureModes"),
        RecordEnum<MatchFace, &Match::colorSensitivity, 0, 2, long>(7, "ColorSensitivity",
                                                                    "How finely hues are told apart.")
            .Returns("RkTavoColorSensitivities"),
        RecordEnum<MatchFace, &Match::searchStrategy, kTavoConservativeSearch, kTavoVeryAggressiveSearch, long>(
            8, "SearchStrategy", "How far the image is reduced for the coarse search.")
            .Returns("RkTavoSearchStrategies"),
        RecordScore<MatchFace, &Match::colorScoreWeight>(9, "ColorScoreWeight",
                                                         "The colour score's share of a match's score, of 1000."),
        ReadOnly(10, "RotationAngleRanges", &MatchFace::GetRotationAngleRanges, "",
                 "The angles, in degrees, at which turned matches are looked for; none means every angle.")
            .Returns("RkTavoRanges"),
    });

// The numbers are DISPIDs, which early-bound clients may have compiled in, so they must stay
// unique and unchanged; the order of the list is free. Each parameter string follows the C++
// function without its leading control argument, and square brackets mark the Optional one.
const automation::MemberContribution kColorPatternMethods(
    kVisionControlName, {
                            Method(236, "LearnColorPattern", &LearnColorPattern,
                                   "Pattern As RkTavoImage, LearnColorPatternOptions As RkTavoLearnColorPatternOptions",
                                   "Prepares a colour image for use as a colour template."),
                            Method(237, "MatchColorPattern", &MatchColorPattern,
                                   "SearchImage As RkTavoImage, Template As RkTavoImage, "
                                   "MatchColorPatternOptions As RkTavoMatchColorPatternOptions, "
                                   "PatternMatchReport As RkTavoPatternMatchReport, [SearchRectangle]",
                                   "Finds a learned colour template in a colour image by its shape and its colours."),
                            Method(234, "CreateRkTavoLearnColorPatternOptions", &CreateObjectMethod<LearnFace>, "",
                                   "Creates an RkTavoLearnColorPatternOptions object.")
                                .Returns("RkTavoLearnColorPatternOptions"),
                            Method(235, "CreateRkTavoMatchColorPatternOptions", &CreateObjectMethod<MatchFace>, "",
                                   "Creates an RkTavoMatchColorPatternOptions object.")
                                .Returns("RkTavoMatchColorPatternOptions"),
                        });

}  // namespace
