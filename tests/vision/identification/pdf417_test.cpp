// PDF417: reading symbols encoded elsewhere (one row of hexadecimal a row of the symbol, the first
// module in the highest bit), drawn turned, blurred, in perspective, damaged, and several to a picture.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "tests/support/busy_machine.h"
#include "tests/vision/core/vision_fixture.h"

using namespace test;
using namespace vision_test;

namespace {

struct Symbol {
    const char* name;
    int columns;
    std::vector<const char*> rows;
    std::string text;
    bool compact = false;  // no right row indicator, a stop pattern of one bar
};

const Symbol kSymbols[] = {
    {"text, with every sub-mode and shift",
     4,
     {"FF547D5F2B9C1DD98FB5E50C1BA9C1FD148", "FF547EA3BCBB9C372A7E753C43D481FD148",
      "FF546A7C27DA19C4E8E264784BA8FDFD148", "FF546BCFB05315EF088D863B22BEF9FD148",
      "FF5475C3382C5D302D39060BA3D739FD148", "FF547AF22605D44F0897863E4BAFA1FD148",
      "FF5474EFBEAF971ECCD8C4161A9CE1FD148", "FF547D2C25FB9ED82F5EF7A632BF71FD148"},
     "PDF417 reads Text: a-b, c@d #42!"},
    {"numeric",
     3,
     {"FF5475383D67D3DE888C37D5F3FA29", "FF547A823A641D184E40D7D4C3FA29", "FF5454F03F1694C3EACF8541E3FA29",
      "FF5457DF25E7933868EE86BCFBFA29", "FF546B813E14D8B90BE5C6B883FA29", "FF547D7B2B7C1719C98477AF9BFA29",
      "FF54539C3B19D6304ED6074EFBFA29", "FF547D2636789AFDEC2F36BF7BFA29", "FF547E9923139032EDCB853BF3FA29",
      "FF54518334EF19A10F72651863FA29", "FF5469C135F397E46E13169C83FA29"},
     "12345678901234567890123456789012345678901234"},
    {"bytes in groups of six",
     5,
     {"FF547ABC3D67D8E34EAE07BCA218D1EA78FE8A4", "FF547EA3BF7B57CDEFAB04EFD27D1DFAB8FE8A4",
      "FF54753F21D610F48D5F05F0D39FA5D47EFE8A4", "FF54579E318510CE68B604431A20A1F5FAFE8A4",
      "FF5475C33D60DE412FA6E50F43E88DD730FE8A4"},
     std::string("\x00\x80\xFF\x41\x00\x42\x00\x80\xFF\x41\x00\x42\x00\x80\xFF\x41\x00\x42", 18)},
    {"bytes with a remainder",
     3,
     {"FF547ABC350C10422D8447D5F3FA29", "FF547D4C3C145E150E40D7EAE3FA29", "FF5454F0249E153C09F196A7C3FA29",
      "FF54579E273CDD1BCEE486BCFBFA29"},
     std::string("\xC3\xA9\x00\x7F\x80\x01\x02", 7)},
    {"compact",
     3,
     {"FF547D5F3ACF1466089EF4", "FF547EA3B9035E9B0C1744", "FF5454F02FCE9FA349F3B4", "FF546BCFBE97D8298EE664",
      "FF5475C33EA61767EF7714", "FF547D7B362F172C08EEF4", "FF5474EFA0A41BCE897DF4", "FF547D2C32F6143E6E8C84"},
     "Compact PDF417 reads this",
     true},
};

int Modules(const Symbol& symbol) { return 17 * symbol.columns + (symbol.compact ? 35 : 69); }

bool ModuleOf(const Symbol& symbol, int x, int row) {
    const char h = symbol.rows[static_cast<size_t>(row)][x / 4];
    const int v = h <= '9' ? h - '0' : h - 'A' + 10;
    return (v >> (3 - x % 4)) & 1;
}

// Rows three modules tall.
constexpr int kRowHeight = 3;

struct Placement {
    const Symbol* symbol;
    double centreX, centreY;
    double module = 3, angle = 0;
    // Keystone: the far side of the symbol (its top) shrinks by this share of its width.
    double keystone = 0;
    // Codewords (row, column of data) drawn as the codeword of the same column three rows further
    // down, which is of the same cluster; and a rectangle of modules (x, y, width, height) wiped out.
    std::vector<std::pair<int, int>> swapped;
    std::array<int, 4> wiped{0, 0, 0, 0};
};

bool DarkAt(const Placement& p, double px, double py) {
    const Symbol& s = *p.symbol;
    const int width = Modules(s), height = static_cast<int>(s.rows.size()) * kRowHeight;
    const double c = std::cos(p.angle * 3.14159265358979 / 180), sn = std::sin(p.angle * 3.14159265358979 / 180);
    const double dx = px - p.centreX, dy = py - p.centreY;
    // Upright coordinates in pixels about the centre; counter-clockwise on screen is a negative turn.
    double x = dx * c - dy * sn, y = dx * sn + dy * c;
    const double halfHeight = height * p.module / 2;
    const double scale = 1 - p.keystone * (halfHeight - y) / (2 * halfHeight);
    x /= scale;
    const double u = x / p.module + width / 2.0, v = y / p.module + height / 2.0;
    const int mx = static_cast<int>(std::floor(u)), my = static_cast<int>(std::floor(v));
    if (mx < 0 || my < 0 || mx >= width || my >= height) return false;
    const auto& w = p.wiped;
    if (mx >= w[0] && mx < w[0] + w[2] && my >= w[1] && my < w[1] + w[3]) return false;
    int row = my / kRowHeight, module = mx;
    for (const auto& [r, column] : p.swapped)
        if (row == r && mx >= 34 + 17 * column && mx < 51 + 17 * column) row += 3;
    return ModuleOf(s, module, row);
}

class Pdf417 : public VisionTest {
  protected:
    // The symbols on a light ground, each pixel the mean of 3 x 3 samples (and of its neighbours when
    // blurred), inside a dark frame `frame` pixels wide.
    ComPtr<IDispatch> Draw(const std::vector<Placement>& placements, int width, int height, bool blurred = false,
                           int frame = 0) {
        std::vector<double> pixels(static_cast<size_t>(width * height));
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                if (std::min({x, y, width - 1 - x, height - 1 - y}) < frame) {
                    pixels[static_cast<size_t>(y * width + x)] = 35;
                    continue;
                }
                int on = 0;
                for (int sy = 0; sy < 3; ++sy)
                    for (int sx = 0; sx < 3; ++sx)
                        on += std::any_of(placements.begin(), placements.end(), [&](const Placement& p) {
                            return DarkAt(p, x + (sx + 0.5) / 3, y + (sy + 0.5) / 3);
                        });
                pixels[static_cast<size_t>(y * width + x)] = 225 - 190 * on / 9.0;
            }
        if (blurred) {
            std::vector<double> out = pixels;
            for (int y = 1; y + 1 < height; ++y)
                for (int x = 1; x + 1 < width; ++x) {
                    double sum = 0;
                    for (int k = -1; k <= 1; ++k)
                        for (int j = -1; j <= 1; ++j) sum += pixels[static_cast<size_t>((y + k) * width + x + j)];
                    out[static_cast<size_t>(y * width + x)] = sum / 9;
                }
            pixels = out;
        }
        return MakeImage(0, width, height, pixels);
    }
    // One symbol in the middle of a picture large enough for any turn.
    ComPtr<IDispatch> DrawOne(Placement p, bool blurred = false) {
        const double w = Modules(*p.symbol) * p.module,
                     h = static_cast<double>(p.symbol->rows.size()) * kRowHeight * p.module;
        const int side = static_cast<int>(std::ceil(std::hypot(w, h))) + 24;
        p.centreX = p.centreY = side / 2.0;
        return Draw({p}, side, side, blurred);
    }
    ComPtr<IDispatch> Read(IDispatch* image, const Variant& findMultiple = Variant()) {
        ComPtr<IDispatch> report = AsObject(Call(vision.Get(), "CreateRkTavoBarcode2DReport"));
        std::vector<Variant> arguments{Variant(image), Variant(report.Get())};
        if (findMultiple.Type() != VT_EMPTY) arguments.push_back(findMultiple);
        EXPECT_EQ(Call(vision.Get(), "ReadPDF417Barcode", arguments).Long(), 0);
        return report;
    }
    ComPtr<IDispatch> Item(IDispatch* report, long index) { return AsObject(Call(report, "Item", {index})); }
};

}  // namespace

