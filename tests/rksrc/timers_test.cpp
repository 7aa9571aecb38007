// Timers on one thread timer, and blink events that share their interval's phase.
#include <gtest/gtest.h>

#include <vector>

#include "framework/persistence/persist_context.h"
#include "platform/automation/prop_exchange.h"
#include "rksrc/rkuicore/timers.h"
#include "tests/support/property_bag.h"

namespace {

// The address of a Fired travels as the timer's context, so a test declares it before the timers
// and it is destroyed after them.
struct Fired {
    std::vector<unsigned long> ticks;
};

// Stores the thread's shared tick counter, not the clock, so a test can check on which ticks a
// timer fired however fast the ticks came.
void Record(uintptr_t context, uintptr_t) {
    reinterpret_cast<Fired*>(context)->ticks.push_back(CTimerThreadState::Get().GetTickCounter());
}

template <class T>
struct Releaser {
    void operator()(T* object) const { object->Release(); }
};
// Gives back one reference at the end of the scope instead of deleting the object, which others
// may still hold.
template <class T>
using Owned = std::unique_ptr<T, Releaser<T>>;

// Runs the thread's message loop for about `milliseconds`.
void Pump(DWORD milliseconds) {
    const DWORD end = GetTickCount() + milliseconds;
    // The signed difference survives the wrap of GetTickCount: with end at 5 and the clock at
    // 0xFFFFFFFB it is still 10.
    while (static_cast<long>(end - GetTickCount()) > 0) {
        // Waits at most 10 ms, so the deadline is checked again even when no message arrives.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
    }
}

struct BlinkLog {
    std::vector<std::pair<CRkObject*, BOOL>> entries;
    CRkBlinker* blinker = nullptr;
};
BlinkLog* g_log = nullptr;

// Reads the phase from the log's blinker, whichever target fired; g_log and its blinker must be
// set before an event can fire.
void OnBlink(CRkObject* target, long eventId) { g_log->entries.emplace_back(target, g_log->blinker->IsOn()); }

}  // namespace

TEST(Timers, OneThreadTimerTicksAtTheCommonDivisor) {
    EXPECT_EQ(GreatestCommonDivisor(300, 450), 150);
    EXPECT_EQ(GreatestCommonDivisor(0, 450), 450);
    CTimerThreadState& state = CTimerThreadState::Get();
    Fired slow, fast;
    Owned<CRkTimer> a(CreateObject<CRkTimer>()), b(CreateObject<CRkTimer>());
    a->Set(reinterpret_cast<uintptr_t>(&fast), &Record, 300, 0, TRUE);
    // With 300 and 450 the base is 150, so fast is due on each second tick and slow on each third:
    // 6 and 4 times in 12 ticks.
    b->Set(reinterpret_cast<uintptr_t>(&slow), &Record, 450, 0, TRUE);
    EXPECT_EQ(state.GetBaseInterval(), 150);
    EXPECT_TRUE(state.IsThreadTimerRunning());
    // Ticks are driven by hand. No message loop runs here, so the system timer adds none of its
    // own.
    for (int i = 0; i < 12; ++i) state.Tick();
    ASSERT_FALSE(fast.ticks.empty());
    for (unsigned long tick : fast.ticks) EXPECT_EQ(tick % 2, 0u);
    for (unsigned long tick : slow.ticks) EXPECT_EQ(tick % 3, 0u);
    EXPECT_EQ(fast.ticks.size(), 6u);
    EXPECT_EQ(slow.ticks.size(), 4u);

    a->Stop();
    b->Stop();
    EXPECT_EQ(state.GetBaseInterval(), 0);
    EXPECT_FALSE(state.IsThreadTimerRunning());
    // Start takes up the interval given to Set earlier; with b stopped, the base is a's own 300.
    a->Start();
    EXPECT_EQ(state.GetBaseInterval(), 300);
    EXPECT_TRUE(state.IsThreadTimerRunning());
}

