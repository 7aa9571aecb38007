// Images: their properties, and pixels moved between arrays and images.
#include "tests/vision/core/vision_fixture.h"

using namespace test;
using namespace vision_test;

namespace {
// Drives image objects through their automation interface and checks settings, size and pixels by
// reading them back. A test makes an image, fills it with ArrayToImage and compares the result of
// ImageToArray with the numbers that went in. Nested results, such as colour pixels or complex
// planes, are first unpacked into separate values by a local helper. Refused calls are made
// through the Try forms, which hand back the error codes, and the image is then read again to show
// that it kept its state.
constexpr SCODE kInvalidVariantType = static_cast<SCODE>(0x800A7533);  // own error -30003
class Images : public VisionTest {};

// The elements are read as VARIANT structures, so the array must hold VT_VARIANT elements. The
// data pointer is valid only between the access and unaccess calls, so the vector is filled inside
// that pair.
std::vector<Variant> Items(const Variant& array) {
    std::vector<Variant> items;
    SAFEARRAY* sa = array.Get()->parray;
    const long count = ElementCount(sa);
    VARIANT* data = nullptr;
    SafeArrayAccessData(sa, reinterpret_cast<void**>(&data));
    for (long i = 0; i < count; ++i) items.emplace_back(data[i]);
    SafeArrayUnaccessData(sa);
    return items;
}
}  // namespace

TEST_F(Images, ANewImageIsAnEmptyU8ImageWithABorderOfTwo) {
    ComPtr<IDispatch> image = Create("RkTavoBuffer");
    EXPECT_EQ(Get(image.Get(), "Type").Long(), 0);
    EXPECT_EQ(Get(image.Get(), "BorderWidth").Long(), 2);
    EXPECT_EQ(Get(image.Get(), "SkipCount").Long(), 0);
    EXPECT_EQ(Get(image.Get(), "Channel").Long(), -1);
    EXPECT_EQ(Get(image.Get(), "Width").Long(), 0);
    EXPECT_TRUE(Get(image.Get(), "IsClear").Bool());
    EXPECT_FALSE(Get(image.Get(), "HasAnyVisionInfo").Bool());
    Call(image.Get(), "SetSize", {4, 3});
    Put(image.Get(), "BorderWidth", 5);
    Put(image.Get(), "MaskOffsetX", 7);
    Put(image.Get(), "MaskOffsetY", -2);
    EXPECT_EQ(Get(image.Get(), "Width").Long(), 4);
    EXPECT_EQ(Get(image.Get(), "Height").Long(), 3);
    EXPECT_EQ(Get(image.Get(), "BorderWidth").Long(), 5);
    EXPECT_EQ(Get(image.Get(), "MaskOffsetX").Long(), 7);  // x kept when y was set
    EXPECT_EQ(Get(image.Get(), "MaskOffsetY").Long(), -2);
    // The free-threaded marshaler is a part of the image.
    IUnknown* marshal = nullptr;
    // A successful QueryInterface hands over a reference, which the next line gives back. EXPECT
    // does not stop the test, so the pointer is checked before it is released.
    EXPECT_EQ(image->QueryInterface(IID_IMarshal, reinterpret_cast<void**>(&marshal)), S_OK);
    if (marshal) marshal->Release();
    // A refused setting raises the library's error and leaves none behind.
    EXPECT_EQ(TryPut(image.Get(), "BorderWidth", -1).hr, DISP_E_EXCEPTION);
    EXPECT_EQ(Get(image.Get(), "BorderWidth").Long(), 5);
}

