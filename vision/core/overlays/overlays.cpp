/*
 * Draws shapes, text, pictures and regions onto the overlay of a library image and publishes those
 * calls to automation clients. A call enters through the COleRkTavoOverlay face, which forwards it
 * to the CRkTavoOverlay model; the model fetches the library image, checks and converts the
 * arguments, calls the library and has the image's viewers redraw. The state behind the calls is
 * the back pointer to the owning image, without which they raise, and the default colour. Shapes
 * arrive as dispatch objects and are read through their faces, with coordinates rounded to whole
 * pixels. Merge differs from the drawing calls in that it changes the image's pixels.
 */
#include "vision/core/overlays/overlays.h"

#include <windows.h>

#include <ocidl.h>
#include <olectl.h>

#include <vector>

#include "framework/errors/errors.h"
#include "vision/core/binding/vision_library.h"
#include "vision/core/control/method_frame.h"
#include "vision/core/errors/vision_errors.h"
#include "vision/core/images/array_conversion.h"
#include "vision/core/images/image_model.h"
#include "vision/core/palette/palette.h"
#include "vision/core/parameters/parameters.h"
#include "vision/core/regions/regions.h"
#include "vision/core/shapes/shape_collections.h"
#include "vision/core/shapes/shape_faces.h"

using automation::Method;
using automation::Property;

RK_IMPLEMENT_MODEL(CRkTavoOverlay, CRkControlObject, "CRkTavoOverlay")
RK_IMPLEMENT_MODEL(CRkTavoOverlays, CRkObjectArray, "CRkTavoOverlays")
RK_IMPLEMENT_MODEL(COleRkTavoOverlay, COleDisp, "COleRkTavoOverlay")
RK_IMPLEMENT_MODEL(COleRkTavoOverlays, COleCollection, "COleRkTavoOverlays")

namespace {

// Highest value CheckMode accepts; it has to stay in step with the largest value in kOverlayModes
// below.
constexpr short kLastOverlayMode = 4;
// A HIMETRIC unit is 0.01 mm and an inch is 25.4 mm, hence 2540 units to the inch.
constexpr int kHimetricPerInch = 2540;

// Runs before the library call, so an out-of-range mode raises an automation error and draws
// nothing.
void CheckMode(short mode) {
    if (mode < 0 || mode > kLastOverlayMode) RaiseError(kScodeWrongObject, kStrValueNotInEnumeration);
}

// A shape's rectangle (left, top, width, height) as the library's (top, left, height, width).
TavoRect LibraryRect(const TavoRectangle& r) {
    // The two rectangles order their fields differently, so they can't be copied field by field.
    // Left 10, top 20, width 30, height 40 becomes {20, 10, 40, 30}.
    return TavoRect{static_cast<int32_t>(RoundFloatToLong(r.top)), static_cast<int32_t>(RoundFloatToLong(r.left)),
                    static_cast<int32_t>(RoundFloatToLong(r.height)), static_cast<int32_t>(RoundFloatToLong(r.width))};
}

// Turns a dispatch argument into the shape data behind it: ShapeFromDispatchArg yields the face
// for the wanted class, and a face that gives no model is refused. The result is a reference into
// the face's shape, not a copy, so it must be used while the caller's argument is still alive.
template <class Face>
auto& ShapeData(IDispatch* argument, const char* progId) {
    auto* face = static_cast<Face*>(ShapeFromDispatchArg(argument, RuntimeClassOf<Face>(), progId));
    auto* model = face->GetObject(TRUE);
    if (!model) RaiseError(kScodeInvalidArgument, kStrCantAccessItem);
    return face->Shape().Data();
}

// Pixels of a length in HIMETRIC units at the screen's logical resolution.
long HimetricToPixels(long himetric, int axis) {
    // A null window gives the DC of the whole screen. If none can be had, 96 pixels per inch is
    // assumed, so the conversion still gives a size.
    HDC screen = GetDC(nullptr);
    const int perInch = screen ? GetDeviceCaps(screen, axis) : 96;
    if (screen) ReleaseDC(nullptr, screen);
    // MulDiv keeps a 64-bit intermediate and rounds to nearest: at 96 pixels per inch, 2540 units
    // give 96 pixels and 1270 give 48.
    return MulDiv(himetric, perInch, kHimetricPerInch);
}

}  // namespace

