// Built-in images, pictures and draw objects: every expectation is a picture drawn from known pixels.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "framework/module/registry.h"
#include "framework/persistence/persist_context.h"
#include "platform/automation/exceptions.h"
#include "platform/automation/prop_exchange.h"
#include "rksrc/rkuicore/bevel_primitives.h"
#include "rksrc/rkuicore/builtin_images.h"
#include "rksrc/rkuicore/builtin_picture.h"
#include "rksrc/rkuicore/draw_object.h"
#include "rksrc/rkuicore/images.h"
#include "rksrc/rkuicore/timers.h"
#include "tests/rksrc/canvas.h"
#include "tests/support/pictures.h"
#include "tests/support/property_bag.h"

using namespace rkui;
using namespace test;

namespace {

// A COLORREF is 0x00BBGGRR, with red in the lowest byte, so 0x0000FF is red and 0xFF0000 is blue.
constexpr COLORREF kRed = 0x0000FF, kGreen = 0x00FF00, kBlue = 0xFF0000, kMagenta = 0xFF00FF;
// The six colours differ from one another, so a single pixel tells which frame of a grid was
// drawn.
constexpr COLORREF kFrameColors[6] = {0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF, 0xFFFF00, 0x800080};

template <class T>
CRkRef<T> Make() {
    // Adopt takes over the reference that CreateObject returns, so the object goes away with the
    // last CRkRef to it.
    return CRkRef<T>::Adopt(CreateObject<T>());
}

// Owns one reference and gives it back at the end of the scope, also when an ASSERT leaves the
// test early. Copying a holder would release the same reference twice.
struct PictureHolder {
    IPictureDisp* picture = nullptr;
    ~PictureHolder() {
        if (picture) picture->Release();
    }
};

// A 24-bit bitmap file of `width` x `height` pixels coloured by `color`(x, y), in the temporary folder.
std::string WriteBitmapFile(const char* name, int width, int height, const std::function<COLORREF(int, int)>& color) {
    char folder[MAX_PATH];
    GetTempPathA(MAX_PATH, folder);
    const std::string path = std::string(folder) + name;
    // Bitmap rows are padded to a multiple of 4 bytes: 3 pixels take 9 bytes and a stride of 12, 4
    // pixels take exactly 12.
    const int stride = (width * 3 + 3) / 4 * 4;
    std::vector<BYTE> pixels(static_cast<size_t>(stride) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // With two rows, y = 0 is written to the second row of the buffer, because a positive
            // height in the header means that the bottom row comes first.
            BYTE* at = &pixels[static_cast<size_t>(height - 1 - y) * stride + x * 3];  // bottom-up
            const COLORREF c = color(x, y);
            // A 24-bit pixel is stored as blue, green, red, the reverse of the byte order in a
            // COLORREF.
            at[0] = GetBValue(c), at[1] = GetGValue(c), at[2] = GetRValue(c);
        }
    BITMAPINFOHEADER info{sizeof info, width, height, 1, 24, BI_RGB};
    BITMAPFILEHEADER file{};
    file.bfType = 0x4D42;  // "BM"
    // The pixels follow the two headers directly: 14 + 40 = 54 bytes. A 4 x 2 file is then 54 + 24
    // = 78 bytes long.
    file.bfOffBits = sizeof file + sizeof info;
    file.bfSize = file.bfOffBits + static_cast<DWORD>(pixels.size());
    HANDLE handle = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(handle, &file, sizeof file, &written, nullptr);
    WriteFile(handle, &info, sizeof info, &written, nullptr);
    WriteFile(handle, pixels.data(), static_cast<DWORD>(pixels.size()), &written, nullptr);
    CloseHandle(handle);
    return path;
}

// A metafile of 100 x 100 units: its left half red, its right half blue.
IPictureDisp* MakeMetafilePicture() {
    HDC recorder = CreateMetaFileA(nullptr);
    // The window origin and extent are recorded too, so the 100 units are scaled to whatever
    // viewport the player sets up.
    SetWindowOrgEx(recorder, 0, 0, nullptr);
    SetWindowExtEx(recorder, 100, 100, nullptr);
    for (const auto& [left, color] : {std::pair{0, kRed}, std::pair{50, kBlue}}) {
        HBRUSH brush = CreateSolidBrush(color);
        HGDIOBJ previous = SelectObject(recorder, brush);
        PatBlt(recorder, left, 0, 50, 100, PATCOPY);
        // The old brush goes back first, because a brush must not be deleted while it is selected
        // into a device context.
        SelectObject(recorder, previous);
        DeleteObject(brush);
    }
    HMETAFILE metafile = CloseMetaFile(recorder);
    PICTDESC description{};
    description.cbSizeofstruct = sizeof description;
    description.picType = PICTYPE_METAFILE;
    description.wmf.hmeta = metafile;
    // Extents are in hundredths of a millimetre: 2540 is one inch each way.
    description.wmf.xExt = description.wmf.yExt = 2540;
    IPictureDisp* picture = nullptr;
    // TRUE makes the picture the owner of the metafile, so nothing here deletes it.
    EXPECT_EQ(S_OK, OleCreatePictureIndirect(&description, IID_IPictureDisp, TRUE, reinterpret_cast<void**>(&picture)));
    return picture;
}

// Sets the six listed options on or off explicitly, so a test depends on the bits it passes and
// not on the defaults of a new image. The picture may be null, for an image that is filled later.
CRkRef<CRkPictImage> ImageOf(IPictureDisp* picture, unsigned long options = 0) {
    CRkRef<CRkPictImage> image = Make<CRkPictImage>();
    image->SetPictureDispatch(picture);
    for (unsigned long option :
         {CRkPictImage::kOptionStretch, CRkPictImage::kOptionTile, CRkPictImage::kOptionTransparent,
          CRkPictImage::kOptionFlipH, CRkPictImage::kOptionFlipV, CRkPictImage::kOptionSubstitute})
        image->SetOption(option, (options & option) != 0);
    return image;
}

void DrawInto(Canvas& canvas, CRkImage* image, const RECT& rect) {
    Drawable drawable = On(canvas.dc());
    image->Draw(drawable.get(), rect);
}

// Saves `object` into a property bag and loads it again, with `edit` changing the bag in between.
template <class T>
CRkRef<T> SavedAndLoaded(T* object, const std::function<void(PropertyBag&)>& edit = {}) {
    constexpr DWORD kControlVersion = 0x80060;  // what a control stores its graph with
    auto* bag = new PropertyBag();
    {
        // The block ends the saving context and exchange before `edit` changes the bag and before
        // the load reads it.
        CPropbagPropExchange saving(bag, nullptr, false);
        // Saving and loading are given the same version, so both sides work from the same one.
        saving.SetVersion(kControlVersion);
        CPersistContext context(&saving);
        CRkObject* root = object;
        EXPECT_TRUE(context.ExchangeRootObject("Root", &root, RuntimeClassOf<T>()));
    }
    // An empty std::function tests false, so without an edit the bag is loaded just as it was
    // saved.
    if (edit) edit(*bag);
    CPropbagPropExchange loading(bag, nullptr, true);
    loading.SetVersion(kControlVersion);
    CPersistContext context(&loading);
    CRkObject* loaded = nullptr;
    // EXPECT records a failure and goes on, so after a failed load the function still returns.
    // Tests that use the result should assert on it first.
    EXPECT_TRUE(context.ExchangeRootObject("Root", &loaded, RuntimeClassOf<T>()));
    bag->Release();
    return CRkRef<T>::Adopt(static_cast<T*>(loaded));
}

}  // namespace

