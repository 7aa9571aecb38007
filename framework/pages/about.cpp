/*
 * Paints the logo and runs the links for two kinds of property page and a dialog, each of which
 * inherits CRkAbout beside its window class and feeds it messages from its WindowProc. A mouse
 * move stores which link is hot and invalidates the controls concerned; the colour messages of the
 * repaint and the cursor message then read that state. A click does not use it but tests the areas
 * again. Mouse and colour messages go to the window's base class first, and the brush it returns
 * is kept for controls that get no special colours.
 */
#include "framework/pages/about.h"
#include "platform/automation/strings.h"

#include "framework/controls/simple_control.h"
#include "platform/automation/module_state.h"
#include "rksrc/rkuicore/transparent_bitmap.h"

RK_IMPLEMENT_ABSTRACT(CPropPageAbout, CRkOlePropPage, "CPropPageAbout")
RK_IMPLEMENT_ABSTRACT(CSimplePropPageAbout, COlePropertyPage, "CSimplePropPageAbout")
RK_IMPLEMENT_CLASS(CRkTavoControlsLibAboutPropPage, CPropPageAbout, "CRkTavoControlsLibAboutPropPage")
RK_IMPLEMENT_CLASS(CRkTavoControlsLibSimpleAboutPropPage, CSimplePropPageAbout, "CRkTavoControlsLibSimpleAboutPropPage")

const CLSID kAboutPageClsid = {0x08A7C3C2, 0xD860, 0x11D0, {0xB5, 0x21, 0x00, 0xA0, 0x24, 0xD6, 0x38, 0x28}};
const CLSID kSimpleAboutPageClsid = {0x08A7C3C3, 0xD860, 0x11D0, {0xB5, 0x21, 0x00, 0xA0, 0x24, 0xD6, 0x38, 0x28}};

const char* const CRkAbout::kHomeUrl = "https://www.example.com/ravenkit/";
const char* const CRkAbout::kProductUrl = "https://www.example.com/ravenkit/rktavo/";
const char* const CRkAbout::kPatentUrl = "https://www.example.com/ravenkit/patents/";

