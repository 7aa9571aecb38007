#include "framework/controls/gui_control.h"

#include <cmath>
#include <cstddef>
#include <vector>

#include "framework/objects/gui_object.h"
#include "framework/pages/preview.h"
#include "platform/automation/fpu_guard.h"
#include "rksrc/rkuicore/dc_drawable.h"

RK_IMPLEMENT_ABSTRACT_MODEL(CRkGuiOleControl, CRkOleControl, "CRkGuiOleControl")

const automation::AutomationClass kGuiControlClass = automation::Interface<CRkGuiOleControl>(
    "RkGuiControl", {.help = "What a control that draws itself answers to.", .hidden = true},
    {
        stock_properties::Enabled(),
        automation::Method(DISPID_REFRESH, "Refresh", &CRkGuiOleControl::Refresh, "", "Repaints the control now."),
    },
    &kModelControlClass);

namespace {
constexpr double kImmediateUpdateInterval = 1.0 / 30;  // at most 30 immediate repaints a second
constexpr DWORD kWindowlessActivation = 0x10;
constexpr long kShiftFlag = 1, kCtrlFlag = 2, kAltFlag = 4;

long long PerformanceCounter() {
    LARGE_INTEGER value;
    return QueryPerformanceCounter(&value) ? value.QuadPart : 0;
}

// The root object of a control, if it is a GUI object.
RECT RootBounds(CRkGuiObject* root) {
    RECT bounds{};
    if (root) root->GetRect(&bounds);
    return bounds;
}
}  // namespace

CRkGuiOleControl::CRkGuiOleControl() = default;

CRkGuiOleControl::~CRkGuiOleControl() {
    if (m_accelerators) DestroyAcceleratorTable(m_accelerators);
}

// The design model: a run-time copy that a property page edits shows only in the page's preview until
// it is applied.
CRkGuiObject* CRkGuiOleControl::GetGuiRoot() { return dynamic_cast<CRkGuiObject*>(GetRootObject(FALSE)); }

// ---- Invalidation ----

void CRkGuiOleControl::InvalidateArea(const RECT* rect) {
    if (!m_deferred) {
        if (m_painting) return;
        InvalidateNow(rect);
        m_pending = FALSE;
        return;
    }
    RECT area;
    if (!rect) {
        CRkGuiObject* root = GetGuiRoot();
        if (!root) return;
        area = RootBounds(root);
    } else {
        area = *rect;
    }
    if (!rect || !m_pending)
        m_pendingRect = area;
    else
        UnionRect(&m_pendingRect, &m_pendingRect, &area);
    m_pending = TRUE;
}

void CRkGuiOleControl::InvalidateNow(const RECT* rect) {
    const RECT logical = rect ? *rect : RootBounds(GetGuiRoot());
    RECT device;
    MapToDevice(&device, logical.left, logical.top, logical.right, logical.bottom);
    if (!HasDrawingSurface()) {
        InvalidateControl(rect ? &device : nullptr);
        return;
    }
    if (rect && !IsRectEmpty(rect)) {
        RECT client;
        GetClientRect(&client);
        IntersectRect(&device, &device, &client);
    }
    UnionRect(&m_invalid, &m_invalid, &device);
    InvalidateControl(rect ? &device : nullptr);
}

BOOL CRkGuiOleControl::SetRedrawDeferred(BOOL defer) {
    const BOOL previous = m_deferred;
    m_deferred = defer;
    if (defer) return previous;
    if (m_pending) {
        const RECT pending = m_pendingRect;
        InvalidateArea(IsRectEmpty(&pending) ? nullptr : &pending);
    }
    CRkGuiObject* root = GetGuiRoot();
    if (IsWindowlessActive() && root && !root->IsOpaque() && !IsRectEmpty(&m_immediateRect))
        InvalidateArea(&m_immediateRect);
    SetRectEmpty(&m_immediateRect);
    return previous;
}

