/*
 * Implements picture and text images that draw, copy and save themselves. A picture is held as one
 * counted IPictureDisp, either a system picture or a built-in COleImage, and the built-in option
 * and m_builtinId have to agree with which of the two it is. Loading from a file, a storage, a
 * download or a saved blob ends in LoadFromStream, which hands the result to SetPictureDispatch.
 * Draw asks GetType and then copies a bitmap, lets the built-in draw, plays a metafile or has the
 * picture render itself. PlayMetafile must resolve the substitution colours before ReplaceColor
 * runs.
 */
#include "rksrc/rkuicore/images.h"
#include "platform/automation/strings.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "framework/controls/data_path.h"
#include "framework/controls/gui_control.h"
#include "framework/errors/errors.h"
#include "framework/module/registry.h"
#include "framework/persistence/persist_context.h"
#include "platform/automation/exceptions.h"
#include "rksrc/rkuicore/builtin_images.h"
#include "rksrc/rkuicore/builtin_picture.h"
#include "rksrc/rkuicore/color_arithmetic.h"
#include "rksrc/rkuicore/font_object.h"
#include "rksrc/rkuicore/transparent_bitmap.h"

RK_IMPLEMENT_ABSTRACT_MODEL(CRkImage, CRkControlObject, "CRkImage")
RK_IMPLEMENT_MODEL(CRkPictImage, CRkImage, "CRkPictImage")
RK_IMPLEMENT_MODEL(CRkTextImage, CRkImage, "CRkTextImage")
RK_IMPLEMENT_MODEL(CRkMetafileObject, CRkObject, "CRkMetafileObject")

namespace {

// These versions are thresholds for Exchange, in rising order. A stream of version 0x20000, for
// example, has the options word and the frame grid but no recolouring values.
constexpr long kVersionOptionsWord = 0x10001;  // from here on "Bltin" and "Stretch" live in "opts"
constexpr long kVersionFrames = 0x20000;
constexpr long kVersionRecolour = 0x30000;
constexpr OLE_COLOR kDefaultForeColor = 0x80000008;
constexpr OLE_COLOR kDefaultBackColor = 0x80000005;
constexpr int kHimetricPerInch = 2540;
// Hue runs round a circle of 240 steps. ReplaceColor also uses 240 as the upper limit of
// luminance.
constexpr int kHueScale = 240;
// Metafile records: the escape that is never played, and the two whose colour is recoloured, with the
// byte offset of that colour in the record.
constexpr WORD kRecordEscape = 0x0626;
constexpr WORD kRecordCreatePen = 0x02FA;
constexpr WORD kRecordCreateBrush = 0x02FC;
constexpr size_t kPenColorOffset = 12;
constexpr size_t kBrushColorOffset = 8;
// The limit also keeps the file length within a DWORD, so the narrowing casts in LoadFromFile lose
// nothing.
constexpr LONGLONG kLargestPictureFile = 256LL * 1024 * 1024;

bool IsMetafileType(long type) { return type == PICTYPE_METAFILE || type == PICTYPE_ENHMETAFILE; }

// A VT_I4 variant owns no memory, so the result may be dropped without VariantClear. The same
// holds for the VT_BOOL of BoolValue.
VARIANT LongValue(long value) {
    VARIANT v;
    VariantInit(&v);
    V_VT(&v) = VT_I4;
    V_I4(&v) = value;
    return v;
}

// A VARIANT_BOOL is true as -1, while a BOOL may be true as another nonzero value, so the value is
// mapped and not cast.
VARIANT BoolValue(BOOL on) {
    VARIANT v;
    VariantInit(&v);
    V_VT(&v) = VT_BOOL;
    V_BOOL(&v) = on ? VARIANT_TRUE : VARIANT_FALSE;
    return v;
}

// Returns a reference of its own that the caller must release, or null when there is no picture or
// it does not offer IPicture.
IPicture* AsPicture(IPictureDisp* picture) {
    IPicture* result = nullptr;
    if (picture) picture->QueryInterface(IID_IPicture, reinterpret_cast<void**>(&result));
    return result;
}

// The picture's handle as the GDI object it names.
template <class Handle>
Handle HandleOf(IPicture* picture) {
    // OLE_HANDLE is 32 bits wide even in a 64-bit process, hence the widening through uintptr_t.
    // The GDI object still belongs to the picture and must not be deleted by the caller.
    OLE_HANDLE handle = 0;
    if (!picture || FAILED(picture->get_Handle(&handle))) return nullptr;
    return reinterpret_cast<Handle>(static_cast<uintptr_t>(handle));
}

// Reaches PlayRecord through the LPARAM of EnumMetaFile. It can live on the stack of PlayMetafile
// because the enumeration ends before that method returns.
struct MetafilePlayback {
    const CRkPictImage* image;
    bool recolour;
};

// Plays every record but escapes; while recolouring, pens and brushes take their replaced colour for
// the time the record plays.
int CALLBACK PlayRecord(HDC dc, HANDLETABLE* handles, METARECORD* record, int handleCount, LPARAM data) {
    const auto* playback = reinterpret_cast<const MetafilePlayback*>(data);
    // Returning 1 goes on to the next record; 0 would end the enumeration and cut the drawing
    // short.
    if (record->rdFunction == kRecordEscape) return 1;
    const size_t offset = playback->recolour ? RecolouredColorOffset(*record) : 0;
    if (!offset) {
        PlayMetaFileRecord(dc, handles, record, handleCount);
        return 1;
    }
    BYTE* at = reinterpret_cast<BYTE*>(record) + offset;
    COLORREF original;
    // The colour is moved with memcpy because the record is a sequence of 16-bit words and
    // promises no alignment for a COLORREF.
    memcpy(&original, at, sizeof original);
    const COLORREF replaced = playback->image->ReplaceColor(original);
    memcpy(at, &replaced, sizeof replaced);
    PlayMetaFileRecord(dc, handles, record, handleCount);
    // The record is handed back as it came, so a later playback starts from the original colour
    // and does not replace a colour that was already replaced.
    memcpy(at, &original, sizeof original);
    return 1;
}

// Renders the whole picture into a device rectangle (pictures are measured upwards in HIMETRIC).
void RenderPicture(IPicture* picture, HDC dc, const RECT& device) {
    OLE_XSIZE_HIMETRIC width = 0;
    OLE_YSIZE_HIMETRIC height = 0;
    picture->get_Width(&width);
    picture->get_Height(&height);
    // The source starts at the top edge, y = height, and runs down by -height. A picture 1270 high
    // is read from 1270 to 0; a positive extent from 0 would turn it upside down.
    picture->Render(dc, device.left, device.top, device.right - device.left, device.bottom - device.top, 0, height,
                    width, -height, nullptr);
}

}  // namespace

