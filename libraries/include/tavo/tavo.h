/* The acquisition driver tavo.dll: its types and the prototypes of its functions (functions.h).
 * The module does not include this header: it calls the driver through its binding. */
#pragma once

#include "tavo/status.h"
#include "tavo/types.h"

#ifdef __cplusplus
extern "C" {
#endif

#define TV_DRIVER
#define TV_TEST
#define TV_FUNCTION(kind, name, parameters, arguments) int32_t TV_CALL name parameters;
#include "tavo/functions.h"
#undef TV_FUNCTION
#undef TV_TEST
#undef TV_DRIVER

#ifdef __cplusplus
}
#endif
