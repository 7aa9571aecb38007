// The image viewer RkTavoViewer: a control that shows one image in the vision library's display
// window, lets the user zoom, pan, pick a palette and draw regions with a set of tools, and reports
// what the user does as events. Its state is its root model, CRkTavoViewer, which owns the child
// display window, the palette, the display mapping, the background options and the regions.
#pragma once

#include "framework/controls/gui_control.h"
#include "framework/objects/gui_object.h"
#include "platform/window/wnd.h"
#include "rksrc/rkuicore/draw_object.h"
#include "vision/core/images/image_face.h"
#include "vision/core/images/image_interfaces.h"
#include "vision/core/overlays/overlays.h"
#include "vision/core/palette/palette.h"
#include "vision/core/regions/regions.h"
#include "vision/viewer/menu_items.h"
#include "vision/viewer/viewer_options.h"

class CRkTavoViewer;
class CTavoViewerCtrl;

// The viewer's second custom interface, for programs that hold a library image of their own. Its
// methods return failures and never throw.
struct IRkTavoViewerDisplay : IUnknown {
    // Shows a copy of the library image in the viewer's image.
    STDMETHOD(DisplayImage)(TavoImage* image) = 0;
    // The palette becomes user-defined with `count` entries of red, green and blue (the rest grey);
    // a count below 1 or no entries change nothing.
    STDMETHOD(SetPaletteEntries)(long count, const unsigned char* rgb) = 0;
};
extern const IID IID_IRkTavoViewerDisplay;

// The window over the library's display window: keeps every setting (so that settings may come
// before the library window exists), sends them on, and turns the library's notifications into calls
// on the viewer.
class CChildDisplayWnd : public CWnd {
  public:
    CChildDisplayWnd();
    ~CChildDisplayWnd() override;
    void SetViewer(CRkTavoViewer* viewer) { m_viewer = viewer; }
    BOOL Create();
    void Embed(BOOL embed);
    void SetImage(TavoImage* image);
    void SetTool(long bit);
    long GetTool() const { return m_tool; }
    BOOL SetZoomScale(long scale);
    long GetZoomScale() const { return m_zoomScale; }
    BOOL SetOriginX(long x) { return SetOrigin(x, m_origin[1]); }
    BOOL SetOriginY(long y) { return SetOrigin(m_origin[0], y); }
    long GetOriginX() const { return m_origin[0]; }
    long GetOriginY() const { return m_origin[1]; }
    void SetCenter(long x, long y);
    void GetCenter(long* x, long* y);
    void SetAutoDelete(BOOL on);
    BOOL GetAutoDelete() const { return m_autoDelete; }
    void SetShowToolInfo(BOOL on);
    BOOL GetShowToolInfo() const { return m_showToolInfo; }
    void SetShowImageInfo(BOOL on);
    BOOL GetShowImageInfo() const { return m_showImageInfo; }
    void SetShowToolbar(BOOL on);
    BOOL GetShowToolbar() const { return m_showToolbar; }
    void SetShowScrollbars(BOOL on);
    BOOL GetShowScrollbars() const { return m_showScrollbars; }
    void SetContextSensitiveTools(BOOL on);
    BOOL GetContextSensitiveTools() const { return m_contextTools; }
    void SetRunMode(BOOL on);
    void SetZoomToFit(BOOL on);
    BOOL GetZoomToFit();
    void SetNonTearingDisplay(BOOL on);
    BOOL GetNonTearingDisplay() const { return m_nonTearing; }
    void SetMaxContours(long n);
    void SetToolMask(long menuItems);
    void SetFrameColor(OLE_COLOR color);
    void SetStatusBarTextColor(OLE_COLOR color);
    OLE_COLOR GetStatusBarTextColor() const { return m_statusTextColor; }
    void SetImageAreaColor(OLE_COLOR color);
    void UpdateDefaultRegionColor();
    void SetPalette(long index, const uint8_t* table);
    void ApplyDisplayMapping(const Priv_DisplayMapping* mapping);
    void ApplyBackground();
    void Place(const RECT& rect);
    void SetToolsLayout(long height, long offset);
    void ResendToolsLayout() { SetToolsLayout(m_toolsHeight, m_toolsOffset); }
    // The size that the toolbar and status panel needs below a window of that width; (0, 0) for none.
    void GetToolsPanelSize(long width, long* w, long* h);
    void RefreshImageNow();
    void UpdateNow();
    void RedrawNow();
    void PushAllSettings();
    // Sends an origin or centre still to be sent, once the window shows an image.
    void PushPendingView();
    // Draws the library window, and its toolbar and status line at `panelLogical`, into a drawing
    // surface: on screen it only moves and repaints; off screen (a picture, a print, a property page's
    // preview) the library renders them into the surface.
    void Draw(CDrawable* drawable, const RECT& logical, const RECT& panelLogical);
    void CopySettings(const CChildDisplayWnd& source);
    void ExchangeSettings(CPersistContext* context);
    HWND LibraryWindow() const { return m_hWnd; }
    // A mouse message that the preview beside a property page received at (x, y) of its client area,
    // where it shows this window at `shownAt`, given to the run-time copy's library window as the
    // control's own window would get it; FALSE when this is no preview's window.
    BOOL PreviewMouse(UINT message, UINT keys, int x, int y, POINT shownAt);

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  private:
    // The preview's window, or null.
    HWND PreviewWindow() const;
    LRESULT MouseMessage(UINT message, WPARAM wParam, LPARAM lParam);
    BOOL SetOrigin(long x, long y);
    // The window of a property page's run-time copy, which only the preview shows.
    BOOL IsPreview() const;
    void Forward(UINT message, WPARAM wParam, LPARAM lParam);
    BOOL UserMode();

