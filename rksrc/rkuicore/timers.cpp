/*
 * Drives callback timers and timed events from one system timer per thread. Running timers
 * register their intervals, the registry reduces them to a greatest common divisor, and a tick
 * fires the timers whose multiple of it has come. Blink and animation events sit one layer above:
 * an event joins a slot chosen by its interval, and the slot's own timer advances a shared counter
 * before it fires the enabled events. Both registries hold bare pointers, so timers and events
 * take themselves out in their destructors. A change to an event's interval needs the removal
 * first, because the slot is found from the interval.
 */
#include "rksrc/rkuicore/timers.h"

#include <algorithm>

#include "framework/persistence/persist_context.h"
#include "platform/automation/thread_slot.h"

RK_IMPLEMENT_MODEL(CRkTimer, CRkObject, "CRkTimer")
RK_IMPLEMENT_ABSTRACT_MODEL(CRkSymEvent, CRkObject, "CRkSymEvent")
RK_IMPLEMENT_MODEL(CRkBlinker, CRkSymEvent, "CRkBlinker")
RK_IMPLEMENT_MODEL(CRkAnimator, CRkSymEvent, "CRkAnimator")

namespace {
const ThreadSlot<CTimerThreadState> s_timerState;
const ThreadSlot<CSymEventThreadState> s_eventState;
// Slot k travels through its timer's user value as 100 + k; OnSlotTimer subtracts it again.
constexpr uintptr_t kFirstSlotValue = 100;

// Compares addresses without following them, so it can be asked about a timer that a callback has
// already destroyed.
bool Contains(const std::vector<CRkTimer*>& list, CRkTimer* timer) {
    return std::find(list.begin(), list.end(), timer) != list.end();
}
}  // namespace

// Euclid's method: for 300 and 450 the remainders are 150 and then 0, which gives 150.
long GreatestCommonDivisor(long a, long b) {
    if (a > b) std::swap(a, b);
    // A zero argument yields the other one. Recompute relies on this, as it starts from 0: the
    // first interval, say 450, becomes the base unchanged.
    if (a < 1) return b;
    while (a > 0) {
        const long r = b % a;
        b = a;
        a = r;
    }
    return b;
}

// ---- Timers ----

CRkTimer::CRkTimer() { s_timerState.Get().AddTimer(this); }

CRkTimer::~CRkTimer() {
    // The registry went first and marked this timer, so there is no list left to leave.
    if (m_registryGone) return;
    if (CTimerThreadState* state = s_timerState.Peek()) {
        const BOOL wasRunning = m_running;
        m_running = FALSE;
        // The timer leaves the list before the base is worked out again, or its interval would
        // still count. A stopped timer had no share in the base, so no recomputing follows.
        state->RemoveTimer(this);
        if (wasRunning) state->Recompute();
    }
}

void CRkTimer::CopyFrom(CRkObject* source, CRkObject* reference, CCopyContext* context) {
    CRkObject::CopyFrom(source, reference, context);
    auto* other = static_cast<CRkTimer*>(source);
    m_context = other->m_context;
    if (context && m_context) {
        // The context is an object of the copied graph: the copy's timer serves the copy.
        if (CRkObject* copy = context->Lookup(reinterpret_cast<CRkObject*>(m_context))) {
            m_context = reinterpret_cast<uintptr_t>(copy);
            copy->Release();
        }
    }
    m_callback = other->m_callback;
    m_userValue = other->m_userValue;
    m_interval = other->m_interval;
    m_running = other->m_running;
}

void CRkTimer::Set(uintptr_t context, Callback callback, long interval, uintptr_t userValue, BOOL start) {
    // The timer must be stopped before its interval changes: Start returns at once for a running
    // timer, and Recompute would not learn of the new interval.
    Stop();
    m_context = context;
    m_callback = callback;
    m_interval = interval;
    m_userValue = userValue;
    if (start) Start();
}

void CRkTimer::Start() {
    if (m_running) return;
    m_running = TRUE;
    s_timerState.Get().Recompute();
}

