#include "acquisition/session.h"

#include <algorithm>

#include "acquisition/task.h"
#include "platform/automation/cmd_target.h"
#include "platform/automation/exceptions.h"

RK_IMPLEMENT_MODEL(CRkTavoConf, CRkControlObject, "CRkTavoConf")

namespace {
constexpr const char* kWindowTitle = "Tavo Message Handler";
constexpr DWORD kTimeoutMargin = 4000;  // ms beyond the frame timeout before the worker gives up
constexpr DWORD kIdleSleep = 10;
constexpr DWORD kEndCheckPause = 10;  // ms without a new frame before the worker asks whether the board ended

// Keeps the control, the task and the session alive while a message is handled: an event handler may
// release the control or reset the task.
class CHandlingScope {
  public:
    explicit CHandlingScope(CRkTavoConf* session) : m_session(session), m_task(session->Task()) {
        m_session->AddRef();
        if (m_task) {
            m_task->AddRef();
            m_control = dynamic_cast<CCmdTarget*>(m_task->GetControl());
            if (m_control) m_control->InternalAddRef();
        }
    }
    ~CHandlingScope() {
        if (m_control) m_control->InternalRelease();
        if (m_task) m_task->Release();
        m_session->Release();
    }
    CHandlingScope(const CHandlingScope&) = delete;
    CHandlingScope& operator=(const CHandlingScope&) = delete;

  private:
    CRkTavoConf* m_session;
    CRkTavoTask* m_task;
    CCmdTarget* m_control = nullptr;
};
}  // namespace

// ---- Window ----

CTavoMsgWnd::~CTavoMsgWnd() {
    StopWorker();
    if (m_hWnd) DestroyWindow();
}

void CTavoMsgWnd::EnsureWindow() {
    if (m_hWnd) return;
    if (!CreateEx(0, AfxRegisterWndClass(0), kWindowTitle, 0, CRect(), nullptr, 0)) ThrowMemoryException();
}

UINT CTavoMsgWnd::NextMessageNumber(UINT replaced, UINT other) {
    const UINT next = std::max(replaced, other) + 1;
    if (next <= kLastMessage) return next;
    return other == kFirstMessage ? kFirstMessage + 1 : kFirstMessage;
}

void CTavoMsgWnd::AllocateSignalMessage() {
    EnsureWindow();
    m_signalMessage = NextMessageNumber(m_signalMessage, m_acquisitionMessage);
}

void CTavoMsgWnd::StartWorker(TavoSessionId session, short snapMode, short acquisitionType, long imageCount,
                              long frameTimeout, void* bufferAddress) {
    EnsureWindow();
    StopWorker();
    m_acquisitionMessage = NextMessageNumber(m_acquisitionMessage, m_signalMessage);
    m_block.sessionId = session;
    m_block.window = m_hWnd;
    m_block.message = m_acquisitionMessage;
    m_block.snapMode = snapMode;
    m_block.acquisitionType = acquisitionType;
    m_block.imageCount = imageCount;
    m_block.frameTimeout = frameTimeout;
    m_block.bufferAddress = bufferAddress;
    m_block.ready = 1;
    m_block.stopRequested = 0;
    m_block.started = 0;
    m_block.finished = 0;
    m_thread = CreateThread(nullptr, 0, &WorkerProc, &m_block, 0, nullptr);
    if (!m_thread) {
        m_block.stopRequested = 1;
        ThrowMemoryException();
    }
    while (m_block.started == 0) Sleep(0);
}

void CTavoMsgWnd::StopWorker() {
    if (!m_thread) return;
    m_block.stopRequested = 1;
    m_block.started = 0;
    WaitForSingleObject(m_thread, INFINITE);
    CloseHandle(m_thread);
    m_thread = nullptr;
}

void CTavoMsgWnd::FlushMessages() {
    if (!m_hWnd) return;
    MSG message;
    while (PeekMessageA(&message, m_hWnd, kFirstMessage, kLastMessage, PM_REMOVE | PM_NOYIELD)) {
    }
}

BOOL CTavoMsgWnd::HasQueuedAcquisitionMessage() const {
    MSG message;
    return m_hWnd &&
           PeekMessageA(&message, m_hWnd, m_acquisitionMessage, m_acquisitionMessage, PM_NOREMOVE | PM_NOYIELD);
}

DWORD WINAPI CTavoMsgWnd::WorkerProc(void* parameter) {
    auto& block = *static_cast<WorkerBlock*>(parameter);
    block.started = 1;
    if (block.snapMode == 1)
        RunSnapLoop(block);
    else
        RunBufferListLoop(block);
    block.finished = 1;
    while (block.stopRequested == 0) Sleep(kIdleSleep);
    return 0;
}

