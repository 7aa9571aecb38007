// Geometric transforms through the module: flips, transposition, rotation, shifts and the 3D view,
// worked out by hand on small pictures over the image types.
#include "tests/vision/core/vision_fixture.h"

using namespace test;
using namespace vision_test;

namespace {
class Geometry : public VisionTest {
  protected:
    // The destination's pixels after `method` on a new image of `type` (width x height).
    std::vector<double> Run(const char* method, short type, long width, long height, const std::vector<double>& values,
                            std::vector<Variant> more, long* columns = nullptr, long* rows = nullptr) {
        ComPtr<IDispatch> source = MakeImage(type, width, height, values);
        // The destination is new for each run and has the source's type but not its size. The
        // method has to size it, which callers check through `columns` and `rows`.
        ComPtr<IDispatch> dest = NewImage(type);
        std::vector<Variant> arguments = {Variant(source.Get()), Variant(dest.Get())};
        arguments.insert(arguments.end(), more.begin(), more.end());
        EXPECT_EQ(Call(vision.Get(), method, arguments).Long(), 0) << method;
        return Elements(Call(dest.Get(), "ImageToArray"), columns, rows);
    }
};

constexpr SCODE kNotInEnumeration = static_cast<SCODE>(0x800A017C);
// Small whole numbers read back unchanged from each of these types, RGB32 included, so the tests
// can share one list of expected pixels.
constexpr short kTypes[] = {0, 1, 2, 7, 4};  // U8, I16, SGL, U16, RGB32
}  // namespace

TEST_F(Geometry, FlipsAndTranspositionMoveThePixelsOfEveryType) {
    // 1 2 3
    // 4 5 6
    const std::vector<double> values = {1, 2, 3, 4, 5, 6};
    struct Case {
        short operation;
        long width, height;
        std::vector<double> expected;
    };
    // Operation 0 mirrors left to right, 1 top to bottom, and 2 does both. Operation 3 flips over
    // the main diagonal and 4 over the other one, so these two turn 3 x 2 into 2 x 3: the first
    // column 1, 4 becomes the first row under 3, and the last column read upwards, 6, 3, under 4.
    const Case cases[] = {
        {0, 3, 2, {3, 2, 1, 6, 5, 4}}, {1, 3, 2, {4, 5, 6, 1, 2, 3}}, {2, 3, 2, {6, 5, 4, 3, 2, 1}},
        {3, 2, 3, {1, 4, 2, 5, 3, 6}}, {4, 2, 3, {6, 3, 5, 2, 4, 1}},
    };
    for (short type : kTypes) {
        for (const Case& c : cases) {
            long columns = 0, rows = 0;
            EXPECT_EQ(Run("Symmetry", type, 3, 2, values, {Variant(c.operation)}, &columns, &rows), c.expected)
                << "type " << type << " operation " << c.operation;
            EXPECT_EQ(columns, c.width);
            EXPECT_EQ(rows, c.height);
        }
        long columns = 0, rows = 0;
        // Transpose must equal operation 3. The expected pixels are taken from the table by index,
        // so its row order matters here.
        EXPECT_EQ(Run("Transpose", type, 3, 2, values, {}, &columns, &rows), cases[3].expected) << type;
        EXPECT_EQ(columns, 2);
        EXPECT_EQ(rows, 3);
    }
}

// With an odd side the turn has a true centre pixel, so 5 stays and the others swap places across
// it. The results must match exactly, without tolerance, even though the angle is a float.
TEST_F(Geometry, HalfATurnIsTheCentralFlipAndNoTurnChangesNothing) {
    const std::vector<double> values = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    const std::vector<double> turned = {9, 8, 7, 6, 5, 4, 3, 2, 1};
    for (short type : kTypes) {
        EXPECT_EQ(Run("Rotate", type, 3, 3, values, {180.0f}), turned) << type;
        EXPECT_EQ(Run("Rotate", type, 3, 3, values, {0.0f}), values) << type;
        // Leaves out the two arguments after the angle to reach the last one; the zero turn below
        // gives them as 0 instead.
        EXPECT_EQ(Run("Rotate2", type, 3, 3, values, {180.0f, Variant::Missing(), Variant::Missing(), true}), turned)
            << type;
        EXPECT_EQ(Run("Rotate2", type, 3, 3, values, {0.0f, 0, 0}), values) << type;
    }
}

