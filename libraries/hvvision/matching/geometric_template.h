// What learning a geometric pattern leaves with the template image: the template's edge points with
// their gradient directions about the origin, its geometric features, and its pixels for the
// correlation score. Matching searches the edge points over position, angle and scale; files and
// flattening carry the whole as bytes.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "hvvision/matching.h"
#include "libraries/hvvision/image/image.h"

namespace hv {

struct GeometricFeature {
    int32_t type = kTavoNotFoundFeature;
    std::vector<double> data;  // laid out by type (docs/geometric-features.md)
};

// An edge point of the template: its place about the origin and its gradient's unit direction, in
// image axes (y down).
struct ModelPoint {
    float x, y, dx, dy;
};

struct GeometricTemplate final : VisionInfoItem {
    Priv_CurveOptions curveOptions{};
    Priv_LearnGeometricPatternAdvancedOptions advanced{};
    float originX = 0, originY = 0;  // the origin in template pixels from its top left corner
    int32_t width = 0, height = 0;
    std::vector<ModelPoint> points;
    std::vector<GeometricFeature> features;  // in template pixels
    cv::Mat pixels;                          // CV_32F
    cv::Mat mask;                            // CV_8U, the pixels that count; empty: all

    std::unique_ptr<VisionInfoItem> Clone() const override {
        auto copy = std::make_unique<GeometricTemplate>(*this);
        copy->pixels = pixels.clone();
        copy->mask = mask.clone();
        return copy;
    }
};

std::vector<uint8_t> WriteGeometricTemplate(const GeometricTemplate& item);
// Raises kTavoErrorFileCorrupt for bytes that are no geometric template of this format.
std::unique_ptr<GeometricTemplate> ReadGeometricTemplate(std::span<const uint8_t> bytes);

// The search of one template, its options read once.
struct GeometricSettings {
    int32_t mode = kTavoGeometricMatchRotationInvariant;
    bool subPixel = false;
    std::vector<TavoRange> angles;  // empty: every angle
    TavoRange scale{75, 125}, occlusion{0, 25};
    int32_t requested = 1;
    float minimumScore = 800;
    bool useLearnCurveOptions = true;
    Priv_CurveOptions curveOptions{};
    Priv_MatchGeometricPatternAdvancedOptions advanced{};
};

// Raises kTavoErrorInvalidParameter for options the search cannot take.
GeometricSettings GeometricSettingsOf(const Priv_MatchGeometricPatternOptions* options);
// The settings of a new options object.
GeometricSettings DefaultGeometricSettings();

struct GeometricMatch {
    double x = 0, y = 0, angle = 0, scale = 100, score = 0;
    bool inverse = false;
    double occlusion = 0, templateCurveScore = 0, matchCurveScore = 0, correlation = 0;
    const GeometricTemplate* learned = nullptr;
    const GeometricSettings* settings = nullptr;  // with which it was found
    std::string label;
};

// The matches of one template in an image (inside mask when it is not empty), best first.
std::vector<GeometricMatch> FindGeometricMatches(const TavoImage& image, const cv::Mat& roiMask,
                                                 const GeometricTemplate& learned, const GeometricSettings& settings);
// Writes matches into a report of Priv_GeometricPatternMatchReportItem2, freeing what it held.
void WriteGeometricMatches(TavoHandle& report, const TavoImage& image, const std::vector<GeometricMatch>& matches);

// ---- Features ----

struct FeatureLimits {
    double minimumRectangleLength = 10, minimumRectangleAspectRatio = 0.2, minimumRadius = 5, minimumLineLength = 15;
    double maximumDistanceFromLine = 2;
};

struct FeatureCurve {
    std::vector<cv::Point2d> points;
    bool closed = false;
};

// The features of curves of the types selected (all with null types).
std::vector<GeometricFeature> FeaturesOfCurves(const std::vector<FeatureCurve>& curves, const FeatureLimits& limits,
                                               const Priv_GeometricFeatureTypeOptions* types);
// A feature moved by a similarity: scaled by `scale` about the template's origin, turned by `degrees`
// counter-clockwise and placed at (x, y).
GeometricFeature PlacedFeature(const GeometricFeature& feature, double originX, double originY, double x, double y,
                               double degrees, double scale);
// Fills an array of Priv_GeometricFeatureReportItem, freeing the Data arrays it held.
void WriteFeatures(TavoHandle& report, const std::vector<GeometricFeature>& features);
// Frees the Data arrays of an array of Priv_GeometricFeatureReportItem.
void FreeFeatureData(TavoHandle& report);

}  // namespace hv
