/*
 * Implements an image viewer control: a model that holds the settings, a window class that wraps
 * the vision library's display window, and the automation layer over both. Calls from outside go
 * through the control to the model and on to the window wrapper, which keeps each display setting
 * in a member and passes it to the library when the library window exists. The library answers
 * with private window messages, which the wrapper turns into model updates and events. Until the
 * control has a window, the library window lives under a hidden parent. Drawing, layout, copying
 * and persistence belong to the model, whose children must be disowned before they are released.
 */
#include "vision/viewer/viewer.h"

#include <cmath>

#include "framework/automation/control_state_lock.h"
#include "framework/errors/errors.h"
#include "framework/pages/about.h"
#include "framework/pages/preview.h"
#include "framework/persistence/persist_context.h"
#include "platform/automation/fpu_guard.h"
#include "rksrc/rkuicore/dc_drawable.h"
#include "rksrc/rkuicore/drawable.h"
#include "rksrc/rkuicore/images.h"
#include "vision/core/binding/vision_library.h"
#include "vision/core/errors/vision_errors.h"
#include "vision/core/images/image_face.h"
#include "vision/viewer/pages/viewer_pages.h"

using automation::Method;
using automation::Property;
using automation::ReadOnly;
using automation::ReadOnlyRefusingPut;

RK_IMPLEMENT_MODEL(CRkTavoViewer, CRkGuiObject, "CRkTavoViewer")
RK_IMPLEMENT_MODEL(CRkTavoViewerRegion, CRkTavoRegion, "CRkTavoViewerRegion")
RK_IMPLEMENT_MODEL(CRkTavoViewerRegions, CRkTavoRegions, "CRkTavoViewerRegions")
RK_IMPLEMENT_MODEL(CRkTavoViewerRegionsEditor, CRkTavoRegionsEditor, "CRkTavoViewerRegionsEditor")
RK_IMPLEMENT_MODEL(CTavoViewerCtrl, CRkGuiOleControl, "CTavoViewerCtrl")

// {1D4DC117-60CB-4CC6-A594-2C54358E6232}
const IID IID_IRkTavoViewerDisplay = {0x1D4DC117, 0x60CB, 0x4CC6, {0xA5, 0x94, 0x2C, 0x54, 0x35, 0x8E, 0x62, 0x32}};

namespace {

// {0FD3AD03-0824-11D1-B582-00A024D63828}, its dispatch and event interfaces 01 and 02.
const CLSID kViewerClsid = {0x0FD3AD03, 0x0824, 0x11D1, {0xB5, 0x82, 0x00, 0xA0, 0x24, 0xD6, 0x38, 0x28}};
const IID kViewerIid = {0x0FD3AD01, 0x0824, 0x11D1, {0xB5, 0x82, 0x00, 0xA0, 0x24, 0xD6, 0x38, 0x28}};
const IID kViewerEventsIid = {0x0FD3AD02, 0x0824, 0x11D1, {0xB5, 0x82, 0x00, 0xA0, 0x24, 0xD6, 0x38, 0x28}};
constexpr const char* kRootName = "TavoViewer";
constexpr DWORD kMiscStatus = 0x20191;
constexpr UINT kToolboxBitmap = 203;
// Exchange and ExchangeSettings compare the version of the stored data with these to decide which
// fields it contains. The frame style and the toolbar flag came in with the same number, 0x60010.
constexpr long kVersionLayout5 = 0x50000, kVersionLayout6 = 0x60000, kVersionFrameStyle = 0x60010,
               kVersionToolbar = 0x60010, kVersionMaxContours = 0x70010, kVersionBackground = 0x80000;
constexpr long kErrorDisplayWindow = static_cast<long>(0xBFF604C9);
constexpr long kErrorRegionsBeingEdited = -30224;
constexpr OLE_COLOR kDefaultFrameColor = 0xC0C0C0, kDefaultImageAreaColor = 0x666666;
// The built-in images of the frames: the classic and the shaded viewer frame, the display frame's line.
constexpr long kClassicFrameImage = 0, k3DFrameImage = 450, kDisplayFrameImage = 1;
// A viewer frame with this option set paints all of its rectangle itself.
constexpr unsigned long kOptionFrameOpaque = 4;
// Private messages that reach the subclassed library window and are handled in
// CChildDisplayWnd::WindowProc. The region messages fill +8 to +12 without a gap and are tested as
// a range; kAllRemoved at +16 lies outside it and has to be tested by itself.
constexpr UINT kZoomed = WM_USER + 4, kPanned = WM_USER + 5, kFirstRegionMessage = WM_USER + 8,
               kLastRegionMessage = WM_USER + 12, kAllRemoved = WM_USER + 16, kMouse = WM_USER + 13,
               kMapRect = WM_USER + 15;
// The single names of the messages in the range +8 to +12, used by
// CRkTavoViewerRegions::OnDisplayNotification. A new one outside that range would not be forwarded
// there.
constexpr UINT kEditBegins = WM_USER + 8, kAdded = WM_USER + 9, kRemoved = WM_USER + 10, kChanged = WM_USER + 11,
               kEditEnds = WM_USER + 12;
// These are the dispatch ids of the event interface, counted up from 1 to 8. Clients are bound to
// the numbers, so a new event belongs at the end and the order must stay.
enum ViewerEvent : DISPID {
    kImageMouseMove = 1,
    kImageMouseDown,
    kImageMouseUp,
    kRegionsChanged,
    kToolChanged,
    kPaletteChanged,
    kImagePanned,
    kImageZoomed
};
constexpr long kNoLimit = -1;

// The image class, made when the viewer is asked for an image it does not have.
const CLSID kImageClsid = {0x14D72A71, 0xED6F, 0x11D0, {0xB5, 0x59, 0x00, 0xA0, 0x24, 0xD6, 0x38, 0x28}};

// An OLE_COLOR can name a system colour instead of holding one; library calls are given the
// resolved colour.
COLORREF Resolve(OLE_COLOR color) { return CRkColorResolver(nullptr).Resolve(color); }
// Exchanges the lowest and the third byte and leaves the other two alone: 0x00112233 becomes
// 0x00332211. Applying it twice gives the first value back.
uint32_t SwapRedBlue(uint32_t color) {
    return (color & 0xFF00FF00u) | ((color & 0xFFu) << 16) | ((color >> 16) & 0xFFu);
}

}  // namespace

// ---- Zoom scales -----------------------------------------------------------------------------------------

float ZoomScaleToFactor(long scale) {
    // The scale is an exponent of two: 3 gives 8 and -3 gives 1/8. The remainder by 32 keeps the
    // exponent between 0 and 31, so a scale of 32 gives a factor of 1 again.
    const float f = std::ldexp(1.0f, static_cast<int>(std::abs(scale) % 32));
    return scale < 0 ? 1 / f : f;
}

// Works on the enlargement or, below 1, on its reciprocal, so both directions round alike. A
// factor of 3 gives floor(log2 3) = 1, and 0.25 becomes 4 and gives -2. Ratios that round to 1,
// such as 0.7 with 1.43, give 0. The factor must not be zero, because of the division.
long FactorToZoomScale(float factor) {
    const double r = std::nearbyint(factor >= 1 ? factor : 1 / factor);
    const long s = r <= 1 ? 0 : static_cast<long>(std::floor(std::log2(r)));
    return factor >= 1 ? s : -s;
}

// ---- The display window ---------------------------------------------------------------------------------

CChildDisplayWnd::CChildDisplayWnd() {
    // An invisible popup that owns the library window whenever there is no control window to put
    // it in. It is made first, since Create needs it as a parent.
    m_hiddenParent.CreateEx(0, AfxRegisterWndClass(0, LoadCursor(nullptr, IDC_ARROW)), "", WS_POPUP,
                            RECT{0, 0, 200, 200}, nullptr, 0);
}

CChildDisplayWnd::~CChildDisplayWnd() {
    // The library window goes with its parent; its state is freed as it is destroyed.
    if (m_hWnd) {
        // The handle is put aside because unsubclassing clears m_hWnd. Unsubclassing comes first,
        // so that the messages of the destruction no longer arrive in WindowProc of an object that
        // is being taken down.
        HWND window = m_hWnd;
        UnsubclassWindow();
        ::DestroyWindow(window);
    }
    m_hiddenParent.DestroyWindow();
}

// Tells whether the mouse and keyboard may work the image. Without a viewer or a control there is
// no container to ask, and the answer is yes.
BOOL CChildDisplayWnd::UserMode() {
    CTavoViewerCtrl* control = m_viewer ? m_viewer->Control() : nullptr;
    return control ? control->AmbientUserMode() : TRUE;
}

// Makes the library window once; later calls return TRUE at once and send nothing. Settings made
// earlier are waiting in the members and are sent here, which is why the setters may be called
// before there is a window. FALSE means that the library gave no window.
BOOL CChildDisplayWnd::Create() {
    if (m_hWnd) return TRUE;
    HWND window = static_cast<HWND>(tavoPrivCreateDisplayWindow(m_hiddenParent.GetSafeHwnd()));
    if (!window) return FALSE;
    SubclassWindow(window);
    ShowWindow(window, SW_SHOW);
    Embed(TRUE);
    // The image goes in before the settings, because PushAllSettings also sends a waiting origin
    // or centre, and the library needs the image to keep it.
    tavoPrivSetDisplayImage(m_hWnd, m_image);
    PushAllSettings();
    SetWindowPos(m_hWnd, nullptr, m_place.left, m_place.top, m_place.right - m_place.left, m_place.bottom - m_place.top,
                 SWP_NOZORDER | SWP_NOREDRAW | SWP_NOACTIVATE);
    // Settings that the library refused while the window was being made must not be reported by a
    // later, unrelated call.
    tavoClearError();
    return TRUE;
}

BOOL CChildDisplayWnd::IsPreview() const { return m_viewer && m_viewer->IsRunTime(); }

// Moves the library window into the control's window or back under the hidden parent. A request to
// embed also ends at the hidden parent when the control has no window yet; WM_CREATE of the
// control asks again. m_embedded is what Draw goes by.
void CChildDisplayWnd::Embed(BOOL embed) {
    CTavoViewerCtrl* control = m_viewer ? m_viewer->Control() : nullptr;
    // The window of a property page's run-time copy stays hidden: the preview beside the page draws it,
    // and the control goes on showing its own until Apply.
    if (embed && control && control->GetSafeHwnd() && !IsPreview()) {
        if (m_hWnd) tavoPrivEmbedDisplayWindow(m_hWnd, control->GetSafeHwnd());
        m_embedded = TRUE;
    } else if (m_hWnd) {
        tavoPrivEmbedDisplayWindow(m_hWnd, m_hiddenParent.GetSafeHwnd());
        m_embedded = FALSE;
    }
}

// The pointer is stored even without a window, so that Create can hand it over. A new image is
// also the moment at which a waiting origin or centre can be sent.
void CChildDisplayWnd::SetImage(TavoImage* image) {
    m_image = image;
    if (!m_hWnd) return;
    tavoPrivSetDisplayImage(m_hWnd, image);
    PushPendingView();
}

void CChildDisplayWnd::PushPendingView() {
    // The library keeps an origin only where some of the image is on screen: without an image it would
    // move any origin to the corner, so a view still to be sent waits for one.
    if (!m_hWnd || !m_image) return;
    if (m_originPending) {
        // The library writes the origin it really took back into `pair`, and that one is kept. The
        // centre is sent after the origin, so when both are waiting the centre decides the view.
        int32_t pair[2] = {static_cast<int32_t>(m_origin[0]), static_cast<int32_t>(m_origin[1])};
        tavoPrivSetOrigin(m_hWnd, pair);
        m_origin[0] = pair[0], m_origin[1] = pair[1];
        m_originPending = FALSE;
    }
    if (m_centerPending) {
        int32_t pair[2] = {static_cast<int32_t>(m_center[0]), static_cast<int32_t>(m_center[1])};
        tavoPrivSetDisplayCenter(m_hWnd, pair);
        m_centerPending = FALSE;
    }
}

// Tools are kept as menu bits, one bit for each tool, and turned into the library's tool index
// only for the call.
void CChildDisplayWnd::SetTool(long bit) {
    if (bit == m_tool) return;
    m_tool = bit;
    if (m_hWnd) tavoPrivSetDisplayTool(m_hWnd, ToolIndexOf(bit));
}

// Returns whether the scale differs from the one kept. Without a window the scale is only stored,
// and PushAllSettings sends it later. Both axes get the same factor.
BOOL CChildDisplayWnd::SetZoomScale(long scale) {
    if (scale == m_zoomScale) return FALSE;
    m_zoomScale = scale;
    const float factor = ZoomScaleToFactor(scale);
    if (m_hWnd) tavoPrivSetZoom(m_hWnd, factor, factor);
    return TRUE;
}

