// The code and display readers on pictures drawn here whose truth is known: one-dimensional codes of
// every symbology encoded here (check digits worked out by hand), narrow, blurred, noisy, turned and
// stained; seven-segment displays with points close to their digits; every kind of code read twice, on a
// busy machine and with the work allowed cut short; and the readers' failures with ExceptionOnError on
// and off.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "tests/support/datamatrix_symbols.h"
#include "tests/support/busy_machine.h"
#include "tests/vision/core/vision_fixture.h"

using namespace test;
using namespace vision_test;

namespace {

constexpr SCODE kInvalidArgument = static_cast<SCODE>(0x800A0005);
constexpr SCODE kOutOfRange = static_cast<SCODE>(0x800A017C);
constexpr double kPi = 3.14159265358979323846;
constexpr unsigned kSweep = 2;  // rounds of six noisy looks a code and module

enum Type : short {
    kCodabar = 1,
    kCode39 = 2,
    kCode93 = 4,
    kCode128 = 8,
    kEan8 = 16,
    kEan13 = 32,
    k2Of5 = 64,
    kMsi = 128,
    kUpcA = 256,
    kPharmacode = 512,
    kRssLimited = 1024,
};

// --- Encoders: a code as its modules from the left, '1' a dark one ---------------------------------

// Bars and spaces alternately, dark first, each of the given number of modules.
std::string Runs(const std::string& widths) {
    std::string modules;
    bool dark = true;
    for (char w : widths) {
        modules.append(static_cast<size_t>(w - '0'), dark ? '1' : '0');
        dark = !dark;
    }
    return modules;
}
// Narrow and wide elements ('0' and '1'), a wide one three modules.
std::string NarrowWide(const std::string& pattern) {
    std::string widths;
    for (char p : pattern) widths += p == '1' ? '3' : '1';
    return Runs(widths);
}

const char* const kEanLeft[10] = {"0001101", "0011001", "0010011", "0111101", "0100011",
                                  "0110001", "0101111", "0111011", "0110111", "0001011"};
std::string EanDigit(char digit, char set) {  // 'L', 'G' or 'R'
    std::string l = kEanLeft[digit - '0'], r;
    for (char b : l) r += b == '0' ? '1' : '0';
    if (set == 'L') return l;
    if (set == 'R') return r;
    return std::string(r.rbegin(), r.rend());
}
std::string Ean13(const std::string& digits) {
    static const char* const kParity[10] = {"LLLLLL", "LLGLGG", "LLGGLG", "LLGGGL", "LGLLGG",
                                            "LGGLLG", "LGGGLL", "LGLGLG", "LGLGGL", "LGGLGL"};
    std::string m = "101";
    for (int i = 1; i <= 6; ++i) m += EanDigit(digits[i], kParity[digits[0] - '0'][i - 1]);
    m += "01010";
    for (int i = 7; i <= 12; ++i) m += EanDigit(digits[i], 'R');
    return m + "101";
}
std::string Ean8(const std::string& digits) {
    std::string m = "101";
    for (int i = 0; i < 4; ++i) m += EanDigit(digits[i], 'L');
    m += "01010";
    for (int i = 4; i < 8; ++i) m += EanDigit(digits[i], 'R');
    return m + "101";
}

std::string Code39(const std::string& text) {
    static const std::map<char, const char*> kTable = {
        {'0', "000110100"}, {'1', "100100001"}, {'2', "001100001"}, {'3', "101100000"}, {'4', "000110001"},
        {'5', "100110000"}, {'6', "001110000"}, {'7', "000100101"}, {'8', "100100100"}, {'9', "001100100"},
        {'A', "100001001"}, {'B', "001001001"}, {'C', "101001000"}, {'D', "000011001"}, {'E', "100011000"},
        {'O', "100010010"}, {'T', "000010110"}, {'V', "011000001"}, {'-', "010000101"}, {' ', "011000100"},
        {'*', "010010100"}};
    std::string m;
    for (char c : "*" + text + "*") m += NarrowWide(kTable.at(c)) + "0";
    m.pop_back();
    return m;
}

// Code 93 with its two check characters C and K.
std::string Code93(const std::string& text) {
    static const char* const kWidths[47] = {
        "131112", "111213", "111312", "111411", "121113", "121212", "121311", "111114", "131211", "141111",
        "211113", "211212", "211311", "221112", "221211", "231111", "112113", "112212", "112311", "122112",
        "132111", "111123", "111222", "111321", "121122", "131121", "212112", "212211", "211122", "211221",
        "221121", "222111", "112122", "112221", "122121", "123111", "121131", "311112", "311211", "321111",
        "112131", "113121", "211131", "121221", "312111", "311121", "122211"};
    const std::string kChars = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%";
    std::vector<int> values;
    for (char c : text) values.push_back(static_cast<int>(kChars.find(c)));
    for (int weights : {20, 15}) {
        int sum = 0;
        for (size_t i = 0; i < values.size(); ++i)
            sum += values[values.size() - 1 - i] * (static_cast<int>(i) % weights + 1);
        values.push_back(sum % 47);
    }
    std::string widths = "111141";
    for (int v : values) widths += kWidths[v];
    return Runs(widths + "1111411");
}

// Code 128 in code set B, or C for an even count of digits, with its check symbol.
std::string Code128(const std::string& text) {
    static const char* const kWidths[107] = {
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
    const bool digits = text.size() % 2 == 0 && std::all_of(text.begin(), text.end(), ::isdigit);
    std::vector<int> values = {digits ? 105 : 104};
    if (digits)
        for (size_t i = 0; i < text.size(); i += 2) values.push_back((text[i] - '0') * 10 + text[i + 1] - '0');
    else
        for (char c : text) values.push_back(c - 32);
    int sum = values[0];
    for (size_t i = 1; i < values.size(); ++i) sum += static_cast<int>(i) * values[i];
    values.push_back(sum % 103);
    values.push_back(106);
    std::string widths;
    for (int v : values) widths += kWidths[v];
    return Runs(widths);
}

// Codabar between the start and stop characters `ends`.
std::string Codabar(const std::string& text, const std::string& ends) {
    static const std::map<char, const char*> kTable = {
        {'0', "0000011"}, {'1', "0000110"}, {'2', "0001001"}, {'3', "1100000"}, {'4', "0010010"},
        {'5', "1000010"}, {'6', "0100001"}, {'7', "0100100"}, {'8', "0110000"}, {'9', "1001000"},
        {'-', "0001100"}, {'A', "0011010"}, {'B', "0101001"}, {'C', "0001011"}, {'D', "0001110"}};
    std::string m;
    for (char c : ends.substr(0, 1) + text + ends.substr(1, 1)) m += NarrowWide(kTable.at(c)) + "0";
    m.pop_back();
    return m;
}

// Interleaved 2 of 5 of an even count of digits.
std::string Interleaved(const std::string& digits) {
    static const char* const kTable[10] = {"00110", "10001", "01001", "11000", "00101",
                                           "10100", "01100", "00011", "10010", "01010"};
    std::string widths = "1111";
    for (size_t i = 0; i < digits.size(); i += 2)
        for (int k = 0; k < 5; ++k) {
            widths += kTable[digits[i] - '0'][k] == '1' ? '3' : '1';
            widths += kTable[digits[i + 1] - '0'][k] == '1' ? '3' : '1';
        }
    return Runs(widths + "311");
}

std::string Msi(const std::string& digits) {
    std::string m = "110";
    for (char d : digits)
        for (int b = 3; b >= 0; --b) m += ((d - '0') >> b) & 1 ? "110" : "100";
    return m + "1001";
}

// Pharmacode: bars of one module (narrow) and three (wide), two modules apart.
std::string Pharmacode(long value) {
    std::string bars;  // from the right
    while (value > 0) {
        const bool even = value % 2 == 0;
        bars += even ? 'W' : 'N';
        value = (value - (even ? 2 : 1)) / 2;
    }
    std::string m;
    for (auto b = bars.rbegin(); b != bars.rend(); ++b) m += std::string(*b == 'W' ? "111" : "1") + "00";
    m.resize(m.size() - 2);
    return m;
}
// The value that the bars give read from the other end.
long PharmacodeBackwards(long value) {
    std::string bars;
    while (value > 0) {
        const bool even = value % 2 == 0;
        bars += even ? 'W' : 'N';
        value = (value - (even ? 2 : 1)) / 2;
    }
    long back = 0;
    for (size_t i = 0; i < bars.size(); ++i) back += (bars[bars.size() - 1 - i] == 'W' ? 2L : 1L) << i;
    return back;
}

std::string FromHex(const char* hex, size_t length) {
    std::string m;
    for (const char* h = hex; *h; ++h) {
        const int v = *h <= '9' ? *h - '0' : *h - 'A' + 10;
        for (int b = 3; b >= 0; --b) m += (v >> b) & 1 ? '1' : '0';
    }
    m.resize(length);
    return m;
}

struct Code {
    Type type;
    std::string modules;
    std::vector<std::string> texts;  // what the picture holds: the first as read this way round
    std::string name;
};

std::vector<Code> EveryCode() {
    std::vector<Code> codes = {
        // 4 + 0 + 0 + 18 + 3 + 24 + 1 + 9 + 3 + 9 + 9 + 9 = 89: check digit 1.
        {kEan13, Ean13("4006381333931"), {"4006381333931"}},
        // 9 + 21 + 8 + 0 + 3 + 0 + 6 + 12 + 0 + 18 + 1 + 15 = 93: check digit 7.
        {kEan13, Ean13("9780306406157"), {"9780306406157"}},
        // 12 + 7 + 3 + 9 + 15 + 1 + 6 = 53: check digit 7.
        {kEan8, Ean8("47195127"), {"47195127"}},
        // 27 + 6 + 9 + 8 + 15 + 0 + 21 = 86: check digit 4.
        {kEan8, Ean8("96385074"), {"96385074"}},
        // 3 + 2 + 9 + 4 + 15 + 6 + 21 + 8 + 27 + 0 + 3 = 98: check digit 2; an EAN-13 of a first 0.
        {kUpcA, Ean13("0123456789012"), {"123456789012"}},
        // 0 + 3 + 18 + 0 + 0 + 0 + 6 + 9 + 3 + 4 + 15 = 58: check digit 2.
        {kUpcA, Ean13("0036000291452"), {"036000291452"}},
        {kCode39, Code39("TAVO-39"), {"TAVO-39"}},
        {kCode39, Code39("12 ABC"), {"12 ABC"}},
        {kCode93, Code93("TAVO 93"), {"TAVO 93"}},
        {kCode93, Code93("A1-B2"), {"A1-B2"}},
        {kCode128, Code128("RkTavo-128"), {"RkTavo-128"}},
        {kCode128, Code128("20261230"), {"20261230"}},
        {kCodabar, Codabar("31415", "AB"), {"31415"}},
        {kCodabar, Codabar("2026-12", "CD"), {"2026-12"}},
        // 1 2 3 4 5: 3 + 2 + 9 + 4 + 15 = 33, check digit 7; 0 0 4: 0 + 0 + 12, check digit 8.
        {k2Of5, Interleaved("123457"), {"123457"}},
        {k2Of5, Interleaved("0048"), {"0048"}},
        {kMsi, Msi("4096"), {"4096"}},
        {kMsi, Msi("27182"), {"27182"}},
        {kRssLimited, FromHex("50394294AD347355E140", 74), {"01234567890128"}},
        {kRssLimited, FromHex("5867B512AE948B64E740", 74), {"09501101530003"}},
    };
    for (long value : {91L, 1234L, 131070L})
        codes.push_back({kPharmacode,
                         Pharmacode(value),
                         {std::to_string(value), std::to_string(PharmacodeBackwards(value))},
                         "pharmacode " + std::to_string(value)});
    for (Code& c : codes)
        if (c.name.empty()) c.name = c.texts[0];
    return codes;
}

// --- Pictures ----------------------------------------------------------------------------------------

// A small generator of fixed sequences, the same on any machine.
class Noise {
  public:
    explicit Noise(unsigned seed) : m_state(seed * 2654435761u + 12345u) {}
    int Next(int amplitude) {  // -amplitude .. amplitude
        m_state = m_state * 1103515245u + 12345u;
        return static_cast<int>((m_state >> 8) % static_cast<uint32_t>(2 * amplitude + 1)) - amplitude;
    }

  private:
    uint32_t m_state;
};

struct Look {
    double module = 3;   // pixels a module
    int height = 40;     // rows of bars
    double degrees = 0;  // turned counter-clockwise on screen
    int blur = 0;        // passes of a 3 x 3 binomial blur
    int noise = 0;       // plus or minus
    unsigned seed = 1;
    double stain = 0;  // share of the bars' height from their top covered by a stain over their middle third
    int rows = 0;      // the picture's rows, when more than the code needs
};

struct Picture {
    int width, height;
    std::vector<double> pixels;
};

// The code in the middle of its picture with a quiet zone of 12 modules, ink 30 on 220, each pixel the
// mean of 4 x 4 samples.
Picture Draw(const std::string& modules, const Look& look) {
    const double w = (static_cast<double>(modules.size()) + 24) * look.module, h = look.height + 4 * look.module;
    const double a = look.degrees * kPi / 180, c = std::cos(a), s = std::sin(a);
    Picture p;
    p.width = static_cast<int>(std::ceil(std::fabs(w * c) + std::fabs(h * s)));
    p.height = std::max(look.rows, static_cast<int>(std::ceil(std::fabs(w * s) + std::fabs(h * c))));
    const double barsWidth = static_cast<double>(modules.size()) * look.module;
    auto dark = [&](double x, double y) {
        // Back to the upright code about its centre; counter-clockwise on screen is y up.
        const double dx = x - p.width / 2.0, dy = y - p.height / 2.0;
        const double u = dx * c - dy * s + barsWidth / 2, v = dx * s + dy * c + look.height / 2.0;
        if (v < 0 || v >= look.height || u < 0 || u >= barsWidth) return false;
        if (v < look.stain * look.height && u >= barsWidth / 3 && u < 2 * barsWidth / 3) return true;
        return modules[static_cast<size_t>(u / look.module)] == '1';
    };
    p.pixels.resize(static_cast<size_t>(p.width) * p.height);
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            int on = 0;
            for (int j = 0; j < 4; ++j)
                for (int i = 0; i < 4; ++i) on += dark(x + (i + 0.5) / 4, y + (j + 0.5) / 4);
            p.pixels[static_cast<size_t>(y) * p.width + x] = 220 - 190 * on / 16.0;
        }
    for (int pass = 0; pass < look.blur; ++pass) {
        std::vector<double> out = p.pixels;
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x) {
                double sum = 0;
                for (int k = -1; k <= 1; ++k)
                    for (int j = -1; j <= 1; ++j) {
                        const int yy = std::clamp(y + k, 0, p.height - 1), xx = std::clamp(x + j, 0, p.width - 1);
                        sum += p.pixels[static_cast<size_t>(yy) * p.width + xx] * (2 - std::abs(k)) * (2 - std::abs(j));
                    }
                out[static_cast<size_t>(y) * p.width + x] = sum / 16;
            }
        p.pixels = out;
    }
    Noise noise(look.seed);
    for (double& v : p.pixels) v = std::clamp(std::round(v) + (look.noise ? noise.Next(look.noise) : 0), 0.0, 255.0);
    return p;
}

