// Triggers, driven and routed lines, pulses, signal waits and their callbacks, the encoder and the mapping
// of lines and signals.
#include <windows.h>

#include <atomic>
#include <thread>
#include <vector>

#include "tests/libraries/tavo/driver_fixture.h"

namespace {

constexpr uint32_t kFrameBytes = 640 * 480;

struct OneBuffer {
    TavoBufferListId list = 0;
    std::vector<uint8_t> pixels = std::vector<uint8_t>(kFrameBytes);
    OneBuffer(const Board& board, uintptr_t command) {
        EXPECT_EQ(imgCreateBufList(1, &list), 0);
        EXPECT_EQ(imgSetBufferElement(list, 0, kTavoItemAddress, reinterpret_cast<uintptr_t>(pixels.data())), 0);
        EXPECT_EQ(imgSetBufferElement(list, 0, kTavoItemSize, pixels.size()), 0);
        EXPECT_EQ(imgSetBufferElement(list, 0, kTavoItemCommand, command), 0);
        EXPECT_EQ(imgSessionConfigure(board.session, list), 0);
    }
    ~OneBuffer() { EXPECT_EQ(imgDisposeBufList(list, 0), 0); }
};

void Pulse(const char* board, uint32_t type, uint32_t number) {
    ASSERT_EQ(hvtavouSimSetLine(board, type, number, 1), 0);
    ASSERT_EQ(hvtavouSimSetLine(board, type, number, 0), 0);
}

TEST_F(DriverTest, ATriggeredStartWaitsForItsLine) {
    Board board("img0");
    ASSERT_EQ(hvtavouSimSetLine("img0", kTavoLineExternal, 0, 1), 0);  // already high: an edge is needed
    ASSERT_EQ(imgSessionTriggerConfigure2(board.session, kTavoLineExternal, 0, kTavoActiveHigh, 0, kTavoTriggerStart),
              0);
    OneBuffer buffer(board, kTavoCommandLoop);
    ASSERT_EQ(imgSessionAcquire(board.session, 1, 0), 0);
    EXPECT_EQ(hvtavouSimStepFrames("img0", 1, 200), IMG_WRN_PENDING);  // the frame waits for the trigger
    EXPECT_EQ(board.Get(kTavoAttrFrameCount), 0u);
    ASSERT_EQ(hvtavouSimSetLine("img0", kTavoLineExternal, 0, 0), 0);  // a falling edge is not it
    EXPECT_EQ(hvtavouSimStepFrames("img0", 0, 100), IMG_WRN_PENDING);
    ASSERT_EQ(hvtavouSimSetLine("img0", kTavoLineExternal, 0, 1), 0);
    ASSERT_EQ(hvtavouSimStepFrames("img0", 1, 10000), 0);  // both frames now
    EXPECT_EQ(board.Get(kTavoAttrFrameCount), 2u);
    EXPECT_EQ(imgSessionEndAcquisition(board.session), 0);
    ASSERT_EQ(hvtavouSimSetLine("img0", kTavoLineExternal, 0, 0), 0);
}

TEST_F(DriverTest, EachBufferTriggersGateEveryFrameAndAStopTriggerEndsTheAcquisition) {
    Board board("img0");
    ASSERT_EQ(imgSessionTriggerConfigure(board.session, 5, kTavoActiveLow, 0, kTavoTriggerEachBuffer), 0);  // bus 1
    ASSERT_EQ(hvtavouSimSetLine("img0", kTavoLineBus, 1, 1), 0);
    OneBuffer buffer(board, kTavoCommandLoop);
    ASSERT_EQ(imgSessionAcquire(board.session, 1, 0), 0);
    for (uint32_t frame = 1; frame <= 3; ++frame) {
        ASSERT_EQ(hvtavouSimSetLine("img0", kTavoLineBus, 1, 0), 0);  // active low: the fall is the trigger
        ASSERT_EQ(hvtavouSimStepFrames("img0", 1, 10000), 0);
        ASSERT_EQ(hvtavouSimSetLine("img0", kTavoLineBus, 1, 1), 0);
    }
    EXPECT_EQ(hvtavouSimStepFrames("img0", 1, 100), IMG_WRN_PENDING);
    EXPECT_EQ(board.Get(kTavoAttrFrameCount), 3u);
    EXPECT_EQ(imgSessionAbort(board.session, nullptr), 0);
    ASSERT_EQ(hvtavouSimSetTiming("img0", kTavoTimingStepped, 0), 0);

    ASSERT_EQ(imgSessionTriggerClear(board.session), 0);
    board.Set(kTavoAttrCaptureStopBuffers, 2);
    ASSERT_EQ(imgSessionTriggerConfigure2(board.session, kTavoLineIsolatedIn, 2, kTavoActiveHigh, 0, kTavoTriggerStop),
              0);
    ASSERT_EQ(imgSessionAcquire(board.session, 1, 0), 0);
    ASSERT_EQ(hvtavouSimStepFrames("img0", 2, 10000), 0);
    Pulse("img0", kTavoLineIsolatedIn, 2);
    ASSERT_EQ(hvtavouSimStepFrames("img0", 5, 200), IMG_WRN_PENDING);  // the frame seeing the stop, then 2
    EXPECT_EQ(board.Get(kTavoAttrFrameCount), 5u);
    EXPECT_EQ(board.Get(kTavoAttrAcquiring), 0u);
}

TEST_F(DriverTest, DrivenAndRoutedLinesReadBack) {
    Board board("img0");
    uint32_t value = 9;
    ASSERT_EQ(imgSessionTriggerDrive2(board.session, kTavoLineExternal, 3, kTavoActiveHigh, kTavoDriveAsserted), 0);
    ASSERT_EQ(imgSessionTriggerRead2(board.session, kTavoLineExternal, 3, kTavoActiveHigh, &value), 0);
    EXPECT_EQ(value, 1u);
    ASSERT_EQ(imgSessionTriggerRead2(board.session, kTavoLineExternal, 3, kTavoActiveLow, &value), 0);
    EXPECT_EQ(value, 0u);
    ASSERT_EQ(imgSessionTriggerDrive(board.session, 3, kTavoActiveLow, kTavoDriveAsserted), 0);  // low: level 0
    ASSERT_EQ(imgSessionTriggerRead(board.session, 3, kTavoActiveHigh, &value), 0);
    EXPECT_EQ(value, 0u);
    EXPECT_EQ(board.Get(kTavoAttrBusLinesInUse), 0u);
    // Another session of the board cannot drive the same line.
    {
        Board other("img0");
        EXPECT_EQ(imgSessionTriggerDrive2(other.session, kTavoLineExternal, 3, 0, kTavoDriveUnasserted),
                  IMG_ERR_LINEBUSY);
        TakeError();
    }
    // The acquisition-in-progress drive follows the acquisition.
    ASSERT_EQ(imgSessionTriggerDrive2(board.session, kTavoLineBus, 2, kTavoActiveHigh, kTavoDriveAcquisitionInProgress),
              0);
    EXPECT_EQ(board.Get(kTavoAttrBusLinesInUse), 1u);
    OneBuffer buffer(board, kTavoCommandLoop);
    ASSERT_EQ(imgSessionAcquire(board.session, 1, 0), 0);
    ASSERT_EQ(imgSessionTriggerRead2(board.session, kTavoLineBus, 2, kTavoActiveHigh, &value), 0);
    EXPECT_EQ(value, 1u);
    ASSERT_EQ(imgSessionEndAcquisition(board.session), 0);
    ASSERT_EQ(imgSessionTriggerRead2(board.session, kTavoLineBus, 2, kTavoActiveHigh, &value), 0);
    EXPECT_EQ(value, 0u);
    // A routed line shows its source.
    ASSERT_EQ(imgSessionTriggerRoute2(board.session, kTavoLineIsolatedIn, 0, kTavoLineIsolatedOut, 1), 0);
    ASSERT_EQ(hvtavouSimSetLine("img0", kTavoLineIsolatedIn, 0, 1), 0);
    ASSERT_EQ(imgSessionTriggerRead2(board.session, kTavoLineIsolatedOut, 1, kTavoActiveHigh, &value), 0);
    EXPECT_EQ(value, 1u);
    ASSERT_EQ(hvtavouSimSetLine("img0", kTavoLineIsolatedIn, 0, 0), 0);
    ASSERT_EQ(imgSessionTriggerRead2(board.session, kTavoLineIsolatedOut, 1, kTavoActiveHigh, &value), 0);
    EXPECT_EQ(value, 0u);
    // Lines the board does not have.
    EXPECT_EQ(imgSessionTriggerDrive2(board.session, kTavoLineExternal, 8, 0, kTavoDriveAsserted), IMG_ERR_BADLINE);
    EXPECT_EQ(imgSessionTriggerDrive2(board.session, kTavoLineIsolatedIn, 0, 0, kTavoDriveAsserted), IMG_ERR_BADLINE);
    EXPECT_EQ(imgSessionTriggerRead(board.session, 40, 0, &value), IMG_ERR_BADLINE);
    EXPECT_EQ(imgSessionTriggerDrive2(board.session, kTavoLineExternal, 0, 2, kTavoDriveAsserted), IMG_ERR_BADPOL);
    TakeError();
    ASSERT_EQ(imgSessionTriggerClear(board.session), 0);
    ASSERT_EQ(imgSessionTriggerRead2(board.session, kTavoLineExternal, 3, kTavoActiveHigh, &value), 0);
    EXPECT_EQ(value, 0u);
}

TEST_F(DriverTest, PulsesOnTheEncodersTimebaseReadBackAsTheEncoderTurns) {
    Board board("img0");
    uint32_t delay = 0, width = 0, timebase = 0;
    ASSERT_EQ(imgPulseRate(0.002, 0.0005, &delay, &width, &timebase), 0);
    EXPECT_EQ(delay, 2000u);
    EXPECT_EQ(width, 500u);
    EXPECT_EQ(timebase, static_cast<uint32_t>(kTavoTimebaseMicroseconds));
    EXPECT_EQ(imgPulseRate(-1, 1, &delay, &width, &timebase), IMG_ERR_BADPULSE);
    TakeError();

    struct Case {
        uint32_t mode;
        std::vector<uint32_t> levels;  // after each further count
    };
    // Delay 3, width 2 (scaled counts) from the start: single once, a train for ever.
    const Case cases[] = {
        {kTavoPulseSingle, {0, 0, 1, 1, 0, 0, 0, 0, 0, 0}},
        {kTavoPulseTrain, {0, 0, 1, 1, 0, 0, 0, 1, 1, 0}},
    };
    for (const Case& c : cases) {
        TavoPulseId pulse = 0;
        ASSERT_EQ(imgPulseCreate2(kTavoTimebaseScaledEncoder, 3, 2, kTavoLineImmediate, 0, 0, kTavoLineExternal, 5,
                                  kTavoActiveHigh, c.mode, &pulse),
                  0);
        ASSERT_EQ(imgPulseStart(pulse, board.session), 0);
        EXPECT_EQ(imgPulseStart(pulse, board.session), IMG_ERR_PULSERUN);
        TakeError();
        for (std::size_t i = 0; i < c.levels.size(); ++i) {
            ASSERT_EQ(hvtavouSimTurnEncoder("img0", 1), 0);
            uint32_t value = 9;
            ASSERT_EQ(imgSessionTriggerRead2(board.session, kTavoLineExternal, 5, kTavoActiveHigh, &value), 0);
            EXPECT_EQ(value, c.levels[i]) << "mode " << c.mode << " count " << i + 1;
        }
        ASSERT_EQ(imgPulseStop(pulse), 0);
        ASSERT_EQ(imgPulseDispose(pulse), 0);
    }
    // A pulse started by a line: nothing until the line rises.
    TavoPulseId pulse = 0;
    ASSERT_EQ(imgPulseCreate(kTavoTimebaseScaledEncoder, 0, 4, 1, kTavoActiveHigh, 6, kTavoActiveHigh, kTavoPulseSingle,
                             &pulse),
              0);
    ASSERT_EQ(imgPulseStart(pulse, board.session), 0);
    uint32_t value = 9;
    ASSERT_EQ(imgSessionTriggerRead(board.session, 6, kTavoActiveHigh, &value), 0);  // bus 2
    EXPECT_EQ(value, 0u);
    Pulse("img0", kTavoLineExternal, 1);
    ASSERT_EQ(imgSessionTriggerRead(board.session, 6, kTavoActiveHigh, &value), 0);
    EXPECT_EQ(value, 1u);
    ASSERT_EQ(hvtavouSimTurnEncoder("img0", 4), 0);
    ASSERT_EQ(imgSessionTriggerRead(board.session, 6, kTavoActiveHigh, &value), 0);
    EXPECT_EQ(value, 0u);
    EXPECT_EQ(imgClose(pulse, 0), 0);
}

struct Calls {
    std::atomic<int> count{0};
    std::atomic<uint32_t> lastType{99}, lastNumber{99};
    std::atomic<DWORD> thread{0};
    int rearmUntil = 2;
};

uint32_t TV_CALL Callback2(TavoSessionId, int32_t status, uint32_t type, uint32_t number, void* userData) {
    auto* calls = static_cast<Calls*>(userData);
    calls->lastType = type;
    calls->lastNumber = number;
    calls->thread = GetCurrentThreadId();
    return ++calls->count < calls->rearmUntil ? 1 : 0;
}

// Waits (for a callback on the driver's thread) until the count reaches n.
bool AwaitCount(const Calls& calls, int n) {
    for (int i = 0; i < 10000 && calls.count < n; ++i) Sleep(1);
    return calls.count >= n;
}

TEST_F(DriverTest, SignalCallbacksComeOnADriverThreadAndNeverAfterACancel) {
    Board board("img0");
    Calls calls;
    ASSERT_EQ(imgSessionWaitSignalAsync2(board.session, kTavoLineExternal, 2, kTavoActiveHigh, Callback2, &calls), 0);
    Pulse("img0", kTavoLineExternal, 2);
    ASSERT_TRUE(AwaitCount(calls, 1));
    EXPECT_NE(calls.thread.load(), GetCurrentThreadId());
    EXPECT_EQ(calls.lastType.load(), static_cast<uint32_t>(kTavoLineExternal));
    EXPECT_EQ(calls.lastNumber.load(), 2u);
    Pulse("img0", kTavoLineExternal, 2);  // rearmed once
    ASSERT_TRUE(AwaitCount(calls, 2));
    Pulse("img0", kTavoLineExternal, 2);  // the second call returned 0: no more waiting
    EXPECT_EQ(imgSessionWaitSignalAsync(board.session, 0, 0, nullptr, nullptr), 0);
    EXPECT_EQ(calls.count.load(), 2);

    Calls frames;
    frames.rearmUntil = 1000;
    ASSERT_EQ(imgSessionWaitSignalAsync2(board.session, kTavoLineStatus, kTavoStatusFrameDone, 0, Callback2, &frames),
              0);
    OneBuffer buffer(board, kTavoCommandLoop);
    ASSERT_EQ(imgSessionAcquire(board.session, 1, 0), 0);
    ASSERT_EQ(hvtavouSimStepFrames("img0", 1, 10000), 0);
    ASSERT_TRUE(AwaitCount(frames, 1));
    EXPECT_EQ(imgSessionWaitSignalAsync(board.session, 0, 0, nullptr, nullptr), 0);
    const int afterCancel = frames.count;
    ASSERT_EQ(hvtavouSimStepFrames("img0", 3, 10000), 0);
    EXPECT_EQ(frames.count.load(), afterCancel);
    EXPECT_EQ(imgSessionEndAcquisition(board.session), 0);
}

TEST_F(DriverTest, WaitingForASignalEndsAtItsTimeout) {
    Board board("img0");
    EXPECT_EQ(imgSessionWaitSignal2(board.session, kTavoLineExternal, 4, kTavoActiveHigh, 20), IMG_ERR_TIMEOUT);
    EXPECT_EQ(imgSessionWaitSignal(board.session, kTavoSignalImmediate, 0, 20), 0);
    EXPECT_EQ(imgSessionWaitSignal2(board.session, kTavoLineStatus, 7, 0, 20), IMG_ERR_BADLINE);
    TakeError();
    // A wait on another thread ends at the next frame done, whenever it started: frames are stepped until
    // it has.
    OneBuffer buffer(board, kTavoCommandLoop);
    ASSERT_EQ(imgSessionAcquire(board.session, 1, 0), 0);
    std::atomic<int32_t> waited{1};
    std::thread waiter(
        [&] { waited = imgSessionWaitSignal2(board.session, kTavoLineStatus, kTavoStatusFrameDone, 0, 60000); });
    for (int i = 0; i < 10000 && waited == 1; ++i) ASSERT_EQ(hvtavouSimStepFrames("img0", 1, 10000), 0);
    waiter.join();
    EXPECT_EQ(waited.load(), 0);
    EXPECT_EQ(imgSessionEndAcquisition(board.session), 0);
}

TEST_F(DriverTest, TheEncoderCountsTurnsInItsDirectionAndResets) {
    Board board("img0");
    ASSERT_EQ(imgEncoderResetPosition(board.session), 0);
    ASSERT_EQ(hvtavouSimTurnEncoder("img0", 100), 0);
    EXPECT_EQ(board.Get(kTavoAttrEncoderPosition), 100u);
    board.Set(kTavoAttrEncoderPhaseAPolarity, kTavoActiveLow);  // one phase inverted: counting down
    ASSERT_EQ(hvtavouSimTurnEncoder("img0", 10), 0);
    EXPECT_EQ(board.Get(kTavoAttrEncoderPosition), 90u);
    board.Set(kTavoAttrEncoderDivideFactor, 4);
    uint32_t scaled = 0;
    ASSERT_EQ(imgSessionTriggerRead2(board.session, kTavoLineScaledEncoder, 0, kTavoActiveHigh, &scaled), 0);
    EXPECT_EQ(scaled, (90u / 4) & 1);
    ASSERT_EQ(imgEncoderResetPosition(board.session), 0);
    EXPECT_EQ(board.Get(kTavoAttrEncoderPosition), 0u);
    Board old("img4");
    EXPECT_EQ(imgEncoderResetPosition(old.session), IMG_ERR_DEVICEATTR);
    Board colour("img1");
    EXPECT_EQ(imgEncoderResetPosition(colour.session), IMG_ERR_BOARDATTR);
    TakeError();
}

TEST_F(DriverTest, LinesAndSignalsMapBetweenTheModulesNumberingAndTheDrivers) {
    struct LineCase {
        uint32_t kind, number, id;
    };
    const LineCase lines[] = {{0, 0, 0},  {0, 3, 3},  {0, 4, 32}, {1, 0, 4}, {1, 3, 7},
                              {1, 4, 12}, {1, 6, 14}, {2, 1, 49}, {3, 2, 58}};
    for (const LineCase& c : lines) {
        uint32_t id = 99, kind = 99, number = 99, isBus = 99;
        ASSERT_EQ(imgMapSignalLineRktoTavo(c.kind, c.number, &id), 0);
        EXPECT_EQ(id, c.id);
        ASSERT_EQ(imgMapSignalLineTavotoRk(c.id, &number, &kind), 0);
        EXPECT_EQ(kind, c.kind);
        EXPECT_EQ(number, c.number);
        ASSERT_EQ(imgIsSyncBusLine(c.id, &isBus), 0);
        EXPECT_EQ(isBus, c.kind == kTavoKindBus ? 1u : 0u);
    }
    uint32_t id = 0;
    EXPECT_EQ(imgMapSignalLineRktoTavo(1, 7, &id), IMG_ERR_BADLINE);
    struct SourceCase {
        uint32_t source, line, id;
    };
    const SourceCase sources[] = {{0, 0, 8},  {1, 0, 9},  {2, 0, 10}, {3, 0, 11},
                                  {4, 0, 15}, {5, 0, 16}, {6, 2, 2},  {7, 5, 13}};
    for (const SourceCase& c : sources) {
        uint32_t signal = 99, source = 99, line = 99, type = 99, number = 99;
        ASSERT_EQ(imgMapSignalSourceRktoTavo(c.source, c.line, &signal), 0);
        EXPECT_EQ(signal, c.id);
        ASSERT_EQ(imgMapSignalSourceTavotoRk(c.id, &line, &source), 0);
        EXPECT_EQ(source, c.source);
        EXPECT_EQ(line, c.line);
        ASSERT_EQ(imgMapNewSignalSourceRktoTavo(c.source, c.line, &type, &number), 0);
        ASSERT_EQ(imgMapNewSignalSourceTavotoRk(type, number, &line, &source), 0);
        EXPECT_EQ(source, c.source);
        EXPECT_EQ(line, c.line);
    }
    EXPECT_EQ(imgMapSignalSourceRktoTavo(9, 0, &id), IMG_ERR_BADSIGNAL);
    TakeError();
}

}  // namespace

namespace {

TEST_F(DriverTest, EveryLineOfAFrameWaitsForItsLineTrigger) {
    Board board("img0");
    ASSERT_EQ(imgSessionConfigureROI(board.session, 0, 0, 3, 640), 0);
    ASSERT_EQ(imgSessionLineTrigSource2(board.session, kTavoLineExternal, 6, kTavoActiveHigh, 1), 0);  // skip 1
    OneBuffer buffer(board, kTavoCommandLoop);
    ASSERT_EQ(imgSessionAcquire(board.session, 1, 0), 0);
    for (int edge = 0; edge < 5; ++edge) Pulse("img0", kTavoLineExternal, 6);
    EXPECT_EQ(hvtavouSimStepFrames("img0", 1, 200), IMG_WRN_PENDING);  // 3 lines x 2 triggers: one short
    Pulse("img0", kTavoLineExternal, 6);
    EXPECT_EQ(hvtavouSimStepFrames("img0", 0, 10000), 0);
    EXPECT_EQ(board.Get(kTavoAttrFrameCount), 1u);
    EXPECT_EQ(imgSessionEndAcquisition(board.session), 0);
}

}  // namespace