void CRkGuiOleControl::MapToDevice(RECT* out, long left, long top, long right, long bottom) {
    CRkGuiObject* root = GetGuiRoot();
    const RECT bounds = RootBounds(root);
    const long width = bounds.right - bounds.left, height = bounds.bottom - bounds.top;
    if (root && HasDrawingSurface() && width > 0 && height > 0) {
        RECT client;
        GetClientRect(&client);
        const double sx = static_cast<double>(client.right - client.left) / width;
        const double sy = static_cast<double>(client.bottom - client.top) / height;
        out->left = static_cast<long>(std::trunc((left - bounds.left) * sx + client.left));
        out->right = static_cast<long>(std::trunc((right - left) * sx + out->left));
        out->top = static_cast<long>(std::trunc((top - bounds.top) * sy + client.top));
        out->bottom = static_cast<long>(std::trunc((bottom - top) * sy + out->top));
        return;
    }
    *out = {left, top, right, bottom};
}

void CRkGuiOleControl::MapPoint(POINT* out, const RECT* from, const RECT* to, POINT point) {
    const long fromWidth = from->right - from->left, fromHeight = from->bottom - from->top;
    out->x = fromWidth ? (point.x - from->left) * (to->right - to->left) / fromWidth + to->left : to->left;
    out->y = fromHeight ? (point.y - from->top) * (to->bottom - to->top) / fromHeight + to->top : to->top;
}

BOOL CRkGuiOleControl::HasDrawingSurface() { return GetSafeHwnd() != nullptr || IsWindowlessActive(); }

void CRkGuiOleControl::ApplyFontScale(CDrawable* drawable) {
    int cx = 0, cy = 0;
    GetControlSize(&cx, &cy);
    drawable->SetFontScale(cy, GetExtent().cy);
}

long CRkGuiOleControl::GetModifierKeyFlags() {
    long flags = 0;
    if (GetKeyState(VK_SHIFT) < 0) flags += kShiftFlag;
    if (GetKeyState(VK_CONTROL) < 0) flags += kCtrlFlag;
    if (GetKeyState(VK_MENU) < 0) flags += kAltFlag;
    return flags;
}

void CRkGuiOleControl::Refresh() {
    CFpuGuard guard;
    if (CRkGuiObject* root = GetGuiRoot()) root->ForceUpdateWindowNow();
}

// ---- Painting ----

void CRkGuiOleControl::OnDraw(CDC* dc, const CRect& bounds, const CRect& invalid) {
    SetRectEmpty(&m_invalid);
    CFpuGuard guard;
    m_painting = TRUE;
    m_painted = TRUE;
    CDrawableThreadState& state = CDrawableThreadState::Get();
    if (state.Active()) {  // a paint is already running on this thread
        m_painting = FALSE;
        return;
    }
    CRkColorResolver resolver(this);
    CDCDrawable* drawable = nullptr;
    try {
        drawable = state.GetForCDC(dc, &resolver, nullptr, nullptr);
        drawable->SetDrawnControl(this);
        CRkGuiObject* root = GetGuiRoot();
        if (root) {
            COLORREF back;
            root->GetBackColor(&back);
            drawable->SetFaceColor(back);
            drawable->SetOffscreenBackColor(back);
        }
        drawable->SetDimmed(!GetEnabled());
        if (root) {
            int cx = 0, cy = 0;
            GetControlSize(&cx, &cy);
            RECT logical = RootBounds(root);
            const bool relayout = logical.right - logical.left != cx || logical.bottom - logical.top != cy;
            if (relayout) logical = {0, 0, cx, cy};
            drawable->SetMapping(logical, bounds);
            ApplyFontScale(drawable);
            if (relayout) {
                root->SetRect(logical.left, logical.top, logical.right, logical.bottom);
                drawable->SetMapping(logical, bounds);
                drawable->SetBounds(logical);
            }
            RECT logicalInvalid = invalid;
            drawable->DPtoLPCovering(&logicalInvalid);
            const bool unscaled = bounds.right - bounds.left == logical.right - logical.left &&
                                  bounds.bottom - bounds.top == logical.bottom - logical.top;
            const bool offscreen = unscaled && drawable->IsDirectDevice() && root->IsWindowed();
            if (offscreen)
                drawable->BeginOffscreen(logicalInvalid);
            else
                drawable->SetBounds(logicalInvalid);
            if (m_relayout) {
                root->ReapplyRect();
                m_relayout = FALSE;
            }
            root->Draw(drawable);
            if (offscreen) drawable->EndOffscreen();
        } else {
            drawable->SetPenColor(0x000000, 0xFFFFFF);
            drawable->FillRect(bounds);
        }
    } catch (...) {
        // A paint that fails leaves what it drew; the next one starts afresh.
    }
    m_painting = FALSE;
    if (drawable) drawable->Release();
    m_lastPaintEnd = PerformanceCounter();
}