    CRkTavoViewer* m_viewer = nullptr;
    CWnd m_hiddenParent;
    TavoImage* m_image = nullptr;
    BOOL m_embedded = FALSE;
    long m_tool = kToolPan;
    long m_zoomScale = 0;
    long m_origin[2] = {0, 0};
    BOOL m_originPending = FALSE;
    long m_center[2] = {0, 0};
    BOOL m_centerPending = FALSE;
    BOOL m_autoDelete = TRUE, m_showToolInfo = FALSE, m_showImageInfo = FALSE, m_showToolbar = FALSE;
    BOOL m_showScrollbars = FALSE, m_contextTools = TRUE, m_runMode = FALSE, m_zoomToFit = FALSE;
    BOOL m_nonTearing = FALSE;
    long m_toolsHeight = 0, m_toolsOffset = 5;  // the tools panel lies this far below the image
    OLE_COLOR m_frameColor = 0, m_statusTextColor = 0, m_imageAreaColor = 0x666666;
    RECT m_place{};
};

// A region of the viewer: it mirrors one contour of the display window. Changes made by a program go
// into the window; changes the user makes there are applied to the region.
class CRkTavoViewerRegion : public CRkTavoRegion {
    RK_DECLARE_CLASS(CRkTavoViewerRegion)
  public:
    ~CRkTavoViewerRegion() override;
    BOOL CanModify() override { return !m_editing || m_applying; }
    void OnContourChanged(BOOL changed) override;
    void UpdateDisplayColor() override;
    void SetVisible(BOOL visible) override;
    void RemoveFromDisplay();
    // Shows the region in a display window, or brings it up to date there.
    void ShowIn(HWND window);

    long m_displayId = 0;            // 0 while the window does not show the region
    HWND m_displayWindow = nullptr;  // the window that shows it, while it does
    BOOL m_editing = FALSE;
    BOOL m_applying = FALSE;

  private:
    // The viewer whose regions hold this one: the control's design model, or for a run-time region its
    // run-time copy. None while that copy is being made; the copy shows its regions when it is complete.
    CRkTavoViewer* Viewer();
    HWND Window();
};

