// The fax codings of bilevel TIFF images (ITU-T T.4 and T.6): modified Huffman runs of one row each
// (TIFF's CCITT RLE, and Group 3 one-dimensional), rows coded against the row above (Group 3
// two-dimensional, Group 4). Rows come out packed, one bit a pixel, 1 for black.
#include "libraries/hvvision/files/fax.h"

#include <algorithm>

#include "hvvision/files.h"
#include "libraries/hvvision/core/library.h"

namespace hv {
namespace {

// A run-length code: its length in bits, its bits, and the run it stands for (64 and more: a make-up
// run, to which a terminating run of less than 64 is added).
struct Code {
    uint8_t length;
    uint16_t bits;
    uint16_t run;
};

constexpr Code kWhite[] = {
    {4, 7, 2},      {4, 8, 3},      {4, 11, 4},     {4, 12, 5},     {4, 14, 6},     {4, 15, 7},     {5, 19, 8},
    {5, 20, 9},     {5, 7, 10},     {5, 8, 11},     {5, 27, 64},    {5, 18, 128},   {6, 7, 1},      {6, 8, 12},
    {6, 3, 13},     {6, 52, 14},    {6, 53, 15},    {6, 42, 16},    {6, 43, 17},    {6, 23, 192},   {6, 24, 1664},
    {7, 39, 18},    {7, 12, 19},    {7, 8, 20},     {7, 23, 21},    {7, 3, 22},     {7, 4, 23},     {7, 40, 24},
    {7, 43, 25},    {7, 19, 26},    {7, 36, 27},    {7, 24, 28},    {7, 55, 256},   {8, 53, 0},     {8, 2, 29},
    {8, 3, 30},     {8, 26, 31},    {8, 27, 32},    {8, 18, 33},    {8, 19, 34},    {8, 20, 35},    {8, 21, 36},
    {8, 22, 37},    {8, 23, 38},    {8, 40, 39},    {8, 41, 40},    {8, 42, 41},    {8, 43, 42},    {8, 44, 43},
    {8, 45, 44},    {8, 4, 45},     {8, 5, 46},     {8, 10, 47},    {8, 11, 48},    {8, 82, 49},    {8, 83, 50},
    {8, 84, 51},    {8, 85, 52},    {8, 36, 53},    {8, 37, 54},    {8, 88, 55},    {8, 89, 56},    {8, 90, 57},
    {8, 91, 58},    {8, 74, 59},    {8, 75, 60},    {8, 50, 61},    {8, 51, 62},    {8, 52, 63},    {8, 54, 320},
    {8, 55, 384},   {8, 100, 448},  {8, 101, 512},  {8, 104, 576},  {8, 103, 640},  {9, 204, 704},  {9, 205, 768},
    {9, 210, 832},  {9, 211, 896},  {9, 212, 960},  {9, 213, 1024}, {9, 214, 1088}, {9, 215, 1152}, {9, 216, 1216},
    {9, 217, 1280}, {9, 218, 1344}, {9, 219, 1408}, {9, 152, 1472}, {9, 153, 1536}, {9, 154, 1600}, {9, 155, 1728},
    {11, 8, 1792},  {11, 12, 1856}, {11, 13, 1920}, {12, 18, 1984}, {12, 19, 2048}, {12, 20, 2112}, {12, 21, 2176},
    {12, 22, 2240}, {12, 23, 2304}, {12, 28, 2368}, {12, 29, 2432}, {12, 30, 2496}, {12, 31, 2560}};
constexpr Code kBlack[] = {
    {2, 3, 2},      {2, 2, 3},       {3, 2, 1},       {3, 3, 4},       {4, 3, 5},       {4, 2, 6},      {5, 3, 7},
    {6, 5, 8},      {6, 4, 9},       {7, 4, 10},      {7, 5, 11},      {7, 7, 12},      {8, 4, 13},     {8, 7, 14},
    {9, 24, 15},    {10, 55, 0},     {10, 23, 16},    {10, 24, 17},    {10, 8, 18},     {10, 15, 64},   {11, 103, 19},
    {11, 104, 20},  {11, 108, 21},   {11, 55, 22},    {11, 40, 23},    {11, 23, 24},    {11, 24, 25},   {11, 8, 1792},
    {11, 12, 1856}, {11, 13, 1920},  {12, 202, 26},   {12, 203, 27},   {12, 204, 28},   {12, 205, 29},  {12, 104, 30},
    {12, 105, 31},  {12, 106, 32},   {12, 107, 33},   {12, 210, 34},   {12, 211, 35},   {12, 212, 36},  {12, 213, 37},
    {12, 214, 38},  {12, 215, 39},   {12, 108, 40},   {12, 109, 41},   {12, 218, 42},   {12, 219, 43},  {12, 84, 44},
    {12, 85, 45},   {12, 86, 46},    {12, 87, 47},    {12, 100, 48},   {12, 101, 49},   {12, 82, 50},   {12, 83, 51},
    {12, 36, 52},   {12, 55, 53},    {12, 56, 54},    {12, 39, 55},    {12, 40, 56},    {12, 88, 57},   {12, 89, 58},
    {12, 43, 59},   {12, 44, 60},    {12, 90, 61},    {12, 102, 62},   {12, 103, 63},   {12, 200, 128}, {12, 201, 192},
    {12, 91, 256},  {12, 51, 320},   {12, 52, 384},   {12, 53, 448},   {12, 18, 1984},  {12, 19, 2048}, {12, 20, 2112},
    {12, 21, 2176}, {12, 22, 2240},  {12, 23, 2304},  {12, 28, 2368},  {12, 29, 2432},  {12, 30, 2496}, {12, 31, 2560},
    {13, 108, 512}, {13, 109, 576},  {13, 74, 640},   {13, 75, 704},   {13, 76, 768},   {13, 77, 832},  {13, 114, 896},
    {13, 115, 960}, {13, 116, 1024}, {13, 117, 1088}, {13, 118, 1152}, {13, 119, 1216}, {13, 82, 1280}, {13, 83, 1344},
    {13, 84, 1408}, {13, 85, 1472},  {13, 90, 1536},  {13, 91, 1600},  {13, 100, 1664}, {13, 101, 1728}};

class BitReader {
  public:
    BitReader(std::span<const uint8_t> bytes, bool reversed) : bytes_(bytes), reversed_(reversed) {}
    bool AtEnd() const { return position_ >= bytes_.size() * 8; }
    int Bit() {
        if (AtEnd()) Raise(kTavoErrorFileCorrupt);
        return BitAt(position_++);
    }
    // The next `count` bits without taking them, 0 past the end.
    uint32_t Peek(int count) const {
        uint32_t v = 0;
        for (int k = 0; k < count; ++k) {
            const std::size_t at = position_ + static_cast<std::size_t>(k);
            v = v << 1 | static_cast<uint32_t>(at < bytes_.size() * 8 ? BitAt(at) : 0);
        }
        return v;
    }
    void Skip(int count) { position_ += static_cast<std::size_t>(count); }
    void ToByte() { position_ = (position_ + 7) / 8 * 8; }
    // Skips an end-of-line code (eleven or more zeros and a one) if one comes next; whether it did.
    bool EndOfLine() {
        std::size_t zeros = 0;
        while (position_ + zeros < bytes_.size() * 8 && BitAt(position_ + zeros) == 0) ++zeros;
        if (zeros < 11 || position_ + zeros >= bytes_.size() * 8) return false;
        position_ += zeros + 1;
        return true;
    }

