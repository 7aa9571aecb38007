/*
 * Converts text between UTF-8, UTF-16 and the system code page, with UTF-16 as the step between
 * the two byte forms. Pure ASCII skips the conversion, since its bytes are the same in both. The
 * code-page helpers call Windows twice, once to measure and once to fill a string of that size.
 */
#include "platform/automation/strings.h"

#include <cstdarg>
#include <cstdio>

#include "libraries/include/text/utf8_text.h"
#include "platform/automation/exceptions.h"

namespace {

std::wstring WideFrom(UINT codePage, DWORD flags, std::string_view text) {
    const int length = MultiByteToWideChar(codePage, flags, text.data(), static_cast<int>(text.size()), nullptr, 0);
    if (length <= 0) return {};
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(codePage, flags, text.data(), static_cast<int>(text.size()), wide.data(), length);
    return wide;
}

std::string BytesFrom(UINT codePage, std::wstring_view text, BOOL* lossy) {
    const int length =
        WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, lossy);
    if (length <= 0) return {};
    std::string bytes(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), bytes.data(), length, nullptr, lossy);
    return bytes;
}

bool IsAscii(std::string_view text) {
    for (const char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

}  // namespace

std::wstring WideFromUtf8(std::string_view text) {
    if (text.empty()) return {};
    if (IsAscii(text)) return std::wstring(text.begin(), text.end());
    return library_text::Wide(text);  // the libraries' reading: UTF-8, else the code page
}

std::string Utf8FromWide(std::wstring_view text) { return library_text::Utf8(text); }

std::string AnsiFromUtf8(std::string_view text, bool* exact) {
    // Set first, because the ASCII return below leaves without looking at it again.
    if (exact) *exact = true;
    if (IsAscii(text)) return std::string(text);
    const std::wstring wide = WideFromUtf8(text);
    BOOL lossy = FALSE;
    std::string bytes = BytesFrom(CP_ACP, wide, &lossy);
    // A code page of several bytes a character can map a character to a look-alike without saying so.
    if (exact) *exact = !lossy && WideFrom(CP_ACP, 0, bytes) == wide;
    return bytes;
}

std::string Utf8FromAnsi(std::string_view bytes) {
    if (IsAscii(bytes)) return std::string(bytes);
    return Utf8FromWide(WideFrom(CP_ACP, 0, bytes));
}

// The length comes from the BSTR itself, so null characters inside the text do not cut it short.
std::string Utf8FromBstr(BSTR text) { return text ? Utf8FromWide({text, SysStringLen(text)}) : std::string(); }

BSTR AllocBstr(std::string_view text) {
    const std::wstring wide = WideFromUtf8(text);
    // Empty text still gives an allocated BSTR of length 0, so a null result means only that
    // memory ran out.
    BSTR result = SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
    if (!result) ThrowMemoryException();
    return result;
}

static char LowerChar(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (LowerChar(a[i]) != LowerChar(b[i])) return false;
    return true;
}

std::string LowerAscii(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) c = LowerChar(c);
    return lower;
}

std::string FormatText(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    va_list copy;
    va_copy(copy, arguments);
    // Measuring uses up its argument list, so it runs on the copy and leaves the original for the
    // real formatting.
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text(length > 0 ? static_cast<size_t>(length) : 0, '\0');
    // vsnprintf counts the terminating null in its limit: for "%d" with 42 the length is 2 and the
    // limit 3. The null lands on the string's own terminator.
    if (length > 0) std::vsnprintf(text.data(), text.size() + 1, format, arguments);
    va_end(arguments);
    return text;
}
