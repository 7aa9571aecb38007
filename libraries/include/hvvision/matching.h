/* Records of the pattern matching functions of the vision library. */
#ifndef HVVISION_MATCHING_H
#define HVVISION_MATCHING_H

#include "hvvision/types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* What a grayscale template is learned for. 3 learns everything, as 0 does. */
enum { kTavoLearnAll = 0, kTavoLearnShiftInformation = 1, kTavoLearnRotationInformation = 2 };
enum { kTavoMatchShiftInvariant = 1, kTavoMatchRotationInvariant = 2 };
enum { kTavoConservativeSearch = 1, kTavoBalancedSearch = 2, kTavoAggressiveSearch = 3, kTavoVeryAggressiveSearch = 4 };

/* A template matched for a mode it was not learned for. */
#define kTavoErrorNoRotationTemplate ((int32_t)0xBFF60797)
#define kTavoErrorNoShiftTemplate ((int32_t)0xBFF6079A)

#pragma pack(push, 4)

typedef struct Priv_LearnPatternAdvancedShiftOptions {
    int32_t initialStepSize;
    int32_t initialSampleSize;
    double initialSampleSizeFactor;
    int32_t finalSampleSize;
    double finalSampleSizeFactor;
    int32_t subPixelSampleSize;
    double subPixelSampleSizeFactor;
} Priv_LearnPatternAdvancedShiftOptions;

typedef struct Priv_LearnPatternAdvancedRotationOptions {
    int32_t searchStrategySupport;
    int32_t initialStepSize;
    int32_t initialSampleSize;
    double initialSampleSizeFactor;
    int32_t initialAngularAccuracy; /* degrees of the coarse angle steps */
    int32_t finalSampleSize;
    double finalSampleSizeFactor;
    int32_t finalAngularAccuracy; /* degrees of the finest angle steps */
    int32_t subPixelSampleSize;
    double subPixelSampleSizeFactor;
} Priv_LearnPatternAdvancedRotationOptions;

typedef struct Priv_LearnPatternAdvancedOptions {
    Priv_LearnPatternAdvancedShiftOptions* shift;
    Priv_LearnPatternAdvancedRotationOptions* rotation;
} Priv_LearnPatternAdvancedOptions;

typedef struct Priv_LearnPatternOptions {
    int32_t learnMode;
    Priv_LearnPatternAdvancedOptions* advanced;
} Priv_LearnPatternOptions;

typedef struct Priv_MatchPatternAdvancedOptions {
    int32_t subPixelIterations;
    double subPixelTolerance;
    int32_t initialMatchListLength; /* candidates kept from the coarse search; 0 chooses */
    int32_t matchListReductionFactor;
    int32_t initialStepSize;
    int32_t searchStrategy;
    int32_t intermediateAngularAccuracy;
} Priv_MatchPatternAdvancedOptions;

typedef struct Priv_MatchPatternOptions {
    int32_t matchMode;
    int32_t minimumContrast; /* least standard deviation of the pixels under a match */
    int32_t subPixelAccuracy;
    TavoHandle* angleRanges; /* TavoRange, degrees; none means every angle */
    int32_t reserved;
    int32_t numMatchesRequested;
    int32_t matchFactor;
    float minimumMatchScore; /* 0..1000 */
    Priv_MatchPatternAdvancedOptions* advanced;
} Priv_MatchPatternOptions;

typedef struct Priv_PatternMatchReportItem {
    TavoPoint position;         /* the centre of the template where it was found */
    float angle;                /* degrees counter-clockwise, 0 <= angle < 360 */
    float scale;                /* per cent of the template's size */
    float score;                /* 0..1000 */
    TavoHandle* boundingPoints; /* the template's four corners: TavoPoint */
} Priv_PatternMatchReportItem;

/* Which features of a colour template count: 0 both, 1 colour only, 2 shape only. */
enum { kTavoFeatureAll = 0, kTavoFeatureColorInformation = 1, kTavoFeatureShapeInformation = 2 };
/* Unsaturated shares left out of colour comparisons (bits). */
enum { kTavoIgnoreBlack = 1, kTavoIgnoreWhite = 2 };

