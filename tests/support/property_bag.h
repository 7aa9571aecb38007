// A property bag as a container keeps one: values by name. A text-only bag keeps every value as a
// string, as some containers do.
#pragma once

#include <map>

#include "tests/support/com.h"

namespace test {

class PropertyBag : public IPropertyBag {
  public:
    explicit PropertyBag(bool textOnly = false) : m_textOnly(textOnly) {}
    virtual ~PropertyBag() = default;
    STDMETHODIMP QueryInterface(REFIID iid, void** object) override;
    STDMETHODIMP_(ULONG) AddRef() override { return ++m_refs; }
    STDMETHODIMP_(ULONG) Release() override {
        const ULONG refs = --m_refs;
        if (!refs) delete this;
        return refs;
    }
    STDMETHODIMP Read(LPCOLESTR name, VARIANT* value, IErrorLog* log) override;
    STDMETHODIMP Write(LPCOLESTR name, VARIANT* value) override;

    std::map<std::wstring, Variant>& Values() { return m_values; }
    bool Has(const wchar_t* name) const { return m_values.count(name) != 0; }

  private:
    ULONG m_refs = 1;
    bool m_textOnly;
    std::map<std::wstring, Variant> m_values;
};

}  // namespace test
