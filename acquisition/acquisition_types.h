// Numbers that the acquisition objects share: the error contexts of the control's error events, the
// module's own acquisition errors, the driver statuses that configuring tolerates, and the driver
// version tests.
#pragma once

#include <cstdint>

#include "framework/errors/errors.h"
#include "vision/core/binding/acquisition_driver.h"

// RkTavoErrorContexts: the context of an error report, tested against ErrorEventMask.
enum AcquisitionContext : long {
    kContextStarting = 1,
    kContextStopping = 2,
    kContextResetting = 4,
    kContextConfiguring = 8,
    kContextAcquiring = 16,
    kContextSignalIO = 32,
    kContextPlotting = 64,
    kContextInitializing = 256,
    kContextCameraAttribute = 512,
    kContextPropertyRead = 1024,
    kContextLoading = 2048,
    kContextSaving = 4096,
};

// The module's own errors of acquisition.
constexpr long kErrorNotActive = -30206;
constexpr long kErrorCannotStart = -30207;
constexpr long kErrorTriggeredSnapColor = -30208;
constexpr long kErrorLockedByAcquisition = -30210;
constexpr long kErrorAcquisitionActive = -30211;
constexpr long kErrorBusLinesInUse = -30212;
constexpr long kErrorTooManyDevices = -30216;
constexpr long kErrorDeviceInUse = -30217;
constexpr long kErrorBadFrameFieldMode = -30220;
constexpr long kErrorTimedOut = -30221;
constexpr long kErrorNoImages = -30223;
constexpr long kErrorNoPulse = -30226;
constexpr long kErrorBadSignal = -30239;

constexpr const char* kStringSignalIO = "Signal I/O Tavo operation";

// Statuses that configuring counts as success: the board or this model lacks the attribute.
inline bool IsToleratedStatus(long status) {
    return status == IMG_ERR_BOARDATTR || status == IMG_ERR_BADATTR || status == IMG_ERR_DEVICEATTR;
}

// The high 32 bits of the driver's file version (major << 16 | minor).
inline uint32_t DriverMajorMinor() { return static_cast<uint32_t>(rk::binding::GetAcquisitionDriverVersion() >> 32); }
inline bool DriverAtLeast(uint32_t majorMinor) { return DriverMajorMinor() >= majorMinor; }
// Newer than 2.20.0: 2.20 with a nonzero build, or later.
inline bool DriverNewerThan2_20_0() {
    return rk::binding::GetAcquisitionDriverVersion() > (uint64_t{rk::binding::kDriverVersion2_20} << 32);
}

// Reads an integer attribute; the value is written only on success.
inline int32_t GetLongAttribute(uint32_t id, uint32_t attribute, long* value) {
    uint32_t read = 0;
    const int32_t status = imgGetAttribute(id, attribute, &read);
    if (status == 0) *value = static_cast<int32_t>(read);
    return status;
}
inline int32_t SetLongAttribute(uint32_t id, uint32_t attribute, long value) {
    return imgSetAttribute(id, attribute, static_cast<uint32_t>(value));
}
inline int32_t GetDoubleAttribute(uint32_t id, uint32_t attribute, double* value) {
    double read = 0;
    const int32_t status = imgGetAttribute(id, attribute, &read);
    if (status == 0) *value = read;
    return status;
}
inline int32_t SetDoubleAttribute(uint32_t id, uint32_t attribute, double value) {
    return imgSetAttribute(id, attribute, reinterpret_cast<uintptr_t>(&value));
}

// Raises "Value not in enumeration." (0x800A017C) for a value outside [low, high].
inline void CheckInEnumeration(long value, long low, long high) {
    if (value < low || value > high) RaiseError(kScodeWrongObject, kStrValueNotInEnumeration, -1);
}
