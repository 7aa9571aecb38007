// The colour settings of an acquisition: brightness, contrast and saturation, the colour decoder's
// filters, coring and hue settings, gain and the snap-colour mode. They do nothing until Configure
// writes them to the session; the task can also fill them from a board's current values.
#pragma once

#include <string>

#include "acquisition/acquisition_types.h"
#include "framework/automation/face.h"

class CRkTavoColor : public CRkControlObject {
    RK_DECLARE_CLASS(CRkTavoColor)
  public:
    void CopyFrom(CRkObject* source, CRkObject* reference, CCopyContext* context) override;
    void Exchange(CPropExchange* exchange, CPersistContext* context) override;

    // Each setter returns whether the value changed; ranged ones raise and keep the value.
    double GetBrightness() const { return m_brightness; }
    BOOL SetBrightness(double value) { return SetDoubleProp(&m_brightness, value); }
    double GetContrast() const { return m_contrast; }
    BOOL SetContrast(double value) { return SetDoubleProp(&m_contrast, value); }
    double GetSaturation() const { return m_saturation; }
    BOOL SetSaturation(double value) { return SetDoubleProp(&m_saturation, value); }
    long GetAverageCount() const { return m_averageCount; }
    BOOL SetAverageCount(long value) { return SetLongInRange(&m_averageCount, value, 0, 128); }
    long GetChromaBandwidth() const { return m_chromaBandwidth; }
    BOOL SetChromaBandwidth(long value) { return SetLongInRange(&m_chromaBandwidth, value, 0, 1); }
    long GetChromaComb() const { return m_chromaComb; }
    BOOL SetChromaComb(long value) { return SetLongInRange(&m_chromaComb, value, 0, 2); }
    double GetChromaPhase() const { return m_chromaPhase; }
    BOOL SetChromaPhase(double value) { return SetDoubleProp(&m_chromaPhase, value); }
    long GetChromaProcess() const { return m_chromaProcess; }
    BOOL SetChromaProcess(long value) { return SetLongInRange(&m_chromaProcess, value, 0, 2); }
    BOOL GetChromaTrap() const { return m_chromaTrap; }
    BOOL SetChromaTrap(BOOL value) { return SetFlag(&m_chromaTrap, value); }
    long GetLumaBandwidth() const { return m_lumaBandwidth; }
    BOOL SetLumaBandwidth(long value) { return SetLongInRange(&m_lumaBandwidth, value, 0, 3); }
    long GetLumaComb() const { return m_lumaComb; }
    BOOL SetLumaComb(long value) { return SetLongInRange(&m_lumaComb, value, 0, 2); }
    long GetGain() const { return m_gain; }
    BOOL SetGain(long value) { return SetLongInRange(&m_gain, value, 0, 2); }
    BOOL GetNTSCSetupEnable() const { return m_ntscSetupEnable; }
    BOOL SetNTSCSetupEnable(BOOL value) { return SetFlag(&m_ntscSetupEnable, value); }
    double GetNTSCSetupValue() const { return m_ntscSetupValue; }
    BOOL SetNTSCSetupValue(double value) { return SetDoubleProp(&m_ntscSetupValue, value); }
    long GetRGBCoringLevel() const { return m_rgbCoringLevel; }
    BOOL SetRGBCoringLevel(long value) { return SetLongInRange(&m_rgbCoringLevel, value, 0, 3); }
    long GetHSLCoringLevel() const { return m_hslCoringLevel; }
    BOOL SetHSLCoringLevel(long value);
    long GetHueCoringReplaceValue() const { return m_hueCoringReplaceValue; }
    BOOL SetHueCoringReplaceValue(long value);
    double GetHueOffsetAngle() const { return m_hueOffsetAngle; }
    BOOL SetHueOffsetAngle(double value) { return SetDoubleProp(&m_hueOffsetAngle, value); }
    BOOL GetPeakingEnable() const { return m_peakingEnable; }
    BOOL SetPeakingEnable(BOOL value) { return SetFlag(&m_peakingEnable, value); }
    BOOL GetSoftwareChromaFilter() const { return m_softwareChromaFilter; }
    BOOL SetSoftwareChromaFilter(BOOL value) { return SetFlag(&m_softwareChromaFilter, value); }
    long GetSnapColorMode() const { return m_snapColorMode; }
    BOOL SetSnapColorMode(long value) { return SetLongInRange(&m_snapColorMode, value, 0, 2); }

    // Writes the settings to an open session (see the driver statuses that Configure tolerates).
    long ApplyToSession(TavoSessionId session, BOOL colourBoard, double blackReference, double whiteReference);
    // Reads the board's values; with session 0 the interface is opened by name for the call.
    long ReadFromDriver(const std::string& interfaceName, TavoSessionId session, BOOL extended);

  private:
    BOOL SetFlag(BOOL* member, BOOL value);

    double m_brightness = 0.0;
    double m_contrast = 1.0;
    double m_saturation = 1.0;
    long m_averageCount = 1;
    long m_chromaBandwidth = 0;
    long m_chromaComb = 2;
    long m_snapColorMode = 0;
    double m_chromaPhase = 0.0;
    long m_chromaProcess = 2;
    long m_gain = 0;
    BOOL m_chromaTrap = TRUE;
    long m_lumaBandwidth = 0;
    long m_lumaComb = 2;
    BOOL m_ntscSetupEnable = FALSE;
    double m_ntscSetupValue = 7.5;
    long m_rgbCoringLevel = 0;
    long m_hslCoringLevel = 0;
    long m_hueCoringReplaceValue = 0;
    double m_hueOffsetAngle = 0.0;
    BOOL m_peakingEnable = FALSE;
    BOOL m_softwareChromaFilter = FALSE;
};

// RkTavoColor: the task's colour settings as clients see them.
class COleTavoColor : public COleDisp {
    RK_DECLARE_CLASS(COleTavoColor)
  public:
    static IDispatch* FindOrCreate(CRkModelHost* control, CRkTavoColor* color);
    CRkTavoColor& Color() { return ModelOf<CRkTavoColor>(*this); }
};
