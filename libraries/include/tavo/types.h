/* Types and constants of the acquisition driver tavo.dll, a simulated frame grabber.
 *
 * This header, functions.h and errors.h are the whole contract between the driver and its callers.
 * Every function returns a 32-bit status: 0 success, negative an error (0xBFF6xxxx), positive a warning
 * (0x3FF6xxxx); errors.h lists them with their texts. Interfaces, sessions, buffer lists and pulses are
 * 32-bit ids, 0 meaning none. Values that carry addresses are pointer-sized. All functions and callbacks
 * use the C calling convention. */
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define TV_CALL __cdecl

typedef uint32_t TavoInterfaceId;
typedef uint32_t TavoSessionId;
typedef uint32_t TavoBufferListId;
typedef uint32_t TavoPulseId;

/* A signal wait's callback, called on a driver thread each time the signal occurs (status 0) or the wait
 * fails; a nonzero result waits again. The second form receives the signal as (type, number). */
typedef uint32_t(TV_CALL* TavoSignalCallback)(TavoSessionId session, int32_t status, uint32_t signal, void* userData);
typedef uint32_t(TV_CALL* TavoSignalCallback2)(TavoSessionId session, int32_t status, uint32_t signalType,
                                               uint32_t signalNumber, void* userData);

/* Attributes (imgGetAttribute, imgSetAttribute). Integer attributes are read as 32-bit values and set by
 * value; double attributes are read as doubles and set by the double's address. An attribute answers on
 * an interface and on its sessions alike; a session starts with its interface's values. */
