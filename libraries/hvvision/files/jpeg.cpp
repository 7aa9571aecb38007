// JPEG files through libjpeg: grey, colour and CMYK images of 8 bits a sample, baseline or
// progressive. U8 images are written as grey, RGB32 images as colour.
#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include "libraries/hvvision/files/codec.h"

// clang-format off
#include <jpeglib.h>
// clang-format on

namespace hv {
namespace {

// libjpeg reports a fatal error by calling error_exit, which must not return: it jumps back to the
// call that started the work. No object with a destructor lives between that call and the jump.
struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

void ErrorExit(j_common_ptr info) { std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1); }
void NoMessage(j_common_ptr, int) {}

// The header, or false for a damaged stream.
bool ReadHeader(jpeg_decompress_struct* info, ErrorManager* errors, const uint8_t* bytes, std::size_t size) {
    if (setjmp(errors->jump)) return false;
    jpeg_create_decompress(info);
    jpeg_mem_src(info, bytes, static_cast<unsigned long>(size));
    jpeg_read_header(info, TRUE);
    return true;
}

// Decodes the rows into the image's rows (which the caller has sized); false for a damaged stream.
// Four components are cyan, magenta, yellow and black, decoded a row at a time into `line` (four
// bytes a pixel) and turned into colour: stored inverted, as Adobe's programs write them, each
// colour is the product of its own and the black component's stored values.
bool ReadRows(jpeg_decompress_struct* info, ErrorManager* errors, TavoImage* image, uint8_t* line) {
    if (setjmp(errors->jump)) return false;
    const bool cmyk = info->num_components == 4;
    info->out_color_space = info->num_components == 1 ? JCS_GRAYSCALE : cmyk ? JCS_CMYK : JCS_EXT_BGRX;
    jpeg_start_decompress(info);
    while (info->output_scanline < info->output_height) {
        const int32_t y = static_cast<int32_t>(info->output_scanline);
        JSAMPROW row = cmyk ? line : image->PixelAddress(0, y);
        jpeg_read_scanlines(info, &row, 1);
        if (!cmyk) continue;
        uint8_t* p = image->PixelAddress(0, y);
        for (JDIMENSION x = 0; x < info->output_width; ++x) {
            const uint8_t* q = line + 4 * x;
            for (int c = 0; c < 3; ++c) p[4 * x + 2 - c] = static_cast<uint8_t>((q[c] * q[3] + 127) / 255);
        }
    }
    jpeg_finish_decompress(info);
    return true;
}

bool WriteRows(jpeg_compress_struct* info, ErrorManager* errors, const TavoImage* image, int quality,
               bool rgbComponents, unsigned char** buffer, unsigned long* size) {
    if (setjmp(errors->jump)) return false;
    jpeg_create_compress(info);
    jpeg_mem_dest(info, buffer, size);
    info->image_width = static_cast<JDIMENSION>(image->width);
    info->image_height = static_cast<JDIMENSION>(image->height);
    const bool grey = image->type == kTavoImageU8;
    info->input_components = grey ? 1 : 4;
    info->in_color_space = grey ? JCS_GRAYSCALE : JCS_EXT_BGRX;
    jpeg_set_defaults(info);
    jpeg_set_quality(info, quality, TRUE);
    if (rgbComponents && !grey) jpeg_set_colorspace(info, JCS_RGB);
    jpeg_start_compress(info, TRUE);
    while (info->next_scanline < info->image_height) {
        JSAMPROW row = image->PixelAddress(0, static_cast<int32_t>(info->next_scanline));
        jpeg_write_scanlines(info, &row, 1);
    }
    jpeg_finish_compress(info);
    return true;
}

}  // namespace

void DecodeJPEG(std::span<const uint8_t> bytes, Decoded& out) {
    jpeg_decompress_struct info{};
    ErrorManager errors{};
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = ErrorExit;
    errors.base.emit_message = NoMessage;
    if (!ReadHeader(&info, &errors, bytes.data(), bytes.size())) {
        jpeg_destroy_decompress(&info);
        Raise(kTavoErrorFileCorrupt);
    }
    const bool grey = info.num_components == 1;
    if (!grey && info.num_components != 3 && info.num_components != 4) {
        jpeg_destroy_decompress(&info);
        Raise(kTavoErrorFileFormat);
    }
    try {
        if (!StartImage(out, grey ? kTavoImageU8 : kTavoImageRGB32, static_cast<int32_t>(info.image_width),
                        static_cast<int32_t>(info.image_height), 8 * info.num_components)) {
            jpeg_destroy_decompress(&info);
            return;
        }
    } catch (...) {
        jpeg_destroy_decompress(&info);
        throw;
    }
    std::vector<uint8_t> line(info.num_components == 4 ? std::size_t{4} * info.image_width : 0);
    const bool read = ReadRows(&info, &errors, out.image, line.data());
    jpeg_destroy_decompress(&info);
    Require(read, kTavoErrorFileCorrupt);
    if (grey) return;
    // libjpeg fills the fourth byte; the image's is 0, as from every other reader.
    TavoImage& image = *out.image;
    for (int32_t y = 0; y < image.height; ++y) {
        uint8_t* row = image.PixelAddress(0, y);
        for (int32_t x = 0; x < image.width; ++x) row[4 * x + 3] = 0;
    }
}

std::vector<uint8_t> EncodeJPEG(const TavoImage& image, int32_t quality, bool rgbComponents) {
    Require(image.type == kTavoImageU8 || image.type == kTavoImageRGB32, kTavoErrorFileTypeNotSupported);
    Require(image.width > 0 && image.height > 0, kTavoErrorInvalidParameter);
    Require(quality >= 0, kTavoErrorInvalidParameter);
    jpeg_compress_struct info{};
    ErrorManager errors{};
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = ErrorExit;
    errors.base.emit_message = NoMessage;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // Quality 0 to 1000 of the system: libjpeg's 1 to 100.
    const int libraryQuality = std::clamp(static_cast<int>(std::min(quality, 1000) / 10), 1, 100);
    const bool written = WriteRows(&info, &errors, &image, libraryQuality, rgbComponents, &buffer, &size);
    jpeg_destroy_compress(&info);
    std::vector<uint8_t> bytes;
    if (written && buffer) bytes.assign(buffer, buffer + size);
    std::free(buffer);
    Require(written, kTavoErrorMemoryFull);
    return bytes;
}

}  // namespace hv
