/*
 * Keeps a collection of item objects in step with a library array of records, so that item i views
 * record i in place. Methods that change the records open an ArrayDataAccess, whose end calls
 * EndWrite and so SyncItems, which makes or drops items and points them at the current storage.
 * Records can own nested arrays, so the layout's Init, Dispose and Copy accompany the raw resizing
 * and moving of bytes. m_own tells an array made here, which is freed here, from an attached one,
 * which is only viewed.
 */
#include "vision/core/records/record_array.h"

#include <cstring>
#include <limits>

#include "vision/core/binding/vision_library.h"
#include "vision/core/errors/vision_errors.h"

RK_IMPLEMENT_ABSTRACT_MODEL(CRkTavoObjectArray, CRkObjectArray, "CRkTavoObjectArray")
RK_IMPLEMENT_MODEL(CRkTavoObjectsEditor, CRkArrayEditor, "CRkTavoObjectsEditor")
RK_IMPLEMENT_ABSTRACT_MODEL(CRkTavoRecordArray, CRkTavoObjectArray, "CRkTavoRecordArray")
RK_IMPLEMENT_ABSTRACT_MODEL(CRkTavoVisionObjectArray, CRkTavoRecordArray, "CRkTavoVisionObjectArray")

void CRkTavoObjectsEditor::RemoveAll(CRkObjectArray* array) {
    // The cast is unchecked and relies on the editor being used with the class that GetArrayClass
    // names.
    static_cast<CRkTavoObjectArray*>(array)->RemoveAllItems();
}

BOOL CRkTavoObjectsEditor::Remove(CRkObjectArray* array, long index) {
    static_cast<CRkTavoObjectArray*>(array)->RemoveAtIndex(index);
    return TRUE;
}

namespace {
// Stands in when no layout is given, so that m_layout can be dereferenced without a null test.
const RecordLayout kNoRecords{0, {}, nullptr};
}

CRkTavoRecordArray::CRkTavoRecordArray(const CRuntimeClass* itemClass, const RecordLayout* layout)
    : CRkTavoObjectArray(itemClass), m_layout(layout ? layout : &kNoRecords), m_handle(NewLibraryArray()) {}

CRkTavoRecordArray::~CRkTavoRecordArray() {
    // Items that clients still hold keep no pointer into the array.
    DropItems();
    FreeOwn();
}

// An attached array is only forgotten, since it belongs to someone else. Afterwards the collection
// is detached until AttachData or CreateData gives it a handle.
void CRkTavoRecordArray::FreeOwn() {
    if (m_own && m_handle) FreeLibraryArray(m_handle, m_layout->arrays.empty() ? nullptr : m_layout);
    m_own = false;
    m_handle = nullptr;
}

long CRkTavoRecordArray::RecordCount() const {
    int32_t count = 0;
    if (m_handle) tavoPrivHandleGetCount(m_handle, &count);
    return count;
}

// The pointer holds only until the array is next resized, so loops ask for it again for each
// record. The index is not checked.
void* CRkTavoRecordArray::RecordAt(long index) const {
    void* data = nullptr;
    tavoPrivHandleGetData(m_handle, &data);
    return static_cast<char*>(data) + static_cast<size_t>(index) * m_layout->size;
}

void CRkTavoRecordArray::Resize(long count) {
    CheckHandleStatus(tavoPrivHandleResize(m_handle, static_cast<int32_t>(m_layout->size), count));
}

CRkObject* CRkTavoRecordArray::AddItems(long count) {
    if (count < 1) RaiseError(kScodeInvalidArgument, kStrValueMustBePositive, -1);
    const long old = GetCount();
    // More records than a library array can hold: refused before anything changes.
    const long long wanted = static_cast<long long>(old) + count;
    // The product is formed in 64 bits so that it can't wrap. With 100-byte records, 21,474,836
    // fit and one more is refused.
    if (wanted * static_cast<long long>(m_layout->size) > std::numeric_limits<int32_t>::max())
        RaiseVisionError(kTavoErrorMemoryFull);
    {
        ArrayDataAccess access(this);
        const long current = RecordCount();
        if (wanted > current) {
            Resize(static_cast<long>(wanted));
            // Init overwrites a record without freeing anything, so it runs on the new records
            // only: adding 2 to 3 initializes records 3 and 4.
            for (long i = current; i < wanted; ++i) m_layout->Init(RecordAt(i));
        } else if (wanted < current) {
            // Surplus records are disposed before the shrink, while their nested arrays can still
            // be reached.
            for (long i = static_cast<long>(wanted); i < current; ++i) m_layout->Dispose(RecordAt(i));
            Resize(static_cast<long>(wanted));
        }
    }
    // The access ended with the block above, so SyncItems has already made the item at `old`.
    return GetAt(old);
}

void CRkTavoRecordArray::CutLooseAt(long index) {
    if (auto* viewer = dynamic_cast<CRkTavoRecordViewer*>(GetAt(index))) viewer->CutLoose();
}

