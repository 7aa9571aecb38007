/* The one list of the vision services library's functions (Bayer decoding), in the form of the vision
 * library's list (hvvision/functions.h): define
 *     HV_FUNCTION(exported, stub, result, name, parameters, arguments)
 * and HV_NAMED / HV_ORDINAL(n), include this file, and undefine them. The module imports these
 * functions when it is loaded.
 *
 * Results: 0 on success, else a vision library error code (kTavoErrorInvalidParameter for a bad
 * argument, kTavoErrorLookupTableLength for a bit depth the tables cannot have). The library keeps no
 * last error. */

/* Fills three tables (red, green, blue) of 65,536 entries when bitDepth is above 8, else of 256: entry
 * v is the 8-bit value of the sample v times the colour's gain, a bit depth of n bits reaching 255 at
 * 2^n - 1 (at 255 for 8 bits or less), rounded and saturated. Gains are 0 or more; bitDepth at most 16. */
HV_FUNCTION(HV_NAMED, Zero, int32_t, Gen_CalculateBayerColorLUT,
            (double redGain, double greenGain, double blueGain, int32_t* redTable, int32_t* greenTable,
             int32_t* blueTable, int32_t bitDepth),
            (redGain, greenGain, blueGain, redTable, greenTable, blueTable, bitDepth))
/* Decodes a Bayer mosaic (8-bit samples for a bit depth of 8 or less, else 16-bit samples that index
 * the tables by their 16 bits) into 32-bit library RGB pixels (blue, green, red, 0), each sample first
 * passed through the table of its colour, the missing colours interpolated bilinearly. pattern gives
 * the top-left 2 x 2 samples: 0 red green / green blue, 1 green red / blue green, 2 green blue / red
 * green, 3 blue green / green red. Line lengths are in pixels; reserved must be 0. */
HV_FUNCTION(HV_NAMED, Zero, int32_t, Gen_BayerColorDecode,
            (void* destination, const void* source, int32_t height, int32_t width, int32_t destinationLineLength,
             int32_t sourceLineLength, const int32_t* redTable, const int32_t* greenTable, const int32_t* blueTable,
             int32_t pattern, int32_t bitDepth, int32_t reserved),
            (destination, source, height, width, destinationLineLength, sourceLineLength, redTable, greenTable,
             blueTable, pattern, bitDepth, reserved))
