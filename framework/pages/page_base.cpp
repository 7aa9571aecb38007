/*
 * Runs property pages that edit a control through a run-time copy of its model. The copy is taken
 * when the page syncs, is painted or is shown; DoDataExchange loads the page's controls from it,
 * or saves them to it and applies it to the selected controls. The page holds a counted reference
 * in m_object from AttachControl to DetachControl, and gives it up on destroy or when hidden
 * without unapplied edits. The updating flag keeps the page's own filling of its controls from
 * marking it as modified. The rest serves tooltips and the "What's This?" popups.
 */
#include "framework/pages/page_base.h"

#include <htmlhelp.h>

#include <cmath>

#include "framework/automation/variant.h"
#include "framework/errors/errors.h"
#include "framework/objects/rk_object.h"
#include "platform/automation/module_state.h"
#include "rksrc/rkuicore/timers.h"

RK_IMPLEMENT_ABSTRACT_MODEL(CRkPropPage, COlePropertyPage, "CRkPropPage")
RK_IMPLEMENT_ABSTRACT_MODEL(CRkOlePropPage, CRkPropPage, "CRkOlePropPage")

namespace {
constexpr UINT kImportTipId = 10001, kExportTipId = 10002;
constexpr UINT kStrImportStyle = 8070, kStrExportStyle = 8071, kStrHelpDocument = 8024;
constexpr UINT kExportIcon = 8008, kImportIcon = 8012;
constexpr UINT kWhatsThisMenu = 8087;
constexpr const char* kPopupTextFile = "::/cstextpopups.txt";
constexpr double kNormalWidth = 375.0, kNormalHeight = 185.0;
constexpr int kPopupTolerance = 4;

// Where the "What's This?" texts of the pages' items stand, by help context: positions in a page
// normalised to 375 by 185 units.
struct PopupText {
    int x, y;
    DWORD context;
    UINT id;
};
constexpr PopupText kPopupTexts[] = {
    {115, 43, 5103, 57992},  {115, 80, 5103, 51855},  {238, 33, 5103, 50361},  {268, 70, 5103, 50362},
    {129, 130, 5103, 52785}, {207, 130, 5103, 52785}, {99, 47, 5104, 52776},   {99, 78, 5104, 52775},
    {99, 109, 5104, 50360},  {99, 140, 5104, 50359},  {283, 38, 5104, 52771},  {283, 64, 5104, 52772},
    {247, 124, 5104, 52777}, {247, 147, 5104, 52777}, {112, 34, 5106, 51738},  {112, 60, 5106, 51737},
    {37, 86, 5106, 55245},   {330, 34, 5106, 52789},  {330, 86, 5106, 52790},  {330, 138, 5106, 51726},
    {37, 108, 5106, 52786},  {37, 129, 5106, 56746},  {37, 150, 5106, 57661},  {21, 21, 5107, 52787},
    {229, 49, 5107, 52787},  {228, 82, 5107, 52787},  {229, 143, 5107, 57612}, {132, 43, 5108, 50358},
    {132, 75, 5108, 53175},  {175, 125, 5108, 52778}, {40, 44, 5118, 51852},   {40, 69, 5118, 51852},
    {40, 93, 5118, 51852},   {99, 140, 5118, 55132},  {283, 38, 5118, 55059},  {283, 64, 5118, 55060},
    {283, 90, 5118, 55061},  {283, 114, 5118, 55062}, {228, 142, 5118, 51153}, {330, 54, 5120, 55247},
    {33, 54, 5120, 55246},   {33, 80, 5120, 55553},   {117, 44, 5127, 56737},  {105, 101, 5127, 56739},
    {105, 127, 5127, 56739}, {285, 98, 5127, 56738},  {168, 28, 5151, 51164},  {168, 88, 5151, 53773},
    {202, 88, 5151, 57994},  {213, 112, 5151, 51138}, {213, 132, 5151, 55079}, {213, 153, 5151, 55078},
    {322, 151, 5151, 55084}, {276, 44, 5151, 55080},  {276, 80, 5151, 55081},  {276, 116, 5151, 55083},
    {64, 124, 5151, 51141},  {64, 143, 5151, 51142},  {27, 28, 5151, 51163},   {27, 65, 5151, 53773},
    {67, 65, 5151, 57994},   {108, 65, 5151, 57992},  {129, 65, 5151, 57992},  {64, 104, 5151, 51140},
    {64, 85, 5151, 51145},   {72, 163, 5151, 57625},
};
static_assert(std::size(kPopupTexts) == 66);

// The range stops before the wheel messages, whose coordinates are relative to the screen and not
// to the window.
BOOL IsMouseMessage(UINT message) { return message >= WM_MOUSEFIRST && message <= WM_MBUTTONDBLCLK; }

// HTML Help is reached through its control module, loaded at the first popup.
using HtmlHelpFunction = HWND(WINAPI*)(HWND, LPCSTR, UINT, DWORD_PTR);
// The lookup runs once and its result is kept, a failure included. The library stays loaded
// because its entry point is held for later calls.
HtmlHelpFunction HtmlHelpEntry() {
    static const HtmlHelpFunction entry = [] {
        HMODULE library = LoadLibraryA("hhctrl.ocx");
        return library
                   ? reinterpret_cast<HtmlHelpFunction>(reinterpret_cast<void*>(GetProcAddress(library, "HtmlHelpA")))
                   : nullptr;
    }();
    return entry;
}
}  // namespace

