// Self-registration of the product module and of the test module's classes.
#include "platform/automation/strings.h"
#include "tests/support/com.h"

using namespace test;

namespace {

// Registers and unregisters the product module, through its exports and through regsvr32, and
// reads the registry after each step; the test module's classes are checked by their keys and
// through their factories. ReadValue is the common probe. It gives an empty string for a failed
// read as well as for an empty value, so a caller that must tell the two apart passes found. The
// registry outlives each test, so both tests that unregister the product end by registering it
// again.
std::string ReadValue(HKEY root, const char* key, const char* name, bool* found = nullptr) {
    char buffer[512] = {};
    DWORD size = sizeof buffer;
    const LONG status = RegGetValueA(root, key, name, RRF_RT_REG_SZ, nullptr, buffer, &size);
    if (found) *found = status == ERROR_SUCCESS;
    return status == ERROR_SUCCESS ? std::string(buffer) : std::string();
}

using Entry = HRESULT(STDAPICALLTYPE*)();
// The cast fits only exports that take no argument and return an HRESULT; DllGetClassObject takes
// three and gets its own cast below.
Entry Export(HMODULE module, const char* name) { return reinterpret_cast<Entry>(GetProcAddress(module, name)); }

constexpr const char* kVersionKey = "SOFTWARE\\Halvorn\\Ravenkit\\RkTavo\\CurrentVersion";
// The same class id is written as a CLSID structure in the object class test, and the two must
// stay equal.
constexpr const char* kItemServerKey = "CLSID\\{5A1B6C70-0E1D-4C2A-9B3E-7D40A1C2E301}\\InprocServer32";

class Registration : public ModuleTest {};

}  // namespace

TEST_F(Registration, TheProductModuleRegistersAndUnregistersItself) {
    HMODULE product = ProductModule();
    ASSERT_TRUE(product);
    ASSERT_EQ(Export(product, "DllRegisterServer")(), S_OK);
    EXPECT_EQ(ReadValue(HKEY_LOCAL_MACHINE, kVersionKey, nullptr), "8.6.0");
    ComPtr<ITypeLib> library;
    const GUID libid = {0x8655EE90, 0xD864, 0x11D0, {0xB5, 0x21, 0x00, 0xA0, 0x24, 0xD6, 0x38, 0x28}};
    // 8 and 6 are the major and minor version, which the library's own attributes must repeat; 0
    // asks for the neutral language.
    EXPECT_HRESULT_SUCCEEDED(LoadRegTypeLib(libid, 8, 6, 0, library.Put()));
    TLIBATTR* attributes = nullptr;
    ASSERT_TRUE(library);
    library->GetLibAttr(&attributes);
    EXPECT_EQ(attributes->wMajorVerNum, 8);
    EXPECT_EQ(attributes->wMinorVerNum, 6);
    // The library owns the attribute structure, so it goes back while the library is still held.
    library->ReleaseTLibAttr(attributes);
    library.Reset();

    ASSERT_EQ(Export(product, "DllUnregisterServer")(), S_OK);
    bool found = false;
    EXPECT_EQ(ReadValue(HKEY_LOCAL_MACHINE, kVersionKey, nullptr, &found), "");
    EXPECT_TRUE(found);  // the key stays, with an empty value
    EXPECT_HRESULT_FAILED(LoadRegTypeLib(libid, 8, 6, 0, library.Put()));
    ASSERT_EQ(Export(product, "DllRegisterServer")(), S_OK);
}

TEST_F(Registration, RegsvrRegistersAndUnregistersTheProductModule) {
    // The file name is joined on directly, so ProgramFolder has to end in a separator; the quotes
    // keep a path with blanks as one argument. Unregistering comes first, so the registration that
    // follows starts from an empty version value.
    const std::wstring module = L"\"" + ProgramFolder() + L"rktavo.ocx\"";
    ASSERT_EQ(RunProgram(L"regsvr32.exe /s /u " + module).exitCode, 0u);
    bool found = false;
    EXPECT_EQ(ReadValue(HKEY_LOCAL_MACHINE, kVersionKey, nullptr, &found), "");
    EXPECT_TRUE(found);
    ASSERT_EQ(RunProgram(L"regsvr32.exe /s " + module).exitCode, 0u);
    EXPECT_EQ(ReadValue(HKEY_LOCAL_MACHINE, kVersionKey, nullptr), "8.6.0");
    // The component categories of safe controls exist, with their descriptions.
    EXPECT_EQ(ReadValue(HKEY_CLASSES_ROOT, "Component Categories\\{7DD95801-9882-11CF-9FA9-00AA006C42C4}", "409"),
              "Controls that are safely scriptable");
}

TEST_F(Registration, ObjectClassesAreRegisteredByClassIdAndProgId) {
    EXPECT_EQ(ReadValue(HKEY_CLASSES_ROOT, kItemServerKey, "ThreadingModel"), "Apartment");
    wchar_t path[MAX_PATH];
    GetModuleFileNameW(TestModule(), path, MAX_PATH);
    EXPECT_TRUE(EqualsNoCase(ReadValue(HKEY_CLASSES_ROOT, kItemServerKey, nullptr), Utf8FromWide(path)));
    EXPECT_EQ(ReadValue(HKEY_CLASSES_ROOT, "RkTest.Item\\CLSID", nullptr), "{5A1B6C70-0E1D-4C2A-9B3E-7D40A1C2E301}");

    // A factory hands out objects of its class, and nothing for an interface they lack.
    const CLSID clsid = {0x5A1B6C70, 0x0E1D, 0x4C2A, {0x9B, 0x3E, 0x7D, 0x40, 0xA1, 0xC2, 0xE3, 0x01}};
    auto getClassObject = reinterpret_cast<HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, void**)>(
        GetProcAddress(TestModule(), "DllGetClassObject"));
    ComPtr<IClassFactory> factory;
    ASSERT_EQ(getClassObject(clsid, IID_IClassFactory, reinterpret_cast<void**>(factory.Put())), S_OK);
    ComPtr<IUnknown> missing;
    EXPECT_EQ(factory->CreateInstance(nullptr, IID_IOleObject, reinterpret_cast<void**>(missing.Put())), E_NOINTERFACE);
    ComPtr<IDispatch> object;
    EXPECT_EQ(factory->CreateInstance(nullptr, IID_IDispatch, reinterpret_cast<void**>(object.Put())), S_OK);
    // The factory and the object are still held here, so unloading the module would take their
    // code away.
    EXPECT_EQ(CanUnloadNow(TestModule()), S_FALSE);
    // A constructor that throws reaches the client as a failure code, nothing more.
    const CLSID broken = {0x5A1B6C70, 0x0E1D, 0x4C2A, {0x9B, 0x3E, 0x7D, 0x40, 0xA1, 0xC2, 0xE3, 0x03}};
    ComPtr<IDispatch> none2;
    EXPECT_EQ(
        CoCreateInstance(broken, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, reinterpret_cast<void**>(none2.Put())),
        E_UNEXPECTED);
    // Only the last byte differs from the item's id, so a lookup that compared less than the whole
    // id would find a class here.
    const CLSID unknown = {0x5A1B6C70, 0x0E1D, 0x4C2A, {0x9B, 0x3E, 0x7D, 0x40, 0xA1, 0xC2, 0xE3, 0x77}};
    ComPtr<IClassFactory> none;
    EXPECT_EQ(getClassObject(unknown, IID_IClassFactory, reinterpret_cast<void**>(none.Put())),
              CLASS_E_CLASSNOTAVAILABLE);
}
