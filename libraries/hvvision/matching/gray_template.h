// What learning a grayscale pattern leaves with the template image: the template's pixels and what it
// was learned for. Matching builds its pyramids from it; files and flattening carry it as bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include <opencv2/core.hpp>

#include "libraries/hvvision/image/image.h"

namespace hv {

struct GrayTemplate final : VisionInfoItem {
    int32_t learnMode = 1;        // kTavoLearn...
    int32_t coarseAngleStep = 0;  // degrees of the coarse angle search; 0 chooses from the size
    int32_t finalAngleStep = 1;   // degrees that the search narrows to before it interpolates
    cv::Mat pixels;               // CV_32F, the template as learned

    bool ForShift() const { return learnMode != 2; }
    bool ForRotation() const { return learnMode != 1; }
    std::unique_ptr<VisionInfoItem> Clone() const override {
        auto copy = std::make_unique<GrayTemplate>(*this);
        copy->pixels = pixels.clone();
        return copy;
    }
};

std::vector<uint8_t> WriteGrayTemplate(const GrayTemplate& item);
// Raises kTavoErrorInvalidParameter for bytes that are no grayscale template of this format.
std::unique_ptr<GrayTemplate> ReadGrayTemplate(const uint8_t* bytes, size_t size);

}  // namespace hv
