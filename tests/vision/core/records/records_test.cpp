// Records of the vision library inside the module: layouts with arrays within arrays, handles in place
// and by pointer, owned sub-records and records at odd addresses; the custom data's flat block; the
// range collection; the regions' descriptors and colours. Linked with the module's own objects.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <vector>

#include "framework/persistence/persist_context.h"
#include "tests/support/property_bag.h"
#include "vision/core/binding/vision_library.h"
#include "vision/core/parameters/parameters.h"
#include "vision/core/records/record_layout.h"
#include "vision/core/regions/regions.h"

namespace {

#pragma pack(push, 1)
// Packed to one byte, so that the handles lie at odd addresses.
struct Inner {
    // This single byte is what pushes the handle behind it to offset 1.
    char tag;
    TavoHandle values;  // 4-byte floats
};
// Brings together the three ways a record can hold further data: a handle in place whose elements
// have handles of their own, a pointer to a handle, and a pointer to a whole sub-record.
struct Outer {
    char tag;
    TavoHandle inners;  // Inner records, each with its own array
    TavoHandle* extra;  // by pointer
    Inner* owned;       // an owned sub-record
};
#pragma pack(pop)

// A layout gives the record's size and then its handle fields, each by offset and element size. In
// the outer layout, inners also names the layout of its elements, so that copying and disposal can
// go one level down; extra is marked as held by pointer; and owned stands in the separate list of
// sub-records.
const RecordLayout kInnerLayout{sizeof(Inner), {{offsetof(Inner, values), sizeof(float)}}};
const RecordLayout kOuterLayout{
    sizeof(Outer),
    {{offsetof(Outer, inners), sizeof(Inner), &kInnerLayout}, {offsetof(Outer, extra), sizeof(double), nullptr, true}},
    nullptr,
    {{offsetof(Outer, owned), &kInnerLayout}}};

// Copies the bytes out, because the field may lie at an address where a TavoHandle must not be
// read directly. The result is a copy of the handle, not of its array: after a resize it has to be
// written back into the record.
TavoHandle HandleAt(const void* record, size_t offset) {
    TavoHandle handle;
    std::memcpy(&handle, static_cast<const char*>(record) + offset, sizeof handle);
    return handle;
}

// Returns null if the library sets no pointer.
void* Data(const TavoHandle& handle) {
    void* data = nullptr;
    tavoPrivHandleGetData(&handle, &data);
    return data;
}

// Returns 0 if the library sets no count.
int32_t Count(const TavoHandle& handle) {
    int32_t count = 0;
    tavoPrivHandleGetCount(&handle, &count);
    return count;
}

// Fills inner record `inner` with `count` values from `first`.
void FillInner(void* inner, int count, float first) {
    // The resize works on a local copy of the handle, and the last line stores that copy in the
    // record. Without that step the record would keep the handle from before the resize. A failed
    // assertion leaves this function only, not the calling test.
    TavoHandle values = HandleAt(inner, offsetof(Inner, values));
    ASSERT_EQ(tavoPrivHandleResize(&values, sizeof(float), count), 0);
    for (int i = 0; i < count; ++i) {
        const float value = first + static_cast<float>(i);
        std::memcpy(static_cast<char*>(Data(values)) + i * sizeof(float), &value, sizeof value);
    }
    std::memcpy(static_cast<char*>(inner) + offsetof(Inner, values), &values, sizeof values);
}

std::vector<float> InnerValues(const void* inner) {
    const TavoHandle values = HandleAt(inner, offsetof(Inner, values));
    std::vector<float> result(static_cast<size_t>(Count(values)));
    // An empty array may have no data pointer, so nothing is copied from it.
    if (!result.empty()) std::memcpy(result.data(), Data(values), result.size() * sizeof(float));
    return result;
}

}  // namespace

