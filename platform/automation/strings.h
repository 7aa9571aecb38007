// Text at the module's edges. Inside, text is UTF-8 in std::string, so that every character a client
// gives is kept; automation speaks BSTRs and Windows is called through its wide functions.
#pragma once

#include "platform/windows_headers.h"

// Bytes that are not UTF-8 (text kept by an older version, or made in the system code page) are read
// in the system code page.
std::wstring WideFromUtf8(std::string_view text);
std::string Utf8FromWide(std::wstring_view text);
std::string Utf8FromBstr(BSTR text);  // a null BSTR is the empty text

// The system code page, for stored formats and library fields that hold its bytes. `exact`, when
// given, tells whether every character fitted.
std::string AnsiFromUtf8(std::string_view text, bool* exact = nullptr);
std::string Utf8FromAnsi(std::string_view bytes);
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
