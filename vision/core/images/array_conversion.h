// The array forms of pixels: whole images as two-dimensional arrays (first dimension the columns),
// single 64-bit colour pixels as four longs (red, green, blue, alpha), and lines of them.
#pragma once

#include <vector>

#include "framework/persistence/data_buffer.h"
#include "hvvision/types.h"

constexpr VARTYPE kNoSingleElementType = 0xFFFF;
constexpr unsigned long kTransparentColor = kTavoTransparentColor;

// The element type of an image type's array form, or kNoSingleElementType.
VARTYPE ImageTypeToVarType(int imageType);
long ClampToUInt16(long value);
// 0 when `value` holds a two-dimensional array (of `columns` x `rows` unless either is -1), else -30003.
long CheckArrayShape2D(const VARIANT* value, SAFEARRAY** array, long columns, long rows, VARTYPE* elementType);
// The element count of dimension `dimension` (1 is the first, the columns of an image).
long DimensionCount(SAFEARRAY* array, unsigned dimension);

void VariantToRGBU64Pixel(const VARIANT* value, TavoRGBU64Value* pixel);  // raises "Value is illegal."
void RGBU64PixelToVariant(const TavoRGBU64Value& pixel, CDataBuffer* out);
std::vector<TavoRGBU64Value> VariantToRGBU64Line(const VARIANT* value);  // -30003 when not 1-D
void RGBU64LineToVariant(const TavoRGBU64Value* pixels, CDataBuffer* out, long count);

// An OLE colour resolved as the library takes it: a system colour (0x80000000 | n) becomes the
// system's colour n, any other its low 24 bits; then red and blue change places. The transparent
// colour passes unchanged.
uint32_t OleColorToLibrary(unsigned long color);
// A library colour in OLE order (red in the low byte).
unsigned long LibraryColorToOle(uint32_t color);
