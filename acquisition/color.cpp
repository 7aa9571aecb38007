#include "acquisition/color.h"

#include <limits>

#include "framework/errors/errors.h"
#include "framework/persistence/persist_context.h"

using automation::Property;

RK_IMPLEMENT_MODEL(CRkTavoColor, CRkControlObject, "CRkTavoColor")
RK_IMPLEMENT_MODEL(COleTavoColor, COleDisp, "COleTavoColor")

namespace {
constexpr long kLongMax = std::numeric_limits<int32_t>::max();

// A write that the board may not know: the three tolerated statuses count as success.
long Tolerant(long status) { return IsToleratedStatus(status) ? 0 : status; }
}  // namespace

BOOL CRkTavoColor::SetFlag(BOOL* member, BOOL value) {
    long wide = *member;
    if (!SetLongProp(&wide, value)) return FALSE;
    *member = static_cast<BOOL>(wide);
    return TRUE;
}

BOOL CRkTavoColor::SetHSLCoringLevel(long value) {
    return SetLongInRange(&m_hslCoringLevel, value, 0, kLongMax, kStrValueMustBeNonNegative);
}

BOOL CRkTavoColor::SetHueCoringReplaceValue(long value) {
    return SetLongInRange(&m_hueCoringReplaceValue, value, 0, kLongMax, kStrValueMustBeNonNegative);
}

void CRkTavoColor::CopyFrom(CRkObject* source, CRkObject* reference, CCopyContext* context) {
    CRkControlObject::CopyFrom(source, reference, context);
    const auto* from = static_cast<CRkTavoColor*>(source);
    m_brightness = from->m_brightness;
    m_contrast = from->m_contrast;
    m_saturation = from->m_saturation;
    m_averageCount = from->m_averageCount;
    m_chromaBandwidth = from->m_chromaBandwidth;
    m_chromaComb = from->m_chromaComb;
    m_snapColorMode = from->m_snapColorMode;
    m_chromaPhase = from->m_chromaPhase;
    m_chromaProcess = from->m_chromaProcess;
    m_gain = from->m_gain;
    m_chromaTrap = from->m_chromaTrap;
    m_lumaBandwidth = from->m_lumaBandwidth;
    m_lumaComb = from->m_lumaComb;
    m_ntscSetupEnable = from->m_ntscSetupEnable;
    m_ntscSetupValue = from->m_ntscSetupValue;
    m_rgbCoringLevel = from->m_rgbCoringLevel;
    m_hslCoringLevel = from->m_hslCoringLevel;
    m_hueCoringReplaceValue = from->m_hueCoringReplaceValue;
    m_hueOffsetAngle = from->m_hueOffsetAngle;
    m_peakingEnable = from->m_peakingEnable;
    m_softwareChromaFilter = from->m_softwareChromaFilter;
}

void CRkTavoColor::Exchange(CPropExchange* exchange, CPersistContext* context) {
    CRkControlObject::Exchange(exchange, context);
    context->PX_Double("Brightness", m_brightness, 0.0);
    context->PX_Double("Contrast", m_contrast, 1.0);
    context->PX_Double("Saturation", m_saturation, 1.0);
    context->PX_Long("AverageCount", m_averageCount, 1);
    context->PX_Long("ChromaBandwidth", m_chromaBandwidth, 0);
    context->PX_Long("ChromaComb", m_chromaComb, 2);
    context->PX_Double("ChromaPhase", m_chromaPhase, 0.0);
    context->PX_Long("ChromaProcess", m_chromaProcess, 2);
    context->PX_Bool("ChromaTrap", m_chromaTrap, TRUE);
    context->PX_Long("LumaBandwidth", m_lumaBandwidth, 0);
    context->PX_Long("LumaComb", m_lumaComb, 2);
    context->PX_Bool("NTSCSetupEnable", m_ntscSetupEnable, FALSE);
    context->PX_Double("NTSCSetupValue", m_ntscSetupValue, 7.5);
    context->PX_Long("RGBCoringLevel", m_rgbCoringLevel, 0);
    context->PX_Long("HSLCoringLevel", m_hslCoringLevel, 0);
    context->PX_Long("HSLCoringReplaceValue", m_hueCoringReplaceValue, 0);  // the stored name of this value
    context->PX_Double("HueOffsetAngle", m_hueOffsetAngle, 0.0);
    context->PX_Bool("PeakingEnable", m_peakingEnable, FALSE);
    context->PX_Long("Gain", m_gain, 0);
    context->PX_Bool("SoftwareChromaFilter", m_softwareChromaFilter, FALSE);
    context->PX_Long("SnapColorMode", m_snapColorMode, 0);
}

