// Our own image format, for every image type: a header, the pixels row after row as the image holds
// them (little-endian), and the block of vision information.
//
//   "RKIF", u16 version (1), u16 0, i32 type, i32 width, i32 height, i32 bit depth, i32 mask offset x,
//   i32 mask offset y, u32 pixel bytes, pixels, u32 vision information bytes, vision information
#include <algorithm>
#include <cstring>

#include "libraries/hvvision/files/codec.h"

namespace hv {

void DecodeRKIF(std::span<const uint8_t> bytes, Decoded& out) {
    ByteReader in(bytes);
    in.Skip(4);
    const uint16_t version = in.U16();
    Require(version == 1, version > 1 ? kTavoErrorFileFormat : kTavoErrorFileCorrupt);
    in.Skip(2);
    const int32_t type = in.I32(), width = in.I32(), height = in.I32(), bitDepth = in.I32();
    const TavoIntegerPoint offset{in.I32(), in.I32()};
    Require(IsImageType(type), kTavoErrorFileCorrupt);
    Require(width >= 0 && height >= 0, kTavoErrorFileCorrupt);
    Require(bitDepth >= 0 && bitDepth <= 16, kTavoErrorFileCorrupt);
    const uint32_t pixelBytes = in.U32();
    Require(static_cast<uint64_t>(width) * height * BytesPerPixel(type) == pixelBytes, kTavoErrorFileCorrupt);
    const auto pixels = in.Take(pixelBytes);
    const auto info = in.Take(in.U32());
    out.visionInfo.assign(info.begin(), info.end());
    if (width == 0 || height == 0) {
        // An empty image is a valid picture of our own format.
        out.width = width;
        out.height = height;
        out.type = type;
        out.bitsPerPixel = 8 * BytesPerPixel(type);
        if (out.image) out.image->Reshape(type, width, height, out.image->border, false);
    } else if (!StartImage(out, type, width, height, 8 * BytesPerPixel(type))) {
        return;
    }
    if (!out.image) return;
    out.image->bitDepth = bitDepth;
    out.image->maskOffset = offset;
    const std::size_t rowBytes = static_cast<std::size_t>(width) * BytesPerPixel(type);
    for (int32_t y = 0; y < height; ++y)
        std::memcpy(out.image->PixelAddress(0, y), pixels.data() + rowBytes * y, rowBytes);
}

std::vector<uint8_t> EncodeRKIF(const TavoImage& image, std::span<const uint8_t> visionInfo) {
    const std::size_t rowBytes = static_cast<std::size_t>(image.width) * image.BytesPerPixel();
    ByteWriter out;
    out.Text("RKIF");
    out.U16(1);
    out.U16(0);
    for (int32_t v : {image.type, image.width, image.height, image.bitDepth, image.maskOffset.x, image.maskOffset.y})
        out.U32(static_cast<uint32_t>(v));
    out.U32(static_cast<uint32_t>(CheckedSize(rowBytes, image.height)));
    for (int32_t y = 0; y < image.height; ++y) out.Append({image.PixelAddress(0, y), rowBytes});
    out.U32(static_cast<uint32_t>(visionInfo.size()));
    out.Append(visionInfo);
    return std::move(out.Bytes());
}

}  // namespace hv
