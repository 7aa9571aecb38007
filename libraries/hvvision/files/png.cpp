// PNG files, chunk by chunk over zlib: grey images of 1 to 16 bits, colour-table images, colour
// images of 8 and 16 bits a sample with or without alpha, plain or interlaced. U8 images are written as
// 8-bit grey (or with a colour table when one is given), U16 as 16-bit grey, RGB32 as 8-bit and RGBU64
// as 16-bit colour. The image's vision information travels in the private chunk "rkVI".
#include <algorithm>
#include <cstring>

#include <zlib.h>

#include "libraries/hvvision/files/codec.h"

namespace hv {
namespace {

// Turns a PNG stream into an image and back. The decoder first walks the chunks, checks their CRCs
// and gathers the header, colour table, vision information and compressed bytes; pixels are
// touched only after the end chunk. It then inflates all the data at once and, pass by pass,
// undoes the row filters in place and spreads the samples over the image. That order is binding,
// since a filtered row needs the finished row above it and samples can only be read from
// unfiltered rows. The encoder builds rows with filter 0, deflates them as one block and frames
// the chunks.
constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
// The lower-case first letter has bit 0x20 set, which marks a chunk as optional, so readers that
// don't know it skip it instead of refusing the file.
constexpr char kVisionChunk[] = "rkVI";

// Picks whichever of left (a), above (b) and upper left (c) lies closest to a + b - c. Ties go to
// a, then b, and this order must stay or the decoded bytes drift from what the writer predicted.
// With a = 50, b = 60, c = 50 the estimate is 60, so b is returned.
uint8_t Paeth(int a, int b, int c) {
    const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) return static_cast<uint8_t>(a);
    return static_cast<uint8_t>(pb <= pc ? b : c);
}

// Undoes the filter of each row of a pass in place; rows are 1 + rowBytes long.
void Unfilter(uint8_t* data, std::size_t rows, std::size_t rowBytes, int bytesPerPixel) {
    // The first row of a pass has no row above it; a row of zeros stands in, so the loop needs no
    // special case.
    std::vector<uint8_t> zero(rowBytes, 0);
    const uint8_t* previous = zero.data();
    for (std::size_t r = 0; r < rows; ++r) {
        uint8_t* line = data + r * (rowBytes + 1);
        const uint8_t filter = line[0];
        uint8_t* row = line + 1;
        Require(filter <= 4, kTavoErrorFileCorrupt);
        for (std::size_t i = 0; i < rowBytes; ++i) {
            // The left neighbour is the same byte of the previous pixel, not the previous byte.
            // The first bytesPerPixel bytes of a row have none and use 0.
            const int a = i >= static_cast<std::size_t>(bytesPerPixel) ? row[i - bytesPerPixel] : 0;
            const int b = previous[i];
            const int c = i >= static_cast<std::size_t>(bytesPerPixel) ? previous[i - bytesPerPixel] : 0;
            switch (filter) {
                case 1:
                    row[i] = static_cast<uint8_t>(row[i] + a);
                    break;
                case 2:
                    row[i] = static_cast<uint8_t>(row[i] + b);
                    break;
                case 3:
                    // The sum is taken as int, so it keeps its ninth bit: 200 and 100 average to
                    // 150, where byte arithmetic would wrap to 44 and give 22.
                    row[i] = static_cast<uint8_t>(row[i] + (a + b) / 2);
                    break;
                case 4:
                    row[i] = static_cast<uint8_t>(row[i] + Paeth(a, b, c));
                    break;
                default:
                    break;
            }
        }
        // Points at the row just restored, not at its filtered form, so rows have to be processed
        // from top to bottom.
        previous = row;
    }
}

// The IHDR fields that the pixel code needs. Channels() is only meaningful once DecodePNG has
// accepted the colour type, because its default branch answers 4 for whatever is not listed.
struct Header {
    uint32_t width = 0, height = 0;
    uint8_t depth = 0, colorType = 0, interlace = 0;
    // Counts the samples stored per pixel, alpha included. A colour-table pixel counts as one
    // sample, its index.
    int Channels() const {
        switch (colorType) {
            case 0:
            case 3:
                return 1;
            case 2:
                return 3;
            case 4:
                return 2;
            default:
                return 4;
        }
    }
};

// Sample c of pixel x of an unfiltered row, scaled to 16 bits when wide is set.
uint32_t Sample(const uint8_t* row, uint32_t x, int c, const Header& h) {
    const int channels = h.Channels();
    // 16-bit samples are stored high byte first, so they are put together by shifts and not
    // copied.
    if (h.depth == 16) return static_cast<uint32_t>(row[(x * channels + c) * 2] << 8 | row[(x * channels + c) * 2 + 1]);
    if (h.depth == 8) return row[x * channels + c];
    // Smaller depths occur only with one channel, so c plays no part here. Pixels fill a byte from
    // its high bits down: at depth 2, x = 5 lies in byte 1 with shift 8 - 2 * 2 = 4, that is bits
    // 5 and 4. The value is returned unscaled.
    const uint32_t perByte = 8 / h.depth;
    const uint8_t byte = row[x / perByte];
    const int shift = 8 - h.depth * (static_cast<int>(x % perByte) + 1);
    return (byte >> shift) & ((1u << h.depth) - 1);
}

// Writes one unfiltered row of a pass into image row y. Source samples lie packed at k = 0, 1, 2,
// while their targets are dx columns apart from x0 on; a plain image has x0 = 0 and dx = 1. The
// layout written follows image.type, and alpha samples are never fetched.
void Store(TavoImage& image, const Header& h, const uint8_t* row, uint32_t y, uint32_t x0, uint32_t dx,
           uint32_t count) {
    for (uint32_t k = 0; k < count; ++k) {
        const uint32_t x = x0 + k * dx;
        uint8_t* p = image.PixelAddress(static_cast<int32_t>(x), static_cast<int32_t>(y));
        switch (image.type) {
            case kTavoImageU8: {
                uint32_t v = Sample(row, k, 0, h);
                // Stretches small grey depths to the full range, so 2 at depth 2 becomes 2 * 255 /
                // 3 = 170. Colour-table indexes must stay as they are, or they would point at
                // other entries.
                if (h.colorType != 3 && h.depth < 8) v = v * 255 / ((1u << h.depth) - 1);
                *p = static_cast<uint8_t>(v);
                break;
            }
            case kTavoImageU16: {
                const auto v = static_cast<uint16_t>(Sample(row, k, 0, h));
                std::memcpy(p, &v, 2);
                break;
            }
            case kTavoImageRGB32: {
                const bool grey = h.colorType == 0 || h.colorType == 4;
                const uint32_t r = Sample(row, k, 0, h);
                // RGB32 pixels lie in memory as blue, green, red and a zero byte, the reverse of
                // the file's sample order.
                p[2] = static_cast<uint8_t>(r);
                p[1] = static_cast<uint8_t>(grey ? r : Sample(row, k, 1, h));
                p[0] = static_cast<uint8_t>(grey ? r : Sample(row, k, 2, h));
                p[3] = 0;
                break;
            }
            default: {  // RGBU64
                const bool grey = h.colorType == 0 || h.colorType == 4;
                const uint32_t r = Sample(row, k, 0, h);
                // Same order as RGB32 with 16-bit parts: blue, green, red, zero.
                const uint16_t v[4] = {static_cast<uint16_t>(grey ? r : Sample(row, k, 2, h)),
                                       static_cast<uint16_t>(grey ? r : Sample(row, k, 1, h)), static_cast<uint16_t>(r),
                                       0};
                std::memcpy(p, v, 8);
            }
        }
    }
}

}  // namespace

