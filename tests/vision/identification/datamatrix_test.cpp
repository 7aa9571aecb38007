// DataMatrix reading, grading and the option and report objects, through the vision control.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "tests/vision/core/vision_fixture.h"

using namespace test;
using namespace vision_test;

namespace {

constexpr SCODE kNotInEnumeration = static_cast<SCODE>(0x800A017C);
constexpr SCODE kInvalidArgument = static_cast<SCODE>(0x800A0005);

// A 10 x 10 ECC 200 symbol of "1234", encoded elsewhere: one row of hexadecimal a row of cells.
const std::vector<const char*> kSymbol = {"AA8", "C7C", "C88", "C14", "DA0", "95C", "8A0", "F4C", "818", "FFC"};
// An 18 x 18 GS1 symbol, encoded elsewhere: FNC1 first, then (01)12345678901231, (10)AB1 of variable
// length closed by FNC1, and (21)77.
const std::vector<const char*> kGs1Symbol = {"AAAA8", "DA014", "8A6F8", "BEA3C", "F42F0", "92C24",
                                             "C00C8", "F2664", "87848", "D1F24", "C3D98", "98894",
                                             "D54C0", "A085C", "AEE00", "963DC", "86168", "FFFFC"};

// "SIDE-A" in 14 x 14, "The third symbol, 22" in 20 x 20 and "A symbol of twenty-four cells a side" in
// 24 x 24, encoded elsewhere.
const std::vector<const char*> k14Symbol = {"AAA8", "B47C", "9300", "AA84", "9DA0", "81F4", "9308",
                                            "9A6C", "AFA8", "ED94", "ABE8", "BE84", "9C10", "FFFC"};
const std::vector<const char*> k20Symbol = {"AAAAA", "BA2F3", "D4D42", "9CEBD", "9BCB4", "EAACB", "CE2DC",
                                            "A4927", "D23DE", "A5D9B", "C800E", "D196B", "B25A8", "DE61F",
                                            "FBC32", "DAF17", "D926C", "B0B7D", "C3C6A", "FFFFF"};
const std::vector<const char*> k24Symbol = {"AAAAAA", "93A213", "C56746", "9A5A9D", "9D1F18", "A270AB",
                                            "DC6C50", "CFE99B", "9859B4", "82B22F", "C75720", "98DFD3",
                                            "DF5708", "F376B3", "C4A4A4", "CE6F5D", "D08224", "904333",
                                            "CC7352", "94D23F", "9B7764", "D32B2D", "E64F42", "FFFFFF"};
// What the GS1 symbol reads as.
const std::string kGs1Data = std::string("011234567890123110AB1") + '\x1D' + "2177";

class DataMatrix : public VisionTest {
  protected:
    // The symbol at 6 pixels a cell with a quiet zone of four cells, dark at `dark`, bright at `light`.
    ComPtr<IDispatch> Symbol(double dark = 20, double light = 230, const std::vector<const char*>& symbol = kSymbol) {
        const int cells = static_cast<int>(symbol.size());
        const int cell = 6, quiet = 4, side = (cells + 2 * quiet) * cell;
        std::vector<double> pixels;
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                const int row = y / cell - quiet, col = x / cell - quiet;
                bool on = false;
                if (row >= 0 && row < cells && col >= 0 && col < cells) {
                    const char h = symbol[row][col / 4];
                    const int v = h <= '9' ? h - '0' : h - 'A' + 10;
                    on = (v >> (3 - col % 4)) & 1;
                }
                pixels.push_back(on ? dark : light);
            }
        return MakeImage(0, side, side, pixels);
    }
    long Read(IDispatch* image, long grading, IDispatch* report) {
        ComPtr<IDispatch> description = Create("RkTavoDataMatrixDescriptionOptions");
        ComPtr<IDispatch> size = Create("RkTavoDataMatrixSizeOptions");
        ComPtr<IDispatch> search = Create("RkTavoDataMatrixSearchOptions");
        return Call(vision.Get(), "ReadDataMatrixBarcode2",
                    {Variant(image), grading, Variant(description.Get()), Variant(size.Get()), Variant(search.Get()),
                     Variant(report)})
            .Long();
    }
};

}  // namespace

