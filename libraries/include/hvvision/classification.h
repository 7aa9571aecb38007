/* Classifier sessions: labelled samples (feature vectors, or particles of images), a nearest-neighbour
 * engine over three metrics, and the records that training, classification and accuracy fill. */
#ifndef HVVISION_CLASSIFICATION_H
#define HVVISION_CLASSIFICATION_H

#include "hvvision/types.h"

#ifdef __cplusplus
extern "C" {
#endif

#define kTavoErrorClassifierNotTrained ((int32_t)0xBFF6056C)
#define kTavoErrorClassifierNoSamples ((int32_t)0xBFF6056D)
#define kTavoErrorFeatureVectorLength ((int32_t)0xBFF6056E)
#define kTavoErrorClassifierType ((int32_t)0xBFF6056F)
#define kTavoErrorClassifierNoEngineOptions ((int32_t)0xBFF60570)
#define kTavoErrorNoParticle ((int32_t)0xBFF60571)
#define kTavoErrorClassifierIndex ((int32_t)0xBFF60572)
#define kTavoErrorClassifierFileType ((int32_t)0xBFF6057F)
#define kTavoErrorMeterArc ((int32_t)0xBFF60580)
#define kTavoErrorNeedleNotFound ((int32_t)0xBFF60581)

enum { kTavoClassifierCustom = 0, kTavoClassifierParticle = 1 };
/* Nearest neighbour, K nearest neighbours (a vote), distance to the class mean. */
enum { kTavoNearestNeighbor = 0, kTavoKNearestNeighbor = 1, kTavoMinimumMeanDistance = 2 };
/* Largest difference, sum of differences, Euclidean. */
enum { kTavoMetricMaximum = 0, kTavoMetricSum = 1, kTavoMetricEuclidean = 2 };

typedef struct Priv_NearestNeighborOptions {
    int32_t method;
    int32_t metric;
    int32_t k; /* at least 3 */
} Priv_NearestNeighborOptions;

typedef struct Priv_ClassScore {
    TavoHandle className; /* in place: characters, no terminating zero */
    float distance;       /* from the input to the class */
} Priv_ClassScore;

typedef struct Priv_ClassifierReport {
    TavoHandle bestClassName;
    float classificationScore; /* 0..1000: how much nearer the best class is than the next */
    float identificationScore; /* 0..1000: how well the input fits the best class */
    TavoHandle* scores;        /* Priv_ClassScore, one per class */
} Priv_ClassifierReport;

typedef struct Priv_KNNTrainClassScore {
    TavoHandle className;
    float standardDeviation; /* of the distances of the members to their class mean */
    int32_t count;
} Priv_KNNTrainClassScore;

typedef struct Priv_KNNTrainingReport {
    TavoHandle* classDistances; /* floats, N x N: mean distance between the members of two classes */
    TavoHandle* classScores;    /* Priv_KNNTrainClassScore, one per class */
} Priv_KNNTrainingReport;

typedef struct Priv_ClassifierAccuracyReport {
    float accuracy;
    TavoHandle* classAccuracy;        /* doubles, one per class */
    TavoHandle* classPredictiveValue; /* doubles, one per class */
    TavoHandle* classNames;           /* bytes: the names one after the other, each ending in a zero */
    TavoHandle* distribution;         /* 32-bit integers, N x N: row = true class, column = found class */
} Priv_ClassifierAccuracyReport;

typedef struct Priv_ClassifierSample {
    TavoHandle className;
    TavoHandle* featureVector; /* doubles */
} Priv_ClassifierSample;

typedef struct Priv_ParticlePreprocessingOptions {
    int32_t manualThreshold;
    TavoRange manualThresholdRange;
    int32_t autoThresholdMethod;
    TavoRange limits;
    int32_t particleType; /* 0 bright, 1 dark */
    int32_t rejectBorder;
    int32_t erosions;
} Priv_ParticlePreprocessingOptions;

typedef struct Priv_ParticleOptions {
    float scaleDependence;
    float mirrorDependence;
} Priv_ParticleOptions;

/* Seven-segment displays. */
#define kTavoErrorNoDigits ((int32_t)0xBFF60582)

typedef struct Priv_LCDInformation {
    int32_t litSegments;  /* 1: the segments are brighter than the display, 0: darker */
    float threshold;      /* the least contrast between segments and display */
    int32_t sign;         /* nonzero: a minus sign may stand before the digits */
    int32_t decimalPoint; /* nonzero: decimal points may stand after digits */
} Priv_LCDInformation;

#pragma pack(push, 1)
typedef struct Priv_LCDSegments {
    uint8_t a, b, c, d, e, f, g; /* 1 when lit: top, upper right, lower right, bottom, lower left, upper left,
                                    middle */
} Priv_LCDSegments;
#pragma pack(pop)

/* Golden-template inspection. */
#define kTavoErrorNoGoldenTemplate ((int32_t)0xBFF60583)

enum { kTavoNoRegistration = 0, kTavoPerspectiveRegistration = 1 };
enum { kTavoNoNormalization = 0, kTavoHistogramMatching = 1, kTavoAverageMatching = 2 };

typedef struct Priv_InspectionOptions {
    int32_t registration;
    int32_t normalization;
    int32_t edgeThicknessToIgnore; /* pixels; 0 ignores no edges */
    float brightThreshold;
    float darkThreshold;
    int32_t binary; /* 1: the defect images mark defects with 1, 0: they hold the differences */
} Priv_InspectionOptions;

typedef struct Priv_InspectionAlignment {
    TavoPoint position; /* where the template's origin lies in the inspection image */
    float angle;        /* degrees, counter-clockwise on the screen */
    float scale;        /* per cent of the template's size */
} Priv_InspectionAlignment;

#ifdef __cplusplus
}
#endif

#endif
