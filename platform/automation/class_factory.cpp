#include "platform/automation/class_factory.h"

#include "platform/automation/com_object.h"
#include "platform/automation/module_state.h"
#include "platform/automation/strings.h"
#include "platform/automation/type_library.h"

namespace {
COleObjectFactory* g_factories = nullptr;

bool SetKeyValue(const std::string& path, const char* valueName, const std::string& value) {
    HKEY key;
    if (RegCreateKeyExW(HKEY_CLASSES_ROOT, WideFromUtf8(path).c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                        nullptr) != ERROR_SUCCESS)
        return false;
    // Wide, so that a module in a folder whose name the code page cannot hold is registered where it is.
    const std::wstring wide = WideFromUtf8(value);
    const std::wstring name = valueName ? WideFromUtf8(valueName) : std::wstring();
    const LONG status =
        RegSetValueExW(key, valueName ? name.c_str() : nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(wide.c_str()),
                       static_cast<DWORD>((wide.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
    return status == ERROR_SUCCESS;
}
}  // namespace

class COleObjectFactory::XClassFactory : public CComObjectOf<IClassFactory, &IID_IClassFactory> {
  public:
    explicit XClassFactory(COleObjectFactory* factory) : m_factory(factory) {}

    STDMETHODIMP CreateInstance(IUnknown* outer, REFIID iid, void** object) override {
        if (!object) return E_POINTER;
        *object = nullptr;
        if (outer && iid != IID_IUnknown) return CLASS_E_NOAGGREGATION;
        return CatchAtComBoundary([&]() -> HRESULT {
            CCmdTarget* target = m_factory->OnCreateObject();
            if (outer) target->SetOuterUnknown(outer);
            // The object was made with one reference: the query adds the client's, the release drops
            // the creation reference (and destroys the object when the query failed).
            IUnknown* inner = target->GetInnerUnknown();
            const HRESULT hr = outer ? (inner->AddRef(), *object = inner, S_OK) : inner->QueryInterface(iid, object);
            inner->Release();
            return hr;
        });
    }
    STDMETHODIMP LockServer(BOOL lock) override {
        if (lock)
            module::Lock();
        else
            module::Unlock();
        return S_OK;
    }

  private:
    COleObjectFactory* m_factory;
};

COleObjectFactory::COleObjectFactory(REFCLSID clsid, const CRuntimeClass* runtimeClass, bool multipleInstances,
                                     const char* progId)
    : m_clsid(clsid), m_runtimeClass(runtimeClass), m_progId(progId ? progId : ""), m_next(nullptr) {
    // Appended, so that registration runs in the order of the static initialisers.
    COleObjectFactory** tail = &g_factories;
    while (*tail) tail = &(*tail)->m_next;
    *tail = this;
}

CCmdTarget* COleObjectFactory::OnCreateObject() {
    CObject* object = m_runtimeClass->CreateObject();
    if (!object) ThrowMemoryException();
    return static_cast<CCmdTarget*>(object);
}

bool COleObjectFactory::UpdateRegistry(bool registering) {
    return registering ? AfxOleRegisterServerClass(m_clsid, m_progId, m_progId)
                       : AfxOleUnregisterClass(m_clsid, m_progId);
}

bool COleObjectFactory::UpdateRegistryAll(bool registering) {
    bool ok = true;
    for (COleObjectFactory* factory = g_factories; factory; factory = factory->m_next)
        if (!factory->UpdateRegistry(registering)) ok = false;
    return ok;
}

COleObjectFactory* COleObjectFactory::Find(REFCLSID clsid) {
    for (COleObjectFactory* factory = g_factories; factory; factory = factory->m_next)
        if (factory->m_clsid == clsid) return factory;
    return nullptr;
}

COleObjectFactory* COleObjectFactory::First() { return g_factories; }

HRESULT COleObjectFactory::GetClassObject(REFCLSID clsid, REFIID iid, void** object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    COleObjectFactory* factory = Find(clsid);
    if (!factory) return CLASS_E_CLASSNOTAVAILABLE;
    return CatchAtComBoundary([&]() -> HRESULT {
        auto* classFactory = new XClassFactory(factory);
        const HRESULT hr = classFactory->QueryInterface(iid, object);
        classFactory->Release();
        return hr;
    });
}

std::string GuidToString(const GUID& guid) {
    wchar_t text[39];
    if (StringFromGUID2(guid, text, 39) != 39) return {};
    return Utf8FromWide(text);
}

bool AfxOleRegisterServerClass(REFCLSID clsid, const std::string& progId, const std::string& userTypeName) {
    const std::string clsidText = GuidToString(clsid);
    const std::string classKey = "CLSID\\" + clsidText;
    const std::string modulePath = Utf8FromWide(module::Path());
    bool ok =
        SetKeyValue(classKey, nullptr, userTypeName) && SetKeyValue(classKey + "\\InprocServer32", nullptr, modulePath);
    if (!progId.empty()) {
        ok = ok && SetKeyValue(classKey + "\\ProgID", nullptr, progId) && SetKeyValue(progId, nullptr, userTypeName) &&
             SetKeyValue(progId + "\\CLSID", nullptr, clsidText);
    }
    return ok;
}

bool AfxOleRegisterControlClass(REFCLSID clsid, const std::string& progId, const std::string& userTypeName,
                                UINT bitmapId, DWORD miscStatus, REFGUID libid, WORD major, WORD minor) {
    if (!AfxOleRegisterServerClass(clsid, progId, userTypeName)) return false;
    const std::string classKey = "CLSID\\" + GuidToString(clsid);
    const std::string modulePath = Utf8FromWide(module::Path());
    bool ok = SetKeyValue(classKey + "\\InprocServer32", "ThreadingModel", "Apartment") &&
              SetKeyValue(classKey + "\\Control", nullptr, "") &&
              SetKeyValue(classKey + "\\MiscStatus", nullptr, "0") &&
              SetKeyValue(classKey + "\\MiscStatus\\1", nullptr, std::to_string(miscStatus)) &&
              SetKeyValue(classKey + "\\TypeLib", nullptr, GuidToString(libid)) &&
              SetKeyValue(classKey + "\\Version", nullptr, std::to_string(major) + "." + std::to_string(minor));
    if (bitmapId)
        ok = ok && SetKeyValue(classKey + "\\ToolboxBitmap32", nullptr, modulePath + ", " + std::to_string(bitmapId));
    return ok;
}

COleControlFactory::COleControlFactory(REFCLSID clsid, const CRuntimeClass* runtimeClass, const char* progId,
                                       const char* userTypeName, DWORD miscStatus, UINT toolboxBitmap)
    : COleObjectFactory(clsid, runtimeClass, false, progId),
      m_userTypeName(userTypeName ? userTypeName : ""),
      m_miscStatus(miscStatus),
      m_toolboxBitmap(toolboxBitmap) {}

bool COleControlFactory::UpdateRegistry(bool registering) {
    if (!registering) return AfxOleUnregisterClass(ClassId(), ProgId());
    const automation::TypeLibraryInfo& library = automation::ThisTypeLibrary();
    return AfxOleRegisterControlClass(ClassId(), ProgId(), m_userTypeName, m_toolboxBitmap, m_miscStatus, library.libid,
                                      library.major, library.minor);
}

LONG DeleteKeyTree(HKEY root, const std::string& path) { return SHDeleteKeyA(root, path.c_str()); }

bool AfxOleUnregisterClass(REFCLSID clsid, const std::string& progId) {
    LONG status = DeleteKeyTree(HKEY_CLASSES_ROOT, "CLSID\\" + GuidToString(clsid));
    bool ok = status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
    if (!progId.empty()) {
        status = DeleteKeyTree(HKEY_CLASSES_ROOT, progId);
        ok = ok && (status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND);
    }
    return ok;
}

bool AfxOleRegisterTypeLib(HINSTANCE instance, REFGUID libid) {
    ITypeLib* library = nullptr;
    const std::wstring path = module::Path();
    if (FAILED(LoadTypeLibEx(path.c_str(), REGKIND_NONE, &library))) return false;
    const HRESULT hr = RegisterTypeLib(library, const_cast<wchar_t*>(path.c_str()), nullptr);
    library->Release();
    return SUCCEEDED(hr);
}

bool AfxOleUnregisterTypeLib(REFGUID libid, WORD major, WORD minor, LCID locale) {
    // The module's type library describes the width it was built for.
    const SYSKIND kind = sizeof(void*) == 8 ? SYS_WIN64 : SYS_WIN32;
    return SUCCEEDED(UnRegisterTypeLib(libid, major, minor, locale, kind));
}
