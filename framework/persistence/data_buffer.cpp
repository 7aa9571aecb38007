/*
 * Holds a typed array of automation values in a SAFEARRAY and converts, resizes, copies, hands out
 * and stores it. Values come in through AssignVariant or AssignSafeArray, which shape the array
 * and let ConvertElements fill it. m_type is the target of each conversion and must be set before
 * the array is made from a source. Accesses are counted: the first locks the array, the last
 * unlocks it, and the array cannot be reallocated in between. m_count is the logical length and
 * m_allocated the array's real one, which may be larger after growth, so results are trimmed on
 * their way out.
 */
#include "framework/persistence/data_buffer.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "framework/automation/variant.h"
#include "framework/errors/errors.h"
#include "framework/persistence/persist_context.h"

RK_IMPLEMENT_MODEL(CDataBuffer, CRkObject, "CDataBuffer")

RkTavoDataBuffer::~RkTavoDataBuffer() = default;

namespace {

// Bounds the count read from stored data before any memory is allocated for it.
constexpr long kMaxStoredElements = 1L << 28;

// Tells the types whose elements refer to something outside the array or own it. Assignment and
// loading refuse them, since their bytes mean nothing when copied or stored.
bool IsPointerType(VARTYPE type) {
    const VARTYPE base = type & VT_TYPEMASK;
    return (type & (VT_ARRAY | VT_BYREF)) || base == VT_BSTR || base == VT_DISPATCH || base == VT_UNKNOWN ||
           base == VT_VARIANT;
}

template <class T>
T Truncate(double value) {
    // Toward zero through a 64-bit integer, keeping the low bits.
    if (!(std::fabs(value) < 9.2e18)) return static_cast<T>(0);
    return static_cast<T>(static_cast<long long>(value));
}

// One element of a plain numeric source, read as a double and as a 64-bit integer.
struct Number {
    double real;
    long long integer;
    bool isReal;
};

bool ReadNumber(VARTYPE type, const BYTE* p, Number* n) {
    switch (type) {
        case VT_I1:
            *n = {0, *reinterpret_cast<const signed char*>(p), false};
            break;
        case VT_UI1:
            *n = {0, *p, false};
            break;
        case VT_I2:
            *n = {0, *reinterpret_cast<const short*>(p), false};
            break;
        case VT_UI2:
            *n = {0, *reinterpret_cast<const unsigned short*>(p), false};
            break;
        case VT_I4:
            *n = {0, *reinterpret_cast<const long*>(p), false};
            break;
        case VT_UI4:
            *n = {0, *reinterpret_cast<const unsigned long*>(p), false};
            break;
        case VT_R4:
            *n = {*reinterpret_cast<const float*>(p), 0, true};
            break;
        case VT_R8:
            *n = {*reinterpret_cast<const double*>(p), 0, true};
            break;
        default:
            return false;
    }
    // Integers of up to 32 bits fit a double exactly, so both fields are valid for them. For a
    // real source the integer stays 0, and StoreNumber derives it.
    if (!n->isReal) n->real = static_cast<double>(n->integer);
    return true;
}

bool IsNumeric(VARTYPE type) {
    return type == VT_I1 || type == VT_UI1 || type == VT_I2 || type == VT_UI2 || type == VT_I4 || type == VT_UI4 ||
           type == VT_R4 || type == VT_R8;
}

// Stores a number into an element of a numeric type: integers keep their low bits, reals are
// truncated toward zero into integers and rounded to nearest into floats.
bool StoreNumber(VARTYPE type, const Number& n, BYTE* p) {
    const long long integer = n.isReal ? Truncate<long long>(n.real) : n.integer;
    switch (type) {
        case VT_I1:
        case VT_UI1:
            *p = static_cast<BYTE>(integer);
            return true;
        case VT_I2:
        case VT_UI2:
            *reinterpret_cast<unsigned short*>(p) = static_cast<unsigned short>(integer);
            return true;
        case VT_I4:
        case VT_UI4:
            *reinterpret_cast<unsigned long*>(p) = static_cast<unsigned long>(integer);
            return true;
        case VT_R4:
            *reinterpret_cast<float*>(p) = static_cast<float>(n.real);
            return true;
        case VT_R8:
            *reinterpret_cast<double*>(p) = n.real;
            return true;
        default:
            return false;
    }
}

// A text element parsed into a numeric element; a text that does not parse leaves the element.
HRESULT StoreText(VARTYPE type, BSTR text, BYTE* p) {
    constexpr LCID locale = 0;
    // The number format is the locale's own, without the user's changes to it.
    constexpr ULONG flags = LOCALE_NOUSEROVERRIDE;
    if (!text) return DISP_E_TYPEMISMATCH;
    switch (type) {
        case VT_I1:
            return VarI1FromStr(text, locale, flags, reinterpret_cast<CHAR*>(p));
        case VT_UI1:
            return VarUI1FromStr(text, locale, flags, p);
        case VT_I2:
            return VarI2FromStr(text, locale, flags, reinterpret_cast<SHORT*>(p));
        case VT_UI2:
            return VarUI2FromStr(text, locale, flags, reinterpret_cast<USHORT*>(p));
        case VT_I4:
            return VarI4FromStr(text, locale, flags, reinterpret_cast<LONG*>(p));
        case VT_UI4:
            return VarUI4FromStr(text, locale, flags, reinterpret_cast<ULONG*>(p));
        case VT_R4:
            return VarR4FromStr(text, locale, flags, reinterpret_cast<FLOAT*>(p));
        case VT_R8:
            return VarR8FromStr(text, locale, flags, reinterpret_cast<DOUBLE*>(p));
        default:
            return DISP_E_TYPEMISMATCH;
    }
}

}  // namespace