enum {
    kTavoAttrBoardType = 0x3FF60001,         /* board type, one decimal digit per four bits (read only) */
    kTavoAttrColorBoard = 0x3FF60003,        /* 1 for a board with a colour decoder (read only) */
    kTavoAttrOnboardMemory = 0x3FF60004,     /* 1 when the board has acquisition memory (read only) */
    kTavoAttrOnboardMemorySize = 0x3FF60005, /* bytes (read only) */
    kTavoAttrChannel = 0x3FF60006,           /* camera input, 0 .. inputs - 1 */
    kTavoAttrFrameField = 0x3FF60007,        /* kTavoFieldMode or kTavoFrameMode */
    kTavoAttrLookupTable = 0x3FF6000B,       /* kTavoLutNormal .. kTavoLutInverseBinary */
    kTavoAttrExternalLines = 0x3FF60012,     /* number of external trigger lines (read only) */
    kTavoAttrBusLines = 0x3FF60013,          /* number of trigger-bus lines (read only) */
    kTavoAttrBusLinesInUse = 0x3FF60014,     /* bus lines configured by this session (read only) */
    kTavoAttrBitsPerPixel = 0x3FF60066,      /* of the camera: 8, 10 or 32 for colour (read only) */
    kTavoAttrWindowLeft = 0x3FF60068,        /* acquisition window on the camera's image (read only) */
    kTavoAttrWindowTop = 0x3FF60069,
    kTavoAttrWindowWidth = 0x3FF6006A,
    kTavoAttrWindowHeight = 0x3FF6006B,    /* halved in field mode */
    kTavoAttrHorizontalScale = 0x3FF60072, /* 0 (none), 2, 4 or 8: averages that many columns */
    kTavoAttrVerticalScale = 0x3FF60073,   /* 0 (none), 2, 4 or 8: averages that many rows */
    kTavoAttrAcquiring = 0x3FF60074,       /* 1 while an acquisition runs (read only) */
    kTavoAttrStartField = 0x3FF60075,      /* field mode: 0 even, 1 odd field first */
    kTavoAttrFrameCount = 0x3FF60076,      /* frames written since the acquisition started (read only) */
    kTavoAttrLastValidBuffer = 0x3FF60077, /* list index of the last buffer written, -1 none (read only) */
    kTavoAttrFrameTimeout = 0x3FF6007D,    /* milliseconds a synchronous call waits for a frame */
    kTavoAttrLostFrames = 0x3FF60088,      /* frames that found their buffer held (read only) */
    kTavoAttrAverageCount = 0x3FF60095,    /* snap colour: frames averaged, 0 .. 128 (0 and 1: none) */
    kTavoAttrSoftwareChromaFilter = 0x3FF60096,
    kTavoAttrNtscSetupEnable = 0x3FF60097,
    kTavoAttrNtscSetupValue = 0x3FF60098, /* double, IRE */
    kTavoAttrBrightness = 0x3FF60099,     /* double, grey levels added */
    kTavoAttrContrast = 0x3FF6009A,       /* double, gain about mid grey */
    kTavoAttrSaturation = 0x3FF6009B,     /* double, gain of the colour difference */
    kTavoAttrGain = 0x3FF600A3,           /* snap colour: 0 (x1.00), 1 (x1.33), 2 (x2.00) */
    kTavoAttrSnapColorMode = 0x3FF600AD,  /* kTavoSnapColorDisabled, ...RGB, ...Composite */
    kTavoAttrImageRep = 0x3FF600AE,       /* kTavoRep... */
    kTavoAttrHueOffset = 0x3FF600B5,      /* double, degrees */
    kTavoAttrLastValidFrame = 0x3FF600BA, /* number of the last frame written, -1 none (read only) */
    kTavoAttrClockFrequency = 0x3FF600BB, /* pixel clock, Hz (read only) */
    kTavoAttrBlackReference = 0x3FF600BC, /* double, volts: the level digitised as 0 */
    kTavoAttrWhiteReference = 0x3FF600BD, /* double, volts: the level digitised as full scale */
    kTavoAttrSnapBlackReference = 0x3FF600BE,
    kTavoAttrSnapWhiteReference = 0x3FF600BF,
    kTavoAttrSerialNumber = 0x3FF600C0, /* (read only) */
    kTavoAttrRowPixels = 0x3FF600C1,    /* stride of the buffers, in pixels (at least the region's width) */
    kTavoAttrAcquireField = 0x3FF600C2, /* field mode: 0 even fields, 1 odd fields, 2 both in turn */
    kTavoAttrVariableHeight = 0x3FF600C4,
    kTavoAttrLumaBandwidth = 0x3FF600C7, /* 0 full .. 3 low */
    kTavoAttrChromaTrap = 0x3FF600C8,
    kTavoAttrLumaComb = 0x3FF600C9, /* 0 .. 2 */
    kTavoAttrPeaking = 0x3FF600CA,
    kTavoAttrChromaProcess = 0x3FF600CC,   /* 0 .. 2 */
    kTavoAttrChromaBandwidth = 0x3FF600CD, /* 0 high, 1 low */
    kTavoAttrChromaComb = 0x3FF600CE,      /* 0 .. 2 */
    kTavoAttrChromaPhase = 0x3FF600CF,     /* double, degrees */
    kTavoAttrRgbCoring = 0x3FF600D0,       /* 0 .. 3 */
    kTavoAttrHslCoring = 0x3FF600D1,       /* saturation at or below which hue is replaced */
    kTavoAttrHueReplaceValue = 0x3FF600D2,
    kTavoAttrCalibrationTime = 0x3FF600D7, /* seconds since 1 January 1970, 0 never (read only) */
    kTavoAttrRegionWidth = 0x3FF601A6,     /* of the configured region (read only) */
    kTavoAttrRegionHeight = 0x3FF601A7,
    kTavoAttrIsolatedInputs = 0x3FF601A8,     /* (read only) */
    kTavoAttrIsolatedOutputs = 0x3FF601A9,    /* (read only) */
    kTavoAttrCaptureStopBuffers = 0x3FF601AA, /* buffers still written after a stop trigger */
    kTavoAttrExternalFilter = 0x3FF601AB,
    kTavoAttrBusFilter = 0x3FF601AC,
    kTavoAttrPortCount = 0x3FF601AD,             /* (read only) */
    kTavoAttrPort = 0x3FF601AE,                  /* port of this interface (read only) */
    kTavoAttrEncoderPhaseAPolarity = 0x3FF601AF, /* 0 active high, 1 active low */
    kTavoAttrEncoderPhaseBPolarity = 0x3FF601B0,
    kTavoAttrEncoderFilter = 0x3FF601B1,
    kTavoAttrEncoderDivideFactor = 0x3FF601B2, /* 1 .. 65535 */
    kTavoAttrEncoderPosition = 0x3FF601B3,     /* signed counts (read only) */
    kTavoAttrPixelFormat = 0x3FF603E8,         /* kTavoPixelFormat... (read only) */
    kTavoAttrLvdsConnector = 0x3FF603F4,       /* (read only) */
    kTavoAttrShieldHeldBuffer = 0x3FF603F6,    /* 1: a held buffer is never written (default) */
    kTavoAttrSignalIo = 0x3FF603FD,            /* 1 when the board has signal lines (read only) */
    kTavoAttrFieldCapable = 0x3FF6040C         /* 1 when field mode is available (read only) */
};

