// RSS Limited (GS1 DataBar Limited): symbols encoded elsewhere, one row of modules in hexadecimal, read
// upright, turned over and blurred, with the check character verified.
#include <string>
#include <vector>

#include "tests/vision/core/vision_fixture.h"

using namespace test;
using namespace vision_test;

namespace {

constexpr short kRssLimited = 1024;
constexpr int kModules = 74;

struct Symbol {
    const char* hex;
    const char* gtin;  // the 13 digits encoded and the check digit
};

const Symbol kSymbols[] = {
    {"50394294AD347355E140", "01234567890128"}, {"46636A74AD3496373340", "15012345678907"},
    {"55502075D49555020740", "00000000000000"}, {"4F36B7D56B150B8D7940", "19999999999991"},
    {"5867B512AE948B64E740", "09501101530003"},
};

class RssLimited : public VisionTest {
  protected:
    // Three pixels a module between quiet zones, 30 rows high; turned over, the modules run the other
    // way; `flipped` draws one module in the other colour.
    ComPtr<IDispatch> Draw(const char* hex, bool turned, bool blurred, int flipped = -1) {
        std::vector<bool> bits;
        for (const char* h = hex; *h; ++h) {
            const int v = *h <= '9' ? *h - '0' : *h - 'A' + 10;
            for (int b = 3; b >= 0; --b) bits.push_back((v >> b) & 1);
        }
        bits.resize(kModules);
        if (flipped >= 0) bits[static_cast<size_t>(flipped)] = !bits[static_cast<size_t>(flipped)];
        const int width = (kModules + 20) * 3, height = 30;
        std::vector<double> row(static_cast<size_t>(width));
        for (int x = 0; x < width; ++x) {
            int module = x / 3 - 10;
            if (turned) module = kModules - 1 - module;
            row[static_cast<size_t>(x)] =
                module >= 0 && module < kModules && bits[static_cast<size_t>(module)] ? 30 : 220;
        }
        if (blurred) {
            std::vector<double> out = row;
            for (int x = 1; x + 1 < width; ++x) out[static_cast<size_t>(x)] = (row[x - 1] + row[x] + row[x + 1]) / 3;
            row = out;
        }
        std::vector<double> pixels;
        for (int y = 0; y < height; ++y) pixels.insert(pixels.end(), row.begin(), row.end());
        return MakeImage(0, width, height, pixels);
    }
    std::vector<std::string> Read(IDispatch* image, short types = kRssLimited) {
        ComPtr<IDispatch> report = Create("RkTavoBarcodeReport");
        EXPECT_EQ(Call(vision.Get(), "ReadBarcode", {Variant(image), types, Variant(report.Get())}).Long(), 0);
        std::vector<std::string> texts;
        for (long i = 1; i <= Get(report.Get(), "Count").Long(); ++i) {
            ComPtr<IDispatch> item = AsObject(Call(report.Get(), "Item", {i}));
            EXPECT_EQ(Get(item.Get(), "Type").Long(), kRssLimited);
            texts.push_back(Get(item.Get(), "Text").Text());
        }
        return texts;
    }
};

}  // namespace

TEST_F(RssLimited, ReadsTheGtinUprightTurnedOverAndBlurred) {
    for (const Symbol& s : kSymbols)
        for (bool turned : {false, true})
            for (bool blurred : {false, true})
                EXPECT_EQ(Read(Draw(s.hex, turned, blurred).Get()), std::vector<std::string>{s.gtin})
                    << s.gtin << (turned ? " turned" : "") << (blurred ? " blurred" : "");
    // Not asked for, not read.
    EXPECT_TRUE(Read(Draw(kSymbols[0].hex, false, false).Get(), 1023).empty());
}

TEST_F(RssLimited, AModuleChangedIsCaughtByTheCheckCharacter) {
    // Modules of the left character, the check character and the right character.
    for (int module : {5, 20, 40, 55, 66})
        EXPECT_TRUE(Read(Draw(kSymbols[1].hex, false, false, module).Get()).empty()) << module;
}
