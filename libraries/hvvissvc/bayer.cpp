// Bayer colour decoding: colour tables from gains, and the demosaicing of a mosaic through them on
// OpenCV's bilinear Bayer conversion.
#include <cmath>
#include <exception>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "hvvissvc/hvvissvc.h"

namespace {

constexpr int32_t kSmallTable = 256;
constexpr int32_t kLargeTable = 65536;
constexpr int32_t kMaximumBitDepth = 16;
constexpr int32_t kByteBits = 8;

// A depth above 8, even 10 or 12, gets 65536 entries, so any value a 16-bit sample can hold is a
// valid index. Depths of 8 or less, zero and negatives included, count as 8-bit.
int32_t TableLength(int32_t bitDepth) { return bitDepth > kByteBits ? kLargeTable : kSmallTable; }

// The colour of the sample at (x, y) of each pattern: 0 red, 1 green, 2 blue.
int SampleColour(int32_t pattern, int x, int y) {
    static constexpr int kColours[4][2][2] = {
        {{0, 1}, {1, 2}},  // red green / green blue
        {{1, 0}, {2, 1}},  // green red / blue green
        {{1, 2}, {0, 1}},  // green blue / red green
        {{2, 1}, {1, 0}},  // blue green / green red
    };
    // The 2 x 2 tile repeats, so the low bits of the coordinates suffice: pattern 0 at x = 3, y =
    // 2 reads row 0, column 1, which is green.
    return kColours[pattern][y & 1][x & 1];
}

// OpenCV names a pattern by the second row's second and third samples.
int OpenCvCode(int32_t pattern) {
    // The order must match kColours. Pattern 0 has green, blue, green in its second row, so the
    // samples at x = 1 and 2 are blue and green: BG.
    static constexpr int kCodes[] = {cv::COLOR_BayerBG2BGR, cv::COLOR_BayerGB2BGR, cv::COLOR_BayerGR2BGR,
                                     cv::COLOR_BayerRG2BGR};
    return kCodes[pattern];
}

// Maps each sample through the table of its own colour into an 8-bit mosaic, before any
// interpolation mixes the colours. Sample must suit the tables: uint16_t can index up to 65535,
// uint8_t up to 255.
template <class Sample>
void Balance(const uint8_t* source, int32_t sourceLineLength, cv::Mat& mosaic, const int32_t* const tables[3],
             int32_t pattern) {
    // Rows can run in parallel because each writes only its own mosaic row and the source and
    // tables are only read.
    cv::parallel_for_(cv::Range(0, mosaic.rows), [&](const cv::Range& rows) {
        for (int y = rows.start; y < rows.end; ++y) {
            // The line length counts samples, not bytes, so it is added after the cast to Sample.
            const auto* in = reinterpret_cast<const Sample*>(source) + static_cast<std::size_t>(y) * sourceLineLength;
            auto* out = mosaic.ptr<uint8_t>(y);
            for (int x = 0; x < mosaic.cols; ++x) {
                const int32_t value = tables[SampleColour(pattern, x, y)][static_cast<uint16_t>(in[x])];
                // The tables come from the caller and may hold any int32_t; 300 becomes 255 and -5
                // becomes 0.
                out[x] = cv::saturate_cast<uint8_t>(value);
            }
        }
    });
}

}  // namespace

extern "C" {

int32_t HV_CALL Gen_CalculateBayerColorLUT(double redGain, double greenGain, double blueGain, int32_t* redTable,
                                           int32_t* greenTable, int32_t* blueTable, int32_t bitDepth) {
    try {
        if (redTable == nullptr || greenTable == nullptr || blueTable == nullptr || bitDepth > kMaximumBitDepth)
            return kTavoErrorInvalidParameter;
        const double gains[3] = {redGain, greenGain, blueGain};
        int32_t* tables[3] = {redTable, greenTable, blueTable};
        for (double gain : gains)
            if (!std::isfinite(gain) || gain < 0) return kTavoErrorInvalidParameter;
        const int32_t length = TableLength(bitDepth);
        const double largest = bitDepth > kByteBits ? std::ldexp(1.0, bitDepth) - 1.0 : 255.0;
        for (int c = 0; c < 3; ++c) {
            // Scales the depth's full range to 0..255 times the gain. With 10 bits and gain 2, 512
            // * 510 / 1023 is about 255.2 and is stored as 255; 600 gives about 299 and is clamped
            // to 255.
            const double scale = gains[c] * 255.0 / largest;
            for (int32_t v = 0; v < length; ++v) tables[c][v] = cv::saturate_cast<uint8_t>(v * scale);
        }
        return 0;
    } catch (...) {
        return kTavoErrorInternal;
    }
}

int32_t HV_CALL Gen_BayerColorDecode(void* destination, const void* source, int32_t height, int32_t width,
                                     int32_t destinationLineLength, int32_t sourceLineLength, const int32_t* redTable,
                                     const int32_t* greenTable, const int32_t* blueTable, int32_t pattern,
                                     int32_t bitDepth, int32_t reserved) {
    try {
        if (destination == nullptr || source == nullptr || redTable == nullptr || greenTable == nullptr ||
            blueTable == nullptr || reserved != 0)
            return kTavoErrorInvalidParameter;
        if (width < 0 || height < 0 || destinationLineLength < width || sourceLineLength < width || pattern < 0 ||
            pattern > 3 || bitDepth > kMaximumBitDepth)
            return kTavoErrorInvalidParameter;
        // Empty images succeed, but only after the pointers and line lengths have passed the
        // checks.
        if (width == 0 || height == 0) return 0;
        const int32_t* const tables[3] = {redTable, greenTable, blueTable};
        cv::Mat mosaic(height, width, CV_8U);
        if (bitDepth > kByteBits) {
            Balance<uint16_t>(static_cast<const uint8_t*>(source), sourceLineLength, mosaic, tables, pattern);
        } else {
            Balance<uint8_t>(static_cast<const uint8_t*>(source), sourceLineLength, mosaic, tables, pattern);
        }
        cv::Mat bgr;
        if (width >= 2 && height >= 2) {
            cv::cvtColor(mosaic, bgr, OpenCvCode(pattern));
        } else {
            // Too small to interpolate: every pixel shows its own sample in its colour.
            bgr = cv::Mat::zeros(height, width, CV_8UC3);
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    bgr.at<cv::Vec3b>(y, x)[2 - SampleColour(pattern, x, y)] = mosaic.at<uint8_t>(y, x);
        }
        // Wraps the caller's buffer without copying; its line length counts four-byte pixels,
        // hence the factor 4 for the step in bytes.
        cv::Mat out(height, width, CV_8UC4, destination, static_cast<std::size_t>(destinationLineLength) * 4);
        // Sets the fourth byte of each pixel to 0, since the copy below fills only the first
        // three. Padding beyond the width stays untouched.
        out.setTo(0);
        // Pairs of source and destination channels: blue, green and red keep their places.
        const int copy[] = {0, 0, 1, 1, 2, 2};
        cv::mixChannels(&bgr, 1, &out, 1, copy, 3);
        return 0;
    } catch (const std::bad_alloc&) {
        return kTavoErrorMemoryFull;
    } catch (...) {
        return kTavoErrorInternal;
    }
}

}  // extern "C"
