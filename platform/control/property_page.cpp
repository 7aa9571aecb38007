#include "platform/control/property_page.h"

#include <algorithm>

#include "platform/automation/exceptions.h"
#include "platform/automation/module_state.h"
#include "platform/automation/strings.h"

RK_IMPLEMENT_ABSTRACT(COlePropertyPage, CCmdTarget, "COlePropertyPage")

namespace {
LPOLESTR TaskString(const std::string& text) {
    const std::wstring wide = WideFromUtf8(text);
    auto* copy = static_cast<LPOLESTR>(CoTaskMemAlloc((wide.size() + 1) * sizeof(wchar_t)));
    if (copy) std::copy(wide.c_str(), wide.c_str() + wide.size() + 1, copy);
    return copy;
}

std::string ClassNameOf(HWND hwnd) {
    char name[32] = {};
    GetClassNameA(hwnd, name, sizeof name);
    return name;
}
}  // namespace

struct COlePropertyPage::XPropertyPage : CNestedInterface<IPropertyPage2> {
    using CNestedInterface::CNestedInterface;
    COlePropertyPage* Page() const { return static_cast<COlePropertyPage*>(Owner()); }

    STDMETHODIMP SetPageSite(IPropertyPageSite* site) override {
        COlePropertyPage* page = Page();
        if (site) site->AddRef();
        if (page->m_site) page->m_site->Release();
        page->m_site = site;
        return S_OK;
    }
    STDMETHODIMP Activate(HWND parent, LPCRECT rect, BOOL modal) override {
        return CatchAtComBoundary([&] { return Page()->Activate(parent, rect, modal); });
    }
    STDMETHODIMP Deactivate() override {
        if (Page()->m_hWnd) ::DestroyWindow(Page()->m_hWnd);
        return S_OK;
    }
    STDMETHODIMP GetPageInfo(PROPPAGEINFO* info) override {
        return CatchAtComBoundary([&] { return Page()->GetPageInfo(info); });
    }
    STDMETHODIMP SetObjects(ULONG count, IUnknown** objects) override {
        return CatchAtComBoundary([&] { return Page()->SetObjects(count, objects); });
    }
    STDMETHODIMP Show(UINT command) override {
        if (!Page()->m_hWnd) return E_UNEXPECTED;
        ::ShowWindow(Page()->m_hWnd, static_cast<int>(command));
        return S_OK;
    }
    STDMETHODIMP Move(LPCRECT rect) override {
        if (!rect) return E_POINTER;
        if (!Page()->m_hWnd) return E_UNEXPECTED;
        Page()->MoveWindow(*rect);
        return S_OK;
    }
    STDMETHODIMP IsPageDirty() override { return Page()->m_dirty ? S_OK : S_FALSE; }
    STDMETHODIMP Apply() override {
        return CatchAtComBoundary([&] { return Page()->Apply(); });
    }
    STDMETHODIMP Help(LPCOLESTR) override { return E_NOTIMPL; }
    STDMETHODIMP TranslateAccelerator(MSG* message) override {
        if (!message) return E_POINTER;
        HWND page = Page()->m_hWnd;
        if (!page || (message->hwnd != page && !IsChild(page, message->hwnd))) return S_FALSE;
        return Page()->PreTranslateMessage(message) ? S_OK : S_FALSE;
    }
    STDMETHODIMP EditProperty(DISPID) override { return E_NOTIMPL; }
};

COlePropertyPage::COlePropertyPage(UINT dialogId, UINT captionId)
    : CDialog(dialogId), m_xPropertyPage(std::make_unique<XPropertyPage>(this)), m_captionId(captionId) {
    AfxOleLockApp();
}

BOOL COlePropertyPage::PreTranslateMessage(MSG* message) { return IsDialogMessageA(m_hWnd, message); }

COlePropertyPage::~COlePropertyPage() {
    if (m_hWnd) ::DestroyWindow(m_hWnd);
    ReleaseObjects();
    if (m_site) m_site->Release();
    AfxOleUnlockApp();
}

void* COlePropertyPage::GetInterface(REFIID iid) {
    if (iid == IID_IPropertyPage || iid == IID_IPropertyPage2)
        return static_cast<IPropertyPage2*>(m_xPropertyPage.get());
    return CCmdTarget::GetInterface(iid);
}

IDispatch** COlePropertyPage::GetObjectArray(ULONG* count) {
    *count = static_cast<ULONG>(m_objects.size());
    return m_objects.data();
}

void COlePropertyPage::SetModifiedFlag(BOOL modified) {
    const BOOL was = m_dirty;
    m_dirty = modified;
    if (modified && !was && m_site) m_site->OnStatusChange(PROPPAGESTATUS_DIRTY | PROPPAGESTATUS_VALIDATE);
}

void COlePropertyPage::IgnoreApply(UINT itemId) {
    if (std::find(m_ignored.begin(), m_ignored.end(), itemId) == m_ignored.end()) m_ignored.push_back(itemId);
}