// Returns 0 for a record without a colour to replace, which is unambiguous because offset 0 lies
// in the record header. It also returns 0 for a record too short to hold the colour. rdSize counts
// 16-bit words, so a pen needs 12 + 4 = 16 bytes or 8 words, and a brush 8 + 4 = 12 bytes or 6
// words.
size_t RecolouredColorOffset(const METARECORD& record) {
    size_t offset = 0;
    if (record.rdFunction == kRecordCreatePen) offset = kPenColorOffset;
    if (record.rdFunction == kRecordCreateBrush) offset = kBrushColorOffset;
    const size_t recordBytes = static_cast<size_t>(record.rdSize) * sizeof(WORD);
    return offset && recordBytes >= offset + sizeof(COLORREF) ? offset : 0;
}

// ---- The abstract image ----

void CRkImage::Report(long dispid, const VARIANT& value) {
    // Listeners get a pointer to the copy in Scratch(), so the caller keeps its own value and has
    // to clear it, as SetURL does with its string. The copy is only good until Scratch() is filled
    // again.
    VariantClear(&Scratch());
    VariantCopy(&Scratch(), const_cast<VARIANT*>(&value));
    Notify(this, dispid, &Scratch(), -1);
}

// ---- Pictures ----

CRkPictImage::CRkPictImage() {
    StoreOptions(GetOptions() | kOptionStretch);
    SetOldStreamOptions(TRUE);
}

CRkPictImage::~CRkPictImage() {
    if (m_picture) m_picture->Release();
}

// The new picture is referenced before the old one is released, because both may be the same
// object and its last reference could go. Options and m_builtinId are not touched here: callers
// bring them into line themselves. Null empties the image.
void CRkPictImage::SetPicture(IPictureDisp* picture) {
    if (picture) picture->AddRef();
    if (m_picture) m_picture->Release();
    m_picture = picture;
}

// The caller gets a reference of its own and must release it; an image without a picture gives
// null.
IPictureDisp* CRkPictImage::GetPictureDispatch() {
    if (m_picture) m_picture->AddRef();
    return m_picture;
}

// Asks the picture itself and not the option, and the two can differ after Reload. The result is
// borrowed: it lives as long as m_picture holds it and is not released by the callers.
COleImage* CRkPictImage::GetBuiltinPicture() const { return COleImage::FromPicture(m_picture); }

BOOL CRkPictImage::SetBuiltin(long id) {
    auto* builtin = new COleImage(id);
    IPictureDisp* picture = builtin->GetPictureDispatch();
    SetPicture(picture);
    // SetPicture took its own reference, so the one from GetPictureDispatch is given back, leaving
    // m_picture as the holder.
    if (picture) picture->Release();
    StoreOptions((GetOptions() | kOptionBuiltin) & ~kOptionLegacy);
    m_builtinId = id;
    NotifyChanged(TRUE);
    return TRUE;
}

// Both flags are dropped first and the built-in one is set again only when the new picture really
// is a COleImage, so the option follows the picture. The caller keeps its own reference.
void CRkPictImage::SetPictureDispatch(IPictureDisp* picture) {
    SetPicture(picture);
    unsigned long options = GetOptions() & ~(kOptionBuiltin | kOptionLegacy);
    // A built-in picture brings its own id, which is what gets saved.
    if (COleImage* builtin = COleImage::FromPicture(picture)) {
        options |= kOptionBuiltin;
        m_builtinId = builtin->m_id;
    }
    StoreOptions(options);
    NotifyChanged(TRUE);
}

// The built-in test comes before IPicture is asked, so a built-in picture is reported as
// kTypeBuiltin and not as a PICTYPE value. A picture that offers no IPicture stays
// PICTYPE_UNINITIALIZED.
long CRkPictImage::GetType() {
    if (!m_picture) return kTypeNoPicture;
    if (COleImage::FromPicture(m_picture)) return kTypeBuiltin;
    IPicture* picture = AsPicture(m_picture);
    SHORT type = PICTYPE_UNINITIALIZED;
    if (picture) {
        picture->get_Type(&type);
        picture->Release();
    }
    return type;
}

