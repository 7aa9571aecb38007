/*
 * Presents an image acquisition task to OLE automation clients as a control. Properties and
 * methods check their arguments, reach the CRkTavoTask model through Task(), which initialises the
 * control first, and leave the work to it or to its colour, lookup table, pulse, signal and
 * encoder parts. Methods that yield a driver status pass it through MethodTail, which either
 * raises an error or returns a mapped number, depending on ExceptionOnError. Events travel the
 * other way: the Fire functions pack values into VARIANT arrays for the container. The tables at
 * the end bind names and dispatch numbers to these functions, so a changed signature, range or
 * event argument must be changed in both places.
 */
#include "acquisition/acquisition_control.h"

#include <limits>

#include "acquisition/color.h"
#include "acquisition/encoder.h"
#include "acquisition/lookup_tables.h"
#include "acquisition/pages/acquisition_pages.h"
#include "acquisition/pulses.h"
#include "acquisition/session.h"
#include "acquisition/signals.h"
#include "framework/pages/about.h"
#include "framework/errors/errors.h"
#include "framework/persistence/persist_context.h"
#include "vision/core/errors/vision_errors.h"

using automation::Method;
using automation::Property;
using automation::ReadOnly;
using automation::ReadOnlyRefusingPut;

RK_IMPLEMENT_MODEL(CTavoCtrl, CRkOleControl, "CTavoCtrl")

namespace {
// {8655EE93-D864-11D0-B521-00A024D63828} and its dispatch and event interfaces.
const CLSID kAcquisitionClsid = {0x8655EE93, 0xD864, 0x11D0, {0xB5, 0x21, 0x00, 0xA0, 0x24, 0xD6, 0x38, 0x28}};
// The three identifiers differ only in the last digit of their first field: 1 for the dispatch
// interface, 2 for the events, 3 for the class. The two interface ones are used twice, in the
// constructor and in the description tables, and must be the same in both, which sharing these
// constants ensures.
const IID kAcquisitionIid = {0x8655EE91, 0xD864, 0x11D0, {0xB5, 0x21, 0x00, 0xA0, 0x24, 0xD6, 0x38, 0x28}};
const IID kAcquisitionEventsIid = {0x8655EE92, 0xD864, 0x11D0, {0xB5, 0x21, 0x00, 0xA0, 0x24, 0xD6, 0x38, 0x28}};
// Name under which ExchangeModel exchanges the root object with a persistence context. It belongs
// to the stored form of a control, so it has to stay the same for data that has already been
// saved.
constexpr const char* kRootName = "Tavo";
constexpr UINT kDesignTimeBitmap = 228;
constexpr DWORD kMiscStatus = 0x20591;
// Upper bound for properties that are limited only from below. It is taken from int32_t, the width
// of a long on Windows and of a VT_I4 value.
constexpr long kLongMax = std::numeric_limits<int32_t>::max();
constexpr double kDoubleMax = std::numeric_limits<double>::max();

// Dispatch numbers of the control's own events. The Fire functions send them and
// kAcquisitionEvents declares them; clients bind their handlers to the numbers, so an existing one
// must not be given to another event.
enum EventId : DISPID {
    kAcquiredImageEvent = 1,
    kTavoErrorEvent = 2,
    kTavoWarningEvent = 3,
    kSignalOccurrenceEvent = 4
};

// Builds a VT_I4 variant. The value lies in the variant itself and nothing is allocated, so the
// results need no VariantClear and can be copied by plain assignment.
VARIANT LongVariant(long value) {
    VARIANT result;
    VariantInit(&result);
    result.vt = VT_I4;
    result.lVal = value;
    return result;
}
}  // namespace

CTavoCtrl::CTavoCtrl() {
    // The base class gets the same dispatch and event identifiers that the class description
    // publishes. If the two differed, clients would ask for an interface that the control does not
    // answer to.
    InitializeIIDs(&kAcquisitionIid, &kAcquisitionEventsIid);
    SetDesignTimeImage(kDesignTimeBitmap, TRUE);
}

// Hands the root object to the context under its fixed name, together with the runtime class
// expected of it. That class has to be the one CreateDefaultModel makes and Task() tests for.
BOOL CTavoCtrl::ExchangeModel(CPropExchange* exchange, CPersistContext* context, CRkObject** model) {
    return context->ExchangeRootObject(kRootName, model, RuntimeClassOf<CRkTavoTask>());
}

// Makes the model of a control that has no stored one. Any class not derived from CRkTavoTask
// would fail the IsKindOf test in Task(), and with it nearly every property and method here.
CRkObject* CTavoCtrl::CreateDefaultModel() {
    return CRkControlObject::CreateObjectForControl(RuntimeClassOf<CRkTavoTask>(), this);
}

// Marks the task for configuration after a change to persistent data; other changes leave the
// board's settings as they are. The changed value itself is not looked at. Unlike Task(), this
// neither initialises the control nor raises an error: with no root, or a root of another class,
// it does nothing.
void CTavoCtrl::OnModelChanged(BOOL persistent, long value) {
    if (!persistent) return;
    if (CRkObject* root = GetRootObject(FALSE); root && root->IsKindOf(RuntimeClassOf<CRkTavoTask>()))
        static_cast<CRkTavoTask*>(root)->m_needsConfigure = TRUE;
}

// Opens the property pages through the base class, but returns FALSE without opening them while
// the task's images have a pending error. The root is read directly instead of through Task(), so
// a control without a usable task still gets the base behaviour and no error is raised here.
BOOL CTavoCtrl::OnProperties(LPMSG message, HWND parent, LPCRECT rect) {
    CRkObject* root = GetRootObject(FALSE);
    auto* task = root && root->IsKindOf(RuntimeClassOf<CRkTavoTask>()) ? static_cast<CRkTavoTask*>(root) : nullptr;
    if (task && task->Images() && task->Images()->HasPendingError()) return FALSE;
    // Has to come before the base call, so that the task has been told of the modification by the
    // time the pages can change its settings.
    if (task) task->BeginModify();
    return CRkOleControl::OnProperties(message, parent, rect);
}

