// The viewer's menu page: every entry of the pop-up menu in a tree of its three categories, with which
// the user chooses the entries the menu offers, the default tool, the default palette and the toolbar.
#include "framework/automation/variant.h"
#include "platform/automation/module_state.h"
#include "vision/viewer/pages/viewer_pages.h"
#include "vision/viewer/viewer.h"

RK_IMPLEMENT_CLASS(CTavoViewerMenuPropPage, CRkOlePropPage, "CTavoViewerMenuPropPage")

namespace {
enum : UINT {
    kTreeId = 265,
    kShowItemId = 269,
    kShowToolbarId = 270,
    kSetDefaultId = 271,
    kGroupId = 272,
    kMenuDialog = 105,
    kMenuCaption = 182,
    kMenuDescription = 181,
    kTreeBitmap = 209,
    kStrMakeDefault = 183,
};
constexpr DWORD kMenuHelp = 5107;
constexpr int kTreeImageWidth = 14;

const COlePropertyPageFactory s_menuFactory(kViewerMenuPageClsid, RuntimeClassOf<CTavoViewerMenuPropPage>(),
                                            "RkTavoControlsLib.TavoViewerMenuPropPage.1", kMenuDescription);
}  // namespace

using Page = CTavoViewerMenuPropPage;

// Each row holds the entry type, title string, page member with the default, text of the default
// button, mask of all entries, and entries that cannot be the default. For the settings that last
// mask covers the whole category, so none of them can be made the default.
const Page::Category Page::kCategories[3] = {
    {0, 151, &Page::m_defaultTool, 184, kToolMask, kContextSensitiveToolsItem},
    {1, 157, &Page::m_defaultPalette, 185, kPaletteItemMask, 0},
    {2, 282, &Page::m_settingsDefault, 183, kSettingsMask, kSettingsMask},
};

// One walk over the categories and their entries, in tree order, moving along the tree's nodes as it
// goes (the tree was filled by the same walk). Any step that answers TRUE ends the walk.
class CTavoViewerMenuPropPage::Walker {
  public:
    // The selection is read once at the start. While the tree is still empty both handles are
    // null, and the steps below accept that.
    explicit Walker(Page* page) : m_page(page) {
        m_selected = page->m_tree.GetSelectedItem();
        m_categoryNode = page->m_tree.GetRootItem();
    }
    virtual ~Walker() = default;
    // The derived classes supply the steps. TRUE from any of them ends the whole walk, later
    // categories included, so a class that has found the selected node stops there.
    void Walk() {
        for (const Category& category : kCategories) {
            if (BeginCategory(category)) return;
            for (const RkTavoMenuItem& item : MenuItems()) {
                if (item.type != category.type) continue;
                if (Visit(item)) return;
            }
            if (EndCategory()) return;
        }
    }

  protected:
    // Node and table entry must advance together. A separator returns before the move, since
    // stepping past a node for it would pair every later entry of the category with the wrong
    // node.
    virtual BOOL Visit(const RkTavoMenuItem& item) {
        if (!item.bit) return FALSE;  // separators have no node
        const BOOL stop = VisitItem(item);
        m_node = m_node ? m_page->m_tree.GetNextItem(m_node, TVGN_NEXT) : nullptr;
        return stop;
    }
    virtual BOOL VisitItem(const RkTavoMenuItem& item) = 0;
    // Overrides that need the nodes call this first; it sets the category that DefaultOf reads and
    // moves to the category's first child.
    virtual BOOL BeginCategory(const Category& category) {
        m_category = &category;
        m_node = m_categoryNode ? m_page->m_tree.GetNextItem(m_categoryNode, TVGN_CHILD) : nullptr;
        return FALSE;
    }
    virtual BOOL EndCategory() {
        m_categoryNode = m_categoryNode ? m_page->m_tree.GetNextItem(m_categoryNode, TVGN_NEXT) : nullptr;
        return FALSE;
    }
    // A reference to the page's own member, so assigning through it changes the default tool or
    // palette of the page.
    long& DefaultOf() const { return m_page->*(m_category->defaultMember); }

    Page* m_page;
    const Category* m_category = nullptr;
    HTREEITEM m_categoryNode = nullptr;
    HTREEITEM m_node = nullptr;
    HTREEITEM m_selected = nullptr;
};

// Fills an empty tree. It creates the nodes instead of following them, so it replaces the steps
// that move along existing ones. Adding each node last keeps the tree in table order, which the
// other walkers rely on.
class CTavoViewerMenuPropPage::TreeItemInsertor : public Walker {
  public:
    explicit TreeItemInsertor(Page* page) : Walker(page) {}

