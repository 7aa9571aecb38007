/*
 * Moves a control's model graph between storage, the design root in m_root and the run-time copy
 * in m_runtime. DoPropExchange reads or writes one graph through ExchangeControlState, which puts
 * a default model in place of one that will not load. CreateRuntimeCopy, ApplyRuntimeToDesign and
 * DropRuntimeCopy carry the graph between the two slots and move the faces along, pairing old and
 * new objects through a CCopyContext and the twin map. The preview frame, the bindings and the
 * downloads hang on the same models, so their code has to cope with a model that is absent,
 * replaced or being destroyed. Order matters throughout: members are often cleared before a call
 * that could come back to the control.
 */
#include "framework/controls/model_control.h"

#include <perhist.h>

#include <algorithm>
#include <unordered_set>

#include "framework/automation/collection.h"
#include "framework/binding/binding.h"
#include "framework/binding/binding_face.h"
#include "framework/controls/data_path.h"
#include "framework/errors/errors.h"
#include "framework/pages/preview.h"
#include "platform/control/property_page.h"
#include "framework/module/registry.h"
#include "framework/persistence/persist_context.h"
#include "platform/automation/fpu_guard.h"

RK_IMPLEMENT_ABSTRACT_MODEL(CRkOleControl, CRkSimpleOleControl, "CRkOleControl")

const automation::AutomationClass kModelControlClass = automation::Interface<CRkOleControl>(
    "RkModelControl", {.help = "What a control with stored settings answers to.", .hidden = true},
    {
        automation::Method(514, "ImportStyle", &CRkOleControl::ImportStyle, "FileName",
                           "Loads the control's settings from a style file."),
        automation::Method(513, "ExportStyle", &CRkOleControl::ExportStyle, "FileName",
                           "Saves the control's settings to a style file."),
        automation::ReadOnly(CRkOleControl::kBindingsDispid, "RkBindings", &CRkOleControl::GetRkBindings)
            .NotInTypeLib(),
    },
    &kSimpleControlClass);

namespace {
// From this version on a stream is read with naming mode 0 first and carries an "Opts" entry. A
// stream of version 0x10000 has "Reset" and "CompatibleVers" but no "Opts", and starts with naming
// mode 1.
constexpr DWORD kFirstNewNamingVersion = 0x10001;
constexpr const char* kSavingFailedText = "Error Saving control";
// {91A565C1-E38F-11D0-94BF-00A0C9055CBF}: not in the import libraries.
const IID kIidPersistHistory = {0x91A565C1, 0xE38F, 0x11D0, {0x94, 0xBF, 0x00, 0xA0, 0xC9, 0x05, 0x5C, 0xBF}};
// {5F3B0060-5542-11D1-B2D8-006097B77FF4}
const CLSID kHistoryClassId = {0x5F3B0060, 0x5542, 0x11D1, {0xB2, 0xD8, 0x00, 0x60, 0x97, 0xB7, 0x7F, 0xF4}};

// Shared by the controls in the process. It has to be recursive: DoPropExchange holds it while
// ExchangeControlState takes it again on the same thread.
CLazyCriticalSection g_exchangeLock;

// Gives null both for a null pointer and for a model object of another class, so callers can put
// the result straight into an `if` and skip the notification.
CRkControlObject* AsControlObject(CRkObject* object) {
    return object && object->IsKindOf(RuntimeClassOf<CRkControlObject>()) ? static_cast<CRkControlObject*>(object)
                                                                          : nullptr;
}
}  // namespace

