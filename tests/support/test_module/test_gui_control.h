// A GUI control that exists only in the test module: its root GUI object paints a bevelled frame
// (light top and left, dark bottom and right, of the frame colour) around a fill, with a picture
// 10 pixels inside it when one is given, and counts the mouse and key messages it is given.
#pragma once

#include "framework/controls/gui_control.h"
#include "framework/objects/gui_object.h"

class CRkDrawObj;

class CRkTestFrame : public CRkGuiObject {
    RK_DECLARE_CLASS(CRkTestFrame)
  public:
    ~CRkTestFrame() override;
    void ShowPicture(IPictureDisp* picture);
    enum { kFrameColor, kFillColor, kColorCount };
    static constexpr OLE_COLOR kDefaultFrame = 0x4080C0;
    static constexpr OLE_COLOR kDefaultFill = 0x00FF00;
    CRkTestFrame();
    void CopyFrom(CRkObject* source, CRkObject* reference, CCopyContext* context) override;
    void Exchange(CPropExchange* exchange, CPersistContext* context) override;
    // Bindings to the frame reach the control's own properties.
    IDispatch* GetBindingDispatch(long selector) override;
    CRkDrawObj* GetPicture() const { return m_picture; }
    void GetDefaultColor(OLE_COLOR* out, int index) override {
        *out = index == kFrameColor ? kDefaultFrame : kDefaultFill;
    }
    void Draw(CDrawable* drawable) override;
    BOOL OnMouseMessage(UINT message, UINT flags, int x, int y) override;
    void OnKeyDownMessage(UINT key, UINT repeatCount, UINT flags) override { m_lastKey = static_cast<long>(key); }
    long m_lastMouse = 0;  // message * 1,000,000 + x * 1,000 + y
    long m_lastKey = 0;
    long m_paints = 0;

  private:
    CRkDrawObj* m_picture = nullptr;  // owned
};

class CRkTestGuiControl : public CRkGuiOleControl {
    RK_DECLARE_CLASS(CRkTestGuiControl)
  public:
    CRkTestGuiControl();
    BOOL ExchangeModel(CPropExchange* exchange, CPersistContext* context, CRkObject** model) override;
    CRkObject* CreateDefaultModel() override;

    CRkTestFrame& Frame();
    unsigned long GetFrameColor();
    void SetFrameColor(unsigned long color);
    unsigned long GetFillColor();
    void SetFillColor(unsigned long color);
    long GetLastMouse() { return Frame().m_lastMouse; }
    long GetLastKey() { return Frame().m_lastKey; }
    long GetPaints() { return Frame().m_paints; }
    void SetDeferred(int defer) { SetRedrawDeferred(defer); }
    IDispatch* Picture() { return GetControlPicture(); }
    int GetWindowless() { return (Frame().GetOptions() & CRkGuiObject::kOptionWindowless) != 0; }
    void SetWindowless(int windowless) { Frame().SetOption(CRkGuiObject::kOptionWindowless, windowless); }
    int GetWindowlessActive() { return IsWindowlessActive(); }
    // Writes a text in the frame colour at once, outside a paint; FALSE when it cannot draw now.
    int DrawTextNow(const std::string& text);
    void ShowPicture(IDispatch* picture);
    // The frame's picture object, as bindings see it.
    unsigned long GetPictureColor();
    void SetPictureColor(unsigned long color);
    IDispatch* GetPictureFace();
    std::string GetPictureURL();
    long GetPictureWidth();  // of the loaded picture, in pixels; 0 without one
    long GetDataPaths() { return static_cast<long>(DataPathCount()); }
    long GetPictureBlink();
    // Fills the run-time copy, made first when there is none, as a property page edits it; and
    // drops the copy again.
    void EditRuntimeFill(unsigned long color);
    void DropRuntimeFill() {
        if (GetRuntimeRootObject(FALSE)) DropRuntimeCopy();
    }
    void ApplyRuntimeFill() { ApplyRuntimeToDesign(nullptr); }
};
