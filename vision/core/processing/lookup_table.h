// What the lookup and conversion methods share: a client's table sized to the source image's type,
// and optional image arguments.
#pragma once

#include "framework/automation/variant.h"
#include "framework/persistence/data_buffer.h"

// The client's values as a table of `element` (VT_I2 or VT_R4) entries: 256 for a U8 source, 65,536
// for the others. A shorter table is padded with entries that map each pixel value to itself, the
// signed values of an I16 image included; a longer one is kept whole. Raises when the values do not convert.
void ReadLookupTable(CDataBuffer* table, VARTYPE element, const VARIANT* values, int32_t sourceType);

// The image of an optional argument: null when left out, else the argument's object (which the method
// opens as an image, raising when it is none).
IDispatch* OptionalImage(Optional image);
