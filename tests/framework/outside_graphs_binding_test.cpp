// Object graphs, style files, model copies and bindings along the paths a program takes: an object
// shared between a list and a property, a chain three levels deep, a list edited and then kept, the
// same graph through a copy, an archive, a bag and a style file, bytes that both widths must read
// alike, and a binding changed from both ends.
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>

#include "tests/acquisition/acquisition_fixture.h"
#include "tests/framework/binding_bags.h"
#include "tests/support/com.h"
#include "tests/support/container.h"
#include "tests/support/property_bag.h"

using namespace test;

namespace {

Variant BagArgument(PropertyBag* bag) {
    Variant v;
    v.Get()->vt = VT_UNKNOWN;
    v.Get()->punkVal = bag;  // the Variant owns the creation reference
    return v;
}

std::vector<BYTE> BytesOf(const Variant& saved) {
    std::vector<BYTE> bytes;
    if (saved.Type() != (VT_ARRAY | VT_UI1)) return bytes;
    SAFEARRAY* array = saved.Get()->parray;
    BYTE* data = nullptr;
    SafeArrayAccessData(array, reinterpret_cast<void**>(&data));
    bytes.assign(data, data + array->rgsabound[0].cElements);
    SafeArrayUnaccessData(array);
    return bytes;
}

Variant ByteArray(const std::vector<BYTE>& bytes) {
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

// Values in the archive form: little-endian, texts and blocks with a 32-bit length.
struct Bytes {
    std::vector<BYTE> data;
    Bytes& u32(uint32_t v) {
        for (int i = 0; i < 4; ++i) data.push_back(static_cast<BYTE>(v >> (8 * i)));
        return *this;
    }
    Bytes& f64(double v) {
        const BYTE* p = reinterpret_cast<const BYTE*>(&v);
        data.insert(data.end(), p, p + 8);
        return *this;
    }
    Bytes& text(const std::string& s) {
        u32(static_cast<uint32_t>(s.size()));
        data.insert(data.end(), s.begin(), s.end());
        return *this;
    }
    Bytes& raw(const void* p, size_t n) {
        data.insert(data.end(), static_cast<const BYTE*>(p), static_cast<const BYTE*>(p) + n);
        return *this;
    }
};

std::string TempPath(const char* name) {
    char folder[MAX_PATH];
    GetTempPathA(MAX_PATH, folder);
    return std::string(folder) + name;
}

std::vector<BYTE> ReadFileBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::vector<BYTE>(std::istreambuf_iterator<char>(file), {});
}

void WriteFileBytes(const std::string& path, const std::vector<BYTE>& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The error events a sink saw, as (scode, text).
std::vector<std::pair<long, std::string>> Errors(const EventSink& sink) {
    std::vector<std::pair<long, std::string>> errors;
    for (const auto& event : sink.events)
        if (event.dispid == DISPID_ERROREVENT)
            errors.emplace_back(event.arguments[2].Long(), event.arguments[1].Text());
    return errors;
}

class OutsideGraphs : public ModuleTest {
  protected:
    // The graph as it comes back from a deep copy, an archive and a bag of each kind.
    static std::vector<std::pair<std::string, ComPtr<IDispatch>>> RoundTrips(IDispatch* root) {
        std::vector<std::pair<std::string, ComPtr<IDispatch>>> results;
        results.emplace_back("copy", AsObject(Call(root, "Clone")));
        ComPtr<IDispatch> fromArchive = Create("RkTest.Item");
        EXPECT_TRUE(Call(fromArchive.Get(), "LoadBytes", {Call(root, "SaveBytes")}).Bool());
        results.emplace_back("archive", fromArchive);
        for (bool textOnly : {false, true}) {
            const Variant bag = BagArgument(new PropertyBag(textOnly));
            EXPECT_TRUE(Call(root, "SaveBag", {bag}).Bool());
            ComPtr<IDispatch> fromBag = Create("RkTest.Item");
            EXPECT_TRUE(Call(fromBag.Get(), "LoadBag", {bag}).Bool());
            results.emplace_back(textOnly ? "text bag" : "bag", fromBag);
        }
        return results;
    }
    static ComPtr<IDispatch> Item(IDispatch* list, long index) { return AsObject(Call(list, "Item", {index})); }
    static ComPtr<IDispatch> Child(IDispatch* item, const char* name = "Child") { return AsObject(Get(item, name)); }
};

}  // namespace

// An item of a list that a property also refers to is stored once and comes back as one object.
TEST_F(OutsideGraphs, AnObjectInAListAndInAPropertyStaysOneObject) {
    ComPtr<IDispatch> root = Create("RkTest.Item");
    ComPtr<IDispatch> list = AsObject(Get(root.Get(), "Items"));
    for (long i = 0; i < 3; ++i) Put(Call(list.Get(), "Add").Object(), "Value", 10 + i);
    PutRef(root.Get(), "Child", Variant(Item(list.Get(), 2).Get()));

    // Numbers depth first: the root 1, its Child (the list's second item) 2, the list 3, its editor 4,
    // whose owner is the root; the list's second item is the earlier number 2.
    PropertyBag* bag = new PropertyBag();
    const Variant bagArgument = BagArgument(bag);
    ASSERT_TRUE(Call(root.Get(), "SaveBag", {bagArgument}).Bool());
    EXPECT_EQ(bag->Values()[L"Child_1"].Long(), 2);
    EXPECT_EQ(bag->Values()[L"Value_2"].Long(), 11);
    EXPECT_EQ(bag->Values()[L"Items_1"].Long(), 3);
    EXPECT_EQ(bag->Values()[L"Array_3"].Long(), 3);
    EXPECT_EQ(bag->Values()[L"Editor_3"].Long(), 4);
    EXPECT_EQ(bag->Values()[L"ClassName_4"].Text(), "CRkTestItemEditor");
    EXPECT_EQ(bag->Values()[L"Owner_4"].Long(), 1);
    EXPECT_EQ(bag->Values()[L"Array[0]_3"].Long(), 5);
    EXPECT_EQ(bag->Values()[L"Array[1]_3"].Long(), 2);
    EXPECT_EQ(bag->Values()[L"Array[2]_3"].Long(), 6);

    for (auto& [what, result] : RoundTrips(root.Get())) {
        SCOPED_TRACE(what);
        ComPtr<IDispatch> items = AsObject(Get(result.Get(), "Items"));
        ASSERT_EQ(Get(items.Get(), "Count").Long(), 3);
        EXPECT_EQ(Child(result.Get()).Get(), Item(items.Get(), 2).Get());
        Put(Child(result.Get()).Get(), "Value", 99L);
        EXPECT_EQ(Get(Item(items.Get(), 2).Get(), "Value").Long(), 99);
        EXPECT_EQ(Get(Item(items.Get(), 3).Get(), "Value").Long(), 12);
        // The list is still edited through its editor: an item added and one removed.
        Call(items.Get(), "Add");
        Call(items.Get(), "Remove", {1L});
        EXPECT_EQ(Get(items.Get(), "Count").Long(), 3);
        EXPECT_EQ(Get(Item(items.Get(), 1).Get(), "Value").Long(), 99);
    }
    // The original is its own.
    EXPECT_EQ(Get(Child(root.Get()).Get(), "Value").Long(), 11);
    EXPECT_EQ(Get(list.Get(), "Count").Long(), 3);
}

// A chain three levels deep whose last object the root also holds: numbered as it is reached.
TEST_F(OutsideGraphs, AChainThreeLevelsDeepKeepsItsSharedEnd) {
    ComPtr<IDispatch> root = Create("RkTest.Item"), a = Create("RkTest.Item"), b = Create("RkTest.Item"),
                      c = Create("RkTest.Item");
    Put(a.Get(), "Value", 1L);
    Put(b.Get(), "Value", 2L);
    Put(c.Get(), "Value", 3L);
    Put(c.Get(), "Name", "end");
    PutRef(root.Get(), "Child", Variant(a.Get()));
    PutRef(a.Get(), "Child", Variant(b.Get()));
    PutRef(b.Get(), "Child", Variant(c.Get()));
    PutRef(root.Get(), "Second", Variant(c.Get()));
    PutRef(a.Get(), "Second", Variant(b.Get()));

    PropertyBag* bag = new PropertyBag();
    const Variant bagArgument = BagArgument(bag);
    ASSERT_TRUE(Call(root.Get(), "SaveBag", {bagArgument}).Bool());
    EXPECT_EQ(bag->Values()[L"Child_1"].Long(), 2);
    EXPECT_EQ(bag->Values()[L"Child_2"].Long(), 3);
    EXPECT_EQ(bag->Values()[L"Child_3"].Long(), 4);
    EXPECT_EQ(bag->Values()[L"Second_2"].Long(), 3);
    EXPECT_EQ(bag->Values()[L"Second_1"].Long(), 4);
    EXPECT_EQ(bag->Values()[L"Name_4"].Text(), "end");
    EXPECT_EQ(bag->Values()[L"opts_4"].Long(), 1);
    EXPECT_FALSE(bag->Has(L"ClassName_5"));

    // Saving again numbers alike: nothing of the first save is left on the objects.
    PropertyBag* again = new PropertyBag();
    const Variant againArgument = BagArgument(again);
    ASSERT_TRUE(Call(root.Get(), "SaveBag", {againArgument}).Bool());
    EXPECT_EQ(again->Values().size(), bag->Values().size());
    for (auto& [name, value] : bag->Values()) EXPECT_EQ(again->Values()[name].Text(), value.Text()) << name.c_str();
    EXPECT_EQ(BytesOf(Call(root.Get(), "SaveBytes")), BytesOf(Call(root.Get(), "SaveBytes")));

    for (auto& [what, result] : RoundTrips(root.Get())) {
        SCOPED_TRACE(what);
        ComPtr<IDispatch> a2 = Child(result.Get()), b2 = Child(a2.Get()), c2 = Child(b2.Get());
        ASSERT_TRUE(c2);
        EXPECT_EQ(Get(a2.Get(), "Value").Long(), 1);
        EXPECT_EQ(Get(b2.Get(), "Value").Long(), 2);
        EXPECT_EQ(Get(c2.Get(), "Value").Long(), 3);
        EXPECT_EQ(Get(c2.Get(), "Name").Text(), "end");
        EXPECT_EQ(Child(result.Get(), "Second").Get(), c2.Get());
        EXPECT_EQ(Child(a2.Get(), "Second").Get(), b2.Get());
        EXPECT_FALSE(Child(c2.Get()));
        EXPECT_NE(c2.Get(), c.Get());
    }
    // A name set back to nothing is no longer stored.
    Put(c.Get(), "Name", "");
    PropertyBag* unnamed = new PropertyBag();
    const Variant unnamedArgument = BagArgument(unnamed);
    ASSERT_TRUE(Call(root.Get(), "SaveBag", {unnamedArgument}).Bool());
    EXPECT_FALSE(unnamed->Has(L"Name_4"));
    EXPECT_EQ(unnamed->Values()[L"opts_4"].Long(), 0);
}

// Objects that hold each other are stored, loaded and copied without end; the cycle is broken after.
TEST_F(OutsideGraphs, ObjectsThatHoldEachOtherComeBackHoldingEachOther) {
    ComPtr<IDispatch> a = Create("RkTest.Item"), b = Create("RkTest.Item");
    Put(a.Get(), "Value", 1L);
    Put(b.Get(), "Value", 2L);
    PutRef(a.Get(), "Child", Variant(b.Get()));
    PutRef(b.Get(), "Child", Variant(a.Get()));
    PropertyBag* bag = new PropertyBag();
    const Variant bagArgument = BagArgument(bag);
    ASSERT_TRUE(Call(a.Get(), "SaveBag", {bagArgument}).Bool());
    EXPECT_EQ(bag->Values()[L"Child_2"].Long(), 1);
    for (auto& [what, result] : RoundTrips(a.Get())) {
        SCOPED_TRACE(what);
        ComPtr<IDispatch> b2 = Child(result.Get());
        ASSERT_TRUE(b2);
        EXPECT_EQ(Get(b2.Get(), "Value").Long(), 2);
        EXPECT_EQ(Child(b2.Get()).Get(), result.Get());
        PutRef(b2.Get(), "Child", Variant());
    }
    PutRef(b.Get(), "Child", Variant());
}

// The archive form is fixed to the byte: these bytes load in either width, and saving gives them back.
TEST_F(OutsideGraphs, AnArchiveOfKnownBytesLoadsAndIsWrittenAlikeInBothWidths) {
    Bytes bytes;
    bytes.u32(0x80060);                      // Version
    bytes.u32(1).text("CRkTestItem");        // Root_0: object 1
    bytes.u32(1).text("Top");                // opts_1 (the name is kept), Name_1
    bytes.u32(7).f64(0.25).text("r");        // Value_1, Ratio_1, Text_1
    bytes.u32(1).u32(0x00ABCDEF);            // Flag_1, Color_1
    bytes.u32(2).text("CRkTestItem");        // Child_1: object 2
    bytes.u32(0).u32(3).f64(1.5).text("");   // opts_2, Value_2, Ratio_2, Text_2
    bytes.u32(0).u32(0x80000005);            // Flag_2, Color_2
    bytes.u32(0).u32(0).u32(0).u32(0);       // Child_2, Second_2, Buffer_2, Items_2
    bytes.u32(2);                            // Second_1: object 2 again
    bytes.u32(0);                            // Buffer_1
    bytes.u32(3).text("CRkObjectArray");     // Items_1: object 3
    bytes.u32(1);                            // Array_3: one item
    bytes.u32(4).text("CRkTestItemEditor");  // Editor_3: object 4
    bytes.u32(1);                            // Owner_4: the root
    bytes.u32(5).text("CRkTestItem");        // Array[0]_3: object 5
    bytes.u32(0).u32(9).f64(1.5).text("");   // opts_5, Value_5, Ratio_5, Text_5
    bytes.u32(0).u32(0x80000005);            // Flag_5, Color_5
    bytes.u32(0).u32(0).u32(0).u32(0);       // Child_5, Second_5, Buffer_5, Items_5

    ComPtr<IDispatch> root = Create("RkTest.Item");
    ASSERT_TRUE(Call(root.Get(), "LoadBytes", {ByteArray(bytes.data)}).Bool());
    EXPECT_EQ(Get(root.Get(), "Name").Text(), "Top");
    EXPECT_EQ(Get(root.Get(), "Value").Long(), 7);
    EXPECT_EQ(Get(root.Get(), "Ratio").Double(), 0.25);
    EXPECT_EQ(Get(root.Get(), "Text").Text(), "r");
    EXPECT_TRUE(Get(root.Get(), "Flag").Bool());
    EXPECT_EQ(Get(root.Get(), "Color").Long(), 0x00ABCDEF);
    EXPECT_EQ(Child(root.Get()).Get(), Child(root.Get(), "Second").Get());
    EXPECT_EQ(Get(Child(root.Get()).Get(), "Value").Long(), 3);
    ComPtr<IDispatch> items = AsObject(Get(root.Get(), "Items"));
    ASSERT_EQ(Get(items.Get(), "Count").Long(), 1);
    EXPECT_EQ(Get(Item(items.Get(), 1).Get(), "Value").Long(), 9);
    EXPECT_EQ(BytesOf(Call(root.Get(), "SaveBytes")), bytes.data);
}

// A list edited through its collection, saved, loaded and copied, keeps what the edits left.
TEST_F(OutsideGraphs, AListEditedThroughItsEditorKeepsItsEdits) {
    ComPtr<IDispatch> root = Create("RkTest.Item");
    ComPtr<IDispatch> list = AsObject(Get(root.Get(), "Items"));
    for (long i = 0; i < 4; ++i) Put(Call(list.Get(), "Add").Object(), "Value", i + 1);  // 1 2 3 4
    Call(list.Get(), "Remove", {2L});                                                    // 1 3 4
    Put(Item(list.Get(), 1).Get(), "Name", "first");
    Call(list.Get(), "Add");  // 1 3 4 0
    for (auto& [what, result] : RoundTrips(root.Get())) {
        SCOPED_TRACE(what);
        ComPtr<IDispatch> items = AsObject(Get(result.Get(), "Items"));
        ASSERT_EQ(Get(items.Get(), "Count").Long(), 4);
        const long expected[] = {1, 3, 4, 0};
        for (long i = 0; i < 4; ++i) EXPECT_EQ(Get(Item(items.Get(), i + 1).Get(), "Value").Long(), expected[i]);
        EXPECT_EQ(Get(AsObject(Call(items.Get(), "Item", {"first"})).Get(), "Value").Long(), 1);
    }
}

namespace {

constexpr const char* kControl = "RkTest.Control";
const IID kControlEvents = {0x5A1B6C70, 0x0E1D, 0x4C2A, {0x9B, 0x3E, 0x7D, 0x40, 0xA1, 0xC2, 0xE3, 0x12}};
// The test control's class id in memory layout, and the style file's format id.
const BYTE kControlClass[16] = {0x70, 0x6C, 0x1B, 0x5A, 0x1D, 0x0E, 0x2A, 0x4C,
                                0x9B, 0x3E, 0x7D, 0x40, 0xA1, 0xC2, 0xE3, 0x10};
const BYTE kStyleFormat[16] = {0x00, 0x83, 0x6B, 0xB9, 0xB6, 0x4B, 0xD1, 0x11,
                               0xB2, 0xCC, 0x00, 0x60, 0x97, 0xB7, 0x7F, 0xF4};

class OutsideStyles : public ModuleTest {
  protected:
    void SetUp() override {
        sink = new EventSink(kControlEvents);
        container.Embed(kControl);
        sink->Connect(container.Object());
    }
    void TearDown() override {
        sink->Disconnect();
        sink->Release();
        container.Close();
    }
    IDispatch* control() { return container.Dispatch(); }
    // The banner of a style file as an export writes it, up to the format id.
    std::vector<BYTE> Banner() {
        const std::string path = TempPath("rktest_banner.rkx");
        Call(control(), "ExportStyle", {path.c_str()});
        std::vector<BYTE> file = ReadFileBytes(path);
        DeleteFileA(path.c_str());
        const auto at = std::search(file.begin(), file.end(), kStyleFormat, kStyleFormat + 16);
        return std::vector<BYTE>(file.begin(), at);
    }
    std::vector<BYTE> Saved() {
        ComPtr<IStream> stream;
        CreateStreamOnHGlobal(nullptr, TRUE, stream.Put());
        ComPtr<IPersistStreamInit> persist = container.Query<IPersistStreamInit>(IID_IPersistStreamInit);
        EXPECT_EQ(S_OK, persist->Save(stream.Get(), FALSE));
        HGLOBAL memory = nullptr;
        GetHGlobalFromStream(stream.Get(), &memory);
        STATSTG stat{};
        stream->Stat(&stat, STATFLAG_NONAME);
        const BYTE* data = static_cast<const BYTE*>(GlobalLock(memory));
        std::vector<BYTE> bytes(data, data + stat.cbSize.QuadPart);
        GlobalUnlock(memory);
        return bytes;
    }
    Container container;
    EventSink* sink = nullptr;
};

}  // namespace

// A style file is the banner, the format id, the class id and the stream form; a file written by an
// older version, of known bytes, imports with what that version held and defaults for the rest.
TEST_F(OutsideStyles, StyleFilesOfEveryVersionImportInEitherWidth) {
    const std::string path = TempPath("rktest_outside_style.rkx");
    Put(control(), "Value", 12L);
    Call(control(), "ExportStyle", {path.c_str()});
    std::vector<BYTE> expected = Banner();
    expected.insert(expected.end(), kStyleFormat, kStyleFormat + 16);
    expected.insert(expected.end(), kControlClass, kControlClass + 16);
    const std::vector<BYTE> state = Saved();
    expected.insert(expected.end(), state.begin(), state.end());
    EXPECT_EQ(ReadFileBytes(path), expected) << "the stream form after the two ids";

    struct Case {
        const char* what;
        uint32_t version;
        long color;  // the model's colour after the import: older data has none
    } cases[] = {
        {"before the control's own properties", 0xFFFF, static_cast<long>(0x80000005)},
        {"the first with them", 0x10000, static_cast<long>(0x80000005)},
        {"the first with options", 0x10001, static_cast<long>(0x80000005)},
        {"the first with colours", 0x20000, 0x00FF00},
        {"the one with bindings", 0x30000, 0x00FF00},
        {"the present one", 0x80060, 0x00FF00},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes bytes;
        bytes.raw(Banner().data(), Banner().size()).raw(kStyleFormat, 16).raw(kControlClass, 16);
        bytes.u32(c.version).u32(2646).u32(1323).u32(0x40).u32(1);  // version, extent, Enabled only
        if (c.version >= 0x10000) bytes.u32(0).u32(c.version);      // Reset, CompatibleVers
        if (c.version >= 0x10001) bytes.u32(0);                     // Opts
        bytes.u32(1).text("CRkTestItem").u32(0);                    // the root, its options
        if (c.version == 0x30000) bytes.u32(0);                     // Bindings: none
        bytes.u32(41).f64(2.5).text("old").u32(0);                  // Value, Ratio, Text, Flag
        if (c.version >= 0x20000) bytes.u32(0x00FF00);              // Color
        bytes.u32(0).u32(0).u32(0).u32(0);                          // Child, Second, Buffer, Items
        WriteFileBytes(path, bytes.data);
        sink->events.clear();
        Put(control(), "Value", 5L);
        const CallResult result = Try(control(), "ImportStyle", {path.c_str()});
        EXPECT_EQ(result.hr, S_OK) << result.description;
        EXPECT_TRUE(Errors(*sink).empty());
        EXPECT_EQ(Get(control(), "Value").Long(), 41);
        EXPECT_EQ(Get(control(), "Text").Text(), "old");
        EXPECT_EQ(Get(control(), "Color").Long(), c.color);
    }
    DeleteFileA(path.c_str());
}

// A graph with shared parts goes through a style file into another control as one graph.
TEST_F(OutsideStyles, AStyleCarriesSharedPartsAndListsToAnotherControl) {
    const std::string path = TempPath("rktest_outside_graph.rkx");
    ComPtr<IDispatch> model = AsObject(Get(control(), "Model"));
    ComPtr<IDispatch> list = AsObject(Get(model.Get(), "Items"));
    for (long i = 0; i < 2; ++i) Put(Call(list.Get(), "Add").Object(), "Value", 20 + i);
    PutRef(model.Get(), "Child", Variant(AsObject(Call(list.Get(), "Item", {2L})).Get()));
    PutRef(model.Get(), "Second", Variant(AsObject(Call(list.Get(), "Item", {2L})).Get()));
    Call(control(), "ExportStyle", {path.c_str()});

    Container other;
    other.Embed(kControl);
    Call(other.Dispatch(), "ImportStyle", {path.c_str()});
    ComPtr<IDispatch> imported = AsObject(Get(other.Dispatch(), "Model"));
    ComPtr<IDispatch> items = AsObject(Get(imported.Get(), "Items"));
    ASSERT_EQ(Get(items.Get(), "Count").Long(), 2);
    ComPtr<IDispatch> second = AsObject(Call(items.Get(), "Item", {2L}));
    EXPECT_EQ(AsObject(Get(imported.Get(), "Child")).Get(), second.Get());
    EXPECT_EQ(AsObject(Get(imported.Get(), "Second")).Get(), second.Get());
    EXPECT_EQ(Get(second.Get(), "Value").Long(), 21);
    // Edited after the import, the list is the other control's own.
    Call(items.Get(), "Add");
    EXPECT_EQ(Get(items.Get(), "Count").Long(), 3);
    EXPECT_EQ(Get(list.Get(), "Count").Long(), 2);
    other.Close();
    DeleteFileA(path.c_str());
}

// Bags of the versions that named properties with a colon (Value:1) load in that form, as does a bag
// of the present version that a writer stored in the other form.
TEST_F(OutsideStyles, BagsInTheColonFormLoad) {
    struct Case {
        const char* what;
        long version;
        long color;
    } cases[] = {
        {"the first with the control's own properties", 0x10000, static_cast<long>(0x80000005)},
        {"the present one, in the other form", 0x80060, 0x00FF00},
    };
    ComPtr<IPersistPropertyBag> persist = container.Query<IPersistPropertyBag>(IID_IPersistPropertyBag);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* bag = new PropertyBag();
        auto& v = bag->Values();
        v[L"_Version"] = c.version;
        v[L"Reset:0"] = false;
        v[L"CompatibleVers:0"] = c.version;
        if (c.version >= 0x10001) v[L"Opts:0"] = 0L;
        v[L"TestControl:0"] = 1L;
        v[L"ClassName:1"] = "CRkTestItem";
        v[L"opts:1"] = 1L;
        v[L"Name:1"] = "colon";
        v[L"Value:1"] = 41L;
        v[L"Text:1"] = "old";
        v[L"Color:1"] = 0x00FF00L;
        for (const wchar_t* none : {L"Child:1", L"Second:1", L"Buffer:1", L"Items:1"}) v[none] = 0L;
        Put(control(), "Value", 5L);
        sink->events.clear();
        EXPECT_EQ(S_OK, persist->Load(bag, nullptr));
        bag->Release();
        EXPECT_TRUE(Errors(*sink).empty());
        EXPECT_EQ(Get(control(), "Value").Long(), 41);
        EXPECT_EQ(Get(control(), "Text").Text(), "old");
        EXPECT_EQ(Get(control(), "Color").Long(), c.color);
        EXPECT_EQ(Get(AsObject(Get(control(), "Model")).Get(), "Name").Text(), "colon");
    }
}

