/*
 * Counts references, copies object graphs and finds model classes by name. Each registration's
 * constructor puts its class at the head of one linked list, which the lookup walks. A deep copy
 * goes down the graph through CopyObjectRef and the objects' own CopyFrom. The CCopyContext they
 * share records a source with its copy and writes the position of that record into the source's
 * persist index. The index serves one operation at a time, so Reset must run before another one
 * uses the same objects.
 */
#include "framework/objects/rk_object.h"

#include "platform/automation/exceptions.h"

namespace {
// Null by constant initialization, thus before any registration's constructor runs, whatever the
// order in which the source files' static objects are built.
const CClassRegistration* g_registry = nullptr;
std::atomic<long> g_liveObjects{0};
}  // namespace

RK_IMPLEMENT_ABSTRACT_MODEL(CRkObject, CObject, "CRkObject")

CRkObject::CRkObject() {
    VariantInit(&m_scratch);
    ++g_liveObjects;
}

CRkObject::~CRkObject() {
    VariantClear(&m_scratch);
    --g_liveObjects;
}

long CRkObject::LiveCount() { return g_liveObjects; }

void CRkObject::CopyFrom(CRkObject*, CRkObject*, CCopyContext*) {}
void CRkObject::Exchange(CPropExchange*, CPersistContext*) {}
void CRkObject::AddRef() { ++m_refs; }

void CRkObject::Release() {
    if (m_refs == 1)
        delete this;
    else
        --m_refs;
}

void CRkObject::OnDataArrived(CRkDataPath*, long, BOOL) {}
long CRkObject::GetAuxValue() { return 0; }
void CRkObject::SetAuxValue(long) {}
void CRkObject::OnNotify(CRkObject*, long, const VARIANT*, long) {}

void CRkObject::Notify(CRkObject* source, long dispid, const VARIANT* value, long index) {
    if (m_notificationTarget) m_notificationTarget->OnNotify(source, dispid, value, index);
}

CClassRegistration::CClassRegistration(const CRuntimeClass* runtimeClass) : m_class(runtimeClass), m_next(g_registry) {
    g_registry = this;
}

CRkObject* CreateObjectOfClass(const CRuntimeClass* runtimeClass) {
    CObject* object = runtimeClass->CreateObject();
    if (!object) ThrowMemoryException();
    return static_cast<CRkObject*>(object);
}

const CRuntimeClass* FindRegisteredClass(const char* name) {
    for (const CClassRegistration* node = g_registry; node; node = node->m_next)
        if (lstrcmpA(node->m_class->className, name) == 0) return node->m_class;
    return nullptr;
}

CRkObject* CreateRegisteredObject(const char* name, const CRuntimeClass* base) {
    const CRuntimeClass* runtimeClass = FindRegisteredClass(name);
    if (!runtimeClass || !runtimeClass->IsDerivedFrom(base)) throw CArchiveException(CArchiveException::badClass);
    return static_cast<CRkObject*>(runtimeClass->CreateObject());
}

CRkObject* SetObjectRef(CRkObject** slot, CRkObject* object) {
    // The new reference comes first: when the slot already holds `object` with a count of 1,
    // releasing first would destroy it.
    if (object) object->AddRef();
    CRkObject* previous = *slot;
    *slot = object;
    if (previous) previous->Release();
    return object;
}

void CopyObjectRef(CRkObject* source, CRkObject** target, CRkObject* reference, CCopyContext* context) {
    if (!context) {
        CRkObject* previous = *target;
        *target = source;
        if (source) source->AddRef();
        if (previous) previous->Release();
        return;
    }
    // Held for the whole copy, since releasing the old target may drop the last other reference to
    // it.
    if (reference) reference->AddRef();
    if (CRkObject* previous = *target) {
        *target = nullptr;
        previous->Release();
    }
    if (source && !context->IsFailed()) {
        if (CRkObject* copy = context->Lookup(source)) {
            *target = copy;  // shared in the source graph, shared in the copy
        } else if (CObject* made = source->GetRuntimeClass()->CreateObject()) {
            CRkObject* fresh = static_cast<CRkObject*>(made);
            // Recorded before its members are copied, so that a cycle leading back to `source`
            // finds this copy instead of recursing without end. When Add fails, nested calls see
            // the failed context and leave their targets null.
            context->Add(source, fresh);
            *target = fresh;
            fresh->CopyFrom(source, reference, context);
        } else {
            context->SetFailed();
        }
    }
    if (reference) reference->Release();
}

long CCopyContext::s_maxEntries = 0;

CCopyContext::CCopyContext() : m_copies(1, nullptr), m_sources(1, nullptr) {}

CCopyContext::~CCopyContext() = default;

CRkObject* CCopyContext::Lookup(CRkObject* source) {
    const long index = source->GetPersistIndex();
    // The index may be left from another use of the object, so the entry must also name `source`
    // itself.
    if (index <= 0 || index > m_last || m_sources[index] != source) return nullptr;
    CRkObject* copy = m_copies[index];
    copy->AddRef();
    return copy;
}

void CCopyContext::Add(CRkObject* source, CRkObject* copy) {
    try {
        if (s_maxEntries && m_last + 1 > s_maxEntries) throw std::bad_alloc();
        // Position 0 is unused: the first entry, added while m_last is 0, needs size 2 and goes to
        // position 1.
        m_sources.resize(m_last + 2);
        m_copies.resize(m_last + 2);
    } catch (const std::bad_alloc&) {
        m_failed = true;
        m_sources.resize(m_last + 1);
        m_copies.resize(m_last + 1);
        return;
    }
    ++m_last;
    m_sources[m_last] = source;
    m_copies[m_last] = copy;
    // Lookup rejects -1, so the copy is not taken for a recorded source.
    copy->SetPersistIndex(-1);
    source->SetPersistIndex(m_last);
}

void CCopyContext::Reset() {
    // The arrays hold no references, so the recorded objects must still be alive here.
    for (long i = 1; i <= m_last; ++i) {
        m_sources[i]->SetPersistIndex(0);
        m_copies[i]->SetPersistIndex(0);
    }
    m_copies.assign(1, nullptr);
    m_sources.assign(1, nullptr);
    m_last = 0;
}