// ---- The built-in image table ----

TEST(BuiltinImages, HitTestsFollowEachImagesShape) {
    struct Case {
        int id;
        RECT rect;
        POINT point;
        BOOL hits;
    };
    // Id 223 shows how near a line counts as a hit: its diagonal passes through (10, 10), so (10,
    // 8) is 2 pixels off and hits, while (10, 5) is 5 off and misses. Id 224 hits in the centre
    // but misses at (2, 2), where 223 would hit. The last rows are ids that no point hits, among
    // them the negative id -1.
    const Case cases[] = {
        {0, {0, 0, 20, 10}, {0, 0}, TRUE},     {0, {0, 0, 20, 10}, {20, 5}, FALSE},  // right edge is outside
        {12, {0, 0, 20, 20}, {10, 10}, TRUE},  {12, {0, 0, 20, 20}, {0, 0}, FALSE},  // an oval's corner
        {223, {0, 0, 20, 20}, {10, 8}, TRUE},  {223, {0, 0, 20, 20}, {0, 0}, TRUE},
        {223, {0, 0, 20, 20}, {10, 5}, FALSE}, {224, {0, 0, 20, 20}, {10, 10}, TRUE},
        {224, {0, 0, 20, 20}, {2, 2}, FALSE},  {24, {0, 0, 40, 40}, {2, 20}, TRUE},  // a ring 3 pixels wide
        {24, {0, 0, 40, 40}, {20, 20}, FALSE}, {261, {0, 0, 20, 20}, {10, 10}, TRUE},
        {261, {0, 0, 20, 20}, {1, 1}, FALSE},  {283, {0, 0, 20, 20}, {0, 0}, FALSE},
        {286, {0, 0, 20, 20}, {5, 5}, FALSE},  {300, {0, 0, 20, 20}, {5, 5}, FALSE},
        {600, {0, 0, 20, 20}, {5, 5}, FALSE},  {253, {0, 0, 20, 20}, {5, 5}, FALSE},
        {-1, {0, 0, 20, 20}, {5, 5}, FALSE},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HitTestBuiltinImage(c.id, nullptr, &c.point, &c.rect), c.hits)
            << "id " << c.id << " at " << c.point.x << "," << c.point.y;
    // Every id below kFirst3DImage has kind 0. The zoom test further down walks the same range.
    for (int id = 0; id < kFirst3DImage; ++id) ASSERT_EQ(GetBuiltinImageKind(id), 0) << id;
}

TEST(BuiltinImages, DrawingTakesDefaultColoursAndTheCallersState) {
    // What the table gives for the id, drawn by the primitive directly with the colours expected.
    const auto expect = [](const std::function<void(CDrawable*)>& draw, const std::function<void(CDrawable*)>& direct) {
        Canvas drawn, truth;
        {
            // The inner blocks end each Drawable before the pixels of its canvas are compared.
            Drawable drawable = On(drawn.dc());
            draw(drawable.get());
        }
        {
            Drawable drawable = On(truth.dc());
            direct(drawable.get());
        }
        const POINT difference = drawn.FirstDifference(truth);
        EXPECT_EQ(difference.x, -1) << difference.x << "," << difference.y;
        return CountColor(drawn, kWhite) < drawn.width() * drawn.height();
    };
    const RECT box{4, 4, 40, 30};
    // Id 0 has a fill colour of its own (the window colour); id 3 draws in one colour and its shades.
    EXPECT_TRUE(expect([&](CDrawable* d) { DrawBuiltinImage(0, d, &box, nullptr, nullptr, 0, 0); },
                       [&](CDrawable* d) {
                           // The primitive gets a copy of the rectangle, so `box` stays as it is
                           // for the cases that follow. The colours with 0x80 in the top byte are
                           // system colours by index: 5 is the window, 8 the window text.
                           RECT r = box;
                           DrawRect(d, &r, 0x80000008, 0x80000005, 0x4200, 1, 0);
                       }));
    EXPECT_TRUE(expect([&](CDrawable* d) { DrawBuiltinImage(3, d, &box, nullptr, nullptr, 0, 0); },
                       [&](CDrawable* d) {
                           RECT r = box;
                           DrawRect(d, &r, 0x80000008, 0x80000008, 0x2200, 1, 0);
                       }));
    // The caller's state replaces the table's pressed bit: id 237 is id 9 with it.
    const OLE_COLOR red = kRed, green = kGreen;
    // State 0 matters most here: if the table's own pressed bit survived, 237 would still look
    // pressed while 9 did not. The result of `expect` is not needed, as the black outline is
    // checked below.
    for (int state : {0, 1})
        expect([&](CDrawable* d) { DrawBuiltinImage(237, d, &box, &red, &green, state, 0); },
               [&](CDrawable* d) { DrawBuiltinImage(9, d, &box, &red, &green, state, 0); });
    Canvas raised, pressed;
    // The Drawable is a temporary that lives until the end of the statement, so it is gone before
    // the pixels are read.
    DrawBuiltinImage(9, On(raised.dc()).get(), &box, &red, &green, 0, 0);
    DrawBuiltinImage(9, On(pressed.dc()).get(), &box, &red, &green, 1, 0);
    EXPECT_EQ(pressed.At(box.left, box.top), 0x000000u) << "the pressed look has a black outline";
    EXPECT_NE(raised.At(box.left, box.top), 0x000000u);
    // Ids that have nothing to draw leave the target alone.
    for (int id : {286, 300, 600, 253, -5}) {
        // A new canvas is white throughout, so a full count of white pixels means that nothing was
        // touched.
        Canvas canvas;
        DrawBuiltinImage(id, On(canvas.dc()).get(), &box, &red, &green, 0, 0);
        EXPECT_EQ(CountColor(canvas, kWhite), canvas.width() * canvas.height()) << id;
    }
}

