#pragma once

#include <string>
#include <vector>

namespace test {

// The cells of an ECC 200 symbol of one data region, `side` cells a side, rows from the top, true for
// dark: ASCII codewords (each character plus one), padded to `dataWords`, then `checkWords`
// Reed-Solomon check words over GF(256) with the polynomial 301, placed in the region as the
// standard places them, inside the finder and timing border.
std::vector<std::vector<bool>> EncodeDataMatrix(const std::string& text, int side, int dataWords, int checkWords);

}  // namespace test
