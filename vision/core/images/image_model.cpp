/*
 * Keeps one library image together with its mask offset point, its overlays, the viewers that show
 * it and the holder that stores its settings. Getters ask the library and raise its last error. A
 * typical setter calls BeginModify, changes the library image, calls NotifyViewers if that
 * succeeded, and raises the error last. NotifyViewers brings the offset point into line, tells the
 * viewers and then the holder. The skip count is the exception: it lives in the model and the
 * holder, not in the library image.
 */
#include "vision/core/images/image_model.h"

#include <algorithm>

#include "framework/errors/errors.h"
#include "vision/core/binding/vision_library.h"
#include "vision/core/control/method_frame.h"
#include "vision/core/errors/vision_errors.h"
#include "vision/core/overlays/overlays.h"
#include "vision/core/shapes/shapes.h"

RK_IMPLEMENT_MODEL(CRkTavoBuffer, CRkControlObject, "CRkTavoBuffer")

// {A9A3E821-F885-11D0-B566-00A024D63828}
const IID IID_IRkTavoViewer = {0xA9A3E821, 0xF885, 0x11D0, {0xB5, 0x66, 0x00, 0xA0, 0x24, 0xD6, 0x38, 0x28}};
// {5C1E86A4-3F0B-4D7E-9A61-2B7F0C4D8E15}
const IID IID_IRkTavoViewerRefresh = {0x5C1E86A4, 0x3F0B, 0x4D7E, {0x9A, 0x61, 0x2B, 0x7F, 0x0C, 0x4D, 0x8E, 0x15}};

CRkTavoBuffer::CRkTavoBuffer()
    : m_image(tavoCreateImage(kTavoImageU8, kDefaultBorderSize)),
      m_maskOffsetPoint(CreateObject<CRkTavoMaskOffsetPoint>()),
      m_overlays(CreateObject<CRkTavoOverlays>()) {
    // An image the library could not make raises at the first use (GetImage reads the error).
    m_maskOffsetPoint->SetImage(this);
    // The point and the overlay point back to this model without owning it, so the destructor
    // clears both links before it releases them: others may still hold references.
    m_overlays->Overlay()->SetImage(this);
}

CRkTavoBuffer::~CRkTavoBuffer() {
    if (m_image) tavoPrivFreeObject(m_image);
    m_overlays->Overlay()->SetImage(nullptr);
    m_overlays->Release();
    m_maskOffsetPoint->SetImage(nullptr);
    m_maskOffsetPoint->Release();
    m_viewers.clear();
}

void CRkTavoBuffer::BeginModify() {
    if (m_holder) m_holder->HolderBeginModify();
}

TavoImage* CRkTavoBuffer::GetImage() {
    // A pending library error is raised before the null check, so a failed creation can report its
    // own cause instead of the general no-image error.
    RaiseLastVisionError();
    if (!m_image) RaiseVisionError(kTavoErrorNoImage);
    return m_image;
}

TavoImage* CRkTavoBuffer::GetImage(BOOL forWriting) {
    // Announces the edit before the pointer is handed out. Viewers are not told here, as the
    // pixels are yet to be written; that remains for NotifyViewers.
    if (forWriting) BeginModify();
    return GetImage();
}

long CRkTavoBuffer::GetBorderSize() {
    int32_t border = 0;
    tavoGetBorderSize(m_image, &border);
    RaiseLastVisionError();
    return border;
}

short CRkTavoBuffer::GetImageType() {
    int32_t type = 0;
    tavoGetImageType(m_image, &type);
    RaiseLastVisionError();
    return static_cast<short>(type);
}

long CRkTavoBuffer::GetHeight() {
    int32_t width = 0, height = 0;
    tavoGetImageSize(m_image, &width, &height);
    RaiseLastVisionError();
    return height;
}

long CRkTavoBuffer::GetWidth() {
    int32_t width = 0, height = 0;
    tavoGetImageSize(m_image, &width, &height);
    RaiseLastVisionError();
    return width;
}