// ---- Tooltip ----

LRESULT CRkPageToolTip::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // The tooltip control compares the window under the mouse with the one its tools were
    // registered for. That is the page, while the mouse may be over a child, so the answer is the
    // page for its descendants too.
    if (message == TTM_WINDOWFROMPOINT && m_page && lParam) {
        // Every tool is a rectangle of the page: a point over one of its items belongs to the page.
        HWND under = ::WindowFromPoint(*reinterpret_cast<const POINT*>(lParam));
        for (HWND w = under; w; w = ::GetParent(w))
            if (w == m_page->GetSafeHwnd()) return reinterpret_cast<LRESULT>(w);
        return reinterpret_cast<LRESULT>(under);
    }
    return CToolTipCtrl::WindowProc(message, wParam, lParam);
}

// ---- CRkPropPage ----

CRkPropPage::CRkPropPage(UINT dialogId, UINT captionId) : COlePropertyPage(dialogId, captionId) {}

// Registers a control's rectangle, in page coordinates, as a tool of the page. The rectangle is
// taken once, so the control should have its final place before the call. m_tipsAdded lets
// WindowProc start relaying mouse messages.
void CRkPropPage::AddToolTip(CWnd* control, UINT toolId, UINT textId) {
    m_tipsAdded = TRUE;
    if (!m_toolTip.GetSafeHwnd() || !control) return;
    RECT rect;
    ::GetClientRect(*control, &rect);
    if (control != this) MapWindowPoints(*control, m_hWnd, reinterpret_cast<POINT*>(&rect), 2);
    static std::vector<std::string> texts;  // the tooltip keeps a pointer to its text
    const char* text = LPSTR_TEXTCALLBACKA;
    // With a text id of 0 the tooltip asks for its text by a notification when it needs it.
    if (textId) {
        texts.push_back(module::LoadResString(textId));
        text = texts.back().c_str();
    }
    m_toolTip.AddTool(m_hWnd, toolId, rect, text);
}

void CRkPropPage::RefreshControls() {
    // Filling the controls can set off notifications that lead back here. The flag stops the
    // recursion, and the catch clears it so that an exception does not block later refreshes.
    if (m_updating) return;
    m_updating = TRUE;
    try {
        UpdateControls();
    } catch (...) {
        m_updating = FALSE;
        throw;
    }
    m_updating = FALSE;
}

