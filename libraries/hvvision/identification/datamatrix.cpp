// DataMatrix ECC 200: candidates are found and sampled by libdmtx in each polarity and mirroring that
// the options allow; the grid it fits is kept with what was read, so that the count of corrected
// codewords, the border and the print-quality grades come from the cells as they were sampled.
#include <dmtx.h>

#include <emmintrin.h>

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "hvvision/codes.h"
#include "hvvision/hvvision.h"
#include "libraries/hvvision/core/library.h"
#include "libraries/hvvision/handle/handles.h"
#include "libraries/hvvision/identification/code_common.h"
#include "libraries/hvvision/identification/pdf417.h"
#include "libraries/hvvision/identification/reed_solomon.h"
#include "libraries/hvvision/image/image.h"
#include "libraries/hvvision/image/sampling.h"

namespace hv {
namespace {

// Blocks of pixels kept from one read for the next. Under Wine each fresh block of a few hundred
// kilobytes costs some 0.2 ms in page faults, as much as the work done in it: a read takes its
// blocks from here and gives them back when done. A few blocks of up to 4 MB are kept, so that a
// very large picture keeps nothing after its read.
class KeptBlocks {
  public:
    // A block taken for as long as it lives.
    class Block {
      public:
        Block(KeptBlocks& from, size_t bytes) : from_(from), bytes_(from.Take(bytes)) {}
        ~Block() { from_.Give(std::move(bytes_)); }
        Block(const Block&) = delete;
        Block& operator=(const Block&) = delete;
        // The block as a picture of `rows` x `columns` bytes, its rows one after another.
        cv::Mat Picture(int rows, int columns) { return cv::Mat(rows, columns, CV_8U, bytes_.data()); }

      private:
        KeptBlocks& from_;
        std::vector<uint8_t> bytes_;
    };
    Block Take(int rows, int columns) { return Block(*this, static_cast<size_t>(rows) * columns); }

  private:
    static constexpr size_t kKept = 6, kLargest = size_t{4} << 20;
    std::vector<uint8_t> Take(size_t bytes) {
        std::vector<uint8_t> block;
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            // The smallest that holds it, else the largest, which grows.
            auto best = free_.end();
            for (auto it = free_.begin(); it != free_.end(); ++it)
                if (best == free_.end() || (it->size() >= bytes) != (best->size() >= bytes)
                        ? it->size() >= bytes
                        : (it->size() >= bytes ? it->size() < best->size() : it->size() > best->size()))
                    best = it;
            if (best != free_.end()) block = std::move(*best), free_.erase(best);
        }
        if (block.size() < bytes) block.resize(bytes);
        return block;
    }
    void Give(std::vector<uint8_t> block) {
        if (block.empty() || block.size() > kLargest) return;
        const std::lock_guard<std::mutex> lock(mutex_);
        if (free_.size() < kKept) free_.push_back(std::move(block));
    }
    std::mutex mutex_;
    std::vector<std::vector<uint8_t>> free_;
};

KeptBlocks& Kept() {
    static KeptBlocks kept;
    return kept;
}

// What grading needs of the last code read with grading, kept with the image.
struct CodeGrading final : VisionInfoItem {
    std::vector<float> cells;   // the sampled grey value of each cell, row after row from the top
    std::vector<uint8_t> dark;  // whether each cell was read as dark
    int rows = 0, columns = 0;
    float pitchX = 0, pitchY = 0;  // cell pitch along the two axes, pixels
    float darkShare = 0;           // dark pixels over the area of the dark cells
    int errors = 0, erasures = 0, eccWords = 0;
    std::unique_ptr<VisionInfoItem> Clone() const override { return std::make_unique<CodeGrading>(*this); }
};

// The work of one search for each iteration that the search options allow (500 by default), of
// which one pass over a place may take a third (see EdgeWork). libdmtx ends a pass only when its grid
// is spent: a picture without a code is given up after about as much work as a hard code takes to
// read, some 0.6 s on a machine of these days.
constexpr int64_t kWorkPerIteration = 1200;

struct Search {
    std::vector<bool> inversions{false, true};
    std::vector<bool> mirrorings{false, true};
    int sizeRequest = DmtxSymbolSquareAuto;
    int rows = 0, columns = 0;
    int edgeMin = 0, edgeMax = 0;
    int squareDeviation = 40;
    int edgeThreshold = 10;
    int rotationMode = 0;
    float aspectRatio = 0;
    size_t maxCount = 1;
    int64_t work = 500 * kWorkPerIteration;  // of the whole search
};

struct Found {
    std::string data;
    std::array<TavoPoint, 4> corners{};  // top left, top right, bottom right, bottom left of the symbol
    int rows = 0, columns = 0;
    int errors = 0;
    bool inverted = false, mirrored = false;
    float borderIntegrity = 0;
    float aspectRatio = 0;
    int edgeStrength = 0;  // the least grey difference between neighbouring cells read as dark and light
    CodeGrading grading;
};

// ---- Module placement of ECC 200 (ISO/IEC 16022, annex F): which codeword bit each cell holds ----

class Placement {
  public:
    Placement(int rows, int columns) : rows_(rows), columns_(columns), cells_(rows * columns, 0) {
        int chr = 1, row = 4, col = 0;
        do {
            if (row == rows_ && col == 0) Corner1(chr++);
            if (row == rows_ - 2 && col == 0 && columns_ % 4) Corner2(chr++);
            if (row == rows_ - 2 && col == 0 && columns_ % 8 == 4) Corner3(chr++);
            if (row == rows_ + 4 && col == 2 && !(columns_ % 8)) Corner4(chr++);
            do {
                if (row < rows_ && col >= 0 && !cells_[row * columns_ + col]) Utah(row, col, chr++);
                row -= 2, col += 2;
            } while (row >= 0 && col < columns_);
            row += 1, col += 3;
            do {
                if (row >= 0 && col < columns_ && !cells_[row * columns_ + col]) Utah(row, col, chr++);
                row += 2, col -= 2;
            } while (row < rows_ && col >= 0);
            row += 3, col += 1;
        } while (row < rows_ || col < columns_);
    }
    // 10 x codeword (1-based) + bit (1 the highest); 0 for the fixed corner cells.
    int At(int row, int col) const { return cells_[row * columns_ + col]; }

  private:
    void Module(int row, int col, int chr, int bit) {
        if (row < 0) row += rows_, col += 4 - ((rows_ + 4) % 8);
        if (col < 0) col += columns_, row += 4 - ((columns_ + 4) % 8);
        cells_[row * columns_ + col] = 10 * chr + bit;
    }
    void Utah(int row, int col, int chr) {
        Module(row - 2, col - 2, chr, 1), Module(row - 2, col - 1, chr, 2), Module(row - 1, col - 2, chr, 3);
        Module(row - 1, col - 1, chr, 4), Module(row - 1, col, chr, 5), Module(row, col - 2, chr, 6);
        Module(row, col - 1, chr, 7), Module(row, col, chr, 8);
    }
    void Corner1(int chr) {
        Module(rows_ - 1, 0, chr, 1), Module(rows_ - 1, 1, chr, 2), Module(rows_ - 1, 2, chr, 3);
        Module(0, columns_ - 2, chr, 4), Module(0, columns_ - 1, chr, 5), Module(1, columns_ - 1, chr, 6);
        Module(2, columns_ - 1, chr, 7), Module(3, columns_ - 1, chr, 8);
    }
    void Corner2(int chr) {
        Module(rows_ - 3, 0, chr, 1), Module(rows_ - 2, 0, chr, 2), Module(rows_ - 1, 0, chr, 3);
        Module(0, columns_ - 4, chr, 4), Module(0, columns_ - 3, chr, 5), Module(0, columns_ - 2, chr, 6);
        Module(0, columns_ - 1, chr, 7), Module(1, columns_ - 1, chr, 8);
    }
    void Corner3(int chr) {
        Module(rows_ - 3, 0, chr, 1), Module(rows_ - 2, 0, chr, 2), Module(rows_ - 1, 0, chr, 3);
        Module(0, columns_ - 2, chr, 4), Module(0, columns_ - 1, chr, 5), Module(1, columns_ - 1, chr, 6);
        Module(2, columns_ - 1, chr, 7), Module(3, columns_ - 1, chr, 8);
    }
    void Corner4(int chr) {
        Module(rows_ - 1, 0, chr, 1), Module(rows_ - 1, columns_ - 1, chr, 2), Module(0, columns_ - 3, chr, 3);
        Module(0, columns_ - 2, chr, 4), Module(0, columns_ - 1, chr, 5), Module(1, columns_ - 3, chr, 6);
        Module(1, columns_ - 2, chr, 7), Module(1, columns_ - 1, chr, 8);
    }
    int rows_, columns_;
    std::vector<int> cells_;
};

// The codewords that the cells of the mapping matrix hold as sampled, before error correction.
std::vector<uint8_t> RawCodewords(const unsigned char* cells, int rows, int columns, size_t count) {
    const Placement placement(rows, columns);
    std::vector<uint8_t> words(count, 0);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            const int at = placement.At(r, c);
            if (at < 10) continue;
            const size_t word = static_cast<size_t>(at / 10 - 1);
            if (word < count && (cells[r * columns + c] & DmtxModuleOnRGB)) words[word] |= 0x80 >> (at % 10 - 1);
        }
    return words;
}

struct DmtxImageDeleter {
    void operator()(DmtxImage* p) const { dmtxImageDestroy(&p); }
};
struct DmtxDecodeDeleter {
    void operator()(DmtxDecode* p) const { dmtxDecodeDestroy(&p); }
};

float Mean(const cv::Mat& image, double x, double y) {
    const int cx = static_cast<int>(std::lround(x)), cy = static_cast<int>(std::lround(y));
    double sum = 0;
    int n = 0;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const int px = cx + dx, py = cy + dy;
            if (px < 0 || py < 0 || px >= image.cols || py >= image.rows) continue;
            sum += image.at<uint8_t>(py, px), ++n;
        }
    return n ? static_cast<float>(sum / n) : 0.0f;
}

// The middle of a symbol's four corners.
cv::Point2f CentreOf(const Found& code) {
    cv::Point2f centre(0, 0);
    for (const TavoPoint& p : code.corners) centre += cv::Point2f(p.x, p.y) * 0.25f;
    return centre;
}

// Whether a symbol's centre lies inside a symbol found before.
bool FoundBefore(const Found& code, const std::vector<Found>& found) {
    const cv::Point2f centre = CentreOf(code);
    for (const Found& f : found) {
        std::vector<cv::Point2f> outline;
        for (const TavoPoint& p : f.corners) outline.emplace_back(p.x, p.y);
        if (cv::pointPolygonTest(outline, centre, false) >= 0) return true;
    }
    return false;
}