std::vector<CLSID> CTavoCtrl::GetPropPageIDs() {
    return {kTavoGeneralPageClsid,    kTavoAcquisitionPageClsid, kTavoSignalIoPageClsid, kTavoSizePageClsid,
            kTavoAttributesPageClsid, kTavoDevicePageClsid,      kAboutPageClsid};
}

// Gateway to the model for the properties and methods below. It returns a reference, so callers do
// not test for null; in exchange it raises an error when the root is absent or is not a
// CRkTavoTask. EnsureInitialized comes first because the root is looked up only afterwards, which
// also means that even a property read can initialise the control.
CRkTavoTask& CTavoCtrl::Task() {
    EnsureInitialized();
    CRkObject* root = GetRootObject(FALSE);
    // RaiseError must not return here, since the cast below dereferences root without another
    // test.
    if (!root || !root->IsKindOf(RuntimeClassOf<CRkTavoTask>()))
        RaiseError(kScodeInvalidArgument, kStrCantAccessItem, -1);
    return *static_cast<CRkTavoTask*>(root);
}

// Common end of the methods that yield a status. Zero and positive values, which include warnings,
// are mapped and returned. A negative status raises an error when ExceptionOnError is set;
// otherwise the call is reported as failed and the mapped number is returned. Because it can leave
// by exception, methods fill in their outputs before calling it.
long CTavoCtrl::MethodTail(long status) {
    // The description is a string resource number left for this call, 0 meaning none. It is taken
    // and cleared before anything can throw, and on success too, so that the text of one operation
    // never turns up in the error of a later one.
    const UINT description = m_pendingDescription;
    m_pendingDescription = 0;
    if (status < 0 && Task().ExceptionOnError()) {
        // A driver status is told in the driver's own words, without its bracketed name.
        char text[256] = {};
        // Driver codes are negative as a long, while the range limits are compared as unsigned
        // numbers. The cast keeps the bits: -1 becomes 0xFFFFFFFF, and any negative status becomes
        // at least 0x80000000.
        const auto code = static_cast<uint32_t>(status);
        // The driver is asked for its text only if the code lies in its range, both ends included.
        // If it has none to give, signalled by a result other than 0, control falls through to
        // RaiseVisionError below.
        if (code >= kLibraryDriverFirst && code <= kLibraryDriverLast && imgShowError(status, text) == 0) {
            // Guarantees an end to the string even if the driver filled all 256 bytes; the
            // std::string made next reads up to the first zero.
            text[sizeof text - 1] = 0;
            std::string driverText = text;
            // Cuts the name only if the text starts with '<' and a "> " follows. In "<ABC> text"
            // the "> " is found at 4, so 6 characters go and "text" remains. Text without both
            // marks is kept whole.
            if (const size_t close = driverText.find("> "); driverText.rfind('<', 0) == 0 && close != std::string::npos)
                driverText.erase(0, close + 2);
            // The operation's description comes first, then an empty line, then the driver's text.
            // Without a description the message starts with the two line breaks.
            std::string message = description ? LoadResString(description) : std::string();
            message += "\n\n" + driverText;
            // The error number given to the client is built from the mapped status, the same
            // mapping that the return value goes through, so a script meets the same numbering
            // whether it catches errors or tests results. The exception ends the call here.
            ThrowDispatchException(OwnErrorToScode(MapLibraryErrorToOwn(status)), message.c_str(), kHelpContextVision);
        }
        // Reached for failures outside the driver's range and for driver codes that have no text.
        // It gets the unmapped status, along with the description number instead of its loaded
        // text.
        RaiseVisionError(status, description, nullptr);
    }
    if (status < 0) automation::ReportCallFailure();  // the caller's outputs keep their values
    return MapLibraryErrorToOwn(status);
}

// ---- Events ----

void CTavoCtrl::FireStatusEvent(DISPID dispid, long status, long context, const std::string& text) {
    // Owns the string for the length of the call. The variant below only borrows the pointer
    // through Get(), so it must not be cleared: that would free the string a second time when this
    // object is destroyed.
    OwnedBstr description(text);
    VARIANT arguments[3];
    // The arguments stand in the order in which kAcquisitionEvents declares them: status, context,
    // description. The status goes out as it was passed in, whereas FireSignalOccurrence maps its
    // own.
    arguments[0] = LongVariant(status);
    arguments[1] = LongVariant(context);
    VariantInit(&arguments[2]);
    arguments[2].vt = VT_BSTR;
    arguments[2].bstrVal = description.Get();
    FireEvent(dispid, arguments);
}

// Fires AcquiredImage with the index passed by reference, as a variant that points to another
// variant. The handler therefore sees a VARIANT it may assign to; whatever it assigns is dropped
// when the call returns.
void CTavoCtrl::FireAcquiredImage(long imageIndex) {
    VARIANT index = LongVariant(imageIndex);
    VARIANT argument;
    VariantInit(&argument);
    argument.vt = VT_BYREF | VT_VARIANT;
    argument.pvarVal = &index;
    FireEvent(kAcquiredImageEvent, std::span<VARIANT>(&argument, 1));
    // A handler may have replaced the number with a string or an object through the reference, and
    // that would leak without this call. The outer argument only points to index and owns nothing,
    // so it is not cleared.
    VariantClear(&index);
}

