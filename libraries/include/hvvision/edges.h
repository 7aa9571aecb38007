/* Records of the edge functions of the vision library. */
#ifndef HVVISION_EDGES_H
#define HVVISION_EDGES_H

#include "hvvision/types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Interpolation of pixel values between pixel centres. */
enum {
    kTavoInterpolateZeroOrder = 0,
    kTavoInterpolateBiLinear = 1,
    kTavoInterpolateQuadratic = 2,
    kTavoInterpolateCubic = 3,
    kTavoInterpolateBiLinearFixed = 4
};
/* Which edges a search returns. */
enum { kTavoEdgeProcessFirst = 0, kTavoEdgeProcessFirstAndLast = 1, kTavoEdgeProcessAll = 2, kTavoEdgeProcessBest = 3 };
enum { kTavoEdgePolarityNone = 0, kTavoEdgePolarityDarkToLight = 1, kTavoEdgePolarityLightToDark = 2 };
enum { kTavoLevelAbsolute = 0, kTavoLevelRelative = 1 };

#pragma pack(push, 4)

typedef struct Priv_EdgeOptions {
    int32_t threshold;     /* the least contrast of an edge */
    int32_t filterWidth;   /* pixels averaged on either side of the edge */
    int32_t steepness;     /* pixels of the edge's slope, left out of both averages */
    int32_t interpolation; /* kTavoInterpolate... */
    int32_t samples;       /* samples per pixel, 1 to 12 */
} Priv_EdgeOptions;

typedef struct Priv_EdgeReport {
    float position; /* distance along the path from its first point */
    float contrast; /* the difference of the two averages, positive */
    int32_t polarity;
    float score;
} Priv_EdgeReport;

typedef struct SimpleEdgeParams {
    int32_t levelType; /* kTavoLevelAbsolute: pixel values; kTavoLevelRelative: percent of the path's range */
    int32_t threshold;
    int32_t hysteresis;
    int32_t process;
    int32_t subpixel;
} SimpleEdgeParams;

/* The edges found on one search path of a rake, spoke or concentric rake: a library array of TavoPoint
 * that the element owns (freed with tavoPrivFreeObject, or by the library when it refills the array). */
typedef struct Priv_EdgesOnLine {
    TavoHandle* points;
} Priv_EdgesOnLine;

/* One peak or valley of a profile. */
typedef struct Priv_PeakValleyReportItem {
    double position;         /* in samples of the data, between samples where it falls between them */
    double amplitude;        /* the fitted value there */
    double secondDerivative; /* negative at a peak, positive at a valley */
} Priv_PeakValleyReportItem;

/* Calipers: pairs of edges. Polarities: 0 any; 1 rising then falling; 2 falling then rising; 3 both
 * rising; 4 both falling. A separation of 0 means any. */
typedef struct Priv_CaliperOptions {
    int32_t polarity;
    float separation;
    float separationDeviation;
} Priv_CaliperOptions;

typedef struct Priv_CaliperReport {
    float leadingPosition; /* along the path */
    float leadingContrast;
    float trailingPosition;
    float trailingContrast;
    float separation;
    float score; /* 0 to 1000: the pair's weaker contrast against the stronger, and its fit to the separation */
} Priv_CaliperReport;

/* The two edges of a pair, as points. */
typedef struct TavoEdgePair {
    TavoPoint leading;
    TavoPoint trailing;
} TavoEdgePair;

/* What a line gauge measures along its line. */
enum { kTavoGaugeEdgeToEdge = 0, kTavoGaugeEdgeToPoint = 1, kTavoGaugePointToEdge = 2, kTavoGaugePointToPoint = 3 };

/* Edges with their information (the gradient along a path averaged across its width). */
enum { kTavoSearchAllEdges = 0, kTavoSearchRisingEdges = 1, kTavoSearchFallingEdges = 2 };
enum { kTavoAverageColumns = 0, kTavoMedianColumns = 1 };

