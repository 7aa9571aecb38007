// The ordered, persisted array of model objects under every collection of the module. It owns one
// reference to each item. What clients and pages may do to it (add, remove, reorder) is decided by
// its editor.
#pragma once

#include "framework/objects/control_object.h"

class CRkArrayEditor;

class CRkObjectArray : public CRkControlObject {
    RK_DECLARE_CLASS(CRkObjectArray)
  public:
    explicit CRkObjectArray(const CRuntimeClass* itemClass = RuntimeClassOf<CRkObject>());
    ~CRkObjectArray() override;

    void CopyFrom(CRkObject* source, CRkObject* reference, CCopyContext* context) override;
    void Exchange(CPropExchange* exchange, CPersistContext* context) override;
    void SetPendingError(long error) override;
    long AcceptVisitor(CRkVisitor* visitor) override { return visitor->VisitArray(this); }
    virtual long GetIndexBase() { return 1; }

    // Makes an array of `arrayClass` with an editor of `editorClass` whose owner is `owner`.
    static CRkObjectArray* CreateObjectArray(const CRuntimeClass* arrayClass, const CRuntimeClass* editorClass,
                                             CRkObject* owner, CRkModelHost* control);
    static CRkObjectArray* CreateObjectArrayFor(const CRuntimeClass* arrayClass, const CRuntimeClass* editorClass,
                                                CRkControlObject* owner);

    long GetCount() const { return static_cast<long>(m_items.size()); }
    long GetUpperBound() const { return GetCount() - 1; }
    CRkObject* GetAt(long index) const { return m_items[index]; }
    CRkObject** GetItemSlot(long index) { return &m_items[index]; }
    long ClampInsertIndex(long index) const { return index >= 0 && index <= GetCount() ? index : GetCount(); }
    long IndexOf(CRkObject* object) const;
    // Takes over the caller's reference (released when the insertion fails).
    void InsertAt(long index, CRkObject* object);
    void SetAt(long index, CRkObject* object);  // takes over the reference
    void ReleaseAt(long index);
    void RemoveAt(long index);
    void RemoveAll();
    void SetCount(long count);
    void Swap(long i, long j);
    std::string MakeUniqueName(const std::string& base, long firstNumber) const;
    // A zero-based index from an automation index (number from the base, name, or item face); -1
    // when nothing matches. Raises 0x800A017C for an object that is not a face of this control.
    long FindIndex(const VARIANT* index);

    const CRuntimeClass* GetItemClass() const { return m_itemClass; }
    void SetItemClass(const CRuntimeClass* itemClass) { m_itemClass = itemClass; }
    const std::string& GetElementName() const { return m_elementName; }
    void SetElementName(const std::string& name) { m_elementName = name; }

    void SetEditor(CRkArrayEditor* editor);
    CRkArrayEditor* GetEditor() const { return m_editor; }
    CRkObject* EditorAdd(long index);
    BOOL EditorRemove(long index);
    void EditorRemoveAll();
    void EditorMove(long i, long j);
    BOOL EditorIsValidIndex(long index);

  private:
    std::vector<CRkObject*> m_items;
    const CRuntimeClass* m_itemClass;
    CRkArrayEditor* m_editor = nullptr;
    std::string m_elementName = "Array";
};

// A model object that remembers a weak owner.
class IRkInterface : public CRkObject {
    RK_DECLARE_CLASS(IRkInterface)
  public:
    void CopyFrom(CRkObject* source, CRkObject* reference, CCopyContext* context) override;
    void Exchange(CPropExchange* exchange, CPersistContext* context) override;
    CRkObject* GetOwner() const { return m_owner; }
    void SetOwner(CRkObject* owner) { m_owner = owner; }

  private:
    CRkObject* m_owner = nullptr;  // not counted
    // An owner that only this object's stored reference brought into a loaded graph: held here, as it
    // would be freed at once otherwise (the object and the load's table would point at freed memory).
    CRkRef<CRkObject> m_strayOwner;
};

// Decides how items are added, removed, validated and moved. The base adds nothing, removes by
// position and swaps on a move.
class CRkArrayEditor : public IRkInterface {
    RK_DECLARE_CLASS(CRkArrayEditor)
  public:
    virtual CRkObject* Add(CRkObjectArray* array, long index) { return nullptr; }
    virtual void RemoveAll(CRkObjectArray* array);
    virtual BOOL Remove(CRkObjectArray* array, long index);
    virtual BOOL IsValidIndex(CRkObjectArray* array, long index) { return index >= 0 && index < array->GetCount(); }
    virtual void Move(CRkObjectArray* array, long i, long j) { array->Swap(i, j); }
    // The kind of array this editor is made for: stored data that gives an array an editor of another
    // kind is refused, as the editor's operations take the array to be of that kind.
    virtual const CRuntimeClass* GetArrayClass() const { return RuntimeClassOf<CRkObjectArray>(); }
};

// An array of one item type, typed access for its owners.
template <class T, class Base = CRkObjectArray>
class CRkTypedArray : public Base {
  public:
    CRkTypedArray() : Base() { this->SetItemClass(RuntimeClassOf<T>()); }
    T* GetAt(long index) const { return static_cast<T*>(Base::GetAt(index)); }
    T** GetItemSlot(long index) { return reinterpret_cast<T**>(Base::GetItemSlot(index)); }
    void SetAt(long index, T* item) { Base::SetAt(index, item); }
};
