// Overlays and drawing on images, through COM: an overlay changes no pixel until Merge, survives
// files and flattening, and drawing burns shapes and text into the pixels.
#include <olectl.h>

#include <algorithm>

#include "tests/vision/core/files/files_folder.h"
#include "tests/vision/core/vision_fixture.h"

using namespace test;
using namespace vision_test;

namespace {

// Draws shapes, text and pictures on small images of known pixels through COM calls by name, then
// reads the pixels back and compares them with values worked out by hand. The helpers build a flat
// grey image, fetch its overlay and create filled-in shapes; a test then draws, calls Merge and
// reads colours, since overlay drawing reaches the pixels only at that step. The drawing methods
// of the vision object skip the overlay and go straight from a source image to a destination. The
// pictures for DrawPicture are built in memory with GDI.
class Overlays : public VisionTest {
  protected:
    ComPtr<IDispatch> Grey(double value = 50) { return MakeImage(0, 12, 10, std::vector<double>(120, value)); }
    // Item counts from 1. Several tests call this anew for drawing and for Merge, which works
    // because the drawing stays with the image and not with the object returned here.
    ComPtr<IDispatch> OverlayOf(IDispatch* image) {
        return AsObject(Call(AsObject(Get(image, "Overlays")).Get(), "Item", {Variant(1L)}));
    }
    // Creates the object by calling the named method on the vision object, then fills it through
    // Initialize. A rectangle or oval takes left, top, width and height; a line takes its two end
    // points.
    ComPtr<IDispatch> Shape(const char* create, std::vector<Variant> values) {
        ComPtr<IDispatch> shape = AsObject(Call(vision.Get(), create));
        Call(shape.Get(), "Initialize", values);
        return shape;
    }
    // The RGB32 pixels of an image as OLE colours (red in the low byte).
    std::vector<double> Colours(IDispatch* image) { return Elements(Call(image, "ImageToArray")); }
};

constexpr double kRed = 0x0000FF;

TEST_F(Overlays, DrawingChangesNoPixelUntilMergeBurnsItIn) {
    ComPtr<IDispatch> image = Grey();
    ComPtr<IDispatch> overlays = AsObject(Get(image.Get(), "Overlays"));
    EXPECT_EQ(Get(overlays.Get(), "Count").Long(), 1);
    ComPtr<IDispatch> overlay = OverlayOf(image.Get());
    EXPECT_EQ(Get(overlay.Get(), "DefaultColor").Long(), 255);
    // The frame covers columns 2 to 5 (2 + 4 - 1) and rows 3 to 7 (3 + 5 - 1). Mode 0 draws only
    // the outline, and the missing colour falls back to DefaultColor. The temporary shape lives
    // until the end of the statement, so its pointer stays valid during the call.
    Call(overlay.Get(), "DrawRectangle", {Variant(Shape("CreateRkTavoRectangle", {2, 3, 4, 5}).Get()), 0L});
    Call(overlay.Get(), "DrawLine", {Variant(Shape("CreateRkTavoLine", {0, 9, 11, 9}).Get()), Variant(0x00FF00L)});
    EXPECT_TRUE(Get(image.Get(), "HasOverlay").Bool());
    EXPECT_EQ(Elements(Call(image.Get(), "ImageToArray")), std::vector<double>(120, 50));
    Call(overlay.Get(), "Merge");
    EXPECT_FALSE(Get(image.Get(), "HasOverlay").Bool());
    // Merging leaves the grey image as type 4, so from here its elements are packed colours and a
    // grey of 50 reads as 50 * 0x010101, or 0x323232.
    EXPECT_EQ(Get(image.Get(), "Type").Long(), 4);
    const std::vector<double> pixels = Colours(image.Get());
    auto at = [&](int x, int y) { return pixels[static_cast<std::size_t>(y) * 12 + x]; };
    EXPECT_EQ(at(2, 3), kRed);  // the frame's corners, in red by default
    EXPECT_EQ(at(5, 7), kRed);
    EXPECT_EQ(at(3, 5), 50 * 0x010101);  // inside the frame: the grey image's pixel
    EXPECT_EQ(at(6, 3), 50 * 0x010101);  // just right of it
    EXPECT_EQ(at(0, 9), 0x00FF00);
    EXPECT_EQ(at(11, 9), 0x00FF00);
}

TEST_F(Overlays, ModesColoursAndEmptyShapesAreCheckedAsClientsExpect) {
    ComPtr<IDispatch> image = Grey();
    ComPtr<IDispatch> overlay = OverlayOf(image.Get());
    ComPtr<IDispatch> box = Shape("CreateRkTavoRectangle", {1, 1, 3, 3});
    for (long mode : {5L, -1L})
        EXPECT_EQ(Try(overlay.Get(), "DrawRectangle", {Variant(box.Get()), mode}).scode, 0x800A017C);
    // Mode 2 inverts the outline alone: a frame pixel becomes 255 - 50 = 205, while the middle (2,
    // 2) keeps 50.
    Call(overlay.Get(), "DrawRectangle", {Variant(box.Get()), 2L});
    // An empty points collection draws nothing and checks nothing.
    ComPtr<IDispatch> points = AsObject(Call(vision.Get(), "CreateRkTavoPoints"));
    Call(overlay.Get(), "DrawConnectedPoints", {Variant(points.Get()), 99L});
    // The transparent colour draws nothing; highlighting blends.
    Put(overlay.Get(), "DefaultColor", Variant(0x1000000L));
    EXPECT_EQ(Get(overlay.Get(), "DefaultColor").Long(), 0x1000000);
    Call(overlay.Get(), "DrawOval", {Variant(Shape("CreateRkTavoOval", {6, 6, 4, 4}).Get()), 1L});
    // An explicit colour wins over the transparent default. Mode 4 averages: red gives (255 + 50)
    // / 2 = 152.5, rounded to 153, while green and blue give (0 + 50) / 2 = 25.
    Call(overlay.Get(), "DrawRectangle",
         {Variant(Shape("CreateRkTavoRectangle", {8, 0, 2, 2}).Get()), 4L, Variant(0xFFL)});
    // A system colour reaches the library as the system's colour.
    Call(overlay.Get(), "DrawLine",
         {Variant(Shape("CreateRkTavoLine", {0, 9, 11, 9}).Get()), Variant(long(0x80000005))});
    Call(overlay.Get(), "Merge");
    const std::vector<double> pixels = Colours(image.Get());
    auto at = [&](int x, int y) { return pixels[static_cast<std::size_t>(y) * 12 + x]; };
    // The high bit of 0x80000005 marks a system colour and the 5 is the index of COLOR_WINDOW. The
    // expected value is asked of the system at run time, because it depends on the user's
    // settings.
    EXPECT_EQ(static_cast<unsigned long>(at(5, 9)), static_cast<unsigned long>(GetSysColor(COLOR_WINDOW)));
    EXPECT_EQ(at(1, 1), 205 * 0x010101);  // the inverted frame
    EXPECT_EQ(at(2, 2), 50 * 0x010101);
    EXPECT_EQ(at(8, 8), 50 * 0x010101);        // the transparent oval
    EXPECT_EQ(at(8, 0), 153 + 25 * 0x010100);  // half red over grey 50
}

// Probes one pixel in each quarter, 5 columns and 5 rows off the centre (10, 10). A sweep from 3
// o'clock up to 12 o'clock lights (15, 5); a clockwise one would light (15, 15) instead.
TEST_F(Overlays, AnArcRunsCounterClockwiseFromItsStartAngle) {
    ComPtr<IDispatch> image = MakeImage(0, 21, 21, std::vector<double>(441, 0));
    ComPtr<IDispatch> arc = AsObject(Call(vision.Get(), "CreateRkTavoArc"));
    Call(arc.Get(), "Initialize", {0, 0, 21, 21, 0, 90});
    // Mode 1 fills the quarter. The probe (15, 5) lies about 7 pixels from the centre while the
    // radius is about 10, so an outline alone would not reach it.
    Call(OverlayOf(image.Get()).Get(), "DrawArc", {Variant(arc.Get()), 1L, Variant(0xFFFFFFL)});
    Call(OverlayOf(image.Get()).Get(), "Merge");
    const std::vector<double> pixels = Colours(image.Get());
    auto at = [&](int x, int y) { return pixels[static_cast<std::size_t>(y) * 21 + x]; };
    EXPECT_EQ(at(15, 5), 0xFFFFFF);  // the upper right quarter, on screen
    EXPECT_EQ(at(5, 5), 0);
    EXPECT_EQ(at(15, 15), 0);
    EXPECT_EQ(at(5, 15), 0);
}

TEST_F(Overlays, RegionsAreOutlinedInTheColourGiven) {
    ComPtr<IDispatch> image = Grey();
    ComPtr<IDispatch> regions = AsObject(Call(vision.Get(), "CreateRkTavoRegions"));
    // The rectangle spans columns 2 to 7 and rows 2 to 6, so (7, 6) is its last corner and (8, 6)
    // is just outside.
    Call(regions.Get(), "AddRectangle", {Variant(Shape("CreateRkTavoRectangle", {2, 2, 6, 5}).Get())});
    Call(OverlayOf(image.Get()).Get(), "DrawRegions", {Variant(regions.Get()), Variant(0x00FF00L)});
    Call(OverlayOf(image.Get()).Get(), "Merge");
    const std::vector<double> pixels = Colours(image.Get());
    auto at = [&](int x, int y) { return pixels[static_cast<std::size_t>(y) * 12 + x]; };
    EXPECT_EQ(at(2, 2), 0x00FF00);
    EXPECT_EQ(at(7, 6), 0x00FF00);
    EXPECT_EQ(at(4, 4), 50 * 0x010101);  // only the outline
    EXPECT_EQ(at(8, 6), 50 * 0x010101);
}

TEST_F(Overlays, CopyToAddsAndAnOverlayOfAGoneImageRefusesToDraw) {
    ComPtr<IDispatch> source = Grey(), target = Grey(10);
    ComPtr<IDispatch> sourceOverlay = OverlayOf(source.Get());
    ComPtr<IDispatch> line = Shape("CreateRkTavoLine", {0, 0, 11, 0});
    Call(sourceOverlay.Get(), "DrawLine", {Variant(line.Get())});
    Call(sourceOverlay.Get(), "CopyTo", {Variant(OverlayOf(target.Get()).Get())});
    EXPECT_TRUE(Get(target.Get(), "HasOverlay").Bool());
    Call(OverlayOf(target.Get()).Get(), "Merge");
    EXPECT_EQ(Colours(target.Get())[5], kRed);
    Call(sourceOverlay.Get(), "Clear");
    EXPECT_FALSE(Get(source.Get(), "HasOverlay").Bool());
    // Drops the test's reference to the image while the overlay object is still held. The overlay
    // does not keep its image alive, so the next call finds it gone and has to report that.
    source = ComPtr<IDispatch>();
    const CallResult gone = Try(sourceOverlay.Get(), "DrawLine", {Variant(line.Get())});
    EXPECT_EQ(gone.scode, 0x800A0005);
    EXPECT_NE(gone.description.find("no longer exists"), std::string::npos);
}

TEST_F(Overlays, AnOverlaySurvivesTheVisionInfoFileAndFlattening) {
    TestFolder folder;
    ComPtr<IDispatch> image = Grey();
    ComPtr<IDispatch> options = AsObject(Call(vision.Get(), "CreateRkTavoTextOptions"));
    Call(OverlayOf(image.Get()).Get(), "DrawRectangle",
         {Variant(Shape("CreateRkTavoRectangle", {0, 0, 12, 10}).Get()), 0L});
    Call(OverlayOf(image.Get()).Get(), "DrawText",
         {Variant(Shape("CreateRkTavoPoint", {1, 1}).Get()), Variant(options.Get()), "A"});
    const std::string path = folder / "info.png";
    // Written before any Merge, as merging would leave no overlay to store. The result is asserted
    // because the reads below need the file.
    ASSERT_EQ(Call(vision.Get(), "WriteImageAndVisionInfo", {Variant(image.Get()), path.c_str()}).Long(), 0);
    ComPtr<IDispatch> plain = NewImage(), full = NewImage();
    Call(vision.Get(), "ReadImage", {Variant(plain.Get()), path.c_str()});
    Call(vision.Get(), "ReadImageAndVisionInfo", {Variant(full.Get()), path.c_str()});
    EXPECT_FALSE(Get(plain.Get(), "HasOverlay").Bool());
    EXPECT_TRUE(Get(full.Get(), "HasOverlay").Bool());
    ComPtr<IDispatch> flattenOptions = AsObject(Call(vision.Get(), "CreateRkTavoFlattenOptions"));
    Variant data;
    Call(vision.Get(), "FlattenImage", {Variant(full.Get()), Variant(flattenOptions.Get()), Variant::ByRef(&data)});
    ComPtr<IDispatch> restored = NewImage();
    Call(vision.Get(), "UnflattenImage", {Variant(restored.Get()), data});
    EXPECT_TRUE(Get(restored.Get(), "HasOverlay").Bool());
    Call(OverlayOf(restored.Get()).Get(), "Merge");
    // The original is merged only now, after it has been written. Comparing whole images also
    // covers the text, whose exact pixels depend on the font and so cannot be listed here.
    Call(OverlayOf(image.Get()).Get(), "Merge");
    EXPECT_EQ(Colours(restored.Get()), Colours(image.Get()));
    EXPECT_EQ(Colours(restored.Get())[0], kRed);
}

TEST_F(Overlays, DrawingBurnsShapesIntoGreyImagesOnly) {
    ComPtr<IDispatch> image = Grey(), dest = NewImage();
    // With exceptions off, a failed call comes back as a negative result, which is what the check
    // on the colour image reads. They are switched on again before the next check, which looks for
    // a raised error.
    Put(vision.Get(), "ExceptionOnError", Variant(false));
    ComPtr<IDispatch> colour = MakeImage(4, 2, 2, {1, 2, 3, 4});
    EXPECT_LT(Call(vision.Get(), "DrawLine", {Variant(colour.Get()), Variant(dest.Get()), 0L, 0L, 1L, 1L, 0L}).Long(),
              0);
    Put(vision.Get(), "ExceptionOnError", Variant(true));
    // Mode 4, which the overlay's DrawRectangle accepts for highlighting, is refused when drawing
    // straight into pixels.
    EXPECT_EQ(Try(vision.Get(), "DrawRect", {Variant(image.Get()), Variant(dest.Get()), 0L, 0L, 2L, 2L, 4L}).scode,
              0x800A017C);
    // Rounded half away from zero: (1.5, 2.5) to (10.4, -0.5) is (2, 3) to (10, -1).
    ComPtr<IDispatch> line = Shape("CreateRkTavoLine", {1.5, 2.5, 10.4, -0.5});
    // The end point (10, -1) lies one row above the image, yet the call succeeds and draws the
    // part that is inside.
    ASSERT_EQ(
        Call(vision.Get(), "DrawLine2", {Variant(image.Get()), Variant(dest.Get()), Variant(line.Get()), 1L, 200.0})
            .Long(),
        0);
    std::vector<double> pixels = Elements(Call(dest.Get(), "ImageToArray"));
    // Index 3 * 12 + 2 is (2, 3), where the line starts. Rounding halves to the even number would
    // start it at (2, 2) and leave this pixel at 50.
    EXPECT_EQ(pixels[3 * 12 + 2], 200);
    EXPECT_EQ(pixels[3 * 12 + 1], 50);
    EXPECT_EQ(Elements(Call(image.Get(), "ImageToArray")), std::vector<double>(120, 50));  // the source kept
    // A painted rectangle covers Width x Height pixels from Left and Top, value 0 by default.
    ASSERT_EQ(Call(vision.Get(), "DrawRect", {Variant(image.Get()), Variant(dest.Get()), 2L, 1L, 3L, 2L, 1L}).Long(),
              0);
    pixels = Elements(Call(dest.Get(), "ImageToArray"));
    // Checking the whole image also shows that the destination is rebuilt from the source: (2, 3)
    // held 200 after the line and must read 50 now.
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 12; ++x) {
            const bool inside = x >= 2 && x < 5 && y >= 1 && y < 3;
            EXPECT_EQ(pixels[y * 12 + x], inside ? 0 : 50) << x << "," << y;
        }
    // An inverted oval, in place.
    ComPtr<IDispatch> oval = Shape("CreateRkTavoOval", {0, 0, 12, 10});
    // Source and destination are the same image, so this comes last: the steps above need the
    // source unchanged.
    ASSERT_EQ(
        Call(vision.Get(), "DrawOval2", {Variant(image.Get()), Variant(image.Get()), Variant(oval.Get()), 3L}).Long(),
        0);
    pixels = Elements(Call(image.Get(), "ImageToArray"));
    // Mode 3 inverts the whole inside, so the middle (6, 5) becomes 255 - 50 = 205, while the
    // corner (0, 0) lies outside the oval.
    EXPECT_EQ(pixels[5 * 12 + 6], 205);
    EXPECT_EQ(pixels[0], 50);
}