// The least share, in percent, of the finder and timing cells that a trusted read finds as they must be.
constexpr float kLeastBorderIntegrity = 90;
// Cells of at most this many pixels are too fine to follow their edges at their size; cells of at least
// kCoarseCell pixels are followed as well in a picture halved.
constexpr int kFineCell = 4, kCoarseCell = 8;

// Whether the codewords that libdmtx gives as corrected are those that the codewords as sampled
// correct to, block by block (the blocks interleaved codeword by codeword), by the decoder that the
// other codes share. libdmtx has been seen to give a text from cells that correct to no codeword.
bool CorrectionConfirmed(const std::vector<uint8_t>& raw, const unsigned char* corrected, int sizeIdx) {
    static const GaloisField256 field(0x12D);
    const int blocks = dmtxGetSymbolAttribute(DmtxSymAttribInterleavedBlocks, sizeIdx);
    const int dataWords = dmtxGetSymbolAttribute(DmtxSymAttribSymbolDataWords, sizeIdx);
    const int checkWords = dmtxGetSymbolAttribute(DmtxSymAttribSymbolErrorWords, sizeIdx);
    if (blocks <= 0 || static_cast<int>(raw.size()) < dataWords + checkWords) return false;
    for (int b = 0; b < blocks; ++b) {
        std::vector<uint8_t> block;
        std::vector<int> at;
        for (int i = b; i < dataWords; i += blocks) at.push_back(i);
        for (int i = dataWords + b; i < dataWords + checkWords; i += blocks) at.push_back(i);
        for (int i : at) block.push_back(raw[static_cast<size_t>(i)]);
        if (CorrectReedSolomon(field, 1, block, checkWords / blocks) < 0) return false;
        for (size_t k = 0; k < at.size(); ++k)
            if (block[k] != corrected[at[k]]) return false;
    }
    return true;
}

// GS1 data: FNC1 between its fields reads as the group separator.
constexpr int kFnc1Codeword = 232;

// A patch of 8-connected pixels of a mask: its bounds (right and bottom included) and its pixel count.
struct Patch {
    int left, top, right, bottom, area;
};

// A run of set pixels along a row: from `from` up to `to`, not included.
struct Run {
    int y, from, to;
};

// The patches of a mask in the order of their first pixels, and its runs with the patch of each.
struct Patches {
    std::vector<Patch> patches;
    std::vector<Run> runs;
    std::vector<int> patchOf;
};

// Whether a patch of strong edges may be a code: large enough, and filled.
bool MayBeCode(const Patch& p) {
    const int w = p.right - p.left + 1, h = p.bottom - p.top + 1;
    return w >= 8 && h >= 8 && p.area >= 0.3 * w * h;
}

// The patches of a mask, labelled by joining the runs of each row to the runs of the row above that
// they touch.
Patches FindPatches(const cv::Mat& mask) {
    std::vector<Run> runs;
    std::vector<int> parent;
    auto root = [&](int i) {
        while (parent[static_cast<size_t>(i)] != i)
            i = parent[static_cast<size_t>(i)] = parent[static_cast<size_t>(parent[static_cast<size_t>(i)])];
        return i;
    };
    size_t above = 0, aboveEnd = 0;  // the runs of the row above
    for (int y = 0; y < mask.rows; ++y) {
        const uint8_t* row = mask.ptr<uint8_t>(y);
        const size_t first = runs.size();
        for (int x = 0; x < mask.cols;) {
            // The mask is mostly empty: eight pixels at a time up to the next that is set.
            uint64_t eight = 0;
            while (x + 8 <= mask.cols && (std::memcpy(&eight, row + x, 8), eight == 0)) x += 8;
            if (x >= mask.cols) break;
            if (!row[x]) {
                ++x;
                continue;
            }
            const int from = x;
            while (x < mask.cols && row[x]) ++x;
            const int id = static_cast<int>(runs.size());
            runs.push_back({y, from, x});
            parent.push_back(id);
            // The runs above that reach from one pixel before this run to one after it.
            while (above < aboveEnd && runs[above].to < from) ++above;
            for (size_t k = above; k < aboveEnd && runs[k].from <= x; ++k) {
                const int a = root(id), b = root(static_cast<int>(k));
                parent[static_cast<size_t>(std::max(a, b))] = std::min(a, b);
            }
        }
        above = first, aboveEnd = runs.size();
    }
    // A patch's root is its first run.
    Patches result;
    std::vector<Patch>& patches = result.patches;
    std::vector<int>& patchOf = result.patchOf;
    patchOf.assign(runs.size(), -1);
    for (size_t i = 0; i < runs.size(); ++i) {
        const Run& r = runs[i];
        const size_t top = static_cast<size_t>(root(static_cast<int>(i)));
        if (patchOf[top] < 0) {
            patchOf[top] = static_cast<int>(patches.size());
            patches.push_back({r.from, r.y, r.to - 1, r.y, 0});
        }
        patchOf[i] = patchOf[top];
        Patch& p = patches[static_cast<size_t>(patchOf[top])];
        p.left = std::min(p.left, r.from), p.right = std::max(p.right, r.to - 1), p.bottom = r.y;
        p.area += r.to - r.from;
    }
    result.runs = std::move(runs);
    return result;
}

// libdmtx's scan grid walked as libdmtx walks it, crosses ever finer over the picture, so that the
// work of each location is counted before libdmtx looks at it. Its next location; false when the
// grid is spent.
bool NextGridLocation(DmtxScanGrid& grid, int* x, int* y) {
    for (;;) {
        if (grid.pixelCount >= grid.pixelTotal) grid.pixelCount = 0, grid.xCenter += grid.jumpSize;
        if (grid.xCenter > grid.maxExtent) grid.xCenter = grid.startPos, grid.yCenter += grid.jumpSize;
        if (grid.yCenter > grid.maxExtent) {
            grid.total *= 4, grid.extent /= 2;
            grid.jumpSize = grid.extent + 1, grid.pixelTotal = 2 * grid.extent - 1;
            grid.startPos = grid.extent / 2, grid.pixelCount = 0, grid.xCenter = grid.yCenter = grid.startPos;
        }
        if (grid.extent == 0 || grid.extent < grid.minExtent) return false;
        const int count = grid.pixelCount++, half = grid.pixelTotal / 2, quarter = half / 2;
        int lx = grid.xCenter, ly = grid.yCenter;
        if (count < half) {
            lx += count < quarter ? count - quarter : half - count;
        } else if (count < grid.pixelTotal - 1) {
            const int k = count - half;
            ly += k < quarter ? k - quarter : half - k;
        }
        lx += grid.xOffset, ly += grid.yOffset;
        if (lx < grid.xMin || lx > grid.xMax || ly < grid.yMin || ly > grid.yMax) continue;
        *x = lx, *y = ly;
        return true;
    }
}

// What libdmtx does at a location of its grid is counted as work: one unit where no edge starts or
// where libdmtx followed the edge before; where an edge starts, the start of a follow, and as many
// units more as the pixels of the strong edge that it lies on. libdmtx follows an edge into a symbol's
// finder and border and samples them only where the edge is long and sharp, as those of a symbol are;
// the edges of noise and texture are short, and following them costs little.
class EdgeWork {
  public:
    static constexpr int64_t kFollow = 50;         // the start of a follow
    static constexpr int32_t kLongestEdge = 1024;  // a longer edge counts as this long
    static constexpr int kStrongEdge = 3;          // a strong edge: so many times libdmtx's least
    static constexpr int kTrailLeast = 50;         // the least edge that libdmtx's trail steps on
    static constexpr int kShortestTrail = 40;      // pixels: the steps of the shortest trail it keeps
    static constexpr uint8_t kOnTrail = 255, kMet = 1;

