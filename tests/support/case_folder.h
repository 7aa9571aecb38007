// Cases that need a process and a folder of their own: a copy of the test program runs there with
// --case=NAME beside the files the case prepares, and its exit code is the case's result.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace test {

std::wstring OwnPath();
std::wstring FolderOf(const std::wstring& path);  // with its closing separator
std::vector<char> ReadFile(const std::wstring& path);
// Replaces the first occurrence of `from` (as long as `to`) in the bytes; FALSE when there is none.
bool Patch(std::vector<char>& bytes, const std::string& from, const std::string& to);

struct CaseFile {
    std::wstring path;  // within the case's folder; a subfolder must be the case's working folder
    std::vector<char> bytes;
};

// Makes a fresh folder, puts a copy of this program in it as `program` and the files that have bytes,
// runs the copy with --case=`name` in `workingFolder` (within the folder, "" for the folder itself),
// removes everything again and gives the copy's exit code (1000 when it did not run).
DWORD RunCaseInOwnFolder(const std::wstring& prefix, const std::string& name, const std::wstring& program,
                         const std::vector<CaseFile>& files, const std::wstring& workingFolder = L"");

}  // namespace test
