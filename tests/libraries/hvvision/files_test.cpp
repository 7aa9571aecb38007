// Image files, flattening and the vision-information sections, against pictures whose pixels the test
// knows: every image type a format holds comes back as it was written (JPEG close to it), options take
// effect or are refused, and damaged or missing files give error codes.
#include <windows.h>

#include <vfw.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "tests/libraries/hvvision/library_fixture.h"

namespace {

// Gives each test a folder of its own under the system's temporary path and removes it afterwards.
// Tests name their files through Path and need no clean-up of their own.
class Files : public LibraryTest {
  protected:
    void SetUp() override {
        LibraryTest::SetUp();
        char folder[MAX_PATH];
        GetTempPathA(MAX_PATH, folder);
        // GetTempPathA returns a path that ends in a backslash. The process id keeps test
        // processes that run at the same time out of each other's files.
        folder_ = std::string(folder) + "rktavo_files_" + std::to_string(GetCurrentProcessId()) + "\\";
        CreateDirectoryA(folder_.c_str(), nullptr);
    }
    void TearDown() override {
        WIN32_FIND_DATAA found;
        // RemoveDirectoryA fails on a folder that is not empty, so the files go first. The search
        // also returns "." and "..", on which DeleteFileA simply fails. Subfolders are not
        // handled, so tests should put files directly into the folder.
        HANDLE search = FindFirstFileA((folder_ + "*").c_str(), &found);
        if (search != INVALID_HANDLE_VALUE) {
            // A do loop, because FindFirstFileA has already delivered the first entry.
            do DeleteFileA((folder_ + found.cFileName).c_str());
            while (FindNextFileA(search, &found));
            FindClose(search);
        }
        RemoveDirectoryA(folder_.c_str());
        LibraryTest::TearDown();
    }
    std::string Path(const std::string& name) const { return folder_ + name; }
    std::string folder_;
};

// Bytes per pixel by type code: 1 for type 0, 2 for types 1 and 7, 8 for types 3 and 6, and 4 for
// the rest. PixelsOf sizes its copy with it, so it must match the library's own layout.
int BytesOf(int32_t type) { return type == 0 ? 1 : type == 1 || type == 7 ? 2 : type == 3 || type == 6 ? 8 : 4; }

// A picture of the type with a pattern that uses each byte of the pixels (colour types keep their
// fourth byte or word 0, as files do not store it).
// A smooth picture stands for the photographs that lossy formats are made for.
void MakePicture(TavoImage* image, int32_t type, int32_t width, int32_t height, bool smooth = false) {
    // An ASSERT returns only from the function it stands in, and that function must be void. That
    // is why the image is a parameter here and not the result.
    const int bytes = BytesOf(type);
    std::vector<uint8_t> pixels(static_cast<std::size_t>(width) * height * bytes);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        const std::size_t p = i / bytes, x = p % width, y = p / width, c = i % bytes;
        // The plain pattern at byte 100 is 3700 + 14 = 3714, stored as 130. Without the i / 7 term
        // it would repeat every 256 bytes. The smooth one grows gently with x and y: pixel (10,
        // 5), byte 2 is 30 + 20 + 40 = 90.
        pixels[i] = static_cast<uint8_t>(smooth ? (x * 3 + y * 4 + c * 20) & 0xFF : (i * 37 + i / 7) & 0xFF);
    }
    for (std::size_t p = 0; p < pixels.size() / bytes; ++p) {
        uint8_t* px = pixels.data() + p * bytes;
        if (type == kTavoImageRGB32 || type == kTavoImageHSL32) px[3] = 0;
        if (type == kTavoImageRGBU64) px[6] = px[7] = 0;
        // Float types get real numbers instead of the byte pattern, which could form NaNs. The
        // values start at -3.5 and rise by 0.25 a pixel, so negatives, fractions and zero (at p =
        // 14) all occur.
        if (type == kTavoImageSGL) {
            const float v = static_cast<float>(p) * 0.25f - 3.5f;
            std::memcpy(px, &v, 4);
        }
        if (type == kTavoImageComplex) {
            const float v[2] = {static_cast<float>(p) - 1.5f, 2.0f * p};
            std::memcpy(px, v, 8);
        }
    }
    ASSERT_EQ(tavoArrayToImage(image, pixels.data(), width, height), 1);
}

std::vector<uint8_t> PixelsOf(const TavoImage* image) {
    int32_t columns = 0, rows = 0, type = 0;
    tavoGetImageType(image, &type);
    // The rectangle is larger than any image used here. The call reports the columns and rows it
    // really copied, and the size of the result follows from those.
    void* block = tavoImageToArray(image, tavoMakeRect(0, 0, 0x7FFFFFFF, 0x7FFFFFFF), &columns, &rows);
    // A failed copy gives an empty list, which MeanDifference treats as completely different.
    if (!block) return {};
    std::vector<uint8_t> pixels(
        static_cast<uint8_t*>(block),
        static_cast<uint8_t*>(block) + static_cast<std::size_t>(columns) * rows * BytesOf(type));
    tavoPrivFreeObject(block);
    return pixels;
}

double MeanDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    // Lists of different length or without content give 1e9, so that a comparison with a limit
    // fails instead of dividing by zero.
    if (a.size() != b.size() || a.empty()) return 1e9;
    double sum = 0;
    // The mean runs over bytes, not pixels. In RGB32 the fourth byte counts too: when it is 0 on
    // both sides, errors of 4 in the three colours give a mean of 3. The casts to int keep the
    // subtraction signed.
    for (std::size_t i = 0; i < a.size(); ++i) sum += std::abs(int(a[i]) - int(b[i]));
    return sum / a.size();
}

