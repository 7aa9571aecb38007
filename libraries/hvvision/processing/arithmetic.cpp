// Pixel-wise arithmetic, logic and comparison of an image with another image or with a constant: one
// kernel over the operator, on OpenCV's saturating operations.
#include <cmath>
#include <complex>

#include <opencv2/core.hpp>

#include "hvvision/hvvision.h"
#include "libraries/hvvision/processing/processing.h"

namespace hv {
namespace {

// Carries out pixel-wise operations behind the exported C functions at the end, which forward to
// WithImage, WithConstant or CompareWith, or do the work themselves. Each entry point runs inside
// Guarded, checks its arguments, prepares the destination like the source and only then takes
// matrix views of the pixels. Apply holds the single switch over the operators and writes into a
// matrix that must already have the right size and type. The destination may be one of the inputs,
// so masks and divisors that are still needed are kept apart from the output.
enum class Op {
    Add,
    Subtract,
    Multiply,
    Divide,
    Modulo,
    Average,
    Min,
    Max,
    AbsoluteDifference,
    // IsLogic compares against this enumerator, so the bitwise operators must stay together from
    // here to the end, and a new arithmetic operator belongs above it.
    And,
    Or,
    Xor,
    Nand,
    Nor,
    Xnor,
    LogicalDifference
};

bool IsLogic(Op op) { return op >= Op::And; }

// Grey images of whole numbers, whose constants the pixels may not hold.
bool IsWholeGrey(int32_t type) { return type == kTavoImageU8 || type == kTavoImageI16 || type == kTavoImageU16; }

// The types each operator takes.
void RequireOperatorType(Op op, int32_t type) {
    const bool complex = type == kTavoImageComplex;
    // Complex counts as floating here, so the bitwise branch refuses both kinds with one test.
    const bool floating = type == kTavoImageSGL || complex;
    if (IsLogic(op)) {
        Require(!floating, kTavoErrorImageTypeNotSupported);
    } else if (complex) {
        // Modulo, Min, Max and AbsoluteDifference are refused for complex pixels; Apply relies on
        // this, as it has complex handling only for products and quotients and leaves sums and
        // averages to work on each part separately.
        Require(op == Op::Add || op == Op::Subtract || op == Op::Multiply || op == Op::Divide || op == Op::Average,
                kTavoErrorImageTypeNotSupported);
    }
    Require(IsImageType(type), kTavoErrorImageTypeNotSupported);
}

// The constant as the image type stores it (rounded and saturated), so that bitwise operators see the
// bits the pixels would have.
cv::Scalar StoredConstant(int32_t type, const cv::Scalar& constant) {
    // Filling a one-pixel matrix makes OpenCV do the conversion, and the mean of a single pixel
    // reads it back per channel. For U8, 300 comes back as 255 and 2.6 as 3.
    const cv::Mat one(1, 1, OpenCvType(type), constant);
    return cv::mean(one);
}

// The inversion runs on the stored bits, so the result depends on the type: 15 becomes 240 for U8
// but -16 for I16.
cv::Scalar NotConstant(int32_t type, const cv::Scalar& constant) {
    cv::Mat one(1, 1, OpenCvType(type), constant);
    cv::bitwise_not(one, one);
    return cv::mean(one);
}

// Complex products and quotients, pixel by pixel; b is an image of pixels or one constant.
template <bool divide>
void ComplexProduct(const cv::Mat& a, const cv::Mat* b, std::complex<float> constant, cv::Mat& out) {
    // Each stripe writes only its own rows, so no locking is needed. Rows are written through raw
    // pointers, so out must be allocated beforehand.
    cv::parallel_for_(cv::Range(0, a.rows), [&](const cv::Range& rows) {
        for (int y = rows.start; y < rows.end; ++y) {
            const auto* pa = a.ptr<std::complex<float>>(y);
            const auto* pb = b != nullptr ? b->ptr<std::complex<float>>(y) : nullptr;
            auto* po = out.ptr<std::complex<float>>(y);
            for (int x = 0; x < a.cols; ++x) {
                // Taken by value before po[x] is written, which keeps the result right when out
                // shares its pixels with b.
                const std::complex<float> other = pb != nullptr ? pb[x] : constant;
                if constexpr (divide) {
                    // A divisor with both parts zero gives 0 rather than infinities or NaN.
                    po[x] = (other == std::complex<float>()) ? std::complex<float>() : pa[x] / other;
                } else {
                    po[x] = pa[x] * other;
                }
            }
        }
    });
}

template <class T>
void ModuloOf(const cv::Mat& a, const cv::Mat* b, double constant, cv::Mat& out) {
    // Channels are walked as one flat run: a row of 10 four-channel pixels is 40 values.
    const int values = a.cols * a.channels();
    cv::parallel_for_(cv::Range(0, a.rows), [&](const cv::Range& rows) {
        for (int y = rows.start; y < rows.end; ++y) {
            const T* pa = a.ptr<T>(y);
            const T* pb = b != nullptr ? b->ptr<T>(y) : nullptr;
            T* po = out.ptr<T>(y);
            for (int x = 0; x < values; ++x) {
                // Both branches give a remainder with the sign of the dividend, so -7 modulo 3 is
                // -1, and both give 0 for a zero divisor. The integer test also prevents a
                // division that would be undefined.
                if constexpr (std::is_floating_point_v<T>) {
                    const T divisor = pb != nullptr ? pb[x] : static_cast<T>(constant);
                    po[x] = divisor == 0 ? T(0) : std::fmod(pa[x], divisor);
                } else {
                    const int64_t divisor =
                        pb != nullptr ? int64_t{pb[x]} : static_cast<int64_t>(cv::saturate_cast<T>(constant));
                    // The remainder is never larger in magnitude than the dividend, so the cast
                    // back to T loses nothing.
                    po[x] = divisor == 0 ? T(0) : static_cast<T>(int64_t{pa[x]} % divisor);
                }
            }
        }
    });
}

void Modulo(const cv::Mat& a, const cv::Mat* b, double constant, cv::Mat& out) {
    switch (a.depth()) {
        case CV_8U:
            return ModuloOf<uint8_t>(a, b, constant, out);
        case CV_16S:
            return ModuloOf<int16_t>(a, b, constant, out);
        case CV_16U:
            return ModuloOf<uint16_t>(a, b, constant, out);
        // Any depth not listed above is read as float, so a new pixel depth needs its own case.
        default:
            return ModuloOf<float>(a, b, constant, out);
    }
}

// Pixels whose divisor is 0 become 0 (OpenCV already gives 0 for integer types).
void ClearDivisionsByZero(const cv::Mat& divisor, cv::Mat& out) {
    if (divisor.depth() != CV_32F) return;
    cv::Mat zero;
    // The mask comes from the divisor, not the quotient, so the divisor must still hold its
    // original values after the division.
    cv::compare(divisor, 0, zero, cv::CMP_EQ);
    out.setTo(0, zero);
}

// out = a (op) b, where b is the operand image or, when null, the constant. out may be a or b.
void Apply(Op op, int32_t type, const cv::Mat& a, const cv::Mat* b, const cv::Scalar& constant, cv::Mat& out) {
    const bool complex = type == kTavoImageComplex;
    // Only bitwise operators with a constant get the stored form; the others receive the constant
    // unchanged, and a fraction can still matter to them when the pixels are float.
    const cv::Scalar stored = b == nullptr && !complex && IsLogic(op) ? StoredConstant(type, constant) : constant;
    // Calls f with the operand image or the constant.
    auto with = [&](auto&& f) {
        // f is compiled for both cv::Mat and cv::Scalar, so only OpenCV functions that accept
        // either can be used through this helper.
        if (b != nullptr) {
            f(*b);
        } else {
            f(stored);
        }
    };
    // OpenCV keeps the buffer of out because its size and type already match the result. With a
    // mismatch it would allocate a new one and the caller's image would not receive the pixels.
    switch (op) {
        case Op::Add:
            with([&](const auto& o) { cv::add(a, o, out); });
            break;
        case Op::Subtract:
            with([&](const auto& o) { cv::subtract(a, o, out); });
            break;
        case Op::Multiply:
            // cv::multiply would treat the two parts as independent channels: (1+2i)(3+4i) would
            // give 3+8i instead of -5+10i.
            if (complex) {
                ComplexProduct<false>(a, b, {static_cast<float>(constant[0]), static_cast<float>(constant[1])}, out);
            } else {
                with([&](const auto& o) { cv::multiply(a, o, out); });
            }
            break;
        case Op::Divide:
            if (complex) {
                ComplexProduct<true>(a, b, {static_cast<float>(constant[0]), static_cast<float>(constant[1])}, out);
            } else if (b != nullptr) {
                // A copy of the divisor when it is also the destination, so that the zero test reads it.
                const cv::Mat divisor = b->data == out.data && a.depth() == CV_32F ? b->clone() : *b;
                // Whole-number quotients are rounded, not truncated: 8 / 3 gives 3.
                cv::divide(a, divisor, out);
                ClearDivisionsByZero(divisor, out);
            } else {
                cv::Scalar divisor = constant;
                bool anyZero = false;
                // All four slots are tested whatever the channel count, so a zero in a slot the
                // image does not use merely selects the slower branch below.
                for (int c = 0; c < 4; ++c) anyZero |= divisor[c] == 0;
                if (!anyZero) {
                    cv::divide(a, divisor, out);
                } else {
                    // Spreading the constant over a full image puts each channel through the same
                    // zero rule as an operand image, so a U8 pixel of 9 divided by 0 gives 0.
                    cv::Mat image(a.size(), a.type(), divisor);
                    cv::divide(a, image, out);
                    ClearDivisionsByZero(image, out);
                }
            }
            break;
        case Op::Modulo:
            Modulo(a, b, constant[0], out);
            break;
        // The weighted sum is formed before conversion to the pixel type, so U8 values 200 and 250
        // average to 225 without saturating on the way.
        case Op::Average:
            // Rounded to nearest; a constant is first stored as the type stores it.
            cv::addWeighted(a, 0.5, b != nullptr ? *b : cv::Mat(a.size(), a.type(), constant), 0.5, 0, out);
            break;
        case Op::Min:
            // Both arms must be a cv::Mat; wrapping *b copies only the header, not the pixels.
            cv::min(a, b != nullptr ? cv::Mat(*b) : cv::Mat(a.size(), a.type(), stored), out);
            break;
        case Op::Max:
            cv::max(a, b != nullptr ? cv::Mat(*b) : cv::Mat(a.size(), a.type(), stored), out);
            break;
        case Op::AbsoluteDifference:
            with([&](const auto& o) { cv::absdiff(a, o, out); });
            break;
        case Op::And:
        case Op::Nand:
            with([&](const auto& o) { cv::bitwise_and(a, o, out); });
            // Inverting in place finishes the operator: for U8, 12 and 10 give 8, and Nand turns
            // that into 247.
            if (op == Op::Nand) cv::bitwise_not(out, out);
            break;
        case Op::Or:
        case Op::Nor:
            with([&](const auto& o) { cv::bitwise_or(a, o, out); });
            if (op == Op::Nor) cv::bitwise_not(out, out);
            break;
        case Op::Xor:
        case Op::Xnor:
            with([&](const auto& o) { cv::bitwise_xor(a, o, out); });
            if (op == Op::Xnor) cv::bitwise_not(out, out);
            break;
        case Op::LogicalDifference:
            if (b != nullptr) {
                // The inverse goes into its own matrix because the operand belongs to the caller.
                // The result is a AND NOT b: 12 with 10 gives 4.
                cv::Mat inverse;
                cv::bitwise_not(*b, inverse);
                cv::bitwise_and(a, inverse, out);
            } else {
                cv::bitwise_and(a, NotConstant(type, stored), out);
            }
            break;
    }
}

int32_t WithImage(Op op, TavoImage* destination, const TavoImage* source, const TavoImage* operand) {
    return Guarded(0, [&] {
        TavoImage& target = ImageArgument(destination);
        const TavoImage& from = ImageArgument(source);
        const TavoImage& other = ImageArgument(operand);
        // These checks come before PrepareLike, so a refused call does not get as far as reshaping
        // the destination.
        RequireOperatorType(op, from.type);
        RequireSameType(from, other);
        RequireSameSize(from, other);
        PrepareLike(target, from);
        // An empty source is a success: the destination has already been made like it and there
        // are no pixels to process.
        if (from.width == 0 || from.height == 0) return 1;
        // Views are taken after PrepareLike, so they describe the pixels as they stand once the
        // destination is ready, even when it is also an input.
        const cv::Mat a = from.View(), b = other.View();
        cv::Mat out = target.View();
        Apply(op, from.type, a, &b, cv::Scalar(), out);
        return 1;
    });
}

int32_t WithConstant(Op op, TavoImage* destination, const TavoImage* source, const TavoPixelValue& value) {
    return Guarded(0, [&] {
        TavoImage& target = ImageArgument(destination);
        const TavoImage& from = ImageArgument(source);
        RequireOperatorType(op, from.type);
        PrepareLike(target, from);
        if (from.width == 0 || from.height == 0) return 1;
        const cv::Mat a = from.View();
        cv::Mat out = target.View();
        const cv::Scalar constant = ConstantScalar(from.type, value);
        // Adding -10 to a U8 image shows the need: stored as U8 the constant would be 0 and change
        // nothing, while in floating point 100 becomes 90. Bitwise operators stay out of this path
        // because they need the stored bits.
        if (IsWholeGrey(from.type) && !IsLogic(op) && StoredConstant(from.type, constant)[0] != constant[0]) {
            // A constant that the pixels cannot hold (a fraction, or beyond the type's range) takes part
            // as it is: the arithmetic is done in floating point, and only its result is rounded and
            // saturated to the type.
            cv::Mat wide;
            a.convertTo(wide, CV_32F);
            // Allocated up front because the modulo kernel writes through row pointers and does
            // not create its output.
            cv::Mat result(wide.size(), CV_32F);
            // Passing the SGL type makes Apply treat the widened pixels as float; every 8-bit and
            // 16-bit value fits a float exactly.
            Apply(op, kTavoImageSGL, wide, nullptr, constant, result);
            result.convertTo(out, out.type());
        } else {
            Apply(op, from.type, a, nullptr, constant, out);
        }
        return 1;
    });
}

// Indexed by the comparison argument, so the order is part of the interface. An entry names the
// relation that clears a pixel: with index 0 and a constant of 50, 40 becomes 0 and 60 is kept.
constexpr int kCompareOperators[] = {cv::CMP_LT, cv::CMP_LE, cv::CMP_EQ, cv::CMP_GE, cv::CMP_GT};

int32_t CompareWith(TavoImage* destination, const TavoImage* source, const TavoImage* operand,
                    const TavoPixelValue* value, int32_t comparison) {
    return Guarded(0, [&] {
        TavoImage& target = ImageArgument(destination);
        const TavoImage& from = ImageArgument(source);
        // Guards the index into kCompareOperators, which has five entries.
        Require(comparison >= 0 && comparison < 5, kTavoErrorInvalidParameter);
        Require(from.type != kTavoImageComplex, kTavoErrorImageTypeNotSupported);
        // With neither operand nor value, the null operand still goes through ImageArgument, like
        // any other image argument, instead of being taken for the constant form.
        const TavoImage* other = operand != nullptr || value == nullptr ? &ImageArgument(operand) : nullptr;
        if (other != nullptr) {
            RequireSameType(from, *other);
            RequireSameSize(from, *other);
        }
        PrepareLike(target, from);
        if (from.width == 0 || from.height == 0) return 1;
        const cv::Mat a = from.View();
        cv::Mat out = target.View();
        // The mask is completed in its own matrix before out is written, because the copy below
        // would overwrite the operand if that is also the destination.
        cv::Mat cleared;
        if (other != nullptr) {
            cv::compare(a, other->View(), cleared, kCompareOperators[comparison]);
        } else {
            // The constant is compared as a number with every channel of the pixel.
            cv::compare(a.reshape(1), static_cast<double>(value->grey), cleared, kCompareOperators[comparison]);
            // Restoring the channel count lets setTo clear each channel on its own result.
            cleared = cleared.reshape(a.channels());
        }
        if (a.data != out.data) a.copyTo(out);
        out.setTo(0, cleared);
        return 1;
    });
}

}  // namespace
}  // namespace hv