// The drawing methods call this first, so a missing image is reported ahead of a bad argument, and
// m_image is known to be non-null when they notify viewers. FALSE asks for the image without
// announcing a write, because drawing on the overlay leaves the pixels alone.
TavoImage* CRkTavoOverlay::LibraryImage() const {
    if (!m_image) RaiseError(kScodeInvalidArgument, kStrOverlayImageGone);
    return m_image->GetImage(FALSE);
}

// An omitted colour falls back to the overlay's default. Callers pass OLE colours, with red in the
// low byte, while the library wants blue there: the initial default 255 is pure red and ends up
// with its 0xFF in bits 16 to 23.
uint32_t CRkTavoOverlay::ColorArgument(Optional color) const {
    const auto value = static_cast<unsigned long>(color.GetLong(static_cast<long>(GetDefaultColor())));
    return OleColorToLibrary(value);
}

// Library calls passed here return zero on failure, and the error code must be fetched separately.
// On success the second TRUE tells the viewers that just the overlay changed. m_image is used
// unchecked, so LibraryImage must have succeeded before.
void CRkTavoOverlay::Finish(int32_t result) const {
    if (!result) RaiseVisionError(GetLastVisionError());
    m_image->NotifyViewers(TRUE, TRUE);
}

// The order of the steps decides which error a caller with several bad arguments sees: image, then
// mode, then colour, then shape. The arc is given by its bounding oval, rounded to pixels, and two
// angles that are passed on unrounded.
void CRkTavoOverlay::DrawArc(IDispatch* arc, short mode, Optional color) {
    TavoImage* image = LibraryImage();
    CheckMode(mode);
    const uint32_t library = ColorArgument(color);
    const TavoArc& data = ShapeData<COleRkTavoArc>(arc, "RkTavoArc");
    const Priv_OverlayArcInfo info{LibraryRect(data.oval), data.startAngle, data.endAngle};
    Finish(tavoPrivOverlayArc(image, &info, &library, mode, nullptr));
}

// A line has no interior, so there is no mode to check. Its end points go to the library as x
// before y, unlike the fields of a rectangle, which are turned round by LibraryRect.
void CRkTavoOverlay::DrawLine(IDispatch* line, Optional color) {
    TavoImage* image = LibraryImage();
    const uint32_t library = ColorArgument(color);
    const TavoLine& data = ShapeData<COleRkTavoLine>(line, "RkTavoLine");
    Finish(tavoPrivOverlayLine(image, RoundFloatToLong(data.start.x), RoundFloatToLong(data.start.y),
                               RoundFloatToLong(data.end.x), RoundFloatToLong(data.end.y), &library, nullptr));
}

// The points are copied in collection order into one array of integer vertices, as the library
// takes a contiguous block and not a collection of objects.
void CRkTavoOverlay::DrawConnectedPoints(IDispatch* points, short mode, Optional color) {
    TavoImage* image = LibraryImage();
    COleDisp* face = ObjectFromDispatchArg(points, RuntimeClassOf<COleRkTavoPoints>(), "RkTavoPoints", TRUE);
    auto& collection = ModelOf<CRkTavoPoints>(*face);
    // An empty collection is not an error: the call returns before mode and colour are looked at,
    // and the viewers aren't notified because nothing was drawn.
    if (collection.GetCount() == 0) return;
    CheckMode(mode);
    const uint32_t library = ColorArgument(color);
    std::vector<TavoIntegerPoint> vertices;
    for (long i = 0; i < collection.GetCount(); ++i) {
        const TavoPoint& p = static_cast<CRkTavoPoint*>(collection.GetAt(i))->Data();
        vertices.push_back({static_cast<int32_t>(RoundFloatToLong(p.x)), static_cast<int32_t>(RoundFloatToLong(p.y))});
    }
    Finish(
        tavoPrivOverlayPoints(image, vertices.data(), static_cast<int32_t>(vertices.size()), &library, mode, nullptr));
}

