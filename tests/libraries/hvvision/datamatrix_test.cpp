// DataMatrix ECC 200 from cell patterns that an independent encoder produced for known texts, drawn
// turned, blurred, inverted and mirrored, and graded.
#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "hvvision/codes.h"
#include "tests/libraries/hvvision/library_fixture.h"
#include "tests/support/datamatrix_symbols.h"
#include "tests/support/busy_machine.h"

namespace {

using DataMatrix = LibraryTest;

struct Symbol {
    std::vector<const char*> rows;  // hexadecimal, most significant bit first: 1 is a dark cell
    const char* text;
};

// Encoded elsewhere; the bottom row is the finder's, all dark, and gives the width.
const Symbol kSquare = {{"AA8", "C7C", "C88", "C14", "DA0", "95C", "8A0", "F4C", "818", "FFC"}, "1234"};
const Symbol kRectangle = {{"AAAAAA8", "B66D184", "D529EC8", "CD8586C", "9F757C8", "F3C668C", "C46BA90", "8A5336C",
                            "82D65A0", "B5BC134", "A4E5718", "FFFFFFC"},
                           "RkTavo_DataMatrix"};
const Symbol kNarrow = {{"AAAA8", "A5D44", "A6058", "DD2CC", "96288", "FDC2C", "B0E88", "FFFFC"}, "RT"};
const Symbol kLarge = {
    {"AAAAAA8", "F94FDA4", "D955F40", "F890F8C", "9E0CDA8", "D74B714", "9855458", "AEA2B24", "93050C8",
     "81CA61C", "9838470", "ABB1C04", "FCA66E8", "C858C84", "C088F30", "9BA5204", "E3E7CC0", "C846E14",
     "9EF9C30", "B7189F4", "A6B7F38", "8041934", "8E86AD8", "B7439EC", "80A17D0", "FFFFFFC"},
    "The_quick_brown_fox_jumps_over_the_lazy_dog_0123456789"};

struct Cells {
    std::vector<std::vector<bool>> dark;
    int Rows() const { return static_cast<int>(dark.size()); }
    int Columns() const { return static_cast<int>(dark[0].size()); }
};

Cells CellsOf(const Symbol& symbol) {
    Cells cells;
    int width = 0;
    for (const char* row : symbol.rows) {
        std::vector<bool> bits;
        for (const char* h = row; *h; ++h) {
            const int v = *h <= '9' ? *h - '0' : *h - 'A' + 10;
            for (int b = 3; b >= 0; --b) bits.push_back((v >> b) & 1);
        }
        cells.dark.push_back(bits);
    }
    for (bool b : cells.dark.back()) width += b;
    for (auto& row : cells.dark) row.resize(width);
    return cells;
}

struct Look {
    double cell = 6;     // pixels a cell
    double degrees = 0;  // turned counterclockwise
    bool inverted = false;
    bool mirrored = false;
    double dark = 20, light = 235;
    bool blurred = false;
};

// The symbol in the middle of a picture with room around it, sampled four times a pixel.
std::vector<uint8_t> Draw(const Cells& cells, const Look& look, int* width, int* height) {
    const double w = cells.Columns() * look.cell, h = cells.Rows() * look.cell;
    const int side = static_cast<int>(std::hypot(w, h) + 8 * look.cell);
    *width = *height = side;
    const double a = look.degrees * 3.14159265358979 / 180, c = std::cos(a), s = std::sin(a);
    std::vector<double> values(static_cast<size_t>(side) * side);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            double sum = 0;
            for (int k = 0; k < 4; ++k) {
                const double px = x + 0.25 + 0.5 * (k % 2) - side / 2.0, py = y + 0.25 + 0.5 * (k / 2) - side / 2.0;
                // Back into the symbol's frame: turned back, then mirrored.
                double u = c * px - s * py + w / 2, v = s * px + c * py + h / 2;
                if (look.mirrored) u = w - u;
                const int col = static_cast<int>(std::floor(u / look.cell)),
                          row = static_cast<int>(std::floor(v / look.cell));
                bool dark = row >= 0 && col >= 0 && row < cells.Rows() && col < cells.Columns() && cells.dark[row][col];
                if (look.inverted) dark = !dark;
                sum += dark ? look.dark : look.light;
            }
            values[static_cast<size_t>(y) * side + x] = sum / 4;
        }
    if (look.blurred) {
        std::vector<double> out(values);
        for (int y = 1; y + 1 < side; ++y)
            for (int x = 1; x + 1 < side; ++x) {
                double sum = 0;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) sum += values[static_cast<size_t>(y + dy) * side + x + dx];
                out[static_cast<size_t>(y) * side + x] = sum / 9;
            }
        values = out;
    }
    return std::vector<uint8_t>(values.begin(), values.end());
}

struct Report {
    Priv_DataMatrixReport record{};
    Report() {
        tavoPrivHandleInit(&record.data);
        tavoPrivHandleAllocate(&record.boundingPoints);
        tavoPrivHandleInit(record.boundingPoints);
    }
    ~Report() {
        tavoPrivHandleRelease(&record.data);
        tavoPrivHandleFree(record.boundingPoints);
    }
    std::string Text() const {
        void* data = nullptr;
        int32_t count = 0;
        tavoPrivHandleGetData(&record.data, &data);
        tavoPrivHandleGetCount(&record.data, &count);
        return std::string(static_cast<const char*>(data), count);
    }
    std::vector<TavoPoint> Corners() const {
        void* data = nullptr;
        int32_t count = 0;
        tavoPrivHandleGetData(record.boundingPoints, &data);
        tavoPrivHandleGetCount(record.boundingPoints, &count);
        return std::vector<TavoPoint>(static_cast<TavoPoint*>(data), static_cast<TavoPoint*>(data) + count);
    }
};

struct Options {
    Priv_DataMatrixDescriptionOptions description{0, 0, 0, 0, -2, -2, -2, 80, -2};
    Priv_DataMatrixSizeOptions size{0, 0, 10};
    Priv_DataMatrixSearchOptions search{0, 0, 30, -2, -2, -2, 5, 500, 5};
};

