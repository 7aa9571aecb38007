#include "rksrc/rkui3D/Pellavo/mesa_binding.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <malloc.h>

#include <algorithm>
#include <utility>

#include "platform/automation/module_state.h"
#include "platform/automation/strings.h"

namespace pellavo {

namespace {

constexpr char kInstallerKey[] = "SOFTWARE\\Halvorn\\Common\\Installer";
constexpr char kSharedFolderValue[] = "HVSHAREDDIR";
constexpr char kMesaFile[] = "mesa.dll";
constexpr DWORD kLongestSharedFolder = 486;  // bytes read, the terminator included

struct Binding {
    bool tried = false;
    HMODULE library = nullptr;
    MesaFunctions functions;
    bool bound = false;
    std::string onlyPath;
};

Binding& TheBinding() {
    static Binding binding;
    return binding;
}

std::string SharedFolderMesa() {
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kInstallerKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return {};
    char value[kLongestSharedFolder] = {};
    DWORD type = 0, size = sizeof(value);
    const LONG read = RegQueryValueExA(key, kSharedFolderValue, nullptr, &type, reinterpret_cast<BYTE*>(value), &size);
    RegCloseKey(key);
    if (read != ERROR_SUCCESS) return {};
    return SharedMesaPath(type, value, size);
}

std::string ModuleFolderMesa() {
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(module::Instance(), path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return {};
    const std::string folder = Utf8FromWide(std::wstring_view(path, length));
    const size_t slash = folder.find_last_of("\\/");
    return slash == std::string::npos ? std::string() : folder.substr(0, slash + 1) + kMesaFile;
}

#if defined(__i386__)
// Mesa keeps matrices and vectors that its SSE code reads as aligned to 16 bytes in blocks from the
// C heap, which a 32-bit Windows process aligns to 8 only. Its heap functions are therefore bound to
// ones that align to 16. A block carries its heap pointer and a tag before it; blocks that the library
// had before the binding (its own start-up) have no tag and go back to the heap as they came.
constexpr uintptr_t kAlignedTag = 0x4D655341;

struct AlignedHeader {
    void* block;
    uintptr_t tag;
};

AlignedHeader* HeaderOf(void* p) { return reinterpret_cast<AlignedHeader*>(p) - 1; }
bool Ours(void* p) { return p && (reinterpret_cast<uintptr_t>(p) & 15) == 0 && HeaderOf(p)->tag == kAlignedTag; }

void* __cdecl AlignedMalloc(size_t size) {
    void* block = std::malloc(size + 16 + sizeof(AlignedHeader));
    if (!block) return nullptr;
    const uintptr_t start = (reinterpret_cast<uintptr_t>(block) + sizeof(AlignedHeader) + 15) & ~uintptr_t{15};
    void* p = reinterpret_cast<void*>(start);
    *HeaderOf(p) = AlignedHeader{block, kAlignedTag};
    return p;
}

void __cdecl AlignedFree(void* p) {
    if (!p) return;
    if (!Ours(p)) return std::free(p);
    void* block = HeaderOf(p)->block;
    HeaderOf(p)->tag = 0;
    std::free(block);
}

void* __cdecl AlignedCalloc(size_t count, size_t size) {
    if (size && count > SIZE_MAX / size) return nullptr;
    void* p = AlignedMalloc(count * size);
    if (p) std::memset(p, 0, count * size);
    return p;
}

size_t UsableSize(void* p) {
    if (!Ours(p)) return _msize(p);
    void* block = HeaderOf(p)->block;
    return _msize(block) - (static_cast<char*>(p) - static_cast<char*>(block));
}

void* __cdecl AlignedRealloc(void* p, size_t size) {
    if (!p) return AlignedMalloc(size);
    if (size == 0) {
        AlignedFree(p);
        return nullptr;
    }
    void* moved = AlignedMalloc(size);
    if (!moved) return nullptr;
    std::memcpy(moved, p, std::min(size, UsableSize(p)));
    AlignedFree(p);
    return moved;
}

char* __cdecl AlignedStrdup(const char* text) {
    if (!text) return nullptr;
    const size_t length = std::strlen(text) + 1;
    char* copy = static_cast<char*>(AlignedMalloc(length));
    if (copy) std::memcpy(copy, text, length);
    return copy;
}

// Points the library's imports of the C heap functions at the aligning ones.
void AlignLibraryHeap(HMODULE library) {
    auto* base = reinterpret_cast<BYTE*>(library);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (!imports.VirtualAddress) return;
    const std::pair<const char*, void*> replacements[] = {
        {"malloc", reinterpret_cast<void*>(&AlignedMalloc)},   {"calloc", reinterpret_cast<void*>(&AlignedCalloc)},
        {"realloc", reinterpret_cast<void*>(&AlignedRealloc)}, {"free", reinterpret_cast<void*>(&AlignedFree)},
        {"_strdup", reinterpret_cast<void*>(&AlignedStrdup)},  {"strdup", reinterpret_cast<void*>(&AlignedStrdup)},
    };
    for (auto* d = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress); d->Name; ++d) {
        if (_stricmp(reinterpret_cast<const char*>(base + d->Name), "msvcrt.dll") != 0 || !d->OriginalFirstThunk)
            continue;
        auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + d->OriginalFirstThunk);
        auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + d->FirstThunk);
        for (; names->u1.AddressOfData; ++names, ++slots) {
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
            const char* name = reinterpret_cast<const char*>(
                reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData)->Name);
            for (const auto& [wanted, function] : replacements) {
                if (std::strcmp(name, wanted) != 0) continue;
                DWORD old = 0;
                if (VirtualProtect(&slots->u1.Function, sizeof(slots->u1.Function), PAGE_READWRITE, &old)) {
                    slots->u1.Function = reinterpret_cast<uintptr_t>(function);
                    VirtualProtect(&slots->u1.Function, sizeof(slots->u1.Function), old, &old);
                }
            }
        }
    }
}
#endif

