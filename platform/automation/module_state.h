// The module as a COM server: its instance handle, the count of live objects and locks that decides
// whether it may unload, and its own folder.
#pragma once

#include "platform/windows_headers.h"

namespace module {

HINSTANCE Instance();  // the module's own handle (the program's in a program that links the objects)
void SetInstance(HINSTANCE instance);
std::wstring Path();    // the module's file
std::wstring Folder();  // the module's folder, with a trailing backslash

void Lock();  // a live object or a client's LockServer
void Unlock();
long LockCount();

// Loads a string-table entry; empty when missing.
std::string LoadResString(UINT id);

}  // namespace module

inline void AfxOleLockApp() { module::Lock(); }
inline void AfxOleUnlockApp() { module::Unlock(); }
