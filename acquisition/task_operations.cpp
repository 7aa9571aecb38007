// Running the board: opening and releasing the session, Configure, Start, Stop, AcquireImage, the
// walk over filled buffers, and the mapping of lines and sources between the control and the driver.
#include <algorithm>

#include "acquisition/board_manager.h"
#include "acquisition/board_registry.h"
#include "acquisition/color.h"
#include "acquisition/encoder.h"
#include "acquisition/lookup_tables.h"
#include "acquisition/session.h"
#include "acquisition/signals.h"
#include "acquisition/task.h"
#include "framework/errors/errors.h"
#include "vision/core/binding/vision_library.h"

namespace {
// A step of Configure that failed: Configure ends with its status.
struct ConfigureFailure {
    long status;
};

constexpr DWORD kWindDownMargin = 5000;  // ms beyond the frame timeout that Start waits for an earlier acquisition

CRkTavoBufferHolder* HolderAt(CRkTavoBufferArray* images, long index) {
    long seen = 0;
    for (long i = 0; images && i < images->GetCount(); ++i)
        if (CRkTavoBufferHolder* holder = images->GetAt(i)) {
            if (seen == index) return holder;
            ++seen;
        }
    return nullptr;
}
}  // namespace

// The image type that holds what the driver writes for an image representation.
short ImageTypeForRep(long rep, long bitsPerPixel, long colourKind) {
    if (rep == kTavoRepRGB32) return kImageRGB32;
    if (rep >= kTavoRepRed8 && rep <= kTavoRepInt8) return kImageU8;
    if ((rep >= kTavoRepLum16 && rep <= kTavoRepInt16) || rep == kTavoRepMono10) return kImageI16;
    if (rep == kTavoRepHSL32 || rep == kTavoRepHSI32) return kImageHSL32;
    if (rep == kTavoRepNone && colourKind == kTavoPixelFormatRGB32 && bitsPerPixel >= 24) return kImageRGB32;
    if (rep == kTavoRepNone) return bitsPerPixel <= 8 ? kImageU8 : bitsPerPixel > 16 ? kImageRGB32 : kImageI16;
    return kImageU8;
}

long BytesPerPixel(short imageType) {
    switch (imageType) {
        case kImageU8:
            return 1;
        case kImageI16:
        case kImageU16:
            return 2;
        default:
            return 4;
    }
}

BOOL CRkTavoTask::IsConfigured() {
    CRkTavoConf* session = ExistingSession();
    return session && session->IsConfigured();
}

BOOL CRkTavoTask::IsAcquiring() {
    CRkTavoConf* session = ExistingSession();
    return session && session->IsAcquiring();
}

void CRkTavoTask::SetAcquisitionState(long state, long status) {
    CRkTavoConf& session = Session();
    if (session.m_state == CRkTavoConf::kConfiguring && state == CRkTavoConf::kConfigured) {
        if (status < 0) {
            CTavoTaskHost* host = Host();
            const UINT description = host ? host->GetPendingDescription() : 0;
            session.m_state = CRkTavoConf::kConfigured;
            BeginModify();
            if (host) host->SetPendingDescription(description);
        } else {
            if (m_images) m_images->ClearPendingError();
            session.m_state = CRkTavoConf::kConfigured;
        }
        return;
    }
    if (status < 0) return;
    if (state == CRkTavoConf::kAcquiring) {
        if (m_images) m_images->SetPendingError(kErrorLockedByAcquisition);
    } else if (m_images) {
        m_images->ClearPendingError();
    }
    session.m_state = state;
}

long CRkTavoTask::OpenSession() {
    CRkTavoConf& session = Session();
    TavoInterfaceId interfaceId = 0;
    long status = imgInterfaceOpen(m_interface.c_str(), &interfaceId);
    ReportError(status, kContextInitializing);
    if (status < 0) return status;
    session.m_interfaceId = interfaceId;
    TavoSessionId sessionId = 0;
    status = imgSessionOpen(interfaceId, &sessionId);
    ReportError(status, kContextInitializing);
    if (status < 0) return status;
    session.m_sessionId = sessionId;
    if (m_signals) m_signals->SetSession(sessionId);
    return status;
}

void CRkTavoTask::CloseBoardEntry() {
    if (!m_boardThread) return;
    CRkBoardTable::Instance().Remove(this, m_boardThreadId);
    CloseHandle(m_boardThread);
    m_boardThread = nullptr;
}