TEST_F(Overlays, TextIsDrawnWithItsStylesAndMeasured) {
    ComPtr<IDispatch> image = MakeImage(0, 80, 30, std::vector<double>(2400, 0)), dest = NewImage();
    Variant width(0L);
    ASSERT_EQ(
        Call(vision.Get(), "DrawText",
             {Variant(image.Get()), Variant(dest.Get()), 2L, 2L, 0L, "", 16L, 15L, 0L, "Hi", Variant::ByRef(&width)})
            .Long(),
        0);
    EXPECT_GT(width.Long(), 5);
    const std::vector<double> pixels = Elements(Call(dest.Get(), "ImageToArray"));
    double lit = 0;
    for (double v : pixels) lit += v == 255;
    EXPECT_GT(lit, 20);
    // Style 16 is one past the sum of the four style bits, 1 + 2 + 4 + 8 = 15, which was accepted
    // above.
    EXPECT_EQ(
        Try(vision.Get(), "DrawText",
            {Variant(image.Get()), Variant(dest.Get()), 2L, 2L, 0L, "", 16L, 16L, 0L, "Hi", Variant::ByRef(&width)})
            .scode,
        0x800A017C);
    // Each fill mode leaves the values it names on a picture of 100.
    ComPtr<IDispatch> middle = MakeImage(0, 80, 30, std::vector<double>(2400, 100));
    // On a background of 100 the outcomes are four different numbers: 255 white, 0 black, 100
    // untouched and 255 - 100 = 155 inverted. A black background would not do, as its inverse is
    // also 255.
    const struct {
        long mode;
        std::vector<double> present, absent;
    } fills[] = {{0, {255, 100}, {0, 155}},
                 {1, {0, 100}, {255, 155}},
                 {2, {155, 100}, {0, 255}},
                 {3, {0, 255, 100}, {155}},
                 {4, {0, 255, 100}, {155}}};
    for (const auto& fill : fills) {
        ASSERT_EQ(Call(vision.Get(), "DrawText",
                       {Variant(middle.Get()), Variant(dest.Get()), 2L, 2L, fill.mode, "Arial", 16L, 0L, 0L, "Hi",
                        Variant::ByRef(&width)})
                      .Long(),
                  0);
        const std::vector<double> drawn = Elements(Call(dest.Get(), "ImageToArray"));
        for (double v : fill.present) EXPECT_NE(std::count(drawn.begin(), drawn.end(), v), 0) << fill.mode << " " << v;
        for (double v : fill.absent) EXPECT_EQ(std::count(drawn.begin(), drawn.end(), v), 0) << fill.mode << " " << v;
    }
    ComPtr<IDispatch> options = AsObject(Call(vision.Get(), "CreateRkTavoTextOptions"));
    ComPtr<IDispatch> origin = Shape("CreateRkTavoPoint", {40, 10});
    // Two separate results that start at 0: a call that did not write its width would be caught,
    // because both must be equal and the first must exceed 0.
    Variant normal(0L), inverted(0L);
    ASSERT_EQ(Call(vision.Get(), "DrawText2",
                   {Variant(image.Get()), Variant(dest.Get()), Variant(origin.Get()), Variant(options.Get()), "Text",
                    Variant::ByRef(&normal)})
                  .Long(),
              0);
    ASSERT_EQ(Call(vision.Get(), "DrawText2",
                   {Variant(image.Get()), Variant(dest.Get()), Variant(origin.Get()), Variant(options.Get()), "Text",
                    Variant::ByRef(&inverted), true})
                  .Long(),
              0);
    EXPECT_EQ(normal.Long(), inverted.Long());
    EXPECT_GT(normal.Long(), 0);
}

