// How automation arguments reach a C++ body and results go back. Each parameter type has an
// ArgTraits specialisation: its type in the type library, and a Storage that converts the caller's
// VARIANT before the call and writes an output back after it. Higher layers add their own
// specialisations (the framework's optional arguments, the vision library's image arguments).
#pragma once

#include "platform/automation/exceptions.h"
#include "platform/automation/strings.h"

namespace automation {

// Thrown by a Storage whose argument cannot be converted: the call ends with this HRESULT and the
// argument's position, without a description.
struct ArgumentError {
    HRESULT hr;
};

// The VARIANT that stands for an omitted argument.
const VARIANT* MissingArgument();
// An omitted argument, or a variable passed by reference that holds one: an optional value takes
// its default.
bool IsMissing(const VARIANT* argument);
// An argument that the caller left out. A variable passed by reference is never omitted, whatever
// it holds: an output of an earlier call may have left "no result" in it.
bool IsOmitted(const VARIANT* argument);

// VariantChangeType as the platform documents it: a NaN converted to an integer or a currency is an
// overflow (some implementations return a saturated number and success).
HRESULT ChangeVariantType(VARIANT* dest, const VARIANT* src, USHORT flags, VARTYPE vt);
// The same for stored data: text is read in the invariant form ('.' as the decimal point, no digit
// grouping by the user's settings), so that what one machine stored reads alike on every other.
HRESULT ChangeStoredVariantType(VARIANT* dest, const VARIANT* src, VARTYPE vt);

// A body that fails without raising (it returns an error number) says so, so that the caller's
// output variables keep what they held. The dispatch opens a scope around each body.
void ReportCallFailure();
class CallFailureScope {
  public:
    CallFailureScope();
    ~CallFailureScope();
    CallFailureScope(const CallFailureScope&) = delete;
    CallFailureScope& operator=(const CallFailureScope&) = delete;
    bool Failed() const;