BOOL CRkPropPage::OnInitDialog() {
    // AddToolTip registers nothing without the tooltip window, so the window is created before the
    // base initialisation runs.
    m_toolTip.Create(m_hWnd);
    m_toolTip.Activate(TRUE);
    m_toolTip.SetPage(this);
    return COlePropertyPage::OnInitDialog();
}

LRESULT CRkPropPage::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (m_tipsAdded && m_toolTip.GetSafeHwnd()) {
        if ((message == WM_MOUSEMOVE || message == WM_LBUTTONDOWN || message == WM_LBUTTONUP ||
             message == WM_RBUTTONDOWN || message == WM_RBUTTONUP || message == WM_MBUTTONDOWN ||
             message == WM_MBUTTONUP) &&
            m_toolTip.GetToolCount() > 0) {
            MSG relayed{m_hWnd, message, wParam, lParam, 0, {}};
            m_toolTip.RelayEvent(&relayed);
        } else if (message == WM_SETCURSOR) {
            // Over a child control the page gets no WM_MOUSEMOVE, but the child's WM_SETCURSOR is
            // passed up to it. A move is made up from the cursor's position so that tips over
            // child controls appear.
            POINT cursor;
            GetCursorPos(&cursor);
            ScreenToClient(m_hWnd, &cursor);
            MSG relayed{m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(cursor.x, cursor.y), 0, {}};
            m_toolTip.RelayEvent(&relayed);
        }
    }
    if (IsMouseMessage(message)) {
        const int x = static_cast<short>(LOWORD(lParam)), y = static_cast<short>(HIWORD(lParam));
        const UINT flags = static_cast<UINT>(wParam);
        if (message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK) {
            // On a press the base acts first and OnPageMouse sees the state after it; the early
            // return keeps the base from handling the press twice.
            const LRESULT result = COlePropertyPage::WindowProc(message, wParam, lParam);
            OnPageMouse(message, flags, x, y);
            return result;
        }
        OnPageMouse(message, flags, x, y);
    }
    return COlePropertyPage::WindowProc(message, wParam, lParam);
}

void CRkPropPage::EnableDialogControls(CStdWnd* page, BOOL enable, std::initializer_list<CStdWnd*> windows,
                                       std::initializer_list<UINT> ids) {
    for (CStdWnd* window : windows)
        if (window && window->GetSafeHwnd()) window->EnableWindow(enable);
    for (UINT id : ids)
        if (HWND item = page->GetDlgItem(static_cast<int>(id))) ::EnableWindow(item, enable);
}

void CRkPropPage::AttachDialogControls(CStdWnd* page, BOOL attach,
                                       std::initializer_list<std::pair<CWnd*, UINT>> items) {
    for (const auto& [window, id] : items) {
        if (attach) {
            if (!window->GetSafeHwnd()) window->Attach(page->GetDlgItem(static_cast<int>(id)));
        } else {
            window->Detach();
        }
    }
}

// Walks an array of objects derived from CWnd, starting at its first element. The stride is the
// size in bytes of the real element type, since stepping a CWnd pointer could land inside an
// element: with a stride of 200 the third object lies 400 bytes on. The array must hold an element
// for each id before the first one that is 0 or less.
void CRkPropPage::AttachControlArray(CStdWnd* page, CWnd* first, int stride, BOOL attach,
                                     std::initializer_list<int> ids) {
    char* at = reinterpret_cast<char*>(first);
    for (const int id : ids) {
        if (id <= 0) break;
        auto* window = reinterpret_cast<CWnd*>(at);
        if (attach) {
            if (!window->GetSafeHwnd()) window->Attach(page->GetDlgItem(id));
        } else {
            window->Detach();
        }
        at += stride;
    }
}

