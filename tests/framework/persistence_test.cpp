// Object graphs through deep copy, property bags and archives.
#include "tests/support/com.h"
#include "tests/support/property_bag.h"

using namespace test;

namespace {

// Builds one object graph through automation calls, sends it through a deep copy, an archive in a
// byte array and a property bag, and checks that the same graph comes out. MakeGraph and
// ExpectGraph are a pair: the numbers and texts the second looks for are those the first puts, so
// a change to one needs the same change to the other. Bytes and ByteArray turn an archive into a
// vector and back, so that a test can cut it. The damaged bags are written by hand under keys of
// the form name_number, and a refused load must leave the target's Value as it was.
class Persistence : public ModuleTest {
  protected:
    // A root whose Child and Second are one shared object, with a two-dimensional buffer and a list.
    ComPtr<IDispatch> MakeGraph() {
        // The root's Value 5 and the shared object's 9 differ, so a load that mixed the two
        // objects up would show.
        ComPtr<IDispatch> root = Create("RkTest.Item"), shared = Create("RkTest.Item");
        Put(root.Get(), "Value", 5);
        Put(root.Get(), "Text", "root");
        Put(root.Get(), "Name", "Top");
        Put(shared.Get(), "Value", 9);
        PutRef(root.Get(), "Child", Variant(shared.Get()));
        PutRef(root.Get(), "Second", Variant(shared.Get()));
        Put(root.Get(), "Buffer", TwoByThree());
        ComPtr<IDispatch> list = AsObject(Get(root.Get(), "Items"));
        // Add returns the new item, so the three items hold 100, 101 and 102.
        for (long i = 0; i < 3; ++i) Put(Call(list.Get(), "Add").Object(), "Value", 100 + i);
        return root;
    }
    static Variant TwoByThree() {
        // Each bound is a count and a lower bound: the first index runs over 0 and 1, the second
        // over 0 to 2.
        SAFEARRAYBOUND bounds[2] = {{2, 0}, {3, 0}};
        SAFEARRAY* array = SafeArrayCreate(VT_I4, 2, bounds);
        for (LONG i = 0; i < 2; ++i)
            for (LONG j = 0; j < 3; ++j) {
                // Both indices can be read from the value: element (1, 2) holds 10 * 1 + 2 = 12.
                // The six values 0, 1, 2, 10, 11 and 12 all differ, so a swapped order would show.
                LONG at[2] = {i, j}, value = 10 * i + j;
                SafeArrayPutElement(array, at, &value);
            }
        Variant v;
        // Readers go by vt, so it must name both the array and its element type. The array is not
        // destroyed here: it leaves in the returned Variant.
        v.Get()->vt = VT_ARRAY | VT_I4;
        v.Get()->parray = array;
        return v;
    }
    // A fatal assertion returns from this function only, so the calling test goes on after one; it
    // also needs a function without a result.
    static void ExpectGraph(IDispatch* root) {
        EXPECT_EQ(Get(root, "Value").Long(), 5);
        EXPECT_EQ(Get(root, "Text").Text(), "root");
        EXPECT_EQ(Get(root, "Name").Text(), "Top");
        const Variant child = Get(root, "Child"), second = Get(root, "Second");
        ASSERT_TRUE(child.Object());
        EXPECT_EQ(child.Object(), second.Object());  // still one object
        EXPECT_EQ(Get(child.Object(), "Value").Long(), 9);
        const Variant buffer = Get(root, "Buffer");
        // The type is required before parray is read, since that union member means something only
        // when vt names an array.
        ASSERT_EQ(buffer.Type(), VT_ARRAY | VT_I4);
        SAFEARRAY* array = buffer.Get()->parray;
        ASSERT_EQ(SafeArrayGetDim(array), 2u);
        LONG upper0, upper1;
        // Dimensions are numbered from 1, and an upper bound is the last index, not the count: 2
        // and 3 elements give 1 and 2.
        SafeArrayGetUBound(array, 1, &upper0);
        SafeArrayGetUBound(array, 2, &upper1);
        EXPECT_EQ(upper0, 1);  // 2 x 3, not 3 x 2
        EXPECT_EQ(upper1, 2);
        LONG at[2] = {1, 2}, value = 0;
        SafeArrayGetElement(array, at, &value);
        EXPECT_EQ(value, 12);
        ComPtr<IDispatch> list = AsObject(Get(root, "Items"));
        ASSERT_EQ(Get(list.Get(), "Count").Long(), 3);
        // Item counts from 1, so the third item is the one put with 100 + 2.
        EXPECT_EQ(Get(Call(list.Get(), "Item", {3}).Object(), "Value").Long(), 102);
    }
    // Takes an array of one dimension: only then is the first bound's count the whole length. The
    // bytes are copied while the array is locked, so the vector outlives both the lock and the
    // Variant.
    static std::vector<BYTE> Bytes(const Variant& saved) {
        SAFEARRAY* array = saved.Get()->parray;
        BYTE* data = nullptr;
        SafeArrayAccessData(array, reinterpret_cast<void**>(&data));
        std::vector<BYTE> bytes(data, data + array->rgsabound[0].cElements);
        SafeArrayUnaccessData(array);
        return bytes;
    }
    // The inverse of Bytes. An empty vector gives an array of no elements, which is the first cut
    // that the archive test tries.
    static Variant ByteArray(const std::vector<BYTE>& bytes) {
        SAFEARRAYBOUND bound{static_cast<ULONG>(bytes.size()), 0};
        SAFEARRAY* array = SafeArrayCreate(VT_UI1, 1, &bound);
        BYTE* data = nullptr;
        SafeArrayAccessData(array, reinterpret_cast<void**>(&data));
        std::copy(bytes.begin(), bytes.end(), data);
        SafeArrayUnaccessData(array);
        Variant v;
        v.Get()->vt = VT_ARRAY | VT_UI1;
        v.Get()->parray = array;
        return v;
    }
};

}  // namespace