// Reads a whole file; one that cannot be opened gives an empty list.
std::vector<uint8_t> FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}
// Replaces the whole file. The temporary stream closes at the end of the statement, so a reader
// called next finds all the bytes.
void PutBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// One row of the round-trip test. The lossy flag decides both which picture is written and how
// closely it must come back.
struct FormatCase {
    int32_t format;
    const char* name;
    std::vector<int32_t> types;  // what the format holds
    bool lossy;
};
// A type that is not listed is expected to be refused, so support for a new type in a writer has
// to be entered here as well. The damage test takes its formats from this table too.
const FormatCase kFormats[] = {
    {kTavoFileBMP, "bmp", {kTavoImageU8, kTavoImageRGB32}, false},
    {kTavoFileRKIF, "rkif", {0, 1, 2, 3, 4, 5, 6, 7}, false},
    {kTavoFileTIFF,
     "tif",
     {kTavoImageU8, kTavoImageI16, kTavoImageU16, kTavoImageSGL, kTavoImageRGB32, kTavoImageRGBU64},
     false},
    {kTavoFileJPEG, "jpg", {kTavoImageU8, kTavoImageRGB32}, true},
    {kTavoFilePNG, "png", {kTavoImageU8, kTavoImageU16, kTavoImageRGB32, kTavoImageRGBU64}, false},
    {kTavoFileJPEG2000, "jp2", {kTavoImageU8, kTavoImageI16, kTavoImageU16, kTavoImageRGB32, kTavoImageRGBU64}, false},
};

TEST_F(Files, EveryTypeAFormatHoldsComesBackAndOthersAreRefused) {
    for (const FormatCase& format : kFormats) {
        for (int32_t type = 0; type < 8; ++type) {
            SCOPED_TRACE(std::string(format.name) + " type " + std::to_string(type));
            ScopedImage written(type), read(kTavoImageU8);
            // The odd size exercises row padding: a BMP row of 37 grey bytes is stored in 40, and
            // one of 111 colour bytes in 112.
            MakePicture(written, type, 37, 23, format.lossy);
            const std::string path = Path(std::string("picture.") + format.name);
            const bool holds = std::find(format.types.begin(), format.types.end(), type) != format.types.end();
            const int32_t result = tavoPrivWriteImage(written, path.c_str(), format.format, nullptr);
            // A refusal must come with this exact code. There is nothing to read back, so the loop
            // goes on to the next type.
            if (!holds) {
                EXPECT_EQ(result, 0);
                EXPECT_EQ(TakeError(), kTavoErrorFileTypeNotSupported);
                continue;
            }
            // The streamed TakeError runs only when the assertion fails, so it does not disturb
            // the error state of a good run.
            ASSERT_EQ(result, 1) << std::hex << TakeError();
            ASSERT_EQ(tavoPrivReadImage(read, path.c_str(), nullptr, nullptr), 1) << std::hex << TakeError();
            int32_t readType = -1, width = 0, height = 0;
            tavoGetImageType(read, &readType);
            tavoGetImageSize(read, &width, &height);
            // The image began as U8, so the reader has to have set the type as well as the size
            // and pixels.
            EXPECT_EQ(readType, type);
            EXPECT_EQ(width, 37);
            EXPECT_EQ(height, 23);
            if (format.lossy) {
                EXPECT_LT(MeanDifference(PixelsOf(read), PixelsOf(written)), 25.0);
            } else {
                EXPECT_EQ(PixelsOf(read), PixelsOf(written));
            }
            int32_t infoWidth = 0, infoHeight = 0, infoFormat = -1, bits = 0, infoType = -1;
            // The information call has to agree with what the full read gave, for each pair of
            // format and type.
            ASSERT_EQ(tavoPrivGetFileInformation(path.c_str(), &infoWidth, &infoHeight, &infoFormat, &bits, &infoType),
                      1);
            EXPECT_EQ(infoFormat, format.format);
            EXPECT_EQ(infoWidth, 37);
            EXPECT_EQ(infoHeight, 23);
            EXPECT_EQ(infoType, type);
        }
    }
}

TEST_F(Files, TheFormatIsToldByContentNotByName) {
    ScopedImage image(kTavoImageU8), read(kTavoImageU8);
    MakePicture(image, kTavoImageU8, 8, 8);
    // Name and content disagree on purpose: the writer is told PNG while the extension says bmp.
    const std::string path = Path("really_a_png.bmp");
    ASSERT_EQ(tavoPrivWriteImage(image, path.c_str(), kTavoFilePNG, nullptr), 1);
    int32_t format = -1;
    // Outputs the caller does not want may be null.
    ASSERT_EQ(tavoPrivGetFileInformation(path.c_str(), nullptr, nullptr, &format, nullptr, nullptr), 1);
    EXPECT_EQ(format, kTavoFilePNG);
    ASSERT_EQ(tavoReadFile(read, path.c_str(), nullptr, nullptr), 1);
    EXPECT_EQ(PixelsOf(read), PixelsOf(image));
}

