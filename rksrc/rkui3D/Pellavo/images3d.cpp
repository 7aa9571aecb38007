#include "rksrc/rkui3D/Pellavo/images3d.h"

#include <array>

#include "framework/objects/control_object.h"
#include "platform/control/ole_control.h"
#include "rksrc/rkui3D/Pellavo/render.h"
#include "rksrc/rkuicore/dc_drawable.h"

namespace pellavo {

namespace {

using rkui::BuiltinImageEntry;
using rkui::kBuiltinDraw;
using rkui::kBuiltinHitTest;

constexpr unsigned long kBoxShadowStyle = 0x850027;
constexpr COLORREF kBoxFrameGrey = 0x434343;

COLORREF SystemResolved(OLE_COLOR color) {
    return (color >> 24) == 0x80 ? GetSysColor(static_cast<int>(color & 0xFFFFFF)) : color;
}

// The drawable whose mapping a hit test uses, with a reference for the caller.
CDrawable* MappingDrawable() {
    if (CDCDrawable* active = CDrawableThreadState::Get().Active()) {
        active->AddRef();
        return active;
    }
    if (auto* control = dynamic_cast<COleControl*>(CRkControlObject::GetCreatingControl()))
        if (HWND window = control->GetSafeHwnd())
            return CDrawableThreadState::Get().GetForWindow(window, TRUE, nullptr);
    return nullptr;
}

int Builtin3DHandler(CDrawable* d, int op, RECT* rect, OLE_COLOR c, OLE_COLOR f, int x, int y, unsigned long style) {
    c = SystemResolved(c);
    f = SystemResolved(f);
    if (op == kBuiltinDraw) {
        Draw3DBuiltin(d, rect, c, f, style);
        return 0;
    }
    return op == kBuiltinHitTest ? HitTest3DBuiltin(rect, c, f, style, POINT{x, y}) : 0;
}

// A box in a dark grey frame, with a translucent shadow when the style asks for one.
int FramedBoxHandler(CDrawable* d, int op, RECT* rect, OLE_COLOR c, OLE_COLOR f, int, int, unsigned long style) {
    if (op != kBuiltinDraw) return 0;
    c = SystemResolved(c);
    f = SystemResolved(f);
    const bool shadow = (style & kColorShadow) != 0;
    const bool offscreen = !d->IsDirectDevice() && shadow;
    if (offscreen) d->BeginOffscreen(*rect);
    d->SetPenColor(kBoxFrameGrey, 0);
    d->FrameRect(*rect);
    RECT box = *rect;
    InflateRect(&box, -1, -1);
    Draw3DBuiltin(d, &box, c, f, style & ~kColorShadow);
    if (shadow) Draw3DBuiltin(d, rect, c, f, kBoxShadowStyle);
    if (offscreen) d->EndOffscreen();
    return 0;
}

// A slide in its frame.
int SlideFrameHandler(CDrawable* d, int op, RECT* rect, OLE_COLOR c, OLE_COLOR f, int x, int y, unsigned long) {
    if (op == kBuiltinHitTest) return PtInRect(rect, POINT{x, y});
    if (op != kBuiltinDraw) return 0;
    rkui::DrawBuiltinImage(554, d, rect, &c, &c, 0, 0);
    RECT inner = *rect;
    InflateRect(&inner, -4, -4);
    rkui::DrawBuiltinImage(448, d, &inner, &f, &f, 0, 0);
    return 0;
}

// A slider track with its two end caps.
int SliderTrackHandler(CDrawable* d, int op, RECT* rect, OLE_COLOR c, OLE_COLOR f, int x, int y, unsigned long) {
    const RECT r = *rect;
    const RECT bottomCap{r.left + 2, r.bottom - 7, r.right - 2, r.bottom - 2};
    const RECT topCap{r.left + 2, r.top + 2, r.right - 2, r.top + 7};
    const RECT middle{r.left + 2, r.top + 7, r.right - 2, r.bottom - 7};
    if (op == kBuiltinDraw) {
        rkui::DrawBuiltinImage(555, d, &r, &c, &c, 0, 0);
        rkui::DrawBuiltinImage(446, d, &bottomCap, &f, &f, 0, 0);
        rkui::DrawBuiltinImage(447, d, &topCap, &f, &f, 0, 0);
        rkui::DrawBuiltinImage(448, d, &middle, &f, &f, 0, 0);
        return 0;
    }
    if (op != kBuiltinHitTest) return 0;
    const POINT p{x, y};
    const RECT band{r.left, r.top + 5, r.right, r.bottom - 5};
    if (PtInRect(&band, p)) return 1;
    const std::pair<RECT, unsigned long> parts[] = {{bottomCap, 0x4001A}, {topCap, 0x4201A}, {r, 0x48019}};
    for (const auto& [area, partStyle] : parts)
        if (const int hit = HitTest3DBuiltin(&area, 0, 0, partStyle, p)) return hit;
    return 0;
}

// An anti-aliased line from the top-left to the bottom-right corner; hit along the same diagonal.
int SmoothLineHandler(CDrawable* d, int op, RECT* rect, OLE_COLOR c, OLE_COLOR f, int x, int y, unsigned long) {
    if (op != kBuiltinDraw) return rkui::DiagonalImageProc(d, op, rect, c, f, x, y, rkui::kBioLeft);
    if (c == rkui::kNoColor) return 0;
    d->SetPenColor(c, c);
    RECT mapped = *rect;
    d->LPtoDP(&mapped);
    const POINT points[2] = {{mapped.left, mapped.top}, {mapped.right, mapped.bottom}};
    RECT bounds{std::min(mapped.left, mapped.right), std::min(mapped.top, mapped.bottom),
                std::max(mapped.left, mapped.right), std::max(mapped.top, mapped.bottom)};
    bounds.left -= 1, bounds.top -= 1, bounds.right += 2, bounds.bottom += 2;
    DrawSmoothPolyline(d, points, 1, bounds);
    return 0;
}

struct Row {
    int id;
    rkui::BuiltinImageProc handler;
    unsigned long style;
};

constexpr Row kRows[] = {
    {404, Builtin3DHandler, 0x090000},  {405, Builtin3DHandler, 0x090001},   {406, Builtin3DHandler, 0x210003},
    {407, Builtin3DHandler, 0x490004},  {408, Builtin3DHandler, 0x088005},   {411, Builtin3DHandler, 0x088002},
    {412, SlideFrameHandler, 0x048007}, {413, Builtin3DHandler, 0x000009},   {414, Builtin3DHandler, 0x002009},
    {415, Builtin3DHandler, 0x00000A},  {416, Builtin3DHandler, 0x00200A},   {417, Builtin3DHandler, 0x01400A},
    {418, Builtin3DHandler, 0x01600A},  {420, Builtin3DHandler, 0x04000C},   {421, Builtin3DHandler, 0x04000D},
    {422, Builtin3DHandler, 0x00000E},  {423, Builtin3DHandler, 0x00200E},   {424, Builtin3DHandler, 0x00800F},
    {425, Builtin3DHandler, 0x008010},  {426, Builtin3DHandler, 0x000011},   {427, Builtin3DHandler, 0x088012},
    {428, Builtin3DHandler, 0x040008},  {429, Builtin3DHandler, 0x009010},   {430, Builtin3DHandler, 0x00A010},
    {431, Builtin3DHandler, 0x00B010},  {432, FramedBoxHandler, 0x04001D},   {433, FramedBoxHandler, 0x04401D},
    {435, Builtin3DHandler, 0x490013},  {436, Builtin3DHandler, 0x490014},   {437, Builtin3DHandler, 0x080015},
    {438, Builtin3DHandler, 0x088016},  {439, Builtin3DHandler, 0x080017},   {440, Builtin3DHandler, 0x082015},
    {441, Builtin3DHandler, 0x000018},  {442, Builtin3DHandler, 0x094013},   {443, Builtin3DHandler, 0x094014},
    {444, Builtin3DHandler, 0x094004},  {445, SliderTrackHandler, 0x048019}, {446, Builtin3DHandler, 0x04001A},
    {447, Builtin3DHandler, 0x04201A},  {448, Builtin3DHandler, 0x04001B},   {449, Builtin3DHandler, 0x04001C},
    {450, Builtin3DHandler, 0x04001D},  {451, Builtin3DHandler, 0x04801E},   {452, Builtin3DHandler, 0x00001F},
    {453, Builtin3DHandler, 0x04101A},  {454, Builtin3DHandler, 0x04301A},   {455, Builtin3DHandler, 0x00301F},
    {456, Builtin3DHandler, 0x00100A},  {457, Builtin3DHandler, 0x00300A},   {458, Builtin3DHandler, 0x01500A},
    {459, Builtin3DHandler, 0x01700A},  {460, Builtin3DHandler, 0x040020},   {461, Builtin3DHandler, 0x041020},
    {462, Builtin3DHandler, 0x04100D},  {463, Builtin3DHandler, 0x04000D},   {464, Builtin3DHandler, 0x040021},
    {465, Builtin3DHandler, 0x001021},  {466, Builtin3DHandler, 0x042021},   {467, Builtin3DHandler, 0x003021},
    {468, Builtin3DHandler, 0x040022},  {469, Builtin3DHandler, 0x001022},   {470, Builtin3DHandler, 0x042022},
    {471, Builtin3DHandler, 0x003022},  {472, Builtin3DHandler, 0x000023},   {473, Builtin3DHandler, 0x001023},
    {474, Builtin3DHandler, 0x002023},  {475, Builtin3DHandler, 0x003023},   {511, Builtin3DHandler, 0x850027},
    {530, Builtin3DHandler, 0x000028},  {531, Builtin3DHandler, 0x014028},   {534, Builtin3DHandler, 0x040029},
    {535, FramedBoxHandler, 0x042021},  {536, FramedBoxHandler, 0x046021},   {542, SmoothLineHandler, 0x000000},
    {545, Builtin3DHandler, 0x491013},  {546, Builtin3DHandler, 0x491014},   {547, Builtin3DHandler, 0x089005},
    {548, Builtin3DHandler, 0x095013},  {549, Builtin3DHandler, 0x095014},   {550, Builtin3DHandler, 0x083015},
    {551, Builtin3DHandler, 0x089016},  {552, Builtin3DHandler, 0x081017},   {553, Builtin3DHandler, 0x081015},
    {554, Builtin3DHandler, 0x048007},  {555, Builtin3DHandler, 0x048019},   {556, Builtin3DHandler, 0x00302C},
    {557, Builtin3DHandler, 0x00002C},  {558, Builtin3DHandler, 0x00102C},   {559, Builtin3DHandler, 0x00202C},
    {560, Builtin3DHandler, 0x00302B},  {561, Builtin3DHandler, 0x00002B},   {562, Builtin3DHandler, 0x00102B},
    {563, Builtin3DHandler, 0x00202B},  {564, Builtin3DHandler, 0x00002A},
};

std::array<BuiltinImageEntry, kRender3DImageCount> MakeTable() {
    std::array<BuiltinImageEntry, kRender3DImageCount> table{};
    for (const Row& row : kRows) table[row.id - rkui::kFirst3DImage] = {row.handler, row.style};
    return table;
}

// The images are in the table before anything can draw.
const BOOL kInstalledAtLoad = InstallRender3DImages();

}  // namespace

std::span<const BuiltinImageEntry> Render3DImageTable() {
    static const std::array<BuiltinImageEntry, kRender3DImageCount> table = MakeTable();
    return table;
}

BOOL InstallRender3DImages() {
    rkui::InstallBuiltinImages(rkui::kFirst3DImage, Render3DImageTable());
    return TRUE;
}

int Draw3DBuiltin(CDrawable* drawable, const RECT* rect, OLE_COLOR color, OLE_COLOR fill, unsigned long style) {
    if (!drawable) return 0;
    const bool offscreen = !drawable->IsDirectDevice();
    if (offscreen && rect) drawable->BeginOffscreen(*rect);
    Render3DRequest request;
    BuildRender3DRequest(drawable, rect, color, fill, style, &request);
    const int result = Render3DImage(drawable, request);
    if (offscreen && rect) drawable->EndOffscreen();
    return result;
}

int HitTest3DBuiltin(const RECT* rect, OLE_COLOR color, OLE_COLOR fill, unsigned long style, POINT point) {
    CDrawable* drawable = MappingDrawable();
    if (!drawable) return 0;
    Render3DRequest request;
    BuildRender3DRequest(drawable, rect, color, fill, style, &request);
    drawable->LPtoDP(&point);
    request.hitPoint = point;
    const int result = Render3DImage(nullptr, request);
    drawable->Release();
    return result;
}

}  // namespace pellavo
