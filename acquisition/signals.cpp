/*
 * Turns signals, each pairing a board line with an action, into driver calls, stores them and
 * exposes them to automation clients. A line is kept as a kind and a number; ResolveInternalLine
 * checks the pair and converts it to the form the installed driver takes. SetSession hands the
 * session id to the signals, ConfigureAll then sends each one to the driver through Configure, and
 * ClearAll drops the triggers and stops the pulses. The signals share the line counts and the
 * SyncBus usage count held by their collection. The faces at the end check what a client passes
 * and forward it to these objects.
 */
#include "acquisition/signals.h"

#include <cmath>
#include <limits>

#include "acquisition/pulses.h"
#include "acquisition/session.h"
#include "acquisition/task.h"
#include "framework/controls/model_control.h"
#include "framework/errors/errors.h"
#include "framework/persistence/persist_context.h"
#include "vision/core/errors/vision_errors.h"

using automation::Method;
using automation::ObjectProperty;
using automation::Property;
using automation::ReadOnly;

RK_IMPLEMENT_MODEL(CRkTavoSignal, CRkControlObject, "CRkTavoSignal")
RK_IMPLEMENT_MODEL(CRkTavoSignals, CRkObjectArray, "CRkTavoSignals")
RK_IMPLEMENT_MODEL(CRkTavoSignalArrayEditor, CRkArrayEditor, "CRkTavoSignalArrayEditor")
RK_IMPLEMENT_MODEL(CRkTavoTriggerObj, CRkControlObject, "CRkTavoTriggerObj")
RK_IMPLEMENT_MODEL(COleRkTavoSignal, COleDisp, "COleRkTavoSignal")
RK_IMPLEMENT_MODEL(COleTavoSignals, COleCollection, "COleTavoSignals")

namespace {
// Both Exchange methods below handle their later fields only from this layout version on. A new
// stored field needs a later version of its own, or data already written under this one would be
// read as if it held the field.
constexpr long kSignalLayoutVersion = 0x70011;
// Stands for "no upper limit" in the range checks: only the lower bound of 0 matters there, and
// the real limit on a line number is tested in ResolveInternalLine.
constexpr long kLongMax = std::numeric_limits<int32_t>::max();
constexpr uint32_t kTimebaseScaledEncoder = kTavoTimebaseScaledEncoder;

// Chooses between the two forms of a line. Newer drivers take a type and a number
// (m_internalLineType, m_internalLineNumber), older ones a single id (m_internalLine). Just one
// form is refreshed for the driver in use, so code that passes a line to the driver must make the
// same test.
bool NewSignalFunctions() { return DriverAtLeast(rk::binding::kDriverVersion3_1); }

// The driver's counts of a pulse given in scaled encoder counts: whole counts, rounded.
uint32_t EncoderCounts(double value) {
    // Adding a half before floor rounds halves up: 2.4 gives 2 and 2.5 gives 3. Large values are
    // capped, because converting a double beyond the range of uint32_t is undefined in C++.
    const double rounded = std::floor(value + 0.5);
    return rounded >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<uint32_t>(rounded);
}
}  // namespace

// ---- Signal ----

CRkTavoSignal::~CRkTavoSignal() {
    // The driver's pulse is stopped and disposed of here because this object holds its id; once
    // the id is gone, nothing in the signal could end the output.
    if (m_pulseId) StopPulse();
    SetObjectRef(&m_pulse, static_cast<CRkTavoPulse*>(nullptr));
}

CRkTavoTask* CRkTavoSignal::Task() { return CRkTavoTask::OfControl(GetControl()); }

// Null when the control has no task. ResolveInternalLine then uses its default line counts, and
// ReserveSyncBusLine has nothing to count against and reserves nothing.
CRkTavoSignals* CRkTavoSignal::Collection() {
    CRkTavoTask* task = Task();
    return task ? task->Signals() : nullptr;
}

// Copies the settings but not m_pulseId: a running pulse stays with the source. If both signals
// held the id, each would dispose of the same driver pulse.
void CRkTavoSignal::CopyFrom(CRkObject* source, CRkObject* reference, CCopyContext* context) {
    CRkControlObject::CopyFrom(source, reference, context);
    auto* from = static_cast<CRkTavoSignal*>(source);
    // The reference may be null or of another class; the cast then gives null and the pulse is
    // copied without a counterpart to compare with.
    auto* like = dynamic_cast<CRkTavoSignal*>(reference);
    m_skipTrigger = from->m_skipTrigger;
    m_lineNumber = from->m_lineNumber;
    m_line = from->m_line;
    m_action = from->m_action;
    m_polarity = from->m_polarity;
    CopyObjectRef(from->m_pulse, &m_pulse, like ? like->m_pulse : nullptr, context);
    m_destinationLine = from->m_destinationLine;
    m_destinationLineNumber = from->m_destinationLineNumber;
    m_sessionId = from->m_sessionId;
    m_internalLine = from->m_internalLine;
    m_internalLineType = from->m_internalLineType;
    m_internalLineNumber = from->m_internalLineNumber;
    m_timeout = from->m_timeout;
}