    // The edges of `work` (rows from the top) that libdmtx follows at `edgeThreshold` percent.
    EdgeWork(const cv::Mat& work, int edgeThreshold)
        : block_(Kept().Take(work.rows, 4 * work.cols)),
          sizes_(reinterpret_cast<int32_t*>(block_.Picture(work.rows, 4 * work.cols).data)),
          strongBlock_(Kept().Take(work.rows, work.cols)),
          trailBlock_(Kept().Take(work.rows, work.cols)),
          work_(work),
          columns_(work.cols),
          rows_(work.rows) {
        const int threshold = static_cast<int>(edgeThreshold * 7.65 + 0.5);
        std::fill_n(sizes_, static_cast<size_t>(work.rows) * work.cols, -1);
        cv::Mat strong = strongBlock_.Picture(work.rows, work.cols);
        strong.setTo(0);
        // The pixels that a trail may step on; a start's trail stays among those connected to it.
        const int trailLeast = std::min(kTrailLeast, threshold);
        trail_ = trailBlock_.Picture(work.rows, work.cols);
        cv::Mat& trail = trail_;
        trail.setTo(0);
        for (int y = 1; y + 1 < work.rows; ++y) {
            const uint8_t* above = work.ptr<uint8_t>(y - 1);
            const uint8_t* row = work.ptr<uint8_t>(y);
            const uint8_t* below = work.ptr<uint8_t>(y + 1);
            uint8_t* out = strong.ptr<uint8_t>(y);
            uint8_t* onTrail = trail.ptr<uint8_t>(y);
            int32_t* size = sizes_ + static_cast<size_t>(y) * columns_;
            int x = 1;
            // Eight at a time, as below.
            const __m128i zero = _mm_setzero_si128(), all = _mm_set1_epi8(-1);
            __m128i strongest = _mm_setzero_si128();
            const __m128i weak = _mm_set1_epi16(static_cast<int16_t>(threshold - 1)),
                          sharp = _mm_set1_epi16(static_cast<int16_t>(kStrongEdge * threshold - 1)),
                          trailable = _mm_set1_epi16(static_cast<int16_t>(trailLeast - 1));
            auto at = [&](const uint8_t* p) {
                return _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)), zero);
            };
            auto twice = [](__m128i v) { return _mm_add_epi16(v, v); };
            auto size16 = [](__m128i v) { return _mm_max_epi16(v, _mm_sub_epi16(_mm_setzero_si128(), v)); };
            for (; x + 9 <= work.cols; x += 8) {
                const __m128i a = at(above + x - 1), b = at(above + x), c = at(above + x + 1), d = at(row + x - 1),
                              f = at(row + x + 1), g = at(below + x - 1), h = at(below + x), i = at(below + x + 1);
                const __m128i across = _mm_sub_epi16(_mm_add_epi16(_mm_add_epi16(c, twice(f)), i),
                                                     _mm_add_epi16(_mm_add_epi16(a, twice(d)), g));
                const __m128i along = _mm_sub_epi16(_mm_add_epi16(_mm_add_epi16(g, twice(h)), i),
                                                    _mm_add_epi16(_mm_add_epi16(a, twice(b)), c));
                const __m128i rising = _mm_sub_epi16(_mm_add_epi16(_mm_add_epi16(b, twice(c)), f),
                                                     _mm_add_epi16(_mm_add_epi16(d, twice(g)), h));
                const __m128i falling = _mm_sub_epi16(_mm_add_epi16(_mm_add_epi16(f, twice(i)), h),
                                                      _mm_add_epi16(_mm_add_epi16(b, twice(a)), d));
                const __m128i most = _mm_max_epi16(_mm_max_epi16(size16(across), size16(along)),
                                                   _mm_max_epi16(size16(rising), size16(falling)));
                // -1 where no edge starts, 0 where one does, widened to 32 bits.
                const __m128i none = _mm_xor_si128(_mm_cmpgt_epi16(most, weak), all);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(size + x), _mm_unpacklo_epi16(none, none));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(size + x + 4), _mm_unpackhi_epi16(none, none));
                strongest = _mm_max_epi16(strongest, most);
                const __m128i trailHere = _mm_cmpgt_epi16(most, trailable);
                _mm_storel_epi64(reinterpret_cast<__m128i*>(onTrail + x), _mm_packs_epi16(trailHere, trailHere));
                const __m128i strongHere = _mm_cmpgt_epi16(most, sharp);
                _mm_storel_epi64(reinterpret_cast<__m128i*>(out + x), _mm_packs_epi16(strongHere, strongHere));
            }
            for (; x + 1 < work.cols; ++x) {
                const int most = Response(above, row, below, x);
                strongest_ = std::max(strongest_, most);
                if (most >= threshold) size[x] = 0;
                if (most >= trailLeast) onTrail[x] = 255;
                if (most >= kStrongEdge * threshold) out[x] = 255;
            }
            alignas(16) int16_t lanes[8];
            _mm_store_si128(reinterpret_cast<__m128i*>(lanes), strongest);
            strongest_ = std::max(strongest_, static_cast<int>(*std::max_element(lanes, lanes + 8)));
        }
        const Patches edges = FindPatches(strong);
        for (size_t k = 0; k < edges.runs.size(); ++k) {
            const Run& r = edges.runs[k];
            const int32_t size = std::min(kLongestEdge, edges.patches[static_cast<size_t>(edges.patchOf[k])].area);
            std::fill_n(sizes_ + static_cast<std::ptrdiff_t>(r.y) * columns_ + r.from, r.to - r.from, size);
        }
    }
    // Whether libdmtx may find a region from (x, y) of its grid: an edge starts there, and its trail
    // can be long enough. libdmtx gives up a trail of fewer than 40 steps and leaves no mark of it; a
    // trail steps from pixel to neighbouring pixel, each on an edge of at least kTrailLeast, so it
    // stays among the trail pixels connected to its start: where fewer than 41 are, libdmtx would
    // find nothing, and is not asked.
    bool MayFollow(int x, int y) {
        const int row = rows_ - 1 - y;
        if (sizes_[static_cast<size_t>(row) * columns_ + x] < 0) return false;
        // The connected trail pixels, until there are enough; those met are marked for the while.
        std::array<cv::Point, kShortestTrail + 1> met;
        size_t count = 0, next = 0;
        const auto meet = [&](int px, int py) {
            uint8_t& pixel = trail_.ptr<uint8_t>(py)[px];
            if (pixel != kOnTrail) return;
            pixel = kMet;
            met[count++] = {px, py};
        };
        meet(x, row);
        while (next < count && count <= kShortestTrail) {
            const cv::Point p = met[next++];
            for (int dy = -1; dy <= 1 && count <= kShortestTrail; ++dy)
                for (int dx = -1; dx <= 1 && count <= kShortestTrail; ++dx) meet(p.x + dx, p.y + dy);
        }
        for (size_t k = 0; k < count; ++k) trail_.ptr<uint8_t>(met[k].y)[met[k].x] = kOnTrail;
        return count > kShortestTrail;
    }
    // The strongest edge response of the picture.
    int Strongest() const { return strongest_; }
    // The edge response at (x, y) of libdmtx's grid, whose rows count from the bottom; 0 at the border.
    int StrengthAt(int x, int y) const {
        const int row = rows_ - 1 - y;
        if (x < 1 || row < 1 || x + 1 >= columns_ || row + 1 >= rows_) return 0;
        return Response(work_.ptr<uint8_t>(row - 1), work_.ptr<uint8_t>(row), work_.ptr<uint8_t>(row + 1), x);
    }
    // The work at (x, y) of libdmtx's grid, whose rows count from the bottom.
    int64_t At(DmtxDecode* decode, int x, int y) const {
        const unsigned char* cache = dmtxDecodeGetCache(decode, x, y);
        if (cache == nullptr || (*cache & 0x80) != 0) return 1;
        const int32_t size = sizes_[static_cast<size_t>(rows_ - 1 - y) * columns_ + x];
        return size < 0 ? 1 : 1 + kFollow + size;
    }

  private:
    // The edge response at column x of the middle of three rows, as libdmtx measures it: the largest
    // of the Sobel responses across and along the rows and along both diagonals.
    static int Response(const uint8_t* above, const uint8_t* row, const uint8_t* below, int x) {
        const int a = above[x - 1], b = above[x], c = above[x + 1], d = row[x - 1], f = row[x + 1], g = below[x - 1],
                  h = below[x], i = below[x + 1];
        const int across = (c + 2 * f + i) - (a + 2 * d + g), along = (g + 2 * h + i) - (a + 2 * b + c);
        const int rising = (b + 2 * c + f) - (d + 2 * g + h), falling = (f + 2 * i + h) - (b + 2 * a + d);
        return std::max({std::abs(across), std::abs(along), std::abs(rising), std::abs(falling)});
    }
    KeptBlocks::Block block_;
    int32_t* sizes_;  // for each pixel: -1 where no edge starts, else the strong edge's pixels
    KeptBlocks::Block strongBlock_, trailBlock_;
    cv::Mat work_, trail_;  // the picture, and its pixels that a trail may step on (kOnTrail)
    int columns_, rows_;
    int strongest_ = 0;
};

// The next region that libdmtx finds from where its scan grid stands, the work of each location
// counted; none when the grid or the work is spent. The search is counted in work, not in time, and
// so ends alike on any machine, however busy. Where `leastStart` is more than 0, libdmtx begins no
// follow on a weaker edge, and each such location costs one unit.
DmtxRegion* NextRegion(DmtxDecode* decode, EdgeWork& work, int leastStart, int64_t* left) {
    int x = 0, y = 0;
    while (*left > 0 && NextGridLocation(decode->grid, &x, &y)) {
        if (leastStart > 0 && work.StrengthAt(x, y) < leastStart) {
            --*left;
            continue;
        }
        *left -= work.At(decode, x, y);
        if (!work.MayFollow(x, y)) continue;
        if (DmtxRegion* region = dmtxRegionScanPixel(decode, x, y)) return region;
    }
    return nullptr;
}

// Where the profile from `from` (inside a dark cell) along `step` first turns light, `threshold` met
// between two samples; false when it stays dark for `steps` samples.
bool EdgeCrossing(const cv::Mat& image, cv::Point2d from, cv::Point2d step, int steps, float threshold, bool inverted,
                  cv::Point2d* at) {
    const auto dark = [&](double v) { return (v < threshold) != inverted; };
    double before = BilinearAt<uint8_t>(image, from.x, from.y);
    if (!dark(before)) return false;
    for (int i = 1; i <= steps; ++i) {
        const cv::Point2d p = from + step * i;
        const double value = BilinearAt<uint8_t>(image, p.x, p.y);
        if (!dark(value)) {
            *at = from + step * (i - 1 + (before - threshold) / (before - value));
            return true;
        }
        before = value;
    }
    return false;
}

// The corners of a symbol from its outer edges: across each side, where each of its dark border cells
// meets the quiet zone, in `image`; a line fitted to each side's crossings, the corners where the lines
// meet. `cellAt(fx, fy)` is the point of the symbol's unit square in `image` (x along the finder's bottom
// side, y up its left side); `dark(r, c)` whether the border cell of row r (from the top) and column c
// is dark. False when a side gives too few crossings.
bool OuterCorners(const cv::Mat& image, const std::function<cv::Point2d(double, double)>& cellAt, int rows, int columns,
                  const std::function<bool(int, int)>& dark, float threshold, bool inverted,
                  std::array<cv::Point2d, 4>* corners) {
    // The sides in fitted coordinates: a point on the side for a position t along it, and the centre of
    // the border cell there; left, bottom, right, top.
    struct Line {
        cv::Point2d point, direction;
    };
    std::array<Line, 4> sides;
    for (int s = 0; s < 4; ++s) {
        const int count = s % 2 == 0 ? rows : columns;
        std::vector<cv::Point2f> crossings;
        for (int k = 0; k < count; ++k) {
            const int r = s % 2 == 0 ? k : s == 1 ? rows - 1 : 0;
            const int c = s % 2 == 1 ? k : s == 0 ? 0 : columns - 1;
            if (!dark(r, c)) continue;
            const double fx = (c + 0.5) / columns, fy = 1.0 - (r + 0.5) / rows;
            const cv::Point2d centre = cellAt(fx, fy);
            const cv::Point2d edge = s == 0   ? cellAt(0, fy)
                                     : s == 1 ? cellAt(fx, 0)
                                     : s == 2 ? cellAt(1, fy)
                                              : cellAt(fx, 1);
            const cv::Point2d half = edge - centre;
            const double length = cv::norm(half);
            if (length < 0.5) return false;
            const int steps = static_cast<int>(std::ceil(8 * length));  // a quarter of a pixel each
            cv::Point2d at;
            if (EdgeCrossing(image, centre, half * (2.0 / steps), steps, threshold, inverted, &at))
                crossings.emplace_back(static_cast<float>(at.x), static_cast<float>(at.y));
        }
        if (crossings.size() < 3) return false;
        cv::Vec4f fitted;
        cv::fitLine(crossings, fitted, cv::DIST_L2, 0, 0.01, 0.01);
        sides[static_cast<size_t>(s)] = {{fitted[2], fitted[3]}, {fitted[0], fitted[1]}};
    }
    const auto meet = [&](const Line& a, const Line& b, cv::Point2d* p) {
        const double d = a.direction.x * b.direction.y - a.direction.y * b.direction.x;
        if (std::abs(d) < 1e-6) return false;
        const cv::Point2d w = b.point - a.point;
        *p = a.point + a.direction * ((w.x * b.direction.y - w.y * b.direction.x) / d);
        return true;
    };
    // Top left, top right, bottom right, bottom left.
    return meet(sides[3], sides[0], &(*corners)[0]) && meet(sides[3], sides[2], &(*corners)[1]) &&
           meet(sides[1], sides[2], &(*corners)[2]) && meet(sides[1], sides[0], &(*corners)[3]);
}

