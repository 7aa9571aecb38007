// The bases of the module's property pages. CRkPropPage adds to the platform's page a tooltip whose
// tools are rectangles of the page, an updating guard that keeps the notifications of the page's own
// writes from marking it modified, and the hooks that pages fill in. CRkOlePropPage edits a control of
// the module: it holds the control's run-time copy of its model while the page is shown, stands as the
// anchor of the control's live preview, offers the style import and export buttons and "What's This?"
// help, and hands the edited model to every selected control of the same class when it applies.
#pragma once

#include <initializer_list>

#include "framework/controls/model_control.h"
#include "platform/control/property_page.h"
#include "platform/window/controls.h"

class CRkPropPage;
class CRkTimer;
class CVariantHolder;

class CRkPageToolTip : public CToolTipCtrl {
  public:
    void SetPage(CRkPropPage* page) { m_page = page; }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  private:
    CRkPropPage* m_page = nullptr;
};

class CRkPropPage : public COlePropertyPage {
    RK_DECLARE_CLASS(CRkPropPage)
  public:
    CRkPropPage(UINT dialogId, UINT captionId);

    // Fills the page's controls from the edited object; called only through RefreshControls.
    virtual void UpdateControls() {}
    // The edited control reported a change of its run-time model.
    virtual void OnControlModified() {}
    // Attaches (TRUE) or detaches the page's control wrappers to its dialog items.
    virtual void AttachControls(BOOL attach) {}
    // One-time set-up after the first attachment.
    virtual void SetupPage() {}
    virtual std::string GetPageString() { return {}; }
    // Every mouse button and move message of the page; the answer is not used.
    virtual LRESULT OnPageMouse(UINT message, UINT flags, int x, int y) { return 0; }

    void AddToolTip(CWnd* control, UINT toolId, UINT textId);
    // Runs UpdateControls inside the updating guard, unless an update already runs.
    void RefreshControls();
    BOOL SetUpdating(BOOL on) { return std::exchange(m_updating, on); }
    BOOL IsUpdating() const { return m_updating; }
    BOOL IsFilling() override { return m_updating || COlePropertyPage::IsFilling(); }

    BOOL OnInitDialog() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // Escape in a multi-line edit or static item goes on to the item, and a copy of it to the page.
    BOOL PreTranslateMessage(MSG* message) override;

    // Helpers over groups of dialog items.
    static void EnableDialogControls(CStdWnd* page, BOOL enable, std::initializer_list<CStdWnd*> windows,
                                     std::initializer_list<UINT> ids = {});
    // Each wrapper is attached to (or detached from) the dialog item with the id paired with it.
    static void AttachDialogControls(CStdWnd* page, BOOL attach, std::initializer_list<std::pair<CWnd*, UINT>> items);
    // The wrappers of an array, `stride` bytes apart from `first`, each attached to (or detached from)
    // the dialog item of the next id; the walk stops at the first id that is not positive.
    static void AttachControlArray(CStdWnd* page, CWnd* first, int stride, BOOL attach, std::initializer_list<int> ids);
    static BOOL IsCommandFromControls(UINT notifyCode, UINT message, WPARAM wParam, LPARAM lParam,
                                      std::initializer_list<CWnd*> windows, std::initializer_list<UINT> ids = {});

  protected:
    CRkPageToolTip m_toolTip;

  private:
    BOOL m_updating = FALSE;
    BOOL m_tipsAdded = FALSE;
};

class CRkPageButton : public CButton {
  public:
    // The caption becomes the value's text.
    virtual void SetValue(const CVariantHolder& value);
    BOOL WasDoubleClicked() const { return m_doubleClicked; }
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

  private:
    BOOL m_doubleClicked = FALSE;
};

class CRkOlePropPage : public CRkPropPage, public CRkPageAnchor {
    RK_DECLARE_CLASS(CRkOlePropPage)
  public:
    static constexpr UINT kExportButtonId = 8084;
    static constexpr UINT kImportButtonId = 8085;
    static constexpr UINT kWhatsThisCommand = 40501;
    static constexpr long kVisibilityInterval = 300;

    CRkOlePropPage(UINT dialogId, UINT captionId);
    ~CRkOlePropPage() override;

    void GetClassID(CLSID* out) override = 0;
    virtual void OnAfterSetup() {}
    virtual void OnBeforeSync() {}
    virtual void OnPaintPage(HDC dc) {}
    // Fills the controls from the object; the base refreshes them.
    virtual void LoadFromObject() { RefreshControls(); }
    // Writes the controls into the object.
    virtual void SaveToObject() {}
    virtual void OnDetach() {}
    // The id of the "What's This?" text of a dialog item (0: none) and where its popup stands.
    virtual UINT GetPopupTextId(HWND item, POINT* anchor);

    CRkOleControl* GetControl() const { return m_control; }
    CRkObject* GetControlObject() const { return m_object; }
    // Marks the page (un)modified; a modification is also told to the edited control.
    void SetModified(BOOL modified);
    void SetHelpTopic(DWORD helpContext);
    BOOL GetKeepModified() const { return m_keepModified; }
    void SetKeepModified(BOOL keep) { m_keepModified = keep; }

    // ---- CRkPageAnchor ----
    HWND AnchorWindow() override { return m_hWnd; }
    void NotifyControlModified() override;
    void DetachFromControl() override { DetachControl(); }
    void ReloadFromControl() override;

    void DoDataExchange(CDataExchange* exchange) override;
    void OnObjectsChanged() override;
    void SetupPage() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  private:
    CRkOleControl* FindEditedControl();
    void SyncToEditedControl();
    void LoadControls();  // the controls from the held object, the page then unmodified
    void AttachControl(CRkOleControl* control);
    void DetachControl();
    void PrepareControls();
    void AttachStyleButtons(BOOL attach);
    void SyncWithControl();
    void ReleasePopupAnchor();
    // The page is no longer shown: it leaves the preview, and lets go of the control unless it holds edits.
    void OnHidden();
    void ApplyToSelectedControls();
    void ShowPopupHelp();
    void OnPaint();
    static void VisibilityCheck(uintptr_t context, uintptr_t userValue);

    BOOL m_keepModified = FALSE;
    HWND m_helpTarget = nullptr;
    CRkOleControl* m_control = nullptr;
    CRkObject* m_object = nullptr;
    BOOL m_buttonsAttached = FALSE;
    BOOL m_setUp = FALSE;
    BOOL m_ownModify = FALSE;
    int m_exportId = 0, m_importId = 0;  // 0: not yet probed; -1: the dialog has no such item
    CRkPageButton m_importButton, m_exportButton;
    CRkTimer* m_timer = nullptr;
};

// The control of the module behind one of a page's objects, or null.
CRkSimpleOleControl* ControlOfPageObject(IUnknown* object);
