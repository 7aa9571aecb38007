// Geometric transforms: rotation, shift, symmetry, transposition, resampling, whole-number scaling,
// unwrapping of an annulus and the 3D view.
#include <algorithm>
#include <cmath>
#include <numbers>

#include <opencv2/imgproc.hpp>

#include "hvvision/hvvision.h"
#include "libraries/hvvision/processing/processing.h"

namespace hv {
namespace {

// The numbers must stay consecutive from kZeroOrder to kBilinearFixed, because RequireMethod
// accepts a method by testing the two ends of the range.
constexpr int32_t kZeroOrder = 0;
constexpr int32_t kBilinear = 1;
constexpr int32_t kQuadratic = 2;
constexpr int32_t kCubic = 3;
constexpr int32_t kBilinearFixed = 4;

void RequireMethod(int32_t method) {
    Require(method >= kZeroOrder && method <= kBilinearFixed, kTavoErrorInvalidParameter);
}

// kQuadratic has no OpenCV counterpart here and would fall into the default, so Warp, Remap and
// tavoResample branch on it before they call this. The first two also replace kBilinearFixed
// themselves, which leaves cv::resize as the one user of the exact mode.
int OpenCvInterpolation(int32_t method) {
    switch (method) {
        case kZeroOrder:
            return cv::INTER_NEAREST;
        case kBilinear:
            return cv::INTER_LINEAR;
        case kCubic:
            return cv::INTER_CUBIC;
        default:
            return cv::INTER_LINEAR_EXACT;  // bilinear in fixed point, the same on every machine
    }
}

// What a sample outside the image reads: the fill value (rotation, shift, unwrapping), or the nearest
// edge pixel, as resampling does with every method, so that a uniform picture stays uniform.
enum class Outside { kFill, kEdge };

// Quadratic interpolation through the three samples nearest to a point, row by row then column by
// column.
template <class T>
void QuadraticRemapOf(const cv::Mat& in, cv::Mat& out, const cv::Mat& mapX, const cv::Mat& mapY, const cv::Scalar& fill,
                      Outside outside) {
    // Samples are interleaved, so channel c of column px sits at px * channels + c. The fill is a
    // cv::Scalar of four values, which limits an image to four channels.
    const int channels = in.channels();
    // Stripes of rows run in parallel. Each one writes its own rows of out and reads any row of
    // in, so the two matrices must not share pixels.
    cv::parallel_for_(cv::Range(0, out.rows), [&](const cv::Range& rows) {
        for (int y = rows.start; y < rows.end; ++y) {
            const float* mx = mapX.ptr<float>(y);
            const float* my = mapY.ptr<float>(y);
            T* o = out.ptr<T>(y);
            for (int x = 0; x < out.cols; ++x) {
                const double sx = mx[x], sy = my[x];
                // The nearest sample becomes the middle of the three, which keeps tx and ty
                // between -0.5 and 0.5. A position of 2.3 gives nx = 2 and tx = 0.3, and the
                // columns read are 1, 2 and 3.
                const int nx = static_cast<int>(std::lround(sx)), ny = static_cast<int>(std::lround(sy));
                const double tx = sx - nx, ty = sy - ny;
                // These are the weights of the parabola through the samples at -1, 0 and 1, and
                // they add up to 1. At tx = 0 they are 0, 1, 0, so a whole position returns the
                // pixel itself; at tx = 0.5 they are -0.125, 0.75 and 0.375.
                const double wx[3] = {tx * (tx - 1) / 2, 1 - tx * tx, tx * (tx + 1) / 2};
                const double wy[3] = {ty * (ty - 1) / 2, 1 - ty * ty, ty * (ty + 1) / 2};
                for (int c = 0; c < channels; ++c) {
                    double sum = 0;
                    for (int j = 0; j < 3; ++j) {
                        int py = ny + j - 1;
                        // Clamping repeats the border pixels: row -1 reads row 0, and row in.rows
                        // reads the last row. The range test further down then holds for each
                        // sample, and the fill is not used.
                        if (outside == Outside::kEdge) py = std::clamp(py, 0, in.rows - 1);
                        for (int i = 0; i < 3; ++i) {
                            int px = nx + i - 1;
                            if (outside == Outside::kEdge) px = std::clamp(px, 0, in.cols - 1);
                            // The range is tested before the pixel is addressed, so no pointer is
                            // formed to a row that does not exist. The test is made per sample: a
                            // point near the border blends real pixels with the fill.
                            const double v = px >= 0 && py >= 0 && px < in.cols && py < in.rows
                                                 ? static_cast<double>(in.ptr<T>(py)[px * channels + c])
                                                 : fill[c];
                            sum += wx[i] * wy[j] * v;
                        }
                    }
                    // A weight can be negative, so the sum can leave the range of the samples.
                    // Samples 0, 255, 255 at tx = 0.5 in a uniform column give 286.9, which is
                    // stored as 255 in an 8-bit image.
                    o[x * channels + c] = cv::saturate_cast<T>(sum);
                }
            }
        }
    });
}

// The choice is by depth and not by full type, since the template handles the channels itself. The
// default reads the pixels as float, so a depth other than the three named ones must be CV_32F.
void QuadraticRemap(const cv::Mat& in, cv::Mat& out, const cv::Mat& mapX, const cv::Mat& mapY, const cv::Scalar& fill,
                    Outside outside = Outside::kFill) {
    switch (in.depth()) {
        case CV_8U:
            return QuadraticRemapOf<uint8_t>(in, out, mapX, mapY, fill, outside);
        case CV_16S:
            return QuadraticRemapOf<int16_t>(in, out, mapX, mapY, fill, outside);
        case CV_16U:
            return QuadraticRemapOf<uint16_t>(in, out, mapX, mapY, fill, outside);
        default:
            return QuadraticRemapOf<float>(in, out, mapX, mapY, fill, outside);
    }
}

// The source position of every destination pixel under an affine map (destination to source).
void AffineMaps(const cv::Mat& toSource, cv::Size size, cv::Mat& mapX, cv::Mat& mapY) {
    mapX.create(size, CV_32F), mapY.create(size, CV_32F);
    // The matrix must be a continuous 2 x 3 of doubles: m[0] to m[2] are the first row and m[3] to
    // m[5] the second, both reached through the pointer to row 0.
    const double* m = toSource.ptr<double>(0);
    for (int y = 0; y < size.height; ++y)
        for (int x = 0; x < size.width; ++x) {
            // Positions are worked out in double and rounded to float once, when stored, so no
            // error builds up along a row.
            mapX.at<float>(y, x) = static_cast<float>(m[0] * x + m[1] * y + m[2]);
            mapY.at<float>(y, x) = static_cast<float>(m[3] * x + m[4] * y + m[5]);
        }
}

// out(x, y) = in at the affine map of (x, y) (destination to source), by the method.
void Warp(const cv::Mat& in, cv::Mat& out, const cv::Mat& toSource, int32_t method, const cv::Scalar& fill) {
    // The caller gives out its size and type beforehand; the size of out decides how many pixels
    // are computed in both branches.
    if (method != kQuadratic) {
        // OpenCV's warp is bilinear in fixed point already.
        const int interpolation = method == kBilinearFixed ? cv::INTER_LINEAR : OpenCvInterpolation(method);
        // WARP_INVERSE_MAP tells OpenCV that the matrix already leads from destination to source.
        // Without the flag it would invert the matrix first and transform the opposite way.
        cv::warpAffine(in, out, toSource, out.size(), interpolation | cv::WARP_INVERSE_MAP, cv::BORDER_CONSTANT, fill);
        return;
    }
    cv::Mat mapX, mapY;
    AffineMaps(toSource, out.size(), mapX, mapY);
    QuadraticRemap(in, out, mapX, mapY, fill);
}

// Unlike Warp, this takes ready-made positions, for transforms that no matrix can express.
// Positions outside the image read zero.
void Remap(const cv::Mat& in, cv::Mat& out, const cv::Mat& mapX, const cv::Mat& mapY, int32_t method) {
    if (method == kQuadratic) {
        QuadraticRemap(in, out, mapX, mapY, cv::Scalar());
    } else {
        // Fixed-point bilinear is what remap does for bilinear anyway.
        const int interpolation = method == kBilinearFixed ? cv::INTER_LINEAR : OpenCvInterpolation(method);
        cv::remap(in, out, mapX, mapY, interpolation, cv::BORDER_CONSTANT, cv::Scalar());
    }
}

// The source's pixels, copied when the destination is the source.
cv::Mat Pixels(const TavoImage& from, const TavoImage& target) {
    // Call this before the destination is prepared: preparing may change the size and pixels of an
    // image that is also the source. With two different images the result is only a view, so the
    // source must stay unchanged while it is read.
    return &from == &target ? from.View().clone() : from.View();
}

int32_t Rotate(TavoImage* destination, const TavoImage* source, float angle, TavoPixelValue fill, int32_t method,
               bool maintainSize) {
    return Guarded(0, [&] {
        TavoImage& target = ImageArgument(destination);
        const TavoImage& from = ImageArgument(source);
        RequireMethod(method);
        Require(std::isfinite(angle), kTavoErrorInvalidParameter);
        Require(IsImageType(from.type), kTavoErrorImageTypeNotSupported);
        const double radians = static_cast<double>(angle) * std::numbers::pi / 180.0;
        const double c = std::cos(radians), s = std::sin(radians);
        int width = from.width, height = from.height;
        if (!maintainSize) {
            // The box that encloses the turned image: 100 x 100 at 45 degrees needs 141.42, so
            // 142. The small slack absorbs rounding. At 90 degrees the cosine comes out near 6e-17
            // instead of 0, and without the slack a 640 x 480 image could become 481 wide instead
            // of 480.
            width = static_cast<int>(std::ceil(std::abs(from.width * c) + std::abs(from.height * s) - 1e-6));
            height = static_cast<int>(std::ceil(std::abs(from.width * s) + std::abs(from.height * c) - 1e-6));
        }
        const cv::Mat in = Pixels(from, target);
        Prepare(target, from.type, width, height);
        target.bitDepth = from.bitDepth;
        if (width == 0 || height == 0 || from.width == 0 || from.height == 0) return 1;
        // Counter-clockwise on screen about the centres: a destination point d comes from
        // source centre + R(-angle) (d - destination centre), with y growing downwards.
        const double cx = (from.width - 1) / 2.0, cy = (from.height - 1) / 2.0;
        const double dx = (width - 1) / 2.0, dy = (height - 1) / 2.0;
        // This is the inverse rotation, since it leads from destination to source. At 90 degrees c
        // = 0 and s = 1, so a destination offset of (1, 0) reads the source offset (0, 1): what
        // was below the centre appears to its right. The last column is filled in next.
        cv::Mat toSource = (cv::Mat_<double>(2, 3) << c, -s, 0, s, c, 0);
        toSource.at<double>(0, 2) = cx - c * dx + s * dy;
        toSource.at<double>(1, 2) = cy - s * dx - c * dy;
        // The view is taken after Prepare, when the image has its final size and type. OpenCV
        // keeps an output buffer whose size and type already fit, so the result lands directly in
        // the target's pixels.
        cv::Mat out = target.View();
        Warp(in, out, toSource, method, ConstantScalar(from.type, fill));
        return 1;
    });
}

// tavoFlip checks an operation against the first and last of these codes, so they must stay
// consecutive. The two diagonal ones exchange width and height; the other three keep the size.
constexpr int32_t kSymmetryHorizontal = 0;
constexpr int32_t kSymmetryVertical = 1;
constexpr int32_t kSymmetryCentral = 2;
constexpr int32_t kSymmetryDiagonal1 = 3;
constexpr int32_t kSymmetryDiagonal2 = 4;

// Rendering of the 3D view: each row of samples is a line, drawn from the back to the front over the
// area below it filled with the background, so that nearer rows hide farther ones.
cv::Mat View3D(const cv::Mat& heights, const TavoView3DOptions& o) {
    cv::Mat turned;
    // The samples are turned and not the projection, so the drawing below always treats row 0 as
    // the nearest. Directions 0 to 3 bring the top row, left column, bottom row and right column
    // of the image to the front. Directions 1 and 3 exchange rows and columns, so later sizes must
    // come from turned.
    switch (o.direction) {
        case 0:
            turned = heights;
            break;
        case 1:
            cv::rotate(heights, turned, cv::ROTATE_90_CLOCKWISE);
            break;
        case 2:
            cv::rotate(heights, turned, cv::ROTATE_180);
            break;
        default:
            cv::rotate(heights, turned, cv::ROTATE_90_COUNTERCLOCKWISE);
            break;
    }
    double low = 0, high = 0;
    cv::minMaxLoc(turned, &low, &high);
    // Heights are stretched so that the smallest value lies at 0 and the largest at maximumHeight.
    // A uniform image has no range to divide by; the scale of 0 draws it flat.
    const double scale = high > low ? o.maximumHeight / (high - low) : 0.0;
    const double a = o.alpha * std::numbers::pi / 180.0, b = o.beta * std::numbers::pi / 180.0;
    // The counts are rounded up so that the remainder still gets a sample: 10 columns with a
    // subsample of 3 give 4 samples, at columns 0, 3, 6 and 9.
    const int columns = (turned.cols + o.subsample - 1) / o.subsample,
              rows = (turned.rows + o.subsample - 1) / o.subsample;
    auto project = [&](int i, int j, double h) {
        const double x = i * o.subsample, y = j * o.subsample;
        // Moving along a row shifts the point by alpha to the right and down, and moving to a
        // later row shifts it by beta to the right and up, for angles between 0 and 90 degrees.
        // The height is subtracted because y grows downwards.
        return cv::Point2d(x * std::cos(a) + y * std::cos(b), x * std::sin(a) - y * std::sin(b) - h);
    };
    // The drawing's extent.
    double minX = 0, maxX = 0, minY = 0, maxY = 0;
    bool first = true;
    // The steps visit just the first and last row and column, or index 0 once when there is a
    // single one. The projection is linear, so these corners at height 0 and at full height bound
    // every point that is drawn.
    for (int j = 0; j < rows; j += std::max(1, rows - 1))
        for (int i = 0; i < columns; i += std::max(1, columns - 1))
            for (double h : {0.0, static_cast<double>(o.maximumHeight)}) {
                const cv::Point2d p = project(i, j, h);
                if (first) {
                    minX = maxX = p.x;
                    minY = maxY = p.y;
                    first = false;
                }
                minX = std::min(minX, p.x);
                maxX = std::max(maxX, p.x);
                minY = std::min(minY, p.y);
                maxY = std::max(maxY, p.y);
            }
    // The extra 1 counts the pixel at the far end: an extent of 10 covers positions 0 to 10, which
    // is 11 pixels. The border is added on both sides.
    const int width = static_cast<int>(std::ceil(maxX - minX)) + 1 + 2 * o.border;
    const int height = static_cast<int>(std::ceil(maxY - minY)) + 1 + 2 * o.border;
    cv::Mat view(height, width, CV_8U, cv::Scalar(cv::saturate_cast<uint8_t>(o.background)));
    const uint8_t background = cv::saturate_cast<uint8_t>(o.background);
    // The lines take the extreme farther from the background, so they stay visible: a background
    // of 127 gives white lines, and 128 gives black ones.
    const uint8_t ink = background < 128 ? 255 : 0;
    // The sample is scaled to its height, projected, then moved by the minimum and the border so
    // that it falls inside the view. It reads turned as float, so the heights must be CV_32F.
    auto place = [&](int i, int j) {
        const double h =
            (turned.at<float>(std::min(j * o.subsample, turned.rows - 1), std::min(i * o.subsample, turned.cols - 1)) -
             low) *
            scale;
        const cv::Point2d p = project(i, j, h);
        return cv::Point(static_cast<int>(std::lround(p.x - minX)) + o.border,
                         static_cast<int>(std::lround(p.y - minY)) + o.border);
    };
    // With a beta between 0 and 180 degrees later rows lie higher in the view and so farther away.
    // They must be drawn first for nearer rows to cover them.
    for (int j = rows - 1; j >= 0; --j) {
        std::vector<cv::Point> line;
        for (int i = 0; i < columns; ++i) line.push_back(place(i, j));
        std::vector<cv::Point> area = line;
        // The line is closed into a polygon by two corners on the bottom edge of the view, below
        // its last and first points. Filling it erases all that was drawn earlier under this row.
        area.emplace_back(line.back().x, height - 1);
        area.emplace_back(line.front().x, height - 1);
        cv::fillPoly(view, std::vector<std::vector<cv::Point>>{area}, cv::Scalar(background));
        // The line must follow the fill, which covers the polygon's own edge and would wipe it
        // out.
        cv::polylines(view, line, false, cv::Scalar(ink));
        // The links to the row behind turn the lines into a mesh. The last row is drawn first and
        // has nothing behind it.
        if (j + 1 < rows) {
            for (int i = 0; i < columns; ++i) cv::line(view, place(i, j), place(i, j + 1), cv::Scalar(ink));
        }
    }
    return view;
}

}  // namespace
}  // namespace hv

