/*
 * Holds the table behind the viewer's pop-up menu and builds that menu from it. A bit mask chooses
 * the entries: Build splits it by type and walks the table once for each type that has bits set,
 * making one submenu each. The lookups search the same table by bit or by command, so the menu,
 * the property page and the command handling agree on what an entry is. Build must come before the
 * Check methods, which mark entries in the current menu.
 */
#include "vision/viewer/menu_items.h"

#include <string>

#include "framework/errors/errors.h"

namespace {

constexpr RkTavoMenuItem kSeparator0{0, 0, -1, 0, 0};
// Table order is menu order, and the property page fills and walks its tree in the same order.
// Each bit in a type's mask needs an entry here, because Build counts the bits down to know
// whether more entries follow.
constexpr RkTavoMenuItem kItems[] = {
    {0, kToolNone, -1, 140, 32776},
    kSeparator0,
    {0, kToolSelection, 0, 164, 32787},
    {0, kToolPan, 9, 141, 32777},
    {0, kToolZoom, 8, 142, 32778},
    kSeparator0,
    {0, kToolPoint, 1, 143, 32779},
    {0, kToolLine, 2, 144, 32780},
    {0, kToolRect, 3, 145, 32781},
    {0, kToolOval, 4, 146, 32782},
    {0, kToolBrokenline, 10, 149, 32783},
    {0, kToolPolygon, 5, 147, 32784},
    {0, kToolFreeline, 11, 150, 32785},
    {0, kToolFreeregion, 6, 148, 32786},
    {0, kToolAnnulus, 7, 187, 32788},
    {0, kToolRotatedRect, 12, 188, 32789},
    kSeparator0,
    {0, kContextSensitiveToolsItem, -1, 281, 33000},
    {0, kZoomToFitItem, -1, 375, 33001},
    {1, 2048, -1, 152, 32770},
    {1, 4096, -1, 153, 32771},
    {1, 8192, -1, 154, 32772},
    {1, 16384, -1, 155, 32773},
    {1, 32768, -1, 156, 32774},
    {1, 65536, -1, 180, 32775},
    {2, 0x200000, -1, 283, 34000},
    {2, 0x400000, -1, 284, 34001},
    {2, 0x800000, -1, 285, 34002},
};
// Both arrays are indexed by an entry's type.
constexpr long kTypeMasks[3] = {kToolMask, kPaletteItemMask, kSettingsMask};
constexpr UINT kTypeTitles[3] = {151, 157, 282};
// Radio marks work on an unbroken range of commands, so a new tool or palette has to extend its
// range without a gap. Commands 33000 and 33001 lie outside and are therefore never taken for
// tools.
constexpr UINT kFirstToolCommand = 32776, kLastToolCommand = 32789;
constexpr UINT kFirstPaletteCommand = 32770, kLastPaletteCommand = 32775;

std::string LoadText(UINT id) { return LoadResString(id); }

}  // namespace

std::span<const RkTavoMenuItem> MenuItems() { return kItems; }

// Takes one whole bit: a combination such as 6 equals no entry and gives null. Separators are
// skipped, so bit 0 finds nothing either. The pointer stays valid because the table is constant.
const RkTavoMenuItem* FindMenuItemByBit(int type, unsigned long bit) {
    for (const RkTavoMenuItem& item : kItems)
        if (item.type == type && item.bit != 0 && item.bit == bit) return &item;
    return nullptr;
}

const RkTavoMenuItem* FindMenuItemByCommand(int type, UINT command) {
    for (const RkTavoMenuItem& item : kItems)
        if (item.type == type && item.bit != 0 && item.command == command) return &item;
    return nullptr;
}

const RkTavoMenuItem* FindToolByCommand(UINT command) {
    return command >= kFirstToolCommand && command <= kLastToolCommand ? FindMenuItemByCommand(0, command) : nullptr;
}

