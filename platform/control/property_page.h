// The base of the module's property pages: a COM object with IPropertyPage2 over a child dialog. The
// page keeps the objects it edits, tells its site when it becomes dirty, and marks itself dirty when
// one of its controls changes, unless the page is filling its controls itself.
#pragma once

#include <vector>

#include "platform/automation/class_factory.h"
#include "platform/automation/cmd_target.h"
#include "platform/window/dialog.h"

class COlePropertyPage : public CCmdTarget, public CDialog {
    RK_DECLARE_CLASS(COlePropertyPage)
  public:
    COlePropertyPage(UINT dialogId, UINT captionId);
    ~COlePropertyPage() override;

    // The objects being edited (no references added for the caller).
    IDispatch** GetObjectArray(ULONG* count);
    void SetModifiedFlag(BOOL modified = TRUE);
    BOOL IsModified() const { return m_dirty; }
    // Changes of this dialog item do not make the page dirty.
    void IgnoreApply(UINT itemId);
    void SetHelpInfo(const std::string& docString, const std::string& helpFile, DWORD helpContext);
    IPropertyPageSite* GetPageSite() const { return m_site; }
    UINT GetCaptionId() const { return m_captionId; }

    // The objects changed (SetObjects).
    virtual void OnObjectsChanged() {}
    // TRUE while the page writes its own controls: their notifications do not make it dirty.
    virtual BOOL IsFilling() { return m_filling; }
    // A message of the page or one of its items that the frame offers before dispatching it; TRUE
    // when the page handled it (the dialog's keyboard navigation).
    virtual BOOL PreTranslateMessage(MSG* message);

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  protected:
    void* GetInterface(REFIID iid) override;
    // Fills the controls from the objects (UpdateData(FALSE)) with the filling flag set.
    void FillControls();

  private:
    struct XPropertyPage;
    BOOL IsChangeNotification(WPARAM wParam, LPARAM lParam) const;
    HRESULT Activate(HWND parent, LPCRECT rect, BOOL modal);
    HRESULT GetPageInfo(PROPPAGEINFO* info);
    HRESULT SetObjects(ULONG count, IUnknown** objects);
    HRESULT Apply();
    void ReleaseObjects();

    std::unique_ptr<XPropertyPage> m_xPropertyPage;
    UINT m_captionId;
    IPropertyPageSite* m_site = nullptr;
    std::vector<IDispatch*> m_objects;
    std::vector<UINT> m_ignored;
    BOOL m_dirty = FALSE;
    BOOL m_filling = FALSE;
    SIZE m_size{};
    std::string m_docString, m_helpFile;
    DWORD m_helpContext = 0;
};

// The factory of a property page class: the page is registered as an in-process server class under
// its description, with its ProgID when it has one.
class COlePropertyPageFactory : public COleObjectFactory {
  public:
    COlePropertyPageFactory(REFCLSID clsid, const CRuntimeClass* runtimeClass, const char* progId, UINT descriptionId);
    bool UpdateRegistry(bool registering) override;

  private:
    UINT m_descriptionId;
};

bool AfxOleRegisterPropertyPageClass(REFCLSID clsid, const std::string& description, const std::string& progId);
