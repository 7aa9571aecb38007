// The fax codings of bilevel TIFF images.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace hv {

enum class FaxCoding { kRunLength, kGroup3, kGroup4 };

// Decodes `rows` rows of `width` pixels, packed a bit a pixel from the highest bit, 1 for black.
// `options` are Group 3's (bit 0: rows coded against the row above may occur; bit 2: fill bits
// before each end of line); `reversed`, when the file fills each byte from its lowest bit. A damaged
// stream raises kTavoErrorFileCorrupt.
std::vector<uint8_t> DecodeFax(std::span<const uint8_t> bytes, uint32_t width, uint32_t rows, FaxCoding coding,
                               uint32_t options, bool reversed);

}  // namespace hv