// Returns whether the origin really moved, not whether another one was asked for. If the view is
// at 0, 0, the caller asks for 5000, 0 and the library puts 0, 0 back into `pair`, the result is
// FALSE. Without a window the origin is kept as asked and marked as waiting.
BOOL CChildDisplayWnd::SetOrigin(long x, long y) {
    const long before[2] = {m_origin[0], m_origin[1]};
    if (x == m_origin[0] && y == m_origin[1]) return FALSE;
    m_origin[0] = x, m_origin[1] = y;
    m_originPending = TRUE;
    if (m_hWnd) {
        int32_t pair[2] = {static_cast<int32_t>(x), static_cast<int32_t>(y)};
        tavoPrivSetOrigin(m_hWnd, pair);
        m_origin[0] = pair[0], m_origin[1] = pair[1];
        m_originPending = FALSE;
    }
    return m_origin[0] != before[0] || m_origin[1] != before[1];
}

// Unlike SetOrigin this does not read back what the library made of the pair; GetCenter asks for
// that when it is needed.
void CChildDisplayWnd::SetCenter(long x, long y) {
    m_center[0] = x, m_center[1] = y;
    m_centerPending = TRUE;
    if (!m_hWnd) return;
    int32_t pair[2] = {static_cast<int32_t>(x), static_cast<int32_t>(y)};
    tavoPrivSetDisplayCenter(m_hWnd, pair);
    m_centerPending = FALSE;
}

// A centre still waiting to be sent is returned as it was set, since the window does not know it
// yet. Otherwise the library is asked, and if it gives no answer the last known centre is
// returned.
void CChildDisplayWnd::GetCenter(long* x, long* y) {
    if (m_hWnd && !m_centerPending) {
        int32_t pair[2] = {0, 0};
        if (tavoPrivGetDisplayCenter(m_hWnd, pair)) m_center[0] = pair[0], m_center[1] = pair[1];
    }
    *x = m_center[0], *y = m_center[1];
}

// The flags of the panel below the window change its size: the viewer lays itself out again.
#define RK_WINDOW_FLAG(Setter, member, function, notify) \
    void CChildDisplayWnd::Setter(BOOL on) {             \
        member = on ? TRUE : FALSE;                      \
        if (m_hWnd) function(m_hWnd, member);            \
        if ((notify) && m_viewer) {                      \
            m_viewer->NotifyChanged(TRUE);               \
            m_viewer->Layout();                          \
        }                                                \
    }
// Each setter stores TRUE or FALSE first, so a call made before there is a window is not lost. The
// last argument says whether the viewer is marked changed and laid out again; it is true for the
// tool info, the image info and the toolbar.
RK_WINDOW_FLAG(SetAutoDelete, m_autoDelete, tavoPrivSetAutoDelete, false)
RK_WINDOW_FLAG(SetShowToolInfo, m_showToolInfo, tavoPrivShowToolInfo, true)
RK_WINDOW_FLAG(SetShowImageInfo, m_showImageInfo, tavoPrivShowImageInfo, true)
RK_WINDOW_FLAG(SetShowToolbar, m_showToolbar, tavoPrivShowToolbar, true)
RK_WINDOW_FLAG(SetShowScrollbars, m_showScrollbars, tavoPrivShowScrollbars, false)
RK_WINDOW_FLAG(SetContextSensitiveTools, m_contextTools, tavoPrivSetContextSensitiveTools, false)
RK_WINDOW_FLAG(SetRunMode, m_runMode, tavoPrivEnableDisplayWindow, false)
#undef RK_WINDOW_FLAG

void CChildDisplayWnd::SetZoomToFit(BOOL on) {
    // The library call both sets and reads the flag through a pointer: here the last argument 1
    // sets it, and in GetZoomToFit 0 reads it.
    m_zoomToFit = on ? TRUE : FALSE;
    if (!m_hWnd) return;
    int32_t flag = m_zoomToFit;
    tavoPrivZoomToFit(m_hWnd, &flag, 1);
}

// The library's own state counts when there is a window, and the member is brought up to date with
// it. If the library does not answer, the member is returned as it stands.
BOOL CChildDisplayWnd::GetZoomToFit() {
    if (m_hWnd) {
        int32_t flag = 0;
        if (tavoPrivZoomToFit(m_hWnd, &flag, 0)) m_zoomToFit = flag != 0;
    }
    return m_zoomToFit;
}

void CChildDisplayWnd::SetNonTearingDisplay(BOOL on) {
    // The library is asked first, so a refusal raises before the member changes and the property
    // keeps its old value.
    if (m_hWnd && !tavoPrivSetNonTearing(m_hWnd, on ? 1 : 0)) RaiseLastVisionError();
    m_nonTearing = on ? TRUE : FALSE;
}

// Nothing is kept here: the viewer's m_maxContours is the lasting value, and without a window the
// call does nothing.
void CChildDisplayWnd::SetMaxContours(long n) {
    if (m_hWnd) tavoPrivSetMaxContours(m_hWnd, n);
}

// Tells the library which tools its toolbar offers. The table has one entry for each of the bits 0
// to 30 and holds the tool's library index or -1. A bit gets an index only if it is in the mask,
// is a tool bit and has a menu entry; a palette bit in the mask therefore still gives -1.
void CChildDisplayWnd::SetToolMask(long menuItems) {
    if (!m_hWnd) return;
    int32_t table[31];
    for (int i = 0; i < 31; ++i) {
        const long bit = 1L << i;
        const RkTavoMenuItem* item = FindMenuItemByBit(0, static_cast<unsigned long>(bit));
        table[i] = (menuItems & bit) && (kToolMask & bit) && item ? item->toolIndex : -1;
    }
    tavoPrivSetToolMask(m_hWnd, table, 31);
    if (m_viewer) {
        m_viewer->NotifyChanged(TRUE);
        m_viewer->Layout();  // the toolbar offers other tools
    }
}

void CChildDisplayWnd::SetFrameColor(OLE_COLOR color) {
    // The colour is kept unresolved, so a system colour stays a reference to the system's setting
    // and is resolved anew each time it is sent.
    m_frameColor = color;
    if (m_hWnd) tavoPrivSetFrameColor(m_hWnd, Resolve(color));
}

void CChildDisplayWnd::SetStatusBarTextColor(OLE_COLOR color) {
    m_statusTextColor = color;
    if (m_hWnd) tavoPrivSetStatusBarTextColor(m_hWnd, Resolve(color));
    // This colour marks the viewer as changed by itself. The frame and image area colours come in
    // through CRkTavoViewer::SetColor, which goes through the base class first.
    if (m_viewer) m_viewer->NotifyChanged(TRUE);
}

void CChildDisplayWnd::SetImageAreaColor(OLE_COLOR color) {
    m_imageAreaColor = color;
    if (m_hWnd) tavoPrivSetImageAreaColor(m_hWnd, Resolve(color));
}

// The colour is read from the regions collection at the time of the call. Code that assigns
// m_defaultRegionColor directly has to call this afterwards, or the window goes on with the old
// colour.
void CChildDisplayWnd::UpdateDefaultRegionColor() {
    if (m_hWnd && m_viewer && m_viewer->Regions())
        tavoPrivSetDefaultRegionColor(m_hWnd, Resolve(m_viewer->Regions()->m_defaultRegionColor));
}

void CChildDisplayWnd::SetPalette(long index, const uint8_t* table) {
    // The table goes to the library only with index 5; with another index the library gets null in
    // its place.
    if (m_hWnd) tavoPrivSetDisplayPalette(m_hWnd, static_cast<int32_t>(index), index == 5 ? table : nullptr);
}

void CChildDisplayWnd::ApplyDisplayMapping(const Priv_DisplayMapping* mapping) {
    // A refusal is raised here, not left pending for the next call.
    if (m_hWnd && !tavoPrivApplyDisplayMapping(m_hWnd, mapping)) RaiseLastVisionError();
}

void CChildDisplayWnd::ApplyBackground() {
    if (!m_hWnd || !m_viewer || !m_viewer->BackgroundOptions()) return;
    const Priv_ViewerBackgroundOptions& options = m_viewer->BackgroundOptions()->Data();
    // Colours by pointer go in the library's byte order.
    auto toLibrary = [](uint32_t color) {
        // The value 0x1000000 is passed through untouched. Other colours are resolved and then
        // have red and blue exchanged: a resolved 0x0000FF is sent as 0xFF0000.
        return color == 0x1000000u ? color : static_cast<uint32_t>(SwapRedBlue(Resolve(color)));
    };
    const uint32_t fill = toLibrary(options.fillColor), background = toLibrary(options.backgroundColor);
    if (!tavoPrivSetDisplayBackground(m_hWnd, options.fillStyle, options.hatchStyle, &fill, &background))
        RaiseLastVisionError();
}

// The rectangle is remembered without a window as well, and Create moves the new window there. It
// is in the coordinates of the parent window, and PreviewMouse relies on it too.
void CChildDisplayWnd::Place(const RECT& rect) {
    m_place = rect;
    if (m_hWnd)
        SetWindowPos(m_hWnd, nullptr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
}

void CChildDisplayWnd::SetToolsLayout(long height, long offset) {
    m_toolsHeight = height, m_toolsOffset = offset;
    if (m_hWnd) tavoPrivSetToolsDialogLayout(m_hWnd, height, offset);
}

// Gives 0, 0 when there is no window or the library has no answer; ComputeLayout takes that as no
// panel.
void CChildDisplayWnd::GetToolsPanelSize(long width, long* w, long* h) {
    int32_t size[2] = {0, 0};
    if (!m_hWnd || !tavoPrivGetDisplayExtent(m_hWnd, static_cast<int32_t>(width), size)) size[0] = size[1] = 0;
    *w = size[0], *h = size[1];
}

void CChildDisplayWnd::RefreshImageNow() {
    if (m_hWnd) tavoPrivRefreshDisplayImage(m_hWnd);
}

void CChildDisplayWnd::UpdateNow() {
    if (m_hWnd) tavoPrivUpdateDisplayWindow(m_hWnd);
}

// RDW_UPDATENOW paints before the call returns, which immediate updates depend on. The background
// is not erased, to avoid flicker.
void CChildDisplayWnd::RedrawNow() {
    if (m_hWnd) RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_NOERASE | RDW_UPDATENOW);
}

// Handles two quite different cases. On the control's own window the library window paints itself
// and is only refreshed, while for a picture, a print or a property page's preview its contents
// are rendered into bitmaps. A window that is not embedded is drawn only for the preview. The
// rectangles come in the drawable's logical units.
void CChildDisplayWnd::Draw(CDrawable* drawable, const RECT& logical, const RECT& panelLogical) {
    const bool preview = IsPreview();
    if (!m_hWnd || (!m_embedded && !preview)) return;
    CDCDrawable* surface = drawable->AsDCDrawable();
    HDC target = surface ? surface->GetHdc() : nullptr;
    if (!target) return;
    CTavoViewerCtrl* control = m_viewer ? m_viewer->Control() : nullptr;
    // Memory, metafile and raster printer targets count as off screen, and so does a control
    // without a window, since there the library window cannot be seen by itself.
    const bool offscreen = preview || drawable->IsMemoryDC() || CDC(target).IsMetafile() ||
                           GetDeviceCaps(target, TECHNOLOGY) == DT_RASPRINTER || !control || !control->GetSafeHwnd();
    if (!offscreen) {
        // On screen the library window shows itself: it is only brought up to date.
        if (IsWindowVisible(m_hWnd)) RedrawNow();
        return;
    }
    // Off screen: the library renders the window, and its toolbar and status line below it, into
    // bitmaps of their size, stretched onto their places in the surface.
    const auto render = [&](long width, long height, const RECT& place, auto&& paint) {
        // Skips a part that has no size, such as the panel when neither a toolbar nor a status
        // line is shown and its height is 0.
        if (width <= 0 || height <= 0 || IsRectEmpty(&place)) return;
        RECT device = place;
        // The rectangle is turned into device units before the stretch. A window 200 pixels wide
        // that is drawn onto a place of 800 printer dots is thus enlarged four times.
        drawable->LPtoDP(&device);
        HDC screen = GetDC(nullptr);
        HDC memory = CreateCompatibleDC(screen);
        HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
        HGDIOBJ old = SelectObject(memory, bitmap);
        SetStretchBltMode(target, COLORONCOLOR);
        paint(memory);
        StretchBlt(target, device.left, device.top, device.right - device.left, device.bottom - device.top, memory, 0,
                   0, width, height, SRCCOPY);
        // The old bitmap is selected back first, because GDI does not delete a bitmap that is
        // still selected into a device context.
        SelectObject(memory, old);
        DeleteObject(bitmap);
        DeleteDC(memory);
        ReleaseDC(nullptr, screen);
    };
    RECT client;
    GetClientRect(m_hWnd, &client);
    render(client.right, client.bottom, logical,
           [&](HDC memory) { tavoPrivRenderDisplayWindow(m_hWnd, memory, target, drawable); });
    render(client.right, m_toolsHeight, panelLogical,
           [&](HDC memory) { tavoPrivRenderDisplayPanel(m_hWnd, memory, client.right, m_toolsHeight); });
    // A failed rendering leaves a gap in the picture but raises nothing, and its error is not left
    // over for the next call.
    tavoClearError();
}

