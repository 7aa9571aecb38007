#include "framework/automation/variant.h"

#include <cstdio>
#include <cstdlib>

#include "framework/automation/decimal_separator.h"
#include "framework/errors/errors.h"

// ---- Free functions ----

BOOL ParseDateTimeText(const std::string& text, double* value) {
    double fraction = 0;
    std::string rest = text;
    const size_t point = text.find('.');
    if (point != std::string::npos) {
        fraction = std::atof(text.substr(point).c_str()) * 1.1574074074074073e-5;
        rest = text.substr(0, point);
    }
    const std::wstring wide = WideFromUtf8(rest);
    DATE date = 0;
    if (FAILED(VarDateFromStr(const_cast<wchar_t*>(wide.c_str()), LOCALE_USER_DEFAULT, 0, &date))) return FALSE;
    *value = date + fraction;
    return TRUE;
}

HRESULT ChangeTypeEx(VARIANT* dest, const VARIANT* src, USHORT flags, VARTYPE vt) {
    const HRESULT hr = automation::ChangeVariantType(dest, src, flags, vt);
    if (SUCCEEDED(hr)) return hr;
    const VARIANT* text = DerefVariant(src);
    BSTR bstr = text->vt == VT_BSTR                                  ? text->bstrVal
                : text->vt == (VT_BSTR | VT_BYREF) && text->pbstrVal ? *text->pbstrVal
                                                                     : nullptr;
    if (!bstr) return hr;
    double date;
    if (!ParseDateTimeText(Utf8FromBstr(bstr), &date)) return hr;
    VARIANT number;
    VariantInit(&number);
    number.vt = VT_R8;
    number.dblVal = date;
    if (FAILED(automation::ChangeVariantType(&number, &number, flags, vt))) return hr;
    VariantClear(dest);
    *dest = number;
    return S_OK;
}

void RaiseHResult(HRESULT hr) {
    if (FAILED(hr)) ThrowDispatchException(hr, nullptr, -1);
}

void ResetVariantType(VARIANT* value, VARTYPE vt) {
    const HRESULT hr = VariantClear(value);
    if (FAILED(hr)) ThrowDispatchException(hr, nullptr, -1);
    value->vt = vt;
}

const VARIANT* DerefVariant(const VARIANT* value) {
    if (value->vt == (VT_BYREF | VT_VARIANT) && value->pvarVal) return value->pvarVal;
    return value;
}

void GetVariantArray(const VARIANT* value, SAFEARRAY** array, VARTYPE* elementType) {
    value = DerefVariant(value);
    *array = nullptr;
    *elementType = value->vt & VT_TYPEMASK;
    if (!(value->vt & VT_ARRAY)) return;
    SAFEARRAY* found = (value->vt & VT_BYREF) ? (value->pparray ? *value->pparray : nullptr) : value->parray;
    if (!found || found->cDims == 0) return;
    if (!found->pvData) {
        bool emptyDimension = false;
        for (USHORT d = 0; d < found->cDims; ++d)
            if (found->rgsabound[d].cElements == 0) emptyDimension = true;
        if (!emptyDimension) return;
    }
    *array = found;
}

IDispatch* GetVariantDispatch(const VARIANT* value) {
    value = DerefVariant(value);
    if (value->vt == VT_DISPATCH) return value->pdispVal;
    if (value->vt == (VT_DISPATCH | VT_BYREF)) return value->ppdispVal ? *value->ppdispVal : nullptr;
    return nullptr;
}

BOOL IsVariantDispatch(const VARIANT* value) { return (DerefVariant(value)->vt & VT_TYPEMASK) == VT_DISPATCH; }

bool IsMissingArgument(const VARIANT* value) {
    value = DerefVariant(value);
    return value->vt == VT_ERROR && value->scode == DISP_E_PARAMNOTFOUND;
}

namespace {

// Formats with a buffer that grows by 50 characters until the text fits.
template <class... A>
std::string Print(const char* format, A... arguments) {
    std::vector<char> buffer(50);
    for (;;) {
        const int written = std::snprintf(buffer.data(), buffer.size(), format, arguments...);
        if (written >= 0 && static_cast<size_t>(written) < buffer.size()) return std::string(buffer.data(), written);
        buffer.resize(buffer.size() + 50);
    }
}

template <class T>
T Read(const VARIANT* value, VARTYPE vt, T defaultValue, T (*take)(const VARIANT&), bool noRaise = false) {
    if (IsMissingArgument(value)) return defaultValue;
    VARIANT converted;
    VariantInit(&converted);
    const HRESULT hr = ChangeTypeEx(&converted, value, 0, vt);
    if (FAILED(hr)) {
        if (noRaise) return defaultValue;
        RaiseHResult(hr);
    }
    T result = take(converted);
    VariantClear(&converted);
    return result;
}

}  // namespace

