// Arithmetic, logic and comparison through the module: small pictures worked out by hand, over the
// image types each method takes, and the laws that tie the methods together.
#include "tests/vision/core/vision_fixture.h"

using namespace test;
using namespace vision_test;

namespace {
class Arithmetic : public VisionTest {
  protected:
    // The pixels that `method` writes for a 2 x 2 source of `type` and the operand (an image or a
    // constant), with any further arguments after the destination.
    std::vector<double> Run(const char* method, short type, const std::vector<double>& values, const Variant& operand,
                            std::vector<Variant> more = {}) {
        // Source and destination are held in local pointers so that both live through the call.
        // The destination has no size of its own and must take the source's, or the pixels read
        // back would not match.
        ComPtr<IDispatch> source = MakeImage(type, 2, 2, values);
        ComPtr<IDispatch> dest = NewImage(type);
        std::vector<Variant> arguments = {Variant(source.Get()), operand, Variant(dest.Get())};
        arguments.insert(arguments.end(), more.begin(), more.end());
        // A failed call does not stop the test; the method name in the message says which case
        // went wrong.
        EXPECT_EQ(Call(vision.Get(), method, arguments).Long(), 0) << method;
        return Elements(Call(dest.Get(), "ImageToArray"));
    }
    // The image is stored in the fixture as well as returned in a variant, so it stays alive until
    // the test ends, whatever the variant does with its pointer.
    Variant Image(short type, const std::vector<double>& values) {
        images.push_back(MakeImage(type, 2, 2, values));
        return Variant(images.back().Get());
    }
    std::vector<ComPtr<IDispatch>> images;
};
}  // namespace

TEST_F(Arithmetic, EachMethodGivesTheHandWorkedPixels) {
    struct Case {
        const char* method;
        short type;
        std::vector<double> values;
        bool imageOperand;
        std::vector<double> operand;  // pixels of the operand image, or the constant first
        // Arguments after the destination: true inverts the result of And, Or and Xor, and a short
        // chooses the operator of Compare.
        std::vector<Variant> more;
        std::vector<double> expected;
    };
    // Type 0 results are limited to 0 to 255: 250 + 10 gives 255 and 5 - 9 gives 0. Dividing by a
    // zero pixel gives 0, as for 7 / 0. Modulo keeps the sign of the dividend, so -7 by 4 is -3.
    // LogDiff clears the operand's bits: 0xF0 without 0x3C is 0xC0. An inverted Xor on signed
    // pixels gives 5 ^ 6 = 3, then -4. Compare operators 3 to 7 set a pixel to 0 where the
    // comparison holds and keep it elsewhere.
    const Case cases[] = {
        {"Add", 0, {10, 250, 0, 5}, true, {20, 10, 0, 5}, {}, {30, 255, 0, 10}},
        {"Add", 2, {1.5, -2, 0, 4}, false, {0.25}, {}, {1.75, -1.75, 0.25, 4.25}},
        {"Subtract", 1, {-5, 100, 0, 32767}, false, {10}, {}, {-15, 90, -10, 32757}},
        {"Subtract", 0, {10, 5, 0, 255}, true, {3, 9, 0, 255}, {}, {7, 0, 0, 0}},
        {"Multiply", 2, {1.5, -2, 0, 4}, false, {2}, {}, {3, -4, 0, 8}},
        {"Multiply", 0, {10, 100, 0, 3}, true, {2, 3, 9, 1}, {}, {20, 255, 0, 3}},
        {"Divide", 0, {10, 8, 0, 254}, false, {2}, {}, {5, 4, 0, 127}},
        {"Divide", 1, {-12, 9, 7, 0}, true, {3, 3, 0, 5}, {}, {-4, 3, 0, 0}},
        {"Modulo", 1, {7, -7, 9, 0}, false, {4}, {}, {3, -3, 1, 0}},
        {"And", 0, {0xF0, 0xFF, 0x0F, 0}, false, {0x3C}, {}, {0x30, 0x3C, 0x0C, 0}},
        {"And", 0, {0xF0, 0xFF, 0x0F, 0}, false, {0x3C}, {Variant(true)}, {0xCF, 0xC3, 0xF3, 0xFF}},
        {"Or", 0, {0xF0, 0x01, 0x0F, 0}, true, {0x0F, 0x02, 0x0F, 0}, {}, {0xFF, 0x03, 0x0F, 0}},
        {"Or", 0, {0xF0, 0x01, 0x0F, 0}, true, {0x0F, 0x02, 0x0F, 0}, {Variant(true)}, {0x00, 0xFC, 0xF0, 0xFF}},
        {"Xor", 1, {5, -1, 0, 3}, false, {6}, {}, {3, -7, 6, 5}},
        {"Xor", 1, {5, -1, 0, 3}, false, {6}, {Variant(true)}, {-4, 6, -7, -6}},
        {"LogDiff", 0, {0xFF, 0x0F, 0xF0, 0}, false, {0x3C}, {}, {0xC3, 0x03, 0xC0, 0}},
        {"AbsoluteDifference", 0, {3, 10, 0, 255}, true, {10, 3, 0, 0}, {}, {7, 7, 0, 255}},
        {"Average", 0, {10, 12, 0, 254}, false, {2}, {}, {6, 7, 1, 128}},
        {"Min", 1, {-5, 3, 7, 0}, true, {2, 2, 2, 2}, {}, {-5, 2, 2, 0}},
        {"Max", 2, {-5, 3, 7, 0.5}, false, {1}, {}, {1, 3, 7, 1}},
        {"Compare", 0, {3, 5, 7, 0}, false, {5}, {Variant(short{3})}, {0, 5, 7, 0}},            // clear if <
        {"Compare", 0, {3, 5, 7, 0}, false, {5}, {Variant(short{4})}, {0, 0, 7, 0}},            // <=
        {"Compare", 1, {3, 5, 7, 0}, true, {3, 3, 9, 1}, {Variant(short{5})}, {0, 5, 7, 0}},    // ==
        {"Compare", 2, {3, 5, 7, 0}, false, {5}, {Variant(short{6})}, {3, 0, 0, 0}},            // >=
        {"Compare", 0, {3, 5, 7, 0}, false, {5}, {Variant(short{7})}, {3, 5, 0, 0}},            // >
        {"Compare", 0, {10, 12, 0, 254}, false, {2}, {Variant(short{0})}, {6, 7, 1, 128}},      // as Average
        {"Compare", 0, {10, 12, 0, 254}, false, {11}, {Variant(short{1})}, {10, 11, 0, 11}},    // as Min
        {"Compare", 0, {10, 12, 0, 254}, false, {11}, {Variant(short{2})}, {11, 12, 11, 254}},  // as Max
    };
    for (const Case& c : cases) {
        // A constant case uses only the first number of its operand list; an image case uses all
        // four as pixels.
        const Variant operand = c.imageOperand ? Image(c.type, c.operand) : Variant(c.operand[0]);
        EXPECT_EQ(Run(c.method, c.type, c.values, operand, c.more), c.expected) << c.method << " type " << c.type;
    }
}

