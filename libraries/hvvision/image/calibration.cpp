// Simple calibration: a unit and the size of a pixel, kept in the image's vision information.
#include "libraries/hvvision/image/calibration.h"

#include <cmath>

#include "hvvision/hvvision.h"
#include "libraries/hvvision/core/library.h"

namespace hv {

void ReadCalibration(const TavoImage& image, int32_t* unit, float* xDistance, float* yDistance) {
    const SimpleCalibration none;
    const auto* found = static_cast<const SimpleCalibration*>(image.visionInfo.Find(kTavoVisionInfoCalibration));
    const SimpleCalibration& calibration = found != nullptr ? *found : none;
    if (unit != nullptr) *unit = calibration.unit;
    if (xDistance != nullptr) *xDistance = calibration.xDistance;
    if (yDistance != nullptr) *yDistance = calibration.yDistance;
}

}  // namespace hv

extern "C" {

int32_t HV_CALL tavoSetCalibrationInfo(TavoImage* image, int32_t unit, float xDistance, float yDistance) {
    return hv::Guarded(0, [&] {
        TavoImage& checked = hv::ImageArgument(image);
        hv::Require(unit >= 0 && unit < hv::kCalibrationUnitCount, kTavoErrorInvalidParameter);
        hv::Require(std::isfinite(xDistance) && std::isfinite(yDistance) && xDistance > 0 && yDistance > 0,
                    kTavoErrorInvalidParameter);
        auto& calibration = checked.visionInfo.GetOrAdd<hv::SimpleCalibration>(kTavoVisionInfoCalibration);
        calibration.unit = unit;
        calibration.xDistance = xDistance;
        calibration.yDistance = yDistance;
        return 1;
    });
}

int32_t HV_CALL tavoGetCalibrationInfo(const TavoImage* image, int32_t* unit, float* xDistance, float* yDistance) {
    return hv::Guarded(0, [&] {
        const TavoImage& checked = hv::ImageArgument(image);
        hv::Require(unit != nullptr && xDistance != nullptr && yDistance != nullptr, kTavoErrorInvalidParameter);
        hv::ReadCalibration(checked, unit, xDistance, yDistance);
        return 1;
    });
}

}  // extern "C"
