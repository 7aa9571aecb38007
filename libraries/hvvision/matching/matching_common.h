// What the matching and detection functions share: the circle fit of curves, the angle ranges of
// options, and the finite floating-point numbers of their byte formats.
#pragma once

#include <vector>

#include <opencv2/core.hpp>

#include "hvvision/types.h"
#include "libraries/hvvision/files/codec.h"

namespace hv {

// The circle x^2 + y^2 + D x + E y + F = 0 nearest the points by least squares, with the root-mean-square
// distance of the points from it; false for fewer than six points or none that fits.
bool FitCircle(const std::vector<cv::Point2d>& points, double& cx, double& cy, double& r, double& rms);

// The ranges of an options array of TavoRange (none for null or empty); raises kTavoErrorInvalidParameter
// for an array that is no array of ranges or a range that is not finite or upside down.
std::vector<TavoRange> AngleRangesOf(const TavoHandle* ranges);

// An angle in degrees brought into [0, 360) as the reports store it, in single precision: a turn of
// -1e-6 is 0, not the 360 that it rounds to.
double NormalAngle(double degrees);

// IEEE numbers of the byte formats; a value read that is not finite raises kTavoErrorFileCorrupt.
float TakeF32(ByteReader& in);
double TakeF64(ByteReader& in);

}  // namespace hv
