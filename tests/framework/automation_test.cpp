// Automation through the test module's classes, as a client calls them.
#include <cmath>
#include <xmmintrin.h>

#include "tests/support/com.h"

using namespace test;

namespace {
// Both codes have the form 0x800Annnn, the lower half being the error number: 0x0005 is 5 and
// 0x7530 is 30000.
constexpr SCODE kInvalidArgument = static_cast<SCODE>(0x800A0005);
constexpr SCODE kUnexpected = static_cast<SCODE>(0x800A7530);

class Automation : public ModuleTest {
  protected:
    // The framework builds a new fixture for each test, so each starts with an item of its own at
    // its default values.
    ComPtr<IDispatch> item = Create("RkTest.Item");
};
}  // namespace

TEST_F(Automation, PropertiesKeepTheirValuesAndNamesIgnoreCase) {
    Put(item.Get(), "Value", 12);
    Put(item.Get(), "Text", "twelve");
    Put(item.Get(), "Flag", true);
    Put(item.Get(), "Ratio", 2.25);
    Put(item.Get(), "Colour", 0x123456);  // the second spelling of Color
    EXPECT_EQ(Get(item.Get(), "vALUE").Long(), 12);
    EXPECT_EQ(Get(item.Get(), "Text").Text(), "twelve");
    EXPECT_EQ(Get(item.Get(), "Flag").Type(), VT_BOOL);
    EXPECT_TRUE(Get(item.Get(), "Flag").Bool());
    EXPECT_DOUBLE_EQ(Get(item.Get(), "Ratio").Double(), 2.25);
    EXPECT_EQ(Get(item.Get(), "Color").Long(), 0x123456);
    // Two spellings must lead to one member, not to two that happen to share a value.
    EXPECT_EQ(DispidOf(item.Get(), "Colour"), DispidOf(item.Get(), "Color"));
    // Values are coerced to the declared type, references followed.
    Variant text("34");
    // The variable holds the string "34" and is passed by reference: the call has to follow the
    // reference and then convert the text to the number 34.
    Put(item.Get(), "Value", Variant::ByRef(&text));
    EXPECT_EQ(Get(item.Get(), "Value").Long(), 34);
    Put(item.Get(), "Cell", 7, {2, 3});
    EXPECT_EQ(Get(item.Get(), "Cell", {2, 3}).Long(), 7);
    // The swapped indices still read 0, which shows that the order of the indices is kept.
    EXPECT_EQ(Get(item.Get(), "Cell", {3, 2}).Long(), 0);
}

