/*
 * Shows a control's run-time model in a pop-up beside a property page and lets the user move or
 * size one part of it with the mouse. CPPPreview creates, fits and shows the window; CDlgFrame
 * adds painting, a timer and part editing. A hit test stores the sizing code, a button press
 * starts a drag, mouse moves change m_partRect and hand it to the anchor, and the button's release
 * ends the drag. The marching ants are derived from m_partRect, so a change to it must be followed
 * by UpdateAnts. Without part editing the mouse messages go to the object.
 */
#include "framework/pages/preview.h"

#include <algorithm>

#include "framework/controls/gui_control.h"
#include "framework/objects/gui_object.h"
#include "platform/automation/fpu_guard.h"
#include "rksrc/rkuicore/dc_drawable.h"
#include "rksrc/rkuicore/timers.h"

namespace {
constexpr OLE_COLOR kWindowColor = 0x80000005;
constexpr int kGrabBand = 4;  // the band around a part that sizes it
// The sizing codes of the grab band by row and column: above, level with and below the part.
constexpr LRESULT kBandCodes[9] = {HTTOPLEFT, HTTOP,        HTTOPRIGHT, HTLEFT,       HTCLIENT,
                                   HTRIGHT,   HTBOTTOMLEFT, HTBOTTOM,   HTBOTTOMRIGHT};
// The casts to short keep the sign: while the mouse is captured, a point left of the client area
// can arrive as 0xFFFB, which must read as -5 and not 65531. The non-client messages carry screen
// coordinates, so their handlers convert the result.
POINT ClientPoint(LPARAM lParam) { return {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))}; }
}  // namespace

CPPPreview::~CPPPreview() = default;

BOOL CPPPreview::CreatePopup(HWND parent) {
    if (m_created) return TRUE;
    m_created = TRUE;
    const BOOL made = Create(parent);
    SizeToContent();
    return made;
}

void CPPPreview::Refresh(BOOL erase) {
    if (m_hWnd && m_showWanted) ::InvalidateRect(m_hWnd, nullptr, erase);
}

void CPPPreview::Show(BOOL show) {
    // The wish is kept even without a window or while suppressed. Refresh, the timer and part
    // drags go by it and not by what is on the screen.
    m_showWanted = show;
    if (!m_created || !m_hWnd) return;
    ShowWindow(show && !m_suppressed ? SW_SHOWNOACTIVATE : SW_HIDE);
}

void CPPPreview::SizeToContent() {
    if (!m_hWnd) return;
    RECT window, client;
    GetWindowRect(&window);
    GetClientRect(&client);
    MapWindowPoints(m_hWnd, nullptr, reinterpret_cast<POINT*>(&client), 2);
    // The client rectangle is in screen coordinates by now, so the differences are the frame's
    // widths. With 3-pixel borders, a 20-pixel caption and a content of 100 by 50, the window
    // becomes 100 + 6 + 4 = 110 wide and 50 + 6 + 20 + 4 = 80 high.
    const long bx = client.left - window.left;
    const long by = window.bottom - client.bottom;
    m_captionHeight = (client.top - window.top) - by;
    SIZE content;
    GetContentSize(&content);
    // A content without width, as when there is no object to show, leaves the window at its size.
    if (!content.cx) return;
    const long right = window.left + content.cx + 2 * bx + 2 * CDlgFrame::kContentInset;
    const long bottom = window.top + content.cy + 2 * by + m_captionHeight + 2 * CDlgFrame::kContentInset;
    ::MoveWindow(m_hWnd, window.left, window.top, right - window.left, bottom - window.top, TRUE);
}

CDlgFrame::~CDlgFrame() {
    if (m_timer) m_timer->Release();
}

BOOL CDlgFrame::CreatePopup(HWND parent) {
    // The timer must exist before the base makes the window, because OnInitDialog runs during that
    // call and sets the timer only if there is one.
    if (!m_timer) m_timer = CreateObject<CRkTimer>();
    return CPPPreview::CreatePopup(parent);
}