// An oval is described by its bounding rectangle, so its data goes through LibraryRect directly,
// without the separate angles that an arc needs.
void CRkTavoOverlay::DrawOval(IDispatch* oval, short mode, Optional color) {
    TavoImage* image = LibraryImage();
    CheckMode(mode);
    const uint32_t library = ColorArgument(color);
    const TavoOval& data = ShapeData<COleRkTavoOval>(oval, "RkTavoOval");
    Finish(tavoPrivOverlayOval(image, LibraryRect(data), &library, mode, nullptr));
}

void CRkTavoOverlay::DrawRectangle(IDispatch* rectangle, short mode, Optional color) {
    TavoImage* image = LibraryImage();
    CheckMode(mode);
    const uint32_t library = ColorArgument(color);
    const TavoRectangle& data = ShapeData<COleRkTavoRectangle>(rectangle, "RkTavoRectangle");
    Finish(tavoPrivOverlayRect(image, LibraryRect(data), &library, mode, nullptr));
}

// Builds a temporary library ROI from the collection, colours its contours and draws it in one
// call. The ROI belongs to this method and has to be freed on both the normal and the failing
// path.
void CRkTavoOverlay::DrawRegions(IDispatch* regions, Optional color) {
    TavoImage* image = LibraryImage();
    COleDisp* face = ObjectFromDispatchArg(regions, RuntimeClassOf<COleRkTavoRegions>(), "RkTavoRegions", TRUE);
    TavoROI* roi = ModelOf<CRkTavoRegions>(*face).BuildROI();
    if (!roi) RaiseVisionError(GetLastVisionError());
    try {
        // The colour is converted inside the try block because a bad colour argument can raise,
        // and the ROI would then be left unfreed.
        const uint32_t library = ColorArgument(color);
        // The colour is set contour by contour, since the ROI drawing call below isn't given one.
        // The cast removes const from contours of an ROI that was built just above and is shared
        // with nobody.
        const int32_t count = tavoPrivGetROIContourCount(roi);
        for (int32_t i = 0; i < count; ++i)
            tavoPrivSetContourColor(const_cast<TavoContour*>(tavoPrivGetROIContour(roi, i, 0)), library);
    } catch (...) {
        tavoPrivFreeObject(roi);
        throw;
    }
    tavoPrivOverlayROI(image, roi, 1, nullptr, nullptr);
    tavoPrivFreeObject(roi);
    RaiseVisionError(GetLastVisionError());
    m_image->NotifyViewers(TRUE, TRUE);
}

// The options are resolved before the origin, so a wrong options object is the one reported if
// both are bad. The text is passed as a null-terminated string, which means that an embedded null
// character ends it.
void CRkTavoOverlay::DrawText(IDispatch* origin, IDispatch* textOptions, const std::string& text) {
    TavoImage* image = LibraryImage();
    auto* options = static_cast<COleRkTavoTextOptions*>(
        ObjectFromDispatchArg(textOptions, RuntimeClassOf<COleRkTavoTextOptions>(), "RkTavoTextOptions", TRUE));
    const TavoPoint& at = ShapeData<COleRkTavoPoint>(origin, "RkTavoPoint");
    Finish(tavoPrivOverlayText(image, text.c_str(), RoundFloatToLong(at.x), RoundFloatToLong(at.y), &options->Options(),
                               nullptr));
}

void CRkTavoOverlay::Clear() {
    TavoImage* image = LibraryImage();
    Finish(tavoPrivClearOverlay(image, nullptr));
}

// The source image is fetched before the destination is resolved. A destination overlay whose own
// image is gone raises the same error as a source without one.
void CRkTavoOverlay::CopyTo(IDispatch* destination) {
    TavoImage* image = LibraryImage();
    COleDisp* face = ObjectFromDispatchArg(destination, RuntimeClassOf<COleRkTavoOverlay>(), "RkTavoOverlay", FALSE);
    const CRkTavoOverlay& target = ModelOf<CRkTavoOverlay>(*face);
    TavoImage* targetImage = target.LibraryImage();
    if (!tavoPrivCopyOverlay(targetImage, image, nullptr)) RaiseVisionError(GetLastVisionError());
    // It is the destination's viewers that must redraw; the source image has not changed, so
    // Finish, which notifies this overlay's image, is not used here.
    target.m_image->NotifyViewers(TRUE, TRUE);
}