namespace {
constexpr UINT kStrVersionLabel = 8013, kStrVersion = 9000, kStrAboutCaption = 9001, kStrRegistryKey = 8033,
               kStrOemValue = 8034;
constexpr UINT kLogoBitmap = 8021, kOemLogoBitmap = 101, kHandCursor = 8088;
constexpr COLORREF kMagenta = 0x00FF00FF;
// A COLORREF is laid out as 0x00BBGGRR, so 0x00FF0000 is blue and 0x000000FF is red.
constexpr COLORREF kLinkColor = 0x00FF0000, kHotLinkColor = 0x000000FF, kWhite = 0x00FFFFFF;

// The item's client area in the dialog's client coordinates. A missing item gives an empty
// rectangle, which PtInRect finds no point in, so its link is simply never hit.
RECT ItemRect(HWND dialog, UINT id) {
    RECT rect{};
    HWND item = GetDlgItem(dialog, static_cast<int>(id));
    if (!item) return rect;
    GetClientRect(item, &rect);
    MapWindowPoints(item, dialog, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

}  // namespace

// ---- CRkAbout ----

CRkAbout::~CRkAbout() {
    if (m_linkFont) DeleteObject(m_linkFont);
}

void CRkAbout::SetVersionText(HWND dialog) {
    const std::string text = module::LoadResString(kStrVersionLabel) + module::LoadResString(kStrVersion) + " (1" + ")";
    SetDlgItemTextA(dialog, static_cast<int>(kVersionItem), text.c_str());
}

void CRkAbout::DrawAboutLogo(HWND dialog, HDC dc) {
    RECT client;
    GetClientRect(dialog, &client);
    HMODULE oem = nullptr;
    HBITMAP bitmap = nullptr;
    HKEY key;
    const std::string keyName = module::LoadResString(kStrRegistryKey);
    // The OEM logo needs every step to succeed: the key, a string value naming a library, the
    // library, and bitmap 101 in it. A failure at any of them leaves `bitmap` null and the
    // module's own logo is used.
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, keyName.c_str(), 0, KEY_QUERY_VALUE, &key) == ERROR_SUCCESS) {
        char library[512] = {};
        // A registry string may be stored without its terminator. Offering 511 of the 512 zeroed
        // bytes leaves a zero at the end in that case too.
        DWORD size = sizeof library - 1, type = 0;
        const LONG status = RegQueryValueExA(key, module::LoadResString(kStrOemValue).c_str(), nullptr, &type,
                                             reinterpret_cast<BYTE*>(library), &size);
        RegCloseKey(key);
        // The library is opened for its resources only: none of its code runs.
        if (status == ERROR_SUCCESS && type == REG_SZ)
            oem = LoadLibraryExA(library, nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
        // Windows before Vista does not know LOAD_LIBRARY_AS_IMAGE_RESOURCE; where the first call
        // fails, the older flag alone gets a try.
        if (!oem && status == ERROR_SUCCESS && type == REG_SZ)
            oem = LoadLibraryExA(library, nullptr, LOAD_LIBRARY_AS_DATAFILE);
        if (oem) bitmap = LoadBitmapA(oem, MAKEINTRESOURCEA(kOemLogoBitmap));
    }
    if (!bitmap) bitmap = LoadBitmapA(module::Instance(), MAKEINTRESOURCEA(kLogoBitmap));
    if (bitmap) {
        BITMAP info{};
        GetObjectA(bitmap, sizeof info, &info);
        CDC target(dc);
        DrawTransparentBitmap(&target, client, bitmap, RECT{0, 0, info.bmWidth, info.bmHeight}, kMagenta, TRUE, TRUE);
        DeleteObject(bitmap);
    }
    // Freed last, as the bitmap is loaded from its resources. The same call covers a library that
    // had no such bitmap.
    if (oem) FreeLibrary(oem);
}

BOOL CRkAbout::OpenURL(const std::string& url) {
    const HINSTANCE result = ShellExecuteW(nullptr, nullptr, WideFromUtf8(url).c_str(), nullptr, nullptr, 0);
    // ShellExecute returns no real handle: a value above 32 means success, and one up to 32 is an
    // error code.
    return reinterpret_cast<INT_PTR>(result) > 32;
}

void CRkAbout::OnLinkClick(HWND dialog, POINT point) {
    // The home link is a fixed area in client pixels, the others follow their controls. PtInRect
    // leaves out the right and bottom edges: with {9, 129, 112, 144}, x = 111 hits and x = 112
    // misses.
    if (PtInRect(&kHomeLinkRect, point)) OpenURL(kHomeUrl);
    const RECT product = ItemRect(dialog, kProductLinkItem);
    if (PtInRect(&product, point)) OpenURL(kProductUrl);
    const RECT patent = ItemRect(dialog, kPatentLinkItem);
    if (PtInRect(&patent, point)) OpenURL(kPatentUrl);
}

void CRkAbout::OnLinkMouseMove(HWND dialog, POINT point) {
    // Both fields are worked out afresh at each move. m_overLink with a null m_hotLink stands for
    // the home link, whose area belongs to no control; OnLinkCtlColor relies on this pairing.
    const HWND previous = m_hotLink;
    m_overLink = FALSE;
    m_hotLink = nullptr;
    if (PtInRect(&kHomeLinkRect, point)) m_overLink = TRUE;
    for (UINT id : {kProductLinkItem, kPatentLinkItem}) {
        const RECT rect = ItemRect(dialog, id);
        if (PtInRect(&rect, point)) {
            m_overLink = TRUE;
            m_hotLink = GetDlgItem(dialog, static_cast<int>(id));
        }
    }
    // The link under the mouse turns red, and the one it left, straight onto another link or not,
    // turns blue again.
    if (m_hotLink) InvalidateRect(m_hotLink, nullptr, FALSE);
    if (previous && previous != m_hotLink) InvalidateRect(previous, nullptr, FALSE);
    // The home page's address follows the fixed area.
    const BOOL overHome = m_overLink && !m_hotLink;
    // Repaints only on a change, which includes passing from the home area straight onto another
    // link.
    if (overHome != m_overHome) {
        m_overHome = overHome;
        if (HWND home = GetDlgItem(dialog, static_cast<int>(kHomeLinkItem))) InvalidateRect(home, nullptr, FALSE);
    }
}

BOOL CRkAbout::OnLinkSetCursor(HWND dialog, HWND window, UINT hitTest) {
    // The message names the window under the mouse. Child windows that report themselves, and the
    // dialog's frame, are left to the default handling.
    if (window != dialog || hitTest != HTCLIENT) return FALSE;
    // The system sends WM_SETCURSOR ahead of the WM_MOUSEMOVE it belongs to, so this is still the
    // state of the move before.
    if (!m_overLink) {
        // The exchange empties the field, so the old cursor is put back once on leaving a link,
        // and the next link saves the current one again.
        if (m_savedCursor) SetCursor(std::exchange(m_savedCursor, nullptr));
        return FALSE;
    }
    static const HCURSOR hand = LoadCursorA(module::Instance(), MAKEINTRESOURCEA(kHandCursor));
    // The system asks at every move: the hand stays for as long as the mouse is on a link, where the
    // default handling would put the dialog's arrow back.
    if (!m_savedCursor) m_savedCursor = GetCursor();
    SetCursor(hand);
    return TRUE;
}

// The null brush keeps a control from filling its background, so the logo painted behind it stays
// visible. Links and the support item get white behind their text only; the version line gets
// nothing behind it.
HBRUSH CRkAbout::OnLinkCtlColor(HDC dc, HWND control, HBRUSH defaultBrush) {
    switch (GetDlgCtrlID(control)) {
        case kVersionItem:
            SetBkMode(dc, TRANSPARENT);
            return static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
        case kSupportItem:
            SetBkMode(dc, OPAQUE);
            SetBkColor(dc, kWhite);
            return static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
        case kProductLinkItem:
        case kPatentLinkItem:
        case kHomeLinkItem: {
            SetBkMode(dc, OPAQUE);
            SetBkColor(dc, kWhite);
            const BOOL hot =
                control == m_hotLink || (GetDlgCtrlID(control) == kHomeLinkItem && m_overLink && !m_hotLink);
            SetTextColor(dc, hot ? kHotLinkColor : kLinkColor);
            // Made from the control's own font at the first link painted, then shared by all three
            // links until the destructor deletes it.
            if (!m_linkFont) {
                LOGFONTA font{};
                HFONT current = reinterpret_cast<HFONT>(SendMessageA(control, WM_GETFONT, 0, 0));
                GetObjectA(current ? current : GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font);
                // A negative height asks for the character height without internal leading: 8
                // logical units here.
                font.lfHeight = -8;
                font.lfUnderline = TRUE;
                m_linkFont = CreateFontIndirectA(&font);
            }
            SelectObject(dc, m_linkFont);
            return static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
        }
        default:
            return defaultBrush;
    }
}

// `defaultResult` matters for the colour messages only: it is the base class's brush, handed back
// for controls without special colours. On FALSE, *result is untouched and the caller must go on
// to its default handling.
BOOL CRkAbout::HandleLinkMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, LRESULT defaultResult,
                                 LRESULT* result) {
    switch (message) {
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLORDLG:
            *result =
                reinterpret_cast<LRESULT>(OnLinkCtlColor(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam),
                                                         reinterpret_cast<HBRUSH>(defaultResult)));
            return TRUE;
        case WM_SETCURSOR:
            if (!OnLinkSetCursor(dialog, reinterpret_cast<HWND>(wParam), LOWORD(lParam))) return FALSE;
            *result = TRUE;
            return TRUE;
        default:
            return FALSE;
    }
}