void FormatVariant(const VARIANT* value, std::string* text, const char* format) {
    value = DerefVariant(value);
    const CDecimalSeparator& separator = CDecimalSeparator::ForThread();
    switch (value->vt) {
        case VT_I2:
            *text = Print(format ? format : "%i", static_cast<int>(value->iVal));
            break;
        case VT_I4:
            *text = Print(format ? format : "%i", static_cast<int>(value->lVal));
            break;
        case VT_I1:
        case VT_UI1:
            *text = Print(format ? format : "%i", static_cast<int>(value->bVal));
            break;
        case VT_R4:
        case VT_R8: {
            const double number = value->vt == VT_R4 ? value->fltVal : value->dblVal;
            *text = Print(format ? format : "%g", number);
            separator.LocalizeDecimal(*text);
            break;
        }
        case VT_CY: {
            const long long units = value->cyVal.int64;
            const unsigned long long magnitude =
                units < 0 ? 0ull - static_cast<unsigned long long>(units) : static_cast<unsigned long long>(units);
            const std::string point = separator.Differs() ? separator.Separator() : ".";
            if (format) {
                *text =
                    Print(format, static_cast<long>(units / 10000), point.c_str(), static_cast<int>(magnitude % 10000));
            } else {
                *text = Print("%s%llu%s%04u", units < 0 ? "-" : "", magnitude / 10000, point.c_str(),
                              static_cast<unsigned>(magnitude % 10000));
            }
            break;
        }
        case VT_BOOL:
            *text = Print(format ? format : "%s", value->boolVal ? "True" : "False");
            break;
        case VT_ERROR:
            *text = "SCODE";
            break;
        case VT_BSTR:
            *text = Utf8FromBstr(value->bstrVal);
            break;
        case VT_BSTR | VT_BYREF:
            *text = value->pbstrVal ? Utf8FromBstr(*value->pbstrVal) : std::string();
            break;
        default:
            text->clear();
            break;
    }
}

std::string FormatVariant(const VARIANT* value) {
    std::string text;
    FormatVariant(value, &text);
    return text;
}

// ---- Optional ----

bool Optional::IsMissing() const { return IsMissingArgument(m_value); }
double Optional::GetDouble(double d, BOOL noRaise) const {
    return Read<double>(
        m_value, VT_R8, d, [](const VARIANT& v) { return v.dblVal; }, noRaise);
}
float Optional::GetFloat(float d) const {
    return Read<float>(m_value, VT_R4, d, [](const VARIANT& v) { return v.fltVal; });
}
BOOL Optional::GetBool(BOOL d) const {
    return Read<BOOL>(m_value, VT_BOOL, d, [](const VARIANT& v) { return static_cast<BOOL>(v.boolVal); });
}
long Optional::GetLong(long d) const {
    return Read<long>(m_value, VT_I4, d, [](const VARIANT& v) { return static_cast<long>(v.lVal); });
}
short Optional::GetShort(short d) const {
    return Read<short>(m_value, VT_I2, d, [](const VARIANT& v) { return v.iVal; });
}
BYTE Optional::GetByte(BYTE d) const {
    return Read<BYTE>(m_value, VT_UI1, d, [](const VARIANT& v) { return v.bVal; });
}

// ---- CVariantHolder ----

CVariantHolder::CVariantHolder(const std::string& text) {
    VariantInit(&m_value);
    m_value.vt = VT_BSTR;
    m_value.bstrVal = AllocBstr(text);
}

CVariantHolder::~CVariantHolder() {
    if (m_owned && m_value.vt != VT_I2 && m_value.vt != VT_I4 && m_value.vt != VT_R8) VariantClear(&m_value);
}

void CVariantHolder::Clear() {
    if (m_owned) {
        RaiseHResult(VariantClear(&m_value));
    } else {
        m_owned = true;
        VariantInit(&m_value);
    }
}

