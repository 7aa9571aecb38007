// Golden templates: a plate with a hole and a bar, learned upright, and scenes in which it lies moved,
// turned and scaled, lit differently, or with a blot on it.
#include <algorithm>
#include <cmath>
#include <vector>

#include "tests/vision/core/files/files_folder.h"
#include "tests/vision/core/vision_fixture.h"

using namespace test;
using namespace vision_test;

namespace {

constexpr double kPi = 3.14159265358979323846;
// An even size puts the template's centre between pixels, at (39.5, 31.5). The 60 x 44 plate
// leaves 10 pixels of background on each side, so its outer edges belong to what is learned.
constexpr long kTemplateWidth = 80, kTemplateHeight = 64;
constexpr long kSceneWidth = 200, kSceneHeight = 160;
// The levels leave room for the changes the tests make: the plate at 180 goes to 240 or 120 under
// a blot of 60, and to 205 under light of 25, so the clamp to 0..255 in Scene does not shrink
// those differences.
constexpr double kPlate = 180, kBackground = 60, kBar = 120;

// The part's brightness at (u, v) from its centre.
double Part(double u, double v) {
    if (std::fabs(u) >= 30 || std::fabs(v) >= 22) return kBackground;
    // The hole has radius 7 about (-12, 0) and so ends at u = -5, well short of the bar at u = 8.
    // Hole and bar do not overlap, so the order of these two tests does not matter.
    if (std::hypot(u + 12, v) < 7) return kBackground;
    // The bar runs from v = -10 to 12, not evenly about the centre line. With the hole on one side
    // only, no half turn or mirroring maps the part onto itself, so a wrong pose cannot pass as
    // the right one.
    if (u >= 8 && u <= 18 && v >= -10 && v <= 12) return kBar;
    return kPlate;
}

// A blot of `side` x `side` pixels whose brightness changes by `change`.
struct Blot {
    // The corner (x, y) is in scene pixels, so a blot does not turn or scale with the part. A side
    // of 0, the default, means no blot.
    double x = 0, y = 0, side = 0, change = 0;
};

// The part with its centre at (x, y), turned counter-clockwise by `angle` degrees and scaled, over the
// background, each pixel the mean of 4 x 4 samples; `light` is added everywhere.
std::vector<double> Scene(long width, long height, double x, double y, double angle, double scale, double light = 0,
                          Blot blot = {}) {
    const double c = std::cos(angle * kPi / 180), s = std::sin(angle * kPi / 180);
    std::vector<double> pixels(static_cast<size_t>(width * height));
    for (long py = 0; py < height; ++py)
        for (long px = 0; px < width; ++px) {
            double sum = 0;
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx) {
                    // Whole coordinates are pixel centres: the four samples lie at -0.375, -0.125,
                    // 0.125 and 0.375 from px. This is why the middle of an 80 pixel row is 39.5
                    // and not 40.
                    const double dx = px + (sx + 0.5) / 4 - 0.5 - x, dy = py + (sy + 0.5) / 4 - 0.5 - y;
                    // Works backwards from the scene to the part: undo the turn, then the scale.
                    // With y pointing down, a part point (1, 0) at 90 degrees lands at (0, -1),
                    // which is upwards, hence counter-clockwise.
                    sum += Part((dx * c - dy * s) / scale, (dx * s + dy * c) / scale);
                }
            double value = sum / 16 + light;
            // The far sides are excluded, so a blot of side 6 at a whole-numbered corner changes
            // exactly 36 pixels. It is added after the averaging and has hard edges at every
            // angle.
            if (blot.side > 0 && px >= blot.x && px < blot.x + blot.side && py >= blot.y && py < blot.y + blot.side)
                value += blot.change;
            pixels[static_cast<size_t>(py * width + px)] = std::clamp(value, 0.0, 255.0);
        }
    return pixels;
}

