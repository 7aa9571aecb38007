/* The one list of the vision library's functions. It has no include guard: define
 *     HV_FUNCTION(exported, stub, result, name, parameters, arguments)
 * and HV_NAMED / HV_ORDINAL(n), include this file, and undefine them. From it come the library's
 * export table (hvvision.def), its prototypes (hvvision.h) and, in the module, each lazily bound
 * pointer and its failure stubs.
 *
 *   exported   HV_NAMED (exported and imported by name) or HV_ORDINAL(n) (by ordinal n only)
 *   stub       what a failure stub returns: Zero (0, null, 0.0, a zeroed record or nothing), Status
 *              (a nonzero handle status) or Custom (a stub written by hand in the binding)
 *
 * Results: processing functions return nonzero on success and 0 on failure; functions that make
 * something return it, or null on failure; the handle family returns a status, 0 on success. Every
 * failure sets the calling thread's last error and no success does. Source and destination images
 * may be the same image. */

/* Errors and library blocks. */
HV_FUNCTION(HV_NAMED, Custom, int32_t, tavoGetLastError, (void), ())
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoClearError, (void), ())
/* The text of a code as a new block (free it with tavoPrivFreeObject), or null for an unknown code. */
HV_FUNCTION(HV_NAMED, Zero, char*, tavoGetErrorText, (int32_t code), (code))
/* Sets the last error to code (the context is reserved: pass null) and returns code. */
HV_FUNCTION(HV_NAMED, Custom, int32_t, tavoSetError, (int32_t code, const char* context), (code, context))
/* Frees any block the library handed out; null does nothing. Unknown pointers set an error. */
HV_FUNCTION(HV_ORDINAL(78), Zero, void, tavoPrivFreeObject, (void* block), (block))
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoDispose, (void* block), (block))
/* The number of library blocks alive in the process (handed out and not yet freed). */
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoPrivGetLiveBlockCount, (void), ())
/* operation 1 sets the number of processor cores used (1 or more; more than there are gives all of
 * them), operation 0 reads it; count receives the number in effect either way. */
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoMulticoreOptions, (int32_t operation, int32_t* count), (operation, count))

/* Library arrays. */
HV_FUNCTION(HV_NAMED, Status, int32_t, tavoPrivHandleAllocate, (TavoHandle * *handle), (handle))
HV_FUNCTION(HV_NAMED, Custom, void, tavoPrivHandleInit, (TavoHandle * handle), (handle))
HV_FUNCTION(HV_NAMED, Status, int32_t, tavoPrivHandleResize, (TavoHandle * handle, int32_t elementSize, int32_t count),
            (handle, elementSize, count))
HV_FUNCTION(HV_NAMED, Custom, int32_t, tavoPrivHandleGetData, (const TavoHandle* handle, void** data), (handle, data))
HV_FUNCTION(HV_NAMED, Custom, int32_t, tavoPrivHandleAccessData, (const TavoHandle* handle, void** data),
            (handle, data))
HV_FUNCTION(HV_NAMED, Custom, int32_t, tavoPrivHandleGetCount, (const TavoHandle* handle, int32_t* count),
            (handle, count))
/* The destination holds a copy of the source's elements; arrays nested in them are not duplicated. */
HV_FUNCTION(HV_NAMED, Status, int32_t, tavoPrivHandleCopy,
            (TavoHandle * destination, const TavoHandle* source, int32_t elementSize),
            (destination, source, elementSize))
/* lend 1: the array uses the caller's elements until the next call (null, 0 takes them back). */
HV_FUNCTION(HV_NAMED, Status, int32_t, tavoPrivHandleSetExternalData,
            (TavoHandle * handle, void* elements, int32_t count, int32_t lend), (handle, elements, count, lend))
HV_FUNCTION(HV_NAMED, Zero, void, tavoPrivHandleRelease, (TavoHandle * handle), (handle))
HV_FUNCTION(HV_NAMED, Zero, void, tavoPrivHandleFree, (TavoHandle * handle), (handle))