TEST_F(Automation, BadCallsGiveExactCodesAndTexts) {
    struct Case {
        const char* name;
        std::vector<Variant> arguments;
        SCODE scode;
        const char* description;
        DWORD helpContext;
    };
    // An own error number becomes its positive value in the lower half of the code: -30004 gives
    // 30004, which is 0x7534. A number without a text, such as -500, falls back to the code of
    // -30000 but has its own description.
    const Case cases[] = {
        {"SetLevel", {6}, kInvalidArgument, "Value not in enumeration.", 8005},
        {"RaiseOwn", {-30000}, kUnexpected, "\n\nAn unexpected error has occurred.", 501},
        {"RaiseOwn", {-30004}, static_cast<SCODE>(0x800A7534), "\n\nA divide by zero error has occurred.", 501},
        {"RaiseOwn", {-500}, kUnexpected, "\n\nNo error text exists for this error number.", 501},
        {"RaiseScode", {static_cast<long>(0x800A0005)}, kInvalidArgument, "Invalid index", 8020},
    };
    for (const Case& c : cases) {
        const CallResult result = Try(item.Get(), c.name, c.arguments);
        // The fields compared below are filled from the exception record, so the case stops here
        // if the call failed in another way.
        ASSERT_EQ(result.hr, DISP_E_EXCEPTION) << c.name;
        EXPECT_EQ(result.scode, c.scode) << c.name;
        EXPECT_EQ(result.description, c.description) << c.name;
        EXPECT_EQ(result.helpFile, "rktavo.chm");
        EXPECT_EQ(result.helpContext, c.helpContext) << c.name;
    }
    const CallResult outOfRange = TryPut(item.Get(), "Ratio", 11.0);
    EXPECT_EQ(outOfRange.description, "Value out of range.");
    // 1.5 is the initial value; a refused put must not store 11.0 or a clamped value.
    EXPECT_DOUBLE_EQ(Get(item.Get(), "Ratio").Double(), 1.5);  // unchanged

    // Other facilities give their bare code; exceptions of other kinds never reach the client.
    EXPECT_EQ(Try(item.Get(), "RaiseScode", {static_cast<long>(0x80004005)}).hr, static_cast<HRESULT>(0x80004005));
    EXPECT_EQ(Try(item.Get(), "Throw").hr, E_UNEXPECTED);
    EXPECT_EQ(Try(item.Get(), "NoSuchMember").hr, DISP_E_UNKNOWNNAME);
    const CallResult mismatch = TryPut(item.Get(), "Value", "abc");
    EXPECT_EQ(mismatch.hr, DISP_E_TYPEMISMATCH);
    // Automation counts arguments from the last one, so the value of a property put has index 0.
    EXPECT_EQ(mismatch.argumentError, 0u);
    // Divide needs exactly two arguments: one is too few and three are too many, each with its own
    // code.
    EXPECT_EQ(Try(item.Get(), "Divide", {1.0}).hr, DISP_E_PARAMNOTOPTIONAL);
    EXPECT_EQ(Try(item.Get(), "Divide", {1.0, 2.0, 3.0}).hr, DISP_E_BADPARAMCOUNT);
    EXPECT_EQ(Invoke(item.Get(), "Items", DISPATCH_PROPERTYPUT, {1}).hr, DISP_E_MEMBERNOTFOUND);
}

TEST_F(Automation, APendingErrorRefusesEveryAccessUntilCleared) {
    Call(item.Get(), "SetPending", {-30000});
    // The second pass shows that reporting the error does not clear it. The help context is 500
    // here, against 501 for an error raised directly by the method.
    for (int i = 0; i < 2; ++i) {
        const CallResult result = Invoke(item.Get(), "Value", DISPATCH_PROPERTYGET, {});
        ASSERT_EQ(result.hr, DISP_E_EXCEPTION);
        EXPECT_EQ(result.scode, kUnexpected);
        EXPECT_EQ(result.description, "\n\nAn unexpected error has occurred.");
        EXPECT_EQ(result.helpContext, 500u);
    }
    Call(item.Get(), "ClearPending");
    EXPECT_EQ(Get(item.Get(), "Value").Long(), 0);
}

TEST_F(Automation, TypedOutputsReachScriptVariablesAndTypedReferences) {
    // All six start empty, so the types checked below come from the call and not from the
    // variables.
    Variant number, single, real, text, flag, object;
    Call(item.Get(), "Outputs",
         {Variant::ByRef(&number), Variant::ByRef(&single), Variant::ByRef(&real), Variant::ByRef(&text),
          Variant::ByRef(&flag), Variant::ByRef(&object)});
    EXPECT_EQ(number.Type(), VT_I4);
    EXPECT_EQ(number.Long(), 17);
    EXPECT_EQ(single.Type(), VT_R4);
    EXPECT_DOUBLE_EQ(single.Double(), 2.5);
    EXPECT_DOUBLE_EQ(real.Double(), -0.125);
    EXPECT_EQ(text.Text(), "out text");
    EXPECT_EQ(flag.Type(), VT_BOOL);
    EXPECT_TRUE(flag.Bool());
    EXPECT_EQ(object.Object(), item.Get());

    long direct = 0;
    Variant reference;
    // A typed reference points straight at a long, not at a variant, so the result has to be
    // written through plVal as a plain number. The other five outputs are left out, which the
    // method must accept.
    reference.Get()->vt = VT_BYREF | VT_I4;
    reference.Get()->plVal = &direct;
    Call(item.Get(), "Outputs",
         {reference, Variant::Missing(), Variant::Missing(), Variant::Missing(), Variant::Missing(),
          Variant::Missing()});
    EXPECT_EQ(direct, 17);
}

