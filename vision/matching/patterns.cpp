/*
 * Lets automation clients learn a grayscale template, search for it in an image and refine the
 * matches found. Plain option and result records are described by layouts, held by model objects,
 * and shown to clients through COleDisp wrappers, whose properties are listed in the tables at the
 * end. A learn or match call checks its arguments and finds the records behind them. It then opens
 * the images, calls the vision library and passes the result through the control's Finish. A
 * template has to be learned before it is searched for, and RefineMatches starts from a report
 * that an earlier match filled.
 */
#include "vision/matching/patterns.h"

#include <cstddef>

#include "framework/automation/variant.h"
#include "framework/errors/errors.h"
#include "vision/core/binding/vision_library.h"
#include "vision/core/control/create_method.h"
#include "vision/core/control/method_frame.h"
#include "vision/core/errors/vision_errors.h"
#include "vision/core/processing/rectangle_argument.h"
#include "vision/core/records/record_fields.h"

using automation::Guid;
using automation::Method;
using automation::Property;
using automation::ReadOnly;

// Each model class is paired with a wrapper class. The second argument names the base class:
// CRkObject for models and COleDisp for wrappers, except in the report pair, which builds on the
// record array and the collection wrapper. The classes named here are the ones later passed to
// RuntimeClassOf, when a wrapper is made or an argument is checked.
RK_IMPLEMENT_MODEL(CRkTavoLearnPatternAdvancedShiftOptions, CRkObject, "CRkTavoLearnPatternAdvancedShiftOptions")
RK_IMPLEMENT_MODEL(CRkTavoLearnPatternAdvancedRotationOptions, CRkObject, "CRkTavoLearnPatternAdvancedRotationOptions")
RK_IMPLEMENT_MODEL(CRkTavoLearnPatternAdvancedOptions, CRkObject, "CRkTavoLearnPatternAdvancedOptions")
RK_IMPLEMENT_MODEL(CRkTavoLearnPatternOptions, CRkObject, "CRkTavoLearnPatternOptions")
RK_IMPLEMENT_MODEL(COleRkTavoLearnPatternAdvancedShiftOptions, COleDisp, "COleRkTavoLearnPatternAdvancedShiftOptions")
RK_IMPLEMENT_MODEL(COleRkTavoLearnPatternAdvancedRotationOptions, COleDisp,
                   "COleRkTavoLearnPatternAdvancedRotationOptions")
RK_IMPLEMENT_MODEL(COleRkTavoLearnPatternAdvancedOptions, COleDisp, "COleRkTavoLearnPatternAdvancedOptions")
RK_IMPLEMENT_MODEL(COleRkTavoLearnPatternOptions, COleDisp, "COleRkTavoLearnPatternOptions")
RK_IMPLEMENT_MODEL(CRkTavoMatchPatternAdvancedOptions, CRkObject, "CRkTavoMatchPatternAdvancedOptions")
RK_IMPLEMENT_MODEL(CRkTavoMatchPatternOptions, CRkObject, "CRkTavoMatchPatternOptions")
RK_IMPLEMENT_MODEL(COleRkTavoMatchPatternAdvancedOptions, COleDisp, "COleRkTavoMatchPatternAdvancedOptions")
RK_IMPLEMENT_MODEL(COleRkTavoMatchPatternOptions, COleDisp, "COleRkTavoMatchPatternOptions")
RK_IMPLEMENT_MODEL(CRkTavoPatternMatchReportItem, CRkObject, "CRkTavoPatternMatchReportItem")
RK_IMPLEMENT_MODEL(COleRkTavoPatternMatchReportItem, COleDisp, "COleRkTavoPatternMatchReportItem")
RK_IMPLEMENT_MODEL(CRkTavoPatternMatchReport, CRkTavoRecordArray, "CRkTavoPatternMatchReport")
RK_IMPLEMENT_MODEL(COleRkTavoPatternMatchReport, COleRkTavoObjects, "COleRkTavoPatternMatchReport")

// ---- Records ----

namespace {
// The defaults functions take a void pointer so that one RecordLayout type can serve every record.
// The cast is right only because each function is stored in the layout of the same record type.
// Just the step size is written here; the other fields keep what the record was created with.
void ShiftDefaults(void* record) { static_cast<Priv_LearnPatternAdvancedShiftOptions*>(record)->initialStepSize = 7; }
void RotationDefaults(void* record) {
    auto* r = static_cast<Priv_LearnPatternAdvancedRotationOptions*>(record);
    // MatchAdvancedDefaults chooses the same strategy for the search. A template learned with
    // default options therefore supports the strategy that a default match uses, so the two
    // defaults should change together.
    r->searchStrategySupport = kTavoBalancedSearch;
    // These are degrees between neighbouring angles, coarse search first and final search second.
    // Over a full turn, steps of 6 degrees make 360 / 6 = 60 angles, where steps of 1 degree would
    // make 360.
    r->initialAngularAccuracy = 6;
    r->finalAngularAccuracy = 1;
}
void LearnDefaults(void* record) {
    // Agrees with the mode that LearnArgumentsOf uses when no options are given, so leaving the
    // options out and passing a fresh options object learn in the same mode. It also suits the
    // shift-invariant mode that MatchDefaults sets.
    static_cast<Priv_LearnPatternOptions*>(record)->learnMode = kTavoLearnShiftInformation;
}
void MatchAdvancedDefaults(void* record) {
    // Has to stay within what RotationDefaults lets a template support, or a match with default
    // options would ask for more reduction than a default template was prepared for.
    static_cast<Priv_MatchPatternAdvancedOptions*>(record)->searchStrategy = kTavoBalancedSearch;
}
void MatchDefaults(void* record) {
    auto* r = static_cast<Priv_MatchPatternOptions*>(record);
    r->matchMode = kTavoMatchShiftInvariant;
    r->minimumContrast = 10;
    // With one match requested, a client that expects several places has to raise this number
    // before the search; lowering the score limit alone does not bring more results.
    r->numMatchesRequested = 1;
    // Scores run to 1000, so the default asks for 800 / 1000, or 80 percent agreement: a candidate
    // with 790 falls short and one with 810 qualifies.
    r->minimumMatchScore = 800.0f;
}
}  // namespace

