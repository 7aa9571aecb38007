// Automation collections over object arrays: Count, Item (1-based, by number, name or item), For Each
// through an enumerator that survives additions and removals, and Remove, RemoveAll and Add as the
// array's editor allows. Adding collections also answer the older raw vtable interfaces through
// which sibling modules handle the same collection.
#pragma once

#include "framework/automation/face.h"

class CRkObjectArray;

// The descriptions that collection classes name as their base.
extern const automation::AutomationClass kCollectionClass;
extern const automation::AutomationClass kCollectionAddClass;

// Gives the face of an item, with one reference for the caller.
using ItemWrapper = IDispatch* (*)(CRkModelHost* control, CRkObject* item, CRkObject* extra);

class COleCollection : public COleDisp {
    RK_DECLARE_CLASS(COleCollection)
  public:
    static IDispatch* FindOrCreate(CRkModelHost* control, CRkObjectArray* array, const CRuntimeClass* faceClass,
                                   const CRuntimeClass* objectClass, ItemWrapper wrapper, CRkObject* extra);

    short Count();
    IDispatch* Item(const VARIANT* index);
    IUnknown* NewEnum();
    void Remove(const VARIANT* index);
    void RemoveAll();
    // Called by Remove and RemoveAll before they change the array.
    virtual void PrepareChange() {}

    CRkObjectArray* Array(BOOL raisePending);
    ItemWrapper Wrapper() const { return m_wrapper; }

  protected:
    void* GetInterface(REFIID iid) override;
    // A collection that a factory makes names its wrapper itself.
    void SetWrapper(ItemWrapper wrapper) { m_wrapper = wrapper; }

  private:
    ItemWrapper m_wrapper = nullptr;
};

class COleCollectionAdd : public COleCollection {
    RK_DECLARE_CLASS(COleCollectionAdd)
  public:
    COleCollectionAdd();
    ~COleCollectionAdd() override;
    static IDispatch* FindOrCreate(CRkModelHost* control, CRkObjectArray* array, ItemWrapper wrapper, CRkObject* extra);
    IDispatch* Add();

  protected:
    void* GetInterface(REFIID iid) override;

  private:
    struct RawIndexedNamed;
    struct RawByVariant;
    struct RawTyped;
    std::unique_ptr<RawIndexedNamed> m_indexedNamed;
    std::unique_ptr<RawByVariant> m_byVariant;
    std::vector<std::unique_ptr<RawTyped>> m_typed;
};

// The IEnumVARIANT of every collection. It works on a snapshot of the array that it extends with
// items added meanwhile, and the array tells it of items that go.
class COleEnumArray : public CCmdTarget {
    RK_DECLARE_CLASS(COleEnumArray)
  public:
    COleEnumArray(CRkObjectArray* array, CRkModelHost* control, ItemWrapper wrapper, CRkObject* extra);
    ~COleEnumArray() override;
    void OnItemRemoved(CRkObject* item);
    void OnItemRemovedFrom(CRkObjectArray* array, CRkObject* item) {
        if (array == m_array) OnItemRemoved(item);
    }
    CRkModelHost* Control() const { return m_control; }
    // The array is going before the enumerator: Next and the others fail from now on.
    void CutLoose();

  protected:
    void* GetInterface(REFIID iid) override;

  private:
    void Fill();
    struct XEnumVariant : CNestedInterface<IEnumVARIANT> {
        using CNestedInterface::CNestedInterface;
        COleEnumArray* Enumerator() { return static_cast<COleEnumArray*>(Owner()); }
        STDMETHODIMP Next(ULONG count, VARIANT* items, ULONG* fetched) override;
        STDMETHODIMP Skip(ULONG count) override;
        STDMETHODIMP Reset() override;
        STDMETHODIMP Clone(IEnumVARIANT** copy) override;
    };
    CRkObjectArray* m_array;
    CRkModelHost* m_control;
    ItemWrapper m_wrapper;
    CRkObject* m_extra;
    long m_position = 0;
    std::vector<CRkObject*> m_snapshot;  // not counted
    XEnumVariant m_xEnumVariant{this};
};

IUnknown* CreateEnumerator(CRkModelHost* control, CRkObjectArray* array, ItemWrapper wrapper, CRkObject* extra);
void NotifyEnumeratorsItemRemoved(CRkObjectArray* array, CRkObject* item);
// The control is going: its enumerators let go of their arrays, and fail from now on.
void NotifyEnumeratorsControlGone(CRkModelHost* control);
size_t LiveEnumeratorCount();