extern "C" {

// The size is always kept, so corners that turn out of the frame are lost. tavoRotate2 lets the
// caller ask for a frame that encloses the whole turned image.
int32_t HV_CALL tavoRotate(TavoImage* destination, const TavoImage* source, float angle, TavoPixelValue fill,
                           int32_t method) {
    return hv::Rotate(destination, source, angle, fill, method, true);
}

int32_t HV_CALL tavoRotate2(TavoImage* destination, const TavoImage* source, float angle, TavoPixelValue fill,
                            int32_t method, int32_t maintainSize) {
    return hv::Rotate(destination, source, angle, fill, method, maintainSize != 0);
}

int32_t HV_CALL tavoShift(TavoImage* destination, const TavoImage* source, int32_t xOffset, int32_t yOffset,
                          TavoPixelValue fill) {
    return hv::Guarded(0, [&] {
        TavoImage& target = hv::ImageArgument(destination);
        const TavoImage& from = hv::ImageArgument(source);
        const cv::Mat in = hv::Pixels(from, target);
        hv::PrepareLike(target, from);
        if (from.width == 0 || from.height == 0) return 1;
        cv::Mat out = target.View();
        // The whole destination gets the fill first and the overlap is then copied over it, so the
        // uncovered strips need no handling of their own.
        out.setTo(hv::ConstantScalar(from.type, fill));
        // 64-bit offsets keep the sums below from overflowing when an offset is near the 32-bit
        // limits.
        const int64_t dx = xOffset, dy = yOffset;
        const int64_t left = std::max<int64_t>(0, dx), top = std::max<int64_t>(0, dy);
        // Together with left, this is the span of destination columns that have a source. With a
        // width of 10, an offset of 3 gives columns 3 to 9 and an offset of -3 gives columns 0 to
        // 6.
        const int64_t right = std::min<int64_t>(from.width, from.width + dx);
        const int64_t bottom = std::min<int64_t>(from.height, from.height + dy);
        // The image has moved out of its frame entirely, as with an offset of 10 on a width of 10.
        // The result is the fill alone.
        if (right <= left || bottom <= top) return 1;
        const cv::Rect to(static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
                          static_cast<int>(bottom - top));
        // Moving the destination rectangle back by the offset gives the source rectangle. For a
        // width of 10 and an offset of 3, destination columns 3 to 9 come from source columns 0 to
        // 6.
        in(to - cv::Point(static_cast<int>(dx), static_cast<int>(dy))).copyTo(out(to));
        return 1;
    });
}

int32_t HV_CALL tavoFlip(TavoImage* destination, const TavoImage* source, int32_t operation) {
    return hv::Guarded(0, [&] {
        TavoImage& target = hv::ImageArgument(destination);
        const TavoImage& from = hv::ImageArgument(source);
        hv::Require(operation >= hv::kSymmetryHorizontal && operation <= hv::kSymmetryDiagonal2,
                    kTavoErrorInvalidParameter);
        const bool diagonal = operation == hv::kSymmetryDiagonal1 || operation == hv::kSymmetryDiagonal2;
        const bool aliased = &target == &from;
        // A diagonal operation on an image in place needs a copy, since width and height change
        // places before the pixels are read. The others keep the size, and cv::flip can work in
        // place.
        const cv::Mat in = aliased && diagonal ? from.View().clone() : from.View();
        hv::Prepare(target, from.type, diagonal ? from.height : from.width, diagonal ? from.width : from.height);
        target.bitDepth = from.bitDepth;
        if (from.width == 0 || from.height == 0) return 1;
        cv::Mat out = target.View();
        switch (operation) {
            case hv::kSymmetryHorizontal:
                cv::flip(in, out, 1);  // left and right exchange
                break;
            case hv::kSymmetryVertical:
                cv::flip(in, out, 0);  // top and bottom exchange
                break;
            case hv::kSymmetryCentral:
                cv::flip(in, out, -1);
                break;
            case hv::kSymmetryDiagonal1:
                cv::transpose(in, out);
                break;
            default:
                // Transposing and then turning by 180 degrees mirrors about the other diagonal.
                // Rows (a b), (c d) become (a c), (b d) and then (d b), (c a), so the top-left and
                // bottom-right pixels change places.
                cv::transpose(in, out);
                cv::flip(out, out, -1);
                break;
        }
        return 1;
    });
}

int32_t HV_CALL tavoTranspose(TavoImage* destination, const TavoImage* source) {
    return tavoFlip(destination, source, hv::kSymmetryDiagonal1);
}

int32_t HV_CALL tavoResample(TavoImage* destination, const TavoImage* source, int32_t newWidth, int32_t newHeight,
                             int32_t method, TavoRect rect) {
    return hv::Guarded(0, [&] {
        TavoImage& target = hv::ImageArgument(destination);
        const TavoImage& from = hv::ImageArgument(source);
        hv::RequireMethod(method);
        hv::Require(newWidth >= 0 && newHeight >= 0 && rect.width >= 0 && rect.height >= 0, kTavoErrorInvalidParameter);
        const cv::Rect area = hv::AreaInImage(rect, from);
        // An empty area has no pixels to resample, so it is accepted only when the result is empty
        // as well.
        hv::Require(area.area() > 0 || newWidth == 0 || newHeight == 0, kTavoErrorInvalidParameter);
        const cv::Mat in = area.area() > 0 ? hv::Pixels(from, target)(area) : cv::Mat();
        hv::Prepare(target, from.type, newWidth, newHeight);
        target.bitDepth = from.bitDepth;
        // Leaving here also keeps the divisions by the new size below away from zero.
        if (newWidth == 0 || newHeight == 0) return 1;
        cv::Mat out = target.View();
        if (method == hv::kQuadratic) {
            // Pixel centres of the destination over those of the area.
            const double sx = static_cast<double>(area.width) / newWidth,
                         sy = static_cast<double>(area.height) / newHeight;
            // The offset follows from (x + 0.5) * sx - 0.5. Enlarging 4 columns to 8 gives sx =
            // 0.5 and an offset of -0.25, so column 0 reads position -0.25 and column 7 reads
            // 3.25.
            const cv::Mat toSource = (cv::Mat_<double>(2, 3) << sx, 0, (sx - 1) / 2, 0, sy, (sy - 1) / 2);
            cv::Mat mapX, mapY;
            hv::AffineMaps(toSource, out.size(), mapX, mapY);
            // The matrix passed in is already cut to the area, so the edge that is repeated is the
            // area's and not the image's. Pixels next to the area do not leak into the result.
            hv::QuadraticRemap(in, out, mapX, mapY, cv::Scalar(), hv::Outside::kEdge);
        } else {
            cv::resize(in, out, out.size(), 0, 0, hv::OpenCvInterpolation(method));
        }
        return 1;
    });
}

// mode 1: every xFactor-th column and yFactor-th row of rect, from its first; mode 0: every pixel
// repeated xFactor times across and yFactor times down.
int32_t HV_CALL tavoScale(TavoImage* destination, const TavoImage* source, int32_t xFactor, int32_t yFactor,
                          int32_t mode, TavoRect rect) {
    return hv::Guarded(0, [&] {
        TavoImage& target = hv::ImageArgument(destination);
        const TavoImage& from = hv::ImageArgument(source);
        hv::Require(xFactor >= 1 && yFactor >= 1 && (mode == 0 || mode == 1), kTavoErrorInvalidParameter);
        hv::Require(rect.width >= 0 && rect.height >= 0, kTavoErrorInvalidParameter);
        const cv::Rect area = hv::AreaInImage(rect, from);
        const cv::Mat in = area.area() > 0 ? hv::Pixels(from, target)(area) : cv::Mat();
        // Reduction rounds up, because the first column is always taken: 10 columns by 3 give
        // columns 0, 3, 6 and 9. Enlargement multiplies in 64 bits so that the limit check below
        // sees the true size.
        const int64_t width = mode == 1 ? (area.width + xFactor - 1) / xFactor : int64_t{area.width} * xFactor;
        const int64_t height = mode == 1 ? (area.height + yFactor - 1) / yFactor : int64_t{area.height} * yFactor;
        hv::Require(width <= INT32_MAX && height <= INT32_MAX, kTavoErrorInvalidParameter);
        hv::Prepare(target, from.type, static_cast<int32_t>(width), static_cast<int32_t>(height));
        target.bitDepth = from.bitDepth;
        if (width == 0 || height == 0) return 1;
        cv::Mat out = target.View();
        if (mode == 0) {
            cv::resize(in, out, out.size(), 0, 0, cv::INTER_NEAREST);  // whole factors: exact repetition
            return 1;
        }
        // Whole pixels are copied as bytes, so one loop serves each image type, whatever its depth
        // and channels.
        const std::size_t bytes = in.elemSize();
        for (int y = 0; y < out.rows; ++y) {
            const uint8_t* row = in.ptr<uint8_t>(y * yFactor);
            uint8_t* o = out.ptr<uint8_t>(y);
            for (int x = 0; x < out.cols; ++x)
                std::memcpy(o + x * bytes, row + static_cast<std::size_t>(x) * xFactor * bytes, bytes);
        }
        return 1;
    });
}

// The strip is as high as the ring is wide (outer - inner radius) and as long as its outer arc; its
// columns run counter-clockwise from the start angle to the end angle (equal angles: the whole ring).
// Orientation 0 puts the inner circle at the bottom row, 1 the outer circle.
int32_t HV_CALL tavoPrivUnwrapAnnulus(const TavoImage* source, TavoImage* destination, const TavoAnnulus* annulus,
                                      int32_t orientation, int32_t method) {
    return hv::Guarded(0, [&] {
        const TavoImage& from = hv::ImageArgument(source);
        TavoImage& target = hv::ImageArgument(destination);
        hv::Require(annulus != nullptr && (orientation == 0 || orientation == 1), kTavoErrorInvalidParameter);
        hv::RequireMethod(method);
        const TavoAnnulus a = *annulus;
        hv::Require(std::isfinite(a.innerRadius) && std::isfinite(a.outerRadius) && std::isfinite(a.startAngle) &&
                        std::isfinite(a.endAngle) && std::isfinite(a.center.x) && std::isfinite(a.center.y) &&
                        a.innerRadius >= 0 && a.outerRadius > a.innerRadius,
                    kTavoErrorInvalidParameter);
        // fmod keeps the sign of its first argument, so the span is brought into the range above 0
        // up to 360. From 350 to 10 degrees gives -340 and then 20; from 0 to 360 gives 0 and then
        // the whole ring.
        double span = std::fmod(static_cast<double>(a.endAngle) - a.startAngle, 360.0);
        if (span <= 0) span += 360.0;
        const double spanRadians = span * std::numbers::pi / 180.0;
        // Radii 10 and 20 over the whole ring give a strip 10 high and 126 wide, from 20 * 2 pi =
        // 125.66. A ring or arc thinner than half a pixel still gets one row or column.
        const int height = std::max(1, static_cast<int>(std::lround(a.outerRadius - a.innerRadius)));
        const int width = std::max(1, static_cast<int>(std::lround(a.outerRadius * spanRadians)));
        hv::Require(static_cast<int64_t>(width) * height < (int64_t{1} << 31), kTavoErrorInvalidParameter);
        const cv::Mat in = hv::Pixels(from, target);
        cv::Mat mapX(height, width, CV_32F), mapY(height, width, CV_32F);
        for (int y = 0; y < height; ++y) {
            // Row 0 is the outer circle with the inside baseline, the inner circle with the outside one.
            const double t = height == 1 ? 0.0 : static_cast<double>(y) / (height - 1);
            const double radius = orientation == 0 ? a.outerRadius - t * (a.outerRadius - a.innerRadius)
                                                   : a.innerRadius + t * (a.outerRadius - a.innerRadius);
            for (int x = 0; x < width; ++x) {
                // Each column samples the middle of its share of the arc. Four columns over the
                // whole ring from 0 degrees read 45, 135, 225 and 315, so the first and last never
                // fall on the same direction.
                const double angle = a.startAngle * std::numbers::pi / 180.0 + (x + 0.5) / width * spanRadians;
                mapX.at<float>(y, x) = static_cast<float>(a.center.x + radius * std::cos(angle));
                // The sine is subtracted because y grows downwards: 90 degrees reads the point
                // above the centre.
                mapY.at<float>(y, x) = static_cast<float>(a.center.y - radius * std::sin(angle));
            }
        }
        hv::Prepare(target, from.type, width, height);
        target.bitDepth = from.bitDepth;
        cv::Mat out = target.View();
        if (from.width == 0 || from.height == 0) {
            out.setTo(0);
            return 1;
        }
        hv::Remap(in, out, mapX, mapY, method);
        return 1;
    });
}

// An isometric drawing of the image's values as heights, on a U8 destination.
int32_t HV_CALL tavoView3D(TavoImage* destination, const TavoImage* source, const TavoView3DOptions* options) {
    return hv::Guarded(0, [&] {
        TavoImage& target = hv::ImageArgument(destination);
        const TavoImage& from = hv::ImageArgument(source);
        hv::Require(options != nullptr, kTavoErrorInvalidParameter);
        const TavoView3DOptions o = *options;
        // The subsample is a divisor in View3D and so must be at least 1. The complex plane is
        // checked for each image type, even where it is not used.
        hv::Require(o.subsample >= 1 && o.maximumHeight >= 0 && o.maximumHeight <= 4096 && o.direction >= 0 &&
                        o.direction <= 3 && o.border >= 0 && o.border <= 4096 && o.complexPlane >= 0 &&
                        o.complexPlane <= 3 && std::isfinite(o.alpha) && std::isfinite(o.beta),
                    kTavoErrorInvalidParameter);
        hv::RequireType(from, {kTavoImageU8, kTavoImageI16, kTavoImageU16, kTavoImageSGL, kTavoImageComplex});
        // View3D needs at least one sample: it looks for the extremes of the heights and takes the
        // ends of each line.
        hv::Require(from.width > 0 && from.height > 0, kTavoErrorInvalidParameter);
        cv::Mat heights;
        if (from.type == kTavoImageComplex) {
            cv::Mat planes[2];
            cv::split(from.View(), planes);
            switch (o.complexPlane) {
                case 0:
                    heights = planes[0];
                    break;
                case 1:
                    heights = planes[1];
                    break;
                case 2:
                    cv::magnitude(planes[0], planes[1], heights);
                    break;
                default:
                    // The phase is in radians from 0 to 2 pi, so a small negative angle counts as
                    // a large height.
                    cv::phase(planes[0], planes[1], heights);
                    break;
            }
        } else {
            from.View().convertTo(heights, CV_32F);
        }
        // The drawing is finished in its own matrix before the destination is prepared, so the
        // destination may be the source itself.
        const cv::Mat view = hv::View3D(heights, o);
        hv::Prepare(target, kTavoImageU8, view.cols, view.rows);
        target.bitDepth = 0;
        cv::Mat out = target.View();
        view.copyTo(out);
        return 1;
    });
}

}  // extern "C"