struct Read1D {
    std::string text;
    long type;
    double confidence;
    bool operator==(const Read1D&) const = default;
};

class OutsideReaders : public VisionTest {
  protected:
    ComPtr<IDispatch> Image(const Picture& p) { return MakeImage(0, p.width, p.height, p.pixels); }
    std::vector<Read1D> ReadCodes(IDispatch* image, short type) {
        ComPtr<IDispatch> report = Create("RkTavoBarcodeReport");
        EXPECT_EQ(Call(vision.Get(), "ReadBarcode", {Variant(image), type, Variant(report.Get())}).Long(), 0);
        std::vector<Read1D> reads;
        for (long i = 1; i <= Get(report.Get(), "Count").Long(); ++i) {
            ComPtr<IDispatch> item = AsObject(Call(report.Get(), "Item", {i}));
            reads.push_back({Get(item.Get(), "Text").Bytes(), Get(item.Get(), "Type").Long(),
                             Get(item.Get(), "ConfidenceLevel").Double()});
        }
        return reads;
    }
    std::vector<Read1D> ReadCode(const Code& code, const Look& look) {
        ComPtr<IDispatch> image = Image(Draw(code.modules, look));
        return ReadCodes(image.Get(), code.type);
    }
    static std::string Describe(const Look& look) {
        return std::to_string(look.module) + " pixels a module, " + std::to_string(look.height) + " rows, turned " +
               std::to_string(look.degrees) + ", blurred " + std::to_string(look.blur) + " times, noise " +
               std::to_string(look.noise) + " seed " + std::to_string(look.seed);
    }
};