// The history form a browser keeps for the page carries the whole graph; the cookie is not offered.
struct IHistoryOfPersistence : IPersist {
    virtual HRESULT STDMETHODCALLTYPE LoadHistory(IStream* stream, IBindCtx* context) = 0;
    virtual HRESULT STDMETHODCALLTYPE SaveHistory(IStream* stream) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetPositionCookie(DWORD cookie) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetPositionCookie(DWORD* cookie) = 0;
};
TEST_F(OutsideStyles, TheHistoryFormCarriesTheGraph) {
    const IID kHistory = {0x91A565C1, 0xE38F, 0x11D0, {0x94, 0xBF, 0x00, 0xA0, 0xC9, 0x05, 0x5C, 0xBF}};
    const CLSID kHistoryClass = {0x5F3B0060, 0x5542, 0x11D1, {0xB2, 0xD8, 0x00, 0x60, 0x97, 0xB7, 0x7F, 0xF4}};
    ComPtr<IDispatch> model = AsObject(Get(control(), "Model"));
    ComPtr<IDispatch> list = AsObject(Get(model.Get(), "Items"));
    Put(Call(list.Get(), "Add").Object(), "Value", 77);
    PutRef(model.Get(), "Child", Variant(AsObject(Call(list.Get(), "Item", {1L})).Get()));
    Put(control(), "Text", "kept");
    ComPtr<IHistoryOfPersistence> history = container.Query<IHistoryOfPersistence>(kHistory);
    ASSERT_TRUE(history);
    CLSID id{};
    EXPECT_EQ(S_OK, history->GetClassID(&id));
    EXPECT_TRUE(IsEqualCLSID(id, kHistoryClass));
    DWORD cookie = 0;
    EXPECT_EQ(E_NOTIMPL, history->SetPositionCookie(1));
    EXPECT_EQ(E_NOTIMPL, history->GetPositionCookie(&cookie));
    ComPtr<IStream> stream;
    CreateStreamOnHGlobal(nullptr, TRUE, stream.Put());
    ASSERT_EQ(S_OK, history->SaveHistory(stream.Get()));

    Container other;
    other.Embed(kControl);
    const LARGE_INTEGER start{};
    stream->Seek(start, STREAM_SEEK_SET, nullptr);
    ASSERT_EQ(S_OK, other.Query<IHistoryOfPersistence>(kHistory)->LoadHistory(stream.Get(), nullptr));
    EXPECT_EQ(Get(other.Dispatch(), "Text").Text(), "kept");
    ComPtr<IDispatch> loaded = AsObject(Get(other.Dispatch(), "Model"));
    ComPtr<IDispatch> items = AsObject(Get(loaded.Get(), "Items"));
    ASSERT_EQ(Get(items.Get(), "Count").Long(), 1);
    EXPECT_EQ(AsObject(Get(loaded.Get(), "Child")).Get(), AsObject(Call(items.Get(), "Item", {1L})).Get());
    EXPECT_EQ(Get(AsObject(Get(loaded.Get(), "Child")).Get(), "Value").Long(), 77);
    other.Close();
}

