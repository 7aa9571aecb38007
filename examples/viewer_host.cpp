// A small program that hosts the image viewer in a window of its own, through the system's control
// hosting window (AtlAxWin of atl.dll), and shows a picture with a palette, two regions and an overlay,
// with the viewer's toolbar and status panel.
//
//   viewer_host                  shows the window until it is closed
//   viewer_host picture.bmp      shows it, writes what the window shows to picture.bmp and ends (with
//                                a rectangle being drawn, so that the status panel tells of it)
#include <windows.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// A call by member name: a method or property get (kind DISPATCH_METHOD | DISPATCH_PROPERTYGET) or a put.
VARIANT Invoke(IDispatch* object, const wchar_t* name, WORD kind, std::vector<VARIANT> arguments = {}) {
    DISPID dispid = 0;
    LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
    VARIANT result;
    VariantInit(&result);
    if (FAILED(object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &dispid))) {
        std::fwprintf(stderr, L"no member %ls\n", name);
        return result;
    }
    std::vector<VARIANT> reversed(arguments.rbegin(), arguments.rend());  // IDispatch takes them last first
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS params{reversed.data(), kind == DISPATCH_PROPERTYPUT ? &named : nullptr,
                      static_cast<UINT>(reversed.size()), kind == DISPATCH_PROPERTYPUT ? 1u : 0u};
    EXCEPINFO error{};
    if (FAILED(object->Invoke(dispid, IID_NULL, LOCALE_USER_DEFAULT, kind, &params, &result, &error, nullptr)))
        std::fwprintf(stderr, L"%ls failed: %ls\n", name, error.bstrDescription ? error.bstrDescription : L"");
    for (VARIANT& argument : arguments) VariantClear(&argument);
    return result;
}

VARIANT Call(IDispatch* object, const wchar_t* name, std::vector<VARIANT> arguments = {}) {
    return Invoke(object, name, DISPATCH_METHOD | DISPATCH_PROPERTYGET, std::move(arguments));
}

void Put(IDispatch* object, const wchar_t* name, VARIANT value) { Invoke(object, name, DISPATCH_PROPERTYPUT, {value}); }

VARIANT Long(long value) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = value;
    return v;
}

VARIANT Double(double value) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_R8;
    v.dblVal = value;
    return v;
}

VARIANT Object(IDispatch* object) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_DISPATCH;
    v.pdispVal = object;
    object->AddRef();
    return v;
}

// The object a call returned (the caller's reference), or null.
IDispatch* AsObject(VARIANT value) { return value.vt == VT_DISPATCH ? value.pdispVal : nullptr; }

// A 320 x 240 picture: a soft gradient with three bright discs.
VARIANT Picture(long width, long height) {
    SAFEARRAYBOUND bounds[2] = {{static_cast<ULONG>(width), 0}, {static_cast<ULONG>(height), 0}};
    SAFEARRAY* array = SafeArrayCreate(VT_UI1, 2, bounds);
    unsigned char* pixels = nullptr;
    SafeArrayAccessData(array, reinterpret_cast<void**>(&pixels));
    const double discs[3][3] = {{80, 90, 40}, {200, 140, 55}, {250, 60, 25}};
    for (long y = 0; y < height; ++y) {
        for (long x = 0; x < width; ++x) {
            double value = 30 + 60.0 * x / width + 40.0 * y / height;
            for (const auto& d : discs) {
                const double r = std::hypot(x - d[0], y - d[1]);
                if (r < d[2]) value = 120 + 130 * (1 - r / d[2]);
            }
            pixels[y * width + x] = static_cast<unsigned char>(value);  // the first dimension is the columns
        }
    }
    SafeArrayUnaccessData(array);
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_ARRAY | VT_UI1;
    v.parray = array;
    return v;
}

// Writes what a window's client area shows on screen, its child windows included, to a 24-bit BMP file.
bool WriteWindow(HWND window, const char* path) {
    RECT client;
    GetClientRect(window, &client);
    const int width = client.right, height = client.bottom;
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, height, 1, 24, BI_RGB};
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, screen, origin.x, origin.y, SRCCOPY);
    GdiFlush();
    const DWORD stride = (width * 3 + 3) & ~3u, size = stride * height;
    BITMAPFILEHEADER file{0x4D42, static_cast<DWORD>(sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER) + size), 0, 0,
                          sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER)};
    bool written = false;
    if (FILE* out = std::fopen(path, "wb")) {
        written = std::fwrite(&file, sizeof file, 1, out) == 1 &&
                  std::fwrite(&info.bmiHeader, sizeof info.bmiHeader, 1, out) == 1 &&
                  std::fwrite(bits, 1, size, out) == size;
        std::fclose(out);
    }
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return written;
}

void Pump() {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

}  // namespace

// Finds the viewer's display window among a window's children.
BOOL CALLBACK FindDisplayWindow(HWND child, LPARAM found) {
    char name[32];
    GetClassNameA(child, name, sizeof name);
    if (std::string(name) != "RkTavoDisplayWindow") return TRUE;
    *reinterpret_cast<HWND*>(found) = child;
    return FALSE;
}

