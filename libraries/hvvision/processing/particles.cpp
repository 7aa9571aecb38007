// Particles of binary images: labelling, holes, border rejection, size filter, separation, distance
// maps, skeletons, convex envelopes and zones of influence. Nonzero pixels are objects; binary results
// are 0 and 1.
#include <algorithm>
#include <array>
#include <limits>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "hvvision/hvvision.h"
#include "libraries/hvvision/processing/morphology.h"
#include "libraries/hvvision/processing/processing.h"

namespace hv {
namespace {

int Connectivity(int32_t connectivity8) { return connectivity8 != 0 ? 8 : 4; }

// The particles of a binary image labelled 1..count (0 background), as 32-bit labels.
int LabelParticles(const cv::Mat& objects, int connectivity, cv::Mat& labels) {
    return cv::connectedComponents(objects, labels, connectivity, CV_32S) - 1;
}

// The labels (of a CV_32S label image) that touch the image's edge.
std::vector<uint8_t> TouchingEdge(const cv::Mat& labels, int count) {
    std::vector<uint8_t> touching(static_cast<std::size_t>(count) + 1, 0);
    const int last = labels.rows - 1;
    for (int x = 0; x < labels.cols; ++x) {
        touching[labels.at<int32_t>(0, x)] = 1;
        touching[labels.at<int32_t>(last, x)] = 1;
    }
    for (int y = 0; y < labels.rows; ++y) {
        touching[labels.at<int32_t>(y, 0)] = 1;
        touching[labels.at<int32_t>(y, labels.cols - 1)] = 1;
    }
    return touching;
}

// out = in where keep[label] is set, else 0.
void KeepLabels(const cv::Mat& in, const cv::Mat& labels, const std::vector<uint8_t>& keep, cv::Mat& out) {
    cv::Mat removed(in.size(), CV_8U);
    cv::parallel_for_(cv::Range(0, in.rows), [&](const cv::Range& rows) {
        for (int y = rows.start; y < rows.end; ++y) {
            const auto* l = labels.ptr<int32_t>(y);
            auto* r = removed.ptr<uint8_t>(y);
            for (int x = 0; x < in.cols; ++x) r[x] = keep[l[x]] ? 0 : 255;
        }
    });
    if (in.data != out.data) in.copyTo(out);
    out.setTo(0, removed);
}

struct Images {
    TavoImage& target;
    const TavoImage& from;
};

// Checks a binary source (U8, I16 or U16) and prepares the destination like it.
Images BinaryArguments(TavoImage* destination, const TavoImage* source) {
    TavoImage& target = ImageArgument(destination);
    const TavoImage& from = ImageArgument(source);
    RequireType(from, {kTavoImageU8, kTavoImageI16, kTavoImageU16});
    return {target, from};
}

// valid: whether the other arguments are sound (else kTavoErrorInvalidParameter).
template <class Body>
int32_t BinaryOperation(TavoImage* destination, const TavoImage* source, bool valid, Body&& body) {
    return Guarded(0, [&] {
        auto [target, from] = BinaryArguments(destination, source);
        Require(valid, kTavoErrorInvalidParameter);
        if (from.width == 0 || from.height == 0) {
            PrepareLike(target, from);
            return 1;
        }
        const cv::Mat in = from.View();
        cv::Mat result = body(in);
        PrepareLike(target, from);
        cv::Mat out = target.View();
        if (result.data != out.data) result.convertTo(out, out.type());
        return 1;
    });
}

// Golay thinning: for each of the 8 rotations of a 3 x 3 pattern (1 object, 0 background, -1 either),
// the object pixels whose neighbourhood matches are removed together; repeated until nothing changes.
using Pattern = std::array<int, 9>;

Pattern Rotate45(const Pattern& p) {
    // The ring of a 3 x 3 pattern, clockwise from the top-left corner, moves one place.
    constexpr int ring[8] = {0, 1, 2, 5, 8, 7, 6, 3};
    Pattern rotated = p;
    for (int k = 0; k < 8; ++k) rotated[ring[(k + 1) % 8]] = p[ring[k]];
    return rotated;
}

// outside: what lies outside the image (0 background, 1 object).
void Thin(cv::Mat& image, const Pattern& pattern, uint8_t outside) {
    // The 8 neighbours as bits, in the order of the pattern's ring; one table per rotation.
    constexpr int ring[8] = {0, 1, 2, 5, 8, 7, 6, 3};
    constexpr int dx[9] = {-1, 0, 1, -1, 0, 1, -1, 0, 1}, dy[9] = {-1, -1, -1, 0, 0, 0, 1, 1, 1};
    std::vector<std::array<uint8_t, 256>> tables;
    Pattern p = pattern;
    for (int r = 0; r < 8; ++r) {
        std::array<uint8_t, 256> table{};
        for (int code = 0; code < 256; ++code) {
            bool match = true;
            for (int k = 0; k < 8 && match; ++k) {
                const int want = p[ring[k]];
                const int have = code >> k & 1;
                if (want >= 0 && want != have) match = false;
            }
            table[code] = match ? 1 : 0;
        }
        tables.push_back(table);
        p = Rotate45(p);
    }
    cv::Mat padded;
    bool changed = true;
    while (changed) {
        changed = false;
        for (const auto& table : tables) {
            cv::copyMakeBorder(image, padded, 1, 1, 1, 1, cv::BORDER_CONSTANT, outside);
            for (int y = 0; y < image.rows; ++y) {
                auto* row = image.ptr<uint8_t>(y);
                for (int x = 0; x < image.cols; ++x) {
                    if (row[x] == 0) continue;
                    int code = 0;
                    for (int k = 0; k < 8; ++k) {
                        const int at = ring[k];
                        code |= (padded.at<uint8_t>(y + 1 + dy[at], x + 1 + dx[at]) != 0 ? 1 : 0) << k;
                    }
                    if (table[code]) {
                        row[x] = 0;
                        changed = true;
                    }
                }
            }
        }
    }
}

// The Golay L pattern: background above, object below.
constexpr Pattern kGolayL = {0, 0, 0, -1, 1, -1, 1, 1, 1};

cv::Mat LSkeleton(const cv::Mat& objects, uint8_t outside) {
    cv::Mat skeleton = objects.clone();
    Thin(skeleton, kGolayL, outside);
    return skeleton;
}

// The medial axis: the centres of the largest squares inside the objects (Lantuejoul's skeleton with
// the 3 x 3 square), the union over n of erode^n(X) minus its opening.
cv::Mat MSkeleton(const cv::Mat& objects) {
    const cv::Mat square = cv::Mat::ones(3, 3, CV_8U);
    cv::Mat skeleton = cv::Mat::zeros(objects.size(), CV_8U), eroded = objects.clone(), opened, part;
    while (cv::countNonZero(eroded) > 0) {
        cv::morphologyEx(eroded, opened, cv::MORPH_OPEN, square);
        cv::subtract(eroded, opened, part);
        cv::max(skeleton, part, skeleton);
        cv::erode(eroded, eroded, square);
    }
    return skeleton;
}

// For each label of a labelled image, its pixels' rows' leftmost and rightmost points, hulled and filled
// with the label's value into out (later labels over earlier ones).
template <class T>
void FillHulls(const cv::Mat& labels, const cv::Mat& values, cv::Mat& out, int count) {
    std::vector<std::vector<cv::Point>> points(static_cast<std::size_t>(count) + 1);
    std::vector<double> value(static_cast<std::size_t>(count) + 1, 0);
    for (int y = 0; y < labels.rows; ++y) {
        const auto* l = labels.ptr<int32_t>(y);
        const T* v = values.ptr<T>(y);
        int x = 0;
        while (x < labels.cols) {
            const int label = l[x];
            int end = x;
            while (end + 1 < labels.cols && l[end + 1] == label) ++end;
            if (label != 0) {
                points[label].emplace_back(x, y);
                points[label].emplace_back(end, y);
                value[label] = v[x];
            }
            x = end + 1;
        }
    }
    for (int label = 1; label <= count; ++label) {
        if (points[label].empty()) continue;
        std::vector<cv::Point> hull;
        cv::convexHull(points[label], hull);
        cv::fillConvexPoly(out, hull, cv::Scalar::all(value[label]), cv::LINE_8);
    }
}

// A labelled image's values as CV_32S labels 1..n with the table of their values; 0 stays 0.
int CompactLabels(const cv::Mat& in, cv::Mat& labels) {
    cv::Mat wide;
    in.convertTo(wide, CV_32S);
    if (in.depth() == CV_8U) {
        labels = wide;
        return 255;
    }
    double low = 0, high = 0;
    cv::minMaxLoc(wide, &low, &high);
    if (low < 0) wide.setTo(0, wide < 0);  // negative labels are background
    labels = wide;
    return static_cast<int>(std::max(high, 0.0));
}

}  // namespace
}  // namespace hv

