// DataMatrix reading, grading and the option and report objects, through the vision control.
#include <algorithm>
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
    EXPECT_EQ(Get(report.Get(), "Data").Text(), "1234");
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
    EXPECT_EQ(Get(report.Get(), "Data").Text(), "");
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
    EXPECT_EQ(Get(item.Get(), "Data").Text(), "1234");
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

// In a picture too large to be searched whole, each symbol is a patch of strong edges of its own,
// the one close to the picture's corner too.
TEST_F(DataMatrix, EverySymbolOfALargePictureIsRead) {
    Put(vision.Get(), "ExceptionOnError", false);
    const int width = 1280, height = 1024;
    std::vector<double> pixels(static_cast<size_t>(width * height), 200);
    // The symbol at `cell` pixels a cell with its top left cell at (left, top), on a light square that
    // leaves it a quiet zone of two cells.
    auto put = [&](const std::vector<const char*>& symbol, int cell, int left, int top) {
        const int cells = static_cast<int>(symbol.size());
        for (int y = top - 2 * cell; y < top + (cells + 2) * cell; ++y)
            for (int x = left - 2 * cell; x < left + (cells + 2) * cell; ++x) {
                const int row = (y - top) / cell, col = (x - left) / cell;
                bool on = false;
                if (y >= top && x >= left && row < cells && col < cells) {
                    const char h = symbol[static_cast<size_t>(row)][col / 4];
                    on = ((h <= '9' ? h - '0' : h - 'A' + 10) >> (3 - col % 4)) & 1;
                }
                pixels[static_cast<size_t>(y * width + x)] = on ? 20 : 235;
            }
    };
    put(kGs1Symbol, 5, 14, 14);
    put(kSymbol, 9, 1060, 800);
    ComPtr<IDispatch> image = MakeImage(0, width, height, pixels);
    ComPtr<IDispatch> options = AsObject(Call(vision.Get(), "CreateRkTavoDataMatrixOptions"));
    Put(options.Get(), "SearchMode", 0L);
    ComPtr<IDispatch> report = AsObject(Call(vision.Get(), "CreateRkTavoBarcode2DReport"));
    ASSERT_EQ(Call(vision.Get(), "ReadDataMatrixBarcode",
                   {Variant(image.Get()), Variant(options.Get()), Variant(report.Get())})
                  .Long(),
              0);
    ASSERT_EQ(Get(report.Get(), "Count").Long(), 2);
    std::vector<long> rows;
    for (long k = 1; k <= 2; ++k) rows.push_back(Get(AsObject(Call(report.Get(), "Item", {k})).Get(), "Rows").Long());
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(rows, (std::vector<long>{10, 18}));
}

// A GS1 symbol reads as its element strings: the FNC1 that marks it as GS1 adds nothing, each one
// after a field of variable length is the group separator 0x1D. Both readers give the same data.
TEST_F(DataMatrix, Gs1FieldsAreSeparated) {
    ComPtr<IDispatch> image = Symbol(20, 230, kGs1Symbol);
    const std::string expected = std::string("011234567890123110AB1") + '\x1D' + "2177";
    ComPtr<IDispatch> report = Create("RkTavoDataMatrixReport");
    ASSERT_EQ(Read(image.Get(), 0, report.Get()), 0);
    EXPECT_EQ(Get(report.Get(), "Data").Text(), expected);
    ComPtr<IDispatch> options = Create("RkTavoDataMatrixOptions");
    ComPtr<IDispatch> older = Create("RkTavoBarcode2DReport");
    ASSERT_EQ(Call(vision.Get(), "ReadDataMatrixBarcode",
                   {Variant(image.Get()), Variant(options.Get()), Variant(older.Get())})
                  .Long(),
              0);
    ASSERT_EQ(Get(older.Get(), "Count").Long(), 1);
    EXPECT_EQ(Get(AsObject(Call(older.Get(), "Item", {1L})).Get(), "Data").Text(), expected);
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
    EXPECT_EQ(Get(report.Get(), "Data").Text(), "ab");
    EXPECT_EQ(Get(AsObject(Get(report.Get(), "BoundingPoints")).Get(), "Count").Long(), 0);
    ComPtr<IDispatch> search = Create("RkTavoDataMatrixSearchOptions");
    Put(search.Get(), "SkipLocation", 2L);
    EXPECT_TRUE(Get(search.Get(), "SkipLocation").Bool());
}
