#include "platform/automation/fpu_guard.h"

#include <xmmintrin.h>

#include "platform/automation/thread_slot.h"

namespace {

constexpr uint16_t kX87ModeBits = 0x0F3F;  // exception masks, precision and rounding control
constexpr uint16_t kX87Library = 0x027F;   // all masked, 53-bit precision, round to nearest
constexpr uint32_t kSseModeBits = 0xFFC0;  // masks, rounding, flush-to-zero, denormals-are-zero
constexpr uint32_t kSseLibrary = 0x1F80;   // all masked, round to nearest
constexpr uint32_t kSseFlags = 0x003F;

}  // namespace

struct FpuGuardState {
    bool outside = true;  // not inside a CFpuGuard (or inside a CFpuHostGuard)
    FpuMode host{};       // the host's mode when the outermost guard was entered
};

namespace {
using GuardState = FpuGuardState;
const ThreadSlot<GuardState> g_state;

uint16_t ReadX87ControlWord() {
    uint16_t word;
    __asm__ __volatile__("fnstcw %0" : "=m"(word));
    return word;
}

void WriteX87ControlWord(uint16_t word) { __asm__ __volatile__("fldcw %0" : : "m"(word)); }

uint16_t ReadX87StatusWord() {
    uint16_t word;
    __asm__ __volatile__("fnstsw %0" : "=m"(word));
    return word;
}

}  // namespace

FpuMode CurrentFpuMode() { return {ReadX87ControlWord(), _mm_getcsr() & ~kSseFlags}; }

void SetFpuMode(const FpuMode& mode) {
    const FpuMode current = CurrentFpuMode();
    if ((current.x87 & kX87ModeBits) != (mode.x87 & kX87ModeBits))
        WriteX87ControlWord(static_cast<uint16_t>((current.x87 & ~kX87ModeBits) | (mode.x87 & kX87ModeBits)));
    const uint32_t csr = _mm_getcsr();
    if ((csr & kSseModeBits) != (mode.mxcsr & kSseModeBits))
        _mm_setcsr((csr & ~kSseModeBits) | (mode.mxcsr & kSseModeBits));
}

void ClearFpuExceptions() {
    if (ReadX87StatusWord() & 0x3F) __asm__ __volatile__("fnclex");
    const uint32_t csr = _mm_getcsr();
    if (csr & kSseFlags) _mm_setcsr(csr & ~kSseFlags);
}

FpuMode LibraryFpuMode() { return {kX87Library, kSseLibrary}; }

// The guard sits at every automation entry, so it reads each control register once and writes only
// what differs. Pending x87 exceptions are cleared whenever a mode is left: an unmasked one would fire
// at the next x87 instruction. SSE flags never fire later; they are cleared with any SSE write.
CFpuGuard::CFpuGuard() : m_state(&g_state.Get()) {
    if (!m_state->outside) {
        m_state = nullptr;
        return;
    }
    const uint16_t x87 = ReadX87ControlWord();
    const uint32_t csr = _mm_getcsr();
    m_restore = {x87, csr & ~kSseFlags};
    m_state->host = m_restore;
    if ((x87 & 0x3F) != 0x3F) __asm__ __volatile__("fnclex");  // the host unmasks something
    if ((x87 & kX87ModeBits) != kX87Library)
        WriteX87ControlWord(static_cast<uint16_t>((x87 & ~kX87ModeBits) | kX87Library));
    if ((csr & kSseModeBits) != kSseLibrary) _mm_setcsr((csr & ~(kSseModeBits | kSseFlags)) | kSseLibrary);
    m_state->outside = false;
}

CFpuGuard::~CFpuGuard() {
    if (!m_state) return;
    // The x87 word is written back always (it is cheap); the SSE register, which is slow to read,
    // only when the host's differs from the module's mode, which the scope kept.
    if ((m_restore.x87 & 0x3F) != 0x3F) __asm__ __volatile__("fnclex");
    WriteX87ControlWord(m_restore.x87);
    if ((m_restore.mxcsr & kSseModeBits) != kSseLibrary)
        _mm_setcsr((_mm_getcsr() & ~(kSseModeBits | kSseFlags)) | (m_restore.mxcsr & kSseModeBits));
    m_state->outside = true;
}

CFpuHostGuard::CFpuHostGuard() {
    ClearFpuExceptions();
    GuardState& state = g_state.Get();
    m_active = !state.outside;
    if (!m_active) return;
    m_restore = CurrentFpuMode();
    SetFpuMode(state.host);
    state.outside = true;
}

CFpuHostGuard::~CFpuHostGuard() {
    ClearFpuExceptions();
    if (!m_active) return;
    SetFpuMode(m_restore);
    g_state.Get().outside = false;
}
