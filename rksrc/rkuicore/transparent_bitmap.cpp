/*
 * Paints a bitmap over a target while one colour lets the target show through. The source is
 * copied into a scratch image, a one-bit mask is taken from it by colour, and the masked image is
 * then merged into the target by an AND followed by an OR. Two memory contexts take turns holding
 * the scratch bitmaps. Nothing is painted if the area is empty or a scratch object cannot be made.
 */
#include "rksrc/rkuicore/transparent_bitmap.h"

#include <memory>

namespace {

class OwnedBitmap {
  public:
    explicit OwnedBitmap(HBITMAP bitmap) : m_bitmap(bitmap) {}
    ~OwnedBitmap() {
        if (m_bitmap) DeleteObject(m_bitmap);
    }
    OwnedBitmap(const OwnedBitmap&) = delete;
    OwnedBitmap& operator=(const OwnedBitmap&) = delete;
    HBITMAP Get() const { return m_bitmap; }

  private:
    HBITMAP m_bitmap;
};

class ScreenDC {
  public:
    ScreenDC() : m_dc(GetDC(nullptr)) {}
    ~ScreenDC() {
        if (m_dc) ReleaseDC(nullptr, m_dc);
    }
    ScreenDC(const ScreenDC&) = delete;
    ScreenDC& operator=(const ScreenDC&) = delete;
    HDC Get() const { return m_dc; }

  private:
    HDC m_dc;
};

}  // namespace

void DrawTransparentBitmap(CDC* dc, RECT dest, HBITMAP bitmap, RECT source, COLORREF transparent, BOOL offscreen,
                           BOOL stretch) {
    if (!dc || !bitmap) return;
    HDC target = dc->GetSafeHdc();
    const int w = dest.right - dest.left, h = dest.bottom - dest.top;
    if (w <= 0 || h <= 0) return;
    ScreenDC screen;
    HDC reference = target;
    auto first = std::make_unique<MemoryDC>(reference);
    // If the target gives no compatible context, the screen serves as the model for both contexts
    // and for the image.
    if (!first->Get()) {
        reference = screen.Get();
        first = std::make_unique<MemoryDC>(reference);
    }
    MemoryDC second(reference);
    if (!first->Get() || !second.Get()) return;
    const COLORREF savedText = GetTextColor(target), savedBack = GetBkColor(target);

    OwnedBitmap mask(CreateBitmap(w, h, 1, 1, nullptr));
    if (!mask.Get()) return;
    OwnedBitmap image(CreateCompatibleBitmap(reference, w, h));
    if (!image.Get()) return;

    HDC maskDC = first->Get(), imageDC = second.Get();
    SelectObject(maskDC, mask.Get());
    HGDIOBJ imageOriginal = SelectObject(imageDC, bitmap);
    SetBkColor(imageDC, transparent);
    SelectObject(maskDC, image.Get());
    // Drawn smaller, pixels are dropped, not combined: the default mode would AND them into colours
    // the picture does not have, the transparent one among them.
    SetStretchBltMode(maskDC, COLORONCOLOR);
    if (stretch)
        StretchBlt(maskDC, 0, 0, w, h, imageDC, source.left, source.top, source.right - source.left,
                   source.bottom - source.top, SRCCOPY);
    else
        BitBlt(maskDC, 0, 0, w, h, imageDC, source.left, source.top, SRCCOPY);
    // A bitmap can be selected into only one memory context at a time, so the image has to leave
    // this one before the other takes it.
    SelectObject(maskDC, mask.Get());
    SelectObject(imageDC, image.Get());
    SetBkColor(imageDC, transparent);
    // Pixels of the transparent colour become 1 in the mask, and black in the image.
    BitBlt(maskDC, 0, 0, w, h, imageDC, 0, 0, SRCCOPY);
    // Blown up to colour, mask bits of 0 take the text colour and bits of 1 the background colour:
    // white keeps the opaque pixels under AND, black clears the transparent ones.
    SetTextColor(imageDC, 0xFFFFFF);
    SetBkColor(imageDC, 0);
    BitBlt(imageDC, 0, 0, w, h, maskDC, 0, 0, SRCAND);
    SelectObject(imageDC, imageOriginal);
    // The opaque area of the target becomes black, then takes the image.
    SetBkColor(target, 0xFFFFFF);
    SetTextColor(target, 0);
    // Where the mask is 1, the target is ANDed with white and later ORed with black, so it stays
    // as it was.
    BitBlt(target, dest.left, dest.top, w, h, maskDC, 0, 0, SRCAND);
    SelectObject(maskDC, image.Get());
    BitBlt(target, dest.left, dest.top, w, h, maskDC, 0, 0, SRCPAINT);
    SetTextColor(target, savedText);
    SetBkColor(target, savedBack);
}
