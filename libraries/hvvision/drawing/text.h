// Text as a mask of the pixels it covers, rendered by the system's fonts.
#pragma once

#include <string>

#include <opencv2/core.hpp>

namespace hv {

struct TextStyle {
    std::string font;  // empty: the default font
    int size = 12;     // the character height in pixels
    bool bold = false, italic = false, underline = false, strikeout = false;
    double angle = 0;  // degrees, counter-clockwise as seen on screen
};

// A CV_8U mask (255 where the text is) and the offset of its top left corner from the text's
// origin, which is the top left corner of the unturned text; width is the text's advance.
struct TextMask {
    cv::Mat mask;
    cv::Point offset;
    int width = 0;
    int height = 0;
    int ascent = 0;
};

TextMask RenderText(const std::string& text, const TextStyle& style);

// Where the origin of a text of this width and height lies for a point and the alignments
// (horizontal 0 left, 1 centre, 2 right; vertical 0 bottom, 1 top, 2 baseline, with `ascent`).
cv::Point AlignedOrigin(cv::Point point, int width, int height, int ascent, int horizontal, int vertical);

}  // namespace hv
