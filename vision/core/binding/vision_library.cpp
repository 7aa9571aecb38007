// Lazy binding of the vision library: each function's pointer starts at a resolver that binds it at its
// first call, to the library's function or to one of its two failure stubs.
#include "vision/core/binding/vision_library.h"

#include "vision/core/binding/library_file.h"

#include <windows.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <string>

namespace rk::binding {
namespace {

constexpr wchar_t kVisionLibraryFile[] = L"hvvision.dll";
constexpr char kVisionLibraryName[] = "hvvision.dll";
// 8.6, whatever the build.
constexpr uint64_t kVisionLibraryMinimumVersion = 0x0008000600000000ull;

std::atomic<int32_t> g_bindingCode{0};
char g_failedLibraryName[1024];

enum class LoadState { NotTried, Loaded, LoadFailed };

struct VisionLibrary {
    std::mutex bindLock;  // guards the fields below and every binding
    LoadState state = LoadState::NotTried;
    HMODULE module = nullptr;
    int32_t(HV_CALL* setError)(int32_t, const char*) = nullptr;  // the library's own, when it has one
    std::mutex versionLock;
    uint64_t version = 0;
};

VisionLibrary& Vision() {
    static auto* library = new VisionLibrary();  // lives as long as the process: stubs may run at exit
    return *library;
}

void SetFailedLibraryName(const char* name) {
    std::strncpy(g_failedLibraryName, name, sizeof g_failedLibraryName - 1);
    g_failedLibraryName[sizeof g_failedLibraryName - 1] = '\0';
}

// Called by every stub: records why the call failed, and makes a loaded library's last error say so too
// (its own last error would otherwise read 0, that is success).
void RecordStubFailure(int32_t code) {
    g_bindingCode = code;
    int32_t(HV_CALL * setError)(int32_t, const char*) = nullptr;
    {
        VisionLibrary& library = Vision();
        const std::lock_guard guard(library.bindLock);
        setError = library.setError;
    }
    if (setError != nullptr) setError(code, nullptr);
}

// The status that a handle-family stub returns: callers add 0xBFF603FF to a status to make it a library
// error, which then gives the binding code itself.
int32_t StatusForCode(int32_t code) { return static_cast<int32_t>(static_cast<uint32_t>(code) - 0xBFF603FFu); }

template <class Result>
Result ZeroResult() {
    if constexpr (!std::is_void_v<Result>) return Result{};
}

enum class Binding { Function, LibraryMissing, Failed };

// Binds one import. The slot is the import's pointer; resolver is the value it starts with.
void* BindImport(int ordinal, const char* name, void** slot, void* resolver, void* libraryMissingStub,
                 void* failedStub) {
    VisionLibrary& library = Vision();
    const std::lock_guard guard(library.bindLock);
    void* current = __atomic_load_n(slot, __ATOMIC_ACQUIRE);
    if (current != resolver) return current;  // another thread bound it meanwhile

    void* target = nullptr;
    const int32_t gate = CheckVisionLibraryVersion();
    g_bindingCode = gate;
    if (gate != 0) {
        target = failedStub;
    } else {
        if (library.state == LoadState::NotTried) {
            const std::wstring path = FindLibraryFile(kVisionLibraryFile);
            library.module = LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
            library.state = library.module != nullptr ? LoadState::Loaded : LoadState::LoadFailed;
            if (library.module != nullptr) {
                library.setError = reinterpret_cast<int32_t(HV_CALL*)(int32_t, const char*)>(
                    GetProcAddress(library.module, "tavoSetError"));
            }
        }
        if (library.state == LoadState::LoadFailed) {
            // Every import of a library that did not load binds to its library-missing stub.
            g_bindingCode = kTavoErrorLibraryNotLoaded;
            SetFailedLibraryName(kVisionLibraryName);
            target = libraryMissingStub;
        } else {
            const FARPROC function = ordinal != 0 ? GetProcAddress(library.module, MAKEINTRESOURCEA(ordinal))
                                                  : GetProcAddress(library.module, name);
            if (function != nullptr) {
                target = reinterpret_cast<void*>(function);
            } else {
                g_bindingCode = kTavoErrorFunctionNotFound;
                SetFailedLibraryName(kVisionLibraryName);
                target = failedStub;
            }
        }
    }
    __atomic_store_n(slot, target, __ATOMIC_RELEASE);
    return target;
}

// Stubs written by hand: those whose result is not a plain zero, and those that must leave their
// outputs defined.
int32_t HV_CALL CustomStub_tavoGetLastError(void) { return GetBindingCode(); }
int32_t HV_CALL CustomStub_tavoSetError(int32_t, const char*) { return GetBindingCode(); }
void HV_CALL CustomStub_tavoPrivHandleInit(TavoHandle* handle) {
    if (handle != nullptr) *handle = TavoHandle{};
}
int32_t HV_CALL CustomStub_tavoPrivHandleGetData(const TavoHandle*, void** data) {
    if (data != nullptr) *data = nullptr;
    return StatusForCode(GetBindingCode());
}
int32_t HV_CALL CustomStub_tavoPrivHandleAccessData(const TavoHandle* handle, void** data) {
    return CustomStub_tavoPrivHandleGetData(handle, data);
}
int32_t HV_CALL CustomStub_tavoPrivHandleGetCount(const TavoHandle*, int32_t* count) {
    if (count != nullptr) *count = 0;
    return StatusForCode(GetBindingCode());
}
int32_t HV_CALL CustomStub_tavoPrivArray2DGetSize(const Priv_Array2D*, int32_t* rows, int32_t* columns) {
    if (rows != nullptr) *rows = 0;
    if (columns != nullptr) *columns = 0;
    return 0;
}
int32_t HV_CALL CustomStub_tavoPrivArray2DGetData(const Priv_Array2D*, void** data) {
    if (data != nullptr) *data = nullptr;
    return 0;
}

#define HV_STUB_BODY_Zero(result, name, arguments) return ZeroResult<result>();
#define HV_STUB_BODY_Status(result, name, arguments) return StatusForCode(GetBindingCode());
#define HV_STUB_BODY_Custom(result, name, arguments) return CustomStub_##name arguments;

#define HV_NAMED 0
#define HV_ORDINAL(n) n
#define HV_FUNCTION(exported, stub, result, name, parameters, arguments) \
    result HV_CALL LibraryMissing_##name parameters {                    \
        RecordStubFailure(kTavoErrorLibraryNotLoaded);                   \
        HV_STUB_BODY_##stub(result, name, arguments)                     \
    }                                                                    \
    result HV_CALL Failed_##name parameters {                            \
        RecordStubFailure(kBindingLibraryTooOld);                        \
        HV_STUB_BODY_##stub(result, name, arguments)                     \
    }                                                                    \
    result HV_CALL Resolve_##name parameters;
