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
/* The destination becomes the complex source with plane 0 (real), 1 (imaginary), 2 (magnitude, keeping
 * each pixel's phase) or 3 (phase in radians, keeping the magnitude) taken from data, width x height values. */
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoArrayToComplexPlane,
            (TavoImage * destination, const TavoImage* source, const float* data, int32_t plane),
            (destination, source, data, plane))
/* A new block of plane 0 to 3 (as tavoArrayToComplexPlane) of rect clipped to the image; columns is the
 * first count, the length of each row. */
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

/* Geometry and fits (records in hvvision/geometry.h). Point angles are in radians counter-clockwise on
 * screen, from the vertex (or the image's origin), one per point; other angles are in degrees. */
HV_FUNCTION(HV_ORDINAL(6), Zero, float*, tavoPrivGetAngles,
            (const float* points, int32_t count, int32_t* angleCount, const float* vertex),
            (points, count, angleCount, vertex))
HV_FUNCTION(HV_ORDINAL(220), Zero, int32_t, tavoPrivGetAngles2,
            (const TavoHandle* points, TavoHandle* angles, int32_t reserved, const TavoPoint* vertex),
            (points, angles, reserved, vertex))
/* The distances between consecutive points. */
HV_FUNCTION(HV_ORDINAL(211), Zero, int32_t, tavoPrivFindPointDistances,
            (const TavoHandle* points, TavoHandle* distances), (points, distances))
/* The digital line from start to end, both included. */
HV_FUNCTION(HV_ORDINAL(219), Zero, int32_t, tavoPrivGetPointsOnLine,
            (int32_t startX, int32_t startY, int32_t endX, int32_t endY, TavoHandle* points),
            (startX, startY, endX, endY, points))
/* The intersection of the two lines (parallel lines have none: a failure) and the angle from the first
 * to the second, 0 up to 360 degrees; either output may be null. */
HV_FUNCTION(HV_ORDINAL(164), Zero, int32_t, tavoPrivIntersectLines,
            (TavoPoint * intersection, double* angle, const TavoLine* first, const TavoLine* second),
            (intersection, angle, first, second))
/* The line from the point to its foot on the line, and the point's distance from the line. */
HV_FUNCTION(HV_ORDINAL(165), Zero, int32_t, tavoPrivPerpendicularLine,
            (const TavoLine* line, const TavoPoint* point, TavoLine* perpendicular, double* distance),
            (line, point, perpendicular, distance))
HV_FUNCTION(HV_ORDINAL(166), Zero, int32_t, tavoPrivFindBisectingLine,
            (const TavoLine* first, const TavoLine* second, TavoLine* bisecting), (first, second, bisecting))
/* The line moved parallel to itself half way towards the point. */
HV_FUNCTION(HV_ORDINAL(167), Zero, int32_t, tavoPrivFindMidLine,
            (const TavoLine* line, const TavoPoint* point, TavoLine* midLine), (line, point, midLine))
HV_FUNCTION(HV_ORDINAL(168), Zero, int32_t, tavoPrivFindPolygonArea, (const TavoHandle* vertices, float* area),
            (vertices, area))
/* The first point is the origin; a second one lies on the x axis. */
HV_FUNCTION(HV_ORDINAL(190), Zero, int32_t, tavoPrivBuildCoordinateSystem,
            (const TavoHandle* points, int32_t axisOrientation, TavoCoordinateSystem* system),
            (points, axisOrientation, system))
/* A line through most of the points: points farther than pixelRadius are outliers. maximumIterations 0
 * means the library's default; minimumScore (0 to 1000) is the share of points a valid fit uses. */
HV_FUNCTION(HV_ORDINAL(163), Zero, int32_t, tavoPrivFitLine,
            (TavoLine * segment, TavoLineEquation* equation, double* residual, int32_t* valid, TavoHandle* indices,
             const TavoHandle* points, float minimumScore, int32_t maximumIterations, float pixelRadius),
            (segment, equation, residual, valid, indices, points, minimumScore, maximumIterations, pixelRadius))
HV_FUNCTION(HV_ORDINAL(169), Zero, int32_t, tavoPrivFitCircle,
            (const TavoHandle* points, TavoPoint* center, double* diameter, double* area, double* perimeter,
             double* residual),
            (points, center, diameter, area, perimeter, residual))
HV_FUNCTION(HV_ORDINAL(170), Zero, int32_t, tavoPrivFitEllipse,
            (const TavoHandle* points, TavoPoint* center, TavoLine* majorAxis, TavoLine* minorAxis, double* area,
             double* perimeter),
            (points, center, majorAxis, minorAxis, area, perimeter))
HV_FUNCTION(HV_ORDINAL(315), Zero, int32_t, tavoPrivFitCircle2,
            (const TavoHandle* points, Priv_FitCircleReport* report, TavoHandle* pointsUsed,
             const Priv_FitCircleOptions* options),
            (points, report, pointsUsed, options))
HV_FUNCTION(HV_ORDINAL(294), Zero, int32_t, tavoPrivFitEllipse2,
            (const TavoHandle* points, Priv_FitEllipseReport* report, TavoHandle* pointsUsed,
             const Priv_FitEllipseOptions* options),
            (points, report, pointsUsed, options))

/* Edges along a path of integer points (records in hvvision/edges.h). Every path point must lie in the
 * image. A filter edge is a run of places whose contrast (the average of filterWidth pixels after the
 * place less the average of those before it, steepness pixels apart) reaches the threshold; it lies at
 * the centre of its response. The report holds one element per position, in the same order. */
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoPrivFindEdges,
            (const TavoImage* image, const TavoHandle* path, const Priv_EdgeOptions* options, int32_t process,
             TavoHandle* positions, TavoHandle* report),
            (image, path, options, process, positions, report))
/* Crossings of a level: rising ones at the threshold, falling ones at the threshold less the
 * hysteresis; relative levels are percent of the path's range. */
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoPrivSimpleEdge,
            (const TavoImage* image, const TavoHandle* path, TavoHandle* positions, const SimpleEdgeParams* params),
            (image, path, positions, params))

/* Rakes (parallel lines over a rectangle or rotated rectangle, step pixels apart), spokes (radial lines
 * over an annulus, step pixels apart on its outer circle) and concentric rakes (arcs of an annulus,
 * every step pixels of radius): the first contour of the ROI says where. Search lines are clipped to the
 * image. Per search path: its first and last edges, one Priv_EdgesOnLine of all its edges, and the
 * indexes of the paths with edges. Null options give the defaults. */
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoPrivRake,
            (const TavoImage* image, const TavoROI* roi, const Priv_EdgeOptions* options, int32_t process,
             int32_t direction, int32_t step, TavoHandle* first, TavoHandle* last, TavoHandle* all,
             TavoHandle* linesWithEdges, TavoHandle* searchLines),
            (image, roi, options, process, direction, step, first, last, all, linesWithEdges, searchLines))
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoPrivSpoke,
            (const TavoImage* image, const TavoROI* roi, const Priv_EdgeOptions* options, int32_t process,
             int32_t direction, double step, TavoHandle* first, TavoHandle* last, TavoHandle* all,
             TavoHandle* linesWithEdges, TavoHandle* searchLines),
            (image, roi, options, process, direction, step, first, last, all, linesWithEdges, searchLines))
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoPrivConcentricRake,
            (const TavoImage* image, const TavoROI* roi, const Priv_EdgeOptions* options, int32_t process,
             int32_t direction, int32_t step, TavoHandle* first, TavoHandle* last, TavoHandle* all,
             TavoHandle* linesWithEdges, TavoHandle* radii),
            (image, roi, options, process, direction, step, first, last, all, linesWithEdges, radii))

/* Profiles. Peaks (kind 0) or valleys (1) of an array of doubles: a parabola is fitted to the width
 * samples around each sample, and a peak lies where the fitted slope turns, at or above the threshold
 * (a valley at or below it). */
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoPrivDetectPeaksOrValleys,
            (const TavoHandle* data, double threshold, int32_t width, int32_t kind, TavoHandle* report),
            (data, threshold, width, kind, report))
/* Values along a path of integer points; this entry takes the method less one (-1 is zero order) and
 * the sub-pixel accuracy (samples per pixel less one). */
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoPrivInterpolatePoints,
            (const TavoImage* image, const TavoHandle* points, int32_t accuracy, int32_t method, TavoHandle* values),
            (image, points, accuracy, method, values))
/* The same with the method and the samples per pixel; a new block of valueCount floats. */
HV_FUNCTION(HV_NAMED, Zero, float*, tavoInterpolatePoints,
            (const TavoImage* image, const TavoIntegerPoint* points, int32_t count, int32_t method,
             int32_t samplesPerPixel, int32_t* valueCount),
            (image, points, count, method, samplesPerPixel, valueCount))
/* The angle, 0 up to 360 degrees counter-clockwise on screen, by which the test image is turned
 * against the reference about the two centres, from circles of the radius sampled precision times a
 * pixel of arc. */
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoDetectRotation,
            (const TavoImage* reference, const TavoImage* test, TavoPoint referenceCenter, TavoPoint testCenter,
             int32_t radius, float precision, double* angle),
            (reference, test, referenceCenter, testCenter, radius, precision, angle))

/* Line gauges: distances along the line (x1, y1)-(x2, y2) and along one more line for each pair of
 * offsets (moving its start and its end), moved from the reference to the measurement coordinate system
 * when both are given; a new block of offsets->count / 2 + 1 floats. A line without the edge that its
 * measurement needs measures 0. */
HV_FUNCTION(HV_NAMED, Zero, float*, tavoPrivLineGauge,
            (const TavoImage* image, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t measurement,
             const Priv_EdgeOptions* options, const TavoCoordinateSystem* reference,
             const TavoCoordinateSystem* measurementSystem, const TavoHandle* offsets),
            (image, x1, y1, x2, y2, measurement, options, reference, measurementSystem, offsets))
/* Pairs of edges along a path: each leading edge with the nearest following edge whose polarity and
 * separation fit; one report element and one TavoEdgePair per pair. */
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoPrivCaliper,
            (const TavoImage* image, const TavoIntegerPoint* points, int32_t count, const Priv_EdgeOptions* options,
             const Priv_CaliperOptions* caliper, TavoHandle* report, TavoHandle* pairs, int32_t* pairCount),
            (image, points, count, options, caliper, report, pairs, pairCount))

