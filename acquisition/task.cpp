/*
 * Keeps the settings of one image acquisition board and owns the parts that go with it: buffers,
 * pulses, signals, colour, lookup tables, encoder and a session made on demand. SetDefaults builds
 * the parts first and then fills settings from the driver, because the driver reads write into
 * those parts. Changing the interface releases a running session and then reads the new board's
 * line counts, type, memory and calibration. Exchange loads or saves this state in several stored
 * layouts, and the order of its steps matters since later keys rely on earlier ones.
 */
#include "acquisition/task.h"

#include <ctime>
#include <limits>

#include "acquisition/board_registry.h"
#include "acquisition/color.h"
#include "acquisition/encoder.h"
#include "acquisition/lookup_tables.h"
#include "acquisition/pulses.h"
#include "acquisition/session.h"
#include "acquisition/signals.h"
#include "framework/errors/errors.h"
#include "framework/persistence/persist_context.h"
#include "vision/core/errors/vision_errors.h"

RK_IMPLEMENT_MODEL(CRkTavoTask, CRkControlObject, "CRkTavoTask")

namespace {
constexpr long kLongMax = std::numeric_limits<int32_t>::max();
// Stored layouts at which Exchange changes the keys or objects it handles. A control saved at
// 0x70010 is still below kLayout7, so its file is not asked for CaptureStopBuffers.
constexpr long kLayout5 = 0x50000;
constexpr long kLayout6 = 0x60000;
constexpr long kLayout7 = 0x70011;
constexpr long kLayout8 = 0x80000;

// The maker's board types (decimal) that older drivers cannot describe through attributes.
constexpr long kColourBoardType = 1411;
// These tables hold types in the decimal form that GetBoardType builds, so an entry must be
// written as 1410 and not as 0x1410.
constexpr long kSignalPageBoardTypes[] = {1410, 1412, 1430};
constexpr long kOneExternalLineTypes[] = {1406, 1407};
constexpr long kFourExternalLineTypes[] = {1401, 1403, 1404, 1405};

// The length comes from the array type itself, so a board type can be added to a table without
// changing any count.
template <size_t N>
bool Contains(const long (&types)[N], long type) {
    for (long t : types)
        if (t == type) return true;
    return false;
}

// An interface and a session opened for one query when the caller has none, closed again at its end.
class CTemporarySession {
  public:
    // A non-zero session is only borrowed: the status stays 0, m_opened stays false and the
    // destructor leaves it open. With zero, the constructor opens its own pair, and callers must
    // test Status() before they use Session().
    CTemporarySession(const std::string& name, TavoSessionId session) : m_session(session) {
        if (m_session) return;
        m_status = imgInterfaceOpen(name.c_str(), &m_interface);
        if (m_status != 0) return;
        m_status = imgSessionOpen(m_interface, &m_session);
        // The destructor closes nothing unless both opens succeeded, so the interface has to be
        // closed here when the session fails to open.
        if (m_status != 0) {
            imgClose(m_interface, 0);
            m_interface = 0;
        }
        m_opened = m_status == 0;
    }
    ~CTemporarySession() {
        if (!m_opened) return;
        // The session was opened on the interface, so it is closed before it.
        imgClose(m_session, 1);
        imgClose(m_interface, 0);
    }
    // A copy would close the same two handles a second time.
    CTemporarySession(const CTemporarySession&) = delete;
    CTemporarySession& operator=(const CTemporarySession&) = delete;
    long Status() const { return m_status; }
    TavoSessionId Session() const { return m_session; }

  private:
    TavoInterfaceId m_interface = 0;
    TavoSessionId m_session;
    long m_status = 0;
    bool m_opened = false;
};

// Puts a new object into an owning slot. The slot takes over the caller's reference without adding
// one, so an object from CreateChild needs no Release afterwards. A null fresh empties the slot.
template <class T>
void ReplaceObject(T** slot, T* fresh) {
    // The slot gets its new value before the old object is released, so code that runs during that
    // release does not find a pointer to a dying object.
    T* previous = *slot;
    *slot = fresh;
    if (previous) previous->Release();
}

// A stored graph in which one of the task's own parts is missing is damaged.
void RequireLoaded(const void* object) {
    if (!object) ThrowArchiveException(CArchiveException::generic);
}
}  // namespace

// Converts seconds since 1970 to an OLE date in local time. Zero gives 25569.0 where local time
// equals UTC, and about 25569.04 one hour east of it, so the result for an unset time depends on
// the time zone.
double OleDateFromTime(int64_t seconds) {
    const time_t t = static_cast<time_t>(seconds);
    std::tm local{};
    if (localtime_s(&local, &t) != 0) return 25569.0;  // 1 January 1970
    SYSTEMTIME time{};
    // The C library counts years from 1900 and months from 0, while SYSTEMTIME wants the full year
    // and months from 1: tm_year 100 and tm_mon 0 become 2000 and 1.
    time.wYear = static_cast<WORD>(local.tm_year + 1900);
    time.wMonth = static_cast<WORD>(local.tm_mon + 1);
    time.wDay = static_cast<WORD>(local.tm_mday);
    time.wHour = static_cast<WORD>(local.tm_hour);
    time.wMinute = static_cast<WORD>(local.tm_min);
    time.wSecond = static_cast<WORD>(local.tm_sec);
    double date = 25569.0;
    SystemTimeToVariantTime(&time, &date);
    return date;
}