// The viewer's regions: a regions collection that follows the user's edits in the display window, one
// notification at a time, and tells the viewer when an edit ends.
class CRkTavoViewerRegions : public CRkTavoRegions {
    RK_DECLARE_CLASS(CRkTavoViewerRegions)
  public:
    void SetViewer(CRkTavoViewer* viewer) { m_viewer = viewer; }
    void OnDisplayNotification(UINT message, WPARAM wParam);
    BOOL IsEditing() const { return m_editing; }
    // Removals by a client: from the collection and from the display window.
    void RemoveRegion(long index);
    void RemoveAllRegions();
    // Every region into the viewer's display window.
    void ShowAll();
    long m_maxContours = -1;

    CRkTavoViewerRegions();
    BOOL IsViewerRegions() override { return TRUE; }
    const TavoImage* ViewerImage() override;
    void CheckModifiable() override;
    void SetDefaultRegionColor(unsigned long color) override;
    BOOL CanAdd() override { return m_maxContours < 0 || GetCount() < m_maxContours; }
    CRkTavoViewer* Viewer() const { return m_viewer; }
    BOOL IsApplying() const { return m_applying; }

  private:
    CRkTavoViewerRegion* FindByDisplayId(long id, long* index);
    CRkTavoViewer* m_viewer = nullptr;
    BOOL m_editing = FALSE;
    BOOL m_changed = FALSE;   // a notification of the current edit changed the regions
    BOOL m_applying = FALSE;  // while a notification of the window is applied: nothing goes back to it
};

class CRkTavoViewerRegionsEditor : public CRkTavoRegionsEditor {
    RK_DECLARE_CLASS(CRkTavoViewerRegionsEditor)
  public:
    BOOL Remove(CRkObjectArray* array, long index) override;
    void RemoveAll(CRkObjectArray* array) override;
};

class CRkTavoViewer : public CRkGuiObject, public CRkTavoPaletteOwner {
    RK_DECLARE_CLASS(CRkTavoViewer)
  public:
    enum : unsigned long { kOptionImmediateUpdates = 0x10 };
    CRkTavoViewer();
    ~CRkTavoViewer() override;

    void CopyFrom(CRkObject* source, CRkObject* reference, CCopyContext* context) override;
    void Exchange(CPropExchange* exchange, CPersistContext* context) override;
    void OnDefaultModelCreated() override;
    void Draw(CDrawable* drawable) override;
    // The run-time copy takes the mouse of the preview beside a property page.
    BOOL OnMouseMessage(UINT message, UINT flags, int x, int y) override;
    void SetRect(int left, int top, int right, int bottom) override;
    void SetColor(int index, OLE_COLOR color) override;
    void GetDefaultColor(OLE_COLOR* out, int index) override;
    void PaletteChanged(long libraryIndex, const uint8_t* table, long type, BOOL typeChanged) override;

    CTavoViewerCtrl* Control();
    CChildDisplayWnd& Window() { return m_window; }
    CRkTavoPalette* Palette() const { return m_palette; }
    CRkTavoViewerRegions* Regions() const { return m_regions; }
    CRkTavoDisplayMapping* DisplayMapping() const { return m_mapping; }
    CRkTavoViewerBackgroundOptions* BackgroundOptions() const { return m_background; }

    void AttachImage(IUnknown* image);
    IDispatch* GetImage();
    // The library image shown, or null.
    const TavoImage* LibraryImage();
    void DisplayLibraryImage(TavoImage* image);
    void SetUserPaletteEntries(long count, const uint8_t* rgb);
    void RefreshImage(BOOL overlayOnly);
    void RefreshNow();
    void SetTool(long tool);
    long GetMenuItems() const { return m_menuItems; }
    void SetMenuItems(long mask);
    long GetMaxContours() const { return m_maxContours; }
    void SetMaxContours(long n);
    long GetFrameWidth() const { return m_frameWidth; }
    void SetFrameWidth(long width);
    long GetViewerFrameStyle() const { return m_frameStyle; }
    void SetViewerFrameStyle(long style);
    void OnImageZoomed(long scale);
    void OnImagePanned(long dx, long dy);
    void OnImageMouse(UINT message, long keys, long x, long y);
    void FireRegionsChanged(long count);
    void ShowContextMenu(HWND window, int x, int y);

