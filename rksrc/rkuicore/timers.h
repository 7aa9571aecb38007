// Timers without windows, and the blink and animation events of drawn objects. All timers of a thread
// share one thread timer that ticks at the greatest common divisor of their intervals; all events of
// one interval on a thread share one timer and one phase counter, so that they blink or animate in step.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "framework/objects/rk_object.h"

class CRkTimer : public CRkObject {
    RK_DECLARE_CLASS(CRkTimer)
  public:
    using Callback = void (*)(uintptr_t context, uintptr_t userValue);
    CRkTimer();
    ~CRkTimer() override;
    void CopyFrom(CRkObject* source, CRkObject* reference, CCopyContext* context) override;

    void Set(uintptr_t context, Callback callback, long interval, uintptr_t userValue, BOOL start);
    void Start();
    void Stop();
    void Fire();
    BOOL IsRunning() const { return m_running; }
    long GetInterval() const { return m_interval; }

  private:
    friend class CTimerThreadState;
    uintptr_t m_context = 0;
    Callback m_callback = nullptr;
    uintptr_t m_userValue = 0;
    long m_interval = 0;
    BOOL m_running = FALSE;
    BOOL m_registryGone = FALSE;
};

// The timers of one thread and its one thread timer.
class CTimerThreadState {
  public:
    static constexpr unsigned long kTickWrap = 100000;
    static CTimerThreadState& Get();
    CTimerThreadState() = default;
    ~CTimerThreadState();
    CTimerThreadState(const CTimerThreadState&) = delete;
    CTimerThreadState& operator=(const CTimerThreadState&) = delete;

    void AddTimer(CRkTimer* timer);
    void RemoveTimer(CRkTimer* timer);
    void Recompute();
    // One tick of the thread timer: fires the timers whose turn it is, then advances the counter.
    void Tick();
    long GetBaseInterval() const { return m_base; }
    BOOL IsThreadTimerRunning() const { return m_running; }
    unsigned long GetTickCounter() const { return m_ticks; }

  private:
    void StartThreadTimer();
    void StopThreadTimer();
    static void CALLBACK TimerProc(HWND, UINT, UINT_PTR, DWORD);
    std::vector<CRkTimer*> m_timers;  // newest first
    BOOL m_running = FALSE;
    UINT_PTR m_id = 0;
    long m_base = 0;
    unsigned long m_ticks = 0;  // per thread, so that each thread's timers get every turn
};

long GreatestCommonDivisor(long a, long b);

class CRkSymEvent : public CRkObject {
    RK_DECLARE_CLASS(CRkSymEvent)
  public:
    using Callback = void (*)(CRkObject* target, long eventId);
    static constexpr long kStep = 150, kLongest = 1500;
    CRkSymEvent() = default;
    ~CRkSymEvent() override;
    void CopyFrom(CRkObject* source, CRkObject* reference, CCopyContext* context) override;
    void Exchange(CPropExchange* exchange, CPersistContext* context) override;

    void Enable(BOOL on);
    void SetInterval(long interval);
    void SetHandler(CRkObject* target, Callback callback, long eventId);
    // The callback alone: the target and the event id as stored.
    void SetCallback(Callback callback) { m_callback = callback; }
    BOOL IsEnabled() const { return m_enabled; }
    long GetInterval() const { return m_interval; }
    CRkObject* GetTarget() const { return m_target; }
    void Fire();
    void Register();

  private:
    long m_interval = 0;
    BOOL m_enabled = FALSE;
    long m_eventId = 0;
    Callback m_callback = nullptr;
    CRkObject* m_target = nullptr;  // weak
    // A stored or copied target that nothing else held: kept alive (the load or copy may still walk
    // it) but never fired at.
    CRkRef<CRkObject> m_strayTarget;
};

class CRkBlinker : public CRkSymEvent {
    RK_DECLARE_CLASS(CRkBlinker)
  public:
    virtual BOOL IsOn();
};

class CRkAnimator : public CRkSymEvent {
    RK_DECLARE_CLASS(CRkAnimator)
  public:
    void CopyFrom(CRkObject* source, CRkObject* reference, CCopyContext* context) override;
    void Exchange(CPropExchange* exchange, CPersistContext* context) override;
    virtual long GetCounter();
    long m_animationStyle = 0;
};

// The blink and animation slots of one thread: slot k serves the interval 150 (k + 1) ms.
class CSymEventThreadState {
  public:
    static constexpr int kSlots = 10;
    static constexpr long kCounterWrap = 840;
    static CSymEventThreadState& Get();
    CSymEventThreadState();
    ~CSymEventThreadState();
    CSymEventThreadState(const CSymEventThreadState&) = delete;
    CSymEventThreadState& operator=(const CSymEventThreadState&) = delete;

    void AddEvent(CRkSymEvent* event, long interval);
    void RemoveEvent(CRkSymEvent* event, long interval);
    void UpdateTimers();
    static void OnSlotTimer(uintptr_t manager, uintptr_t userValue);
    long GetCounter(long interval) const;
    CRkTimer* SlotTimer(int slot) const { return m_timers[slot]; }
    static int SlotOf(long interval);

  private:
    std::array<CRkTimer*, kSlots> m_timers{};
    std::array<std::vector<CRkSymEvent*>, kSlots> m_events;
    std::array<long, kSlots> m_counters{};
};
