// Region descriptors: building them, drawing them into masks, finding them in masks and moving them
// between coordinate systems.
#include <algorithm>
#include <cmath>
#include <numbers>

#include <opencv2/imgproc.hpp>

#include "hvvision/hvvision.h"
#include "libraries/hvvision/core/library.h"
#include "libraries/hvvision/image/image.h"
#include "libraries/hvvision/region/contour.h"

// Builds region descriptors and keeps them in step with their contours, converts them to and from
// U8 masks, and moves them between coordinate systems. Descriptors and contours live as registered
// blocks; a free contour changes kind once a descriptor holds it, and the descriptor then frees
// it. The exported functions check their handles first: building, colouring and reading contours
// accept an incomplete descriptor, while bounds queries, mask drawing and transforms refuse one.
// Contour order matters, because drawing lets later contours overwrite earlier ones, so mask
// tracing lists outer regions before their holes. A transform computes every moved contour before
// it changes the descriptor.
TavoROI::~TavoROI() {
    for (TavoContour* contour : contours) {
        hv::UnregisterBlock(contour);
        delete contour;
    }
}

namespace hv {
namespace {

// Unites the contours' boxes, holes included, since the external flag is not consulted. Boxes (0,
// 0, 4, 4) and (10, 10, 2, 2) give (0, 0, 12, 12). Empty boxes are skipped so that their position
// cannot stretch the result; with no other box the result is all zeros.
cv::Rect RoiBounds(const TavoROI& roi) {
    cv::Rect bounds;
    bool any = false;
    for (const TavoContour* contour : roi.contours) {
        const cv::Rect box = ContourBounds(*contour);
        if (box.width <= 0 || box.height <= 0) continue;
        bounds = any ? (bounds | box) : box;
        any = true;
    }
    return bounds;
}

}  // namespace

TavoROI* NewROI() {
    auto made = std::make_unique<TavoROI>();
    made->color = kDefaultRegionColor;
    // Registration comes before release(), so the unique_ptr still deletes the descriptor if
    // registering throws. Afterwards the block is given back through FreeBlock, as the guard in
    // tavoPrivMaskToRegions does.
    RegisterBlock(made.get(), BlockKind::ROI, [](void* p) { delete static_cast<TavoROI*>(p); });
    return made.release();
}

void AddContour(TavoROI& roi, std::unique_ptr<TavoContour> contour) {
    TavoContour* registered = RegisterContour(contour.release());
    // The owned kind is what makes tavoPrivAddContourToROI refuse this contour for a second
    // descriptor, which would otherwise delete it twice.
    ChangeBlockKind(registered, BlockKind::OwnedContour);
    try {
        roi.contours.push_back(registered);
    } catch (...) {
        // Nobody owns the contour if the list cannot grow, so its registration is undone before it
        // is deleted.
        UnregisterBlock(registered);
        delete registered;
        throw;
    }
}

namespace {

// A frame's axes as screen vectors (y grows downwards).
struct Frame {
    cv::Point2d origin, xAxis, yAxis;
};
// Gives unit axes at right angles, which Transform relies on. At angle 0 the x-axis is (1, 0) and
// y is (0, -1), up the screen, for orientation 0 or (0, 1), down, for orientation 1. At 90 degrees
// x is (0, -1) and y is (-1, 0) or (1, 0).
Frame FrameOf(const TavoCoordinateSystem& system) {
    Require(system.axisOrientation == 0 || system.axisOrientation == 1, kTavoErrorInvalidParameter);
    Require(std::isfinite(system.angle) && std::isfinite(system.origin.x) && std::isfinite(system.origin.y),
            kTavoErrorInvalidParameter);
    const double radians = system.angle * std::numbers::pi / 180.0;
    const cv::Point2d x(std::cos(radians), -std::sin(radians));
    // Direct: 90 degrees counter-clockwise on screen from the x-axis; indirect: clockwise.
    const cv::Point2d y = system.axisOrientation == 0 ? cv::Point2d(x.y, -x.x) : cv::Point2d(-x.y, x.x);
    return Frame{cv::Point2d(system.origin.x, system.origin.y), x, y};
}

// Reads a position's coordinates in one frame and lays them out in the other, so lengths are kept.
// With from at (10, 10), angle 0, and to at (30, 20), angle 90, both of orientation 1, the point
// (12, 15) has coordinates 2 and 5 and lands on (35, 18).
struct Transform {
    Frame from, to;
    bool mirrors;
    cv::Point2d Point(cv::Point2d p) const {
        const cv::Point2d d = p - from.origin;
        const double u = d.dot(from.xAxis), v = d.dot(from.yAxis);
        return to.origin + u * to.xAxis + v * to.yAxis;
    }
    // Leaves the origins out, as a direction turns but does not shift.
    cv::Point2d Direction(cv::Point2d d) const {
        const double u = d.dot(from.xAxis), v = d.dot(from.yAxis);
        return u * to.xAxis + v * to.yAxis;
    }
    // An angle in degrees counter-clockwise on screen.
    double Angle(double degrees) const {
        const double radians = degrees * std::numbers::pi / 180.0;
        const cv::Point2d d = Direction(cv::Point2d(std::cos(radians), -std::sin(radians)));
        // The result lies within -180 to 180, so a turn by 30 degrees takes 170 to -160. Callers
        // that need ordered angles must unwrap it themselves.
        return std::atan2(-d.y, d.x) * 180.0 / std::numbers::pi;
    }
};

// Halves round away from zero: 2.5 gives 3 and -2.5 gives -3. The range check comes first because
// converting a NaN or an oversized value would give a meaningless integer.
int32_t RoundToInt(double value) {
    Require(std::isfinite(value) && std::fabs(value) < 2147483647.0, kTavoErrorInvalidParameter);
    return static_cast<int32_t>(std::lround(value));
}

TavoIntegerPoint MovePoint(const Transform& transform, TavoIntegerPoint p) {
    const cv::Point2d moved = transform.Point(cv::Point2d(p.x, p.y));
    return TavoIntegerPoint{RoundToInt(moved.x), RoundToInt(moved.y)};
}

// Whether the transform keeps the image's axes parallel to themselves (a shift, a quarter turn, a mirror).
bool KeepsAxes(const Transform& transform) {
    // The tolerance is needed because the cosine of 90 degrees comes out near 6e-17, not 0.
    // Testing the moved x-axis is enough, since y stays perpendicular to it.
    constexpr double kTolerance = 1e-9;
    const cv::Point2d x = transform.Direction(cv::Point2d(1, 0));
    return std::fabs(x.x) < kTolerance || std::fabs(x.y) < kTolerance;
}

// The box moved by a transform that keeps the axes: the bounding box of its moved corners, as corners.
std::vector<TavoIntegerPoint> MovedBox(const cv::Rect& box, const Transform& transform) {
    // Two opposite corners suffice while the axes stay parallel; a quarter turn may swap which one
    // is left or top, hence the minimum and the absolute differences below.
    const cv::Point2d a = transform.Point(cv::Point2d(box.x, box.y));
    const cv::Point2d b = transform.Point(cv::Point2d(box.x + box.width, box.y + box.height));
    const int32_t left = RoundToInt(std::min(a.x, b.x)), top = RoundToInt(std::min(a.y, b.y));
    // The size is rounded from the distance, not from two rounded corners: corners at -0.5 and 9.5
    // would round to -1 and 10, making a width of 10 into 11.
    const int32_t width = RoundToInt(std::fabs(a.x - b.x)), height = RoundToInt(std::fabs(a.y - b.y));
    return {TavoIntegerPoint{left, top}, TavoIntegerPoint{left + width, top + height}};
}

// An oval turned by an angle that no oval can hold: the outline of the turned ellipse. Its vertices
// sit in pixel positions, as a polygon's do, so that it covers the pixels whose centres it holds.
std::vector<TavoIntegerPoint> MovedEllipse(const cv::Rect& box, const Transform& transform) {
    const double a = box.width / 2.0, b = box.height / 2.0;
    const cv::Point2d center(box.x + a, box.y + b);
    // About one vertex per pixel of the outline, and never fewer than a smooth-looking few.
    const int count = std::clamp(static_cast<int>(std::ceil(2 * std::numbers::pi * std::max(a, b))), 16, 4096);
    // A 20 by 10 box has a longer half-axis of 10 and gets 63 steps, while a 4 by 4 box would need
    // 13 and gets the minimum of 16.
    std::vector<TavoIntegerPoint> points;
    points.reserve(static_cast<std::size_t>(count));
    for (int k = 0; k < count; ++k) {
        const double t = 2 * std::numbers::pi * k / count;
        const cv::Point2d p = transform.Point(center + cv::Point2d(a * std::cos(t), b * std::sin(t)));
        // Box coordinates run along pixel edges, so pixel 7 has its centre at 7.5; taking off a
        // half turns that back into index 7.
        const TavoIntegerPoint vertex{RoundToInt(p.x - 0.5), RoundToInt(p.y - 0.5)};
        // Neighbouring steps often round to the same pixel, and only a change from the last kept
        // vertex is stored.
        if (points.empty() || vertex.x != points.back().x || vertex.y != points.back().y) points.push_back(vertex);
    }
    return points;
}

// The contour moved by the transform, built in a copy so that a failure leaves the ROI unchanged. A
// kind that can hold the moved shape keeps it; a rectangle turned askew becomes a rotated rectangle
// and an oval turned askew the polygon of its outline.
TavoContour Moved(const TavoContour& contour, const Transform& transform) {
    // The copy carries over colour, the external flag and the sizes, so each case sets only what
    // the move changes.
    TavoContour moved = contour;
    switch (contour.kind) {
        case kTavoContourRect:
        case kTavoContourOval:
            if (KeepsAxes(transform)) {
                moved.points = MovedBox(ContourBounds(contour), transform);
            } else if (contour.kind == kTavoContourOval) {
                moved.kind = kTavoContourPolygon;
                moved.points = MovedEllipse(ContourBounds(contour), transform);
            } else {
                const cv::Rect box = ContourBounds(contour);
                // A rotated rectangle turns about its centre, so the centre is moved and the
                // unturned corner is worked out from it. A 10 by 4 box at (0, 0), turned 30
                // degrees about (0, 0) without a mirror, has its centre go from (5, 2) to about
                // (5.33, -0.77), which stores the corner (0, -3).
                const cv::Point2d center =
                    transform.Point(cv::Point2d(box.x + box.width / 2.0, box.y + box.height / 2.0));
                moved.kind = kTavoContourRotatedRect;
                moved.width = box.width, moved.height = box.height;
                moved.angle = transform.Angle(0.0);
                moved.points = {
                    TavoIntegerPoint{RoundToInt(center.x - box.width / 2.0), RoundToInt(center.y - box.height / 2.0)}};
            }
            break;
        case kTavoContourRotatedRect: {
            const cv::Point2d left(contour.points[0].x, contour.points[0].y);
            const cv::Point2d center = transform.Point(left + cv::Point2d(contour.width / 2.0, contour.height / 2.0));
            // The moved angle also covers mirrors: between frames at angle 0 with opposite
            // orientations, 30 becomes -30. Width and height stay as they are.
            moved.angle = transform.Angle(contour.angle);
            moved.points = {TavoIntegerPoint{RoundToInt(center.x - contour.width / 2.0),
                                             RoundToInt(center.y - contour.height / 2.0)}};
            break;
        }
        case kTavoContourAnnulus: {
            moved.points = {MovePoint(transform, contour.points[0])};
            // The radii need no change because lengths are kept. Under a mirror that negates
            // angles, a sweep from 30 to 100 gives -30 and -100, and the swap below restores the
            // order as -100 to -30.
            const double start = transform.Angle(contour.startAngle), end = transform.Angle(contour.endAngle);
            // A mirror turns the sweep round: what ran counter-clockwise now runs clockwise.
            moved.startAngle = transform.mirrors ? end : start;
            moved.endAngle = transform.mirrors ? start : end;
            // Restores the order after wrapping: 100 to 170 turned by 30 gives 130 and -160, and
            // the end becomes 200.
            if (moved.endAngle < moved.startAngle) moved.endAngle += 360;
            if (contour.startAngle == contour.endAngle) moved.startAngle = moved.endAngle = 0;  // still whole
            break;
        }
        default:
            // The remaining kinds are moved vertex by vertex, and each vertex is rounded on its
            // own.
            for (TavoIntegerPoint& p : moved.points) p = MovePoint(transform, p);
            break;
    }
    return moved;
}

}  // namespace

TavoROI& ROIBlockArgument(const TavoROI* roi) {
    Require(roi != nullptr, kTavoErrorBadROI);
    // The registry is asked before any field is read, so a pointer that is not a registered
    // descriptor is never dereferenced here.
    Require(IsBlockOfKind(roi, BlockKind::ROI), kTavoErrorBadROI);
    return *const_cast<TavoROI*>(roi);
}

TavoROI& ROIArgument(const TavoROI* roi) {
    TavoROI& checked = ROIBlockArgument(roi);
    // Raises the stored error itself, so the caller gets the reason recorded when the contour was
    // refused.
    Require(checked.refusal == 0, checked.refusal);
    return checked;
}

}  // namespace hv