// Doesn't go through LibraryImage, as that would fetch the image for reading; merging needs it for
// writing.
void CRkTavoOverlay::Merge(Optional palette) {
    if (!m_image) RaiseError(kScodeInvalidArgument, kStrOverlayImageGone);
    // The palette is resolved and its table built before the image is requested for writing, so a
    // bad palette argument raises before the write hook has run. Without a palette the table stays
    // an empty handle. PaletteHandle releases it on each way out, including a raised error.
    CRkTavoPalette* colors = PaletteFromVariantArg(palette.Get());
    PaletteHandle table(colors);
    // Merging writes the pixels: the image's write hook runs and its viewers take the pixels afresh.
    TavoImage* image = m_image->GetImage(TRUE);
    const int32_t result = tavoPrivMergeOverlay(image, table.Get(), nullptr);
    if (!result) RaiseVisionError(GetLastVisionError());
    // FALSE for the overlay-only flag: the drawing is now in the pixels, and a viewer that redrew
    // just the overlay would go on showing the old ones.
    m_image->NotifyViewers(TRUE, FALSE);
}

namespace {

// A picture rendered into a top-down 32-bit bitmap of width x height; the pixels come back in the
// library's order (blue, green, red, fourth byte).
std::vector<uint32_t> RenderPicture(IPicture* picture, long width, long height, OLE_XSIZE_HIMETRIC himetricWidth,
                                    OLE_YSIZE_HIMETRIC himetricHeight) {
    HDC dc = CreateCompatibleDC(nullptr);
    if (!dc) ThrowMemoryException();
    BITMAPINFO info{};
    // The negative height makes the bitmap top-down, so the first row in memory is the top row of
    // the picture. At 32 bits per pixel the rows have no padding and the bitmap can be read as one
    // array of width x height values.
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap) {
        DeleteDC(dc);
        ThrowMemoryException();
    }
    // The previous bitmap is kept because it must be selected back before the new one is deleted;
    // GDI doesn't delete a bitmap that is still selected into a DC.
    HGDIOBJ previous = SelectObject(dc, bitmap);
    RECT bounds{0, 0, width, height};
    // HIMETRIC coordinates grow upwards, whereas the target's rows grow downwards. The source
    // therefore starts at the picture's full height and runs by the negative height, or the
    // picture would come out upside down.
    picture->Render(dc, 0, 0, width, height, 0, himetricHeight, himetricWidth, -himetricHeight, &bounds);
    // GDI may batch its drawing calls. The flush makes sure they have reached the bitmap's memory
    // before it is read directly.
    GdiFlush();
    const auto* pixels = static_cast<const uint32_t*>(bits);
    // The memory behind bits goes away with the bitmap, so the pixels are copied before the
    // cleanup below. The size is computed in size_t to keep the product out of 32-bit long
    // arithmetic.
    std::vector<uint32_t> copy(pixels, pixels + static_cast<size_t>(width) * height);
    // The fourth byte carries no colour and GDI gives it no dependable value, so it is cleared.
    for (uint32_t& p : copy) p &= 0xFFFFFF;
    SelectObject(dc, previous);
    DeleteObject(bitmap);
    DeleteDC(dc);
    return copy;
}