TEST_F(Pdf417, EveryCompactionModeReadsTurnedAndBlurredWithItsSize) {
    struct Drawing {
        double module, angle;
        bool blurred;
        double keystone;
    };
    // Every turn, blurred, and in perspective; a symbol of four or five rows is not yet read blurred
    // at small modules nor in perspective, and a compact one, which has only its left edge to go by,
    // not in perspective either.
    const std::vector<Drawing> some = {{3, 0, false, 0}, {3, 22, true, 0},   {3, 45, false, 0},
                                       {3, 60, true, 0}, {3, 135, false, 0}, {3, 200, false, 0}};
    std::vector<Drawing> all = some;
    all.insert(all.end(), {{2.5, 270, true, 0}, {3, 310, false, 0}, {3, 8, false, 0.06}});
    const std::vector<Drawing> compact = {{3, 0, false, 0},   {3, 22, true, 0},    {3, 60, true, 0},
                                          {3, 200, false, 0}, {2.5, 270, true, 0}, {3, 310, false, 0}};
    for (const Symbol& symbol : kSymbols)
        for (const Drawing& how : symbol.compact ? compact : symbol.rows.size() >= 8 ? all : some) {
            const std::string what = std::string(symbol.name) + " at " + std::to_string(how.angle);
            Placement p{&symbol, 0, 0, how.module, how.angle, how.keystone};
            ComPtr<IDispatch> report = Read(DrawOne(p, how.blurred).Get());
            ASSERT_EQ(Get(report.Get(), "Count").Long(), 1) << what;
            ComPtr<IDispatch> item = Item(report.Get(), 1);
            EXPECT_EQ(Get(item.Get(), "Type").Long(), 0) << what;
            EXPECT_EQ(Get(item.Get(), "Data").Bytes(), symbol.text) << what;
            EXPECT_EQ(Get(item.Get(), "Binary").Bool(), symbol.name[0] == 'b') << what;
            EXPECT_EQ(Get(item.Get(), "Rows").Long(), static_cast<long>(symbol.rows.size())) << what;
            EXPECT_EQ(Get(item.Get(), "Columns").Long(), symbol.columns) << what;
            EXPECT_EQ(Get(item.Get(), "NumErrorsCorrected").Long(), 0) << what;
            EXPECT_EQ(Get(item.Get(), "NumErasuresCorrected").Long(), 0) << what;
        }
}