TEST(RecordLayouts, DeepCopiesShareNoArrayAndFreeEverything) {
    // The number of live library blocks must be the same at the end, which shows that both records
    // gave back everything they took.
    const int32_t before = tavoPrivGetLiveBlockCount();
    // The records themselves at odd addresses inside a byte buffer.
    std::vector<char> storage(2 * sizeof(Outer) + 3);
    // The source starts at byte 1 and the copy at 2 + sizeof(Outer), with one byte free between
    // them and one behind the copy. Stray writes next to a record therefore stay inside the
    // buffer.
    void* source = storage.data() + 1;
    void* copy = storage.data() + 2 + sizeof(Outer);
    // Both records must be initialised before use: Init provides the handle behind extra and the
    // sub-record behind owned, which are filled below without being created here.
    kOuterLayout.Init(source);
    kOuterLayout.Init(copy);

    TavoHandle inners = HandleAt(source, offsetof(Outer, inners));
    ASSERT_EQ(tavoPrivHandleResize(&inners, sizeof(Inner), 3), 0);
    std::memcpy(static_cast<char*>(source) + offsetof(Outer, inners), &inners, sizeof inners);
    for (int i = 0; i < 3; ++i) {
        void* inner = static_cast<char*>(Data(inners)) + i * sizeof(Inner);
        // The elements gained by the resize are raw records until Init has run on them; FillInner
        // then resizes their handles.
        kInnerLayout.Init(inner);
        // Lengths and values differ per element: 0, then 10 11, then 20 21 22. A mixed-up or
        // shared array would show.
        FillInner(inner, i + 1, 10.0f * static_cast<float>(i));
    }
    // A bytewise copy that owns nothing. Its pointers lead to the source's own handle and
    // sub-record, so the two fills below change the source.
    Outer header;
    std::memcpy(&header, source, sizeof header);
    ASSERT_NE(header.extra, nullptr);
    ASSERT_EQ(tavoPrivHandleResize(header.extra, sizeof(double), 2), 0);
    FillInner(header.owned, 2, 7.0f);

    kOuterLayout.Copy(copy, source);
    kOuterLayout.Dispose(source);  // the copy must not see this
    Outer copied;
    std::memcpy(&copied, copy, sizeof copied);
    // After Dispose the pointers in header are good for comparing addresses only and must not be
    // followed.
    EXPECT_NE(copied.extra, header.extra);
    EXPECT_EQ(Count(*copied.extra), 2);
    EXPECT_NE(copied.owned, header.owned);
    EXPECT_EQ(InnerValues(copied.owned), (std::vector<float>{7, 8}));
    const TavoHandle copiedInners = HandleAt(copy, offsetof(Outer, inners));
    ASSERT_EQ(Count(copiedInners), 3);
    for (int i = 0; i < 3; ++i) {
        std::vector<float> expected;
        for (int k = 0; k <= i; ++k) expected.push_back(10.0f * static_cast<float>(i) + static_cast<float>(k));
        EXPECT_EQ(InnerValues(static_cast<char*>(Data(copiedInners)) + i * sizeof(Inner)), expected) << i;
    }
    kOuterLayout.Dispose(copy);
    EXPECT_EQ(tavoPrivGetLiveBlockCount(), before);
    EXPECT_EQ(tavoGetLastError(), 0);
}