long CRkPictImage::GetFrameCount() {
    if (IsBuiltin()) return rkui::GetBuiltinImageKind(m_builtinId);
    // The product is taken in 64 bits because two large longs would overflow. A grid of 3 rows and
    // 4 columns gives 12 frames. A 1 by 1 grid gives 0, meaning nothing to animate, and so does a
    // product beyond LONG_MAX, such as 65536 by 65536.
    const long long count = static_cast<long long>(m_rows) * m_cols;
    return count == 1 || count > LONG_MAX ? 0 : static_cast<long>(count);
}

// Decided by the kind of picture alone: metafiles and empty images leave parts of their rectangle
// unpainted, so what lies behind them shows through.
BOOL CRkPictImage::IsTransparent() {
    const long type = GetType();
    return IsMetafileType(type) || type == PICTYPE_NONE || type == kTypeNoPicture;
}

// The palette stays the picture's property, so it may be selected but not deleted. Null means that
// there is none.
HPALETTE CRkPictImage::GetPalette() {
    IPicture* picture = AsPicture(m_picture);
    if (!picture) return nullptr;
    OLE_HANDLE palette = 0;
    picture->get_hPal(&palette);
    picture->Release();
    return reinterpret_cast<HPALETTE>(static_cast<uintptr_t>(palette));
}

BOOL CRkPictImage::HitTest(POINT point, const RECT& rect) {
    return rkui::HitTestBuiltinImage(IsBuiltin() ? m_builtinId : -1, nullptr, &point, &rect);
}

void CRkPictImage::SetForeColor(OLE_COLOR color) { SetImageColor(color, true); }
void CRkPictImage::SetBackColor(OLE_COLOR color) { SetImageColor(color, false); }

// A metafile takes either colour as its replacement colour; a built-in picture has one of each.
void CRkPictImage::SetImageColor(OLE_COLOR color, bool fore) {
    if (IsMetafileType(GetType())) {
        m_replaceWithColor = color;
    } else if (COleImage* builtin = GetBuiltinPicture()) {
        (fore ? builtin->m_foreColor : builtin->m_backColor) = color;
    } else {
        // A bitmap, an icon or an empty image has no place for either colour, so nothing is stored
        // and no change is announced.
        return;
    }
    NotifyChanged(TRUE);
}

void CRkPictImage::ReportBool(long dispid, BOOL on) { Report(dispid, BoolValue(on)); }
void CRkPictImage::ReportLong(long dispid, long value) { Report(dispid, LongValue(value)); }

// Only stores and reports the address; the picture changes when Reload is called. Report copies
// the value, so the string allocated here is freed here.
void CRkPictImage::SetURL(const std::string& url) {
    m_url = url;
    VARIANT value;
    VariantInit(&value);
    V_VT(&value) = VT_BSTR;
    V_BSTR(&value) = AllocBstr(url);
    Report(kIdURL, value);
    VariantClear(&value);
}

void CRkPictImage::SetTransparentColor(OLE_COLOR color) {
    // Setting the same colour again causes neither a report nor a redraw.
    if (color == m_transparentColor) return;
    m_transparentColor = color;
    ReportLong(kIdTransparentColor, static_cast<long>(color));
    NotifyChanged(TRUE);
}

// Rows and columns must be at least 1, because Draw divides the bitmap's size by both and finds
// the frame's place by dividing by m_cols.
void CRkPictImage::SetRows(long rows) {
    SetLongInRange(&m_rows, rows, 1, LONG_MAX, kStrValueMustBePositive);
    ReportLong(kIdRows, m_rows);
}

void CRkPictImage::SetCols(long columns) {
    SetLongInRange(&m_cols, columns, 1, LONG_MAX, kStrValueMustBePositive);
    ReportLong(kIdColumns, m_cols);
}

// A percentage of the hue circle: 10 becomes 10 * 240 / 100 = 24 steps in ReplaceColor.
void CRkPictImage::SetTolerance(long tolerance) {
    m_tolerance = tolerance;
    ReportLong(kIdTolerance, tolerance);
    NotifyChanged(TRUE);
}

void CRkPictImage::SetReplaceColor(OLE_COLOR color) {
    m_replaceColor = color;
    ReportLong(kIdSubstituteColor, static_cast<long>(color));
    NotifyChanged(TRUE);
}

BOOL CRkPictImage::SetOption(unsigned long mask, BOOL on) {
    // The base class makes the change and tells whether there was one. Without a change nothing is
    // reported, so listeners are not told of a value they already have.
    const BOOL changed = CRkImage::SetOption(mask, on);
    if (!changed) return changed;
    struct Reported {
        unsigned long option;
        long dispid;
    };
    // A mask is compared whole with each row. kOptionFlipH alone is reported as kIdFlipH, but a
    // mask joining both flips matches no row. A new option needs a row here if listeners are to
    // hear of it.
    static constexpr Reported kReported[] = {{kOptionStretch, kIdStretch},
                                             {kOptionSaveLink, kIdSaveLink},
                                             {kOptionTransparent, kIdTransparent},
                                             {kOptionTile, kIdTile},
                                             {kOptionFlipH, kIdFlipH},
                                             {kOptionFlipV, kIdFlipV},
                                             {kOptionSubstitute, kIdSubstitute}};
    for (const Reported& reported : kReported)
        if (mask == reported.option) ReportBool(reported.dispid, on);
    return changed;
}