// A picture of a bitmap width x height of one colour (blue, green, red in memory), or of an icon
// whose left half its mask makes transparent.
ComPtr<IDispatch> BitmapPicture(int width, int height, uint32_t bgr) {
    BITMAPINFO info{};
    // The negative height makes row 0 the top row. At 32 bits a pixel the rows need no padding, so
    // the fill can run through the memory as one block.
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    // The value 0x112233 lies in memory as 33 22 11, that is blue, green, red, and so comes back
    // later as the OLE colour 0x332211.
    for (int i = 0; i < width * height; ++i) static_cast<uint32_t*>(bits)[i] = bgr;
    PICTDESC description{sizeof description, PICTYPE_BITMAP};
    description.bmp.hbitmap = bitmap;
    ComPtr<IDispatch> picture;
    // TRUE hands the bitmap over to the picture, which deletes it on its own release; deleting it
    // here as well would free it twice.
    OleCreatePictureIndirect(&description, IID_IPictureDisp, TRUE, reinterpret_cast<void**>(picture.Put()));
    return picture;
}

ComPtr<IDispatch> HalfTransparentIcon(int size) {
    // Mask rows are padded to 16 bits; a set bit is transparent.
    const int rowBytes = (size + 15) / 16 * 2;
    // Starts as zero bits, which are opaque; the loop sets only the left half. For size 20 a row
    // takes (20 + 15) / 16 * 2 = 4 bytes, and its ten set bits make it FF C0 00 00.
    std::vector<uint8_t> mask(static_cast<std::size_t>(rowBytes) * size, 0);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size / 2; ++x) mask[y * rowBytes + x / 8] |= 0x80 >> (x % 8);
    // Red throughout, with the top byte left at zero, so the transparency comes from the mask and
    // not from alpha.
    std::vector<uint32_t> colour(static_cast<std::size_t>(size) * size, 0x00FF0000);
    ICONINFO info{TRUE, 0, 0, CreateBitmap(size, size, 1, 1, mask.data()),
                  CreateBitmap(size, size, 1, 32, colour.data())};
    HICON icon = CreateIconIndirect(&info);
    // CreateIconIndirect copies both bitmaps, so they still belong to this function and are
    // deleted here. The icon itself passes to the picture.
    DeleteObject(info.hbmMask);
    DeleteObject(info.hbmColor);
    PICTDESC description{sizeof description, PICTYPE_ICON};
    description.icon.hicon = icon;
    ComPtr<IDispatch> picture;
    OleCreatePictureIndirect(&description, IID_IPictureDisp, TRUE, reinterpret_cast<void**>(picture.Put()));
    return picture;
}

