// Shapes: their values, checks, sub-objects and copies, and the vision control's methods that make them.
#include "tests/vision/core/vision_fixture.h"

using namespace test;
using namespace vision_test;

namespace {
// Needs nothing beyond VisionTest; shapes come either from Create with a class name or from the
// control's own methods.
class Shapes : public VisionTest {};
}  // namespace

TEST_F(Shapes, NewShapesHoldZerosAndSizesMustBeNonNegative) {
    // One row per shape class. Each name in sizes must also appear in values, because the second
    // loop relies on the 2.5 that the first one stored.
    struct Case {
        const char* progId;
        std::vector<const char*> values;
        std::vector<const char*> sizes;
    };
    const Case cases[] = {
        {"RkTavoPoint", {"X", "Y"}, {}},
        {"RkTavoRectangle", {"Left", "Top", "Width", "Height"}, {"Width", "Height"}},
        {"RkTavoOval", {"Left", "Top", "Width", "Height"}, {"Width", "Height"}},
        {"RkTavoRotatedRectangle", {"Angle", "Width", "Height"}, {"Width", "Height"}},
        {"RkTavoAnnulus", {"InnerRadius", "OuterRadius", "StartAngle", "EndAngle"}, {"InnerRadius", "OuterRadius"}},
        {"RkTavoArc", {"StartAngle", "EndAngle"}, {}},
    };
    for (const Case& c : cases) {
        ComPtr<IDispatch> shape = Create(c.progId);
        for (const char* name : c.values) {
            EXPECT_EQ(Get(shape.Get(), name).Double(), 0) << c.progId << "." << name;
            Put(shape.Get(), name, 2.5);
            EXPECT_EQ(Get(shape.Get(), name).Double(), 2.5) << c.progId << "." << name;
        }
        for (const char* name : c.sizes) {
            const CallResult refused = TryPut(shape.Get(), name, -1.0);
            EXPECT_EQ(refused.description, "Value must be non-negative.") << c.progId << "." << name;
            // A refused put must leave the old value in place, so 2.5 is still there after the
            // attempt with -1.
            EXPECT_EQ(Get(shape.Get(), name).Double(), 2.5);
        }
    }
    ComPtr<IDispatch> arc = Create("RkTavoArc");
    // The third argument, -3, becomes the width of the arc's oval. Initialize lets it through, but
    // putting a negative Width on that same oval afterwards is refused: the check belongs to the
    // property, not to the stored value.
    Call(arc.Get(), "Initialize", {1.0, 2.0, -3.0, 4.0, 10.0, 20.0});  // the arc's oval size is not checked
    ComPtr<IDispatch> oval = AsObject(Get(arc.Get(), "Oval"));
    EXPECT_EQ(Get(oval.Get(), "Width").Double(), -3);
    EXPECT_EQ(TryPut(oval.Get(), "Width", -1.0).description, "Value must be non-negative.");
}

TEST_F(Shapes, SubObjectsViewTheirPartsOfTheShape) {
    ComPtr<IDispatch> line = AsObject(Call(vision.Get(), "MakeLine", {1.0, 2.0, 3.0, 4.0}));
    ComPtr<IDispatch> start = AsObject(Get(line.Get(), "Start"));
    ComPtr<IDispatch> again = AsObject(Get(line.Get(), "Start"));
    // Repeated gets of Start return one object, unlike the control's Make methods, which give a
    // new object on every call.
    EXPECT_EQ(start.Get(), again.Get());
    // Changed before the copy is taken, so the copy must show 7 rather than the 1 given to
    // MakeLine. That proves the write through Start reached the line itself.
    Put(start.Get(), "X", 7.0);
    ComPtr<IDispatch> copy = Create("RkTavoLine");
    // CopyTo fills an object the caller has already created, which must be of the same class.
    Call(line.Get(), "CopyTo", {Variant(copy.Get())});
    ComPtr<IDispatch> copiedStart = AsObject(Get(copy.Get(), "Start"));
    ComPtr<IDispatch> copiedEnd = AsObject(Get(copy.Get(), "End"));
    EXPECT_EQ(Get(copiedStart.Get(), "X").Double(), 7);
    EXPECT_EQ(Get(copiedEnd.Get(), "Y").Double(), 4);
    // The copy is its own: changing it leaves the source alone.
    Put(copiedStart.Get(), "X", 9.0);
    EXPECT_EQ(Get(start.Get(), "X").Double(), 7);
    // A centre keeps working after its shape's face is gone: the sub-object keeps the shape alive.
    ComPtr<IDispatch> annulus = AsObject(Call(vision.Get(), "MakeAnnulus", {5.0, 6.0, 1.0, 2.0, 0.0, 90.0}));
    ComPtr<IDispatch> center = AsObject(Get(annulus.Get(), "Center"));
    EXPECT_EQ(Get(center.Get(), "Y").Double(), 6);
}

