/*
 * Keeps two process-wide values, the module's instance handle and its lock count, and finds the
 * module's path, folder and string resources through the handle. SetInstance should run first,
 * because until then Instance falls back to the handle of the running program.
 */
#include "platform/automation/module_state.h"

#include "platform/automation/strings.h"

namespace module {
namespace {
HINSTANCE g_instance = nullptr;
std::atomic<long> g_locks{0};
}  // namespace

HINSTANCE Instance() { return g_instance ? g_instance : GetModuleHandleW(nullptr); }

void SetInstance(HINSTANCE instance) { g_instance = instance; }

std::wstring Path() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(Instance(), path.data(), static_cast<DWORD>(path.size()));
        // A full buffer means the path was cut, so it doubles: 260, 520, 1040. A failed call
        // returns 0 and gives an empty path.
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

std::wstring Folder() {
    std::wstring path = Path();
    const size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
}

void Lock() { ++g_locks; }
void Unlock() { --g_locks; }
long LockCount() { return g_locks; }

std::string LoadResString(UINT id) {
    // The table holds UTF-16 text; a null buffer with length 0 returns a pointer to it.
    const wchar_t* text = nullptr;
    const int length = LoadStringW(Instance(), id, reinterpret_cast<wchar_t*>(&text), 0);
    // Resource strings carry no terminating null, so the length must go along.
    return length > 0 && text ? Utf8FromWide({text, static_cast<size_t>(length)}) : std::string();
}

}  // namespace module