// Fires SignalOccurrence with six arguments in their declared order. The user data is passed by
// reference to the caller's own variant, so a handler's assignment changes that variant, and it
// stays the caller's to clear.
void CTavoCtrl::FireSignalOccurrence(long source, long line, VARIANT* userData, long status, long context,
                                     const std::string& text) {
    OwnedBstr description(text);
    VARIANT arguments[6];
    arguments[0] = LongVariant(source);
    arguments[1] = LongVariant(line);
    VariantInit(&arguments[2]);
    arguments[2].vt = VT_BYREF | VT_VARIANT;
    arguments[2].pvarVal = userData;
    // Clients get the control's own error number here, in line with what MethodTail returns from a
    // method.
    arguments[3] = LongVariant(MapLibraryErrorToOwn(status));
    arguments[4] = LongVariant(context);
    VariantInit(&arguments[5]);
    arguments[5].vt = VT_BSTR;
    // Borrowed from description, which frees it at the end of the function; none of the arguments
    // is cleared here for that reason.
    arguments[5].bstrVal = description.Get();
    FireEvent(kSignalOccurrenceEvent, arguments);
}

// ---- Properties ----

void CTavoCtrl::SetROIHeight(long value) { Task().SetROIHeight(value); }
void CTavoCtrl::SetROIWidth(long value) { Task().SetROIWidth(value); }
void CTavoCtrl::SetROITop(long value) { Task().SetROITop(value); }
void CTavoCtrl::SetROILeft(long value) { Task().SetROILeft(value); }
// Works on a long copy because SetLongProp takes the address of a long. The member is written only
// if the helper returns true, so a refused or ineffective change leaves it untouched. SetVHA
// follows the same pattern.
void CTavoCtrl::SetAcquiredImageEnabled(int value) {
    long enabled = Task().m_acquiredImageEnabled;
    if (Task().SetLongProp(&enabled, value)) Task().m_acquiredImageEnabled = enabled;
}
void CTavoCtrl::SetImagesPerEvent(long value) { Task().SetImagesPerEvent(value); }
void CTavoCtrl::SetScaleMode(unsigned short* member, short value) {
    // The range check below is not enough on its own: 3, 5, 6 and 7 lie between 1 and 8 but are no
    // scale modes. The list has to match kScaleModes.
    if (value != 1 && value != 2 && value != 4 && value != 8)
        RaiseError(kScodeInvalidArgument, kStrValueNotInEnumeration, -1);
    Task().SetUShortInRange(member, value, 1, 8);
}
void CTavoCtrl::SetFrameFieldMode(short value) {
    // The cast turns a negative value into a large one, which the upper bound then refuses: -1
    // arrives as 65535, above 1.
    Task().SetUShortInRange(&Task().m_frameFieldMode, static_cast<unsigned short>(value), 0, 1);
}
void CTavoCtrl::SetChannel(long value) { Task().SetChannel(value); }
// The colour properties of the control, from here to ColorAverageCount, keep no copy of their own.
// They work on the same colour object that the Color property presents, so a value set either way
// is seen by both.
double CTavoCtrl::GetColorBrightness() { return Task().Color()->GetBrightness(); }
void CTavoCtrl::SetColorBrightness(double value) { Task().Color()->SetBrightness(value); }
double CTavoCtrl::GetColorContrast() { return Task().Color()->GetContrast(); }
void CTavoCtrl::SetColorContrast(double value) { Task().Color()->SetContrast(value); }
double CTavoCtrl::GetColorSaturation() { return Task().Color()->GetSaturation(); }
void CTavoCtrl::SetColorSaturation(double value) { Task().Color()->SetSaturation(value); }
// Serves two properties, ColorMode and SnapColorMode, which are therefore always equal.
short CTavoCtrl::GetColorMode() { return static_cast<short>(Task().Color()->GetSnapColorMode()); }
void CTavoCtrl::SetColorMode(short value) { Task().Color()->SetSnapColorMode(value); }
long CTavoCtrl::GetColorAverageCount() { return Task().Color()->GetAverageCount(); }
void CTavoCtrl::SetColorAverageCount(long value) { Task().Color()->SetAverageCount(value); }
void CTavoCtrl::SetFrameTimeout(long value) { Task().SetFrameTimeout(value); }
// The helper receives the address of the member, so the check and the store happen in one place.
// The bounds are the first and last values of kStartConditions.
void CTavoCtrl::SetStartCondition(short value) { Task().SetShortInRange(&Task().m_startCondition, value, 0, 1); }
void CTavoCtrl::SetAcquireField(long value) { Task().SetLongInRange(&Task().m_acquireField, value, 0, 2); }
long CTavoCtrl::GetLookupTable() { return Task().LookupTables()->GetLookupTable(); }
void CTavoCtrl::SetLookupTable(long value) {
    // Tested as a long, before the cast to short below could cut the value: 65536 would become 0
    // and pass for a valid table. The test relies on the tables being numbered without gaps
    // between these two.
    if (value < kTavoLutNormal || value > kTavoLutInverseBinary)
        RaiseError(kScodeInvalidArgument, kStrValueNotInEnumeration, -1);
    Task().LookupTables()->SetLookupTable(static_cast<short>(value));
    // The table takes effect at the board only when it is configured, so the task is marked for
    // it. This happens even if the same table was set again, but not if the setter raised an
    // error.
    Task().m_needsConfigure = TRUE;
}
void CTavoCtrl::SetAcquisitionType(long value) {
    // The limits are those of kAcquisitionTypes; a further acquisition type would need both
    // changed.
    CheckInEnumeration(value, 0, 1);
    Task().SetAcquisitionType(value);
}
void CTavoCtrl::SetBlackReferenceVolt(double value) {
    // Only the lower limit matters in practice; the upper one is the largest finite double. The
    // last argument gives the message for a negative voltage.
    Task().SetDoubleInRange(&Task().m_blackReferenceVolt, value, 0.0, kDoubleMax, kStrValueMustBeNonNegative);
}
void CTavoCtrl::SetWhiteReferenceVolt(double value) {
    Task().SetDoubleInRange(&Task().m_whiteReferenceVolt, value, 0.0, kDoubleMax, kStrValueMustBeNonNegative);
}
void CTavoCtrl::SetImageRep(long value) {
    // Checked while still a long, because the cast to short would let 65537 through as 1.
    if (value < 0 || value > 18) RaiseError(kScodeWrongObject, kStrValueNotInEnumeration, -1);
    Task().SetImageRep(static_cast<short>(value));
}
void CTavoCtrl::SetStartField(long value) { Task().SetUShortInRange(&Task().m_startField, value, 0, 1); }
void CTavoCtrl::SetVHA(int value) {
    long vha = Task().m_vha;
    if (Task().SetLongProp(&vha, value)) Task().m_vha = vha;
}
// Looks at the session that already exists and reports 0 if there is none, so a client can use
// this property to find out whether a session is open.
long CTavoCtrl::GetSessionID() {
    CRkTavoConf* session = Task().ExistingSession();
    return session ? static_cast<long>(session->m_sessionId) : 0;
}
// VT_DATE is a double that counts days, with the time of day as its fraction: .25 is six in the
// morning. It holds no allocated memory, so the client has nothing to free.
VARIANT CTavoCtrl::GetCalibrationDate() {
    VARIANT date;
    VariantInit(&date);
    date.vt = VT_DATE;
    date.date = Task().m_calibrationDate;
    return date;
}
void CTavoCtrl::SetCaptureStopBuffers(long value) {
    // With the largest long as the upper limit, only negative counts are refused; 0 is allowed.
    Task().SetLongInRange(&Task().m_captureStopBuffers, value, 0, kLongMax, kStrValueMustBeNonNegative);
}

