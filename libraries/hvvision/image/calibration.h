// The spatial calibration an image carries in its vision information: how a pixel position maps to a
// real-world position and back, with what it was learned from.
//
// Every calibration is a mapping of the image's pixel positions to real-world positions in the frame of
// its axis. Simple calibrations and corrected images scale and turn (an affine map); perspective
// calibrations are a homography; nonlinear ones add a cubic polynomial to the homography, which takes up
// lens distortion. The inverse map is kept beside the forward one. Measurements that only need the size
// of a pixel read xDistance and yDistance: for a learned calibration, the size at the centre of its
// calibrated part.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include <opencv2/core.hpp>

#include "hvvision/calibration.h"
#include "libraries/hvvision/image/image.h"
#include "libraries/hvvision/region/contour.h"

namespace hv {

// The number of calibration units (0 undefined ... 12 step).
constexpr int32_t kCalibrationUnitCount = 13;

// A homography followed, when polynomial is set, by a cubic polynomial in the normalised input.
struct CalibrationMap {
    std::array<double, 9> h = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    bool polynomial = false;
    std::array<double, 10> px{}, py{};  // coefficients of 1, x, y, x^2, xy, y^2, x^3, x^2 y, x y^2, y^3
    cv::Point2d centre{0, 0};           // of the polynomial's input
    double scale = 1;

    cv::Point2d operator()(cv::Point2d p) const;
    // The same map for inputs moved by `shift` (the map of p is this map of p + shift).
    CalibrationMap ShiftedInput(cv::Point2d shift) const;
};

struct CorrectionTable;

struct Calibration final : VisionInfoItem {
    int32_t unit = 0;
    float xDistance = 1.0f;
    float yDistance = 1.0f;
    int32_t method = kTavoSimpleCalibration;
    TavoCoordinateSystem axis = {{0, 0}, 0, 1};
    Priv_LearnCalibrationOptions options = {kTavoPerspectiveCalibration, kTavoScaleToPreserveArea,
                                            kTavoCorrectUserRegions, 0, 0};
    Priv_GridDescriptor grid = {1, 1, 0};
    TavoRange threshold = {0, 128};
    float score = 1000;
    CalibrationMap toReal, toPixel;
    std::vector<TavoContour> userRegions, calibrationRegions;
    cv::Mat errorMap;  // CV_32F, one value a pixel in real-world units; empty without one
    // The correction of a whole image of one size, worked out once; copies of the calibration share it,
    // a changed calibration drops it.
    mutable std::shared_ptr<const CorrectionTable> correction;

    std::unique_ptr<VisionInfoItem> Clone() const override { return std::make_unique<Calibration>(*this); }
    // A calibration without mappings: unit and pixel size only.
    static Calibration Simple(int32_t unit, float xDistance, float yDistance);
};

// An image without calibration reads unit 0 (undefined) and 1 x 1 per pixel.
void ReadCalibration(const TavoImage& image, int32_t* unit, float* xDistance, float* yDistance);
// The calibration of an image, or null.
const Calibration* FindCalibration(const TavoImage& image);

// The calibration as the bytes of its vision-information section, and back (kTavoErrorFileCorrupt for
// bytes that do not hold one).
std::vector<uint8_t> WriteCalibration(const Calibration& calibration);
Calibration ReadCalibrationBytes(const uint8_t* bytes, size_t size);

}  // namespace hv