TEST_F(DataMatrix, ReadAndGrade) {
    Put(vision.Get(), "ExceptionOnError", false);
    ComPtr<IDispatch> image = Symbol();
    ComPtr<IDispatch> report = AsObject(Call(vision.Get(), "CreateRkTavoDataMatrixReport"));
    ASSERT_EQ(Read(image.Get(), 1, report.Get()), 0);
    EXPECT_TRUE(Get(report.Get(), "Found").Bool());
    EXPECT_EQ(Get(report.Get(), "Data").Bytes(), "1234");
    EXPECT_EQ(Get(report.Get(), "Rows").Long(), 10);
    EXPECT_EQ(Get(report.Get(), "Columns").Long(), 10);
    EXPECT_EQ(Get(report.Get(), "ECC").Long(), 200);
    EXPECT_EQ(Get(report.Get(), "Polarity").Long(), 0);
    EXPECT_EQ(Get(report.Get(), "NumErrorsCorrected").Long(), 0);
    // Sharp cells of 20 and 230, fully printed, sampled 3 x 3 and told apart by one threshold.
    EXPECT_NEAR(Get(report.Get(), "MinEdgeStrength").Long(), 210, 15);
    EXPECT_EQ(Get(report.Get(), "CellFill").Long(), 1);
    EXPECT_EQ(Get(report.Get(), "DemodulationMode").Long(), 0);
    EXPECT_EQ(Get(report.Get(), "CellSampleSize").Long(), 3);
    EXPECT_EQ(Get(report.Get(), "CellFilterMode").Long(), 0);
    const auto corners = PointCoordinates(AsObject(Get(report.Get(), "BoundingPoints")).Get());
    ASSERT_EQ(corners.size(), 4u);
    for (const auto& [x, y] : corners) {
        EXPECT_TRUE((std::abs(x - 24) < 3 || std::abs(x - 84) < 3) && (std::abs(y - 24) < 3 || std::abs(y - 84) < 3))
            << x << ", " << y;
    }
    ComPtr<IDispatch> grade = AsObject(Call(vision.Get(), "CreateRkTavoAIMGradeReport"));
    ASSERT_EQ(Call(vision.Get(), "GradeDataMatrixBarcodeAIM", {Variant(image.Get()), Variant(grade.Get())}).Long(), 0);
    EXPECT_EQ(Get(grade.Get(), "DecodingGrade").Long(), 4);
    EXPECT_EQ(Get(grade.Get(), "SymbolContrastGrade").Long(), 4);
    EXPECT_GT(Get(grade.Get(), "SymbolContrast").Double(), 70);
    // Less contrast, a lower grade.
    ComPtr<IDispatch> faint = Symbol(110, 160);
    ASSERT_EQ(Read(faint.Get(), 1, report.Get()), 0);
    ASSERT_TRUE(Get(report.Get(), "Found").Bool());
    EXPECT_NEAR(Get(report.Get(), "MinEdgeStrength").Long(), 50, 10);
    ASSERT_EQ(Call(vision.Get(), "GradeDataMatrixBarcodeAIM", {Variant(faint.Get()), Variant(grade.Get())}).Long(), 0);
    EXPECT_LT(Get(grade.Get(), "SymbolContrastGrade").Long(), 4);
    EXPECT_LE(Get(grade.Get(), "OverallGrade").Long(), Get(grade.Get(), "SymbolContrastGrade").Long());
    // A read without grading leaves nothing to grade: a library failure.
    ASSERT_EQ(Read(image.Get(), 0, report.Get()), 0);
    EXPECT_NE(Call(vision.Get(), "GradeDataMatrixBarcodeAIM", {Variant(image.Get()), Variant(grade.Get())}).Long(), 0);
    // A picture without a code: nothing found, and said so.
    ComPtr<IDispatch> blank = MakeImage(0, 80, 80, std::vector<double>(6400, 200));
    ASSERT_EQ(Read(blank.Get(), 0, report.Get()), 0);
    EXPECT_FALSE(Get(report.Get(), "Found").Bool());
    EXPECT_EQ(Get(report.Get(), "Data").Bytes(), "");
}