// ---- The pages and the box ----

CPropPageAbout::CPropPageAbout() : CRkOlePropPage(kDialogId, kCaptionId) { IgnoreApply(8000); }

void CPropPageAbout::DoDataExchange(CDataExchange* exchange) {
    SetVersionText(m_hWnd);
    CRkOlePropPage::DoDataExchange(exchange);
}

void CPropPageAbout::OnPaintPage(HDC dc) { DrawAboutLogo(m_hWnd, dc); }

void CPropPageAbout::OnLButtonDown(UINT, POINT point) { OnLinkClick(m_hWnd, point); }

LRESULT CPropPageAbout::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // The casts keep the sign: with the mouse captured, a point left of the window arrives as
    // 0xFFFF and must become -1, not 65535.
    const POINT point{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
    if (message == WM_MOUSEMOVE) {
        const LRESULT result = CRkOlePropPage::WindowProc(message, wParam, lParam);
        OnLinkMouseMove(m_hWnd, point);
        return result;
    }
    if (message == WM_LBUTTONDOWN) {
        const LRESULT result = CRkOlePropPage::WindowProc(message, wParam, lParam);
        OnLButtonDown(static_cast<UINT>(wParam), point);
        return result;
    }
    if (message == WM_CTLCOLORSTATIC || message == WM_CTLCOLORBTN || message == WM_CTLCOLORDLG) {
        // The base class runs first because its brush is the fallback that HandleLinkMessage
        // needs.
        const LRESULT brush = CRkOlePropPage::WindowProc(message, wParam, lParam);
        LRESULT result = 0;
        HandleLinkMessage(m_hWnd, message, wParam, lParam, brush, &result);
        return result;
    }
    LRESULT result = 0;
    // Only a cursor that was set ends here. The base class would otherwise replace the hand.
    if (message == WM_SETCURSOR && HandleLinkMessage(m_hWnd, message, wParam, lParam, 0, &result)) return result;
    return CRkOlePropPage::WindowProc(message, wParam, lParam);
}