// Maps the action codes of the old trigger table to signal actions. Code 1 stands for two actions
// and needs the stop condition to choose: with stop condition 2 it gives a retrigger, otherwise a
// start. The caller must therefore have the final stop condition before it converts a table.
// Unknown codes become no signal.
long TriggerActionToSignalAction(long triggerAction, short stopCondition) {
    switch (triggerAction) {
        case 1:
            return stopCondition == 2 ? kActionCaptureRetrigger : kActionCaptureStart;
        case 2:
            return kActionDriveAcquisitionDone;
        case 3:
            return kActionDriveAcquisitionInProgress;
        case 4:
            return kActionDriveAsserted;
        case 5:
            return kActionDriveUnasserted;
        case 6:
            return kActionDriveHsync;
        case 7:
            return kActionDriveVsync;
        case 8:
            return kActionDrivePixelClock;
        default:
            return kActionNoSignal;
    }
}

// The reverse mapping, used when an old layout is saved. Start and retrigger both become 1, and
// loading tells them apart again by the stop condition. Actions the old table cannot express, such
// as generating a pulse or capturing every line, become 0 and come back as no signal.
long SignalActionToTriggerAction(long signalAction) {
    switch (signalAction) {
        case kActionCaptureStart:
        case kActionCaptureRetrigger:
            return 1;
        case kActionDriveAsserted:
            return 4;
        case kActionDriveUnasserted:
            return 5;
        case kActionDriveAcquisitionDone:
            return 2;
        case kActionDriveAcquisitionInProgress:
            return 3;
        case kActionDriveVsync:
            return 7;
        case kActionDriveHsync:
            return 6;
        case kActionDrivePixelClock:
            return 8;
        default:
            return 0;
    }
}

// The calibration date starts at the same value ReadInterfaceInfo sets for a board without
// calibration.
CRkTavoTask::CRkTavoTask() : m_calibrationDate(OleDateFromTime(0)) {
    StoreOptions(GetOptions() | kOptionExceptionOnError);
}

CRkTavoTask::~CRkTavoTask() {
    // A session that was opened, configured or not, is closed with the task.
    if (CRkTavoConf* session = ExistingSession()) {
        if (session->IsOpen() || session->IsConfigured()) {
            // Control events are switched off while the session is released, so the host gets no
            // event from a task that is being destroyed. The earlier setting is put back
            // afterwards.
            const BOOL previous = EnableControlEvents(FALSE);
            ReleaseSession(TRUE);
            EnableControlEvents(previous);
        }
        session->m_window.m_active = FALSE;
    }
    CloseBoardEntry();
    // The arrays are reference counted and can outlive the task if someone else holds them. Their
    // editors were made for this task, so they are detached before the task drops its own
    // references.
    for (CRkObjectArray* array : {static_cast<CRkObjectArray*>(m_images), static_cast<CRkObjectArray*>(m_pulses),
                                  static_cast<CRkObjectArray*>(m_signals)})
        if (array) array->SetEditor(nullptr);
    ReplaceObject(&m_images, static_cast<CRkTavoBufferArray*>(nullptr));
    ReplaceObject(&m_color, static_cast<CRkTavoColor*>(nullptr));
    ReplaceObject(&m_lookupTables, static_cast<CRkTavoLookupTables*>(nullptr));
    ReplaceObject(&m_pulses, static_cast<CRkTavoPulses*>(nullptr));
    ReplaceObject(&m_signals, static_cast<CRkTavoSignals*>(nullptr));
    ReplaceObject(&m_encoder, static_cast<CRkTavoEncoder*>(nullptr));
    ReplaceObject(&m_exchangedTriggers, static_cast<CRkTavoTriggerObj*>(nullptr));
    SetAttachedObject(nullptr);
}

// ---- Parts ----

CRkTavoConf* CRkTavoTask::ExistingSession() const { return static_cast<CRkTavoConf*>(GetAttachedObject()); }

// Creates the session on first use. ExistingSession returns null instead, which lets the
// destructor and SetInterface check for a session without making one.
CRkTavoConf& CRkTavoTask::Session() {
    if (CRkTavoConf* session = ExistingSession()) return *session;
    auto* session = CreateChild<CRkTavoConf>(this);
    SetAttachedObject(session);  // the task becomes its owner
    // Drops the reference from creation. The attached-object slot keeps the session alive, so the
    // returned reference stays valid until that slot is replaced or cleared.
    session->Release();
    return *session;
}

// The result is null when there is no control or when the control is not a task host, so callers
// have to test it.
CTavoTaskHost* CRkTavoTask::Host() { return dynamic_cast<CTavoTaskHost*>(GetControl()); }

CRkTavoTask* CRkTavoTask::OfControl(CRkModelHost* control) {
    return control ? dynamic_cast<CRkTavoTask*>(control->GetRootObject()) : nullptr;
}

// Counts the slots that hold a buffer. Slots may be null, so the result can be lower than the
// length of the array: three slots with one empty give 2.
long CRkTavoTask::ImageCount() const {
    long count = 0;
    if (m_images)
        for (long i = 0; i < m_images->GetCount(); ++i)
            if (m_images->GetAt(i)) ++count;
    return count;
}

