/* The vision library hvvision.dll: its types and the prototypes of its functions (functions.h).
 * The module does not include this header: it calls the library through its binding. */
#pragma once

#include "hvvision/analysis.h"
#include "hvvision/calibration.h"
#include "hvvision/classification.h"
#include "hvvision/codes.h"
#include "hvvision/edges.h"
#include "hvvision/files.h"
#include "hvvision/geometry.h"
#include "hvvision/matching.h"
#include "hvvision/types.h"

#ifdef __cplusplus
extern "C" {
#endif

#define HV_NAMED
#define HV_ORDINAL(n)
#define HV_FUNCTION(exported, stub, result, name, parameters, arguments) result HV_CALL name parameters;
#include "hvvision/functions.h"
#undef HV_FUNCTION
#undef HV_ORDINAL
#undef HV_NAMED

#ifdef __cplusplus
}
#endif
