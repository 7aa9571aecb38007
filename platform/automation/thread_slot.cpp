/*
 * Keeps the slots in one linked list, so that the detach calls can free the calling thread's
 * values slot by slot.
 */
#include "platform/automation/thread_slot.h"

namespace {
// Slots are static objects, made before the module's entry point runs and never unlinked.
ThreadSlotBase* g_slots = nullptr;
}  // namespace

ThreadSlotBase::ThreadSlotBase() : m_index(TlsAlloc()), m_next(g_slots) { g_slots = this; }

void ThreadSlotBase::FreeValue() const {
    if (m_index == TLS_OUT_OF_INDEXES) return;
    if (void* value = TlsGetValue(m_index)) {
        // Cleared before Destroy, so that a destructor that peeks at this slot finds null and not
        // the dying object.
        TlsSetValue(m_index, nullptr);
        Destroy(value);
    }
}

void ThreadSlotBase::ThreadDetached() {
    for (ThreadSlotBase* slot = g_slots; slot; slot = slot->m_next) slot->FreeValue();
}

void ThreadSlotBase::ProcessDetached() {
    for (ThreadSlotBase* slot = g_slots; slot; slot = slot->m_next) {
        slot->FreeValue();
        if (slot->m_index != TLS_OUT_OF_INDEXES) TlsFree(slot->m_index);
        slot->m_index = TLS_OUT_OF_INDEXES;
    }
}