void CRkGuiOleControl::UpdateNow() {
    LARGE_INTEGER frequency;
    if (m_lastPaintEnd && QueryPerformanceFrequency(&frequency) && frequency.QuadPart > 0) {
        const double elapsed = static_cast<double>(PerformanceCounter() - m_lastPaintEnd) / frequency.QuadPart;
        if (elapsed < kImmediateUpdateInterval) return;
    }
    CRkGuiObject* root = GetGuiRoot();
    if (!root || GetRuntimeRootObject(FALSE) || m_painting) return;
    if (!(root->GetOptions() & CRkGuiObject::kOptionImmediateUpdate)) {
        InvalidateArea(nullptr);
        return;
    }
    if (GetSafeHwnd()) {
        const BOOL deferred = SetRedrawDeferred(FALSE);
        SetRedrawDeferred(deferred);
        UpdateWindow(GetSafeHwnd());
        return;
    }
    if (!IsWindowlessActive()) return;
    // Without a window: the pending and invalid areas are drawn at once on a context of the container.
    RECT client;
    GetClientRect(&client);
    RECT area{};
    if (m_pending) {
        MapToDevice(&area, m_pendingRect.left, m_pendingRect.top, m_pendingRect.right, m_pendingRect.bottom);
        m_pending = FALSE;
    }
    UnionRect(&area, &area, &m_invalid);
    IntersectRect(&area, &area, &client);
    UnionRect(&m_immediateRect, &m_immediateRect, &area);
    const DWORD flags = OLEDC_OFFSCREEN | (root->IsOpaque() ? 0 : OLEDC_PAINTBKGND);
    HDC dc = GetControlDC(&area, flags);
    if (!dc) return;
    const int saved = SaveDC(dc);
    CDC context(dc);
    OnDraw(&context, client, area);
    RestoreDC(dc, saved);
    ReleaseControlDC(dc);
}

// ---- The control as a picture ----

