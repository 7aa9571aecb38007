// Binary and grey morphology on OpenCV's erosion, dilation and hit-or-miss transform.
#include "libraries/hvvision/processing/morphology.h"

#include <emmintrin.h>

#include <algorithm>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "hvvision/hvvision.h"
#include "libraries/hvvision/processing/processing.h"

namespace hv {

// Turns the caller's values into four kernels of equal size: plain 0/1 masks for erosion and
// dilation, and signed ones for hit-or-miss, each for even and odd image rows. Any nonzero value
// counts as set. The values are copied, so the caller's array is not needed after construction.
StructuringElement::StructuringElement(const TavoStructuringElement* element) {
    int width = 3, height = 3;
    std::vector<int32_t> values(9, 1);
    if (element != nullptr) {
        Require(element->width >= 1 && element->height >= 1 && element->elements != nullptr,
                kTavoErrorInvalidParameter);
        Require(element->processingMode == kTavoProcessingSquare || element->processingMode == kTavoProcessingHexagonal,
                kTavoErrorInvalidParameter);
        width = element->width;
        height = element->height;
        values.assign(element->elements, element->elements + CheckedSize(width, height));
        hexagonal_ = element->processingMode == kTavoProcessingHexagonal;
    }
    // Integer division centres odd sizes exactly and puts even ones right of and below the middle:
    // width 4 gives column 2.
    anchor_ = cv::Point(width / 2, height / 2);
    squareOnes3_ = !hexagonal_ && width == 3 && height == 3;
    // One zero value clears the flag for good. It selects shortcuts that ignore the kernels, so it
    // must hold only for a full 3 x 3 square.
    for (int32_t v : values) squareOnes3_ = squareOnes3_ && v != 0;
    const int columns = hexagonal_ ? width + 1 : width;
    even_ = cv::Mat::zeros(height, columns, CV_8U);
    odd_ = cv::Mat::zeros(height, columns, CV_8U);
    hitMissEven_ = cv::Mat::zeros(height, columns, CV_32S);
    hitMissOdd_ = cv::Mat::zeros(height, columns, CV_32S);
    for (int r = 0; r < height; ++r) {
        // The difference is negative above the anchor, where % 2 yields -1, so the test is against
        // 0 rather than 1.
        const bool shiftedRow = hexagonal_ && (r - anchor_.y) % 2 != 0;
        const int used = shiftedRow ? width - 1 : width;
        for (int c = 0; c < used; ++c) {
            // The stride is the full width even in shifted rows, whose last value is skipped.
            const bool on = values[static_cast<std::size_t>(r) * width + c] != 0;
            // With width 3 and anchor column 1, a shifted row's two values land on dx -1 and 0 in
            // the even kernel, and on dx 0 and 1 in the odd one.
            const int oddColumn = shiftedRow ? c + 1 : c;
            even_.at<uint8_t>(r, c) = on ? 1 : 0;
            odd_.at<uint8_t>(r, oddColumn) = on ? 1 : 0;
            // Cells that this loop does not visit stay 0 and so constrain nothing in a hit-or-miss
            // match.
            hitMissEven_.at<int32_t>(r, c) = on ? 1 : -1;
            hitMissOdd_.at<int32_t>(r, oddColumn) = on ? 1 : -1;
        }
    }
}

std::vector<cv::Point> StructuringElement::Offsets(bool oddRow) const {
    // A square element ignores oddRow. For 3 x 3 hexagonal ones an odd row gives seven offsets:
    // (0,-1), (1,-1), (-1,0), (0,0), (1,0), (0,1) and (1,1).
    const cv::Mat& kernel = hexagonal_ && oddRow ? odd_ : even_;
    std::vector<cv::Point> offsets;
    for (int r = 0; r < kernel.rows; ++r)
        for (int c = 0; c < kernel.cols; ++c)
            if (kernel.at<uint8_t>(r, c) != 0) offsets.emplace_back(c - anchor_.x, r - anchor_.y);
    return offsets;
}

namespace {

// No border arguments are passed, so OpenCV's default applies: pixels outside the image never
// decide an erosion's minimum or a dilation's maximum.
void Apply(MorphPrimitive primitive, const cv::Mat& in, cv::Mat& out, const cv::Mat& kernel, cv::Point anchor) {
    switch (primitive) {
        case MorphPrimitive::Erode:
            cv::erode(in, out, kernel, anchor);
            break;
        case MorphPrimitive::Dilate:
            cv::dilate(in, out, kernel, anchor);
            break;
        case MorphPrimitive::HitMiss:
            cv::morphologyEx(in, out, cv::MORPH_HITMISS, kernel, anchor);
            break;
    }
}

}  // namespace

void Morph(MorphPrimitive primitive, const cv::Mat& in, cv::Mat& out, const StructuringElement& element) {
    const bool hitMiss = primitive == MorphPrimitive::HitMiss;
    if (!element.Hexagonal()) {
        Apply(primitive, in, out, hitMiss ? element.HitMissEven() : element.Even(), element.Anchor());
        return;
    }
    // Even rows from the even kernel, odd rows from the odd one.
    cv::Mat evenResult, oddResult;
    // Both results cover the whole image and go to buffers of their own. Writing to out only
    // starts once both are complete, which is what lets out be in.
    Apply(primitive, in, evenResult, hitMiss ? element.HitMissEven() : element.Even(), element.Anchor());
    Apply(primitive, in, oddResult, hitMiss ? element.HitMissOdd() : element.Odd(), element.Anchor());
    // Does nothing when out already has this size and type, so a view of a caller's image keeps
    // its memory.
    out.create(in.size(), in.type());
    for (int y = 0; y < in.rows; ++y) (y % 2 == 0 ? evenResult : oddResult).row(y).copyTo(out.row(y));
}

cv::Mat Binary(const cv::Mat& in) {
    cv::Mat binary;
    // Unsigned bytes can use a threshold above 0. Other depths need the comparison below, because
    // a negative pixel is an object too: -5 compares to 255 and is then capped to 1.
    if (in.depth() == CV_8U) {
        cv::threshold(in, binary, 0, 1, cv::THRESH_BINARY);  // one pass
        return binary;
    }
    cv::compare(in, 0, binary, cv::CMP_NE);
    cv::min(binary, 1, binary);
    return binary;
}

namespace {

// Like Dilate below, returns a fresh matrix and leaves its input alone, so calls can be nested and
// the source stays intact until the final step writes the result.
cv::Mat Erode(const cv::Mat& in, const StructuringElement& e) {
    cv::Mat out;
    Morph(MorphPrimitive::Erode, in, out, e);
    return out;
}
cv::Mat Dilate(const cv::Mat& in, const StructuringElement& e) {
    cv::Mat out;
    Morph(MorphPrimitive::Dilate, in, out, e);
    return out;
}
cv::Mat Open(const cv::Mat& in, const StructuringElement& e) { return Dilate(Erode(in, e), e); }
cv::Mat Close(const cv::Mat& in, const StructuringElement& e) { return Erode(Dilate(in, e), e); }

// The operations shared by grey and binary images (all but hit-or-miss, thickening and thinning).
void Operation(int32_t operation, const cv::Mat& in, cv::Mat& out, const StructuringElement& e) {
    // Where out shares memory with in, each case still works, because everything derived from in
    // is computed before out is written.
    switch (operation) {
        case kMorphErode:
            Morph(MorphPrimitive::Erode, in, out, e);
            break;
        case kMorphDilate:
            Morph(MorphPrimitive::Dilate, in, out, e);
            break;
        case kMorphOpen:
            Open(in, e).copyTo(out);
            break;
        case kMorphClose:
            Close(in, e).copyTo(out);
            break;
        case kMorphGradient:
            // For a pixel of 20 whose neighbourhood spans 10 to 50, this gives 50 - 10 = 40, the
            // outer gradient 30 and the inner one 10.
            cv::subtract(Dilate(in, e), Erode(in, e), out);
            break;
        case kMorphGradientOut:
            cv::subtract(Dilate(in, e), in, out);
            break;
        case kMorphGradientIn:
            cv::subtract(in, Erode(in, e), out);
            break;
        case kMorphProperOpen:
            // min(I, close(open(close(I))))
            cv::min(in, Close(Open(Close(in, e), e), e), out);
            break;
        case kMorphProperClose:
            // max(I, open(close(open(I))))
            cv::max(in, Open(Close(Open(in, e), e), e), out);
            break;
        case kMorphAutoMedian: {
            // max(min(I, close(open(close(I)))), open(close(open(I))))
            cv::Mat low;
            // Kept apart from out, since the next line still has to read in.
            cv::min(in, Close(Open(Close(in, e), e), e), low);
            cv::max(low, Open(Close(Open(in, e), e), e), out);
            break;
        }
        default:
            Raise(kTavoErrorInvalidParameter);
    }
}

// The commonest binary erosion in one pass: a pixel is 1 when it and its eight neighbours are all
// nonzero (outside the image counts as object), else 0. Rows in stripes on the library's threads.
void ErodeBinary3x3(const cv::Mat& in, cv::Mat& out) {
    // Takes the minimum of three rows per column, then of three neighbouring columns. An unsigned
    // minimum is nonzero exactly when all nine pixels are. Needs at least one column, and in and
    // out must not share pixels, because row y is still read for row y + 1 after its result is
    // written.
    const int rows = in.rows, columns = in.cols;
    const auto stripe = [&](const cv::Range& range) {
        // One spare byte at each end lets the second pass read v[x - 1] and v[x + 1] at the edges
        // without a special case.
        std::vector<uint8_t> vertical(static_cast<size_t>(columns) + 2);
        const __m128i zero = _mm_setzero_si128(), one = _mm_set1_epi8(1);
        for (int y = range.start; y < range.end; ++y) {
            // The first and last rows stand in for their missing neighbour, which leaves the
            // minimum unchanged.
            const uint8_t* above = in.ptr<uint8_t>(y > 0 ? y - 1 : y);
            const uint8_t* row = in.ptr<uint8_t>(y);
            const uint8_t* below = in.ptr<uint8_t>(y + 1 < rows ? y + 1 : y);
            uint8_t* v = vertical.data() + 1;  // v[-1] and v[columns] repeat the edge: neutral for a minimum
            int x = 0;
            // Whole blocks of 16 only; the scalar loop takes the rest. With 37 columns, blocks
            // start at 0 and 16, and columns 32 to 36 go one by one.
            for (; x + 16 <= columns; x += 16) {
                const __m128i m =
                    _mm_min_epu8(_mm_min_epu8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(above + x)),
                                              _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x))),
                                 _mm_loadu_si128(reinterpret_cast<const __m128i*>(below + x)));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(v + x), m);
            }
            for (; x < columns; ++x) v[x] = std::min({above[x], row[x], below[x]});
            v[-1] = v[0];
            v[columns] = v[columns - 1];
            uint8_t* target = out.ptr<uint8_t>(y);
            // The load at v + x + 1 reaches v[columns] at most, which is the spare byte filled
            // above.
            for (x = 0; x + 16 <= columns; x += 16) {
                const __m128i m =
                    _mm_min_epu8(_mm_min_epu8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(v + x - 1)),
                                              _mm_loadu_si128(reinterpret_cast<const __m128i*>(v + x))),
                                 _mm_loadu_si128(reinterpret_cast<const __m128i*>(v + x + 1)));
                // The comparison gives 0xFF where the minimum is 0, and and-not clears those
                // bytes: a minimum of 0 becomes 0, one of 200 becomes 1.
                _mm_storeu_si128(reinterpret_cast<__m128i*>(target + x),
                                 _mm_andnot_si128(_mm_cmpeq_epi8(m, zero), one));
            }
            for (; x < columns; ++x) target[x] = std::min({v[x - 1], v[x], v[x + 1]}) != 0 ? 1 : 0;
        }
    };
    stripe(cv::Range(0, rows));
}

