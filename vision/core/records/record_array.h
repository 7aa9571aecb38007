// Collections over a library array of records: the library resizes and fills the array, and item i
// of the collection is an object that views record i in place. After every change of the array the
// items are made, dropped and re-pointed to match it (SyncItems).
#pragma once

#include "framework/objects/object_array.h"
#include "vision/core/records/record_object.h"

// The model base of every vision collection: the framework's Remove and RemoveAll reach it through
// CRkTavoObjectsEditor.
class CRkTavoObjectArray : public CRkObjectArray {
    RK_DECLARE_CLASS(CRkTavoObjectArray)
  public:
    using CRkObjectArray::CRkObjectArray;
    virtual void RemoveAtIndex(long index) = 0;
    virtual void RemoveAllItems() = 0;
    // Appends `count` records at defaults; the item of the first, without a reference.
    virtual CRkObject* AddItems(long count) = 0;
};

class CRkTavoObjectsEditor : public CRkArrayEditor {
    RK_DECLARE_CLASS(CRkTavoObjectsEditor)
  public:
    void RemoveAll(CRkObjectArray* array) override;
    BOOL Remove(CRkObjectArray* array, long index) override;
    const CRuntimeClass* GetArrayClass() const override { return RuntimeClassOf<CRkTavoObjectArray>(); }
};

// The body of every record collection, over the layout of its records.
class CRkTavoRecordArray : public CRkTavoObjectArray {
    RK_DECLARE_CLASS(CRkTavoRecordArray)
  public:
    CRkTavoRecordArray(const CRuntimeClass* itemClass = RuntimeClassOf<CRkObject>(),
                       const RecordLayout* layout = nullptr);
    ~CRkTavoRecordArray() override;

    void RemoveAtIndex(long index) override;
    void RemoveAllItems() override;
    CRkObject* AddItems(long count) override;

    // Views another array (null: detached); gives the collection an own empty array again; copies
    // the records of another array deeply.
    void AttachData(TavoHandle* handle);
    void CreateData();
    void CopyData(const TavoHandle* source);
    virtual void BeginWrite() { m_writing = true; }
    virtual void EndWrite() {
        SyncItems();
        m_writing = false;
    }
    TavoHandle* GetData() const { return m_handle; }
    long RecordCount() const;
    void* RecordAt(long index) const;  // in the array's current storage
    const RecordLayout& Layout() const { return *m_layout; }

    void SyncItems();
    void DropItems();
    void RepointItems();

  protected:
    void SetLayout(const RecordLayout* layout) { m_layout = layout; }

  private:
    void FreeOwn();
    void CutLooseAt(long index);
    void Resize(long count);

    const RecordLayout* m_layout;
    bool m_own = true;
    TavoHandle* m_handle;
    bool m_writing = false;
};

// The base of the collections that analysis methods fill.
class CRkTavoVisionObjectArray : public CRkTavoRecordArray {
    RK_DECLARE_CLASS(CRkTavoVisionObjectArray)
  public:
    using CRkTavoRecordArray::CRkTavoRecordArray;
};

// The array form of StructDataAccess: the collection's array between BeginWrite and EndWrite, or a
// temporary array freed at the end.
class ArrayDataAccess {
  public:
    explicit ArrayDataAccess(CRkTavoRecordArray* collection, const RecordLayout* layout = nullptr);
    ~ArrayDataAccess() noexcept(false);
    ArrayDataAccess(const ArrayDataAccess&) = delete;
    ArrayDataAccess& operator=(const ArrayDataAccess&) = delete;
    TavoHandle* Get() const { return m_handle; }

  private:
    CRkTavoRecordArray* m_collection;
    const RecordLayout* m_layout;
    TavoHandle* m_handle;
    int m_unwinding;
};

// A collection of items of class Item (a CRkTavoObject over its record type) on the model base Array.
template <class Item, class Array = CRkTavoRecordArray>
class CRkTavoObjects : public Array {
  public:
    using Record = typename Item::Record;
    CRkTavoObjects() : Array(RuntimeClassOf<Item>(), &LayoutOf<Record>()) {}
    Item* ItemAt(long index) const { return static_cast<Item*>(this->GetAt(index)); }
};

// A new collection of class Model with the editor of record collections, owned by nobody.
template <class Model>
Model* NewRecordCollection() {
    return static_cast<Model*>(CRkObjectArray::CreateObjectArray(
        RuntimeClassOf<Model>(), RuntimeClassOf<CRkTavoObjectsEditor>(), nullptr, nullptr));
}