void CRkTimer::Stop() {
    if (!m_running) return;
    m_running = FALSE;
    s_timerState.Get().Recompute();
}

void CRkTimer::Fire() {
    if (m_callback) m_callback(m_context, m_userValue);
}

CTimerThreadState& CTimerThreadState::Get() { return s_timerState.Get(); }

CTimerThreadState::~CTimerThreadState() {
    // Timers may outlive the registry; the mark keeps their destructors from reaching for it.
    for (CRkTimer* timer : m_timers) timer->m_registryGone = TRUE;
    StopThreadTimer();
}

void CTimerThreadState::AddTimer(CRkTimer* timer) { m_timers.insert(m_timers.begin(), timer); }

void CTimerThreadState::RemoveTimer(CRkTimer* timer) { std::erase(m_timers, timer); }

// With 300 and 450 running the base is 150; when the 450 timer stops, it rises to 300. Stopped
// timers and intervals of 0 or less do not count.
void CTimerThreadState::Recompute() {
    long base = 0;
    for (CRkTimer* timer : m_timers)
        if (timer->m_running && timer->m_interval > 0) base = GreatestCommonDivisor(base, timer->m_interval);
    // An unchanged base leaves the thread timer alone, so that starting or stopping a timer does
    // not delay the tick under way.
    if (base == m_base) return;
    m_base = base;
    StopThreadTimer();
    if (m_base) StartThreadTimer();
}

void CTimerThreadState::StartThreadTimer() {
    // Without a window the system chooses the timer's id, and KillTimer needs that id later. An id
    // of 0 means that no timer was made.
    m_id = SetTimer(nullptr, 0, static_cast<UINT>(m_base), &CTimerThreadState::TimerProc);
    m_running = m_id != 0;
}

void CTimerThreadState::StopThreadTimer() {
    if (m_running) KillTimer(nullptr, m_id);
    m_running = FALSE;
    m_id = 0;
}

void CTimerThreadState::Tick() {
    if (m_base > 0) {
        // A callback may stop, destroy or create timers: walk a copy and skip those gone meanwhile.
        const std::vector<CRkTimer*> walk = m_timers;
        for (CRkTimer* timer : walk) {
            if (!Contains(m_timers, timer) || !timer->m_running || timer->m_interval <= 0) continue;
            // At a base of 150 an interval of 450 gives 3, so the timer fires when the tick
            // counter is a multiple of 3. The base is read afresh for each timer, since a callback
            // may have changed it.
            const long q = timer->m_interval / m_base;
            if (q >= 1 && m_ticks % static_cast<unsigned long>(q) == 0) timer->Fire();
        }
    }
    m_ticks = (m_ticks + 1) % kTickWrap;
}

void CALLBACK CTimerThreadState::TimerProc(HWND, UINT, UINT_PTR, DWORD) {
    try {
        if (CTimerThreadState* state = s_timerState.Peek()) state->Tick();
    } catch (...) {
        // A failing handler must not end the message loop; the next tick comes as usual.
    }
}

// ---- Blink and animation events ----

int CSymEventThreadState::SlotOf(long interval) {
    // Accepts exact multiples only: 150 gives slot 0 and 1500 slot 9, while 0, 200 and 1650 give
    // -1.
    if (interval < CRkSymEvent::kStep || interval > CRkSymEvent::kLongest || interval % CRkSymEvent::kStep) return -1;
    return static_cast<int>(interval / CRkSymEvent::kStep - 1);
}

CSymEventThreadState& CSymEventThreadState::Get() { return s_eventState.Get(); }

CSymEventThreadState::CSymEventThreadState() {
    for (int k = 0; k < kSlots; ++k) {
        m_timers[k] = CreateObject<CRkTimer>();
        // The timers are prepared but not started. Slot 2, for example, gets 450 ms and the user
        // value 102; UpdateTimers starts it once an enabled event needs it.
        m_timers[k]->Set(reinterpret_cast<uintptr_t>(this), &CSymEventThreadState::OnSlotTimer,
                         CRkSymEvent::kStep * (k + 1), kFirstSlotValue + k, FALSE);
    }
}