  private:
    int BitAt(std::size_t at) const {
        const int shift = reversed_ ? static_cast<int>(at % 8) : 7 - static_cast<int>(at % 8);
        return (bytes_[at / 8] >> shift) & 1;
    }
    std::span<const uint8_t> bytes_;
    bool reversed_;
    std::size_t position_ = 0;
};

// One code of the table, read bit by bit.
int ReadCode(BitReader& in, std::span<const Code> table) {
    uint32_t bits = 0;
    for (int length = 1; length <= 13; ++length) {
        bits = bits << 1 | static_cast<uint32_t>(in.Bit());
        for (const Code& code : table)
            if (code.length == length && code.bits == bits) return code.run;
    }
    Raise(kTavoErrorFileCorrupt);
}

// A whole run: make-up codes and the terminating code that ends it.
uint32_t ReadRun(BitReader& in, bool black) {
    uint32_t run = 0;
    for (;;) {
        const int part = ReadCode(in, black ? std::span<const Code>(kBlack) : std::span<const Code>(kWhite));
        run += static_cast<uint32_t>(part);
        if (part < 64) return run;
    }
}

// A row as the places where its colour changes, white first: each even entry starts black, each odd
// one white.
using Changes = std::vector<uint32_t>;

// A row of runs, white and black by turns from a white one.
Changes OneDimensionalRow(BitReader& in, uint32_t width) {
    Changes changes;
    uint32_t at = 0;
    bool black = false;
    while (at < width) {
        at = std::min(width, at + ReadRun(in, black));
        changes.push_back(at);
        black = !black;
    }
    return changes;
}

// A row coded against the row above.
Changes TwoDimensionalRow(BitReader& in, const Changes& above, uint32_t width) {
    Changes changes;
    int64_t a0 = -1;
    bool black = false;
    // b1: the first change of the row above right of a0 to the colour opposite the current one.
    auto b1Index = [&]() {
        std::size_t i = black ? 1 : 0;
        while (i < above.size() && static_cast<int64_t>(above[i]) <= a0) i += 2;
        return i;
    };
    auto at = [&](std::size_t i) { return i < above.size() ? above[i] : width; };
    while (a0 < static_cast<int64_t>(width)) {
        const std::size_t i = b1Index();
        const uint32_t b1 = at(i), b2 = at(i + 1);
        const uint32_t start = a0 < 0 ? 0 : static_cast<uint32_t>(a0);
        if (in.Peek(4) == 1) {  // pass: the colour goes on below b2
            in.Skip(4);
            a0 = b2;
        } else if (in.Peek(3) == 1) {  // horizontal: two runs
            in.Skip(3);
            const uint32_t first = std::min(width, start + ReadRun(in, black));
            const uint32_t second = std::min(width, first + ReadRun(in, !black));
            changes.push_back(first);
            changes.push_back(second);
            a0 = second;
        } else {  // vertical: a change at b1 moved by -3 to 3
            static const struct {
                int length;
                uint32_t bits;
                int offset;
            } kVertical[] = {{1, 1, 0}, {3, 3, 1}, {3, 2, -1}, {6, 3, 2}, {6, 2, -2}, {7, 3, 3}, {7, 2, -3}};
            int offset = 0;
            bool found = false;
            for (const auto& v : kVertical)
                if (in.Peek(v.length) == v.bits) {
                    in.Skip(v.length);
                    offset = v.offset, found = true;
                    break;
                }
            Require(found, kTavoErrorFileCorrupt);
            const int64_t a1 = static_cast<int64_t>(b1) + offset;
            Require(a1 >= 0 && a1 <= static_cast<int64_t>(width) && a1 >= a0, kTavoErrorFileCorrupt);
            changes.push_back(static_cast<uint32_t>(a1));
            a0 = a1;
            black = !black;
        }
    }
    return changes;
}

void Pack(const Changes& changes, uint32_t width, uint8_t* row) {
    uint32_t from = 0;
    for (std::size_t i = 0; i < changes.size(); ++i) {
        const uint32_t to = std::min(width, changes[i]);
        if (i % 2 == 1)  // a black run
            for (uint32_t x = from; x < to; ++x) row[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
        from = std::max(from, to);
    }
}

}  // namespace

std::vector<uint8_t> DecodeFax(std::span<const uint8_t> bytes, uint32_t width, uint32_t rows, FaxCoding coding,
                               uint32_t options, bool reversed) {
    const std::size_t rowBytes = (static_cast<std::size_t>(width) + 7) / 8;
    std::vector<uint8_t> out(rowBytes * rows, 0);
    BitReader in(bytes, reversed);
    Changes above;  // the row above the first is white
    const bool twoDimensional = coding == FaxCoding::kGroup3 && (options & 1);
    for (uint32_t y = 0; y < rows; ++y) {
        Changes changes;
        if (coding == FaxCoding::kGroup4) {
            changes = TwoDimensionalRow(in, above, width);
        } else if (coding == FaxCoding::kRunLength) {
            changes = OneDimensionalRow(in, width);
            in.ToByte();  // each row starts on a byte
        } else {
            // Group 3: rows after an end-of-line code (with fill bits before it), each with a bit that
            // tells a two-dimensional row from one of runs when the file may mix them.
            if (options & 4) {
                while (!in.AtEnd() && in.Peek(12) == 0) in.Skip(1);
            }
            in.EndOfLine();
            const bool runs = !twoDimensional || in.Bit() == 1;
            changes = runs ? OneDimensionalRow(in, width) : TwoDimensionalRow(in, above, width);
        }
        Pack(changes, width, out.data() + y * rowBytes);
        above = std::move(changes);
    }
    return out;
}

}  // namespace hv
