// Arithmetic, logic, comparison and masking, on pictures whose results are worked out by hand.
#include <cmath>
#include <complex>
#include <string>

#include "tests/libraries/hvvision/pictures.h"

namespace {

using Arithmetic = LibraryTest;

using ImageFunction = int32_t(HV_CALL*)(TavoImage*, const TavoImage*, const TavoImage*);
using ConstantFunction = int32_t(HV_CALL*)(TavoImage*, const TavoImage*, TavoPixelValue);

// One operator in its two forms. Tests loop over these so that the same checks run on each
// operator, and the name identifies the failing one in the output.
struct Case {
    const char* name;
    // Destination first, then the source and the operand. The tests take a return of 1 as success
    // and 0 as a refusal whose reason TakeError gives.
    ImageFunction image;
    // The operand travels by value, and the field that counts depends on the pixel type: the tests
    // fill it through Grey, Word or the complex member.
    ConstantFunction constant;
};

// Every operator of the kernel, with both forms.
std::vector<Case> AllOperators() {
    // The order matters to two tests: one matches this list by index with its table of results,
    // the other takes index 9, "and", as the first of the logic operators. An operator inserted
    // before "and" has to move that index too.
    return {{"add", tavoAdd, tavoAddConstant},
            {"subtract", tavoSubtract, tavoSubtractConstant},
            {"multiply", tavoMultiply, tavoMultiplyConstant},
            {"divide", tavoDivide, tavoDivideConstant},
            {"modulo", tavoModulo, tavoModuloConstant},
            {"average", tavoAverage, tavoAverageConstant},
            {"min", tavoMin, tavoMinConstant},
            {"max", tavoMax, tavoMaxConstant},
            {"absolute difference", tavoPrivAbsoluteDifferenceImage, tavoPrivAbsoluteDifferenceConstant},
            {"and", tavoAnd, tavoAndConstant},
            {"or", tavoOr, tavoOrConstant},
            {"xor", tavoXor, tavoXorConstant},
            {"nand", tavoNand, tavoNandConstant},
            {"nor", tavoNor, tavoNorConstant},
            {"xnor", tavoXnor, tavoXnorConstant},
            {"logical difference", tavoLogicalDifference, tavoLogicalDifferenceConstant}};
}

TEST_F(Arithmetic, EachOperatorGivesTheHandWorkedPixelsOnU8WithSaturationAndDivisionByZero) {
    // a and b, and for each operator a (op) b pixel by pixel.
    const std::vector<double> a = {200, 5, 7, 12, 255, 0}, b = {100, 10, 0, 5, 255, 3};
    struct Expected {
        const char* name;
        std::vector<double> values;
    };
    // One row per operator, in the order of AllOperators, because the loop below picks rows by
    // index. Sums and products above 255 stop at 255 (200 + 100, 200 * 100), and differences below
    // 0 stop at 0 (5 - 10).
    const Expected expected[] = {
        {"add", {255, 15, 7, 17, 255, 3}},
        {"subtract", {100, 0, 7, 7, 0, 0}},
        {"multiply", {255, 50, 0, 60, 255, 0}},
        {"divide", {2, 0, 0, 2, 1, 0}},  // 5 / 10 rounds to 0 (nearest, halves to even), 7 / 0 is 0
        {"modulo", {0, 5, 0, 2, 0, 0}},
        {"average", {150, 8, 4, 8, 255, 2}},  // halves to even: 7.5 -> 8, 3.5 -> 4, 8.5 -> 8, 1.5 -> 2
        {"min", {100, 5, 0, 5, 255, 0}},
        {"max", {200, 10, 7, 12, 255, 3}},
        {"absolute difference", {100, 5, 7, 7, 0, 3}},
        {"and", {200 & 100, 5 & 10, 0, 12 & 5, 255, 0}},
        {"or", {200 | 100, 5 | 10, 7, 12 | 5, 255, 3}},
        {"xor", {200 ^ 100, 5 ^ 10, 7, 12 ^ 5, 0, 3}},
        {"nand", {255 - (200 & 100), 255 - (5 & 10), 255, 255 - (12 & 5), 0, 255}},
        {"nor", {255 - (200 | 100), 255 - (5 | 10), 255 - 7, 255 - (12 | 5), 0, 255 - 3}},
        {"xnor", {255 - (200 ^ 100), 255 - (5 ^ 10), 255 - 7, 255 - (12 ^ 5), 255, 255 - 3}},
        {"logical difference", {200 & ~100, 5 & ~10, 7, 12 & ~5, 0, 0}},
    };
    const auto operators = AllOperators();
    for (std::size_t k = 0; k < operators.size(); ++k) {
        // Stops at the first row out of step, before pixels are compared with another operator's
        // results.
        ASSERT_STREQ(operators[k].name, expected[k].name);
        ScopedImage first(kTavoImageU8), second(kTavoImageU8), out(kTavoImageU8);
        FillGrey(first, 3, 2, a);
        FillGrey(second, 3, 2, b);
        ASSERT_EQ(operators[k].image(out, first, second), 1) << operators[k].name;
        EXPECT_EQ(ReadGrey(out), expected[k].values) << operators[k].name;
    }
}

TEST_F(Arithmetic, ConstantsActLikeAnImageOfThatValueForEveryOperatorAndIntegerType) {
    const int32_t types[] = {kTavoImageU8, kTavoImageI16, kTavoImageU16};
    // Nothing above 255, so the same pixels fit all three types.
    const std::vector<double> a = {0, 1, 7, 100, 200, 255};
    for (int32_t type : types) {
        for (const Case& op : AllOperators()) {
            // 0 covers division and modulo by zero. 90 makes the types part ways: 200 + 90
            // saturates to 255 on U8 but stays 290 on the 16-bit types.
            for (double constant : {0.0, 3.0, 90.0}) {
                ScopedImage first(type), filled(type), byImage(type), byConstant(type);
                FillGrey(first, 3, 2, a);
                // The image form acts as the reference here, so no results are listed. The filled
                // image must match the size of the first, 3 by 2, hence six values.
                FillGrey(filled, 3, 2, std::vector<double>(6, constant));
                ASSERT_EQ(op.image(byImage, first, filled), 1);
                ASSERT_EQ(op.constant(byConstant, first, Grey(static_cast<float>(constant))), 1);
                EXPECT_EQ(ReadGrey(byConstant), ReadGrey(byImage))
                    << op.name << " type " << type << " constant " << constant;
            }
        }
    }
}

TEST_F(Arithmetic, SixteenBitAndFloatPixelsSaturateOrKeepTheirRange) {
    ScopedImage a(kTavoImageI16), b(kTavoImageI16), out(kTavoImageI16);
    // Chosen to pass the I16 limits in both calls below: 32000 + 1000 gives 33000, held at 32767,
    // and with the operands swapped 1000 - (-32000) does the same.
    FillGrey(a, 4, 1, {32000, -32000, -5, 9});
    FillGrey(b, 4, 1, {1000, 1000, 3, -4});
    ASSERT_EQ(tavoAdd(out, a, b), 1);
    EXPECT_EQ(ReadGrey(out), (std::vector<double>{32767, -31000, -2, 5}));
    ASSERT_EQ(tavoSubtract(out, b, a), 1);
    EXPECT_EQ(ReadGrey(out), (std::vector<double>{-31000, 32767, 8, -13}));
    ASSERT_EQ(tavoModulo(out, a, b), 1);  // the remainder has the dividend's sign
    EXPECT_EQ(ReadGrey(out), (std::vector<double>{0, -0, -2, 1}));

    ScopedImage f(kTavoImageSGL), g(kTavoImageSGL), h(kTavoImageSGL);
    FillGrey(f, 3, 1, {1.5, -2, 6});
    // The quotients are exact in binary floating point (1.5 / 0.5 = 3, 6 / -4 = -1.5), so the
    // results can be compared without a tolerance.
    FillGrey(g, 3, 1, {0.5, 0, -4});
    ASSERT_EQ(tavoDivide(h, f, g), 1);
    EXPECT_EQ(ReadGrey(h), (std::vector<double>{3, 0, -1.5}));  // -2 / 0 is 0
    ASSERT_EQ(tavoMultiplyConstant(h, f, Grey(-2)), 1);
    EXPECT_EQ(ReadGrey(h), (std::vector<double>{-3, 4, -12}));
    // A zero constant gives 0 at every pixel and still reports success, like the zero pixel in the
    // image form.
    ASSERT_EQ(tavoDivideConstant(h, f, Grey(0)), 1);
    EXPECT_EQ(ReadGrey(h), (std::vector<double>{0, 0, 0}));
}

TEST_F(Arithmetic, ColourPixelsAreWorkedByteByByte) {
    ScopedImage rgb(kTavoImageRGB32), out(kTavoImageRGB32);
    const std::vector<uint32_t> pixels = {0x00102030, 0x00FFFFF0};
    Fill(rgb.image, 2, 1, pixels);
    // Each byte saturates by itself with no carry into its neighbour: in the second pixel F0 + 20
    // would be 110 and becomes FF, while in the first 30 + 20 is simply 50.
    ASSERT_EQ(tavoAddConstant(out, rgb, Word(0x00010220)), 1);
    EXPECT_EQ(Read<uint32_t>(out), (std::vector<uint32_t>{0x00112250, 0x00FFFFFF}));
    ASSERT_EQ(tavoAndConstant(out, rgb, Word(0x00FF00FF)), 1);
    EXPECT_EQ(Read<uint32_t>(out), (std::vector<uint32_t>{0x00100030, 0x00FF00F0}));
    ScopedImage hsl(kTavoImageHSL32);
    Fill(hsl.image, 2, 1, pixels);
    // The maximum of an image with itself is that image, so any changed word shows. The
    // destination was created as RGB32, yet HSL32 sources must be accepted.
    ASSERT_EQ(tavoMax(out, hsl, hsl), 1);
    EXPECT_EQ(Read<uint32_t>(out), pixels);
}

TEST_F(Arithmetic, ComplexImagesAddMultiplyAndDivideAsComplexNumbers) {
    using C = std::complex<float>;
    ScopedImage a(kTavoImageComplex), b(kTavoImageComplex), out(kTavoImageComplex);
    // Worked for the second pixel: (3 - i)(2 + 2i) = 6 + 6i - 2i + 2 = 8 + 4i.
    Fill(a.image, 3, 1, std::vector<C>{{1, 2}, {3, -1}, {0, 0}});
    Fill(b.image, 3, 1, std::vector<C>{{0, 1}, {2, 2}, {5, 5}});
    ASSERT_EQ(tavoMultiply(out, a, b), 1);
    EXPECT_EQ(Read<C>(out), (std::vector<C>{{-2, 1}, {8, 4}, {0, 0}}));
    // Dividing the product by b gives a back.
    ASSERT_EQ(tavoDivide(out, out, b), 1);
    // Exact equality is possible because these quotients come out whole: (8 + 4i) / (2 + 2i) = (24
    // - 8i) / 8 = 3 - i.
    EXPECT_EQ(Read<C>(out), Read<C>(a));
    TavoPixelValue value{};
    value.complex = {1, 1};
    ASSERT_EQ(tavoSubtractConstant(out, a, value), 1);
    EXPECT_EQ(Read<C>(out), (std::vector<C>{{0, 1}, {2, -2}, {-1, -1}}));
    // Complex numbers have no natural order, so the minimum is refused.
    EXPECT_EQ(tavoMin(out, a, b), 0);
    EXPECT_EQ(TakeError(), kTavoErrorImageTypeNotSupported);
}

TEST_F(Arithmetic, InPlaceEqualsOutOfPlaceWhicheverImageIsTheDestination) {
    const auto operators = AllOperators();
    // Index of "and" in AllOperators; every entry from there on is a logic operator.
    const std::size_t firstLogic = 9;
    for (int32_t type : kGreyTypes) {
        for (std::size_t k = 0; k < operators.size(); ++k) {
            const Case& op = operators[k];
            if (type == kTavoImageSGL && k >= firstLogic) continue;  // logic needs integer pixels
            const std::vector<double> a = {3, 9, 40, 0}, b = {2, 9, 6, 4};
            ScopedImage first(type), second(type), apart(type);
            FillGrey(first, 2, 2, a);
            FillGrey(second, 2, 2, b);
            // The reference result, computed while both sources are still intact.
            ASSERT_EQ(op.image(apart, first, second), 1) << op.name;
            ASSERT_EQ(op.image(first, first, second), 1) << op.name;  // the source as destination
            EXPECT_EQ(ReadGrey(first), ReadGrey(apart)) << op.name << " type " << type;
            // The call above overwrote the first image, so it is refilled. The second has only
            // been read so far.
            FillGrey(first, 2, 2, a);
            // Order-sensitive operators matter most here: 3 - 2 must give 1 although the result
            // replaces the 2.
            ASSERT_EQ(op.image(second, first, second), 1) << op.name;  // the operand as destination
            EXPECT_EQ(ReadGrey(second), ReadGrey(apart)) << op.name << " type " << type;
        }
    }
}

TEST_F(Arithmetic, OperandsOfAnotherTypeOrSizeAndUnsuitableTypesAreRefused) {
    ScopedImage u8(kTavoImageU8), i16(kTavoImageI16), small(kTavoImageU8), out(kTavoImageU8), sgl(kTavoImageSGL);
    FillGrey(u8, 2, 2, {1, 2, 3, 4});
    FillGrey(i16, 2, 2, {1, 2, 3, 4});
    FillGrey(small, 1, 2, {1, 2});
    FillGrey(sgl, 1, 1, {1});
    EXPECT_EQ(tavoAdd(out, u8, i16), 0);
    EXPECT_EQ(TakeError(), kTavoErrorImageTypesIncompatible);
    // Same type as the source, so only the size can be the reason for the refusal.
    EXPECT_EQ(tavoAdd(out, u8, small), 0);
    EXPECT_EQ(TakeError(), kTavoErrorImageSizesDiffer);
    // The same image twice, so types and sizes agree and only the float pixels are at fault.
    EXPECT_EQ(tavoXor(out, sgl, sgl), 0);
    EXPECT_EQ(TakeError(), kTavoErrorImageTypeNotSupported);
    EXPECT_EQ(tavoAdd(out, u8, nullptr), 0);
    EXPECT_EQ(TakeError(), kTavoErrorNoImage);
    // The failed calls left the destination as it was (empty).
    EXPECT_EQ(SizeOf(out), 0);
}

TEST_F(Arithmetic, CompareClearsThePixelsForWhichTheComparisonHolds) {
    const std::vector<double> a = {1, 5, 9}, b = {5, 5, 5};
    // Indexed by operator code. Going by the cleared pixels, 0 to 4 test less, less or equal,
    // equal, greater or equal, and greater. Pixels for which the test fails keep the first image's
    // value.
    const std::vector<double> expected[] = {{0, 5, 9}, {0, 0, 9}, {1, 0, 9}, {1, 0, 0}, {1, 5, 0}};
    for (int32_t type : kGreyTypes) {
        for (int32_t op = 0; op < 5; ++op) {
            ScopedImage first(type), second(type), out(type);
            FillGrey(first, 3, 1, a);
            FillGrey(second, 3, 1, b);
            ASSERT_EQ(tavoCompare(out, first, second, op), 1);
            EXPECT_EQ(ReadGrey(out), expected[op]) << "type " << type << " operator " << op;
            // Runs in place and overwrites the first image, so it has to follow the image form.
            ASSERT_EQ(tavoCompareConstant(first, first, Grey(5), op), 1);
            EXPECT_EQ(ReadGrey(first), expected[op]) << "type " << type << " operator " << op;
        }
    }
    ScopedImage image(kTavoImageU8);
    FillGrey(image, 1, 1, {1});
    // The codes end at 4, so 5 is the first invalid one.
    EXPECT_EQ(tavoCompareConstant(image, image, Grey(1), 5), 0);
    EXPECT_EQ(TakeError(), kTavoErrorInvalidParameter);
}

TEST_F(Arithmetic, MaskKeepsThePixelsInsideAndMulDivScalesTheProduct) {
    ScopedImage a(kTavoImageI16), b(kTavoImageI16), mask(kTavoImageU8), out(kTavoImageI16);
    FillGrey(a, 3, 1, {10, -20, 30});
    FillGrey(b, 3, 1, {3, 3, 2000});
    // Any nonzero mask pixel counts as inside: 1 and 255 both keep theirs.
    FillGrey(mask, 3, 1, {1, 0, 255});
    ASSERT_EQ(tavoMask(out, a, mask), 1);
    EXPECT_EQ(ReadGrey(out), (std::vector<double>{10, 0, 30}));
    // Computes a * b / 4. The last product, 30 * 2000 = 60000, exceeds I16 although the result
    // 15000 fits, so it must not be saturated before the division.
    ASSERT_EQ(tavoMulDiv(out, a, b, 4), 1);
    EXPECT_EQ(ReadGrey(out), (std::vector<double>{8, -15, 15000}));  // 7.5 and -15 round to nearest even
    // A zero divisor gives zeros and success, not an error.
    ASSERT_EQ(tavoMulDiv(out, a, b, 0), 1);
    EXPECT_EQ(ReadGrey(out), (std::vector<double>{0, 0, 0}));
    // A mask moved by its offset covers the pixels it lands on.
    ScopedImage shifted(kTavoImageU8);
    FillGrey(shifted, 1, 1, {1});
    // The single mask pixel now lies over x = 2, so only the 30 survives. Pixels the mask does not
    // reach become 0.
    ASSERT_EQ(tavoSetMaskOffset(shifted, tavoMakePoint(2, 0)), 1);
    ASSERT_EQ(tavoMask(out, a, shifted), 1);
    EXPECT_EQ(ReadGrey(out), (std::vector<double>{0, 0, 30}));
    // The I16 image stands in as a mask to show that only U8 masks are accepted.
    EXPECT_EQ(tavoMask(out, a, a), 0);
    EXPECT_EQ(TakeError(), kTavoErrorU8Expected);
}

}  // namespace
