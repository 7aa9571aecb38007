/* Records of the image-file, flattening, overlay, drawing, AVI, clipboard, dialog and palette
 * functions of the vision library. */
#ifndef HVVISION_FILES_H
#define HVVISION_FILES_H

#include "hvvision/types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* File formats as the library numbers them. */
enum {
    kTavoFileBMP = 0,
    kTavoFileRKIF = 1,
    kTavoFileTIFF = 2,
    kTavoFileJPEG = 3,
    kTavoFilePNG = 4,
    kTavoFileJPEG2000 = 6
};

/* Error codes of the file functions. */
#define kTavoErrorFileNotFound ((int32_t)0xBFF60416)
#define kTavoErrorFileAlreadyOpen ((int32_t)0xBFF60415)
#define kTavoErrorFileOpen ((int32_t)0xBFF60418)
#define kTavoErrorFileAccessDenied ((int32_t)0xBFF60419)
#define kTavoErrorFileWrite ((int32_t)0xBFF6041D)
#define kTavoErrorFileFormat ((int32_t)0xBFF6041A)
#define kTavoErrorFileCorrupt ((int32_t)0xBFF6041F)
#define kTavoErrorFileOperation ((int32_t)0xBFF60420)
#define kTavoErrorFileTooLarge ((int32_t)0xBFF60465)
#define kTavoErrorFileOptionNotSupported ((int32_t)0xBFF60466)
#define kTavoErrorFileTypeNotSupported ((int32_t)0xBFF60421)
#define kTavoErrorPaletteSize ((int32_t)0xBFF604B8)
#define kTavoErrorFlattenedData ((int32_t)0xBFF60468)
#define kTavoErrorNoOverlaySupport ((int32_t)0xBFF60469)
#define kTavoErrorAVISessionOpen ((int32_t)0xBFF605C6)
#define kTavoErrorCustomDataShort ((int32_t)0xBFF605C7)
#define kTavoErrorCustomDataNewer ((int32_t)0xBFF605B3)
#define kTavoErrorAVISession ((int32_t)0xBFF605C8)
#define kTavoErrorAVIFrame ((int32_t)0xBFF605C9)
#define kTavoErrorAVIFilter ((int32_t)0xBFF605CA)
#define kTavoErrorAVIData ((int32_t)0xBFF605CB)
#define kTavoErrorClipboard ((int32_t)0xBFF605CC)
#define kTavoErrorDialog ((int32_t)0xBFF605CD)

#pragma pack(push, 4)

/* TIFF writing: first (always 20), rows per strip (0: the whole image in one strip), photometric
 * interpretation of grey images (0 white is zero, 1 black is zero), fourth (always 1), compression
 * (0 none, 1 JPEG, 2 run length (PackBits), 3 Zip (Deflate)). */
typedef struct Priv_TIFFFileOptions {
    int32_t first;
    int32_t rowsPerStrip;
    int32_t photometric;
    int32_t fourth;
    int32_t compressionMethod;
} Priv_TIFFFileOptions;

/* JPEG2000 writing: wavelet (0 integer 5-3 reversible, 1 floating-point 9-7 irreversible), the
 * multi-component transform of colour images (0 or 1), the largest number of decomposition levels
 * and the quantization step size (0: derived from the compression ratio). */
typedef struct Priv_JPEG2000FileAdvancedOptions {
    int32_t waveletMode;
    int32_t useMultiComponentTransform;
    int32_t maximumWaveletTransformLevel;
    float quantizationStepSize;
} Priv_JPEG2000FileAdvancedOptions;

/* An arc of an overlay: the rectangle of the oval it lies on and its angles in degrees,
 * counter-clockwise as seen on screen. */
typedef struct Priv_OverlayArcInfo {
    TavoRect rectangle;
    double startAngle;
    double endAngle;
} Priv_OverlayArcInfo;

/* What tavoGetAVIInfo reports of a session. */
typedef struct TavoAVIInfo {
    int32_t width;
    int32_t height;
    int32_t imageType;
    int32_t numberOfFrames;
    int32_t framesPerSecond;
    const char* filterName; /* the library's, valid while the session is open */
    int32_t hasData;
    int32_t maxDataSize;
} TavoAVIInfo;

#pragma pack(pop)

#ifdef __cplusplus
}
#endif

#endif
