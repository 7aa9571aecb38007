#include "framework/controls/simple_control.h"
#include "platform/automation/strings.h"

#include "framework/errors/errors.h"
#include "framework/module/registry.h"
#include "framework/objects/rk_object.h"
#include "framework/pages/about.h"
#include "platform/automation/module_state.h"

RK_IMPLEMENT_ABSTRACT_MODEL(CRkSimpleOleControl, COleControl, "CRkSimpleOleControl")

const IID IID_IGetCRkSimpleOleControl = {0xE4EDFB60, 0x7343, 0x11CE, {0x80, 0xBF, 0x00, 0x20, 0xAF, 0x31, 0xCE, 0xF9}};

const automation::AutomationClass kSimpleControlClass = automation::Interface<CRkSimpleOleControl>(
    "RkSimpleControl", {.help = "What every control answers to.", .hidden = true},
    {
        automation::Method(279, "GetRkDispatch", &CRkSimpleOleControl::GetRkDispatch).NotInTypeLib(),
        automation::Method(-552, "AboutBox", &CRkSimpleOleControl::AboutBox, "", "Shows the About box."),
    });

namespace {
constexpr int kDesignTimeSize = 32;
constexpr DWORD kSafeOptions = INTERFACESAFE_FOR_UNTRUSTED_CALLER | INTERFACESAFE_FOR_UNTRUSTED_DATA;
constexpr const char* kProductKey = "SOFTWARE\\Halvorn\\Quellmark";
constexpr DWORD kKeyNameLength = 400;

CLazyCriticalSection g_eventLock;
}  // namespace

CRkSimpleOleControl::CRkSimpleOleControl() : m_creatorThread(GetCurrentThreadId()) {
    AddVerb(module::LoadResString(kStrHelpVerb),
            [this](LPMSG message, HWND parent, LPCRECT rect) { return OnHelpVerb(message, parent, rect); });
    AddPropertiesVerb();
}

CRkSimpleOleControl::~CRkSimpleOleControl() { EnableEvents(FALSE); }

void CRkSimpleOleControl::CheckCreatorThread(DWORD creatorThreadId) {
    if (GetCurrentThreadId() != creatorThreadId) RaiseError(kScodeInvalidArgument, kStrIllegalThread, -1);
}

void CRkSimpleOleControl::SetDesignTimeImage(UINT resourceId, BOOL isBitmap) {
    m_designTimeImage = resourceId;
    m_designTimeIsBitmap = isBitmap;
    SetInitialSize(kDesignTimeSize, kDesignTimeSize);
}

BOOL CRkSimpleOleControl::EnableEvents(BOOL enable) { return std::exchange(m_eventsEnabled, enable); }

BOOL CRkSimpleOleControl::CanFireEvents() { return m_eventsAdvised && !m_eventsFrozen && m_eventsEnabled; }

void CRkSimpleOleControl::OnFreezeEvents(BOOL freeze) {
    m_freezeCount = std::max(0L, m_freezeCount + (freeze ? 1 : -1));
    m_eventsFrozen = m_freezeCount > 0;
}

void CRkSimpleOleControl::OnAmbientPropertyChange(DISPID dispid) { COleControl::OnAmbientPropertyChange(dispid); }

void CRkSimpleOleControl::AboutBox() {
    CRkAboutDlg box(this, nullptr);
    box.DoModal();
}

BOOL CRkSimpleOleControl::OnProperties(LPMSG message, HWND parent, LPCRECT rect) {
    const BOOL result = COleControl::OnProperties(message, parent, rect);
    BoundPropertyChanged(DISPID_UNKNOWN);
    return result;
}

BOOL CRkSimpleOleControl::OnGetDisplayString(DISPID dispid, std::string& text) {
    if (dispid != DISPID_FONT) return COleControl::OnGetDisplayString(dispid, text);
    text.clear();
    if (IFont* font = InternalGetFont()) {
        BSTR name = nullptr;
        if (SUCCEEDED(font->get_Name(&name))) text = Utf8FromBstr(name);
        SysFreeString(name);
    }
    return TRUE;
}

void CRkSimpleOleControl::OnDraw(CDC* dc, const CRect& bounds, const CRect&) {
    if (!m_designTimeImage) return;
    const HINSTANCE instance = module::Instance();
    if (m_designTimeIsBitmap) {
        HBITMAP bitmap = LoadBitmapA(instance, MAKEINTRESOURCEA(m_designTimeImage));
        if (!bitmap) return;
        BITMAP info{};
        GetObjectA(bitmap, sizeof info, &info);
        HDC memory = CreateCompatibleDC(*dc);
        HGDIOBJ previous = SelectObject(memory, bitmap);
        SetStretchBltMode(*dc, COLORONCOLOR);
        StretchBlt(*dc, bounds.left, bounds.top, bounds.Width(), bounds.Height(), memory, 0, 0, info.bmWidth,
                   info.bmHeight, SRCCOPY);
        SelectObject(memory, previous);
        DeleteDC(memory);
        DeleteObject(bitmap);
    } else {
        HICON icon = LoadIconA(instance, MAKEINTRESOURCEA(m_designTimeImage));
        if (!icon) return;
        DrawIconEx(*dc, bounds.left, bounds.top, icon, bounds.Width(), bounds.Height(), 0, nullptr, DI_NORMAL);
        DestroyIcon(icon);
    }
}