// Builds a fresh set of parts and then reads the driver's defaults. It can run on a task that
// already has parts; the old arrays lose their editors before they are replaced.
void CRkTavoTask::SetDefaults() {
    const auto makeArray = [this](const CRuntimeClass* arrayClass, const CRuntimeClass* editorClass) {
        return CRkObjectArray::CreateObjectArrayFor(arrayClass, editorClass, this);
    };
    if (m_images) m_images->SetEditor(nullptr);
    ReplaceObject(&m_images, static_cast<CRkTavoBufferArray*>(makeArray(RuntimeClassOf<CRkTavoBufferArray>(),
                                                                        RuntimeClassOf<CRkTavoBufferArrayEditor>())));
    if (m_pulses) m_pulses->SetEditor(nullptr);
    ReplaceObject(&m_pulses, static_cast<CRkTavoPulses*>(makeArray(RuntimeClassOf<CRkTavoPulses>(),
                                                                   RuntimeClassOf<CRkTavoPulseArrayEditor>())));
    if (m_signals) m_signals->SetEditor(nullptr);
    ReplaceObject(&m_signals, static_cast<CRkTavoSignals*>(makeArray(RuntimeClassOf<CRkTavoSignals>(),
                                                                     RuntimeClassOf<CRkTavoSignalArrayEditor>())));
    ReplaceObject(&m_color, CreateChild<CRkTavoColor>(this));
    ReplaceObject(&m_lookupTables, CreateChild<CRkTavoLookupTables>(this));
    ReplaceObject(&m_encoder, CreateChild<CRkTavoEncoder>(this));
    // Needs m_images from above, and leaves a new task with one buffer to acquire into.
    AddBufferHolders(1);
    // Comes last because the driver read fills the signals, colour and lookup table objects
    // created above. A failure, for example with no board present, is reported and not returned,
    // and the parts exist all the same.
    ReportError(LoadInterfaceDefaults(TRUE), kContextLoading);
}

// Returns the string resource that describes what the task was doing when an error came up.
UINT CRkTavoTask::GetContextText(long context) {
    switch (context) {
        case kContextStarting:
            return 104;
        case kContextStopping:
            return 107;
        case kContextResetting:
            return 105;
        case kContextConfiguring:
            return 108;
        case kContextAcquiring:
            return 111;
        case kContextSignalIO:
            return 254;
        case kContextPlotting:
            return 209;
        case kContextInitializing:
            return 250;
        case kContextCameraAttribute:
            return 251;
        case kContextPropertyRead:
            return 252;
        case kContextLoading:
            return 253;
        case kContextSaving:
            return 256;
        default:
            // An unlisted context gets the same text as resetting, so a new context needs its own
            // case to be described correctly.
            return 105;
    }
}

// A negative status is an error and a positive one a warning. An error leaves its description with
// the host even if no event follows. The event itself is fired only when the context's bit is set
// in m_errorEventMask, a host exists and control events are enabled.
void CRkTavoTask::ReportError(long status, long context, UINT descriptionId) {
    CTavoTaskHost* host = Host();
    if (status < 0) {
        if (descriptionId == 0) descriptionId = GetContextText(context);
        if (host) host->SetPendingDescription(descriptionId);
    }
    if (status == 0 || (m_errorEventMask & context) == 0 || !host || !CanFireControlEvents()) return;
    const std::string text = LoadResString(descriptionId ? descriptionId : GetContextText(context));
    // The first argument is 2 for an error and 3 for a warning.
    host->FireStatusEvent(status < 0 ? 2 : 3, MapLibraryErrorToOwn(status), context, text);
}

// ---- Properties ----

void CRkTavoTask::SetInterface(const std::string& name) {
    // Selecting the same name again keeps a running session and reads nothing anew from the board.
    if (name == m_interface) return;
    // A session of the board selected before would go on acquiring from it: it goes first.
    if (CRkTavoConf* session = ExistingSession(); session && (session->IsOpen() || session->IsConfigured())) {
        const BOOL previous = EnableControlEvents(FALSE);
        ReleaseSession(TRUE);
        EnableControlEvents(previous);
    }
    m_interface = name;
    NotifyChanged(TRUE);
    // Session and interface 0 make both readers open the board by name for the length of their
    // queries.
    ReadLineCounts(name, 0);
    ReadInterfaceInfo(name, 0);
}

// Keeps three things in step: the condition, the acquisition type (0 for condition 0, otherwise 1)
// and the capture signals. Going from 1 to 2 turns each start signal into a retrigger, and going
// back to 0 or 1 reverses that. Other actions are left alone.
void CRkTavoTask::SetStopCondition(short value) {
    SetShortInRange(&m_stopCondition, value, 0, 2);
    m_acquisitionType = m_stopCondition != 0 ? 1 : 0;
    if (!m_signals) return;
    for (long i = 0; i < m_signals->GetCount(); ++i) {
        CRkTavoSignal* signal = m_signals->GetAt(i);
        if (!signal) continue;
        if (m_stopCondition == 2 && signal->GetAction() == kActionCaptureStart)
            signal->SetAction(kActionCaptureRetrigger);
        else if (m_stopCondition != 2 && signal->GetAction() == kActionCaptureRetrigger)
            signal->SetAction(kActionCaptureStart);
    }
}

