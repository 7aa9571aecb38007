/*
 * Offers geometric pattern matching to automation clients: learning a template, finding it in an
 * image, listing its features, and keeping several labelled templates in one set or file. Layouts
 * describe the library's records; models hold such records and attach child objects as views onto
 * their parts, and faces hand models and children to scripts. A control method turns its arguments
 * into models and open images, makes its library call and passes the outcome to the control's
 * Finish. Matches and features are written straight into the record array of the report that the
 * caller supplied. A template, or a set of them, has to be learned before it is matched. The
 * tables at the end bind script names and dispatch ids to this code.
 */
#include "vision/matching/geometric.h"

#include <cstddef>
#include <cstring>

#include "framework/automation/variant.h"
#include "framework/errors/errors.h"
#include "framework/persistence/data_buffer.h"
#include "platform/automation/strings.h"
#include "vision/analysis/curve_report.h"
#include "vision/core/binding/vision_library.h"
#include "vision/core/control/create_method.h"
#include "vision/core/control/method_frame.h"
#include "vision/core/errors/vision_errors.h"
#include "vision/core/records/record_fields.h"
#include "vision/core/regions/regions.h"

using automation::Guid;
using automation::Method;
using automation::Property;
using automation::ReadOnly;

// The second argument names the runtime base: single objects stand on CRkObject or COleDisp,
// collections on CRkTavoRecordArray or COleRkTavoObjects. RuntimeClassOf refers to these classes
// in the factories and argument checks below.
RK_IMPLEMENT_MODEL(CRkTavoLearnGeometricPatternAdvancedOptions, CRkObject,
                   "CRkTavoLearnGeometricPatternAdvancedOptions")
RK_IMPLEMENT_MODEL(CRkTavoMatchGeometricPatternAdvancedOptions, CRkObject,
                   "CRkTavoMatchGeometricPatternAdvancedOptions")
RK_IMPLEMENT_MODEL(CRkTavoLearnGeometricPatternOptions, CRkObject, "CRkTavoLearnGeometricPatternOptions")
RK_IMPLEMENT_MODEL(CRkTavoMatchGeometricPatternOptions, CRkObject, "CRkTavoMatchGeometricPatternOptions")
RK_IMPLEMENT_MODEL(COleRkTavoLearnGeometricPatternAdvancedOptions, COleDisp,
                   "COleRkTavoLearnGeometricPatternAdvancedOptions")
RK_IMPLEMENT_MODEL(COleRkTavoMatchGeometricPatternAdvancedOptions, COleDisp,
                   "COleRkTavoMatchGeometricPatternAdvancedOptions")
RK_IMPLEMENT_MODEL(COleRkTavoLearnGeometricPatternOptions, COleDisp, "COleRkTavoLearnGeometricPatternOptions")
RK_IMPLEMENT_MODEL(COleRkTavoMatchGeometricPatternOptions, COleDisp, "COleRkTavoMatchGeometricPatternOptions")
RK_IMPLEMENT_MODEL(CRkTavoGeometricFeatureTypeOptions, CRkObject, "CRkTavoGeometricFeatureTypeOptions")
RK_IMPLEMENT_MODEL(COleRkTavoGeometricFeatureTypeOptions, COleDisp, "COleRkTavoGeometricFeatureTypeOptions")
RK_IMPLEMENT_MODEL(CRkTavoGeometricFeatureReportItem, CRkObject, "CRkTavoGeometricFeatureReportItem")
RK_IMPLEMENT_MODEL(CRkTavoGeometricFeatureReport, CRkTavoRecordArray, "CRkTavoGeometricFeatureReport")
RK_IMPLEMENT_MODEL(COleRkTavoGeometricFeatureReportItem, COleDisp, "COleRkTavoGeometricFeatureReportItem")
RK_IMPLEMENT_MODEL(COleRkTavoGeometricFeatureReport, COleRkTavoObjects, "COleRkTavoGeometricFeatureReport")
RK_IMPLEMENT_MODEL(CRkTavoGeometricPatternMatchReportItem, CRkObject, "CRkTavoGeometricPatternMatchReportItem")
RK_IMPLEMENT_MODEL(CRkTavoGeometricPatternMatchReport, CRkTavoRecordArray, "CRkTavoGeometricPatternMatchReport")
RK_IMPLEMENT_MODEL(COleRkTavoGeometricPatternMatchReportItem, COleDisp, "COleRkTavoGeometricPatternMatchReportItem")
RK_IMPLEMENT_MODEL(COleRkTavoGeometricPatternMatchReport, COleRkTavoObjects, "COleRkTavoGeometricPatternMatchReport")
RK_IMPLEMENT_MODEL(CRkTavoMultipleGeometricTemplate, CRkObject, "CRkTavoMultipleGeometricTemplate")
RK_IMPLEMENT_MODEL(COleRkTavoMultipleGeometricTemplate, COleDisp, "COleRkTavoMultipleGeometricTemplate")

// ---- Records ----

namespace {
// The values are placed by position, so they follow the order of the struct's fields. A field
// inserted or moved there shifts the values after it, and the list may still compile.
void LearnAdvancedDefaults(void* record) {
    auto* r = static_cast<Priv_LearnGeometricPatternAdvancedOptions*>(record);
    *r = {10, 0.2, 5, 15, 0.5, 25, 2};
}
// Fourteen values by position, in the order of the struct's fields; the dispatch ids in
// kMatchAdvancedClass are numbered separately and are no guide to that order.
void MatchAdvancedDefaults(void* record) {
    auto* r = static_cast<Priv_MatchGeometricPatternAdvancedOptions*>(record);
    *r = {5, 5, 20, 0.0, 200, 0, 1, 20.0, 10.0, 10.0, 80.0, 0, 0, 1};
}
// Sets the fields by name; those not mentioned, such as subPixelAccuracy and the pointers to other
// records, keep what they held before the call.
void MatchDefaults(void* record) {
    auto* r = static_cast<Priv_MatchGeometricPatternOptions*>(record);
    // The mode holds rotation alone, although ranges for scale and occlusion are filled in below.
    // A caller who adds those modes starts from sizes of 75 to 125 per cent and up to 25 per cent
    // hidden.
    r->matchMode = kTavoGeometricMatchRotationInvariant;
    r->scaleRange = {75.0f, 125.0f};
    r->occlusionRange = {0.0f, 25.0f};
    r->numMatchesRequested = 1;
    // Scores run to 1000, so by default a match has to reach 800.
    r->minimumMatchScore = 800.0f;
    // With this flag on, the curve options of learning stand in for the record's own; a caller who
    // edits CurveOptions must also turn the flag off for the edit to count.
    r->useLearnCurveOptions = 1;
}
// Switches on all ten kinds, so a new options object excludes nothing until the caller clears a
// field.
void AllFeatureTypes(void* record) {
    auto* r = static_cast<Priv_GeometricFeatureTypeOptions*>(record);
    *r = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
}
}  // namespace