void CTavoMsgWnd::RunSnapLoop(WorkerBlock& block) {
    const bool oneShot = block.acquisitionType == 0;
    bool running = true;
    while (running && block.stopRequested == 0) {
        const int32_t status = imgSnap(block.sessionId, &block.bufferAddress);
        if (status != 0) {
            PostMessageA(block.window, block.message, static_cast<WPARAM>(static_cast<uint32_t>(status)), kWorkerError);
            running = false;
        }
        if (running && block.ready != 0) {
            block.ready = 0;
            PostMessageA(block.window, block.message, 1, kSnapImage);
        }
        if (running && oneShot) {
            PostMessageA(block.window, block.message, 1, kLastImage);
            running = false;
        }
        Sleep(0);
    }
}

// True when the board no longer acquires and has counted no frame beyond `previous`: it ended the
// acquisition itself (a capture stop), which is no time-out. The count is read again after the state, so
// that a frame counted between the two reads is walked first.
bool CTavoMsgWnd::DriverEnded(const WorkerBlock& block, long previous) {
    uint32_t acquiring = 1, count = 0;
    if (imgGetAttribute(block.sessionId, kTavoAttrAcquiring, &acquiring) != 0 || acquiring != 0) return false;
    return imgGetAttribute(block.sessionId, kTavoAttrFrameCount, &count) == 0 && static_cast<long>(count) == previous;
}

void CTavoMsgWnd::RunBufferListLoop(WorkerBlock& block) {
    const DWORD limit = static_cast<DWORD>(block.frameTimeout) + kTimeoutMargin;
    const bool oneShot = block.acquisitionType == 0;
    long previous = 0;
    bool running = true;
    DWORD started = GetTickCount();
    int32_t status = imgSessionAcquire(block.sessionId, 1, 0);
    if (status != 0) {
        PostMessageA(block.window, block.message, static_cast<WPARAM>(static_cast<uint32_t>(status)), kWorkerError);
        running = false;
    }
    while (running && block.stopRequested == 0) {
        const DWORD now = GetTickCount();
        uint32_t count = 0;
        status = imgGetAttribute(block.sessionId, kTavoAttrFrameCount, &count);
        if (status != 0) {
            PostMessageA(block.window, block.message, static_cast<WPARAM>(static_cast<uint32_t>(status)), kWorkerError);
            running = false;
        } else {
            long delta = static_cast<long>(count) - previous;
            if (delta < 0) delta = 1;
            if (delta == 0) {
                if (started > now) started = 0;
                // The board's state is asked only after a pause in the frames, so as not to slow the
                // polling of a running acquisition.
                if (now - started > kEndCheckPause && DriverEnded(block, previous)) {
                    PostMessageA(block.window, block.message, 0, kDriverEnded);
                    running = false;
                } else if (now - started > limit) {
                    PostMessageA(block.window, block.message,
                                 static_cast<WPARAM>(static_cast<uint32_t>(kErrorTimedOut)), kWorkerError);
                    running = false;
                }
            } else {
                if (block.ready != 0) {
                    block.ready = 0;
                    PostMessageA(block.window, block.message, static_cast<WPARAM>(delta), kNewBuffers);
                }
                started = GetTickCount();
                previous = static_cast<long>(count);
                if (oneShot && block.imageCount - static_cast<long>(count) < 1) {
                    PostMessageA(block.window, block.message, static_cast<WPARAM>(delta), kLastImage);
                    running = false;
                }
            }
        }
        Sleep(0);
    }
}

LRESULT CTavoMsgWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == m_acquisitionMessage) {
        CHandlingScope scope(m_session);
        CRkTavoTask* task = m_session->Task();
        switch (lParam) {
            case kNewBuffers:
                if (task && m_active) m_session->OnImagesAcquired(-1);
                m_block.ready = 1;
                break;
            case kLastImage:
                if (task && m_active) {
                    m_session->OnLastImage();
                    task->Stop();
                }
                break;
            case kSnapImage:
                if (task && m_active) m_session->OnImagesAcquired(0);
                m_block.ready = 1;
                break;
            case kDriverEnded:
                if (task && m_active) {
                    m_session->OnDriverEnded();
                    task->Stop();
                }
                break;
            case kWorkerError:
                if (task && m_active) {
                    task->Reset();
                    task->ReportError(static_cast<int32_t>(static_cast<uint32_t>(wParam)), kContextAcquiring);
                }
                break;
            default:
                break;
        }
        return 0;
    }
    if (message == m_signalMessage) {
        CHandlingScope scope(m_session);
        m_session->OnSignalMessage(wParam, lParam);
        return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

// ---- Session ----

CRkTavoConf::CRkTavoConf() = default;

CRkTavoConf::~CRkTavoConf() {
    // A session never goes while its worker writes or its waits may call back.
    m_window.m_active = FALSE;
    m_window.StopWorker();
    CancelSignalWaits();
    m_callbacks.clear();
}

CRkTavoTask* CRkTavoConf::Task() {
    CRkObject* owner = GetOwner();
    return owner && owner->IsKindOf(RuntimeClassOf<CRkTavoTask>()) ? static_cast<CRkTavoTask*>(owner) : nullptr;
}

BOOL CRkTavoConf::IsDriverAcquiring() {
    uint32_t acquiring = 0;
    imgGetAttribute(m_sessionId, kTavoAttrAcquiring, &acquiring);
    return acquiring != 0;
}

void CRkTavoConf::EnsureCallbacks(size_t count) {
    if (!m_callbacks.empty()) return;
    m_callbacks.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        m_callbacks.push_back(std::make_unique<CallbackStruct>());
        m_callbacks.back()->index = static_cast<long>(i);
    }
}

