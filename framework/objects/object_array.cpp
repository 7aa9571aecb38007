/*
 * Keeps an ordered list of counted references to model objects, in which a slot may be null, and
 * turns Automation indexes into positions. Inserting or setting an item takes over the caller's
 * reference; removing one tells the enumerators, releases the item and then reports the change.
 * The Editor methods forward to an attached editor, which works back on the array it is handed.
 * That editor keeps its owner as a weak reference, which copying and loading have to re-establish.
 */
#include "framework/objects/object_array.h"

#include "framework/automation/collection.h"
#include "framework/automation/face.h"
#include "framework/automation/variant.h"
#include "framework/errors/errors.h"
#include "framework/persistence/persist_context.h"

RK_IMPLEMENT_MODEL(CRkObjectArray, CRkControlObject, "CRkObjectArray")
RK_IMPLEMENT_MODEL(IRkInterface, CRkObject, "IRkInterface")
RK_IMPLEMENT_MODEL(CRkArrayEditor, IRkInterface, "CRkArrayEditor")

CRkObjectArray::CRkObjectArray(const CRuntimeClass* itemClass) : m_itemClass(itemClass) {}

CRkObjectArray::~CRkObjectArray() {
    if (m_editor) m_editor->Release();
    m_editor = nullptr;
    for (long i = 0; i < GetCount(); ++i) {
        // Enumerators hear of the item while it is still alive, before the release that may
        // destroy it.
        NotifyEnumeratorsItemRemoved(this, m_items[i]);
        if (m_items[i]) m_items[i]->Release();
    }
}

CRkObjectArray* CRkObjectArray::CreateObjectArray(const CRuntimeClass* arrayClass, const CRuntimeClass* editorClass,
                                                  CRkObject* owner, CRkModelHost* control) {
    auto* array = static_cast<CRkObjectArray*>(control ? CRkControlObject::CreateObjectForControl(arrayClass, control)
                                                       : CreateObjectOfClass(arrayClass));
    CObject* made = nullptr;
    try {
        made = editorClass->CreateObject();
    } catch (...) {
        // The new array has no other holder yet, so it is released here before the exception
        // travels on.
        array->Release();
        throw;
    }
    if (!made) {
        array->Release();
        ThrowMemoryException();
    }
    auto* editor = static_cast<CRkArrayEditor*>(made);
    editor->SetOwner(owner);
    array->SetEditor(editor);
    // SetEditor has stored the editor in the array, so the reference from its creation is given
    // up.
    editor->Release();
    // When the owner is a control object, its control replaces the one passed in.
    if (owner && owner->IsKindOf(RuntimeClassOf<CRkControlObject>()))
        array->SetControl(static_cast<CRkControlObject*>(owner)->GetControl());
    return array;
}

CRkObjectArray* CRkObjectArray::CreateObjectArrayFor(const CRuntimeClass* arrayClass, const CRuntimeClass* editorClass,
                                                     CRkControlObject* owner) {
    return CreateObjectArray(arrayClass, editorClass, owner, owner->GetControl());
}

// Compares pointers, not names or contents. A null argument finds the first empty slot, and -1
// means no match.
long CRkObjectArray::IndexOf(CRkObject* object) const {
    for (long i = 0; i < GetCount(); ++i)
        if (m_items[i] == object) return i;
    return -1;
}

void CRkObjectArray::InsertAt(long index, CRkObject* object) {
    try {
        // A negative index or one past the end appends: with 3 items, -1, 3 and 7 all insert at
        // position 3.
        const long at = index < 0 || index > GetCount() ? GetCount() : index;
        m_items.insert(m_items.begin() + at, object);
    } catch (...) {
        // The caller has already handed over its reference, so a failed insertion must release it
        // or the object would leak.
        if (object) object->Release();
        throw;
    }
    NotifyChanged(TRUE);
}

// Takes over the caller's reference, and the index must be valid. The new object is in place
// before the old one is released, so code that runs during that release already sees the new one.
void CRkObjectArray::SetAt(long index, CRkObject* object) {
    CRkObject* previous = m_items[index];
    m_items[index] = object;
    if (previous) {
        NotifyEnumeratorsItemRemoved(this, previous);
        previous->Release();
    }
    NotifyChanged(TRUE);
}

void CRkObjectArray::ReleaseAt(long index) {
    if (CRkObject* item = m_items[index]) {
        NotifyEnumeratorsItemRemoved(this, item);
        // The slot is cleared before Release so that nothing reached from the item's destruction
        // can find it in the array. The count stays the same and no change is reported; both are
        // left to the callers.
        m_items[index] = nullptr;
        item->Release();
    }
}

