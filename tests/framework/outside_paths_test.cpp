// Data buffers, collections and their enumerators along the paths a program takes: a value set, kept,
// read back; an item refused, then retried; an enumeration while the collection changes.
#include <cstring>
#include <fstream>
#include <iterator>

#include "tests/support/com.h"
#include "tests/support/container.h"
#include "tests/support/property_bag.h"

using namespace test;

namespace {

// A one-dimensional array of the given element type, from raw element values.
template <typename T>
Variant ArrayOf(VARTYPE type, const std::vector<T>& values, LONG lowerBound = 0) {
    SAFEARRAYBOUND bound{static_cast<ULONG>(values.size()), lowerBound};
    SAFEARRAY* array = SafeArrayCreate(type, 1, &bound);
    for (size_t i = 0; i < values.size(); ++i) {
        LONG at = lowerBound + static_cast<LONG>(i);
        T value = values[i];
        SafeArrayPutElement(array, &at, &value);
    }
    Variant v;
    v.Get()->vt = VT_ARRAY | type;
    v.Get()->parray = array;
    return v;
}

Variant TextArray(const std::vector<const wchar_t*>& texts) {
    SAFEARRAYBOUND bound{static_cast<ULONG>(texts.size()), 0};
    SAFEARRAY* array = SafeArrayCreate(VT_BSTR, 1, &bound);
    for (LONG i = 0; i < static_cast<LONG>(texts.size()); ++i) {
        BSTR text = SysAllocString(texts[i]);
        SafeArrayPutElement(array, &i, text);
        SysFreeString(text);
    }
    Variant v;
    v.Get()->vt = VT_ARRAY | VT_BSTR;
    v.Get()->parray = array;
    return v;
}

Variant VariantArray(std::vector<Variant> values) {
    SAFEARRAYBOUND bound{static_cast<ULONG>(values.size()), 0};
    SAFEARRAY* array = SafeArrayCreate(VT_VARIANT, 1, &bound);
    for (LONG i = 0; i < static_cast<LONG>(values.size()); ++i) SafeArrayPutElement(array, &i, values[i].Get());
    Variant v;
    v.Get()->vt = VT_ARRAY | VT_VARIANT;
    v.Get()->parray = array;
    return v;
}

// The elements of a one-dimensional whole-number array, with its lower bound.
struct Longs {
    LONG lower = 0;
    std::vector<long> values;
};
Longs Read(const Variant& value) {
    Longs result;
    EXPECT_EQ(value.Type(), VT_ARRAY | VT_I4);
    if (value.Type() != (VT_ARRAY | VT_I4)) return result;
    SAFEARRAY* array = value.Get()->parray;
    EXPECT_EQ(SafeArrayGetDim(array), 1u);
    LONG upper = -1;
    SafeArrayGetLBound(array, 1, &result.lower);
    SafeArrayGetUBound(array, 1, &upper);
    for (LONG i = result.lower; i <= upper; ++i) {
        LONG element = 0;
        SafeArrayGetElement(array, &i, &element);
        result.values.push_back(element);
    }
    return result;
}

class OutsidePaths : public ModuleTest {
  protected:
    ComPtr<IDispatch> item = Create("RkTest.Item");
    ComPtr<IDispatch> items = Create("RkTest.Collection");

    // The buffer as it reads back directly, after an archive and after a property bag.
    void ExpectBufferEverywhere(const std::vector<long>& expected) {
        EXPECT_EQ(Read(Get(item.Get(), "Buffer")).values, expected) << "as set";
        ComPtr<IDispatch> fromArchive = Create("RkTest.Item");
        EXPECT_TRUE(Call(fromArchive.Get(), "LoadBytes", {Call(item.Get(), "SaveBytes")}).Bool());
        EXPECT_EQ(Read(Get(fromArchive.Get(), "Buffer")).values, expected) << "after an archive";
        auto* bag = new PropertyBag;
        Variant bagArgument;
        bagArgument.Get()->vt = VT_UNKNOWN;
        bagArgument.Get()->punkVal = bag;
        EXPECT_TRUE(Call(item.Get(), "SaveBag", {bagArgument}).Bool());
        ComPtr<IDispatch> fromBag = Create("RkTest.Item");
        EXPECT_TRUE(Call(fromBag.Get(), "LoadBag", {bagArgument}).Bool());
        EXPECT_EQ(Read(Get(fromBag.Get(), "Buffer")).values, expected) << "after a bag";
        ComPtr<IDispatch> copy = AsObject(Call(item.Get(), "Clone"));
        EXPECT_EQ(Read(Get(copy.Get(), "Buffer")).values, expected) << "after a copy";
    }

