// Binary and grey morphology and the spatial filters end to end, on small pictures worked out by hand.
#include <algorithm>

#include "tests/vision/core/vision_fixture.h"

using namespace test;
using namespace vision_test;

namespace {
class Morphology : public VisionTest {
  protected:
    // Runs `method` on a new destination of `type` and returns its pixels.
    std::vector<double> Run(const char* method, IDispatch* source, short type, std::vector<Variant> more = {}) {
        ComPtr<IDispatch> dest = NewImage(type);
        std::vector<Variant> arguments = {Variant(source), Variant(dest.Get())};
        arguments.insert(arguments.end(), more.begin(), more.end());
        EXPECT_EQ(Call(vision.Get(), method, arguments).Long(), 0) << method;
        return Elements(Call(dest.Get(), "ImageToArray"));
    }
    // Gets a helper object, such as a kernel, from the module's own creation method and unwraps it
    // from the returned Variant.
    ComPtr<IDispatch> Make(const char* createMethod) { return AsObject(Call(vision.Get(), createMethod)); }
};

// Separates a number outside its enumeration from an argument of the wrong kind, such as a null
// image.
constexpr SCODE kNotInEnumeration = static_cast<SCODE>(0x800A017C);
constexpr SCODE kInvalidArgument = static_cast<SCODE>(0x800A0005);
constexpr short kBinaryTypes[] = {0, 1, 7};   // U8, I16, U16
constexpr short kGreyTypes[] = {0, 1, 7, 2};  // and SGL

// Two particles, 7 x 6: a block in the corner and a ring with a hole, clear of the border.
const std::vector<double> kParticles = {
    1, 1, 0, 0, 0, 0, 0,  //
    1, 1, 0, 0, 0, 0, 0,  //
    0, 0, 0, 1, 1, 1, 0,  //
    0, 0, 0, 1, 0, 1, 0,  //
    0, 0, 0, 1, 1, 1, 0,  //
    0, 0, 0, 0, 0, 0, 0,
};
// A 3 x 3 square and a lone pixel, 7 x 5.
const std::vector<double> kSquare = {
    0, 0, 0, 0, 0, 0, 0,  //
    0, 1, 1, 1, 0, 0, 0,  //
    0, 1, 1, 1, 0, 1, 0,  //
    0, 1, 1, 1, 0, 0, 0,  //
    0, 0, 0, 0, 0, 0, 0,
};

// The picture with the pixels at `on` (row, column) set to `value`.
std::vector<double> With(std::vector<double> picture, long width, std::initializer_list<std::pair<long, long>> on,
                         double value = 1) {
    // Works on its own copy, so the shared pictures stay intact. The height is not known here, so
    // positions must lie inside the picture: row 2, column 5 at width 7 is index 19.
    for (auto [row, column] : on) picture[row * width + column] = value;
    return picture;
}
}  // namespace