TEST_F(Persistence, AGraphWithSharedPartsSurvivesCopyArchiveAndBag) {
    ComPtr<IDispatch> root = MakeGraph();
    const Variant copy = Call(root.Get(), "Clone");
    ExpectGraph(copy.Object());
    Put(Get(copy.Object(), "Child").Object(), "Value", 1);  // the copy is its own
    // A child shared between the copy and the original would read 1 here, and would also spoil the
    // archive and the bags saved from this root below.
    EXPECT_EQ(Get(Get(root.Get(), "Child").Object(), "Value").Long(), 9);

    ComPtr<IDispatch> fromArchive = Create("RkTest.Item");
    EXPECT_TRUE(Call(fromArchive.Get(), "LoadBytes", {Call(root.Get(), "SaveBytes")}).Bool());
    ExpectGraph(fromArchive.Get());

    for (bool textOnly : {false, true}) {
        auto* bag = new PropertyBag(textOnly);
        Variant bagArgument;
        bagArgument.Get()->vt = VT_UNKNOWN;
        bagArgument.Get()->punkVal = bag;  // the Variant owns the creation reference
        EXPECT_TRUE(Call(root.Get(), "SaveBag", {bagArgument}).Bool());
        // Every object's properties carry its number; the shared child is stored once.
        EXPECT_TRUE(bag->Has(L"Root_0"));
        EXPECT_TRUE(bag->Has(L"ClassName_1"));
        EXPECT_TRUE(bag->Has(L"Value_2"));
        // A reference is stored as the number of its object: property Second of object 1 holds 2,
        // the number under which the child's Value_2 stands.
        EXPECT_EQ(bag->Values()[L"Second_1"].Long(), 2);
        ComPtr<IDispatch> fromBag = Create("RkTest.Item");
        EXPECT_TRUE(Call(fromBag.Get(), "LoadBag", {bagArgument}).Bool());
        ExpectGraph(fromBag.Get());
    }
}

