// The particles of a binary image and everything measured of them: one labelling pass, runs of pixels
// per particle, and from those the areas, holes, perimeters, convex hulls, Feret diameters and moments
// (docs/particle-measurements.md defines each measurement).
#pragma once

#include <cstdint>
#include <vector>

#include <opencv2/core.hpp>

#include "hvvision/analysis.h"
#include "libraries/hvvision/image/image.h"

namespace hv {

// A horizontal run of a particle's pixels: row y, columns x0 to x1 inclusive.
struct ParticleRun {
    int32_t y, x0, x1;
};

// What one pass over the labels gives of each particle.
struct ParticleBasics {
    int64_t area = 0;
    int32_t left = 0, top = 0, right = 0, bottom = 0;  // inclusive pixel bounds
    double sumX = 0, sumY = 0, sumXX = 0, sumYY = 0, sumXY = 0;
    int32_t runs = 0, adjacencies = 0;  // runs and pairs of touching runs in neighbouring rows
    int32_t firstX = 0, firstY = 0;     // the first pixel in raster order
    int32_t Holes() const { return adjacencies - runs + 1; }
    bool TouchesEdge(int width, int height) const {
        return left == 0 || top == 0 || right == width - 1 || bottom == height - 1;
    }
};

// The particles of a binary image (nonzero pixels of U8, I16 or U16), numbered in the order of their
// first pixels. With runs, each particle's runs are kept (row after row, left to right).
struct Particles {
    int width = 0, height = 0, connectivity = 8;
    std::vector<ParticleBasics> basics;
    std::vector<std::vector<ParticleRun>> runs;
    cv::Mat labels;  // CV_32S; label l is particle number[l] (0 background)
    std::vector<int32_t> number;
};
Particles FindParticles(const TavoImage& image, int32_t connectivity8, bool keepRuns);

struct Calibration;

// The calibration that measurements use: the size of a pixel along x and y (1 x 1 uncalibrated), and
// the image's calibration itself, which takes positions, lengths and areas to the real world.
struct PixelScale {
    double x = 1, y = 1;
    const Calibration* calibration = nullptr;
    // The real-world place of a pixel position (the position scaled by the pixel size without one).
    cv::Point2d Place(double px, double py) const;
    // The real-world area of the pixel rectangle from (x0, y0) to (x1, y1) (pixel edges, not centres).
    double AreaOf(double x0, double y0, double x1, double y1) const;
};
PixelScale ScaleOf(const TavoImage& image, bool calibrated);

// Every measurement of one particle, in calibrated units when the scale says so.
struct ParticleGeometry {
    double area = 0, holesArea = 0, hullArea = 0, imageArea = 0;
    double perimeter = 0, holesPerimeter = 0, hullPerimeter = 0;
    double left = 0, top = 0, width = 0, height = 0;  // bounding rectangle
    double firstX = 0, firstY = 0;
    double centreX = 0, centreY = 0;  // the centre of mass
    double feret = 0, feretX1 = 0, feretY1 = 0, feretX2 = 0, feretY2 = 0, feretOrientation = 0;
    double segmentLength = 0, segmentLeft = 0, segmentRight = 0, segmentRow = 0;
    int32_t holes = 0, horizontalSegments = 0, verticalSegments = 0;
    int32_t columns = 0, rows = 0;  // the particle's projections in pixels
    double sum[4][4] = {};          // sum[p][q]: the sum of x^p y^q over the pixels
    double pixelArea = 0;           // in pixels
    double cellX = 1, cellY = 1;    // the calibrated size of a pixel
};
ParticleGeometry Measure(const Particles& particles, int index, const PixelScale& scale);
// The real-world area of a particle's runs.
double RealArea(const std::vector<ParticleRun>& runs, const PixelScale& scale);

// Measurement 0..88 (the eight without a meaning raise kTavoErrorInvalidParameter).
double MeasurementOf(const ParticleGeometry& geometry, int32_t measurement);
bool IsMeasurement(int32_t measurement);

// The full report record of a particle (pixels; surface calibrated).
Priv_ComplexParticleReport ComplexRecordOf(const ParticleGeometry& pixels, const ParticleGeometry& calibrated);
// Parameter 0..49 of a full report record; the image's size gives the scanned area (0 x 0 without one).
double ParameterOf(const Priv_ComplexParticleReport& particle, int32_t parameter, double imageWidth,
                   double imageHeight);
// Parameter 0..49 of a basic report record: the area, the calibrated area and the rectangle's parts.
double BasicParameterOf(const Priv_BasicParticleReport& particle, int32_t parameter, double imageWidth,
                        double imageHeight);

// The particles' pixels of a binary image kept where keep[i] holds for particle i, as 1 on a U8 image.
cv::Mat KeepParticles(const Particles& particles, const std::vector<uint8_t>& keep);

}  // namespace hv
