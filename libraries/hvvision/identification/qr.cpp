// QR codes, Model 2 and Micro QR (ISO/IEC 18004). The picture is binarised (local contrast, then a global
// threshold, then local contrast of the smoothed picture), finder patterns are found as runs of
// 1:1:3:1:1 across rows and confirmed down their column, and triples of finders at about a right
// angle are tried as symbols, the likeliest first: the grid is placed by the finders' centres, the
// sides of their rings (which give the perspective) and the bottom-right alignment pattern; a large
// symbol that still fails is followed along all its alignment patterns, piece by piece. Format and
// version are read from their two copies, the timing patterns checked, the cells sampled and
// unmasked, the codewords de-interleaved and corrected block by block, and the segments decoded into
// text and tokens. A finder that is no corner of such a triple is tried as the one finder of a Micro
// QR symbol, placed by its ring.
#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include <emmintrin.h>

#include <opencv2/imgproc.hpp>

#include "hvvision/codes.h"
#include "hvvision/hvvision.h"
#include "libraries/hvvision/core/library.h"
#include "libraries/hvvision/handle/handles.h"
#include "libraries/hvvision/identification/code_common.h"
#include "libraries/hvvision/identification/reed_solomon.h"
#include "libraries/hvvision/image/image.h"
#include "libraries/hvvision/region/contour.h"

namespace hv {
namespace {

// ---- The tables of the symbology ----

constexpr int kVersions = 40;
enum Level { kLevelL, kLevelM, kLevelQ, kLevelH };
// The error correction level that the two format bits name (01 L, 00 M, 11 Q, 10 H).
constexpr Level kLevelOfBits[4] = {kLevelM, kLevelL, kLevelH, kLevelQ};

constexpr int kCheckWordsPerBlock[4][kVersions + 1] = {
    {0,  7,  10, 15, 20, 26, 18, 20, 24, 30, 18, 20, 24, 26, 30, 22, 24, 28, 30, 28, 28,
     28, 28, 30, 30, 26, 28, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30},
    {0,  10, 16, 26, 18, 24, 16, 18, 22, 22, 26, 30, 22, 22, 24, 24, 28, 28, 26, 26, 26,
     26, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28},
    {0,  13, 22, 18, 26, 18, 24, 18, 22, 20, 24, 28, 26, 24, 20, 30, 24, 28, 28, 26, 30,
     28, 30, 30, 30, 30, 28, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30},
    {0,  17, 28, 22, 16, 22, 28, 26, 26, 24, 28, 24, 28, 22, 24, 24, 30, 28, 28, 26, 28,
     30, 24, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30},
};
constexpr int kBlocks[4][kVersions + 1] = {
    {0, 1, 1, 1,  1,  1,  2,  2,  2,  2,  4,  4,  4,  4,  4,  6,  6,  6,  6,  7, 8,
     8, 9, 9, 10, 12, 12, 12, 13, 14, 15, 16, 17, 18, 19, 19, 20, 21, 22, 24, 25},
    {0,  1,  1,  1,  2,  2,  4,  4,  4,  5,  5,  5,  8,  9,  9,  10, 10, 11, 13, 14, 16,
     17, 17, 18, 20, 21, 23, 25, 26, 28, 29, 31, 33, 35, 37, 38, 40, 43, 45, 47, 49},
    {0,  1,  1,  2,  2,  4,  4,  6,  6,  8,  8,  8,  10, 12, 16, 12, 17, 16, 18, 21, 20,
     23, 23, 25, 27, 29, 34, 34, 35, 38, 40, 43, 45, 48, 51, 53, 56, 59, 62, 65, 68},
    {0,  1,  1,  2,  4,  4,  4,  5,  6,  8,  8,  11, 11, 16, 16, 18, 16, 19, 21, 25, 25,
     25, 34, 30, 32, 35, 37, 40, 42, 45, 48, 51, 54, 57, 60, 63, 66, 70, 74, 77, 81},
};

int SideOf(int version) { return 17 + 4 * version; }

// Centres of the alignment patterns along each axis: the first at 6, the last 7 from the far side,
// the others evenly spaced at an even step between them.
std::vector<int> AlignmentCentres(int version) {
    if (version == 1) return {};
    const int count = version / 7 + 2;
    const int side = SideOf(version);
    const int step = version == 32 ? 26 : (version * 4 + count * 2 + 1) / (count * 2 - 2) * 2;
    std::vector<int> centres(static_cast<size_t>(count));
    centres[0] = 6;
    for (int i = count - 1, at = side - 7; i >= 1; --i, at -= step) centres[static_cast<size_t>(i)] = at;
    return centres;
}

// Codewords of the data area: all cells but the function patterns, format and version information.
int RawCodewords(int version) {
    int cells = (16 * version + 128) * version + 64;
    if (version >= 2) {
        const int count = version / 7 + 2;
        cells -= (25 * count - 10) * count - 55;
        if (version >= 7) cells -= 36;
    }
    return cells / 8;
}

// BCH codes of the format (15, 5) and the version (18, 6).
int BchRemainder(int value, int generator, int generatorDegree) {
    int bits = value << generatorDegree;
    for (int bit = 31; bit >= generatorDegree; --bit)
        if (bits & (1 << bit)) bits ^= generator << (bit - generatorDegree);
    return bits;
}
constexpr int kFormatMask = 0x5412;
int FormatCode(int data) { return ((data << 10) | BchRemainder(data, 0x537, 10)) ^ kFormatMask; }
int VersionCode(int version) { return (version << 12) | BchRemainder(version, 0x1F25, 12); }

int BitDistance(int a, int b) { return __builtin_popcount(static_cast<unsigned>(a ^ b)); }

bool Masked(int mask, int x, int y) {
    switch (mask) {
        case 0:
            return (x + y) % 2 == 0;
        case 1:
            return y % 2 == 0;
        case 2:
            return x % 3 == 0;
        case 3:
            return (x + y) % 3 == 0;
        case 4:
            return (x / 3 + y / 2) % 2 == 0;
        case 5:
            return x * y % 2 + x * y % 3 == 0;
        case 6:
            return (x * y % 2 + x * y % 3) % 2 == 0;
        default:
            return ((x + y) % 2 + x * y % 3) % 2 == 0;
    }
}

// Which cells of a symbol of this version are function patterns or format and version information.
std::vector<uint8_t> FunctionCells(int version) {
    const int side = SideOf(version);
    std::vector<uint8_t> function(static_cast<size_t>(side * side), 0);
    auto mark = [&](int x0, int y0, int w, int h) {
        for (int y = std::max(0, y0); y < std::min(side, y0 + h); ++y)
            for (int x = std::max(0, x0); x < std::min(side, x0 + w); ++x)
                function[static_cast<size_t>(y * side + x)] = 1;
    };
    mark(0, 0, 9, 9);         // finder, separator and format information, top left
    mark(side - 8, 0, 8, 9);  // top right
    mark(0, side - 8, 9, 8);  // bottom left
    mark(6, 0, 1, side);      // timing
    mark(0, 6, side, 1);
    const std::vector<int> centres = AlignmentCentres(version);
    const size_t last = centres.size() ? centres.size() - 1 : 0;
    for (size_t i = 0; i < centres.size(); ++i)
        for (size_t j = 0; j < centres.size(); ++j) {
            if ((i == 0 && j == 0) || (i == 0 && j == last) || (i == last && j == 0)) continue;
            mark(centres[i] - 2, centres[j] - 2, 5, 5);
        }
    if (version >= 7) {
        mark(side - 11, 0, 3, 6);
        mark(0, side - 11, 6, 3);
    }
    return function;
}

// ---- Finding finder patterns ----

struct Finder {
    cv::Point2d centre;
    double module = 0;
    int seen = 0;
};

// Five runs in the ratio 1:1:3:1:1 (within half a module each).
bool FinderRatio(const int runs[5]) {
    const int total = runs[0] + runs[1] + runs[2] + runs[3] + runs[4];
    if (total < 7) return false;
    const double module = total / 7.0, slack = module / 2 + 0.5;
    return std::abs(runs[0] - module) < slack && std::abs(runs[1] - module) < slack &&
           std::abs(runs[2] - 3 * module) < 3 * slack && std::abs(runs[3] - module) < slack &&
           std::abs(runs[4] - module) < slack;
}

// Runs of a finder through (x, y) along one direction, or nothing; the centre's offset along it.
std::optional<double> CrossCheck(const cv::Mat& dark, int x, int y, int dx, int dy, int maxRun, double* module) {
    auto at = [&](int k) -> int {
        const int px = x + k * dx, py = y + k * dy;
        if (px < 0 || py < 0 || px >= dark.cols || py >= dark.rows) return -1;
        return dark.at<uint8_t>(py, px);
    };
    if (at(0) != 1) return std::nullopt;
    int runs[5] = {0, 0, 0, 0, 0};
    int k = 0;
    // Backwards: the centre's dark run, the light ring, the outer dark ring.
    while (at(k) == 1 && runs[2] <= 3 * maxRun) ++runs[2], --k;
    while (at(k) == 0 && runs[1] <= maxRun) ++runs[1], --k;
    while (at(k) == 1 && runs[0] <= maxRun) ++runs[0], --k;
    const int start = k + 1;
    k = 1;
    while (at(k) == 1 && runs[2] <= 3 * maxRun) ++runs[2], ++k;
    while (at(k) == 0 && runs[3] <= maxRun) ++runs[3], ++k;
    while (at(k) == 1 && runs[4] <= maxRun) ++runs[4], ++k;
    if (!runs[0] || !runs[1] || !runs[3] || !runs[4] || !FinderRatio(runs)) return std::nullopt;
    *module = (runs[0] + runs[1] + runs[2] + runs[3] + runs[4]) / 7.0;
    return start + runs[0] + runs[1] + runs[2] / 2.0;  // offset of the centre from (x, y)
}

constexpr int kMostFinders = 24;

std::vector<Finder> FindFinders(const cv::Mat& dark, double leastModule, double mostModule) {
    std::vector<Finder> finders;
    const int maxRun = static_cast<int>(std::ceil(mostModule * 1.6)) + 2;
    const int rowStep = std::max(1, static_cast<int>(leastModule / 2));
    std::vector<std::pair<int, int>> lengths;  // of a row: (start, length), alternating colours
    for (int y = 0; y < dark.rows; y += rowStep) {
        const uint8_t* row = dark.ptr<uint8_t>(y);
        int runs[5] = {0, 0, 0, 0, 0};
        int x = 0;
        // Runs from the first dark pixel of the row; a window of five ends on each dark run.
        lengths.clear();
        while (x < dark.cols) {
            const int start = x;
            const uint8_t colour = row[x];
            while (x < dark.cols && row[x] == colour) ++x;
            lengths.push_back({start, x - start});
            if (colour != 1 || lengths.size() < 5) continue;
            const size_t n = lengths.size();
            for (int i = 0; i < 5; ++i) runs[i] = lengths[n - 5 + static_cast<size_t>(i)].second;
            if (row[lengths[n - 5].first] != 1 || !FinderRatio(runs)) continue;
            const double module = (runs[0] + runs[1] + runs[2] + runs[3] + runs[4]) / 7.0;
            // A cell's measured size strays a little from its true size (blur, perspective).
            if (module < leastModule * 0.85 - 0.25 || module > mostModule * 1.15 + 0.25) continue;
            const int cx = lengths[n - 3].first + runs[2] / 2;
            double vertical = 0, horizontal = 0;
            const auto dy = CrossCheck(dark, cx, y, 0, 1, maxRun, &vertical);
            if (!dy) continue;
            const int cy = static_cast<int>(std::lround(y + *dy));
            const auto dx = CrossCheck(dark, cx, cy, 1, 0, maxRun, &horizontal);
            if (!dx || std::abs(vertical - horizontal) > std::max(vertical, horizontal) * 0.6) continue;
            const cv::Point2d centre(cx + *dx, y + *dy);
            const double size = (vertical + horizontal) / 2;
            auto same = std::find_if(finders.begin(), finders.end(), [&](const Finder& f) {
                return cv::norm(f.centre - centre) < std::max(f.module, size) * 2.5 &&
                       std::abs(f.module - size) < std::max(f.module, size) * 0.5;
            });
            if (same != finders.end()) {
                same->centre = (same->centre * same->seen + centre) / (same->seen + 1);
                same->module = (same->module * same->seen + size) / (same->seen + 1);
                ++same->seen;
            } else {
                finders.push_back({centre, size, 1});
            }
        }
    }
    // A finder's centre run is three cells tall: the rows scanned cross it several times, where a chance
    // run of 1:1:3:1:1 in texture is crossed once or twice.
    std::erase_if(finders, [&](const Finder& f) {
        return f.seen < std::max(1, std::min(3, static_cast<int>(3 * f.module / rowStep) - 1));
    });
    std::sort(finders.begin(), finders.end(), [](const Finder& a, const Finder& b) { return a.seen > b.seen; });
    if (finders.size() > kMostFinders) finders.resize(kMostFinders);
    return finders;
}

// ---- Reading one candidate symbol ----

struct Segment {
    int32_t mode = kTavoQRModeBytes;
    int32_t modeData = 0;
    std::string data;
};

struct Read {
    std::string data;
    std::vector<Segment> tokens;
    std::array<TavoPoint, 4> corners{};
    int version = 0, side = 0, errors = 0;
    bool mirrored = false, inverted = false, micro = false;
    int appendPosition = 0, appendSize = 0, appendId = 0;
    int firstApplicationId = 0, firstEci = 0;
    int streamMode = 0;
    int edgeStrength = 0;
    int demodulation = 0;
};

// Where a symbol's cells lie in the picture: from cell coordinates (x right, y down, 0 to side) to
// pixels. A symbol that bends is placed piece by piece: one perspective for each square between
// neighbouring lines of its alignment patterns (those of the border squares reach on to the edges).
struct Grid {
    cv::Matx33d toPicture;
    int side = 0;
    std::vector<double> lines;        // where the pieces meet, along both axes; empty for one piece
    std::vector<cv::Matx33d> pieces;  // row by row
    cv::Point2d At(double x, double y) const {
        const cv::Matx33d& h = pieces.empty() ? toPicture : pieces[Piece(y) * (lines.size() - 1) + Piece(x)];
        const double w = h(2, 0) * x + h(2, 1) * y + h(2, 2);
        return {(h(0, 0) * x + h(0, 1) * y + h(0, 2)) / w, (h(1, 0) * x + h(1, 1) * y + h(1, 2)) / w};
    }
    // The symbol's corners in the picture: top left, top right, bottom right, bottom left.
    std::array<TavoPoint, 4> Corners() const {
        const cv::Point2d at[4] = {At(0, 0), At(side, 0), At(side, side), At(0, side)};
        std::array<TavoPoint, 4> corners;
        for (size_t k = 0; k < 4; ++k) corners[k] = {static_cast<float>(at[k].x), static_cast<float>(at[k].y)};
        return corners;
    }

