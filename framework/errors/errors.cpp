#include "framework/errors/errors.h"

#include "platform/automation/module_state.h"
#include "platform/automation/strings.h"

std::string LoadResString(UINT id) { return module::LoadResString(id); }

void RaiseError(SCODE sc, UINT stringId, long helpContext) {
    if (sc >= 0) return;
    std::string text = LoadResString(stringId);
    if (text.size() > 255) text.resize(255);
    if (helpContext == kHelpContextFromString) helpContext = static_cast<long>(stringId);
    ThrowDispatchException(sc, text.c_str(), helpContext);
}

void ThrowDispatchException(SCODE sc, const char* description, long helpContext) {
    if (sc >= 0) return;
    if (helpContext == -1) helpContext = kHelpContextDefault;
    const unsigned facility = (static_cast<unsigned>(sc) >> 16) & 0x1FFF;
    if (facility != FACILITY_CONTROL && facility != FACILITY_ITF) ThrowOleException(sc);
    COleDispatchException exception(description ? description : "", helpContext, 0x240);
    exception.m_sc = sc;
    exception.m_helpFile = kHelpFile;
    throw exception;
}

SCODE OwnErrorToScode(long number) {
    if (number >= 0) return 0;
    if (number >= -32766 && number <= -1001) return static_cast<SCODE>(0x800A0000u | static_cast<unsigned>(-number));
    return kScodeUnexpected;
}

std::string LoadErrorText(long number) {
    const short low = static_cast<short>(number & 0xFFFF);
    const int id = low < 0 ? -static_cast<int>(low) : low;
    HMODULE instance = module::Instance();
    if (HRSRC resource = FindResourceW(instance, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(10 /* RT_RCDATA */))) {
        const DWORD size = SizeofResource(instance, resource);
        HGLOBAL loaded = LoadResource(instance, resource);
        const void* bytes = loaded ? LockResource(loaded) : nullptr;
        if (bytes && size >= sizeof(wchar_t))
            return Utf8FromWide({static_cast<const wchar_t*>(bytes), size / sizeof(wchar_t)});
    }
    return LoadResString(kStrNoErrorText);
}

void RaiseErrorWithCodeText(long number, UINT operationStringId, long helpContext) {
    if (number >= 0) return;
    std::string text = LoadResString(operationStringId);
    if (text.size() > 255) text.resize(255);
    text += "\n\n";
    text += LoadErrorText(-number);
    ThrowDispatchException(OwnErrorToScode(number), text.c_str(), helpContext);
}

void ThrowOleExceptionIfFailed(HRESULT hr) {
    if (FAILED(hr)) ThrowOleException(hr);
}

void ThrowArchiveException(int cause) { throw CArchiveException(cause); }