// This getter and the four after it wrap a part of the task's model in an automation object tied
// to this control. The part itself stays with the task, so changes made through the wrapper act on
// the model directly.
IDispatch* CTavoCtrl::GetImages() { return COleTavoBuffers::FindOrCreate(this, Task().Images(), nullptr); }
IDispatch* CTavoCtrl::GetColor() { return COleTavoColor::FindOrCreate(this, Task().Color()); }
IDispatch* CTavoCtrl::GetPulses() { return COleTavoPulses::FindOrCreate(this, Task().Pulses()); }
IDispatch* CTavoCtrl::GetSignals() { return COleTavoSignals::FindOrCreate(this, Task().Signals()); }
IDispatch* CTavoCtrl::GetEncoder() { return COleTavoEncoder::FindOrCreate(this, Task().Encoder()); }

// ---- Methods ----

long CTavoCtrl::SetTrigger(short line, short action, short polarity) {
    // The arguments are checked before Task() is called, so a value outside its enumeration is
    // refused without the model being touched. The other methods that check enumerations keep the
    // same order.
    CheckInEnumeration(line, 0, 10);
    CheckInEnumeration(action, 0, 8);
    CheckInEnumeration(polarity, 0, 1);
    return MethodTail(Task().SetTrigger(line, action, polarity));
}

void CTavoCtrl::GetTrigger(short line, long* action, long* polarity) {
    CheckInEnumeration(line, 0, 10);
    // The task writes to locals, so it always gets valid addresses even if the client left out one
    // of the outputs. Each output is then filled in only if it was supplied.
    long a = 0, p = 0;
    Task().GetTrigger(line, &a, &p);
    if (action) *action = a;
    if (polarity) *polarity = p;
}

long CTavoCtrl::GetTriggerStatus(short line, automation::BoolOutput status) {
    CheckInEnumeration(line, 0, 10);
    long value = 0;
    const long result = Task().GetTriggerStatus(line, &value);
    // Any value other than 0 counts as asserted, so 2 gives VARIANT_TRUE, which is -1 and not 1.
    // It is written before MethodTail, which may throw.
    if (status) *status = value != 0 ? VARIANT_TRUE : VARIANT_FALSE;
    return MethodTail(result);
}

long CTavoCtrl::WindowPlot(long window, Optional imageIndex, Optional x, Optional y) {
    CRkTavoTask& task = Task();
    // Left-out arguments mean the first image, as the list counts from 1, drawn at position 0, 0.
    return MethodTail(task.WindowPlot(window, imageIndex.GetLong(1), x.GetLong(0), y.GetLong(0)));
}

VARIANT CTavoCtrl::GetCameraAttribute(const std::string& name) {
    const std::string value = Task().GetCameraAttribute(name);
    VARIANT result;
    VariantInit(&result);
    result.vt = VT_BSTR;
    // Release passes ownership of the string to the variant, and so to the client, which frees it
    // by clearing the result. The event functions use Get() instead, because there the string has
    // to stay theirs.
    result.bstrVal = OwnedBstr(value).Release();
    return result;
}

void CTavoCtrl::SetCameraAttribute(const std::string& name, const VARIANT* value) {
    CRkTavoTask& task = Task();
    // A property put has no result to return, so the mapped number is dropped. A failure still
    // shows, as a raised error or through the failure report in MethodTail. The value must point
    // to a valid variant and is passed on as text.
    MethodTail(task.SetCameraAttribute(name, CVariantHolder(*value).GetText()));
}

void CTavoCtrl::SetUserLookupTable(long kind, const VARIANT* table) {
    // kKinds is the number of tables, hence the last valid kind is one less. The named values in
    // kLookupTableTypes run from 0 to 7 and have to stay within it.
    CheckInEnumeration(kind, 0, CRkTavoLookupTables::kKinds - 1);
    Task().LookupTables()->SetUserLookupTable(static_cast<short>(kind), table);
    // Reached only if the table was accepted; an error raised by the setter leaves the flag as it
    // was.
    Task().m_needsConfigure = TRUE;
}