  private:
    size_t Piece(double at) const {
        size_t k = 0;
        while (k + 2 < lines.size() && at >= lines[k + 1]) ++k;
        return k;
    }
};

class BitReader {
  public:
    BitReader(const std::vector<uint8_t>& bytes, int bits) : bytes_(bytes), bits_(bits) {}
    int Left() const { return bits_ - at_; }
    // Whether the next bits (as many as are left, at most count) are all 0.
    bool Zeros(int count) const {
        for (int i = at_; i < std::min(bits_, at_ + count); ++i)
            if (bytes_[static_cast<size_t>(i >> 3)] >> (7 - (i & 7)) & 1) return false;
        return true;
    }
    int Take(int count) {
        if (count > Left()) throw Failure{kTavoErrorInvalidParameter};
        int value = 0;
        for (int i = 0; i < count; ++i, ++at_)
            value = value << 1 | (bytes_[static_cast<size_t>(at_ >> 3)] >> (7 - (at_ & 7)) & 1);
        return value;
    }

  private:
    const std::vector<uint8_t>& bytes_;
    int bits_ = 0;
    int at_ = 0;
};

// How the segments of a symbol are written: the length of the mode indicator and of the terminator,
// the modes that its indicators name (in the numbering of the full symbols: 1 numeric, 2
// alphanumeric, 4 bytes, 8 kanji, 7 ECI, 3 structured append, 5 and 9 FNC1) and the lengths of the
// character counts.
struct SegmentRules {
    int modeBits = 4, terminatorBits = 4;
    int micro = 0;  // M1 to M4, 0 for a full symbol
    int band = 0;   // of a full symbol: versions 1 to 9, 10 to 26, 27 to 40

