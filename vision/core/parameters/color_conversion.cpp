/*
 * Gives automation clients a CIE XYZ colour object and an options object for colour-value
 * conversions. The options create their own colour object as white reference and hold it for life,
 * so a client changes the white by setting coordinates on the object it reads, never by assigning
 * another. WhiteReference() gathers the current coordinates at each call, so later changes are
 * seen. The tables below publish both classes and add their create methods to the vision control.
 */
#include "vision/core/parameters/color_conversion.h"

#include "vision/core/control/create_method.h"
#include "vision/core/control/method_frame.h"

using automation::Method;
using automation::Property;
using automation::ReadOnly;

RK_IMPLEMENT_MODEL(COleRkTavoCIEXYZColor, COleDisp, "COleRkTavoCIEXYZColor")
RK_IMPLEMENT_MODEL(COleRkTavoColorValueConversionOptions, COleDisp, "COleRkTavoColorValueConversionOptions")

COleRkTavoColorValueConversionOptions::COleRkTavoColorValueConversionOptions() : m_white(new COleRkTavoCIEXYZColor()) {}

COleRkTavoColorValueConversionOptions::~COleRkTavoColorValueConversionOptions() {
    // Drops the reference held since construction instead of deleting the object, because a client
    // may still hold the white reference.
    m_white->GetIDispatch(false)->Release();
}

IDispatch* COleRkTavoColorValueConversionOptions::GetWhiteReference() { return m_white->GetIDispatch(true); }

TavoWhiteReference COleRkTavoColorValueConversionOptions::WhiteReference() const {
    // The initialiser is positional and runs Z, Y, X. With the default white it is 1.088754, 1.0,
    // 0.950456.
    return TavoWhiteReference{m_white->GetZ(), m_white->GetY(), m_white->GetX()};
}

using XYZ = COleRkTavoCIEXYZColor;
using Options = COleRkTavoColorValueConversionOptions;

const automation::AutomationClass kCIEXYZColorClass = automation::Creatable<XYZ>(
    "RkTavoCIEXYZColor",
    {.clsid = GUID{0x9EFB8A75, 0x4ED8, 0x4C2A, {0xB1, 0x64, 0xE8, 0xA1, 0x68, 0x6A, 0xF4, 0x99}},
     .progId = "COleRkTavoCIEXYZColor",
     .help = "A colour in CIE XYZ coordinates."},
    {
        Property(1, "X", &XYZ::GetX, &XYZ::SetX, "", "The X coordinate."),
        Property(2, "Y", &XYZ::GetY, &XYZ::SetY, "", "The Y coordinate."),
        Property(3, "Z", &XYZ::GetZ, &XYZ::SetZ, "", "The Z coordinate."),
    });

// WhiteReference has no setter, which keeps m_white the same object from constructor to
// destructor.
const automation::AutomationClass kColorValueConversionOptionsClass = automation::Creatable<Options>(
    "RkTavoColorValueConversionOptions",
    {.clsid = GUID{0x06E87949, 0xA0CA, 0x4E53, {0xBA, 0x68, 0x00, 0xE9, 0x90, 0xA1, 0x4D, 0xE1}},
     .help = "Options of a colour-value conversion."},
    {
        Property(1, "Offset", &Options::GetOffset, &Options::SetOffset, "", "Hue offset in degrees."),
        ReadOnly(2, "WhiteReference", &Options::GetWhiteReference, "", "The white reference of CIE conversions.")
            .Returns("RkTavoCIEXYZColor"),
    });

namespace {
const automation::MemberContribution kColorConversionCreateMethods(
    kVisionControlName,
    {
        Method(298, "CreateRkTavoColorValueConversionOptions", &CreateObjectMethod<Options>, "",
               "Creates an RkTavoColorValueConversionOptions object.")
            .Returns("RkTavoColorValueConversionOptions"),
        Method(303, "CreateRkTavoCIEXYZColor", &CreateObjectMethod<XYZ>, "", "Creates an RkTavoCIEXYZColor object.")
            .Returns("RkTavoCIEXYZColor"),
    });
}  // namespace