TEST_F(Automation, OptionalAndNamedArgumentsTakeTheirPlaces) {
    EXPECT_EQ(Call(item.Get(), "Describe").Text(), "missing|missing");
    EXPECT_EQ(Call(item.Get(), "Describe", {Variant::Missing(), 3}).Text(), "missing|3");
    // Only the second argument is named, so the first place stays missing and does not take the
    // value.
    EXPECT_EQ(Invoke(item.Get(), "Describe", DISPATCH_METHOD, {}, {{"second", 2.5}}).value.Text(), "missing|2.5");
    EXPECT_EQ(Call(item.Get(), "Defaults").Long(), 10);
    EXPECT_EQ(Call(item.Get(), "Defaults", {Variant()}).Long(), 0);  // empty is 0, not the default
    // Named arguments may come in any order and case-insensitive matching is tested elsewhere;
    // here a scale of 3 and a count of 2 give 6.
    EXPECT_EQ(Invoke(item.Get(), "Defaults", DISPATCH_METHOD, {}, {{"Scale", 3.0}, {"Count", 2}}).value.Long(), 6);
    EXPECT_EQ(Call(item.Get(), "Defaults", {Variant::Missing(), Variant::Missing(), false}).Long(), -1);
    EXPECT_EQ(Try(item.Get(), "Defaults", {"x"}).hr, DISP_E_TYPEMISMATCH);

    std::vector<Variant> twenty;
    long expected = 0;
    // Argument i is 3i and is weighted by its place i, so the expected sum is 3 * 2870 = 8610.
    // Arguments in reverse order would give 4620, so a mix-up cannot pass.
    for (long i = 1; i <= 20; ++i) twenty.push_back(i * 3), expected += i * i * 3;
    EXPECT_EQ(Call(item.Get(), "Sum20", twenty).Long(), expected);
}

TEST_F(Automation, NumbersBeyondTheIntegersOverflowWhateverTheHost) {
    // Value is a typed long, Count an optional argument read as a long: the two conversion paths.
    const double nan = std::nan("");
    // The last two finite values lie one beyond each end of a 32-bit long. NaN and the infinities
    // have no integer at all and must not turn into some arbitrary one.
    for (const double bad : {nan, -nan, HUGE_VAL, -HUGE_VAL, 2147483648.0, -2147483649.0}) {
        Variant variable(bad);
        EXPECT_EQ(TryPut(item.Get(), "Value", Variant::ByRef(&variable)).hr, DISP_E_OVERFLOW) << bad;
        EXPECT_EQ(Try(item.Get(), "Defaults", {bad, 1.0}).hr, DISP_E_OVERFLOW) << bad;
        if (std::isfinite(bad)) continue;  // -2^31 - 1 has no single of its own
        Variant single;
        single.Get()->vt = VT_R4;
        // NaN and the infinities survive the narrowing to a single, so the conversion from VT_R4
        // is tested with them too.
        single.Get()->fltVal = static_cast<float>(bad);
        EXPECT_EQ(TryPut(item.Get(), "Value", single).hr, DISP_E_OVERFLOW) << bad;
    }
    // None of the refused puts may have changed the value.
    EXPECT_EQ(Get(item.Get(), "Value").Long(), 0);
    // The ends of the range are themselves valid, so a check that is too strict by one fails here.
    for (const double limit : {2147483647.0, -2147483648.0}) {
        Put(item.Get(), "Value", limit);
        EXPECT_EQ(Get(item.Get(), "Value").Long(), static_cast<long>(limit));
        EXPECT_EQ(Call(item.Get(), "Defaults", {limit, 1.0}).Long(), static_cast<long>(limit));
    }
}

