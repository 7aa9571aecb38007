// Lookup tables: a table of 16-bit values, a table of floating values, and tables the library builds
// from a mathematical operator.
#include <cmath>
#include <vector>

#include <opencv2/core.hpp>

#include "hvvision/hvvision.h"
#include "libraries/hvvision/processing/processing.h"

namespace hv {
namespace {

constexpr int kWideTableLength = 65536;

// Integer pixels of 16 bits index the table by their 16 bits (so -1 reads entry 65,535).
template <class T, class Entry, class Out>
void IndexTable(const cv::Mat& source, const Entry* table, cv::Mat& out) {
    cv::parallel_for_(cv::Range(0, source.rows), [&](const cv::Range& rows) {
        for (int y = rows.start; y < rows.end; ++y) {
            const T* in = source.ptr<T>(y);
            Out* o = out.ptr<Out>(y);
            for (int x = 0; x < source.cols; ++x) o[x] = static_cast<Out>(table[static_cast<uint16_t>(in[x])]);
        }
    });
}

// out = the lookup of the 8- or 16-bit pixels of source through a table of 16-bit entries: U8 pixels
// read 256 entries saturated to 0..255, I16 pixels take entries as signed values, U16 pixels their 16 bits.
void LookupPixels(int32_t type, const cv::Mat& source, const int16_t* table, cv::Mat& out) {
    if (type == kTavoImageU8) {
        cv::Mat bytes(1, 256, CV_8U);
        for (int i = 0; i < 256; ++i) bytes.at<uint8_t>(i) = cv::saturate_cast<uint8_t>(table[i]);
        cv::LUT(source, bytes, out);
    } else if (type == kTavoImageI16) {
        out.create(source.size(), CV_16S);
        IndexTable<int16_t, int16_t, int16_t>(source, table, out);
    } else {
        out.create(source.size(), CV_16U);
        IndexTable<uint16_t, uint16_t, uint16_t>(source, reinterpret_cast<const uint16_t*>(table), out);
    }
}

constexpr int32_t kMathLinear = 0;
constexpr int32_t kMathLog = 1;
constexpr int32_t kMathExp = 2;
constexpr int32_t kMathSquare = 3;
constexpr int32_t kMathSquareRoot = 4;
constexpr int32_t kMathPowerX = 5;
constexpr int32_t kMathPowerOneOverX = 6;
constexpr double kLogBase = 255.0;

// The operator on a value t from 0 to 1, giving a value from 0 to 1.
double MathOperator(int32_t op, double t, double x) {
    switch (op) {
        case kMathLinear:
            return t;
        case kMathLog:
            return std::log1p(kLogBase * t) / std::log1p(kLogBase);
        case kMathExp:
            return std::expm1(t * std::log1p(kLogBase)) / kLogBase;
        case kMathSquare:
            return t * t;
        case kMathSquareRoot:
            return std::sqrt(t);
        case kMathPowerX:
            return std::pow(t, x);
        default:
            return std::pow(t, 1.0 / x);
    }
}

}  // namespace
}  // namespace hv

