// The library's image: pixels of one of eight types with a border, a mask offset, a bit depth and a
// store of extra vision information.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <opencv2/core.hpp>

#include "hvvision/types.h"

namespace hv {

// One kind of extra vision information that an image carries (calibration, overlays, templates,
// custom data). Copying an image copies every item.
class VisionInfoItem {
  public:
    virtual ~VisionInfoItem() = default;
    virtual std::unique_ptr<VisionInfoItem> Clone() const = 0;
};

class VisionInfoStore {
  public:
    VisionInfoStore() = default;
    VisionInfoStore(const VisionInfoStore& other);
    VisionInfoStore& operator=(const VisionInfoStore& other);

    uint32_t Types() const;
    // Removes the kinds whose bits are set.
    void Remove(uint32_t types);
    VisionInfoItem* Find(uint32_t type) const;
    void Put(uint32_t type, std::unique_ptr<VisionInfoItem> item);

    template <class Item>
    Item& GetOrAdd(uint32_t type) {
        if (VisionInfoItem* found = Find(type)) return static_cast<Item&>(*found);
        auto made = std::make_unique<Item>();
        Item& item = *made;
        Put(type, std::move(made));
        return item;
    }

  private:
    std::map<uint32_t, std::unique_ptr<VisionInfoItem>> items_;
};

// Custom data: byte blocks under text keys, in the order of their first writing.
struct CustomData final : VisionInfoItem {
    std::vector<std::pair<std::string, std::vector<uint8_t>>> entries;
    std::unique_ptr<VisionInfoItem> Clone() const override { return std::make_unique<CustomData>(*this); }
};

int BytesPerPixel(int32_t type);
int OpenCvType(int32_t type);
bool IsImageType(int32_t type);

}  // namespace hv

struct TavoImage {
    int32_t type = kTavoImageU8;
    int32_t border = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t bitDepth = 0;
    TavoIntegerPoint maskOffset{};
    std::unique_ptr<uint8_t[]> pixels;  // (height + 2 border) rows of `stride` bytes
    std::size_t stride = 0;
    hv::VisionInfoStore visionInfo;

    int BytesPerPixel() const { return hv::BytesPerPixel(type); }
    uint8_t* PixelAddress(int32_t x, int32_t y) const {
        return pixels.get() + static_cast<std::size_t>(y + border) * stride +
               static_cast<std::size_t>(x + border) * BytesPerPixel();
    }
    // The width x height pixels (without border) as a matrix over the image's own memory.
    cv::Mat View() const;
    bool Contains(int32_t x, int32_t y) const { return x >= 0 && y >= 0 && x < width && y < height; }

    // Gives the image a type, size and border. The pixel memory stays where it is when its layout does
    // not change; otherwise the pixels are kept where keepPixels says so and are 0 elsewhere.
    void Reshape(int32_t newType, int32_t newWidth, int32_t newHeight, int32_t newBorder, bool keepPixels);
};

namespace hv {

// Checks an image argument: null raises kTavoErrorNoImage, anything but a library image
// kTavoErrorBadImage.
TavoImage& ImageArgument(const TavoImage* image);
void CopyImage(TavoImage& destination, const TavoImage& source);

// One plane of complex pixels (0 real, 1 imaginary, 2 magnitude, 3 phase in radians), read or written
// (a new magnitude keeps the phase, a new phase the magnitude); values are CV_32F of the same size.
cv::Mat ReadComplexPlane(const cv::Mat& complex, int32_t plane);
void WriteComplexPlane(cv::Mat& complex, const cv::Mat& values, int32_t plane);

}  // namespace hv
