// Small services used across the framework: registry values, the folder of the last style file,
// the module's locks, rounding, file versions, point paths and rectangles.
#pragma once

#include "platform/windows_headers.h"

// Registry access; each opens the key, does one thing and closes it. A null root is HKEY_CLASSES_ROOT.
BOOL RegReadString(const char* keyPath, std::string* text, const char* valueName = nullptr, HKEY root = nullptr);
BOOL RegWriteString(const char* keyPath, const std::string& text, const char* valueName = nullptr, HKEY root = nullptr);
BOOL RegReadDWORD(const char* keyPath, DWORD* value, const char* valueName = nullptr);  // HKEY_LOCAL_MACHINE

// The folder in which the user last saved or loaded a style file (HKEY_CURRENT_USER).
std::string GetStyleFileFolder(const char* valueName);
void SetStyleFileFolder(const char* valueName, const std::string& folder);
std::string FolderOfPath(const std::string& path);  // up to and including the last backslash

// A lock that exists for the module's whole life: made at start-up, deleted at unload.
class CLazyCriticalSection {
  public:
    CLazyCriticalSection();
    ~CLazyCriticalSection();
    CLazyCriticalSection(const CLazyCriticalSection&) = delete;
    CLazyCriticalSection& operator=(const CLazyCriticalSection&) = delete;
    std::recursive_mutex& Get();

  private:
    std::unique_ptr<std::recursive_mutex> m_lock;
};

// The nearest integer, halves to the even neighbour.
long RoundHalfEven(double value);
// The file version as one comparable number: dwFileVersionMS in the high half.
BOOL GetFileVersion64(const std::wstring& path, unsigned long long* version);

class CDrawable;

// A growable list of points, for drawing small shapes.
class CPath {
  public:
    CPath() = default;
    ~CPath() { Clear(); }
    CPath(const CPath&) = delete;
    CPath& operator=(const CPath&) = delete;
    void Clear();
    void AddPoint(long x, long y);
    void AddRelativePoint(long dx, long dy);  // the path must not be empty
    // One polyline through the points, its end pixel included; nothing for fewer than two points.
    void Draw(CDrawable* drawable) const;
    long Count() const { return m_count; }
    long Capacity() const { return m_capacity; }
    const POINT* Points() const { return m_points; }

  private:
    POINT* m_points = nullptr;
    long m_count = 0;
    long m_capacity = 0;
};

// Rectangle helpers.
void CenterRect(RECT* rect, long left, long top, long right, long bottom);
void SetRectWidth(RECT* rect, long cx);
void SetRectHeight(RECT* rect, long cy);
void SetRectSize(RECT* rect, long cx, long cy);
SIZE GetRectSize(const RECT& rect);