typedef struct Priv_EdgeOptions2 {
    int32_t polarity;         /* kTavoSearch... */
    int32_t kernelSize;       /* samples of the gradient, 2 or more */
    int32_t width;            /* pixels averaged across the path, 1 or more */
    float minimumThreshold;   /* the least gradient of an edge */
    int32_t interpolation;    /* kTavoInterpolate... */
    int32_t columnProcessing; /* kTavoAverageColumns or kTavoMedianColumns */
} Priv_EdgeOptions2;

typedef struct Priv_EdgeInfoItem {
    TavoPoint position;
    TavoPoint calibratedPosition; /* the same as the position while the image has no calibration */
    double distance;
    double calibratedDistance;
    double magnitude; /* the gradient at the edge */
    double noisePeak; /* the largest gradient along the path that is no edge */
    int32_t rising;
} Priv_EdgeInfoItem;

typedef struct Priv_EdgeReport2 {
    TavoHandle* edges;    /* of Priv_EdgeInfoItem, the caller's */
    TavoHandle* gradient; /* of double, one per sample of the path, the caller's */
    int32_t calibrationValid;
} Priv_EdgeReport2;

/* Straight edges. */
enum {
    kTavoUseFirstRakeEdges = 0,
    kTavoUseBestRakeEdges = 1,
    kTavoUseBestHoughLine = 2,
    kTavoUseFirstProjectionEdge = 3,
    kTavoUseBestProjectionEdge = 4
};

typedef struct Priv_StraightEdgeOptions {
    int32_t numberOfLines;
    int32_t searchMode;
    double minimumScore; /* 0 to 1000 */
    double maximumScore;
    double orientation;    /* degrees from the perpendicular of the search lines */
    double angleRange;     /* plus or minus about the orientation */
    double angleTolerance; /* the angular resolution of the search */
    int32_t stepSize;      /* pixels between search lines */
    double minimumSignalToNoise;
    double minimumCoverage; /* percent of the search lines whose edges the straight edge uses */
    int32_t houghIterations;
} Priv_StraightEdgeOptions;

typedef struct Priv_StraightEdge {
    TavoLine line;
    TavoLine calibratedLine;
    double angle; /* of the line, 0 up to 180 degrees counter-clockwise on screen */
    double calibratedAngle;
    double score;        /* 0 to 1000: the share of the search lines whose edges it uses */
    double straightness; /* root mean square distance of the edges used from the line */
    double averageSignalToNoise;
    int32_t calibrationValid;
    TavoHandle* usedEdges; /* of Priv_EdgeInfoItem; owned by the element */
} Priv_StraightEdge;

typedef struct Priv_SearchLine {
    TavoLine line;
    Priv_EdgeReport2 report; /* both arrays owned by the element */
} Priv_SearchLine;

/* Scan directions of the rakes. */
enum { kTavoScanLeftToRight = 0, kTavoScanRightToLeft = 1, kTavoScanTopToBottom = 2, kTavoScanBottomToTop = 3 };
enum { kTavoScanOutsideToInside = 0, kTavoScanInsideToOutside = 1 };
enum { kTavoScanCounterClockwise = 0, kTavoScanClockwise = 1 };

#pragma pack(pop)

#if defined(__cplusplus) && defined(__i386__)
static_assert(sizeof(Priv_EdgesOnLine) == 4, "Priv_EdgesOnLine is 4 bytes in 32 bits");
static_assert(sizeof(Priv_EdgeReport2) == 12 && sizeof(Priv_StraightEdge) == 80 && sizeof(Priv_SearchLine) == 28,
              "edge report, straight edge and search line records in 32 bits");
#endif
#ifdef __cplusplus
static_assert(sizeof(Priv_PeakValleyReportItem) == 24 && sizeof(Priv_CaliperOptions) == 12);
static_assert(sizeof(Priv_CaliperReport) == 24 && sizeof(TavoEdgePair) == 16);
static_assert(sizeof(Priv_EdgeOptions2) == 24 && sizeof(Priv_EdgeInfoItem) == 52);
static_assert(sizeof(Priv_StraightEdgeOptions) == 72);
static_assert(sizeof(Priv_EdgeOptions) == 20 && sizeof(Priv_EdgeReport) == 16 && sizeof(SimpleEdgeParams) == 20);
}
#endif

#endif