BOOL CRkPropPage::PreTranslateMessage(MSG* message) {
    // Multi-line items are taken out of the base's translation of Escape. The posted copy carries
    // the page's handle, whose class is neither of the two, so it is not posted again.
    if (message->message == WM_KEYDOWN && message->wParam == VK_ESCAPE && message->hwnd) {
        char name[16] = {};
        GetClassNameA(message->hwnd, name, sizeof name);
        const bool item = lstrcmpiA(name, "Edit") == 0 || lstrcmpiA(name, "Static") == 0;
        if (item && (GetWindowLongPtrA(message->hwnd, GWL_STYLE) & ES_MULTILINE)) {
            // The item keeps its Escape, and the page hears of it too.
            PostMessageA(m_hWnd, message->message, message->wParam, message->lParam);
            return FALSE;
        }
    }
    return COlePropertyPage::PreTranslateMessage(message);
}

// Matches by window or by id. A menu command has a null lParam and code 0, so with BN_CLICKED it
// can match an id but not a window, as wrappers without a handle are passed over.
BOOL CRkPropPage::IsCommandFromControls(UINT notifyCode, UINT message, WPARAM wParam, LPARAM lParam,
                                        std::initializer_list<CWnd*> windows, std::initializer_list<UINT> ids) {
    if (message != WM_COMMAND || HIWORD(wParam) != notifyCode) return FALSE;
    for (CWnd* window : windows)
        if (window && window->GetSafeHwnd() && reinterpret_cast<HWND>(lParam) == window->GetSafeHwnd()) return TRUE;
    for (UINT id : ids)
        if (LOWORD(wParam) == id) return TRUE;
    return FALSE;
}

// ---- CRkPageButton ----

void CRkPageButton::SetValue(const CVariantHolder& value) { SetWindowText(FormatVariant(value.Get())); }

BOOL CRkPageButton::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (message == WM_COMMAND && HIWORD(wParam) == BN_DOUBLECLICKED) m_doubleClicked = TRUE;
    return CButton::OnChildNotify(message, wParam, lParam, result);
}

// ---- CRkOlePropPage ----

CRkSimpleOleControl* ControlOfPageObject(IUnknown* object) {
    // Returns null for an object without the private interface. The interface reference is given
    // back here, and the callers use the control pointer without releasing it, relying on the
    // page's object array to hold the object.
    if (!object) return nullptr;
    IGetCRkSimpleOleControl* access = nullptr;
    if (FAILED(object->QueryInterface(IID_IGetCRkSimpleOleControl, reinterpret_cast<void**>(&access))) || !access)
        return nullptr;
    CRkSimpleOleControl* control = nullptr;
    access->GetObject(&control);
    access->Release();
    return control;
}

CRkOlePropPage::CRkOlePropPage(UINT dialogId, UINT captionId) : CRkPropPage(dialogId, captionId) {
    m_timer = CreateObject<CRkTimer>();
}

CRkOlePropPage::~CRkOlePropPage() {
    if (m_timer) m_timer->Release();
    // The control may still point to this page as its popup anchor, which has to be withdrawn
    // before the page is gone.
    ReleasePopupAnchor();
    if (m_object) {
        m_object->Release();
        m_object = nullptr;
    }
}

// Does nothing while the page is updating. Marking the page as modified also tells the control
// that its run-time model changed, unless the call comes from NotifyControlModified, which sets
// m_ownModify around it.
void CRkOlePropPage::SetModified(BOOL modified) {
    if (IsUpdating()) return;
    if (modified && !m_ownModify && m_control) m_control->OnRuntimeModelChange(1);
    SetModifiedFlag(modified);
}

void CRkOlePropPage::SetHelpTopic(DWORD helpContext) {
    SetHelpInfo(module::LoadResString(kStrHelpDocument), kHelpFile, helpContext);
}

void CRkOlePropPage::NotifyControlModified() {
    if (IsUpdating()) return;
    m_ownModify = TRUE;
    SetModified(TRUE);
    m_ownModify = FALSE;
    if (m_object) OnControlModified();
}

void CRkOlePropPage::ReloadFromControl() {
    // Loading the controls can clear the modified flag, so the flag is set afterwards.
    if (m_hWnd) UpdateData(FALSE);
    SetModified(TRUE);
}

