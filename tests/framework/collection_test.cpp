// Collections, their enumerators and the raw interfaces of adding collections.
#include "tests/support/com.h"

using namespace test;

namespace {

class Collections : public ModuleTest {
  protected:
    // GoogleTest builds a new fixture for each test, so every test starts with a collection of its
    // own.
    ComPtr<IDispatch> items = Create("RkTest.Collection");

    ComPtr<IEnumVARIANT> Enumerate() {
        // Both flags are passed, as automation clients do, so the call works whether the member is
        // a method or a property.
        const CallResult result = Invoke(items.Get(), "_NewEnum", DISPATCH_METHOD | DISPATCH_PROPERTYGET, {});
        EXPECT_EQ(result.value.Type(), VT_UNKNOWN);
        ComPtr<IEnumVARIANT> enumerator;
        // The enumerator gets a reference of its own here, since the one inside `result` ends with
        // this function.
        result.value.Get()->punkVal->QueryInterface(IID_IEnumVARIANT, reinterpret_cast<void**>(enumerator.Put()));
        return enumerator;
    }
    // Gives 0 unless an item was delivered; the items made by Fill count from 1, so 0 can't be
    // mistaken for one. The fetched count may be null because a single item is requested.
    static long ValueOfNext(IEnumVARIANT* enumerator, HRESULT* hr) {
        Variant item;
        *hr = enumerator->Next(1, item.Get(), nullptr);
        return *hr == S_OK ? Get(item.Object(), "Value").Long() : 0;
    }
};

}  // namespace

TEST_F(Collections, ItemsAreFoundByNumberNameAndFace) {
    Call(items.Get(), "Fill", {3});
    EXPECT_EQ(Get(items.Get(), "Count").Type(), VT_I2);
    EXPECT_EQ(Get(items.Get(), "Count").Long(), 3);
    EXPECT_EQ(Get(Call(items.Get(), "Item", {3}).Object(), "Value").Long(), 3);
    const Variant second = Call(items.Get(), "Item", {"Item2"});
    EXPECT_EQ(Get(second.Object(), "Value").Long(), 2);
    // An item's own face also works as an index and leads back to the same object.
    EXPECT_EQ(Call(items.Get(), "Item", {second}).Object(), second.Object());
    EXPECT_EQ(Call(items.Get(), "Item", {2.0}).Object(), second.Object());
    // With three items, 0 and 4 lie just outside the valid range of 1 to 3.
    for (const Variant& bad : {Variant(0), Variant(4), Variant("Item9"), Variant(-1)}) {
        const CallResult result = Try(items.Get(), "Item", {bad});
        EXPECT_EQ(result.hr, DISP_E_EXCEPTION);
        EXPECT_EQ(result.description, "Invalid index");
    }
    // A face of another object is no item; an object that is no face of the module is refused.
    ComPtr<IDispatch> stranger = Create("RkTest.Item");
    EXPECT_EQ(Try(items.Get(), "Item", {Variant(stranger.Get())}).description, "Invalid index");
    // The size is a currency value, counted in ten-thousandths: 100000 means 10 points. The font
    // merely serves as a dispatch object from outside the module.
    FONTDESC font{sizeof(FONTDESC), const_cast<wchar_t*>(L"Arial"), {100000, 0}, FW_NORMAL, ANSI_CHARSET};
    ComPtr<IDispatch> foreign;
    ASSERT_HRESULT_SUCCEEDED(OleCreateFontIndirect(&font, IID_IDispatch, reinterpret_cast<void**>(foreign.Put())));
    const CallResult wrong = Try(items.Get(), "Item", {Variant(foreign.Get())});
    // A foreign object gets a different error from the stranger above, which is of the right kind
    // but not in this collection and so counts as an invalid index.
    EXPECT_EQ(wrong.scode, static_cast<SCODE>(0x800A017C));
    EXPECT_EQ(wrong.description, "The object specified is not part of the control or is not of the correct type.");
    Call(items.Get(), "Remove", {"Item1"});
    EXPECT_EQ(Get(items.Get(), "Count").Long(), 2);
    Call(items.Get(), "RemoveAll");
    EXPECT_EQ(Get(items.Get(), "Count").Long(), 0);
}

TEST_F(Collections, ForEachThatRemovesEachItemVisitsEveryItemOnce) {
    Call(items.Get(), "Fill", {5});
    ComPtr<IEnumVARIANT> enumerator = Enumerate();
    std::vector<long> seen;
    for (;;) {
        // A new Variant in each pass gives Next an empty one to fill and lets go of the removed
        // item when the pass ends.
        Variant item;
        if (enumerator->Next(1, item.Get(), nullptr) != S_OK) break;
        seen.push_back(Get(item.Object(), "Value").Long());
        // Removing the current item moves the others up by one. An enumerator that kept a bare
        // index would then miss the next item: after removing 1, position 2 holds 3.
        Call(items.Get(), "Remove", {item});
        if (seen.size() == 2) Call(items.Get(), "Fill", {1});  // added meanwhile: comes at the end
    }
    EXPECT_EQ(seen, (std::vector<long>{1, 2, 3, 4, 5, 1}));
    EXPECT_EQ(Get(items.Get(), "Count").Long(), 0);
}

