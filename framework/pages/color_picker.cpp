/*
 * Lets the user pick a colour from a palette grid, a list of system colours or the common colour
 * dialog. A click on the button runs the picker modally; its window procedure hands mouse messages
 * to the grid, and a selected cell becomes m_current. SyncSelection then matches grid and list to
 * that colour and sends the button a command, which makes it fetch the colour while the picker is
 * still open. The picker and its grid are members of the button, so their state carries over from
 * one opening to the next.
 */
#include "framework/pages/color_picker.h"

#include <cmath>

#include "rksrc/rkuicore/dc_drawable.h"

RK_IMPLEMENT_ABSTRACT(CGridPick, CObject, "CGridPick")
RK_IMPLEMENT_ABSTRACT(CGridColor, CGridPick, "CGridColor")

const COLORREF kStandardColors[16] = {
    0x00FFFFFF, 0x00000000, 0x00C0C0C0, 0x00808080, 0x000000FF, 0x00000080, 0x0000FFFF, 0x00008080,
    0x0000FF00, 0x00008000, 0x00FFFF00, 0x00808000, 0x00FF0000, 0x00800000, 0x00FF00FF, 0x00800080,
};

// The high bit marks a system colour and the low byte is its GetSysColor index; the 21 entries
// cover indexes 0 to 20 once each. The string id gives the entry's text in the list.
const SystemColorEntry kSystemColorList[21] = {
    {6037, 0x8000000F}, {6042, 0x80000014}, {6038, 0x80000010}, {6040, 0x80000012}, {6030, 0x80000008},
    {6039, 0x80000011}, {6036, 0x8000000E}, {6035, 0x8000000D}, {6022, 0x80000000}, {6026, 0x80000004},
    {6029, 0x80000007}, {6027, 0x80000005}, {6028, 0x80000006}, {6031, 0x80000009}, {6041, 0x80000013},
    {6032, 0x8000000A}, {6033, 0x8000000B}, {6024, 0x80000002}, {6025, 0x80000003}, {6023, 0x80000001},
    {6034, 0x8000000C},
};

namespace {
constexpr OLE_COLOR kFaceColor = 0x8000000F, kShadowColor = 0x80000010, kButtonTextColor = 0x80000012,
                    kHighlightColor = 0x80000014, kWindowColor = 0x80000005, kSelectionColor = 0x8000000D;
// The custom colours of the system colour dialog, kept for the process's lifetime.
COLORREF g_customColors[16] = {};
}  // namespace

// ---- CGridPick ----

void CGridPick::ComputePitch() {
    // The pitch is the distance between neighbouring cells: a cell of 21 pixels with margins of 2
    // and no gap makes 25.
    m_pitchX = m_cellWidth + 2 * m_marginX + m_gapX;
    m_pitchY = m_cellHeight + 2 * m_marginY + m_gapY;
}

// Derives columns and visible rows from the rectangle. Columns round down and rows round up, so a
// row cut off at the bottom still counts as visible. A zero pitch gives none.
void CGridPick::Layout(const RECT* r) {
    m_rect = *r;
    ComputePitch();
    const int height = r->bottom - r->top, width = r->right - r->left;
    m_visibleRows = m_pitchY ? static_cast<int>(std::ceil(static_cast<double>(height - m_originY) / m_pitchY)) : 0;
    m_layoutValid = TRUE;
    m_columns = m_pitchX ? (width - m_originX) / m_pitchX : 0;
}

void CGridPick::GetCellOrigin(POINT* out, int row, int column) {
    ComputePitch();
    *out = {m_pitchX * column + m_originX, m_pitchY * row + m_originY};
}

int CGridPick::GetRowCount() {
    // Adding 1.0 counts both ends and forces a floating-point division: indexes 0 to 15 in four
    // columns give 4 rows, 0 to 16 give 5.
    return m_columns ? static_cast<int>(std::ceil((m_lastIndex - m_firstIndex + 1.0) / m_columns)) : 0;
}

void CGridPick::GetCellRect(RECT* out, int row, int column) {
    out->left = m_pitchX * column + m_originX + m_rect.left;
    out->right = out->left + m_pitchX;
    out->top = m_pitchY * row + m_originY + m_rect.top;
    out->bottom = out->top + m_pitchY;
}