// Every text reported is one that the picture holds, of the type asked for.
void ExpectOnlyHeld(const std::vector<Read1D>& reads, const Code& code, const std::string& what) {
    for (const Read1D& r : reads) {
        EXPECT_TRUE(std::find(code.texts.begin(), code.texts.end(), r.text) != code.texts.end())
            << what << ": read " << r.text << " at " << r.confidence;
        EXPECT_EQ(r.type, code.type) << what;
    }
}
bool Holds(const std::vector<Read1D>& reads, const Code& code) {
    return std::any_of(reads.begin(), reads.end(), [&](const Read1D& r) {
        return std::find(code.texts.begin(), code.texts.end(), r.text) != code.texts.end();
    });
}

}  // namespace

// --- One-dimensional codes ---------------------------------------------------------------------------

// Sharp codes of every symbology, bars of two and three pixels, upright, turned over, standing up and
// turned a little, are read as drawn, once; blurred and noisy ones are read as drawn or not at all.
TEST_F(OutsideReaders, EverySymbologyIsReadAsDrawnAndNeverAsATextThePictureDoesNotHold) {
    for (const Code& code : EveryCode())
        for (double module : {2.0, 3.0}) {
            for (const auto& [degrees, height] :
                 std::vector<std::pair<double, int>>{{0, 40}, {180, 60}, {90, 40}, {4, 80}}) {
                const Look look{.module = module, .height = height, .degrees = degrees};
                const std::string what = code.name + ", " + Describe(look);
                const std::vector<Read1D> reads = ReadCode(code, look);
                ExpectOnlyHeld(reads, code, what);
                EXPECT_EQ(reads.size(), 1u) << what;
            }
            const double kTurns[] = {0, 180, 90, 3, 270, -6};
            const int kHeights[] = {50, 150, 300, 60, 40, 120};
            for (unsigned seed = 1; seed <= 6 * kSweep; ++seed) {
                const Look look{.module = module,
                                .height = kHeights[(seed - 1) % 6],
                                .degrees = kTurns[(seed - 1) % 6],
                                .blur = 1 + static_cast<int>(seed % 2),
                                .noise = 15,
                                .seed = seed};
                const std::string what = code.name + ", " + Describe(look);
                const std::vector<Read1D> reads = ReadCode(code, look);
                ExpectOnlyHeld(reads, code, what);
                if (module == 3) {
                    EXPECT_TRUE(Holds(reads, code)) << what;
                }
            }
        }
}