template <>
const RecordLayout& LayoutOf<Priv_LearnGeometricPatternAdvancedOptions>() {
    // A local static is built on the first call and then shared, so a layout can be asked for
    // while other globals are still being set up. The empty braces mean that this record lists no
    // arrays.
    static const RecordLayout layout{sizeof(Priv_LearnGeometricPatternAdvancedOptions), {}, &LearnAdvancedDefaults};
    return layout;
}
template <>
const RecordLayout& LayoutOf<Priv_LearnGeometricPatternOptions>() {
    // The last list names records that this one points to, with the layout of each. Taking those
    // addresses calls the other LayoutOf functions, so the nested layouts are finished before this
    // one. There is no defaults function at this level; the advanced record's defaults come from
    // its own layout.
    static const RecordLayout layout{
        sizeof(Priv_LearnGeometricPatternOptions),
        {},
        nullptr,
        {{offsetof(Priv_LearnGeometricPatternOptions, curveOptions), &LayoutOf<Priv_CurveOptions>()},
         {offsetof(Priv_LearnGeometricPatternOptions, advanced),
          &LayoutOf<Priv_LearnGeometricPatternAdvancedOptions>()}}};
    return layout;
}
template <>
const RecordLayout& LayoutOf<Priv_MatchGeometricPatternAdvancedOptions>() {
    static const RecordLayout layout{sizeof(Priv_MatchGeometricPatternAdvancedOptions), {}, &MatchAdvancedDefaults};
    return layout;
}
template <>
const RecordLayout& LayoutOf<Priv_MatchGeometricPatternOptions>() {
    // Uses all four parts of a layout: the size, one array of angle ranges, the defaults function,
    // and the two records pointed to. The offsets come from offsetof, so they follow the struct
    // when it changes.
    static const RecordLayout layout{
        sizeof(Priv_MatchGeometricPatternOptions),
        {{offsetof(Priv_MatchGeometricPatternOptions, angleRanges), sizeof(TavoRange), nullptr, true}},
        &MatchDefaults,
        {{offsetof(Priv_MatchGeometricPatternOptions, curveOptions), &LayoutOf<Priv_CurveOptions>()},
         {offsetof(Priv_MatchGeometricPatternOptions, advanced),
          &LayoutOf<Priv_MatchGeometricPatternAdvancedOptions>()}}};
    return layout;
}
template <>
const RecordLayout& LayoutOf<Priv_GeometricFeatureTypeOptions>() {
    static const RecordLayout layout{sizeof(Priv_GeometricFeatureTypeOptions), {}, &AllFeatureTypes};
    return layout;
}
template <>
const RecordLayout& LayoutOf<Priv_GeometricFeatureReportItem>() {
    // The length of the array differs from feature to feature, so it is kept behind a handle. The
    // element size given here has to agree with GetData and SetData of the feature's face, which
    // copy in units of double.
    static const RecordLayout layout{
        sizeof(Priv_GeometricFeatureReportItem),
        {{offsetof(Priv_GeometricFeatureReportItem, data), sizeof(double), nullptr, true}}};
    return layout;
}
template <>
const RecordLayout& LayoutOf<Priv_GeometricPatternMatchReportItem2>() {
    using Item = Priv_GeometricPatternMatchReportItem2;
    // Of the four arrays only the features name a layout for their elements, because a feature in
    // turn owns an array of numbers; points are plain values and need none. The label is an array
    // with elements of one byte.
    static const RecordLayout layout{sizeof(Item),
                                     {{offsetof(Item, boundingPoints), sizeof(TavoPoint), nullptr, true},
                                      {offsetof(Item, calibratedBoundingPoints), sizeof(TavoPoint), nullptr, true},
                                      {offsetof(Item, features), sizeof(Priv_GeometricFeatureReportItem),
                                       &LayoutOf<Priv_GeometricFeatureReportItem>(), true},
                                      {offsetof(Item, label), 1}}};
    return layout;
}

// ---- Options ----

CRkTavoLearnGeometricPatternOptions::CRkTavoLearnGeometricPatternOptions()
    : m_origin(CreateObject<CRkTavoPoint>()),
      m_curves(CreateObject<CRkTavoCurveOptions>()),
      m_advanced(CreateObject<CRkTavoLearnGeometricPatternAdvancedOptions>()) {
    // The children are created in the initialiser list, so they exist by the time this call
    // dereferences them. In a constructor the call is bound to this class's own version.
    AttachSubObjects();
}

// The children are told to let go of the record before their references are dropped. A script may
// still hold a face on one of them, in which case Release does not end the child and it would be
// left viewing memory that goes with this model.
CRkTavoLearnGeometricPatternOptions::~CRkTavoLearnGeometricPatternOptions() {
    DetachSubObjects();
    m_advanced->Release();
    m_curves->Release();
    m_origin->Release();
}

void CRkTavoLearnGeometricPatternOptions::AttachSubObjects() {
    // With no record there is nothing to view, and the children stay as they are.
    if (!GetData()) return;
    // The ampersand marks the difference: the origin lies inside this record and is viewed at its
    // address, while the curve and advanced options are separate records reached through pointers
    // stored in it.
    m_origin->AttachData(&Data().originOffset);
    m_curves->AttachData(Data().curveOptions);
    m_advanced->AttachData(Data().advanced);
}

// The counterpart of AttachSubObjects, and it must name the same children. It does not look at
// GetData, so it can also run when no record is held.
void CRkTavoLearnGeometricPatternOptions::DetachSubObjects() {
    m_origin->Detach();
    m_curves->Detach();
    m_advanced->Detach();
}

CRkTavoMatchGeometricPatternOptions::CRkTavoMatchGeometricPatternOptions()
    : m_ranges(NewRecordCollection<CRkTavoRanges>()),
      m_scale(CreateObject<CRkTavoRange>()),
      m_occlusion(CreateObject<CRkTavoRange>()),
      m_curves(CreateObject<CRkTavoCurveOptions>()),
      m_advanced(CreateObject<CRkTavoMatchGeometricPatternAdvancedOptions>()) {
    // As with the learning options, the five children are complete before they are pointed at the
    // record.
    AttachSubObjects();
}

// Detaches first for the same reason as the learning options do, then drops the references in the
// reverse of the order in which the children were created.
CRkTavoMatchGeometricPatternOptions::~CRkTavoMatchGeometricPatternOptions() {
    DetachSubObjects();
    m_advanced->Release();
    m_curves->Release();
    m_occlusion->Release();
    m_scale->Release();
    m_ranges->Release();
}

// Three kinds of part are attached here: the angle ranges by the handle of their array, the scale
// and occlusion ranges by their address inside the record, and the curve and advanced options by
// the pointers that the record holds. A new child needs a line here and one in DetachSubObjects.
void CRkTavoMatchGeometricPatternOptions::AttachSubObjects() {
    if (!GetData()) return;
    m_ranges->AttachData(Data().angleRanges);
    m_scale->AttachData(&Data().scaleRange);
    m_occlusion->AttachData(&Data().occlusionRange);
    m_curves->AttachData(Data().curveOptions);
    m_advanced->AttachData(Data().advanced);
}

void CRkTavoMatchGeometricPatternOptions::DetachSubObjects() {
    // A collection lets go of its array by being attached to null; the children that view a single
    // record have Detach for this.
    m_ranges->AttachData(nullptr);
    m_scale->Detach();
    m_occlusion->Detach();
    m_curves->Detach();
    m_advanced->Detach();
}

// The general factory is told both the class of the face and the class of the model it stands on.
// The two must belong together, because a face reaches its model by its type. The model is the
// options' own child, so edits made through the face reach these options.
IDispatch* COleRkTavoLearnGeometricPatternOptions::GetAdvancedOptions() {
    return COleDisp::FindOrCreate(nullptr, Model().Advanced(),
                                  RuntimeClassOf<COleRkTavoLearnGeometricPatternAdvancedOptions>(),
                                  RuntimeClassOf<CRkTavoLearnGeometricPatternAdvancedOptions>(), nullptr);
}
// The same as for learning, with the pair of classes for matching.
IDispatch* COleRkTavoMatchGeometricPatternOptions::GetAdvancedOptions() {
    return COleDisp::FindOrCreate(nullptr, Model().Advanced(),
                                  RuntimeClassOf<COleRkTavoMatchGeometricPatternAdvancedOptions>(),
                                  RuntimeClassOf<CRkTavoMatchGeometricPatternAdvancedOptions>(), nullptr);
}

// ---- Features ----

IDispatch* COleRkTavoGeometricFeatureReportItem::FindOrCreate(CRkModelHost* control, CRkObject* model,
                                                              CRkObject* extra) {
    // The parameters are those that SetWrapper and COleCollection::FindOrCreate expect of an
    // item's factory; this function is handed to both.
    return COleDisp::FindOrCreate(control, model, RuntimeClassOf<COleRkTavoGeometricFeatureReportItem>(),
                                  RuntimeClassOf<CRkTavoGeometricFeatureReportItem>(), extra);
}

