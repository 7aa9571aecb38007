// What the product module is called and registers.
#include "framework/module/server.h"
#include "platform/automation/type_library.h"

namespace automation {
// The static is built on the first call and lives until the module is torn down, so the returned
// reference stays valid between calls.
const TypeLibraryInfo& ThisTypeLibrary() {
    // {8655EE90-D864-11D0-B521-00A024D63828}
    static const TypeLibraryInfo info{{0x8655EE90, 0xD864, 0x11D0, {0xB5, 0x21, 0x00, 0xA0, 0x24, 0xD6, 0x38, 0x28}},
                                      "RkTavoControlsLib",
                                      8,
                                      6,
                                      "RkTavo Controls Library",
                                      "rktavo.chm"};
    return info;
}
}  // namespace automation

// Every call returns the same object, built on first use; C++ guarantees that concurrent first
// calls construct it once.
const ModuleInfo& ThisModule() {
    static const ModuleInfo info{"SOFTWARE\\Halvorn\\Ravenkit\\RkTavo\\CurrentVersion", "8.6.0"};
    return info;
}
