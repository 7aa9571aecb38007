// The cross-process board table: one entry for each configured acquisition control of the machine,
// in shared memory under a named mutex, so that one board port is configured by one control at a time.
// Entries of owners that have ended are purged whenever an entry is added.
#pragma once

#include <cstdint>

#include "platform/windows_headers.h"

class CRkBoardTable {
  public:
    static constexpr uint32_t kCapacity = 50;
    struct Entry {  // 24 bytes, little-endian 32-bit fields, the same in both widths
        uint32_t serialNumber;
        uint32_t port;
        uint32_t owner;          // the low 32 bits of the owner control's address in its process
        uint32_t ownerThreadId;  // the thread that created the owner control
        uint32_t processId;
        uint32_t threadHandle;  // a handle of the owner's thread, valid in the owner's process
    };
    static_assert(sizeof(Entry) == 24);
    static constexpr uint32_t kTableSize = 4 + kCapacity * sizeof(Entry);

    // The process's table, mapped when the module starts.
    static CRkBoardTable& Instance();

    // Each takes the board-table mutex for its duration.
    long Add(uint32_t serialNumber, uint32_t port, const void* owner, DWORD ownerThreadId, HANDLE threadHandle);
    long Remove(const void* owner, DWORD ownerThreadId);
    uint32_t Count();

  private:
    CRkBoardTable();
    ~CRkBoardTable();
    void Purge();
    void RemoveAt(uint32_t index);
    bool IsStale(const Entry& entry) const;

    static CRkBoardTable s_table;
    HANDLE m_mutex = nullptr;
    HANDLE m_mapping = nullptr;
    uint8_t* m_view = nullptr;
    uint32_t* m_count = nullptr;
    Entry* m_entries = nullptr;
};
