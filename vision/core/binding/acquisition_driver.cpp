// Lazy binding of the acquisition driver: each function's pointer starts at a resolver that binds it at its
// first call, to the driver's function or to one of its three failure stubs.
#include "vision/core/binding/acquisition_driver.h"

#include "vision/core/binding/library_file.h"

#include <windows.h>

#include <atomic>
#include <mutex>
#include <string>

namespace rk::binding {
namespace {

constexpr wchar_t kDriverFile[] = L"tavo.dll";
// Above 2.2.0: major.minor 2.2 needs build 1 or later (the low 32 bits at least 0x10000).
constexpr uint32_t kMinimumMajorMinor = 0x20002;
constexpr uint32_t kMinimumLowWord = 0x10000;

std::atomic<int32_t> g_bindingCode{0};

enum class LoadState { NotTried, Loaded, LoadFailed };

struct Driver {
    std::mutex bindLock;  // guards the fields below and every binding
    LoadState state = LoadState::NotTried;
    HMODULE module = nullptr;
    std::mutex versionLock;
    uint64_t version = 0;
};

Driver& TheDriver() {
    static auto* driver = new Driver();  // lives as long as the process: stubs may run at exit
    return *driver;
}

// Binds one import. The slot is the import's pointer; resolver is the value it starts with.
void* BindImport(const char* name, void** slot, void* resolver, void* notLoadedStub, void* missingStub,
                 void* tooOldStub) {
    Driver& driver = TheDriver();
    const std::lock_guard guard(driver.bindLock);
    void* current = __atomic_load_n(slot, __ATOMIC_ACQUIRE);
    if (current != resolver) return current;  // another thread bound it meanwhile

    void* target = nullptr;
    const int32_t gate = CheckAcquisitionDriverVersion();
    g_bindingCode = gate;
    if (gate != 0) {
        target = tooOldStub;
    } else {
        if (driver.state == LoadState::NotTried) {
            const std::wstring path = FindLibraryFile(kDriverFile);
            driver.module = LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
            driver.state = driver.module != nullptr ? LoadState::Loaded : LoadState::LoadFailed;
        }
        if (driver.state == LoadState::LoadFailed) {
            g_bindingCode = kDriverNotLoaded;
            target = notLoadedStub;
        } else if (const FARPROC function = GetProcAddress(driver.module, name); function != nullptr) {
            target = reinterpret_cast<void*>(function);
        } else {
            g_bindingCode = kDriverFunctionMissing;
            target = missingStub;
        }
    }
    __atomic_store_n(slot, target, __ATOMIC_RELEASE);
    return target;
}

#define TV_DRIVER
#define TV_TEST
#define TV_FUNCTION(kind, name, parameters, arguments)                           \
    int32_t TV_CALL NotLoaded_##name parameters { return kDriverNotLoaded; }     \
    int32_t TV_CALL Missing_##name parameters { return kDriverFunctionMissing; } \
    int32_t TV_CALL TooOld_##name parameters { return kDriverTooOld; }           \
    int32_t TV_CALL Resolve_##name parameters;
#include "tavo/functions.h"
#undef TV_FUNCTION

}  // namespace

int32_t GetDriverBindingCode() { return g_bindingCode; }

uint64_t GetAcquisitionDriverVersion() {
    Driver& driver = TheDriver();
    const std::lock_guard guard(driver.versionLock);
    if (driver.version == 0) driver.version = ReadFileVersion(FindLibraryFile(kDriverFile));
    return driver.version;
}

int32_t CheckAcquisitionDriverVersion() {
    const uint64_t version = GetAcquisitionDriverVersion();
    const auto majorMinor = static_cast<uint32_t>(version >> 32);
    const auto low = static_cast<uint32_t>(version);
    const bool newEnough =
        majorMinor > kMinimumMajorMinor || (majorMinor == kMinimumMajorMinor && low >= kMinimumLowWord);
    return newEnough ? 0 : kDriverTooOld;
}

}  // namespace rk::binding

// The pointers, each starting at its resolver.
#define TV_FUNCTION(kind, name, parameters, arguments) int32_t(TV_CALL* name) parameters = &rk::binding::Resolve_##name;
#include "tavo/functions.h"
#undef TV_FUNCTION

namespace rk::binding {
namespace {
#define TV_FUNCTION(kind, name, parameters, arguments)                                                                \
    int32_t TV_CALL Resolve_##name parameters {                                                                       \
        void* target = BindImport(#name, reinterpret_cast<void**>(&::name), reinterpret_cast<void*>(&Resolve_##name), \
                                  reinterpret_cast<void*>(&NotLoaded_##name),                                         \
                                  reinterpret_cast<void*>(&Missing_##name), reinterpret_cast<void*>(&TooOld_##name)); \
        return reinterpret_cast<decltype(::name)>(target) arguments;                                                  \
    }
#include "tavo/functions.h"
#undef TV_FUNCTION
#undef TV_TEST
#undef TV_DRIVER
}  // namespace
}  // namespace rk::binding