TEST(BuiltinImages, DiagonalsAndEdgeLines) {
    Canvas canvas;
    const OLE_COLOR red = kRed;
    const RECT box{0, 0, 20, 20};
    DrawBuiltinImage(223, On(canvas.dc()).get(), &box, &red, nullptr, 0, 0);
    // The line goes from (0, 0) to (19, 19) with its end pixel, which a plain LineTo would leave
    // out. The count of 20 then rules out red anywhere else.
    for (int i = 0; i < 20; ++i) EXPECT_EQ(canvas.At(i, i), kRed) << i;
    EXPECT_EQ(CountColor(canvas, kRed), 20);
    canvas.Clear(kWhite);
    {
        Drawable drawable = On(canvas.dc());
        // Id 283 draws with the pen that is current, so the pen has to be set first; the red
        // passed as its colour does not show.
        drawable->SetPenColor(kBlue, 0);
        DrawBuiltinImage(283, drawable.get(), &box, &red, nullptr, 0, 0);  // the current pen, left and right
    }
    EXPECT_EQ(canvas.At(0, 10), kBlue);
    EXPECT_EQ(canvas.At(19, 10), kBlue);
    EXPECT_EQ(canvas.At(10, 0), kWhite);
    // Two columns, x = 0 and x = 19, of 20 pixels each.
    EXPECT_EQ(CountColor(canvas, kBlue), 40);
}

TEST(BuiltinImages, ZoomedImagesCoverEveryDevicePixelOfTheirSolidParts) {
    // Each image drawn at 1:1 and through zooms that are whole and not: every pixel it paints at 1:1
    // together with its four neighbours is solid there, and zoomed, every device pixel of that logical
    // pixel must be painted too. A seam between a face and its bevel shows as such a pixel left alone.
    constexpr COLORREF kUnpainted = 0xFF00FF;
    const OLE_COLOR red = kRed, green = kGreen;
    const RECT logical{0, 0, 48, 48}, box{2, 3, 44, 40};
    for (int id = 0; id < kFirst3DImage; ++id) {
        Canvas plain(48, 48);
        plain.Clear(kUnpainted);
        DrawBuiltinImage(id, On(plain.dc()).get(), &box, &red, &green, 0, 0);
        // Positions outside the canvas count as unpainted, so the neighbour tests below need no
        // range checks of their own.
        auto painted = [&](int x, int y) {
            return x >= 0 && y >= 0 && x < 48 && y < 48 && plain.At(x, y) != kUnpainted;
        };
        for (const double zoom : {1.25, 1.5, 2.0, 2.17}) {
            // The sides are 60, 72, 96 and, cut down from 104.16, 104. Zooms that are not whole
            // make some logical pixels a device pixel wider than others, and that is where seams
            // open.
            const int side = static_cast<int>(48 * zoom);
            Canvas zoomed(side, side);
            zoomed.Clear(kUnpainted);
            Drawable drawable = On(zoomed.dc());
            // The mapping stays on this Drawable, so the drawing and the LPtoDP call below round
            // in the same way.
            drawable->SetMapping(logical, {0, 0, side, side});
            DrawBuiltinImage(id, drawable.get(), &box, &red, &green, 0, 0);
            int holes = 0;
            POINT first{-1, -1};
            for (int y = 0; y < 48; ++y)
                for (int x = 0; x < 48; ++x) {
                    // Pixels at the rim of a shape are left out: rounding may move an outline by a
                    // device pixel without opening a seam.
                    if (!painted(x, y) || !painted(x - 1, y) || !painted(x + 1, y) || !painted(x, y - 1) ||
                        !painted(x, y + 1))
                        continue;
                    RECT cell{x, y, x + 1, y + 1};
                    // At a zoom of 1.25 the cell from x = 4 to 5 becomes the device columns from 5
                    // up to 6. Neighbouring cells share an edge, so between them they leave no
                    // device pixel unchecked.
                    drawable->LPtoDP(&cell);
                    // The counter is raised just for unpainted pixels, so `first` keeps the first
                    // hole while `holes` goes on counting.
                    for (int v = cell.top; v < cell.bottom; ++v)
                        for (int u = cell.left; u < cell.right; ++u)
                            if (zoomed.At(u, v) == kUnpainted && holes++ == 0) first = {u, v};
                }
            EXPECT_EQ(holes, 0) << "image " << id << " at " << zoom << ", first at " << first.x << "," << first.y;
        }
    }
}

// ---- The built-in picture object ----

