/*
 * Moves a control's properties between memory and a store, with the same PX_ calls for resetting,
 * loading and saving. Each PX_ function passes a name, a type tag and untyped pointers to
 * ExchangeProp or ExchangeBlobProp, and the exchange object decides what happens to them. The
 * property bag finds values by name and may leave out defaults. The archive ignores names and
 * defaults, so loading must make the same calls in the same order as saving did.
 */
#include "platform/automation/prop_exchange.h"

#include <cstring>

#include "platform/automation/arguments.h"
#include "platform/automation/strings.h"

namespace {

// Gives the size of the C++ variable behind a type tag, not of the VARIANT field. Texts and
// unknown types give 0.
size_t SizeOf(VARTYPE vt) {
    switch (vt) {
        case VT_I2:
        case VT_UI2:
            return 2;
        case VT_I4:
        case VT_UI4:
        case VT_R4:
        case VT_BOOL:
            // The variable is a 4-byte BOOL here, although a VARIANT holds a 2-byte VARIANT_BOOL.
            return 4;
        case VT_R8:
            return 8;
        default:
            return 0;
    }
}

// For VT_BSTR both pointers must point to a std::string, not to a BSTR; a byte copy would corrupt
// the string's ownership.
void CopyValue(VARTYPE vt, void* to, const void* from) {
    if (vt == VT_BSTR)
        *static_cast<std::string*>(to) = *static_cast<const std::string*>(from);
    else
        std::memcpy(to, from, SizeOf(vt));
}

bool SameValue(VARTYPE vt, const void* a, const void* b) {
    if (vt == VT_BSTR) return *static_cast<const std::string*>(a) == *static_cast<const std::string*>(b);
    // Bytes are compared, not numbers: 0.0 and -0.0 differ, while two NaNs with the same bits are
    // the same.
    return std::memcmp(a, b, SizeOf(vt)) == 0;
}

// The value as a VARIANT of its own type (a BOOL becomes a VARIANT_BOOL).
VARIANT ToVariant(VARTYPE vt, const void* value) {
    VARIANT v;
    VariantInit(&v);
    v.vt = vt;
    switch (vt) {
        case VT_I2:
            v.iVal = *static_cast<const SHORT*>(value);
            break;
        case VT_UI2:
            v.uiVal = *static_cast<const USHORT*>(value);
            break;
        case VT_I4:
            v.lVal = *static_cast<const LONG*>(value);
            break;
        case VT_UI4:
            v.ulVal = *static_cast<const ULONG*>(value);
            break;
        case VT_R4:
            v.fltVal = *static_cast<const FLOAT*>(value);
            break;
        case VT_R8:
            v.dblVal = *static_cast<const DOUBLE*>(value);
            break;
        case VT_BOOL:
            v.boolVal = *static_cast<const BOOL*>(value) ? VARIANT_TRUE : VARIANT_FALSE;
            break;
        case VT_BSTR:
            // The VARIANT owns this new string, so the caller must clear it.
            v.bstrVal = AllocBstr(*static_cast<const std::string*>(value));
            break;
        default:
            v.vt = VT_EMPTY;
            break;
    }
    return v;
}

// Reads the field that `vt` selects without looking at v.vt, so the caller converts first. A text
// is copied, and the VARIANT still belongs to the caller.
void FromVariant(VARTYPE vt, const VARIANT& v, void* value) {
    switch (vt) {
        case VT_I2:
            *static_cast<SHORT*>(value) = v.iVal;
            break;
        case VT_UI2:
            *static_cast<USHORT*>(value) = v.uiVal;
            break;
        case VT_I4:
            *static_cast<LONG*>(value) = v.lVal;
            break;
        case VT_UI4:
            *static_cast<ULONG*>(value) = v.ulVal;
            break;
        case VT_R4:
            *static_cast<FLOAT*>(value) = v.fltVal;
            break;
        case VT_R8:
            *static_cast<DOUBLE*>(value) = v.dblVal;
            break;
        case VT_BOOL:
            *static_cast<BOOL*>(value) = v.boolVal != VARIANT_FALSE;
            break;
        case VT_BSTR:
            *static_cast<std::string*>(value) = Utf8FromBstr(v.bstrVal);
            break;
        default:
            break;
    }
}

int HexDigit(wchar_t c) {
    if (c >= L'0' && c <= L'9') return c - L'0';
    if (c >= L'A' && c <= L'F') return c - L'A' + 10;
    if (c >= L'a' && c <= L'f') return c - L'a' + 10;
    // A negative result marks a character that is no hexadecimal digit.
    return -1;
}

}  // namespace