/* Whether an attribute is read and set as a double; every other attribute is a 32-bit integer. A caller
 * checks this before it passes an integer, or the address of a 32-bit value, for an attribute. */
static inline int TavoAttributeIsDouble(uint32_t attribute) {
    switch (attribute) {
        case kTavoAttrNtscSetupValue:
        case kTavoAttrBrightness:
        case kTavoAttrContrast:
        case kTavoAttrSaturation:
        case kTavoAttrHueOffset:
        case kTavoAttrBlackReference:
        case kTavoAttrWhiteReference:
        case kTavoAttrSnapBlackReference:
        case kTavoAttrSnapWhiteReference:
        case kTavoAttrChromaPhase:
            return 1;
        default:
            return 0;
    }
}

/* Buffer list items (imgSetBufferElement, imgGetBufferElement), read and written as pointer-sized values. */
enum {
    kTavoItemAddress = 0x3FF6007E,
    kTavoItemCommand = 0x3FF6007F,
    kTavoItemSkipCount = 0x3FF60080, /* frames skipped before this buffer is written */
    kTavoItemSize = 0x3FF60082,      /* bytes */
    kTavoItemChannel = 0x3FF600BC,
    kTavoItemLines = 0x3FF60400 /* lines written by the last frame (read only) */
};

/* Buffer commands: what follows a buffer. */
enum { kTavoCommandNext = 1, kTavoCommandLoop = 2, kTavoCommandStop = 8 };

enum { kTavoFieldMode = 0, kTavoFrameMode = 1 };
enum { kTavoSnapColorDisabled = 0, kTavoSnapColorRGB = 1, kTavoSnapColorComposite = 2 };
enum { kTavoPixelFormatMono = 0, kTavoPixelFormatRGB32 = 6 };
enum {
    kTavoLutNormal = 0,
    kTavoLutInverse = 1,
    kTavoLutLog = 2,
    kTavoLutInverseLog = 3,
    kTavoLutBinary = 4,
    kTavoLutInverseBinary = 5
};
/* User lookup tables (imgSessionSetUserLUT8bit / 16bit): which table. A session's tables apply in this
 * order: the default table to every pixel value, then a plane table to its colour plane. */
enum {
    kTavoUserLutDefault = 0x10,
    kTavoUserLutRed = 0x20,
    kTavoUserLutGreen = 0x40,
    kTavoUserLutBlue = 0x80,
    kTavoUserLutTap0 = 0x100,
    kTavoUserLutTap1 = 0x200,
    kTavoUserLutTap2 = 0x400,
    kTavoUserLutTap3 = 0x800
};

/* Image representations: the pixels written into the buffers. */
enum {
    kTavoRepRGB32 = 0, /* 4 bytes: blue, green, red, 0 */
    kTavoRepRed8 = 1,
    kTavoRepGreen8 = 2,
    kTavoRepBlue8 = 3,
    kTavoRepLum8 = 4, /* (max + min) / 2 of red, green and blue */
    kTavoRepHue8 = 5, /* 0 .. 255 for 0 .. 360 degrees */
    kTavoRepSat8 = 6,
    kTavoRepInt8 = 7,  /* (red + green + blue) / 3 */
    kTavoRepLum16 = 8, /* 16-bit forms: the same quantities on 0 .. 65535 */
    kTavoRepHue16 = 9,
    kTavoRepSat16 = 10,
    kTavoRepInt16 = 11,
    kTavoRepHSL32 = 15, /* 4 bytes: luminance, saturation, hue, 0 */
    kTavoRepHSI32 = 16, /* 4 bytes: intensity, saturation, hue, 0 */
    kTavoRepNone = 17,  /* the camera's own pixels: 8 or 16 bits mono, RGB32 colour */
    kTavoRepMono10 = 18 /* 16 bits holding 0 .. 1023 */
};

