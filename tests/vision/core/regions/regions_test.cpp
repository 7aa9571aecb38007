// Regions: built from shapes and masks, handed to the library as one region descriptor.
#include <array>
#include <string>

#include "tests/vision/core/vision_fixture.h"

using namespace test;
using namespace vision_test;

namespace {
class Regions : public VisionTest {
  protected:
    ComPtr<IDispatch> regions = AsObject(Call(vision.Get(), "CreateRkTavoRegions"));
    // The mask of the regions on a width x height image, as 0/1 values.
    std::vector<double> Mask(long width, long height) {
        ComPtr<IDispatch> model =
            MakeImage(0, width, height, std::vector<double>(static_cast<size_t>(width * height), 0));
        ComPtr<IDispatch> mask = NewImage();
        EXPECT_EQ(
            Call(vision.Get(), "RegionsToMask", {Variant(mask.Get()), Variant(regions.Get()), Variant(model.Get()), 1})
                .Long(),
            0);
        return Elements(Call(mask.Get(), "ImageToArray"));
    }
};

// A width x height picture that is 1 inside [x0, x1] x [y0, y1] for each box.
std::vector<double> Boxes(long width, long height, std::vector<std::array<long, 4>> boxes) {
    std::vector<double> values(static_cast<size_t>(width * height), 0);
    for (const auto& b : boxes)
        for (long y = b[1]; y <= b[3]; ++y)
            for (long x = b[0]; x <= b[2]; ++x) values[static_cast<size_t>(y * width + x)] = 1;
    return values;
}
}  // namespace

TEST_F(Regions, ShapesBecomeARegionDescriptorAndAMask) {
    ComPtr<IDispatch> rectangle = AsObject(Call(vision.Get(), "MakeRectangle", {2.0, 1.0, 3.0, 2.0}));
    ComPtr<IDispatch> region = AsObject(Call(regions.Get(), "AddRectangle", {Variant(rectangle.Get())}));
    EXPECT_EQ(Get(region.Get(), "Shape").Long(), 32);
    EXPECT_TRUE(Get(region.Get(), "Active").Bool());
    EXPECT_EQ(Mask(8, 5), Boxes(8, 5, {{2, 1, 4, 2}}));
    // The region holds a copy: the client's rectangle stays free.
    Put(rectangle.Get(), "Left", 0.0);
    EXPECT_EQ(Mask(8, 5), Boxes(8, 5, {{2, 1, 4, 2}}));
    // An inactive region is left out of the descriptor.
    ComPtr<IDispatch> point = AsObject(Call(vision.Get(), "MakePoint", {7.0, 4.0}));
    ComPtr<IDispatch> second = AsObject(Call(regions.Get(), "AddPoint", {Variant(point.Get())}));
    EXPECT_EQ(Mask(8, 5), Boxes(8, 5, {{2, 1, 4, 2}, {7, 4, 7, 4}}));
    Put(second.Get(), "Active", false);
    EXPECT_EQ(Mask(8, 5), Boxes(8, 5, {{2, 1, 4, 2}}));
    // A region stands for its shape where a shape is asked for.
    ComPtr<IDispatch> target = Create("RkTavoRectangle");
    Call(region.Get(), "Move", {1, 1});
    Call(rectangle.Get(), "CopyTo", {Variant(region.Get())});  // into the region's rectangle
    EXPECT_EQ(Mask(8, 5), Boxes(8, 5, {{0, 1, 2, 2}}));
    ComPtr<IDispatch> oval = Create("RkTavoOval");
    EXPECT_EQ(Try(oval.Get(), "CopyTo", {Variant(region.Get())}).description,
              "You supplied the wrong type of object to the function. Pass a RkTavoOval object instead.");
    Call(regions.Get(), "GetBoundingRectangle", {Variant(target.Get())});
    EXPECT_EQ(Get(target.Get(), "Left").Double(), 0);
    EXPECT_EQ(Get(target.Get(), "Width").Double(), 3);
}

TEST_F(Regions, AMaskComesBackAsRegionsWithItsHoles) {
    // A ring (a 5 x 5 square with a 1-pixel hole) and a separate bar.
    std::vector<double> picture = Boxes(12, 7, {{1, 1, 5, 5}, {8, 2, 10, 2}});
    picture[3 * 12 + 3] = 0;
    ComPtr<IDispatch> mask = MakeImage(0, 12, 7, picture);
    Variant exceeded;
    EXPECT_EQ(Call(vision.Get(), "MaskToRegions",
                   {Variant(mask.Get()), Variant(regions.Get()), Variant::ByRef(&exceeded), false})
                  .Long(),
              0);
    EXPECT_FALSE(exceeded.Bool());
    EXPECT_EQ(Get(regions.Get(), "Count").Long(), 3);  // two outlines and the hole
    ComPtr<IDispatch> first = AsObject(Call(regions.Get(), "Item", {1}));
    EXPECT_EQ(Get(first.Get(), "Shape").Long(), 1024);
    EXPECT_EQ(Mask(12, 7), picture);
    // Copies are deep: emptying the source leaves the copy.
    ComPtr<IDispatch> copy = AsObject(Call(vision.Get(), "CreateRkTavoRegions"));
    Call(regions.Get(), "CopyTo", {Variant(copy.Get())});
    Call(regions.Get(), "RemoveAll");
    std::swap(regions, copy);
    EXPECT_EQ(Mask(12, 7), picture);
}