// Sends the members to the library window in one go. It needs an existing window and does not test
// for one: Create calls it after making the window, and Exchange after Create has succeeded. A
// setting added to the class has to be sent here too, or a value set before the window existed
// would not reach it.
void CChildDisplayWnd::PushAllSettings() {
    tavoPrivSetToolsDialogLayout(m_hWnd, m_toolsHeight, m_toolsOffset);
    tavoPrivShowToolInfo(m_hWnd, m_showToolInfo);
    tavoPrivShowImageInfo(m_hWnd, m_showImageInfo);
    tavoPrivEnableDisplayWindow(m_hWnd, m_runMode);
    tavoPrivShowScrollbars(m_hWnd, m_showScrollbars);
    tavoPrivSetContextSensitiveTools(m_hWnd, m_contextTools);
    tavoPrivSetFrameColor(m_hWnd, Resolve(m_frameColor));
    tavoPrivSetStatusBarTextColor(m_hWnd, Resolve(m_statusTextColor));
    tavoPrivSetImageAreaColor(m_hWnd, Resolve(m_imageAreaColor));
    UpdateDefaultRegionColor();
    tavoPrivSetDisplayTool(m_hWnd, ToolIndexOf(m_tool));
    const float factor = ZoomScaleToFactor(m_zoomScale);
    tavoPrivSetZoom(m_hWnd, factor, factor);
    if (CRkTavoPalette* palette = m_viewer ? m_viewer->Palette() : nullptr)
        SetPalette(palette->GetLibraryIndex(), palette->Table());
    tavoPrivSetAutoDelete(m_hWnd, m_autoDelete);
    // A mapping that the library refuses is dropped quietly here, while ApplyDisplayMapping
    // raises. Making or loading a viewer should not fail because of it.
    if (CRkTavoDisplayMapping* mapping = m_viewer ? m_viewer->DisplayMapping() : nullptr)
        if (!tavoPrivApplyDisplayMapping(m_hWnd, &mapping->Data())) tavoClearError();
    ApplyBackground();
    // The zoom has already been sent, so the origin and centre are placed at the final scale. The
    // last line lays the viewer out again through the toolbar's setter.
    PushPendingView();
    SetZoomToFit(m_zoomToFit);
    SetShowToolbar(m_showToolbar);
}

// Takes over the display settings of another window object, then makes this object's own library
// window with them. The image is not part of it: CRkTavoViewer::CopyFrom sets it later, and only
// then can the origin marked as waiting here be sent.
void CChildDisplayWnd::CopySettings(const CChildDisplayWnd& source) {
    m_autoDelete = source.m_autoDelete, m_showToolInfo = source.m_showToolInfo;
    m_showImageInfo = source.m_showImageInfo, m_showToolbar = source.m_showToolbar;
    m_showScrollbars = source.m_showScrollbars, m_contextTools = source.m_contextTools;
    m_runMode = source.m_runMode, m_place = source.m_place;
    m_toolsHeight = source.m_toolsHeight, m_toolsOffset = source.m_toolsOffset;
    m_frameColor = source.m_frameColor, m_statusTextColor = source.m_statusTextColor;
    m_imageAreaColor = source.m_imageAreaColor;
    m_zoomScale = source.m_zoomScale, m_tool = source.m_tool;
    // The view as the source shows it now: its origin, which it keeps up to date with every pan, is still
    // to be sent to the copy's window; a centre is sent only when the source's window never had it.
    m_origin[0] = source.m_origin[0], m_origin[1] = source.m_origin[1], m_originPending = TRUE;
    m_center[0] = source.m_center[0], m_center[1] = source.m_center[1], m_centerPending = source.m_centerPending;
    // A copy that replaces the model (a property page's apply) keeps what the user sees as well.
    m_zoomToFit = source.m_zoomToFit, m_nonTearing = source.m_nonTearing;
    // Create does not send the toolbar's tools, so they follow by themselves. The mask is read
    // from the viewer, which must have its copied menu items by now.
    if (Create() && m_viewer) SetToolMask(m_viewer->GetMenuItems());
}

void CChildDisplayWnd::ExchangeSettings(CPersistContext* context) {
    // Older data has these settings under other names, and CRkTavoViewer::Exchange reads them
    // itself.
    if (context->IsVersionBelow(kVersionLayout5)) return;
    // Reads or writes one flag, but only if the stored version is at least `gate`; with older data
    // the member keeps its value. Going through a local value makes sure that 0 or 1 is stored.
    auto flag = [&](const char* name, BOOL& member, BOOL defaultValue, long gate) {
        if (context->IsVersionBelow(gate)) return;
        BOOL value = member == 1 ? 1 : 0;
        context->PX_Bool(name, value, defaultValue);
        member = value ? 1 : 0;
    };
    context->PX_Long("ToolsDlgHeight", m_toolsHeight, 0);
    context->PX_Long("ToolsDlgOffset", m_toolsOffset, 0);
    flag("ShowCoordinates", m_showToolInfo, 0, kVersionLayout5);
    flag("ShowColor", m_showImageInfo, 0, kVersionLayout5);
    flag("ShowIndicators", m_runMode, 0, kVersionLayout5);
    flag("ShowScrollBars", m_showScrollbars, 0, kVersionLayout5);
    flag("ContextSensitiveTools", m_contextTools, 1, kVersionLayout6);
    flag("ShowToolbar", m_showToolbar, 0, kVersionToolbar);
    // The name says factor, but the value is the scale, the exponent of two: an image shown four
    // times enlarged is stored as 2. The stored names must stay as they are for existing data to
    // load.
    context->PX_Long("ZoomFactor", m_zoomScale, 0);
    context->PX_Long("VisionTool", m_tool, kToolPan);
    unsigned long textColor = m_statusTextColor;
    // The default is the system's window frame colour at the time of the call.
    const unsigned long defaultText = GetSysColor(COLOR_WINDOWFRAME);
    context->PX_Color("ToolsDlgTextColor", textColor, &defaultText);
    m_statusTextColor = textColor;
}

// The window beside a property page that shows the run-time copy, or null for the viewer in the
// control itself. WindowProc uses the result to tell the two cases apart.
HWND CChildDisplayWnd::PreviewWindow() const {
    CTavoViewerCtrl* control = IsPreview() ? m_viewer->Control() : nullptr;
    CPPPreview* frame = control ? control->GetPopupFrame() : nullptr;
    return frame ? frame->GetSafeHwnd() : nullptr;
}

// Hands a mouse message of the preview to the hidden library window. FALSE means that there is no
// library window or no preview. `shownAt` is where the image area lies in the preview, so a click
// at 30, 25 with the image at 10, 10 arrives as 20, 15.
BOOL CChildDisplayWnd::PreviewMouse(UINT message, UINT keys, int x, int y, POINT shownAt) {
    HWND preview = PreviewWindow();
    if (!m_hWnd || !preview) return FALSE;
    // The hidden parent is moved so that the library window stands where the preview shows it: a drag
    // that the library captures gets the coordinates that the preview would give.
    POINT origin{shownAt.x - m_place.left, shownAt.y - m_place.top};
    ClientToScreen(preview, &origin);
    SetWindowPos(m_hiddenParent.GetSafeHwnd(), nullptr, origin.x, origin.y, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
    const POINT local{x - shownAt.x, y - shownAt.y};
    RECT client;
    ::GetClientRect(m_hWnd, &client);
    const bool press = message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK || message == WM_RBUTTONDOWN ||
                       message == WM_RBUTTONDBLCLK || message == WM_MBUTTONDOWN || message == WM_MBUTTONDBLCLK;
    // A press beside the image area is the frame's; moves and releases finish what a press began.
    if (press && !PtInRect(&client, local)) return TRUE;
    HWND focus = GetFocus();
    SendMessageA(m_hWnd, message, keys, MAKELPARAM(local.x, local.y));
    // The property sheet keeps the keyboard.
    if (GetFocus() != focus) SetFocus(focus && IsWindow(focus) ? focus : nullptr);
    return TRUE;
}

void CChildDisplayWnd::Forward(UINT message, WPARAM wParam, LPARAM lParam) {
    CTavoViewerCtrl* control = m_viewer ? m_viewer->Control() : nullptr;
    // The preview's mouse is not the control's.
    if (!control || !control->GetSafeHwnd() || IsPreview()) return;
    POINT point{LOWORD(lParam), HIWORD(lParam)};
    // The coordinates are signed 16-bit numbers. While the mouse is captured they can lie left of
    // or above the window: 0xFFFB means -5, not 65531.
    point.x = static_cast<short>(point.x), point.y = static_cast<short>(point.y);
    // The control expects positions in its own client area, and the library window lies somewhere
    // inside that, so the point is converted before it is sent on.
    MapWindowPoints(m_hWnd, control->GetSafeHwnd(), &point, 1);
    SendMessageA(control->GetSafeHwnd(), message, wParam, MAKELPARAM(point.x, point.y));
}

// The control is told of each button or move first, so its stock mouse events fire whatever the
// mode is. The library gets the message only in user mode; at design time 0 is returned and the
// image does not react. WindowProc has made sure that m_viewer is set.
LRESULT CChildDisplayWnd::MouseMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_MOUSEMOVE:
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDBLCLK:
        case WM_MBUTTONDOWN:
        case WM_MBUTTONUP:
        case WM_MBUTTONDBLCLK:
            Forward(message, wParam, lParam);
            return UserMode() ? CWnd::WindowProc(message, wParam, lParam) : 0;
        case WM_LBUTTONUP: {
            Forward(message, wParam, lParam);
            if (!UserMode()) return 0;
            const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
            // With a tool other than pan or zoom, the release may have ended the drawing or moving
            // of a region, so the viewer is marked as changed.
            if (m_tool != kToolPan && m_tool != kToolZoom) m_viewer->NotifyChanged(TRUE);
            return result;
        }
        case WM_RBUTTONDOWN: {
            Forward(message, wParam, lParam);
            if (!UserMode()) return 0;
            const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
            // The capture brings the release here even if the mouse has left the window by then;
            // without it the context menu would not open in that case. It is taken after the
            // library has handled the press.
            SetCapture(m_hWnd);
            return result;
        }
        case WM_RBUTTONUP: {
            Forward(message, wParam, lParam);
            if (!UserMode()) return 0;
            // The library lets go of the capture; the menu opens once, here.
            const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
            if (GetCapture() == m_hWnd) ReleaseCapture();
            POINT point{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
            ClientToScreen(m_hWnd, &point);
            m_viewer->ShowContextMenu(m_hWnd, point.x, point.y);
            return result;
        }
        default:
            return CWnd::WindowProc(message, wParam, lParam);
    }
}