// Reads `image` with `options`: the library's status.
int32_t ReadImage(const TavoImage* image, const Options& options, Report& report, int32_t grading = 0) {
    return tavoPrivReadDataMatrixBarcode2(image, nullptr, grading, &options.description, &options.size, &options.search,
                                          &report.record);
}

// Reads a picture of 8-bit pixels into `image`: 0 when the picture cannot be made.
int32_t ReadPixels(ScopedImage& image, const std::vector<uint8_t>& pixels, int width, int height,
                   const Options& options, Report& report, int32_t grading = 0) {
    const int32_t made = tavoArrayToImage(image, pixels.data(), width, height);
    EXPECT_EQ(made, 1);
    return made == 1 ? ReadImage(image, options, report, grading) : 0;
}
int32_t ReadPixels(const std::vector<uint8_t>& pixels, int width, int height, const Options& options, Report& report) {
    ScopedImage image(kTavoImageU8);
    return ReadPixels(image, pixels, width, height, options, report);
}

int32_t Read(const Cells& cells, const Look& look, const Options& options, Report& report, int32_t grading = 0,
             ScopedImage* keep = nullptr) {
    int width, height;
    const std::vector<uint8_t> pixels = Draw(cells, look, &width, &height);
    ScopedImage local(kTavoImageU8);
    return ReadPixels(keep ? *keep : local, pixels, width, height, options, report, grading);
}

// Reads a 1280 x 1024 picture with the default options.
int32_t ReadScene(ScopedImage& image, const std::vector<uint8_t>& scene, Report& report) {
    return ReadPixels(image, scene, 1280, 1024, Options(), report);
}

}  // namespace

TEST_F(DataMatrix, SymbolsReadTurnedAndBlurredWithTheirSizeAndCorners) {
    const struct {
        const Symbol* symbol;
        bool rectangle;
    } symbols[] = {{&kSquare, false}, {&kLarge, false}, {&kRectangle, true}, {&kNarrow, true}};
    for (const auto& s : symbols) {
        const Cells cells = CellsOf(*s.symbol);
        for (double degrees : {0.0, 33.0, 90.0, 200.0}) {
            for (bool blurred : {false, true}) {
                SCOPED_TRACE(std::string(s.symbol->text) + " at " + std::to_string(degrees) +
                             (blurred ? " blurred" : ""));
                Options options;
                options.description.rectangle = s.rectangle;
                Report report;
                ASSERT_EQ(Read(cells, {.cell = 5, .degrees = degrees, .blurred = blurred}, options, report), 1);
                ASSERT_TRUE(report.record.found);
                EXPECT_EQ(report.Text(), s.symbol->text);
                EXPECT_EQ(report.record.rows, cells.Rows());
                EXPECT_EQ(report.record.columns, cells.Columns());
                EXPECT_EQ(report.record.numErrorsCorrected, 0);
                EXPECT_EQ(report.record.polarity, 0);
                EXPECT_EQ(report.record.mirrored, 0);
                EXPECT_GT(report.record.borderIntegrity, 95);
                // The corners lie a symbol's diagonal apart.
                const std::vector<TavoPoint> corners = report.Corners();
                ASSERT_EQ(corners.size(), 4u);
                const double diagonal = std::hypot(corners[0].x - corners[2].x, corners[0].y - corners[2].y);
                EXPECT_NEAR(diagonal, 5 * std::hypot(cells.Rows(), cells.Columns()), 4);
            }
        }
    }
}

TEST_F(DataMatrix, InvertedAndMirroredSymbolsAreReadAndSaidSo) {
    const Cells cells = CellsOf(kLarge);
    for (bool inverted : {false, true})
        for (bool mirrored : {false, true}) {
            Report report;
            ASSERT_EQ(Read(cells, {.degrees = 15, .inverted = inverted, .mirrored = mirrored}, Options{}, report), 1);
            ASSERT_TRUE(report.record.found) << inverted << mirrored;
            EXPECT_EQ(report.Text(), kLarge.text);
            EXPECT_EQ(report.record.polarity, inverted ? 1 : 0);
            EXPECT_EQ(report.record.mirrored, mirrored ? 1 : 0);
            // A description that excludes what the symbol is finds nothing.
            Options strict;
            strict.description.polarity = inverted ? 0 : 1;
            ASSERT_EQ(Read(cells, {.degrees = 15, .inverted = inverted, .mirrored = mirrored}, strict, report), 1);
            EXPECT_FALSE(report.record.found);
        }
}

TEST_F(DataMatrix, FlippedCellsAreCorrectedAndCounted) {
    Cells cells = CellsOf(kLarge);
    // Three cells far apart inside the data, each in another codeword.
    const int flipped[][2] = {{3, 3}, {12, 14}, {20, 8}};
    for (const auto& f : flipped) cells.dark[f[0]][f[1]] = !cells.dark[f[0]][f[1]];
    Report report;
    ASSERT_EQ(Read(cells, {}, Options{}, report), 1);
    ASSERT_TRUE(report.record.found);
    EXPECT_EQ(report.Text(), kLarge.text);
    EXPECT_EQ(report.record.numErrorsCorrected, 3);
}

TEST_F(DataMatrix, OptionsNarrowTheSearch) {
    const Cells square = CellsOf(kSquare), rectangle = CellsOf(kRectangle);
    Report report;
    // A rectangle is not looked for unless asked.
    ASSERT_EQ(Read(rectangle, {}, Options{}, report), 1);
    EXPECT_FALSE(report.record.found);
    Options sized;
    sized.description.rows = 12;
    ASSERT_EQ(Read(square, {}, sized, report), 1);
    EXPECT_FALSE(report.record.found);
    sized.description.rows = 10;
    ASSERT_EQ(Read(square, {}, sized, report), 1);
    EXPECT_TRUE(report.record.found);
    Options small;
    small.size.maxSize = 40;  // the symbol is 60 pixels a side
    ASSERT_EQ(Read(square, {}, small, report), 1);
    EXPECT_FALSE(report.record.found);
    Options upright;
    upright.search.rotationMode = 1;
    ASSERT_EQ(Read(square, {.degrees = 90}, upright, report), 1);
    EXPECT_FALSE(report.record.found);
    ASSERT_EQ(Read(square, {.degrees = 2}, upright, report), 1);
    EXPECT_TRUE(report.record.found);
    // ECC 000 to 140 has no decoder here.
    Options old;
    old.description.ecc = 100;
    EXPECT_EQ(Read(square, {}, old, report), 0);
    EXPECT_EQ(TakeError(), kTavoErrorCodeTypeNotSupported);
}

