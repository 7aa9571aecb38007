// Pictures whose truth is known: a memory context on a 32-bit bitmap, a drawable on a context, and a
// drawing recorded into a metafile and played back.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "rksrc/rkuicore/dc_drawable.h"

namespace test {

constexpr int kSize = 48;
constexpr COLORREF kWhite = 0xFFFFFF;

// A memory device context on a 32-bit top-down DIB section.
class Canvas {
  public:
    explicit Canvas(int width = kSize, int height = kSize) : m_width(width), m_height(height) {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(info.bmiHeader);
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        m_dc = CreateCompatibleDC(nullptr);
        void* bits = nullptr;
        m_bitmap = CreateDIBSection(m_dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        m_bits = static_cast<uint32_t*>(bits);
        m_old = SelectObject(m_dc, m_bitmap);
        Clear(kWhite);
    }
    ~Canvas() {
        SelectObject(m_dc, m_old);
        DeleteObject(m_bitmap);
        DeleteDC(m_dc);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    HDC dc() const { return m_dc; }
    void Clear(COLORREF color) {
        RECT all{0, 0, m_width, m_height};
        HBRUSH brush = CreateSolidBrush(color);
        ::FillRect(m_dc, &all, brush);
        DeleteObject(brush);
        GdiFlush();
    }
    COLORREF At(int x, int y) const {
        GdiFlush();
        const uint32_t v = m_bits[y * m_width + x];
        return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
    }
    // The coordinates of the first pixel that differs from `other`, or (-1, -1).
    POINT FirstDifference(const Canvas& other) const {
        for (int y = 0; y < m_height; ++y)
            for (int x = 0; x < m_width; ++x)
                if (At(x, y) != other.At(x, y)) return {x, y};
        return {-1, -1};
    }
    int width() const { return m_width; }
    int height() const { return m_height; }

  private:
    int m_width, m_height;
    HDC m_dc;
    HBITMAP m_bitmap;
    HGDIOBJ m_old;
    uint32_t* m_bits;
};

struct DrawableDeleter {
    void operator()(CDCDrawable* drawable) const { drawable->Release(); }
};
using Drawable = std::unique_ptr<CDCDrawable, DrawableDeleter>;

inline Drawable On(HDC dc, const RECT* bounds = nullptr) {
    return Drawable(CDrawableThreadState::Get().GetForDC(dc, nullptr, bounds, nullptr));
}

// The number of pixels of `canvas` that are `color`.
inline int CountColor(const Canvas& canvas, COLORREF color) {
    int count = 0;
    for (int y = 0; y < canvas.height(); ++y)
        for (int x = 0; x < canvas.width(); ++x) count += canvas.At(x, y) == color;
    return count;
}

// Records `draw` into an enhanced metafile of the canvas's size and plays it onto `target`.
template <class Draw>
void ThroughMetafile(Canvas& target, Draw draw) {
    HDC recording = CreateEnhMetaFileA(target.dc(), nullptr, nullptr, nullptr);
    ASSERT_NE(recording, nullptr);
    {
        Drawable drawable = On(recording);
        EXPECT_FALSE(drawable->IsDirectDevice());
        draw(drawable.get());
    }
    HENHMETAFILE metafile = CloseEnhMetaFile(recording);
    ASSERT_NE(metafile, nullptr);
    // Played onto the bounds of its own records, so that one unit stays one pixel.
    ENHMETAHEADER header{};
    GetEnhMetaFileHeader(metafile, sizeof(header), &header);
    RECT place{header.rclBounds.left, header.rclBounds.top, header.rclBounds.right, header.rclBounds.bottom};
    PlayEnhMetaFile(target.dc(), metafile, &place);
    DeleteEnhMetaFile(metafile);
}

}  // namespace test
