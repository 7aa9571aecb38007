/* The vision services library hvvissvc.dll: Bayer colour decoding. Its error codes are the vision
 * library's (hvvision/types.h). */
#pragma once

#include <stdint.h>

#include "hvvision/types.h"

#ifdef __cplusplus
extern "C" {
#endif

#define HV_NAMED
#define HV_ORDINAL(n)
#define HV_FUNCTION(exported, stub, result, name, parameters, arguments) result HV_CALL name parameters;
#include "hvvissvc/functions.h"
#undef HV_FUNCTION
#undef HV_ORDINAL
#undef HV_NAMED

#ifdef __cplusplus
}
#endif