TEST_F(Persistence, AnArchiveCutAtAnyLengthFailsCleanly) {
    ComPtr<IDispatch> root = MakeGraph();
    const std::vector<BYTE> bytes = Bytes(Call(root.Get(), "SaveBytes"));
    ASSERT_GT(bytes.size(), 100u);
    ComPtr<IDispatch> target = Create("RkTest.Item");
    // The graph holds no 77, so a load that failed after it had already set the root's 5 would be
    // seen.
    Put(target.Get(), "Value", 77);
    for (size_t length = 0; length < bytes.size(); ++length) {
        const std::vector<BYTE> cut(bytes.begin(), bytes.begin() + length);
        ASSERT_FALSE(Call(target.Get(), "LoadBytes", {ByteArray(cut)}).Bool()) << length;
    }
    EXPECT_EQ(Get(target.Get(), "Value").Long(), 77);  // a failed load keeps the model
    // The same target takes the whole archive after all the failures, so a refused load must leave
    // nothing behind that blocks the next.
    EXPECT_TRUE(Call(target.Get(), "LoadBytes", {ByteArray(bytes)}).Bool());
    ExpectGraph(target.Get());
}

TEST_F(Persistence, DamagedStoredGraphsAreRefused) {
    struct Damage {
        const char* what;
        std::vector<std::pair<std::wstring, Variant>> values;
    };
    // Begins a bag that is right so far, with object 1 as a root of a known class, so that only
    // the entries a case adds carry its damage.
    auto root = [](std::vector<std::pair<std::wstring, Variant>> more) {
        std::vector<std::pair<std::wstring, Variant>> values{{L"Root_0", 1}, {L"ClassName_1", "CRkTestItem"}};
        values.insert(values.end(), more.begin(), more.end());
        return values;
    };
    // In the shape case two dimensions of 1000 make 1,000,000 elements against a stated count of
    // 4. In the shared reference case Items_2 introduces object 3 as an array, and Second_1 then
    // names that object as if it were an item.
    std::vector<Damage> damages = {
        {"missing index", {}},
        {"index beyond the objects", {{L"Root_0", 2}}},
        {"unknown class", {{L"Root_0", 1}, {L"ClassName_1", "CNoSuchClass"}}},
        {"class of the wrong kind", {{L"Root_0", 1}, {L"ClassName_1", "CDataBuffer"}}},
        {"negative count", root({{L"Items_1", 2}, {L"ClassName_2", "CRkObjectArray"}, {L"Array_2", -1}})},
        {"a buffer of pointers",
         root({{L"Buffer_1", 2}, {L"ClassName_2", "CDataBuffer"}, {L"Type_2", 8}, {L"m_cElts_2", 1}})},
        {"a buffer whose shape and count disagree", root({{L"Buffer_1", 2},
                                                          {L"ClassName_2", "CDataBuffer"},
                                                          {L"Type_2", 3},
                                                          {L"m_cDims;_2", 2},
                                                          {L"m_cElts_2", 4},
                                                          {L"cElts0_2", 1000},
                                                          {L"cElts1_2", 1000}})},
        {"a shared reference to an array where an item is required", root({{L"Child_1", 2},
                                                                           {L"ClassName_2", "CRkTestItem"},
                                                                           {L"Items_2", 3},
                                                                           {L"ClassName_3", "CRkObjectArray"},
                                                                           {L"Second_1", 3}})},
    };
    // A chain of children deeper than any stored graph may be.
    std::vector<std::pair<std::wstring, Variant>> chain{{L"Root_0", 1}};
    // Object 1 names 2 as its child, 2 names 3, and so on, so each level of the chain nests one
    // deeper.
    for (long i = 1; i <= 600; ++i) {
        chain.push_back({L"ClassName_" + std::to_wstring(i), "CRkTestItem"});
        chain.push_back({L"Child_" + std::to_wstring(i), i + 1});
    }
    damages.push_back({"runaway nesting", chain});
    for (const Damage& damage : damages) {
        auto* bag = new PropertyBag();
        for (const auto& [name, value] : damage.values) bag->Values()[name] = value;
        Variant bagArgument;
        bagArgument.Get()->vt = VT_UNKNOWN;
        bagArgument.Get()->punkVal = bag;
        ComPtr<IDispatch> target = Create("RkTest.Item");
        Put(target.Get(), "Value", 3);
        EXPECT_FALSE(Call(target.Get(), "LoadBag", {bagArgument}).Bool()) << damage.what;
        // None of the bags holds a Value, so a target that was reset before the refusal would no
        // longer show 3.
        EXPECT_EQ(Get(target.Get(), "Value").Long(), 3) << damage.what;
    }
}
