// What the image-file formats share: a file's bytes in and out, a reader's checks on what it is
// given, and the image a format decodes into.
#pragma once

#include <bit>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "hvvision/files.h"
#include "libraries/hvvision/core/library.h"
#include "libraries/hvvision/image/image.h"

namespace hv {

// The largest image a reader makes (pixel bytes); a file that describes more is refused before any
// memory is taken for it.
constexpr std::size_t kMaxDecodedBytes = std::size_t{1} << 28;
// The largest file a reader takes in.
constexpr std::size_t kMaxFileBytes = std::size_t{1} << 29;

// A colour table as files hold it: up to 256 entries in library order (blue, green, red, fourth).
using ColorTable = std::vector<TavoRGBValue>;

// What a reader found: the image (type, size, pixels, bit depth), its colour table when the file has
// one, and the bits per pixel as the file states them.
struct Decoded {
    TavoImage* image = nullptr;  // null: only the information is wanted
    int32_t width = 0;
    int32_t height = 0;
    int32_t type = kTavoImageU8;
    int32_t bitsPerPixel = 0;
    int32_t bitDepth = 0;
    ColorTable colors;
    std::vector<uint8_t> visionInfo;  // the private vision information, when the file carries it
};

// Gives the decoded image its type and size after checking that they are sane; returns false when
// only the information was wanted (the reader then stops).
bool StartImage(Decoded& out, int32_t type, int32_t width, int32_t height, int32_t bitsPerPixel);

// Reading raw bytes with every access checked: running past the end is a damaged file.
class ByteReader {
  public:
    explicit ByteReader(std::span<const uint8_t> bytes, bool bigEndian = false) : bytes_(bytes), big_(bigEndian) {}
    std::size_t Size() const { return bytes_.size(); }
    std::size_t Position() const { return position_; }
    void Seek(std::size_t position) {
        Require(position <= bytes_.size(), kTavoErrorFileCorrupt);
        position_ = position;
    }
    void Skip(std::size_t count) { Seek(Checked(count) + count); }
    std::span<const uint8_t> Take(std::size_t count) {
        const std::size_t at = Checked(count);
        position_ += count;
        return bytes_.subspan(at, count);
    }
    std::span<const uint8_t> At(std::size_t offset, std::size_t count) const {
        Require(offset <= bytes_.size() && count <= bytes_.size() - offset, kTavoErrorFileCorrupt);
        return bytes_.subspan(offset, count);
    }
    uint8_t U8() { return Take(1)[0]; }
    uint16_t U16() {
        const auto b = Take(2);
        return big_ ? static_cast<uint16_t>(b[0] << 8 | b[1]) : static_cast<uint16_t>(b[1] << 8 | b[0]);
    }
    uint32_t U32() {
        const auto b = Take(4);
        return big_ ? (uint32_t{b[0]} << 24 | uint32_t{b[1]} << 16 | uint32_t{b[2]} << 8 | b[3])
                    : (uint32_t{b[3]} << 24 | uint32_t{b[2]} << 16 | uint32_t{b[1]} << 8 | b[0]);
    }
    int32_t I32() { return static_cast<int32_t>(U32()); }
    // IEEE numbers, in the reader's byte order.
    float F32() { return std::bit_cast<float>(U32()); }
    double F64() {
        const uint64_t first = U32(), second = U32();
        return std::bit_cast<double>(big_ ? first << 32 | second : second << 32 | first);
    }
    bool BigEndian() const { return big_; }
    void SetBigEndian(bool big) { big_ = big; }

