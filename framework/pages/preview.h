// The pop-up preview beside a property page: a modeless pop-up dialog that sizes itself to its
// content, shows without taking the focus and hides with its page (CPPPreview), and the frame in which
// a control's run-time model draws itself and takes the mouse as the control would (CDlgFrame).
#pragma once

#include "platform/window/dialog.h"

class CRkObject;
class CRkTimer;
class CRkPageAnchor;
class CRkGuiObject;

class CPPPreview : public CDialog {
  public:
    explicit CPPPreview(UINT templateId) : CDialog(templateId) {}
    ~CPPPreview() override;

    // Makes the window once (later calls answer TRUE), then fits it to its content.
    virtual BOOL CreatePopup(HWND parent);
    virtual void Refresh(BOOL erase);
    virtual void GetContentSize(SIZE* out) { *out = {0, 0}; }
    virtual void SetObject(CRkObject* object) { m_object = object; }
    virtual void Show(BOOL show);
    virtual BOOL IsShowWanted() { return m_showWanted; }
    virtual void SetAnchor(CRkPageAnchor* anchor) { m_anchor = anchor; }
    virtual void SizeToContent();

    CRkObject* GetObject() const { return m_object; }
    CRkPageAnchor* GetAnchor() const { return m_anchor; }
    void SetSuppressed(BOOL suppressed) { m_suppressed = suppressed; }
    long GetCaptionHeight() const { return m_captionHeight; }

  protected:
    CRkObject* m_object = nullptr;  // not counted: the control holds it
    BOOL m_created = FALSE;
    BOOL m_showWanted = FALSE;
    CRkPageAnchor* m_anchor = nullptr;
    BOOL m_suppressed = FALSE;
    long m_captionHeight = 0;
};

class CDlgFrame : public CPPPreview {
  public:
    static constexpr UINT kTemplateId = 7014;
    static constexpr int kContentInset = 2;  // the content lies this far inside the client area
    static constexpr long kTimerInterval = 300;

    CDlgFrame() : CPPPreview(kTemplateId) {}
    ~CDlgFrame() override;

    BOOL OnInitDialog() override;
    BOOL CreatePopup(HWND parent) override;
    void Refresh(BOOL erase) override;
    void GetContentSize(SIZE* out) override;
    void SetAnchor(CRkPageAnchor* anchor) override;
    void SizeToContent() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  private:
    CRkGuiObject* GuiObject() const;
    void OnPaint();
    void OnTimerStep();
    static void TimerCallback(uintptr_t context, uintptr_t userValue);

    CRkTimer* m_timer = nullptr;
    BOOL m_refreshPending = FALSE;
};