// Marks the pixels that an icon's mask makes transparent. The mask is a monochrome bitmap of its own
// size (twice as high for an icon without colour bitmap) with rows padded to 16 bits; it is scaled to
// the drawn size.
void ApplyIconMask(HICON icon, std::vector<uint32_t>& pixels, long width, long height) {
    // If the handle isn't an icon or its data can't be had, the pixels stay as they are and the
    // picture is drawn opaque.
    ICONINFO info{};
    if (!GetIconInfo(icon, &info)) return;
    BITMAP mask{};
    if (info.hbmMask && GetObject(info.hbmMask, sizeof mask, &mask) && mask.bmWidth > 0 && mask.bmHeight > 0) {
        // An icon without a colour bitmap stacks two masks in one bitmap, and the transparency
        // mask is the upper half. A 32 x 64 bitmap thus gives a mask height of 32.
        const long maskHeight = info.hbmColor ? mask.bmHeight : mask.bmHeight / 2;
        std::vector<uint8_t> bits(static_cast<size_t>(mask.bmWidthBytes) * mask.bmHeight);
        if (maskHeight > 0 && GetBitmapBits(info.hbmMask, static_cast<LONG>(bits.size()), bits.data())) {
            for (long y = 0; y < height; ++y) {
                // Each drawn pixel looks up the nearest mask pixel at or before it, using integer
                // division. With a mask 32 wide drawn 64 wide, x = 63 gives mx = 31.
                const long my = y * maskHeight / height;
                for (long x = 0; x < width; ++x) {
                    const long mx = x * mask.bmWidth / width;
                    // Mask pixels are packed eight to a byte with the leftmost in the highest bit:
                    // mx = 31 is found in byte 3 under the bit 0x01. A set bit means that the
                    // background shows through.
                    const uint8_t byte = bits[static_cast<size_t>(my) * mask.bmWidthBytes + mx / 8];
                    if (byte & (0x80 >> (mx % 8))) pixels[static_cast<size_t>(y) * width + x] = kTavoTransparentColor;
                }
            }
        }
    }
    // GetIconInfo creates both bitmaps for the caller, who must delete them; otherwise each icon
    // drawn would leak GDI objects.
    if (info.hbmMask) DeleteObject(info.hbmMask);
    if (info.hbmColor) DeleteObject(info.hbmColor);
}

}  // namespace

// Takes one of two routes. A scalable transparent picture, which is a metafile, is handed to the
// library as a metafile; anything else is rendered to pixels first, and an icon's mask is then
// applied to them. Both end in the same notification.
void CRkTavoOverlay::DrawPicture(IDispatch* pictureDisp, IDispatch* origin, Optional width, Optional height) {
    TavoImage* image = LibraryImage();
    IPicture* picture = nullptr;
    if (!pictureDisp || FAILED(pictureDisp->QueryInterface(IID_IPicture, reinterpret_cast<void**>(&picture))))
        RaiseError(kScodeInvalidArgument, kStrValueIsIllegal);
    // QueryInterface added a reference. The destructor gives it back on each exit, including the
    // errors raised further down.
    struct Releaser {
        IPicture* p;
        ~Releaser() { p->Release(); }
    } releaser{picture};
    const TavoPoint& at = ShapeData<COleRkTavoPoint>(origin, "RkTavoPoint");
    OLE_XSIZE_HIMETRIC himetricWidth = 0;
    OLE_YSIZE_HIMETRIC himetricHeight = 0;
    picture->get_Width(&himetricWidth);
    picture->get_Height(&himetricHeight);
    // A size the caller leaves out comes from the picture's own size at screen resolution. A given
    // width doesn't adjust the height, so the proportions are kept only if both are omitted or
    // chosen to match.
    const long w = width.GetLong(HimetricToPixels(himetricWidth, LOGPIXELSX));
    const long h = height.GetLong(HimetricToPixels(himetricHeight, LOGPIXELSY));
    // This test must precede the size limit, as a negative product would pass under it. The limit
    // is 536870911 pixels: 23170 x 23170 is accepted and 23171 x 23171 is not.
    if (w <= 0 || h <= 0) RaiseError(kScodeInvalidArgument, kStrValueMustBePositive);
    // The bitmap of width x height 32-bit pixels must be addressable.
    if (static_cast<int64_t>(w) * h > 0x7FFFFFFF / 4) ThrowMemoryException();
    DWORD attributes = 0;
    picture->get_Attributes(&attributes);
    OLE_HANDLE handle = 0;
    picture->get_Handle(&handle);
    const long x = RoundFloatToLong(at.x), y = RoundFloatToLong(at.y);
    // Standard OLE pictures report both flags for metafiles, just the transparent one for icons
    // and neither for bitmaps, so the attributes alone select the route.
    if ((attributes & PICTURE_TRANSPARENT) && (attributes & PICTURE_SCALABLE)) {
        SHORT type = PICTYPE_NONE;
        picture->get_Type(&type);
        HENHMETAFILE metafile = nullptr;
        bool converted = false;
        if (type == PICTYPE_METAFILE) {
            // An old metafile is played through an enhanced copy of it.
            const UINT bytes =
                GetMetaFileBitsEx(reinterpret_cast<HMETAFILE>(static_cast<uintptr_t>(handle)), 0, nullptr);
            // The call above, with no buffer, returned the size needed; the second call fills the
            // buffer.
            std::vector<BYTE> data(bytes);
            GetMetaFileBitsEx(reinterpret_cast<HMETAFILE>(static_cast<uintptr_t>(handle)), bytes, data.data());
            // The anisotropic mode with the HIMETRIC extents tells the conversion how large the
            // old metafile is meant to be, which its bits alone don't say.
            METAFILEPICT size{MM_ANISOTROPIC, himetricWidth, himetricHeight, nullptr};
            metafile = SetWinMetaFileBits(bytes, data.data(), nullptr, &size);
            converted = metafile != nullptr;
        } else {
            // This handle still belongs to the picture. The converted flag stays false so that it
            // isn't deleted below.
            metafile = reinterpret_cast<HENHMETAFILE>(static_cast<uintptr_t>(handle));
        }
        const TavoRect rectangle{static_cast<int32_t>(y), static_cast<int32_t>(x), static_cast<int32_t>(h),
                                 static_cast<int32_t>(w)};
        const int32_t result = tavoOverlayMetafile(image, metafile, rectangle, nullptr);
        // The converted copy is deleted before the result is examined, as the raise would
        // otherwise skip it.
        if (converted) DeleteEnhMetaFile(metafile);
        if (!result) RaiseVisionError(GetLastVisionError());
    } else {
        std::vector<uint32_t> pixels = RenderPicture(picture, w, h, himetricWidth, himetricHeight);
        // Transparent but not scalable means an icon, so here the handle can be read as an HICON.
        if (attributes & PICTURE_TRANSPARENT)
            ApplyIconMask(reinterpret_cast<HICON>(static_cast<uintptr_t>(handle)), pixels, w, h);
        tavoPrivOverlayPicture(image, x, y, pixels.data(), w, h, nullptr);
        RaiseVisionError(GetLastVisionError());
    }
    m_image->NotifyViewers(TRUE, TRUE);
}