  protected:
    BOOL BeginCategory(const Category& category) override {
        m_category = &category;
        CVariantHolder title(module::LoadResString(category.title));
        m_categoryNode = m_page->m_tree.InsertItem(title, 0, TVI_ROOT, TVI_LAST);
        return FALSE;
    }
    BOOL Visit(const RkTavoMenuItem& item) override { return item.bit ? VisitItem(item) : FALSE; }
    BOOL VisitItem(const RkTavoMenuItem& item) override {
        CVariantHolder text(module::LoadResString(item.stringId));
        m_page->m_tree.InsertItem(text, static_cast<LPARAM>(item.bit), m_categoryNode, TVI_LAST);
        return FALSE;
    }
    BOOL EndCategory() override {
        m_page->m_tree.Expand(m_categoryNode, TVE_EXPAND);
        return FALSE;
    }
};

// Brings the tree's images and the buttons into line with the page's members. It changes none of
// those members, so it can run after any change.
class CTavoViewerMenuPropPage::ControlsRefresher : public Walker {
  public:
    explicit ControlsRefresher(Page* page) : Walker(page) {}

  protected:
    void SetImage(HTREEITEM node, int image, BOOL bold) {
        TVITEMA record{};
        record.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_STATE;
        record.hItem = node;
        record.iImage = record.iSelectedImage = image;
        record.stateMask = TVIS_BOLD;
        record.state = bold ? TVIS_BOLD : 0;
        m_page->m_tree.SetItem(&record);
    }
    BOOL BeginCategory(const Category& category) override {
        Walker::BeginCategory(category);
        // No node means the tree is not filled yet, and there is nothing to refresh.
        if (!m_categoryNode) return TRUE;
        // A category counts as shown as soon as one of its entries is.
        const int image = (m_page->m_menuMask & category.mask) ? 1 : 0;
        SetImage(m_categoryNode, image, FALSE);
        if (m_categoryNode == m_selected) {
            SetCheck(m_page->m_showItem, image == 1);
            m_page->m_group.SetWindowText(m_page->m_tree.GetItemText(m_categoryNode));
        }
        return FALSE;
    }
    BOOL VisitItem(const RkTavoMenuItem& item) override {
        if (!m_node) return TRUE;
        const long bit = static_cast<long>(item.bit);
        const BOOL shown = (m_page->m_menuMask & bit) != 0;
        const BOOL isDefault = (DefaultOf() & bit) != 0;
        // The image number adds 1 for an entry in the menu and 2 for the default: 0 is hidden, 1
        // shown, 2 a hidden default, 3 a shown default. The default is bold as well.
        SetImage(m_node, (shown ? 1 : 0) + (isDefault ? 2 : 0), isDefault);
        if (m_node == m_selected) {
            SetCheck(m_page->m_showItem, shown);
            // Entries that cannot be the default get the neutral button text and a disabled
            // button.
            const BOOL fixed = (bit & m_category->notDefault) != 0;
            m_page->m_setDefault.SetWindowText(module::LoadResString(fixed ? kStrMakeDefault : m_category->buttonText));
            m_page->m_setDefault.EnableWindow(!fixed);
            m_page->m_group.SetWindowText(m_page->m_tree.GetItemText(m_node));
        }
        return FALSE;
    }
};

// Makes the selected entry its category's default. With a category node selected no entry matches
// and nothing changes.
class CTavoViewerMenuPropPage::ButtonSet : public Walker {
  public:
    explicit ButtonSet(Page* page) : Walker(page) {}

  protected:
    BOOL VisitItem(const RkTavoMenuItem& item) override {
        if (!m_node || m_node != m_selected) return FALSE;
        // Assigned, not added, so a category has one default at a time.
        DefaultOf() = static_cast<long>(item.bit);
        return TRUE;
    }
};

// Switches the selected entry, or the whole selected category, on or off in the page's mask; the
// bits of other categories stay as they are.
class CTavoViewerMenuPropPage::ShowItemButton : public Walker {
  public:
    explicit ShowItemButton(Page* page) : Walker(page) {}

  protected:
    BOOL BeginCategory(const Category& category) override {
        Walker::BeginCategory(category);
        if (!m_categoryNode || m_categoryNode != m_selected) return FALSE;
        long& mask = m_page->m_menuMask;
        // If any entry is on, all go off; otherwise all go on. With only 0x800 of the palettes
        // shown, the first click clears it and the second sets 0x1F800.
        mask = (mask & category.mask) ? (mask & ~category.mask) : (mask | category.mask);
        return TRUE;
    }
    BOOL VisitItem(const RkTavoMenuItem& item) override {
        if (!m_node || m_node != m_selected) return FALSE;
        m_page->m_menuMask ^= static_cast<long>(item.bit);
        return TRUE;
    }
};

CTavoViewerMenuPropPage::CTavoViewerMenuPropPage() : CTavoViewerPageBase(kMenuDialog, kMenuCaption) {
    SetHelpTopic(kMenuHelp);
}

CTavoViewerMenuPropPage::~CTavoViewerMenuPropPage() {
    // A tree view does not destroy the image list it is given, so the page has to.
    if (m_images) ImageList_Destroy(m_images);
}

void CTavoViewerMenuPropPage::AttachControls(BOOL attach) {
    AttachDialogControls(this, attach,
                         {{&m_tree, kTreeId},
                          {&m_setDefault, kSetDefaultId},
                          {&m_showItem, kShowItemId},
                          {&m_showToolbar, kShowToolbarId},
                          {&m_group, kGroupId}});
}