template <>
const RecordLayout& LayoutOf<Priv_LearnPatternAdvancedShiftOptions>() {
    // A function-local static is built on the first call and then shared, so the returned
    // reference stays valid for the rest of the program. It also means that static objects in
    // other source files can ask for a layout during start-up without depending on the order of
    // initialization.
    static const RecordLayout layout{sizeof(Priv_LearnPatternAdvancedShiftOptions), {}, &ShiftDefaults};
    return layout;
}
template <>
const RecordLayout& LayoutOf<Priv_LearnPatternAdvancedRotationOptions>() {
    static const RecordLayout layout{sizeof(Priv_LearnPatternAdvancedRotationOptions), {}, &RotationDefaults};
    return layout;
}
template <>
const RecordLayout& LayoutOf<Priv_LearnPatternAdvancedOptions>() {
    // The null defaults function means that this record sets nothing itself; the starting values
    // come from the shift and rotation layouts. Each nested entry pairs the offset of a pointer
    // field with the layout of the record it points to. The inner layouts are fetched by calling
    // LayoutOf, so they are built on demand, whichever layout is requested first.
    static const RecordLayout layout{
        sizeof(Priv_LearnPatternAdvancedOptions),
        {},
        nullptr,
        {{offsetof(Priv_LearnPatternAdvancedOptions, shift), &LayoutOf<Priv_LearnPatternAdvancedShiftOptions>()},
         {offsetof(Priv_LearnPatternAdvancedOptions, rotation),
          &LayoutOf<Priv_LearnPatternAdvancedRotationOptions>()}}};
    return layout;
}
template <>
const RecordLayout& LayoutOf<Priv_LearnPatternOptions>() {
    // Nesting goes one level deeper here: learn options lead to the advanced record, whose own
    // layout leads on to shift and rotation. Only the direct child is listed, so a new part of the
    // advanced record belongs in that record's layout.
    static const RecordLayout layout{
        sizeof(Priv_LearnPatternOptions),
        {},
        &LearnDefaults,
        {{offsetof(Priv_LearnPatternOptions, advanced), &LayoutOf<Priv_LearnPatternAdvancedOptions>()}}};
    return layout;
}
template <>
const RecordLayout& LayoutOf<Priv_MatchPatternAdvancedOptions>() {
    static const RecordLayout layout{sizeof(Priv_MatchPatternAdvancedOptions), {}, &MatchAdvancedDefaults};
    return layout;
}
template <>
const RecordLayout& LayoutOf<Priv_MatchPatternOptions>() {
    // The second member describes an array held by the record, by the offset of its field and the
    // size of one TavoRange; the last member describes the nested advanced record. A new array or
    // nested record in this structure needs an entry of the matching kind, while a plain number
    // needs none.
    static const RecordLayout layout{
        sizeof(Priv_MatchPatternOptions),
        {{offsetof(Priv_MatchPatternOptions, angleRanges), sizeof(TavoRange), nullptr, true}},
        &MatchDefaults,
        {{offsetof(Priv_MatchPatternOptions, advanced), &LayoutOf<Priv_MatchPatternAdvancedOptions>()}}};
    return layout;
}
template <>
const RecordLayout& LayoutOf<Priv_PatternMatchReportItem>() {
    // Only the array of bounding points is listed. The position needs no entry because it is
    // stored inside the item record itself, which is why AttachSubObjects takes its address. No
    // defaults function is given, as the values of an item are results and not settings.
    static const RecordLayout layout{
        sizeof(Priv_PatternMatchReportItem),
        {{offsetof(Priv_PatternMatchReportItem, boundingPoints), sizeof(TavoPoint), nullptr, true}}};
    return layout;
}

// ---- Learning options ----

CRkTavoLearnPatternAdvancedOptions::CRkTavoLearnPatternAdvancedOptions()
    : m_shift(CreateObject<CRkTavoLearnPatternAdvancedShiftOptions>()),
      m_rotation(CreateObject<CRkTavoLearnPatternAdvancedRotationOptions>()) {
    // The children are created in the initializer list, so both exist by the time this runs. The
    // base constructor could not have done this step, because the members of this class do not
    // exist yet while it runs.
    AttachSubObjects();
}

CRkTavoLearnPatternAdvancedOptions::~CRkTavoLearnPatternAdvancedOptions() {
    // Detaching comes before the releases because Release gives up only this object's reference.
    // If a child is still held elsewhere it outlives this object, and it must not go on pointing
    // into this object's record.
    DetachSubObjects();
    m_rotation->Release();
    m_shift->Release();
}