long CRkTavoTask::ReleaseSession(BOOL closeSession) {
    CRkTavoConf* session = ExistingSession();
    if (!session || (!session->IsOpen() && !session->IsConfigured() && session->m_interfaceId == 0)) return 0;
    const BOOL configured = session->IsConfigured();
    if (DriverAtLeast(rk::binding::kDriverVersion3_0) && session->IsOpen()) {
        ReportError(hvtavouChangeExecutionState(session->m_sessionId, kTavoStateStopTriggers), kContextResetting);
        ReportError(hvtavouChangeExecutionState(session->m_sessionId, kTavoStateStopPulses), kContextResetting);
    }
    if (!closeSession && session->IsAcquiring()) session->StopAcquisition();
    long closed = 0;
    if (closeSession) {
        closed = session->Close();
        ReportError(closed, kContextResetting);
    }
    long status = 0;
    if (m_signals) {
        status = m_signals->ClearAll(session->m_sessionId);
        ReportError(status, kContextResetting);
    }
    // A close that failed is the result, whatever clearing the signals gave.
    if (closed < 0) status = closed;
    if (configured) {
        CloseBoardEntry();
        SetAcquisitionState(CRkTavoConf::kNotConfigured, 0);
        m_needsConfigure = TRUE;
    }
    return status;
}

void CRkTavoTask::ReleaseSessionIfConfigured(BOOL closeSession) {
    CRkTavoConf* session = ExistingSession();
    if (!session || !session->IsConfigured()) return;
    const BOOL previous = EnableControlEvents(FALSE);
    try {
        ReleaseSession(closeSession);
    } catch (...) {
        EnableControlEvents(previous);
        throw;
    }
    EnableControlEvents(previous);
}

