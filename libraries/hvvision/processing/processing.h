// What the processing functions share: checking their images, preparing a destination, masks, and
// turning a pixel value into a constant of an image's type.
#pragma once

#include <cstdint>
#include <initializer_list>

#include <opencv2/core.hpp>

#include "hvvision/types.h"
#include "libraries/hvvision/core/library.h"
#include "libraries/hvvision/image/image.h"

namespace hv {

inline bool IsGreyType(int32_t type) {
    return type == kTavoImageU8 || type == kTavoImageI16 || type == kTavoImageU16 || type == kTavoImageSGL;
}
inline bool IsIntegerGreyType(int32_t type) {
    return type == kTavoImageU8 || type == kTavoImageI16 || type == kTavoImageU16;
}

// Raises kTavoErrorImageTypeNotSupported unless the image's type is one of types.
void RequireType(const TavoImage& image, std::initializer_list<int32_t> types);
// Raises kTavoErrorImageSizesDiffer unless both images have one size.
void RequireSameSize(const TavoImage& a, const TavoImage& b);
// Raises kTavoErrorImageTypesIncompatible unless both images have one type.
void RequireSameType(const TavoImage& a, const TavoImage& b);

// The pixels of the image that a rectangle covers (Width x Height pixels from Left and Top), summed in
// 64 bits so that a rectangle reaching past the integers' end or far beyond either side of the image
// keeps exactly the part that lies on it; empty when none does.
cv::Rect AreaInImage(const TavoRect& rect, const TavoImage& image);

// Gives the destination a type and size; its pixels are kept when it has them already (so that an
// image that is also an operand keeps its values), else they are 0. The border is kept.
void Prepare(TavoImage& destination, int32_t type, int32_t width, int32_t height);
// Prepare with the source's type and size, and the source's bit depth.
void PrepareLike(TavoImage& destination, const TavoImage& source);

// The pixels of a mask for an image: a U8 matrix of the image's size whose nonzero pixels are those
// inside the mask. A mask pixel (x, y) covers the image's pixel (x + offset.x, y + offset.y); image
// pixels that no mask pixel covers are outside. An empty matrix when mask is null (no mask).
cv::Mat MaskFor(const TavoImage& image, const TavoImage* mask);

// Writes result into the destination: everywhere without a mask, else only inside it; outside it the
// destination takes the source's pixels.
void StoreMasked(const cv::Mat& result, const cv::Mat& source, cv::Mat& destination, const cv::Mat& mask);

// Whether the pixels of two images overlap (one image given twice).
inline bool SameImage(const TavoImage& a, const TavoImage& b) { return &a == &b; }

// A pixel value as an OpenCV scalar for an image of the type: grey types read `grey`, complex its two
// parts, RGB32 and HSL32 their four bytes in memory order, RGBU64 its four 16-bit values.
cv::Scalar ConstantScalar(int32_t type, const TavoPixelValue& value);

// The number of OpenCV worker threads in effect (tavoMulticoreOptions).
int WorkerThreads();

}  // namespace hv