TEST_F(Images, ArraysGoInAndComeBackForEveryPlainType) {
    struct Case {
        short type;
        VARTYPE in, out;
        std::vector<double> values;
    };
    const Case cases[] = {
        {0, VT_UI1, VT_UI1, {0, 1, 2, 253, 254, 255}},
        {0, VT_R8, VT_UI1, {0, 1, 2, 253, 254, 255}},  // converted to the image's type
        {1, VT_I2, VT_I2, {-32768, -1, 0, 1, 2, 32767}},
        {2, VT_R4, VT_R4, {-1.5, 0, 0.25, 1e10, 3, 4}},
        {5, VT_I4, VT_I4, {0x01020304, -1, 0, 7, 8, 9}},                           // HSL values as they are
        {7, VT_I4, VT_I4, {0, 1, 65535, 65534, 300, 2}},                           // unsigned 16 bits, never negative
        {4, VT_I4, VT_I4, {0x0000FF, 0x00FF00, 0xFF0000, 0, 0x123456, 0x010203}},  // OLE colours
    };
    for (const Case& c : cases) {
        ComPtr<IDispatch> image = NewImage(c.type);
        Call(image.Get(), "ArrayToImage", {Array2D(c.in, 3, 2, c.values)});
        EXPECT_EQ(Get(image.Get(), "Width").Long(), 3);
        EXPECT_EQ(Get(image.Get(), "Height").Long(), 2);
        const Variant back = Call(image.Get(), "ImageToArray");
        EXPECT_EQ(ElementType(back), c.out) << c.type;
        // The same list serves as input and expectation, so this also checks the order of the
        // pixels and, for the VT_R8 case, that 253 to 255 come through the conversion to bytes
        // unchanged.
        EXPECT_EQ(Elements(back), c.values) << c.type;
    }
}

TEST_F(Images, ALargeByteArrayKeepsItsShape) {
    std::vector<double> values(640 * 480);
    // Without the row term i / 640 every second row would be the same, because 2 * 640 * 7 is a
    // multiple of 256. With it row 2 starts at 2 where row 0 starts at 0, so exchanged rows show.
    for (size_t i = 0; i < values.size(); ++i) values[i] = static_cast<double>((i * 7 + i / 640) % 256);
    ComPtr<IDispatch> image = MakeImage(0, 640, 480, values);
    EXPECT_EQ(Get(image.Get(), "Width").Long(), 640);
    EXPECT_EQ(Get(image.Get(), "Height").Long(), 480);
    long columns = 0, rows = 0;
    EXPECT_EQ(Elements(Call(image.Get(), "ImageToArray"), &columns, &rows), values);
    EXPECT_EQ(columns, 640);
    EXPECT_EQ(rows, 480);
}

TEST_F(Images, ARectangleKeepsItsShapeWhereItLeavesTheImage) {
    // 4 x 3 image, pixel (x, y) = 10 y + x.
    ComPtr<IDispatch> image = MakeImage(0, 4, 3, {0, 1, 2, 3, 10, 11, 12, 13, 20, 21, 22, 23});
    struct Case {
        long left, top, width, height;
        std::vector<double> expected;
    };
    const Case cases[] = {
        {1, 1, 2, 2, {11, 12, 21, 22}},
        {2, 1, 3, 2, {12, 13, 0, 22, 23, 0}},  // past the right edge: zeros, rows not
                                               // sheared
        {-1, -1, 2, 2, {0, 0, 0, 0}},          // only (0, 0) lies in the image...
        {-1, 0, 2, 1, {0, 0}},
        {3, 2, 2, 2, {23, 0, 0, 0}},
        {5, 5, 2, 1, {0, 0}},  // wholly outside
    };
    // (0, 0) holds 0, so give it a value to see where it lands.
    Call(image.Get(), "ArrayToImage", {Array2D(VT_UI1, 4, 3, {9, 1, 2, 3, 10, 11, 12, 13, 20, 21, 22, 23})});
    // The table is const, so the two expectations that see pixel (0, 0) are changed in a copy.
    // Entry 2 starts at (-1, -1), which puts the 9 last of its four values; entry 3 starts at (-1,
    // 0), which puts it second.
    std::vector<Case> adjusted(std::begin(cases), std::end(cases));
    adjusted[2].expected = {0, 0, 0, 9};
    adjusted[3].expected = {0, 9};
    for (const Case& c : adjusted) {
        long columns = 0, rows = 0;
        EXPECT_EQ(Elements(Call(image.Get(), "ImageToArray", {c.left, c.top, c.width, c.height}), &columns, &rows),
                  c.expected)
            << c.left << "," << c.top;
        EXPECT_EQ(columns, c.width);
        EXPECT_EQ(rows, c.height);
    }
    // Only Left given: the width is still the image's.
    long columns = 0;
    Elements(Call(image.Get(), "ImageToArray", {1}), &columns);
    EXPECT_EQ(columns, 4);
    // 0x10000 times 0x10000 is 2^32, which wraps to 0 in 32 bits. A size check made on a wrapped
    // product would let this request pass.
    EXPECT_EQ(Try(image.Get(), "ImageToArray", {0, 0, 0x10000, 0x10000}).hr, DISP_E_EXCEPTION);  // too large
}

