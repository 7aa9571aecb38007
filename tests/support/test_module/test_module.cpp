// What the test module is called and registers: its own type library and version key, so that it
// never touches the product's.
#include "framework/module/server.h"
#include "platform/automation/type_library.h"

namespace automation {
const TypeLibraryInfo& ThisTypeLibrary() {
    // {5A1B6C70-0E1D-4C2A-9B3E-7D40A1C2E300}
    static const TypeLibraryInfo info{{0x5A1B6C70, 0x0E1D, 0x4C2A, {0x9B, 0x3E, 0x7D, 0x40, 0xA1, 0xC2, 0xE3, 0x00}},
                                      "RkTestLib",
                                      1,
                                      0,
                                      "Classes for testing the framework",
                                      "rktavo.chm"};
    return info;
}
}  // namespace automation

const ModuleInfo& ThisModule() {
    static const ModuleInfo info{"SOFTWARE\\Halvorn\\Ravenkit\\RkTest\\CurrentVersion", "1.0.0"};
    return info;
}
