/*
 * Wraps one built-in image in a COM object whose nested interface objects share the owner's id,
 * frame and colours. GetInterface picks the nested object for a requested interface; FromPicture
 * goes the other way, from a picture interface to the owner. Rendering runs from XPicture::Render
 * through DrawBuiltin to rkui::DrawBuiltinImage, while the stream interface loads or saves the id
 * and colours that drawing uses.
 */
#include "rksrc/rkuicore/builtin_picture.h"

#include <cstring>

#include "platform/automation/module_state.h"
#include "rksrc/rkuicore/builtin_images.h"
#include "rksrc/rkuicore/dc_drawable.h"

// {024F3565-3EB3-11CE-88CB-0020AF6845F6}: the private interface, and the class id the stream reports.
const IID IID_IRkBuiltinPicture = {0x024F3565, 0x3EB3, 0x11CE, {0x88, 0xCB, 0x00, 0x20, 0xAF, 0x68, 0x45, 0xF6}};

RK_IMPLEMENT_CLASS(COleImage, CCmdTarget, "COleImage")

namespace {

constexpr SHORT kMetafileType = PICTYPE_METAFILE;

struct PictureProperty {
    const wchar_t* name;
    DISPID dispid;
};
// GetIDsOfNames and Invoke both search this table, so a row added here can at once be resolved by
// name and read as 0.
constexpr PictureProperty kProperties[] = {{L"Handle", DISPID_PICT_HANDLE},
                                           {L"hPal", DISPID_PICT_HPAL},
                                           {L"Type", DISPID_PICT_TYPE},
                                           {L"Width", DISPID_PICT_WIDTH},
                                           {L"Height", DISPID_PICT_HEIGHT}};

// Writes the low byte first whatever the host's byte order: 0x80000008 is stored as 08 00 00 80.
void PutLong(BYTE* at, long value) {
    const auto word = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i) at[i] = static_cast<BYTE>(word >> (8 * i));
}
long GetLong(const BYTE* at) {
    uint32_t word = 0;
    // The cast must come before the shift: a plain byte is promoted to int, and 0x80 shifted by 24
    // would run into the sign bit.
    for (int i = 0; i < 4; ++i) word |= static_cast<uint32_t>(at[i]) << (8 * i);
    return static_cast<long>(word);
}

}  // namespace

COleImage::COleImage(long id) : m_id(id) { AfxOleLockApp(); }

COleImage::~COleImage() { AfxOleUnlockApp(); }

// Call this once, on a new object: it gives up the creator's reference, so a second call would
// drop one that belongs to somebody else. The query comes before the release so that the count
// does not reach zero in between.
IPictureDisp* COleImage::GetPictureDispatch() {
    IPictureDisp* picture = nullptr;
    ExternalQueryInterface(IID_IPictureDisp, reinterpret_cast<void**>(&picture));
    ExternalRelease();  // the creator's reference: the interface now holds the only one
    return picture;
}

// The reference gained by the query is released before returning, so the result is valid only as
// long as the caller keeps the picture alive.
COleImage* COleImage::FromPicture(IUnknown* picture) {
    if (!picture) return nullptr;
    IRkBuiltinPicture* builtin = nullptr;
    if (FAILED(picture->QueryInterface(IID_IRkBuiltinPicture, reinterpret_cast<void**>(&builtin))) || !builtin)
        return nullptr;
    COleImage* image = builtin->GetBuiltinPicture();
    builtin->Release();
    return image;
}

void COleImage::DrawBuiltin(long left, long top, long right, long bottom, HDC dc) {
    CDCDrawable* drawable = CDrawableThreadState::Get().GetForDC(dc, nullptr, nullptr, nullptr);
    if (!drawable) return;
    RECT rect{left, top, right, bottom};
    // The image is laid out in the drawable's logical units, so the device corners are converted
    // in place first. m_frame is then passed as the state, where 1 gives the pressed look.
    drawable->DPtoLPCovering(&rect);
    rkui::DrawBuiltinImage(m_id, drawable, &rect, &m_foreColor, &m_backColor, m_frame, 0);
    drawable->Release();
}

// IDispatch and IPersist are bases of IPictureDisp and IPersistStream, so one nested object can
// answer for both the base and the derived interface.
void* COleImage::GetInterface(REFIID iid) {
    if (iid == IID_IPictureDisp || iid == IID_IDispatch) return static_cast<IPictureDisp*>(&m_xPictureDisp);
    if (iid == IID_IPicture) return static_cast<IPicture*>(&m_xPicture);
    if (iid == IID_IPersistStream || iid == IID_IPersist) return static_cast<IPersistStream*>(&m_xPersistStream);
    if (iid == IID_IRkBuiltinPicture) return static_cast<IRkBuiltinPicture*>(&m_xBuiltin);
    return CCmdTarget::GetInterface(iid);
}

// ---- IPicture: a metafile of fixed size that draws the image ----