long CRkTavoTask::Configure() {
    CRkTavoConf& session = Session();
    // An acquisition that runs is stopped first: its buffers are about to change.
    if (session.IsAcquiring()) Stop();
    long status = 0;
    const auto step = [&](long result, long context = kContextConfiguring) {
        if (IsToleratedStatus(result)) return;
        if (result != 0) ReportError(result, context);
        if (result < 0) throw ConfigureFailure{result};
        status = result;
    };
    try {
        long frame = m_frameFieldMode;
        ReleaseSessionIfConfigured(FALSE);
        SetAcquisitionState(CRkTavoConf::kConfiguring, 0);
        step(rk::binding::CheckAcquisitionDriverVersion());
        if (!session.IsOpen()) {
            const long opened = OpenSession();
            if (opened < 0) throw ConfigureFailure{opened};
        }
        const TavoInterfaceId interfaceId = session.m_interfaceId;
        const TavoSessionId sessionId = session.m_sessionId;
        const bool device5101 = IsBoardDevice5101(interfaceId);

        long serial = 0, port = 0;
        step(GetLongAttribute(interfaceId, kTavoAttrSerialNumber, &serial));
        if (!device5101) step(GetLongAttribute(interfaceId, kTavoAttrPort, &port));
        CloseBoardEntry();
        HANDLE thread = nullptr;
        DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &thread, 0, FALSE,
                        DUPLICATE_SAME_ACCESS);
        const long added = CRkBoardTable::Instance().Add(static_cast<uint32_t>(serial), static_cast<uint32_t>(port),
                                                         this, GetCurrentThreadId(), thread);
        if (added == 0) {
            m_boardThread = thread;
            m_boardThreadId = GetCurrentThreadId();
        } else if (thread) {
            CloseHandle(thread);
        }
        step(added);
        step(SetLongAttribute(sessionId, kTavoAttrChannel, m_channel));
        if (ImageCount() == 0) step(kErrorNoImages);

        if (m_color->GetSnapColorMode() != 0) frame = kTavoFrameMode;
        long colourKind = kTavoPixelFormatMono;
        GetLongAttribute(sessionId, kTavoAttrPixelFormat, &colourKind);
        long result = SetLongAttribute(sessionId, kTavoAttrFrameField, frame);
        if (result < 0 && !IsToleratedStatus(result)) result = kErrorBadFrameFieldMode;
        step(result);
        GetLongAttribute(sessionId, kTavoAttrFrameField, &frame);
        session.m_frameMode = static_cast<short>(frame);

        step(SetLongAttribute(sessionId, kTavoAttrHorizontalScale, m_hScaleMode == 1 ? 0 : m_hScaleMode));
        step(SetLongAttribute(sessionId, kTavoAttrVerticalScale, m_vScaleMode == 1 ? 0 : m_vScaleMode));
        if (DriverAtLeast(rk::binding::kDriverVersion2_20))
            step(SetLongAttribute(sessionId, kTavoAttrVariableHeight, m_vha));
        long fieldCapable = 1;
        if (DriverAtLeast(rk::binding::kDriverVersion2_51))
            step(GetLongAttribute(sessionId, kTavoAttrFieldCapable, &fieldCapable));
        if (fieldCapable) {
            step(SetLongAttribute(sessionId, kTavoAttrAcquireField, m_acquireField));
            if (m_startField <= 1) step(SetLongAttribute(sessionId, kTavoAttrStartField, m_startField));
        }
        step(SetLongAttribute(sessionId, kTavoAttrFrameTimeout, m_frameTimeout));
        uint32_t left = 0, top = 0, width = 0, height = 0;
        step(ConfigureROI(sessionId, &left, &top, &width, &height));

        session.m_frameTimeout = m_frameTimeout;
        session.m_acquiredImageEnabled = m_acquiredImageEnabled;
        session.m_imagesPerEvent = m_imagesPerEvent;
        SetLongAttribute(sessionId, kTavoAttrShieldHeldBuffer, 1);
        session.m_window.AllocateSignalMessage();
        if (DriverAtLeast(rk::binding::kDriverVersion3_1) && !device5101)
            step(SetLongAttribute(sessionId, kTavoAttrCaptureStopBuffers, m_captureStopBuffers));
        step(ArmSignalWaits(sessionId), kContextSignalIO);
        if (!device5101) step(m_encoder->ApplyToSession(sessionId));
        step(m_signals->ConfigureAll(m_frameTimeout, device5101), kContextSignalIO);
        const BOOL colourBoard = IsColorInterface(m_interface, sessionId);
        step(m_color->ApplyToSession(sessionId, colourBoard, m_blackReferenceVolt, m_whiteReferenceVolt));
        GetLongAttribute(sessionId, kTavoAttrBitsPerPixel, &m_bitsPerPixel);
        step(m_lookupTables->ApplyToSession(sessionId, static_cast<short>(colourBoard ? 8 : m_bitsPerPixel)));
        step(SetLongAttribute(sessionId, kTavoAttrImageRep, m_imageRep));
        // Its steps report themselves.
        if (const long buffers = ConfigureBuffers(sessionId, width, height, static_cast<uint32_t>(colourKind)))
            status = buffers;
    } catch (const ConfigureFailure& failure) {
        status = failure.status;
    } catch (...) {
        SetAcquisitionState(CRkTavoConf::kConfigured, 0);
        m_needsConfigure = TRUE;
        throw;
    }
    m_needsConfigure = FALSE;
    SetAcquisitionState(CRkTavoConf::kConfigured, status);
    return status < 0 ? status : 0;
}

long CRkTavoTask::ConfigureROI(TavoSessionId session, uint32_t* left, uint32_t* top, uint32_t* width,
                               uint32_t* height) {
    long hs = 1, vs = 1;
    if (GetLongAttribute(session, kTavoAttrHorizontalScale, &hs) != 0 || hs == 0) hs = 1;
    if (GetLongAttribute(session, kTavoAttrVerticalScale, &vs) != 0 || vs == 0) vs = 1;
    SetLongAttribute(session, kTavoAttrRowPixels, std::max<long>(m_roiWidth, 8));
    long windowWidth = 0, windowHeight = 0;
    GetLongAttribute(session, kTavoAttrWindowWidth, &windowWidth);
    GetLongAttribute(session, kTavoAttrWindowHeight, &windowHeight);
    const long sw = windowWidth / hs, sh = windowHeight / vs;
    const long l = std::max<long>(0, std::min(m_roiLeft, sw - 8));
    const long t = std::max<long>(0, std::min(m_roiTop, sh - 1));
    const long w = std::max<long>(8, std::min(m_roiWidth, sw - l));
    const long h = std::max<long>(1, std::min(m_roiHeight, sh - t));
    imgSessionConfigureROI(session, static_cast<uint32_t>(t), static_cast<uint32_t>(l), static_cast<uint32_t>(h),
                           static_cast<uint32_t>(w));
    return imgSessionGetROI(session, top, left, height, width);
}