    static SegmentRules Full(int version) { return {4, 4, 0, version <= 9 ? 0 : version <= 26 ? 1 : 2}; }
    static SegmentRules Micro(int m) { return {m - 1, 2 * m + 1, m, 0}; }
    int Mode(int indicator) const {
        if (!micro) return indicator;
        constexpr int kMicroModes[4] = {1, 2, 4, 8};
        return indicator < 4 ? kMicroModes[indicator] : -1;
    }
    // 0 for a mode that the symbol cannot hold.
    int CountBits(int mode) const {
        const int kind = mode == 1 ? 0 : mode == 2 ? 1 : mode == 4 ? 2 : mode == 8 ? 3 : -1;
        if (kind < 0) return 0;
        constexpr int kFull[4][3] = {{10, 12, 14}, {9, 11, 13}, {8, 16, 16}, {8, 10, 12}};
        constexpr int kMicro[4][4] = {{3, 4, 5, 6}, {0, 3, 4, 5}, {0, 0, 4, 5}, {0, 0, 3, 4}};
        return micro ? kMicro[kind][micro - 1] : kFull[kind][band];
    }
};

constexpr char kAlphanumeric[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ $%*+-./:";

// The segments of the data codewords; false for a bit stream that breaks the rules.
bool DecodeSegments(const std::vector<uint8_t>& bytes, int bits, const SegmentRules& rules, Read* read) {
    BitReader in(bytes, bits);
    bool gs1 = false;
    try {
        while (in.Left() > 0 && !in.Zeros(rules.terminatorBits)) {
            const int mode = rules.Mode(in.Take(rules.modeBits));
            const int countBits = rules.CountBits(mode);
            if (mode != 3 && mode != 5 && mode != 7 && mode != 9 && countBits == 0) return false;
            Segment segment;
            switch (mode) {
                case 1: {  // numeric
                    segment.mode = kTavoQRModeNumeric;
                    for (int count = in.Take(countBits); count > 0; count -= 3) {
                        const int digits = std::min(count, 3);
                        const int value = in.Take(digits == 3 ? 10 : digits == 2 ? 7 : 4);
                        if (value >= (digits == 3 ? 1000 : digits == 2 ? 100 : 10)) return false;
                        std::string text = std::to_string(value);
                        segment.data += std::string(static_cast<size_t>(digits) - text.size(), '0') + text;
                    }
                    break;
                }
                case 2: {  // alphanumeric
                    segment.mode = kTavoQRModeAlphanumeric;
                    for (int count = in.Take(countBits); count > 0; count -= 2) {
                        if (count >= 2) {
                            const int value = in.Take(11);
                            if (value >= 45 * 45) return false;
                            segment.data += kAlphanumeric[value / 45];
                            segment.data += kAlphanumeric[value % 45];
                        } else {
                            const int value = in.Take(6);
                            if (value >= 45) return false;
                            segment.data += kAlphanumeric[value];
                        }
                    }
                    if (gs1) {  // '%' stands for the separator, "%%" for '%'
                        std::string text;
                        for (size_t i = 0; i < segment.data.size(); ++i) {
                            if (segment.data[i] != '%') {
                                text += segment.data[i];
                            } else if (i + 1 < segment.data.size() && segment.data[i + 1] == '%') {
                                text += '%', ++i;
                            } else {
                                text += kGroupSeparator;
                            }
                        }
                        segment.data = text;
                    }
                    break;
                }
                case 4: {  // bytes
                    segment.mode = kTavoQRModeBytes;
                    for (int count = in.Take(countBits); count > 0; --count)
                        segment.data += static_cast<char>(in.Take(8));
                    break;
                }
                case 8: {  // kanji, as Shift JIS
                    segment.mode = kTavoQRModeKanji;
                    for (int count = in.Take(countBits); count > 0; --count) {
                        const int value = in.Take(13);
                        int code = (value / 0xC0) << 8 | (value % 0xC0);
                        code += code < 0x1F00 ? 0x8140 : 0xC140;
                        segment.data += static_cast<char>(code >> 8);
                        segment.data += static_cast<char>(code & 0xFF);
                    }
                    break;
                }
                case 7: {  // extended channel interpretation
                    segment.mode = kTavoQRModeECI;
                    const int first = in.Take(8);
                    if ((first & 0x80) == 0)
                        segment.modeData = first;
                    else if ((first & 0xC0) == 0x80)
                        segment.modeData = (first & 0x3F) << 8 | in.Take(8);
                    else if ((first & 0xE0) == 0xC0)
                        segment.modeData = (first & 0x1F) << 16 | in.Take(16);
                    else
                        return false;
                    if (read->firstEci == 0) read->firstEci = segment.modeData;
                    break;
                }
                case 3:  // structured append
                    read->appendPosition = in.Take(4) + 1;
                    read->appendSize = in.Take(4) + 1;
                    read->appendId = in.Take(8);
                    continue;
                case 5:  // FNC1 in the first position: GS1 data
                case 9:  // FNC1 in the second position, with its application indicator
                    gs1 = true;
                    segment.mode = kTavoQRModeEAN128Token;
                    if (mode == 9) segment.modeData = in.Take(8), read->firstApplicationId = segment.modeData;
                    break;
                default:
                    return false;
            }
            if (gs1 && segment.mode != kTavoQRModeEAN128Token && segment.mode != kTavoQRModeECI) {
                if (read->firstApplicationId == 0 && segment.data.size() >= 2 && std::isdigit(segment.data[0]) &&
                    std::isdigit(segment.data[1]))
                    read->firstApplicationId = (segment.data[0] - '0') * 10 + (segment.data[1] - '0');
                segment.modeData = segment.mode;
                segment.mode = kTavoQRModeEAN128Data;
            }
            read->data += segment.data;
            read->tokens.push_back(std::move(segment));
        }
    } catch (const Failure&) {
        return false;  // a count that runs past the data
    }
    for (const Segment& s : read->tokens)
        if (s.mode != kTavoQRModeECI && s.mode != kTavoQRModeEAN128Token) {
            read->streamMode = s.mode;
            break;
        }
    return true;
}

// The format (level and mask) whose code is nearest to what either copy reads, or -1.
template <typename CellAt>
int ReadFormat(const CellAt& cell, int side) {
    int first = 0, second = 0;
    for (int i = 0; i <= 5; ++i) first |= cell(8, i) << i;
    first |= cell(8, 7) << 6 | cell(8, 8) << 7 | cell(7, 8) << 8;
    for (int i = 9; i < 15; ++i) first |= cell(14 - i, 8) << i;
    for (int i = 0; i < 8; ++i) second |= cell(side - 1 - i, 8) << i;
    for (int i = 8; i < 15; ++i) second |= cell(8, side - 15 + i) << i;
    int best = -1, bestDistance = 4;
    for (int data = 0; data < 32; ++data) {
        const int code = FormatCode(data);
        const int distance = std::min(BitDistance(code, first), BitDistance(code, second));
        if (distance < bestDistance) best = data, bestDistance = distance;
    }
    return best;
}

// The version that the two version blocks name, or 0 when neither is near a version's code.
template <typename CellAt>
int ReadVersion(const CellAt& cell, int side) {
    int first = 0, second = 0;
    for (int i = 0; i < 18; ++i) {
        const int a = side - 11 + i % 3, b = i / 3;
        first |= cell(a, b) << i;   // top right
        second |= cell(b, a) << i;  // bottom left
    }
    int best = 0, bestDistance = 4;
    for (int version = 7; version <= kVersions; ++version) {
        const int code = VersionCode(version);
        const int distance = std::min(BitDistance(code, first), BitDistance(code, second));
        if (distance < bestDistance) best = version, bestDistance = distance;
    }
    return best;
}

// The binarised pixel under a point of the picture: 1 dark, 0 light, -1 outside.
int DarkAt(const cv::Mat& dark, cv::Point2d p) {
    const int x = static_cast<int>(std::floor(p.x)), y = static_cast<int>(std::floor(p.y));
    return x < 0 || y < 0 || x >= dark.cols || y >= dark.rows ? -1 : dark.at<uint8_t>(y, x);
}

// One cell of the grid, 1 dark: the majority of nine samples close about its centre (close enough
// to fall inside a round dot).
int SampleCell(const cv::Mat& dark, const Grid& grid, int x, int y) {
    int votes = 0, samples = 0;
    for (double oy : {0.4, 0.5, 0.6})
        for (double ox : {0.4, 0.5, 0.6})
            if (const int value = DarkAt(dark, grid.At(x + ox, y + oy)); value >= 0) votes += value, ++samples;
    return samples > 0 && 2 * votes > samples;
}

std::vector<uint8_t> SampleCells(const cv::Mat& dark, const Grid& grid) {
    std::vector<uint8_t> cells(static_cast<size_t>(grid.side * grid.side), 0);
    for (int y = 0; y < grid.side; ++y)
        for (int x = 0; x < grid.side; ++x)
            cells[static_cast<size_t>(y * grid.side + x)] = static_cast<uint8_t>(SampleCell(dark, grid, x, y));
    return cells;
}

const GaloisField256& QrField() {
    static const GaloisField256 field(0x11D);
    return field;
}

// The data codewords of the cells, error-corrected; false when a block cannot be mended.
bool DataCodewords(const std::vector<uint8_t>& cells, int version, Level level, int mask, std::vector<uint8_t>* data,
                   int* corrected) {
    const int side = SideOf(version);
    const std::vector<uint8_t> function = FunctionCells(version);
    const int total = RawCodewords(version);
    std::vector<uint8_t> codewords(static_cast<size_t>(total), 0);
    int bit = 0;
    for (int right = side - 1; right >= 1; right -= 2) {
        if (right == 6) right = 5;
        for (int vertical = 0; vertical < side; ++vertical)
            for (int j = 0; j < 2; ++j) {
                const int x = right - j;
                const bool upward = ((right + 1) & 2) == 0;
                const int y = upward ? side - 1 - vertical : vertical;
                const size_t index = static_cast<size_t>(y * side + x);
                if (function[index] || bit >= total * 8) continue;
                const int value = cells[index] ^ (Masked(mask, x, y) ? 1 : 0);
                codewords[static_cast<size_t>(bit >> 3)] |= static_cast<uint8_t>(value << (7 - (bit & 7)));
                ++bit;
            }
    }
    const int blocks = kBlocks[level][version], check = kCheckWordsPerBlock[level][version];
    const int shortBlocks = blocks - total % blocks, shortLength = total / blocks;
    std::vector<std::vector<uint8_t>> split(static_cast<size_t>(blocks));
    for (int b = 0; b < blocks; ++b) split[static_cast<size_t>(b)].reserve(static_cast<size_t>(shortLength + 1));
    size_t k = 0;
    for (int i = 0; i <= shortLength; ++i)
        for (int b = 0; b < blocks; ++b) {
            if (i == shortLength - check && b < shortBlocks) continue;  // a short block has a data word less
            if (k < codewords.size()) split[static_cast<size_t>(b)].push_back(codewords[k++]);
        }
    data->clear();
    *corrected = 0;
    for (int b = 0; b < blocks; ++b) {
        std::vector<uint8_t>& block = split[static_cast<size_t>(b)];
        const int mended = CorrectReedSolomon(QrField(), 0, block, check);
        if (mended < 0) return false;
        *corrected += mended;
        data->insert(data->end(), block.begin(), block.end() - check);
    }
    return true;
}

// Through a dark pixel, along one direction: whether it is the centre of an alignment pattern (a dark
// run of about a cell between two light runs of about a cell, each with dark beyond it; the outer
// ring may run on into dark cells next to it), and the offset of the centre run's middle.
std::optional<double> AlignmentCross(const cv::Mat& dark, int x, int y, int dx, int dy, double module) {
    const int most = static_cast<int>(module * 2) + 2;
    auto at = [&](int k) {
        const int px = x + k * dx, py = y + k * dy;
        return px < 0 || py < 0 || px >= dark.cols || py >= dark.rows ? -1 : dark.at<uint8_t>(py, px);
    };
    int back = 0, ahead = 1;
    while (at(-back) == 1 && back <= most) ++back;
    while (at(ahead) == 1 && ahead <= most) ++ahead;
    int lightBack = 0, lightAhead = 0;
    while (at(-back - lightBack) == 0 && lightBack <= most) ++lightBack;
    while (at(ahead + lightAhead) == 0 && lightAhead <= most) ++lightAhead;
    if (at(-back - lightBack) != 1 || at(ahead + lightAhead) != 1) return std::nullopt;
    const double slack = module * 0.6 + 0.5;
    for (int run : {back + ahead - 1, lightBack, lightAhead})
        if (std::abs(run - module) > slack) return std::nullopt;
    return (ahead - back) / 2.0;  // the centre run covers -back + 1 to ahead - 1
}

// The centre of the alignment pattern nearest to where the grid expects it, searched within five
// cells about it.
std::optional<cv::Point2d> FindAlignment(const cv::Mat& dark, cv::Point2d expected, double module) {
    const int reach = static_cast<int>(module * 5) + 2;
    const int ex = static_cast<int>(expected.x), ey = static_cast<int>(expected.y);
    std::optional<cv::Point2d> best;
    double bestDistance = 1e18;
    for (int y = std::max(0, ey - reach); y <= std::min(dark.rows - 1, ey + reach); ++y) {
        const uint8_t* row = dark.ptr<uint8_t>(y);
        for (int x = std::max(0, ex - reach); x <= std::min(dark.cols - 1, ex + reach); ++x) {
            if (row[x] != 1 || (x > 0 && row[x - 1] == 1)) continue;  // the first pixel of each dark run
            const auto across = AlignmentCross(dark, x, y, 1, 0, module);
            if (!across) continue;
            const int cx = static_cast<int>(std::lround(x + *across));
            const auto down = AlignmentCross(dark, cx, y, 0, 1, module);
            if (!down) continue;
            const int cy = static_cast<int>(std::lround(y + *down));
            const auto again = AlignmentCross(dark, cx, cy, 1, 0, module);
            if (!again) continue;
            const cv::Point2d centre(cx + *again, y + *down);
            const double distance = cv::norm(centre - expected);
            if (distance < bestDistance) best = centre, bestDistance = distance;
        }
    }
    return best;
}

// Where the corners of the middle line of a finder's dark ring lie in the cells of a symbol `side`
// cells wide: of the top-left (0), top-right (1) or bottom-left (2) finder, in the order top left,
// top right, bottom right, bottom left.
std::array<cv::Point2d, 4> RingCells(int finder, double side) {
    const double x = finder == 1 ? side - 7 : 0, y = finder == 2 ? side - 7 : 0;
    return {cv::Point2d(x + 0.5, y + 0.5), cv::Point2d(x + 6.5, y + 0.5), cv::Point2d(x + 6.5, y + 6.5),
            cv::Point2d(x + 0.5, y + 6.5)};
}

// The perspective that carries four cells onto four points.
cv::Matx33d Perspective(const std::array<cv::Point2d, 4>& cells, const std::array<cv::Point2d, 4>& points) {
    cv::Point2f from[4], to[4];
    for (size_t k = 0; k < 4; ++k) from[k] = cells[k], to[k] = points[k];
    return cv::Matx33d(cv::getPerspectiveTransform(from, to).ptr<double>());
}

// The corners of the middle line of a finder's dark ring, at (0.5, 0.5), (6.5, 0.5), (6.5, 6.5) and
// (0.5, 6.5) of its cells, for a symbol whose x and y axes run along `ax` and `ay` in the picture.
// Rays from the centre cross the core, the light ring and the dark ring of each side; a line is
// fitted to the middles of the dark ring along them (which a threshold that widens or narrows the
// dark cells leaves in place), and the corners are where the lines of neighbouring sides meet. Rays
// that run on into cells next to the ring are left out; nothing when a side has too few.
std::optional<std::array<cv::Point2d, 4>> FinderCorners(const cv::Mat& dark, const Finder& finder, cv::Point2d ax,
                                                        cv::Point2d ay) {
    ax /= cv::norm(ax), ay /= cv::norm(ay);
    const double m = finder.module;
    const cv::Point2d normals[4] = {-ay, ax, ay, -ax}, tangents[4] = {ax, ay, -ax, -ay};
    cv::Vec4f lines[4];
    for (int side = 0; side < 4; ++side) {
        std::vector<cv::Point2f> edge;
        for (int i = -6; i <= 6; ++i) {
            cv::Point2d ray = normals[side] + tangents[side] * (i / 8.0);
            const double stretch = cv::norm(ray);
            ray /= stretch;
            constexpr double kStep = 0.5;
            // Runs along the ray: the core, the light ring, the dark ring, then light.
            int runs[3] = {0, 0, 0}, state = 0;
            double t = 0;
            for (; t < 6 * m * stretch && state < 3; t += kStep) {
                const int value = DarkAt(dark, finder.centre + t * ray);
                if (value < 0) break;
                const int wanted = state == 1 ? 0 : 1;
                if (value == wanted) {
                    ++runs[state];
                } else if (state < 2 || value == 0) {
                    ++state;
                    if (state < 3) runs[state] = 1;
                }
            }
            if (state < 3) continue;
            const double light = runs[1] * kStep / stretch, ring = runs[2] * kStep / stretch;
            if (light < 0.4 * m || light > 1.8 * m || ring < 0.4 * m || ring > 1.8 * m) continue;
            // The ring runs from the first dark sample after the light ring to the last one before light.
            const double middle = t - kStep - kStep / 2 - ring * stretch / 2;
            const cv::Point2d mid = finder.centre + middle * ray;
            edge.emplace_back(static_cast<float>(mid.x), static_cast<float>(mid.y));
        }
        if (edge.size() < 4) return std::nullopt;
        cv::fitLine(edge, lines[side], cv::DIST_HUBER, 0, 0.01, 0.01);
    }
    // Where the lines of two sides meet.
    auto meet = [&](const cv::Vec4f& p, const cv::Vec4f& q) -> std::optional<cv::Point2d> {
        const double det = p[0] * q[1] - p[1] * q[0];
        if (std::abs(det) < 0.3) return std::nullopt;  // nearly parallel
        const double s = ((q[2] - p[2]) * q[1] - (q[3] - p[3]) * q[0]) / det;
        return cv::Point2d(p[2] + s * p[0], p[3] + s * p[1]);
    };
    const int sides[4][2] = {{0, 3}, {0, 1}, {2, 1}, {2, 3}};  // top-left, top-right, bottom-right, bottom-left
    std::array<cv::Point2d, 4> corners;
    for (int k = 0; k < 4; ++k) {
        const auto corner = meet(lines[sides[k][0]], lines[sides[k][1]]);
        if (!corner) return std::nullopt;
        const double out = cv::norm(*corner - finder.centre) / std::sqrt(2.0);
        if (out < 2 * m || out > 4.5 * m) return std::nullopt;
        corners[static_cast<size_t>(k)] = *corner;
    }
    return corners;
}

// The perspective that carries the cells onto the points best, by least squares.
std::optional<cv::Matx33d> FitPerspective(const std::vector<cv::Point2d>& cells,
                                          const std::vector<cv::Point2d>& points) {
    const int n = static_cast<int>(cells.size());
    if (n < 4) return std::nullopt;
    cv::Mat a(2 * n, 8, CV_64F, cv::Scalar(0)), b(2 * n, 1, CV_64F);
    for (int i = 0; i < n; ++i) {
        const double x = cells[static_cast<size_t>(i)].x, y = cells[static_cast<size_t>(i)].y;
        const double u = points[static_cast<size_t>(i)].x, v = points[static_cast<size_t>(i)].y;
        double* r = a.ptr<double>(2 * i);
        r[0] = x, r[1] = y, r[2] = 1, r[6] = -x * u, r[7] = -y * u;
        r = a.ptr<double>(2 * i + 1);
        r[3] = x, r[4] = y, r[5] = 1, r[6] = -x * v, r[7] = -y * v;
        b.at<double>(2 * i) = u, b.at<double>(2 * i + 1) = v;
    }
    cv::Mat h;
    if (!cv::solve(a, b, h, cv::DECOMP_SVD)) return std::nullopt;
    const double* k = h.ptr<double>();
    return cv::Matx33d(k[0], k[1], k[2], k[3], k[4], k[5], k[6], k[7], 1);
}

// The three finders of a candidate symbol as it stands (after mirroring), with their rings' corners
// where all three have them.
struct Finders {
    const Finder* topLeft;
    const Finder* topRight;
    const Finder* bottomLeft;
    double module = 0;
    std::optional<std::array<std::array<cv::Point2d, 4>, 3>> corners;
};

// Grids of a symbol of `side` cells on these finders, the likeliest first: the perspective of the
// finders' centres and corners and the bottom-right alignment pattern, that of the centres and the
// alignment pattern, that of the centres and corners, and the grid of the centres alone.
std::vector<Grid> PlaceGrids(const cv::Mat& dark, const Finders& f, int side, int version) {
    const double far = side - 3.5;
    std::vector<cv::Point2d> cells = {{3.5, 3.5}, {far, 3.5}, {3.5, far}};
    std::vector<cv::Point2d> points = {f.topLeft->centre, f.topRight->centre, f.bottomLeft->centre};
    const cv::Point2f cellsAffine[3] = {cells[0], cells[1], cells[2]};
    const cv::Point2f picture[3] = {points[0], points[1], points[2]};
    const cv::Mat affine = cv::getAffineTransform(cellsAffine, picture);
    Grid grid;
    grid.side = side;
    grid.toPicture = cv::Matx33d(affine.at<double>(0, 0), affine.at<double>(0, 1), affine.at<double>(0, 2),
                                 affine.at<double>(1, 0), affine.at<double>(1, 1), affine.at<double>(1, 2), 0, 0, 1);
    std::optional<Grid> byCorners;
    if (f.corners) {
        for (int i = 0; i < 3; ++i) {
            const std::array<cv::Point2d, 4> ring = RingCells(i, side);
            cells.insert(cells.end(), ring.begin(), ring.end());
            points.insert(points.end(), (*f.corners)[static_cast<size_t>(i)].begin(),
                          (*f.corners)[static_cast<size_t>(i)].end());
        }
        if (const auto h = FitPerspective(cells, points)) byCorners = Grid{*h, side};
    }
    std::vector<Grid> grids;
    const double a = side - 6.5;
    const Grid& guess = byCorners ? *byCorners : grid;
    if (version >= 2)
        if (const auto found = FindAlignment(dark, guess.At(a, a), f.module)) {
            if (byCorners) {
                // The alignment pattern counts as much as a finder.
                std::vector<cv::Point2d> moreCells = cells, morePoints = points;
                for (int i = 0; i < 5; ++i) moreCells.push_back({a, a}), morePoints.push_back(*found);
                if (const auto h = FitPerspective(moreCells, morePoints)) grids.push_back({*h, side});
            }
            grids.push_back({Perspective({cells[0], cells[1], cells[2], cv::Point2d(a, a)},
                                         {points[0], points[1], points[2], *found}),
                             side});
        }
    if (byCorners) grids.push_back(*byCorners);
    grids.push_back(grid);
    return grids;
}

// How many of the 5 x 5 cells about `centre` (along `ex` and `ey`, one cell each) match an alignment
// pattern.
int AlignmentMatch(const cv::Mat& dark, cv::Point2d centre, cv::Point2d ex, cv::Point2d ey) {
    int match = 0;
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) {
            const bool wanted = std::max(std::abs(dx), std::abs(dy)) != 1;
            match += DarkAt(dark, centre + dx * ex + dy * ey) == (wanted ? 1 : 0);
        }
    return match;
}

// The centre of the alignment pattern within four cells of `guess` whose cells match the pattern
// best, first in steps of half a cell, then finely about the best of those; nothing when none
// matches nearly all.
std::optional<cv::Point2d> MatchAlignment(const cv::Mat& dark, cv::Point2d guess, cv::Point2d ex, cv::Point2d ey) {
    constexpr int kLeastMatch = 23;  // of the 25 cells
    auto best = [&](cv::Point2d about, cv::Point2d du, cv::Point2d dv, int steps) -> std::pair<int, cv::Point2d> {
        int most = 0, count = 0;
        cv::Point2d sum(0, 0);
        for (int j = -steps; j <= steps; ++j)
            for (int i = -steps; i <= steps; ++i) {
                const cv::Point2d centre = about + i * du + j * dv;
                const int match = AlignmentMatch(dark, centre, ex, ey);
                if (match > most) most = match, sum = {0, 0}, count = 0;
                if (match == most) sum += centre, ++count;
            }
        return {most, sum / std::max(1, count)};  // the middle of the places that match best
    };
    const auto coarse = best(guess, ex / 2, ey / 2, 8);
    if (coarse.first < kLeastMatch - 2) return std::nullopt;
    const double module = std::max(cv::norm(ex), cv::norm(ey));
    const int fine = std::clamp(static_cast<int>(std::ceil(module)), 1, 8);  // about half-pixel steps over half a cell
    const auto refined = best(coarse.second, ex / (2.0 * fine), ey / (2.0 * fine), fine);
    if (refined.first < kLeastMatch) return std::nullopt;
    return refined.second;
}

// The grid of a large symbol, piece by piece: each alignment pattern is looked for near where the
// whole grid places it, moved as far as its neighbours nearer the top-left finder were found moved,
// and each square between four of them gets its own perspective. A pattern not found stays where
// its neighbours' moves put it.
Grid FollowAlignments(const cv::Mat& dark, const Grid& whole, const Finders& finders, int version) {
    const std::vector<int> centres = AlignmentCentres(version);
    const size_t n = centres.size();
    std::vector<cv::Point2d> at(n * n);
    auto cell = [&](size_t i) { return centres[i] + 0.5; };
    for (size_t diagonal = 0; diagonal <= 2 * (n - 1); ++diagonal)
        for (size_t i = 0; i < n; ++i) {
            if (diagonal < i || diagonal - i >= n) continue;
            const size_t j = diagonal - i;  // i across, j down
            cv::Point2d guess = whole.At(cell(i), cell(j));
            // Next to a finder, the grid is moved as far as it misses the finder's centre.
            const double near = 3.5, far = whole.side - 3.5;
            const Finder* finder = i == 0 && j == 0       ? finders.topLeft
                                   : i == n - 1 && j == 0 ? finders.topRight
                                   : i == 0 && j == n - 1 ? finders.bottomLeft
                                                          : nullptr;
            if (finder) {
                guess += finder->centre - whole.At(i == 0 ? near : far, j == 0 ? near : far);
            } else {
                cv::Point2d moved(0, 0);
                int neighbours = 0;
                for (const auto& [di, dj] : {std::pair{1, 0}, std::pair{0, 1}, std::pair{1, 1}}) {
                    if (i < static_cast<size_t>(di) || j < static_cast<size_t>(dj)) continue;
                    const size_t ni = i - static_cast<size_t>(di), nj = j - static_cast<size_t>(dj);
                    moved += at[nj * n + ni] - whole.At(cell(ni), cell(nj));
                    ++neighbours;
                }
                if (neighbours) guess += moved / neighbours;
                const cv::Point2d ex = whole.At(cell(i) + 0.5, cell(j)) - whole.At(cell(i) - 0.5, cell(j));
                const cv::Point2d ey = whole.At(cell(i), cell(j) + 0.5) - whole.At(cell(i), cell(j) - 0.5);
                if (const auto found = MatchAlignment(dark, guess, ex, ey)) guess = *found;
            }
            at[j * n + i] = guess;
        }
    // A square next to a finder also holds the finder's centre and, when they were found, its ring's
    // corners: the cells beyond the outer lines are placed by them rather than by reaching out.
    const double s = whole.side;
    const cv::Point2d finderCells[3] = {{3.5, 3.5}, {s - 3.5, 3.5}, {3.5, s - 3.5}};
    const Finder* finderOf[3] = {finders.topLeft, finders.topRight, finders.bottomLeft};
    Grid grid = whole;
    for (size_t i = 0; i < n; ++i) grid.lines.push_back(cell(i));
    for (size_t j = 0; j + 1 < n; ++j)
        for (size_t i = 0; i + 1 < n; ++i) {
            std::vector<cv::Point2d> cells = {
                {cell(i), cell(j)}, {cell(i + 1), cell(j)}, {cell(i + 1), cell(j + 1)}, {cell(i), cell(j + 1)}};
            std::vector<cv::Point2d> points = {at[j * n + i], at[j * n + i + 1], at[(j + 1) * n + i + 1],
                                               at[(j + 1) * n + i]};
            const int next = i == 0 && j == 0 ? 0 : i + 2 == n && j == 0 ? 1 : i == 0 && j + 2 == n ? 2 : -1;
            if (next >= 0) {
                cells.push_back(finderCells[next]);
                points.push_back(finderOf[next]->centre);
                if (finders.corners) {
                    const std::array<cv::Point2d, 4> ring = RingCells(next, s);
                    const std::array<cv::Point2d, 4>& found = (*finders.corners)[static_cast<size_t>(next)];
                    cells.insert(cells.end(), ring.begin(), ring.end());
                    points.insert(points.end(), found.begin(), found.end());
                }
            }
            const auto h = FitPerspective(cells, points);
            grid.pieces.push_back(h ? *h : whole.toPicture);
        }
    return grid;
}

struct Wanted {
    std::vector<bool> inversions{false, true};
    std::vector<bool> mirrorings{false, true};
    int side = 0;  // 0: any
    bool full = true, micro = true;
    double leastModule = 1, mostModule = 0;
    int rotationMode = 0;
};

// Whether most cells of the timing patterns between the finders alternate as they should (a grid
// placed on three chance finders matches about half).
bool TimingHolds(const cv::Mat& dark, const Grid& grid) {
    int right = 0, all = 0;
    for (int k = 8; k < grid.side - 8; ++k, all += 2)
        right += (SampleCell(dark, grid, k, 6) == (k % 2 == 0)) + (SampleCell(dark, grid, 6, k) == (k % 2 == 0));
    return right >= all * 2 / 3;
}

// The symbol of this version on this grid, when its format, error correction and segments hold;
// whether the format could be read.
std::optional<Read> ReadSymbol(const cv::Mat& dark, const Grid& grid, int version, bool* formatRead) {
    const int side = grid.side;
    // The format's cells first: most candidates end there, before all cells are sampled.
    const int format = ReadFormat([&](int x, int y) { return SampleCell(dark, grid, x, y); }, side);
    *formatRead = format >= 0;
    if (format < 0 || !TimingHolds(dark, grid)) return std::nullopt;
    const std::vector<uint8_t> cells = SampleCells(dark, grid);
    std::vector<uint8_t> data;
    Read read;
    if (!DataCodewords(cells, version, kLevelOfBits[format >> 3], format & 7, &data, &read.errors)) return std::nullopt;
    if (!DecodeSegments(data, static_cast<int>(data.size()) * 8, SegmentRules::Full(version), &read))
        return std::nullopt;
    read.version = version, read.side = side;
    read.corners = grid.Corners();
    return read;
}

// One triple of finders tried as a symbol, upright or mirrored.
std::optional<Read> TrySymbol(const cv::Mat& dark, const Finder& corner, const Finder& a, const Finder& b,
                              const Wanted& wanted) {
    // Upright, the finder to the right of the corner turns clockwise (y down) to the one below it.
    const cv::Point2d u = a.centre - corner.centre, v = b.centre - corner.centre;
    const bool aIsRight = u.x * v.y - u.y * v.x > 0;
    const double module = (corner.module + a.module + b.module) / 3;
    for (bool mirrored : wanted.mirrorings) {
        // In a mirrored symbol the finder right of the corner turns counter-clockwise to the one below.
        const Finder& right = (aIsRight != mirrored) ? a : b;
        const Finder& below = (aIsRight != mirrored) ? b : a;
        Finders finders{&corner, &right, &below, module, std::nullopt};
        const cv::Point2d ax = right.centre - corner.centre, ay = below.centre - corner.centre;
        const auto topLeft = FinderCorners(dark, corner, ax, ay);
        const auto topRight = topLeft ? FinderCorners(dark, right, ax, ay) : std::nullopt;
        const auto bottomLeft = topRight ? FinderCorners(dark, below, ax, ay) : std::nullopt;
        if (bottomLeft) finders.corners = std::array<std::array<cv::Point2d, 4>, 3>{*topLeft, *topRight, *bottomLeft};
        // The version from the distances between the finders in cells, and, under perspective, from
        // where the other two finders lie in the cells of the top-left finder's ring.
        const double across = (cv::norm(right.centre - corner.centre) + cv::norm(below.centre - corner.centre)) / 2;
        const int estimate = static_cast<int>(std::lround((across / module + 7 - 17) / 4));
        std::vector<int> versions;
        if (topLeft) {
            const Grid local{Perspective(*topLeft, RingCells(0, 0)), 0};
            const double side =
                (local.At(right.centre.x, right.centre.y).x + local.At(below.centre.x, below.centre.y).y) / 2 + 3.5;
            versions.push_back(static_cast<int>(std::lround((side - 17) / 4)));
        }
        for (int k : {estimate, estimate + 1, estimate - 1})
            if (std::find(versions.begin(), versions.end(), k) == versions.end()) versions.push_back(k);
        // The turn of the symbol in the picture, from its top row.
        const cv::Point2d top = right.centre - corner.centre;
        double degrees = std::atan2(-top.y, top.x) * 180 / CV_PI;
        if (degrees < 0) degrees += 360;
        if (!RotationAllowed(wanted.rotationMode, degrees)) continue;
        for (int estimate : versions) {
            if (estimate < 1 || estimate > kVersions) continue;
            if (wanted.side && wanted.side != SideOf(estimate) && estimate < 7) continue;
            for (const Grid& placed : PlaceGrids(dark, finders, SideOf(estimate), estimate)) {
                Grid grid = placed;
                int version = estimate;
                if (version >= 7) {
                    // The version blocks may name another size: that one is placed instead.
                    version = ReadVersion([&](int x, int y) { return SampleCell(dark, placed, x, y); }, placed.side);
                    // A version far from what the finders' distance says is a chance reading.
                    constexpr int kVersionSlack = 4;
                    if (version == 0 || std::abs(version - estimate) > kVersionSlack) continue;
                    if (version != estimate) grid = PlaceGrids(dark, finders, SideOf(version), version).front();
                }
                if (wanted.side && wanted.side != SideOf(version)) continue;
                bool formatRead = false;
                std::optional<Read> read = ReadSymbol(dark, grid, version, &formatRead);
                // A large symbol may bend: where the whole grid reads the format but not the data, its
                // alignment patterns are followed.
                if (!read && formatRead && version >= 7)
                    read = ReadSymbol(dark, FollowAlignments(dark, grid, finders, version), version, &formatRead);
                if (read) {
                    read->mirrored = mirrored;
                    return read;
                }
            }
        }
    }
    return std::nullopt;
}

// Triples of finders that could be the corners of one symbol, the likeliest first: sizes alike, at
// about a right angle at one of them (usually the one facing the longest side, but not always under
// strong perspective, so each finder with such an angle is tried), as far from it as from each other.
std::optional<Read> TryFinders(const cv::Mat& dark, const std::vector<Finder>& finders, const Wanted& wanted,
                               int* triesLeft) {
    struct Candidate {
        double doubt;  // 0 for three finders of one size at the corners of an upright square
        size_t corner, a, b;
    };
    std::vector<Candidate> candidates;
    const size_t n = finders.size();
    for (size_t i = 0; i < n; ++i)
        for (size_t j = i + 1; j < n; ++j)
            for (size_t k = j + 1; k < n; ++k) {
                const size_t f[3] = {i, j, k};
                const double sizes[3] = {finders[i].module, finders[j].module, finders[k].module};
                const double least = std::min({sizes[0], sizes[1], sizes[2]});
                const double most = std::max({sizes[0], sizes[1], sizes[2]});
                if (most > least * 2.5) continue;
                for (int c = 0; c < 3; ++c) {
                    const Finder& corner = finders[f[c]];
                    const cv::Point2d u = finders[f[(c + 1) % 3]].centre - corner.centre,
                                      v = finders[f[(c + 2) % 3]].centre - corner.centre;
                    const double la = cv::norm(u), lb = cv::norm(v);
                    if (la < 7 * least || lb < 7 * least || std::max(la, lb) > 2.0 * std::min(la, lb)) continue;
                    const double cosine = std::abs(u.dot(v)) / (la * lb);
                    if (cosine > 0.5) continue;  // within 30 degrees of a right angle
                    const double doubt = cosine + std::abs(la - lb) / std::max(la, lb) + (most - least) / most;
                    candidates.push_back({doubt, f[c], f[(c + 1) % 3], f[(c + 2) % 3]});
                }
            }
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& p, const Candidate& q) { return p.doubt < q.doubt; });
    for (const Candidate& c : candidates) {
        if (*triesLeft <= 0) return std::nullopt;
        --*triesLeft;
        if (auto read = TrySymbol(dark, finders[c.corner], finders[c.a], finders[c.b], wanted)) return read;
    }
    return std::nullopt;
}