TEST_F(Morphology, ParticleMethodsGiveTheHandWorkedPictures) {
    // The corner block touches the edge, so clearing its four pixels gives what RejectBorder must
    // leave.
    const std::vector<double> ring = With(kParticles, 7, {{0, 0}, {0, 1}, {1, 0}, {1, 1}}, 0);
    // The block is met first and keeps 1; the eight pixels of the ring become 2, and its hole
    // stays 0.
    const std::vector<double> labels =
        With(With(kParticles, 7, {{2, 3}, {2, 4}, {2, 5}, {3, 3}, {3, 5}}, 2), 7, {{4, 3}, {4, 4}, {4, 5}}, 2);
    for (short type : kBinaryTypes) {
        ComPtr<IDispatch> source = MakeImage(type, 7, 6, kParticles);
        EXPECT_EQ(Run("FillHole", source.Get(), type), With(kParticles, 7, {{3, 4}})) << type;
        EXPECT_EQ(Run("RejectBorder", source.Get(), type), ring) << type;
        // The block is already convex, so the hull only adds the hole of the ring, just as
        // FillHole does.
        EXPECT_EQ(Run("ConvexHull", source.Get(), type, {0}), With(kParticles, 7, {{3, 4}})) << type;
        // Begins as a string so that the type check proves the call replaced it with a long.
        Variant count("not yet");
        EXPECT_EQ(Run("Label", source.Get(), type, {Variant::ByRef(&count)}), labels) << type;
        EXPECT_EQ(count.Type(), VT_I4);
        EXPECT_EQ(count.Long(), 2);
        // The labelled picture's zones of influence and convex envelopes keep each particle's label.
        ComPtr<IDispatch> labelled = MakeImage(type, 7, 6, labels);
        // The filled hole takes the label of the ring around it, 2 and not 1.
        EXPECT_EQ(Run("Convex", labelled.Get(), type), With(labels, 7, {{3, 4}}, 2)) << type;
        const std::vector<double> zones = Run("Segmentation", labelled.Get(), type);
        EXPECT_EQ(zones[0], 1);
        // Index 41 is the bottom right corner, nearest to the ring. With the count of zeros below,
        // this shows the two zones covering the whole picture.
        EXPECT_EQ(zones[6 * 7 - 1], 2);
        EXPECT_EQ(std::count(zones.begin(), zones.end(), 0), 0) << type;
    }
    Variant count;
    ComPtr<IDispatch> source = MakeImage(0, 7, 6, kParticles);
    // Here the 8-bit source is labelled into a signed 16-bit destination, whereas the Label runs
    // above keep one type for both.
    EXPECT_EQ(Run("Label2", source.Get(), 1, {Variant::ByRef(&count)}), labels);
    EXPECT_EQ(count.Long(), 2);
}

TEST_F(Morphology, BinaryMorphologyFollowsTheStructuringElement) {
    ComPtr<IDispatch> line = Make("CreateRkTavoStructuringElement");  // one row across: left and right
    // Clears the top and bottom rows and keeps the middle one, so an erosion asks only for the
    // neighbours on the left and right.
    for (long column : {0, 1, 2}) {
        Put(line.Get(), "Element", 0, {0, column});
        Put(line.Get(), "Element", 0, {2, column});
    }
    Put(line.Get(), "Element", 1, {1, 0});
    ComPtr<IDispatch> single = Make("CreateRkTavoStructuringElement");
    Call(single.Get(), "SetSize", {1, 1});
    // Operation 3 is an erosion: only the middle of the square has all its neighbours set, and the
    // lone pixel disappears.
    const std::vector<double> centre = With(std::vector<double>(35, 0), 7, {{2, 2}});
    // Operation 8 is an opening: the square shrinks to its centre and grows back whole, while the
    // lone pixel is lost in the first half and cannot return.
    const std::vector<double> square = With(kSquare, 7, {{2, 5}}, 0);
    for (short type : kBinaryTypes) {
        ComPtr<IDispatch> source = MakeImage(type, 7, 5, kSquare);
        EXPECT_EQ(Run("Morphology", source.Get(), type, {3}), centre) << type;
        EXPECT_EQ(Run("Morphology", source.Get(), type, {short(3), 17}), centre) << type;  // a number: none
        EXPECT_EQ(Run("Morphology", source.Get(), type, {8}), square) << type;
        // Only column 2 has set pixels on both sides, and without a vertical condition it survives
        // in all three rows of the square.
        EXPECT_EQ(Run("Morphology", source.Get(), type, {3, Variant(line.Get())}),
                  With(std::vector<double>(35, 0), 7, {{1, 2}, {2, 2}, {3, 2}}))
            << type;
        // A 1 x 1 element looks at no neighbours, so the erosion changes nothing and even the lone
        // pixel stays.
        EXPECT_EQ(Run("Morphology", source.Get(), type, {3, Variant(single.Get())}), kSquare) << type;
        // Particles that survive two erosions, or those that do not.
        EXPECT_EQ(Run("RemoveParticle", source.Get(), type, {1}), square) << type;
        // The flag swaps the two halves of the result: this call returns just the lone pixel, the
        // one before it just the square.
        EXPECT_EQ(Run("RemoveParticle", source.Get(), type, {1, false}), With(std::vector<double>(35, 0), 7, {{2, 5}}))
            << type;
        // The square's pixels need one erosion, its centre two.
        EXPECT_EQ(Run("Distance", source.Get(), type), With(kSquare, 7, {{2, 2}}, 2)) << type;
        const std::vector<double> danielsson = Run("Danielsson", source.Get(), type);
        // Only the centre and a corner of the square are checked: two steps and one step from the
        // nearest 0.
        EXPECT_EQ(danielsson[2 * 7 + 2], 2) << type;
        EXPECT_EQ(danielsson[1 * 7 + 1], 1) << type;
        // An opening is idempotent, and in place equals out of place.
        ComPtr<IDispatch> opened = MakeImage(type, 7, 5, square);
        EXPECT_EQ(Run("Morphology", opened.Get(), type, {8}), square) << type;
        // Overwrites the source, so it has to stay last in the loop; the next type starts with a
        // new image.
        EXPECT_EQ(Call(vision.Get(), "Morphology", {Variant(source.Get()), Variant(source.Get()), 3}).Long(), 0);
        EXPECT_EQ(Elements(Call(source.Get(), "ImageToArray")), centre) << type;
    }
}

