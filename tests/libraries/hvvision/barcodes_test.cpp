// One-dimensional barcodes, from module patterns that an independent encoder produced for known texts.
#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>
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
    // GS1-128: the FNC1 after the start marks GS1 data, the next one ends the field (10) of variable length.
    {"D39EBB3659C8B1C5B0A6F6B39B1B225EEA31162737AEBBDB93DD5EEC758", 233, kTavoBarcodeCode128,
     "011234567890123110AB1\x1D"
     "2177"},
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

namespace {

// How a camera sees a code: `module` pixels a module, a Gaussian blur, turned, lit unevenly, and with
// a quiet zone of `quiet` modules before the code and twelve after it.
struct Photo {
    double module = 3;
    double sigma = 0;    // of the blur, pixels
    double degrees = 0;  // turned counterclockwise
    double fall = 0;     // the share of the light lost from the left to the right
    int quiet = 12;
    int bars = 0;   // the height of the bars in modules; 0 for bars across the whole picture
    int rows = 0;   // the picture's height; 0 for a third of its width
    int noise = 0;  // each pixel moved by up to this much either way
    unsigned seed = 1;
};

std::vector<uint8_t> Photograph(const Code& code, const Photo& photo, int* width, int* height) {
    const std::vector<bool> bits = Bits(code);
    const double length = (code.length + photo.quiet + 12) * photo.module;
    *width = static_cast<int>(length);
    *height = photo.rows ? photo.rows : static_cast<int>(photo.bars ? length : length / 3);
    const double a = photo.degrees * 3.14159265358979 / 180, c = std::cos(a), s = std::sin(a);
    std::vector<double> values(static_cast<size_t>(*width) * *height);
    for (int y = 0; y < *height; ++y)
        for (int x = 0; x < *width; ++x) {
            double sum = 0;
            for (int k = 0; k < 4; ++k) {
                const double px = x + 0.25 + 0.5 * (k % 2) - *width / 2.0,
                             py = y + 0.25 + 0.5 * (k / 2) - *height / 2.0;
                const double u = c * px - s * py + *width / 2.0, v = s * px + c * py;
                const int m = static_cast<int>(std::floor(u / photo.module)) - photo.quiet;
                const bool across = photo.bars == 0 || std::abs(v) < photo.bars * photo.module / 2;
                sum += across && m >= 0 && m < code.length && bits[m] ? 25 : 230;
            }
            values[static_cast<size_t>(y) * *width + x] = sum / 4;
        }
    if (photo.sigma > 0) {
        const int reach = static_cast<int>(std::ceil(3 * photo.sigma));
        std::vector<double> kernel;
        double total = 0;
        for (int d = -reach; d <= reach; ++d)
            total += kernel.emplace_back(std::exp(-d * d / (2 * photo.sigma * photo.sigma)));
        for (double& k : kernel) k /= total;
        for (int pass = 0; pass < 2; ++pass) {
            std::vector<double> out(values.size());
            for (int y = 0; y < *height; ++y)
                for (int x = 0; x < *width; ++x) {
                    double sum = 0;
                    for (int d = -reach; d <= reach; ++d) {
                        const int xx = std::clamp(pass ? x : x + d, 0, *width - 1),
                                  yy = std::clamp(pass ? y + d : y, 0, *height - 1);
                        sum += kernel[d + reach] * values[static_cast<size_t>(yy) * *width + xx];
                    }
                    out[static_cast<size_t>(y) * *width + x] = sum;
                }
            values = out;
        }
    }
    std::vector<uint8_t> pixels(values.size());
    unsigned seed = photo.seed;
    for (int y = 0; y < *height; ++y)
        for (int x = 0; x < *width; ++x) {
            const double light = 1 - photo.fall * x / *width;
            seed = seed * 1103515245 + 12345;
            const int noise = photo.noise ? static_cast<int>((seed >> 16) % (2 * photo.noise + 1)) - photo.noise : 0;
            pixels[static_cast<size_t>(y) * *width + x] = static_cast<uint8_t>(
                std::clamp<long>(std::lround(values[static_cast<size_t>(y) * *width + x] * light) + noise, 0, 255));
        }
    return pixels;
}

}  // namespace

TEST_F(Barcodes, CodesAreReadAsACameraSeesThem) {
    const struct {
        const Code* code;
        Photo photo;
        const char* what;
    } cases[] = {
        {&kCodes[0], {.module = 3, .sigma = 2}, "blurred so that narrow spaces stay darker than halfway"},
        {&kCodes[6], {.module = 2.5, .sigma = 1.8}, "blurred so that narrow spaces stay darker than halfway"},
        {&kCodes[0], {.quiet = 2}, "beginning near the picture's edge"},
        {&kCodes[4], {.quiet = 1}, "beginning near the picture's edge"},
        {&kCodes[4], {.sigma = 1, .degrees = 12}, "turned"},
        {&kCodes[4], {.sigma = 1, .degrees = 40, .bars = 25}, "short and turned further than its bars are long"},
        {&kCodes[0], {.degrees = -62, .bars = 20}, "short and turned further than its bars are long"},
        {&kCodes[0], {.sigma = 1, .fall = 0.7}, "lit unevenly"},
        {&kCodes[8], {.sigma = 1.2, .degrees = -8, .fall = 0.6}, "turned, blurred and lit unevenly"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.code->text) + ", " + c.what);
        int width, height;
        const std::vector<uint8_t> pixels = Photograph(*c.code, c.photo, &width, &height);
        ScopedImage image(kTavoImageU8);
        ASSERT_EQ(tavoArrayToImage(image, pixels.data(), width, height), 1);
        Report report;
        ASSERT_EQ(tavoPrivReadBarcode(image, c.code->type, nullptr, 0, &report.handle), 1);
        const auto records = report.Records();
        EXPECT_EQ(records.size(), 1u);
        if (!records.empty()) {
            EXPECT_EQ(Report::Text(records[0]), c.code->text);
        }
    }
}