// An enhanced metafile that fills the left half of its frame in red.
ComPtr<IDispatch> HalfRedMetafile() {
    HDC screen = GetDC(nullptr);
    const RECT frame{0, 0, 1000, 1000};  // 10 mm square
    HDC dc = CreateEnhMetaFileA(screen, nullptr, &frame, nullptr);
    ReleaseDC(nullptr, screen);
    // Converts the frame from hundredths of a millimetre to pixels of the reference device. With
    // 1920 pixels over 480 mm this is 1920 * 1000 / (480 * 100) = 40, so the red half would be 20
    // pixels wide.
    const int width = GetDeviceCaps(dc, HORZRES) * 1000 / (GetDeviceCaps(dc, HORZSIZE) * 100);
    const int height = GetDeviceCaps(dc, VERTRES) * 1000 / (GetDeviceCaps(dc, VERTSIZE) * 100);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    const RECT left{0, 0, width / 2, height};
    FillRect(dc, &left, red);
    DeleteObject(red);
    PICTDESC description{sizeof description, PICTYPE_ENHMETAFILE};
    description.emf.hemf = CloseEnhMetaFile(dc);
    ComPtr<IDispatch> picture;
    OleCreatePictureIndirect(&description, IID_IPictureDisp, TRUE, reinterpret_cast<void**>(picture.Put()));
    return picture;
}