// The resolved line is stored along with the settings, yet a loaded signal does not depend on it:
// Configure and GetStatus resolve the line again for the driver present. The id of a running pulse
// is not stored.
void CRkTavoSignal::Exchange(CPropExchange* exchange, CPersistContext* context) {
    CRkControlObject::Exchange(exchange, context);
    context->PX_Long("Timeout", m_timeout, 120);
    context->PX_Long("InternalLine", m_internalLine, 0);
    context->PX_Long("SkipTrigger", m_skipTrigger, 0);
    context->PX_Long("SessionID", m_sessionId, 0);
    context->PX_Long("Action", m_action, kActionCaptureStart);
    context->PX_Long("Polarity", m_polarity, 0);
    context->PX_Long("LineNumber", m_lineNumber, 0);
    context->PX_Long("Line", m_line, kLineExternal);
    // A signal without a pulse is stored and loaded as one (0).
    context->ExchangeObject("Pulse", &m_pulse, RuntimeClassOf<CRkTavoPulse>());
    if (context->IsVersionAtLeast(kSignalLayoutVersion)) {
        context->PX_Long("InternalLineType", m_internalLineType, 0);
        context->PX_Long("InternalLineNumber", m_internalLineNumber, 0);
        context->PX_Long("DestinationLine", m_destinationLine, 0);
        context->PX_Long("DestinationLineNumber", m_destinationLineNumber, 1);
    }
}

// Kind and number are checked as a pair after each change, so the order of two assignments
// matters. With 8 external and 7 SyncBus lines, number 7 is valid for an external line, but
// switching the kind to SyncBus while the number is still 7 raises an error; set the number first.
void CRkTavoSignal::SetLine(long value) {
    SetLongInRange(&m_line, value, kLineExternal, kLineScaledEncoder);
    ResolveInternalLine();
}

void CRkTavoSignal::SetLineNumber(long value) {
    SetLongInRange(&m_lineNumber, value, 0, kLongMax, kStrValueMustBeNonNegative);
    ResolveInternalLine();
}

// Null is refused, so this can replace the signal's pulse but not remove it.
void CRkTavoSignal::SetPulse(CRkTavoPulse* pulse) {
    if (!pulse) RaiseError(kScodeWrongObject, kStrNotPartOfControl, -1);
    SetObjectProp(reinterpret_cast<CRkObject**>(&m_pulse), pulse);
}

// Only the two numbers are range-checked here. Line, action and polarity are stored as given, so
// the caller must have checked them, as the face's Initialize does. Resolving once at the end
// tests the new pair as a whole and avoids the half-changed state that separate setters pass
// through.
void CRkTavoSignal::Initialize(long line, long action, long polarity, long lineNumber, long skip) {
    SetLongInRange(&m_lineNumber, lineNumber, 0, kLongMax, kStrValueMustBeNonNegative);
    SetLongInRange(&m_skipTrigger, skip, 0, kLongMax, kStrValueMustBeNonNegative);
    SetLongProp(&m_line, line);
    SetLongProp(&m_action, action);
    SetLongProp(&m_polarity, polarity);
    ResolveInternalLine();
}

void CRkTavoSignal::InitializeFromTrigger(long line, long lineNumber, long action, long polarity) {
    SetLongInRange(&m_lineNumber, lineNumber, 0, kLongMax, kStrValueMustBeNonNegative);
    SetLongProp(&m_line, line);
    SetLongProp(&m_action, action);
    SetLongProp(&m_polarity, polarity);
    // Here the line and number are taken as the driver's type and number without conversion, and
    // the collection's line counts are not consulted. Configure calls ResolveInternalLine later,
    // so a line the interface lacks is reported there.
    if (NewSignalFunctions()) {
        m_internalLineType = m_line;
        m_internalLineNumber = m_lineNumber;
    } else {
        m_internalLine = CRkTavoTask::MapTriggerLineToDriver(m_line, m_lineNumber);
    }
}

// Refreshes the driver's form of the line from m_line and m_lineNumber. It must run after either
// changes and before the result goes to the driver. It raises an error for a line that does not
// exist, so callers can be left by an exception.
void CRkTavoSignal::ResolveInternalLine() {
    // Limits for a signal that has no collection yet; otherwise the collection's counts replace
    // both.
    long external = 8, bus = 7;
    if (CRkTavoSignals* signals = Collection()) {
        external = signals->m_numExternalLines;
        bus = signals->m_numSyncBusLines;
    }
    // Line numbers start at 0, so a count of 7 allows 0 to 6 and refuses 7, and a count of 0
    // refuses the whole kind. Only SyncBus and external lines are tested here; other kinds go on
    // to the mapping below.
    if ((m_line == kLineSyncBus && m_lineNumber >= bus) || (m_line == kLineExternal && m_lineNumber >= external))
        RaiseVisionError(kErrorBadSignal, 254);
    if (NewSignalFunctions()) {
        uint32_t type = 0, number = 0;
        CRkTavoTask::CheckSignalSource(m_line, m_lineNumber, &type, &number);
        m_internalLineType = static_cast<long>(type);
        m_internalLineNumber = static_cast<long>(number);
    } else {
        m_internalLine = CRkTavoTask::MapTriggerLineToDriver(m_line, m_lineNumber);
    }
}