TEST_F(Regions, TransformRegionsMovesTheActiveRegions) {
    ComPtr<IDispatch> rectangle = AsObject(Call(vision.Get(), "MakeRectangle", {1.0, 1.0, 2.0, 2.0}));
    Call(regions.Get(), "AddRectangle", {Variant(rectangle.Get())});
    ComPtr<IDispatch> moved = AsObject(Call(vision.Get(), "CreateRkTavoRegions"));
    ComPtr<IDispatch> reference = AsObject(Call(vision.Get(), "CreateRkTavoCoordinateSystem"));
    ComPtr<IDispatch> measurement = AsObject(Call(vision.Get(), "CreateRkTavoCoordinateSystem"));
    ComPtr<IDispatch> origin = AsObject(Get(measurement.Get(), "Origin"));
    Put(origin.Get(), "X", 4.0);
    EXPECT_EQ(Call(vision.Get(), "TransformRegions",
                   {Variant(regions.Get()), Variant(moved.Get()), Variant(reference.Get()), Variant(measurement.Get())})
                  .Long(),
              0);
    std::swap(regions, moved);
    // A rectangle becomes a rotated rectangle, 4 pixels to the right.
    ComPtr<IDispatch> region = AsObject(Call(regions.Get(), "Item", {1}));
    EXPECT_EQ(Get(region.Get(), "Shape").Long(), 0x80000);
    EXPECT_EQ(Mask(8, 4), Boxes(8, 4, {{5, 1, 6, 2}}));
    const CallResult wrong =
        Try(vision.Get(), "TransformRegions",
            {Variant(regions.Get()), Variant(moved.Get()), Variant(regions.Get()), Variant(measurement.Get())});
    EXPECT_EQ(wrong.description,
              "You supplied the wrong type of object to the function. Pass a RkTavoCoordinateSystem object instead.");
    EXPECT_EQ(Try(regions.Get(), "RegionsToMask", {Variant(rectangle.Get())}).description,
              "Invalid function called on a Regions object that was not associated with a viewer.");
}

TEST_F(Regions, TheObsoleteCoordinateInterfaceStillBuildsShapes) {
    ComPtr<IDispatch> region = AsObject(Call(regions.Get(), "Add"));
    EXPECT_EQ(Get(region.Get(), "Shape").Long(), 1);
    EXPECT_EQ(Get(region.Get(), "PenColor").Long(), Get(regions.Get(), "DefaultRegionColor").Long());
    // Without a shape the arrays are only stored; a shape is then built from them.
    Put(region.Get(), "XData", Array1D(VT_I4, {1, 6, 6, 1}));
    Put(region.Get(), "YData", Array1D(VT_I4, {1, 1, 3}));
    EXPECT_EQ(Elements(Get(region.Get(), "XData")), (std::vector<double>{1, 6, 6, 1}));
    Put(region.Get(), "Shape", 1);  // still no shape: no points are read from the unequal arrays
    EXPECT_EQ(Get(region.Get(), "Shape").Long(), 1);
    EXPECT_EQ(Get(region.Get(), "XData").Type(), VT_ERROR);  // and the new empty contour holds none
    EXPECT_EQ(TryPut(region.Get(), "Shape", 256).description,
              "The minimum number of points have not been specified for the desired region.");
    Put(region.Get(), "XData", Array1D(VT_I4, {1, 6, 6, 1}));
    Put(region.Get(), "YData", Array1D(VT_I4, {1, 1, 3}));
    Put(region.Get(), "Shape", 256);  // a polygon of min(4, 3) points
    EXPECT_EQ(Get(region.Get(), "Shape").Long(), 256);
    EXPECT_EQ(Elements(Get(region.Get(), "XData")), (std::vector<double>{1, 6, 6}));
    // The y coordinates change, the x coordinates stay.
    Put(region.Get(), "YData", Array1D(VT_I4, {2, 2, 4}));
    EXPECT_EQ(Elements(Get(region.Get(), "YData")), (std::vector<double>{2, 2, 4}));
    EXPECT_EQ(Elements(Get(region.Get(), "XData")), (std::vector<double>{1, 6, 6}));

    Call(region.Get(), "SetRegion", {16, Array1D(VT_I4, {0, 5, 9}), Array1D(VT_I4, {1, 1}), false});
    EXPECT_EQ(Get(region.Get(), "Shape").Long(), 16);
    EXPECT_EQ(Elements(Get(region.Get(), "XData")), (std::vector<double>{0, 5}));
    EXPECT_FALSE(Get(region.Get(), "External").Bool());
    struct Case {
        long shape;
        const char* text;
    };
    const Case refused[] = {
        {0x40000,
         "The XData property, YData property, Shape property, and the SetRegion method are obsolete and do "
         "not support the annulus or rotated rectangle shapes."},
        {3, "Invalid region type"},
    };
    for (const Case& c : refused) EXPECT_EQ(TryPut(region.Get(), "Shape", c.shape).description, c.text) << c.shape;
    EXPECT_EQ(Try(region.Get(), "SetRegion", {32, Array1D(VT_I4, {1}), Array1D(VT_I4, {1})}).description,
              "The minimum number of points have not been specified for the desired region.");
    ComPtr<IDispatch> annulus = AsObject(Call(vision.Get(), "MakeAnnulus", {5.0, 5.0, 1.0, 3.0, 0.0, 360.0}));
    ComPtr<IDispatch> ring = AsObject(Call(regions.Get(), "AddAnnulus", {Variant(annulus.Get())}));
    EXPECT_EQ(Try(ring.Get(), "XData").scode, static_cast<SCODE>(0x800A017C));
}