STDMETHODIMP COleImage::XPicture::get_Handle(OLE_HANDLE* handle) {
    if (handle) *handle = 0;
    return S_OK;
}
STDMETHODIMP COleImage::XPicture::get_hPal(OLE_HANDLE* palette) {
    if (palette) *palette = 0;
    return S_OK;
}
STDMETHODIMP COleImage::XPicture::get_Type(SHORT* type) {
    if (type) *type = kMetafileType;
    return S_OK;
}
STDMETHODIMP COleImage::XPicture::get_Width(OLE_XSIZE_HIMETRIC* width) {
    if (width) *width = kSizeHimetric;
    return S_OK;
}
STDMETHODIMP COleImage::XPicture::get_Height(OLE_YSIZE_HIMETRIC* height) {
    if (height) *height = kSizeHimetric;
    return S_OK;
}
// The source rectangle and bounds are ignored: the whole image is fitted into the target. Sizes
// become a far corner, so x 10 with cx 32 gives right 42.
STDMETHODIMP COleImage::XPicture::Render(HDC dc, LONG x, LONG y, LONG cx, LONG cy, OLE_XPOS_HIMETRIC, OLE_YPOS_HIMETRIC,
                                         OLE_XSIZE_HIMETRIC, OLE_YSIZE_HIMETRIC, LPCRECT) {
    try {
        Image()->DrawBuiltin(x, y, x + cx, y + cy, dc);
    } catch (...) {
        // Drawing never fails the caller; what could not be drawn is left out.
    }
    return S_OK;
}
// The picture has no device context, format or attributes of its own: its outputs say so.
STDMETHODIMP COleImage::XPicture::get_CurDC(HDC* dc) {
    if (dc) *dc = nullptr;
    return S_OK;
}
STDMETHODIMP COleImage::XPicture::SelectPicture(HDC, HDC* previous, OLE_HANDLE* handle) {
    if (previous) *previous = nullptr;
    if (handle) *handle = 0;
    return S_OK;
}
STDMETHODIMP COleImage::XPicture::get_KeepOriginalFormat(BOOL* keep) {
    if (keep) *keep = FALSE;
    return S_OK;
}
STDMETHODIMP COleImage::XPicture::SaveAsFile(LPSTREAM, BOOL, LONG* size) {
    if (size) *size = 0;
    return S_OK;
}
STDMETHODIMP COleImage::XPicture::get_Attributes(DWORD* attributes) {
    if (attributes) *attributes = 0;
    return S_OK;
}

// ---- IPictureDisp ----

STDMETHODIMP COleImage::XPictureDisp::GetTypeInfoCount(UINT* count) {
    if (count) *count = 0;
    return S_OK;
}
STDMETHODIMP COleImage::XPictureDisp::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
    if (info) *info = nullptr;
    return DISP_E_BADINDEX;
}
// Only the first name is looked up, ignoring case: "width" alone gives DISPID_PICT_WIDTH and S_OK.
// With a second name ids[0] is still filled in, but the call reports failure because ids[1] stays
// DISPID_UNKNOWN.
STDMETHODIMP COleImage::XPictureDisp::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
    if (!names || !ids || count == 0) return E_INVALIDARG;
    for (UINT i = 0; i < count; ++i) ids[i] = DISPID_UNKNOWN;
    for (const PictureProperty& property : kProperties)
        if (names[0] && _wcsicmp(names[0], property.name) == 0) ids[0] = property.dispid;
    // The properties take no named arguments.
    return ids[0] == DISPID_UNKNOWN || count > 1 ? DISP_E_UNKNOWNNAME : S_OK;
}

STDMETHODIMP COleImage::XPictureDisp::Invoke(DISPID dispid, REFIID, LCID, WORD flags, DISPPARAMS*, VARIANT* result,
                                             EXCEPINFO*, UINT*) {
    bool known = false;
    for (const PictureProperty& property : kProperties) known = known || property.dispid == dispid;
    if (!known) return DISP_E_MEMBERNOTFOUND;
    // Tested as a bit because callers may combine a get with DISPATCH_METHOD. A null result is
    // accepted.
    if (flags & DISPATCH_PROPERTYGET) {
        if (result) {
            VariantInit(result);
            V_VT(result) = VT_I4;
            V_I4(result) = 0;
        }
        return S_OK;
    }
    // Setting the palette succeeds without effect; a put to another property is refused.
    if ((flags & DISPATCH_PROPERTYPUT) && dispid == DISPID_PICT_HPAL) return S_OK;
    return DISP_E_MEMBERNOTFOUND;
}

// ---- IPersistStream: id, fore colour and back colour ----

STDMETHODIMP COleImage::XPersistStream::GetClassID(CLSID* clsid) {
    if (!clsid) return E_POINTER;
    *clsid = IID_IRkBuiltinPicture;
    return S_OK;
}
STDMETHODIMP COleImage::XPersistStream::Load(IStream* stream) {
    if (!stream) return E_POINTER;
    BYTE bytes[kStreamSize];
    ULONG read = 0;
    // Read can succeed with fewer bytes than asked, hence the count check. The fields are assigned
    // only afterwards, so a short stream leaves the picture unchanged.
    if (FAILED(stream->Read(bytes, kStreamSize, &read)) || read != kStreamSize) return E_FAIL;
    COleImage* image = Image();
    image->m_id = GetLong(bytes);
    image->m_foreColor = static_cast<OLE_COLOR>(GetLong(bytes + 4));
    image->m_backColor = static_cast<OLE_COLOR>(GetLong(bytes + 8));
    image->m_dirty = FALSE;
    return S_OK;
}
STDMETHODIMP COleImage::XPersistStream::Save(IStream* stream, BOOL clearDirty) {
    if (!stream) return E_POINTER;
    COleImage* image = Image();
    BYTE bytes[kStreamSize];
    PutLong(bytes, image->m_id);
    PutLong(bytes + 4, static_cast<long>(image->m_foreColor));
    PutLong(bytes + 8, static_cast<long>(image->m_backColor));
    ULONG written = 0;
    if (FAILED(stream->Write(bytes, kStreamSize, &written)) || written != kStreamSize) return E_FAIL;
    // Cleared only after a complete write and on request, so a failed save leaves the flag as it
    // was.
    if (clearDirty) image->m_dirty = FALSE;
    return S_OK;
}
STDMETHODIMP COleImage::XPersistStream::GetSizeMax(ULARGE_INTEGER* size) {
    if (!size) return E_POINTER;
    size->QuadPart = kStreamSize;
    return S_OK;
}
