/*
 * Turns a bare library file name into a full path and reads the numeric version stored in that
 * file. FindLibraryFile tries its folders in order, and the first that holds the file wins.
 * Failures come back as an empty path or version 0, and ReadFileVersion takes an empty path, so
 * the two calls can be chained without a test between them.
 */
#include "vision/core/binding/library_file.h"

#include <windows.h>

namespace rk::binding {
namespace {

std::wstring FolderOf(HMODULE module) {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(module, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return std::wstring();
        // A buffer that is too small gets a truncated path and a length equal to its size, so only
        // a smaller length is a complete path.
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    const std::size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
}

std::wstring OwnModuleFolder() {
    HMODULE self = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&OwnModuleFolder), &self);
    return self == nullptr ? std::wstring() : FolderOf(self);
}

std::wstring SystemFolder(UINT(WINAPI* query)(LPWSTR, UINT)) {
    wchar_t folder[MAX_PATH];
    const UINT length = query(folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return std::wstring();
    return std::wstring(folder, length) + L"\\";
}

}  // namespace

std::wstring FindLibraryFile(const wchar_t* fileName) {
    const std::wstring folders[] = {OwnModuleFolder(), FolderOf(nullptr), SystemFolder(GetSystemDirectoryW),
                                    SystemFolder(GetWindowsDirectoryW)};
    for (const std::wstring& folder : folders) {
        // Without this skip an unknown folder would leave the bare file name, which Windows
        // resolves against the current folder.
        if (folder.empty()) continue;
        const std::wstring path = folder + fileName;
        const DWORD attributes = GetFileAttributesW(path.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return path;
    }
    return std::wstring();
}

uint64_t ReadFileVersion(const std::wstring& path) {
    if (path.empty()) return 0;
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
    if (size == 0) return 0;
    std::string data(size, '\0');
    if (!GetFileVersionInfoW(path.c_str(), 0, size, data.data())) return 0;
    VS_FIXEDFILEINFO* info = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&info), &length) || info == nullptr ||
        length < sizeof(VS_FIXEDFILEINFO) || info->dwSignature != VS_FFI_SIGNATURE) {
        return 0;
    }
    return (uint64_t{info->dwFileVersionMS} << 32) | info->dwFileVersionLS;
}

}  // namespace rk::binding
