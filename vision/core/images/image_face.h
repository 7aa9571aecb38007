// The image as clients see it (RkTavoImage), and the smart pointer with which a method opens an
// image argument.
#pragma once

#include "framework/automation/face.h"
#include "framework/automation/variant.h"
#include "vision/core/images/image_model.h"

class COleTavoBuffer : public COleDisp {
    RK_DECLARE_CLASS(COleTavoBuffer)
  public:
    COleTavoBuffer();
    ~COleTavoBuffer() override;
    CRkTavoBuffer& Image(BOOL check = TRUE) { return *static_cast<CRkTavoBuffer*>(GetObject(check)); }

    // An image never belongs to a control: it outlives any control that handed it out.
    void SetOwnedByControl(BOOL) override { COleDisp::SetOwnedByControl(FALSE); }
    BOOL BelongsToControl() override { return FALSE; }

    short GetType() { return Image(FALSE).GetImageType(); }
    void SetType(short type) { Image().SetImageType(type); }
    long GetBorderWidth() { return Image(FALSE).GetBorderSize(); }
    void SetBorderWidth(long border) { Image().SetBorderSize(border, 1); }
    long GetSkipCount() { return Image(FALSE).GetSkipCount(); }
    void SetSkipCount(long count) { Image().SetSkipCount(count); }
    long GetMaskOffsetX() { return Image(FALSE).GetMaskOffsetX(); }
    void SetMaskOffsetX(long x) { Image().SetMaskOffsetX(x); }
    long GetMaskOffsetY() { return Image(FALSE).GetMaskOffsetY(); }
    void SetMaskOffsetY(long y) { Image().SetMaskOffsetY(y); }
    long GetHeight() { return Image(FALSE).GetHeight(); }
    long GetWidth() { return Image(FALSE).GetWidth(); }
    void SetSize(long width, long height) { Image().SetSize(width, height); }
    void ArrayToImage(const VARIANT* array) { Image().ArrayToImage(array); }
    VARIANT ImageToArray(Optional left, Optional top, Optional width, Optional height);
    int IsClear() { return Image(FALSE).IsClear(); }
    int HasAnyVisionInfo() { return Image().HasAnyVisionInfo(); }
    int IsTemplate() { return Image().IsTemplate(); }
    int IsCalibrated() { return Image().IsCalibrated(); }
    int HasOverlay() { return Image().HasOverlay(); }
    IDispatch* GetMaskOffset();
    IDispatch* GetOverlays();
    long GetChannel() { return Image(FALSE).GetChannel(); }
    void SetChannel(long channel) { Image().SetChannel(channel); }
    long GetBitDepth() { return Image(FALSE).GetBitDepth(); }
    void SetBitDepth(long depth) { Image().SetBitDepth(depth); }
    int IsGrayscaleTemplate() { return Image().IsGrayscaleTemplate(); }
    int IsColorTemplate() { return Image().IsColorTemplate(); }
    void RemoveVisionInfo(long infoTypes) { Image().RemoveVisionInfo(infoTypes); }
    int HasCustomData() { return Image().HasCustomData(); }
    int IsGeometricTemplate() { return Image().IsGeometricTemplate(); }
    int IsGoldenTemplate() { return Image().IsGoldenTemplate(); }

  protected:
    void* GetInterface(REFIID iid) override;

  private:
    struct XRkTavoBuffer : CNestedInterface<IRkTavoBuffer> {
        using CNestedInterface::CNestedInterface;
        CRkTavoBuffer& Model(BOOL check) { return static_cast<COleTavoBuffer*>(Owner())->Image(check); }
        HRESULT STDMETHODCALLTYPE GetImageType(short* type) override;
        HRESULT STDMETHODCALLTYPE GetImage(TavoImage** image, BOOL forWriting) override;
        HRESULT STDMETHODCALLTYPE GetImageReadOnly(TavoImage** image) override;
        HRESULT STDMETHODCALLTYPE GetHeight(long* height) override;
        HRESULT STDMETHODCALLTYPE GetWidth(long* width) override;
        HRESULT STDMETHODCALLTYPE AttachViewer(IUnknown* viewer, IRkTavoViewer** attached) override;
        HRESULT STDMETHODCALLTYPE DetachViewer(IRkTavoViewer* viewer) override;
        HRESULT STDMETHODCALLTYPE NotifyViewers(BOOL changed) override;
        HRESULT STDMETHODCALLTYPE Reinitialize(short type, long a, long b) override;
        HRESULT STDMETHODCALLTYPE SetHolder(CRkObject* holder) override;
        HRESULT STDMETHODCALLTYPE SetPendingError(long code) override;
        HRESULT STDMETHODCALLTYPE ClearPendingError() override;
        HRESULT STDMETHODCALLTYPE SetSkipCount(long count) override;
        HRESULT STDMETHODCALLTYPE SetBorderSize(long border) override;
        HRESULT STDMETHODCALLTYPE SetMaskOffset(long x, long y) override;
        HRESULT STDMETHODCALLTYPE GetMaskOffset(long* x, long* y) override;
        HRESULT STDMETHODCALLTYPE SetBitDepth(long depth) override;
    };
    struct XGetCRkTavoBuffer : CNestedInterface<IGetCRkTavoBuffer> {
        using CNestedInterface::CNestedInterface;
        STDMETHODIMP GetObject(CRkTavoBuffer** model) override;
    };
    XRkTavoBuffer m_xRkTavoBuffer{this};
    XGetCRkTavoBuffer m_xGetCRkTavoBuffer{this};
};

// Opens one image argument of a method: the caller's IDispatch, borrowed, and its IRkTavoBuffer,
// queried on first use and released with the pointer.
class RkTavoBufferPtr {
  public:
    explicit RkTavoBufferPtr(IDispatch* image = nullptr) : m_dispatch(image) {}
    virtual ~RkTavoBufferPtr() { Release(); }
    RkTavoBufferPtr(const RkTavoBufferPtr&) = delete;
    RkTavoBufferPtr& operator=(const RkTavoBufferPtr&) = delete;

    void Attach(IDispatch* image) {
        Release();
        m_dispatch = image;
    }
    IRkTavoBuffer* Get() {
        EnsureQueried();
        return m_buffer;
    }
    bool IsNull() { return Get() == nullptr; }
    void Release();
    // The library image; raises "Invalid Image object." when the argument is no image.
    TavoImage* OpenForReading();
    // The library image of a template that a learn method writes: its learned data changes but its
    // pixels stay, so its viewers are not told.
    TavoImage* OpenForLearning();

  protected:
    TavoImage* Open(BOOL write);
    void EnsureQueried();
    virtual void OnQueried() {}

  private:
    IDispatch* m_dispatch;
    IRkTavoBuffer* m_buffer = nullptr;
};

// Opens a destination image: once opened for writing, its viewers are told on every way out.
class RkTavoDestBufferPtr : public RkTavoBufferPtr {
  public:
    using RkTavoBufferPtr::RkTavoBufferPtr;
    ~RkTavoDestBufferPtr() override;
    TavoImage* OpenForWriting();

  private:
    bool m_written = false;
};

// The model behind an image argument, or null when it is no image of this module.
CRkTavoBuffer* ImageModelOf(IDispatch* image);
// Raises "Invalid Image object.".
[[noreturn]] void RaiseInvalidImage();
constexpr unsigned kStrInvalidImage = 210;
constexpr unsigned kStrValueIsIllegal = 8050;