CSymEventThreadState::~CSymEventThreadState() {
    for (CRkTimer*& timer : m_timers) {
        timer->Release();
        timer = nullptr;
    }
}

// An interval without a slot, such as 0, leaves the event unlisted. Duplicates are not looked for,
// so a caller adds an event once per removal.
void CSymEventThreadState::AddEvent(CRkSymEvent* event, long interval) {
    const int slot = SlotOf(interval);
    if (slot < 0) return;
    m_events[slot].insert(m_events[slot].begin(), event);
    if (event->IsEnabled()) UpdateTimers();
}

void CSymEventThreadState::RemoveEvent(CRkSymEvent* event, long interval) {
    const int slot = SlotOf(interval);
    if (slot < 0) return;
    std::erase(m_events[slot], event);
    UpdateTimers();
}

void CSymEventThreadState::UpdateTimers() {
    for (int k = 0; k < kSlots; ++k) {
        const bool any =
            std::any_of(m_events[k].begin(), m_events[k].end(), [](CRkSymEvent* event) { return event->IsEnabled(); });
        if (any)
            m_timers[k]->Start();
        else
            m_timers[k]->Stop();
    }
}

void CSymEventThreadState::OnSlotTimer(uintptr_t manager, uintptr_t userValue) {
    auto* state = reinterpret_cast<CSymEventThreadState*>(manager);
    const int k = static_cast<int>(userValue - kFirstSlotValue);
    if (k < 0 || k >= kSlots) return;
    // The counter moves before the handlers run, so a blinker asked from its handler tells the new
    // phase. The wrap from 839 to 0 goes from odd to even and keeps the alternation.
    state->m_counters[k] = (state->m_counters[k] + 1) % kCounterWrap;
    // Handlers may add or remove events, which would upset a walk over the list itself.
    const std::vector<CRkSymEvent*> walk = state->m_events[k];
    for (CRkSymEvent* event : walk) {
        const auto& list = state->m_events[k];
        if (std::find(list.begin(), list.end(), event) == list.end()) continue;  // removed by a handler
        if (event->IsEnabled()) event->Fire();
    }
}

long CSymEventThreadState::GetCounter(long interval) const {
    const int slot = SlotOf(interval);
    return slot < 0 ? 0 : m_counters[slot];
}

CRkSymEvent::~CRkSymEvent() {
    Enable(FALSE);
    // Enable does nothing for an event that is already off, so the removal is made here again: no
    // slot may keep a pointer to a destroyed event.
    if (m_interval)
        if (CSymEventThreadState* state = s_eventState.Peek()) state->RemoveEvent(this, m_interval);
}

void CRkSymEvent::Enable(BOOL on) {
    // Compares truth values, so any non-zero argument counts as on.
    if (!m_enabled == !on) return;
    // The flag must change before the slot lists do, because AddEvent and UpdateTimers ask
    // IsEnabled to decide which timers run.
    m_enabled = on ? TRUE : FALSE;
    if (m_enabled)
        CSymEventThreadState::Get().AddEvent(this, m_interval);
    else if (CSymEventThreadState* state = s_eventState.Peek())
        state->RemoveEvent(this, m_interval);
}

void CRkSymEvent::SetInterval(long interval) {
    if (interval < 0) return;
    // Rounds up to the next step and caps the result: 1 becomes 150, 200 becomes 300, 1600 becomes
    // 1500, and 0 stays 0, which no slot serves.
    const long rounded = std::min((interval + kStep - 1) / kStep * kStep, kLongest);
    if (rounded == m_interval) return;
    if (m_enabled) {
        CSymEventThreadState& state = CSymEventThreadState::Get();
        // Removal looks the slot up by the old interval, so it has to come before the assignment.
        state.RemoveEvent(this, m_interval);
        m_interval = rounded;
        state.AddEvent(this, m_interval);
    } else {
        m_interval = rounded;
    }
}