void COlePropertyPage::SetHelpInfo(const std::string& docString, const std::string& helpFile, DWORD helpContext) {
    m_docString = docString;
    m_helpFile = helpFile;
    m_helpContext = helpContext;
}

void COlePropertyPage::FillControls() {
    const BOOL was = std::exchange(m_filling, TRUE);
    UpdateData(FALSE);
    m_filling = was;
}

void COlePropertyPage::ReleaseObjects() {
    for (IDispatch* object : m_objects)
        if (object) object->Release();
    m_objects.clear();
}

HRESULT COlePropertyPage::Activate(HWND parent, LPCRECT rect, BOOL) {
    if (m_hWnd) return E_UNEXPECTED;
    if (!Create(parent)) return E_FAIL;
    if (rect) MoveWindow(*rect, FALSE);
    FillControls();
    SetModifiedFlag(FALSE);
    return S_OK;
}

HRESULT COlePropertyPage::GetPageInfo(PROPPAGEINFO* info) {
    if (!info) return E_POINTER;
    if (!m_size.cx) m_size = DialogTemplateSize(GetTemplateId());
    info->cb = sizeof *info;
    info->pszTitle = TaskString(module::LoadResString(m_captionId));
    info->size = m_size;
    info->pszDocString = m_docString.empty() ? nullptr : TaskString(m_docString);
    info->pszHelpFile = m_helpFile.empty() ? nullptr : TaskString(m_helpFile);
    info->dwHelpContext = m_helpContext;
    return S_OK;
}

HRESULT COlePropertyPage::SetObjects(ULONG count, IUnknown** objects) {
    if (count && !objects) return E_POINTER;
    std::vector<IDispatch*> taken;
    for (ULONG i = 0; i < count; ++i) {
        IDispatch* dispatch = nullptr;
        if (objects[i]) objects[i]->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch));
        if (dispatch) taken.push_back(dispatch);
    }
    ReleaseObjects();
    m_objects = std::move(taken);
    OnObjectsChanged();
    if (m_hWnd && !m_objects.empty()) {
        FillControls();
        SetModifiedFlag(FALSE);
    }
    return S_OK;
}

HRESULT COlePropertyPage::Apply() {
    if (!m_dirty) return S_OK;
    if (m_hWnd && !UpdateData(TRUE)) return FAILED(GetExchangeResult()) ? GetExchangeResult() : E_FAIL;
    SetModifiedFlag(FALSE);
    return S_OK;
}

BOOL COlePropertyPage::IsChangeNotification(WPARAM wParam, LPARAM lParam) const {
    HWND item = reinterpret_cast<HWND>(lParam);
    if (!item || ::GetParent(item) != m_hWnd) return FALSE;
    if (std::find(m_ignored.begin(), m_ignored.end(), LOWORD(wParam)) != m_ignored.end()) return FALSE;
    const UINT code = HIWORD(wParam);
    const std::string name = ClassNameOf(item);
    if (!lstrcmpiA(name.c_str(), "Button")) return code == BN_CLICKED;
    if (!lstrcmpiA(name.c_str(), "Edit")) return code == EN_CHANGE;
    if (!lstrcmpiA(name.c_str(), "ComboBox")) return code == CBN_SELCHANGE || code == CBN_EDITCHANGE;
    if (!lstrcmpiA(name.c_str(), "ListBox")) return code == LBN_SELCHANGE;
    return FALSE;
}

LRESULT COlePropertyPage::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_COMMAND) return CDialog::WindowProc(message, wParam, lParam);
    // Whether the change is the page's own filling is known before its handler runs.
    const BOOL change = IsChangeNotification(wParam, lParam) && !IsFilling();
    const LRESULT result = CDialog::WindowProc(message, wParam, lParam);
    if (change && m_hWnd) SetModifiedFlag(TRUE);
    return result;
}

COlePropertyPageFactory::COlePropertyPageFactory(REFCLSID clsid, const CRuntimeClass* runtimeClass, const char* progId,
                                                 UINT descriptionId)
    : COleObjectFactory(clsid, runtimeClass, false, progId), m_descriptionId(descriptionId) {}

bool COlePropertyPageFactory::UpdateRegistry(bool registering) {
    if (!registering) return AfxOleUnregisterClass(ClassId(), ProgId());
    return AfxOleRegisterPropertyPageClass(ClassId(), module::LoadResString(m_descriptionId), ProgId());
}

bool AfxOleRegisterPropertyPageClass(REFCLSID clsid, const std::string& description, const std::string& progId) {
    if (!AfxOleRegisterServerClass(clsid, progId, description)) return false;
    HKEY key;
    const std::string path = "CLSID\\" + GuidToString(clsid) + "\\InprocServer32";
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_WRITE, &key) != ERROR_SUCCESS) return false;
    static const char kApartment[] = "Apartment";
    const LONG status =
        RegSetValueExA(key, "ThreadingModel", 0, REG_SZ, reinterpret_cast<const BYTE*>(kApartment), sizeof kApartment);
    RegCloseKey(key);
    return status == ERROR_SUCCESS;
}
