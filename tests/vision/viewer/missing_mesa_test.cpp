// The viewer when Mesa cannot be found: a copy of this program, the module and its libraries, without
// mesa.dll, in a folder of their own. The viewer paints its frame and shows its image all the same.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/support/case_folder.h"
#include "tests/support/com.h"
#include "tests/support/container.h"

namespace {

using test::FolderOf;
using test::OwnPath;
using test::ReadFile;

// {0FD3AD03-0824-11D1-B582-00A024D63828}, {14D72A71-ED6F-11D0-B559-00A024D63828}
const CLSID kViewerClsid = {0x0FD3AD03, 0x0824, 0x11D1, {0xB5, 0x82, 0x00, 0xA0, 0x24, 0xD6, 0x38, 0x28}};
const CLSID kImageClsid = {0x14D72A71, 0xED6F, 0x11D0, {0xB5, 0x59, 0x00, 0xA0, 0x24, 0xD6, 0x38, 0x28}};

// Asks the module's own DllGetClassObject for the class factory, so the object comes from the
// loaded copy and no registry entry is consulted. Gives null when the export or the factory cannot
// be had, or when creation leaves the pointer unset; otherwise the caller owns one reference.
template <class I>
I* Make(HMODULE module, const CLSID& clsid, REFIID iid) {
    using GetClassObject = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, void**);
    auto get = reinterpret_cast<GetClassObject>(GetProcAddress(module, "DllGetClassObject"));
    IClassFactory* factory = nullptr;
    if (!get || FAILED(get(clsid, IID_IClassFactory, reinterpret_cast<void**>(&factory)))) return nullptr;
    I* object = nullptr;
    factory->CreateInstance(nullptr, iid, reinterpret_cast<void**>(&object));
    factory->Release();
    return object;
}

// Turns a failed condition into its step's code and a held one into 0, so "if (int e = Check(...))
// return e;" leaves only on failure.
int Check(bool condition, int code) { return condition ? 0 : code; }

// Runs in the copied program. The result becomes the exit code: 0 when all held, 10 to 13 for the
// step that failed.
int RunViewerWithoutMesa() {
    OleInitialize(nullptr);
    HMODULE module = LoadLibraryW(L"rktavo.ocx");
    if (int e = Check(module != nullptr, 10)) return e;
    IOleObject* object = Make<IOleObject>(module, kViewerClsid, IID_IOleObject);
    IDispatch* image = Make<IDispatch>(module, kImageClsid, IID_IDispatch);
    if (int e = Check(object && image, 11)) return e;
    int result = 0;
    {
        // The inner scope ends the container's life before the two references are released below.
        test::Container container;
        container.position = {0, 0, 220, 180};
        container.Embed(object);
        container.Activate();
        test::Call(image, "SetSize", {40, 30});  // black
        test::Call(container.Dispatch(), "Attach", {test::Variant(image)});
        HWND window = container.ControlWindow();
        // Paints at once, child windows included, so that GetPixel reads finished pixels.
        RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        test::PumpMessages();
        HWND display = FindWindowExA(window, nullptr, "RkTavoDisplayWindow", nullptr);
        HDC dc = GetDC(display);
        // The image is 40 x 30, so (5, 5) falls on its black and (100, 5) to the right of it, on
        // the frame.
        const COLORREF inside = GetPixel(dc, 5, 5), beside = GetPixel(dc, 100, 5);
        ReleaseDC(display, dc);
        result = Check(inside == RGB(0, 0, 0) && beside == RGB(0x66, 0x66, 0x66), 12);
        // Looked up only after the pixels passed, so that a 12 is not overwritten.
        if (!result) result = Check(GetModuleHandleW(L"mesa.dll") == nullptr, 13);  // truly without it
        container.Close();
    }
    image->Release();
    object->Release();
    return result;
}

}  // namespace

TEST(ViewerWithoutMesa, ShowsItsImageAndPaintsItsFrame) {
    const std::wstring built = FolderOf(OwnPath());
    EXPECT_EQ(test::RunCaseInOwnFolder(L"rk_viewer_", "without_mesa", L"viewer_case.exe",
                                       {{L"rktavo.ocx", ReadFile(built + L"rktavo.ocx")},
                                        {L"hvvissvc.dll", ReadFile(built + L"hvvissvc.dll")},
                                        {L"hvvision.dll", ReadFile(built + L"hvvision.dll")}}),
              0u);
}

int main(int argc, char** argv) {
    // Comes before the test framework starts: the copy must run the case alone, not the test that
    // launches it. Only the seven-character prefix is compared.
    for (int k = 1; k < argc; ++k)
        if (std::strncmp(argv[k], "--case=", 7) == 0) return RunViewerWithoutMesa();
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    CoUninitialize();
    return result;
}
