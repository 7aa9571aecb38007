// Complex images through the module: planes to and from arrays and images, complex arithmetic and
// the frequency filters, on small pictures worked out by hand.
#include <cmath>

#include "tests/vision/core/vision_fixture.h"

using namespace test;
using namespace vision_test;

namespace {
// Runs the complex-image calls of the vision object on small pictures and compares the results
// with hand-worked numbers. The fixture goes both ways through the module: MakeComplex builds an
// image with known real and imaginary planes by way of SetPlane, and Plane reads one back as a
// flat list, row after row. Refusals are read in two ways, chosen by ExceptionOnError: when it is
// false the call returns a negative code, when it is true the error is raised and Try captures its
// scode.
class Complex : public VisionTest {
  protected:
    // A complex image of width x height whose real and imaginary planes hold the values.
    ComPtr<IDispatch> MakeComplex(long width, long height, const std::vector<double>& real,
                                  const std::vector<double>& imaginary) {
        // The transform of an all-zero picture serves only to give the new image its size and
        // complex type. The size must be right before the planes are set, since
        // ArrayToComplexPlane refuses an array of another shape.
        ComPtr<IDispatch> zeros = MakeImage(2, width, height, std::vector<double>(width * height, 0.0));
        ComPtr<IDispatch> image = NewImage(3);
        EXPECT_EQ(Call(vision.Get(), "FFT", {Variant(zeros.Get()), Variant(image.Get())}).Long(), 0);
        SetPlane(image.Get(), width, height, real, 0);
        SetPlane(image.Get(), width, height, imaginary, 1);
        return image;
    }
    // Source and destination are the same image, so the plane that is not named keeps its values.
    // MakeComplex depends on this when it sets plane 0 and then plane 1.
    void SetPlane(IDispatch* image, long width, long height, const std::vector<double>& values, short plane) {
        EXPECT_EQ(Call(vision.Get(), "ArrayToComplexPlane",
                       {Variant(image), Variant(image), Array2D(VT_R4, width, height, values), Variant(plane)})
                      .Long(),
                  0);
    }
    // Plane 0 is the real part, 1 the imaginary part and 2 the magnitude. The plane passes through
    // an image of type 2, which keeps negative and fractional values such as -3 and 0.5. The two
    // size pointers may be left out.
    std::vector<double> Plane(IDispatch* image, short plane, long* columns = nullptr, long* rows = nullptr) {
        ComPtr<IDispatch> dest = NewImage(2);
        EXPECT_EQ(
            Call(vision.Get(), "ExtractComplexPlane", {Variant(image), Variant(dest.Get()), Variant(plane)}).Long(), 0);
        return Elements(Call(dest.Get(), "ImageToArray"), columns, rows);
    }
};
// Raised for a plane number outside the enumeration, such as 4 or -1 below.
constexpr SCODE kNotInEnumeration = static_cast<SCODE>(0x800A017C);
}  // namespace

TEST_F(Complex, ArraysBecomePlanesRowAfterRowOnANonSquareImage) {
    // 1 2 3    3 4 0
    // 4 5 6    4 3 0
    for (VARTYPE element : {VT_R4, VT_R8, VT_I4, VT_I2, VT_UI1}) {
        ComPtr<IDispatch> image = MakeComplex(3, 2, {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0});
        EXPECT_EQ(Call(vision.Get(), "ArrayToComplexPlane",
                       {Variant(image.Get()), Variant(image.Get()), Array2D(element, 3, 2, {1, 2, 3, 4, 5, 6}),
                        Variant(short{0})})
                      .Long(),
                  0);
        // Writing the imaginary plane after the real one also lets the check of plane 0 show that
        // the earlier values survive.
        SetPlane(image.Get(), 3, 2, {3, 4, 0, 4, 3, 0}, 1);
        long columns = 0, rows = 0;
        EXPECT_EQ(Plane(image.Get(), 0, &columns, &rows), (std::vector<double>{1, 2, 3, 4, 5, 6})) << element;
        EXPECT_EQ(columns, 3);
        EXPECT_EQ(rows, 2);
        EXPECT_EQ(Plane(image.Get(), 1), (std::vector<double>{3, 4, 0, 4, 3, 0})) << element;
        // The first pixel is 1 + 3i, so its magnitude is the root of 1 + 9; the third is 3 + 0i,
        // which gives 3.
        const std::vector<double> magnitude = Plane(image.Get(), 2);
        EXPECT_NEAR(magnitude[0], std::sqrt(10.0), 1e-5);
        EXPECT_NEAR(magnitude[2], 3, 1e-5);
    }
}

