// Overlays: adding items, the painter, merging, and the overlay's section of the vision information.
#include "libraries/hvvision/drawing/overlay.h"

#include <algorithm>
#include <windows.h>

#include <cmath>
#include <cstring>

#include <opencv2/imgproc.hpp>

#include "hvvision/hvvision.h"
#include "libraries/hvvision/core/library.h"
#include "libraries/hvvision/drawing/oval.h"
#include "libraries/hvvision/drawing/text.h"
#include "libraries/hvvision/files/vision_info_sections.h"
#include "libraries/hvvision/handle/handles.h"
#include "libraries/hvvision/region/contour.h"

namespace hv {
namespace {

cv::Scalar ColorScalar(uint32_t color) {
    return cv::Scalar(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF, 0);
}

bool IsTransparent(uint32_t color) { return color == kTavoTransparentColor; }

// Applies a mask of covered pixels to the canvas as the mode says.
void Apply(cv::Mat& canvas, const cv::Mat& mask, uint32_t color, int32_t mode) {
    if (mode == kOverlayInvertFrame || mode == kOverlayInvertPaint) {
        for (int y = 0; y < canvas.rows; ++y) {
            auto* row = canvas.ptr<uint8_t>(y);
            const auto* m = mask.ptr<uint8_t>(y);
            for (int x = 0; x < canvas.cols; ++x)
                if (m[x]) {
                    row[4 * x] = static_cast<uint8_t>(~row[4 * x]);
                    row[4 * x + 1] = static_cast<uint8_t>(~row[4 * x + 1]);
                    row[4 * x + 2] = static_cast<uint8_t>(~row[4 * x + 2]);
                }
        }
        return;
    }
    if (IsTransparent(color)) return;
    if (mode == kOverlayHighlight) {
        const cv::Scalar c = ColorScalar(color);
        for (int y = 0; y < canvas.rows; ++y) {
            auto* row = canvas.ptr<uint8_t>(y);
            const auto* m = mask.ptr<uint8_t>(y);
            for (int x = 0; x < canvas.cols; ++x)
                if (m[x])
                    for (int k = 0; k < 3; ++k)
                        row[4 * x + k] = static_cast<uint8_t>((row[4 * x + k] + int(c[k]) + 1) / 2);
        }
        return;
    }
    canvas.setTo(ColorScalar(color), mask);
}

struct View {
    double left, top, zoom;
    // Far outside the canvas every point is as good as another: coordinates stay within drawing range.
    cv::Point Map(cv::Point p) const {
        auto axis = [](double v) { return static_cast<int>(std::clamp(std::floor(v), -4e6, 4e6)); };
        return {axis((p.x - left) * zoom), axis((p.y - top) * zoom)};
    }
    int Scale(int v) const { return static_cast<int>(std::lround(v * zoom)); }
};

void PaintPicture(cv::Mat& canvas, const View& view, cv::Point corner, int width, int height,
                  const std::vector<uint32_t>& pixels, const cv::Mat* textMask, uint32_t textColor) {
    const cv::Point start = view.Map(corner);
    const int w = std::max(1, view.Scale(width)), h = std::max(1, view.Scale(height));
    for (int dy = 0; dy < h; ++dy) {
        const int y = start.y + dy;
        if (y < 0 || y >= canvas.rows) continue;
        const int sy = std::min(height - 1, static_cast<int>(dy / view.zoom));
        auto* row = canvas.ptr<uint8_t>(y);
        for (int dx = 0; dx < w; ++dx) {
            const int x = start.x + dx;
            if (x < 0 || x >= canvas.cols) continue;
            const int sx = std::min(width - 1, static_cast<int>(dx / view.zoom));
            uint32_t value;
            if (textMask) {
                if (!textMask->at<uint8_t>(sy, sx)) continue;
                value = textColor;
            } else {
                value = pixels[static_cast<std::size_t>(sy) * width + sx];
            }
            if (IsTransparent(value)) continue;
            row[4 * x] = static_cast<uint8_t>(value);
            row[4 * x + 1] = static_cast<uint8_t>(value >> 8);
            row[4 * x + 2] = static_cast<uint8_t>(value >> 16);
        }
    }
}

void PaintItem(cv::Mat& canvas, const OverlayItem& item, const View& view) {
    if (item.kind == OverlayKind::Picture) {
        PaintPicture(canvas, view, item.points[0], item.rect.width, item.rect.height, item.pixels, nullptr, 0);
        return;
    }
    if (item.kind == OverlayKind::Text) {
        const TavoTextOptions& o = item.textOptions;
        TextStyle style;
        style.font.assign(o.fontName, strnlen(o.fontName, sizeof o.fontName));
        style.size = o.size;
        style.bold = o.bold != 0;
        style.italic = o.italic != 0;
        style.underline = o.underline != 0;
        style.strikeout = o.strikeout != 0;
        style.angle = o.angle;
        const TextMask text = RenderText(item.text, style);
        const cv::Point origin = AlignedOrigin(item.points[0], text.width, text.height, text.ascent,
                                               o.horizontalAlignment, o.verticalAlignment) +
                                 text.offset;
        if (!IsTransparent(o.backColor)) {
            std::vector<uint32_t> back(static_cast<std::size_t>(text.mask.cols) * text.mask.rows, o.backColor);
            PaintPicture(canvas, view, origin, text.mask.cols, text.mask.rows, back, nullptr, 0);
        }
        if (!IsTransparent(o.foreColor))
            PaintPicture(canvas, view, origin, text.mask.cols, text.mask.rows, {}, &text.mask, o.foreColor);
        return;
    }
    const bool filled =
        item.mode == kOverlayPaint || item.mode == kOverlayInvertPaint || item.mode == kOverlayHighlight;
    const int width = std::max(1, view.Scale(1));
    const int thickness = filled ? cv::FILLED : width;
    // The shape's corner points on the canvas, and the part of the canvas they can touch: the mask
    // covers only that part.
    std::vector<cv::Point> mapped;
    if (item.kind == OverlayKind::Line || item.kind == OverlayKind::Points) {
        for (const cv::Point& p : item.points) mapped.push_back(view.Map(p));
    } else {
        if (item.rect.width <= 0 || item.rect.height <= 0) return;
        mapped = {view.Map(item.rect.tl()), view.Map(item.rect.br())};
    }
    if (mapped.empty()) return;
    const cv::Rect reach =
        (cv::boundingRect(mapped) + cv::Size(1, 1)) - cv::Point(width, width) + cv::Size(2 * width, 2 * width);
    const cv::Rect area = reach & cv::Rect(0, 0, canvas.cols, canvas.rows);
    if (area.empty()) return;
    cv::Mat mask = cv::Mat::zeros(area.size(), CV_8U);
    for (cv::Point& p : mapped) p -= area.tl();
    switch (item.kind) {
        case OverlayKind::Line:
            cv::line(mask, mapped[0], mapped[1], 255, width, cv::LINE_8);
            break;
        case OverlayKind::Rectangle:
            cv::rectangle(mask, mapped[0], mapped[1] - cv::Point(1, 1), 255, thickness, cv::LINE_8);
            break;
        case OverlayKind::Oval:
        case OverlayKind::Arc: {
            const cv::Point a = mapped[0], b = mapped[1];
            // A polygon of one-degree steps follows the curve to a fraction of a pixel for the sizes a
            // canvas shows.
            double start = 0, end = 360;
            if (item.kind == OverlayKind::Arc) {
                // Counter-clockwise on screen from the start angle to the end angle.
                start = item.startAngle;
                end = item.endAngle;
                while (end < start) end += 360;
            }
            std::vector<cv::Point> curve = OvalOutline(a, b, start, end);
            const bool closed = item.kind == OverlayKind::Oval;
            if (filled) {
                if (!closed) curve.push_back({(a.x + b.x - 1) / 2, (a.y + b.y - 1) / 2});
                cv::fillPoly(mask, std::vector<std::vector<cv::Point>>{curve}, 255, cv::LINE_8);
            } else {
                cv::polylines(mask, std::vector<std::vector<cv::Point>>{curve}, closed, 255, width, cv::LINE_8);
            }
            break;
        }
        case OverlayKind::Points:
            if (filled) {
                cv::fillPoly(mask, std::vector<std::vector<cv::Point>>{mapped}, 255, cv::LINE_8);
            } else {
                cv::polylines(mask, std::vector<std::vector<cv::Point>>{mapped}, item.mode != kOverlayFrame, 255,
                              thickness, cv::LINE_8);
            }
            break;
        default:
            break;
    }
    cv::Mat part = canvas(area);
    Apply(part, mask, item.color, item.mode);
}

Overlay* FindOverlay(const TavoImage& image) {
    return static_cast<Overlay*>(image.visionInfo.Find(kTavoVisionInfoOverlay));
}

uint32_t ColorArgument(const uint32_t* color) {
    Require(color != nullptr, kTavoErrorInvalidParameter);
    Require(*color <= 0xFFFFFF || *color == kTavoTransparentColor, kTavoErrorInvalidParameter);
    return *color;
}

int32_t ModeArgument(int32_t mode) {
    Require(mode >= 0 && mode <= 4, kTavoErrorInvalidParameter);
    return mode;
}

cv::Rect RectArgument(TavoRect r) {
    Require(r.width >= 0 && r.height >= 0, kTavoErrorInvalidParameter);
    // Kept within 2^30 of the origin, so that its corners stay integers; the whole image stands for
    // the largest rectangle.
    static constexpr int64_t kFar = int64_t{1} << 30;
    auto axis = [](int64_t v) { return std::clamp(v, -kFar, kFar); };
    const int64_t left = axis(r.left), top = axis(r.top);
    const int64_t right = axis(int64_t{r.left} + r.width), bottom = axis(int64_t{r.top} + r.height);
    return cv::Rect(static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
                    static_cast<int>(bottom - top));
}

// ---- The overlay's section of the vision information ----

void PutItem(ByteWriter& out, const OverlayItem& item) {
    out.U32(static_cast<uint32_t>(item.kind));
    out.U32(item.color);
    out.U32(static_cast<uint32_t>(item.mode));
    for (int v : {item.rect.x, item.rect.y, item.rect.width, item.rect.height}) out.U32(static_cast<uint32_t>(v));
    out.U32(static_cast<uint32_t>(item.points.size()));
    for (const cv::Point& p : item.points) {
        out.U32(static_cast<uint32_t>(p.x));
        out.U32(static_cast<uint32_t>(p.y));
    }
    for (double angle : {item.startAngle, item.endAngle}) out.F64(angle);
    out.U32(static_cast<uint32_t>(item.text.size()));
    out.Append({reinterpret_cast<const uint8_t*>(item.text.data()), item.text.size()});
    out.Append({reinterpret_cast<const uint8_t*>(&item.textOptions), sizeof item.textOptions});
    out.U32(static_cast<uint32_t>(item.pixels.size()));
    for (uint32_t p : item.pixels) out.U32(p);
}

OverlayItem TakeItem(ByteReader& in) {
    OverlayItem item;
    const int32_t kind = in.I32();
    Require(kind >= static_cast<int32_t>(OverlayKind::Line) && kind <= static_cast<int32_t>(OverlayKind::Picture),
            kTavoErrorFileCorrupt);
    item.kind = static_cast<OverlayKind>(kind);
    item.color = in.U32();
    item.mode = in.I32();
    Require(item.mode >= 0 && item.mode <= 4, kTavoErrorFileCorrupt);
    item.rect.x = in.I32();
    item.rect.y = in.I32();
    item.rect.width = in.I32();
    item.rect.height = in.I32();
    Require(item.rect.width >= 0 && item.rect.height >= 0, kTavoErrorFileCorrupt);
    const uint32_t points = in.U32();
    Require(points <= (in.Size() - in.Position()) / 8, kTavoErrorFileCorrupt);
    for (uint32_t k = 0; k < points; ++k) {
        const int32_t x = in.I32();
        item.points.emplace_back(x, in.I32());
    }
    for (double* angle : {&item.startAngle, &item.endAngle}) *angle = in.F64();
    const auto text = in.Take(in.U32());
    item.text.assign(text.begin(), text.end());
    const auto options = in.Take(sizeof item.textOptions);
    std::memcpy(&item.textOptions, options.data(), sizeof item.textOptions);
    item.textOptions.fontName[sizeof item.textOptions.fontName - 1] = '\0';
    const uint32_t pixels = in.U32();
    Require(pixels <= (in.Size() - in.Position()) / 4, kTavoErrorFileCorrupt);
    for (uint32_t k = 0; k < pixels; ++k) item.pixels.push_back(in.U32());
    // What the painter relies on.
    const std::size_t needed = item.kind == OverlayKind::Line                                        ? 2
                               : item.kind == OverlayKind::Text || item.kind == OverlayKind::Picture ? 1
                                                                                                     : 0;
    Require(item.points.size() >= needed, kTavoErrorFileCorrupt);
    if (item.kind == OverlayKind::Picture)
        Require(item.rect.width > 0 && item.rect.height > 0 &&
                    item.pixels.size() == static_cast<uint64_t>(item.rect.width) * item.rect.height,
                kTavoErrorFileCorrupt);
    if (item.kind == OverlayKind::Text)
        Require(item.textOptions.size > 0 && item.textOptions.size <= 4096, kTavoErrorFileCorrupt);
    return item;
}

std::vector<uint8_t> WriteOverlay(const VisionInfoItem& info) {
    const auto& overlay = static_cast<const Overlay&>(info);
    ByteWriter out;
    out.U32(static_cast<uint32_t>(overlay.items.size()));
    for (const OverlayItem& item : overlay.items) PutItem(out, item);
    return std::move(out.Bytes());
}

std::unique_ptr<VisionInfoItem> ReadOverlay(std::span<const uint8_t> payload, uint16_t) {
    ByteReader in(payload);
    auto overlay = std::make_unique<Overlay>();
    const uint32_t count = in.U32();
    Require(count <= payload.size() / 16, kTavoErrorFileCorrupt);
    for (uint32_t k = 0; k < count; ++k) overlay->items.push_back(TakeItem(in));
    return overlay;
}

const VisionInfoSectionRegistration kOverlaySection({kTavoVisionInfoOverlay, 1, WriteOverlay, ReadOverlay});

// A picture item of a mask's pixels in one colour.
OverlayItem MaskPicture(const cv::Mat& mask, cv::Point corner, uint32_t color) {
    OverlayItem item;
    item.kind = OverlayKind::Picture;
    item.points = {corner};
    item.rect = cv::Rect(0, 0, mask.cols, mask.rows);
    item.pixels.resize(static_cast<std::size_t>(mask.cols) * mask.rows, kTavoTransparentColor);
    for (int y = 0; y < mask.rows; ++y)
        for (int x = 0; x < mask.cols; ++x)
            if (mask.at<uint8_t>(y, x)) item.pixels[static_cast<std::size_t>(y) * mask.cols + x] = color;
    return item;
}

// An enhanced metafile rendered into width x height pixels: once on black and once on white, so that
// the pixels it does not draw come out transparent.
std::vector<uint32_t> RenderMetafile(HENHMETAFILE metafile, int width, int height) {
    std::vector<uint32_t> rendered[2];
    for (int pass = 0; pass < 2; ++pass) {
        HDC dc = CreateCompatibleDC(nullptr);
        Require(dc != nullptr, kTavoErrorSystem);
        BITMAPINFO info{};
        info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        void* bits = nullptr;
        HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        if (!bitmap) {
            DeleteDC(dc);
            Raise(kTavoErrorMemoryFull);
        }
        HGDIOBJ old = SelectObject(dc, bitmap);
        std::memset(bits, pass == 0 ? 0 : 0xFF, static_cast<std::size_t>(width) * height * 4);
        RECT bounds{0, 0, width, height};
        const BOOL played = PlayEnhMetaFile(dc, metafile, &bounds);
        GdiFlush();
        const auto* p = static_cast<const uint32_t*>(bits);
        rendered[pass].assign(p, p + static_cast<std::size_t>(width) * height);
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
        Require(played != 0, kTavoErrorInvalidParameter);
    }
    std::vector<uint32_t> pixels(rendered[0].size());
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        const uint32_t a = rendered[0][i] & 0xFFFFFF, b = rendered[1][i] & 0xFFFFFF;
        pixels[i] = a == b ? a : kTavoTransparentColor;
    }
    return pixels;
}

}  // namespace