void CRkTavoTask::SetROIHeight(long value) {
    SetLongInRange(&m_roiHeight, value, 1, kLongMax, kStrValueMustBePositive);
}
void CRkTavoTask::SetROIWidth(long value) { SetLongInRange(&m_roiWidth, value, 1, kLongMax, kStrValueMustBePositive); }
void CRkTavoTask::SetROITop(long value) { SetLongInRange(&m_roiTop, value, 0, kLongMax, kStrValueMustBeNonNegative); }
void CRkTavoTask::SetROILeft(long value) { SetLongInRange(&m_roiLeft, value, 0, kLongMax, kStrValueMustBeNonNegative); }
void CRkTavoTask::SetChannel(long value) { SetLongInRange(&m_channel, value, 0, kLongMax, kStrValueMustBeNonNegative); }
void CRkTavoTask::SetFrameTimeout(long value) {
    SetLongInRange(&m_frameTimeout, value, 1, kLongMax, kStrValueMustBePositive);
}
void CRkTavoTask::SetImagesPerEvent(long value) {
    SetLongInRange(&m_imagesPerEvent, value, 1, kLongMax, kStrValueMustBePositive);
}

// The counterpart of SetStopCondition. Type 1 moves a stop condition of 0 to 1 but keeps an
// existing 2, and type 0 sets the condition back to 0.
void CRkTavoTask::SetAcquisitionType(long value) {
    SetLongProp(&m_acquisitionType, value);
    if (value == 1 && m_stopCondition == 0) m_stopCondition = 1;
    if (value == 0 && m_stopCondition != 0) m_stopCondition = 0;
}

void CRkTavoTask::SetImageRep(short value) {
    // Valid values are 0 to 18 without 12 to 14. LoadInterfaceDefaults treats the same gap
    // differently: a driver value of 12 to 14 becomes 0 there and raises nothing.
    if (value < 0 || value > 18 || (value >= 12 && value <= 14))
        RaiseError(kScodeWrongObject, kStrValueNotInEnumeration, -1);
    SetShortProp(&m_imageRep, value);
}

// Appends count empty holders and returns the first of them, so a caller that adds three gets the
// one with the lowest index. A count below 1 raises an error before anything is added.
CRkObject* CRkTavoTask::AddBufferHolders(long count) {
    if (count < 1) RaiseError(kScodeInvalidArgument, kStrValueMustBePositive, -1);
    CRkObject* first = nullptr;
    for (long i = 0; i < count; ++i) {
        auto* holder = CreateChild<CRkTavoBufferHolder>(this);
        m_images->InsertAt(m_images->GetCount(), holder);
        if (!first) first = holder;
    }
    NotifyChanged(TRUE);
    return first;
}

CRkTavoPulse* CRkTavoTask::AddPulse(long index) {
    auto* pulse = CreateChild<CRkTavoPulse>(this);
    m_pulses->InsertAt(m_pulses->ClampInsertIndex(index), pulse);
    pulse->Initialize(1.0, 1.0, 0, 0, kTavoSourceImmediate, 0);
    // The pulse is already in the list here, so the count passed for the first pulse is 1, not 0.
    pulse->SetName(m_pulses->MakeUniqueName("Pulse", m_pulses->GetCount()));
    return pulse;
}

CRkTavoSignal* CRkTavoTask::AddSignal(long index) {
    auto* signal = CreateChild<CRkTavoSignal>(this);
    m_signals->InsertAt(m_signals->ClampInsertIndex(index), signal);
    signal->SetName(m_signals->MakeUniqueName("Signal", m_signals->GetCount()));
    // A signal added while a session is set on the collection must carry the same session id as
    // the signals already there.
    signal->SetSessionID(m_signals->m_sessionId);
    return signal;
}

// ---- Interface queries ----

long CRkTavoTask::LoadInterfaceDefaults(BOOL queryNames) {
    // With queryNames the first interface the driver lists replaces the current name; without it
    // the board already selected is read again. A non-zero status ends the whole read, and the
    // members set so far keep their values.
    if (queryNames) {
        std::vector<std::string> names;
        if (const long status = AddInterfaceNames(0, names)) return status;
        m_interface = names.front();
    }
    TavoInterfaceId interfaceId = 0;
    long status = imgInterfaceOpen(m_interface.c_str(), &interfaceId);
    if (status != 0) return status;
    TavoSessionId session = 0;
    status = imgSessionOpen(interfaceId, &session);
    if (status != 0) {
        imgClose(interfaceId, 0);
        return status;
    }
    // The handles opened above are passed on, so these helpers do not open the board again for
    // their main queries.
    ReadLineCounts(m_interface, session);
    ReadInterfaceInfo(m_interface, interfaceId);
    // Must come before the reference voltages below, which depend on the snap colour mode held by
    // m_color.
    if (m_color) m_color->ReadFromDriver(m_interface, session, IsColorInterface(m_interface, session));
    long value = 0;
    // Each attribute is read on its own, and a member changes only when its read returns 0. A
    // board that lacks one attribute keeps the earlier value for it and still supplies the rest.
    const auto read = [&](uint32_t attribute) { return GetLongAttribute(session, attribute, &value) == 0; };
    if (read(kTavoAttrImageRep)) m_imageRep = static_cast<short>(value >= 12 && value <= 14 ? 0 : value);
    if (read(kTavoAttrAcquireField)) m_acquireField = value;
    if (read(kTavoAttrStartField)) m_startField = static_cast<unsigned short>(value);
    if (read(kTavoAttrBitsPerPixel)) m_bitsPerPixel = value;
    if (read(kTavoAttrWindowHeight)) m_acquisitionWindowHeight = value;
    if (read(kTavoAttrWindowWidth)) m_acquisitionWindowWidth = value;
    if (read(kTavoAttrWindowTop)) m_acquisitionWindowTop = value;
    if (read(kTavoAttrWindowLeft)) m_acquisitionWindowLeft = value;
    // A scale of 0 from the driver is stored as 1, which is also the default used by Exchange.
    if (read(kTavoAttrHorizontalScale)) m_hScaleMode = static_cast<unsigned short>(value == 0 ? 1 : value);
    if (read(kTavoAttrVerticalScale)) m_vScaleMode = static_cast<unsigned short>(value == 0 ? 1 : value);
    // In a snap colour mode the driver keeps the black and white references under separate
    // attributes.
    const bool snap = m_color && m_color->GetSnapColorMode() != 0;
    GetDoubleAttribute(session, snap ? kTavoAttrSnapBlackReference : kTavoAttrBlackReference, &m_blackReferenceVolt);
    GetDoubleAttribute(session, snap ? kTavoAttrSnapWhiteReference : kTavoAttrWhiteReference, &m_whiteReferenceVolt);
    if (read(kTavoAttrFrameField)) m_frameFieldMode = static_cast<unsigned short>(value);
    if (read(kTavoAttrChannel)) m_channel = value;
    if (read(kTavoAttrFrameTimeout)) m_frameTimeout = value;
    if (read(kTavoAttrRegionWidth)) m_roiWidth = value;
    if (read(kTavoAttrRegionHeight)) m_roiHeight = value;
    if (read(kTavoAttrCaptureStopBuffers)) m_captureStopBuffers = value;
    if (read(kTavoAttrLookupTable) && m_lookupTables) m_lookupTables->SetLookupTable(static_cast<short>(value));
    imgClose(session, 1);
    return imgClose(interfaceId, 0);
}