TEST_F(Files, ColourTablesAreWrittenAndReadWhereTheFormatHasThem) {
    LibraryArray palette;
    // Red rises, green falls and blue rises at half speed, so exchanged channels or entries change
    // the table. Entry 10 is 10, 245, 5, which the four-byte form is checked against below.
    std::vector<uint8_t> rgb(768);
    for (int i = 0; i < 256; ++i) {
        rgb[3 * i] = static_cast<uint8_t>(i);
        rgb[3 * i + 1] = static_cast<uint8_t>(255 - i);
        rgb[3 * i + 2] = static_cast<uint8_t>(i / 2);
    }
    // The palette is an array of 256 elements of 3 bytes. The data pointer is fetched only after
    // the resize, which gives the array its storage.
    tavoPrivHandleResize(&palette.handle, 3, 256);
    void* data = nullptr;
    tavoPrivHandleGetData(&palette.handle, &data);
    std::memcpy(data, rgb.data(), 768);
    for (int32_t format : {kTavoFileBMP, kTavoFilePNG, kTavoFileTIFF}) {
        SCOPED_TRACE(format);
        ScopedImage image(kTavoImageU8), read(kTavoImageU8);
        MakePicture(image, kTavoImageU8, 9, 5);
        const std::string path = Path("palette");
        ASSERT_EQ(tavoPrivWriteImage(image, path.c_str(), format, &palette.handle), 1) << std::hex << TakeError();
        std::vector<uint8_t> table(768, 0);
        // Starts at -1, a value no table has, so a call that leaves the count alone is noticed.
        int32_t count = -1;
        ASSERT_EQ(tavoPrivReadImage(read, path.c_str(), table.data(), &count), 1);
        EXPECT_EQ(count, 256);
        EXPECT_EQ(table, rgb);
        EXPECT_EQ(PixelsOf(read), PixelsOf(image));
        // The four-byte form: blue, green, red, fourth.
        std::vector<TavoRGBValue> library(256);
        // This reader fills four bytes an entry, while tavoPrivReadImage above fills three. The
        // two buffers are not interchangeable.
        ASSERT_EQ(tavoReadFile(read, path.c_str(), library.data(), &count), 1);
        EXPECT_EQ(library[10].red, 10);
        EXPECT_EQ(library[10].green, 245);
        EXPECT_EQ(library[10].blue, 5);
    }
    // A grey PNG has no table: the count is 0.
    ScopedImage image(kTavoImageU8), read(kTavoImageU8);
    MakePicture(image, kTavoImageU8, 4, 4);
    ASSERT_EQ(tavoPrivWriteImage(image, Path("grey.png").c_str(), kTavoFilePNG, nullptr), 1);
    int32_t count = -1;
    std::vector<uint8_t> table(768);
    ASSERT_EQ(tavoPrivReadImage(read, Path("grey.png").c_str(), table.data(), &count), 1);
    EXPECT_EQ(count, 0);
    // A table that is not 256 entries is refused.
    LibraryArray wrong;
    tavoPrivHandleResize(&wrong.handle, 3, 17);
    // Only the number of entries is wrong here: the image and format are the ones just written
    // successfully.
    EXPECT_EQ(tavoPrivWriteImage(image, Path("wrong.png").c_str(), kTavoFilePNG, &wrong.handle), 0);
    EXPECT_EQ(TakeError(), kTavoErrorPaletteSize);
}

