// The base of the controls whose state is a graph of model objects. It owns the root model and, while
// a property page edits the running control, a run-time copy of it; persists the control and its model
// with version gates and falls back to the default model on damaged or too-new data; keeps the faces
// that belong to the control and cuts them loose when it dies; breaks reference cycles between model
// objects and faces; saves and loads style files; and owns the hidden message window.
#pragma once

#include <unordered_map>

#include "framework/automation/face.h"
#include "framework/controls/msg_window.h"
#include "framework/controls/simple_control.h"

class CPersistContext;
class CRkDataPath;
class CPPPreview;

// What a control needs of the property page beside which its popup frame stands.
class CRkPageAnchor {
  public:
    virtual HWND AnchorWindow() = 0;
    // The control's run-time copy changed.
    virtual void NotifyControlModified() = 0;
    // The control goes away.
    virtual void DetachFromControl() = 0;
    // A style was loaded into the run-time copy: the page shows it and counts as modified.
    virtual void ReloadFromControl() = 0;
    // The page's class id, which the control looks for among its pages.
    virtual void GetClassID(CLSID* out) = 0;
    // The rectangle of a part of the object (in the preview's client coordinates), a part's new
    // rectangle after the user dragged it in the preview (with the one it had when the drag began), and
    // whether the page lets the user move and size parts there at all.
    virtual void GetPartRect(RECT* out, long part) { SetRectEmpty(out); }
    virtual void SetPartRect(long part, const RECT* newRect, RECT oldRect) {}
    virtual BOOL CanEditParts() { return FALSE; }

  protected:
    ~CRkPageAnchor() = default;
};

// The description that controls with a model name as their base: ImportStyle and ExportStyle.
extern const automation::AutomationClass kModelControlClass;

class CRkOleControl : public CRkSimpleOleControl, public CRkModelHost {
    RK_DECLARE_CLASS(CRkOleControl)
  public:
    static constexpr DWORD kCurrentVersion = 0x80060;
    static constexpr DWORD kControlPropsVersion = 0x10000;

    CRkOleControl();
    ~CRkOleControl() override;

    // ---- The model ----
    CRkObject* GetRootObject(BOOL addRef);
    CRkObject* GetRuntimeRootObject(BOOL addRef);
    void SetRootObject(CRkObject* root);
    virtual void CreateRuntimeCopy();
    virtual void DropRuntimeCopy();
    void ApplyRuntimeToDesign(CRkObject* source);
    BOOL IsRuntimeModified() const { return m_runtimeModified; }
    // Each control exchanges its root model under its own name and class, and makes its default one.
    virtual BOOL ExchangeModel(CPropExchange* exchange, CPersistContext* context, CRkObject** model) = 0;
    virtual CRkObject* CreateDefaultModel() = 0;
    virtual DWORD GetControlPropsVersion() { return kControlPropsVersion; }
    virtual DWORD GetStockPropMask(DWORD version);
    virtual BOOL ExchangeControlState(CPropExchange* exchange, CRkObject** model);
    // A load falls back to defaults: it fails, and the Error event tells why once it is over.
    void FailLoad(UINT stringId);
    virtual void OnModelChanged(BOOL persistent, long value);

    // ---- The popup frame beside a property page ----
    void SetPopupAnchor(CRkPageAnchor* page);
    CRkPageAnchor* GetPopupAnchor() const { return m_popupAnchor; }
    void ShowPopup(CRkPageAnchor* page);
    CPPPreview* GetPopupFrame() const { return m_popupFrame; }
    virtual CPPPreview* CreatePopupFrame() { return nullptr; }
    // TRUE when the page is one of this control's pages (by the page's class id).
    BOOL OwnsPropertyPage(COlePropertyPage* page) override;

    // ---- CRkModelHost ----
    void OnPersistentModelChange(BOOL changed) override;
    void OnRuntimeModelChange(BOOL changed) override;
    void OnObjectReleased(CRkControlObject* object) override;
    CRkObject* GetRootObject() override { return GetRootObject(FALSE); }
    CRkObject* GetRuntimeRootObject() override { return m_runtime ? m_runtime : m_root; }
    BOOL EnableEvents(BOOL enable) override { return CRkSimpleOleControl::EnableEvents(enable); }
    BOOL CanFireEvents() override;
    void BoundPropertyChanged(DISPID dispid) override { COleControl::BoundPropertyChanged(dispid); }
    CFaceList& Faces() override { return m_faces; }

