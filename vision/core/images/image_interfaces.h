// The custom interfaces through which the module's code reaches an image: its library image, its
// model, and the viewers that show it. In-process only: some arguments are pointers into the module.
#pragma once

#include "hvvision/types.h"
#include "platform/windows_headers.h"

class CRkTavoBuffer;
class CRkObject;

// A viewer that shows an image; the viewer control implements it and attaches itself to the image.
// Other programs may call it too, so its one method is as published.
struct IRkTavoViewer : IUnknown {
    // The image's pixels changed: take them afresh and redraw.
    STDMETHOD(ImageChanged)() = 0;
};
extern const IID IID_IRkTavoViewer;

// The module's own viewers also tell a change of the overlay alone, which needs only a redraw.
struct IRkTavoViewerRefresh : IRkTavoViewer {
    STDMETHOD(RefreshImage)(BOOL overlayOnly) = 0;
};
extern const IID IID_IRkTavoViewerRefresh;

// Every method returns S_OK or throws the module's dispatch exception, which reaches the automation
// method of this module that called it. So the methods are not declared nothrow (not STDMETHOD).
struct IRkTavoBuffer : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetImageType(short* type) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetImage(TavoImage** image, BOOL forWriting) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetImageReadOnly(TavoImage** image) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetHeight(long* height) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetWidth(long* width) = 0;
    virtual HRESULT STDMETHODCALLTYPE AttachViewer(IUnknown* viewer, IRkTavoViewer** attached) = 0;
    virtual HRESULT STDMETHODCALLTYPE DetachViewer(IRkTavoViewer* viewer) = 0;
    virtual HRESULT STDMETHODCALLTYPE NotifyViewers(BOOL changed) = 0;
    virtual HRESULT STDMETHODCALLTYPE Reinitialize(short type, long a, long b) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetHolder(CRkObject* holder) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetPendingError(long code) = 0;
    virtual HRESULT STDMETHODCALLTYPE ClearPendingError() = 0;
    virtual HRESULT STDMETHODCALLTYPE SetSkipCount(long count) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetBorderSize(long border) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetMaskOffset(long x, long y) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetMaskOffset(long* x, long* y) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetBitDepth(long depth) = 0;
};
extern const IID IID_IRkTavoBuffer;

struct IGetCRkTavoBuffer : IUnknown {
    // The image's model, without a reference; valid while the image object lives.
    STDMETHOD(GetObject)(CRkTavoBuffer** model) = 0;
};
extern const IID IID_IGetCRkTavoBuffer;
