// A model object that belongs to a control: it knows the control (taken from the thread's creating
// control when it is made), has a name and option bits, tells the control when it changes, and may
// hold a pending error that its face raises on the next access.
#pragma once

#include "framework/objects/model_host.h"
#include "framework/objects/rk_object.h"

class CRkBindingHolderArray;
class CRkObjectArray;
class CRkPersonalityLink;

// Visits model objects by their kind: a plain object calls VisitObject, an object array VisitArray,
// a personality link VisitPersonalityLink.
class CRkVisitor {
  public:
    virtual long VisitObject(CRkControlObject* object) { return 0; }
    virtual long VisitArray(CRkObjectArray* array) { return 0; }
    virtual long VisitOther(CRkObject* object) { return 0; }
    virtual long VisitPersonalityLink(CRkPersonalityLink* link) { return 0; }

  protected:
    ~CRkVisitor() = default;
};

class CRkControlObject : public CRkObject {
    RK_DECLARE_CLASS(CRkControlObject)
  public:
    enum : unsigned long { kOptionPersistName = 1 };

    CRkControlObject();
    ~CRkControlObject() override;

    void CopyFrom(CRkObject* source, CRkObject* reference, CCopyContext* context) override;
    void Exchange(CPropExchange* exchange, CPersistContext* context) override;
    void Release() override;
    long GetAuxValue() override { return m_auxValue; }
    void SetAuxValue(long value) override { m_auxValue = value; }

    virtual void SetControl(CRkModelHost* control) { m_control = control; }
    virtual void OnUserModeChanged(BOOL userMode) {}
    virtual void AttachSubObjects();
    virtual void DetachSubObjects();
    virtual void BeginAccess();
    virtual void EndAccess();
    virtual void BeginModify() {}
    // Called once on an object made with its defaults (not loaded or copied).
    virtual void OnDefaultModelCreated() {}
    virtual std::string GetName() { return m_name; }
    virtual void SetName(const std::string& name);
    virtual BOOL SetOption(unsigned long mask, BOOL on) { return SetOptionBits(&m_options, on, mask); }
    virtual void SetPendingError(long error) { m_pendingError = error; }
    virtual void ClearPendingError() { SetPendingError(0); }
    virtual long GetPendingError() { return m_pendingError; }
    virtual void OnOptionsChanged(unsigned long changedBits) {}
    virtual BOOL IsRunTime() { return m_runTime; }
    virtual void SetRunTime(BOOL runTime);
    // A new object that shares this one's data, with a reference for the caller; or null.
    virtual CRkControlObject* CreateAttachedObject() { return nullptr; }
    virtual void BoundPropertyChanged(DISPID dispid);
    virtual void NotifyChanged(BOOL changed);
    virtual BOOL EnableControlEvents(BOOL enable);
    virtual BOOL CanFireControlEvents();
    virtual long AcceptVisitor(CRkVisitor* visitor) { return visitor->VisitObject(this); }

    // ---- Data binding ----
    // A new binding at `index` (at the end when out of range) in the existing bindings list, named
    // "Binding-" and the first free number; the list holds it, no reference is added.
    virtual CRkControlObject* AddBinding(long index);
    virtual BOOL IsBindable(long selector);
    // The IDispatch (with a reference) whose properties bindings of this object reach for the selector
    // (the tag of the face through which the object was named); null when nothing of it binds.
    virtual IDispatch* GetBindingDispatch(long selector) { return nullptr; }
    // A bindable property changed: passes it to the bindings of the control's current model object.
    virtual void ForwardToBindings(CRkControlObject* object, DISPID dispid, const VARIANT* value, long selector);
    // Puts nothing and gets nothing without a binding dispatch; `index` is not used.
    void SetBoundProperty(DISPID dispid, const VARIANT* value, long index, long selector);
    void GetBoundProperty(DISPID dispid, VARIANT* out, long selector);
    // Raises 0x800A017C "The specified property is not bindable..." when the name is not found.
    DISPID GetBoundPropertyId(const std::string& name, long selector);
    CRkBindingHolderArray* GetBindings() const { return m_bindings; }
    // The only stored version that carries "Bindings".
    static constexpr long kBindingsVersion = 0x30000;

