// The robust line fit, for the tools that find straight edges.
#pragma once

#include <vector>

#include "hvvision/types.h"

namespace hv {

struct FittedLine {
    double x, y;            // a point of the line
    double dx, dy;          // its direction, of unit length
    std::vector<int> used;  // the indexes of the points within the radius
    double residual;        // root mean square distance of the points used
};

// A line through most of the points (see tavoPrivFitLine); needs two points.
FittedLine FitLineRobustly(const std::vector<TavoPoint>& points, double radius, int iterations);

}  // namespace hv
