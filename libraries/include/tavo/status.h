/* The driver's statuses (errors.h) as named constants. */
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define TV_STATUS(name, code, text) static const int32_t name = (int32_t)(code);
#include "tavo/errors.h"
#undef TV_STATUS

#ifdef __cplusplus
}
#endif