  private:
    bool m_outer;
};

// Follows VT_BYREF | VT_VARIANT to the caller's own VARIANT.
const VARIANT* Dereference(const VARIANT* argument);
VARIANT* Dereference(VARIANT* argument);

// Converts an argument into `out` as `vt` (by-reference values are followed); throws ArgumentError.
void Coerce(const VARIANT* argument, VARTYPE vt, VARIANT* out);

template <class T>
struct ArgTraits;  // not defined: a parameter type that automation cannot pass

// Scalars passed by value.
template <class T, VARTYPE Vt, T (*Read)(const VARIANT&)>
struct ScalarTraits {
    static constexpr VARTYPE vt = Vt;
    static constexpr bool output = false;
    struct Storage {
        T value;
        explicit Storage(VARIANT* argument) {
            const VARIANT* v = Dereference(argument);
            if (v->vt == Vt) {
                value = Read(*v);
                return;
            }
            VARIANT converted;
            VariantInit(&converted);
            Coerce(v, Vt, &converted);
            value = Read(converted);
        }
        T Get() { return value; }
    };
};

inline long ReadLong(const VARIANT& v) { return v.lVal; }
inline short ReadShort(const VARIANT& v) { return v.iVal; }
inline unsigned char ReadByte(const VARIANT& v) { return v.bVal; }
inline float ReadFloat(const VARIANT& v) { return v.fltVal; }
inline double ReadDouble(const VARIANT& v) { return v.dblVal; }

template <>
struct ArgTraits<long> : ScalarTraits<long, VT_I4, ReadLong> {};
template <>
struct ArgTraits<short> : ScalarTraits<short, VT_I2, ReadShort> {};
template <>
struct ArgTraits<unsigned char> : ScalarTraits<unsigned char, VT_UI1, ReadByte> {};
template <>
struct ArgTraits<float> : ScalarTraits<float, VT_R4, ReadFloat> {};
template <>
struct ArgTraits<double> : ScalarTraits<double, VT_R8, ReadDouble> {};
// Unsigned 32-bit values (colours among them) travel as VT_I4, which every host can hold: the body
// receives the bits of a Long, or a number up to 4294967295.
template <>
struct ArgTraits<unsigned long> {
    static constexpr VARTYPE vt = VT_I4;
    static constexpr bool output = false;
    struct Storage {
        unsigned long value;
        explicit Storage(VARIANT* argument);
        unsigned long Get() { return value; }
    };
};

// BOOL (int): VT_BOOL in the type library; the body receives 0 or 1.
template <>
struct ArgTraits<int> {
    static constexpr VARTYPE vt = VT_BOOL;
    static constexpr bool output = false;
    struct Storage {
        int value;
        explicit Storage(VARIANT* argument) {
            const VARIANT* v = Dereference(argument);
            if (v->vt == VT_BOOL) {
                value = v->boolVal != VARIANT_FALSE;
                return;
            }
            VARIANT converted;
            VariantInit(&converted);
            Coerce(v, VT_BOOL, &converted);
            value = converted.boolVal != VARIANT_FALSE;
        }
        int Get() { return value; }
    };
};

// Text: the body receives multibyte text.
template <>
struct ArgTraits<const std::string&> {
    static constexpr VARTYPE vt = VT_BSTR;
    static constexpr bool output = false;
    struct Storage {
        std::string value;
        explicit Storage(VARIANT* argument);
        const std::string& Get() { return value; }
    };
};
template <>
struct ArgTraits<std::string> : ArgTraits<const std::string&> {};

// Interfaces are borrowed for the call: no reference is added. A missing or empty argument is null.
template <VARTYPE Vt, class I>
struct InterfaceTraits {
    static constexpr VARTYPE vt = Vt;
    static constexpr bool output = false;
    struct Storage {
        I* value = nullptr;
        VARIANT converted;
        explicit Storage(VARIANT* argument);
        Storage(Storage&& other) noexcept : value(other.value), converted(other.converted) {
            VariantInit(&other.converted);
            other.value = nullptr;
        }
        ~Storage() { VariantClear(&converted); }
        I* Get() { return value; }
    };
};
template <>
struct ArgTraits<IDispatch*> : InterfaceTraits<VT_DISPATCH, IDispatch> {};
template <>
struct ArgTraits<IUnknown*> : InterfaceTraits<VT_UNKNOWN, IUnknown> {};

// A VARIANT parameter: the body reads the caller's value, references followed.
template <>
struct ArgTraits<const VARIANT*> {
    static constexpr VARTYPE vt = VT_VARIANT;
    static constexpr bool output = false;
    struct Storage {
        const VARIANT* value;
        explicit Storage(VARIANT* argument) : value(Dereference(argument)) {}
        const VARIANT* Get() { return value; }
    };
};
template <>
struct ArgTraits<const VARIANT&> : ArgTraits<const VARIANT*> {
    struct Storage : ArgTraits<const VARIANT*>::Storage {
        using ArgTraits<const VARIANT*>::Storage::Storage;
        const VARIANT& Get() { return *value; }
    };
};

// A by-reference VARIANT (VARIANT* in the type library): the body may read and replace the caller's
// value. Null when omitted.
template <>
struct ArgTraits<VARIANT*> {
    static constexpr VARTYPE vt = VT_VARIANT | VT_BYREF;
    static constexpr bool output = true;
    struct Storage {
        VARIANT* value;
        explicit Storage(VARIANT* argument) : value(IsOmitted(argument) ? nullptr : Dereference(argument)) {}
        VARIANT* Get() { return value; }
    };
};

// Typed outputs. The caller may pass a typed reference or, as scripts do, a VARIANT by reference:
// the result is written back into that VARIANT. A call that failed writes back only what its body
// wrote, as it does through a typed reference: a number starts as the caller's own value and goes
// back when it changed, a text or an object when the body gave one. An omitted output reaches the
// body as null.
template <class T, VARTYPE Vt>
struct OutputTraits {
    static constexpr VARTYPE vt = Vt | VT_BYREF;
    static constexpr bool output = true;
    struct Storage {
        T* direct = nullptr;
        VARIANT* target = nullptr;  // a VARIANT that receives the value after the call
        T value{};
        T initial{};  // what the body found in `value`
        bool hasTemporary = false;
        explicit Storage(VARIANT* argument);
        Storage(Storage&& other) noexcept
            : direct(other.direct),
              target(other.target),
              value(std::move(other.value)),
              initial(other.initial),
              hasTemporary(other.hasTemporary) {
            other.target = nullptr;
            other.value = T{};
        }
        ~Storage();
        T* Get() { return hasTemporary ? &value : direct; }
        void Finish(bool callFailed);  // after the body returned: the value goes to the caller
    };
};
template <>
struct ArgTraits<long*> : OutputTraits<long, VT_I4> {};
template <>
struct ArgTraits<short*> : OutputTraits<short, VT_I2> {};
template <>
struct ArgTraits<float*> : OutputTraits<float, VT_R4> {};
template <>
struct ArgTraits<double*> : OutputTraits<double, VT_R8> {};
template <>
struct ArgTraits<BSTR*> : OutputTraits<BSTR, VT_BSTR> {};
// VARIANT_BOOL is short: a Boolean output takes this type, which converts to VARIANT_BOOL*.
struct BoolOutput {
    VARIANT_BOOL* target;
    operator VARIANT_BOOL*() const { return target; }
};
template <>
struct ArgTraits<BoolOutput> : OutputTraits<VARIANT_BOOL, VT_BOOL> {
    struct Storage : OutputTraits<VARIANT_BOOL, VT_BOOL>::Storage {
        using OutputTraits<VARIANT_BOOL, VT_BOOL>::Storage::Storage;
        BoolOutput Get() { return {OutputTraits<VARIANT_BOOL, VT_BOOL>::Storage::Get()}; }
    };
};
template <>
struct ArgTraits<IDispatch**> : OutputTraits<IDispatch*, VT_DISPATCH> {};

// Results. Interfaces and BSTRs that a body returns carry one reference or the ownership for the
// caller, which is dropped when the caller wants no result.
template <class R>
struct ResultTraits;
template <>
struct ResultTraits<void> {
    static constexpr VARTYPE vt = VT_EMPTY;
};
void StoreResult(VARIANT* result, long value);
void StoreResult(VARIANT* result, short value);
void StoreResult(VARIANT* result, unsigned char value);
void StoreResult(VARIANT* result, float value);
void StoreResult(VARIANT* result, double value);
void StoreResult(VARIANT* result, unsigned long value);
void StoreBoolResult(VARIANT* result, int value);
void StoreResult(VARIANT* result, const std::string& value);
void StoreResult(VARIANT* result, BSTR value);
void StoreResult(VARIANT* result, IDispatch* value);
void StoreResult(VARIANT* result, IUnknown* value);
void StoreResult(VARIANT* result, VARIANT value);
template <>
struct ResultTraits<long> {
    static constexpr VARTYPE vt = VT_I4;
};
template <>
struct ResultTraits<short> {
    static constexpr VARTYPE vt = VT_I2;
};
template <>
struct ResultTraits<unsigned char> {
    static constexpr VARTYPE vt = VT_UI1;
};
template <>
struct ResultTraits<float> {
    static constexpr VARTYPE vt = VT_R4;
};
template <>
struct ResultTraits<double> {
    static constexpr VARTYPE vt = VT_R8;
};
template <>
struct ResultTraits<unsigned long> {
    static constexpr VARTYPE vt = VT_I4;  // the bits, as a Long
};
template <>
struct ResultTraits<int> {
    static constexpr VARTYPE vt = VT_BOOL;
};
template <>
struct ResultTraits<std::string> {
    static constexpr VARTYPE vt = VT_BSTR;
};
template <>
struct ResultTraits<BSTR> {
    static constexpr VARTYPE vt = VT_BSTR;
};
template <>
struct ResultTraits<IDispatch*> {
    static constexpr VARTYPE vt = VT_DISPATCH;
};
template <>
struct ResultTraits<IUnknown*> {
    static constexpr VARTYPE vt = VT_UNKNOWN;
};
template <>
struct ResultTraits<VARIANT> {
    static constexpr VARTYPE vt = VT_VARIANT;
};

template <class R>
void Store(VARIANT* result, R&& value) {
    if constexpr (std::is_same_v<std::decay_t<R>, int>)
        StoreBoolResult(result, value);
    else
        StoreResult(result, std::forward<R>(value));
}

}  // namespace automation
