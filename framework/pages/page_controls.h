// The controls of the property pages: wrappers of dialog items that show and read automation values,
// fill combo boxes from the string table with item data, insert tree items from values, and draw the
// arrow buttons of the array editors; and the bevel of the framework's owner-drawn buttons.
#pragma once

#include <cstdlib>
#include <vector>

#include "framework/module/registry.h"
#include "platform/window/controls.h"

class CDrawable;
class CVariantHolder;

// The formats that pages give to CRkValueEdit::SetValue.
extern const char* const kFloatValueFormat;    // "% #1.4g"
extern const char* const kIntegerValueFormat;  // "%d"

class CRkValueEdit : public CEdit {
  public:
    CRkValueEdit();
    ~CRkValueEdit() override;

    virtual void SetValue(const CVariantHolder& value, const char* format, int selection);
    virtual void SetValue(const CVariantHolder& value, int selection) { SetValue(value, nullptr, selection); }
    virtual void Clear();
    virtual void GetText(std::string* out, int selection);
    // The text with its escapes resolved (see the implementation); the bytes stay with the edit.
    virtual const BYTE* GetBytes(int selection);
    virtual double GetFloat(int selection) { return GetDouble(selection); }
    virtual double GetDouble(int selection);
    virtual long GetLong(int selection);
    virtual int GetByteCount() { return static_cast<int>(m_bytes.size()); }
    // A whole number shown as the pages show numbers, and the text read back with atol (text that is no
    // number counts as 0).
    void ShowLong(long value);
    long TextAsLong() const { return std::atol(GetWindowText().c_str()); }
    BOOL IsSetting() const { return m_setting; }

    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

    // The parsing rules, also for text that no window holds.
    static double ParseDouble(const std::string& text);
    static long ParseLong(const std::string& text);
    static std::vector<BYTE> ParseBytes(const std::string& text);

  private:
    HBRUSH BrushFor(COLORREF color);
    BOOL m_setting = FALSE;
    int m_lastSelection = 0;
    COLORREF m_textColor, m_backColor;
    HBRUSH m_brush = nullptr;
    COLORREF m_brushColor;
    std::vector<BYTE> m_bytes;
};

class CRkValueLabel : public CStatic {
  public:
    CRkValueLabel();
    ~CRkValueLabel() override;
    virtual void SetValue(const CVariantHolder& value);
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

  private:
    COLORREF m_textColor;
    HBRUSH m_brush = nullptr;
    COLORREF m_brushColor = 0;
};

class CRkComboBox : public CComboBox {
  public:
    struct Item {
        UINT stringId;
        DWORD_PTR data;
    };
    // Adds `count` strings from `firstStringId` on; FALSE at a string that does not load or a full list.
    virtual BOOL LoadItems(UINT firstStringId, int count, BOOL reset);
    virtual BOOL GetSelectedText(std::string* out);
    // Adds each string with its item data; the list ends at the first id below 1.
    virtual void AddItemsWithData(std::initializer_list<Item> items);
    virtual void AddItems(std::initializer_list<UINT> stringIds);
    virtual int FindItemData(DWORD_PTR data);
    virtual DWORD_PTR GetSelectedData();
    // Selects the item with the data; a value that no item carries clears the selection.
    virtual void SelectByData(DWORD_PTR data);
    virtual int GetTextOfData(DWORD_PTR data, std::string* out);
};

class CRkTreeCtrl : public CTreeCtrl {
  public:
    virtual HTREEITEM InsertItem(const CVariantHolder& value, LPARAM data, HTREEITEM parent, HTREEITEM after);
    // The record of the selected item's group: its parent, or the item itself at the top.
    virtual BOOL GetSelectionGroupItem(TVITEMA* item, UINT mask);
};

class CRkArrowButton : public CButton {
  public:
    explicit CRkArrowButton(BOOL up);
    void DrawItem(const DRAWITEMSTRUCT* item) override;
    BOOL IsUp() const { return m_up; }

  private:
    BOOL m_up;
    CPath m_glyph;
};

// The raised (or, pressed, sunken) bevel of the owner-drawn buttons and colour cells, with a black
// outer frame when `outerFrame`.
void DrawBevel(BOOL pressed, BOOL outerFrame, CDrawable* drawable, RECT rect);
// The area inside such a bevel.
void GetBevelSwatchRect(RECT* out, BOOL pressed, RECT rect);
// Begins drawing an owner-drawn button: an offscreen pass over the item on the thread's drawable, the
// face filled and the bevel drawn as the item's state says; `swatch` receives the area inside it. Null
// when there is no drawable; otherwise end the pass and release the drawable.
class CDCDrawable;
CDCDrawable* BeginButtonFace(const DRAWITEMSTRUCT* item, RECT* swatch);