TEST(BuiltinPicture, IsAMetafileOfFixedSizeThatDrawsItsImageAndStoresTwelveBytes) {
    PictureHolder holder;
    // A plain pointer to the object behind the holder's picture, used to look at its fields
    // directly; it must not be used after the holder is gone.
    auto* builtin = new COleImage(3);
    builtin->m_foreColor = kRed;
    holder.picture = builtin->GetPictureDispatch();
    ASSERT_TRUE(holder.picture);
    // FromPicture finds the same COleImage again from nothing but its dispatch pointer.
    EXPECT_EQ(COleImage::FromPicture(holder.picture), builtin);
    ComPtr<IPicture> picture;
    ASSERT_EQ(S_OK, holder.picture->QueryInterface(IID_IPicture, reinterpret_cast<void**>(picture.Put())));
    SHORT type = 0;
    OLE_XSIZE_HIMETRIC width = 0;
    OLE_YSIZE_HIMETRIC height = 0;
    picture->get_Type(&type);
    picture->get_Width(&width);
    picture->get_Height(&height);
    EXPECT_EQ(type, PICTYPE_METAFILE);
    // Sizes are in hundredths of a millimetre, so this is 26 mm each way.
    EXPECT_EQ(width, 2600);
    EXPECT_EQ(height, 2600);
    // Outputs the object has nothing for are written, not left as they were.
    HDC dc = reinterpret_cast<HDC>(1);
    BOOL keep = TRUE;
    DWORD attributes = 7;
    EXPECT_EQ(S_OK, picture->get_CurDC(&dc));
    EXPECT_EQ(S_OK, picture->get_KeepOriginalFormat(&keep));
    EXPECT_EQ(S_OK, picture->get_Attributes(&attributes));
    EXPECT_EQ(dc, nullptr);
    EXPECT_FALSE(keep);
    EXPECT_EQ(attributes, 0u);
    for (const char* name : {"Handle", "hPal", "Type", "Width", "Height"}) {
        // Width and Height are 2600 through IPicture but 0 here, so code that needs the size has
        // to ask IPicture.
        Variant value = Get(holder.picture, name);
        EXPECT_EQ(value.Long(), 0) << "through IDispatch every property is 0";
    }

    // Rendered into a 50 x 20 device rectangle, whatever source is asked for.
    Canvas rendered, truth;
    // Position 2, 3 and size 50 x 20 give the rectangle 2, 3, 52, 23. The source of 99 x 99 has no
    // effect on the result.
    EXPECT_EQ(S_OK, picture->Render(rendered.dc(), 2, 3, 50, 20, 0, 0, 99, 99, nullptr));
    const RECT place{2, 3, 52, 23};
    const OLE_COLOR red = kRed, back = COleImage::kDefaultBackColor;
    DrawBuiltinImage(3, On(truth.dc()).get(), &place, &red, &back, 0, 0);
    EXPECT_EQ(rendered.FirstDifference(truth).x, -1);
    // Two blank canvases would be equal as well, so some red has to be there.
    EXPECT_GT(CountColor(rendered, kRed), 0);

    // The stream: id and the two colours; the frame stays as it is.
    ComPtr<IPersistStream> persist;
    ASSERT_EQ(S_OK, holder.picture->QueryInterface(IID_IPersistStream, reinterpret_cast<void**>(persist.Put())));
    ComPtr<IStream> stream;
    ASSERT_EQ(S_OK, CreateStreamOnHGlobal(nullptr, TRUE, stream.Put()));
    ASSERT_EQ(S_OK, persist->Save(stream.Get(), TRUE));
    STATSTG stat{};
    stream->Stat(&stat, STATFLAG_NONAME);
    // Three values of 4 bytes each; the frame is not among them.
    EXPECT_EQ(stat.cbSize.QuadPart, 12u);
    // The fields are changed after the save, so the old values can come back only from the stream.
    // The frame is changed too, to show that Load leaves it at 2.
    builtin->m_id = 40;
    builtin->m_foreColor = 0;
    builtin->m_frame = 2;
    // Save leaves the stream position at the end, so without going back to the start Load would
    // find nothing to read.
    stream->Seek(LARGE_INTEGER{}, STREAM_SEEK_SET, nullptr);
    ASSERT_EQ(S_OK, persist->Load(stream.Get()));
    EXPECT_EQ(builtin->m_id, 3);
    EXPECT_EQ(builtin->m_foreColor, kRed);
    EXPECT_EQ(builtin->m_backColor, COleImage::kDefaultBackColor);
    EXPECT_EQ(builtin->m_frame, 2);
    // Right after a load the object matches its stream and reports no changes.
    EXPECT_EQ(persist->IsDirty(), S_FALSE);
    CLSID clsid{};
    persist->GetClassID(&clsid);
    // The class id it gives is the id of its interface, IID_IRkBuiltinPicture.
    EXPECT_EQ(clsid, IID_IRkBuiltinPicture);
}

// ---- Pictures ----