LRESULT CChildDisplayWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // Messages can arrive while no viewer is set; then the window behaves as the library made it.
    if (!m_viewer) return CWnd::WindowProc(message, wParam, lParam);
    // The range covers moves and the three buttons. The wheel message lies just above it and goes
    // on to the library through the default case below.
    if (message >= WM_MOUSEFIRST && message <= WM_MBUTTONDBLCLK) {
        // The preview shows what the mouse did in the run-time copy's hidden window.
        if (HWND preview = PreviewWindow()) {
            const LRESULT result = MouseMessage(message, wParam, lParam);
            ::InvalidateRect(preview, nullptr, FALSE);
            return result;
        }
        return MouseMessage(message, wParam, lParam);
    }
    switch (message) {
        // Keys go to the control first for its keyboard events, and to the library only in user
        // mode.
        case WM_KEYDOWN:
        case WM_KEYUP:
        case WM_CHAR: {
            CTavoViewerCtrl* control = m_viewer->Control();
            if (control && control->GetSafeHwnd()) SendMessageA(control->GetSafeHwnd(), message, wParam, lParam);
            return UserMode() ? CWnd::WindowProc(message, wParam, lParam) : 0;
        }
        case WM_CONTEXTMENU: {
            // The right button's release opens the menu itself; the menu key and Shift+F10 (a position
            // of -1, -1) open it at the middle of the window.
            const bool fromKeyboard =
                static_cast<short>(LOWORD(lParam)) == -1 && static_cast<short>(HIWORD(lParam)) == -1;
            if (!fromKeyboard || !UserMode()) return 0;
            RECT client;
            ::GetClientRect(m_hWnd, &client);
            POINT point{client.right / 2, client.bottom / 2};
            ClientToScreen(m_hWnd, &point);
            m_viewer->ShowContextMenu(m_hWnd, point.x, point.y);
            return 0;
        }
        // The library has already changed the zoom and passes the new factor by pointer. Only the
        // member follows, without SetZoomScale, which would send the value back to the window. A
        // factor of 0.5 is kept and reported as -1.
        case kZoomed: {
            const long scale = FactorToZoomScale(*reinterpret_cast<const float*>(wParam));
            m_zoomScale = scale;
            m_viewer->OnImageZoomed(scale);
            return 1;
        }
        // `wParam` points to the new origin and `lParam` to the distance moved, each a pair of
        // 32-bit numbers. The origin is kept so that a copy made for a property page starts from
        // the view the user sees.
        case kPanned: {
            const auto* origin = reinterpret_cast<const int32_t*>(wParam);
            const auto* delta = reinterpret_cast<const int32_t*>(lParam);
            m_origin[0] = origin[0], m_origin[1] = origin[1];
            m_viewer->OnImagePanned(delta[0], delta[1]);
            return 1;
        }
        // `wParam` is the mouse message, and the three numbers are the key state and the position
        // that OnImageMouse reports.
        case kMouse: {
            const auto* data = reinterpret_cast<const int32_t*>(lParam);
            m_viewer->OnImageMouse(static_cast<UINT>(wParam), data[0], data[1], data[2]);
            return 1;
        }
        case kMapRect:
            return 1;
        case WM_COMMAND: {
            const UINT command = LOWORD(wParam);
            // Tools are looked up first, then palettes, then the single commands. The commands at
            // the end turn a setting over, so the context menu needs no state of its own; a
            // command found nowhere is ignored.
            if (const RkTavoMenuItem* tool = FindToolByCommand(command)) {
                m_viewer->SetTool(static_cast<long>(tool->bit));
            } else if (const RkTavoMenuItem* palette = FindMenuItemByCommand(1, command)) {
                if (m_viewer->Palette()) m_viewer->Palette()->SetPaletteType(static_cast<long>(palette->bit));
            } else if (command == kCommandContextTools) {
                SetContextSensitiveTools(!m_contextTools);
            } else if (command == kCommandZoomToFit) {
                // The present state is asked of the library, not taken from the member, since the
                // library may have changed it.
                SetZoomToFit(!GetZoomToFit());
            } else if (command == kCommandScrollbars) {
                SetShowScrollbars(!m_showScrollbars);
            } else if (command == kCommandImageInfo) {
                SetShowImageInfo(!m_showImageInfo);
            } else if (command == kCommandToolInfo) {
                SetShowToolInfo(!m_showToolInfo);
            }
            return 0;
        }
        default:
            if ((message >= kFirstRegionMessage && message <= kLastRegionMessage) || message == kAllRemoved) {
                if (m_viewer->Regions()) m_viewer->Regions()->OnDisplayNotification(message, wParam);
                return 1;
            }
            return CWnd::WindowProc(message, wParam, lParam);
    }
}

// ---- The viewer's regions ------------------------------------------------------------------------------

CRkTavoViewerRegion::~CRkTavoViewerRegion() { RemoveFromDisplay(); }

// Finds the viewer a region belongs to, which differs between the control's own model and a
// property page's copy. Null is an ordinary result, for example without a control, and callers
// test for it.
CRkTavoViewer* CRkTavoViewerRegion::Viewer() {
    CRkModelHost* control = GetControl();
    if (!control) return nullptr;
    CRkObject* root = control->GetRootObject();
    if (!IsRunTime()) return dynamic_cast<CRkTavoViewer*>(root);
    // A run-time region is the run-time copy's; while the control has none, the copy is being made.
    CRkObject* copy = control->GetRuntimeRootObject();
    return copy != root ? dynamic_cast<CRkTavoViewer*>(copy) : nullptr;
}

// A region on display answers with the window it was put into, even if the viewer has another one
// by now, because its display id means something only there. If that window is gone the result is
// null. A region not on display answers with the viewer's present window.
HWND CRkTavoViewerRegion::Window() {
    if (m_displayId) return m_displayWindow && IsWindow(m_displayWindow) ? m_displayWindow : nullptr;
    CRkTavoViewer* viewer = Viewer();
    HWND window = viewer ? viewer->Window().LibraryWindow() : nullptr;
    return window && IsWindow(window) ? window : nullptr;
}

// An id of 0 means not on display, so a second call does nothing. If the window no longer exists,
// only the id and handle are forgotten. The destructor calls this, so a library error is cleared
// and not raised.
void CRkTavoViewerRegion::RemoveFromDisplay() {
    if (!m_displayId) return;
    if (HWND window = Window()) tavoPrivRemoveDisplayContour(window, static_cast<int32_t>(m_displayId));
    tavoClearError();
    m_displayId = 0;
    m_displayWindow = nullptr;
}

void CRkTavoViewerRegion::OnContourChanged(BOOL changed) {
    CRkTavoRegion::OnContourChanged(changed);
    CRkTavoViewer* viewer = Viewer();
    // While the collection handles a message from the window, the shape comes from the window
    // itself, and sending it back would answer the library's change with another one. The region's
    // own m_applying flag stops it in the same way.
    if (!viewer || (viewer->Regions() && viewer->Regions()->IsApplying()) || m_applying) return;
    if (HWND window = Window()) ShowIn(window);
}

// Puts the region's shape into a window, or replaces the shape already there. A region shown in
// another window is removed from that one first, since its id is not valid in the new window.
// Raises if no contour can be made or the library returns no id.
void CRkTavoViewerRegion::ShowIn(HWND window) {
    if (m_displayId && window != m_displayWindow) RemoveFromDisplay();
    TavoContour* contour = Contour()->CreateROIContour();
    if (!contour) RaiseLastVisionError();
    const int32_t id = m_displayId ? tavoPrivReplaceDisplayContour(window, static_cast<int32_t>(m_displayId), contour)
                                   : tavoPrivAddDisplayContour(window, contour, 0);
    // The contour was made for this one call and is freed before the result is tested, so it does
    // not leak when the library refuses.
    tavoPrivContourInfoFree(contour);
    if (!id) RaiseLastVisionError();
    m_displayId = id;
    m_displayWindow = window;
    // Visibility is sent each time, because SetVisible only stores the flag while the region has
    // no id.
    tavoPrivSetDisplayContourVisible(id, m_visible);
}

void CRkTavoViewerRegion::UpdateDisplayColor() {
    if (m_displayId) tavoPrivSetDisplayContourColor(static_cast<int32_t>(m_displayId), Contour()->GetPenColor());
    tavoClearError();
}

void CRkTavoViewerRegion::SetVisible(BOOL visible) {
    // A region that the user is holding with the mouse cannot be hidden; the call is refused
    // before anything changes.
    if (!CanModify()) RaiseVisionError(kErrorRegionBeingEdited);
    m_visible = visible ? TRUE : FALSE;
    if (m_displayId) tavoPrivSetDisplayContourVisible(static_cast<int32_t>(m_displayId), m_visible);
    tavoClearError();
}

CRkTavoViewerRegions::CRkTavoViewerRegions() { SetItemClass(RuntimeClassOf<CRkTavoViewerRegion>()); }

const TavoImage* CRkTavoViewerRegions::ViewerImage() { return m_viewer ? m_viewer->LibraryImage() : nullptr; }

void CRkTavoViewerRegions::CheckModifiable() {
    if (m_editing) RaiseVisionError(kErrorRegionsBeingEdited);
}

void CRkTavoViewerRegions::SetDefaultRegionColor(unsigned long color) {
    CRkTavoRegions::SetDefaultRegionColor(color);
    if (m_viewer) m_viewer->Window().UpdateDefaultRegionColor();
}

// Finds the region that the window knows by `id`. The position is written to `index` only when a
// region is found, and callers that do not need it pass null. Regions not on display have the id
// 0.
CRkTavoViewerRegion* CRkTavoViewerRegions::FindByDisplayId(long id, long* index) {
    for (long i = 0; i < GetCount(); ++i) {
        auto* region = dynamic_cast<CRkTavoViewerRegion*>(GetAt(i));
        if (!region || region->m_displayId != id) continue;
        if (index) *index = i;
        return region;
    }
    return nullptr;
}

// Brings the collection into line with what the user did in the window. An edit runs from
// kEditBegins to kEditEnds, and the messages between them only note in m_changed that something
// happened. The viewer's event is fired once at the end.
void CRkTavoViewerRegions::OnDisplayNotification(UINT message, WPARAM wParam) {
    const long id = static_cast<long>(wParam);
    // Sets the flag for the length of this call and clears it on the way out, also when one of the
    // cases raises an error. A flag left set would keep later changes by a program from being
    // shown.
    struct Applying {
        BOOL& flag;
        explicit Applying(BOOL& f) : flag(f) { flag = TRUE; }
        ~Applying() { flag = FALSE; }
    } applying(m_applying);
    switch (message) {
        case kEditBegins:
            m_editing = TRUE;
            m_changed = FALSE;
            if (CRkTavoViewerRegion* region = FindByDisplayId(id, nullptr)) region->m_editing = TRUE;
            break;
        case kAdded: {
            TavoContour* contour = tavoPrivGetDisplayContour(static_cast<int32_t>(id));
            if (!contour) RaiseLastVisionError();
            auto* region = static_cast<CRkTavoViewerRegion*>(AppendNewRegion());
            // The window has the shape already. With the id and window noted before the contour is
            // loaded, the region counts as displayed and is not added a second time.
            region->m_displayId = id;
            region->m_displayWindow = m_viewer ? m_viewer->Window().LibraryWindow() : nullptr;
            region->LoadFromROIContour(contour, FALSE);
            // The drawn shape takes the collection's colour, and shows it.
            region->SetRegionColor(0, m_defaultRegionColor);
            m_changed = TRUE;
            break;
        }
        case kChanged: {
            // An id without a region is ignored here, as it is for a removal.
            CRkTavoViewerRegion* region = FindByDisplayId(id, nullptr);
            if (!region) break;
            TavoContour* contour = tavoPrivGetDisplayContour(static_cast<int32_t>(id));
            if (!contour) RaiseLastVisionError();
            region->LoadFromROIContour(contour, FALSE);
            m_changed = TRUE;
            break;
        }
        case kRemoved: {
            long index = -1;
            if (CRkTavoViewerRegion* region = FindByDisplayId(id, &index)) {
                // The id is cleared before RemoveAt. If that destroys the region, its destructor
                // would otherwise ask the window to remove a contour it no longer has.
                region->m_displayId = 0;  // the window has dropped it already
                region->m_displayWindow = nullptr;
                RemoveAt(index);
                m_changed = TRUE;
            }
            break;
        }
        case kAllRemoved:
            // Removing all from an empty collection is no change and leads to no event.
            if (GetCount() > 0) m_changed = TRUE;
            for (long i = 0; i < GetCount(); ++i)
                if (auto* region = dynamic_cast<CRkTavoViewerRegion*>(GetAt(i))) {
                    region->m_displayId = 0;
                    region->m_displayWindow = nullptr;
                }
            RemoveAll();
            break;
        case kEditEnds:
            // The hold on the collection and on its regions ends before the event is fired, so a
            // handler can modify them again. If one edit removes three regions and adds one, the
            // event comes once, with a count of 1.
            m_editing = FALSE;
            for (long i = 0; i < GetCount(); ++i)
                if (auto* region = dynamic_cast<CRkTavoViewerRegion*>(GetAt(i))) region->m_editing = FALSE;
            // An edit that changed nothing (a click, Esc before a move) is not told.
            if (std::exchange(m_changed, FALSE) && m_viewer) m_viewer->FireRegionsChanged(GetCount());
            break;
        default:
            break;
    }
}

void CRkTavoViewerRegions::RemoveRegion(long index) {
    auto* region = dynamic_cast<CRkTavoViewerRegion*>(GetAt(index));
    // The region the user holds refuses as the region; the others as the collection being edited.
    if (region && !region->CanModify()) RaiseVisionError(kErrorRegionBeingEdited);
    if (m_editing) RaiseVisionError(kErrorRegionsBeingEdited);
    // A client may still hold the region: it leaves the window now, not when it dies.
    if (region) region->RemoveFromDisplay();
    RemoveAt(index);
}

void CRkTavoViewerRegions::RemoveAllRegions() {
    // The test comes before the loop, so a refusal leaves both the window and the collection as
    // they were. Each region then leaves the window now, as in RemoveRegion.
    if (m_editing) RaiseVisionError(kErrorRegionsBeingEdited);
    for (long i = 0; i < GetCount(); ++i)
        if (auto* region = dynamic_cast<CRkTavoViewerRegion*>(GetAt(i))) region->RemoveFromDisplay();
    RemoveAll();
}

// Puts each region into the present window, needed after a copy, when the regions exist but the
// new window has none of them. Without a window it does nothing.
void CRkTavoViewerRegions::ShowAll() {
    HWND window = m_viewer ? m_viewer->Window().LibraryWindow() : nullptr;
    if (!window) return;
    for (long i = 0; i < GetCount(); ++i)
        if (auto* region = dynamic_cast<CRkTavoViewerRegion*>(GetAt(i))) region->ShowIn(window);
}

// Removals by a client come through here and are sent to RemoveRegion, which refuses during an
// edit and takes the shape off the window. An array of another class gets the base behaviour.
BOOL CRkTavoViewerRegionsEditor::Remove(CRkObjectArray* array, long index) {
    auto* regions = dynamic_cast<CRkTavoViewerRegions*>(array);
    if (!regions) return CRkTavoRegionsEditor::Remove(array, index);
    regions->RemoveRegion(index);
    return TRUE;
}