TEST_F(Automation, TypeInformationComesFromTheEmbeddedLibrary) {
    ComPtr<ITypeInfo> info;
    ASSERT_HRESULT_SUCCEEDED(item->GetTypeInfo(0, 0, info.Put()));
    BSTR name = nullptr;
    info->GetDocumentation(MEMBERID_NIL, &name, nullptr, nullptr, nullptr);
    EXPECT_STREQ(name, L"_RkTestItem");
    // Strings returned by GetDocumentation belong to the caller and have to be freed.
    SysFreeString(name);
    BSTR help = nullptr;
    info->GetDocumentation(1, nullptr, &help, nullptr, nullptr);
    EXPECT_STREQ(help, L"A whole number.");
    SysFreeString(help);

    // Hidden members are described as hidden; members outside the library are dispatched all the same.
    TYPEATTR* interfaceAttributes = nullptr;
    info->GetTypeAttr(&interfaceAttributes);
    bool hidden = false, internal = false;
    // Functions are fetched by position, so the loop compares the member id in each description.
    // Each description, like the attributes, has to be given back to the type information that
    // lent it.
    for (WORD i = 0; i < interfaceAttributes->cFuncs; ++i) {
        FUNCDESC* function = nullptr;
        info->GetFuncDesc(i, &function);
        if (function->memid == 25) hidden = function->wFuncFlags & FUNCFLAG_FHIDDEN;
        if (function->memid == 279) internal = true;
        info->ReleaseFuncDesc(function);
    }
    info->ReleaseTypeAttr(interfaceAttributes);
    EXPECT_TRUE(hidden);
    EXPECT_FALSE(internal);
    // Member 279 was not found in the type information, yet its name resolves and the call works,
    // so dispatch cannot depend on the library alone.
    EXPECT_EQ(DispidOf(item.Get(), "Internal"), 279);
    EXPECT_EQ(Call(item.Get(), "Internal").Long(), 279);

    ComPtr<IProvideClassInfo2> classInfo;
    ASSERT_HRESULT_SUCCEEDED(item->QueryInterface(IID_IProvideClassInfo2, reinterpret_cast<void**>(classInfo.Put())));
    ComPtr<ITypeInfo> coclass;
    ASSERT_HRESULT_SUCCEEDED(classInfo->GetClassInfo(coclass.Put()));
    TYPEATTR* attributes = nullptr;
    coclass->GetTypeAttr(&attributes);
    // The class information must describe the creatable class, not the dispatch interface examined
    // above.
    EXPECT_EQ(attributes->typekind, TKIND_COCLASS);
    EXPECT_TRUE(attributes->wTypeFlags & TYPEFLAG_FCANCREATE);
    coclass->ReleaseTypeAttr(attributes);
}

TEST_F(Automation, TheHostKeepsItsOwnFloatingPointMode) {
    // The host unmasks division by zero in both units.
    const unsigned short hostX87 = 0x037B;
    __asm__ __volatile__("fldcw %0" : : "m"(hostX87));
    const unsigned int hostCsr = _mm_getcsr();
    _mm_setcsr(hostCsr & ~0x0200u);
    const Variant inside = Call(item.Get(), "ModeWord");
    // Under the host's mode this division would trap. Getting infinity shows that the call runs
    // with the exception masked.
    const Variant infinite = Call(item.Get(), "Divide", {1.0, 0.0});
    const CallResult raised = Try(item.Get(), "RaiseOwn", {-30000});  // leaves through an exception
    unsigned short x87After;
    // Both modes are read before any expectation runs, so that code of the test framework can
    // neither change them nor run with division by zero unmasked.
    __asm__ __volatile__("fnstcw %0" : "=m"(x87After));
    const unsigned int csrAfter = _mm_getcsr();
    const unsigned short standard = 0x037F;
    // Pending exception flags are cleared before the control word is loaded, because a flag left
    // set could trap at a later x87 instruction.
    __asm__ __volatile__("fnclex; fldcw %0" : : "m"(standard));
    _mm_setcsr(hostCsr);
    // 0x027F masks all x87 exceptions and selects 53-bit precision, where the host had 64-bit.
    EXPECT_EQ(inside.Long(), 0x027F);
    EXPECT_TRUE(std::isinf(infinite.Double()));
    EXPECT_EQ(raised.hr, DISP_E_EXCEPTION);
    EXPECT_EQ(x87After, hostX87);
    // The low six bits are sticky flags that any calculation may set, so only the control bits are
    // compared.
    EXPECT_EQ(csrAfter & ~0x3Fu, (hostCsr & ~0x0200u) & ~0x3Fu);
}