// Codes turned by 30 degrees, 60 rows high, with noise: rows that enter a code through its side cross
// a stretch of its bars, which may read as a code of its own (a Pharmacode, an interleaved 2 of 5); none
// is reported.
TEST_F(OutsideReaders, RowsAcrossATurnedCodeReadNoStretchOfItsBars) {
    for (const Code& code : EveryCode())
        for (double module : {2.0, 3.0})
            for (int blur : {0, 1, 2}) {
                const Look look{.module = module, .height = 60, .degrees = 30, .blur = blur, .noise = 15, .seed = 2};
                ExpectOnlyHeld(ReadCode(code, look), code, code.name + ", " + Describe(look));
            }
}

// The EAN-13 4006381333931 at two pixels a module, slightly blurred, noise of plus or minus 15, 300 rows:
// read, and read alone, whatever the noise; blurred so much that two of its digits may read as others
// that keep the check digit, it is read as itself or not at all.
TEST_F(OutsideReaders, ANoisyNarrowEan13IsReadAsItselfAlone) {
    const Code code = EveryCode()[0];
    for (double degrees : {0.0, 90.0})
        for (int blur : {1, 2}) {
            unsigned read = 0;
            for (unsigned seed = 1; seed <= 36; ++seed) {
                const Look look{.module = 2,
                                .height = 260,
                                .degrees = degrees,
                                .blur = blur,
                                .noise = 15,
                                .seed = seed,
                                .rows = 300};
                const std::vector<Read1D> reads = ReadCode(code, look);
                ExpectOnlyHeld(reads, code, Describe(look));
                EXPECT_LE(reads.size(), 1u) << Describe(look);
                read += Holds(reads, code);
            }
            EXPECT_EQ(read, 36u) << "turned " << degrees << ", blurred " << blur << " times";
        }
    // Bars 300 rows long, read along columns and blurred twice: read, if at all, as themselves.
    for (unsigned seed : {9u, 21u}) {
        const Look look{.module = 2, .height = 300, .degrees = 90, .blur = 2, .noise = 15, .seed = seed};
        ExpectOnlyHeld(ReadCode(code, look), code, Describe(look));
    }
}

// A stain over the top half of a code's middle third leaves lines that read nothing: the code is read
// with less confidence than the whole one.
TEST_F(OutsideReaders, AStainedCodeIsReadWithLessConfidenceThanTheWholeOne) {
    for (const Code& code : EveryCode()) {
        if (code.type == kPharmacode) continue;  // bars alike from end to end: a stain takes whole bars
        const Look whole{.module = 3, .height = 60};
        Look stained = whole;
        stained.stain = 0.5;
        const std::vector<Read1D> a = ReadCode(code, whole), b = ReadCode(code, stained);
        ASSERT_EQ(a.size(), 1u) << code.name;
        ExpectOnlyHeld(b, code, code.name + " stained");
        ASSERT_EQ(b.size(), 1u) << code.name << " stained";
        EXPECT_LT(b[0].confidence, a[0].confidence) << code.name;
        EXPECT_GT(b[0].confidence, 0) << code.name;
    }
}

// --- Seven-segment displays --------------------------------------------------------------------------

namespace {

struct DisplayLook {
    int width = 16, height = 30, stroke = 3, step = 24;
    int pointGap = 3, point = 3;  // a point `point` pixels square, `pointGap` right of its digit
};

// `text` of digits, '-' before the first and '.' after a digit; dark segments 50 on 190.
Picture DrawDisplay(const std::string& text, const DisplayLook& g) {
    int digits = 0;
    for (char c : text) digits += c >= '0' && c <= '9';
    Picture p{digits * g.step + 60, g.height + 24, {}};
    p.pixels.assign(static_cast<size_t>(p.width) * p.height, 190);
    auto fill = [&](int x0, int y0, int w, int h) {
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x) p.pixels[static_cast<size_t>(y) * p.width + x] = 50;
    };
    static const int kSegments[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};
    const int top = 12, t = g.stroke, half = g.height / 2;
    int left = 34;
    for (char c : text) {
        if (c == '-') {
            fill(left - 8 - g.width / 2, top + half - t / 2, g.width / 2, t);
        } else if (c == '.') {
            fill(left - g.step + g.width + g.pointGap, top + g.height - g.point, g.point, g.point);
        } else {
            const int s = kSegments[c - '0'];
            if (s & 1) fill(left, top, g.width, t);
            if (s & 2) fill(left + g.width - t, top, t, half);
            if (s & 4) fill(left + g.width - t, top + half, t, g.height - half);
            if (s & 8) fill(left, top + g.height - t, g.width, t);
            if (s & 16) fill(left, top + half, t, g.height - half);
            if (s & 32) fill(left, top, t, half);
            if (s & 64) fill(left, top + half - t / 2, g.width, t);
            left += g.step;
        }
    }
    return p;
}

}  // namespace

