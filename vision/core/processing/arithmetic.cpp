// Pixel-wise arithmetic, logic and comparison: a source image combined with an operand image or a
// constant of the source's pixel type.
#include "hvvision/types.h"
#include "vision/core/binding/vision_library.h"
#include "vision/core/control/method_frame.h"
#include "vision/core/images/array_conversion.h"

namespace {

using ImageFunction = int32_t (*)(TavoImage*, const TavoImage*, const TavoImage*);
using ConstantFunction = int32_t (*)(TavoImage*, const TavoImage*, TavoPixelValue);

// The operand's image when it holds an object, else null.
IDispatch* OperandImage(const VARIANT* operand) {
    // The type test comes first because GetVariantDispatch is asked only for operands that hold an
    // object; both callers here have made the same test already, so null never reaches them.
    return IsVariantDispatch(operand) ? GetVariantDispatch(operand) : nullptr;
}

// A constant as the library takes it for an image of `type`.
TavoPixelValue PixelConstant(Optional operand, int32_t type) {
    // Zeroed before use because each branch fills a single member: hsl for the two colour types,
    // grey for the others.
    TavoPixelValue value = {};
    if (type == kTavoImageRGB32) {
        // A colour constant arrives as an OLE colour, which keeps red in the low byte (pure red is
        // 255), so it must be converted before the library sees it. The result travels in the hsl
        // member even though the image is RGB. An omitted operand starts from colour 0, black.
        const auto color = static_cast<unsigned long>(operand.GetLong(0));
        value.hsl = OleColorToLibrary(color);
    } else if (type == kTavoImageHSL32) {
        // HSL constants are taken as packed already and pass bit for bit: the cast only changes
        // the sign's meaning, so -1 becomes 0xFFFFFFFF.
        value.hsl = static_cast<uint32_t>(operand.GetLong(0));
    } else {
        // All remaining types share a single-precision constant, with 0.0 standing in for an
        // omitted operand.
        value.grey = operand.GetFloat(0.0f);
    }
    return value;
}

// Common path of the two-operand methods. The caller passes a matching pair of library functions,
// and the operand's variant type decides which of them runs: an object selects the image function,
// anything else the constant function. The library's result goes through Finish, where zero stands
// for failure.
long ArithmeticOperation(CTavoVisionCtrl& vision, IDispatch* sourceImage, const VARIANT* operand, IDispatch* destImage,
                         ImageFunction imageFunction, ConstantFunction constantFunction) {
    RkTavoBufferPtr source(sourceImage);
    RkTavoDestBufferPtr dest(destImage);
    const TavoImage* from = source.OpenForReading();
    TavoImage* to = dest.OpenForWriting();
    // The source's type is needed twice: for the check that follows and for choosing how a
    // constant is converted.
    TavoImageInfo info = {};
    if (!tavoGetImageInfo(from, &info)) return vision.Finish(0);
    // Complex images and types numbered above HSL32 are refused before either function runs, so
    // the limit holds for image operands as well as constants. The error must be set by hand here,
    // since no library call has failed and Finish(0) would otherwise have nothing of this kind to
    // report.
    if (info.imageType == kTavoImageComplex || info.imageType > kTavoImageHSL32) {
        tavoSetError(kTavoErrorTypeNotHandled, nullptr);
        return vision.Finish(0);
    }
    // The operand's wrapper is a local of this block, so it outlives both the library call and
    // Finish, and the image stays open while its pixels are read.
    if (IsVariantDispatch(operand)) {
        RkTavoBufferPtr operandImage(OperandImage(operand));
        return vision.Finish(imageFunction(to, from, operandImage.OpenForReading()));
    }
    // Conversion waits until this point because the same number means different things by type:
    // 255 is a colour for an RGB32 source and the grey value 255.0 for a U8 one.
    return vision.Finish(constantFunction(to, from, PixelConstant(Optional(operand), info.imageType)));
}

// The library's functions are bound at their first call, so the methods name their pointers.
template <ImageFunction* F, ConstantFunction* C>
long Arithmetic(CTavoVisionCtrl& vision, IDispatch* sourceImage, const VARIANT* operand, IDispatch* destImage) {
    // The pointers are read on each call, not when the method table is built, so whatever is bound
    // at that moment is used.
    return ArithmeticOperation(vision, sourceImage, operand, destImage, *F, *C);
}

// Negation selects another library function instead of inverting the result afterwards. For U8
// pixels 12 and 10, AND gives 8 and NAND gives 247. The template therefore takes two pairs, and
// each pair must hold the image and constant forms of the same operation.
template <ImageFunction* F, ConstantFunction* C, ImageFunction* NotF, ConstantFunction* NotC>
long Logic(CTavoVisionCtrl& vision, IDispatch* sourceImage, const VARIANT* operand, IDispatch* destImage,
           Optional negate) {
    // An omitted Not counts as FALSE and selects the plain operation.
    if (negate.GetBool(FALSE)) return ArithmeticOperation(vision, sourceImage, operand, destImage, *NotF, *NotC);
    return ArithmeticOperation(vision, sourceImage, operand, destImage, *F, *C);
}

// Both operands must be images here, so there is no variant to examine, and the pixel types are
// left for the library to judge. With a constant of 4, pixels 20 and 30 give 600 / 4 = 150.
long MulDiv(CTavoVisionCtrl& vision, IDispatch* sourceImageA, IDispatch* sourceImageB, IDispatch* destImage,
            Optional constant) {
    RkTavoBufferPtr a(sourceImageA);
    RkTavoBufferPtr b(sourceImageB);
    RkTavoDestBufferPtr dest(destImage);
    const TavoImage* first = a.OpenForReading();
    const TavoImage* second = b.OpenForReading();
    TavoImage* to = dest.OpenForWriting();
    // An omitted constant is handed over as 0.0.
    return vision.Finish(tavoMulDiv(to, first, second, constant.GetFloat(0.0f)));
}

// Takes a mask image only, never a constant, and so calls the library directly without the type
// check of ArithmeticOperation.
long Mask(CTavoVisionCtrl& vision, IDispatch* sourceImage, IDispatch* maskImage, IDispatch* destImage) {
    RkTavoBufferPtr source(sourceImage);
    RkTavoDestBufferPtr dest(destImage);
    RkTavoBufferPtr mask(maskImage);
    const TavoImage* from = source.OpenForReading();
    TavoImage* to = dest.OpenForWriting();
    return vision.Finish(tavoMask(to, from, mask.OpenForReading()));
}

// Operators 0 to 2 have library functions of their own; 3 to 7 are comparisons that share one
// function. kCompareLast must stay equal to the highest value in kCompareOperators.
constexpr short kCompareAverage = 0, kCompareMin = 1, kCompareMax = 2, kCompareClearIfLT = 3, kCompareLast = 7;

// The first three operators take the same route as the Average, Min and Max methods, including its
// refusal of complex sources and its colour conversion. The clearing operators open the images
// themselves, because their library functions take an extra comparison argument and do not fit
// ImageFunction or ConstantFunction.
long Compare(CTavoVisionCtrl& vision, IDispatch* sourceImage, const VARIANT* operand, IDispatch* destImage, short op) {
    // Checked before any image is opened. The code below relies on the range, as it treats every
    // value other than 0, 1 and 2 as a comparison.
    CheckEnumeration(op, 0, kCompareLast);
    if (op == kCompareAverage)
        return ArithmeticOperation(vision, sourceImage, operand, destImage, tavoAverage, tavoAverageConstant);
    if (op == kCompareMin)
        return ArithmeticOperation(vision, sourceImage, operand, destImage, tavoMin, tavoMinConstant);
    if (op == kCompareMax)
        return ArithmeticOperation(vision, sourceImage, operand, destImage, tavoMax, tavoMaxConstant);
    // The library numbers its comparisons from 0, so the offset is removed: rktavoClearIfLT (3)
    // becomes 0, rktavoClearIfEQ (5) becomes 2 and rktavoClearIfGT (7) becomes 4. The order of the
    // enumeration must therefore follow the library's.
    const int32_t comparison = op - kCompareClearIfLT;
    RkTavoBufferPtr source(sourceImage);
    RkTavoDestBufferPtr dest(destImage);
    const TavoImage* from = source.OpenForReading();
    TavoImage* to = dest.OpenForWriting();
    if (IsVariantDispatch(operand)) {
        RkTavoBufferPtr operandImage(OperandImage(operand));
        return vision.Finish(tavoCompare(to, from, operandImage.OpenForReading(), comparison));
    }
    // The constant is read as a float for every source type here, without PixelConstant and
    // without asking for the image's type.
    TavoPixelValue value = {};
    value.grey = Optional(operand).GetFloat(0.0f);
    return vision.Finish(tavoCompareConstant(to, from, value, comparison));
}

// Parameter names follow the order of the C++ arguments after the control. Operand carries no type
// because it may be an object or a number.
constexpr const char* kOperandParams = "SourceImage As RkTavoImage, Operand, DestImage As RkTavoImage";
// The brackets mark Not as optional, matching the Optional argument of Logic.
constexpr const char* kLogicParams = "SourceImage As RkTavoImage, Operand, DestImage As RkTavoImage, [Not]";

// These values reach Compare unchanged, so they must agree with its constants and with the
// subtraction that yields the comparison code.
const automation::Enumeration kCompareOperators("RkTavoCompareOperators",
                                                {
                                                    {"rktavoAverage", 0, "Average."},
                                                    {"rktavoMin", 1, "Minimum."},
                                                    {"rktavoMax", 2, "Maximum."},
                                                    {"rktavoClearIfLT", 3, "Clear if less than."},
                                                    {"rktavoClearIfLTEQ", 4, "Clear if less than or equal to."},
                                                    {"rktavoClearIfEQ", 5, "Clear if equal."},
                                                    {"rktavoClearIfGTEQ", 6, "Clear if greater than or equal to."},
                                                    {"rktavoClearIfGT", 7, "Clear if greater than."},
                                                },
                                                "Operators of the Compare method.");

// Average, Min and Max bind the same function pairs that Compare uses for operators 0, 1 and 2, so
// a change to one route should be made to the other.
const automation::MemberContribution kArithmeticMethods(
    kVisionControlName,
    {
        automation::Method(3, "Subtract", &Arithmetic<&tavoSubtract, &tavoSubtractConstant>, kOperandParams,
                           "Subtracts an image or a constant from an image."),
        automation::Method(4, "Add", &Arithmetic<&tavoAdd, &tavoAddConstant>, kOperandParams,
                           "Adds an image or a constant to an image."),
        automation::Method(5, "Multiply", &Arithmetic<&tavoMultiply, &tavoMultiplyConstant>, kOperandParams,
                           "Multiplies an image by an image or a constant."),
        automation::Method(6, "Divide", &Arithmetic<&tavoDivide, &tavoDivideConstant>, kOperandParams,
                           "Divides an image by an image or a constant."),
        automation::Method(7, "Modulo", &Arithmetic<&tavoModulo, &tavoModuloConstant>, kOperandParams,
                           "Gives the remainder of dividing an image by an image or a constant."),
        automation::Method(8, "MulDiv", &MulDiv,
                           "SourceImageA As RkTavoImage, SourceImageB As RkTavoImage, DestImage As RkTavoImage, "
                           "[Constant]",
                           "Multiplies two images and divides the product by a constant."),
        automation::Method(9, "And", &Logic<&tavoAnd, &tavoAndConstant, &tavoNand, &tavoNandConstant>, kLogicParams,
                           "Combines an image with an image or a constant by a bitwise AND (NAND with Not)."),
        automation::Method(10, "Or", &Logic<&tavoOr, &tavoOrConstant, &tavoNor, &tavoNorConstant>, kLogicParams,
                           "Combines an image with an image or a constant by a bitwise OR (NOR with Not)."),
        automation::Method(11, "Xor", &Logic<&tavoXor, &tavoXorConstant, &tavoXnor, &tavoXnorConstant>, kLogicParams,
                           "Combines an image with an image or a constant by a bitwise XOR (XNOR with Not)."),
        automation::Method(12, "Mask", &Mask,
                           "SourceImage As RkTavoImage, MaskImage As RkTavoImage, DestImage As RkTavoImage",
                           "Keeps the pixels of an image inside a mask and clears the others."),
        automation::Method(13, "Compare", &Compare,
                           "SourceImage As RkTavoImage, Operand, DestImage As RkTavoImage, "
                           "Operator As RkTavoCompareOperators",
                           "Compares an image with an image or a constant."),
        automation::Method(14, "LogDiff", &Arithmetic<&tavoLogicalDifference, &tavoLogicalDifferenceConstant>,
                           kOperandParams, "Gives the logical difference of an image and an image or a constant."),
        automation::Method(227, "AbsoluteDifference",
                           &Arithmetic<&tavoPrivAbsoluteDifferenceImage, &tavoPrivAbsoluteDifferenceConstant>,
                           kOperandParams, "Gives the absolute difference of an image and an image or a constant."),
        automation::Method(160, "Average", &Arithmetic<&tavoAverage, &tavoAverageConstant>, kOperandParams,
                           "Averages an image with an image or a constant."),
        automation::Method(167, "Min", &Arithmetic<&tavoMin, &tavoMinConstant>, kOperandParams,
                           "Keeps the smaller of the pixels of an image and an image or a constant."),
        automation::Method(168, "Max", &Arithmetic<&tavoMax, &tavoMaxConstant>, kOperandParams,
                           "Keeps the larger of the pixels of an image and an image or a constant."),
    });

}  // namespace