TEST_F(Automation, FacesAreSafeForScriptingAndKeepTheirIdentity) {
    ComPtr<IObjectSafety> safety;
    ASSERT_HRESULT_SUCCEEDED(item->QueryInterface(IID_IObjectSafety, reinterpret_cast<void**>(safety.Put())));
    DWORD supported = 0, enabled = 0;
    EXPECT_HRESULT_SUCCEEDED(safety->GetInterfaceSafetyOptions(IID_IDispatch, &supported, &enabled));
    // 3 joins the two options for untrusted callers (1) and untrusted data (2). Option 4 is not
    // among them, so setting it must fail.
    EXPECT_EQ(supported, 3u);
    EXPECT_EQ(enabled, 3u);
    EXPECT_EQ(safety->SetInterfaceSafetyOptions(IID_IDispatch, 3, 3), S_OK);
    EXPECT_EQ(safety->SetInterfaceSafetyOptions(IID_IDispatch, 4, 4), E_FAIL);

    ComPtr<IDispatch> items = AsObject(Get(item.Get(), "Items"));
    Call(items.Get(), "Add");
    const Variant first = Call(items.Get(), "Item", {1}), again = Call(items.Get(), "Item", {1});
    // A script compares objects by identity, so asking twice for the same element must give the
    // same object, not a new wrapper.
    EXPECT_EQ(first.Object(), again.Object());
    EXPECT_EQ(AsObject(Get(item.Get(), "Items")).Get(), items.Get());
}

namespace {
// An object that aggregates a module object and hands out its IDispatch as its own.
class Outer : public IUnknown {
  public:
    // Holds the inner object's own IUnknown, the one that controls its lifetime and does not
    // delegate to the outer object.
    ComPtr<IUnknown> inner;
    // Starts at 1 for the variable on the stack. Release only counts and deletes nothing, so the
    // test can read the balance afterwards.
    ULONG refs = 1;
    STDMETHODIMP QueryInterface(REFIID iid, void** object) override {
        // IUnknown has to be answered here, as it is the identity of the whole; any other
        // interface comes from the inner object.
        if (iid == IID_IUnknown) {
            *object = this;
            AddRef();
            return S_OK;
        }
        return inner->QueryInterface(iid, object);
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++refs; }
    STDMETHODIMP_(ULONG) Release() override { return --refs; }
};
}  // namespace

TEST_F(Automation, AnObjectCanBeAggregated) {
    CLSID clsid;
    ASSERT_HRESULT_SUCCEEDED(CLSIDFromProgID(L"RkTest.Item", &clsid));
    Outer outer;
    ASSERT_HRESULT_SUCCEEDED(CoCreateInstance(clsid, &outer, CLSCTX_INPROC_SERVER, IID_IUnknown,
                                              reinterpret_cast<void**>(outer.inner.Put())));
    void* refused = nullptr;
    // Under COM's rules an aggregated object may be asked only for IUnknown at creation, so a
    // request for IDispatch is refused.
    EXPECT_EQ(CoCreateInstance(clsid, &outer, CLSCTX_INPROC_SERVER, IID_IDispatch, &refused), CLASS_E_NOAGGREGATION);
    IDispatch* dispatch = nullptr;
    ASSERT_HRESULT_SUCCEEDED(outer.QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch)));
    IUnknown* identity = nullptr;
    dispatch->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity));
    // Asking the inner object's dispatch for IUnknown must lead back to the outer object, or a
    // client would see two identities.
    EXPECT_EQ(identity, &outer);
    identity->Release();
    Put(dispatch, "Value", 5);
    EXPECT_EQ(Get(dispatch, "Value").Long(), 5);
    dispatch->Release();
    // Both pointers taken above counted on the outer object, so after their release just the
    // initial reference is left.
    EXPECT_EQ(outer.refs, 1u);
    // The inner object is let go while the outer one is still whole, since it may still call the
    // outer object as it ends.
    outer.inner.Reset();
}