// Copies the feature's numbers into a new array that belongs to the caller, so changing that array
// leaves the feature alone until it is assigned back through SetData.
VARIANT COleRkTavoGeometricFeatureReportItem::GetData() {
    const TavoHandle* data = Model().Data().data;
    // Both start out empty, so a feature without an array, or a library call that fills in
    // nothing, skips the copy below.
    int32_t count = 0;
    void* values = nullptr;
    if (data) {
        tavoPrivHandleGetCount(data, &count);
        tavoPrivHandleGetData(data, &values);
    }
    CDataBuffer buffer;
    if (count > 0 && values) {
        // Three numbers, for example, make an array of three VT_R8 elements and a copy of 24
        // bytes.
        buffer.Create(VT_R8, count);
        std::memcpy(buffer.AccessData(), values, static_cast<size_t>(count) * sizeof(double));
        // Access has to end before the array is handed over: a SAFEARRAY that is still locked
        // cannot be destroyed by the one who receives it.
        buffer.UnaccessData();
    }
    // Detach gives the array to the caller. When nothing was copied, the buffer is handed over as
    // it was constructed.
    return buffer.Detach();
}

// Only an array of doubles is taken; an empty one leaves the numbers as they were. The record is
// written in place, without a write access: nothing else views the numbers.
void COleRkTavoGeometricFeatureReportItem::SetData(const VARIANT* value) {
    // The type is compared as a whole, so an array of variants, an array of another number type or
    // an array passed by reference is refused as a type mismatch.
    if (value->vt != (VT_ARRAY | VT_R8)) ThrowOleException(DISP_E_TYPEMISMATCH);
    CDataBuffer buffer;
    buffer.SetFromVariant(VT_R8, value);
    const long count = buffer.GetCount();
    Priv_GeometricFeatureReportItem& record = Model().Data();
    // Nothing is raised in either case. A feature whose record has no array handle ignores the new
    // numbers, because there is nothing to resize.
    if (count == 0 || !record.data) return;
    // The resize makes room for the exact number of values, and its status is checked before
    // anything is written. Assigning four numbers to a feature that held three leaves an array of
    // four.
    CheckHandleStatus(tavoPrivHandleResize(record.data, sizeof(double), static_cast<int32_t>(count)));
    // The address is fetched only after the resize, since one taken earlier could refer to the
    // storage from before it.
    void* values = nullptr;
    tavoPrivHandleGetData(record.data, &values);
    std::memcpy(values, buffer.AccessData(), static_cast<size_t>(count) * sizeof(double));
    buffer.UnaccessData();
}

// A report created by a script begins with a collection of its own, ready to be filled by a
// library call. The wrapper is what turns a model in that collection into the object a script
// receives.
COleRkTavoGeometricFeatureReport::COleRkTavoGeometricFeatureReport() {
    SetObject(NewRecordCollection<CRkTavoGeometricFeatureReport>());
    SetWrapper(&COleRkTavoGeometricFeatureReportItem::FindOrCreate);
}

IDispatch* COleRkTavoGeometricFeatureReport::FindOrCreate(CRkModelHost* control, CRkObjectArray* array,
                                                          CRkObject* extra) {
    // Wraps a collection that already exists, such as the features of one match. The item factory
    // is passed along because a face made this way must wrap its items just as one made by the
    // constructor does.
    return COleCollection::FindOrCreate(control, array, RuntimeClassOf<COleRkTavoGeometricFeatureReport>(),
                                        RuntimeClassOf<CRkTavoGeometricFeatureReport>(),
                                        &COleRkTavoGeometricFeatureReportItem::FindOrCreate, extra);
}

// ---- The geometric pattern match report ----

CRkTavoGeometricPatternMatchReportItem::CRkTavoGeometricPatternMatchReportItem()
    : m_position(CreateObject<CRkTavoPoint>()),
      m_boundingPoints(NewRecordCollection<CRkTavoPoints>()),
      m_features(NewRecordCollection<CRkTavoGeometricFeatureReport>()),
      m_calibratedPosition(CreateObject<CRkTavoPoint>()),
      m_calibratedBoundingPoints(NewRecordCollection<CRkTavoPoints>()) {
    // The three collections and two points exist by now; the call points them at this match's
    // record if there is one.
    AttachSubObjects();
}

// A script can keep the features or corners of a match after the match itself is gone. Detaching
// before the releases keeps such an object from viewing this item's record.
CRkTavoGeometricPatternMatchReportItem::~CRkTavoGeometricPatternMatchReportItem() {
    DetachSubObjects();
    m_calibratedBoundingPoints->Release();
    m_calibratedPosition->Release();
    m_features->Release();
    m_boundingPoints->Release();
    m_position->Release();
}

// The two positions lie inside the record and are viewed at their addresses. The corners, the
// features and the calibrated corners are arrays of their own, so their handles are attached
// instead.
void CRkTavoGeometricPatternMatchReportItem::AttachSubObjects() {
    if (!GetData()) return;
    m_position->AttachData(&Data().position);
    m_boundingPoints->AttachData(Data().boundingPoints);
    m_features->AttachData(Data().features);
    m_calibratedPosition->AttachData(&Data().calibratedPosition);
    m_calibratedBoundingPoints->AttachData(Data().calibratedBoundingPoints);
}

// Collections are attached to null and points are detached, which undoes the five lines of
// AttachSubObjects one for one.
void CRkTavoGeometricPatternMatchReportItem::DetachSubObjects() {
    m_position->Detach();
    m_boundingPoints->AttachData(nullptr);
    m_features->AttachData(nullptr);
    m_calibratedPosition->Detach();
    m_calibratedBoundingPoints->AttachData(nullptr);
}

IDispatch* COleRkTavoGeometricPatternMatchReportItem::FindOrCreate(CRkModelHost* control, CRkObject* model,
                                                                   CRkObject* extra) {
    // Gives a match its face. The report's constructor below registers this function as the
    // wrapper of its items.
    return COleDisp::FindOrCreate(control, model, RuntimeClassOf<COleRkTavoGeometricPatternMatchReportItem>(),
                                  RuntimeClassOf<CRkTavoGeometricPatternMatchReportItem>(), extra);
}

// Built like the feature report: an empty collection of its own first, then the function that
// wraps a match.
COleRkTavoGeometricPatternMatchReport::COleRkTavoGeometricPatternMatchReport() {
    SetObject(NewRecordCollection<CRkTavoGeometricPatternMatchReport>());
    SetWrapper(&COleRkTavoGeometricPatternMatchReportItem::FindOrCreate);
}

// ---- The multiple geometric template ----

CRkTavoMultipleGeometricTemplate::CRkTavoMultipleGeometricTemplate()
    : m_handle(tavoPrivCreateMultipleGeometricTemplate()) {}

// The model owns the library's handle and disposes of it here. The test is needed because creation
// can fail and leave the handle null.
CRkTavoMultipleGeometricTemplate::~CRkTavoMultipleGeometricTemplate() {
    if (m_handle) tavoDispose(m_handle);
}

// Takes over ownership of the handle: the caller must not dispose of it afterwards. It must not be
// the handle already held, since that one is disposed of before the new one is stored. Code that
// fetched the old handle earlier must stop using it.
void CRkTavoMultipleGeometricTemplate::Replace(void* handle) {
    if (m_handle) tavoDispose(m_handle);
    m_handle = handle;
}

COleRkTavoMultipleGeometricTemplate::COleRkTavoMultipleGeometricTemplate() {
    auto* model = CreateObject<CRkTavoMultipleGeometricTemplate>();
    // The model is given to the face before its handle is tested, so if the next line raises an
    // error the model is already attached to the face's base part.
    SetObject(model);
    // The model's constructor does not report a failed creation; a null handle is the only sign of
    // it, and it is turned into an error here so that no script receives a set without a template
    // behind it.
    if (!model->Handle()) RaiseLastVisionError();
}

void COleRkTavoMultipleGeometricTemplate::AddTemplate(IDispatch* templateImage, const std::string& label) {
    // The wrapper stays in scope until the library call is over, because the image pointer is
    // obtained through it.
    RkTavoBufferPtr image(templateImage);
    const TavoImage* learned = image.OpenForReading();
    // Failure is raised as an error from a method of the object itself; the methods of the control
    // go through Finish instead. The label is passed as a C string, so a zero character inside it
    // ends it.
    if (!tavoPrivAddGeometricTemplate(Model().Handle(), learned, label.c_str())) RaiseLastVisionError();
}

