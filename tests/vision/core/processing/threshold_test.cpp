// Threshold end to end: arrays in, the library's threshold, arrays out, for every type it takes.
#include <cmath>

#include "tests/vision/core/vision_fixture.h"

using namespace test;
using namespace vision_test;

namespace {
// Puts arrays through the module's threshold and compares what comes back with Truth, a plain
// model of the same rule. The tests cover the grey types, arguments left out or converted, and a
// call whose source is also its destination.
class Threshold : public VisionTest {};

// What a threshold must give: values from minimum to maximum become newValue (or stay), others 0.
std::vector<double> Truth(const std::vector<double>& values, double minimum, double maximum, bool replace,
                          double newValue) {
    std::vector<double> result;
    // Both limits are inclusive. With a minimum above the maximum no value fits, and the result is
    // all zeros.
    for (double v : values) result.push_back(v >= minimum && v <= maximum ? (replace ? newValue : v) : 0);
    return result;
}
}  // namespace

TEST_F(Threshold, EveryGreyTypeGivesTheRightPixels) {
    struct Case {
        short type;
        VARTYPE element;
        std::vector<double> values;
        double minimum, maximum, newValue;
    };
    // Values lie on the limits and beyond them. For the first row, 50 to 200 with new value 7
    // gives 0 7 7 7 7 0. The floats are exactly representable, so they can be compared without a
    // tolerance.
    const Case cases[] = {
        {0, VT_UI1, {0, 50, 127, 128, 200, 255}, 50, 200, 7},
        {1, VT_I2, {-32768, -100, -1, 0, 300, 32767}, -100, 300, -9},
        {7, VT_I4, {0, 1000, 40000, 65535, 65534, 2}, 1000, 65534, 60000},
        {2, VT_R4, {-1.5, 0.25, 3.75, 100.5, 1e6, -1e6}, 0.25, 100.5, 0.5},
    };
    for (const Case& c : cases) {
        for (bool replace : {true, false}) {
            ComPtr<IDispatch> source = MakeImage(c.type, 3, 2, c.values);
            // Made without a type; the Type check at the end of the loop shows that it takes the
            // source's.
            ComPtr<IDispatch> dest = NewImage();
            EXPECT_EQ(Call(vision.Get(), "Threshold",
                           {Variant(source.Get()), Variant(dest.Get()), c.minimum, c.maximum, replace, c.newValue})
                          .Long(),
                      0);
            long columns = 0, rows = 0;
            const Variant pixels = Call(dest.Get(), "ImageToArray");
            // Checked on the raw variant, because Elements turns the pixels into doubles and the
            // element type would be lost.
            EXPECT_EQ(ElementType(pixels), c.element) << c.type;
            EXPECT_EQ(Elements(pixels, &columns, &rows), Truth(c.values, c.minimum, c.maximum, replace, c.newValue))
                << "type " << c.type << " replace " << replace;
            EXPECT_EQ(columns, 3);
            EXPECT_EQ(rows, 2);
            EXPECT_EQ(Get(dest.Get(), "Type").Long(), c.type);
        }
    }
}

TEST_F(Threshold, OptionalArgumentsTakeDefaultsOnlyWhenLeftOut) {
    const std::vector<double> values = {0, 11, 12, 127, 128, 255};
    ComPtr<IDispatch> source = MakeImage(0, 6, 1, values);
    ComPtr<IDispatch> dest = NewImage();
    // Appends the optional arguments to the two images. Each run writes into the same destination.
    auto run = [&](std::vector<Variant> optional) {
        std::vector<Variant> arguments = {Variant(source.Get()), Variant(dest.Get())};
        arguments.insert(arguments.end(), optional.begin(), optional.end());
        EXPECT_EQ(Call(vision.Get(), "Threshold", arguments).Long(), 0);
        return Elements(Call(dest.Get(), "ImageToArray"));
    };
    EXPECT_EQ(run({}), Truth(values, 128, 255, true, 1));
    EXPECT_EQ(run({Variant()}), Truth(values, 0, 255, true, 1));  // empty is 0, not the default
    EXPECT_EQ(run({Variant("12")}), Truth(values, 12, 255, true, 1));
    // The missing minimum becomes 128 while the maximum is 127, so no value fits and all pixels
    // become 0.
    EXPECT_EQ(run({Variant::Missing(), Variant(127), Variant(false)}), Truth(values, 128, 127, false, 1));
    // A value that does not convert raises its HRESULT and the library is not called.
    const std::vector<double> before = Elements(Call(dest.Get(), "ImageToArray"));
    EXPECT_EQ(Try(vision.Get(), "Threshold", {Variant(source.Get()), Variant(dest.Get()), Variant("twelve")}).hr,
              DISP_E_TYPEMISMATCH);
    // The run before left only zeros; a threshold with the default limits would have written 1 for
    // 128 and 255.
    EXPECT_EQ(Elements(Call(dest.Get(), "ImageToArray")), before);
}

TEST_F(Threshold, SourceAndDestinationMayBeOneImage) {
    const std::vector<double> values = {1, 2, 3, 4};
    ComPtr<IDispatch> image = MakeImage(0, 2, 2, values);
    // The limits keep 2 and 3, so the picture becomes 0 2 3 0. The new value is left out, as it
    // has no effect without replacement.
    EXPECT_EQ(Call(vision.Get(), "Threshold", {Variant(image.Get()), Variant(image.Get()), 2, 3, false}).Long(), 0);
    EXPECT_EQ(Elements(Call(image.Get(), "ImageToArray")), Truth(values, 2, 3, false, 1));
}
