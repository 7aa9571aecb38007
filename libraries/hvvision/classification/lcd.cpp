// Seven-segment displays: the digits of a display found as groups of columns that hold segment
// pixels, and each digit read from how much of each of its seven segment zones is lit.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "hvvision/hvvision.h"
#include "libraries/hvvision/analysis/analysis_common.h"
#include "libraries/hvvision/core/library.h"
#include "libraries/hvvision/handle/handles.h"
#include "libraries/hvvision/region/contour.h"

namespace hv {
namespace {

// The segment pixels (255) of the display inside `area`: those on the segments' side of a threshold
// halfway between the display's two levels; none when the contrast is below the least one.
cv::Mat SegmentPixels(const TavoImage& image, const cv::Rect& area, const Priv_LCDInformation& info) {
    const cv::Mat values = GreyValues(image)(area);
    double low, high;
    cv::minMaxLoc(values, &low, &high);
    cv::Mat binary = cv::Mat::zeros(values.size(), CV_8U);
    if (high - low < info.threshold) return binary;
    cv::Mat bytes;
    values.convertTo(bytes, CV_8U, 255.0 / (high - low), -low * 255.0 / (high - low));
    cv::threshold(bytes, binary, 0, 255,
                  (info.litSegments ? cv::THRESH_BINARY : cv::THRESH_BINARY_INV) | cv::THRESH_OTSU);
    return binary;
}

cv::Rect AreaOf(const TavoImage& image, const TavoROI& roi) {
    Require(!roi.contours.empty(), kTavoErrorBadROI);
    cv::Rect area = ContourBounds(*roi.contours.front());
    for (const TavoContour* contour : roi.contours) area |= ContourBounds(*contour);
    area &= cv::Rect(0, 0, image.width, image.height);
    Require(area.width > 2 && area.height > 2, kTavoErrorBadROI);
    return area;
}

struct Run {
    int first, last;  // columns
    int top, bottom;  // rows holding its pixels
};

// For each lit pixel, the length of the run of lit pixels along its row that holds it.
cv::Mat RowRunLengths(const cv::Mat& binary) {
    cv::Mat lengths(binary.size(), CV_32S, cv::Scalar(0));
    for (int y = 0; y < binary.rows; ++y)
        for (int x = 0; x < binary.cols;) {
            if (!binary.at<uint8_t>(y, x)) {
                ++x;
                continue;
            }
            int end = x;
            while (end < binary.cols && binary.at<uint8_t>(y, end)) ++end;
            for (int i = x; i < end; ++i) lengths.at<int>(y, i) = end - x;
            x = end;
        }
    return lengths;
}

// The stroke width of the segments: the median thickness of the lit pixels, each pixel's thickness
// the shorter of the row and the column run of lit pixels through it.
int StrokeWidth(const cv::Mat& binary) {
    const cv::Mat across = RowRunLengths(binary);
    const cv::Mat down = RowRunLengths(binary.t()).t();
    std::vector<int> widths;
    for (int y = 0; y < binary.rows; ++y)
        for (int x = 0; x < binary.cols; ++x)
            if (binary.at<uint8_t>(y, x)) widths.push_back(std::min(across.at<int>(y, x), down.at<int>(y, x)));
    if (widths.empty()) return 1;
    std::nth_element(widths.begin(), widths.begin() + widths.size() / 2, widths.end());
    return widths[widths.size() / 2];
}

// Groups of neighbouring columns that hold segment pixels, with the rows their pixels span. The
// segments of one digit often stand a pixel or two apart, as those of real displays do: groups closer
// than half a stroke width are one digit. A point or a minus close to a digit is no part of it: the
// columns at either end of a group that neither reach into its top quarter nor span a third of its
// height are left out of it, and make a group of their own.
std::vector<Run> ColumnRuns(const cv::Mat& binary) {
    const int join = StrokeWidth(binary) / 2 + 1;  // the largest gap that is still inside a digit, plus one
    std::vector<int> tops(static_cast<size_t>(binary.cols), -1), bottoms(static_cast<size_t>(binary.cols), -1);
    for (int x = 0; x < binary.cols; ++x)
        for (int y = 0; y < binary.rows; ++y)
            if (binary.at<uint8_t>(y, x)) {
                if (tops[x] < 0) tops[x] = y;
                bottoms[x] = y;
            }
    std::vector<Run> groups;
    for (int x = 0; x < binary.cols; ++x) {
        if (tops[x] < 0) continue;
        if (!groups.empty() && x - groups.back().last <= join) {
            groups.back().last = x;
            groups.back().top = std::min(groups.back().top, tops[x]);
            groups.back().bottom = std::max(groups.back().bottom, bottoms[x]);
        } else {
            groups.push_back({x, x, tops[x], bottoms[x]});
        }
    }
    std::vector<Run> runs;
    for (const Run& group : groups) {
        const int height = group.bottom - group.top + 1;
        auto mark = [&](int x) {
            return tops[x] >= 0 && tops[x] > group.top + height / 4 && bottoms[x] - tops[x] + 1 < height / 3;
        };
        int first = group.first, last = group.last;
        while (first < last && (tops[first] < 0 || mark(first))) ++first;
        while (last > first && (tops[last] < 0 || mark(last))) --last;
        // The columns left out, and what is left, each with the rows of its own pixels.
        auto add = [&](int from, int to) {
            Run run{from, to, binary.rows, -1};
            for (int x = from; x <= to; ++x)
                if (tops[x] >= 0) run.top = std::min(run.top, tops[x]), run.bottom = std::max(run.bottom, bottoms[x]);
            if (run.bottom >= 0) runs.push_back(run);
        };
        if (first == group.first && last == group.last) {
            runs.push_back(group);
            continue;
        }
        if (first > group.first) add(group.first, first - 1);
        add(first, last);
        if (last < group.last) add(last + 1, group.last);
    }
    return runs;
}

// A digit is about half as wide as it is high. A cell narrower than a third of that holds a lone bar
// (a 1, which lights only its right-hand segments), and its digit reaches this far to the left of it.
int DigitWidth(int height) { return std::max(1, height / 2); }
bool LoneBar(const cv::Rect& cell) { return cell.width * 3 < cell.height; }

// A cell given around the bar of a 1 alone, widened on its left to a whole digit.
cv::Rect WholeDigit(const cv::Rect& cell) {
    if (!LoneBar(cell)) return cell;
    const int width = DigitWidth(cell.height);
    return cv::Rect(cell.x + cell.width - width, cell.y, width, cell.height);
}

// The digit cells of a display: runs as tall as the tallest, widened to the common digit width on
// their left (a 1 lights only its right-hand segments). In a display of ones alone the widest run is
// a bar, and the digit width comes from the height.
std::vector<cv::Rect> DigitCells(const cv::Mat& binary) {
    const std::vector<Run> runs = ColumnRuns(binary);
    int tallest = 0;
    for (const Run& run : runs) tallest = std::max(tallest, run.bottom - run.top + 1);
    std::vector<Run> digits;
    for (const Run& run : runs)
        if (run.bottom - run.top + 1 >= tallest * 2 / 3 && tallest >= 5) digits.push_back(run);
    std::vector<int> widths;
    int top = binary.rows, bottom = 0;
    for (const Run& run : digits) {
        widths.push_back(run.last - run.first + 1);
        top = std::min(top, run.top), bottom = std::max(bottom, run.bottom);
    }
    std::vector<cv::Rect> cells;
    if (digits.empty()) return cells;
    std::sort(widths.begin(), widths.end());
    int width = widths.back();
    width = WholeDigit(cv::Rect(0, top, width, bottom - top + 1)).width;
    for (const Run& run : digits) {
        const int left = std::max(0, run.last + 1 - width);
        cells.push_back(cv::Rect(left, top, run.last + 1 - left, bottom - top + 1));
    }
    return cells;
}

double LitShare(const cv::Mat& binary, const cv::Rect& zone) {
    const cv::Rect inside = zone & cv::Rect(0, 0, binary.cols, binary.rows);
    if (inside.area() == 0) return 0;
    return cv::countNonZero(binary(inside)) / static_cast<double>(inside.area());
}

// The segments lit in a digit cell whose segments are `stroke` pixels thick. Each segment is looked
// at in a zone along its middle, reaching across the segment no further than one and a half strokes
// from the cell's edge (or about its middle row), so that a thin segment fills half its zone or more.
Priv_LCDSegments ReadSegments(const cv::Mat& binary, const cv::Rect& cell, int stroke) {
    const double across = std::max(1.0, 1.5 * stroke);
    const int w = cell.width, h = cell.height;
    // Rounded ends, so that a zone at the cell's right or bottom edge reaches it.
    auto at = [](double share, int size) { return static_cast<int>(std::lround(share * size)); };
    const int rowBand = std::max(1, std::min(at(0.12, h), static_cast<int>(std::lround(across))));
    const int columnBand = std::max(1, std::min(at(0.2, w), static_cast<int>(std::lround(across))));
    auto lit = [&](int x0, int x1, int y0, int y1) -> uint8_t {
        const cv::Rect zone(cell.x + x0, cell.y + y0, std::max(1, x1 - x0), std::max(1, y1 - y0));
        return LitShare(binary, zone) > 0.35 ? 1 : 0;
    };
    const int middleX0 = at(0.3, w), middleX1 = at(0.7, w);
    const int upper0 = at(0.15, h), upper1 = at(0.4, h), lower0 = at(0.6, h), lower1 = at(0.85, h);
    const int middleY0 = (h - rowBand) / 2;
    Priv_LCDSegments s;
    s.a = lit(middleX0, middleX1, 0, rowBand);
    s.b = lit(w - columnBand, w, upper0, upper1);
    s.c = lit(w - columnBand, w, lower0, lower1);
    s.d = lit(middleX0, middleX1, h - rowBand, h);
    s.e = lit(0, columnBand, lower0, lower1);
    s.f = lit(0, columnBand, upper0, upper1);
    s.g = lit(middleX0, middleX1, middleY0, middleY0 + rowBand);
    return s;
}

char DigitOf(const Priv_LCDSegments& s) {
    const int code = s.a | s.b << 1 | s.c << 2 | s.d << 3 | s.e << 4 | s.f << 5 | s.g << 6;
    static const int kDigits[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};
    for (int d = 0; d < 10; ++d)
        if (kDigits[d] == code) return static_cast<char>('0' + d);
    if (code == 0x27) return '7';  // a seven drawn with its upper-left segment
    if (code == 0x7C) return '6';  // and a six without its top
    if (code == 0x67) return '9';  // and a nine without its bottom
    if (code == 0x40) return '-';
    if (code == 0) return ' ';  // a blank digit
    return '?';
}

}  // namespace
}  // namespace hv

