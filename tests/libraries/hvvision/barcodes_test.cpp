// One-dimensional barcodes, from module patterns that an independent encoder produced for known texts.
#include <cmath>
#include <string>
#include <vector>

#include "tests/libraries/hvvision/library_fixture.h"

namespace {

using Barcodes = LibraryTest;

struct Code {
    const char* modules;  // hexadecimal, most significant bit first: 1 is a bar module
    int length;           // modules used
    int32_t type;
    const char* text;
    int32_t validate = 0;     // the code carries the optional check character that a validating read verifies
    bool oneWay = false;      // read the way it is drawn only: backwards it is another valid code
    const char* ends = "00";  // the output characters
};

// Encoded elsewhere from the texts given (check digits added by the encoder).
const Code kCodes[] = {
    {"A2D3B326F4EAB36C8572744A", 95, kTavoBarcodeEAN13, "5901234123457"},
    {"A2D7BD6EA9DCA25CA", 67, kTavoBarcodeEAN8, "96385074"},
    {"A35EAF1A346AB674CD7276CA", 95, kTavoBarcodeUPCA, "036000291452"},
    {"AE8AE3BA28E8E2AA38EE8", 81, kTavoBarcode2Of5, "12345670"},
    {"D218BAC76E2A31D623B4E6CE5D326763AC", 134, kTavoBarcodeCode128, "RKTAVO128"},
    {"D396722C716C29BDA7963AC", 90, kTavoBarcodeCode128, "1234567890"},
    {"D218A2C8650CA11EACE6CCE8D1EA4F65084D9B3667B68BD47BD463AC", 222, kTavoBarcodeCode128, "Hello, World! {~}"},
    {"D212C2435DEB391638B614BDD0B213434C758", 145, kTavoBarcodeCode128, "ab12345678cd"},
    {"96D6ACB54D5B2D4B4D5B5A52B6D95596A5B4", 144, kTavoBarcodeCode39, "RKTAVO-39"},
    {"96D6D2B5A5596D654D6B65565AD594B68", 132, kTavoBarcodeCode39, "CODE 39R", 1},
    {"B256954D596A52B496", 72, kTavoBarcodeCodabar, "40156", 0, false, "AB"},
    {"A4D955654D565594B5B6B52B6D4C8", 116, kTavoBarcodeCodabar, "31-117.5+", 0, false, "CD"},
    {"AF69A65A89966A652C8550BB542AF4", 120, kTavoBarcodeCode93, "Tavo93"},
    {"AF68A5994C942A8516CD57A", 92, kTavoBarcodeCode93, "CODE93"},
    {"D24D26926D34934D36936D2", 92, kTavoBarcodeMSI, "1234567"},
    {"DA4924934D26926D3492", 80, kTavoBarcodeMSI, "805234", 1},
    {"939C9C939C", 40, kTavoBarcodePharmacode, "1234", 0, true},
    {"E739CE739CE739CE739C", 80, kTavoBarcodePharmacode, "131070", 0, true},
};

std::vector<bool> Bits(const Code& code) {
    std::vector<bool> bits;
    for (const char* h = code.modules; *h; ++h) {
        const int v = *h <= '9' ? *h - '0' : *h - 'A' + 10;
        for (int b = 3; b >= 0; --b) bits.push_back((v >> b) & 1);
    }
    bits.resize(code.length);
    return bits;
}

// The code drawn `module` pixels a module with a quiet zone of 12 modules, slightly blurred, turned by
// a quarter turn `turns` times.
std::vector<uint8_t> Draw(const Code& code, int module, int turns, int* width, int* height) {
    const std::vector<bool> bits = Bits(code);
    const int w = (code.length + 24) * module, h = 40;
    std::vector<double> row(w, 230);
    for (int i = 0; i < code.length; ++i)
        if (bits[i])
            for (int p = 0; p < module; ++p) row[(12 + i) * module + p] = 25;
    std::vector<double> blurred(row);
    for (int x = 1; x + 1 < w; ++x) blurred[x] = 0.25 * row[x - 1] + 0.5 * row[x] + 0.25 * row[x + 1];
    std::vector<uint8_t> pixels;
    if (turns % 2 == 0) {
        *width = w, *height = h;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) pixels.push_back(static_cast<uint8_t>(blurred[turns ? w - 1 - x : x]));
    } else {
        *width = h, *height = w;
        for (int y = 0; y < w; ++y)
            for (int x = 0; x < h; ++x) pixels.push_back(static_cast<uint8_t>(blurred[turns == 1 ? y : w - 1 - y]));
    }
    return pixels;
}