// A style that a newer version wrote keeps the present model; the control says why.
TEST_F(OutsideStyles, AStyleOfANewerVersionKeepsThePresentModel) {
    const std::string path = TempPath("rktest_outside_newer.rkx");
    Bytes bytes;
    bytes.raw(Banner().data(), Banner().size()).raw(kStyleFormat, 16).raw(kControlClass, 16);
    bytes.u32(0x80061).u32(2646).u32(1323).u32(0x40).u32(1).u32(0).u32(0x80061).u32(0);
    bytes.u32(1).text("CRkTestItem").u32(0).u32(41).f64(2.5).text("new").u32(0).u32(0x00FF00);
    bytes.u32(0).u32(0).u32(0).u32(0);
    WriteFileBytes(path, bytes.data);
    Put(control(), "Value", 5L);
    sink->events.clear();
    Try(control(), "ImportStyle", {path.c_str()});
    EXPECT_EQ(Get(control(), "Value").Long(), 5);
    ASSERT_EQ(Errors(*sink).size(), 1u);
    EXPECT_EQ(Errors(*sink)[0].first, static_cast<long>(0x800A0141));
    DeleteFileA(path.c_str());
}

// The run-time copy of a graph with shared parts, edited and applied, leaves the design graph shared,
// and a face that a client holds on a design object moves to that object's successor. The faces show
// the design model throughout: what the client changes there meanwhile gives way to the applied copy.
TEST_F(OutsideStyles, ARunTimeCopyOfASharedGraphAppliesBackShared) {
    ComPtr<IDispatch> model = AsObject(Get(control(), "Model"));
    ComPtr<IDispatch> shared = Create("RkTest.Item");
    Put(shared.Get(), "Value", 4L);
    PutRef(model.Get(), "Child", Variant(shared.Get()));
    ComPtr<IDispatch> child = AsObject(Get(model.Get(), "Child"));
    PutRef(model.Get(), "Second", Variant(child.Get()));
    Call(control(), "EditRuntimeCopy", {6L});
    Put(child.Get(), "Value", 8L);
    EXPECT_EQ(Get(AsObject(Get(model.Get(), "Second")).Get(), "Value").Long(), 8) << "the design child";
    Call(control(), "ApplyRuntimeCopy");
    Call(control(), "DropRuntime");
    EXPECT_EQ(Get(control(), "Value").Long(), 6);
    ComPtr<IDispatch> child2 = AsObject(Get(model.Get(), "Child")), second2 = AsObject(Get(model.Get(), "Second"));
    EXPECT_EQ(child2.Get(), second2.Get());
    EXPECT_EQ(child2.Get(), child.Get()) << "the held face wraps the new design child";
    EXPECT_EQ(Get(child2.Get(), "Value").Long(), 4) << "as the run-time copy had it";
    Put(child.Get(), "Value", 9L);
    EXPECT_EQ(Get(second2.Get(), "Value").Long(), 9);
    EXPECT_EQ(Get(shared.Get(), "Value").Long(), 8) << "the object that left the model is the client's";
}