// ---- Micro QR: one finder in the top-left corner, timing along the top row and the left column ----

// Symbol numbers 0 to 7 of the format: M1, M2-L, M2-M, M3-L, M3-M, M4-L, M4-M, M4-Q.
struct MicroSymbol {
    int m;         // M1 to M4
    int dataBits;  // the last data codeword of M1 and M3 holds 4 bits
    int checkWords;
};
constexpr MicroSymbol kMicroSymbols[8] = {{1, 20, 2}, {2, 40, 5},  {2, 32, 6},   {3, 84, 6},
                                          {3, 68, 8}, {4, 128, 8}, {4, 112, 10}, {4, 80, 14}};
constexpr int kMicroFormatMask = 0x4445;
constexpr int kMicroMasks[4] = {1, 4, 6, 7};  // the full symbols' masks that the four micro masks are

int MicroSide(int m) { return 9 + 2 * m; }

// The format as read from row 8 (columns 1 to 8, most significant bit first) and column 8 (rows 7
// to 1), or -1.
int ReadMicroFormat(const std::vector<uint8_t>& cells, int side) {
    int bits = 0;
    for (int x = 1; x <= 8; ++x) bits = bits << 1 | cells[static_cast<size_t>(8 * side + x)];
    for (int y = 7; y >= 1; --y) bits = bits << 1 | cells[static_cast<size_t>(y * side + 8)];
    int best = -1, bestDistance = 4;
    for (int data = 0; data < 32; ++data) {
        const int code = ((data << 10) | BchRemainder(data, 0x537, 10)) ^ kMicroFormatMask;
        const int distance = BitDistance(code, bits);
        if (distance < bestDistance) best = data, bestDistance = distance;
    }
    return best;
}

