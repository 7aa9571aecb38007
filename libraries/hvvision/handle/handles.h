// Library arrays inside the library: what the families that fill reports use.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "hvvision/types.h"

namespace hv {

// Sets the array to count elements of elementSize bytes (the first ones keep their bytes, new ones are
// 0); raises on failure and leaves the array as it was.
void ResizeHandle(TavoHandle& handle, int32_t elementSize, int32_t count);
// Sets an array of bytes to a text, without a terminating zero (a text may hold zeros).
void SetHandleText(TavoHandle& handle, const std::string& text);
// Ends the array's contents: an empty array afterwards.
void ReleaseHandle(TavoHandle& handle);
// Checks that a caller's array is usable: a count, an element size and storage that agree.
void CheckHandle(const TavoHandle& handle);

// Frees the arrays nested at the given byte offsets of records [first, count) of a report array, whose
// records are elementSize bytes. Nested pointers that are null are skipped and set to null afterwards.
void FreeNestedHandles(TavoHandle& report, int32_t elementSize, int32_t first,
                       std::initializer_list<int32_t> nestedOffsets);

// Refills a report array with count new zeroed records, freeing the old records' nested arrays first.
void RefillReport(TavoHandle& report, int32_t elementSize, int32_t count, std::initializer_list<int32_t> nestedOffsets);

}  // namespace hv
