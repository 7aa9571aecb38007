// Library contours: making, reading, bounding and drawing the ten shapes.
#include "libraries/hvvision/region/contour.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <opencv2/imgproc.hpp>

#include "hvvision/hvvision.h"
#include "libraries/hvvision/core/library.h"

namespace hv {
namespace {

// Fills only the fields common to all kinds; sizes, angles and radii are set by the caller on the
// returned contour. The unique_ptr owns it until RegisterContour takes over.
TavoContour* MakeContour(uint32_t color, int32_t external, int32_t kind, std::vector<TavoIntegerPoint> points) {
    auto made = std::make_unique<TavoContour>();
    made->kind = kind;
    made->color = color;
    made->external = external != 0 ? 1 : 0;
    made->points = std::move(points);
    return RegisterContour(made.release());
}

// Guards the getters of single fields, which index points directly or read fields that have a
// meaning for one kind alone. A valid contour of another kind is an invalid parameter.
const TavoContour& OfKind(const TavoContour* contour, std::initializer_list<int32_t> kinds) {
    const TavoContour& checked = ContourArgument(contour);
    Require(std::find(kinds.begin(), kinds.end(), checked.kind) != kinds.end(), kTavoErrorInvalidParameter);
    return checked;
}

// The corners of a rotated rectangle in pixel-edge coordinates.
std::vector<cv::Point2d> RotatedCorners(const TavoContour& contour) {
    // The stored point is the left top corner before turning; the rectangle turns about its
    // centre, so that corner itself moves with the angle.
    const double cx = contour.points[0].x + contour.width / 2.0, cy = contour.points[0].y + contour.height / 2.0;
    const double radians = contour.angle * std::numbers::pi / 180.0;
    const double c = std::cos(radians), s = std::sin(radians);
    std::vector<cv::Point2d> corners;
    // The signs walk round the rectangle from left top through right top and right bottom to left
    // bottom. For a 4 x 2 rectangle at (0, 0) turned by 90 degrees the centre is (2, 1) and the
    // left top corner lands at (1, 3).
    for (const auto& [hx, hy] : {std::pair{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}) {
        const double dx = hx * contour.width / 2.0, dy = hy * contour.height / 2.0;
        // Counter-clockwise as seen on screen, where y grows downwards.
        corners.emplace_back(cx + dx * c + dy * s, cy - dx * s + dy * c);
    }
    return corners;
}

// An empty rectangle results when nothing lies on the mask, which makes the pixel loops of
// DrawContour run zero times.
cv::Rect Clip(const cv::Rect& rect, const cv::Mat& mask) { return rect & cv::Rect(0, 0, mask.cols, mask.rows); }

// Right and bottom are exclusive edges. The arguments are 64 bits wide so that callers can add a
// radius or 1 to any coordinate without overflow.
cv::Rect RectFromEdges(int64_t left, int64_t top, int64_t right, int64_t bottom) {
    // Half the integer range on either side keeps the differences representable: 1073741823 minus
    // -1073741824 is 2147483647, the largest int.
    auto clamp = [](int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, INT32_MIN / 2, INT32_MAX / 2)); };
    return cv::Rect(clamp(left), clamp(top), clamp(right) - clamp(left), clamp(bottom) - clamp(top));
}

// Angles are in degrees and the arc runs from start upwards to end, through 0 if need be, with
// both ends included.
bool AngleWithin(double angle, double start, double end) {
    double span = end - start;
    if (span == 0 || std::fabs(span) >= 360) return true;  // equal angles: the whole ring
    // From 350 to 10 the span is -340, which becomes 20. Angle 0 is then 10 past the start and
    // inside, while 180 is 190 past it and outside.
    span = std::fmod(span, 360.0);
    if (span < 0) span += 360;
    double offset = std::fmod(angle - start, 360.0);
    // fmod keeps the sign of its first operand, so a negative remainder is moved into 0 to 360
    // before the comparison.
    if (offset < 0) offset += 360;
    return offset <= span;
}

}  // namespace