TEST_F(DataMatrix, GradesFollowThePrint) {
    const Cells cells = CellsOf(kLarge);
    Priv_AIMGradeReport crisp{}, faint{};
    {
        ScopedImage image(kTavoImageU8);
        Report report;
        ASSERT_EQ(Read(cells, {.degrees = 10}, Options{}, report, kTavoDataMatrixGradingAIM, &image), 1);
        ASSERT_EQ(tavoGradeDataMatrixBarcodeAIM(image, &crisp), 1);
    }
    {
        ScopedImage image(kTavoImageU8);
        Report report;
        ASSERT_EQ(Read(cells, {.degrees = 10, .dark = 100, .light = 150}, Options{}, report, kTavoDataMatrixGradingAIM,
                       &image),
                  1);
        ASSERT_TRUE(report.record.found);
        ASSERT_EQ(tavoGradeDataMatrixBarcodeAIM(image, &faint), 1);
    }
    EXPECT_EQ(crisp.symbolContrastGrade, 4);
    EXPECT_EQ(crisp.decodingGrade, 4);
    EXPECT_EQ(crisp.unusedErrorCorrectionGrade, 4);
    EXPECT_EQ(crisp.axialNonuniformityGrade, 4);
    EXPECT_GT(crisp.symbolContrast, 75);
    EXPECT_LT(faint.symbolContrast, 25);
    EXPECT_LT(faint.symbolContrastGrade, crisp.symbolContrastGrade);
    EXPECT_LE(faint.overallGrade, faint.symbolContrastGrade);
    // A read without grading leaves nothing to grade.
    ScopedImage image(kTavoImageU8);
    Report report;
    ASSERT_EQ(Read(cells, {}, Options{}, report, kTavoDataMatrixGradingNone, &image), 1);
    Priv_AIMGradeReport none{};
    EXPECT_EQ(tavoGradeDataMatrixBarcodeAIM(image, &none), 0);
    EXPECT_EQ(TakeError(), kTavoErrorNoGradingData);
}

// A large picture is searched where its contrast is strong: the code among noise, and nothing in noise.
TEST_F(DataMatrix, ACodeAmongNoiseInALargePicture) {
    const Cells cells = CellsOf(kLarge);
    int width, height;
    const std::vector<uint8_t> code = Draw(cells, {.cell = 8, .degrees = 20}, &width, &height);
    std::vector<uint8_t> scene(1280 * 1024);
    unsigned seed = 1;
    for (auto& p : scene) seed = seed * 1103515245 + 12345, p = 90 + (seed >> 16) % 80;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) scene[(400 + y) * 1280 + 700 + x] = code[y * width + x];
    ScopedImage image(kTavoImageU8);
    Report report;
    ASSERT_EQ(ReadScene(image, scene, report), 1);
    ASSERT_TRUE(report.record.found);
    EXPECT_EQ(report.Text(), kLarge.text);
    const std::vector<TavoPoint> corners = report.Corners();
    for (const TavoPoint& p : corners) EXPECT_TRUE(p.x > 700 && p.x < 700 + width && p.y > 400 && p.y < 400 + height);
    std::fill(scene.begin(), scene.end(), 128);
    ASSERT_EQ(ReadScene(image, scene, report), 1);
    EXPECT_FALSE(report.record.found);
    EXPECT_TRUE(report.Corners().empty());
}

// Cells of two or three pixels, as a camera far from a large symbol sees them.
TEST_F(DataMatrix, FineCellsAreRead) {
    const Cells cells = CellsOf(kLarge);
    for (const Look& look : {Look{.cell = 2.5, .degrees = 10, .blurred = true}, Look{.cell = 2, .degrees = 0},
                             Look{.cell = 3, .degrees = 35, .inverted = true}}) {
        SCOPED_TRACE(std::to_string(look.cell) + " pixels a cell at " + std::to_string(look.degrees));
        Report report;
        ASSERT_EQ(Read(cells, look, Options{}, report), 1);
        ASSERT_TRUE(report.record.found);
        EXPECT_EQ(report.Text(), kLarge.text);
        EXPECT_EQ(report.record.rows, cells.Rows());
        // The corners are the picture's, not those of the enlarged look at it.
        const std::vector<TavoPoint> corners = report.Corners();
        ASSERT_EQ(corners.size(), 4u);
        EXPECT_NEAR(std::hypot(corners[0].x - corners[2].x, corners[0].y - corners[2].y),
                    look.cell * std::hypot(cells.Rows(), cells.Columns()), 3);
    }
}

// A faint symbol in a large picture that also holds a strong mark elsewhere is still a place to look.
TEST_F(DataMatrix, AFaintCodeBesideAStrongMark) {
    const Cells cells = CellsOf(kLarge);
    int width, height;
    const std::vector<uint8_t> code =
        Draw(cells, {.cell = 5, .degrees = 12, .dark = 105, .light = 150}, &width, &height);
    std::vector<uint8_t> scene(1280 * 1024, 150);
    for (int y = 100; y < 300; ++y)
        for (int x = 100; x < 400; ++x) scene[y * 1280 + x] = (x / 40 + y / 40) % 2 ? 0 : 255;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) scene[(600 + y) * 1280 + 800 + x] = code[y * width + x];
    ScopedImage image(kTavoImageU8);
    Report report;
    ASSERT_EQ(ReadScene(image, scene, report), 1);
    ASSERT_TRUE(report.record.found);
    EXPECT_EQ(report.Text(), kLarge.text);
}

