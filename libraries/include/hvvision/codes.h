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

#ifdef __cplusplus
}
#endif

#endif