struct Report {
    TavoHandle handle;
    Report() { tavoPrivHandleInit(&handle); }
    ~Report() {
        for (Priv_BarcodeReport& r : Records()) tavoPrivHandleRelease(&r.text);
        tavoPrivHandleRelease(&handle);
    }
    std::vector<Priv_BarcodeReport> Records() const {
        void* data = nullptr;
        int32_t count = 0;
        tavoPrivHandleGetData(&handle, &data);
        tavoPrivHandleGetCount(&handle, &count);
        return std::vector<Priv_BarcodeReport>(static_cast<Priv_BarcodeReport*>(data),
                                               static_cast<Priv_BarcodeReport*>(data) + count);
    }
    static std::string Text(const Priv_BarcodeReport& r) {
        void* data = nullptr;
        int32_t count = 0;
        tavoPrivHandleGetData(&r.text, &data);
        tavoPrivHandleGetCount(&r.text, &count);
        return std::string(static_cast<const char*>(data), count);
    }
};

}  // namespace

TEST_F(Barcodes, EachSymbologyReadsItsCodeInEveryDirection) {
    for (const Code& code : kCodes) {
        for (int turns = 0; turns < (code.oneWay ? 2 : 4); ++turns) {
            int width, height;
            const std::vector<uint8_t> pixels = Draw(code, 3, turns, &width, &height);
            ScopedImage image(kTavoImageU8);
            ASSERT_EQ(tavoArrayToImage(image, pixels.data(), width, height), 1);
            Report report;
            ASSERT_EQ(tavoPrivReadBarcode(image, code.type, nullptr, code.validate, &report.handle), 1);
            const auto records = report.Records();
            ASSERT_EQ(records.size(), 1u) << code.text << " turned " << turns;
            EXPECT_EQ(Report::Text(records[0]), code.text) << turns;
            EXPECT_EQ(records[0].type, code.type);
            EXPECT_GT(records[0].confidence, 100);
            EXPECT_EQ(records[0].outputCharacter1, code.ends[0]);
            EXPECT_EQ(records[0].outputCharacter2, code.ends[1]);
        }
    }
}

TEST_F(Barcodes, OnlyTheTypesAskedForAreRead) {
    int width, height;
    const std::vector<uint8_t> pixels = Draw(kCodes[0], 2, 0, &width, &height);
    ScopedImage image(kTavoImageU8);
    ASSERT_EQ(tavoArrayToImage(image, pixels.data(), width, height), 1);
    Report report;
    ASSERT_EQ(tavoPrivReadBarcode(image, kTavoBarcodeEAN8 | kTavoBarcode2Of5, nullptr, 0, &report.handle), 1);
    EXPECT_TRUE(report.Records().empty());  // finding nothing is success
    // An EAN-13 whose first digit is not 0 is no UPC-A.
    ASSERT_EQ(tavoPrivReadBarcode(image, kTavoBarcodeUPCA, nullptr, 0, &report.handle), 1);
    EXPECT_TRUE(report.Records().empty());
    EXPECT_EQ(tavoPrivReadBarcode(image, 0, nullptr, 0, &report.handle), 0);
    EXPECT_EQ(TakeError(), kTavoErrorInvalidParameter);
}

TEST_F(Barcodes, ValidationRefusesACodeWithoutItsCheckCharacter) {
    // Code 39 "RKTAVO-39" and MSI "1234567" carry no check character: read, unless validated.
    for (const Code& code : {kCodes[8], kCodes[14]}) {
        int width, height;
        const std::vector<uint8_t> pixels = Draw(code, 3, 0, &width, &height);
        ScopedImage image(kTavoImageU8);
        ASSERT_EQ(tavoArrayToImage(image, pixels.data(), width, height), 1);
        Report report;
        ASSERT_EQ(tavoPrivReadBarcode(image, code.type, nullptr, 0, &report.handle), 1);
        EXPECT_EQ(report.Records().size(), 1u) << code.text;
        ASSERT_EQ(tavoPrivReadBarcode(image, code.type, nullptr, -1, &report.handle), 1);
        EXPECT_TRUE(report.Records().empty()) << code.text;
    }
}
