// The viewer's property pages: General, Menu, Display Mapping and Status Bar. They hold no settings of
// their own but edit the viewer's run-time model, its display window, its regions and its display
// mapping; most controls apply themselves at once, and the page's apply repeats the whole page.
#pragma once

#include <exception>
#include <utility>

#include "framework/pages/color_picker.h"
#include "framework/pages/page_base.h"
#include "framework/pages/page_controls.h"

class CRkTavoViewer;

extern const CLSID kViewerGeneralPageClsid;
extern const CLSID kViewerMenuPageClsid;
extern const CLSID kDisplayMappingPageClsid;
extern const CLSID kStatusBarPageClsid;

// What the viewer's pages share: the viewer they edit, and the calls of one apply, each made on its own.
class CTavoViewerPageBase : public CRkOlePropPage {
  public:
    using CRkOlePropPage::CRkOlePropPage;
    CRkTavoViewer* Viewer() const;
    // Runs each call it is given on its own, so that a value the viewer refuses leaves the other calls
    // running; Finish raises the first refusal, which the page framework shows to the user and which
    // fails the apply.
    class Steps {
      public:
        template <class Body>
        void operator()(Body&& body) {
            try {
                body();
            } catch (...) {
                if (!m_first) m_first = std::current_exception();
            }
        }
        void Finish() {
            if (m_first) std::rethrow_exception(std::exchange(m_first, nullptr));
        }

      private:
        std::exception_ptr m_first;
    };
    static void SetCheck(CButton& box, BOOL on) { box.SetCheck(on ? BST_CHECKED : BST_UNCHECKED); }
    static BOOL IsChecked(const CButton& box) { return box.GetCheck() == BST_CHECKED; }
};

class CTavoViewerPropPage : public CTavoViewerPageBase {
    RK_DECLARE_CLASS(CTavoViewerPropPage)
  public:
    CTavoViewerPropPage();
    void AttachControls(BOOL attach) override;
    void GetClassID(CLSID* out) override { *out = kViewerGeneralPageClsid; }
    void LoadFromObject() override;
    void SaveToObject() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    CRkValueEdit m_frameWidth, m_zoomScale;
    CRkPageButton m_scrollbars, m_immediate, m_contextTools, m_frame3D;
    CRkColorButton m_frameColor, m_imageAreaColor, m_regionColor;
};

class CTavoStatusBarPropPage : public CTavoViewerPageBase {
    RK_DECLARE_CLASS(CTavoStatusBarPropPage)
  public:
    CTavoStatusBarPropPage();
    void AttachControls(BOOL attach) override;
    void GetClassID(CLSID* out) override { *out = kStatusBarPageClsid; }
    void LoadFromObject() override;
    void SaveToObject() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    CRkPageButton m_toolInfo, m_imageInfo;
    CRkColorButton m_textColor;
};

class CTavoDisplayMappingPropPage : public CTavoViewerPageBase {
    RK_DECLARE_CLASS(CTavoDisplayMappingPropPage)
  public:
    CTavoDisplayMappingPropPage();
    void AttachControls(BOOL attach) override;
    void SetupPage() override;
    void GetClassID(CLSID* out) override { *out = kDisplayMappingPageClsid; }
    void UpdateControls() override;
    void LoadFromObject() override;
    void SaveToObject() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    CRkComboBox m_policy, m_shifts;
    CRkValueEdit m_min, m_max;
    CStatic m_rangeGroup;
    long m_givenRange[2] = {0, 0};
    long m_percentRange[2] = {0, 0};

  private:
    void Apply(long policy, long minimum, long maximum, long shift);
    // Applies the selected policy with the page's values; a refusal is raised when `raise` is TRUE.
    void ApplySelection(BOOL raise);
    void OnPolicySelected();
    void OnRangeEditLeft();
};

class CTavoViewerMenuPropPage : public CTavoViewerPageBase {
    RK_DECLARE_CLASS(CTavoViewerMenuPropPage)
  public:
    // One category of the tree, in tree order.
    struct Category {
        int type;    // the menu-item type
        UINT title;  // the category node's text
        long CTavoViewerMenuPropPage::*defaultMember;
        UINT buttonText;
        long mask;
        long notDefault;  // bits that cannot be made default
    };
    class Walker;
    class TreeItemInsertor;
    class ControlsRefresher;
    class ButtonSet;
    class ShowItemButton;

    CTavoViewerMenuPropPage();
    ~CTavoViewerMenuPropPage() override;
    void AttachControls(BOOL attach) override;
    void SetupPage() override;
    void GetClassID(CLSID* out) override { *out = kViewerMenuPageClsid; }
    void UpdateControls() override;
    void LoadFromObject() override;
    void SaveToObject() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    static const Category kCategories[3];
    CRkTreeCtrl m_tree;
    CButton m_setDefault;
    CRkPageButton m_showItem, m_showToolbar;
    CStatic m_group;
    HIMAGELIST m_images = nullptr;
    long m_menuMask = 0;
    long m_defaultTool = 0;
    long m_defaultPalette = 0;
    long m_settingsDefault = 0;
    BOOL m_filling = FALSE;  // while SetupPage fills and opens the tree

  private:
    void OnShowItem();
    void OnSetDefault();
};