TEST_F(Arithmetic, ColourConstantsAreOleColours) {
    // 255 is pure red as an OLE colour; the transparent colour reaches the library unchanged.
    ComPtr<IDispatch> black = MakeImage(4, 2, 1, {0, 0x102030});
    ComPtr<IDispatch> dest = NewImage(4);
    // 0x102030 with 0xFF set in the low byte is 0x1020FF. Had the constant been taken with blue in
    // the low byte, the result would read 0xFF2030.
    EXPECT_EQ(Call(vision.Get(), "Or", {Variant(black.Get()), 255, Variant(dest.Get())}).Long(), 0);
    EXPECT_EQ(Elements(Call(dest.Get(), "ImageToArray")), (std::vector<double>{0xFF, 0x1020FF}));
    // Only the green byte passes the constant: 0x102030 & 0xFF00 = 0x2000.
    EXPECT_EQ(Call(vision.Get(), "And", {Variant(black.Get()), 0xFF00, Variant(dest.Get())}).Long(), 0);
    EXPECT_EQ(Elements(Call(dest.Get(), "ImageToArray")), (std::vector<double>{0, 0x2000}));
}

TEST_F(Arithmetic, LawsHoldOverTypes) {
    // The largest value plus 7 is 107, so nothing reaches the limit of type 0. A limited sum could
    // not be undone by subtracting.
    const std::vector<double> values = {1, 20, 30, 100};
    for (short type : {0, 1, 2}) {
        // Adding then subtracting a constant restores the image.
        ComPtr<IDispatch> image = MakeImage(type, 2, 2, values);
        ComPtr<IDispatch> sum = NewImage(type);
        EXPECT_EQ(Call(vision.Get(), "Add", {Variant(image.Get()), 7, Variant(sum.Get())}).Long(), 0);
        // The sum is source and destination at once, which also tests subtracting in place.
        EXPECT_EQ(Call(vision.Get(), "Subtract", {Variant(sum.Get()), 7, Variant(sum.Get())}).Long(), 0);
        EXPECT_EQ(Elements(Call(sum.Get(), "ImageToArray")), values) << type;
        // In place equals out of place; an operand passed by reference is an image operand.
        Variant byRef = Variant(image.Get());
        // Run builds its source from the same values as the referenced image, so the product is
        // each pixel's square.
        const std::vector<double> outOfPlace = Run("Multiply", type, values, Variant::ByRef(&byRef));
        // In type 0, 20 * 20 = 400 already goes over and becomes 255. The other two types hold
        // even 100 * 100 = 10000.
        const std::vector<double> squares =
            type == 0 ? std::vector<double>{1, 255, 255, 255} : std::vector<double>{1, 400, 900, 10000};
        EXPECT_EQ(outOfPlace, squares) << type;
        // One image is source, operand and destination, so each pixel must be read from both
        // inputs before it is overwritten. This destroys the original values and has to come last
        // in the loop.
        EXPECT_EQ(
            Call(vision.Get(), "Multiply", {Variant(image.Get()), Variant(image.Get()), Variant(image.Get())}).Long(),
            0);
        EXPECT_EQ(Elements(Call(image.Get(), "ImageToArray")), outOfPlace) << type;
    }
}