TEST_F(Pdf417, TheReportTellsCornersErrorsAndErasures) {
    const Symbol& text = kSymbols[0];
    // Upright, 3 pixels a module: the corners lie half the symbol's size from the centre.
    Placement upright{&text};
    ComPtr<IDispatch> image = DrawOne(upright);
    const double w = Modules(text) * 3.0, h = 8 * kRowHeight * 3.0;
    const double centre = (static_cast<int>(std::ceil(std::hypot(w, h))) + 24) / 2.0;
    ComPtr<IDispatch> report = Read(image.Get());
    ASSERT_EQ(Get(report.Get(), "Count").Long(), 1);
    const auto corners = PointCoordinates(AsObject(Get(Item(report.Get(), 1).Get(), "BoundingPoints")).Get());
    ASSERT_EQ(corners.size(), 4u);
    const double expected[4][2] = {{-w / 2, -h / 2}, {w / 2, -h / 2}, {w / 2, h / 2}, {-w / 2, h / 2}};
    for (size_t k = 0; k < 4; ++k) {
        EXPECT_NEAR(corners[k].first, centre + expected[k][0], 1.5) << k;
        EXPECT_NEAR(corners[k].second, centre + expected[k][1], 1.5) << k;
    }
    // Two codewords that read as other valid characters are errors; a wiped out patch is erasures.
    Placement damaged{&text};
    damaged.swapped = {{0, 1}, {4, 2}};
    report = Read(DrawOne(damaged).Get());
    ComPtr<IDispatch> item = Item(report.Get(), 1);
    EXPECT_EQ(Get(item.Get(), "Data").Bytes(), text.text);
    EXPECT_EQ(Get(item.Get(), "NumErrorsCorrected").Long(), 2);
    EXPECT_EQ(Get(item.Get(), "NumErasuresCorrected").Long(), 0);
    Placement wiped{&text};
    wiped.wiped = {40, 3, 20, 6};  // across two codewords of rows 1 and 2
    report = Read(DrawOne(wiped, true).Get());
    item = Item(report.Get(), 1);
    EXPECT_EQ(Get(item.Get(), "Data").Bytes(), text.text);
    // Lines across a wiped codeword read no character, or now and then another one.
    EXPECT_EQ(Get(item.Get(), "NumErasuresCorrected").Long() + Get(item.Get(), "NumErrorsCorrected").Long(), 4);
    EXPECT_GE(Get(item.Get(), "NumErasuresCorrected").Long(), 2);
}

