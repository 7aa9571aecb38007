// The acquisition control's property pages: General (interface and channel), Size (region of interest,
// scaling, frame or field), Acquisition (images, type, event interval, timeout) and Device (what the
// board behind the interface is). They edit the control's run-time task through its own setters.
#pragma once

#include "framework/pages/page_base.h"
#include "framework/pages/page_controls.h"

class CRkTavoTask;

extern const CLSID kTavoGeneralPageClsid;
extern const CLSID kTavoSizePageClsid;
extern const CLSID kTavoAcquisitionPageClsid;
extern const CLSID kTavoDevicePageClsid;

class CTavoPageBase : public CRkOlePropPage {
  public:
    using CRkOlePropPage::CRkOlePropPage;
    CRkTavoTask* Task() const;
    static void ShowLong(CRkValueEdit& edit, long value);
    static long ReadLong(CRkValueEdit& edit) { return std::atol(edit.GetWindowText().c_str()); }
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