// Displays of one to six digits, with minus signs and with points two, three and four pixels from their
// digits, found and read on the display itself: every digit is read, and every point.
TEST_F(OutsideReaders, DisplaysWithPointsCloseToTheirDigitsReadEveryDigit) {
    const char* const kTexts[] = {"7",      "-4",     "3.141",   "-12.5", "9.0",   "0.5.6",
                                  "-80.42", "123456", "25.1806", "1.1",   "8.8.8", "-0.01"};
    ComPtr<IDispatch> information = Create("RkTavoLCDInformation");
    for (const DisplayLook& g :
         {DisplayLook{}, DisplayLook{.width = 20, .height = 36, .stroke = 4, .step = 30, .point = 4},
          DisplayLook{.width = 14, .height = 26, .stroke = 2, .step = 20, .point = 2},
          DisplayLook{.width = 20, .height = 36, .stroke = 2, .step = 30, .point = 3}})
        for (const char* text : kTexts)
            for (int gap : {2, 3, 4}) {
                DisplayLook look = g;
                look.pointGap = gap;
                const Picture p = DrawDisplay(text, look);
                ComPtr<IDispatch> image = Image(p);
                ComPtr<IDispatch> regions = Create("RkTavoRegions");
                ComPtr<IDispatch> rectangle = Create("RkTavoRectangle");
                Call(rectangle.Get(), "Initialize",
                     {2L, 2L, static_cast<long>(p.width - 4), static_cast<long>(p.height - 4)});
                Call(regions.Get(), "AddRectangle", {Variant(rectangle.Get())});
                const std::string what = std::string(text) + ", point " + std::to_string(gap) +
                                         " pixels away, digits " + std::to_string(g.width) + " wide";
                ASSERT_EQ(Call(vision.Get(), "FindLCDSegments",
                               {Variant(image.Get()), Variant(regions.Get()), Variant(information.Get())})
                              .Long(),
                          0)
                    << what;
                const std::string drawn = text;
                const long digits = static_cast<long>(std::count_if(drawn.begin(), drawn.end(), ::isdigit));
                EXPECT_EQ(Get(AsObject(Get(information.Get(), "LCDSegmentRegions")).Get(), "Count").Long(), digits)
                    << what;
                Variant read("");
                ComPtr<IDispatch> segments = Create("RkTavoLCDSegmentsReport");
                EXPECT_EQ(Call(vision.Get(), "ReadLCD",
                               {Variant(image.Get()), Variant(information.Get()), Variant::ByRef(&read),
                                drawn[0] == '-', drawn.find('.') != std::string::npos, Variant(segments.Get())})
                              .Long(),
                          0)
                    << what;
                EXPECT_EQ(read.Text(), drawn) << what;
                EXPECT_EQ(Get(segments.Get(), "Count").Long(), digits) << what;
            }
}

// --- Every kind of code, read alike ------------------------------------------------------------------

namespace {

using Cells = std::vector<std::vector<bool>>;

Cells CellsFromHex(const std::vector<const char*>& rows, int columns) {
    Cells cells;
    for (const char* row : rows) {
        const std::string bits = FromHex(row, static_cast<size_t>(columns));
        std::vector<bool> line;
        for (char b : bits) line.push_back(b == '1');
        cells.push_back(line);
    }
    return cells;
}

// A 12 x 12 ECC 200 symbol of five characters: five data words and seven check words.
Cells DataMatrix12(const std::string& text) { return test::EncodeDataMatrix(text, 12, 5, 7); }

// The cells `cell` pixels each, turned by `radians` about the middle of a square picture of `side`
// pixels, each pixel the cell its centre falls in (no interpolation); ink 25 on 230.
Picture TurnedNearest(const Cells& cells, double cell, double radians, int side) {
    Picture p{side, side, std::vector<double>(static_cast<size_t>(side) * side)};
    const double c = std::cos(radians), s = std::sin(radians), half = static_cast<double>(cells[0].size()) * cell / 2;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const double px = x + 0.5 - side / 2.0, py = y + 0.5 - side / 2.0;
            const double u = c * px - s * py + half, v = s * px + c * py + half;
            const int col = static_cast<int>(std::floor(u / cell)), row = static_cast<int>(std::floor(v / cell));
            const bool dark = row >= 0 && col >= 0 && row < static_cast<int>(cells.size()) &&
                              col < static_cast<int>(cells[0].size()) && cells[row][col];
            p.pixels[static_cast<size_t>(y) * side + x] = dark ? 25 : 230;
        }
    return p;
}

// Cells `cell` pixels each (rows `rowHeight` cells tall) inside a quiet zone of `quiet` cells, each pixel
// the mean of 4 x 4 samples, dark 20 and light 230.
Picture Upright(const Cells& cells, double cell, int quiet, int rowHeight = 1) {
    const int columns = static_cast<int>(cells[0].size()), rows = static_cast<int>(cells.size()) * rowHeight;
    Picture p{static_cast<int>(std::ceil((columns + 2 * quiet) * cell)),
              static_cast<int>(std::ceil((rows + 2 * quiet) * cell)),
              {}};
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            int on = 0;
            for (int j = 0; j < 4; ++j)
                for (int i = 0; i < 4; ++i) {
                    const int cx = static_cast<int>(std::floor((x + (i + 0.5) / 4) / cell)) - quiet;
                    const int cy = static_cast<int>(std::floor((y + (j + 0.5) / 4) / cell)) - quiet;
                    on += cx >= 0 && cy >= 0 && cx < columns && cy < rows && cells[cy / rowHeight][cx];
                }
            p.pixels.push_back(230 - 210 * on / 16.0);
        }
    return p;
}