// Finds how many lines of each kind the board has and stores the counts in the signal collection.
// If the board cannot be opened, the starting counts of 8, 7, 3 and 3 are stored.
void CRkTavoTask::ReadLineCounts(const std::string& name, TavoSessionId session) {
    if (!m_signals) return;
    long external = 8, bus = 7, isoIn = 3, isoOut = 3;
    // Older drivers have no attributes for line counts, so the board type decides. Type 1406 gives
    // 1 external and 0 bus lines, type 1403 gives 4 and 7, and an unlisted type keeps 8 and 7.
    if (!DriverAtLeast(rk::binding::kDriverVersion2_50)) {
        long type = 0;
        if (GetBoardType(name, session, &type) == 0) {
            if (Contains(kOneExternalLineTypes, type)) external = 1, bus = 0;
            if (Contains(kFourExternalLineTypes, type)) external = 4, bus = 7;
        }
    } else {
        CTemporarySession open(name, session);
        if (open.Status() == 0) {
            GetLongAttribute(open.Session(), kTavoAttrExternalLines, &external);
            GetLongAttribute(open.Session(), kTavoAttrBusLines, &bus);
            TavoInterfaceId interfaceId = 0;
            bool old = false;
            // The device check needs an interface id, and a borrowed session does not supply one,
            // so the interface is opened separately for this check.
            if (imgInterfaceOpen(name.c_str(), &interfaceId) == 0) {
                old = IsBoardDevice5101(interfaceId);
                imgClose(interfaceId, 0);
            }
            // The isolated line attributes are queried only from driver 3.1 on and not for a 5101
            // device. In the other cases the board counts as having no isolated lines.
            if (DriverAtLeast(rk::binding::kDriverVersion3_1) && !old) {
                GetLongAttribute(open.Session(), kTavoAttrIsolatedInputs, &isoIn);
                GetLongAttribute(open.Session(), kTavoAttrIsolatedOutputs, &isoOut);
            } else {
                isoIn = isoOut = 0;
            }
        }
    }
    m_signals->m_numExternalLines = external;
    m_signals->m_numSyncBusLines = bus;
    m_signals->m_numIsoInLines = isoIn;
    m_signals->m_numIsoOutLines = isoOut;
}

void CRkTavoTask::ReadInterfaceInfo(const std::string& name, TavoInterfaceId interfaceId) {
    // Everything is reset first, so a board that cannot be opened does not keep the data of the
    // one selected before.
    m_isCalibrated = FALSE;
    m_calibrationDate = OleDateFromTime(0);
    m_onboardRAMSize = 0;
    m_interfaceType = 0;
    // Remembers who opened the interface: a caller's id is left open at the end, and one opened
    // here is closed.
    const bool opened = interfaceId == 0;
    if (opened && imgInterfaceOpen(name.c_str(), &interfaceId) != 0) return;
    long calibration = 0;
    if (GetLongAttribute(interfaceId, kTavoAttrCalibrationTime, &calibration) == 0 && calibration != 0) {
        m_isCalibrated = TRUE;
        // The driver's time is an unsigned 32-bit count. Without the cast, a value of 0x80000000
        // or more would turn negative when widened to 64 bits.
        m_calibrationDate = OleDateFromTime(static_cast<uint32_t>(calibration));
    }
    GetLongAttribute(interfaceId, kTavoAttrOnboardMemorySize, &m_onboardRAMSize);
    TavoSessionId session = 0;
    if (imgSessionOpen(interfaceId, &session) == 0) {
        long type = 0;
        if (GetBoardType(name, session, &type) == 0) m_interfaceType = type;
        imgClose(session, 1);
    }
    if (opened) imgClose(interfaceId, 0);
}

