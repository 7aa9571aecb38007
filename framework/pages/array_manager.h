// The editor of a collection on a property page: a list box with insert, remove and two arrow
// buttons over an object array. It keeps the list in step with the array, applies the edits through
// the array's editor, enables the buttons whose action is possible, and tells the page of every change
// by private messages, so that the page supplies the text of each line.
#pragma once

#include <vector>

#include "framework/pages/page_controls.h"

class CRkObject;
class CRkObjectArray;

class CArrayManager {
  public:
    enum : UINT {
        kSelectionChanged = WM_USER + 10,
        kLineInserted = WM_USER + 11,
        kUpdateLine = WM_USER + 12,
        kLinesMoved = WM_USER + 13,
        kLineRemoved = WM_USER + 14
    };
    CArrayManager() : m_up(TRUE), m_down(FALSE) {}
    virtual ~CArrayManager();
    CArrayManager(const CArrayManager&) = delete;
    CArrayManager& operator=(const CArrayManager&) = delete;

    // A WM_COMMAND of the page; always 0.
    virtual LRESULT OnCommand(UINT message, WPARAM wParam, LPARAM lParam);
    virtual void Enable(BOOL enable);
    virtual void OnInsert();
    virtual void OnRemove();
    virtual void OnUp() { Move(GetCurSel(), GetCurSel() - 1); }
    virtual void OnDown() { Move(GetCurSel() + 1, GetCurSel() + 1); }
    virtual void UpdateLine(int line);
    virtual void Move(int line, int select);

    // Ids of 0 leave that control out.
    void Init(UINT listId, UINT insertId, UINT removeId, UINT upId, UINT downId, CStdWnd* page);
    void SetArray(CRkObjectArray* array);
    CRkObjectArray* GetArray() const { return m_array; }
    // The array is going (with the page's copy of the model): the manager holds it no longer.
    void ForgetArray() { m_array = nullptr; }
    void Refresh();
    int GetCurSel() const { return m_list.GetSafeHwnd() ? m_list.GetCurSel() : LB_ERR; }
    void SetItemText(int line, const std::string& text);
    static void SetLineText(CListBox* list, int line, const std::string& text);
    CRkObject* GetItem(int line);
    CListBox& List() { return m_list; }
    void SetOffset(int offset) { m_offset = offset; }

  protected:
    void OnSelectionChanged();
    void UpdateButtons();
    int LineCount() const { return m_list.GetSafeHwnd() ? m_list.GetCount() : 0; }
    LRESULT Tell(UINT message, WPARAM wParam) const;

    int m_offset = 0;
    CRkArrowButton m_up, m_down;
    CButton m_insert, m_remove;
    CListBox m_list;
    CStdWnd* m_page = nullptr;
    CRkObjectArray* m_array = nullptr;
    std::vector<std::string> m_lines;
};