BOOL CDlgFrame::OnInitDialog() {
    if (m_timer)
        m_timer->Set(reinterpret_cast<uintptr_t>(this), &CDlgFrame::TimerCallback, kTimerInterval,
                     reinterpret_cast<uintptr_t>(this), TRUE);
    return FALSE;  // the focus stays where it is
}

void CDlgFrame::TimerCallback(uintptr_t, uintptr_t userValue) {
    reinterpret_cast<CDlgFrame*>(userValue)->OnTimerStep();
}

// Runs at each tick and also from OnPaint. Show(FALSE) clears m_showWanted, so after hiding the
// preview the later ticks end at the first test until it is shown again.
void CDlgFrame::OnTimerStep() {
    if (!m_hWnd || !m_showWanted) return;
    // The page may vanish without telling the control (its sheet closed): the preview follows it.
    if (m_anchor && !::IsWindowVisible(m_anchor->AnchorWindow()) && IsWindowVisible()) Show(FALSE);
    if (!m_part) return;
    m_antsPhase = (m_antsPhase + 1) % 8;
    DrawAnts();
}

void CDlgFrame::DrawAnts() {
    if (IsRectEmpty(&m_ants) || !m_hWnd) return;
    CDrawableThreadState& state = CDrawableThreadState::Get();
    // While the thread's drawable is busy the ants are left out; a later tick draws them.
    if (state.Active()) return;
    if (CDCDrawable* drawable = state.GetForWindow(m_hWnd, TRUE, nullptr)) {
        drawable->DrawMarchingAnts(m_ants, m_antsPhase);
        drawable->Release();
    }
}

void CDlgFrame::UpdateAnts() {
    m_ants = m_partRect;
    // An empty rectangle needs its own case: inflating {0, 0, 0, 0} would give {-1, -1, 1, 1}, and
    // DrawAnts would no longer see it as empty.
    if (IsRectEmpty(&m_partRect))
        SetRectEmpty(&m_ants);
    else
        InflateRect(&m_ants, 1, 1);
}

void CDlgFrame::RefreshPartRect() {
    if (m_anchor) m_anchor->GetPartRect(&m_partRect, m_part);
    UpdateAnts();
}

// Selecting makes the part resizable again, so a caller that wants a part only moved calls
// SetResizable(FALSE) after this.
void CDlgFrame::SelectPart(long part) {
    m_part = part;
    if (part) RefreshPartRect();
    Refresh(FALSE);
    m_constrained = TRUE;
    m_resizable = TRUE;
}

// Answers 0 outside the band and inside the part itself. For a part {10, 10, 50, 40} the band
// reaches from 6 to 54 across; the point (8, 20) lies in column 0 and row 1, so the code is
// kBandCodes[3], HTLEFT. The middle entry is not reached from here, since such a point is inside
// the part.
LRESULT CDlgFrame::HitTestPart(POINT point) {
    RECT band = m_partRect;
    InflateRect(&band, kGrabBand, kGrabBand);
    m_onFrame = !IsRectEmpty(&m_partRect) && PtInRect(&band, point) && !PtInRect(&m_partRect, point);
    if (!m_onFrame) return 0;
    const int column = point.x <= m_partRect.left ? 0 : point.x >= m_partRect.right ? 2 : 1;
    const int row = point.y <= m_partRect.top ? 0 : point.y >= m_partRect.bottom ? 2 : 1;
    // A part that only moves gets HTCLIENT over its band, so a press there arrives as a client
    // click and starts no sizing.
    m_hitCode = m_resizable ? kBandCodes[row * 3 + column] : HTCLIENT;
    return m_hitCode;
}