TEST_F(Pdf417, FindMultipleReadsEverySymbolOfThePicture) {
    const std::vector<Placement> three = {
        {&kSymbols[0], 260, 70, 2.5, 0}, {&kSymbols[1], 170, 250, 2.5, 12}, {&kSymbols[3], 480, 250, 2.5, -90}};
    ComPtr<IDispatch> image = Draw(three, 600, 420);
    ComPtr<IDispatch> all = Read(image.Get(), Variant(true));
    ASSERT_EQ(Get(all.Get(), "Count").Long(), 3);
    std::vector<std::string> texts;
    for (long k = 1; k <= 3; ++k) texts.push_back(Get(Item(all.Get(), k).Get(), "Data").Bytes());
    for (size_t k : {0u, 1u, 3u}) EXPECT_NE(std::find(texts.begin(), texts.end(), kSymbols[k].text), texts.end()) << k;
    // False is search mode 0, which reads every symbol as well.
    EXPECT_EQ(Get(Read(image.Get(), Variant(false)).Get(), "Count").Long(), 3);
    // The report is checked before FindMultiple is converted.
    CallResult wrong = Try(vision.Get(), "ReadPDF417Barcode", {Variant(image.Get()), Variant(image.Get()), "many"});
    EXPECT_NE(wrong.description.find("RkTavoBarcode2DReport"), std::string::npos);
    ComPtr<IDispatch> kept = AsObject(Call(vision.Get(), "CreateRkTavoBarcode2DReport"));
    EXPECT_NE(Try(vision.Get(), "ReadPDF417Barcode", {Variant(image.Get()), Variant(kept.Get()), "many"}).hr, S_OK);
    // Inside a region, the symbol there alone, its corners in the picture's coordinates.
    ComPtr<IDispatch> regions = Create("RkTavoRegions");
    ComPtr<IDispatch> top = AsObject(Call(vision.Get(), "MakeRectangle", {60.0, 20.0, 400.0, 100.0}));
    Call(regions.Get(), "AddRectangle", {Variant(top.Get())});
    ComPtr<IDispatch> inside = AsObject(Call(vision.Get(), "CreateRkTavoBarcode2DReport"));
    ASSERT_EQ(Call(vision.Get(), "ReadPDF417Barcode",
                   {Variant(image.Get()), Variant(inside.Get()), Variant(true), Variant(regions.Get())})
                  .Long(),
              0);
    ASSERT_EQ(Get(inside.Get(), "Count").Long(), 1);
    EXPECT_EQ(Get(Item(inside.Get(), 1).Get(), "Data").Bytes(), kSymbols[0].text);
    const auto corners = PointCoordinates(AsObject(Get(Item(inside.Get(), 1).Get(), "BoundingPoints")).Get());
    ASSERT_EQ(corners.size(), 4u);
    EXPECT_NEAR(corners[0].first, 260 - 137 * 2.5 / 2, 1.5);
    EXPECT_NEAR(corners[0].second, 70 - 24 * 2.5 / 2, 1.5);
    // Without FindMultiple, the first one alone; a report that held more items keeps only it.
    ComPtr<IDispatch> one = Read(image.Get());
    EXPECT_EQ(Get(one.Get(), "Count").Long(), 1);
    Call(vision.Get(), "ReadPDF417Barcode", {Variant(image.Get()), Variant(all.Get())});
    EXPECT_EQ(Get(all.Get(), "Count").Long(), 1);
}

// A picture larger than 600 x 600 is scanned along every second row and column and every third
// diagonal, against a mean taken a quarter the size: a symbol along each of the four directions is
// read there, also inside a dark frame, where every scan line begins on a dark pixel.
TEST_F(Pdf417, InALargePictureEveryDirectionIsRead) {
    const std::vector<Placement> four = {{&kSymbols[0], 360, 70, 2.5, 0},
                                         {&kSymbols[1], 190, 330, 2.5, 45},
                                         {&kSymbols[3], 660, 360, 2.5, 90},
                                         {&kSymbols[0], 440, 470, 2.5, 135}};
    // Also in a picture whose sides are not a whole number of the blocks its local mean is reduced by.
    for (const auto& [frame, width, height] :
         {std::array{0, 720, 640}, std::array{3, 720, 640}, std::array{0, 723, 641}}) {
        ComPtr<IDispatch> report = Read(Draw(four, width, height, false, frame).Get(), Variant(true));
        ASSERT_EQ(Get(report.Get(), "Count").Long(), 4) << frame << " " << width;
        std::vector<std::string> texts;
        for (long k = 1; k <= 4; ++k) texts.push_back(Get(Item(report.Get(), k).Get(), "Data").Bytes());
        std::sort(texts.begin(), texts.end());
        std::vector<std::string> expected = {kSymbols[0].text, kSymbols[0].text, kSymbols[1].text, kSymbols[3].text};
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(texts, expected) << frame << " " << width;
    }
}

