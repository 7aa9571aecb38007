// The library's image-file functions: reading by content, writing each format with its options, and
// what a file holds.
#include <algorithm>
#include <cstring>

#include "hvvision/hvvision.h"
#include "libraries/hvvision/files/codec.h"
#include "libraries/hvvision/files/vision_info_sections.h"

namespace hv {
namespace {

// Reads a file into a new image beside the caller's, so that a failure leaves the caller's image as
// it was; the image then takes the pixels (its border and, unless `withVisionInfo`, its vision
// information stay).
Decoded ReadInto(TavoImage& image, const char* path, bool withVisionInfo) {
    // Everything that can fail (reading the file, decoding it, reading its vision information)
    // comes before the first assignment to `image`. Keep new steps that may raise above that
    // point, or a damaged file would leave the caller with half of each image.
    const std::vector<uint8_t> bytes = ReadWholeFile(path);
    TavoImage scratch;
    // The scratch image takes over the caller's border because its pixel buffer and stride are
    // later moved across as they are. With another border the moved buffer would not match the
    // border the caller's image keeps.
    scratch.border = image.border;
    Decoded decoded;
    decoded.image = &scratch;
    Decode(bytes, decoded);
    // Without vision information to read, this is a copy of what the image already has, which the
    // move further down puts back unchanged.
    VisionInfoStore info = withVisionInfo ? ReadVisionInfo(decoded.visionInfo) : image.visionInfo;
    image.pixels = std::move(scratch.pixels);
    image.stride = scratch.stride;
    image.type = scratch.type;
    image.width = scratch.width;
    image.height = scratch.height;
    image.bitDepth = scratch.bitDepth;
    // The mask offset is replaced only when vision information was asked for or the content is
    // RKIF. After an ordinary read of another format the image keeps the offset it had.
    if (withVisionInfo || FormatOfContent(bytes) == kTavoFileRKIF) image.maskOffset = scratch.maskOffset;
    image.visionInfo = std::move(info);
    // The `image` pointer in the returned value referred to `scratch`, which ends with this call.
    // Callers may use the other fields, as Read does with the colours, but not that pointer.
    return decoded;
}

// Hands a colour table out in either of two layouts, and each of the three outputs may be null. At
// most 256 entries are stored, so a caller's `table` needs room for 256 colours and `rgbTable` for
// 768 bytes unless it knows the file has fewer. An image without a colour table gives a count of 0
// and leaves both tables as they were.
void StoreColors(const ColorTable& colors, TavoRGBValue* table, uint8_t* rgbTable, int32_t* count) {
    const std::size_t n = std::min<std::size_t>(colors.size(), 256);
    for (std::size_t i = 0; i < n; ++i) {
        if (table) table[i] = colors[i];
        if (rgbTable) {
            // Three bytes an entry, red first: entry 2 fills bytes 6, 7 and 8.
            rgbTable[3 * i] = colors[i].red;
            rgbTable[3 * i + 1] = colors[i].green;
            rgbTable[3 * i + 2] = colors[i].blue;
        }
    }
    if (count) *count = static_cast<int32_t>(n);
}

const Priv_TIFFFileOptions kDefaultTIFFOptions{20, 0, 1, 1, 0};
const Priv_JPEG2000FileAdvancedOptions kDefaultJPEG2000Options{0, 1, 5, 0.0f};
// On the scale of 0 to 1000 that EncodeJPEG takes, this becomes libjpeg's 750 / 10 = 75. The PNG
// encoder gets the same number where tavoPrivWritePNGFile passes its `speed`.
constexpr int32_t kDefaultQuality = 750;

// Picks the encoder for the writers that take only a format number. The colours reach BMP, TIFF
// and PNG; for RKIF, JPEG and JPEG2000 they are dropped without an error, whereas
// tavoPrivWriteJPEG2000File refuses them.
std::vector<uint8_t> EncodeFormat(const TavoImage& image, int32_t format, const ColorTable& colors) {
    switch (format) {
        case kTavoFileBMP:
            return EncodeBMP(image, false, colors);
        case kTavoFileRKIF:
            // The one format here that takes the image's vision information along; PNG gets an
            // empty block.
            return EncodeRKIF(image, WriteVisionInfo(image.visionInfo));
        case kTavoFileTIFF:
            return EncodeTIFF(image, kDefaultTIFFOptions, colors);
        case kTavoFileJPEG:
            return EncodeJPEG(image, kDefaultQuality);
        case kTavoFilePNG:
            return EncodePNG(image, kDefaultQuality, false, colors, {});
        case kTavoFileJPEG2000:
            // The ratio of 50 has no effect while `lossless` is true: EncodeJPEG2000 then neither
            // checks it nor uses it.
            return EncodeJPEG2000(image, true, 50.0f, kDefaultJPEG2000Options);
        default:
            Raise(kTavoErrorInvalidParameter);
    }
}

// The body of every reader: the file into the image, its colours into the table the caller gave.
int32_t Read(TavoImage* image, const char* path, bool withVisionInfo, TavoRGBValue* table, uint8_t* rgbTable,
             int32_t* count) {
    return Guarded(0, [&] {
        TavoImage& target = ImageArgument(image);
        // The colour outputs are filled only after the read has succeeded, so a failure leaves the
        // caller's table and count untouched.
        const Decoded decoded = ReadInto(target, path, withVisionInfo);
        StoreColors(decoded.colors, table, rgbTable, count);
        return 1;
    });
}

// The body of every writer: the image checked, encoded and put in place of the file.
template <class Encode>
int32_t Write(const TavoImage* image, const char* path, Encode&& encode) {
    return Guarded(0, [&] {
        const TavoImage& source = ImageArgument(image);
        // `encode` runs to its end before WriteWholeFile is entered, so an image or option that
        // the encoder refuses leaves a file already at `path` alone.
        WriteWholeFile(path, encode(source));
        return 1;
    });
}

}  // namespace
}  // namespace hv