void CRkObjectArray::RemoveAt(long index) {
    ReleaseAt(index);
    m_items.erase(m_items.begin() + index);
    NotifyChanged(TRUE);
}

void CRkObjectArray::RemoveAll() {
    // The slots are emptied first and dropped together, so the whole removal reports one change.
    for (long i = 0; i < GetCount(); ++i) ReleaseAt(i);
    m_items.clear();
    NotifyChanged(TRUE);
}

void CRkObjectArray::SetCount(long count) {
    if (count < 0) count = 0;
    // Shrinking releases from the end: going from 5 to 3 releases items 4 and 3. Growing adds null
    // slots for the caller to fill.
    for (long i = GetCount() - 1; i >= count; --i) ReleaseAt(i);
    m_items.resize(static_cast<size_t>(count), nullptr);
    NotifyChanged(TRUE);
}

void CRkObjectArray::Swap(long i, long j) {
    std::swap(m_items[i], m_items[j]);
    NotifyChanged(TRUE);
}

// Returns the first free number, so gaps are reused: with "Item1" and "Item3" present, base "Item"
// and first number 1 give "Item2". The comparison is exact, and items that are null or not control
// objects are passed over.
std::string CRkObjectArray::MakeUniqueName(const std::string& base, long firstNumber) const {
    for (long number = firstNumber;; ++number) {
        const std::string name = base + std::to_string(number);
        bool taken = false;
        for (CRkObject* item : m_items)
            if (item && item->IsKindOf(RuntimeClassOf<CRkControlObject>()) &&
                static_cast<CRkControlObject*>(item)->GetName() == name)
                taken = true;
        if (!taken) return name;
    }
}

long CRkObjectArray::FindIndex(const VARIANT* index) {
    const VARIANT* value = DerefVariant(index);
    if (value->vt == VT_NULL) return -1;
    if (value->vt == VT_DISPATCH || value->vt == (VT_DISPATCH | VT_BYREF)) {
        CCmdTarget* target = CCmdTarget::FromIDispatch(GetVariantDispatch(value));
        COleDisp* face =
            target && target->IsKindOf(RuntimeClassOf<COleDisp>()) ? static_cast<COleDisp*>(target) : nullptr;
        // An object index must be a face that belongs to the array's own control; an array without
        // a control accepts any face.
        if (!face || (GetControl() && face->GetControlUnchecked() != GetControl()))
            RaiseError(kScodeWrongObject, kStrNotPartOfControl, -1);
        return IndexOf(face->GetWrappedObject());
    }
    CVariantHolder holder(*index);
    std::string name;
    long number;
    if (holder.GetNameOrIndex(&name, &number)) {
        // Only the first item's class is tested before names are compared, so the array is
        // expected to hold items of one kind.
        if (m_items.empty() || !m_items[0] || !m_items[0]->IsKindOf(RuntimeClassOf<CRkControlObject>())) return -1;
        for (long i = 0; i < GetCount(); ++i)
            if (m_items[i] && static_cast<CRkControlObject*>(m_items[i])->GetName() == name) return i;
        return -1;
    }
    if (number == -1) return -1;
    // With an index base of 1, number 3 is position 2, and in an array of 2 items that gives -1. A
    // number below the base comes out negative as well: 0 gives -1.
    const long position = number - GetIndexBase();
    return position >= GetCount() ? -1 : position;
}

void CRkObjectArray::SetPendingError(long error) {
    for (CRkObject* item : m_items)
        if (item && item->IsKindOf(RuntimeClassOf<CRkControlObject>()))
            static_cast<CRkControlObject*>(item)->SetPendingError(error);
    CRkControlObject::SetPendingError(error);
}

void CRkObjectArray::CopyFrom(CRkObject* source, CRkObject* reference, CCopyContext* context) {
    CRkObject::CopyFrom(source, reference, context);
    auto* from = static_cast<CRkObjectArray*>(source);
    // The reference array is optional and is matched slot by slot; slots beyond its end are copied
    // with a null reference object.
    auto* like = reference && reference->IsKindOf(RuntimeClassOf<CRkObjectArray>())
                     ? static_cast<CRkObjectArray*>(reference)
                     : nullptr;
    SetAuxValue(from->GetAuxValue());
    // The slots must exist before the loop, because each copy is written through the address of
    // its slot.
    SetCount(from->GetCount());
    for (long i = 0; i < from->GetCount(); ++i)
        CopyObjectRef(from->m_items[i], &m_items[i], like && i < like->GetCount() ? like->m_items[i] : nullptr,
                      context);
    m_itemClass = from->m_itemClass;
    CopyObjectRef<CRkArrayEditor>(from->m_editor, &m_editor, like ? like->m_editor : nullptr, context);
    m_elementName = from->m_elementName;
}