TEST_F(Morphology, ConnectivityErosionsAndSkeletonsWorkOnThinShapes) {
    // Two squares joined by a one-pixel isthmus, 9 x 5.
    std::vector<double> joined(45, 0);
    for (long row = 1; row <= 3; ++row)
        for (long column : {1, 2, 3, 5, 6, 7}) joined[row * 9 + column] = 1;
    const std::vector<double> apart = joined;
    // The joining pixel is added after `apart` was copied, so the two pictures differ in this
    // pixel only. Separation must remove it without wearing down the squares.
    joined[2 * 9 + 4] = 1;
    // Two pixels that touch only at a corner: one particle if diagonal neighbours count as
    // connected, two if they do not.
    const std::vector<double> diagonal = {1, 0, 0, 0, 1, 0, 0, 0, 0};
    std::vector<double> line(35, 0);
    for (long column = 1; column <= 5; ++column) line[2 * 7 + column] = 1;
    for (short type : kBinaryTypes) {
        ComPtr<IDispatch> source = MakeImage(type, 9, 5, joined);
        EXPECT_EQ(Run("Separation", source.Get(), type), apart) << type;
        ComPtr<IDispatch> corner = MakeImage(type, 3, 3, diagonal);
        struct Connectivity {
            Variant value;
            long particles;
        };
        // Leaving the argument out means connected diagonals, as true does, but passing an empty
        // Variant counts as false. The two must not be treated alike.
        for (const Connectivity& c : {Connectivity{Variant::Missing(), 1}, Connectivity{Variant(true), 1},
                                      Connectivity{Variant(0), 2}, Connectivity{Variant(), 2}}) {
            Variant count;
            // The labelled pixels are not needed here; Run still checks that the call returned 0.
            Run("Label", corner.Get(), type, {Variant::ByRef(&count), c.value});
            EXPECT_EQ(count.Long(), c.particles) << type;
        }
        // A line one pixel wide is its own L- and M-skeleton.
        ComPtr<IDispatch> thin = MakeImage(type, 7, 5, line);
        for (short skeleton : {0, 1}) EXPECT_EQ(Run("Skeleton", thin.Get(), type, {skeleton}), line) << type;
    }
}