// Fills out.visionInfo and out.colors before StartImage is asked, so both are set even when that
// call answers false and the pixels are left alone.
void DecodePNG(std::span<const uint8_t> bytes, Decoded& out) {
    ByteReader in(bytes, true);
    in.Skip(8);
    Header h;
    std::vector<uint8_t> compressed;
    ColorTable colors;
    int significantBits = 0;
    bool sawHeader = false, sawEnd = false;
    while (!sawEnd) {
        const uint32_t length = in.U32();
        // Bounds the length before 4 is added to it, so that the sum also fits the uInt handed to
        // crc32.
        Require(length <= 0x7FFFFFFF, kTavoErrorFileCorrupt);
        const auto typeAndData = in.Take(4 + static_cast<std::size_t>(length));
        const uint32_t crc = in.U32();
        // The CRC covers the four type letters and the data, but not the length field.
        Require(crc32(0, typeAndData.data(), static_cast<uInt>(typeAndData.size())) == crc, kTavoErrorFileCorrupt);
        const std::string type(typeAndData.begin(), typeAndData.begin() + 4);
        const auto data = typeAndData.subspan(4);
        if (type == "IHDR") {
            // Only one header is accepted, and since the other chunk types require sawHeader, it
            // has to come first.
            Require(length == 13 && !sawHeader, kTavoErrorFileCorrupt);
            ByteReader r(data, true);
            h.width = r.U32();
            h.height = r.U32();
            h.depth = r.U8();
            h.colorType = r.U8();
            // The compression and filter methods, of which 0 is the only one handled. The reads
            // move the reader on, so they must stay between colour type and interlace.
            Require(r.U8() == 0 && r.U8() == 0, kTavoErrorFileFormat);
            h.interlace = r.U8();
            Require(h.interlace <= 1, kTavoErrorFileFormat);
            const bool valid =
                (h.colorType == 0 && (h.depth == 1 || h.depth == 2 || h.depth == 4 || h.depth == 8 || h.depth == 16)) ||
                (h.colorType == 3 && (h.depth == 1 || h.depth == 2 || h.depth == 4 || h.depth == 8)) ||
                ((h.colorType == 2 || h.colorType == 4 || h.colorType == 6) && (h.depth == 8 || h.depth == 16));
            Require(valid, kTavoErrorFileFormat);
            // Zero sizes are refused, and the upper limit keeps the later casts to int32_t from
            // turning negative.
            Require(h.width > 0 && h.height > 0 && h.width <= 0x7FFFFFFF && h.height <= 0x7FFFFFFF,
                    kTavoErrorFileCorrupt);
            sawHeader = true;
        } else {
            Require(sawHeader, kTavoErrorFileCorrupt);
            if (type == "PLTE") {
                Require(length % 3 == 0 && length <= 768, kTavoErrorFileCorrupt);
                // A repeated table replaces the earlier one. 768 bytes are 256 entries of three,
                // stored red first, while TavoRGBValue is filled blue first.
                colors.clear();
                for (uint32_t i = 0; i < length / 3; ++i)
                    colors.push_back(TavoRGBValue{data[3 * i + 2], data[3 * i + 1], data[3 * i], 0});
            } else if (type == "IDAT") {
                // The compressed stream may be cut at any byte between IDAT chunks, so the pieces
                // are joined before inflating. The limit is checked before the buffer grows.
                Require(compressed.size() + data.size() <= kMaxFileBytes, kTavoErrorFileTooLarge);
                compressed.insert(compressed.end(), data.begin(), data.end());
            } else if (type == "sBIT") {
                if (!data.empty()) significantBits = data[0];
            } else if (type == kVisionChunk) {
                out.visionInfo.assign(data.begin(), data.end());
            } else if (type == "IEND") {
                sawEnd = true;
            } else {
                // Bit 0x20 of the first letter tells optional chunks from critical ones: tEXt (t
                // is 0x74) is passed over, while an unknown name starting with a capital stops the
                // decoding.
                Require((type[0] & 0x20) != 0, kTavoErrorFileFormat);  // an unknown critical chunk
            }
        }
    }
    Require(h.colorType != 3 || !colors.empty(), kTavoErrorFileCorrupt);
    int32_t type;
    if (h.colorType == 0 || h.colorType == 3 || h.colorType == 4)
        type = h.depth == 16 ? kTavoImageU16 : kTavoImageU8;
    else
        type = h.depth == 16 ? kTavoImageRGBU64 : kTavoImageRGB32;
    if (h.colorType == 4) type = h.depth == 16 ? kTavoImageU16 : kTavoImageU8;
    out.colors = colors;
    if (!StartImage(out, type, static_cast<int32_t>(h.width), static_cast<int32_t>(h.height), h.depth * h.Channels()))
        return;
    // Only the first sBIT byte is kept, and it matters only for U16 images and values from 1 to
    // 15; otherwise bitDepth stays as StartImage left it.
    if (type == kTavoImageU16 && significantBits > 0 && significantBits < 16) out.image->bitDepth = significantBits;
    const int bitsPerPixel = h.depth * h.Channels();
    // Filters work on whole bytes, so pixels smaller than a byte use a distance of 1: 4-bit grey
    // gives 4 / 8 = 0, raised to 1.
    const int bytesPerPixel = std::max(1, bitsPerPixel / 8);
    // The passes of Adam7, or the one pass of a plain image.
    struct Pass {
        uint32_t x0, y0, dx, dy;
    };
    const Pass adam7[7] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                           {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    const Pass plain[1] = {{0, 0, 1, 1}};
    const std::span<const Pass> passes = h.interlace ? std::span<const Pass>(adam7) : std::span<const Pass>(plain);
    std::size_t expected = 0;
    for (const Pass& p : passes) {
        // Rounds up the number of columns the pass hits. The comparison comes first because the
        // subtraction is unsigned: at width 3 the pass starting at column 4 has none, and at width
        // 5 it has (5 - 4 + 7) / 8 = 1.
        const uint64_t columns = h.width > p.x0 ? (h.width - p.x0 + p.dx - 1) / p.dx : 0;
        const uint64_t rows = h.height > p.y0 ? (h.height - p.y0 + p.dy - 1) / p.dy : 0;
        // Each row carries one filter byte, but a pass without pixels takes no bytes at all. An
        // interlaced 8 x 8 image of 8-bit grey needs 64 bytes of samples and 15 filter bytes, 79
        // in all.
        if (columns && rows) expected += CheckedSize(rows, (columns * bitsPerPixel + 7) / 8 + 1);
    }
    std::vector<uint8_t> raw = Inflate(compressed, expected);
    // The passes below step through raw without further bounds checks, so its length has to match
    // exactly.
    Require(raw.size() == expected, kTavoErrorFileCorrupt);
    std::size_t at = 0;
    for (const Pass& p : passes) {
        const uint32_t columns = h.width > p.x0 ? (h.width - p.x0 + p.dx - 1) / p.dx : 0;
        const uint32_t rows = h.height > p.y0 ? (h.height - p.y0 + p.dy - 1) / p.dy : 0;
        if (!columns || !rows) continue;
        const std::size_t rowBytes = (static_cast<std::size_t>(columns) * bitsPerPixel + 7) / 8;
        // Each pass is filtered as a picture of its own, which is why its first row starts from
        // zeros again.
        Unfilter(raw.data() + at, rows, rowBytes, bytesPerPixel);
        for (uint32_t r = 0; r < rows; ++r)
            Store(*out.image, h, raw.data() + at + r * (rowBytes + 1) + 1, p.y0 + r * p.dy, p.x0, p.dx, columns);
        at += rows * (rowBytes + 1);
    }
}

namespace {

// Writes length, type, data and CRC. The start position is taken after the length, so the CRC runs
// over type and data just as DecodePNG checks it.
void PutChunk(ByteWriter& out, const char* type, std::span<const uint8_t> data) {
    out.U32(static_cast<uint32_t>(data.size()));
    const std::size_t start = out.Size();
    out.Text(type);
    out.Append(data);
    out.U32(crc32(0, out.Bytes().data() + start, static_cast<uInt>(out.Size() - start)));
}

}  // namespace

// A colour table counts only for U8 images; other types ignore it. The chunks are written in the
// order PNG asks for: header first, sBIT before the table, the table before the pixels.
std::vector<uint8_t> EncodePNG(const TavoImage& image, int32_t speed, bool useBitDepth, const ColorTable& colors,
                               std::span<const uint8_t> visionInfo) {
    const int32_t type = image.type;
    Require(type == kTavoImageU8 || type == kTavoImageU16 || type == kTavoImageRGB32 || type == kTavoImageRGBU64,
            kTavoErrorFileTypeNotSupported);
    Require(image.width > 0 && image.height > 0, kTavoErrorInvalidParameter);
    const bool indexed = type == kTavoImageU8 && !colors.empty();
    const uint8_t depth = type == kTavoImageU16 || type == kTavoImageRGBU64 ? 16 : 8;
    const uint8_t colorType = indexed ? 3 : (type == kTavoImageRGB32 || type == kTavoImageRGBU64 ? 2 : 0);
    const int channels = colorType == 2 ? 3 : 1;
    const std::size_t rowBytes = CheckedSize(image.width, channels * depth / 8);
    std::vector<uint8_t> raw;
    raw.reserve((rowBytes + 1) * image.height);
    for (int32_t y = 0; y < image.height; ++y) {
        // Filter type 0 for the row, meaning its bytes are stored unchanged.
        raw.push_back(0);
        const uint8_t* p = image.PixelAddress(0, y);
        for (int32_t x = 0; x < image.width; ++x) {
            switch (type) {
                case kTavoImageU8:
                    raw.push_back(p[x]);
                    break;
                case kTavoImageU16: {
                    uint16_t v;
                    std::memcpy(&v, p + 2 * x, 2);
                    // High byte first, as PNG stores 16-bit samples.
                    raw.push_back(static_cast<uint8_t>(v >> 8));
                    raw.push_back(static_cast<uint8_t>(v));
                    break;
                }
                case kTavoImageRGB32:
                    raw.push_back(p[4 * x + 2]);
                    raw.push_back(p[4 * x + 1]);
                    raw.push_back(p[4 * x]);
                    break;
                default: {
                    uint16_t v[4];
                    std::memcpy(v, p + 8 * x, 8);
                    // Parts 2, 1, 0 are red, green and blue in memory order; the fourth part is
                    // not written.
                    for (int c : {2, 1, 0}) {
                        raw.push_back(static_cast<uint8_t>(v[c] >> 8));
                        raw.push_back(static_cast<uint8_t>(v[c]));
                    }
                }
            }
        }
    }
    // Speed 0 compresses hardest, 1000 fastest.
    const int level = std::clamp(9 - static_cast<int>(std::clamp(speed, 0, 1000) * 9 / 1000), 1, 9);
    ByteWriter out(true);
    out.Append(kSignature);
    ByteWriter header(true);
    header.U32(static_cast<uint32_t>(image.width));
    header.U32(static_cast<uint32_t>(image.height));
    header.U8(depth);
    header.U8(colorType);
    // Compression method, filter method and interlace, all 0; the rows above were laid out for a
    // plain image.
    header.U8(0);
    header.U8(0);
    header.U8(0);
    PutChunk(out, "IHDR", header.Bytes());
    if (useBitDepth && depth == 16 && image.bitDepth > 0 && image.bitDepth < 16) {
        // sBIT holds one byte per channel, here the same depth for each: three bytes for RGBU64,
        // one for U16.
        std::vector<uint8_t> bits(static_cast<std::size_t>(channels), static_cast<uint8_t>(image.bitDepth));
        PutChunk(out, "sBIT", bits);
    }
    if (indexed) {
        std::vector<uint8_t> table;
        for (const TavoRGBValue& c : colors) {
            table.push_back(c.red);
            table.push_back(c.green);
            table.push_back(c.blue);
        }
        PutChunk(out, "PLTE", table);
    }
    if (!visionInfo.empty()) PutChunk(out, kVisionChunk, visionInfo);
    // The whole picture goes into a single IDAT. The level falls as speed rises: speed 500 gives 9
    // - 4500 / 1000 = 5, and speed 1000 gives 0, which the clamp lifts to 1.
    PutChunk(out, "IDAT", Deflate(raw, level));
    PutChunk(out, "IEND", {});
    return std::move(out.Bytes());
}

}  // namespace hv
