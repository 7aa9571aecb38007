// Lookups, casts, copies and one-image transforms through the module: hand-worked pictures and the
// laws that tie the methods together (an inverse restores, separating and combining restores, ...).
#include "tests/vision/core/vision_fixture.h"

using namespace test;
using namespace vision_test;

namespace {
class Conversion : public VisionTest {
  protected:
    // Flattens the image's own ImageToArray result row by row into doubles, so one plain list of
    // expected numbers serves every pixel type.
    std::vector<double> Pixels(IDispatch* image) { return Elements(Call(image, "ImageToArray")); }
    // The module's methods answer 0 on success. The method name goes into the failure message
    // because callers loop over several methods.
    void Expect0(const char* method, std::vector<Variant> arguments) {
        EXPECT_EQ(Call(vision.Get(), method, arguments).Long(), 0) << method;
    }
};
}  // namespace

// A table replaces values from 0 up to its own length, and a pixel beyond it keeps its value: with
// {5, 6}, 0 becomes 5, 1 becomes 6, and 2 and 255 stay.
TEST_F(Conversion, ShortTablesArePaddedWithIdentity) {
    struct Case {
        const char* method;
        short sourceType;
        std::vector<double> values;
        // A Variant, because the rows pass a one- or two-dimensional array, a bare number or, for
        // Cast, the destination type in this position.
        Variant table;
        std::vector<Variant> more;  // after the table
        std::vector<double> expected;
    };
    // The second row shows that a real entry is cut, not rounded, in an integer image: 9.7 gives
    // 9. The 2 x 2 table is read as one run of four, so 3 finds 13 and 4 is already past the end.
    // The 300-entry table pins the boundary: 299 is replaced, 300 is not.
    const Case cases[] = {
        {"UserLookup", 0, {0, 1, 2, 255}, Array1D(VT_I2, {5, 6}), {}, {5, 6, 2, 255}},
        {"UserLookup", 1, {0, -1, 300, 1}, Array1D(VT_R8, {9.7, 8}), {}, {9, -1, 300, 8}},
        {"UserLookup", 0, {0, 1, 2, 3}, Variant(7), {}, {7, 1, 2, 3}},  // one value is a one-entry table
        {"UserLookup", 0, {0, 3, 4, 9}, Array2D(VT_I2, 2, 2, {10, 11, 12, 13}), {}, {10, 13, 4, 9}},
        {"Cast",
         1,
         {0, 299, 300, 1000},
         Variant(short{2}),
         {Array1D(VT_R4, std::vector<double>(300, -1))},
         {-1, -1, 300, 1000}},
        {"ConvertByLookup", 0, {0, 1, 2, 255}, Array1D(VT_R4, {0.5}), {}, {0.5, 1, 2, 255}},
        {"Cast", 0, {0, 1, 2, 255}, Variant(short{2}), {Array1D(VT_R4, {0.5})}, {0.5, 1, 2, 255}},
        // A signed image's padding gives each negative pixel its own value back.
        {"Cast", 1, {0, -5, -32768, 32767}, Variant(short{2}), {Array1D(VT_R4, {0.5})}, {0.5, -5, -32768, 32767}},
        {"ConvertByLookup", 1, {0, -5, -32768, 32767}, Array1D(VT_R4, {0.5}), {}, {0.5, -5, -32768, 32767}},
        {"UserLookup", 1, {0, -5, -32768, 32767}, Array1D(VT_I2, {7}), {}, {7, -5, -32768, 32767}},
        {"Cast", 7, {0, 5, 40000, 65535}, Variant(short{2}), {Array1D(VT_R4, {0.5})}, {0.5, 5, 40000, 65535}},
    };
    for (const Case& c : cases) {
        ComPtr<IDispatch> source = MakeImage(c.sourceType, 2, 2, c.values);
        // The destination starts with the source's type. The rows expecting 0.5 from Cast and
        // ConvertByLookup therefore also prove that the call changes it to a type that holds
        // fractions.
        ComPtr<IDispatch> dest = NewImage(c.sourceType);
        std::vector<Variant> arguments = {Variant(source.Get()), Variant(dest.Get()), c.table};
        // Cast takes its lookup table after the type, so its table travels in `more`, while the
        // lookup methods have theirs in `table` already.
        arguments.insert(arguments.end(), c.more.begin(), c.more.end());
        Expect0(c.method, arguments);
        EXPECT_EQ(Pixels(dest.Get()), c.expected) << c.method;
    }
}

