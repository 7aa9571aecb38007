// Reed-Solomon error correction as the two-dimensional symbologies use it, over GF(256) and, for
// PDF417, over the prime field GF(929): a block is its data codewords followed by its check codewords,
// the first codeword the highest power.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace hv {

class GaloisField256 {
  public:
    // primitive: the field's polynomial with its x^8 term (0x11D for QR codes, 0x12D for DataMatrix).
    explicit GaloisField256(int primitive);
    uint8_t Multiply(uint8_t a, uint8_t b) const { return a == 0 || b == 0 ? 0 : exp_[log_[a] + log_[b]]; }
    uint8_t Divide(uint8_t a, uint8_t b) const {  // b nonzero
        return a == 0 ? 0 : exp_[log_[a] + 255 - log_[b]];
    }
    uint8_t Power(int i) const { return exp_[((i % 255) + 255) % 255]; }  // alpha to the i

  private:
    std::array<uint8_t, 512> exp_{};
    std::array<int, 256> log_{};
};

// Corrects the block in place. The generator's roots are alpha^firstRoot onwards, one per check
// codeword. Returns the number of codewords changed, or -1 when the block holds more errors than its
// check codewords can mend (the block is then left as it was).
int CorrectReedSolomon(const GaloisField256& field, int firstRoot, std::vector<uint8_t>& block, int checkWords);

// Corrects a PDF417 block over GF(929) in place: the generator's roots are 3^1 to 3^checkWords. The
// codewords at the positions `erasures` are taken as unknown. Returns the number of codewords changed
// outside the erasures (the errors), or -1 when errors and erasures together are more than the check
// codewords can mend (the block is then left as it was).
int CorrectReedSolomon929(std::vector<int>& block, int checkWords, const std::vector<int>& erasures);

}  // namespace hv