long CTavoCtrl::WaitOnSignal(long signal, long polarity, Optional line, Optional timeout) {
    CheckInEnumeration(signal, 0, 8);
    CheckInEnumeration(polarity, 0, 1);
    CRkTavoTask& task = Task();
    return MethodTail(task.WaitOnSignal(signal, polarity, line.GetLong(0), timeout.GetLong(120)));
}

long CTavoCtrl::ExtractImage(Optional imageToExtract, VARIANT* imageIndex) {
    CRkTavoTask& task = Task();
    long index = 0;
    // The index starts at 0 and the task replaces it, so a call that fails before setting it gives
    // 0 and no stray value.
    const long status = task.ExtractImage(imageToExtract.GetLong(0), &index);
    if (imageIndex) {
        // The client's variant may hold a string or an object from earlier use; overwriting it
        // without clearing would leak that. The output is written before MethodTail because a
        // failure can leave from there by exception.
        VariantClear(imageIndex);
        *imageIndex = LongVariant(index);
    }
    return MethodTail(status);
}

long CTavoCtrl::SaveImageToDisk(const std::string& fileName, IDispatch* image) {
    return MethodTail(Task().SaveImageToDisk(fileName, image));
}

long CTavoCtrl::EnableSignalOccurrence(long signal, long polarity, int rearm, Optional line, Optional userData) {
    CheckInEnumeration(signal, 0, 8);
    CheckInEnumeration(polarity, 0, 1);
    CRkTavoTask& task = Task();
    // Stands in for user data that was left out, so the task sees a plain empty variant and not
    // the marker automation uses for a missing argument. It lives on the stack, which makes the
    // pointer good only until this method returns.
    VARIANT empty;
    VariantInit(&empty);
    const VARIANT* data = userData.IsMissing() ? &empty : userData.Get();
    return MethodTail(task.EnableSignalOccurrence(signal, polarity, rearm, line.GetLong(0), data));
}

// Returns the attribute as a double whatever its type in the driver. A double holds every 32-bit
// integer exactly, signed or unsigned: 4294967295 comes through intact, while it would not fit in
// a VT_I4.
VARIANT CTavoCtrl::GetAttribute(long attribute, int typeUInt) {
    VARIANT result;
    VariantInit(&result);
    result.vt = VT_R8;
    result.dblVal = Task().GetAttribute(attribute, typeUInt);
    return result;
}

void CTavoCtrl::SetAttribute(long attribute, int typeUInt, const VARIANT* value) {
    // As in SetCameraAttribute, the returned number has nowhere to go, and failures reach the
    // client through what MethodTail raises or reports.
    MethodTail(Task().SetAttribute(attribute, typeUInt, value));
}

// ---- Description ----

const automation::Enumeration kErrorContexts(
    "RkTavoErrorContexts",
    {
        {"rktavoStarting", kContextStarting, "Starting an acquisition."},
        {"rktavoStopping", kContextStopping, "Stopping an acquisition."},
        {"rktavoResetting", kContextResetting, "Resetting the board."},
        {"rktavoConfiguring", kContextConfiguring, "Configuring the board."},
        {"rktavoAcquiring", kContextAcquiring, "Acquiring images."},
        {"rktavoSignalIO", kContextSignalIO, "Signal input and output."},
        {"rktavoConfiguringTriggers", kContextSignalIO, "Configuring triggers; the same as rktavoSignalIO."},
        {"rktavoPlottingImage", kContextPlotting, "Plotting an image."},
        {"rktavoInitializing", kContextInitializing, "Opening the board."},
        {"rktavoCameraAttribute", kContextCameraAttribute, "Reading or writing a camera attribute."},
        {"rktavoPropertyRead", kContextPropertyRead, "Reading a property of the board."},
        {"rktavoLoading", kContextLoading, "Loading settings."},
        {"rktavoSaving", kContextSaving, "Saving an image."},
    },
    "The operations that acquisition errors are reported for.");
// The first two values agree with those of kAcquisitionTypes; retriggering exists only here.
const automation::Enumeration kStopConditions("RkTavoStopConditionTypes",
                                              {{"rktavoOneShot", 0, "The acquisition stops after the last image."},
                                               {"rktavoContinuous", 1, "The acquisition runs until it is stopped."},
                                               {"rktavoRetrigger", 2,
                                                "Each pass over the images waits for a trigger."}},
                                              "Obsolete. When an acquisition stops.");
const automation::Enumeration kStartConditions("RkTavoStartConditionTypes",
                                               {{"rktavoImmediately", 0, "The acquisition starts at once."},
                                                {"rktavoOnTrigger", 1, "The acquisition starts on a trigger."}},
                                               "Obsolete. When an acquisition starts.");
const automation::Enumeration kAcquisitionTypes("RkTavoAcquisitionTypes",
                                                {{"rktavoAcquisitionOneShot", 0, "The images are acquired once."},
                                                 {"rktavoAcquisitionContinuous", 1,
                                                  "The images are acquired until the acquisition is stopped."}},
                                                "Whether an acquisition runs once or continuously.");
// The values are the divisors themselves and so are not consecutive: with 4, a line of 640 pixels
// becomes 160. SetScaleMode tests for each of them by number, so a new mode has to be added there
// as well.
const automation::Enumeration kScaleModes("RkTavoScaleModes",
                                          {{"rktavoScaleNone", 1, "Full size."},
                                           {"rktavoScaleDivideBy2", 2, "Half size."},
                                           {"rktavoScaleDivideBy4", 4, "A quarter of the size."},
                                           {"rktavoScaleDivideBy8", 8, "An eighth of the size."}},
                                          "Scaling of the acquired image.");
// Both constants have to lie within the 0 to 1 that SetFrameFieldMode accepts.
const automation::Enumeration kFrameFieldModes("RkTavoFrameFieldModes",
                                               {{"rktavoFieldMode", kTavoFieldMode, "Single fields."},
                                                {"rktavoFrameMode", kTavoFrameMode, "Whole frames."}},
                                               "Whether frames or single fields are acquired.");