TEST_F(DataMatrix, OlderReaderAndPdf417) {
    Put(vision.Get(), "ExceptionOnError", false);
    ComPtr<IDispatch> image = Symbol();
    ComPtr<IDispatch> options = AsObject(Call(vision.Get(), "CreateRkTavoDataMatrixOptions"));
    ComPtr<IDispatch> report = AsObject(Call(vision.Get(), "CreateRkTavoBarcode2DReport"));
    Call(report.Get(), "Add", {3L});
    ASSERT_EQ(Call(vision.Get(), "ReadDataMatrixBarcode",
                   {Variant(image.Get()), Variant(options.Get()), Variant(report.Get())})
                  .Long(),
              0);
    ASSERT_EQ(Get(report.Get(), "Count").Long(), 1);
    ComPtr<IDispatch> item = AsObject(Call(report.Get(), "Item", {1L}));
    EXPECT_EQ(Get(item.Get(), "Type").Long(), 6);
    EXPECT_EQ(Get(item.Get(), "Data").Bytes(), "1234");
    EXPECT_EQ(Get(item.Get(), "Rows").Long(), 10);
    EXPECT_EQ(Get(AsObject(Get(item.Get(), "BoundingPoints")).Get(), "Count").Long(), 4);
    // A PDF417 read of it finds none, and the report follows the library's array.
    EXPECT_EQ(Call(vision.Get(), "ReadPDF417Barcode", {Variant(image.Get()), Variant(report.Get())}).Long(), 0);
    EXPECT_EQ(Get(report.Get(), "Count").Long(), 0);
    // ECC 000 to 140 only: an error code, not a silent miss.
    Put(options.Get(), "Subtype", 1L);
    EXPECT_NE(Call(vision.Get(), "ReadDataMatrixBarcode",
                   {Variant(image.Get()), Variant(options.Get()), Variant(report.Get())})
                  .Long(),
              0);
    // Options are checked before the report.
    CallResult wrong = Try(vision.Get(), "ReadDataMatrixBarcode",
                           {Variant(image.Get()), Variant(report.Get()), Variant(report.Get())});
    EXPECT_EQ(wrong.scode, kInvalidArgument);
    EXPECT_NE(wrong.description.find("RkTavoDataMatrixOptions"), std::string::npos);
}