TEST(Pictures, BitmapsDrawAtNaturalSizeStretchedTiledTransparentAndAsFrames) {
    // Natural size: a 30 x 10 bitmap in a 20 x 40 target is squeezed across and centred down.
    {
        PictureHolder holder{MakeBitmapPicture(30, 10, [](int, int) { return kGreen; })};
        CRkRef<CRkPictImage> image = ImageOf(holder.picture);
        EXPECT_EQ(image->GetType(), PICTYPE_BITMAP);
        EXPECT_FALSE(image->IsTransparent());
        Canvas canvas;
        DrawInto(canvas, image.Get(), {0, 0, 20, 40});
        EXPECT_EQ(canvas.At(0, 20), kGreen);
        EXPECT_EQ(canvas.At(19, 20), kGreen);
        // The 10 rows stay 10 rows: (40 - 10) / 2 = 15, so green runs from row 15 to row 24. The
        // width of 30 is cut to the 20 that the target has, and x = 25 stays white.
        EXPECT_EQ(canvas.At(10, 14), kWhite);
        EXPECT_EQ(canvas.At(10, 15), kGreen);
        EXPECT_EQ(canvas.At(10, 24), kGreen);
        EXPECT_EQ(canvas.At(10, 25), kWhite);
        EXPECT_EQ(canvas.At(25, 20), kWhite);
    }
    // Left half red, right half blue, 4 x 4.
    PictureHolder halves{MakeBitmapPicture(4, 4, [](int x, int) { return x < 2 ? kRed : kBlue; })};
    {
        Canvas canvas;
        // Four columns on 16 pixels make each column 4 wide, so the two red ones end at x = 7. The
        // target is 8 high, which leaves row 8 white.
        DrawInto(canvas, ImageOf(halves.picture, CRkPictImage::kOptionStretch).Get(), {0, 0, 16, 8});
        for (int x = 0; x < 16; ++x) EXPECT_EQ(canvas.At(x, 4), x < 8 ? kRed : kBlue) << "stretched " << x;
        EXPECT_EQ(canvas.At(4, 8), kWhite);
    }
    {
        Canvas canvas;
        // Tiles start at the target's corner, not at the canvas origin, hence x - 1 in the check.
        // The target is 10 wide, so the third tile is cut after 2 of its 4 pixels.
        DrawInto(canvas, ImageOf(halves.picture, CRkPictImage::kOptionTile).Get(), {1, 1, 11, 11});
        for (int y = 1; y < 11; ++y)
            for (int x = 1; x < 11; ++x)
                ASSERT_EQ(canvas.At(x, y), (x - 1) % 4 < 2 ? kRed : kBlue) << "tiled " << x << "," << y;
        EXPECT_EQ(canvas.At(11, 5), kWhite);
        EXPECT_EQ(canvas.At(5, 11), kWhite);
    }
    // Magenta around a green middle: the magenta keeps the target.
    PictureHolder framed{
        MakeBitmapPicture(4, 4, [](int x, int y) { return x == 0 || y == 0 || x == 3 || y == 3 ? kMagenta : kGreen; })};
    for (const unsigned long layout : {CRkPictImage::kOptionStretch, CRkPictImage::kOptionTile}) {
        Canvas canvas;
        // With blue underneath, a pixel that was left alone can be told from both colours of the
        // bitmap.
        canvas.Clear(kBlue);
        CRkRef<CRkPictImage> image = ImageOf(framed.picture, layout | CRkPictImage::kOptionTransparent);
        // The option alone does not say which colour to leave out, so the colour is set as well.
        image->SetTransparentColor(kMagenta);
        DrawInto(canvas, image.Get(), {0, 0, 8, 8});
        EXPECT_EQ(CountColor(canvas, kMagenta), 0);
        if (layout == CRkPictImage::kOptionStretch) {
            // Each source pixel covers 2 x 2, so the green middle lies at 2 to 5 both ways: 4 x 4
            // = 16 pixels.
            EXPECT_EQ(canvas.At(0, 0), kBlue);
            EXPECT_EQ(canvas.At(3, 3), kGreen);
            EXPECT_EQ(canvas.At(4, 4), kGreen);
            EXPECT_EQ(canvas.At(7, 7), kBlue);
            EXPECT_EQ(CountColor(canvas, kGreen), 16);
        } else {
            // Four tiles of 4 x 4 fit, with 4 green pixels each. (5, 5) is pixel (1, 1) of the
            // last tile and green; (4, 4) is its corner, where the blue shows through.
            EXPECT_EQ(CountColor(canvas, kGreen), 16) << "four tiles of a 2 x 2 middle";
            EXPECT_EQ(canvas.At(5, 5), kGreen);
            EXPECT_EQ(canvas.At(4, 4), kBlue);
        }
    }
    // Two rows of three frames of 2 x 2 pixels, each of one colour.
    PictureHolder grid{MakeBitmapPicture(6, 4, [](int x, int y) { return kFrameColors[(y / 2) * 3 + x / 2]; })};
    CRkRef<CRkPictImage> frames = ImageOf(grid.picture, CRkPictImage::kOptionStretch);
    frames->SetRows(2);
    frames->SetCols(3);
    EXPECT_EQ(frames->GetFrameCount(), 6);
    // Seven steps over six frames, so the last one draws frame 0 again and tests the wrap
    // forwards.
    for (int step = 0; step < 7; ++step) {
        Canvas canvas;
        DrawInto(canvas, frames.Get(), {0, 0, 8, 8});
        EXPECT_EQ(canvas.At(0, 0), kFrameColors[step % 6]) << "frame " << step;
        EXPECT_EQ(CountColor(canvas, kFrameColors[step % 6]), 64);
        frames->NextFrame(FALSE);
    }
    // Seven moves forward end at 7 % 6 = 1. The two moves back then go to 0 and on to 5.
    EXPECT_EQ(frames->GetCurrentFrame(), 1);
    frames->NextFrame(TRUE);
    frames->NextFrame(TRUE);
    EXPECT_EQ(frames->GetCurrentFrame(), 5) << "backwards from the first frame is the last";
    // A refused value leaves the old one in place, so the grid never has zero rows to divide by.
    EXPECT_THROW(frames->SetRows(0), COleDispatchException);
    EXPECT_EQ(frames->GetRows(), 2);
    frames->SetRows(1);
    frames->SetCols(1);
    // The count is 0 and not 1 for a single picture, so code that takes it as a divisor has to
    // check it first.
    EXPECT_EQ(frames->GetFrameCount(), 0) << "one frame is no animation";
}

// Drawn smaller, a bitmap drops pixels: no colour that mixing its pixels would make appears, with a
// see-through colour or as a frame of a grid.
TEST(Pictures, BitmapsDrawnSmallerKeepTheirOwnColours) {
    // Columns of red and green, 8 x 4: a frame of 4 x 4 on each half.
    PictureHolder stripes{MakeBitmapPicture(8, 4, [](int x, int) { return x % 2 ? kGreen : kRed; })};
    // Both runs shrink the bitmap, one with a transparent colour and one with a frame cut from the
    // grid; each has to keep the colours unmixed.
    for (const bool asFrame : {false, true}) {
        SCOPED_TRACE(asFrame ? "a frame" : "see-through");
        CRkRef<CRkPictImage> image = ImageOf(
            stripes.picture, CRkPictImage::kOptionStretch |
                                 (asFrame ? 0ul : static_cast<unsigned long>(CRkPictImage::kOptionTransparent)));
        if (asFrame) {
            image->SetCols(2);
        } else {
            // No pixel of the stripes is magenta, so nothing is left out and the blue background
            // must not show.
            image->SetTransparentColor(kMagenta);
        }
        Canvas canvas;
        canvas.Clear(kBlue);
        // Neither 8 nor 4 columns divide evenly into 3, so averaging neighbours would mix red with
        // green. The check also fails on blue, so it covers pixels that were not painted at all.
        DrawInto(canvas, image.Get(), {0, 0, 3, 2});
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x) {
                const COLORREF c = canvas.At(x, y);
                EXPECT_TRUE(c == kRed || c == kGreen) << x << "," << y << ": " << std::hex << c;
            }
    }
}