// Prefers the selected control that claims this page as its own and falls back on the first
// control found. The result is null when there is none or the choice is not a CRkOleControl.
CRkOleControl* CRkOlePropPage::FindEditedControl() {
    ULONG count = 0;
    IDispatch** objects = GetObjectArray(&count);
    CRkSimpleOleControl* first = nullptr;
    CRkSimpleOleControl* found = nullptr;
    for (ULONG i = 0; i < count && !found; ++i) {
        CRkSimpleOleControl* control = ControlOfPageObject(objects[i]);
        if (!control) continue;
        if (!first) first = control;
        if (control->OwnsPropertyPage(this)) found = control;
    }
    if (!found) found = first;
    return dynamic_cast<CRkOleControl*>(found);
}

void CRkOlePropPage::AttachControl(CRkOleControl* control) {
    m_control = control;
    if (!control) return;
    // FALSE only looks for a copy, while TRUE yields the reference that m_object keeps until
    // DetachControl. The new reference is taken before the old one is released, so that the same
    // copy does not drop to zero in between.
    if (!control->GetRuntimeRootObject(FALSE)) control->CreateRuntimeCopy();
    CRkObject* runtime = control->GetRuntimeRootObject(TRUE);
    if (m_object) m_object->Release();
    m_object = runtime;
}

void CRkOlePropPage::DetachControl() {
    OnDetach();
    if (m_object) {
        auto* owned = dynamic_cast<CRkControlObject*>(m_object);
        // When the copy no longer names a control, m_control cannot be relied on; clearing it
        // keeps the steps below from touching it.
        if (owned && !owned->GetControl()) m_control = nullptr;
        // Only the page and the control hold the copy: it goes with the page.
        const BOOL sole = owned && owned->GetControl() && m_object->GetRefCount() == 2;
        // The count was read before this release: 2 stands for the page and the control, and the
        // copy is then dropped below. At 3 there is another holder, and the copy stays.
        m_object->Release();
        m_object = nullptr;
        if (sole && m_control && m_control->GetRuntimeRootObject(FALSE)) m_control->DropRuntimeCopy();
    }
    ReleasePopupAnchor();
    m_control = nullptr;
}

void CRkOlePropPage::ReleasePopupAnchor() {
    if (m_control && m_control->GetPopupAnchor() == this) m_control->SetPopupAnchor(nullptr);
}

// Brings m_control and m_object in line with the selection. If the edited control is the same and
// the copy is held, nothing happens, which keeps unapplied edits. Without a window no copy is
// taken yet.
void CRkOlePropPage::SyncToEditedControl() {
    CRkOleControl* control = FindEditedControl();
    if (control != m_control) DetachControl();
    if (m_hWnd && control && !m_object) {
        AttachControl(control);
        PrepareControls();
        Invalidate(TRUE);
    }
}

// Attaching and setup run once per dialog window, as WM_DESTROY clears their flags, while
// OnAfterSetup runs on each call. The buttons are attached before SetupPage, which relies on the
// ids found then.
void CRkOlePropPage::PrepareControls() {
    const BOOL updating = SetUpdating(TRUE);
    if (!m_buttonsAttached) {
        m_buttonsAttached = TRUE;
        AttachStyleButtons(TRUE);
        AttachControls(TRUE);
    }
    if (!m_setUp) {
        m_setUp = TRUE;
        SetupPage();
        if (m_timer)
            m_timer->Set(reinterpret_cast<uintptr_t>(this), &CRkOlePropPage::VisibilityCheck, kVisibilityInterval,
                         reinterpret_cast<uintptr_t>(this), TRUE);
    }
    OnAfterSetup();
    // The old updating state comes back first, because SetModified does nothing while the page is
    // updating.
    SetUpdating(updating);
    SetModified(FALSE);
}

