// The module's access to the vision library hvvision.dll.
//
// Every library function is a pointer of the same name, so a call reads like a direct one:
//     if (!tavoThreshold(destination, source, 128, 255, 1, 1)) return HandleError(GetLastVisionError());
// The first call of each function binds it: the library is looked for in the module's own folder,
// then in the application's and the system's folders (never in the current folder), its file version
// must be 8.6 or later, and the function is looked up by ordinal or name. When any of that fails the
// pointer is bound to a stub that fails as the function does (0, null, a zeroed record, nothing, or a
// nonzero status for the handle family) and records the reason in the binding code:
//   kTavoErrorLibraryNotLoaded (0xBFF60593)  the file is there and new enough but does not load;
//   kBindingLibraryTooOld (-30227)           the file is missing or older than 8.6, or the function
//                                            is missing from a loaded library.
// The library's last error then reports the same code: the stubs of a library that did not load answer
// tavoGetLastError with it, and a stub of a loaded library stores it with the library's tavoSetError.
// A binding, once made, lasts for the life of the process.
#pragma once

#include <cstdint>

#include "hvvision/analysis.h"
#include "hvvision/calibration.h"
#include "hvvision/classification.h"
#include "hvvision/codes.h"
#include "hvvision/edges.h"
#include "hvvision/files.h"
#include "hvvision/geometry.h"
#include "hvvision/matching.h"
#include "hvvision/types.h"

#define HV_NAMED 0
#define HV_ORDINAL(n) n
#define HV_FUNCTION(exported, stub, result, name, parameters, arguments) extern result(HV_CALL* name) parameters;
#include "hvvision/functions.h"
#undef HV_FUNCTION
#undef HV_ORDINAL
#undef HV_NAMED

namespace rk::binding {

// The module's own error number for a library that is missing or too old, or a function it lacks.
constexpr int32_t kBindingLibraryTooOld = -30227;

// The binding code: 0 while every first call found its library new enough, else the last reason above.
int32_t GetBindingCode();
// The file name of the library whose loading or function lookup failed last ("" when none did).
const char* GetFailedLibraryName();

// The 64-bit file version of the vision library that would be loaded (major << 48 | minor << 32 |
// build << 16 | revision), 0 when it cannot be read. Read once, after it could be read.
uint64_t GetVisionLibraryVersion();
// 0 when the vision library's version is 8.6 or later, else kBindingLibraryTooOld.
int32_t CheckVisionLibraryVersion();
// The check for the library of that file name (compared without regard to case); 0 for other names.
int32_t CheckLibraryVersion(const char* fileName);

}  // namespace rk::binding