void CVariantHolder::Attach(const VARIANT& borrowed) {
    Clear();
    m_value = borrowed;
    m_owned = false;
}

void CVariantHolder::AttachOwned(const VARIANT& value) {
    Clear();
    m_value = value;
    m_owned = true;
}

HRESULT CVariantHolder::Copy(const VARIANT* source) {
    Clear();
    const HRESULT hr = VariantCopy(&m_value, const_cast<VARIANT*>(source));
    if (FAILED(hr)) m_value.vt = VT_EMPTY;
    return hr;
}

VARIANT CVariantHolder::GetCopy() const {
    VARIANT copy;
    VariantInit(&copy);
    VariantCopy(&copy, const_cast<VARIANT*>(&m_value));
    return copy;
}

void CVariantHolder::SetByte(BYTE value) { Clear(), m_value.vt = VT_UI1, m_value.bVal = value; }
void CVariantHolder::SetShort(short value) { Clear(), m_value.vt = VT_I2, m_value.iVal = value; }
void CVariantHolder::SetLong(long value) { Clear(), m_value.vt = VT_I4, m_value.lVal = value; }
void CVariantHolder::SetFloat(float value) { Clear(), m_value.vt = VT_R4, m_value.fltVal = value; }
void CVariantHolder::SetDouble(double value) { Clear(), m_value.vt = VT_R8, m_value.dblVal = value; }
void CVariantHolder::SetString(const std::string& value) {
    Clear();
    m_value.bstrVal = AllocBstr(value);
    m_value.vt = VT_BSTR;
}

void CVariantHolder::GetValue(VARTYPE vt, void* out) const {
    if (m_value.vt != vt) return;
    switch (vt) {
        case VT_I2:
        case VT_UI2:
            *static_cast<SHORT*>(out) = m_value.iVal;
            break;
        case VT_I4:
        case VT_R4:
        case VT_UI4:
            *static_cast<LONG*>(out) = m_value.lVal;
            break;
        case VT_R8:
            *static_cast<DOUBLE*>(out) = m_value.dblVal;
            break;
        case VT_I1:
        case VT_UI1:
            *static_cast<BYTE*>(out) = m_value.bVal;
            break;
        default:
            RaiseHResult(DISP_E_TYPEMISMATCH);
    }
}

HRESULT CVariantHolder::ChangeType(VARTYPE vt) {
    if (m_value.vt == vt) return S_OK;
    if (m_owned) return ChangeTypeEx(&m_value, &m_value, 0, vt);
    VARIANT converted;
    VariantInit(&converted);
    const HRESULT hr = ChangeTypeEx(&converted, &m_value, 0, vt);
    if (FAILED(hr)) return hr;  // the borrowed value stays
    m_value = converted;
    m_owned = true;
    return hr;
}

double CVariantHolder::GetDouble(double d, BOOL noRaise) const { return Optional(&m_value).GetDouble(d, noRaise); }
float CVariantHolder::GetFloat(float d) const { return Optional(&m_value).GetFloat(d); }
BOOL CVariantHolder::GetBool(BOOL d) const { return Optional(&m_value).GetBool(d); }
long CVariantHolder::GetLong(long d) const { return Optional(&m_value).GetLong(d); }
short CVariantHolder::GetShort(short d) const { return Optional(&m_value).GetShort(d); }
BYTE CVariantHolder::GetByte(BYTE d) const { return Optional(&m_value).GetByte(d); }

BOOL CVariantHolder::GetNameOrIndex(std::string* name, long* index) {
    *index = -1;
    const VARIANT* inner = DerefVariant(&m_value);
    if (m_value.vt == VT_BSTR) {
        *name = Utf8FromBstr(m_value.bstrVal);
        return TRUE;
    }
    if (m_value.vt == (VT_BSTR | VT_BYREF) && m_value.pbstrVal) {
        *name = Utf8FromBstr(*m_value.pbstrVal);
        return TRUE;
    }
    if (m_value.vt == (VT_VARIANT | VT_BYREF) && inner->vt == VT_BSTR) {
        *name = Utf8FromBstr(inner->bstrVal);
        return TRUE;
    }
    if (SUCCEEDED(ChangeType(VT_I4))) *index = m_value.lVal;
    return FALSE;
}

std::string CVariantHolder::GetText() const { return FormatVariant(&m_value); }
