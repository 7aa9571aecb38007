// The simple calibration an image carries in its vision information: a unit and the real-world size of
// one pixel along x and y.
#pragma once

#include <cstdint>

#include "libraries/hvvision/image/image.h"

namespace hv {

// The number of calibration units (0 undefined ... 12 step).
constexpr int32_t kCalibrationUnitCount = 13;

struct SimpleCalibration final : VisionInfoItem {
    int32_t unit = 0;
    float xDistance = 1.0f;
    float yDistance = 1.0f;
    std::unique_ptr<VisionInfoItem> Clone() const override { return std::make_unique<SimpleCalibration>(*this); }
};

// An image without calibration reads unit 0 (undefined) and 1 x 1 per pixel.
void ReadCalibration(const TavoImage& image, int32_t* unit, float* xDistance, float* yDistance);

}  // namespace hv
