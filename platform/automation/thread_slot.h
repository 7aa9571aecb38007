// Per-thread state of the module. thread_local objects of a DLL are not destroyed reliably, so each
// slot is a Windows TLS index whose values the module frees when a thread detaches and at unload.
#pragma once

#include "platform/windows_headers.h"

class ThreadSlotBase {
  public:
    ThreadSlotBase();
    ThreadSlotBase(const ThreadSlotBase&) = delete;
    ThreadSlotBase& operator=(const ThreadSlotBase&) = delete;

    // Called by the module's entry point.
    static void ThreadDetached();   // frees this thread's values of every slot
    static void ProcessDetached();  // frees the values of this thread and the slots themselves

  protected:
    void* Value() const { return TlsGetValue(m_index); }
    void SetValue(void* value) const { TlsSetValue(m_index, value); }
    virtual void Destroy(void* value) const = 0;

  private:
    void FreeValue() const;
    DWORD m_index;
    ThreadSlotBase* m_next;
};

// One T per thread, made on first use with its default constructor.
template <class T>
class ThreadSlot : public ThreadSlotBase {
  public:
    T& Get() const {
        if (void* value = Value()) return *static_cast<T*>(value);
        T* value = new T();
        SetValue(value);
        return *value;
    }
    T* Peek() const { return static_cast<T*>(Value()); }

  private:
    void Destroy(void* value) const override { delete static_cast<T*>(value); }
};