TEST_F(Conversion, LookupsHonourTheMaskAndTheOperatorRange) {
    ComPtr<IDispatch> source = MakeImage(0, 2, 2, {1, 2, 3, 4});
    ComPtr<IDispatch> mask = MakeImage(0, 2, 2, {0, 1, 1, 0});
    ComPtr<IDispatch> dest = NewImage();
    Expect0("UserLookup",
            {Variant(source.Get()), Variant(dest.Get()), Array1D(VT_I2, {0, 10, 20, 30, 40}), Variant(mask.Get())});
    // Where the mask is 0 the source pixel is copied, so 1 and 4 arrive although the destination
    // was new; 2 and 3 go through the table to 20 and 30.
    EXPECT_EQ(Pixels(dest.Get()), (std::vector<double>{1, 20, 30, 4}));
    // The first 1 is a valid one-entry table. The second stands in the mask's place, and a number
    // there is refused, not ignored.
    EXPECT_EQ(Try(vision.Get(), "UserLookup", {Variant(source.Get()), Variant(dest.Get()), 1, 1}).description,
              "Invalid Image object.");
    for (short op : {short{7}, short{-1}}) {
        const CallResult r = Try(vision.Get(), "MathLookup", {Variant(source.Get()), Variant(dest.Get()), Variant(op)});
        EXPECT_EQ(r.scode, static_cast<SCODE>(0x800A017C)) << op;
    }
    // Operator 0 passes with the same two images, so the refusals above came from the operator and
    // not from the images.
    Expect0("MathLookup", {Variant(source.Get()), Variant(dest.Get()), Variant(short{0})});
}

// The values lie within 0 to 255, which each intermediate type holds exactly, so the way there and
// back may lose nothing.
TEST_F(Conversion, CastsRoundTripOverTypes) {
    const std::vector<double> values = {0, 7, 100, 255};
    for (short type : {1, 2, 7}) {
        ComPtr<IDispatch> source = MakeImage(0, 2, 2, values);
        ComPtr<IDispatch> middle = NewImage();
        ComPtr<IDispatch> back = NewImage();
        Expect0("Cast", {Variant(source.Get()), Variant(middle.Get()), Variant(type)});
        // The middle image was made without naming a type; the cast has to set it.
        EXPECT_EQ(Get(middle.Get(), "Type").Long(), type);
        Expect0("Cast", {Variant(middle.Get()), Variant(back.Get()), Variant(short{0})});
        EXPECT_EQ(Pixels(back.Get()), values) << type;
    }
    // Shifting: 16-bit values become 8-bit ones, saturated.
    ComPtr<IDispatch> wide = MakeImage(1, 2, 2, {256, 512, 1024, 4});
    ComPtr<IDispatch> narrow = NewImage();
    // Missing skips the lookup table to reach the shift. Two bits divide by 4: 256 gives 64, 512
    // gives 128, 4 gives 1, and 1024 gives 256, which is held at 255.
    Expect0("Cast", {Variant(wide.Get()), Variant(narrow.Get()), Variant(short{0}), Variant::Missing(), 2});
    EXPECT_EQ(Pixels(narrow.Get()), (std::vector<double>{64, 128, 255, 1}));
    // Three bits divide by 8, so 1024 now fits as 128 and 4 drops to 0.
    Expect0("Shift16To8", {Variant(wide.Get()), Variant(narrow.Get()), Variant(short{3})});
    EXPECT_EQ(Pixels(narrow.Get()), (std::vector<double>{32, 64, 128, 0}));
    const CallResult bad = Try(vision.Get(), "Cast", {Variant(wide.Get()), Variant(narrow.Get()), Variant(short{8})});
    EXPECT_EQ(bad.scode, static_cast<SCODE>(0x800A017C));
    EXPECT_EQ(bad.helpContext, 8005u);
}