TEST_F(Collections, EnumeratorsSkipResetAndCloneIndependently) {
    Call(items.Get(), "Fill", {4});
    ComPtr<IEnumVARIANT> enumerator = Enumerate();
    VARIANT two[2];
    // Asking for more than one item without a place for the count is refused, and the position
    // stays put: the next call still delivers item 1.
    EXPECT_EQ(enumerator->Next(2, two, nullptr), E_INVALIDARG);
    HRESULT hr;
    EXPECT_EQ(ValueOfNext(enumerator.Get(), &hr), 1);
    ComPtr<IEnumVARIANT> clone;
    // The clone starts at the original's position, after item 1. Skipping 2 and 3 on the original
    // makes it deliver 4, while the clone goes on with 2.
    ASSERT_HRESULT_SUCCEEDED(enumerator->Clone(clone.Put()));
    EXPECT_EQ(enumerator->Skip(2), S_OK);
    EXPECT_EQ(ValueOfNext(enumerator.Get(), &hr), 4);
    EXPECT_EQ(ValueOfNext(clone.Get(), &hr), 2);
    EXPECT_EQ(enumerator->Skip(1), S_FALSE);
    ValueOfNext(enumerator.Get(), &hr);
    EXPECT_EQ(hr, S_FALSE);
    EXPECT_EQ(enumerator->Reset(), S_OK);
    EXPECT_EQ(ValueOfNext(enumerator.Get(), &hr), 1);
    Variant many[3];
    ULONG fetched = 0;
    // Three Variants are handed over as an array of VARIANT, so the class must hold nothing beyond
    // its VARIANT. After item 1, exactly 2, 3 and 4 remain.
    EXPECT_EQ(enumerator->Next(3, many[0].Get(), &fetched), S_OK);
    EXPECT_EQ(fetched, 3u);
}

// The first of the typed raw interfaces and the indexed-and-named one, as sibling modules declare them.
// Not in an anonymous namespace: the compiler would take calls through an interface that nothing in
// this file implements for calls that cannot happen.
namespace raw {
// The order of declaration is the contract: calls go by table slot. After the three of IUnknown,
// `get_Count` has slot 3 and `Add` slot 8, so moving a line would call the wrong method.
struct RawTyped : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE get_Count(short* count) = 0;
    virtual HRESULT STDMETHODCALLTYPE Item(VARIANT index, IUnknown** item) = 0;
    virtual HRESULT STDMETHODCALLTYPE _NewEnum(IUnknown** enumerator) = 0;
    virtual HRESULT STDMETHODCALLTYPE Remove(VARIANT index) = 0;
    virtual HRESULT STDMETHODCALLTYPE RemoveAll() = 0;
    virtual HRESULT STDMETHODCALLTYPE Add(IUnknown** item) = 0;
};
struct RawIndexedNamed : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE ItemByIndex(long index, IDispatch** item) = 0;
    // Names are passed as the address of a char pointer, which is why the test hands over `&text`.
    virtual HRESULT STDMETHODCALLTYPE ItemByName(const char* const* name, IDispatch** item) = 0;
    virtual HRESULT STDMETHODCALLTYPE RemoveByIndex(long index) = 0;
    virtual HRESULT STDMETHODCALLTYPE RemoveByName(const char* const* name) = 0;
};
const IID kTypedOne = {0x5E2332D4, 0xC762, 0x4A63, {0xAE, 0x49, 0x02, 0x14, 0x0C, 0xF4, 0xA8, 0xFF}};
const IID kIndexedNamed = {0x2C40C371, 0xFE54, 0x11D2, {0x94, 0x26, 0x00, 0x60, 0x08, 0xCA, 0x11, 0xC5}};
const IID kOlderDispatch = {0x8D29B411, 0x85AB, 0x11D0, {0xA6, 0xBC, 0x00, 0xA0, 0x24, 0x54, 0x58, 0x2C}};
}  // namespace raw
using namespace raw;

TEST_F(Collections, RawInterfacesHandleTheSameCollection) {
    Call(items.Get(), "Fill", {2});
    ComPtr<RawTyped> typed;
    ASSERT_HRESULT_SUCCEEDED(items->QueryInterface(kTypedOne, reinterpret_cast<void**>(typed.Put())));
    short count = 0;
    EXPECT_EQ(typed->get_Count(&count), S_OK);
    EXPECT_EQ(count, 2);
    ComPtr<IUnknown> added;
    // The item id of the first typed interface is not one the items answer: the failure is E_FAIL.
    EXPECT_EQ(typed->Add(added.Put()), E_FAIL);

    ComPtr<RawIndexedNamed> named;
    ASSERT_HRESULT_SUCCEEDED(items->QueryInterface(kIndexedNamed, reinterpret_cast<void**>(named.Put())));
    const char* text = "Item2";
    ComPtr<IDispatch> second;
    ASSERT_EQ(named->ItemByName(&text, second.Put()), S_OK);
    EXPECT_EQ(Get(second.Get(), "Value").Long(), 2);
    // Index 9 is out of range, so nothing is removed; the text arrives through the thread's error
    // information, as a raw call has no exception record.
    EXPECT_EQ(named->RemoveByIndex(9), E_FAIL);
    ComPtr<IErrorInfo> error;
    ASSERT_EQ(GetErrorInfo(0, error.Put()), S_OK);
    BSTR description = nullptr;
    error->GetDescription(&description);
    EXPECT_STREQ(description, L"Invalid index");
    SysFreeString(description);
    EXPECT_EQ(named->RemoveByName(&text), S_OK);

    ComPtr<IDispatch> older;
    // A further interface id that is used like IDispatch; the count read through it shows the
    // changes made through the two raw interfaces.
    ASSERT_HRESULT_SUCCEEDED(items->QueryInterface(kOlderDispatch, reinterpret_cast<void**>(older.Put())));
    EXPECT_EQ(Get(older.Get(), "Count").Long(), 2);  // the Add above made one, this Remove took one
}
