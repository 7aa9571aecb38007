// A property read through the module's Invoke, against a hand-written IDispatch with a switch. Every
// automation entry of the module holds the floating-point guard, so the hand-written one holds it too:
// the figure is the cost of the described dispatch over the switch.
#include <windows.h>
#include <oleauto.h>

#include "bench/bench.h"
#include "platform/automation/fpu_guard.h"

namespace {

// What a developer writes by hand for one property: a switch on the member number.
class HandWritten : public IDispatch {
  public:
    STDMETHODIMP QueryInterface(REFIID iid, void** object) override {
        if (iid != IID_IUnknown && iid != IID_IDispatch) return E_NOINTERFACE;
        *object = this;
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP GetTypeInfoCount(UINT* count) override { return *count = 0, S_OK; }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHODIMP Invoke(DISPID dispid, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO*,
                        UINT*) override {
        CFpuGuard guard;
        switch (dispid) {
            case 1:
                if (!(flags & DISPATCH_PROPERTYGET) || params->cArgs != 0) return DISP_E_BADPARAMCOUNT;
                if (result) {
                    VariantInit(result);
                    result->vt = VT_I4;
                    result->lVal = m_value;
                }
                return S_OK;
            case 2:
                if (result) {
                    VariantInit(result);
                    result->vt = VT_R8;
                    result->dblVal = m_ratio;
                }
                return S_OK;
            default:
                return DISP_E_MEMBERNOTFOUND;
        }
    }
    long m_value = 12;
    double m_ratio = 1.5;
};

IDispatch* ModuleObject() {
    static IDispatch* object = [] {
        IDispatch* created = nullptr;
        CLSID clsid;
        if (SUCCEEDED(CLSIDFromProgID(L"RkTest.Item", &clsid)))
            CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, reinterpret_cast<void**>(&created));
        return created;
    }();
    return object;
}

void ReadValue(IDispatch* object, long count) {
    DISPPARAMS none{};
    VARIANT result;
    for (long i = 0; i < count; ++i) {
        object->Invoke(1, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &result, nullptr, nullptr);
        VariantClear(&result);
    }
}

HandWritten g_handWritten;

const bench::Registration kPropertyRead({
    "property read through Invoke",
    3.0,
    [](long count) {
        if (IDispatch* object = ModuleObject()) ReadValue(object, count);
    },
    [](long count) { ReadValue(&g_handWritten, count); },
    2000000,
});

}  // namespace