class GoldenTemplates : public VisionTest {
  protected:
    // Learning marks the image itself, so the returned image serves as the golden template. EXPECT
    // is used because ASSERT returns without a value and would not compile in a function that
    // returns one.
    ComPtr<IDispatch> Learned() {
        ComPtr<IDispatch> image = MakeImage(
            0, kTemplateWidth, kTemplateHeight,
            Scene(kTemplateWidth, kTemplateHeight, (kTemplateWidth - 1) / 2.0, (kTemplateHeight - 1) / 2.0, 0, 1));
        EXPECT_EQ(Call(vision.Get(), "LearnGoldenTemplate", {Variant(image.Get())}).Long(), 0);
        return image;
    }
    // Angle is in degrees as in Scene, but scale is in percent: Scene's 1.25 is 125 here. X and Y
    // are set through the object that Position hands out and it is not put back, so the tests rely
    // on that object being the alignment's own.
    ComPtr<IDispatch> Alignment(double x, double y, double angle, double scale = 100) {
        ComPtr<IDispatch> alignment = AsObject(Call(vision.Get(), "CreateRkTavoInspectionAlignment"));
        ComPtr<IDispatch> position = AsObject(Get(alignment.Get(), "Position"));
        Put(position.Get(), "X", x);
        Put(position.Get(), "Y", y);
        Put(alignment.Get(), "Angle", angle);
        Put(alignment.Get(), "ScalePercentage", scale);
        return alignment;
    }
    // These defaults are the tests' own: an edge band of 3, where a fresh options object has 0.
    // One threshold serves both directions, and 30 is half of the 60 by which the first test's
    // blots differ.
    ComPtr<IDispatch> Options(long normalization = 0, long edges = 3, long registration = 0, double threshold = 30) {
        ComPtr<IDispatch> options = AsObject(Call(vision.Get(), "CreateRkTavoInspectionOptions"));
        Put(options.Get(), "NormalizationMethod", normalization);
        Put(options.Get(), "EdgeThicknessToIgnore", edges);
        Put(options.Get(), "RegistrationMethod", registration);
        Put(options.Get(), "BrightThreshold", threshold);
        Put(options.Get(), "DarkThreshold", threshold);
        return options;
    }
    // The bright and dark defect pixels found in a scene.
    std::pair<long, long> Defects(IDispatch* scene, IDispatch* golden, IDispatch* alignment, IDispatch* options) {
        ComPtr<IDispatch> bright = NewImage(), dark = NewImage();
        EXPECT_EQ(Call(vision.Get(), "CompareGoldenTemplate",
                       {Variant(scene), Variant(golden), Variant(alignment), Variant(options), Variant(bright.Get()),
                        Variant(dark.Get())})
                      .Long(),
                  0);
        // Defect images have the size of the scene, not of the template, so defects are counted in
        // scene pixels. Scenes passed here must therefore be kSceneWidth wide.
        EXPECT_EQ(Get(bright.Get(), "Width").Long(), kSceneWidth);
        return {Count(bright.Get()), Count(dark.Get())};
    }
    // Counts any value other than 0, so it works for binary defect images and for grey ones alike.
    static long Count(IDispatch* image) {
        long marked = 0;
        for (double v : Elements(Call(image, "ImageToArray"))) marked += v != 0;
        return marked;
    }
};

}  // namespace