/* Signal lines, as (type, number) in the second generation of functions, and their kinds. */
enum {
    kTavoLineExternal = 0,
    kTavoLineBus = 1,
    kTavoLineIsolatedIn = 2,
    kTavoLineIsolatedOut = 3,
    kTavoLineStatus = 4, /* number: kTavoStatus... */
    kTavoLineScaledEncoder = 5,
    kTavoLineImmediate = 6
};
enum {
    kTavoStatusAcquisitionDone = 0,
    kTavoStatusFrameStart = 1,
    kTavoStatusFrameDone = 2,
    kTavoStatusBufferComplete = 3,
    kTavoStatusAcquisitionInProgress = 4
};
/* Signal ids of the first generation: lines and events in one number. */
enum {
    kTavoSignalExternal0 = 0, /* external lines 0-3: 0-3 */
    kTavoSignalBus0 = 4,      /* bus lines 0-3: 4-7, 4-6: 12-14 */
    kTavoSignalAcquisitionDone = 8,
    kTavoSignalFrameStart = 9,
    kTavoSignalFrameDone = 10,
    kTavoSignalBufferComplete = 11,
    kTavoSignalBus4 = 12,
    kTavoSignalAcquisitionInProgress = 15,
    kTavoSignalImmediate = 16,
    kTavoSignalExternal4 = 32, /* further external lines: 32 + (n - 4) */
    kTavoSignalIsolatedIn0 = 48,
    kTavoSignalIsolatedOut0 = 56,
    kTavoSignalScaledEncoder = 64,
    kTavoSignalNone = 0xFFFFFFFF
};
/* Line kinds and signal sources as the module numbers them (imgMap... functions). */
enum { kTavoKindExternal = 0, kTavoKindBus = 1, kTavoKindIsolatedIn = 2, kTavoKindIsolatedOut = 3 };
enum {
    kTavoSourceAcquisitionDone = 0,
    kTavoSourceFrameStart = 1,
    kTavoSourceFrameDone = 2,
    kTavoSourceBufferComplete = 3,
    kTavoSourceAcquisitionInProgress = 4,
    kTavoSourceImmediate = 5,
    kTavoSourceExternalLine = 6,
    kTavoSourceBusLine = 7,
    kTavoSourceIsolatedInLine = 8
};
enum { kTavoActiveHigh = 0, kTavoActiveLow = 1 };

/* Trigger actions (imgSessionTriggerConfigure). */
enum {
    kTavoTriggerNone = 0,
    kTavoTriggerStart = 1,     /* the acquisition starts at the trigger */
    kTavoTriggerRetrigger = 2, /* each pass over the buffer list starts at a trigger */
    kTavoTriggerEachBuffer = 3,
    kTavoTriggerStop = 4 /* kTavoAttrCaptureStopBuffers more buffers, then the acquisition ends */
};
/* Drive actions (imgSessionTriggerDrive): what the line shows. */
enum {
    kTavoDriveDisabled = 0,
    kTavoDriveAcquisitionInProgress = 1,
    kTavoDriveAcquisitionDone = 2,
    kTavoDrivePixelClock = 3, /* the clocks toggle: pixel clock and line sync at each frame, */
    kTavoDriveUnasserted = 4,
    kTavoDriveAsserted = 5,
    kTavoDriveHsync = 6,
    kTavoDriveVsync = 7,
    kTavoDriveFrameStart = 8,    /* asserted from a frame's start to its end */
    kTavoDriveFrameDone = 9,     /* asserted from a frame's end to the next start */
    kTavoDriveScaledEncoder = 10 /* toggles at every scaled encoder count */
};

/* Pulses (imgPulseRate, imgPulseCreate). */
enum { kTavoTimebaseMicroseconds = 1, kTavoTimebaseMilliseconds = 2, kTavoTimebaseScaledEncoder = 4 };
enum { kTavoPulseTrain = 1, kTavoPulseSingle = 2, kTavoPulseSingleRearm = 3 };

/* Execution states (hvtavouChangeExecutionState). */
enum { kTavoStateStopTriggers = 16, kTavoStateStopPulses = 256 };

/* imgSessionExamineBuffer: the last buffer written. */
enum { kTavoLastBuffer = 0xFFFFFFFF };

/* Simulator test hooks. */
enum { kTavoTimingFreeRunning = 0, kTavoTimingStepped = 1, kTavoTimingStalled = 2 };

/* The board maker's PCI vendor id: the low 16 bits of every board's PCI id (imgGetBoardPCIID). */
enum { kTavoPciVendor = 0x1A7B };

#ifdef __cplusplus
}
#endif