// Reads the board type into its decimal form. If the query fails, *type is left untouched, so
// callers set it beforehand.
long CRkTavoTask::GetBoardType(const std::string& name, TavoSessionId session, long* type) {
    CTemporarySession open(name, session);
    if (open.Status() != 0) return open.Status();
    long value = 0;
    const long status = GetLongAttribute(open.Session(), kTavoAttrBoardType, &value);
    if (status == 0) {
        // The driver packs the type as four hexadecimal digits that are read as decimal ones:
        // 0x1411 gives 1000 + 400 + 10 + 1 = 1411. Bits above the lowest 16 are ignored.
        const auto v = static_cast<uint32_t>(value);
        *type = 1000 * ((v >> 12) & 0xF) + 100 * ((v >> 8) & 0xF) + 10 * ((v >> 4) & 0xF) + (v & 0xF);
    }
    return status;
}

// A failed query counts as colour, so TRUE does not prove that the board was reached.
BOOL CRkTavoTask::IsColorInterface(const std::string& name, TavoSessionId session) {
    if (!DriverAtLeast(rk::binding::kDriverVersion2_20)) {
        long type = 0;
        return GetBoardType(name, session, &type) != 0 || type == kColourBoardType;
    }
    CTemporarySession open(name, session);
    long colour = 1;
    if (open.Status() != 0 || GetLongAttribute(open.Session(), kTavoAttrColorBoard, &colour) != 0) return TRUE;
    return colour != 0;
}

// Uses the board type table for older drivers and the driver's attribute otherwise. As with
// IsColorInterface, a failed query gives TRUE.
BOOL CRkTavoTask::QuerySignalPageCapability(const std::string& name, TavoSessionId session) {
    if (!DriverAtLeast(rk::binding::kDriverVersion2_50)) {
        long type = 0;
        return GetBoardType(name, session, &type) != 0 || Contains(kSignalPageBoardTypes, type);
    }
    CTemporarySession open(name, session);
    long capable = 1;
    if (open.Status() != 0 || GetLongAttribute(open.Session(), kTavoAttrSignalIo, &capable) != 0) return TRUE;
    return capable != 0;
}

BOOL CRkTavoTask::QueryAcquisitionPageCapability(const std::string& name, TavoSessionId session) {
    CTemporarySession open(name, session);
    long memory = 1;
    if (open.Status() != 0 || GetLongAttribute(open.Session(), kTavoAttrOnboardMemory, &memory) != 0) return TRUE;
    // Only the exact value 1 counts as capable, unlike the queries above, which accept any
    // non-zero value.
    return memory == 1;
}

// Tests support by setting the composite mode and then writing the old mode back, so a borrowed
// session is changed for a moment.
BOOL CRkTavoTask::SupportsCompositeSnapColor(const std::string& name, TavoSessionId session) {
    CTemporarySession open(name, session);
    long old = 0;
    if (open.Status() != 0 || GetLongAttribute(open.Session(), kTavoAttrSnapColorMode, &old) != 0) return TRUE;
    const long status = SetLongAttribute(open.Session(), kTavoAttrSnapColorMode, kTavoSnapColorComposite);
    SetLongAttribute(open.Session(), kTavoAttrSnapColorMode, old);
    // Only a rejected attribute or value means the mode is unsupported. Any other error still
    // gives TRUE.
    return status != IMG_ERR_BADATTR && status != IMG_ERR_BADVAL;
}

// ---- Copy and persistence ----

void CRkTavoTask::CopyFrom(CRkObject* source, CRkObject* reference, CCopyContext* context) {
    CRkControlObject::CopyFrom(source, reference, context);
    auto* from = static_cast<CRkTavoTask*>(source);
    // The reference is optional: a null or an object of another class gives null, and the parts
    // below are then copied without a counterpart.
    auto* like = dynamic_cast<CRkTavoTask*>(reference);
    m_interface = from->m_interface;
    m_roiHeight = from->m_roiHeight;
    m_roiWidth = from->m_roiWidth;
    m_roiTop = from->m_roiTop;
    m_roiLeft = from->m_roiLeft;
    m_hScaleMode = from->m_hScaleMode;
    m_vScaleMode = from->m_vScaleMode;
    m_acquireField = from->m_acquireField;
    m_startField = from->m_startField;
    m_acquisitionType = from->m_acquisitionType;
    m_acquiredImageEnabled = from->m_acquiredImageEnabled;
    m_vha = from->m_vha;
    m_imagesPerEvent = from->m_imagesPerEvent;
    m_errorEventMask = from->m_errorEventMask;
    m_frameFieldMode = from->m_frameFieldMode;
    m_interfaceType = from->m_interfaceType;
    m_channel = from->m_channel;
    m_blackReferenceVolt = from->m_blackReferenceVolt;
    m_whiteReferenceVolt = from->m_whiteReferenceVolt;
    m_frameTimeout = from->m_frameTimeout;
    m_imageHeld = from->m_imageHeld;
    m_startCondition = from->m_startCondition;
    m_stopCondition = from->m_stopCondition;
    m_bitsPerPixel = from->m_bitsPerPixel;
    m_imageRep = from->m_imageRep;
    m_acquisitionWindowHeight = from->m_acquisitionWindowHeight;
    m_acquisitionWindowWidth = from->m_acquisitionWindowWidth;
    m_acquisitionWindowTop = from->m_acquisitionWindowTop;
    m_acquisitionWindowLeft = from->m_acquisitionWindowLeft;
    m_captureStopBuffers = from->m_captureStopBuffers;
    // What the interface told of its board goes with the interface name: a copy applied back must not
    // leave the name with a board that says it has no memory and no calibration.
    m_onboardRAMSize = from->m_onboardRAMSize;
    m_isCalibrated = from->m_isCalibrated;
    m_calibrationDate = from->m_calibrationDate;
    // The parts go through the copy context, paired with the reference's own part where there is
    // one, while the plain settings above are simply assigned.
    CopyObjectRef(from->m_images, &m_images, like ? like->m_images : nullptr, context);
    CopyObjectRef(from->m_signals, &m_signals, like ? like->m_signals : nullptr, context);
    CopyObjectRef(from->m_color, &m_color, like ? like->m_color : nullptr, context);
    CopyObjectRef(from->m_lookupTables, &m_lookupTables, like ? like->m_lookupTables : nullptr, context);
    CopyObjectRef(from->m_pulses, &m_pulses, like ? like->m_pulses : nullptr, context);
    CopyObjectRef(from->m_encoder, &m_encoder, like ? like->m_encoder : nullptr, context);
}

