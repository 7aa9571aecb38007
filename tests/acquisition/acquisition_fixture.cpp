/*
 * Sets up and clears away what each acquisition test shares: the simulated board in a known state,
 * the embedded control and a sink for its events. The sink is disconnected before the container
 * closes, and only then are the driver handles counted, so a handle left by the control fails its
 * test.
 */
#include "tests/acquisition/acquisition_fixture.h"

namespace acquisition_test {

// The low 24 bits of the process id go under a fixed top byte: process 0x1234 gets 0x7A001234.
uint32_t OwnSerialNumber() { return 0x7A000000u | (GetCurrentProcessId() & 0xFFFFFF); }

uint32_t LiveDriverHandles() {
    uint32_t handles = 0;
    EXPECT_EQ(hvtavouSimGetLiveHandles(&handles), 0);
    return handles;
}

bool PumpUntil(const std::function<bool()>& done, DWORD milliseconds) {
    const DWORD start = GetTickCount();
    while (!done()) {
        // The unsigned difference stays right when the tick count wraps.
        if (GetTickCount() - start > milliseconds) return false;
        test::PumpMessages();
        // Wakes for a message or after 5 ms, so conditions that no message announces are polled
        // too.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
    return true;
}

// 0x800A75FE, for example, gives -30206.
long OwnNumber(SCODE scode) { return -static_cast<long>(static_cast<uint32_t>(scode) & 0xFFFF); }

void AcquisitionTest::SetUp() {
    ASSERT_EQ(hvtavouSimSetSerialNumber(kBoard, OwnSerialNumber()), 0);
    ASSERT_EQ(hvtavouSimSetTiming(kBoard, kTavoTimingStepped, 0), 0);
    ASSERT_EQ(hvtavouSimSetBelt(kBoard, 0, 0), 0);
    ASSERT_EQ(hvtavouSimSetLine(kBoard, kTavoLineExternal, 0, 0), 0);
    ASSERT_EQ(hvtavouSimSetLine(kBoard, kTavoLineExternal, 1, 0), 0);
    sink = new test::EventSink(kEventsIid);
    container.Embed(kProgId);
    sink->Connect(container.Object());
}

void AcquisitionTest::TearDown() {
    sink->Disconnect();
    sink->Release();
    sink = nullptr;
    container.Close();
    test::PumpMessages();
    EXPECT_EQ(LiveDriverHandles(), 0u) << "driver handles left open";
    int32_t pending = 0;
    hvtavouGetLastError(&pending);
}

void AcquisitionTest::Recreate() {
    sink->Disconnect();
    container.Close();
    container.Embed(kProgId);
    sink->Connect(container.Object());
}

std::vector<long> AcquisitionTest::AcquiredIndexes() const {
    std::vector<long> indexes;
    for (const auto& event : sink->events)
        if (event.dispid == kAcquiredImage) indexes.push_back(event.arguments.at(0).Long());
    return indexes;
}

void AcquisitionTest::StepFrames(uint32_t count) { EXPECT_EQ(hvtavouSimStepFrames(kBoard, count, 10000), 0); }

}  // namespace acquisition_test