TEST_F(Complex, AnArrayOfAnotherShapeIsTheOwnInvalidVariantError) {
    ComPtr<IDispatch> image = MakeComplex(3, 2, {1, 2, 3, 4, 5, 6}, {0, 0, 0, 0, 0, 0});
    // The first array has the six elements the image needs but with its sides swapped, so a check
    // of the element count alone would accept it. The value 9 occurs nowhere in the image, so even
    // a partial write would show in the plane comparison after the loop.
    const Variant wrong[] = {Array2D(VT_R4, 2, 3, {9, 9, 9, 9, 9, 9}), Array1D(VT_R4, {9, 9, 9, 9, 9, 9}),
                             Variant(9.0)};
    for (const Variant& array : wrong) {
        Put(vision.Get(), "ExceptionOnError", Variant(false));
        EXPECT_EQ(Call(vision.Get(), "ArrayToComplexPlane",
                       {Variant(image.Get()), Variant(image.Get()), array, Variant(short{0})})
                      .Long(),
                  -30003);
        // The same refusal is now raised: the low word of the scode, 0x7533, is 30003, the
        // returned code without its sign. Leaving the property true also matters to the Try calls
        // after the loop, which expect raised errors.
        Put(vision.Get(), "ExceptionOnError", Variant(true));
        EXPECT_EQ(Try(vision.Get(), "ArrayToComplexPlane",
                      {Variant(image.Get()), Variant(image.Get()), array, Variant(short{0})})
                      .scode,
                  static_cast<SCODE>(0x800A7533));
    }
    EXPECT_EQ(Plane(image.Get(), 0), (std::vector<double>{1, 2, 3, 4, 5, 6}));
    // The plane is checked before the images in ExtractComplexPlane and ReplaceComplexPlane.
    for (const char* method : {"ExtractComplexPlane", "ReplaceComplexPlane"}) {
        // The destination is null as well as the plane being wrong, so getting the enumeration
        // error shows which check comes first.
        EXPECT_EQ(Try(vision.Get(), method,
                      {Variant(image.Get()), Variant(static_cast<IDispatch*>(nullptr)), Variant(short{4})})
                      .scode,
                  kNotInEnumeration)
            << method;
    }
    // The array fits the image here, which leaves the plane number as the only reason to refuse.
    EXPECT_EQ(
        Try(vision.Get(), "ArrayToComplexPlane",
            {Variant(image.Get()), Variant(image.Get()), Array2D(VT_R4, 3, 2, {1, 2, 3, 4, 5, 6}), Variant(short{-1})})
            .scode,
        kNotInEnumeration);
}

TEST_F(Complex, ReplaceComplexPlaneChangesTheDestinationOnly) {
    ComPtr<IDispatch> image = MakeComplex(2, 1, {1, 2}, {3, 4});
    ComPtr<IDispatch> plane = MakeImage(0, 2, 1, {7, 8});
    EXPECT_EQ(Call(vision.Get(), "ReplaceComplexPlane", {Variant(plane.Get()), Variant(image.Get()), Variant(short{1})})
                  .Long(),
              0);
    EXPECT_EQ(Plane(image.Get(), 0), (std::vector<double>{1, 2}));
    EXPECT_EQ(Plane(image.Get(), 1), (std::vector<double>{7, 8}));
    EXPECT_EQ(Elements(Call(plane.Get(), "ImageToArray")), (std::vector<double>{7, 8}));
}