int main(int argc, char** argv) {
    OleInitialize(nullptr);
    HMODULE atl = LoadLibraryA("atl.dll");
    auto init = atl ? reinterpret_cast<BOOL(WINAPI*)()>(GetProcAddress(atl, "AtlAxWinInit")) : nullptr;
    auto getControl =
        atl ? reinterpret_cast<HRESULT(WINAPI*)(HWND, IUnknown**)>(GetProcAddress(atl, "AtlAxGetControl")) : nullptr;
    if (!init || !getControl || !init()) {
        std::fprintf(stderr, "the control hosting window of atl.dll is not available\n");
        return 1;
    }
    HWND frame = CreateWindowExA(0, "AtlAxWin", "RkTavoControlsLib.RkTavoViewer.1", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                 40, 40, 400, 380, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    IUnknown* control = nullptr;
    IDispatch* viewer = nullptr;
    if (!frame || FAILED(getControl(frame, &control)) ||
        FAILED(control->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&viewer)))) {
        std::fprintf(stderr, "the viewer could not be created: is rktavo.ocx registered?\n");
        return 1;
    }
    SetWindowTextA(frame, "Viewer");
    // The control's size is the window's: it draws at one to one.
    IOleObject* object = nullptr;
    if (SUCCEEDED(control->QueryInterface(IID_IOleObject, reinterpret_cast<void**>(&object)))) {
        RECT client;
        GetClientRect(frame, &client);
        HDC screen = GetDC(nullptr);
        SIZEL extent{MulDiv(client.right, 2540, GetDeviceCaps(screen, LOGPIXELSX)),
                     MulDiv(client.bottom, 2540, GetDeviceCaps(screen, LOGPIXELSY))};
        ReleaseDC(nullptr, screen);
        object->SetExtent(DVASPECT_CONTENT, &extent);
        object->Release();
    }

    CLSID visionClass;
    CLSIDFromProgID(L"RkTavoControlsLib.RkTavoVision.1", &visionClass);
    IDispatch* vision = nullptr;
    CoCreateInstance(visionClass, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, reinterpret_cast<void**>(&vision));

    // The picture, in the rainbow palette, with the toolbar and the status panel below it.
    IDispatch* image = AsObject(Call(viewer, L"Image"));
    Call(image, L"ArrayToImage", {Picture(320, 240)});
    VARIANT on;
    VariantInit(&on);
    on.vt = VT_BOOL;
    on.boolVal = VARIANT_TRUE;
    for (const wchar_t* panel : {L"ShowToolbar", L"ShowImageInfo", L"ShowToolInfo"}) Put(viewer, panel, on);
    IDispatch* palette = AsObject(Call(viewer, L"Palette"));
    Put(palette, L"Type", Long(16384));

    // Two regions, as a user would have drawn them.
    IDispatch* regions = AsObject(Call(viewer, L"Regions"));
    IDispatch* box = AsObject(Call(vision, L"MakeRectangle", {Double(40), Double(50), Double(80), Double(80)}));
    IDispatch* ring = AsObject(Call(vision, L"MakeOval", {Double(150), Double(90), Double(100), Double(100)}));
    VARIANT added = Call(regions, L"AddRectangle", {Object(box)});
    VariantClear(&added);
    IDispatch* oval = AsObject(Call(regions, L"AddOval", {Object(ring)}));
    if (oval) Put(oval, L"PenColor", Long(0x00FFFF));

    // An overlay: a line across the picture, written into the image's own overlay.
    IDispatch* overlays = AsObject(Call(image, L"Overlays"));
    IDispatch* overlay = overlays ? AsObject(Call(overlays, L"Item", {Long(1)})) : nullptr;
    IDispatch* line = AsObject(Call(vision, L"MakeLine", {Double(10), Double(220), Double(310), Double(20)}));
    if (overlay && line) Call(overlay, L"DrawLine", {Object(line), Long(0xFFFFFF)});
    Call(viewer, L"Refresh");

    for (IDispatch* object : {line, overlay, overlays, oval, ring, box, regions, palette, image})
        if (object) object->Release();

    if (argc > 1) {
        for (int i = 0; i < 20; ++i) {
            Pump();
            Sleep(20);
        }
        // A rectangle being drawn with the mouse, from (230, 150) in the image.
        HWND display = nullptr;
        EnumChildWindows(frame, &FindDisplayWindow, reinterpret_cast<LPARAM>(&display));
        Put(viewer, L"Tool", Long(32));
        if (display) {
            SendMessageA(display, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(230, 150));
            SendMessageA(display, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(290, 200));
        }
        for (int i = 0; i < 10; ++i) {
            Pump();
            Sleep(20);
        }
        // What the window shows: the frame, the picture, the toolbar and the status panel.
        const bool written = display && WriteWindow(frame, argv[1]);
        DestroyWindow(frame);
        Pump();
        viewer->Release();
        control->Release();
        if (vision) vision->Release();
        OleUninitialize();
        return written ? 0 : 1;
    }
    while (IsWindow(frame)) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
        Pump();
    }
    viewer->Release();
    control->Release();
    if (vision) vision->Release();
    OleUninitialize();
    return 0;
}