/* Two-dimensional arrays (nonzero on success). */
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoPrivArray2DInit, (Priv_Array2DWrapper * wrapper), (wrapper))
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoPrivArray2DDispose, (Priv_Array2DWrapper * wrapper), (wrapper))
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoPrivArray2DResize,
            (Priv_Array2D * array, int32_t elementSize, int32_t rows, int32_t columns),
            (array, elementSize, rows, columns))
HV_FUNCTION(HV_ORDINAL(184), Custom, int32_t, tavoPrivArray2DGetSize,
            (const Priv_Array2D* array, int32_t* rows, int32_t* columns), (array, rows, columns))
HV_FUNCTION(HV_ORDINAL(185), Custom, int32_t, tavoPrivArray2DGetData, (const Priv_Array2D* array, void** data),
            (array, data))
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoPrivArray2DCopy,
            (Priv_Array2D * destination, const Priv_Array2D* source, int32_t elementSize),
            (destination, source, elementSize))
HV_FUNCTION(HV_ORDINAL(183), Zero, int32_t, tavoPrivArray2DRelease, (Priv_Array2D * array), (array))
HV_FUNCTION(HV_ORDINAL(186), Zero, int32_t, tavoPrivArray2DReset, (Priv_Array2D * array), (array))

/* Images. A new image is 0 x 0. */
HV_FUNCTION(HV_NAMED, Zero, TavoImage*, tavoCreateImage, (int32_t type, int32_t borderSize), (type, borderSize))
/* The destination becomes a copy of the source: type, size, border, mask offset, bit depth, pixels and
 * vision information. */
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoDuplicate, (TavoImage * destination, const TavoImage* source),
            (destination, source))
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoGetImageType, (const TavoImage* image, int32_t* type), (image, type))
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoGetImageSize, (const TavoImage* image, int32_t* width, int32_t* height),
            (image, width, height))
/* Pixels are kept when the size does not change, else the new pixels are 0. */
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoSetImageSize, (TavoImage * image, int32_t width, int32_t height),
            (image, width, height))
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoGetBorderSize, (const TavoImage* image, int32_t* borderSize),
            (image, borderSize))
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoSetBorderSize, (TavoImage * image, int32_t borderSize), (image, borderSize))
/* keepPixels nonzero keeps the pixels, 0 sets them to 0. */
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoPrivSetImageBorderSize,
            (TavoImage * image, int32_t borderSize, int32_t keepPixels), (image, borderSize, keepPixels))
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoGetBytesPerPixel, (const TavoImage* image, int32_t* bytes), (image, bytes))
/* 0 means all bits; 1 to 16 are allowed for the 16-bit types only. */
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoGetBitDepth, (const TavoImage* image, int32_t* bitDepth), (image, bitDepth))
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoSetBitDepth, (TavoImage * image, int32_t bitDepth), (image, bitDepth))
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoGetMaskOffset, (const TavoImage* image, TavoIntegerPoint* offset),
            (image, offset))
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoSetMaskOffset, (TavoImage * image, TavoIntegerPoint offset), (image, offset))
/* An image is empty when it has no pixels (width or height 0). */
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoIsImageEmpty, (const TavoImage* image, int32_t* empty), (image, empty))
/* destination null or the source: the source takes the type in place, its size kept, its pixels 0.
 * reserved must be null and flags 0. */
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoPrivChangeImageType,
            (TavoImage * destination, TavoImage* source, int32_t type, const void* reserved, int32_t flags),
            (destination, source, type, reserved, flags))
/* The image takes the type and size (pixels 0), keeping its border. */
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoPrivPrepareImage,
            (TavoImage * image, int32_t type, int32_t width, int32_t height), (image, type, width, height))
