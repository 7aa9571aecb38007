#include "platform/window/wnd.h"

#include <cstdio>
#include <map>

#include "platform/automation/module_state.h"

namespace {
constexpr const char* kObjectProperty = "RkWndObject";
constexpr long kHimetricPerInch = 2540;

std::mutex& ClassLock() {
    static std::mutex lock;
    return lock;
}
}  // namespace

CWnd::~CWnd() {
    if (m_attached) {
        Detach();
    } else if (m_hWnd) {
        // The object dies before its window: the window must not call into it any more.
        if (m_previous)
            UnsubclassWindow();
        else
            DestroyWindow();
    }
}

void CWnd::Bind(HWND hwnd) {
    m_hWnd = hwnd;
    SetPropA(hwnd, kObjectProperty, this);
}

void CWnd::Unbind() {
    if (m_hWnd) RemovePropA(m_hWnd, kObjectProperty);
    m_hWnd = nullptr;
}

CWnd* CWnd::FromHandle(HWND hwnd) { return hwnd ? static_cast<CWnd*>(GetPropA(hwnd, kObjectProperty)) : nullptr; }

BOOL CWnd::Attach(HWND hwnd) {
    if (m_hWnd || !hwnd || FromHandle(hwnd)) return FALSE;
    Bind(hwnd);
    m_attached = TRUE;
    return TRUE;
}

HWND CWnd::Detach() {
    if (!m_attached) return nullptr;
    HWND hwnd = m_hWnd;
    if (FromHandle(hwnd) == this) Unbind();
    m_hWnd = nullptr;
    m_attached = FALSE;
    return hwnd;
}

BOOL CWnd::OnChildNotify(UINT, WPARAM, LPARAM, LRESULT*) { return FALSE; }

BOOL CWnd::ReflectToChild(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    HWND child = nullptr;
    switch (message) {
        case WM_COMMAND:
            child = reinterpret_cast<HWND>(lParam);
            break;
        case WM_NOTIFY:
            child = lParam ? reinterpret_cast<const NMHDR*>(lParam)->hwndFrom : nullptr;
            break;
        case WM_DRAWITEM:
            child = lParam ? reinterpret_cast<const DRAWITEMSTRUCT*>(lParam)->hwndItem : nullptr;
            break;
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLORLISTBOX:
            child = reinterpret_cast<HWND>(lParam);
            break;
        default:
            return FALSE;
    }
    CWnd* wnd = child ? FromHandle(child) : nullptr;
    if (!wnd) return FALSE;
    LRESULT childResult = 0;
    if (!wnd->OnChildNotify(message, wParam, lParam, &childResult)) return FALSE;
    if (result) *result = childResult;
    return TRUE;
}

LRESULT CStdWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) const {
    return ::SendMessageA(m_hWnd, message, wParam, lParam);
}

std::string CStdWnd::GetWindowText() const {
    const int length = ::GetWindowTextLengthW(m_hWnd);
    std::wstring text(static_cast<size_t>(length > 0 ? length : 0) + 1, L'\0');
    const int copied = ::GetWindowTextW(m_hWnd, text.data(), static_cast<int>(text.size()));
    text.resize(static_cast<size_t>(copied > 0 ? copied : 0));
    return Utf8FromWide(text);
}

namespace {
// Binds the window being created to its object before its first message is handled.
thread_local CWnd* t_creating = nullptr;
}  // namespace

BOOL CWnd::CreateEx(DWORD exStyle, const char* className, const char* title, DWORD style, const RECT& rect, HWND parent,
                    UINT id) {
    if (m_hWnd) return FALSE;
    if (!parent && !(style & WS_POPUP)) parent = HWND_MESSAGE;
    t_creating = this;
    HWND hwnd = CreateWindowExA(
        exStyle, className, title, style, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, parent,
        (style & WS_CHILD) ? reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)) : nullptr, module::Instance(), nullptr);
    t_creating = nullptr;
    if (!hwnd) {
        m_hWnd = nullptr;
        return FALSE;
    }
    if (m_hWnd != hwnd) Bind(hwnd);
    return TRUE;
}

BOOL CWnd::SubclassWindow(HWND hwnd) {
    if (m_hWnd || !hwnd || FromHandle(hwnd)) return FALSE;
    Bind(hwnd);
    m_previous = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CWnd::StaticWindowProc)));
    return TRUE;
}