TEST_F(Pdf417, DamagedAndHostilePicturesAreNotFound) {
    Put(vision.Get(), "ExceptionOnError", false);
    const Symbol& symbol = kSymbols[1];
    struct Case {
        const char* what;
        Placement placement;
    } cases[] = {
        // Half of every data column of the rows 2 to 8 is gone: more than the check words mend.
        {"wiped out", {&symbol, 0, 0, 3, 0, 0, {}, {34, 6, 60, 21}}},
        // Every data codeword of the top three rows read as another valid one.
        {"swapped",
         {&symbol, 0, 0, 3, 0, 0, {{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1}, {1, 2}, {2, 0}, {2, 1}, {2, 2}, {3, 0}}}},
    };
    for (const Case& c : cases) {
        ComPtr<IDispatch> report = Read(DrawOne(c.placement).Get(), Variant(true));
        EXPECT_EQ(Get(report.Get(), "Count").Long(), 0) << c.what;
    }
    // Noise, and start and stop patterns with noise between them.
    std::vector<double> noise(300 * 200);
    unsigned seed = 417;
    for (double& v : noise) v = (seed = seed * 1103515245 + 12345) >> 16 & 1 ? 220 : 30;
    for (int y = 40; y < 160; ++y)
        for (int x = 0; x < 300; ++x) {
            const int widths[] = {10, 8, 1, 1, 1, 1, 1, 1, 3};  // quiet zone, then the start
            int at = x / 2, k = 0;
            while (k < 9 && at >= widths[k]) at -= widths[k++];
            if (k < 9) noise[static_cast<size_t>(y * 300 + x)] = k % 2 ? 30 : 220;
            if (x >= 250) noise[static_cast<size_t>(y * 300 + x)] = (x - 250) / 2 % 3 ? 220 : 30;
        }
    ComPtr<IDispatch> report = Read(MakeImage(0, 300, 200, noise).Get(), Variant(true));
    EXPECT_EQ(Get(report.Get(), "Count").Long(), 0);
    // Start and stop patterns four codewords apart, over and over, with random bars between them that
    // change every few lines: many edges, every pair read, and none found.
    const int width = 640, height = 480;
    std::vector<double> stripes(static_cast<size_t>(width * height));
    std::vector<int> pattern;  // modules of one tile: quiet zone, start, 68 random modules, stop
    for (int band = 0; band * 6 < height; ++band) {
        pattern.clear();
        for (int k = 0; k < 4; ++k) pattern.push_back(0);
        int colour = 1;
        for (int w : {8, 1, 1, 1, 1, 1, 1, 3}) pattern.insert(pattern.end(), w, colour), colour = 1 - colour;
        for (int k = 0; k < 68; ++k) pattern.push_back((seed = seed * 1103515245 + 12345) >> 16 & 1);
        colour = 1;
        for (int w : {7, 1, 1, 3, 1, 1, 1, 2, 1}) pattern.insert(pattern.end(), w, colour), colour = 1 - colour;
        for (int y = band * 6; y < std::min(height, band * 6 + 6); ++y)
            for (int x = 0; x < width; ++x)
                stripes[static_cast<size_t>(y * width + x)] =
                    pattern[static_cast<size_t>(x / 2) % pattern.size()] ? 30 : 220;
    }
    report = Read(MakeImage(0, width, height, stripes).Get(), Variant(true));
    EXPECT_EQ(Get(report.Get(), "Count").Long(), 0);
    // A symbol cut off by the edge of the picture.
    Placement cut{&symbol, 40, 60, 3};
    report = Read(Draw({cut}, 200, 120).Get());
    EXPECT_EQ(Get(report.Get(), "Count").Long(), 0);
}

// A search counts its work: the same pictures read alike with every core of the machine busy.
TEST_F(Pdf417, PicturesReadAlikeOnABusyMachine) {
    const Symbol& symbol = kSymbols[1];
    const Placement placements[] = {
        {&symbol, 0, 0, 3, 25},
        {&symbol, 0, 0, 3, 0, 0.3},
        {&symbol, 0, 0, 3, 0, 0, {}, {34, 6, 60, 21}},
    };
    auto read = [&](IDispatch* image) {
        ComPtr<IDispatch> report = Read(image, Variant(true));
        const long count = Get(report.Get(), "Count").Long();
        return std::make_pair(count, count ? Get(AsObject(Call(report.Get(), "Item", {1L})).Get(), "Data").Text() : "");
    };
    for (const Placement& placement : placements) {
        ComPtr<IDispatch> image = DrawOne(placement);
        const auto quiet = read(image.Get());
        test::BusyMachine busy;
        for (int k = 0; k < 3; ++k) EXPECT_EQ(read(image.Get()), quiet);
    }
}