void CRkTavoViewerRegionsEditor::RemoveAll(CRkObjectArray* array) {
    if (auto* regions = dynamic_cast<CRkTavoViewerRegions*>(array))
        regions->RemoveAllRegions();
    else
        CRkTavoRegionsEditor::RemoveAll(array);
}

// ---- The viewer model --------------------------------------------------------------------------------

CRkTavoViewer::CRkTavoViewer() : CRkGuiObject(3) {
    SetOption(kOptionWindowless, FALSE);
    // The window is given its viewer before a library window can exist, since Create reads the
    // palette, the mapping and the background through it.
    m_window.SetViewer(this);
    ResetColors();
}

CRkTavoViewer::~CRkTavoViewer() {
    for (CRkDrawObj* frame : {m_viewerFrame, m_displayFrame})
        if (frame) frame->Release();
    if (m_image) {
        // Only a design-time viewer that was given a cookie is registered with the image. A
        // property page's copy just holds a reference, which is released in either case.
        if (!IsRunTime() && m_cookie) m_image->DetachViewer(m_cookie);
        m_image->Release();
    }
    // A client may hold the palette or the regions longer: they must not call back into this viewer.
    DisownChildren();
    for (CRkObject* child :
         {static_cast<CRkObject*>(m_regions), static_cast<CRkObject*>(m_palette), static_cast<CRkObject*>(m_overlay),
          static_cast<CRkObject*>(m_mapping), static_cast<CRkObject*>(m_background)})
        if (child) child->Release();
}

// Cuts the way back from the palette and the regions to this viewer. CreateChildren, Exchange and
// the destructor call it before children are released; a caller that goes on using the children
// has to set the owner again.
void CRkTavoViewer::DisownChildren() {
    if (m_palette) m_palette->SetOwner(nullptr);
    if (m_regions) m_regions->SetViewer(nullptr);
}

// Index 0 is the frame and 1 the image area; any other index is white.
void CRkTavoViewer::GetDefaultColor(OLE_COLOR* out, int index) {
    *out = index == 0 ? kDefaultFrameColor : index == 1 ? kDefaultImageAreaColor : 0xFFFFFF;
}

CTavoViewerCtrl* CRkTavoViewer::Control() { return dynamic_cast<CTavoViewerCtrl*>(GetControl()); }

BOOL CRkTavoViewer::OnMouseMessage(UINT message, UINT flags, int x, int y) {
    // The preview draws the copy in its own client coordinates: the image area lies at the display
    // rectangle.
    return IsRunTime() && m_window.PreviewMouse(message, flags, x, y, {m_displayRect.left, m_displayRect.top});
}

// Makes a fresh set of child objects and releases the old ones. Setting up the two frames
// overwrites the viewer's colours 0 and 1 with theirs, so with `keepColors` the colours from
// before are put back at the end. Copying and loading pass TRUE, because the base class has
// already brought the right colours by then.
void CRkTavoViewer::CreateChildren(BOOL keepColors) {
    OLE_COLOR kept[2];
    GetColor(&kept[0], 0);
    GetColor(&kept[1], 1);
    DisownChildren();
    // The new child is made before this runs, as it is an argument, so if making it fails the old
    // one is still in place. Each member may be null the first time.
    auto replace = [this](auto*& member, auto* made) {
        if (member) member->Release();
        member = made;
    };
    // The display frame first: its colour becomes the image area colour.
    replace(m_displayFrame, CreateChild<CRkDrawObj>(this));
    // SetupFrame recognises a frame by comparing it with the members, so each frame is stored
    // before it is set up.
    SetupFrame(m_displayFrame);
    replace(m_viewerFrame, CreateChild<CRkDrawObj>(this));
    SetupFrame(m_viewerFrame);
    replace(m_palette, CreateChild<CRkTavoPalette>(this));
    m_palette->SetOwner(this);
    replace(m_regions,
            static_cast<CRkTavoViewerRegions*>(CRkObjectArray::CreateObjectArrayFor(
                RuntimeClassOf<CRkTavoViewerRegions>(), RuntimeClassOf<CRkTavoViewerRegionsEditor>(), this)));
    m_regions->SetViewer(this);
    m_regions->m_maxContours = m_maxContours;
    replace(m_mapping, CreateChild<CRkTavoDisplayMapping>(this));
    replace(m_background, CreateChild<CRkTavoViewerBackgroundOptions>(this));
    replace(m_overlay, static_cast<CRkTavoOverlay*>(CreateObjectOfClass(RuntimeClassOf<CRkTavoOverlay>())));
    if (keepColors)
        for (int index : {0, 1}) SetColor(index, kept[index]);
}

// Completes a viewer that is neither loaded nor copied. The frames have just set the colours, and
// these are sent once more now that the window exists. A missing library window is an error, since
// the viewer cannot show anything without it.
void CRkTavoViewer::OnDefaultModelCreated() {
    CreateChildren(FALSE);
    if (!m_window.Create()) RaiseVisionError(kErrorDisplayWindow);
    CTavoViewerCtrl* control = Control();
    m_window.SetRunMode(control ? control->AmbientUserMode() : TRUE);
    OLE_COLOR frame, area;
    GetColor(&frame, 0);
    GetColor(&area, 1);
    m_window.SetFrameColor(frame);
    m_window.SetImageAreaColor(area);
    m_window.SetMaxContours(m_maxContours);
    // The mask does not change, but the call has a use: it sends the tools to the toolbar of the
    // new window.
    SetMenuItems(m_menuItems);
}

// Makes this viewer a full copy of `source`, as property pages need in both directions. The order
// matters: children first, then the plain values, then the window, then the regions that are shown
// in it, and the image last. A source of another class gets only the base copy.
void CRkTavoViewer::CopyFrom(CRkObject* source, CRkObject* reference, CCopyContext* context) {
    CRkGuiObject::CopyFrom(source, reference, context);
    auto* other = dynamic_cast<CRkTavoViewer*>(source);
    if (!other) return;
    CreateChildren(TRUE);
    for (auto [mine, theirs] :
         {std::pair{m_viewerFrame, other->m_viewerFrame}, {m_displayFrame, other->m_displayFrame}})
        if (theirs) mine->CopyFrom(theirs, nullptr, context);
    // The children are copies of the source's: faces that a client holds on them follow them through a
    // property page's run-time copy and back.
    if (context) {
        // The context records which child stands for which, each pair only if the source has that
        // child.
        if (other->m_palette) context->Add(other->m_palette, m_palette);
        if (other->m_regions) context->Add(other->m_regions, m_regions);
        if (other->m_mapping) context->Add(other->m_mapping, m_mapping);
        if (other->m_background) context->Add(other->m_background, m_background);
    }
    if (other->m_palette) {
        // The user palette's colours travel with the copy, not only its type.
        std::copy(other->m_palette->Table(), other->m_palette->Table() + 768, m_palette->Table());
        m_palette->CopyFrom(other->m_palette, nullptr, context);
    }
    if (other->m_mapping) m_mapping->CopyFrom(other->m_mapping, nullptr, context);
    if (other->m_background) m_background->CopyFrom(other->m_background, nullptr, context);
    // Copied before the window's settings, because CopySettings reads the menu items of this
    // viewer for its toolbar.
    m_frameWidth = other->m_frameWidth, m_menuItems = other->m_menuItems;
    m_frameStyle = other->m_frameStyle, m_maxContours = other->m_maxContours;
    m_regions->m_maxContours = m_maxContours;
    // The window first, so that the copied regions show in it: a property page's preview draws them.
    m_window.CopySettings(other->m_window);
    if (other->m_regions) {
        m_regions->m_defaultRegionColor = other->m_regions->m_defaultRegionColor;
        // The default colour is set before the regions are copied, and ShowAll then relies on the
        // window that CopySettings has made.
        other->m_regions->CopyTo(m_regions);
        m_regions->ShowAll();
    }
    SetMenuItems(m_menuItems);
    m_updatePending = other->m_updatePending, m_refreshPending = other->m_refreshPending;
    // The attached image is the copy's too; a design model made from a page's copy (an apply) is
    // known to the image as its viewer, so that it is told of the image's changes.
    if (other->m_image && other->m_image != m_image) {
        // An image attached earlier is given up first: its registration is ended if there is one,
        // and its reference is released.
        if (m_image) {
            if (m_cookie) m_image->DetachViewer(m_cookie);
            m_image->Release();
            m_cookie = nullptr;
        }
        m_image = other->m_image;
        m_image->AddRef();
        if (!IsRunTime()) {
            CTavoViewerCtrl* control = Control();
            IUnknown* self = control ? static_cast<IUnknown*>(control->GetIDispatch(FALSE)) : nullptr;
            m_image->AttachViewer(self, &m_cookie);
        }
    }
    // Setting the image also sends the origin that CopySettings left waiting, so the copy shows
    // the same part of the image. This also runs when both viewers had the same image object
    // already.
    if (other->m_image) {
        TavoImage* image = nullptr;
        if (SUCCEEDED(other->m_image->GetImageReadOnly(&image))) m_window.SetImage(image);
    }
}

// Loads or saves the viewer; the same calls serve both, and the stored version decides which
// fields are present. Loading starts from a fresh set of children, so an object that older data
// lacks is there with its defaults.
void CRkTavoViewer::Exchange(CPropExchange* exchange, CPersistContext* context) {
    const bool loading = context->IsLoading();
    CRkGuiObject::Exchange(exchange, context);
    if (loading) CreateChildren(TRUE);
    if (loading) DisownChildren();  // what loading replaces goes without its owner
    context->ExchangeObject("ViewerFrame", &m_viewerFrame, RuntimeClassOf<CRkDrawObj>());
    context->ExchangeObject("DisplayFrame", &m_displayFrame, RuntimeClassOf<CRkDrawObj>());
    context->ExchangeObject("Palette", &m_palette, RuntimeClassOf<CRkTavoPalette>());
    // Loading may have put a new palette in place, so the owner is set again; the regions get
    // their viewer back in the same way further down.
    if (m_palette) m_palette->SetOwner(this);
    // An overlay is present only in data from version 0x50000 up to, but not including, 0x60000.
    if (!context->IsVersionBelow(kVersionLayout5) && context->IsVersionBelow(kVersionLayout6))
        context->ExchangeObject("Overlay", &m_overlay, RuntimeClassOf<CRkTavoOverlay>());
    m_window.ExchangeSettings(context);
    if (loading) {
        CTavoViewerCtrl* control = Control();
        m_window.SetRunMode(control ? control->AmbientUserMode() : TRUE);
        OLE_COLOR frame, area;
        GetColor(&frame, 0);
        GetColor(&area, 1);
        m_window.SetFrameColor(frame);
        m_window.SetImageAreaColor(area);
    }
    if (context->IsVersionBelow(kVersionLayout5)) {
        // ExchangeSettings has skipped this old layout, so the tool and the zoom are exchanged
        // here under their former names, through local values.
        long tool = m_window.GetTool(), zoom = m_window.GetZoomScale();
        context->PX_Long("TOOL", tool, kToolPan);
        // A number that is not a tool bit means damaged data, and loading stops before the value
        // reaches the window.
        if (loading && !IsToolBit(tool)) ThrowArchiveException(0);
        context->PX_Long("FrameWidth", m_frameWidth, 10);
        // These layouts name the viewer's regions as plain regions.
        context->ExchangeObject("Regions", reinterpret_cast<CRkObject**>(&m_regions),
                                RuntimeClassOf<CRkTavoViewerRegions>(), "CRkTavoRegions", "CRkTavoViewerRegions");
        context->PX_Long("ZoomScale", zoom, 0);
        if (loading) {
            m_window.SetTool(tool);
            m_window.SetZoomScale(zoom);
            // This layout has the region colour as the viewer's colour 2. It is moved to the
            // regions collection, where the rest of the code looks for it.
            OLE_COLOR regionColor;
            GetColor(&regionColor, 2);
            if (m_regions) m_regions->m_defaultRegionColor = regionColor;
            m_window.UpdateDefaultRegionColor();
        }
    } else {
        context->PX_Long("FrameWidth", m_frameWidth, 10);
        context->ExchangeObject("Regions", &m_regions, RuntimeClassOf<CRkTavoViewerRegions>());
    }
    if (m_regions) m_regions->SetViewer(this);
    context->PX_Long("MenuItems", m_menuItems, kAllMenuItems);
    if (!context->IsVersionBelow(kVersionLayout6)) {
        context->ExchangeObject("DisplayMapping", &m_mapping, RuntimeClassOf<CRkTavoDisplayMapping>());
    }
    // For a field that older data does not have, loading sets the default explicitly: the classic
    // frame here, and no limit on the regions below.
    if (!context->IsVersionBelow(kVersionFrameStyle))
        context->PX_Long("ViewerFrameStyle", m_frameStyle, 0);
    else if (loading)
        m_frameStyle = 0;
    if (!context->IsVersionBelow(kVersionMaxContours))
        context->PX_Long("MaxContours", m_maxContours, kNoLimit);
    else if (loading)
        m_maxContours = kNoLimit;
    if (!context->IsVersionBelow(kVersionBackground)) {
        context->ExchangeObject("BackgroundOptions", &m_background, RuntimeClassOf<CRkTavoViewerBackgroundOptions>());
    }
    if (m_regions) m_regions->m_maxContours = m_maxContours;
    m_window.SetMaxContours(m_maxContours);
    if (loading) {
        if (!m_window.Create()) RaiseVisionError(kErrorDisplayWindow);
        // Create sends the settings only when it makes the window. This call covers a window that
        // was there before loading and still has the old settings.
        m_window.PushAllSettings();
        SetMenuItems(m_menuItems);
    }
}