    // Places the display window inside the frame of the control's window.
    void Layout();
    CRkDrawObj* ViewerFrame() const { return m_viewerFrame; }
    CRkDrawObj* DisplayFrame() const { return m_displayFrame; }
    // The image area inside the frames, in the viewer's logical units.
    const RECT& DisplayRect() const { return m_displayRect; }

  private:
    // The children anew; with `keepColors` the viewer's colours stay, else the frames' defaults come.
    void CreateChildren(BOOL keepColors);
    // The frames take their images and colours: the viewer frame its style's, the display frame a line.
    void SetupFrame(CRkDrawObj* frame);
    // Within `bounds`: the display frame's rectangle and the tools panel's height and offset.
    void ComputeLayout(RECT bounds, RECT* displayFrame, long* panel, long* offset);
    // The palette and the regions stop calling back into this viewer (before they are let go).
    void DisownChildren();

    CRkDrawObj* m_viewerFrame = nullptr;
    CRkDrawObj* m_displayFrame = nullptr;
    CRkTavoPalette* m_palette = nullptr;
    CRkTavoViewerRegions* m_regions = nullptr;
    CRkTavoDisplayMapping* m_mapping = nullptr;
    CRkTavoViewerBackgroundOptions* m_background = nullptr;
    CRkTavoOverlay* m_overlay = nullptr;  // stored only by the layouts from 0x50000 to 0x60000
    long m_frameStyle = 1;
    long m_menuItems = kAllMenuItems;
    long m_frameWidth = 10;
    long m_maxContours = -1;
    IRkTavoBuffer* m_image = nullptr;
    IRkTavoViewer* m_cookie = nullptr;
    BOOL m_updatePending = FALSE;
    BOOL m_refreshPending = FALSE;
    RECT m_displayRect{};  // logical, as the three below
    RECT m_panelRect{};    // the toolbar and status line below the image area; empty without them
    RECT m_plateMiddle{};  // the flat middle of the shaded frame
    CChildDisplayWnd m_window;
    RkTavoMenu m_menu;
};

class CTavoViewerCtrl : public CRkGuiOleControl {
    RK_DECLARE_CLASS(CTavoViewerCtrl)
  public:
    CTavoViewerCtrl();
    BOOL ExchangeModel(CPropExchange* exchange, CPersistContext* context, CRkObject** model) override;
    CRkObject* CreateDefaultModel() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void* GetInterface(REFIID iid) override;
    std::vector<CLSID> GetPropPageIDs() override;

    CRkTavoViewer& Viewer();
    void FireLongEvent(DISPID dispid, long value);
    void FireTwoLongEvent(DISPID dispid, long a, long b);
    void FireMouseEvent(DISPID dispid, short button, short shift, long x, long y);

