// A small automation client for tests: owned VARIANTs and interfaces, and calls by member name the way
// a script host makes them.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/windows_headers.h"

namespace test {

class Variant {
  public:
    Variant() { VariantInit(&m_value); }
    Variant(long value) : Variant() { m_value.vt = VT_I4, m_value.lVal = value; }
    Variant(int value) : Variant(static_cast<long>(value)) {}
    Variant(short value) : Variant() { m_value.vt = VT_I2, m_value.iVal = value; }
    Variant(double value) : Variant() { m_value.vt = VT_R8, m_value.dblVal = value; }
    Variant(bool value) : Variant() { m_value.vt = VT_BOOL, m_value.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE; }
    Variant(const char* text);
    Variant(const std::wstring& text);
    Variant(IDispatch* object);     // adds a reference
    Variant(const VARIANT& value);  // copies
    Variant(const Variant& other) : Variant(other.m_value) {}
    Variant(Variant&& other) noexcept : m_value(other.m_value) { VariantInit(&other.m_value); }
    Variant& operator=(const Variant& other);
    Variant& operator=(Variant&& other) noexcept {
        std::swap(m_value, other.m_value);
        return *this;
    }
    ~Variant() { VariantClear(&m_value); }
    static Variant Missing();
    static Variant ByRef(Variant* target);  // VT_BYREF | VT_VARIANT, as scripts pass variables

    VARIANT* Get() { return &m_value; }
    const VARIANT* Get() const { return &m_value; }
    VARTYPE Type() const { return m_value.vt; }
    long Long() const;
    double Double() const;
    bool Bool() const;
    std::string Text() const;   // UTF-8
    std::string Bytes() const;  // the text in the system code page: the bytes that a code holds, say
    IDispatch* Object() const { return m_value.vt == VT_DISPATCH ? m_value.pdispVal : nullptr; }

  private:
    VARIANT m_value;
};

template <class I>
class ComPtr {
  public:
    ComPtr() = default;
    explicit ComPtr(I* p) : m_p(p) {}  // takes over a reference
    ComPtr(const ComPtr& other) : m_p(other.m_p) {
        if (m_p) m_p->AddRef();
    }
    ComPtr& operator=(ComPtr other) {
        std::swap(m_p, other.m_p);
        return *this;
    }
    ~ComPtr() { Reset(); }
    void Reset() {
        if (m_p) std::exchange(m_p, nullptr)->Release();
    }
    I* Get() const { return m_p; }
    I* operator->() const { return m_p; }
    I** Put() {
        Reset();
        return &m_p;
    }
    explicit operator bool() const { return m_p != nullptr; }

  private:
    I* m_p = nullptr;
};

// The outcome of one call.
struct CallResult {
    HRESULT hr = S_OK;
    Variant value;
    SCODE scode = 0;  // of a dispatch exception
    std::string description, helpFile;
    DWORD helpContext = 0;
    UINT argumentError = ~0u;
};

DISPID DispidOf(IDispatch* object, const char* name);
CallResult Invoke(IDispatch* object, const char* name, WORD flags, std::vector<Variant> arguments,
                  std::vector<std::pair<std::string, Variant>> named = {});

// Calls as a script does (DISPATCH_METHOD | DISPATCH_PROPERTYGET); fails the test on an error.
Variant Call(IDispatch* object, const char* name, std::vector<Variant> arguments = {});
Variant Get(IDispatch* object, const char* name, std::vector<Variant> indexes = {});
void Put(IDispatch* object, const char* name, Variant value, std::vector<Variant> indexes = {});
void PutRef(IDispatch* object, const char* name, Variant value);
CallResult Try(IDispatch* object, const char* name, std::vector<Variant> arguments = {});
CallResult TryPut(IDispatch* object, const char* name, Variant value);

ComPtr<IDispatch> Create(const char* progId);
ComPtr<IDispatch> AsObject(const Variant& value);  // the object a call returned

// Module handles of the modules under test, loaded from the test program's folder.
HMODULE ProductModule();
HMODULE TestModule();
std::wstring ProgramFolder();
HRESULT CanUnloadNow(HMODULE module);
// The vision library's blocks alive now (0 before the module has loaded it).
long LiveLibraryBlocks();

// Runs a program and returns its exit code and everything it printed.
struct ProgramOutput {
    DWORD exitCode = ~0u;
    std::string output;
};
ProgramOutput RunProgram(const std::wstring& commandLine);

}  // namespace test

// Checks at the end of each test, once the fixture's own references are gone, that the modules have
// nothing left alive.
class ModuleTest : public ::testing::Test {
  protected:
    ~ModuleTest() override;
};