  private:
    std::size_t Checked(std::size_t count) const {
        Require(count <= bytes_.size() - position_, kTavoErrorFileCorrupt);
        return position_;
    }
    std::span<const uint8_t> bytes_;
    std::size_t position_ = 0;
    bool big_;
};

// Writing raw bytes.
class ByteWriter {
  public:
    explicit ByteWriter(bool bigEndian = false) : big_(bigEndian) {}
    std::vector<uint8_t>& Bytes() { return bytes_; }
    std::size_t Size() const { return bytes_.size(); }
    void U8(uint8_t v) { bytes_.push_back(v); }
    void U16(uint16_t v) {
        if (big_) {
            U8(static_cast<uint8_t>(v >> 8));
            U8(static_cast<uint8_t>(v));
        } else {
            U8(static_cast<uint8_t>(v));
            U8(static_cast<uint8_t>(v >> 8));
        }
    }
    void U32(uint32_t v) {
        if (big_) {
            U16(static_cast<uint16_t>(v >> 16));
            U16(static_cast<uint16_t>(v));
        } else {
            U16(static_cast<uint16_t>(v));
            U16(static_cast<uint16_t>(v >> 16));
        }
    }
    void F32(float v) { U32(std::bit_cast<uint32_t>(v)); }
    void F64(double v) {
        const auto bits = std::bit_cast<uint64_t>(v);
        U32(static_cast<uint32_t>(big_ ? bits >> 32 : bits));
        U32(static_cast<uint32_t>(big_ ? bits : bits >> 32));
    }
    void Append(std::span<const uint8_t> more) { bytes_.insert(bytes_.end(), more.begin(), more.end()); }
    void Text(const char* text) {
        while (*text) U8(static_cast<uint8_t>(*text++));
    }
    void PutU32At(std::size_t at, uint32_t v) {
        for (int k = 0; k < 4; ++k) bytes_[at + k] = static_cast<uint8_t>(big_ ? v >> (24 - 8 * k) : v >> (8 * k));
    }

  private:
    std::vector<uint8_t> bytes_;
    bool big_;
};

// The whole of a file (kTavoErrorFileNotFound, kTavoErrorFileOpen, kTavoErrorFileTooLarge).
std::vector<uint8_t> ReadWholeFile(const char* path);
// Writes a new file beside the old one and puts it in the old one's place only when all of it was
// written, so a failure leaves an existing file as it was (kTavoErrorFileWrite).
void WriteWholeFile(const char* path, std::span<const uint8_t> bytes);

// The library's colour table of a palette array (256 three-byte records) or none (empty array or
// null); other sizes are refused with kTavoErrorPaletteSize.
ColorTable PaletteFromHandle(const TavoHandle* palette);
ColorTable PaletteFromTable(const TavoRGBValue* table);
// The grey table (i, i, i).
ColorTable GreyTable();

// The formats. Each reader decodes what its signature says it is; each writer refuses the image types
// it cannot hold (kTavoErrorFileTypeNotSupported) and options it cannot honour
// (kTavoErrorFileOptionNotSupported).
void DecodeBMP(std::span<const uint8_t> bytes, Decoded& out);
std::vector<uint8_t> EncodeBMP(const TavoImage& image, bool runLength, const ColorTable& colors);
void DecodePNG(std::span<const uint8_t> bytes, Decoded& out);
std::vector<uint8_t> EncodePNG(const TavoImage& image, int32_t speed, bool useBitDepth, const ColorTable& colors,
                               std::span<const uint8_t> visionInfo);
void DecodeTIFF(std::span<const uint8_t> bytes, Decoded& out);
std::vector<uint8_t> EncodeTIFF(const TavoImage& image, const Priv_TIFFFileOptions& options, const ColorTable& colors);
void DecodeJPEG(std::span<const uint8_t> bytes, Decoded& out);
// rgbComponents stores colour as red, green and blue without subsampling (as TIFF files need it).
std::vector<uint8_t> EncodeJPEG(const TavoImage& image, int32_t quality, bool rgbComponents = false);
void DecodeJPEG2000(std::span<const uint8_t> bytes, Decoded& out);
std::vector<uint8_t> EncodeJPEG2000(const TavoImage& image, bool lossless, float ratio,
                                    const Priv_JPEG2000FileAdvancedOptions& options);
void DecodeRKIF(std::span<const uint8_t> bytes, Decoded& out);
std::vector<uint8_t> EncodeRKIF(const TavoImage& image, std::span<const uint8_t> visionInfo);

// The format of a file's bytes, or -1 when no reader knows them.
int32_t FormatOfContent(std::span<const uint8_t> bytes);
void Decode(std::span<const uint8_t> bytes, Decoded& out);

// Compressing with zlib (level 0 to 9) and back; a stream that does not inflate to at most `limit`
// bytes is damaged.
std::vector<uint8_t> Deflate(std::span<const uint8_t> bytes, int level);
std::vector<uint8_t> Inflate(std::span<const uint8_t> bytes, std::size_t limit);

}  // namespace hv