void CRkTavoConf::CancelSignalWaits() {
    if (m_sessionId) imgSessionWaitSignalAsync(m_sessionId, 0, 0, nullptr, nullptr);
}

long CRkTavoConf::StartAcquisition(BOOL async) {
    m_eventCounter = 0;
    m_lastImageReached = FALSE;
    m_nextBuffer = 0;
    m_walkedFrame = -1;
    if (async) {
        m_window.m_active = TRUE;
        m_window.StartWorker(m_sessionId, m_snapMode, m_acquisitionType, m_imageCount, m_frameTimeout, m_bufferAddress);
        return 0;
    }
    const int32_t status = m_snapMode ? imgSnap(m_sessionId, &m_bufferAddress) : imgSessionAcquire(m_sessionId, 0, 0);
    if (CRkTavoTask* task = Task())
        for (long i = 0; i < m_imageCount; ++i) task->PostProcessBuffer(i);
    return status;
}

long CRkTavoConf::StopAcquisition() {
    m_window.m_active = FALSE;
    m_window.StopWorker();
    m_window.FlushMessages();
    if (m_snapMode) return 0;
    if (DriverNewerThan2_20_0()) return imgSessionEndAcquisition(m_sessionId);
    uint32_t bufferNumber = 0;
    return imgSessionAbort(m_sessionId, &bufferNumber);
}

long CRkTavoConf::Close() {
    long status = 0;
    if (IsAcquiring()) {
        status = StopAcquisition();
        if (DriverNewerThan2_20_0()) {
            uint32_t bufferNumber = 0;
            status = imgSessionAbort(m_sessionId, &bufferNumber);
        }
    }
    m_window.m_active = FALSE;
    m_window.StopWorker();
    // The waits are cancelled before their entries go, so that no callback reaches a freed entry.
    CancelSignalWaits();
    m_window.FlushMessages();
    m_callbacks.clear();
    if (m_snapMode) {
        m_bufferAddress = nullptr;
    } else if (m_bufferList) {
        status = imgMemUnlock(m_bufferList);
        if (status < 0) return status;
        status = imgDisposeBufList(m_bufferList, 0);
        if (status < 0) return status;
        m_bufferList = 0;
    }
    if (m_sessionId) {
        status = imgClose(m_sessionId, 1);
        if (status < 0) return status;
        m_sessionId = 0;
    }
    if (m_interfaceId) {
        status = imgInterfaceReset(m_interfaceId);
        if (status >= 0) {
            status = imgClose(m_interfaceId, 0);
            if (status >= 0) m_interfaceId = 0;
        }
    }
    return status;
}

void CRkTavoConf::OnImagesAcquired(long index) {
    CRkTavoTask* task = Task();
    if (!task || m_imageCount < 1) return;
    BOOL explicitIndex = TRUE;
    long long frame = -1;
    if (index == -1) {
        uint32_t last = 0xFFFFFFFF;
        frame = LastBufferAndFrame(&last);
        index = static_cast<int32_t>(last);
        explicitIndex = FALSE;
        // The walk reaches the driver's last buffer, which may be newer than the notification that asked
        // for it: the next notification then finds nothing new, and is no turn of the ring.
        if (frame >= 0 && frame == m_walkedFrame) return;
    }
    if (index < 0 || index >= m_imageCount) return;
    if (index >= m_nextBuffer) {
        for (long i = m_nextBuffer; i <= index; ++i) task->PostProcessBuffer(i);
    } else {
        for (long i = m_nextBuffer; i < m_imageCount; ++i) task->PostProcessBuffer(i);
        for (long i = 0; i <= index; ++i) task->PostProcessBuffer(i);
    }
    m_nextBuffer = (index + 1) % m_imageCount;
    if (!explicitIndex) m_walkedFrame = frame;
    if (!m_acquiredImageEnabled) return;
    if (!explicitIndex) {
        m_eventCounter += 1;
        if (m_eventCounter < m_imagesPerEvent) return;
    }
    if (CanFireControlEvents())
        if (CTavoTaskHost* host = task->Host()) host->FireAcquiredImage(index + 1);
    m_eventCounter = 0;
    m_lastImageReached = index + 1 == m_imageCount;
}

