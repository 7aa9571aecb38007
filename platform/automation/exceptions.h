// The exceptions that the framework throws inside the module. They never leave it: each edge (a COM
// method, a window procedure, an exported function) catches them and turns them into a result.
#pragma once

#include "platform/windows_headers.h"

class CException {
  public:
    virtual ~CException() = default;
};

// Memory ran out, or an object could not be created.
class CMemoryException : public CException {};

// A stored object graph could not be read or written.
class CArchiveException : public CException {
  public:
    enum Cause {
        none = 0,
        generic = 1,
        readOnly = 2,
        endOfFile = 3,
        writeOnly = 4,
        badIndex = 5,
        badClass = 6,
        badSchema = 7
    };
    explicit CArchiveException(int cause) : m_cause(cause) {}
    int m_cause;
};

// A bare failure code: the client receives the HRESULT without a description.
class COleException : public CException {
  public:
    explicit COleException(SCODE sc) : m_sc(sc) {}
    SCODE m_sc;
};

// A failure with a description and help: the client receives DISP_E_EXCEPTION and an EXCEPINFO.
class COleDispatchException : public CException {
  public:
    COleDispatchException(std::string description, long helpContext, WORD code)
        : m_description(std::move(description)), m_helpContext(helpContext), m_code(code) {}
    std::string m_description;
    std::string m_source;
    std::string m_helpFile;
    long m_helpContext;
    WORD m_code;
    SCODE m_sc = 0;

    // Fills an EXCEPINFO from the exception: the code goes in as the SCODE, so that clients see it.
    void FillExcepInfo(EXCEPINFO* info) const;
};

[[noreturn]] void ThrowMemoryException();
[[noreturn]] void ThrowOleException(SCODE sc);

// Runs a COM entry's body and turns whatever it throws into an HRESULT. A dispatch exception's text
// goes to the thread's error info.
template <class Body>
HRESULT CatchAtComBoundary(Body&& body) noexcept;

HRESULT ResultOfCurrentException() noexcept;  // inside a catch block

// For the vtable interfaces of faces: whatever the body throws becomes error information for the thread
// (a dispatch exception's source and description; "Unknown" and "SCODE: " with the code of a bare
// failure; "Unknown" and "Unknown Error" for anything else) and E_FAIL.
HRESULT ErrorInfoOfCurrentException() noexcept;  // inside a catch block
template <class Body>
HRESULT CallReportingErrorInfo(Body&& body) noexcept {
    try {
        body();
        return S_OK;
    } catch (...) {
        return ErrorInfoOfCurrentException();
    }
}

template <class Body>
HRESULT CatchAtComBoundary(Body&& body) noexcept {
    try {
        return body();
    } catch (...) {
        return ResultOfCurrentException();
    }
}
