// Images: creation, properties and the store of extra vision information.
#include "libraries/hvvision/image/image.h"

#include <cstring>

#include "hvvision/hvvision.h"
#include "libraries/hvvision/core/library.h"

namespace hv {

// Manages an image's pixel memory, its simple properties and the typed items of its vision
// information. Size, type and border changes go through TavoImage::Reshape, which checks
// everything and allocates before it alters a member, so a refused change leaves the image as it
// was. The exported functions are thin wrappers that run in hv::Guarded, validate the handle with
// ImageArgument and then read or change the image. VisionInfoStore owns its items by type and
// clones them when an image is copied. An unknown pixel type has size 0 here, which is how types
// are validated.
int BytesPerPixel(int32_t type) {
    switch (type) {
        case kTavoImageU8:
            return 1;
        case kTavoImageI16:
        case kTavoImageU16:
            return 2;
        case kTavoImageSGL:
        case kTavoImageRGB32:
        case kTavoImageHSL32:
            return 4;
        case kTavoImageComplex:
        case kTavoImageRGBU64:
            return 8;
        default:
            return 0;
    }
}

// RGB32 and HSL32 share one layout of four 8-bit channels. The default stands for RGBU64 but also
// catches unknown types, so the type must have been validated before.
int OpenCvType(int32_t type) {
    switch (type) {
        case kTavoImageU8:
            return CV_8UC1;
        case kTavoImageI16:
            return CV_16SC1;
        case kTavoImageU16:
            return CV_16UC1;
        case kTavoImageSGL:
            return CV_32FC1;
        case kTavoImageComplex:
            return CV_32FC2;
        case kTavoImageRGB32:
        case kTavoImageHSL32:
            return CV_8UC4;
        default:
            return CV_16UC4;
    }
}

bool IsImageType(int32_t type) { return BytesPerPixel(type) != 0; }

VisionInfoStore::VisionInfoStore(const VisionInfoStore& other) { *this = other; }

// The clones are built in a separate map and moved in at the end, so a Clone that throws leaves
// this store intact. How deep a copy goes is up to the item: a cloned Calibration still shares its
// correction table.
VisionInfoStore& VisionInfoStore::operator=(const VisionInfoStore& other) {
    if (this == &other) return *this;
    std::map<uint32_t, std::unique_ptr<VisionInfoItem>> copies;
    for (const auto& [type, item] : other.items_) copies.emplace(type, item->Clone());
    items_ = std::move(copies);
    return *this;
}

// Combines the keys into one bit mask, 0 for an empty store.
uint32_t VisionInfoStore::Types() const {
    uint32_t types = 0;
    for (const auto& entry : items_) types |= entry.first;
    return types;
}

// Takes a mask, so one call can remove several types; bits with no item are ignored.
void VisionInfoStore::Remove(uint32_t types) {
    std::erase_if(items_, [&](const auto& entry) { return (entry.first & types) != 0; });
}

// Looks for exactly this key, not for a mask as Remove does. The store keeps ownership, and the
// pointer dies when the item is removed or replaced.
VisionInfoItem* VisionInfoStore::Find(uint32_t type) const {
    const auto found = items_.find(type);
    return found == items_.end() ? nullptr : found->second.get();
}

// An item already stored under this type is destroyed and replaced.
void VisionInfoStore::Put(uint32_t type, std::unique_ptr<VisionInfoItem> item) { items_[type] = std::move(item); }

// Checks the pointer against the registered blocks before any field is read, so a pointer to
// another kind of block gives kTavoErrorBadImage. The const_cast lets const and non-const entry
// points share this helper; those that take a const image must not change it.
TavoImage& ImageArgument(const TavoImage* image) {
    Require(image != nullptr, kTavoErrorNoImage);
    Require(IsBlockOfKind(image, BlockKind::Image), kTavoErrorBadImage);
    return *const_cast<TavoImage*>(image);
}

void CopyImage(TavoImage& destination, const TavoImage& source) {
    // Needed for more than speed: the Reshape below would clear the pixels that are about to be
    // copied.
    if (&destination == &source) return;
    VisionInfoStore info = source.visionInfo;  // copied first: a failure leaves the destination as it was
    destination.Reshape(source.type, source.width, source.height, source.border, false);
    const std::size_t rowBytes = static_cast<std::size_t>(source.width) * source.BytesPerPixel();
    // Only the width x height pixels are copied, row by row. The destination takes the border size
    // of the source, but its border pixels stay 0 from Reshape.
    for (int32_t y = 0; y < source.height; ++y) {
        std::memcpy(destination.PixelAddress(0, y), source.PixelAddress(0, y), rowBytes);
    }
    destination.bitDepth = source.bitDepth;
    destination.maskOffset = source.maskOffset;
    destination.visionInfo = std::move(info);
}

}  // namespace hv

