// Automation faces: the COM objects through which clients reach model objects. There is at most one
// live face for each model object and face class, so that the same object always gives the same
// IDispatch. Faces of a control's objects are listed with the control and die with it; faces of
// free-standing objects are listed globally.
#pragma once

#include "framework/automation/face_list.h"
#include "framework/objects/control_object.h"
#include "platform/automation/cmd_target.h"

// The automation base below every face: it keeps the module loaded while it lives, records the
// thread that made it, and answers IObjectSafety (safe for scripting and for initialisation).
class CCmdTargetRk : public CCmdTarget {
    RK_DECLARE_CLASS(CCmdTargetRk)
  public:
    CCmdTargetRk();
    ~CCmdTargetRk() override;
    DWORD CreatorThread() const { return m_creatorThread; }

    virtual HRESULT GetInterfaceSafetyOptions(REFIID iid, DWORD* supported, DWORD* enabled);
    virtual HRESULT SetInterfaceSafetyOptions(REFIID iid, DWORD optionSetMask, DWORD enabledOptions);

  protected:
    void* GetInterface(REFIID iid) override;

  private:
    struct XRkObjectSafety : CNestedInterface<IObjectSafety> {
        using CNestedInterface::CNestedInterface;
        STDMETHODIMP GetInterfaceSafetyOptions(REFIID iid, DWORD* supported, DWORD* enabled) override;
        STDMETHODIMP SetInterfaceSafetyOptions(REFIID iid, DWORD optionSetMask, DWORD enabledOptions) override;
    };
    DWORD m_creatorThread;
    XRkObjectSafety m_xRkObjectSafety{this};
};

class COleDisp : public CCmdTargetRk {
    RK_DECLARE_CLASS(COleDisp)
  public:
    COleDisp();
    ~COleDisp() override;

    virtual int CountReferencesTo(CRkObject* object);
    virtual CRkObject* GetExtraObject() { return m_extra; }
    virtual void SetOwnedByControl(BOOL owned) { m_ownedByControl = owned; }
    virtual BOOL IsOwnedByControl() { return m_ownedByControl; }
    virtual BOOL BelongsToControl() { return TRUE; }

    // The face of `object` (of `faceClass`), found or made; null for a null object. One reference
    // for the caller.
    static IDispatch* FindOrCreate(CRkModelHost* control, CRkObject* object, const CRuntimeClass* faceClass,
                                   const CRuntimeClass* objectClass, CRkObject* extra);
    IDispatch* Attach(CRkModelHost* control, CRkObject* object, CRkObject* extra);
    void Detach();
    // Takes over the caller's reference as the wrapped object (creatable faces' constructors).
    void SetObject(CRkObject* object);
    // The model object. Raises "Can't access item" when there is none or the face's control is gone,
    // and with `raisePending` a pending error of the object.
    CRkObject* GetObject(BOOL raisePending = TRUE);
    CRkObject* GetCheckedObject() { return GetObject(TRUE); }
    template <class T>
    T* Model(BOOL raisePending = TRUE) {
        return static_cast<T*>(GetObject(raisePending));
    }
    CRkObject* GetCurrentObject() const { return m_current; }
    CRkModelHost* GetControl();
    CRkModelHost* GetControlUnchecked() const { return m_control; }
    void ClearControl();
    void CopyCurrentObject(CCopyContext* context);
    void ResetCurrentObject();
    // The run-time twin of the wrapped object, for a face made while its control runs on a run-time copy.
    void SetCurrentObject(CRkObject* object);
    // The face moves to the copy that `context` made of its current object. A face whose object was not
    // copied (it has left the model) keeps the object it wraps.
    void CopyBackCurrentObject(CCopyContext* context);
    long GetTag() const { return m_tag; }
    void SetTag(long tag) { m_tag = tag; }

    static long GetTagOfDispatch(IDispatch* dispatch);
    static BOOL SetTagOfDispatch(IDispatch* dispatch, long tag);
    static size_t GlobalFaceCount();  // free-standing faces alive, for leak checks
    CRkObject* GetWrappedObject() const { return m_wrapped; }

  private:
    friend class CFaceList;
    void SetWrapped(CRkObject* object);  // with a reference, keeping the face list's index
    CFaceList* m_list = nullptr;
    COleDisp* m_previousFace = nullptr;
    COleDisp* m_nextFace = nullptr;
    BOOL m_ownedByControl = FALSE;
    CRkObject* m_extra = nullptr;
    CRkObject* m_wrapped = nullptr;
    CRkObject* m_current = nullptr;
    CRkModelHost* m_control = nullptr;
    long m_tag = 0;
};

template <class F>
void CFaceList::ForEach(F&& visit) const {
    for (COleDisp* face = m_first; face; face = face->m_nextFace) visit(face);
}

// A face's model of the type T, fetched as every body does first.
template <class T>
T& ModelOf(COleDisp& face) {
    return *static_cast<T*>(face.GetObject(TRUE));
}

// The face that a class's factory creates: the constructor makes a fresh model object.
#define RK_FACE_CONSTRUCTOR(Face, Model) \
    Face() { SetObject(CreateObject<Model>()); }