// Steps round the frames in either direction. With 4 frames, forward goes from 3 to 0 and reverse
// from 0 to -1 and so to 3. A count of 0 leaves early, which also keeps the modulo from dividing
// by zero.
void CRkPictImage::NextFrame(BOOL reverse) {
    const long count = GetFrameCount();
    if (count <= 0) return;
    if (reverse) {
        if (--m_frame < 0) m_frame = count - 1;
    } else {
        m_frame = (m_frame + 1) % count;
    }
    // m_frame counts from 0 but the built-in picture counts its frames from 1.
    if (COleImage* builtin = IsBuiltin() ? GetBuiltinPicture() : nullptr) builtin->m_frame = m_frame + 1;
}

void CRkPictImage::Reload() {
    // Without a control there is nothing to download with, and the picture stays as it is.
    auto* control = dynamic_cast<CRkOleControl*>(GetControl());
    if (!control) return;
    // The option is cleared before the download starts, while the old picture stays on show. If
    // that picture is a built-in one, option and picture disagree until data arrives or
    // KeepBuiltinOption puts the option back.
    StoreOptions(GetOptions() & ~kOptionBuiltin);
    control->LoadDataPath(this, m_url, 0);
}

// Repairs the state Reload leaves behind when no new picture came: the picture is still a
// COleImage although the option says otherwise. Option and id are then taken from the picture
// again. Otherwise it does nothing.
void CRkPictImage::KeepBuiltinOption() {
    if (COleImage* builtin = GetBuiltinPicture(); builtin && !IsBuiltin()) {
        StoreOptions(GetOptions() | kOptionBuiltin);
        m_builtinId = builtin->m_id;
    }
}

void CRkPictImage::OnDataArrived(CRkDataPath* path, long userValue, BOOL fromStream) {
    // The control hands over what was downloaded or, when no download could be opened, has the URL
    // read as a file. What could not be read leaves the picture there was, built-in or not.
    if (!path) return;
    if (!fromStream) {
        LoadFromFile(path->GetFilePath());
        KeepBuiltinOption();
        return;
    }
    IStream* stream = path->GetStream();
    if (stream) {
        // The result can be ignored: a failed load returns before SetPictureDispatch, so m_picture
        // is unchanged.
        LoadFromStream(stream);
        stream->Release();
    }
    KeepBuiltinOption();
    if (auto* control = dynamic_cast<CRkGuiOleControl*>(GetControl())) control->InvalidateArea(nullptr);
}

// Works on the two colours PlayMetafile has resolved, so it is meaningful only during that
// playback. A colour near enough in hue to the replaced one takes hue and saturation of the new
// colour but keeps its own difference in brightness, so shading survives.
COLORREF CRkPictImage::ReplaceColor(COLORREF color) const {
    // The second test measures the distance across the end of the circle. With a tolerance of 10
    // the threshold is 24: hues 5 and 230 are 225 apart directly but 5 - 230 + 240 = 15 the other
    // way, and match. The comparison is strict, so a tolerance of 0 matches not even an equal hue.
    const int threshold = m_tolerance * kHueScale / 100;
    const int h1 = rkui::RgbToHue(color), h2 = rkui::RgbToHue(m_resolvedReplace);
    const int lo = std::min(h1, h2), hi = std::max(h1, h2);
    if (!(hi - lo < threshold || lo - hi + kHueScale < threshold)) return color;
    int withHue, withSaturation;
    rkui::RgbToHls(m_resolvedReplaceWith, &withHue, nullptr, &withSaturation);
    // The difference to the replaced colour is carried over to the new one. Luminances 100 for the
    // colour, 120 for the replaced and 200 for the new one give 100 - 120 + 200 = 180; the clamp
    // keeps sums outside 0 to 240 in range.
    const int luminance = std::clamp(rkui::RgbToLuminance(color) - rkui::RgbToLuminance(m_resolvedReplace) +
                                         rkui::RgbToLuminance(m_resolvedReplaceWith),
                                     0, kHueScale);
    rkui::Color result;
    rkui::HlsToRgb(&result, withHue, luminance, withSaturation);
    return result;
}

// Gives the size in logical units, or -1 by -1 when there is none to offer: for built-in pictures,
// metafiles and empty images.
SIZE CRkPictImage::GetSize(CDrawable* drawable) {
    const long type = GetType();
    IPicture* picture = type == kTypeBuiltin || IsMetafileType(type) ? nullptr : AsPicture(m_picture);
    if (!picture) return SIZE{-1, -1};
    OLE_XSIZE_HIMETRIC width = 0;
    OLE_YSIZE_HIMETRIC height = 0;
    picture->get_Width(&width);
    picture->get_Height(&height);
    picture->Release();
    CDCDrawable* dcDrawable = drawable ? drawable->AsDCDrawable() : nullptr;
    // Only a direct device has a resolution worth measuring by; otherwise the screen stands in for
    // it. The screen's context is released below, the drawable's is not.
    HDC dc = dcDrawable && dcDrawable->IsDirectDevice() ? dcDrawable->GetHdc() : nullptr;
    HDC screen = dc ? nullptr : GetDC(nullptr);
    HDC reference = dc ? dc : screen;
    // 2540 HIMETRIC units make an inch, so a width of 5080 at 96 pixels per inch is 192 pixels.
    POINT size{MulDiv(width, GetDeviceCaps(reference, LOGPIXELSX), kHimetricPerInch),
               MulDiv(height, GetDeviceCaps(reference, LOGPIXELSY), kHimetricPerInch)};
    // From device units to the context's logical ones, as a size.
    POINT origin{0, 0};
    ::DPtoLP(reference, &origin, 1);
    ::DPtoLP(reference, &size, 1);
    if (screen) ReleaseDC(nullptr, screen);
    // DPtoLP converts points and adds the context's origin, so the converted zero point is
    // subtracted to leave a length. The absolute value covers mapping modes whose axis runs the
    // other way.
    return SIZE{std::abs(size.x - origin.x), std::abs(size.y - origin.y)};
}