void COleRkTavoMultipleGeometricTemplate::SetMatchOptions(const std::string& label, IDispatch* matchOptions) {
    // The reference points into the options object that the script passed in, which the script
    // keeps alive during the call. The record goes to the library whole, together with its
    // pointers to the curve and advanced options.
    const Priv_MatchGeometricPatternOptions& options =
        FaceArgument<COleRkTavoMatchGeometricPatternOptions>(matchOptions, "RkTavoMatchGeometricOptions")
            .Model()
            .Data();
    // The label is the link to AddTemplate: it says which template of the set these options are
    // for. As there, a zero character ends it.
    if (!tavoPrivSetGeometricTemplateMatchOptions(Model().Handle(), label.c_str(), &options)) RaiseLastVisionError();
}

// ---- Methods ----

// An optional output that is written only when the caller passed a reference: a value given in its
// place is left alone.
struct OutputReference {
    VARIANT* argument;  // as the caller passed it; null when missing
};
// Tells the method binding how to turn a raw argument into an OutputReference. It has to stand
// before the method table, where ReadMultipleGeometricTemplateFile is bound and these traits are
// needed.
template <>
struct automation::ArgTraits<OutputReference> {
    static constexpr VARTYPE vt = VT_VARIANT | VT_BYREF;
    static constexpr bool output = true;
    // Keeps the address of the caller's own VARIANT, not a copy, since a copy could not carry the
    // result back. A missing argument becomes null, which WriteText takes as nothing to do.
    struct Storage {
        OutputReference value;
        explicit Storage(VARIANT* argument) : value{IsMissing(argument) ? nullptr : argument} {}
        OutputReference Get() { return value; }
    };
};

