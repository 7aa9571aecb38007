/*
 * Drives another object's IDispatch through one owned reference, m_dispatch, which is null while
 * the driver is empty. GetProperty, SetProperty and InvokeMethod each pick a flag and go through
 * Call, which builds the argument block, invokes, turns failures into exceptions and converts the
 * result. The typed getters and setters sit on top of GetProperty and SetProperty and deal with
 * what the VARIANT owns. An object must be created or attached before the first member call.
 */
#include "platform/automation/dispatch_driver.h"

#include <vector>

#include "platform/automation/exceptions.h"
#include "platform/automation/arguments.h"
#include "platform/automation/strings.h"

COleDispatchDriver::COleDispatchDriver(IDispatch* dispatch, bool addRef) : m_dispatch(dispatch) {
    // With addRef the caller keeps its own reference, and the destructor's Release balances this
    // one.
    if (addRef && m_dispatch) m_dispatch->AddRef();
}

HRESULT COleDispatchDriver::CreateDispatch(REFCLSID clsid) {
    ReleaseDispatch();
    // The pointer is null by now, so the new one overwrites no reference that is still held.
    return CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, reinterpret_cast<void**>(&m_dispatch));
}

HRESULT COleDispatchDriver::CreateDispatch(const char* progId) {
    // Released before the lookup, so an unknown ProgID also leaves the driver empty.
    ReleaseDispatch();
    CLSID clsid;
    const HRESULT hr = CLSIDFromProgID(WideFromUtf8(progId).c_str(), &clsid);
    return FAILED(hr) ? hr : CreateDispatch(clsid);
}

void COleDispatchDriver::AttachDispatch(IDispatch* dispatch) {
    ReleaseDispatch();
    m_dispatch = dispatch;
}

IDispatch* COleDispatchDriver::DetachDispatch() { return std::exchange(m_dispatch, nullptr); }

void COleDispatchDriver::ReleaseDispatch() {
    // The member is nulled before Release runs, so code that Release triggers finds an empty
    // driver and cannot release twice.
    if (m_dispatch) std::exchange(m_dispatch, nullptr)->Release();
}

VARIANT COleDispatchDriver::Call(DISPID dispid, WORD flags, std::span<VARIANT> arguments, VARTYPE vt) {
    if (!m_dispatch) ThrowOleException(E_NOINTERFACE);
    // IDispatch expects the last argument first: (a, b, c) is passed as c, b, a.
    std::vector<VARIANT> reversed(arguments.rbegin(), arguments.rend());  // bitwise: the caller keeps them
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS params{reversed.empty() ? nullptr : reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
    // A property put must name its new value DISPID_PROPERTYPUT; that is the one named argument
    // used here.
    if (flags & DISPATCH_PROPERTYPUT) params.rgdispidNamedArgs = &named, params.cNamedArgs = 1;
    VARIANT result;
    VariantInit(&result);
    EXCEPINFO exception{};
    UINT argumentError = 0;
    const HRESULT hr = m_dispatch->Invoke(dispid, IID_NULL, 0, flags, &params, vt == VT_EMPTY ? nullptr : &result,
                                          &exception, &argumentError);
    if (hr == DISP_E_EXCEPTION) {
        if (exception.pfnDeferredFillIn) exception.pfnDeferredFillIn(&exception);
        COleDispatchException error(exception.bstrDescription ? Utf8FromWide(exception.bstrDescription) : "",
                                    static_cast<long>(exception.dwHelpContext), exception.wCode);
        // An object reports either an SCODE or a wCode. With wCode 1001 and no scode, m_sc stays 0
        // and the number is in m_code; with neither, E_FAIL stands in.
        error.m_sc = exception.scode ? exception.scode : (exception.wCode ? 0 : E_FAIL);
        if (exception.bstrSource) error.m_source = Utf8FromWide(exception.bstrSource);
        if (exception.bstrHelpFile) error.m_helpFile = Utf8FromWide(exception.bstrHelpFile);
        // The caller of Invoke owns these strings; the exception already has its own copies.
        SysFreeString(exception.bstrSource);
        SysFreeString(exception.bstrDescription);
        SysFreeString(exception.bstrHelpFile);
        throw error;
    }
    if (FAILED(hr)) ThrowOleException(hr);
    if (vt != VT_EMPTY && vt != VT_VARIANT && result.vt != vt) {
        const HRESULT converted = automation::ChangeVariantType(&result, &result, 0, vt);
        if (FAILED(converted)) {
            // The unconverted result may still own a string or an interface, and after the throw
            // nobody else could clear it.
            VariantClear(&result);
            ThrowOleException(converted);
        }
    }
    return result;
}

VARIANT COleDispatchDriver::GetProperty(DISPID dispid, VARTYPE vt) {
    return Call(dispid, DISPATCH_PROPERTYGET, {}, vt);
}

void COleDispatchDriver::SetProperty(DISPID dispid, const VARIANT& value) {
    VARIANT argument = value;  // bitwise: not owned here
    Call(dispid, DISPATCH_PROPERTYPUT, std::span<VARIANT>(&argument, 1), VT_EMPTY);
}

VARIANT COleDispatchDriver::InvokeMethod(DISPID dispid, std::span<VARIANT> arguments, VARTYPE vt) {
    return Call(dispid, DISPATCH_METHOD, arguments, vt);
}

long COleDispatchDriver::GetLong(DISPID dispid) {
    VARIANT value = GetProperty(dispid, VT_I4);
    // A VT_I4 owns nothing, so no VariantClear is needed.
    return value.lVal;
}

BOOL COleDispatchDriver::GetBool(DISPID dispid) {
    VARIANT value = GetProperty(dispid, VT_BOOL);
    // VARIANT_TRUE is -1; the comparison turns it into a BOOL of 1.
    return value.boolVal != VARIANT_FALSE;
}

std::string COleDispatchDriver::GetString(DISPID dispid) {
    VARIANT value = GetProperty(dispid, VT_BSTR);
    std::string text = value.bstrVal ? Utf8FromWide(value.bstrVal) : std::string();
    // The text was copied above, so the BSTR that came with the result is freed here.
    VariantClear(&value);
    return text;
}

void COleDispatchDriver::SetString(DISPID dispid, const std::string& value) {
    OwnedBstr text(value);
    VARIANT argument;
    VariantInit(&argument);
    argument.vt = VT_BSTR;
    // Borrowed from `text`, which outlives the call and frees it; clearing `argument` as well
    // would free it twice.
    argument.bstrVal = text.Get();
    SetProperty(dispid, argument);
}

void COleDispatchDriver::SetLong(DISPID dispid, long value) {
    VARIANT argument;
    VariantInit(&argument);
    argument.vt = VT_I4;
    argument.lVal = value;
    SetProperty(dispid, argument);
}