// ---- Plain calls ----

bool PX_Long(CPropExchange* exchange, const char* name, long& value) {
    // The null default means that a reset leaves the value alone and that a bag without the
    // property makes the call return false.
    return exchange->ExchangeProp(name, VT_I4, &value, nullptr);
}
bool PX_Long(CPropExchange* exchange, const char* name, long& value, long defaultValue) {
    // The address of the by-value parameter is enough, because the default is used only during the
    // call.
    return exchange->ExchangeProp(name, VT_I4, &value, &defaultValue);
}
bool PX_ULong(CPropExchange* exchange, const char* name, unsigned long& value, unsigned long defaultValue) {
    return exchange->ExchangeProp(name, VT_UI4, &value, &defaultValue);
}
bool PX_Short(CPropExchange* exchange, const char* name, short& value, short defaultValue) {
    return exchange->ExchangeProp(name, VT_I2, &value, &defaultValue);
}
bool PX_UShort(CPropExchange* exchange, const char* name, unsigned short& value, unsigned short defaultValue) {
    return exchange->ExchangeProp(name, VT_UI2, &value, &defaultValue);
}
bool PX_Float(CPropExchange* exchange, const char* name, float& value, float defaultValue) {
    return exchange->ExchangeProp(name, VT_R4, &value, &defaultValue);
}
bool PX_Double(CPropExchange* exchange, const char* name, double& value, double defaultValue) {
    return exchange->ExchangeProp(name, VT_R8, &value, &defaultValue);
}
bool PX_Bool(CPropExchange* exchange, const char* name, BOOL& value, BOOL defaultValue) {
    return exchange->ExchangeProp(name, VT_BOOL, &value, &defaultValue);
}
bool PX_String(CPropExchange* exchange, const char* name, std::string& value) {
    return exchange->ExchangeProp(name, VT_BSTR, &value, nullptr);
}
bool PX_String(CPropExchange* exchange, const char* name, std::string& value, const std::string& defaultValue) {
    return exchange->ExchangeProp(name, VT_BSTR, &value, &defaultValue);
}
bool PX_Blob(CPropExchange* exchange, const char* name, std::vector<BYTE>& blob) {
    return exchange->ExchangeBlobProp(name, blob);
}

// ---- Reset ----

bool CResetPropExchange::ExchangeProp(const char*, VARTYPE vt, void* value, const void* defaultValue) {
    // Without a default the value keeps what it had, and the call still succeeds.
    if (defaultValue) CopyValue(vt, value, defaultValue);
    return true;
}

bool CResetPropExchange::ExchangeBlobProp(const char*, std::vector<BYTE>& blob) {
    blob.clear();
    return true;
}

// ---- Property bag ----

CPropbagPropExchange::CPropbagPropExchange(IPropertyBag* bag, IErrorLog* log, bool loading, bool saveAll)
    : CPropExchange(loading), m_bag(bag), m_log(log), m_saveAll(saveAll) {}

