// A client of another object's IDispatch: creates the object (by class id or ProgID) or wraps an
// interface, and calls its members by number. A failed call throws: a dispatch exception that the
// object raised comes back as COleDispatchException with its texts, any other failure as COleException.
#pragma once

#include <span>

#include "platform/windows_headers.h"

class COleDispatchDriver {
  public:
    COleDispatchDriver() = default;
    // Takes over a reference the caller holds (or adds one when `addRef`).
    explicit COleDispatchDriver(IDispatch* dispatch, bool addRef = false);
    ~COleDispatchDriver() { ReleaseDispatch(); }
    COleDispatchDriver(const COleDispatchDriver&) = delete;
    COleDispatchDriver& operator=(const COleDispatchDriver&) = delete;

    // An in-process object of the class; the result of CoCreateInstance (the previous object is let go).
    HRESULT CreateDispatch(REFCLSID clsid);
    HRESULT CreateDispatch(const char* progId);
    void AttachDispatch(IDispatch* dispatch);  // takes over the reference
    IDispatch* DetachDispatch();
    void ReleaseDispatch();
    IDispatch* Get() const { return m_dispatch; }
    explicit operator bool() const { return m_dispatch != nullptr; }

    // The property's value converted to `vt` (VT_VARIANT: as it comes); the caller owns it.
    VARIANT GetProperty(DISPID dispid, VARTYPE vt = VT_VARIANT);
    void SetProperty(DISPID dispid, const VARIANT& value);
    // Arguments in declared order; the result converted to `vt` (VT_EMPTY: none wanted).
    VARIANT InvokeMethod(DISPID dispid, std::span<VARIANT> arguments = {}, VARTYPE vt = VT_EMPTY);

    long GetLong(DISPID dispid);
    BOOL GetBool(DISPID dispid);
    std::string GetString(DISPID dispid);
    void SetString(DISPID dispid, const std::string& value);
    void SetLong(DISPID dispid, long value);

  private:
    VARIANT Call(DISPID dispid, WORD flags, std::span<VARIANT> arguments, VARTYPE vt);
    IDispatch* m_dispatch = nullptr;
};
