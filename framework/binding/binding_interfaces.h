// The vtable interfaces of the binding face, for callers that do not use IDispatch.
#pragma once

#include "platform/windows_headers.h"

// The ids of the vtable interfaces.
extern const IID IID_IRkBindingHolder;
extern const IID IID_IRkBindingSelectText;
extern const IID IID_IRkBindingSelectVariant;

struct IRkBindingHolder : IUnknown {
    STDMETHOD(get_BindProperty)(BSTR* name) = 0;
    STDMETHOD(put_BindProperty)(BSTR name) = 0;
    STDMETHOD(get_URL)(BSTR* url) = 0;
    STDMETHOD(put_URL)(BSTR url) = 0;
    STDMETHOD(get_AccessMode)(long* mode) = 0;
    STDMETHOD(put_AccessMode)(long mode) = 0;
    STDMETHOD(get_ActualURL)(BSTR* url) = 0;
    STDMETHOD(get_Status)(long* status) = 0;
    STDMETHOD(get_DataUpdated)(BOOL* updated) = 0;
    STDMETHOD(get_LastError)(long* error) = 0;
    STDMETHOD(get_StatusUpdated)(BOOL* updated) = 0;
    STDMETHOD(get_AutoConnect)(BOOL* on) = 0;
    STDMETHOD(put_AutoConnect)(BOOL on) = 0;
    STDMETHOD(get_LastMessage)(BSTR* message) = 0;
    STDMETHOD(get_TimerInterval)(long* interval) = 0;
    STDMETHOD(put_TimerInterval)(long interval) = 0;
    STDMETHOD(get_DataUpdatedEnabled)(BOOL* on) = 0;
    STDMETHOD(put_DataUpdatedEnabled)(BOOL on) = 0;
    STDMETHOD(get_Name)(BSTR* name) = 0;
    STDMETHOD(put_Name)(BSTR name) = 0;
    STDMETHOD(SetBindObject)(IDispatch* object) = 0;
    STDMETHOD(Connect)() = 0;
    STDMETHOD(Update)() = 0;
    STDMETHOD(ConnectTo)(BSTR url, long mode) = 0;
    STDMETHOD(Disconnect)() = 0;
    STDMETHOD(SelectURL)(VARIANT first, VARIANT second, VARIANT third, VARIANT fourth, BOOL* selected) = 0;
};

struct IRkBindingSelectText : IUnknown {
    STDMETHOD(SelectURL)(const char* first, const char* second, long third, const char* fourth, BYTE* selected) = 0;
};

struct IRkBindingSelectVariant : IUnknown {
    STDMETHOD(SelectURL)(VARIANT* first, VARIANT* second, long third, VARIANT* fourth, BYTE* selected) = 0;
};
