// The module's entry point and its four exports.
#include "framework/module/server.h"
#include "platform/automation/module_state.h"
#include "platform/automation/thread_slot.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    switch (reason) {
        case DLL_PROCESS_ATTACH:
            module::SetInstance(instance);
            return ModuleInitInstance();
        case DLL_THREAD_DETACH:
            ThreadSlotBase::ThreadDetached();
            break;
        case DLL_PROCESS_DETACH:
            ModuleExitInstance();
            ThreadSlotBase::ProcessDetached();
            break;
        default:
            break;
    }
    return TRUE;
}

STDAPI DllRegisterServer() { return ModuleRegisterServer(); }
STDAPI DllUnregisterServer() { return ModuleUnregisterServer(); }
STDAPI DllGetClassObject(REFCLSID clsid, REFIID iid, void** object) { return ModuleGetClassObject(clsid, iid, object); }
STDAPI DllCanUnloadNow() { return ModuleCanUnloadNow(); }