// Defines two exports per use, the second with Constant appended to the name. It expands outside
// the namespace, so the operator must be written with its hv:: prefix.
#define HV_ARITHMETIC_PAIR(name, op)                                                                                   \
    extern "C" int32_t HV_CALL name(TavoImage* destination, const TavoImage* source, const TavoImage* operand) {       \
        return hv::WithImage(op, destination, source, operand);                                                        \
    }                                                                                                                  \
    extern "C" int32_t HV_CALL name##Constant(TavoImage* destination, const TavoImage* source, TavoPixelValue value) { \
        return hv::WithConstant(op, destination, source, value);                                                       \
    }

HV_ARITHMETIC_PAIR(tavoAdd, hv::Op::Add)
HV_ARITHMETIC_PAIR(tavoSubtract, hv::Op::Subtract)
HV_ARITHMETIC_PAIR(tavoMultiply, hv::Op::Multiply)
HV_ARITHMETIC_PAIR(tavoDivide, hv::Op::Divide)
HV_ARITHMETIC_PAIR(tavoModulo, hv::Op::Modulo)
HV_ARITHMETIC_PAIR(tavoAverage, hv::Op::Average)
HV_ARITHMETIC_PAIR(tavoMin, hv::Op::Min)
HV_ARITHMETIC_PAIR(tavoMax, hv::Op::Max)
HV_ARITHMETIC_PAIR(tavoAnd, hv::Op::And)
HV_ARITHMETIC_PAIR(tavoOr, hv::Op::Or)
HV_ARITHMETIC_PAIR(tavoXor, hv::Op::Xor)
HV_ARITHMETIC_PAIR(tavoNand, hv::Op::Nand)
HV_ARITHMETIC_PAIR(tavoNor, hv::Op::Nor)
HV_ARITHMETIC_PAIR(tavoXnor, hv::Op::Xnor)
HV_ARITHMETIC_PAIR(tavoLogicalDifference, hv::Op::LogicalDifference)
#undef HV_ARITHMETIC_PAIR