// Numbers shown as text take the user's decimal separator, read once on each thread.
TEST(OutsideDecimalSeparator, DisplayTextTakesTheSeparatorOfTheThreadsFirstUse) {
    char old[8] = {};
    GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, old, sizeof old);
    struct Seen {
        std::string real, currency, text, afterChange;
    };
    const auto describe = [](Seen* seen, const char* change) {
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        {
            ComPtr<IDispatch> item = Create("RkTest.Item");
            seen->real = Call(item.Get(), "Describe", {2.5, Variant(12.0)}).Text();
            Variant currency;
            currency.Get()->vt = VT_CY;
            currency.Get()->cyVal.int64 = 123456;
            seen->currency = Call(item.Get(), "Describe", {currency}).Text();
            seen->text = Call(item.Get(), "Describe", {"1.5.2"}).Text();
            SetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, change);
            seen->afterChange = Call(item.Get(), "Describe", {0.5}).Text();
        }
        CoUninitialize();
    };
    Seen comma, point;
    SetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, ",");
    std::thread(describe, &comma, ".").join();
    std::thread(describe, &point, ",").join();
    SetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, old);
    EXPECT_EQ(comma.real, "2,5|12");
    EXPECT_EQ(comma.currency, "12,3456|missing");
    EXPECT_EQ(comma.text, "1.5.2|missing") << "a text is not a number";
    EXPECT_EQ(comma.afterChange, "0,5|missing") << "read once on the thread";
    EXPECT_EQ(point.real, "2.5|12");
    EXPECT_EQ(point.currency, "12.3456|missing");
    EXPECT_EQ(point.afterChange, "0.5|missing");
}

