#include "tests/support/case_folder.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace test {

std::wstring OwnPath() {
    wchar_t path[MAX_PATH];
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    return path;
}

std::wstring FolderOf(const std::wstring& path) { return path.substr(0, path.find_last_of(L"\\/") + 1); }

std::vector<char> ReadFile(const std::wstring& path) {
    std::ifstream in(path.c_str(), std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

bool Patch(std::vector<char>& bytes, const std::string& from, const std::string& to) {
    const auto found = std::search(bytes.begin(), bytes.end(), from.begin(), from.end());
    if (found == bytes.end()) return false;
    std::copy(to.begin(), to.end(), found);
    return true;
}

DWORD RunCaseInOwnFolder(const std::wstring& prefix, const std::string& name, const std::wstring& program,
                         const std::vector<CaseFile>& files, const std::wstring& workingFolder) {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const std::wstring wideName(name.begin(), name.end());
    const std::wstring root =
        std::wstring(temp) + prefix + std::to_wstring(GetCurrentProcessId()) + L"_" + wideName + L"\\";
    const std::wstring working = root + workingFolder;
    CreateDirectoryW(root.c_str(), nullptr);
    if (!workingFolder.empty()) CreateDirectoryW(working.c_str(), nullptr);
    const std::wstring copy = root + program;
    CopyFileW(OwnPath().c_str(), copy.c_str(), FALSE);
    for (const CaseFile& file : files) {
        if (file.bytes.empty()) continue;
        std::ofstream out((root + file.path).c_str(), std::ios::binary);
        out.write(file.bytes.data(), static_cast<std::streamsize>(file.bytes.size()));
    }
    std::wstring command = L"\"" + copy + L"\" --case=" + wideName;
    STARTUPINFOW startup{sizeof startup};
    PROCESS_INFORMATION process{};
    DWORD exitCode = 1000;
    if (CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, working.c_str(), &startup,
                       &process)) {
        WaitForSingleObject(process.hProcess, 120000);
        GetExitCodeProcess(process.hProcess, &exitCode);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    for (const CaseFile& file : files) DeleteFileW((root + file.path).c_str());
    DeleteFileW(copy.c_str());
    if (!workingFolder.empty()) RemoveDirectoryW(working.c_str());
    RemoveDirectoryW(root.c_str());
    return exitCode;
}

}  // namespace test