void CDlgFrame::BeginPartDrag(POINT point, BOOL resizing) {
    m_resizing = resizing;
    m_dragging = TRUE;
    m_dragOrigin = point;
    m_dragStart = m_partRect;
    // With the capture, moves and the button's release arrive here even when the mouse leaves the
    // window.
    SetCapture(m_hWnd);
}

void CDlgFrame::DragPart(POINT point, BOOL square) {
    if (point.x == m_dragOrigin.x && point.y == m_dragOrigin.y) return;
    const long dx = point.x - m_dragOrigin.x, dy = point.y - m_dragOrigin.y;
    // A move goes step by step and advances the origin; sizing starts afresh from m_dragStart,
    // with the origin fixed. In both cases m_dragStart keeps the rectangle from before the drag.
    if (!m_resizing) {
        OffsetRect(&m_partRect, dx, dy);
        m_dragOrigin = point;
    } else {
        // The edges that the grab band names follow the mouse from where the drag began, none past
        // the opposite edge.
        m_partRect = m_dragStart;
        const LRESULT code = m_hitCode;
        if (code == HTTOP || code == HTTOPLEFT || code == HTTOPRIGHT)
            m_partRect.top = std::min(m_dragStart.top + dy, m_partRect.bottom);
        if (code == HTBOTTOM || code == HTBOTTOMLEFT || code == HTBOTTOMRIGHT)
            m_partRect.bottom = std::max(m_dragStart.bottom + dy, m_partRect.top);
        if (code == HTLEFT || code == HTTOPLEFT || code == HTBOTTOMLEFT)
            m_partRect.left = std::min(m_dragStart.left + dx, m_partRect.right);
        if (code == HTRIGHT || code == HTTOPRIGHT || code == HTBOTTOMRIGHT)
            m_partRect.right = std::max(m_dragStart.right + dx, m_partRect.left);
    }
    ApplyPartDrag(square);
}

void CDlgFrame::ApplyPartDrag(BOOL square) {
    if (!m_constrained) {
        m_partRect = m_dragStart;
    } else if (m_partRect.left > m_partRect.right || m_partRect.top > m_partRect.bottom) {
        m_partRect = m_dragStart;
    } else if (m_part && m_showWanted) {
        // A move is treated as HTCLIENT, because m_hitCode may still hold a sizing code from an
        // earlier hit test.
        const LRESULT code = m_resizing ? m_hitCode : HTCLIENT;
        RECT& r = m_partRect;
        if (square && m_resizing) {
            // Ctrl held: a square of the larger side, grown from the edges that do not move.
            const long s = std::max(r.right - r.left, r.bottom - r.top);
            if (code == HTTOPLEFT || code == HTTOPRIGHT) r.top = r.bottom - s;
            if (code == HTBOTTOMLEFT || code == HTBOTTOMRIGHT) r.bottom = r.top + s;
            // A drag of one side fits the other dimension to it, about the middle. A right edge
            // dragged to make 51 by 30 gives d = 21, half = 10 and rest = 11: the top rises by 11,
            // the bottom falls by 10, and the height is 51. If d is negative, the other dimension
            // shrinks instead.
            const long d = (r.right - r.left) - (r.bottom - r.top), half = d / 2, rest = d - half;
            if (code == HTLEFT || code == HTRIGHT) r.top -= rest, r.bottom += half;
            if (code == HTTOP || code == HTBOTTOM) r.left += rest, r.right -= half;
            if (code == HTTOPLEFT || code == HTBOTTOMLEFT) r.left = r.right - s;
            if (code == HTTOPRIGHT || code == HTBOTTOMRIGHT) r.right = r.left + s;
        }
        // For a part of fixed size, any change of width or height returns the whole rectangle to
        // the start; a plain move passes.
        if (!m_resizable && (r.right - r.left != m_dragStart.right - m_dragStart.left ||
                             r.bottom - r.top != m_dragStart.bottom - m_dragStart.top))
            r = m_dragStart;
        if (m_anchor) m_anchor->SetPartRect(m_part, &m_partRect, m_dragStart);
        Refresh(FALSE);
    }
    UpdateAnts();
}