// A 10 x 10 ECC 200 symbol of "1234", a version 1 QR code of "01234567" in numeric mode and a PDF417
// symbol of 44 digits in three data columns, encoded elsewhere: one row of hexadecimal a row of cells.
const std::vector<const char*> kDataMatrix1234 = {"AA8", "C7C", "C88", "C14", "DA0", "95C", "8A0", "F4C", "818", "FFC"};
const std::vector<const char*> kQR = {"FECBF8", "824A08", "BAAAE8", "BA92E8", "BAE2E8", "820208", "FEABF8",
                                      "006000", "F2A4E8", "F18960", "0FCF90", "C9AC50", "933480", "00C508",
                                      "FE66B0", "821E28", "BA5208", "BA84B0", "BA94A0", "82DAD8", "FED910"};
const std::vector<const char*> kPdf417 = {
    "FF5475383D67D3DE888C37D5F3FA29", "FF547A823A641D184E40D7D4C3FA29", "FF5454F03F1694C3EACF8541E3FA29",
    "FF5457DF25E7933868EE86BCFBFA29", "FF546B813E14D8B90BE5C6B883FA29", "FF547D7B2B7C1719C98477AF9BFA29",
    "FF54539C3B19D6304ED6074EFBFA29", "FF547D2636789AFDEC2F36BF7BFA29", "FF547E9923139032EDCB853BF3FA29",
    "FF54518334EF19A10F72651863FA29", "FF5469C135F397E46E13169C83FA29"};

// What a read gave: its status, its text and where it lies.
struct Outcome {
    long status = 0;
    std::string text;
    std::vector<std::pair<double, double>> corners;
    bool operator==(const Outcome&) const = default;
};

class EveryKind : public OutsideReaders {
  protected:
    Outcome ReadDataMatrix(IDispatch* image, long iterations) {
        ComPtr<IDispatch> search = Create("RkTavoDataMatrixSearchOptions");
        Put(search.Get(), "MaxIterations", iterations);
        ComPtr<IDispatch> report = Create("RkTavoDataMatrixReport");
        Outcome o;
        o.status =
            Call(vision.Get(), "ReadDataMatrixBarcode2",
                 {Variant(image), 0L, Variant(Create("RkTavoDataMatrixDescriptionOptions").Get()),
                  Variant(Create("RkTavoDataMatrixSizeOptions").Get()), Variant(search.Get()), Variant(report.Get())})
                .Long();
        o.text = Get(report.Get(), "Found").Bool() ? Get(report.Get(), "Data").Bytes() : "(none)";
        o.corners = PointCoordinates(AsObject(Get(report.Get(), "BoundingPoints")).Get());
        return o;
    }
    Outcome ReadQR(IDispatch* image) {
        ComPtr<IDispatch> report = Create("RkTavoQRCodeReport");
        Outcome o;
        o.status = Call(vision.Get(), "ReadQRCode",
                        {Variant(image), 0L, Variant(Create("RkTavoQRDescriptionOptions").Get()),
                         Variant(Create("RkTavoQRSizeOptions").Get()), Variant(Create("RkTavoQRSearchOptions").Get()),
                         Variant(report.Get())})
                       .Long();
        o.text = Get(report.Get(), "Found").Bool() ? Get(report.Get(), "Data").Bytes() : "(none)";
        o.corners = PointCoordinates(AsObject(Get(report.Get(), "BoundingPoints")).Get());
        return o;
    }
    Outcome ReadPdf417(IDispatch* image) {
        ComPtr<IDispatch> report = Create("RkTavoBarcode2DReport");
        Outcome o;
        o.status = Call(vision.Get(), "ReadPDF417Barcode", {Variant(image), Variant(report.Get())}).Long();
        for (long i = 1; i <= Get(report.Get(), "Count").Long(); ++i) {
            ComPtr<IDispatch> item = AsObject(Call(report.Get(), "Item", {i}));
            o.text += Get(item.Get(), "Data").Bytes() + ";";
            for (const auto& c : PointCoordinates(AsObject(Get(item.Get(), "BoundingPoints")).Get()))
                o.corners.push_back(c);
        }
        return o;
    }
    Outcome Read1DCodes(IDispatch* image, short type) {
        Outcome o;
        for (const Read1D& r : ReadCodes(image, type)) o.text += r.text + "@" + std::to_string(r.confidence) + ";";
        return o;
    }
    Outcome ReadDisplay(IDispatch* image, IDispatch* information, bool sign, bool point) {
        Variant text("");
        Outcome o;
        o.status =
            Call(vision.Get(), "ReadLCD", {Variant(image), Variant(information), Variant::ByRef(&text), sign, point})
                .Long();
        o.text = text.Text();
        return o;
    }
};

}  // namespace