TEST_F(Images, BadArrayShapesRaiseTheVariantTypeErrorAndChangeNothing) {
    ComPtr<IDispatch> image = MakeImage(0, 2, 1, {1, 2});
    SAFEARRAYBOUND bounds[3] = {{2, 0}, {2, 0}, {2, 0}};
    VARIANT cube;
    VariantInit(&cube);
    cube.vt = VT_ARRAY | VT_UI1;
    cube.parray = SafeArrayCreate(VT_UI1, 3, bounds);
    const Variant threeD(cube);
    VariantClear(&cube);
    // One dimension, three dimensions and no array at all. Each has to fail with the same code and
    // the same text, and the last line of the test reads the 2 x 1 image to show that none of them
    // touched it.
    const Variant shapes[] = {Array1D(VT_UI1, {1, 2, 3}), threeD, Variant(5)};
    for (const Variant& shape : shapes) {
        const CallResult result = Try(image.Get(), "ArrayToImage", {shape});
        EXPECT_EQ(result.scode, kInvalidVariantType);
        EXPECT_EQ(result.description, "\n\nYou have passed an invalid type into a parameter of a VARIANT type.");
    }
    EXPECT_EQ(Elements(Call(image.Get(), "ImageToArray")), (std::vector<double>{1, 2}));
}

TEST_F(Images, SixtyFourBitColourPixelsAreArraysOfFourClampedLongs) {
    ComPtr<IDispatch> image = NewImage(6);
    // The first pixel goes beyond both ends of the range: 70000 is stored as 65535 and -5 as 0,
    // while 100 and 1 stay. The last pixel, {9, 8, 7, 6}, shows that the order of pixels and
    // channels is kept.
    const Variant pixels = VariantArray({Array1D(VT_I4, {70000, -5, 100, 1}), Array1D(VT_I4, {1, 2, 3, 4}),
                                         Array1D(VT_I4, {65535, 0, 0, 65535}), Array1D(VT_I4, {9, 8, 7, 6})},
                                        2, 2);
    Call(image.Get(), "ArrayToImage", {pixels});
    EXPECT_EQ(Get(image.Get(), "Width").Long(), 2);
    const std::vector<Variant> back = Items(Call(image.Get(), "ImageToArray"));
    ASSERT_EQ(back.size(), 4u);
    EXPECT_EQ(Elements(back[0]), (std::vector<double>{65535, 0, 100, 1}));
    EXPECT_EQ(Elements(back[3]), (std::vector<double>{9, 8, 7, 6}));
    // Elements of doubles, or of three values, are refused.
    for (const Variant& bad :
         {VariantArray({Array1D(VT_R8, {1, 2, 3, 4})}, 1, 1), VariantArray({Array1D(VT_I4, {1, 2, 3})}, 1, 1)})
        EXPECT_EQ(Try(image.Get(), "ArrayToImage", {bad}).scode, kInvalidVariantType);
}