// Validates, prepares the destination, then picks the cheapest route that gives the right result
// for the operation and pixel type.
int32_t RunMorphology(TavoImage* destination, const TavoImage* source, int32_t operation,
                      const TavoStructuringElement* element, bool binary) {
    return Guarded(0, [&] {
        TavoImage& target = ImageArgument(destination);
        const TavoImage& from = ImageArgument(source);
        if (binary) {
            RequireType(from, {kTavoImageU8, kTavoImageI16, kTavoImageU16});
            Require(operation >= kMorphAutoMedian && operation <= kMorphThin, kTavoErrorInvalidParameter);
        } else {
            RequireType(from, {kTavoImageU8, kTavoImageI16, kTavoImageU16, kTavoImageSGL});
            // Relies on the order of the enum: it leaves 0 to 3 and 8 to 10, shutting out the
            // gradients, hit-or-miss, thickening and thinning.
            Require(operation >= 0 && operation <= kMorphProperOpen &&
                        (operation < kMorphGradient || operation > kMorphHitMiss),
                    kTavoErrorInvalidParameter);
        }
        // Built before PrepareLike, so the element's checks come before the destination is
        // changed.
        const StructuringElement e(element);
        PrepareLike(target, from);
        // An empty image succeeds with just a prepared destination; the code below can count on at
        // least one pixel.
        if (from.width == 0 || from.height == 0) return 1;
        const cv::Mat in = from.View();
        cv::Mat out = target.View();
        const bool pattern = operation == kMorphHitMiss || operation == kMorphThick || operation == kMorphThin;
        const bool gradient = operation >= kMorphGradient && operation <= kMorphGradientIn;
        if (!binary) {
            Operation(operation, in, out, e);
        } else if (operation == kMorphErode && e.IsSquareOfOnes3x3() && from.type == kTavoImageU8 &&
                   in.data != out.data) {
            ErodeBinary3x3(in, out);
        } else if (!pattern && !gradient && from.type != kTavoImageI16) {
            // Flat morphology commutes with taking nonzero pixels as objects: work on the pixels as they
            // are, then make the result 0 and 1.
            Operation(operation, in, out, e);
            cv::threshold(out, out, 0, 1, cv::THRESH_BINARY);
        } else {
            // These cases need true 0/1 input. Raw neighbours 3 and 5 would give a gradient of 2,
            // although both are objects and the binary gradient is 0. In I16, the erosion of -5
            // and 7 is -5, which a threshold would wrongly turn into background.
            const cv::Mat objects = Binary(in);
            cv::Mat result;
            if (pattern) {
                cv::Mat matches;
                Morph(MorphPrimitive::HitMiss, objects, matches, e);
                // Keeps the maximum and the subtraction below within 0 and 1.
                cv::min(matches, 1, matches);
                if (operation == kMorphHitMiss) {
                    result = matches;
                } else if (operation == kMorphThick) {
                    cv::max(objects, matches, result);
                } else {
                    // Saturates at 0, so a match on a background pixel does not go negative.
                    // Thickening and thinning make a single pass here.
                    cv::subtract(objects, matches, result);
                }
            } else {
                Operation(operation, objects, result, e);
            }
            // out already has the source's size and type, so this writes into the destination's
            // own pixels.
            result.convertTo(out, out.type());
        }
        return 1;
    });
}

}  // namespace
}  // namespace hv

extern "C" {

// Accepts all the operations, but no floating-point images; nonzero pixels are objects and the
// result is 0 and 1.
int32_t HV_CALL tavoMorphology(TavoImage* destination, const TavoImage* source, int32_t operation,
                               const TavoStructuringElement* element) {
    return hv::RunMorphology(destination, source, operation, element, true);
}

// Works on the pixel values themselves and also takes kTavoImageSGL, with the smaller set of
// operations.
int32_t HV_CALL tavoGrayMorphology(TavoImage* destination, const TavoImage* source, int32_t operation,
                                   const TavoStructuringElement* element) {
    return hv::RunMorphology(destination, source, operation, element, false);
}

}  // extern "C"