#include "hvvision/functions.h"
#undef HV_FUNCTION

}  // namespace

int32_t GetBindingCode() { return g_bindingCode; }
const char* GetFailedLibraryName() { return g_failedLibraryName; }

uint64_t GetVisionLibraryVersion() {
    VisionLibrary& library = Vision();
    const std::lock_guard guard(library.versionLock);
    if (library.version == 0) library.version = ReadFileVersion(FindLibraryFile(kVisionLibraryFile));
    return library.version;
}

int32_t CheckVisionLibraryVersion() {
    const uint64_t majorMinor = GetVisionLibraryVersion() >> 32;
    return majorMinor >= (kVisionLibraryMinimumVersion >> 32) ? 0 : kBindingLibraryTooOld;
}

int32_t CheckLibraryVersion(const char* fileName) {
    if (fileName != nullptr && lstrcmpiA(fileName, kVisionLibraryName) == 0) return CheckVisionLibraryVersion();
    return 0;
}

}  // namespace rk::binding

// The pointers, each starting at its resolver.
#define HV_FUNCTION(exported, stub, result, name, parameters, arguments) \
    result(HV_CALL* name) parameters = &rk::binding::Resolve_##name;
#include "hvvision/functions.h"
#undef HV_FUNCTION

namespace rk::binding {
namespace {
#define HV_FUNCTION(exported, stub, result, name, parameters, arguments)                                             \
    result HV_CALL Resolve_##name parameters {                                                                       \
        void* target =                                                                                               \
            BindImport(exported, #name, reinterpret_cast<void**>(&::name), reinterpret_cast<void*>(&Resolve_##name), \
                       reinterpret_cast<void*>(&LibraryMissing_##name), reinterpret_cast<void*>(&Failed_##name));    \
        return reinterpret_cast<decltype(::name)>(target) arguments;                                                 \
    }
#include "hvvision/functions.h"
#undef HV_FUNCTION
#undef HV_ORDINAL
#undef HV_NAMED
}  // namespace
}  // namespace rk::binding