typedef struct Priv_LearnColorPatternOptions {
    int32_t learnMode;
    int32_t featureMode;
    int32_t ignoreBlackAndWhite;
    Priv_Array2DWrapper ignoreSpectra; /* rows of colour spectra (double) whose colours are left out */
    int32_t saturationThreshold;       /* least saturation of a pixel counted by its hue */
} Priv_LearnColorPatternOptions;

typedef struct Priv_MatchColorPatternOptions {
    int32_t matchMode;
    int32_t featureMode;
    int32_t colorSensitivity; /* 0..2: 16, 32 or 64 hue sectors */
    int32_t searchStrategy;
    float colorScoreWeight; /* 0..1000: the colour score's share of a match's score */
    int32_t minimumContrast;
    int32_t subPixelAccuracy;
    float minimumMatchScore;
    int32_t numMatchesRequested;
    TavoHandle* angleRanges;
} Priv_MatchColorPatternOptions;

typedef struct Priv_ShapeReport {
    TavoRectangle boundingRect;
    TavoPoint centroid;
    int32_t size; /* pixels */
    double score; /* 1..1000 */
} Priv_ShapeReport;

typedef struct Priv_ShapeDetectionOptions {
    int32_t matchMode;
    TavoHandle* angleRanges; /* TavoRange, degrees: the orientations of lines, ellipses and rectangles */
    TavoRange scaleRange;
    double minimumMatchScore; /* 0..1000 */
    Priv_CurveOptions* curveOptions;
} Priv_ShapeDetectionOptions;

typedef struct Priv_CircleDescriptor {
    double minRadius, maxRadius;
} Priv_CircleDescriptor;
typedef struct Priv_EllipseDescriptor {
    double minMajorRadius, maxMajorRadius, minMinorRadius, maxMinorRadius;
} Priv_EllipseDescriptor;
typedef struct Priv_LineDescriptor {
    double minLength, maxLength;
} Priv_LineDescriptor;
typedef struct Priv_RectangleDescriptor {
    double minWidth, maxWidth, minHeight, maxHeight; /* width the shorter side, height the longer */
} Priv_RectangleDescriptor;

/* Orientations are degrees counter-clockwise from the x axis, 0 <= orientation < 180. */
typedef struct Priv_CircleMatchReportItem {
    TavoPoint position;
    double radius;
    double score;
} Priv_CircleMatchReportItem;
typedef struct Priv_EllipseMatchReportItem {
    TavoPoint position;
    double orientation; /* of the major axis */
    double majorRadius, minorRadius;
    double score;
} Priv_EllipseMatchReportItem;
typedef struct Priv_LineMatchReportItem {
    TavoPoint startPoint, endPoint;
    double length, orientation, score;
} Priv_LineMatchReportItem;
typedef struct Priv_RectangleMatchReportItem {
    TavoHandle* corners; /* TavoPoint, four */
    double orientation;  /* of the longer side */
    double width, height, score;
} Priv_RectangleMatchReportItem;

/* Geometric patterns. Match modes are bits: 0 shift only, 1 turned, 2 scaled, 4 partly hidden. */
enum {
    kTavoGeometricMatchShiftInvariant = 0,
    kTavoGeometricMatchRotationInvariant = 1,
    kTavoGeometricMatchScaleInvariant = 2,
    kTavoGeometricMatchOcclusionInvariant = 4
};
enum {
    kTavoNotFoundFeature = 0,
    kTavoCircleFeature = 1,
    kTavoEllipseFeature = 2,
    kTavoConstCurveFeature = 3,
    kTavoRectangleFeature = 4,
    kTavoLegFeature = 5,
    kTavoCornerFeature = 6,
    kTavoParallelLinePairFeature = 7,
    kTavoPairOfParallelLinePairsFeature = 8,
    kTavoLineFeature = 9,
    kTavoClosedCurveFeature = 10
};

/* An image without a learned geometric template, a label that a multiple template does not hold, and
 * a multiple template that cannot be written. */
#define kTavoErrorNoGeometricTemplate ((int32_t)0xBFF60601)
#define kTavoErrorUnknownTemplateLabel ((int32_t)0xBFF60602)
#define kTavoErrorTemplateNotWritable ((int32_t)0xBFF60600)

