// The module's access to the acquisition driver tavo.dll.
//
// Every driver function is a pointer of the same name, so a call reads like a direct one:
//     const int32_t status = imgSessionOpen(interfaceId, &session);
// The first call of each function binds it: the driver is looked for in the module's own folder, then in
// the application's and the system's folders (never in the current folder), its file version must be
// above 2.2.0 (2.2 with build 1 or later), and the function is looked up by name. When any of that fails
// the pointer is bound to a stub that returns the module's own error number and writes no output:
//   kDriverTooOld (-30222)          the file is missing or too old;
//   kDriverNotLoaded (-30214)       the file is there and new enough but does not load;
//   kDriverFunctionMissing (-30215) the driver lacks the function.
// A binding, once made, lasts for the life of the process. Driver features are gated on the file's
// version (GetAcquisitionDriverVersion), which the driver's own code does not change.
#pragma once

#include <cstdint>

#include "tavo/status.h"
#include "tavo/types.h"

#define TV_DRIVER
#define TV_TEST
#define TV_FUNCTION(kind, name, parameters, arguments) extern int32_t(TV_CALL* name) parameters;
#include "tavo/functions.h"
#undef TV_FUNCTION
#undef TV_TEST
#undef TV_DRIVER

namespace rk::binding {

constexpr int32_t kDriverNotLoaded = -30214;
constexpr int32_t kDriverFunctionMissing = -30215;
constexpr int32_t kDriverTooOld = -30222;

// The driver versions that the acquisition code tells apart (the high 32 bits of the file version:
// major << 16 | minor).
constexpr uint32_t kDriverVersion2_20 = 0x20014;
constexpr uint32_t kDriverVersion2_50 = 0x20032;
constexpr uint32_t kDriverVersion2_51 = 0x20033;
constexpr uint32_t kDriverVersion3_0 = 0x30000;
constexpr uint32_t kDriverVersion3_1 = 0x30001;
constexpr uint32_t kDriverVersion3_5 = 0x30005;

// The 64-bit file version of the driver that would be loaded (major << 48 | minor << 32 | build << 16 |
// revision), 0 when it cannot be read. Read once, after it could be read.
uint64_t GetAcquisitionDriverVersion();
// 0 when the driver is new enough (above 2.2, or 2.2 from build 1), else kDriverTooOld.
int32_t CheckAcquisitionDriverVersion();
// The last reason a driver function was bound to a stub (0 none).
int32_t GetDriverBindingCode();

}  // namespace rk::binding