BOOL CRkSimpleOleControl::OnSetExtent(SIZEL* size) {
    if (!m_designTimeImage) return COleControl::OnSetExtent(size);
    // A design-time picture keeps its size, whatever the container asks.
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    SIZE fixed{kDesignTimeSize, kDesignTimeSize};
    CDC(memory).DPtoHIMETRIC(&fixed);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    const bool same = size->cx == fixed.cx && size->cy == fixed.cy;
    SIZEL kept{fixed.cx, fixed.cy};
    const BOOL result = COleControl::OnSetExtent(&kept);
    return same ? result : FALSE;
}

void CRkSimpleOleControl::FireErrorLocked(SCODE scode, const char* text, UINT helpContext) {
    std::lock_guard<std::recursive_mutex> lock(g_eventLock.Get());
    FireError(scode, text, helpContext);
}

void CRkSimpleOleControl::FireErrorById(SCODE scode, UINT stringId, UINT helpContext) {
    const std::string text = LoadResString(stringId);
    FireErrorLocked(scode, text.c_str(), helpContext);
}

std::string CRkSimpleOleControl::GetInstallFolder() {
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kProductKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return {};
    std::string chosen;
    float best = 0.0f;
    for (DWORD index = 0;; ++index) {
        char name[kKeyNameLength];
        DWORD length = kKeyNameLength;
        const LONG status = RegEnumKeyExA(key, index, name, &length, nullptr, nullptr, nullptr, nullptr);
        if (status == ERROR_NO_MORE_ITEMS) break;
        if (status != ERROR_SUCCESS) continue;
        const float number = static_cast<float>(atof(name));
        if (number > best) {
            best = number;
            chosen = name;
        }
    }
    RegCloseKey(key);
    std::string folder;
    const std::string path = std::string(kProductKey) + "\\" + chosen + "\\User Info";
    if (!chosen.empty() && !RegReadString(path.c_str(), &folder, "Directory", HKEY_LOCAL_MACHINE)) folder.clear();
    return folder;
}

void CRkSimpleOleControl::HelpCommand(const std::string& folder, const std::string& keyword, std::string* tool,
                                      std::string* commandLine) {
    tool->clear();
    commandLine->clear();
    if (folder.empty()) return;  // nothing is started from the drive's root
    *tool = folder + "\\Help\\HVKey.exe";
    std::string quotedKeyword;
    for (char c : keyword)
        if (c != '"') quotedKeyword += c;
    *commandLine = "\"" + *tool + "\" /k \"" + quotedKeyword + "\"";
}

BOOL CRkSimpleOleControl::OnHelpVerb(LPMSG, HWND, LPCRECT) {
    std::string tool, commandLine;
    HelpCommand(GetInstallFolder(), GetHelpKeyword(), &tool, &commandLine);
    if (tool.empty()) return TRUE;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.wShowWindow = SW_SHOW;
    PROCESS_INFORMATION process{};
    const std::wstring wideLine = WideFromUtf8(commandLine);
    std::vector<wchar_t> line(wideLine.begin(), wideLine.end());
    line.push_back(L'\0');
    // The program is named exactly: the command line cannot make another program start.
    if (CreateProcessW(WideFromUtf8(tool).c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                       &process)) {
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    return TRUE;
}

HRESULT CRkSimpleOleControl::GetInterfaceSafetyOptions(REFIID, DWORD* supported, DWORD* enabled) {
    if (supported) *supported = kSafeOptions;
    if (enabled) *enabled = kSafeOptions;
    return S_OK;
}

HRESULT CRkSimpleOleControl::SetInterfaceSafetyOptions(REFIID, DWORD mask, DWORD enabled) {
    m_safetyOptions = enabled;
    return (mask & ~kSafeOptions) ? E_FAIL : S_OK;
}

void* CRkSimpleOleControl::GetInterface(REFIID iid) {
    if (iid == IID_IObjectSafety) return &m_xRkObjectSafety;
    if (iid == IID_IGetCRkSimpleOleControl) return &m_xGetControl;
    return COleControl::GetInterface(iid);
}

STDMETHODIMP CRkSimpleOleControl::XRkObjectSafety::GetInterfaceSafetyOptions(REFIID iid, DWORD* supported,
                                                                             DWORD* enabled) {
    return CatchAtComBoundary(
        [&] { return static_cast<CRkSimpleOleControl*>(Owner())->GetInterfaceSafetyOptions(iid, supported, enabled); });
}

STDMETHODIMP CRkSimpleOleControl::XRkObjectSafety::SetInterfaceSafetyOptions(REFIID iid, DWORD mask, DWORD enabled) {
    return CatchAtComBoundary(
        [&] { return static_cast<CRkSimpleOleControl*>(Owner())->SetInterfaceSafetyOptions(iid, mask, enabled); });
}

HRESULT STDMETHODCALLTYPE CRkSimpleOleControl::XGetCRkSimpleOleControl::GetObject(CRkSimpleOleControl** control) {
    if (!control) return E_POINTER;
    *control = static_cast<CRkSimpleOleControl*>(Owner());
    return S_OK;
}
