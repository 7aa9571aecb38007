// Display windows: a window that shows a copy of an image through a palette and a display mapping, the
// contours over it, and lets the user zoom, pan and draw or edit contours with a tool. The window's
// state lives in a window property and is freed at WM_NCDESTROY; the window reports to itself with sent
// messages, which its owner receives by subclassing it (functions.h lists them).
#include <windows.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "text/utf8_text.h"
#include "hvvision/hvvision.h"
#include "libraries/hvvision/core/library.h"
#include "libraries/hvvision/drawing/overlay.h"
#include "libraries/hvvision/image/image.h"
#include "libraries/hvvision/region/contour.h"

namespace {

// Runs an image viewer as a Win32 window. TakeImage copies the caller's image, RebuildPixels turns
// the copy into 32-bit colours, and PaintInto samples those at the current zoom and origin, with
// the contours on top. DisplayProc turns mouse and key messages into a drag, whose steps move the
// origin, the shape being drawn or a stored contour and then tell the owner. The exported
// functions find the same DisplayState through WithWindow or, given a contour id, through
// g_contourOwners; they change it first and invalidate afterwards. The state has to be attached to
// the window before a message or a call can use it.
constexpr const char* kClassName = "RkTavoDisplayWindow";
constexpr const char* kStateProperty = "RkTavoDisplayState";
// Zoom is screen pixels per image pixel. The lower bound above zero matters because the geometry
// divides by the zoom. Both bounds are powers of two, so doubling from 1 reaches the upper one
// exactly after six steps.
constexpr float kMinZoom = 1.0f / 64, kMaxZoom = 64.0f;
// Several of these messages carry pointers to local variables of the sending function. They must
// be sent, not posted, and a receiver that wants the values later has to copy them before it
// returns.
constexpr UINT kZoomed = WM_USER + 4, kPanned = WM_USER + 5, kEditBegins = WM_USER + 8, kAdded = WM_USER + 9,
               kRemoved = WM_USER + 10, kChanged = WM_USER + 11, kEditEnds = WM_USER + 12, kMouse = WM_USER + 13,
               kMapRect = WM_USER + 15, kAllRemoved = WM_USER + 16;
// The values are the tool numbers that callers pass to tavoPrivSetDisplayTool and
// tavoPrivSetToolMask, so their order cannot change. kToolCount stays last, as the range checks
// compare against it.
enum Tool : int32_t {
    kSelection = 0,
    kPoint,
    kLine,
    kRect,
    kOval,
    kPolygon,
    kFreeRegion,
    kAnnulus,
    kZoomTool,
    kPanTool,
    kBrokenLine,
    kFreeLine,
    kRotatedRect,
    kToolCount
};
// A style that is neither solid nor a valid hatch is painted in imageAreaColor, as
// FillBackground's last branch does.
enum FillStyle : int32_t { kFillSolid = 0, kFillHatch = 2, kFillDefault = 3 };

// A contour as the window keeps it. Ids start at 1, so that 0 can stand for no contour in the
// selection and in HitContour's result. The position in the window's list is the painting order:
// later ones lie on top.
struct DisplayContour {
    int32_t id;
    TavoContour contour;
    bool visible = true;
};

// The ways a mouse drag goes on.
enum class Drag { None, Pan, Draw, Clicks, Move, Reshape };

// A handle of the selected shape: a vertex or corner, or what turns or sizes it.
enum class HandleKind { Vertex, Corner, Rotate, OuterRadius, InnerRadius, StartAngle, EndAngle };
// HandlesOf computes these afresh for painting and for hit tests. The one kept during a drag
// serves through its kind and index alone; Reshape does not read x and y, which soon lag behind
// the shape.
struct Handle {
    HandleKind kind;
    int index;    // the vertex or corner
    double x, y;  // image coordinates
};

// The window owns this object, but g_contourOwners and the panel's user data hold plain pointers
// to it. It must therefore keep its address, and those pointers must be gone or out of use before
// it is deleted.
struct DisplayState {
    HWND window = nullptr;
    std::unique_ptr<TavoImage> copy;  // what is shown; the caller's image may go before we are told
    // Borrowed from the caller. TakeImage reads it when an image is set or refreshed, so it has to
    // be alive at those times; painting works from the copy. Null means that no image is shown.
    const TavoImage* source = nullptr;
    std::vector<uint32_t> pixels;  // the copy in display colours (0x00RRGGBB), width x height
    int32_t width = 0, height = 0;
    float zoom = 1;
    // The image coordinates at the client area's top left corner. A client position is (image -
    // origin) * zoom: with origin 10 and zoom 2, image x 15 appears at client x 10. Negative
    // values leave background to the left of or above the image.
    double originX = 0, originY = 0;
    bool zoomToFit = false, autoDelete = false, enabled = true, nonTearing = false;
    bool showToolInfo = false, showImageInfo = false, showScrollbars = false, contextTools = true, toolbar = false;
    int32_t tool = kSelection;
    // Indexed by mask bit; the value is the tool that the bit's button chooses, or -1 for no
    // button.
    std::array<int32_t, 31> toolMask{};
    // Negative means no limit. FinishShape applies it to shapes the user draws; contours added by
    // tavoPrivAddDisplayContour are not counted against it.
    int32_t maxContours = -1;
    int32_t paletteIndex = 0;
    // 256 entries of three bytes, in the order red, green, blue, looked up by grey level.
    std::array<uint8_t, 768> palette{};
    Priv_DisplayMapping mapping{};
    Priv_ViewerBackgroundOptions background{0, 0xFFFFFF, kFillDefault, 0};
    // These three are COLORREF values (0x00BBGGRR) and go to GDI as they are, while the colours in
    // background and defaultRegionColor are 0x00RRGGBB and pass through Swap first.
    COLORREF frameColor = 0, statusTextColor = 0, imageAreaColor = RGB(0x66, 0x66, 0x66);
    uint32_t defaultRegionColor = hv::kDefaultRegionColor;
    // Set by the owner. With a height of 0 PlacePanel keeps the panel hidden, even when there are
    // buttons or status text to show.
    int32_t toolsHeight = 0, toolsOffset = 0;
    std::vector<DisplayContour> contours;
    int32_t selected = 0;
    Drag drag = Drag::None;
    // True between the begin and end messages of an edit, so that nested or repeated calls do not
    // send a second one.
    bool editing = false;
    POINT dragStart{};  // client pixels
    double dragOriginX = 0, dragOriginY = 0;
    // For a shape being drawn this is the fixed first point. For a contour being moved it is the
    // last point already applied, and it advances with the mouse.
    TavoIntegerPoint anchor{};  // image pixels
    TavoIntegerPoint lastImagePoint{};
    TavoContour rubber;    // the shape being drawn
    Handle handle{};       // the one being dragged
    HWND panel = nullptr;  // the toolbar and status panel, a sibling below the window
};

// One counter serves the windows together, because calls such as tavoPrivSetDisplayContourColor
// name a contour by its id alone, without a window.
std::atomic<int32_t> g_nextId{1};
// Guards g_contourOwners. It is not recursive: code that runs while it is held must not call
// Register or Unregister.
std::mutex g_contoursLock;
// An entry has to leave together with its contour, since the pointer would otherwise outlive the
// window's state. DeleteSelected, RemoveAll, tavoPrivRemoveDisplayContour and WM_NCDESTROY see to
// that.
std::map<int32_t, DisplayState*> g_contourOwners;  // display contour id -> its window's state

// Gives null for a null handle, for a window that carries no such property and for a display
// window whose state has already been detached, so callers must test the result.
DisplayState* StateOf(HWND window) {
    return window ? static_cast<DisplayState*>(GetPropA(window, kStateProperty)) : nullptr;
}

// For exported calls: a handle without display state raises the invalid parameter error, which the
// surrounding hv::Guarded turns into the call's failure value.
DisplayState& WindowArgument(void* window) {
    DisplayState* state = StateOf(static_cast<HWND>(window));
    hv::Require(state != nullptr, kTavoErrorInvalidParameter);
    return *state;
}

// The result points into the contours vector, so adding or removing a contour makes it stale. Look
// the id up again after such a change.
DisplayContour* FindContour(DisplayState& state, int32_t id) {
    for (DisplayContour& c : state.contours)
        if (c.id == id) return &c;
    return nullptr;
}

// Exchanges the red and blue bytes, which converts 0x00RRGGBB to COLORREF and back: 0x112233
// becomes 0x332211, and a second call restores it. The top byte is dropped, so the 0x1000000
// marker for the owner's colour has to be tested before this is called.
uint32_t Swap(uint32_t color) { return ((color & 0xFF) << 16) | (color & 0xFF00) | ((color >> 16) & 0xFF); }

// ---- Turning the image into display colours --------------------------------------------------------------

// The low and high values that a grey image of more than 8 bits maps onto 0..255 (all policies but the
// shift, which ToGreyLevels applies itself).
void MappingRange(const DisplayState& s, const cv::Mat& grey, double* low, double* high) {
    double minimum = 0, maximum = 0;
    cv::minMaxLoc(grey, &minimum, &maximum);
    switch (s.mapping.policy) {
        case 2:
            *low = s.mapping.minimum, *high = s.mapping.maximum;
            return;
        case 3:
        case 4: {
            // Percentiles of the values, found on a sorted sample of the pixels.
            std::vector<float> values;
            // Thins a large image so that sorting stays quick. 1024 x 1024 pixels give a step of
            // 16 and 65536 samples; below 131072 pixels the step is 1 and no pixel is left out.
            const int step = std::max(1, static_cast<int>(grey.total() / 65536));
            // A view inside an image with a border is not contiguous: its rows are copied together first.
            cv::Mat flat;
            (grey.isContinuous() ? grey : grey.clone()).reshape(1, 1).convertTo(flat, CV_32F);
            for (int i = 0; i < flat.cols; i += step) values.push_back(flat.at<float>(0, i));
            std::sort(values.begin(), values.end());
            // Policy 3 has fixed limits of 5 and 95 percent. Policy 4 reads the mapping's minimum
            // and maximum as percentages, where policy 2 reads them as pixel values.
            const double from = s.mapping.policy == 3 ? 5 : s.mapping.minimum;
            const double to = s.mapping.policy == 3 ? 95 : s.mapping.maximum;
            auto at = [&](double percent) {
                // The percentage picks an index in the sorted sample, rounded down: of 1000
                // values, 5 percent is index 49 and 95 percent is index 949. The size must not be
                // zero here, because size() - 1 would wrap around; the callers below test for that
                // first.
                const size_t i = std::min(values.size() - 1, static_cast<size_t>(percent / 100 * (values.size() - 1)));
                return static_cast<double>(values[i]);
            };
            *low = values.empty() ? 0 : at(from);
            *high = values.empty() ? 0 : at(to);
            return;
        }
        // The remaining policies stretch the image's own smallest and largest values over the
        // display range.
        default:
            *low = minimum, *high = maximum;
    }
}

// Gives one 8-bit level per pixel, which fromLevels in RebuildPixels then looks up in the palette.
// Policy 1 scales by a power of two; the others map a range linearly. Both saturate what falls
// outside 0..255.
void ToGreyLevels(const DisplayState& s, const cv::Mat& grey, cv::Mat& levels) {
    if (s.mapping.policy == 1) {
        // Shifted right: the value's bits above the shift count, saturated to 0..255.
        cv::Mat shifted;
        // The factor is 2 to the power of -shiftCount. With a count of 2 the value 1000 gives 250;
        // with a count of 1 it gives 500, which the last conversion saturates to 255.
        grey.convertTo(shifted, CV_64F, std::ldexp(1.0, -s.mapping.shiftCount));
        // Conversion to 8 bits rounds to nearest, while a shift drops the low bits. Without the
        // floor, 1003 shifted by 2 (250.75) would come out as 251 and not 250.
        shifted.forEach<double>([](double& v, const int*) { v = std::floor(v); });
        shifted.convertTo(levels, CV_8U);
        return;
    }
    double low = 0, high = 0;
    MappingRange(s, grey, &low, &high);
    // The low value goes to level 0 and the high one to 255. For 1000 to 3000 the factor is 0.1275
    // and the offset -127.5. When the range is empty, as in an image of one value, the factor 0
    // avoids a division by zero and gives level 0.
    const double scale = high > low ? 255.0 / (high - low) : 0;
    grey.convertTo(levels, CV_8U, scale, -low * scale);
}

// One colour channel of an HSL pixel. p and q are the channel's lowest and highest value, and t is
// the hue turned by a third of a circle for red and blue. The value climbs from p to q over the
// first sixth, holds to a half, and falls back by two thirds: p 0, q 1 and t 1/12 give 0.5, stored
// as 128. One wrap is enough, as the callers go at most a third outside 0..1.
uint8_t HueComponent(double p, double q, double t) {
    if (t < 0) t += 1;
    if (t > 1) t -= 1;
    double v = p;
    if (t < 1.0 / 6)
        v = p + (q - p) * 6 * t;
    else if (t < 0.5)
        v = q;
    else if (t < 2.0 / 3)
        v = p + (q - p) * (2.0 / 3 - t) * 6;
    return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255));
}

