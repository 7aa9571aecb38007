// Rounds of start, stop, configure, reset, acquire and release in a seeded random order, some of them
// from inside the control's own event handlers, on a free-running board: nothing hangs or crashes, and
// when the control goes no driver handle and no object is left.
#include <gtest/gtest.h>

#include <random>

#include "tests/acquisition/acquisition_fixture.h"

namespace acquisition_test {
namespace {

using test::Call;
using test::Get;
using test::Put;

constexpr int kRounds = 500;
// A fixed seed gives the same stream of numbers in each run. Rounds and event handler draw from
// that one stream, so the arrival of events still decides which number goes where.
constexpr unsigned kSeed = 20261229;

class Stress : public AcquisitionTest {
  protected:
    // Settings belong to one control, so this is repeated after each Recreate.
    void Prepare() {
        Put(control(), "ExceptionOnError", false);
        Put(control(), "FrameTimeout", 200L);
        Call(test::AsObject(Get(control(), "Images")).Get(), "Add", {3L});
    }
};

TEST_F(Stress, RandomRoundsNeitherHangNorLeak) {
    ASSERT_EQ(hvtavouSimSetTiming(kBoard, kTavoTimingFreeRunning, 500), 0);
    Prepare();
    std::mt19937 random(kSeed);
    std::uniform_int_distribution<int> pick(0, 99);
    int inHandler = 0;
    sink->answer = [&](DISPID dispid, DISPPARAMS*) {
        // A call made below may raise further events before it returns. The counter makes those
        // return at once, so handlers act at most one level deep.
        if (dispid != kAcquiredImage || inHandler > 0) return;
        ++inHandler;
        const int choice = pick(random);
        // Of 100 values, 5 stop, 3 configure, 2 reset and 2 start; the other 88 leave the
        // acquisition alone.
        if (choice < 5)
            Call(control(), "Stop");
        else if (choice < 8)
            Call(control(), "Configure");
        else if (choice < 10)
            Call(control(), "Reset");
        else if (choice < 12)
            Call(control(), "Start");
        --inHandler;
    };
    const DWORD start = GetTickCount();
    for (int round = 0; round < kRounds; ++round) {
        const int choice = pick(random);
        const char* operation = "";
        if (choice < 25) {
            operation = "Start";
            // An odd choice gives type 1 and an even one type 0, so both kinds are started.
            Put(control(), "AcquisitionType", static_cast<long>(choice % 2));
            const long status = Call(control(), "Start").Long();
            // An earlier round or a handler may have left an acquisition running, so the refusal
            // -30207 is as good as success. Stop accepts -30206 for the opposite case.
            EXPECT_TRUE(status == 0 || status == -30207) << round << " " << status;
        } else if (choice < 45) {
            operation = "Stop";
            const long status = Call(control(), "Stop").Long();
            EXPECT_TRUE(status == 0 || status == -30206) << round << " " << status;
        } else if (choice < 60) {
            operation = "Configure";
            // Configure, like Reset below, has to succeed in whatever state the rounds before left
            // the control.
            EXPECT_EQ(Call(control(), "Configure").Long(), 0) << round;
        } else if (choice < 70) {
            operation = "Reset";
            EXPECT_EQ(Call(control(), "Reset").Long(), 0) << round;
        } else if (choice < 78) {
            operation = "AcquireImage";
            const long status = Call(control(), "AcquireImage").Long();
            EXPECT_TRUE(status == 0 || status == -30207) << round << " " << status;
        } else if (choice < 84) {
            operation = "release";
            Recreate();
            Prepare();
        } else {
            operation = "pump";
            // The condition is never met, so the pump runs for its whole time limit, from 0 to 7;
            // a choice of 84 gives 4.
            PumpUntil([] { return false; }, static_cast<DWORD>(choice % 8));
        }
        // The limit of 240 seconds is shared by all rounds, not given to each.
        ASSERT_LT(GetTickCount() - start, 240000u) << "stuck at round " << round << " (" << operation << ")";
    }
    // The status is not checked, since nothing may be running by now.
    Call(control(), "Stop");
    EXPECT_GT(Count(kAcquiredImage), 0u);
}

// Two boards acquiring continuously at once, frames stepped on both: each takes its frames, round after
// round, and neither waits for the other.
TEST_F(Stress, TwoBoardsSteppedTogetherBothTakeTheirFrames) {
    constexpr const char* kSecond = "img1";
    // The number after the fixture's own keeps the two boards distinct.
    ASSERT_EQ(hvtavouSimSetSerialNumber(kSecond, OwnSerialNumber() + 1), 0);
    ASSERT_EQ(hvtavouSimSetTiming(kSecond, kTavoTimingStepped, 0), 0);
    test::Container other;
    other.Embed(kProgId);
    auto* otherSink = new test::EventSink(kEventsIid);
    otherSink->Connect(other.Object());
    Put(other.Dispatch(), "Interface", kSecond);
    for (IDispatch* c : {control(), other.Dispatch()}) Put(c, "AcquisitionType", 1L);
    for (int round = 0; round < 20; ++round) {
        // Counts are taken before the start, so the wait below is met only by images new in this
        // round, at least one from each board.
        const size_t first = Count(kAcquiredImage), second = otherSink->Count(kAcquiredImage);
        ASSERT_EQ(Call(control(), "Start").Long(), 0) << round;
        ASSERT_EQ(Call(other.Dispatch(), "Start").Long(), 0) << round;
        EXPECT_EQ(hvtavouSimStepFrames(kBoard, 2, 10000), 0) << round;
        EXPECT_EQ(hvtavouSimStepFrames(kSecond, 2, 10000), 0) << round;
        ASSERT_TRUE(PumpUntil([&] {
            return Count(kAcquiredImage) > first && otherSink->Count(kAcquiredImage) > second;
        })) << round;
        EXPECT_EQ(Call(control(), "Stop").Long(), 0) << round;
        EXPECT_EQ(Call(other.Dispatch(), "Stop").Long(), 0) << round;
    }
    otherSink->Disconnect();
    // The sink was made with new and is counted by reference, so it is disconnected first and then
    // released by hand.
    otherSink->Release();
    other.Close();
}

}  // namespace
}  // namespace acquisition_test