namespace {

using binding_bags::OldBag;
constexpr DISPID kDataUpdated = 278;

// The test module's GUI control with bindings loaded, and the stand-in data component's store.
class OutsideBindings : public ModuleTest {
  protected:
    void SetUp() override {
        store = Create("RkWvLib.RkStore.1");
        Call(store.Get(), "Clear");
        container.Embed("RkTest.GuiControl", false);
        // {5A1B6C70-0E1D-4C2A-9B3E-7D40A1C2E322}
        sink = new EventSink({0x5A1B6C70, 0x0E1D, 0x4C2A, {0x9B, 0x3E, 0x7D, 0x40, 0xA1, 0xC2, 0xE3, 0x22}});
        sink->Connect(container.Object());
    }
    void TearDown() override {
        sink->Disconnect();
        sink->Release();
        container.Close();
        PumpMessages();
        Call(store.Get(), "Clear");
        store.Reset();
    }
    void Load(PropertyBag* bag) {
        ComPtr<IPersistPropertyBag> persist = container.Query<IPersistPropertyBag>(IID_IPersistPropertyBag);
        ASSERT_EQ(S_OK, persist->Load(bag, nullptr));
        bag->Release();
        PumpMessages();
    }
    IDispatch* control() const { return container.Dispatch(); }
    ComPtr<IDispatch> Bindings() { return AsObject(Get(control(), "RkBindings")); }
    ComPtr<IDispatch> Binding(long index) { return AsObject(Call(Bindings().Get(), "Item", {index})); }
    long Connections(const char* url) { return Call(store.Get(), "Connections", {url}).Long(); }
    Variant Stored(const char* url) { return Get(store.Get(), "Value", {url}); }
    void Store(const char* url, Variant value) { Put(store.Get(), "Value", value, {url}); }
    // The positions that the data-updated events gave, in order.
    std::vector<long> DataUpdatedPositions() {
        std::vector<long> positions;
        for (const EventSink::Event& event : sink->events)
            if (event.dispid == kDataUpdated) positions.push_back(event.arguments[0].Long());
        return positions;
    }