long CRkTavoBuffer::GetMaskOffsetX() {
    TavoIntegerPoint offset{};
    tavoGetMaskOffset(m_image, &offset);
    RaiseLastVisionError();
    return offset.x;
}

long CRkTavoBuffer::GetMaskOffsetY() {
    TavoIntegerPoint offset{};
    tavoGetMaskOffset(m_image, &offset);
    RaiseLastVisionError();
    return offset.y;
}

BOOL CRkTavoBuffer::IsClear() {
    int32_t empty = 0;
    tavoIsImageEmpty(m_image, &empty);
    RaiseLastVisionError();
    return empty != 0;
}

long CRkTavoBuffer::GetBitDepth() {
    int32_t depth = 0;
    tavoGetBitDepth(m_image, &depth);
    RaiseLastVisionError();
    return depth;
}

void CRkTavoBuffer::SetBorderSize(long border, long flag) {
    BeginModify();
    // Only a width the library accepted reaches the holder. Setting 5 stores 5 in the holder,
    // redraws the viewers and marks the holder changed; a refused width does none of these.
    if (tavoPrivSetImageBorderSize(m_image, border, flag)) {
        if (m_holder) m_holder->HolderSetBorderWidth(border);
        NotifyViewers(TRUE, FALSE);
    }
    RaiseLastVisionError();
}

void CRkTavoBuffer::SetImageType(short type) {
    BeginModify();
    if (tavoPrivChangeImageType(nullptr, m_image, type, nullptr, 0)) NotifyViewers(TRUE, FALSE);
    RaiseLastVisionError();
}

void CRkTavoBuffer::SetSkipCount(long count) {
    SetLongProp(&m_skipCount, count);
    if (m_holder) m_holder->HolderSetSkipCount(count);
}

void CRkTavoBuffer::SetSize(long width, long height) {
    BeginModify();
    if (tavoSetImageSize(m_image, width, height)) NotifyViewers(TRUE, FALSE);
    RaiseLastVisionError();
}

void CRkTavoBuffer::SetMaskOffsetX(long x) {
    // The library takes both coordinates at once, so the other is read back first: with the offset
    // at (4, 7), setting x to 10 sends (10, 7).
    const bool set = tavoSetMaskOffset(m_image, tavoMakePoint(x, GetMaskOffsetY())) != 0;
    if (set) NotifyViewers(TRUE, FALSE);
    // After a success NotifyViewers has done this already. The call matters after a refusal, when
    // the point must show the offset the image kept, and it precedes the raise, which would skip
    // it.
    UpdateMaskOffsetPoint();
    RaiseLastVisionError();
}

void CRkTavoBuffer::SetMaskOffsetY(long y) {
    const bool set = tavoSetMaskOffset(m_image, tavoMakePoint(GetMaskOffsetX(), y)) != 0;
    if (set) NotifyViewers(TRUE, FALSE);
    UpdateMaskOffsetPoint();
    RaiseLastVisionError();
}

// The point shows the image's offset again, written directly so that it does not call back.
void CRkTavoBuffer::UpdateMaskOffsetPoint() {
    TavoIntegerPoint offset{};
    if (!tavoGetMaskOffset(m_image, &offset)) return;
    TavoPoint& point = m_maskOffsetPoint->Data();
    // Compares rounded values so that a fraction in the point survives: 12.3 stays while the
    // image's offset is 12, but an offset of 15 replaces it with 15.0.
    if (RoundFloatToLong(point.x) != offset.x) point.x = static_cast<float>(offset.x);
    if (RoundFloatToLong(point.y) != offset.y) point.y = static_cast<float>(offset.y);
}

void CRkTavoBuffer::SetMaskOffset(TavoIntegerPoint point) {
    if (tavoSetMaskOffset(m_image, point)) NotifyViewers(TRUE, FALSE);
    RaiseLastVisionError();
}