void CRkTavoControlsLibAboutPropPage::GetClassID(CLSID* out) { *out = kAboutPageClsid; }

CSimplePropPageAbout::CSimplePropPageAbout() : COlePropertyPage(CPropPageAbout::kDialogId, CPropPageAbout::kCaptionId) {
    IgnoreApply(8000);
}

void CSimplePropPageAbout::DoDataExchange(CDataExchange*) { SetVersionText(m_hWnd); }

void CSimplePropPageAbout::OnLButtonDown(UINT, POINT point) { OnLinkClick(m_hWnd, point); }

namespace {
// The box and the simple page paint the logo themselves and share their link handling.
template <class Window, class Base>
LRESULT AboutWindowProc(Window* window, CRkAbout* about, UINT message, WPARAM wParam, LPARAM lParam) {
    const HWND hwnd = window->GetSafeHwnd();
    const POINT point{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
    switch (message) {
        case WM_PAINT: {
            PAINTSTRUCT paint;
            // BeginPaint also validates the update region; without it the system would go on
            // sending WM_PAINT.
            HDC dc = BeginPaint(hwnd, &paint);
            CRkAbout::DrawAboutLogo(hwnd, dc);
            EndPaint(hwnd, &paint);
            return 0;
        }
        case WM_MOUSEMOVE: {
            // The qualified name calls the base class's version directly. A plain virtual call
            // would come back to this function and recurse without end.
            const LRESULT result = window->Base::WindowProc(message, wParam, lParam);
            about->OnLinkMouseMove(hwnd, point);
            return result;
        }
        case WM_LBUTTONDOWN: {
            const LRESULT result = window->Base::WindowProc(message, wParam, lParam);
            // Called through the window, so an override in a derived class takes effect.
            window->OnLButtonDown(static_cast<UINT>(wParam), point);
            return result;
        }
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLORDLG: {
            const LRESULT brush = window->Base::WindowProc(message, wParam, lParam);
            LRESULT result = 0;
            about->HandleLinkMessage(hwnd, message, wParam, lParam, brush, &result);
            return result;
        }
        case WM_SETCURSOR: {
            LRESULT result = 0;
            if (about->HandleLinkMessage(hwnd, message, wParam, lParam, 0, &result)) return result;
            break;
        }
        default:
            break;
    }
    return window->Base::WindowProc(message, wParam, lParam);
}
}  // namespace

LRESULT CSimplePropPageAbout::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // The same object twice: as the window, and converted to its CRkAbout part, which holds the
    // link state.
    return AboutWindowProc<CSimplePropPageAbout, COlePropertyPage>(this, this, message, wParam, lParam);
}

void CRkAboutDlg::DoDataExchange(CDataExchange* exchange) {
    // The box only shows text, so there is nothing to read back when saving.
    if (exchange->m_bSaveAndValidate) return;
    SetWindowText(module::LoadResString(kStrAboutCaption));
    SetVersionText(m_hWnd);
}

BOOL CRkAboutDlg::OnInitDialog() {
    // FALSE means towards the dialog: it runs DoDataExchange, which fills in the caption and the
    // version line.
    UpdateData(FALSE);
    return TRUE;
}

void CRkAboutDlg::OnLButtonDown(UINT, POINT point) { OnLinkClick(m_hWnd, point); }

LRESULT CRkAboutDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    return AboutWindowProc<CRkAboutDlg, CDialog>(this, this, message, wParam, lParam);
}
