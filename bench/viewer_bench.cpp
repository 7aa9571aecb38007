// The viewer's display window: repainting a 640 x 480 view after a pan costs about the same whatever
// the size of the image behind it, since only the visible part is sampled.
#include <windows.h>

#include <string>

#include "bench/bench.h"
#include "hvvision/types.h"

namespace {

constexpr int kViewWidth = 640, kViewHeight = 480;

// One display window of the library showing a side x side grey image, and a memory context of the
// view's size to render into.
struct View {
    using CreateImage = TavoImage*(HV_CALL*)(int32_t, int32_t);
    using SetSize = int32_t(HV_CALL*)(TavoImage*, int32_t, int32_t);
    using CreateWindow = void*(HV_CALL*)(void*);
    using SetImage = int32_t(HV_CALL*)(void*, const TavoImage*);
    using SetOrigin = int32_t(HV_CALL*)(void*, int32_t*);
    using Render = int32_t(HV_CALL*)(void*, void*, void*, void*);

    explicit View(int side) : library(LoadLibraryA("hvvision.dll")) {
        auto createImage = reinterpret_cast<CreateImage>(GetProcAddress(library, "tavoCreateImage"));
        auto setSize = reinterpret_cast<SetSize>(GetProcAddress(library, "tavoSetImageSize"));
        auto createWindow = reinterpret_cast<CreateWindow>(GetProcAddress(library, "tavoPrivCreateDisplayWindow"));
        auto setImage = reinterpret_cast<SetImage>(GetProcAddress(library, "tavoPrivSetDisplayImage"));
        setOrigin = reinterpret_cast<SetOrigin>(GetProcAddress(library, "tavoPrivSetOrigin"));
        render = reinterpret_cast<Render>(GetProcAddress(library, "tavoPrivRenderDisplayWindow"));
        image = createImage(0, 0);
        setSize(image, side, side);
        window = static_cast<HWND>(createWindow(nullptr));
        SetWindowPos(window, nullptr, 0, 0, kViewWidth, kViewHeight, SWP_NOZORDER | SWP_NOACTIVATE);
        setImage(window, image);
        HDC screen = GetDC(nullptr);
        memory = CreateCompatibleDC(screen);
        bitmap = CreateCompatibleBitmap(screen, kViewWidth, kViewHeight);
        SelectObject(memory, bitmap);
        ReleaseDC(nullptr, screen);
    }
    // Pans by a few pixels and draws the view afresh, count times; the number of renders that worked.
    long PanAndRepaint(long count) {
        long done = 0;
        for (long i = 0; i < count; ++i) {
            int32_t origin[2] = {static_cast<int32_t>(100 + i % 7), static_cast<int32_t>(80 + i % 5)};
            setOrigin(window, origin);
            done += render(window, memory, memory, nullptr) ? 1 : 0;
        }
        return done;
    }

    HMODULE library;
    SetOrigin setOrigin;
    Render render;
    TavoImage* image = nullptr;
    HWND window = nullptr;
    HDC memory = nullptr;
    HBITMAP bitmap = nullptr;
};

View& Large() {
    static View view(4096);
    return view;
}
View& Small() {
    static View view(1024);
    return view;
}
long g_renders = 0, g_asked = 0;

const bench::Registration kRepaint({
    .name = "viewer repaint of a 640 x 480 view after a pan, 4096 x 4096 against 1024 x 1024",
    .target = 1.5,
    .ours =
        [](long count) {
            g_asked += count;
            g_renders += Large().PanAndRepaint(count);
        },
    .reference = [](long count) { Small().PanAndRepaint(count); },
    .count = 20,
    .check =
        [] {
            return g_renders == g_asked ? std::to_string(g_renders) + " renders"
                                        : "FAILED: " + std::to_string(g_asked - g_renders) + " renders refused";
        },
});

}  // namespace