// Polls because a child window gets no WM_SHOWWINDOW when its parent is hidden, while
// IsWindowVisible takes the parents into account. Once OnHidden has let the copy go, m_object is
// null and the check does nothing.
void CRkOlePropPage::VisibilityCheck(uintptr_t, uintptr_t userValue) {
    auto* page = reinterpret_cast<CRkOlePropPage*>(userValue);
    if (page->m_hWnd && !page->IsWindowVisible() && page->m_object) page->OnHidden();
}

void CRkOlePropPage::OnHidden() {
    ReleasePopupAnchor();
    // What the user typed and has not applied stays, in the controls and in the control's copy, until
    // Apply or Cancel: a page hidden while another one is shown must not lose it.
    if (!IsModified()) DetachControl();
}

void CRkOlePropPage::AttachStyleButtons(BOOL attach) {
    BOOL probed = FALSE;
    // An id of 0 means not looked up yet, -1 that the dialog has no such button. Icons are sent
    // only on the pass that looked up the ids; WM_DESTROY sets them back to 0 for the next dialog.
    if (!m_exportId) {
        probed = TRUE;
        m_exportId = GetDlgItem(kExportButtonId) ? static_cast<int>(kExportButtonId) : -1;
        m_importId = GetDlgItem(kImportButtonId) ? static_cast<int>(kImportButtonId) : -1;
    }
    auto attachOne = [&](CRkPageButton& button, int id, UINT icon) {
        if (id < 0) return;
        if (!attach) {
            button.Detach();
            return;
        }
        if (!button.GetSafeHwnd()) button.Attach(GetDlgItem(id));
        if (probed) {
            HANDLE image = LoadImageA(module::Instance(), MAKEINTRESOURCEA(icon), IMAGE_ICON, 16, 16, LR_SHARED);
            button.SendMessage(BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(image));
        }
    };
    attachOne(m_exportButton, m_exportId, kExportIcon);
    attachOne(m_importButton, m_importId, kImportIcon);
}

void CRkOlePropPage::SetupPage() {
    // The sheet's frame gets its "?" button.
    if (HWND sheet = ::GetParent(::GetParent(m_hWnd)))
        SetWindowLongPtrA(sheet, GWL_EXSTYLE, GetWindowLongPtrA(sheet, GWL_EXSTYLE) | WS_EX_CONTEXTHELP);
    if (m_importId > 0) AddToolTip(&m_importButton, kImportTipId, kStrImportStyle);
    if (m_exportId > 0) AddToolTip(&m_exportButton, kExportTipId, kStrExportStyle);
}

// The first call makes this page the control's popup anchor and refreshes its controls; later
// calls, while it is still the anchor, ask the control to show its popup.
void CRkOlePropPage::SyncWithControl() {
    if (!m_control) return;
    if (m_control->GetPopupAnchor() != this) {
        m_control->SetPopupAnchor(this);
        const BOOL updating = SetUpdating(TRUE);
        OnBeforeSync();
        // Remembered because refreshing may change the flag, which is set again at the end.
        const BOOL modified = IsModified();
        SetUpdating(updating);
        RefreshControls();
        SetModified(modified || m_keepModified);
    } else {
        m_control->ShowPopup(this);
    }
}

// The sync comes first so that both directions work on the copy of the control now selected.
// Saving goes from the page to the copy and from there to the selected controls.
void CRkOlePropPage::DoDataExchange(CDataExchange* exchange) {
    SyncToEditedControl();
    if (exchange->m_bSaveAndValidate) {
        SaveToObject();
        ApplyToSelectedControls();
    } else {
        LoadControls();
    }
}

void CRkOlePropPage::LoadControls() {
    const BOOL updating = SetUpdating(TRUE);
    // LoadFromObject can raise this flag to keep the page marked as modified, so it is cleared
    // before the call and read after it.
    m_keepModified = FALSE;
    LoadFromObject();
    SetUpdating(updating);
    if (!m_keepModified) SetModified(FALSE);
}

