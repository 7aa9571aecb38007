// The image file dialog: the system's open-file dialog with the caller's filter ("name|pattern|...").
#include <algorithm>
#include <windows.h>

#include <commdlg.h>

#include <cstring>
#include <string>
#include <vector>

#include "hvvision/hvvision.h"
#include "libraries/hvvision/core/library.h"
#include "libraries/hvvision/handle/handles.h"

namespace hv {
namespace {

void StoreText(TavoHandle* handle, const char* text, std::size_t length) {
    Require(handle != nullptr, kTavoErrorInvalidParameter);
    ResizeHandle(*handle, 1, static_cast<int32_t>(length));
    if (length) std::memcpy(handle->data, text, length);
}

}  // namespace
}  // namespace hv

extern "C" int32_t HV_CALL tavoPrivShowFileDialog(const char* initialDirectory, uint8_t multipleSelection,
                                                  const char* fileName, const char* defaultExtension,
                                                  const char* filter, int32_t filterIndex, const char* title,
                                                  int32_t flags, TavoHandle* resultA, TavoHandle* resultB,
                                                  int32_t* cancelled, int32_t) {
    return hv::Guarded(0, [&] {
        hv::Require(cancelled != nullptr, kTavoErrorInvalidParameter);
        *cancelled = 0;
        hv::Require(resultA != nullptr && resultB != nullptr, kTavoErrorInvalidParameter);
        // The filter's bars become the zeros the system expects.
        std::string filters = filter ? filter : "";
        for (char& c : filters)
            if (c == '|') c = '\0';
        filters.push_back('\0');
        std::vector<char> names(multipleSelection ? 65536 : MAX_PATH * 4, '\0');
        if (fileName) std::strncpy(names.data(), fileName, names.size() - 1);
        OPENFILENAMEA dialog{};
        dialog.lStructSize = sizeof dialog;
        dialog.lpstrFilter = filters.c_str();
        dialog.nFilterIndex = static_cast<DWORD>(std::max(filterIndex, 0));
        dialog.lpstrFile = names.data();
        dialog.nMaxFile = static_cast<DWORD>(names.size());
        dialog.lpstrInitialDir = initialDirectory && *initialDirectory ? initialDirectory : nullptr;
        dialog.lpstrTitle = title && *title ? title : nullptr;
        dialog.lpstrDefExt = defaultExtension && *defaultExtension ? defaultExtension : nullptr;
        dialog.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_HIDEREADONLY |
                       (static_cast<DWORD>(flags) & (OFN_NOCHANGEDIR | OFN_ALLOWMULTISELECT));
        if (multipleSelection) dialog.Flags |= OFN_ALLOWMULTISELECT;
        if (!GetOpenFileNameA(&dialog)) {
            hv::Require(CommDlgExtendedError() == 0, kTavoErrorDialog);
            *cancelled = 1;
            hv::StoreText(resultA, "", 0);
            hv::StoreText(resultB, "", 0);
            return 1;
        }
        if (!multipleSelection) {
            hv::StoreText(resultA, names.data(), std::strlen(names.data()));
            hv::StoreText(resultB, "", 0);
            return 1;
        }
        // The folder, then each file, zero-separated.
        std::size_t end = 0;
        while (end + 1 < names.size() && !(names[end] == '\0' && names[end + 1] == '\0')) ++end;
        hv::StoreText(resultA, names.data(), std::strlen(names.data()));
        hv::StoreText(resultB, names.data(), end);
        return 1;
    });
}
