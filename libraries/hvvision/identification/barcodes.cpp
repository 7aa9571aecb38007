// One-dimensional barcodes: scan lines across the region, each turned into runs of bars and spaces,
// decoded by each symbology asked for. A text is a result only where several lines read it and it
// outweighs the other texts read at its place.
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "hvvision/codes.h"
#include "hvvision/hvvision.h"
#include "libraries/hvvision/core/library.h"
#include "libraries/hvvision/handle/handles.h"
#include "libraries/hvvision/identification/code_common.h"
#include "libraries/hvvision/image/image.h"
#include "libraries/hvvision/region/contour.h"

namespace hv {
namespace {

// Widths of alternating bars and spaces, the first a bar, with the width of the quiet zone before it.
struct Runs {
    double origin = 0;  // where along the line the first bar begins
    std::vector<double> widths;
    std::vector<double> quietBefore;  // for each bar run: the space before it
    bool restored = false;            // read from a line with the blur taken out of it
};

// The width of the quiet zone between the end of a scan line and the first bar: as wide as any needs.
constexpr double kOpenQuietZone = 1e9;

// The darkest and the lightest sample from `first` to `last`, within the line.
std::pair<double, double> RangeOf(const std::vector<double>& line, int first, int last) {
    double lo = std::numeric_limits<double>::max(), hi = std::numeric_limits<double>::lowest();
    for (int k = std::max(0, first); k <= std::min(static_cast<int>(line.size()) - 1, last); ++k)
        lo = std::min(lo, line[k]), hi = std::max(hi, line[k]);
    return {lo, hi};
}

Runs RunsOf(const std::vector<double>& line) {
    Runs runs;
    if (line.size() < 8) return runs;
    const auto [low, high] = std::minmax_element(line.begin(), line.end());
    if (*high - *low < 20) return runs;
    // The threshold follows the light along the line: halfway between the darkest and the lightest
    // sample nearby, where there is contrast enough, else halfway over the whole line.
    const double global = (*low + *high) / 2;
    const int n = static_cast<int>(line.size());
    const int reach = std::max(6, n / 24);
    std::vector<double> threshold(line.size(), global);
    for (int i = 0; i < n; ++i) {
        const auto [lo, hi] = RangeOf(line, i - reach, i + reach);
        if (hi - lo >= 0.35 * (*high - *low)) threshold[i] = (lo + hi) / 2;
    }
    std::vector<std::pair<bool, double>> all;  // dark, width
    bool dark = line[0] < threshold[0];
    double start = 0;
    for (size_t i = 1; i <= line.size(); ++i) {
        const bool now = i < line.size() && line[i] < threshold[i];
        if (i == line.size() || now != dark) {
            // The place where the line crosses the threshold, between two samples.
            double edge = static_cast<double>(i);
            const double t = threshold[i < line.size() ? i : i - 1];
            if (i < line.size() && line[i] != line[i - 1]) edge = (i - 1) + (t - line[i - 1]) / (line[i] - line[i - 1]);
            all.push_back({dark, edge - start});
            start = edge;
            dark = now;
        }
    }
    // The runs alternate; the first kept is a bar, and each bar remembers the space before it. The
    // space from the line's start is as quiet as the space to its end.
    size_t k = 0;
    while (k < all.size() && !all[k].first) runs.origin += all[k++].second;
    for (; k < all.size(); ++k) {
        if (all[k].first) runs.quietBefore.push_back(k == 1 ? kOpenQuietZone : k > 0 ? all[k - 1].second : 0);
        runs.widths.push_back(all[k].second);
    }
    if (!runs.widths.empty() && runs.widths.size() % 2 == 0) runs.widths.pop_back();  // end on a bar
    return runs;
}

// Runs between the edges themselves: the places where the line falls into a bar or rises out of it
// fastest, placed between pixels where the slope peaks. Under blur a narrow space or bar that never
// crosses a threshold still has its two edges, and an edge's place does not move with the blur.
Runs EdgeRunsOf(const std::vector<double>& line) {
    Runs runs;
    const int n = static_cast<int>(line.size());
    if (n < 8) return runs;
    const auto [low, high] = std::minmax_element(line.begin(), line.end());
    if (*high - *low < 20) return runs;
    std::vector<double> slope(static_cast<size_t>(n - 1));
    for (int i = 0; i + 1 < n; ++i) slope[i] = line[i + 1] - line[i];
    // An edge is a step of a tenth of the contrast nearby, or more.
    const int reach = std::max(6, n / 24);
    struct Edge {
        double at;
        bool down;
        double strength;
    };
    std::vector<Edge> edges;
    for (int i = 0; i + 1 < n; ++i) {
        const double s = slope[i], before = i > 0 ? slope[i - 1] : 0, after = i + 2 < n ? slope[i + 1] : 0;
        if (s > 0 ? (s < before || s <= after) : (s > before || s >= after)) continue;
        const auto [lo, hi] = RangeOf(line, i - reach, i + 1 + reach);
        if (std::abs(s) < std::max(5.0, 0.1 * (hi - lo)) || hi - lo < 0.25 * (*high - *low)) continue;
        const double curvature = before - 2 * s + after;
        const double offset = curvature != 0 ? std::clamp(0.5 * (before - after) / curvature, -0.5, 0.5) : 0;
        const Edge edge{i + 0.5 + offset, s < 0, std::abs(s)};
        // Two edges the same way: the stronger is the edge, the other a ripple on the way.
        if (!edges.empty() && edges.back().down == edge.down) {
            if (edge.strength > edges.back().strength) edges.back() = edge;
            continue;
        }
        edges.push_back(edge);
    }
    size_t k = 0;
    while (k < edges.size() && !edges[k].down) ++k;
    if (k < edges.size()) runs.origin = edges[k].at;
    for (; k + 1 < edges.size(); ++k) {
        if (edges[k].down) runs.quietBefore.push_back(k > 0 ? edges[k].at - edges[k - 1].at : kOpenQuietZone);
        runs.widths.push_back(edges[k + 1].at - edges[k].at);
    }
    if (!runs.widths.empty() && runs.widths.size() % 2 == 0) runs.widths.pop_back();  // end on a bar
    return runs;
}

// Whether the line has, at either end of a stretch of as many runs as the shortest code has, a light
// run twice as wide as any of them: the quiet zone of a code.
bool QuietBesideBars(std::vector<double> line) {
    constexpr size_t kFewestRuns = 11;
    constexpr double kQuiet = 2;
    // Dark ends make the light at the line's ends runs of their own width.
    const double darkest = *std::min_element(line.begin(), line.end());
    line.insert(line.begin(), darkest);
    line.push_back(darkest);
    for (int way = 0; way < 2; ++way) {
        const Runs runs = EdgeRunsOf(line);
        for (size_t bar = 0; 2 * bar + kFewestRuns <= runs.widths.size(); ++bar) {
            const double quiet = runs.quietBefore[bar];
            const auto first = runs.widths.begin() + static_cast<std::ptrdiff_t>(2 * bar);
            if (quiet >= kQuiet * *std::max_element(first, first + kFewestRuns)) return true;
        }
        std::reverse(line.begin(), line.end());
    }
    return false;
}

// The line blurred by a Gaussian of `sigma` pixels, its ends held.
std::vector<double> Smoothed(const std::vector<double>& line, double sigma) {
    // Three deviations each way, within the line.
    const int reach = std::min(static_cast<int>(std::ceil(3 * sigma)), (static_cast<int>(line.size()) - 1) / 2);
    std::vector<double> out(line.size());
    const cv::Mat from(1, static_cast<int>(line.size()), CV_64F, const_cast<double*>(line.data()));
    cv::Mat to(1, static_cast<int>(out.size()), CV_64F, out.data());
    cv::GaussianBlur(from, to, {2 * reach + 1, 1}, sigma, 0, cv::BORDER_REPLICATE);
    return out;
}

// The line as it was before a Gaussian blur of `sigma` pixels, restored by Richardson and Lucy's
// iteration: bars and spaces narrower than the blur come back to their depth, so that their
// edges can be found again.
std::vector<double> Deblurred(const std::vector<double>& line, double sigma) {
    constexpr int kIterations = 12;
    std::vector<double> observed(line.size()), estimate;
    for (size_t i = 0; i < line.size(); ++i) observed[i] = line[i] + 1;  // the iteration needs light above zero
    estimate = observed;
    for (int k = 0; k < kIterations; ++k) {
        std::vector<double> ratio = Smoothed(estimate, sigma);
        for (size_t i = 0; i < ratio.size(); ++i) ratio[i] = observed[i] / std::max(ratio[i], 1e-6);
        ratio = Smoothed(ratio, sigma);
        for (size_t i = 0; i < estimate.size(); ++i) estimate[i] = std::min(estimate[i] * ratio[i], 1024.0);
    }
    for (double& v : estimate) v -= 1;
    return estimate;
}

// ---- EAN and UPC ----

// Run widths, in modules, of the left-hand odd-parity digits; even parity reverses them.
const std::array<const char*, 10> kEanRuns = {"3211", "2221", "2122", "1411", "1132",
                                              "1231", "1114", "1312", "1213", "3112"};
// Which of the six left digits of EAN-13 have even parity, for each first digit.
const std::array<const char*, 10> kEanParity = {"LLLLLL", "LLGLGG", "LLGGLG", "LLGGGL", "LGLLGG",
                                                "LGGLLG", "LGGGLG", "LGLGLG", "LGLGGL", "LGGLGL"};

// Rounds four runs to modules that add up to seven.
std::string Modules(const double* widths, int count, int total) {
    double sum = 0;
    for (int i = 0; i < count; ++i) sum += widths[i];
    std::vector<int> modules(count);
    std::vector<double> error(count);
    int used = 0;
    for (int i = 0; i < count; ++i) {
        const double exact = widths[i] * total / sum;
        modules[i] = std::clamp(static_cast<int>(std::lround(exact)), 1, total);
        error[i] = exact - modules[i];
        used += modules[i];
    }
    while (used != total) {
        const int step = used < total ? 1 : -1;
        int pick = -1;
        for (int i = 0; i < count; ++i)
            if ((step > 0 || modules[i] > 1) && (pick < 0 || error[i] * step > error[pick] * step)) pick = i;
        if (pick < 0) return {};
        modules[pick] += step, error[pick] -= step, used += step;
    }
    std::string text;
    for (int m : modules) text += static_cast<char>('0' + m);
    return text;
}

// Whether the distances between like edges of a digit's four runs (a space and a bar, a bar and a
// space), which bars printed or seen too wide or too narrow do not change, agree with the modules
// read from the runs' own widths.
bool LikeEdgesAgree(const double* widths, const std::string& modules) {
    constexpr double kTolerance = 0.5;  // of a module: like edges round to the modules read
    const double module = (widths[0] + widths[1] + widths[2] + widths[3]) / 7;
    for (int i = 0; i < 2; ++i)
        if (std::abs((widths[i] + widths[i + 1]) / module - (modules[i] - '0') - (modules[i + 1] - '0')) > kTolerance)
            return false;
    return true;
}

// A left digit: its value and parity ('L' odd, 'G' even); -1 when it matches neither. A strict read
// also wants like edges to agree.
int LeftDigit(const double* widths, char* parity, bool strict) {
    const std::string modules = Modules(widths, 4, 7);
    if (strict && (modules.empty() || !LikeEdgesAgree(widths, modules))) return -1;
    for (int d = 0; d < 10; ++d) {
        if (modules == kEanRuns[d]) return *parity = 'L', d;
        std::string reversed(kEanRuns[d]);
        std::reverse(reversed.begin(), reversed.end());
        if (modules == reversed) return *parity = 'G', d;
    }
    return -1;
}

int RightDigit(const double* widths, bool strict) {
    const std::string modules = Modules(widths, 4, 7);
    if (strict && (modules.empty() || !LikeEdgesAgree(widths, modules))) return -1;
    for (int d = 0; d < 10; ++d)
        if (modules == kEanRuns[d]) return d;
    return -1;
}

bool GuardFits(const double* widths, int count, double module) {
    for (int i = 0; i < count; ++i)
        if (widths[i] < 0.5 * module || widths[i] > 1.6 * module) return false;
    return true;
}

bool EanChecksum(const std::string& digits) {
    int sum = 0;
    const int n = static_cast<int>(digits.size());
    for (int i = 0; i + 1 < n; ++i) sum += (digits[i] - '0') * ((n - 1 - i) % 2 == 1 ? 3 : 1);
    return (10 - sum % 10) % 10 == digits.back() - '0';
}

// EAN-13 (with UPC-A inside it) or EAN-8 starting at bar run `at`.
std::string DecodeEan(const Runs& runs, size_t at, bool eight) {
    const int digitsPerHalf = eight ? 4 : 6;
    const size_t need = 3 + 4 * digitsPerHalf + 5 + 4 * digitsPerHalf + 3;
    if (at + need > runs.widths.size()) return {};
    const double* w = runs.widths.data() + at;
    const double module = (w[0] + w[1] + w[2]) / 3;
    if (!GuardFits(w, 3, module) || runs.quietBefore[at / 2] < 5 * module) return {};
    std::string digits, parities;
    for (int k = 0; k < digitsPerHalf; ++k) {
        char parity;
        const int d = LeftDigit(w + 3 + 4 * k, &parity, runs.restored);
        if (d < 0) return {};
        digits += static_cast<char>('0' + d), parities += parity;
    }
    const double* middle = w + 3 + 4 * digitsPerHalf;
    if (!GuardFits(middle, 5, module)) return {};
    for (int k = 0; k < digitsPerHalf; ++k) {
        const int d = RightDigit(middle + 5 + 4 * k, runs.restored);
        if (d < 0) return {};
        digits += static_cast<char>('0' + d);
    }
    if (!GuardFits(middle + 5 + 4 * digitsPerHalf, 3, module)) return {};
    if (eight) {
        if (parities != "LLLL") return {};
    } else {
        const auto first = std::find(kEanParity.begin(), kEanParity.end(), parities);
        if (first == kEanParity.end()) return {};
        digits.insert(digits.begin(), static_cast<char>('0' + (first - kEanParity.begin())));
    }
    return EanChecksum(digits) ? digits : std::string();
}

// ---- Interleaved 2 of 5 ----

const std::array<const char*, 10> kTwoOfFive = {"NNWWN", "WNNNW", "NWNNW", "WWNNN", "NNWNW",
                                                "WNWNN", "NWWNN", "NNNWW", "WNNWN", "NWNWN"};

int TwoOfFiveDigit(const double (&widths)[5]) {
    // The two widest of the five are wide.
    std::array<int, 5> order = {0, 1, 2, 3, 4};
    std::sort(order.begin(), order.end(), [&](int a, int b) { return widths[a] > widths[b]; });
    if (widths[order[1]] < 1.5 * widths[order[2]]) return -1;
    char pattern[6] = "NNNNN";
    pattern[order[0]] = pattern[order[1]] = 'W';
    for (int d = 0; d < 10; ++d)
        if (std::string(pattern) == kTwoOfFive[d]) return d;
    return -1;
}

std::string DecodeTwoOfFive(const Runs& runs, size_t at, bool validate) {
    const double* w = runs.widths.data() + at;
    const size_t available = runs.widths.size() - at;
    if (available < 4 + 10 + 3) return {};
    const double narrow = (w[0] + w[1] + w[2] + w[3]) / 4;
    if (!GuardFits(w, 4, narrow) || runs.quietBefore[at / 2] < 5 * narrow) return {};
    std::string digits;
    size_t k = 4;
    for (; k + 10 + 3 <= available; k += 10) {
        // The stop: a wide bar, a narrow space and a narrow bar, then the quiet zone.
        const bool quiet = k + 3 == available || w[k + 3] >= 5 * narrow;
        if (quiet && w[k] > 1.8 * narrow && w[k + 1] < 1.5 * narrow && w[k + 2] < 1.5 * narrow) break;
        double bars[5], spaces[5];
        for (int i = 0; i < 5; ++i) bars[i] = w[k + 2 * i], spaces[i] = w[k + 2 * i + 1];
        const int first = TwoOfFiveDigit(bars), second = TwoOfFiveDigit(spaces);
        if (first < 0 || second < 0) return {};
        digits += static_cast<char>('0' + first), digits += static_cast<char>('0' + second);
    }
    if (digits.size() < 4 || k + 3 > available || !(w[k] > 1.8 * narrow)) return {};
    if (k + 3 < available && w[k + 3] < 5 * narrow) return {};
    if (validate) {
        int sum = 0;
        for (size_t i = 0; i + 1 < digits.size(); ++i)
            sum += (digits[i] - '0') * (((digits.size() - 2 - i) % 2 == 0) ? 3 : 1);
        if ((10 - sum % 10) % 10 != digits.back() - '0') return {};
    }
    return digits;
}

// ---- Code 128 ----

// The widths, in modules, of the three bars and three spaces of each symbol value; 106 is the stop,
// which has a seventh run.
const std::array<const char*, 107> kCode128 = {
    "212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312", "132212", "221213", "221312",
    "231212", "112232", "122132", "122231", "113222", "123122", "123221", "223211", "221132", "221231", "213212",
    "223112", "312131", "311222", "321122", "321221", "312212", "322112", "322211", "212123", "212321", "232121",
    "111323", "131123", "131321", "112313", "132113", "132311", "211313", "231113", "231311", "112133", "112331",
    "132131", "113123", "113321", "133121", "313121", "211331", "231131", "213113", "213311", "213131", "311123",
    "311321", "331121", "312113", "312311", "332111", "314111", "221411", "431111", "111224", "111422", "121124",
    "121421", "141122", "141221", "112214", "112412", "122114", "122411", "142112", "142211", "241211", "221114",
    "413111", "241112", "134111", "111242", "121142", "121241", "114212", "124112", "124211", "411212", "421112",
    "421211", "212141", "214121", "412121", "111143", "111341", "131141", "114113", "114311", "411113", "411311",
    "113141", "114131", "311141", "411131", "211412", "211214", "211232", "2331112"};
constexpr int kCode128StartA = 103, kCode128StartB = 104, kCode128StartC = 105, kCode128Stop = 106;
constexpr int kCode128Fnc1 = 102;

int Code128Value(const double* widths, bool stop) {
    const std::string modules = Modules(widths, stop ? 7 : 6, stop ? 13 : 11);
    if (stop) return modules == kCode128[kCode128Stop] ? kCode128Stop : -1;
    for (int v = 0; v < kCode128Stop; ++v)
        if (modules == kCode128[v]) return v;
    return -1;
}

std::string DecodeCode128(const Runs& runs, size_t at) {
    const double* w = runs.widths.data() + at;
    const size_t available = runs.widths.size() - at;
    if (available < 6 * 3 + 7) return {};
    double total = 0;
    for (int i = 0; i < 6; ++i) total += w[i];
    if (runs.quietBefore[at / 2] < 5 * total / 11) return {};
    const int start = Code128Value(w, false);
    if (start < kCode128StartA || start > kCode128StartC) return {};
    std::vector<int> values{start};
    size_t k = 6;
    for (;; k += 6) {
        if (k + 7 <= available && Code128Value(w + k, true) == kCode128Stop &&
            (k + 7 == available || w[k + 7] >= 5 * total / 11))
            break;
        if (k + 6 > available) return {};
        const int value = Code128Value(w + k, false);
        if (value < 0 || value >= kCode128StartA) return {};
        values.push_back(value);
    }
    if (values.size() < 3) return {};
    // The check symbol: the start value plus each value times its place, modulo 103.
    int sum = values[0];
    for (size_t i = 1; i + 1 < values.size(); ++i) sum += static_cast<int>(i) * values[i];
    if (sum % 103 != values.back()) return {};
    std::string text;
    int set = values[0] - kCode128StartA;  // 0 A, 1 B, 2 C
    bool shifted = false;
    for (size_t i = 1; i + 1 < values.size(); ++i) {
        const int v = values[i];
        const int current = shifted ? (set == 0 ? 1 : 0) : set;
        shifted = false;
        // An FNC1 right after the start marks GS1 data; any later one ends a field.
        if (v == kCode128Fnc1) {
            if (i > 1) text += kGroupSeparator;
            continue;
        }
        if (current == 2) {
            if (v < 100)
                text += static_cast<char>('0' + v / 10), text += static_cast<char>('0' + v % 10);
            else if (v == 100)
                set = 1;
            else if (v == 101)
                set = 0;
            continue;
        }
        if (v < 96) {
            const int ascii = current == 0 ? (v < 64 ? v + 32 : v - 64) : v + 32;
            text += static_cast<char>(ascii);
        } else if (v == 98) {
            shifted = true;
        } else if (v == 99) {
            set = 2;
        } else if (v == 100 && current == 0) {
            set = 1;
        } else if (v == 101 && current == 1) {
            set = 0;
        }  // FNC2 to FNC4 add nothing
    }
    return text;
}

// ---- Code 39 and Codabar: characters of narrow and wide elements ----

// The wide elements of a character, first element in the highest bit; -1 when the widths do not
// fall into two classes with `wide` wide elements (zero: any count from two to three).
int WidePattern(const double* widths, int count, int wide) {
    std::vector<int> order(count);
    for (int i = 0; i < count; ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](int a, int b) { return widths[a] > widths[b]; });
    int wideCount = wide;
    if (wide == 0) {
        // The biggest step between neighbouring sorted widths separates wide from narrow.
        double best = 0;
        for (int k = 1; k <= 3; ++k) {
            const double step = widths[order[k]] > 0 ? widths[order[k - 1]] / widths[order[k]] : 0;
            if (step > best) best = step, wideCount = k;
        }
    }
    const double narrowest = widths[order[count - 1]], widestNarrow = widths[order[wideCount]];
    if (widths[order[wideCount - 1]] < 1.4 * widestNarrow || widestNarrow > 1.5 * narrowest) return -1;
    int pattern = 0;
    for (int k = 0; k < wideCount; ++k) pattern |= 1 << (count - 1 - order[k]);
    return pattern;
}

const char kCode39Characters[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%*";
const std::array<int, 44> kCode39 = {0x034, 0x121, 0x061, 0x160, 0x031, 0x130, 0x070, 0x025, 0x124, 0x064, 0x109,
                                     0x049, 0x148, 0x019, 0x118, 0x058, 0x00D, 0x10C, 0x04C, 0x01C, 0x103, 0x043,
                                     0x142, 0x013, 0x112, 0x052, 0x007, 0x106, 0x046, 0x016, 0x181, 0x0C1, 0x1C0,
                                     0x091, 0x190, 0x0D0, 0x085, 0x184, 0x0C4, 0x0A8, 0x0A2, 0x08A, 0x02A, 0x094};

int Code39Value(const double* widths) {
    const int pattern = WidePattern(widths, 9, 3);
    for (int v = 0; v < 44; ++v)
        if (kCode39[v] == pattern) return v;
    return -1;
}

double Sum(const double* widths, int count) {
    double sum = 0;
    for (int i = 0; i < count; ++i) sum += widths[i];
    return sum;
}

std::string DecodeCode39(const Runs& runs, size_t at, bool validate) {
    const double* w = runs.widths.data() + at;
    const size_t available = runs.widths.size() - at;
    constexpr int kStar = 43;
    if (available < 3 * 10 - 1 || Code39Value(w) != kStar) return {};
    const double narrow = Sum(w, 9) / 15;  // a character is 12 to 16 narrow modules
    if (runs.quietBefore[at / 2] < 5 * narrow) return {};
    std::vector<int> values;
    size_t k = 10;
    for (;; k += 10) {
        if (k + 9 > available || w[k - 1] > 3 * narrow) return {};
        const int value = Code39Value(w + k);
        if (value < 0) return {};
        if (value == kStar) break;
        values.push_back(value);
    }
    if (values.empty() || (k + 9 < available && w[k + 9] < 5 * narrow)) return {};
    if (validate) {
        if (values.size() < 2) return {};
        int sum = 0;
        for (size_t i = 0; i + 1 < values.size(); ++i) sum += values[i];
        if (sum % 43 != values.back()) return {};
    }
    std::string text;
    for (int v : values) text += kCode39Characters[v];
    return text;
}

const char kCodabarCharacters[] = "0123456789-$:/.+ABCD";
const std::array<int, 20> kCodabar = {0x003, 0x006, 0x009, 0x060, 0x012, 0x042, 0x021, 0x024, 0x030, 0x048,
                                      0x00C, 0x018, 0x045, 0x051, 0x054, 0x015, 0x01A, 0x029, 0x00B, 0x00E};

int CodabarValue(const double* widths) {
    const int pattern = WidePattern(widths, 7, 0);
    for (int v = 0; v < 20; ++v)
        if (kCodabar[v] == pattern) return v;
    return -1;
}

// The text between the start and stop characters, which become the output characters.
std::string DecodeCodabar(const Runs& runs, size_t at, char* start, char* stop) {
    const double* w = runs.widths.data() + at;
    const size_t available = runs.widths.size() - at;
    if (available < 3 * 8 - 1) return {};
    const int first = CodabarValue(w);
    if (first < 16) return {};
    const double narrow = Sum(w, 7) / 10;
    if (runs.quietBefore[at / 2] < 5 * narrow) return {};
    std::string text;
    size_t k = 8;
    int last = -1;
    for (;; k += 8) {
        if (k + 7 > available || w[k - 1] > 3 * narrow) return {};
        last = CodabarValue(w + k);
        if (last < 0) return {};
        if (last >= 16) break;
        text += kCodabarCharacters[last];
    }
    if (text.empty() || (k + 7 < available && w[k + 7] < 5 * narrow)) return {};
    *start = kCodabarCharacters[first];
    *stop = kCodabarCharacters[last];
    return text;
}

// ---- Code 93 ----

const std::array<int, 48> kCode93 = {
    0x114, 0x148, 0x144, 0x142, 0x128, 0x124, 0x122, 0x150, 0x112, 0x10A, 0x1A8, 0x1A4, 0x1A2, 0x194, 0x192, 0x18A,
    0x168, 0x164, 0x162, 0x134, 0x11A, 0x158, 0x14C, 0x146, 0x12C, 0x116, 0x1B4, 0x1B2, 0x1AC, 0x1A6, 0x196, 0x19A,
    0x16C, 0x166, 0x136, 0x13A, 0x12E, 0x1D4, 0x1D2, 0x1CA, 0x16E, 0x176, 0x1AE, 0x126, 0x1DA, 0x1D6, 0x132, 0x15E};
constexpr int kCode93Start = 47;

int Code93Value(const double* widths) {
    const std::string modules = Modules(widths, 6, 9);
    if (modules.empty()) return -1;
    int pattern = 0;
    bool bar = true;
    for (char m : modules) {
        for (int i = 0; i < m - '0'; ++i) pattern = (pattern << 1) | (bar ? 1 : 0);
        bar = !bar;
    }
    for (int v = 0; v < 48; ++v)
        if (kCode93[v] == pattern) return v;
    return -1;
}

bool Code93Check(const std::vector<int>& values, size_t count, int weightLimit) {
    int sum = 0;
    for (size_t i = 0; i < count; ++i) sum += values[i] * static_cast<int>((count - 1 - i) % weightLimit + 1);
    return sum % 47 == values[count];
}

std::string DecodeCode93(const Runs& runs, size_t at) {
    const double* w = runs.widths.data() + at;
    const size_t available = runs.widths.size() - at;
    if (available < 6 * 5 + 1 || Code93Value(w) != kCode93Start) return {};
    const double module = Sum(w, 6) / 9;
    if (runs.quietBefore[at / 2] < 5 * module) return {};
    std::vector<int> values;
    size_t k = 6;
    for (;; k += 6) {
        if (k + 7 > available) return {};
        const int value = Code93Value(w + k);
        if (value < 0) return {};
        if (value == kCode93Start) break;
        values.push_back(value);
    }
    // The termination bar of one module, then the quiet zone.
    if (w[k + 6] > 1.7 * module || (k + 7 < available && w[k + 7] < 5 * module)) return {};
    if (values.size() < 3 || !Code93Check(values, values.size() - 2, 20) || !Code93Check(values, values.size() - 1, 15))
        return {};
    values.resize(values.size() - 2);
    static const char kCharacters[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%";
    std::string text;
    for (size_t i = 0; i < values.size(); ++i) {
        const int v = values[i];
        if (v < 43) {
            text += kCharacters[v];
            continue;
        }
        // The four shifts of full ASCII take the letter after them.
        if (i + 1 >= values.size() || values[i + 1] < 10 || values[i + 1] > 35) return {};
        const int letter = values[++i] - 10;
        switch (v) {
            case 43:
                text += static_cast<char>(1 + letter);
                break;  // ($): control characters
            case 44:    // (%)
                if (letter < 5)
                    text += static_cast<char>(27 + letter);
                else if (letter < 10)
                    text += static_cast<char>(59 + letter - 5);
                else if (letter < 15)
                    text += static_cast<char>(91 + letter - 10);
                else if (letter < 20)
                    text += static_cast<char>(123 + letter - 15);
                else
                    text += letter == 20 ? '\0' : letter == 21 ? '@' : letter == 22 ? '`' : '\x7F';
                break;
            case 45:
                text += static_cast<char>(letter < 15 ? 33 + letter : letter == 25 ? ':' : '?');
                break;  // (/)
            default:
                text += static_cast<char>('a' + letter);
                break;  // (+)
        }
    }
    return text;
}

// ---- MSI ----

// A bit is a bar and a space of three modules together: a wide bar for 1, a wide space for 0.
std::string DecodeMsi(const Runs& runs, size_t at, bool validate) {
    const double* w = runs.widths.data() + at;
    const size_t available = runs.widths.size() - at;
    if (available < 2 + 8 * 2 + 3) return {};
    const double module = (w[0] + w[1]) / 3;
    if (w[0] < 1.4 * w[1] || runs.quietBefore[at / 2] < 5 * module) return {};
    std::string bits;
    size_t k = 2;
    for (; k + 2 < available; k += 2) {
        const double pair = w[k] + w[k + 1];
        if (pair < 2 * module || pair > 4 * module) return {};
        bits += w[k] > w[k + 1] ? '1' : '0';
        if (k + 3 == available || w[k + 3] >= 5 * module) break;
    }
    // The stop: a narrow bar, a wide space and a narrow bar, the last before the quiet zone.
    if (k + 2 >= available || bits.empty() || bits.back() != '0' || w[k + 2] > 1.6 * module) return {};
    bits.pop_back();
    if (bits.size() < 4 || bits.size() % 4 != 0) return {};
    std::string digits;
    for (size_t i = 0; i < bits.size(); i += 4) {
        const int d = std::stoi(bits.substr(i, 4), nullptr, 2);
        if (d > 9) return {};
        digits += static_cast<char>('0' + d);
    }
    if (validate) {
        // Modulo 10: from the right, every other digit doubled and its digits added.
        if (digits.size() < 2) return {};
        int sum = 0;
        for (size_t i = 0; i + 1 < digits.size(); ++i) {
            int d = digits[digits.size() - 2 - i] - '0';
            if (i % 2 == 0) d = d * 2 > 9 ? d * 2 - 9 : d * 2;
            sum += d;
        }
        if ((10 - sum % 10) % 10 != digits.back() - '0') return {};
    }
    return digits;
}

// ---- Pharmacode ----

// Bars only: from the right, bar i adds 2^i when narrow and twice that when wide.
std::string DecodePharmacode(const Runs& runs, size_t at) {
    if (at != 0) return {};
    const std::vector<double>& w = runs.widths;
    if (w.size() < 3 || w.size() > 2 * 16 - 1) return {};
    std::vector<double> bars, spaces;
    for (size_t i = 0; i < w.size(); ++i) (i % 2 ? spaces : bars).push_back(w[i]);
    const auto [gapLow, gapHigh] = std::minmax_element(spaces.begin(), spaces.end());
    if (*gapHigh > 1.5 * *gapLow) return {};
    // Spaces are two modules, narrow bars one and wide bars three: a space's width parts them.
    const double split = Sum(spaces.data(), static_cast<int>(spaces.size())) / spaces.size();
    for (double bar : bars)
        if (bar < 0.3 * split || bar > 2.2 * split || std::abs(bar - split) < 0.25 * split) return {};
    if (runs.quietBefore[0] < 2 * split) return {};
    long value = 0;
    for (size_t i = 0; i < bars.size(); ++i) {
        const long weight = 1L << (bars.size() - 1 - i);
        value += bars[i] > split ? 2 * weight : weight;
    }
    if (value < 3 || value > 131070) return {};
    return std::to_string(value);
}

// A scan line: `length` steps of one pixel along `step` from `start`.
struct ScanLine {
    cv::Point2d start, step;
    int length;
};

// The lines that cross a picture at `degrees` (counter-clockwise from the rows), `count` of them
// spread evenly across it, at most one a pixel.
struct LineSpread {
    cv::Point2d step, normal;
    double low = 0, high = 0;
    int count = 0;
};

// The spread of `count` lines across a picture of `size`.
LineSpread SpreadOf(cv::Size size, double degrees, int count) {
    LineSpread spread;
    const double a = degrees * CV_PI / 180;
    spread.step = cv::Point2d(std::cos(a), -std::sin(a));
    spread.normal = cv::Point2d(-spread.step.y, spread.step.x);
    const cv::Point2d corners[4] = {
        {0, 0}, {size.width - 1.0, 0}, {0, size.height - 1.0}, {size.width - 1.0, size.height - 1.0}};
    spread.low = 1e9, spread.high = -1e9;
    for (const cv::Point2d& c : corners)
        spread.low = std::min(spread.low, c.dot(spread.normal)),
        spread.high = std::max(spread.high, c.dot(spread.normal));
    spread.count = std::min(count, static_cast<int>(spread.high - spread.low) + 1);
    return spread;
}

// The line of a spread at `position`, 0 the first and `count` - 1 the last (a position between two is
// a line between them), clipped to the picture of `size`; none when it crosses too little of it.
std::optional<ScanLine> LineAt(cv::Size size, const LineSpread& spread, double position) {
    const double offset = spread.low + (position + 0.5) * (spread.high - spread.low) / spread.count;
    const cv::Point2d step = spread.step;
    // Clipped to the picture between the parameters t0 and t1 along the line.
    const cv::Point2d through = offset * spread.normal;
    double t0 = -1e9, t1 = 1e9;
    auto clip = [&](double origin, double direction, double limit) {
        if (std::abs(direction) < 1e-9) {
            if (origin < -1e-6 || origin > limit + 1e-6) t0 = 1, t1 = 0;
            return;
        }
        double enter = (0 - origin) / direction, leave = (limit - origin) / direction;
        if (enter > leave) std::swap(enter, leave);
        t0 = std::max(t0, enter), t1 = std::min(t1, leave);
    };
    clip(through.x, step.x, size.width - 1.0);
    clip(through.y, step.y, size.height - 1.0);
    const int length = static_cast<int>(std::floor(t1 - t0)) + 1;
    if (t1 > t0 && length >= 8) return ScanLine{through + t0 * step, step, length};
    return std::nullopt;
}

// The grey values along a scan line, each the mean of the samples side by side across it, `reach`
// each way, placed between pixels by interpolation.
std::vector<double> Sample(const cv::Mat& view, const ScanLine& line, int reach) {
    const cv::Point2d across(-line.step.y, line.step.x);
    std::vector<double> values(static_cast<size_t>(line.length));
    for (int i = 0; i < line.length; ++i) {
        double sum = 0;
        int n = 0;
        for (int d = -reach; d <= reach; ++d) {
            const cv::Point2d p = line.start + i * line.step + d * across;
            if (p.x < -1e-6 || p.y < -1e-6 || p.x > view.cols - 1 + 1e-6 || p.y > view.rows - 1 + 1e-6) continue;
            const int x = std::clamp(static_cast<int>(p.x), 0, view.cols - 1),
                      y = std::clamp(static_cast<int>(p.y), 0, view.rows - 1);
            const int x1 = std::min(x + 1, view.cols - 1), y1 = std::min(y + 1, view.rows - 1);
            const double fx = std::clamp(p.x - x, 0.0, 1.0), fy = std::clamp(p.y - y, 0.0, 1.0);
            sum += (1 - fy) * ((1 - fx) * view.at<uint8_t>(y, x) + fx * view.at<uint8_t>(y, x1)) +
                   fy * ((1 - fx) * view.at<uint8_t>(y1, x) + fx * view.at<uint8_t>(y1, x1));
            ++n;
        }
        values[static_cast<size_t>(i)] = n ? sum / n : 0;
    }
    return values;
}

constexpr int kLinesPerDirection = 24;

// ---- RSS Limited (GS1 DataBar Limited) ----

// A guard bar, the left data character (14 elements, 26 modules), the check character (14 elements,
// 18 modules), the right data character and the closing space and bar: 45 runs from the first bar.
constexpr int kLimitedRuns = 45;
constexpr int kLimitedCharacterValues = 2013571;

// The element widths of the check character for each checksum 0 to 88.
constexpr const char* kLimitedChecks[89] = {
    "11111111113311", "11111111123211", "11111111133111", "11111112113211", "11111112123111", "11111113113111",
    "11111211113211", "11111211123111", "11111212113111", "11111311113111", "11121111113211", "11121111123111",
    "11121112113111", "11121211113111", "11131111113111", "12111111113211", "12111111123111", "12111112113111",
    "12111211113111", "12121111113111", "13111111113111", "11111111212311", "11111111222211", "11111111232111",
    "11111112212211", "11111112222111", "11111113212111", "11111211212211", "11111211222111", "11111212212111",
    "11111311212111", "11121111212211", "11121111222111", "11121112212111", "11121211212111", "11131111212111",
    "12111111212211", "12111111222111", "12111112212111", "12111211212111", "12121111212111", "13111111212111",
    "11111111311311", "11111111321211", "11111112311211", "11121111311211", "12111111311211", "11111121112311",
    "11111121122211", "11111121132111", "11111122112211", "11121121112211", "11121121122111", "11121122112111",
    "11121221112111", "11131121112111", "12111121112211", "12111121122111", "12121121112111", "11112111112311",
    "11112111122211", "11112111132111", "11112112112211", "11112112122111", "11112211112211", "12112111112211",
    "12112111122111", "12112112112111", "12112211112111", "12122111112111", "13112111112111", "11211111112311",
    "11211111122211", "11211111132111", "11211112112211", "11211112122111", "11211113112111", "11211211112211",
    "11211211122111", "11221111112211", "21111111122211", "21111111132111", "21111112112211", "21111112122111",
    "21111113112111", "21111211122111", "21111212112111", "21121111122111", "21111111221211",
};

// The widths of n modules over some elements, each at most `widest` wide, to their number in the
// enumeration of all such widths (with none of width 1 everywhere left out when `noNarrow`).
int RssValue(const int* widths, int elements, int widest, bool noNarrow) {
    auto choose = [](int n, int r) {
        if (r < 0 || r > n) return 0L;
        long c = 1;
        for (int i = 1; i <= r; ++i) c = c * (n - r + i) / i;
        return c;
    };
    int n = 0;
    for (int i = 0; i < elements; ++i) n += widths[i];
    long value = 0;
    unsigned narrowMask = 0;
    for (int bar = 0; bar < elements - 1; ++bar) {
        int width = 1;
        for (narrowMask |= 1u << bar; width < widths[bar]; ++width, narrowMask &= ~(1u << bar)) {
            long sub = choose(n - width - 1, elements - bar - 2);
            if (noNarrow && narrowMask == 0 && n - width - (elements - bar - 1) >= elements - bar - 1)
                sub -= choose(n - width - (elements - bar), elements - bar - 2);
            if (elements - bar - 1 > 1) {
                long less = 0;
                for (int most = n - width - (elements - bar - 2); most > widest; --most)
                    less += choose(n - width - most - 1, elements - bar - 3);
                sub -= less * (elements - 1 - bar);
            } else if (n - width > widest) {
                --sub;
            }
            value += sub;
        }
        n -= width;
    }
    return static_cast<int>(value);
}

// A data character: its odd elements and its even ones fall in one of seven groups by their module
// counts; -1 for widths of none.
int LimitedCharacter(const int (&widths)[14]) {
    constexpr int kBase[7] = {0, 183064, 820064, 1000776, 1491021, 1979845, 1996939};
    constexpr int kEvenCount[7] = {28, 728, 6454, 203, 2408, 1, 16632};
    constexpr int kOddModules[7] = {17, 13, 9, 15, 11, 19, 7};
    constexpr int kEvenModules[7] = {9, 13, 17, 11, 15, 7, 19};
    constexpr int kOddWidest[7] = {6, 5, 3, 5, 4, 8, 1};
    constexpr int kEvenWidest[7] = {3, 4, 6, 4, 5, 1, 8};
    int odd[7], even[7], oddSum = 0, evenSum = 0;
    for (int i = 0; i < 7; ++i)
        odd[i] = widths[2 * i], even[i] = widths[2 * i + 1], oddSum += odd[i], evenSum += even[i];
    for (int g = 0; g < 7; ++g) {
        if (oddSum != kOddModules[g] || evenSum != kEvenModules[g]) continue;
        for (int i = 0; i < 7; ++i)
            if (odd[i] > kOddWidest[g] || even[i] > kEvenWidest[g]) return -1;
        const int oddValue = RssValue(odd, 7, kOddWidest[g], false),
                  evenValue = RssValue(even, 7, kEvenWidest[g], true);
        if (evenValue >= kEvenCount[g]) return -1;
        const int value = kBase[g] + oddValue * kEvenCount[g] + evenValue;
        return value < (g < 6 ? kBase[g + 1] : kLimitedCharacterValues) ? value : -1;
    }
    return -1;
}

// The 14 widths of a character in modules, or false when they do not round to `total`.
bool CharacterModules(const double* widths, int total, int (&modules)[14]) {
    const std::string rounded = Modules(widths, 14, total);
    if (rounded.size() != 14) return false;
    for (int i = 0; i < 14; ++i) modules[i] = rounded[static_cast<size_t>(i)] - '0';
    return true;
}

// The GTIN of 14 digits, its check digit computed; the check character is always verified.
std::string DecodeRssLimited(const Runs& runs, size_t at) {
    if (runs.widths.size() < at + kLimitedRuns) return {};
    const double* w = runs.widths.data() + at;
    const double module = Sum(w, kLimitedRuns) / 73;
    if (!GuardFits(w, 1, module) || !GuardFits(w + 43, 2, module) || runs.quietBefore[at / 2] < module) return {};
    int left[14], check[14], right[14];
    if (!CharacterModules(w + 1, 26, left) || !CharacterModules(w + 15, 18, check) ||
        !CharacterModules(w + 29, 26, right))
        return {};
    // The checksum: the widths weighted by powers of 3 modulo 89, left then right.
    int checksum = 0, weight = 1;
    for (const int* character : {left, right})
        for (int i = 0; i < 14; ++i, weight = weight * 3 % 89) checksum += weight * character[i];
    checksum %= 89;
    for (int i = 0; i < 14; ++i)
        if (kLimitedChecks[checksum][i] - '0' != check[i]) return {};
    const int leftValue = LimitedCharacter(left), rightValue = LimitedCharacter(right);
    if (leftValue < 0 || rightValue < 0) return {};
    const long long value = static_cast<long long>(leftValue) * kLimitedCharacterValues + rightValue;
    if (value > 1999999999999LL) return {};
    std::string digits = std::to_string(value);
    digits.insert(0, 13 - digits.size(), '0');
    for (char d = '0'; d <= '9'; ++d)
        if (EanChecksum(digits + d)) return digits + d;
    return {};
}

struct Reading {
    std::string text;
    int32_t type;
    char start = '0', stop = '0';
    double at = 0, to = 0;  // where along the line its first bar begins, and where its bars end
};

// The code that begins at bar run `at`, of the first symbology asked for that reads there.
std::optional<Reading> DecodeAt(const Runs& runs, size_t at, int32_t types, bool validate, bool forward) {
    if (types & (kTavoBarcodeEAN13 | kTavoBarcodeUPCA)) {
        const std::string digits = DecodeEan(runs, at, false);
        if (!digits.empty()) {
            if ((types & kTavoBarcodeUPCA) && digits[0] == '0') return Reading{digits.substr(1), kTavoBarcodeUPCA};
            if (types & kTavoBarcodeEAN13) return Reading{digits, kTavoBarcodeEAN13};
            return std::nullopt;
        }
    }
    if (types & kTavoBarcodeEAN8) {
        const std::string digits = DecodeEan(runs, at, true);
        if (!digits.empty()) {
            return Reading{digits, kTavoBarcodeEAN8};
        }
    }
    if (types & kTavoBarcodeCode128) {
        const std::string text = DecodeCode128(runs, at);
        if (!text.empty()) {
            return Reading{text, kTavoBarcodeCode128};
        }
    }
    if (types & kTavoBarcode2Of5) {
        const std::string digits = DecodeTwoOfFive(runs, at, validate);
        if (!digits.empty()) {
            return Reading{digits, kTavoBarcode2Of5};
        }
    }
    if (types & kTavoBarcodeCode39) {
        const std::string text = DecodeCode39(runs, at, validate);
        if (!text.empty()) {
            return Reading{text, kTavoBarcodeCode39};
        }
    }
    if (types & kTavoBarcodeCode93) {
        const std::string text = DecodeCode93(runs, at);
        if (!text.empty()) {
            return Reading{text, kTavoBarcodeCode93};
        }
    }
    if (types & kTavoBarcodeCodabar) {
        Reading reading{{}, kTavoBarcodeCodabar};
        reading.text = DecodeCodabar(runs, at, &reading.start, &reading.stop);
        if (!reading.text.empty()) {
            return reading;
        }
    }
    if (types & kTavoBarcodeMSI) {
        const std::string digits = DecodeMsi(runs, at, validate);
        if (!digits.empty()) {
            return Reading{digits, kTavoBarcodeMSI};
        }
    }
    if (types & kTavoBarcodeRSSLimited) {
        const std::string digits = DecodeRssLimited(runs, at);
        if (!digits.empty()) {
            return Reading{digits, kTavoBarcodeRSSLimited};
        }
    }
    // Pharmacode reads differently backwards: only left to right, the whole line one code, and so
    // not along a turned line, which has no left and right. Having no check character, it is not
    // read from a line with the blur taken out either.
    if ((types & kTavoBarcodePharmacode) && forward && !runs.restored) {
        const std::string value = DecodePharmacode(runs, at);
        if (!value.empty()) return Reading{value, kTavoBarcodePharmacode};
    }
    return std::nullopt;
}

std::vector<Reading> DecodeLine(const Runs& runs, int32_t types, bool validate, bool forward) {
    std::vector<Reading> found;
    double begins = runs.origin;
    for (size_t at = 0; at < runs.widths.size(); at += 2) {
        if (std::optional<Reading> reading = DecodeAt(runs, at, types, validate, forward)) {
            // The bars end at a space wider than four times the middle width of the runs before it.
            reading->at = reading->to = begins;
            std::vector<double> widths;
            for (size_t r = at; r < runs.widths.size(); ++r) {
                if (r % 2 == 1 && widths.size() >= 6) {
                    std::vector<double> sorted(widths);
                    std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
                    if (runs.widths[r] > 4 * sorted[sorted.size() / 2]) break;
                }
                widths.push_back(runs.widths[r]);
                reading->to += runs.widths[r];
            }
            found.push_back(std::move(*reading));
        }
        begins += runs.widths[at] + (at + 1 < runs.widths.size() ? runs.widths[at + 1] : 0);
    }
    return found;
}

// A Pharmacode's bars from the left, 'N' narrow and 'W' wide.
std::string PharmacodeBars(long value) {
    std::string bars;
    for (; value > 0; value = (value - (value % 2 ? 1 : 2)) / 2) bars += value % 2 ? 'N' : 'W';
    return {bars.rbegin(), bars.rend()};
}

// Whether the bars of Pharmacode `part` are a stretch of those of the longer Pharmacode `whole`: what a
// line that crosses some of a turned code's bars reads.
bool StretchOf(const std::pair<std::string, int32_t>& part, const std::pair<std::string, int32_t>& whole) {
    if (part.second != kTavoBarcodePharmacode || whole.second != kTavoBarcodePharmacode) return false;
    const std::string shorter = PharmacodeBars(std::stol(part.first)), longer = PharmacodeBars(std::stol(whole.first));
    return longer.size() > shorter.size() && longer.find(shorter) != std::string::npos;
}

// Whether a code of the type carries a check character that the read verifies.
bool Checked(int32_t type, bool validate) {
    switch (type) {
        case kTavoBarcodeEAN13:
        case kTavoBarcodeEAN8:
        case kTavoBarcodeUPCA:
        case kTavoBarcodeCode128:
        case kTavoBarcodeCode93:
        case kTavoBarcodeRSSLimited:
            return true;
        case kTavoBarcode2Of5:
        case kTavoBarcodeCode39:
        case kTavoBarcodeMSI:
            return validate;
        default:
            return false;
    }
}

}  // namespace
}  // namespace hv

using namespace hv;

int32_t HV_CALL tavoPrivReadBarcode(const TavoImage* image, int32_t types, const TavoROI* roi, int32_t validate,
                                    TavoHandle* report) {
    return Guarded(0, [&] {
        const TavoImage& source = ImageArgument(image);
        Require(report != nullptr && types >= 1 && types <= 2047, kTavoErrorInvalidParameter);
        CheckHandle(*report);
        Require(source.type == kTavoImageU8, kTavoErrorU8Expected);
        Require(report->count == 0 || report->elementSize == static_cast<int32_t>(sizeof(Priv_BarcodeReport)),
                kTavoErrorInvalidParameter);
        const cv::Rect area = SearchArea(source, roi);
        const cv::Mat view = source.View()(area);
        using Key = std::pair<std::string, int32_t>;
        std::map<Key, int> votes, restoredLooks, restoredLines;
        std::map<Key, std::pair<char, char>> ends;  // the output characters
        // The lines of one direction across the region, each read both ways, with the codes that each
        // read: a restored line counts half, having lost the certainty of a crisp one.
        struct Line {
            double at;  // its position among the lines of its direction
            std::map<Key, double> weights;
            // Where along the line each code's bars lie, from the line's start.
            std::map<Key, std::set<std::pair<double, double>>> places;
            std::set<Key> narrow;         // read only in its narrow band: counted where a wide band read it too
            std::vector<double> samples;  // of its first band, as its codes' places are measured
        };
        struct Direction {
            std::vector<Line> lines;
        };
        std::vector<Direction> directions;
        // A line is the mean of a band of samples across it, `reach` each way: a band wide enough to
        // even out the noise along rows and columns, across the bars of a code about upright; a
        // turned line's band is narrow, as the bars it crosses may lie aslant.
        constexpr int kReach = 3;
        auto readLine = [&](const ScanLine& scanLine, const std::vector<int>& reaches, bool turned, double at,
                            Direction& direction) {
            Line& read = direction.lines.emplace_back(Line{at, {}, {}, {}, {}});
            std::vector<double> line;
            auto readLook = [&](std::vector<double> look, bool restored) {
                std::set<Key> keys;  // a line votes once for each code it reads
                for (int way = 0; way < 2; ++way) {
                    for (Runs runs : {RunsOf(look), EdgeRunsOf(look)}) {
                        runs.restored = restored;
                        for (const auto& reading : DecodeLine(runs, types, validate != 0, way == 0 && !turned)) {
                            const Key key{reading.text, reading.type};
                            keys.insert(key);
                            ends[key] = {reading.start, reading.stop};
                            const double size = static_cast<double>(look.size());
                            read.places[key].insert(way == 0 ? std::pair{reading.at, reading.to}
                                                             : std::pair{size - reading.to, size - reading.at});
                        }
                    }
                    std::reverse(look.begin(), look.end());
                }
                return keys;
            };
            // The bands of one line read as one line: their noise is much the same. The first band
            // is the line's own; what a further, narrower band alone reads is noisier, and counts
            // only where the first band of another line read it too.
            std::set<Key> keys;
            for (int reach : reaches) {
                line = Sample(view, scanLine, reach);
                // A turned line ends at the picture's edge across the bars of a code that it cuts, not
                // in a quiet zone: dark ends close it.
                if (turned) {
                    const double darkest = *std::min_element(line.begin(), line.end());
                    line.insert(line.begin(), darkest);
                    line.push_back(darkest);
                }
                if (reach == reaches.front()) read.samples = line;
                const std::set<Key> band = readLook(line, false);
                for (const Key& key : band)
                    if (reach == reaches.front())
                        keys.insert(key);
                    else if (!keys.count(key))
                        read.narrow.insert(key);
            }
            for (const Key& key : keys) ++votes[key], read.weights[key] = 1.0;
            // Only a line with a quiet zone beside a stretch of bars has a code for the blur to hide.
            // Turned lines are not restored: that would take most of the time of a picture without a
            // code.
            if (!keys.empty() || turned || !QuietBesideBars(line)) return;
            // A line that reads nothing as it is is read again with the blur taken out of it, in four
            // strengths. What is restored has lost the certainty of a crisp line (see below).
            std::set<Key> restoredHere;
            for (double blur : {1.2, 1.6, 2.0, 2.5})
                for (const Key& key : readLook(Deblurred(line, blur), true))
                    ++restoredLooks[key], restoredHere.insert(key);
            for (const Key& key : restoredHere) ++restoredLines[key], read.weights[key] = 0.5;
        };
        auto scan = [&](double degrees) {
            Direction& direction = directions.emplace_back();
            const bool turned = std::fmod(degrees, 90) != 0;
            const LineSpread spread = SpreadOf(view.size(), degrees, kLinesPerDirection);
            for (int k = 0; k < spread.count; ++k)
                if (const auto scanLine = LineAt(view.size(), spread, k))
                    readLine(*scanLine, turned ? std::vector<int>{1} : std::vector<int>{kReach, 1}, turned, k,
                             direction);
            std::set<Key> wide;
            for (const Line& line : direction.lines)
                for (const auto& [key, weight] : line.weights) wide.insert(key);
            for (Line& line : direction.lines)
                for (const Key& key : line.narrow)
                    if (wide.count(key) && !line.weights.count(key)) ++votes[key], line.weights[key] = 1.0;
            // A code that one line alone read is looked at again along the lines halfway to its
            // neighbours, in bands apart from its own where the lines stand far enough apart, and
            // along its own line in a narrow band: a code whose bars are short is read by them too,
            // a misreading of one band's noise seldom.
            const double spacing = (spread.high - spread.low) / spread.count;
            const int besideReach = std::clamp(static_cast<int>(std::floor(spacing / 2)) - kReach - 1, 0, kReach);
            std::map<Key, std::vector<double>> readAt;
            for (const Line& line : direction.lines)
                for (const auto& [key, weight] : line.weights) readAt[key].push_back(line.at);
            std::set<double> looked;
            for (const auto& [key, at] : readAt) {
                if (at.size() != 1 || !looked.insert(at.front()).second) continue;
                for (double shift : {-0.5, 0.0, 0.5}) {
                    const double position = at.front() + shift;
                    if (position < -0.5 || position > spread.count - 0.5) continue;
                    if (const auto scanLine = LineAt(view.size(), spread, position))
                        readLine(*scanLine, {turned || shift == 0 ? 1 : besideReach}, turned, position, direction);
                }
            }
            std::sort(direction.lines.begin(), direction.lines.end(),
                      [](const Line& a, const Line& b) { return a.at < b.at; });
        };
        // A restored text counts where two lines read it and no line read another text of its type
        // when restored: the blur taken out may have put an error in place of the truth.
        auto restoredCounts = [&](const Key& key) {
            if (restoredLines[key] < 2) return false;
            for (const auto& [other, looks] : restoredLooks)
                if (other.second == key.second && other.first != key.first) return false;
            return true;
        };
        // How well each code was read in a direction: the lines that read it against all the lines
        // that cross its bars, whatever they read: those from the first to the last that read it or
        // another code of its type whose lines overlap it, and beyond them every neighbouring line
        // that crosses as many as half its bars (a stain, a scratch, a glare) without reading it. A
        // code is trusted in a direction where at least two lines read it and it outweighs every
        // such other code; its confidence is the share of those lines that read it. A place is one
        // line however many bands of it were read: the bands of one line share its noise and its
        // misreadings.
        auto confidence = [&](const Direction& direction, const Key& key) -> double {
            // Two lines, or the one line of a picture one pixel high.
            std::set<double> positions;
            for (const Line& line : direction.lines) positions.insert(line.at);
            const size_t kLeastAgreeing = std::min<size_t>(2, positions.size());
            struct Span {
                std::map<double, double> weights;  // by the lines' places
                std::map<double, const Line*> lines;
                std::vector<std::pair<double, double>> places;
                double First() const { return weights.begin()->first; }
                double Last() const { return weights.rbegin()->first; }
                double Weight() const {
                    double sum = 0;
                    for (const auto& [at, weight] : weights) sum += weight;
                    return sum;
                }
            };
            std::map<Key, Span> spans;
            for (const Line& line : direction.lines)
                for (const auto& [k, weight] : line.weights) {
                    if (k.second != key.second) continue;
                    if (weight < 1 && !restoredCounts(k)) continue;
                    Span& span = spans[k];
                    double& kept = span.weights[line.at];
                    kept = std::max(kept, weight);
                    span.lines[line.at] = &line;
                    const auto places = line.places.find(k);
                    if (places != line.places.end())
                        span.places.insert(span.places.end(), places->second.begin(), places->second.end());
                }
            const auto own = spans.find(key);
            if (own == spans.end() || own->second.weights.size() < kLeastAgreeing) return -1;
            // A code without a check character read here needs three lines: any stretch of noise
            // may read as one.
            if (!Checked(key.second, validate != 0) &&
                own->second.weights.size() < std::min<size_t>(3, positions.size()))
                return -1;
            const Span& mine = own->second;
            // Lines that agree stand side by side: the part of a code that can be read is in one
            // piece, while the same misreading on lines far apart is noise that happens to agree.
            // Lines read with the blur taken out, whose digits' like edges agree, are trusted apart.
            bool besides =
                std::any_of(mine.weights.begin(), mine.weights.end(), [](const auto& line) { return line.second < 1; });
            for (auto it = mine.weights.begin(); std::next(it) != mine.weights.end() && !besides; ++it) {
                const double next = std::next(it)->first;
                besides = std::count_if(positions.begin(), positions.end(),
                                        [&](double at) { return at > it->first && at < next; }) <= 1;
            }
            if (!besides && mine.weights.size() > 1) return -1;
            // The lines beyond those that read the code which still cross its bars: their samples
            // where the code lies swing across the middle of its grey as often as half its bars do.
            auto placeOn = [&](const Line& reader) -> std::optional<std::pair<double, double>> {
                const auto placed = reader.places.find(key);
                if (placed == reader.places.end() || placed->second.empty()) return std::nullopt;
                return *placed->second.begin();
            };
            // How often the samples between `from` and `to` pass from below `low` to above `high` or back.
            auto swings = [](const Line& line, std::pair<double, double> place, double low, double high) {
                int count = 0, state = 0;  // -1 dark, 1 light
                const int end =
                    std::min(static_cast<int>(line.samples.size()) - 1, static_cast<int>(std::ceil(place.second)));
                for (int i = std::max(0, static_cast<int>(std::floor(place.first))); i <= end; ++i) {
                    const double v = line.samples[static_cast<size_t>(i)];
                    const int now = v <= low ? -1 : v >= high ? 1 : state;
                    count += now != state && state != 0;
                    state = now;
                }
                return count;
            };
            double first = mine.First(), last = mine.Last();
            const Line& middle =
                *std::next(mine.lines.begin(), static_cast<std::ptrdiff_t>(mine.lines.size() / 2))->second;
            if (const auto place = placeOn(middle); place && !middle.samples.empty()) {
                const auto [dark, light] = RangeOf(middle.samples, static_cast<int>(std::floor(place->first)),
                                                   static_cast<int>(std::ceil(place->second)));
                const double low = dark + 0.3 * (light - dark), high = light - 0.3 * (light - dark);
                const int least = std::max(4, swings(middle, *place, low, high) / 2);
                // A line crosses the code where the nearest line that read it places it.
                auto crosses = [&](const Line& line, const Line& nearest) {
                    const auto at = placeOn(nearest);
                    return at && swings(line, *at, low, high) >= least;
                };
                std::map<double, const Line*> byPlace;
                for (const Line& line : direction.lines) byPlace.emplace(line.at, &line);
                for (auto it = byPlace.find(first);
                     it != byPlace.begin() && crosses(*std::prev(it)->second, *mine.lines.begin()->second);)
                    first = (--it)->first;
                for (auto it = std::next(byPlace.find(last));
                     it != byPlace.end() && crosses(*it->second, *mine.lines.rbegin()->second); ++it)
                    last = it->first;
            }
            // Another code of the type whose bars lie where this one's do is this code read otherwise
            // where their lines overlap those that cross this code or stand beside them.
            auto samePlace = [&](const Span& a, const Span& b) {
                for (const auto& [from, to] : a.places)
                    for (const auto& [otherFrom, otherTo] : b.places)
                        if (from < otherTo && otherFrom < to) return true;
                return false;
            };
            auto sideBySide = [&](const Span& b) {
                if (last >= b.First() && b.Last() >= first) return true;
                const double gapFrom = std::min(last, b.Last()), gapTo = std::max(first, b.First());
                int between = 0;
                for (double at : positions) between += at > gapFrom && at < gapTo;
                return between <= 1;
            };
            double from = first, to = last;
            for (const auto& [k, span] : spans) {
                if (k == key || !samePlace(mine, span) || !sideBySide(span)) continue;
                if (span.Weight() >= mine.Weight() || StretchOf(key, k)) return -1;
                from = std::min(from, span.First()), to = std::max(to, span.Last());
            }
            // The lines looked at beside a code that one line read count too.
            int lines = 0;
            for (double at : positions) lines += at >= from - 0.5 && at <= to + 0.5;
            const double share = mine.Weight() / lines;
            // Every stretch of a Pharmacode's bars is a Pharmacode of its own, which the lines that
            // enter a turned code through its side read: it is trusted where a third of the lines
            // that cross it read it.
            if (key.second == kTavoBarcodePharmacode && share < 1.0 / 3) return -1;
            return share;
        };
        auto best = [&](const Key& key) {
            double most = -1;
            for (const Direction& direction : directions) most = std::max(most, confidence(direction, key));
            return most;
        };
        auto readAny = [&] {
            for (const auto& [key, count] : votes)
                if (best(key) >= 0) return true;
            for (const auto& [key, looks] : restoredLooks)
                if (best(key) >= 0) return true;
            return false;
        };
        // Rows and columns first; where they read nothing, lines turned in steps of 15 degrees find a
        // code tilted further than its bars are long.
        scan(0);
        scan(-90);  // columns, read forwards from the top
        constexpr double kTurn = 15;
        for (double degrees = kTurn; degrees < 180; degrees += kTurn)
            if (degrees != 90 && !readAny()) scan(degrees);
        for (const auto& [key, looks] : restoredLooks)
            if (restoredCounts(key)) votes[key] += restoredLines[key];
        std::vector<std::pair<Key, double>> results;
        for (const auto& [key, count] : votes)
            if (const double share = best(key); share >= 0) results.push_back({key, share});
        std::stable_sort(results.begin(), results.end(),
                         [&](const auto& a, const auto& b) { return votes[a.first] > votes[b.first]; });
        // The old elements' texts are ended before the array is refilled.
        auto* old = static_cast<Priv_BarcodeReport*>(report->data);
        for (int32_t i = 0; i < report->count; ++i) ReleaseHandle(old[i].text);
        ResizeHandle(*report, sizeof(Priv_BarcodeReport), 0);
        ResizeHandle(*report, sizeof(Priv_BarcodeReport), static_cast<int32_t>(results.size()));
        auto* records = static_cast<Priv_BarcodeReport*>(report->data);
        for (size_t k = 0; k < results.size(); ++k) {
            Priv_BarcodeReport& record = records[k];
            const std::string& text = results[k].first.first;
            record.text = TavoHandle{};
            SetHandleText(record.text, text);
            record.outputCharacter1 = ends[results[k].first].first;
            record.outputCharacter2 = ends[results[k].first].second;
            record.confidence = std::min(1000.0, 1000.0 * results[k].second);
            record.type = results[k].first.second;
        }
        return 1;
    });
}
