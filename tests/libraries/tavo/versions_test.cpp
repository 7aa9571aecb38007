// The binding and the driver's versions: each case copies this program and one build of the driver (or
// none) into a folder of its own and runs the copy, which checks what the module would see.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/support/case_folder.h"
#include "vision/core/binding/acquisition_driver.h"

namespace {

using test::FolderOf;
using test::OwnPath;

// Runs a copy of this program beside the driver built as `version` ("" for no driver) and gives its exit
// code: 0 when everything the case checks held.
DWORD RunCase(const std::string& version) {
    std::vector<char> driver;
    if (!version.empty()) {
        driver = test::ReadFile(FolderOf(OwnPath()) + L"tavo_versions\\" +
                                std::wstring(version.begin(), version.end()) + L"\\tavo.dll");
        if (driver.empty()) return 1001;
    }
    return test::RunCaseInOwnFolder(L"tavo_versions_", version.empty() ? "none" : version, L"versions_case.exe",
                                    {{L"tavo.dll", driver}});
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