using namespace hv;

int32_t HV_CALL tavoFindLCDSegments(TavoROI* roi, const TavoImage* image, const Priv_LCDInformation* information) {
    return Guarded(0, [&] {
        const TavoImage& source = ImageArgument(image);
        TavoROI& region = ROIArgument(roi);
        Require(information != nullptr, kTavoErrorInvalidParameter);
        const cv::Rect area = AreaOf(source, region);
        const cv::Mat binary = SegmentPixels(source, area, *information);
        const std::vector<cv::Rect> cells = DigitCells(binary);
        Require(!cells.empty(), kTavoErrorNoDigits);
        const uint32_t color = region.contours.front()->color;
        for (TavoContour* contour : region.contours) {
            UnregisterBlock(contour);
            delete contour;
        }
        region.contours.clear();
        for (const cv::Rect& cell : cells) {
            auto contour = std::make_unique<TavoContour>();
            contour->kind = kTavoContourRect;
            contour->color = color;
            contour->points = {{area.x + cell.x, area.y + cell.y},
                               {area.x + cell.x + cell.width, area.y + cell.y + cell.height}};
            AddContour(region, std::move(contour));
        }
        tavoPrivFinishROI(&region);
        return 1;
    });
}

int32_t HV_CALL tavoPrivReadLCD(const TavoImage* image, const TavoROI* roi, const Priv_LCDInformation* information,
                                TavoHandle* segments, TavoHandle* text) {
    return Guarded(0, [&] {
        const TavoImage& source = ImageArgument(image);
        const TavoROI& region = ROIArgument(roi);
        Require(information != nullptr && text != nullptr, kTavoErrorInvalidParameter);
        std::vector<cv::Rect> cells;
        for (const TavoContour* contour : region.contours) {
            const cv::Rect cell = WholeDigit(ContourBounds(*contour)) & cv::Rect(0, 0, source.width, source.height);
            if (cell.area() > 0) cells.push_back(cell);
        }
        Require(!cells.empty(), kTavoErrorNoDigits);
        std::sort(cells.begin(), cells.end(), [](const cv::Rect& a, const cv::Rect& b) { return a.x < b.x; });
        // The display around the digits, with room for a sign before them and points after each.
        cv::Rect area = cells.front();
        for (const cv::Rect& cell : cells) area |= cell;
        const int pad = cells.front().width;
        area = cv::Rect(area.x - pad, area.y, area.width + 2 * pad, area.height) &
               cv::Rect(0, 0, source.width, source.height);
        const cv::Mat binary = SegmentPixels(source, area, *information);
        const int stroke = StrokeWidth(binary);
        std::string read;
        std::vector<Priv_LCDSegments> lit;
        for (size_t i = 0; i < cells.size(); ++i) {
            const cv::Rect cell(cells[i].x - area.x, cells[i].y - area.y, cells[i].width, cells[i].height);
            if (i == 0 && information->sign) {
                // A minus: a bar at mid-height in the gap before the first digit.
                const cv::Rect before =
                    cv::Rect(cell.x - pad, cell.y + cell.height * 2 / 5, pad - 1, std::max(1, cell.height / 5)) &
                    cv::Rect(0, 0, binary.cols, binary.rows);
                if (before.area() > 0 && cv::countNonZero(binary(before)) > before.width / 2) read += '-';
            }
            const Priv_LCDSegments s = ReadSegments(binary, cell, stroke);
            lit.push_back(s);
            read += DigitOf(s);
            if (information->decimalPoint) {
                // A point: lit pixels low in the gap after the digit.
                const int gapEnd = i + 1 < cells.size() ? cells[i + 1].x - area.x : cell.x + cell.width + pad / 2;
                const cv::Rect after =
                    cv::Rect(cell.x + cell.width, cell.y + cell.height * 4 / 5,
                             std::max(1, gapEnd - cell.x - cell.width), std::max(1, cell.height / 5)) &
                    cv::Rect(0, 0, binary.cols, binary.rows);
                if (after.area() > 0 && cv::countNonZero(binary(after)) >= 2) read += '.';
            }
        }
        SetHandleText(*text, read);
        if (segments) {
            ResizeHandle(*segments, sizeof(Priv_LCDSegments), static_cast<int32_t>(lit.size()));
            std::memcpy(segments->data, lit.data(), lit.size() * sizeof(Priv_LCDSegments));
        }
        return 1;
    });
}
