// A small window class: a C++ object bound to one HWND, either made by it or subclassed from another
// owner, whose messages go through the virtual WindowProc. No exception leaves the window procedure.
#pragma once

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