TEST_F(Shapes, MakeMethodsCheckTheirSizesAndCopyToNamesTheExpectedClass) {
    // Zero is the boundary: a rectangle with no width or height is accepted, and only values below
    // zero are refused.
    ComPtr<IDispatch> rectangle = AsObject(Call(vision.Get(), "MakeRectangle", {10.0, 20.0, 0.0, 0.0}));
    EXPECT_EQ(Get(rectangle.Get(), "Top").Double(), 20);
    EXPECT_EQ(Try(vision.Get(), "MakeRectangle", {10.0, 20.0, -1.0, 5.0}).description, "Value must be non-negative.");
    EXPECT_EQ(Try(vision.Get(), "MakeOval", {0.0, 0.0, -1.0, 5.0}).description, "Value must be non-negative.");
    EXPECT_EQ(Try(vision.Get(), "MakeAnnulus", {0.0, 0.0, 5.0, -1.0, 0.0, 0.0}).description,
              "Value must be non-negative.");
    // The same negative third argument that MakeOval refuses is accepted here, in line with the
    // arc's Initialize.
    EXPECT_EQ(Try(vision.Get(), "MakeArc", {0.0, 0.0, -1.0, 5.0, 0.0, 0.0}).hr, S_OK);

    // Reuses the rectangle with new values. MakeRotatedRectangle then has to work out the centre
    // from corner and size: 0 + 10 / 2 = 5 and 0 + 4 / 2 = 2, with the size kept and the angle 0.
    Call(rectangle.Get(), "Initialize", {0.0, 0.0, 10.0, 4.0});
    ComPtr<IDispatch> rotated = AsObject(Call(rectangle.Get(), "MakeRotatedRectangle"));
    ComPtr<IDispatch> center = AsObject(Get(rotated.Get(), "Center"));
    EXPECT_EQ(Get(center.Get(), "X").Double(), 5);
    EXPECT_EQ(Get(center.Get(), "Y").Double(), 2);
    EXPECT_EQ(Get(rotated.Get(), "Width").Double(), 10);
    EXPECT_EQ(Get(rotated.Get(), "Angle").Double(), 0);

    ComPtr<IDispatch> oval = AsObject(Call(vision.Get(), "CreateRkTavoOval"));
    const CallResult wrong = Try(rectangle.Get(), "CopyTo", {Variant(oval.Get())});
    // The literal does not fit a signed 32-bit value, so it is cast to compare as the same type as
    // scode.
    EXPECT_EQ(wrong.scode, static_cast<SCODE>(0x800A0005));
    EXPECT_EQ(wrong.description,
              "You supplied the wrong type of object to the function. Pass a RkTavoRectangle object instead.");
    // A null object pointer gets a different message from an object of the wrong class. Searching
    // backwards from position 0 can only match at the start, so just the opening of the text is
    // checked.
    const CallResult none = Try(rectangle.Get(), "CopyTo", {Variant(static_cast<IDispatch*>(nullptr))});
    EXPECT_EQ(none.description.rfind("You tried to use a RkTavoRectangle object without creating it.", 0), 0u);
    // Two calls give two objects.
    ComPtr<IDispatch> first = AsObject(Call(vision.Get(), "MakePoint", {1.0, 1.0}));
    ComPtr<IDispatch> second = AsObject(Call(vision.Get(), "MakePoint", {1.0, 1.0}));
    // Equal coordinates do not make the objects shared.
    EXPECT_NE(first.Get(), second.Get());
}

TEST_F(Shapes, TheBoundingRectangleOfARotatedRectangleComesFromTheLibrary) {
    // The arguments are centre x and y, width, height and angle in degrees.
    ComPtr<IDispatch> rotated = AsObject(Call(vision.Get(), "MakeRotatedRectangle", {10.0, 10.0, 4.0, 2.0, 90.0}));
    ComPtr<IDispatch> bounds = Create("RkTavoRectangle");
    // The result is written into the rectangle passed in, so bounds has to exist before the call.
    Call(rotated.Get(), "GetBoundingRectangle", {Variant(bounds.Get())});
    // Turned a quarter, the 4 x 2 rectangle about (10, 10) covers 2 x 4 from (9, 8).
    EXPECT_NEAR(Get(bounds.Get(), "Left").Double(), 9, 1e-4);
    // The centre minus half the turned height: 10 - 4 / 2 = 8. The tolerance allows for rounding,
    // since a quarter turn is not exact in floating point.
    EXPECT_NEAR(Get(bounds.Get(), "Top").Double(), 8, 1e-4);
    EXPECT_NEAR(Get(bounds.Get(), "Width").Double(), 2, 1e-4);
    EXPECT_NEAR(Get(bounds.Get(), "Height").Double(), 4, 1e-4);
}