// Gives the bytes per element, with pointers counted as 4. The answer 0 marks a type that the
// buffer does not take; AssignSafeArray and Exchange refuse it on that ground.
long CDataBuffer::ElementSize(VARTYPE type) {
    if (type & (VT_ARRAY | VT_BYREF)) return 4;
    switch (type) {
        case VT_I1:
        case VT_UI1:
            return 1;
        case VT_I2:
        case VT_BOOL:
        case VT_UI2:
            return 2;
        case VT_I4:
        case VT_R4:
        case VT_BSTR:
        case VT_DISPATCH:
        case VT_ERROR:
        case VT_UNKNOWN:
        case VT_UI4:
        case VT_INT:
        case VT_UINT:
            return 4;
        case VT_R8:
        case VT_CY:
        case VT_DATE:
        case VT_I8:
        case VT_UI8:
            return 8;
        case VT_VARIANT:
            return sizeof(VARIANT);
        default:
            return 0;
    }
}

CDataBuffer::CDataBuffer() = default;

CDataBuffer::CDataBuffer(VARTYPE type, long count) { Create(type, count); }

CDataBuffer::~CDataBuffer() { Reset(); }

HRESULT CDataBuffer::Reset() {
    HRESULT hr = S_OK;
    // The lock must go before the destruction, because SafeArrayDestroy refuses a locked array.
    // One call is enough for any number of accesses, since AccessData locks only at the first.
    if (m_array && m_accesses) SafeArrayUnaccessData(m_array);
    m_accesses = 0;
    m_data = nullptr;
    // An array that the buffer does not own is only let go, not destroyed.
    if (m_array && m_ownsArray) hr = SafeArrayDestroy(m_array);
    m_array = nullptr;
    m_count = m_dims = m_allocated = m_growth = m_elementSize = 0;
    m_type = VT_EMPTY;
    m_ownsArray = false;
    ++m_changes;
    return hr;
}

// A negative m asks for one dimension, while an m of 0 makes two dimensions without elements. A
// negative n counts as 0. Elements start as zeros, as SafeArrayCreate leaves them.
void CDataBuffer::Create(VARTYPE type, long n, long m) {
    Reset();
    if (n < 0) n = 0;
    SAFEARRAYBOUND bounds[2] = {};
    if (m >= 0) {
        // The product is taken in 64 bits: 70000 by 70000 is 4900000000, which would wrap in a
        // long and pass the test.
        const long long total = static_cast<long long>(n) * m;
        if (total > 0x7FFFFFFF) ThrowMemoryException();
        bounds[0] = {static_cast<ULONG>(n), 0};
        bounds[1] = {static_cast<ULONG>(m), 0};
        m_array = SafeArrayCreate(type, 2, bounds);
        m_dims = 2;
        m_count = static_cast<long>(total);
    } else {
        bounds[0] = {static_cast<ULONG>(n), 0};
        m_array = SafeArrayCreate(type, 1, bounds);
        m_dims = 1;
        m_count = n;
    }
    m_allocated = m_count;
    if (!m_array) {
        Reset();
        ThrowMemoryException();
    }
    m_ownsArray = true;
    m_type = type;
    m_elementSize = ElementSize(type);
}

