// What the analysis objects share: items over one library record with sub-objects that view parts of
// it, faces whose properties are a table of the record's fields, collections whose faces keep the
// older indexed properties, and the few conversions of their methods.
//
//   Property(1, "Area", &Field<Face>::Long<&Priv_QuantifyReport::area>, &Field<Face>::SetLong<...>)
// (Field is the records' own, in record_fields.h.)
//   ReadOnly(2, "Area", &Indexed<ReportFace, Item>::Long<&Priv_QuantifyReport::area>, "Index")
#pragma once

#include <cstddef>
#include <cstring>
#include <functional>
#include <vector>

#include "framework/automation/collection.h"
#include "framework/errors/errors.h"
#include "framework/persistence/data_buffer.h"
#include "hvvision/analysis.h"
#include "vision/core/binding/vision_library.h"
#include "vision/core/control/method_frame.h"
#include "vision/core/errors/vision_errors.h"
#include "vision/core/parameters/parameters.h"
#include "vision/core/records/record_array.h"
#include "vision/core/records/record_collection_face.h"
#include "vision/core/records/record_fields.h"

// An item over a record of type Priv whose sub-objects (ranges, rectangles, points) view parts of it.
template <class Priv>
class CRkTavoRecordItem : public CRkTavoObject<Priv, CRkObject> {
  public:
    ~CRkTavoRecordItem() override {
        DetachSubObjects();
        for (Sub& sub : m_subs) sub.model->Release();
    }
    void AttachSubObjects() override {
        if (m_subs.empty()) return;
        char* record = reinterpret_cast<char*>(&this->Data());  // "Can't access item" without a record
        for (Sub& sub : m_subs) sub.attach(sub.model, record + sub.offset);
    }
    void DetachSubObjects() override {
        for (Sub& sub : m_subs) sub.detach(sub.model);
    }

  protected:
    // A sub-object of class Model viewing the record's part at `offset`, attached at once.
    template <class S>
    S* AddSubObject(size_t offset) {
        S* model = CreateObject<S>();
        m_subs.push_back({model, offset,
                          [](CRkObject* m, char* part) {
                              static_cast<S*>(m)->AttachData(reinterpret_cast<typename S::Record*>(part));
                          },
                          [](CRkObject* m) { static_cast<S*>(m)->Detach(); }});
        m_subs.back().attach(model, reinterpret_cast<char*>(&this->Data()) + offset);
        return model;
    }

  private:
    struct Sub {
        CRkObject* model;
        size_t offset;
        void (*attach)(CRkObject*, char*);
        void (*detach)(CRkObject*);
    };
    std::vector<Sub> m_subs;
};

// The face of an item model: its record, "Can't access item" when it has none.
template <class M>
class COleRkTavoRecordFace : public COleDisp {
  public:
    using ItemModel = M;
    using Record = typename M::Record;
    M& Item() { return *static_cast<M*>(GetObject(TRUE)); }
    Record& Data() { return Item().Data(); }
};

// The item of a collection by its 1-based index: "Invalid index" outside 1..Count.
CRkObject* ItemAtIndex(COleCollection& collection, long index);

// The older indexed properties of a report face: a field of item Index's record, read only.
template <class Face, class Item>
struct Indexed {
    using Record = typename Item::Record;
    static Record& RecordAt(Face& face, long index) { return static_cast<Item*>(ItemAtIndex(face, index))->Data(); }
    template <auto F>
    static long Long(Face& face, long index) {
        return static_cast<long>(RecordAt(face, index).*F);
    }
    template <auto F>
    static float Float(Face& face, long index) {
        return static_cast<float>(RecordAt(face, index).*F);
    }
};

// Sets a report array to exactly one record (the records after the first disposed, a missing first
// one made at defaults) and gives its address.
void* SingleRecord(TavoHandle* handle, const RecordLayout& layout);

// A VARIANT array of `count` elements of the type copied from a library array's first elements
// (VT_ERROR, missing, when count is 0).
VARIANT ArrayVariant(const TavoHandle* handle, VARTYPE type, long count);
// The same from plain values.
template <class T>
VARIANT ValuesVariant(const std::vector<T>& values, VARTYPE type) {
    CDataBuffer buffer;
    if (!values.empty()) {
        buffer.Create(type, static_cast<long>(values.size()));
        void* data = buffer.AccessData();
        std::memcpy(data, values.data(), values.size() * sizeof(T));
        buffer.UnaccessData();
    }
    return buffer.Detach();
}
// Element count of a library array (0 for null).
int32_t CountOf(const TavoHandle* handle);
template <class T>
T* ElementsOf(const TavoHandle* handle) {
    void* data = nullptr;
    if (handle) tavoPrivHandleGetData(handle, &data);
    return static_cast<T*>(data);
}