    ComPtr<IEnumVARIANT> Enumerate() {
        const CallResult result = Invoke(items.Get(), "_NewEnum", DISPATCH_METHOD | DISPATCH_PROPERTYGET, {});
        ComPtr<IEnumVARIANT> enumerator;
        if (result.value.Type() == VT_UNKNOWN)
            result.value.Get()->punkVal->QueryInterface(IID_IEnumVARIANT, reinterpret_cast<void**>(enumerator.Put()));
        return enumerator;
    }
    static long NextValue(IEnumVARIANT* enumerator) {
        Variant next;
        if (enumerator->Next(1, next.Get(), nullptr) != S_OK) return 0;
        return Get(next.Object(), "Value").Long();
    }
};

}  // namespace

// Each source element type goes into a whole-number buffer by its own rule, and the converted values
// are what is kept by an archive, a bag and a copy.
TEST_F(OutsidePaths, BufferConvertsEverySourceTypeAndKeepsTheResult) {
    struct Case {
        const char* what;
        Variant source;
        std::vector<long> expected;
    };
    const Case cases[] = {
        // Truncated toward zero through a 64-bit integer, low 32 bits kept.
        {"doubles", ArrayOf<double>(VT_R8, {2.7, -2.7, 3e9}), {2, -2, -1294967296L}},
        {"singles", ArrayOf<float>(VT_R4, {-7.9f, 0.5f}), {-7, 0}},
        {"signed bytes", ArrayOf<signed char>(VT_I1, {-1, 127}), {-1, 127}},
        {"bytes", ArrayOf<unsigned char>(VT_UI1, {255, 0}), {255, 0}},
        {"shorts", ArrayOf<short>(VT_I2, {-1, 300}), {-1, 300}},
        {"unsigned shorts", ArrayOf<unsigned short>(VT_UI2, {65535}), {65535}},
        {"unsigned longs", ArrayOf<unsigned long>(VT_UI4, {0xFFFFFFFFul, 7}), {-1, 7}},
        // A text that does not parse leaves its element as it was, and the whole is a success.
        {"texts that parse", TextArray({L"12", L"-40"}), {12, -40}},
        {"texts, one that does not parse", TextArray({L"12", L"abc", L"-40"}), {12, 0, -40}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CallResult set = TryPut(item.Get(), "Buffer", c.source);
        ASSERT_EQ(set.hr, S_OK) << set.description;
        ExpectBufferEverywhere(c.expected);
    }
}

// The copy of a source array keeps its lower bound.
TEST_F(OutsidePaths, BufferKeepsTheLowerBoundOfItsSource) {
    Put(item.Get(), "Buffer", ArrayOf<long>(VT_I4, {4, 5, 6}, 5));
    const Longs read = Read(Get(item.Get(), "Buffer"));
    EXPECT_EQ(read.lower, 5);
    EXPECT_EQ(read.values, (std::vector<long>{4, 5, 6}));
    ExpectBufferEverywhere({4, 5, 6});
}

// A single value, or nothing, makes a buffer of one element; an empty array a buffer of none.
TEST_F(OutsidePaths, BufferFromAScalarOrNothingHasOneElement) {
    Put(item.Get(), "Buffer", 41);
    ExpectBufferEverywhere({41});
    Put(item.Get(), "Buffer", Variant());
    ExpectBufferEverywhere({0});
    Put(item.Get(), "Buffer", ArrayOf<long>(VT_I4, {}));
    EXPECT_TRUE(Read(Get(item.Get(), "Buffer")).values.empty());
}

// Variants are changed one by one; the first that cannot be changed fails the whole assignment, which
// leaves the buffer set before in place. A source type without a rule is refused outright. A code of
// the dispatch facility reaches the caller as it stands, not as an exception with a text.
TEST_F(OutsidePaths, BufferRefusesWhatCannotBeConvertedAndKeepsItsValue) {
    Put(item.Get(), "Buffer", VariantArray({Variant(1), Variant("4"), Variant(short(-3))}));
    EXPECT_EQ(Read(Get(item.Get(), "Buffer")).values, (std::vector<long>{1, 4, -3}));
    Put(item.Get(), "Buffer", ArrayOf<long>(VT_I4, {7, 8}));

    CY money{};
    money.int64 = 50000;
    const Variant refused[] = {VariantArray({Variant(1), Variant("x"), Variant(3)}), ArrayOf<CY>(VT_CY, {money})};
    for (const Variant& source : refused) {
        const CallResult result = TryPut(item.Get(), "Buffer", source);
        EXPECT_EQ(result.hr, DISP_E_TYPEMISMATCH);
        EXPECT_EQ(Read(Get(item.Get(), "Buffer")).values, (std::vector<long>{7, 8}));
    }
}

// A one-dimensional buffer stores its type, dimension count and count, but no per-dimension counts; a
// two-dimensional one stores both.
TEST_F(OutsidePaths, BufferStoresDimensionCountsOnlyForTwoDimensions) {
    auto keys = [&](const Variant& buffer) {
        Put(item.Get(), "Buffer", buffer);
        auto* bag = new PropertyBag;
        Variant bagArgument;
        bagArgument.Get()->vt = VT_UNKNOWN;
        bagArgument.Get()->punkVal = bag;
        EXPECT_TRUE(Call(item.Get(), "SaveBag", {bagArgument}).Bool());
        std::map<std::wstring, long> found;
        for (auto& [name, value] : bag->Values()) {
            const std::wstring base = name.substr(0, name.rfind(L'_'));
            if (base == L"m_cDims;" || base == L"m_cElts" || base == L"cElts0" || base == L"cElts1")
                found[base] = value.Long();
        }
        return found;
    };
    EXPECT_EQ(keys(ArrayOf<long>(VT_I4, {1, 2, 3})), (std::map<std::wstring, long>{{L"m_cDims;", 1}, {L"m_cElts", 3}}));
    SAFEARRAYBOUND bounds[2] = {{2, 0}, {3, 0}};
    Variant twoByThree;
    twoByThree.Get()->vt = VT_ARRAY | VT_I4;
    twoByThree.Get()->parray = SafeArrayCreate(VT_I4, 2, bounds);
    const auto two = keys(twoByThree);
    EXPECT_EQ(two.at(L"m_cDims;"), 2);
    EXPECT_EQ(two.at(L"m_cElts"), 6);
    ASSERT_EQ(two.count(L"cElts0") + two.count(L"cElts1"), 2u);
    EXPECT_EQ(two.at(L"cElts0") * two.at(L"cElts1"), 6);
}

// Names are compared exactly; a null is no index; a text inside a script variable is a name.
TEST_F(OutsidePaths, CollectionIndexesByExactNameAndByVariable) {
    Call(items.Get(), "Fill", {3});
    Variant name("Item2");
    EXPECT_EQ(Get(Call(items.Get(), "Item", {Variant::ByRef(&name)}).Object(), "Value").Long(), 2);
    EXPECT_EQ(Get(Call(items.Get(), "Item", {Get(items.Get(), "Count")}).Object(), "Value").Long(), 3);
    Variant null;
    null.Get()->vt = VT_NULL;
    for (const Variant& bad : {Variant("item2"), Variant("Item2 "), null}) {
        for (const char* member : {"Item", "Remove"}) {
            const CallResult result = Try(items.Get(), member, {bad});
            EXPECT_EQ(result.hr, DISP_E_EXCEPTION) << member;
            EXPECT_EQ(result.scode, static_cast<SCODE>(0x800A0005)) << member;
            EXPECT_EQ(result.description, "Invalid index") << member;
        }
    }
    EXPECT_EQ(Get(items.Get(), "Count").Long(), 3);
}

// An item with a pending error can be neither removed nor cleared away with the others; once it is
// cleared, both work.
TEST_F(OutsidePaths, AnItemWithAPendingErrorStaysUntilCleared) {
    Call(items.Get(), "Fill", {3});
    ComPtr<IDispatch> second = AsObject(Call(items.Get(), "Item", {2}));
    Call(second.Get(), "SetPending", {-30000});
    for (int attempt = 0; attempt < 2; ++attempt) {
        for (const char* member : {"Remove", "RemoveAll"}) {
            const CallResult result =
                std::strcmp(member, "Remove") == 0 ? Try(items.Get(), member, {2}) : Try(items.Get(), member);
            EXPECT_EQ(result.hr, DISP_E_EXCEPTION) << member;
            EXPECT_EQ(result.scode, static_cast<SCODE>(0x800A7530)) << member;
            EXPECT_EQ(Get(items.Get(), "Count").Long(), 3) << member;
        }
    }
    Call(items.Get(), "Remove", {1});  // another item goes
    EXPECT_EQ(Get(items.Get(), "Count").Long(), 2);
    EXPECT_EQ(Call(items.Get(), "Item", {1}).Object(), second.Get());
    Call(second.Get(), "ClearPending");
    Call(items.Get(), "RemoveAll");
    EXPECT_EQ(Get(items.Get(), "Count").Long(), 0);
}

// Fetching more than is left, skipping exactly what is left, and a clone that follows removals and
// additions as the enumerator it came from does.
TEST_F(OutsidePaths, EnumeratorsFollowChangesAtTheirEnds) {
    Call(items.Get(), "Fill", {4});
    ComPtr<IEnumVARIANT> enumerator = Enumerate();
    ASSERT_TRUE(enumerator);
    EXPECT_EQ(NextValue(enumerator.Get()), 1);
    EXPECT_EQ(NextValue(enumerator.Get()), 2);
    ComPtr<IEnumVARIANT> clone;
    ASSERT_EQ(enumerator->Clone(clone.Put()), S_OK);
    Call(items.Get(), "Remove", {1});        // behind both
    Call(items.Get(), "Remove", {"Item3"});  // the next of both
    Call(items.Get(), "Fill", {1});          // comes after the others
    for (IEnumVARIANT* each : {enumerator.Get(), clone.Get()}) {
        Variant three[3];
        ULONG fetched = 99;
        EXPECT_EQ(each->Next(3, three[0].Get(), &fetched), S_FALSE);
        EXPECT_EQ(fetched, 2u);
        ASSERT_TRUE(three[0].Object() && three[1].Object());
        EXPECT_EQ(Get(three[0].Object(), "Value").Long(), 4);
        EXPECT_EQ(Get(three[1].Object(), "Value").Long(), 1);  // the one filled in meanwhile
        EXPECT_EQ(three[2].Type(), VT_EMPTY);
    }
    ASSERT_EQ(enumerator->Reset(), S_OK);
    EXPECT_EQ(enumerator->Skip(3), S_OK);  // exactly what there is
    Variant after;
    after.Get()->vt = VT_I4;
    EXPECT_EQ(enumerator->Next(1, after.Get(), nullptr), S_FALSE);
    EXPECT_EQ(after.Type(), VT_EMPTY);
    EXPECT_EQ(enumerator->Skip(1), S_FALSE);
    EXPECT_EQ(enumerator->Reset(), S_OK);
    EXPECT_EQ(NextValue(enumerator.Get()), 2);
}

namespace outside_raw {
struct RawByVariant : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Item(const VARIANT* index, IDispatch** item) = 0;
    virtual HRESULT STDMETHODCALLTYPE Remove(const VARIANT* index) = 0;
};
const IID kByVariant = {0x7B45B1DA, 0x8D59, 0x43AA, {0x9B, 0x2E, 0x1A, 0x3F, 0xAC, 0x2E, 0xAD, 0x15}};
}  // namespace outside_raw