void CDataBuffer::SetFromVariant(VARTYPE type, const VARIANT* value) {
    Reset();
    // Reset has cleared the type, and AssignVariant reads its target from m_type, so it is set
    // again in between.
    m_type = type;
    m_elementSize = ElementSize(type);
    const HRESULT hr = AssignVariant(value);
    if (FAILED(hr)) ThrowDispatchException(hr, nullptr, -1);
}

// Takes only the shape of the value, not its contents: an array gives zeroed elements in the same
// dimensions with lower bounds of 0, a single value gives one element.
void CDataBuffer::AllocLikeVariant(VARTYPE type, const VARIANT* value) {
    Reset();
    if (IsMissingArgument(value)) ThrowDispatchException(E_NOTIMPL, nullptr, -1);
    SAFEARRAY* array;
    VARTYPE elementType;
    GetVariantArray(value, &array, &elementType);
    if (!array) {
        Create(type, 1);
        return;
    }
    m_type = type;
    m_elementSize = ElementSize(type);
    const HRESULT hr = CreateShapedLike(array, false);
    if (FAILED(hr)) {
        Reset();
        ThrowMemoryException();
    }
}

// Expects m_type to be set and no array to be held, since it overwrites m_array without freeing
// it. On failure the buffer has no array and its counts are untouched.
HRESULT CDataBuffer::CreateShapedLike(const SAFEARRAY* source, bool keepLowerBounds) {
    const USHORT dims = source->cDims;
    long long total = 1;
    for (USHORT d = 0; d < dims; ++d) total *= source->rgsabound[d].cElements;
    if (total > 0x7FFFFFFF) return E_OUTOFMEMORY;
    std::vector<SAFEARRAYBOUND> bounds(dims);
    for (USHORT d = 0; d < dims; ++d) {
        // For a source declared 2 by 3 the descriptor holds {3, 2}; reading it backwards gives {2,
        // 3}, the order that SafeArrayCreate expects.
        bounds[d] = source->rgsabound[dims - 1 - d];  // stored right to left
        if (!keepLowerBounds) bounds[d].lLbound = 0;
    }
    m_array = SafeArrayCreate(m_type, dims, bounds.data());
    if (!m_array) return E_OUTOFMEMORY;
    m_ownsArray = true;
    m_dims = dims;
    m_count = static_cast<long>(total);
    m_allocated = m_count;
    return S_OK;
}

HRESULT CDataBuffer::AssignVariant(const VARIANT* value) {
    value = DerefVariant(value);
    if (IsMissingArgument(value)) return E_NOTIMPL;
    SAFEARRAY* array;
    VARTYPE elementType;
    GetVariantArray(value, &array, &elementType);
    if (array) return AssignSafeArray(elementType, array);
    // A single value: a one-element buffer converted from it as a VARIANT element.
    const VARTYPE type = m_type;
    Create(type, 1);
    return CopyElements(VT_VARIANT, value, sizeof(VARIANT), 1);
}

HRESULT CDataBuffer::AssignSafeArray(VARTYPE sourceType, SAFEARRAY* source) {
    // Reset clears the type, so it is saved across the call.
    const VARTYPE type = m_type;
    Reset();
    m_type = type;
    m_elementSize = ElementSize(type);
    if (IsPointerType(type) || m_elementSize == 0) return DISP_E_TYPEMISMATCH;
    // Any number of dimensions is taken, with its lower bounds.
    HRESULT hr = CreateShapedLike(source, true);
    if (FAILED(hr)) return hr;
    // An empty source is complete at this point, with its shape taken and nothing to convert.
    if (m_count == 0) return S_OK;
    void* data = nullptr;
    hr = SafeArrayAccessData(source, &data);
    if (FAILED(hr)) return hr;
    // Elements are converted in place: the logical count already matches.
    const long count = m_count;
    hr = ConvertElements(sourceType, static_cast<const BYTE*>(data), static_cast<long>(source->cbElements), count);
    SafeArrayUnaccessData(source);
    return hr;
}

