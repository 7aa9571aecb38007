/* Types, records and constants of the vision library hvvision.dll.
 *
 * This header and functions.h are the whole contract between the library and its callers. Records are
 * packed to 4 bytes (one record says otherwise); every record holds 32-bit fields except where a pointer
 * or a double is named, and pointers are
 * pointer-sized (the 32-bit sizes are checked below). All functions use the C calling convention. */
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define HV_CALL __cdecl

/* Opaque objects handed out by the library. Each is freed with tavoPrivFreeObject or tavoDispose
 * (a contour also with tavoPrivContourInfoFree). */
typedef struct TavoImage TavoImage;
typedef struct TavoContour TavoContour;
typedef struct TavoROI TavoROI;

/* Image types. */
enum {
    kTavoImageU8 = 0,
    kTavoImageI16 = 1,
    kTavoImageSGL = 2,
    kTavoImageComplex = 3,
    kTavoImageRGB32 = 4,
    kTavoImageHSL32 = 5,
    kTavoImageRGBU64 = 6,
    kTavoImageU16 = 7
};

/* Bits of an image's extra vision information (tavoGetVisionInfoTypes). */
enum {
    kTavoVisionInfoCalibration = 1,
    kTavoVisionInfoOverlay = 2,
    kTavoVisionInfoGrayscaleTemplate = 4,
    kTavoVisionInfoColorTemplate = 8,
    kTavoVisionInfoGeometricTemplate = 16,
    kTavoVisionInfoCustomData = 32,
    kTavoVisionInfoGoldenTemplate = 64,
    kTavoVisionInfoAll = -1
};

/* Contour kinds. Kinds 8 and 9 are not used. */
enum {
    kTavoContourEmpty = 0,
    kTavoContourPoint = 1,
    kTavoContourLine = 2,
    kTavoContourRect = 3,
    kTavoContourOval = 4,
    kTavoContourPolygon = 5,
    kTavoContourFreeRegion = 6,
    kTavoContourAnnulus = 7,
    kTavoContourBrokenLine = 10,
    kTavoContourFreeLine = 11,
    kTavoContourRotatedRect = 12
};

/* A colour value that means "no colour of its own" wherever the library takes a colour. */
#define kTavoTransparentColor 0x1000000u

/* Library error codes (tavoGetLastError). Every code has a text (tavoGetErrorText). */
#define kTavoErrorBase ((int32_t)0xBFF60400)
#define kTavoErrorSystem ((int32_t)0xBFF60401)
#define kTavoErrorMemoryFull ((int32_t)0xBFF60402)
#define kTavoErrorBadImage ((int32_t)0xBFF60404)
#define kTavoErrorNoImage ((int32_t)0xBFF60405)
#define kTavoErrorBadImageType ((int32_t)0xBFF60406)
#define kTavoErrorImageTypesIncompatible ((int32_t)0xBFF60407)
#define kTavoErrorImageSizesDiffer ((int32_t)0xBFF60408)
#define kTavoErrorBadBorderSize ((int32_t)0xBFF60409)
#define kTavoErrorImageTypeNotSupported ((int32_t)0xBFF6040A)
#define kTavoErrorNullString ((int32_t)0xBFF60410)
#define kTavoErrorInvalidParameter ((int32_t)0xBFF60414)
#define kTavoErrorInternal ((int32_t)0xBFF6042A)
#define kTavoErrorBadROI ((int32_t)0xBFF6042D)
#define kTavoErrorU8Expected ((int32_t)0xBFF6042F)
#define kTavoErrorComplexExpected ((int32_t)0xBFF60432)
#define kTavoErrorBadComplexPlane ((int32_t)0xBFF60434)
#define kTavoErrorTypeNotHandled ((int32_t)0xBFF60450)
#define kTavoErrorIncompatibleImageTypes ((int32_t)0xBFF60453)
#define kTavoErrorLookupTableLength ((int32_t)0xBFF604CB)
#define kTavoErrorComplexImageRequired ((int32_t)0xBFF606FB)
#define kTavoErrorNotCalibrated ((int32_t)0xBFF60747)
#define kTavoErrorGridNotFound ((int32_t)0xBFF60748)
#define kTavoErrorDegenerateReferencePoints ((int32_t)0xBFF60749)
#define kTavoErrorTooFewReferencePoints ((int32_t)0xBFF6074A)
#define kTavoErrorTooFewPerspectivePoints ((int32_t)0xBFF6074B)
#define kTavoErrorTooFewNonlinearPoints ((int32_t)0xBFF6074C)
#define kTavoErrorLibraryNotLoaded ((int32_t)0xBFF60593)
#define kTavoErrorFunctionNotFound ((int32_t)0xBFF60594)
#define kTavoErrorKeyNotFound ((int32_t)0xBFF605B9)
#define kTavoErrorNotLibraryBlock ((int32_t)0xBFF605BA)

