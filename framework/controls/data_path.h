// An asynchronous download of a URL (through a URL moniker) for one target object of a control: the
// control hands the data to the target when the last of it has arrived, and discards the path when
// its binding stops.
#pragma once

#include <string>
#include <vector>

#include "platform/windows_headers.h"

class CRkObject;
class CRkOleControl;

class CRkDataPath {
  public:
    CRkDataPath();
    ~CRkDataPath();
    CRkDataPath(const CRkDataPath&) = delete;
    CRkDataPath& operator=(const CRkDataPath&) = delete;

    void SetControl(CRkOleControl* control) { m_control = control; }
    // Stored as it is: the URL to bind to, and the file to read when no download could be opened.
    void SetFilePath(const std::string& path) { m_path = path; }
    const std::string& GetFilePath() const { return m_path; }
    // Takes over the caller's reference.
    void SetTarget(CRkObject* target);
    void DetachTarget();
    CRkObject* GetTarget() const { return m_target; }
    void SetUserValue(long value) { m_userValue = value; }
    long GetUserValue() const { return m_userValue; }

    // Starts the download; FALSE when it could not be started.
    BOOL Open();
    // Stops a running download and drops what arrived.
    void ResetData();
    // What arrived, from its start, or null when nothing did. A new stream each call, the caller's.
    IStream* GetStream() const;
    BOOL IsOpening() const { return m_opening; }
    BOOL IsStopped() const { return m_stopped; }

  private:
    class Callback;
    friend class Callback;
    void OnData(IStream* stream, DWORD flags);
    void OnStop(HRESULT result);

    CRkOleControl* m_control = nullptr;  // not owned
    std::string m_path;
    CRkObject* m_target = nullptr;  // counted
    long m_userValue = 0;
    BOOL m_opening = FALSE;
    BOOL m_stopped = FALSE;
    BOOL m_complete = FALSE;
    Callback* m_callback = nullptr;  // counted; it forgets this path when the path goes
    std::vector<BYTE> m_data;
};
