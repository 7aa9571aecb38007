// The viewer's menu items: one table of the tools, palettes and settings that the pop-up menu, the
// Tool and MenuItems properties and the display window's commands share.
#pragma once

#include <span>

#include "platform/windows_headers.h"

enum RkTavoViewerTool : long {
    kToolNone = 1,
    kToolPan = 2,
    kToolZoom = 4,
    kToolPoint = 8,
    kToolLine = 16,
    kToolRect = 32,
    kToolOval = 64,
    kToolBrokenline = 128,
    kToolPolygon = 256,
    kToolFreeline = 512,
    kToolFreeregion = 1024,
    kToolSelection = 0x20000,
    kToolAnnulus = 0x40000,
    kToolRotatedRect = 0x80000,
};
constexpr long kContextSensitiveToolsItem = 0x100000;
constexpr long kZoomToFitItem = 0x2000000;
constexpr long kToolMask = 0x21E07FF, kPaletteItemMask = 0x1F800, kSettingsMask = 0xE00000;
constexpr long kAllMenuItems = kToolMask | kPaletteItemMask | kSettingsMask;
constexpr UINT kStrInvalidTool = 158;
constexpr UINT kCommandContextTools = 33000, kCommandZoomToFit = 33001, kCommandScrollbars = 34000,
               kCommandImageInfo = 34001, kCommandToolInfo = 34002;

struct RkTavoMenuItem {
    int type;           // 0 tools and tool options, 1 palettes, 2 settings
    unsigned long bit;  // 0 for a separator
    long toolIndex;     // the display window's tool, -1 for none
    UINT stringId;
    UINT command;
};

std::span<const RkTavoMenuItem> MenuItems();
// The item of a type with that bit or command, or null.
const RkTavoMenuItem* FindMenuItemByBit(int type, unsigned long bit);
const RkTavoMenuItem* FindMenuItemByCommand(int type, UINT command);
// The tool that a menu command chooses, or null: Context Sensitive Tools and Zoom to Fit are items of
// the tools' submenu but choose no tool.
const RkTavoMenuItem* FindToolByCommand(UINT command);
// Exactly one bit of the tool mask.
bool IsToolBit(long bit);
// The display window's tool of a tool bit; the selection tool for a bit without one.
long ToolIndexOf(long bit);

// The viewer's pop-up menu, built from the table for a MenuItems mask.
class RkTavoMenu {
  public:
    RkTavoMenu();
    ~RkTavoMenu();
    RkTavoMenu(const RkTavoMenu&) = delete;
    RkTavoMenu& operator=(const RkTavoMenu&) = delete;
    void Build(long mask);
    void CheckTool(long bit);
    void CheckPalette(long bit);
    void Check(UINT command, BOOL checked);
    void Track(HWND window, int x, int y);
    HMENU Handle() const { return m_menu; }

  private:
    HMENU m_menu = nullptr;
    long m_mask = -1;
};
