// Style files: the banner, the format's GUID, the control's CLSID, then the control's state in the
// archive form of its property exchange. See docs/controls.md.
#include <commdlg.h>

#include "framework/controls/model_control.h"
#include "platform/automation/strings.h"
#include "framework/errors/errors.h"
#include "framework/module/registry.h"

namespace {
// {B96B8300-4BB6-11D1-B2CC-006097B77FF4}
const GUID kStyleFormat = {0xB96B8300, 0x4BB6, 0x11D1, {0xB2, 0xCC, 0x00, 0x60, 0x97, 0xB7, 0x7F, 0xF4}};
constexpr const char* kSaveFailed = "Unable to save control style.";
constexpr const char* kFileNotFound = "Unable to load control style - file not found.";
constexpr const char* kUnrecognized = "Unable to load control style - unrecognized file type.";
constexpr const char* kWrongControl = "Unable to load control style - wrong control type!";
constexpr const char* kLoadFailed = "Unable to load control style!";
constexpr const char* kErrorCaption = "Error";

// A file that closes itself; its reads and writes fail as a whole.
class CStyleFile : public CArchiveMedium {
  public:
    CStyleFile(const std::string& path, bool writing)
        : m_handle(CreateFileW(WideFromUtf8(path).c_str(), writing ? GENERIC_WRITE : GENERIC_READ, 0, nullptr,
                               writing ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)) {}
    ~CStyleFile() { Close(); }
    CStyleFile(const CStyleFile&) = delete;
    CStyleFile& operator=(const CStyleFile&) = delete;
    bool IsOpen() const { return m_handle != INVALID_HANDLE_VALUE; }
    bool Read(void* data, size_t size) override {
        DWORD done = 0;
        return ReadFile(m_handle, data, static_cast<DWORD>(size), &done, nullptr) && done == size;
    }
    bool Write(const void* data, size_t size) override {
        DWORD done = 0;
        const bool ok = WriteFile(m_handle, data, static_cast<DWORD>(size), &done, nullptr) && done == size;
        if (!ok) m_failed = true;
        return ok;
    }
    bool Failed() const { return m_failed; }
    bool Close() {
        if (!IsOpen()) return true;
        const bool ok = CloseHandle(std::exchange(m_handle, INVALID_HANDLE_VALUE)) != 0;
        if (!ok) m_failed = true;
        return ok;
    }

  private:
    HANDLE m_handle;
    bool m_failed = false;
};

// Sets the two style flags of a control for a scope.
class CStyleScope {
  public:
    CStyleScope(BOOL& onRuntimeCopy, BOOL& inProgress, BOOL designModel)
        : m_onRuntimeCopy(onRuntimeCopy), m_inProgress(inProgress) {
        m_onRuntimeCopy = !designModel;
        m_inProgress = TRUE;
    }
    ~CStyleScope() { m_onRuntimeCopy = m_inProgress = FALSE; }
    CStyleScope(const CStyleScope&) = delete;
    CStyleScope& operator=(const CStyleScope&) = delete;

  private:
    BOOL& m_onRuntimeCopy;
    BOOL& m_inProgress;
};
}  // namespace

const std::string& CRkOleControl::StyleBanner() {
    static const std::string banner =
        "Ravenkit Saved Style\r\n"
        "This file can be loaded from the property page of a Ravenkit control.\r\n"
        "https://www.example.com/ravenkit/\r\n"
        "\r\n"
        "\r\n";
    return banner;
}

void CRkOleControl::ReportStyleError(const std::string& text, BOOL raise) {
    if (raise) ThrowDispatchException(kScodeInvalidArgument, text.c_str(), -1);
    MessageBoxW(m_hWnd, WideFromUtf8(text).c_str(), WideFromUtf8(kErrorCaption).c_str(), MB_OK | MB_ICONERROR);
}