bool CPropbagPropExchange::ExchangeProp(const char* name, VARTYPE vt, void* value, const void* defaultValue) {
    const std::wstring wideName = WideFromUtf8(name);
    if (!m_loading) {
        // A value equal to its default is not written. With value 5 and default 5 the bag gets
        // nothing, and a later load falls back to 5. Changing a default therefore changes what
        // bags saved earlier give back.
        if (!m_saveAll && defaultValue && SameValue(vt, value, defaultValue)) return true;
        VARIANT v = ToVariant(vt, value);
        const HRESULT hr = m_bag->Write(wideName.c_str(), &v);
        VariantClear(&v);
        return SUCCEEDED(hr);
    }
    VARIANT v;
    VariantInit(&v);
    // Tells the bag which type is wanted; it may still answer with another.
    v.vt = vt;
    HRESULT hr = m_bag->Read(wideName.c_str(), &v, m_log);
    if (SUCCEEDED(hr) && v.vt != vt) {
        // Bags that keep text give the value back as a string, which reads alike on every machine.
        VARIANT converted;
        VariantInit(&converted);
        // A failed conversion counts like a missing property: the default is used below, if there
        // is one.
        hr = automation::ChangeStoredVariantType(&converted, &v, vt);
        // The original is cleared before the converted value replaces it. The assignment then
        // hands over ownership, so `converted` must not be cleared as well.
        VariantClear(&v);
        v = converted;
    }
    if (SUCCEEDED(hr)) {
        FromVariant(vt, v, value);
        VariantClear(&v);
        return true;
    }
    VariantClear(&v);
    // With no default to fall back on, the caller's value stays as it was.
    if (!defaultValue) return false;
    CopyValue(vt, value, defaultValue);
    return true;
}

bool CPropbagPropExchange::ExchangeBlobProp(const char* name, std::vector<BYTE>& blob) {
    // Blobs are kept as hexadecimal text, which every kind of bag can hold.
    const std::wstring wideName = WideFromUtf8(name);
    static const wchar_t kDigits[] = L"0123456789ABCDEF";
    if (!m_loading) {
        std::wstring text;
        text.reserve(blob.size() * 2);
        // High half first: the byte 0x3F becomes "3F".
        for (BYTE b : blob) text += kDigits[b >> 4], text += kDigits[b & 15];
        VARIANT v;
        VariantInit(&v);
        v.vt = VT_BSTR;
        v.bstrVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
        // An empty blob still gets a valid empty string; null means that memory ran out.
        if (!v.bstrVal) return false;
        const HRESULT hr = m_bag->Write(wideName.c_str(), &v);
        VariantClear(&v);
        return SUCCEEDED(hr);
    }
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BSTR;
    if (FAILED(m_bag->Read(wideName.c_str(), &v, m_log))) {
        VariantClear(&v);
        return false;
    }
    bool ok = false;
    if (v.vt == VT_BSTR) {
        // A null BSTR has length 0 and loads as an empty blob.
        const UINT length = SysStringLen(v.bstrVal);
        // Two digits make one byte, so text of odd length is refused.
        if (length % 2 == 0) {
            std::vector<BYTE> bytes(length / 2);
            ok = true;
            for (UINT i = 0; i < length / 2 && ok; ++i) {
                const int high = HexDigit(v.bstrVal[2 * i]), low = HexDigit(v.bstrVal[2 * i + 1]);
                // One bad digit ends the loop, and the byte computed from it is thrown away with
                // the rest.
                ok = high >= 0 && low >= 0;
                // "3F" gives 3 * 16 + 15 = 63.
                bytes[i] = static_cast<BYTE>(high * 16 + low);
            }
            // The caller's blob is replaced only once the whole text has been decoded.
            if (ok) blob = std::move(bytes);
        }
    } else if (v.vt == (VT_ARRAY | VT_UI1) && v.parray && SafeArrayGetDim(v.parray) == 1) {
        // A bag may also hand back a one-dimensional byte array, which is taken as it is.
        void* data = nullptr;
        if (SUCCEEDED(SafeArrayAccessData(v.parray, &data))) {
            const BYTE* bytes = static_cast<const BYTE*>(data);
            // The data pointer is good only between the access and unaccess calls, so the bytes
            // are copied out here.
            blob.assign(bytes, bytes + v.parray->rgsabound[0].cElements);
            SafeArrayUnaccessData(v.parray);
            ok = true;
        }
    }
    VariantClear(&v);
    return ok;
}

// ---- Archive ----