    CRkModelHost* GetControl() const { return m_control; }
    // The holder, or the control's design root when no holder is set (no reference added).
    CRkObject* GetOwner();
    void SetOwner(CRkObject* owner) { m_owner = owner; }
    // The control's run-time root for a run-time object, else its design root.
    CRkObject* GetControlModel();
    CRkControlObject* GetAttachedObject() const { return m_attached; }
    void SetAttachedObject(CRkControlObject* attached);
    BOOL HasPendingError() { return GetPendingError() != 0; }
    unsigned long GetOptions() const { return m_options; }
    void SetOldStreamOptions(BOOL set) { m_oldStreamOptions = set; }

    // Setters that tell the control: FALSE for an unchanged value, else store, notify and TRUE.
    BOOL SetLongProp(long* member, long value);
    BOOL SetShortProp(short* member, short value);
    BOOL SetDoubleProp(double* member, double value);
    BOOL SetStringProp(std::string* member, const std::string& value);
    BOOL SetObjectProp(CRkObject** member, CRkObject* value);
    // Range setters raise 0x800A0005 with `stringId` (0: "Value not in enumeration." for integers,
    // "Value out of range." for doubles) and store nothing when the value is outside [low, high].
    BOOL SetLongInRange(long* member, long value, long low, long high, UINT stringId = 0);
    BOOL SetShortInRange(short* member, long value, long low, long high, UINT stringId = 0);
    BOOL SetUShortInRange(unsigned short* member, long value, long low, long high, UINT stringId = 0);
    BOOL SetDoubleInRange(double* member, double value, double low, double high, UINT stringId = 0);
    BOOL SetOptionBits(unsigned long* member, BOOL on, unsigned long mask);

    // Record table of three 32-bit words a record (the draw objects fill it).
    struct Record {
        long a, b, c;
    };
    void SetRecords(long count, const long* words);
    const std::vector<Record>& Records() const { return m_records; }

    // The per-thread creation state: objects take their control and run-time flag from it.
    static CRkModelHost* GetCreatingControl();
    static void SetCreatingControl(CRkModelHost* control);
    static BOOL GetCreatingRunTime();
    static void SetCreatingRunTime(BOOL runTime);
    // Creates an object of the class for `control`; throws CMemoryException (after restoring the
    // creation state) when it cannot.
    static CRkObject* CreateObjectForControl(const CRuntimeClass* runtimeClass, CRkModelHost* control);
    // Creates a child of `owner`: same control and run-time flag.
    static CRkObject* CreateChildObject(const CRuntimeClass* runtimeClass, CRkControlObject* owner);
    template <class T>
    static T* CreateChild(CRkControlObject* owner) {
        return static_cast<T*>(CreateChildObject(RuntimeClassOf<T>(), owner));
    }

    // A weak reference: the record's target becomes null when the object dies.
    struct WeakReference {
        CRkControlObject* target = nullptr;
        long word = 0;
        WeakReference* next = nullptr;
    };
    void AddWeakReference(WeakReference* record);
    void RemoveWeakReference(WeakReference* record);

  protected:
    // Points loaded bindings at their list, and gives the list an editor owned by this object when the
    // stored data had none.
    void AdoptLoadedBindings();
    // Stores the option word as it is: no notification (construction and loading).
    void StoreOptions(unsigned long options) { m_options = options; }

  private:
    unsigned long m_options = 0;
    BOOL m_releaseGuard = FALSE;
    CRkModelHost* m_control;
    std::string m_name;
    CRkControlObject* m_attached = nullptr;
    CRkObject* m_owner = nullptr;  // not counted
    BOOL m_oldStreamOptions = FALSE;
    BOOL m_runTime;
    long m_pendingError = 0;
    long m_auxValue = 0;
    WeakReference* m_weakReferences = nullptr;
    std::vector<Record> m_records;
    CRkBindingHolderArray* m_bindings = nullptr;  // counted
};

// Sets the thread's creating control (and run-time flag) for a scope, and puts the previous ones back.
class CCreatingControlScope {
  public:
    CCreatingControlScope(CRkModelHost* control, BOOL runTime);
    ~CCreatingControlScope();
    CCreatingControlScope(const CCreatingControlScope&) = delete;
    CCreatingControlScope& operator=(const CCreatingControlScope&) = delete;

  private:
    CRkModelHost* m_control;
    BOOL m_runTime;
};