void CRkTavoLearnPatternAdvancedOptions::AttachSubObjects() {
    // An object may exist without a record. The children are then left unattached, since reading
    // the shift and rotation pointers would go through a null record.
    if (!GetData()) return;
    // The nested records are reached through pointers stored in this record, so the pointers are
    // passed as they are, without taking an address.
    m_shift->AttachData(Data().shift);
    m_rotation->AttachData(Data().rotation);
}

// Undoes AttachSubObjects and must name the same children. It does not look at the record, so it
// also works when none is attached.
void CRkTavoLearnPatternAdvancedOptions::DetachSubObjects() {
    m_shift->Detach();
    m_rotation->Detach();
}

CRkTavoLearnPatternOptions::CRkTavoLearnPatternOptions()
    : m_advanced(CreateObject<CRkTavoLearnPatternAdvancedOptions>()) {
    AttachSubObjects();
}

CRkTavoLearnPatternOptions::~CRkTavoLearnPatternOptions() {
    // As in the advanced options, the child is cut off from the record before the reference to it
    // is given up.
    DetachSubObjects();
    m_advanced->Release();
}

void CRkTavoLearnPatternOptions::AttachSubObjects() {
    // Handles just the direct child. Shift and rotation are attached by the advanced object's own
    // AttachSubObjects, so this class needs no knowledge of them.
    if (GetData()) m_advanced->AttachData(Data().advanced);
}

void CRkTavoLearnPatternOptions::DetachSubObjects() { m_advanced->Detach(); }

// Returns a wrapper for the child model that this object already holds, not for a new set of
// options. The two runtime classes tell FindOrCreate which wrapper class and which model class
// belong together, and they must stay a matching pair. The null arguments mean that no control and
// no extra object are passed.
IDispatch* COleRkTavoLearnPatternAdvancedOptions::GetShiftOptions() {
    return COleDisp::FindOrCreate(nullptr, Model().Shift(),
                                  RuntimeClassOf<COleRkTavoLearnPatternAdvancedShiftOptions>(),
                                  RuntimeClassOf<CRkTavoLearnPatternAdvancedShiftOptions>(), nullptr);
}
IDispatch* COleRkTavoLearnPatternAdvancedOptions::GetRotationOptions() {
    return COleDisp::FindOrCreate(nullptr, Model().Rotation(),
                                  RuntimeClassOf<COleRkTavoLearnPatternAdvancedRotationOptions>(),
                                  RuntimeClassOf<CRkTavoLearnPatternAdvancedRotationOptions>(), nullptr);
}
IDispatch* COleRkTavoLearnPatternOptions::GetAdvancedOptions() {
    return COleDisp::FindOrCreate(nullptr, Model().Advanced(), RuntimeClassOf<COleRkTavoLearnPatternAdvancedOptions>(),
                                  RuntimeClassOf<CRkTavoLearnPatternAdvancedOptions>(), nullptr);
}

// ---- Matching options ----

CRkTavoMatchPatternOptions::CRkTavoMatchPatternOptions()
    : m_ranges(NewRecordCollection<CRkTavoRanges>()), m_advanced(CreateObject<CRkTavoMatchPatternAdvancedOptions>()) {
    // The ranges are a collection made by NewRecordCollection, while the advanced part is a single
    // object. Both must exist before they can be attached to the record.
    AttachSubObjects();
}

CRkTavoMatchPatternOptions::~CRkTavoMatchPatternOptions() {
    // Must precede both releases, for the ranges as much as for the advanced options: either child
    // may still be referenced from elsewhere when this object goes.
    DetachSubObjects();
    m_advanced->Release();
    m_ranges->Release();
}

void CRkTavoMatchPatternOptions::AttachSubObjects() {
    if (!GetData()) return;
    // The collection takes the array field of the record, the advanced object the pointer to its
    // nested record. Both reads need the null check above.
    m_ranges->AttachData(Data().angleRanges);
    m_advanced->AttachData(Data().advanced);
}

void CRkTavoMatchPatternOptions::DetachSubObjects() {
    // Collections are unhooked by attaching null and single objects by Detach. A child added to
    // AttachSubObjects needs the form that fits its kind here as well.
    m_ranges->AttachData(nullptr);
    m_advanced->Detach();
}

// Goes through the FindOrCreate of the ranges wrapper, which needs no runtime classes from the
// caller, unlike the general COleDisp version used for the advanced options.
IDispatch* COleRkTavoMatchPatternOptions::GetRotationAngleRanges() {
    return COleRkTavoRanges::FindOrCreate(nullptr, Model().Ranges(), nullptr);
}
IDispatch* COleRkTavoMatchPatternOptions::GetAdvancedOptions() {
    return COleDisp::FindOrCreate(nullptr, Model().Advanced(), RuntimeClassOf<COleRkTavoMatchPatternAdvancedOptions>(),
                                  RuntimeClassOf<CRkTavoMatchPatternAdvancedOptions>(), nullptr);
}

// ---- The pattern match report ----

CRkTavoPatternMatchReportItem::CRkTavoPatternMatchReportItem()
    : m_position(CreateObject<CRkTavoPoint>()), m_boundingPoints(NewRecordCollection<CRkTavoPoints>()) {
    AttachSubObjects();
}

CRkTavoPatternMatchReportItem::~CRkTavoPatternMatchReportItem() {
    DetachSubObjects();
    m_boundingPoints->Release();
    m_position->Release();
}

void CRkTavoPatternMatchReportItem::AttachSubObjects() {
    if (!GetData()) return;
    // The address is taken because the point lies inside the item record. The point object
    // therefore depends on that record's lifetime, and DetachSubObjects has to cut the link before
    // the record goes away.
    m_position->AttachData(&Data().position);
    m_boundingPoints->AttachData(Data().boundingPoints);
}

