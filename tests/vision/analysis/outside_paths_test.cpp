// Particle measurements on a drawn picture whose answers follow from its pixels, with the connectivity
// swept: every method that takes it finds the same particles, in the same order, twice in a row.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <thread>

#include "tests/vision/core/vision_fixture.h"

using namespace test;
using namespace vision_test;

namespace {

// The 240 pixels leave a margin round all the shapes, which reach column 20 and row 6 at most, so
// no particle touches the border. The total also serves as the image area in the formulas below.
constexpr long kWidth = 24, kHeight = 10;
constexpr double kPi = 3.14159265358979323846;
using Pixel = std::pair<long, long>;

// A w x h box of pixels from (left, top), less the pixels that `leaveOut` names.
std::vector<Pixel> Box(long left, long top, long w, long h, std::function<bool(long, long)> leaveOut = nullptr) {
    std::vector<Pixel> pixels;
    // Rows are the outer loop, so the pixels come out in raster order, and a box's front pixel is
    // its topmost and then leftmost one.
    for (long y = top; y < top + h; ++y)
        for (long x = left; x < left + w; ++x)
            if (!leaveOut || !leaveOut(x, y)) pixels.emplace_back(x, y);
    return pixels;
}

// Two 3 x 3 squares meeting at one corner; a 5 x 5 ring round a 3 x 3 hole; the same ring without its
// top-left pixel, whose hole then reaches the outside diagonally.
const std::vector<Pixel> kSquareA = Box(1, 1, 3, 3);
// Its corner (4, 4) touches the first square's corner (3, 3) only diagonally. The two are one
// particle of 18 pixels under 8-connectivity and two of 9 under 4-connectivity.
const std::vector<Pixel> kSquareB = Box(4, 4, 3, 3);
// The hole covers columns 10 to 12 and rows 3 to 5, so 9 of the 25 pixels are left out and 16
// remain.
const std::vector<Pixel> kRing = Box(9, 2, 5, 5, [](long x, long y) { return x > 9 && x < 13 && y > 2 && y < 6; });
// The missing pixel (16, 2) meets the hole only at (17, 3), by a corner. When particles connect
// over 8 neighbours the background connects over 4, so the hole stays closed; when particles
// connect over 4, the background connects over 8 and the hole runs out to the outside.
const std::vector<Pixel> kOpenRing =
    Box(16, 2, 5, 5, [](long x, long y) { return (x > 16 && x < 20 && y > 2 && y < 6) || (x == 16 && y == 2); });

// One expected particle. Its holes are stated by hand, because the same pixels have a hole or none
// depending on the connectivity, which the pixels alone do not tell.
struct Truth {
    std::vector<Pixel> pixels;
    long holes, holeArea;
};

// The particles in the order of their first pixels, as each connectivity sees them.
std::vector<Truth> Particles(bool connectivity8) {
    std::vector<Pixel> joined = kSquareA;
    joined.insert(joined.end(), kSquareB.begin(), kSquareB.end());
    // The joined squares start at (1, 1), the rings at (9, 2) and (16, 2), which is their raster
    // order. Both rings have a hole of 9 pixels here.
    if (connectivity8) return {{joined, 0, 0}, {kRing, 1, 9}, {kOpenRing, 1, 9}};
    // The second square starts in row 4, below the first row of both rings, so on its own it comes
    // last and not next to its neighbour. The open ring has no hole in this view.
    return {{kSquareA, 0, 0}, {kRing, 1, 9}, {kOpenRing, 0, 0}, {kSquareB, 0, 0}};
}

// Adds up a function of the coordinates over the particle's pixels; the means and moments below
// are all built on it.
double Sum(const std::vector<Pixel>& pixels, std::function<double(double, double)> f) {
    double sum = 0;
    for (const auto& [x, y] : pixels) sum += f(static_cast<double>(x), static_cast<double>(y));
    return sum;
}

// Counts the unbroken runs of pixels along rows, or along columns when horizontal is false. The
// closed ring has one run in its top and bottom rows and two in each of the three between, so 8,
// and its 16 pixels give a mean run of 2.
long Runs(const std::vector<Pixel>& pixels, bool horizontal) {
    std::vector<std::vector<bool>> on(kHeight, std::vector<bool>(kWidth, false));
    for (const auto& [x, y] : pixels) on[y][x] = true;
    long runs = 0;
    for (long a = 0; a < (horizontal ? kHeight : kWidth); ++a)
        for (long b = 0; b < (horizontal ? kWidth : kHeight); ++b) {
            const bool here = horizontal ? on[a][b] : on[b][a];
            // The test for b > 0 comes first, so no index of -1 is formed. A pixel on the border
            // has nothing before it and starts a run.
            const bool before = b > 0 && (horizontal ? on[a][b - 1] : on[b - 1][a]);
            if (here && !before) ++runs;
        }
    return runs;
}

// One measurement's value for one particle, from its definition.
using Measure = std::function<double(const Truth&)>;

double Left(const Truth& t) {
    // A start above every coordinate of the picture, so the first pixel replaces it.
    double left = 1e9;
    for (const auto& p : t.pixels) left = std::min(left, static_cast<double>(p.first));
    return left;
}
double Top(const Truth& t) {
    double top = 1e9;
    for (const auto& p : t.pixels) top = std::min(top, static_cast<double>(p.second));
    return top;
}
double BoxWidth(const Truth& t) {
    double right = -1;
    for (const auto& p : t.pixels) right = std::max(right, static_cast<double>(p.first));
    // Both end columns belong to the box, hence the 1: the closed ring spans columns 9 to 13 and
    // is 5 wide.
    return right - Left(t) + 1;
}
double BoxHeight(const Truth& t) {
    double bottom = -1;
    for (const auto& p : t.pixels) bottom = std::max(bottom, static_cast<double>(p.second));
    return bottom - Top(t) + 1;
}
double Area(const Truth& t) { return static_cast<double>(t.pixels.size()); }
double MeanX(const Truth& t) {
    // The mean of the pixels' whole-number coordinates, with nothing added for pixel centres: the
    // closed ring has its mean column at 11.
    return Sum(t.pixels, [](double x, double) { return x; }) / Area(t);
}
double MeanY(const Truth& t) {
    return Sum(t.pixels, [](double, double y) { return y; }) / Area(t);
}
// The first pixel met when scanning rows from the top and each row from the left. It need not lie
// on the left edge: for the open ring it is (17, 2), while the leftmost column is 16.
Pixel First(const Truth& t) {
    Pixel first = t.pixels.front();
    for (const auto& p : t.pixels)
        if (p.second < first.second || (p.second == first.second && p.first < first.first)) first = p;
    return first;
}

// Pairs the number that ParticleMeasurement takes with a formula worked out from the pixels alone,
// so the expected values do not depend on the library. The right and bottom edges, 6 and 7, lie
// one past the last pixel: 14 for a ring in columns 9 to 13. The list is built at the first call
// and shared by the tests that use it, in a fixed order.
const std::vector<std::pair<long, Measure>>& Measures() {
    static const std::vector<std::pair<long, Measure>> measures = {
        {0, MeanX},
        {1, MeanY},
        {2, [](const Truth& t) { return static_cast<double>(First(t).first); }},
        {3, [](const Truth& t) { return static_cast<double>(First(t).second); }},
        {4, Left},
        {5, Top},
        {6, [](const Truth& t) { return Left(t) + BoxWidth(t); }},
        {7, [](const Truth& t) { return Top(t) + BoxHeight(t); }},
        {16, BoxWidth},
        {17, BoxHeight},
        {18, [](const Truth& t) { return std::hypot(BoxWidth(t), BoxHeight(t)); }},
        {30, [](const Truth& t) { return Area(t) / Runs(t.pixels, true); }},
        {31, [](const Truth& t) { return Area(t) / Runs(t.pixels, false); }},
        {33, [](const Truth& t) { return 2 * std::sqrt(Area(t) / kPi); }},
        {35, Area},
        {36, [](const Truth& t) { return static_cast<double>(t.holeArea); }},
        {37, [](const Truth& t) { return Area(t) + t.holeArea; }},
        {39, [](const Truth&) { return static_cast<double>(kWidth * kHeight); }},
        {41, [](const Truth& t) { return static_cast<double>(t.holes); }},
        {42, [](const Truth& t) { return static_cast<double>(Runs(t.pixels, true)); }},
        {43, [](const Truth& t) { return static_cast<double>(Runs(t.pixels, false)); }},
        {48, [](const Truth& t) { return 100 * Area(t) / (kWidth * kHeight); }},
        {49, [](const Truth& t) { return 100 * Area(t) / (Area(t) + t.holeArea); }},
        {54, [](const Truth& t) { return Area(t) / (BoxWidth(t) * BoxHeight(t)); }},
        {58, [](const Truth& t) { return Sum(t.pixels, [](double x, double) { return x; }); }},
        {59, [](const Truth& t) { return Sum(t.pixels, [](double, double y) { return y; }); }},
        {60, [](const Truth& t) { return Sum(t.pixels, [](double x, double) { return x * x; }); }},
        {61, [](const Truth& t) { return Sum(t.pixels, [](double x, double y) { return x * y; }); }},
        {62, [](const Truth& t) { return Sum(t.pixels, [](double, double y) { return y * y; }); }},
        {68,
         [](const Truth& t) {
             const double cx = MeanX(t);
             // The mean is worked out once before the sum, and the lambda may refer to it because
             // Sum finishes before it goes out of scope. A 3 x 3 square gives 3 x (1 + 0 + 1) = 6.
             return Sum(t.pixels, [&](double x, double) { return (x - cx) * (x - cx); });
         }},
        {69,
         [](const Truth& t) {
             const double cx = MeanX(t), cy = MeanY(t);
             // The mixed moment keeps its sign and is 0 for a shape symmetric about its middle
             // column, such as one square. The two joined squares lie along the falling diagonal
             // and give 18 x 1.5 x 1.5 = 40.5.
             return Sum(t.pixels, [&](double x, double y) { return (x - cx) * (y - cy); });
         }},
        {70,
         [](const Truth& t) {
             const double cy = MeanY(t);
             return Sum(t.pixels, [&](double, double y) { return (y - cy) * (y - cy); });
         }},
    };
    return measures;
}

// Each test gets its own copy of the drawn picture, and Measured reads one measurement of all its
// particles through the vision control. The results are then held against the list from Particles
// for the same connectivity.
class OutsidePaths : public VisionTest {
  protected:
    // Drawn runs while the fixture is being constructed, after the VisionTest constructor and
    // before SetUp.
    ComPtr<IDispatch> image = Drawn();