TEST_F(Arithmetic, MulDivAndMask) {
    ComPtr<IDispatch> a = MakeImage(0, 2, 2, {2, 4, 100, 0});
    ComPtr<IDispatch> b = MakeImage(0, 2, 2, {3, 5, 100, 9});
    ComPtr<IDispatch> dest = NewImage();
    // The product is divided by the constant and only then limited: 2 * 3 / 2 = 3, 4 * 5 / 2 = 10,
    // and 100 * 100 / 2 = 5000 becomes 255. Limiting the product first would give 127 for the
    // third pixel.
    EXPECT_EQ(Call(vision.Get(), "MulDiv", {Variant(a.Get()), Variant(b.Get()), Variant(dest.Get()), 2}).Long(), 0);
    EXPECT_EQ(Elements(Call(dest.Get(), "ImageToArray")), (std::vector<double>{3, 10, 255, 0}));
    // Without the constant the library receives 0, which gives 0.
    EXPECT_EQ(Call(vision.Get(), "MulDiv", {Variant(a.Get()), Variant(b.Get()), Variant(dest.Get())}).Long(), 0);
    EXPECT_EQ(Elements(Call(dest.Get(), "ImageToArray")), (std::vector<double>{0, 0, 0, 0}));
    ComPtr<IDispatch> mask = MakeImage(0, 2, 2, {0, 1, 0, 255});
    // A pixel is kept where the mask is not zero, and a mask value of 1 is enough: the 4 survives
    // while the 2 and the 100 are cleared.
    EXPECT_EQ(Call(vision.Get(), "Mask", {Variant(a.Get()), Variant(mask.Get()), Variant(dest.Get())}).Long(), 0);
    EXPECT_EQ(Elements(Call(dest.Get(), "ImageToArray")), (std::vector<double>{0, 4, 0, 0}));
}

TEST_F(Arithmetic, RefusalsAndArgumentErrors) {
    // This fixture has no SetUp that does this, so the test itself asks for status values instead
    // of raised errors.
    Put(vision.Get(), "ExceptionOnError", false);
    // U16 and RGBU64 sources are refused, with an image operand too.
    for (short type : {6, 7}) {
        ComPtr<IDispatch> source = NewImage(type);
        // The image gets a real size, so the refusal is about its type and not about missing
        // pixels.
        Call(source.Get(), "SetSize", {2, 2});
        ComPtr<IDispatch> dest = NewImage(type);
        for (const char* method : {"Add", "And", "Average"}) {
            EXPECT_EQ(Call(vision.Get(), method, {Variant(source.Get()), 1, Variant(dest.Get())}).Long(), -31080);
            EXPECT_EQ(
                Call(vision.Get(), method, {Variant(source.Get()), Variant(source.Get()), Variant(dest.Get())}).Long(),
                -31080)
                << method << " " << type;
        }
    }
    ComPtr<IDispatch> image = MakeImage(0, 2, 2, {1, 2, 3, 4});
    // Valid operators run from 0 to 7; these are the nearest values on either side.
    for (short op : {short{8}, short{-1}}) {
        // The destination is an empty variant, which is no image. The enumeration error still
        // wins, which shows the order of the checks.
        const CallResult r = Try(vision.Get(), "Compare", {Variant(image.Get()), 1, Variant(), Variant(op)});
        EXPECT_EQ(r.scode, static_cast<SCODE>(0x800A017C)) << op;  // before any image is opened
        EXPECT_EQ(r.helpContext, 8005u);
    }
    // The operand is an object but not an image, and this raises even with exceptions off.
    const CallResult noImage =
        Try(vision.Get(), "Add", {Variant(image.Get()), Variant(vision.Get()), Variant(image.Get())});
    EXPECT_EQ(noImage.scode, static_cast<SCODE>(0x800A0005));
    EXPECT_EQ(noImage.description, "Invalid Image object.");
    // Text that does not convert fails with a type mismatch: "five" is not a number here, and
    // "maybe" below is not a Boolean.
    EXPECT_EQ(Try(vision.Get(), "Add", {Variant(image.Get()), "five", Variant(image.Get())}).hr, DISP_E_TYPEMISMATCH);
    EXPECT_EQ(Try(vision.Get(), "Xor", {Variant(image.Get()), 1, Variant(image.Get()), "maybe"}).hr,
              DISP_E_TYPEMISMATCH);
    // The same image was the destination of the refused calls, so its unchanged pixels show that
    // nothing was written before the arguments were checked.
    EXPECT_EQ(Elements(Call(image.Get(), "ImageToArray")), (std::vector<double>{1, 2, 3, 4}));
}