// The by-variant raw interface finds and removes what the automation members do, and turns each
// failure into E_FAIL with the failure's text, also for an item left with a pending error.
TEST_F(OutsidePaths, RawRemovalFailsAsTheAutomationOneDoes) {
    using outside_raw::RawByVariant;
    Call(items.Get(), "Fill", {2});
    ComPtr<RawByVariant> raw;
    ASSERT_HRESULT_SUCCEEDED(items->QueryInterface(outside_raw::kByVariant, reinterpret_cast<void**>(raw.Put())));
    auto lastError = [] {
        ComPtr<IErrorInfo> error;
        std::wstring text;
        if (GetErrorInfo(0, error.Put()) == S_OK) {
            BSTR description = nullptr;
            error->GetDescription(&description);
            if (description) text = description;
            SysFreeString(description);
        }
        return text;
    };
    Variant name("Item2");
    ComPtr<IDispatch> second;
    ASSERT_EQ(raw->Item(name.Get(), second.Put()), S_OK);
    EXPECT_EQ(Get(second.Get(), "Value").Long(), 2);
    Variant zero(0);
    ComPtr<IDispatch> none;
    EXPECT_EQ(raw->Item(zero.Get(), none.Put()), E_FAIL);
    EXPECT_EQ(lastError(), L"Invalid index");
    Call(second.Get(), "SetPending", {-30000});
    EXPECT_EQ(raw->Remove(name.Get()), E_FAIL);
    EXPECT_NE(lastError().find(L"unexpected error"), std::wstring::npos);
    EXPECT_EQ(Get(items.Get(), "Count").Long(), 2);
    Call(second.Get(), "ClearPending");
    EXPECT_EQ(raw->Remove(name.Get()), S_OK);
    EXPECT_EQ(Get(items.Get(), "Count").Long(), 1);
}

