/* Records of the geometry and fitting functions of the vision library. */
#ifndef HVVISION_GEOMETRY_H
#define HVVISION_GEOMETRY_H

#include "hvvision/types.h"

#ifdef __cplusplus
extern "C" {
#endif

#pragma pack(push, 4)

/* A line in normal form: a x + b y + c = 0 with a^2 + b^2 = 1. */
typedef struct TavoLineEquation {
    double a;
    double b;
    double c;
} TavoLineEquation;

typedef struct Priv_FitCircleReport {
    TavoPoint center;
    double radius;
    double area;
    double perimeter;
    double residual; /* root mean square of the radial distances of the points used */
    int32_t validFit;
    TavoHandle* pointsUsed; /* the caller's; the fit fills the handle that it is given */
} Priv_FitCircleReport;

typedef struct Priv_FitEllipseReport {
    TavoPoint center;
    TavoLine majorAxis; /* both axes span the whole ellipse, through the centre */
    TavoLine minorAxis;
    double area;
    double perimeter;
    double residual;
    int32_t validFit;
    TavoHandle* pointsUsed;
} Priv_FitEllipseReport;

/* Options of the circle and ellipse fits (the same layout for both). */
typedef struct Priv_FitOptions {
    int32_t rejectOutliers;
    double minimumScore; /* 0 to 1000: the share of the points that must be used for a valid fit */
    double pixelRadius;  /* points farther than this from the fit are outliers */
    int32_t maximumIterations;
} Priv_FitOptions;
typedef Priv_FitOptions Priv_FitCircleOptions;
typedef Priv_FitOptions Priv_FitEllipseOptions;

/* One contour segment of an image: a chain of edge pixels. */
typedef struct Priv_ContourSegmentsReport {
    int32_t reserved;   /* the library's own */
    int32_t isOpen;     /* 1 for a chain with two ends, 0 for a closed one */
    double weight;      /* the mean gradient magnitude along the chain, in grey levels a pixel */
    TavoHandle* points; /* of TavoPoint; owned by the element */
} Priv_ContourSegmentsReport;

#pragma pack(pop)

#if defined(__cplusplus) && defined(__i386__)
static_assert(sizeof(Priv_ContourSegmentsReport) == 20, "Priv_ContourSegmentsReport is 20 bytes in 32 bits");
static_assert(sizeof(Priv_FitCircleReport) == 48, "Priv_FitCircleReport is 48 bytes in 32 bits");
static_assert(sizeof(Priv_FitEllipseReport) == 72, "Priv_FitEllipseReport is 72 bytes in 32 bits");
#endif
#ifdef __cplusplus
static_assert(sizeof(TavoLineEquation) == 24 && sizeof(Priv_FitOptions) == 24);
}
#endif

#endif