// The data bits of a micro symbol's cells, error-corrected; false when they cannot be mended.
bool MicroData(const std::vector<uint8_t>& cells, const MicroSymbol& symbol, int mask, std::vector<uint8_t>* data,
               int* corrected) {
    const int side = MicroSide(symbol.m);
    auto function = [&](int x, int y) { return x == 0 || y == 0 || (x <= 8 && y <= 8); };
    std::vector<int> bits;
    bool upward = true;
    for (int right = side - 1; right >= 1; right -= 2, upward = !upward)
        for (int vertical = 0; vertical < side; ++vertical)
            for (int j = 0; j < 2; ++j) {
                const int x = right - j, y = upward ? side - 1 - vertical : vertical;
                if (function(x, y)) continue;
                bits.push_back(cells[static_cast<size_t>(y * side + x)] ^ (Masked(mask, x, y) ? 1 : 0));
            }
    const int dataWords = (symbol.dataBits + 7) / 8;
    if (static_cast<int>(bits.size()) < symbol.dataBits + 8 * symbol.checkWords) return false;
    std::vector<uint8_t> block(static_cast<size_t>(dataWords + symbol.checkWords), 0);
    for (int i = 0; i < symbol.dataBits; ++i)
        block[static_cast<size_t>(i / 8)] |= static_cast<uint8_t>(bits[i] << (7 - i % 8));
    for (int i = 0; i < 8 * symbol.checkWords; ++i)
        block[static_cast<size_t>(dataWords + i / 8)] |=
            static_cast<uint8_t>(bits[static_cast<size_t>(symbol.dataBits + i)] << (7 - i % 8));
    *corrected = CorrectReedSolomon(QrField(), 0, block, symbol.checkWords);
    if (*corrected < 0) return false;
    data->assign(block.begin(), block.begin() + dataWords);
    return true;
}