TEST_F(Morphology, EnumerationsAndObjectArgumentsAreChecked) {
    ComPtr<IDispatch> source = MakeImage(0, 7, 5, kSquare);
    ComPtr<IDispatch> dest = NewImage();
    ComPtr<IDispatch> kernel = Make("CreateRkTavoKernel");
    // `none` is an object argument holding a null pointer, which is different from an omitted one.
    const Variant s(source.Get()), d(dest.Get()), none(static_cast<IDispatch*>(nullptr));
    struct Case {
        const char* method;
        std::vector<Variant> arguments;
        SCODE scode;
        const char* description;
    };
    // The two Convolute rows differ only in the border method. With 3 the null image goes
    // unnoticed, with 0 it is the error reported. The MedianFilter and LowPass rows show that a
    // mask which is given but empty or null is refused, although it may be left out.
    const Case cases[] = {
        {"Skeleton", {s, d, short(3)}, kNotInEnumeration, "Value not in enumeration."},
        {"Skeleton", {s, d, short(-1)}, kNotInEnumeration, "Value not in enumeration."},
        {"Morphology", {s, d, short(13)}, kNotInEnumeration, "Value not in enumeration."},
        {"GrayMorphology", {s, d, short(11)}, kNotInEnumeration, "Value not in enumeration."},
        // The border method is checked before any image is opened.
        {"Convolute", {none, d, short(3), Variant(kernel.Get())}, kNotInEnumeration, "Value not in enumeration."},
        {"Convolute", {none, d, short(0), Variant(kernel.Get())}, kInvalidArgument, "Invalid Image object."},
        {"MedianFilter", {s, d, 3, 3, Variant()}, kInvalidArgument, "Invalid Image object."},
        {"LowPass", {s, d, 3, 3, 40.0, none}, kInvalidArgument, "Invalid Image object."},
        {"Morphology", {none, d, short(3)}, kInvalidArgument, "Invalid Image object."},
    };
    for (const Case& c : cases) {
        const CallResult result = Try(vision.Get(), c.method, c.arguments);
        EXPECT_EQ(result.scode, c.scode) << c.method;
        EXPECT_EQ(result.description, c.description) << c.method;
    }
    // Objects of another class are refused by name.
    const CallResult wrongElement = Try(vision.Get(), "Morphology", {s, d, short(3), Variant(kernel.Get())});
    EXPECT_EQ(wrongElement.scode, static_cast<SCODE>(0x800A0005));
    EXPECT_NE(wrongElement.description.find("RkTavoStructuringElement"), std::string::npos);
    // The kernel cannot be left null: the message names its class, which tells this error from one
    // about the images.
    const CallResult noKernel = Try(vision.Get(), "Convolute", {s, d, short(0), none});
    EXPECT_NE(noKernel.description.find("RkTavoKernel"), std::string::npos) << noKernel.description;
    // Grey operations 4 to 7 are not named but reach the library, which refuses them.
    const CallResult unnamed = Try(vision.Get(), "GrayMorphology", {s, d, short(5)});
    EXPECT_TRUE(FAILED(unnamed.hr));
    EXPECT_NE(unnamed.scode, kNotInEnumeration);
    // Text that cannot become a number fails on conversion, so the HRESULT itself is compared and
    // not the module's code.
    EXPECT_EQ(Try(vision.Get(), "CannyEdgeFilter", {s, d, Variant("wide")}).hr, DISP_E_TYPEMISMATCH);
}

