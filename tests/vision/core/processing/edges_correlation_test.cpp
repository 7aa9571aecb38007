// The edge filters, correlation with a pattern and the planes of a complex image, through the module.
#include "tests/vision/core/vision_fixture.h"

using namespace test;
using namespace vision_test;

namespace {
class EdgesCorrelation : public VisionTest {
  protected:
    std::vector<double> Pixels(IDispatch* image) { return Elements(Call(image, "ImageToArray")); }
    // Takes doubles and passes them on unrounded, so a test can hand the module fractional sides
    // and see how it rounds them.
    ComPtr<IDispatch> Rectangle(double left, double top, double width, double height) {
        ComPtr<IDispatch> rectangle = Create("RkTavoRectangle");
        Call(rectangle.Get(), "Initialize", {left, top, width, height});
        return rectangle;
    }
};

// The code that comes with the description "Value not in enumeration."
constexpr SCODE kNotInEnumeration = static_cast<SCODE>(0x800A017C);
}  // namespace

TEST_F(EdgesCorrelation, BothEdgeFiltersAgreeAndAFlatPictureHasNoEdges) {
    // One vertical step from 10 to 90 between columns 2 and 3, the same in each row.
    const std::vector<double> step = {10, 10, 10, 90, 90, 90,  //
                                      10, 10, 10, 90, 90, 90,  //
                                      10, 10, 10, 90, 90, 90,  //
                                      10, 10, 10, 90, 90, 90};
    for (short type : {0, 1, 7, 2}) {
        ComPtr<IDispatch> source = MakeImage(type, 6, 4, step);
        ComPtr<IDispatch> flat = MakeImage(type, 6, 4, std::vector<double>(24, 10));
        // Methods 0 to 5 are the accepted range; 6 is refused at the end of the test.
        for (short method = 0; method <= 5; ++method) {
            ComPtr<IDispatch> older = NewImage(type), newer = NewImage(type), none = NewImage(type);
            EXPECT_EQ(Call(vision.Get(), "GrayEdge", {Variant(source.Get()), Variant(older.Get()), method}).Long(), 0);
            EXPECT_EQ(
                Call(vision.Get(), "EdgeFilter", {Variant(source.Get()), Variant(newer.Get()), method, 0.0}).Long(), 0);
            EXPECT_EQ(Pixels(older.Get()), Pixels(newer.Get())) << type << " " << method;
            // Without this check the comparison above would also pass if both filters returned
            // blank pictures.
            EXPECT_NE(Pixels(newer.Get()), std::vector<double>(24, 0)) << type << " " << method;
            EXPECT_EQ(Call(vision.Get(), "EdgeFilter", {Variant(flat.Get()), Variant(none.Get()), method}).Long(), 0);
            EXPECT_EQ(Pixels(none.Get()), std::vector<double>(24, 0)) << type << " " << method;
        }
    }
    ComPtr<IDispatch> source = MakeImage(0, 6, 4, step), dest = NewImage();
    const CallResult bad = Try(vision.Get(), "EdgeFilter", {Variant(source.Get()), Variant(dest.Get()), short(6)});
    EXPECT_EQ(bad.scode, kNotInEnumeration);
    EXPECT_EQ(bad.description, "Value not in enumeration.");
}

