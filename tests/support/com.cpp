#include "tests/support/com.h"

#include "platform/automation/strings.h"

namespace test {

Variant::Variant(const char* text) : Variant() {
    m_value.vt = VT_BSTR;
    m_value.bstrVal = AllocBstr(text);
}

Variant::Variant(const std::wstring& text) : Variant() {
    m_value.vt = VT_BSTR;
    m_value.bstrVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
}

Variant::Variant(IDispatch* object) : Variant() {
    m_value.vt = VT_DISPATCH;
    m_value.pdispVal = object;
    if (object) object->AddRef();
}

Variant::Variant(const VARIANT& value) : Variant() { VariantCopy(&m_value, const_cast<VARIANT*>(&value)); }

Variant& Variant::operator=(const Variant& other) {
    if (this != &other) VariantCopy(&m_value, const_cast<VARIANT*>(&other.m_value));
    return *this;
}

Variant Variant::Missing() {
    Variant v;
    v.m_value.vt = VT_ERROR;
    v.m_value.scode = DISP_E_PARAMNOTFOUND;
    return v;
}

Variant Variant::ByRef(Variant* target) {
    Variant v;
    v.m_value.vt = VT_BYREF | VT_VARIANT;
    v.m_value.pvarVal = target->Get();
    return v;
}

long Variant::Long() const {
    VARIANT converted;
    VariantInit(&converted);
    EXPECT_HRESULT_SUCCEEDED(VariantChangeType(&converted, const_cast<VARIANT*>(&m_value), 0, VT_I4));
    return converted.lVal;
}

double Variant::Double() const {
    VARIANT converted;
    VariantInit(&converted);
    EXPECT_HRESULT_SUCCEEDED(VariantChangeType(&converted, const_cast<VARIANT*>(&m_value), 0, VT_R8));
    return converted.dblVal;
}

bool Variant::Bool() const {
    VARIANT converted;
    VariantInit(&converted);
    EXPECT_HRESULT_SUCCEEDED(VariantChangeType(&converted, const_cast<VARIANT*>(&m_value), 0, VT_BOOL));
    return converted.boolVal != VARIANT_FALSE;
}

std::string Variant::Text() const {
    VARIANT converted;
    VariantInit(&converted);
    if (FAILED(VariantChangeType(&converted, const_cast<VARIANT*>(&m_value), 0, VT_BSTR))) return "<no text>";
    std::string text = Utf8FromBstr(converted.bstrVal);
    VariantClear(&converted);
    return text;
}

std::string Variant::Bytes() const { return AnsiFromUtf8(Text()); }

DISPID DispidOf(IDispatch* object, const char* name) {
    std::wstring wide = WideFromUtf8(name);
    LPOLESTR names[] = {wide.data()};
    DISPID dispid = DISPID_UNKNOWN;
    object->GetIDsOfNames(IID_NULL, names, 1, 0, &dispid);
    return dispid;
}

CallResult Invoke(IDispatch* object, const char* name, WORD flags, std::vector<Variant> arguments,
                  std::vector<std::pair<std::string, Variant>> named) {
    CallResult result;
    // The member and the names of named arguments in one call, as clients do.
    std::vector<std::wstring> wide{WideFromUtf8(name)};
    for (auto& [argumentName, value] : named) wide.push_back(WideFromUtf8(argumentName));
    std::vector<LPOLESTR> names;
    for (auto& w : wide) names.push_back(w.data());
    std::vector<DISPID> ids(names.size(), DISPID_UNKNOWN);
    result.hr = object->GetIDsOfNames(IID_NULL, names.data(), static_cast<UINT>(names.size()), 0, ids.data());
    if (FAILED(result.hr)) return result;
    // DISPPARAMS holds named arguments first, then the positional ones in reverse order.
    // `raw` holds shallow copies: `arguments` and `named` keep the values alive.
    std::vector<VARIANT> raw;
    std::vector<DISPID> namedIds;
    const bool put = flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF);
    const size_t positional = put ? arguments.size() - 1 : arguments.size();
    if (put) {
        raw.push_back(*arguments.back().Get());
        namedIds.push_back(DISPID_PROPERTYPUT);
    }
    for (size_t i = 0; i < named.size(); ++i) {
        raw.push_back(*named[i].second.Get());
        namedIds.push_back(ids[i + 1]);
    }
    for (size_t i = positional; i-- > 0;) raw.push_back(*arguments[i].Get());
    DISPPARAMS params{raw.data(), namedIds.data(), static_cast<UINT>(raw.size()), static_cast<UINT>(namedIds.size())};
    EXCEPINFO exception{};
    VARIANT value;
    VariantInit(&value);
    result.hr =
        object->Invoke(ids[0], IID_NULL, 0, flags, &params, put ? nullptr : &value, &exception, &result.argumentError);
    // The result is taken over, not copied: an array handed out is as large as the image.
    VariantClear(result.value.Get());
    *result.value.Get() = value;
    if (result.hr == DISP_E_EXCEPTION) {
        result.scode = exception.scode;
        result.description = Utf8FromBstr(exception.bstrDescription);
        result.helpFile = Utf8FromBstr(exception.bstrHelpFile);
        result.helpContext = exception.dwHelpContext;
    }
    SysFreeString(exception.bstrDescription);
    SysFreeString(exception.bstrSource);
    SysFreeString(exception.bstrHelpFile);
    return result;
}