TEST_F(Morphology, SpatialFiltersGiveTheHandWorkedPictures) {
    const std::vector<double> flat(25, 10);
    // A single 100 among tens is one value in any 3 x 3 window, so the median and the minimum
    // remove it and the maximum spreads it over nine pixels.
    const std::vector<double> spike = With(flat, 5, {{2, 2}}, 100);
    const std::vector<double> dilated =
        With(flat, 5, {{1, 1}, {1, 2}, {1, 3}, {2, 1}, {2, 2}, {2, 3}, {3, 1}, {3, 2}, {3, 3}}, 100);
    ComPtr<IDispatch> identity = Make("CreateRkTavoKernel");
    Call(identity.Get(), "SetSize", {3, 3});
    Put(identity.Get(), "Element", 1.0, {1, 1});
    ComPtr<IDispatch> half = Make("CreateRkTavoKernel");
    Call(half.Get(), "SetSize", {3, 3});
    Put(half.Get(), "Element", 1.0, {1, 1});
    // The divider otherwise follows the elements, as the column kernel below shows, so it is set
    // last. With 2, each 10 becomes 5 and the spike of 100 becomes 50.
    Put(half.Get(), "Divider", 2.0);
    for (short type : kGreyTypes) {
        ComPtr<IDispatch> source = MakeImage(type, 5, 5, spike);
        // A mask without a set pixel: the filter may change nothing.
        ComPtr<IDispatch> none = MakeImage(0, 5, 5, std::vector<double>(25, 0));
        EXPECT_EQ(Run("MedianFilter", source.Get(), type), flat) << type;
        // Order 0 is the smallest of the nine values, the same result as the grey erosion,
        // operation 3.
        EXPECT_EQ(Run("NthOrder", source.Get(), type, {3, 3, 0}), flat) << type;
        EXPECT_EQ(Run("NthOrder", source.Get(), type), flat) << type;  // order 4 of 9 is the median
        // Outside the mask the source's pixels stay.
        EXPECT_EQ(Run("MedianFilter", source.Get(), type, {3, 3, Variant(none.Get())}), spike) << type;
        EXPECT_EQ(Run("GrayMorphology", source.Get(), type, {3}), flat) << type;
        EXPECT_EQ(Run("GrayMorphology", source.Get(), type, {2}), dilated) << type;
        // Order 8 is the largest of the nine and must equal the grey dilation, operation 2.
        EXPECT_EQ(Run("NthOrder", source.Get(), type, {3, 3, 8}), Run("GrayMorphology", source.Get(), type, {2}))
            << type;
        // The identity kernel restores the picture; its divider divides.
        for (short border : {0, 1, 2})
            EXPECT_EQ(Run("Convolute", source.Get(), type, {border, Variant(identity.Get())}), spike) << type;
        EXPECT_EQ(Run("Convolute", source.Get(), type, {short(1), Variant(half.Get())}),
                  With(std::vector<double>(25, 5), 5, {{2, 2}}, 50))
            << type;
        // A flat picture is its own low pass and has no edges.
        ComPtr<IDispatch> level = MakeImage(type, 5, 5, flat);
        EXPECT_EQ(Run("LowPass", level.Get(), type), flat) << type;
    }
    // A column kernel averages across the rows: the kernel's width and height reach the library as they are.
    ComPtr<IDispatch> column = Make("CreateRkTavoKernel");
    // SetSize takes the width first, then the height, while Element takes the row first, then the
    // column.
    Call(column.Get(), "SetSize", {1, 3});
    for (long row : {0, 1, 2}) Put(column.Get(), "Element", 1.0, {row, 0});
    // Nobody set the divider: it is the sum of the three ones.
    EXPECT_EQ(Get(column.Get(), "Divider").Double(), 3);
    std::vector<double> stripes;
    for (double value : {0, 30, 60, 30, 0}) stripes.insert(stripes.end(), 5, value);
    ComPtr<IDispatch> striped = MakeImage(0, 5, 5, stripes);
    // At the centre the column kernel sees 30, 60 and 30, and 120 / 3 = 40. If width and height
    // were swapped, it would average along the row of equal values and give 60.
    EXPECT_EQ(Run("Convolute", striped.Get(), 0, {short(1), Variant(column.Get())})[2 * 5 + 2], 40);
    ComPtr<IDispatch> level = MakeImage(0, 5, 5, flat);
    EXPECT_EQ(Run("CannyEdgeFilter", level.Get(), 0), std::vector<double>(25, 0));
    // Explicit parameters must not produce edges in a flat picture either.
    EXPECT_EQ(Run("CannyEdgeFilter", level.Get(), 0, {1.5, 0.2, 0.6, 5}), std::vector<double>(25, 0));
}