/* Edges along the outline of the first contour of the ROI (a line, broken or free line, polygon, free
 * region or rectangle), with their information and the gradient profile; null options give the
 * defaults. */
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoPrivFindEdges3,
            (const TavoImage* image, const TavoROI* roi, const Priv_EdgeOptions2* options, int32_t process,
             Priv_EdgeReport2* report),
            (image, roi, options, process, report))
/* Straight edges across the rectangle (or rotated rectangle) that is the first contour of the ROI, from
 * search lines in the direction given; both arrays are refilled, each element with arrays of its own. */
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoPrivFindStraightEdges,
            (const TavoImage* image, const TavoROI* roi, const Priv_EdgeOptions2* options,
             const Priv_StraightEdgeOptions* straightOptions, int32_t direction, TavoHandle* straightEdges,
             TavoHandle* searchLines),
            (image, roi, options, straightOptions, direction, straightEdges, searchLines))
/* The contour segments of an image, one Priv_ContourSegmentsReport each (elements own their points;
 * the old elements' points are freed first). */
HV_FUNCTION(HV_ORDINAL(208), Zero, int32_t, tavoPrivGetPointsOnContour, (const TavoImage* image, TavoHandle* segments),
            (image, segments))

/* One-dimensional barcodes of the types asked for (records in hvvision/codes.h) in the ROI (null: the
 * whole image) of a U8 image, in any of the four directions; one element per code read, the codes that
 * more scan lines read first. EAN and UPC check digits are always checked; validate also checks the
 * check digit of interleaved 2 of 5. */
HV_FUNCTION(HV_ORDINAL(205), Zero, int32_t, tavoPrivReadBarcode,
            (const TavoImage* image, int32_t types, const TavoROI* roi, int32_t validate, TavoHandle* report),
            (image, types, roi, validate, report))
/* DataMatrix ECC 200 codes in the ROI (null: the whole image) of a U8 image, found as the description,
 * size and search options narrow the search. The report's text and points go into the handles it
 * holds; with grading mode 1 the image keeps what grading needs. Not found is success with found 0;
 * a description that asks only for ECC 000 to 140 fails with kTavoErrorCodeTypeNotSupported. */
HV_FUNCTION(HV_ORDINAL(347), Zero, int32_t, tavoPrivReadDataMatrixBarcode2,
            (const TavoImage* image, const TavoROI* roi, int32_t gradingMode,
             const Priv_DataMatrixDescriptionOptions* description, const Priv_DataMatrixSizeOptions* size,
             const Priv_DataMatrixSearchOptions* search, Priv_DataMatrixReport* report),
            (image, roi, gradingMode, description, size, search, report))
/* The older reader: codes of one kind (kTavoCode2D...), one element per code in the report handle. */
HV_FUNCTION(HV_ORDINAL(314), Zero, int32_t, tavoPrivReadTwoDimensionalBarcode,
            (const TavoImage* image, int32_t codeType, const TavoROI* roi, const Priv_DataMatrixOptions* options,
             TavoHandle* report),
            (image, codeType, roi, options, report))
/* QR codes, Model 2 and Micro QR: the first symbol found fills the report and the tokens (an array of
 * Priv_QRDataToken, one a segment). Model 1 is not read: a description that asks only for it fails
 * with kTavoErrorCodeTypeNotSupported. */
HV_FUNCTION(HV_ORDINAL(352), Zero, int32_t, tavoPrivReadQRCode,
            (const TavoImage* image, const TavoROI* roi, int32_t reserved, const Priv_QRDescriptionOptions* description,
             const Priv_QRSizeOptions* size, const Priv_QRSearchOptions* search, TavoHandle* tokens,
             Priv_QRCodeReport* report),
            (image, roi, reserved, description, size, search, tokens, report))
/* Grades the DataMatrix code that the last read with grading found in the image. */
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoGradeDataMatrixBarcodeAIM,
            (const TavoImage* image, Priv_AIMGradeReport* report), (image, report))
/* Arithmetic and logic. The destination takes the source's type and size; an operand image must have
 * both too. Integer results saturate; division and remainder by 0 give 0. A constant is the first
 * word of the pixel value (grey types: `grey`; RGB32 and HSL32: four bytes; RGBU64 four 16-bit values;
 * complex: both parts). Logic needs integer or colour pixels; complex images take add, subtract,
 * multiply, divide and average. */
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoAdd,
            (TavoImage * destination, const TavoImage* source, const TavoImage* operand),
            (destination, source, operand))
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoAddConstant,
            (TavoImage * destination, const TavoImage* source, TavoPixelValue value), (destination, source, value))
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoSubtract,
            (TavoImage * destination, const TavoImage* source, const TavoImage* operand),
            (destination, source, operand))
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoSubtractConstant,
            (TavoImage * destination, const TavoImage* source, TavoPixelValue value), (destination, source, value))
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoMultiply,
            (TavoImage * destination, const TavoImage* source, const TavoImage* operand),
            (destination, source, operand))
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoMultiplyConstant,
            (TavoImage * destination, const TavoImage* source, TavoPixelValue value), (destination, source, value))
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoDivide,
            (TavoImage * destination, const TavoImage* source, const TavoImage* operand),
            (destination, source, operand))
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoDivideConstant,
            (TavoImage * destination, const TavoImage* source, TavoPixelValue value), (destination, source, value))
/* The remainder has the sign of the dividend. */
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoModulo,
            (TavoImage * destination, const TavoImage* source, const TavoImage* operand),
            (destination, source, operand))
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoModuloConstant,
            (TavoImage * destination, const TavoImage* source, TavoPixelValue value), (destination, source, value))
/* (source + operand) / 2, rounded to nearest. */
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoAverage,
            (TavoImage * destination, const TavoImage* source, const TavoImage* operand),
            (destination, source, operand))
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoAverageConstant,
            (TavoImage * destination, const TavoImage* source, TavoPixelValue value), (destination, source, value))
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoMin,
            (TavoImage * destination, const TavoImage* source, const TavoImage* operand),
            (destination, source, operand))
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoMinConstant,
            (TavoImage * destination, const TavoImage* source, TavoPixelValue value), (destination, source, value))
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoMax,
            (TavoImage * destination, const TavoImage* source, const TavoImage* operand),
            (destination, source, operand))
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoMaxConstant,
            (TavoImage * destination, const TavoImage* source, TavoPixelValue value), (destination, source, value))
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoAnd,
            (TavoImage * destination, const TavoImage* source, const TavoImage* operand),
            (destination, source, operand))
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoAndConstant,
            (TavoImage * destination, const TavoImage* source, TavoPixelValue value), (destination, source, value))
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoOr,
            (TavoImage * destination, const TavoImage* source, const TavoImage* operand),
            (destination, source, operand))
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoOrConstant,
            (TavoImage * destination, const TavoImage* source, TavoPixelValue value), (destination, source, value))
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoXor,
            (TavoImage * destination, const TavoImage* source, const TavoImage* operand),
            (destination, source, operand))
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoXorConstant,
            (TavoImage * destination, const TavoImage* source, TavoPixelValue value), (destination, source, value))
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoNand,
            (TavoImage * destination, const TavoImage* source, const TavoImage* operand),
            (destination, source, operand))
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoNandConstant,
            (TavoImage * destination, const TavoImage* source, TavoPixelValue value), (destination, source, value))
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoNor,
            (TavoImage * destination, const TavoImage* source, const TavoImage* operand),
            (destination, source, operand))
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoNorConstant,
            (TavoImage * destination, const TavoImage* source, TavoPixelValue value), (destination, source, value))
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoXnor,
            (TavoImage * destination, const TavoImage* source, const TavoImage* operand),
            (destination, source, operand))
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoXnorConstant,
            (TavoImage * destination, const TavoImage* source, TavoPixelValue value), (destination, source, value))
/* source AND NOT operand. */
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoLogicalDifference,
            (TavoImage * destination, const TavoImage* source, const TavoImage* operand),
            (destination, source, operand))
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoLogicalDifferenceConstant,
            (TavoImage * destination, const TavoImage* source, TavoPixelValue value), (destination, source, value))
/* |source - operand|. */
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoPrivAbsoluteDifferenceImage,
            (TavoImage * destination, const TavoImage* source, const TavoImage* operand),
            (destination, source, operand))
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoPrivAbsoluteDifferenceConstant,
            (TavoImage * destination, const TavoImage* source, TavoPixelValue value), (destination, source, value))
/* Pixels for which source (comparison) operand holds become 0, the others keep their value; comparison
 * 0 <, 1 <=, 2 ==, 3 >=, 4 >. A constant (`grey`) is compared with every byte or value of a colour pixel. */
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoCompare,
            (TavoImage * destination, const TavoImage* source, const TavoImage* operand, int32_t comparison),
            (destination, source, operand, comparison))
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoCompareConstant,
            (TavoImage * destination, const TavoImage* source, TavoPixelValue value, int32_t comparison),
            (destination, source, value, comparison))
/* a x b / constant, computed in floating point and saturated; a constant of 0 gives 0. */
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoMulDiv,
            (TavoImage * destination, const TavoImage* a, const TavoImage* b, float constant),
            (destination, a, b, constant))
/* The source's pixels inside the U8 mask (nonzero), 0 elsewhere. */
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoMask,
            (TavoImage * destination, const TavoImage* source, const TavoImage* mask), (destination, source, mask))

/* Image information, casts and copies. */
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoGetImageInfo, (const TavoImage* image, TavoImageInfo* info), (image, info))
/* The destination takes the type. Grey types convert by value with saturation; integer values are
 * first shifted right by shift bits (left for a negative shift), float values scaled by 2^-shift. With
 * a table (U8: 256 entries, I16 and U16: 65,536 indexed by the pixel's 16 bits), entry v is the new
 * value of v. Colour becomes grey by luminance (HSL by its lightness), complex by its real part; grey
 * becomes an equal value in red, green and blue, the lightness of HSL or the real part. */
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoCast,
            (TavoImage * destination, const TavoImage* source, int32_t type, const float* table, int32_t shift),
            (destination, source, type, table, shift))