TEST_F(Complex, ArithmeticWithAConstantOrAnImage) {
    // (1 + 3i), (2 + 4i)
    struct Case {
        const char* method;
        // The constant's real part, then optionally its imaginary part, which counts as 0 when
        // omitted: adding 2 alone leaves the imaginary values at 3 and 4.
        std::vector<Variant> operand;
        std::vector<double> real, imaginary;
    };
    // For the first pixel, (1 + 3i) times i is -3 + 1i, and (1 + 3i) / 2 is 0.5 + 1.5i. All
    // results are exact in binary floating point, so they can be compared for equality.
    const Case cases[] = {
        {"CxAdd", {Variant(2)}, {3, 4}, {3, 4}},
        {"CxAdd", {Variant(2), Variant(-1)}, {3, 4}, {2, 3}},
        {"CxSubtract", {Variant(1), Variant(1)}, {0, 1}, {2, 3}},
        {"CxMultiply", {Variant(0), Variant(1)}, {-3, -4}, {1, 2}},  // times i
        {"CxDivide", {Variant(2)}, {0.5, 1}, {1.5, 2}},
    };
    for (const Case& c : cases) {
        ComPtr<IDispatch> image = MakeComplex(2, 1, {1, 2}, {3, 4});
        ComPtr<IDispatch> dest = NewImage(3);
        std::vector<Variant> arguments = {Variant(image.Get()), Variant(dest.Get())};
        arguments.insert(arguments.end(), c.operand.begin(), c.operand.end());
        EXPECT_EQ(Call(vision.Get(), c.method, arguments).Long(), 0) << c.method;
        EXPECT_EQ(Plane(dest.Get(), 0), c.real) << c.method;
        EXPECT_EQ(Plane(dest.Get(), 1), c.imaginary) << c.method;
    }
    // With an image the imaginary argument is not read; in place equals out of place.
    ComPtr<IDispatch> a = MakeComplex(2, 1, {1, 2}, {3, 4});
    ComPtr<IDispatch> b = MakeComplex(2, 1, {10, 20}, {30, 40});
    // The last argument is text that is no number, so an attempt to convert it would make the call
    // fail. The sums are 1 + 10 and 2 + 20 for the real plane, 3 + 30 and 4 + 40 for the imaginary
    // one.
    EXPECT_EQ(
        Call(vision.Get(), "CxAdd", {Variant(a.Get()), Variant(a.Get()), Variant(b.Get()), Variant("not read")}).Long(),
        0);
    EXPECT_EQ(Plane(a.Get(), 0), (std::vector<double>{11, 22}));
    EXPECT_EQ(Plane(a.Get(), 1), (std::vector<double>{33, 44}));
    // A source that is not complex is refused, also with an image operand.
    ComPtr<IDispatch> grey = MakeImage(2, 2, 1, {1, 2});
    // With raising off, the refusal comes back as a return value. The grey image has the same 2 x
    // 1 size as the operand b, so a size mismatch cannot be the cause.
    Put(vision.Get(), "ExceptionOnError", Variant(false));
    for (const char* method : {"CxAdd", "CxSubtract", "CxMultiply", "CxDivide"}) {
        EXPECT_EQ(Call(vision.Get(), method, {Variant(grey.Get()), Variant(grey.Get()), Variant(1)}).Long(), -31763)
            << method;
        EXPECT_EQ(Call(vision.Get(), method, {Variant(grey.Get()), Variant(grey.Get()), Variant(b.Get())}).Long(),
                  -31763)
            << method;
    }
}

