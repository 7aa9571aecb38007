/* Records of the spatial calibration functions of the vision library. */
#ifndef HVVISION_CALIBRATION_H
#define HVVISION_CALIBRATION_H

#include "hvvision/types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* How an image's calibration came about. */
enum {
    kTavoPerspectiveCalibration = 0,
    kTavoNonlinearCalibration = 1,
    kTavoSimpleCalibration = 2,
    kTavoCorrectedCalibration = 3
};
enum { kTavoScaleToPreserveArea = 0, kTavoScaleToFit = 1 };
/* Which pixels a correction fills from the source. */
enum {
    kTavoCorrectFullImage = 0,
    kTavoCorrectCalibrationRegions = 1,
    kTavoCorrectUserRegions = 2,
    kTavoCorrectCalibrationAndUserRegions = 3,
    kTavoCorrectCalibrationOrUserRegions = 4
};

#pragma pack(push, 4)

/* The real-world spacing of a grid's dots, and its unit (0 undefined to 12 step). */
typedef struct Priv_GridDescriptor {
    float xStep;
    float yStep;
    int32_t unit;
} Priv_GridDescriptor;

typedef struct Priv_LearnCalibrationOptions {
    int32_t method;          /* kTavoPerspectiveCalibration or kTavoNonlinearCalibration when learning */
    int32_t scalingMode;     /* kTavoScaleTo... */
    int32_t regionMode;      /* kTavoCorrect... */
    int32_t learnErrorMap;   /* nonzero: the error map is computed */
    int32_t learnCorrection; /* nonzero: the correction is computed once and kept */
} Priv_LearnCalibrationOptions;

/* Pairs of points: pixel points (TavoPoint) and the real-world points they show. */
typedef struct Priv_CalibrationPoints {
    TavoHandle* pixelPoints;
    TavoHandle* realWorldPoints;
    int32_t unit;
} Priv_CalibrationPoints;

#pragma pack(pop)

#if defined(__cplusplus) && defined(__i386__)
static_assert(sizeof(Priv_CalibrationPoints) == 12, "Priv_CalibrationPoints is 12 bytes in 32 bits");
#endif
#ifdef __cplusplus
static_assert(sizeof(Priv_GridDescriptor) == 12 && sizeof(Priv_LearnCalibrationOptions) == 20);
}
#endif

#endif