// Small and noisy pictures, where lines are short and turned lines shorter still, read nothing wrong
// and end.
TEST_F(Barcodes, NoisePicturesOfAnySizeReadNoCode) {
    unsigned seed = 7;
    for (const auto& [width, height] : {std::pair{9, 9}, {16, 3}, {3, 16}, {20, 20}, {300, 60}}) {
        std::vector<uint8_t> pixels(static_cast<size_t>(width) * height);
        for (auto& p : pixels) seed = seed * 1103515245 + 12345, p = static_cast<uint8_t>((seed >> 16) & 0xFF);
        ScopedImage image(kTavoImageU8);
        ASSERT_EQ(tavoArrayToImage(image, pixels.data(), width, height), 1);
        Report report;
        ASSERT_EQ(tavoPrivReadBarcode(image, kTavoBarcodeEAN13 | kTavoBarcodeCode128 | kTavoBarcodeCode93, nullptr, 0,
                                      &report.handle),
                  1);
        EXPECT_TRUE(report.Records().empty()) << width << " x " << height;
    }
}

namespace {

// EAN-13 modules from the thirteen digits, check digit included.
std::string Ean13Modules(const std::string& digits) {
    static const char* kLeft[10] = {"0001101", "0011001", "0010011", "0111101", "0100011",
                                    "0110001", "0101111", "0111011", "0110111", "0001011"};
    static const char* kParity[10] = {"LLLLLL", "LLGLGG", "LLGGLG", "LLGGGL", "LGLLGG",
                                      "LGGLLG", "LGGGLL", "LGLGLG", "LGLGGL", "LGGLGL"};
    std::string bits = "101";
    for (int i = 1; i <= 6; ++i) {
        std::string l = kLeft[digits[i] - '0'];
        if (kParity[digits[0] - '0'][i - 1] == 'G') {  // the right-hand pattern read backwards
            for (char& b : l) b = b == '0' ? '1' : '0';
            std::reverse(l.begin(), l.end());
        }
        bits += l;
    }
    bits += "01010";
    for (int i = 7; i <= 12; ++i)
        for (char b : std::string(kLeft[digits[i] - '0'])) bits += b == '0' ? '1' : '0';
    bits += "101";
    std::string hex;
    for (size_t i = 0; i < bits.size(); i += 4) {
        int v = 0;
        for (size_t k = 0; k < 4; ++k) v = v * 2 + (i + k < bits.size() && bits[i + k] == '1');
        hex += "0123456789ABCDEF"[v];
    }
    return hex;
}

}  // namespace

// Bars of two and three pixels, blurred and noisy: a code is read as it is or not at all, and
// mostly read.
TEST_F(Barcodes, NoisyNarrowBarsAreReadRightOrNotAtAll) {
    const std::string eanModules = Ean13Modules("4006381333931");
    const Code ean = {eanModules.c_str(), 95, kTavoBarcodeEAN13, "4006381333931"};
    const struct {
        const Code* code;
        double module, sigma;
        unsigned seeds;
        unsigned leastRead;
    } cases[] = {
        // Blurred so much that the narrow spaces stay below halfway: two digits of this code then
        // read as others that keep the check digit, on one line or two side by side.
        {&ean, 2, 1.2, 36, 32},
        {&ean, 2, 0.8, 12, 12},
    };
    std::vector<std::tuple<const Code*, double, double, unsigned, unsigned>> all;
    for (const auto& c : cases) all.emplace_back(c.code, c.module, c.sigma, c.seeds, c.leastRead);
    for (const Code& code : kCodes)
        for (double module : {2.0, 3.0}) all.emplace_back(&code, module, 0.8, 4, 0);
    for (const auto& [code, module, sigma, seeds, leastRead] : all) {
        unsigned read = 0;
        for (unsigned seed = 1; seed <= seeds; ++seed) {
            SCOPED_TRACE(std::string(code->text) + ", " + std::to_string(module) + " pixels a module, blur " +
                         std::to_string(sigma) + ", seed " + std::to_string(seed));
            int width, height;
            const std::vector<uint8_t> pixels = Photograph(
                *code, {.module = module, .sigma = sigma, .rows = 300, .noise = 15, .seed = seed}, &width, &height);
            ScopedImage image(kTavoImageU8);
            ASSERT_EQ(tavoArrayToImage(image, pixels.data(), width, height), 1);
            Report report;
            ASSERT_EQ(tavoPrivReadBarcode(image, code->type, nullptr, code->validate, &report.handle), 1);
            for (const Priv_BarcodeReport& r : report.Records()) {
                EXPECT_EQ(Report::Text(r), code->text) << "confidence " << r.confidence;
                read += Report::Text(r) == code->text;
            }
        }
        EXPECT_GE(read, leastRead) << code->text << " of " << seeds;
    }
}