/* Statuses of the handle family (0 is success). A caller that reports one as a library error adds
 * 0xBFF603FF, which gives kTavoErrorMemoryFull and kTavoErrorInvalidParameter. */
#define kTavoHandleOk 0
#define kTavoHandleNoMemory 3
#define kTavoHandleInvalid 21

#pragma pack(push, 4)

/* A point of the library in whole pixels. */
typedef struct TavoIntegerPoint {
    int32_t x;
    int32_t y;
} TavoIntegerPoint;

/* A rectangle of the library in whole pixels: Width x Height pixels from Left and Top. */
typedef struct TavoRect {
    int32_t top;
    int32_t left;
    int32_t height;
    int32_t width;
} TavoRect;

/* Shapes in image coordinates, sizes in pixels, angles in degrees counter-clockwise as seen on screen. */
typedef struct TavoPoint {
    float x;
    float y;
} TavoPoint;
typedef struct TavoLine {
    TavoPoint start;
    TavoPoint end;
} TavoLine;
typedef struct TavoRectangle {
    float left;
    float top;
    float width;
    float height;
} TavoRectangle;
typedef TavoRectangle TavoOval; /* the rectangle that bounds the oval */
typedef struct TavoRotatedRectangle {
    TavoPoint center;
    float width;  /* the axis that is horizontal at angle 0 */
    float height; /* the axis that is vertical at angle 0 */
    float angle;
} TavoRotatedRectangle;
typedef struct TavoAnnulus {
    TavoPoint center;
    float innerRadius;
    float outerRadius;
    float startAngle;
    float endAngle;
} TavoAnnulus;
typedef struct TavoArc {
    TavoOval oval;
    float startAngle;
    float endAngle;
} TavoArc;
typedef struct TavoRange {
    float minimum;
    float maximum;
} TavoRange;

/* A reference frame in an image: its origin, the angle of its x-axis and the direction of its y-axis
 * (0: 90 degrees counter-clockwise from the x-axis on screen; 1: clockwise). */
typedef struct TavoCoordinateSystem {
    TavoPoint origin;
    float angle;
    int32_t axisOrientation;
} TavoCoordinateSystem;

/* 32-bit colour pixel: blue, green, red, fourth byte. */
typedef struct TavoRGBValue {
    uint8_t blue;
    uint8_t green;
    uint8_t red;
    uint8_t alpha;
} TavoRGBValue;

/* 64-bit colour pixel: blue, green, red, alpha as 16-bit values. */
typedef struct TavoRGBU64Value {
    uint16_t blue;
    uint16_t green;
    uint16_t red;
    uint16_t alpha;
} TavoRGBU64Value;

typedef struct TavoComplexValue {
    float real;
    float imaginary;
} TavoComplexValue;

/* One pixel value, passed by value: grey images use `grey`; the other types their own member. */
typedef union TavoPixelValue {
    float grey;
    TavoComplexValue complex;
    TavoRGBValue rgb;
    uint32_t hsl;
    TavoRGBU64Value rgbu64;
} TavoPixelValue;

/* How text is drawn: font, size, style flags (each the style bit it stands for, or 0), alignments,
 * colours in library byte order (kTavoTransparentColor for none) and the angle in degrees. */
