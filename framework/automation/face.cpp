/*
 * Keeps faces in linked lists with an index from model object to faces, so that a lookup yields
 * the existing face instead of a second one. FindOrCreate searches the control's list, or the
 * global one under GlobalLock when there is no control, and otherwise creates a face and attaches
 * it. The index is keyed by m_wrapped, so on a listed face that pointer must change through
 * SetWrapped. Detach, also run by the destructor, unlists the face and drops its objects.
 */
#include "framework/automation/face.h"

#include <algorithm>

#include "framework/errors/errors.h"
#include "platform/automation/module_state.h"

RK_IMPLEMENT_ABSTRACT_MODEL(CCmdTargetRk, CCmdTarget, "CCmdTargetRk")
RK_IMPLEMENT_MODEL(COleDisp, CCmdTargetRk, "COleDisp")

namespace {
// The faces of free-standing objects, which any thread may create.
std::mutex& GlobalLock() {
    static std::mutex lock;
    return lock;
}
CFaceList& GlobalFaces() {
    static CFaceList faces;
    return faces;
}
constexpr DWORD kSafeOptions = INTERFACESAFE_FOR_UNTRUSTED_CALLER | INTERFACESAFE_FOR_UNTRUSTED_DATA;
}  // namespace

// ---- CFaceList ----

void CFaceList::Add(COleDisp* face) {
    // The face must be in no other list, since its link fields serve one list at a time. A face
    // with a null m_wrapped is listed but not indexed until Rewrap.
    face->m_list = this;
    face->m_previousFace = m_last;
    face->m_nextFace = nullptr;
    (m_last ? m_last->m_nextFace : m_first) = face;
    m_last = face;
    ++m_count;
    if (face->m_wrapped) m_byObject[face->m_wrapped].push_back(face);
}

void CFaceList::Remove(COleDisp* face) {
    if (face->m_list != this) return;
    (face->m_previousFace ? face->m_previousFace->m_nextFace : m_first) = face->m_nextFace;
    (face->m_nextFace ? face->m_nextFace->m_previousFace : m_last) = face->m_previousFace;
    face->m_previousFace = face->m_nextFace = nullptr;
    face->m_list = nullptr;
    --m_count;
    Rewrap(face, face->m_wrapped, nullptr);
}

// Moves only the index entry; the caller sets m_wrapped itself. A null on one side means just
// adding or just removing, as Remove does with a null target.
void CFaceList::Rewrap(COleDisp* face, CRkObject* from, CRkObject* to) {
    if (from == to) return;
    if (from) {
        auto found = m_byObject.find(from);
        if (found != m_byObject.end()) {
            auto& faces = found->second;
            faces.erase(std::remove(faces.begin(), faces.end(), face), faces.end());
            if (faces.empty()) m_byObject.erase(found);
        }
    }
    if (to) m_byObject[to].push_back(face);
}

COleDisp* CFaceList::Find(CRkObject* object, const CRuntimeClass* faceClass) const {
    auto found = m_byObject.find(object);
    if (found == m_byObject.end()) return nullptr;
    // IsKindOf also accepts a face of a derived class, and the earliest indexed match wins.
    for (COleDisp* face : found->second)
        if (face->IsKindOf(faceClass)) return face;
    return nullptr;
}

std::vector<COleDisp*> CFaceList::Snapshot() const {
    std::vector<COleDisp*> faces;
    faces.reserve(m_count);
    // ForEach reads m_nextFace after the visit and Remove clears it, so removing the visited face
    // inside ForEach would end the loop early. Looping over the copy avoids that, but its pointers
    // carry no references.
    ForEach([&](COleDisp* face) { faces.push_back(face); });
    return faces;
}

// ---- CCmdTargetRk ----

CCmdTargetRk::CCmdTargetRk() : m_creatorThread(GetCurrentThreadId()) {
    EnableAutomation();
    AfxOleLockApp();
}

CCmdTargetRk::~CCmdTargetRk() { AfxOleUnlockApp(); }