long long CRkTavoConf::LastBufferAndFrame(uint32_t* buffer) {
    // The two are read again when a frame came between them, so that they name one frame; a driver that
    // does not number its frames gives -1.
    for (int attempt = 0; attempt < 3; ++attempt) {
        uint32_t before = 0, after = 0;
        if (imgGetAttribute(m_sessionId, kTavoAttrLastValidFrame, &before) != 0) break;
        imgGetAttribute(m_sessionId, kTavoAttrLastValidBuffer, buffer);
        if (imgGetAttribute(m_sessionId, kTavoAttrLastValidFrame, &after) == 0 && after == before)
            return before == 0xFFFFFFFF ? -1 : static_cast<long long>(before);
    }
    imgGetAttribute(m_sessionId, kTavoAttrLastValidBuffer, buffer);
    return -1;
}

void CRkTavoConf::OnLastImage() {
    if (!m_lastImageReached) OnImagesAcquired(m_imageCount - 1);
}

void CRkTavoConf::OnDriverEnded() {
    if (m_imageCount < 1) return;
    uint32_t last = 0xFFFFFFFF;
    imgGetAttribute(m_sessionId, kTavoAttrLastValidBuffer, &last);
    const long index = static_cast<int32_t>(last);
    // Nothing written, or every written buffer walked already.
    if (index < 0 || index >= m_imageCount || (index + 1) % m_imageCount == m_nextBuffer) return;
    OnImagesAcquired(index);
}

void CRkTavoConf::OnSignalMessage(WPARAM wParam, LPARAM lParam) {
    CRkTavoTask* task = Task();
    // A message queued before its table was emptied finds no entry.
    CallbackStruct* entry = lParam >= 0 ? Callback(static_cast<size_t>(lParam)) : nullptr;
    if (!task || !entry) return;
    long source = 0, line = 0;
    if (DriverAtLeast(rk::binding::kDriverVersion3_1))
        CRkTavoTask::MapDriverSignalToSource2(static_cast<uint32_t>(wParam >> 16),
                                              static_cast<uint32_t>(wParam & 0xFFFF), &source, &line);
    else
        CRkTavoTask::MapDriverSignalToSource(static_cast<long>(wParam & 0xFFFF), &source, &line);
    const long status = entry->statusCode;
    if (status != 0) task->ReportError(status, kContextSignalIO);
    const long context = status != 0 ? long{kContextSignalIO} : 0L;
    const std::string text = status != 0 ? kStringSignalIO : "";
    // The handler may empty the table: it works on a copy of the user's value, which goes back to
    // the entry when that is still there.
    VARIANT userData;
    VariantInit(&userData);
    if (CallbackStruct* current = Callback(static_cast<size_t>(lParam))) VariantCopy(&userData, &current->userData);
    if (CTavoTaskHost* host = task->Host()) host->FireSignalOccurrence(source, line, &userData, status, context, text);
    if (CallbackStruct* current = Callback(static_cast<size_t>(lParam)); current == entry)
        VariantCopy(&current->userData, &userData);
    VariantClear(&userData);
}

uint32_t TV_CALL CRkTavoConf::SignalCallback(TavoSessionId, int32_t status, uint32_t signal, void* data) {
    auto* entry = static_cast<CallbackStruct*>(data);
    if (!entry || !entry->armed) return 0;
    entry->statusCode = status;
    const CTavoMsgWnd& window = entry->session->m_window;
    PostMessageA(window.GetSafeHwnd(), window.m_signalMessage, signal, entry->index);
    return entry->rearm ? 1 : 0;
}

uint32_t TV_CALL CRkTavoConf::SignalCallback2(TavoSessionId, int32_t status, uint32_t type, uint32_t number,
                                              void* data) {
    auto* entry = static_cast<CallbackStruct*>(data);
    if (!entry || !entry->armed) return 0;
    entry->statusCode = status;
    const CTavoMsgWnd& window = entry->session->m_window;
    PostMessageA(window.GetSafeHwnd(), window.m_signalMessage, (static_cast<WPARAM>(type) << 16) + number,
                 entry->index);
    return entry->rearm ? 1 : 0;
}
