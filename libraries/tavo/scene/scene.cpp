// The camera's picture (parts on a belt) and the board's processing of it into a buffer: field and
// scaling, region, reference levels, colour decoding settings, lookup tables and the image representation.
#include <algorithm>
#include <cmath>
#include <cstring>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "libraries/tavo/core/driver.h"

namespace tv {
namespace {

// The scene, in grey levels and BGR colours.
const cv::Scalar kMachine(40, 40, 40);
const cv::Scalar kBelt(120, 120, 120);
const cv::Scalar kSeam(100, 100, 100);
const cv::Scalar kRail(170, 170, 170);
const cv::Scalar kWasher(205, 205, 205);
const cv::Scalar kPlate(190, 110, 40);
const cv::Scalar kNut(60, 160, 210);
const cv::Scalar kDefect(40, 40, 200);
// Both pitches and the part sizes below are given for a picture 480 rows high. RenderPicture
// multiplies them by height / 480, so the scene keeps its proportions at other heights.
constexpr int kPartPitch = 160;  // belt pixels from part to part (at 480 rows)
constexpr int kSeamPitch = 80;
// The span from black to white reference at which WriteFrame's gain is 1. A smaller span brightens
// the picture.
constexpr double kFullScaleVolts = 0.7;

// A colour of the scene as the picture takes it: BGR, or the luminance that a monochrome camera sees, weighed
// as a colour conversion weighs it (so that a grey picture is the conversion of the colour one).
cv::Scalar Paint(const cv::Mat& picture, const cv::Scalar& bgr) {
    // The channel count of the target selects the colour or the grey form, so the drawing code is
    // the same for both cameras.
    if (picture.channels() == 3) return bgr;
    const auto b = static_cast<int>(bgr[0]), g = static_cast<int>(bgr[1]), r = static_cast<int>(bgr[2]);
    // Fixed-point weights that sum to 16384 (1 << 14), with half a unit added for rounding. Equal
    // channels therefore keep their value, 120 giving 120, and the plate's (190, 110, 40) gives
    // 98.
    return cv::Scalar((b * 1868 + g * 9617 + r * 4899 + (1 << 13)) >> 14);
}

// Hashes a part number by multiplying and folding in unsigned arithmetic, where negative numbers
// simply wrap. The result depends on k alone, so a part looks the same in successive frames. Part
// 0 hashes to 0: angle 0, 20 units above the middle, and marked.
uint32_t Mix(int64_t k) {
    auto x = static_cast<uint64_t>(k) * 0x9E3779B97F4A7C15ull;
    x ^= x >> 31;
    x *= 0xBF58476D1CE4E5B9ull;
    x ^= x >> 29;
    return static_cast<uint32_t>(x);
}

// Division rounded towards minus infinity for a positive b, where the built-in one rounds towards
// zero: FloorDiv(-1, 80) is -1, not 0. RenderPicture needs this because the first visible seam
// usually has a negative number.
int64_t FloorDiv(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// Turns the vector (along, across) by the angle in radians, adds it to the centre and rounds only
// at the end. Rows grow downwards, so a positive angle turns clockwise on the picture.
cv::Point Offset(cv::Point2d centre, double angle, double along, double across) {
    const double c = std::cos(angle), s = std::sin(angle);
    return cv::Point(static_cast<int>(std::lround(centre.x + along * c - across * s)),
                     static_cast<int>(std::lround(centre.y + along * s + across * c)));
}

// Part k of the belt: washer, plate, nut, then a gap, in turn; its angle, offset and mark from its hash.
void DrawPart(cv::Mat& picture, int64_t k, uint32_t hash, cv::Point2d centre, double unit) {
    // Whole degrees from 0 to 179. The vertical offset and the mark use other shifts of the same
    // hash.
    const double angle = ((hash >> 16) % 180) * CV_PI / 180.0;
    const auto r = [&](double v) { return static_cast<int>(std::lround(v * unit)); };
    const cv::Point c(static_cast<int>(std::lround(centre.x)), static_cast<int>(std::lround(centre.y)));
    // The remainder of a negative number is negative in C++, so 4 is added and the remainder taken
    // again. Part -1 gives 3, a gap, and the order of shapes continues unbroken to the left of
    // part 0.
    switch (((k % 4) + 4) % 4) {
        case 0:  // a washer
            cv::circle(picture, c, r(34), Paint(picture, kWasher), cv::FILLED, cv::LINE_8);
            cv::circle(picture, c, r(13), Paint(picture, kBelt), cv::FILLED, cv::LINE_8);
            break;
        case 1: {  // a plate with two holes
            const cv::Point corners[4] = {
                Offset(centre, angle, -46 * unit, -28 * unit), Offset(centre, angle, 46 * unit, -28 * unit),
                Offset(centre, angle, 46 * unit, 28 * unit), Offset(centre, angle, -46 * unit, 28 * unit)};
            cv::fillConvexPoly(picture, corners, 4, Paint(picture, kPlate), cv::LINE_8);
            cv::circle(picture, Offset(centre, angle, -28 * unit, 0), r(7), Paint(picture, kBelt), cv::FILLED,
                       cv::LINE_8);
            cv::circle(picture, Offset(centre, angle, 28 * unit, 0), r(7), Paint(picture, kBelt), cv::FILLED,
                       cv::LINE_8);
            break;
        }
        case 2: {  // a hexagon nut
            cv::Point corners[6];
            // Corners 60 degrees apart on a circle of 30 units. They come in order around the
            // centre, as the convex fill needs.
            for (int i = 0; i < 6; ++i) corners[i] = Offset(centre, angle + i * CV_PI / 3, 30 * unit, 0);
            cv::fillConvexPoly(picture, corners, 6, Paint(picture, kNut), cv::LINE_8);
            cv::circle(picture, c, r(12), Paint(picture, kBelt), cv::FILLED, cv::LINE_8);
            break;
        }
        default:  // a gap in the row of parts
            return;
    }
    // About one part in five gets the mark; gaps have returned before this. At 20 units from the
    // centre with radius 5 it covers 15 to 25 units, which is on the washer's ring (13 to 34) and
    // outside the nut's hole (12).
    if ((hash >> 24) % 5 == 0)
        cv::circle(picture, Offset(centre, angle, 20 * unit, 0), r(5), Paint(picture, kDefect), cv::FILLED);
}

struct Rgb {
    float r, g, b;
};

// A scale setting as a divisor of at least 1. WriteFrame multiplies the source size by it, so a
// setting of 0 must not come through as 0.
uint32_t ScaleOf(const Settings& settings, uint32_t attribute) {
    const double value = Setting(settings, attribute);
    return value <= 1 ? 1u : static_cast<uint32_t>(value);
}

// Maps a value in camera units, 0 to maximum, to the same range. The logarithmic curve keeps both
// ends and lifts the dark values: with maximum 255, 3 becomes 64. The binary tables switch at half
// the range, 128 of 255 or 512 of 1023. An unlisted table number leaves the value unchanged.
float StandardTable(int table, float v, float maximum) {
    switch (table) {
        case kTavoLutInverse:
            return maximum - v;
        case kTavoLutLog:
            return std::round(maximum * std::log1p(v) / std::log1p(maximum));
        case kTavoLutInverseLog:
            return maximum - std::round(maximum * std::log1p(v) / std::log1p(maximum));
        case kTavoLutBinary:
            return v >= (maximum + 1) / 2 ? maximum : 0;
        case kTavoLutInverseBinary:
            return v >= (maximum + 1) / 2 ? 0 : maximum;
        default:
            return v;
    }
}

// Computes the HSL and HSI quantities together, since they share the extremes of the three
// channels. Hue comes out in degrees from 0 up to 360, the others as fractions of 1. Grey has no
// defined hue and gets 0.
void Hsl(Rgb p, float maximum, float& hue, float& saturation, float& luminance, float& intensity,
         float& hsiSaturation) {
    const float r = p.r / maximum, g = p.g / maximum, b = p.b / maximum;
    const float high = std::max({r, g, b}), low = std::min({r, g, b}), range = high - low;
    luminance = (high + low) / 2;
    // The divisor is 0 only for pure black and pure white, where the range is 0 too, so the test
    // for range also prevents a division by zero.
    saturation = range <= 0 ? 0 : range / (1 - std::fabs(high + low - 1));
    intensity = (r + g + b) / 3;
    hsiSaturation = intensity <= 0 ? 0 : 1 - low / intensity;
    if (range <= 0) {
        hue = 0;
    } else if (high == r) {
        // Adding 6 before the remainder keeps the hue positive when blue exceeds green: r = 1, g =
        // 0, b = 0.5 gives -0.5 + 6 = 5.5, so 330 degrees.
        hue = 60 * std::fmod((g - b) / range + 6, 6.0f);
    } else if (high == g) {
        hue = 60 * ((b - r) / range + 2);
    } else {
        hue = 60 * ((r - g) / range + 4);
    }
}

// Rounds a fraction of full scale and clamps it before the cast, which would otherwise wrap: a
// user table can hold entries above the camera's maximum.
uint8_t Byte(float unit) { return static_cast<uint8_t>(std::clamp(std::lround(unit * 255), 0l, 255l)); }
uint16_t Word(float unit) { return static_cast<uint16_t>(std::clamp(std::lround(unit * 65535), 0l, 65535l)); }
// The circle is divided into 256 steps, not 255, because its ends meet. 120 degrees gives 85, and
// an angle that rounds up to 256 is masked to 0, the same red.
uint8_t HueByte(float degrees) {
    return static_cast<uint8_t>(static_cast<int>(std::lround(degrees * 256 / 360)) & 0xFF);
}

}  // namespace

void RenderPicture(const BoardRow& row, int32_t beltSpeed, uint32_t frame, cv::Mat& picture);

void RenderScene(const BoardRow& row, int32_t beltSpeed, uint32_t frame, uint8_t* bgr, std::size_t stride) {
    // The matrix is only a header over the caller's memory, so drawing writes straight into it.
    // The caller provides row.height rows of stride bytes, with 3 bytes a pixel.
    cv::Mat picture(static_cast<int>(row.height), static_cast<int>(row.width), CV_8UC3, bgr, stride);
    RenderPicture(row, beltSpeed, frame, picture);
}

// Draws into a picture that already has its size and type, 1 or 3 channels. Nothing is remembered
// between calls: the frame number and speed alone fix where things are. Later shapes cover earlier
// ones, so seams go under the rails and parts over everything.
void RenderPicture(const BoardRow& row, int32_t beltSpeed, uint32_t frame, cv::Mat& picture) {
    const int width = picture.cols, height = picture.rows;
    const double unit = height / 480.0;
    const int beltTop = height * 15 / 100, beltBottom = height * 85 / 100;
    picture.setTo(Paint(picture, kMachine));
    cv::rectangle(picture, cv::Rect(0, beltTop, width, beltBottom - beltTop), Paint(picture, kBelt), cv::FILLED);
    // Widened before multiplying: in 32 bits a long run would wrap and a negative speed would
    // become a huge positive one.
    const int64_t travel = int64_t{frame} * beltSpeed;  // belt pixels moved since frame 0
    // At least 1, because a picture of one or two rows would round the pitch to 0 and FloorDiv
    // would divide by it.
    const int seamPitch = std::max(1, static_cast<int>(std::lround(kSeamPitch * unit)));
    // The last seam at or left of column 0, so that one partly over the edge is still drawn. With
    // travel 100 and pitch 80 this is -2, at x = -60; the next ones are at 20 and 100.
    const int64_t firstSeam = FloorDiv(-travel, seamPitch);
    for (int64_t k = firstSeam; k * seamPitch + travel < width; ++k) {
        const int x = static_cast<int>(k * seamPitch + travel);
        cv::rectangle(picture, cv::Rect(x, beltTop, 2, beltBottom - beltTop), Paint(picture, kSeam), cv::FILLED);
    }
    const int rail = std::max(1, static_cast<int>(std::lround(3 * unit)));
    cv::rectangle(picture, cv::Rect(0, beltTop, width, rail), Paint(picture, kRail), cv::FILLED);
    cv::rectangle(picture, cv::Rect(0, beltBottom - rail, width, rail), Paint(picture, kRail), cv::FILLED);
    const double pitch = kPartPitch * unit;
    // More than the farthest reach of a part from its centre, about 54 units for a corner of the
    // plate. Parts thus slide in and out at the sides instead of popping up.
    const double margin = 60 * unit;
    // Part k has its centre at (k + 0.5) * pitch + travel. At frame 0 with 480 rows the first is
    // -1, centred at -80, then come 80, 240, 400 and so on until the centre passes the right
    // margin.
    const int64_t firstPart = static_cast<int64_t>(std::floor((-margin - travel - pitch / 2) / pitch));
    for (int64_t k = firstPart; (k * pitch + pitch / 2 + travel) < width + margin; ++k) {
        const uint32_t hash = Mix(k);
        const double x = k * pitch + pitch / 2 + static_cast<double>(travel);
        // Shifts the part by -20 to 20 units from the middle. The remainder is cast to int first,
        // since subtracting from an unsigned value would wrap.
        const double y = height / 2.0 + (static_cast<int>((hash >> 8) % 41) - 20) * unit;
        DrawPart(picture, k, hash, cv::Point2d(x, y), unit);
    }
}

namespace {

// The value a pixel of value v (in camera units, after the lookup table) has in a representation, for a
// monochrome camera: packed little-endian, bytes of it used.
uint32_t MonoOutput(int rep, float value, float maximum, bool wide) {
    const float unit = value / maximum;
    switch (rep) {
        case kTavoRepHue8:
        case kTavoRepSat8:
        case kTavoRepHue16:
        case kTavoRepSat16:
            return 0;  // grey has no hue and no saturation
        case kTavoRepMono10:
            return static_cast<uint32_t>(std::lround(unit * 1023));
        case kTavoRepLum16:
        case kTavoRepInt16:
            return Word(unit);
        // The grey byte goes into blue, green and red, and the fourth byte stays 0, the layout
        // WriteColour uses.
        case kTavoRepRGB32: {
            const uint32_t byte = Byte(unit);
            return byte | byte << 8 | byte << 16;
        }
        case kTavoRepHSL32:
        case kTavoRepHSI32:
            // Only the lowest byte is set, the luminance or intensity. The saturation and hue
            // bytes above it stay 0, as for grey in WriteColour.
            return Byte(unit);
        case kTavoRepNone:
            // With two bytes a pixel the camera's value is stored unscaled, so 700 of 1023 stays
            // 700. With one byte it is scaled to 8 bits and becomes 174.
            if (wide) return static_cast<uint32_t>(std::lround(value));
            return Byte(unit);
        default:
            return Byte(unit);  // the 8-bit planes of grey are all the grey
    }
}

// A monochrome frame: integer values in camera units, through the lookup tables into the representation,
// by one table a tap.
void WriteMono(const FrameRequest& request, const cv::Mat& values, float maximum) {
    const BoardRow& row = *request.row;
    const Settings& settings = *request.settings;
    const Session& session = *request.session;
    const int rep = static_cast<int>(Setting(settings, kTavoAttrImageRep));
    const uint32_t bytes = BytesPerPixel(row, settings);
    const int standard = static_cast<int>(Setting(settings, kTavoAttrLookupTable));
    // One loaded user table is enough to bypass the standard table altogether.
    const bool user = !session.userLuts.empty();
    const auto top = static_cast<std::size_t>(maximum);
    // A table that was not loaded passes its value on, so loading one tap's table changes only
    // that tap's pixels.
    const auto userTable = [&](uint32_t table, std::size_t value) -> std::size_t {
        const auto found = session.userLuts.find(table);
        return found == session.userLuts.end() ? value : found->second[value];
    };
    // Lookup table and representation are worked out once for each possible value, 256 or 1024 a
    // tap. The pixel loop then only reads and copies.
    std::vector<std::vector<uint32_t>> tables(row.taps, std::vector<uint32_t>(top + 1));
    for (uint32_t tap = 0; tap < row.taps; ++tap) {
        for (std::size_t v = 0; v <= top; ++v) {
            // The default table comes first and its output indexes the tap's own table.
            const float value =
                user ? static_cast<float>(userTable(kTavoUserLutTap0 << tap, userTable(kTavoUserLutDefault, v)))
                     : StandardTable(standard, static_cast<float>(v), maximum);
            tables[tap][v] = MonoOutput(rep, value, maximum, bytes == 2);
        }
    }
    const int width = static_cast<int>(session.roiWidth);
    const bool wideValues = values.depth() == CV_16U;
    for (uint32_t y = 0; y < request.lines && y < session.roiHeight; ++y) {
        uint8_t* out = request.destination + y * request.stride;
        // Two views of the same row; only the one that matches the matrix's depth is read.
        const uint8_t* narrow = values.ptr<uint8_t>(static_cast<int>(y));
        const uint16_t* wide = values.ptr<uint16_t>(static_cast<int>(y));
        // The common 8-bit case. WriteFrame passes 8-bit values only when maximum is 255, so a
        // byte cannot index past the table and needs no limit.
        if (!wideValues && bytes == 1 && row.taps == 1) {
            const std::vector<uint32_t>& table = tables[0];
            for (int x = 0; x < width; ++x) out[x] = static_cast<uint8_t>(table[narrow[x]]);
            continue;
        }
        for (int x = 0; x < width; ++x) {
            // Gain can push a value above the camera's range, for example 1400 with maximum 1023.
            // It is limited to the last entry and shows as full white.
            const std::size_t v = std::min<std::size_t>(wideValues ? wide[x] : narrow[x], top);
            // The tap follows the column in the window, not in the region, so moving the region
            // leaves a camera column on its tap. With two taps and roiLeft 3, the first pixel
            // belongs to tap 1.
            const uint32_t output = tables[(session.roiLeft + static_cast<uint32_t>(x)) % row.taps][v];
            // Copies the low bytes of the little-endian output, 1, 2 or 4 of them, without
            // requiring an aligned destination.
            std::memcpy(out + std::size_t{bytes} * x, &output, bytes);
        }
    }
}

// A colour frame: float BGR in camera units, through the lookup tables into the representation.
void WriteColour(const FrameRequest& request, const cv::Mat& planes, float maximum) {
    const Settings& settings = *request.settings;
    const Session& session = *request.session;
    const BoardRow& row = *request.row;
    const auto lookup = [&](uint32_t table, int value) -> float {
        const auto found = session.userLuts.find(table);
        if (found == session.userLuts.end()) return static_cast<float>(value);
        return found->second[static_cast<std::size_t>(value)];
    };
    const bool user = !session.userLuts.empty();
    const int standard = static_cast<int>(Setting(settings, kTavoAttrLookupTable));
    const int rep = static_cast<int>(Setting(settings, kTavoAttrImageRep));
    const int top = static_cast<int>(maximum);
    const int width = static_cast<int>(session.roiWidth);
    for (uint32_t y = 0; y < request.lines && y < session.roiHeight; ++y) {
        const auto* in = planes.ptr<cv::Vec3f>(static_cast<int>(y));
        uint8_t* out = request.destination + y * request.stride;
        for (int x = 0; x < width; ++x) {
            float values[3];
            for (int k = 0; k < 3; ++k) {
                // DecodeColour leaves values below 0 and above the maximum; they are rounded and
                // limited here because they index the tables.
                const int channel = std::clamp(static_cast<int>(std::lround(in[x][k])), 0, top);
                float value = static_cast<float>(channel);
                if (user) {
                    // The tables are chained: default, then the colour plane, then the tap. The
                    // planes are in BGR order, so k = 0 is blue.
                    value = lookup(kTavoUserLutDefault, channel);
                    const uint32_t plane = k == 0 ? kTavoUserLutBlue : k == 1 ? kTavoUserLutGreen : kTavoUserLutRed;
                    value = lookup(plane, static_cast<int>(value));
                    const uint32_t tap = (session.roiLeft + static_cast<uint32_t>(x)) % row.taps;
                    value = lookup(kTavoUserLutTap0 << tap, static_cast<int>(value));
                } else {
                    value = StandardTable(standard, value, maximum);
                }
                values[k] = value;
            }
            const Rgb p{values[2], values[1], values[0]};
            switch (rep) {
                case kTavoRepRed8:
                    out[x] = Byte(p.r / maximum);
                    // This continue moves on to the next pixel and so skips the HSL conversion,
                    // which only the representations left to the default case need.
                    continue;
                case kTavoRepGreen8:
                    out[x] = Byte(p.g / maximum);
                    continue;
                case kTavoRepBlue8:
                    out[x] = Byte(p.b / maximum);
                    continue;
                case kTavoRepNone:
                case kTavoRepRGB32:
                    if (BytesPerPixel(row, settings) == 1) {  // snap colour into a grey image
                        out[x] = Byte((p.r + p.g + p.b) / 3 / maximum);
                        continue;
                    }
                    out[4 * x] = Byte(p.b / maximum);
                    out[4 * x + 1] = Byte(p.g / maximum);
                    out[4 * x + 2] = Byte(p.r / maximum);
                    out[4 * x + 3] = 0;
                    continue;
                case kTavoRepMono10: {
                    // The mean of the three channels, scaled from the camera's range to 0 to 1023.
                    const auto word = static_cast<uint16_t>(std::lround((p.r + p.g + p.b) / 3 / maximum * 1023));
                    std::memcpy(out + 2 * x, &word, 2);
                    continue;
                }
                default:
                    break;
            }
            float hue, saturation, luminance, intensity, hsiSaturation;
            Hsl(p, maximum, hue, saturation, luminance, intensity, hsiSaturation);
            switch (rep) {
                case kTavoRepLum8:
                    out[x] = Byte(luminance);
                    break;
                case kTavoRepHue8:
                    out[x] = HueByte(hue);
                    break;
                case kTavoRepSat8:
                    out[x] = Byte(saturation);
                    break;
                case kTavoRepInt8:
                    out[x] = Byte(intensity);
                    break;
                case kTavoRepHSL32:
                case kTavoRepHSI32:
                    // Byte order is luminance or intensity, then saturation, then hue, then 0. HSL
                    // and HSI differ in the first two and share the hue.
                    out[4 * x] = Byte(rep == kTavoRepHSL32 ? luminance : intensity);
                    out[4 * x + 1] = Byte(rep == kTavoRepHSL32 ? saturation : hsiSaturation);
                    out[4 * x + 2] = HueByte(hue);
                    out[4 * x + 3] = 0;
                    break;
                default: {
                    // Hue is divided by 360 to become a fraction like the others, so 120 degrees
                    // is stored as 21845.
                    const float unit = rep == kTavoRepLum16   ? luminance
                                       : rep == kTavoRepHue16 ? hue / 360
                                       : rep == kTavoRepSat16 ? saturation
                                                              : intensity;
                    const uint16_t word = Word(unit);
                    std::memcpy(out + 2 * x, &word, 2);
                    break;
                }
            }
        }
    }
}

// Decodes colour as the board's decoder settings say, in place (float BGR in camera units).
void DecodeColour(const BoardRow& row, const Settings& settings, uint32_t snapMode, float maximum, cv::Mat& planes) {
    std::vector<cv::Mat> bgr;
    cv::split(planes, bgr);
    // The weights sum to 1, so a grey pixel has zero in both colour differences, u (blue minus
    // luma) and v (red minus luma). The steps below can then treat brightness and colour
    // separately.
    cv::Mat luma = 0.299 * bgr[2] + 0.587 * bgr[1] + 0.114 * bgr[0];
    cv::Mat u = bgr[0] - luma, v = bgr[2] - luma;
    const auto blur = [](cv::Mat& plane, cv::Size size) {
        cv::blur(plane, plane, size, cv::Point(-1, -1), cv::BORDER_REPLICATE);
    };
    if (row.colour) {
        const int bandwidth = static_cast<int>(Setting(settings, kTavoAttrLumaBandwidth));
        // Averages along the row only; a setting of 1 covers 3 pixels, 2 covers 5.
        if (bandwidth > 0) blur(luma, cv::Size(2 * bandwidth + 1, 1));
        if (Setting(settings, kTavoAttrPeaking) != 0) {
            // A copy, because blur works in place and the unblurred luma is still needed. Half the
            // difference from the 3-pixel mean is added back: a 90 between 0 and 90 has mean 60
            // and becomes 105.
            cv::Mat smooth = luma.clone();
            blur(smooth, cv::Size(3, 1));
            luma += 0.5 * (luma - smooth);
        }
        if (Setting(settings, kTavoAttrChromaBandwidth) != 0) {
            blur(u, cv::Size(5, 1));
            blur(v, cv::Size(5, 1));
        }
    }
    if (snapMode != 0 && Setting(settings, kTavoAttrSoftwareChromaFilter) != 0) {
        blur(u, cv::Size(3, 3));
        blur(v, cv::Size(3, 3));
    }
    double hue = Setting(settings, kTavoAttrHueOffset);
    if (row.colour) hue += Setting(settings, kTavoAttrChromaPhase);
    const double saturation = Setting(settings, kTavoAttrSaturation);
    // Hue turns the (u, v) pair by an angle and saturation stretches it, so saturation 0 leaves
    // only grey.
    const double c = std::cos(hue * CV_PI / 180) * saturation, s = std::sin(hue * CV_PI / 180) * saturation;
    // New matrices, because both results need the old u and the old v.
    cv::Mat u2 = c * u - s * v, v2 = s * u + c * v;
    // A setting of n gives a threshold of 2^n - 1, so 3 means 7 and 0 switches coring off. A pixel
    // turns grey only if both differences are within the threshold; one strong difference keeps
    // its colour.
    const double coring = row.colour ? (1 << static_cast<int>(Setting(settings, kTavoAttrRgbCoring))) - 1 : 0;
    if (coring > 0) {
        cv::Mat weak = (cv::abs(u2) <= coring) & (cv::abs(v2) <= coring);
        u2.setTo(0, weak);
        v2.setTo(0, weak);
    }
    const double contrast = Setting(settings, kTavoAttrContrast);
    // Brightness is set in steps of an 8-bit range and is scaled to the camera's units.
    const double brightness = Setting(settings, kTavoAttrBrightness) * maximum / 255;
    // Contrast pivots on the middle of the range: with maximum 255 and contrast 2, a luma of 100
    // becomes 72.5 while 127.5 stays. The colour differences are not touched.
    luma = (luma - maximum / 2) * contrast + maximum / 2 + brightness;
    static constexpr double kGains[] = {1.0, 1.33, 2.0};
    // The setting is an index into the three gains, so it must be 0, 1 or 2. It is read only in a
    // snap colour mode.
    const double gain = snapMode != 0 ? kGains[static_cast<int>(Setting(settings, kTavoAttrGain))] : 1.0;
    bgr[0] = (luma + u2) * gain;
    bgr[2] = (luma + v2) * gain;
    // Green follows from solving the luma equation for it. With neutral settings the three planes
    // come back as they went in, apart from float rounding.
    bgr[1] = (luma - (0.299 * v2 + 0.114 * u2) / 0.587) * gain;
    cv::merge(bgr, planes);
}

}  // namespace

// Runs the stages in signal order: picture, field and region, scaling, gain and offset, then
// colour decoding or the direct grey path, and last the tables and the representation. The region
// multiplied by the scales must fit the picture, in field mode with its rows doubled, because rows
// are copied without a check.
void WriteFrame(const FrameRequest& request) {
    const BoardRow& row = *request.row;
    const Settings& settings = *request.settings;
    const Session& session = *request.session;
    const uint32_t snapMode =
        row.snapColour != 0 ? static_cast<uint32_t>(Setting(settings, kTavoAttrSnapColorMode)) : 0;
    const bool colourCamera = row.colour || snapMode != 0;
    // Full scale of the camera units used from here on. Only a 10-bit monochrome camera has 1023,
    // and it keeps that range in a snap colour mode.
    const float maximum = row.bitsPerPixel == 10 && !row.colour ? 1023.0f : 255.0f;

    // The camera's picture, averaged over frames for snap colour.
    const int type = colourCamera ? CV_8UC3 : CV_8UC1;
    const int averaged = snapMode != 0 ? std::max(1, static_cast<int>(Setting(settings, kTavoAttrAverageCount))) : 1;
    cv::Mat picture(static_cast<int>(row.height), static_cast<int>(row.width), type);
    RenderPicture(row, request.beltSpeed, request.frame, picture);
    if (averaged > 1) {
        // Summed in float, since four frames of grey 120 already make 480. The frames are
        // consecutive, so moving parts smear: four frames at 4 pixels a frame spread an edge over
        // 12 pixels.
        cv::Mat sum, one(picture.size(), type);
        picture.convertTo(sum, CV_32FC3);
        for (int i = 1; i < averaged; ++i) {
            RenderPicture(row, request.beltSpeed, request.frame + static_cast<uint32_t>(i), one);
            cv::accumulate(one, sum);
        }
        sum.convertTo(picture, type, 1.0 / averaged);
    }

    // The rows and columns the region comes from, before scaling.
    const uint32_t hs = ScaleOf(settings, kTavoAttrHorizontalScale), vs = ScaleOf(settings, kTavoAttrVerticalScale);
    const bool field = Setting(settings, kTavoAttrFrameField) == double{kTavoFieldMode};
    uint32_t parity = 0;
    if (field) {
        const auto acquireField = static_cast<uint32_t>(Setting(settings, kTavoAttrAcquireField));
        const auto startField = static_cast<uint32_t>(Setting(settings, kTavoAttrStartField));
        // The value 2 takes the fields in turn by frame number: with start field 1, frame 6 takes
        // the odd rows and frame 7 the even ones. Other values name the parity directly.
        parity = acquireField == 2 ? (startField + request.frame) % 2 : acquireField;
    }
    const int width = static_cast<int>(session.roiWidth), height = static_cast<int>(session.roiHeight);
    const std::size_t pixelBytes = picture.elemSize();
    // Larger than the region by the scales: a region of 100 x 80 at scale 2 reads 200 x 160
    // pixels. The region's left and top are in scaled pixels too, so they are multiplied below.
    cv::Mat source(height * static_cast<int>(vs), width * static_cast<int>(hs), type);
    for (int r = 0; r < source.rows; ++r) {
        const int windowRow = static_cast<int>(session.roiTop * vs) + r;
        // A field holds every second picture row; row 10 of the odd field is picture row 21.
        const int pictureRow = field ? 2 * windowRow + static_cast<int>(parity) : windowRow;
        std::memcpy(source.ptr(r), picture.ptr(pictureRow) + pixelBytes * session.roiLeft * hs,
                    pixelBytes * std::size_t(source.cols));
    }

    // Digitising: the shutter, reference levels and set-up of analogue boards.
    double gain = session.shutter == "1/250" ? 0.5 : session.shutter == "1/1000" ? 0.25 : 1.0;
    double offset = 0;
    if (row.analogue) {
        const double black = Setting(settings, snapMode != 0 ? kTavoAttrSnapBlackReference : kTavoAttrBlackReference);
        const double white = Setting(settings, snapMode != 0 ? kTavoAttrSnapWhiteReference : kTavoAttrWhiteReference);
        // The lower limit keeps equal or reversed references from dividing by zero or inverting
        // the picture.
        const double span = std::max(white - black, 1e-6);
        gain *= kFullScaleVolts / span;
        // Puts the black reference at 0 and the white one at the maximum. With references 0.07 and
        // 0.7 and maximum 255, the gain is 1.11 and the offset -28.3, so 25.5 becomes 0 and 255
        // stays 255.
        offset = -black / span * maximum;
        if (Setting(settings, kTavoAttrNtscSetupEnable) != 0) {
            const double setup = Setting(settings, kTavoAttrNtscSetupValue) / 100;
            gain /= 1 - setup;
            // The set-up level becomes the new black while full white stays in place, so the
            // offset is both shifted and stretched.
            offset = (offset - setup * maximum) / (1 - setup);
        }
    }
    // If nothing would change the 8-bit values, a monochrome frame skips the float work and
    // reaches WriteMono as bytes, where the quick loop can take it.
    const bool plain = gain == 1 && offset == 0 && hs == 1 && vs == 1 && maximum == 255.0f;
    if (!colourCamera && plain) {
        WriteMono(request, source, maximum);
        return;
    }
    cv::Mat planes;
    // Brings the 8-bit picture to camera units; with maximum 1023 a grey of 120 becomes about 481.
    source.convertTo(planes, colourCamera ? CV_32FC3 : CV_32FC1, maximum / 255.0);
    // Area interpolation averages each block of hs x vs source pixels into one, which brings the
    // picture down to the region's size.
    if (hs > 1 || vs > 1) cv::resize(planes, planes, cv::Size(width, height), 0, 0, cv::INTER_AREA);
    if (gain != 1 || offset != 0) planes.convertTo(planes, planes.type(), gain, offset);
    if (!colourCamera) {
        cv::Mat values;
        planes.convertTo(values, CV_16U);  // rounded, and saturated at 0
        WriteMono(request, values, maximum);
        return;
    }
    DecodeColour(row, settings, snapMode, maximum, planes);
    WriteColour(request, planes, maximum);
}

}  // namespace tv