long CRkTavoColor::ApplyToSession(TavoSessionId session, BOOL colourBoard, double blackReference,
                                  double whiteReference) {
    long status = SetLongAttribute(session, kTavoAttrSnapColorMode, m_snapColorMode);
    if (status != 0) return status;
    const bool snap = m_snapColorMode != 0;
    status = Tolerant(
        SetDoubleAttribute(session, snap ? kTavoAttrSnapBlackReference : kTavoAttrBlackReference, blackReference));
    if (status != 0) return status;
    status = Tolerant(
        SetDoubleAttribute(session, snap ? kTavoAttrSnapWhiteReference : kTavoAttrWhiteReference, whiteReference));
    if (status != 0) return status;
    if (colourBoard || snap) {
        if ((status = SetDoubleAttribute(session, kTavoAttrBrightness, m_brightness)) != 0) return status;
        if ((status = SetDoubleAttribute(session, kTavoAttrContrast, m_contrast)) != 0) return status;
        if ((status = SetDoubleAttribute(session, kTavoAttrSaturation, m_saturation)) != 0) return status;
        if (snap) {
            if ((status = SetLongAttribute(session, kTavoAttrGain, m_gain)) != 0) return status;
            if ((status = SetLongAttribute(session, kTavoAttrSoftwareChromaFilter, m_softwareChromaFilter)) != 0)
                return status;
            if ((status = SetLongAttribute(session, kTavoAttrAverageCount, m_averageCount)) != 0) return status;
        }
    }
    status = SetLongAttribute(session, kTavoAttrNtscSetupEnable, m_ntscSetupEnable);
    if (Tolerant(status) != 0) return status;
    status = SetDoubleAttribute(session, kTavoAttrNtscSetupValue, m_ntscSetupValue);
    if (Tolerant(status) != 0) return status;
    if (!DriverAtLeast(rk::binding::kDriverVersion2_20)) return status;
    const struct {
        uint32_t attribute;
        long value;
    } decoder[] = {
        {kTavoAttrChromaBandwidth, m_chromaBandwidth}, {kTavoAttrChromaComb, m_chromaComb},
        {kTavoAttrLumaBandwidth, m_lumaBandwidth},     {kTavoAttrLumaComb, m_lumaComb},
        {kTavoAttrChromaTrap, m_chromaTrap},           {kTavoAttrChromaProcess, m_chromaProcess},
        {kTavoAttrHslCoring, m_hslCoringLevel},        {kTavoAttrHueReplaceValue, m_hueCoringReplaceValue},
        {kTavoAttrPeaking, m_peakingEnable},           {kTavoAttrRgbCoring, m_rgbCoringLevel},
    };
    for (const auto& setting : decoder) {
        status = SetLongAttribute(session, setting.attribute, setting.value);
        if (Tolerant(status) != 0) return status;
    }
    status = SetDoubleAttribute(session, kTavoAttrChromaPhase, m_chromaPhase);
    if (Tolerant(status) != 0) return status;
    return SetDoubleAttribute(session, kTavoAttrHueOffset, m_hueOffsetAngle);
}