// Clearing the lowest set bit leaves zero only for a single bit: 32 & 31 is 0 and passes, 96 & 95
// is 64 and fails. 2048 is a single bit too, but a palette's, so the mask rejects it.
bool IsToolBit(long bit) {
    const auto value = static_cast<unsigned long>(bit);
    return value != 0 && (value & (value - 1)) == 0 && (value & kToolMask) != 0;
}

// kToolZoom gives 8. kToolNone has index -1 in the table and so gives 0, as does an unknown bit.
long ToolIndexOf(long bit) {
    const RkTavoMenuItem* item = FindMenuItemByBit(0, static_cast<unsigned long>(bit));
    return item && item->toolIndex >= 0 ? item->toolIndex : 0;
}

RkTavoMenu::RkTavoMenu() {
    Build(0);
    CheckTool(kToolPan);
    CheckPalette(2048);
}

// DestroyMenu also destroys attached submenus, which is why their handles are not kept.
RkTavoMenu::~RkTavoMenu() {
    if (m_menu) DestroyMenu(m_menu);
}

void RkTavoMenu::Build(long mask) {
    // An unchanged mask keeps the menu and its marks. Any other mask makes a fresh menu without
    // marks, so the Check methods must be called again afterwards.
    if (mask == m_mask) return;
    m_mask = mask;
    if (m_menu) DestroyMenu(m_menu);
    m_menu = CreatePopupMenu();
    for (int type = 0; type < 3; ++type) {
        // Holds the entries still to be added. For mask 10 (pan and point) the first separator is
        // dropped because nothing precedes it, pan leaves 8, the next separator is added because
        // point is to come, and point leaves 0 and ends the loop.
        unsigned long remaining = static_cast<unsigned long>(mask & kTypeMasks[type]);
        if (!remaining) continue;
        HMENU submenu = CreatePopupMenu();
        bool lastWasSeparator = false;
        int count = 0;
        for (const RkTavoMenuItem& item : kItems) {
            if (item.type != type) continue;
            if (item.bit == 0) {
                // No separator leads or ends a submenu, and no two follow each other.
                if (!lastWasSeparator && count > 0 && remaining) {
                    AppendMenuA(submenu, MF_SEPARATOR, 0, nullptr);
                    lastWasSeparator = true;
                }
                continue;
            }
            if (!(remaining & item.bit)) continue;
            AppendMenuA(submenu, MF_STRING, item.command, LoadText(item.stringId).c_str());
            ++count;
            remaining &= ~item.bit;
            lastWasSeparator = false;
            if (!remaining) break;
        }
        // From here the pop-up menu owns the submenu.
        AppendMenuA(m_menu, MF_POPUP, reinterpret_cast<UINT_PTR>(submenu), LoadText(kTypeTitles[type]).c_str());
    }
}

// Marking one tool clears the mark of the others in the range. A bit without an entry leaves the
// marks as they were.
void RkTavoMenu::CheckTool(long bit) {
    if (const RkTavoMenuItem* item = FindMenuItemByBit(0, static_cast<unsigned long>(bit)))
        CheckMenuRadioItem(m_menu, kFirstToolCommand, kLastToolCommand, item->command, MF_BYCOMMAND);
}

void RkTavoMenu::CheckPalette(long bit) {
    if (const RkTavoMenuItem* item = FindMenuItemByBit(1, static_cast<unsigned long>(bit)))
        CheckMenuRadioItem(m_menu, kFirstPaletteCommand, kLastPaletteCommand, item->command, MF_BYCOMMAND);
}

void RkTavoMenu::Check(UINT command, BOOL checked) {
    // Cleared as well as set: a tick follows the setting both ways.
    CheckMenuItem(m_menu, command, MF_BYCOMMAND | (checked ? MF_CHECKED : MF_UNCHECKED));
}

// The position is in screen coordinates. The chosen command reaches the window as WM_COMMAND, and
// an empty menu is not shown.
void RkTavoMenu::Track(HWND window, int x, int y) {
    if (m_mask != 0) TrackPopupMenu(m_menu, TPM_RIGHTBUTTON, x, y, 0, window, nullptr);
}
