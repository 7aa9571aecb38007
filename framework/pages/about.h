// The About box of every control and the About page of its property sheets: a logo over the whole
// client area (an OEM may put its own in its place through the registry), the version line and three
// links to the maker's web site, shown with a hand cursor and in red while the mouse is over them.
#pragma once

#include "framework/pages/page_base.h"

class CRkSimpleOleControl;

class CRkAbout {
  public:
    static constexpr UINT kVersionItem = 8025, kSupportItem = 8092, kProductLinkItem = 8093, kPatentLinkItem = 8094;
    // The address of the suite's home page, shown where the fixed link area takes its clicks.
    static constexpr UINT kHomeLinkItem = 8095;
    static constexpr RECT kHomeLinkRect{9, 129, 112, 144};

    // "Version: 8.6.0 (1)" into the version line.
    static void SetVersionText(HWND dialog);
    static void DrawAboutLogo(HWND dialog, HDC dc);
    static BOOL OpenURL(const std::string& url);
    // The addresses the links open.
    static const char* const kHomeUrl;
    static const char* const kProductUrl;
    static const char* const kPatentUrl;

    void OnLinkClick(HWND dialog, POINT point);
    void OnLinkMouseMove(HWND dialog, POINT point);
    // TRUE when the message was handled (the hand cursor was set).
    BOOL OnLinkSetCursor(HWND dialog, HWND window, UINT hitTest);
    HBRUSH OnLinkCtlColor(HDC dc, HWND control, HBRUSH defaultBrush);
    HWND GetHotLink() const { return m_hotLink; }
    BOOL IsOverLink() const { return m_overLink; }

    // The message handling that the three classes share; TRUE with *result when handled.
    BOOL HandleLinkMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, LRESULT defaultResult,
                           LRESULT* result);

  protected:
    ~CRkAbout();

  private:
    HCURSOR m_savedCursor = nullptr;
    BOOL m_overLink = FALSE;
    HWND m_hotLink = nullptr;
    BOOL m_overHome = FALSE;
    HFONT m_linkFont = nullptr;
};

class CPropPageAbout : public CRkOlePropPage, public CRkAbout {
    RK_DECLARE_CLASS(CPropPageAbout)
  public:
    static constexpr UINT kDialogId = 8035, kCaptionId = 8038;
    CPropPageAbout();
    void DoDataExchange(CDataExchange* exchange) override;
    void OnPaintPage(HDC dc) override;
    virtual void OnLButtonDown(UINT flags, POINT point);
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

class CSimplePropPageAbout : public COlePropertyPage, public CRkAbout {
    RK_DECLARE_CLASS(CSimplePropPageAbout)
  public:
    CSimplePropPageAbout();
    void DoDataExchange(CDataExchange* exchange) override;
    virtual void OnLButtonDown(UINT flags, POINT point);
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

class CRkAboutDlg : public CDialog, public CRkAbout {
  public:
    static constexpr UINT kDialogId = 8023;
    CRkAboutDlg(CRkSimpleOleControl* control, HWND parent) : CDialog(kDialogId, parent), m_control(control) {}
    void DoDataExchange(CDataExchange* exchange) override;
    BOOL OnInitDialog() override;
    virtual void OnLButtonDown(UINT flags, POINT point);
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    CRkSimpleOleControl* GetControl() const { return m_control; }

  private:
    CRkSimpleOleControl* m_control;
};

class CRkTavoControlsLibAboutPropPage : public CPropPageAbout {
    RK_DECLARE_CLASS(CRkTavoControlsLibAboutPropPage)
  public:
    void GetClassID(CLSID* out) override;
};

class CRkTavoControlsLibSimpleAboutPropPage : public CSimplePropPageAbout {
    RK_DECLARE_CLASS(CRkTavoControlsLibSimpleAboutPropPage)
};

extern const CLSID kAboutPageClsid;
extern const CLSID kSimpleAboutPageClsid;