    long GetOriginX() { return Viewer().Window().GetOriginX(); }
    void SetOriginX(long x) { Viewer().Window().SetOriginX(x); }
    long GetOriginY() { return Viewer().Window().GetOriginY(); }
    void SetOriginY(long y) { Viewer().Window().SetOriginY(y); }
    long GetTool() { return Viewer().Window().GetTool(); }
    void SetTool(long tool) { Viewer().SetTool(tool); }
    // A VARIANT that holds a long: a put converts what it is given, or raises.
    VARIANT GetZoomScale() {
        VARIANT scale;
        VariantInit(&scale);
        scale.vt = VT_I4;
        scale.lVal = Viewer().Window().GetZoomScale();
        return scale;
    }
    void SetZoomScale(const VARIANT* scale) {
        // A value that is no number raises the conversion's own error (a type mismatch) to the client.
        Viewer().Window().SetZoomScale(Optional(scale).GetLong(Viewer().Window().GetZoomScale()));
    }
    long GetFrameWidth() { return Viewer().GetFrameWidth(); }
    void SetFrameWidth(long width) { Viewer().SetFrameWidth(width); }
    int GetImmediateUpdates() { return (Viewer().GetOptions() & CRkTavoViewer::kOptionImmediateUpdates) != 0; }
    void SetImmediateUpdates(int on) { Viewer().SetOption(CRkTavoViewer::kOptionImmediateUpdates, on); }
    long GetMenuItems() { return Viewer().GetMenuItems(); }
    void SetMenuItems(long mask) { Viewer().SetMenuItems(mask); }
    IDispatch* GetImage() { return Viewer().GetImage(); }
    unsigned long GetFrameColor();
    void SetFrameColor(unsigned long color) { Viewer().SetColor(0, color); }
    unsigned long GetImageAreaColor();
    void SetImageAreaColor(unsigned long color) { Viewer().SetColor(1, color); }
    int GetAutoDelete() { return Viewer().Window().GetAutoDelete(); }
    void SetAutoDelete(int on) { Viewer().Window().SetAutoDelete(on); }
    int GetShowToolInfo() { return Viewer().Window().GetShowToolInfo(); }
    void SetShowToolInfo(int on) { Viewer().Window().SetShowToolInfo(on); }
    int GetShowImageInfo() { return Viewer().Window().GetShowImageInfo(); }
    void SetShowImageInfo(int on) { Viewer().Window().SetShowImageInfo(on); }
    unsigned long GetStatusBarTextColor() { return Viewer().Window().GetStatusBarTextColor(); }
    void SetStatusBarTextColor(unsigned long color) { Viewer().Window().SetStatusBarTextColor(color); }
    int GetShowScrollbars() { return Viewer().Window().GetShowScrollbars(); }
    void SetShowScrollbars(int on) { Viewer().Window().SetShowScrollbars(on); }
    long GetCenterX();
    void SetCenterX(long x);
    long GetCenterY();
    void SetCenterY(long y);
    int GetContextSensitiveTools() { return Viewer().Window().GetContextSensitiveTools(); }
    void SetContextSensitiveTools(int on) { Viewer().Window().SetContextSensitiveTools(on); }
    long GetViewerFrameStyle() { return Viewer().GetViewerFrameStyle(); }
    void SetViewerFrameStyle(long style) { Viewer().SetViewerFrameStyle(style); }
    int GetShowToolbar() { return Viewer().Window().GetShowToolbar(); }
    void SetShowToolbar(int on) { Viewer().Window().SetShowToolbar(on); }
    long GetMaxContours() { return Viewer().GetMaxContours(); }
    void SetMaxContours(long n) { Viewer().SetMaxContours(n); }
    int GetNonTearingDisplay() { return Viewer().Window().GetNonTearingDisplay(); }
    void SetNonTearingDisplay(int on) { Viewer().Window().SetNonTearingDisplay(on); }
    int GetZoomToFit() { return Viewer().Window().GetZoomToFit(); }
    void SetZoomToFit(int on) { Viewer().Window().SetZoomToFit(on); }
    IDispatch* GetPalette();
    IDispatch* GetRegions();
    IDispatch* GetDisplayMapping();
    IDispatch* GetBackgroundOptions();
    // An object that is no image detaches the image shown; a number or a text is refused.
    void Attach(IDispatch* image) {
        if (automation::IsNonObjectStandIn(image)) RaiseInvalidImage();
        Viewer().AttachImage(image);
    }
    void Center(long x, long y) { Viewer().Window().SetCenter(x, y); }
    IDispatch* Detach();
    IDispatch* ControlImage() { return GetControlPicture(); }
    void RefreshViewer() { Viewer().RefreshNow(); }

  private:
    // Runs a method of a custom interface on the creating thread, under the control's guards.
    template <class Body>
    HRESULT CustomInterfaceCall(Body&& body);

    struct XViewer : CNestedInterface<IRkTavoViewerRefresh> {
        using CNestedInterface::CNestedInterface;
        STDMETHODIMP ImageChanged() override;
        STDMETHODIMP RefreshImage(BOOL overlayOnly) override;
    };
    struct XViewerDisplay : CNestedInterface<IRkTavoViewerDisplay> {
        using CNestedInterface::CNestedInterface;
        STDMETHODIMP DisplayImage(TavoImage* image) override;
        STDMETHODIMP SetPaletteEntries(long count, const unsigned char* rgb) override;
    };
    XViewer m_xViewer{this};
    XViewerDisplay m_xViewerDisplay{this};
};