TEST_F(GoldenTemplates, AGoodPartMovedTurnedAndScaledShowsNoDefectAndABlotShowsItsSize) {
    ComPtr<IDispatch> golden = Learned();
    EXPECT_TRUE(Get(golden.Get(), "IsGoldenTemplate").Bool());
    struct Pose {
        double x, y, angle, scale;
    };
    for (const Pose& pose :
         {Pose{100, 80, 0, 1}, Pose{110, 75, 20, 1}, Pose{90, 85, -35, 1.25}, Pose{95, 70, 160, 0.8}}) {
        const double c = std::cos(pose.angle * kPi / 180), s = std::sin(pose.angle * kPi / 180);
        // Where the plate's flat middle above the hole lies: (0, -15) from the part's centre.
        const double bx = pose.x + pose.scale * (-15 * s), by = pose.y + pose.scale * (-15 * c);
        ComPtr<IDispatch> alignment = Alignment(pose.x, pose.y, pose.angle, pose.scale * 100);
        ComPtr<IDispatch> options = Options();
        ComPtr<IDispatch> good = MakeImage(0, kSceneWidth, kSceneHeight,
                                           Scene(kSceneWidth, kSceneHeight, pose.x, pose.y, pose.angle, pose.scale));
        EXPECT_EQ(Defects(good.Get(), golden.Get(), alignment.Get(), options.Get()), std::make_pair(0L, 0L))
            << pose.angle;
        for (double change : {60.0, -60.0}) {
            ComPtr<IDispatch> blotted =
                MakeImage(0, kSceneWidth, kSceneHeight,
                          Scene(kSceneWidth, kSceneHeight, pose.x, pose.y, pose.angle, pose.scale, 0,
                                {std::floor(bx) - 3, std::floor(by) - 3, 6, change}));
            const auto [bright, dark] = Defects(blotted.Get(), golden.Get(), alignment.Get(), options.Get());
            // The count is exact at every scale because blot and defect image are both in scene
            // pixels. The spot must stay clear of the hole, the bar and the plate's rim, or the
            // ignored edge band would take some of the 36 away.
            EXPECT_EQ(change > 0 ? bright : dark, 36) << pose.angle << " " << change;
            EXPECT_EQ(change > 0 ? dark : bright, 0) << pose.angle << " " << change;
        }
    }
}

TEST_F(GoldenTemplates, NormalisationRegistrationAndEdgesDecideWhatCounts) {
    ComPtr<IDispatch> golden = Learned();
    // Lit 25 brighter: everything is a bright defect unless the brightness is matched.
    ComPtr<IDispatch> lit =
        MakeImage(0, kSceneWidth, kSceneHeight, Scene(kSceneWidth, kSceneHeight, 100, 80, 10, 1, 25));
    ComPtr<IDispatch> placed = Alignment(100, 80, 10);
    // The threshold of 20 lies below the added 25. The plate has only 60 x 44 = 2640 pixels, so
    // passing 3000 also needs the background around it in the template to be compared.
    EXPECT_GT(Defects(lit.Get(), golden.Get(), placed.Get(), Options(0, 3, 0, 20).Get()).first, 3000);
    for (long normalization : {1L, 2L})
        EXPECT_EQ(Defects(lit.Get(), golden.Get(), placed.Get(), Options(normalization, 3, 0, 20).Get()),
                  std::make_pair(0L, 0L))
            << normalization;

    // Placed two pixels off: the edges show as defects, unless a wide band about them is ignored or
    // the template is registered on the part.
    ComPtr<IDispatch> scene = MakeImage(0, kSceneWidth, kSceneHeight, Scene(kSceneWidth, kSceneHeight, 100, 80, 10, 1));
    ComPtr<IDispatch> off = Alignment(102, 79, 10);
    // The shift leaves bright defects on one side of an edge and dark ones on the other, so the
    // two counts are added. The offset of (2, -1) is about 2.2 pixels long, well within the band
    // of 7 used next.
    const auto careless = Defects(scene.Get(), golden.Get(), off.Get(), Options(0, 0).Get());
    EXPECT_GT(careless.first + careless.second, 100);
    const auto wide = Defects(scene.Get(), golden.Get(), off.Get(), Options(0, 7).Get());
    EXPECT_EQ(wide.first + wide.second, 0);
    const auto registered = Defects(scene.Get(), golden.Get(), off.Get(), Options(0, 3, 1).Get());
    EXPECT_EQ(registered.first + registered.second, 0);

    // Grey defect images hold how much brighter or darker a pixel is.
    ComPtr<IDispatch> options = Options(0, 3, 0, 30);
    Put(options.Get(), "Binary", false);
    // The corner (97, 62) puts the blot on the same flat spot as in the first test, at (0, -15)
    // from the centre.
    ComPtr<IDispatch> blotted =
        MakeImage(0, kSceneWidth, kSceneHeight, Scene(kSceneWidth, kSceneHeight, 100, 80, 0, 1, 0, {97, 62, 6, 50}));
    ComPtr<IDispatch> bright = NewImage();
    // The dark image is left out, so this also shows that the call succeeds with only a bright
    // one.
    ASSERT_EQ(Call(vision.Get(), "CompareGoldenTemplate",
                   {Variant(blotted.Get()), Variant(golden.Get()), Variant(Alignment(100, 80, 0).Get()),
                    Variant(options.Get()), Variant(bright.Get())})
                  .Long(),
              0);
    std::vector<double> values = Elements(Call(bright.Get(), "ImageToArray"));
    // The value is the whole difference of 50, not the 20 by which it exceeds the threshold of 30.
    EXPECT_EQ(*std::max_element(values.begin(), values.end()), 50);
    EXPECT_EQ(Count(bright.Get()), 36);
}