    ComPtr<IDispatch> Drawn() {
        std::vector<double> values(kWidth * kHeight, 0);
        // The shapes share no pixel, so the order of drawing does not matter, and every pixel set
        // has the value 1 on a ground of 0.
        for (const auto* shape : {&kSquareA, &kSquareB, &kRing, &kOpenRing})
            for (const auto& [x, y] : *shape) values[y * kWidth + x] = 1;
        return MakeImage(0, kWidth, kHeight, values);
    }
    // Returns one value for each particle, in the library's order. Callers compare the length with
    // the expected particles before they index into it.
    std::vector<double> Measured(long type, long connectivity8) {
        Variant values;
        // EXPECT and not ASSERT, because the fatal form returns without a value and so does not
        // compile in a function that has a result. After a failure the caller's check of the
        // length ends the test.
        EXPECT_EQ(Call(vision.Get(), "ParticleMeasurement",
                       {Variant(image.Get()), type, Variant::ByRef(&values), 0L, connectivity8})
                      .Long(),
                  0);
        return Elements(values);
    }
};

TEST_F(OutsidePaths, EveryMeasurementOfADrawnPictureFollowsFromItsPixelsForEachConnectivity) {
    for (long connectivity8 : {1L, 0L}) {
        const std::vector<Truth> truth = Particles(connectivity8 != 0);
        for (const auto& [type, measure] : Measures()) {
            const std::vector<double> first = Measured(type, connectivity8);
            // A wrong number of particles ends the test here, since the loop below indexes both
            // lists by the same counter.
            ASSERT_EQ(first.size(), truth.size()) << "measurement " << type << " connectivity8 " << connectivity8;
            for (size_t i = 0; i < truth.size(); ++i)
                EXPECT_NEAR(first[i], measure(truth[i]), 1e-9)
                    << "measurement " << type << " of particle " << i + 1 << ", connectivity8 " << connectivity8;
            // The repeat has to be equal to the last bit, with no tolerance: the same call on the
            // same picture may not depend on what ran before.
            EXPECT_EQ(Measured(type, connectivity8), first) << "measurement " << type << " again";
        }
    }
}

// The three reports find the particles that the measurements find, for either connectivity.
TEST_F(OutsidePaths, EachReportFindsTheSameParticlesForEachConnectivity) {
    for (bool connectivity8 : {true, false}) {
        const std::vector<Truth> truth = Particles(connectivity8);
        // The methods take the connectivity in different forms: Particle and ParticleReport get
        // this number, BasicParticle the Boolean itself.
        const long flag = connectivity8 ? 1 : 0;
        ComPtr<IDispatch> full = Create("RkTavoFullParticleReport");
        ASSERT_EQ(Call(vision.Get(), "Particle", {Variant(image.Get()), Variant(full.Get()), flag}).Long(), 0);
        ComPtr<IDispatch> basic = Create("RkTavoBasicParticleReport");
        ASSERT_EQ(
            Call(vision.Get(), "BasicParticle", {Variant(image.Get()), Variant(basic.Get()), connectivity8}).Long(), 0);
        ComPtr<IDispatch> newer = Create("RkTavoParticleReport");
        // This method has one more argument before the connectivity, so the flag moves to the
        // fourth place.
        ASSERT_EQ(Call(vision.Get(), "ParticleReport", {Variant(image.Get()), Variant(newer.Get()), 0L, flag}).Long(),
                  0);
        // All three counts are settled before any item is fetched, so the loop below asks for no
        // index that a report lacks.
        for (IDispatch* report : {full.Get(), basic.Get(), newer.Get()})
            ASSERT_EQ(Get(report, "Count").Long(), static_cast<long>(truth.size())) << connectivity8;
        for (size_t i = 0; i < truth.size(); ++i) {
            // The reports count their items from 1, the expected list from 0.
            const long index = static_cast<long>(i + 1);
            const std::string where = "particle " + std::to_string(index) + " connectivity8 " + std::to_string(flag);
            ComPtr<IDispatch> f = AsObject(Call(full.Get(), "Item", {index}));
            EXPECT_EQ(Get(f.Get(), "Area").Long(), Area(truth[i])) << where;
            EXPECT_EQ(Get(f.Get(), "HoleNumber").Long(), truth[i].holes) << where;
            EXPECT_EQ(Get(f.Get(), "HoleArea").Long(), truth[i].holeArea) << where;
            // The sums of coordinates are compared with a small tolerance, while counts and box
            // edges have to match exactly.
            EXPECT_NEAR(Get(f.Get(), "SigmaX").Double(), Sum(truth[i].pixels, [](double x, double) { return x; }), 1e-3)
                << where;
            EXPECT_NEAR(Get(f.Get(), "SigmaYY").Double(), Sum(truth[i].pixels, [](double, double y) { return y * y; }),
                        1e-3)
                << where;
            ComPtr<IDispatch> box = AsObject(Get(f.Get(), "BoundingRectangle"));
            EXPECT_EQ(Get(box.Get(), "Left").Double(), Left(truth[i])) << where;
            EXPECT_EQ(Get(box.Get(), "Top").Double(), Top(truth[i])) << where;
            EXPECT_EQ(Get(box.Get(), "Width").Double(), BoxWidth(truth[i])) << where;
            EXPECT_EQ(Get(box.Get(), "Height").Double(), BoxHeight(truth[i])) << where;
            // From the basic report, the area and the width of the box are compared.
            ComPtr<IDispatch> b = AsObject(Call(basic.Get(), "Item", {index}));
            EXPECT_EQ(Get(b.Get(), "Area").Long(), Area(truth[i])) << where;
            EXPECT_EQ(Get(AsObject(Get(b.Get(), "BoundingRectangle")).Get(), "Width").Double(), BoxWidth(truth[i]))
                << where;
            ComPtr<IDispatch> n = AsObject(Call(newer.Get(), "Item", {index}));
            // The newer report hands out the area as a double and has its own names for the holes
            // and the box, so the same facts are read through other properties.
            EXPECT_EQ(Get(n.Get(), "Area").Double(), Area(truth[i])) << where;
            EXPECT_EQ(Get(n.Get(), "NumberOfHoles").Long(), truth[i].holes) << where;
            ComPtr<IDispatch> centre = AsObject(Get(n.Get(), "CenterOfMass"));
            // Means need not be exact in binary: the open ring's columns add up to 272 over 15
            // pixels, about 18.133. Hence a tolerance here and equality for the box.
            EXPECT_NEAR(Get(centre.Get(), "X").Double(), MeanX(truth[i]), 1e-4) << where;
            EXPECT_NEAR(Get(centre.Get(), "Y").Double(), MeanY(truth[i]), 1e-4) << where;
            EXPECT_EQ(Get(AsObject(Get(n.Get(), "BoundingRect")).Get(), "Left").Double(), Left(truth[i])) << where;
        }
    }
}

// Coefficients from a report follow the report's particles: the parameters that the record alone gives.
TEST_F(OutsidePaths, CoefficientsOfAReportFollowItsParticlesForEachConnectivity) {
    for (bool connectivity8 : {true, false}) {
        const std::vector<Truth> truth = Particles(connectivity8);
        ComPtr<IDispatch> full = Create("RkTavoFullParticleReport");
        // The connectivity enters only here. CalculateCoefficients takes no such argument and has
        // to follow the particles that this report holds.
        ASSERT_EQ(
            Call(vision.Get(), "Particle", {Variant(image.Get()), Variant(full.Get()), connectivity8 ? 1L : 0L}).Long(),
            0);
        // These numbers are a list of their own and do not match those of Measures(): the area is
        // 0 here and 35 there, where 0 is the mean column. Do not copy entries from one list to
        // the other.
        const std::pair<long, Measure> parameters[] = {
            {0, Area},
            {2, [](const Truth& t) { return static_cast<double>(t.holes); }},
            {4, [](const Truth& t) { return Area(t) + t.holeArea; }},
            {5, [](const Truth&) { return static_cast<double>(kWidth * kHeight); }},
            {8, MeanX},
            {9, MeanY},
            {12, [](const Truth& t) { return Left(t) + BoxWidth(t); }},
            {14, BoxWidth},
            {44, [](const Truth& t) { return Area(t) / (BoxWidth(t) * BoxHeight(t)); }},
            {49, [](const Truth& t) { return std::hypot(BoxWidth(t), BoxHeight(t)); }},
        };
        for (const auto& [parameter, measure] : parameters) {
            Variant values;
            // The call needs the image as well as its report, and returns one value for each item
            // of the report in the same order.
            ASSERT_EQ(Call(vision.Get(), "CalculateCoefficients",
                           {Variant(image.Get()), parameter, Variant(full.Get()), Variant::ByRef(&values)})
                          .Long(),
                      0);
            const std::vector<double> got = Elements(values);
            ASSERT_EQ(got.size(), truth.size()) << parameter;
            for (size_t i = 0; i < truth.size(); ++i)
                EXPECT_NEAR(got[i], measure(truth[i]), 1e-4)
                    << "parameter " << parameter << " of particle " << i + 1 << " connectivity8 " << connectivity8;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Thresholds swept across their options on pictures of known levels.

// A 9 x 9 picture of grey 100 with one pixel of `spot` in the middle, thresholded with a 3 x 3 window:
// the spot's window has the mean m = (8 x 100 + spot) / 9 and a deviation s > 0, every window that does
// not reach the spot is flat (s = 0). Bright objects are the pixels above m + k s, dark ones those
// below m - k s.
TEST_F(OutsidePaths, NiblacksThresholdFollowsItsWeightObjectsAndReplaceValue) {
    // Column 4 of row 4 in a picture 9 wide, index 40. One row up or down is 9 away, so the
    // offsets 8, 9 and 10 reach the three pixels above and below.
    const long middle = 4 * 9 + 4;
    std::vector<double> values(81, 100);
    values[middle] = 200;
    ComPtr<IDispatch> source = MakeImage(0, 9, 9, values);
    const std::vector<long> neighbours = {middle - 10, middle - 9, middle - 8, middle - 1,
                                          middle + 1,  middle + 8, middle + 9, middle + 10};
    // One setting of the options with the pixels it should mark. Objects is 0 for the bright side
    // and 1 for the dark side of the threshold.
    struct Case {
        double weight;
        long objects;
        std::vector<long> set;  // the pixels that take the replace value
    };
    // The expected set for weight -1. The threshold is then about 111 - 31 = 80, which both the
    // spot at 200 and its neighbours at 100 exceed. A flat window compares 100 with a mean of
    // exactly 100, and as equal is not above, the rest of the picture stays 0.
    std::vector<long> spotAndNeighbours = neighbours;
    spotAndNeighbours.push_back(middle);
    // For the spot s is about 31 to 33 and m - 100 about 11: the spot stays above m + k s up to k = 2.6,
    // its neighbours (their windows reach it) fall below m - k s up to k = 0.33.
    const Case cases[] = {
        {-1.0, 0, spotAndNeighbours},
        {0.0, 0, {middle}},
        {1.0, 0, {middle}},
        {2.5, 0, {middle}},
        {3.0, 0, {}},
        {5.0, 0, {}},
        {0.0, 1, neighbours},
        {0.25, 1, neighbours},
        {0.5, 1, {}},
        {2.0, 1, {}},
    };
    // The marked pixels are the same for every replace value, so only the number written into them
    // changes from round to round.
    for (float replace : {1.0f, 255.0f, 7.0f})
        for (const Case& c : cases) {
            ComPtr<IDispatch> options = Create("RkTavoLocalThresholdOptions");
            // The window has to be set to 3 x 3, because a larger one would reach the spot from
            // more pixels and the lists above would no longer hold.
            Put(options.Get(), "WindowWidth", 3L);
            Put(options.Get(), "WindowHeight", 3L);
            Put(options.Get(), "DeviationWeight", c.weight);
            Put(options.Get(), "Objects", c.objects);
            Put(options.Get(), "ReplaceValue", static_cast<double>(replace));
            ComPtr<IDispatch> dest = NewImage();
            ASSERT_EQ(Call(vision.Get(), "LocalThreshold",
                           {Variant(source.Get()), Variant(dest.Get()), Variant(options.Get())})
                          .Long(),
                      0);
            // Every pixel is checked, including those at the border whose windows reach past the
            // picture: all outside the case's set have to be 0.
            std::vector<double> expected(81, 0);
            for (long i : c.set) expected[i] = replace;
            EXPECT_EQ(Elements(Call(dest.Get(), "ImageToArray")), expected)
                << "weight " << c.weight << " objects " << c.objects << " replace " << replace;
        }
}

// Every automatic method splits a picture of two or three well-apart levels between them, numbers the
// classes from 0, and leaves one range a class that holds its level; the same call again gives the same.
TEST_F(OutsidePaths, EveryAutomaticMethodSplitsWellApartLevelsTheSameWayTwice) {
    const double levels[] = {40, 120, 200};
    for (long classes : {2L, 3L}) {
        std::vector<double> pixels;
        // For two classes the index c * 2 picks 40 and 200 and skips the middle level; for three
        // it takes all of them. Each class gets 20 pixels spread over its level, level + 1 and
        // level + 2.
        for (long c = 0; c < classes; ++c)
            for (int i = 0; i < 20; ++i) pixels.push_back(levels[classes == 2 ? c * 2 : c] + i % 3);
        ComPtr<IDispatch> source = MakeImage(0, static_cast<long>(pixels.size()), 1, pixels);
        for (long method = 0; method <= 4; ++method) {
            // The moments method keeps three moments, which determine two levels; for more classes it cuts
            // the fullest class again where its own moments fall, which need not be between levels.
            if (method == 3 && classes > 2) continue;
            std::vector<double> first;
            // The destination and the ranges are created anew in each pass, so the second result
            // cannot be a leftover of the first.
            for (int pass = 0; pass < 2; ++pass) {
                ComPtr<IDispatch> dest = NewImage();
                ComPtr<IDispatch> ranges = Create("RkTavoMultiThresholdData");
                ASSERT_EQ(Call(vision.Get(), "AutoThreshold",
                               {Variant(source.Get()), Variant(dest.Get()), classes, method, Variant(ranges.Get())})
                              .Long(),
                          0)
                    << method;
                const std::string where = "method " + std::to_string(method) + " classes " + std::to_string(classes);
                const std::vector<double> labels = Elements(Call(dest.Get(), "ImageToArray"));
                ASSERT_EQ(labels.size(), pixels.size()) << where;
                std::vector<double> expected;
                // Whole-number division gives the class, since each fills 20 pixels in turn: pixel
                // 25 belongs to class 1.
                for (size_t i = 0; i < pixels.size(); ++i) expected.push_back(static_cast<double>(i / 20));
                EXPECT_EQ(labels, expected) << where;
                ASSERT_EQ(Get(ranges.Get(), "Count").Long(), classes) << where;
                for (long c = 0; c < classes; ++c) {
                    ComPtr<IDispatch> range =
                        AsObject(Get(AsObject(Call(ranges.Get(), "Item", {c + 1})).Get(), "ThresholdRange"));
                    // The first pixel of each block has no spread added and is the lowest of its
                    // class, and the highest is 2 above it. The range has to enclose both, but
                    // where it ends in the gap between classes is left to the method.
                    const double level = pixels[c * 20];
                    EXPECT_LE(Get(range.Get(), "Min").Double(), level) << where << " class " << c;
                    EXPECT_GE(Get(range.Get(), "Max").Double(), level + 2) << where << " class " << c;
                }
                if (pass == 0)
                    first = labels;
                else
                    EXPECT_EQ(labels, first) << where;
            }
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Histograms, averages, centroids and profiles of pictures whose values are known everywhere.

// A ramp of every byte value once: each class of a histogram holds as many values as it covers.
TEST_F(OutsidePaths, AHistogramOfARampHoldsEachClassesShareForEachClassCountAndRange) {
    // The values 0 to 255 fill the 16 x 16 picture exactly, one pixel each, so a count is simply
    // the number of values that a class covers.
    std::vector<double> ramp(256);
    for (int i = 0; i < 256; ++i) ramp[i] = i;
    ComPtr<IDispatch> source = MakeImage(0, 16, 16, ramp);
    // Each range divides evenly among its classes, or equal counts could not be expected: 64 to
    // 127 gives 8 classes of 8, 100 to 109 gives 2 of 5, and 0 to 254 gives 5 of 51.
    struct Case {
        long classes;
        double min, max;  // 0 to 0: the whole range of the type
    } cases[] = {{256, 0, 0}, {128, 0, 0}, {16, 0, 0}, {4, 0, 0}, {1, 0, 0}, {8, 64, 127}, {2, 100, 109}, {5, 0, 254}};
    for (const Case& c : cases) {
        const double low = c.min == 0 && c.max == 0 ? 0 : c.min;
        const double high = c.min == 0 && c.max == 0 ? 255 : c.max;
        // Both ends of the range belong to it, hence the 1. The width of a class is also its
        // expected count.
        const double values = high - low + 1, width = values / c.classes;
        const std::string where =
            std::to_string(c.classes) + " classes over " + std::to_string(low) + " to " + std::to_string(high);
        ComPtr<IDispatch> options = Create("RkTavoHistogramOptions");
        Put(options.Get(), "NumberOfClasses", c.classes);
        ComPtr<IDispatch> range = AsObject(Get(options.Get(), "PixelRange"));
        Put(range.Get(), "Min", c.min);
        Put(range.Get(), "Max", c.max);
        // Created outside the loop of passes, so the second pass fills a report already in use and
        // must still leave one item in it.
        ComPtr<IDispatch> report = Create("RkTavoHistogramReport");
        for (int pass = 0; pass < 2; ++pass) {
            ASSERT_EQ(
                Call(vision.Get(), "Histogram2", {Variant(source.Get()), Variant(report.Get()), Variant(options.Get())})
                    .Long(),
                0)
                << where;
            ASSERT_EQ(Get(report.Get(), "Count").Long(), 1) << where;
            ComPtr<IDispatch> item = AsObject(Call(report.Get(), "Item", {1L}));
            const std::vector<double> counts = Elements(Get(item.Get(), "Histogram"));
            EXPECT_EQ(counts, std::vector<double>(c.classes, width)) << where;
            EXPECT_EQ(Get(item.Get(), "Area").Long(), static_cast<long>(values)) << where;
            // Pixels outside the range count neither for the area nor for the mean: for 64 to 127
            // the area is 64 and the mean 95.5.
            EXPECT_NEAR(Get(item.Get(), "Mean").Double(), (low + high) / 2, 1e-3) << where;
            EXPECT_EQ(Get(item.Get(), "StartValue").Double(), low) << where;
            EXPECT_NEAR(Get(item.Get(), "Interval").Double(), width, 1e-6) << where;
            // The same through the older method, which hands the counts out as an array.
            Variant older;
            ASSERT_EQ(Call(vision.Get(), "Histogram",
                           {Variant(source.Get()), Variant::ByRef(&older), c.classes, static_cast<long>(c.min),
                            static_cast<long>(c.max)})
                          .Long(),
                      0)
                << where;
            // Compared with the newer method's own counts, so the two cannot drift apart even if
            // both were to miss the expected value.
            EXPECT_EQ(Elements(older), counts) << where;
        }
    }
}

// A picture of value x + 10 y: each column's mean is x + 10 times the mean row, each row's mean the
// mean column + 10 y; each method bit fills its own averages and leaves the others empty.
TEST_F(OutsidePaths, LinearAveragesOfAPlaneForEachMethodAndRectangle) {
    const long w = 5, h = 4;
    std::vector<double> values;
    for (long y = 0; y < h; ++y)
        for (long x = 0; x < w; ++x) values.push_back(x + 10.0 * y);
    ComPtr<IDispatch> source = MakeImage(0, w, h, values);
    // The mean of consecutive rows is the middle one, top + (height - 1) / 2. For the rectangle
    // that is row 1.5, so columns 1 to 3 give 16, 17 and 18.
    const auto columns = [](long left, long width, long top, long height) {
        std::vector<double> means;
        for (long x = left; x < left + width; ++x) means.push_back(x + 10.0 * (top + (height - 1) / 2.0));
        return means;
    };
    // The counterpart for rows: the mean column of the rectangle is 2, so rows 1 and 2 give 12 and
    // 22.
    const auto rows = [](long left, long width, long top, long height) {
        std::vector<double> means;
        for (long y = top; y < top + height; ++y) means.push_back(left + (width - 1) / 2.0 + 10.0 * y);
        return means;
    };
    // The order matters: the property at index n belongs to bit n of the method, and the loops
    // below rely on it.
    const char* properties[] = {"ColumnAverages", "RowAverages", "RisingDiagonalAverages", "FallingDiagonalAverages"};
    ComPtr<IDispatch> rectangle = Create("RkTavoRectangle");
    Call(rectangle.Get(), "Initialize", {1.0, 1.0, 3.0, 2.0});  // left, top, width, height
    // The numbers 1 to 15 are all the combinations of the four bits with at least one set, so each
    // kind of average is tried alone and beside the others.
    for (long method = 1; method <= 15; ++method)
        for (bool whole : {true, false}) {
            ComPtr<IDispatch> report = Create("RkTavoLinearAveragesReport");
            std::vector<Variant> arguments = {Variant(source.Get()), Variant(report.Get()), method};
            // Leaving the argument out, and not passing an empty one, asks for the whole picture.
            if (!whole) arguments.push_back(Variant(rectangle.Get()));
            ASSERT_EQ(Call(vision.Get(), "LinearAverages2", arguments).Long(), 0) << method;
            const std::string where = "method " + std::to_string(method) + (whole ? " whole" : " rectangle");
            for (int bit = 0; bit < 4; ++bit) {
                const Variant averages = Get(report.Get(), properties[bit]);
                // An average that was not asked for reads as an error variant, and one that was
                // asked for must not. Method 5, with bits 0 and 2, has columns and rising
                // diagonals only.
                EXPECT_EQ(averages.Type() == VT_ERROR, (method & (1 << bit)) == 0) << where << " " << properties[bit];
            }
            if (method & 1) {
                EXPECT_EQ(Elements(Get(report.Get(), "ColumnAverages")),
                          whole ? columns(0, w, 0, h) : columns(1, 3, 1, 2))
                    << where;
            }
            if (method & 2) {
                EXPECT_EQ(Elements(Get(report.Get(), "RowAverages")), whole ? rows(0, w, 0, h) : rows(1, 3, 1, 2))
                    << where;
            }
            // Every diagonal of the area once: as many as its width and height make less one.
            const size_t diagonals = whole ? w + h - 1 : 3 + 2 - 1;
            // Only the number of diagonals is checked, not their means: 5 + 4 - 1 = 8 for the
            // whole picture and 3 + 2 - 1 = 4 for the rectangle.
            for (int bit : {2, 3}) {
                if (method & (1 << bit)) {
                    EXPECT_EQ(Elements(Get(report.Get(), properties[bit])).size(), diagonals) << where;
                }
            }
        }
    // Zero asks for nothing and 16 lies beyond the four bits; both are refused as being outside
    // the enumeration.
    for (long method : {0L, 16L})
        EXPECT_EQ(Try(vision.Get(), "LinearAverages2",
                      {Variant(source.Get()), Variant(Create("RkTavoLinearAveragesReport").Get()), method})
                      .scode,
                  static_cast<SCODE>(0x800A017C));
}

// The centroid weighs each pixel by its value; a mask leaves out what it does not cover.
TEST_F(OutsidePaths, TheCentroidWeighsThePixelsUnderTheMask) {
    // Three weighted pixels on a ground of 0, addressed as row times 8 plus column. The zeros add
    // nothing to the sums or to the weight.
    std::vector<double> values(8 * 6, 0);
    values[3 * 8 + 2] = 1;  // (2, 3)
    values[3 * 8 + 6] = 3;  // (6, 3)
    values[1 * 8 + 6] = 4;  // (6, 1)
    ComPtr<IDispatch> source = MakeImage(0, 8, 6, values);
    std::vector<double> maskValues(8 * 6, 0);
    // The heaviest pixel, in row 1, falls outside the mask, which shifts the centroid clearly:
    // without it the row becomes exactly 3.
    for (long y = 2; y < 6; ++y)
        for (long x = 0; x < 8; ++x) maskValues[y * 8 + x] = 1;  // rows 2 to 5 only
    ComPtr<IDispatch> mask = MakeImage(0, 8, 6, maskValues);
    for (bool masked : {false, true})
        for (int pass = 0; pass < 2; ++pass) {
            // The variants are made as doubles before they are passed by reference, and anew in
            // each pass, so no earlier answer can stand in for a missing one.
            Variant x(0.0), y(0.0);
            std::vector<Variant> arguments = {Variant(source.Get()), Variant::ByRef(&x), Variant::ByRef(&y)};
            if (masked) arguments.push_back(Variant(mask.Get()));
            ASSERT_EQ(Call(vision.Get(), "Centroid", arguments).Long(), 0);
            // Whole: (1*2 + 3*6 + 4*6) / 8, (1*3 + 3*3 + 4*1) / 8; masked: (2 + 18) / 4, 3.
            EXPECT_NEAR(x.Double(), masked ? 5.0 : 44.0 / 8, 1e-5) << masked;
            EXPECT_NEAR(y.Double(), masked ? 3.0 : 16.0 / 8, 1e-5) << masked;
            // The second method returns a point object where the first fills two variables. It is
            // compared with the first method's numbers, which were checked just before.
            ComPtr<IDispatch> point = Create("RkTavoPoint");
            std::vector<Variant> second = {Variant(source.Get()), Variant(point.Get())};
            if (masked) second.push_back(Variant(mask.Get()));
            ASSERT_EQ(Call(vision.Get(), "Centroid2", second).Long(), 0);
            EXPECT_NEAR(Get(point.Get(), "X").Double(), x.Double(), 1e-5) << masked;
            EXPECT_NEAR(Get(point.Get(), "Y").Double(), y.Double(), 1e-5) << masked;
        }
}

// A profile along a row of a ramp gives each pixel's value in order, and the same along the row backwards.
TEST_F(OutsidePaths, AProfileAlongARowGivesItsPixelsInOrderEitherWay) {
    std::vector<double> values(10 * 5, 0);
    // Only row 2 holds the ramp. A sample taken from another row would be 0 and show up at once.
    for (long x = 0; x < 10; ++x) values[2 * 10 + x] = 10.0 * x;
    ComPtr<IDispatch> source = MakeImage(0, 10, 5, values);
    for (bool forwards : {true, false}) {
        // The line runs from column 1 to 8, or back, with both ends included: eight samples, and
        // the columns at the picture's edges are left out.
        const long from = forwards ? 1 : 8, to = forwards ? 8 : 1;
        Variant samples;
        ComPtr<IDispatch> report = Create("RkTavoProfileReport");
        ASSERT_EQ(Call(vision.Get(), "LineProfile",
                       {Variant(source.Get()), from, 2L, to, 2L, Variant::ByRef(&samples), Variant(report.Get())})
                      .Long(),
                  0);
        std::vector<double> expected;
        // Walks in the direction of the line, so for the backward case the expected samples fall
        // from 80 to 10. An order taken from the picture and not from the line would fail here.
        for (long x = from; forwards ? x <= to : x >= to; x += forwards ? 1 : -1) expected.push_back(10.0 * x);
        // The samples keep the byte type of the picture and are not widened on the way out.
        EXPECT_EQ(ElementType(samples), VT_UI1);
        EXPECT_EQ(Elements(samples), expected) << forwards;
        EXPECT_EQ(Get(report.Get(), "PixelCount", {1L}).Long(), 8) << forwards;
        EXPECT_EQ(Get(report.Get(), "MinValue", {1L}).Double(), 10) << forwards;
        EXPECT_EQ(Get(report.Get(), "MaxValue", {1L}).Double(), 80) << forwards;
        // The statistics do not depend on the direction: 10 to 80 in steps of 10 has a mean of 45.
        EXPECT_NEAR(Get(report.Get(), "Mean", {1L}).Double(), 45, 1e-4) << forwards;
        ComPtr<IDispatch> item = AsObject(Call(report.Get(), "Item", {1L}));
        EXPECT_EQ(Get(AsObject(Get(item.Get(), "Coordinates")).Get(), "Count").Long(), 8) << forwards;
    }
}

// Each colour plane's histogram holds its plane's values, for each class count and under a mask.
TEST_F(OutsidePaths, ColourHistogramsCountEachPlaneForEachClassCountAndMask) {
    // Two colours, the first on 6 pixels and the second on 10. Their values differ in every plane,
    // and so do the planes within a colour, so swapped planes would be noticed.
    const long colours[2][3] = {{200, 100, 50}, {40, 220, 130}};
    std::vector<double> pixels, maskValues;
    for (int i = 0; i < 16; ++i) {
        const long* c = colours[i < 6 ? 0 : 1];
        pixels.push_back(static_cast<double>(c[0] | (c[1] << 8) | (c[2] << 16)));  // red in the low byte
        // The mask covers exactly the pixels of the first colour, so the masked histogram has a
        // single filled class of 6.
        maskValues.push_back(i < 6 ? 1 : 0);
    }
    ComPtr<IDispatch> colour = NewImage(4);
    Call(colour.Get(), "ArrayToImage", {Array2D(VT_I4, 4, 4, pixels)});
    ComPtr<IDispatch> mask = MakeImage(0, 4, 4, maskValues);
    for (bool masked : {false, true})
        for (long classes : {256L, 16L, 4L, 2L}) {
            // One report for each plane, in the order of the colour values above: the low byte
            // first.
            ComPtr<IDispatch> planes[3] = {Create("RkTavoHistogramReport"), Create("RkTavoHistogramReport"),
                                           Create("RkTavoHistogramReport")};
            std::vector<Variant> arguments = {
                Variant(colour.Get()),   0L, classes, Variant(planes[0].Get()), Variant(planes[1].Get()),
                Variant(planes[2].Get())};
            if (masked) arguments.push_back(Variant(mask.Get()));
            ASSERT_EQ(Call(vision.Get(), "ColorHistogram2", arguments).Long(), 0) << classes;
            for (int plane = 0; plane < 3; ++plane) {
                const std::string where = "plane " + std::to_string(plane + 1) + " classes " + std::to_string(classes) +
                                          (masked ? " masked" : "");
                std::vector<double> expected(classes, 0);
                const double width = 256.0 / classes;
                // The class is the value divided by the class width, with the fraction cut off.
                // With 16 classes the first colour's 200 gives 200 / 16 = 12.5, so class 12, and
                // the second's 40 gives class 2.
                expected[static_cast<size_t>(colours[0][plane] / width)] += 6;
                if (!masked) expected[static_cast<size_t>(colours[1][plane] / width)] += 10;
                ComPtr<IDispatch> item = AsObject(Call(planes[plane].Get(), "Item", {1L}));
                EXPECT_EQ(Elements(Get(item.Get(), "Histogram")), expected) << where;
                EXPECT_EQ(Get(item.Get(), "Area").Long(), masked ? 6 : 16) << where;
                // The mean comes from the pixel values and not from the classes, so it is the same
                // for every class count. For the first plane it is (6 x 200 + 10 x 40) / 16 = 100,
                // or 200 under the mask.
                const double mean =
                    masked ? colours[0][plane] : (6.0 * colours[0][plane] + 10.0 * colours[1][plane]) / 16;
                EXPECT_NEAR(Get(item.Get(), "Mean").Double(), mean, 1e-3) << where;
            }
        }
}

// Every core kept busy: the measurements and the automatic classes come out as on an idle machine.
TEST_F(OutsidePaths, OnABusyMachineTheMeasurementsAreTheSame) {
    // The reference values are taken before any of the extra threads starts.
    std::vector<std::vector<double>> idle;
    for (const auto& [type, measure] : Measures()) idle.push_back(Measured(type, 1));
    std::atomic<bool> stop{false};
    std::vector<std::thread> spinners;
    // hardware_concurrency may return 0 when the number is not known, so at least two threads are
    // started.
    for (unsigned i = 0; i < std::max(2u, std::thread::hardware_concurrency()); ++i)
        spinners.emplace_back([&] {
            // Volatile makes each step a real access, so the loop cannot be reduced to nothing.
            // The stop flag guards no other data, so a relaxed read is enough.
            volatile unsigned long spin = 0;
            while (!stop.load(std::memory_order_relaxed)) spin = spin + 1;
        });
    for (int pass = 0; pass < 3; ++pass) {
        size_t i = 0;
        // The list has a fixed order, so the counter keeps each value beside its own reference.
        // The check has to stay non-fatal: leaving the test here would destroy threads that are
        // still joinable, and that ends the whole program.
        for (const auto& [type, measure] : Measures()) EXPECT_EQ(Measured(type, 1), idle[i++]) << type;
    }
    // Has to come before the joins, which would otherwise wait for loops that do not end.
    stop = true;
    for (auto& spinner : spinners) spinner.join();
}

// ---------------------------------------------------------------------------------------------
// Pixel arithmetic with each operand a constant or an image: the exact result rounded to nearest
// (halves to even) and saturated to the type.

double Saturated(double value, short type) {
    // 2.5 becomes 2 and 3.5 becomes 4. The mode is the floating-point environment's current one,
    // so a changed rounding mode would change the expected values.
    const double rounded = std::nearbyint(value);  // the default rounding: halves to even
    // Rounding comes first and the limits second. Type 0 is limited to a byte, and any other type
    // to a signed 16-bit number.
    if (type == 0) return std::clamp(rounded, 0.0, 255.0);
    return std::clamp(rounded, -32768.0, 32767.0);
}

TEST_F(OutsidePaths, ArithmeticOfEachOperandRoundsHalvesToEvenAndSaturates) {
    using Op = std::function<double(double, double)>;
    // Each method's name stands beside its exact result in doubles, before rounding. The pixel is
    // the first operand, which matters for Subtract and Divide, and a division by zero is expected
    // to give 0.
    const std::pair<const char*, Op> operations[] = {
        {"Add", [](double p, double c) { return p + c; }},
        {"Subtract", [](double p, double c) { return p - c; }},
        {"Multiply", [](double p, double c) { return p * c; }},
        {"Divide", [](double p, double c) { return c == 0 ? 0 : p / c; }},
        {"AbsoluteDifference", [](double p, double c) { return std::abs(p - c); }},
        {"Min", [](double p, double c) { return std::min(p, c); }},
        {"Max", [](double p, double c) { return std::max(p, c); }},
        {"Average", [](double p, double c) { return (p + c) / 2; }},
    };
    // Some constants lie outside the pixel type on purpose. They have to enter the calculation
    // unchanged, with only the result limited: the byte 5 less -7 is 12, not 5, and the difference
    // of 100 and 300 is 200, not 155.
    struct Type {
        short type;
        std::vector<double> pixels, constants;
    } types[] = {
        {0, {0, 1, 2, 3, 5, 100, 127, 128, 200, 254, 255}, {0, 1, 2.5, 3, 127.5, 255, 300, -7}},
        {1, {-32768, -300, -1, 0, 1, 3, 32767}, {0, -1.5, 2, 2.5, 40000, -40000}},
    };
    for (const Type& t : types) {
        ComPtr<IDispatch> source = MakeImage(t.type, static_cast<long>(t.pixels.size()), 1, t.pixels);
        // The operand image is the same row backwards, which pairs small values with large ones.
        // For bytes, the last pixel, 255, meets 0 and so covers the division by zero in an image.
        std::vector<double> reversed(t.pixels.rbegin(), t.pixels.rend());
        ComPtr<IDispatch> operand = MakeImage(t.type, static_cast<long>(reversed.size()), 1, reversed);
        for (const auto& [name, op] : operations) {
            // The second operand comes through a function of the index, so one check serves both a
            // constant and an image.
            const auto expect = [&](const std::vector<double>& got, std::function<double(size_t)> other,
                                    const std::string& where) {
                // Inside the lambda a fatal failure returns from the lambda only, so the remaining
                // combinations are still tried.
                ASSERT_EQ(got.size(), t.pixels.size()) << where;
                for (size_t i = 0; i < got.size(); ++i)
                    EXPECT_EQ(got[i], Saturated(op(t.pixels[i], other(i)), t.type))
                        << where << ": " << t.pixels[i] << " and " << other(i);
            };
            for (double c : t.constants) {
                ComPtr<IDispatch> dest = NewImage(t.type);
                ASSERT_EQ(Call(vision.Get(), name, {Variant(source.Get()), c, Variant(dest.Get())}).Long(), 0) << name;
                // The same constant for every pixel, so the index is ignored.
                expect(
                    Elements(Call(dest.Get(), "ImageToArray")), [&](size_t) { return c; },
                    std::string(name) + " type " + std::to_string(t.type) + " constant " + std::to_string(c));
            }
            ComPtr<IDispatch> dest = NewImage(t.type);
            ASSERT_EQ(
                Call(vision.Get(), name, {Variant(source.Get()), Variant(operand.Get()), Variant(dest.Get())}).Long(),
                0)
                << name;
            expect(
                Elements(Call(dest.Get(), "ImageToArray")), [&](size_t i) { return reversed[i]; },
                std::string(name) + " type " + std::to_string(t.type) + " image");
            // In place: the source is its own destination.
            ComPtr<IDispatch> same = MakeImage(t.type, static_cast<long>(t.pixels.size()), 1, t.pixels);
            ASSERT_EQ(
                Call(vision.Get(), name, {Variant(same.Get()), Variant(operand.Get()), Variant(same.Get())}).Long(), 0)
                << name;
            // The expected values come from the original list, because the image itself has been
            // overwritten by the result. An operation that read back pixels it had already written
            // would show here.
            expect(
                Elements(Call(same.Get(), "ImageToArray")), [&](size_t i) { return reversed[i]; },
                std::string(name) + " type " + std::to_string(t.type) + " in place");
        }
    }
}

// Logic on bytes, with and without the negation, and each comparison clearing what it holds for.
TEST_F(OutsidePaths, LogicAndComparisonsOfEachOperatorOnBytes) {
    // Low bits, high bits, alternating patterns and both extremes, so that each operator meets set
    // and clear bits in either half of the byte.
    const std::vector<double> pixels = {0, 1, 0x0F, 0x55, 0x80, 0xAA, 0xF0, 0xFF};
    ComPtr<IDispatch> source = MakeImage(0, 8, 1, pixels);
    using Op = std::function<long(long, long)>;
    const std::pair<const char*, Op> logic[] = {
        {"And", [](long p, long c) { return p & c; }},
        {"Or", [](long p, long c) { return p | c; }},
        {"Xor", [](long p, long c) { return p ^ c; }},
    };
    // The constants include no bits and all bits, where And, Or and Xor clear, keep, fill or
    // invert a pixel completely.
    for (const auto& [name, op] : logic)
        for (long c : {0L, 0x0FL, 0xAAL, 0xFFL})
            for (bool negate : {false, true}) {
                ComPtr<IDispatch> dest = NewImage(0);
                ASSERT_EQ(Call(vision.Get(), name, {Variant(source.Get()), c, Variant(dest.Get()), negate}).Long(), 0);
                std::vector<double> expected;
                for (double p : pixels) {
                    const long value = op(static_cast<long>(p), c);
                    // The complement of a long sets all the bits above the byte as well, so it is
                    // cut back to 8 bits: the complement of 0x0F has to be 0xF0.
                    expected.push_back(negate ? (~value & 0xFF) : value);
                }
                EXPECT_EQ(Elements(Call(dest.Get(), "ImageToArray")), expected)
                    << name << " " << c << (negate ? " negated" : "");
            }
    // The number passed as the operator, with the relation that it stands for. The pixel is on the
    // left and the constant on the right.
    const std::pair<short, std::function<bool(double, double)>> comparisons[] = {
        {3, [](double p, double c) { return p < c; }},  {4, [](double p, double c) { return p <= c; }},
        {5, [](double p, double c) { return p == c; }}, {6, [](double p, double c) { return p >= c; }},
        {7, [](double p, double c) { return p > c; }},
    };
    // All four constants also occur among the pixels, so the equal case is met each time and tells
    // "less" from "less or equal".
    for (const auto& [op, clears] : comparisons)
        for (double c : {0.0, 0x55 * 1.0, 0x80 * 1.0, 255.0}) {
            ComPtr<IDispatch> dest = NewImage(0);
            ASSERT_EQ(Call(vision.Get(), "Compare", {Variant(source.Get()), c, Variant(dest.Get()), op}).Long(), 0);
            std::vector<double> expected;
            // Where the relation holds the pixel becomes 0, and elsewhere it keeps its value and
            // is not set to 1. Operator 3 against 0x80 clears 0, 1, 0x0F and 0x55 and leaves the
            // other four as they were.
            for (double p : pixels) expected.push_back(clears(p, c) ? 0 : p);
            EXPECT_EQ(Elements(Call(dest.Get(), "ImageToArray")), expected) << "operator " << op << " against " << c;
        }
    // A mask keeps the pixels under its nonzero pixels and clears the others.
    ComPtr<IDispatch> mask = MakeImage(0, 8, 1, {1, 0, 255, 0, 7, 0, 0, 1});
    ComPtr<IDispatch> masked = NewImage(0);
    ASSERT_EQ(Call(vision.Get(), "Mask", {Variant(source.Get()), Variant(mask.Get()), Variant(masked.Get())}).Long(),
              0);
    // The mask values 1, 255 and 7 count alike: the pixels come through unscaled at positions 0,
    // 2, 4 and 7. The one at position 0 is kept too, but is 0 itself.
    EXPECT_EQ(Elements(Call(masked.Get(), "ImageToArray")), (std::vector<double>{0, 0, 0x0F, 0, 0x80, 0, 0, 0xFF}));
}

}  // namespace