bool CMemoryArchive::Read(void* data, size_t size) {
    // Comparing with what is left avoids the overflow that m_position + size could have. A read
    // that does not fit takes nothing and leaves the position alone.
    if (size > m_bytes.size() - m_position) return false;
    std::memcpy(data, m_bytes.data() + m_position, size);
    m_position += size;
    return true;
}

bool CMemoryArchive::Write(const void* data, size_t size) {
    const BYTE* bytes = static_cast<const BYTE*>(data);
    // Writing appends at the end and does not move the read position.
    m_bytes.insert(m_bytes.end(), bytes, bytes + size);
    return true;
}

bool CStreamArchive::Read(void* data, size_t size) {
    ULONG read = 0;
    // A stream can report success after reading fewer bytes, at its end for instance, so the count
    // is checked as well.
    return SUCCEEDED(m_stream->Read(data, static_cast<ULONG>(size), &read)) && read == size;
}

bool CStreamArchive::Write(const void* data, size_t size) {
    ULONG written = 0;
    return SUCCEEDED(m_stream->Write(data, static_cast<ULONG>(size), &written)) && written == size;
}

bool CArchivePropExchange::ExchangeBytes(void* data, size_t size) {
    // The direction is chosen here, so fixed-size values and length prefixes need one code path
    // for loading and saving.
    return m_loading ? m_medium->Read(data, size) : m_medium->Write(data, size);
}

bool CArchivePropExchange::ExchangeProp(const char*, VARTYPE vt, void* value, const void*) {
    if (vt != VT_BSTR) {
        // Both widths are little-endian and Windows' long is 4 bytes in both: the bytes are the value.
        const size_t size = SizeOf(vt);
        // A type without a known size fails before any byte is moved.
        return size && ExchangeBytes(value, size);
    }
    // A text is its length and its bytes in the system code page, as it always was; a text that the code
    // page cannot hold is kept as UTF-8, which the length's top bit tells.
    std::string& text = *static_cast<std::string*>(value);
    if (!m_loading) {
        bool exact = true;
        // `exact` tells whether the code page could hold the whole text.
        const std::string ansi = AnsiFromUtf8(text, &exact);
        const std::string& stored = exact ? ansi : text;
        // Five bytes of code page text store the length 5; six bytes of UTF-8 store 6 with the top
        // bit set.
        uint32_t length = static_cast<uint32_t>(stored.size()) | (exact ? 0 : kUtf8StoredText);
        return ExchangeBytes(&length, sizeof length) && m_medium->Write(stored.data(), stored.size());
    }
    uint32_t length = 0;
    if (!ExchangeBytes(&length, sizeof length)) return false;
    const bool utf8 = (length & kUtf8StoredText) != 0;
    // The flag has to go before the number is used as a length.
    length &= ~kUtf8StoredText;
    // Checked before the allocation, so a damaged length cannot ask for a huge buffer.
    if (length > kMaxStoredLength) return false;
    std::string loaded(length, '\0');
    if (!m_medium->Read(loaded.data(), length)) return false;
    // Assigned only after a complete read; on any failure above, the caller's text is unchanged.
    // In memory the text is UTF-8 either way.
    text = utf8 ? std::move(loaded) : Utf8FromAnsi(loaded);
    return true;
}

bool CArchivePropExchange::ExchangeBlobProp(const char*, std::vector<BYTE>& blob) {
    // When saving this is the count to store; when loading the read below overwrites it.
    uint32_t count = static_cast<uint32_t>(blob.size());
    if (!ExchangeBytes(&count, sizeof count)) return false;
    // The bytes follow the 4-byte count, so a blob of 3 bytes takes 7 and an empty one just 4.
    if (!m_loading) return blob.empty() || m_medium->Write(blob.data(), blob.size());
    if (count > kMaxStoredLength) return false;
    std::vector<BYTE> loaded(count);
    if (count && !m_medium->Read(loaded.data(), count)) return false;
    // As with texts, the old blob survives a failed load.
    blob = std::move(loaded);
    return true;
}