TEST(Timers, IntervalsRoundUpToSteps) {
    Owned<CRkBlinker> blinker(CreateObject<CRkBlinker>());
    // Steps are 150 wide: 151 goes up to 300, 450 is already a step, 5000 is held at 1500 and 0
    // stays 0.
    const long cases[][2] = {{1, 150}, {151, 300}, {5000, 1500}, {0, 0}, {450, 450}};
    for (const auto& c : cases) {
        blinker->SetInterval(c[0]);
        EXPECT_EQ(blinker->GetInterval(), c[1]) << c[0];
    }
}

TEST(Timers, TwoObjectsBlinkInStepOnOneTimer) {
    BlinkLog log;
    g_log = &log;
    Owned<CRkBlinker> first(CreateObject<CRkBlinker>()), second(CreateObject<CRkBlinker>());
    log.blinker = first.get();
    CRkObject* targetA = first.get();  // any object serves as a target
    CRkObject* targetB = second.get();
    first->SetHandler(targetA, &OnBlink, 7);
    second->SetHandler(targetB, &OnBlink, 7);
    first->SetInterval(150);
    second->SetInterval(150);
    first->Enable(TRUE);
    Pump(200);  // the second joins later, in the same phase
    second->Enable(TRUE);
    // Both blinkers have the 150 interval, the first step, so slot 0 serves them and slot 1 stays
    // idle.
    EXPECT_TRUE(CSymEventThreadState::Get().SlotTimer(0)->IsRunning());
    EXPECT_FALSE(CSymEventThreadState::Get().SlotTimer(1)->IsRunning());
    Pump(1000);
    first->Enable(FALSE);
    second->Enable(FALSE);
    EXPECT_FALSE(CSymEventThreadState::Get().SlotTimer(0)->IsRunning());
    g_log = nullptr;

    // Every tick fires both with the same phase, and the phase alternates from tick to tick.
    std::vector<BOOL> phasesA, phasesB;
    for (const auto& [target, on] : log.entries) (target == targetA ? phasesA : phasesB).push_back(on);
    ASSERT_GE(phasesB.size(), 3u);
    ASSERT_GE(phasesA.size(), phasesB.size());
    // Lines the two lists up at their ends, since the first target has extra entries from before
    // the second joined: with 7 and 6 entries, A's entry 1 is compared with B's entry 0.
    const size_t offset = phasesA.size() - phasesB.size();
    for (size_t i = 0; i < phasesB.size(); ++i) EXPECT_EQ(phasesA[offset + i], phasesB[i]) << i;
    for (size_t i = 1; i < phasesA.size(); ++i) EXPECT_NE(phasesA[i], phasesA[i - 1]) << i;
}

TEST(Timers, ALoadedEventWhoseTargetNothingElseHoldsGoesWithoutOne) {
    const long alive = CRkObject::LiveCount();
    // Not owned by a scope: the bag has to outlive both exchanges and is released by hand before
    // the live objects are counted.
    auto* bag = new test::PropertyBag();
    {
        Owned<CRkBlinker> blinker(CreateObject<CRkBlinker>());
        // Alive only within this block, so after it the target exists only as saved data and
        // loading has to make a new one.
        Owned<CRkTimer> lonely(CreateObject<CRkTimer>());
        blinker->SetHandler(lonely.get(), &OnBlink, 7);
        blinker->SetInterval(300);
        CPropbagPropExchange saving(bag, nullptr, false);
        CPersistContext context(&saving);
        CRkObject* root = blinker.get();
        ASSERT_TRUE(context.ExchangeRootObject("Root", &root, RuntimeClassOf<CRkSymEvent>()));
    }
    CPropbagPropExchange loading(bag, nullptr, true);
    CPersistContext context(&loading);
    CRkObject* loaded = nullptr;
    ASSERT_TRUE(context.ExchangeRootObject("Root", &loaded, RuntimeClassOf<CRkSymEvent>()));
    ASSERT_TRUE(loaded);
    auto* blinker = static_cast<CRkBlinker*>(loaded);
    EXPECT_EQ(blinker->GetInterval(), 300);
    EXPECT_EQ(blinker->GetTarget(), nullptr);  // its only holder was the load itself
    blinker->Fire();                           // and firing touches nothing freed
    loaded->Release();
    bag->Release();
    EXPECT_EQ(CRkObject::LiveCount(), alive);
}