// Creates the single overlay at index 0, where Overlay() expects it. The new overlay has no image
// yet, and its drawing calls raise until SetImage has been called.
CRkTavoOverlays::CRkTavoOverlays() { InsertAt(0, CreateObject<CRkTavoOverlay>()); }

// Matches the ItemWrapper signature, so the collection face can use it to wrap the overlay it
// hands out.
IDispatch* COleRkTavoOverlay::FindOrCreate(CRkModelHost* control, CRkObject* overlay, CRkObject* extra) {
    return COleDisp::FindOrCreate(control, overlay, RuntimeClassOf<COleRkTavoOverlay>(),
                                  RuntimeClassOf<CRkTavoOverlay>(), extra);
}

IDispatch* COleRkTavoOverlays::FindOrCreate(CRkModelHost* control, CRkObjectArray* overlays, ItemWrapper wrapper,
                                            CRkObject* extra) {
    return COleCollection::FindOrCreate(control, overlays, RuntimeClassOf<COleRkTavoOverlays>(),
                                        RuntimeClassOf<CRkTavoOverlays>(), wrapper, extra);
}

// Passes the overlay's own FindOrCreate as item wrapper; that is how a client indexing the
// collection gets a COleRkTavoOverlay face.
IDispatch* OverlaysOfImage(CRkTavoOverlays* overlays) {
    return COleRkTavoOverlays::FindOrCreate(nullptr, overlays, &COleRkTavoOverlay::FindOrCreate, nullptr);
}