void CRkTavoPatternMatchReportItem::DetachSubObjects() {
    m_position->Detach();
    m_boundingPoints->AttachData(nullptr);
}

// Fixes the two runtime classes for a report item and passes the rest on. Its parameters have the
// form that SetWrapper expects, so the report can use this function to turn item models into
// objects for clients.
IDispatch* COleRkTavoPatternMatchReportItem::FindOrCreate(CRkModelHost* control, CRkObject* model, CRkObject* extra) {
    return COleDisp::FindOrCreate(control, model, RuntimeClassOf<COleRkTavoPatternMatchReportItem>(),
                                  RuntimeClassOf<CRkTavoPatternMatchReportItem>(), extra);
}

COleRkTavoPatternMatchReport::COleRkTavoPatternMatchReport() {
    // A new report starts with its own record collection, so a client can pass it to a match
    // straight after creating it.
    SetObject(NewRecordCollection<CRkTavoPatternMatchReport>());
    // Tells the collection how to present its elements. Without this the report would hold item
    // records but would not know which wrapper class to give clients for them.
    SetWrapper(&COleRkTavoPatternMatchReportItem::FindOrCreate);
}

// ---- Methods ----

namespace {

// The learn mode and advanced options of a learn method's optional argument: an options object, or a
// number that is the learn mode.
struct LearnArguments {
    // This value stands when the argument is left out. It is the same constant as in LearnDefaults
    // and in the GetLong call below; all three have to agree if the ways of asking for defaults
    // are to mean the same.
    int32_t mode = kTavoLearnShiftInformation;
    // Borrowed from the caller's options object and never freed here. It stays null when the
    // argument is missing or is a number, so only an options object can supply advanced
    // parameters.
    const Priv_LearnPatternAdvancedOptions* advanced = nullptr;
};

// Tries three cases in order. A missing argument gives shift information and no advanced record;
// an object gives the mode and advanced pointer of its record; anything else is read as a number.
// For example, passing rktavoLearnAll directly gives that mode with a null advanced pointer. The
// missing case must come first, so that the later steps have a value to look at.
LearnArguments LearnArgumentsOf(Optional options) {
    LearnArguments arguments;
    if (options.IsMissing()) return arguments;
    if (IsVariantDispatch(options.Get())) {
        // The static_cast relies on the runtime class passed to ObjectFromVariantArg, so the class
        // in the cast and the one in the call must be the same. The record is taken by reference,
        // which keeps the advanced pointer aimed at the caller's own settings.
        const Priv_LearnPatternOptions& record =
            static_cast<COleRkTavoLearnPatternOptions*>(
                ObjectFromVariantArg(options.Get(), RuntimeClassOf<COleRkTavoLearnPatternOptions>(),
                                     "RkTavoLearnPatternOptions", TRUE))
                ->Model()
                .Data();
        arguments.mode = record.learnMode;
        arguments.advanced = record.advanced;
        return arguments;
    }
    arguments.mode = static_cast<int32_t>(options.GetLong(kTavoLearnShiftInformation));
    return arguments;
}

// Uses only the learn mode. An options object is accepted, but its advanced part plays no role
// here; LearnPattern2 is the method that passes it on.
long LearnPattern(CTavoVisionCtrl& vision, IDispatch* pattern, Optional options) {
    // The options are read before the image is opened, so an unsuitable options argument is
    // reported before the image is opened for learning.
    const LearnArguments arguments = LearnArgumentsOf(options);
    RkTavoBufferPtr image(pattern);
    TavoImage* learned = image.OpenForLearning();
    return vision.Finish(tavoLearnPattern(learned, arguments.mode));
}

long LearnPattern2(CTavoVisionCtrl& vision, IDispatch* pattern, Optional options) {
    const LearnArguments arguments = LearnArgumentsOf(options);
    RkTavoBufferPtr image(pattern);
    TavoImage* learned = image.OpenForLearning();
    // The advanced pointer is null when the caller gave a number or nothing. Otherwise it points
    // into the caller's options object, which the caller holds for the length of this call.
    return vision.Finish(tavoLearnPattern2(learned, arguments.mode, arguments.advanced));
}

// Returns a reference to the record inside the caller's object, not a copy, so it is good only
// while that object lives. The runtime class and the cast must name the same type.
Priv_MatchPatternOptions& MatchOptionsArg(IDispatch* options) {
    return static_cast<COleRkTavoMatchPatternOptions*>(
               ObjectFromDispatchArg(options, RuntimeClassOf<COleRkTavoMatchPatternOptions>(),
                                     "RkTavoMatchPatternOptions", TRUE))
        ->Model()
        .Data();
}

// Stops at the collection, unlike MatchOptionsArg, which goes on to the record: callers need the
// collection itself to test for an array and to open access to it.
CRkTavoPatternMatchReport& ReportArg(IDispatch* report) {
    return static_cast<COleRkTavoPatternMatchReport*>(
               ObjectFromDispatchArg(report, RuntimeClassOf<COleRkTavoPatternMatchReport>(), "RkTavoPatternMatchReport",
                                     TRUE))
        ->Report();
}

// Guards the code that hands a report's data to the library. Callers carry on as if the data were
// there, so they count on RaiseCantAccessItem not returning.
void RequireArray(const CRkTavoRecordArray& collection) {
    if (!collection.GetData()) RaiseCantAccessItem();
}

}  // namespace

