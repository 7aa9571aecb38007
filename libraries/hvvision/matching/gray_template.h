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

// A colour template: its lightness as a grayscale template, its pixels in HSL form for its spectrum,
// and which colours its comparisons leave out.
struct ColorTemplate final : VisionInfoItem {
    GrayTemplate shape;
    cv::Mat hsl;  // CV_8UC4 as HslOf gives it
    int32_t featureMode = 0;
    int32_t ignoreBlackAndWhite = 0;
    int32_t saturation = 80;
    std::vector<std::vector<double>> ignored;  // spectra whose colours are left out

    std::unique_ptr<VisionInfoItem> Clone() const override {
        auto copy = std::make_unique<ColorTemplate>(*this);
        copy->shape.pixels = shape.pixels.clone();
        copy->hsl = hsl.clone();
        return copy;
    }
};

std::vector<uint8_t> WriteGrayTemplate(const GrayTemplate& item);
// Raises kTavoErrorInvalidParameter for bytes that are no grayscale template of this format.
std::unique_ptr<GrayTemplate> ReadGrayTemplate(const uint8_t* bytes, size_t size);

std::vector<uint8_t> WriteColorTemplate(const ColorTemplate& item);
std::unique_ptr<ColorTemplate> ReadColorTemplate(const uint8_t* bytes, size_t size);

}  // namespace hv