// In a picture too large to be searched whole, each symbol is a patch of strong edges of its own (the
// one close to the picture's corner too), or shares one with a symbol beside it. Every symbol is read,
// and once: a place whose symbols are read takes no more of the search's time from the places after it,
// nor does a picture small enough to be searched whole once its symbols are read.
TEST_F(DataMatrix, EverySymbolOfAPictureIsReadOnce) {
    Put(vision.Get(), "ExceptionOnError", false);
    struct Placed {
        const std::vector<const char*>* symbol;
        std::string data;
        int cell, left, top;  // pixels a cell; where the top left cell lies
    };
    const struct {
        const char* what;
        std::vector<Placed> symbols;
        int width = 1280, height = 1024;
    } pictures[] = {
        {"two apart", {{&kGs1Symbol, kGs1Data, 5, 14, 14}, {&kSymbol, "1234", 9, 1060, 800}}},
        {"three apart",
         {{&kGs1Symbol, kGs1Data, 5, 14, 14}, {&kSymbol, "1234", 9, 1060, 800}, {&k14Symbol, "SIDE-A", 6, 600, 450}}},
        {"four apart",
         {{&kGs1Symbol, kGs1Data, 5, 14, 14},
          {&kSymbol, "1234", 9, 1060, 800},
          {&k14Symbol, "SIDE-A", 6, 600, 450},
          {&k20Symbol, "The third symbol, 22", 4, 1000, 100}}},
        {"two touching, one apart",
         {{&kSymbol, "1234", 6, 300, 300}, {&k14Symbol, "SIDE-A", 6, 372, 300}, {&kGs1Symbol, kGs1Data, 5, 900, 700}}},
        {"of different sizes",
         {{&kSymbol, "1234", 3, 100, 800},
          {&k14Symbol, "SIDE-A", 4, 400, 600},
          {&kGs1Symbol, kGs1Data, 7, 700, 150},
          {&k24Symbol, "A symbol of twenty-four cells a side", 8, 900, 600}}},
        {"two in a picture searched whole",
         {{&kSymbol, "1234", 6, 40, 40}, {&k14Symbol, "SIDE-A", 5, 250, 200}},
         400,
         320},
    };
    for (const auto& picture : pictures) {
        const int width = picture.width, height = picture.height;
        SCOPED_TRACE(picture.what);
        std::vector<double> pixels(static_cast<size_t>(width * height), 200);
        // Each symbol on a light square that leaves it a quiet zone of two cells.
        for (const Placed& s : picture.symbols) {
            const int cells = static_cast<int>(s.symbol->size());
            for (int y = s.top - 2 * s.cell; y < s.top + (cells + 2) * s.cell; ++y)
                for (int x = s.left - 2 * s.cell; x < s.left + (cells + 2) * s.cell; ++x) {
                    const int row = (y - s.top) / s.cell, col = (x - s.left) / s.cell;
                    bool on = false;
                    if (y >= s.top && x >= s.left && row < cells && col < cells) {
                        const char h = (*s.symbol)[static_cast<size_t>(row)][col / 4];
                        on = ((h <= '9' ? h - '0' : h - 'A' + 10) >> (3 - col % 4)) & 1;
                    }
                    pixels[static_cast<size_t>(y * width + x)] = on ? 20 : 235;
                }
        }
        ComPtr<IDispatch> image = MakeImage(0, width, height, pixels);
        ComPtr<IDispatch> options = AsObject(Call(vision.Get(), "CreateRkTavoDataMatrixOptions"));
        Put(options.Get(), "SearchMode", 0L);
        ComPtr<IDispatch> report = AsObject(Call(vision.Get(), "CreateRkTavoBarcode2DReport"));
        const auto start = std::chrono::steady_clock::now();
        ASSERT_EQ(Call(vision.Get(), "ReadDataMatrixBarcode",
                       {Variant(image.Get()), Variant(options.Get()), Variant(report.Get())})
                      .Long(),
                  0);
        // A few milliseconds a place: far less than the share of the search's time that one place may take.
        EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 0.3);
        // Each symbol once, where it was drawn.
        const long count = Get(report.Get(), "Count").Long();
        EXPECT_EQ(count, static_cast<long>(picture.symbols.size()));
        std::vector<int> reads(picture.symbols.size(), 0);
        for (long k = 1; k <= count; ++k) {
            ComPtr<IDispatch> item = AsObject(Call(report.Get(), "Item", {k}));
            const std::string data = Get(item.Get(), "Data").Bytes();
            const auto corners = PointCoordinates(AsObject(Get(item.Get(), "BoundingPoints")).Get());
            ASSERT_EQ(corners.size(), 4u);
            double left = corners[0].first, top = corners[0].second;
            for (const auto& [x, y] : corners) left = std::min(left, x), top = std::min(top, y);
            const auto s = std::find_if(picture.symbols.begin(), picture.symbols.end(),
                                        [&](const Placed& p) { return p.data == data; });
            ASSERT_NE(s, picture.symbols.end()) << data;
            ++reads[static_cast<size_t>(s - picture.symbols.begin())];
            EXPECT_NEAR(left, s->left, s->cell) << data;
            EXPECT_NEAR(top, s->top, s->cell) << data;
            EXPECT_EQ(Get(item.Get(), "Rows").Long(), static_cast<long>(s->symbol->size())) << data;
        }
        EXPECT_EQ(reads, std::vector<int>(picture.symbols.size(), 1));
    }
}

// A GS1 symbol reads as its element strings: the FNC1 that marks it as GS1 adds nothing, each one
// after a field of variable length is the group separator 0x1D. Both readers give the same data.
TEST_F(DataMatrix, Gs1FieldsAreSeparated) {
    ComPtr<IDispatch> image = Symbol(20, 230, kGs1Symbol);
    ComPtr<IDispatch> report = Create("RkTavoDataMatrixReport");
    ASSERT_EQ(Read(image.Get(), 0, report.Get()), 0);
    EXPECT_EQ(Get(report.Get(), "Data").Bytes(), kGs1Data);
    ComPtr<IDispatch> options = Create("RkTavoDataMatrixOptions");
    ComPtr<IDispatch> older = Create("RkTavoBarcode2DReport");
    ASSERT_EQ(Call(vision.Get(), "ReadDataMatrixBarcode",
                   {Variant(image.Get()), Variant(options.Get()), Variant(older.Get())})
                  .Long(),
              0);
    ASSERT_EQ(Get(older.Get(), "Count").Long(), 1);
    EXPECT_EQ(Get(AsObject(Call(older.Get(), "Item", {1L})).Get(), "Data").Bytes(), kGs1Data);
}