TEST_F(EdgesCorrelation, ARectangleObjectIsRoundedLikeTheFourNumbers) {
    std::vector<double> values(36);
    // 37 and 101 share no factor, so the 36 values are all different and a result from the wrong
    // place cannot match by chance.
    for (size_t i = 0; i < values.size(); ++i) values[i] = static_cast<double>((i * 37) % 101);
    ComPtr<IDispatch> source = MakeImage(0, 6, 6, values);
    // The pattern is cut from the source itself at rows 1 and 2, columns 1 and 2; in a picture 6
    // wide these are indexes 7, 8, 13 and 14.
    ComPtr<IDispatch> pattern = MakeImage(0, 2, 2, {values[7], values[8], values[13], values[14]});
    // Makes a new destination for each call, so no result can be left over from an earlier one.
    // The optional rectangle follows the three images as one object or as four numbers.
    auto correlate = [&](const char* method, std::vector<Variant> rectangle) {
        ComPtr<IDispatch> dest = NewImage(2);
        std::vector<Variant> arguments = {Variant(source.Get()), Variant(pattern.Get()), Variant(dest.Get())};
        arguments.insert(arguments.end(), rectangle.begin(), rectangle.end());
        EXPECT_EQ(Call(vision.Get(), method, arguments).Long(), 0) << method;
        return Pixels(dest.Get());
    };
    const std::vector<double> whole = correlate("Correlate2", {});
    EXPECT_EQ(correlate("Correlate", {0, 0, 2147483647, 2147483647}), whole);
    // Reaching beyond the image on both sides covers it whole.
    EXPECT_EQ(correlate("Correlate", {-1, -2, 8, 9}), whole);
    EXPECT_EQ(correlate("Correlate", {-1000000, -1000000, 2147483647, 2147483647}), whole);
    // The height is the telling number: 2.5 goes up to 3, where rounding halves to even would give
    // 2 and a different part.
    ComPtr<IDispatch> rounded = Rectangle(0.6, 1.5, 3.4, 2.5);  // left 1, top 2, width 3, height 3
    const std::vector<double> part = correlate("Correlate2", {Variant(rounded.Get())});
    EXPECT_EQ(correlate("Correlate", {1, 2, 3, 3}), part);
    // Shows that the rectangle has an effect; if both forms ignored it, the equality above would
    // still hold.
    EXPECT_NE(part, whole);
    ComPtr<IDispatch> point = Create("RkTavoPoint");
    ComPtr<IDispatch> dest = NewImage(2);
    // A point object in the rectangle's place must fail. Only the failure is checked, not its code
    // or text.
    EXPECT_TRUE(FAILED(Try(vision.Get(), "Correlate2",
                           {Variant(source.Get()), Variant(pattern.Get()), Variant(dest.Get()), Variant(point.Get())})
                           .hr));
}

TEST_F(EdgesCorrelation, APlaneComesBackInTheShapeOfItsImage) {
    ComPtr<IDispatch> image = NewImage(3);
    // The first array is the real plane and the second the imaginary one, both 3 columns by 2
    // rows.
    Call(image.Get(), "ArrayToImage",
         {ComplexPlanes(Array2D(VT_R4, 3, 2, {1, 2, 3, 4, 5, 6}), Array2D(VT_R4, 3, 2, {0, -1, 0, 1, 0, -2}))});
    for (const char* method : {"ComplexPlaneToArray", "_ComplexPlaneToArray_NET"}) {
        // Starts as a string, so the type and contents checked below can only come from the call.
        Variant array("old");
        EXPECT_EQ(Call(vision.Get(), method, {Variant(image.Get()), Variant::ByRef(&array), short(0)}).Long(), 0);
        long columns = 0, rows = 0;
        EXPECT_EQ(ElementType(array), VT_R4);
        EXPECT_EQ(Elements(array, &columns, &rows), (std::vector<double>{1, 2, 3, 4, 5, 6})) << method;
        EXPECT_EQ(columns, 3);
        EXPECT_EQ(rows, 2);
        ComPtr<IDispatch> corner = Rectangle(1, 0, 2, 2);
        EXPECT_EQ(
            Call(vision.Get(), method, {Variant(image.Get()), Variant::ByRef(&array), short(1), Variant(corner.Get())})
                .Long(),
            0);
        // Columns 1 and 2 of both rows of the imaginary plane: from 0, -1, 0 and 1, 0, -2 remain
        // -1, 0 and 0, -2.
        EXPECT_EQ(Elements(array, &columns, &rows), (std::vector<double>{-1, 0, 0, -2})) << method;
        const CallResult bad = Try(vision.Get(), method, {Variant(image.Get()), Variant::ByRef(&array), short(4)});
        EXPECT_EQ(bad.scode, kNotInEnumeration);
    }
    // A failed extraction leaves each spelling's own empty value.
    ComPtr<IDispatch> grey = MakeImage(0, 2, 1, {1, 2});
    // With exceptions off the failure comes back as a negative number, so the call returns
    // normally and the output argument can be examined.
    Put(vision.Get(), "ExceptionOnError", false);
    const std::pair<const char*, VARTYPE> spellings[] = {{"ComplexPlaneToArray", VT_EMPTY},
                                                         {"_ComplexPlaneToArray_NET", VT_NULL}};
    for (auto [method, cleared] : spellings) {
        // Holds a number beforehand, so an output the call never touched would fail the type check
        // for both spellings.
        Variant array(5);
        EXPECT_LT(Call(vision.Get(), method, {Variant(grey.Get()), Variant::ByRef(&array), short(0)}).Long(), 0);
        EXPECT_EQ(array.Type(), cleared) << method;
    }
}