TEST(CustomData, TheFlatBlockHasItsFixedLayout) {
    CRkRef<CRkTavoData> data = CRkRef<CRkTavoData>::Adopt(CreateObject<CRkTavoData>());
    data->SetText("abc");
    float numbers[] = {1.5f};
    SAFEARRAY* array = SafeArrayCreateVector(VT_R4, 0, 1);
    void* elements = nullptr;
    SafeArrayAccessData(array, &elements);
    std::memcpy(elements, numbers, sizeof numbers);
    SafeArrayUnaccessData(array);
    VARIANT value;
    VariantInit(&value);
    value.vt = VT_ARRAY | VT_R4;
    // From here the variant owns the array, and VariantClear frees both.
    value.parray = array;
    data->SetNumeric(&value);
    // Cleared before Flatten is called, so the object must have taken its own copy of the numbers.
    VariantClear(&value);
    uint32_t size = 0;
    std::unique_ptr<unsigned char[]> block(data->Flatten(&size));
    const unsigned char expected[] = {0x00, 0x01, 0x07, 0x00, 3, 0,    0,    0, 'a', 'b', 'c', 1,
                                      0,    0,    0,    0x00, 0, 0xC0, 0x3F, 0, 0,   0,   0};
    // An empty object takes 16 bytes; three characters and one 4-byte float add 7.
    ASSERT_EQ(size, 23u);
    EXPECT_EQ(std::memcmp(block.get(), expected, 23), 0);
    // Without a place for the size no block is made.
    EXPECT_EQ(data->Flatten(nullptr), nullptr);

    CRkRef<CRkTavoData> loaded = CRkRef<CRkTavoData>::Adopt(CreateObject<CRkTavoData>());
    EXPECT_EQ(loaded->Unflatten(block.get(), size), 0);
    EXPECT_EQ(loaded->GetText(), "abc");
    EXPECT_FALSE(loaded->HasTextOnly());
    // Damaged and newer blocks.
    EXPECT_EQ(loaded->Unflatten(block.get(), 7), static_cast<int32_t>(0xBFF605C7));
    EXPECT_EQ(loaded->GetText(), "");
    std::vector<unsigned char> newer(block.get(), block.get() + size);
    newer[0] = 0x01;  // tag 0x00070101
    EXPECT_EQ(loaded->Unflatten(newer.data(), size), static_cast<int32_t>(0xBFF605B3));
    std::vector<unsigned char> shortBytes(block.get(), block.get() + size);
    // The last count takes the final 4 of the 23 bytes, so byte 19 is its lowest.
    shortBytes[19] = 9;  // B = 9 bytes, none there
    EXPECT_EQ(loaded->Unflatten(shortBytes.data(), size), static_cast<int32_t>(0xBFF605C7));
    EXPECT_EQ(loaded->GetText(), "abc");  // text and numbers stay
    VARIANT numbersBack = loaded->GetNumeric();
    EXPECT_EQ(numbersBack.vt, VT_ARRAY | VT_R4);
    VariantClear(&numbersBack);
    std::vector<unsigned char> tagZero(block.get(), block.get() + size);
    // Bytes 0 and 3 are zero already, so the whole tag is now 0, which is accepted as well.
    tagZero[1] = tagZero[2] = 0;
    EXPECT_EQ(loaded->Unflatten(tagZero.data(), size), 0);
    // A new object flattens to the tag and three zero counts.
    CRkRef<CRkTavoData> empty = CRkRef<CRkTavoData>::Adopt(CreateObject<CRkTavoData>());
    std::unique_ptr<unsigned char[]> emptyBlock(empty->Flatten(&size));
    EXPECT_EQ(size, 16u);
    EXPECT_TRUE(empty->HasTextOnly());
}

TEST(Ranges, ItemsViewTheirElementsThroughInitializeAddAndRemove) {
    CRkRef<CRkTavoRanges> ranges =
        CRkRef<CRkTavoRanges>::Adopt(static_cast<CRkTavoRanges*>(CRkObjectArray::CreateObjectArray(
            RuntimeClassOf<CRkTavoRanges>(), RuntimeClassOf<CRkTavoObjectsEditor>(), nullptr, nullptr)));
    // Wraps the floats in a VARIANT that owns its array; the caller has to clear it.
    auto floats = [](std::vector<float> values) {
        SAFEARRAY* array = SafeArrayCreateVector(VT_R4, 0, static_cast<ULONG>(values.size()));
        void* data = nullptr;
        SafeArrayAccessData(array, &data);
        if (!values.empty()) std::memcpy(data, values.data(), values.size() * sizeof(float));
        SafeArrayUnaccessData(array);
        VARIANT v;
        VariantInit(&v);
        v.vt = VT_ARRAY | VT_R4;
        v.parray = array;
        return v;
    };
    // Three minimums but two maximums: the shorter array decides, which leaves the ranges 1 to 10
    // and 2 to 20.
    VARIANT low = floats({1, 2, 3}), high = floats({10, 20});
    ranges->Initialize(&low, &high);
    ASSERT_EQ(ranges->GetCount(), 2);
    EXPECT_EQ(ranges->ItemAt(1)->Data().maximum, 20);
    CRkTavoRange* second = ranges->ItemAt(1);
    // A reference of the test's own, so that the item outlives the removal, the move and the
    // collection.
    second->AddRef();
    // Returns the first of the two new items, at index 2.
    CRkObject* added = ranges->AddItems(2);
    EXPECT_EQ(added, ranges->GetAt(2));
    EXPECT_EQ(ranges->ItemAt(3)->Data().minimum, 0);
    EXPECT_EQ(second->Data().minimum, 2);  // re-pointed at the moved storage
    ranges->RemoveAtIndex(0);
    EXPECT_EQ(ranges->GetCount(), 3);
    // The same object has moved up from index 1 and still shows its own range, 2 to 20.
    EXPECT_EQ(second, ranges->GetAt(0));
    EXPECT_EQ(second->Data().maximum, 20);
    // Detach takes the reference out of the smart pointer, so that it is released once here and
    // not again at the end of the scope.
    ranges.Detach()->Release();
    EXPECT_EQ(second->GetData(), nullptr);  // cut loose with its collection
    second->Release();
    VariantClear(&low);
    VariantClear(&high);
}