// The turned symbol: a 12 x 12 DataMatrix of "Bin 9", cells of 8 pixels, turned by half a radian without
// interpolation, ink 25 on 230, in 200 x 200 pixels: read every time, on a quiet and on a busy machine,
// and with the work allowed cut short it gives the same result each time.
TEST_F(EveryKind, TheTurnedDataMatrixIsReadEveryTimeQuietOrBusy) {
    ComPtr<IDispatch> image = Image(TurnedNearest(DataMatrix12("Bin 9"), 8, 0.5, 200));
    std::vector<Outcome> first;
    for (long iterations : {1L, 5L, 20L}) first.push_back(ReadDataMatrix(image.Get(), iterations));
    for (int round = 0; round < 10; ++round) {
        std::unique_ptr<BusyMachine> busy;
        if (round % 2) busy = std::make_unique<BusyMachine>();
        const std::string what =
            round % 2 ? "busy, read " + std::to_string(round) : "quiet, read " + std::to_string(round);
        const Outcome read = ReadDataMatrix(image.Get(), 500);
        EXPECT_EQ(read.status, 0) << what;
        EXPECT_EQ(read.text, "Bin 9") << what;
        size_t i = 0;
        for (long iterations : {1L, 5L, 20L})
            EXPECT_EQ(ReadDataMatrix(image.Get(), iterations), first[i++]) << what << ", " << iterations;
    }
}

// A table of pictures of every kind of code and a display: each gives the same result twice in a row and
// with every core busy, and a DataMatrix with its work cut short gives the same result each time.
TEST_F(EveryKind, EveryKindOfCodeGivesTheSameResultEveryTimeQuietOrBusy) {
    const std::vector<Code> codes = EveryCode();
    ComPtr<IDispatch> ean =
        Image(Draw(codes[0].modules, {.module = 2, .height = 260, .blur = 1, .noise = 15, .seed = 5}));
    ComPtr<IDispatch> code128 =
        Image(Draw(codes[10].modules, {.module = 2, .height = 60, .degrees = 4, .blur = 1, .noise = 10}));
    ComPtr<IDispatch> matrix = Image(Upright(CellsFromHex(kDataMatrix1234, 10), 6, 4));
    ComPtr<IDispatch> turned = Image(TurnedNearest(DataMatrix12("Bin 9"), 8, 0.5, 200));
    ComPtr<IDispatch> qr = Image(Upright(CellsFromHex(kQR, 21), 4, 4));
    ComPtr<IDispatch> pdf = Image(Upright(CellsFromHex(kPdf417, 17 * 3 + 69), 3, 10, 3));
    const Picture shown = DrawDisplay("-12.5", {});
    ComPtr<IDispatch> display = Image(shown);
    ComPtr<IDispatch> information = Create("RkTavoLCDInformation");
    {
        ComPtr<IDispatch> regions = Create("RkTavoRegions");
        ComPtr<IDispatch> rectangle = Create("RkTavoRectangle");
        Call(rectangle.Get(), "Initialize",
             {2L, 2L, static_cast<long>(shown.width - 4), static_cast<long>(shown.height - 4)});
        Call(regions.Get(), "AddRectangle", {Variant(rectangle.Get())});
        ASSERT_EQ(Call(vision.Get(), "FindLCDSegments",
                       {Variant(display.Get()), Variant(regions.Get()), Variant(information.Get())})
                      .Long(),
                  0);
    }
    auto all = [&] {
        std::vector<Outcome> o;
        o.push_back(Read1DCodes(ean.Get(), kEan13));
        o.push_back(Read1DCodes(code128.Get(), kCode128));
        for (IDispatch* image : {matrix.Get(), turned.Get()})
            for (long iterations : {0L, 1L, 3L, 10L, 40L, 500L}) o.push_back(ReadDataMatrix(image, iterations));
        o.push_back(ReadQR(qr.Get()));
        o.push_back(ReadPdf417(pdf.Get()));
        o.push_back(ReadDisplay(display.Get(), information.Get(), true, true));
        return o;
    };
    const std::vector<Outcome> first = all();
    // What each picture holds, read with the work it needs.
    EXPECT_EQ(first[0].text.substr(0, 14), "4006381333931@");
    EXPECT_EQ(first[1].text.substr(0, 11), "RkTavo-128@");
    EXPECT_EQ(first[7].text, "1234");
    EXPECT_EQ(first[13].text, "Bin 9");
    EXPECT_EQ(first[14].text, "01234567");
    EXPECT_EQ(first[15].text, "12345678901234567890123456789012345678901234;");
    EXPECT_EQ(first[16].text, "-12.5");
    const char* const kNames[] = {"EAN-13", "Code 128"};
    auto compare = [&](const std::vector<Outcome>& again, const std::string& when) {
        ASSERT_EQ(again.size(), first.size());
        for (size_t i = 0; i < first.size(); ++i)
            EXPECT_EQ(again[i], first[i]) << when << ", picture " << i << (i < 2 ? kNames[i] : "") << ": "
                                          << first[i].text << " then " << again[i].text;
    };
    compare(all(), "again");
    BusyMachine busy;
    compare(all(), "busy");
    compare(all(), "busy again");
}

// --- Failures ------------------------------------------------------------------------------------------