HRESULT CDataBuffer::CopyElements(VARTYPE sourceType, const void* source, long stride, long count) {
    const HRESULT hr = SetCount(count);
    if (FAILED(hr)) return hr;
    return ConvertElements(sourceType, static_cast<const BYTE*>(source), stride, count);
}

// Fills the first `count` elements, which the caller has made room for. Every way out after
// AccessData ends the access, or a later SetCount that needs other memory would fail. Types
// outside the numeric ones, such as VT_BOOL, pass only through the plain copy between equal types.
HRESULT CDataBuffer::ConvertElements(VARTYPE sourceType, const BYTE* source, long stride, long count) {
    BYTE* dest = static_cast<BYTE*>(AccessData());
    if (!dest) return E_UNEXPECTED;
    ++m_changes;
    HRESULT result = S_OK;
    const long size = m_elementSize;
    // The stride must match as well: elements spaced wider than their size have to be read one by
    // one.
    if (sourceType == m_type && stride == size) {
        std::memcpy(dest, source, static_cast<size_t>(count) * size);
    } else if (sourceType == VT_BSTR) {
        if (!IsNumeric(m_type)) {
            UnaccessData();
            return DISP_E_TYPEMISMATCH;
        }
        // A text that does not parse leaves its element as it was; the conversion still succeeds.
        for (long i = 0; i < count; ++i)
            StoreText(m_type, *reinterpret_cast<const BSTR*>(source + static_cast<size_t>(i) * stride),
                      dest + i * size);
    } else if (sourceType == VT_VARIANT) {
        if (!IsNumeric(m_type)) {
            UnaccessData();
            return DISP_E_TYPEMISMATCH;
        }
        for (long i = 0; i < count; ++i) {
            const VARIANT* element = reinterpret_cast<const VARIANT*>(source + static_cast<size_t>(i) * stride);
            VARIANT converted;
            VariantInit(&converted);
            const HRESULT hr =
                SUCCEEDED(result) ? ChangeTypeEx(&converted, element, 0, m_type) : static_cast<HRESULT>(E_FAIL);
            if (SUCCEEDED(hr)) {
                // The members of the VARIANT's union share one address, so copying `size` bytes
                // from bVal takes the value of any numeric type.
                std::memcpy(dest + i * size, &converted.bVal, static_cast<size_t>(size));
            } else {
                // From the first failure on, every element is 0.
                if (SUCCEEDED(result)) result = hr;
                std::memset(dest + i * size, 0, static_cast<size_t>(size));
            }
            VariantClear(&converted);
        }
    } else {
        if (!IsNumeric(sourceType) || !IsNumeric(m_type)) {
            UnaccessData();
            return DISP_E_TYPEMISMATCH;
        }
        Number n{};
        for (long i = 0; i < count; ++i) {
            ReadNumber(sourceType, source + static_cast<size_t>(i) * stride, &n);
            StoreNumber(m_type, n, dest + i * size);
        }
    }
    UnaccessData();
    return result;
}

// Changes the logical length and reallocates only when needed. Fewer elements, but not 0, keep the
// memory; 0 gives it up. On failure the count stays as it was. A growth of -1 keeps the current
// setting.
HRESULT CDataBuffer::SetCount(long count, long growth) {
    if (!m_array) return 0;
    if (count < 0) return E_INVALIDARG;
    ++m_changes;
    if (growth != -1) m_growth = growth;
    long allocation = m_allocated;
    if (count == 0) {
        allocation = 0;
    } else if (count > m_allocated) {
        // With 10 allocated and a growth of 16, a count of 11 allocates 26, which leaves room for
        // later additions, while a count of 40 allocates 40. If the growth would pass the range of
        // a long, just the count is allocated.
        const long long grown = static_cast<long long>(m_allocated) + m_growth;
        allocation = static_cast<long>(std::max<long long>(grown > 0x7FFFFFFF ? count : grown, count));
    }
    if (allocation != m_allocated) {
        // Reallocation may move the elements, which would leave pointers from AccessData dangling.
        if (m_accesses) return E_UNEXPECTED;  // the memory is in use
        SAFEARRAYBOUND bound = {static_cast<ULONG>(allocation), 0};
        const HRESULT hr = SafeArrayRedim(m_array, &bound);
        if (FAILED(hr)) return hr;
        m_allocated = allocation;
        m_dims = 1;
    }
    m_count = count;
    return S_OK;
}