/* A U8 image of the 16-bit source's values shifted right by 0 to 15 bits, saturated. */
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoPrivShift16To8,
            (TavoImage * destination, const TavoImage* source, int32_t shift), (destination, source, shift))
/* Unsigned v becomes the type's maximum - v, signed v becomes -1 - v, floats change sign; colour
 * images invert red, green and blue. Outside the mask the destination takes the source's pixels. */
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoInverse,
            (TavoImage * destination, const TavoImage* source, const TavoImage* mask), (destination, source, mask))
/* Copies rect of the source (clipped to it) into the destination of the same type with its top-left
 * corner at point; what falls outside the destination is left out. */
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoCopyRect,
            (TavoImage * destination, const TavoImage* source, TavoRect rect, TavoIntegerPoint point),
            (destination, source, rect, point))
/* The even field holds the frame's rows 0, 2, 4, ..., the odd field rows 1, 3, 5, ... */
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoInterlaceCombine,
            (TavoImage * frame, const TavoImage* odd, const TavoImage* even), (frame, odd, even))
/* Either field may be null. */
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoInterlaceSeparate, (const TavoImage* frame, TavoImage* odd, TavoImage* even),
            (frame, odd, even))

/* Lookups. Outside the mask the destination takes the source's pixels. */
/* U8 (256 entries, saturated to 0..255), I16 and U16 (65,536 entries indexed by the pixel's 16 bits). */
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoLookup,
            (TavoImage * destination, const TavoImage* source, const int16_t* table, const TavoImage* mask),
            (destination, source, table, mask))
/* An SGL image of the table's entries, indexed as tavoLookup indexes. */
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoPrivConvertByLookup,
            (TavoImage * destination, const TavoImage* source, const float* table), (destination, source, table))
/* operator 0 linear, 1 logarithmic, 2 exponential, 3 square, 4 square root, 5 power x, 6 power 1/x. */
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoMathTransform,
            (TavoImage * destination, const TavoImage* source, int32_t op, float minimum, float maximum, float x,
             const TavoImage* mask),
            (destination, source, op, minimum, maximum, x, mask))

/* Filling and calibration. */
/* Every pixel inside the mask (all without one) takes the value. */
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoFillImage, (TavoImage * image, TavoPixelValue value, const TavoImage* mask),
            (image, value, mask))
/* method 0: the image mirrored into the border, 1: the nearest edge pixel, 2: 0. */
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoFillBorder, (TavoImage * image, int32_t method), (image, method))
/* unit 0 to 12; both distances above 0. */
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoSetCalibrationInfo,
            (TavoImage * image, int32_t unit, float xDistance, float yDistance), (image, unit, xDistance, yDistance))
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoGetCalibrationInfo,
            (const TavoImage* image, int32_t* unit, float* xDistance, float* yDistance),
            (image, unit, xDistance, yDistance))
/* Spatial calibration (records in hvvision/calibration.h). Real-world points are measured in the frame
 * of the calibration's axis: its origin and the direction of its x-axis are pixel positions, a direct
 * axis has its y-axis 90 degrees counter-clockwise on screen, an indirect one clockwise. */
HV_FUNCTION(HV_ORDINAL(176), Zero, int32_t, tavoPrivSetSimpleCalibration,
            (TavoImage * image, const TavoCoordinateSystem* axis, int32_t scalingMode, const Priv_GridDescriptor* grid,
             int32_t learnCorrection),
            (image, axis, scalingMode, grid, learnCorrection))
/* From pairs of points, or, when there are no pixel points, from the dots of a grid found in the image:
 * the pixels within the threshold range (inside the ROI when there is one) are the dots, spaced as the
 * grid descriptor says, the dot nearest the axis's origin at the real-world origin. The score (0 to
 * 1000) falls with the fit's root mean square error in pixels. */
HV_FUNCTION(HV_ORDINAL(175), Zero, int32_t, tavoPrivLearnCalibration,
            (TavoImage * image, const TavoROI* roi, const Priv_CalibrationPoints* points,
             const TavoCoordinateSystem* axis, const Priv_LearnCalibrationOptions* options,
             const Priv_GridDescriptor* grid, const TavoRange* threshold, float* score),
            (image, roi, points, axis, options, grid, threshold, score))
HV_FUNCTION(HV_ORDINAL(173), Zero, int32_t, tavoPrivSetCalibrationInformation,
            (TavoImage * destination, const TavoImage* source), (destination, source))
/* As tavoPrivSetCalibrationInformation, for a destination whose pixel (0, 0) is the source's pixel
 * (xOffset, yOffset); an offset of (-1, -1) means none. */
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoCopyCalibrationInfo2,
            (TavoImage * destination, const TavoImage* source, int32_t xOffset, int32_t yOffset),
            (destination, source, xOffset, yOffset))
/* Everything the image's calibration holds; the two ROIs receive the user and the calibration regions,
 * the two-dimensional array the error map (height rows of width values, empty without one). */
HV_FUNCTION(HV_ORDINAL(179), Zero, int32_t, tavoPrivGetCalibrationInformation,
            (const TavoImage* image, TavoROI* userRegions, TavoROI* calibrationRegions, TavoCoordinateSystem* axis,
             Priv_LearnCalibrationOptions* options, Priv_GridDescriptor* grid, TavoRange* threshold, float* score,
             Priv_Array2D* errorMap),
            (image, userRegions, calibrationRegions, axis, options, grid, threshold, score, errorMap))
/* Converts points (TavoPoint) each way; a point is valid (flag 1, else 0) inside the calibrated part of
 * the image. */
HV_FUNCTION(HV_ORDINAL(177), Zero, int32_t, tavoPrivConvertPixelToRealWorld,
            (const TavoImage* image, TavoHandle* converted, TavoHandle* valid, const TavoHandle* points),
            (image, converted, valid, points))
HV_FUNCTION(HV_ORDINAL(178), Zero, int32_t, tavoPrivConvertRealWorldToPixel,
            (const TavoImage* image, TavoHandle* converted, TavoHandle* valid, const TavoHandle* points),
            (image, converted, valid, points))
/* The source resampled on a regular real-world grid: the destination's pixels are squares of one size,
 * keeping the area of a source pixel or fitting the source's size; pixels outside the regions that the
 * region mode names (the ROI stands for the user regions when given) take the replace value. */
HV_FUNCTION(HV_ORDINAL(174), Zero, int32_t, tavoPrivCorrectCalibratedImage,
            (TavoImage * destination, const TavoImage* source, const TavoROI* roi, float replaceValue,
             int32_t interpolation),
            (destination, source, roi, replaceValue, interpolation))
/* mode 1: two points (origin, a point on the x-axis); mode 0: three (two on the x-axis, one on the
 * y-axis). The angle of the x-axis is written in degrees. */
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoCoordinateReference,
            (const TavoIntegerPoint* points, int32_t mode, TavoIntegerPoint* origin, float* angle),
            (points, mode, origin, angle))

/* Morphology. Binary functions take the nonzero pixels of U8, I16 or U16 images as objects and write
 * objects as 1. A null structuring element is 3 x 3 ones, square. operation: 0 auto-median, 1 close,
 * 2 dilate, 3 erode, 4 gradient, 5 outer gradient, 6 inner gradient, 7 hit-miss (1 must be object, 0
 * background), 8 open, 9 proper close, 10 proper open, 11 thicken, 12 thin. */
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoMorphology,
            (TavoImage * destination, const TavoImage* source, int32_t operation,
             const TavoStructuringElement* element),
            (destination, source, operation, element))
/* The same on U8, I16, U16 and SGL values (minimum and maximum); operations 0 to 3 and 8 to 10. */
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoGrayMorphology,
            (TavoImage * destination, const TavoImage* source, int32_t operation,
             const TavoStructuringElement* element),
            (destination, source, operation, element))
/* connectivity8 nonzero: particles are 8-connected, 0: 4-connected. Labels run from 1 to the count, in
 * the source's type (particles past its largest value all take that value). */
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoLabel,
            (TavoImage * destination, const TavoImage* source, int32_t connectivity8, int32_t* count),
            (destination, source, connectivity8, count))
/* As tavoLabel, into an I16 destination. */
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoLabel2,
            (TavoImage * destination, const TavoImage* source, int32_t connectivity8, int32_t* count),
            (destination, source, connectivity8, count))
/* Holes (background not connected to the edge) become 1. */
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoFillHoles,
            (TavoImage * destination, const TavoImage* source, int32_t connectivity8),
            (destination, source, connectivity8))
/* Particles that touch the edge become 0. */
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoRejectBorder,
            (TavoImage * destination, const TavoImage* source, int32_t connectivity8),
            (destination, source, connectivity8))
/* Keeps the particles that survive erosions erosions (selector 0) or those that do not (selector 1). */
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoSizeFilter,
            (TavoImage * destination, const TavoImage* source, int32_t connectivity8, int32_t erosions,
             int32_t selector, const TavoStructuringElement* element),
            (destination, source, connectivity8, erosions, selector, element))
/* Separates particles joined by isthmuses that erosions erosions cut. */
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoSeparation,
            (TavoImage * destination, const TavoImage* source, int32_t erosions, const TavoStructuringElement* element),
            (destination, source, erosions, element))
/* Each object pixel: the number of erosions that remove it, saturated to the source's type. */
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoSimpleDistance,
            (TavoImage * destination, const TavoImage* source, const TavoStructuringElement* element),
            (destination, source, element))
/* Each object pixel: its Euclidean distance to the background, rounded and saturated. */
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoDanielssonDistance, (TavoImage * destination, const TavoImage* source),
            (destination, source))
/* skeleton 0: L-skeleton, 1: M-skeleton (medial axis), 2: the L-skeleton of the background. */
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoSkeleton, (TavoImage * destination, const TavoImage* source, int32_t skeleton),
            (destination, source, skeleton))
/* Each label of a labelled image fills its convex envelope with its value. */
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoConvex, (TavoImage * destination, const TavoImage* source),
            (destination, source))
/* Each particle of a binary image fills its convex envelope with 1. */
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoConvexHull,
            (TavoImage * destination, const TavoImage* source, int32_t connectivity8),
            (destination, source, connectivity8))
/* Each background pixel of a labelled image takes the value of the nearest labelled pixel. */
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoSegmentation, (TavoImage * destination, const TavoImage* source),
            (destination, source))