void CRkPictImage::Draw(CDrawable* drawable, const RECT& rect) {
    CDCDrawable* d = drawable ? drawable->AsDCDrawable() : nullptr;
    if (!d || !d->GetHdc()) return;
    HDC dc = d->GetHdc();
    HPALETTE palette = GetPalette();
    const bool ownPalette = palette && palette != d->GetPalette();
    // The palette is selected before anything is drawn and put back at the very end. A return
    // added in between would leave it selected in the drawable.
    if (ownPalette) {
        d->SelectPalette(palette, FALSE);
        d->RealizePalette();
    }

    const long type = GetType();
    // Icons and built-in pictures ignore the transparent, stretch and tile options.
    const bool drawableType = type == PICTYPE_BITMAP || IsMetafileType(type);
    bool transparent = drawableType && (GetOptions() & kOptionTransparent) && d->IsDirectDevice();
    const bool stretch = drawableType && (GetOptions() & kOptionStretch);
    bool tile = drawableType && (GetOptions() & kOptionTile);

    SIZE size = GetSize(drawable);
    const bool grid = m_rows > 1 || m_cols > 1;
    if (grid) {
        // From here on the size is that of one frame, rounded down: 100 pixels in 3 columns give
        // frames of 33.
        size.cx = static_cast<LONG>(size.cx * (1.0 / m_cols));
        size.cy = static_cast<LONG>(size.cy * (1.0 / m_rows));
    }
    RECT target = rect;
    if (!stretch && !tile && type >= PICTYPE_BITMAP && type <= PICTYPE_ENHMETAFILE) {
        RECT centred{0, 0, 0, 0};
        SetRectSize(&centred, size.cx, size.cy);
        CenterRect(&centred, rect.left, rect.top, rect.right, rect.bottom);
        // Each axis is centred only if the picture fits there. A 32 by 32 bitmap in a 100 by 20
        // rectangle stands in the middle with its width of 32 but fills the height of 20.
        if (size.cx <= rect.right - rect.left) target.left = centred.left, target.right = centred.right;
        if (size.cy <= rect.bottom - rect.top) target.top = centred.top, target.bottom = centred.bottom;
    }
    RECT device = target;
    d->LPtoDP(&device);

    // Only a bitmap can be tiled, masked or cut into frames; a metafile is played whole.
    IPicture* picture = AsPicture(m_picture);
    const bool frames = grid && type == PICTYPE_BITMAP;
    HBITMAP bitmap = nullptr;
    if (type == PICTYPE_BITMAP && (transparent || tile || frames)) bitmap = HandleOf<HBITMAP>(picture);
    // Without a bitmap handle these modes are impossible, so the picture falls through to the
    // branches that render it as a whole. A plain bitmap that needs none of them goes there too.
    if (!bitmap) transparent = tile = false;
    const COLORREF transparentColor = d->ResolveColor(m_transparentColor);

    if (bitmap) {
        std::unique_ptr<MemoryDC> memory;
        // DrawTransparentBitmap is given the bitmap itself, and GDI lets a bitmap be selected into
        // only one context at a time, so it is selected here only for plain copying.
        if (!transparent) {
            memory = std::make_unique<MemoryDC>(nullptr);
            if (memory->Get()) SelectObject(memory->Get(), bitmap);
        }
        RECT source{0, 0, size.cx, size.cy};
        if (frames) {
            const long count = GetFrameCount();
            // SetRows and SetCols leave m_frame alone, so it may lie beyond a grid that has
            // shrunk; the modulo brings it back in range.
            const long index = count > 0 ? m_frame % count : 0;
            const long column = index % m_cols, row = index / m_cols;
            // Frames are numbered along the rows. With 2 rows of 3 columns and frames of 20 by 10,
            // frame 4 is column 1 of row 1 and its source is 20, 10, 40, 20.
            source = {column * size.cx, row * size.cy, column * size.cx + size.cx, row * size.cy + size.cy};
        }
        CDC* cdc = d->GetCDC();
        // Drawn smaller, a bitmap's pixels are dropped, not combined into colours it does not have.
        const int stretchMode = memory ? SetStretchBltMode(dc, COLORONCOLOR) : 0;
        if (tile) {
            // A frame size can round down to 0, for example 2 pixels in 4 columns. The loops would
            // then never advance, so they stop after one cell.
            const bool once = size.cx <= 0 || size.cy <= 0;
            for (LONG x = target.left; x < target.right; x += size.cx) {
                for (LONG y = target.top; y < target.bottom; y += size.cy) {
                    const RECT cell{x, y, std::min(x + size.cx, target.right), std::min(y + size.cy, target.bottom)};
                    RECT deviceCell = cell;
                    d->LPtoDP(&deviceCell);
                    // A cell cut off at the right or bottom edge takes an equally smaller part of
                    // the source, so it is clipped and not squeezed. Tiles 40 wide in a target of
                    // 100 end with a cell of 20 that shows the left 20 of the source.
                    const RECT cellSource{source.left, source.top, source.left + cell.right - cell.left,
                                          source.top + cell.bottom - cell.top};
                    if (transparent)
                        DrawTransparentBitmap(cdc, deviceCell, bitmap, cellSource, transparentColor, TRUE, TRUE);
                    else if (memory && memory->Get())
                        StretchBlt(dc, deviceCell.left, deviceCell.top, deviceCell.right - deviceCell.left,
                                   deviceCell.bottom - deviceCell.top, memory->Get(), cellSource.left, cellSource.top,
                                   cellSource.right - cellSource.left, cellSource.bottom - cellSource.top, SRCCOPY);
                    if (once) break;
                }
                if (once) break;
            }
        } else if (transparent) {
            DrawTransparentBitmap(cdc, device, bitmap, source, transparentColor, TRUE, stretch);
        } else if (memory && memory->Get()) {
            StretchBlt(dc, device.left, device.top, device.right - device.left, device.bottom - device.top,
                       memory->Get(), source.left, source.top, source.right - source.left, source.bottom - source.top,
                       SRCCOPY);
        }
        // The old stretch mode is put back for whoever draws next; 0 means that none was changed.
        if (stretchMode) SetStretchBltMode(dc, stretchMode);
    } else if (COleImage* builtin = type == kTypeBuiltin ? GetBuiltinPicture() : nullptr) {
        builtin->DrawBuiltin(device.left, device.top, device.right, device.bottom, dc);
    } else if (picture) {
        // The records of a metafile can change pens, mapping and other state of the context, so
        // that state is saved around them.
        const int saved = IsMetafileType(type) ? SaveDC(dc) : 0;
        if (type == PICTYPE_METAFILE) {
            PlayMetafile(d, device);
        } else if (d->IsDimmed() && !d->IsDirectDevice()) {
            // Dimmed on a metafile: rendered and shaded in a bitmap first.
            d->BeginOffscreen(target);
            RECT offscreen = target;
            d->LPtoDPInclusive(&offscreen);
            // The handle is asked for again because after BeginOffscreen the output belongs in the
            // offscreen bitmap, not in the dc fetched at the start. Shading has to come before
            // EndOffscreen, while the bitmap is still the target.
            HDC memory = d->GetHdc();
            if (type == PICTYPE_ENHMETAFILE)
                PlayEnhMetaFile(memory, HandleOf<HENHMETAFILE>(picture), &offscreen);
            else
                RenderPicture(picture, memory, offscreen);
            d->HalfShadeRectTiled(offscreen);
            d->EndOffscreen();
        } else {
            if (type == PICTYPE_ENHMETAFILE)
                PlayEnhMetaFile(dc, HandleOf<HENHMETAFILE>(picture), &device);
            else
                RenderPicture(picture, dc, device);
            if (d->IsDimmed()) d->HalfShadeRectTiled(device);
        }
        if (saved) RestoreDC(dc, saved);
    }
    if (picture) picture->Release();
    if (ownPalette) d->RestorePalette();
}

