// Entry point of hvvision.dll.
#include <windows.h>

namespace hv {
void InitializeLastErrorSlot();
void FreeLastErrorSlot();
}  // namespace hv

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
    switch (reason) {
        case DLL_PROCESS_ATTACH:
            hv::InitializeLastErrorSlot();
            break;
        case DLL_PROCESS_DETACH:
            hv::FreeLastErrorSlot();
            break;
        default:
            // DLL_THREAD_DETACH: a thread's only state is its last error, kept in the slot's own value,
            // so there is nothing to free.
            break;
    }
    return TRUE;
}