TEST_F(Complex, FrequencyFiltersKeepOrRemoveTheZeroFrequency) {
    // A flat picture has only the zero frequency: 2 x 8 pixels of 1 give 16 there.
    struct Case {
        const char* method;
        std::vector<Variant> more;
        double zero;
    };
    // Leaving out the flag acts like false and keeps the zero frequency, while true removes it. In
    // the last row a third argument of 0 makes CxTruncate remove nothing, so 16 stays although the
    // flag is true.
    const Case cases[] = {
        {"CxAttenuate", {}, 16},
        {"CxAttenuate", {Variant(false)}, 16},
        {"CxAttenuate", {Variant(true)}, 0},
        {"CxTruncate", {}, 16},
        {"CxTruncate", {Variant(true)}, 0},
        {"CxTruncate", {Variant(true), Variant(0.0f)}, 16},
    };
    for (short type : {short{0}, short{1}, short{2}}) {
        for (const Case& c : cases) {
            ComPtr<IDispatch> flat = MakeImage(type, 8, 2, std::vector<double>(16, 1.0));
            // The filters below work in place, so each case needs a spectrum of its own.
            ComPtr<IDispatch> spectrum = NewImage(3);
            EXPECT_EQ(Call(vision.Get(), "FFT", {Variant(flat.Get()), Variant(spectrum.Get())}).Long(), 0);
            std::vector<Variant> arguments = {Variant(spectrum.Get()), Variant(spectrum.Get())};
            arguments.insert(arguments.end(), c.more.begin(), c.more.end());
            EXPECT_EQ(Call(vision.Get(), c.method, arguments).Long(), 0) << c.method;
            // The zero frequency is the first element of the array, not the centre one.
            const std::vector<double> real = Plane(spectrum.Get(), 0);
            EXPECT_NEAR(real[0], c.zero, 1e-4) << c.method << " " << c.more.size() << " type " << type;
            for (size_t i = 1; i < real.size(); ++i) EXPECT_NEAR(real[i], 0, 1e-4) << c.method;
        }
    }
}

TEST_F(Complex, ComplexPlaneToArrayHasTheColumnsFirstAndRestoresThroughArrayToComplexPlane) {
    // The imaginary plane is the negated real plane, so a mix-up of the two would show in every
    // element.
    ComPtr<IDispatch> image = MakeComplex(3, 2, {1, 2, 3, 4, 5, 6}, {-1, -2, -3, -4, -5, -6});
    ComPtr<IDispatch> copy = MakeComplex(3, 2, {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0});
    for (const char* method : {"ComplexPlaneToArray", "_ComplexPlaneToArray_NET"}) {
        for (short plane : {short{0}, short{1}}) {
            Variant array;
            EXPECT_EQ(Call(vision.Get(), method, {Variant(image.Get()), Variant::ByRef(&array), Variant(plane)}).Long(),
                      0);
            long columns = 0, rows = 0;
            EXPECT_EQ(Elements(array, &columns, &rows), Plane(image.Get(), plane)) << method;
            EXPECT_EQ(columns, 3) << method;
            EXPECT_EQ(rows, 2) << method;
            EXPECT_EQ(Call(vision.Get(), "ArrayToComplexPlane",
                           {Variant(copy.Get()), Variant(copy.Get()), array, Variant(plane)})
                          .Long(),
                      0);
            EXPECT_EQ(Plane(copy.Get(), plane), Plane(image.Get(), plane)) << method;
        }
        // A rectangle (rounded) selects a part: columns 1 and 2 of the second row.
        ComPtr<IDispatch> part = Create("RkTavoRectangle");
        // The left edge 0.6 rounds to column 1; cutting it to 0 would select 4 and 5 instead of 5
        // and 6.
        Call(part.Get(), "Initialize", {0.6f, 1.0f, 2.0f, 1.0f});
        Variant array;
        EXPECT_EQ(Call(vision.Get(), method,
                       {Variant(image.Get()), Variant::ByRef(&array), Variant(short{0}), Variant(part.Get())})
                      .Long(),
                  0);
        EXPECT_EQ(Elements(array), (std::vector<double>{5, 6})) << method;
    }
    // A failed read leaves the array empty, or null for the second form.
    ComPtr<IDispatch> grey = MakeImage(0, 2, 2, {1, 2, 3, 4});
    // The failing call has to return normally here, so that what it left in the array can be
    // examined.
    Put(vision.Get(), "ExceptionOnError", Variant(false));
    const std::pair<const char*, VARTYPE> forms[] = {{"ComplexPlaneToArray", VT_EMPTY},
                                                     {"_ComplexPlaneToArray_NET", VT_NULL}};
    for (const auto& [method, left] : forms) {
        // Starting from the number 1 shows that the call itself cleared the variable, since a
        // default Variant is empty already.
        Variant array(1);
        EXPECT_NE(Call(vision.Get(), method, {Variant(grey.Get()), Variant::ByRef(&array), Variant(short{0})}).Long(),
                  0);
        EXPECT_EQ(array.Get()->vt, left) << method;
    }
}