LPPICTUREDISP CRkGuiOleControl::GetControlPicture() {
    constexpr int kPictureDpi = 600;
    constexpr int kHimetricPerInch = 2540;
    HDC screen = ::GetDC(nullptr);
    if (!screen) return nullptr;
    HDC recorder = CreateEnhMetaFileA(screen, nullptr, nullptr, nullptr);
    int cx = 0, cy = 0;
    GetControlSize(&cx, &cy);
    const LONG width = (cx - 1) * kPictureDpi / GetDeviceCaps(screen, LOGPIXELSX);
    const LONG height = (cy - 1) * kPictureDpi / GetDeviceCaps(screen, LOGPIXELSY);
    HENHMETAFILE metafile = nullptr;
    // The picture is drawn with a clone of the font, so that its scaling leaves the font in use alone.
    IFont* clone = nullptr;
    if (IFont* font = InternalGetFont()) font->Clone(&clone);
    IFont* own = clone ? SwapFont(clone) : nullptr;
    if (recorder) {
        const RECTL bounds{0, 0, width, height};
        IViewObject* view = nullptr;
        if (SUCCEEDED(ExternalQueryInterface(IID_IViewObject, reinterpret_cast<void**>(&view))) && view) {
            view->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, recorder, &bounds, nullptr, nullptr, 0);
            view->Release();
        }
        metafile = CloseEnhMetaFile(recorder);
    }
    ::ReleaseDC(nullptr, screen);
    if (clone) SwapFont(own)->Release();
    if (!metafile) return nullptr;
    // The header says 600 dots per inch, whatever the screen's resolution.
    const UINT size = GetEnhMetaFileBits(metafile, 0, nullptr);
    std::vector<BYTE> bits(size);
    if (size >= sizeof(ENHMETAHEADER) && GetEnhMetaFileBits(metafile, size, bits.data()) == size) {
        auto* header = reinterpret_cast<ENHMETAHEADER*>(bits.data());
        header->rclBounds = {0, 0, width, height};
        header->rclFrame = {0, 0, width * kHimetricPerInch / kPictureDpi, height * kHimetricPerInch / kPictureDpi};
        // The reference device is one of exactly 600 dots per inch: whole millimetres of the picture's
        // own size would be off by up to a millimetre, and the frame would no longer fit what is drawn.
        constexpr LONG kReferenceInches = 10;
        header->szlDevice = {kPictureDpi * kReferenceInches, kPictureDpi * kReferenceInches};
        constexpr LONG kMillimetres = 254 * kReferenceInches / 10;
        header->szlMillimeters = {kMillimetres, kMillimetres};
        if (header->nSize >= offsetof(ENHMETAHEADER, szlMicrometers) + sizeof(SIZEL))
            header->szlMicrometers = {kMillimetres * 1000, kMillimetres * 1000};
        if (HENHMETAFILE rewritten = SetEnhMetaFileBits(size, bits.data())) {
            DeleteEnhMetaFile(metafile);
            metafile = rewritten;
        }
    }
    PICTDESC description{};
    description.cbSizeofstruct = sizeof(PICTDESC);
    description.picType = PICTYPE_ENHMETAFILE;
    description.emf.hemf = metafile;
    IPicture* picture = nullptr;
    if (FAILED(OleCreatePictureIndirect(&description, IID_IPicture, TRUE, reinterpret_cast<void**>(&picture)))) {
        DeleteEnhMetaFile(metafile);
        return nullptr;
    }
    IPictureDisp* result = nullptr;
    picture->QueryInterface(IID_IPictureDisp, reinterpret_cast<void**>(&result));
    picture->Release();
    return result;
}

// ---- Model, fonts, ambients, accelerators ----

void CRkGuiOleControl::DoPropExchange(CPropExchange* exchange) {
    CRkOleControl::DoPropExchange(exchange);
    UpdateAccelerators();
}

void CRkGuiOleControl::UpdateAccelerators() {
    if (m_accelerators) DestroyAcceleratorTable(m_accelerators);
    m_accelerators = nullptr;
    m_acceleratorCount = 0;
    m_acceleratorEntries = nullptr;
    CRkGuiObject* root = GetGuiRoot();
    ACCEL* entries = nullptr;
    WORD count = 0;
    if (root && root->GetAccelerators(&entries, &count) && entries && count) {
        m_accelerators = CreateAcceleratorTableA(entries, count);
        if (m_accelerators) {
            m_acceleratorEntries = entries;
            m_acceleratorCount = count;
        }
    }
    ControlInfoChanged();
}

void CRkGuiOleControl::OnSetClientSite() {
    CRkOleControl::OnSetClientSite();
    ControlInfoChanged();
}