// A point of a look at the picture scaled by `scale`, in the picture's pixels; the centres of the
// pixels of both lie at whole coordinates.
cv::Point2f FromScaled(cv::Point2f p, double scale) {
    return {static_cast<float>((p.x + 0.5) / scale - 0.5), static_cast<float>((p.y + 0.5) / scale - 0.5)};
}

// One pass over `look`, mirrored when the pass asks, `scale` times the size of the picture searched,
// its cells sampled in `picture` (the look unsmoothed, or the place itself when the look is smaller:
// `cellScale` times the size of the picture searched), as much work as `workLeft` holds taken from
// it: sizes are measured in the pixels of the picture searched, and the corners of what is found are
// given in its pixels, `origin` added. Pixel centres lie on whole coordinates at every size. A symbol
// whose centre lies in one found before is that symbol again. The pass ends when `allRead` says that
// the picture holds no symbol beyond those found; where `leastShare` is more than 0, libdmtx begins
// its follows only on edges of at least that share of the look's strongest. Whether any symbol was
// decoded, also one that the search does not want.
bool Scan(const cv::Mat& look, const cv::Mat& picture, const Search& search, bool mirrored, double scale,
          double cellScale, cv::Point2f origin, double leastShare, int64_t* workLeft,
          const std::function<bool()>& allRead, std::vector<Found>* found) {
    KeptBlocks::Block block = Kept().Take(look.rows, look.cols);
    cv::Mat work = block.Picture(look.rows, look.cols);
    if (mirrored)
        cv::flip(look, work, 1);
    else
        look.copyTo(work);
    std::unique_ptr<DmtxImage, DmtxImageDeleter> image(dmtxImageCreate(work.data, work.cols, work.rows, DmtxPack8bppK));
    if (!image) return false;
    dmtxImageSetProp(image.get(), DmtxPropRowPadBytes, static_cast<int>(work.step[0]) - work.cols);
    std::unique_ptr<DmtxDecode, DmtxDecodeDeleter> decode(dmtxDecodeCreate(image.get(), 1));
    if (!decode) return false;
    dmtxDecodeSetProp(decode.get(), DmtxPropSymbolSize, search.sizeRequest);
    dmtxDecodeSetProp(decode.get(), DmtxPropFnc1, kGroupSeparator);
    dmtxDecodeSetProp(decode.get(), DmtxPropSquareDevn, std::clamp(search.squareDeviation, 1, 90));
    dmtxDecodeSetProp(decode.get(), DmtxPropEdgeThresh, std::clamp(search.edgeThreshold, 1, 100));
    if (search.edgeMin > 0) dmtxDecodeSetProp(decode.get(), DmtxPropEdgeMin, static_cast<int>(search.edgeMin * scale));
    if (search.edgeMax > 0)
        dmtxDecodeSetProp(decode.get(), DmtxPropEdgeMax, static_cast<int>(std::ceil(search.edgeMax * scale)));
    EdgeWork edgeWork(work, std::clamp(search.edgeThreshold, 1, 100));
    const int leastStart = static_cast<int>(leastShare * edgeWork.Strongest());
    bool decoded = false;
    while (found->size() < search.maxCount) {
        DmtxRegion* region = NextRegion(decode.get(), edgeWork, leastStart, workLeft);
        if (!region) break;

        DmtxMessage* message = dmtxDecodeMatrixRegion(decode.get(), region, DmtxUndefined);
        if (message) {
            const bool decodedBefore = decoded;
            decoded = true;
            Found code;
            const int size = region->sizeIdx;
            code.rows = dmtxGetSymbolAttribute(DmtxSymAttribSymbolRows, size);
            code.columns = dmtxGetSymbolAttribute(DmtxSymAttribSymbolCols, size);
            // libdmtx follows either polarity: its colours of the cells say which it found.
            code.inverted = region->onColor > region->offColor;
            code.mirrored = mirrored;
            code.data.assign(reinterpret_cast<const char*>(message->output), static_cast<size_t>(message->outputIdx));
            // An FNC1 first marks GS1 data and is no part of it; every other one ends a field.
            if (message->codeSize > 0 && message->code[0] == kFnc1Codeword && !code.data.empty() &&
                code.data.front() == kGroupSeparator)
                code.data.erase(0, 1);
            // libdmtx counts rows from the bottom of the picture; fitted coordinates run from the
            // corner of the finder, x along the bottom edge and y up the left edge.
            auto toPicture = [&](double fx, double fy) {
                DmtxVector2 v{fx, fy};
                dmtxMatrix3VMultiplyBy(&v, region->fit2raw);
                double x = v.X, y = work.rows - 1 - v.Y;
                if (mirrored) x = work.cols - 1 - x;
                return cv::Point2d(x, y);
            };
            // A point of the look in the pixels of `picture`.
            const double toCells = cellScale / scale;
            auto inCells = [&](const cv::Point2d& p) {
                return (p + cv::Point2d(0.5, 0.5)) * toCells - cv::Point2d(0.5, 0.5);
            };
            const cv::Point2d corners[4] = {toPicture(0, 1), toPicture(1, 1), toPicture(1, 0), toPicture(0, 0)};
            for (int k = 0; k < 4; ++k)
                code.corners[k] = {static_cast<float>(corners[k].x), static_cast<float>(corners[k].y)};
            const double width = cv::norm(corners[2] - corners[3]), height = cv::norm(corners[0] - corners[3]);
            code.aspectRatio = height > 0 ? static_cast<float>(width / height) : 0;
            const cv::Point2d along = corners[2] - corners[3];
            double degrees = std::atan2(-along.y, along.x) * 180 / CV_PI;
            if (degrees < 0) degrees += 360;
            const double side = std::max(width, height) / scale;
            bool wanted =
                std::find(search.inversions.begin(), search.inversions.end(), code.inverted) !=
                    search.inversions.end() &&
                RotationAllowed(search.rotationMode, degrees) && (search.rows == 0 || search.rows == code.rows) &&
                (search.columns == 0 || search.columns == code.columns) &&
                (search.edgeMin == 0 || side >= search.edgeMin) && (search.edgeMax == 0 || side <= search.edgeMax) &&
                (search.aspectRatio <= 0 || std::abs(code.aspectRatio / search.aspectRatio - 1) < 0.2);
            // Codewords that error correction changed: the cells as sampled against the mended words.
            const int mapRows = dmtxGetSymbolAttribute(DmtxSymAttribMappingMatrixRows, size);
            const int mapColumns = dmtxGetSymbolAttribute(DmtxSymAttribMappingMatrixCols, size);
            const std::vector<uint8_t> raw = RawCodewords(message->array, mapRows, mapColumns, message->codeSize);
            for (size_t i = 0; i < message->codeSize; ++i) code.errors += raw[i] != message->code[i];
            if (!CorrectionConfirmed(raw, message->code, size)) {
                decoded = decodedBefore;
                dmtxMessageDestroy(&message);
                dmtxRegionDestroy(&region);
                continue;
            }
            // The cells, sampled at their centres in the picture as given.
            CodeGrading& g = code.grading;
            g.rows = code.rows, g.columns = code.columns;
            g.cells.resize(static_cast<size_t>(code.rows * code.columns));
            for (int r = 0; r < code.rows; ++r)
                for (int c = 0; c < code.columns; ++c) {
                    const cv::Point2d p = inCells(toPicture((c + 0.5) / code.columns, 1.0 - (r + 0.5) / code.rows));
                    g.cells[static_cast<size_t>(r * code.columns + c)] = Mean(picture, p.x, p.y);
                }
            const auto [low, high] = std::minmax_element(g.cells.begin(), g.cells.end());
            const float threshold = (*low + *high) / 2;
            g.dark.resize(g.cells.size());
            for (size_t i = 0; i < g.cells.size(); ++i) g.dark[i] = (g.cells[i] < threshold) != code.inverted;
            // The finder (left and bottom, all dark) and the timing border (top and right, alternating).
            int good = 0, total = 0;
            auto expect = [&](int r, int c, bool dark) {
                ++total;
                good += g.dark[static_cast<size_t>(r * code.columns + c)] == dark;
            };
            for (int r = 0; r < code.rows; ++r) expect(r, 0, true), expect(r, code.columns - 1, r % 2 == 1);
            for (int c = 1; c < code.columns - 1; ++c) expect(code.rows - 1, c, true), expect(0, c, c % 2 == 0);
            code.borderIntegrity = 100.0f * good / total;
            // A grid fitted to part of a symbol, or across two, breaks its finder and timing border
            // where the symbol's own cells are: what such a grid reads is not trusted.
            if (code.borderIntegrity < kLeastBorderIntegrity) {
                decoded = decodedBefore;
                dmtxMessageDestroy(&message);
                dmtxRegionDestroy(&region);
                continue;
            }
            g.pitchX = static_cast<float>(width / scale / code.columns);
            g.pitchY = static_cast<float>(height / scale / code.rows);
            // A halved look fits the grid of finer cells too loosely to sample them: such a symbol,
            // found there because a blur made its runs look long, is left to the looks at full size.
            if (scale < 1 && std::min(g.pitchX, g.pitchY) < kCoarseCell) {
                decoded = decodedBefore;
                dmtxMessageDestroy(&message);
                dmtxRegionDestroy(&region);
                continue;
            }
            // Dark pixels inside the symbol over the area that its dark cells take.
            std::vector<cv::Point> outline;
            for (const cv::Point2d& corner : corners) {
                const cv::Point2d p = inCells(corner);
                outline.emplace_back(cvRound(p.x), cvRound(p.y));
            }
            cv::Mat mask = cv::Mat::zeros(picture.size(), CV_8U);
            cv::fillConvexPoly(mask, outline, 255);
            const cv::Mat darkPixels = code.inverted ? (picture > threshold) : (picture < threshold);
            const double darkArea = cv::countNonZero(darkPixels & mask);
            const double darkCells = std::count(g.dark.begin(), g.dark.end(), 1);
            g.darkShare = darkCells > 0
                              ? static_cast<float>(darkArea / (darkCells * g.pitchX * g.pitchY * cellScale * cellScale))
                              : 0;
            // The weakest edge: the least difference between neighbouring cells of opposite colours.
            double weakest = 255;
            for (int r = 0; r < code.rows; ++r)
                for (int c = 0; c < code.columns; ++c) {
                    const size_t at = static_cast<size_t>(r * code.columns + c);
                    if (c + 1 < code.columns && g.dark[at] != g.dark[at + 1])
                        weakest = std::min(weakest, static_cast<double>(std::abs(g.cells[at] - g.cells[at + 1])));
                    if (r + 1 < code.rows && g.dark[at] != g.dark[at + static_cast<size_t>(code.columns)])
                        weakest = std::min(
                            weakest, static_cast<double>(
                                         std::abs(g.cells[at] - g.cells[at + static_cast<size_t>(code.columns)])));
                }
            code.edgeStrength = static_cast<int>(std::lround(weakest));
            g.errors = code.errors;
            g.eccWords = dmtxGetSymbolAttribute(DmtxSymAttribSymbolErrorWords, size);
            // The corners of the grid libdmtx fits from its edge trails can lie a pixel from the
            // symbol's edges: where its outer edges cross its border cells places them, when that
            // agrees with the grid within half a cell.
            {
                std::array<cv::Point2d, 4> outer;
                const auto cellAt = [&](double fx, double fy) { return inCells(toPicture(fx, fy)); };
                const auto darkCell = [&](int r, int c) { return g.dark[static_cast<size_t>(r * code.columns + c)]; };
                if (OuterCorners(picture, cellAt, code.rows, code.columns, darkCell, threshold, code.inverted,
                                 &outer)) {
                    const double reach = 0.5 * std::min(g.pitchX, g.pitchY) * cellScale;
                    bool near = true;
                    for (int k = 0; k < 4; ++k) near = near && cv::norm(outer[k] - inCells(corners[k])) <= reach;
                    if (near)
                        for (int k = 0; k < 4; ++k) {
                            const cv::Point2d p = (outer[k] + cv::Point2d(0.5, 0.5)) / toCells - cv::Point2d(0.5, 0.5);
                            code.corners[k] = {static_cast<float>(p.x), static_cast<float>(p.y)};
                        }
                }
            }
            // Pixel centres lie at whole coordinates: a point p of the look lies at (p + 0.5) / scale - 0.5
            // of the picture searched.
            for (TavoPoint& p : code.corners) {
                const cv::Point2f at = FromScaled({p.x, p.y}, scale);
                p = {at.x + origin.x, at.y + origin.y};
            }
            if (wanted && !FoundBefore(code, *found)) found->push_back(std::move(code));
            dmtxMessageDestroy(&message);
            dmtxRegionDestroy(&region);
            if (allRead()) break;
            continue;
        }
        dmtxRegionDestroy(&region);
    }
    return decoded;
}