extern "C" {

TavoROI* HV_CALL tavoCreateROI(void) {
    return hv::Guarded<TavoROI*>(nullptr, [] { return hv::NewROI(); });
}

void HV_CALL tavoPrivSetROIColor(TavoROI* roi, uint32_t color) {
    // Changes only the descriptor's own colour; the contours keep theirs.
    hv::GuardedVoid([&] { hv::ROIBlockArgument(roi).color = color; });
}

int32_t HV_CALL tavoPrivAddContourToROI(TavoROI* roi, TavoContour* contour) {
    return hv::Guarded(0, [&] {
        // The incomplete descriptor is accepted here so that building can go on after a refusal.
        // The first refusal is the one kept, and it is recorded before the check below makes the
        // call fail.
        TavoROI& checked = hv::ROIBlockArgument(roi);
        // No contour: the maker of the region's contour refused it, and the descriptor is refused with it.
        if (contour == nullptr && checked.refusal == 0) checked.refusal = kTavoErrorInvalidParameter;
        // Only a free contour can be taken over: one that a ROI already holds is refused.
        hv::Require(contour != nullptr && hv::IsBlockOfKind(contour, hv::BlockKind::Contour),
                    kTavoErrorInvalidParameter);
        // Room is made first, so push_back cannot fail once the contour is marked as owned;
        // otherwise it could be marked yet held by nobody.
        checked.contours.reserve(checked.contours.size() + 1);
        hv::ChangeBlockKind(contour, hv::BlockKind::OwnedContour);
        checked.contours.push_back(contour);
        return 1;
    });
}

void HV_CALL tavoPrivFinishROI(TavoROI* roi) {
    hv::GuardedVoid([&] {
        TavoROI& checked = hv::ROIBlockArgument(roi);
        // Adding a contour does not update the stored bounds, so this must run after the last one
        // is added.
        checked.bounds = hv::RoiBounds(checked);
    });
}

int32_t HV_CALL tavoPrivGetROIContourCount(const TavoROI* roi) {
    return hv::Guarded(0, [&] { return static_cast<int32_t>(hv::ROIBlockArgument(roi).contours.size()); });
}

const TavoContour* HV_CALL tavoPrivGetROIContour(const TavoROI* roi, int32_t index, int32_t reserved) {
    return hv::Guarded<const TavoContour*>(nullptr, [&] {
        const TavoROI& checked = hv::ROIBlockArgument(roi);
        hv::Require(index >= 0 && index < static_cast<int32_t>(checked.contours.size()) && reserved == 0,
                    kTavoErrorInvalidParameter);
        // The contour still belongs to the descriptor. tavoTransformROI2 writes into the same
        // object, so a pointer obtained earlier shows the moved shape.
        return checked.contours[index];
    });
}

void HV_CALL tavoPrivGetROIBoundingRect(const TavoROI* roi, int32_t* left, int32_t* top, int32_t* width,
                                        int32_t* height) {
    hv::GuardedVoid([&] {
        hv::Require(left != nullptr && top != nullptr && width != nullptr && height != nullptr,
                    kTavoErrorInvalidParameter);
        *left = *top = *width = *height = 0;
        // The outputs are already zero here, so a refused descriptor leaves zeros. The box is
        // computed afresh and does not depend on tavoPrivFinishROI.
        const cv::Rect bounds = hv::RoiBounds(hv::ROIArgument(roi));
        *left = bounds.x, *top = bounds.y, *width = bounds.width, *height = bounds.height;
    });
}

int32_t HV_CALL tavoROIToMask(TavoImage* mask, const TavoROI* roi, int32_t fillValue, const TavoImage* model,
                              const void* reserved) {
    return hv::Guarded(0, [&] {
        TavoImage& target = hv::ImageArgument(mask);
        const TavoROI& checked = hv::ROIArgument(roi);
        hv::Require(target.type == kTavoImageU8, kTavoErrorU8Expected);
        hv::Require(fillValue >= 0 && fillValue <= 255 && reserved == nullptr, kTavoErrorInvalidParameter);
        // The size comes from the model if given, else from the mask itself, else from the region.
        // Both sizes are copied before Reshape changes the target.
        int32_t width = target.width, height = target.height;
        if (model != nullptr) {
            const TavoImage& shape = hv::ImageArgument(model);
            width = shape.width, height = shape.height;
        } else if (width == 0 || height == 0) {
            // The mask starts at (0, 0), not at the region: bounds (10, 20, 30, 40) give 40 by 60.
            // A region wholly at negative coordinates gives an empty mask.
            const cv::Rect bounds = hv::RoiBounds(checked);
            width = std::max(0, bounds.x + bounds.width), height = std::max(0, bounds.y + bounds.height);
        }
        target.Reshape(kTavoImageU8, width, height, target.border, false);
        if (width == 0 || height == 0) return 1;
        cv::Mat pixels = target.View();
        pixels.setTo(cv::Scalar(0));
        // List order decides overlaps: a hole writes 0 over what came before, and an island listed
        // after it is filled again.
        for (const TavoContour* contour : checked.contours) {
            hv::DrawContour(pixels, *contour, contour->external != 0 ? static_cast<uint8_t>(fillValue) : 0);
        }
        return 1;
    });
}

TavoROI* HV_CALL tavoPrivMaskToRegions(const TavoImage* mask, int16_t* maxPointsExceeded, int32_t externalOnly,
                                       int32_t maxPoints) {
    return hv::Guarded<TavoROI*>(nullptr, [&] {
        const TavoImage& source = hv::ImageArgument(mask);
        hv::Require(source.type == kTavoImageU8, kTavoErrorU8Expected);
        hv::Require(maxPoints >= 0, kTavoErrorInvalidParameter);
        std::vector<std::vector<cv::Point>> found;
        std::vector<cv::Vec4i> hierarchy;
        cv::Mat objects;
        // An empty mask skips the tracing and yields a descriptor without contours.
        if (source.width > 0 && source.height > 0) {
            cv::compare(source.View(), 0, objects, cv::CMP_NE);
            cv::findContours(objects.clone(), found, hierarchy, externalOnly != 0 ? cv::RETR_EXTERNAL : cv::RETR_TREE,
                             cv::CHAIN_APPROX_SIMPLE);
        }
        // Depth of each contour in the tree: outer contours 0, their holes 1, islands in holes 2, ...
        std::vector<int> depth(found.size(), 0);
        for (std::size_t k = 0; k < found.size(); ++k) {
            // Entry 3 of a hierarchy row is the parent's index, negative at the top. With
            // RETR_EXTERNAL every depth is therefore 0 and no holes arise.
            for (int parent = hierarchy[k][3]; parent >= 0; parent = hierarchy[parent][3]) ++depth[k];
        }
        std::vector<std::size_t> order(found.size());
        for (std::size_t k = 0; k < order.size(); ++k) order[k] = k;
        // Sorting by depth puts each hole after the region around it and before its islands, as
        // tavoROIToMask needs; a dot drawn before its surrounding hole would be erased.
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return depth[a] < depth[b]; });

        // The guard frees through the registry, so an exception further down also removes the
        // descriptor's registration and its contours.
        std::unique_ptr<TavoROI, void (*)(TavoROI*)> roi(hv::NewROI(), [](TavoROI* p) { hv::FreeBlock(p); });
        int64_t points = 0;
        bool exceeded = false;
        for (const std::size_t k : order) {
            std::vector<cv::Point> outline = found[k];
            const bool hole = depth[k] % 2 == 1;
            if (hole) {
                // A hole's contour runs over the object pixels around it; the region wants the hole's own
                // pixels, so trace those instead.
                const cv::Rect box = cv::boundingRect(outline);
                cv::Mat inside = cv::Mat::zeros(box.size(), CV_8U);
                // Works in a crop of the hole's box, hence the shift by -box.tl(), which the
                // second findContours undoes. For a one-pixel hole at (5, 5) the box is (4, 4, 3,
                // 3), and clearing the object pixels leaves just that pixel.
                cv::fillPoly(inside, std::vector<std::vector<cv::Point>>{outline}, cv::Scalar(255), cv::LINE_8, 0,
                             -box.tl());
                inside.setTo(cv::Scalar(0), objects(box));
                std::vector<std::vector<cv::Point>> holeOutline;
                cv::findContours(inside, holeOutline, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_SIMPLE, box.tl());
                if (holeOutline.empty()) continue;
                outline = holeOutline[0];
            }
            // An outline over the budget is skipped, but later ones may still fit: with a limit of
            // 10, outlines of 6, 5 and 4 points keep the first and third and report -1.
            if (points + static_cast<int64_t>(outline.size()) > maxPoints) {
                exceeded = true;
                continue;
            }
            points += static_cast<int64_t>(outline.size());
            auto contour = std::make_unique<TavoContour>();
            contour->kind = kTavoContourFreeRegion;
            contour->color = hv::kDefaultRegionColor;
            contour->external = hole ? 0 : 1;
            for (const cv::Point& p : outline) contour->points.push_back(TavoIntegerPoint{p.x, p.y});
            hv::AddContour(*roi, std::move(contour));
        }
        roi->bounds = hv::RoiBounds(*roi);
        if (maxPointsExceeded != nullptr) *maxPointsExceeded = exceeded ? -1 : 0;
        return roi.release();
    });
}

int32_t HV_CALL tavoTransformROI2(TavoROI* roi, const TavoCoordinateSystem* reference,
                                  const TavoCoordinateSystem* measurement) {
    return hv::Guarded(0, [&] {
        TavoROI& checked = hv::ROIArgument(roi);
        hv::Require(reference != nullptr && measurement != nullptr, kTavoErrorInvalidParameter);
        const hv::Transform transform{hv::FrameOf(*reference), hv::FrameOf(*measurement),
                                      reference->axisOrientation != measurement->axisOrientation};
        std::vector<TavoContour> moved;
        moved.reserve(checked.contours.size());
        // Any contour that cannot be moved raises here, before the descriptor is touched.
        for (const TavoContour* contour : checked.contours) moved.push_back(hv::Moved(*contour, transform));
        // Assigns into the existing contour objects instead of replacing them, so their
        // registrations and the pointers handed out stay valid.
        for (std::size_t k = 0; k < moved.size(); ++k) *checked.contours[k] = std::move(moved[k]);
        checked.bounds = hv::RoiBounds(checked);
        return 1;
    });
}

}  // extern "C"