void CDlgFrame::EndPartDrag() {
    m_dragging = FALSE;
    if (GetCapture() == m_hWnd) ReleaseCapture();
    Refresh(FALSE);
    // The anchor is asked again, so the frame ends with the rectangle that the anchor reports and
    // not the one the mouse left.
    RefreshPartRect();
    m_resizing = FALSE;
}

void CDlgFrame::Refresh(BOOL erase) {
    CPPPreview::Refresh(erase);
    // Set even when nothing is invalidated, so that a hidden preview reapplies its layout at a
    // later paint.
    m_refreshPending = TRUE;
}

CRkGuiObject* CDlgFrame::GuiObject() const {
    if (!m_object || !m_object->IsKindOf(RuntimeClassOf<CRkGuiObject>())) return nullptr;
    return static_cast<CRkGuiObject*>(m_object);
}

void CDlgFrame::GetContentSize(SIZE* out) {
    *out = {0, 0};
    CRkGuiObject* object = GuiObject();
    if (!object) return;
    if (CRkGuiOleControl* control = object->GetGuiControl()) {
        // The run-time root takes the design root's rectangle before the object is measured below;
        // in the other order the window would be fitted to the old size.
        auto* runtime = dynamic_cast<CRkGuiObject*>(control->GetRuntimeRootObject(FALSE));
        auto* root = dynamic_cast<CRkGuiObject*>(control->GetRootObject(FALSE));
        if (runtime && root) {
            // The preview has the control's design size.
            RECT rect;
            root->GetRect(&rect);
            runtime->SetRect(rect.left, rect.top, rect.right, rect.bottom);
        }
    }
    RECT rect;
    object->GetRect(&rect);
    *out = {rect.right - rect.left, rect.bottom - rect.top};
}

void CDlgFrame::SetAnchor(CRkPageAnchor* anchor) {
    CPPPreview::SetAnchor(anchor);
    // The selection belongs to the former anchor, whose part numbers mean nothing to the new one.
    SelectPart(0);
    Refresh(FALSE);
    m_partEditing = anchor ? anchor->CanEditParts() : FALSE;
}

void CDlgFrame::SizeToContent() {
    CPPPreview::SizeToContent();
    RefreshPartRect();
    Refresh(FALSE);
}

void CDlgFrame::OnPaint() {
    PAINTSTRUCT paint;
    // BeginPaint and EndPaint run even when nothing can be drawn; otherwise the area would stay
    // invalid and WM_PAINT would keep coming.
    HDC hdc = BeginPaint(m_hWnd, &paint);
    CRkGuiObject* object = GuiObject();
    CRkGuiOleControl* control = object ? object->GetGuiControl() : nullptr;
    CDrawableThreadState& state = CDrawableThreadState::Get();
    if (object && control && !state.Active()) {
        CFpuGuard guard;
        CDC dc(hdc);
        CRkColorResolver resolver(control);
        CDCDrawable* drawable = nullptr;
        try {
            RECT client;
            GetClientRect(&client);
            drawable = state.GetForCDC(&dc, &resolver, nullptr, nullptr);
            drawable->SetDrawnControl(control);
            COLORREF back;
            object->GetBackColor(&back);
            drawable->SetFaceColor(back);
            drawable->SetOffscreenBackColor(back);
            drawable->SetPenColor(kWindowColor, kWindowColor);
            drawable->BeginOffscreen(client);
            // An offscreen pass starts with a pen of the offscreen back colour: the window colour again.
            drawable->SetPenColor(kWindowColor, kWindowColor);
            drawable->FillRect(client);
            RECT content = client;
            InflateRect(&content, -kContentInset, -kContentInset);
            drawable->SetBounds(content);
            RECT rect;
            object->GetRect(&rect);
            // A changed rectangle is set first and leaves m_refreshPending as it is. A pending
            // refresh is carried out in a paint that finds the rectangle already right.
            if (!EqualRect(&rect, &content)) {
                object->SetRect(content.left, content.top, content.right, content.bottom);
            } else if (m_refreshPending) {
                object->ReapplyRect();
                m_refreshPending = FALSE;
                RefreshPartRect();
            }
            object->Draw(drawable);
            drawable->EndOffscreen();
        } catch (...) {
            // A paint that fails leaves what it drew.
        }
        // Outside the try block, so that the drawable is released after a failed paint too.
        if (drawable) drawable->Release();
    }
    EndPaint(m_hWnd, &paint);
    // The selected part's ants, drawn at once at the phase they stand at.
    if (m_part) {
        // OnTimerStep advances the phase, so it is taken back first: 3 becomes 2 and is drawn as 3
        // again. This comes after the drawable is released, since DrawAnts draws nothing while one
        // is active.
        if (m_antsPhase > 0) --m_antsPhase;
        OnTimerStep();
    }
}