// The reader's stages before libdmtx run on the calling thread alone, without OpenCV's pool: on
// pictures of this size waking its workers costs more than they save, and the workers keep spinning
// for a millisecond or two after each job, beside the search that follows, which then took up to
// twice as long from one read to the next.

// The picture halved into `small`, a picture of half its size: each pixel the rounded mean of a
// block of 2 x 2 (an odd last row or column is left out).
void HalvedInto(const cv::Mat& picture, cv::Mat& small) {
    const __m128i zero = _mm_setzero_si128(), ones = _mm_set1_epi16(1), two = _mm_set1_epi32(2);
    for (int y = 0; y < small.rows; ++y) {
        const uint8_t* above = picture.ptr<uint8_t>(2 * y);
        const uint8_t* below = picture.ptr<uint8_t>(2 * y + 1);
        uint8_t* out = small.ptr<uint8_t>(y);
        int x = 0;
        // Eight at a time: the sums of the columns, of their pairs, rounded and packed.
        for (; x + 8 <= small.cols; x += 8) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(above + 2 * x));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(below + 2 * x));
            const __m128i low = _mm_add_epi16(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero));
            const __m128i high = _mm_add_epi16(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero));
            const __m128i first = _mm_srli_epi32(_mm_add_epi32(_mm_madd_epi16(low, ones), two), 2);
            const __m128i second = _mm_srli_epi32(_mm_add_epi32(_mm_madd_epi16(high, ones), two), 2);
            const __m128i words = _mm_packs_epi32(first, second);
            _mm_storel_epi64(reinterpret_cast<__m128i*>(out + x), _mm_packus_epi16(words, words));
        }
        for (; x < small.cols; ++x)
            out[x] = static_cast<uint8_t>((above[2 * x] + above[2 * x + 1] + below[2 * x] + below[2 * x + 1] + 2) >> 2);
    }
}

// The picture halved, in a block of its own.
cv::Mat Halved(const cv::Mat& picture) {
    cv::Mat small(picture.rows / 2, picture.cols / 2, CV_8U);
    HalvedInto(picture, small);
    return small;
}

// The pixels of a gradient that are strong for their surroundings: above a least step and above a
// share of the strongest nearby, in the blocks of 16 pixels around theirs, written into `strong`, a
// picture of the gradient's size. A faint code beside a strong mark is still a place to look.
void StrongForTheirSurroundings(const cv::Mat& gradient, cv::Mat& strong) {
    constexpr int kBlock = 16, kLeastEdge = 24;
    constexpr float kShare = 0.35f;
    const int columns = (gradient.cols + kBlock - 1) / kBlock;
    cv::Mat blocks((gradient.rows + kBlock - 1) / kBlock, columns, CV_8U, cv::Scalar(0));
    std::vector<uint8_t> band(static_cast<size_t>(gradient.cols));
    for (int y = 0; y < gradient.rows; y += kBlock) {
        // The strongest of each column over the band of rows, then of each block of columns.
        uint8_t* __restrict most = band.data();
        std::copy_n(gradient.ptr<uint8_t>(y), gradient.cols, most);
        for (int k = y + 1; k < std::min(y + kBlock, gradient.rows); ++k) {
            const uint8_t* __restrict g = gradient.ptr<uint8_t>(k);
            for (int x = 0; x < gradient.cols; ++x) most[x] = std::max(most[x], g[x]);
        }
        uint8_t* block = blocks.ptr<uint8_t>(y / kBlock);
        for (int x = 0; x < gradient.cols; x += kBlock)
            block[x / kBlock] = *std::max_element(most + x, most + std::min(x + kBlock, gradient.cols));
    }
    // The strongest of each block and the eight around it (those inside the picture), by hand: on
    // so few blocks OpenCV's dilation costs more in setting up than in its work.
    cv::Mat nearest(blocks.size(), CV_8U);
    for (int y = 0; y < blocks.rows; ++y) {
        const uint8_t* rows[3] = {blocks.ptr<uint8_t>(std::max(0, y - 1)), blocks.ptr<uint8_t>(y),
                                  blocks.ptr<uint8_t>(std::min(blocks.rows - 1, y + 1))};
        uint8_t* out = nearest.ptr<uint8_t>(y);
        for (int x = 0; x < blocks.cols; ++x) {
            const int left = std::max(0, x - 1), right = std::min(blocks.cols - 1, x + 1);
            uint8_t most = 0;
            for (const uint8_t* r : rows) most = std::max({most, r[left], r[x], r[right]});
            out[x] = most;
        }
    }
    blocks = nearest;
    // Each pixel against the larger of the least step and its share of the blocks nearby.
    std::vector<uint8_t> floor(static_cast<size_t>(gradient.cols));
    for (int y = 0; y < gradient.rows; ++y) {
        if (y % kBlock == 0) {
            const uint8_t* nearby = blocks.ptr<uint8_t>(y / kBlock);
            for (int x = 0; x < gradient.cols; ++x)
                floor[static_cast<size_t>(x)] =
                    std::max(static_cast<uint8_t>(kLeastEdge),
                             cv::saturate_cast<uint8_t>(static_cast<float>(nearby[x / kBlock]) * kShare));
        }
        const uint8_t* __restrict g = gradient.ptr<uint8_t>(y);
        const uint8_t* __restrict least = floor.data();
        uint8_t* __restrict out = strong.ptr<uint8_t>(y);
        int x = 0;
        // Sixteen at a time: a pixel is above its floor where the larger of the two is not the floor.
        const __m128i all = _mm_set1_epi8(-1);
        for (; x + 16 <= gradient.cols; x += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(g + x));
            const __m128i l = _mm_loadu_si128(reinterpret_cast<const __m128i*>(least + x));
            const __m128i notAbove = _mm_cmpeq_epi8(_mm_max_epu8(v, l), l);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_xor_si128(notAbove, all));
        }
        for (; x < gradient.cols; ++x) out[x] = g[x] > least[x] ? 255 : 0;
    }
}

// The greatest and the least pixel of the square `radius` pixels each way around each pixel, of
// those that lie in the picture, as OpenCV's dilation and erosion by a square with their default
// border give them: along the columns into a row, then along that row, sixteen pixels at a time,
// each row written as it is made.
class SquareExtremes {
  public:
    SquareExtremes(int width, int radius)
        : width_(width),
          radius_(radius),
          greatest_(static_cast<size_t>(width + 2 * radius), 0),
          least_(static_cast<size_t>(width + 2 * radius), 255) {}

    // The greatest and the least around the pixels of row `y` of `picture`, in `greatest` and `least`.
    void Row(const cv::Mat& picture, int y, uint8_t* greatest, uint8_t* least) {
        const int top = std::max(0, y - radius_), bottom = std::min(picture.rows - 1, y + radius_);
        uint8_t* most = greatest_.data() + radius_;
        uint8_t* fewest = least_.data() + radius_;
        int x = 0;
        for (; x + 16 <= width_; x += 16) {
            __m128i high = Load(picture.ptr<uint8_t>(top) + x), low = high;
            for (int k = top + 1; k <= bottom; ++k) {
                const __m128i v = Load(picture.ptr<uint8_t>(k) + x);
                high = _mm_max_epu8(high, v), low = _mm_min_epu8(low, v);
            }
            _mm_storeu_si128(reinterpret_cast<__m128i*>(most + x), high);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(fewest + x), low);
        }
        for (; x < width_; ++x) {
            uint8_t high = picture.ptr<uint8_t>(top)[x], low = high;
            for (int k = top + 1; k <= bottom; ++k)
                high = std::max(high, picture.ptr<uint8_t>(k)[x]), low = std::min(low, picture.ptr<uint8_t>(k)[x]);
            most[x] = high, fewest[x] = low;
        }
        // The padding at either end never wins.
        const uint8_t* g = greatest_.data();
        const uint8_t* l = least_.data();
        x = 0;
        for (; x + 16 <= width_; x += 16) {
            __m128i high = Load(g + x), low = Load(l + x);
            for (int k = 1; k <= 2 * radius_; ++k)
                high = _mm_max_epu8(high, Load(g + x + k)), low = _mm_min_epu8(low, Load(l + x + k));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(greatest + x), high);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(least + x), low);
        }
        for (; x < width_; ++x) {
            uint8_t high = g[x], low = l[x];
            for (int k = 1; k <= 2 * radius_; ++k) high = std::max(high, g[x + k]), low = std::min(low, l[x + k]);
            greatest[x] = high, least[x] = low;
        }
    }

  private:
    static __m128i Load(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
    int width_, radius_;
    std::vector<uint8_t> greatest_, least_;  // a row along the columns, padded at either end
};

