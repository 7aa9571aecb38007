// The acquisition control at speed: the simulated board runs free at 500 frames a second into a ring of
// 16 images, and the control walks every frame and fires AcquiredImage on its thread. The reference is
// the driver on its own, acquiring as many frames into a ring of 16 buffers. Checked: every frame reached the ring's
// walk before the board came round to its buffer again, none was lost, and memory did not grow over a run.
#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench.h"
#include "tests/support/container.h"
#include "vision/core/binding/acquisition_driver.h"

namespace {

using test::Call;
using test::Get;
using test::Put;

constexpr const char* kBoard = "img0";
constexpr long kRing = 16;
constexpr uint32_t kFramesPerSecond = 500;
constexpr long kFrames = 5000;
constexpr DWORD kLimit = 60000;  // ms for one run at most
// {8655EE92-D864-11D0-B521-00A024D63828}
constexpr IID kEventsIid = {0x8655EE92, 0xD864, 0x11D0, {0xB5, 0x21, 0x00, 0xA0, 0x24, 0xD6, 0x38, 0x28}};

size_t PrivateBytes() {
    PROCESS_MEMORY_COUNTERS_EX counters{};
    GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters), sizeof counters);
    return counters.PrivateUsage;
}

// The control in a container, made once and kept: the module is unloaded before static destructors.
struct Rig {
    test::Container container;
    test::EventSink* sink = new test::EventSink(kEventsIid);
    long walked = 0;      // frames that the ring's walk covered in the last run
    long largestLag = 0;  // the most frames the board was ahead of the walk
    long lost = 0;        // the driver's count of lost frames
    size_t memoryAfterWarmUp = 0;
    size_t memoryAfterRun = 0;
    int runs = 0;

    Rig() {
        hvtavouSimSetSerialNumber(kBoard, 0x7C000000u | (GetCurrentProcessId() & 0xFFFFFF));
        hvtavouSimSetTiming(kBoard, kTavoTimingFreeRunning, kFramesPerSecond);
        container.Embed("RkTavoControlsLib.RkTavo.1");
        sink->Connect(container.Object());
        IDispatch* control = container.Dispatch();
        Put(control, "ExceptionOnError", false);
        Call(test::AsObject(Get(control, "Images")).Get(), "Add", {kRing - 1});
        Put(control, "AcquisitionType", 1L);
        Call(control, "Configure");
    }

    void Run(long frames) {
        IDispatch* control = container.Dispatch();
        sink->events.clear();
        walked = 0;
        largestLag = 0;
        long previous = 0;  // the 1-based index of the last image walked, 0 before the first
        Call(control, "Start");
        const DWORD start = GetTickCount();
        while (walked < frames && GetTickCount() - start < kLimit) {
            test::PumpMessages();
            for (const auto& event : sink->events) {
                if (event.dispid != 1) continue;
                const long index = event.arguments.at(0).Long();
                // Each event covers the images since the last one. One that names the same image found
                // nothing new (the walk before took its frames); the board is never a ring ahead (lag).
                walked += ((index - previous) % kRing + kRing) % kRing;
                previous = index;
            }
            sink->events.clear();
            largestLag = std::max(largestLag, Get(control, "FrameCount").Long() - walked);
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 1, QS_ALLINPUT);
        }
        lost = Get(control, "LostFrames").Long();
        Call(control, "Stop");
        if (++runs == 1)
            memoryAfterWarmUp = PrivateBytes();
        else
            memoryAfterRun = PrivateBytes();
    }
};

Rig& TheRig() {
    static Rig* rig = new Rig;
    return *rig;
}

// The board on its own: the driver acquires into a ring of 16 buffers of the test's, and the frame
// count is polled as the control's worker polls it.
void DriverAlone(long frames) {
    constexpr uint32_t kWidth = 640, kHeight = 480;
    static std::vector<uint8_t> memory(static_cast<size_t>(kRing) * kWidth * kHeight);
    TavoInterfaceId interfaceId = 0;
    TavoSessionId session = 0;
    TavoBufferListId list = 0;
    imgInterfaceOpen(kBoard, &interfaceId);
    imgSessionOpen(interfaceId, &session);
    imgSetAttribute(session, kTavoAttrRowPixels, kWidth);
    imgSessionConfigureROI(session, 0, 0, kHeight, kWidth);
    imgCreateBufList(kRing, &list);
    for (uint32_t i = 0; i < kRing; ++i) {
        imgSetBufferElement(list, i, kTavoItemAddress, reinterpret_cast<uintptr_t>(&memory[i * kWidth * kHeight]));
        imgSetBufferElement(list, i, kTavoItemSize, kWidth * kHeight);
        imgSetBufferElement(list, i, kTavoItemCommand, i + 1 < kRing ? kTavoCommandNext : kTavoCommandLoop);
    }
    imgMemLock(list);
    imgSessionConfigure(session, list);
    imgSessionAcquire(session, 1, 0);
    uint32_t count = 0;
    const DWORD start = GetTickCount();
    while (count < static_cast<uint32_t>(frames) && GetTickCount() - start < kLimit) {
        imgGetAttribute(session, kTavoAttrFrameCount, &count);
        Sleep(0);
    }
    imgSessionEndAcquisition(session);
    imgMemUnlock(list);
    imgDisposeBufList(list, 0);
    imgClose(session, 1);
    imgClose(interfaceId, 0);
}

const bench::Registration kAcquisition({
    "Acquisition, 500 frames/s into a ring of 16",
    1.10,
    [](long count) { TheRig().Run(count); },
    DriverAlone,
    kFrames,
    1,
    [] {
        const Rig& rig = TheRig();
        char text[256];
        const long growth = static_cast<long>(rig.memoryAfterRun) - static_cast<long>(rig.memoryAfterWarmUp);
        std::snprintf(text, sizeof text, "%ld frames walked, %ld lost, board at most %ld frames ahead, memory %+ld KiB",
                      rig.walked, rig.lost, rig.largestLag, growth / 1024);
        const bool fine = rig.walked >= kFrames && rig.lost == 0 && rig.largestLag < kRing && growth < 512 * 1024;
        return (fine ? std::string() : std::string("FAILED: ")) + text;
    },
});

}  // namespace