/* Filters of U8, I16, U16 and SGL images. Sizes are odd; outside the mask the destination takes the
 * source's pixels. */
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoLowPass,
            (TavoImage * destination, const TavoImage* source, int32_t width, int32_t height, float tolerance,
             const TavoImage* mask),
            (destination, source, width, height, tolerance, mask))
/* order 0 is the minimum of each neighbourhood, width x height - 1 its maximum. */
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoNthOrderFilter,
            (TavoImage * destination, const TavoImage* source, int32_t width, int32_t height, int32_t order,
             const TavoImage* mask),
            (destination, source, width, height, order, mask))
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoMedianFilter,
            (TavoImage * destination, const TavoImage* source, int32_t width, int32_t height, const TavoImage* mask),
            (destination, source, width, height, mask))
/* borderMethod 0 mirror, 1 copy, 2 clear; a divider of 0 means 1. */
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoPrivConvolute,
            (TavoImage * destination, const TavoImage* source, const float* kernel, int32_t width, int32_t height,
             float divider, int32_t borderMethod, const TavoImage* mask),
            (destination, source, kernel, width, height, divider, borderMethod, mask))
/* family 0 gradient, 1 Laplacian, 2 smoothing, 3 Gaussian: size x size values the library keeps. */
HV_FUNCTION(HV_NAMED, Zero, const float*, tavoGetKernel, (int32_t family, int32_t size, int32_t number),
            (family, size, number))
/* method 0 differentiation, 1 gradient, 2 Prewitt, 3 Roberts, 4 sigma, 5 Sobel. */
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoPrivEdgeFilter,
            (TavoImage * destination, const TavoImage* source, int32_t method, float threshold, const TavoImage* mask),
            (destination, source, method, threshold, mask))
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoCannyEdgeFilter,
            (TavoImage * destination, const TavoImage* source, const TavoCannyOptions* options),
            (destination, source, options))
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoCorrelate,
            (TavoImage * destination, const TavoImage* source, const TavoImage* pattern, TavoRect rect),
            (destination, source, pattern, rect))

/* Geometry. Interpolation method: 0 zero order, 1 bilinear, 2 quadratic (through the three nearest
 * samples each way), 3 cubic, 4 bilinear in fixed point. The fill value (a pixel value of the source's
 * type) covers what the transform uncovers. */
/* Counter-clockwise on screen by angle degrees about the image's centre, keeping the size. */
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoRotate,
            (TavoImage * destination, const TavoImage* source, float angle, TavoPixelValue fill, int32_t method),
            (destination, source, angle, fill, method))
/* maintainSize 0: the destination grows to hold the whole turned image. */
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoRotate2,
            (TavoImage * destination, const TavoImage* source, float angle, TavoPixelValue fill, int32_t method,
             int32_t maintainSize),
            (destination, source, angle, fill, method, maintainSize))
/* Positive offsets move the pixels right and down. */
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoShift,
            (TavoImage * destination, const TavoImage* source, int32_t xOffset, int32_t yOffset, TavoPixelValue fill),
            (destination, source, xOffset, yOffset, fill))
/* operation 0: left and right exchange, 1: top and bottom, 2: both, 3: about the diagonal from the
 * top-left corner (transposition), 4: about the diagonal from the top-right corner. */
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoFlip, (TavoImage * destination, const TavoImage* source, int32_t operation),
            (destination, source, operation))
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoTranspose, (TavoImage * destination, const TavoImage* source),
            (destination, source))
/* rect (clipped to the source) resampled to newWidth x newHeight. */
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoResample,
            (TavoImage * destination, const TavoImage* source, int32_t newWidth, int32_t newHeight, int32_t method,
             TavoRect rect),
            (destination, source, newWidth, newHeight, method, rect))
/* mode 1: every factor-th column and row of rect (clipped); mode 0: each pixel repeated factor times. */
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoScale,
            (TavoImage * destination, const TavoImage* source, int32_t xFactor, int32_t yFactor, int32_t mode,
             TavoRect rect),
            (destination, source, xFactor, yFactor, mode, rect))
/* The ring unwrapped into a strip as high as the ring is wide and as long as its outer arc, columns
 * counter-clockwise from the start angle; orientation 0 puts the inner circle at the bottom, 1 the outer. */
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoPrivUnwrapAnnulus,
            (const TavoImage* source, TavoImage* destination, const TavoAnnulus* annulus, int32_t orientation,
             int32_t method),
            (source, destination, annulus, orientation, method))
/* An isometric drawing of the values as heights, on a U8 destination. */
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoView3D,
            (TavoImage * destination, const TavoImage* source, const TavoView3DOptions* options),
            (destination, source, options))

/* Frequency domain. Spectra have the zero frequency at (0, 0). */
/* The transform of a grey or complex image of any size, unscaled. */
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoFFT, (TavoImage * destination, const TavoImage* source), (destination, source))
/* Divided by the number of pixels; a grey destination receives the real part in its type. */
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoInverseFFT, (TavoImage * destination, const TavoImage* source),
            (destination, source))
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoConjugate, (TavoImage * destination, const TavoImage* source),
            (destination, source))
/* Moves the zero frequency to (width / 2, height / 2); twice restores even sizes. */
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoFlipFrequencies, (TavoImage * destination, const TavoImage* source),
            (destination, source))
/* Each frequency times 1 - d (low pass) or d (high pass), d its distance from zero over the largest. */
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoAttenuate,
            (TavoImage * destination, const TavoImage* source, int32_t highPass), (destination, source, highPass))
/* Frequencies beyond (low pass) or within (high pass) frequency percent of the largest become 0. */
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoTruncate,
            (TavoImage * destination, const TavoImage* source, int32_t highPass, float frequency),
            (destination, source, highPass, frequency))
/* plane 0 real, 1 imaginary, 2 magnitude, 3 phase (radians), into an SGL image. */
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoExtractComplexPlane,
            (TavoImage * destination, const TavoImage* source, int32_t plane), (destination, source, plane))
/* The complex source with one plane taken from a grey image of its size. */
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoReplaceComplexPlane,
            (TavoImage * destination, const TavoImage* source, const TavoImage* planeImage, int32_t plane),
            (destination, source, planeImage, plane))

/* Colour. Formats: 0 RGB, 1 HSL, 2 HSV, 3 HSI, 4 CIE L*a*b*, 5 CIE XYZ; plane 1, 2 and 3 of a format
 * are its components in the order of its name. Hue runs from 0 to 255 for a full turn (red 0, green
 * 85, blue 170). In 8-bit form CIE L*a*b* is L* x 255 / 100, a* + 128, b* + 128 and CIE XYZ is X, Y,
 * Z x 255. Colour sources are RGB32 or HSL32 images. */
/* plane 0 red, 1 green, 2 blue, 3 hue, 4 saturation, 5 luminance, 6 value, 7 intensity, into U8. */
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoPrivExtractSingleColorPlane,
            (const TavoImage* source, TavoImage* destination, int32_t plane), (source, destination, plane))
/* U8 planes for the byte formats, SGL for CIE L*a*b* and XYZ; a null plane image is left out. */
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoExtractColorPlanes,
            (const TavoImage* source, int32_t format, TavoImage* plane1, TavoImage* plane2, TavoImage* plane3),
            (source, format, plane1, plane2, plane3))
/* The source with the planes given replaced; a null plane stays as it is. */
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoReplaceColorPlanes,
            (TavoImage * destination, const TavoImage* source, int32_t format, const TavoImage* plane1,
             const TavoImage* plane2, const TavoImage* plane3),
            (destination, source, format, plane1, plane2, plane3))
/* A new block of count records of 3 bytes (plane 1, 2, 3 in 8-bit form) of library RGB values. */
HV_FUNCTION(HV_NAMED, Zero, uint8_t*, tavoPrivIntegerToColorValue,
            (const uint32_t* values, int32_t count, int32_t format), (values, count, format))
/* A new block of count library RGB values of such records. */
HV_FUNCTION(HV_NAMED, Zero, uint32_t*, tavoPrivColorValueToInteger,
            (const uint8_t* records, int32_t count, int32_t format), (records, count, format))
/* One colour in 8-bit form from a format to another; on failure a zero record and the last error. */
HV_FUNCTION(HV_NAMED, Zero, TavoColorValue, tavoChangeColorSpace,
            (const TavoColorValue* colour, int32_t sourceFormat, int32_t destFormat),
            (colour, sourceFormat, destFormat))
/* One colour from a format to another; offset in degrees is added to hues; white null means D65.
 * Returns out, or null on failure. */
HV_FUNCTION(HV_NAMED, Zero, TavoColorValue2*, tavoChangeColorSpace2,
            (TavoColorValue2 * out, const TavoColorValue2* in, int32_t sourceFormat, int32_t destFormat, double offset,
             const TavoWhiteReference* white),
            (out, in, sourceFormat, destFormat, offset, white))
/* allPlanes nonzero equalises red, green and blue, 0 the lightness only. */
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoColorEqualize,
            (TavoImage * destination, const TavoImage* source, int32_t allPlanes), (destination, source, allPlanes))
/* A U8 image: newValue where the three planes lie in their ranges (in 8-bit form), 0 elsewhere. */
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoColorThreshold,
            (TavoImage * destination, const TavoImage* source, int32_t newValue, int32_t format,
             const TavoColorRange* range1, const TavoColorRange* range2, const TavoColorRange* range3),
            (destination, source, newValue, format, range1, range2, range3))
/* Each plane of a byte format through its 256-entry table (null: unchanged). */
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoColorLookup,
            (TavoImage * destination, const TavoImage* source, int32_t format, const TavoImage* mask,
             const int16_t* table1, const int16_t* table2, const int16_t* table3),
            (destination, source, format, mask, table1, table2, table3))

/* Analysis: measurements of grey images, histograms, thresholds, particles, circles, curves and colour
 * signatures (records in hvvision/analysis.h). Report arrays are sized and filled by the library. */
/* The centre of the pixel mass (values as weights) under the mask; of the pixels alone when all are 0. */
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoCentroid, (const TavoImage* image, TavoPoint* centroid, const TavoImage* mask),
            (image, centroid, mask))
