// The image model: it owns one library image and answers its properties from it, and knows the
// viewers that show it. Every library failure raises (RaiseVisionError); the model caches nothing the
// library image holds.
#pragma once

#include <mutex>
#include <vector>

#include "framework/objects/control_object.h"
#include "vision/core/images/image_interfaces.h"

// What the acquisition control's image-list element does for the image it holds.
class CRkTavoImageHolderLink {
  public:
    virtual void HolderBeginModify() = 0;
    virtual void HolderNotifyChanged() = 0;
    virtual void HolderSetBorderWidth(long width) = 0;
    virtual void HolderSetSkipCount(long count) = 0;

  protected:
    ~CRkTavoImageHolderLink() = default;
};

// Image types and extra vision information, as clients see them.
enum RkTavoImageType : short {
    kImageU8 = kTavoImageU8,
    kImageI16 = kTavoImageI16,
    kImageSGL = kTavoImageSGL,
    kImageComplex = kTavoImageComplex,
    kImageRGB32 = kTavoImageRGB32,
    kImageHSL32 = kTavoImageHSL32,
    kImageRGBU64 = kTavoImageRGBU64,
    kImageU16 = kTavoImageU16,
};
constexpr long kDefaultBorderSize = 2;

class CRkTavoMaskOffsetPoint;
class CRkTavoOverlays;

class CRkTavoBuffer : public CRkControlObject {
    RK_DECLARE_CLASS(CRkTavoBuffer)
  public:
    CRkTavoBuffer();
    ~CRkTavoBuffer() override;
    void BeginModify() override;

    virtual long GetBorderSize();
    virtual short GetImageType();
    virtual long GetSkipCount() { return m_skipCount; }
    virtual long GetHeight();
    virtual long GetWidth();
    virtual long GetMaskOffsetX();
    virtual long GetMaskOffsetY();
    virtual BOOL IsClear();
    virtual void SetBorderSize(long border, long flag);
    virtual void SetImageType(short type);
    virtual void SetSkipCount(long count);
    virtual void SetSize(long width, long height);
    virtual void SetMaskOffsetX(long x);
    virtual void SetMaskOffsetY(long y);
    virtual void SetMaskOffset(TavoIntegerPoint point);
    virtual void ArrayToImage(const VARIANT* array);                                        // array_conversion.cpp
    virtual void ImageToArray(VARIANT* out, long left, long top, long width, long height);  // array_conversion.cpp
    virtual long GetBitDepth();
    virtual void SetBitDepth(long depth);

    // The library image, after raising an error that the library still holds. Owned by the model.
    TavoImage* GetImage();
    TavoImage* GetImage(BOOL forWriting);
    TavoImage* Handle() const { return m_image; }  // without the check
    void NotifyViewers(BOOL changed, BOOL overlayOnly);
    IRkTavoViewer* AttachViewer(IUnknown* viewer);
    void DetachViewer(IRkTavoViewer* viewer);
    size_t ViewerCount();
    void SetHolder(CRkObject* holder);
    long Reinitialize(short type, long a, long b);
    void SyncImageHeight(long height);
    // The point behind the MaskOffset property: writing it moves the mask offset.
    CRkTavoMaskOffsetPoint* MaskOffsetPoint() const { return m_maskOffsetPoint; }
    // The collection of the image's one overlay.
    CRkTavoOverlays* Overlays() const { return m_overlays; }
    long GetChannel() const { return m_channel; }
    void SetChannel(long channel) { SetLongProp(&m_channel, channel); }

    BOOL HasAnyVisionInfo() { return VisionInfoTypes() != 0; }
    BOOL IsTemplate() {
        return (VisionInfoTypes() & (kTavoVisionInfoGrayscaleTemplate | kTavoVisionInfoColorTemplate)) != 0;
    }
    BOOL IsCalibrated() { return HasVisionInfo(kTavoVisionInfoCalibration); }
    BOOL HasOverlay() { return HasVisionInfo(kTavoVisionInfoOverlay); }
    BOOL IsGrayscaleTemplate() { return HasVisionInfo(kTavoVisionInfoGrayscaleTemplate); }
    BOOL IsColorTemplate() { return HasVisionInfo(kTavoVisionInfoColorTemplate); }
    BOOL IsGeometricTemplate() { return HasVisionInfo(kTavoVisionInfoGeometricTemplate); }
    BOOL HasCustomData() { return HasVisionInfo(kTavoVisionInfoCustomData); }
    BOOL IsGoldenTemplate() { return HasVisionInfo(kTavoVisionInfoGoldenTemplate); }
    void RemoveVisionInfo(long infoTypes);
    // Brings the mask-offset point up to the library image's offset.
    void UpdateMaskOffsetPoint();

  private:
    uint32_t VisionInfoTypes();
    BOOL HasVisionInfo(uint32_t bit) { return (VisionInfoTypes() & bit) != 0; }

    std::recursive_mutex m_lock;  // guards the viewer list
    CRkTavoImageHolderLink* m_holder = nullptr;
    long m_skipCount = 0;
    long m_channel = -1;
    TavoImage* m_image;
    CRkTavoMaskOffsetPoint* m_maskOffsetPoint;  // owned
    CRkTavoOverlays* m_overlays;                // owned
    struct AttachedViewer {
        IRkTavoViewer* viewer;
        IRkTavoViewerRefresh* refresh;  // null for a viewer of another program
    };
    std::vector<AttachedViewer> m_viewers;  // not counted: a viewer detaches itself before it goes
};
