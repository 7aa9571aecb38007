// Reading loosely typed VARIANT arguments: a missing optional argument gives the method's default,
// any other value is converted with the OLE rules (a date or time text also converts to a number),
// and a conversion that fails raises its own HRESULT to the client.
#pragma once

#include "platform/automation/arguments.h"

class CVariantHolder {
  public:
    CVariantHolder() { VariantInit(&m_value); }
    // A borrowed copy of a caller's VARIANT, never cleared by the holder.
    explicit CVariantHolder(const VARIANT& borrowed) : m_value(borrowed), m_owned(false) {}
    explicit CVariantHolder(const std::string& text);
    ~CVariantHolder();
    CVariantHolder(const CVariantHolder&) = delete;
    CVariantHolder& operator=(const CVariantHolder&) = delete;

    VARIANT* Get() { return &m_value; }
    const VARIANT* Get() const { return &m_value; }
    bool IsOwned() const { return m_owned; }

    void Clear();
    void Attach(const VARIANT& borrowed);
    void AttachOwned(const VARIANT& value);
    HRESULT Copy(const VARIANT* source);
    VARIANT GetCopy() const;  // owned by the caller
    void SetByte(BYTE value);
    void SetShort(short value);
    void SetLong(long value);
    void SetFloat(float value);
    void SetDouble(double value);
    void SetString(const std::string& value);
    void GetValue(VARTYPE vt, void* out) const;
    HRESULT ChangeType(VARTYPE vt);

    // Readers with defaults, also usable on any incoming VARIANT through the free functions below.
    double GetDouble(double defaultValue, BOOL noRaise = FALSE) const;
    float GetFloat(float defaultValue) const;
    BOOL GetBool(BOOL defaultValue) const;  // -1 or 0
    long GetLong(long defaultValue) const;
    short GetShort(short defaultValue) const;
    BYTE GetByte(BYTE defaultValue) const;
    // A name (TRUE, in `name`) or an index (FALSE, in `index`; -1 when the value is no number).
    BOOL GetNameOrIndex(std::string* name, long* index);
    std::string GetText() const;

  private:
    VARIANT m_value;
    bool m_owned = true;
};

// An optional VARIANT parameter of a method: missing when the caller left it out.
class Optional {
  public:
    explicit Optional(const VARIANT* value) : m_value(value) {}
    const VARIANT* Get() const { return m_value; }
    bool IsMissing() const;
    double GetDouble(double defaultValue, BOOL noRaise = FALSE) const;
    float GetFloat(float defaultValue) const;
    BOOL GetBool(BOOL defaultValue) const;  // -1 or 0
    long GetLong(long defaultValue) const;
    short GetShort(short defaultValue) const;
    BYTE GetByte(BYTE defaultValue) const;

  private:
    const VARIANT* m_value;
};

namespace automation {
template <>
struct ArgTraits<Optional> {
    static constexpr VARTYPE vt = VT_VARIANT;
    static constexpr bool output = false;
    struct Storage {
        Optional value;
        explicit Storage(VARIANT* argument) : value(Dereference(argument)) {}
        Optional Get() { return value; }
    };
};
}  // namespace automation

// VariantChangeType that also reads date and time text as a number.
HRESULT ChangeTypeEx(VARIANT* dest, const VARIANT* src, USHORT flags, VARTYPE vt);
BOOL ParseDateTimeText(const std::string& text, double* value);
void RaiseHResult(HRESULT hr);
void ResetVariantType(VARIANT* value, VARTYPE vt);
const VARIANT* DerefVariant(const VARIANT* value);
void GetVariantArray(const VARIANT* value, SAFEARRAY** array, VARTYPE* elementType);
IDispatch* GetVariantDispatch(const VARIANT* value);
BOOL IsVariantDispatch(const VARIANT* value);
bool IsMissingArgument(const VARIANT* value);
// The display text of a value (the user's decimal separator for reals).
void FormatVariant(const VARIANT* value, std::string* text, const char* format = nullptr);
std::string FormatVariant(const VARIANT* value);
