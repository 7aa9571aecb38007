// The acquisition control's property pages: General (interface and channel), Size (region of interest,
// scaling, frame or field), Acquisition (images, type, event interval, timeout), Attributes, Signal I/O
// and Device (what the board behind the interface is). They edit the control's run-time task through its own setters.
#pragma once

#include "framework/pages/array_manager.h"
#include "framework/pages/page_base.h"
#include "framework/pages/page_controls.h"

class CRkTavoPulse;
class CRkTavoSignal;
class CRkTavoTask;

extern const CLSID kTavoGeneralPageClsid;
extern const CLSID kTavoSizePageClsid;
extern const CLSID kTavoAcquisitionPageClsid;
extern const CLSID kTavoDevicePageClsid;
extern const CLSID kTavoAttributesPageClsid;
extern const CLSID kTavoSignalIoPageClsid;

class CRkTavoColor;

class CTavoPageBase : public CRkOlePropPage {
  public:
    using CRkOlePropPage::CRkOlePropPage;
    CRkTavoTask* Task() const;
};

class CTavoPropPage : public CTavoPageBase {
    RK_DECLARE_CLASS(CTavoPropPage)
  public:
    CTavoPropPage();
    void AttachControls(BOOL attach) override;
    void SetupPage() override;
    void GetClassID(CLSID* out) override { *out = kTavoGeneralPageClsid; }
    void LoadFromObject() override;
    void SaveToObject() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    CRkComboBox m_interface;
    CRkValueEdit m_channel;
    BOOL m_defaultsRequested = FALSE;
};

class CTavoSizePropPage : public CTavoPageBase {
    RK_DECLARE_CLASS(CTavoSizePropPage)
  public:
    CTavoSizePropPage();
    void AttachControls(BOOL attach) override;
    void SetupPage() override;
    void GetClassID(CLSID* out) override { *out = kTavoSizePageClsid; }
    void LoadFromObject() override;
    void SaveToObject() override;

    CRkValueEdit m_left, m_top, m_width, m_height;
    CRkComboBox m_hScale, m_vScale;
    CButton m_frameMode, m_fieldMode;
};

class CTavoAcqPropPage : public CTavoPageBase {
    RK_DECLARE_CLASS(CTavoAcqPropPage)
  public:
    CTavoAcqPropPage();
    void AttachControls(BOOL attach) override;
    void SetupPage() override;
    void GetClassID(CLSID* out) override { *out = kTavoAcquisitionPageClsid; }
    void UpdateControls() override;
    void LoadFromObject() override;
    void SaveToObject() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    // The timeout in the largest whole unit: 0 msec, 1 sec, 2 min.
    static void SplitTimeout(long milliseconds, long* value, long* unit);

    CRkValueEdit m_imageCount, m_timeout, m_interval;
    CRkComboBox m_type, m_unit, m_acquireTo;
    CButton m_eventEnabled;
    CStatic m_intervalLabel;
    std::string m_lastInterface;
};

class CTavoDevicePropPage : public CTavoPageBase {
    RK_DECLARE_CLASS(CTavoDevicePropPage)
  public:
    static constexpr int kRows = 7;
    CTavoDevicePropPage();
    void AttachControls(BOOL attach) override;
    void GetClassID(CLSID* out) override { *out = kTavoDevicePageClsid; }
    void LoadFromObject() override;
    // "%d MBytes", "%d KBytes" or "%d".
    static std::string FormatMemory(uint32_t bytes);

    CRkValueLabel m_names[kRows], m_values[kRows];
    CRkValueLabel m_noDevice;
    int m_rows = 0;
    std::string m_lastInterface;
    BOOL m_seen = FALSE;

  private:
    void AddRow(const std::string& name, const std::string& value);
};