void CRkTavoTask::Exchange(CPropExchange* exchange, CPersistContext* context) {
    CRkControlObject::Exchange(exchange, context);
    const bool loading = context->IsLoading();
    // The stored name is read into a local and m_interface stays as it is. On loading,
    // SetInterface applies it near the end, when the loaded signals exist to receive the line
    // counts.
    std::string loadedInterface = m_interface;
    context->PX_String("Interface", loadedInterface, std::string());
    // A load starts from the values of the interface selected before it; the keys below override
    // them. A save writes the user's values as they are.
    if (loading) LoadInterfaceDefaults(FALSE);
    // Layouts before 5 store no pulse, signal, colour or lookup table objects. They must exist
    // before the old keys are read, because those keys are written into m_color and the trigger
    // table adds to m_signals.
    if (loading && context->IsVersionBelow(kLayout5)) {
        const auto makeArray = [this](const CRuntimeClass* arrayClass, const CRuntimeClass* editorClass) {
            return CRkObjectArray::CreateObjectArrayFor(arrayClass, editorClass, this);
        };
        ReplaceObject(&m_pulses, static_cast<CRkTavoPulses*>(makeArray(RuntimeClassOf<CRkTavoPulses>(),
                                                                       RuntimeClassOf<CRkTavoPulseArrayEditor>())));
        ReplaceObject(&m_signals, static_cast<CRkTavoSignals*>(makeArray(RuntimeClassOf<CRkTavoSignals>(),
                                                                         RuntimeClassOf<CRkTavoSignalArrayEditor>())));
        ReplaceObject(&m_color, CreateChild<CRkTavoColor>(this));
        long type = 0;
        GetBoardType(loadedInterface, 0, &type);
        m_color->ReadFromDriver(loadedInterface, 0, type);
        ReplaceObject(&m_lookupTables, CreateChild<CRkTavoLookupTables>(this));
    }
    context->PX_Long("ROIHeight", m_roiHeight, 480);
    context->PX_Long("ROIWidth", m_roiWidth, 640);
    context->PX_Long("ROITop", m_roiTop, 0);
    context->PX_Long("ROILeft", m_roiLeft, 0);
    context->PX_Bool("FrameEvents", m_acquiredImageEnabled, TRUE);
    context->PX_Long("FramesPerEvent", m_imagesPerEvent, 1);
    if (context->IsVersionBelow(kLayout5)) {
        // Goes through a local so that SetStopCondition checks the range and sets the acquisition
        // type. It must be read before the trigger table, whose action 1 depends on it.
        short stop = m_stopCondition;
        context->PX_Short("StopCondition", stop, 0);
        context->PX_Short("StartCondition", m_startCondition, 0);
        if (loading) SetStopCondition(stop);
    }
    context->PX_UShort("HScaleMode", m_hScaleMode, 1);
    context->PX_UShort("VScaleMode", m_vScaleMode, 1);
    context->PX_Long("ErrorEventMask", m_errorEventMask, 16);
    context->PX_Long("Channel", m_channel, 0);
    if (context->IsVersionBelow(kLayout5)) {
        // Older layouts kept the colour settings as keys of the task. The locals start with the
        // current values, so a save to such a layout writes them, and a load passes them on
        // through the setters.
        long averageCount = m_color->GetAverageCount();
        double brightness = m_color->GetBrightness(), contrast = m_color->GetContrast();
        double saturation = m_color->GetSaturation();
        context->PX_Long("ColorAverageCount", averageCount, 1);
        context->PX_Double("ColorBrightness", brightness, 0.0);
        context->PX_Double("ColorContrast", contrast, 1.0);
        context->PX_Double("ColorSaturation", saturation, 1.0);
        if (loading) {
            m_color->SetBrightness(brightness);
            m_color->SetAverageCount(averageCount);
            m_color->SetContrast(contrast);
            m_color->SetSaturation(saturation);
        }
    }
    context->PX_UShort("FrameFieldMode", m_frameFieldMode, kTavoFrameMode);
    context->PX_Long("FrameTimeout", m_frameTimeout, 140);
    if (context->IsVersionBelow(kLayout5)) {
        short colorMode = static_cast<short>(m_color->GetSnapColorMode());
        context->PX_Short("ColorMode", colorMode, 0);
        if (loading) m_color->SetSnapColorMode(colorMode);
        context->PX_Short("ColorImageRep", m_imageRep, kTavoRepNone);
    }
    // The buffers are stored in every layout, unlike the other parts, so a load without them is
    // refused whatever the version.
    context->ExchangeObject("Buffers", &m_images, RuntimeClassOf<CRkTavoBufferArray>());
    if (loading) RequireLoaded(m_images);
    if (context->IsVersionBelow(kLayout5)) ExchangeOldTriggers(context);
    if (context->IsVersionAtLeast(kLayout5)) {
        context->PX_Long("AcquisitionType", m_acquisitionType, 0);
        context->PX_Long("AcquireField", m_acquireField, 1);
        context->PX_UShort("StartField", m_startField, 1);
        context->PX_Double("BlackReferenceVolt", m_blackReferenceVolt, 0.06);
        context->PX_Double("WhiteReferenceVolt", m_whiteReferenceVolt, 0.78);
        context->PX_Long("BitsPerPixel", m_bitsPerPixel, 8);
        context->PX_Short("ImageRep", m_imageRep, kTavoRepNone);
        context->PX_Long("AcquisitionWindowHeight", m_acquisitionWindowHeight, 480);
        context->PX_Long("AcquisitionWindowWidth", m_acquisitionWindowWidth, 640);
        context->PX_Long("AcquisitionWindowTop", m_acquisitionWindowTop, 19);
        context->PX_Long("AcquisitionWindowLeft", m_acquisitionWindowLeft, 113);
        context->PX_Bool("VHA", m_vha, FALSE);
        context->ExchangeObject("Color", &m_color, RuntimeClassOf<CRkTavoColor>());
        context->ExchangeObject("Pulses", &m_pulses, RuntimeClassOf<CRkTavoPulses>());
        context->ExchangeObject("Signals", &m_signals, RuntimeClassOf<CRkTavoSignals>());
        // Layout 5 stored the lookup tables under another key and class name; the two names passed
        // here map the old class to the present one.
        if (context->IsVersionBelow(kLayout6))
            context->ExchangeObject("LUTObject", reinterpret_cast<CRkObject**>(&m_lookupTables),
                                    RuntimeClassOf<CRkTavoLookupTables>(), "CRkTavoLUTs", "CRkTavoLookupTables");
        else
            context->ExchangeObject("LookupTableObject", &m_lookupTables, RuntimeClassOf<CRkTavoLookupTables>());
        if (loading) {
            RequireLoaded(m_color);
            RequireLoaded(m_pulses);
            RequireLoaded(m_signals);
            RequireLoaded(m_lookupTables);
        }
    }
    if (context->IsVersionAtLeast(kLayout7)) context->PX_Long("CaptureStopBuffers", m_captureStopBuffers, 0);
    if (loading) {
        // Follows the signal collection, since ReadLineCounts writes the new board's counts into
        // it. It also releases a session still open on the board selected before.
        SetInterface(loadedInterface);
    }
    if (context->IsVersionAtLeast(kLayout8)) {
        context->ExchangeObject("Encoder", &m_encoder, RuntimeClassOf<CRkTavoEncoder>());
        if (loading) RequireLoaded(m_encoder);
    } else if (loading) {
        // Files before layout 8 have no encoder, so the task gets a new one and does not keep the
        // encoder it had before the load.
        ReplaceObject(&m_encoder, CreateChild<CRkTavoEncoder>(this));
    }
}

