// The product module when the vision library is absent, too old, unloadable or short of one export,
// and when the program that loads it lies in another folder.
// Each case copies this program, the module and a prepared hvvision.dll into a folder of its own; the
// copy loads the module from there, makes the vision control and images through the module's own
// class factories and checks what a client gets.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/support/case_folder.h"
#include "tests/support/com.h"

namespace {

using test::CallResult;
using test::Variant;

using test::FolderOf;
using test::OwnPath;
using test::Patch;
using test::ReadFile;

std::vector<char> BuiltLibrary() { return ReadFile(FolderOf(OwnPath()) + L"hvvision.dll"); }

// A folder of its own holding a copy of this program, the module with the services library that it
// imports and, unless `library` is empty, that hvvision.dll.
DWORD RunCase(const char* name, const std::vector<char>& library) {
    const std::wstring built = FolderOf(OwnPath());
    return test::RunCaseInOwnFolder(L"rk_module_", name, L"module_case.exe",
                                    {{L"rktavo.ocx", ReadFile(built + L"rktavo.ocx")},
                                     {L"hvvissvc.dll", ReadFile(built + L"hvvissvc.dll")},
                                     {L"hvvision.dll", library}});
}

// ---- Inside the child ----

// {ADBF7240-2B8D-11D1-B5C5-00A024D63828}, {14D72A71-ED6F-11D0-B559-00A024D63828}
const CLSID kVisionClsid = {0xADBF7240, 0x2B8D, 0x11D1, {0xB5, 0xC5, 0x00, 0xA0, 0x24, 0xD6, 0x38, 0x28}};
const CLSID kImageClsid = {0x14D72A71, 0xED6F, 0x11D0, {0xB5, 0x59, 0x00, 0xA0, 0x24, 0xD6, 0x38, 0x28}};

IDispatch* Make(HMODULE module, const CLSID& clsid) {
    using GetClassObject = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, void**);
    auto get = reinterpret_cast<GetClassObject>(GetProcAddress(module, "DllGetClassObject"));
    IClassFactory* factory = nullptr;
    if (!get || FAILED(get(clsid, IID_IClassFactory, reinterpret_cast<void**>(&factory)))) return nullptr;
    IDispatch* object = nullptr;
    factory->CreateInstance(nullptr, IID_IDispatch, reinterpret_cast<void**>(&object));
    factory->Release();
    return object;
}

int Check(bool condition, int code) { return condition ? 0 : code; }

// A program in a folder without the module makes the registered vision control, whose services
// library is found beside the module, and decodes through it.
int RunRegisteredModule() {
    IDispatch* vision = nullptr;
    if (FAILED(CoCreateInstance(kVisionClsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                                reinterpret_cast<void**>(&vision))))
        return 20;
    Variant red, green, blue;
    const Variant status =
        test::Call(vision, "CalculateBayerColorLUT",
                   {1.0, 1.0, 1.0, 8, Variant::ByRef(&red), Variant::ByRef(&green), Variant::ByRef(&blue)});
    vision->Release();
    return Check(status.Long() == 0 && red.Type() == (VT_ARRAY | VT_I4), 21);
}

// The control is made and answers; a method on images gives `scode` (and `text`) with exceptions on,
// and with them off `returned`: a number, or the same raise when the image itself cannot be opened.
int RunChild(const std::string& name) {
    CoInitialize(nullptr);
    if (name == "registered_module") return RunRegisteredModule();
    HMODULE module = LoadLibraryW(L"rktavo.ocx");
    if (int e = Check(module != nullptr, 10)) return e;
    IDispatch* vision = Make(module, kVisionClsid);
    IDispatch* image = Make(module, kImageClsid);
    if (int e = Check(vision && image, 11)) return e;
    const bool libraryWorks = name == "short_of_one_export";
    SCODE scode =
        libraryWorks || name != "unloadable" ? static_cast<SCODE>(0x800A7613) : static_cast<SCODE>(0x800A7AAB);
    const char* text =
        name == "unloadable" ? "\n\nError loading hvvision.dll" : "\n\nNewer version of RO Voreza required.";
    const CallResult raised = test::Try(vision, "Threshold", {Variant(image), Variant(image)});
    if (int e = Check(raised.hr == DISP_E_EXCEPTION && raised.scode == scode, 12)) return e;
    if (int e = Check(raised.description == text, 13)) return e;
    test::Put(vision, "ExceptionOnError", false);
    const CallResult returned = test::Try(vision, "Threshold", {Variant(image), Variant(image)});
    if (libraryWorks) {
        if (int e = Check(returned.hr == S_OK && returned.value.Long() == -30227, 14)) return e;
        // Everything the library has works on.
        test::Call(image, "SetSize", {3, 2});
        if (int e = Check(test::Get(image, "Width").Long() == 3, 15)) return e;
    } else {
        // The image has no library image to open: that raises in both modes.
        if (int e = Check(returned.hr == DISP_E_EXCEPTION && returned.scode == scode, 16)) return e;
        if (int e = Check(test::TryPut(vision, "CoreUtilization", 2).hr == S_OK, 17)) return e;
    }
    image->Release();
    vision->Release();
    return 0;
}

TEST(MissingLibrary, AbsentGivesTheTooOldCode) { EXPECT_EQ(RunCase("absent", {}), 0u); }

TEST(MissingLibrary, TooOldGivesTheTooOldCode) {
    std::vector<char> library = BuiltLibrary();
    const std::string version86("\xBD\x04\xEF\xFE\x00\x00\x01\x00\x06\x00\x08\x00", 12);
    const std::string version85("\xBD\x04\xEF\xFE\x00\x00\x01\x00\x05\x00\x08\x00", 12);
    ASSERT_TRUE(Patch(library, version86, version85));
    EXPECT_EQ(RunCase("too_old", library), 0u);
}

TEST(MissingLibrary, UnloadableGivesTheLoadCodeAndTheLibrarysName) {
    std::vector<char> library = BuiltLibrary();
    ASSERT_TRUE(Patch(library, "KERNEL32.dll", "KERNEL99.dll") || Patch(library, "kernel32.dll", "kernel99.dll"));
    EXPECT_EQ(RunCase("unloadable", library), 0u);
}

TEST(MissingLibrary, AMissingFunctionFailsAloneWithTheTooOldCode) {
    std::vector<char> library = BuiltLibrary();
    ASSERT_TRUE(Patch(library, std::string("tavoThreshold\0", 14), std::string("tavoThresholX\0", 14)));
    EXPECT_EQ(RunCase("short_of_one_export", library), 0u);
}

TEST(ModuleImports, TheServicesLibraryIsFoundBesideTheModuleFromAnotherProgramsFolder) {
    EXPECT_EQ(test::RunCaseInOwnFolder(L"rk_module_", "registered_module", L"module_case.exe", {}), 0u);
}

}  // namespace

int main(int argc, char** argv) {
    for (int k = 1; k < argc; ++k)
        if (std::strncmp(argv[k], "--case=", 7) == 0) return RunChild(argv[k] + 7);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