// A region descriptor built for one call (null for none), freed at the end of its scope.
struct CallRegions {
    TavoROI* roi = nullptr;
    explicit CallRegions(Optional regions);
    ~CallRegions();
    CallRegions(const CallRegions&) = delete;
    CallRegions& operator=(const CallRegions&) = delete;
};

// The status of a library call that returned `succeeded`: 0, or the library's error read (and cleared)
// at once, before the accesses around the call close (closing one reads the library's last error).
inline long CallStatus(long succeeded) { return succeeded ? 0 : GetLastVisionError(); }

// One library call on a report's array inside the report's write access (a temporary array at the
// layout when there is no report): the call's status, taken before the access closes.
template <class Call>
long WithArray(CRkTavoRecordArray* report, Call&& call, const RecordLayout* layout = nullptr) {
    ArrayDataAccess access(report, layout);
    return CallStatus(call(access.Get()));
}

// "The ... object you supplied does not contain any data." naming the object's class.
[[noreturn]] void RaiseNoData(const char* progId);

// "Value not in enumeration."
void RaiseNotInEnumeration();

// Records that hold library arrays or whose defaults are not zero.
template <>
const RecordLayout& LayoutOf<Priv_LineProfileReport>();
template <>
const RecordLayout& LayoutOf<Priv_HistogramReport>();
template <>
const RecordLayout& LayoutOf<Priv_HistogramOptions>();
template <>
const RecordLayout& LayoutOf<Priv_CurveReportItem>();
template <>
const RecordLayout& LayoutOf<Priv_ColorInformation>();
template <>
const RecordLayout& LayoutOf<Priv_BCGOptions>();
template <>
const RecordLayout& LayoutOf<Priv_LocalThresholdOptions>();

// A GUID from its registry form "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}", at compile time.
constexpr GUID GuidOf(const char (&text)[39]) {
    auto hex = [&](int at, int digits) {
        unsigned long long value = 0;
        for (int i = 0; i < digits; ++i) {
            const char c = text[at + i];
            value = value * 16 + static_cast<unsigned>(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
        }
        return value;
    };
    GUID guid{static_cast<unsigned long>(hex(1, 8)),
              static_cast<unsigned short>(hex(10, 4)),
              static_cast<unsigned short>(hex(15, 4)),
              {}};
    const int bytes[8] = {20, 22, 25, 27, 29, 31, 33, 35};
    for (int i = 0; i < 8; ++i) guid.Data4[i] = static_cast<unsigned char>(hex(bytes[i], 2));
    return guid;
}

// The face of an item model, with the FindOrCreate that its collection hands out.
template <class Face, class M>
class COleRkTavoItemFace : public COleRkTavoRecordFace<M> {
  public:
    static IDispatch* FindOrCreate(CRkModelHost* control, CRkObject* model, CRkObject* extra) {
        return COleDisp::FindOrCreate(control, model, RuntimeClassOf<Face>(), RuntimeClassOf<M>(), extra);
    }
};

// The face of a collection model over items with faces ItemFace; creatable, starting empty.
template <class Face, class M, class ItemFace>
class COleRkTavoReportFace : public COleRkTavoObjects {
  public:
    COleRkTavoReportFace() {
        SetObject(NewRecordCollection<M>());
        SetWrapper(&ItemFace::FindOrCreate);
    }
    M& Report() { return ModelOf<M>(*this); }
    long GetCount() { return Report().GetCount(); }
    static IDispatch* FindOrCreate(CRkModelHost* control, CRkObjectArray* array, CRkObject* extra) {
        return COleCollection::FindOrCreate(control, array, RuntimeClassOf<Face>(), RuntimeClassOf<M>(),
                                            &ItemFace::FindOrCreate, extra);
    }
};

// A sub-object's face property: the face of the item's sub-object, found or made.
template <class Face, class SubFace, auto Getter>
IDispatch* SubObject(Face& face) {
    return SubFace::FindOrCreate(nullptr, (face.Item().*Getter)(), nullptr);
}