void CGridPick::GetCellInnerRect(RECT* out, int row, int column) {
    GetCellRect(out, row, column);
    InflateRect(out, -m_marginX, -m_marginY);
    out->right -= m_gapX;
    out->bottom -= m_gapY;
}

// The row is relative to the first visible one, so an index scrolled off the top gets a negative
// row, which DrawCell skips.
void CGridPick::RowColumnOfIndex(int index, int* row, int* column) {
    *column = m_columns ? index % m_columns : 0;
    *row = (m_columns ? index / m_columns : 0) - m_firstRow;
}

// Returns the index of the cell under a point, or -1. With a pitch of 25 and four columns, a point
// 60 right of and 30 below the grid's corner falls in column 2 of row 1, index 6. OnMouse checks
// the rectangle first, as the division rounds small negative distances to 0.
int CGridPick::HitTest(const POINT* p) {
    if (!m_pitchX || !m_pitchY) return -1;
    const int row = (p->y - m_rect.top - m_originY) / m_pitchY + m_firstRow;
    const int column = (p->x - m_rect.left - m_originX) / m_pitchX;
    if (row < m_firstRow || column < 0 || column >= m_columns) return -1;
    const int index = m_columns * row + column;
    if (index < m_firstIndex || index > m_lastIndex) return -1;
    return index;
}

CDCDrawable* CGridPick::GetDrawable() {
    if (!m_owner || !m_owner->GetSafeHwnd()) return nullptr;
    return CDrawableThreadState::Get().GetForWindow(m_owner->GetSafeHwnd(), TRUE, &m_rect);
}

// Goes by the button state in the flags, not by the message, so the capture ends with the first
// mouse message that shows the button up.
void CGridPick::SetCapture(UINT flags) {
    if ((flags & MK_LBUTTON) && !m_captured) {
        m_captured = TRUE;
        if (m_owner && m_owner->GetSafeHwnd()) ::SetCapture(m_owner->GetSafeHwnd());
    } else if (!(flags & MK_LBUTTON) && m_captured) {
        ReleaseCapture();
        m_captured = FALSE;
    }
}

BOOL CGridPick::OnMouse(UINT message, UINT flags, int x, int y) {
    // Runs before the position test, so that a release outside the grid still ends the capture.
    SetCapture(flags);
    if (message == WM_LBUTTONUP) m_tracking = FALSE;
    const POINT p{x, y};
    if (!PtInRect(&m_rect, p)) return FALSE;
    m_hot = HitTest(&p);
    Notify(1);
    // A drag selects cells only if it was started on one.
    if (message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK) m_tracking = m_hot != -1;
    if (m_hot == -1) return FALSE;
    if (m_captured && m_tracking && m_hot != m_selected && !Select(m_hot)) return FALSE;
    return TRUE;
}

// An index of -1 clears the selection: it passes the range test, and DrawCell draws nothing for
// it. Only the frames of the old and the new cell are redrawn here. The callback gets code 0,
// whereas OnMouse reports a mouse position with 1.
BOOL CGridPick::Select(int index) {
    if (index > m_lastIndex) return FALSE;
    const int old = m_selected;
    m_selected = index;
    if (m_owner) {
        if (CDCDrawable* drawable = GetDrawable()) {
            DrawCell(drawable, old, TRUE);
            DrawCell(drawable, index, FALSE);
            drawable->Release();
        }
    }
    Notify(0);
    return TRUE;
}

void CGridPick::DrawCell(CDrawable* d, int index, BOOL erase) {
    if (index == -1) return;
    int row, column;
    RowColumnOfIndex(index, &row, &column);
    if (row < 0 || row >= m_visibleRows) return;
    RECT frame;
    GetCellRect(&frame, row, column);
    if (m_marginY == 0 && m_gapX > 0) frame.left -= 1;
    if (m_marginX == 0 && m_gapY > 0) frame.top -= 1;
    if (erase)
        d->SetPenColor(kWindowColor, 0x00FFFFFF);
    else
        d->SetPenColor(kSelectionColor, 0);
    d->FrameRect(frame);
}

