#pragma once

#include <windows.h>

namespace viewer_test {

// The viewer's event interface and its events' ids, as the tests sink them.
const IID kViewerEventsIid = {0x0FD3AD02, 0x0824, 0x11D1, {0xB5, 0x82, 0x00, 0xA0, 0x24, 0xD6, 0x38, 0x28}};
enum : DISPID {
    kMouseMove = 1,
    kMouseDown,
    kMouseUp,
    kRegionsChanged,
    kToolChanged,
    kPaletteChanged,
    kPanned,
    kZoomed
};

}  // namespace viewer_test