void CRkTavoBuffer::SetBitDepth(long depth) {
    if (tavoSetBitDepth(m_image, depth)) NotifyViewers(TRUE, FALSE);
    RaiseLastVisionError();
}

void CRkTavoBuffer::NotifyViewers(BOOL changed, BOOL overlayOnly) {
    // Held until the viewers and the holder have been told, so a detach from another thread waits
    // for the round to end.
    std::lock_guard lock(m_lock);
    // A file, a copy or an unflattening may have brought another offset: the point shows it.
    if (!overlayOnly) UpdateMaskOffsetPoint();
    // A viewer may detach itself while it redraws: walk a copy.
    const std::vector<AttachedViewer> viewers = m_viewers;
    for (const AttachedViewer& viewer : viewers) {
        if (viewer.refresh)
            viewer.refresh->RefreshImage(overlayOnly);
        else
            viewer.viewer->ImageChanged();
    }
    // With `changed` false the viewers redraw but the holder is not marked changed.
    if (m_holder && changed) m_holder->HolderNotifyChanged();
}

IRkTavoViewer* CRkTavoBuffer::AttachViewer(IUnknown* viewer) {
    IRkTavoViewer* attached = nullptr;
    const HRESULT hr =
        viewer ? viewer->QueryInterface(IID_IRkTavoViewer, reinterpret_cast<void**>(&attached)) : E_POINTER;
    if (FAILED(hr)) ThrowDispatchException(hr, nullptr, -1);
    IRkTavoViewerRefresh* refresh = nullptr;
    // This interface is optional: a viewer without it gets ImageChanged even when only the overlay
    // changed.
    if (FAILED(viewer->QueryInterface(IID_IRkTavoViewerRefresh, reinterpret_cast<void**>(&refresh)))) refresh = nullptr;
    // Not counted: the viewer detaches itself before it goes away.
    attached->Release();
    if (refresh) refresh->Release();
    std::lock_guard lock(m_lock);
    m_viewers.push_back({attached, refresh});
    return attached;
}

void CRkTavoBuffer::DetachViewer(IRkTavoViewer* viewer) {
    std::lock_guard lock(m_lock);
    // Matches the pointer that AttachViewer returned, not the IUnknown passed to it. A pointer
    // attached twice loses both entries, and an unknown one is ignored.
    std::erase_if(m_viewers, [&](const AttachedViewer& v) { return v.viewer == viewer; });
}

size_t CRkTavoBuffer::ViewerCount() {
    std::lock_guard lock(m_lock);
    return m_viewers.size();
}

// Null, or an object without the link interface, leaves the image with no holder. The pointer is
// not counted, so a holder must clear it before it dies.
void CRkTavoBuffer::SetHolder(CRkObject* holder) { m_holder = dynamic_cast<CRkTavoImageHolderLink*>(holder); }

long CRkTavoBuffer::Reinitialize(short type, long a, long b) {
    tavoPrivPrepareImage(m_image, type, a, b);
    const long code = GetLastVisionError();
    RaiseVisionError(code);
    return code;
}

void CRkTavoBuffer::SyncImageHeight(long height) {
    // An equal height makes no library call. A new one is set without BeginModify or
    // NotifyViewers, so it does not count as an edit.
    if (GetHeight() != height) tavoPrivSetImageHeight(m_image, height);
}

uint32_t CRkTavoBuffer::VisionInfoTypes() {
    uint32_t types = 0;
    if (!tavoGetVisionInfoTypes(m_image, &types)) RaiseLastVisionError();
    return types;
}

void CRkTavoBuffer::RemoveVisionInfo(long infoTypes) {
    // The cast keeps the bit pattern: -1 from a client arrives as 0xFFFFFFFF, with all 32 bits
    // set.
    if (!tavoRemoveVisionInfo2(m_image, static_cast<uint32_t>(infoTypes))) RaiseLastVisionError();
}