TEST_F(Geometry, ShiftFillsWhatItUncoversWithTheFillValueOfTheDestinationsType) {
    const std::vector<double> values = {1, 2, 3, 4, 5, 6};
    // Grey images take the fill as a number; RGB images as an OLE colour (255 is pure red).
    for (short type : kTypes) {
        // One to the right: 1, 2, 3 becomes 0, 1, 2. The omitted vertical shift and fill both
        // count as 0.
        EXPECT_EQ(Run("Shift", type, 3, 2, values, {1}), (std::vector<double>{0, 1, 2, 0, 4, 5})) << type;
        // One left and one down. The top row is uncovered entirely, and the bottom row is the old
        // 1, 2, 3 moved left, with the fill at its right end: 2, 3, 255.
        EXPECT_EQ(Run("Shift", type, 3, 2, values, {-1, 1, 255}), (std::vector<double>{255, 255, 255, 2, 3, 255}))
            << type;
    }
    // A system colour is resolved; the transparent colour passes as it is and is not black.
    const std::vector<double> white = Run("Shift", 4, 2, 1, {1, 2}, {1, 0, Variant(long(0x80000005))});
    EXPECT_NE(white[0], 0x80000005);
    // The picture moved one to the right, so pixel 1 holds the old first pixel and only pixel 0
    // was filled.
    EXPECT_EQ(white[1], 1);
}

TEST_F(Geometry, EnumerationsAreCheckedAfterTheImagesAreOpened) {
    ComPtr<IDispatch> image = MakeImage(0, 2, 2, {1, 2, 3, 4});
    // One image serves as source and destination, so the last check of the test can show that none
    // of the refused calls wrote to it.
    const Variant images[] = {Variant(image.Get()), Variant(image.Get())};
    struct Case {
        const char* method;
        std::vector<Variant> more;
    };
    // Each row has one value out of range. In the second View3D row that is the final 4, since
    // direction 0 is valid.
    const Case cases[] = {
        {"Symmetry", {Variant(short{-1})}}, {"Symmetry", {Variant(short{5})}},
        {"Rotate", {1.0f, 0, 5}},           {"Rotate2", {1.0f, 0, -1}},
        {"View3D", {Variant(short{4})}},    {"View3D", {Variant(short{0}), 2, 64, 30, 30, 20, 85, 4}},
    };
    for (const Case& c : cases) {
        std::vector<Variant> arguments = {images[0], images[1]};
        arguments.insert(arguments.end(), c.more.begin(), c.more.end());
        EXPECT_EQ(Try(vision.Get(), c.method, arguments).scode, kNotInEnumeration) << c.method;
        // A null image is reported first.
        arguments[0] = Variant(static_cast<IDispatch*>(nullptr));
        const CallResult r = Try(vision.Get(), c.method, arguments);
        // The call now has two errors, the null image and the bad value. A code other than the
        // enumeration one shows which was found first.
        EXPECT_NE(r.scode, kNotInEnumeration) << c.method;
        EXPECT_NE(r.hr, S_OK) << c.method;
    }
    EXPECT_EQ(Elements(Call(image.Get(), "ImageToArray")), (std::vector<double>{1, 2, 3, 4}));
}

TEST_F(Geometry, View3DDrawsAnEightBitPictureFromEveryDirection) {
    std::vector<double> values(64);
    // A ramp from 0 to 70 across the columns, the same in each row, with values that fit all three
    // source types.
    for (size_t i = 0; i < values.size(); ++i) values[i] = static_cast<double>(i % 8 * 10);
    for (short type : {short{0}, short{1}, short{2}}) {
        for (short direction = 0; direction < 4; ++direction) {
            ComPtr<IDispatch> source = MakeImage(type, 8, 8, values);
            ComPtr<IDispatch> dest = NewImage();
            EXPECT_EQ(
                Call(vision.Get(), "View3D", {Variant(source.Get()), Variant(dest.Get()), Variant(direction)}).Long(),
                0);
            // The drawing is 8-bit even when the source is signed 16-bit or single.
            EXPECT_EQ(Get(dest.Get(), "Type").Long(), 0);
            long columns = 0, rows = 0;
            const std::vector<double> pixels = Elements(Call(dest.Get(), "ImageToArray"), &columns, &rows);
            EXPECT_GT(columns, 40);  // at least the two borders of 20
            EXPECT_GT(rows, 40);
            // The background is 85 unless given; a drawing covers some of it.
            EXPECT_EQ(pixels[0], 85) << type << " " << direction;
        }
    }
}