// The one-dimensional and display readers refuse their arguments as dispatch exceptions whatever
// ExceptionOnError says, and a library failure follows it.
TEST_F(OutsideReaders, ArgumentsAreRefusedWhateverExceptionOnErrorAndLibraryFailuresFollowIt) {
    const std::vector<Code> codes = EveryCode();
    ComPtr<IDispatch> image = Image(Draw(codes[0].modules, {}));
    ComPtr<IDispatch> report = Create("RkTavoBarcodeReport");
    ComPtr<IDispatch> segments = Create("RkTavoLCDSegmentsReport");
    ComPtr<IDispatch> information = Create("RkTavoLCDInformation");
    ComPtr<IDispatch> regions = Create("RkTavoRegions");
    ComPtr<IDispatch> rectangle = Create("RkTavoRectangle");
    Call(rectangle.Get(), "Initialize", {2L, 2L, 40L, 30L});
    Call(regions.Get(), "AddRectangle", {Variant(rectangle.Get())});
    const Variant nothing(static_cast<IDispatch*>(nullptr));
    auto expect = [](const CallResult& r, SCODE scode, const std::string& text, const std::string& what) {
        EXPECT_EQ(r.scode, scode) << what << ": " << r.description;
        EXPECT_NE(r.description.find(text), std::string::npos) << what << ": " << r.description;
    };
    for (bool raise : {true, false}) {
        const std::string mode = raise ? "raising" : "returning";
        Put(vision.Get(), "ExceptionOnError", raise);
        // The type before the image.
        for (short type : {short{0}, short{1025}, short{-1}})
            expect(Try(vision.Get(), "ReadBarcode", {Variant(report.Get()), type, Variant(report.Get())}), kOutOfRange,
                   "Value not in enumeration.", mode + ", type " + std::to_string(type));
        expect(Try(vision.Get(), "ReadBarcode", {Variant(report.Get()), short{32}, Variant(report.Get())}),
               kInvalidArgument, "Invalid Image object.", mode);
        expect(Try(vision.Get(), "ReadBarcode", {Variant(image.Get()), short{32}, Variant(report.Get()), nothing}),
               kInvalidArgument, "You tried to use a RkTavoRegions object without creating it.", mode);
        expect(Try(vision.Get(), "ReadBarcode",
                   {Variant(image.Get()), short{32}, Variant(report.Get()), Variant(report.Get())}),
               kInvalidArgument, "Pass a RkTavoRegions object instead.", mode);
        EXPECT_EQ(Try(vision.Get(), "ReadBarcode", {Variant(image.Get()), short{32}, Variant(report.Get()), 5L}).hr,
                  DISP_E_TYPEMISMATCH)
            << mode;
        expect(Try(vision.Get(), "ReadBarcode", {Variant(image.Get()), short{32}, nothing}), kInvalidArgument,
               "You tried to use a RkTavoBarcodeReport object without creating it.", mode);
        expect(Try(vision.Get(), "ReadBarcode", {Variant(image.Get()), short{32}, Variant(segments.Get())}),
               kInvalidArgument, "Pass a RkTavoBarcodeReport object instead.", mode);
        // The read still works, and every value of the interval reaches the library.
        for (short type : {short{1}, short{3}, short{1000}, short{1024}})
            EXPECT_EQ(Call(vision.Get(), "ReadBarcode", {Variant(image.Get()), type, Variant(report.Get())}).Long(), 0)
                << mode << ", type " << type;
        EXPECT_EQ(ReadCodes(image.Get(), kEan13).size(), 1u) << mode;

        // The display reader: the text pointer first, then the image, then the information.
        expect(Try(vision.Get(), "ReadLCD", {Variant(), Variant(information.Get()), Variant::Missing()}),
               kInvalidArgument, "Value is illegal.", mode);
        Variant text("");
        expect(Try(vision.Get(), "ReadLCD", {Variant(report.Get()), Variant(information.Get()), Variant::ByRef(&text)}),
               kInvalidArgument, "Invalid Image object.", mode);
        expect(Try(vision.Get(), "ReadLCD", {Variant(image.Get()), nothing, Variant::ByRef(&text)}), kInvalidArgument,
               "You tried to use a RkTavoLCDInformation object without creating it.", mode);
        expect(Try(vision.Get(), "ReadLCD", {Variant(image.Get()), Variant(report.Get()), Variant::ByRef(&text)}),
               kInvalidArgument, "Pass a RkTavoLCDInformation object instead.", mode);
        expect(Try(vision.Get(), "ReadLCD",
                   {Variant(image.Get()), Variant(information.Get()), Variant::ByRef(&text), false, false,
                    Variant(report.Get())}),
               kInvalidArgument, "Pass a RkTavoLCDSegmentsReport object instead.", mode);
        EXPECT_EQ(Try(vision.Get(), "ReadLCD",
                      {Variant(image.Get()), Variant(information.Get()), Variant::ByRef(&text), false, false, 5L})
                      .hr,
                  DISP_E_TYPEMISMATCH)
            << mode;
        expect(Try(vision.Get(), "FindLCDSegments",
                   {Variant(report.Get()), Variant(regions.Get()), Variant(information.Get())}),
               kInvalidArgument, "Invalid Image object.", mode);
        expect(Try(vision.Get(), "FindLCDSegments", {Variant(image.Get()), nothing, Variant(information.Get())}),
               kInvalidArgument, "You tried to use a RkTavoRegions object without creating it.", mode);
        expect(
            Try(vision.Get(), "FindLCDSegments", {Variant(image.Get()), Variant(regions.Get()), Variant(report.Get())}),
            kInvalidArgument, "Pass a RkTavoLCDInformation object instead.", mode);
        // A display without digits is the library's failure; the settings given are kept all the same.
        ComPtr<IDispatch> blank = MakeImage(0, 60, 40, std::vector<double>(2400, 190));
        const CallResult found =
            Try(vision.Get(), "FindLCDSegments",
                {Variant(blank.Get()), Variant(regions.Get()), Variant(information.Get()), true, 5.0f});
        if (raise) {
            EXPECT_NE(found.scode, 0) << mode;
        } else {
            EXPECT_EQ(found.hr, S_OK) << mode;
            EXPECT_NE(found.value.Long(), 0) << mode;
        }
        EXPECT_TRUE(Get(information.Get(), "LitSegments").Bool()) << mode;
        EXPECT_EQ(Get(information.Get(), "Threshold").Double(), 5.0) << mode;
        Put(information.Get(), "LitSegments", false);
        Put(information.Get(), "Threshold", 8.0f);

        // PDF417: the report, then the count.
        expect(Try(vision.Get(), "ReadPDF417Barcode",
                   {Variant(report.Get()), Variant(Create("RkTavoBarcode2DReport").Get())}),
               kInvalidArgument, "Invalid Image object.", mode);
        expect(Try(vision.Get(), "ReadPDF417Barcode", {Variant(image.Get()), Variant(report.Get())}), kInvalidArgument,
               "Pass a RkTavoBarcode2DReport object instead.", mode);
        expect(Try(vision.Get(), "ReadPDF417Barcode", {Variant(image.Get()), nothing}), kInvalidArgument,
               "You tried to use a RkTavoBarcode2DReport object without creating it.", mode);
    }
}