TEST(Pictures, MetafilesPlayWholeMirroredAndRecoloured) {
    PictureHolder holder{MakeMetafilePicture()};
    // Looks at row 10 across the 20 pixels of the target, split at x = 10, and at (25, 10), which
    // lies outside and must stay white.
    const auto halves = [](const Canvas& canvas, COLORREF left, COLORREF right) {
        for (int x = 0; x < 20; ++x)
            if (canvas.At(x, 10) != (x < 10 ? left : right)) return false;
        return canvas.At(25, 10) == kWhite;
    };
    CRkRef<CRkPictImage> image = ImageOf(holder.picture, CRkPictImage::kOptionStretch);
    // ImageOf turned the transparent option off, but a metafile counts as transparent all the
    // same, as it may leave parts of the target unpainted.
    EXPECT_TRUE(image->IsTransparent());
    Canvas canvas;
    DrawInto(canvas, image.Get(), {0, 0, 20, 20});
    EXPECT_TRUE(halves(canvas, kRed, kBlue));

    image->SetOption(CRkPictImage::kOptionFlipH, TRUE);
    canvas.Clear(kWhite);
    DrawInto(canvas, image.Get(), {0, 0, 20, 20});
    // Mirrored about the target's right edge, which GDI may place a pixel further on.
    for (int x = 1; x < 9; ++x) EXPECT_EQ(canvas.At(x, 10), kBlue) << "mirrored " << x;
    for (int x = 11; x < 19; ++x) EXPECT_EQ(canvas.At(x, 10), kRed) << "mirrored " << x;
    image->SetOption(CRkPictImage::kOptionFlipH, FALSE);

    // Tiling, transparency and frames are for bitmaps: a metafile is still played whole.
    image->SetOption(CRkPictImage::kOptionTile, TRUE);
    image->SetOption(CRkPictImage::kOptionTransparent, TRUE);
    // Two rows would show half of the picture if frames applied here.
    image->SetRows(2);
    canvas.Clear(kWhite);
    DrawInto(canvas, image.Get(), {0, 0, 20, 20});
    EXPECT_TRUE(halves(canvas, kRed, kBlue));
    // The options go back to what they were, so the recolouring below is tested by itself.
    image->SetOption(CRkPictImage::kOptionTile, FALSE);
    image->SetOption(CRkPictImage::kOptionTransparent, FALSE);
    image->SetRows(1);

    // Red records become the replacement colour; blue is too far round the hue circle.
    image->SetReplaceColor(kRed);
    image->SetForeColor(kGreen);
    image->SetOption(CRkPictImage::kOptionSubstitute, TRUE);
    canvas.Clear(kWhite);
    DrawInto(canvas, image.Get(), {0, 0, 20, 20});
    // ReplaceColor gives the same answer for a single colour as the playback shows for the red
    // brush record.
    EXPECT_EQ(image->ReplaceColor(kRed), kGreen);
    EXPECT_TRUE(halves(canvas, kGreen, kBlue));
}

TEST(Pictures, RecolouringTouchesOnlyColoursThatARecordHolds) {
    // Records as sizes in words and functions: a pen's colour is at byte 12, a brush's at byte 8.
    struct Case {
        // Sizes count 2-byte words including the header of 3 words, as in METARECORD. An offset of
        // 0 means that there is no colour to change.
        DWORD words;
        WORD function;
        size_t offset;
    };
    // A pen holds style and width, 2 + 4 bytes, before its colour: 6 + 6 = 12, and the colour ends
    // at byte 16, or 8 words. A brush holds 2 bytes of style: 6 + 2 = 8, ending at byte 12, so 7
    // words are enough and 5, or 10 bytes, are not.
    const Case cases[] = {
        {8, 0x02FA, 12}, {7, 0x02FA, 0},  // a whole pen record, and one cut before its colour ends
        {7, 0x02FC, 8},  {5, 0x02FC, 0},  // a brush record, and one too short for a colour
        {3, 0x02FC, 0},  {8, 0x0419, 0},  // no parameters at all; a record without a colour
    };
    for (const Case& c : cases) {
        // The struct has room for one parameter word, less than most of the sizes claim, so the
        // answer has to come from the size and the function alone.
        METARECORD record{};
        record.rdSize = c.words;
        record.rdFunction = c.function;
        EXPECT_EQ(RecolouredColorOffset(record), c.offset) << std::hex << c.function << " of " << c.words;
    }
}

TEST(Pictures, StoredPicturesComeBackAndStoredGridsHoldAtLeastOneFrame) {
    const std::string file = WriteBitmapFile("rk_halves.bmp", 4, 2, [](int x, int) { return x < 2 ? kRed : kBlue; });
    CRkRef<CRkPictImage> image = ImageOf(nullptr, CRkPictImage::kOptionStretch | CRkPictImage::kOptionFlipV);
    // A file that does not exist gives FALSE and no exception.
    EXPECT_FALSE(image->LoadFromFile(file + ".missing"));
    ASSERT_TRUE(image->LoadFromFile(file));
    // The file goes before anything is saved or drawn, so the image has to hold the pixels itself.
    DeleteFileA(file.c_str());
    // Two rows are saved, so the 1 that is read back comes from the edited value and not from the
    // original.
    image->SetRows(2);
    image->SetTolerance(7);
    CRkRef<CRkPictImage> loaded = SavedAndLoaded(image.Get(), [](PropertyBag& bag) {
        // A damaged store: no rows and a negative column count divide nothing by zero.
        bag.Values()[L"Rows_1"] = Variant(0L);
        // The keys have to match the names that the save wrote; a key spelled otherwise would add
        // a value that is not read and leave the stored one standing.
        bag.Values()[L"Cols_1"] = Variant(-3L);
    });
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->GetRows(), 1);
    EXPECT_EQ(loaded->GetCols(), 1);
    EXPECT_EQ(loaded->GetTolerance(), 7);
    // The flip turns the picture upside down, which does not move its left and right halves, so
    // the pixel checks below still hold.
    EXPECT_TRUE(loaded->GetOptions() & CRkPictImage::kOptionFlipV);
    EXPECT_EQ(loaded->GetType(), PICTYPE_BITMAP);
    Canvas canvas;
    DrawInto(canvas, loaded.Get(), {0, 0, 8, 8});
    EXPECT_EQ(canvas.At(1, 4), kRed);
    EXPECT_EQ(canvas.At(6, 4), kBlue);

    // A built-in picture stores its id and colours.
    CRkRef<CRkPictImage> builtin = Make<CRkPictImage>();
    builtin->SetBuiltin(3);
    // The colour is set on the image but has to arrive in its built-in picture, where the last
    // check finds it after loading.
    builtin->SetForeColor(kRed);
    CRkRef<CRkPictImage> again = SavedAndLoaded(builtin.Get());
    ASSERT_TRUE(again->IsBuiltin());
    EXPECT_EQ(again->GetBuiltinId(), 3);
    ASSERT_TRUE(again->GetBuiltinPicture());
    EXPECT_EQ(again->GetBuiltinPicture()->m_foreColor, kRed);
}