// The decoder's luma, chroma, coring, hue and setup settings, edited on copies of their values.
class CTavoAdvancedColorDialog : public CDialog {
  public:
    static constexpr UINT kTemplateId = 219;
    static constexpr int kLists = 9;
    explicit CTavoAdvancedColorDialog(HWND parent) : CDialog(kTemplateId, parent) {}
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void CopyFrom(const CRkTavoColor& color);
    void CopyTo(CRkTavoColor* color) const;

    // Luma bandwidth, luma comb, chroma trap, peaking, chroma process, chroma bandwidth, chroma comb,
    // RGB coring, setup: the index of each list.
    long m_lists[kLists] = {};
    long m_hslCoring = 0, m_coringReplace = 0;
    double m_chromaPhase = 0, m_hueOffset = 0;

  private:
    void ShowAngle(UINT editId, double degrees);
    void OnAngleEdited(UINT editId, UINT sliderId);
    BOOL m_setting = FALSE;
};

class CTavoAttrPropPage : public CTavoPageBase {
    RK_DECLARE_CLASS(CTavoAttrPropPage)
  public:
    CTavoAttrPropPage();
    void SetupPage() override;
    void GetClassID(CLSID* out) override { *out = kTavoAttributesPageClsid; }
    void UpdateControls() override;
    void LoadFromObject() override;
    void SaveToObject() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void AttachControls(BOOL attach) override;

    CRkComboBox m_imageRep;
    CRkValueEdit m_brightness, m_contrast, m_saturation, m_averageCount;
    CButton m_none, m_composite, m_rgb;
    BOOL m_colorBoard = FALSE, m_snapColorBoard = FALSE;
    std::string m_lastInterface;

  private:
    void OnAdvanced();
};

// A list manager that asks the page for each line's text with its own id, so that one page can hold two.
class CTavoArrayManager : public CArrayManager {
  public:
    explicit CTavoArrayManager(int id) : m_id(id) {}
    void UpdateLine(int line) override;
    // Enabling keeps the buttons whose action is not possible greyed.
    void Enable(BOOL enable) override;
    int Id() const { return m_id; }

  private:
    int m_id;
};

// The task's signals and pulses. Unlike the other pages, every change goes into the run-time task at
// once; the lines offered are those of the task's interface, no line is used twice, and at most four
// SyncBus lines are in use.
class CTavoSigIOPropPage : public CTavoPageBase {
    RK_DECLARE_CLASS(CTavoSigIOPropPage)
  public:
    enum : int { kPulseManager = 0, kSignalManager = 1 };
    CTavoSigIOPropPage();
    void AttachControls(BOOL attach) override;
    void SetupPage() override;
    void GetClassID(CLSID* out) override { *out = kTavoSignalIoPageClsid; }
    void UpdateControls() override;
    void OnDetach() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    CTavoArrayManager m_pulses{kPulseManager}, m_signals{kSignalManager};
    CRkComboBox m_line, m_action, m_polarity, m_destination, m_pulseAction, m_source, m_pulsePolarity;
    CEdit m_name, m_pulseName, m_delay, m_width, m_lineNumber;
    std::string m_lastInterface;
    short m_numExternal = 0, m_numSyncBus = 0, m_numIsoIn = 0, m_numIsoOut = 0, m_numLines = 0;
    short m_syncBusInUse = 0;
    BOOL m_canPulse = FALSE;
    BOOL m_pulseFields = FALSE;  // the fields on the right are the selected pulse's, else the signal's

  private:
    // Shows the fields of the signal list or of the pulse list; the others are hidden.
    void ShowFields(BOOL pulses);
    void CountSyncBusLinesInUse();
    void UpdateEnables();
    void UpdatePulseControls();
    void FillActionList();
    void RebuildLineLists();
    // The list index of (kind, number) among the kinds listed, or -1.
    int LineIndex(long kind, long number, BOOL destination) const;
    // The (kind, number) of a list index.
    void LineAt(int index, BOOL destination, long* kind, long* number) const;
    long LineCount(long kind) const;
    void CheckPulseLineNumber();
    CRkTavoSignal* Signal();
    CRkTavoPulse* Pulse();
};