void CRkGuiOleControl::OnGetControlInfo(CONTROLINFO* info) {
    CRkOleControl::OnGetControlInfo(info);
    info->hAccel = m_accelerators;
    info->cAccel = m_acceleratorCount;
}

void CRkGuiOleControl::OnFontChanged() {
    InvalidateArea(nullptr);
    CRkOleControl::OnFontChanged();
    if (CRkGuiObject* root = GetGuiRoot()) {
        m_relayout = TRUE;
        root->OnFontChanged();
    }
}

void CRkGuiOleControl::OnAmbientPropertyChange(DISPID dispid) {
    if (dispid == DISPID_AMBIENT_BACKCOLOR) InvalidateArea(nullptr);
    CRkOleControl::OnAmbientPropertyChange(dispid);
}

BOOL CRkGuiOleControl::OnProperties(LPMSG message, HWND parent, LPCRECT rect) {
    const BOOL result = CRkOleControl::OnProperties(message, parent, rect);
    m_relayout = TRUE;
    InvalidateArea(nullptr);
    return result;
}

CPPPreview* CRkGuiOleControl::CreatePopupFrame() { return new CDlgFrame; }

void CRkGuiOleControl::OnModelChanged(BOOL persistent, long value) {
    if (persistent && value) {
        m_relayout = TRUE;
        InvalidateArea(nullptr);
    }
    CRkOleControl::OnModelChanged(persistent, value);
}

DWORD CRkGuiOleControl::GetControlFlags() {
    DWORD flags = CRkOleControl::GetControlFlags();
    CRkGuiObject* root = GetGuiRoot();
    if (root && (root->GetOptions() & CRkGuiObject::kOptionWindowless)) flags |= kWindowlessActivation;
    return flags;
}

DWORD CRkGuiOleControl::OnGetViewStatus() {
    CRkGuiObject* root = GetGuiRoot();
    if (!root) return 0;
    if (!IsWindowlessActive()) return VIEWSTATUS_OPAQUE;
    return root->IsOpaque() ? VIEWSTATUS_OPAQUE : 0;
}

// ---- Hit tests ----

BOOL CRkGuiOleControl::OnQueryHitPoint(DWORD aspect, const RECT& bounds, POINT point, LONG closeHint,
                                       DWORD* hitResult) {
    CFpuGuard guard;
    if (CRkGuiObject* root = GetGuiRoot(); root && aspect == DVASPECT_CONTENT) {
        const RECT rootBounds = RootBounds(root);
        POINT mapped;
        MapPoint(&mapped, &bounds, &rootBounds, point);
        if (root->QueryHit(0, 0, 0, 0, mapped.x, mapped.y, closeHint, hitResult, TRUE)) return TRUE;
    }
    return CRkOleControl::OnQueryHitPoint(aspect, bounds, point, closeHint, hitResult);
}

BOOL CRkGuiOleControl::OnQueryHitRect(DWORD aspect, const RECT& bounds, const RECT& rect, LONG closeHint,
                                      DWORD* hitResult) {
    CFpuGuard guard;
    if (CRkGuiObject* root = GetGuiRoot()) {
        const RECT rootBounds = RootBounds(root);
        POINT topLeft, bottomRight;
        MapPoint(&topLeft, &bounds, &rootBounds, POINT{rect.left, rect.top});
        MapPoint(&bottomRight, &bounds, &rootBounds, POINT{rect.right, rect.bottom});
        if (root->QueryHit(topLeft.x, topLeft.y, bottomRight.x, bottomRight.y, 0, 0, closeHint, hitResult, FALSE))
            return TRUE;
    }
    return CRkOleControl::OnQueryHitRect(aspect, bounds, rect, closeHint, hitResult);
}

// ---- Messages ----