/* The means of the columns, rows, rising diagonals (lower left to upper right, from the top-left
 * corner) and falling diagonals (from the bottom-left corner) of rect clipped to the image, those
 * that method selects (kTavoLinear...); the others are left empty. Arrays of float. */
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoPrivLinearAverages,
            (const TavoImage* image, TavoRect rect, int32_t method, TavoHandle* columns, TavoHandle* rows,
             TavoHandle* rising, TavoHandle* falling),
            (image, rect, method, columns, rows, rising, falling))
/* The pixels of the 8-connected line between two points of the image: their values, statistics and
 * coordinates (points: TavoPoint). */
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoPrivLineProfile,
            (const TavoImage* image, Priv_LineProfileReport* report, float x1, float y1, float x2, float y2,
             TavoHandle* points),
            (image, report, x1, y1, x2, y2, points))
/* The pixels along the outlines of the ROI's external contours, contour after contour. */
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoPrivROIProfile,
            (const TavoImage* image, Priv_LineProfileReport* report, TavoHandle* points, const TavoROI* roi),
            (image, report, points, roi))
/* The pixels from minimum to maximum counted into classes of equal width; a range of 0 to 0 is 0 to 255
 * for U8 images and the image's own range otherwise. */
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoPrivHistogram,
            (const TavoImage* image, Priv_HistogramReport* report, int32_t classes, float minimum, float maximum,
             const TavoImage* mask),
            (image, report, classes, minimum, maximum, mask))
/* The values spread over minimum to maximum (0 to 0: as tavoPrivHistogram) by their cumulative count,
 * from the given histogram or the source's own. */
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoPrivEqualize,
            (TavoImage * destination, const TavoImage* source, const Priv_HistogramReport* histogram, float minimum,
             float maximum, const TavoImage* mask),
            (destination, source, histogram, minimum, maximum, mask))
/* The statistics of the image (inside the mask), and one record per label 1..n of a labelled mask. */
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoPrivQuantify,
            (const TavoImage* image, Priv_QuantifyReport* global, TavoHandle* regions, const TavoImage* mask),
            (image, global, regions, mask))
/* Particles of a binary image (nonzero pixels), in the order of their first pixels. */
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoPrivParticle,
            (const TavoImage* image, int32_t connectivity8, TavoHandle* report), (image, connectivity8, report))
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoPrivParticleReport,
            (const TavoImage* image, int32_t connectivity8, int32_t calibrated, TavoHandle* report),
            (image, connectivity8, calibrated, report))
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoPrivBasicParticle,
            (const TavoImage* image, int32_t connectivity8, TavoHandle* report), (image, connectivity8, report))
/* One measurement (0..88) of every particle, as doubles. */
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoPrivParticleMeasurement,
            (const TavoImage* image, int32_t measurement, int32_t connectivity8, int32_t calibrated,
             TavoHandle* results),
            (image, measurement, connectivity8, calibrated, results))
/* One particle parameter (0..49) of each record of a full report, as floats. */
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoPrivCalculateCoefficients,
            (const TavoImage* image, int32_t parameter, const TavoHandle* report, TavoHandle* results),
            (image, parameter, report, results))
/* Keeps the records of a basic or full report whose parameters lie in every criterion's range; with
 * rejectBorder the particles that touch the image's edge go too. */
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoPrivParticleDiscrimination,
            (const TavoImage* image, TavoHandle* basic, TavoHandle* full, int32_t rejectBorder,
             const TavoHandle* criteria),
            (image, basic, full, rejectBorder, criteria))
/* A new block of count floats: the parameters of one particle. */
HV_FUNCTION(HV_NAMED, Zero, float*, tavoPrivParticleCoefficients,
            (const TavoImage* image, const Priv_ComplexParticleReport* particle, const int32_t* codes, int32_t count),
            (image, particle, codes, count))
/* Keeps (removeMatches 0) or removes the particles that match every criterion; binary results. */
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoPrivParticleFilter,
            (TavoImage * destination, const TavoImage* source, const TavoHandle* criteria, int32_t removeMatches,
             int32_t connectivity8),
            (destination, source, criteria, removeMatches, connectivity8))
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoPrivParticleFilter2,
            (TavoImage * destination, const TavoImage* source, const TavoHandle* criteria, int32_t removeMatches,
             int32_t* count, int32_t connectivity8),
            (destination, source, criteria, removeMatches, count, connectivity8))
/* Also rejects particles touching the edge, and works inside the ROI only (null: the whole image). */
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoPrivParticleFilter3,
            (TavoImage * destination, const TavoImage* source, const TavoHandle* criteria, int32_t removeMatches,
             int32_t* count, int32_t connectivity8, int32_t rejectBorders, const TavoROI* roi),
            (destination, source, criteria, removeMatches, count, connectivity8, rejectBorders, roi))
/* The watershed zones of a grey image (its minima flooded): zones labelled 1..n, the lines between them 0. */
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoWatershedTransform,
            (TavoImage * destination, const TavoImage* source, int32_t connectivity8, int32_t* zones),
            (destination, source, connectivity8, zones))
/* Circles of a binary image, overlapping ones separated; the destination labels each circle's pixels. */
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoPrivFindCircles,
            (TavoImage * destination, const TavoImage* source, float minRadius, float maxRadius, TavoHandle* report,
             int32_t mode),
            (destination, source, minRadius, maxRadius, report, mode))
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoPrivExtractCurves,
            (const TavoImage* image, const Priv_CurveOptions* options, const TavoROI* roi, TavoHandle* report),
            (image, options, roi, report))
/* Brightness, contrast and gamma of grey images, on the byte scale: 16-bit images lay their type's
 * range on it, floating-point images their own range. */
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoBCGTransform,
            (TavoImage * destination, const TavoImage* source, const Priv_BCGOptions* options, const TavoImage* mask),
            (destination, source, options, mask))
/* The region of pixels connected to the seed whose values lie within tolerance of the seed's, as
 * replacement on a U8 image of the source's size (0 elsewhere). */
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoMagicWand,
            (TavoImage * destination, const TavoImage* source, TavoIntegerPoint seed, float tolerance,
             int32_t connectivity8, float replacement),
            (destination, source, seed, tolerance, connectivity8, replacement))
/* Each range as tavoThreshold; pixels in no range become 0, later ranges win. */
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoMultithreshold,
            (TavoImage * destination, const TavoImage* source, const TavoThresholdData* ranges, int32_t count),
            (destination, source, ranges, count))
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoPrivMultiThreshold2,
            (const TavoImage* source, TavoImage* destination, const TavoHandle* ranges), (source, destination, ranges))
/* Two classes: the threshold in the image's values, and a table of 256 entries (0 below, 1 from it on)
 * over the image's range in 256 steps. */
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoPrivAutoBThreshold,
            (const TavoImage* source, int32_t method, int16_t* table, int32_t* threshold),
            (source, method, table, threshold))
/* classes classes by inter-class variance: the ranges (new value: the class number) and the table. */
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoPrivAutoMThreshold,
            (const TavoImage* source, int32_t classes, TavoThresholdData* ranges, int16_t* table),
            (source, classes, ranges, table))
/* The classes that a method finds: the ranges array (Priv_MultiThresholdData) and the destination, in
 * which each class's pixels take the class number (0 for the first). */
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoPrivAutoThreshold,
            (TavoImage * destination, const TavoImage* source, int32_t classes, int32_t method, TavoHandle* ranges,
             const TavoImage* mask),
            (destination, source, classes, method, ranges, mask))
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoLocalThreshold,
            (TavoImage * destination, const TavoImage* source, int32_t windowWidth, int32_t windowHeight,
             int32_t method, double deviationWeight, int32_t objects, float replaceValue),
            (destination, source, windowWidth, windowHeight, method, deviationWeight, objects, replaceValue))
/* Histograms of the three planes of a colour image in a format (0..5). */
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoPrivColorHistogram,
            (const TavoImage* source, Priv_HistogramReport* plane1, Priv_HistogramReport* plane2,
             Priv_HistogramReport* plane3, int32_t classes, int32_t format, const TavoImage* mask),
            (source, plane1, plane2, plane3, classes, format, mask))
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoPrivColorHistogram3,
            (const TavoImage* source, Priv_HistogramReport* plane1, Priv_HistogramReport* plane2,
             Priv_HistogramReport* plane3, int32_t classes, int32_t format, const TavoImage* mask,
             const TavoWhiteReference* white),
            (source, plane1, plane2, plane3, classes, format, mask, white))
/* Brightness, contrast and gamma of each of red, green and blue. */
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoColorBCGTransform,
            (TavoImage * destination, const TavoImage* source, const Priv_BCGOptions* red, const Priv_BCGOptions* green,
             const Priv_BCGOptions* blue, const TavoImage* mask),
            (destination, source, red, green, blue, mask))
/* The colour spectrum of the image inside the ROI (doubles, summing to 1); sensitivity 0..2 sets the
 * number of hue sectors, saturation the least saturation of a colour counted by its hue. */
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoPrivLearnColor,
            (const TavoImage* source, const TavoROI* roi, int32_t sensitivity, int32_t saturation,
             TavoHandle* spectrum),
            (source, roi, sensitivity, saturation, spectrum))
/* One score (0..1000) per external contour of the ROI (one for the whole image without one): how
 * closely its spectrum matches the given one. */
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoPrivMatchColorInformation,
            (const TavoImage* source, int32_t saturation, const TavoHandle* spectrum, const TavoROI* roi,
             TavoHandle* scores),
            (source, saturation, spectrum, roi, scores))

/* Image files. A file's format is told by its content, never by its name; library format codes are
 * those of files.h. Colour tables: 256 entries, either four-byte library RGB values or three-byte
 * red, green, blue records (the palette forms); count receives the number of entries the file held
 * (0 for a file without a colour table). A write that fails leaves an existing file as it was. */
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoReadFile,
            (TavoImage * image, const char* path, TavoRGBValue* colorTable, int32_t* count),
            (image, path, colorTable, count))
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoPrivReadImage,
            (TavoImage * image, const char* path, uint8_t* rgbTable, int32_t* count), (image, path, rgbTable, count))