bool BindAll(Binding& binding) {
#if defined(__i386__)
    AlignLibraryHeap(binding.library);
#endif
    bool all = true;
#define PELLAVO_MESA_BIND(result, name, parameters)                                                                  \
    binding.functions.name = reinterpret_cast<result(APIENTRY*) parameters>(GetProcAddress(binding.library, #name)); \
    all = all && binding.functions.name != nullptr;
    PELLAVO_MESA_FUNCTIONS(PELLAVO_MESA_BIND)
#undef PELLAVO_MESA_BIND
    return all;
}

}  // namespace

std::string SharedMesaPath(DWORD type, const char* value, DWORD size) {
    // Only a terminated, non-empty string counts; nothing past its terminator is read.
    if (type != REG_SZ || size == 0 || size > kLongestSharedFolder || !value) return {};
    const void* end = std::memchr(value, 0, size);
    if (!end) return {};
    std::string path(value, static_cast<const char*>(end) - value);
    if (path.empty()) return {};
    if (path.back() != '\\') path += '\\';
    return path + "Mesa\\" + kMesaFile;
}

const MesaFunctions* Mesa() {
    Binding& binding = TheBinding();
    if (!binding.tried) {
        binding.tried = true;
        if (!binding.onlyPath.empty()) {
            binding.library = LoadLibraryW(WideFromUtf8(binding.onlyPath).c_str());
        } else {
            for (const std::string& path : {SharedFolderMesa(), ModuleFolderMesa(), std::string(kMesaFile)}) {
                if (!path.empty()) binding.library = LoadLibraryW(WideFromUtf8(path).c_str());
                if (binding.library) break;
            }
        }
        binding.bound = binding.library && BindAll(binding);
    }
    return binding.bound ? &binding.functions : nullptr;
}

std::string BoundMesaPath() {
    const Binding& binding = TheBinding();
    char path[MAX_PATH];
    if (!binding.bound) return {};
    const DWORD length = GetModuleFileNameA(binding.library, path, MAX_PATH);
    return length && length < MAX_PATH ? std::string(path, length) : std::string();
}

void ResetMesaBinding(const char* path) {
    Binding& binding = TheBinding();
    if (binding.library) FreeLibrary(binding.library);
    binding = Binding{};
    if (path) binding.onlyPath = path;
}

}  // namespace pellavo
