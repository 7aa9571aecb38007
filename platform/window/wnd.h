// A small window class: a C++ object bound to one HWND, either made by it or subclassed from another
// owner, whose messages go through the virtual WindowProc. No exception leaves the window procedure.
#pragma once

#include <string>

#include "platform/automation/strings.h"
#include "platform/windows_headers.h"

class CWnd {
  public:
    CWnd() = default;
    virtual ~CWnd();
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    HWND GetSafeHwnd() const { return m_hWnd; }
    operator HWND() const { return m_hWnd; }
    // Makes the window. A window without parent and without WS_POPUP is a message-only window, so that
    // a hidden window needs no display. Returns FALSE when it could not be made.
    BOOL CreateEx(DWORD exStyle, const char* className, const char* title, DWORD style, const RECT& rect, HWND parent,
                  UINT id);
    // Binds this object to a window made elsewhere; its messages come here first.
    BOOL SubclassWindow(HWND hwnd);
    HWND UnsubclassWindow();
    BOOL DestroyWindow();
    static CWnd* FromHandle(HWND hwnd);  // the object bound to the window, or null
    // Binds this object to a window without taking its messages (a wrapper of a dialog item): it is
    // found by FromHandle, so that its parent reflects notifications to it. Detach unbinds it; an
    // attached window outlives its object.
    BOOL Attach(HWND hwnd);
    HWND Detach();
    BOOL IsAttached() const { return m_attached; }

    // A notification that the parent reflects back to the child it concerns (WM_COMMAND, WM_NOTIFY,
    // WM_DRAWITEM and WM_CTLCOLOR...). TRUE: handled, the parent's result is *result.
    virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    // Offers a parent's message to the child object it concerns; TRUE when the child handled it.
    static BOOL ReflectToChild(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);

    // Handles one message; the default passes it on (to the subclassed procedure or DefWindowProc).
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // The window is gone: the object is no longer bound to it.
    virtual void PostNcDestroy() {}
    // A handler threw: the message's result is this value.
    virtual LRESULT OnWindowProcException(UINT message) { return 0; }

    // The procedure of the classes that AfxRegisterWndClass registers.
    static LRESULT CALLBACK StaticWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

  protected:
    HWND m_hWnd = nullptr;

  private:
    void Bind(HWND hwnd);
    void Unbind();
    WNDPROC m_previous = nullptr;  // the subclassed window's own procedure
    BOOL m_attached = FALSE;
};

// A window with the usual conveniences over the window functions: the base of dialogs and of the
// wrappers of dialog items. (They are not members of CWnd itself, whose subclasses call the Windows
// functions of the same names.)
class CStdWnd : public CWnd {
  public:
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
    // A message whose LPARAM is a text, sent in the wide form so that every character arrives.
    LRESULT SendWideText(UINT message, WPARAM wParam, const std::string& text) const {
        return ::SendMessageW(m_hWnd, message, wParam, reinterpret_cast<LPARAM>(WideFromUtf8(text).c_str()));
    }
    HWND GetDlgItem(int id) const { return ::GetDlgItem(m_hWnd, id); }
    int GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }
    HWND GetParent() const { return ::GetParent(m_hWnd); }
    BOOL EnableWindow(BOOL enable) const { return ::EnableWindow(m_hWnd, enable); }
    BOOL IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }
    BOOL ShowWindow(int command) const { return ::ShowWindow(m_hWnd, command); }
    BOOL IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
    void SetWindowText(const std::string& text) const { ::SetWindowTextW(m_hWnd, WideFromUtf8(text).c_str()); }
    std::string GetWindowText() const;
    void Invalidate(BOOL erase = TRUE) const { ::InvalidateRect(m_hWnd, nullptr, erase); }
    void GetClientRect(RECT* rect) const { ::GetClientRect(m_hWnd, rect); }
    void GetWindowRect(RECT* rect) const { ::GetWindowRect(m_hWnd, rect); }
    BOOL MoveWindow(const RECT& rect, BOOL repaint = TRUE) const {
        return ::MoveWindow(m_hWnd, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, repaint);
    }
};

// The name of a window class registered with the given style, cursor, brush and icon (registered once).
const char* AfxRegisterWndClass(UINT classStyle, HCURSOR cursor = nullptr, HBRUSH background = nullptr,
                                HICON icon = nullptr);

// A rectangle with the usual helpers.
struct CRect : RECT {
    CRect() : RECT{0, 0, 0, 0} {}
    CRect(long l, long t, long r, long b) : RECT{l, t, r, b} {}
    CRect(const RECT& r) : RECT(r) {}  // NOLINT: converts freely, as RECT* arguments do
    long Width() const { return right - left; }
    long Height() const { return bottom - top; }
    bool IsRectEmpty() const { return right <= left || bottom <= top; }
};

// A device context that the caller lends for a drawing call: the platform never frees it.
class CDC {
  public:
    explicit CDC(HDC hdc) : m_hDC(hdc) {}
    HDC GetSafeHdc() const { return m_hDC; }
    operator HDC() const { return m_hDC; }
    bool IsMetafile() const;
    // Device units of this context to HIMETRIC (0.01 mm).
    void DPtoHIMETRIC(SIZE* size) const;
    void FillSolidRect(const RECT& rect, COLORREF color) const;

  private:
    HDC m_hDC;
};

// Pixels of the screen to HIMETRIC and back.
SIZEL PixelsToHimetric(SIZE pixels);
SIZE HimetricToPixels(SIZEL himetric);
