// Class factories: one static instance for each creatable class, linked into the module's list that
// DllGetClassObject searches and registration walks.
#pragma once

#include "platform/automation/cmd_target.h"

class COleObjectFactory {
  public:
    COleObjectFactory(REFCLSID clsid, const CRuntimeClass* runtimeClass, bool multipleInstances, const char* progId);
    virtual ~COleObjectFactory() = default;
    COleObjectFactory(const COleObjectFactory&) = delete;
    COleObjectFactory& operator=(const COleObjectFactory&) = delete;

    const CLSID& ClassId() const { return m_clsid; }
    const std::string& ProgId() const { return m_progId; }
    const CRuntimeClass* RuntimeClass() const { return m_runtimeClass; }

    // Writes (TRUE) or removes (FALSE) the class's registry keys. The base registers an in-process
    // server class with its ProgID.
    virtual bool UpdateRegistry(bool registering);
    // Creates the object; throws on failure. The result carries one reference.
    virtual CCmdTarget* OnCreateObject();

    static bool UpdateRegistryAll(bool registering);
    static HRESULT GetClassObject(REFCLSID clsid, REFIID iid, void** object);
    static COleObjectFactory* Find(REFCLSID clsid);
    static COleObjectFactory* First();
    COleObjectFactory* Next() const { return m_next; }

  private:
    class XClassFactory;
    CLSID m_clsid;
    const CRuntimeClass* m_runtimeClass;
    std::string m_progId;
    COleObjectFactory* m_next;
};

// The factory of a control class: it registers the keys by which containers find and place a control.
class COleControlFactory : public COleObjectFactory {
  public:
    COleControlFactory(REFCLSID clsid, const CRuntimeClass* runtimeClass, const char* progId, const char* userTypeName,
                       DWORD miscStatus, UINT toolboxBitmap);
    bool UpdateRegistry(bool registering) override;

  private:
    std::string m_userTypeName;
    DWORD m_miscStatus;
    UINT m_toolboxBitmap;
};

// Registry helpers of the server classes (HKEY_CLASSES_ROOT).
std::string GuidToString(const GUID& guid);  // braced, upper case
bool AfxOleRegisterServerClass(REFCLSID clsid, const std::string& progId, const std::string& userTypeName);
bool AfxOleUnregisterClass(REFCLSID clsid, const std::string& progId);
// A control class: the server keys with ThreadingModel Apartment, and Control, MiscStatus,
// ToolboxBitmap32 (when `bitmapId` is not 0), TypeLib and Version.
bool AfxOleRegisterControlClass(REFCLSID clsid, const std::string& progId, const std::string& userTypeName,
                                UINT bitmapId, DWORD miscStatus, REFGUID libid, WORD major, WORD minor);
bool AfxOleRegisterTypeLib(HINSTANCE instance, REFGUID libid);
bool AfxOleUnregisterTypeLib(REFGUID libid, WORD major, WORD minor, LCID locale);
// Deletes a key with everything under it.
LONG DeleteKeyTree(HKEY root, const std::string& path);
