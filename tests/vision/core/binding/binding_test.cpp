// The binding when the vision library is absent, too old, unloadable, short of one export, or only in
// the current folder. Each case copies this program and a prepared hvvision.dll into a folder of its
// own and runs the copy with the case's name; the copy checks what the module would see.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/case_folder.h"
#include "vision/core/binding/vision_library.h"

namespace {

using rk::binding::kBindingLibraryTooOld;

using test::FolderOf;
using test::OwnPath;
using test::Patch;
using test::ReadFile;

// A folder of its own holding a copy of this program and, unless `library` is empty, that hvvision.dll;
// `currentFolderLibrary` goes into a second folder that the child runs in.
DWORD RunCase(const char* name, const std::vector<char>& library, const std::vector<char>& currentFolderLibrary = {}) {
    return test::RunCaseInOwnFolder(L"rk_binding_", name, L"binding_case.exe",
                                    {{L"hvvision.dll", library}, {L"current\\hvvision.dll", currentFolderLibrary}},
                                    L"current\\");
}

std::vector<char> BuiltLibrary() { return ReadFile(FolderOf(OwnPath()) + L"hvvision.dll"); }

// ---- What a case checks, inside the child. Each failed check gives its own exit code. ----

int Check(bool condition, int code) { return condition ? 0 : code; }

// Library missing or too old: every function fails with -30227, the last error says so, and the
// handle family fails instead of reporting success.
int ExpectTooOld() {
    TavoImage* image = tavoCreateImage(kTavoImageU8, 0);
    if (int e = Check(image == nullptr, 10)) return e;
    if (int e = Check(tavoThreshold(nullptr, nullptr, 1, 2, 1, 1) == 0, 11)) return e;
    if (int e = Check(tavoGetLastError() == kBindingLibraryTooOld, 12)) return e;
    tavoClearError();
    if (int e = Check(tavoGetLastError() == kBindingLibraryTooOld, 13)) return e;  // still failing
    TavoHandle handle;
    tavoPrivHandleInit(&handle);
    const int32_t status = tavoPrivHandleResize(&handle, 8, 4);
    if (int e = Check(status != 0 && status + static_cast<int32_t>(0xBFF603FF) == kBindingLibraryTooOld, 14)) return e;
    int32_t count = 77;
    if (int e = Check(tavoPrivHandleGetCount(&handle, &count) != 0 && count == 0, 15)) return e;
    if (int e = Check(tavoMakePoint(3, 4).x == 0, 16)) return e;
    return Check(rk::binding::GetBindingCode() == kBindingLibraryTooOld, 17);
}

int RunChild(const std::string& name) {
    if (name == "absent" || name == "too_old" || name == "current_folder_only") return ExpectTooOld();
    if (name == "unloadable") {
        if (int e = Check(tavoCreateImage(kTavoImageU8, 0) == nullptr, 20)) return e;
        if (int e = Check(tavoGetLastError() == kTavoErrorLibraryNotLoaded, 21)) return e;
        if (int e = Check(rk::binding::GetBindingCode() == kTavoErrorLibraryNotLoaded, 22)) return e;
        return Check(std::strcmp(rk::binding::GetFailedLibraryName(), "hvvision.dll") == 0, 23);
    }
    if (name == "short_of_one_export") {
        // The library works, but the missing function fails with -30227 through the library's own last
        // error, which would otherwise read 0 (success).
        TavoImage* image = tavoCreateImage(kTavoImageU8, 0);
        if (int e = Check(image != nullptr, 30)) return e;
        if (int e = Check(tavoThreshold(image, image, 1, 2, 1, 1) == 0, 31)) return e;
        if (int e = Check(tavoGetLastError() == kBindingLibraryTooOld, 32)) return e;
        tavoClearError();
        if (int e = Check(tavoGetLastError() == 0, 33)) return e;
        if (int e = Check(std::strcmp(rk::binding::GetFailedLibraryName(), "hvvision.dll") == 0, 34)) return e;
        if (int e = Check(rk::binding::GetVisionLibraryVersion() >> 32 == 0x80006, 35)) return e;
        tavoPrivFreeObject(image);
        return Check(tavoPrivGetLiveBlockCount() == 0, 36);
    }
    return 99;
}

TEST(VisionBinding, LibraryAbsentGivesTheTooOldCode) { EXPECT_EQ(RunCase("absent", {}), 0u); }

TEST(VisionBinding, LibraryOlderThan86GivesTheTooOldCode) {
    std::vector<char> library = BuiltLibrary();
    // The file version of the version resource: signature, structure version, then major.minor.
    const std::string version86("\xBD\x04\xEF\xFE\x00\x00\x01\x00\x06\x00\x08\x00", 12);
    const std::string version85("\xBD\x04\xEF\xFE\x00\x00\x01\x00\x05\x00\x08\x00", 12);
    ASSERT_TRUE(Patch(library, version86, version85));
    EXPECT_EQ(RunCase("too_old", library), 0u);
}

TEST(VisionBinding, LibraryThatDoesNotLoadGivesTheLoadCode) {
    std::vector<char> library = BuiltLibrary();
    // A DLL that imports a library that does not exist cannot be loaded; its version is still 8.6.
    ASSERT_TRUE(Patch(library, "KERNEL32.dll", "KERNEL99.dll") || Patch(library, "kernel32.dll", "kernel99.dll"));
    EXPECT_EQ(RunCase("unloadable", library), 0u);
}

TEST(VisionBinding, FunctionMissingFromTheLibraryFailsWithTheTooOldCode) {
    std::vector<char> library = BuiltLibrary();
    ASSERT_TRUE(Patch(library, std::string("tavoThreshold\0", 14), std::string("tavoThresholX\0", 14)));
    EXPECT_EQ(RunCase("short_of_one_export", library), 0u);
}

TEST(VisionBinding, LibraryInTheCurrentFolderOnlyIsNotLoaded) {
    EXPECT_EQ(RunCase("current_folder_only", {}, BuiltLibrary()), 0u);
}

}  // namespace

int main(int argc, char** argv) {
    for (int k = 1; k < argc; ++k) {
        if (std::strncmp(argv[k], "--case=", 7) == 0) return RunChild(argv[k] + 7);
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