TEST_F(Files, EachWriterOptionTakesEffectOrIsRefused) {
    ScopedImage flat(kTavoImageU8), read(kTavoImageU8);
    std::vector<uint8_t> pixels(64 * 64);
    // Bands of equal grey: 512 bytes are 8 rows of 64, so the picture has eight bands, from 0 to
    // 210 in steps of 30. Byte 1000 lies in the second band and is 30. Long runs like these
    // compress well.
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i / 512 * 30);
    ASSERT_EQ(tavoArrayToImage(flat, pixels.data(), 64, 64), 1);
    // BMP: run-length encoding is smaller and reads back the same.
    ASSERT_EQ(tavoPrivWriteBMPFile(flat, Path("plain.bmp").c_str(), 0, nullptr), 1);
    ASSERT_EQ(tavoPrivWriteBMPFile(flat, Path("rle.bmp").c_str(), 1, nullptr), 1);
    const std::size_t header = 14 + 40 + 1024;  // file and bitmap headers, colour table
    // The headers and the table are subtracted so that only pixel data is compared. The plain file
    // holds 64 * 64 = 4096 bytes, so the encoded rows must take fewer than 1024.
    EXPECT_LT((FileBytes(Path("rle.bmp")).size() - header) * 4, FileBytes(Path("plain.bmp")).size() - header);
    ASSERT_EQ(tavoPrivReadImage(read, Path("rle.bmp").c_str(), nullptr, nullptr), 1);
    EXPECT_EQ(PixelsOf(read), pixels);
    // TIFF: each compression reads back the same; run length and Zip are smaller; JPEG is refused.
    std::size_t sizes[4] = {};
    // The compression code also indexes sizes. Code 1, JPEG, is left out because it does not give
    // exact pixels; it has its own loop below.
    for (int32_t compression : {0, 2, 3}) {
        // With compression 2 the strips are 7 rows high, which does not divide 64: nine full
        // strips and a last one of a single row.
        const Priv_TIFFFileOptions options{20, compression == 2 ? 7 : 0, 1, 1, compression};
        ASSERT_EQ(tavoPrivWriteTIFFFile(flat, Path("c.tif").c_str(), &options, nullptr), 1);
        sizes[compression] = FileBytes(Path("c.tif")).size();
        ASSERT_EQ(tavoPrivReadImage(read, Path("c.tif").c_str(), nullptr, nullptr), 1);
        EXPECT_EQ(PixelsOf(read), pixels) << compression;
    }
    EXPECT_LT(sizes[2], sizes[0]);
    EXPECT_LT(sizes[3], sizes[0]);
    // JPEG strips: close to the pixels, also in strips of rows rounded up to whole blocks; not for
    // 16-bit images.
    for (int32_t rows : {0, 5}) {
        const Priv_TIFFFileOptions jpegInside{20, rows, 1, 1, 1};
        // Five rows are fewer than the eight of a JPEG block, hence the rounding up. The grey
        // bands are also 8 rows high, so little is lost and the limit can be as low as 3.
        ASSERT_EQ(tavoPrivWriteTIFFFile(flat, Path("j.tif").c_str(), &jpegInside, nullptr), 1);
        ASSERT_EQ(tavoPrivReadImage(read, Path("j.tif").c_str(), nullptr, nullptr), 1);
        EXPECT_LT(MeanDifference(PixelsOf(read), pixels), 3.0) << rows;
    }
    ScopedImage sixteen(kTavoImageU16);
    MakePicture(sixteen, kTavoImageU16, 8, 8);
    const Priv_TIFFFileOptions jpegInside{20, 0, 1, 1, 1};
    // The same JPEG option that works for 8-bit grey is an error here; the writer does not fall
    // back to another compression.
    EXPECT_EQ(tavoPrivWriteTIFFFile(sixteen, Path("j16.tif").c_str(), &jpegInside, nullptr), 0);
    EXPECT_EQ(TakeError(), kTavoErrorFileOptionNotSupported);
    // TIFF white is zero: stored inverted, read back as written.
    const Priv_TIFFFileOptions white{20, 0, 0, 1, 0};
    ASSERT_EQ(tavoPrivWriteTIFFFile(flat, Path("w.tif").c_str(), &white, nullptr), 1);
    // The file holds the greys the other way round, so the reader has to turn them back for the
    // pixels to match.
    ASSERT_EQ(tavoPrivReadImage(read, Path("w.tif").c_str(), nullptr, nullptr), 1);
    EXPECT_EQ(PixelsOf(read), pixels);
    // JPEG: a lower quality makes a smaller file.
    ScopedImage busy(kTavoImageRGB32);
    MakePicture(busy, kTavoImageRGB32, 64, 64, true);
    // The same picture is written twice with only the quality changed, so the difference in size
    // comes from that setting alone.
    ASSERT_EQ(tavoPrivWriteJPEGFile(busy, Path("q9.jpg").c_str(), 900), 1);
    ASSERT_EQ(tavoPrivWriteJPEGFile(busy, Path("q1.jpg").c_str(), 100), 1);
    EXPECT_LT(FileBytes(Path("q1.jpg")).size(), FileBytes(Path("q9.jpg")).size());
    // PNG: the bit depth travels only when asked for.
    ScopedImage wide(kTavoImageU16);
    MakePicture(wide, kTavoImageU16, 8, 8);
    // The depth belongs to the image. Without the option the file does not mention it and the
    // image read back reports 0.
    ASSERT_EQ(tavoSetBitDepth(wide, 12), 1);
    for (int32_t use : {0, 1}) {
        ASSERT_EQ(tavoPrivWritePNGFile(wide, Path("d.png").c_str(), 0, use, nullptr), 1);
        ASSERT_EQ(tavoPrivReadImage(read, Path("d.png").c_str(), nullptr, nullptr), 1);
        int32_t depth = -1;
        tavoGetBitDepth(read, &depth);
        EXPECT_EQ(depth, use ? 12 : 0);
    }
    // JPEG2000: a ratio shrinks the file; a base step size is refused.
    const Priv_JPEG2000FileAdvancedOptions irreversible{1, 1, 5, 0.0f}, stepped{0, 1, 5, 0.5f};
    // Written without a ratio, as the size to compare with. The second file asks for a ratio of
    // 20, but the test demands only that it is more than three times smaller.
    ASSERT_EQ(tavoPrivWriteJPEG2000File(busy, Path("l.jp2").c_str(), 1, 0, nullptr, nullptr), 1);
    ASSERT_EQ(tavoPrivWriteJPEG2000File(busy, Path("r.jp2").c_str(), 0, 20.0f, &irreversible, nullptr), 1);
    EXPECT_LT(FileBytes(Path("r.jp2")).size() * 3, FileBytes(Path("l.jp2")).size());
    ASSERT_EQ(tavoPrivReadImage(read, Path("r.jp2").c_str(), nullptr, nullptr), 1);
    EXPECT_LT(MeanDifference(PixelsOf(read), PixelsOf(busy)), 40.0);
    // The picture and ratio are the ones accepted above; the options now carry a base step of 0.5,
    // which the writer reports as unsupported instead of ignoring.
    EXPECT_EQ(tavoPrivWriteJPEG2000File(busy, Path("s.jp2").c_str(), 0, 20.0f, &stepped, nullptr), 0);
    EXPECT_EQ(TakeError(), kTavoErrorFileOptionNotSupported);
}