    Container container;
    EventSink* sink = nullptr;
    ComPtr<IDispatch> store;
};

}  // namespace

// A binding removed from the list lets its location go; the next one takes its position in the
// events; one added by the client binds once it is given an object and connects both ways.
TEST_F(OutsideBindings, BindingsRemovedAndAddedByTheClientKeepTheirPlaces) {
    Load(OldBag({{"mem:one", "Color", 2}, {"mem:two", "BlinkInterval", 2}}));
    ASSERT_EQ(Connections("mem:one"), 1);
    ASSERT_EQ(Connections("mem:two"), 1);
    const long color = Get(control(), "PictureColor").Long();
    Call(Bindings().Get(), "Remove", {1L});
    PumpMessages();
    EXPECT_EQ(Get(Bindings().Get(), "Count").Long(), 1);
    EXPECT_EQ(Connections("mem:one"), 0) << "a removed binding lets its location go";
    Store("mem:one", 0x123456L);
    EXPECT_EQ(Get(control(), "PictureColor").Long(), color);
    sink->events.clear();
    Store("mem:two", 450L);
    EXPECT_EQ(Get(control(), "PictureBlink").Long(), 450);
    EXPECT_EQ(DataUpdatedPositions(), std::vector<long>{1}) << "the second binding is now the first";

    // A new binding: named after the first free number, appended, and unbound until it is given an object.
    const ComPtr<IDispatch> added = AsObject(Call(Bindings().Get(), "Add"));
    EXPECT_EQ(Get(added.Get(), "Name").Text(), "Binding-1");
    EXPECT_EQ(Get(Bindings().Get(), "Count").Long(), 2);
    EXPECT_EQ(Binding(2).Get(), added.Get());
    Put(added.Get(), "BindProperty", "Color");
    const CallResult unbound = Try(added.Get(), "ConnectTo", {"mem:three", 6L});
    EXPECT_EQ(unbound.scode, static_cast<SCODE>(0x800A017C));
    EXPECT_EQ(unbound.description, "The object specified is not bindable or is not part of the control.");
    Call(added.Get(), "SetBindObject", {Variant(Get(control(), "PictureFace").Object())});
    Put(added.Get(), "DataUpdatedEnabled", true);
    Call(added.Get(), "ConnectTo", {"mem:three", 6L});
    EXPECT_EQ(Connections("mem:three"), 1);
    sink->events.clear();
    Store("mem:three", 0x112233L);
    EXPECT_EQ(Get(control(), "PictureColor").Long(), 0x112233);
    ASSERT_FALSE(DataUpdatedPositions().empty());
    EXPECT_EQ(DataUpdatedPositions()[0], 2);
    Put(control(), "PictureColor", 0x445566L);
    EXPECT_EQ(Stored("mem:three").Long(), 0x445566);
}

// A change sent from the property is held back when a handler cancels it, and the location keeps
// its value; a change arriving that a handler cancels leaves the property as it was.
TEST_F(OutsideBindings, ACancelledChangeLeavesBothEndsAsTheyWere) {
    Load(OldBag({{"mem:both", "Color", 6}}));
    Put(control(), "PictureColor", 0x000010L);
    ASSERT_EQ(Stored("mem:both").Long(), 0x000010);
    sink->answer = [](DISPID dispid, DISPPARAMS* params) {
        if (dispid == kDataUpdated) *params->rgvarg[0].pboolVal = VARIANT_TRUE;
    };
    Put(control(), "PictureColor", 0x000020L);
    EXPECT_EQ(Get(control(), "PictureColor").Long(), 0x000020);
    EXPECT_EQ(Stored("mem:both").Long(), 0x000010) << "the location keeps its value";
    Store("mem:both", 0x000030L);
    EXPECT_EQ(Get(control(), "PictureColor").Long(), 0x000020) << "the property keeps its value";
    sink->answer = nullptr;
    Store("mem:both", 0x000040L);
    EXPECT_EQ(Get(control(), "PictureColor").Long(), 0x000040);
}

