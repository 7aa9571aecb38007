/* Records of the analysis functions: profiles, histograms, quantification, particles, particle
 * criteria, thresholds, circles, curves and colour signatures. Nested library arrays are the first
 * field of their record and belong to it. */
#pragma once

#include "hvvision/types.h"

#ifdef __cplusplus
extern "C" {
#endif

#pragma pack(push, 4)

/* The samples along a line or a region's boundary, and their statistics. */
typedef struct Priv_LineProfileReport {
    TavoHandle* samples; /* of float, one per pixel of the profile */
    TavoRectangle boundingRect;
    TavoRange pixelRange;
    float mean;
    float standardDeviation;
    int32_t pixelCount;
} Priv_LineProfileReport;

typedef struct Priv_HistogramOptions {
    int32_t numberOfClasses;
    TavoRange range; /* 0 to 0: the whole range of the image */
} Priv_HistogramOptions;

typedef struct Priv_HistogramReport {
    TavoHandle* counts; /* of int32_t, one per class */
    TavoRange range;    /* the pixel range classified */
    float startValue;   /* the smallest value of the first class */
    float interval;     /* the width of each class */
    float mean;
    float standardDeviation;
    int32_t area; /* the number of pixels classified */
} Priv_HistogramReport;

typedef struct Priv_QuantifyReport {
    float mean;
    float standardDeviation;
    TavoRange pixelRange;
    float surface; /* the area in calibrated units */
    int32_t area;  /* in pixels */
    float percent; /* of the image's area */
} Priv_QuantifyReport;

/* One particle of a full report. Coordinates are those of pixel centres; sums run over the pixels. */
typedef struct Priv_ComplexParticleReport {
    int32_t area;
    float surface; /* calibrated area */
    float perimeter;
    int32_t holeNumber;
    int32_t holeArea;
    float holePerimeter;
    TavoRectangle boundingRect;
    float sigmaX, sigmaY, sigmaXX, sigmaYY, sigmaXY;
    int32_t segmentMax;        /* the longest horizontal run of pixels */
    TavoPoint segmentMaxPoint; /* its left-most pixel */
    int32_t projectionX;       /* the number of columns the particle occupies */
    int32_t projectionY;       /* the number of rows */
    float maxFeretDiameter;    /* the longest distance across the convex hull */
} Priv_ComplexParticleReport;

typedef struct Priv_BasicParticleReport {
    int32_t area;
    float surface;
    TavoRectangle boundingRect;
} Priv_BasicParticleReport;

typedef struct Priv_ParticleReport {
    float area; /* pixels, or calibrated units */
    int32_t numberOfHoles;
    TavoRectangle boundingRect;
    TavoPoint centerOfMass;
    float orientation; /* of the principal axis, degrees 0 up to 180 counter-clockwise */
} Priv_ParticleReport;

/* A criterion {parameter, minimum, maximum}: the selection items and the discrimination entries. */
typedef struct Priv_ParticleSelectionDataItem {
    int32_t parameter;
    TavoRange range;
} Priv_ParticleSelectionDataItem;

typedef struct Priv_BCGOptions {
    float brightness; /* the output value of the middle input value, 128 neutral */
    float contrast;   /* the slope's angle in degrees, 45 neutral */
    float gamma;      /* 1 neutral */
} Priv_BCGOptions;

typedef struct Priv_LocalThresholdOptions {
    int32_t windowWidth;
    int32_t windowHeight;
    int32_t method; /* 0 Niblack, 1 background correction */
    double deviationWeight;
    int32_t objects; /* 0 bright objects, 1 dark */
    float replaceValue;
} Priv_LocalThresholdOptions;

typedef struct Priv_CircleReport {
    TavoPoint center;
    int32_t radius;
    int32_t coreArea; /* pixels of the circle's core in the distance map */
} Priv_CircleReport;

typedef struct Priv_CurveReportItem {
    TavoHandle* points; /* of TavoPoint */
    int32_t closed;
    double length;
    double minEdgeStrength;
    double maxEdgeStrength;
    double averageEdgeStrength;
} Priv_CurveReportItem;

typedef struct Priv_ColorInformation {
    TavoHandle* spectrum; /* of double */
    int32_t saturation;
} Priv_ColorInformation;

#pragma pack(pop)

/* Packed criteria and ranges: elements of exactly 13 and 14 bytes. */
#pragma pack(push, 1)
typedef struct Priv_MultiThresholdData {
    TavoRange range;
    float newValue;
    uint8_t doReplacement;
} Priv_MultiThresholdData;

typedef struct Priv_ParticleFilterData {
    int32_t parameter; /* a particle parameter 0..49 */
    TavoRange range;
    uint8_t exclude; /* 1: a particle matches outside the range */
} Priv_ParticleFilterData;

typedef struct Priv_ParticleFilter2Data {
    int32_t parameter; /* a measurement 0..88 */
    TavoRange range;
    uint8_t exclude;
    uint8_t calibrated;
} Priv_ParticleFilter2Data;
#pragma pack(pop)

/* Automatic threshold methods and local threshold methods. */
enum {
    kTavoThresholdCluster = 0,
    kTavoThresholdEntropy = 1,
    kTavoThresholdMetric = 2,
    kTavoThresholdMoments = 3,
    kTavoThresholdInterVariance = 4
};
enum { kTavoLocalNiblack = 0, kTavoLocalBackgroundCorrection = 1 };

/* Linear averages: which of the four kinds. */
enum { kTavoLinearColumns = 1, kTavoLinearRows = 2, kTavoLinearRising = 4, kTavoLinearFalling = 8 };

#ifdef __cplusplus
static_assert(sizeof(Priv_HistogramOptions) == 12 && sizeof(Priv_QuantifyReport) == 28);
static_assert(sizeof(Priv_BasicParticleReport) == 24 && sizeof(Priv_ParticleReport) == 36);
static_assert(sizeof(Priv_ParticleSelectionDataItem) == 12 && sizeof(Priv_BCGOptions) == 12);
static_assert(sizeof(Priv_LocalThresholdOptions) == 28 && sizeof(Priv_CircleReport) == 16);
static_assert(sizeof(Priv_MultiThresholdData) == 13 && sizeof(Priv_ParticleFilterData) == 13);
static_assert(sizeof(Priv_ParticleFilter2Data) == 14);
#endif
#if defined(__cplusplus) && defined(__i386__)
static_assert(sizeof(Priv_LineProfileReport) == 40 && sizeof(Priv_HistogramReport) == 32);
static_assert(sizeof(Priv_ComplexParticleReport) == 84 && sizeof(Priv_CurveReportItem) == 40);
static_assert(sizeof(Priv_ColorInformation) == 8);
#endif

#ifdef __cplusplus
}
#endif
