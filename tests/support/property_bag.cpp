#include "tests/support/property_bag.h"

namespace test {

STDMETHODIMP PropertyBag::QueryInterface(REFIID iid, void** object) {
    if (iid != IID_IUnknown && iid != IID_IPropertyBag) {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    *object = static_cast<IPropertyBag*>(this);
    AddRef();
    return S_OK;
}

STDMETHODIMP PropertyBag::Read(LPCOLESTR name, VARIANT* value, IErrorLog*) {
    auto found = m_values.find(name);
    if (found == m_values.end()) return E_INVALIDARG;
    const VARTYPE wanted = value->vt;
    VariantInit(value);
    if (wanted != VT_EMPTY && SUCCEEDED(VariantChangeType(value, const_cast<VARIANT*>(found->second.Get()), 0, wanted)))
        return S_OK;
    return VariantCopy(value, const_cast<VARIANT*>(found->second.Get()));
}

STDMETHODIMP PropertyBag::Write(LPCOLESTR name, VARIANT* value) {
    Variant stored(*value);
    if (m_textOnly) {
        VARIANT text;
        VariantInit(&text);
        if (FAILED(VariantChangeType(&text, value, 0, VT_BSTR))) return E_FAIL;
        stored = Variant(text);
        VariantClear(&text);
    }
    m_values[name] = stored;
    return S_OK;
}

}  // namespace test