/* The image takes the height, keeping the rows it has (new rows are 0). */
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoPrivSetImageHeight, (TavoImage * image, int32_t height), (image, height))
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoGetVisionInfoTypes, (const TavoImage* image, uint32_t* types), (image, types))
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoIsVisionInfoPresent,
            (const TavoImage* image, uint32_t types, int32_t* present), (image, types, present))
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoRemoveVisionInfo2, (TavoImage * image, uint32_t types), (image, types))
/* Custom data: a copy of size bytes stored under a zero-terminated key. */
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoWriteCustomData,
            (TavoImage * image, const char* key, const void* data, uint32_t size), (image, key, data, size))
/* A new block holding a copy of the data stored under key, and its size. */
HV_FUNCTION(HV_NAMED, Zero, void*, tavoReadCustomData, (const TavoImage* image, const char* key, uint32_t* size),
            (image, key, size))
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoRemoveCustomData, (TavoImage * image, const char* key), (image, key))
/* A new block of count pointers to the zero-terminated keys, in the order of their first writing. */
HV_FUNCTION(HV_NAMED, Zero, char**, tavoEnumerateCustomKeys, (const TavoImage* image, int32_t* count), (image, count))
HV_FUNCTION(HV_NAMED, Zero, TavoIntegerPoint, tavoMakePoint, (int32_t x, int32_t y), (x, y))
HV_FUNCTION(HV_NAMED, Zero, TavoPoint, tavoMakePointFloat, (float x, float y), (x, y))
HV_FUNCTION(HV_NAMED, Zero, TavoRect, tavoMakeRect, (int32_t top, int32_t left, int32_t height, int32_t width),
            (top, left, height, width))

/* Pixels, lines and arrays. Pixel blocks are row after row, without border. */
/* The image takes columns x rows pixels of its own type from data. */
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoArrayToImage,
            (TavoImage * image, const void* data, int32_t columns, int32_t rows), (image, data, columns, rows))
/* A new block of the pixels of rect clipped to the image, and its clipped size (0 x 0 outside). */
HV_FUNCTION(HV_NAMED, Zero, void*, tavoImageToArray,
            (const TavoImage* image, TavoRect rect, int32_t* columns, int32_t* rows), (image, rect, columns, rows))
/* The destination becomes the complex source with plane 0 (real) or 1 (imaginary) taken from data,
 * width x height values. */
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoArrayToComplexPlane,
            (TavoImage * destination, const TavoImage* source, const float* data, int32_t plane),
            (destination, source, data, plane))
HV_FUNCTION(HV_NAMED, Zero, float*, tavoComplexPlaneToArray,
            (const TavoImage* image, int32_t plane, TavoRect rect, int32_t* columns, int32_t* rows),
            (image, plane, rect, columns, rows))
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoGetPixel,
            (const TavoImage* image, TavoIntegerPoint point, TavoPixelValue* value), (image, point, value))
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoSetPixel, (TavoImage * image, TavoIntegerPoint point, TavoPixelValue value),
            (image, point, value))
/* A new block of the pixels along the line from start to end that lie in the image, and their count. */
HV_FUNCTION(HV_NAMED, Zero, void*, tavoGetLine,
            (const TavoImage* image, TavoIntegerPoint start, TavoIntegerPoint end, int32_t* count),
            (image, start, end, count))
/* Writes values to the pixels that tavoGetLine reads, in its order: at most count of them. */
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoSetLine,
            (TavoImage * image, const void* values, int32_t count, TavoIntegerPoint start, TavoIntegerPoint end),
            (image, values, count, start, end))

/* Processing. */
/* Pixels from minimum to maximum (inclusive) become newValue (replace nonzero) or keep their value;
 * all others become 0. U8, I16, U16 and SGL images. */
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoThreshold,
            (TavoImage * destination, const TavoImage* source, float minimum, float maximum, int32_t replace,
             float newValue),
            (destination, source, minimum, maximum, replace, newValue))

