#include "rksrc/rkui3D/Pellavo/mesa_binding.h"

#include <cstring>

#include "platform/automation/module_state.h"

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
    char path[MAX_PATH];
    const DWORD length = GetModuleFileNameA(module::Instance(), path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return {};
    std::string folder(path, length);
    const size_t slash = folder.find_last_of("\\/");
    return slash == std::string::npos ? std::string() : folder.substr(0, slash + 1) + kMesaFile;
}

bool BindAll(Binding& binding) {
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
            binding.library = LoadLibraryA(binding.onlyPath.c_str());
        } else {
            for (const std::string& path : {SharedFolderMesa(), ModuleFolderMesa(), std::string(kMesaFile)}) {
                if (!path.empty()) binding.library = LoadLibraryA(path.c_str());
                if (binding.library) break;
            }
        }
        binding.bound = binding.library && BindAll(binding);
    }
    return binding.bound ? &binding.functions : nullptr;
}

void ResetMesaBinding(const char* path) {
    Binding& binding = TheBinding();
    if (binding.library) FreeLibrary(binding.library);
    binding = Binding{};
    if (path) binding.onlyPath = path;
}

}  // namespace pellavo