void CGridPick::Draw(CDrawable* d) {
    if (!m_layoutValid) Layout(&m_rect);
    if (!m_columns) return;
    for (int index = m_firstRow * m_columns; index <= m_lastIndex; ++index) {
        int row, column;
        RowColumnOfIndex(index, &row, &column);
        if (row >= m_visibleRows) break;
        if (index == m_selected) DrawCell(d, index, FALSE);
        RECT inner;
        GetCellInnerRect(&inner, row, column);
        DrawCellContent(d, index, &inner);
    }
}

// ---- CGridColor ----

void CGridColor::InitForDevice() {
    // Only the palette of the standard colours is offered.
    m_paletteMode = TRUE;
}

// Fits a 4 by 4 grid of square cells into the frame. A frame of 100 by 100 gives 100 / 4 - 4 = 21
// pixels of cell, a pitch of 25 and a grid 100 wide.
void CGridColor::Layout(const RECT* r) {
    m_originX = m_originY = 0;
    m_marginX = m_marginY = 2;
    m_gapX = m_gapY = 0;
    m_cubeCount = m_greyCount = 0;
    m_namedCount = kNamedColors;
    const int width = (r->right - r->left) / 4 - 4, height = (r->bottom - r->top) / 4 - 4;
    m_cellWidth = m_cellHeight = std::min(width, height);
    POINT size;
    // The origin of row 4, column 4, just past the last cell, equals the size of the whole grid.
    // It depends on the margins and cell size set above.
    GetCellOrigin(&size, 4, 4);
    RECT grid{0, 0, size.x, size.y};
    CenterRect(&grid, r->left, r->top, r->right, r->bottom);
    CGridPick::Layout(&grid);
}

OLE_COLOR CGridColor::ColorAt(int index) {
    // With nothing selected, -1 stays -1 and gives 0, which is also black, so callers check
    // GetSelected before asking.
    if (index == -1) index = m_selected;
    if (index < 0 || index >= m_namedCount || index >= kNamedColors) return 0;
    return kStandardColors[index];
}

void CGridColor::DrawCellContent(CDrawable* d, int index, const RECT* inner) {
    const BOOL selected = index == m_selected;
    DrawBevel(selected, selected, d, *inner);
    RECT swatch;
    GetBevelSwatchRect(&swatch, selected, *inner);
    const OLE_COLOR color = ColorAt(index);
    d->SetPenColor(color, color);
    d->FillRect(swatch);
}

void CGridColor::DrawAll(CDrawable* d, const RECT*) {
    // The last index is set here: 0 + 0 + 16 - 1 = 15. Until the first drawing it is 0, and
    // HitTest accepts no cell but the first.
    m_lastIndex = m_cubeCount + m_greyCount + m_namedCount - 1;
    Draw(d);
}

// ---- CColorPickerDlg ----

INT_PTR CColorPickerDlg::PickColor(CWnd* button, OLE_COLOR* color, int x, int y) {
    POINT position{x, y};
    ClientToScreen(button->GetSafeHwnd(), &position);
    m_position = position;
    m_ownerButton = dynamic_cast<CRkColorButton*>(button);
    m_current = m_starting = *color;
    // Owned by the sheet, which waits while the picker runs.
    HWND owner = GetAncestor(button->GetSafeHwnd(), GA_ROOT);
    SetParentWindow(owner);
    const INT_PTR result = DoModal();
    // The picker object outlives its window, so the wrapper lets go of the old handle before the
    // next opening attaches a new one.
    m_systemColors.Detach();
    *color = result != IDCANCEL ? m_current : m_starting;
    return result;
}

