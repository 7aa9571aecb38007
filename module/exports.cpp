// The module's entry point and its four exports.
#include "framework/module/server.h"
#include "platform/automation/module_state.h"
#include "platform/automation/thread_slot.h"
#include "rksrc/rkui3D/Pellavo/images3d.h"
#include "rksrc/rkui3D/Pellavo/render.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
    switch (reason) {
        case DLL_PROCESS_ATTACH:
            module::SetInstance(instance);
            // Returning FALSE makes the load fail, and Windows then sends DLL_PROCESS_DETACH, so
            // the teardown below also runs when neither pellavo call was reached.
            if (!ModuleInitInstance()) return FALSE;
            pellavo::InstallRender3DImages();
            pellavo::Render3DInitModule();
            return TRUE;
        case DLL_THREAD_DETACH:
            ThreadSlotBase::ThreadDetached();
            break;
        // `reserved` is null after FreeLibrary or a failed load, and non-null when the process is
        // ending.
        case DLL_PROCESS_DETACH:
            // At process exit Mesa may be unloaded already: its context is left to the system then.
            pellavo::Render3DTermModule(reserved != nullptr);
            // Teardown runs in the reverse order of attach: rendering goes first, then the module
            // instance, and the thread slots last, after the code that ran before them has
            // finished.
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