void CRkOlePropPage::ApplyToSelectedControls() {
    if (!m_control || !m_object) return;
    ULONG count = 0;
    IDispatch** objects = GetObjectArray(&count);
    CRkObject* edited = m_object;
    edited->AddRef();  // the edited control's apply may replace what the page holds
    for (ULONG i = 0; i < count; ++i) {
        auto* control = dynamic_cast<CRkOleControl*>(ControlOfPageObject(objects[i]));
        // In a mixed selection only controls of the edited control's class, or of one derived from
        // it, take the copy.
        if (control && control->IsKindOf(m_control->GetRuntimeClass())) control->ApplyRuntimeToDesign(edited);
    }
    edited->Release();
}

void CRkOlePropPage::OnObjectsChanged() {
    COlePropertyPage::OnObjectsChanged();
    SyncToEditedControl();
}

// Finds the help text of an item by its position, scaled to a page of 375 by 185. On a page of 750
// by 370 the scale is 0.5: an item at 210, 66 is shifted by 20 pixels to 230, 86, which becomes
// 115, 43 and fits the first row if the context is 5103. Each coordinate may be off by up to 3.
UINT CRkOlePropPage::GetPopupTextId(HWND item, POINT* anchor) {
    RECT client;
    GetClientRect(&client);
    if (client.right <= 0 || client.bottom <= 0) return 0;
    const double sx = kNormalWidth / client.right, sy = kNormalHeight / client.bottom;
    RECT rect;
    ::GetWindowRect(item, &rect);
    // Taken while the rectangle is still in screen coordinates, before it is mapped to the page.
    anchor->x = (rect.left + rect.right) / 2;
    anchor->y = rect.bottom + 5;
    MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&rect), 2);
    OffsetRect(&rect, static_cast<int>(10 / sx), static_cast<int>(10 / sy));
    PROPPAGEINFO info{};
    info.cb = sizeof info;
    IPropertyPage* self = nullptr;
    DWORD context = 0;
    // The page asks for its help context through its own COM interface. The strings that come with
    // it belong to the caller and must be freed. On failure the context stays 0, which no row has.
    if (SUCCEEDED(ExternalQueryInterface(IID_IPropertyPage, reinterpret_cast<void**>(&self))) && self) {
        if (SUCCEEDED(self->GetPageInfo(&info))) {
            context = info.dwHelpContext;
            CoTaskMemFree(info.pszTitle);
            CoTaskMemFree(info.pszDocString);
            CoTaskMemFree(info.pszHelpFile);
        }
        self->Release();
    }
    const int x = static_cast<int>(rect.left * sx), y = static_cast<int>(rect.top * sy);
    for (const PopupText& text : kPopupTexts)
        if (text.context == context && std::abs(text.x - x) < kPopupTolerance && std::abs(text.y - y) < kPopupTolerance)
            return text.id;
    return 0;
}

void CRkOlePropPage::ShowPopupHelp() {
    POINT anchor{};
    const UINT id = m_helpTarget ? GetPopupTextId(m_helpTarget, &anchor) : 0;
    m_helpTarget = nullptr;
    if (!id) return;
    char modulePath[MAX_PATH] = {};
    GetModuleFileNameA(module::Instance(), modulePath, MAX_PATH);
    std::string path(modulePath);
    // Cuts off the file name and keeps the last backslash. Without one, npos + 1 wraps to 0 and
    // the whole path is erased.
    path.erase(path.find_last_of('\\') + 1);
    path += std::string(kHelpFile) + kPopupTextFile;
    HH_POPUP popup{};
    popup.cbStruct = sizeof popup;
    popup.idString = id;
    popup.pt = anchor;
    popup.clrForeground = popup.clrBackground = static_cast<COLORREF>(-1);
    popup.rcMargins = {-1, -1, -1, -1};
    if (HtmlHelpFunction entry = HtmlHelpEntry())
        entry(m_hWnd, path.c_str(), HH_DISPLAY_TEXT_POPUP, reinterpret_cast<DWORD_PTR>(&popup));
}