// Every exported function that takes a contour, except the freeing one, checks it here. The const
// is cast away so that readers and setters can share this one check; a caller that only reads
// should bind the result to a const reference.
TavoContour& ContourArgument(const TavoContour* contour) {
    Require(contour != nullptr, kTavoErrorInvalidParameter);
    // Both block kinds may be read and changed, but tavoPrivContourInfoFree accepts only
    // BlockKind::Contour.
    Require(IsBlockOfKind(contour, BlockKind::Contour) || IsBlockOfKind(contour, BlockKind::OwnedContour),
            kTavoErrorNotLibraryBlock);
    return *const_cast<TavoContour*>(contour);
}

// Takes ownership in every case: if registering throws, the contour is deleted before the
// exception goes on. Callers therefore pass a raw pointer and must not delete it themselves.
TavoContour* RegisterContour(TavoContour* contour) {
    try {
        // The block is handled as a void pointer, so the deleter has to restore the type for the
        // destructor to run and free the points.
        RegisterBlock(contour, BlockKind::Contour, [](void* p) { delete static_cast<TavoContour*>(p); });
    } catch (...) {
        delete contour;
        throw;
    }
    return contour;
}

// These kinds are described by their points alone. Rectangles and ovals read their two points as
// opposite corners, and annuli and rotated rectangles need further fields, so they are left out.
bool IsVertexKind(int32_t kind) {
    switch (kind) {
        case kTavoContourPoint:
        case kTavoContourLine:
        case kTavoContourPolygon:
        case kTavoContourFreeRegion:
        case kTavoContourBrokenLine:
        case kTavoContourFreeLine:
            return true;
        default:
            return false;
    }
}

// Returns the pixels a contour can touch, not clipped to any image. DrawContour scans this box and
// the rectangle and oval getters read it, so a change here alters both drawing and reported sizes.
cv::Rect ContourBounds(const TavoContour& contour) {
    if (contour.points.empty()) return cv::Rect();
    const TavoIntegerPoint first = contour.points[0];
    switch (contour.kind) {
        case kTavoContourRect:
        case kTavoContourOval: {
            // The corners may come in either order, and a missing second one counts as equal to
            // the first, which gives an empty box. The larger coordinate is exclusive here:
            // corners (10, 20) and (14, 23) make 4 x 3 pixels.
            const TavoIntegerPoint second = contour.points.size() > 1 ? contour.points[1] : first;
            return RectFromEdges(std::min(first.x, second.x), std::min(first.y, second.y), std::max(first.x, second.x),
                                 std::max(first.y, second.y));
        }
        case kTavoContourAnnulus: {
            // The radius is widened to 64 bits so that the sums cannot overflow. The centre is a
            // pixel, not an edge, hence the extra 1: radius 2 gives a box 5 pixels wide.
            const int64_t r = contour.outerRadius;
            return RectFromEdges(first.x - r, first.y - r, first.x + r + 1, first.y + r + 1);
        }
        case kTavoContourRotatedRect: {
            double left = INFINITY, top = INFINITY, right = -INFINITY, bottom = -INFINITY;
            for (const cv::Point2d& corner : RotatedCorners(contour)) {
                left = std::min(left, corner.x), top = std::min(top, corner.y);
                right = std::max(right, corner.x), bottom = std::max(bottom, corner.y);
            }
            // A hair of tolerance keeps exact edges (angle 0, 90, ...) from growing by a pixel.
            return RectFromEdges(
                static_cast<int64_t>(std::floor(left + 1e-9)), static_cast<int64_t>(std::floor(top + 1e-9)),
                static_cast<int64_t>(std::ceil(right - 1e-9)), static_cast<int64_t>(std::ceil(bottom - 1e-9)));
        }
        case kTavoContourEmpty:
            return cv::Rect();
        default: {
            // Vertices are pixels that belong to the shape, so unlike rectangle corners the
            // largest ones are included.
            int64_t left = first.x, top = first.y, right = first.x, bottom = first.y;
            for (const TavoIntegerPoint& p : contour.points) {
                left = std::min<int64_t>(left, p.x), top = std::min<int64_t>(top, p.y);
                right = std::max<int64_t>(right, p.x), bottom = std::max<int64_t>(bottom, p.y);
            }
            // The 1 turns the last pixel into an exclusive edge: x from 2 to 5 is 4 pixels wide.
            return RectFromEdges(left, top, right + 1, bottom + 1);
        }
    }
}