/* Contours. Colours are in library byte order (blue in the low byte). */
HV_FUNCTION(HV_ORDINAL(81), Zero, void, tavoPrivGetDefaultRegionColor, (uint32_t * color), (color))
HV_FUNCTION(HV_ORDINAL(79), Zero, TavoContour*, tavoPrivCreateContour, (void), ())
HV_FUNCTION(HV_ORDINAL(80), Zero, TavoContour*, tavoPrivCopyContour, (const TavoContour* contour), (contour))
HV_FUNCTION(HV_ORDINAL(36), Zero, void, tavoPrivContourInfoFree, (TavoContour * contour), (contour))
HV_FUNCTION(HV_ORDINAL(38), Zero, int32_t, tavoPrivContourInfoGetType, (const TavoContour* contour), (contour))
/* 1 for an external contour (it adds its pixels to a region), 0 for a hole. */
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoPrivContourInfoIsExternal, (const TavoContour* contour), (contour))
HV_FUNCTION(HV_ORDINAL(37), Zero, int32_t, tavoPrivContourInfoGetPointCount, (const TavoContour* contour), (contour))
HV_FUNCTION(HV_ORDINAL(41), Zero, int32_t, tavoPrivContourInfoGetXCoordinates,
            (const TavoContour* contour, int32_t* values, int32_t count), (contour, values, count))
HV_FUNCTION(HV_ORDINAL(42), Zero, int32_t, tavoPrivContourInfoGetYCoordinates,
            (const TavoContour* contour, int32_t* values, int32_t count), (contour, values, count))
/* Kinds with points only (not the annulus or rotated rectangle); the empty kind takes no points. */
HV_FUNCTION(HV_ORDINAL(27), Zero, int32_t, tavoPrivContourInfoSetShape,
            (TavoContour * contour, int32_t kind, const int32_t* x, const int32_t* y, int32_t count),
            (contour, kind, x, y, count))
/* Replaces the x (axis 0) or y (axis 1) coordinates of the first count points. */
HV_FUNCTION(HV_ORDINAL(31), Zero, int32_t, tavoPrivContourSetCoordinates,
            (TavoContour * contour, const int32_t* values, int32_t count, int32_t axis), (contour, values, count, axis))
HV_FUNCTION(HV_ORDINAL(28), Zero, void, tavoPrivSetContourColor, (TavoContour * contour, uint32_t color),
            (contour, color))
HV_FUNCTION(HV_ORDINAL(29), Zero, void, tavoPrivSetContourExternal, (TavoContour * contour, int32_t external),
            (contour, external))
HV_FUNCTION(HV_ORDINAL(151), Zero, int32_t, tavoPrivSetContourPoints,
            (TavoContour * contour, int32_t kind, const TavoIntegerPoint* points, int32_t count),
            (contour, kind, points, count))
/* The smallest rectangle that holds every pixel the contour covers in a mask. */
HV_FUNCTION(HV_ORDINAL(45), Zero, int32_t, tavoPrivGetContourBoundingRect,
            (const TavoContour* contour, int32_t* left, int32_t* top, int32_t* width, int32_t* height),
            (contour, left, top, width, height))
HV_FUNCTION(HV_ORDINAL(113), Zero, TavoContour*, tavoPrivMakePointContour,
            (uint32_t color, int32_t external, int32_t x, int32_t y), (color, external, x, y))
HV_FUNCTION(HV_ORDINAL(95), Zero, TavoContour*, tavoPrivMakeLineContour,
            (uint32_t color, int32_t external, int32_t startX, int32_t startY, int32_t endX, int32_t endY),
            (color, external, startX, startY, endX, endY))
HV_FUNCTION(HV_ORDINAL(118), Zero, TavoContour*, tavoPrivMakeRectContour,
            (uint32_t color, int32_t external, int32_t left, int32_t top, int32_t width, int32_t height),
            (color, external, left, top, width, height))
HV_FUNCTION(HV_ORDINAL(104), Zero, TavoContour*, tavoPrivMakeOvalContour,
            (uint32_t color, int32_t external, int32_t left, int32_t top, int32_t width, int32_t height),
            (color, external, left, top, width, height))