// Works out the image area with its frame line, the panel's height and the panel's distance below
// the image. Take a client of 400 by 300, a frame width of 10 and a panel 200 by 20: the inset is
// 9, the area 9, 9 to 391, 291, and as 26 exceeds 9 the bottom moves up by 17 to 274.
void CRkTavoViewer::ComputeLayout(RECT r, RECT* displayFrame, long* panel, long* offset) {
    const long inset = m_frameWidth > 0 ? m_frameWidth - 1 : 0;
    r.left += inset, r.top += inset, r.right -= inset, r.bottom -= inset;
    // The toolbar and status panel lies below the image area: in the frame when it fits there, else
    // the image area gives up room for it.
    long w = 0, h = 0;
    *panel = 0, *offset = 3;
    m_window.GetToolsPanelSize(r.right - r.left, &w, &h);
    // A panel that does not fit into the remaining area is left out, and its height stays 0.
    if (w && h && r.right - r.left > w && r.bottom - r.top > h) {
        *panel = h;
        // The panel needs its height and 6 pixels more. With an inset of 39 and a height of 20 it
        // fits into the frame, so the image area keeps its size and the panel is centred with an
        // offset of (39 - 20) / 2 = 9.
        if (static_cast<unsigned long>(h + 6) > static_cast<unsigned long>(inset))
            r.bottom += inset - h - 6;
        else
            *offset = (inset - h) / 2;
    }
    // In a very small control the insets can exceed the size; the rectangle is then made empty,
    // not turned inside out.
    if (r.right < r.left) r.right = r.left;
    if (r.bottom < r.top) r.bottom = r.top;
    *displayFrame = r;
}

namespace {
// Leaves room for the one-pixel line of the display frame; with a frame width of 0 there is no
// line and the rectangle stays as it is.
RECT InsideFrameLine(RECT r, long frameWidth) {
    if (frameWidth != 0) r.left += 1, r.top += 1, r.right -= 1, r.bottom -= 1;
    if (r.right < r.left) r.right = r.left;
    if (r.bottom < r.top) r.bottom = r.top;
    return r;
}
}  // namespace

// Computes the places of the frames, the image and the panel and moves the library window. It has
// to run after a change of the control's size, the frame width or the panel; the setters of those
// call it.
void CRkTavoViewer::Layout() {
    // The frames are measured in the pixels of the control's window, where the display window lies,
    // and kept in the viewer's logical units, which a drawing maps to its surface (a picture or a print
    // of the control has another scale).
    RECT bounds;
    GetRect(&bounds);
    CTavoViewerCtrl* control = Control();
    // Without a control window the viewer's own rectangle stands in for the client area, and the
    // conversion to logical units then changes nothing.
    RECT client = bounds;
    if (control && control->GetSafeHwnd()) GetClientRect(control->GetSafeHwnd(), &client);
    // Scales a pixel rectangle to the viewer's rectangle. With a client 200 wide and bounds 100
    // wide starting at 0, pixel 50 becomes 25. The lower limit of 1 keeps a control without any
    // size from causing a division by zero.
    const auto toLogical = [&](RECT r) {
        const long cw = std::max<long>(1, client.right - client.left),
                   ch = std::max<long>(1, client.bottom - client.top);
        const long bw = bounds.right - bounds.left, bh = bounds.bottom - bounds.top;
        return RECT{bounds.left + MulDiv(r.left - client.left, bw, cw), bounds.top + MulDiv(r.top - client.top, bh, ch),
                    bounds.left + MulDiv(r.right - client.left, bw, cw),
                    bounds.top + MulDiv(r.bottom - client.top, bh, ch)};
    };
    RECT frame;
    long panel = 0, offset = 3;
    ComputeLayout(client, &frame, &panel, &offset);
    const RECT display = InsideFrameLine(frame, m_frameWidth);
    if (m_viewerFrame) m_viewerFrame->SetRect(bounds.left, bounds.top, bounds.right, bounds.bottom);
    const RECT frameLogical = toLogical(frame);
    if (m_displayFrame)
        m_displayFrame->SetRect(frameLogical.left, frameLogical.top, frameLogical.right, frameLogical.bottom);
    m_displayRect = toLogical(display);
    m_panelRect =
        panel > 0
            ? toLogical(RECT{display.left, display.bottom + offset, display.right, display.bottom + offset + panel})
            : RECT{};
    m_plateMiddle = toLogical(RECT{client.left + 13, client.top + 2, client.right - 13, client.bottom - 2});
    // The rectangles above are needed for pictures too, so they are set in any case. Only the
    // placing of the library window waits for the control's window.
    if (!control || !control->GetSafeHwnd()) return;
    m_window.Place(display);
    m_window.SetToolsLayout(panel, offset);
}

void CRkTavoViewer::SetRect(int left, int top, int right, int bottom) {
    CRkGuiObject::SetRect(left, top, right, bottom);
    Layout();
}

namespace {
// The picture type of a frame's image: -1000 for a built-in image, else the picture's type.
long PictureTypeOf(CRkDrawObj* frame) {
    CRkImage* image = frame ? frame->GetImage() : nullptr;
    return image ? image->GetType() : CRkImage::kTypeNoPicture;
}
// Tells which frame pictures do not cover the rectangle by themselves; Draw fills the background
// under them.
bool IsFlatPicture(long type) { return type == 2 || type == 0 || type == CRkImage::kTypeNoPicture; }
}  // namespace

// Paints from back to front: the background, the viewer frame, the display frame, then the image
// with its panel. The two pending flags set by RefreshImage are used up here, the refresh before
// painting so that the new image is drawn, the update after it.
void CRkTavoViewer::Draw(CDrawable* drawable) {
    if (m_refreshPending) {
        m_refreshPending = FALSE;
        m_window.RefreshImageNow();
    }
    OLE_COLOR frame, area;
    GetColor(&frame, 0);
    GetColor(&area, 1);
    RECT bounds;
    GetRect(&bounds);
    const long viewerType = PictureTypeOf(m_viewerFrame), displayType = PictureTypeOf(m_displayFrame);
    // The filling is left out only for a frame whose picture is not flat and which has the opaque
    // option set; in any other case old pixels could show through.
    if (!m_viewerFrame || IsFlatPicture(viewerType) || !(m_viewerFrame->GetOptions() & kOptionFrameOpaque)) {
        drawable->SetPenColor(frame, frame);
        drawable->FillRect(bounds);
    }
    // A frame width of 0 normally means no frame, but with the toolbar shown the frame is drawn
    // nevertheless.
    if (m_viewerFrame && (m_frameWidth > 0 || m_window.GetShowToolbar())) {
        m_viewerFrame->Draw(drawable);
        if (m_frameStyle == 1) {
            // The shaded plate's middle is flat, in the frame colour.
            drawable->SetPenColor(frame, frame);
            drawable->FillRect(m_plateMiddle);
        }
    }
    // Without a frame line, or with a picture of type 2, the display frame does not paint the area
    // itself, so it is filled in the image area colour.
    if (m_displayFrame && (m_frameWidth < 1 || displayType == 2)) {
        RECT displayFrame;
        m_displayFrame->GetRect(&displayFrame);
        drawable->SetPenColor(area, area);
        drawable->FillRect(displayFrame);
    }
    if (m_displayFrame && m_frameWidth > 0) m_displayFrame->Draw(drawable);
    m_window.Draw(drawable, m_displayRect, m_panelRect);
    if (m_updatePending) {
        m_updatePending = FALSE;
        m_window.UpdateNow();
    }
}

// Keeps the viewer's colour, the frames and the library window in step. The frame colour goes to
// both colours of the viewer frame and to the line of the display frame, the image area colour to
// the display frame's background. Frames are tested because the method can run before they exist.
void CRkTavoViewer::SetColor(int index, OLE_COLOR color) {
    CRkGuiObject::SetColor(index, color);
    if (index == 0 && m_viewerFrame) {
        m_viewerFrame->SetColor(CRkDrawObj::kForeColor, color);
        m_viewerFrame->SetColor(CRkDrawObj::kBackColor, color);
        if (m_displayFrame) m_displayFrame->SetColor(CRkDrawObj::kForeColor, color);
    }
    if (index == 1 && m_displayFrame) m_displayFrame->SetColor(CRkDrawObj::kBackColor, color);
    if (index == 0) m_window.SetFrameColor(color);
    if (index == 1) m_window.SetImageAreaColor(color);
}

// The window gets the palette in each case, also when only its entries are new. The event is fired
// only for a change of type.
void CRkTavoViewer::PaletteChanged(long libraryIndex, const uint8_t* table, long type, BOOL typeChanged) {
    m_window.SetPalette(libraryIndex, table);
    if (!typeChanged) return;
    if (CTavoViewerCtrl* control = Control(); control && control->CanFireEvents())
        control->FireLongEvent(kPaletteChanged, type);
}

// Gives up the present image and shows another, or none when `image` is null. The query for
// IID_IRkTavoBuffer gives the reference that is held until the next change. An object without this
// interface leaves the viewer without an image and raises nothing.
void CRkTavoViewer::AttachImage(IUnknown* image) {
    if (m_image) {
        if (m_cookie) m_image->DetachViewer(m_cookie);
        m_image->Release();
        m_image = nullptr;
        m_cookie = nullptr;
        m_window.SetImage(nullptr);
    }
    if (!image) {
        InvalidateAll();
        return;
    }
    if (FAILED(image->QueryInterface(IID_IRkTavoBuffer, reinterpret_cast<void**>(&m_image)))) {
        m_image = nullptr;
        return;
    }
    CTavoViewerCtrl* control = Control();
    IUnknown* self = control ? static_cast<IUnknown*>(control->GetIDispatch(FALSE)) : nullptr;
    // The image is given the control's interface, through which it reports changes, and returns a
    // cookie that is needed to detach again.
    m_image->AttachViewer(self, &m_cookie);
    TavoImage* library = nullptr;
    m_image->GetImageReadOnly(&library);
    m_window.SetImage(library);
    NotifyChanged(TRUE);
    RefreshImage(FALSE);
}

// Returns the image with a reference that the caller must release. If there is none, an empty
// image object is made and attached, so a program can ask a new viewer for its image and fill it.
IDispatch* CRkTavoViewer::GetImage() {
    IDispatch* dispatch = nullptr;
    if (m_image) {
        m_image->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch));
        return dispatch;
    }
    if (FAILED(CoCreateInstance(kImageClsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                                reinterpret_cast<void**>(&dispatch))))
        RaiseError(kScodeInvalidArgument, kStrInvalidImage);
    AttachImage(dispatch);
    return dispatch;
}

// The result belongs to the image object and must not be freed by the caller. It is null when no
// image is attached.
const TavoImage* CRkTavoViewer::LibraryImage() {
    TavoImage* image = nullptr;
    if (m_image) m_image->GetImageReadOnly(&image);
    return image;
}

// Copies a library image into the viewer's own image object, which GetImage makes if needed. The
// image object already attached stays attached, so a client that holds it sees the new contents.
void CRkTavoViewer::DisplayLibraryImage(TavoImage* image) {
    IDispatch* dispatch = GetImage();
    RkTavoBufferPtr target(dispatch);
    if (target.IsNull()) {
        dispatch->Release();
        RaiseError(kScodeInvalidArgument, kStrInvalidImage);
    }
    TavoImage* destination = nullptr;
    target.Get()->GetImageReadOnly(&destination);
    const BOOL copied = tavoDuplicate(destination, image);
    // The reference from GetImage is released before the result is tested, so that the error path
    // does not keep it.
    dispatch->Release();
    if (!copied) RaiseLastVisionError();
    RefreshImage(FALSE);
}

void CRkTavoViewer::SetUserPaletteEntries(long count, const uint8_t* rgb) {
    // A count below 1 names no entries.
    if (count >= 1 && rgb && m_palette) m_palette->SetUserEntries(count, rgb);
}