long CRkTavoSignal::MapAction(long action) {
    // Indexed by the action's value, with 18 entries for 0 to 17: kActionLast must not pass 17
    // unless the table grows with it. Different actions can share a result (2 and 7 both give 2),
    // so the number has a meaning only with the driver function that Configure chooses for the
    // action. Values out of range give 0.
    static const long kDriverActions[] = {0, 1, 2, 3, 0, 5, 4, 2, 1, 8, 9, 7, 6, 3, 0, 0, 4, 10};
    return action >= 0 && action <= kActionLast ? kDriverActions[action] : 0;
}

// Fills either oldLine or type and driverNumber, depending on the driver, and leaves the other
// outputs untouched. Callers must therefore initialize them all. Unlike ResolveInternalLine, it
// does not compare the number with the collection's line counts.
void CRkTavoSignal::MapLine(long kind, long number, long* oldLine, uint32_t* type, uint32_t* driverNumber) {
    if (NewSignalFunctions())
        CRkTavoTask::CheckSignalSource(kind, number, type, driverNumber);
    else
        *oldLine = CRkTavoTask::MapTriggerLineToDriver(kind, number);
}

// Called before the driver call that uses the line, so that a full bus is reported without
// touching the board. Returns 0 both when a SyncBus line may be used and when the signal's line is
// not on the bus; otherwise the driver's status or kErrorBusLinesInUse.
long CRkTavoSignal::ReserveSyncBusLine() {
    CRkTavoSignals* signals = Collection();
    if (!signals) return 0;
    bool busLine = m_line == kLineSyncBus;
    // With a single driver id, the id decides whether the line is on the bus, not m_line. Drivers
    // from 2.50 on can be asked.
    if (!NewSignalFunctions()) {
        if (DriverAtLeast(rk::binding::kDriverVersion2_50)) {
            uint32_t isBus = 0;
            imgIsSyncBusLine(static_cast<uint32_t>(m_internalLine), &isBus);
            busLine = isBus != 0;
        } else {
            // Older drivers cannot be asked, so their id ranges are spelled out: 4 to 7 and 12 to
            // 14, seven ids in all. Id 8, for example, is not a SyncBus line.
            const long line = m_internalLine;
            busLine = (line >= 4 && line <= 7) || (line >= 12 && line <= 14);
        }
    }
    if (!busLine) return 0;
    // These drivers keep the count of lines in use, so it is read and stored but not raised here.
    if (DriverAtLeast(rk::binding::kDriverVersion2_50)) {
        long inUse = signals->m_syncBusLinesInUse;
        const long status = GetLongAttribute(m_sessionId, kTavoAttrBusLinesInUse, &inUse);
        // IMG_ERR_BOARDATTR does not fail the reservation. The limit is then tested with inUse,
        // which was preset with the count stored earlier.
        if (status != 0 && status != IMG_ERR_BOARDATTR) return status;
        signals->m_syncBusLinesInUse = inUse;
        if (inUse >= kMaxSyncBusLinesInUse) return kErrorBusLinesInUse;
        return 0;
    }
    if (signals->m_syncBusLinesInUse >= kMaxSyncBusLinesInUse) return kErrorBusLinesInUse;
    // For the oldest drivers the collection counts by itself, one for each reservation rather than
    // for each distinct line. ClearAll must reset the count before the signals are configured
    // again, or the same lines are counted twice.
    signals->m_syncBusLinesInUse += 1;
    return 0;
}