// A symbol of a size that ECC 200 does not have (8 x 48, a rectangle of a later extension): its
// finder and timing border are there, so the search follows it until its counted work is spent, and
// reads nothing.
TEST_F(DataMatrix, ASymbolOfNoKnownSizeIsNotRead) {
    Cells cells;
    unsigned seed = 7;
    for (int r = 0; r < 8; ++r) {
        std::vector<bool> row;
        for (int c = 0; c < 48; ++c) {
            seed = seed * 1103515245 + 12345;
            const bool border = r == 7 || c == 0 ? true : r == 0 ? c % 2 == 0 : c == 47 ? r % 2 == 1 : false;
            row.push_back(r == 0 || r == 7 || c == 0 || c == 47 ? border : ((seed >> 16) & 1) != 0);
        }
        cells.dark.push_back(row);
    }
    for (double cell : {3.0, 6.0}) {
        Report report;
        ASSERT_EQ(Read(cells, {.cell = cell}, Options{}, report), 1);
        EXPECT_FALSE(report.record.found) << cell << " pixels a cell";
    }
}

namespace {

// ECC 200 of one data region, as the tests' own encoder makes it.
Cells Encode(const std::string& text, int side, int dataWords, int checkWords) {
    return Cells{test::EncodeDataMatrix(text, side, dataWords, checkWords)};
}

// The cells turned by `radians` about the picture's centre, each pixel the cell it falls in.
std::vector<uint8_t> TurnedNearest(const Cells& cells, double cell, double radians, int side) {
    std::vector<uint8_t> pixels(static_cast<size_t>(side) * side);
    const double c = std::cos(radians), s = std::sin(radians), half = cells.Columns() * cell / 2;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const double px = x + 0.5 - side / 2.0, py = y + 0.5 - side / 2.0;
            const double u = c * px - s * py + half, v = s * px + c * py + half;
            const int col = static_cast<int>(std::floor(u / cell)), row = static_cast<int>(std::floor(v / cell));
            const bool dark =
                row >= 0 && col >= 0 && row < cells.Rows() && col < cells.Columns() && cells.dark[row][col];
            pixels[static_cast<size_t>(y) * side + x] = dark ? 25 : 230;
        }
    return pixels;
}

}  // namespace

// A symbol turned without interpolation has steps along its edges. Its search is counted in work, so
// it reads alike on a quiet and on a busy machine, also where the work allowed is cut short.
TEST_F(DataMatrix, ATurnedSymbolReadsAlikeOnABusyMachine) {
    const Cells cells = Encode("Bin 9", 12, 5, 7);
    struct Outcome {
        bool found;
        std::string text;
        bool operator==(const Outcome&) const = default;
    };
    auto read = [](const TavoImage* image, int32_t iterations) {
        Options options;
        options.search.maxIterations = iterations;
        Report report;
        EXPECT_EQ(ReadImage(image, options, report), 1);
        return Outcome{report.record.found != 0, report.Text()};
    };
    for (double turn : {0.5, 0.56, 0.68, 0.74, 0.78, 0.84, 0.94, 0.98}) {
        SCOPED_TRACE("turned by " + std::to_string(turn));
        const std::vector<uint8_t> pixels = TurnedNearest(cells, 8, turn, 200);
        ScopedImage image(kTavoImageU8);
        ASSERT_EQ(tavoArrayToImage(image, pixels.data(), 200, 200), 1);
        const Outcome quiet = read(image, 500);
        EXPECT_TRUE(quiet.found);
        EXPECT_EQ(quiet.text, "Bin 9");
        // Work cut short, as a slow machine would not cut it.
        std::vector<Outcome> short_;
        for (int32_t iterations : {1, 5, 20}) short_.push_back(read(image, iterations));
        test::BusyMachine busy;
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(read(image, 500), quiet);
            size_t i = 0;
            for (int32_t iterations : {1, 5, 20}) EXPECT_EQ(read(image, iterations), short_[i++]) << iterations;
        }
    }
}

namespace {

// A symbol drawn `cell` pixels a cell, turned by `degrees`, centred at (cx, cy) of a picture of
// `width` x `height` whose background `surface` gives; ink is 40 below the surface.
std::vector<uint8_t> OnSurface(const Cells& cells, double cell, double degrees, int width, int height, double cx,
                               double cy, const std::vector<double>& surface) {
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height);
    const double a = degrees * 3.14159265358979 / 180, c = std::cos(a), s = std::sin(a);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            double sum = 0;
            for (int k = 0; k < 4; ++k) {
                const double px = x + 0.25 + 0.5 * (k % 2) - cx, py = y + 0.25 + 0.5 * (k / 2) - cy;
                const double u = c * px - s * py + cells.Columns() * cell / 2,
                             v = s * px + c * py + cells.Rows() * cell / 2;
                const int col = static_cast<int>(std::floor(u / cell)), row = static_cast<int>(std::floor(v / cell));
                const bool dark =
                    row >= 0 && col >= 0 && row < cells.Rows() && col < cells.Columns() && cells.dark[row][col];
                const double base = surface[static_cast<size_t>(y) * width + x];
                sum += dark ? std::max(0.0, base * 0.35) : base;
            }
            pixels[static_cast<size_t>(y) * width + x] = static_cast<uint8_t>(std::clamp(sum / 4, 0.0, 255.0));
        }
    return pixels;
}

}  // namespace