// With immediate updates the new image is painted before this returns. In either case the control
// is invalidated and both flags are set, so that the next Draw refreshes the image and then
// updates the window. A change of the overlay alone always waits for that Draw.
void CRkTavoViewer::RefreshImage(BOOL overlayOnly) {
    if (!overlayOnly && (GetOptions() & kOptionImmediateUpdates)) {
        m_window.RefreshImageNow();
        m_window.RedrawNow();
    }
    m_refreshPending = TRUE;
    InvalidateAll();
    m_updatePending = TRUE;
}

// Paints at once whatever the option says: the option is switched on for these calls and then put
// back. The pending refresh is cleared, as it has just been done.
void CRkTavoViewer::RefreshNow() {
    const BOOL immediate = (GetOptions() & kOptionImmediateUpdates) != 0;
    SetOption(kOptionImmediateUpdates, TRUE);
    InvalidateAll();
    m_window.RefreshImageNow();
    m_window.RedrawNow();
    m_refreshPending = FALSE;
    SetOption(kOptionImmediateUpdates, immediate);
}

void CRkTavoViewer::SetTool(long tool) {
    // Only a tool bit is accepted, and the test comes before the window or a client hears of it.
    // The event is fired even if the tool was chosen already.
    if (!IsToolBit(tool)) RaiseError(kScodeWrongObject, kStrInvalidTool);
    m_window.SetTool(tool);
    if (CTavoViewerCtrl* control = Control(); control && control->CanFireEvents())
        control->FireLongEvent(kToolChanged, tool);
}

void CRkTavoViewer::SetMenuItems(long mask) {
    SetLongProp(&m_menuItems, mask);
    // Sent even when the mask is the same as before, because callers use this to fill the toolbar
    // of a new window.
    m_window.SetToolMask(mask);
}

// The limit is needed in three places: here for saving, in the window for the user's drawing and
// in the regions collection.
void CRkTavoViewer::SetMaxContours(long n) {
    m_maxContours = n;
    m_window.SetMaxContours(n);
    if (m_regions) m_regions->m_maxContours = n;
}

void CRkTavoViewer::SetFrameWidth(long width) {
    // SetLongProp tells whether the value changed; only then does the frame need a new layout.
    if (SetLongProp(&m_frameWidth, width)) Layout();
}

// Accepts 0 or 1. A new style means another frame picture, which SetupFrame loads, taking over
// that picture's colour as the frame colour.
void CRkTavoViewer::SetViewerFrameStyle(long style) {
    if (SetLongInRange(&m_frameStyle, style, 0, 1) && m_viewerFrame) {
        SetupFrame(m_viewerFrame);
        InvalidateAll();
    }
}

// Loads the built-in picture for one of the two frames and passes its colour to the viewer. For
// the viewer frame the colour is the one the frame has after the picture is set; for the display
// frame it is the default image area colour. A frame that is not yet stored in its member is
// ignored.
void CRkTavoViewer::SetupFrame(CRkDrawObj* frame) {
    if (frame && frame == m_viewerFrame) {
        if (m_frameStyle == 0) frame->SetBuiltinImage(kClassicFrameImage);
        if (m_frameStyle == 1) frame->SetBuiltinImage(k3DFrameImage);
        OLE_COLOR color;
        frame->GetColor(&color, 0);
        SetColor(0, color);
    } else if (frame && frame == m_displayFrame) {
        frame->SetBuiltinImage(kDisplayFrameImage);
        SetColor(1, kDefaultImageAreaColor);
    }
}

void CRkTavoViewer::OnImageZoomed(long scale) {
    if (CTavoViewerCtrl* control = Control(); control && control->CanFireEvents())
        control->FireLongEvent(kImageZoomed, scale);
}

void CRkTavoViewer::OnImagePanned(long dx, long dy) {
    if (CTavoViewerCtrl* control = Control(); control && control->CanFireEvents())
        control->FireTwoLongEvent(kImagePanned, dx, dy);
}

void CRkTavoViewer::OnImageMouse(UINT message, long keys, long x, long y) {
    CTavoViewerCtrl* control = Control();
    // Messages outside the range of moves and buttons are dropped, and so are all events while the
    // container does not accept any.
    if (!control || !control->CanFireEvents() || message < WM_MOUSEMOVE || message >= WM_MBUTTONDBLCLK) return;
    // The event and button of each mouse message; double clicks fire nothing.
    struct MouseEvent {
        UINT message;
        DISPID event;
        short button;
    };
    static constexpr MouseEvent kEvents[] = {
        {WM_LBUTTONDOWN, kImageMouseDown, 1}, {WM_LBUTTONUP, kImageMouseUp, 1},
        {WM_RBUTTONDOWN, kImageMouseDown, 2}, {WM_RBUTTONUP, kImageMouseUp, 2},
        {WM_MBUTTONDOWN, kImageMouseDown, 4}, {WM_MBUTTONUP, kImageMouseUp, 4},
    };
    const auto shift = static_cast<short>(CRkGuiOleControl::GetModifierKeyFlags());
    if (message == WM_MOUSEMOVE) {
        // Only the three mouse button bits of the key state, 1, 2 and 16, are reported as the
        // button. Shift and Ctrl come separately in `shift`.
        control->FireMouseEvent(kImageMouseMove, static_cast<short>(keys & 19), shift, x, y);
        return;
    }
    for (const MouseEvent& entry : kEvents)
        if (entry.message == message) control->FireMouseEvent(entry.event, entry.button, shift, x, y);
}

void CRkTavoViewer::FireRegionsChanged(long count) {
    if (CTavoViewerCtrl* control = Control(); control && control->CanFireEvents())
        control->FireLongEvent(kRegionsChanged, count);
}

// Opens the menu unless the user is in the middle of drawing a region or the viewer is a property
// page's copy. With the toolbar shown the tools are left out, as they are offered there. The check
// marks show the present state, and the same command ids are handled in
// CChildDisplayWnd::WindowProc.
void CRkTavoViewer::ShowContextMenu(HWND window, int x, int y) {
    if ((m_regions && m_regions->IsEditing()) || IsRunTime()) return;
    if (m_window.GetShowToolbar()) {
        m_menu.Build(m_menuItems & ~kToolMask);
    } else {
        m_menu.Build(m_menuItems);
        m_menu.CheckTool(m_window.GetTool());
    }
    if (m_palette) m_menu.CheckPalette(m_palette->GetPaletteType());
    m_menu.Check(kCommandContextTools, m_window.GetContextSensitiveTools());
    m_menu.Check(kCommandZoomToFit, m_window.GetZoomToFit());
    m_menu.Check(kCommandScrollbars, m_window.GetShowScrollbars());
    m_menu.Check(kCommandImageInfo, m_window.GetShowImageInfo());
    m_menu.Check(kCommandToolInfo, m_window.GetShowToolInfo());
    m_menu.Track(window, x, y);
}

// ---- The control ------------------------------------------------------------------------------------------

CTavoViewerCtrl::CTavoViewerCtrl() { InitializeIIDs(&kViewerIid, &kViewerEventsIid); }

BOOL CTavoViewerCtrl::ExchangeModel(CPropExchange*, CPersistContext* context, CRkObject** model) {
    return context->ExchangeRootObject(kRootName, model, RuntimeClassOf<CRkTavoViewer>());
}

CRkObject* CTavoViewerCtrl::CreateDefaultModel() {
    return CRkControlObject::CreateObjectForControl(RuntimeClassOf<CRkTavoViewer>(), this);
}

// Raises when there is no viewer, so the property and method code can use the result without a
// test. Code that may run without a model, such as WindowProc, makes its own cast and checks for
// null.
CRkTavoViewer& CTavoViewerCtrl::Viewer() {
    auto* viewer = dynamic_cast<CRkTavoViewer*>(GetRootObject(FALSE));
    if (!viewer) RaiseError(kScodeInvalidArgument, kStrCantAccessItem, -1);
    return *viewer;
}

LRESULT CTavoViewerCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        // The base class runs first, so that the control's window is complete. The library window
        // may have been living under the hidden parent since the model was made; it is now moved
        // in and placed.
        case WM_CREATE: {
            const LRESULT result = CRkGuiOleControl::WindowProc(message, wParam, lParam);
            if (auto* viewer = dynamic_cast<CRkTavoViewer*>(GetRootObject(FALSE))) {
                viewer->Window().Create();
                viewer->Window().Embed(TRUE);
                viewer->Layout();
            }
            return result;
        }
        case WM_SIZE: {
            const LRESULT result = CRkGuiOleControl::WindowProc(message, wParam, lParam);
            if (auto* viewer = dynamic_cast<CRkTavoViewer*>(GetRootObject(FALSE))) viewer->Layout();
            return result;
        }
        // The library window has to leave before the control's window is destroyed, as Windows
        // destroys child windows with their parent. It goes back under the hidden parent and keeps
        // its image and view for a later WM_CREATE.
        case WM_DESTROY:
            if (auto* viewer = dynamic_cast<CRkTavoViewer*>(GetRootObject(FALSE))) viewer->Window().Embed(FALSE);
            return CRkGuiOleControl::WindowProc(message, wParam, lParam);
        default:
            return CRkGuiOleControl::WindowProc(message, wParam, lParam);
    }
}

void* CTavoViewerCtrl::GetInterface(REFIID iid) {
    // Both interfaces are served by the same object, m_xViewer.
    if (iid == IID_IRkTavoViewer || iid == IID_IRkTavoViewerRefresh) return &m_xViewer;
    if (iid == IID_IRkTavoViewerDisplay) return &m_xViewerDisplay;
    return CRkGuiOleControl::GetInterface(iid);
}

// The common frame for calls through the display interface: errors are turned into a result code,
// the thread is checked, and the two guards last until the body is done. A control without a
// viewer gives an error, raised by Viewer().
template <class Body>
HRESULT CTavoViewerCtrl::CustomInterfaceCall(Body&& body) {
    return CatchAtComBoundary([&] {
        CheckThread();
        CFpuGuard fpu;
        CRedrawNowLock redraw(static_cast<CRkModelHost*>(this));
        body(Viewer());
        return S_OK;
    });
}

STDMETHODIMP CTavoViewerCtrl::XViewer::ImageChanged() { return RefreshImage(FALSE); }

// The image calls this when it changes. Unlike CustomInterfaceCall it treats a missing viewer as
// success, since then there is nothing to refresh.
STDMETHODIMP CTavoViewerCtrl::XViewer::RefreshImage(BOOL overlayOnly) {
    return CatchAtComBoundary([&] {
        auto* control = static_cast<CTavoViewerCtrl*>(Owner());
        if (auto* viewer = dynamic_cast<CRkTavoViewer*>(control->GetRootObject(FALSE)))
            viewer->RefreshImage(overlayOnly);
        return S_OK;
    });
}

STDMETHODIMP CTavoViewerCtrl::XViewerDisplay::DisplayImage(TavoImage* image) {
    return static_cast<CTavoViewerCtrl*>(Owner())->CustomInterfaceCall(
        [&](CRkTavoViewer& viewer) { viewer.DisplayLibraryImage(image); });
}

STDMETHODIMP CTavoViewerCtrl::XViewerDisplay::SetPaletteEntries(long count, const unsigned char* rgb) {
    return static_cast<CTavoViewerCtrl*>(Owner())->CustomInterfaceCall(
        [&](CRkTavoViewer& viewer) { viewer.SetUserPaletteEntries(count, rgb); });
}

// The argument is a plain 32-bit number, so nothing has to be cleared after the event.
void CTavoViewerCtrl::FireLongEvent(DISPID dispid, long value) {
    VARIANT argument;
    VariantInit(&argument);
    argument.vt = VT_I4;
    argument.lVal = value;
    FireEvent(dispid, std::span<VARIANT>(&argument, 1));
}

void CTavoViewerCtrl::FireTwoLongEvent(DISPID dispid, long a, long b) {
    VARIANT arguments[2];
    for (VARIANT& v : arguments) VariantInit(&v), v.vt = VT_I4;
    // The arguments stand in the order in which the event declares them: for ImagePanned first dx,
    // then dy.
    arguments[0].lVal = a;
    arguments[1].lVal = b;
    FireEvent(dispid, arguments);
}

void CTavoViewerCtrl::FireMouseEvent(DISPID dispid, short button, short shift, long x, long y) {
    VARIANT arguments[4];
    for (VARIANT& v : arguments) VariantInit(&v);
    // Button and shift are 16-bit and the coordinates 32-bit numbers; the types have to suit the
    // event declarations in kViewerEvents.
    arguments[0].vt = VT_I2, arguments[0].iVal = button;
    arguments[1].vt = VT_I2, arguments[1].iVal = shift;
    arguments[2].vt = VT_I4, arguments[2].lVal = x;
    arguments[3].vt = VT_I4, arguments[3].lVal = y;
    FireEvent(dispid, arguments);
}

unsigned long CTavoViewerCtrl::GetFrameColor() {
    OLE_COLOR color;
    Viewer().GetColor(&color, 0);
    return color;
}

unsigned long CTavoViewerCtrl::GetImageAreaColor() {
    OLE_COLOR color;
    Viewer().GetColor(&color, 1);
    return color;
}