long CRkTavoColor::ReadFromDriver(const std::string& interfaceName, TavoSessionId session, BOOL extended) {
    TavoInterfaceId opened = 0;
    if (session == 0) {
        long status = imgInterfaceOpen(interfaceName.c_str(), &opened);
        if (status != 0) return status;
        status = imgSessionOpen(opened, &session);
        if (status != 0) return imgClose(opened, 0);
    }
    long status = 0;
    const auto readLong = [&](uint32_t attribute, long* member) {
        status = GetLongAttribute(session, attribute, member);
    };
    const auto readFlag = [&](uint32_t attribute, BOOL* member) {
        long value = *member;
        status = GetLongAttribute(session, attribute, &value);
        *member = static_cast<BOOL>(value);
    };
    const auto readDouble = [&](uint32_t attribute, double* member) {
        status = GetDoubleAttribute(session, attribute, member);
    };
    readLong(kTavoAttrAverageCount, &m_averageCount);
    readDouble(kTavoAttrBrightness, &m_brightness);
    readDouble(kTavoAttrContrast, &m_contrast);
    readDouble(kTavoAttrSaturation, &m_saturation);
    readLong(kTavoAttrSnapColorMode, &m_snapColorMode);
    readLong(kTavoAttrGain, &m_gain);
    readFlag(kTavoAttrSoftwareChromaFilter, &m_softwareChromaFilter);
    readFlag(kTavoAttrNtscSetupEnable, &m_ntscSetupEnable);
    readDouble(kTavoAttrNtscSetupValue, &m_ntscSetupValue);
    if (extended && DriverAtLeast(rk::binding::kDriverVersion2_20)) {
        readLong(kTavoAttrChromaBandwidth, &m_chromaBandwidth);
        readLong(kTavoAttrChromaComb, &m_chromaComb);
        readLong(kTavoAttrLumaBandwidth, &m_lumaBandwidth);
        readLong(kTavoAttrLumaComb, &m_lumaComb);
        readFlag(kTavoAttrChromaTrap, &m_chromaTrap);
        readLong(kTavoAttrChromaProcess, &m_chromaProcess);
        readLong(kTavoAttrHslCoring, &m_hslCoringLevel);
        readLong(kTavoAttrHueReplaceValue, &m_hueCoringReplaceValue);
        readFlag(kTavoAttrPeaking, &m_peakingEnable);
        readLong(kTavoAttrRgbCoring, &m_rgbCoringLevel);
        readDouble(kTavoAttrChromaPhase, &m_chromaPhase);
        readDouble(kTavoAttrHueOffset, &m_hueOffsetAngle);
    }
    if (!opened) return status;
    imgClose(session, 1);
    return imgClose(opened, 0);
}

IDispatch* COleTavoColor::FindOrCreate(CRkModelHost* control, CRkTavoColor* color) {
    return COleDisp::FindOrCreate(control, color, RuntimeClassOf<COleTavoColor>(), RuntimeClassOf<CRkTavoColor>(),
                                  nullptr);
}