void* CDataBuffer::AccessData() {
    if (!m_array) return nullptr;
    // Only the first of nested accesses locks the array. If that fails the count returns to 0, so
    // a null answer leaves no access to end.
    if (m_accesses++ == 0 && FAILED(SafeArrayAccessData(m_array, &m_data))) {
        m_accesses = 0;
        m_data = nullptr;
    }
    return m_data;
}

HRESULT CDataBuffer::UnaccessData() {
    // A call without an open access does nothing, so the count cannot fall below 0.
    if (!m_accesses) return S_OK;
    if (--m_accesses) return S_OK;
    m_data = nullptr;
    return SafeArrayUnaccessData(m_array);
}

// The access opened here stays open for as long as the pointer is used, and the caller ends it
// with UnaccessData. It is also open when a wrong type or index gives null. The index is checked
// against the allocation, not the count.
void* CDataBuffer::GetElementPtr(VARTYPE type, long index) {
    void* data = AccessData();
    if (type != m_type || !data || index < 0 || index >= m_allocated) return nullptr;
    return static_cast<BYTE*>(data) + static_cast<size_t>(index) * m_elementSize;
}

void CDataBuffer::GetElement(VARTYPE type, long index, void* out) {
    if (!m_array || m_dims != 1) return;
    // The index counts from 0 whatever the lower bound: in an array that starts at 1, index 0
    // reads the element at 1.
    LONG position = index + m_array->rgsabound[0].lLbound;
    if (type == m_type) {
        SafeArrayGetElement(m_array, &position, out);
    } else if (type == VT_R8 && m_type == VT_R4) {
        float value;
        if (SUCCEEDED(SafeArrayGetElement(m_array, &position, &value))) *static_cast<double*>(out) = value;
    }
}

// Reads the descriptor, which holds the bounds right to left: a buffer made by Create with n = 2
// and m = 3 answers 3 and 2. With one dimension `second` stays -1, and `first` is the allocated
// length.
BOOL CDataBuffer::GetDims(long* first, long* second) const {
    *first = *second = -1;
    if (!m_array) return FALSE;
    *first = static_cast<long>(m_array->rgsabound[0].cElements);
    if (m_array->cDims >= 2) *second = static_cast<long>(m_array->rgsabound[1].cElements);
    return TRUE;
}

// Hands the array itself to the caller, who must clear the VARIANT, and leaves the buffer empty.
// Without an array the result is the value that automation uses for a missing argument.
VARIANT CDataBuffer::Detach() {
    VARIANT result;
    VariantInit(&result);
    if (!m_array || m_type == VT_VOID) {
        result.vt = VT_ERROR;
        result.scode = DISP_E_PARAMNOTFOUND;
        return result;
    }
    while (m_accesses) UnaccessData();
    // A buffer grown ahead of its count hands out its count: an empty result is an empty array.
    if (m_dims == 1 && m_allocated != m_count) {
        SAFEARRAYBOUND bound = {static_cast<ULONG>(m_count), m_array->rgsabound[0].lLbound};
        if (SUCCEEDED(SafeArrayRedim(m_array, &bound))) m_allocated = m_count;
    }
    result.vt = VT_ARRAY | m_type;
    result.parray = m_array;
    m_ownsArray = false;
    // Cleared before Reset, which would otherwise lose nothing by ownership but still work on an
    // array that now belongs to the caller.
    m_array = nullptr;
    Reset();
    return result;
}

VARIANT CDataBuffer::GetVariantCopy() const {
    VARIANT result;
    VariantInit(&result);
    SAFEARRAY* copy = nullptr;
    if (!m_array || m_type == VT_VOID || FAILED(SafeArrayCopy(m_array, &copy))) {
        result.vt = VT_ERROR;
        result.scode = DISP_E_PARAMNOTFOUND;
        return result;
    }
    // Spare elements are cut from the copy only; the buffer keeps its room to grow.
    if (m_dims == 1 && m_allocated != m_count) {
        SAFEARRAYBOUND bound = {static_cast<ULONG>(m_count), copy->rgsabound[0].lLbound};
        SafeArrayRedim(copy, &bound);
    }
    result.vt = VT_ARRAY | m_type;
    result.parray = copy;
    return result;
}

