// The floating-point mode of the module's code: every exception masked, 53-bit x87 precision, round
// to nearest, in the x87 control word and in the SSE control register alike. A host may run with
// another mode (exceptions unmasked, say); the outermost guard on a thread switches to the module's
// mode and gives the host its own back when the scope ends, however it ends. Nested guards do nothing.
//
// CFpuHostGuard is the inverse, placed around calls out to the host (events) from guarded code, so
// that the host's handlers run in the host's own mode.
#pragma once

#include <cstdint>

struct FpuMode {
    uint16_t x87;    // x87 control word
    uint32_t mxcsr;  // SSE control and status register (the status bits are not part of a mode)
    bool operator==(const FpuMode&) const = default;
};

FpuMode CurrentFpuMode();
void SetFpuMode(const FpuMode& mode);
void ClearFpuExceptions();  // discards pending exception flags of both units
FpuMode LibraryFpuMode();

struct FpuGuardState;

class CFpuGuard {
  public:
    CFpuGuard();
    ~CFpuGuard();
    CFpuGuard(const CFpuGuard&) = delete;
    CFpuGuard& operator=(const CFpuGuard&) = delete;

  private:
    FpuGuardState* m_state;  // null for a nested guard
    FpuMode m_restore;
};

class CFpuHostGuard {
  public:
    CFpuHostGuard();
    ~CFpuHostGuard();
    CFpuHostGuard(const CFpuHostGuard&) = delete;
    CFpuHostGuard& operator=(const CFpuHostGuard&) = delete;

  private:
    bool m_active;
    FpuMode m_restore;
};