long CTavoViewerCtrl::GetCenterX() {
    long x, y;
    Viewer().Window().GetCenter(&x, &y);
    return x;
}

long CTavoViewerCtrl::GetCenterY() {
    long x, y;
    Viewer().Window().GetCenter(&x, &y);
    return y;
}

// The library takes a centre only as a pair, so the other coordinate is read first and sent back
// unchanged.
void CTavoViewerCtrl::SetCenterX(long x) { Viewer().Window().SetCenter(x, GetCenterY()); }
void CTavoViewerCtrl::SetCenterY(long y) { Viewer().Window().SetCenter(GetCenterX(), y); }

IDispatch* CTavoViewerCtrl::GetPalette() {
    return COleDisp::FindOrCreate(this, Viewer().Palette(), RuntimeClassOf<COleRkTavoPalette>(),
                                  RuntimeClassOf<CRkTavoPalette>(), nullptr);
}

IDispatch* CTavoViewerCtrl::GetRegions() { return COleRkTavoRegions::FindOrCreate(this, Viewer().Regions(), nullptr); }

IDispatch* CTavoViewerCtrl::GetDisplayMapping() {
    return COleDisp::FindOrCreate(this, Viewer().DisplayMapping(), RuntimeClassOf<COleRkTavoDisplayMapping>(),
                                  RuntimeClassOf<CRkTavoDisplayMapping>(), nullptr);
}

IDispatch* CTavoViewerCtrl::GetBackgroundOptions() {
    return COleDisp::FindOrCreate(this, Viewer().BackgroundOptions(),
                                  RuntimeClassOf<COleRkTavoViewerBackgroundOptions>(),
                                  RuntimeClassOf<CRkTavoViewerBackgroundOptions>(), nullptr);
}

// The image is fetched with its own reference before the viewer lets go of it, so it outlives the
// detaching and passes to the caller. A viewer without an image makes a new one for this and
// returns it.
IDispatch* CTavoViewerCtrl::Detach() {
    IDispatch* image = Viewer().GetImage();
    Viewer().AttachImage(nullptr);
    return image;
}

// The declared names and parameter lists must suit what the Fire methods send: two short values
// and two numbers for the mouse events, one number for most of the others and two for ImagePanned.
const automation::AutomationClass kViewerEvents = automation::Events(
    "_DRkTavoViewerEvents", {.iid = kViewerEventsIid},
    {
        automation::Event<void(short*, short*, VARIANT*, VARIANT*)>(
            kImageMouseMove, "ImageMouseMove", "Button, Shift, X, Y",
            "The mouse moved over the image; X and Y in image pixels."),
        automation::Event<void(short*, short*, VARIANT*, VARIANT*)>(
            kImageMouseDown, "ImageMouseDown", "Button, Shift, X, Y",
            "A mouse button was pressed over the image; X and Y in image pixels."),
        automation::Event<void(short*, short*, VARIANT*, VARIANT*)>(
            kImageMouseUp, "ImageMouseUp", "Button, Shift, X, Y",
            "A mouse button was released over the image; X and Y in image pixels."),
        automation::Event<void(VARIANT*)>(kRegionsChanged, "RegionsChanged", "Count",
                                          "The user finished changing the regions; Count is their number."),
        automation::Event<void(VARIANT*)>(kToolChanged, "ToolChanged", "Tool",
                                          "The tool was chosen, by the program or in the pop-up menu."),
        automation::Event<void(VARIANT*)>(kPaletteChanged, "PaletteChanged", "Palette", "The palette's type changed."),
        automation::Event<void(VARIANT*, VARIANT*)>(kImagePanned, "ImagePanned", "dx, dy",
                                                    "The user moved the image in the window by dx, dy pixels."),
        automation::Event<void(VARIANT*)>(kImageZoomed, "ImageZoomed", "ZoomScale",
                                          "The zoom changed; ZoomScale is a power of two."),
        stock_events::Click(),
        stock_events::DblClick(),
        stock_events::KeyDown(),
        stock_events::KeyPress(),
        stock_events::KeyUp(),
        stock_events::MouseDown(),
        stock_events::MouseMove(),
        stock_events::MouseUp(),
    });

const automation::Enumeration kViewerTools(
    "RkTavoViewerTools",
    {{"rktavoToolPan", kToolPan, "Drags the image in the window."},
     {"rktavoToolZoom", kToolZoom, "Zooms in with a click, out with Shift and a click."},
     {"rktavoToolSelection", kToolSelection, "Selects, moves and reshapes regions."}},
    "The viewer's tools that draw no region.");
const automation::Enumeration kViewerSettings("RkTavoViewerSettings",
                                              {{"rktavoContextSensitiveTools", kContextSensitiveToolsItem,
                                                "The Context Sensitive Tools entry."},
                                               {"rktavoZoomToFit", kZoomToFitItem, "The Zoom to Fit entry."},
                                               {"rktavoSettingShowScrollbars", 0x200000, "The Show Scrollbars entry."},
                                               {"rktavoSettingShowImageInfo", 0x400000, "The Show Image Info entry."},
                                               {"rktavoSettingShowToolInfo", 0x800000, "The Show Tool Info entry."}},
                                              "Display settings of the viewer's menu.");
const automation::Enumeration kFrameStyles("RkTavoViewerFrameStyles",
                                           {{"rktavoFrameStyleClassic", 0, "A raised frame."},
                                            {"rktavoFrameStyle3D", 1, "A shaded three-dimensional frame."}},
                                           "How the viewer's frame is drawn.");
// Clients store these numbers, and the display mapping page uses the same five for its list; a
// change here has to be made there too.
const automation::Enumeration kMappingPolicies(
    "RkTavoDisplayMappingPolicies",
    {{"rktavoMapFullDynamicRange", 0, "From the image's smallest to its largest value."},
     {"rktavoDownshift", 1, "The values shifted right."},
     {"rktavoMapGivenRange", 2, "A given range of values."},
     {"rktavoMap90PercentDynamicRange", 3, "The central 90 percent of the image's values."},
     {"rktavoMapGivenPercentRange", 4, "A given range of percent of the image's values."}},
    "How images of more than 8 bits are reduced for display.");
// The value goes to the library unchanged in ApplyBackground, so these numbers are the library's
// own and do not run without a gap.
const automation::Enumeration kFillStyles("RkTavoViewerBackgroundFillStyles",
                                          {{"rktavoFillStyleSolid", 0, "A solid colour."},
                                           {"rktavoFillStyleHatch", 2, "A hatch of two colours."},
                                           {"rktavoFillStyleDefault", 3, "The image area colour."}},
                                          "What fills the viewer around the image.");
const automation::Enumeration kHatchStyles("RkTavoViewerBackgroundHatchStyles",
                                           {{"rktavoHatchHorizontal", 0, "Horizontal lines."},
                                            {"rktavoHatchVertical", 1, "Vertical lines."},
                                            {"rktavoHatchForwardDiagonal", 2, "Lines from top left to bottom right."},
                                            {"rktavoHatchBackwardDiagonal", 3, "Lines from bottom left to top right."},
                                            {"rktavoHatchCross", 4, "Horizontal and vertical lines."},
                                            {"rktavoHatchDiagonalCross", 5, "Crossed diagonal lines."}},
                                           "The hatch patterns of the viewer's background.");

// The container shows the pages in this order, the general page first and the about page last.
std::vector<CLSID> CTavoViewerCtrl::GetPropPageIDs() {
    return {kViewerGeneralPageClsid, kViewerMenuPageClsid, kDisplayMappingPageClsid, kStatusBarPageClsid,
            kAboutPageClsid};
}

using V = CTavoViewerCtrl;
// Describes the control to automation: each entry joins a dispatch id and a name to the methods
// behind it. Compiled clients call by id, so existing ids must keep their meaning and a new member
// needs an unused one. Two ids are fixed by OLE: 0 is the default member, here the image, and -550
// is the standard Refresh method.
const automation::AutomationClass kViewerClass = automation::Creatable<CTavoViewerCtrl>(
    "RkTavoViewer",
    {.clsid = kViewerClsid,
     .iid = kViewerIid,
     .eventsIid = kViewerEventsIid,
     .progId = "RkTavoControlsLib.RkTavoViewer.1",
     .interfaceName = "_DRkTavoViewer",
     .help = "RkTavoViewer Control",
     .isControl = true,
     .miscStatus = kMiscStatus,
     .toolboxBitmap = kToolboxBitmap,
     .userTypeName = "RkTavoViewer Control (Halvorn)"},
    {
        Property(1, "OriginX", &V::GetOriginX, &V::SetOriginX, "", "The image column at the window's left edge."),
        Property(2, "OriginY", &V::GetOriginY, &V::SetOriginY, "", "The image row at the window's top edge."),
        Property(3, "Tool", &V::GetTool, &V::SetTool, "", "The tool that the mouse uses."),
        Property(4, "ZoomScale", &V::GetZoomScale, &V::SetZoomScale, "",
                 "The zoom as a power of two: 1 doubles, -1 halves, 0 is one to one."),
        Property(5, "FrameWidth", &V::GetFrameWidth, &V::SetFrameWidth, "", "The width of the frame in pixels."),
        Property(6, "ImmediateUpdates", &V::GetImmediateUpdates, &V::SetImmediateUpdates, "",
                 "True: a changed image is shown at once."),
        Property(7, "MenuItems", &V::GetMenuItems, &V::SetMenuItems, "", "The entries of the pop-up menu."),
        ReadOnlyRefusingPut(8, "Image", &V::GetImage, "", "The image shown.").Returns("RkTavoImage"),
        Property(9, "FrameColor", &V::GetFrameColor, &V::SetFrameColor, "", "The colour of the frame."),
        Property(10, "ImageAreaColor", &V::GetImageAreaColor, &V::SetImageAreaColor, "",
                 "The colour around the image."),
        Property(11, "AutoDelete", &V::GetAutoDelete, &V::SetAutoDelete, "",
                 "True: drawing a region removes the others."),
        Method(12, "Attach", &V::Attach, "SourceImage As RkTavoImage", "Shows an image."),
        ReadOnly(13, "Palette", &V::GetPalette, "", "The palette of grey images.").Returns("RkTavoPalette"),
        ReadOnly(14, "Regions", &V::GetRegions, "", "The regions drawn on the image.").Returns("RkTavoRegions"),
        Method(15, "Center", &V::Center, "X, Y", "Centres the view on a pixel."),
        Method(16, "Detach", &V::Detach, "", "Stops showing the image and returns it.").Returns("RkTavoImage"),
        Method(17, "ControlImage", &V::ControlImage, "", "A picture of the control."),
        Property(18, "ShowToolInfo", &V::GetShowToolInfo, &V::SetShowToolInfo, "",
                 "True: the status panel shows the tool's shape."),
        Property(19, "ShowImageInfo", &V::GetShowImageInfo, &V::SetShowImageInfo, "",
                 "True: the status panel shows the image and the cursor."),
        Property(20, "StatusBarTextColor", &V::GetStatusBarTextColor, &V::SetStatusBarTextColor, "",
                 "The colour of the status panel's text."),
        Property(21, "ShowScrollbars", &V::GetShowScrollbars, &V::SetShowScrollbars, "", "True: scroll bars."),
        Property(22, "CenterX", &V::GetCenterX, &V::SetCenterX, "", "The image column at the view's centre."),
        Property(23, "CenterY", &V::GetCenterY, &V::SetCenterY, "", "The image row at the view's centre."),
        ReadOnly(24, "DisplayMapping", &V::GetDisplayMapping, "", "How images of more than 8 bits are shown.")
            .Returns("RkTavoDisplayMapping"),
        Property(25, "ContextSensitiveTools", &V::GetContextSensitiveTools, &V::SetContextSensitiveTools, "",
                 "True: the selection tool edits the shape under the mouse."),
        Property(26, "ViewerFrameStyle", &V::GetViewerFrameStyle, &V::SetViewerFrameStyle, "",
                 "0 classic, 1 three-dimensional."),
        Property(27, "ShowToolbar", &V::GetShowToolbar, &V::SetShowToolbar, "", "True: the tools bar is shown."),
        Property(28, "MaxContours", &V::GetMaxContours, &V::SetMaxContours, "",
                 "The most regions the user may draw; -1 for no limit."),
        Property(29, "NonTearingDisplay", &V::GetNonTearingDisplay, &V::SetNonTearingDisplay, "",
                 "True: the picture changes only between screen refreshes."),
        ReadOnly(30, "BackgroundOptions", &V::GetBackgroundOptions, "", "What is drawn around the image.")
            .Returns("RkTavoViewerBackgroundOptions"),
        Property(31, "ZoomToFit", &V::GetZoomToFit, &V::SetZoomToFit, "", "True: the image fills the window."),
        Method(-550, "Refresh", &V::RefreshViewer, "", "Shows the image afresh at once."),
        ReadOnly(0, "_Image", &V::GetImage, "", "The image shown.").Returns("RkTavoImage").Hidden(),
        stock_properties::Font(),
    },
    &kGuiControlClass);