TEST_F(GoldenTemplates, TheLearnedTemplateTravelsWithCopiesAndFiles) {
    ComPtr<IDispatch> golden = Learned();
    ComPtr<IDispatch> copy = NewImage();
    Call(vision.Get(), "Copy", {Variant(golden.Get()), Variant(copy.Get())});
    TestFolder folder;
    const std::string path = folder / "golden.png";
    // The copy is written, not the original, so the template must survive both the copying and the
    // file for the checks below to pass. ASSERT stops the test here, since reading needs the file.
    ASSERT_EQ(Call(vision.Get(), "WriteImageAndVisionInfo", {Variant(copy.Get()), path.c_str()}).Long(), 0);
    ComPtr<IDispatch> read = NewImage();
    ASSERT_EQ(Call(vision.Get(), "ReadImageAndVisionInfo", {Variant(read.Get()), path.c_str()}).Long(), 0);
    EXPECT_TRUE(Get(read.Get(), "IsGoldenTemplate").Bool());
    EXPECT_FALSE(Get(read.Get(), "IsTemplate").Bool());
    // At 30 degrees this blot straddles the plate's right rim: its corner pixel (120, 65) lies at
    // u = 24.8 and (125, 60) at u = 31.7. Part of it can fall into the ignored edge band, so only
    // the presence of dark defects is checked, not a count.
    ComPtr<IDispatch> scene =
        MakeImage(0, kSceneWidth, kSceneHeight, Scene(kSceneWidth, kSceneHeight, 100, 80, 30, 1, 0, {120, 60, 6, -70}));
    const auto [bright, dark] = Defects(scene.Get(), read.Get(), Alignment(100, 80, 30).Get(), Options().Get());
    EXPECT_EQ(bright, 0);
    EXPECT_GT(dark, 0);
}

TEST_F(GoldenTemplates, OptionsAndAlignmentHoldTheirSettings) {
    ComPtr<IDispatch> options = Create("RkTavoInspectionOptions");
    EXPECT_EQ(Get(options.Get(), "RegistrationMethod").Long(), 0);
    EXPECT_EQ(Get(options.Get(), "NormalizationMethod").Long(), 0);
    EXPECT_EQ(Get(options.Get(), "EdgeThicknessToIgnore").Long(), 0);
    EXPECT_EQ(Get(options.Get(), "BrightThreshold").Double(), 30.0);
    EXPECT_EQ(Get(options.Get(), "DarkThreshold").Double(), 30.0);
    EXPECT_TRUE(Get(options.Get(), "Binary").Bool());
    // A number other than 0 is accepted for the flag and reads back as true.
    Put(options.Get(), "Binary", 7L);
    EXPECT_TRUE(Get(options.Get(), "Binary").Bool());
    // Set to a value other than the default first, so that the check after the loop shows that a
    // refused value leaves the old one in place.
    Put(options.Get(), "NormalizationMethod", 2L);
    // The values lie just outside each range. The 2 refused for RegistrationMethod is the same 2
    // that NormalizationMethod has just accepted, so each property has its own limits.
    for (const auto& [name, value] : {std::pair{"RegistrationMethod", -1L}, std::pair{"RegistrationMethod", 2L},
                                      std::pair{"NormalizationMethod", 3L}}) {
        const CallResult refused = TryPut(options.Get(), name, value);
        EXPECT_EQ(refused.scode, static_cast<SCODE>(0x800A017C)) << name << value;
        EXPECT_EQ(refused.description, "Value not in enumeration.") << name << value;
    }
    EXPECT_EQ(Get(options.Get(), "NormalizationMethod").Long(), 2);

    ComPtr<IDispatch> alignment = Create("RkTavoInspectionAlignment");
    ComPtr<IDispatch> position = AsObject(Get(alignment.Get(), "Position"));
    EXPECT_EQ(Get(position.Get(), "X").Double(), 0.0);
    EXPECT_EQ(Get(alignment.Get(), "Angle").Double(), 0.0);
    EXPECT_EQ(Get(alignment.Get(), "Scale").Double(), 100.0);
    // The late-bound name and the type library's reach one field.
    Put(alignment.Get(), "Scale", 80.0);
    EXPECT_EQ(Get(alignment.Get(), "ScalePercentage").Double(), 80.0);
    EXPECT_EQ(DispidOf(alignment.Get(), "Scale"), DispidOf(alignment.Get(), "ScalePercentage"));
}