void CRkGuiOleControl::OnSize(int cx, int cy) {
    CRkGuiObject* root = GetGuiRoot();
    if (!root) return;
    CDCDrawable* drawable = CDrawableThreadState::Get().GetForWindow(GetSafeHwnd(), TRUE, nullptr);
    if (!drawable) {
        m_relayout = TRUE;
        return;
    }
    const RECT bounds = RootBounds(root);
    const RECT logical{bounds.left, bounds.top, bounds.left + cx, bounds.top + cy};
    drawable->SetMapping(logical, RECT{0, 0, cx, cy});
    root->SetRect(logical.left, logical.top, logical.right, logical.bottom);
    drawable->Release();
}

void CRkGuiOleControl::OnMove(int x, int y) {
    CRkGuiObject* root = GetGuiRoot();
    if (!root) return;
    const RECT bounds = RootBounds(root);
    const POINT corner = GetSafeHwnd() ? POINT{0, 0} : POINT{x, y};
    if (bounds.left == corner.x && bounds.top == corner.y) return;
    root->SetRect(corner.x, corner.y, corner.x + bounds.right - bounds.left, corner.y + bounds.bottom - bounds.top);
}

LRESULT CRkGuiOleControl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    CRkGuiObject* root = GetGuiRoot();
    int x = static_cast<short>(LOWORD(lParam)), y = static_cast<short>(HIWORD(lParam));
    // Without a window the container's coordinates come: the root object takes its own.
    if (root && IsWindowlessActive() && message >= WM_MOUSEFIRST && message <= WM_MBUTTONDBLCLK) {
        const RECT bounds = RootBounds(root);
        RECT client;
        GetClientRect(&client);
        if (!IsRectEmpty(&bounds) && !IsRectEmpty(&client)) {
            POINT mapped;
            MapPoint(&mapped, &client, &bounds, POINT{x, y});
            x = mapped.x, y = mapped.y;
        }
    }
    const UINT flags = static_cast<UINT>(wParam);
    switch (message) {
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDOWN:
        case WM_RBUTTONDBLCLK:
        case WM_MBUTTONDOWN:
        case WM_MBUTTONDBLCLK: {
            const LRESULT result = CRkOleControl::WindowProc(message, wParam, lParam);
            if ((root = GetGuiRoot()) != nullptr) {
                CFpuGuard guard;
                root->OnMouseMessage(message, flags, x, y);
            }
            return result;
        }
        case WM_LBUTTONUP:
        case WM_RBUTTONUP:
        case WM_MBUTTONUP:
        case WM_MOUSEMOVE:
            if (root) {
                CFpuGuard guard;
                root->OnMouseMessage(message, flags, x, y);
            }
            return CRkOleControl::WindowProc(message, wParam, lParam);
        case WM_CHAR:
        case WM_KEYDOWN:
        case WM_KEYUP: {
            const LRESULT result = CRkOleControl::WindowProc(message, wParam, lParam);
            if ((root = GetGuiRoot()) != nullptr) {
                CFpuGuard guard;
                const UINT repeat = LOWORD(lParam), keyFlags = HIWORD(lParam);
                if (message == WM_CHAR)
                    root->OnCharMessage(flags, repeat, keyFlags);
                else if (message == WM_KEYDOWN)
                    root->OnKeyDownMessage(flags, repeat, keyFlags);
                else
                    root->OnKeyUpMessage(flags, repeat, keyFlags);
            }
            return result;
        }
        case WM_CANCELMODE:
            if (root) root->OnCancelModeMessage();
            return CRkOleControl::WindowProc(message, wParam, lParam);
        case WM_SIZE: {
            const LRESULT result = CRkOleControl::WindowProc(message, wParam, lParam);
            CFpuGuard guard;
            OnSize(LOWORD(lParam), HIWORD(lParam));
            return result;
        }
        case WM_MOVE: {
            const LRESULT result = CRkOleControl::WindowProc(message, wParam, lParam);
            CFpuGuard guard;
            OnMove(x, y);
            return result;
        }
        default:
            return CRkOleControl::WindowProc(message, wParam, lParam);
    }
}