long CRkTavoTask::ConfigureBuffers(TavoSessionId sessionId, uint32_t width, uint32_t height, uint32_t colourKind) {
    CRkTavoConf& session = Session();
    long status = 0;
    const auto check = [&](long result) {
        if (IsToleratedStatus(result)) return;
        if (result != 0) ReportError(result, kContextConfiguring);
        if (result < 0) throw ConfigureFailure{result};
        status = result;
    };
    // The list of an earlier Configure goes before its images are reshaped under it.
    if (session.m_bufferList) {
        imgMemUnlock(session.m_bufferList);
        imgDisposeBufList(session.m_bufferList, 0);
        session.m_bufferList = 0;
    }
    const long count = ImageCount();
    session.m_acquisitionType = static_cast<short>(m_acquisitionType);
    if (m_color->GetSnapColorMode() != 0) {
        session.m_snapMode = 1;
        session.m_imageCount = 1;
        IRkTavoBuffer* buffer = HolderAt(m_images, 0)->GetBuffer(FALSE);
        buffer->Reinitialize(ImageTypeForRep(m_imageRep, m_bitsPerPixel, colourKind), static_cast<long>(width),
                             static_cast<long>(height));
        TavoImage* image = nullptr;
        buffer->GetImage(&image, TRUE);
        TavoImageInfo info{};
        tavoGetImageInfo(image, &info);
        SetLongAttribute(sessionId, kTavoAttrRowPixels, info.pixelsPerLine);
        session.m_bufferAddress = info.firstPixel;
        return status;
    }
    session.m_snapMode = 0;
    session.m_imageCount = count;
    session.m_bufferAddress = nullptr;
    TavoBufferListId list = 0;
    check(imgCreateBufList(static_cast<uint32_t>(count), &list));
    session.m_bufferList = list;
    for (long i = 0; i < count; ++i) {
        CRkTavoBufferHolder* holder = HolderAt(m_images, i);
        long bits = 0;
        check(GetLongAttribute(sessionId, kTavoAttrBitsPerPixel, &bits));
        const short type = ImageTypeForRep(m_imageRep, bits, colourKind);
        IRkTavoBuffer* buffer = holder->GetBuffer(FALSE);
        buffer->Reinitialize(type, static_cast<long>(width), static_cast<long>(height));
        TavoImage* image = nullptr;
        buffer->GetImage(&image, TRUE);
        // The bit depth belongs to 16-bit images only.
        if (type == kImageI16 && bits > 8 && bits <= 16) tavoSetBitDepth(image, bits);
        TavoImageInfo info{};
        tavoGetImageInfo(image, &info);
        SetLongAttribute(sessionId, kTavoAttrRowPixels, info.pixelsPerLine);
        const long channel = holder->GetModel()->GetChannel() >= 0 ? holder->GetModel()->GetChannel() : m_channel;
        const uintptr_t bytes = static_cast<uintptr_t>(BytesPerPixel(type)) * info.pixelsPerLine * info.height;
        const uintptr_t command = i + 1 < count            ? kTavoCommandNext
                                  : m_acquisitionType != 0 ? kTavoCommandLoop
                                                           : kTavoCommandStop;
        check(imgSetBufferElement(list, i, kTavoItemAddress, reinterpret_cast<uintptr_t>(info.firstPixel)));
        check(imgSetBufferElement(list, i, kTavoItemSize, bytes));
        check(imgSetBufferElement(list, i, kTavoItemSkipCount, static_cast<uintptr_t>(holder->GetSkipCount())));
        check(imgSetBufferElement(list, i, kTavoItemChannel, static_cast<uintptr_t>(channel)));
        check(imgSetBufferElement(list, i, kTavoItemCommand, command));
    }
    check(imgMemLock(list));
    check(imgSessionConfigure(sessionId, list));
    return status;
}

long CRkTavoTask::ArmSignalWaits(TavoSessionId session) {
    CRkTavoConf& conf = Session();
    const bool fresh = DriverAtLeast(rk::binding::kDriverVersion3_1);
    for (size_t i = 0; i < conf.CallbackCount(); ++i) {
        CallbackStruct* entry = conf.Callback(i);
        if (!entry->armed) continue;
        entry->session = &conf;
        const long status = fresh ? imgSessionWaitSignalAsync2(session, entry->driverSignal, entry->driverSignalNumber,
                                                               entry->polarity, &CRkTavoConf::SignalCallback2, entry)
                                  : imgSessionWaitSignalAsync(session, entry->driverSignal, entry->polarity,
                                                              &CRkTavoConf::SignalCallback, entry);
        if (status != 0) {
            conf.CancelSignalWaits();
            return status;
        }
    }
    return 0;
}

