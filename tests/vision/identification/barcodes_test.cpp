// Reading one-dimensional barcodes through the vision control, and the report items.
#include <string>
#include <vector>

#include "tests/vision/core/vision_fixture.h"

using namespace test;
using namespace vision_test;

namespace {

constexpr SCODE kNotInEnumeration = static_cast<SCODE>(0x800A017C);
constexpr SCODE kInvalidArgument = static_cast<SCODE>(0x800A0005);

// EAN-13 5901234123457 as modules, encoded elsewhere.
constexpr const char* kEan13 = "A2D3B326F4EAB36C8572744A";
constexpr int kEan13Modules = 95;

class Barcodes : public VisionTest {
  protected:
    // The code, three pixels a module, with quiet zones, 40 rows high.
    ComPtr<IDispatch> Code(const char* hex, int length) {
        std::vector<bool> bits;
        for (const char* h = hex; *h; ++h) {
            const int v = *h <= '9' ? *h - '0' : *h - 'A' + 10;
            for (int b = 3; b >= 0; --b) bits.push_back((v >> b) & 1);
        }
        bits.resize(length);
        const int width = (length + 24) * 3, height = 40;
        std::vector<double> pixels;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const int module = x / 3 - 12;
                pixels.push_back(module >= 0 && module < length && bits[module] ? 30 : 220);
            }
        return MakeImage(0, width, height, pixels);
    }
};

}  // namespace

TEST_F(Barcodes, ReadBarcodeFillsTheReport) {
    ComPtr<IDispatch> image = Code(kEan13, kEan13Modules);
    ComPtr<IDispatch> report = AsObject(Call(vision.Get(), "CreateRkTavoBarcodeReport"));
    Call(report.Get(), "Add", {3L});
    ComPtr<IDispatch> kept = AsObject(Call(report.Get(), "Item", {1L}));
    ComPtr<IDispatch> dropped = AsObject(Call(report.Get(), "Item", {3L}));
    ASSERT_EQ(Call(vision.Get(), "ReadBarcode", {Variant(image.Get()), short{32}, Variant(report.Get())}).Long(), 0);
    ASSERT_EQ(Get(report.Get(), "Count").Long(), 1);
    // An item taken before the read shows what was read at its place.
    EXPECT_EQ(Get(kept.Get(), "Text").Text(), "5901234123457");
    EXPECT_EQ(Get(kept.Get(), "Type").Long(), 32);
    EXPECT_GT(Get(kept.Get(), "ConfidenceLevel").Double(), 500);
    EXPECT_EQ(Get(kept.Get(), "OutputCharacter1").Text(), "0");
    EXPECT_EQ(Invoke(dropped.Get(), "Text", DISPATCH_PROPERTYGET, {}).scode, kInvalidArgument);
    // Several types at once, validated; a type that is not there reads nothing and succeeds.
    EXPECT_EQ(Call(vision.Get(), "ReadBarcode",
                   {Variant(image.Get()), short{3 | 32}, Variant(report.Get()), Variant::Missing(), true})
                  .Long(),
              0);
    EXPECT_EQ(Get(report.Get(), "Count").Long(), 1);
    EXPECT_EQ(Call(vision.Get(), "ReadBarcode", {Variant(image.Get()), short{16}, Variant(report.Get())}).Long(), 0);
    EXPECT_EQ(Get(report.Get(), "Count").Long(), 0);
}

TEST_F(Barcodes, ArgumentsAreCheckedInOrder) {
    ComPtr<IDispatch> image = Code(kEan13, kEan13Modules);
    ComPtr<IDispatch> report = Create("RkTavoBarcodeReport");
    for (short refused : {short{0}, short{1025}})
        EXPECT_EQ(Try(vision.Get(), "ReadBarcode", {Variant(image.Get()), refused, Variant(report.Get())}).scode,
                  kNotInEnumeration)
            << refused;
    // The type is checked before the image.
    EXPECT_EQ(Try(vision.Get(), "ReadBarcode", {Variant(report.Get()), short{0}, Variant(report.Get())}).scode,
              kNotInEnumeration);
    CallResult noImage = Try(vision.Get(), "ReadBarcode", {Variant(report.Get()), short{32}, Variant(report.Get())});
    EXPECT_EQ(noImage.scode, kInvalidArgument);
    EXPECT_EQ(noImage.description, "Invalid Image object.");
    CallResult wrongReport = Try(vision.Get(), "ReadBarcode", {Variant(image.Get()), short{32}, Variant(image.Get())});
    EXPECT_NE(wrongReport.description.find("wrong type of object"), std::string::npos);
    EXPECT_NE(wrongReport.description.find("RkTavoBarcodeReport"), std::string::npos);
    // A region away from the code finds nothing there.
    ComPtr<IDispatch> regions = Create("RkTavoRegions");
    ComPtr<IDispatch> corner = AsObject(Call(vision.Get(), "MakeRectangle", {0.0, 0.0, 20.0, 20.0}));
    Call(regions.Get(), "AddRectangle", {Variant(corner.Get())});
    EXPECT_EQ(Call(vision.Get(), "ReadBarcode",
                   {Variant(image.Get()), short{32}, Variant(report.Get()), Variant(regions.Get())})
                  .Long(),
              0);
    EXPECT_EQ(Get(report.Get(), "Count").Long(), 0);
}

