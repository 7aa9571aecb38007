// Colour properties on the pages are edited with an owner-drawn colour button. A click opens a small
// borderless picker below it: a 4 by 4 palette of the standard colours, a list of the Windows system
// colours, a sample and "Other..." for the system colour dialog. While the user drags over the
// palette, the current colour follows the cell under the mouse and reaches the button at once.
#pragma once

#include "framework/pages/page_controls.h"
#include "framework/objects/rk_object.h"
#include "platform/window/dialog.h"

class CDCDrawable;
class CDrawable;
class CRkColorButton;

// A grid of selectable cells drawn into an owner window, which hands it its mouse messages.
class CGridPick : public CObject {
    RK_DECLARE_CLASS(CGridPick)
  public:
    using Callback = void (*)(uintptr_t userValue, long code);
    virtual void SetOwner(CWnd* owner) { m_owner = owner; }
    virtual void Draw(CDrawable* drawable);
    virtual void DrawCellContent(CDrawable* drawable, int index, const RECT* inner) = 0;
    virtual BOOL Select(int index);
    virtual int GetSelected() { return m_selected; }
    virtual int GetRowCount();
    virtual int GetPageRows() { return m_pitchY ? (m_rect.bottom - m_rect.top) / m_pitchY : 0; }
    virtual int GetColumns() { return m_columns; }
    virtual int GetVisibleRows() { return m_visibleRows; }
    virtual int GetInnerWidth(const RECT* r) { return r->right - r->left - 2 * m_marginX - m_gapX; }
    virtual BOOL OnMouse(UINT message, UINT flags, int x, int y);
    virtual void Layout(const RECT* r);
    virtual void GetCellOrigin(POINT* out, int row, int column);
    virtual int HitTest(const POINT* p);
    virtual void SetCallback(Callback callback, uintptr_t userValue) {
        m_callback = callback;
        m_userValue = userValue;
    }
    virtual void GetRect(RECT* out) { *out = m_rect; }
    virtual int GetHot() { return m_hot; }
    virtual void GetCellInnerRect(RECT* out, int row, int column);
    virtual int IndexOfVisible(int i) { return m_columns * m_firstRow + i; }
    virtual void RowColumnOfIndex(int index, int* row, int* column);
    virtual void Notify(long code) {
        if (m_callback) m_callback(m_userValue, code);
    }
    virtual CDCDrawable* GetDrawable();
    virtual void SetCapture(UINT flags);
    virtual void GetCellRect(RECT* out, int row, int column);
    virtual void DrawCell(CDrawable* drawable, int index, BOOL erase);
    virtual void ComputePitch();

    int GetPitchX() const { return m_pitchX; }
    int GetPitchY() const { return m_pitchY; }
    int GetCellWidth() const { return m_cellWidth; }
    int GetCellHeight() const { return m_cellHeight; }
    BOOL IsTracking() const { return m_tracking; }

  protected:
    int m_firstRow = 0;
    int m_cellWidth = 0, m_cellHeight = 0;
    int m_originX = 0, m_originY = 0;
    int m_marginX = 0, m_marginY = 0;
    int m_gapX = 0, m_gapY = 0;
    Callback m_callback = nullptr;
    uintptr_t m_userValue = 0;
    int m_selected = -1;
    BOOL m_captured = FALSE;
    RECT m_rect{};
    BOOL m_layoutValid = FALSE;
    int m_hot = -1;
    int m_columns = 0, m_visibleRows = 0;
    int m_pitchX = 0, m_pitchY = 0;
    int m_firstIndex = 0, m_lastIndex = 0;
    CWnd* m_owner = nullptr;
    BOOL m_tracking = FALSE;
};

// The palette of the 16 standard colours.
class CGridColor : public CGridPick {
    RK_DECLARE_CLASS(CGridColor)
  public:
    static constexpr int kNamedColors = 16;
    void InitForDevice();
    void Layout(const RECT* r) override;
    void DrawCellContent(CDrawable* drawable, int index, const RECT* inner) override;
    void DrawAll(CDrawable* drawable, const RECT* r);
    // The colour of a cell (-1: the selected one); black beyond the palette.
    OLE_COLOR ColorAt(int index);

  private:
    BOOL m_paletteMode = TRUE;
    int m_cubeCount = 0, m_greyCount = 0, m_namedCount = 0;
};

class CColorPickerDlg : public CDialog {
  public:
    static constexpr UINT kTemplateId = 7017;
    enum : UINT {
        kOkId = 7021,
        kCancelId = 7022,
        kPaletteFrameId = 7027,
        kSampleFrameId = 7028,
        kOtherId = 7029,
        kSystemColorsId = 7040
    };
    CColorPickerDlg() : CDialog(kTemplateId) {}

    INT_PTR PickColor(CWnd* button, OLE_COLOR* color, int x, int y);
    void GetColor(OLE_COLOR* out) const { *out = m_current; }
    void SetPosition(POINT p) { m_position = p; }
    void SetOwnerButton(CRkColorButton* button) { m_ownerButton = button; }
    CGridColor& Grid() { return m_grid; }
    CRkComboBox& SystemColors() { return m_systemColors; }

    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  private:
    void SyncSelection();
    void OnMouse(UINT message, WPARAM wParam, LPARAM lParam);
    void OnPaint();

    CGridColor m_grid;
    OLE_COLOR m_current = 0;
    OLE_COLOR m_starting = 0;
    CRkComboBox m_systemColors;
    CRkColorButton* m_ownerButton = nullptr;
    POINT m_position{};
    RECT m_paletteRect{}, m_sampleRect{};
};

class CRkColorButton : public CButton {
  public:
    static constexpr OLE_COLOR kDefaultColor = 0x00660099;
    void SetColor(OLE_COLOR color);
    void GetColor(OLE_COLOR* out) const { *out = m_color; }
    OLE_COLOR GetColor() const { return m_color; }
    CColorPickerDlg& Picker() { return m_picker; }
    void DrawItem(const DRAWITEMSTRUCT* item) override;
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

  private:
    OLE_COLOR m_color = kDefaultColor;
    BOOL m_picking = FALSE;
    CColorPickerDlg m_picker;
};

// The standard colours of the palette, by cell, and the system colours of the list.
extern const COLORREF kStandardColors[16];
struct SystemColorEntry {
    UINT stringId;
    OLE_COLOR color;
};
extern const SystemColorEntry kSystemColorList[21];
