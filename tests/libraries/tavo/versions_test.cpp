// The binding and the driver's versions: each case copies this program and one build of the driver (or
// none) into a folder of its own and runs the copy, which checks what the module would see.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "vision/core/binding/acquisition_driver.h"

namespace {

std::wstring OwnPath() {
    wchar_t path[MAX_PATH];
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    return path;
}
std::wstring FolderOf(const std::wstring& path) { return path.substr(0, path.find_last_of(L"\\/") + 1); }
std::wstring Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

// Runs a copy of this program beside the driver built as `version` ("" for no driver) and gives its exit
// code: 0 when everything the case checks held.
DWORD RunCase(const std::string& version) {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const std::wstring root = std::wstring(temp) + L"tavo_versions_" + std::to_wstring(GetCurrentProcessId()) + L"_" +
                              Wide(version.empty() ? "none" : version) + L"\\";
    CreateDirectoryW(root.c_str(), nullptr);
    const std::wstring program = root + L"versions_case.exe", driver = root + L"tavo.dll";
    CopyFileW(OwnPath().c_str(), program.c_str(), FALSE);
    if (!version.empty()) {
        const std::wstring built = FolderOf(OwnPath()) + L"tavo_versions\\" + Wide(version) + L"\\tavo.dll";
        if (!CopyFileW(built.c_str(), driver.c_str(), FALSE)) return 1001;
    }
    std::wstring command = L"\"" + program + L"\" --case=" + Wide(version.empty() ? "none" : version);
    STARTUPINFOW startup{sizeof startup};
    PROCESS_INFORMATION process{};
    DWORD exitCode = 1000;
    if (CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, root.c_str(), &startup,
                       &process)) {
        WaitForSingleObject(process.hProcess, 120000);
        GetExitCodeProcess(process.hProcess, &exitCode);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    DeleteFileW(driver.c_str());
    DeleteFileW(program.c_str());
    RemoveDirectoryW(root.c_str());
    return exitCode;
}

// ---- Inside the child ----

int Check(bool condition, int code) { return condition ? 0 : code; }

// A driver new enough is loaded and works, whatever its version; the version is the file's.
int CheckWorking(uint32_t majorMinor, uint32_t build) {
    const uint64_t version = rk::binding::GetAcquisitionDriverVersion();
    if (int failed = Check(version >> 32 == majorMinor && ((version >> 16) & 0xFFFF) == build, 10)) return failed;
    if (int failed = Check(rk::binding::CheckAcquisitionDriverVersion() == 0, 11)) return failed;
    TavoInterfaceId id = 0;
    if (int failed = Check(imgInterfaceOpen("img0", &id) == 0 && id != 0, 12)) return failed;
    uint32_t width = 0;
    if (int failed = Check(imgGetAttribute(id, kTavoAttrWindowWidth, &width) == 0 && width == 640, 13)) return failed;
    return Check(imgClose(id, 0) == 0 && rk::binding::GetDriverBindingCode() == 0, 14);
}

// A driver too old, or none, makes every function give the module's own "too old" without loading.
int CheckRefused(uint64_t expectedVersion) {
    if (int failed = Check(rk::binding::GetAcquisitionDriverVersion() == expectedVersion, 20)) return failed;
    if (int failed = Check(rk::binding::CheckAcquisitionDriverVersion() == rk::binding::kDriverTooOld, 21))
        return failed;
    TavoInterfaceId id = 77;
    if (int failed = Check(imgInterfaceOpen("img0", &id) == rk::binding::kDriverTooOld && id == 77, 22)) return failed;
    if (int failed = Check(imgClose(1, 0) == rk::binding::kDriverTooOld, 23)) return failed;
    if (int failed = Check(GetModuleHandleW(L"tavo.dll") == nullptr, 24)) return failed;
    return Check(rk::binding::GetDriverBindingCode() == rk::binding::kDriverTooOld, 25);
}

int RunChild(const std::string& name) {
    if (name == "2.2.0") return CheckRefused(0x0002000200000000ull);
    if (name == "2.2.1") return CheckWorking(0x20002, 1);
    if (name == "2.50") return CheckWorking(rk::binding::kDriverVersion2_50, 0);
    if (name == "3.1") return CheckWorking(rk::binding::kDriverVersion3_1, 0);
    if (name == "none") return CheckRefused(0);
    return 99;
}

TEST(DriverVersions, EachBuildIsLoadedOrRefusedByItsFileVersion) {
    EXPECT_EQ(RunCase("2.2.0"), 0u) << "2.2.0 is older than the module needs";
    EXPECT_EQ(RunCase("2.2.1"), 0u);
    EXPECT_EQ(RunCase("2.50"), 0u);
    EXPECT_EQ(RunCase("3.1"), 0u);
    EXPECT_EQ(RunCase(""), 0u) << "no driver";
}

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--case=", 7) == 0) return RunChild(argv[i] + 7);
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
