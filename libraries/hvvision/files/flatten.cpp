// Flattening: an image as one block of bytes, and back.
//
//   "RKFL", u16 version (1), u16 0, i32 flatten type, i32 compression, i32 image type, i32 width,
//   i32 height, i32 bit depth, i32 mask offset x, i32 mask offset y, u32 payload bytes, payload,
//   u32 vision information bytes, vision information (only for flatten type 1)
//
// The payload is the pixels row after row (compression 0), a JPEG stream (1) or the pixels deflated
// with zlib (2).
#include <algorithm>
#include <cstring>

#include "hvvision/hvvision.h"
#include "libraries/hvvision/files/codec.h"
#include "libraries/hvvision/files/vision_info_sections.h"

namespace hv {
namespace {

// These five values are written into the blocks themselves, so changing one makes blocks flattened
// earlier unreadable or, worse, read as something else.
constexpr int32_t kFlattenImage = 0;
constexpr int32_t kFlattenImageAndVisionInfo = 1;
constexpr int32_t kCompressionNone = 0;
constexpr int32_t kCompressionJPEG = 1;
constexpr int32_t kCompressionPacked = 2;

// Copies the rows without the border and the gaps between them, so the payload does not depend on
// the stride of the image it came from. An RGB32 image of 3 by 2 pixels gives 2 rows of 12 bytes,
// 24 in all.
std::vector<uint8_t> TightPixels(const TavoImage& image) {
    const std::size_t rowBytes = static_cast<std::size_t>(image.width) * image.BytesPerPixel();
    std::vector<uint8_t> pixels(CheckedSize(rowBytes, image.height));
    for (int32_t y = 0; y < image.height; ++y)
        std::memcpy(pixels.data() + rowBytes * y, image.PixelAddress(0, y), rowBytes);
    return pixels;
}

}  // namespace
}  // namespace hv