TEST(Pictures, BuiltinPicturesOfCopiesAndNewPicturesAreTheirOwn) {
    CRkRef<CRkPictImage> image = Make<CRkPictImage>();
    image->SetBuiltin(3);
    image->SetForeColor(kRed);
    CRkRef<CRkPictImage> copy = Make<CRkPictImage>();
    copy->CopyFrom(image.Get(), nullptr, nullptr);
    ASSERT_TRUE(copy->GetBuiltinPicture());
    // The colour sits in the built-in picture itself, so if copy and original shared one,
    // recolouring the copy would change the original too.
    EXPECT_NE(copy->GetBuiltinPicture(), image->GetBuiltinPicture());
    EXPECT_EQ(copy->GetBuiltinPicture()->m_foreColor, kRed);
    copy->SetForeColor(kGreen);  // a page edits the copy and is cancelled
    EXPECT_EQ(image->GetBuiltinPicture()->m_foreColor, kRed);

    // Another image's built-in picture brings its id, which is what is saved.
    CRkRef<CRkPictImage> other = Make<CRkPictImage>();
    other->SetBuiltin(12);
    // The holder releases the reference that GetPictureDispatch returns.
    PictureHolder holder{other->GetPictureDispatch()};
    image->SetPictureDispatch(holder.picture);
    EXPECT_TRUE(image->IsBuiltin());
    // The id of 3 set earlier must give way; if it stayed, the image would show 12 and save 3.
    EXPECT_EQ(image->GetBuiltinId(), 12);
    EXPECT_EQ(SavedAndLoaded(image.Get())->GetBuiltinId(), 12);
}

TEST(Pictures, TextImagesDrawTheirTextInTheirFont) {
    CRkRef<CRkTextImage> text = Make<CRkTextImage>();
    text->SetText("HH");
    EXPECT_EQ(text->GetName(), "\"HH\"");
    Canvas canvas;
    {
        Drawable drawable = On(canvas.dc());
        // Text takes the pen colour of the Drawable, so the pen is set before drawing.
        drawable->SetPenColor(kRed, 0);
        text->Draw(drawable.get(), {2, 2, 40, 40});
    }
    // A low bound is enough: the exact number of pixels depends on the font and on how its edges
    // are smoothed.
    EXPECT_GT(CountColor(canvas, kRed), 10);
}

// ---- Draw objects ----

TEST(DrawObjects, ShowTheirImageAndHideIt) {
    CRkRef<CRkDrawObj> object = Make<CRkDrawObj>();
    object->SetRect(4, 4, 40, 30);
    object->SetColor(CRkDrawObj::kForeColor, kRed);
    Canvas canvas;
    object->Draw(On(canvas.dc()).get());
    EXPECT_EQ(CountColor(canvas, kWhite), canvas.width() * canvas.height()) << "no image, nothing drawn";

    object->SetBuiltinImage(3);
    // The number of colours depends on the image: id 3 draws in a single colour, so there is one
    // entry, at index 0.
    EXPECT_EQ(object->GetColorCount(), 1);
    std::string name;
    object->GetColorName(&name, 0);
    EXPECT_EQ(name, "Fore");
    object->Draw(On(canvas.dc()).get());
    Canvas truth;
    const RECT box{4, 4, 40, 30};
    const OLE_COLOR red = kRed;
    // The object's colour goes in as both fore and back colour, unlike the built-in picture, which
    // keeps a back colour of its own.
    DrawBuiltinImage(3, On(truth.dc()).get(), &box, &red, &red, 0, 0);
    EXPECT_EQ(canvas.FirstDifference(truth).x, -1) << "the image in the object's colour";
    EXPECT_TRUE(object->HitTest(0, 0, 0, 0, 10, 10, 0, TRUE, FALSE));
    // The rectangle ends at 40, and as with the other hit tests the right edge lies outside.
    EXPECT_FALSE(object->HitTest(0, 0, 0, 0, 40, 10, 0, TRUE, FALSE));

    canvas.Clear(kWhite);
    object->SetShown(FALSE, nullptr);
    object->Draw(On(canvas.dc()).get());
    EXPECT_EQ(CountColor(canvas, kWhite), canvas.width() * canvas.height());
    // A hidden object is not opaque either, although its image and its rectangle are still set.
    EXPECT_FALSE(object->IsOpaque());

    // A stored object whose image is gone loads, and draws nothing.
    object->SetShown(TRUE, nullptr);
    // The object is shown again before it is saved, so a blank canvas after loading comes from the
    // image that was taken out and not from the hidden state.
    CRkRef<CRkDrawObj> loaded =
        SavedAndLoaded(object.Get(), [](PropertyBag& bag) { bag.Values()[L"Image_1"] = Variant(0L); });
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->GetImage(), nullptr);
    canvas.Clear(kWhite);
    loaded->Draw(On(canvas.dc()).get());
    EXPECT_EQ(CountColor(canvas, kWhite), canvas.width() * canvas.height());
}

TEST(DrawObjects, TwoObjectsBlinkInStepOnOneTimer) {
    CRkRef<CRkDrawObj> first = Make<CRkDrawObj>(), second = Make<CRkDrawObj>();
    for (CRkDrawObj* object : {first.Get(), second.Get()}) {
        object->SetBuiltinImage(0);
        // 200 is raised to 300, and in the animation test 100 becomes 150, so what is read back
        // can differ from what was set.
        object->SetBlinkInterval(200);
        EXPECT_EQ(object->GetBlinkInterval(), 300);
    }
    EXPECT_THROW(first->SetBlinkInterval(-1), COleDispatchException);
    CSymEventThreadState& events = CSymEventThreadState::Get();
    const int slot = CSymEventThreadState::SlotOf(300);
    // Both objects use the slot for 300, so one timer serves them and they cannot drift apart.
    ASSERT_TRUE(events.SlotTimer(slot)->IsRunning());
    EXPECT_EQ(CTimerThreadState::Get().GetBaseInterval(), 300);
    bool wasShown = first->IsShown();
    for (int tick = 0; tick < 6; ++tick) {
        // The test calls the timer's callback itself and waits for no real time. The callback gets
        // the address of the thread state and the timer id, which is 100 plus the slot.
        CSymEventThreadState::OnSlotTimer(reinterpret_cast<uintptr_t>(&events), 100 + slot);
        EXPECT_EQ(first->IsShown(), second->IsShown()) << tick;
        EXPECT_NE(first->IsShown(), wasShown) << "shown for one interval, hidden for the next";
        wasShown = first->IsShown();
    }
    // Ending the blinking must leave the object shown, even if it was hidden at that moment.
    first->SetBlinkInterval(0);
    EXPECT_TRUE(first->IsShown());
    EXPECT_EQ(first->GetBlinker(), nullptr);
    // The slot is shared, so its timer may stop only when the second object has left it too.
    second->SetBlinkInterval(0);
    EXPECT_FALSE(events.SlotTimer(slot)->IsRunning()) << "nothing blinks: the slot's timer stops";
}

