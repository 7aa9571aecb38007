// What the module's type library is called. Each module defines ThisTypeLibrary() once.
#pragma once

#include "platform/windows_headers.h"

namespace automation {

struct TypeLibraryInfo {
    GUID libid;
    const char* name;
    WORD major, minor;
    const char* help;
    const char* helpFile;
};

const TypeLibraryInfo& ThisTypeLibrary();

}  // namespace automation