// Labels as parts carry them: a rectangle above a line of printed text on brushed metal with a
// highlight across it, and a square turned on a rough surface, both under 210 pixels a side.
TEST_F(DataMatrix, SymbolsOnMetalAndRoughSurfacesAreRead) {
    unsigned seed = 5;
    auto random = [&] { return seed = seed * 1103515245 + 12345, ((seed >> 16) & 0x7FFF) / 32767.0; };
    {
        const int width = 200, height = 120;
        std::vector<double> metal(static_cast<size_t>(width) * height);
        std::vector<double> streak(height);
        for (double& v : streak) v = 25 * (random() - 0.5);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                metal[static_cast<size_t>(y) * width + x] =
                    165 + streak[y] + 18 * (random() - 0.5) + 70 * std::exp(-std::pow((x - 0.8 * y - 60) / 25.0, 2));
        // A line of text below the symbol: letters of five by seven dots, a cell below it.
        for (int letter = 0; letter < 14; ++letter)
            for (int r = 0; r < 7; ++r)
                for (int q = 0; q < 5; ++q)
                    if (random() < 0.55)
                        for (int dy = 0; dy < 2; ++dy)
                            for (int dx = 0; dx < 2; ++dx)
                                metal[static_cast<size_t>(96 + 2 * r + dy) * width + 30 + letter * 11 + 2 * q + dx] *=
                                    0.35;
        const Cells cells = CellsOf(kRectangle);
        const std::vector<uint8_t> pixels = OnSurface(cells, 5, 3, width, height, 100, 56, metal);
        Options options;
        options.description.rectangle = 1;
        Report report;
        ASSERT_EQ(ReadPixels(pixels, width, height, options, report), 1);
        EXPECT_TRUE(report.record.found) << "the rectangle on metal";
        EXPECT_EQ(report.Text(), kRectangle.text);
    }
    {
        const int side = 200;
        std::vector<double> rough(static_cast<size_t>(side) * side);
        // Grain of a few pixels and blotches of some twenty, over light and shade.
        std::vector<double> blotches(100);
        for (double& b : blotches) b = 60 * (random() - 0.5);
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                rough[static_cast<size_t>(y) * side + x] =
                    170 + blotches[(y / 20) * 10 + x / 20] + 45 * (random() - 0.5) - 0.2 * (x + y);
        const Cells cells = CellsOf(kLarge);
        const std::vector<uint8_t> pixels = OnSurface(cells, 5.5, 27, side, side, 100, 100, rough);
        Report report;
        ASSERT_EQ(ReadPixels(pixels, side, side, Options(), report), 1);
        EXPECT_TRUE(report.record.found) << "the square on a rough surface";
        EXPECT_EQ(report.Text(), kLarge.text);
    }
}

