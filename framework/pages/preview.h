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
    // Selects a part of the object that the user may move and size in the frame (0: none).
    virtual void SelectPart(long part);
    void RefreshPartRect();
    const RECT& PartRect() const { return m_partRect; }
    // The part may change its size (TRUE), or only move.
    void SetResizable(BOOL resizable) { m_resizable = resizable; }

  private:
    CRkGuiObject* GuiObject() const;
    void OnPaint();
    void OnTimerStep();
    void DrawAnts();
    static void TimerCallback(uintptr_t context, uintptr_t userValue);
    // Part editing: the grab band's sizing code, a drag's start, its steps and its end.
    LRESULT HitTestPart(POINT point);
    void BeginPartDrag(POINT point, BOOL resizing);
    void DragPart(POINT point, BOOL square);
    void EndPartDrag();
    void ApplyPartDrag(BOOL square);
    void UpdateAnts();

    CRkTimer* m_timer = nullptr;
    BOOL m_refreshPending = FALSE;
    BOOL m_constrained = TRUE;  // an inverted part returns to where the drag began
    BOOL m_resizable = TRUE;
    BOOL m_partEditing = FALSE;
    RECT m_ants{};
    int m_antsPhase = 0;
    POINT m_dragOrigin{};
    BOOL m_onFrame = FALSE;
    LRESULT m_hitCode = HTCLIENT;
    BOOL m_resizing = FALSE;
    RECT m_dragStart{};
    BOOL m_dragging = FALSE;
    long m_part = 0;
    RECT m_partRect{};
};
