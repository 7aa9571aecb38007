/*
 * Keeps the viewer's display mapping and background options, and publishes both to automation
 * clients. A change follows one path: the object's data is updated, NotifyChanged reports it, and
 * the viewer's display window is told if the object is the one the run-time viewer holds. Mapping
 * values are first tried on the vision library, while the two style properties of the background
 * are checked against their ranges here. Loading and copying fill the same data without sending
 * anything to the window. The two tables at the end bind member names and numbers to the wrapper
 * methods.
 */
#include "vision/viewer/viewer_options.h"

#include "framework/errors/errors.h"
#include "framework/persistence/persist_context.h"
#include "rksrc/rkuicore/drawable.h"
#include "vision/core/binding/vision_library.h"
#include "vision/core/errors/vision_errors.h"
#include "vision/viewer/viewer.h"

using automation::Method;
using automation::Property;
using automation::ReadOnly;
using automation::ReadOnlyRefusingPut;

RK_IMPLEMENT_MODEL(CRkTavoDisplayMappingRange, CRkTavoRange, "CRkTavoDisplayMappingRange")
RK_IMPLEMENT_MODEL(CRkTavoDisplayMapping, CRkControlObject, "CRkTavoDisplayMapping")
RK_IMPLEMENT_MODEL(CRkTavoViewerBackgroundOptions, CRkControlObject, "CRkTavoViewerBackgroundOptions")
RK_IMPLEMENT_MODEL(COleRkTavoDisplayMapping, COleDisp, "COleRkTavoDisplayMapping")
RK_IMPLEMENT_MODEL(COleRkTavoViewerBackgroundOptions, COleDisp, "COleRkTavoViewerBackgroundOptions")

namespace {
constexpr long kErrorSetMappingRange = -30237;
// Exclusive upper limits for the setters below: fill styles run from 0 to 3 and hatch styles from
// 0 to 5.
constexpr long kFillStyleCount = 4, kHatchStyleCount = 6;
// In the order fill colour, background colour, fill style, hatch style. The constructor and
// Exchange both take their values from here, so a new object and the stored defaults agree.
constexpr Priv_ViewerBackgroundOptions kDefaultBackground{0x000000, 0xFFFFFF, 3, 0};
// {2C0F313F-DEB1-4B5C-6983-1AD7DBFA1AD7}
const IID kDisplayMappingIid = {0x2C0F313F, 0xDEB1, 0x4B5C, {0x69, 0x83, 0x1A, 0xD7, 0xDB, 0xFA, 0x1A, 0xD7}};
// {0B37F798-2A62-472E-A97E-F31A74A14300}
const IID kBackgroundIid = {0x0B37F798, 0x2A62, 0x472E, {0xA9, 0x7E, 0xF3, 0x1A, 0x74, 0xA1, 0x43, 0x00}};
}  // namespace

// Finds the viewer through the control's run-time root object. The result is null when the object
// has no control yet or the root is another kind of model, so callers must test it.
CRkTavoViewer* ViewerOf(CRkControlObject* object) {
    CRkModelHost* control = object->GetControl();
    if (!control) return nullptr;
    return dynamic_cast<CRkTavoViewer*>(control->GetRuntimeRootObject());
}

// The range a client gets from a mapping can be read but not set: both setters raise whatever the
// value. Its numbers change when the mapping itself changes.
void CRkTavoDisplayMappingRange::SetMin(float) { RaiseVisionError(kErrorSetMappingRange); }
void CRkTavoDisplayMappingRange::SetMax(float) { RaiseVisionError(kErrorSetMappingRange); }

// The constructor below passes the address of `minimum` as a TavoRange, which works only while
// `maximum` follows it directly. Reordering the fields or putting one between them stops the build
// here.
static_assert(offsetof(Priv_DisplayMapping, maximum) == offsetof(Priv_DisplayMapping, minimum) + sizeof(float));

// The range object gets no values of its own but is attached to the two floats inside m_data. Code
// that changes the mapping must therefore assign to m_data in place, and the range then shows the
// new limits without a further call.
CRkTavoDisplayMapping::CRkTavoDisplayMapping() : m_range(CreateObject<CRkTavoDisplayMappingRange>()) {
    m_range->AttachData(reinterpret_cast<TavoRange*>(&m_data.minimum));
}

CRkTavoDisplayMapping::~CRkTavoDisplayMapping() { m_range->Release(); }

// Copies values only. m_range stays attached to this object's own m_data, so the copy's range
// never refers to the source. A source of another type leaves the data as it was.
void CRkTavoDisplayMapping::CopyFrom(CRkObject* source, CRkObject* reference, CCopyContext* context) {
    CRkControlObject::CopyFrom(source, reference, context);
    if (auto* other = dynamic_cast<CRkTavoDisplayMapping*>(source)) m_data = other->m_data;
}

