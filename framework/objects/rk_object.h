// The base of every model object: intrusive reference counting, deep copy of object graphs (shared
// parts stay shared), persistence, and the registry of model classes by name, through which stored
// graphs create their objects again.
#pragma once

#include "platform/automation/runtime_class.h"
#include "platform/windows_headers.h"

class CCopyContext;
class CPersistContext;
class CPropExchange;
class CRkDataPath;

class CRkObject : public CObject {
    RK_DECLARE_CLASS(CRkObject)
  public:
    CRkObject();
    ~CRkObject() override;
    CRkObject(const CRkObject&) = delete;
    CRkObject& operator=(const CRkObject&) = delete;

    // Makes this object a copy of `source` (of the same class). Overrides call their base first and
    // copy model-object members through CopyObjectRef with the same context, passing the matching
    // member of `reference` (or null).
    virtual void CopyFrom(CRkObject* source, CRkObject* reference, CCopyContext* context);
    // Saves or loads the object's properties; overrides call their base first.
    virtual void Exchange(CPropExchange* exchange, CPersistContext* context);
    virtual void AddRef();
    // Destroys the object when this was its last reference. The count never reaches 0 on a living object.
    virtual void Release();
    virtual void OnDataArrived(CRkDataPath* path, long userValue, BOOL fromStream);
    virtual long GetAuxValue();
    virtual void SetAuxValue(long value);
    // A change of `source` reported by the dispatch id of its property, with the new value.
    virtual void OnNotify(CRkObject* source, long dispid, const VARIANT* value, long index);
    // Passes a change on to the notification target, if there is one.
    virtual void Notify(CRkObject* source, long dispid, const VARIANT* value, long index);

    const char* GetClassName() const { return GetRuntimeClass()->className; }
    long GetPersistIndex() const { return m_persistIndex; }
    void SetPersistIndex(long index) { m_persistIndex = index; }
    unsigned long GetRefCount() const { return m_refs; }
    VARIANT& Scratch() { return m_scratch; }
    void SetNotificationTarget(CRkObject* target) { m_notificationTarget = target; }
    CRkObject* GetNotificationTarget() const { return m_notificationTarget; }

    static long LiveCount();  // model objects alive in the process, for leak checks

  private:
    long m_persistIndex = 0;
    unsigned long m_refs = 1;
    VARIANT m_scratch;
    CRkObject* m_notificationTarget = nullptr;  // not counted
};

// A counted reference that a scope or member owns.
template <class T>
class CRkRef {
  public:
    CRkRef() = default;
    // Takes over a reference the caller already holds (a new object, say).
    static CRkRef Adopt(T* object) {
        CRkRef ref;
        ref.m_object = object;
        return ref;
    }
    explicit CRkRef(T* object) : m_object(object) {
        if (m_object) m_object->AddRef();
    }
    CRkRef(const CRkRef& other) : CRkRef(other.m_object) {}
    CRkRef(CRkRef&& other) noexcept : m_object(std::exchange(other.m_object, nullptr)) {}
    CRkRef& operator=(CRkRef other) noexcept {
        std::swap(m_object, other.m_object);
        return *this;
    }
    ~CRkRef() {
        if (m_object) m_object->Release();
    }
    T* Get() const { return m_object; }
    T* operator->() const { return m_object; }
    T& operator*() const { return *m_object; }
    explicit operator bool() const { return m_object != nullptr; }
    T* Detach() { return std::exchange(m_object, nullptr); }
    T** Slot() { return &m_object; }  // for SetObjectRef and CopyObjectRef

  private:
    T* m_object = nullptr;
};

// A registry node: one static instance for every class that stored graphs may name.
class CClassRegistration {
  public:
    explicit CClassRegistration(const CRuntimeClass* runtimeClass);
    const CRuntimeClass* m_class;
    const CClassRegistration* m_next;
};

// Run-time information of a model class that is also registered by name.
#define RK_IMPLEMENT_MODEL(Name, Base, StoredName) \
    RK_IMPLEMENT_CLASS(Name, Base, StoredName)     \
    static const CClassRegistration s_registration##Name(&Name::classRuntime);
#define RK_IMPLEMENT_ABSTRACT_MODEL(Name, Base, StoredName) \
    RK_IMPLEMENT_ABSTRACT(Name, Base, StoredName)           \
    static const CClassRegistration s_registration##Name(&Name::classRuntime);

// A new object of the class, with one reference; throws CMemoryException when it cannot be made.
CRkObject* CreateObjectOfClass(const CRuntimeClass* runtimeClass);
template <class T>
T* CreateObject() {
    return static_cast<T*>(CreateObjectOfClass(RuntimeClassOf<T>()));
}
// The class registered last under `name` (case-sensitive), or null.
const CRuntimeClass* FindRegisteredClass(const char* name);
// An object of the class registered under `name`, which must be `base` or derive from it; throws
// CArchiveException(badClass) otherwise.
CRkObject* CreateRegisteredObject(const char* name, const CRuntimeClass* base);

// Stores `object` in the slot with a reference and releases the previous one.
CRkObject* SetObjectRef(CRkObject** slot, CRkObject* object);
template <class T>
T* SetObjectRef(T** slot, T* object) {
    return static_cast<T*>(SetObjectRef(reinterpret_cast<CRkObject**>(slot), object));
}
// Without a context the target shares the source; with one it becomes the source's deep copy in
// that operation (one copy for each source object, however often it is reached).
void CopyObjectRef(CRkObject* source, CRkObject** target, CRkObject* reference, CCopyContext* context);
template <class T>
void CopyObjectRef(T* source, T** target, T* reference, CCopyContext* context) {
    CopyObjectRef(source, reinterpret_cast<CRkObject**>(target), reference, context);
}

// The state of one deep copy of an object graph.
class CCopyContext {
  public:
    CCopyContext();
    ~CCopyContext();
    CCopyContext(const CCopyContext&) = delete;
    CCopyContext& operator=(const CCopyContext&) = delete;

    CRkObject* Lookup(CRkObject* source);  // the copy made of `source`, with a reference; or null
    void Add(CRkObject* source, CRkObject* copy);
    bool IsFailed() const { return m_failed; }
    void SetFailed() { m_failed = true; }
    // Puts the index of every recorded object back to 0. Call when whatever walks the copied graph is done.
    void Reset();
    // For whoever must map sources to copies while the copy is recorded.
    long Count() const { return m_last; }
    CRkObject* SourceAt(long position) const { return m_sources[position]; }
    CRkObject* CopyAt(long position) const { return m_copies[position]; }

    static long s_maxEntries;  // a test can make the context fail to grow; 0 is no limit

  private:
    std::vector<CRkObject*> m_copies;   // position 0 unused; not counted
    std::vector<CRkObject*> m_sources;  // parallel to m_copies
    long m_last = 0;
    bool m_failed = false;
};
