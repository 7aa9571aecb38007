// Binary shape matching through the vision control: rectangles moved, turned and scaled among other
// figures, and the shape report's older indexed face.
#include <cmath>
#include <vector>

#include "tests/vision/core/vision_fixture.h"

using namespace test;
using namespace vision_test;

namespace {

constexpr SCODE kInvalidArgument = static_cast<SCODE>(0x800A0005);

struct Box {
    int left, top, width, height;
};

// 1 inside the boxes and below the diagonal of the triangle's box.
std::vector<double> Picture(int width, int height, const std::vector<Box>& boxes, Box triangle = {0, 0, 0, 0}) {
    std::vector<double> pixels(static_cast<size_t>(width) * height, 0);
    for (const Box& b : boxes)
        for (int y = b.top; y < b.top + b.height; ++y)
            for (int x = b.left; x < b.left + b.width; ++x) pixels[static_cast<size_t>(y) * width + x] = 1;
    for (int y = 0; y < triangle.height; ++y)
        for (int x = 0; x <= y * triangle.width / std::max(triangle.height, 1); ++x)
            pixels[static_cast<size_t>(triangle.top + y) * width + triangle.left + x] = 1;
    return pixels;
}

class ShapeMatching : public VisionTest {};

}  // namespace

TEST_F(ShapeMatching, TurnedAndScaledCopiesOfThePatternAreFoundAndNothingElse) {
    ComPtr<IDispatch> pattern = MakeImage(0, 50, 30, Picture(50, 30, {{8, 6, 30, 14}}));
    ComPtr<IDispatch> source = MakeImage(
        0, 200, 110,
        Picture(200, 110, {{10, 10, 30, 14}, {60, 5, 14, 30}, {10, 50, 60, 28}, {90, 50, 20, 20}}, {130, 10, 30, 30}));
    ComPtr<IDispatch> destination = NewImage();
    ComPtr<IDispatch> report = AsObject(Call(vision.Get(), "CreateRkTavoShapeReport"));
    ASSERT_EQ(Call(vision.Get(), "ShapeMatch",
                   {Variant(source.Get()), Variant(pattern.Get()), Variant(destination.Get()), Variant(report.Get())})
                  .Long(),
              0);
    ASSERT_EQ(Get(report.Get(), "Count").Long(), 3);
    EXPECT_EQ(Get(report.Get(), "_Count").Long(), 3);
    // Found in the order of the particles from the top: the turned one, the same one, the large one.
    EXPECT_EQ(Get(report.Get(), "RectLeft", {1L}).Long(), 60);
    EXPECT_EQ(Get(report.Get(), "RectWidth", {1L}).Long(), 14);
    EXPECT_EQ(Get(report.Get(), "ShapeSize", {1L}).Long(), 30 * 14);
    EXPECT_NEAR(Get(report.Get(), "Score", {1L}).Double(), 1000.0, 1e-3);
    EXPECT_EQ(Get(report.Get(), "CentroidX", {2L}).Long(), 25);  // 24.5 rounded away from zero
    EXPECT_EQ(Get(report.Get(), "RectHeight", {3L}).Long(), 28);
    EXPECT_EQ(Try(report.Get(), "CentroidX", {0L}).scode, kInvalidArgument);
    EXPECT_EQ(Try(report.Get(), "CentroidX", {4L}).scode, kInvalidArgument);
    // The destination holds the matching objects only.
    double kept = 0;
    for (double v : Elements(Call(destination.Get(), "ImageToArray"))) kept += v;
    EXPECT_EQ(kept, 30 * 14 * 2 + 60 * 28);
    // Without scale invariance the large one is another shape.
    ASSERT_EQ(Call(vision.Get(), "ShapeMatch",
                   {Variant(source.Get()), Variant(pattern.Get()), Variant(destination.Get()), Variant(report.Get()),
                    false, 0.03, true})
                  .Long(),
              0);
    EXPECT_EQ(Get(report.Get(), "Count").Long(), 2);
    // The source may be the destination.
    ASSERT_EQ(Call(vision.Get(), "ShapeMatch",
                   {Variant(source.Get()), Variant(pattern.Get()), Variant(source.Get()), Variant(report.Get())})
                  .Long(),
              0);
    EXPECT_EQ(Get(report.Get(), "Count").Long(), 3);
    double left = 0;
    for (double v : Elements(Call(source.Get(), "ImageToArray"))) left += v;
    EXPECT_EQ(left, 30 * 14 * 2 + 60 * 28);
    // Items view their records: a written rectangle shows through the indexed face.
    ComPtr<IDispatch> item = AsObject(Call(report.Get(), "Item", {1L}));
    Put(AsObject(Get(item.Get(), "BoundingRectangle")).Get(), "Left", -2.5);
    EXPECT_EQ(Get(report.Get(), "RectLeft", {1L}).Long(), -3);
    Put(AsObject(Get(item.Get(), "BoundingRectangle")).Get(), "Width", 3.0e9);
    EXPECT_EQ(Get(report.Get(), "RectWidth", {1L}).Long(), 2147483647);
}

TEST_F(ShapeMatching, ArgumentsAreCheckedInTheirOrderAndTheReportIsClosedOnEveryPath) {
    ComPtr<IDispatch> pattern = MakeImage(0, 20, 20, Picture(20, 20, {{2, 2, 10, 5}}));
    ComPtr<IDispatch> report = Create("RkTavoShapeReport");
    Call(report.Get(), "Add", {2L});
    // A missing destination is refused before the pattern or the report are looked at.
    const CallResult noDestination =
        Try(vision.Get(), "ShapeMatch", {Variant(pattern.Get()), Variant(), Variant(), Variant()});
    EXPECT_EQ(noDestination.scode, kInvalidArgument);
    EXPECT_NE(noDestination.description.find("Image"), std::string::npos) << noDestination.description;
    ComPtr<IDispatch> destination = NewImage();
    EXPECT_EQ(Try(vision.Get(), "ShapeMatch",
                  {Variant(pattern.Get()), Variant(pattern.Get()), Variant(destination.Get()), Variant(report.Get()),
                   Variant::Missing(), "not a number"})
                  .hr,
              DISP_E_TYPEMISMATCH);
    EXPECT_EQ(Get(report.Get(), "Count").Long(), 2);
    // A pattern without an object is a library failure.
    Put(vision.Get(), "ExceptionOnError", false);
    ComPtr<IDispatch> empty = MakeImage(0, 20, 20, std::vector<double>(400, 0));
    EXPECT_LT(Call(vision.Get(), "ShapeMatch",
                   {Variant(pattern.Get()), Variant(empty.Get()), Variant(destination.Get()), Variant(report.Get())})
                  .Long(),
              0);
}