void CRkSymEvent::SetHandler(CRkObject* target, Callback callback, long eventId) {
    m_target = target;
    m_callback = callback;
    m_eventId = eventId;
}

void CRkSymEvent::Fire() {
    if (m_callback && m_target) m_callback(m_target, m_eventId);
}

void CRkSymEvent::Register() {
    if (m_enabled) CSymEventThreadState::Get().AddEvent(this, m_interval);
}

void CRkSymEvent::Exchange(CPropExchange* exchange, CPersistContext* context) {
    CRkObject::Exchange(exchange, context);
    const bool loading = context->IsLoading();
    // The event leaves its slot while its old interval is still known. The stored values go
    // through locals, so that the interval is rounded and the event listed only at the end.
    if (loading) Enable(FALSE);
    long interval = m_interval;
    BOOL enabled = m_enabled;
    context->PX_Long("Interval", interval, 0);
    context->PX_Bool("Enable", enabled, FALSE);
    context->PX_Long("EventID", m_eventId, 0);
    if (!loading) {
        context->ExchangeObject("Obj", &m_target, RuntimeClassOf<CRkObject>());
        return;
    }
    m_target = nullptr;
    m_strayTarget = CRkRef<CRkObject>();
    // If the count grows during the exchange, this reference itself brought the target in.
    const long before = context->ObjectCount();
    context->ExchangeObject("Obj", &m_target, RuntimeClassOf<CRkObject>());
    if (m_target) {
        // The target is held weakly: it must be an object that the graph holds elsewhere. One that
        // only this reference brought in would be freed at once, so the event goes without a target.
        CRkObject* target = m_target;
        if (context->ObjectCount() > before) {
            m_target = nullptr;
            m_strayTarget = CRkRef<CRkObject>::Adopt(target);
        } else {
            target->Release();
        }
    }
    // Starting from 0 means that a negative stored interval, which SetInterval ignores, leaves no
    // earlier value behind.
    m_interval = 0;
    SetInterval(interval);
    m_enabled = enabled ? TRUE : FALSE;
    // The flag was set directly, without Enable, so the event still has to be listed, and just
    // once.
    Register();
}

void CRkSymEvent::CopyFrom(CRkObject* source, CRkObject* reference, CCopyContext* context) {
    CRkObject::CopyFrom(source, reference, context);
    auto* other = static_cast<CRkSymEvent*>(source);
    // Unlists the event under its old interval, before the fields below overwrite it.
    Enable(FALSE);
    m_strayTarget = CRkRef<CRkObject>();
    m_interval = other->m_interval;
    m_enabled = other->m_enabled;
    m_eventId = other->m_eventId;
    m_callback = other->m_callback;
    CRkObject* target = nullptr;
    CopyObjectRef(other->m_target, &target, nullptr, context);
    m_target = target;
    if (target) {
        if (target->GetRefCount() == 1) {  // nothing else holds it: released now, it would be freed
            m_target = nullptr;
            m_strayTarget = CRkRef<CRkObject>::Adopt(target);
        } else {
            target->Release();
        }
    }
    Register();
}

// An odd count means on, so at an interval of 450 ms the state changes every 450 ms, in step with
// the other blinkers of that interval.
BOOL CRkBlinker::IsOn() { return CSymEventThreadState::Get().GetCounter(GetInterval()) % 2; }

long CRkAnimator::GetCounter() { return CSymEventThreadState::Get().GetCounter(GetInterval()); }

void CRkAnimator::CopyFrom(CRkObject* source, CRkObject* reference, CCopyContext* context) {
    CRkSymEvent::CopyFrom(source, reference, context);
    m_animationStyle = static_cast<CRkAnimator*>(source)->m_animationStyle;
}

void CRkAnimator::Exchange(CPropExchange* exchange, CPersistContext* context) {
    CRkSymEvent::Exchange(exchange, context);
    context->PX_Long("AnimationStyle", m_animationStyle, 0);
}
