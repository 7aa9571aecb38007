// What the robustness tests share: a watchdog that names the call that crashed or hung the program or
// raised its peak memory by more than a gigabyte, and a working folder of their own for the files that
// calls write.
#pragma once

#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>

#include "tests/vision/core/files/files_folder.h"

namespace test {

// Stops the program, naming the call, when one call takes too long or crashes; Leave names a call that
// raised the peak of the memory that the process touched by more than kMostMemory.
class Watchdog {
  public:
    Watchdog() : m_thread([this] { Watch(); }) {
        s_current = this;
        SetUnhandledExceptionFilter(&Crashed);
    }
    ~Watchdog() {
        s_current = nullptr;
        m_stop = true;
        m_thread.join();
    }
    void Enter(const std::string& call) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_call = call;
        }
        m_peakBefore = PeakMemory();
        m_started = Now();
    }
    void Leave() {
        const long long elapsed = Now() - m_started;
        m_started = 0;
        // Slow calls are named, so that a caller's number that makes work is seen before it hangs.
        if (elapsed > kSlowCall) std::fprintf(stderr, "SLOW (%lld ms): %s\n", elapsed, m_call.c_str());
        const size_t peak = PeakMemory();
        if (peak > m_peakBefore + kMostMemory) {
            std::lock_guard<std::mutex> lock(m_mutex);
            std::fprintf(stderr, "MEMORY: %s raised the peak by %zu MiB\n", m_call.c_str(),
                         (peak - m_peakBefore) >> 20);
            std::fflush(stderr);
            TerminateProcess(GetCurrentProcess(), 3);
        }
    }

  private:
    static constexpr size_t kMostMemory = size_t{1} << 30;
    static constexpr long long kSlowCall = 1000;
    static size_t PeakMemory() {
        PROCESS_MEMORY_COUNTERS counters{};
        counters.cb = sizeof counters;
        if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) return 0;
        return counters.PeakWorkingSetSize;
    }
    static LONG WINAPI Crashed(EXCEPTION_POINTERS* exception) {
        std::fprintf(stderr, "CRASH (code %08lX at %p): %s\n", exception->ExceptionRecord->ExceptionCode,
                     exception->ExceptionRecord->ExceptionAddress, s_current ? s_current->m_call.c_str() : "");
        std::fflush(stderr);
        TerminateProcess(GetCurrentProcess(), 3);
        return EXCEPTION_EXECUTE_HANDLER;
    }
    static long long Now() {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    void Watch() {
        constexpr long long kLongestCall = 10000;
        while (!m_stop) {
            Sleep(200);
            const long long started = m_started;
            if (started && Now() - started > kLongestCall) {
                std::lock_guard<std::mutex> lock(m_mutex);
                std::fprintf(stderr, "HANG: %s\n", m_call.c_str());
                std::fflush(stderr);
                TerminateProcess(GetCurrentProcess(), 3);
            }
        }
    }
    static inline Watchdog* s_current = nullptr;
    std::mutex m_mutex;
    std::string m_call;
    std::atomic<long long> m_started{0};
    size_t m_peakBefore = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// A folder of its own as the working folder while the calls run, removed with what they wrote.
class WorkFolder {
  public:
    WorkFolder() {
        char previous[MAX_PATH];
        GetCurrentDirectoryA(MAX_PATH, previous);
        m_previous = previous;
        SetCurrentDirectoryA((m_folder / "").c_str());
    }
    ~WorkFolder() { SetCurrentDirectoryA(m_previous.c_str()); }

  private:
    vision_test::TestFolder m_folder;
    std::string m_previous;
};

}  // namespace test