// Each type has its own inverse, and each undoes itself: 8-bit is 255 - v, signed 16-bit is -1 -
// v, and single is -v. The signed form maps 32767 to -32768 without overflow, which plain negation
// could not undo at that end.
TEST_F(Conversion, InverseTwiceRestores) {
    struct Case {
        short type;
        std::vector<double> values, inverse;
    };
    const Case cases[] = {
        {0, {0, 1, 200, 255}, {255, 254, 55, 0}},
        {1, {0, -1, 300, 32767}, {-1, 0, -301, -32768}},
        {2, {0.5, -2, 3, 0}, {-0.5, 2, -3, 0}},
    };
    for (const Case& c : cases) {
        ComPtr<IDispatch> image = MakeImage(c.type, 2, 2, c.values);
        ComPtr<IDispatch> dest = NewImage(c.type);
        Expect0("Inverse", {Variant(image.Get()), Variant(dest.Get())});
        EXPECT_EQ(Pixels(dest.Get()), c.inverse) << c.type;
        // Source and destination are the same image here, so the second inverse also tests that
        // the method can overwrite its own input.
        Expect0("Inverse", {Variant(dest.Get()), Variant(dest.Get())});  // in place
        EXPECT_EQ(Pixels(dest.Get()), c.values) << c.type;
    }
    ComPtr<IDispatch> image = MakeImage(0, 2, 2, {0, 1, 2, 3});
    ComPtr<IDispatch> mask = MakeImage(0, 2, 2, {1, 0, 0, 1});
    ComPtr<IDispatch> dest = NewImage();
    Expect0("Inverse", {Variant(image.Get()), Variant(dest.Get()), Variant(mask.Get())});
    // Only the first and last pixels are under the mask: 255 - 0 and 255 - 3. The middle two are
    // copied from the source.
    EXPECT_EQ(Pixels(dest.Get()), (std::vector<double>{255, 1, 2, 252}));
}

TEST_F(Conversion, CopiesAndInterlacing) {
    ComPtr<IDispatch> small = MakeImage(1, 2, 1, {-3, 9});
    ComPtr<IDispatch> copy = NewImage(1);
    Expect0("Copy", {Variant(small.Get()), Variant(copy.Get())});
    EXPECT_EQ(Pixels(copy.Get()), Pixels(small.Get()));
    ComPtr<IDispatch> large = MakeImage(1, 4, 3, std::vector<double>(12, 0));
    // The numbers are column 1 and row 2 of the target, so the first pixel lands at index 2 * 4 +
    // 1 = 9. The rest of the larger image must stay as it was.
    Expect0("ImageToImage", {Variant(small.Get()), Variant(large.Get()), 1, 2});
    EXPECT_EQ(Pixels(large.Get()), (std::vector<double>{0, 0, 0, 0, 0, 0, 0, 0, 0, -3, 9, 0}));

    ComPtr<IDispatch> frame = MakeImage(0, 2, 4, {1, 2, 3, 4, 5, 6, 7, 8});
    ComPtr<IDispatch> odd = NewImage(), even = NewImage(), joined = NewImage();
    // Rows count from 0, so rows 0 and 2 are the even field, yet the odd image comes first in the
    // argument list. InterlaceCombine takes them in the same order.
    Expect0("InterlaceSeparate", {Variant(frame.Get()), Variant(odd.Get()), Variant(even.Get())});
    EXPECT_EQ(Pixels(even.Get()), (std::vector<double>{1, 2, 5, 6}));
    EXPECT_EQ(Pixels(odd.Get()), (std::vector<double>{3, 4, 7, 8}));
    Expect0("InterlaceCombine", {Variant(odd.Get()), Variant(even.Get()), Variant(joined.Get())});
    EXPECT_EQ(Pixels(joined.Get()), Pixels(frame.Get()));
    ComPtr<IDispatch> evenOnly = NewImage();
    // An omitted output is skipped, but a number in its place, as in the last call, is an error.
    Expect0("InterlaceSeparate", {Variant(frame.Get()), Variant::Missing(), Variant(evenOnly.Get())});
    EXPECT_EQ(Pixels(evenOnly.Get()), (std::vector<double>{1, 2, 5, 6}));
    EXPECT_EQ(Try(vision.Get(), "InterlaceSeparate", {Variant(frame.Get()), 1}).description, "Invalid Image object.");
}

