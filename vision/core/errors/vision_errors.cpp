#include "vision/core/errors/vision_errors.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "framework/errors/errors.h"
#include "vision/core/binding/vision_library.h"

namespace {

struct MappedError {
    long library;
    long own;
};
// Library codes that have a text of the module's own.
constexpr MappedError kMappedErrors[] = {
    {static_cast<int32_t>(0xBFF605B8), -30235}, {static_cast<int32_t>(0xBFF6072E), -30236},
    {static_cast<int32_t>(0xBFF60742), -30234}, {static_cast<int32_t>(0xBFF60759), -30228},
    {static_cast<int32_t>(0xBFF6075B), -30229}, {static_cast<int32_t>(0xBFF60761), -30230},
    {static_cast<int32_t>(0xBFF60774), -30231}, {static_cast<int32_t>(0xBFF60797), -30233},
    {static_cast<int32_t>(0xBFF6079A), -30232},
};

bool IsVisionCode(long code) { return code >= kLibraryVisionFirst && code <= kLibraryVisionLast; }
bool IsDriverCode(long code) {
    const auto u = static_cast<uint32_t>(code);
    return u >= kLibraryDriverFirst && u <= kLibraryDriverLast;
}
long DriverOwn(long code) {
    const long k = code - kLibraryDriverBase;
    return k < kDriverHighFirst ? -(kOwnDriverLowBase + k) : -(kOwnDriverHighBase + k);
}

// The library's text of a code: a driver text loses its bracketed name.
std::string LibraryText(long code) {
    char* text = tavoGetErrorText(static_cast<int32_t>(code));
    if (!text) return LoadResString(kStrNoErrorText);
    std::string result = text;
    tavoPrivFreeObject(text);
    const size_t name = result.find("<IMG_ERR");
    if (name != std::string::npos) {
        const size_t close = result.find("> ", name);
        // A driver text without "> " keeps its whole text.
        if (close != std::string::npos && close + 2 < result.size()) {
            result = result.substr(close + 2);
            result[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(result[0])));
        }
    }
    return result;
}

}  // namespace

long MapVisionError(long code) {
    for (const MappedError& mapped : kMappedErrors)
        if (mapped.library == code) return mapped.own;
    return code;
}

long GetLastVisionError() {
    const long code = MapVisionError(tavoGetLastError());
    tavoClearError();
    return code;
}

void RaiseLastVisionError() { RaiseVisionError(GetLastVisionError()); }

long MapLibraryErrorToOwn(long code) {
    if (IsVisionCode(code)) return -(kOwnVisionBase + (code - kLibraryVisionFirst));
    if (IsDriverCode(code)) return DriverOwn(code);
    if (code >= kLibraryWarningFirst && code <= kLibraryWarningLast)
        return kOwnWarningBase + (code - kLibraryWarningBase);
    return code;
}

long MapOwnErrorToLibrary(long code, bool raiseIfUnmapped) {
    constexpr long kVisionOwnLast = -(kOwnVisionBase + (kLibraryVisionLast - kLibraryVisionFirst));  // -32022
    if (code >= kVisionOwnLast && code <= -kOwnVisionBase) return kLibraryVisionFirst + (-kOwnVisionBase - code);
    if (code >= -30999 && code <= -30801) return kLibraryDriverBase + (-code - kOwnDriverLowBase);
    if (code >= -30416 && code <= -30300) return kLibraryDriverBase + (-code - kOwnDriverHighBase);
    // Warnings map back for the ten numbers that the forward mapping gives.
    if (code >= kOwnWarningBase + 1 && code <= kOwnWarningBase + (kLibraryWarningLast - kLibraryWarningBase))
        return kLibraryWarningBase + (code - kOwnWarningBase);
    if (raiseIfUnmapped) RaiseErrorWithCodeText(kErrorUnexpected, 501, kHelpContextFromString);
    return code;
}

long FormatBindingFailureText(char* dest) {
    const long code = rk::binding::GetBindingCode();
    const char* library = rk::binding::GetFailedLibraryName();
    if (code == kTavoErrorLibraryNotLoaded)
        std::snprintf(dest, kBindingTextSize, "Error loading %s", library);
    else if (code == kTavoErrorFunctionNotFound)
        std::snprintf(dest, kBindingTextSize, "Function was not found in %s", library);
    else
        std::snprintf(dest, kBindingTextSize, "%s", LoadErrorText(rk::binding::kBindingLibraryTooOld).c_str());
    return code;
}

void RaiseVisionError(long code, unsigned operationStringId, const char* operationText) {
    if (code >= 0) return;
    long own;
    if (IsVisionCode(code))
        own = -(kOwnVisionBase + (code - kLibraryVisionFirst));
    else if (IsDriverCode(code))
        own = DriverOwn(code);
    else
        return RaiseErrorWithCodeText(code, operationStringId, kHelpContextVision);
    std::string message;
    if (operationText) {
        message = operationText;
    } else if (operationStringId) {
        message = LoadResString(operationStringId);
        if (message.size() > 255) message.resize(255);
    }
    message += "\n\n";
    if (code == kTavoErrorLibraryNotLoaded || code == kTavoErrorFunctionNotFound) {
        char text[kBindingTextSize];
        FormatBindingFailureText(text);
        message += text;
    } else {
        message += LibraryText(code);
    }
    ThrowDispatchException(OwnErrorToScode(own), message.c_str(), kHelpContextVision);
}
