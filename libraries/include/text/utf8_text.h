/* Text that crosses the libraries' C interfaces is UTF-8: paths, names, labels and drawn text. The
   libraries call Windows through its wide functions with it, so that a path or name that the
   system's code page cannot hold still names what it names. Bytes that are not UTF-8 (a file kept by
   an older version, made in the system code page) are read in the system code page. */
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace library_text {

inline std::wstring Wide(std::string_view text) {
    if (text.empty()) return {};
    const int size = static_cast<int>(text.size());
    UINT codePage = CP_UTF8;
    int length = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, text.data(), size, nullptr, 0);
    if (length <= 0) {
        codePage = CP_ACP;
        length = MultiByteToWideChar(codePage, 0, text.data(), size, nullptr, 0);
    }
    if (length <= 0) return {};
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(codePage, 0, text.data(), size, wide.data(), length);
    return wide;
}

inline std::wstring Wide(const char* text) { return text ? Wide(std::string_view(text)) : std::wstring(); }

inline std::string Utf8(std::wstring_view text) {
    if (text.empty()) return {};
    const int size = static_cast<int>(text.size());
    const int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
    if (length <= 0) return {};
    std::string bytes(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), size, bytes.data(), length, nullptr, nullptr);
    return bytes;
}

/* The longest start of `text` that fits `capacity` bytes without cutting a character in two. */
inline size_t FittingLength(std::string_view text, size_t capacity) {
    if (text.size() <= capacity) return text.size();
    size_t length = capacity;
    while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) --length;
    return length;
}

}  // namespace library_text