/* As tavoPrivReadImage, and the image takes the vision information stored in the file. */
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoPrivReadImageAndVisionInfo,
            (TavoImage * image, const char* path, uint8_t* rgbTable, int32_t* count), (image, path, rgbTable, count))
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoPrivWriteImageFile,
            (const TavoImage* image, const char* path, int32_t format, const TavoRGBValue* colorTable),
            (image, path, format, colorTable))
/* palette: an array of 256 three-byte records, or empty for none. */
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoPrivWriteImage,
            (const TavoImage* image, const char* path, int32_t format, const TavoHandle* palette),
            (image, path, format, palette))
/* A PNG file with the image's vision information in a private chunk. */
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoPrivWriteImageAndVisionInfo,
            (const TavoImage* image, const char* path, const TavoHandle* palette), (image, path, palette))
/* compress 1 writes 8-bit images run-length encoded. */
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoPrivWriteBMPFile,
            (const TavoImage* image, const char* path, int32_t compress, const TavoHandle* palette),
            (image, path, compress, palette))
/* quality 0 to 1000 (larger values count as 1000). */
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoPrivWriteJPEGFile, (const TavoImage* image, const char* path, int32_t quality),
            (image, path, quality))
/* speed 0 (smallest file) to 1000 (fastest); useBitDepth 1 stores only the image's bit depth of a
 * 16-bit image (the significant-bits chunk) and scales nothing. */
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoPrivWritePNGFile,
            (const TavoImage* image, const char* path, int32_t speed, int32_t useBitDepth, const TavoHandle* palette),
            (image, path, speed, useBitDepth, palette))
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoPrivWriteTIFFFile,
            (const TavoImage* image, const char* path, const Priv_TIFFFileOptions* options, const TavoHandle* palette),
            (image, path, options, palette))
/* lossless 1 ignores the ratio; otherwise the file is about ratio times smaller than the pixels. */
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoPrivWriteJPEG2000File,
            (const TavoImage* image, const char* path, int32_t lossless, float ratio,
             const Priv_JPEG2000FileAdvancedOptions* options, const TavoHandle* palette),
            (image, path, lossless, ratio, options, palette))
/* Any of the five addresses may be null. */
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoPrivGetFileInformation,
            (const char* path, int32_t* width, int32_t* height, int32_t* format, int32_t* bitsPerPixel,
             int32_t* imageType),
            (path, width, height, format, bitsPerPixel, imageType))

/* Flattening: the image as one block (free it with tavoDispose). type 0 the pixels, 1 the pixels and
 * the vision information; compression 0 none, 1 JPEG (U8 and RGB32 only; quality 0 to 1000), 2
 * lossless packing. */
HV_FUNCTION(HV_NAMED, Zero, void*, tavoFlatten,
            (const TavoImage* image, int32_t type, int32_t compression, int32_t quality, int32_t* size),
            (image, type, compression, quality, size))
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoUnflatten, (TavoImage * image, const void* data, uint32_t size),
            (image, data, size))

/* Overlays: drawing kept beside an image's pixels. Colours are library RGB values
 * (kTavoTransparentColor: none); modes 0 frame, 1 paint, 4 highlight (rectangles only; elsewhere
 * paint), 2 and 3 as frame and paint with the inverse of what lies below. reserved must be null. */
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoPrivOverlayLine,
            (TavoImage * image, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const uint32_t* color, void* reserved),
            (image, x1, y1, x2, y2, color, reserved))
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoPrivOverlayRect,
            (TavoImage * image, TavoRect rectangle, const uint32_t* color, int32_t mode, void* reserved),
            (image, rectangle, color, mode, reserved))
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoPrivOverlayOval,
            (TavoImage * image, TavoRect rectangle, const uint32_t* color, int32_t mode, void* reserved),
            (image, rectangle, color, mode, reserved))
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoPrivOverlayArc,
            (TavoImage * image, const Priv_OverlayArcInfo* arc, const uint32_t* color, int32_t mode, void* reserved),
            (image, arc, color, mode, reserved))
/* mode 0 draws an open polyline, any other mode a closed polygon (1 filled). */
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoPrivOverlayPoints,
            (TavoImage * image, const TavoIntegerPoint* points, int32_t count, const uint32_t* color, int32_t mode,
             void* reserved),
            (image, points, count, color, mode, reserved))
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoPrivOverlayText,
            (TavoImage * image, const char* text, int32_t x, int32_t y, const TavoTextOptions* options, void* reserved),
            (image, text, x, y, options, reserved))
/* width x height 32-bit pixels (blue, green, red, fourth byte), row after row from the top, whose top
 * left corner is at (x, y); pixels of value kTavoTransparentColor show what lies below. */
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoPrivOverlayPicture,
            (TavoImage * image, int32_t x, int32_t y, const uint32_t* pixels, int32_t width, int32_t height,
             void* reserved),
            (image, x, y, pixels, width, height, reserved))
/* An enhanced metafile (its handle) played into the rectangle; the overlay keeps its own copy. */
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoOverlayMetafile,
            (TavoImage * image, void* metafile, TavoRect rectangle, void* reserved),
            (image, metafile, rectangle, reserved))
/* Each contour of the ROI in its own colour; outline 1 draws outlines (0 fills them). */
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoPrivOverlayROI,
            (TavoImage * image, const TavoROI* roi, int32_t outline, void* reserved1, void* reserved2),
            (image, roi, outline, reserved1, reserved2))
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoPrivClearOverlay, (TavoImage * image, void* reserved), (image, reserved))
/* The source's overlay items are added after the destination's. */
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoPrivCopyOverlay,
            (TavoImage * destination, const TavoImage* source, void* reserved), (destination, source, reserved))
/* Paints the overlay into the pixels and removes it. A U8 image becomes an RGB32 image, its grey
 * levels through the colour table (256 three-byte records; empty: grey); RGB32 and RGBU64 images keep
 * their type; other types are refused. */
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoPrivMergeOverlay,
            (TavoImage * image, const TavoHandle* colorTable, void* reserved), (image, colorTable, reserved))
/* The one painter of overlays: paints the image's overlay onto width x height 32-bit pixels (library
 * RGB values, row after row, stride bytes apart) that show the image from (left, top) at zoom
 * (1: a pixel a pixel). */
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoPrivPaintOverlay,
            (const TavoImage* image, uint32_t* pixels, int32_t width, int32_t height, int32_t stride, double left,
             double top, double zoom),
            (image, pixels, width, height, stride, left, top, zoom))

/* Drawing into pixels. mode 0 frame, 1 paint (in value), 2 frame, 3 paint with the inverse of the
 * pixels; shape 1 rectangle, 2 oval. Grey images only (U8, I16, U16, SGL). */
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoDrawLineOnImage,
            (TavoImage * destination, const TavoImage* source, int32_t mode, TavoIntegerPoint start,
             TavoIntegerPoint end, float value),
            (destination, source, mode, start, end, value))
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoDrawShapeOnImage,
            (TavoImage * destination, const TavoImage* source, TavoRect rectangle, int32_t mode, int32_t shape,
             float value),
            (destination, source, rectangle, mode, shape, value))
/* Text at (x, y) (its top left corner, or the top centre or top right by the alignment 0, 1, 2) in a
 * font (empty: the default font) of size pixels with style bits 1 bold, 2 italic, 4 underline, 8
 * strikeout; fill 0 white, 1 black, 2 inverted, 3 black on white, 4 white on black. width receives
 * the text's width in pixels. U8 images only. */
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoPrivDrawText,
            (TavoImage * destination, const TavoImage* source, const char* text, int32_t x, int32_t y, const char* font,
             int32_t size, int32_t style, int32_t alignment, int32_t fillMode, int32_t* width, int32_t reserved),
            (destination, source, text, x, y, font, size, style, alignment, fillMode, width, reserved))
/* Text with the options' font, style, alignments, angle and colours (colour images in their colours,
 * grey images in the colours' grey levels); invert 1 inverts the pixels under the text instead. */
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoPrivDrawText2,
            (const TavoImage* source, TavoImage* destination, const char* text, int32_t x, int32_t y,
             const TavoTextOptions* options, int32_t invert, int32_t* width),
            (source, destination, text, x, y, options, invert, width))

/* AVI files: sessions are positive numbers. Frames of U8 or RGB32 images are uncompressed
 * device-independent bitmaps (U8 with a grey palette) or Motion JPEG; each may carry a block of data of
 * at most the session's maximum. */
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoOpenAVI, (const char* path), (path))
/* filter null, "" or "Uncompressed" writes uncompressed frames, "Motion JPEG" JPEG frames of the
 * quality (0 to 1000). */
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoCreateAVI,
            (const char* path, const char* filter, int32_t quality, int32_t framesPerSecond, int32_t maxDataSize),
            (path, filter, quality, framesPerSecond, maxDataSize))
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoCloseAVI, (int32_t session), (session))
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoGetAVIInfo, (int32_t session, TavoAVIInfo* info), (session, info))
/* data null reads no data; otherwise *size is the room in data on entry and the data's size on return,
 * and *flattened says whether the data was written flattened. */
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoPrivReadAVIFrame,
            (TavoImage * image, int32_t session, int32_t index, void* data, uint32_t* size, int32_t* flattened),
            (image, session, index, data, size, flattened))
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoPrivWriteAVIFrame,
            (const TavoImage* image, int32_t session, const void* data, uint32_t size, int32_t flattened),
            (image, session, data, size, flattened))
/* A new block of count pointers to the names of the compression filters (free it with tavoDispose). */
HV_FUNCTION(HV_NAMED, Zero, char**, tavoGetFilterNames, (int32_t * count), (count))

/* The clipboard, as a device-independent bitmap. tavoClipboardToImage returns 1 when it read an image
 * and 2 when the clipboard holds none. */
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoImageToClipboard, (const TavoImage* image, const TavoRGBValue* palette),
            (image, palette))
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoClipboardToImage, (TavoImage * image, TavoRGBValue* palette), (image, palette))
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoPrivWriteImageToClipboard, (const TavoImage* image, const TavoHandle* palette),
            (image, palette))
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoPrivReadImageFromClipboard,
            (TavoImage * image, int32_t* hasImage, uint8_t* rgbTable, int32_t* count),
            (image, hasImage, rgbTable, count))