TEST(DrawObjects, AnimationStepsThroughTheFramesOfThePicture) {
    PictureHolder grid{MakeBitmapPicture(6, 4, [](int x, int y) { return kFrameColors[(y / 2) * 3 + x / 2]; })};
    CRkRef<CRkPictImage> picture = ImageOf(grid.picture, CRkPictImage::kOptionStretch);
    picture->SetRows(2);
    picture->SetCols(3);
    CRkRef<CRkDrawObj> object = Make<CRkDrawObj>();
    object->SetRect(0, 0, 8, 8);
    // Detach hands the reference to the object and leaves `picture` empty, so `picture` must not
    // be used after this.
    object->SetImage(picture.Detach());
    object->SetAnimationInterval(100);
    EXPECT_EQ(object->GetAnimationInterval(), 150);
    CSymEventThreadState& events = CSymEventThreadState::Get();
    const int slot = CSymEventThreadState::SlotOf(150);
    const auto tick = [&] { CSymEventThreadState::OnSlotTimer(reinterpret_cast<uintptr_t>(&events), 100 + slot); };
    // Draws on a new canvas each time, so a colour from an earlier frame cannot be taken for the
    // current one. Any pixel inside the 8 x 8 target would do.
    const auto shown = [&] {
        Canvas canvas;
        object->Draw(On(canvas.dc()).get());
        return canvas.At(4, 4);
    };
    EXPECT_EQ(shown(), kFrameColors[0]);
    tick();
    tick();
    // Two ticks go from frame 0 to frame 2; with the reverse option the next tick goes back to
    // frame 1.
    EXPECT_EQ(shown(), kFrameColors[2]);
    object->SetOption(CRkDrawObj::kOptionReverseAnimation, TRUE);
    tick();
    EXPECT_EQ(shown(), kFrameColors[1]);
    // A built-in image without frames takes the animator away.
    object->SetBuiltinImage(0);
    EXPECT_EQ(object->GetAnimator(), nullptr);
    // The animator was the one user of this slot here, so its timer stops with it.
    EXPECT_FALSE(events.SlotTimer(slot)->IsRunning());
}

TEST(DrawObjects, CopiesAndStoresKeepImageAndEvents) {
    CRkRef<CRkDrawObj> object = Make<CRkDrawObj>();
    object->SetBuiltinImage(12);
    object->SetColor(CRkDrawObj::kForeColor, kRed);
    object->SetBlinkInterval(450);
    CRkRef<CRkDrawObj> loaded = SavedAndLoaded(object.Get());
    ASSERT_TRUE(loaded->GetImage());
    EXPECT_EQ(loaded->GetPictImage()->GetBuiltinId(), 12);
    // The blinker is built again on loading from the stored interval, without a call to
    // SetBlinkInterval.
    ASSERT_TRUE(loaded->GetBlinker());
    EXPECT_EQ(loaded->GetBlinkInterval(), 450);
    EXPECT_EQ(loaded->Records().size(), 18u) << "a picture's properties";

    CCopyContext context;
    CRkDrawObj* copied = nullptr;
    // The new object comes back through `copied` with a reference, which Adopt takes over below.
    CopyObjectRef<CRkDrawObj>(object.Get(), &copied, nullptr, &context);
    context.Reset();
    CRkRef<CRkDrawObj> copy = CRkRef<CRkDrawObj>::Adopt(copied);
    ASSERT_TRUE(copy);
    ASSERT_TRUE(copy->GetImage());
    EXPECT_NE(copy->GetImage(), object->GetImage());
    EXPECT_EQ(copy->GetBlinkInterval(), 450);
    // The copied image must report to the copy; a target still pointing to the original would send
    // its changes to the wrong object.
    EXPECT_EQ(copy->GetImage()->GetNotificationTarget(), copy.Get());
    // The copy blinks itself, in step with the original.
    CSymEventThreadState& events = CSymEventThreadState::Get();
    // A single call moves all three objects, since they share the slot for 450.
    CSymEventThreadState::OnSlotTimer(reinterpret_cast<uintptr_t>(&events), 100 + CSymEventThreadState::SlotOf(450));
    EXPECT_EQ(copy->IsShown(), object->IsShown());
    EXPECT_EQ(loaded->IsShown(), object->IsShown());
    // The timer state belongs to the thread and outlives this test, so the objects leave their
    // slot before the next test looks at it.
    for (CRkDrawObj* each : {object.Get(), copy.Get(), loaded.Get()}) each->SetBlinkInterval(0);
}

TEST(Paths, DrawOnePolylineWithItsEndPixel) {
    CPath path;
    path.AddPoint(2, 2);
    Canvas canvas;
    path.Draw(On(canvas.dc()).get());
    EXPECT_EQ(CountColor(canvas, kWhite), canvas.width() * canvas.height()) << "one point is no line";
    // Relative points count from the point before: (2, 2), then (12, 2), then (12, 7).
    path.AddRelativePoint(10, 0);
    path.AddRelativePoint(0, 5);
    {
        Drawable drawable = On(canvas.dc());
        drawable->SetPenColor(kRed, 0);
        path.Draw(drawable.get());
    }
    EXPECT_EQ(canvas.At(2, 2), kRed);
    EXPECT_EQ(canvas.At(12, 2), kRed);
    EXPECT_EQ(canvas.At(12, 7), kRed);
    // The first leg has 11 pixels, x = 2 to 12, and the second adds 5, y = 3 to 7; the corner
    // counts once. Without the end pixel there would be 15.
    EXPECT_EQ(CountColor(canvas, kRed), 16);
}
