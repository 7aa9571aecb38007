// The acquisition control in the test container, with its events sunk, on the simulated board img0.
// Each test program gives img0 a serial number of its own, so that programs running side by side do
// not reserve each other's board; every test starts with frames stepped and the belt still.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "tests/support/container.h"
#include "vision/core/binding/acquisition_driver.h"

namespace acquisition_test {

// What the automation layer raises for a refused argument and for a value outside its enumeration.
constexpr SCODE kScodeInvalidArgument = static_cast<SCODE>(0x800A0005);
constexpr SCODE kScodeNotInEnumeration = static_cast<SCODE>(0x800A017C);

inline constexpr const char* kProgId = "RkTavoControlsLib.RkTavo.1";
inline constexpr const char* kBoard = "img0";
// {8655EE92-D864-11D0-B521-00A024D63828}
inline constexpr IID kEventsIid = {0x8655EE92, 0xD864, 0x11D0, {0xB5, 0x21, 0x00, 0xA0, 0x24, 0xD6, 0x38, 0x28}};
enum Event : DISPID { kAcquiredImage = 1, kTavoError = 2, kTavoWarning = 3, kSignalOccurrence = 4 };

uint32_t OwnSerialNumber();
uint32_t LiveDriverHandles();
// Pumps this thread's messages until `done` holds or `milliseconds` pass; returns `done()`.
bool PumpUntil(const std::function<bool()>& done, DWORD milliseconds = 10000);
// The own error number of an SCODE of the module's numbering (0x800A0000 + n).
long OwnNumber(SCODE scode);

class AcquisitionTest : public ModuleTest {
  protected:
    void SetUp() override;
    void TearDown() override;
    IDispatch* control() { return container.Dispatch(); }
    // Replaces the control by a new one made from nothing.
    void Recreate();
    size_t Count(DISPID dispid) const { return sink->Count(dispid); }
    std::vector<long> AcquiredIndexes() const;
    // Lets `count` frames come and waits until they are in their buffers.
    void StepFrames(uint32_t count);

    test::Container container;
    test::EventSink* sink = nullptr;
};

}  // namespace acquisition_test