// Painting reads s.pixels and not the copy, so this has to run whenever the copy, the palette or
// the mapping changes. With no copy the size becomes 0 x 0, which PaintInto and Refit take as
// nothing to show.
void RebuildPixels(DisplayState& s) {
    s.pixels.clear();
    s.width = s.height = 0;
    if (!s.copy) return;
    const TavoImage& image = *s.copy;
    s.width = image.width, s.height = image.height;
    s.pixels.resize(static_cast<size_t>(s.width) * s.height);
    // The code below takes addresses of elements in s.pixels, which needs at least one pixel.
    if (s.pixels.empty()) return;
    const cv::Mat view = image.View();
    const uint8_t* table = s.palette.data();
    auto fromLevels = [&](const cv::Mat& levels) {
        for (int y = 0; y < s.height; ++y) {
            const uint8_t* row = levels.ptr<uint8_t>(y);
            uint32_t* out = &s.pixels[static_cast<size_t>(y) * s.width];
            for (int x = 0; x < s.width; ++x) {
                // Three bytes per level: level 10 uses the palette's bytes 30, 31 and 32.
                const uint8_t* c = table + 3 * row[x];
                out[x] = (uint32_t{c[0]} << 16) | (uint32_t{c[1]} << 8) | c[2];
            }
        }
    };
    switch (image.type) {
        case kTavoImageU8:
            fromLevels(view);
            break;
        case kTavoImageI16:
        case kTavoImageU16:
        case kTavoImageSGL: {
            cv::Mat levels;
            ToGreyLevels(s, view, levels);
            fromLevels(levels);
            break;
        }
        case kTavoImageComplex: {
            cv::Mat levels;
            // A complex image is first reduced to one real plane, and from there it follows the
            // path of the grey images, with mapping and palette.
            ToGreyLevels(s, hv::ReadComplexPlane(view, 2), levels);
            fromLevels(levels);
            break;
        }
        case kTavoImageRGB32:
            for (int y = 0; y < s.height; ++y) {
                const TavoRGBValue* row = view.ptr<TavoRGBValue>(y);
                uint32_t* out = &s.pixels[static_cast<size_t>(y) * s.width];
                for (int x = 0; x < s.width; ++x)
                    out[x] = (uint32_t{row[x].red} << 16) | (uint32_t{row[x].green} << 8) | row[x].blue;
            }
            break;
        case kTavoImageRGBU64:
            for (int y = 0; y < s.height; ++y) {
                const uint16_t* row = view.ptr<uint16_t>(y);
                uint32_t* out = &s.pixels[static_cast<size_t>(y) * s.width];
                for (int x = 0; x < s.width; ++x) {
                    const uint16_t* p = row + 4 * x;  // blue, green, red, alpha
                    // The screen has 8 bits per channel, so the high byte of each 16-bit value is
                    // kept: 0xABCD shows as 0xAB. No mapping or palette applies to colour images.
                    out[x] = (uint32_t{static_cast<uint8_t>(p[2] >> 8)} << 16) |
                             (uint32_t{static_cast<uint8_t>(p[1] >> 8)} << 8) | static_cast<uint8_t>(p[0] >> 8);
                }
            }
            break;
        case kTavoImageHSL32:
            for (int y = 0; y < s.height; ++y) {
                const uint8_t* row = view.ptr<uint8_t>(y);
                uint32_t* out = &s.pixels[static_cast<size_t>(y) * s.width];
                for (int x = 0; x < s.width; ++x) {
                    // Bytes: lightness, saturation, hue (as the library's HSL value lays them out).
                    const double l = row[4 * x] / 255.0, sat = row[4 * x + 1] / 255.0, h = row[4 * x + 2] / 256.0;
                    // q and p are the highest and lowest channel values for this lightness and
                    // saturation: lightness 0.5 at full saturation gives q 1 and p 0, and
                    // saturation 0 gives p equal to q, a grey. Hue is divided by 256 because it is
                    // a circle, so byte 255 stops one step short of hue 0.
                    const double q = l < 0.5 ? l * (1 + sat) : l + sat - l * sat, p = 2 * l - q;
                    out[x] = (uint32_t{HueComponent(p, q, h + 1.0 / 3)} << 16) |
                             (uint32_t{HueComponent(p, q, h)} << 8) | HueComponent(p, q, h - 1.0 / 3);
                }
            }
            break;
        default:
            // An image type without a conversion shows as black, with the pixel buffer still at
            // full size for PaintInto to index.
            std::fill(s.pixels.begin(), s.pixels.end(), 0u);
    }
}

// Brings the copy in line with s.source and then rebuilds the colours. An existing copy object is
// reused. This neither refits the zoom nor repaints; callers do both afterwards, in that order,
// because the size may have changed.
void TakeImage(DisplayState& s) {
    if (!s.source) {
        s.copy.reset();
    } else {
        if (!s.copy) s.copy = std::make_unique<TavoImage>();
        hv::CopyImage(*s.copy, *s.source);
    }
    RebuildPixels(s);
}

// ---- Geometry ----------------------------------------------------------------------------------------------

RECT ImageArea(const DisplayState& s) {
    RECT client;
    GetClientRect(s.window, &client);
    return client;
}

// Does nothing unless zoomToFit is on and there is an image. When the zoom comes out unchanged the
// origin is still reset, but no message is sent. Callers invalidate the window themselves.
void Refit(DisplayState& s, bool notify) {
    if (!s.zoomToFit || s.width <= 0 || s.height <= 0) return;
    const RECT area = ImageArea(s);
    // The smaller ratio wins, so that both sides fit: a 1000 x 500 image in a 500 x 400 client
    // area gives 0.5 and 0.8, and the zoom becomes 0.5.
    const float fit = std::min(static_cast<float>(area.right) / s.width, static_cast<float>(area.bottom) / s.height);
    // A client area without extent, as a newly created window has, gives a fit of 0; zoom 1 is
    // used until a size arrives.
    const float zoom = std::clamp(fit > 0 ? fit : 1.0f, kMinZoom, kMaxZoom);
    s.originX = s.originY = 0;
    if (zoom == s.zoom) return;
    s.zoom = zoom;
    if (notify) {
        // The message carries the address of this local, so a receiver that writes through the
        // pointer does not change the window's zoom.
        float factor = zoom;
        SendMessageA(s.window, kZoomed, reinterpret_cast<WPARAM>(&factor), 0);
    }
}

// The image pixel that a client pixel shows: the one under its middle, as a paint samples it.
TavoIntegerPoint ToImage(const DisplayState& s, int x, int y) {
    // Floor, not a cast, keeps points left of or above the image outside it: -0.25 becomes -1,
    // where a cast would give pixel 0. At zoom 2 and origin 0, client x 3 is 1.75 and so pixel 1;
    // at zoom 0.5 it is pixel 7.
    return {static_cast<int32_t>(std::floor(s.originX + (x + 0.5) / s.zoom)),
            static_cast<int32_t>(std::floor(s.originY + (y + 0.5) / s.zoom))};
}

// Takes image coordinates where a whole number is a pixel's left or top edge; add 0.5 for a
// pixel's centre. With origin 4 and zoom 2, x 10 lands on client x 12.
POINT ToClient(const DisplayState& s, double x, double y) {
    return {static_cast<LONG>(std::lround((x - s.originX) * s.zoom)),
            static_cast<LONG>(std::lround((y - s.originY) * s.zoom))};
}

// ---- Handles of the selected shape ----------------------------------------------------------------------

constexpr double kPi = 3.14159265358979323846;
constexpr int kHandleReach = 4;       // screen pixels around a handle that take it
constexpr double kRotateOffset = 16;  // screen pixels from the rotated rectangle's top edge to its turning handle

// A point of a rotated rectangle's own frame (from its centre, y down) in image coordinates.
void TurnedPoint(const TavoContour& c, double x, double y, double* outX, double* outY) {
    // points[0], width and height describe the rectangle before it is turned, so the centre
    // follows from them without the angle. At 90 degrees a point 10 to the right of the centre
    // comes out 10 above it.
    const double radians = c.angle * kPi / 180, cx = c.points[0].x + c.width / 2.0, cy = c.points[0].y + c.height / 2.0;
    // Counter-clockwise on screen: y grows downwards.
    *outX = cx + x * std::cos(radians) + y * std::sin(radians);
    *outY = cy - x * std::sin(radians) + y * std::cos(radians);
}

