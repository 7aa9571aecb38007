// A picture object that shows one built-in image: to the picture interfaces it is a metafile of 26 mm
// square that draws the image when rendered, and it stores its id and two colours in 12 bytes. Picture
// images recognise it behind their picture and set its frame and colours directly.
#pragma once

#include "platform/automation/cmd_target.h"

class COleImage;

// Answered only by built-in pictures: the object behind the interface.
struct IRkBuiltinPicture : IUnknown {
    virtual COleImage* STDMETHODCALLTYPE GetBuiltinPicture() = 0;
};
extern const IID IID_IRkBuiltinPicture;

class COleImage : public CCmdTarget {
    RK_DECLARE_CLASS(COleImage)
  public:
    static constexpr OLE_COLOR kDefaultForeColor = 0x80000008;  // window text
    static constexpr OLE_COLOR kDefaultBackColor = 0x80000005;  // window
    static constexpr long kSizeHimetric = 2600;
    static constexpr ULONG kStreamSize = 12;

    explicit COleImage(long id = 0);
    ~COleImage() override;

    // The picture interface of a new object, holding its only reference.
    IPictureDisp* GetPictureDispatch();
    // The built-in picture behind `picture`, or null for any other picture (no reference added).
    static COleImage* FromPicture(IUnknown* picture);
    // Draws the image into the device rectangle of `dc`.
    void DrawBuiltin(long left, long top, long right, long bottom, HDC dc);

    long m_id;
    long m_frame = 0;
    OLE_COLOR m_foreColor = kDefaultForeColor;
    OLE_COLOR m_backColor = kDefaultBackColor;
    BOOL m_dirty = FALSE;

  protected:
    void* GetInterface(REFIID iid) override;

  private:
    struct XPicture : CNestedInterface<IPicture> {
        using CNestedInterface::CNestedInterface;
        COleImage* Image() { return static_cast<COleImage*>(Owner()); }
        STDMETHODIMP get_Handle(OLE_HANDLE* handle) override;
        STDMETHODIMP get_hPal(OLE_HANDLE* palette) override;
        STDMETHODIMP get_Type(SHORT* type) override;
        STDMETHODIMP get_Width(OLE_XSIZE_HIMETRIC* width) override;
        STDMETHODIMP get_Height(OLE_YSIZE_HIMETRIC* height) override;
        STDMETHODIMP Render(HDC dc, LONG x, LONG y, LONG cx, LONG cy, OLE_XPOS_HIMETRIC xSource,
                            OLE_YPOS_HIMETRIC ySource, OLE_XSIZE_HIMETRIC cxSource, OLE_YSIZE_HIMETRIC cySource,
                            LPCRECT bounds) override;
        STDMETHODIMP set_hPal(OLE_HANDLE) override { return S_OK; }
        STDMETHODIMP get_CurDC(HDC* dc) override;
        STDMETHODIMP SelectPicture(HDC, HDC* previous, OLE_HANDLE* handle) override;
        STDMETHODIMP get_KeepOriginalFormat(BOOL* keep) override;
        STDMETHODIMP put_KeepOriginalFormat(BOOL) override { return S_OK; }
        STDMETHODIMP PictureChanged() override { return S_OK; }
        STDMETHODIMP SaveAsFile(LPSTREAM, BOOL, LONG* size) override;
        STDMETHODIMP get_Attributes(DWORD* attributes) override;
    };
    // The picture dispatch interface: Handle, hPal, Type, Width and Height, all 0.
    struct XPictureDisp : CNestedInterface<IPictureDisp> {
        using CNestedInterface::CNestedInterface;
        STDMETHODIMP GetTypeInfoCount(UINT* count) override;
        STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo** info) override;
        STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override;
        STDMETHODIMP Invoke(DISPID dispid, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO*,
                            UINT*) override;
    };
    struct XPersistStream : CNestedInterface<IPersistStream> {
        using CNestedInterface::CNestedInterface;
        COleImage* Image() { return static_cast<COleImage*>(Owner()); }
        STDMETHODIMP GetClassID(CLSID* clsid) override;
        STDMETHODIMP IsDirty() override { return Image()->m_dirty ? S_OK : S_FALSE; }
        STDMETHODIMP Load(IStream* stream) override;
        STDMETHODIMP Save(IStream* stream, BOOL clearDirty) override;
        STDMETHODIMP GetSizeMax(ULARGE_INTEGER* size) override;
    };
    struct XBuiltin : CNestedInterface<IRkBuiltinPicture> {
        using CNestedInterface::CNestedInterface;
        COleImage* STDMETHODCALLTYPE GetBuiltinPicture() override { return static_cast<COleImage*>(Owner()); }
    };
    XPicture m_xPicture{this};
    XPictureDisp m_xPictureDisp{this};
    XPersistStream m_xPersistStream{this};
    XBuiltin m_xBuiltin{this};
};