extern "C" {

int32_t HV_CALL tavoLookup(TavoImage* destination, const TavoImage* source, const int16_t* table,
                           const TavoImage* mask) {
    return hv::Guarded(0, [&] {
        TavoImage& target = hv::ImageArgument(destination);
        const TavoImage& from = hv::ImageArgument(source);
        hv::RequireType(from, {kTavoImageU8, kTavoImageI16, kTavoImageU16});
        hv::Require(table != nullptr, kTavoErrorInvalidParameter);
        const cv::Mat inside = hv::MaskFor(from, mask);
        hv::PrepareLike(target, from);
        if (from.width == 0 || from.height == 0) return 1;
        const cv::Mat in = from.View();
        cv::Mat out = target.View(), result;
        hv::LookupPixels(from.type, in, table, inside.empty() ? out : result);
        if (!inside.empty()) hv::StoreMasked(result, in, out, inside);
        return 1;
    });
}

int32_t HV_CALL tavoPrivConvertByLookup(TavoImage* destination, const TavoImage* source, const float* table) {
    return hv::Guarded(0, [&] {
        TavoImage& target = hv::ImageArgument(destination);
        const TavoImage& from = hv::ImageArgument(source);
        hv::RequireType(from, {kTavoImageU8, kTavoImageI16, kTavoImageU16});
        hv::Require(table != nullptr, kTavoErrorInvalidParameter);
        cv::Mat values(from.height, from.width, CV_32F);
        if (from.width > 0 && from.height > 0) {
            const cv::Mat in = from.View();
            if (from.type == kTavoImageU8) {
                hv::IndexTable<uint8_t, float, float>(in, table, values);
            } else if (from.type == kTavoImageI16) {
                hv::IndexTable<int16_t, float, float>(in, table, values);
            } else {
                hv::IndexTable<uint16_t, float, float>(in, table, values);
            }
        }
        hv::Prepare(target, kTavoImageSGL, from.width, from.height);
        target.bitDepth = 0;
        if (!values.empty()) {
            cv::Mat out = target.View();
            values.copyTo(out);
        }
        return 1;
    });
}

// Values from minimum to maximum are remapped through the operator onto 0..255 for U8 images and onto
// the same range for the other types; values outside the range are clamped to it first. A range whose
// minimum is not below its maximum (0 and 0, say) stands for the image's own smallest and largest values.
int32_t HV_CALL tavoMathTransform(TavoImage* destination, const TavoImage* source, int32_t op, float minimum,
                                  float maximum, float x, const TavoImage* mask) {
    return hv::Guarded(0, [&] {
        TavoImage& target = hv::ImageArgument(destination);
        const TavoImage& from = hv::ImageArgument(source);
        hv::RequireType(from, {kTavoImageU8, kTavoImageI16, kTavoImageU16, kTavoImageSGL});
        hv::Require(op >= hv::kMathLinear && op <= hv::kMathPowerOneOverX, kTavoErrorInvalidParameter);
        hv::Require(std::isfinite(minimum) && std::isfinite(maximum) && std::isfinite(x), kTavoErrorInvalidParameter);
        hv::Require((op != hv::kMathPowerX && op != hv::kMathPowerOneOverX) || x > 0, kTavoErrorInvalidParameter);
        const cv::Mat inside = hv::MaskFor(from, mask);
        hv::PrepareLike(target, from);
        if (from.width == 0 || from.height == 0) return 1;
        const cv::Mat in = from.View();
        cv::Mat out = target.View();
        double low = minimum, high = maximum;
        if (!(low < high)) cv::minMaxLoc(in, &low, &high, nullptr, nullptr, inside);
        const double outLow = from.type == kTavoImageU8 ? 0.0 : low;
        const double outHigh = from.type == kTavoImageU8 ? 255.0 : high;
        auto remap = [&](double v) {
            const double t = high > low ? std::clamp((v - low) / (high - low), 0.0, 1.0) : 0.0;
            return outLow + (outHigh - outLow) * hv::MathOperator(op, t, x);
        };
        cv::Mat result;
        if (hv::IsIntegerGreyType(from.type)) {
            // A table over every value the type can hold, then one lookup.
            std::vector<int16_t> table(from.type == kTavoImageU8 ? 256 : hv::kWideTableLength);
            for (std::size_t i = 0; i < table.size(); ++i) {
                const double value = from.type == kTavoImageI16 ? static_cast<int16_t>(i) : static_cast<double>(i);
                const double mapped = remap(value);
                table[i] = from.type == kTavoImageU16 ? static_cast<int16_t>(cv::saturate_cast<uint16_t>(mapped))
                                                      : cv::saturate_cast<int16_t>(mapped);
            }
            hv::LookupPixels(from.type, in, table.data(), result);
        } else {
            result.create(in.size(), CV_32F);
            for (int y = 0; y < in.rows; ++y) {
                const float* row = in.ptr<float>(y);
                float* o = result.ptr<float>(y);
                for (int c = 0; c < in.cols; ++c) o[c] = static_cast<float>(remap(row[c]));
            }
        }
        hv::StoreMasked(result, in, out, inside);
        return 1;
    });
}

}  // extern "C"