// Writes value into the covered pixels and leaves the rest as they are, so several contours can be
// drawn into one mask. The mask must be a single-channel 8-bit matrix, because pixels are
// addressed as uint8_t.
void DrawContour(cv::Mat& mask, const TavoContour& contour, uint8_t value) {
    // The kind is tested as well as the points because tavoPrivSetContourPoints can store points
    // with the empty kind.
    if (contour.points.empty() || contour.kind == kTavoContourEmpty) return;
    const cv::Scalar color(value);
    std::vector<cv::Point> vertices;
    for (const TavoIntegerPoint& p : contour.points) vertices.emplace_back(p.x, p.y);
    // The direct pixel writes below have no bounds check of their own and rely on this clipped
    // box.
    const cv::Rect box = Clip(ContourBounds(contour), mask);
    switch (contour.kind) {
        case kTavoContourPoint:
            // The box of a point is its single pixel, so a nonempty box means that the pixel lies
            // on the mask.
            if (box.area() > 0) mask.at<uint8_t>(vertices[0]) = value;
            break;
        case kTavoContourLine:
        case kTavoContourBrokenLine:
        case kTavoContourFreeLine:
            // An open polyline of one vertex has no segment to draw, so its pixel is set here.
            if (vertices.size() == 1 && box.area() > 0) mask.at<uint8_t>(vertices[0]) = value;
            cv::polylines(mask, vertices, false, color, 1, cv::LINE_8);
            break;
        case kTavoContourPolygon:
        case kTavoContourFreeRegion:
            if (vertices.size() == 1 && box.area() > 0) mask.at<uint8_t>(vertices[0]) = value;
            cv::fillPoly(mask, std::vector<std::vector<cv::Point>>{vertices}, color, cv::LINE_8);
            cv::polylines(mask, vertices, true, color, 1, cv::LINE_8);  // the outline pixels belong to the region
            break;
        case kTavoContourRect:
            mask(box).setTo(color);
            break;
        case kTavoContourOval: {
            // The centre and half axes come from the whole box, not the clipped one; otherwise an
            // oval partly off the mask would be squeezed into its visible part.
            const cv::Rect full = ContourBounds(contour);
            const double a = full.width / 2.0, b = full.height / 2.0;
            const double cx = full.x + a, cy = full.y + b;
            for (int y = box.y; y < box.y + box.height; ++y) {
                for (int x = box.x; x < box.x + box.width; ++x) {
                    // The middle of each pixel is tested against the ellipse. In a 4 x 4 oval the
                    // corner pixel has dx = dy = -0.75, a sum of 1.125, and stays out, while its
                    // neighbour with dx = -0.25 gives 0.625 and is in. With no width or height the
                    // loops do not run, so nothing is divided by 0.
                    const double dx = (x + 0.5 - cx) / a, dy = (y + 0.5 - cy) / b;
                    if (dx * dx + dy * dy <= 1.0) mask.at<uint8_t>(y, x) = value;
                }
            }
            break;
        }
        case kTavoContourAnnulus: {
            // The centre is a pixel position here, so distances are taken between whole
            // coordinates without the half pixel used for ovals.
            const double cx = contour.points[0].x, cy = contour.points[0].y;
            for (int y = box.y; y < box.y + box.height; ++y) {
                for (int x = box.x; x < box.x + box.width; ++x) {
                    const double distance = std::hypot(x - cx, y - cy);
                    // Both radii are inclusive, so equal radii still draw the pixels at exactly
                    // that distance.
                    if (distance < contour.innerRadius || distance > contour.outerRadius) continue;
                    // The y difference is reversed because y grows downwards: a pixel straight
                    // above the centre is at 90 degrees and one to its right at 0.
                    const double angle = std::atan2(cy - y, x - cx) * 180.0 / std::numbers::pi;
                    // The centre pixel has no direction, so it belongs to every arc once the inner
                    // radius of 0 lets it through.
                    if (distance == 0 || AngleWithin(angle, contour.startAngle, contour.endAngle)) {
                        mask.at<uint8_t>(y, x) = value;
                    }
                }
            }
            break;
        }
        case kTavoContourRotatedRect: {
            const double cx = contour.points[0].x + contour.width / 2.0,
                         cy = contour.points[0].y + contour.height / 2.0;
            // The pixels are tested by turning each one back into the rectangle's own axes, where
            // the test is a plain comparison with half the width and height.
            const double radians = contour.angle * std::numbers::pi / 180.0;
            const double c = std::cos(radians), s = std::sin(radians);
            const double halfWidth = contour.width / 2.0, halfHeight = contour.height / 2.0;
            for (int y = box.y; y < box.y + box.height; ++y) {
                for (int x = box.x; x < box.x + box.width; ++x) {
                    const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
                    const double u = dx * c - dy * s, v = dx * s + dy * c;  // turned back by the angle
                    // One edge of each pair is inclusive and the other exclusive, so a pixel
                    // centre exactly on both is counted once. A width of 3 turned by 90 degrees
                    // can have row centres at u = 1.5, 0.5, -0.5 and -1.5; the first is left out
                    // and three rows remain. The small shift keeps rounding errors in the sine and
                    // cosine from changing that choice.
                    if (u >= -halfWidth - 1e-9 && u < halfWidth - 1e-9 && v >= -halfHeight - 1e-9 &&
                        v < halfHeight - 1e-9) {
                        mask.at<uint8_t>(y, x) = value;
                    }
                }
            }
            break;
        }
        default:
            break;
    }
}

}  // namespace hv