long CRkTavoSignal::GeneratePulse() {
    CRkTavoTask* task = Task();
    if (!m_pulse) {
        CRkTavoPulses* pulses = task ? task->Pulses() : nullptr;
        if (pulses && pulses->GetCount() > 0 && pulses->GetAt(0)) {
            SetObjectRef(&m_pulse, pulses->GetAt(0));
        } else if (task) {
            task->ReportError(kErrorNoPulse, kContextSignalIO);
        }
        return 0;
    }
    // The line is reserved before the pulse is created, so a refusal leaves no driver pulse
    // behind.
    long status = ReserveSyncBusLine();
    if (status < 0) return status;
    // The timebase preset here holds for delays and widths given in encoder counts, which are only
    // rounded. For seconds, imgPulseRate replaces it and works out both tick counts to match, so
    // the three values belong together.
    uint32_t delayTicks = 0, widthTicks = 0, timebase = kTimebaseScaledEncoder;
    if (m_pulse->GetUnits() == kPulseUnitSeconds) {
        status = imgPulseRate(m_pulse->GetDelay(), m_pulse->GetWidth(), &delayTicks, &widthTicks, &timebase);
        if (status < 0) return status;
    } else {
        delayTicks = EncoderCounts(m_pulse->GetDelay());
        widthTicks = EncoderCounts(m_pulse->GetWidth());
    }
    // The pulse's action counts from 0 and the driver's mode from 1: action 0 becomes mode 1.
    const long mode = m_pulse->GetAction() + 1;
    if (NewSignalFunctions()) {
        // Two lines are involved: type and number describe the signal that the pulse waits for,
        // while the internal line is the one it is driven on. Each has its own polarity.
        uint32_t type = 0, number = 0;
        CRkTavoTask::MapSignalSourceToDriver2(m_pulse->GetSignalSource(), m_pulse->GetSignalLineNumber(), &type,
                                              &number);
        status = imgPulseCreate2(timebase, delayTicks, widthTicks, type, number, m_pulse->GetSignalPolarity(),
                                 m_internalLineType, m_internalLineNumber, m_polarity, mode, &m_pulseId);
    } else {
        const long signal =
            CRkTavoTask::MapSignalSourceToDriver(m_pulse->GetSignalSource(), m_pulse->GetSignalLineNumber());
        status = imgPulseCreate(timebase, delayTicks, widthTicks, static_cast<uint32_t>(signal),
                                m_pulse->GetSignalPolarity(), m_internalLine, m_polarity, mode, &m_pulseId);
    }
    // A pulse that was created but fails to start keeps its id, so StopPulse can still dispose of
    // it.
    if (status >= 0) status = imgPulseStart(m_pulseId, m_sessionId);
    return status;
}

// Sends the signal to the driver, which needs an open session id set beforehand. The line is
// resolved first because the line counts may have changed since it was set, or it may come from a
// file or from InitializeFromTrigger; the locals below are read only after that.
long CRkTavoSignal::Configure() {
    ResolveInternalLine();
    const bool fresh = NewSignalFunctions();
    const auto action = static_cast<uint32_t>(MapAction(m_action));
    const auto type = static_cast<uint32_t>(m_internalLineType), number = static_cast<uint32_t>(m_internalLineNumber);
    const auto line = static_cast<uint32_t>(m_internalLine);
    long status = 0;
    switch (m_action) {
        // These capture actions share one driver call, and the number from MapAction tells them
        // apart. The timeout set by ConfigureAll applies here.
        case kActionCaptureStart:
        case kActionCaptureRetrigger:
        case kActionCaptureEveryImage:
        case kActionCaptureStop:
            status = ReserveSyncBusLine();
            if (status >= 0)
                status = fresh ? imgSessionTriggerConfigure2(m_sessionId, type, number, m_polarity, m_timeout, action)
                               : imgSessionTriggerConfigure(m_sessionId, line, m_polarity, m_timeout, action);
            break;
        // Line triggers have a driver call of their own, which takes the skip count instead of a
        // timeout and an action.
        case kActionCaptureEveryLine:
            status = ReserveSyncBusLine();
            if (status >= 0)
                status = fresh ? imgSessionLineTrigSource2(m_sessionId, type, number, m_polarity, m_skipTrigger)
                               : imgSessionLineTrigSource(m_sessionId, line, m_polarity, m_skipTrigger);
            break;
        // GeneratePulse reserves the SyncBus line itself; reserving it here too would count it
        // twice on the oldest drivers.
        case kActionGeneratePulse:
            status = GeneratePulse();
            break;
        case kActionRouteSignal: {
            // All three start at 0 because MapLine fills only those that the installed driver
            // needs. The signal's own line is the source of the route.
            long oldDestination = 0;
            uint32_t destinationType = 0, destinationNumber = 0;
            MapLine(m_destinationLine, m_destinationLineNumber, &oldDestination, &destinationType, &destinationNumber);
            status = fresh ? imgSessionTriggerRoute2(m_sessionId, type, number, destinationType, destinationNumber)
                           : imgSessionTriggerRoute(m_sessionId, line, static_cast<uint32_t>(oldDestination));
            break;
        }
        // Nothing is sent to the driver, but the line was still resolved above, so a line that
        // does not exist raises an error even for an unused signal.
        case kActionNoSignal:
            break;
        default:  // the drive actions
            status = ReserveSyncBusLine();
            if (status >= 0)
                status = fresh ? imgSessionTriggerDrive2(m_sessionId, type, number, m_polarity, action)
                               : imgSessionTriggerDrive(m_sessionId, line, m_polarity, action);
            break;
    }
    // The status goes to the task whether or not the call succeeded, and also back to
    // ConfigureAll, which stops on a negative one.
    if (CRkTavoTask* task = Task()) task->ReportError(status, kContextSignalIO);
    return status;
}