TEST_F(DataMatrix, OptionAndReportFields) {
    const struct {
        const char* progId;
        const char* property;
        double initial;
    } defaults[] = {
        {"RkTavoDataMatrixSearchOptions", "RotationMode", 0},
        {"RkTavoDataMatrixSearchOptions", "EdgeThreshold", 30},
        {"RkTavoDataMatrixSearchOptions", "DemodulationMode", -2},
        {"RkTavoDataMatrixSearchOptions", "SkewDegreesAllowed", 5},
        {"RkTavoDataMatrixSearchOptions", "MaxIterations", 500},
        {"RkTavoDataMatrixSearchOptions", "InitialSearchVectorWidth", 5},
        {"RkTavoDataMatrixDescriptionOptions", "ECC", -2},
        {"RkTavoDataMatrixDescriptionOptions", "MinBorderIntegrity", 80},
        {"RkTavoDataMatrixDescriptionOptions", "MirrorMode", -2},
        {"RkTavoDataMatrixSizeOptions", "QuietZoneWidth", 10},
        {"RkTavoDataMatrixOptions", "SearchMode", 1},
        {"RkTavoDataMatrixReport", "CellFilterMode", -2},
        {"RkTavoDataMatrixReport", "Polarity", -2},
        {"RkTavoAIMGradeReport", "OverallGrade", 0},
    };
    for (const auto& d : defaults) EXPECT_EQ(Get(Create(d.progId).Get(), d.property).Double(), d.initial) << d.property;
    const struct {
        const char* progId;
        const char* property;
        long value;
        SCODE scode;  // 0: accepted
    } sets[] = {
        {"RkTavoDataMatrixDescriptionOptions", "ECC", 120, 0},
        {"RkTavoDataMatrixDescriptionOptions", "ECC", -3, kNotInEnumeration},
        {"RkTavoDataMatrixDescriptionOptions", "ECC", 201, kNotInEnumeration},
        {"RkTavoDataMatrixDescriptionOptions", "MirrorMode", -1, 0},
        {"RkTavoDataMatrixSearchOptions", "CellFilterMode", 7, 0},
        {"RkTavoDataMatrixSearchOptions", "CellSampleSize", 8, kNotInEnumeration},
        {"RkTavoDataMatrixSearchOptions", "MaxIterations", -1, kNotInEnumeration},
        {"RkTavoDataMatrixReport", "ECC", 1, 0},
        {"RkTavoAIMGradeReport", "OverallGrade", 5, kNotInEnumeration},
        {"RkTavoAIMGradeReport", "OverallGrade", 4, 0},
    };
    for (const auto& s : sets) {
        ComPtr<IDispatch> object = Create(s.progId);
        EXPECT_EQ(TryPut(object.Get(), s.property, s.value).scode, s.scode) << s.property << " " << s.value;
        if (!s.scode) {
            EXPECT_EQ(Get(object.Get(), s.property).Long(), s.value);
        }
    }
    ComPtr<IDispatch> report = Create("RkTavoDataMatrixReport");
    Put(report.Get(), "Mirrored", 5L);
    EXPECT_EQ(Get(report.Get(), "Mirrored").Long(), 1);
    Put(report.Get(), "Data", std::wstring(L"ab\0c", 4));
    EXPECT_EQ(Get(report.Get(), "Data").Bytes(), "ab");
    EXPECT_EQ(Get(AsObject(Get(report.Get(), "BoundingPoints")).Get(), "Count").Long(), 0);
    ComPtr<IDispatch> search = Create("RkTavoDataMatrixSearchOptions");
    Put(search.Get(), "SkipLocation", 2L);
    EXPECT_TRUE(Get(search.Get(), "SkipLocation").Bool());
}