TEST_F(GoldenTemplates, BadArgumentsAreRefusedInOrderAndUnlearnedTemplatesWithACode) {
    ComPtr<IDispatch> golden = Learned();
    // A point stands in for an alignment here, and below it is the valid second argument of
    // LearnGoldenTemplate.
    ComPtr<IDispatch> point = Create("RkTavoPoint");
    // The alignment is checked before the images, even when the inspection image is none.
    const Variant nothing(static_cast<IDispatch*>(nullptr));
    const CallResult wrong =
        Try(vision.Get(), "CompareGoldenTemplate", {nothing, Variant(golden.Get()), Variant(point.Get())});
    EXPECT_EQ(wrong.description,
              "You supplied the wrong type of object to the function. Pass a "
              "RkTavoInspectionAlignment object instead.");
    const CallResult noImage =
        Try(vision.Get(), "CompareGoldenTemplate", {nothing, Variant(golden.Get()), Variant(Alignment(0, 0, 0).Get())});
    EXPECT_EQ(noImage.description, "Invalid Image object.");
    // The point is accepted as second argument, so the complaint is about the 3, which is no
    // image. The next call puts an image where the point belongs and gets the other message.
    EXPECT_EQ(Try(vision.Get(), "LearnGoldenTemplate", {Variant(golden.Get()), Variant(point.Get()), 3L}).description,
              "Invalid Image object.");
    EXPECT_EQ(Try(vision.Get(), "LearnGoldenTemplate", {Variant(golden.Get()), Variant(golden.Get())}).description,
              "You supplied the wrong type of object to the function. Pass a RkTavoPoint object instead.");

    // From here on failures come back as return codes, so the calls below use Call and compare its
    // result with 0, where those above read the error's description through Try.
    Put(vision.Get(), "ExceptionOnError", false);
    ComPtr<IDispatch> plain = MakeImage(0, 8, 8, std::vector<double>(64, 10));
    ComPtr<IDispatch> scene = MakeImage(0, kSceneWidth, kSceneHeight, Scene(kSceneWidth, kSceneHeight, 100, 80, 0, 1));
    ComPtr<IDispatch> alignment = Alignment(100, 80, 0);
    const long unlearned = Call(vision.Get(), "CompareGoldenTemplate",
                                {Variant(scene.Get()), Variant(plain.Get()), Variant(alignment.Get())})
                               .Long();
    EXPECT_NE(unlearned, 0);
    // Scene and alignment are those of the call above, and the template is now a learned one, so
    // the scale of 0 is what makes this call fail.
    Put(alignment.Get(), "ScalePercentage", 0.0);
    EXPECT_NE(Call(vision.Get(), "CompareGoldenTemplate",
                   {Variant(scene.Get()), Variant(golden.Get()), Variant(alignment.Get())})
                  .Long(),
              0);
    ComPtr<IDispatch> colour = NewImage(4);
    EXPECT_NE(Call(vision.Get(), "LearnGoldenTemplate", {Variant(colour.Get())}).Long(), 0);
    // A failed learning must not leave the image marked as a golden template.
    EXPECT_FALSE(Get(colour.Get(), "IsGoldenTemplate").Bool());
}
