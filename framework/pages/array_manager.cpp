/*
 * Keeps a list box and the array behind it in step while the user inserts, removes and reorders
 * elements. A click enters through OnCommand, the handler changes the list and the array, and
 * UpdateLine then asks the page for texts, which come back through SetItemText. List lines and
 * array indexes differ by m_offset: the first m_offset lines stand for no element. Init has to
 * come before SetArray, because it clears the array pointer.
 */
#include "framework/pages/array_manager.h"

#include "framework/objects/object_array.h"

// The wrappers borrow windows that belong to the page's dialog, so they are detached here and the
// array is merely forgotten.
CArrayManager::~CArrayManager() {
    m_up.Detach();
    m_down.Detach();
    m_insert.Detach();
    m_remove.Detach();
    m_list.Detach();
    m_array = nullptr;
}

void CArrayManager::Init(UINT listId, UINT insertId, UINT removeId, UINT upId, UINT downId, CStdWnd* page) {
    m_page = page;
    m_array = nullptr;
    auto attach = [&](CWnd& control, UINT id) {
        // Zero ids and controls already attached are skipped, so Init can run again on the same
        // dialog.
        if (id && !control.GetSafeHwnd()) control.Attach(page->GetDlgItem(static_cast<int>(id)));
    };
    attach(m_list, listId);
    attach(m_insert, insertId);
    attach(m_remove, removeId);
    attach(m_up, upId);
    attach(m_down, downId);
}

LRESULT CArrayManager::Tell(UINT message, WPARAM wParam) const {
    return m_page && m_page->GetSafeHwnd() ? m_page->SendMessage(message, wParam) : 0;
}

void CArrayManager::SetArray(CRkObjectArray* array) {
    m_array = array;
    Refresh();
}

void CArrayManager::Refresh() {
    if (!m_list.GetSafeHwnd()) return;
    m_list.ResetContent();
    // Without an array the count is -1, so an offset of 1 gives no lines; three elements with that
    // offset give four.
    const int lines = static_cast<int>(m_array ? m_array->GetCount() : -1) + m_offset;
    for (int line = 0; line < lines; ++line) UpdateLine(line);
    if (LineCount() > 0) {
        int line = m_array ? static_cast<int>(m_array->GetAuxValue()) : 0;
        if (line < 0 || line >= LineCount()) line = 0;
        m_list.SetCurSel(line);
        OnSelectionChanged();
    }
    UpdateButtons();
}

void CArrayManager::UpdateLine(int line) { Tell(kUpdateLine, static_cast<WPARAM>(line)); }

void CArrayManager::SetItemText(int line, const std::string& text) {
    if (line < 0) return;
    if (static_cast<size_t>(line) >= m_lines.size()) m_lines.resize(static_cast<size_t>(line) + 1);
    m_lines[static_cast<size_t>(line)] = text;
    SetLineText(&m_list, line, text);
}

void CArrayManager::SetLineText(CListBox* list, int line, const std::string& text) {
    const int selection = list->GetCurSel();
    if (line < 0) line = selection;
    if (line < 0) return;
    while (list->GetCount() < line) list->AddString("");
    if (line < list->GetCount()) {
        const DWORD_PTR data = list->GetItemData(line);
        list->DeleteString(line);
        list->InsertString(line, text);
        list->SetItemData(line, data);
    } else {
        list->AddString(text);
    }
    if (selection >= 0 && selection < list->GetCount()) list->SetCurSel(selection);
}

CRkObject* CArrayManager::GetItem(int line) {
    if (line < 0) line = GetCurSel();
    if (line < 0 || !m_array) return nullptr;
    const long index = line - m_offset;
    if (index < 0 || index >= m_array->GetCount()) return nullptr;
    return m_array->GetAt(index);
}

// Setting the selection from code sends no LBN_SELCHANGE, so the methods that do it call this
// themselves.
void CArrayManager::OnSelectionChanged() {
    if (m_array) m_array->SetAuxValue(GetCurSel());
    Tell(kSelectionChanged, 0);
    UpdateButtons();
}

void CArrayManager::UpdateButtons() {
    const int s = GetCurSel(), n = LineCount();
    if (m_up.GetSafeHwnd()) m_up.EnableWindow(s > m_offset);
    if (m_down.GetSafeHwnd()) m_down.EnableWindow(m_offset <= s && s < n - 1);
    if (m_remove.GetSafeHwnd())
        m_remove.EnableWindow(m_array ? m_array->EditorIsValidIndex(s - m_offset) : s >= m_offset);
}

void CArrayManager::Enable(BOOL enable) {
    for (CStdWnd* control : std::initializer_list<CStdWnd*>{&m_list, &m_insert, &m_remove, &m_up, &m_down})
        if (control->GetSafeHwnd()) control->EnableWindow(enable);
}

void CArrayManager::OnInsert() {
    if (!m_list.GetSafeHwnd()) return;
    const int selection = GetCurSel();
    // A new line goes below the selection; with nothing selected, or without an up button, it goes
    // to the end.
    const int line = selection < 0 || !m_up.GetSafeHwnd() ? LineCount() : selection + 1;
    m_list.InsertString(line, "");
    if (line < LineCount()) m_list.SetCurSel(line);
    if (m_array && m_array->GetEditor()) m_array->EditorAdd(line - m_offset);
    Tell(kLineInserted, static_cast<WPARAM>(line));
    for (int i = line; i < LineCount(); ++i) UpdateLine(i);
    OnSelectionChanged();
}

void CArrayManager::OnRemove() {
    const int line = GetCurSel();
    if (line < 0) return;
    m_list.DeleteString(line);
    // The page hears of the removal while the element is still in the array.
    Tell(kLineRemoved, static_cast<WPARAM>(line));
    if (m_array) {
        if (m_array->GetEditor())
            m_array->EditorRemove(line - m_offset);
        else
            m_array->RemoveAt(line - m_offset);
    }
    for (int i = line; i < LineCount(); ++i) UpdateLine(i);
    if (LineCount() > 0) m_list.SetCurSel(line < LineCount() ? line : LineCount() - 1);
    OnSelectionChanged();
}

void CArrayManager::Move(int line, int select) {
    const int n = LineCount();
    if (m_offset < line && line < n && m_array) {
        const long i = line - m_offset, j = line - m_offset - 1;
        if (m_array->GetEditor())
            m_array->EditorMove(i, j);
        else
            m_array->Swap(i, j);
        UpdateLine(line);
        UpdateLine(line - 1);
    }
    if (select >= 0 && select < n) m_list.SetCurSel(select);
    UpdateButtons();
    Tell(kLinesMoved, 0);
    OnSelectionChanged();
}

LRESULT CArrayManager::OnCommand(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_COMMAND) return 0;
    const HWND from = reinterpret_cast<HWND>(lParam);
    // Menu commands carry no window, and a null handle would match any control that is not
    // attached.
    if (!from) return 0;
    if (HIWORD(wParam) == BN_CLICKED) {
        if (from == m_insert.GetSafeHwnd()) OnInsert();
        if (from == m_remove.GetSafeHwnd()) OnRemove();
        if (from == m_up.GetSafeHwnd()) OnUp();
        if (from == m_down.GetSafeHwnd()) OnDown();
    } else if (HIWORD(wParam) == LBN_SELCHANGE && from == m_list.GetSafeHwnd()) {
        OnSelectionChanged();
    }
    return 0;
}