/* The image file dialog. The results are written into resultA (the file, or with multiple selection
 * the folder) and resultB (with multiple selection the files, zero-separated); cancelled is always
 * written. */
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoPrivShowFileDialog,
            (const char* initialDirectory, uint8_t multipleSelection, const char* fileName,
             const char* defaultExtension, const char* filter, int32_t filterIndex, const char* title, int32_t flags,
             TavoHandle* resultA, TavoHandle* resultB, int32_t* cancelled, int32_t reserved),
            (initialDirectory, multipleSelection, fileName, defaultExtension, filter, filterIndex, title, flags,
             resultA, resultB, cancelled, reserved))

/* Palettes: index 0 grey, 1 binary, 2 gradient, 3 rainbow, 4 temperature; table receives 256 records
 * of red, green, blue. */
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoPrivGetPaletteTable, (int32_t index, uint8_t* table), (index, table))

/* Display windows. A display window shows a copy of an image (taken at tavoPrivSetDisplayImage and
 * tavoPrivRefreshDisplayImage) through a palette and a display mapping, with the contours drawn on it,
 * and lets the user zoom, pan and draw or edit contours. It reports to itself, by sent messages:
 * WM_USER+4 zoomed (wParam: float* factor), WM_USER+5 panned (wParam: int32_t[2] new origin, lParam:
 * int32_t[2] change), WM_USER+8 an edit begins, WM_USER+9 a contour was added, WM_USER+10 removed,
 * WM_USER+11 changed (wParam: the contour id), WM_USER+12 the edit ends, WM_USER+16 all contours
 * removed, WM_USER+13 mouse (wParam: the mouse message, lParam: int32_t[3] key flags, x, y in image
 * pixels), WM_USER+15 during a render (wParam: the render's context, lParam: RECT* to map). Windows and
 * device contexts pass as void*. Tools: 0 selection, 1 point, 2 line, 3 rectangle, 4 oval, 5 polygon,
 * 6 freehand region, 7 annulus, 8 zoom, 9 pan, 10 broken line, 11 freehand line, 12 rotated rectangle.
 * Colours passed by value are COLORREFs; colours by pointer and of contours are in library order.
 * Contour ids are nonzero, process-wide and never reused. The window's state goes with the window. */
HV_FUNCTION(HV_NAMED, Zero, void*, tavoPrivCreateDisplayWindow, (void* parent), (parent))
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoPrivEmbedDisplayWindow, (void* window, void* parent), (window, parent))
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoPrivSetDisplayImage, (void* window, const TavoImage* image), (window, image))
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoPrivRefreshDisplayImage, (void* window), (window))
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoPrivUpdateDisplayWindow, (void* window), (window))
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoPrivRenderDisplayWindow,
            (void* window, void* memoryDC, void* targetDC, void* context), (window, memoryDC, targetDC, context))
/* The window's toolbar and status line, as its panel shows them, into a device context of that size. */
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoPrivRenderDisplayPanel,
            (void* window, void* dc, int32_t width, int32_t height), (window, dc, width, height))
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoPrivSetDisplayTool, (void* window, int32_t tool), (window, tool))
/* table: count entries, each a tool the window offers (or -1). */
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoPrivSetToolMask, (void* window, const int32_t* table, int32_t count),
            (window, table, count))
/* The factors are clamped to 1/64 .. 64; the window zooms by the first. */
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoPrivSetZoom, (void* window, float x, float y), (window, x, y))
/* origin: the image pixel at the window's top left; adjusted in place to what the window shows. */
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoPrivSetOrigin, (void* window, int32_t* origin), (window, origin))
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoPrivSetDisplayCenter, (void* window, int32_t* center), (window, center))
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoPrivGetDisplayCenter, (void* window, int32_t* center), (window, center))
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoPrivShowToolInfo, (void* window, int32_t show), (window, show))
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoPrivShowImageInfo, (void* window, int32_t show), (window, show))
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoPrivEnableDisplayWindow, (void* window, int32_t enable), (window, enable))
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoPrivShowScrollbars, (void* window, int32_t show), (window, show))
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoPrivSetContextSensitiveTools, (void* window, int32_t on), (window, on))
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoPrivShowToolbar, (void* window, int32_t show), (window, show))
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoPrivSetAutoDelete, (void* window, int32_t on), (window, on))
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoPrivSetNonTearing, (void* window, int32_t on), (window, on))
/* set 1 sets the flag from *flag, 0 reads it into *flag. */
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoPrivZoomToFit, (void* window, int32_t* flag, int32_t set), (window, flag, set))
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoPrivSetToolsDialogLayout, (void* window, int32_t height, int32_t offset),
            (window, height, offset))
/* size receives the width and height of the tools panel for a window of that width ((0, 0): none). */
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoPrivGetDisplayExtent, (void* window, int32_t width, int32_t* size),
            (window, width, size))
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoPrivSetFrameColor, (void* window, uint32_t color), (window, color))
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoPrivSetStatusBarTextColor, (void* window, uint32_t color), (window, color))
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoPrivSetImageAreaColor, (void* window, uint32_t color), (window, color))
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoPrivSetDefaultRegionColor, (void* window, uint32_t color), (window, color))
/* index 0..4 the library's tables, 5 the given 768-byte red, green, blue table. */
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoPrivSetDisplayPalette, (void* window, int32_t index, const uint8_t* table),
            (window, index, table))
/* Checks a mapping: 0 (with the error set) for an unknown policy, a range that is empty or reversed (of
 * percent: outside 0..100), or a shift count outside 0..16. */
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoPrivComputeDisplayMapping,
            (int32_t policy, int32_t minimum, int32_t maximum, int32_t shift), (policy, minimum, maximum, shift))
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoPrivApplyDisplayMapping, (void* window, const Priv_DisplayMapping* mapping),
            (window, mapping))
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoPrivSetDisplayBackground,
            (void* window, int32_t fillStyle, int32_t hatchStyle, const uint32_t* fill, const uint32_t* background),
            (window, fillStyle, hatchStyle, fill, background))
/* n below 0: no limit. */
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoPrivSetMaxContours, (void* window, int32_t n), (window, n))
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoPrivClearDisplayROI, (void* window, int32_t reserved), (window, reserved))
/* The window keeps a copy of the contour; the id of the new display contour, 0 on failure. */
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoPrivAddDisplayContour,
            (void* window, const TavoContour* contour, int32_t flag), (window, contour, flag))
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoPrivReplaceDisplayContour,
            (void* window, int32_t id, const TavoContour* contour), (window, id, contour))
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoPrivRemoveDisplayContour, (void* window, int32_t id), (window, id))
/* A new contour (free it with tavoPrivContourInfoFree) that describes a display contour, or null. */
HV_FUNCTION(HV_ORDINAL(34), Zero, TavoContour*, tavoPrivGetDisplayContour, (int32_t id), (id))
HV_FUNCTION(HV_ORDINAL(44), Zero, int32_t, tavoPrivSetDisplayContourColor, (int32_t id, uint32_t color), (id, color))
HV_FUNCTION(HV_ORDINAL(47), Zero, int32_t, tavoPrivSetDisplayContourVisible, (int32_t id, int32_t visible),
            (id, visible))

/* Grayscale pattern matching (records in hvvision/matching.h). Learning attaches the template's
 * learned information to the template image; matching writes one Priv_PatternMatchReportItem per
 * match into the report, best first. The search rectangle is clipped to the image. */
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoLearnPattern, (TavoImage * image, int32_t learnMode), (image, learnMode))
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoLearnPattern2,
            (TavoImage * image, int32_t learnMode, const Priv_LearnPatternAdvancedOptions* advanced),
            (image, learnMode, advanced))
HV_FUNCTION(HV_ORDINAL(195), Zero, int32_t, tavoPrivMatchPattern,
            (const TavoImage* image, const TavoImage* pattern, const Priv_MatchPatternOptions* options,
             TavoRect searchRect, TavoHandle* report, int32_t* numMatches),
            (image, pattern, options, searchRect, report, numMatches))
HV_FUNCTION(HV_ORDINAL(303), Zero, int32_t, tavoPrivMatchPattern2,
            (const TavoImage* image, const TavoImage* pattern, const Priv_MatchPatternOptions* options,
             TavoRect searchRect, TavoHandle* report),
            (image, pattern, options, searchRect, report))
/* Improves each given match (position, angle, score) and writes the improved ones. */
HV_FUNCTION(HV_ORDINAL(304), Zero, int32_t, tavoPrivRefineMatches,
            (const TavoImage* image, const TavoImage* pattern, const TavoHandle* matches,
             const Priv_MatchPatternOptions* options, TavoHandle* refined),
            (image, pattern, matches, options, refined))
/* Colour patterns: the template's lightness is searched as a grayscale pattern, and each place found is
 * scored by its shape, its colour spectrum or both. */
HV_FUNCTION(HV_ORDINAL(198), Zero, int32_t, tavoPrivLearnColorPattern,
            (TavoImage * image, const Priv_LearnColorPatternOptions* options), (image, options))
HV_FUNCTION(HV_ORDINAL(199), Zero, int32_t, tavoPrivMatchColorPattern,
            (const TavoImage* image, const TavoImage* pattern, const Priv_MatchColorPatternOptions* options,
             TavoRect searchRect, TavoHandle* report, int32_t* numMatches),
            (image, pattern, options, searchRect, report, numMatches))
/* Binary shapes: the particles of source (nonzero pixels) whose invariant moments agree with those of
 * the largest particle of pattern within tolerance; destination keeps only them. */
HV_FUNCTION(HV_ORDINAL(203), Zero, int32_t, tavoPrivShapeMatch,
            (const TavoImage* source, const TavoImage* pattern, TavoImage* destination, int32_t scaleInvariance,
             int32_t connectivity8, double tolerance, TavoHandle* report),
            (source, pattern, destination, scaleInvariance, connectivity8, tolerance, report))
/* Shape detection on the curves of an image inside an optional ROI: one record per circle, ellipse,
 * line segment or rectangle whose size lies within the descriptor and whose score reaches the least. */
HV_FUNCTION(HV_ORDINAL(330), Zero, int32_t, tavoPrivDetectCircles,
            (const TavoImage* image, const Priv_CircleDescriptor* descriptor, const Priv_ShapeDetectionOptions* options,
             const TavoROI* roi, TavoHandle* report),
            (image, descriptor, options, roi, report))
