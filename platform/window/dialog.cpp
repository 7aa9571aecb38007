#include "platform/window/dialog.h"

#include "platform/automation/exceptions.h"
#include "platform/automation/module_state.h"

CDialog::~CDialog() {
    // A dialog that outlives its object must not call into it any more.
    if (m_hWnd) ::DestroyWindow(m_hWnd);
}

INT_PTR CALLBACK CDialog::DialogProc(HWND hwnd, UINT message, WPARAM, LPARAM lParam) {
    if (message != WM_INITDIALOG) return FALSE;
    auto* dialog = reinterpret_cast<CDialog*>(lParam);
    if (!dialog || !dialog->SubclassWindow(hwnd)) return TRUE;
    try {
        return dialog->OnInitDialog();
    } catch (...) {
        return TRUE;
    }
}

INT_PTR CDialog::DoModal() {
    m_modal = TRUE;
    const INT_PTR result = DialogBoxParamA(module::Instance(), MAKEINTRESOURCEA(m_templateId), m_parent,
                                           &CDialog::DialogProc, reinterpret_cast<LPARAM>(this));
    m_modal = FALSE;
    return result;
}

BOOL CDialog::Create(HWND parent) {
    if (m_hWnd) return FALSE;
    m_modal = FALSE;
    m_parent = parent;
    HWND hwnd = CreateDialogParamA(module::Instance(), MAKEINTRESOURCEA(m_templateId), parent, &CDialog::DialogProc,
                                   reinterpret_cast<LPARAM>(this));
    return hwnd != nullptr;
}

void CDialog::EndDialog(INT_PTR result) {
    if (m_hWnd) ::EndDialog(m_hWnd, result);
}

BOOL CDialog::UpdateData(BOOL saveAndValidate) {
    CDataExchange exchange(this, saveAndValidate);
    m_exchangeResult = S_OK;
    try {
        DoDataExchange(&exchange);
    } catch (...) {
        // A value that its property refuses: the user is told why, and the dialog stays as it is.
        m_exchangeResult = saveAndValidate ? ShowCurrentError() : ResultOfCurrentException();
        return FALSE;
    }
    return TRUE;
}

HRESULT CDialog::ShowCurrentError() noexcept {
    // A refusal carries the text that tells the user why; other failures leave their error
    // information on the thread, for a host that reports errors its own way. The information is left
    // once the message box is closed, which runs other work of the thread meanwhile.
    try {
        try {
            throw;
        } catch (const COleDispatchException& e) {
            if (m_hWnd && !e.m_description.empty())
                MessageBoxW(m_hWnd, WideFromUtf8(e.m_description).c_str(), L"Error", MB_OK | MB_ICONERROR);
        } catch (...) {
            ErrorInfoOfCurrentException();
        }
    } catch (...) {
        // Nothing could be shown: the result alone tells.
    }
    return ResultOfCurrentException();
}

LRESULT CDialog::OnWindowProcException(UINT) {
    ShowCurrentError();
    return 0;
}

void CDialog::OnOK() {
    if (UpdateData(TRUE)) EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

BOOL CDialog::OnCommand(WPARAM wParam, LPARAM) {
    if (!m_modal || HIWORD(wParam) != BN_CLICKED) return FALSE;
    switch (LOWORD(wParam)) {
        case IDOK:
            OnOK();
            return TRUE;
        case IDCANCEL:
            OnCancel();
            return TRUE;
        default:
            return FALSE;
    }
}

LRESULT CDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    if (ReflectToChild(message, wParam, lParam, &result)) return result;
    if (message == WM_COMMAND && OnCommand(wParam, lParam)) return 0;
    return DefWindowProc(message, wParam, lParam);
}

namespace {
INT_PTR CALLBACK LayOutOnly(HWND, UINT, WPARAM, LPARAM) { return FALSE; }
}  // namespace

SIZE DialogTemplateSize(UINT templateId) {
    // Laid out by the system itself, as a hidden child of a hidden window, so that the font's
    // dialog units count as they will when the dialog is shown.
    SIZE size{0, 0};
    HWND holder = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, module::Instance(), nullptr);
    if (!holder) return size;
    HWND dialog = CreateDialogParamA(module::Instance(), MAKEINTRESOURCEA(templateId), holder, &LayOutOnly, 0);
    if (dialog) {
        RECT rect;
        ::GetWindowRect(dialog, &rect);
        size = {rect.right - rect.left, rect.bottom - rect.top};
        ::DestroyWindow(dialog);
    }
    ::DestroyWindow(holder);
    return size;
}