extern "C" {

// Labels keep the source's type (U8 or I16; a U16 source gives U16); particles past the type's largest
// value all take that value. The count is the number of particles found.
int32_t HV_CALL tavoLabel(TavoImage* destination, const TavoImage* source, int32_t connectivity8, int32_t* count) {
    return hv::Guarded(0, [&] {
        auto [target, from] = hv::BinaryArguments(destination, source);
        hv::Require(count != nullptr, kTavoErrorInvalidParameter);
        cv::Mat labels;
        int found = 0;
        if (from.width > 0 && from.height > 0)
            found = hv::LabelParticles(hv::Binary(from.View()), hv::Connectivity(connectivity8), labels);
        hv::PrepareLike(target, from);
        if (!labels.empty()) {
            cv::Mat out = target.View();
            labels.convertTo(out, out.type());
        }
        *count = found;
        return 1;
    });
}

// As tavoLabel, but the destination is always I16.
int32_t HV_CALL tavoLabel2(TavoImage* destination, const TavoImage* source, int32_t connectivity8, int32_t* count) {
    return hv::Guarded(0, [&] {
        auto [target, from] = hv::BinaryArguments(destination, source);
        hv::Require(count != nullptr, kTavoErrorInvalidParameter);
        cv::Mat labels;
        int found = 0;
        if (from.width > 0 && from.height > 0)
            found = hv::LabelParticles(hv::Binary(from.View()), hv::Connectivity(connectivity8), labels);
        hv::Prepare(target, kTavoImageI16, from.width, from.height);
        target.bitDepth = 0;
        if (!labels.empty()) {
            cv::Mat out = target.View();
            labels.convertTo(out, CV_16S);
        }
        *count = found;
        return 1;
    });
}

// Holes (background not connected to the edge; 4-connected when particles are 8-connected and the
// other way round) become 1; other pixels keep their value.
int32_t HV_CALL tavoFillHoles(TavoImage* destination, const TavoImage* source, int32_t connectivity8) {
    return hv::BinaryOperation(destination, source, true, [&](const cv::Mat& in) {
        cv::Mat background;
        cv::compare(in, 0, background, cv::CMP_EQ);
        // Flood the background from a frame around the image: what is not reached is a hole.
        cv::Mat framed;
        cv::copyMakeBorder(background, framed, 1, 1, 1, 1, cv::BORDER_CONSTANT, 255);
        const int holeConnectivity = connectivity8 != 0 ? 4 : 8;
        cv::floodFill(framed, cv::Point(0, 0), 0, nullptr, 0, 0, holeConnectivity);
        const cv::Mat holes = framed(cv::Rect(1, 1, in.cols, in.rows));
        cv::Mat result = in.clone();
        result.setTo(1, holes);
        return result;
    });
}

// Particles touching the image's edge become 0; the others keep their values.
int32_t HV_CALL tavoRejectBorder(TavoImage* destination, const TavoImage* source, int32_t connectivity8) {
    return hv::BinaryOperation(destination, source, true, [&](const cv::Mat& in) {
        cv::Mat labels;
        const int count = hv::LabelParticles(hv::Binary(in), hv::Connectivity(connectivity8), labels);
        std::vector<uint8_t> keep = hv::TouchingEdge(labels, count);
        for (auto& k : keep) k = k ? 0 : 1;
        cv::Mat result;
        hv::KeepLabels(in, labels, keep, result);
        return result;
    });
}

// Particles that survive erosions erosions (selector 0 keeps them, 1 keeps the others) keep their values.
namespace hv {
namespace {
// Erodes `count` times, or until an erosion changes nothing (after which none would): a count far
// beyond the image's size costs no more than the erosions that empty it.
void ErodeTimes(cv::Mat& image, int32_t count, const StructuringElement& element) {
    cv::Mat before;
    for (int32_t k = 0; k < count; ++k) {
        image.copyTo(before);
        Morph(MorphPrimitive::Erode, image, image, element);
        if (cv::countNonZero(before != image) == 0) break;
    }
}
}  // namespace
}  // namespace hv

int32_t HV_CALL tavoSizeFilter(TavoImage* destination, const TavoImage* source, int32_t connectivity8, int32_t erosions,
                               int32_t selector, const TavoStructuringElement* element) {
    const bool valid = erosions >= 0 && (selector == 0 || selector == 1);
    return hv::BinaryOperation(destination, source, valid, [&](const cv::Mat& in) {
        const hv::StructuringElement e(element);
        const cv::Mat objects = hv::Binary(in);
        cv::Mat labels, eroded = objects.clone();
        const int count = hv::LabelParticles(objects, hv::Connectivity(connectivity8), labels);
        hv::ErodeTimes(eroded, erosions, e);
        std::vector<uint8_t> survives(static_cast<std::size_t>(count) + 1, 0);
        for (int y = 0; y < in.rows; ++y) {
            const auto* l = labels.ptr<int32_t>(y);
            const auto* s = eroded.ptr<uint8_t>(y);
            for (int x = 0; x < in.cols; ++x)
                if (s[x] != 0) survives[l[x]] = 1;
        }
        for (int label = 1; label <= count; ++label)
            if (selector == 1) survives[label] = survives[label] ? 0 : 1;
        survives[0] = 0;
        cv::Mat result;
        hv::KeepLabels(in, labels, survives, result);
        return result;
    });
}

// The pieces that erosions erosions leave of each particle grow back within the particle, pixel ring by
// pixel ring, as far as they were eroded; where two pieces meet the pixels stay 0. Particles that the
// erosions remove entirely are kept as they are.
int32_t HV_CALL tavoSeparation(TavoImage* destination, const TavoImage* source, int32_t erosions,
                               const TavoStructuringElement* element) {
    return hv::BinaryOperation(destination, source, erosions >= 0, [&](const cv::Mat& in) {
        const hv::StructuringElement e(element);
        const cv::Mat objects = hv::Binary(in);
        cv::Mat eroded = objects.clone(), pieces, particles;
        hv::ErodeTimes(eroded, erosions, e);
        hv::LabelParticles(eroded, 8, pieces);
        const int particleCount = hv::LabelParticles(objects, 8, particles);
        constexpr int32_t kWall = -1;
        const std::vector<cv::Point> evenOffsets = e.Offsets(false), oddOffsets = e.Offsets(true);
        for (int step = 0; step < erosions; ++step) {
            cv::Mat next = pieces.clone();
            for (int y = 0; y < in.rows; ++y) {
                const auto& offsets = y % 2 == 0 ? evenOffsets : oddOffsets;
                for (int x = 0; x < in.cols; ++x) {
                    if (objects.at<uint8_t>(y, x) == 0 || pieces.at<int32_t>(y, x) != 0) continue;
                    int32_t claim = 0;
                    for (const cv::Point& d : offsets) {
                        const int nx = x + d.x, ny = y + d.y;
                        if (nx < 0 || ny < 0 || nx >= in.cols || ny >= in.rows) continue;
                        const int32_t label = pieces.at<int32_t>(ny, nx);
                        if (label <= 0) continue;
                        claim = claim == 0 || claim == label ? label : kWall;
                    }
                    next.at<int32_t>(y, x) = claim;
                }
            }
            // Grown as far as the particles reach: further steps would change nothing.
            const bool grew = cv::countNonZero(next != pieces) != 0;
            pieces = next;
            if (!grew) break;
        }
        // Particles without a piece are kept whole.
        std::vector<uint8_t> hasPiece(static_cast<std::size_t>(particleCount) + 1, 0);
        for (int y = 0; y < in.rows; ++y)
            for (int x = 0; x < in.cols; ++x)
                if (pieces.at<int32_t>(y, x) > 0) hasPiece[particles.at<int32_t>(y, x)] = 1;
        cv::Mat result = cv::Mat::zeros(in.size(), in.type());
        for (int y = 0; y < in.rows; ++y)
            for (int x = 0; x < in.cols; ++x) {
                const int32_t particle = particles.at<int32_t>(y, x);
                if (particle == 0) continue;
                if (pieces.at<int32_t>(y, x) > 0 || !hasPiece[particle]) {
                    if (in.depth() == CV_8U) {
                        result.at<uint8_t>(y, x) = in.at<uint8_t>(y, x);
                    } else if (in.depth() == CV_16S) {
                        result.at<int16_t>(y, x) = in.at<int16_t>(y, x);
                    } else {
                        result.at<uint16_t>(y, x) = in.at<uint16_t>(y, x);
                    }
                }
            }
        return result;
    });
}

// Each object pixel becomes the number of erosions by the element that remove it (outside the image
// counts as object), saturated to the source's type; background stays 0.
int32_t HV_CALL tavoSimpleDistance(TavoImage* destination, const TavoImage* source,
                                   const TavoStructuringElement* element) {
    return hv::BinaryOperation(destination, source, true, [&](const cv::Mat& in) {
        const hv::StructuringElement e(element);
        const cv::Mat objects = hv::Binary(in);
        cv::Mat distance;
        if (e.IsSquareOfOnes3x3()) {
            // The chessboard distance to the nearest background pixel; without any, the distance is
            // unbounded and saturates.
            if (cv::countNonZero(objects) == objects.rows * objects.cols) {
                distance = cv::Mat(in.size(), CV_32S, cv::Scalar(std::numeric_limits<int32_t>::max()));
            } else {
                cv::distanceTransform(objects, distance, cv::DIST_C, 3, CV_32F);
            }
            return distance;
        }
        distance = cv::Mat::zeros(in.size(), CV_32S);
        cv::Mat remaining = objects.clone();
        for (int32_t round = 1; cv::countNonZero(remaining) > 0; ++round) {
            cv::add(distance, 1, distance, remaining);
            cv::Mat next;
            hv::Morph(hv::MorphPrimitive::Erode, remaining, next, e);
            if (cv::countNonZero(next) == cv::countNonZero(remaining)) {
                distance.setTo(std::numeric_limits<int32_t>::max(), next);  // never removed
                break;
            }
            remaining = next;
        }
        return distance;
    });
}

// The Euclidean distance from each object pixel to the nearest background pixel, rounded and saturated
// to the source's type.
int32_t HV_CALL tavoDanielssonDistance(TavoImage* destination, const TavoImage* source) {
    return hv::BinaryOperation(destination, source, true, [&](const cv::Mat& in) {
        cv::Mat distance;
        cv::distanceTransform(hv::Binary(in), distance, cv::DIST_L2, cv::DIST_MASK_PRECISE, CV_32F);
        return distance;
    });
}

// skeleton 0: L-skeleton (Golay L thinning, which keeps the particles' connections and holes);
// 1: M-skeleton (the medial axis of centres of largest squares); 2: the L-skeleton of the background,
// the lines between the particles' zones of influence.
int32_t HV_CALL tavoSkeleton(TavoImage* destination, const TavoImage* source, int32_t skeleton) {
    return hv::BinaryOperation(destination, source, skeleton >= 0 && skeleton <= 2, [&](const cv::Mat& in) {
        const cv::Mat objects = hv::Binary(in);
        if (skeleton == 0) return hv::LSkeleton(objects, 0);
        if (skeleton == 1) return hv::MSkeleton(objects);
        cv::Mat background;
        cv::subtract(1, objects, background);
        // The background reaches beyond the image, so that it thins from the particles outwards.
        return hv::LSkeleton(background, 1);
    });
}

// Each label of a labelled image (U8, I16 or U16) fills its convex envelope with its value.
int32_t HV_CALL tavoConvex(TavoImage* destination, const TavoImage* source) {
    return hv::BinaryOperation(destination, source, true, [&](const cv::Mat& in) {
        cv::Mat labels;
        const int count = hv::CompactLabels(in, labels);
        cv::Mat result = in.clone();
        if (in.depth() == CV_8U) {
            hv::FillHulls<uint8_t>(labels, in, result, count);
        } else if (in.depth() == CV_16S) {
            hv::FillHulls<int16_t>(labels, in, result, count);
        } else {
            hv::FillHulls<uint16_t>(labels, in, result, count);
        }
        return result;
    });
}

// Each particle of a binary image fills its convex envelope with 1.
int32_t HV_CALL tavoConvexHull(TavoImage* destination, const TavoImage* source, int32_t connectivity8) {
    return hv::BinaryOperation(destination, source, true, [&](const cv::Mat& in) {
        const cv::Mat objects = hv::Binary(in);
        cv::Mat labels;
        const int count = hv::LabelParticles(objects, hv::Connectivity(connectivity8), labels);
        cv::Mat result = objects.clone();
        hv::FillHulls<uint8_t>(labels, objects, result, count);
        return result;
    });
}

// Every background pixel of a labelled image takes the value of the nearest labelled pixel (zones of
// influence); an image without labels stays as it is.
int32_t HV_CALL tavoSegmentation(TavoImage* destination, const TavoImage* source) {
    return hv::BinaryOperation(destination, source, true, [&](const cv::Mat& in) {
        cv::Mat background;
        cv::compare(in, 0, background, cv::CMP_EQ);
        if (cv::countNonZero(background) == background.rows * background.cols) return in.clone();
        // Each labelled pixel is a seed, numbered in scan order as OpenCV numbers them.
        cv::Mat distance, nearest;
        cv::distanceTransform(background, distance, nearest, cv::DIST_L2, cv::DIST_MASK_5, cv::DIST_LABEL_PIXEL);
        cv::Mat wide;
        in.convertTo(wide, CV_32S);
        std::vector<int32_t> seedValue(1, 0);
        for (int y = 0; y < in.rows; ++y) {
            const auto* b = background.ptr<uint8_t>(y);
            const auto* w = wide.ptr<int32_t>(y);
            for (int x = 0; x < in.cols; ++x)
                if (b[x] == 0) seedValue.push_back(w[x]);
        }
        for (int y = 0; y < in.rows; ++y) {
            const auto* n = nearest.ptr<int32_t>(y);
            auto* w = wide.ptr<int32_t>(y);
            for (int x = 0; x < in.cols; ++x) w[x] = seedValue[static_cast<std::size_t>(n[x])];
        }
        return wide;
    });
}

}  // extern "C"