// Saves and restores through the control's own LoadState and SaveState rather than a format of its
// own. Both calls run inside CatchAtComBoundary because a C++ exception must not leave a COM
// method.
struct CRkOleControl::XPersistHistory : CNestedInterface<IPersistHistory> {
    using CNestedInterface::CNestedInterface;
    CRkOleControl* Control() const { return static_cast<CRkOleControl*>(Owner()); }
    STDMETHODIMP GetClassID(CLSID* clsid) override {
        if (!clsid) return E_POINTER;
        *clsid = kHistoryClassId;
        return S_OK;
    }
    STDMETHODIMP LoadHistory(IStream* stream, IBindCtx*) override {
        if (!stream) return E_POINTER;
        return CatchAtComBoundary([&] { return Control()->LoadState(stream); });
    }
    STDMETHODIMP SaveHistory(IStream* stream) override {
        if (!stream) return E_POINTER;
        return CatchAtComBoundary([&] { return Control()->SaveState(stream); });
    }
    STDMETHODIMP SetPositionCookie(DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP GetPositionCookie(DWORD*) override { return E_NOTIMPL; }
};

CRkOleControl::CRkOleControl() : m_xPersistHistory(std::make_unique<XPersistHistory>(this)) {
    m_messageWindow.SetOwner(this);
    InternalSetReadyState(READYSTATE_UNINITIALIZED);
    // Both verbs pass TRUE for designModel and so work on the root model even while a run-time
    // copy stands; ImportStyleDialog and ExportStyleDialog pass FALSE.
    AddVerb(LoadResString(kStrImportStyleVerb), [this](LPMSG, HWND, LPCRECT) {
        StyleDialog(FALSE, TRUE);
        return TRUE;
    });
    AddVerb(LoadResString(kStrExportStyleVerb), [this](LPMSG, HWND, LPCRECT) {
        StyleDialog(TRUE, TRUE);
        return TRUE;
    });
}

// m_destroying comes first because DropRuntimeCopy and OnObjectReleased read it. With it set,
// releasing the models below no longer sends OnObjectReleased searching for faces to cut loose;
// the loop over the faces does that for the whole list.
CRkOleControl::~CRkOleControl() {
    m_destroying = TRUE;
    // The member is emptied before the call, so code reached from DetachFromControl finds no page
    // to notify.
    if (m_popupAnchor) std::exchange(m_popupAnchor, nullptr)->DetachFromControl();
    if (m_runtime) DropRuntimeCopy();
    DestroyPopupFrame();
    SetRootObject(nullptr);
    // Faces that clients keep refuse every use from now on, and let go of their objects; enumerators
    // let go of their arrays.
    for (COleDisp* face : m_faces.Snapshot()) {
        face->ClearControl();
        face->Detach();
    }
    NotifyEnumeratorsControlGone(this);
    // The list is emptied before the first path is touched. Should ResetData lead to
    // OnDataPathStopped, that method finds no path at the front and leaves the delete to this
    // loop.
    for (CRkDataPath* path : std::exchange(m_dataPaths, {})) {
        path->ResetData();
        delete path;
    }
    // Messages still queued, such as kConnectBindings, go before the owner is cleared and the
    // window destroyed, so none is delivered to a half-destroyed control.
    m_messageWindow.RemovePendingMessages();
    m_messageWindow.SetOwner(nullptr);
    m_messageWindow.DestroyWindow();
}

void* CRkOleControl::GetInterface(REFIID iid) {
    if (iid == kIidPersistHistory) return m_xPersistHistory.get();
    return CRkSimpleOleControl::GetInterface(iid);
}

// The flag lets the root be told once, however often this runs. Events are off during BeginModify,
// so the notification cannot fire into a container that has just let go, and the earlier setting
// is put back afterwards.
void CRkOleControl::OnFinalRelease() {
    if (!m_finalReleaseDone) {
        m_finalReleaseDone = TRUE;
        if (CRkControlObject* root = AsControlObject(m_root)) {
            const BOOL previous = EnableEvents(FALSE);
            root->BeginModify();
            EnableEvents(previous);
        }
    }
    CRkSimpleOleControl::OnFinalRelease();
}

// ---- The model ----

CRkObject* CRkOleControl::GetRootObject(BOOL addRef) {
    // With addRef the caller owns a reference and must release it; without it the pointer is
    // borrowed and lasts only as long as the slot keeps the object.
    if (addRef && m_root) m_root->AddRef();
    return m_root;
}

// Null when no run-time copy stands. The overload without a parameter falls back to the root
// instead, so the two are not interchangeable.
CRkObject* CRkOleControl::GetRuntimeRootObject(BOOL addRef) {
    if (addRef && m_runtime) m_runtime->AddRef();
    return m_runtime;
}

// The slot keeps a reference of its own: DoPropExchange still releases the one it holds after
// calling this.
void CRkOleControl::SetRootObject(CRkObject* root) { SetObjectRef(&m_root, root); }

BOOL CRkOleControl::CanFireEvents() { return m_root ? CRkSimpleOleControl::CanFireEvents() : FALSE; }

// Copies the root graph into m_runtime, then lets each face look up its object's copy in the same
// context. RememberTwins has to read the pairs before the context is reset.
void CRkOleControl::CreateRuntimeCopy() {
    // While set, OnPersistentModelChange returns at once, so making the copy does not mark the
    // control as modified. The former value is restored rather than FALSE, which keeps a nested
    // call from ending the outer one's protection.
    const BOOL copying = std::exchange(m_copying, TRUE);
    {
        CCreatingControlScope scope(this, TRUE);
        CCopyContext context;
        CopyObjectRef(m_root, &m_runtime, m_root, &context);
        for (COleDisp* face : m_faces.Snapshot()) face->CopyCurrentObject(&context);
        RememberTwins(context, TRUE);
        context.Reset();
    }
    // Cleared after the copying, so change notices raised on the way do not make an untouched copy
    // look edited.
    m_runtimeModified = FALSE;
    m_copying = copying;
}

// The twin map holds uncounted pointers into the copy and is emptied first. The faces then go back
// to their design objects before the copy's reference is released.
void CRkOleControl::DropRuntimeCopy() {
    m_runtimeTwins.clear();
    for (COleDisp* face : m_faces.Snapshot()) face->ResetCurrentObject();
    if (CRkControlObject* root = AsControlObject(m_root)) root->AttachSubObjects();
    if (CRkControlObject* copy = AsControlObject(m_runtime)) {
        // A count above 1 means someone besides this slot holds the copy. It will outlive the
        // release below, so it loses its pointer to the control, which could otherwise die before
        // it.
        if (copy->GetRefCount() > 1)
            copy->SetControl(nullptr);
        else if (!m_destroying)
            copy->BeginAccess();
    }
    SetObjectRef(&m_runtime, static_cast<CRkObject*>(nullptr));
    DestroyPopupFrame();
}

// With a null argument the run-time copy is the source, and it is copied only if it was modified.
// A model passed in is copied regardless of that flag. The closing notification with
// DISPID_UNKNOWN, meaning that several properties may have changed, is sent even when nothing was
// copied.
void CRkOleControl::ApplyRuntimeToDesign(CRkObject* given) {
    CRkObject* source = given ? given : m_runtime;
    if ((source && m_runtimeModified) || given) {
        {
            // The old design model stays alive until the faces have moved to its successor: released
            // earlier, it would count as held only by faces, which would be cut loose.
            CRkRef<CRkObject> previous(m_root);
            CCreatingControlScope scope(this, FALSE);
            CCopyContext context;
            CopyObjectRef(source, &m_root, m_root, &context);
            // A model from elsewhere has no recorded relation to the objects the faces stand for,
            // so the faces are detached and the twins forgotten instead of being carried over.
            if (given && given != m_runtime) {
                for (COleDisp* face : m_faces.Snapshot()) face->Detach();
                m_runtimeTwins.clear();
            } else {
                // Has to precede the loop below: it moves faces made in the meantime onto run-time
                // objects, which are the sources this context can translate into new design
                // objects.
                FindTwinsOfLaterFaces(context);
                for (COleDisp* face : m_faces.Snapshot()) face->CopyBackCurrentObject(&context);
                RememberTwins(context, FALSE);
            }
            context.Reset();
        }
        // With the run-time slot empty the change counts as persistent.
        CRkObject* runtime = std::exchange(m_runtime, nullptr);
        OnPersistentModelChange(TRUE);
        m_runtime = runtime;
    }
    m_runtimeModified = FALSE;
    BoundPropertyChanged(DISPID_UNKNOWN);
}

// The key is the design object whichever way the copy went. Copying design object D to R stores
// [D] = R; applying R back as D2 has R as the source, so the pair is turned round and stored as
// [D2] = R.
void CRkOleControl::RememberTwins(const CCopyContext& context, BOOL fromDesign) {
    m_runtimeTwins.clear();
    // The context numbers its pairs from 1 to Count() inclusive.
    for (long i = 1; i <= context.Count(); ++i) {
        CRkObject* source = context.SourceAt(i);
        CRkObject* copy = context.CopyAt(i);
        if (fromDesign)
            m_runtimeTwins[source] = copy;
        else
            m_runtimeTwins[copy] = source;
    }
}

// Example: a client asks for a face of design object D while the run-time copy stands, and D's
// twin is R. If this apply copied R, the face is set to R, and CopyBackCurrentObject can then take
// it to R's new design object. Otherwise the face is left as it is.
void CRkOleControl::FindTwinsOfLaterFaces(const CCopyContext& context) {
    // Only what this copy reached is known to be alive: a twin that the run-time copy has dropped since
    // is not followed.
    std::unordered_set<CRkObject*> copied;
    for (long i = 1; i <= context.Count(); ++i) copied.insert(context.SourceAt(i));
    for (COleDisp* face : m_faces.Snapshot()) {
        CRkObject* current = face->GetCurrentObject();
        // A face whose current object was itself a source of this copy needs no twin.
        if (!current || copied.count(current)) continue;
        const auto twin = m_runtimeTwins.find(current);
        if (twin == m_runtimeTwins.end() || !copied.count(twin->second)) continue;
        // The map does not keep its objects alive, so an address could meanwhile belong to a
        // different object. Requiring the same class keeps a face from ending up on an object of
        // another kind.
        if (twin->second->GetRuntimeClass() == current->GetRuntimeClass()) face->SetCurrentObject(twin->second);
    }
}

// Ignored while a run-time copy is being made and while there is no root, so neither that copying
// nor building the first model marks the control as modified.
void CRkOleControl::OnPersistentModelChange(BOOL changed) {
    if (m_copying || !GetRootObject(FALSE)) return;
    OnModelChanged(TRUE, changed);
    SetModifiedFlag(TRUE);
}

// The control's modified flag stays untouched here: edits to the copy count for the container only
// once ApplyRuntimeToDesign has brought them into the root.
void CRkOleControl::OnRuntimeModelChange(BOOL changed) {
    m_runtimeModified = TRUE;
    if (m_popupAnchor) m_popupAnchor->NotifyControlModified();
    OnModelChanged(FALSE, changed);
}

void CRkOleControl::OnModelChanged(BOOL persistent, long) {
    // The frame is given the run-time root to show, so a change of the design model gives it
    // nothing to redraw.
    if (!persistent && m_popupFrame) m_popupFrame->Refresh(FALSE);
}

// ---- The popup frame ----

void CRkOleControl::DestroyPopupFrame() {
    // Emptied first, so a refresh triggered while the window goes down finds no frame. The window
    // is destroyed before the object that serves it is deleted.
    CPPPreview* frame = std::exchange(m_popupFrame, nullptr);
    if (!frame) return;
    if (frame->GetSafeHwnd()) ::DestroyWindow(frame->GetSafeHwnd());
    delete frame;
}

void CRkOleControl::SetPopupAnchor(CRkPageAnchor* page) {
    // A frame that had lost its page is rebuilt rather than reused, since it was given the
    // run-time copy that stood when it was made. Going straight from one page to another keeps the
    // frame and changes only its anchor; passing null merely hides it.
    if (!m_popupAnchor && m_popupFrame) DestroyPopupFrame();
    m_popupAnchor = page;
    if (!m_popupFrame && page) {
        m_popupFrame = CreatePopupFrame();
        if (m_popupFrame) {
            m_popupFrame->SetObject(GetRuntimeRootObject(FALSE));
            HWND pageWindow = page->AnchorWindow();
            m_popupFrame->CreatePopup(pageWindow);
            RECT pageRect{}, frameRect{};
            ::GetWindowRect(pageWindow, &pageRect);
            ::GetWindowRect(m_popupFrame->GetSafeHwnd(), &frameRect);
            const long width = frameRect.right - frameRect.left, height = frameRect.bottom - frameRect.top;
            const long screenWidth = GetSystemMetrics(SM_CXSCREEN);
            // Beside the page, on the side where there is room: to its left when the frame fits there
            // or when there is more room to the left than to the right.
            long left = pageRect.left - width;
            // Example on a screen 1280 wide with a frame of 300: a page from 400 to 900 gives left
            // = 100, which fits. A page from 200 to 700 gives -100, and its 200 on the left is
            // less than the 580 on the right, so the frame goes to 700.
            if (!(left > 0 || pageRect.left > screenWidth - pageRect.right)) left = pageRect.right;
            ::MoveWindow(m_popupFrame->GetSafeHwnd(), left, pageRect.top, width, height, TRUE);
        }
    }
    if (m_popupFrame) m_popupFrame->SetAnchor(page);
    if (page) {
        ShowPopup(page);
    } else if (m_popupFrame && m_popupFrame->GetSafeHwnd()) {
        m_popupFrame->Show(FALSE);
    }
}

void CRkOleControl::ShowPopup(CRkPageAnchor*) {
    if (!m_popupFrame || !IsWindow(m_popupFrame->GetSafeHwnd())) return;
    // Sized while still hidden when first shown, so the user does not see it change size.
    m_popupFrame->SizeToContent();
    m_popupFrame->Show(TRUE);
    ::EnableWindow(m_popupFrame->GetSafeHwnd(), TRUE);
}

BOOL CRkOleControl::OwnsPropertyPage(COlePropertyPage* page) {
    // A cross-cast: it succeeds only when the page's actual class also derives from CRkPageAnchor,
    // and gives null for foreign pages and for a null pointer.
    auto* ours = dynamic_cast<CRkPageAnchor*>(page);
    if (!ours) return FALSE;
    CLSID id{};
    ours->GetClassID(&id);
    for (const CLSID& listed : GetPropPageIDs())
        if (listed == id) return TRUE;
    return FALSE;
}

// Expects to be called while the reference being given up is still counted, which is why a count
// of 1 means destruction and why one is subtracted below. It frees objects that would otherwise
// stay alive only through this control's own faces and downloads.
void CRkOleControl::OnObjectReleased(CRkControlObject* object) {
    if (object->GetRefCount() == 1) m_runtimeTwins.erase(object);  // it goes now
    if (m_destroying) return;
    const long others = static_cast<long>(object->GetRefCount()) - 1;
    if (others <= 0) return;
    // Counting first: only when every other reference belongs to this control's faces are they dropped.
    long n = others;
    // Example: a count of 4 leaves 3 others. Faces holding 2 and 1 of them bring n to 0 and are
    // cut loose below. If one of the 3 belongs to an outside holder, n stays at 1 and nothing is
    // touched.
    m_faces.ForEach([&](COleDisp* face) {
        if (n > 0) n -= face->CountReferencesTo(object);
    });
    // Each download holds one reference to its target, the one LoadDataPath added.
    for (CRkDataPath* path : m_dataPaths)
        if (n > 0 && path->GetTarget() == object) --n;
    if (n != 0) return;
    n = others;
    // Detaching a face or deleting a path can release further objects and change both lists, so
    // after each removal the search starts again with a fresh snapshot and fresh iterators. It
    // ends when n reaches 0 or a pass finds no holder.
    bool restart = true;
    while (restart && n > 0) {
        restart = false;
        for (COleDisp* face : m_faces.Snapshot()) {
            const int held = face->CountReferencesTo(object);
            if (!held) continue;
            n -= held;
            face->Detach();
            restart = true;
            break;
        }
        if (restart) continue;
        for (auto it = m_dataPaths.begin(); it != m_dataPaths.end(); ++it) {
            if ((*it)->GetTarget() != object) continue;
            CRkDataPath* path = *it;
            // Taken out before the delete, so a call back into this class during destruction no
            // longer meets the path in the list.
            m_dataPaths.erase(it);
            --n;
            delete path;
            restart = true;
            break;
        }
    }
}

// The version is ignored here: a stream of whatever age is read with the stock properties of the
// control's automation class. A derived control can override this where an older format had a
// different set.
DWORD CRkOleControl::GetStockPropMask(DWORD) { return StockPropMaskOf(GetAutomationClass()); }

// ---- Faces ----

CRkObject* CRkOleControl::ModelFromDispatch(IDispatch* dispatch, const CRuntimeClass* requiredClass, COleDisp** face,
                                            BOOL raise) {
    // Accepts a face of whichever control, as it has no list to check against. `face` is filled
    // only when the wrapped object also has the required class, and a null dispatch gives null
    // without raising.
    if (face) *face = nullptr;
    if (!dispatch) return nullptr;
    CCmdTarget* target = CCmdTarget::FromIDispatch(dispatch);
    CRkObject* model = nullptr;
    if (target && target->IsKindOf(RuntimeClassOf<COleDisp>())) {
        auto* found = static_cast<COleDisp*>(target);
        CRkObject* object = found->GetWrappedObject();
        if (object && (!requiredClass || object->IsKindOf(requiredClass))) {
            model = object;
            if (face) *face = found;
        }
    }
    if (!model && raise) RaiseError(kScodeWrongObject, kStrNotPartOfControl, -1);
    return model;
}

CRkObject* CRkOleControl::GetModelFromDispatch(IDispatch* dispatch, const CRuntimeClass* requiredClass, BOOL raise) {
    COleDisp* face = nullptr;
    // Called without raising, so that a wrong object and a face of another control end in the same
    // single error below. Membership in m_faces is what makes a face this control's own.
    CRkObject* model = ModelFromDispatch(dispatch, requiredClass, &face, FALSE);
    bool ours = false;
    if (face) m_faces.ForEach([&](COleDisp* listed) { ours = ours || listed == face; });
    if (ours) return model;
    if (dispatch && raise) RaiseError(kScodeWrongObject, kStrNotPartOfControl, -1);
    return nullptr;
}

CRkSimpleOleControl* CRkOleControl::ControlFromDispatch(IDispatch* dispatch, const CRuntimeClass* requiredClass,
                                                        BOOL raise) {
    CRkSimpleOleControl* control = nullptr;
    if (dispatch) {
        VARIANT result;
        VariantInit(&result);
        DISPPARAMS none{};
        // GetRkDispatch has number 279 on every control but the vision control, whose 279 is a method of
        // its own: the name finds it on each, also through a container's wrapper.
        DISPID getRkDispatch = 279;
        wchar_t memberName[] = L"GetRkDispatch";
        LPOLESTR names[] = {memberName};
        // A failed lookup may leave DISPID_UNKNOWN in the variable, so the fixed number is put
        // back before Invoke.
        if (FAILED(dispatch->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &getRkDispatch)))
            getRkDispatch = 279;
        if (SUCCEEDED(
                dispatch->Invoke(getRkDispatch, IID_NULL, 0, DISPATCH_METHOD, &none, &result, nullptr, nullptr)) &&
            result.vt == VT_DISPATCH && result.pdispVal) {
            IGetCRkSimpleOleControl* getter = nullptr;
            if (SUCCEEDED(
                    result.pdispVal->QueryInterface(IID_IGetCRkSimpleOleControl, reinterpret_cast<void**>(&getter)))) {
                getter->GetObject(&control);
                getter->Release();
            }
        }
        VariantClear(&result);
        // A control of the wrong class is treated like no control at all and so also raises when
        // asked to.
        if (control && requiredClass && !control->IsKindOf(requiredClass)) control = nullptr;
    }
    if (!control && dispatch && raise) RaiseError(kScodeWrongObject, kStrNotPartOfControl, -1);
    return control;
}

