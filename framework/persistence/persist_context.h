// The naming and object table of one property exchange. The properties of all objects of a control
// share one flat namespace: each property name gets the number of its object appended ("Width_3"),
// each object is written once with its class name, and later references to it are its number. See
// docs/persistence.md for the stored form.
#pragma once

#include "framework/objects/rk_object.h"
#include "platform/automation/prop_exchange.h"

class CPersistContext {
  public:
    explicit CPersistContext(CPropExchange* exchange);
    ~CPersistContext();
    CPersistContext(const CPersistContext&) = delete;
    CPersistContext& operator=(const CPersistContext&) = delete;

    CPropExchange* Exchange() const { return m_exchange; }
    bool IsLoading() const { return m_exchange->IsLoading(); }
    long GetVersion() const { return m_version; }
    bool IsVersionAtLeast(long version) const { return m_version >= version; }
    bool IsVersionBelow(long version) const { return m_version < version; }

    // 0: "%s_%ld", 1: "%s:%ld".
    void SetNamingMode(long mode);
    const char* FormatName(const char* name);
    const char* FormatElementName(const char* base, long index);  // "%s[%ld]"
    CRkObject* GetTableObject(long number) const;
    long CurrentObject() const { return m_current; }
    long ObjectCount() const { return m_count; }

    // Throwing wrappers: the name is formatted with the current object's number; a failed exchange
    // throws CArchiveException(generic). On load a missing property takes the default.
    void PX_Long(const char* name, long& value, long defaultValue);
    void PX_Short(const char* name, short& value, short defaultValue);
    void PX_ULong(const char* name, unsigned long& value, unsigned long defaultValue);
    void PX_UShort(const char* name, unsigned short& value, unsigned short defaultValue);
    void PX_Float(const char* name, float& value, float defaultValue);
    void PX_Double(const char* name, double& value, double defaultValue);
    void PX_Bool(const char* name, BOOL& value, BOOL defaultValue);
    void PX_String(const char* name, std::string& value, const std::string& defaultValue = std::string());
    // A colour: written always; on load a missing property leaves it as it is (the short form), or
    // takes *defaultValue when one is given.
    void PX_Color(const char* name, unsigned long& color, const unsigned long* defaultValue = nullptr);
    void PX_Size(const char* name, SIZE& size);
    void PX_Rect(const char* name, RECT& rect);

    // Exchanges the reference in `slot` under `name`: 0 for none, an earlier number for a shared
    // object, or the next number followed by the object's class name and properties.
    void ExchangeObject(const char* name, CRkObject** slot, const CRuntimeClass* required,
                        const char* classNameToSave = nullptr, const char* classNameToLoad = nullptr);
    template <class T>
    void ExchangeObject(const char* name, T** slot, const CRuntimeClass* required) {
        ExchangeObject(name, reinterpret_cast<CRkObject**>(slot), required);
    }
    // One whole graph: returns false when anything failed (a failed load leaves the slot null).
    bool ExchangeRootObject(const char* name, CRkObject** slot, const CRuntimeClass* required);

    static constexpr long kMaxNesting = 512;  // deeper stored graphs fail the load

  private:
    void Check(bool ok) const;
    void SaveNewObject(CRkObject* object, long number, const char* className);
    void LoadNewObject(CRkObject** slot, long number, const CRuntimeClass* required, const char* className);
    // The table counts its objects while an exchange runs, so that one that an object drops on loading
    // (or that nothing else holds yet) stays valid for the references that follow it.
    void Enter(long number, CRkObject* object);
    void ClearTable();

    long m_current = 0;
    long m_count = 0;
    long m_depth = 0;
    char m_name[64] = {};
    std::vector<CRkObject*> m_table{nullptr};  // entry 0 unused; counted references
    CPropExchange* m_exchange;
    long m_version;
    const char* m_format = "%s_%ld";
    long m_mode = 0;
};

// Non-throwing forms for a control's own properties: the name is used as it is.
bool TryPX_Long(CPropExchange* exchange, CPersistContext* context, const std::string& name, long& value, long def);
bool TryPX_ULong(CPropExchange* exchange, CPersistContext* context, const std::string& name, unsigned long& value,
                 unsigned long def);
bool TryPX_Bool(CPropExchange* exchange, CPersistContext* context, const std::string& name, BOOL& value, BOOL def);
bool TryPX_String(CPropExchange* exchange, CPersistContext* context, const std::string& name, std::string& value,
                  const std::string& def);
// A block of `size` bytes at `data`; a stored block of another size fails the load. Does not throw.
bool PX_Blob(CPropExchange* exchange, const char* name, void* data, unsigned long size);
