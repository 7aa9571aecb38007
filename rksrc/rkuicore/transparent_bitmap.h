// Draws a bitmap with one colour transparent, through a monochrome mask.
#pragma once

#include "platform/window/wnd.h"

// A memory context that is deleted with its scope, with the bitmap it had selected back.
class MemoryDC {
  public:
    explicit MemoryDC(HDC reference) : m_dc(CreateCompatibleDC(reference)) {
        if (m_dc) m_original = GetCurrentObject(m_dc, OBJ_BITMAP);
    }
    ~MemoryDC() {
        if (!m_dc) return;
        SelectObject(m_dc, m_original);
        DeleteDC(m_dc);
    }
    MemoryDC(const MemoryDC&) = delete;
    MemoryDC& operator=(const MemoryDC&) = delete;
    HDC Get() const { return m_dc; }

  private:
    HDC m_dc;
    HGDIOBJ m_original = nullptr;
};

// Copies `source` of `bitmap` onto `dest` of `dc`, leaving the pixels of the colour `transparent` as
// they were. The source goes through a colour bitmap of the target's size first, stretched to it with
// `stretch`, otherwise taken 1:1 from its top-left; so the caller's bitmap is never written, and keeps
// its transparent pixels for the next draw whatever `offscreen` says. The context's text and
// background colours are kept.
void DrawTransparentBitmap(CDC* dc, RECT dest, HBITMAP bitmap, RECT source, COLORREF transparent, BOOL offscreen,
                           BOOL stretch);