void AddOverlayItem(TavoImage& image, OverlayItem item) {
    image.visionInfo.GetOrAdd<Overlay>(kTavoVisionInfoOverlay).items.push_back(std::move(item));
}

void PaintOverlay(const Overlay& overlay, cv::Mat& canvas, double left, double top, double zoom) {
    Require(zoom > 0 && zoom <= 256, kTavoErrorInvalidParameter);
    const View view{left, top, zoom};
    for (const OverlayItem& item : overlay.items) PaintItem(canvas, item, view);
}

}  // namespace hv

extern "C" {

int32_t HV_CALL tavoPrivOverlayLine(TavoImage* image, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                                    const uint32_t* color, void*) {
    return hv::Guarded(0, [&] {
        TavoImage& target = hv::ImageArgument(image);
        hv::OverlayItem item;
        item.kind = hv::OverlayKind::Line;
        item.color = hv::ColorArgument(color);
        item.points = {{x1, y1}, {x2, y2}};
        hv::AddOverlayItem(target, std::move(item));
        return 1;
    });
}

namespace {
int32_t AddShape(TavoImage* image, hv::OverlayKind kind, TavoRect rectangle, const uint32_t* color, int32_t mode) {
    return hv::Guarded(0, [&] {
        TavoImage& target = hv::ImageArgument(image);
        hv::OverlayItem item;
        item.kind = kind;
        item.color = hv::ColorArgument(color);
        item.mode = hv::ModeArgument(mode);
        // Highlighting is for rectangles; other shapes are painted.
        if (kind != hv::OverlayKind::Rectangle && item.mode == hv::kOverlayHighlight) item.mode = hv::kOverlayPaint;
        item.rect = hv::RectArgument(rectangle);
        hv::AddOverlayItem(target, std::move(item));
        return 1;
    });
}
}  // namespace

int32_t HV_CALL tavoPrivOverlayRect(TavoImage* image, TavoRect rectangle, const uint32_t* color, int32_t mode, void*) {
    return AddShape(image, hv::OverlayKind::Rectangle, rectangle, color, mode);
}

int32_t HV_CALL tavoPrivOverlayOval(TavoImage* image, TavoRect rectangle, const uint32_t* color, int32_t mode, void*) {
    return AddShape(image, hv::OverlayKind::Oval, rectangle, color, mode);
}

int32_t HV_CALL tavoPrivOverlayArc(TavoImage* image, const Priv_OverlayArcInfo* arc, const uint32_t* color,
                                   int32_t mode, void*) {
    return hv::Guarded(0, [&] {
        TavoImage& target = hv::ImageArgument(image);
        hv::Require(arc != nullptr && std::isfinite(arc->startAngle) && std::isfinite(arc->endAngle),
                    kTavoErrorInvalidParameter);
        hv::OverlayItem item;
        item.kind = hv::OverlayKind::Arc;
        item.color = hv::ColorArgument(color);
        item.mode = hv::ModeArgument(mode);
        if (item.mode == hv::kOverlayHighlight) item.mode = hv::kOverlayPaint;
        item.rect = hv::RectArgument(arc->rectangle);
        item.startAngle = std::fmod(arc->startAngle, 360.0);
        item.endAngle = std::fmod(arc->endAngle, 360.0);
        hv::AddOverlayItem(target, std::move(item));
        return 1;
    });
}

int32_t HV_CALL tavoPrivOverlayPoints(TavoImage* image, const TavoIntegerPoint* points, int32_t count,
                                      const uint32_t* color, int32_t mode, void*) {
    return hv::Guarded(0, [&] {
        TavoImage& target = hv::ImageArgument(image);
        hv::Require(count >= 0 && (count == 0 || points != nullptr), kTavoErrorInvalidParameter);
        hv::OverlayItem item;
        item.kind = hv::OverlayKind::Points;
        item.color = hv::ColorArgument(color);
        item.mode = hv::ModeArgument(mode);
        if (item.mode == hv::kOverlayHighlight) item.mode = hv::kOverlayPaint;
        for (int32_t k = 0; k < count; ++k) item.points.emplace_back(points[k].x, points[k].y);
        hv::AddOverlayItem(target, std::move(item));
        return 1;
    });
}

int32_t HV_CALL tavoPrivOverlayText(TavoImage* image, const char* text, int32_t x, int32_t y,
                                    const TavoTextOptions* options, void*) {
    return hv::Guarded(0, [&] {
        TavoImage& target = hv::ImageArgument(image);
        hv::Require(text != nullptr, kTavoErrorNullString);
        hv::Require(options != nullptr && options->size > 0 && options->size <= 4096, kTavoErrorInvalidParameter);
        hv::Require(std::memchr(options->fontName, 0, sizeof options->fontName) != nullptr, kTavoErrorInvalidParameter);
        hv::OverlayItem item;
        item.kind = hv::OverlayKind::Text;
        item.text = text;
        item.textOptions = *options;
        item.points = {{x, y}};
        hv::AddOverlayItem(target, std::move(item));
        return 1;
    });
}

int32_t HV_CALL tavoPrivOverlayPicture(TavoImage* image, int32_t x, int32_t y, const uint32_t* pixels, int32_t width,
                                       int32_t height, void*) {
    return hv::Guarded(0, [&] {
        TavoImage& target = hv::ImageArgument(image);
        hv::Require(width > 0 && height > 0 && pixels != nullptr, kTavoErrorInvalidParameter);
        const std::size_t count = hv::CheckedSize(width, height);
        hv::Require(count <= hv::kMaxDecodedBytes / 4, kTavoErrorInvalidParameter);
        hv::OverlayItem item;
        item.kind = hv::OverlayKind::Picture;
        item.points = {{x, y}};
        item.rect = cv::Rect(0, 0, width, height);
        item.pixels.resize(count);
        for (std::size_t i = 0; i < count; ++i)
            item.pixels[i] = pixels[i] == kTavoTransparentColor ? kTavoTransparentColor : pixels[i] & 0xFFFFFF;
        hv::AddOverlayItem(target, std::move(item));
        return 1;
    });
}

int32_t HV_CALL tavoOverlayMetafile(TavoImage* image, void* metafile, TavoRect rectangle, void*) {
    return hv::Guarded(0, [&] {
        TavoImage& target = hv::ImageArgument(image);
        hv::Require(metafile != nullptr && rectangle.width > 0 && rectangle.height > 0, kTavoErrorInvalidParameter);
        hv::Require(hv::CheckedSize(rectangle.width, rectangle.height) <= hv::kMaxDecodedBytes / 4,
                    kTavoErrorInvalidParameter);
        hv::OverlayItem item;
        item.kind = hv::OverlayKind::Picture;
        item.points = {{rectangle.left, rectangle.top}};
        item.rect = cv::Rect(0, 0, rectangle.width, rectangle.height);
        item.pixels = hv::RenderMetafile(static_cast<HENHMETAFILE>(metafile), rectangle.width, rectangle.height);
        hv::AddOverlayItem(target, std::move(item));
        return 1;
    });
}

int32_t HV_CALL tavoPrivOverlayROI(TavoImage* image, const TavoROI* roi, int32_t outline, void*, void*) {
    return hv::Guarded(0, [&] {
        TavoImage& target = hv::ImageArgument(image);
        const TavoROI& region = hv::ROIArgument(roi);
        std::vector<hv::OverlayItem> items;
        for (const TavoContour* contour : region.contours) {
            const cv::Rect bounds = hv::ContourBounds(*contour);
            if (bounds.width <= 0 || bounds.height <= 0) continue;
            hv::Require(hv::CheckedSize(bounds.width, bounds.height) <= hv::kMaxDecodedBytes / 4,
                        kTavoErrorInvalidParameter);
            cv::Mat mask = cv::Mat::zeros(bounds.height + 2, bounds.width + 2, CV_8U);
            TavoContour shifted = *contour;
            for (TavoIntegerPoint& p : shifted.points) {
                p.x -= bounds.x - 1;
                p.y -= bounds.y - 1;
            }
            hv::DrawContour(mask, shifted, 255);
            if (outline) {
                cv::Mat inner;
                cv::erode(mask, inner, cv::Mat());
                mask -= inner;
            }
            items.push_back(hv::MaskPicture(mask, {bounds.x - 1, bounds.y - 1}, contour->color));
        }
        for (auto& item : items) hv::AddOverlayItem(target, std::move(item));
        return 1;
    });
}

int32_t HV_CALL tavoPrivClearOverlay(TavoImage* image, void*) {
    return hv::Guarded(0, [&] {
        hv::ImageArgument(image).visionInfo.Remove(kTavoVisionInfoOverlay);
        return 1;
    });
}

int32_t HV_CALL tavoPrivCopyOverlay(TavoImage* destination, const TavoImage* source, void*) {
    return hv::Guarded(0, [&] {
        TavoImage& target = hv::ImageArgument(destination);
        const TavoImage& from = hv::ImageArgument(source);
        const hv::Overlay* overlay = hv::FindOverlay(from);
        if (!overlay || &target == &from) return 1;
        const std::vector<hv::OverlayItem> copies = overlay->items;
        for (const auto& item : copies) hv::AddOverlayItem(target, item);
        return 1;
    });
}

int32_t HV_CALL tavoPrivMergeOverlay(TavoImage* image, const TavoHandle* colorTable, void*) {
    return hv::Guarded(0, [&] {
        TavoImage& target = hv::ImageArgument(image);
        const hv::ColorTable colors = hv::PaletteFromHandle(colorTable);
        const hv::Overlay* overlay = hv::FindOverlay(target);
        hv::Require(target.type == kTavoImageU8 || target.type == kTavoImageRGB32 || target.type == kTavoImageRGBU64,
                    kTavoErrorNoOverlaySupport);
        if (!overlay) return 1;
        if (target.width > 0 && target.height > 0) {
            if (target.type == kTavoImageU8) {
                const hv::ColorTable table = colors.empty() ? hv::GreyTable() : colors;
                TavoImage colour;
                colour.border = target.border;
                colour.Reshape(kTavoImageRGB32, target.width, target.height, target.border, false);
                for (int32_t y = 0; y < target.height; ++y) {
                    const uint8_t* grey = target.PixelAddress(0, y);
                    uint8_t* rgb = colour.PixelAddress(0, y);
                    for (int32_t x = 0; x < target.width; ++x) {
                        const TavoRGBValue& c = table[grey[x]];
                        rgb[4 * x] = c.blue;
                        rgb[4 * x + 1] = c.green;
                        rgb[4 * x + 2] = c.red;
                        rgb[4 * x + 3] = 0;
                    }
                }
                cv::Mat canvas = colour.View();
                hv::PaintOverlay(*overlay, canvas, 0, 0, 1);
                target.pixels = std::move(colour.pixels);
                target.stride = colour.stride;
                target.type = kTavoImageRGB32;
                target.bitDepth = 0;
            } else if (target.type == kTavoImageRGB32) {
                cv::Mat canvas = target.View();
                hv::PaintOverlay(*overlay, canvas, 0, 0, 1);
            } else {
                cv::Mat wide = target.View(), canvas, before;
                wide.convertTo(canvas, CV_8UC4, 1.0 / 257.0);
                before = canvas.clone();
                hv::PaintOverlay(*overlay, canvas, 0, 0, 1);
                for (int y = 0; y < canvas.rows; ++y)
                    for (int x = 0; x < canvas.cols; ++x)
                        if (canvas.at<cv::Vec4b>(y, x) != before.at<cv::Vec4b>(y, x)) {
                            const cv::Vec4b c = canvas.at<cv::Vec4b>(y, x);
                            wide.at<cv::Vec4w>(y, x) =
                                cv::Vec4w(c[0] * 257, c[1] * 257, c[2] * 257, wide.at<cv::Vec4w>(y, x)[3]);
                        }
            }
        }
        target.visionInfo.Remove(kTavoVisionInfoOverlay);
        return 1;
    });
}

int32_t HV_CALL tavoPrivPaintOverlay(const TavoImage* image, uint32_t* pixels, int32_t width, int32_t height,
                                     int32_t stride, double left, double top, double zoom) {
    return hv::Guarded(0, [&] {
        const TavoImage& source = hv::ImageArgument(image);
        hv::Require(pixels != nullptr && width > 0 && height > 0 && stride >= 4 * width, kTavoErrorInvalidParameter);
        const hv::Overlay* overlay = hv::FindOverlay(source);
        if (!overlay) return 1;
        cv::Mat canvas(height, width, CV_8UC4, pixels, static_cast<std::size_t>(stride));
        hv::PaintOverlay(*overlay, canvas, left, top, zoom);
        return 1;
    });
}

}  // extern "C"
