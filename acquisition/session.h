// The session: what exists only while the board is in use. It keeps the driver's ids, the acquisition
// state, the counters that turn filled buffers into AcquiredImage events and the table of signal
// waits, and owns a hidden window on the control's thread. The worker thread and the driver's
// callbacks never touch the control or its objects: they post messages to that window, which fires
// the events, and stops or resets the task, on the control's thread.
#pragma once

#include <atomic>
#include <memory>
#include <vector>

#include "acquisition/acquisition_types.h"
#include "framework/objects/control_object.h"
#include "platform/window/wnd.h"

class CRkTavoConf;
class CRkTavoTask;

// One armed signal wait. Its address is the driver's user data, so the table never moves while
// waits may be live.
struct CallbackStruct {
    CRkTavoConf* session = nullptr;
    BOOL rearm = FALSE;
    VARIANT userData;
    std::atomic<long> statusCode{0};  // of the last callback, written on the driver's thread
    long driverSignal = 0;            // driver signal id (older drivers) or signal type
    long polarity = 0;
    BOOL armed = FALSE;
    long index = 0;
    long driverSignalNumber = 0;

    CallbackStruct() { VariantInit(&userData); }
    ~CallbackStruct() { VariantClear(&userData); }
    CallbackStruct(const CallbackStruct&) = delete;
    CallbackStruct& operator=(const CallbackStruct&) = delete;
};

// The memory that the worker thread shares with the window: single aligned words on either side.
struct WorkerBlock {
    std::atomic<long> ready{0};          // the window handled the last image message
    std::atomic<long> stopRequested{1};  // set by the control's thread to end the worker
    std::atomic<long> started{0};        // set by the worker when it runs
    std::atomic<long> finished{0};       // set by the worker when its loop has ended by itself
    TavoSessionId sessionId = 0;
    HWND window = nullptr;
    UINT message = 0;
    short snapMode = 0;
    short acquisitionType = 0;
    long imageCount = 0;
    long frameTimeout = 0;
    void* bufferAddress = nullptr;
};

class CTavoMsgWnd : public CWnd {
  public:
    static constexpr UINT kFirstMessage = WM_USER;
    static constexpr UINT kLastMessage = WM_USER + 20;
    // What an acquisition message's lParam says. kDriverEnded: the board ended the acquisition by itself
    // (a capture-stop trigger and the buffers after it), which ends it as a stop does.
    enum : LPARAM { kNewBuffers = 0, kLastImage = 1, kSnapImage = 2, kWorkerError = 3, kDriverEnded = 4 };

    explicit CTavoMsgWnd(CRkTavoConf* session) : m_session(session) {}
    ~CTavoMsgWnd() override;

    void EnsureWindow();
    void AllocateSignalMessage();
    void StartWorker(TavoSessionId session, short snapMode, short acquisitionType, long imageCount, long frameTimeout,
                     void* bufferAddress);
    void StopWorker();
    void FlushMessages();
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // The next message number after both current ones, wrapping within the private range.
    static UINT NextMessageNumber(UINT replaced, UINT other);
    BOOL IsWorkerRunning() const { return m_thread != nullptr; }
    BOOL HasWorkerFinished() const { return m_block.finished != 0; }
    BOOL HasQueuedAcquisitionMessage() const;

    BOOL m_active = FALSE;
    UINT m_acquisitionMessage = WM_USER;
    UINT m_signalMessage = WM_USER + 1;

  private:
    static DWORD WINAPI WorkerProc(void* parameter);
    static void RunSnapLoop(WorkerBlock& block);
    static void RunBufferListLoop(WorkerBlock& block);
    static bool DriverEnded(const WorkerBlock& block, long previous);

    CRkTavoConf* m_session;
    HANDLE m_thread = nullptr;
    WorkerBlock m_block;
};

class CRkTavoConf : public CRkControlObject {
    RK_DECLARE_CLASS(CRkTavoConf)
  public:
    enum State : long { kNotConfigured = 0, kConfiguring = 1, kConfigured = 2, kAcquiring = 3 };

    CRkTavoConf();
    ~CRkTavoConf() override;

    BOOL IsConfigured() const { return m_state >= kConfigured; }
    BOOL IsAcquiring() const { return m_state == kAcquiring; }
    BOOL CanStart() const { return m_state == kConfigured; }
    BOOL IsOpen() const { return m_sessionId != 0; }
    BOOL IsDriverAcquiring();
    long StartAcquisition(BOOL async);
    long StopAcquisition();
    long Close();
    // Cancels every signal wait of the session; no callback runs once it returns.
    void CancelSignalWaits();

    // The buffer walk: from NextBuffer to `index` (-1: the driver's last valid buffer).
    void OnImagesAcquired(long index);
    void OnLastImage();
    // The driver's last valid buffer (into `buffer`) and the number of the frame in it, -1 when unknown.
    long long LastBufferAndFrame(uint32_t* buffer);
    // The board ended the acquisition: walks the buffers it wrote since the last walk, firing the event
    // of the last one.
    void OnDriverEnded();
    void OnSignalMessage(WPARAM wParam, LPARAM lParam);
    static uint32_t TV_CALL SignalCallback(TavoSessionId session, int32_t status, uint32_t signal, void* entry);
    static uint32_t TV_CALL SignalCallback2(TavoSessionId session, int32_t status, uint32_t type, uint32_t number,
                                            void* entry);

    CRkTavoTask* Task();
    // Sizes the callback table once, while it is empty.
    void EnsureCallbacks(size_t count);
    CallbackStruct* Callback(size_t index) { return index < m_callbacks.size() ? m_callbacks[index].get() : nullptr; }
    size_t CallbackCount() const { return m_callbacks.size(); }

    long m_state = kNotConfigured;
    TavoSessionId m_sessionId = 0;
    TavoInterfaceId m_interfaceId = 0;
    TavoBufferListId m_bufferList = 0;
    void* m_bufferAddress = nullptr;
    short m_snapMode = 0;
    long m_imageCount = 1;
    short m_acquisitionType = 0;
    BOOL m_acquiredImageEnabled = FALSE;
    long m_imagesPerEvent = 0;
    long m_eventCounter = 0;
    long m_nextBuffer = 0;
    // The driver's number of the last frame that a notified walk took, -1 none: a notification that comes
    // after a walk which already took its frames has nothing new.
    long long m_walkedFrame = -1;
    long m_frameTimeout = 1000;
    short m_frameMode = kTavoFrameMode;
    BOOL m_lastImageReached = FALSE;
    CTavoMsgWnd m_window{this};

  private:
    std::vector<std::unique_ptr<CallbackStruct>> m_callbacks;
};
