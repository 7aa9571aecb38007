/* The one list of the acquisition driver's functions. It has no include guard: define
 *     TV_FUNCTION(kind, name, parameters, arguments)
 * and TV_DRIVER and TV_TEST, include this file, and undefine them. From it come the driver's export table
 * (tavo.def), its prototypes (tavo.h) and, in the module, each lazily bound pointer and its failure stubs.
 *
 *   kind   TV_DRIVER (the driver's interface) or TV_TEST (hooks of the simulated board for tests)
 *
 * Every function returns a status (types.h, errors.h). Outputs are written only on success. Text buffers
 * are the caller's: names 256 bytes, board names 520, error texts 256. */

/* Interfaces and sessions. Several opens of one board are allowed; each open has its own settings. */
TV_FUNCTION(TV_DRIVER, imgInterfaceQueryNames, (uint32_t index, char* name), (index, name))
TV_FUNCTION(TV_DRIVER, imgInterfaceOpen, (const char* name, TavoInterfaceId* interfaceId), (name, interfaceId))
/* Restores this interface's settings to the board's defaults; sessions and other opens are left alone. */
TV_FUNCTION(TV_DRIVER, imgInterfaceReset, (TavoInterfaceId interfaceId), (interfaceId))
TV_FUNCTION(TV_DRIVER, imgSessionOpen, (TavoInterfaceId interfaceId, TavoSessionId* session), (interfaceId, session))
/* Closes an interface (with its sessions), a session (ending its acquisition and waits first), a buffer
 * list or a pulse. */
TV_FUNCTION(TV_DRIVER, imgClose, (uint32_t id, uint32_t freeResources), (id, freeResources))
TV_FUNCTION(TV_DRIVER, imgGetAttribute, (uint32_t id, uint32_t attribute, void* value), (id, attribute, value))
TV_FUNCTION(TV_DRIVER, imgSetAttribute, (uint32_t id, uint32_t attribute, uintptr_t value), (id, attribute, value))
TV_FUNCTION(TV_DRIVER, imgGetCameraAttributeString,
            (TavoSessionId session, const char* name, char* value, uint32_t size), (session, name, value, size))
TV_FUNCTION(TV_DRIVER, imgSetCameraAttributeString, (TavoSessionId session, const char* name, const char* value),
            (session, name, value))
/* The board with that serial number: its PCI id (device << 16 | vendor), revision and model name. */
TV_FUNCTION(TV_DRIVER, imgGetBoardPCIID, (uint32_t serialNumber, uint32_t* pciId), (serialNumber, pciId))
TV_FUNCTION(TV_DRIVER, imgGetBoardRevision, (uint32_t serialNumber, uint32_t* revision), (serialNumber, revision))
TV_FUNCTION(TV_DRIVER, hvtavouGetBoardName, (uint32_t serialNumber, char* name), (serialNumber, name))
TV_FUNCTION(TV_DRIVER, imgShowError, (int32_t status, char* text), (status, text))
/* The calling thread's last failing status, which is then cleared (0 when none). */
TV_FUNCTION(TV_DRIVER, hvtavouGetLastError, (int32_t * status), (status))
/* kTavoStateStopTriggers clears the session's triggers and drives, kTavoStateStopPulses stops its pulses. */
TV_FUNCTION(TV_DRIVER, hvtavouChangeExecutionState, (TavoSessionId session, uint32_t state), (session, state))

/* Buffer lists. A list is configured into a session; while it is, or while it is locked, its elements
 * cannot change and it cannot be disposed of. */
TV_FUNCTION(TV_DRIVER, imgCreateBufList, (uint32_t count, TavoBufferListId* list), (count, list))
TV_FUNCTION(TV_DRIVER, imgDisposeBufList, (TavoBufferListId list, uint32_t freeResources), (list, freeResources))
TV_FUNCTION(TV_DRIVER, imgSetBufferElement, (TavoBufferListId list, uint32_t index, uint32_t item, uintptr_t value),
            (list, index, item, value))
TV_FUNCTION(TV_DRIVER, imgGetBufferElement, (TavoBufferListId list, uint32_t index, uint32_t item, uintptr_t* value),
            (list, index, item, value))
