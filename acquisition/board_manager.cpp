#include "acquisition/board_manager.h"

#include <algorithm>
#include <cstring>

#include "acquisition/acquisition_types.h"
#include "framework/errors/errors.h"

namespace {
constexpr const char* kMutexName = "RkTavoBoardManagerMutex";
constexpr const char* kMappingName = "RkTavoBoardManagerLockData";

class CMutexLock {
  public:
    explicit CMutexLock(HANDLE mutex) : m_mutex(mutex) {
        // An owner that ended while holding the mutex leaves it abandoned: the table is still whole,
        // since every change of it is one copy under the lock.
        if (m_mutex) WaitForSingleObject(m_mutex, INFINITE);
    }
    ~CMutexLock() {
        if (m_mutex) ReleaseMutex(m_mutex);
    }
    CMutexLock(const CMutexLock&) = delete;
    CMutexLock& operator=(const CMutexLock&) = delete;

  private:
    HANDLE m_mutex;
};
}  // namespace

// Made during module start-up and let go at module exit: the process takes its part in the machine's
// table as soon as it loads the module, not at its first Configure.
CRkBoardTable CRkBoardTable::s_table;

CRkBoardTable& CRkBoardTable::Instance() { return s_table; }

CRkBoardTable::CRkBoardTable() {
    m_mutex = CreateMutexA(nullptr, FALSE, kMutexName);
    // Opened or made in one call. A pagefile-backed section starts zeroed, and one that exists already
    // is another process's live table: it is never cleared here.
    m_mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, kTableSize, kMappingName);
    if (!m_mapping) return;
    m_view = static_cast<uint8_t*>(MapViewOfFile(m_mapping, FILE_MAP_WRITE, 0, 0, kTableSize));
    if (!m_view) {
        CloseHandle(m_mapping);
        m_mapping = nullptr;
        return;
    }
    m_count = reinterpret_cast<uint32_t*>(m_view);
    m_entries = reinterpret_cast<Entry*>(m_view + 4);
}

CRkBoardTable::~CRkBoardTable() {
    if (m_view) UnmapViewOfFile(m_view);
    m_view = nullptr;
    m_count = nullptr;
    m_entries = nullptr;
    if (m_mapping) CloseHandle(m_mapping);
    if (m_mutex) CloseHandle(m_mutex);
}

uint32_t CRkBoardTable::Count() {
    CMutexLock lock(m_mutex);
    return m_count ? *m_count : 0;
}

long CRkBoardTable::Add(uint32_t serialNumber, uint32_t port, const void* owner, DWORD ownerThreadId,
                        HANDLE threadHandle) {
    CMutexLock lock(m_mutex);
    if (!m_view) return kErrorOutOfMemory;
    if (*m_count >= kCapacity) return kErrorTooManyDevices;
    Purge();
    for (uint32_t i = 0; i < *m_count; ++i)
        if (m_entries[i].serialNumber == serialNumber && m_entries[i].port == port) return kErrorDeviceInUse;
    m_entries[*m_count] = Entry{serialNumber,
                                port,
                                static_cast<uint32_t>(reinterpret_cast<uintptr_t>(owner)),
                                ownerThreadId,
                                GetCurrentProcessId(),
                                static_cast<uint32_t>(reinterpret_cast<uintptr_t>(threadHandle))};
    *m_count += 1;
    return 0;
}

long CRkBoardTable::Remove(const void* owner, DWORD ownerThreadId) {
    CMutexLock lock(m_mutex);
    if (!m_view) return kErrorUnexpected;
    const auto address = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(owner));
    const DWORD process = GetCurrentProcessId();
    for (uint32_t i = 0; i < *m_count; ++i) {
        const Entry& entry = m_entries[i];
        if (entry.owner == address && entry.ownerThreadId == ownerThreadId && entry.processId == process) {
            RemoveAt(i);
            return 0;
        }
    }
    return kErrorUnexpected;
}

void CRkBoardTable::RemoveAt(uint32_t index) {
    const uint32_t count = *m_count;
    std::memmove(&m_entries[index], &m_entries[index + 1], (count - index - 1) * sizeof(Entry));
    std::memset(&m_entries[count - 1], 0, sizeof(Entry));
    *m_count = count - 1;
}

// An entry is stale when its owner's thread has ended, or its process cannot be reached.
bool CRkBoardTable::IsStale(const Entry& entry) const {
    HANDLE process = OpenProcess(PROCESS_ALL_ACCESS, FALSE, entry.processId);
    if (!process) return true;
    HANDLE thread = nullptr;
    const HANDLE source = reinterpret_cast<HANDLE>(static_cast<intptr_t>(static_cast<int32_t>(entry.threadHandle)));
    const BOOL duplicated =
        DuplicateHandle(process, source, GetCurrentProcess(), &thread, 0, FALSE, DUPLICATE_SAME_ACCESS);
    bool stale = true;
    if (duplicated) {
        stale = WaitForSingleObject(thread, 0) == WAIT_OBJECT_0;
        CloseHandle(thread);
    }
    CloseHandle(process);
    return stale;
}

void CRkBoardTable::Purge() {
    bool stale[kCapacity] = {};
    const uint32_t count = std::min(*m_count, kCapacity);
    for (uint32_t i = 0; i < count; ++i) stale[i] = IsStale(m_entries[i]);
    for (uint32_t i = count; i-- > 0;)
        if (stale[i]) RemoveAt(i);
}
