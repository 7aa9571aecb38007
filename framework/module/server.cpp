#include "framework/module/server.h"

#include <algorithm>

#include "framework/errors/errors.h"
#include "framework/module/registry.h"
#include "platform/automation/class_factory.h"
#include "platform/automation/dispatch.h"
#include "platform/automation/module_state.h"
#include "platform/automation/type_library.h"

namespace {
// {7DD95801-9882-11CF-9FA9-00AA006C42C4} and {7DD95802-...}
const CATID kSafeForScripting = {0x7DD95801, 0x9882, 0x11CF, {0x9F, 0xA9, 0x00, 0xAA, 0x00, 0x6C, 0x42, 0xC4}};
const CATID kSafeForInitializing = {0x7DD95802, 0x9882, 0x11CF, {0x9F, 0xA9, 0x00, 0xAA, 0x00, 0x6C, 0x42, 0xC4}};
}  // namespace

BOOL ModuleInitInstance() { return TRUE; }

void ModuleExitInstance() {}

HRESULT ModuleRegisterServer() {
    const automation::TypeLibraryInfo& library = automation::ThisTypeLibrary();
    if (!AfxOleRegisterTypeLib(module::Instance(), library.libid)) return SELFREG_E_TYPELIB;
    if (!COleObjectFactory::UpdateRegistryAll(true)) return SELFREG_E_CLASS;
    const ModuleInfo& info = ThisModule();
    HKEY key;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, info.versionKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        return E_UNEXPECTED;
    const std::string version = info.versionValue;
    const LONG set = RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(version.c_str()),
                                    static_cast<DWORD>(version.size() + 1));
    RegCloseKey(key);
    if (set != ERROR_SUCCESS) return E_UNEXPECTED;
    // The controls are marked safe for scripting and for initialising from stored data.
    std::vector<CLSID> controls;
    for (const automation::AutomationClass* c : automation::AutomationClass::All())
        if (c->Options().isControl && c->Options().clsid != GUID_NULL) controls.push_back(c->Options().clsid);
    RegisterControlCategories(controls.data(), static_cast<int>(controls.size()));
    // Object classes run in the client's apartment; the few that say otherwise keep their keys as
    // their factories wrote them.
    std::vector<CLSID> apartment;
    for (COleObjectFactory* factory = COleObjectFactory::First(); factory; factory = factory->Next()) {
        const automation::AutomationClass* c = automation::AutomationClass::ForRuntimeClass(factory->RuntimeClass());
        if (c && c->Options().threadingModel && !c->Options().isControl) apartment.push_back(factory->ClassId());
    }
    RegisterApartmentModel(apartment);
    return S_OK;
}

HRESULT ModuleUnregisterServer() {
    const automation::TypeLibraryInfo& library = automation::ThisTypeLibrary();
    if (!AfxOleUnregisterTypeLib(library.libid, library.major, library.minor, 0)) return SELFREG_E_TYPELIB;
    if (!COleObjectFactory::UpdateRegistryAll(false)) return SELFREG_E_CLASS;
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, ThisModule().versionKey, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS)
        return E_UNEXPECTED;
    const LONG set = RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(""), 1);
    RegCloseKey(key);
    return set == ERROR_SUCCESS ? S_OK : E_UNEXPECTED;
}

HRESULT ModuleGetClassObject(REFCLSID clsid, REFIID iid, void** object) {
    return COleObjectFactory::GetClassObject(clsid, iid, object);
}

HRESULT ModuleCanUnloadNow() { return module::LockCount() == 0 ? S_OK : S_FALSE; }

HRESULT CreateComponentCategory(const CATID& category, const wchar_t* description) {
    ICatRegister* registrar = nullptr;
    HRESULT hr = CoCreateInstance(CLSID_StdComponentCategoriesMgr, nullptr, CLSCTX_INPROC_SERVER, IID_ICatRegister,
                                  reinterpret_cast<void**>(&registrar));
    if (FAILED(hr)) return hr;
    CATEGORYINFO info{};
    info.catid = category;
    info.lcid = 0x409;
    const size_t length = std::min<size_t>(wcslen(description), 127);
    wcsncpy(info.szDescription, description, length);
    info.szDescription[length] = 0;
    hr = registrar->RegisterCategories(1, &info);
    registrar->Release();
    return hr;
}

HRESULT RegisterImplementedCategory(const CLSID& clsid, const CATID& category) {
    ICatRegister* registrar = nullptr;
    HRESULT hr = CoCreateInstance(CLSID_StdComponentCategoriesMgr, nullptr, CLSCTX_INPROC_SERVER, IID_ICatRegister,
                                  reinterpret_cast<void**>(&registrar));
    if (FAILED(hr)) return hr;
    CATID categories[1] = {category};
    hr = registrar->RegisterClassImplCategories(clsid, 1, categories);
    registrar->Release();
    return hr;
}

HRESULT RegisterControlCategories(const CLSID* classes, int count) {
    HRESULT hr = CreateComponentCategory(kSafeForScripting, L"Controls that are safely scriptable");
    if (FAILED(hr)) return hr;
    CreateComponentCategory(kSafeForInitializing, L"Controls safely initializable from persistent data");
    for (int i = 0; i < count; ++i) {
        hr = RegisterImplementedCategory(classes[i], kSafeForScripting);
        hr = RegisterImplementedCategory(classes[i], kSafeForInitializing);
    }
    return hr;
}

void RegisterApartmentModel(const std::vector<CLSID>& classes) {
    const std::string clsidKey = LoadResString(kStrClsid), server = LoadResString(kStrInprocServer32);
    const std::string valueName = LoadResString(kStrThreadingModel), apartment = LoadResString(kStrApartment);
    for (const CLSID& clsid : classes) {
        const std::string key = clsidKey + "\\" + GuidToString(clsid) + "\\" + server;
        RegWriteString(key.c_str(), apartment, valueName.c_str());
    }
}
