/* Records of the code readers of the vision library. */
#ifndef HVVISION_CODES_H
#define HVVISION_CODES_H

#include "hvvision/types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Barcode types, one bit each; a reader may be asked for several. */
enum {
    kTavoBarcodeCodabar = 1,
    kTavoBarcodeCode39 = 2,
    kTavoBarcodeCode93 = 4,
    kTavoBarcodeCode128 = 8,
    kTavoBarcodeEAN8 = 16,
    kTavoBarcodeEAN13 = 32,
    kTavoBarcode2Of5 = 64,
    kTavoBarcodeMSI = 128,
    kTavoBarcodeUPCA = 256,
    kTavoBarcodePharmacode = 512,
    kTavoBarcodeRSSLimited = 1024
};

#pragma pack(push, 2)

/* One barcode read. */
typedef struct Priv_BarcodeReport {
    TavoHandle text;       /* in place: the characters, element size 1, no terminating zero */
    char outputCharacter1; /* the start character of a code that has one, else '0' */
    char outputCharacter2; /* the stop character of a code that has one, else '0' */
    double confidence;     /* 0 to 1000: the share of the scan lines that read the same */
    int32_t type;          /* kTavoBarcode... */
} Priv_BarcodeReport;

#pragma pack(pop)

/* Two-dimensional codes. */
enum { kTavoCode2DPDF417 = 1, kTavoCode2DDataMatrix = 2 };
enum { kTavoBarcode2DTypePDF417 = 0, kTavoBarcode2DTypeDataMatrixECC200 = 6 };
enum { kTavoAutoDetect = -2 };
enum { kTavoDataMatrixECC200 = 200, kTavoDataMatrixECC000To140 = 190 };
enum { kTavoDataMatrixGradingNone = 0, kTavoDataMatrixGradingAIM = 1 };
/* What a DataMatrix read reports that it did. */
enum { kTavoDataMatrixCellFillLow = 0, kTavoDataMatrixCellFillNormal = 1 };
enum { kTavoDataMatrixDemodulationHistogram = 0 };
enum { kTavoDataMatrixCellSample3x3 = 3 };
enum { kTavoDataMatrixCellFilterAverage = 0 };
/* The data that a read with grading keeps with the image for the grading that follows. */
enum { kTavoVisionInfoCodeGrading = 128 };
/* A symbol kind that this library has no decoder for. */
#define kTavoErrorCodeTypeNotSupported ((int32_t)0xBFF605D0)
/* Grading an image that no read with grading prepared. */
#define kTavoErrorNoGradingData ((int32_t)0xBFF605D1)

typedef struct Priv_DataMatrixDescriptionOptions {
    float aspectRatio; /* width over height in pixels; 0: any */
    int32_t rows;      /* cells; 0: any */
    int32_t columns;
    int32_t rectangle; /* a rectangular code, else a square one */
    int32_t ecc;       /* 200, or -2 for any that can be read */
    int32_t polarity;  /* 0 dark on bright, 1 bright on dark, -2 either */
    int32_t cellFill;
    float minBorderIntegrity; /* percent */
    int32_t mirrorMode;       /* 0 normal, 1 mirrored, -2 either */
} Priv_DataMatrixDescriptionOptions;

typedef struct Priv_DataMatrixSearchOptions {
    int32_t rotationMode; /* 0 any; 1..4 near 0, 90, 180 or 270 degrees */
    int32_t skipLocation; /* the code fills the image */
    int32_t edgeThreshold;
    int32_t demodulationMode;
    int32_t cellSampleSize;
    int32_t cellFilterMode;
    int32_t skewDegreesAllowed; /* how far the corner of the finder may be from a right angle */
    int32_t maxIterations;
    int32_t initialSearchVectorWidth;
} Priv_DataMatrixSearchOptions;

typedef struct Priv_DataMatrixSizeOptions {
    int32_t minSize; /* side of the code in pixels; 0: any */
    int32_t maxSize;
    int32_t quietZoneWidth;
} Priv_DataMatrixSizeOptions;

typedef struct Priv_DataMatrixOptions {
    int32_t searchMode; /* 0 several codes, 1 and 2 the first; -1 several */
    int32_t contrast;   /* 0 either, 1 dark on bright, 2 bright on dark */
    int32_t cellShape;
    int32_t barcodeShape; /* 0 square, 1 rectangular */
    int32_t subtype;      /* 0 all, 1 ECC 000 to 140, 2 ECC 200 */
} Priv_DataMatrixOptions;