TV_FUNCTION(TV_DRIVER, imgMemLock, (TavoBufferListId list), (list))
TV_FUNCTION(TV_DRIVER, imgMemUnlock, (TavoBufferListId list), (list))
/* Checks every buffer against the region at the row pitch (kTavoAttrRowPixels) and takes the list. */
TV_FUNCTION(TV_DRIVER, imgSessionConfigure, (TavoSessionId session, TavoBufferListId list), (session, list))
TV_FUNCTION(TV_DRIVER, imgSessionConfigureROI,
            (TavoSessionId session, uint32_t top, uint32_t left, uint32_t height, uint32_t width),
            (session, top, left, height, width))
TV_FUNCTION(TV_DRIVER, imgSessionGetROI,
            (TavoSessionId session, uint32_t* top, uint32_t* left, uint32_t* height, uint32_t* width),
            (session, top, left, height, width))

/* Acquisition. Frames come from a thread of the session; a frame is counted once its pixels are written.
 * Synchronous calls wait for each frame up to the frame timeout. */
/* asynchronous 0: one pass over the list, then return; 1: start and return. callback is reserved (0). */
TV_FUNCTION(TV_DRIVER, imgSessionAcquire, (TavoSessionId session, uint32_t asynchronous, uintptr_t callback),
            (session, asynchronous, callback))
/* One frame into *address at the row pitch; a null *address gets a buffer of the session's own. */
TV_FUNCTION(TV_DRIVER, imgSnap, (TavoSessionId session, void** address), (session, address))
/* Ends the acquisition at once (the frame being written is finished first); bufferNumber receives the
 * number of the last frame written (0xFFFFFFFF none). */
TV_FUNCTION(TV_DRIVER, imgSessionAbort, (TavoSessionId session, uint32_t* bufferNumber), (session, bufferNumber))
/* Ends the acquisition after the frame being written. */
TV_FUNCTION(TV_DRIVER, imgSessionEndAcquisition, (TavoSessionId session), (session))
/* Holds the buffer of frame `frame` (kTavoLastBuffer: the last one), waiting up to the frame timeout for it;
 * a held buffer is not written until it is released. bufferNumber receives the frame number held. */
TV_FUNCTION(TV_DRIVER, imgSessionExamineBuffer,
            (TavoSessionId session, uint32_t frame, uint32_t* bufferNumber, uintptr_t* address),
            (session, frame, bufferNumber, address))
TV_FUNCTION(TV_DRIVER, imgSessionReleaseBuffer, (TavoSessionId session), (session))
/* Writes an image laid out as the session's region at its row pitch as a BMP file. */
TV_FUNCTION(TV_DRIVER, imgSessionSaveBufferEx, (TavoSessionId session, const void* buffer, const char* fileName),
            (session, buffer, fileName))
/* Draws width x height pixels of an 8-bit (flags 0) or 32-bit (flags 4) buffer, rows of width pixels, into a
 * window at (x, y). */
TV_FUNCTION(TV_DRIVER, imgPlot,
            (uintptr_t window, const void* buffer, uint32_t left, uint32_t top, uint32_t width, uint32_t height,
             uint32_t x, uint32_t y, uint32_t flags),
            (window, buffer, left, top, width, height, x, y, flags))
/* A user table: 256 entries (8-bit), or 2^bits entries for a camera of more than 8 bits (16-bit). */
TV_FUNCTION(TV_DRIVER, imgSessionSetUserLUT8bit, (TavoSessionId session, uint32_t table, const uint8_t* entries),
            (session, table, entries))
TV_FUNCTION(TV_DRIVER, imgSessionSetUserLUT16bit, (TavoSessionId session, uint32_t table, const uint16_t* entries),
            (session, table, entries))

/* Signal lines: first-generation ids and (type, number) pairs (types.h). */
TV_FUNCTION(TV_DRIVER, imgSessionTriggerConfigure,
            (TavoSessionId session, uint32_t line, uint32_t polarity, uint32_t timeout, uint32_t action),
            (session, line, polarity, timeout, action))
TV_FUNCTION(TV_DRIVER, imgSessionTriggerConfigure2,
            (TavoSessionId session, uint32_t type, uint32_t number, uint32_t polarity, uint32_t timeout,
             uint32_t action),
            (session, type, number, polarity, timeout, action))
/* Every line of a frame waits for a trigger, `skip` triggers being skipped before each. */
TV_FUNCTION(TV_DRIVER, imgSessionLineTrigSource,
            (TavoSessionId session, uint32_t line, uint32_t polarity, uint32_t skip), (session, line, polarity, skip))