void CRkObjectArray::Exchange(CPropExchange* exchange, CPersistContext* context) {
    CRkObject::Exchange(exchange, context);
    long count = GetCount();
    context->PX_Long(m_elementName.c_str(), count, 0);
    // Checked before SetCount, so a damaged count cannot cause a negative size or a huge
    // allocation. The largest count accepted is 16777216.
    if (count < 0 || count > (1L << 24)) ThrowArchiveException(CArchiveException::generic);
    context->ExchangeObject("Editor", &m_editor, RuntimeClassOf<CRkArrayEditor>());
    // An editor is tied to an array class; a stream that pairs it with another kind of array is
    // rejected before any items are read.
    if (m_editor && !IsKindOf(m_editor->GetArrayClass())) ThrowArchiveException(CArchiveException::badClass);
    // Only loading changes the size. The loop below then exchanges each item directly in its slot,
    // so the slots must already be there.
    if (context->IsLoading()) SetCount(count);
    for (long i = 0; i < count; ++i)
        context->ExchangeObject(context->FormatElementName(m_elementName.c_str(), i), &m_items[i], m_itemClass);
}

void CRkObjectArray::SetEditor(CRkArrayEditor* editor) { SetObjectRef(&m_editor, editor); }

// Without an editor nothing is added or removed, and the results are null and FALSE.
CRkObject* CRkObjectArray::EditorAdd(long index) { return m_editor ? m_editor->Add(this, index) : nullptr; }
BOOL CRkObjectArray::EditorRemove(long index) { return m_editor ? m_editor->Remove(this, index) : FALSE; }
void CRkObjectArray::EditorRemoveAll() {
    if (m_editor) m_editor->RemoveAll(this);
}
void CRkObjectArray::EditorMove(long i, long j) {
    if (m_editor) m_editor->Move(this, i, j);
}
// Without an editor the plain range test decides; with one, its own rule replaces that test.
BOOL CRkObjectArray::EditorIsValidIndex(long index) {
    return m_editor ? m_editor->IsValidIndex(this, index) : index >= 0 && index < GetCount();
}

// ---- IRkInterface and the base editor ----

void IRkInterface::CopyFrom(CRkObject* source, CRkObject* reference, CCopyContext* context) {
    CRkObject::CopyFrom(source, reference, context);
    CRkObject* owner = static_cast<IRkInterface*>(source)->m_owner;
    // The copy's owner is the copy of the owner, held without a reference.
    CRkObject* copied = nullptr;
    if (owner && context) {
        copied = context->Lookup(owner);
        // Lookup returns a counted reference, which is dropped at once because the owner is held
        // weakly.
        if (copied) copied->Release();
    }
    // With a context, an owner that was not copied leaves the copy without one. Without a context
    // the copy shares the source's owner.
    m_owner = context ? copied : owner;
}

void IRkInterface::Exchange(CPropExchange* exchange, CPersistContext* context) {
    CRkObject::Exchange(exchange, context);
    CRkObject* owner = m_owner;
    if (!context->IsLoading()) {
        context->ExchangeObject("Owner", &owner, RuntimeClassOf<CRkObject>());
        return;
    }
    owner = nullptr;
    m_strayOwner = CRkRef<CRkObject>();
    // The count shows whether reading the owner created it: 7 before and 9 after means this call
    // brought in new objects, while 7 both times means the owner was already in the graph.
    const long before = context->ObjectCount();
    context->ExchangeObject("Owner", &owner, RuntimeClassOf<CRkObject>());
    m_owner = owner;
    if (!owner) return;
    if (context->ObjectCount() > before)
        m_strayOwner = CRkRef<CRkObject>::Adopt(owner);  // stored here first: nothing else holds it yet
    else
        owner->Release();  // the owner lives on in the graph; this is a weak reference
}

void CRkArrayEditor::RemoveAll(CRkObjectArray* array) {
    // Runs from the end so that a removal does not shift the items still to be visited. Each
    // removal reports its own change, unlike the array's RemoveAll.
    for (long i = array->GetCount() - 1; i >= 0; --i) Remove(array, i);
}

BOOL CRkArrayEditor::Remove(CRkObjectArray* array, long index) {
    // The index is tested before the array is touched, since RemoveAt does no checking; an invalid
    // one changes nothing and returns FALSE.
    const BOOL valid = IsValidIndex(array, index);
    if (valid) array->RemoveAt(index);
    return valid;
}