typedef struct TavoTextOptions {
    char fontName[32]; /* zero-terminated, at most 31 characters */
    int32_t size;
    int32_t bold;
    int32_t italic;
    int32_t underline;
    int32_t strikeout;
    int32_t horizontalAlignment; /* 0 left, 1 centre, 2 right */
    int32_t verticalAlignment;   /* 0 bottom, 1 top, 2 baseline */
    uint32_t foreColor;
    uint32_t backColor;
    double angle;
} TavoTextOptions;

/* The parameters of curve extraction. */
typedef struct Priv_CurveOptions {
    int32_t extractionMode; /* 0 normal, 1 uniform regions */
    int32_t threshold;
    int32_t filterSize; /* 0 fine, 1 normal */
    int32_t minLength;
    int32_t rowStepSize;
    int32_t columnStepSize;
    int32_t maxEndPointGap;
    int32_t onlyClosed;
    int32_t subPixelAccuracy;
} Priv_CurveOptions;

/* A library array: a counted run of equal-sized elements. It holds no pointer to itself, so a record
 * that contains one may be moved with memmove. Reach its fields only through the tavoPrivHandle...
 * functions. */
typedef struct TavoHandle {
    void* data;
    int32_t count;
    int32_t elementSize;
    int32_t capacityBytes;
    int32_t flags;
} TavoHandle;

/* A two-dimensional library array: rows of equal length, stored row after row. */
typedef struct Priv_Array2D {
    void* data;
    int32_t rows;
    int32_t columns;
    int32_t elementSize;
} Priv_Array2D;

/* A wrapper that holds a library-made two-dimensional array (tavoPrivArray2DInit, tavoPrivArray2DDispose). */
typedef struct Priv_Array2DWrapper {
    Priv_Array2D* array;
} Priv_Array2DWrapper;

/* What tavoGetImageInfo reports of an image. */
typedef struct TavoImageInfo {
    int32_t calibrationUnit; /* the simple calibration's unit, 0 when undefined */
    float xDistance;         /* the calibrated size of a pixel along x */
    float yDistance;         /* and along y */
    int32_t imageType;
    int32_t width;
    int32_t height;
    int32_t border;
    int32_t pixelsPerLine; /* the distance from one row to the next in pixels, border included */
    void* firstPixel;      /* the first pixel of the image (not of its border); null for an empty image */
} TavoImageInfo;

/* A structuring element of the morphology functions: width x height values (0 or 1), row after row.
 * Square mode takes the element as it stands; hexagonal mode shifts every odd row half a pixel to the
 * right, so that the neighbours of a pixel are its six nearest on a hexagonal grid. */
enum { kTavoProcessingSquare = 0, kTavoProcessingHexagonal = 1 };
typedef struct TavoStructuringElement {
    int32_t width;
    int32_t height;
    int32_t processingMode;
    int32_t* elements;
} TavoStructuringElement;

/* One range of the multiple threshold: pixels from minimum to maximum become newValue (replace 1) or
 * keep their value (replace 0). */
typedef struct TavoThresholdData {
    float minimum;
    float maximum;
    float newValue;
    int32_t replace;
} TavoThresholdData;

/* Options of tavoCannyEdgeFilter: the Gaussian's sigma, the low and high hysteresis thresholds as
 * fractions of the largest gradient (the larger of the two is the high one), and the smoothing window. */
typedef struct TavoCannyOptions {
    float sigma;
    float lowThreshold;
    float highThreshold;
    int32_t windowSize;
} TavoCannyOptions;

/* Options of tavoView3D. */
typedef struct TavoView3DOptions {
    int32_t subsample;     /* every subsample-th pixel of each row and column is drawn */
    int32_t maximumHeight; /* the height in pixels of the largest value */
    int32_t direction;     /* 0 north-west, 1 south-west, 2 south-east, 3 north-east */
    float alpha;           /* the angle of the x-axis, degrees */
    float beta;            /* the angle of the y-axis, degrees */
    int32_t border;        /* the margin around the drawing, pixels */
    int32_t background;    /* the value of the pixels that nothing covers */
    int32_t complexPlane;  /* for complex images: 0 real, 1 imaginary, 2 magnitude, 3 phase */
} TavoView3DOptions;

/* A range of plane values of tavoColorThreshold. */
typedef struct TavoColorRange {
    int32_t minimum;
    int32_t maximum;
} TavoColorRange;