// The matrix shares the image's memory and leaves out the border, so writes through it change the
// image. It must not be used after a Reshape that replaces the memory. An image without pixels
// gives an empty matrix and no address is taken.
cv::Mat TavoImage::View() const {
    if (width == 0 || height == 0) return cv::Mat(height, width, hv::OpenCvType(type));
    return cv::Mat(height, width, hv::OpenCvType(type), PixelAddress(0, 0), stride);
}

// Pixels are kept only if keepPixels is set and the bytes per pixel stay the same; otherwise the
// whole image becomes 0. Bit depth, mask offset and vision information are not touched, so callers
// adjust those themselves.
void TavoImage::Reshape(int32_t newType, int32_t newWidth, int32_t newHeight, int32_t newBorder, bool keepPixels) {
    using namespace hv;
    Require(IsImageType(newType), kTavoErrorBadImageType);
    Require(newWidth >= 0 && newHeight >= 0, kTavoErrorInvalidParameter);
    Require(newBorder >= 0, kTavoErrorBadBorderSize);
    const int bytes = hv::BytesPerPixel(newType);
    // Rows start on 16-byte boundaries.
    const std::size_t rowBytes = CheckedSize(int64_t{newWidth} + 2 * int64_t{newBorder}, bytes);
    // Rounds up to a multiple of 16: 16 bytes stay 16, while 17 become (17 + 15) / 16 * 16 = 32.
    const std::size_t newStride = (rowBytes + 15) / 16 * 16;
    const std::size_t total = CheckedSize(int64_t{newHeight} + 2 * int64_t{newBorder}, newStride);
    // Pixels beyond a gigabyte are refused as memory that cannot be had: a 32-bit process has no room for
    // them, and in 64 bits merely clearing them would take the caller's thread for minutes.
    constexpr std::size_t kLargestImageBytes = std::size_t{1} << 30;
    Require(total <= kLargestImageBytes, kTavoErrorMemoryFull);
    // Width is compared separately because different widths can round to the same stride.
    const bool sameLayout = pixels != nullptr && newStride == stride && newHeight == height && newBorder == border &&
                            bytes == BytesPerPixel();
    // The memory is reused, so existing views stay valid. With keepPixels, a change between types
    // of equal size, such as I16 to U16, keeps the raw bits and converts nothing.
    if (sameLayout && newWidth == width) {
        if (!keepPixels) std::memset(pixels.get(), 0, total);
        type = newType;
        return;
    }
    // The trailing () zeroes the memory, so the border and newly gained pixels start at 0. A size
    // of 0 leaves the pointer null.
    std::unique_ptr<uint8_t[]> memory(total == 0 ? nullptr : new uint8_t[total]());
    if (keepPixels && pixels != nullptr && bytes == BytesPerPixel()) {
        // The top left part common to both sizes survives: going from 4 x 3 to 6 x 2 keeps 4
        // columns and 2 rows.
        const int32_t keptWidth = std::min(width, newWidth), keptHeight = std::min(height, newHeight);
        for (int32_t y = 0; y < keptHeight; ++y) {
            // The target offset uses the new layout, while PixelAddress still reads the old one,
            // so this must run before the members below change. With border 3, stride 32 and 1
            // byte per pixel, row 0 starts at 3 * 32 + 3 = 99.
            std::memcpy(memory.get() + static_cast<std::size_t>(y + newBorder) * newStride +
                            static_cast<std::size_t>(newBorder) * bytes,
                        PixelAddress(0, y), static_cast<std::size_t>(keptWidth) * bytes);
        }
    }
    pixels = std::move(memory);
    stride = newStride;
    type = newType;
    width = newWidth;
    height = newHeight;
    border = newBorder;
}

