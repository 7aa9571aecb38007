// The acquisition control across processes and driver builds. A second process that configures the
// board is refused it while the first holds it, and gets it once the first has been killed. Each older
// build of the driver runs in a folder of its own, with a copy of this program and the module, and
// takes its own path through the module.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/support/case_folder.h"
#include "tests/support/com.h"
#include "vision/core/binding/acquisition_driver.h"

namespace {

using test::Call;
using test::Get;
using test::Put;
using test::Variant;

// The program id serves the processes that use the registered module; a copy beside an older
// driver is reached through the class id below instead.
constexpr const char* kProgId = "RkTavoControlsLib.RkTavo.1";
constexpr const char* kBoard = "img0";
// {8655EE93-D864-11D0-B521-00A024D63828}
const CLSID kAcquisitionClsid = {0x8655EE93, 0xD864, 0x11D0, {0xB5, 0x21, 0x00, 0xA0, 0x24, 0xD6, 0x38, 0x28}};

// Returns the text after the first argument that starts with the given prefix: "--hold=12" with
// "--hold=" gives "12". An absent argument and one with nothing after the prefix both give an
// empty string, so callers treat the two alike.
std::string Argument(int argc, char** argv, const char* name) {
    const size_t length = std::strlen(name);
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], name, length) == 0) return argv[i] + length;
    return {};
}

// ---- Inside the children ----

// Holds the board: configures it, says so through the named event, and waits to be killed.
int HoldBoard(uint32_t serial, const std::string& eventName) {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    // The parent passes its own serial number, so both processes give the board the same one and
    // compete for the same device.
    if (hvtavouSimSetSerialNumber(kBoard, serial) != 0) return 2;
    test::ComPtr<IDispatch> control = test::Create(kProgId);
    if (!control) return 3;
    // With this off a failure comes back as a status number, which the next check reads, instead
    // of as a raised error.
    Put(control.Get(), "ExceptionOnError", false);
    if (Call(control.Get(), "Configure").Long() != 0) return 4;
    // The parent created the event before it started this process, so opening by name is enough.
    // EVENT_MODIFY_STATE is the right that SetEvent needs.
    HANDLE held = OpenEventA(EVENT_MODIFY_STATE, FALSE, eventName.c_str());
    if (!held) return 5;
    SetEvent(held);
    // The loop has no exit: the control must stay alive, and the board held, until the parent
    // terminates the process.
    for (;;) Sleep(1000);
}

// Makes the control from the class factory of the given module, without looking in the registry,
// so the copy in the case folder is tested and not a registered one. Returns null if the module
// offers no factory. The caller owns the one reference returned and has to release it.
IDispatch* MakeControl(HMODULE module) {
    using GetClassObject = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, void**);
    auto get = reinterpret_cast<GetClassObject>(GetProcAddress(module, "DllGetClassObject"));
    IClassFactory* factory = nullptr;
    if (!get || FAILED(get(kAcquisitionClsid, IID_IClassFactory, reinterpret_cast<void**>(&factory)))) return nullptr;
    IDispatch* object = nullptr;
    factory->CreateInstance(nullptr, IID_IDispatch, reinterpret_cast<void**>(&object));
    factory->Release();
    return object;
}

// Turns a condition into an exit code, 0 when it holds, so the code of a failed child tells which
// step failed.
int Check(bool condition, int code) { return condition ? 0 : code; }

// The module beside an older driver. 2.2.0 is refused; the others acquire, each through its own line
// mapping (built-in tables before 2.50, the driver's from 2.50) and encoder features (reset from 3.5).
int RunVersion(const std::string& version) {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    // A bare name is looked for first in the folder of the running program, where the case has its
    // own copy of the module.
    HMODULE module = LoadLibraryW(L"rktavo.ocx");
    if (int e = Check(module != nullptr, 10)) return e;
    IDispatch* control = MakeControl(module);
    if (int e = Check(control != nullptr, 11)) return e;
    Put(control, "ExceptionOnError", false);
    int result = 0;
    if (version == "2.2.0") {
        result = Check(Call(control, "Configure").Long() == -30222, 12);
    } else {
        // From here each check runs only while result is still 0. The first failure keeps its
        // code, and control still reaches the release at the end.
        if (!result) result = Check(Get(control, "Interface").Text() == "img0", 13);
        if (!result) result = Check(Call(control, "AcquireImage").Long() == 0, 14);
        test::ComPtr<IDispatch> images = test::AsObject(Get(control, "Images"));
        test::ComPtr<IDispatch> image = test::AsObject(Call(images.Get(), "Item", {1L}));
        if (!result) result = Check(Get(image.Get(), "Width").Long() == 640, 15);
        // External line 5 has no id in the built-in tables of the drivers before 2.50.
        const long external5 = Call(control, "EnableSignalOccurrence", {6L, 0L, true, 5L}).Long();
        // Of the versions that get here, 2.2.1 must answer -30239, while 2.50 and 3.1 must accept
        // the line.
        const bool builtInTables = version == "2.2.1";
        if (!result) result = Check(external5 == (builtInTables ? -30239 : 0), 16);
        // The same call with 7 in first place must succeed on every version of this branch,
        // including 2.2.1.
        if (!result) result = Check(Call(control, "EnableSignalOccurrence", {7L, 0L, true, 5L}).Long() == 0, 17);
        Put(control, "AcquisitionType", 1L);
        if (!result) result = Check(Call(control, "Start").Long() == 0, 18);
        const DWORD start = GetTickCount();
        // The thread is a single-threaded apartment, so messages have to be dispatched while it
        // waits. The unsigned difference of tick counts stays right when the counter wraps, and an
        // earlier failure skips the wait.
        while (!result && Get(control, "FrameCount").Long() < 2 && GetTickCount() - start < 10000) {
            MSG message;
            while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
            Sleep(5);
        }
        if (!result) result = Check(Get(control, "FrameCount").Long() >= 2, 19);
        if (!result) result = Check(Call(control, "Stop").Long() == 0, 20);
        test::ComPtr<IDispatch> encoder = test::AsObject(Get(control, "Encoder"));
        // Drivers before 3.5 have no encoder reset, and the newest one run here is 3.1, so the
        // call must be refused for each.
        if (!result) result = Check(Call(encoder.Get(), "ResetPosition").Long() == -30801, 21);
        if (!result) result = Check(Call(control, "Reset").Long() == 0, 22);
    }
    // The smart pointers of the branch above are already gone; this last reference must go before
    // COM is shut down.
    control->Release();
    CoUninitialize();
    return result;
}