// The turn of a finder's square core (degrees, 0 to 90) and its cell size, from the dark component
// at its centre.
std::optional<std::pair<double, double>> FinderTurn(const cv::Mat& dark, const Finder& finder) {
    const int reach = static_cast<int>(std::ceil(finder.module * 3)) + 2;
    const cv::Rect box = cv::Rect(static_cast<int>(finder.centre.x) - reach, static_cast<int>(finder.centre.y) - reach,
                                  2 * reach + 1, 2 * reach + 1) &
                         cv::Rect(0, 0, dark.cols, dark.rows);
    if (box.width < 3 || box.height < 3) return std::nullopt;
    cv::Mat labels;
    cv::connectedComponents(dark(box), labels, 4, CV_32S);
    const cv::Point at(static_cast<int>(finder.centre.x) - box.x, static_cast<int>(finder.centre.y) - box.y);
    if (!cv::Rect(0, 0, box.width, box.height).contains(at)) return std::nullopt;
    const int core = labels.at<int>(at);
    if (core == 0) return std::nullopt;
    std::vector<cv::Point> points;
    for (int y = 0; y < labels.rows; ++y)
        for (int x = 0; x < labels.cols; ++x)
            if (labels.at<int>(y, x) == core) points.emplace_back(x, y);
    if (points.size() < 4) return std::nullopt;
    const cv::RotatedRect rect = cv::minAreaRect(points);
    const double side = (rect.size.width + rect.size.height) / 2 + 1;  // pixel centres lie half a pixel in
    if (std::abs(side / 3 - finder.module) > finder.module * 0.5) return std::nullopt;
    double turn = std::fmod(rect.angle, 90.0);
    if (turn < 0) turn += 90;
    return std::make_pair(turn, side / 3);
}