/* Colour formats and planes of the colour functions. */
enum {
    kTavoColorRGB = 0,
    kTavoColorHSL = 1,
    kTavoColorHSV = 2,
    kTavoColorHSI = 3,
    kTavoColorCIELab = 4,
    kTavoColorCIEXYZ = 5
};

/* The white reference of CIE conversions: Z, Y, X. */
typedef struct TavoWhiteReference {
    double z;
    double y;
    double x;
} TavoWhiteReference;

#pragma pack(pop)

/* A colour of any format (tavoChangeColorSpace2): the byte formats use the four bytes, plane 1 in
 * byte 2, plane 2 in byte 1, plane 3 in byte 0; CIE L*a*b* and XYZ use the three doubles, plane 1 in
 * planes[2], plane 2 in planes[1], plane 3 in planes[0]. 25 bytes, packed to 1. */
#pragma pack(push, 1)
typedef struct TavoColorValue2 {
    union {
        uint8_t bytes[4];
        double planes[3];
    } value;
    uint8_t reserved;
} TavoColorValue2;
#pragma pack(pop)

/* A colour of a byte format (tavoChangeColorSpace): plane 1 in byte 2, plane 2 in byte 1, plane 3 in byte 0. */
typedef struct TavoColorValue {
    uint8_t bytes[4];
} TavoColorValue;

#if defined(__cplusplus) && defined(__i386__)
static_assert(sizeof(TavoHandle) == 20, "TavoHandle is 20 bytes in 32 bits");
static_assert(sizeof(Priv_Array2D) == 16, "Priv_Array2D is 16 bytes in 32 bits");
static_assert(sizeof(Priv_Array2DWrapper) == 4, "Priv_Array2DWrapper is 4 bytes in 32 bits");
static_assert(sizeof(TavoImageInfo) == 36, "TavoImageInfo is 36 bytes in 32 bits");
static_assert(sizeof(TavoStructuringElement) == 16, "TavoStructuringElement is 16 bytes in 32 bits");
#endif
#ifdef __cplusplus
static_assert(sizeof(TavoIntegerPoint) == 8 && sizeof(TavoRect) == 16 && sizeof(TavoPixelValue) == 8);
static_assert(sizeof(TavoPoint) == 8 && sizeof(TavoLine) == 16 && sizeof(TavoRectangle) == 16);
static_assert(sizeof(TavoRotatedRectangle) == 20 && sizeof(TavoAnnulus) == 24 && sizeof(TavoArc) == 24);
static_assert(sizeof(TavoRange) == 8 && sizeof(TavoCoordinateSystem) == 16 && sizeof(TavoRGBValue) == 4);
static_assert(sizeof(TavoThresholdData) == 16 && sizeof(TavoCannyOptions) == 16 && sizeof(TavoView3DOptions) == 32);
static_assert(sizeof(TavoColorRange) == 8 && sizeof(TavoWhiteReference) == 24 && sizeof(TavoColorValue2) == 25);
static_assert(sizeof(TavoColorValue) == 4);
static_assert(sizeof(TavoTextOptions) == 76 && sizeof(Priv_CurveOptions) == 36);
#endif

/* Display windows: how a grey image of more than 8 bits is reduced for display (policy 0 full dynamic
 * range, 1 right shifts, 2 a given range, 3 the central 90 percent of the histogram, 4 a given range of
 * percent), and what lies around the image (fill style 0 solid, 2 hatched, 3 the default pattern). */
typedef struct Priv_DisplayMapping {
    int32_t policy;
    float minimum;
    float maximum;
    int32_t shiftCount;
} Priv_DisplayMapping;

typedef struct Priv_ViewerBackgroundOptions {
    uint32_t fillColor;
    uint32_t backgroundColor;
    int32_t fillStyle;
    int32_t hatchStyle;
} Priv_ViewerBackgroundOptions;

#ifdef __cplusplus
static_assert(sizeof(Priv_DisplayMapping) == 16 && sizeof(Priv_ViewerBackgroundOptions) == 16);
#endif

#ifdef __cplusplus
}
#endif