// Gives handle positions in image coordinates for painting and for hit tests. The order matters,
// since a press takes the first handle in reach. The zoom is needed just for the rotated
// rectangle's turning handle.
std::vector<Handle> HandlesOf(const TavoContour& c, float zoom) {
    std::vector<Handle> handles;
    if (c.points.empty()) return handles;
    switch (c.kind) {
        case kTavoContourRect:
        case kTavoContourOval: {
            if (c.points.size() < 2) break;
            const double x0 = c.points[0].x, y0 = c.points[0].y, x1 = c.points[1].x, y1 = c.points[1].y;
            // Corners run clockwise from the top left: 0 and 3 lie on the left side, 0 and 1 on
            // the top. Reshape relies on this numbering to decide which sides a corner moves.
            const double corners[4][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
            for (int i = 0; i < 4; ++i) handles.push_back({HandleKind::Corner, i, corners[i][0], corners[i][1]});
            break;
        }
        case kTavoContourRotatedRect: {
            const double dx[4] = {-1, 1, 1, -1}, dy[4] = {-1, -1, 1, 1};
            for (int i = 0; i < 4; ++i) {
                double x, y;
                TurnedPoint(c, dx[i] * c.width / 2.0, dy[i] * c.height / 2.0, &x, &y);
                handles.push_back({HandleKind::Corner, i, x, y});
            }
            double x, y;
            // Dividing by the zoom keeps the distance constant on screen: at zoom 4 the handle
            // stands 4 image pixels above the top edge, which is 16 screen pixels.
            TurnedPoint(c, 0, -c.height / 2.0 - kRotateOffset / zoom, &x, &y);
            handles.push_back({HandleKind::Rotate, 0, x, y});
            break;
        }
        case kTavoContourAnnulus: {
            const double cx = c.points[0].x + 0.5, cy = c.points[0].y + 0.5;
            auto at = [&](HandleKind kind, double radius, double degrees) {
                const double radians = degrees * kPi / 180;
                handles.push_back({kind, 0, cx + radius * std::cos(radians), cy - radius * std::sin(radians)});
            };
            // The radius handles sit at the middle of the arc and the angle handles halfway
            // between the two circles, which keeps the pairs apart. On a full ring, 0 to 360, the
            // two angle handles coincide at 0 degrees, and a press there takes the start angle
            // because it comes first.
            const double middle = (c.startAngle + c.endAngle) / 2, ring = (c.innerRadius + c.outerRadius) / 2.0;
            at(HandleKind::OuterRadius, c.outerRadius, middle);
            at(HandleKind::InnerRadius, c.innerRadius, middle);
            at(HandleKind::StartAngle, ring, c.startAngle);
            at(HandleKind::EndAngle, ring, c.endAngle);
            break;
        }
        default:
            for (size_t i = 0; i < c.points.size(); ++i)
                handles.push_back({HandleKind::Vertex, static_cast<int>(i), c.points[i].x + 0.5, c.points[i].y + 0.5});
    }
    return handles;
}

// The angle in degrees, counter-clockwise on screen, of a point seen from a centre.
double AngleOf(double cx, double cy, double x, double y) {
    // The y difference is reversed because image rows grow downwards. A point straight above the
    // centre gives 90; one straight below gives -90, returned as 270, so results start at 0 and
    // stay within a full turn.
    const double degrees = std::atan2(cy - y, x - cx) * 180 / kPi;
    return degrees < 0 ? degrees + 360 : degrees;
}

// Moves a handle to an image point (x, y); the shape keeps its kind.
void Reshape(TavoContour& c, const Handle& h, double x, double y) {
    const auto whole = [](double v) { return static_cast<int32_t>(std::lround(v)); };
    switch (h.kind) {
        case HandleKind::Vertex:
            // A vertex names a pixel, so the point is floored to the pixel that contains it: 10.7
            // goes to 10, and HandlesOf shows the handle at that pixel's centre, 10.5.
            c.points[h.index] = {static_cast<int32_t>(std::floor(x)), static_cast<int32_t>(std::floor(y))};
            break;
        case HandleKind::Corner:
            if (c.kind == kTavoContourRotatedRect) {
                // Sized about its centre: the dragged corner goes to the point.
                const double radians = c.angle * kPi / 180, cx = c.points[0].x + c.width / 2.0,
                             cy = c.points[0].y + c.height / 2.0;
                // Turns the point back into the rectangle's own frame, the reverse of TurnedPoint.
                // If one of the two changes its sign convention, the dragged corner no longer
                // follows the mouse.
                const double lx = (x - cx) * std::cos(radians) - (y - cy) * std::sin(radians);
                const double ly = (x - cx) * std::sin(radians) + (y - cy) * std::cos(radians);
                // The corner is half a width from the centre, hence the doubling: 15 to either
                // side gives a width of 30. A point on an axis through the centre still leaves one
                // pixel.
                c.width = std::max(1, whole(2 * std::abs(lx)));
                c.height = std::max(1, whole(2 * std::abs(ly)));
                // The unturned top left corner is derived again from the old centre, so the
                // rectangle grows to both sides and its centre stays put to within rounding.
                c.points[0] = {whole(cx - c.width / 2.0), whole(cy - c.height / 2.0)};
            } else {
                // Rectangles and ovals store sides, not pixels. A corner dragged across the
                // opposite side has the coordinates exchanged, so that the first point remains the
                // top left one, and the far side is kept at least one pixel beyond the near one.
                int32_t x0 = c.points[0].x, y0 = c.points[0].y, x1 = c.points[1].x, y1 = c.points[1].y;
                (h.index == 0 || h.index == 3 ? x0 : x1) = whole(x);
                (h.index == 0 || h.index == 1 ? y0 : y1) = whole(y);
                if (x1 < x0) std::swap(x0, x1);
                if (y1 < y0) std::swap(y0, y1);
                c.points = {{x0, y0}, {std::max(x1, x0 + 1), std::max(y1, y0 + 1)}};
            }
            break;
        case HandleKind::Rotate: {
            // For a mouse straight left of the centre AngleOf gives 180, and the angle becomes 180
            // - 90 = 90, a quarter turn counter-clockwise. Adding 360 before the remainder keeps
            // the result from going negative.
            const double cx = c.points[0].x + c.width / 2.0, cy = c.points[0].y + c.height / 2.0;
            // The handle stands above the centre when the rectangle is not turned.
            c.angle = std::fmod(AngleOf(cx, cy, x, y) - 90 + 360, 360);
            break;
        }
        case HandleKind::OuterRadius:
        case HandleKind::InnerRadius: {
            // Measured from the centre of the middle pixel, as HandlesOf places the handles. The
            // limits below keep the outer radius above the inner one, so the two circles cannot
            // cross: with an outer radius of 20, the inner one stops at 19.
            const int32_t radius = whole(std::hypot(x - (c.points[0].x + 0.5), y - (c.points[0].y + 0.5)));
            if (h.kind == HandleKind::OuterRadius)
                c.outerRadius = std::max(radius, c.innerRadius + 1);
            else
                c.innerRadius = std::clamp(radius, 0, std::max(0, c.outerRadius - 1));
            break;
        }
        case HandleKind::StartAngle:
        case HandleKind::EndAngle: {
            // The end angle is kept above the start angle by adding a turn: with the start at 300,
            // dragging the end to 20 stores 380, an arc of 80 degrees through 0.
            const double degrees = AngleOf(c.points[0].x + 0.5, c.points[0].y + 0.5, x, y);
            if (h.kind == HandleKind::StartAngle)
                c.startAngle = degrees;
            else
                c.endAngle = degrees <= c.startAngle ? degrees + 360 : degrees;
            break;
        }
    }
}

// Compares geometry alone, not kind or colour. OnMouseMove uses it to leave out the change message
// when rounding has left the shape as it was.
bool SameShape(const TavoContour& a, const TavoContour& b) {
    return a.points.size() == b.points.size() &&
           std::equal(a.points.begin(), a.points.end(), b.points.begin(),
                      [](TavoIntegerPoint p, TavoIntegerPoint q) { return p.x == q.x && p.y == q.y; }) &&
           a.width == b.width && a.height == b.height && a.angle == b.angle && a.innerRadius == b.innerRadius &&
           a.outerRadius == b.outerRadius && a.startAngle == b.startAngle && a.endAngle == b.endAngle;
}

// Limits the origin to one image size either way: a 640 pixel wide image allows -640 to 640. This
// neither repaints nor sends a message; PanTo, ZoomAbout and the exported calls take care of what
// they need.
void SetOriginChecked(DisplayState& s, double x, double y) {
    // The origin is a whole image pixel, the one its owner is told of, so that what the window shows is
    // what the owner's origin says; it stays where some of the image is still on screen.
    s.originX = std::clamp(std::round(x), -1.0 * std::max(1, s.width), static_cast<double>(std::max(1, s.width)));
    s.originY = std::clamp(std::round(y), -1.0 * std::max(1, s.height), static_cast<double>(std::max(1, s.height)));
}

void UpdateScrollbars(DisplayState& s);

// Marks the window and its panel for repainting, which happens later at WM_PAINT. The FALSE leaves
// out erasing, since painting covers the whole area. The scroll bars are updated at once, and that
// can send window messages before this returns.
void Invalidate(DisplayState& s) {
    InvalidateRect(s.window, nullptr, FALSE);
    if (s.panel) InvalidateRect(s.panel, nullptr, FALSE);
    UpdateScrollbars(s);
}

// Moves the origin as the user or a program pans; the owner hears of a move by whole pixels, with the
// new origin and the step.
void PanTo(DisplayState& s, double x, double y) {
    const int32_t before[2] = {static_cast<int32_t>(std::floor(s.originX)),
                               static_cast<int32_t>(std::floor(s.originY))};
    SetOriginChecked(s, x, y);
    int32_t origin[2] = {static_cast<int32_t>(std::floor(s.originX)), static_cast<int32_t>(std::floor(s.originY))};
    // The step is measured after rounding and clamping: a request for 10.4 from origin 8 gives
    // origin 10 and step 2. At the limit the step is 0, and the owner hears nothing.
    int32_t delta[2] = {origin[0] - before[0], origin[1] - before[1]};
    Invalidate(s);
    if (delta[0] || delta[1])
        SendMessageA(s.window, kPanned, reinterpret_cast<WPARAM>(origin), reinterpret_cast<LPARAM>(delta));
}

// ---- Scroll bars -----------------------------------------------------------------------------------------

// The bars show the image's extent at the zoom and the visible part of it; dragging them pans.
void UpdateScrollbars(DisplayState& s) {
    const LONG_PTR style = GetWindowLongPtrA(s.window, GWL_STYLE);
    const LONG_PTR wanted = s.showScrollbars ? (style | WS_HSCROLL | WS_VSCROLL) : (style & ~(WS_HSCROLL | WS_VSCROLL));
    if (wanted != style) {
        // The style is stored before the frame is recalculated. SetWindowPos can send WM_SIZE,
        // which leads back here through Invalidate; that inner call then finds the style as wanted
        // and does not repeat the change.
        SetWindowLongPtrA(s.window, GWL_STYLE, wanted);
        SetWindowPos(s.window, nullptr, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    }
    if (!s.showScrollbars) return;
    RECT client;
    GetClientRect(s.window, &client);
    const double origin[2] = {s.originX, s.originY};
    const int extent[2] = {s.width, s.height};
    const LONG visible[2] = {client.right, client.bottom};
    // SB_HORZ is 0 and SB_VERT is 1, so the bar number also indexes the three arrays above.
    for (int bar : {SB_HORZ, SB_VERT}) {
        SCROLLINFO info{};
        info.cbSize = sizeof info;
        // SIF_DISABLENOSCROLL greys out a bar that has nothing to scroll. Without it Windows would
        // hide the bar, and the client area would change size with the zoom.
        info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL;
        const int image = static_cast<int>(std::ceil(std::max(0, extent[bar]) * s.zoom));
        const int position = static_cast<int>(std::lround(origin[bar] * s.zoom));
        // The range is widened to hold the current view, because the origin may lie outside the
        // image. The position -50 makes the minimum -50. An image of 1000 screen pixels seen from
        // 600 through a window of 500 gets the maximum 1099, since both ends are inclusive.
        info.nMin = std::min(0, position);
        info.nMax = std::max(image, position + static_cast<int>(visible[bar])) - 1;
        info.nPage = static_cast<UINT>(std::max<LONG>(0, visible[bar]));
        info.nPos = position;
        SetScrollInfo(s.window, bar, &info, TRUE);
    }
}

// ---- Painting --------------------------------------------------------------------------------------------

void FillBackground(const DisplayState& s, HDC dc, const RECT& area) {
    HBRUSH brush;
    const COLORREF fill = Swap(s.background.fillColor), back = Swap(s.background.backgroundColor);
    if (s.background.fillStyle == kFillSolid) {
        // The brush made here is handed straight to FillRect and not selected into the context, so
        // it can be deleted right after use.
        brush = CreateSolidBrush(fill);
    } else if (s.background.fillStyle == kFillHatch && s.background.hatchStyle >= 0 && s.background.hatchStyle <= 5) {
        // Hatch styles 0 to 5 are the ones GDI defines. The background colour shows between the
        // lines because the mode is set to OPAQUE.
        brush = CreateHatchBrush(s.background.hatchStyle, fill);
        SetBkColor(dc, back);
        SetBkMode(dc, OPAQUE);
    } else {
        brush = CreateSolidBrush(s.imageAreaColor);
    }
    FillRect(dc, &area, brush);
    DeleteObject(brush);
}

// A pen of one pixel and no brush in a context for a scope: outlines.
class OutlinePen {
  public:
    OutlinePen(HDC dc, int style, COLORREF color)
        : m_dc(dc),
          m_pen(CreatePen(style, 1, color)),
          m_oldPen(SelectObject(dc, m_pen)),
          m_oldBrush(SelectObject(dc, GetStockObject(NULL_BRUSH))) {}
    // The previous pen has to be back in the context before this one is deleted, because GDI does
    // not free a pen that is still selected.
    ~OutlinePen() {
        SelectObject(m_dc, m_oldBrush);
        SelectObject(m_dc, m_oldPen);
        DeleteObject(m_pen);
    }
    // A copy would restore the context and delete the pen a second time.
    OutlinePen(const OutlinePen&) = delete;
    OutlinePen& operator=(const OutlinePen&) = delete;

  private:
    HDC m_dc;
    // Declared before m_oldPen on purpose: members are initialised in this order, and m_oldPen's
    // initialiser selects this pen.
    HPEN m_pen;
    HGDIOBJ m_oldPen, m_oldBrush;
};

void DrawOneContour(const DisplayState& s, HDC dc, const TavoContour& c, COLORREF color, bool selected) {
    const OutlinePen pen(dc, selected ? PS_DOT : PS_SOLID, color);
    SetBkMode(dc, TRANSPARENT);
    std::vector<POINT> points;
    // A vertex is drawn on the screen pixel under its pixel's centre (rounding the centre would move it
    // a pixel right and down at odd scales, off the pixels the region covers).
    for (const TavoIntegerPoint& p : c.points)
        points.push_back({static_cast<LONG>(std::floor((p.x + 0.5 - s.originX) * s.zoom)),
                          static_cast<LONG>(std::floor((p.y + 0.5 - s.originY) * s.zoom))});
    switch (c.kind) {
        case kTavoContourPoint:
            if (!points.empty()) {
                MoveToEx(dc, points[0].x - 3, points[0].y, nullptr);
                // LineTo leaves out its end point, so -3 to +4 draws seven pixels, three to either
                // side of the centre. The vertical stroke works the same way.
                LineTo(dc, points[0].x + 4, points[0].y);
                MoveToEx(dc, points[0].x, points[0].y - 3, nullptr);
                LineTo(dc, points[0].x, points[0].y + 4);
            }
            break;
        case kTavoContourLine:
        case kTavoContourBrokenLine:
        case kTavoContourFreeLine:
            if (!points.empty()) Polyline(dc, points.data(), static_cast<int>(points.size()));
            break;
        case kTavoContourPolygon:
        case kTavoContourFreeRegion:
            if (!points.empty()) Polygon(dc, points.data(), static_cast<int>(points.size()));
            break;
        case kTavoContourRect:
        case kTavoContourOval:
            if (points.size() >= 2) {
                // These corners are sides of pixels, not centres, so they go through ToClient and
                // not through the list above. The far one lies past the last covered pixel, which
                // suits GDI: its shapes leave out the right and bottom edge. From 10 to 20 at zoom
                // 1 the outline covers 10 to 19.
                const POINT a = ToClient(s, c.points[0].x, c.points[0].y);
                const POINT b = ToClient(s, c.points[1].x, c.points[1].y);
                if (c.kind == kTavoContourRect)
                    Rectangle(dc, a.x, a.y, b.x, b.y);
                else
                    Ellipse(dc, a.x, a.y, b.x, b.y);
            }
            break;
        case kTavoContourAnnulus:
            if (!points.empty()) {
                for (int32_t r : {c.innerRadius, c.outerRadius}) {
                    // The radius is scaled to screen pixels. The + 1 in the call makes up for the
                    // excluded right and bottom edge, so the circle reaches equally far to both
                    // sides of the centre.
                    const int rr = static_cast<int>(std::lround(r * s.zoom));
                    Ellipse(dc, points[0].x - rr, points[0].y - rr, points[0].x + rr + 1, points[0].y + rr + 1);
                }
            }
            break;
        case kTavoContourRotatedRect:
            if (!c.points.empty()) {
                POINT corners[4];
                const double dx[4] = {-1, 1, 1, -1}, dy[4] = {-1, -1, 1, 1};
                for (int i = 0; i < 4; ++i) {
                    double x, y;
                    TurnedPoint(c, dx[i] * c.width / 2.0, dy[i] * c.height / 2.0, &x, &y);
                    corners[i] = ToClient(s, x, y);
                }
                Polygon(dc, corners, 4);
            }
            break;
        default:
            break;
    }
}

// Paints the whole client area of width x height into dc: background, image, overlay, contours.
void PaintInto(DisplayState& s, HDC dc, int width, int height) {
    if (width <= 0 || height <= 0) return;
    const RECT all{0, 0, width, height};
    FillBackground(s, dc, all);
    if (s.width > 0 && s.height > 0) {
        // The visible part of the image, sampled at the zoom into a bitmap of the client's size: the cost
        // follows the window, not the image.
        std::vector<uint32_t> view(static_cast<size_t>(width) * height);
        // The source column is worked out once per screen column and reused for the rows. The
        // formula is the one in ToImage, so the pixel reported under the mouse is the pixel seen
        // there.
        std::vector<int> columns(width);
        // Starting values that stand for an empty range: if no column falls on the image, lastX
        // stays -1 and the row loop below skips its work.
        int firstX = width, lastX = -1;
        for (int x = 0; x < width; ++x) {
            columns[x] = static_cast<int>(std::floor(s.originX + (x + 0.5) / s.zoom));
            if (columns[x] >= 0 && columns[x] < s.width) firstX = std::min(firstX, x), lastX = x;
        }
        int firstY = height, lastY = -1;
        for (int y = 0; y < height; ++y) {
            const int row = static_cast<int>(std::floor(s.originY + (y + 0.5) / s.zoom));
            if (row < 0 || row >= s.height || lastX < 0) continue;
            firstY = std::min(firstY, y), lastY = y;
            const uint32_t* in = &s.pixels[static_cast<size_t>(row) * s.width];
            uint32_t* out = &view[static_cast<size_t>(y) * width];
            for (int x = firstX; x <= lastX; ++x) out[x] = in[columns[x]];
        }
        // An overlay belongs to the image, so it is looked up just when some of the image is in
        // view.
        const auto* overlay = lastY >= 0 && s.copy
                                  ? static_cast<const hv::Overlay*>(s.copy->visionInfo.Find(kTavoVisionInfoOverlay))
                                  : nullptr;
        if (overlay) {
            // The matrix has no pixels of its own but wraps the view buffer, so the overlay is
            // painted over the sampled image. What it draws outside the image is not carried to
            // the screen, as only the image's rows and columns are copied below.
            cv::Mat canvas(height, width, CV_8UC4, view.data(), static_cast<std::size_t>(width) * 4);
            hv::PaintOverlay(*overlay, canvas, s.originX, s.originY, s.zoom);
        }
        if (lastY >= 0) {
            BITMAPINFO info{};
            info.bmiHeader.biSize = sizeof(info.bmiHeader);
            info.bmiHeader.biWidth = width;
            // A negative height tells GDI that the first row in memory is the top one, the order
            // in which view is filled.
            info.bmiHeader.biHeight = -height;
            info.bmiHeader.biPlanes = 1;
            info.bmiHeader.biBitCount = 32;
            info.bmiHeader.biCompression = BI_RGB;
            const int rows = lastY - firstY + 1, cols = lastX - firstX + 1;
            // Only the rows and columns that show the image, so that the background stays around it.
            for (int y = firstY; y <= lastY; ++y) {
                // Each call passes a single row as a one-line source: the pointer goes to the
                // start of row y, and firstX is the offset within it.
                SetDIBitsToDevice(dc, firstX, y, cols, 1, firstX, 0, 0, 1, &view[static_cast<size_t>(y) * width], &info,
                                  DIB_RGB_COLORS);
                (void)rows;
            }
        }
    }
    for (const DisplayContour& c : s.contours) {
        if (!c.visible) continue;
        // 0x1000000 lies just above the 24 colour bits, so it cannot collide with a real colour.
        // FinishShape stores it, and such contours follow later changes of the default colour.
        const uint32_t color = c.contour.color == 0x1000000u ? s.defaultRegionColor : c.contour.color;
        DrawOneContour(s, dc, c.contour, Swap(color), c.id == s.selected);
        // Handles appear on the selected contour while the selection tool is active, the one
        // situation in which OnButtonDown looks for them.
        if (c.id != s.selected || s.tool != kSelection) continue;
        for (const Handle& h : HandlesOf(c.contour, s.zoom)) {
            const POINT p = ToClient(s, h.x, h.y);
            // Five pixels wide, two to either side of the handle's position, because the right and
            // bottom edges are excluded.
            const RECT box{p.x - 2, p.y - 2, p.x + 3, p.y + 3};
            FillRect(dc, &box, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
            FrameRect(dc, &box, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        }
    }
    // The unfinished shape comes last and so lies over the stored contours, with the dotted
    // outline of a selected one.
    if (s.drag == Drag::Draw || s.drag == Drag::Clicks)
        DrawOneContour(s, dc, s.rubber, Swap(s.defaultRegionColor), true);
}

void Paint(DisplayState& s) {
    PAINTSTRUCT paint;
    // BeginPaint also marks the area as painted; without it and its EndPaint, Windows would go on
    // sending WM_PAINT.
    HDC dc = BeginPaint(s.window, &paint);
    RECT client;
    GetClientRect(s.window, &client);
    // Drawn offscreen and copied in one go: no flicker.
    HDC memory = CreateCompatibleDC(dc);
    // At least one pixel each way, since the window starts at 0 x 0 and can shrink to that again.
    HBITMAP bitmap = CreateCompatibleBitmap(dc, std::max<LONG>(1, client.right), std::max<LONG>(1, client.bottom));
    HGDIOBJ old = SelectObject(memory, bitmap);
    PaintInto(s, memory, client.right, client.bottom);
    BitBlt(dc, 0, 0, client.right, client.bottom, memory, 0, 0, SRCCOPY);
    // The bitmap has to leave the context before it is deleted.
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    EndPaint(s.window, &paint);
}

// ---- Contours and edits --------------------------------------------------------------------------------

void Register(DisplayState& s, int32_t id) {
    std::lock_guard lock(g_contoursLock);
    g_contourOwners[id] = &s;
}

void Unregister(int32_t id) {
    std::lock_guard lock(g_contoursLock);
    g_contourOwners.erase(id);
}

// Stores a copy of the contour under a new id and makes the id known to the calls that take one.
// It sends no message, so FinishShape reports the addition itself. Growing the vector can move the
// contours, which makes pointers from FindContour stale.
int32_t AddContour(DisplayState& s, const TavoContour& contour) {
    const int32_t id = g_nextId.fetch_add(1);
    s.contours.push_back({id, contour, true});
    Register(s, id);
    Invalidate(s);
    return id;
}

// The flag is set before the message goes out, so a receiver that calls back into the window does
// not trigger a second begin. An id of 0 announces a contour that does not exist yet.
void BeginEdit(DisplayState& s, int32_t id) {
    if (s.editing) return;
    s.editing = true;
    SendMessageA(s.window, kEditBegins, static_cast<WPARAM>(id), 0);
}

// Cleared before sending, for the same reason as in BeginEdit. Calling this with no edit open does
// nothing, which lets EndDrag call it whatever kind of drag it ends.
void EndEdit(DisplayState& s) {
    if (!s.editing) return;
    s.editing = false;
    SendMessageA(s.window, kEditEnds, 0, 0);
}

// The ids are taken out of the map while the list still holds them. The list and the selection are
// already empty when the message arrives, so an owner that queries the window sees the final
// state. notify is false when the caller itself asked for the removal.
void RemoveAll(DisplayState& s, bool notify) {
    for (const DisplayContour& c : s.contours) Unregister(c.id);
    s.contours.clear();
    s.selected = 0;
    if (notify) SendMessageA(s.window, kAllRemoved, 0, 0);
    Invalidate(s);
}

// A drawn shape becomes a display contour: begin, delete-all when asked, added, end.
void FinishShape(DisplayState& s) {
    // The shape is taken over and the drag reset before the first message, because the owner may
    // call back into the window while it handles one.
    TavoContour shape = s.rubber;
    s.drag = Drag::None;
    s.rubber = TavoContour{};
    Invalidate(s);
    // Also the guard against adding a shape twice: on a button release, the lost capture finishes
    // the shape first, and the second call then finds no points.
    if (shape.points.empty()) return;
    // With a limit of 3 and three contours present, the new shape is dropped without a message.
    // With autoDelete on, the limit does not apply, as the old contours make way for the new one.
    if (s.maxContours >= 0 && !s.autoDelete && static_cast<int32_t>(s.contours.size()) >= s.maxContours) return;
    shape.color = 0x1000000u;  // the owner's colour, until it says otherwise
    BeginEdit(s, 0);
    if (s.autoDelete) RemoveAll(s, true);
    const int32_t id = AddContour(s, shape);
    SendMessageA(s.window, kAdded, static_cast<WPARAM>(id), 0);
    EndEdit(s);
}

// What each drawing tool starts with: its contour kind and its first points (one point, the point
// twice as the first and the moving vertex, or a box of one pixel).
enum class FirstPoints { One, Twice, Box };
struct ToolStart {
    int32_t tool;
    int32_t kind;
    FirstPoints points;
};
// Has an entry for the drawing tools alone; selection, zoom and pan do not start a shape. A new
// drawing tool needs a row here and a case for its contour kind in DragShape.
constexpr ToolStart kToolStarts[] = {
    {kPoint, kTavoContourPoint, FirstPoints::One},       {kLine, kTavoContourLine, FirstPoints::Twice},
    {kRect, kTavoContourRect, FirstPoints::Box},         {kOval, kTavoContourOval, FirstPoints::Box},
    {kFreeLine, kTavoContourFreeLine, FirstPoints::One}, {kFreeRegion, kTavoContourFreeRegion, FirstPoints::One},
    {kPolygon, kTavoContourPolygon, FirstPoints::Twice}, {kBrokenLine, kTavoContourBrokenLine, FirstPoints::Twice},
    {kAnnulus, kTavoContourAnnulus, FirstPoints::One},   {kRotatedRect, kTavoContourRotatedRect, FirstPoints::One},
};

// Sets up the shape and the anchor but not the drag mode, which the caller chooses. A tool without
// an entry in kToolStarts leaves the shape without points, and FinishShape drops such a shape.
void StartShape(DisplayState& s, TavoIntegerPoint p) {
    s.rubber = TavoContour{};
    s.anchor = p;
    for (const ToolStart& start : kToolStarts) {
        if (start.tool != s.tool) continue;
        s.rubber.kind = start.kind;
        switch (start.points) {
            case FirstPoints::One:
                s.rubber.points = {p};
                break;
            case FirstPoints::Twice:
                s.rubber.points = {p, p};
                break;
            case FirstPoints::Box:
                s.rubber.points = {p, {p.x + 1, p.y + 1}};
                break;
        }
    }
}

// Works out the shape for the current mouse pixel. Most of the kinds are rebuilt from the anchor
// on every move, so going back shrinks them again; the freehand kinds collect points as they go.
// It relies on the points that StartShape put in.
void DragShape(DisplayState& s, TavoIntegerPoint p) {
    TavoContour& r = s.rubber;
    const TavoIntegerPoint a = s.anchor;
    switch (r.kind) {
        case kTavoContourPoint:
            r.points[0] = p;
            break;
        case kTavoContourLine:
            r.points[1] = p;
            break;
        // The anchor and the mouse may lie in either order: from (5, 5) to (2, 8) the shape runs
        // from (2, 5) to (6, 9), which covers columns 2 to 5 and rows 5 to 8.
        case kTavoContourRect:
        case kTavoContourOval:
            // The far corner lies one past the last pixel covered.
            r.points = {{std::min(a.x, p.x), std::min(a.y, p.y)}, {std::max(a.x, p.x) + 1, std::max(a.y, p.y) + 1}};
            break;
        case kTavoContourFreeLine:
        case kTavoContourFreeRegion:
            // Moves within one pixel add nothing, so that neighbouring points of a freehand line
            // differ.
            if (r.points.back().x != p.x || r.points.back().y != p.y) r.points.push_back(p);
            break;
        case kTavoContourPolygon:
        case kTavoContourBrokenLine:
            // The last vertex follows the mouse. A click in OnButtonDown appends a new one, which
            // fixes this one in place.
            r.points.back() = p;
            break;
        case kTavoContourAnnulus: {
            // The distance from the anchor is the outer radius, and half of it, rounded down, the
            // inner one: 3 across and 4 down give 5 and 2.
            const int32_t radius = static_cast<int32_t>(std::lround(std::hypot(p.x - a.x, p.y - a.y)));
            r.outerRadius = radius, r.innerRadius = radius / 2, r.startAngle = 0, r.endAngle = 360;
            break;
        }
        case kTavoContourRotatedRect:
            r.points = {{std::min(a.x, p.x), std::min(a.y, p.y)}};
            r.width = std::abs(p.x - a.x), r.height = std::abs(p.y - a.y), r.angle = 0;
            break;
        default:
            break;
    }
    Invalidate(s);
}

// The topmost visible contour whose bounds, widened by a few screen pixels, hold the point.
int32_t HitContour(const DisplayState& s, TavoIntegerPoint p) {
    // Three screen pixels in image pixels, rounded up and at least 1: 2 at zoom 2, 6 at zoom 0.5,
    // 1 at zoom 8. Thin shapes stay easy to hit when zoomed out.
    const int slack = std::max(1, static_cast<int>(std::ceil(3 / s.zoom)));
    // Backwards, because the last contour in the list is painted on top.
    for (auto it = s.contours.rbegin(); it != s.contours.rend(); ++it) {
        if (!it->visible) continue;
        cv::Rect box = hv::ContourBounds(it->contour);
        box.x -= slack, box.y -= slack, box.width += 2 * slack, box.height += 2 * slack;
        if (box.contains(cv::Point(p.x, p.y))) return it->id;
    }
    return 0;
}

// Shifting the points is enough: width, height, radii and angles are relative to the first point.
void MoveContour(TavoContour& c, int32_t dx, int32_t dy) {
    for (TavoIntegerPoint& p : c.points) p.x += dx, p.y += dy;
}

void EndDrag(DisplayState& s) {
    // Whatever ends a drag (release, lost capture, Esc, a new tool) ends its edit too.
    if (s.drag == Drag::Draw || s.drag == Drag::Clicks) s.rubber = TavoContour{};
    // Reset before the capture is released. ReleaseCapture sends WM_CAPTURECHANGED at once, and
    // with the drag still set that handler would add the abandoned shape or come back in here.
    s.drag = Drag::None;
    if (GetCapture() == s.window) ReleaseCapture();
    EndEdit(s);
    Invalidate(s);
}

HCURSOR CursorOf(const DisplayState& s) {
    switch (s.tool) {
        case kPanTool:
            return LoadCursor(nullptr, IDC_SIZEALL);
        case kZoomTool:
            return LoadCursor(nullptr, IDC_UPARROW);
        case kSelection:
            return LoadCursor(nullptr, IDC_ARROW);
        default:
            return LoadCursor(nullptr, IDC_CROSS);
    }
}

// Tells the owner about a mouse message, with the message number in wParam and a pointer to the
// keys and the image pixel in lParam. DisplayProc calls it before acting on the message, so the
// owner hears of a press before the edit it begins. It also feeds the pixel readout in the panel.
void ReportMouse(DisplayState& s, UINT message, WPARAM keys, LPARAM lParam) {
    // The casts to short keep the sign: while the mouse is captured it can be left of or above the
    // window, and -1 would otherwise read as 65535.
    const TavoIntegerPoint p = ToImage(s, static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
    s.lastImagePoint = p;
    if (s.panel) InvalidateRect(s.panel, nullptr, FALSE);
    int32_t data[3] = {static_cast<int32_t>(keys), p.x, p.y};
    SendMessageA(s.window, kMouse, message, reinterpret_cast<LPARAM>(data));
}

void ZoomAbout(DisplayState& s, int x, int y, float factor) {
    const float zoom = std::clamp(s.zoom * factor, kMinZoom, kMaxZoom);
    // At either limit nothing changes, so no message goes out and fit mode stays on.
    if (zoom == s.zoom) return;
    // The image point under the mouse is to stay there. At zoom 1, origin 0 and x 100 it is 100;
    // after doubling, the origin becomes 100 - 100 / 2 = 50, and client x 100 still shows 50 + 50
    // = 100. Rounding the origin can shift this by part of a pixel.
    const double imageX = s.originX + x / s.zoom, imageY = s.originY + y / s.zoom;
    s.zoom = zoom;
    // Otherwise the next Refit, for example after a resize, would undo the user's zoom.
    s.zoomToFit = false;
    const int32_t before[2] = {static_cast<int32_t>(std::floor(s.originX)),
                               static_cast<int32_t>(std::floor(s.originY))};
    SetOriginChecked(s, imageX - x / zoom, imageY - y / zoom);
    Invalidate(s);
    float sent = zoom;
    SendMessageA(s.window, kZoomed, reinterpret_cast<WPARAM>(&sent), 0);
    // Zooming about a point moves the origin: the owner hears of that as of a pan.
    int32_t origin[2] = {static_cast<int32_t>(std::floor(s.originX)), static_cast<int32_t>(std::floor(s.originY))};
    int32_t delta[2] = {origin[0] - before[0], origin[1] - before[1]};
    if (delta[0] || delta[1])
        SendMessageA(s.window, kPanned, reinterpret_cast<WPARAM>(origin), reinterpret_cast<LPARAM>(delta));
}

// Starts or continues a drag according to the tool. Capture is taken for drags that last while the
// button is down, so that the release arrives even outside the window.
void OnButtonDown(DisplayState& s, WPARAM keys, int x, int y, bool doubleClick) {
    if (!s.enabled) return;
    const TavoIntegerPoint p = ToImage(s, x, y);
    SetFocus(s.window);
    // Polygons and broken lines are drawn click by click. The first press of a double click
    // arrives as an ordinary press and has added its vertex already, so the second one just
    // finishes the shape.
    if (s.drag == Drag::Clicks) {
        if (doubleClick) {
            FinishShape(s);
            return;
        }
        s.rubber.points.push_back(p);
        Invalidate(s);
        return;
    }
    switch (s.tool) {
        case kZoomTool:
            ZoomAbout(s, x, y, (keys & MK_SHIFT) ? 0.5f : 2.0f);
            return;
        case kPanTool:
            s.drag = Drag::Pan;
            s.dragStart = {x, y};
            // The origin at the press is kept, as OnMouseMove works out the pan from there.
            s.dragOriginX = s.originX, s.dragOriginY = s.originY;
            SetCapture(s.window);
            return;
        case kSelection: {
            // A handle of the selected shape reshapes it.
            if (DisplayContour* c = FindContour(s, s.selected); c && c->visible) {
                // Handles are tried before contours: they can stick out of the shape's bounds, and
                // inside them a press would otherwise begin a move.
                for (const Handle& h : HandlesOf(c->contour, s.zoom)) {
                    const POINT at = ToClient(s, h.x, h.y);
                    if (std::abs(at.x - x) > kHandleReach || std::abs(at.y - y) > kHandleReach) continue;
                    s.drag = Drag::Reshape;
                    s.handle = h;
                    SetCapture(s.window);
                    BeginEdit(s, s.selected);
                    return;
                }
            }
            // A press on empty ground gives 0 and clears the selection.
            s.selected = HitContour(s, p);
            Invalidate(s);
            if (!s.selected) return;
            s.drag = Drag::Move;
            s.anchor = p;
            SetCapture(s.window);
            // The edit begins with the press, so a click without movement also sends a begin and
            // an end. EndDrag closes it.
            BeginEdit(s, s.selected);
            return;
        }
        case kPolygon:
        case kBrokenLine:
            // No capture here: the button is released between the clicks, and the drag has to
            // survive that.
            StartShape(s, p);
            s.drag = Drag::Clicks;
            Invalidate(s);
            return;
        default:
            if (s.tool <= 0 || s.tool >= kToolCount) return;
            StartShape(s, p);
            s.drag = Drag::Draw;
            SetCapture(s.window);
            Invalidate(s);
    }
}

void OnMouseMove(DisplayState& s, int x, int y) {
    const TavoIntegerPoint p = ToImage(s, x, y);
    switch (s.drag) {
        case Drag::Pan:
            // Worked out from the press and not from the previous move, so the rounding of the
            // origin to whole pixels does not add up. At zoom 2, moving 10 pixels to the right
            // takes 5 off the origin, and the image follows the mouse.
            PanTo(s, s.dragOriginX - (x - s.dragStart.x) / s.zoom, s.dragOriginY - (y - s.dragStart.y) / s.zoom);
            break;
        case Drag::Draw:
        case Drag::Clicks:
            DragShape(s, p);
            break;
        case Drag::Reshape:
            if (DisplayContour* c = FindContour(s, s.selected)) {
                const TavoContour before = c->contour;
                // The point is passed with its fraction, because the sides of rectangles are
                // rounded to the nearest pixel edge and radii and angles are measured from it; the
                // whole pixel in p would be too coarse.
                Reshape(c->contour, s.handle, s.originX + x / s.zoom, s.originY + y / s.zoom);
                if (!SameShape(before, c->contour)) {
                    Invalidate(s);
                    // The contour pointer is not used after this message: an owner that adds or
                    // removes contours in reply would make it stale.
                    SendMessageA(s.window, kChanged, static_cast<WPARAM>(c->id), 0);
                }
            }
            break;
        case Drag::Move:
            // Nothing happens until the mouse reaches another image pixel, so when zoomed in many
            // moves send no message. The contour shifts by the step since the last one, and the
            // anchor then moves up.
            if (DisplayContour* c = FindContour(s, s.selected); c && (p.x != s.anchor.x || p.y != s.anchor.y)) {
                MoveContour(c->contour, p.x - s.anchor.x, p.y - s.anchor.y);
                s.anchor = p;
                Invalidate(s);
                SendMessageA(s.window, kChanged, static_cast<WPARAM>(c->id), 0);
            }
            break;
        default:
            break;
    }
}

void OnButtonUp(DisplayState& s) {
    if (s.drag == Drag::Draw) {
        // Releasing the capture sends WM_CAPTURECHANGED, whose handler finishes the shape while
        // the drag is still Draw. The call below then finds nothing left to add; it does the work
        // itself if the window did not hold the capture.
        if (GetCapture() == s.window) ReleaseCapture();
        FinishShape(s);
    } else if (s.drag == Drag::Pan || s.drag == Drag::Move || s.drag == Drag::Reshape) {
        EndDrag(s);
    }
}

// ---- The toolbar and status panel ------------------------------------------------------------------------

// A sibling of the display window that lies below it and follows it: a row of tool buttons and a row
// of status text. A button tells no tool of its own: it sends the display window the tool's menu
// command, which the owner handles as a choice in its menu.
constexpr const char* kPanelClassName = "RkTavoDisplayPanel";
constexpr int kButtonSize = 22, kButtonStep = 24, kToolbarHeight = 26, kStatusHeight = 18, kStatusMinWidth = 160;

// The menu command of the tool of mask bit n: the owner's menu numbers its tools 32776 to 32786 for
// bits 0 to 10 and 32787 to 32789 for bits 17 to 19.
UINT ToolCommand(int bit) { return static_cast<UINT>(bit <= 10 ? 32776 + bit : 32770 + bit); }

// The bit decides which menu command a click sends, the tool decides the icon and whether the
// button looks pressed, and the rectangle is in the panel's client coordinates.
struct PanelButton {
    int bit;
    int32_t tool;
    RECT rect;
};

// Painting, hit testing and the width calculation share this list, which keeps the buttons seen
// and the buttons clicked the same.
std::vector<PanelButton> PanelButtons(const DisplayState& s) {
    std::vector<PanelButton> buttons;
    if (!s.toolbar) return buttons;
    int x = 2;
    for (int bit = 0; bit < 31; ++bit) {
        const int32_t tool = s.toolMask[bit];
        // Leaves out bits without a valid tool, and bits for which ToolCommand has no menu
        // command: 11 to 16 and those above 19.
        if (tool < 0 || tool >= kToolCount || (bit > 10 && (bit < 17 || bit > 19))) continue;
        // Buttons close up over missing bits: the first spans x 2 to 24 and the second 26 to 48,
        // whatever their bit numbers.
        buttons.push_back({bit, tool, {x, 2, x + kButtonSize, 2 + kButtonSize}});
        x += kButtonStep;
    }
    return buttons;
}

bool HasStatus(const DisplayState& s) { return s.showImageInfo || s.showToolInfo; }

// The rows add up: 26 for the buttons and 18 for the status text, so 44 with both and 0 with
// neither.
int PanelHeight(const DisplayState& s) { return (s.toolbar ? kToolbarHeight : 0) + (HasStatus(s) ? kStatusHeight : 0); }

// The wider of the two rows counts: three buttons need 4 + 3 * 24 = 76, but with a status row the
// result is 160.
int PanelMinWidth(const DisplayState& s) {
    const int buttons = static_cast<int>(PanelButtons(s).size());
    return std::max(s.toolbar ? 4 + buttons * kButtonStep : 0, HasStatus(s) ? kStatusMinWidth : 0);
}

void PlacePanel(DisplayState& s) {
    if (!s.panel) return;
    // The panel needs a row to show, room given by the owner and a visible display window; if one
    // of these is lacking it is hidden.
    const bool shown = PanelHeight(s) > 0 && s.toolsHeight > 0 && IsWindowVisible(s.window);
    if (!shown) {
        ShowWindow(s.panel, SW_HIDE);
        return;
    }
    RECT r;
    GetWindowRect(s.window, &r);
    // The panel is a child of the same parent, so its position has to be in the parent's client
    // coordinates, while GetWindowRect gives screen coordinates. The rectangle is converted as two
    // points.
    MapWindowPoints(nullptr, GetParent(s.window), reinterpret_cast<POINT*>(&r), 2);
    SetWindowPos(s.panel, nullptr, r.left, r.bottom + s.toolsOffset, r.right - r.left, s.toolsHeight,
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    InvalidateRect(s.panel, nullptr, FALSE);
}

// A tool's icon in a button: outlines on a 16 x 16 grid.
void DrawToolGlyph(HDC dc, int32_t tool, const RECT& r, COLORREF color) {
    // Centres the grid: in a button 22 pixels wide, 3 pixels remain on either side.
    const int x0 = r.left + (r.right - r.left - 16) / 2, y0 = r.top + (r.bottom - r.top - 16) / 2;
    auto at = [&](int x, int y) { return POINT{x0 + x, y0 + y}; };
    const OutlinePen pen(dc, PS_SOLID, color);
    auto line = [&](std::initializer_list<POINT> points) {
        std::vector<POINT> v;
        for (POINT p : points) v.push_back(at(p.x, p.y));
        Polyline(dc, v.data(), static_cast<int>(v.size()));
    };
    switch (tool) {
        case kSelection: {
            const POINT arrow[] = {at(4, 1), at(4, 14), at(7, 11), at(9, 15), at(11, 14), at(9, 10), at(13, 10)};
            HBRUSH fill = CreateSolidBrush(color);
            SelectObject(dc, fill);
            Polygon(dc, arrow, 7);
            // Puts the empty brush back so that the fill brush is no longer selected when it is
            // deleted; OutlinePen restores the original brush at the end.
            SelectObject(dc, GetStockObject(NULL_BRUSH));
            DeleteObject(fill);
            break;
        }
        case kPoint:
            line({{3, 8}, {14, 8}});
            line({{8, 3}, {8, 14}});
            break;
        case kLine:
            line({{2, 14}, {14, 2}});
            break;
        case kRect:
            Rectangle(dc, x0 + 2, y0 + 4, x0 + 15, y0 + 13);
            break;
        case kOval:
            Ellipse(dc, x0 + 1, y0 + 4, x0 + 16, y0 + 13);
            break;
        case kPolygon:
            line({{8, 1}, {15, 6}, {12, 14}, {4, 14}, {1, 6}, {8, 1}});
            break;
        case kFreeRegion:
            line({{3, 3}, {7, 1}, {12, 3}, {14, 8}, {11, 13}, {6, 14}, {2, 11}, {4, 7}, {3, 3}});
            break;
        case kAnnulus:
            Ellipse(dc, x0 + 1, y0 + 1, x0 + 16, y0 + 16);
            Ellipse(dc, x0 + 5, y0 + 5, x0 + 12, y0 + 12);
            break;
        case kZoomTool:
            Ellipse(dc, x0 + 1, y0 + 1, x0 + 11, y0 + 11);
            line({{9, 9}, {15, 15}});
            line({{10, 9}, {15, 14}});
            break;
        case kPanTool:
            line({{8, 1}, {8, 15}});
            line({{1, 8}, {15, 8}});
            line({{5, 4}, {8, 1}, {11, 4}});
            line({{5, 12}, {8, 15}, {11, 12}});
            line({{4, 5}, {1, 8}, {4, 11}});
            line({{12, 5}, {15, 8}, {12, 11}});
            break;
        case kBrokenLine:
            line({{1, 13}, {5, 4}, {10, 11}, {15, 2}});
            break;
        case kFreeLine: {
            // PolyBezier takes one start point and three more per curve, so the seven points make
            // two joined curves.
            const POINT curve[] = {at(1, 12), at(4, 0), at(8, 18), at(11, 6), at(13, 0), at(15, 4), at(15, 4)};
            PolyBezier(dc, curve, 7);
            break;
        }
        case kRotatedRect:
            line({{6, 1}, {15, 6}, {10, 15}, {1, 10}, {6, 1}});
            break;
        default:
            break;
    }
}

struct Name {
    int32_t value;
    const char* text;
};
constexpr Name kImageTypeNames[] = {
    {kTavoImageU8, "8-bit"},  {kTavoImageI16, "16-bit signed"}, {kTavoImageU16, "16-bit unsigned"},
    {kTavoImageSGL, "float"}, {kTavoImageComplex, "complex"},   {kTavoImageRGB32, "RGB"},
    {kTavoImageHSL32, "HSL"}, {kTavoImageRGBU64, "RGB 64-bit"},
};
constexpr Name kContourNames[] = {
    {kTavoContourPoint, "Point"},
    {kTavoContourLine, "Line"},
    {kTavoContourRect, "Rectangle"},
    {kTavoContourOval, "Oval"},
    {kTavoContourPolygon, "Polygon"},
    {kTavoContourFreeRegion, "Freehand region"},
    {kTavoContourAnnulus, "Annulus"},
    {kTavoContourBrokenLine, "Broken line"},
    {kTavoContourFreeLine, "Freehand line"},
    {kTavoContourRotatedRect, "Rotated rectangle"},
};

// Returns an empty string for an unknown value, such as the -1 that StatusText passes when there
// is no image, so the result can go straight into a %s.
template <size_t N>
const char* NameOf(const Name (&names)[N], int32_t value) {
    for (const Name& name : names)
        if (name.value == value) return name.text;
    return "";
}

// The value of the shown copy at an image pixel, as text; empty outside the image.
std::string PixelText(const DisplayState& s, TavoIntegerPoint p) {
    // The mouse can be beside the image, and the image may have been replaced by a smaller one
    // since the last move, so the point is checked here.
    if (!s.copy || p.x < 0 || p.y < 0 || p.x >= s.width || p.y >= s.height) return "";
    // Reads the copy, not s.pixels: the status line shows the stored value, before mapping and
    // palette have changed it.
    const cv::Mat view = s.copy->View();
    char text[96];
    switch (s.copy->type) {
        case kTavoImageU8:
        case kTavoImageI16:
        case kTavoImageU16:
        case kTavoImageSGL: {
            // One grey value: the 1x1 view's only element, as a double.
            cv::Mat value;
            view(cv::Rect(p.x, p.y, 1, 1)).convertTo(value, CV_64F);
            std::snprintf(text, sizeof text, "%g", value.at<double>(0, 0));
            break;
        }
        case kTavoImageComplex: {
            const cv::Vec2f c = view.at<cv::Vec2f>(p.y, p.x);
            // The + flag writes the sign of the imaginary part in both cases: 1.5 and 2 read "1.5
            // +2i".
            std::snprintf(text, sizeof text, "%g %+gi", c[0], c[1]);
            break;
        }
        case kTavoImageRGB32: {
            const TavoRGBValue c = view.at<TavoRGBValue>(p.y, p.x);
            std::snprintf(text, sizeof text, "%d, %d, %d", c.red, c.green, c.blue);
            break;
        }
        case kTavoImageHSL32: {
            const uint8_t* c = view.ptr<uint8_t>(p.y) + 4 * p.x;  // lightness, saturation, hue
            std::snprintf(text, sizeof text, "H %d S %d L %d", c[2], c[1], c[0]);
            break;
        }
        case kTavoImageRGBU64: {
            const uint16_t* c = view.ptr<uint16_t>(p.y) + 4 * p.x;  // blue, green, red, alpha
            // The full 16-bit values appear here, although the window shows just their high bytes.
            std::snprintf(text, sizeof text, "%d, %d, %d", c[2], c[1], c[0]);
            break;
        }
        default:
            return "";
    }
    return text;
}

std::string StatusText(const DisplayState& s) {
    std::string text;
    char part[160];
    if (s.showImageInfo) {
        const float zoom = s.zoom;
        // Enlargement and reduction read differently: zoom 4 gives "4:1" and zoom 0.25 gives
        // "1:4".
        if (zoom >= 1)
            std::snprintf(part, sizeof part, "%d x %d %s  %g:1  ", s.width, s.height,
                          NameOf(kImageTypeNames, s.copy ? s.copy->type : -1), zoom);
        else
            std::snprintf(part, sizeof part, "%d x %d %s  1:%g  ", s.width, s.height,
                          NameOf(kImageTypeNames, s.copy ? s.copy->type : -1), 1 / zoom);
        text += s.copy ? part : "No image  ";
        const std::string value = PixelText(s, s.lastImagePoint);
        if (!value.empty()) {
            std::snprintf(part, sizeof part, "(%d, %d) %s  ", s.lastImagePoint.x, s.lastImagePoint.y, value.c_str());
            text += part;
        }
    }
    if (s.showToolInfo) {
        const DisplayContour* selected = nullptr;
        // Searched here directly because FindContour needs a state that can be changed, and this
        // one is const.
        for (const DisplayContour& c : s.contours)
            if (c.id == s.selected) selected = &c;
        const bool drawing = s.drag == Drag::Draw || s.drag == Drag::Clicks;
        // A shape being drawn takes precedence over the selected contour.
        const TavoContour* shape = drawing ? &s.rubber : selected ? &selected->contour : nullptr;
        if (shape && !shape->points.empty()) {
            const cv::Rect box = hv::ContourBounds(*shape);
            if (shape->kind == kTavoContourAnnulus)
                std::snprintf(part, sizeof part, "%s at %d, %d radii %d, %d", NameOf(kContourNames, shape->kind),
                              shape->points[0].x, shape->points[0].y, shape->innerRadius, shape->outerRadius);
            else if (shape->kind == kTavoContourRotatedRect)
                std::snprintf(part, sizeof part, "%s %d, %d %d x %d at %g degrees", NameOf(kContourNames, shape->kind),
                              shape->points[0].x, shape->points[0].y, shape->width, shape->height, shape->angle);
            else
                std::snprintf(part, sizeof part, "%s %d, %d %d x %d", NameOf(kContourNames, shape->kind), box.x, box.y,
                              box.width, box.height);
            text += part;
        }
    }
    return text;
}

// The toolbar and the status line into a device context, over `client`.
void PaintPanelInto(DisplayState& s, HDC dc, const RECT& client) {
    HBRUSH face = CreateSolidBrush(s.frameColor);
    FillRect(dc, &client, face);
    DeleteObject(face);
    const COLORREF ink = s.statusTextColor;
    for (const PanelButton& b : PanelButtons(s)) {
        RECT r = b.rect;
        // The active tool's button looks pressed. That is why tavoPrivSetDisplayTool invalidates
        // the panel.
        DrawEdge(dc, &r, b.tool == s.tool ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
        DrawToolGlyph(dc, b.tool, r, ink);
    }
    if (HasStatus(s)) {
        // The status row moves up to the top when there is no toolbar.
        RECT line{4, s.toolbar ? kToolbarHeight : 0, client.right - 4,
                  (s.toolbar ? kToolbarHeight : 0) + kStatusHeight};
        HGDIOBJ oldFont = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, ink);
        const std::wstring text = library_text::Wide(StatusText(s));
        DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &line,
                  DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
        SelectObject(dc, oldFont);
    }
}

void PaintPanel(DisplayState& s, HWND panel) {
    PAINTSTRUCT paint;
    HDC target = BeginPaint(panel, &paint);
    RECT client;
    GetClientRect(panel, &client);
    HDC dc = CreateCompatibleDC(target);
    // Drawn offscreen first, as in Paint, with the same minimum size of one pixel.
    HBITMAP bitmap = CreateCompatibleBitmap(target, std::max<LONG>(1, client.right), std::max<LONG>(1, client.bottom));
    HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
    PaintPanelInto(s, dc, client);
    BitBlt(target, 0, 0, client.right, client.bottom, dc, 0, 0, SRCCOPY);
    SelectObject(dc, oldBitmap);
    DeleteObject(bitmap);
    DeleteDC(dc);
    EndPaint(panel, &paint);
}

LRESULT CALLBACK PanelProc(HWND panel, UINT message, WPARAM wParam, LPARAM lParam) {
    // The pointer is stored after the panel is created, so the messages sent during creation find
    // null and get the default handling.
    auto* state = reinterpret_cast<DisplayState*>(GetWindowLongPtrA(panel, GWLP_USERDATA));
    if (!state) return DefWindowProcA(panel, message, wParam, lParam);
    try {
        switch (message) {
            case WM_ERASEBKGND:
                // Reports the background as erased. PaintPanelInto fills the whole area, and
                // erasing first would flicker.
                return 1;
            case WM_PAINT:
                PaintPanel(*state, panel);
                return 0;
            case WM_MOUSEMOVE:
                SetCursor(LoadCursor(nullptr, IDC_ARROW));
                return 0;
            case WM_LBUTTONDOWN: {
                if (!state->enabled) return 0;
                const POINT p{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
                // PanelButtons returns a list of its own, so the loop is not disturbed if the
                // owner changes the tool mask while it handles the command.
                for (const PanelButton& b : PanelButtons(*state))
                    if (PtInRect(&b.rect, p))
                        SendMessageA(state->window, WM_COMMAND, MAKEWPARAM(ToolCommand(b.bit), BN_CLICKED),
                                     reinterpret_cast<LPARAM>(panel));
                return 0;
            }
            default:
                return DefWindowProcA(panel, message, wParam, lParam);
        }
    } catch (...) {
        // An exception must not leave a window procedure and pass into the system code that called
        // it, so it is recorded as the library's error and the message counts as handled.
        hv::SetErrorFromCurrentException();
        return 0;
    }
}

void DeleteSelected(DisplayState& s) {
    if (!s.selected) return;
    // Kept apart because s.selected is cleared before the removal message is sent. By then the
    // contour is gone from the list and the map.
    const int32_t id = s.selected;
    BeginEdit(s, id);
    s.contours.erase(std::remove_if(s.contours.begin(), s.contours.end(), [&](auto& c) { return c.id == id; }),
                     s.contours.end());
    Unregister(id);
    s.selected = 0;
    Invalidate(s);
    SendMessageA(s.window, kRemoved, static_cast<WPARAM>(id), 0);
    EndEdit(s);
}

// A scroll bar moved: the view pans, and the owner hears of it as of a pan by the mouse.
void OnScroll(DisplayState& s, int bar, WORD request) {
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_ALL;
    GetScrollInfo(s.window, bar, &info);
    // One step is 8 image pixels in screen pixels: 16 at zoom 2. At the smallest zoom that would
    // round to 0, so at least one pixel is moved.
    const int line = std::max(1, static_cast<int>(std::lround(8 * s.zoom)));
    int position = info.nPos;
    switch (request) {
        case SB_LINEUP:
            position -= line;
            break;
        case SB_LINEDOWN:
            position += line;
            break;
        case SB_PAGEUP:
            position -= static_cast<int>(info.nPage);
            break;
        case SB_PAGEDOWN:
            position += static_cast<int>(info.nPage);
            break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION:
            // nTrackPos holds the full 32-bit thumb position, while the one in the scroll message
            // is cut to 16 bits and would fail for large images at high zoom.
            position = info.nTrackPos;
            break;
        default:
            return;
    }
    // Bar positions are screen pixels and the origin is in image pixels, hence the division. The
    // other axis keeps its origin. The bar itself moves when PanTo invalidates the window and the
    // scroll bars are set again.
    if (bar == SB_HORZ)
        PanTo(s, position / s.zoom, s.originY);
    else
        PanTo(s, s.originX, position / s.zoom);
}

LRESULT CALLBACK DisplayProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    DisplayState* state = StateOf(window);
    // Messages that arrive before the state is attached or after it is detached get the default
    // handling.
    if (!state) return DefWindowProcA(window, message, wParam, lParam);
    DisplayState& s = *state;
    try {
        switch (message) {
            case WM_NCDESTROY: {
                // The property goes first, so that a later message finds no state. The ids are
                // then withdrawn while the list still exists. s must not be touched after the
                // delete.
                RemovePropA(window, kStateProperty);
                for (const DisplayContour& c : s.contours) Unregister(c.id);
                delete state;
                return DefWindowProcA(window, message, wParam, lParam);
            }
            case WM_DESTROY:
                // The panel holds a pointer to this state, so it is destroyed here, before
                // WM_NCDESTROY deletes the state. The member is cleared first, so code that runs
                // meanwhile sees no panel.
                if (s.panel) DestroyWindow(std::exchange(s.panel, nullptr));
                return DefWindowProcA(window, message, wParam, lParam);
            case WM_WINDOWPOSCHANGED:
            case WM_SHOWWINDOW: {
                // The default handling comes first because it sends WM_SIZE for a changed size;
                // the panel is then placed against the finished window.
                const LRESULT result = DefWindowProcA(window, message, wParam, lParam);
                PlacePanel(s);
                return result;
            }
            case WM_HSCROLL:
            case WM_VSCROLL:
                OnScroll(s, message == WM_HSCROLL ? SB_HORZ : SB_VERT, LOWORD(wParam));
                return 0;
            case WM_ERASEBKGND:
                return 1;
            case WM_PAINT:
                Paint(s);
                return 0;
            case WM_SIZE:
                // The zoom has to be fitted to the new client size before the repaint and the
                // scroll bars use it.
                Refit(s, true);
                Invalidate(s);
                return 0;
            case WM_MOUSEMOVE:
                SetCursor(CursorOf(s));  // WM_SETCURSOR does not reach a subclassed display window
                ReportMouse(s, message, wParam, lParam);
                OnMouseMove(s, static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
                return 0;
            case WM_LBUTTONDOWN:
            case WM_LBUTTONDBLCLK:
                ReportMouse(s, message, wParam, lParam);
                OnButtonDown(s, wParam, static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)),
                             message == WM_LBUTTONDBLCLK);
                return 0;
            case WM_LBUTTONUP:
                ReportMouse(s, message, wParam, lParam);
                OnButtonUp(s);
                return 0;
            case WM_RBUTTONDOWN:
            case WM_MBUTTONDOWN:
            case WM_MBUTTONUP:
                ReportMouse(s, message, wParam, lParam);
                return 0;
            case WM_RBUTTONUP:
                ReportMouse(s, message, wParam, lParam);
                // Losing the capture ends a running drag through WM_CAPTURECHANGED: a shape being
                // drawn is added as it stands, and a pan, move or reshape stops.
                if (GetCapture() == window) ReleaseCapture();
                return 0;
            case WM_CAPTURECHANGED:
                // A shape being dragged is finished by a lost capture; a pan or a move simply ends.
                if (reinterpret_cast<HWND>(lParam) == window) return 0;
                // Polygons and broken lines are not listed, since they hold no capture and go on
                // between clicks.
                if (s.drag == Drag::Draw)
                    FinishShape(s);
                else if (s.drag == Drag::Pan || s.drag == Drag::Move || s.drag == Drag::Reshape)
                    EndDrag(s);
                return 0;
            case WM_KEYDOWN:
                if (wParam == VK_ESCAPE)
                    EndDrag(s);
                else if (wParam == VK_DELETE && s.drag == Drag::None)
                    DeleteSelected(s);
                return 0;
            case WM_GETDLGCODE:
                // Inside a dialog, Esc and other navigation keys would otherwise go to the dialog
                // manager and not reach WM_KEYDOWN above.
                return DLGC_WANTALLKEYS;
            default:
                return DefWindowProcA(window, message, wParam, lParam);
        }
    } catch (...) {
        hv::SetErrorFromCurrentException();
        return 0;
    }
}

// Finds the module that contains this code by the address of one of its functions, which also
// works when the library is a DLL inside another program. The reference count is left alone, so
// nothing has to be released.
HINSTANCE LibraryInstance() {
    HMODULE module = nullptr;
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCSTR>(&DisplayProc), &module);
    return module;
}

void RegisterWindowClass() {
    static std::once_flag once;
    // Runs once per process, even if several threads create windows together; registering the same
    // class name again would fail.
    std::call_once(once, [] {
        WNDCLASSA windowClass{};
        // Without CS_DBLCLKS Windows sends no WM_LBUTTONDBLCLK, and a polygon could not be
        // finished.
        windowClass.style = CS_DBLCLKS;
        windowClass.lpfnWndProc = DisplayProc;
        windowClass.hInstance = LibraryInstance();
        windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
        windowClass.lpszClassName = kClassName;
        RegisterClassA(&windowClass);
        windowClass.lpfnWndProc = PanelProc;
        windowClass.lpszClassName = kPanelClassName;
        RegisterClassA(&windowClass);
    });
}

// The frame for calls that take a window: it returns 1 when the body has run and 0 when the handle
// is wrong or the body raises an error.
template <class Body>
int32_t WithWindow(void* window, Body&& body) {
    return hv::Guarded<int32_t>(0, [&] {
        DisplayState& s = WindowArgument(window);
        body(s);
        return 1;
    });
}

// The same for calls that take a contour id. The lock is held through the body and the repaint
// request, so the owner's entry cannot be withdrawn meanwhile; the body must not add or remove
// contours, as that would take the lock again.
template <class Body>
int32_t WithContour(int32_t id, Body&& body) {
    return hv::Guarded<int32_t>(0, [&] {
        std::lock_guard lock(g_contoursLock);
        const auto owner = g_contourOwners.find(id);
        hv::Require(owner != g_contourOwners.end(), kTavoErrorInvalidParameter);
        DisplayContour* found = FindContour(*owner->second, id);
        hv::Require(found != nullptr, kTavoErrorInvalidParameter);
        body(*found);
        Invalidate(*owner->second);
        return 1;
    });
}
}  // namespace

extern "C" {

// Makes a child window under a parent, or a popup without one. It starts hidden and at size 0 x 0,
// so the caller has to size and show it.
void* HV_CALL tavoPrivCreateDisplayWindow(void* parent) {
    return hv::Guarded<void*>(nullptr, [&]() -> void* {
        RegisterWindowClass();
        HWND window = CreateWindowExA(0, kClassName, "", (parent ? WS_CHILD : WS_POPUP) | WS_CLIPSIBLINGS, 0, 0, 0, 0,
                                      static_cast<HWND>(parent), nullptr, LibraryInstance(), nullptr);
        hv::Require(window != nullptr, kTavoErrorSystem);
        // Belongs to the window once it is stored as a property; WM_NCDESTROY deletes it.
        auto* state = new DisplayState;
        state->window = window;
        // Palette 0 is loaded at once, because the member starts as zeros and grey images would
        // show black.
        tavoPrivGetPaletteTable(0, state->palette.data());
        // The array starts with zeros, which is the number of the selection tool; -1 makes the
        // toolbar start without buttons.
        state->toolMask.fill(-1);
        SetPropA(window, kStateProperty, state);
        // The panel has to be a sibling, so it exists only for a window created under a parent.
        // Code that uses s.panel therefore checks it for null.
        if (parent) {
            state->panel = CreateWindowExA(0, kPanelClassName, "", WS_CHILD | WS_CLIPSIBLINGS, 0, 0, 0, 0,
                                           static_cast<HWND>(parent), nullptr, LibraryInstance(), nullptr);
            if (state->panel) SetWindowLongPtrA(state->panel, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(state));
        }
        return window;
    });
}

int32_t HV_CALL tavoPrivEmbedDisplayWindow(void* window, void* parent) {
    return WithWindow(window, [&](DisplayState& s) {
        hv::Require(parent != nullptr, kTavoErrorInvalidParameter);
        const LONG_PTR style = GetWindowLongPtrA(s.window, GWL_STYLE);
        // The style is changed from popup to child before SetParent, which does not adjust these
        // bits itself.
        SetWindowLongPtrA(s.window, GWL_STYLE, (style & ~WS_POPUP) | WS_CHILD);
        SetParent(s.window, static_cast<HWND>(parent));
        // The panel moves along, as PlacePanel computes its position in the display window's
        // parent.
        if (s.panel) SetParent(s.panel, static_cast<HWND>(parent));
        PlacePanel(s);
    });
}

// A null image clears the display. The pointer is kept for later refreshes, so the image must
// exist whenever tavoPrivRefreshDisplayImage is called. The order inside matters: the copy sets
// the size, the refit uses it, and the repaint uses both.
int32_t HV_CALL tavoPrivSetDisplayImage(void* window, const TavoImage* image) {
    return WithWindow(window, [&](DisplayState& s) {
        if (image) hv::ImageArgument(image);
        s.source = image;
        TakeImage(s);
        Refit(s, true);
        Invalidate(s);
    });
}

// For a caller that has changed the image's pixels: these do not show until they are copied again.
// The zoom is refitted too, since the image may have another size now.
int32_t HV_CALL tavoPrivRefreshDisplayImage(void* window) {
    return WithWindow(window, [&](DisplayState& s) {
        TakeImage(s);
        Refit(s, true);
        Invalidate(s);
    });
}

// Paints what has been invalidated right away instead of waiting for WM_PAINT to come round; with
// nothing invalidated it does nothing.
int32_t HV_CALL tavoPrivUpdateDisplayWindow(void* window) {
    return WithWindow(window, [&](DisplayState& s) { UpdateWindow(s.window); });
}

// Paints the current state into the caller's context at the window's client size, through the same
// code as WM_PAINT. Nothing needs to be invalidated first.
int32_t HV_CALL tavoPrivRenderDisplayWindow(void* window, void* memoryDC, void* targetDC, void* context) {
    return WithWindow(window, [&](DisplayState& s) {
        hv::Require(memoryDC != nullptr, kTavoErrorInvalidParameter);
        (void)targetDC;
        (void)context;
        RECT client;
        GetClientRect(s.window, &client);
        PaintInto(s, static_cast<HDC>(memoryDC), client.right, client.bottom);
    });
}

int32_t HV_CALL tavoPrivRenderDisplayPanel(void* window, void* dc, int32_t width, int32_t height) {
    return WithWindow(window, [&](DisplayState& s) {
        hv::Require(dc != nullptr && width >= 0 && height >= 0, kTavoErrorInvalidParameter);
        PaintPanelInto(s, static_cast<HDC>(dc), RECT{0, 0, width, height});
    });
}

int32_t HV_CALL tavoPrivSetDisplayTool(void* window, int32_t tool) {
    return WithWindow(window, [&](DisplayState& s) {
        hv::Require(tool >= 0 && tool < kToolCount, kTavoErrorInvalidParameter);
        // Choosing the active tool again must not cancel a drag.
        if (s.tool == tool) return;
        // Ends the old tool's drag before the change, so that a half-drawn shape is dropped and an
        // open edit gets its end message.
        EndDrag(s);
        s.tool = tool;
        if (s.panel) InvalidateRect(s.panel, nullptr, FALSE);
    });
}

int32_t HV_CALL tavoPrivSetToolMask(void* window, const int32_t* table, int32_t count) {
    return WithWindow(window, [&](DisplayState& s) {
        hv::Require(table != nullptr && count >= 0, kTavoErrorInvalidParameter);
        // Bits the table does not cover have no button. Entries past the 31st are ignored, and
        // values that are no valid tool are skipped later by PanelButtons.
        s.toolMask.fill(-1);
        for (int32_t i = 0; i < std::min<int32_t>(count, 31); ++i) s.toolMask[i] = table[i];
        PlacePanel(s);
    });
}

int32_t HV_CALL tavoPrivSetZoom(void* window, float x, float y) {
    return WithWindow(window, [&](DisplayState& s) {
        (void)y;
        // A value that is not finite or not above zero falls back to 1. One zoom serves both axes,
        // so y has no effect. Unlike zooming with the mouse, this sends no message and leaves the
        // origin and zoomToFit as they are.
        const float zoom = std::isfinite(x) && x > 0 ? std::clamp(x, kMinZoom, kMaxZoom) : 1.0f;
        s.zoom = zoom;
        Invalidate(s);
    });
}

// The caller gets back the origin really used, and no pan message is sent: asking for x 5000 on an
// image 640 wide returns 640.
int32_t HV_CALL tavoPrivSetOrigin(void* window, int32_t* origin) {
    return WithWindow(window, [&](DisplayState& s) {
        hv::Require(origin != nullptr, kTavoErrorInvalidParameter);
        SetOriginChecked(s, origin[0], origin[1]);
        origin[0] = static_cast<int32_t>(std::floor(s.originX));
        origin[1] = static_cast<int32_t>(std::floor(s.originY));
        Invalidate(s);
    });
}

// The origin is the centre less half the client size in image pixels: centre 300 in a client area
// 400 wide at zoom 2 gives 300 - 100 = 200. Near the limits the origin is clamped, and the centre
// then differs from the one asked for.
int32_t HV_CALL tavoPrivSetDisplayCenter(void* window, int32_t* center) {
    return WithWindow(window, [&](DisplayState& s) {
        hv::Require(center != nullptr, kTavoErrorInvalidParameter);
        RECT client;
        GetClientRect(s.window, &client);
        // The origin moves: the owner hears of it as of any pan, so that the origin it keeps stays true.
        PanTo(s, center[0] - client.right / 2.0 / s.zoom, center[1] - client.bottom / 2.0 / s.zoom);
    });
}

// The reverse of tavoPrivSetDisplayCenter: origin 200, width 400 and zoom 2 give 300, rounded to
// the nearest pixel.
int32_t HV_CALL tavoPrivGetDisplayCenter(void* window, int32_t* center) {
    return WithWindow(window, [&](DisplayState& s) {
        hv::Require(center != nullptr, kTavoErrorInvalidParameter);
        RECT client;
        GetClientRect(s.window, &client);
        center[0] = static_cast<int32_t>(std::lround(s.originX + client.right / 2.0 / s.zoom));
        center[1] = static_cast<int32_t>(std::lround(s.originY + client.bottom / 2.0 / s.zoom));
    });
}

// A flag of the window; then the window is drawn afresh, or the panel's rows change (they show once
// the owner has made room for them, tavoPrivSetToolsDialogLayout).
#define RK_DISPLAY_FLAG(function, member, then)          \
    int32_t HV_CALL function(void* window, int32_t on) { \
        return WithWindow(window, [&](DisplayState& s) { \
            s.member = on != 0;                          \
            then(s);                                     \
        });                                              \
    }
RK_DISPLAY_FLAG(tavoPrivShowScrollbars, showScrollbars, Invalidate)
RK_DISPLAY_FLAG(tavoPrivSetContextSensitiveTools, contextTools, Invalidate)
RK_DISPLAY_FLAG(tavoPrivSetAutoDelete, autoDelete, Invalidate)
RK_DISPLAY_FLAG(tavoPrivSetNonTearing, nonTearing, Invalidate)
RK_DISPLAY_FLAG(tavoPrivShowToolInfo, showToolInfo, PlacePanel)
RK_DISPLAY_FLAG(tavoPrivShowImageInfo, showImageInfo, PlacePanel)
RK_DISPLAY_FLAG(tavoPrivShowToolbar, toolbar, PlacePanel)
#undef RK_DISPLAY_FLAG

int32_t HV_CALL tavoPrivEnableDisplayWindow(void* window, int32_t enable) {
    return WithWindow(window, [&](DisplayState& s) {
        s.enabled = enable != 0;
        // Presses are refused while disabled, but mouse moves are not, so a drag already under way
        // has to be ended here.
        if (!s.enabled) EndDrag(s);
    });
}

// Reads the flag when set is 0 and otherwise takes over the value in *flag. Turning it off keeps
// the current zoom, because Refit then returns at once.
int32_t HV_CALL tavoPrivZoomToFit(void* window, int32_t* flag, int32_t set) {
    return WithWindow(window, [&](DisplayState& s) {
        hv::Require(flag != nullptr, kTavoErrorInvalidParameter);
        if (!set) {
            *flag = s.zoomToFit ? 1 : 0;
            return;
        }
        s.zoomToFit = *flag != 0;
        Refit(s, true);
        Invalidate(s);
    });
}

// The second half of showing the panel: the owner asks for its size with tavoPrivGetDisplayExtent,
// makes room, and then gives the height and the gap below the window here.
int32_t HV_CALL tavoPrivSetToolsDialogLayout(void* window, int32_t height, int32_t offset) {
    return WithWindow(window, [&](DisplayState& s) {
        s.toolsHeight = height, s.toolsOffset = offset;
        PlacePanel(s);
    });
}

// size[0] is the width the panel needs, cut to the given width, and size[1] its height. With a
// status row alone and a width of 120 the result is 120 and 18; with no row at all both are 0.
int32_t HV_CALL tavoPrivGetDisplayExtent(void* window, int32_t width, int32_t* size) {
    return WithWindow(window, [&](DisplayState& s) {
        hv::Require(size != nullptr, kTavoErrorInvalidParameter);
        const int height = PanelHeight(s);
        size[0] = height > 0 ? std::min(width, PanelMinWidth(s)) : 0;
        size[1] = height;
    });
}

int32_t HV_CALL tavoPrivSetFrameColor(void* window, uint32_t color) {
    return WithWindow(window, [&](DisplayState& s) {
        s.frameColor = color;
        Invalidate(s);
    });
}

int32_t HV_CALL tavoPrivSetStatusBarTextColor(void* window, uint32_t color) {
    return WithWindow(window, [&](DisplayState& s) {
        s.statusTextColor = color;
        Invalidate(s);
    });
}

int32_t HV_CALL tavoPrivSetImageAreaColor(void* window, uint32_t color) {
    return WithWindow(window, [&](DisplayState& s) {
        s.imageAreaColor = color;
        Invalidate(s);
    });
}

int32_t HV_CALL tavoPrivSetDefaultRegionColor(void* window, uint32_t color) {
    return WithWindow(window, [&](DisplayState& s) {
        // The caller passes a COLORREF. It is stored as 0x00RRGGBB, like the contours' own
        // colours, so that painting can treat both alike.
        s.defaultRegionColor = Swap(color);
        Invalidate(s);
    });
}

// Indexes 0 to 4 name the library's own tables; 5 takes the caller's 768 bytes, which are copied
// and need not outlive the call.
int32_t HV_CALL tavoPrivSetDisplayPalette(void* window, int32_t index, const uint8_t* table) {
    return WithWindow(window, [&](DisplayState& s) {
        hv::Require(index >= 0 && index <= 5, kTavoErrorInvalidParameter);
        if (index == 5) {
            hv::Require(table != nullptr, kTavoErrorInvalidParameter);
            std::copy(table, table + 768, s.palette.begin());
        } else {
            hv::Require(tavoPrivGetPaletteTable(index, s.palette.data()) != 0, kTavoErrorInvalidParameter);
        }
        s.paletteIndex = index;
        // s.pixels holds finished colours, so a new palette has no effect until they are made
        // again.
        RebuildPixels(s);
        Invalidate(s);
    });
}

// Checks the parameters a policy uses and changes nothing: the shift must be 0 to 16, a range must
// not be empty, and percentages must also lie within 0 to 100. For policy 4, 10 and 90 pass while
// 90 and 10 fail.
int32_t HV_CALL tavoPrivComputeDisplayMapping(int32_t policy, int32_t minimum, int32_t maximum, int32_t shift) {
    return hv::Guarded<int32_t>(0, [&] {
        switch (policy) {
            case 0:
            case 3:
                break;
            case 1:
                hv::Require(shift >= 0 && shift <= 16, kTavoErrorInvalidParameter);
                break;
            case 2:
                hv::Require(minimum < maximum, kTavoErrorInvalidParameter);
                break;
            case 4:
                hv::Require(minimum >= 0 && maximum <= 100 && minimum < maximum, kTavoErrorInvalidParameter);
                break;
            default:
                hv::Raise(kTavoErrorInvalidParameter);
        }
        return 1;
    });
}

// Keeps a copy of the mapping and makes the colours again. It shows on 16-bit, float and complex
// images; 8-bit and colour images do not use it.
int32_t HV_CALL tavoPrivApplyDisplayMapping(void* window, const Priv_DisplayMapping* mapping) {
    return WithWindow(window, [&](DisplayState& s) {
        hv::Require(mapping != nullptr, kTavoErrorInvalidParameter);
        s.mapping = *mapping;
        RebuildPixels(s);
        Invalidate(s);
    });
}

int32_t HV_CALL tavoPrivSetDisplayBackground(void* window, int32_t fillStyle, int32_t hatchStyle, const uint32_t* fill,
                                             const uint32_t* background) {
    return WithWindow(window, [&](DisplayState& s) {
        hv::Require(fill != nullptr && background != nullptr && fillStyle >= 0 && fillStyle <= 3,
                    kTavoErrorInvalidParameter);
        // The hatch style is stored as given; FillBackground checks its range when it paints.
        s.background = {*fill, *background, fillStyle, hatchStyle};
        Invalidate(s);
    });
}

// Applies to the next shape drawn. Contours already present stay, even if there are more than n.
int32_t HV_CALL tavoPrivSetMaxContours(void* window, int32_t n) {
    return WithWindow(window, [&](DisplayState& s) { s.maxContours = n; });
}

int32_t HV_CALL tavoPrivClearDisplayROI(void* window, int32_t reserved) {
    return WithWindow(window, [&](DisplayState& s) {
        (void)reserved;
        // Without a message, as the caller knows of the removal.
        RemoveAll(s, false);
    });
}

// Returns the new id, or 0 on failure, which no valid id equals at the start of the count. The
// contour is copied, and no message is sent.
int32_t HV_CALL tavoPrivAddDisplayContour(void* window, const TavoContour* contour, int32_t flag) {
    return hv::Guarded<int32_t>(0, [&] {
        DisplayState& s = WindowArgument(window);
        (void)flag;
        return AddContour(s, hv::ContourArgument(contour));
    });
}

// Keeps the id, the visibility and the place in the painting order, and exchanges the contour
// itself.
int32_t HV_CALL tavoPrivReplaceDisplayContour(void* window, int32_t id, const TavoContour* contour) {
    return hv::Guarded<int32_t>(0, [&] {
        DisplayState& s = WindowArgument(window);
        const TavoContour& replacement = hv::ContourArgument(contour);
        DisplayContour* found = FindContour(s, id);
        hv::Require(found != nullptr, kTavoErrorInvalidParameter);
        found->contour = replacement;
        Invalidate(s);
        return id;
    });
}

int32_t HV_CALL tavoPrivRemoveDisplayContour(void* window, int32_t id) {
    return WithWindow(window, [&](DisplayState& s) {
        const auto before = s.contours.size();
        s.contours.erase(std::remove_if(s.contours.begin(), s.contours.end(), [&](auto& c) { return c.id == id; }),
                         s.contours.end());
        // An unchanged size means that the id was not in this window, and the call fails before
        // the selection or the map is touched.
        hv::Require(s.contours.size() != before, kTavoErrorInvalidParameter);
        if (s.selected == id) s.selected = 0;
        Unregister(id);
        Invalidate(s);
    });
}

// Hands out a registered copy, so changes to it do not reach the window;
// tavoPrivReplaceDisplayContour puts them there. The lock is held until the copy is made.
TavoContour* HV_CALL tavoPrivGetDisplayContour(int32_t id) {
    return hv::Guarded<TavoContour*>(nullptr, [&] {
        std::lock_guard lock(g_contoursLock);
        const auto owner = g_contourOwners.find(id);
        hv::Require(owner != g_contourOwners.end(), kTavoErrorInvalidParameter);
        const DisplayContour* found = FindContour(*owner->second, id);
        hv::Require(found != nullptr, kTavoErrorInvalidParameter);
        return hv::RegisterContour(new TavoContour(found->contour));
    });
}

// The colour is 0x00RRGGBB; 0x1000000 makes the contour follow the window's default colour again.
int32_t HV_CALL tavoPrivSetDisplayContourColor(int32_t id, uint32_t color) {
    return WithContour(id, [&](DisplayContour& c) { c.contour.color = color; });
}

// A hidden contour keeps its id and its place in the list but is neither painted nor found by
// HitContour.
int32_t HV_CALL tavoPrivSetDisplayContourVisible(int32_t id, int32_t visible) {
    return WithContour(id, [&](DisplayContour& c) { c.visible = visible != 0; });
}

}  // extern "C"