void CRkPictImage::PlayMetafile(CDCDrawable* drawable, const RECT& device) {
    IPicture* picture = AsPicture(m_picture);
    HMETAFILE metafile = HandleOf<HMETAFILE>(picture);
    // The handle remains valid after this release because m_picture still holds the picture.
    if (picture) picture->Release();
    if (!metafile) return;
    HDC dc = drawable->GetHdc();
    const int saved = SaveDC(dc);
    ::SetMapMode(dc, MM_ANISOTROPIC);
    int width = device.right - device.left, height = device.bottom - device.top;
    POINT origin{device.left, device.top};
    // A flip is a negative extent starting from the opposite edge: a device rectangle from 10 to
    // 110 gets origin 110 and extent -100, so it covers the same area mirrored.
    if (GetOptions() & kOptionFlipH) width = -width, origin.x = device.right;
    if (GetOptions() & kOptionFlipV) height = -height, origin.y = device.bottom;
    // Viewport extents take effect only because the mapping mode was made anisotropic first; they
    // also let width and height scale independently.
    SetViewportExtEx(dc, width, height, nullptr);
    SetViewportOrgEx(dc, origin.x, origin.y, nullptr);
    // The stored colours may name system colours, so they are turned into plain ones for this
    // drawable before the first record reaches ReplaceColor.
    m_resolvedReplace = drawable->ResolveColor(m_replaceColor);
    m_resolvedReplaceWith = drawable->ResolveColor(m_replaceWithColor);
    MetafilePlayback playback{this, (GetOptions() & kOptionSubstitute) != 0};
    EnumMetaFile(dc, metafile, &PlayRecord, reinterpret_cast<LPARAM>(&playback));
    RestoreDC(dc, saved);
}

// ---- Loading pictures ----

BOOL CRkPictImage::LoadFromStream(IStream* stream) {
    // No stream counts as success and changes nothing; unreadable data returns FALSE and also
    // keeps the old picture.
    if (!stream) return TRUE;
    IPictureDisp* picture = nullptr;
    if (FAILED(OleLoadPicture(stream, 0, FALSE, IID_IPictureDisp, reinterpret_cast<void**>(&picture))) || !picture)
        return FALSE;
    SetPictureDispatch(picture);
    // SetPictureDispatch has taken its own reference, so the loader's is given back.
    picture->Release();
    return TRUE;
}

BOOL CRkPictImage::LoadFromStorage(IStorage* storage) {
    if (!storage) return FALSE;
    IStream* stream = nullptr;
    // Streams inside a storage can only be opened with exclusive sharing.
    if (FAILED(storage->OpenStream(L"CONTENTS", nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &stream)) || !stream)
        return FALSE;
    const BOOL loaded = LoadFromStream(stream);
    stream->Release();
    return loaded;
}