HRESULT CCmdTargetRk::GetInterfaceSafetyOptions(REFIID, DWORD* supported, DWORD* enabled) {
    if (supported) *supported = kSafeOptions;
    if (enabled) *enabled = kSafeOptions;
    return S_OK;
}

HRESULT CCmdTargetRk::SetInterfaceSafetyOptions(REFIID, DWORD optionSetMask, DWORD) {
    // Only the mask is checked: a bit outside the two options fails, while a request to turn
    // either option off succeeds and changes nothing.
    return (optionSetMask & ~kSafeOptions) ? E_FAIL : S_OK;
}

void* CCmdTargetRk::GetInterface(REFIID iid) {
    if (iid == IID_IObjectSafety) return &m_xRkObjectSafety;
    return CCmdTarget::GetInterface(iid);
}

STDMETHODIMP CCmdTargetRk::XRkObjectSafety::GetInterfaceSafetyOptions(REFIID iid, DWORD* supported, DWORD* enabled) {
    return static_cast<CCmdTargetRk*>(Owner())->GetInterfaceSafetyOptions(iid, supported, enabled);
}

STDMETHODIMP CCmdTargetRk::XRkObjectSafety::SetInterfaceSafetyOptions(REFIID iid, DWORD mask, DWORD options) {
    return static_cast<CCmdTargetRk*>(Owner())->SetInterfaceSafetyOptions(iid, mask, options);
}

// ---- COleDisp ----

COleDisp::COleDisp() = default;

COleDisp::~COleDisp() { Detach(); }

int COleDisp::CountReferencesTo(CRkObject* object) {
    // Counts fields, not faces: after Attach without an extra object the result for the wrapped
    // object is 2, as m_wrapped and m_current both point to it.
    return (m_extra == object) + (m_wrapped == object) + (m_current == object);
}

IDispatch* COleDisp::FindOrCreate(CRkModelHost* control, CRkObject* object, const CRuntimeClass* faceClass,
                                  const CRuntimeClass* objectClass, CRkObject* extra) {
    if (!object) return nullptr;
    if (control) {
        // GetIDispatch(true) adds the caller's reference to a face that exists already; a new face
        // hands over its creation reference through Attach. A found face keeps its own extra
        // object, and the one passed here is ignored.
        if (COleDisp* face = control->Faces().Find(object, faceClass)) return face->GetIDispatch(true);
    } else {
        std::lock_guard<std::mutex> lock(GlobalLock());
        if (COleDisp* face = GlobalFaces().Find(object, faceClass)) return face->GetIDispatch(true);
    }
    CObject* made = faceClass->CreateObject();
    if (!made) ThrowMemoryException();
    auto* face = static_cast<COleDisp*>(made);
    IDispatch* dispatch = face->Attach(control, object, extra);
    face->SetOwnedByControl(control != nullptr);
    return dispatch;
}

void COleDisp::SetWrapped(CRkObject* object) {
    if (object == m_wrapped) return;
    // The new reference is taken before the old one goes, and the release comes last, when index
    // and field already name the new object.
    if (object) object->AddRef();
    CRkObject* previous = m_wrapped;
    if (m_list) {
        std::unique_lock<std::mutex> lock(GlobalLock(), std::defer_lock);
        if (m_list == &GlobalFaces()) lock.lock();
        m_list->Rewrap(this, previous, object);
    }
    m_wrapped = object;
    if (previous) previous->Release();
}

IDispatch* COleDisp::Attach(CRkModelHost* control, CRkObject* object, CRkObject* extra) {
    Detach();
    m_control = control;
    // The objects are set before the face is listed, because Add takes the index key from
    // m_wrapped.
    SetObjectRef(&m_wrapped, object);
    SetObjectRef(&m_current, object);
    SetObjectRef(&m_extra, extra);
    if (control) {
        control->Faces().Add(this);
    } else {
        std::lock_guard<std::mutex> lock(GlobalLock());
        GlobalFaces().Add(this);
    }
    return GetIDispatch(false);
}