namespace {
Variant Checked(CallResult result, const char* name) {
    EXPECT_EQ(result.hr, S_OK) << name << ": " << result.description;
    return std::move(result.value);
}
}  // namespace

Variant Call(IDispatch* object, const char* name, std::vector<Variant> arguments) {
    return Checked(Invoke(object, name, DISPATCH_METHOD | DISPATCH_PROPERTYGET, std::move(arguments)), name);
}

Variant Get(IDispatch* object, const char* name, std::vector<Variant> indexes) {
    return Checked(Invoke(object, name, DISPATCH_PROPERTYGET, std::move(indexes)), name);
}

void Put(IDispatch* object, const char* name, Variant value, std::vector<Variant> indexes) {
    indexes.push_back(value);
    Checked(Invoke(object, name, DISPATCH_PROPERTYPUT, std::move(indexes)), name);
}

void PutRef(IDispatch* object, const char* name, Variant value) {
    Checked(Invoke(object, name, DISPATCH_PROPERTYPUTREF, {value}), name);
}

CallResult Try(IDispatch* object, const char* name, std::vector<Variant> arguments) {
    return Invoke(object, name, DISPATCH_METHOD | DISPATCH_PROPERTYGET, std::move(arguments));
}

CallResult TryPut(IDispatch* object, const char* name, Variant value) {
    return Invoke(object, name, DISPATCH_PROPERTYPUT, {value});
}

ComPtr<IDispatch> Create(const char* progId) {
    CLSID clsid;
    const std::wstring wide = WideFromUtf8(progId);
    EXPECT_HRESULT_SUCCEEDED(CLSIDFromProgID(wide.c_str(), &clsid)) << progId;
    ComPtr<IDispatch> object;
    EXPECT_HRESULT_SUCCEEDED(
        CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, reinterpret_cast<void**>(object.Put())))
        << progId;
    return object;
}

ComPtr<IDispatch> AsObject(const Variant& value) {
    IDispatch* object = value.Object();
    if (object) object->AddRef();
    return ComPtr<IDispatch>(object);
}

std::wstring ProgramFolder() {
    wchar_t path[MAX_PATH];
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder = path;
    return folder.substr(0, folder.find_last_of(L"\\/") + 1);
}

namespace {
HMODULE Load(const wchar_t* name) {
    HMODULE module = GetModuleHandleW(name);
    return module ? module : LoadLibraryW((ProgramFolder() + name).c_str());
}
}  // namespace

HMODULE ProductModule() { return Load(L"rktavo.ocx"); }
HMODULE TestModule() { return Load(L"rktavotest.ocx"); }

HRESULT CanUnloadNow(HMODULE module) {
    auto canUnload = reinterpret_cast<HRESULT(STDAPICALLTYPE*)()>(GetProcAddress(module, "DllCanUnloadNow"));
    return canUnload ? canUnload() : E_FAIL;
}

ProgramOutput RunProgram(const std::wstring& commandLine) {
    ProgramOutput result;
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE readEnd, writeEnd;
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) return result;
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = startup.hStdError = writeEnd;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    PROCESS_INFORMATION process{};
    std::wstring line = commandLine;
    const BOOL started =
        CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process);
    const DWORD startError = started ? 0 : GetLastError();
    CloseHandle(writeEnd);
    if (!started) {
        CloseHandle(readEnd);
        result.output = "the program did not start (error " + std::to_string(startError) + ")";
        return result;
    }
    char buffer[4096];
    DWORD read;
    while (ReadFile(readEnd, buffer, sizeof buffer, &read, nullptr) && read) result.output.append(buffer, read);
    WaitForSingleObject(process.hProcess, INFINITE);
    GetExitCodeProcess(process.hProcess, &result.exitCode);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    CloseHandle(readEnd);
    return result;
}

}  // namespace test

long test::LiveLibraryBlocks() {
    HMODULE library = GetModuleHandleW(L"hvvision.dll");
    using Count = int32_t(__cdecl*)();
    auto count = library ? reinterpret_cast<Count>(GetProcAddress(library, "tavoPrivGetLiveBlockCount")) : nullptr;
    return count ? count() : 0;
}

ModuleTest::~ModuleTest() {
    for (HMODULE module : {test::TestModule(), test::ProductModule()})
        if (module) {
            EXPECT_EQ(test::CanUnloadNow(module), S_OK) << "objects are left alive";
        }
    // The vision library, once the module has loaded it: no block left and no error left pending.
    if (HMODULE library = GetModuleHandleW(L"hvvision.dll")) {
        using Count = int32_t(__cdecl*)();
        EXPECT_EQ(test::LiveLibraryBlocks(), 0) << "library blocks are left alive";
        if (auto lastError = reinterpret_cast<Count>(GetProcAddress(library, "tavoGetLastError"))) {
            EXPECT_EQ(lastError(), 0) << "a library error is left pending";
        }
    }
}