TV_FUNCTION(TV_DRIVER, imgSessionLineTrigSource2,
            (TavoSessionId session, uint32_t type, uint32_t number, uint32_t polarity, uint32_t skip),
            (session, type, number, polarity, skip))
TV_FUNCTION(TV_DRIVER, imgSessionTriggerDrive,
            (TavoSessionId session, uint32_t line, uint32_t polarity, uint32_t action),
            (session, line, polarity, action))
TV_FUNCTION(TV_DRIVER, imgSessionTriggerDrive2,
            (TavoSessionId session, uint32_t type, uint32_t number, uint32_t polarity, uint32_t action),
            (session, type, number, polarity, action))
/* The destination line shows the source line's level. */
TV_FUNCTION(TV_DRIVER, imgSessionTriggerRoute, (TavoSessionId session, uint32_t source, uint32_t destination),
            (session, source, destination))
TV_FUNCTION(TV_DRIVER, imgSessionTriggerRoute2,
            (TavoSessionId session, uint32_t sourceType, uint32_t sourceNumber, uint32_t destinationType,
             uint32_t destinationNumber),
            (session, sourceType, sourceNumber, destinationType, destinationNumber))
/* value 1 when the line is asserted for that polarity. */
TV_FUNCTION(TV_DRIVER, imgSessionTriggerRead,
            (TavoSessionId session, uint32_t line, uint32_t polarity, uint32_t* value),
            (session, line, polarity, value))
TV_FUNCTION(TV_DRIVER, imgSessionTriggerRead2,
            (TavoSessionId session, uint32_t type, uint32_t number, uint32_t polarity, uint32_t* value),
            (session, type, number, polarity, value))
TV_FUNCTION(TV_DRIVER, imgSessionTriggerClear, (TavoSessionId session), (session))
/* Waits for the signal to occur (a line: its next assertion) up to timeout milliseconds. */
TV_FUNCTION(TV_DRIVER, imgSessionWaitSignal,
            (TavoSessionId session, uint32_t signal, uint32_t polarity, uint32_t timeout),
            (session, signal, polarity, timeout))
TV_FUNCTION(TV_DRIVER, imgSessionWaitSignal2,
            (TavoSessionId session, uint32_t type, uint32_t number, uint32_t polarity, uint32_t timeout),
            (session, type, number, polarity, timeout))
/* Calls back on a driver thread at each occurrence while the callback returns nonzero. A null callback
 * cancels every wait of the session; when the cancel returns no callback runs any more (a callback that
 * cancels its own session's waits is not waited for). */
TV_FUNCTION(TV_DRIVER, imgSessionWaitSignalAsync,
            (TavoSessionId session, uint32_t signal, uint32_t polarity, TavoSignalCallback callback, void* userData),
            (session, signal, polarity, callback, userData))
TV_FUNCTION(TV_DRIVER, imgSessionWaitSignalAsync2,
            (TavoSessionId session, uint32_t type, uint32_t number, uint32_t polarity, TavoSignalCallback2 callback,
             void* userData),
            (session, type, number, polarity, callback, userData))
TV_FUNCTION(TV_DRIVER, imgIsSyncBusLine, (uint32_t line, uint32_t* isBusLine), (line, isBusLine))
/* Between the module's (kind or source, number) and the driver's first-generation ids and pairs. */
TV_FUNCTION(TV_DRIVER, imgMapSignalLineRktoTavo, (uint32_t kind, uint32_t number, uint32_t* line), (kind, number, line))
TV_FUNCTION(TV_DRIVER, imgMapSignalLineTavotoRk, (uint32_t line, uint32_t* number, uint32_t* kind),
            (line, number, kind))
TV_FUNCTION(TV_DRIVER, imgMapSignalSourceRktoTavo, (uint32_t source, uint32_t line, uint32_t* signal),
            (source, line, signal))
TV_FUNCTION(TV_DRIVER, imgMapSignalSourceTavotoRk, (uint32_t signal, uint32_t* line, uint32_t* source),
            (signal, line, source))
TV_FUNCTION(TV_DRIVER, imgMapNewSignalSourceRktoTavo,
            (uint32_t source, uint32_t line, uint32_t* type, uint32_t* number), (source, line, type, number))
TV_FUNCTION(TV_DRIVER, imgMapNewSignalSourceTavotoRk,
            (uint32_t type, uint32_t number, uint32_t* line, uint32_t* source), (type, number, line, source))

