// Parameter objects: the coordinate system, text options, custom data and curve options.
#include "tests/vision/core/vision_fixture.h"

using namespace test;
using namespace vision_test;

namespace {
// Checks the smaller parameter objects through COM: the defaults they start with, what they store
// and read back, and what they refuse. The tests share a helper for enumeration errors, and after
// some refusals they read the property again to see that the old value stayed. Each test creates
// its own object from the vision object, so none builds on values set by another.
class Parameters : public VisionTest {};

void ExpectNotInEnumeration(IDispatch* object, const char* name, Variant value) {
    const CallResult result = TryPut(object, name, value);
    EXPECT_EQ(result.scode, static_cast<SCODE>(0x800A017C)) << name;
    EXPECT_EQ(result.description, "Value not in enumeration.") << name;
}
}  // namespace

TEST_F(Parameters, ACoordinateSystemSharesItsOriginWithItsPoint) {
    ComPtr<IDispatch> system = AsObject(Call(vision.Get(), "CreateRkTavoCoordinateSystem"));
    EXPECT_EQ(Get(system.Get(), "Angle").Double(), 0);
    EXPECT_EQ(Get(system.Get(), "AxisOrientation").Long(), 0);
    ComPtr<IDispatch> origin = AsObject(Get(system.Get(), "Origin"));
    EXPECT_EQ(Get(origin.Get(), "X").Double(), 0);
    // Writes through one reference and reads through a freshly fetched one, so the 5 arrives only
    // if both stand for the coordinate system's own origin and not for a copy.
    Put(origin.Get(), "X", 5.0);
    ComPtr<IDispatch> again = AsObject(Get(system.Get(), "Origin"));
    EXPECT_EQ(Get(again.Get(), "X").Double(), 5);
    // Moves off the default 0 first; otherwise the check after the refused 2 could not tell a kept
    // value from a reset one.
    Put(system.Get(), "AxisOrientation", 1);
    EXPECT_EQ(Get(system.Get(), "AxisOrientation").Long(), 1);
    ExpectNotInEnumeration(system.Get(), "AxisOrientation", 2);
    EXPECT_EQ(Get(system.Get(), "AxisOrientation").Long(), 1);
}

TEST_F(Parameters, TextOptionsKeepTheLibrarysForm) {
    ComPtr<IDispatch> text = AsObject(Call(vision.Get(), "CreateRkTavoTextOptions"));
    EXPECT_EQ(Get(text.Get(), "FontName").Text(), "");
    EXPECT_EQ(Get(text.Get(), "Size").Long(), 12);
    EXPECT_EQ(Get(text.Get(), "ForeColor").Long(), 0);
    EXPECT_EQ(Get(text.Get(), "BackColor").Long(), 0x1000000);
    const std::string longest(31, 'a');
    Put(text.Get(), "FontName", longest.c_str());
    // 31 characters is the limit. The longer name uses another letter, so a shortened copy of it
    // would show in the check that follows.
    const CallResult tooLong = TryPut(text.Get(), "FontName", std::string(32, 'b').c_str());
    EXPECT_EQ(tooLong.scode, static_cast<SCODE>(0x800A7533));
    EXPECT_EQ(Get(text.Get(), "FontName").Text(), longest);
    // 6 combines the bits 2 and 4; 16 lies beyond the sum of the four lowest bits, 15, and is
    // refused.
    Put(text.Get(), "Style", 6);
    EXPECT_EQ(Get(text.Get(), "Style").Long(), 6);
    ExpectNotInEnumeration(text.Get(), "Style", 16);
    ExpectNotInEnumeration(text.Get(), "HorizontalAlignment", 3);
    ExpectNotInEnumeration(text.Get(), "VerticalAlignment", -1);
    Put(text.Get(), "ForeColor", 255);
    EXPECT_EQ(Get(text.Get(), "ForeColor").Long(), 255);
    Put(text.Get(), "BackColor", static_cast<long>(0x80000005));
    // The property gives back the actual colour behind the system colour, not the 0x80000005 that
    // was put.
    EXPECT_EQ(Get(text.Get(), "BackColor").Long(), static_cast<long>(GetSysColor(COLOR_WINDOW)));
    // The sign of the size is not checked: a negative number is stored as it is.
    Put(text.Get(), "Size", -3);
    EXPECT_EQ(Get(text.Get(), "Size").Long(), -3);
    Put(text.Get(), "Angle", 12.5);
    EXPECT_EQ(Get(text.Get(), "Angle").Double(), 12.5);
}

TEST_F(Parameters, CurveOptionsStartAtTheirDefaults) {
    ComPtr<IDispatch> curve = AsObject(Call(vision.Get(), "CreateRkTavoCurveOptions"));
    const std::pair<const char*, long> defaults[] = {
        {"ExtractionMode", 0},  {"Threshold", 75},      {"FilterSize", 1}, {"MinLength", 25},       {"RowStepSize", 15},
        {"ColumnStepSize", 15}, {"MaxEndPointGap", 10}, {"OnlyClosed", 0}, {"SubPixelAccuracy", 0},
    };
    // OnlyClosed is read as a number here like the others, so false appears as 0.
    for (const auto& [name, value] : defaults) EXPECT_EQ(Get(curve.Get(), name).Long(), value) << name;
    ExpectNotInEnumeration(curve.Get(), "FilterSize", 2);
    ExpectNotInEnumeration(curve.Get(), "ExtractionMode", -1);
    Put(curve.Get(), "Threshold", -5);
    EXPECT_EQ(Get(curve.Get(), "Threshold").Long(), -5);
    Put(curve.Get(), "OnlyClosed", true);
    EXPECT_TRUE(Get(curve.Get(), "OnlyClosed").Bool());
}

TEST_F(Parameters, CustomDataTakesOnlyArraysOfItsTypes) {
    ComPtr<IDispatch> data = AsObject(Call(vision.Get(), "CreateRkTavoData"));
    EXPECT_EQ(Get(data.Get(), "Text").Text(), "");
    EXPECT_EQ(Get(data.Get(), "Numeric").Type(), VT_EMPTY);
    EXPECT_EQ(Get(data.Get(), "Byte").Type(), VT_EMPTY);
    Put(data.Get(), "Text", "abc");
    // 1.5 and -2 are exact in single precision, so they can be compared without a tolerance.
    Put(data.Get(), "Numeric", Array1D(VT_R4, {1.5, -2}));
    Put(data.Get(), "Byte", Array1D(VT_UI1, {7, 8, 9}));
    EXPECT_EQ(Get(data.Get(), "Text").Text(), "abc");
    EXPECT_EQ(Elements(Get(data.Get(), "Numeric")), (std::vector<double>{1.5, -2}));
    EXPECT_EQ(Elements(Get(data.Get(), "Byte")), (std::vector<double>{7, 8, 9}));
    // The element type has to match: an array of doubles is refused as a type mismatch, not
    // converted to single precision.
    EXPECT_EQ(TryPut(data.Get(), "Numeric", Array1D(VT_R8, {1})).hr, DISP_E_TYPEMISMATCH);
    Put(data.Get(), "Numeric", Array1D(VT_R4, {}));  // no elements: the old numbers stay
    EXPECT_EQ(Elements(Get(data.Get(), "Numeric")), (std::vector<double>{1.5, -2}));
}
