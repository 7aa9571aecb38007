// Morphology on grey and binary images with square or hexagonal structuring elements.
#pragma once

#include <cstdint>
#include <vector>

#include <opencv2/core.hpp>

#include "hvvision/types.h"

namespace hv {

// A structuring element ready for OpenCV: in square mode one kernel; in hexagonal mode one kernel for
// the pixels of even rows and one for those of odd rows (whose rows lie half a pixel to the right), the
// element's rows at an odd distance from its centre using their first width - 1 values.
class StructuringElement {
  public:
    // The library's default when element is null: 3 x 3 ones, square.
    explicit StructuringElement(const TavoStructuringElement* element);

    bool Hexagonal() const { return hexagonal_; }
    const cv::Mat& Even() const { return even_; }
    const cv::Mat& Odd() const { return odd_; }
    cv::Point Anchor() const { return anchor_; }
    // The pixel offsets (dx, dy) the element covers for a pixel on an even (or odd) row.
    std::vector<cv::Point> Offsets(bool oddRow) const;
    // True for the default 3 x 3 square of ones.
    bool IsSquareOfOnes3x3() const { return squareOnes3_; }
    // The element's hit-or-miss kernels (1 must be object, -1 must be background, 0 either).
    cv::Mat HitMissEven() const { return hitMissEven_; }
    cv::Mat HitMissOdd() const { return hitMissOdd_; }

  private:
    bool hexagonal_ = false;
    bool squareOnes3_ = false;
    cv::Mat even_, odd_, hitMissEven_, hitMissOdd_;
    cv::Point anchor_;
};

enum class MorphPrimitive { Erode, Dilate, HitMiss };

// out = the primitive of in (any grey type; hit-or-miss on 0/1 U8 images only). out may be in.
void Morph(MorphPrimitive primitive, const cv::Mat& in, cv::Mat& out, const StructuringElement& element);

// Operations of the morphology functions.
enum {
    kMorphAutoMedian = 0,
    kMorphClose = 1,
    kMorphDilate = 2,
    kMorphErode = 3,
    kMorphGradient = 4,
    kMorphGradientOut = 5,
    kMorphGradientIn = 6,
    kMorphHitMiss = 7,
    kMorphOpen = 8,
    kMorphProperClose = 9,
    kMorphProperOpen = 10,
    kMorphThick = 11,
    kMorphThin = 12
};

// A binary U8 image of 0 and 1 from any grey image (nonzero pixels are objects).
cv::Mat Binary(const cv::Mat& in);

}  // namespace hv