BOOL CColorPickerDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    RECT item;
    ::GetClientRect(GetDlgItem(kPaletteFrameId), &item);
    // The frame controls mark places in the template; their rectangles are converted to dialog
    // coordinates, in which painting and mouse messages work.
    MapWindowPoints(GetDlgItem(kPaletteFrameId), m_hWnd, reinterpret_cast<POINT*>(&item), 2);
    m_paletteRect = item;
    ::GetClientRect(GetDlgItem(kSampleFrameId), &item);
    MapWindowPoints(GetDlgItem(kSampleFrameId), m_hWnd, reinterpret_cast<POINT*>(&item), 2);
    InflateRect(&item, -1, -1);
    m_sampleRect = item;
    // The whole picker lies on the primary screen.
    RECT window;
    GetWindowRect(&window);
    const long width = window.right - window.left, height = window.bottom - window.top;
    POINT p = m_position;
    // On a screen 1920 wide, a picker of width 200 asked for at 1850 moves to 1720.
    p.x = std::min<long>(p.x, GetSystemMetrics(SM_CXSCREEN) - width);
    p.y = std::min<long>(p.y, GetSystemMetrics(SM_CYSCREEN) - height);
    ::MoveWindow(m_hWnd, p.x, p.y, width, height, FALSE);
    m_systemColors.Attach(GetDlgItem(kSystemColorsId));
    m_systemColors.ResetContent();
    for (const SystemColorEntry& entry : kSystemColorList)
        m_systemColors.AddItemsWithData({{entry.stringId, entry.color}});
    m_grid.InitForDevice();
    m_grid.Layout(&m_paletteRect);
    // SyncSelection may select a cell, which draws through the owner, so the owner is set first.
    m_grid.SetOwner(this);
    SyncSelection();
    return TRUE;
}

void CColorPickerDlg::SyncSelection() {
    const int k = m_systemColors.FindItemData(m_current);
    const int s = m_grid.GetSelected();
    if (k < 0) {
        if (s == -1) m_grid.Select(0);
        m_systemColors.SetCurSel(-1);
    } else {
        // The palette holds plain RGB values, so a system colour never equals a cell and the
        // cell's selection is cleared; OnMouse then leaves the colour as it is.
        if (s != -1 && m_grid.ColorAt(s) != m_current) m_grid.Select(-1);
        m_systemColors.SetCurSel(k);
    }
    // The click sent through the parent comes back to CRkColorButton::OnChildNotify, which fetches
    // the current colour because m_picking is set.
    if (m_ownerButton && m_ownerButton->GetSafeHwnd()) {
        if (const int id = m_ownerButton->GetDlgCtrlID()) {
            ::SendMessageA(m_ownerButton->GetParent(), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                           reinterpret_cast<LPARAM>(m_ownerButton->GetSafeHwnd()));
            m_ownerButton->SendMessage(WM_USER, 0, static_cast<LPARAM>(m_current));
        }
    }
    if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

BOOL CColorPickerDlg::OnCommand(WPARAM wParam, LPARAM) {
    switch (LOWORD(wParam)) {
        case kOkId:
            EndDialog(IDOK);
            return TRUE;
        case kCancelId:
        case IDCANCEL:
            EndDialog(IDCANCEL);
            return TRUE;
        case kOtherId: {
            if (HIWORD(wParam) != BN_CLICKED) return FALSE;
            CHOOSECOLORA choose{};
            choose.lStructSize = sizeof choose;
            choose.hwndOwner = m_hWnd;
            choose.rgbResult = m_current;
            choose.lpCustColors = g_customColors;
            choose.Flags = CC_RGBINIT | CC_FULLOPEN;
            if (ChooseColorA(&choose)) {
                m_current = choose.rgbResult;
                m_grid.Select(-1);
                SyncSelection();
            }
            return TRUE;
        }
        case kSystemColorsId:
            if (HIWORD(wParam) != CBN_SELCHANGE) return FALSE;
            if (m_systemColors.GetCurSel() < 0)
                m_grid.Select(0);
            else
                m_current = static_cast<OLE_COLOR>(m_systemColors.GetSelectedData());
            SyncSelection();
            return TRUE;
        default:
            return FALSE;
    }
}

void CColorPickerDlg::OnMouse(UINT message, WPARAM wParam, LPARAM lParam) {
    // The coordinates are signed: with the mouse captured, a point left of or above the client
    // area is negative.
    const POINT p{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
    RECT client;
    GetClientRect(&client);
    // Points outside arrive while the mouse is captured, so dragging out of the picker cancels it.
    if (!PtInRect(&client, p)) EndDialog(IDCANCEL);
    // Moves without the button are ignored. A release no longer carries MK_LBUTTON, so it is let
    // through by its message.
    if (!(wParam & MK_LBUTTON) && message != WM_LBUTTONUP) return;
    if (!m_grid.OnMouse(message, static_cast<UINT>(wParam), p.x, p.y)) return;
    // Without a selected cell (a system colour) the colour stays what it is.
    if (m_grid.GetSelected() != -1) m_current = m_grid.ColorAt(-1);
    SyncSelection();
    // Pressing and dragging only preview the colour; the release over a cell accepts it.
    if (message == WM_LBUTTONUP || message == WM_LBUTTONDBLCLK) EndDialog(IDOK);
}

void CColorPickerDlg::OnPaint() {
    PAINTSTRUCT paint;
    // The empty pair validates the update region, without which WM_PAINT would keep coming; the
    // drawing itself goes through the thread's drawable.
    BeginPaint(m_hWnd, &paint);
    EndPaint(m_hWnd, &paint);
    CDCDrawable* d = CDrawableThreadState::Get().GetForWindow(m_hWnd, TRUE, nullptr);
    if (!d) return;
    d->BeginOffscreen(m_paletteRect);
    d->SetPenColor(kFaceColor, kFaceColor);
    d->FillRect(m_paletteRect);
    m_grid.DrawAll(d, &m_paletteRect);
    d->EndOffscreen();
    d->SetPenColor(m_current, 0);
    d->FillRect(m_sampleRect);
    d->Release();
}

LRESULT CColorPickerDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_MOUSEMOVE:
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_LBUTTONDBLCLK:
            OnMouse(message, wParam, lParam);
            break;
        case WM_PAINT:
            OnPaint();
            return 0;
        default:
            break;
    }
    return CDialog::WindowProc(message, wParam, lParam);
}

