/*
 * Translates the module's exceptions into what COM clients can read: an EXCEPINFO, an HRESULT or
 * the thread's error info. The two functions for the current exception rethrow it to find its
 * type, so they work only while a catch block is handling one. Both hand a dispatch exception's
 * source and description to SetThreadErrorInfo.
 */
#include "platform/automation/exceptions.h"

#include <string>

#include "platform/automation/strings.h"

void COleDispatchException::FillExcepInfo(EXCEPINFO* info) const {
    if (!info) return;
    *info = {};
    info->wCode = 0;
    info->scode = m_sc;
    // Whoever receives the EXCEPINFO frees these strings. Earlier contents of the structure are
    // overwritten, not freed.
    info->bstrDescription = AllocBstr(m_description);
    info->bstrSource = AllocBstr(m_source.empty() ? std::string("RkTavo") : m_source);
    info->bstrHelpFile = m_helpFile.empty() ? nullptr : AllocBstr(m_helpFile);
    info->dwHelpContext = static_cast<DWORD>(m_helpContext);
}

void ThrowMemoryException() { throw CMemoryException(); }

void ThrowOleException(SCODE sc) { throw COleException(sc); }

namespace {
std::string SourceOf(const COleDispatchException& e) { return e.m_source.empty() ? std::string("RkTavo") : e.m_source; }

// Error information cannot always be made (no memory): the caller's result alone then tells.
void SetThreadErrorInfo(const std::string& source, const std::string& description) {
    ICreateErrorInfo* create = nullptr;
    if (FAILED(CreateErrorInfo(&create)) || !create) return;
    std::wstring wideSource = WideFromUtf8(source), wideDescription = WideFromUtf8(description);
    create->SetSource(wideSource.data());
    create->SetDescription(wideDescription.data());
    IErrorInfo* info = nullptr;
    if (SUCCEEDED(create->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(&info)))) {
        // SetErrorInfo takes a reference of its own, so the local ones are released afterwards.
        SetErrorInfo(0, info);
        info->Release();
    }
    create->Release();
}
}  // namespace

HRESULT ResultOfCurrentException() noexcept {
    try {
        // Rethrowing with no exception in flight would end the process.
        throw;
    } catch (const COleDispatchException& e) {
        SetThreadErrorInfo(SourceOf(e), e.m_description);
        // Failure codes are negative. An m_sc of 0, as when only a wCode was given, would read as
        // success, so E_FAIL goes out instead.
        return e.m_sc < 0 ? e.m_sc : E_FAIL;
    } catch (const COleException& e) {
        return e.m_sc;
    } catch (const CMemoryException&) {
        return E_OUTOFMEMORY;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        // A CArchiveException ends up here too, as no handler above names it.
        return E_UNEXPECTED;
    }
}

HRESULT ErrorInfoOfCurrentException() noexcept {
    try {
        try {
            throw;
        } catch (const COleDispatchException& e) {
            SetThreadErrorInfo(SourceOf(e), e.m_description);
        } catch (const COleException& e) {
            // The code appears as a signed decimal: E_FAIL gives "SCODE: -2147467259".
            SetThreadErrorInfo("Unknown", "SCODE: " + std::to_string(static_cast<long>(e.m_sc)));
        } catch (...) {
            SetThreadErrorInfo("Unknown", "Unknown Error");
        }
    } catch (...) {
        // No error information could be made: the result alone tells.
    }
    return E_FAIL;
}