extern "C" {

void HV_CALL tavoPrivGetDefaultRegionColor(uint32_t* color) {
    hv::GuardedVoid([&] {
        hv::Require(color != nullptr, kTavoErrorInvalidParameter);
        *color = hv::kDefaultRegionColor;
    });
}

TavoContour* HV_CALL tavoPrivCreateContour(void) {
    return hv::Guarded<TavoContour*>(nullptr, [] { return hv::RegisterContour(new TavoContour()); });
}

TavoContour* HV_CALL tavoPrivCopyContour(const TavoContour* contour) {
    // The copy is registered as a block of its own with BlockKind::Contour, so it can be freed by
    // tavoPrivContourInfoFree even when the contour it was taken from cannot.
    return hv::Guarded<TavoContour*>(
        nullptr, [&] { return hv::RegisterContour(new TavoContour(hv::ContourArgument(contour))); });
}

void HV_CALL tavoPrivContourInfoFree(TavoContour* contour) {
    hv::GuardedVoid([&] {
        // Freeing null does nothing and is no error.
        if (contour == nullptr) return;
        // ContourArgument is not used here because it would also let an OwnedContour block through
        // to FreeBlock.
        hv::Require(hv::IsBlockOfKind(contour, hv::BlockKind::Contour), kTavoErrorNotLibraryBlock);
        hv::FreeBlock(contour);
    });
}

int32_t HV_CALL tavoPrivContourInfoGetType(const TavoContour* contour) {
    return hv::Guarded(0, [&] { return hv::ContourArgument(contour).kind; });
}

int32_t HV_CALL tavoPrivContourInfoIsExternal(const TavoContour* contour) {
    return hv::Guarded(0, [&] { return hv::ContourArgument(contour).external ? 1 : 0; });
}

// Counts stored points, which depend on the kind: a rectangle or oval made by this library has 2
// corners, and an annulus or rotated rectangle has 1.
int32_t HV_CALL tavoPrivContourInfoGetPointCount(const TavoContour* contour) {
    return hv::Guarded(0, [&] { return static_cast<int32_t>(hv::ContourArgument(contour).points.size()); });
}

// Shared by the two coordinate readers, with x choosing the axis. All checks come before the first
// write, so a failing call leaves values untouched.
static int32_t GetCoordinates(const TavoContour* contour, int32_t* values, int32_t count, bool x) {
    return hv::Guarded(0, [&] {
        const TavoContour& checked = hv::ContourArgument(contour);
        // A count below the number of points reads the first ones; a larger one is refused instead
        // of being cut.
        hv::Require(count >= 0 && count <= static_cast<int32_t>(checked.points.size()), kTavoErrorInvalidParameter);
        hv::Require(count == 0 || values != nullptr, kTavoErrorInvalidParameter);
        for (int32_t k = 0; k < count; ++k) values[k] = x ? checked.points[k].x : checked.points[k].y;
        return 1;
    });
}

int32_t HV_CALL tavoPrivContourInfoGetXCoordinates(const TavoContour* contour, int32_t* values, int32_t count) {
    return GetCoordinates(contour, values, count, true);
}

int32_t HV_CALL tavoPrivContourInfoGetYCoordinates(const TavoContour* contour, int32_t* values, int32_t count) {
    return GetCoordinates(contour, values, count, false);
}

// Replaces kind and points together and leaves colour and the external flag alone. Annuli and
// rotated rectangles are refused, since their radii, sizes and angles cannot be given here.
int32_t HV_CALL tavoPrivContourInfoSetShape(TavoContour* contour, int32_t kind, const int32_t* x, const int32_t* y,
                                            int32_t count) {
    return hv::Guarded(0, [&] {
        TavoContour& checked = hv::ContourArgument(contour);
        const bool cornerKind = kind == kTavoContourRect || kind == kTavoContourOval;
        hv::Require(kind == kTavoContourEmpty || cornerKind || hv::IsVertexKind(kind), kTavoErrorInvalidParameter);
        // The empty kind takes no points, whatever count says.
        const int32_t used = kind == kTavoContourEmpty ? 0 : count;
        hv::Require(used >= 0 && (used == 0 || (x != nullptr && y != nullptr)), kTavoErrorInvalidParameter);
        // A point needs 1 pair of coordinates, a line, rectangle or oval 2, and the other vertex
        // kinds at least 1.
        const int32_t needed = kind == kTavoContourEmpty
                                   ? 0
                                   : (kind == kTavoContourPoint ? 1 : (cornerKind || kind == kTavoContourLine ? 2 : 1));
        hv::Require(used >= needed, kTavoErrorInvalidParameter);
        // Surplus points are dropped for kinds of a fixed size: a line given 5 points keeps the
        // first 2, while a polygon keeps all 5.
        const int32_t kept = kind == kTavoContourPoint ? 1 : (cornerKind || kind == kTavoContourLine ? 2 : used);
        // The points are collected aside first, so a failed allocation leaves the contour with its
        // former kind and points.
        std::vector<TavoIntegerPoint> points;
        for (int32_t k = 0; k < kept; ++k) points.push_back(TavoIntegerPoint{x[k], y[k]});
        checked.kind = kind;
        checked.points = std::move(points);
        return 1;
    });
}

// Overwrites one axis of the first count points, 0 for x and 1 for y. It never adds points, so
// their number has to be set beforehand; later points and the other axis keep their values.
int32_t HV_CALL tavoPrivContourSetCoordinates(TavoContour* contour, const int32_t* values, int32_t count,
                                              int32_t axis) {
    return hv::Guarded(0, [&] {
        TavoContour& checked = hv::ContourArgument(contour);
        hv::Require(axis == 0 || axis == 1, kTavoErrorInvalidParameter);
        hv::Require(count >= 0 && count <= static_cast<int32_t>(checked.points.size()), kTavoErrorInvalidParameter);
        hv::Require(count == 0 || values != nullptr, kTavoErrorInvalidParameter);
        for (int32_t k = 0; k < count; ++k) (axis == 0 ? checked.points[k].x : checked.points[k].y) = values[k];
        return 1;
    });
}

void HV_CALL tavoPrivSetContourColor(TavoContour* contour, uint32_t color) {
    hv::GuardedVoid([&] { hv::ContourArgument(contour).color = color; });
}

void HV_CALL tavoPrivSetContourExternal(TavoContour* contour, int32_t external) {
    hv::GuardedVoid([&] { hv::ContourArgument(contour).external = external != 0 ? 1 : 0; });
}

// Stores every point given, without the trimming to 1 or 2 that tavoPrivContourInfoSetShape does.
// Rectangles and ovals are refused here, as are the kinds with further fields.
int32_t HV_CALL tavoPrivSetContourPoints(TavoContour* contour, int32_t kind, const TavoIntegerPoint* points,
                                         int32_t count) {
    return hv::Guarded(0, [&] {
        TavoContour& checked = hv::ContourArgument(contour);
        hv::Require(hv::IsVertexKind(kind) || kind == kTavoContourEmpty, kTavoErrorInvalidParameter);
        hv::Require(count >= 0 && (count == 0 || points != nullptr), kTavoErrorInvalidParameter);
        checked.points.assign(points, points + count);
        checked.kind = kind;
        return 1;
    });
}

int32_t HV_CALL tavoPrivGetContourBoundingRect(const TavoContour* contour, int32_t* left, int32_t* top, int32_t* width,
                                               int32_t* height) {
    return hv::Guarded(0, [&] {
        // All four outputs are required, and they are written only after the contour has been
        // checked, so a failure leaves them unchanged.
        hv::Require(left != nullptr && top != nullptr && width != nullptr && height != nullptr,
                    kTavoErrorInvalidParameter);
        const cv::Rect bounds = hv::ContourBounds(hv::ContourArgument(contour));
        *left = bounds.x, *top = bounds.y, *width = bounds.width, *height = bounds.height;
        return 1;
    });
}

TavoContour* HV_CALL tavoPrivMakePointContour(uint32_t color, int32_t external, int32_t x, int32_t y) {
    return hv::Guarded<TavoContour*>(nullptr, [&] {
        return hv::MakeContour(color, external, kTavoContourPoint, {{x, y}});
    });
}

TavoContour* HV_CALL tavoPrivMakeLineContour(uint32_t color, int32_t external, int32_t startX, int32_t startY,
                                             int32_t endX, int32_t endY) {
    return hv::Guarded<TavoContour*>(nullptr, [&] {
        return hv::MakeContour(color, external, kTavoContourLine, {{startX, startY}, {endX, endY}});
    });
}

// Rectangles and ovals are both stored as two opposite corners, so they differ only in kind. The
// second corner is exclusive: left 10, top 20, width 4, height 3 gives (10, 20) and (14, 23).
static TavoContour* MakeBox(uint32_t color, int32_t external, int32_t kind, int32_t left, int32_t top, int32_t width,
                            int32_t height) {
    return hv::Guarded<TavoContour*>(nullptr, [&] {
        hv::Require(width >= 0 && height >= 0, kTavoErrorInvalidParameter);
        // The sums are tested in 64 bits so that the 32-bit additions below cannot overflow; left
        // 2147483647 with width 1 is refused. A width or height of 0 is allowed and makes an empty
        // shape.
        hv::Require(int64_t{left} + width <= INT32_MAX && int64_t{top} + height <= INT32_MAX,
                    kTavoErrorInvalidParameter);
        return hv::MakeContour(color, external, kind, {{left, top}, {left + width, top + height}});
    });
}

TavoContour* HV_CALL tavoPrivMakeRectContour(uint32_t color, int32_t external, int32_t left, int32_t top, int32_t width,
                                             int32_t height) {
    return MakeBox(color, external, kTavoContourRect, left, top, width, height);
}

TavoContour* HV_CALL tavoPrivMakeOvalContour(uint32_t color, int32_t external, int32_t left, int32_t top, int32_t width,
                                             int32_t height) {
    return MakeBox(color, external, kTavoContourOval, left, top, width, height);
}

TavoContour* HV_CALL tavoPrivMakeRotatedRectContour(uint32_t color, int32_t external, int32_t left, int32_t top,
                                                    int32_t width, int32_t height, double angle) {
    return hv::Guarded<TavoContour*>(nullptr, [&] {
        // The angle must be finite because ContourBounds would otherwise find no usable corner and
        // convert its starting infinities to integers.
        hv::Require(width >= 0 && height >= 0 && std::isfinite(angle), kTavoErrorInvalidParameter);
        TavoContour* made = hv::MakeContour(color, external, kTavoContourRotatedRect, {{left, top}});
        // The contour is already registered at this point; these plain assignments cannot throw,
        // so it cannot be left behind half filled.
        made->width = width, made->height = height, made->angle = angle;
        return made;
    });
}

TavoContour* HV_CALL tavoPrivMakeAnnulusContour(uint32_t color, int32_t external, int32_t centerX, int32_t centerY,
                                                int32_t innerRadius, int32_t outerRadius, double startAngle,
                                                double endAngle) {
    return hv::Guarded<TavoContour*>(nullptr, [&] {
        // Equal radii are allowed, as is an inner radius of 0, which gives a full disc or sector.
        hv::Require(innerRadius >= 0 && outerRadius >= innerRadius, kTavoErrorInvalidParameter);
        // The angles may be of any finite size and in any order, since AngleWithin reduces them to
        // one turn.
        hv::Require(std::isfinite(startAngle) && std::isfinite(endAngle), kTavoErrorInvalidParameter);
        TavoContour* made = hv::MakeContour(color, external, kTavoContourAnnulus, {{centerX, centerY}});
        made->innerRadius = innerRadius, made->outerRadius = outerRadius;
        made->startAngle = startAngle, made->endAngle = endAngle;
        return made;
    });
}

// Getters of one field of one kind: 0 and an error for a contour of another kind.
#define HV_CONTOUR_GETTER(result, name, kinds, expression)       \
    result HV_CALL name(const TavoContour* contour) {            \
        return hv::Guarded<result>(0, [&]() -> result {          \
            const TavoContour& c = hv::OfKind(contour, {kinds}); \
            return static_cast<result>(expression);              \
        });                                                      \
    }

// Rectangle and oval getters go through ContourBounds because tavoPrivContourInfoSetShape may have
// stored the corners in either order: (14, 23) and (10, 20) still report left 10 and width 4. The
// centre of a rotated rectangle is computed from its corner and size, and narrowed from double to
// float.
HV_CONTOUR_GETTER(int32_t, tavoPrivContourGetPointX, kTavoContourPoint, c.points[0].x)
HV_CONTOUR_GETTER(int32_t, tavoPrivContourGetPointY, kTavoContourPoint, c.points[0].y)
HV_CONTOUR_GETTER(int32_t, tavoPrivContourGetLineStartX, kTavoContourLine, c.points[0].x)
HV_CONTOUR_GETTER(int32_t, tavoPrivContourGetLineStartY, kTavoContourLine, c.points[0].y)
HV_CONTOUR_GETTER(int32_t, tavoPrivContourGetLineEndX, kTavoContourLine, c.points[1].x)
HV_CONTOUR_GETTER(int32_t, tavoPrivContourGetLineEndY, kTavoContourLine, c.points[1].y)
HV_CONTOUR_GETTER(int32_t, tavoPrivContourGetRectLeft, kTavoContourRect, hv::ContourBounds(c).x)
HV_CONTOUR_GETTER(int32_t, tavoPrivContourGetRectTop, kTavoContourRect, hv::ContourBounds(c).y)
HV_CONTOUR_GETTER(int32_t, tavoPrivContourGetRectWidth, kTavoContourRect, hv::ContourBounds(c).width)
HV_CONTOUR_GETTER(int32_t, tavoPrivContourGetRectHeight, kTavoContourRect, hv::ContourBounds(c).height)
HV_CONTOUR_GETTER(int32_t, tavoPrivContourGetOvalLeft, kTavoContourOval, hv::ContourBounds(c).x)
HV_CONTOUR_GETTER(int32_t, tavoPrivContourGetOvalTop, kTavoContourOval, hv::ContourBounds(c).y)
HV_CONTOUR_GETTER(int32_t, tavoPrivContourGetOvalWidth, kTavoContourOval, hv::ContourBounds(c).width)
HV_CONTOUR_GETTER(int32_t, tavoPrivContourGetOvalHeight, kTavoContourOval, hv::ContourBounds(c).height)
HV_CONTOUR_GETTER(float, tavoPrivContourGetRotatedRectCenterX, kTavoContourRotatedRect, c.points[0].x + c.width / 2.0)
HV_CONTOUR_GETTER(float, tavoPrivContourGetRotatedRectCenterY, kTavoContourRotatedRect, c.points[0].y + c.height / 2.0)
HV_CONTOUR_GETTER(int32_t, tavoPrivContourGetRotatedRectWidth, kTavoContourRotatedRect, c.width)
HV_CONTOUR_GETTER(int32_t, tavoPrivContourGetRotatedRectHeight, kTavoContourRotatedRect, c.height)
HV_CONTOUR_GETTER(double, tavoPrivContourGetRotatedRectAngle, kTavoContourRotatedRect, c.angle)
HV_CONTOUR_GETTER(int32_t, tavoPrivContourGetAnnulusCenterX, kTavoContourAnnulus, c.points[0].x)
HV_CONTOUR_GETTER(int32_t, tavoPrivContourGetAnnulusCenterY, kTavoContourAnnulus, c.points[0].y)
HV_CONTOUR_GETTER(int32_t, tavoPrivContourGetAnnulusInnerRadius, kTavoContourAnnulus, c.innerRadius)
HV_CONTOUR_GETTER(int32_t, tavoPrivContourGetAnnulusOuterRadius, kTavoContourAnnulus, c.outerRadius)
HV_CONTOUR_GETTER(double, tavoPrivContourGetAnnulusStartAngle, kTavoContourAnnulus, c.startAngle)
HV_CONTOUR_GETTER(double, tavoPrivContourGetAnnulusEndAngle, kTavoContourAnnulus, c.endAngle)

int32_t HV_CALL tavoPrivGetRotatedRectBoundingRect(const TavoRotatedRectangle* rotated, TavoRectangle* bounds) {
    // Works on a plain structure given by its centre, so no library contour is involved. The
    // result stays in fractions and is not widened to whole pixels as in ContourBounds.
    return hv::Guarded(0, [&] {
        hv::Require(rotated != nullptr && bounds != nullptr, kTavoErrorInvalidParameter);
        const double radians = rotated->angle * std::numbers::pi / 180.0;
        // The absolute values make the extents hold for every quadrant; a negative cosine or sine
        // would otherwise shrink them.
        const double c = std::fabs(std::cos(radians)), s = std::fabs(std::sin(radians));
        // Each side adds its projection on the axis. A 4 x 2 rectangle turned by 90 degrees has a
        // half width of 1 and a half height of 2, so its bounds are 2 wide and 4 high.
        const double halfWidth = (rotated->width * c + rotated->height * s) / 2.0;
        const double halfHeight = (rotated->width * s + rotated->height * c) / 2.0;
        *bounds = TavoRectangle{static_cast<float>(rotated->center.x - halfWidth),
                                static_cast<float>(rotated->center.y - halfHeight), static_cast<float>(2 * halfWidth),
                                static_cast<float>(2 * halfHeight)};
        return 1;
    });
}

}  // extern "C"