void CTavoViewerMenuPropPage::SetupPage() {
    CTavoViewerPageBase::SetupPage();
    // Loaded once and kept, so setting up the page again makes no second list.
    if (!m_images)
        m_images = ImageList_LoadImageA(module::Instance(), MAKEINTRESOURCEA(kTreeBitmap), kTreeImageWidth, 1, CLR_NONE,
                                        IMAGE_BITMAP, 0);
    m_tree.SendMessage(TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(m_images));
    m_tree.DeleteAllItems();
    // Expanding a category sends the notification that WindowProc otherwise refuses; without this
    // flag the categories would stay closed.
    m_filling = TRUE;
    TreeItemInsertor(this).Walk();
    m_filling = FALSE;
    // TVGN_FIRSTVISIBLE scrolls the root to the top, as filling may have scrolled the tree; it
    // does not select the node.
    m_tree.SelectItem(m_tree.GetRootItem(), TVGN_FIRSTVISIBLE);
}

// Copies the viewer's state into the members that the walkers work on. A palette default of 0
// matches no entry, so without a palette none is bold, and the same holds for the settings.
void CTavoViewerMenuPropPage::LoadFromObject() {
    CRkTavoViewer* viewer = Viewer();
    if (!viewer) return;
    m_defaultTool = viewer->Window().GetTool();
    m_menuMask = viewer->GetMenuItems();
    m_defaultPalette = viewer->Palette() ? viewer->Palette()->GetPaletteType() : 0;
    m_settingsDefault = 0;
    SetCheck(m_showToolbar, viewer->Window().GetShowToolbar());
    RefreshControls();
}

void CTavoViewerMenuPropPage::UpdateControls() {
    if (!m_tree.GetSafeHwnd()) return;
    // Reset first, because the walk sets the buttons only for the selected node. With a category
    // selected, the default button keeps this disabled state.
    m_showItem.SetCheck(BST_UNCHECKED);
    m_setDefault.SetWindowText(module::LoadResString(kStrMakeDefault));
    m_setDefault.EnableWindow(FALSE);
    ControlsRefresher(this).Walk();
    m_tree.Invalidate(TRUE);
}

// Writes only the palette type. The menu mask, the tool and the toolbar have already gone to the
// viewer when their buttons were clicked.
void CTavoViewerMenuPropPage::SaveToObject() {
    CRkTavoViewer* viewer = Viewer();
    if (!viewer || !viewer->Palette()) return;
    viewer->Palette()->SetPaletteType(m_defaultPalette);
}

void CTavoViewerMenuPropPage::OnShowItem() {
    // The walk comes first, since the viewer is handed the mask it has just changed.
    ShowItemButton(this).Walk();
    Steps steps;
    if (CRkTavoViewer* viewer = Viewer()) steps([&] { viewer->SetMenuItems(m_menuMask); });
    SetModified(TRUE);
    RefreshControls();
    steps.Finish();
}

// The tool takes effect at once, while a new palette default waits in m_defaultPalette for
// SaveToObject. When a palette was chosen, the viewer is given the page's existing tool.
void CTavoViewerMenuPropPage::OnSetDefault() {
    ButtonSet(this).Walk();
    Steps steps;
    if (CRkTavoViewer* viewer = Viewer()) steps([&] { viewer->SetTool(m_defaultTool); });
    RefreshControls();
    steps.Finish();
}

BOOL CTavoViewerMenuPropPage::OnCommand(WPARAM wParam, LPARAM lParam) {
    // Messages that arrive while the page itself is updating, and those other than clicks, are
    // left to the base class.
    if (IsUpdating() || HIWORD(wParam) != BN_CLICKED) return CTavoViewerPageBase::OnCommand(wParam, lParam);
    switch (LOWORD(wParam)) {
        case kShowItemId:
            OnShowItem();
            return TRUE;
        case kSetDefaultId:
            OnSetDefault();
            return TRUE;
        case kShowToolbarId:
            if (CRkTavoViewer* viewer = Viewer()) viewer->Window().SetShowToolbar(IsChecked(m_showToolbar));
            return TRUE;
        default:
            return CTavoViewerPageBase::OnCommand(wParam, lParam);
    }
}

LRESULT CTavoViewerMenuPropPage::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NOTIFY && lParam) {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header->idFrom == kTreeId) {
            switch (header->code) {
                // Both the ANSI and the wide code are handled, as either may arrive. The buttons
                // describe the selected node and must follow it.
                case TVN_SELCHANGEDA:
                case TVN_SELCHANGEDW:
                    RefreshControls();
                    return 0;
                // A double-click does what the show button does.
                case NM_DBLCLK:
                    OnShowItem();
                    return 0;
                case TVN_ITEMEXPANDINGA:
                case TVN_ITEMEXPANDINGW:
                    return m_filling ? 0 : 1;  // the categories open once and stay open
                default:
                    break;
            }
        }
    }
    return CTavoViewerPageBase::WindowProc(message, wParam, lParam);
}