// ---- The tests ----

class Processes : public ModuleTest {};

TEST_F(Processes, ASecondProcessIsRefusedTheBoardUntilTheFirstIsKilled) {
    // The low 24 bits carry the process id, so process 0x1A2C uses 0x7B001A2C and runs side by
    // side get different boards.
    const uint32_t serial = 0x7B000000u | (GetCurrentProcessId() & 0xFFFFFF);
    ASSERT_EQ(hvtavouSimSetSerialNumber(kBoard, serial), 0);
    const std::string eventName = "RkTavoAcquisitionHeld" + std::to_string(GetCurrentProcessId());
    // Manual reset and not signalled at first. It has to exist before the child starts, since the
    // child only opens it.
    HANDLE held = CreateEventA(nullptr, TRUE, FALSE, eventName.c_str());
    ASSERT_NE(held, nullptr);
    // The path is quoted because it may contain spaces. The string must be writable, as
    // CreateProcessW may change its buffer.
    std::wstring commandLine = L"\"" + test::OwnPath() + L"\" --hold=" + std::to_wstring(serial) + L" --event=" +
                               std::wstring(eventName.begin(), eventName.end());
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION child{};
    ASSERT_TRUE(
        CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &child));
    // The event comes first, so WAIT_OBJECT_0 means the board is held. A child that exits early
    // signals the second handle and fails the check at once, not after 60 seconds.
    HANDLE waits[] = {held, child.hProcess};
    ASSERT_EQ(WaitForMultipleObjects(2, waits, FALSE, 60000), WAIT_OBJECT_0)
        << "the first process did not hold the board";
    {
        test::ComPtr<IDispatch> control = test::Create(kProgId);
        Put(control.Get(), "ExceptionOnError", false);
        EXPECT_EQ(Call(control.Get(), "Configure").Long(), -30217);
        TerminateProcess(child.hProcess, 0);
        // TerminateProcess only starts the ending; the board can be expected free once the process
        // handle is signalled.
        WaitForSingleObject(child.hProcess, INFINITE);
        CloseHandle(child.hThread);
        CloseHandle(child.hProcess);
        // The same control that was refused tries again, so a refusal must not leave it unusable.
        EXPECT_EQ(Call(control.Get(), "Configure").Long(), 0);
        EXPECT_EQ(Call(control.Get(), "Reset").Long(), 0);
    }
    CloseHandle(held);
}

TEST_F(Processes, EachOlderDriverTakesItsOwnPath) {
    const std::wstring bin = test::FolderOf(test::OwnPath());
    for (const char* version : {"2.2.0", "2.2.1", "2.50", "3.1"}) {
        const std::wstring name(version, version + std::strlen(version));
        // The result is the exit code of RunVersion, so a value from 10 to 22 names the step that
        // failed.
        const DWORD result =
            test::RunCaseInOwnFolder(L"rk_acquisition_", version, L"acquisition_case.exe",
                                     {{L"rktavo.ocx", test::ReadFile(bin + L"rktavo.ocx")},
                                      {L"hvvision.dll", test::ReadFile(bin + L"hvvision.dll")},
                                      {L"hvvissvc.dll", test::ReadFile(bin + L"hvvissvc.dll")},
                                      {L"tavo.dll", test::ReadFile(bin + L"tavo_versions\\" + name + L"\\tavo.dll")}});
        EXPECT_EQ(result, 0u) << "driver " << version;
    }
}

}  // namespace

int main(int argc, char** argv) {
    // The child roles are settled before the test framework and the registration, because each
    // child starts COM for itself and must not run the tests again.
    if (const std::string serial = Argument(argc, argv, "--hold="); !serial.empty())
        return HoldBoard(static_cast<uint32_t>(std::stoul(serial)), Argument(argc, argv, "--event="));
    if (const std::string version = Argument(argc, argv, "--case="); !version.empty()) return RunVersion(version);
    ::testing::InitGoogleTest(&argc, argv);
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return 2;
    auto registerServer =
        reinterpret_cast<HRESULT(STDAPICALLTYPE*)()>(GetProcAddress(test::ProductModule(), "DllRegisterServer"));
    if (!registerServer || FAILED(registerServer())) return 2;
    const int result = RUN_ALL_TESTS();
    CoUninitialize();
    return result;
}