// A binding's settings are part of the design model: changing one marks the control modified. A
// run-time copy of the model copies its bindings, which leave the connection to the design ones.
TEST_F(OutsideBindings, BindingsAreDesignStateAndARunTimeCopyLeavesThemConnected) {
    Load(OldBag({{"mem:color", "Color", 2}}));
    ComPtr<IPersistPropertyBag> persist = container.Query<IPersistPropertyBag>(IID_IPersistPropertyBag);
    ComPtr<IPersistStreamInit> stream = container.Query<IPersistStreamInit>(IID_IPersistStreamInit);
    ASSERT_EQ(stream->IsDirty(), S_FALSE);
    Put(Binding(1).Get(), "URL", "mem:other");
    EXPECT_EQ(stream->IsDirty(), S_OK);
    Put(Binding(1).Get(), "URL", "mem:color");

    Call(control(), "EditRuntimeFill", {0x00FF00L});
    Store("mem:color", 0x0000AAL);
    EXPECT_EQ(Get(control(), "PictureColor").Long(), 0x0000AA);
    Call(control(), "DropRuntimeFill");
    PumpMessages();
    EXPECT_EQ(Connections("mem:color"), 1);
    Store("mem:color", 0x0000BBL);
    EXPECT_EQ(Get(control(), "PictureColor").Long(), 0x0000BB);
    const CallResult negative = TryPut(Binding(1).Get(), "TimerInterval", -1L);
    EXPECT_EQ(negative.scode, static_cast<SCODE>(0x800A0005));
    EXPECT_EQ(Get(Binding(1).Get(), "TimerInterval").Long(), 0);
    Put(Binding(1).Get(), "TimerInterval", 2147483647L);
    EXPECT_EQ(Get(Binding(1).Get(), "TimerInterval").Long(), 2147483647);
}

// A run-time copy edited as a page does and applied: the design model's bindings are copies of the
// copy's, and they carry values as the ones they replace did.
TEST_F(OutsideBindings, BindingsKeepCarryingValuesAfterARunTimeCopyIsApplied) {
    Load(OldBag({{"mem:kept", "Color", 6}}));
    ASSERT_EQ(Connections("mem:kept"), 1);
    Call(control(), "EditRuntimeFill", {0x00FF00L});
    Call(control(), "ApplyRuntimeFill");
    Call(control(), "DropRuntimeFill");
    PumpMessages();
    EXPECT_EQ(Get(control(), "FillColor").Long(), 0x00FF00);
    EXPECT_EQ(Get(Bindings().Get(), "Count").Long(), 1);
    EXPECT_EQ(Connections("mem:kept"), 1);
    Store("mem:kept", 0x000033L);
    EXPECT_EQ(Get(control(), "PictureColor").Long(), 0x000033);
    Put(control(), "PictureColor", 0x000044L);
    EXPECT_EQ(Stored("mem:kept").Long(), 0x000044);
}