// ---- Persistence ----

BOOL CRkOleControl::ExchangeControlState(CPropExchange* exchange, CRkObject** model) {
    std::lock_guard<std::recursive_mutex> lock(g_exchangeLock.Get());
    // A version that cannot be read is fatal only for an exchange that requires a header; others
    // go on with the version they report.
    if (!ExchangeVersion(exchange, kCurrentVersion, TRUE) && exchange->RequiresHeader())
        ThrowOleException(STG_E_READFAULT);
    const DWORD savedMask = COleControl::GetStockPropMask();
    // Narrows the base class's exchange to the stock properties that belong to the stream's
    // version. The control's real mask is put back right afterwards, as it also governs normal
    // operation.
    SetStockPropMask(GetStockPropMask(exchange->GetVersion()));
    CRkSimpleOleControl::DoPropExchange(exchange);
    SetStockPropMask(savedMask);

    CPersistContext context(exchange);
    const bool loading = exchange->IsLoading();
    BOOL reset = FALSE;
    BOOL result = FALSE;
    unsigned long compatible = exchange->GetVersion();
    if (exchange->GetVersion() >= GetControlPropsVersion()) {
        const bool old = exchange->GetVersion() < kFirstNewNamingVersion;
        context.SetNamingMode(old ? 1 : 0);
        // The default of TRUE doubles as "not found". If version 0x80060 has no "Reset" under
        // naming mode 0, the value stays TRUE and mode 1 is tried; finding FALSE there leaves mode
        // 1 in force for the remaining entries. If neither form yields FALSE, the load ends with
        // the default model and still counts as successful.
        bool written = TryPX_Bool(exchange, &context, context.FormatName("Reset"), reset, TRUE);
        if (loading) {
            if (reset) {
                // Written with the other naming form.
                context.SetNamingMode(old ? 0 : 1);
                TryPX_Bool(exchange, &context, context.FormatName("Reset"), reset, TRUE);
            }
            result = reset;
        } else if (!written) {
            context.SetNamingMode(0);
            written = TryPX_Bool(exchange, &context, context.FormatName("Reset"), reset, TRUE);
            if (!written) {
                context.SetNamingMode(1);
                FireErrorLocked(kScodeLoadError, kSavingFailedText, 0);
                SetExchangeFailed();
            }
        }
        compatible = loading ? kControlPropsVersion : exchange->GetVersion();
        if (!TryPX_ULong(exchange, &context, context.FormatName("CompatibleVers"), compatible, kControlPropsVersion) &&
            !loading)
            SetExchangeFailed();
        if (exchange->GetVersion() >= kFirstNewNamingVersion) {
            long options = 0;
            if (!TryPX_Long(exchange, &context, context.FormatName("Opts"), options, 0) && !loading)
                SetExchangeFailed();
        }
    } else {
        // Streams this old carry neither "Reset" nor "CompatibleVers", so both get values that
        // lead directly to reading the model.
        if (loading) compatible = kCurrentVersion;
        reset = FALSE;
    }
    // A stored value of 0x80060 passes and 0x80061 is refused. A missing entry was read as 0x10000
    // and passes.
    if (loading && compatible > kCurrentVersion) {
        reset = TRUE;
        FailLoad(kStrNewerVersionNeeded);
    }
    if (!reset) {
        BOOL saved = TRUE;
        {
            CCreatingControlScope scope(this, FALSE);
            try {
                saved = ExchangeModel(exchange, &context, model);
            } catch (const CException&) {
                saved = FALSE;
                // A half-read model is dropped, which the check below turns into a failed load.
                // When saving, the model is the caller's live one and has to stay.
                if (loading) SetObjectRef(model, static_cast<CRkObject*>(nullptr));
            }
        }
        if (loading && !*model) {
            reset = TRUE;
            FailLoad(kStrErrorsLoadingControl);
        }
        result = !reset;
        // A model that could not be saved whole fails the save.
        if (!loading && !saved) {
            SetExchangeFailed();
            result = FALSE;
        }
        // Saving leaves here, since "Reset" is written as FALSE. Only loads that need the default
        // model go on.
        if (!reset) return result;
    }
    SetObjectRef(model, static_cast<CRkObject*>(nullptr));
    CRkObject* made = nullptr;
    try {
        // The new object arrives with a reference that passes to the caller through *model,
        // without another AddRef. If anything here throws, that reference is released and the
        // caller gets null.
        made = CreateDefaultModel();
        if (CRkControlObject* object = AsControlObject(made)) object->OnDefaultModelCreated();
    } catch (const CException&) {
        if (made) made->Release();
        made = nullptr;
    }
    *model = made;
    if (!made) FireErrorById(kScodeNoDefaultModel, kStrErrorCreatingDefault, 0);
    return result;
}

