// What every part of the driver shares: statuses and their texts, the last error of each thread, the
// lock, the handle registry, the planned failures of tests, and the entry point.
#include <cstring>
#include <exception>
#include <new>
#include <string>
#include <unordered_map>

#include <opencv2/core.hpp>

#include "libraries/tavo/core/driver.h"
#include "tavo/tavo.h"

namespace tv {
namespace {

struct StatusText {
    int32_t status;
    const char* text;
};
constexpr StatusText kStatusTexts[] = {
#define TV_STATUS(name, code, text) {static_cast<int32_t>(code), text},
#include "tavo/errors.h"
#undef TV_STATUS
};

// The slot holds the code itself, so a thread owns no memory that would have to be freed when it ends.
DWORD g_lastStatusSlot = TLS_OUT_OF_INDEXES;

struct Plan {
    uint32_t callsToSkip = 0;
    int32_t status = 0;
};
// Guarded by Lock().
std::unordered_map<std::string, Plan>& Plans() {
    static auto* plans = new std::unordered_map<std::string, Plan>();  // lives as long as the process
    return *plans;
}

struct Registry {
    std::unordered_map<uint32_t, std::shared_ptr<Object>> objects;
    uint32_t nextId = 0x1000;
};
Registry& Handles() {
    static auto* registry = new Registry();
    return *registry;
}

// The status a test planned for this call of the function, or 0.
int32_t TakePlannedStatus(const char* function) {
    const Guard guard(Lock());
    const auto found = Plans().find(function);
    if (found == Plans().end()) return 0;
    if (found->second.callsToSkip > 0) {
        --found->second.callsToSkip;
        return 0;
    }
    const int32_t status = found->second.status;
    Plans().erase(found);
    return status;
}

int32_t StatusOfCurrentException() noexcept {
    try {
        throw;
    } catch (const Failure& failure) {
        return failure.status;
    } catch (const std::bad_alloc&) {
        return IMG_ERR_NOMEM;
    } catch (const cv::Exception& exception) {
        return exception.code == cv::Error::StsNoMem ? IMG_ERR_NOMEM : IMG_ERR_INTERNAL;
    } catch (...) {
        return IMG_ERR_INTERNAL;
    }
}

}  // namespace

void InitializeLastStatusSlot() { g_lastStatusSlot = TlsAlloc(); }
void FreeLastStatusSlot() {
    if (g_lastStatusSlot != TLS_OUT_OF_INDEXES) TlsFree(g_lastStatusSlot);
    g_lastStatusSlot = TLS_OUT_OF_INDEXES;
}

void SetLastStatus(int32_t status) {
    TlsSetValue(g_lastStatusSlot, reinterpret_cast<void*>(static_cast<intptr_t>(status)));
}

int32_t TakeLastStatus() {
    const DWORD systemError = ::GetLastError();  // TlsGetValue clears it; callers do not expect that
    const auto status = static_cast<int32_t>(reinterpret_cast<intptr_t>(TlsGetValue(g_lastStatusSlot)));
    TlsSetValue(g_lastStatusSlot, nullptr);
    ::SetLastError(systemError);
    return status;
}

const char* FindStatusText(int32_t status) {
    for (const StatusText& entry : kStatusTexts) {
        if (entry.status == status) return entry.text;
    }
    return nullptr;
}

int32_t RunExport(const char* function, int32_t (*body)(void*), void* context) noexcept {
    int32_t planned = 0;
    int32_t status = 0;
    try {
        planned = TakePlannedStatus(function);
        status = planned < 0 ? planned : body(context);
    } catch (...) {
        status = StatusOfCurrentException();
    }
    if (status == 0 && planned > 0) status = planned;
    if (status < 0) SetLastStatus(status);
    return status;
}

std::mutex& Lock() {
    static auto* lock = new std::mutex();  // lives as long as the process: threads may end at exit
    return *lock;
}
std::condition_variable& Changed() {
    static auto* changed = new std::condition_variable();
    return *changed;
}

uint32_t AddHandle(std::shared_ptr<Object> object) {
    Registry& registry = Handles();
    uint32_t id = registry.nextId++;
    while (id == 0 || registry.objects.contains(id)) id = registry.nextId++;
    object->id = id;
    registry.objects.emplace(id, std::move(object));
    return id;
}
void RemoveHandle(uint32_t id) { Handles().objects.erase(id); }
std::shared_ptr<Object> FindHandle(uint32_t id) {
    const auto found = Handles().objects.find(id);
    return found == Handles().objects.end() ? nullptr : found->second;
}
uint32_t CountHandles() { return static_cast<uint32_t>(Handles().objects.size()); }

}  // namespace tv

extern "C" {

int32_t TV_CALL imgShowError(int32_t status, char* text) {
    return tv::Export(__func__, [&] {
        tv::RequirePointer(text);
        const char* found = tv::FindStatusText(status);
        const std::string message = found != nullptr ? found
                                    : status == 0    ? "<IMG_ERR_OK> No error"
                                                     : "<IMG_ERR_UNKNOWN> Unknown status " + std::to_string(status);
        constexpr std::size_t kTextSize = 256;
        const std::size_t length = std::min(message.size(), kTextSize - 1);
        std::memcpy(text, message.data(), length);
        text[length] = '\0';
        return found != nullptr || status == 0 ? 0 : IMG_ERR_BADVAL;
    });
}

int32_t TV_CALL hvtavouGetLastError(int32_t* status) {
    if (status == nullptr) return IMG_ERR_BADARG;
    *status = tv::TakeLastStatus();
    return 0;
}

int32_t TV_CALL hvtavouSimFailCall(const char* function, uint32_t callsToSkip, int32_t status) {
    return tv::Export(__func__, [&] {
        tv::RequirePointer(function);
        const tv::Guard guard(tv::Lock());
        if (status == 0) {
            tv::Plans().erase(function);
        } else {
            tv::Plans()[function] = tv::Plan{callsToSkip, status};
        }
        return 0;
    });
}

int32_t TV_CALL hvtavouSimGetLiveHandles(uint32_t* count) {
    return tv::Export(__func__, [&] {
        tv::RequirePointer(count);
        const tv::Guard guard(tv::Lock());
        *count = tv::CountHandles();
        return 0;
    });
}

}  // extern "C"

namespace tv {
void InitializeLastStatusSlot();
void FreeLastStatusSlot();
}  // namespace tv

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
    switch (reason) {
        case DLL_PROCESS_ATTACH:
            tv::InitializeLastStatusSlot();
            break;
        case DLL_PROCESS_DETACH:
            tv::FreeLastStatusSlot();
            break;
        default:
            // DLL_THREAD_DETACH: a thread's only state is its last status, kept in the slot's own value,
            // so there is nothing to free.
            break;
    }
    return TRUE;
}
