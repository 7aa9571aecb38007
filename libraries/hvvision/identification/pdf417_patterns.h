// The symbol character table of PDF417.
#pragma once

#include <cstdint>

namespace hv {

// [cluster / 3][codeword]: the first 16 of the 17 modules of the symbol character, bars as 1, the
// first module in bit 15.
extern const uint16_t kPdf417Patterns[3][929];

}  // namespace hv