/* The rectangle (left, top, width, height) turned by angle about its centre. */
HV_FUNCTION(HV_ORDINAL(127), Zero, TavoContour*, tavoPrivMakeRotatedRectContour,
            (uint32_t color, int32_t external, int32_t left, int32_t top, int32_t width, int32_t height, double angle),
            (color, external, left, top, width, height, angle))
/* The pixels at a distance from inner to outer radius from the centre, from the start angle
 * counter-clockwise to the end angle. */
HV_FUNCTION(HV_ORDINAL(82), Zero, TavoContour*, tavoPrivMakeAnnulusContour,
            (uint32_t color, int32_t external, int32_t centerX, int32_t centerY, int32_t innerRadius,
             int32_t outerRadius, double startAngle, double endAngle),
            (color, external, centerX, centerY, innerRadius, outerRadius, startAngle, endAngle))
HV_FUNCTION(HV_ORDINAL(115), Zero, int32_t, tavoPrivContourGetPointX, (const TavoContour* contour), (contour))
HV_FUNCTION(HV_ORDINAL(117), Zero, int32_t, tavoPrivContourGetPointY, (const TavoContour* contour), (contour))
HV_FUNCTION(HV_ORDINAL(97), Zero, int32_t, tavoPrivContourGetLineStartX, (const TavoContour* contour), (contour))
HV_FUNCTION(HV_ORDINAL(99), Zero, int32_t, tavoPrivContourGetLineStartY, (const TavoContour* contour), (contour))
HV_FUNCTION(HV_ORDINAL(101), Zero, int32_t, tavoPrivContourGetLineEndX, (const TavoContour* contour), (contour))
HV_FUNCTION(HV_ORDINAL(103), Zero, int32_t, tavoPrivContourGetLineEndY, (const TavoContour* contour), (contour))
HV_FUNCTION(HV_ORDINAL(120), Zero, int32_t, tavoPrivContourGetRectLeft, (const TavoContour* contour), (contour))
HV_FUNCTION(HV_ORDINAL(122), Zero, int32_t, tavoPrivContourGetRectTop, (const TavoContour* contour), (contour))
HV_FUNCTION(HV_ORDINAL(124), Zero, int32_t, tavoPrivContourGetRectWidth, (const TavoContour* contour), (contour))
HV_FUNCTION(HV_ORDINAL(126), Zero, int32_t, tavoPrivContourGetRectHeight, (const TavoContour* contour), (contour))
HV_FUNCTION(HV_ORDINAL(106), Zero, int32_t, tavoPrivContourGetOvalLeft, (const TavoContour* contour), (contour))
HV_FUNCTION(HV_ORDINAL(108), Zero, int32_t, tavoPrivContourGetOvalTop, (const TavoContour* contour), (contour))
HV_FUNCTION(HV_ORDINAL(110), Zero, int32_t, tavoPrivContourGetOvalWidth, (const TavoContour* contour), (contour))
HV_FUNCTION(HV_ORDINAL(112), Zero, int32_t, tavoPrivContourGetOvalHeight, (const TavoContour* contour), (contour))
HV_FUNCTION(HV_ORDINAL(139), Zero, float, tavoPrivContourGetRotatedRectCenterX, (const TavoContour* contour), (contour))
HV_FUNCTION(HV_ORDINAL(141), Zero, float, tavoPrivContourGetRotatedRectCenterY, (const TavoContour* contour), (contour))
HV_FUNCTION(HV_ORDINAL(133), Zero, int32_t, tavoPrivContourGetRotatedRectWidth, (const TavoContour* contour), (contour))
HV_FUNCTION(HV_ORDINAL(135), Zero, int32_t, tavoPrivContourGetRotatedRectHeight, (const TavoContour* contour),
            (contour))