namespace {

// Labels on parts, drawn from a seed as a family of such pictures is: the symbol's size and cells,
// its text, the cell size (3 to 6 pixels, the picture under 210 pixels a side), the turn (5 to 40
// degrees, by nearest or linear interpolation), dots or squares, a line of printed text one to three
// cells below, and the surface: brushed, rough (blotches, grain and pits) or plain, in low or
// normal contrast, with a highlight across it, blur and noise. The random draws are made in the
// family's order, so that a seed gives its picture; `cells` are those of the text that the seed draws.
struct Label {
    std::vector<uint8_t> pixels;
    int width = 0, height = 0;
    std::string text;
};

Label DrawLabel(unsigned seed, const Cells& cells) {
    std::mt19937 r(seed * 7919 + 13);
    auto U = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(r); };
    auto I = [&](int a, int b) { return std::uniform_int_distribution<int>(a, b)(r); };
    const bool rect = seed % 2 == 0;
    const int squareCapacity[] = {3, 6, 10, 16, 25};
    int capacity = 0;
    if (rect) {
        const int size = I(0, 2);
        capacity = size == 0 ? 6 : size == 1 ? 22 : 46;
    } else {
        capacity = squareCapacity[I(0, 4)];
    }
    Label label;
    static const char* const kAlphabet = "ABCDEFGHJKLMNPQRSTUVWXYZ0123456789";
    const int length = std::max(1, I(capacity * 2 / 3, capacity));
    for (int i = 0; i < length; ++i) label.text += kAlphabet[I(0, 33)];
    const int rows = cells.Rows(), columns = cells.Columns();
    double m = U(3, 6);
    const double longSide = std::max(rows, columns) + 2.0;
    if (longSide * m > 196) m = 196 / longSide;
    const double angle =
        rect ? (I(0, 2) == 0 ? U(-6, 6) : (I(0, 1) ? 1 : -1) * U(5, 40)) : (I(0, 1) ? 1 : -1) * U(5, 40);
    const bool nearest = I(0, 1), inverted = I(0, 5) == 0, dots = I(0, 3) == 0;
    const int textGap = rect ? I(1, 3) : (I(0, 2) == 0 ? I(1, 3) : -1);  // cells; -1 no text
    const double textHeight = U(2, 3.5);
    // The label upright, in cells: the symbol at [0, columns] x [0, rows], the text below it.
    const double quiet = U(1.0, 4.0);
    double u0 = -quiet, v0 = -quiet, u1 = columns + quiet, v1 = rows + quiet;
    if (textGap >= 0) v1 = rows + textGap + textHeight + quiet * 0.7;
    struct Box {
        double left, top, right, bottom;
    };
    std::vector<Box> strokes;
    if (textGap >= 0) {
        double x = U(-1, 1);
        const double top = rows + textGap, glyph = textHeight * 0.6, stroke = std::max(0.35, textHeight * 0.15);
        const double end = columns + U(-1, 4);
        while (x + glyph < end) {
            if (I(0, 6) != 6) {  // a crude letter of strokes and bars
                if (I(0, 1)) strokes.push_back({x, top, x + stroke, top + textHeight});
                if (I(0, 1)) strokes.push_back({x + glyph - stroke, top, x + glyph, top + textHeight});
                if (I(0, 1)) strokes.push_back({x, top, x + glyph, top + stroke});
                if (I(0, 1))
                    strokes.push_back(
                        {x, top + textHeight / 2 - stroke / 2, x + glyph, top + textHeight / 2 + stroke / 2});
                if (I(0, 1)) strokes.push_back({x, top + textHeight - stroke, x + glyph, top + textHeight});
                strokes.push_back({x + glyph / 2 - stroke / 2, top + U(0, textHeight / 2), x + glyph / 2 + stroke / 2,
                                   top + textHeight});
            }
            x += glyph + U(0.3, 0.8) * glyph;
        }
        u1 = std::max(u1, end + quiet * 0.5);
    }
    auto ink = [&](double u, double v) -> double {
        const int col = static_cast<int>(std::floor(u)), row = static_cast<int>(std::floor(v));
        if (row >= 0 && col >= 0 && row < rows && col < columns && cells.dark[row][col]) {
            if (!dots) return 1;
            const double du = u - col - 0.5, dv = v - row - 0.5;
            return du * du + dv * dv < 0.2 ? 1 : 0;
        }
        for (const Box& b : strokes)
            if (u >= b.left && u < b.right && v >= b.top && v < b.bottom) return 1;
        return 0;
    };
    // Upright at m pixels a cell, sampled sixteen times a pixel, then turned.
    const int uw = static_cast<int>(std::ceil((u1 - u0) * m)), uh = static_cast<int>(std::ceil((v1 - v0) * m));
    std::vector<double> upright(static_cast<size_t>(uw) * uh);
    for (int y = 0; y < uh; ++y)
        for (int x = 0; x < uw; ++x) {
            double sum = 0;
            for (int k = 0; k < 16; ++k) sum += ink(u0 + (x + (k % 4 + 0.5) / 4) / m, v0 + (y + (k / 4 + 0.5) / 4) / m);
            upright[static_cast<size_t>(y) * uw + x] = sum / 16;
        }
    const double a = angle * 3.14159265358979323846 / 180, ca = std::cos(a), sa = std::sin(a);
    const int W = std::min(209, static_cast<int>(std::ceil(std::fabs(uw * ca) + std::fabs(uh * sa))));
    const int H = std::min(209, static_cast<int>(std::ceil(std::fabs(uw * sa) + std::fabs(uh * ca))));
    auto at = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < uw && y < uh ? upright[static_cast<size_t>(y) * uw + x] : 0.0;
    };
    std::vector<double> picture(static_cast<size_t>(W) * H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const double px = x + 0.5 - W / 2.0, py = y + 0.5 - H / 2.0;
            const double ux = ca * px + sa * py + uw / 2.0 - 0.5, uy = -sa * px + ca * py + uh / 2.0 - 0.5;
            double value;
            if (nearest) {
                value = at(static_cast<int>(std::lround(ux)), static_cast<int>(std::lround(uy)));
            } else {
                const int ix = static_cast<int>(std::floor(ux)), iy = static_cast<int>(std::floor(uy));
                const double tx = ux - ix, ty = uy - iy;
                const double top = at(ix, iy) + (at(ix + 1, iy) - at(ix, iy)) * tx;
                const double bottom = at(ix, iy + 1) + (at(ix + 1, iy + 1) - at(ix, iy + 1)) * tx;
                value = top + (bottom - top) * ty;
            }
            picture[static_cast<size_t>(y) * W + x] = value;
        }
    // The surface: smooth noise on grids of 12 and 3 pixels, streaks across a direction.
    const int surface = I(0, 2);  // 0 brushed, 1 rough, 2 plain
    const bool lowContrast = I(0, 1);
    const double base = U(110, 200), contrast = lowContrast ? U(25, 55) : U(70, 130);
    const double highlight = I(0, 1) ? U(20, 70) : 0, towards = U(0, 2 * 3.14159265358979323846);
    const double blur = I(0, 2) == 0 ? 0 : U(0.5, 1.6);
    const double brushed = U(0, 3.14159265358979323846);
    struct Noise {
        int gw, gh;
        double cell;
        std::vector<double> g;
        Noise(std::mt19937& r, int w, int h, double cell_) : cell(cell_) {
            gw = static_cast<int>(w / cell) + 3, gh = static_cast<int>(h / cell) + 3;
            std::normal_distribution<double> n(0, 1);
            g.resize(static_cast<size_t>(gw) * gh);
            for (double& v : g) v = n(r);
        }
        double At(double x, double y) const {
            const double fx = x / cell, fy = y / cell;
            const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
            double tx = fx - ix, ty = fy - iy;
            tx = tx * tx * (3 - 2 * tx), ty = ty * ty * (3 - 2 * ty);
            auto G = [&](int a, int b) {
                return g[static_cast<size_t>(std::clamp(b, 0, gh - 1)) * gw + std::clamp(a, 0, gw - 1)];
            };
            const double top = G(ix, iy) + (G(ix + 1, iy) - G(ix, iy)) * tx;
            const double bottom = G(ix, iy + 1) + (G(ix + 1, iy + 1) - G(ix, iy + 1)) * tx;
            return top + (bottom - top) * ty;
        }
    };
    const Noise coarse(r, W + 40, H + 40, 12), fine(r, W + 40, H + 40, 3);
    std::normal_distribution<double> gauss(0, 1);
    std::vector<double> streaks(600);
    for (double& v : streaks) v = gauss(r);
    const double noise = U(3, 9), texture = surface == 2 ? U(2, 6) : U(8, 22);
    std::vector<double> grain(static_cast<size_t>(W) * H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            double t;
            if (surface == 0) {
                const double across = -std::sin(brushed) * x + std::cos(brushed) * y + 300;
                const int k = std::clamp(static_cast<int>(across), 0, 598);
                const double f = across - k;
                t = texture *
                    ((streaks[k] + (streaks[k + 1] - streaks[k]) * f) * 0.7 + 0.3 * coarse.At(x + 20, y + 20));
            } else if (surface == 1) {
                t = texture * (0.6 * coarse.At(x + 20, y + 20) + 0.8 * fine.At(x + 20, y + 20));
            } else {
                t = texture * coarse.At(x + 20, y + 20);
            }
            grain[static_cast<size_t>(y) * W + x] = t;
        }
    if (surface == 1)
        for (int k = 0; k < W * H / 150; ++k) {
            const int x = I(0, W - 1), y = I(0, H - 1);
            grain[static_cast<size_t>(y) * W + x] -= U(20, 50);
        }
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            double& g = picture[static_cast<size_t>(y) * W + x];
            const double dark = inverted ? 1 - g : g;
            g = base - contrast * dark + grain[static_cast<size_t>(y) * W + x];
            if (highlight > 0)
                g += highlight * (0.5 + 0.5 * ((x - W / 2.0) * std::cos(towards) + (y - H / 2.0) * std::sin(towards)) /
                                            (0.5 * std::hypot(W, H)));
        }
    if (blur > 0) {
        const int radius = static_cast<int>(std::ceil(blur * 3));
        std::vector<double> kernel(2 * radius + 1);
        double sum = 0;
        for (int i = -radius; i <= radius; ++i) sum += kernel[i + radius] = std::exp(-i * i / (2 * blur * blur));
        for (double& k : kernel) k /= sum;
        std::vector<double> across(picture.size());
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                double s = 0;
                for (int i = -radius; i <= radius; ++i)
                    s += kernel[i + radius] * picture[static_cast<size_t>(y) * W + std::clamp(x + i, 0, W - 1)];
                across[static_cast<size_t>(y) * W + x] = s;
            }
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                double s = 0;
                for (int i = -radius; i <= radius; ++i)
                    s += kernel[i + radius] * across[static_cast<size_t>(std::clamp(y + i, 0, H - 1)) * W + x];
                picture[static_cast<size_t>(y) * W + x] = s;
            }
    }
    label.width = W, label.height = H;
    label.pixels.resize(picture.size());
    for (size_t i = 0; i < picture.size(); ++i)
        label.pixels[i] = static_cast<uint8_t>(std::clamp(std::lround(picture[i] + noise * gauss(r)), 0L, 255L));
    return label;
}

}  // namespace

