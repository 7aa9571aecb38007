#include "platform/window/controls.h"
#include "platform/automation/strings.h"

#include <vector>

#include "platform/automation/module_state.h"

BOOL CButton::OnChildNotify(UINT message, WPARAM, LPARAM lParam, LRESULT* result) {
    if (message != WM_DRAWITEM) return FALSE;
    DrawItem(reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
    *result = TRUE;
    return TRUE;
}

BOOL CComboBox::GetLBText(int index, std::string* text) const {
    const LRESULT length = ::SendMessageW(m_hWnd, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
    if (length == CB_ERR) return FALSE;
    std::vector<wchar_t> buffer(static_cast<size_t>(length) + 1);
    ::SendMessageW(m_hWnd, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(buffer.data()));
    *text = Utf8FromWide(buffer.data());
    return TRUE;
}

BOOL CListBox::GetText(int index, std::string* text) const {
    const LRESULT length = ::SendMessageW(m_hWnd, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
    if (length == LB_ERR) return FALSE;
    std::vector<wchar_t> buffer(static_cast<size_t>(length) + 1);
    ::SendMessageW(m_hWnd, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(buffer.data()));
    *text = Utf8FromWide(buffer.data());
    return TRUE;
}

std::string CTreeCtrl::GetItemText(HTREEITEM item) const {
    char buffer[260] = {};
    TVITEMA record{};
    record.mask = TVIF_TEXT;
    record.hItem = item;
    record.pszText = buffer;
    record.cchTextMax = sizeof buffer;
    if (!GetItem(&record)) return {};
    return buffer;
}

BOOL CToolTipCtrl::Create(HWND parent) {
    static const BOOL registered = [] {
        INITCOMMONCONTROLSEX init{sizeof init, ICC_WIN95_CLASSES};
        return InitCommonControlsEx(&init);
    }();
    (void)registered;
    // Subclassed, so that a derived tooltip may answer messages itself; owned by `parent`, with which
    // it is destroyed.
    HWND hwnd = CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_ALWAYSTIP, 0, 0, 0, 0, parent,
                                nullptr, module::Instance(), nullptr);
    return hwnd && SubclassWindow(hwnd);
}

BOOL CToolTipCtrl::AddTool(HWND window, UINT toolId, const RECT& rect, const char* text) const {
    TTTOOLINFOA tool{};
    tool.cbSize = TTTOOLINFOA_V1_SIZE;
    tool.hwnd = window;
    tool.uId = toolId;
    tool.rect = rect;
    tool.hinst = module::Instance();
    tool.lpszText = const_cast<char*>(text);
    return static_cast<BOOL>(SendMessage(TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool)));
}