typedef struct Priv_DataMatrixReport {
    int32_t found;
    int32_t binary;
    TavoHandle data;            /* in place, element size 1 */
    TavoHandle* boundingPoints; /* TavoPoint: the four corners */
    int32_t numErrorsCorrected; /* codewords that error correction mended */
    int32_t numErasuresCorrected;
    float aspectRatio;
    int32_t rows;
    int32_t columns;
    int32_t ecc;
    int32_t polarity;
    int32_t cellFill;
    float borderIntegrity;
    int32_t mirrored;
    int32_t minEdgeStrength;
    int32_t demodulationMode;
    int32_t cellSampleSize;
    int32_t cellFilterMode;
    int32_t iterations;
} Priv_DataMatrixReport;

typedef struct Priv_AIMGradeReport {
    int32_t overallGrade; /* 0 F to 4 A: the lowest of the others */
    int32_t decodingGrade;
    int32_t symbolContrastGrade;
    float symbolContrast;
    int32_t printGrowthGrade;
    float printGrowth;
    int32_t axialNonuniformityGrade;
    float axialNonuniformity;
    int32_t unusedErrorCorrectionGrade;
    float unusedErrorCorrection;
} Priv_AIMGradeReport;

/* QR codes: model types, the stream modes of data tokens, and the demodulation, cell sampling and
 * cell filtering that a read reports. */
enum { kTavoQRModelAutoDetect = 0, kTavoQRModelMicro = 1, kTavoQRModel1 = 2, kTavoQRModel2 = 3 };
enum {
    kTavoQRModeNumeric = 0,
    kTavoQRModeAlphanumeric = 1,
    kTavoQRModeBytes = 2,
    kTavoQRModeEAN128Token = 3, /* an FNC1 mark; its mode data is the application indicator, if any */
    kTavoQRModeEAN128Data = 4,  /* data under FNC1; its mode data is the segment's own mode */
    kTavoQRModeECI = 5,         /* its mode data is the ECI designator */
    kTavoQRModeKanji = 6        /* the data as Shift JIS */
};
enum { kTavoQRDemodulationHistogram = 0, kTavoQRDemodulationLocalContrast = 1 };
enum { kTavoQRCellSample3x3 = 3 };
enum { kTavoQRCellFilterAverage = 0 };

typedef struct Priv_QRDescriptionOptions {
    int32_t dimensions; /* cells a side; 0: any */
    int32_t polarity;
    int32_t mirrorMode;
    int32_t modelType; /* 0 any, 1 Micro, 2 Model 1, 3 Model 2 */
} Priv_QRDescriptionOptions;

typedef struct Priv_QRSizeOptions {
    int32_t minSize; /* cell size in pixels */
    int32_t maxSize;
} Priv_QRSizeOptions;

typedef struct Priv_QRSearchOptions {
    int32_t rotationMode;
    int32_t skipLocation;
    int32_t edgeThreshold;
    int32_t demodulationMode;
    int32_t cellSampleSize;
    int32_t cellFilterMode;
    int32_t skewDegreesAllowed;
} Priv_QRSearchOptions;

typedef struct Priv_QRCodeReport {
    int32_t found;
    TavoHandle data;
    TavoHandle* boundingPoints;
    int32_t numErrorsCorrected;
    int32_t dimensions;
    int32_t version;
    int32_t modelType;
    int32_t streamMode;
    int32_t polarity;
    int32_t mirrored;
    int32_t appendStreamPosition;
    int32_t appendStreamSize;
    int32_t firstEAN128ApplicationID;
    int32_t firstECILanguageID;
    int32_t appendStreamID;
    int32_t minEdgeStrength;
    int32_t demodulationMode;
    int32_t cellSampleSize;
    int32_t cellFilterMode;
} Priv_QRCodeReport;

/* One data token of a QR code. */
typedef struct Priv_QRDataToken {
    int32_t streamMode;
    int32_t modeData;
    TavoHandle data;
} Priv_QRDataToken;

#pragma pack(push, 1)
/* One code of the older reader. */
typedef struct Priv_Barcode2DReport {
    int32_t type; /* kTavoBarcode2DType... */
    uint8_t binary;
    TavoHandle data;
    TavoHandle* boundingPoints;
    int32_t numErrorsCorrected;
    int32_t numErasuresCorrected;
    int32_t rows;
    int32_t columns;
} Priv_Barcode2DReport;
#pragma pack(pop)

#ifdef __cplusplus
}
#endif

#endif
