// Resampling, extraction, expansion and unwrapping through the module, on small pictures over the
// image types.
#include "tests/vision/core/vision_fixture.h"

using namespace test;
using namespace vision_test;

namespace {
// Calls resampling methods by name through the automation interface on tiny pictures and compares
// the pixels and size that come back. One table of calls runs over the listed image types; the
// second test checks that enumeration values are refused, then unwraps a flat ring.
class Resampling : public VisionTest {};
constexpr short kTypes[] = {0, 1, 2, 7, 4};  // U8, I16, SGL, U16, RGB32
}  // namespace

TEST_F(Resampling, RectanglesAreSubsampledDuplicatedAndResampled) {
    // 1 2 3 4
    // 5 6 7 8
    const std::vector<double> values = {1, 2, 3, 4, 5, 6, 7, 8};
    ComPtr<IDispatch> middle = Create("RkTavoRectangle");
    Call(middle.Get(), "Initialize", {0.5f, 0.4f, 1.5f, 1.2f});  // rounds to left 1, top 0, width 2, height 1
    struct Case {
        const char* method;
        std::vector<Variant> more;
        long width, height;
        std::vector<double> expected;
    };
    // The values show which pixels were taken. Extract with x step 2 keeps columns 0 and 2, so 1 3
    // / 5 7; with y step 2 a two-row area leaves its first row, 2 3 4. Expand repeats the 2 x 1
    // area at (1, 0) twice each way. Resample reads the 2 x 1 area at (1, 1), which holds 6 7.
    const Case cases[] = {
        {"Extract", {0, 0, 4, 2, 2}, 2, 2, {1, 3, 5, 7}},
        {"Extract", {1, 0, 3, 2, 1, 2}, 3, 1, {2, 3, 4}},
        {"Extract2", {}, 4, 2, values},
        {"Extract2", {Variant(middle.Get())}, 2, 1, {2, 3}},
        {"Expand", {1, 0, 2, 1, 2, 2}, 4, 2, {2, 2, 3, 3, 2, 2, 3, 3}},
        {"Expand2", {}, 4, 2, values},
        {"Expand2", {Variant(middle.Get()), 1, 3}, 2, 3, {2, 3, 2, 3, 2, 3}},
        {"Resample", {Variant(short{0}), 2, 1, 1, 1, 2, 1}, 2, 1, {6, 7}},
        {"Resample2", {0, 4, 2}, 4, 2, values},
        {"Resample2", {0, 4, 2, Variant(middle.Get())}, 4, 2, {2, 2, 3, 3, 2, 2, 3, 3}},
    };
    for (short type : kTypes) {
        for (const Case& c : cases) {
            ComPtr<IDispatch> source = MakeImage(type, 4, 2, values);
            // A fresh destination for each call, so that its size and pixels cannot be left over
            // from the case before.
            ComPtr<IDispatch> dest = NewImage(type);
            std::vector<Variant> arguments = {Variant(source.Get()), Variant(dest.Get())};
            arguments.insert(arguments.end(), c.more.begin(), c.more.end());
            EXPECT_EQ(Call(vision.Get(), c.method, arguments).Long(), 0) << c.method;
            long columns = 0, rows = 0;
            EXPECT_EQ(Elements(Call(dest.Get(), "ImageToArray"), &columns, &rows), c.expected)
                << c.method << " " << c.more.size() << " type " << type;
            EXPECT_EQ(columns, c.width) << c.method;
            EXPECT_EQ(rows, c.height) << c.method;
        }
    }
}

TEST_F(Resampling, EnumerationsAreChecked) {
    const SCODE notInEnumeration = static_cast<SCODE>(0x800A017C);
    // Both images are null here, so the enumeration's error also shows that the method is checked
    // ahead of them.
    const Variant none(static_cast<IDispatch*>(nullptr));
    // The interpolation method of the resampling methods comes before the images.
    EXPECT_EQ(Try(vision.Get(), "Resample", {none, none, Variant(short{5}), 2, 2, 0, 0, 2, 2}).scode, notInEnumeration);
    EXPECT_EQ(Try(vision.Get(), "Resample2", {none, none, -1, 2, 2}).scode, notInEnumeration);
    ComPtr<IDispatch> image = MakeImage(0, 8, 8, std::vector<double>(64, 9.0));
    ComPtr<IDispatch> ring = Create("RkTavoAnnulus");
    // Centre (4, 4), radii 1 and 3, a full turn: the ring spans 1 to 7 and stays inside the 8 x 8
    // picture, and its strip is 3 - 1 = 2 rows high.
    Call(ring.Get(), "Initialize", {4.0f, 4.0f, 1.0f, 3.0f, 0.0f, 360.0f});
    ComPtr<IDispatch> strip = NewImage();
    const Variant images[] = {Variant(image.Get()), Variant(strip.Get()), Variant(ring.Get())};
    EXPECT_EQ(Try(vision.Get(), "Unwrap", {images[0], images[1], images[2], 2}).scode, notInEnumeration);
    EXPECT_EQ(Try(vision.Get(), "Unwrap", {images[0], images[1], images[2], 1, 5}).scode, notInEnumeration);
    // A flat picture unwraps into a flat strip as high as the ring is wide.
    for (std::vector<Variant> more : {std::vector<Variant>{}, std::vector<Variant>{1, 1}}) {
        std::vector<Variant> arguments = {images[0], images[1], images[2]};
        arguments.insert(arguments.end(), more.begin(), more.end());
        EXPECT_EQ(Call(vision.Get(), "Unwrap", arguments).Long(), 0);
        long columns = 0, rows = 0;
        const std::vector<double> pixels = Elements(Call(strip.Get(), "ImageToArray"), &columns, &rows);
        EXPECT_EQ(rows, 2);
        // The width is left open: the inner circle alone is about 6.3 pixels round.
        EXPECT_GT(columns, 6);
        for (double p : pixels) EXPECT_EQ(p, 9);
    }
}