TEST_F(Overlays, AMetafileIsPlayedIntoItsRectangleAndWhatItLeavesShowsThrough) {
    ComPtr<IDispatch> image = MakeImage(0, 30, 20, std::vector<double>(600, 50));
    // The target spans columns 4 to 23 and rows 2 to 11, whatever size the metafile was recorded
    // at. Its red half ends at column 13, and the probes keep clear of that scaled edge.
    Call(OverlayOf(image.Get()).Get(), "DrawPicture",
         {Variant(HalfRedMetafile().Get()), Variant(Shape("CreateRkTavoPoint", {4, 2}).Get()), 20L, 10L});
    Call(OverlayOf(image.Get()).Get(), "Merge");
    const std::vector<double> pixels = Colours(image.Get());
    auto at = [&](int x, int y) { return pixels[static_cast<std::size_t>(y) * 30 + x]; };
    EXPECT_EQ(at(4, 2), kRed);  // the same top left corner as a bitmap's
    EXPECT_EQ(at(12, 11), kRed);
    EXPECT_EQ(at(3, 2), 50 * 0x010101);
    EXPECT_EQ(at(4, 1), 50 * 0x010101);
    EXPECT_EQ(at(20, 5), 50 * 0x010101);  // the half it does not draw
    EXPECT_EQ(at(4, 13), 50 * 0x010101);
}