// A mask of 0 and 255 closed over a square `2 * radius + 1` pixels a side, as OpenCV's closing with
// its default border gives it: dilated, then eroded, each over the pixels of the picture only. The
// rows are packed 64 pixels a word, so that a word is shifted and combined where a pixel would be.
// The result is written into `closed`, a picture of the mask's size.
void ClosedMask(const cv::Mat& mask, int radius, cv::Mat& closed) {
    const int width = mask.cols, height = mask.rows, words = (width + 63) / 64;
    const uint64_t lastWord = width % 64 ? (uint64_t{1} << (width % 64)) - 1 : ~uint64_t{0};
    std::vector<uint64_t> packed(static_cast<size_t>(height) * words), across(packed.size());
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = mask.ptr<uint8_t>(y);
        uint64_t* out = packed.data() + static_cast<size_t>(y) * words;
        int x = 0;
        for (; x + 16 <= width; x += 16)
            out[x / 64] |= static_cast<uint64_t>(static_cast<uint16_t>(
                               _mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x)))))
                           << (x % 64);
        for (; x < width; ++x)
            if (row[x]) out[x / 64] |= uint64_t{1} << (x % 64);
    }
    // Along the rows, then along the columns: outside the picture a pixel neither grows nor wears
    // the mask (0 to dilate, 1 to erode).
    auto along = [&](const std::vector<uint64_t>& in, std::vector<uint64_t>& out, bool grow) {
        const uint64_t outside = grow ? 0 : ~uint64_t{0};
        for (int y = 0; y < height; ++y) {
            const uint64_t* row = in.data() + static_cast<size_t>(y) * words;
            uint64_t* result = out.data() + static_cast<size_t>(y) * words;
            for (int i = 0; i < words; ++i) {
                const uint64_t here = i + 1 < words ? row[i] : grow ? row[i] : row[i] | ~lastWord;
                const uint64_t before = i > 0 ? row[i - 1] : outside;
                const uint64_t after = i + 2 < words   ? row[i + 1]
                                       : i + 1 < words ? (grow ? row[i + 1] : row[i + 1] | ~lastWord)
                                                       : outside;
                uint64_t v = here;
                for (int s = 1; s <= radius; ++s) {
                    const uint64_t left = (here << s) | (before >> (64 - s)), right = (here >> s) | (after << (64 - s));
                    v = grow ? v | left | right : v & left & right;
                }
                result[i] = v;
            }
        }
    };
    auto down = [&](const std::vector<uint64_t>& in, std::vector<uint64_t>& out, bool grow) {
        for (int y = 0; y < height; ++y) {
            const int top = std::max(0, y - radius), bottom = std::min(height - 1, y + radius);
            uint64_t* result = out.data() + static_cast<size_t>(y) * words;
            for (int i = 0; i < words; ++i) {
                uint64_t v = in[static_cast<size_t>(top) * words + i];
                for (int k = top + 1; k <= bottom; ++k)
                    v = grow ? v | in[static_cast<size_t>(k) * words + i] : v & in[static_cast<size_t>(k) * words + i];
                result[i] = v;
            }
        }
    };
    along(packed, across, true);
    down(across, packed, true);
    along(packed, across, false);
    down(across, packed, false);
    // Unpacked eight pixels at a time: the bytes of each pattern of eight bits.
    static const std::array<uint64_t, 256> kBytes = [] {
        std::array<uint64_t, 256> bytes{};
        for (int v = 0; v < 256; ++v)
            for (int b = 0; b < 8; ++b)
                if (v >> b & 1) bytes[static_cast<size_t>(v)] |= uint64_t{0xFF} << (8 * b);
        return bytes;
    }();
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = reinterpret_cast<const uint8_t*>(packed.data() + static_cast<size_t>(y) * words);
        uint8_t* out = closed.ptr<uint8_t>(y);
        int x = 0;
        for (; x + 8 <= width; x += 8) std::memcpy(out + x, &kBytes[row[x / 8]], 8);
        for (; x < width; ++x) out[x] = (row[x / 8] >> (x % 8)) & 1 ? 255 : 0;
    }
}

// A place worth decoding, in the pixels of the picture searched, and the patch of strong edges that
// made it: a mask of the place at `step` pixels a pixel (none when the place is the whole picture).
struct Place {
    cv::Rect rect;
    cv::Mat patch;
    int step = 1;
};

// Whether the symbols found (corners in the pixels of the image, whose searched picture begins at
// `origin`) leave nothing of a place's patch that may be a code: the strong edges of a symbol and of
// its quiet zone are its own, and what is left of a label's outline is too thin.
bool AllRead(const Place& place, cv::Point origin, const std::vector<Found>& found) {
    if (place.patch.empty()) return false;
    cv::Mat left = place.patch.clone();
    for (const Found& f : found) {
        const cv::Point2f centre = CentreOf(f);
        const double side = cv::norm(cv::Point2f(f.corners[0].x - f.corners[3].x, f.corners[0].y - f.corners[3].y));
        // Three cells beyond the symbol, and the closing that joined the edges.
        const double cell = f.rows > 0 ? side / f.rows : 0;
        const double half = side / 2, grown = half + 3 * cell + 8;
        std::vector<cv::Point> outline;
        for (const TavoPoint& p : f.corners) {
            const cv::Point2f at = centre + (cv::Point2f(p.x, p.y) - centre) * static_cast<float>(grown / half);
            outline.emplace_back(cvRound((at.x - static_cast<float>(origin.x + place.rect.x)) / place.step),
                                 cvRound((at.y - static_cast<float>(origin.y + place.rect.y)) / place.step));
        }
        cv::fillConvexPoly(left, outline, 0);
    }
    const Patches rest = FindPatches(left);
    return std::none_of(rest.patches.begin(), rest.patches.end(), MayBeCode);
}

// Places worth decoding: patches of strong local contrast, closed over the gaps between cells, each
// with a margin for the quiet zone. A picture small enough is one candidate as a whole; when
// `several` symbols are searched for, its patch is every patch that may be a code, so that the search
// ends once they are read.
std::vector<Place> Candidates(const cv::Mat& picture, bool several) {
    const cv::Rect whole(0, 0, picture.cols, picture.rows);
    const bool smallEnough = picture.cols * picture.rows <= 480 * 480;
    if (smallEnough && !several) return {Place{whole}};
    const int step = 2;
    KeptBlocks::Block smallBlock = Kept().Take(picture.rows / 2, picture.cols / 2),
                      gradientBlock = Kept().Take(picture.rows / 2, picture.cols / 2);
    cv::Mat small = smallBlock.Picture(picture.rows / 2, picture.cols / 2);
    HalvedInto(picture, small);
    // The morphological gradient over 3 x 3 pixels: the greatest less the least.
    cv::Mat gradient = gradientBlock.Picture(small.rows, small.cols);
    {
        SquareExtremes around(small.cols, 1);
        std::vector<uint8_t> least(static_cast<size_t>(small.cols));
        for (int y = 0; y < small.rows; ++y) {
            uint8_t* g = gradient.ptr<uint8_t>(y);
            around.Row(small, y, g, least.data());
            // Sixteen at a time: byte by byte, each store held up the loads after it.
            int x = 0;
            for (; x + 16 <= small.cols; x += 16) {
                const __m128i most = _mm_loadu_si128(reinterpret_cast<const __m128i*>(g + x));
                const __m128i fewest = _mm_loadu_si128(reinterpret_cast<const __m128i*>(least.data() + x));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(g + x), _mm_sub_epi8(most, fewest));
            }
            for (; x < small.cols; ++x) g[x] = static_cast<uint8_t>(g[x] - least[x]);
        }
    }
    // The strong edges where the halved picture was, and their closing where the gradient was:
    // neither is needed after.
    cv::Mat& edges = small;
    StrongForTheirSurroundings(gradient, edges);
    cv::Mat& strong = gradient;
    ClosedMask(edges, 4, strong);
    const Patches patches = FindPatches(strong);
    if (smallEnough) {
        Place place{whole, cv::Mat::zeros(strong.size(), CV_8U), step};
        for (size_t k = 0; k < patches.runs.size(); ++k) {
            const Run& r = patches.runs[k];
            if (!MayBeCode(patches.patches[static_cast<size_t>(patches.patchOf[k])])) continue;
            uint8_t* row = place.patch.ptr<uint8_t>(r.y);
            std::fill(row + r.from, row + r.to, uint8_t{255});
        }
        return {place};
    }
    struct Blob {
        double score;  // the patch's edge pixels over its side
        cv::Rect place;
        int patch;
    };
    std::vector<Blob> blobs;
    for (size_t i = 0; i < patches.patches.size(); ++i) {
        const Patch& p = patches.patches[i];
        if (!MayBeCode(p)) continue;
        const int w = p.right - p.left + 1, h = p.bottom - p.top + 1;
        const cv::Rect box(p.left, p.top, w, h);
        const double score = cv::countNonZero(edges(box)) / std::sqrt(static_cast<double>(box.area()));
        const int margin = std::max(w, h) / 4 + 4;
        cv::Rect r(p.left - margin, p.top - margin, w + 2 * margin, h + 2 * margin);
        r = cv::Rect(r.x * step, r.y * step, r.width * step, r.height * step) & whole;
        blobs.push_back({score, r, static_cast<int>(i)});
    }
    // Cells are edges close together: the patches with most edges for their size first, before large
    // marks and patterns of larger pieces, and before specks.
    std::stable_sort(blobs.begin(), blobs.end(), [](const Blob& a, const Blob& b) { return a.score > b.score; });
    if (blobs.size() > 12) blobs.resize(12);
    // Each place with the runs of its own patch, drawn in one walk over the runs.
    std::vector<Place> places;
    std::vector<int> placeOf(patches.patches.size(), -1);
    for (const Blob& b : blobs) {
        placeOf[static_cast<size_t>(b.patch)] = static_cast<int>(places.size());
        places.push_back({b.place,
                          cv::Mat::zeros((b.place.height + step - 1) / step, (b.place.width + step - 1) / step, CV_8U),
                          step});
    }
    for (size_t k = 0; k < patches.runs.size(); ++k) {
        const int at = placeOf[static_cast<size_t>(patches.patchOf[k])];
        if (at < 0) continue;
        Place& place = places[static_cast<size_t>(at)];
        const Run& r = patches.runs[k];
        uint8_t* row = place.patch.ptr<uint8_t>(r.y - place.rect.y / step) - place.rect.x / step;
        std::fill(row + r.from, row + r.to, uint8_t{255});
    }
    return places;
}