void CRkOleControl::FailLoad(UINT stringId) {
    // The container learns of it from the load's result; the Error event waits until the control has a
    // model again, for a control without one fires no events.
    SetExchangeFailed();
    // A single slot: DoPropExchange clears it at the start and fires the event from it at the end,
    // so a later failure in the same load replaces an earlier one.
    m_loadError = stringId;
}

void CRkOleControl::DoPropExchange(CPropExchange* exchange) {
    std::lock_guard<std::recursive_mutex> lock(g_exchangeLock.Get());
    const bool loading = exchange->IsLoading();
    m_loadError = 0;
    CRkObject* model = nullptr;
    // Takes a counted reference, matched by the Release near the end; a load starts from null and
    // gets its reference from ExchangeControlState.
    if (!loading) model = m_styleOnRuntimeCopy ? GetRuntimeRootObject(TRUE) : GetRootObject(TRUE);
    const BOOL ok = ExchangeControlState(exchange, &model);
    // An ordinary load that failed still goes on, so the default model gets installed. A style
    // import that failed is skipped here and leaves the current model as it was.
    if (loading && (ok || !m_styleInProgress)) {
        if (CRkControlObject* current = AsControlObject(m_root)) {
            current->AttachSubObjects();
            current->BeginModify();
        }
        if (m_styleOnRuntimeCopy && m_runtime && model) {
            CCopyContext context;
            // Paired by hand before CopyFrom, so references to the loaded root from within its
            // graph turn into references to m_runtime. Copying into the existing object rather
            // than replacing it keeps pointers to the run-time root valid.
            context.Add(model, m_runtime);
            {
                CCreatingControlScope scope(this, TRUE);
                m_runtime->CopyFrom(model, model, &context);
            }
            context.Reset();
            if (m_popupAnchor) m_popupAnchor->ReloadFromControl();
            BoundPropertyChanged(DISPID_UNKNOWN);
        } else {
            SetRootObject(model);
        }
        if (CRkControlObject* loaded = AsControlObject(m_root)) loaded->EndAccess();
        // A linked picture that is still downloading completes the state when it has arrived.
        InternalSetReadyState(m_dataPaths.empty() ? READYSTATE_COMPLETE : READYSTATE_INTERACTIVE);
    }
    if (model) model->Release();
    if (const UINT failed = std::exchange(m_loadError, 0)) FireErrorById(kScodeLoadError, failed, 0);
    // Posted rather than called, so the bindings connect after the container has finished loading,
    // and only in user mode, not at design time.
    if (loading && AmbientUserMode()) m_messageWindow.PostOnce(CRkMsgWindow::kConnectBindings, 0);
}

