// The module as a server: what its start and end do, and its self-registration. Each module (the
// product and the test module) describes itself once with ThisModule().
#pragma once

#include "platform/windows_headers.h"

struct ModuleInfo {
    const char* versionKey;       // under HKEY_LOCAL_MACHINE
    const char* versionValue;     // its default value
    std::vector<CLSID> controls;  // marked safe for scripting and initialising
};
const ModuleInfo& ThisModule();

BOOL ModuleInitInstance();
void ModuleExitInstance();
HRESULT ModuleRegisterServer();
HRESULT ModuleUnregisterServer();
HRESULT ModuleGetClassObject(REFCLSID clsid, REFIID iid, void** object);
HRESULT ModuleCanUnloadNow();

// Component categories and threading-model keys.
HRESULT RegisterControlCategories(const CLSID* classes, int count);
HRESULT CreateComponentCategory(const CATID& category, const wchar_t* description);
HRESULT RegisterImplementedCategory(const CLSID& clsid, const CATID& category);
void RegisterApartmentModel(const std::vector<CLSID>& classes);