BOOL CRkPictImage::LoadFromFile(const std::string& path) {
    if (path.empty()) return FALSE;
    HANDLE file = CreateFileW(WideFromUtf8(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return FALSE;
    LARGE_INTEGER length{};
    HGLOBAL memory = nullptr;
    bool copied = false;
    // An empty file, one above the limit or one that cannot be read in full is refused before the
    // present picture is touched.
    if (GetFileSizeEx(file, &length) && length.QuadPart > 0 && length.QuadPart <= kLargestPictureFile &&
        (memory = GlobalAlloc(GMEM_MOVEABLE, static_cast<SIZE_T>(length.QuadPart))) != nullptr) {
        void* bytes = GlobalLock(memory);
        DWORD read = 0;
        copied = bytes && ReadFile(file, bytes, static_cast<DWORD>(length.QuadPart), &read, nullptr) &&
                 read == static_cast<DWORD>(length.QuadPart);
        GlobalUnlock(memory);
    }
    CloseHandle(file);
    IStream* stream = nullptr;
    if (!copied || FAILED(CreateStreamOnHGlobal(memory, TRUE, &stream)) || !stream) {
        // With TRUE the stream owns the memory and frees it on its last release, so it is freed
        // here only when no stream was made.
        if (memory) GlobalFree(memory);
        return FALSE;
    }
    const BOOL loaded = LoadFromStream(stream);
    stream->Release();
    return loaded;
}

// ---- Copying and persistence ----

void CRkPictImage::CopyFrom(CRkObject* source, CRkObject* reference, CCopyContext* context) {
    CRkImage::CopyFrom(source, reference, context);
    // The cast is unchecked: the source must be a CRkPictImage too.
    auto* other = static_cast<CRkPictImage*>(source);
    if (COleImage* builtin = other->GetBuiltinPicture()) {
        // The copy's colours are its own: a page that edits the copy and is cancelled leaves these alone.
        auto* own = new COleImage(builtin->m_id);
        own->m_foreColor = builtin->m_foreColor;
        own->m_backColor = builtin->m_backColor;
        own->m_frame = builtin->m_frame;
        IPictureDisp* picture = own->GetPictureDispatch();
        SetPicture(picture);
        if (picture) picture->Release();
    } else {
        // Pictures that are not built in are shared between original and copy, each holding its
        // own reference.
        SetPicture(other->m_picture);
    }
    m_builtinId = other->m_builtinId;
    m_url = other->m_url;
    m_transparentColor = other->m_transparentColor;
    m_rows = other->m_rows;
    m_cols = other->m_cols;
    m_replaceWithColor = other->m_replaceWithColor;
    m_replaceColor = other->m_replaceColor;
    m_tolerance = other->m_tolerance;
}

// Saving fills the byte vector from the picture, loading fills it from the exchange, and one
// PX_Blob call serves both. An empty blob stands for no picture.
void CRkPictImage::ExchangePicture(CPropExchange* exchange, CPersistContext* context) {
    std::vector<BYTE> bytes;
    if (!context->IsLoading() && m_picture) {
        IPersistStream* persist = nullptr;
        IStream* stream = nullptr;
        bool saved = false;
        if (SUCCEEDED(m_picture->QueryInterface(IID_IPersistStream, reinterpret_cast<void**>(&persist))) &&
            SUCCEEDED(CreateStreamOnHGlobal(nullptr, TRUE, &stream))) {
            saved = SUCCEEDED(persist->Save(stream, FALSE));
            HGLOBAL memory = nullptr;
            STATSTG stat{};
            if (saved && SUCCEEDED(GetHGlobalFromStream(stream, &memory)) &&
                SUCCEEDED(stream->Stat(&stat, STATFLAG_NONAME))) {
                const auto* data = static_cast<const BYTE*>(GlobalLock(memory));
                // The stream's own length is used because the memory block behind it may be larger
                // than what was written.
                if (data) bytes.assign(data, data + stat.cbSize.QuadPart);
                GlobalUnlock(memory);
            }
        }
        if (stream) stream->Release();
        if (persist) persist->Release();
        // Failing here is better than writing an empty blob, which would read back as an image
        // without a picture.
        if (!saved) throw CArchiveException(CArchiveException::generic);
    }
    if (!PX_Blob(exchange, context->FormatName("Pict"), bytes)) throw CArchiveException(CArchiveException::generic);
    if (!context->IsLoading()) return;
    // The old picture goes before the blob is examined, so loading an empty one really empties the
    // image.
    SetPicture(nullptr);
    if (bytes.empty()) return;
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    if (!memory) throw CMemoryException();
    if (void* data = GlobalLock(memory)) {
        memcpy(data, bytes.data(), bytes.size());
        GlobalUnlock(memory);
    }
    IStream* stream = nullptr;
    if (FAILED(CreateStreamOnHGlobal(memory, TRUE, &stream)) || !stream) {
        GlobalFree(memory);
        throw CMemoryException();
    }
    const BOOL loaded = LoadFromStream(stream);
    stream->Release();
    if (!loaded) throw CArchiveException(CArchiveException::generic);
}

// Saves and loads with the same calls, and the version decides which values exist. The options
// come first because they choose what follows: "Pict" is an id for a built-in picture and a blob
// for others, and "F" is its fore colour or the transparent colour.
void CRkPictImage::Exchange(CPropExchange* exchange, CPersistContext* context) {
    const bool loading = context->IsLoading();
    // A built-in picture is stored by its id: a picture of its own could not be read back. It is
    // still shown while the download of a reload has not ended.
    if (!loading) KeepBuiltinOption();
    CRkImage::Exchange(exchange, context);
    unsigned long options = GetOptions();
    if (context->IsVersionBelow(kVersionOptionsWord)) {
        BOOL builtin = (options & kOptionBuiltin) != 0, stretch = (options & kOptionStretch) != 0;
        context->PX_Bool("Bltin", builtin, FALSE);
        context->PX_Bool("Stretch", stretch, FALSE);
        // The two separate flags of older streams are merged into the options word, replacing
        // those two bits and keeping the others.
        options = (options & ~(kOptionBuiltin | kOptionStretch)) | (builtin ? kOptionBuiltin : 0UL) |
                  (stretch ? kOptionStretch : 0UL);
        if (loading) StoreOptions(options);
    }
    if (context->IsVersionAtLeast(kVersionFrames)) {
        context->PX_Long("Rows", m_rows, 0);
        context->PX_Long("Cols", m_cols, 0);
        // Grids of fewer than one row or column hold one.
        if (loading) m_rows = std::max(m_rows, 1L), m_cols = std::max(m_cols, 1L);
    } else if (loading) {
        m_rows = m_cols = 1;
    }
    if (GetOptions() & kOptionBuiltin) {
        long id = m_builtinId;
        context->PX_Long("Pict", id, 0);
        // The picture has to exist before the colours are read, since they are stored in the
        // COleImage and not in this object.
        if (loading) SetBuiltin(id);
        COleImage* builtin = GetBuiltinPicture();
        OLE_COLOR fore = builtin ? builtin->m_foreColor : kDefaultForeColor;
        OLE_COLOR back = builtin ? builtin->m_backColor : kDefaultBackColor;
        context->PX_Color("F", fore, &kDefaultForeColor);
        context->PX_Color("B", back, &kDefaultBackColor);
        if (builtin) builtin->m_foreColor = fore, builtin->m_backColor = back;
    } else {
        if (context->IsVersionAtLeast(kVersionOptionsWord))
            context->PX_String("URL", m_url, "");
        else if (loading)
            m_url.clear();
        const bool linked =
            (GetOptions() & kOptionSaveLink) && !m_url.empty() && context->IsVersionAtLeast(kVersionOptionsWord);
        // A linked picture is saved as its URL only and fetched again on loading; otherwise the
        // picture's own bytes are stored.
        if (linked) {
            if (loading) Reload();
        } else {
            ExchangePicture(exchange, context);
        }
        if ((GetOptions() & kOptionTransparent) && context->IsVersionAtLeast(kVersionOptionsWord)) {
            const OLE_COLOR black = 0x000000;
            context->PX_Color("F", m_transparentColor, &black);
        }
    }
    if (context->IsVersionAtLeast(kVersionRecolour)) {
        context->PX_Color("ColorReplaceWith", m_replaceWithColor);
        context->PX_Color("ColorReplace", m_replaceColor);
        context->PX_Long("Tolerance", m_tolerance, 0);
    } else if (loading) {
        // Older streams know neither recolouring nor flips, so these options are switched off and
        // the values return to their defaults instead of keeping what the object held before.
        StoreOptions(GetOptions() & ~(kOptionSubstitute | kOptionFlipH | kOptionFlipV));
        m_replaceWithColor = m_replaceColor = kDefaultReplaceColor;
        m_tolerance = kDefaultTolerance;
    }
}

// ---- Texts ----

CRkTextImage::~CRkTextImage() {
    if (m_font) m_font->Release();
}

// Takes over the caller's reference: there is no AddRef here, and the font is released when it is
// replaced or the image is destroyed.
void CRkTextImage::SetFont(CRkFont* font) {
    if (m_font) m_font->Release();
    m_font = font;
    NotifyChanged(TRUE);
}

void CRkTextImage::SetText(const std::string& text) { SetStringProp(&m_text, text); }

void CRkTextImage::Draw(CDrawable* drawable, const RECT& rect) {
    if (!drawable || m_text.empty()) return;
    // The image's own font is used just for this text and the previous one is put back. Without
    // its own font the text appears in the drawable's current one.
    CRkFont* previous = m_font ? drawable->SetFont(m_font) : nullptr;
    drawable->TextOut(rect, m_text.c_str(), &m_cache);
    if (m_font) drawable->SetFont(previous);
}

void CRkTextImage::CopyFrom(CRkObject* source, CRkObject* reference, CCopyContext* context) {
    CRkImage::CopyFrom(source, reference, context);
    auto* other = static_cast<CRkTextImage*>(source);
    m_text = other->m_text;
    m_style = other->m_style;
    // The reference object is optional, but if given it must also be a CRkTextImage, because the
    // cast is unchecked.
    CopyObjectRef(other->m_font, &m_font, reference ? static_cast<CRkTextImage*>(reference)->m_font : nullptr, context);
}

void CRkTextImage::Exchange(CPropExchange* exchange, CPersistContext* context) {
    CRkImage::Exchange(exchange, context);
    TryPX_String(exchange, context, context->FormatName("szText"), m_text, "");
    TryPX_Long(exchange, context, context->FormatName("style"), m_style, 0);
    context->ExchangeObject("font", &m_font, RuntimeClassOf<CRkFont>());
}

CRkMetafileObject::~CRkMetafileObject() {
    // The object owns its metafile handle, so the handle must not be deleted elsewhere or used
    // after this object is gone.
    if (m_metafile) DeleteMetaFile(m_metafile);
}
