// The one curve extractor of the library: edge pixels of a grey image (gradient maxima across the
// edge), linked into chains, chains whose ends lie close joined across the gap, points moved to the
// sub-pixel place of the gradient's peak. Curve extraction and geometric matching both use it.
#pragma once

#include <vector>

#include <opencv2/core.hpp>

#include "hvvision/types.h"

namespace hv {

struct CurveExtractorOptions {
    double threshold = 75;              // the least gradient of an edge pixel, in grey levels of a step
    bool fine = false;                  // a 3 x 3 gradient; else one on the image smoothed first
    bool uniformRegions = false;        // the edges between uniform regions (the image's texture flattened first)
    int minLength = 25;                 // the shortest curve kept, in pixels
    int rowStep = 15, columnStep = 15;  // curves are followed from edge pixels on these rows and columns
    int maxGap = 10;                    // ends this close are joined; a curve whose ends are this close is closed
    bool onlyClosed = false;
    bool subPixel = false;
};

struct ExtractedCurve {
    std::vector<cv::Point2d> points;  // between pixels with sub-pixel placement, else the pixels below
    std::vector<cv::Point> pixels;    // the edge pixels of the chain, in order
    std::vector<double> strengths;    // the gradient at each point
    std::vector<double> directions;   // the gradient's direction at each point, radians (image axes)
    bool closed = false;
    double length = 0;
    double minStrength = 0, maxStrength = 0, averageStrength = 0;
};

// The curves of values (CV_32F) inside mask (CV_8U nonzero, empty for the whole image).
std::vector<ExtractedCurve> ExtractCurves(const cv::Mat& values, const cv::Mat& mask,
                                          const CurveExtractorOptions& options);

// The value of a CV_32F matrix between its pixels, from the nearest four; outside it, the nearest edge's.
float Bilinear(const cv::Mat& m, double x, double y);

// The extractor's options from a curve options record (raises for values it cannot take), and the
// mask of a region descriptor's contours (empty without one: the whole image).
CurveExtractorOptions ExtractorOptionsOf(const Priv_CurveOptions& options);
cv::Mat RoiMaskOf(const TavoImage& image, const TavoROI* roi);

}  // namespace hv