void CDataBuffer::CopyFrom(CRkObject* source, CRkObject* reference, CCopyContext* context) {
    CRkObject::CopyFrom(source, reference, context);
    auto* from = static_cast<CDataBuffer*>(source);
    // Empties this buffer before the copy, so a failed copy leaves it empty. The access count
    // stays 0, because accesses open on the source concern the source's array alone.
    Reset();
    if (from->m_array) {
        SAFEARRAY* copy = nullptr;
        if (FAILED(SafeArrayCopy(from->m_array, &copy))) ThrowMemoryException();
        m_array = copy;
        m_ownsArray = true;
    }
    m_count = from->m_count;
    m_dims = from->m_dims;
    m_allocated = from->m_allocated;
    m_growth = from->m_growth;
    m_type = from->m_type;
    m_elementSize = from->m_elementSize;
}

// One path serves both directions: the locals carry the buffer's values out when saving and
// receive the stored ones when loading. The shape comes first, since the elements need an array to
// be read into.
void CDataBuffer::Exchange(CPropExchange* exchange, CPersistContext* context) {
    CRkObject::Exchange(exchange, context);
    if (context->IsLoading()) Reset();
    // A buffer of more than two dimensions is stored as its elements in order, in one dimension.
    long type = m_type, dims = m_dims > 2 ? 1 : m_dims, count = m_count;
    context->PX_Long("Type", type, 0);
    context->PX_Long("m_cDims;", dims, 0);
    context->PX_Long("m_cElts", count, 0);
    long first = -1, second = -1;
    if (dims > 1) {
        if (!context->IsLoading()) GetDims(&first, &second);
        context->PX_Long("cElts0", first, 0);
        context->PX_Long("cElts1", second, 0);
    }
    if (context->IsLoading()) {
        // Stored shapes and types are checked before anything is made of them.
        const VARTYPE vt = static_cast<VARTYPE>(type);
        // The range of the type is tested on the long, before its low 16 bits are relied on.
        // Pointer types are refused, since stored bytes would otherwise be used as addresses.
        if (type < 0 || type > 0xFFFF || IsPointerType(vt) || count < 0 || count > kMaxStoredElements || dims < 0 ||
            dims > 2)
            ThrowArchiveException(CArchiveException::generic);
        // This is how a buffer without an array is stored, and it loads as one.
        if (type == VT_EMPTY && count == 0) return;
        if (ElementSize(vt) == 0) ThrowArchiveException(CArchiveException::generic);
        if (dims > 1 && second >= 0) {
            // The bounds must agree with the count: 3 and 2 fit a count of 6. The 64-bit product
            // keeps large bounds from wrapping to a matching value.
            if (first < 0 || static_cast<long long>(first) * second != count)
                ThrowArchiveException(CArchiveException::generic);
            // The array descriptor keeps its bounds right to left: the stored first bound is its last.
            Create(vt, second, first);
        } else {
            Create(vt, count);
        }
    }
    if (!m_array) return;
    BYTE* data = static_cast<BYTE*>(AccessData());
    bool ok = true;
    const long size = m_elementSize;
    // Elements travel by size and not by type: a float goes as the unsigned long with the same
    // bits, and a 4-byte integer likewise. Copying in and out of `v` lets the same loop save and
    // load.
    if (context->IsVersionAtLeast(0x60002) && (size == 2 || size == 4 || size == 8)) {
        for (long i = 0; i < m_count; ++i) {
            char name[64];
            std::snprintf(name, sizeof name, "%s", context->FormatElementName("Element", i));
            BYTE* element = data + static_cast<size_t>(i) * size;
            if (size == 2) {
                unsigned short v;
                std::memcpy(&v, element, 2);
                context->PX_UShort(name, v, 0);
                std::memcpy(element, &v, 2);
            } else if (size == 4) {
                unsigned long v;
                std::memcpy(&v, element, 4);
                context->PX_ULong(name, v, 0);
                std::memcpy(element, &v, 4);
            } else {
                double v;
                std::memcpy(&v, element, 8);
                context->PX_Double(name, v, 0.0);
                std::memcpy(element, &v, 8);
            }
        }
    } else {
        // Older data, one-byte elements and VARIANT elements: the bytes as one block.
        ok = PX_Blob(exchange, context->FormatName("Data"), data, static_cast<unsigned long>(m_count) * size);
    }
    UnaccessData();
    // A block that could not be read leaves the buffer with its type but no elements. This must
    // follow UnaccessData, because SetCount does not reallocate during an access.
    if (context->IsLoading() && !ok) SetCount(0);
}