namespace {
using O = COleRkTavoOverlay;
const automation::Enumeration kOverlayModes(
    "RkTavoOverlayModes",
    {{"rktavoOverlayModeFrame", 0, "Frame mode. Draws the contour of the shape in the color that you specify."},
     {"rktavoOverlayModePaint", 1,
      "Paint mode. Draws the contour and interior of the shape in the color that you specify."},
     {"rktavoOverlayModeHighlight", 4,
      "Highlight mode. Similar to rktavoOverlayModePaint, except the shape is drawn partially transparent. This "
      "mode is valid only for DrawRectangle."}},
    "Constants for the DrawMode parameter of the RkTavoOverlay methods.");
}  // namespace

// The numbers are the dispatch ids by which clients call the members, so an existing one must not
// be reused or renumbered. Square brackets in the parameter lists mark the arguments that arrive
// as Optional.
const automation::AutomationClass kOverlayClass = automation::Creatable<O>(
    "RkTavoOverlay",
    {.clsid = GUID{0x66D45D1E, 0x3108, 0x4930, {0xAA, 0x93, 0xCD, 0xEF, 0x42, 0x9A, 0x3C, 0x54}},
     .iid = GUID{0x66D45D1E, 0x3108, 0x4930, {0xAA, 0x93, 0xCD, 0xEF, 0x42, 0x9A, 0x3C, 0x54}},
     .interfaceName = "RkTavoOverlay",
     .help = "Contains methods that draw shapes onto the overlay.",
     .coclass = automation::Coclass::None},
    {
        Method(1, "DrawArc", &O::DrawArc, "Arc As RkTavoArc, DrawMode As RkTavoOverlayModes, [Color]",
               "Draws an arc on the overlay."),
        Method(2, "DrawPicture", &O::DrawPicture, "Picture, Origin As RkTavoPoint, [Width], [Height]",
               "Draws a picture to the overlay."),
        Method(3, "DrawLine", &O::DrawLine, "Line As RkTavoLine, [Color]", "Draws a line on the overlay."),
        Method(4, "DrawConnectedPoints", &O::DrawConnectedPoints,
               "Points As RkTavoPoints, DrawMode As RkTavoOverlayModes, [Color]",
               "Draws multiple connected points, either a polyline or a polygon, on the overlay."),
        Method(5, "DrawOval", &O::DrawOval, "Oval As RkTavoOval, DrawMode As RkTavoOverlayModes, [Color]",
               "Draws an oval on the overlay."),
        Method(6, "CopyTo", &O::CopyTo, "DestOverlay As RkTavoOverlay",
               "Copies all data from one RkTavoOverlay object to another. This overlay is added to the existing "
               "overlay information on the destination image."),
        Method(7, "DrawRectangle", &O::DrawRectangle,
               "Rectangle As RkTavoRectangle, DrawMode As RkTavoOverlayModes, [Color]",
               "Draws a rectangle to the overlay."),
        Method(8, "DrawRegions", &O::DrawRegions, "Regions As RkTavoRegions, [Color]",
               "Draws a regions collection to the overlay."),
        Method(9, "DrawText", &O::DrawText, "Origin As RkTavoPoint, TextOptions As RkTavoTextOptions, Text",
               "Draws text on the overlay."),
        Method(10, "Clear", &O::Clear, "", "Clears the overlay."),
        Property(12, "DefaultColor", &O::GetDefaultColor, &O::SetDefaultColor, "",
                 "Default color for the overlay object."),
        Method(13, "Merge", &O::Merge, "[ColorPalette]",
               "Makes this overlay part of the image to which it is attached, and removes the RkTavoOverlay object."),
    });

// Both faces also have factories of their own, whose objects have no model and refuse every member.
const automation::AutomationClass kOverlaysClass = automation::Creatable<COleRkTavoOverlays>(
    "RkTavoOverlays",
    {.clsid = GUID{0xA5ABE408, 0x895E, 0x4F18, {0x85, 0x2D, 0x3A, 0x9D, 0x87, 0x7E, 0xAB, 0xD5}},
     .iid = GUID{0xA5ABE408, 0x895E, 0x4F18, {0x85, 0x2D, 0x3A, 0x9D, 0x87, 0x7E, 0xAB, 0xD5}},
     .interfaceName = "RkTavoOverlays",
     .help = "RkTavoOverlays is a collection of RkTavoOverlay objects.",
     .coclass = automation::Coclass::None},
    {}, &kCollectionClass);