void CRkOleControl::OnAmbientPropertyChange(DISPID dispid) {
    if (dispid == DISPID_AMBIENT_USERMODE)
        if (CRkControlObject* root = AsControlObject(m_root)) root->OnUserModeChanged(AmbientUserMode());
    CRkSimpleOleControl::OnAmbientPropertyChange(dispid);
}

BOOL CRkOleControl::OnEdit(LPMSG message, HWND parent, LPCRECT rect) {
    // Editing in place would change the design model while a page works on its copy, and applying
    // that copy would then overwrite the edits.
    if (m_runtime || m_popupAnchor) return FALSE;
    return CRkSimpleOleControl::OnEdit(message, parent, rect);
}

// ---- Data binding ----

namespace {
CRkBindingHolderArray* BindingsOf(CRkObject* model) {
    return model && model->IsKindOf(RuntimeClassOf<CRkControlObject>())
               ? static_cast<CRkControlObject*>(model)->GetBindings()
               : nullptr;
}

// Sets only the type; the caller fills in the value. Nothing clears these variants afterwards, so
// strings and pointers put into them stay the caller's.
VARIANT ArgumentOf(VARTYPE vt) {
    VARIANT value;
    VariantInit(&value);
    value.vt = vt;
    return value;
}
}  // namespace