HV_FUNCTION(HV_ORDINAL(137), Zero, double, tavoPrivContourGetRotatedRectAngle, (const TavoContour* contour), (contour))
HV_FUNCTION(HV_ORDINAL(84), Zero, int32_t, tavoPrivContourGetAnnulusCenterX, (const TavoContour* contour), (contour))
HV_FUNCTION(HV_ORDINAL(86), Zero, int32_t, tavoPrivContourGetAnnulusCenterY, (const TavoContour* contour), (contour))
HV_FUNCTION(HV_ORDINAL(88), Zero, int32_t, tavoPrivContourGetAnnulusInnerRadius, (const TavoContour* contour),
            (contour))
HV_FUNCTION(HV_ORDINAL(90), Zero, int32_t, tavoPrivContourGetAnnulusOuterRadius, (const TavoContour* contour),
            (contour))
HV_FUNCTION(HV_ORDINAL(92), Zero, double, tavoPrivContourGetAnnulusStartAngle, (const TavoContour* contour), (contour))
HV_FUNCTION(HV_ORDINAL(94), Zero, double, tavoPrivContourGetAnnulusEndAngle, (const TavoContour* contour), (contour))
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoPrivGetRotatedRectBoundingRect,
            (const TavoRotatedRectangle* rotated, TavoRectangle* bounds), (rotated, bounds))

/* Region descriptors (ROIs): an ordered list of contours. External contours add their pixels to the
 * region, the others (holes) take theirs away, in list order. */
HV_FUNCTION(HV_NAMED, Zero, TavoROI*, tavoCreateROI, (void), ())
HV_FUNCTION(HV_ORDINAL(35), Zero, void, tavoPrivSetROIColor, (TavoROI * roi, uint32_t color), (roi, color))
/* The ROI takes the contour over: free the ROI, not the contour. */
HV_FUNCTION(HV_ORDINAL(61), Zero, int32_t, tavoPrivAddContourToROI, (TavoROI * roi, TavoContour* contour),
            (roi, contour))
/* Called once after the last contour: computes the ROI's bounding rectangle. */
HV_FUNCTION(HV_ORDINAL(52), Zero, void, tavoPrivFinishROI, (TavoROI * roi), (roi))
HV_FUNCTION(HV_ORDINAL(49), Zero, int32_t, tavoPrivGetROIContourCount, (const TavoROI* roi), (roi))
/* A contour that stays the ROI's (reserved must be 0). */
HV_FUNCTION(HV_ORDINAL(50), Zero, const TavoContour*, tavoPrivGetROIContour,
            (const TavoROI* roi, int32_t index, int32_t reserved), (roi, index, reserved))
HV_FUNCTION(HV_ORDINAL(147), Zero, void, tavoPrivGetROIBoundingRect,
            (const TavoROI* roi, int32_t* left, int32_t* top, int32_t* width, int32_t* height),
            (roi, left, top, width, height))
/* The U8 mask becomes fillValue (0 to 255) inside the ROI and 0 elsewhere; it takes the model image's
 * size when one is given, else keeps its own (an empty mask grows to hold the ROI). reserved: null. */
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoROIToMask,
            (TavoImage * mask, const TavoROI* roi, int32_t fillValue, const TavoImage* model, const void* reserved),
            (mask, roi, fillValue, model, reserved))
/* A new ROI of free-region contours around the nonzero pixels of a U8 mask, holes included unless
 * externalOnly; outer contours come before the holes inside them. Contours that would take the total
 * of points above maxPoints are left out and *maxPointsExceeded becomes -1 (else 0). */
HV_FUNCTION(HV_ORDINAL(74), Zero, TavoROI*, tavoPrivMaskToRegions,
            (const TavoImage* mask, int16_t* maxPointsExceeded, int32_t externalOnly, int32_t maxPoints),
            (mask, maxPointsExceeded, externalOnly, maxPoints))
/* Moves every contour from the reference system to the measurement system, in place. A rectangle
 * becomes a rotated rectangle; an oval keeps its axes. */
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoTransformROI2,
            (TavoROI * roi, const TavoCoordinateSystem* reference, const TavoCoordinateSystem* measurement),
            (roi, reference, measurement))