long CRkTavoTask::Start() {
    CRkTavoConf& session = Session();
    long status = kErrorCannotStart;
    if (session.IsAcquiring()) {
        if (session.IsDriverAcquiring()) {
            ReportError(kErrorCannotStart, kContextStarting);
            return kErrorCannotStart;
        }
        // The earlier acquisition ends on this thread, through its last messages. When they do not
        // come (the worker has ended and nothing is queued, or too long has passed), it is stopped.
        const DWORD begun = GetTickCount();
        const DWORD limit = static_cast<DWORD>(std::max<long>(m_frameTimeout, 0)) + kWindDownMargin;
        while (session.IsAcquiring()) {
            MSG message;
            while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
                TranslateMessage(&message);
                DispatchMessageA(&message);
            }
            if (!session.IsAcquiring()) break;
            const bool ended = !session.m_window.IsWorkerRunning() || session.m_window.HasWorkerFinished();
            if ((ended && !session.m_window.HasQueuedAcquisitionMessage()) || GetTickCount() - begun > limit) {
                Stop();
                break;
            }
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        }
    }
    if (m_color->GetSnapColorMode() != 0 && m_signals->HasCaptureSignal()) {
        ReportError(kErrorTriggeredSnapColor, kContextStarting);
        return kErrorTriggeredSnapColor;
    }
    if (m_needsConfigure) {
        status = Configure();
        if (status < 0) {
            ReportError(status, kContextStarting);
            return status;
        }
    }
    if (session.CanStart()) status = session.StartAcquisition(TRUE);
    SetAcquisitionState(CRkTavoConf::kAcquiring, status);
    ReportError(status, kContextStarting);
    return status;
}

long CRkTavoTask::AcquireImage() {
    long status = kErrorCannotStart;
    CRkTavoConf& session = Session();
    if (!session.IsAcquiring()) {
        const long acquisitionType = m_acquisitionType;
        SetLongProp(&m_acquisitionType, 0);
        if (m_needsConfigure) {
            status = Configure();
            if (status < 0) {
                SetLongProp(&m_acquisitionType, acquisitionType);
                ReportError(status, kContextStarting);
                return status;
            }
        }
        if (session.IsConfigured()) {
            status = session.StartAcquisition(FALSE);
            if (!DriverAtLeast(rk::binding::kDriverVersion3_0)) m_needsConfigure = TRUE;
        }
        SetLongProp(&m_acquisitionType, acquisitionType);
    }
    ReportError(status, kContextStarting);
    return status;
}

long CRkTavoTask::Stop() {
    long status = kErrorNotActive;
    CRkTavoConf& session = Session();
    if (session.IsAcquiring()) {
        status = session.StopAcquisition();
        for (long i = 0; m_images && i < m_images->GetCount(); ++i)
            if (CRkTavoBufferHolder* holder = m_images->GetAt(i)) holder->NotifyImageUnchanged();
    }
    SetAcquisitionState(CRkTavoConf::kConfigured, status);
    if (!DriverAtLeast(rk::binding::kDriverVersion3_0)) m_needsConfigure = TRUE;
    ReportError(status, kContextStopping);
    return status;
}

long CRkTavoTask::LoadInterfaceDefaultsMethod() {
    long status = kErrorAcquisitionActive;
    if (!IsAcquiring()) {
        BeginModify();
        status = LoadInterfaceDefaults(FALSE);
        NotifyChanged(TRUE);
    }
    ReportError(status, kContextLoading);
    return status;
}

void CRkTavoTask::PostProcessBuffer(long index) {
    CRkTavoBufferHolder* holder = HolderAt(m_images, index);
    if (!holder) return;
    CRkTavoConf& session = Session();
    if (DriverAtLeast(rk::binding::kDriverVersion2_20) && session.m_bufferList) {
        long vha = 0;
        uintptr_t lines = 0;
        if (GetLongAttribute(session.m_sessionId, kTavoAttrVariableHeight, &vha) == 0 && vha != 0 &&
            imgGetBufferElement(session.m_bufferList, static_cast<uint32_t>(index), kTavoItemLines, &lines) == 0)
            holder->SyncImageHeight(static_cast<long>(lines));
    }
    holder->NotifyImageUnchanged();
}