namespace {

// Handles the two ways in which a variable can arrive: as a reference to a VARIANT, or as a
// reference to a string when the client's variable is typed. Other types fall through both tests
// and are left unchanged.
void WriteText(OutputReference out, const char* text) {
    VARIANT* a = out.argument;
    if (!a) return;
    if (a->vt == (VT_VARIANT | VT_BYREF) && a->pvarVal) {
        // The old value is cleared first, or whatever it held would leak. VariantClear also leaves
        // the variable empty, so the type and the new string can then be set in turn.
        VariantClear(a->pvarVal);
        a->pvarVal->vt = VT_BSTR;
        a->pvarVal->bstrVal = AllocBstr(text);
    } else if (a->vt == (VT_BSTR | VT_BYREF) && a->pbstrVal) {
        // Frees the string that the reference pointed to before it is overwritten. SysFreeString
        // accepts null, so a string variable that was not yet assigned is no special case.
        SysFreeString(*a->pbstrVal);
        *a->pbstrVal = AllocBstr(text);
    }
}

// Returns the model behind an options argument by reference. The argument belongs to the caller
// and outlives the method call, so callers here may keep references into its record until they
// return.
template <class Face>
auto& ArgumentModel(IDispatch* argument, const char* progId) {
    // The static_cast checks nothing by itself; it relies on ObjectFromDispatchArg having been
    // told which class is wanted. The class and the cast must therefore name the same Face.
    return static_cast<Face*>(ObjectFromDispatchArg(argument, RuntimeClassOf<Face>(), progId, TRUE))->Model();
}

// Leads from the caller's report object to its collection model, which IntoReport then fills in
// place. The class passed to ObjectFromDispatchArg and the type in the cast have to agree.
CRkTavoGeometricPatternMatchReport& MatchReportArg(IDispatch* report) {
    return static_cast<COleRkTavoGeometricPatternMatchReport*>(
               ObjectFromDispatchArg(report, RuntimeClassOf<COleRkTavoGeometricPatternMatchReport>(),
                                     "RkTavoGeometricPatternMatchReport", TRUE))
        ->Report();
}

// The name given here begins with CRk because that is the progId under which kFeatureReportClass
// registers this report.
CRkTavoGeometricFeatureReport& FeatureReportArg(IDispatch* report) {
    return static_cast<COleRkTavoGeometricFeatureReport*>(
               ObjectFromDispatchArg(report, RuntimeClassOf<COleRkTavoGeometricFeatureReport>(),
                                     "CRkTavoGeometricFeatureReport", TRUE))
        ->Report();
}

// Returns the model and not the handle, because reading a file has to replace the handle inside
// the model. The other callers take Handle() from it for the length of one call.
CRkTavoMultipleGeometricTemplate& MultipleArg(IDispatch* templates) {
    return static_cast<COleRkTavoMultipleGeometricTemplate*>(
               ObjectFromDispatchArg(templates, RuntimeClassOf<COleRkTavoMultipleGeometricTemplate>(),
                                     "RkTavoMultipleGeometricTemplate", TRUE))
        ->Model();
}

// One library call on a report's array inside its write access.
template <class Call>
long IntoReport(CTavoVisionCtrl& vision, CRkTavoRecordArray& report, Call&& call) {
    // A report without a record array has nowhere to put results, so the library is not called at
    // all.
    if (!report.GetData()) RaiseCantAccessItem();
    int32_t done = 0;
    {
        // The write access covers the library call alone. It closes at the end of the block, also
        // when the call throws, and before Finish turns the outcome into the method's result.
        ArrayDataAccess records(&report);
        done = call(records.Get());
    }
    return vision.Finish(done);
}

long LearnGeometricPattern(CTavoVisionCtrl& vision, IDispatch* templateImage, IDispatch* options, Optional maskImage) {
    // The options are resolved before the image is opened for learning, so a wrong options
    // argument is refused while the template is still untouched.
    const Priv_LearnGeometricPatternOptions& record =
        ArgumentModel<COleRkTavoLearnGeometricPatternOptions>(options, "RkTavoLearnGeometricOptions").Data();
    RkTavoBufferPtr image(templateImage);
    // Learning writes to the template image, which is why it is opened with OpenForLearning and
    // held by a pointer that is not const. The mask is only read.
    TavoImage* learned = image.OpenForLearning();
    // Declared outside the test below so that the mask is still held when the library reads its
    // pixels. Without a mask argument it wraps null.
    RkTavoBufferPtr mask(maskImage.IsMissing() ? nullptr : GetVariantDispatch(maskImage.Get()));
    const TavoImage* maskPixels = nullptr;
    if (!maskImage.IsMissing()) {
        // Leaving the mask out and passing something that has no image behind it are different
        // cases: the first learns the whole template, the second is an error and does not count as
        // having no mask.
        if (mask.IsNull()) RaiseInvalidImage();
        maskPixels = mask.OpenForReading();
    }
    // The library takes the origin as two separate numbers and the two option records by the
    // pointers stored in the options record.
    return vision.Finish(tavoLearnGeometricPattern(learned, record.originOffset.x, record.originOffset.y,
                                                   record.curveOptions, record.advanced, maskPixels));
}

long MatchGeometricPattern(CTavoVisionCtrl& vision, IDispatch* searchImage, IDispatch* templateImage,
                           IDispatch* options, IDispatch* report, Optional regions) {
    // A reference into the caller's options, not a copy: the library reads the very record that
    // the options object and its children view.
    const Priv_MatchGeometricPatternOptions& record =
        ArgumentModel<COleRkTavoMatchGeometricPatternOptions>(options, "RkTavoMatchGeometricOptions").Data();
    // The report is resolved but not yet opened. The images and regions follow, and all of them
    // can fail, so a bad argument leaves the matches of an earlier search in place.
    CRkTavoGeometricPatternMatchReport& matches = MatchReportArg(report);
    RkTavoBufferPtr source(searchImage), pattern(templateImage);
    const TavoImage* from = source.OpenForReading();
    const TavoImage* learned = pattern.OpenForReading();
    // Holds the region for the whole search, since the lambda asks for it only when IntoReport
    // runs. Like the images, it is let go when the method returns.
    ScopedROI roi(RegionsROI(regions));
    // The lambda captures by reference, which works because IntoReport calls it at once and does
    // not keep it.
    return IntoReport(vision, matches, [&](TavoHandle* records) {
        return tavoPrivMatchGeometricPattern(from, learned, &record, roi.Get(), records);
    });
}

long LearnMultipleGeometricPatterns(CTavoVisionCtrl& vision, IDispatch* templates) {
    // There is no image and no report here: the work is done on the set behind the handle, and
    // matching later finds it there.
    return vision.Finish(tavoPrivLearnMultipleGeometricPatterns(MultipleArg(templates).Handle()));
}

long MatchMultipleGeometricPatterns(CTavoVisionCtrl& vision, IDispatch* searchImage, IDispatch* templates,
                                    IDispatch* report, Optional regions) {
    RkTavoBufferPtr source(searchImage);
    const TavoImage* from = source.OpenForReading();
    // The handle remains the property of the template object and is borrowed for this call. No
    // options argument is taken, because the options belong to the labels and were set with
    // SetMatchOptions.
    void* handle = MultipleArg(templates).Handle();
    CRkTavoGeometricPatternMatchReport& matches = MatchReportArg(report);
    ScopedROI roi(RegionsROI(regions));
    // The matches of the different templates land in one report; the Label property of an item
    // tells which template it came from.
    return IntoReport(vision, matches, [&](TavoHandle* records) {
        return tavoPrivMatchMultipleGeometricPatterns(from, handle, roi.Get(), records);
    });
}

long GetGeometricTemplateFeatureInfo(CTavoVisionCtrl& vision, IDispatch* templateImage, IDispatch* features) {
    RkTavoBufferPtr image(templateImage);
    // Opened for reading only, since listing the features changes nothing in the template. The
    // image must already have been learned, as its features are the result of learning.
    const TavoImage* learned = image.OpenForReading();
    CRkTavoGeometricFeatureReport& report = FeatureReportArg(features);
    // What the report receives are features like those of a match, but taken from the template
    // itself and not from a place in a searched image.
    return IntoReport(vision, report,
                      [&](TavoHandle* records) { return tavoPrivGetGeometricTemplateFeatureInfo(learned, records); });
}

long GetGeometricFeaturesFromCurves(CTavoVisionCtrl& vision, IDispatch* curves, IDispatch* features,
                                    Optional featureTypes) {
    CRkTavoCurveReport& curveReport =
        static_cast<COleRkTavoCurveReport*>(
            ObjectFromDispatchArg(curves, RuntimeClassOf<COleRkTavoCurveReport>(), "RkTavoCurveReport", TRUE))
            ->Report();
    CRkTavoGeometricFeatureReport& report = FeatureReportArg(features);
    // Stays null when the caller gives no choice of kinds, and the library is handed that null. An
    // options object just created is not the same argument, though it has all ten kinds switched
    // on.
    const Priv_GeometricFeatureTypeOptions* types = nullptr;
    if (!featureTypes.IsMissing()) {
        // An optional argument arrives as a plain VARIANT, so it can hold a number or a string.
        // That is refused as a type mismatch before any attempt to find an object in it.
        if (!IsVariantDispatch(featureTypes.Get())) ThrowOleException(DISP_E_TYPEMISMATCH);
        types = &static_cast<COleRkTavoGeometricFeatureTypeOptions*>(
                     ObjectFromVariantArg(featureTypes.Get(), RuntimeClassOf<COleRkTavoGeometricFeatureTypeOptions>(),
                                          "RkTavoGeometricFeatureTypeOptions", TRUE))
                     ->Model()
                     .Data();
    }
    // The curves are only read, so their handle is used directly; the write access that IntoReport
    // opens is for the feature report alone. A curve report without an array is refused before the
    // feature report is opened.
    const TavoHandle* read = curveReport.GetData();
    if (!read) RaiseCantAccessItem();
    return IntoReport(vision, report, [&](TavoHandle* records) {
        return tavoPrivGetGeometricFeaturesFromCurves(read, types, records);
    });
}

// ---- Multiple geometric template files ----

long ReadMultipleGeometricTemplateFile(CTavoVisionCtrl& vision, IDispatch* templates, const std::string& path,
                                       OutputReference description) {
    // Found before the file is read, so a wrong first argument raises its error without a template
    // having been loaded that nobody would own.
    CRkTavoMultipleGeometricTemplate& model = MultipleArg(templates);
    // Filled with zeros, so the description reads as an empty text if the library puts nothing
    // there.
    char buffer[256] = {};
    void* handle = tavoReadMultipleGeometricPatternFile(path.c_str(), buffer);
    // A file that cannot be read leaves the object with the templates it had and the caller's
    // description variable unchanged. The 0 passed to Finish is the library's sign of failure,
    // unlike the 0 returned at the end.
    if (!handle) return vision.Finish(0);
    // From here on the model owns the new handle, and the templates it held before are gone. This
    // comes before the description is written, so the handle has an owner whatever happens next.
    model.Replace(handle);
    WriteText(description, buffer);
    // This 0 is the method's own status for success; Finish is called only on the failing path.
    return 0;
}

long WriteMultipleGeometricTemplateFile(CTavoVisionCtrl& vision, IDispatch* templates, const std::string& path,
                                        Optional description) {
    void* handle = MultipleArg(templates).Handle();
    int32_t writable = 0;
    // Two outcomes are kept apart: the check itself can fail, which the library has already
    // recorded as an error, or it can succeed and answer that the set cannot be written.
    if (!tavoPrivCheckMultipleGeometricTemplate(handle, &writable)) return vision.Finish(0);
    if (!writable) {
        // The check succeeded, so the library has no error to report for this case. One is set by
        // hand first, so that Finish finds the reason for the failure.
        tavoSetError(kTavoErrorTemplateNotWritable, nullptr);
        return vision.Finish(0);
    }
    // Lives outside the block because the pointer from c_str() is still needed in the call at the
    // end.
    std::string text;
    const bool given = !description.IsMissing();
    if (given) {
        // Only a string passed by value is accepted. A number, and also a string passed by
        // reference, counts as an illegal argument.
        if (description.Get()->vt != VT_BSTR) RaiseIllegal();
        text = Utf8FromBstr(description.Get()->bstrVal);
        // Keeps the text up to its first zero character: of the five characters a, b, zero, c, d
        // only "ab" remains. When there is none, find returns npos and substr keeps the whole
        // text.
        text = text.substr(0, text.find('\0'));
    }
    // The library can tell a missing description from an empty one: the first is passed as null,
    // the second as an empty string.
    return vision.Finish(tavoWriteMultipleGeometricPatternFile(handle, path.c_str(), given ? text.c_str() : nullptr));
}

// The label of a match: its characters, and a text stored up to its first zero character.
BSTR GetItemLabel(COleRkTavoGeometricPatternMatchReportItem& face) {
    // Each read allocates a new string, which passes to the caller as is usual for a property that
    // returns a BSTR.
    return AllocBstr(TextOf(face.Model().Data().label));
}
void SetItemLabel(COleRkTavoGeometricPatternMatchReportItem& face, const std::string& text) {
    auto& model = face.Model();
    // The label is changed inside a write access to the item's record, which lasts until the
    // function returns. The store below must go through access.Get() while it is open.
    StructDataAccess<Priv_GeometricPatternMatchReportItem2> access(&model);
    // The view refers to text, which lives until the end of the call, so no second string is made.
    // With no zero character in the text, the length is npos and the view covers all of it.
    SetTextOf(access.Get()->label, std::string_view(text).substr(0, text.find('\0')));
}

// ---- Descriptions ----

using LearnFace = COleRkTavoLearnGeometricPatternOptions;
using LearnAdvancedFace = COleRkTavoLearnGeometricPatternAdvancedOptions;
using MatchFace = COleRkTavoMatchGeometricPatternOptions;
using MatchAdvancedFace = COleRkTavoMatchGeometricPatternAdvancedOptions;
using TypesFace = COleRkTavoGeometricFeatureTypeOptions;
using FeatureFace = COleRkTavoGeometricFeatureReportItem;
using FeatureReportFace = COleRkTavoGeometricFeatureReport;
using ItemFace = COleRkTavoGeometricPatternMatchReportItem;
using ReportFace = COleRkTavoGeometricPatternMatchReport;
using MultipleFace = COleRkTavoMultipleGeometricTemplate;
using LearnAdvanced = Priv_LearnGeometricPatternAdvancedOptions;
using MatchAdvanced = Priv_MatchGeometricPatternAdvancedOptions;
using MatchRecord = Priv_MatchGeometricPatternOptions;
using Types = Priv_GeometricFeatureTypeOptions;
using Item = Priv_GeometricPatternMatchReportItem2;

// The numbers are the library's own constants, so a script's value is stored in matchMode without
// translation. To look for matches that are both turned and scaled, a script adds the rotation and
// the scale value.
const automation::Enumeration kGeometricMatchModes(
    "RkTavoGeometricMatchModes",
    {{"rktavoGeometricMatchShiftInvariant", kTavoGeometricMatchShiftInvariant, "Matches are moved only."},
     {"rktavoGeometricMatchRotationInvariant", kTavoGeometricMatchRotationInvariant, "Matches may be turned."},
     {"rktavoGeometricMatchScaleInvariant", kTavoGeometricMatchScaleInvariant, "Matches may be scaled."},
     {"rktavoGeometricMatchOcclusionInvariant", kTavoGeometricMatchOcclusionInvariant,
      "Matches may be partly hidden."}},
    "How a geometric pattern may differ from its template: the values add up.");
// A feature's Type holds one of these, and the type decides how the numbers in Data are to be
// read. Apart from the entry for no feature, there is one for each switch in kTypesClass, though
// in a different order.
const automation::Enumeration kFeatureTypes(
    "RkTavoGeometricFeatureTypes",
    {{"rktavoNotFoundFeature", kTavoNotFoundFeature, "No feature."},
     {"rktavoCircleFeature", kTavoCircleFeature, "A circle."},
     {"rktavoEllipseFeature", kTavoEllipseFeature, "An ellipse."},
     {"rktavoConstCurveFeature", kTavoConstCurveFeature, "An arc of constant curvature."},
     {"rktavoRectangleFeature", kTavoRectangleFeature, "A rectangle."},
     {"rktavoLegFeature", kTavoLegFeature, "A leg: the long arm of a corner."},
     {"rktavoCornerFeature", kTavoCornerFeature, "A corner."},
     {"rktavoParallelLinePairFeature", kTavoParallelLinePairFeature, "A pair of parallel lines."},
     {"rktavoPairOfParallelLinePairsFeature", kTavoPairOfParallelLinePairsFeature,
      "Two pairs of parallel lines that cross."},
     {"rktavoLineFeature", kTavoLineFeature, "A line."},
     {"rktavoClosedCurveFeature", kTavoClosedCurveFeature, "A closed curve."}},
    "The kinds of geometric features.");

// Binds script properties to fields of the record through member pointers, so there is no accessor
// to write for a plain number. The first argument is the dispatch id: clients that bind early
// store the number and not the name, so an existing id must keep its meaning.
const automation::AutomationClass kLearnAdvancedClass = automation::Creatable<LearnAdvancedFace>(
    "RkTavoLearnGeometricPatternAdvancedOptions",
    {.clsid = Guid(0x5DA6CB42, 0x0A4D, 0x4D3E, 0xA47D6411229F34BEull),
     .help = "Which features of a geometric template are learned."},
    {
        RecordField<LearnAdvancedFace, &LearnAdvanced::minimumRectangleLength>(1, "MinimumRectangleLength",
                                                                               "Shortest side of a rectangle."),
        RecordField<LearnAdvancedFace, &LearnAdvanced::minimumRectangleAspectRatio>(
            2, "MinimumRectangleAspectRatio", "Least ratio of a rectangle's shorter side to its longer."),
        RecordField<LearnAdvancedFace, &LearnAdvanced::minimumRadius>(3, "MinimumRadius",
                                                                      "Least radius of a circle or arc."),
        RecordField<LearnAdvancedFace, &LearnAdvanced::minimumLineLength>(4, "MinimumLineLength", "Shortest line."),
        RecordField<LearnAdvancedFace, &LearnAdvanced::minimumFeatureStrength>(
            5, "MinimumFeatureStrength",
            "Least edge strength of a curve that is learned, as a share of the strongest."),
        RecordField<LearnAdvancedFace, &LearnAdvanced::maximumFeaturesUsed>(6, "MaximumFeaturesUsed",
                                                                            "Most features kept."),
        RecordField<LearnAdvancedFace, &LearnAdvanced::maximumPixelDistanceFromLine>(
            7, "MaximumPixelDistanceFromLine", "Pixels by which a curve may leave a straight line."),
    });

// The three properties return child objects and have no setter: a script does not replace a child
// but changes values through it. The progId differs from the class name, and LearnGeometricPattern
// passes the same string when it resolves its options, so the two should change together.
const automation::AutomationClass kLearnClass = automation::Creatable<LearnFace>(
    "RkTavoLearnGeometricPatternOptions",
    {.clsid = Guid(0xB480669C, 0x0D05, 0x4A25, 0xB9E893B919D5A08Bull),
     .progId = "RkTavoLearnGeometricOptions",
     .help = "How a geometric template is learned."},
    {
        ReadOnly(1, "OriginOffset", &LearnFace::GetOriginOffset, "",
                 "Where the template's origin lies, in pixels from its centre.")
            .Returns("RkTavoPoint"),
        ReadOnly(2, "CurveOptions", &LearnFace::GetCurveOptions, "", "How the template's curves are found.")
            .Returns("RkTavoCurveOptions"),
        ReadOnly(3, "AdvancedOptions", &LearnFace::GetAdvancedOptions, "", "Which features are learned.")
            .Returns("RkTavoLearnGeometricPatternAdvancedOptions"),
    });

// Fields that serve as flags go through RecordBool, numbers through RecordField. The record's
// starting values come from MatchAdvancedDefaults, so a property added here also needs its place
// in that list.
const automation::AutomationClass kMatchAdvancedClass = automation::Creatable<MatchAdvancedFace>(
    "RkTavoMatchGeometricPatternAdvancedOptions",
    {.clsid = Guid(0x716C7B69, 0x484E, 0x49CA, 0xA608CD80AE89EA3Eull),
     .progId = "RkTavoMatchGeometricAdvancedOptions",
     .help = "The finer parameters of geometric matching."},
    {
        RecordField<MatchAdvancedFace, &MatchAdvanced::minimumFeaturesUsed>(1, "MinimumFeaturesUsed",
                                                                            "Least features used."),
        RecordField<MatchAdvancedFace, &MatchAdvanced::maximumFeaturesUsed>(2, "MaximumFeaturesUsed",
                                                                            "Most features reported with each match."),
        RecordBool<MatchAdvancedFace, &MatchAdvanced::correlationScore>(
            3, "CorrelationScore", "Whether each match's pixels are also correlated with the template's."),
        RecordField<MatchAdvancedFace, &MatchAdvanced::subPixelIterations>(
            4, "SubPixelIterations", "Most rounds of the least-squares fit of a match."),
        RecordField<MatchAdvancedFace, &MatchAdvanced::subPixelTolerance>(
            5, "SubPixelTolerance", "Pixels of movement below which the fit stops; 0 chooses."),
        RecordField<MatchAdvancedFace, &MatchAdvanced::initialMatchListLength>(
            6, "InitialMatchListLength", "Candidates kept from the coarse search."),
        RecordBool<MatchAdvancedFace, &MatchAdvanced::matchTemplateCurveScore>(
            7, "MatchTemplateCurveScore", "Whether the share of the match's edges on the template's is computed."),
        RecordField<MatchAdvancedFace, &MatchAdvanced::minimumMatchSeparationDistance>(
            8, "MinimumMatchSeparationDistance", "Pixels by which two matches must lie apart."),
        RecordField<MatchAdvancedFace, &MatchAdvanced::minimumMatchSeparationAngle>(
            9, "MinimumMatchSeparationAngle", "Degrees by which two matches at one place must differ."),
        RecordField<MatchAdvancedFace, &MatchAdvanced::minimumMatchSeparationScale>(
            10, "MinimumMatchSeparationScale", "Per cent of size by which two matches at one place must differ."),
        RecordField<MatchAdvancedFace, &MatchAdvanced::maximumMatchOverlap>(
            11, "MaximumMatchOverlap", "Most per cent by which two matches may overlap."),
        RecordBool<MatchAdvancedFace, &MatchAdvanced::coarseResult>(
            12, "CoarseResult", "Whether matches are reported without their least-squares fit."),
        RecordBool<MatchAdvancedFace, &MatchAdvanced::smoothContours>(13, "SmoothContours",
                                                                      "Whether contours are smoothed."),
        RecordBool<MatchAdvancedFace, &MatchAdvanced::enableCalibrationSupport>(
            14, "EnableCalibrationSupport", "Whether calibrated positions are computed."),
    });

// The plain numbers and flags are bound to the record itself, while the ranges, curve options and
// advanced options are children that the model attaches to it. MatchDefaults supplies the starting
// values, and its progId string is also used in SetMatchOptions and MatchGeometricPattern.
const automation::AutomationClass kMatchClass = automation::Creatable<MatchFace>(
    "RkTavoMatchGeometricPatternOptions",
    {.clsid = Guid(0xCBF99E2B, 0xC1F1, 0x4532, 0x900C2A47ECD004F8ull),
     .progId = "RkTavoMatchGeometricOptions",
     .help = "How a geometric template is searched for."},
    {
        RecordField<MatchFace, &MatchRecord::matchMode>(1, "MatchMode", "How matches may differ from the template.")
            .Returns("RkTavoGeometricMatchModes"),
        RecordBool<MatchFace, &MatchRecord::subPixelAccuracy>(2, "SubPixelAccuracy",
                                                              "Whether matches are fitted to their edges closely."),
        ReadOnly(3, "RotationAngleRanges", &MatchFace::GetRotationAngleRanges, "",
                 "The angles, in degrees, at which turned matches are looked for; none means every angle.")
            .Returns("RkTavoRanges"),
        ReadOnly(4, "ScaleRange", &MatchFace::GetScaleRange, "", "The sizes, in per cent, of scaled matches.")
            .Returns("RkTavoRange"),
        RecordNonNegative<MatchFace, &MatchRecord::numMatchesRequested>(5, "NumMatchesRequested",
                                                                        "Most matches returned."),
        RecordScore<MatchFace, &MatchRecord::minimumMatchScore>(6, "MinimumMatchScore",
                                                                "Least score of a match, of 1000."),
        ReadOnly(7, "OcclusionRange", &MatchFace::GetOcclusionRange, "", "The per cent of a match that may be hidden.")
            .Returns("RkTavoRange"),
        ReadOnly(8, "CurveOptions", &MatchFace::GetCurveOptions, "", "How the image's curves are found.")
            .Returns("RkTavoCurveOptions"),
        ReadOnly(9, "AdvancedOptions", &MatchFace::GetAdvancedOptions, "", "The finer parameters.")
            .Returns("RkTavoMatchGeometricPatternAdvancedOptions"),
        RecordBool<MatchFace, &MatchRecord::useLearnCurveOptions>(
            10, "UseLearnCurveOptions", "Whether the curve options of learning are used in place of CurveOptions."),
    });

// The switches start as set by AllFeatureTypes. A script that wants circles only has to clear the
// other nine.
const automation::AutomationClass kTypesClass = automation::Creatable<TypesFace>(
    "RkTavoGeometricFeatureTypeOptions",
    {.clsid = Guid(0x57B1C1A5, 0xB53B, 0x4411, 0xBAFD7A63C5446006ull),
     .iid = Guid(0xE4A69F8D, 0x0793, 0x4386, 0x808D27BC8B9CC871ull),
     .help = "Which kinds of geometric features are returned."},
    {
        RecordBool<TypesFace, &Types::circles>(1, "circleFeatures", "Circles."),
        RecordBool<TypesFace, &Types::ellipses>(2, "ellipseFeatures", "Ellipses."),
        RecordBool<TypesFace, &Types::constCurves>(3, "constCurveFeatures", "Arcs of constant curvature."),
        RecordBool<TypesFace, &Types::corners>(4, "cornerFeatures", "Corners."),
        RecordBool<TypesFace, &Types::rectangles>(5, "rectangleFeatures", "Rectangles."),
        RecordBool<TypesFace, &Types::legs>(6, "legFeatures", "Legs: the long arms of corners."),
        RecordBool<TypesFace, &Types::parallelLinePairs>(7, "parallelLinePairFeatures", "Pairs of parallel lines."),
        RecordBool<TypesFace, &Types::pairsOfParallelLinePairs>(8, "pairOfParallelLinePairsFeatures",
                                                                "Two pairs of parallel lines that cross."),
        RecordBool<TypesFace, &Types::lines>(9, "lineFeatures", "Lines."),
        RecordBool<TypesFace, &Types::closedCurves>(10, "closedCurveFeatures", "Closed curves."),
    });

// Declared as an interface without a class id: a script cannot create a feature but gets it from a
// report. Data is written through SetData, which takes an array of doubles and ignores an empty
// one.
const automation::AutomationClass kFeatureClass = automation::Interface<FeatureFace>(
    "RkTavoGeometricFeatureReportItem",
    {.iid = Guid(0x7F72EB59, 0x35D5, 0x4202, 0xBD79A3247C690F34ull), .help = "One geometric feature."},
    {
        RecordField<FeatureFace, &Priv_GeometricFeatureReportItem::type>(1, "Type", "The kind of feature.")
            .Returns("RkTavoGeometricFeatureTypes"),
        Property(2, "Data", &FeatureFace::GetData, &FeatureFace::SetData, "",
                 "The feature's numbers, an array of doubles laid out by its type."),
    });

// Item carries DISPID_VALUE, which makes it the default member, so report(i) in a script means
// report.Item(i). It is declared here to state the type of its result; the remaining members come
// from kTavoObjectsClass.
const automation::AutomationClass kFeatureReportClass = automation::Creatable<FeatureReportFace>(
    "RkTavoGeometricFeatureReport",
    {.clsid = Guid(0x54754555, 0xA6E3, 0x4B04, 0x8C99194B39D31860ull),
     .iid = Guid(0x5E1262DD, 0x65BF, 0x4F3F, 0x880A296CB5C0D60Full),
     .progId = "CRkTavoGeometricFeatureReport",
     .help = "Geometric features, one item each."},
    {
        Method(DISPID_VALUE, "Item", &COleCollection::Item, "Item", "Returns the specified object from the collection.")
            .Returns("RkTavoGeometricFeatureReportItem"),
    },
    &kTavoObjectsClass);

// Two properties, Scale under id 5 and ScaledAmount under id 16, are bound to the same field and
// so always agree. Label is bound to the two free functions above, which take the face as their
// first parameter, because its text needs converting both ways.
const automation::AutomationClass kItemClass = automation::Interface<ItemFace>(
    "RkTavoGeometricPatternMatchReportItem",
    {.iid = Guid(0x53F04A64, 0x18BA, 0x4F7F, 0xB7A1A92ED809E54Full),
     .help = "One place where a geometric template was found."},
    {
        ReadOnly(1, "Position", &ItemFace::GetPosition, "", "The template's origin in the match.")
            .Returns("RkTavoPoint"),
        RecordField<ItemFace, &Item::angle>(2, "Angle", "Degrees by which the match is turned counter-clockwise."),
        RecordField<ItemFace, &Item::score>(3, "Score", "How well the match agrees, of 1000."),
        ReadOnly(4, "BoundingPoints", &ItemFace::GetBoundingPoints, "", "The corners of the template where it lies.")
            .Returns("RkTavoPoints"),
        RecordField<ItemFace, &Item::scale>(5, "Scale", "The size of the match, in per cent of the template's."),
        RecordBool<ItemFace, &Item::inverse>(6, "Inverse", "Whether the match has the template's contrast reversed."),
        RecordField<ItemFace, &Item::occlusion>(7, "Occlusion", "Per cent of the template's edges not found."),
        RecordField<ItemFace, &Item::templateMatchCurveScore>(
            8, "TemplateMatchCurveScore", "How well the template's curves are found in the match, of 1000."),
        RecordField<ItemFace, &Item::matchTemplateCurveScore>(
            9, "MatchTemplateCurveScore", "How many of the match's curves are the template's, of 1000."),
        RecordField<ItemFace, &Item::correlationScore>(
            10, "CorrelationScore", "The correlation of the match's pixels with the template's, of 1000."),
        ReadOnly(11, "GeometricFeatures", &ItemFace::GetGeometricFeatures, "", "The template's features in the match.")
            .Returns("RkTavoGeometricFeatureReport"),
        Property(12, "Label", &GetItemLabel, &SetItemLabel, "", "The label of the template that matched."),
        ReadOnly(13, "CalibratedPosition", &ItemFace::GetCalibratedPosition, "",
                 "The position in real-world coordinates.")
            .Returns("RkTavoPoint"),
        RecordField<ItemFace, &Item::calibratedAngle>(14, "CalibratedAngle", "The angle in real-world coordinates."),
        ReadOnly(15, "CalibratedBoundingPoints", &ItemFace::GetCalibratedBoundingPoints, "",
                 "The corners in real-world coordinates.")
            .Returns("RkTavoPoints"),
        RecordField<ItemFace, &Item::scale>(16, "ScaledAmount", "The same as Scale."),
    });

// Unlike its items, the report can be created by a script, which has to make one before it calls a
// matching method: the methods fill a report and do not return one.
const automation::AutomationClass kReportClass = automation::Creatable<ReportFace>(
    "RkTavoGeometricPatternMatchReport",
    {.clsid = Guid(0x1B8B22DB, 0x8B21, 0x4169, 0x86F54E4D31E6E0F4ull),
     .iid = Guid(0xC64E666E, 0x2E5A, 0x45DA, 0xA8574C1B16DF80D3ull),
     .help = "The places where a geometric template was found, best first."},
    {
        Method(DISPID_VALUE, "Item", &COleCollection::Item, "Item", "Returns the specified object from the collection.")
            .Returns("RkTavoGeometricPatternMatchReportItem"),
    },
    &kTavoObjectsClass);

// The usual order of use is AddTemplate, then SetMatchOptions for that label where needed, then
// the control's LearnMultipleGeometricPatterns, and matching last. Reading a file replaces the
// whole set, including templates added before.
const automation::AutomationClass kMultipleClass = automation::Creatable<MultipleFace>(
    "RkTavoMultipleGeometricTemplate",
    {.clsid = Guid(0x35FD4240, 0x0E72, 0x4E24, 0xAC1FAFE808AD10A4ull),
     .iid = Guid(0xCE1D5780, 0x73F5, 0x4C3B, 0x940467BE38CF20B0ull),
     .help = "Geometric templates under labels, searched for at once."},
    {
        Method(1, "AddTemplate", &MultipleFace::AddTemplate, "Template As RkTavoImage, Label",
               "Adds a copy of a learned geometric template under a label."),
        Method(2, "SetMatchOptions", &MultipleFace::SetMatchOptions,
               "Label, MatchOptions As RkTavoMatchGeometricPatternOptions",
               "Sets the options with which the template of a label is searched for."),
    });

// Adds these methods to the vision control. The parameter text must list what the function takes
// after the control itself, in the same order, with square brackets round those that may be left
// out: MatchGeometricPattern has five, of which Regions is optional. The ids, not the position in
// the list, identify the methods. The Create methods share one template, CreateObjectMethod, and
// differ only in the face they make.
const automation::MemberContribution kGeometricMethods(
    kVisionControlName,
    {
        Method(352, "LearnGeometricPattern", &LearnGeometricPattern,
               "Template As RkTavoImage, Options As RkTavoLearnGeometricPatternOptions, [MaskImage]",
               "Prepares an image for use as a geometric template."),
        Method(355, "MatchGeometricPattern", &MatchGeometricPattern,
               "SearchImage As RkTavoImage, Template As RkTavoImage, "
               "MatchGeometricOptions As RkTavoMatchGeometricPatternOptions, "
               "GeometricPatternMatchReport As RkTavoGeometricPatternMatchReport, [Regions]",
               "Finds a learned geometric template in an image."),
        Method(376, "GetGeometricTemplateFeatureInfo", &GetGeometricTemplateFeatureInfo,
               "TemplateImage As RkTavoImage, Features As RkTavoGeometricFeatureReport",
               "Lists the features learned in a geometric template."),
        Method(377, "GetGeometricFeaturesFromCurves", &GetGeometricFeaturesFromCurves,
               "Curves As RkTavoCurveReport, Features As RkTavoGeometricFeatureReport, [FeatureTypes]",
               "Finds geometric features in curves."),
        Method(380, "LearnMultipleGeometricPatterns", &LearnMultipleGeometricPatterns,
               "MultipleGeometricTemplate As RkTavoMultipleGeometricTemplate",
               "Prepares the templates of a multiple geometric template for matching."),
        Method(381, "MatchMultipleGeometricPatterns", &MatchMultipleGeometricPatterns,
               "SearchImage As RkTavoImage, MultipleGeometricTemplate As RkTavoMultipleGeometricTemplate, "
               "GeometricPatternMatchReport As RkTavoGeometricPatternMatchReport, [Regions]",
               "Finds the templates of a multiple geometric template in an image."),
        Method(382, "ReadMultipleGeometricTemplateFile", &ReadMultipleGeometricTemplateFile,
               "MultipleTemplate As RkTavoMultipleGeometricTemplate, Path, [Description]",
               "Reads a multiple geometric template from file."),
        Method(383, "WriteMultipleGeometricTemplateFile", &WriteMultipleGeometricTemplateFile,
               "MultipleTemplate As RkTavoMultipleGeometricTemplate, Path, [Description]",
               "Writes a multiple geometric template to file."),
        Method(348, "CreateRkTavoGeometricPatternMatchReport", &CreateObjectMethod<ReportFace>, "",
               "Creates an RkTavoGeometricPatternMatchReport object.")
            .Returns("RkTavoGeometricPatternMatchReport"),
        Method(349, "CreateRkTavoLearnGeometricPatternAdvancedOptions", &CreateObjectMethod<LearnAdvancedFace>, "",
               "Creates an RkTavoLearnGeometricPatternAdvancedOptions object.")
            .Returns("RkTavoLearnGeometricPatternAdvancedOptions"),
        Method(351, "CreateRkTavoLearnGeometricPatternOptions", &CreateObjectMethod<LearnFace>, "",
               "Creates an RkTavoLearnGeometricPatternOptions object.")
            .Returns("RkTavoLearnGeometricPatternOptions"),
        Method(353, "CreateRkTavoMatchGeometricPatternAdvancedOptions", &CreateObjectMethod<MatchAdvancedFace>, "",
               "Creates an RkTavoMatchGeometricPatternAdvancedOptions object.")
            .Returns("RkTavoMatchGeometricPatternAdvancedOptions"),
        Method(354, "CreateRkTavoMatchGeometricPatternOptions", &CreateObjectMethod<MatchFace>, "",
               "Creates an RkTavoMatchGeometricPatternOptions object.")
            .Returns("RkTavoMatchGeometricPatternOptions"),
        Method(375, "CreateRkTavoGeometricFeatureReport", &CreateObjectMethod<FeatureReportFace>, "",
               "Creates an RkTavoGeometricFeatureReport object.")
            .Returns("RkTavoGeometricFeatureReport"),
        Method(378, "CreateRkTavoGeometricFeatureTypeOptions", &CreateObjectMethod<TypesFace>, "",
               "Creates an RkTavoGeometricFeatureTypeOptions object.")
            .Returns("RkTavoGeometricFeatureTypeOptions"),
        Method(379, "CreateRkTavoMultipleGeometricTemplate", &CreateObjectMethod<MultipleFace>, "",
               "Creates an RkTavoMultipleGeometricTemplate object.")
            .Returns("RkTavoMultipleGeometricTemplate"),
    });

}  // namespace
