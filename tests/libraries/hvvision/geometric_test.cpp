// Geometric templates through the library's exports: arguments and blocks the library refuses, the
// multiple template's life, and features of curves handed over as a report.
#include <cmath>
#include <vector>

#include "tests/libraries/hvvision/library_fixture.h"

namespace {

using GeometricTemplates = LibraryTest;

// Learning and, through a copy, the match options use the same curve settings.
constexpr Priv_CurveOptions kCurves = {0, 75, 1, 25, 15, 15, 10, 0, 0};
constexpr Priv_LearnGeometricPatternAdvancedOptions kLearning = {10, 0.2, 5, 15, 0.5, 25, 2};

// A bright square with a dark hole on a dark ground.
void Plate(TavoImage* image) {
    std::vector<uint8_t> pixels(64 * 64, 30);
    // The square covers 12 to 51 both ways, so its centre is at 31.5, where the match is expected.
    // The hole around (24, 30) lies left of the centre, which tells a turned plate from an upright
    // one.
    for (int y = 12; y < 52; ++y)
        for (int x = 12; x < 52; ++x) pixels[y * 64 + x] = std::hypot(x - 24, y - 30) < 6 ? 30 : 210;
    ASSERT_EQ(tavoArrayToImage(image, pixels.data(), 64, 64), 1);
}

TEST_F(GeometricTemplates, ArgumentsAndBlocksThatAreNoneAreRefused) {
    ScopedImage plate(kTavoImageU8), plain(kTavoImageU8);
    Plate(plate.image);
    // Both images have the same pixels, but only the first is learned. The second thus serves as
    // an image without a template and later as the picture to search.
    Plate(plain.image);
    EXPECT_EQ(tavoLearnGeometricPattern(plate.image, 0, 0, nullptr, &kLearning, nullptr), 0);
    EXPECT_EQ(TakeError(), kTavoErrorInvalidParameter);
    // An angle that is not a number is refused like a missing options block.
    EXPECT_EQ(tavoLearnGeometricPattern(plate.image, NAN, 0, &kCurves, &kLearning, nullptr), 0);
    EXPECT_EQ(TakeError(), kTavoErrorInvalidParameter);
    // Learning stores the template in the image itself, which is why the image is what gets added
    // below.
    ASSERT_EQ(tavoLearnGeometricPattern(plate.image, 0, 0, &kCurves, &kLearning, nullptr), 1);
    // A multiple template takes copies: the image may go on changing.
    void* templates = tavoPrivCreateMultipleGeometricTemplate();
    ASSERT_NE(templates, nullptr);
    EXPECT_EQ(tavoPrivAddGeometricTemplate(templates, plain.image, "plain"), 0);
    EXPECT_EQ(TakeError(), kTavoErrorNoGeometricTemplate);
    // An image in place of the multiple template is recognised as the wrong kind of object and
    // gives a different error from an image that has no template.
    EXPECT_EQ(tavoPrivAddGeometricTemplate(plate.image, plate.image, "not a template"), 0);
    EXPECT_EQ(TakeError(), kTavoErrorInvalidParameter);
    ASSERT_EQ(tavoPrivAddGeometricTemplate(templates, plate.image, "plate"), 1);
    // Removing the template from its image right after adding it proves the copy: learning and
    // matching below still find the plate.
    ASSERT_EQ(tavoRemoveVisionInfo2(plate.image, kTavoVisionInfoGeometricTemplate), 1);
    int32_t writable = -1;
    // The flag is 0 while the added template has not been learned with the set, and 1 after that.
    ASSERT_EQ(tavoPrivCheckMultipleGeometricTemplate(templates, &writable), 1);
    EXPECT_EQ(writable, 0);
    EXPECT_EQ(tavoPrivSetGeometricTemplateMatchOptions(templates, "plate", nullptr), 0);
    EXPECT_EQ(TakeError(), kTavoErrorInvalidParameter);
    ASSERT_EQ(tavoPrivLearnMultipleGeometricPatterns(templates), 1);
    ASSERT_EQ(tavoPrivCheckMultipleGeometricTemplate(templates, &writable), 1);
    EXPECT_EQ(writable, 1);
    LibraryArray report;
    ASSERT_EQ(tavoPrivMatchMultipleGeometricPatterns(plain.image, templates, nullptr, &report.handle), 1);
    int32_t count = 0;
    tavoPrivHandleGetCount(&report.handle, &count);
    ASSERT_EQ(count, 1);
    void* data = nullptr;
    tavoPrivHandleGetData(&report.handle, &data);
    // This pointer leads into the report's own array, so it must not be used once the report is
    // filled again below.
    auto* match = static_cast<Priv_GeometricPatternMatchReportItem2*>(data);
    EXPECT_NEAR(match->position.x, 31.5, 0.25);
    EXPECT_NEAR(match->position.y, 31.5, 0.25);
    int32_t labelCount = 0;
    tavoPrivHandleGetCount(&match->label, &labelCount);
    // The label is an array of characters without a closing zero: "plate" counts 5.
    EXPECT_EQ(labelCount, 5);
    // The records' nested arrays are freed when the report is filled again: asked for no match, it is
    // left empty.
    Priv_MatchGeometricPatternOptions none{};
    Priv_MatchGeometricPatternAdvancedOptions advanced{5, 5, 20, 0, 200, 0, 1, 20, 10, 10, 80, 0, 0, 1};
    Priv_CurveOptions curves = kCurves;
    none.matchMode = 1, none.scaleRange = {75, 125}, none.occlusionRange = {0, 25}, none.minimumMatchScore = 800;
    none.numMatchesRequested = 0;
    // The block holds pointers to the curve and advanced settings, so both locals must live until
    // the options have been handed over.
    none.curveOptions = &curves, none.advanced = &advanced, none.useLearnCurveOptions = 1;
    ASSERT_EQ(tavoPrivSetGeometricTemplateMatchOptions(templates, "plate", &none), 1);
    ASSERT_EQ(tavoPrivLearnMultipleGeometricPatterns(templates), 1);
    // The plate's pixels are unchanged, so the count of 0 comes from the options asking for no
    // match, not from a picture without a plate.
    ASSERT_EQ(tavoPrivMatchMultipleGeometricPatterns(plate.image, templates, nullptr, &report.handle), 1);
    tavoPrivHandleGetCount(&report.handle, &count);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(tavoPrivCheckMultipleGeometricTemplate(plate.image, &writable), 0);
    EXPECT_EQ(TakeError(), kTavoErrorInvalidParameter);
    EXPECT_EQ(tavoDispose(templates), 1);
}

}  // namespace