// The frame shared by searches that fill a report: it checks the arguments, opens the images and
// the report, and leaves the library function to the call parameter. It sits outside the unnamed
// namespace and so can be used from other source files, with a different search in the same frame.
long MatchIntoReport(CTavoVisionCtrl& vision, IDispatch* searchImage, IDispatch* pattern, IDispatch* report,
                     Optional searchRectangle, const MatchCall& call) {
    CRkTavoPatternMatchReport& matches = ReportArg(report);
    RkTavoBufferPtr source(searchImage), templateImage(pattern);
    const TavoImage* from = source.OpenForReading();
    const TavoImage* learned = templateImage.OpenForReading();
    // The rectangle may be left out or be an object. Any other value, such as the number 5, ends
    // in a type mismatch before the search starts. RectangleArgument then handles the two
    // permitted cases.
    if (!searchRectangle.IsMissing() && !IsVariantDispatch(searchRectangle.Get()))
        ThrowOleException(DISP_E_TYPEMISMATCH);
    const TavoRect rect = RectangleArgument(searchRectangle);
    // Must come before ArrayDataAccess, which opens the array that this line makes sure of.
    RequireArray(matches);
    int32_t done = 0;
    {
        // The inner block limits how long the report's array is held open: access ends before
        // Finish runs. The two image buffers, declared outside the block, last until the function
        // returns.
        ArrayDataAccess records(&matches);
        done = call(from, learned, rect, records.Get());
    }
    return vision.Finish(done);
}

