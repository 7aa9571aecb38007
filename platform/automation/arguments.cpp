/*
 * Converts VARIANT arguments to C++ values before a call and carries outputs and results back
 * after it. The input Storage constructors follow references, take a matching type directly and
 * convert the rest, throwing ArgumentError on failure. An output Storage gives the body either the
 * caller's typed pointer or a temporary; Finish must run after the body and before destruction, or
 * the temporary is dropped. A per-thread flag, saved and restored by nested scopes, records a body
 * that failed without raising.
 */
#include "platform/automation/arguments.h"

#include <cmath>

namespace automation {

const VARIANT* MissingArgument() {
    static const VARIANT missing = [] {
        VARIANT v;
        VariantInit(&v);
        v.vt = VT_ERROR;
        v.scode = DISP_E_PARAMNOTFOUND;
        return v;
    }();
    return &missing;
}

bool IsMissing(const VARIANT* argument) {
    const VARIANT* v = Dereference(argument);
    return v->vt == VT_ERROR && v->scode == DISP_E_PARAMNOTFOUND;
}

// Tests the outer tag only. A VARIANT by reference gives false even if the variable holds
// DISP_E_PARAMNOTFOUND, so an output Storage still writes back to it.
bool IsOmitted(const VARIANT* argument) { return argument->vt == VT_ERROR && argument->scode == DISP_E_PARAMNOTFOUND; }

namespace {
// Currency and decimal are listed with the integers because none of them can represent a NaN.
bool IsIntegerOrCurrency(VARTYPE vt) {
    switch (vt) {
        case VT_I1:
        case VT_UI1:
        case VT_I2:
        case VT_UI2:
        case VT_I4:
        case VT_UI4:
        case VT_INT:
        case VT_UINT:
        case VT_I8:
        case VT_UI8:
        case VT_CY:
        case VT_DECIMAL:
            return true;
        default:
            return false;
    }
}

// Looks through typed and nested references and treats a null pointer as no NaN. Text is not
// examined, so it reaches the platform conversion unchanged.
bool HoldsNan(const VARIANT* v) {
    switch (v->vt) {
        case VT_R4:
            return std::isnan(v->fltVal);
        case VT_R8:
        case VT_DATE:
            return std::isnan(v->dblVal);
        case VT_R4 | VT_BYREF:
            return v->pfltVal && std::isnan(*v->pfltVal);
        case VT_R8 | VT_BYREF:
        case VT_DATE | VT_BYREF:
            return v->pdblVal && std::isnan(*v->pdblVal);
        case VT_VARIANT | VT_BYREF:
            return v->pvarVal && HoldsNan(v->pvarVal);
        default:
            return false;
    }
}

thread_local bool t_callFailed = false;
}  // namespace

namespace {
HRESULT ChangeVariantTypeIn(LCID locale, VARIANT* dest, const VARIANT* src, USHORT flags, VARTYPE vt) {
    // Tested before the conversion, so `dest` is untouched on this path: a VT_R8 NaN asked for as
    // VT_I4 returns DISP_E_OVERFLOW.
    if (IsIntegerOrCurrency(vt) && HoldsNan(src)) return DISP_E_OVERFLOW;
    return VariantChangeTypeEx(dest, const_cast<VARIANT*>(src), locale, flags, vt);
}
}  // namespace

HRESULT ChangeVariantType(VARIANT* dest, const VARIANT* src, USHORT flags, VARTYPE vt) {
    return ChangeVariantTypeIn(LOCALE_USER_DEFAULT, dest, src, flags, vt);
}

HRESULT ChangeStoredVariantType(VARIANT* dest, const VARIANT* src, VARTYPE vt) {
    return ChangeVariantTypeIn(LOCALE_INVARIANT, dest, src, 0, vt);
}

void ReportCallFailure() { t_callFailed = true; }
// Saves the enclosing call's flag and starts at false. If an outer body has already reported
// failure, a nested call still sees false, and the destructor puts true back. Scopes must
// therefore end in reverse order on the thread that opened them, and Failed must be read before
// its scope ends.
CallFailureScope::CallFailureScope() : m_outer(std::exchange(t_callFailed, false)) {}
CallFailureScope::~CallFailureScope() { t_callFailed = m_outer; }
bool CallFailureScope::Failed() const { return t_callFailed; }

// Stops at a null `pvarVal`, so the result may itself still be a VARIANT reference. Typed
// references such as VT_BYREF | VT_I4 are returned as they are.
const VARIANT* Dereference(const VARIANT* argument) {
    while (argument->vt == (VT_BYREF | VT_VARIANT) && argument->pvarVal) argument = argument->pvarVal;
    return argument;
}

VARIANT* Dereference(VARIANT* argument) {
    while (argument->vt == (VT_BYREF | VT_VARIANT) && argument->pvarVal) argument = argument->pvarVal;
    return argument;
}

// `out` must be initialised by the caller, who also clears it afterwards when `vt` owns memory or
// a reference.
void Coerce(const VARIANT* argument, VARTYPE vt, VARIANT* out) {
    const VARIANT* v = Dereference(argument);
    const HRESULT hr = ChangeVariantType(out, v, 0, vt);
    if (FAILED(hr)) throw ArgumentError{hr};
}

// A Long of -1 arrives as 4294967295, since `lVal` and `ulVal` share storage. A double of
// 4294967295 overflows VT_I4 and succeeds as VT_UI4; 5000000000 overflows both and throws.
ArgTraits<unsigned long>::Storage::Storage(VARIANT* argument) {
    const VARIANT* v = Dereference(argument);
    if (v->vt == VT_I4 || v->vt == VT_UI4) {
        value = v->ulVal;
        return;
    }
    VARIANT converted;
    VariantInit(&converted);
    HRESULT hr = ChangeVariantType(&converted, v, 0, VT_I4);
    if (hr == DISP_E_OVERFLOW) hr = ChangeVariantType(&converted, v, 0, VT_UI4);  // above the Longs
    if (FAILED(hr)) throw ArgumentError{hr};
    value = converted.ulVal;
}

ArgTraits<const std::string&>::Storage::Storage(VARIANT* argument) {
    const VARIANT* v = Dereference(argument);
    if (v->vt == VT_BSTR) {
        value = Utf8FromBstr(v->bstrVal);
        return;
    }
    if (v->vt == (VT_BYREF | VT_BSTR)) {
        value = v->pbstrVal ? Utf8FromBstr(*v->pbstrVal) : std::string();
        return;
    }
    VARIANT converted;
    VariantInit(&converted);
    Coerce(v, VT_BSTR, &converted);
    value = Utf8FromBstr(converted.bstrVal);
    VariantClear(&converted);
}

// `converted` is initialised first because the destructor clears it on every path, including the
// early returns that leave it empty.
template <VARTYPE Vt, class I>
InterfaceTraits<Vt, I>::Storage::Storage(VARIANT* argument) {
    VariantInit(&converted);
    const VARIANT* v = Dereference(argument);
    if (IsMissing(v) || v->vt == VT_EMPTY || v->vt == VT_NULL) return;
    if (v->vt == Vt) {
        value = reinterpret_cast<I*>(v->punkVal);
        return;
    }
    if (v->vt == (Vt | VT_BYREF)) {
        value = v->ppunkVal ? reinterpret_cast<I*>(*v->ppunkVal) : nullptr;
        return;
    }
    // The reference obtained here belongs to `converted`, so `value` is valid only as long as this
    // Storage lives.
    Coerce(v, Vt, &converted);  // an interface of the other kind: queried, and held for the call
    value = reinterpret_cast<I*>(converted.punkVal);
}
template struct InterfaceTraits<VT_DISPATCH, IDispatch>;
template struct InterfaceTraits<VT_UNKNOWN, IUnknown>;

namespace {
// The primary template has no body: an output type needs its own specialisation here before
// OutputTraits can be instantiated for it.
template <class T>
T* DirectPointer(VARIANT* v);
template <>
long* DirectPointer<long>(VARIANT* v) {
    return v->plVal;
}
// Also serves VT_BOOL outputs: VARIANT_BOOL is a short, and its pointer occupies the same union
// slot.
template <>
short* DirectPointer<short>(VARIANT* v) {
    return v->piVal;
}
template <>
float* DirectPointer<float>(VARIANT* v) {
    return v->pfltVal;
}
template <>
double* DirectPointer<double>(VARIANT* v) {
    return v->pdblVal;
}
template <>
BSTR* DirectPointer<BSTR>(VARIANT* v) {
    return v->pbstrVal;
}
template <>
IDispatch** DirectPointer<IDispatch*>(VARIANT* v) {
    return v->ppdispVal;
}

template <class T>
T Read(const VARIANT& v);
template <>
long Read<long>(const VARIANT& v) {
    return v.lVal;
}
template <>
short Read<short>(const VARIANT& v) {
    return v.iVal;
}
template <>
float Read<float>(const VARIANT& v) {
    return v.fltVal;
}
template <>
double Read<double>(const VARIANT& v) {
    return v.dblVal;
}

// The Assign overloads set the payload only. The caller must already have cleared the target and
// set its `vt`; strings and interfaces are handed over without a copy or AddRef.
void Assign(VARIANT* target, long value) { target->lVal = value; }
void Assign(VARIANT* target, short value) { target->iVal = value; }
void Assign(VARIANT* target, float value) { target->fltVal = value; }
void Assign(VARIANT* target, double value) { target->dblVal = value; }
void Assign(VARIANT* target, BSTR value) { target->bstrVal = value; }
void Assign(VARIANT* target, IDispatch* value) { target->pdispVal = value; }

// Numbers own nothing and land here; the overloads for BSTR and IDispatch* win for those types and
// null the variable, so a second Free does nothing.
template <class T>
void Free(T&) {}
void Free(BSTR& value) { SysFreeString(std::exchange(value, nullptr)); }
void Free(IDispatch*& value) {
    if (value) std::exchange(value, nullptr)->Release();
}
}  // namespace

template <class T, VARTYPE Vt>
OutputTraits<T, Vt>::Storage::Storage(VARIANT* argument) {
    if (IsOmitted(argument)) return;  // the body sees null
    if (argument->vt == (Vt | VT_BYREF)) {
        direct = DirectPointer<T>(argument);
        return;
    }
    VARIANT* v = Dereference(argument);
    // With a plain value `target` stays null: the body still gets a valid pointer, but what it
    // writes is discarded.
    if (v != argument) target = v;  // a VARIANT by reference: written back after the call
    hasTemporary = true;
    if constexpr (std::is_arithmetic_v<T>) {
        VARIANT converted;
        VariantInit(&converted);
        // A variable holding the text "12" starts a long output at 12. If the conversion fails the
        // number starts at 0 and no error is raised.
        if (target && SUCCEEDED(ChangeVariantType(&converted, target, 0, Vt))) value = initial = Read<T>(converted);
    }
}

template <class T, VARTYPE Vt>
void OutputTraits<T, Vt>::Storage::Finish(bool callFailed) {
    if (!hasTemporary || !target) return;
    // After success even an unchanged number is written, so that "12" becomes a VT_I4 of 12; after
    // a failure it stays text.
    if (callFailed && value == initial) return;  // the body wrote nothing
    VariantClear(target);
    target->vt = Vt;
    Assign(target, value);  // the VARIANT takes over a string or an interface
    // Resetting `value` keeps the destructor from freeing what the VARIANT now owns, and the null
    // `target` turns a second Finish into a no-op.
    value = T{};
    target = nullptr;
}

template <class T, VARTYPE Vt>
OutputTraits<T, Vt>::Storage::~Storage() {
    if (hasTemporary) Free(value);  // not handed over: the body failed, or the output went nowhere
}
// The member bodies live in this file, so each type and tag pair used elsewhere must be
// instantiated here.
template struct OutputTraits<long, VT_I4>;
template struct OutputTraits<short, VT_I2>;
template struct OutputTraits<short, VT_BOOL>;  // VARIANT_BOOL
template struct OutputTraits<float, VT_R4>;
template struct OutputTraits<double, VT_R8>;
template struct OutputTraits<BSTR, VT_BSTR>;
template struct OutputTraits<IDispatch*, VT_DISPATCH>;

// The StoreResult overloads overwrite `result` without clearing it, so it must not own anything on
// entry. The comma keeps both assignments under the null check.
void StoreResult(VARIANT* result, long value) {
    if (result) result->vt = VT_I4, result->lVal = value;
}
void StoreResult(VARIANT* result, short value) {
    if (result) result->vt = VT_I2, result->iVal = value;
}
void StoreResult(VARIANT* result, unsigned char value) {
    if (result) result->vt = VT_UI1, result->bVal = value;
}
void StoreResult(VARIANT* result, float value) {
    if (result) result->vt = VT_R4, result->fltVal = value;
}
void StoreResult(VARIANT* result, double value) {
    if (result) result->vt = VT_R8, result->dblVal = value;
}
void StoreResult(VARIANT* result, unsigned long value) {
    if (result) result->vt = VT_I4, result->lVal = static_cast<LONG>(value);
}
// VARIANT_TRUE is -1, so any nonzero int is mapped rather than copied.
void StoreBoolResult(VARIANT* result, int value) {
    if (result) result->vt = VT_BOOL, result->boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
}
void StoreResult(VARIANT* result, const std::string& value) {
    if (result) result->vt = VT_BSTR, result->bstrVal = AllocBstr(value);
}
void StoreResult(VARIANT* result, BSTR value) {
    if (result)
        result->vt = VT_BSTR, result->bstrVal = value;
    else
        SysFreeString(value);
}
void StoreResult(VARIANT* result, IDispatch* value) {
    if (result)
        result->vt = VT_DISPATCH, result->pdispVal = value;
    else if (value)
        value->Release();
}
void StoreResult(VARIANT* result, IUnknown* value) {
    if (result)
        result->vt = VT_UNKNOWN, result->punkVal = value;
    else if (value)
        value->Release();
}
// A shallow copy moves ownership into `result`; the caller must not clear its own copy afterwards.
void StoreResult(VARIANT* result, VARIANT value) {
    if (result)
        *result = value;
    else
        VariantClear(&value);
}

}  // namespace automation
