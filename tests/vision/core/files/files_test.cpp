// Image files, their option and information objects, the palette, flattening, the clipboard, AVI
// sessions and the image dialog, through COM as clients use them.
#include "tests/vision/core/files/files_folder.h"
#include "tests/vision/core/vision_fixture.h"

using namespace test;
using namespace vision_test;

namespace {

// Drives the vision object through late-bound calls and checks what comes back in files, variants
// and error codes. The usual path is a round trip: Picture supplies a known image, one call writes
// it to the folder or the clipboard, another reads it into a second image, and Pixels compares the
// two. Call serves where a result is expected, Try and TryPut where the outcome of the call itself
// is examined. ExceptionOnError on the vision object decides whether a failure is raised or
// returned, so tests switch it before they check returned codes.
class Files : public VisionTest {
  protected:
    // Googletest builds a new fixture object for each test, so files do not carry over from one
    // test to the next. As a member it outlives the locals of a test body, whose COM objects can
    // let go of their files before the folder is emptied.
    TestFolder folder;
    // A U8 picture of 6 x 4 whose pixels are 10 times their index.
    ComPtr<IDispatch> Picture() {
        std::vector<double> values;
        // The last value is 10 * 23 = 230, so all 24 fit into eight bits.
        for (int i = 0; i < 24; ++i) values.push_back(10 * i);
        return MakeImage(0, 6, 4, values);
    }
    std::vector<double> Pixels(IDispatch* image) { return Elements(Call(image, "ImageToArray")); }
    // Entries that are not given keep the palette's initial values, so three colours leave a grey
    // ramp from index 3 on.
    ComPtr<IDispatch> Palette(std::vector<long> entries) {
        ComPtr<IDispatch> palette = AsObject(Call(vision.Get(), "CreateRkTavoPalette"));
        std::vector<double> values(entries.begin(), entries.end());
        Put(palette.Get(), "Entries", Array1D(VT_I4, values));
        return palette;
    }
};

// Each row creates a new object, reads the initial value, then puts the accepted values before the
// refused ones. Photometric, for example, starts at 1, takes 0 and 1, and must still read 1 after
// 2 and -1 were refused.
TEST_F(Files, OptionObjectsStartAtTheirDefaultsAndCheckWhatIsPut) {
    struct Check {
        const char* create;
        const char* property;
        double initial;
        std::vector<double> accepted;
        std::vector<double> refused;
        // Compared with the scode of a failed put. Rows with an empty refused list give 0, which
        // is not looked at.
        SCODE refusal;
    };
    const SCODE kEnum = 0x800A017C, kPositive = 0x800A0005;
    const Check checks[] = {
        {"CreateRkTavoTIFFFileOptions", "RowsPerStrip", 0, {0, 17}, {-1}, kPositive},
        {"CreateRkTavoTIFFFileOptions", "Photometric", 1, {0, 1}, {2, -1}, kEnum},
        {"CreateRkTavoTIFFFileOptions", "CompressionMethod", 0, {3}, {4}, kEnum},
        {"CreateRkTavoPNGFileOptions", "CompressionSpeed", 750, {0, 5000}, {-1}, kEnum},
        {"CreateRkTavoJPEGFileOptions", "Quality", 750, {2000}, {-1}, kEnum},
        {"CreateRkTavoJPEG2000FileAdvancedOptions", "WaveletMode", 0, {1}, {2}, kEnum},
        {"CreateRkTavoJPEG2000FileAdvancedOptions", "MaximumWaveletTransformLevel", 5, {0, 9}, {}, 0},
        {"CreateRkTavoFileInformation", "ImageType", 0, {7}, {8}, kEnum},
        {"CreateRkTavoFileInformation", "Format", 0, {0, 6}, {7}, kEnum},
        {"CreateRkTavoFlattenOptions", "Type", 1, {0}, {2, -1}, kEnum},
        {"CreateRkTavoFlattenOptions", "Compression", 0, {2}, {3}, kEnum},
        {"CreateRkTavoFlattenOptions", "CompressionQuality", 750, {-5, 5000}, {}, 0},
    };
    for (const Check& c : checks) {
        SCOPED_TRACE(std::string(c.create) + "." + c.property);
        ComPtr<IDispatch> options = AsObject(Call(vision.Get(), c.create));
        EXPECT_EQ(Get(options.Get(), c.property).Double(), c.initial);
        for (double value : c.accepted) {
            Put(options.Get(), c.property, Variant(value));
            EXPECT_EQ(Get(options.Get(), c.property).Double(), value);
        }
        // Taken after the accepted puts, so it is the last of them: RowsPerStrip holds 17 here,
        // and a refused -1 must leave 17, not the initial 0.
        const double kept = Get(options.Get(), c.property).Double();
        for (double value : c.refused) {
            EXPECT_EQ(TryPut(options.Get(), c.property, Variant(value)).scode, c.refusal);
            EXPECT_EQ(Get(options.Get(), c.property).Double(), kept);
        }
    }
    ComPtr<IDispatch> png = AsObject(Call(vision.Get(), "CreateRkTavoPNGFileOptions"));
    EXPECT_FALSE(Get(png.Get(), "UseBitDepth").Bool());
    ComPtr<IDispatch> j2k = AsObject(Call(vision.Get(), "CreateRkTavoJPEG2000FileAdvancedOptions"));
    EXPECT_TRUE(Get(j2k.Get(), "UseMultiComponentTransform").Bool());
    EXPECT_EQ(Get(j2k.Get(), "QuantizationStepSize").Double(), 0.0);
    // A number other than zero becomes VARIANT_TRUE in a Boolean property, so 5 reads back as -1.
    Put(j2k.Get(), "UseMultiComponentTransform", Variant(5L));
    EXPECT_EQ(Get(j2k.Get(), "UseMultiComponentTransform").Long(), -1);
    // The default value of an options object is its named property.
    ComPtr<IDispatch> jpeg = AsObject(Call(vision.Get(), "CreateRkTavoJPEGFileOptions"));
    Put(jpeg.Get(), "Quality", Variant(90L));
    EXPECT_EQ(Get(jpeg.Get(), "_Quality").Long(), 90);
}

TEST_F(Files, EveryPublicFormatAndOurOwnComeBackThroughTheModule) {
    ComPtr<IDispatch> picture = Picture();
    const struct {
        long format;
        const char* name;
        bool lossy;
    } formats[] = {{1, "a.rkif", false}, {2, "a.tif", false}, {3, "a.bmp", false},
                   {4, "a.jpg", true},   {5, "a.png", false}, {6, "a.jp2", false}};
    for (const auto& f : formats) {
        SCOPED_TRACE(f.name);
        const std::string path = folder / f.name;
        ASSERT_EQ(Call(vision.Get(), "WriteImage", {Variant(picture.Get()), path.c_str(), f.format}).Long(), 0);
        // The target starts as another image type than the picture, so Type 0 afterwards shows
        // that the read set it.
        ComPtr<IDispatch> read = NewImage(2);
        ASSERT_EQ(Call(vision.Get(), "ReadImage", {Variant(read.Get()), path.c_str()}).Long(), 0);
        EXPECT_EQ(Get(read.Get(), "Type").Long(), 0);
        // JPEG may alter pixel values, so for it only type, format and size are checked.
        if (!f.lossy) {
            EXPECT_EQ(Pixels(read.Get()), Pixels(picture.Get()));
        }
        ComPtr<IDispatch> info = AsObject(Call(vision.Get(), "CreateRkTavoFileInformation"));
        ASSERT_EQ(Call(vision.Get(), "GetFileInformation", {path.c_str(), Variant(info.Get())}).Long(), 0);
        EXPECT_EQ(Get(info.Get(), "Format").Long(), f.format);
        EXPECT_EQ(Get(info.Get(), "Width").Long(), 6);
        EXPECT_EQ(Get(info.Get(), "Height").Long(), 4);
        // GetFileInfo gives its results through references, so these locals must live until they
        // are compared below. Bits and height are passed because the call takes them, but they are
        // not compared.
        Variant format(0L), bits(0L), width(0L), height(0L);
        ASSERT_EQ(Call(vision.Get(), "GetFileInfo",
                       {path.c_str(), Variant::ByRef(&format), Variant::ByRef(&bits), Variant::ByRef(&width),
                        Variant::ByRef(&height)})
                      .Long(),
                  0);
        EXPECT_EQ(format.Long(), f.format);
        EXPECT_EQ(width.Long(), 6);
    }
    // Unknown is written as BMP.
    ASSERT_EQ(Call(vision.Get(), "WriteImage", {Variant(picture.Get()), (folder / "u").c_str(), 0L}).Long(), 0);
    // The name u has no extension, so the format 3 reported here cannot have been taken from the
    // name.
    ComPtr<IDispatch> info = AsObject(Call(vision.Get(), "CreateRkTavoFileInformation"));
    Call(vision.Get(), "GetFileInformation", {(folder / "u").c_str(), Variant(info.Get())});
    EXPECT_EQ(Get(info.Get(), "Format").Long(), 3);
}

// Covers both ways a failure can reach the caller: first raised, with a description, then returned
// as a negative number once ExceptionOnError is off.
TEST_F(Files, FailuresAreRaisedOrReturnedAndLeaveTheInformationAlone) {
    ComPtr<IDispatch> info = AsObject(Call(vision.Get(), "CreateRkTavoFileInformation"));
    // A value other than the initial 0, so an information object that the failed call had reset
    // would show.
    Put(info.Get(), "Format", Variant(4L));
    const std::string missing = folder / "missing.png";
    const CallResult raised = Try(vision.Get(), "GetFileInformation", {missing.c_str(), Variant(info.Get())});
    EXPECT_EQ(raised.hr, DISP_E_EXCEPTION);
    EXPECT_NE(raised.description.find("File not found"), std::string::npos) << raised.description;
    EXPECT_EQ(Get(info.Get(), "Format").Long(), 4);
    Put(vision.Get(), "ExceptionOnError", Variant(false));
    // The temporary image lives until the end of the full expression, so the raw pointer taken
    // from it stays valid during the call.
    EXPECT_EQ(Call(vision.Get(), "ReadImage", {Variant(NewImage().Get()), missing.c_str()}).Long(), -31022);
    // A failed read with a colour table gives a table of one 0, not what the library did not write.
    Variant table(7L);
    EXPECT_EQ(Call(vision.Get(), "ReadFile", {Variant(NewImage().Get()), missing.c_str(), Variant::ByRef(&table), true})
                  .Long(),
              -31022);
    EXPECT_EQ(Elements(table), std::vector<double>{0});
    // An image type a format cannot hold.
    ComPtr<IDispatch> complex = NewImage(3);
    EXPECT_LT(Call(vision.Get(), "WriteImage", {Variant(complex.Get()), (folder / "c.png").c_str(), 5L}).Long(), 0);
    // Back on, because the two checks below read the scode of a raised error.
    Put(vision.Get(), "ExceptionOnError", Variant(true));
    // 65538 is 65536 + 2, so its low 16 bits are the valid format 2. A check made after narrowing
    // to 16 bits would let it through.
    EXPECT_EQ(Try(vision.Get(), "WriteImage", {Variant(complex.Get()), (folder / "c").c_str(), 65538L}).scode,
              0x800A017C);
    // An empty Variant stands where the information object belongs. The argument is what gets
    // refused, although the file is missing too.
    EXPECT_EQ(Try(vision.Get(), "GetFileInformation", {missing.c_str(), Variant()}).scode, 0x800A0005);
}

// WriteFile and ReadFile pass colours as an array, WriteImage and ReadImage as a palette object.
// The two differ in the entries that are not given: black in the first, the grey ramp in the
// second.
TEST_F(Files, ColourTablesTravelAsOleColoursAndAsPalettes) {
    ComPtr<IDispatch> picture = Picture();
    // WriteFile: three entries given, the rest black; 0x00102030 is red 0x30, green 0x20, blue 0x10.
    const std::string path = folder / "table.bmp";
    ASSERT_EQ(Call(vision.Get(), "WriteFile",
                   {Variant(picture.Get()), path.c_str(), 3L /* BMP */, Array1D(VT_I4, {0x00102030, 0xFF, 0x80000005})})
                  .Long(),
              0);
    Variant table(7L);
    ASSERT_EQ(
        Call(vision.Get(), "ReadFile", {Variant(NewImage().Get()), path.c_str(), Variant::ByRef(&table), true}).Long(),
        0);
    const std::vector<double> entries = Elements(table);
    // An ASSERT, because the indexing below needs the entries to be there.
    ASSERT_EQ(entries.size(), 256u);
    EXPECT_EQ(entries[0], 0x00102030);
    EXPECT_EQ(entries[1], 0xFF);
    // The high bit of 0x80000005 marks an OLE system colour and the low byte is its index, 5,
    // which is COLOR_WINDOW. The user can change that colour, so the expected value is asked from
    // the system and not fixed here.
    EXPECT_EQ(static_cast<unsigned long>(entries[2]), static_cast<unsigned long>(GetSysColor(COLOR_WINDOW)));
    EXPECT_EQ(entries[3], 0);
    // Without LoadColorTable the table is not touched; a file without one gives one 0.
    Variant untouched(7L);
    // The last argument is left out here. The 7 is a mark that would be lost if the call wrote to
    // the table.
    Call(vision.Get(), "ReadFile", {Variant(NewImage().Get()), path.c_str(), Variant::ByRef(&untouched)});
    EXPECT_EQ(untouched.Long(), 7);
    ASSERT_EQ(Call(vision.Get(), "WriteImage", {Variant(picture.Get()), (folder / "g.png").c_str(), 5L}).Long(), 0);
    Call(vision.Get(), "ReadFile",
         {Variant(NewImage().Get()), (folder / "g.png").c_str(), Variant::ByRef(&table), true});
    // The table still held the 256 entries of the BMP, so a single 0 shows that this read replaced
    // it.
    EXPECT_EQ(Elements(table), std::vector<double>{0});
    // A palette written with the image comes back into a palette, which becomes user-defined.
    ComPtr<IDispatch> written = Palette({0xFF, 0xFF00, 0xFF0000});
    ASSERT_EQ(Call(vision.Get(), "WriteImage",
                   {Variant(picture.Get()), (folder / "p.tif").c_str(), 2L, Variant(written.Get())})
                  .Long(),
              0);
    ComPtr<IDispatch> read = AsObject(Call(vision.Get(), "CreateRkTavoPalette"));
    // A new palette reports 2048. The 65536 below is the user-defined type it takes on when
    // entries are read into it.
    EXPECT_EQ(Get(read.Get(), "Type").Long(), 2048);
    ASSERT_EQ(
        Call(vision.Get(), "ReadImage", {Variant(NewImage().Get()), (folder / "p.tif").c_str(), Variant(read.Get())})
            .Long(),
        0);
    EXPECT_EQ(Get(read.Get(), "Type").Long(), 65536);
    const std::vector<double> colours = Elements(Get(read.Get(), "Entries"));
    EXPECT_EQ(colours[0], 0xFF);
    EXPECT_EQ(colours[1], 0xFF00);
    EXPECT_EQ(colours[2], 0xFF0000);
    // Index 200 was not given: 200 * 0x010101 is 0xC8C8C8, the same grey in all three bytes.
    EXPECT_EQ(colours[200], 200 * 0x010101);
}

// File sizes show that an option took effect, and reading the lossless files back shows that the
// pixels did not change with it.
TEST_F(Files, FormatWritersTakeAnOptionsObjectOrOnePlainValue) {
    std::vector<double> flat(64 * 64, 0);
    // Integer division gives runs of 700 equal pixels: i = 699 is 0, i = 700 is 20, and the last
    // pixel, with 4095 / 700 = 5, is 100. Such runs compress well, which the size checks below
    // rely on.
    for (std::size_t i = 0; i < flat.size(); ++i) flat[i] = (i / 700) * 20;
    ComPtr<IDispatch> image = MakeImage(0, 64, 64, flat);
    // A file that cannot be opened counts as size 0 and would pass a less-than check, so the
    // writes are asserted before sizes are compared.
    auto size = [&](const char* name) { return TestFolder::Bytes(folder / name).size(); };
    ASSERT_EQ(Call(vision.Get(), "WriteBMPFile", {Variant(image.Get()), (folder / "plain.bmp").c_str()}).Long(), 0);
    ASSERT_EQ(Call(vision.Get(), "WriteBMPFile", {Variant(image.Get()), (folder / "rle.bmp").c_str(), true}).Long(), 0);
    EXPECT_LT(size("rle.bmp"), size("plain.bmp") / 2);
    ASSERT_EQ(Call(vision.Get(), "WriteTIFFFile", {Variant(image.Get()), (folder / "n.tif").c_str()}).Long(), 0);
    ASSERT_EQ(Call(vision.Get(), "WriteTIFFFile", {Variant(image.Get()), (folder / "z.tif").c_str(), 3L}).Long(), 0);
    // Multiplying the smaller side avoids the rounding of an integer division: the compressed file
    // must be under a quarter of the other.
    EXPECT_LT(size("z.tif") * 4, size("n.tif"));
    EXPECT_EQ(Try(vision.Get(), "WriteTIFFFile", {Variant(image.Get()), (folder / "x.tif").c_str(), 4L}).scode,
              0x800A017C);
    ComPtr<IDispatch> read = NewImage();
    Call(vision.Get(), "ReadImage", {Variant(read.Get()), (folder / "z.tif").c_str()});
    EXPECT_EQ(Pixels(read.Get()), flat);
    // The TIFF options object is read as it stands: JPEG strips are written, but not of white-is-zero
    // pixels, which the library refuses.
    ComPtr<IDispatch> tiff = AsObject(Call(vision.Get(), "CreateRkTavoTIFFFileOptions"));
    Put(tiff.Get(), "CompressionMethod", Variant(1L));
    ASSERT_EQ(
        Call(vision.Get(), "WriteTIFFFile", {Variant(image.Get()), (folder / "j.tif").c_str(), Variant(tiff.Get())})
            .Long(),
        0);
    // The object still has CompressionMethod 1 from above, so only one setting changes and the
    // refusal is due to the combination.
    Put(tiff.Get(), "Photometric", Variant(0L));
    EXPECT_EQ(
        Try(vision.Get(), "WriteTIFFFile", {Variant(image.Get()), (folder / "j.tif").c_str(), Variant(tiff.Get())}).hr,
        DISP_E_EXCEPTION);
    EXPECT_EQ(Try(vision.Get(), "WriteJPEGFile", {Variant(image.Get()), (folder / "q.jpg").c_str(), -1L}).scode,
              0x800A017C);
    ComPtr<IDispatch> jpeg = AsObject(Call(vision.Get(), "CreateRkTavoJPEGFileOptions"));
    Put(jpeg.Get(), "Quality", Variant(100L));
    ASSERT_EQ(
        Call(vision.Get(), "WriteJPEGFile", {Variant(image.Get()), (folder / "q1.jpg").c_str(), Variant(jpeg.Get())})
            .Long(),
        0);
    ASSERT_EQ(Call(vision.Get(), "WriteJPEGFile", {Variant(image.Get()), (folder / "q9.jpg").c_str(), 950L}).Long(), 0);
    // Quality 100 must give a smaller file than 950. One came from an object and the other from a
    // plain value, so the check also compares the two ways of passing it.
    EXPECT_LT(size("q1.jpg"), size("q9.jpg"));
    // The wrong options object.
    EXPECT_EQ(Try(vision.Get(), "WritePNGFile", {Variant(image.Get()), (folder / "w.png").c_str(), Variant(jpeg.Get())})
                  .scode,
              0x800A0005);
    // JPEG2000: lossless by default; a plain value in place of the advanced options is a type mismatch.
    ASSERT_EQ(Call(vision.Get(), "WriteJPEG2000File", {Variant(image.Get()), (folder / "l.jp2").c_str()}).Long(), 0);
    Call(vision.Get(), "ReadImage", {Variant(read.Get()), (folder / "l.jp2").c_str()});
    EXPECT_EQ(Pixels(read.Get()), flat);
    // Compared through hr and not scode: the mismatch is the result of the dispatch call itself,
    // where a raised error would give DISP_E_EXCEPTION.
    EXPECT_EQ(
        Try(vision.Get(), "WriteJPEG2000File", {Variant(image.Get()), (folder / "m.jp2").c_str(), false, 10.0, 3L}).hr,
        DISP_E_TYPEMISMATCH);
}

TEST_F(Files, FlatteningKeepsTheImageAndRefusesWhatIsNoByteArray) {
    ComPtr<IDispatch> picture = Picture();
    ComPtr<IDispatch> options = AsObject(Call(vision.Get(), "CreateRkTavoFlattenOptions"));
    for (long compression : {0L, 2L}) {
        Put(options.Get(), "Compression", Variant(compression));
        Variant data;
        ASSERT_EQ(
            Call(vision.Get(), "FlattenImage", {Variant(picture.Get()), Variant(options.Get()), Variant::ByRef(&data)})
                .Long(),
            0);
        EXPECT_EQ(data.Get()->vt, VT_ARRAY | VT_UI1);
        // It starts as type 7, so Type 0 afterwards must have come from the flattened data.
        ComPtr<IDispatch> back = NewImage(7);
        ASSERT_EQ(Call(vision.Get(), "UnflattenImage", {Variant(back.Get()), data}).Long(), 0);
        EXPECT_EQ(Get(back.Get(), "Type").Long(), 0);
        EXPECT_EQ(Pixels(back.Get()), Pixels(picture.Get()));
    }
    // Off from here on, so that refusals arrive as the returned number.
    Put(vision.Get(), "ExceptionOnError", Variant(false));
    ComPtr<IDispatch> target = NewImage();
    // Each value misses a one-dimensional byte array in its own way: element type, number of
    // dimensions, no value at all, a plain number. The 2 x 2 array has the right element type, so
    // it tests the shape alone.
    for (const Variant& wrong : {Array1D(VT_I4, {1, 2}), Array2D(VT_UI1, 2, 2, {1, 2, 3, 4}), Variant(), Variant(5L)})
        EXPECT_EQ(Call(vision.Get(), "UnflattenImage", {Variant(target.Get()), wrong}).Long(), -30003);
    // Bytes that are no flattened image are refused by the library.
    EXPECT_LT(Call(vision.Get(), "UnflattenImage", {Variant(target.Get()), Array1D(VT_UI1, {1, 2, 3})}).Long(), 0);
}

// The clipboard is shared with other programs, so the test replaces what was on it and needs
// nobody else to write to it between a write and the read that follows.
TEST_F(Files, TheClipboardCarriesImagesAndTheirPalettes) {
    ComPtr<IDispatch> picture = Picture();
    ASSERT_EQ(
        Call(vision.Get(), "WriteImageToClipboard", {Variant(picture.Get()), Variant(Palette({0xFF, 0x00FF00}).Get())})
            .Long(),
        0);
    ComPtr<IDispatch> read = NewImage();
    ComPtr<IDispatch> palette = AsObject(Call(vision.Get(), "CreateRkTavoPalette"));
    // Starts as false so that true can only come from the call; none, further down, starts as true
    // for the same reason.
    Variant has(false);
    ASSERT_EQ(Call(vision.Get(), "ReadImageFromClipboard",
                   {Variant(read.Get()), Variant::ByRef(&has), Variant(palette.Get())})
                  .Long(),
              0);
    EXPECT_TRUE(has.Bool());
    EXPECT_EQ(Pixels(read.Get()), Pixels(picture.Get()));
    EXPECT_EQ(Get(palette.Get(), "Type").Long(), 65536);
    EXPECT_EQ(Elements(Get(palette.Get(), "Entries"))[1], 0x00FF00);
    // The older forms: OLE colours in, the library's order out (blue in the low byte).
    ASSERT_EQ(
        Call(vision.Get(), "ImageToClipboard", {Variant(picture.Get()), Array1D(VT_I4, {0x0000FF, 0x102030})}).Long(),
        0);
    Variant table, clip(false);
    ASSERT_EQ(
        Call(vision.Get(), "ClipboardToImage", {Variant(read.Get()), Variant::ByRef(&table), Variant::ByRef(&clip)})
            .Long(),
        0);
    EXPECT_TRUE(clip.Bool());
    const std::vector<double> entries = Elements(table);
    ASSERT_EQ(entries.size(), 256u);
    EXPECT_EQ(entries[0], 0xFF0000);
    // 0x102030 went in with blue 0x10, green 0x20 and red 0x30. With blue in the low byte that is
    // 0x302010; green stays in the middle.
    EXPECT_EQ(entries[1], 0x302010);
    EXPECT_EQ(entries[2], 0);
    // An empty clipboard: no image, a failure, and still a table of 256 entries.
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    // The clipboard has to be closed again before the module can open it.
    CloseClipboard();
    Put(vision.Get(), "ExceptionOnError", Variant(false));
    Variant empty, none(true);
    EXPECT_EQ(
        Call(vision.Get(), "ClipboardToImage", {Variant(read.Get()), Variant::ByRef(&empty), Variant::ByRef(&none)})
            .Long(),
        0);
    EXPECT_FALSE(none.Bool());
    EXPECT_EQ(Elements(empty).size(), 256u);
}

// One session object first writes and then reads. The order matters: Open is refused while the
// session is open, and Close finishes the file before its bytes are read and it is opened again.
TEST_F(Files, AnAviKeepsItsFramesAndTheirData) {
    const std::string path = folder / "movie.avi";
    ComPtr<IDispatch> session = AsObject(Call(vision.Get(), "CreateRkTavoAVISession"));
    Call(session.Get(), "Create", {path.c_str(), Variant(-5L)});
    EXPECT_EQ(Get(session.Get(), "FramesPerSecond").Long(), 0);
    EXPECT_EQ(Get(session.Get(), "MaxDataSize").Long(), 10000);
    EXPECT_EQ(Try(session.Get(), "Open", {path.c_str()}).scode, 0x800A7ADE);  // already open
    // The empty text in the middle checks that a frame without text neither repeats the one before
    // it nor shifts the one after it.
    const char* texts[] = {"abc", "", "third"};
    for (int frame = 0; frame < 3; ++frame) {
        // All 24 pixels of a frame share one value, 0, 40 or 80, so a frame read from the wrong
        // position is recognised.
        std::vector<double> values(24, frame * 40);
        ComPtr<IDispatch> data = AsObject(Call(vision.Get(), "CreateRkTavoData"));
        Put(data.Get(), "Text", texts[frame]);
        // Both numbers have exact 32-bit float forms, so they can be compared for equality after
        // the round trip.
        if (frame == 2) Put(data.Get(), "Numeric", Array1D(VT_R4, {1.5, -2}));
        Call(session.Get(), "WriteFrame", {Variant(MakeImage(0, 6, 4, values).Get()), Variant(data.Get())});
    }
    Call(session.Get(), "Close");
    ASSERT_FALSE(TestFolder::Bytes(path).empty());
    Call(session.Get(), "Open", {path.c_str()});
    EXPECT_EQ(Get(session.Get(), "NumFrames").Long(), 3);
    EXPECT_EQ(Get(session.Get(), "Width").Long(), 6);
    EXPECT_TRUE(Get(session.Get(), "HasData").Bool());
    EXPECT_EQ(Get(session.Get(), "FilterName").Text(), "Uncompressed");
    for (int frame = 0; frame < 3; ++frame) {
        ComPtr<IDispatch> image = NewImage();
        ComPtr<IDispatch> data = AsObject(Call(vision.Get(), "CreateRkTavoData"));
        // ReadFrame counts from 1 while the loop counts from 0, so texts[0] belongs to frame 1.
        Call(session.Get(), "ReadFrame", {Variant(image.Get()), Variant(long{frame + 1}), Variant(data.Get())});
        EXPECT_EQ(Pixels(image.Get()), std::vector<double>(24, frame * 40));
        EXPECT_EQ(Get(data.Get(), "Text").Text(), texts[frame]);
        if (frame == 2) {
            EXPECT_EQ(Elements(Get(data.Get(), "Numeric")), (std::vector<double>{1.5, -2}));
        }
    }
    // Three frames were written, so 4 is the first number past the end.
    EXPECT_EQ(Try(session.Get(), "ReadFrame", {Variant(NewImage().Get()), Variant(4L)}).hr, DISP_E_EXCEPTION);
    Variant filters;
    Call(session.Get(), "GetFilterNames", {Variant::ByRef(&filters)});
    EXPECT_EQ(filters.Get()->vt, VT_ARRAY | VT_BSTR);
    EXPECT_EQ(filters.Get()->parray->rgsabound[0].cElements, 2u);
    Call(session.Get(), "Close");
    EXPECT_EQ(Try(session.Get(), "Close").hr, DISP_E_EXCEPTION);
    // A damaged file is refused, and a session left open is closed when the object goes.
    std::vector<unsigned char> cut = TestFolder::Bytes(path);
    // The first third keeps the start of a real AVI, so the refusal has to come from what is
    // absent further on and not from an unknown beginning.
    cut.resize(cut.size() / 3);
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // Open reads the file.
    std::ofstream(folder / "cut.avi", std::ios::binary).write(reinterpret_cast<const char*>(cut.data()), cut.size());
    ComPtr<IDispatch> other = AsObject(Call(vision.Get(), "CreateRkTavoAVISession"));
    EXPECT_EQ(Try(other.Get(), "Open", {(folder / "cut.avi").c_str()}).hr, DISP_E_EXCEPTION);
    // The same object now opens the whole file, which shows that the refused Open left the session
    // closed and usable.
    Call(other.Get(), "Open", {path.c_str()});
    // A file being written is finished when its session goes.
    {
        // The block ends the writer's life without a Close. Releasing its last reference has to
        // complete the file that the reader opens next.
        ComPtr<IDispatch> writer = AsObject(Call(vision.Get(), "CreateRkTavoAVISession"));
        Call(writer.Get(), "Create", {(folder / "left.avi").c_str()});
        Call(writer.Get(), "WriteFrame", {Variant(Picture().Get())});
    }
    ComPtr<IDispatch> reader = AsObject(Call(vision.Get(), "CreateRkTavoAVISession"));
    Call(reader.Get(), "Open", {(folder / "left.avi").c_str()});
    EXPECT_EQ(Get(reader.Get(), "NumFrames").Long(), 1);
    Call(reader.Get(), "Close");
}

TEST_F(Files, TheDialogKeepsItsSettingsAndThePaletteItsColours) {
    ComPtr<IDispatch> dialog = AsObject(Call(vision.Get(), "CreateRkTavoImageDialog"));
    EXPECT_EQ(Get(dialog.Get(), "Filter").Text(), "All files (*.*)|*.*||");
    EXPECT_EQ(Get(dialog.Get(), "FilterIndex").Long(), 1);
    EXPECT_FALSE(Get(dialog.Get(), "CancelError").Bool());
    EXPECT_EQ(Get(dialog.Get(), "FileName").Text(), "");
    Put(dialog.Get(), "CancelError", Variant(5L));
    EXPECT_TRUE(Get(dialog.Get(), "CancelError").Bool());
    // Longer than MAX_PATH, which is 260, so a title cut to a buffer of that size would show.
    const std::string title(300, 't');
    Put(dialog.Get(), "DialogTitle", title.c_str());
    EXPECT_EQ(Get(dialog.Get(), "DialogTitle").Text(), title);

    ComPtr<IDispatch> palette = AsObject(Call(vision.Get(), "CreateRkTavoPalette"));
    Variant red, green, blue;
    Call(palette.Get(), "GetPalette", {Variant::ByRef(&red), Variant::ByRef(&green), Variant::ByRef(&blue)});
    // In a new palette each colour of an entry equals its index, which gives the grey ramp.
    EXPECT_EQ(Elements(red)[77], 77);
    EXPECT_EQ(Elements(blue)[255], 255);
    // Only ten reds are given; green and blue keep the ramp. Entry 3 becomes red 9, green 3, blue
    // 3, which is 9 + 768 + 196608 = 197385, and entry 100, past the ten, stays grey.
    Call(palette.Get(), "SetPalette", {Array1D(VT_UI1, {9, 9, 9, 9, 9, 9, 9, 9, 9, 9})});
    EXPECT_EQ(Get(palette.Get(), "Type").Long(), 65536);
    const std::vector<double> entries = Elements(Get(palette.Get(), "Entries"));
    EXPECT_EQ(entries[3], 9 + 3 * 256 + 3 * 65536);
    EXPECT_EQ(entries[100], 100 * 0x010101);
    Put(palette.Get(), "Entries", Array1D(VT_I4, {0xFF}));
    EXPECT_EQ(Elements(Get(palette.Get(), "Entries"))[0], 0xFF);
    // After SetPalette this entry had red 9. It is plain grey again, so putting Entries starts
    // from the ramp and not from the colours held before.
    EXPECT_EQ(Elements(Get(palette.Get(), "Entries"))[1], 0x010101);
    // The types seen here are single bits. 0 has none, 6144 has two, and 1024 and 131072 lie just
    // outside the range from 2048 to 65536.
    for (long wrong : {0L, 2048L + 4096L, 1024L, 131072L})
        EXPECT_EQ(TryPut(palette.Get(), "Type", Variant(wrong)).scode, 0x800A017C);
    Put(palette.Get(), "Type", Variant(16384L));
    EXPECT_EQ(Get(palette.Get(), "_Type").Long(), 16384);
    ComPtr<IDispatch> copy = AsObject(Call(vision.Get(), "CreateRkTavoPalette"));
    // A new palette reports 2048, so 16384 in the copy can only come from this call.
    Call(palette.Get(), "CopyTo", {Variant(copy.Get())});
    EXPECT_EQ(Get(copy.Get(), "Type").Long(), 16384);
}

// The system's dialog, cancelled from another thread as a user would.
TEST_F(Files, ACancelledDialogRaisesOnlyWhenAskedAndLeavesTheFileNameClean) {
    ComPtr<IDispatch> dialog = AsObject(Call(vision.Get(), "CreateRkTavoImageDialog"));
    // The thread finds the window by exactly this title, so the two strings must stay equal.
    Put(dialog.Get(), "DialogTitle", "Pick a picture for the test");
    Put(dialog.Get(), "Filter", "Pictures|*.png;*.bmp");
    // Appending an empty name gives the folder itself, with its trailing backslash.
    Put(dialog.Get(), "InitDir", (folder / "").c_str());
    // Closes the dialog from a second thread, because ShowOpen does not return while the dialog is
    // up. The constructor starts the thread and the destructor waits for it, so the object's scope
    // must enclose the call.
    struct Canceller {
        HANDLE thread;
        static DWORD WINAPI Run(void*) {
            // 400 tries, 25 ms apart, give the dialog about 10 seconds to appear. That is less
            // than the 15 seconds the destructor waits, so the thread can end on its own even if
            // no window is found.
            for (int attempt = 0; attempt < 400; ++attempt) {
                if (HWND window = FindWindowA(nullptr, "Pick a picture for the test")) {
                    // WM_COMMAND with IDCANCEL is what the Cancel button sends. It is posted, so
                    // the thread does not wait for the dialog to handle it.
                    PostMessageA(window, WM_COMMAND, IDCANCEL, 0);
                    return 0;
                }
                Sleep(25);
            }
            return 1;
        }
        Canceller() : thread(CreateThread(nullptr, 0, Run, nullptr, 0, nullptr)) {}
        ~Canceller() {
            WaitForSingleObject(thread, 15000);
            CloseHandle(thread);
        }
    };
    // Both passes use the same dialog object, so the second also shows that a cancelled call
    // leaves it usable.
    for (bool cancelError : {false, true}) {
        Put(dialog.Get(), "CancelError", Variant(cancelError));
        // Made before ShowOpen blocks and destroyed at the end of the pass, so the old thread is
        // waited for before the next dialog appears under the same title.
        Canceller canceller;
        const CallResult result = Try(dialog.Get(), "ShowOpen");
        if (cancelError) {
            EXPECT_EQ(result.scode, static_cast<SCODE>(0x800A7FF3));
            EXPECT_NE(result.description.find("Cancel was selected."), std::string::npos) << result.description;
        } else {
            EXPECT_EQ(result.hr, S_OK);
        }
        // The length is checked, so null characters left over from a path buffer would count too,
        // which a C string comparison would miss.
        EXPECT_EQ(Get(dialog.Get(), "FileName").Text().size(), 0u);
        EXPECT_EQ(Get(dialog.Get(), "Filter").Text(), "Pictures|*.png;*.bmp");
    }
}

}  // namespace