// Reads the line from the board now. FALSE can mean that the line is not asserted, that the
// session could not be opened or that the read returned a nonzero status; the task is told the
// status of the read.
BOOL CRkTavoSignal::GetStatus() {
    CRkTavoTask* task = Task();
    // A client may ask before any acquisition, so the session is opened on demand. This signal
    // must take over the new id before the read below, which uses its own copy.
    if (task && !task->Session().IsOpen()) {
        const long opened = task->OpenSession();
        if (opened < 0) return FALSE;
        SetSessionID(static_cast<long>(task->Session().m_sessionId));
    }
    ResolveInternalLine();
    uint32_t value = 0;
    const long status =
        NewSignalFunctions()
            ? imgSessionTriggerRead2(m_sessionId, static_cast<uint32_t>(m_internalLineType),
                                     static_cast<uint32_t>(m_internalLineNumber), m_polarity, &value)
            : imgSessionTriggerRead(m_sessionId, static_cast<uint32_t>(m_internalLine), m_polarity, &value);
    if (task) task->ReportError(status, kContextSignalIO);
    return status == 0 && value != 0;
}

// Can be called repeatedly: the id is cleared, so a second call, or the destructor after it, does
// nothing and returns 0. The result is that of the disposal; the status of the stop is dropped.
long CRkTavoSignal::StopPulse() {
    if (!m_pulseId) return 0;
    imgPulseStop(m_pulseId);
    const long status = imgPulseDispose(m_pulseId);
    m_pulseId = 0;
    return status;
}

// ---- Collection ----

void CRkTavoSignals::CopyFrom(CRkObject* source, CRkObject* reference, CCopyContext* context) {
    CRkObjectArray::CopyFrom(source, reference, context);
    const auto* from = static_cast<CRkTavoSignals*>(source);
    m_numExternalLines = from->m_numExternalLines;
    m_numSyncBusLines = from->m_numSyncBusLines;
    m_numIsoInLines = from->m_numIsoInLines;
    m_numIsoOutLines = from->m_numIsoOutLines;
    m_syncBusLinesInUse = from->m_syncBusLinesInUse;
    m_trigFilterExternal = from->m_trigFilterExternal;
    m_trigFilterSyncBus = from->m_trigFilterSyncBus;
    m_sessionId = from->m_sessionId;
}

void CRkTavoSignals::Exchange(CPropExchange* exchange, CPersistContext* context) {
    CRkObjectArray::Exchange(exchange, context);
    // A count of 0 makes ResolveInternalLine refuse all lines of that kind, so the real counts
    // must be in place before loaded signals are configured.
    context->PX_Long("NumExternalLines", m_numExternalLines, 0);
    context->PX_Long("NumSyncBusLines", m_numSyncBusLines, 0);
    context->PX_Long("SyncBusLinesInUse", m_syncBusLinesInUse, 0);
    if (context->IsVersionAtLeast(kSignalLayoutVersion)) {
        context->PX_Long("NumIsoInLines", m_numIsoInLines, 0);
        context->PX_Long("NumIsoOutLines", m_numIsoOutLines, 0);
        context->PX_Long("SessionID", m_sessionId, 0);
        context->PX_Bool("TrigFilterExternal", m_trigFilterExternal, TRUE);
        context->PX_Bool("TrigFilterSyncBus", m_trigFilterSyncBus, TRUE);
    }
}

// Signals call the driver with their own copy of the id, so this must run whenever the session
// changes. It reaches only the signals now in the collection; one added later needs the id
// separately.
void CRkTavoSignals::SetSession(TavoSessionId session) {
    m_sessionId = static_cast<long>(session);
    for (long i = 0; i < GetCount(); ++i)
        if (CRkTavoSignal* signal = GetAt(i)) signal->SetSessionID(static_cast<long>(session));
}

// Configures the signals in order and stops at the first negative status. If the third of four
// fails, the first two stay configured, the fourth is not sent and the trigger filters are not
// written.
long CRkTavoSignals::ConfigureAll(long timeout, BOOL device5101) {
    long status = 0;
    for (long i = 0; i < GetCount() && status >= 0; ++i)
        if (CRkTavoSignal* signal = GetAt(i)) {
            signal->SetTimeout(timeout);
            status = signal->Configure();
        }
    // The filters are skipped for this device and after any nonzero status, positive ones
    // included, although a positive status does not end the loop above.
    if (device5101 || status != 0) return status;
    for (const auto& [attribute, value] : {std::pair{kTavoAttrExternalFilter, m_trigFilterExternal},
                                           std::pair{kTavoAttrBusFilter, m_trigFilterSyncBus}}) {
        status = SetLongAttribute(static_cast<uint32_t>(m_sessionId), attribute, value);
        // A driver or board that does not know the filter attribute is no failure: the status is
        // cleared and the next filter is still tried.
        if (status == IMG_ERR_BADATTR || status == IMG_ERR_BOARDATTR) status = 0;
        if (status != 0) return status;
    }
    return status;
}

long CRkTavoSignals::ClearAll(TavoSessionId session) {
    // Restarts the count that ReserveSyncBusLine raises on the oldest drivers. It is reset even
    // without a session, so the next configuration starts from 0.
    m_syncBusLinesInUse = 0;
    long status = 0;
    if (session) {
        status = imgSessionTriggerClear(session);
        imgSessionWaitSignalAsync(session, 0, 0, nullptr, nullptr);
    }
    // Pulses are stopped through their own ids, so this also runs when the session id is 0.
    // Signals without a pulse return at once.
    for (long i = 0; i < GetCount(); ++i)
        if (CRkTavoSignal* signal = GetAt(i)) status = signal->StopPulse();
    return status;
}

