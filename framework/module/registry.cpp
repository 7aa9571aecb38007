#include "framework/module/registry.h"
#include "platform/automation/strings.h"

#include <cmath>

#include "framework/errors/errors.h"
#include "rksrc/rkuicore/drawable.h"

BOOL RegReadString(const char* keyPath, std::string* text, const char* valueName, HKEY root) {
    text->clear();
    HKEY key;
    if (RegOpenKeyExW(root ? root : HKEY_CLASSES_ROOT, WideFromUtf8(keyPath).c_str(), 0, KEY_QUERY_VALUE, &key) !=
        ERROR_SUCCESS)
        return FALSE;
    const std::wstring name = valueName ? WideFromUtf8(valueName) : std::wstring();
    const wchar_t* wideName = valueName ? name.c_str() : nullptr;
    DWORD size = 0, type = 0;
    LONG status = RegQueryValueExW(key, wideName, nullptr, &type, nullptr, &size);
    std::wstring buffer(size / sizeof(wchar_t) + 1, L'\0');
    if (status == ERROR_SUCCESS) {
        size = static_cast<DWORD>(buffer.size() * sizeof(wchar_t));
        status = RegQueryValueExW(key, wideName, nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &size);
    }
    RegCloseKey(key);
    if (status != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return FALSE;
    *text = Utf8FromWide(std::wstring_view(buffer.data(), wcsnlen(buffer.data(), size / sizeof(wchar_t))));
    return TRUE;
}

BOOL RegWriteString(const char* keyPath, const std::string& text, const char* valueName, HKEY root) {
    HKEY key;
    if (RegCreateKeyExW(root ? root : HKEY_CLASSES_ROOT, WideFromUtf8(keyPath).c_str(), 0, nullptr,
                        REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return FALSE;
    const std::wstring value = WideFromUtf8(text);
    const std::wstring name = valueName ? WideFromUtf8(valueName) : std::wstring();
    const LONG written =
        RegSetValueExW(key, valueName ? name.c_str() : nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                       static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    const LONG closed = RegCloseKey(key);
    return written == ERROR_SUCCESS && closed == ERROR_SUCCESS;
}

BOOL RegReadDWORD(const char* keyPath, DWORD* value, const char* valueName) {
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, keyPath, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return FALSE;
    DWORD read = 0, size = sizeof read;
    const LONG status = RegQueryValueExA(key, valueName, nullptr, nullptr, reinterpret_cast<BYTE*>(&read), &size);
    RegCloseKey(key);
    if (status != ERROR_SUCCESS) return FALSE;
    if (value) *value = read;
    return TRUE;
}

namespace {
CLazyCriticalSection g_registryLock;
}

std::string GetStyleFileFolder(const char* valueName) {
    std::lock_guard<std::recursive_mutex> lock(g_registryLock.Get());
    std::string folder;
    RegReadString(LoadResString(kStrRegistryKey).c_str(), &folder, valueName, HKEY_CURRENT_USER);
    return folder;
}

void SetStyleFileFolder(const char* valueName, const std::string& folder) {
    std::lock_guard<std::recursive_mutex> lock(g_registryLock.Get());
    RegWriteString(LoadResString(kStrRegistryKey).c_str(), folder, valueName, HKEY_CURRENT_USER);
}

std::string FolderOfPath(const std::string& path) {
    const size_t slash = path.find_last_of('\\');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

CLazyCriticalSection::CLazyCriticalSection() : m_lock(std::make_unique<std::recursive_mutex>()) {}
CLazyCriticalSection::~CLazyCriticalSection() = default;
std::recursive_mutex& CLazyCriticalSection::Get() {
    if (!m_lock) m_lock = std::make_unique<std::recursive_mutex>();
    return *m_lock;
}

long RoundHalfEven(double value) {
    // Independent of the rounding mode in force.
    double whole = std::floor(value);
    const double fraction = value - whole;
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(whole, 2.0) != 0)) whole += 1;
    return static_cast<long>(whole);
}

BOOL GetFileVersion64(const std::wstring& path, unsigned long long* version) {
    *version = 0;
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &handle);
    if (!size) return FALSE;
    std::vector<BYTE> data(size);
    if (!GetFileVersionInfoW(path.c_str(), 0, size, data.data())) return FALSE;
    VS_FIXEDFILEINFO* info = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&info), &length) || !info) return FALSE;
    *version = (static_cast<unsigned long long>(info->dwFileVersionMS) << 32) | info->dwFileVersionLS;
    return TRUE;
}

void CPath::Clear() {
    delete[] m_points;
    m_points = nullptr;
    m_count = m_capacity = 0;
}

void CPath::AddPoint(long x, long y) {
    if (m_count + 1 >= m_capacity) {
        auto* grown = new POINT[m_capacity + 10];
        std::copy(m_points, m_points + m_count, grown);
        delete[] m_points;
        m_points = grown;
        m_capacity += 10;
    }
    m_points[m_count++] = {x, y};
}

void CPath::AddRelativePoint(long dx, long dy) {
    const POINT last = m_points[m_count - 1];
    AddPoint(last.x + dx, last.y + dy);
}

void CPath::Draw(CDrawable* drawable) const {
    if (m_count >= 2) drawable->Polyline(m_points, m_count - 1);
}

void CenterRect(RECT* rect, long left, long top, long right, long bottom) {
    const long width = rect->right - rect->left, height = rect->bottom - rect->top;
    rect->left = left + (right - left - width) / 2;
    rect->top = top + (bottom - top - height) / 2;
    rect->right = rect->left + width;
    rect->bottom = rect->top + height;
}

void SetRectWidth(RECT* rect, long cx) { rect->right = rect->left + cx; }
void SetRectHeight(RECT* rect, long cy) { rect->bottom = rect->top + cy; }
void SetRectSize(RECT* rect, long cx, long cy) { SetRectWidth(rect, cx), SetRectHeight(rect, cy); }
SIZE GetRectSize(const RECT& rect) { return {rect.right - rect.left, rect.bottom - rect.top}; }