HV_FUNCTION(HV_ORDINAL(331), Zero, int32_t, tavoPrivDetectEllipses,
            (const TavoImage* image, const Priv_EllipseDescriptor* descriptor,
             const Priv_ShapeDetectionOptions* options, const TavoROI* roi, TavoHandle* report),
            (image, descriptor, options, roi, report))
HV_FUNCTION(HV_ORDINAL(332), Zero, int32_t, tavoPrivDetectLines,
            (const TavoImage* image, const Priv_LineDescriptor* descriptor, const Priv_ShapeDetectionOptions* options,
             const TavoROI* roi, TavoHandle* report),
            (image, descriptor, options, roi, report))
HV_FUNCTION(HV_ORDINAL(333), Zero, int32_t, tavoPrivDetectRectangles,
            (const TavoImage* image, const Priv_RectangleDescriptor* descriptor,
             const Priv_ShapeDetectionOptions* options, const TavoROI* roi, TavoHandle* report),
            (image, descriptor, options, roi, report))

/* Geometric patterns. Learning finds the template's edges (with the curve options) and its features
 * and attaches them to the template image, the origin offset from its centre and inside the mask's
 * nonzero pixels when a mask is given. Matching writes one Priv_GeometricPatternMatchReportItem2 per
 * match, best first, searching only inside the ROI when one is given. */
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoLearnGeometricPattern,
            (TavoImage * image, float originX, float originY, const Priv_CurveOptions* curveOptions,
             const Priv_LearnGeometricPatternAdvancedOptions* advanced, const TavoImage* mask),
            (image, originX, originY, curveOptions, advanced, mask))
HV_FUNCTION(HV_ORDINAL(336), Zero, int32_t, tavoPrivMatchGeometricPattern,
            (const TavoImage* image, const TavoImage* pattern, const Priv_MatchGeometricPatternOptions* options,
             const TavoROI* roi, TavoHandle* report),
            (image, pattern, options, roi, report))
/* Multiple geometric templates (free them with tavoDispose): copies of learned templates under
 * labels, each with match options of its own (the defaults until some are set). */
HV_FUNCTION(HV_ORDINAL(337), Zero, void*, tavoPrivCreateMultipleGeometricTemplate, (void), ())
HV_FUNCTION(HV_ORDINAL(338), Zero, int32_t, tavoPrivAddGeometricTemplate,
            (void* templates, const TavoImage* image, const char* label), (templates, image, label))
HV_FUNCTION(HV_ORDINAL(339), Zero, int32_t, tavoPrivSetGeometricTemplateMatchOptions,
            (void* templates, const char* label, const Priv_MatchGeometricPatternOptions* options),
            (templates, label, options))
HV_FUNCTION(HV_ORDINAL(340), Zero, int32_t, tavoPrivLearnMultipleGeometricPatterns, (void* templates), (templates))
/* *writable receives 1 when the templates have been learned since the last change, else 0. */
HV_FUNCTION(HV_ORDINAL(341), Zero, int32_t, tavoPrivCheckMultipleGeometricTemplate,
            (const void* templates, int32_t* writable), (templates, writable))
HV_FUNCTION(HV_ORDINAL(342), Zero, int32_t, tavoPrivMatchMultipleGeometricPatterns,
            (const TavoImage* image, const void* templates, const TavoROI* roi, TavoHandle* report),
            (image, templates, roi, report))
/* The features learned in a template image, and the features of the curves of a curve report
 * (Priv_CurveReportItem) of the types selected (all without options). */
HV_FUNCTION(HV_ORDINAL(343), Zero, int32_t, tavoPrivGetGeometricTemplateFeatureInfo,
            (const TavoImage* image, TavoHandle* features), (image, features))
HV_FUNCTION(HV_ORDINAL(344), Zero, int32_t, tavoPrivGetGeometricFeaturesFromCurves,
            (const TavoHandle* curves, const Priv_GeometricFeatureTypeOptions* types, TavoHandle* features),
            (curves, types, features))
/* Multiple geometric template files; description: 256 bytes filled with the file's zero-terminated
 * description on reading, a zero-terminated text or null on writing. */
HV_FUNCTION(HV_NAMED, Zero, void*, tavoReadMultipleGeometricPatternFile, (const char* path, char* description),
            (path, description))
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoWriteMultipleGeometricPatternFile,
            (const void* templates, const char* path, const char* description), (templates, path, description))

/* Classifier sessions (free them with tavoDispose). type: kTavoClassifierCustom or
 * kTavoClassifierParticle. A custom session takes feature vectors, a particle session images whose
 * largest particle it describes by shape. Names are zero-terminated; indexes are 0-based, -1 for all. */
HV_FUNCTION(HV_NAMED, Zero, void*, tavoCreateClassifier, (int32_t type), (type))
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoAddClassifierSample,
            (const TavoImage* image, void* session, const TavoROI* roi, const char* className, const double* vector,
             int32_t length),
            (image, session, roi, className, vector, length))
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoDeleteClassifierSample, (void* session, int32_t index), (session, index))
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoRelabelClassifierSample, (void* session, int32_t index, const char* className),
            (session, index, className))
/* index -1: *count receives the number of samples. Otherwise the sample's thumbnail goes into image,
 * its name into the characters of className and its vector into vector (each when not null). */
HV_FUNCTION(HV_ORDINAL(312), Zero, int32_t, tavoPrivGetClassifierSampleInfo,
            (TavoImage * image, void* session, int32_t index, int32_t* count, TavoHandle* className,
             TavoHandle* vector),
            (image, session, index, count, className, vector))
/* Classifies an image's particle (vector null) or a feature vector into report. */
HV_FUNCTION(HV_ORDINAL(311), Zero, int32_t, tavoPrivClassify,
            (const TavoImage* image, void* session, const TavoROI* roi, const double* vector, int32_t length,
             Priv_ClassifierReport* report),
            (image, session, roi, vector, length, report))
HV_FUNCTION(HV_ORDINAL(313), Zero, int32_t, tavoPrivTrainNearestNeighbor,
            (void* session, const Priv_NearestNeighborOptions* options, Priv_KNNTrainingReport* report),
            (session, options, report))
/* Classifies every sample against the others (leaving it out while its class has other members). */
HV_FUNCTION(HV_ORDINAL(316), Zero, int32_t, tavoPrivGetClassifierAccuracy,
            (void* session, Priv_ClassifierAccuracyReport* report), (session, report))
/* The engine options a session was trained with; kTavoErrorClassifierNoEngineOptions before training. */
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoGetNearestNeighborOptions,
            (void* session, Priv_NearestNeighborOptions* options), (session, options))
/* Either record may be null to leave that part unchanged. */
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoSetParticleClassifierOptions,
            (void* session, const Priv_ParticlePreprocessingOptions* preprocessing,
             const Priv_ParticleOptions* options),
            (session, preprocessing, options))
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoGetParticleClassifierOptions,
            (void* session, Priv_ParticlePreprocessingOptions* preprocessing, Priv_ParticleOptions* options),
            (session, preprocessing, options))
/* Classifier files. Reading with a session fills it (mode 1 its samples, mode 2 its options) and
 * returns it; with null it makes a new session. type and engineType receive the file's; description
 * (256 bytes) its zero-terminated description. A file of another kind than the session is refused
 * with kTavoErrorClassifierFileType before anything is read into the session. Write mode 1 leaves
 * out the samples' thumbnails. */
HV_FUNCTION(HV_NAMED, Zero, void*, tavoReadClassifierFile,
            (void* session, const char* path, int32_t mode, int32_t* type, int32_t* engineType, char* description),
            (session, path, mode, type, engineType, description))
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoWriteClassifierFile,
            (void* session, const char* path, int32_t mode, const char* description),
            (session, path, mode, description))

/* Meters. An arc description (free it with tavoPrivFreeObject) is made from the needle's base and
 * its tips at the start and at full scale (mode 1), or from an ROI of two line contours, the needle
 * at the start and at full scale (mode 0, the points unused). The needle sweeps clockwise on the
 * screen from its start to full scale. tavoReadMeter finds a light (or dark) needle and gives its
 * position in per cent of the sweep and the end point of the needle. */
HV_FUNCTION(HV_NAMED, Zero, void*, tavoGetMeterArc,
            (int32_t lightNeedle, int32_t mode, const TavoROI* roi, TavoPoint base, TavoPoint start, TavoPoint end),
            (lightNeedle, mode, roi, base, start, end))
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoReadMeter,
            (const TavoImage* image, const void* arc, double* percentage, TavoPoint* endpoint),
            (image, arc, percentage, endpoint))

/* Golden templates. Learning keeps the template's pixels, the mask's pixels and its edges with the
 * template image (vision information of the golden-template kind); the offset moves the template's
 * origin from its centre. Comparing places that origin where the alignment says and fills the defect
 * images given (either may be null) at the inspection image's size. A template without the learned
 * data is refused with kTavoErrorNoGoldenTemplate. */
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoLearnGoldenTemplate,
            (const TavoImage* templateImage, TavoPoint offset, const TavoImage* mask), (templateImage, offset, mask))
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoCompareGoldenTemplate,
            (const TavoImage* inspection, const TavoImage* templateImage, const TavoImage* brightDefects,
             const TavoImage* darkDefects, const Priv_InspectionAlignment* alignment,
             const Priv_InspectionOptions* options),
            (inspection, templateImage, brightDefects, darkDefects, alignment, options))

/* Seven-segment displays. tavoFindLCDSegments replaces the ROI's contours (a rectangle around the
 * display) by one rectangle per digit; tavoPrivReadLCD reads the digits in those rectangles into the
 * characters of text and one Priv_LCDSegments per digit into segments (when not null). */
HV_FUNCTION(HV_NAMED, Zero, int32_t, tavoFindLCDSegments,
            (TavoROI * roi, const TavoImage* image, const Priv_LCDInformation* information), (roi, image, information))
HV_FUNCTION(HV_ORDINAL(204), Zero, int32_t, tavoPrivReadLCD,
            (const TavoImage* image, const TavoROI* roi, const Priv_LCDInformation* information, TavoHandle* segments,
             TavoHandle* text),
            (image, roi, information, segments, text))