// The trigger table of the layouts before signals: saved from the signals, loaded into new signals.
void CRkTavoTask::ExchangeOldTriggers(CPersistContext* context) {
    // Stays null on a load, so the slot is emptied below and a table from an earlier exchange
    // cannot be taken for the loaded one.
    CRkTavoTriggerObj* triggers = nullptr;
    if (!context->IsLoading()) {
        triggers = CreateChild<CRkTavoTriggerObj>(this);
        auto& records = triggers->Records();
        for (long i = 0; m_signals && i < m_signals->GetCount(); ++i) {
            const CRkTavoSignal* signal = m_signals->GetAt(i);
            if (!signal) continue;
            long line = -1;
            if (signal->GetLine() == kLineExternal && signal->GetLineNumber() < 4) line = signal->GetLineNumber() + 7;
            if (signal->GetLine() == kLineSyncBus && signal->GetLineNumber() < 7) line = signal->GetLineNumber();
            if (line < 0) continue;
            // The table gets one record for each line. When several signals use the same line, the
            // first in the collection is saved.
            bool present = false;
            for (const auto& record : records) present = present || record.line == line;
            if (present) continue;
            records.push_back({static_cast<int32_t>(line),
                               static_cast<int32_t>(SignalActionToTriggerAction(signal->GetAction())),
                               static_cast<int32_t>(signal->GetPolarity())});
        }
    }
    // The slot takes over the new table's reference and keeps it after the exchange, until the
    // next exchange or the task's destructor.
    ReplaceObject(&m_exchangedTriggers, triggers);
    context->ExchangeObject("TriggerObject", &m_exchangedTriggers, RuntimeClassOf<CRkTavoTriggerObj>());
    triggers = m_exchangedTriggers;
    // A missing table is accepted and adds no signals, unlike the parts checked with
    // RequireLoaded.
    if (context->IsLoading() && triggers) {
        for (const auto& record : triggers->Records()) {
            CRkTavoSignal* signal = AddSignal(-1);
            const long kind = record.line >= 7 ? kLineExternal : kLineSyncBus;
            const long number = record.line >= 7 ? record.line - 7 : record.line;
            signal->InitializeFromTrigger(kind, number, TriggerActionToSignalAction(record.action, m_stopCondition),
                                          record.polarity);
        }
    }
}