IDispatch* CRkOleControl::GetRkBindings() {
    CFpuGuard guard;
    CRkBindingHolderArray* bindings = BindingsOf(GetRootObject(FALSE));
    return bindings ? COleCollectionAdd::FindOrCreate(this, bindings, &COleBindingHolder::Wrap, nullptr) : nullptr;
}

void CRkOleControl::FireBindingDataUpdated(short position, IDispatch* data, BOOL* cancel) {
    // Automation expects a 16-bit VARIANT_BOOL whose true value is -1, so the BOOL cannot be
    // passed by reference itself. A handler may change the answer, which is then translated back
    // into *cancel.
    VARIANT_BOOL answer = *cancel ? VARIANT_TRUE : VARIANT_FALSE;
    VARIANT arguments[3] = {ArgumentOf(VT_I2), ArgumentOf(VT_DISPATCH), ArgumentOf(VT_BOOL | VT_BYREF)};
    arguments[0].iVal = position;
    arguments[1].pdispVal = data;  // not owned
    arguments[2].pboolVal = &answer;
    FireEvent(kBindingDataUpdatedEvent, arguments);
    *cancel = answer != VARIANT_FALSE;
}

void CRkOleControl::FireBindingStatusUpdated(short position, long status, long error, const std::string& message) {
    // Owns the string until the event has returned; the variant only borrows it.
    OwnedBstr text(message);
    VARIANT arguments[4] = {ArgumentOf(VT_I2), ArgumentOf(VT_I4), ArgumentOf(VT_I4), ArgumentOf(VT_BSTR)};
    arguments[0].iVal = position;
    arguments[1].lVal = status;
    arguments[2].lVal = error;
    arguments[3].bstrVal = text.Get();
    FireEvent(kBindingStatusUpdatedEvent, arguments);
}