// Labels whose looks at the place were left without work: a pass over the place as it is that
// found nothing spent its share before the place was looked at smoothed, and a place smoothed in
// its own pixels was smoothed again for every pass after. Each is read as the square it is, or
// as the rectangle.
TEST_F(DataMatrix, LabelsOnPartsAreReadInEveryLook) {
    const Symbol kBrushed = {
        {"AAAAAAAAA", "97BCE61A5", "F426B8F4C", "90E6FF08B", "CAD6B6C50", "B0DA76741", "EF42B6B74", "C84DE58CD",
         "E9A2A5634", "B0336A7D7", "B31D32826", "8C9D66DF3", "94B1BFBBA", "C3EBE8EF1", "92183E90E", "FFFFFFFFF"},
        "G8T7D4RPWS7ZUFLZWTE1AUVHCTX6UF4Z"};
    const Symbol kRough = {{"AAAAAA8", "AC6473C", "971CF48", "82D0CF4", "98D1438", "821704C", "E8FFB30", "C7BD144",
                            "BAA8000", "A7B6B0C", "85183B8", "FFFFFFC"},
                           "48GBEKDP0FW75H"};
    const Symbol kTurned = {{"AAAA8", "B424C", "99AA8", "C2A0C", "D4A28", "C1024", "D6280", "AA714", "ED8D8", "816D4",
                             "E8148", "BFCEC", "93D48", "B1F14", "A6708", "EB274", "A9DD8", "FFFFC"},
                            "XKTB08ANS2W1SQ8L"};
    const struct {
        unsigned seed;
        const Symbol* symbol;
        const char* what;
    } labels[] = {
        {30, &kBrushed, "a 16 x 36 rectangle above printed text on brushed metal"},
        {26, &kRough, "a 12 x 26 rectangle, light on a rough dark surface, turned without interpolation"},
        {869, &kTurned, "an 18 x 18 square turned by 21 degrees without interpolation on a rough surface"},
    };
    for (const auto& l : labels) {
        SCOPED_TRACE(l.what);
        const Cells cells = CellsOf(*l.symbol);
        const Label label = DrawLabel(l.seed, cells);
        // The text drawn, shortened until it fits the symbol.
        ASSERT_EQ(label.text.rfind(l.symbol->text, 0), 0u) << label.text;
        ScopedImage image(kTavoImageU8);
        ASSERT_EQ(tavoArrayToImage(image, label.pixels.data(), label.width, label.height), 1);
        std::string text;
        for (int32_t rectangle : {0, 1}) {
            Options options;
            options.description.rectangle = rectangle;
            options.search.skewDegreesAllowed = 40;
            Report report;
            ASSERT_EQ(ReadImage(image, options, report), 1);
            if (report.record.found) {
                text = report.Text();
                break;
            }
        }
        EXPECT_EQ(text, l.symbol->text);
    }
}

// A small symbol, light on a rough surface with a highlight, where libdmtx fits a mirrored grid whose
// cells it gives as corrected to another text: codewords that the cells as sampled do not correct to
// are not read, so the label gives its own text or none.
TEST_F(DataMatrix, ALabelIsNotReadAsATextThatItsCellsDoNotCorrectTo) {
    const Symbol symbol = {{"AAA", "B0B", "968", "905", "D6C", "807", "88C", "DCF", "AC4", "865", "E6A", "FFF"},
                           "KH3LB"};
    const Label label = DrawLabel(253, CellsOf(symbol));
    ASSERT_EQ(label.text, symbol.text);
    Options options;
    options.search.skewDegreesAllowed = 40;
    Report report;
    ASSERT_EQ(ReadPixels(label.pixels, label.width, label.height, options, report), 1);
    if (report.record.found) {
        EXPECT_EQ(report.Text(), symbol.text);
    }
}

namespace {

// The symbol upright, `cell` pixels a cell, its top left corner at (at, at) with pixel centres at
// whole coordinates: each pixel the mean of what it covers, worked out exactly, 230 light, 25 dark.
std::vector<uint8_t> Upright(const Cells& cells, double cell, double at, int side) {
    // How much of pixel p (covering [p - 0.5, p + 0.5)) lies in cell k of the symbol.
    auto overlap = [&](int p, int k) {
        const double from = std::max(p - 0.5, at + k * cell), to = std::min(p + 0.5, at + (k + 1) * cell);
        return std::max(0.0, to - from);
    };
    std::vector<uint8_t> pixels(static_cast<size_t>(side) * side);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            double ink = 0;
            for (int r = 0; r < cells.Rows(); ++r) {
                const double oy = overlap(y, r);
                if (oy > 0)
                    for (int c = 0; c < cells.Columns(); ++c)
                        if (cells.dark[r][c]) ink += oy * overlap(x, c);
            }
            pixels[static_cast<size_t>(y) * side + x] = static_cast<uint8_t>(std::lround(230 - 205 * ink));
        }
    return pixels;
}

}  // namespace