void CRkTavoRecordArray::RemoveAtIndex(long index) {
    ArrayDataAccess access(this);
    // A client may still hold this item, so it must stop viewing the record before the bytes are
    // moved.
    CutLooseAt(index);
    CRkObjectArray::RemoveAt(index);
    const long current = RecordCount();
    m_layout->Dispose(RecordAt(index));
    // Later records move down as raw bytes, taking their nested arrays with them. Removing index 1
    // of 5 moves 5 - 1 - 1 = 3 records. The last slot is then a duplicate, which Resize cuts off
    // without Dispose, as that would free arrays still in use.
    std::memmove(RecordAt(index), RecordAt(index + 1), static_cast<size_t>(current - index - 1) * m_layout->size);
    Resize(current - 1);
    RepointItems();
}

void CRkTavoRecordArray::RemoveAllItems() {
    ArrayDataAccess access(this);
    const long current = RecordCount();
    for (long i = 0; i < current; ++i) m_layout->Dispose(RecordAt(i));
    // Only the storage goes; the handle stays valid and empty. SyncItems then finds no records and
    // drops the items when the access ends.
    tavoPrivHandleRelease(m_handle);
    tavoPrivHandleInit(m_handle);
}

// m_own stays false after FreeOwn, so the attached array is never freed here. The old items are
// dropped, not reused, and a null handle leaves the collection empty.
void CRkTavoRecordArray::AttachData(TavoHandle* handle) {
    FreeOwn();
    DropItems();
    m_handle = handle;
    if (m_handle) SyncItems();
}

void CRkTavoRecordArray::CreateData() {
    // An array that is already owned is kept with its records; this call does not clear it.
    if (m_own && m_handle) return;
    m_handle = NewLibraryArray();
    m_own = true;
    SyncItems();
}

void CRkTavoRecordArray::CopyData(const TavoHandle* source) {
    ArrayDataAccess access(this);
    const long current = RecordCount();
    for (long i = 0; i < current; ++i) m_layout->Dispose(RecordAt(i));
    CheckHandleStatus(tavoPrivHandleCopy(m_handle, source, static_cast<int32_t>(m_layout->size)));
    // The copied records still share the source's nested arrays: each takes its own copy.
    if (!m_layout->arrays.empty()) {
        const void* from = nullptr;
        tavoPrivHandleGetData(source, const_cast<void**>(&from));
        for (long i = 0; i < RecordCount(); ++i) {
            // Init replaces the shared handles without freeing them, because the source still owns
            // them; Dispose here would destroy the source's data.
            m_layout->Init(RecordAt(i));
            m_layout->Copy(RecordAt(i), static_cast<const char*>(from) + static_cast<size_t>(i) * m_layout->size);
        }
    }
}

void CRkTavoRecordArray::SyncItems() {
    if (!m_handle) RaiseCantAccessItem();
    const long records = RecordCount();
    const long items = GetCount();
    if (items > records) {
        for (long i = items - 1; i >= records; --i) CutLooseAt(i);
        SetCount(records);
    } else if (items < records) {
        SetCount(records);
        for (long i = items; i < records; ++i) SetAt(i, CreateObjectOfClass(GetItemClass()));
    }
    // This runs even when the counts already match, since a resize may have moved the storage.
    RepointItems();
}

void CRkTavoRecordArray::RepointItems() {
    // An empty collection returns before the handle test, so it raises nothing even when detached.
    if (GetCount() == 0) return;
    if (!m_handle) RaiseCantAccessItem();
    void* data = nullptr;
    // Only this access's own failure is raised: a library error that an earlier call left pending is
    // the caller's to report.
    if (tavoPrivHandleAccessData(m_handle, &data) != kTavoHandleOk) RaiseLastVisionError();
    for (long i = 0; i < GetCount(); ++i)
        if (auto* viewer = dynamic_cast<CRkTavoRecordViewer*>(GetAt(i)))
            viewer->ViewRecord(static_cast<char*>(data) + static_cast<size_t>(i) * m_layout->size);
}

void CRkTavoRecordArray::DropItems() {
    for (long i = GetCount() - 1; i >= 0; --i) CutLooseAt(i);
    SetCount(0);
}

ArrayDataAccess::ArrayDataAccess(CRkTavoRecordArray* collection, const RecordLayout* layout)
    : m_collection(collection), m_layout(layout), m_unwinding(std::uncaught_exceptions()) {
    if (collection) {
        collection->BeginWrite();
        m_handle = collection->GetData();
        if (!m_handle) {
            collection->EndWrite();
            RaiseCantAccessItem();
        }
    } else {
        m_handle = NewLibraryArray();
    }
}

ArrayDataAccess::~ArrayDataAccess() noexcept(false) {
    // EndWrite can raise, hence noexcept(false). More exceptions in flight than at construction
    // means this scope is being left by one, and a second would terminate the program, so it is
    // swallowed. Comparing counts lets an access opened during an unwinding still report its own
    // error.
    if (!m_collection) {
        FreeLibraryArray(m_handle, m_layout && !m_layout->arrays.empty() ? m_layout : nullptr);
    } else if (std::uncaught_exceptions() > m_unwinding) {
        try {
            m_collection->EndWrite();
        } catch (...) {
        }
    } else {
        m_collection->EndWrite();
    }
}