namespace {

std::string StylePath(const char* name) {
    char folder[MAX_PATH];
    GetTempPathA(MAX_PATH, folder);
    return std::string(folder) + name;
}

std::vector<char> FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

// A style file written twice from the same state is the same file; a file another program holds open
// can be neither written nor read, the refusal names the general help topic, and the control keeps its state
// and imports the file once it is free.
TEST_F(OutsidePaths, StyleFilesHeldByAnotherProgramAreRefusedThenImported) {
    Container source, target;
    source.Embed("RkTest.Control");
    target.Embed("RkTest.Control");
    const std::string first = StylePath("rktest_outside_1.rkx"), second = StylePath("rktest_outside_2.rkx");
    Put(source.Dispatch(), "Value", 77L);
    Put(source.Dispatch(), "Text", "kept");
    ASSERT_EQ(Try(source.Dispatch(), "ExportStyle", {first.c_str()}).hr, S_OK);
    ASSERT_EQ(Try(source.Dispatch(), "ExportStyle", {second.c_str()}).hr, S_OK);
    EXPECT_EQ(FileBytes(first), FileBytes(second));

    Put(target.Dispatch(), "Value", 3L);
    HANDLE held = CreateFileA(first.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    const CallResult load = Try(target.Dispatch(), "ImportStyle", {first.c_str()});
    EXPECT_EQ(load.hr, DISP_E_EXCEPTION);
    EXPECT_EQ(load.scode, static_cast<SCODE>(0x800A0005));
    EXPECT_EQ(load.description, "Unable to load control style - file not found.");
    EXPECT_EQ(load.helpContext, 500u);
    const CallResult save = Try(source.Dispatch(), "ExportStyle", {first.c_str()});
    EXPECT_EQ(save.hr, DISP_E_EXCEPTION);
    EXPECT_EQ(save.scode, static_cast<SCODE>(0x800A0005));
    EXPECT_EQ(save.description, "Unable to save control style.");
    EXPECT_EQ(save.helpContext, 500u);
    EXPECT_EQ(Get(target.Dispatch(), "Value").Long(), 3);
    CloseHandle(held);

    EXPECT_EQ(FileBytes(first), FileBytes(second));  // the refused export left the file alone
    ASSERT_EQ(Try(target.Dispatch(), "ImportStyle", {first.c_str()}).hr, S_OK);
    EXPECT_EQ(Get(target.Dispatch(), "Value").Long(), 77);
    EXPECT_EQ(Get(target.Dispatch(), "Text").Text(), "kept");
    source.Close();
    target.Close();
    DeleteFileA(first.c_str());
    DeleteFileA(second.c_str());
}

// Scripts pass arrays and texts through variables: a value by reference is followed to its target.
TEST_F(OutsidePaths, ValuesByReferenceAreFollowedToTheirTargets) {
    Variant numbers = ArrayOf<double>(VT_R8, {9.9, -0.5});
    Variant direct;
    direct.Get()->vt = VT_BYREF | VT_ARRAY | VT_R8;
    direct.Get()->pparray = &numbers.Get()->parray;
    Put(item.Get(), "Buffer", direct);
    ExpectBufferEverywhere({9, 0});
    Put(item.Get(), "Buffer", Variant::ByRef(&numbers));
    ExpectBufferEverywhere({9, 0});

    Call(items.Get(), "Fill", {2});
    BSTR name = SysAllocString(L"Item2");
    Variant byReference;
    byReference.Get()->vt = VT_BYREF | VT_BSTR;
    byReference.Get()->pbstrVal = &name;
    EXPECT_EQ(Get(Call(items.Get(), "Item", {byReference}).Object(), "Value").Long(), 2);
    Call(items.Get(), "Remove", {byReference});
    EXPECT_EQ(Get(items.Get(), "Count").Long(), 1);
    SysFreeString(name);
}

// Variants are changed as the platform changes types: halves to the even neighbour, true to -1,
// nothing to 0; and a two-dimensional source keeps its shape.
TEST_F(OutsidePaths, BufferChangesVariantsAsThePlatformDoes) {
    Put(item.Get(), "Buffer", VariantArray({Variant(2.5), Variant(3.5), Variant(true), Variant(), Variant(-7.5)}));
    ExpectBufferEverywhere({2, 4, -1, 0, -8});

    SAFEARRAYBOUND bounds[2] = {{2, 0}, {3, 0}};
    Variant grid;
    grid.Get()->vt = VT_ARRAY | VT_R8;
    grid.Get()->parray = SafeArrayCreate(VT_R8, 2, bounds);
    for (LONG i = 0; i < 2; ++i)
        for (LONG j = 0; j < 3; ++j) {
            LONG at[2] = {i, j};
            double value = 10.0 * i + j + 0.75;
            SafeArrayPutElement(grid.Get()->parray, at, &value);
        }
    Put(item.Get(), "Buffer", grid);
    const Variant read = Get(item.Get(), "Buffer");
    ASSERT_EQ(read.Type(), VT_ARRAY | VT_I4);
    ASSERT_EQ(SafeArrayGetDim(read.Get()->parray), 2u);
    LONG upper0 = 0, upper1 = 0;
    SafeArrayGetUBound(read.Get()->parray, 1, &upper0);
    SafeArrayGetUBound(read.Get()->parray, 2, &upper1);
    EXPECT_EQ(upper0, 1);
    EXPECT_EQ(upper1, 2);
    for (LONG i = 0; i < 2; ++i)
        for (LONG j = 0; j < 3; ++j) {
            LONG at[2] = {i, j}, value = -1;
            SafeArrayGetElement(read.Get()->parray, at, &value);
            EXPECT_EQ(value, 10 * i + j) << i << "," << j;
        }
}