TEST(RegionDescriptors, OtherComponentsTakeOneThroughIRkTavoGetROI) {
    const int32_t before = tavoPrivGetLiveBlockCount();
    // Reference counted: it ends with the Release near the end of the test, not with delete.
    auto* face = new COleRkTavoRegions();
    CRkTavoRegions& regions = face->Regions();
    for (int i = 0; i < 2; ++i) {
        CRkRef<CRkTavoRectangle> shape = CRkRef<CRkTavoRectangle>::Adopt(CreateObject<CRkTavoRectangle>());
        shape->Initialize(1, 2, 3, 4);
        // The shape's reference goes at the end of each round, so the region cannot rely on the
        // test keeping the shape alive.
        regions.AddNewRegion()->SetContourFromShape(shape.Get());
    }
    regions.GetAt(1)->m_active = FALSE;
    IRkTavoGetROI* source = nullptr;
    // Asks through the dispatch interface, the way a component that knows nothing of the class
    // would.
    ASSERT_EQ(face->GetIDispatch(false)->QueryInterface(IidOfIRkTavoGetROI(), reinterpret_cast<void**>(&source)), S_OK);
    TavoROI* roi = nullptr;
    EXPECT_EQ(source->GetROI(&roi), S_OK);
    ASSERT_NE(roi, nullptr);
    EXPECT_EQ(tavoPrivGetROIContourCount(roi), 1);  // the inactive region is left out
    int32_t left = 0, top = 0, width = 0, height = 0;
    tavoPrivGetROIBoundingRect(roi, &left, &top, &width, &height);
    EXPECT_EQ(left, 1);
    EXPECT_EQ(height, 4);
    // The descriptor belongs to the caller, who must free it, or the block count at the end would
    // not match.
    tavoPrivFreeObject(roi);
    EXPECT_EQ(source->GetROI(nullptr), E_POINTER);
    source->Release();
    face->GetIDispatch(false)->Release();
    EXPECT_EQ(tavoPrivGetLiveBlockCount(), before);
}

TEST(RegionColours, ThePenColourInTheColourListIsCopiedAndPersisted) {
    CRkRef<CRkTavoRegions> regions = CRkRef<CRkTavoRegions>::Adopt(CreateObject<CRkTavoRegions>());
    regions->m_defaultRegionColor = 0x0080FF;
    CRkTavoRegion* region = regions->AddNewRegion();
    region->SetPenColor(0x00FF00);  // the contour only: colour 0 keeps the appended colour
    CRkObject* copy = nullptr;
    {
        CCopyContext context;
        CopyObjectRef<CRkObject>(regions.Get(), &copy, regions.Get(), &context);
    }
    CRkTavoRegion* copied = static_cast<CRkTavoRegions*>(copy)->GetAt(0);
    unsigned long color = 0;
    copied->GetColor(&color, 0);
    EXPECT_EQ(color, 0x0080FFu);

    // Saved and loaded into a new region (whose colour 0 starts white).
    auto* bag = new test::PropertyBag();
    CRkRef<CRkTavoRegion> loaded = CRkRef<CRkTavoRegion>::Adopt(CreateObject<CRkTavoRegion>());
    // The order matters: the copied region is saved into the bag first, then the new region loads
    // from it. The exchange's last argument is true for loading.
    for (CRkTavoRegion* target : {copied, loaded.Get()}) {
        CPropbagPropExchange exchange(bag, nullptr, target == loaded.Get());
        exchange.SetVersion(0x10001);
        CPersistContext context(&exchange);
        target->Exchange(&exchange, &context);
    }
    loaded->GetColor(&color, 0);
    EXPECT_EQ(color, 0x0080FFu);
    EXPECT_TRUE(bag->Has(L"C[0]_0"));
    bag->Release();
    copy->Release();
}