TEST_F(Conversion, OneImageTransforms) {
    // A spectrum and back restores the picture; conjugating twice restores the spectrum.
    const std::vector<double> values = {1, 2, 3, 4, 5, 6, 7, 8};
    ComPtr<IDispatch> picture = MakeImage(2, 4, 2, values);
    ComPtr<IDispatch> spectrum = NewImage(3), conjugate = NewImage(3), back = NewImage(2);
    Expect0("FFT", {Variant(picture.Get()), Variant(spectrum.Get())});
    Expect0("CxConjugate", {Variant(spectrum.Get()), Variant(conjugate.Get())});
    // Both steps are applied an even number of times, partly in place, so they must cancel. A
    // single conjugation would bring the picture back mirrored.
    Expect0("CxConjugate", {Variant(conjugate.Get()), Variant(conjugate.Get())});
    Expect0("CxFlipFrequency", {Variant(conjugate.Get()), Variant(conjugate.Get())});
    Expect0("CxFlipFrequency", {Variant(conjugate.Get()), Variant(conjugate.Get())});
    Expect0("InverseFFT", {Variant(conjugate.Get()), Variant(back.Get())});
    const std::vector<double> restored = Pixels(back.Get());
    ASSERT_EQ(restored.size(), values.size());
    // The transforms work in floating point, so the result is compared within a tolerance and not
    // exactly.
    for (size_t i = 0; i < values.size(); ++i) EXPECT_NEAR(restored[i], values[i], 1e-4) << i;

    ComPtr<IDispatch> blob = MakeImage(0, 5, 1, {0, 1, 1, 1, 0});
    ComPtr<IDispatch> distance = NewImage();
    Expect0("Danielsson", {Variant(blob.Get()), Variant(distance.Get())});
    // Each pixel gets its distance to the nearest 0: the middle one is two steps from either end.
    EXPECT_EQ(Pixels(distance.Get()), (std::vector<double>{0, 1, 2, 1, 0}));
    ComPtr<IDispatch> labels = MakeImage(0, 4, 1, {2, 0, 0, 3});
    ComPtr<IDispatch> zones = NewImage();
    Expect0("Segmentation", {Variant(labels.Get()), Variant(zones.Get())});
    // Each 0 takes the label nearest to it: column 1 is next to the 2, column 2 next to the 3.
    EXPECT_EQ(Pixels(zones.Get()), (std::vector<double>{2, 2, 3, 3}));
    ComPtr<IDispatch> hollow = MakeImage(0, 3, 3, {1, 1, 1, 1, 0, 1, 1, 1, 1});
    ComPtr<IDispatch> hull = NewImage();
    Expect0("Convex", {Variant(hollow.Get()), Variant(hull.Get())});
    EXPECT_EQ(Pixels(hull.Get()), std::vector<double>(9, 1));

    // A failure comes back as the module's number when exceptions are off, and raises otherwise.
    ComPtr<IDispatch> colour = MakeImage(4, 2, 2, {0, 0, 0, 0});
    // FFT does not take a colour image. This call must come before exceptions are switched off, as
    // it relies on the error being raised.
    EXPECT_NE(Try(vision.Get(), "FFT", {Variant(colour.Get()), Variant(spectrum.Get())}).scode, 0);
    Put(vision.Get(), "ExceptionOnError", false);
    EXPECT_LT(Call(vision.Get(), "FFT", {Variant(colour.Get()), Variant(spectrum.Get())}).Long(), 0);
    // An argument that is no image raises even with exceptions off; the switch only governs
    // failures like the one above.
    EXPECT_EQ(Try(vision.Get(), "FFT", {Variant(colour.Get()), Variant()}).description, "Invalid Image object.");
}