BOOL CRkTavoSignals::HasCaptureSignal() const {
    for (long i = 0; i < GetCount(); ++i)
        if (const CRkTavoSignal* signal = GetAt(i); signal && signal->IsCaptureAction()) return TRUE;
    return FALSE;
}

// ---- Editor ----

CRkObject* CRkTavoSignalArrayEditor::Add(CRkObjectArray* array, long index) {
    // The task creates the signal and the array argument is not used, so the editor must be owned
    // by a task; with another owner nothing is added and null is returned.
    auto* task = dynamic_cast<CRkTavoTask*>(GetOwner());
    return task ? task->AddSignal(index) : nullptr;
}

BOOL CRkTavoSignalArrayEditor::Remove(CRkObjectArray* array, long index) {
    // The pulse is stopped at removal rather than left to the destructor, which runs only when the
    // signal object is destroyed. An index out of range skips this step and is left to the base
    // class.
    if (index >= 0 && index < array->GetCount())
        if (auto* signal = dynamic_cast<CRkTavoSignal*>(array->GetAt(index))) signal->StopPulse();
    return CRkArrayEditor::Remove(array, index);
}

// ---- Trigger table ----

void CRkTavoTriggerObj::CopyFrom(CRkObject* source, CRkObject* reference, CCopyContext* context) {
    CRkControlObject::CopyFrom(source, reference, context);
    m_records = static_cast<CRkTavoTriggerObj*>(source)->m_records;
}

void CRkTavoTriggerObj::Exchange(CPropExchange* exchange, CPersistContext* context) {
    CRkControlObject::Exchange(exchange, context);
    // When saving, this is the number of records to write; when loading, PX_Long replaces it with
    // the stored number, which is why it is checked before use.
    long count = static_cast<long>(m_records.size());
    context->PX_Long("TArraySize", count, 0);
    // A count that is negative or larger than any table fails the load: it would size the records.
    if (count < 0 || count > kMaxRecords) ThrowArchiveException(CArchiveException::generic);
    // The table gets its size before the blob is read, since the bytes go straight into the
    // records. A stored count of 0 empties the table here, and no blob is read for it.
    if (context->IsLoading()) m_records.assign(static_cast<size_t>(count), TriggerStruct{});
    if (count <= 0) return;
    // The records are stored as raw memory, so the size and layout of TriggerStruct are part of
    // the stored format: changing either makes older data unreadable or wrong. On loading, a blob
    // that cannot be read leaves an empty table, not one of blank records.
    const unsigned long bytes = static_cast<unsigned long>(count) * sizeof(TriggerStruct);
    if (!PX_Blob(exchange, context->FormatName("TrigData"), m_records.data(), bytes) && context->IsLoading())
        m_records.clear();
}

// ---- Faces ----

IDispatch* COleRkTavoSignal::FindOrCreate(CRkModelHost* control, CRkObject* signal, CRkObject* extra) {
    return COleDisp::FindOrCreate(control, signal, RuntimeClassOf<COleRkTavoSignal>(), RuntimeClassOf<CRkTavoSignal>(),
                                  extra);
}

IDispatch* COleRkTavoSignal::GetPulse() {
    CRkTavoPulse* pulse = Signal().GetPulse();
    return pulse ? COleRkTavoPulse::FindOrCreate(GetControl(), pulse, nullptr) : nullptr;
}

void COleRkTavoSignal::SetPulse(IDispatch* pulse) {
    CRkTavoSignal& signal = Signal();
    // Only a pulse of this signal's own control: a face of another control's pulse is refused.
    auto* control = dynamic_cast<CRkOleControl*>(GetControl());
    // The control is needed to find the model behind the client's object, so a pulse cannot be
    // accepted without one.
    if (pulse && !control) RaiseError(kScodeWrongObject, kStrNotPartOfControl, -1);
    auto* model =
        pulse ? static_cast<CRkTavoPulse*>(control->GetModelFromDispatch(pulse, RuntimeClassOf<CRkTavoPulse>(), TRUE))
              : nullptr;
    // A null object from the client arrives here as a null model and is refused by the signal's
    // SetPulse, which raises the error.
    signal.SetPulse(model);
}

void COleRkTavoSignal::Initialize(short line, short action, short polarity, Optional lineNumber, Optional skipTrigger) {
    CRkTavoSignal& signal = Signal();
    // All three are checked before the signal is changed, because the model's Initialize stores
    // them without a range check. An omitted line number or skip count is taken as 0.
    CheckInEnumeration(line, kLineExternal, kLineScaledEncoder);
    CheckInEnumeration(action, 0, kActionLast);
    CheckInEnumeration(polarity, 0, 1);
    signal.Initialize(line, action, polarity, lineNumber.GetLong(0), skipTrigger.GetLong(0));
}

