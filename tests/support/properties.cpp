#include "tests/support/properties.h"

#include <algorithm>
#include <set>

#include "tests/support/container.h"

namespace test {

namespace {

std::string Narrow(const BSTR text) {
    if (!text) return {};
    const int length = SysStringLen(text);
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, length, narrow.data(), size, nullptr, nullptr);
    return narrow;
}

std::string AsText(const VARIANT& value) {
    if (value.vt == VT_EMPTY) return "(empty)";
    if (value.vt == VT_NULL) return "(null)";
    if (value.vt & VT_ARRAY) {
        SAFEARRAY* array = (value.vt & VT_BYREF) ? *value.pparray : value.parray;
        if (!array) return "(no array)";
        std::string dims = "array";
        for (UINT d = 1; d <= SafeArrayGetDim(array); ++d) {
            LONG low = 0, high = -1;
            SafeArrayGetLBound(array, d, &low);
            SafeArrayGetUBound(array, d, &high);
            dims += " " + std::to_string(high - low + 1);
        }
        return dims;
    }
    VARIANT text;
    VariantInit(&text);
    if (FAILED(VariantChangeTypeEx(&text, const_cast<VARIANT*>(&value), LOCALE_INVARIANT, 0, VT_BSTR)))
        return "(type " + std::to_string(value.vt) + ")";
    std::string result = Narrow(text.bstrVal);
    VariantClear(&text);
    return result;
}

bool Identical(IDispatch* object, std::set<IUnknown*>& seen) {
    IUnknown* identity = nullptr;
    if (FAILED(object->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity)))) return false;
    const bool known = !seen.insert(identity).second;
    identity->Release();
    return known;
}

void Read(IDispatch* object, const std::string& prefix, const std::vector<std::string>& skip, int depth,
          std::set<IUnknown*>& seen, std::vector<ComPtr<IDispatch>>& held, PropertyValues& values) {
    if (Identical(object, seen)) return;
    held.emplace_back(object);
    object->AddRef();
    ComPtr<ITypeInfo> info;
    if (FAILED(object->GetTypeInfo(0, LOCALE_USER_DEFAULT, info.Put())) || !info) return;
    TYPEATTR* attributes = nullptr;
    if (FAILED(info->GetTypeAttr(&attributes))) return;
    std::vector<MEMBERID> members;
    for (UINT i = 0; i < attributes->cFuncs; ++i) {
        FUNCDESC* function = nullptr;
        if (FAILED(info->GetFuncDesc(i, &function))) continue;
        if (function->invkind == INVOKE_PROPERTYGET && function->cParams == 0) members.push_back(function->memid);
        info->ReleaseFuncDesc(function);
    }
    for (UINT i = 0; i < attributes->cVars; ++i) {
        VARDESC* variable = nullptr;
        if (FAILED(info->GetVarDesc(i, &variable))) continue;
        if (variable->varkind == VAR_DISPATCH) members.push_back(variable->memid);
        info->ReleaseVarDesc(variable);
    }
    info->ReleaseTypeAttr(attributes);
    bool counted = false;
    for (const MEMBERID member : members) {
        BSTR bstrName = nullptr;
        if (FAILED(info->GetDocumentation(member, &bstrName, nullptr, nullptr, nullptr))) continue;
        const std::string name = Narrow(bstrName);
        SysFreeString(bstrName);
        if (std::find(skip.begin(), skip.end(), name) != skip.end()) continue;
        DISPPARAMS none{};
        VARIANT result;
        VariantInit(&result);
        EXCEPINFO error{};
        const HRESULT hr = object->Invoke(member, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none, &result,
                                          &error, nullptr);
        const std::string path = prefix + name;
        if (FAILED(hr)) {
            values[path] = "(error " + std::to_string(error.scode ? error.scode : hr) + ")";
            SysFreeString(error.bstrSource);
            SysFreeString(error.bstrDescription);
            SysFreeString(error.bstrHelpFile);
        } else if (result.vt == VT_DISPATCH) {
            if (result.pdispVal && depth > 0) Read(result.pdispVal, path + ".", skip, depth - 1, seen, held, values);
        } else if (result.vt != VT_UNKNOWN) {
            values[path] = AsText(result);
            counted = counted || name == "Count";
        }
        VariantClear(&result);
    }
    // The items of a collection, the first few of them.
    if (counted && depth > 0 && DispidOf(object, "Item") != DISPID_UNKNOWN) {
        const long count = std::min(std::stol(values[prefix + "Count"]), 8L);
        for (long i = 1; i <= count; ++i) {
            CallResult item = Invoke(object, "Item", DISPATCH_METHOD | DISPATCH_PROPERTYGET, {Variant(i)});
            if (item.hr == S_OK && item.value.Object())
                Read(item.value.Object(), prefix + "Item(" + std::to_string(i) + ").", skip, depth - 1, seen, held,
                     values);
        }
    }
}

}  // namespace

PropertyValues ReadProperties(IDispatch* object, const std::vector<std::string>& skip, int depth) {
    PropertyValues values;
    std::set<IUnknown*> seen;
    std::vector<ComPtr<IDispatch>> held;  // keeps identities unique while the reading lasts
    if (object) Read(object, "", skip, depth, seen, held, values);
    return values;
}

std::vector<std::string> Changes(const PropertyValues& before, const PropertyValues& after) {
    std::vector<std::string> changes;
    for (const auto& [path, value] : before) {
        const auto now = after.find(path);
        const std::string was = now == after.end() ? "(gone)" : now->second;
        if (was != value) changes.push_back(path + ": " + value + " -> " + was);
    }
    for (const auto& [path, value] : after)
        if (!before.count(path)) changes.push_back(path + ": (new) -> " + value);
    std::sort(changes.begin(), changes.end());
    return changes;
}

namespace {
std::vector<std::string>& Shown() {
    static std::vector<std::string> shown;
    return shown;
}
}  // namespace

ShownErrors::ShownErrors() {
    Shown().clear();
    m_timer = SetThreadTimer(50, [](UINT_PTR) {
        HWND box = FindThreadDialog([](HWND window) {
            char caption[32] = {};
            GetWindowTextA(window, caption, sizeof caption);
            return std::string(caption) == "Error";
        });
        if (!box) return;
        char text[512] = {};
        GetDlgItemTextA(box, 0xFFFF, text, sizeof text);  // the message box's text
        Shown().push_back(text);
        PostMessageA(box, WM_COMMAND, IDOK, 0);
    });
}

ShownErrors::~ShownErrors() { KillTimer(nullptr, m_timer); }

std::vector<std::string> ShownErrors::Take() {
    PumpMessages();
    return std::exchange(Shown(), {});
}

std::string LastErrorDescription() {
    ComPtr<IErrorInfo> info;
    if (GetErrorInfo(0, info.Put()) != S_OK || !info) return {};
    BSTR description = nullptr;
    info->GetDescription(&description);
    const std::string text = Narrow(description);
    SysFreeString(description);
    return text;
}

}  // namespace test