// SetLookupTable uses the first and last entries as its limits. A table numbered beyond
// rktavoInverseBinary would be listed to clients but refused when set.
const automation::Enumeration kLookupTableNames("RkTavoLookupTables",
                                                {{"rktavoNormal", kTavoLutNormal, "Values unchanged."},
                                                 {"rktavoInverse", kTavoLutInverse, "Values inverted."},
                                                 {"rktavoLog", kTavoLutLog, "Logarithmic."},
                                                 {"rktavoInverseLog", kTavoLutInverseLog, "Inverted logarithmic."},
                                                 {"rktavoBinary", kTavoLutBinary, "Two levels."},
                                                 {"rktavoInverseBinary", kTavoLutInverseBinary,
                                                  "Two levels, inverted."}},
                                                "The board's standard lookup tables.");
// Kinds for SetUserLookupTable: 0 for all planes, 1 to 3 for one colour plane, 4 to 7 for one tap.
const automation::Enumeration kLookupTableTypes("RkTavoLookupTableTypes",
                                                {{"rktavoDefault", 0, "The table of every plane."},
                                                 {"rktavoRed", 1, "The red plane."},
                                                 {"rktavoGreen", 2, "The green plane."},
                                                 {"rktavoBlue", 3, "The blue plane."},
                                                 {"rktavoTap0", 4, "Tap 0."},
                                                 {"rktavoTap1", 5, "Tap 1."},
                                                 {"rktavoTap2", 6, "Tap 2."},
                                                 {"rktavoTap3", 7, "Tap 3."}},
                                                "The user lookup tables of a board.");

// Declares what the Fire functions send. Number, order and types of the arguments have to match
// the arrays built there: a long goes out as VT_I4, a string as VT_BSTR, and a VARIANT* as a
// variant passed by reference. A mismatch is not caught by the compiler, since the arrays carry no
// signature.
const automation::AutomationClass kAcquisitionEvents = automation::Events(
    "_DRkTavoEvents", {.iid = kAcquisitionEventsIid},
    {
        automation::Event<void(VARIANT*)>(kAcquiredImageEvent, "AcquiredImage", "ImageIndex",
                                          "An image of the list has been acquired (its 1-based index)."),
        automation::Event<void(long, long, const std::string&)>(kTavoErrorEvent, "TavoError",
                                                                "StatusCode, ContextID, ContextDescription",
                                                                "An acquisition operation failed."),
        automation::Event<void(long, long, const std::string&)>(kTavoWarningEvent, "TavoWarning",
                                                                "StatusCode, ContextID, ContextDescription",
                                                                "An acquisition operation warns."),
        automation::Event<void(long, long, VARIANT*, long, long, const std::string&)>(
            kSignalOccurrenceEvent, "SignalOccurrence",
            "Signal, SignalLineNumber, UserData, StatusCode, ContextID, ContextDescription", "A signal occurred."),
        // The framework's own: a stored control that cannot be loaded.
        stock_events::Error(),
    });