void COleDisp::Detach() {
    // Leaving the list comes first, while m_wrapped still gives the key of the index entry to
    // remove.
    if (m_list) {
        if (m_list == &GlobalFaces()) {
            std::lock_guard<std::mutex> lock(GlobalLock());
            m_list->Remove(this);
        } else {
            m_list->Remove(this);
        }
    }
    m_control = nullptr;
    SetObjectRef(&m_wrapped, static_cast<CRkObject*>(nullptr));
    SetObjectRef(&m_current, static_cast<CRkObject*>(nullptr));
    SetObjectRef(&m_extra, static_cast<CRkObject*>(nullptr));
}

void COleDisp::SetObject(CRkObject* object) {
    // A creatable face's own object: the face is free-standing.
    if (!m_list) {
        std::lock_guard<std::mutex> lock(GlobalLock());
        // On a new face m_wrapped is still null, so Add makes no index entry; SetWrapped below
        // makes it.
        GlobalFaces().Add(this);
    }
    SetWrapped(object);
    if (object) object->Release();  // SetWrapped added a reference; the caller's is taken over
    SetObjectRef(&m_current, object);
}

CRkObject* COleDisp::GetObject(BOOL raisePending) {
    // A free-standing face passes with a null control; an owned face whose control was cleared
    // fails even though it still holds its object.
    if (!m_wrapped || (m_ownedByControl && !m_control)) RaiseError(kScodeInvalidArgument, kStrCantAccessItem, -1);
    if (raisePending && m_wrapped->IsKindOf(RuntimeClassOf<CRkControlObject>())) {
        auto* object = static_cast<CRkControlObject*>(m_wrapped);
        if (const long error = object->GetPendingError()) RaiseErrorWithCodeText(error, 0, -1);
    }
    return m_wrapped;
}

CRkModelHost* COleDisp::GetControl() {
    if (m_ownedByControl && !m_control) RaiseError(kScodeInvalidArgument, kStrCantAccessItem, -1);
    return m_control;
}

void COleDisp::ClearControl() {
    // The control is going: the face leaves its list and, if owned, refuses every further use.
    if (m_list && m_list != &GlobalFaces()) m_list->Remove(this);
    m_control = nullptr;
}

void COleDisp::CopyCurrentObject(CCopyContext* context) { CopyObjectRef(m_current, &m_current, m_wrapped, context); }

void COleDisp::ResetCurrentObject() { SetObjectRef(&m_current, m_wrapped); }

void COleDisp::SetCurrentObject(CRkObject* object) { SetObjectRef(&m_current, object); }

void COleDisp::CopyBackCurrentObject(CCopyContext* context) {
    CRkObject* from = m_current ? m_current : m_wrapped;
    if (!from) return;
    // Only a copy that the model's copy made: a copy made here would belong to nothing but this face,
    // and the control would collect it while the copy still records it.
    const CRkRef<CRkObject> copy = CRkRef<CRkObject>::Adopt(context->Lookup(from));
    if (!copy) {
        ResetCurrentObject();
        return;
    }
    // The face takes its own reference here, since copy gives up the one from Lookup at the end of
    // the scope. m_current is left as it was.
    SetWrapped(copy.Get());
}

long COleDisp::GetTagOfDispatch(IDispatch* dispatch) {
    CCmdTarget* target = CCmdTarget::FromIDispatch(dispatch);
    // A result of 0 stands both for an untagged face and for a dispatch that is no COleDisp;
    // SetTagOfDispatch reports the second case with FALSE.
    return target && target->IsKindOf(RuntimeClassOf<COleDisp>()) ? static_cast<COleDisp*>(target)->m_tag : 0;
}

BOOL COleDisp::SetTagOfDispatch(IDispatch* dispatch, long tag) {
    CCmdTarget* target = CCmdTarget::FromIDispatch(dispatch);
    if (!target || !target->IsKindOf(RuntimeClassOf<COleDisp>())) return FALSE;
    static_cast<COleDisp*>(target)->m_tag = tag;
    return TRUE;
}

size_t COleDisp::GlobalFaceCount() {
    std::lock_guard<std::mutex> lock(GlobalLock());
    return GlobalFaces().Size();
}