/* Pulses: after `delay` ticks of the timebase from the trigger, the output is asserted for `width` ticks. */
TV_FUNCTION(TV_DRIVER, imgPulseRate,
            (double delay, double width, uint32_t* delayTicks, uint32_t* widthTicks, uint32_t* timebase),
            (delay, width, delayTicks, widthTicks, timebase))
TV_FUNCTION(TV_DRIVER, imgPulseCreate,
            (uint32_t timebase, uint32_t delay, uint32_t width, uint32_t signal, uint32_t signalPolarity,
             uint32_t output, uint32_t outputPolarity, uint32_t mode, TavoPulseId* pulse),
            (timebase, delay, width, signal, signalPolarity, output, outputPolarity, mode, pulse))
TV_FUNCTION(TV_DRIVER, imgPulseCreate2,
            (uint32_t timebase, uint32_t delay, uint32_t width, uint32_t signalType, uint32_t signalNumber,
             uint32_t signalPolarity, uint32_t outputType, uint32_t outputNumber, uint32_t outputPolarity,
             uint32_t mode, TavoPulseId* pulse),
            (timebase, delay, width, signalType, signalNumber, signalPolarity, outputType, outputNumber, outputPolarity,
             mode, pulse))
TV_FUNCTION(TV_DRIVER, imgPulseStart, (TavoPulseId pulse, TavoSessionId session), (pulse, session))
TV_FUNCTION(TV_DRIVER, imgPulseStop, (TavoPulseId pulse), (pulse))
TV_FUNCTION(TV_DRIVER, imgPulseDispose, (TavoPulseId pulse), (pulse))
TV_FUNCTION(TV_DRIVER, imgEncoderResetPosition, (TavoSessionId session), (session))

/* Test hooks. A board is named by its interface name. */
/* kTavoTiming...: frames at framesPerSecond (0 keeps the board's rate), only when stepped, or never. */
TV_FUNCTION(TV_TEST, hvtavouSimSetTiming, (const char* board, uint32_t timing, uint32_t framesPerSecond),
            (board, timing, framesPerSecond))
/* Lets `count` more frames come when stepped; waits up to waitMilliseconds for them to be written and gives
 * IMG_WRN_PENDING when some were not. */
TV_FUNCTION(TV_TEST, hvtavouSimStepFrames, (const char* board, uint32_t count, uint32_t waitMilliseconds),
            (board, count, waitMilliseconds))
/* Sets the level (0 or 1) that the outside world puts on a line of the board. */
TV_FUNCTION(TV_TEST, hvtavouSimSetLine, (const char* board, uint32_t type, uint32_t number, uint32_t level),
            (board, type, number, level))
TV_FUNCTION(TV_TEST, hvtavouSimTurnEncoder, (const char* board, int32_t counts), (board, counts))
/* The call after the next `callsToSkip` calls of the function returns status: an error instead of its
 * work, a warning after it. Status 0 removes the function's plan. */
TV_FUNCTION(TV_TEST, hvtavouSimFailCall, (const char* function, uint32_t callsToSkip, int32_t status),
            (function, callsToSkip, status))
/* Open interfaces, sessions, buffer lists and pulses of the process. */
TV_FUNCTION(TV_TEST, hvtavouSimGetLiveHandles, (uint32_t * count), (count))
/* Replaces the board table by a settings file's (null or "": the built-in table); refused while handles
 * are open. */
TV_FUNCTION(TV_TEST, hvtavouSimLoadSettings, (const char* fileName), (fileName))
TV_FUNCTION(TV_TEST, hvtavouSimSetSerialNumber, (const char* board, uint32_t serialNumber), (board, serialNumber))
/* The belt moves pixelsPerFrame to the right at each frame; the next frame has number nextFrame. */
TV_FUNCTION(TV_TEST, hvtavouSimSetBelt, (const char* board, int32_t pixelsPerFrame, uint32_t nextFrame),
            (board, pixelsPerFrame, nextFrame))
/* The camera's picture of a frame, before the board: window width x height pixels of 4 bytes (blue,
 * green, red, 0), at 8 bits whatever the camera's depth. */
TV_FUNCTION(TV_TEST, hvtavouSimRenderScene, (const char* board, uint32_t frame, uint8_t* pixels, uint32_t size),
            (board, frame, pixels, size))
