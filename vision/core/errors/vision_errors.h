// How failures of the vision library and the acquisition driver reach clients: reading the library's
// last error, translating library codes into the module's own error numbers and back, and raising them
// as dispatch exceptions with the library's own text.
#pragma once

#include <cstdint>

// Library codes the module names.
constexpr long kLibraryVisionFirst = static_cast<int32_t>(0xBFF60400);
constexpr long kLibraryVisionLast = static_cast<int32_t>(0xBFF607FE);
constexpr uint32_t kLibraryDriverFirst = 0xBFF60001;
constexpr uint32_t kLibraryDriverLast = 0xBFF6013C;
constexpr long kLibraryDriverBase = static_cast<int32_t>(0xBFF60000);
constexpr long kLibraryWarningFirst = 0x3FF60001;
constexpr long kLibraryWarningLast = 0x3FF6000A;
constexpr long kLibraryWarningBase = 0x3FF60000;
constexpr long kLibraryTypeNotHandled = static_cast<int32_t>(0xBFF60450);
// What a handle-family status adds to become a library code.
constexpr long kHandleStatusToLibrary = static_cast<int32_t>(0xBFF603FF);

// Own numbers of the library and driver ranges.
constexpr long kOwnVisionBase = 31000;  // -(31000 + offset)
constexpr long kOwnDriverLowBase = 30800;
constexpr long kOwnDriverHighBase = 30100;
constexpr long kDriverHighFirst = 200;
constexpr long kOwnWarningBase = 30800;

// The library's last error, translated by MapVisionError; the library's error is cleared.
long GetLastVisionError();
// Raises a negative code as a dispatch exception with help context 501; does nothing for 0 or more.
// The operation part of the message is `operationText`, or the string `operationStringId` when null.
void RaiseVisionError(long code, unsigned operationStringId = 0, const char* operationText = nullptr);
// Raises the last library error when there is one (GetLastVisionError, then RaiseVisionError).
void RaiseLastVisionError();
long MapVisionError(long code);
long MapLibraryErrorToOwn(long code);
long MapOwnErrorToLibrary(long code, bool raiseIfUnmapped);
// The text of the current binding failure in `dest` (1024 bytes); returns the binding code.
long FormatBindingFailureText(char* dest);
constexpr unsigned kBindingTextSize = 1024;