// The largest place, in pixels, that is also looked at enlarged.
constexpr int kEnlargedArea = 480 * 480;

using Histogram = std::array<int, 256>;

// The pixels of a picture at each grey level, counted in four histograms in turn, so that pixels of
// one level in a row do not wait on one another.
Histogram HistogramOf(const cv::Mat& picture) {
    std::array<Histogram, 4> counts{};
    for (int y = 0; y < picture.rows; ++y) {
        const uint8_t* row = picture.ptr<uint8_t>(y);
        int x = 0;
        for (; x + 4 <= picture.cols; x += 4)
            ++counts[0][row[x]], ++counts[1][row[x + 1]], ++counts[2][row[x + 2]], ++counts[3][row[x + 3]];
        for (; x < picture.cols; ++x) ++counts[0][row[x]];
    }
    Histogram histogram{};
    for (int v = 0; v < 256; ++v) histogram[v] = counts[0][v] + counts[1][v] + counts[2][v] + counts[3][v];
    return histogram;
}

// Otsu's threshold of a picture of `pixels` pixels by its histogram: the grey value up to which the
// darker of two classes reaches, that which sets the classes' means farthest apart for their shares.
int OtsuThreshold(const Histogram& histogram, int pixels) {
    const double scale = 1.0 / pixels;
    double mean = 0;
    for (int i = 0; i < 256; ++i) mean += i * static_cast<double>(histogram[static_cast<size_t>(i)]);
    mean *= scale;
    double mean1 = 0, share1 = 0, most = 0;
    int best = 0;
    constexpr double kEpsilon = std::numeric_limits<float>::epsilon();
    for (int i = 0; i < 256; ++i) {
        const double p = histogram[static_cast<size_t>(i)] * scale;
        mean1 *= share1;
        share1 += p;
        const double share2 = 1.0 - share1;
        if (std::min(share1, share2) < kEpsilon || std::max(share1, share2) > 1.0 - kEpsilon) continue;
        mean1 = (mean1 + i * p) / share1;
        const double mean2 = (mean - share1 * mean1) / share2;
        const double spread = share1 * share2 * (mean1 - mean2) * (mean1 - mean2);
        if (spread > most) most = spread, best = i;
    }
    return best;
}

// The commonest width of the dark runs along the rows of a place, split from the light by Otsu's
// threshold, leaving out runs of one pixel: about a cell of a code that fills much of it; 0 when no
// run is shorter than 32 pixels.
int TypicalRun(const cv::Mat& part, const Histogram& histogram) {
    const int threshold = OtsuThreshold(histogram, part.cols * part.rows);
    std::array<int, 32> count{};
    for (int y = 0; y < part.rows; y += 2) {
        const uint8_t* row = part.ptr<uint8_t>(y);
        for (int x = 0, start = -1; x <= part.cols; ++x) {
            const bool on = x < part.cols && row[x] <= threshold;
            if (on && start < 0) start = x;
            if (!on && start >= 0) {
                if (x - start < static_cast<int>(count.size())) ++count[static_cast<size_t>(x - start)];
                start = -1;
            }
        }
    }
    const auto commonest = std::max_element(count.begin() + 2, count.end());
    return *commonest > 0 ? static_cast<int>(commonest - count.begin()) : 0;
}

// Whether a place holds little but two grey levels, as a symbol drawn and turned without
// interpolation does: nine pixels in ten are at its two commonest levels, give or take two.
bool TwoLevels(const cv::Mat& part, const Histogram& histogram) {
    std::array<int, 256> near{};  // the pixels within two levels of each level
    for (int v = 0; v < 256; ++v)
        for (int d = std::max(0, v - 2); d <= std::min(255, v + 2); ++d) near[v] += histogram[d];
    const int first = static_cast<int>(std::max_element(near.begin(), near.end()) - near.begin());
    int second = -1;
    for (int v = 0; v < 256; ++v)
        if (std::abs(v - first) > 4 && (second < 0 || near[v] > near[second])) second = v;
    return second >= 0 && 10.0 * (near[first] + near[second]) >= 9.0 * part.cols * part.rows;
}

// The box, in the place's pixels, of what is solid in its patch of strong edges: the pixels whose
// square of `2 * radius + 1` patch pixels a side is set throughout, grown by `radius` (the box of the
// patch opened by that square). The cells of a symbol close into a solid patch; the edge of a label
// or of a light surface against a textured one stays a thin line, which this leaves out. Empty when
// nothing is solid.
constexpr int kSolidRadius = 4;
cv::Rect SolidBox(const Place& place, int radius) {
    const cv::Mat& patch = place.patch;
    const int side = 2 * radius + 1;
    std::vector<int> down(static_cast<size_t>(patch.cols), 0);  // set pixels in a row up to here, by column
    int left = patch.cols, right = -1, top = patch.rows, bottom = -1;
    for (int y = 0; y < patch.rows; ++y) {
        const uint8_t* row = patch.ptr<uint8_t>(y);
        for (int x = 0, along = 0; x < patch.cols; ++x) {
            along = row[x] ? along + 1 : 0;
            int& column = down[static_cast<size_t>(x)];
            column = along >= side ? column + 1 : 0;
            // The square ending here is set throughout: its centre is solid.
            if (column >= side) {
                left = std::min(left, x - 2 * radius), right = std::max(right, x);
                top = std::min(top, y - 2 * radius), bottom = std::max(bottom, y);
            }
        }
    }
    if (right < 0) return {};
    const int step = place.step;
    return cv::Rect(left * step, top * step, (right - left + 1) * step, (bottom - top + 1) * step) &
           cv::Rect(0, 0, place.rect.width, place.rect.height);
}

std::vector<Found> Find(const TavoImage& source, const TavoROI* roi, const Search& search) {
    const cv::Rect area = SearchArea(source, roi);
    std::vector<Found> found;
    if (area.width < 8 || area.height < 8) return found;
    const cv::Mat picture = source.View()(area);
    // One count of work for the whole search: a hostile picture ends it rather than hang the caller.
    int64_t searchLeft = search.work;
    for (const Place& candidate : Candidates(picture, search.maxCount > 1)) {
        if (found.size() >= search.maxCount) break;
        // A place whose symbols were read from the places before it is not searched again.
        if (!found.empty() && AllRead(candidate, area.tl(), found)) continue;
        const cv::Rect& place = candidate.rect;
        KeptBlocks::Block partBlock = Kept().Take(place.height, place.width);
        cv::Mat part = partBlock.Picture(place.height, place.width);
        picture(place).copyTo(part);
        // The passes over the place, each at a size and mirrored or not; one pass finds either
        // polarity. Cells of two or three pixels are too fine to follow their edges: such a place is
        // looked at two and three times as large first, then as it is, and mirrored only after all
        // three. Any other small place is looked at as it is and smoothed (a place of two grey levels
        // smoothed first), then mirrored in the first of those looks, then twice as large, and then
        // in the other looks mirrored. Smoothed over three pixels, the steps along the edges of a
        // symbol turned at a slant without interpolation, which libdmtx's edge following loses,
        // become straight edges again. A pass takes at most a third of the work, so that a look
        // which finds nothing leaves two more their share. Cells of eight pixels or more are
        // followed as well in the place halved, at a quarter of the work: such a place is looked at
        // halved first, with a sixteenth of the work.
        struct Pass {
            double scale;
            bool mirrored, smoothed;
        };
        std::vector<Pass> passes;
        const bool small = part.cols * part.rows <= kEnlargedArea;
        const Histogram histogram = small ? HistogramOf(part) : Histogram{};
        const int cell = small ? TypicalRun(part, histogram) : 0;
        if (!small) {
            for (bool mirrored : search.mirrorings) passes.push_back({1, mirrored, false});
        } else if (cell > 0 && cell <= kFineCell) {
            for (bool mirrored : search.mirrorings)
                for (double scale : {2, 3, 1}) passes.push_back({scale, mirrored, false});
        } else {
            const bool stepped = TwoLevels(part, histogram);
            if (cell >= kCoarseCell) passes.push_back({0.5, search.mirrorings.front(), false});
            const bool mirrored = search.mirrorings.front(), other = search.mirrorings.back();
            passes.push_back({1, mirrored, stepped});
            passes.push_back({1, mirrored, !stepped});
            if (other != mirrored) passes.push_back({1, other, stepped});
            passes.push_back({2, mirrored, false});
            if (other != mirrored) passes.push_back({1, other, !stepped}), passes.push_back({2, other, false});
        }
        // A pass that finds nothing in its share of the work leaves the rest to the others; a place
        // where a symbol was decoded has been seen well enough, whether the symbol was wanted or not.
        // A pass ends as soon as the symbols found leave nothing of the place's patch that may be one.
        const auto allRead = [&] { return found.size() >= search.maxCount || AllRead(candidate, area.tl(), found); };
        const cv::Point2f origin(static_cast<float>(area.x + place.x), static_cast<float>(area.y + place.y));
        // A look at `at`, a part of the place whose top left corner lies at `from` in the image, as the
        // pass asks, with the work that `left` holds; whether a symbol was decoded.
        const auto lookAt = [&](const cv::Mat& at, cv::Point2f from, const Pass& pass, double leastShare,
                                int64_t* left) {
            // A halved look's cells are sampled in the place as it is, where they are twice as large.
            cv::Mat look = at, cells = at;
            if (pass.scale < 1) look = Halved(at);
            if (pass.scale > 1) cv::resize(at, look, {}, pass.scale, pass.scale, cv::INTER_CUBIC), cells = look;
            // Smoothed into a picture of its own: the place stays as it is for the passes after.
            if (pass.smoothed) look = cv::Mat(), cv::blur(at, look, {3, 3}, {-1, -1}, cv::BORDER_REPLICATE);
            return Scan(look, cells, search, pass.mirrored, pass.scale, std::max(pass.scale, 1.0), from, leastShare,
                        left, allRead, &found);
        };
        bool seen = false;
        // The place's box grows a quarter of its patch each way, for the quiet zone, and takes in the
        // edge of a label or of a light surface around the symbol, which libdmtx's scan meets first
        // and follows in vain, two follows of a millisecond each. The first look, as the first pass
        // asks, is at the solid part of the patch and a cell around it, with a sixty-fourth of the
        // work besides the passes' own, and libdmtx follows there only edges nearly as strong as the
        // strongest, as the sides of a symbol against its quiet zone are and the edge of a surface
        // that is neither as dark nor as light is not. Unless it leaves nothing of the patch unread,
        // the passes look at the whole place afresh, as before.
        if (!candidate.patch.empty() && !passes.empty()) {
            constexpr int kMargin = 2 * kFineCell;
            constexpr double kLeastShare = 0.6;
            const cv::Rect core = SolidBox(candidate, kSolidRadius);
            if (!core.empty()) {
                const cv::Rect grown =
                    cv::Rect(core.x - kMargin, core.y - kMargin, core.width + 2 * kMargin, core.height + 2 * kMargin) &
                    cv::Rect(0, 0, part.cols, part.rows);
                int64_t left = std::min(searchLeft, search.work / 64);
                lookAt(part(grown), origin + cv::Point2f(grown.tl()), passes.front(), kLeastShare, &left);
                seen = allRead();
            }
        }
        for (const Pass& pass : passes) {
            if (seen || searchLeft <= 0) break;
            int64_t passLeft = std::min(searchLeft, pass.scale < 1 ? search.work / 16 : search.work / 3);
            const int64_t given = passLeft;
            seen = lookAt(part, origin, pass, 0, &passLeft);
            searchLeft -= given - passLeft;
        }
    }
    return found;
}

