// BMP files: 1-, 4- and 8-bit colour-table images (8-bit also run-length encoded), 16-, 24- and 32-bit
// colour images. U8 images are written with a colour table (grey unless one is given), RGB32 images
// as 24-bit colour.
#include <algorithm>
#include <cstring>

#include "libraries/hvvision/files/codec.h"

namespace hv {
namespace {

constexpr uint32_t kCompressionNone = 0;
constexpr uint32_t kCompressionRLE8 = 1;
constexpr uint32_t kCompressionRLE4 = 2;
constexpr uint32_t kCompressionBitFields = 3;

// Run-length decoding into an index raster of width x height (rows bottom-up as in the file).
void DecodeRunLength(ByteReader& in, std::vector<uint8_t>& indices, int32_t width, int32_t height, bool fourBit) {
    int32_t x = 0, y = 0;
    while (in.Position() < in.Size()) {
        const uint8_t count = in.U8();
        const uint8_t value = in.U8();
        if (count > 0) {
            for (int k = 0; k < count; ++k, ++x) {
                const uint8_t index = fourBit ? static_cast<uint8_t>(k % 2 == 0 ? value >> 4 : value & 15) : value;
                if (x < width && y < height) indices[static_cast<std::size_t>(y) * width + x] = index;
            }
            continue;
        }
        if (value == 0) {  // end of line
            x = 0;
            ++y;
        } else if (value == 1) {  // end of bitmap
            return;
        } else if (value == 2) {  // delta
            x += in.U8();
            y += in.U8();
        } else {  // an absolute run of `value` indices, padded to a 16-bit boundary
            const int bytes = fourBit ? (value + 1) / 2 : value;
            const auto run = in.Take(static_cast<std::size_t>(bytes));
            for (int k = 0; k < value; ++k, ++x) {
                const uint8_t index =
                    fourBit ? static_cast<uint8_t>(k % 2 == 0 ? run[k / 2] >> 4 : run[k / 2] & 15) : run[k];
                if (x < width && y < height) indices[static_cast<std::size_t>(y) * width + x] = index;
            }
            if (bytes % 2) in.Skip(1);
        }
        if (y >= height) return;
    }
}

int ShiftOf(uint32_t mask) {
    int shift = 0;
    while (mask && !(mask & 1)) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}
uint8_t Channel(uint32_t pixel, uint32_t mask) {
    if (!mask) return 0;
    const uint32_t value = (pixel & mask) >> ShiftOf(mask);
    const uint32_t maximum = mask >> ShiftOf(mask);
    return static_cast<uint8_t>((value * 255 + maximum / 2) / maximum);  // to the nearest 8-bit value
}

}  // namespace

void DecodeBMP(std::span<const uint8_t> bytes, Decoded& out) {
    ByteReader in(bytes);
    in.Skip(10);
    const uint32_t pixelOffset = in.U32();
    const uint32_t headerSize = in.U32();
    Require(headerSize >= 12, kTavoErrorFileCorrupt);
    int32_t width, height;
    uint16_t bits;
    uint32_t compression = kCompressionNone, colorsUsed = 0;
    uint32_t masks[3] = {0x7C00, 0x03E0, 0x001F};
    if (headerSize == 12) {
        width = in.U16();
        height = static_cast<int16_t>(in.U16());
        in.Skip(2);
        bits = in.U16();
    } else {
        width = in.I32();
        height = in.I32();
        in.Skip(2);
        bits = in.U16();
        compression = in.U32();
        in.Skip(12);
        colorsUsed = in.U32();
        in.Skip(4);
        if (compression == kCompressionBitFields) {
            if (headerSize >= 52) {
                for (auto& mask : masks) mask = in.U32();
            } else {
                in.Seek(14 + headerSize);
                for (auto& mask : masks) mask = in.U32();
            }
        }
    }
    Require(height != INT32_MIN, kTavoErrorFileCorrupt);
    const bool topDown = height < 0;
    if (topDown) height = -height;
    const bool indexed = bits == 1 || bits == 4 || bits == 8;
    Require(indexed || bits == 16 || bits == 24 || bits == 32, kTavoErrorFileFormat);
    Require(compression == kCompressionNone || (compression == kCompressionRLE8 && bits == 8) ||
                (compression == kCompressionRLE4 && bits == 4) ||
                (compression == kCompressionBitFields && (bits == 16 || bits == 32)),
            kTavoErrorFileFormat);
    Require(!topDown || compression == kCompressionNone || compression == kCompressionBitFields, kTavoErrorFileCorrupt);
    ColorTable colors;
    if (indexed) {
        const uint32_t count = colorsUsed == 0 || colorsUsed > (1u << bits) ? (1u << bits) : colorsUsed;
        in.Seek(14 + headerSize + (compression == kCompressionBitFields && headerSize < 52 ? 12 : 0));
        const int entryBytes = headerSize == 12 ? 3 : 4;
        for (uint32_t i = 0; i < count; ++i) {
            const auto entry = in.Take(entryBytes);
            colors.push_back(TavoRGBValue{entry[0], entry[1], entry[2], 0});
        }
    }
    const int32_t type = indexed ? kTavoImageU8 : kTavoImageRGB32;
    Require(width > 0 && height > 0, kTavoErrorFileCorrupt);
    const std::size_t rowBytes = CheckedSize((static_cast<int64_t>(width) * bits + 31) / 32, 4);
    if (compression == kCompressionNone || compression == kCompressionBitFields) {
        Require(pixelOffset <= bytes.size() && rowBytes * static_cast<uint64_t>(height) <= bytes.size() - pixelOffset,
                kTavoErrorFileCorrupt);
    }
    out.colors = colors;
    if (!StartImage(out, type, width, height, bits)) return;
    TavoImage& image = *out.image;
    auto rowOf = [&](int32_t fileRow) { return topDown ? fileRow : height - 1 - fileRow; };
    if (compression == kCompressionRLE8 || compression == kCompressionRLE4) {
        std::vector<uint8_t> indices(static_cast<std::size_t>(width) * height, 0);
        ByteReader runs(in.At(pixelOffset, bytes.size() - std::min<std::size_t>(pixelOffset, bytes.size())));
        DecodeRunLength(runs, indices, width, height, compression == kCompressionRLE4);
        for (int32_t r = 0; r < height; ++r)
            std::memcpy(image.PixelAddress(0, rowOf(r)), indices.data() + static_cast<std::size_t>(r) * width, width);
        return;
    }
    for (int32_t r = 0; r < height; ++r) {
        const uint8_t* row = bytes.data() + pixelOffset + rowBytes * r;
        uint8_t* target = image.PixelAddress(0, rowOf(r));
        for (int32_t x = 0; x < width; ++x) {
            switch (bits) {
                case 1:
                    target[x] = (row[x / 8] >> (7 - x % 8)) & 1;
                    break;
                case 4:
                    target[x] = x % 2 == 0 ? row[x / 2] >> 4 : row[x / 2] & 15;
                    break;
                case 8:
                    target[x] = row[x];
                    break;
                case 16: {
                    const uint32_t pixel = row[2 * x] | row[2 * x + 1] << 8;
                    uint8_t* p = target + 4 * x;
                    p[0] = Channel(pixel, masks[2]);
                    p[1] = Channel(pixel, masks[1]);
                    p[2] = Channel(pixel, masks[0]);
                    p[3] = 0;
                    break;
                }
                case 24:
                    std::memcpy(target + 4 * x, row + 3 * x, 3);
                    target[4 * x + 3] = 0;
                    break;
                default: {
                    uint8_t* p = target + 4 * x;
                    if (compression == kCompressionBitFields) {
                        uint32_t pixel;
                        std::memcpy(&pixel, row + 4 * x, 4);
                        p[0] = Channel(pixel, masks[2]);
                        p[1] = Channel(pixel, masks[1]);
                        p[2] = Channel(pixel, masks[0]);
                    } else {
                        std::memcpy(p, row + 4 * x, 3);
                    }
                    p[3] = 0;
                }
            }
        }
    }
    // Indices beyond the table are kept as they are: the table describes them, not the pixels.
}

namespace {

// One row of indices run-length encoded (RLE8): runs of equal bytes, absolute runs of at least three.
void EncodeRunLengthRow(ByteWriter& out, const uint8_t* row, int32_t width) {
    int32_t x = 0;
    while (x < width) {
        int32_t run = 1;
        while (x + run < width && run < 255 && row[x + run] == row[x]) ++run;
        if (run >= 2) {
            out.U8(static_cast<uint8_t>(run));
            out.U8(row[x]);
            x += run;
            continue;
        }
        // Literal: until two equal bytes start a run.
        int32_t literal = 1;
        while (x + literal < width && literal < 255 &&
               !(x + literal + 1 < width && row[x + literal] == row[x + literal + 1]))
            ++literal;
        if (literal < 3) {
            for (int32_t k = 0; k < literal; ++k) {
                out.U8(1);
                out.U8(row[x + k]);
            }
        } else {
            out.U8(0);
            out.U8(static_cast<uint8_t>(literal));
            for (int32_t k = 0; k < literal; ++k) out.U8(row[x + k]);
            if (literal % 2) out.U8(0);
        }
        x += literal;
    }
    out.U8(0);
    out.U8(0);
}

}  // namespace

std::vector<uint8_t> EncodeBMP(const TavoImage& image, bool runLength, const ColorTable& givenColors) {
    Require(image.type == kTavoImageU8 || image.type == kTavoImageRGB32, kTavoErrorFileTypeNotSupported);
    Require(image.width > 0 && image.height > 0, kTavoErrorInvalidParameter);
    Require(!runLength || image.type == kTavoImageU8, kTavoErrorFileOptionNotSupported);
    const bool indexed = image.type == kTavoImageU8;
    const int bits = indexed ? 8 : 24;
    const ColorTable colors = indexed ? (givenColors.empty() ? GreyTable() : givenColors) : ColorTable{};
    const std::size_t rowBytes = CheckedSize((static_cast<int64_t>(image.width) * bits + 31) / 32, 4);
    ByteWriter pixels;
    if (runLength) {
        for (int32_t y = image.height - 1; y >= 0; --y)
            EncodeRunLengthRow(pixels, image.PixelAddress(0, y), image.width);
        pixels.Bytes().back() = 1;  // the last end of line becomes the end of the bitmap
    } else {
        pixels.Bytes().reserve(rowBytes * image.height);
        for (int32_t y = image.height - 1; y >= 0; --y) {
            const uint8_t* row = image.PixelAddress(0, y);
            const std::size_t start = pixels.Size();
            if (indexed) {
                pixels.Append({row, static_cast<std::size_t>(image.width)});
            } else {
                for (int32_t x = 0; x < image.width; ++x) pixels.Append({row + 4 * x, 3});
            }
            while (pixels.Size() - start < rowBytes) pixels.U8(0);
        }
    }
    const uint32_t tableBytes = static_cast<uint32_t>(colors.size() * 4);
    const uint32_t offset = 14 + 40 + tableBytes;
    ByteWriter out;
    out.Text("BM");
    out.U32(static_cast<uint32_t>(offset + pixels.Size()));
    out.U32(0);
    out.U32(offset);
    out.U32(40);
    out.U32(static_cast<uint32_t>(image.width));
    out.U32(static_cast<uint32_t>(image.height));
    out.U16(1);
    out.U16(static_cast<uint16_t>(bits));
    out.U32(runLength ? kCompressionRLE8 : kCompressionNone);
    out.U32(static_cast<uint32_t>(pixels.Size()));
    out.U32(2835);  // 72 dots an inch
    out.U32(2835);
    out.U32(static_cast<uint32_t>(colors.size()));
    out.U32(0);
    for (const TavoRGBValue& c : colors) {
        out.U8(c.blue);
        out.U8(c.green);
        out.U8(c.red);
        out.U8(0);
    }
    out.Append(pixels.Bytes());
    return std::move(out.Bytes());
}

}  // namespace hv