TEST_F(Files, MissingFilesAndFailedWritesSaySoAndLeaveFilesAndImagesAlone) {
    ScopedImage image(kTavoImageU8);
    MakePicture(image, kTavoImageU8, 5, 5);
    // A copy of the pixels, to show that a failed read leaves the target image as it was.
    const std::vector<uint8_t> before = PixelsOf(image);
    EXPECT_EQ(tavoPrivReadImage(image, Path("nothing.png").c_str(), nullptr, nullptr), 0);
    EXPECT_EQ(TakeError(), kTavoErrorFileNotFound);
    EXPECT_EQ(PixelsOf(image), before);
    EXPECT_EQ(tavoPrivGetFileInformation(Path("nothing.png").c_str(), nullptr, nullptr, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(TakeError(), kTavoErrorFileNotFound);
    // A file that is no picture.
    PutBytes(Path("text.png"), {'h', 'e', 'l', 'l', 'o'});
    EXPECT_EQ(tavoPrivReadImage(image, Path("text.png").c_str(), nullptr, nullptr), 0);
    EXPECT_EQ(TakeError(), kTavoErrorFileFormat);
    // A refused write leaves the existing file as it was.
    ASSERT_EQ(tavoPrivWriteImage(image, Path("kept.bmp").c_str(), kTavoFileBMP, nullptr), 1);
    const std::vector<uint8_t> kept = FileBytes(Path("kept.bmp"));
    ScopedImage complex(kTavoImageComplex);
    MakePicture(complex, kTavoImageComplex, 3, 3);
    // The path already holds a good file, so the writer must find out that BMP cannot hold this
    // type before it opens and empties that file.
    EXPECT_EQ(tavoPrivWriteImage(complex, Path("kept.bmp").c_str(), kTavoFileBMP, nullptr), 0);
    EXPECT_EQ(TakeError(), kTavoErrorFileTypeNotSupported);
    EXPECT_EQ(FileBytes(Path("kept.bmp")), kept);
    // A folder that does not exist.
    EXPECT_EQ(tavoPrivWriteImage(image, Path("no\\such\\folder.bmp").c_str(), kTavoFileBMP, nullptr), 0);
    EXPECT_EQ(TakeError(), kTavoErrorFileWrite);
    // 5 is no format code, so the parameter itself is refused, with another error than for a type
    // the format cannot hold.
    EXPECT_EQ(tavoPrivWriteImage(image, Path("x.bmp").c_str(), 5, nullptr), 0);
    EXPECT_EQ(TakeError(), kTavoErrorInvalidParameter);
}

TEST_F(Files, AbsurdSizesInAHeaderAreRefusedBeforeAnyMemoryIsTaken) {
    ScopedImage image(kTavoImageU8);
    MakePicture(image, kTavoImageU8, 4, 4);
    // Starts from a valid file and changes only the size fields, so that nothing else in it gives
    // the reader a reason to fail.
    ASSERT_EQ(tavoPrivWriteImage(image, Path("big.bmp").c_str(), kTavoFileBMP, nullptr), 1);
    std::vector<uint8_t> bmp = FileBytes(Path("big.bmp"));
    const int32_t huge = 0x7FFFFFF0;
    // Width and height follow the 14 bytes of the file header and the 4 bytes of the bitmap
    // header's own size, at offsets 18 and 22. Their product needs 62 bits, so a 32-bit size
    // calculation would overflow.
    std::memcpy(&bmp[18], &huge, 4);
    std::memcpy(&bmp[22], &huge, 4);
    PutBytes(Path("big.bmp"), bmp);
    EXPECT_EQ(tavoPrivReadImage(image, Path("big.bmp").c_str(), nullptr, nullptr), 0);
    // Any error will do for BMP; the PNG case below insists on FileTooLarge.
    EXPECT_NE(TakeError(), 0);
    ASSERT_EQ(tavoPrivWriteImage(image, Path("big.png").c_str(), kTavoFilePNG, nullptr), 1);
    std::vector<uint8_t> png = FileBytes(Path("big.png"));
    // IHDR width and height 0x40000000 with a correct checksum: the reader trusts no header.
    for (int k = 16; k < 24; ++k) png[k] = k % 4 == 0 ? 0x40 : 0;
    // The standard CRC-32 over the chunk's type and data: 4 + 13 = 17 bytes from offset 12. With a
    // stale checksum the reader could fail on that alone, and the size check would not be reached.
    uint32_t crc = 0xFFFFFFFF;
    for (int k = 12; k < 29; ++k) {
        crc ^= png[k];
        for (int b = 0; b < 8; ++b) crc = crc & 1 ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
    }
    crc ^= 0xFFFFFFFF;
    // PNG stores the checksum with its high byte first, directly after the data, at offsets 29 to
    // 32.
    for (int k = 0; k < 4; ++k) png[29 + k] = static_cast<uint8_t>(crc >> (24 - 8 * k));
    PutBytes(Path("big.png"), png);
    EXPECT_EQ(tavoPrivReadImage(image, Path("big.png").c_str(), nullptr, nullptr), 0);
    EXPECT_EQ(TakeError(), kTavoErrorFileTooLarge);
}

// One sample of each format, cut and with bytes changed at many places from a fixed seed: the readers
// succeed or fail with a code, never crash or hang.
TEST_F(Files, CutAndDamagedFilesNeverCrashTheReaders) {
    // The fixed seed makes each run damage the same bytes, so a failure can be repeated. An added
    // or removed random() call changes all the damage after it.
    std::mt19937 random(20261228);
    ScopedImage grey(kTavoImageU8), colour(kTavoImageRGB32), read(kTavoImageU8);
    MakePicture(grey, kTavoImageU8, 21, 13);
    MakePicture(colour, kTavoImageRGB32, 21, 13);
    // The custom data gives the flattened form at the end of this test an information section that
    // can be damaged too.
    tavoWriteCustomData(grey, "key", "value", 5);
    const std::string sample = Path("sample");
    // The formats, and TIFF with JPEG strips (format code -1 here).
    std::vector<int32_t> codes;
    for (const FormatCase& format : kFormats) codes.push_back(format.format);
    codes.push_back(-1);
    for (int32_t code : codes) {
        for (TavoImage* image : {grey.image, colour.image}) {
            const Priv_TIFFFileOptions jpegStrips{20, 8, 1, 1, 1};
            const int32_t written = code < 0 ? tavoPrivWriteTIFFFile(image, sample.c_str(), &jpegStrips, nullptr)
                                             : tavoPrivWriteImage(image, sample.c_str(), code, nullptr);
            if (written != 1) {
                TakeError();
                continue;
            }
            // Taken once for each format and image. The trials overwrite the sample file, so each
            // one starts again from this copy.
            const std::vector<uint8_t> original = FileBytes(sample);
            for (int trial = 0; trial < 120; ++trial) {
                std::vector<uint8_t> damaged = original;
                // Trials 0, 3, 6 and so on cut the file to a length from 0 to one byte less than
                // the whole; the others overwrite one to eight bytes. Of 120 trials, 40 cut.
                if (trial % 3 == 0) {
                    damaged.resize(random() % damaged.size());
                } else {
                    const int changes = 1 + static_cast<int>(random() % 8);
                    for (int c = 0; c < changes; ++c)
                        damaged[random() % damaged.size()] = static_cast<uint8_t>(random());
                }
                PutBytes(sample, damaged);
                // Damage can hit bytes that do not matter, so success is allowed as well.
                // TakeError clears the code after a failure, so it does not carry over into the
                // next trial.
                if (tavoPrivReadImageAndVisionInfo(read, sample.c_str(), nullptr, nullptr) == 0) TakeError();
                if (tavoPrivGetFileInformation(sample.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr) == 0)
                    TakeError();
            }
        }
    }
    // An AVI file likewise.
    const std::string movie = Path("movie.avi");
    // A result above 0 is a session number. The file is complete only after tavoCloseAVI, so its
    // bytes are read after that.
    const int32_t writer = tavoCreateAVI(movie.c_str(), nullptr, 1000, 10, 64);
    ASSERT_GT(writer, 0);
    for (int frame = 0; frame < 3; ++frame) ASSERT_EQ(tavoPrivWriteAVIFrame(grey, writer, "data", 4, 0), 1);
    ASSERT_EQ(tavoCloseAVI(writer), 1);
    const std::vector<uint8_t> avi = FileBytes(movie);
    for (int trial = 0; trial < 200; ++trial) {
        std::vector<uint8_t> damaged = avi;
        if (trial % 3 == 0) {
            damaged.resize(random() % damaged.size());
        } else {
            for (int c = 0; c < 4; ++c) damaged[random() % damaged.size()] = static_cast<uint8_t>(random());
        }
        PutBytes(movie, damaged);
        // A damaged file may still open. Once it has, its information must be available and its
        // session must close, which is why those calls are ASSERTs.
        const int32_t session = tavoOpenAVI(movie.c_str());
        if (session == 0) {
            TakeError();
            continue;
        }
        TavoAVIInfo info{};
        ASSERT_EQ(tavoGetAVIInfo(session, &info), 1);
        // A damaged header may claim a huge number of frames; at most five are read so that a
        // trial stays short. A negative count reads none.
        for (int32_t frame = 0; frame < std::min(info.numberOfFrames, 5); ++frame) {
            uint8_t data[64];
            // The size is passed by address, so it is set to the buffer's capacity again for each
            // frame.
            uint32_t size = sizeof data;
            int32_t flattened = 0;
            if (tavoPrivReadAVIFrame(read, session, frame, data, &size, &flattened) == 0) TakeError();
        }
        ASSERT_EQ(tavoCloseAVI(session), 1);
    }
    // Flattened data likewise.
    int32_t size = 0;
    auto* block = static_cast<uint8_t*>(tavoFlatten(grey, 1, 2, 750, &size));
    ASSERT_NE(block, nullptr);
    // The test keeps its own copy, so the library's block can go back at once.
    const std::vector<uint8_t> flat(block, block + size);
    tavoDispose(block);
    for (int trial = 0; trial < 300; ++trial) {
        std::vector<uint8_t> damaged = flat;
        if (trial % 3 == 0) {
            damaged.resize(random() % damaged.size());
        } else {
            damaged[random() % damaged.size()] = static_cast<uint8_t>(random());
        }
        // Unlike the file readers above, unflattening may report only this one error, whichever
        // part of the data was damaged.
        if (tavoUnflatten(read, damaged.data(), static_cast<uint32_t>(damaged.size())) == 0) {
            EXPECT_EQ(TakeError(), kTavoErrorFlattenedData);
        }
    }
}

TEST_F(Files, VisionInformationTravelsInThePrivateChunkAndInFlattenedData) {
    ScopedImage image(kTavoImageU8), read(kTavoImageU8);
    MakePicture(image, kTavoImageU8, 30, 20);
    ASSERT_EQ(tavoWriteCustomData(image, "serial", "A-17", 4), 1);
    // Colours are 0xRRGGBB in 32 bits: red is the high byte of the three.
    const uint32_t red = 0xFF0000;
    ASSERT_EQ(tavoPrivOverlayRect(image, tavoMakeRect(2, 3, 5, 7), &red, 0, nullptr), 1);
    const std::string path = Path("info.png");
    ASSERT_EQ(tavoPrivWriteImageAndVisionInfo(image, path.c_str(), nullptr), 1);
    auto kinds = [](const TavoImage* i) {
        uint32_t types = 0;
        tavoGetVisionInfoTypes(i, &types);
        return types;
    };
    // Read without the information: none of it.
    ASSERT_EQ(tavoPrivReadImage(read, path.c_str(), nullptr, nullptr), 1);
    // The plain reader must skip the information without failing, although the file contains it.
    // The next call reads the same file with it.
    EXPECT_EQ(kinds(read), 0u);
    ASSERT_EQ(tavoPrivReadImageAndVisionInfo(read, path.c_str(), nullptr, nullptr), 1);
    EXPECT_EQ(kinds(read), uint32_t{kTavoVisionInfoOverlay | kTavoVisionInfoCustomData});
    uint32_t size = 0;
    void* serial = tavoReadCustomData(read, "serial", &size);
    ASSERT_NE(serial, nullptr);
    // The string is built from the reported size, so the data does not need a terminating zero.
    EXPECT_EQ(std::string(static_cast<char*>(serial), size), "A-17");
    tavoPrivFreeObject(serial);
    EXPECT_EQ(PixelsOf(read), PixelsOf(image));
    // Flattened with each compression; only type 1 carries the information.
    for (int32_t compression : {0, 1, 2}) {
        for (int32_t type : {0, 1}) {
            int32_t bytes = 0;
            void* block = tavoFlatten(image, type, compression, 900, &bytes);
            ASSERT_NE(block, nullptr);
            // Created as a float image, so that unflattening has to set the type as well. With
            // another pixel size the comparison below could not succeed.
            ScopedImage back(kTavoImageSGL);
            ASSERT_EQ(tavoUnflatten(back, block, static_cast<uint32_t>(bytes)), 1);
            tavoDispose(block);
            EXPECT_EQ(kinds(back), type ? kinds(image) : 0u);
            // Compression 1 is JPEG, the only one of the three that may change pixels.
            if (compression == 1) {
                EXPECT_LT(MeanDifference(PixelsOf(back), PixelsOf(image)), 25.0);
            } else {
                EXPECT_EQ(PixelsOf(back), PixelsOf(image));
            }
        }
    }
    // JPEG compression is refused where JPEG cannot hold the type.
    ScopedImage wide(kTavoImageU16);
    MakePicture(wide, kTavoImageU16, 3, 3);
    int32_t bytes = 0;
    // A refusal shows as a null block, so there is nothing to dispose of here.
    EXPECT_EQ(tavoFlatten(wide, 0, 1, 750, &bytes), nullptr);
    EXPECT_EQ(TakeError(), kTavoErrorFileTypeNotSupported);
}

// The one painter, as a viewer uses it: the overlay onto its own pixels, shifted and zoomed.
TEST_F(Files, ThePainterDrawsTheOverlayWhereAViewShowsIt) {
    ScopedImage image(kTavoImageU8);
    MakePicture(image, kTavoImageU8, 20, 20);
    const uint32_t blue = 0x0000FF;
    ASSERT_EQ(tavoPrivOverlayRect(image, tavoMakeRect(4, 6, 2, 3), &blue, 1, nullptr), 1);  // x 6-8, y 4-5
    // A fill that differs from the overlay's colour in each channel, so that both painted pixels
    // and ones left alone can be told.
    std::vector<uint32_t> canvas(10 * 10, 0x00ABCDEF);
    // The view shows the image from (5, 3), two screen pixels an image pixel.
    ASSERT_EQ(tavoPrivPaintOverlay(image, canvas.data(), 10, 10, 40, 5.0, 3.0, 2.0), 1);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            // Screen position is (image - origin) * zoom. In x the rectangle covers 6 up to 9: (6
            // - 5) * 2 = 2 and (9 - 5) * 2 = 8. In y it covers 4 up to 6: (4 - 3) * 2 = 2 and (6 -
            // 3) * 2 = 6.
            const bool covered = x >= 2 && x < 8 && y >= 2 && y < 6;
            EXPECT_EQ(canvas[y * 10 + x] & 0xFFFFFF, covered ? blue : 0xABCDEFu) << x << "," << y;
        }
    // A shape as large as the library's whole-image rectangle paints every pixel it covers.
    ScopedImage whole(kTavoImageU8);
    MakePicture(whole, kTavoImageU8, 4, 4);
    for (uint32_t color : {0x00FF00u}) {
        // The oval's box runs from -0x3FFFFFFF to 0x40000000 both ways, so its centre lies near
        // the image's corner and its edge far outside the 4 x 4 pixels. The squares of such radii
        // do not fit 32 bits.
        ASSERT_EQ(tavoPrivOverlayOval(whole, tavoMakeRect(-0x3FFFFFFF, -0x3FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF), &color, 1,
                                      nullptr),
                  1);
    }
    std::vector<uint32_t> all(16, 0);
    ASSERT_EQ(tavoPrivPaintOverlay(whole, all.data(), 4, 4, 16, 0, 0, 1), 1);
    // Whole words are compared here, without the mask used above, so the top byte has to stay 0.
    EXPECT_EQ(all, std::vector<uint32_t>(16, 0x00FF00));
    // Ten pixels need 40 bytes a row, so a stride of 8 would make rows overlap.
    EXPECT_EQ(tavoPrivPaintOverlay(image, canvas.data(), 10, 10, 8, 0, 0, 1), 0);  // a stride too short
    EXPECT_EQ(TakeError(), kTavoErrorInvalidParameter);
}

// The system's own AVI reader opens what we write and finds the frames we wrote, and we read its files.
TEST_F(Files, OurAviFilesAndTheSystemsReadEachOther) {
    const std::string movie = Path("system.avi");
    const int32_t writer = tavoCreateAVI(movie.c_str(), "", 1000, 25, 0);
    ASSERT_GT(writer, 0);
    std::vector<std::vector<uint8_t>> frames;
    for (int frame = 0; frame < 3; ++frame) {
        ScopedImage image(kTavoImageRGB32);
        std::vector<uint8_t> pixels(16 * 8 * 4, 0);
        // The value holds the frame, the channel and the row, as a row is 16 * 4 = 64 bytes. The
        // largest is 120 + 40 + 7 = 167, so nothing wraps. The fourth byte stays 0.
        for (std::size_t i = 0; i < pixels.size(); ++i)
            if (i % 4 != 3) pixels[i] = static_cast<uint8_t>(frame * 60 + i % 4 * 20 + i / 64);
        ASSERT_EQ(tavoArrayToImage(image, pixels.data(), 16, 8), 1);
        ASSERT_EQ(tavoPrivWriteAVIFrame(image, writer, nullptr, 0, 0), 1);
        frames.push_back(pixels);
    }
    ASSERT_EQ(tavoCloseAVI(writer), 1);
    AVIFileInit();
    PAVIFILE file = nullptr;
    ASSERT_EQ(AVIFileOpenA(&file, movie.c_str(), OF_READ, nullptr), 0);
    PAVISTREAM stream = nullptr;
    ASSERT_EQ(AVIFileGetStream(file, &stream, streamtypeVIDEO, 0), 0);
    EXPECT_EQ(AVIStreamLength(stream), 3);
    AVISTREAMINFOA info{};
    AVIStreamInfoA(stream, &info, sizeof info);
    // The frame rate is stored as a fraction, rate over scale. std::max keeps a scale of 0 from
    // causing a division by zero.
    EXPECT_EQ(info.dwRate / std::max<DWORD>(info.dwScale, 1), 25u);
    PGETFRAME reader = AVIStreamGetFrameOpen(stream, nullptr);
    ASSERT_NE(reader, nullptr);
    // Asks for the last frame, which is found only if the index and the frames before it are
    // right. The result is a bitmap header with the pixels behind it.
    const auto* header = static_cast<const BITMAPINFOHEADER*>(AVIStreamGetFrame(reader, 2));
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->biWidth, 16);
    EXPECT_EQ(std::abs(header->biHeight), 8);
    ASSERT_EQ(header->biBitCount, 24);
    // Rows bottom-up, blue, green, red.
    const auto* bits = reinterpret_cast<const uint8_t*>(header) + header->biSize;
    // Image row y is stored as row 7 - y. A row is 16 * 3 = 48 bytes, already a multiple of 4, so
    // there is no padding.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x)
            for (int c = 0; c < 3; ++c)
                EXPECT_EQ(bits[(7 - y) * 48 + x * 3 + c], frames[2][(y * 16 + x) * 4 + c]) << x << "," << y;
    // Released in the reverse order of opening: the frame reader uses the stream, and the stream
    // belongs to the file.
    AVIStreamGetFrameClose(reader);
    AVIStreamRelease(stream);
    AVIFileRelease(file);

    // Motion JPEG: each frame a JPEG stream of the session's quality.
    std::size_t sizes[2] = {};
    for (int32_t q = 0; q < 2; ++q) {
        const std::string jpegMovie = Path("mjpg.avi");
        // The same name is used for both rounds, so the first movie's size has to be taken before
        // the second overwrites it.
        const int32_t session = tavoCreateAVI(jpegMovie.c_str(), "Motion JPEG", q == 0 ? 100 : 950, 25, 0);
        ASSERT_GT(session, 0);
        ScopedImage image(kTavoImageRGB32);
        MakePicture(image, kTavoImageRGB32, 48, 32, true);
        for (int frame = 0; frame < 2; ++frame) ASSERT_EQ(tavoPrivWriteAVIFrame(image, session, nullptr, 0, 0), 1);
        ASSERT_EQ(tavoCloseAVI(session), 1);
        sizes[q] = FileBytes(jpegMovie).size();
        const int32_t reader = tavoOpenAVI(jpegMovie.c_str());
        ASSERT_GT(reader, 0);
        TavoAVIInfo jpegInfo{};
        ASSERT_EQ(tavoGetAVIInfo(reader, &jpegInfo), 1);
        EXPECT_STREQ(jpegInfo.filterName, "Motion JPEG");
        EXPECT_EQ(jpegInfo.numberOfFrames, 2);
        ScopedImage back(kTavoImageU8);
        // Reads the second frame into a U8 image, so both the frame index and the change of type
        // are exercised.
        ASSERT_EQ(tavoPrivReadAVIFrame(back, reader, 1, nullptr, nullptr, nullptr), 1);
        // The low quality may be off by up to 25 on average, the high one by less than 5, so the
        // setting has to reach the encoder.
        EXPECT_LT(MeanDifference(PixelsOf(back), PixelsOf(image)), q == 0 ? 25.0 : 5.0);
        ASSERT_EQ(tavoCloseAVI(reader), 1);
    }
    EXPECT_LT(sizes[0], sizes[1]);
    // An unknown filter name is refused, not replaced by a default, and gives session 0.
    EXPECT_EQ(tavoCreateAVI(Path("x.avi").c_str(), "No such filter", 1000, 25, 0), 0);
    EXPECT_EQ(TakeError(), kTavoErrorAVIFilter);

    // And we read what the system writes: two 8-bit frames with a grey colour table.
    const std::string theirs = Path("theirs.avi");
    // Reuses the file and stream variables, which were released above. The system's AVI functions
    // stay initialised until AVIFileExit below.
    ASSERT_EQ(AVIFileOpenA(&file, theirs.c_str(), OF_CREATE | OF_WRITE, nullptr), 0);
    AVISTREAMINFOA streamInfo{};
    streamInfo.fccType = streamtypeVIDEO;
    streamInfo.dwScale = 1;
    streamInfo.dwRate = 5;
    streamInfo.rcFrame = {0, 0, 8, 4};
    ASSERT_EQ(AVIFileCreateStreamA(file, &stream, &streamInfo), 0);
    struct {
        BITMAPINFOHEADER header;
        RGBQUAD colors[256];
    } format{};
    // A positive height of 4 means rows stored bottom-up. Rows of 8 bytes need no padding, so a
    // frame is 8 * 4 = 32 bytes.
    format.header = {sizeof(BITMAPINFOHEADER), 8, 4, 1, 8, BI_RGB, 32, 0, 0, 256, 0};
    // All 256 entries have equal red, green and blue, so indices and grey values are the same and
    // the movie can be read as U8.
    for (int i = 0; i < 256; ++i) format.colors[i] = {BYTE(i), BYTE(i), BYTE(i), 0};
    ASSERT_EQ(AVIStreamSetFormat(stream, 0, &format, sizeof format), 0);
    for (int frame = 0; frame < 2; ++frame) {
        std::vector<uint8_t> rows(32);
        for (int i = 0; i < 32; ++i) rows[i] = static_cast<uint8_t>(frame * 100 + i);  // bottom row first
        ASSERT_EQ(AVIStreamWrite(stream, frame, 1, rows.data(), 32, AVIIF_KEYFRAME, nullptr, nullptr), 0);
    }
    // Stream and file are released before our reader opens the movie, so that the system has
    // finished writing it.
    AVIStreamRelease(stream);
    AVIFileRelease(file);
    AVIFileExit();
    const int32_t session = tavoOpenAVI(theirs.c_str());
    ASSERT_GT(session, 0) << std::hex << TakeError();
    TavoAVIInfo read{};
    ASSERT_EQ(tavoGetAVIInfo(session, &read), 1);
    EXPECT_EQ(read.numberOfFrames, 2);
    // The rate of 5 over the scale of 1 set above.
    EXPECT_EQ(read.framesPerSecond, 5);
    EXPECT_EQ(read.imageType, kTavoImageU8);
    ScopedImage image(kTavoImageU8);
    ASSERT_EQ(tavoPrivReadAVIFrame(image, session, 1, nullptr, nullptr, nullptr), 1);
    const std::vector<uint8_t> pixels = PixelsOf(image);
    ASSERT_EQ(pixels.size(), 32u);
    // Frame 1 holds 100 + i. The top row is the last stored, bytes 24 to 31, so the first pixel is
    // 124. The last pixel is the end of the first stored row, byte 7, so 107.
    EXPECT_EQ(pixels[0], 100 + 24);  // the top row is the file's last
    EXPECT_EQ(pixels[31], 100 + 7);
    ASSERT_EQ(tavoCloseAVI(session), 1);
}

}  // namespace
