// Where the module finds the libraries it binds to, and their file versions.
#pragma once

#include <stdint.h>

#include <string>

namespace rk::binding {

// The full path of a library file that the module uses: in the module's own folder, else the
// application's, the system's or the Windows folder. The current folder is never searched, so a file
// planted there is not loaded. Empty when there is none.
std::wstring FindLibraryFile(const wchar_t* fileName);

// The file version (most significant word first), or 0 when the file has none or cannot be read.
uint64_t ReadFileVersion(const std::wstring& path);

}  // namespace rk::binding