extern "C" {

void* HV_CALL tavoFlatten(const TavoImage* image, int32_t type, int32_t compression, int32_t quality, int32_t* size) {
    return hv::Guarded<void*>(nullptr, [&]() -> void* {
        const TavoImage& source = hv::ImageArgument(image);
        hv::Require(size != nullptr, kTavoErrorInvalidParameter);
        hv::Require(type == hv::kFlattenImage || type == hv::kFlattenImageAndVisionInfo, kTavoErrorInvalidParameter);
        hv::Require(compression >= hv::kCompressionNone && compression <= hv::kCompressionPacked,
                    kTavoErrorInvalidParameter);
        std::vector<uint8_t> payload;
        if (compression == hv::kCompressionJPEG) {
            hv::Require(source.type == kTavoImageU8 || source.type == kTavoImageRGB32, kTavoErrorFileTypeNotSupported);
            // EncodeJPEG refuses an image without pixels, so an empty one gets an empty payload,
            // which tavoUnflatten accepts for a pixel size of 0. The clamp makes a negative
            // quality count as 0 here instead of raising.
            if (source.width > 0 && source.height > 0) payload = hv::EncodeJPEG(source, std::clamp(quality, 0, 1000));
        } else {
            payload = hv::TightPixels(source);
            if (compression == hv::kCompressionPacked) payload = hv::Deflate(payload, 6);
        }
        // For flatten type 0 the block stays empty, but its length of 0 is still written, so both
        // types have the same layout.
        const std::vector<uint8_t> info =
            type == hv::kFlattenImageAndVisionInfo ? hv::WriteVisionInfo(source.visionInfo) : std::vector<uint8_t>{};
        hv::ByteWriter out;
        out.Text("RKFL");
        out.U16(1);
        out.U16(0);
        // The order must match the reads in tavoUnflatten. Negative values keep their bit pattern:
        // a mask offset of -3 is stored as 0xFFFFFFFD and read back by I32 as -3.
        for (int32_t v : {type, compression, source.type, source.width, source.height, source.bitDepth,
                          source.maskOffset.x, source.maskOffset.y})
            out.U32(static_cast<uint32_t>(v));
        out.U32(static_cast<uint32_t>(payload.size()));
        out.Append(payload);
        out.U32(static_cast<uint32_t>(info.size()));
        out.Append(info);
        // The size is returned through an int32_t, so a block above 2147483647 bytes is refused
        // before memory for it is allocated.
        hv::Require(out.Size() <= 0x7FFFFFFF, kTavoErrorMemoryFull);
        // The block passes to the caller. Nothing after the allocation can raise, so it cannot be
        // lost on the way out; keep it the last step that may fail.
        void* block = hv::AllocateMemoryBlock(out.Size());
        std::memcpy(block, out.Bytes().data(), out.Size());
        *size = static_cast<int32_t>(out.Size());
        return block;
    });
}

int32_t HV_CALL tavoUnflatten(TavoImage* image, const void* data, uint32_t size) {
    return hv::Guarded(0, [&] {
        TavoImage& target = hv::ImageArgument(image);
        // Null data with size 0 passes here and is then turned down as damaged data by the length
        // test below.
        hv::Require(data != nullptr || size == 0, kTavoErrorInvalidParameter);
        const std::span<const uint8_t> bytes(static_cast<const uint8_t*>(data), size);
        hv::ByteReader in(bytes);
        auto damaged = [](bool ok) { hv::Require(ok, kTavoErrorFlattenedData); };
        // The smallest block is 48 bytes: 8 for the tag, version and zero, 32 for the eight
        // numbers, and 4 for each of the two lengths. The size is tested first, so the comparison
        // never reads a shorter block.
        damaged(size >= 48 && std::memcmp(bytes.data(), "RKFL", 4) == 0);
        in.Skip(4);
        damaged(in.U16() == 1);
        in.Skip(2);
        // Declarators are initialised from left to right, as are the braces of `offset` below, so
        // the reads follow the order in the block. Passing them as function arguments instead
        // would lose that guarantee.
        const int32_t type = in.I32(), compression = in.I32(), imageType = in.I32();
        const int32_t width = in.I32(), height = in.I32(), bitDepth = in.I32();
        const TavoIntegerPoint offset{in.I32(), in.I32()};
        damaged(type == hv::kFlattenImage || type == hv::kFlattenImageAndVisionInfo);
        damaged(compression >= hv::kCompressionNone && compression <= hv::kCompressionPacked);
        damaged(hv::IsImageType(imageType) && width >= 0 && height >= 0 && bitDepth >= 0 && bitDepth <= 16);
        const uint64_t pixelBytes = static_cast<uint64_t>(width) * height * hv::BytesPerPixel(imageType);
        damaged(pixelBytes <= hv::kMaxDecodedBytes);
        const uint32_t payloadBytes = in.U32();
        // The length is compared with what is left rather than added to the position, so a huge
        // value cannot wrap. In a block of 100 bytes the position is 44 here, and a payload above
        // 56 bytes is refused.
        damaged(payloadBytes <= bytes.size() - in.Position());
        const auto payload = in.Take(payloadBytes);
        // The test for 48 bytes covers only an empty payload; a longer one may have used up the
        // bytes of the second length.
        damaged(bytes.size() - in.Position() >= 4);
        const uint32_t infoBytes = in.U32();
        damaged(infoBytes <= bytes.size() - in.Position());
        const auto infoBlock = in.Take(infoBytes);
        // Everything is decoded beside the image before the image changes.
        std::vector<uint8_t> pixels;
        TavoImage decodedJpeg;
        if (compression == hv::kCompressionJPEG && pixelBytes > 0) {
            hv::Decoded decoded;
            decoded.image = &decodedJpeg;
            // Whatever the JPEG decoder raises is reported as damaged flattened data, since the
            // caller passed a block and not a file. Inflating and reading the vision information
            // below do the same.
            try {
                hv::DecodeJPEG(payload, decoded);
            } catch (const hv::Failure&) {
                hv::Raise(kTavoErrorFlattenedData);
            }
            // The copy at the end takes its row length and row count from the header, so a JPEG of
            // another size or type would be read outside its rows.
            damaged(decodedJpeg.width == width && decodedJpeg.height == height && decodedJpeg.type == imageType);
        } else if (compression == hv::kCompressionPacked) {
            try {
                pixels = hv::Inflate(payload, pixelBytes);
            } catch (const hv::Failure&) {
                hv::Raise(kTavoErrorFlattenedData);
            }
        } else {
            pixels.assign(payload.begin(), payload.end());
        }
        // Stored and inflated pixels must fill the image exactly: a U8 image of 10 by 4 needs 40
        // bytes, and 39 or 41 are refused. JPEG pixels are in `decodedJpeg` and were checked
        // above.
        damaged(compression == hv::kCompressionJPEG || pixels.size() == pixelBytes);
        hv::VisionInfoStore info;
        if (type == hv::kFlattenImageAndVisionInfo) {
            try {
                info = hv::ReadVisionInfo(infoBlock);
            } catch (const hv::Failure&) {
                hv::Raise(kTavoErrorFlattenedData);
            }
        }
        // From here on the target changes, so every check and decoding step belongs above. It
        // keeps its own border, because the block does not record one.
        target.Reshape(imageType, width, height, target.border, false);
        const std::size_t rowBytes = static_cast<std::size_t>(width) * hv::BytesPerPixel(imageType);
        // Rows are copied one at a time because the target's rows may lie further apart than
        // `rowBytes`. An image of width 0 has nothing to copy, whatever its height.
        for (int32_t y = 0; rowBytes > 0 && y < height; ++y) {
            const uint8_t* row =
                compression == hv::kCompressionJPEG ? decodedJpeg.PixelAddress(0, y) : pixels.data() + rowBytes * y;
            std::memcpy(target.PixelAddress(0, y), row, rowBytes);
        }
        target.bitDepth = bitDepth;
        target.maskOffset = offset;
        // A block of type 0 leaves the target's own vision information in place.
        if (type == hv::kFlattenImageAndVisionInfo) target.visionInfo = std::move(info);
        return 1;
    });
}

}  // extern "C"