extern "C" int32_t HV_CALL tavoPrivAbsoluteDifferenceImage(TavoImage* destination, const TavoImage* source,
                                                           const TavoImage* operand) {
    return hv::WithImage(hv::Op::AbsoluteDifference, destination, source, operand);
}

// This pair is written out because the image form's name ends in Image, a pattern the macro does
// not produce.
extern "C" int32_t HV_CALL tavoPrivAbsoluteDifferenceConstant(TavoImage* destination, const TavoImage* source,
                                                              TavoPixelValue value) {
    return hv::WithConstant(hv::Op::AbsoluteDifference, destination, source, value);
}

extern "C" int32_t HV_CALL tavoCompare(TavoImage* destination, const TavoImage* source, const TavoImage* operand,
                                       int32_t comparison) {
    return hv::CompareWith(destination, source, operand, nullptr, comparison);
}

extern "C" int32_t HV_CALL tavoCompareConstant(TavoImage* destination, const TavoImage* source, TavoPixelValue value,
                                               int32_t comparison) {
    // The address of the by-value parameter is enough, since CompareWith uses it only during the
    // call.
    return hv::CompareWith(destination, source, nullptr, &value, comparison);
}

extern "C" int32_t HV_CALL tavoMulDiv(TavoImage* destination, const TavoImage* a, const TavoImage* b, float constant) {
    return hv::Guarded(0, [&] {
        TavoImage& target = hv::ImageArgument(destination);
        const TavoImage& first = hv::ImageArgument(a);
        const TavoImage& second = hv::ImageArgument(b);
        hv::Require(first.type != kTavoImageComplex && hv::IsImageType(first.type), kTavoErrorImageTypeNotSupported);
        hv::RequireSameType(first, second);
        hv::RequireSameSize(first, second);
        hv::PrepareLike(target, first);
        if (first.width == 0 || first.height == 0) return 1;
        const cv::Mat pa = first.View(), pb = second.View();
        cv::Mat out = target.View();
        if (constant == 0.0f) {
            out.setTo(0);  // division by zero gives 0
        } else {
            // The scale is applied before the result is saturated: for U8, 200 * 100 / 100 gives
            // 200, whereas saturating the product first would leave 255 / 100, about 3.
            cv::multiply(pa, pb, out, 1.0 / static_cast<double>(constant));
        }
        return 1;
    });
}

extern "C" int32_t HV_CALL tavoMask(TavoImage* destination, const TavoImage* source, const TavoImage* mask) {
    return hv::Guarded(0, [&] {
        TavoImage& target = hv::ImageArgument(destination);
        const TavoImage& from = hv::ImageArgument(source);
        hv::Require(mask != nullptr, kTavoErrorNoImage);
        const cv::Mat inside = hv::MaskFor(from, mask);
        hv::PrepareLike(target, from);
        if (from.width == 0 || from.height == 0) return 1;
        const cv::Mat in = from.View();
        cv::Mat out = target.View();
        cv::Mat outside;
        // Any nonzero mask value keeps the pixel, so masks of 1 and of 255 act alike.
        cv::compare(inside, 0, outside, cv::CMP_EQ);
        // When working in place the pixels are already there, and only the clearing remains.
        if (in.data != out.data) in.copyTo(out);
        out.setTo(0, outside);
        return 1;
    });
}