// ---- CRkColorButton ----

void CRkColorButton::SetColor(OLE_COLOR color) {
    m_color = color;
    if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

// Serves two kinds of command: a click, which runs the picker, and the commands that the open
// picker sends on a change. m_picking tells them apart and keeps a second picker from opening.
// After a cancel PickColor hands back the starting colour, so the final SetColor undoes the
// previews.
BOOL CRkColorButton::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (message == WM_COMMAND) {
        if (!m_picking) {
            m_picking = TRUE;
            RECT rect;
            GetClientRect(&rect);
            OLE_COLOR color = m_color;
            m_picker.PickColor(this, &color, 0, rect.bottom);
            m_picking = FALSE;
            SetColor(color);
        } else {
            OLE_COLOR color;
            m_picker.GetColor(&color);
            SetColor(color);
        }
    }
    return CButton::OnChildNotify(message, wParam, lParam, result);
}

void CRkColorButton::DrawItem(const DRAWITEMSTRUCT* item) {
    RECT swatch;
    CDCDrawable* d = BeginButtonFace(item, &swatch);
    if (!d) return;
    InflateRect(&swatch, -2, -1);
    swatch.right -= 10;
    const BOOL enabled = !(item->itemState & ODS_DISABLED);
    if (enabled) {
        d->SetPenColor(m_color, m_color);
        d->FillRect(swatch);
        d->SetPenColor(kButtonTextColor, kButtonTextColor);
        d->FrameRect(swatch);
    }
    d->SetPenColor(kShadowColor, kShadowColor);
    d->MoveTo(swatch.right + 3, swatch.top);
    d->LineTo(swatch.right + 3, swatch.bottom - 1);
    d->SetPenColor(kHighlightColor, kHighlightColor);
    d->MoveTo(swatch.right + 4, swatch.top);
    d->LineTo(swatch.right + 4, swatch.bottom - 1);
    // Draws a small downward arrow by relative moves: along the top from x to x + 4, on the next
    // row from x + 1 to x + 3, then one step down at x + 2.
    auto glyph = [&](int x, int y) {
        d->MoveTo(x, y);
        d->LineBy(4, 0);
        d->MoveBy(-3, 1);
        d->LineBy(2, 0);
        d->MoveBy(-1, 0);
        d->LineBy(0, 1);
    };
    if (enabled) {
        d->SetPenColor(kButtonTextColor, kButtonTextColor);
    } else {
        d->SetPenColor(kHighlightColor, kHighlightColor);
        // The light copy, one pixel right and down, shows behind the dark one and gives the
        // engraved look of a disabled control.
        glyph(swatch.right + 7, swatch.top + 6);
        d->SetPenColor(kShadowColor, kShadowColor);
    }
    glyph(swatch.right + 6, swatch.top + 5);
    d->EndOffscreen();
    d->Release();
}