namespace {

// Both generations of the match: the first passes a match count that nobody reads.
long Match(CTavoVisionCtrl& vision, IDispatch* searchImage, IDispatch* pattern, IDispatch* options, IDispatch* report,
           Optional searchRectangle, bool second) {
    // The options are looked up before MatchIntoReport looks at the report, so if both arguments
    // are unsuitable the caller hears about the options first.
    Priv_MatchPatternOptions& record = MatchOptionsArg(options);
    return MatchIntoReport(vision, searchImage, pattern, report, searchRectangle,
                           [&](const TavoImage* from, const TavoImage* learned, TavoRect rect, TavoHandle* records) {
                               if (second) return tavoPrivMatchPattern2(from, learned, &record, rect, records);
                               int32_t count = 0;
                               return tavoPrivMatchPattern(from, learned, &record, rect, records, &count);
                           });
}

long MatchPattern(CTavoVisionCtrl& vision, IDispatch* searchImage, IDispatch* pattern, IDispatch* options,
                  IDispatch* report, Optional searchRectangle) {
    return Match(vision, searchImage, pattern, options, report, searchRectangle, false);
}
long MatchPattern2(CTavoVisionCtrl& vision, IDispatch* searchImage, IDispatch* pattern, IDispatch* options,
                   IDispatch* report, Optional searchRectangle) {
    return Match(vision, searchImage, pattern, options, report, searchRectangle, true);
}

// Reads matches from one report and writes the improved ones to another, using the same options
// record as a match. It does not go through MatchIntoReport because it needs two reports and takes
// no search rectangle.
long RefineMatches(CTavoVisionCtrl& vision, IDispatch* searchImage, IDispatch* pattern, IDispatch* options,
                   IDispatch* report, IDispatch* refinedReport) {
    Priv_MatchPatternOptions& record = MatchOptionsArg(options);
    CRkTavoPatternMatchReport& given = ReportArg(report);
    CRkTavoPatternMatchReport& refined = ReportArg(refinedReport);
    RkTavoBufferPtr source(searchImage), templateImage(pattern);
    const TavoImage* from = source.OpenForReading();
    const TavoImage* learned = templateImage.OpenForReading();
    RequireArray(refined);
    int32_t done = 0;
    {
        ArrayDataAccess records(&refined);
        // The given report is tested and read after access to the refined one has been opened. If
        // a caller passes the same report for both, the test therefore sees the collection as it
        // is during that access. Moving this line above the block would test an earlier state.
        RequireArray(given);
        done = tavoPrivRefineMatches(from, learned, given.GetData(), &record, records.Get());
    }
    return vision.Finish(done);
}

using LearnFace = COleRkTavoLearnPatternOptions;
using LearnAdvancedFace = COleRkTavoLearnPatternAdvancedOptions;
using ShiftFace = COleRkTavoLearnPatternAdvancedShiftOptions;
using RotationFace = COleRkTavoLearnPatternAdvancedRotationOptions;
using MatchFace = COleRkTavoMatchPatternOptions;
using MatchAdvancedFace = COleRkTavoMatchPatternAdvancedOptions;
using ItemFace = COleRkTavoPatternMatchReportItem;
using ReportFace = COleRkTavoPatternMatchReport;
using Shift = Priv_LearnPatternAdvancedShiftOptions;
using Rotation = Priv_LearnPatternAdvancedRotationOptions;
using MatchAdvanced = Priv_MatchPatternAdvancedOptions;

// Nothing else here refers to the enumeration objects, so they do their work by being constructed
// at start-up. Each entry ties the name that clients write to the library constant and a help
// text; properties refer to the enumeration by its name string, which has to match exactly.
const automation::Enumeration kLearnModes(
    "RkTavoLearnModes",
    {{"rktavoLearnAll", kTavoLearnAll, "For shifted and turned matches."},
     {"rktavoLearnShiftInformation", kTavoLearnShiftInformation, "For shifted matches only."},
     {"rktavoLearnRotationInformation", kTavoLearnRotationInformation, "For turned matches."}},
    "What a grayscale template is learned for.");
// Serves two properties: SearchStrategySupport when a template is learned and SearchStrategy when
// it is searched for. A new strategy also affects the limits given in both RecordEnum entries.
const automation::Enumeration kSearchStrategies(
    "RkTavoSearchStrategies",
    {{"rktavoConservativeSearch", kTavoConservativeSearch, "Little reduction: slowest, surest."},
     {"rktavoBalancedSearch", kTavoBalancedSearch, "Moderate reduction."},
     {"rktavoAggressiveSearch", kTavoAggressiveSearch, "Strong reduction: faster."},
     {"rktavoVeryAggressiveSearch", kTavoVeryAggressiveSearch, "Strongest reduction: fastest."}},
    "How far a search reduces the image before it looks closely.");
const automation::Enumeration kMatchModes(
    "RkTavoMatchModes",
    {{"rktavoMatchShiftInvariant", kTavoMatchShiftInvariant, "Matches are moved only."},
     {"rktavoMatchRotationInvariant", kTavoMatchRotationInvariant, "Matches may be turned."}},
    "Whether a match may be turned against its template.");

// The number that opens each property is its dispatch identifier. Clients may have bound to it, so
// existing numbers and the class identifier must stay, and a new property takes a new number.
// Numbers count only within one class: InitialStepSize is 1 here, 2 in the rotation options and 5
// in the advanced matching options.
const automation::AutomationClass kShiftClass = automation::Creatable<ShiftFace>(
    "RkTavoLearnPatternAdvancedShiftOptions",
    {.clsid = Guid(0x35DA8D11, 0x308D, 0x4B64, 0x91F0995131FB6ECBull),
     .help = "How a grayscale template is prepared for shift-invariant matching."},
    {
        RecordField<ShiftFace, &Shift::initialStepSize>(1, "InitialStepSize", "Step of the coarse search."),
        RecordField<ShiftFace, &Shift::initialSampleSize>(2, "InitialSampleSize", "Samples of the coarse search."),
        RecordField<ShiftFace, &Shift::initialSampleSizeFactor>(3, "InitialSampleSizeFactor",
                                                                "Samples of the coarse search, as a factor."),
        RecordField<ShiftFace, &Shift::finalSampleSize>(4, "FinalSampleSize", "Samples of the final search."),
        RecordField<ShiftFace, &Shift::finalSampleSizeFactor>(5, "FinalSampleSizeFactor",
                                                              "Samples of the final search, as a factor."),
        RecordField<ShiftFace, &Shift::subPixelSampleSize>(6, "SubPixelSampleSize", "Samples of the sub-pixel search."),
        RecordField<ShiftFace, &Shift::subPixelSampleSizeFactor>(7, "SubPixelSampleSizeFactor",
                                                                 "Samples of the sub-pixel search, as a factor."),
    });

const automation::AutomationClass kRotationClass = automation::Creatable<RotationFace>(
    "RkTavoLearnPatternAdvancedRotationOptions",
    {.clsid = Guid(0x334D93A7, 0x66D0, 0x49B4, 0xB51F481FCAE6C6ACull),
     .help = "How a grayscale template is prepared for rotation-invariant matching."},
    {
        RecordEnum<RotationFace, &Rotation::searchStrategySupport, kTavoConservativeSearch, kTavoVeryAggressiveSearch,
                   long>(1, "SearchStrategySupport", "The most aggressive search the template supports.")
            .Returns("RkTavoSearchStrategies"),
        RecordField<RotationFace, &Rotation::initialStepSize>(2, "InitialStepSize", "Step of the coarse search."),
        RecordField<RotationFace, &Rotation::initialSampleSize>(3, "InitialSampleSize",
                                                                "Samples of the coarse search."),
        RecordField<RotationFace, &Rotation::initialSampleSizeFactor>(4, "InitialSampleSizeFactor",
                                                                      "Samples of the coarse search, as a factor."),
        RecordField<RotationFace, &Rotation::initialAngularAccuracy>(
            5, "InitialAngularAccuracy", "Degrees between the angles of the coarse search."),
        RecordField<RotationFace, &Rotation::finalSampleSize>(6, "FinalSampleSize", "Samples of the final search."),
        RecordField<RotationFace, &Rotation::finalSampleSizeFactor>(7, "FinalSampleSizeFactor",
                                                                    "Samples of the final search, as a factor."),
        RecordField<RotationFace, &Rotation::finalAngularAccuracy>(8, "FinalAngularAccuracy",
                                                                   "Degrees between the angles of the final search."),
        RecordField<RotationFace, &Rotation::subPixelSampleSize>(9, "SubPixelSampleSize",
                                                                 "Samples of the sub-pixel search."),
        RecordField<RotationFace, &Rotation::subPixelSampleSizeFactor>(10, "SubPixelSampleSizeFactor",
                                                                       "Samples of the sub-pixel search, as a factor."),
    });

// Has no values of its own, only read-only access to its two parts. Read-only applies to replacing
// a part: a client fetches ShiftOptions and then sets properties on the object it receives.
const automation::AutomationClass kLearnAdvancedClass = automation::Creatable<LearnAdvancedFace>(
    "RkTavoLearnPatternAdvancedOptions",
    {.clsid = Guid(0xB6278523, 0x81C8, 0x4EAD, 0x8D5D8F074C989B09ull),
     .help = "The shift and rotation parts of how a grayscale template is learned."},
    {
        ReadOnly(1, "ShiftOptions", &LearnAdvancedFace::GetShiftOptions, "", "The shift part.")
            .Returns("RkTavoLearnPatternAdvancedShiftOptions"),
        ReadOnly(2, "RotationOptions", &LearnAdvancedFace::GetRotationOptions, "", "The rotation part.")
            .Returns("RkTavoLearnPatternAdvancedRotationOptions"),
    });

// AdvancedOptions matters only to LearnPattern2, whereas LearnMode is used by both learn methods.
const automation::AutomationClass kLearnClass = automation::Creatable<LearnFace>(
    "RkTavoLearnPatternOptions",
    {.clsid = Guid(0xC8ACB3EC, 0xE18A, 0x40C7, 0xBD9CDBB7CEEF1340ull), .help = "How a grayscale template is learned."},
    {
        RecordEnum<LearnFace, &Priv_LearnPatternOptions::learnMode, 0, 3, long>(1, "LearnMode",
                                                                                "What the template is learned for.")
            .Returns("RkTavoLearnModes"),
        ReadOnly(2, "AdvancedOptions", &LearnFace::GetAdvancedOptions, "", "The advanced learning parameters.")
            .Returns("RkTavoLearnPatternAdvancedOptions"),
    });

// These settings travel inside the match options record, so no method takes this object as an
// argument of its own. Clients reach it through AdvancedOptions of the match options.
const automation::AutomationClass kMatchAdvancedClass = automation::Creatable<MatchAdvancedFace>(
    "RkTavoMatchPatternAdvancedOptions",
    {.clsid = Guid(0x08142A91, 0xD50C, 0x4B55, 0x84E3C386C1962D70ull),
     .help = "The parameters of the second generation of grayscale matching."},
    {
        RecordNonNegative<MatchAdvancedFace, &MatchAdvanced::subPixelIterations>(
            1, "SubPixelIterations", "Most rounds of the sub-pixel interpolation; 0 chooses."),
        RecordScore<MatchAdvancedFace, &MatchAdvanced::subPixelTolerance>(
            2, "SubPixelTolerance", "Pixels below which the sub-pixel interpolation stops; 0 chooses."),
        RecordNonNegative<MatchAdvancedFace, &MatchAdvanced::initialMatchListLength>(
            3, "InitialMatchListLength", "Candidates kept from the coarse search; 0 chooses."),
        RecordNonNegative<MatchAdvancedFace, &MatchAdvanced::matchListReductionFactor>(
            4, "MatchListReductionFactor", "How much the candidate list shrinks on each level."),
        RecordNonNegative<MatchAdvancedFace, &MatchAdvanced::initialStepSize>(5, "InitialStepSize",
                                                                              "Step of the coarse search."),
        RecordEnum<MatchAdvancedFace, &MatchAdvanced::searchStrategy, kTavoConservativeSearch,
                   kTavoVeryAggressiveSearch, long>(6, "SearchStrategy",
                                                    "How far the image is reduced for the coarse search.")
            .Returns("RkTavoSearchStrategies"),
        RecordNonNegative<MatchAdvancedFace, &MatchAdvanced::intermediateAngularAccuracy>(
            7, "IntermediateAngularAccuracy", "Degrees between the angles of the intermediate search."),
    });

// One options object serves MatchPattern, MatchPattern2 and RefineMatches, as all three pass its
// record to the library. The properties written as Record entries work on the record itself, while
// the last two hand out child objects.
const automation::AutomationClass kMatchClass = automation::Creatable<MatchFace>(
    "RkTavoMatchPatternOptions",
    {.clsid = Guid(0xBB195D32, 0x59A9, 0x11D3, 0xB03400A024D8324Dull),
     .help = "How a grayscale template is searched for."},
    {
        RecordEnum<MatchFace, &Priv_MatchPatternOptions::matchMode, kTavoMatchShiftInvariant,
                   kTavoMatchRotationInvariant, long>(1, "MatchMode", "Whether matches may be turned.")
            .Returns("RkTavoMatchModes"),
        RecordNonNegative<MatchFace, &Priv_MatchPatternOptions::minimumContrast>(
            2, "MinimumContrast", "Least standard deviation of the pixels under a match."),
        RecordBool<MatchFace, &Priv_MatchPatternOptions::subPixelAccuracy>(
            3, "SubPixelAccuracy", "Whether positions and angles are interpolated between pixels and steps."),
        RecordScore<MatchFace, &Priv_MatchPatternOptions::minimumMatchScore>(4, "MinimumMatchScore",
                                                                             "Least score of a match, of 1000."),
        RecordNonNegative<MatchFace, &Priv_MatchPatternOptions::numMatchesRequested>(5, "NumMatchesRequested",
                                                                                     "Most matches returned."),
        RecordNonNegative<MatchFace, &Priv_MatchPatternOptions::matchFactor>(
            6, "MatchFactor", "Most levels by which the image is halved for the coarse search; 0 chooses."),
        ReadOnly(7, "RotationAngleRanges", &MatchFace::GetRotationAngleRanges, "",
                 "The angles, in degrees, at which turned matches are looked for; none means every angle.")
            .Returns("RkTavoRanges"),
        ReadOnly(8, "AdvancedOptions", &MatchFace::GetAdvancedOptions, "", "The advanced matching parameters.")
            .Returns("RkTavoMatchPatternAdvancedOptions"),
    });

// Declared with Interface and an interface identifier only, with no class identifier and no create
// method on the control. Clients get items from a report and do not make them.
const automation::AutomationClass kItemClass = automation::Interface<ItemFace>(
    "RkTavoPatternMatchReportItem",
    {.iid = Guid(0x4A7B0B94, 0xFE76, 0x49F1, 0xAFDA05E7CC0F73ADull), .help = "One place where a template was found."},
    {
        ReadOnly(1, "Position", &ItemFace::GetPosition, "", "The centre of the match.").Returns("RkTavoPoint"),
        RecordField<ItemFace, &Priv_PatternMatchReportItem::angle>(
            2, "Angle", "Degrees by which the match is turned counter-clockwise against the template."),
        RecordField<ItemFace, &Priv_PatternMatchReportItem::score>(3, "Score", "How well the match agrees, of 1000."),
        ReadOnly(4, "BoundingPoints", &ItemFace::GetBoundingPoints, "", "The corners of the template where it lies.")
            .Returns("RkTavoPoints"),
    });

// Builds on the general collection class given as the last argument and adds only Item. Its
// identifier DISPID_VALUE makes it the default member, so a client may write report(i) for
// report.Item(i). Returns narrows the element type to pattern match items.
const automation::AutomationClass kReportClass = automation::Creatable<ReportFace>(
    "RkTavoPatternMatchReport",
    {.clsid = Guid(0xABE6DE44, 0x21A2, 0x4EC2, 0x87DDCB4DB9FF89D7ull),
     .iid = Guid(0xFA975D27, 0x79D7, 0x4EBA, 0x8FE6C9ABCC778445ull),
     .help = "The places where a grayscale or colour template was found, best first."},
    {
        Method(DISPID_VALUE, "Item", &COleCollection::Item, "Item", "Returns the specified object from the collection.")
            .Returns("RkTavoPatternMatchReportItem"),
    },
    &kTavoObjectsClass);

// Adds these methods to the vision control's own interface. Their identifiers share one number
// space with the control's other members, so a new one must be unique across the whole control,
// and existing ones must not change for clients that have bound to them. The argument text follows
// the C++ parameters in order, without the leading control, and square brackets mark those
// declared Optional.
const automation::MemberContribution kPatternMethods(
    kVisionControlName,
    {
        Method(129, "LearnPattern", &LearnPattern, "Pattern As RkTavoImage, [LearnPatternOptions]",
               "Prepares an image for use as a grayscale template."),
        Method(311, "LearnPattern2", &LearnPattern2, "Template As RkTavoImage, [LearnPatternOptions]",
               "Prepares an image for use as a grayscale template, with the advanced learning parameters."),
        Method(150, "MatchPattern", &MatchPattern,
               "SearchImage As RkTavoImage, Template As RkTavoImage, MatchPatternOptions As RkTavoMatchPatternOptions, "
               "PatternMatchReport As RkTavoPatternMatchReport, [SearchRectangle]",
               "Finds a learned grayscale template in an image."),
        Method(313, "MatchPattern2", &MatchPattern2,
               "SearchImage As RkTavoImage, Template As RkTavoImage, MatchPatternOptions As RkTavoMatchPatternOptions, "
               "PatternMatchReport As RkTavoPatternMatchReport, [SearchRectangle]",
               "Finds a learned grayscale template in an image, with the advanced matching parameters."),
        Method(314, "RefineMatches", &RefineMatches,
               "SearchImage As RkTavoImage, Template As RkTavoImage, MatchPatternOptions As RkTavoMatchPatternOptions, "
               "PatternMatchReport As RkTavoPatternMatchReport, RefinedPatternMatchReport As RkTavoPatternMatchReport",
               "Improves the position, angle and score of matches found before."),
        Method(128, "CreateRkTavoLearnPatternOptions", &CreateObjectMethod<LearnFace>, "",
               "Creates an RkTavoLearnPatternOptions object.")
            .Returns("RkTavoLearnPatternOptions"),
        Method(310, "CreateRkTavoLearnPatternAdvancedOptions", &CreateObjectMethod<LearnAdvancedFace>, "",
               "Creates an RkTavoLearnPatternAdvancedOptions object.")
            .Returns("RkTavoLearnPatternAdvancedOptions"),
        Method(308, "CreateRkTavoLearnPatternAdvancedShiftOptions", &CreateObjectMethod<ShiftFace>, "",
               "Creates an RkTavoLearnPatternAdvancedShiftOptions object.")
            .Returns("RkTavoLearnPatternAdvancedShiftOptions"),
        Method(309, "CreateRkTavoLearnPatternAdvancedRotationOptions", &CreateObjectMethod<RotationFace>, "",
               "Creates an RkTavoLearnPatternAdvancedRotationOptions object.")
            .Returns("RkTavoLearnPatternAdvancedRotationOptions"),
        Method(238, "CreateRkTavoMatchPatternOptions", &CreateObjectMethod<MatchFace>, "",
               "Creates an RkTavoMatchPatternOptions object.")
            .Returns("RkTavoMatchPatternOptions"),
        Method(312, "CreateRkTavoMatchPatternAdvancedOptions", &CreateObjectMethod<MatchAdvancedFace>, "",
               "Creates an RkTavoMatchPatternAdvancedOptions object.")
            .Returns("RkTavoMatchPatternAdvancedOptions"),
        Method(162, "CreateRkTavoPatternMatchReport", &CreateObjectMethod<ReportFace>, "",
               "Creates an RkTavoPatternMatchReport object.")
            .Returns("RkTavoPatternMatchReport"),
    });

}  // namespace