void CRkTavoDisplayMapping::Exchange(CPropExchange* exchange, CPersistContext* context) {
    CRkControlObject::Exchange(exchange, context);
    // The 32-bit integer fields pass through long variables because PX_Long takes that type; they
    // are written back after the exchange, which makes the same code serve both directions. The
    // floats need no such detour.
    long policy = m_data.policy, shift = m_data.shiftCount;
    context->PX_Long("DisplayMappingPolicy", policy, 0);
    context->PX_Float("DisplayMappingRangeMin", m_data.minimum, 0);
    context->PX_Float("DisplayMappingRangeMax", m_data.maximum, 0);
    context->PX_Long("DisplayMappingShift", shift, 0);
    m_data.policy = static_cast<int32_t>(policy);
    m_data.shiftCount = static_cast<int32_t>(shift);
}

// The library computes the mapping first, and a refusal raises before m_data is touched, so the
// previous mapping remains in force. With limits 10 and 200 accepted, m_data holds 10.0 and 200.0,
// and the attached range reports them at once.
void CRkTavoDisplayMapping::Apply(long policy, long minimum, long maximum, long shift) {
    if (!tavoPrivComputeDisplayMapping(policy, minimum, maximum, shift)) RaiseLastVisionError();
    m_data = {static_cast<int32_t>(policy), static_cast<float>(minimum), static_cast<float>(maximum),
              static_cast<int32_t>(shift)};
    NotifyChanged(TRUE);
    // A mapping that is not the run-time viewer's current one, such as one without a control,
    // keeps its new values but must not alter what the window shows.
    if (CRkTavoViewer* viewer = ViewerOf(this); viewer && viewer->DisplayMapping() == this)
        viewer->Window().ApplyDisplayMapping(&m_data);
}

CRkTavoViewerBackgroundOptions::CRkTavoViewerBackgroundOptions() : m_data(kDefaultBackground) {}

void CRkTavoViewerBackgroundOptions::CopyFrom(CRkObject* source, CRkObject* reference, CCopyContext* context) {
    CRkControlObject::CopyFrom(source, reference, context);
    if (auto* other = dynamic_cast<CRkTavoViewerBackgroundOptions*>(source)) m_data = other->m_data;
}

void CRkTavoViewerBackgroundOptions::Exchange(CPropExchange* exchange, CPersistContext* context) {
    CRkControlObject::Exchange(exchange, context);
    unsigned long fill = m_data.fillColor, back = m_data.backgroundColor;
    long fillStyle = m_data.fillStyle, hatch = m_data.hatchStyle;
    context->PX_ULong("ViewerBackgroundOptionsFillColor", fill, kDefaultBackground.fillColor);
    context->PX_ULong("ViewerBackgroundOptionsBackgroundColor", back, kDefaultBackground.backgroundColor);
    context->PX_Long("ViewerBackgroundOptionsFillStyle", fillStyle, kDefaultBackground.fillStyle);
    context->PX_Long("ViewerBackgroundOptionsHatchStyle", hatch, kDefaultBackground.hatchStyle);
    m_data = {static_cast<uint32_t>(fill), static_cast<uint32_t>(back), static_cast<int32_t>(fillStyle),
              static_cast<int32_t>(hatch)};
}

// Callers write the data first and then call this, so that whoever is notified, and the window
// after that, finds the new values.
void CRkTavoViewerBackgroundOptions::Apply() {
    NotifyChanged(TRUE);
    if (CRkTavoViewer* viewer = ViewerOf(this); viewer && viewer->BackgroundOptions() == this)
        viewer->Window().ApplyBackground();
}

void COleRkTavoViewerBackgroundOptions::SetFillColor(unsigned long color) {
    Options().Data().fillColor = static_cast<uint32_t>(color);
    Options().Apply();
}

void COleRkTavoViewerBackgroundOptions::SetBackgroundColor(unsigned long color) {
    Options().Data().backgroundColor = static_cast<uint32_t>(color);
    Options().Apply();
}

void COleRkTavoViewerBackgroundOptions::SetFillStyle(long style) {
    // Checked before the write: -1 or 4 raises and leaves both the stored style and the window
    // alone.
    if (style < 0 || style >= kFillStyleCount) RaiseError(kScodeWrongObject, kStrValueNotInEnumeration);
    Options().Data().fillStyle = static_cast<int32_t>(style);
    Options().Apply();
}

void COleRkTavoViewerBackgroundOptions::SetHatchStyle(long style) {
    if (style < 0 || style >= kHatchStyleCount) RaiseError(kScodeWrongObject, kStrValueNotInEnumeration);
    Options().Data().hatchStyle = static_cast<int32_t>(style);
    Options().Apply();
}

