// Text at the module's edges. Inside, text is multibyte (the system code page) in std::string;
// automation speaks BSTRs.
#pragma once

#include "platform/windows_headers.h"

std::wstring WideFromAnsi(std::string_view text);
std::string AnsiFromWide(std::wstring_view text);
std::string AnsiFromBstr(BSTR text);    // a null BSTR is the empty text
BSTR AllocBstr(std::string_view text);  // throws CMemoryException when it cannot allocate

// Owner of a BSTR.
class OwnedBstr {
  public:
    OwnedBstr() = default;
    explicit OwnedBstr(BSTR text) : m_text(text) {}
    explicit OwnedBstr(std::string_view text) : m_text(AllocBstr(text)) {}
    OwnedBstr(const OwnedBstr&) = delete;
    OwnedBstr& operator=(const OwnedBstr&) = delete;
    ~OwnedBstr() { SysFreeString(m_text); }
    BSTR Get() const { return m_text; }
    BSTR Release() { return std::exchange(m_text, nullptr); }

  private:
    BSTR m_text = nullptr;
};

// Case-insensitive comparison of ASCII names (member names, class names).
bool EqualsNoCase(std::string_view a, std::string_view b);
std::string LowerAscii(std::string_view text);

// printf into a std::string.
std::string FormatText(const char* format, ...) __attribute__((format(printf, 1, 2)));