// ---- Lines and sources ----

long CRkTavoTask::MapTriggerLineToDriver(long kind, long number) {
    if (DriverAtLeast(rk::binding::kDriverVersion2_50)) {
        uint32_t id = 0;
        imgMapSignalLineRktoTavo(static_cast<uint32_t>(kind), static_cast<uint32_t>(number), &id);
        return static_cast<int32_t>(id);
    }
    if (kind == kLineExternal && number >= 0 && number <= 3) return number;
    if (kind == kLineSyncBus && number >= 0 && number <= 3) return number + 4;
    if (kind == kLineSyncBus && number >= 4 && number <= 6) return number + 8;
    return -1;
}

void CRkTavoTask::MapDriverLineToTrigger(long id, long* kind, long* number) {
    if (DriverAtLeast(rk::binding::kDriverVersion2_50)) {
        uint32_t n = 0, k = 0;
        imgMapSignalLineTavotoRk(static_cast<uint32_t>(id), &n, &k);
        *kind = static_cast<long>(k);
        *number = static_cast<long>(n);
        return;
    }
    *kind = 0;
    *number = 0;
    if (id >= 0 && id <= 3) *number = id;
    if (id >= 4 && id <= 7) *kind = kLineSyncBus, *number = id - 4;
    if (id >= 12 && id <= 14) *kind = kLineSyncBus, *number = id - 8;
}

long CRkTavoTask::MapSignalSourceToDriver(long source, long line) {
    if (DriverAtLeast(rk::binding::kDriverVersion2_50)) {
        uint32_t id = kTavoSignalImmediate;
        imgMapSignalSourceRktoTavo(static_cast<uint32_t>(source), static_cast<uint32_t>(line), &id);
        return static_cast<int32_t>(id);
    }
    switch (source) {
        case kTavoSourceAcquisitionDone:
            return kTavoSignalAcquisitionDone;
        case kTavoSourceFrameStart:
            return kTavoSignalFrameStart;
        case kTavoSourceFrameDone:
            return kTavoSignalFrameDone;
        case kTavoSourceBufferComplete:
            return kTavoSignalBufferComplete;
        case kTavoSourceAcquisitionInProgress:
            return kTavoSignalAcquisitionInProgress;
        case kTavoSourceExternalLine:
            return MapTriggerLineToDriver(kLineExternal, line);
        case kTavoSourceBusLine:
            return MapTriggerLineToDriver(kLineSyncBus, line);
        default:
            return kTavoSignalImmediate;
    }
}

void CRkTavoTask::MapDriverSignalToSource(long id, long* source, long* line) {
    if (DriverAtLeast(rk::binding::kDriverVersion2_50)) {
        uint32_t l = 0, s = 0;
        imgMapSignalSourceTavotoRk(static_cast<uint32_t>(id), &l, &s);
        *source = static_cast<long>(s);
        *line = static_cast<long>(l);
        return;
    }
    *line = 0;
    if ((id >= 0 && id <= 7) || (id >= 12 && id <= 14)) {
        long kind = 0;
        MapDriverLineToTrigger(id, &kind, line);
        *source = kind == kLineSyncBus ? kTavoSourceBusLine : kTavoSourceExternalLine;
        return;
    }
    switch (id) {
        case kTavoSignalAcquisitionDone:
            *source = kTavoSourceAcquisitionDone;
            break;
        case kTavoSignalFrameStart:
            *source = kTavoSourceFrameStart;
            break;
        case kTavoSignalFrameDone:
            *source = kTavoSourceFrameDone;
            break;
        case kTavoSignalBufferComplete:
            *source = kTavoSourceBufferComplete;
            break;
        case kTavoSignalAcquisitionInProgress:
            *source = kTavoSourceAcquisitionInProgress;
            break;
        case kTavoSignalImmediate:
            *source = kTavoSourceImmediate;
            break;
        default:
            *source = 16;
            break;
    }
}

long CRkTavoTask::MapSignalSourceToDriver2(long source, long line, uint32_t* type, uint32_t* number) {
    return imgMapNewSignalSourceRktoTavo(static_cast<uint32_t>(source), static_cast<uint32_t>(line), type, number);
}

