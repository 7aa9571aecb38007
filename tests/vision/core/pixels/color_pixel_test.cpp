// The older colour pixel and line methods: 32-bit colour images only, values as 32-bit integers.
#include "tests/vision/core/vision_fixture.h"

using namespace test;
using namespace vision_test;

namespace {
// Works out to -31080: 31000 plus the low byte of the library code, 0x50 or 80, negated.
constexpr long kTypeNotHandled = -(31000 + 0x50);  // library code 0xBFF60450
constexpr long kInvalidVariantType = -30003;
class ColorPixels : public VisionTest {
  protected:
    // With exceptions off, a refused call returns its negative status, which the tests compare;
    // with them on it would raise instead.
    void SetUp() override { Put(vision.Get(), "ExceptionOnError", false); }
    // Returns 0 when the output stayed empty, so a refused read looks like a black pixel; pass
    // status to tell the two apart.
    long Read(IDispatch* image, long x, long y, long* status = nullptr) {
        Variant value;
        const long result =
            Call(vision.Get(), "GetColorPixelValue", {Variant(image), x, y, Variant::ByRef(&value)}).Long();
        if (status) *status = result;
        return value.Type() == VT_EMPTY ? 0 : value.Long();
    }
};
}  // namespace

TEST_F(ColorPixels, PixelsAndLinesRoundTripInBothColourTypes) {
    // RGB32 values are OLE colours (red in the low byte), HSL32 values pass as they are; the
    // transparent colour is written unresolved.
    const std::vector<double> values = {0xFF, 0xFF00, 0x102030, 0x1000000};
    for (short type : {4, 5}) {
        ComPtr<IDispatch> image = MakeImage(type, 4, 2, std::vector<double>(8, 0));
        // Only row 1 is written here. Row 0 stays zero until SetColorLine fills it below, so the
        // two ways of writing do not cover for each other.
        for (long x = 0; x < 4; ++x)
            EXPECT_EQ(Call(vision.Get(), "SetColorPixelValue", {Variant(image.Get()), x, 1L, Variant(long(values[x]))})
                          .Long(),
                      0);
        for (long x = 0; x < 4; ++x) EXPECT_EQ(Read(image.Get(), x, 1), values[x]) << type;
        // Both end points belong to the line: columns 0 to 3 take four values.
        EXPECT_EQ(Call(vision.Get(), "SetColorLine", {Variant(image.Get()), 0, 0, 3, 0, Array1D(VT_I4, values)}).Long(),
                  0);
        Variant line;
        EXPECT_EQ(Call(vision.Get(), "GetColorLine", {Variant(image.Get()), 0, 0, 3, 0, Variant::ByRef(&line)}).Long(),
                  0);
        EXPECT_EQ(Elements(line), values) << type;
        if (type == 4) {
            // Through the image's own array form the pixels read the same: red is 0xFF.
            std::vector<double> both = values;
            // Row 0 came from the line and row 1 from the single pixels, so the whole image is the
            // four values twice.
            both.insert(both.end(), values.begin(), values.end());
            EXPECT_EQ(Elements(Call(image.Get(), "ImageToArray")), both);
        }
    }
}

TEST_F(ColorPixels, OtherTypesAndNonArraysAreRefused) {
    for (short type : {0, 1, 2, 6}) {
        ComPtr<IDispatch> image = NewImage(type);
        Call(image.Get(), "SetSize", {2, 2});
        long status = 0;
        // The returned 0 says nothing here; only the status shows the refusal.
        Read(image.Get(), 0, 0, &status);
        EXPECT_EQ(status, kTypeNotHandled) << type;
        EXPECT_EQ(Call(vision.Get(), "SetColorPixelValue", {Variant(image.Get()), 0, 0, 5}).Long(), kTypeNotHandled);
        Variant line;
        EXPECT_EQ(Call(vision.Get(), "GetColorLine", {Variant(image.Get()), 0, 0, 1, 0, Variant::ByRef(&line)}).Long(),
                  kTypeNotHandled);
        // A refused GetColorLine leaves its output empty rather than an array.
        EXPECT_EQ(line.Type(), VT_EMPTY);
        EXPECT_EQ(Call(vision.Get(), "SetColorLine", {Variant(image.Get()), 0, 0, 1, 0, Array1D(VT_I4, {1, 2})}).Long(),
                  kTypeNotHandled);
    }
    ComPtr<IDispatch> colour = MakeImage(4, 2, 2, {0, 0, 0, 0});
    // The image type is an accepted one, so it is the value's shape that fails: first a lone
    // number, then an array with two dimensions, though it holds the right count of two values.
    EXPECT_EQ(Call(vision.Get(), "SetColorLine", {Variant(colour.Get()), 0, 0, 1, 0, 7}).Long(), kInvalidVariantType);
    EXPECT_EQ(
        Call(vision.Get(), "SetColorLine", {Variant(colour.Get()), 0, 0, 1, 0, Array2D(VT_I4, 2, 1, {1, 2})}).Long(),
        kInvalidVariantType);
}