    // ---- Faces ----
    COleDisp* FindFace(const CRuntimeClass* faceClass, CRkObject* object) { return m_faces.Find(object, faceClass); }
    void AddFace(COleDisp* face) { m_faces.Add(face); }
    void RemoveFace(COleDisp* face) { m_faces.Remove(face); }
    // The model object behind a face of this control, of `requiredClass` (any when null).
    CRkObject* GetModelFromDispatch(IDispatch* dispatch, const CRuntimeClass* requiredClass, BOOL raise);
    static CRkObject* ModelFromDispatch(IDispatch* dispatch, const CRuntimeClass* requiredClass, COleDisp** face,
                                        BOOL raise);
    // The control behind an interface of it or of the container's wrapper of it.
    static CRkSimpleOleControl* ControlFromDispatch(IDispatch* dispatch, const CRuntimeClass* requiredClass,
                                                    BOOL raise);

    // ---- Persistence ----
    void DoPropExchange(CPropExchange* exchange) override;
    void OnAmbientPropertyChange(DISPID dispid) override;
    BOOL OnEdit(LPMSG message, HWND parent, LPCRECT rect) override;

    // ---- Style files ----
    void ImportStyle(const std::string& fileName) { LoadStyle(fileName, TRUE, TRUE); }
    void ExportStyle(const std::string& fileName) { SaveStyle(fileName, TRUE, TRUE); }
    // `raise`: a dispatch exception rather than a message box; `designModel`: the root model rather
    // than the run-time copy.
    BOOL LoadStyle(const std::string& path, BOOL raise, BOOL designModel);
    BOOL SaveStyle(const std::string& path, BOOL raise, BOOL designModel);
    void StyleDialog(BOOL exportStyle, BOOL designModel);
    void ExportStyleDialog() { StyleDialog(TRUE, FALSE); }
    void ImportStyleDialog() { StyleDialog(FALSE, FALSE); }
    static const std::string& StyleBanner();

    // ---- The message window ----
    CRkMsgWindow& MessageWindow() { return m_messageWindow; }
    // Delivered by the message window: the pending updates of the bindings of the model (the run-time
    // copy's when `runtime` is non-zero), and the connection of the bindings that connect by themselves.
    virtual LRESULT OnBindingUpdateMessage(WPARAM wParam, LPARAM runtime);
    virtual void OnConnectBindingsMessage();

    // ---- Data binding ----
    static constexpr DISPID kBindingsDispid = 277;
    static constexpr DISPID kBindingDataUpdatedEvent = 278;
    static constexpr DISPID kBindingStatusUpdatedEvent = 280;
    // The bindings of the current model as a collection; null when the model has none.
    IDispatch* GetRkBindings();
    void FireBindingDataUpdated(short position, IDispatch* data, BOOL* cancel);
    void FireBindingStatusUpdated(short position, long status, long error, const std::string& message);

    // ---- Downloads ----
    // Downloads `url` for `target`, which receives the data (or, when no download could be opened, is
    // told to read the URL itself) through its OnDataArrived with `userValue`.
    virtual void LoadDataPath(CRkObject* target, const std::string& url, long userValue);
    virtual void OnDataPathComplete(CRkDataPath* path, CRkObject* target, long userValue);
    virtual void OnDataPathStopped(CRkDataPath* path);
    size_t DataPathCount() const { return m_dataPaths.size(); }

  protected:
    void* GetInterface(REFIID iid) override;
    void OnFinalRelease() override;

  private:
    struct XPersistHistory;
    void ReportStyleError(const std::string& text, BOOL raise);
    void DestroyPopupFrame();
    // Records the twins of a copy between the design model and the run-time copy.
    void RememberTwins(const CCopyContext& context, BOOL fromDesign);
    // Gives the faces made while the run-time copy stood their run-time twins, where these are still
    // part of what `context` copied.
    void FindTwinsOfLaterFaces(const CCopyContext& context);

    CRkObject* m_root = nullptr;
    CRkObject* m_runtime = nullptr;
    BOOL m_runtimeModified = FALSE;
    CFaceList m_faces;
    // Each design object and its twin in the run-time copy, as the last copy between them made them
    // (not counted): a face made for a design object while the run-time copy stands follows its twin
    // when the copy is applied.
    std::unordered_map<CRkObject*, CRkObject*> m_runtimeTwins;
    BOOL m_copying = FALSE;
    BOOL m_finalReleaseDone = FALSE;
    BOOL m_styleOnRuntimeCopy = FALSE;
    BOOL m_styleInProgress = FALSE;
    UINT m_loadError = 0;  // the text of a load that fell back to defaults, told once the load is over
    BOOL m_destroying = FALSE;
    std::unique_ptr<XPersistHistory> m_xPersistHistory;
    std::vector<CRkDataPath*> m_dataPaths;  // owned
    CRkMsgWindow m_messageWindow;
    CPPPreview* m_popupFrame = nullptr;
    CRkPageAnchor* m_popupAnchor = nullptr;
};