// Binds each property and method to its dispatch number, name and functions. Clients may have
// stored the numbers, so an existing one should keep its meaning and new members take new numbers.
// Argument names in square brackets correspond to Optional parameters, and their order follows the
// C++ signature. The names given to Returns are plain strings, so renaming an enumeration or a
// class means changing them here too. Obsolete trigger and plotting methods remain callable but
// are marked hidden.
const automation::AutomationClass kAcquisitionControlClass = automation::Creatable<CTavoCtrl>(
    kAcquisitionControlName,
    {.clsid = kAcquisitionClsid,
     .iid = kAcquisitionIid,
     .eventsIid = kAcquisitionEventsIid,
     .progId = "RkTavoControlsLib.RkTavo.1",
     .interfaceName = "_DRkTavo",
     .help = "RkTavo Control",
     .isControl = true,
     .miscStatus = kMiscStatus,
     .toolboxBitmap = 1,
     .userTypeName = "RkTavo Control (Halvorn)"},
    {
        Property(1, "Interface", &CTavoCtrl::GetInterface, &CTavoCtrl::SetInterface, "",
                 "The name of the board's interface."),
        Property(2, "ROIHeight", &CTavoCtrl::GetROIHeight, &CTavoCtrl::SetROIHeight, "",
                 "Height in lines of the region of the camera image that is acquired."),
        Property(3, "ROIWidth", &CTavoCtrl::GetROIWidth, &CTavoCtrl::SetROIWidth, "",
                 "Width in pixels of the region of the camera image that is acquired."),
        Property(4, "StopCondition", &CTavoCtrl::GetStopCondition, &CTavoCtrl::SetStopCondition, "",
                 "Obsolete. Whether an acquisition stops after the last image, runs on, or waits for a trigger at each "
                 "pass.")
            .Returns("RkTavoStopConditionTypes"),
        Property(5, "AcquiredImageEnabled", &CTavoCtrl::GetAcquiredImageEnabled, &CTavoCtrl::SetAcquiredImageEnabled,
                 "", "True: the AcquiredImage event fires as images arrive."),
        Property(6, "ImagesPerEvent", &CTavoCtrl::GetImagesPerEvent, &CTavoCtrl::SetImagesPerEvent, "",
                 "Number of image notifications between two AcquiredImage events."),
        Property(7, "HScaleMode", &CTavoCtrl::GetHScaleMode, &CTavoCtrl::SetHScaleMode, "",
                 "Horizontal scaling of the acquired image.")
            .Returns("RkTavoScaleModes"),
        Property(8, "VScaleMode", &CTavoCtrl::GetVScaleMode, &CTavoCtrl::SetVScaleMode, "",
                 "Vertical scaling of the acquired image.")
            .Returns("RkTavoScaleModes"),
        Property(9, "ExceptionOnError", &CTavoCtrl::GetExceptionOnError, &CTavoCtrl::SetExceptionOnError, "",
                 "True: a failing operation raises an error; False: it returns the error number."),
        Property(
            10, "ErrorEventMask", &CTavoCtrl::GetErrorEventMask, &CTavoCtrl::SetErrorEventMask, "",
            "The operations, as RkTavoErrorContexts bits, whose errors and warnings fire TavoError and TavoWarning."),
        Property(11, "ROITop", &CTavoCtrl::GetROITop, &CTavoCtrl::SetROITop, "",
                 "Top line of the region of the camera image that is acquired."),
        Property(12, "ROILeft", &CTavoCtrl::GetROILeft, &CTavoCtrl::SetROILeft, "",
                 "Left column of the region of the camera image that is acquired."),
        Property(13, "FrameFieldMode", &CTavoCtrl::GetFrameFieldMode, &CTavoCtrl::SetFrameFieldMode, "",
                 "Whether frames or single fields are acquired.")
            .Returns("RkTavoFrameFieldModes"),
        Property(14, "Channel", &CTavoCtrl::GetChannel, &CTavoCtrl::SetChannel, "", "The board's video input channel."),
        Property(15, "ColorBrightness", &CTavoCtrl::GetColorBrightness, &CTavoCtrl::SetColorBrightness, "",
                 "Brightness of colour acquisitions."),
        Property(16, "ColorContrast", &CTavoCtrl::GetColorContrast, &CTavoCtrl::SetColorContrast, "",
                 "Contrast of colour acquisitions."),
        Property(17, "ColorSaturation", &CTavoCtrl::GetColorSaturation, &CTavoCtrl::SetColorSaturation, "",
                 "Saturation of colour acquisitions."),
        Property(18, "ColorMode", &CTavoCtrl::GetColorMode, &CTavoCtrl::SetColorMode, "",
                 "The SnapColor mode of colour acquisitions.")
            .Returns("RkTavoSnapColorModes"),
        Property(19, "ColorAverageCount", &CTavoCtrl::GetColorAverageCount, &CTavoCtrl::SetColorAverageCount, "",
                 "Number of frames averaged into one SnapColor image."),
        Property(20, "ColorImageRep", &CTavoCtrl::GetColorImageRep, &CTavoCtrl::SetColorImageRep, "",
                 "The representation of colour pixels, as ImageRep."),
        Property(21, "FrameTimeout", &CTavoCtrl::GetFrameTimeout, &CTavoCtrl::SetFrameTimeout, "",
                 "Time in milliseconds to wait for a frame."),
        Property(22, "StartCondition", &CTavoCtrl::GetStartCondition, &CTavoCtrl::SetStartCondition, "",
                 "Obsolete. Whether an acquisition starts at once or on a trigger.")
            .Returns("RkTavoStartConditionTypes"),
        Method(23, "Start", &CTavoCtrl::Start, "", "Starts a continuous or one-shot acquisition into the images."),
        Method(24, "Stop", &CTavoCtrl::Stop, "", "Stops the acquisition."),
        Method(25, "Reset", &CTavoCtrl::Reset, "", "Releases the board."),
        ReadOnly(26, "Images", &CTavoCtrl::GetImages, "", "The images that the control acquires into.")
            .Returns("RkTavoImages"),
        Method(27, "AcquireImage", &CTavoCtrl::AcquireImage, "", "Acquires into the images once and returns."),
        Method(28, "SetTrigger", &CTavoCtrl::SetTrigger, "Line, Action, Polarity",
               "Obsolete. Sets the action and polarity of a trigger line.")
            .Hidden(),
        Method(29, "LoadInterfaceDefaults", &CTavoCtrl::LoadInterfaceDefaults, "",
               "Takes the settings of the interface's configuration."),
        Method(30, "GetTrigger", &CTavoCtrl::GetTrigger, "Line, Action, Polarity",
               "Obsolete. Gets the action and polarity of a trigger line.")
            .Hidden(),
        Method(31, "GetTriggerStatus", &CTavoCtrl::GetTriggerStatus, "Line, Status",
               "Obsolete. Reads whether a trigger line is asserted.")
            .Hidden(),
        Method(32, "WindowPlot", &CTavoCtrl::WindowPlot, "Window, [ImageIndex], [WindowXPosition], [WindowYPosition]",
               "Obsolete. Draws an image of the list into a window.")
            .Hidden(),
        Method(33, "Configure", &CTavoCtrl::Configure, "", "Configures the board for the settings."),
        ReadOnly(34, "InterfaceType", &CTavoCtrl::GetInterfaceType, "", "The board type of the interface."),
        Property(35, "SnapColorMode", &CTavoCtrl::GetColorMode, &CTavoCtrl::SetColorMode, "",
                 "The SnapColor mode of colour acquisitions.")
            .Returns("RkTavoSnapColorModes"),
        ReadOnly(36, "AcquisitionInProgress", &CTavoCtrl::GetAcquisitionInProgress, "",
                 "True while an acquisition runs."),
        Property(37, "CameraAttribute", &CTavoCtrl::GetCameraAttribute, &CTavoCtrl::SetCameraAttribute, "Attribute",
                 "A camera attribute, by name, as text."),
        Property(38, "AcquireField", &CTavoCtrl::GetAcquireField, &CTavoCtrl::SetAcquireField, "",
                 "Which fields of an interlaced frame are acquired."),
        Property(39, "LookupTable", &CTavoCtrl::GetLookupTable, &CTavoCtrl::SetLookupTable, "",
                 "The board's standard lookup table.")
            .Returns("RkTavoLookupTables"),
        Property(40, "AcquisitionType", &CTavoCtrl::GetAcquisitionType, &CTavoCtrl::SetAcquisitionType, "",
                 "Whether an acquisition takes the images once or runs until it is stopped.")
            .Returns("RkTavoAcquisitionTypes"),
        ReadOnlyRefusingPut(41, "AcquisitionWindowTop", &CTavoCtrl::GetAcquisitionWindowTop, "",
                            "Top line of the camera image that the interface can acquire."),
        ReadOnlyRefusingPut(42, "AcquisitionWindowLeft", &CTavoCtrl::GetAcquisitionWindowLeft, "",
                            "Left column of the camera image that the interface can acquire."),
        ReadOnlyRefusingPut(43, "AcquisitionWindowWidth", &CTavoCtrl::GetAcquisitionWindowWidth, "",
                            "Width of the camera image that the interface can acquire."),
        ReadOnlyRefusingPut(44, "AcquisitionWindowHeight", &CTavoCtrl::GetAcquisitionWindowHeight, "",
                            "Height of the camera image that the interface can acquire."),
        ReadOnly(45, "BitsPerPixel", &CTavoCtrl::GetBitsPerPixel, "", "Bits of each pixel that the camera delivers."),
        Property(46, "BlackReferenceVolt", &CTavoCtrl::GetBlackReferenceVolt, &CTavoCtrl::SetBlackReferenceVolt, "",
                 "Voltage of the black reference level."),
        Property(47, "WhiteReferenceVolt", &CTavoCtrl::GetWhiteReferenceVolt, &CTavoCtrl::SetWhiteReferenceVolt, "",
                 "Voltage of the white reference level."),
        ReadOnly(48, "FrameCount", &CTavoCtrl::GetFrameCount, "",
                 "Number of frames acquired by the running acquisition."),
        ReadOnly(49, "LastValidImage", &CTavoCtrl::GetLastValidImage, "",
                 "1-based index of the image that was filled last; 0 when none."),
        Property(50, "ImageRep", &CTavoCtrl::GetImageRep, &CTavoCtrl::SetImageRep, "",
                 "The representation of the acquired pixels."),
        ReadOnly(51, "OnboardRAMSize", &CTavoCtrl::GetOnboardRAMSize, "", "Size of the board's own memory in bytes."),
        Property(52, "StartField", &CTavoCtrl::GetStartField, &CTavoCtrl::SetStartField, "",
                 "The field with which a frame acquisition starts."),
        Method(53, "SetUserLookupTable", &CTavoCtrl::SetUserLookupTable,
               "LookupTable As RkTavoLookupTableTypes, LookupTableArray", "Sets a user lookup table of the board."),
        Method(54, "WaitOnSignal", &CTavoCtrl::WaitOnSignal,
               "Signal As RkTavoSignalSources, SignalPolarity As RkTavoSignalPolarities, [SignalLineNumber], [Timeout]",
               "Waits until the signal occurs."),
        Method(55, "ExtractImage", &CTavoCtrl::ExtractImage, "[ImageToExtract], ImageIndex",
               "Holds an image of a running acquisition."),
        Method(56, "ReleaseImage", &CTavoCtrl::ReleaseImage, "", "Releases the held image."),
        Method(57, "SaveImageToDisk", &CTavoCtrl::SaveImageToDisk, "FileName, SourceImage As RkTavoImage",
               "Writes an image as the driver lays it out."),
        ReadOnly(58, "Color", &CTavoCtrl::GetColor, "", "The colour settings.").Returns("RkTavoColor"),
        ReadOnly(59, "LastValidFrame", &CTavoCtrl::GetLastValidFrame, "",
                 "1-based number of the frame that was acquired last; 0 when none."),
        ReadOnly(60, "LostFrames", &CTavoCtrl::GetLostFrames, "",
                 "Number of frames that the running acquisition lost."),
        Method(61, "EnableSignalOccurrence", &CTavoCtrl::EnableSignalOccurrence,
               "Signal As RkTavoSignalSources, SignalPolarity As RkTavoSignalPolarities, Rearm, [SignalLineNumber], "
               "[UserData]",
               "Fires SignalOccurrence when the signal occurs, from the next Configure on."),
        Method(62, "DisableSignalOccurrences", &CTavoCtrl::DisableSignalOccurrences, "",
               "Stops every SignalOccurrence event that EnableSignalOccurrence set up."),
        Property(63, "Attribute", &CTavoCtrl::GetAttribute, &CTavoCtrl::SetAttribute, "Attribute, typeUINT",
                 "A driver attribute of the session, by number."),
        ReadOnly(64, "Pulses", &CTavoCtrl::GetPulses, "", "The pulses.").Returns("RkTavoPulses"),
        ReadOnly(65, "Signals", &CTavoCtrl::GetSignals, "", "The signals.").Returns("RkTavoSignals"),
        Property(66, "VHA", &CTavoCtrl::GetVHA, &CTavoCtrl::SetVHA, "", "Variable-height acquisition."),
        ReadOnlyRefusingPut(67, "SessionID", &CTavoCtrl::GetSessionID, "",
                            "The driver session of the board; 0 when none is open."),
        ReadOnly(68, "IsCalibrated", &CTavoCtrl::GetIsCalibrated, "", "True when the board holds a calibration."),
        ReadOnly(69, "CalibrationDate", &CTavoCtrl::GetCalibrationDate, "",
                 "Date and time of the board's calibration."),
        Property(70, "CaptureStopBuffers", &CTavoCtrl::GetCaptureStopBuffers, &CTavoCtrl::SetCaptureStopBuffers, "",
                 "Number of images acquired after a capture stop signal."),
        ReadOnly(71, "Encoder", &CTavoCtrl::GetEncoder, "", "The encoder input.").Returns("RkTavoEncoder"),
        ReadOnly(72, "PortCount", &CTavoCtrl::GetPortCount, "", "Number of ports of the interface."),
        ReadOnly(73, "Port", &CTavoCtrl::GetPort, "", "The port of the interface in use."),
    },
    &kModelControlClass);