BOOL CRkOleControl::SaveStyle(const std::string& path, BOOL raise, BOOL designModel) {
    // Written beside the target and moved over it only when whole, so that a failed export leaves
    // an existing file as it was.
    const std::string temporary = path + ".partial";
    bool ok = false;
    {
        CStyleFile file(temporary, true);
        if (file.IsOpen()) {
            CLSID clsid;
            GetClassID(&clsid);
            const std::string& banner = StyleBanner();
            ok = file.Write(banner.data(), banner.size()) && file.Write(&kStyleFormat, sizeof kStyleFormat) &&
                 file.Write(&clsid, sizeof clsid);
            if (ok) {
                CStyleScope scope(m_styleOnRuntimeCopy, m_styleInProgress, designModel);
                try {
                    ok = SerializeState(&file, false) != FALSE;
                } catch (const CException&) {
                    ok = false;
                }
            }
            ok = file.Close() && ok && !file.Failed();
        }
    }
    if (ok)
        ok = MoveFileExW(WideFromUtf8(temporary).c_str(), WideFromUtf8(path).c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    if (!ok) {
        DeleteFileW(WideFromUtf8(temporary).c_str());
        ReportStyleError(kSaveFailed, raise);
    }
    return ok;
}

BOOL CRkOleControl::LoadStyle(const std::string& path, BOOL raise, BOOL designModel) {
    CStyleFile file(path, false);
    const char* error = nullptr;
    if (!file.IsOpen()) {
        error = kFileNotFound;
    } else {
        const std::string& banner = StyleBanner();
        std::string read(banner.size(), '\0');
        GUID format{}, clsid{}, own{};
        GetClassID(&own);
        if (!file.Read(read.data(), read.size()) || read != banner || !file.Read(&format, sizeof format) ||
            format != kStyleFormat) {
            error = kUnrecognized;
        } else if (!file.Read(&clsid, sizeof clsid) || clsid != own) {
            error = kWrongControl;
        } else {
            CStyleScope scope(m_styleOnRuntimeCopy, m_styleInProgress, designModel);
            BOOL ok = FALSE;
            try {
                ok = SerializeState(&file, true);
            } catch (const CException&) {
                ok = FALSE;
            }
            if (!ok) error = kLoadFailed;
        }
    }
    file.Close();
    if (error) {
        ReportStyleError(error, raise);
        return FALSE;
    }
    SetModifiedFlag(TRUE);
    return TRUE;
}

void CRkOleControl::StyleDialog(BOOL exportStyle, BOOL designModel) {
    const std::string valueName = LoadResString(kStrPathStyle);
    std::string folder = GetStyleFileFolder(valueName.c_str());
    const std::string title = LoadResString(exportStyle ? kStrExportStyleTitle : kStrImportStyleTitle);
    std::wstring filter = WideFromUtf8(LoadResString(kStrStyleFilter));
    for (wchar_t& c : filter)
        if (c == L'"') c = L'\0';
    filter.push_back(L'\0');
    std::wstring extension = WideFromUtf8(LoadResString(kStrStyleExtension));
    if (!extension.empty() && extension[0] == L'.') extension.erase(0, 1);
    const std::wstring wideTitle = WideFromUtf8(title);
    for (;;) {
        wchar_t chosenPath[MAX_PATH] = {};
        const std::wstring initialFolder = WideFromUtf8(folder);
        OPENFILENAMEW dialog{};
        dialog.lStructSize = sizeof dialog;
        dialog.lpstrFilter = filter.c_str();
        dialog.lpstrFile = chosenPath;
        dialog.nMaxFile = MAX_PATH;
        dialog.lpstrInitialDir = folder.empty() ? nullptr : initialFolder.c_str();
        dialog.lpstrTitle = wideTitle.c_str();
        dialog.lpstrDefExt = extension.c_str();
        dialog.Flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;
        const BOOL chosen = exportStyle ? GetSaveFileNameW(&dialog) : GetOpenFileNameW(&dialog);
        if (!chosen) return;
        const std::string file = Utf8FromWide(chosenPath);
        const BOOL done = exportStyle ? SaveStyle(file, FALSE, designModel) : LoadStyle(file, FALSE, designModel);
        if (done) {
            SetStyleFileFolder(valueName.c_str(), FolderOfPath(file));
            return;
        }
        folder.clear();
    }
}