LRESULT CRkOleControl::OnBindingUpdateMessage(WPARAM, LPARAM runtime) {
    // The copy may be gone by the time the message arrives. The model is then null, BindingsOf
    // passes the null on, and the message does nothing.
    CRkObject* model = runtime ? GetRuntimeRootObject(FALSE) : GetRootObject(FALSE);
    if (CRkBindingHolderArray* bindings = BindingsOf(model)) bindings->UpdatePending();
    return 0;
}

void CRkOleControl::OnConnectBindingsMessage() {
    if (CRkBindingHolderArray* bindings = BindingsOf(GetRootObject(FALSE))) bindings->ConnectAll();
}

// ---- Downloads ----

void CRkOleControl::LoadDataPath(CRkObject* target, const std::string& url, long userValue) {
    CRkDataPath* path = nullptr;
    // Target and user value together identify a download. A new request for the same pair reuses
    // its path and discards the earlier data, while another user value for the same target gets a
    // path of its own.
    for (CRkDataPath* candidate : m_dataPaths)
        if (candidate->GetTarget() == target && candidate->GetUserValue() == userValue) {
            path = candidate;
            path->ResetData();
            break;
        }
    if (!path) {
        path = new CRkDataPath;
        m_dataPaths.push_back(path);
    }
    path->SetControl(this);
    path->SetFilePath(url);
    // Counted before SetTarget, because a reused path may already hold this very object and could
    // give up its old reference in that call.
    if (target) target->AddRef();
    path->SetTarget(target);
    path->SetUserValue(userValue);
    BOOL opened = FALSE;
    try {
        opened = path->Open();
    } catch (const CException&) {
        opened = FALSE;
    }
    if (!opened) {
        if (target) target->OnDataArrived(path, userValue, FALSE);
        if (m_popupFrame) m_popupFrame->Refresh(FALSE);  // the target has read its location itself
    }
    // OnDataPathStopped leaves a path alone while it is still opening. One that stopped within
    // Open is therefore removed here, after Open has returned and no longer runs on the object.
    if (path->IsStopped()) {
        auto found = std::find(m_dataPaths.begin(), m_dataPaths.end(), path);
        if (found != m_dataPaths.end()) {
            m_dataPaths.erase(found);
            delete path;
        }
    }
}

// The target gets its data before the path lets go of it, as the path's reference may be what
// keeps the target alive. The path itself stays in the list until it reports that it has stopped.
void CRkOleControl::OnDataPathComplete(CRkDataPath* path, CRkObject* target, long userValue) {
    if (target) target->OnDataArrived(path, userValue, TRUE);
    path->DetachTarget();
}

// May delete `path`, so a caller must not use it after this returns.
void CRkOleControl::OnDataPathStopped(CRkDataPath* path) {
    if (!path->IsOpening() && !m_dataPaths.empty() && m_dataPaths.front() == path) {
        m_dataPaths.erase(m_dataPaths.begin());
        delete path;
    }
    // Finishes what DoPropExchange left at READYSTATE_INTERACTIVE because downloads were still
    // running. In other states, such as before a load, nothing is reported.
    if (m_dataPaths.empty() && GetReadyState() == READYSTATE_INTERACTIVE) InternalSetReadyState(READYSTATE_COMPLETE);
    if (m_popupFrame) m_popupFrame->Refresh(FALSE);  // the preview shows what arrived
}