void CRkOlePropPage::OnPaint() {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(m_hWnd, &paint);
    // A page that gave up its copy takes it again here. PrepareControls has already cleared the
    // modified flag, so the values are loaded directly and not through LoadControls.
    if (!m_object) {
        CRkOleControl* control = FindEditedControl();
        if (control) {
            AttachControl(control);
            PrepareControls();
            const BOOL updating = SetUpdating(TRUE);
            LoadFromObject();
            SetUpdating(updating);
        }
    }
    OnPaintPage(dc);
    EndPaint(m_hWnd, &paint);
    SyncWithControl();
}

LRESULT CRkOlePropPage::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_HELP: {
            const auto* info = reinterpret_cast<const HELPINFO*>(lParam);
            // Help asked for a menu item has no window, so no popup is shown.
            m_helpTarget =
                info && info->iContextType == HELPINFO_WINDOW ? static_cast<HWND>(info->hItemHandle) : nullptr;
            ShowPopupHelp();
            return TRUE;
        }
        case WM_CONTEXTMENU: {
            // The menu choice arrives later as a WM_COMMAND, so the item is stored here for
            // ShowPopupHelp.
            m_helpTarget = reinterpret_cast<HWND>(wParam);
            if (m_helpTarget && m_helpTarget != m_hWnd) {
                if (HMENU menu = LoadMenuA(module::Instance(), MAKEINTRESOURCEA(kWhatsThisMenu))) {
                    // Signed: a monitor left of or above the primary one has negative coordinates.
                    TrackPopupMenu(GetSubMenu(menu, 0), 0, static_cast<short>(LOWORD(lParam)),
                                   static_cast<short>(HIWORD(lParam)), 0, m_hWnd, nullptr);
                    DestroyMenu(menu);
                }
            }
            return 0;
        }
        case WM_COMMAND:
            // A null lParam tells a menu choice from a control with the same id.
            if (LOWORD(wParam) == kWhatsThisCommand && !lParam) {
                ShowPopupHelp();
                return 0;
            }
            if (HIWORD(wParam) == BN_CLICKED && m_control && lParam) {
                const HWND from = reinterpret_cast<HWND>(lParam);
                if (m_exportId > 0 && from == m_exportButton.GetSafeHwnd()) {
                    m_control->ExportStyleDialog();
                    return 0;
                }
                if (m_importId > 0 && from == m_importButton.GetSafeHwnd()) {
                    m_control->ImportStyleDialog();
                    RefreshControls();
                    return 0;
                }
            }
            break;
        case WM_SHOWWINDOW:
            if (!wParam) {
                OnHidden();
            } else {
                HWND owner = ::GetParent(m_hWnd);
                if (owner && ::IsWindowVisible(owner)) {
                    // A page that let go of the control's copy when it was hidden had nothing unapplied:
                    // it shows the copy it takes now. One that kept its edits shows them still.
                    const BOOL fresh = !m_object;
                    // The sync can set m_object, so whether the page was without a copy is noted
                    // before it.
                    SyncToEditedControl();
                    if (fresh && m_object) LoadControls();
                    SyncWithControl();
                }
            }
            break;
        case WM_PAINT:
            OnPaint();
            return 0;
        case WM_DESTROY:
            if (m_buttonsAttached) {
                // The style buttons are detached before their ids are reset: with an id of 0,
                // AttachStyleButtons would search the dying dialog again.
                AttachControls(FALSE);
                AttachStyleButtons(FALSE);
                m_buttonsAttached = FALSE;
            }
            // A page made again by its frame prepares its new dialog afresh.
            m_setUp = FALSE;
            m_exportId = m_importId = 0;
            // The timer holds a raw pointer to the page, so it is stopped along with the window.
            if (m_timer) m_timer->Stop();
            ReleasePopupAnchor();
            DetachControl();
            break;
        default:
            break;
    }
    return CRkPropPage::WindowProc(message, wParam, lParam);
}