void CRkTavoTask::MapDriverSignalToSource2(uint32_t type, uint32_t number, long* source, long* line) {
    uint32_t l = 0, s = 0;
    imgMapNewSignalSourceTavotoRk(type, number, &l, &s);
    *source = static_cast<long>(s);
    *line = static_cast<long>(l);
}

void CRkTavoTask::CheckSignalSource(long kind, long number, uint32_t* type, uint32_t* driverNumber) {
    if (kind < kLineExternal || kind > kLineScaledEncoder) RaiseError(kScodeWrongObject, kStrValueNotInEnumeration, -1);
    *type = static_cast<uint32_t>(kind);
    *driverNumber = static_cast<uint32_t>(number);
}

namespace {

constexpr uint32_t kDevice5102 = 0x5102;
constexpr uint32_t kFirstLvdsDevice = 0x5103, kLastLvdsDevice = 0x5106;
constexpr uint32_t kFirstCameraLinkDevice = 0x5107, kLastCameraLinkDevice = 0x5108;
constexpr uint32_t kFirstLetteredRevision = 2, kLastLetteredRevision = 27;

std::string RevisionText(uint32_t device, uint32_t revision) {
    if (device == kDevice5101) {
        static const char* kNamed[] = {"A", "B", "C", "F"};
        return revision < 4 ? kNamed[revision] : std::string(1, static_cast<char>('B' + revision));
    }
    if (device == kDevice5102) return std::string(1, static_cast<char>('A' + revision));
    if (revision == 0) return "Prototype";
    if (revision == 1) return "Beta";
    if (revision >= kFirstLetteredRevision && revision <= kLastLetteredRevision)
        return std::string(1, static_cast<char>('A' + revision - kFirstLetteredRevision));
    return "Unknown";
}

}  // namespace

void CRkTavoTask::GetDeviceInformation(const std::string& interfaceName, uint32_t interfaceId,
                                       DeviceInformation* info) {
    info->name.clear(), info->revision.clear(), info->connector.clear();
    info->serialNumber = info->calibrationTime = info->clockFrequency = info->onboardMemory = 0;
    TavoInterfaceId opened = 0;
    if (interfaceId == 0) {
        if (imgInterfaceOpen(interfaceName.c_str(), &opened) < 0) return;
        interfaceId = opened;
    }
    // The interface is closed again on every way out, the thrown status's too.
    struct Closer {
        TavoInterfaceId id;
        ~Closer() {
            if (id) imgClose(id, TRUE);
        }
    } closer{opened};
    uint32_t pci = 0;
    long status = imgGetAttribute(interfaceId, kTavoAttrSerialNumber, &info->serialNumber);
    if (status == 0) status = imgGetBoardPCIID(info->serialNumber, &pci);
    if (status != 0) throw DriverStatusError{status};
    info->name = GetBoardName(info->serialNumber, pci);
    const uint32_t device = pci >> 16;
    uint32_t revision = 0;
    imgGetBoardRevision(info->serialNumber, &revision);
    info->revision = RevisionText(device, revision);
    imgGetAttribute(interfaceId, kTavoAttrClockFrequency, &info->clockFrequency);
    imgGetAttribute(interfaceId, kTavoAttrOnboardMemory, &info->onboardMemory);
    if (info->onboardMemory) imgGetAttribute(interfaceId, kTavoAttrOnboardMemorySize, &info->onboardMemorySize);
    if (device >= kFirstLvdsDevice && device <= kLastLvdsDevice) {
        uint32_t lvds = 0;
        imgGetAttribute(interfaceId, kTavoAttrLvdsConnector, &lvds);
        info->connector = lvds ? "LVDS" : "RS-422";
    } else if (device >= kFirstCameraLinkDevice && device <= kLastCameraLinkDevice) {
        info->connector = "Camera Link";
    }
    imgGetAttribute(interfaceId, kTavoAttrCalibrationTime, &info->calibrationTime);
}

std::string CRkTavoTask::GetBoardName(uint32_t serialNumber, uint32_t pciId) {
    if (!DriverAtLeast(rk::binding::kDriverVersion3_1) || (pciId >> 16) == kDevice5101) return LookupBoardName(pciId);
    char name[520] = {};
    if (hvtavouGetBoardName(serialNumber, name) != 0) return LookupBoardName(pciId);
    name[sizeof name - 1] = 0;
    return name;
}
