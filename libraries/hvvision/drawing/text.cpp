// Rendering text with GDI into a bitmap of the library's own, without smoothing, so that a text
// covers whole pixels.
#include "text/utf8_text.h"
#include "libraries/hvvision/drawing/text.h"

#include <algorithm>
#include <windows.h>

#include <cmath>
#include <cstring>

#include <opencv2/imgproc.hpp>

#include "libraries/hvvision/core/library.h"

namespace hv {

TextMask RenderText(const std::string& text, const TextStyle& style) {
    Require(style.size > 0 && style.size <= 4096, kTavoErrorInvalidParameter);
    Require(style.font.size() < 32, kTavoErrorInvalidParameter);
    TextMask result;
    HDC dc = CreateCompatibleDC(nullptr);
    Require(dc != nullptr, kTavoErrorSystem);
    // An empty name asks for the system's sans-serif face.
    const std::wstring face = style.font.empty() ? std::wstring(L"Arial") : library_text::Wide(style.font);
    const std::wstring wide = library_text::Wide(text);
    HFONT font = CreateFontW(-style.size, 0, 0, 0, style.bold ? FW_BOLD : FW_NORMAL, style.italic, style.underline,
                             style.strikeout, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                             NONANTIALIASED_QUALITY, DEFAULT_PITCH | FF_SWISS, face.c_str());
    if (!font) {
        DeleteDC(dc);
        Raise(kTavoErrorSystem);
    }
    HGDIOBJ oldFont = SelectObject(dc, font);
    SIZE extent{0, 0};
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    if (!wide.empty()) GetTextExtentPoint32W(dc, wide.c_str(), static_cast<int>(wide.size()), &extent);
    const int width = std::max<int>(1, extent.cx + (style.italic ? metrics.tmAveCharWidth / 2 : 0));
    const int height = std::max<int>(1, metrics.tmHeight);
    result.width = extent.cx;
    result.height = height;
    result.ascent = metrics.tmAscent;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap || !bits) {
        SelectObject(dc, oldFont);
        DeleteObject(font);
        DeleteDC(dc);
        Raise(kTavoErrorMemoryFull);
    }
    HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
    std::memset(bits, 0, static_cast<std::size_t>(width) * height * 4);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(255, 255, 255));
    if (!wide.empty()) TextOutW(dc, 0, 0, wide.c_str(), static_cast<int>(wide.size()));
    GdiFlush();
    cv::Mat mask(height, width, CV_8U);
    const auto* pixels = static_cast<const uint8_t*>(bits);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) mask.at<uint8_t>(y, x) = pixels[(y * width + x) * 4 + 1] > 127 ? 255 : 0;
    SelectObject(dc, oldBitmap);
    DeleteObject(bitmap);
    SelectObject(dc, oldFont);
    DeleteObject(font);
    DeleteDC(dc);
    if (style.angle == 0) {
        result.mask = mask;
        return result;
    }
    // Turned about the origin (the top left corner), counter-clockwise on screen.
    const double radians = style.angle * CV_PI / 180.0;
    const double c = std::cos(radians), s = std::sin(radians);
    std::vector<cv::Point2d> corners = {
        {0, 0}, {double(width), 0}, {0, double(height)}, {double(width), double(height)}};
    double minX = 1e18, minY = 1e18, maxX = -1e18, maxY = -1e18;
    for (auto& p : corners) {
        const cv::Point2d q(p.x * c + p.y * s, -p.x * s + p.y * c);
        minX = std::min(minX, q.x), minY = std::min(minY, q.y), maxX = std::max(maxX, q.x), maxY = std::max(maxY, q.y);
    }
    const cv::Point offset(static_cast<int>(std::floor(minX)), static_cast<int>(std::floor(minY)));
    const cv::Size size(static_cast<int>(std::ceil(maxX)) - offset.x + 1,
                        static_cast<int>(std::ceil(maxY)) - offset.y + 1);
    cv::Mat transform = (cv::Mat_<double>(2, 3) << c, s, -offset.x, -s, c, -offset.y);
    cv::warpAffine(mask, result.mask, transform, size, cv::INTER_NEAREST, cv::BORDER_CONSTANT, 0);
    result.offset = offset;
    return result;
}

cv::Point AlignedOrigin(cv::Point point, int width, int height, int ascent, int horizontal, int vertical) {
    cv::Point origin = point;
    if (horizontal == 1) origin.x -= width / 2;
    if (horizontal == 2) origin.x -= width;
    if (vertical == 0) origin.y -= height;
    if (vertical == 2) origin.y -= ascent;
    return origin;
}

}  // namespace hv