TEST_F(Barcodes, ReportItems) {
    ComPtr<IDispatch> report = Create("RkTavoBarcodeReport");
    ComPtr<IDispatch> item = AsObject(Call(report.Get(), "Add"));
    EXPECT_EQ(Get(item.Get(), "Text").Text(), "");
    EXPECT_EQ(Get(item.Get(), "OutputCharacter1").Text(), "0");
    EXPECT_EQ(Get(item.Get(), "OutputCharacter2").Text(), "0");
    EXPECT_EQ(Get(item.Get(), "ConfidenceLevel").Double(), 0);
    EXPECT_EQ(Get(item.Get(), "Type").Long(), 0);
    Put(item.Get(), "OutputCharacter1", "XYZ");
    EXPECT_EQ(Get(item.Get(), "OutputCharacter1").Text(), "X");
    Put(item.Get(), "OutputCharacter2", "");
    EXPECT_EQ(Get(item.Get(), "OutputCharacter2").Text(), "");
    Put(item.Get(), "Type", 3L);
    EXPECT_EQ(Get(item.Get(), "Type").Long(), 3);
    for (long refused : {0L, 1025L}) EXPECT_EQ(TryPut(item.Get(), "Type", refused).scode, kNotInEnumeration);
    EXPECT_EQ(Get(item.Get(), "Type").Long(), 3);
    Put(item.Get(), "ConfidenceLevel", 2000.0);
    EXPECT_EQ(Get(item.Get(), "ConfidenceLevel").Double(), 2000);
    Put(item.Get(), "Text", std::wstring(L"ab\0cd", 5));
    EXPECT_EQ(Get(item.Get(), "Text").Text(), "ab");
}

// A crisp code reads with full confidence whatever the height of the picture around it: the
// confidence says how well the code was read, not how much of the picture it covers.
TEST_F(Barcodes, ConfidenceIsThatOfTheCodeAlone) {
    // Code 39 "*AB*", bars and spaces from the left, 1 for a wide one.
    const char* kPatterns[] = {"010010100", "100001001", "001001001", "010010100"};
    std::vector<int> runs;  // widths in pixels, dark first
    for (const char* pattern : kPatterns) {
        for (const char* p = pattern; *p; ++p) runs.push_back(*p == '1' ? 8 : 3);
        runs.push_back(3);  // the space between characters
    }
    runs.pop_back();
    int codeWidth = 0;
    for (int run : runs) codeWidth += run;
    const int width = codeWidth + 60, codeHeight = 60;
    for (int height : {80, 160, 400}) {
        const int top = (height - codeHeight) / 2;
        std::vector<double> pixels(width * height, 220);
        int x = 30;
        for (size_t r = 0; r < runs.size(); x += runs[r], ++r)
            if (r % 2 == 0)
                for (int y = top; y < top + codeHeight; ++y)
                    for (int i = x; i < x + runs[r]; ++i) pixels[y * width + i] = 30;
        ComPtr<IDispatch> image = MakeImage(0, width, height, pixels);
        ComPtr<IDispatch> report = Create("RkTavoBarcodeReport");
        ASSERT_EQ(Call(vision.Get(), "ReadBarcode", {Variant(image.Get()), short{2}, Variant(report.Get())}).Long(), 0);
        ASSERT_EQ(Get(report.Get(), "Count").Long(), 1) << height;
        ComPtr<IDispatch> item = AsObject(Call(report.Get(), "Item", {1L}));
        EXPECT_EQ(Get(item.Get(), "Text").Text(), "AB");
        EXPECT_EQ(Get(item.Get(), "ConfidenceLevel").Double(), 1000) << "in a picture " << height << " high";
    }
}