HWND CWnd::UnsubclassWindow() {
    HWND hwnd = m_hWnd;
    if (!hwnd || !m_previous) return nullptr;
    SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_previous));
    m_previous = nullptr;
    Unbind();
    return hwnd;
}

BOOL CWnd::DestroyWindow() {
    if (!m_hWnd) return FALSE;
    return ::DestroyWindow(m_hWnd);
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (m_previous) return CallWindowProcA(m_previous, m_hWnd, message, wParam, lParam);
    return ::DefWindowProcA(m_hWnd, message, wParam, lParam);
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) { return DefWindowProc(message, wParam, lParam); }

LRESULT CALLBACK CWnd::StaticWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    CWnd* wnd = FromHandle(hwnd);
    if (!wnd && t_creating) {
        wnd = std::exchange(t_creating, nullptr);
        wnd->Bind(hwnd);
    }
    if (!wnd) return ::DefWindowProcA(hwnd, message, wParam, lParam);
    LRESULT result = 0;
    try {
        result = wnd->WindowProc(message, wParam, lParam);
    } catch (...) {
        result = wnd->OnWindowProcException(message);
    }
    if (message == WM_NCDESTROY) {
        WNDPROC previous = std::exchange(wnd->m_previous, nullptr);
        if (previous) SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
        wnd->Unbind();
        wnd->PostNcDestroy();
    }
    return result;
}

const char* AfxRegisterWndClass(UINT classStyle, HCURSOR cursor, HBRUSH background, HICON icon) {
    static std::map<std::string, std::string> registered;
    char name[96];
    std::snprintf(name, sizeof name, "RkWnd:%p:%x:%p:%p:%p", static_cast<void*>(module::Instance()), classStyle,
                  static_cast<void*>(cursor), static_cast<void*>(background), static_cast<void*>(icon));
    std::lock_guard<std::mutex> lock(ClassLock());
    auto found = registered.find(name);
    if (found != registered.end()) return found->second.c_str();
    WNDCLASSA windowClass{};
    windowClass.style = classStyle;
    windowClass.lpfnWndProc = &CWnd::StaticWindowProc;
    windowClass.hInstance = module::Instance();
    windowClass.hCursor = cursor;
    windowClass.hbrBackground = background;
    windowClass.hIcon = icon;
    auto& stored = registered[name];
    stored = name;
    windowClass.lpszClassName = stored.c_str();
    RegisterClassA(&windowClass);
    return stored.c_str();
}

bool CDC::IsMetafile() const {
    const int technology = GetDeviceCaps(m_hDC, TECHNOLOGY);
    return technology == DT_METAFILE || GetObjectType(m_hDC) == OBJ_ENHMETADC || GetObjectType(m_hDC) == OBJ_METADC;
}

void CDC::DPtoHIMETRIC(SIZE* size) const {
    const int x = GetDeviceCaps(m_hDC, LOGPIXELSX), y = GetDeviceCaps(m_hDC, LOGPIXELSY);
    size->cx = MulDiv(size->cx, kHimetricPerInch, x ? x : 96);
    size->cy = MulDiv(size->cy, kHimetricPerInch, y ? y : 96);
}

void CDC::FillSolidRect(const RECT& rect, COLORREF color) const {
    const COLORREF previous = SetBkColor(m_hDC, color);
    ExtTextOutA(m_hDC, 0, 0, ETO_OPAQUE, &rect, nullptr, 0, nullptr);
    SetBkColor(m_hDC, previous);
}

namespace {
SIZE ScreenPixelsPerInch() {
    HDC screen = GetDC(nullptr);
    SIZE perInch{GetDeviceCaps(screen, LOGPIXELSX), GetDeviceCaps(screen, LOGPIXELSY)};
    ReleaseDC(nullptr, screen);
    if (perInch.cx <= 0) perInch.cx = 96;
    if (perInch.cy <= 0) perInch.cy = 96;
    return perInch;
}
}  // namespace

SIZEL PixelsToHimetric(SIZE pixels) {
    const SIZE perInch = ScreenPixelsPerInch();
    return {MulDiv(pixels.cx, kHimetricPerInch, perInch.cx), MulDiv(pixels.cy, kHimetricPerInch, perInch.cy)};
}

SIZE HimetricToPixels(SIZEL himetric) {
    const SIZE perInch = ScreenPixelsPerInch();
    return {MulDiv(himetric.cx, perInch.cx, kHimetricPerInch), MulDiv(himetric.cy, perInch.cy, kHimetricPerInch)};
}