// The background colour and hatch style are kept, so they are still there when a client returns to
// a hatched fill.
void COleRkTavoViewerBackgroundOptions::SolidBackground(unsigned long fill) {
    Options().Data().fillColor = static_cast<uint32_t>(fill);
    Options().Data().fillStyle = 0;
    Options().Apply();
}

// Sets all four fields before a single Apply, which gives one notification and one window update,
// where four separate property puts would give four of each.
void COleRkTavoViewerBackgroundOptions::HatchBackground(unsigned long fill, unsigned long background, long hatch) {
    Priv_ViewerBackgroundOptions& data = Options().Data();
    data.fillColor = static_cast<uint32_t>(fill);
    data.backgroundColor = static_cast<uint32_t>(background);
    data.fillStyle = 2;
    data.hatchStyle = static_cast<int32_t>(hatch);
    Options().Apply();
}

// Changes the fill style alone. After SolidBackground(0xFF) the fill colour is still 0xFF here,
// not the 0 of kDefaultBackground.
void COleRkTavoViewerBackgroundOptions::DefaultBackground() {
    Options().Data().fillStyle = 3;
    Options().Apply();
}

// No entry has a setter: clients change the mapping through the methods numbered 4 to 8 and read
// the outcome from the properties. Compiled clients may hold the numbers, so an existing entry
// should keep its own.
const automation::AutomationClass kDisplayMappingClass = automation::Interface<COleRkTavoDisplayMapping>(
    "RkTavoDisplayMapping", {.iid = kDisplayMappingIid, .help = "How the viewer shows images of more than 8 bits."},
    {
        ReadOnlyRefusingPut(1, "Policy", &COleRkTavoDisplayMapping::GetPolicy, "", "The mapping in effect."),
        ReadOnly(2, "Range", &COleRkTavoDisplayMapping::GetRange, "", "The given range of the mapping.")
            .Returns("RkTavoRange"),
        ReadOnlyRefusingPut(3, "NumberOfShifts", &COleRkTavoDisplayMapping::GetNumberOfShifts, "",
                            "The right shifts of the Downshift mapping."),
        Method(4, "MapFullDynamicRange", &COleRkTavoDisplayMapping::MapFullDynamicRange, "",
               "Maps the image's smallest to largest value onto the display range."),
        Method(5, "Map90PercentDynamicRange", &COleRkTavoDisplayMapping::Map90PercentDynamicRange, "",
               "Maps the central 90 percent of the image's values onto the display range."),
        Method(6, "MapGivenRange", &COleRkTavoDisplayMapping::MapGivenRange, "Min, Max",
               "Maps a range of values onto the display range."),
        Method(7, "MapGivenPercentRange", &COleRkTavoDisplayMapping::MapGivenPercentRange, "Min, Max",
               "Maps a range of percent of the image's values onto the display range."),
        Method(8, "Downshift", &COleRkTavoDisplayMapping::Downshift, "NumberOfShifts",
               "Shows the values shifted right."),
        ReadOnly(9, "RangeMin", &COleRkTavoDisplayMapping::GetRangeMin, "", "The lower end of the given range."),
        ReadOnly(10, "RangeMax", &COleRkTavoDisplayMapping::GetRangeMax, "", "The upper end of the given range."),
    });

// All four properties can be put one by one; the methods 5 to 7 set a whole background in one
// call.
const automation::AutomationClass kBackgroundOptionsClass = automation::Interface<COleRkTavoViewerBackgroundOptions>(
    "RkTavoViewerBackgroundOptions", {.iid = kBackgroundIid, .help = "What the viewer draws around the image."},
    {
        Property(1, "FillColor", &COleRkTavoViewerBackgroundOptions::GetFillColor,
                 &COleRkTavoViewerBackgroundOptions::SetFillColor, "", "The colour of the fill."),
        Property(2, "BackgroundColor", &COleRkTavoViewerBackgroundOptions::GetBackgroundColor,
                 &COleRkTavoViewerBackgroundOptions::SetBackgroundColor, "", "The colour between the hatch lines."),
        Property(3, "FillStyle", &COleRkTavoViewerBackgroundOptions::GetFillStyle,
                 &COleRkTavoViewerBackgroundOptions::SetFillStyle, "", "Solid, hatched or the default pattern."),
        Property(4, "HatchStyle", &COleRkTavoViewerBackgroundOptions::GetHatchStyle,
                 &COleRkTavoViewerBackgroundOptions::SetHatchStyle, "", "The hatch pattern."),
        Method(5, "SolidBackground", &COleRkTavoViewerBackgroundOptions::SolidBackground, "FillColor",
               "A solid background."),
        Method(6, "HatchBackground", &COleRkTavoViewerBackgroundOptions::HatchBackground,
               "FillColor, BackgroundColor, HatchStyle", "A hatched background."),
        Method(7, "DefaultBackground", &COleRkTavoViewerBackgroundOptions::DefaultBackground, "",
               "The default background."),
    });