IDispatch* COleTavoSignals::FindOrCreate(CRkModelHost* control, CRkTavoSignals* signals) {
    return COleCollection::FindOrCreate(control, signals, RuntimeClassOf<COleTavoSignals>(),
                                        RuntimeClassOf<CRkTavoSignals>(), &COleRkTavoSignal::FindOrCreate, nullptr);
}

IDispatch* COleTavoSignals::Add() {
    CRkTavoSignals& signals = Signals();
    CRkModelHost* control = GetControl();
    CRkTavoTask* task = CRkTavoTask::OfControl(control);
    // Signals are created by the task and go into the task's own collection, so any other
    // collection refuses to add. The address is compared, since a copy with equal contents is
    // still a different collection.
    if (!task || task->Signals() != &signals) RaiseError(kScodeInvalidArgument, kStrAddNotSupported, -1);
    // The index -1 asks for a place at the end; the new signal is returned in its automation face.
    return Wrapper()(control, task->AddSignal(-1), GetExtraObject());
}

namespace {
// {B2F1C0A1-5E3D-4C8B-9A61-3D7E0F1A2B04}, {...05}
const IID kSignalIid = {0xB2F1C0A1, 0x5E3D, 0x4C8B, {0x9A, 0x61, 0x3D, 0x7E, 0x0F, 0x1A, 0x2B, 0x04}};
const IID kSignalsIid = {0xB2F1C0A1, 0x5E3D, 0x4C8B, {0x9A, 0x61, 0x3D, 0x7E, 0x0F, 0x1A, 0x2B, 0x05}};

// Builds the accessors by pasting the name after Get and Set, so the model must have both. Writes
// thus pass through the model's setter: LineNumber, for instance, is checked and resolved at once.
// The plus sign turns each lambda into a plain function pointer.
#define RK_SIGNAL_PROPERTY(dispid, name, type, help)                                              \
    Property(                                                                                     \
        dispid, #name, +[](COleRkTavoSignal& face) -> type { return face.Signal().Get##name(); }, \
        +[](COleRkTavoSignal& face, type value) { face.Signal().Set##name(value); }, "", help)
#define RK_SIGNALS_COUNT(dispid, name, member, help) \
    ReadOnly(                                        \
        dispid, name, +[](COleTavoSignals& face) -> long { return face.Signals().member; }, "", help)
// Reads and writes the member directly. A changed filter reaches the driver only at the next
// ConfigureAll.
#define RK_SIGNALS_FLAG(dispid, name, member, help)                                        \
    Property(                                                                              \
        dispid, name, +[](COleTavoSignals& face) -> int { return face.Signals().member; }, \
        +[](COleTavoSignals& face, int value) { face.Signals().member = value; }, "", help)
}  // namespace

// The range checks in SetLine and the face's Initialize run from kLineExternal to
// kLineScaledEncoder, so a new kind must lie between these two or the checks must move with it.
const automation::Enumeration kSignalLines("RkTavoSignalLines",
                                           {{"rktavoExternal", kLineExternal, "An external line."},
                                            {"rktavoSyncBus", kLineSyncBus, "A SyncBus line."},
                                            {"rktavoIsoIn", kLineIsoIn, "An isolated input line."},
                                            {"rktavoIsoOut", kLineIsoOut, "An isolated output line."},
                                            {"rktavoStatus", kLineStatus, "A status line."},
                                            {"rktavoScaledEncoder", kLineScaledEncoder, "The scaled encoder signal."}},
                                           "Kinds of signal line.");
// The values also index the table in MapAction and select the case in Configure, where an unlisted
// action is treated as a drive action. A new action therefore needs attention in both places and
// must not exceed kActionLast.
const automation::Enumeration kSignalActions(
    "RkTavoSignalActions",
    {{"rktavoNoSignal", kActionNoSignal, "The line is not used."},
     {"rktavoCaptureStart", kActionCaptureStart, "A trigger on the line starts the acquisition."},
     {"rktavoCaptureRetrigger", kActionCaptureRetrigger, "A trigger on the line starts each pass over the images."},
     {"rktavoCaptureEveryImage", kActionCaptureEveryImage, "A trigger on the line starts each image."},
     {"rktavoCaptureEveryLine", kActionCaptureEveryLine, "A trigger on the line starts each line."},
     {"rktavoDriveAsserted", kActionDriveAsserted, "The line is driven active."},
     {"rktavoDriveUnasserted", kActionDriveUnasserted, "The line is driven inactive."},
     {"rktavoDriveAcquisitionDone", kActionDriveAcquisitionDone, "The line shows the end of the acquisition."},
     {"rktavoDriveAcquisitionInProgress", kActionDriveAcquisitionInProgress,
      "The line shows that the acquisition runs."},
     {"rktavoDriveFrameStart", kActionDriveFrameStart, "The line shows the start of each frame."},
     {"rktavoDriveFrameDone", kActionDriveFrameDone, "The line shows the end of each frame."},
     {"rktavoDriveVsync", kActionDriveVsync, "The line carries the vertical sync."},
     {"rktavoDriveHsync", kActionDriveHsync, "The line carries the horizontal sync."},
     {"rktavoDrivePixelClock", kActionDrivePixelClock, "The line carries the pixel clock."},
     {"rktavoGeneratePulse", kActionGeneratePulse, "The line carries the signal's pulse."},
     {"rktavoRouteSignal", kActionRouteSignal, "The line is routed to the destination line."},
     {"rktavoCaptureStop", kActionCaptureStop, "A trigger on the line stops the acquisition."},
     {"rktavoDriveScaledEncoder", kActionDriveScaledEncoder, "The line carries the scaled encoder signal."}},
    "What a signal does with its line.");

// Clients may bind to the numeric ids and store them, so existing ids must keep their meaning and
// a new member takes an unused one. Line, action, polarity and destination line pass as short,
// although the model holds them as long.
const automation::AutomationClass kSignalClass = automation::Interface<COleRkTavoSignal>(
    "RkTavoSignal", {.iid = kSignalIid, .help = "What the board does with one signal line."},
    {
        Property(
            1, "Line", +[](COleRkTavoSignal& face) -> short { return static_cast<short>(face.Signal().GetLine()); },
            +[](COleRkTavoSignal& face, short value) { face.Signal().SetLine(value); }, "", "The kind of the line.")
            .Returns("RkTavoSignalLines"),
        Property(
            2, "Action", +[](COleRkTavoSignal& face) -> short { return static_cast<short>(face.Signal().GetAction()); },
            +[](COleRkTavoSignal& face, short value) { face.Signal().SetAction(value); }, "",
            "What the board does with the line.")
            .Returns("RkTavoSignalActions"),
        Property(
            3, "Polarity",
            +[](COleRkTavoSignal& face) -> short { return static_cast<short>(face.Signal().GetPolarity()); },
            +[](COleRkTavoSignal& face, short value) { face.Signal().SetPolarity(value); }, "",
            "The active level of the line.")
            .Returns("RkTavoSignalPolarities"),
        RK_SIGNAL_PROPERTY(4, SkipTrigger, long, "Triggers skipped before each line of an every-line capture."),
        RK_SIGNAL_PROPERTY(5, LineNumber, long, "The number of the line within its kind."),
        Property(
            6, "Name", +[](COleRkTavoSignal& face) { return face.Signal().GetName(); },
            +[](COleRkTavoSignal& face, const std::string& name) { face.Signal().SetName(name); }, "",
            "The name of the signal."),
        ObjectProperty(7, "Pulse", &COleRkTavoSignal::GetPulse, &COleRkTavoSignal::SetPulse, "",
                       "The pulse that a pulse-generating signal drives.")
            .Returns("RkTavoPulse"),
        ReadOnly(8, "Status", &COleRkTavoSignal::GetStatus, "", "Whether the line is asserted."),
        Method(9, "Initialize", &COleRkTavoSignal::Initialize,
               "Line As RkTavoSignalLines, Action As RkTavoSignalActions, Polarity As RkTavoSignalPolarities, "
               "LineNumber, [SkipTrigger]",
               "Sets the line, action and polarity of the signal."),
        Property(
            10, "DestinationLine",
            +[](COleRkTavoSignal& face) -> short { return static_cast<short>(face.Signal().GetDestinationLine()); },
            +[](COleRkTavoSignal& face, short value) { face.Signal().SetDestinationLine(value); }, "",
            "The kind of the line that a routed signal goes to.")
            .Returns("RkTavoSignalLines"),
        RK_SIGNAL_PROPERTY(11, DestinationLineNumber, long, "The number of the line that a routed signal goes to."),
    });

// The line counts are read-only to clients, while the two filters can be set. DISPID_VALUE makes
// Item the default member, so a client can index the collection directly.
const automation::AutomationClass kSignalsClass = automation::Interface<COleTavoSignals>(
    "RkTavoSignals", {.iid = kSignalsIid, .help = "The signals of an acquisition."},
    {
        Method(1, "Add", &COleTavoSignals::Add, "", "Adds a signal at the end and returns it.").Returns("RkTavoSignal"),
        RK_SIGNALS_COUNT(2, "NumExternalLines", m_numExternalLines, "Number of external lines of the interface."),
        RK_SIGNALS_COUNT(3, "NumSyncBusLines", m_numSyncBusLines, "Number of SyncBus lines of the interface."),
        RK_SIGNALS_COUNT(4, "NumIsoInLines", m_numIsoInLines, "Number of isolated input lines of the interface."),
        RK_SIGNALS_COUNT(5, "NumIsoOutLines", m_numIsoOutLines, "Number of isolated output lines of the interface."),
        RK_SIGNALS_FLAG(6, "TrigFilterExternal", m_trigFilterExternal,
                        "True: triggers on external lines are filtered."),
        RK_SIGNALS_FLAG(7, "TrigFilterSyncBus", m_trigFilterSyncBus, "True: triggers on SyncBus lines are filtered."),
        Method(DISPID_VALUE, "Item", &COleCollection::Item, "Index", "A signal by its number or name.")
            .Returns("RkTavoSignal"),
    },
    &kCollectionClass);