// Each access mode by its bits: 2 receives, 4 sends (once on connecting when it does not receive);
// modes 4 and 5 ignore what arrives.
TEST_F(OutsideBindings, EachAccessModeCarriesValuesTheWaysItsBitsSay) {
    struct Case {
        long mode;
        bool receives, sends, sendsOnConnect;
    } cases[] = {{2, true, false, false}, {3, true, false, false}, {4, false, true, true},
                 {5, false, true, true},  {6, true, true, false},  {7, true, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        const std::string url = "mem:mode" + std::to_string(c.mode);
        Load(OldBag({{url.c_str(), "Color", c.mode}}));
        const long initial = Get(control(), "PictureColor").Long();
        const Variant sent = Stored(url.c_str());
        EXPECT_EQ(sent.Type() != VT_EMPTY && sent.Long() == initial, c.sendsOnConnect) << "on connecting";
        Store(url.c_str(), 0x111111L);
        EXPECT_EQ(Get(control(), "PictureColor").Long(), c.receives ? 0x111111 : initial);
        Put(control(), "PictureColor", 0x222222L);
        EXPECT_EQ(Stored(url.c_str()).Long() == 0x222222, c.sends);
    }
}

// A binding stored with the control's own model as its object binds the model and holds it no more
// than a binding made by the client does: the control and all its objects go when it is closed.
TEST_F(OutsideBindings, ABindingStoredWithTheModelAsItsObjectCarriesValuesAndLetsTheModelGo) {
    Load(OldBag({{"mem:frame", "FrameColor", 2, 0, true, binding_bags::kFrame, 0}}));
    ASSERT_EQ(Connections("mem:frame"), 1);
    Store("mem:frame", 0x0A0B0CL);
    EXPECT_EQ(Get(control(), "FrameColor").Long(), 0x0A0B0C);
}

// A style imported over a model whose bindings are connected replaces them: the locations are let go
// and data arriving there changes nothing.
TEST_F(OutsideBindings, AStyleImportedOverConnectedBindingsLetsThemGo) {
    const std::string path = TempPath("rktest_outside_bindings.rkx");
    {
        Container plain;
        plain.Embed("RkTest.GuiControl", false);
        PropertyBag* picture = OldBag({});  // a picture, no bindings
        ASSERT_EQ(S_OK, plain.Query<IPersistPropertyBag>(IID_IPersistPropertyBag)->Load(picture, nullptr));
        picture->Release();
        Put(plain.Dispatch(), "PictureColor", 0x000055L);
        ASSERT_EQ(Get(plain.Dispatch(), "PictureColor").Long(), 0x000055);
        Call(plain.Dispatch(), "ExportStyle", {path.c_str()});
        plain.Close();
    }
    Load(OldBag({{"mem:gone", "Color", 6}}));
    ASSERT_EQ(Connections("mem:gone"), 1);
    Call(control(), "ImportStyle", {path.c_str()});
    PumpMessages();
    EXPECT_EQ(Get(control(), "PictureColor").Long(), 0x000055);
    EXPECT_FALSE(Get(control(), "RkBindings").Object()) << "the style has no bindings";
    EXPECT_EQ(Connections("mem:gone"), 0);
    Store("mem:gone", 0x000077L);
    EXPECT_EQ(Get(control(), "PictureColor").Long(), 0x000055);
    Put(control(), "PictureColor", 0x000099L);
    EXPECT_EQ(Stored("mem:gone").Long(), 0x000077);
    DeleteFileA(path.c_str());
}

namespace {

// The acquisition control's signal page: its pulse list and buttons.
const CLSID kSignalPage = {0x70BFA217, 0xA772, 0x11D3, {0x82, 0x1A, 0x00, 0xC0, 0x4F, 0x6B, 0x8C, 0xEB}};
enum : int { kPulseList = 403, kPulseAdd = 366, kPulseUp = 297 };

std::vector<std::string> ItemNames(IDispatch* collection) {
    std::vector<std::string> names;
    const long count = Get(collection, "Count").Long();
    for (long i = 1; i <= count; ++i) names.push_back(Get(AsObject(Get(collection, "Item", {i})).Get(), "Name").Text());
    return names;
}

class OutsideArrayPages : public acquisition_test::AcquisitionTest {};

}  // namespace

// A list edited on a page through its editor (moved, inserted after the selection) and applied is
// what the control then keeps in a bag, a stream and a style file.
TEST_F(OutsideArrayPages, AListEditedOnAPageIsKeptInEveryForm) {
    Put(control(), "Interface", acquisition_test::kBoard);
    ComPtr<IDispatch> pulses = AsObject(Get(control(), "Pulses"));
    Call(pulses.Get(), "RemoveAll");
    for (const char* name : {"A", "B", "C"}) Put(AsObject(Call(pulses.Get(), "Add")).Get(), "Name", name);
    {
        PageHost page(kSignalPage, {container.Object()});
        SendMessageA(page.Item(kPulseList), LB_SETCURSEL, 1, 0);
        SendMessageA(page.Window(), WM_COMMAND, MAKEWPARAM(kPulseList, LBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(page.Item(kPulseList)));
        page.Click(kPulseUp);   // B A C, B selected
        page.Click(kPulseAdd);  // a new pulse after B
        ASSERT_EQ(page.Apply(), S_OK);
    }
    const std::vector<std::string> names = ItemNames(AsObject(Get(control(), "Pulses")).Get());
    ASSERT_EQ(names.size(), 4u);
    EXPECT_EQ(names[0], "B");
    EXPECT_EQ(names[2], "A");
    EXPECT_EQ(names[3], "C");

    auto* bag = new PropertyBag();
    ComPtr<IStream> stream;
    CreateStreamOnHGlobal(nullptr, TRUE, stream.Put());
    const std::string style = TempPath("rktest_outside_pulses.rkx");
    ASSERT_EQ(S_OK, container.Query<IPersistPropertyBag>(IID_IPersistPropertyBag)->Save(bag, TRUE, TRUE));
    ASSERT_EQ(S_OK, container.Query<IPersistStreamInit>(IID_IPersistStreamInit)->Save(stream.Get(), TRUE));
    Call(control(), "ExportStyle", {style.c_str()});
    for (const char* form : {"bag", "stream", "style file"}) {
        SCOPED_TRACE(form);
        Recreate();
        if (form[0] == 'b') {
            EXPECT_EQ(S_OK, container.Query<IPersistPropertyBag>(IID_IPersistPropertyBag)->Load(bag, nullptr));
        } else if (form[1] == 't') {
            const LARGE_INTEGER start{};
            stream->Seek(start, STREAM_SEEK_SET, nullptr);
            EXPECT_EQ(S_OK, container.Query<IPersistStreamInit>(IID_IPersistStreamInit)->Load(stream.Get()));
        } else {
            Call(control(), "ImportStyle", {style.c_str()});
        }
        EXPECT_EQ(ItemNames(AsObject(Get(control(), "Pulses")).Get()), names);
    }
    bag->Release();
    DeleteFileA(style.c_str());
}

// Stored data names the editor of each list by its class: an editor made for another kind of list is
// refused like any class that does not fit, and the control starts from its defaults.
TEST_F(OutsideArrayPages, AStoredEditorOfAnotherListIsRefused) {
    Put(control(), "Interface", acquisition_test::kBoard);
    ComPtr<IDispatch> pulses = AsObject(Get(control(), "Pulses"));
    Call(pulses.Get(), "RemoveAll");
    Put(AsObject(Call(pulses.Get(), "Add")).Get(), "Name", "A");
    auto* bag = new PropertyBag();
    ASSERT_EQ(S_OK, container.Query<IPersistPropertyBag>(IID_IPersistPropertyBag)->Save(bag, TRUE, TRUE));
    std::wstring editor;
    for (auto& [name, value] : bag->Values())
        if (name.rfind(L"ClassName_", 0) == 0 && value.Text() == "CRkTavoPulseArrayEditor") editor = name;
    ASSERT_FALSE(editor.empty());
    bag->Values()[editor] = Variant("CRkTavoSignalArrayEditor");
    Recreate();
    EXPECT_EQ(STG_E_READFAULT, container.Query<IPersistPropertyBag>(IID_IPersistPropertyBag)->Load(bag, nullptr));
    pulses = AsObject(Get(control(), "Pulses"));
    EXPECT_EQ(Get(pulses.Get(), "Count").Long(), 0) << "the default model";
    ComPtr<IDispatch> added = AsObject(Call(pulses.Get(), "Add"));
    Put(added.Get(), "Name", "B");
    EXPECT_EQ(Get(added.Get(), "Name").Text(), "B");
    EXPECT_EQ(Get(AsObject(Get(control(), "Signals")).Get(), "Count").Long(), 0);
    bag->Release();
}

// A page that edits two controls applies the edited list to both; each control's list is then its
// own, and adding to it goes through that control's editor into that control.
TEST_F(OutsideArrayPages, APageAppliedToTwoControlsGivesEachItsOwnList) {
    Put(control(), "Interface", acquisition_test::kBoard);
    Call(AsObject(Get(control(), "Pulses")).Get(), "RemoveAll");
    Container second;
    second.Embed(acquisition_test::kProgId);
    Put(second.Dispatch(), "Interface", acquisition_test::kBoard);
    Call(AsObject(Get(second.Dispatch(), "Pulses")).Get(), "RemoveAll");
    {
        PageHost page(kSignalPage, {container.Object(), second.Object()});
        page.Click(kPulseAdd);
        page.Click(kPulseAdd);
        ASSERT_EQ(page.Apply(), S_OK);
    }
    const std::vector<std::string> names = ItemNames(AsObject(Get(control(), "Pulses")).Get());
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(ItemNames(AsObject(Get(second.Dispatch(), "Pulses")).Get()), names);
    ComPtr<IDispatch> added = AsObject(Call(AsObject(Get(second.Dispatch(), "Pulses")).Get(), "Add"));
    Put(added.Get(), "Name", "Only here");
    EXPECT_EQ(Get(AsObject(Get(second.Dispatch(), "Pulses")).Get(), "Count").Long(), 3);
    EXPECT_EQ(ItemNames(AsObject(Get(control(), "Pulses")).Get()), names);
    Put(AsObject(Call(AsObject(Get(control(), "Pulses")).Get(), "Item", {1L})).Get(), "Name", "First here");
    EXPECT_EQ(ItemNames(AsObject(Get(second.Dispatch(), "Pulses")).Get())[0], names[0]);
    added.Reset();
    second.Close();
}
