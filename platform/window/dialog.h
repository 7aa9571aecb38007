// Dialogs from the module's dialog templates, modal or modeless, whose window messages go through the
// object once the dialog is initialised. Notifications of dialog items reach the item's wrapper first
// (see CWnd::OnChildNotify).
#pragma once

#include "platform/window/wnd.h"

class CDataExchange {
  public:
    CDataExchange(CWnd* dialog, BOOL saveAndValidate) : m_pDlgWnd(dialog), m_bSaveAndValidate(saveAndValidate) {}
    CWnd* m_pDlgWnd;
    BOOL m_bSaveAndValidate;  // TRUE: from the controls to the data; FALSE: from the data to the controls
};

class CDialog : public CStdWnd {
  public:
    explicit CDialog(UINT templateId = 0, HWND parent = nullptr) : m_templateId(templateId), m_parent(parent) {}
    ~CDialog() override;

    UINT GetTemplateId() const { return m_templateId; }
    void SetTemplateId(UINT templateId) { m_templateId = templateId; }
    // The owner of a modal run.
    void SetParentWindow(HWND parent) { m_parent = parent; }
    // Runs the dialog modally; the result given to EndDialog, or -1 when it could not be made.
    INT_PTR DoModal();
    // Makes the dialog as a modeless window of `parent`.
    BOOL Create(HWND parent);
    BOOL IsModal() const { return m_modal; }
    void EndDialog(INT_PTR result);

    virtual BOOL OnInitDialog() { return TRUE; }
    virtual void DoDataExchange(CDataExchange*) {}
    // Runs DoDataExchange; FALSE when it threw. A failure while saving is shown to the user.
    BOOL UpdateData(BOOL saveAndValidate = TRUE);
    // What the last UpdateData gave: S_OK, or the error of its failure.
    HRESULT GetExchangeResult() const { return m_exchangeResult; }
    virtual void OnOK();
    virtual void OnCancel();
    // A WM_COMMAND that no item's wrapper took. TRUE: handled.
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // A handler of the dialog threw, as a setter does that refuses what the user typed: the user is
    // told why, and the thread keeps the error information.
    LRESULT OnWindowProcException(UINT message) override;

  protected:
    // Inside a catch block: tells the user of the error being handled, in a message box over the
    // dialog, and leaves its error information on the thread; returns its result.
    HRESULT ShowCurrentError() noexcept;

  private:
    static INT_PTR CALLBACK DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    UINT m_templateId;
    HWND m_parent;
    BOOL m_modal = FALSE;
    HRESULT m_exchangeResult = S_OK;
};

// The size in pixels of a dialog template as the system lays it out, or (0, 0) when it does not load.
SIZE DialogTemplateSize(UINT templateId);