// One finder tried as the corner of a micro symbol, in each of its four turns and both mirrorings.
std::optional<Read> TryMicro(const cv::Mat& dark, const Finder& finder, const Wanted& wanted) {
    const auto turn = FinderTurn(dark, finder);
    if (!turn) return std::nullopt;
    const double module = (turn->second + finder.module) / 2;
    for (int quarter = 0; quarter < 4; ++quarter)
        for (bool mirrored : wanted.mirrorings) {
            const double a = (turn->first + 90.0 * quarter) * CV_PI / 180;
            // Cell axes in the picture: x along the top row, y down the left column.
            const cv::Point2d ax(std::cos(a) * module, std::sin(a) * module);
            cv::Point2d ay(-ax.y, ax.x);
            if (mirrored) ay = -ay;
            Grid grid;
            grid.toPicture = cv::Matx33d(ax.x, ay.x, finder.centre.x - 3.5 * (ax.x + ay.x), ax.y, ay.y,
                                         finder.centre.y - 3.5 * (ax.y + ay.y), 0, 0, 1);
            // The finder's ring, where its sides are found, places the cells better than the size of
            // its core (which blur and the threshold widen or narrow) and holds under perspective.
            if (const auto ring = FinderCorners(dark, finder, ax, ay))
                grid.toPicture = Perspective(RingCells(0, 0), *ring);
            // The format sits in the cells next to the finder, whatever the size.
            grid.side = MicroSide(4);
            const std::vector<uint8_t> large = SampleCells(dark, grid);
            const int format = ReadMicroFormat(large, grid.side);
            if (format < 0) continue;
            const MicroSymbol& symbol = kMicroSymbols[format >> 2];
            grid.side = MicroSide(symbol.m);
            if (wanted.side && wanted.side != grid.side) continue;
            const std::vector<uint8_t> cells = SampleCells(dark, grid);
            // The timing pattern along the top row and down the left column.
            int timing = 0;
            for (int k = 8; k < grid.side; ++k)
                timing += (cells[static_cast<size_t>(k)] == (k % 2 == 0)) +
                          (cells[static_cast<size_t>(k * grid.side)] == (k % 2 == 0));
            if (timing < 2 * (grid.side - 8) - 2) continue;
            Read read;
            std::vector<uint8_t> data;
            if (!MicroData(cells, symbol, kMicroMasks[format & 3], &data, &read.errors)) continue;
            if (!DecodeSegments(data, symbol.dataBits, SegmentRules::Micro(symbol.m), &read)) continue;
            double degrees = std::atan2(-ax.y, ax.x) * 180 / CV_PI;
            if (degrees < 0) degrees += 360;
            if (!RotationAllowed(wanted.rotationMode, degrees)) continue;
            read.version = symbol.m, read.side = grid.side, read.mirrored = mirrored, read.micro = true;
            read.corners = grid.Corners();
            return read;
        }
    return std::nullopt;
}

// The picture's dark cells (1) for one polarity, by local contrast against the mean of a large
// neighbourhood, or by one threshold for the whole picture.
class Binariser {
  public:
    explicit Binariser(const cv::Mat& grey) : grey_(grey) {
        // The mean of a neighbourhood a quarter of the picture wide changes slowly: it is taken on a
        // picture an eighth the size and spread back linearly, a row at a time as the rows are made.
        constexpr int kReduction = 8;
        const int block = std::max(15, std::min(grey.cols, grey.rows) / 4);
        if (grey.cols >= 16 * kReduction && grey.rows >= 16 * kReduction) {
            cv::resize(grey, mean_, {grey.cols / kReduction, grey.rows / kReduction}, 0, 0, cv::INTER_AREA);
            const int reduced = std::max(3, block / kReduction) | 1;
            cv::blur(mean_, mean_, {reduced, reduced}, {-1, -1}, cv::BORDER_REPLICATE);
        } else {
            cv::blur(grey, mean_, {block | 1, block | 1}, {-1, -1}, cv::BORDER_REPLICATE);
        }
        // Where each column falls between the columns of the mean, pixel centre on pixel centre.
        Spread(grey.cols, mean_.cols, &columns_);
        Spread(grey.rows, mean_.rows, &rows_);
    }
    // Smoothed, the picture is first averaged over 5 x 5 pixels, which closes texture inside cells.
    // The passes of one search write over the same block.
    void Dark(bool inverted, bool local, bool smoothed, cv::Mat& dark) const {
        constexpr int kLeastContrast = 5;  // grey levels a cell must differ from its neighbourhood
        dark.create(grey_.size(), CV_8U);
        if (smoothed && smooth_.empty()) cv::blur(grey_, smooth_, {5, 5}, {-1, -1}, cv::BORDER_REPLICATE);
        const cv::Mat& picture = smoothed ? smooth_ : grey_;
        if (!local && threshold_ < 0)
            threshold_ = cv::threshold(grey_, dark, 0, 1, cv::THRESH_BINARY | cv::THRESH_OTSU);
        // The mean spread along the two rows of the reduced mean about the row, kept while the rows
        // lie between the same two.
        std::vector<float> spread[2];
        int spreadRow[2] = {-1, -1};
        auto spreadAlong = [&](int row, int slot) {
            if (spreadRow[slot] == row) return;
            spreadRow[slot] = row;
            spread[slot].resize(static_cast<size_t>(picture.cols));
            const uint8_t* m = mean_.ptr<uint8_t>(row);
            for (int x = 0; x < picture.cols; ++x) {
                const Between& c = columns_[static_cast<size_t>(x)];
                spread[slot][static_cast<size_t>(x)] = m[c.first] + (m[c.first + (c.share > 0)] - m[c.first]) * c.share;
            }
        };
        // One walk over the pixels, a 1 where the pixel is dark (light when inverted).
        for (int y = 0; y < picture.rows; ++y) {
            const uint8_t* __restrict p = picture.ptr<uint8_t>(y);
            uint8_t* __restrict d = dark.ptr<uint8_t>(y);
            if (local) {
                // The row's mean, less the contrast (or more, for light cells).
                const Between& r = rows_[static_cast<size_t>(y)];
                if (spreadRow[1] == r.first) std::swap(spread[0], spread[1]), std::swap(spreadRow[0], spreadRow[1]);
                spreadAlong(r.first, 0);
                spreadAlong(r.first + (r.share > 0), 1);
                const float* above = spread[0].data();
                const float* below = spread[1].data();
                // Rounded half up by truncation, whatever rounding the caller left the processor in.
                const __m128 share = _mm_set1_ps(r.share), half = _mm_set1_ps(0.5f);
                const __m128i contrast = _mm_set1_epi8(kLeastContrast), one = _mm_set1_epi8(1);
                int x = 0;
                // Sixteen pixels at a time: the mean rounded, the contrast taken off (or added) short
                // of 0 (or 255), and the pixel compared with it.
                for (; x + 16 <= picture.cols; x += 16) {
                    __m128i mean[4];
                    for (int k = 0; k < 4; ++k) {
                        const __m128 a = _mm_loadu_ps(above + x + 4 * k), b = _mm_loadu_ps(below + x + 4 * k);
                        mean[k] =
                            _mm_cvttps_epi32(_mm_add_ps(_mm_add_ps(a, _mm_mul_ps(_mm_sub_ps(b, a), share)), half));
                    }
                    const __m128i means =
                        _mm_packus_epi16(_mm_packs_epi32(mean[0], mean[1]), _mm_packs_epi32(mean[2], mean[3]));
                    const __m128i pixel = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + x));
                    __m128i same;  // where the pixel is not beyond its limit
                    if (inverted) {
                        same = _mm_cmpeq_epi8(_mm_min_epu8(pixel, _mm_adds_epu8(means, contrast)), pixel);
                    } else {
                        same = _mm_cmpeq_epi8(_mm_max_epu8(pixel, _mm_subs_epu8(means, contrast)), pixel);
                    }
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x), _mm_andnot_si128(same, one));
                }
                for (; x < picture.cols; ++x) {
                    const int mean = static_cast<int>(above[x] + (below[x] - above[x]) * r.share + 0.5f);
                    d[x] = inverted ? p[x] > std::min(255, mean + kLeastContrast)
                                    : p[x] < std::max(0, mean - kLeastContrast);
                }
            } else {
                const int t = static_cast<int>(threshold_);
                if (inverted)
                    for (int x = 0; x < picture.cols; ++x) d[x] = p[x] > t;
                else
                    for (int x = 0; x < picture.cols; ++x) d[x] = p[x] <= t;
            }
        }
    }

  private:
    // A pixel of the picture between two of the mean: the first of them and the share of the next.
    struct Between {
        int first = 0;
        float share = 0;
    };
    static void Spread(int size, int reduced, std::vector<Between>* out) {
        out->resize(static_cast<size_t>(size));
        const double scale = static_cast<double>(reduced) / size;
        for (int i = 0; i < size; ++i) {
            const double at = (i + 0.5) * scale - 0.5;
            Between& b = (*out)[static_cast<size_t>(i)];
            b.first = static_cast<int>(std::floor(at));
            b.share = static_cast<float>(at - b.first);
            if (b.first < 0) b = {0, 0};
            if (b.first >= reduced - 1) b = {reduced - 1, 0};
        }
    }
    const cv::Mat& grey_;
    cv::Mat mean_;                         // at a reduced size, or the picture's own
    std::vector<Between> columns_, rows_;  // of the picture in the mean
    mutable double threshold_ = -1;        // the global threshold, found when first asked for
    mutable cv::Mat smooth_;
};

