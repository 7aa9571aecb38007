// What the robustness tests share: a watchdog that names the call that crashed or hung the program,
// and a working folder of their own for the files that calls write.
#pragma once

#include <windows.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>

#include "tests/vision/core/files/files_folder.h"

namespace test {

// Stops the program, naming the call, when one call takes too long or crashes.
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
        m_started = Now();
    }
    void Leave() { m_started = 0; }

  private:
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