// The two planes may differ in element type, here VT_R4 and VT_R8, but not in size. Planes of 3 x
// 1 and 2 x 1 are refused, and the width read afterwards is still 3.
TEST_F(Images, ComplexImagesTakeTwoPlanesOfOneSize) {
    ComPtr<IDispatch> image = NewImage(3);
    Call(image.Get(), "ArrayToImage",
         {ComplexPlanes(Array2D(VT_R4, 3, 1, {1, 2, 3}), Array2D(VT_R8, 3, 1, {-1, -2, -3.5}))});
    EXPECT_EQ(Get(image.Get(), "Width").Long(), 3);
    const std::vector<Variant> back = Items(Call(image.Get(), "ImageToArray"));
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(Elements(back[0]), (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(Elements(back[1]), (std::vector<double>{-1, -2, -3.5}));
    EXPECT_EQ(
        Try(image.Get(), "ArrayToImage", {ComplexPlanes(Array2D(VT_R4, 3, 1, {1, 2, 3}), Array2D(VT_R4, 2, 1, {1, 2}))})
            .scode,
        kInvalidVariantType);
    EXPECT_EQ(Get(image.Get(), "Width").Long(), 3);
}

TEST_F(Images, TheMaskOffsetPointAndTheImageMoveTogether) {
    ComPtr<IDispatch> image = Create("RkTavoBuffer");
    ComPtr<IDispatch> offset = AsObject(Get(image.Get(), "MaskOffset"));
    Put(image.Get(), "MaskOffsetX", 4);
    EXPECT_EQ(Get(offset.Get(), "X").Double(), 4);  // the point follows without a second call
    Put(offset.Get(), "X", 2.5);
    Put(offset.Get(), "Y", -2.5);
    EXPECT_EQ(Get(image.Get(), "MaskOffsetX").Long(), 3);  // halves round away from zero
    EXPECT_EQ(Get(image.Get(), "MaskOffsetY").Long(), -3);
    ComPtr<IDispatch> again = AsObject(Get(image.Get(), "MaskOffset"));
    // Both reads of the property give the same object, so every holder of the point sees the same
    // offset. The later part of the test lets go of the image and of this second reference, and
    // goes on with the first.
    EXPECT_EQ(again.Get(), offset.Get());
    // Once the image is gone the point is a plain point.
    image.Reset();
    again.Reset();
    Put(offset.Get(), "X", 7.0);
    EXPECT_EQ(Get(offset.Get(), "X").Double(), 7);
}

TEST_F(Images, AssigningTheTypeAnImageHasOrItsOwnSizeKeepsItsPixels) {
    struct Case {
        short type;
        VARTYPE in;
        std::vector<double> values;
    };
    const Case cases[] = {
        {0, VT_UI1, {0, 1, 2, 253, 254, 255}},    {1, VT_I2, {-32768, -1, 0, 1, 2, 32767}},
        {2, VT_R4, {-1.5, 0, 0.25, 1e10, 3, 4}},  {4, VT_I4, {0x0000FF, 0x00FF00, 0xFF0000, 0, 0x123456, 0x010203}},
        {7, VT_I4, {0, 1, 65535, 65534, 300, 2}},
    };
    for (const Case& c : cases) {
        ComPtr<IDispatch> image = NewImage(c.type);
        Call(image.Get(), "ArrayToImage", {Array2D(c.in, 3, 2, c.values)});
        // The value put is the one just read, so this assignment must not take the path that
        // clears or converts the pixels. SetSize with the present 3 x 2 is held to the same rule
        // below.
        Put(image.Get(), "Type", Get(image.Get(), "Type"));
        EXPECT_EQ(Elements(Call(image.Get(), "ImageToArray")), c.values) << c.type;
        Call(image.Get(), "SetSize", {3, 2});
        EXPECT_EQ(Elements(Call(image.Get(), "ImageToArray")), c.values) << c.type;
        EXPECT_EQ(Get(image.Get(), "Type").Long(), c.type);
    }
}