// The most triples of finders that one search tries as the corners of a symbol: the likeliest come
// first, and a picture full of finder-like marks is given up after so many, alike on any machine.
constexpr int kMostTriples = 2000;

// The symbol in a grey picture, its corners in the picture's pixels.
std::optional<Read> Search(const cv::Mat& grey, const Wanted& wanted, double leastModule, double mostModule) {
    int triesLeft = kMostTriples;
    const Binariser binariser(grey);
    // The global threshold, and local contrast in the smoothed picture, are further tries for a
    // picture in which local contrast found finders but no symbol.
    bool anyFinder = false;
    cv::Mat dark;
    for (int pass = 0; pass < 3; ++pass)
        for (bool inverted : wanted.inversions) {
            const bool local = pass != 1;
            if (pass > 0 && !anyFinder) return std::nullopt;
            binariser.Dark(inverted, local, pass == 2, dark);
            const std::vector<Finder> finders = FindFinders(dark, leastModule, mostModule);
            anyFinder = anyFinder || !finders.empty();

            std::optional<Read> read;
            if (wanted.full && finders.size() >= 3) read = TryFinders(dark, finders, wanted, &triesLeft);
            for (size_t k = 0; !read && wanted.micro && k < finders.size(); ++k)
                read = TryMicro(dark, finders[k], wanted);
            if (read) {
                read->inverted = inverted;
                read->demodulation = local ? kTavoQRDemodulationLocalContrast : kTavoQRDemodulationHistogram;
                // Edge strength: the grey contrast between the picture's dark and light pixels.
                int64_t all = 0, darkSum = 0, darkCount = 0;
                for (int y = 0; y < grey.rows; ++y) {
                    const uint8_t* __restrict g = grey.ptr<uint8_t>(y);
                    const uint8_t* __restrict d = dark.ptr<uint8_t>(y);
                    // Sums of a row fit 32 bits: the loop runs on whole vectors.
                    uint32_t rowAll = 0, rowDark = 0, rowCount = 0;
                    for (int x = 0; x < grey.cols; ++x) {
                        rowAll += g[x];
                        rowDark += g[x] * d[x];
                        rowCount += d[x];
                    }
                    all += rowAll, darkSum += rowDark, darkCount += rowCount;
                }
                const int64_t lightCount = static_cast<int64_t>(grey.rows) * grey.cols - darkCount;
                const double darkMean = darkCount ? static_cast<double>(darkSum) / static_cast<double>(darkCount) : 0,
                             lightMean =
                                 lightCount ? static_cast<double>(all - darkSum) / static_cast<double>(lightCount) : 0;
                read->edgeStrength = static_cast<int>(std::lround(std::abs(lightMean - darkMean)));
                return read;
            }
            if (triesLeft <= 0) return std::nullopt;
        }
    return std::nullopt;
}

std::optional<Read> FindQR(const TavoImage& source, const TavoROI* roi, const Wanted& wanted) {
    const cv::Rect area = SearchArea(source, roi);
    if (area.width < 21 || area.height < 21) return std::nullopt;
    const cv::Mat grey = source.View()(area);
    const double least = std::max(1.0, wanted.leastModule);
    const double most = wanted.mostModule > 0 ? wanted.mostModule : std::max(area.width, area.height) / 21.0;
    std::optional<Read> read = Search(grey, wanted, least, most);
    if (read)
        for (TavoPoint& p : read->corners) p.x += static_cast<float>(area.x), p.y += static_cast<float>(area.y);
    return read;
}

void ClearTokens(TavoHandle& tokens) {
    auto* old = static_cast<Priv_QRDataToken*>(tokens.data);
    for (int32_t i = 0; i < tokens.count; ++i) ReleaseHandle(old[i].data);
    ResizeHandle(tokens, sizeof(Priv_QRDataToken), 0);
}

}  // namespace
}  // namespace hv

using namespace hv;

int32_t HV_CALL tavoPrivReadQRCode(const TavoImage* image, const TavoROI* roi, int32_t /*reserved*/,
                                   const Priv_QRDescriptionOptions* description, const Priv_QRSizeOptions* size,
                                   const Priv_QRSearchOptions* search, TavoHandle* tokens, Priv_QRCodeReport* report) {
    return Guarded(0, [&] {
        TavoImage& source = ImageArgument(image);
        Require(description && size && search && tokens && report, kTavoErrorInvalidParameter);
        Require(source.type == kTavoImageU8, kTavoErrorU8Expected);
        Require(report->boundingPoints != nullptr, kTavoErrorInvalidParameter);
        CheckHandle(*tokens);
        CheckHandle(report->data);
        CheckHandle(*report->boundingPoints);
        Require(tokens->count == 0 || tokens->elementSize == static_cast<int32_t>(sizeof(Priv_QRDataToken)),
                kTavoErrorInvalidParameter);
        if (roi) ROIArgument(roi);
        // Model 1 symbols are not read here; asking only for them is an error.
        Require(description->modelType != kTavoQRModel1, kTavoErrorCodeTypeNotSupported);
        Wanted wanted;
        if (description->polarity == 0) wanted.inversions = {false};
        if (description->polarity == 1) wanted.inversions = {true};
        if (description->mirrorMode == 0) wanted.mirrorings = {false};
        if (description->mirrorMode == 1) wanted.mirrorings = {true};
        wanted.side = std::max(0, description->dimensions);
        wanted.full = description->modelType != kTavoQRModelMicro;
        wanted.micro = description->modelType != kTavoQRModel2;
        wanted.leastModule = std::max(1, size->minSize);
        wanted.mostModule = std::max(0, size->maxSize);
        wanted.rotationMode = search->rotationMode;
        const std::optional<Read> read = FindQR(source, roi, wanted);
        ClearTokens(*tokens);
        report->found = read.has_value();
        if (!read) {
            SetHandleText(report->data, {});
            ResizeHandle(*report->boundingPoints, sizeof(TavoPoint), 0);
            report->numErrorsCorrected = report->dimensions = report->version = 0;
            return 1;
        }
        SetHandleText(report->data, read->data);
        SetCorners(report->boundingPoints, read->corners);
        report->numErrorsCorrected = read->errors;
        report->dimensions = read->side;
        report->version = read->version;
        report->modelType = read->micro ? kTavoQRModelMicro : kTavoQRModel2;
        report->streamMode = read->streamMode;
        report->polarity = read->inverted ? 1 : 0;
        report->mirrored = read->mirrored;
        report->appendStreamPosition = read->appendPosition;
        report->appendStreamSize = read->appendSize;
        report->appendStreamID = read->appendId;
        report->firstEAN128ApplicationID = read->firstApplicationId;
        report->firstECILanguageID = read->firstEci;
        report->minEdgeStrength = read->edgeStrength;
        report->demodulationMode = read->demodulation;
        report->cellSampleSize = kTavoQRCellSample3x3;
        report->cellFilterMode = kTavoQRCellFilterAverage;
        ResizeHandle(*tokens, sizeof(Priv_QRDataToken), static_cast<int32_t>(read->tokens.size()));
        auto* records = static_cast<Priv_QRDataToken*>(tokens->data);
        for (size_t k = 0; k < read->tokens.size(); ++k) {
            records[k] = Priv_QRDataToken{};
            records[k].streamMode = read->tokens[k].mode;
            records[k].modeData = read->tokens[k].modeData;
            SetHandleText(records[k].data, read->tokens[k].data);
        }
        return 1;
    });
}