typedef struct Priv_LearnGeometricPatternAdvancedOptions {
    int32_t minimumRectangleLength;
    double minimumRectangleAspectRatio;
    int32_t minimumRadius;
    int32_t minimumLineLength;
    double minimumFeatureStrength; /* 0..1: the least share of a feature's points on strong edges */
    int32_t maximumFeaturesUsed;
    int32_t maximumPixelDistanceFromLine;
} Priv_LearnGeometricPatternAdvancedOptions;

typedef struct Priv_LearnGeometricPatternOptions {
    TavoPoint originOffset; /* from the centre of the template image */
    Priv_CurveOptions* curveOptions;
    Priv_LearnGeometricPatternAdvancedOptions* advanced;
} Priv_LearnGeometricPatternOptions;

typedef struct Priv_MatchGeometricPatternAdvancedOptions {
    int32_t minimumFeaturesUsed;
    int32_t maximumFeaturesUsed;
    int32_t subPixelIterations;
    double subPixelTolerance;
    int32_t initialMatchListLength;
    int32_t matchTemplateCurveScore; /* boolean: compute it */
    int32_t correlationScore;        /* boolean: compute it */
    double minimumMatchSeparationDistance;
    double minimumMatchSeparationAngle;
    double minimumMatchSeparationScale;
    double maximumMatchOverlap; /* per cent */
    int32_t coarseResult;
    int32_t smoothContours;
    int32_t enableCalibrationSupport;
} Priv_MatchGeometricPatternAdvancedOptions;

typedef struct Priv_MatchGeometricPatternOptions {
    int32_t matchMode;
    int32_t subPixelAccuracy;
    TavoHandle* angleRanges;  /* TavoRange, degrees; none means every angle */
    TavoRange scaleRange;     /* per cent */
    TavoRange occlusionRange; /* per cent */
    int32_t numMatchesRequested;
    float minimumMatchScore; /* 0..1000 */
    Priv_CurveOptions* curveOptions;
    Priv_MatchGeometricPatternAdvancedOptions* advanced;
    int32_t useLearnCurveOptions;
} Priv_MatchGeometricPatternOptions;

typedef struct Priv_GeometricFeatureReportItem {
    int32_t type;     /* kTavo...Feature */
    TavoHandle* data; /* double: the feature's numbers, laid out by type */
} Priv_GeometricFeatureReportItem;

/* Ten booleans: circles, ellipses, constant curves, corners, rectangles, legs, parallel line pairs,
 * pairs of parallel line pairs, lines, closed curves. */
typedef struct Priv_GeometricFeatureTypeOptions {
    int32_t circles, ellipses, constCurves, corners, rectangles, legs, parallelLinePairs, pairsOfParallelLinePairs,
        lines, closedCurves;
} Priv_GeometricFeatureTypeOptions;

typedef struct Priv_GeometricPatternMatchReportItem2 {
    TavoPoint position; /* the template's origin where it was found */
    float angle;        /* degrees counter-clockwise */
    float scale;        /* per cent */
    float score;        /* 0..1000 */
    TavoHandle* boundingPoints;
    int32_t inverse; /* the match is the template with its contrast reversed */
    float occlusion; /* per cent of the template's edges not found */
    float templateMatchCurveScore;
    float matchTemplateCurveScore;
    float correlationScore;
    TavoPoint calibratedPosition;
    float calibratedAngle;
    TavoHandle* calibratedBoundingPoints;
    TavoHandle* features; /* Priv_GeometricFeatureReportItem */
    TavoHandle label;     /* in place: characters, no terminating zero */
} Priv_GeometricPatternMatchReportItem2;

#pragma pack(pop)

#if defined(__cplusplus) && defined(__i386__)
static_assert(sizeof(Priv_LearnGeometricPatternAdvancedOptions) == 36 &&
              sizeof(Priv_LearnGeometricPatternOptions) == 16);
static_assert(sizeof(Priv_MatchGeometricPatternAdvancedOptions) == 76 &&
              sizeof(Priv_MatchGeometricPatternOptions) == 48);
static_assert(sizeof(Priv_GeometricFeatureReportItem) == 8 && sizeof(Priv_GeometricFeatureTypeOptions) == 40);
static_assert(sizeof(Priv_GeometricPatternMatchReportItem2) == 84);
#endif

#ifdef __cplusplus
}
#endif

#endif