// One property of the face over the model's getter and setter.
#define RK_COLOR_PROPERTY(dispid, name, type, help)                                           \
    Property(                                                                                 \
        dispid, #name, +[](COleTavoColor& face) -> type { return face.Color().Get##name(); }, \
        +[](COleTavoColor& face, type value) { face.Color().Set##name(value); }, "", help)

namespace {
// {B2F1C0A1-5E3D-4C8B-9A61-3D7E0F1A2B01}
const IID kColorIid = {0xB2F1C0A1, 0x5E3D, 0x4C8B, {0x9A, 0x61, 0x3D, 0x7E, 0x0F, 0x1A, 0x2B, 0x01}};
}  // namespace

const automation::Enumeration kChromaBandwidthModes("RkTavoColorChromaBandwidthModes",
                                                    {{"rktavoChromaBandwidthHigh", 0, "High bandwidth."},
                                                     {"rktavoChromaBandwidthLow", 1, "Low bandwidth."}},
                                                    "Bandwidth of the colour decoder's chroma filter.");
const automation::Enumeration kCombTypes("RkTavoColorCombTypes",
                                         {{"rktavoCombOff", 0, "No comb filter."},
                                          {"rktavoComb1Line", 1, "A comb filter over one line."},
                                          {"rktavoComb2Lines", 2, "A comb filter over two lines."}},
                                         "Comb filters of the colour decoder.");
const automation::Enumeration kChromaProcessModes("RkTavoColorChromaProcessModes",
                                                  {{"rktavoChromaProcessOff", 0, "Off."},
                                                   {"rktavoChromaProcessOn", 1, "On."},
                                                   {"rktavoChromaProcessAutoDetect", 2, "Chosen by the signal."}},
                                                  "Chroma processing of the colour decoder.");
const automation::Enumeration kLumaBandwidthModes("RkTavoColorLumaBandwidthModes",
                                                  {{"rktavoLumaBandwidthFull", 0, "Full bandwidth."},
                                                   {"rktavoLumaBandwidthHigh", 1, "High bandwidth."},
                                                   {"rktavoLumaBandwidthMedium", 2, "Medium bandwidth."},
                                                   {"rktavoLumaBandwidthLow", 3, "Low bandwidth."}},
                                                  "Bandwidth of the colour decoder's luma filter.");
const automation::Enumeration kRgbCoringLevels(
    "RkTavoColorRGBCoringLevels",
    {{"rktavoRGBNoCoring", 0, "No coring."},
     {"rktavoRGBCoringLevelC1", 1, "Coring at a saturation of 1 LSB or below."},
     {"rktavoRGBCoringLevelC3", 2, "Coring at a saturation of 3 LSB or below."},
     {"rktavoRGBCoringLevelC7", 3, "Coring at a saturation of 7 LSB or below."}},
    "Coring of low saturations in RGB colour.");
const automation::Enumeration kGainModes("RkTavoColorGainModes",
                                         {{"rktavoGainSetting0", 0, "Gain 1.00."},
                                          {"rktavoGainSetting1", 1, "Gain 1.33."},
                                          {"rktavoGainSetting2", 2, "Gain 2.00."}},
                                         "Gain of SnapColor acquisitions.");
const automation::Enumeration kSnapColorModes("RkTavoSnapColorModes",
                                              {{"rktavoSnapColorModeDisabled", 0, "SnapColor is off."},
                                               {"rktavoSnapColorModeRGB", 1, "SnapColor from an RGB camera."},
                                               {"rktavoSnapColorModeComposite", 2,
                                                "SnapColor from a composite signal."}},
                                              "SnapColor modes of colour acquisitions.");

const automation::AutomationClass kColorClass = automation::Interface<COleTavoColor>(
    "RkTavoColor", {.iid = kColorIid, .help = "The colour settings of an acquisition."},
    {
        RK_COLOR_PROPERTY(1, Brightness, double, "Brightness of colour acquisitions."),
        RK_COLOR_PROPERTY(2, Contrast, double, "Contrast of colour acquisitions."),
        RK_COLOR_PROPERTY(3, Saturation, double, "Saturation of colour acquisitions."),
        RK_COLOR_PROPERTY(4, AverageCount, long, "Number of frames averaged into one SnapColor image, 0 to 128."),
        RK_COLOR_PROPERTY(5, HueCoringReplaceValue, long,
                          "The hue given to pixels whose saturation is at or below HSLCoringLevel."),
        RK_COLOR_PROPERTY(6, ChromaBandwidth, long, "Bandwidth of the chroma filter.")
            .Returns("RkTavoColorChromaBandwidthModes"),
        RK_COLOR_PROPERTY(7, ChromaComb, long, "Comb filter of the chroma.").Returns("RkTavoColorCombTypes"),
        RK_COLOR_PROPERTY(8, ChromaPhase, double, "Phase correction of the chroma in degrees."),
        RK_COLOR_PROPERTY(9, ChromaProcess, long, "Chroma processing.").Returns("RkTavoColorChromaProcessModes"),
        RK_COLOR_PROPERTY(10, ChromaTrap, int, "True: the chroma trap filter is on."),
        RK_COLOR_PROPERTY(11, LumaBandwidth, long, "Bandwidth of the luma filter.")
            .Returns("RkTavoColorLumaBandwidthModes"),
        RK_COLOR_PROPERTY(12, LumaComb, long, "Comb filter of the luma.").Returns("RkTavoColorCombTypes"),
        RK_COLOR_PROPERTY(13, NTSCSetupEnable, int, "True: the NTSC setup level is subtracted."),
        RK_COLOR_PROPERTY(14, NTSCSetupValue, double, "The NTSC setup level in IRE."),
        RK_COLOR_PROPERTY(15, PeakingEnable, int, "True: luma peaking sharpens edges."),
        RK_COLOR_PROPERTY(16, RGBCoringLevel, long, "Coring of low saturations in RGB colour.")
            .Returns("RkTavoColorRGBCoringLevels"),
        RK_COLOR_PROPERTY(17, HSLCoringLevel, long, "The saturation at or below which the hue is replaced."),
        RK_COLOR_PROPERTY(18, HueOffsetAngle, double, "Offset added to the hue, in degrees."),
        RK_COLOR_PROPERTY(19, Gain, long, "Gain of SnapColor acquisitions.").Returns("RkTavoColorGainModes"),
        RK_COLOR_PROPERTY(20, SoftwareChromaFilter, int, "True: the chroma is filtered in software."),
    });