// The corners of a symbol are where it was drawn, whether it was read as it is, halved (large cells)
// or enlarged (fine cells): pixel centres lie at whole coordinates, so a point p of a look scaled by
// s lies at (p + 0.5) / s - 0.5 in the picture. Drawn at several offsets of a pixel, libdmtx's own
// rounding to its pixels averages out; what is left is the mapping back.
TEST_F(DataMatrix, CornersAreWhereTheSymbolWasDrawnAtEveryScale) {
    const Cells cells = CellsOf(kLarge);
    for (double cell : {2.0, 5.0, 10.0}) {
        SCOPED_TRACE(std::to_string(cell) + " pixels a cell");
        const int side = static_cast<int>(cells.Columns() * cell + 16 * cell);
        double sumX = 0, sumY = 0;
        int count = 0;
        for (double offset : {0.0, 0.25, 0.5, 0.75}) {
            const double at = 8 * cell + offset, far = at + cells.Columns() * cell;
            const std::vector<uint8_t> pixels = Upright(cells, cell, at, side);
            Report report;
            ASSERT_EQ(ReadPixels(pixels, side, side, Options(), report), 1);
            ASSERT_TRUE(report.record.found);
            const std::vector<TavoPoint> corners = report.Corners();
            ASSERT_EQ(corners.size(), 4u);
            // Top left, top right, bottom right, bottom left: where the ink begins and ends.
            const double x[4] = {at, far, far, at}, y[4] = {at, at, far, far};
            for (int k = 0; k < 4; ++k) sumX += corners[k].x - x[k], sumY += corners[k].y - y[k], ++count;
        }
        // As close as the look at the picture as it is comes: within an eighth of a pixel.
        EXPECT_NEAR(sumX / count, 0, 0.15);
        EXPECT_NEAR(sumY / count, 0, 0.15);
    }
}

// A symbol that nearly fills a light label on a textured part, in a large picture: the label's edge
// against the texture lies closer to the symbol's side than the place's margin, and libdmtx's scan
// meets it first. The symbol is read where it was drawn, upright and turned.
TEST_F(DataMatrix, ASymbolFillingALabelOnATexturedPartIsReadWhereItWasDrawn) {
    const Cells cells = CellsOf(kLarge);
    for (double degrees : {0.0, 20.0, 33.0}) {
        SCOPED_TRACE(std::to_string(degrees) + " degrees");
        const Look look{.cell = 8, .degrees = degrees, .dark = 25, .light = 230};
        int side, height;
        const std::vector<uint8_t> label = Draw(cells, look, &side, &height);
        // Noise from 90 to 170 smoothed over 9 x 9 pixels, the label pasted into it at (700, 400).
        std::vector<int> noise(1280 * 1024), across(noise.size());
        unsigned seed = 5;
        for (int& p : noise) seed = seed * 1103515245 + 12345, p = 90 + static_cast<int>((seed >> 16) % 80);
        for (int y = 0; y < 1024; ++y)
            for (int x = 0; x < 1280; ++x)
                for (int d = -4; d <= 4; ++d) across[y * 1280 + x] += noise[y * 1280 + std::clamp(x + d, 0, 1279)];
        std::vector<uint8_t> scene(noise.size());
        for (int y = 0; y < 1024; ++y)
            for (int x = 0; x < 1280; ++x) {
                int sum = 0;
                for (int d = -4; d <= 4; ++d) sum += across[std::clamp(y + d, 0, 1023) * 1280 + x];
                scene[y * 1280 + x] = static_cast<uint8_t>(sum / 81);
            }
        const int left = 700, top = 400;
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) scene[(top + y) * 1280 + left + x] = label[y * side + x];
        ScopedImage image(kTavoImageU8);
        Report report;
        ASSERT_EQ(ReadScene(image, scene, report), 1);
        ASSERT_TRUE(report.record.found);
        EXPECT_EQ(report.Text(), kLarge.text);
        // The corners drawn: the symbol's square turned about the label's centre (pixel centres at
        // whole coordinates), top left, top right, bottom right, bottom left.
        const double half = cells.Columns() * look.cell / 2, a = degrees * 3.14159265358979 / 180;
        const double u[4] = {-half, half, half, -half}, v[4] = {-half, -half, half, half};
        const std::vector<TavoPoint> corners = report.Corners();
        ASSERT_EQ(corners.size(), 4u);
        for (int k = 0; k < 4; ++k) {
            const double x = left + side / 2.0 - 0.5 + std::cos(a) * u[k] + std::sin(a) * v[k];
            const double y = top + side / 2.0 - 0.5 - std::sin(a) * u[k] + std::cos(a) * v[k];
            EXPECT_NEAR(corners[k].x, x, 0.75) << k;
            EXPECT_NEAR(corners[k].y, y, 0.75) << k;
        }
    }
}

// Labels without a symbol, a line of printed text on a textured surface: the texture gives runs of
// two pixels, so each picture is looked at enlarged, where libdmtx is asked to follow the edges of
// the texture. Each search spends its counted work and finds nothing.
TEST_F(DataMatrix, LabelsWithoutASymbolAreNotRead) {
    Cells blank;
    blank.dark.assign(12, std::vector<bool>(12, false));
    for (unsigned seed : {1u, 5u, 9u, 11u, 12u, 21u, 47u, 53u}) {
        const Label label = DrawLabel(seed, blank);
        Options options;
        options.search.skewDegreesAllowed = 40;
        Report report;
        ASSERT_EQ(ReadPixels(label.pixels, label.width, label.height, options, report), 1);
        EXPECT_FALSE(report.record.found) << seed;
    }
}