int Grade(double value, double a, double b, double c, double d, bool higherIsBetter) {
    const double limits[4] = {a, b, c, d};
    for (int k = 0; k < 4; ++k)
        if (higherIsBetter ? value >= limits[k] : value <= limits[k]) return 4 - k;
    return 0;
}

}  // namespace
}  // namespace hv

using namespace hv;

int32_t HV_CALL tavoPrivReadDataMatrixBarcode2(const TavoImage* image, const TavoROI* roi, int32_t gradingMode,
                                               const Priv_DataMatrixDescriptionOptions* description,
                                               const Priv_DataMatrixSizeOptions* size,
                                               const Priv_DataMatrixSearchOptions* search,
                                               Priv_DataMatrixReport* report) {
    return Guarded(0, [&] {
        TavoImage& source = ImageArgument(image);
        Require(description && size && search && report, kTavoErrorInvalidParameter);
        Require(source.type == kTavoImageU8, kTavoErrorU8Expected);
        Require(report->boundingPoints != nullptr, kTavoErrorInvalidParameter);
        CheckHandle(report->data);
        CheckHandle(*report->boundingPoints);
        // ECC 000 to 140 cannot be read here; asking only for them is an error.
        Require(description->ecc == kTavoAutoDetect || description->ecc > kTavoDataMatrixECC000To140,
                kTavoErrorCodeTypeNotSupported);
        Search how;
        if (description->polarity == 0) how.inversions = {false};
        if (description->polarity == 1) how.inversions = {true};
        if (description->mirrorMode == 0) how.mirrorings = {false};
        if (description->mirrorMode == 1) how.mirrorings = {true};
        how.sizeRequest = description->rectangle ? DmtxSymbolRectAuto : DmtxSymbolSquareAuto;
        how.rows = std::max(0, description->rows);
        how.columns = std::max(0, description->columns);
        how.aspectRatio = description->aspectRatio;
        how.edgeMin = std::max(0, size->minSize);
        how.edgeMax = std::max(0, size->maxSize);
        how.squareDeviation = search->skewDegreesAllowed;
        how.edgeThreshold = std::max(1, search->edgeThreshold / 3);
        how.rotationMode = search->rotationMode;
        how.work = std::max<int64_t>(1, search->maxIterations) * kWorkPerIteration;
        std::vector<Found> found = Find(source, roi, how);
        source.visionInfo.Remove(kTavoVisionInfoCodeGrading);
        report->found = !found.empty();
        if (found.empty()) {
            report->binary = 0;
            SetHandleText(report->data, {});
            ResizeHandle(*report->boundingPoints, sizeof(TavoPoint), 0);
            report->numErrorsCorrected = report->numErasuresCorrected = 0;
            report->rows = report->columns = 0;
            return 1;
        }
        const Found& code = found.front();
        report->binary = IsBinary(code.data);
        SetHandleText(report->data, code.data);
        SetCorners(report->boundingPoints, code.corners);
        report->numErrorsCorrected = code.errors;
        report->numErasuresCorrected = 0;
        report->aspectRatio = code.aspectRatio;
        report->rows = code.rows;
        report->columns = code.columns;
        report->ecc = kTavoDataMatrixECC200;
        report->polarity = code.inverted ? 1 : 0;
        report->borderIntegrity = code.borderIntegrity;
        report->mirrored = code.mirrored;
        report->iterations = 1;
        // What the read did: cells told apart by one threshold between the sampled values, each the
        // average of the 3 x 3 pixels at its centre.
        constexpr float kNormalFill = 0.3f;
        report->cellFill =
            code.grading.darkShare >= kNormalFill ? kTavoDataMatrixCellFillNormal : kTavoDataMatrixCellFillLow;
        report->minEdgeStrength = code.edgeStrength;
        report->demodulationMode = kTavoDataMatrixDemodulationHistogram;
        report->cellSampleSize = kTavoDataMatrixCellSample3x3;
        report->cellFilterMode = kTavoDataMatrixCellFilterAverage;
        if (gradingMode == kTavoDataMatrixGradingAIM)
            source.visionInfo.Put(kTavoVisionInfoCodeGrading, std::make_unique<CodeGrading>(code.grading));
        return 1;
    });
}

int32_t HV_CALL tavoPrivReadTwoDimensionalBarcode(const TavoImage* image, int32_t codeType, const TavoROI* roi,
                                                  const Priv_DataMatrixOptions* options, TavoHandle* report) {
    return Guarded(0, [&] {
        const TavoImage& source = ImageArgument(image);
        Require(options && report, kTavoErrorInvalidParameter);
        CheckHandle(*report);
        Require(source.type == kTavoImageU8, kTavoErrorU8Expected);
        Require(codeType == kTavoCode2DDataMatrix || codeType == kTavoCode2DPDF417, kTavoErrorInvalidParameter);
        Require(report->count == 0 || report->elementSize == static_cast<int32_t>(sizeof(Priv_Barcode2DReport)),
                kTavoErrorInvalidParameter);
        if (codeType == kTavoCode2DPDF417) {
            SetBarcode2DReports(*report, ReadPDF417(source, roi, *options));
            return 1;
        }
        // No decoder here for ECC 000 to 140.
        Require(options->subtype != 1, kTavoErrorCodeTypeNotSupported);
        Search how;
        if (options->contrast == 1) how.inversions = {false};
        if (options->contrast == 2) how.inversions = {true};
        how.mirrorings = {false};
        how.sizeRequest = options->barcodeShape == 1 ? DmtxSymbolRectAuto : DmtxSymbolSquareAuto;
        how.maxCount = options->searchMode == 0 || options->searchMode == -1 ? 64 : 1;
        std::vector<Code2D> codes;
        for (Found& f : Find(source, roi, how)) {
            Code2D code;
            code.type = kTavoBarcode2DTypeDataMatrixECC200;
            code.data = std::move(f.data);
            code.corners = f.corners;
            code.errors = f.errors, code.rows = f.rows, code.columns = f.columns;
            codes.push_back(std::move(code));
        }
        SetBarcode2DReports(*report, codes);
        return 1;
    });
}

int32_t HV_CALL tavoGradeDataMatrixBarcodeAIM(const TavoImage* image, Priv_AIMGradeReport* report) {
    return Guarded(0, [&] {
        const TavoImage& source = ImageArgument(image);
        Require(report != nullptr, kTavoErrorInvalidParameter);
        const auto* g = static_cast<const CodeGrading*>(source.visionInfo.Find(kTavoVisionInfoCodeGrading));
        Require(g != nullptr, kTavoErrorNoGradingData);
        // Symbol contrast: the darkest against the lightest tenth of the cells, in percent of full scale.
        std::vector<float> sorted = g->cells;
        std::sort(sorted.begin(), sorted.end());
        const size_t tenth = std::max<size_t>(1, sorted.size() / 10);
        double darkest = 0, lightest = 0;
        for (size_t i = 0; i < tenth; ++i) darkest += sorted[i], lightest += sorted[sorted.size() - 1 - i];
        const double contrast = 100.0 * (lightest - darkest) / tenth / 255.0;
        // Print growth: how far the dark cells spread beyond their nominal size, 1 at half a cell.
        const double growth = (g->darkShare - 1.0) / 0.5;
        // Axial nonuniformity: how the cell pitch differs between the two axes.
        const double meanPitch = (g->pitchX + g->pitchY) / 2;
        const double axial = meanPitch > 0 ? std::abs(g->pitchX - g->pitchY) / meanPitch : 1;
        // Unused error correction: what is left of the capacity after the errors mended.
        const double unused = g->eccWords > 0 ? std::max(0.0, 1.0 - (2.0 * g->errors + g->erasures) / g->eccWords) : 0;
        Priv_AIMGradeReport r{};
        r.decodingGrade = 4;
        r.symbolContrast = static_cast<float>(contrast);
        r.symbolContrastGrade = Grade(contrast, 70, 55, 40, 20, true);
        r.printGrowth = static_cast<float>(growth);
        r.printGrowthGrade = Grade(std::abs(growth), 0.50, 0.70, 0.85, 1.00, false);
        r.axialNonuniformity = static_cast<float>(axial);
        r.axialNonuniformityGrade = Grade(axial, 0.06, 0.08, 0.10, 0.12, false);
        r.unusedErrorCorrection = static_cast<float>(unused);
        r.unusedErrorCorrectionGrade = Grade(unused, 0.62, 0.50, 0.37, 0.25, true);
        r.overallGrade = std::min({r.decodingGrade, r.symbolContrastGrade, r.printGrowthGrade,
                                   r.axialNonuniformityGrade, r.unusedErrorCorrectionGrade});
        *report = r;
        return 1;
    });
}