extern "C" {

TavoImage* HV_CALL tavoCreateImage(int32_t type, int32_t borderSize) {
    return hv::Guarded<TavoImage*>(nullptr, [&] {
        hv::Require(hv::IsImageType(type), kTavoErrorBadImageType);
        hv::Require(borderSize >= 0, kTavoErrorBadBorderSize);
        auto made = std::make_unique<TavoImage>();
        made->Reshape(type, 0, 0, borderSize, false);
        // Registered while the unique_ptr still owns the image, so a throw here frees it. The
        // lambda restores the real type, because deleting through void* would not run the
        // destructor.
        hv::RegisterBlock(made.get(), hv::BlockKind::Image, [](void* p) { delete static_cast<TavoImage*>(p); });
        return made.release();
    });
}

int32_t HV_CALL tavoDuplicate(TavoImage* destination, const TavoImage* source) {
    return hv::Guarded(0, [&] {
        hv::CopyImage(hv::ImageArgument(destination), hv::ImageArgument(source));
        return 1;
    });
}

int32_t HV_CALL tavoGetImageType(const TavoImage* image, int32_t* type) {
    return hv::Guarded(0, [&] {
        hv::Require(type != nullptr, kTavoErrorInvalidParameter);
        *type = hv::ImageArgument(image).type;
        return 1;
    });
}

int32_t HV_CALL tavoGetImageSize(const TavoImage* image, int32_t* width, int32_t* height) {
    return hv::Guarded(0, [&] {
        const TavoImage& checked = hv::ImageArgument(image);
        // Either output may be null when the caller wants just one of the two.
        if (width != nullptr) *width = checked.width;
        if (height != nullptr) *height = checked.height;
        return 1;
    });
}

int32_t HV_CALL tavoSetImageSize(TavoImage* image, int32_t width, int32_t height) {
    return hv::Guarded(0, [&] {
        TavoImage& checked = hv::ImageArgument(image);
        // Setting the current size leaves the pixels alone; any other size clears them all,
        // including those that would still fit.
        checked.Reshape(checked.type, width, height, checked.border,
                        width == checked.width && height == checked.height);
        return 1;
    });
}

int32_t HV_CALL tavoGetBorderSize(const TavoImage* image, int32_t* borderSize) {
    return hv::Guarded(0, [&] {
        hv::Require(borderSize != nullptr, kTavoErrorInvalidParameter);
        *borderSize = hv::ImageArgument(image).border;
        return 1;
    });
}

int32_t HV_CALL tavoPrivSetImageBorderSize(TavoImage* image, int32_t borderSize, int32_t keepPixels) {
    return hv::Guarded(0, [&] {
        TavoImage& checked = hv::ImageArgument(image);
        // Pixels move to their place inside the new border, but the content of the old border is
        // not carried over when its size changes.
        checked.Reshape(checked.type, checked.width, checked.height, borderSize, keepPixels != 0);
        return 1;
    });
}

int32_t HV_CALL tavoSetBorderSize(TavoImage* image, int32_t borderSize) {
    return tavoPrivSetImageBorderSize(image, borderSize, 1);
}

int32_t HV_CALL tavoGetBytesPerPixel(const TavoImage* image, int32_t* bytes) {
    return hv::Guarded(0, [&] {
        hv::Require(bytes != nullptr, kTavoErrorInvalidParameter);
        *bytes = hv::ImageArgument(image).BytesPerPixel();
        return 1;
    });
}

int32_t HV_CALL tavoGetBitDepth(const TavoImage* image, int32_t* bitDepth) {
    return hv::Guarded(0, [&] {
        hv::Require(bitDepth != nullptr, kTavoErrorInvalidParameter);
        *bitDepth = hv::ImageArgument(image).bitDepth;
        return 1;
    });
}

int32_t HV_CALL tavoSetBitDepth(TavoImage* image, int32_t bitDepth) {
    return hv::Guarded(0, [&] {
        TavoImage& checked = hv::ImageArgument(image);
        const bool sixteenBit =
            checked.type == kTavoImageI16 || checked.type == kTavoImageU16 || checked.type == kTavoImageRGBU64;
        // 0 is accepted for every type, while 1 to 16 needs 16-bit channels: 12 is valid for U16
        // and refused for U8.
        hv::Require(bitDepth == 0 || (sixteenBit && bitDepth >= 1 && bitDepth <= 16), kTavoErrorInvalidParameter);
        checked.bitDepth = bitDepth;
        return 1;
    });
}

int32_t HV_CALL tavoGetMaskOffset(const TavoImage* image, TavoIntegerPoint* offset) {
    return hv::Guarded(0, [&] {
        hv::Require(offset != nullptr, kTavoErrorInvalidParameter);
        *offset = hv::ImageArgument(image).maskOffset;
        return 1;
    });
}

int32_t HV_CALL tavoSetMaskOffset(TavoImage* image, TavoIntegerPoint offset) {
    return hv::Guarded(0, [&] {
        hv::ImageArgument(image).maskOffset = offset;
        return 1;
    });
}

int32_t HV_CALL tavoIsImageEmpty(const TavoImage* image, int32_t* empty) {
    return hv::Guarded(0, [&] {
        hv::Require(empty != nullptr, kTavoErrorInvalidParameter);
        // The border does not count, since View leaves it out. reshape(1) spreads the channels
        // into columns because countNonZero takes a single channel: a 3 x 2 RGB32 image is counted
        // as 12 x 2 values.
        const TavoImage& checked = hv::ImageArgument(image);
        // Clear: every pixel is 0 (every channel of it), which an image without pixels is too.
        const cv::Mat view = checked.View();
        *empty = view.empty() || cv::countNonZero(view.reshape(1)) == 0 ? 1 : 0;
        return 1;
    });
}

int32_t HV_CALL tavoPrivChangeImageType(TavoImage* destination, TavoImage* source, int32_t type, const void* reserved,
                                        int32_t flags) {
    return hv::Guarded(0, [&] {
        TavoImage& checked = hv::ImageArgument(source);
        // The change is made in place, so a destination may only be null or the source itself.
        hv::Require(destination == nullptr || destination == source, kTavoErrorInvalidParameter);
        hv::Require(reserved == nullptr && flags == 0, kTavoErrorInvalidParameter);
        // The type the image has already changes nothing, its pixels least of all.
        if (type == checked.type) return 1;
        // No values are converted: the pixels are cleared even if both types have the same size.
        checked.Reshape(type, checked.width, checked.height, checked.border, false);
        // Keeps the rule of tavoSetBitDepth that only types with 16-bit channels have a non-zero
        // depth.
        if (checked.bitDepth != 0 && type != kTavoImageI16 && type != kTavoImageU16 && type != kTavoImageRGBU64) {
            checked.bitDepth = 0;
        }
        return 1;
    });
}

int32_t HV_CALL tavoPrivPrepareImage(TavoImage* image, int32_t type, int32_t width, int32_t height) {
    return hv::Guarded(0, [&] {
        TavoImage& checked = hv::ImageArgument(image);
        // Clears the pixels even when type and size already match, and keeps the border size.
        checked.Reshape(type, width, height, checked.border, false);
        return 1;
    });
}

int32_t HV_CALL tavoPrivSetImageHeight(TavoImage* image, int32_t height) {
    return hv::Guarded(0, [&] {
        TavoImage& checked = hv::ImageArgument(image);
        // Unlike tavoSetImageSize this keeps the remaining rows; going from 480 to 500 adds 20
        // rows of zeros.
        checked.Reshape(checked.type, checked.width, height, checked.border, true);
        return 1;
    });
}

int32_t HV_CALL tavoGetVisionInfoTypes(const TavoImage* image, uint32_t* types) {
    return hv::Guarded(0, [&] {
        hv::Require(types != nullptr, kTavoErrorInvalidParameter);
        *types = hv::ImageArgument(image).visionInfo.Types();
        return 1;
    });
}

int32_t HV_CALL tavoIsVisionInfoPresent(const TavoImage* image, uint32_t types, int32_t* present) {
    return hv::Guarded(0, [&] {
        hv::Require(present != nullptr, kTavoErrorInvalidParameter);
        *present = (hv::ImageArgument(image).visionInfo.Types() & types) != 0 ? 1 : 0;
        return 1;
    });
}

int32_t HV_CALL tavoRemoveVisionInfo2(TavoImage* image, uint32_t types) {
    return hv::Guarded(0, [&] {
        // Removing types the image does not carry still succeeds.
        hv::ImageArgument(image).visionInfo.Remove(types);
        return 1;
    });
}

TavoIntegerPoint HV_CALL tavoMakePoint(int32_t x, int32_t y) { return TavoIntegerPoint{x, y}; }
TavoPoint HV_CALL tavoMakePointFloat(float x, float y) { return TavoPoint{x, y}; }
// The arguments run top, left, height, width, so the vertical value comes first, unlike the x, y
// order of the points.
TavoRect HV_CALL tavoMakeRect(int32_t top, int32_t left, int32_t height, int32_t width) {
    return TavoRect{top, left, height, width};
}

}  // extern "C"