TEST_F(Overlays, PicturesAreDrawnAtTheirOriginAndIconsKeepTheirTransparentPixels) {
    ComPtr<IDispatch> image = MakeImage(0, 48, 48, std::vector<double>(48 * 48, 50));
    ComPtr<IDispatch> overlay = OverlayOf(image.Get());
    ComPtr<IDispatch> bitmap = BitmapPicture(4, 3, 0x112233);
    Call(overlay.Get(), "DrawPicture",
         {Variant(bitmap.Get()), Variant(Shape("CreateRkTavoPoint", {2, 1}).Get()), 4L, 3L});
    EXPECT_EQ(Try(overlay.Get(), "DrawPicture",
                  {Variant(bitmap.Get()), Variant(Shape("CreateRkTavoPoint", {0, 0}).Get()), 0L})
                  .scode,
              0x800A0005);
    // An icon of 20 pixels (its mask rows padded), drawn at its size and at twice it.
    ComPtr<IDispatch> icon = HalfTransparentIcon(20);
    Call(overlay.Get(), "DrawPicture",
         {Variant(icon.Get()), Variant(Shape("CreateRkTavoPoint", {0, 8}).Get()), 20L, 20L});
    // Laid over the small icon: columns 0 to 39 and rows 8 to 47, with columns 0 to 19
    // transparent. The small one has its opaque half in columns 10 to 19, so the order of the two
    // calls matters for what is seen there.
    Call(overlay.Get(), "DrawPicture",
         {Variant(icon.Get()), Variant(Shape("CreateRkTavoPoint", {0, 8}).Get()), 40L, 40L});
    Call(overlay.Get(), "Merge");
    const std::vector<double> pixels = Colours(image.Get());
    auto at = [&](int x, int y) { return pixels[static_cast<std::size_t>(y) * 48 + x]; };
    EXPECT_EQ(at(2, 1), 0x332211);
    EXPECT_EQ(at(5, 3), 0x332211);
    EXPECT_EQ(at(6, 1), 50 * 0x010101);
    EXPECT_EQ(at(3, 20), 50 * 0x010101);  // transparent at both sizes
    EXPECT_EQ(at(15, 40), 50 * 0x010101);
    EXPECT_EQ(at(25, 40), kRed);  // the opaque half of the large icon
    EXPECT_EQ(at(15, 12), kRed);  // the small icon's opaque half shows through the large one's transparent half
}

}  // namespace