LRESULT CDlgFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_PAINT:
            OnPaint();
            return 0;
        case WM_ERASEBKGND:
            // Claims the background as erased; OnPaint fills the whole client area offscreen, and
            // an erase before it would flicker.
            return TRUE;
        case WM_MOUSEACTIVATE:
            // Clicks into the preview leave the focus in the property sheet.
            return LOWORD(lParam) == HTCLIENT ? MA_NOACTIVATE : MA_ACTIVATE;
        case WM_ACTIVATE:
            return 0;
        case WM_NCHITTEST:
            // No hit test of the part during a drag: it would overwrite m_hitCode, by which
            // DragPart chooses the edges.
            if (m_partEditing && !m_dragging) {
                POINT point = ClientPoint(lParam);
                ScreenToClient(m_hWnd, &point);
                if (const LRESULT code = HitTestPart(point)) return code;
            }
            return CPPPreview::WindowProc(message, wParam, lParam);
        case WM_NCLBUTTONDOWN:
            // m_onFrame comes from the hit test that precedes the press. The message stops here,
            // because the default handling of a sizing code would size the window itself.
            if (m_partEditing && m_onFrame) {
                POINT point = ClientPoint(lParam);
                ScreenToClient(m_hWnd, &point);
                BeginPartDrag(point, TRUE);
                return 0;
            }
            return CPPPreview::WindowProc(message, wParam, lParam);
        case WM_MOUSEMOVE:
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP:
        case WM_RBUTTONDBLCLK:
        case WM_MBUTTONDOWN:
        case WM_MBUTTONUP:
        case WM_MBUTTONDBLCLK:
            if (m_partEditing) {
                // Parts are moved and sized; the object does not see the mouse.
                const POINT point = ClientPoint(lParam);
                if (message == WM_LBUTTONDOWN && PtInRect(&m_partRect, point)) {
                    BeginPartDrag(point, FALSE);
                } else if (message == WM_MOUSEMOVE && (wParam & MK_LBUTTON) && m_dragging) {
                    DragPart(point, (wParam & MK_CONTROL) != 0);
                } else if (message == WM_LBUTTONUP && m_dragging) {
                    EndPartDrag();
                }
                return 0;
            }
            if (CRkGuiObject* object = GuiObject()) {
                CFpuGuard guard;
                // The capture lets the object see the release of a button pressed over it,
                // wherever the mouse is by then.
                if (message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK) SetCapture(m_hWnd);
                object->OnMouseMessage(message, static_cast<UINT>(wParam), static_cast<short>(LOWORD(lParam)),
                                       static_cast<short>(HIWORD(lParam)));
                if (message == WM_LBUTTONUP && GetCapture() == m_hWnd) ReleaseCapture();
            }
            return 0;
        default:
            return CPPPreview::WindowProc(message, wParam, lParam);
    }
}