TEST_F(Regions, ARegionTheLibraryRefusesFailsAsExceptionOnErrorSays) {
    // An annulus whose inner radius lies beyond its outer one is kept by the collection; the library
    // refuses it when a method hands it over.
    ComPtr<IDispatch> annulus = Create("RkTavoAnnulus");
    Call(annulus.Get(), "Initialize", {30.0, 30.0, 40.0, 10.0, 0.0, 0.0});
    Call(regions.Get(), "AddAnnulus", {Variant(annulus.Get())});
    ComPtr<IDispatch> image = MakeImage(0, 60, 60, std::vector<double>(3600, 0));
    ComPtr<IDispatch> dest = NewImage();
    ComPtr<IDispatch> criteria = Create("RkTavoParticleFilter2Data");
    Variant count;
    struct Use {
        const char* method;
        std::vector<Variant> arguments;
    };
    const std::vector<Use> uses = {
        {"Spoke",
         {Variant(image.Get()), Variant(regions.Get()), 0L, Variant(Create("RkTavoEdgeCoordinatesReport").Get())}},
        {"ConcentricRake",
         {Variant(image.Get()), Variant(regions.Get()), 0L, Variant(Create("RkTavoEdgeCoordinatesReport").Get())}},
        {"FindEdges3",
         {Variant(image.Get()), Variant(regions.Get()),
          Variant(AsObject(Call(vision.Get(), "CreateRkTavoEdgeReport2")).Get())}},
        {"FindStraightEdges",
         {Variant(image.Get()), Variant(regions.Get()), 0L, Variant(Create("RkTavoStraightEdges").Get())}},
        {"ParticleFilter3",
         {Variant(image.Get()), Variant(dest.Get()), Variant(criteria.Get()), true, Variant::ByRef(&count),
          Variant::Missing(), Variant::Missing(), Variant(regions.Get())}},
        {"Rake",
         {Variant(image.Get()), Variant(regions.Get()), 0L, Variant(Create("RkTavoEdgeCoordinatesReport").Get())}},
        {"RegionsToMask", {Variant(dest.Get()), Variant(regions.Get()), Variant(image.Get()), 1}},
        {"LearnColor",
         {Variant(MakeImage(4, 60, 60, std::vector<double>(3600, 255)).Get()),
          Variant(Create("RkTavoColorInformation").Get()), Variant(regions.Get())}},
        {"FindLCDSegments",
         {Variant(image.Get()), Variant(regions.Get()),
          Variant(AsObject(Call(vision.Get(), "CreateRkTavoLCDInformation")).Get())}},
        {"ReadBarcode",
         {Variant(image.Get()), short{32}, Variant(AsObject(Call(vision.Get(), "CreateRkTavoBarcodeReport")).Get()),
          Variant(regions.Get())}},
    };
    for (const Use& use : uses) {
        Put(vision.Get(), "ExceptionOnError", false);
        const CallResult returned = Try(vision.Get(), use.method, use.arguments);
        EXPECT_EQ(returned.scode, 0) << use.method << ": " << returned.description;
        EXPECT_EQ(returned.value.Long(), -31020) << use.method;
        Put(vision.Get(), "ExceptionOnError", true);
        const CallResult raised = Try(vision.Get(), use.method, use.arguments);
        EXPECT_NE(raised.scode, 0) << use.method;
        EXPECT_NE(raised.description.find("Invalid parameter"), std::string::npos) << use.method;
    }
}