extern "C" {

int32_t HV_CALL tavoReadFile(TavoImage* image, const char* path, TavoRGBValue* colorTable, int32_t* count) {
    return hv::Read(image, path, false, colorTable, nullptr, count);
}

int32_t HV_CALL tavoPrivReadImage(TavoImage* image, const char* path, uint8_t* rgbTable, int32_t* count) {
    return hv::Read(image, path, false, nullptr, rgbTable, count);
}

int32_t HV_CALL tavoPrivReadImageAndVisionInfo(TavoImage* image, const char* path, uint8_t* rgbTable, int32_t* count) {
    return hv::Read(image, path, true, nullptr, rgbTable, count);
}

int32_t HV_CALL tavoPrivWriteImageFile(const TavoImage* image, const char* path, int32_t format,
                                       const TavoRGBValue* colorTable) {
    return hv::Write(image, path, [&](const TavoImage& source) {
        // The table is converted inside the lambda, after Write has checked the image, so a bad
        // image is reported before a bad table.
        return hv::EncodeFormat(source, format, hv::PaletteFromTable(colorTable));
    });
}

int32_t HV_CALL tavoPrivWriteImage(const TavoImage* image, const char* path, int32_t format,
                                   const TavoHandle* palette) {
    return hv::Write(image, path, [&](const TavoImage& source) {
        return hv::EncodeFormat(source, format, hv::PaletteFromHandle(palette));
    });
}

int32_t HV_CALL tavoPrivWriteImageAndVisionInfo(const TavoImage* image, const char* path, const TavoHandle* palette) {
    return hv::Guarded(0, [&] {
        const TavoImage& source = hv::ImageArgument(image);
        // The vision information is turned into bytes first and goes to the PNG encoder as its
        // last argument, where the other PNG writers pass an empty block. Both steps are finished
        // before the file is touched.
        const std::vector<uint8_t> info = hv::WriteVisionInfo(source.visionInfo);
        hv::WriteWholeFile(path,
                           hv::EncodePNG(source, hv::kDefaultQuality, false, hv::PaletteFromHandle(palette), info));
        return 1;
    });
}

int32_t HV_CALL tavoPrivWriteBMPFile(const TavoImage* image, const char* path, int32_t compress,
                                     const TavoHandle* palette) {
    return hv::Write(image, path, [&](const TavoImage& source) {
        return hv::EncodeBMP(source, compress != 0, hv::PaletteFromHandle(palette));
    });
}

int32_t HV_CALL tavoPrivWriteJPEGFile(const TavoImage* image, const char* path, int32_t quality) {
    // EncodeJPEG refuses a negative quality and treats values above 1000 as 1000; 0 to 19 all end
    // as libjpeg's lowest quality, 1.
    return hv::Write(image, path, [&](const TavoImage& source) { return hv::EncodeJPEG(source, quality); });
}

int32_t HV_CALL tavoPrivWritePNGFile(const TavoImage* image, const char* path, int32_t speed, int32_t useBitDepth,
                                     const TavoHandle* palette) {
    return hv::Guarded(0, [&] {
        const TavoImage& source = hv::ImageArgument(image);
        hv::Require(speed >= 0, kTavoErrorInvalidParameter);
        hv::WriteWholeFile(path, hv::EncodePNG(source, speed, useBitDepth != 0, hv::PaletteFromHandle(palette), {}));
        return 1;
    });
}

int32_t HV_CALL tavoPrivWriteTIFFFile(const TavoImage* image, const char* path, const Priv_TIFFFileOptions* options,
                                      const TavoHandle* palette) {
    return hv::Write(image, path, [&](const TavoImage& source) {
        // Null options mean the same defaults that tavoPrivWriteImageFile uses for TIFF.
        return hv::EncodeTIFF(source, options ? *options : hv::kDefaultTIFFOptions, hv::PaletteFromHandle(palette));
    });
}

int32_t HV_CALL tavoPrivWriteJPEG2000File(const TavoImage* image, const char* path, int32_t lossless, float ratio,
                                          const Priv_JPEG2000FileAdvancedOptions* options, const TavoHandle* palette) {
    // `ratio` matters only when `lossless` is 0, and null `options` select the defaults.
    return hv::Guarded(0, [&] {
        const TavoImage& source = hv::ImageArgument(image);
        // A colour table cannot be stored in a JPEG2000 file of ours: it is refused, not dropped.
        hv::Require(hv::PaletteFromHandle(palette).empty(), kTavoErrorFileOptionNotSupported);
        hv::WriteWholeFile(
            path, hv::EncodeJPEG2000(source, lossless != 0, ratio, options ? *options : hv::kDefaultJPEG2000Options));
        return 1;
    });
}

int32_t HV_CALL tavoPrivGetFileInformation(const char* path, int32_t* width, int32_t* height, int32_t* format,
                                           int32_t* bitsPerPixel, int32_t* imageType) {
    return hv::Guarded(0, [&] {
        const std::vector<uint8_t> bytes = hv::ReadWholeFile(path);
        // No image is attached to `decoded`, unlike in ReadInto, since only what the header tells
        // is wanted. A decoder returns once StartImage answers false, as DecodeJPEG2000 does
        // before it decodes any samples.
        hv::Decoded decoded;
        hv::Decode(bytes, decoded);
        if (width) *width = decoded.width;
        if (height) *height = decoded.height;
        if (format) *format = hv::FormatOfContent(bytes);
        // This is the depth in the file, not that of the image type: a JPEG of three components
        // reports 24, although it is read into an RGB32 image of four bytes a pixel.
        if (bitsPerPixel) *bitsPerPixel = decoded.bitsPerPixel;
        if (imageType) *imageType = decoded.type;
        return 1;
    });
}

}  // extern "C"