TEST_F(Overlays, AnOvalCoversTheRectangleItIsGivenAsARectangleDoes) {
    // The box of the pixels that differ from the background, and whether they lie alike about its centre.
    struct Box {
        // Start values that the first differing pixel replaces. If none differs, right stays below
        // left and the edge checks fail, even though symmetric remains true.
        int left = 1000, top = 1000, right = -1, bottom = -1;
        bool symmetric = true;
    };
    auto boxOf = [](const std::vector<double>& pixels, int width, int height, double background) {
        Box box;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (pixels[y * width + x] != background) {
                    box.left = std::min(box.left, x), box.right = std::max(box.right, x);
                    box.top = std::min(box.top, y), box.bottom = std::max(box.bottom, y);
                }
        // The second pass needs the finished box, because each pixel is compared with its mirror
        // image about the box's centre. In a box from 5 to 34, column 6 is paired with 5 + 34 - 6
        // = 33.
        for (int y = box.top; y <= box.bottom; ++y)
            for (int x = box.left; x <= box.right; ++x) {
                const bool on = pixels[y * width + x] != background;
                box.symmetric = box.symmetric && on == (pixels[y * width + box.left + box.right - x] != background) &&
                                on == (pixels[(box.top + box.bottom - y) * width + x] != background);
            }
        return box;
    };
    for (const long mode : {0L, 1L}) {
        // An even size, an odd one and an oval only 2 rows high, where both rows must still be
        // reached. They fit the 40 x 30 image from (5, 5): the widest ends at column 5 + 30 - 1 =
        // 34.
        for (const auto& [width, height] : {std::pair{30L, 20L}, std::pair{29L, 19L}, std::pair{30L, 2L}}) {
            const std::string what =
                std::to_string(mode) + ": " + std::to_string(width) + " x " + std::to_string(height);
            ComPtr<IDispatch> image = MakeImage(0, 40, 30, std::vector<double>(1200, 0));
            ASSERT_EQ(Call(vision.Get(), "DrawOval",
                           {Variant(image.Get()), Variant(image.Get()), 5L, 5L, width, height, short(mode), 255.0f})
                          .Long(),
                      0);
            Box box = boxOf(Elements(Call(image.Get(), "ImageToArray")), 40, 30, 0);
            EXPECT_EQ(box.left, 5) << what;
            EXPECT_EQ(box.right, 5 + width - 1) << what;
            EXPECT_EQ(box.top, 5) << what;
            EXPECT_EQ(box.bottom, 5 + height - 1) << what;
            EXPECT_TRUE(box.symmetric) << what;
            // An overlay's oval, merged, covers the same pixels.
            ComPtr<IDispatch> canvas = MakeImage(0, 40, 30, std::vector<double>(1200, 0));
            // A canvas of its own keeps the first oval out of the measurement. The black
            // background stays 0 when the merge turns grey into packed colour, so boxOf works on
            // both.
            Call(OverlayOf(canvas.Get()).Get(), "DrawOval",
                 {Variant(Shape("CreateRkTavoOval", {5, 5, width, height}).Get()), mode, Variant(kRed)});
            Call(OverlayOf(canvas.Get()).Get(), "Merge");
            box = boxOf(Colours(canvas.Get()), 40, 30, 0);
            EXPECT_EQ(box.left, 5) << what << " overlay";
            EXPECT_EQ(box.right, 5 + width - 1) << what << " overlay";
            EXPECT_EQ(box.top, 5) << what << " overlay";
            EXPECT_EQ(box.bottom, 5 + height - 1) << what << " overlay";
            EXPECT_TRUE(box.symmetric) << what << " overlay";
        }
    }
}
