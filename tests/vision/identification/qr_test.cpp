// QR and Micro QR codes: the option, report and token objects, and reading symbols encoded elsewhere
// (one row of hexadecimal a row of cells), drawn turned, blurred, inverted, mirrored or damaged.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tests/support/busy_machine.h"
#include "tests/vision/core/vision_fixture.h"

using namespace test;
using namespace vision_test;

namespace {

// The literal has its top bit set and so does not fit a signed 32-bit SCODE. The cast turns it
// into the negative value that the tests compare with.
constexpr SCODE kNotInEnumeration = static_cast<SCODE>(0x800A017C);
constexpr SCODE kInvalidArgument = static_cast<SCODE>(0x800A0005);

// One known symbol and what reading it has to give. The number of rows is the side in cells, and
// each row is padded with zero bits to a whole hexadecimal digit: 21 cells take six digits (24
// bits, three unused), and the 11 cells of the micro symbol take three digits (one bit unused).
struct Symbol {
    const char* name;
    std::vector<const char*> rows;
    // Held as std::string because it is compared as bytes and may contain a zero byte. Such an
    // entry has to be built with its length, as the "binary" one is; from a plain literal it would
    // end at the zero.
    std::string text;
    // Fixes the side together with the micro flag: 17 + 4 * version cells, or 9 + 2 * version for
    // a micro symbol. It has to agree with the number of rows.
    int version;
    // (stream mode, mode data) of each token
    std::vector<std::pair<long, long>> tokens;
    // Selects the micro size formula and the expected ModelType 1 instead of 3.
    bool micro = false;
};

// The tests below pick entries by index, so a new symbol belongs at the end and the order must
// stay. An empty token list means that the tokens are not compared, not that none are expected.
const Symbol kSymbols[] = {
    {"numeric",
     {"FECBF8", "824A08", "BAAAE8", "BA92E8", "BAE2E8", "820208", "FEABF8", "006000", "F2A4E8", "F18960", "0FCF90",
      "C9AC50", "933480", "00C508", "FE66B0", "821E28", "BA5208", "BA84B0", "BA94A0", "82DAD8", "FED910"},
     "01234567",
     1,
     {{0, 0}}},
    {"alphanumeric",
     {"FEC9BF8", "82B3208", "BA172E8", "BAE8AE8", "BA4C2E8", "8252208", "FEAABF8", "00EE000", "B716A58",
      "F931BA8", "0623458", "F97F4B8", "8200A18", "31B40C8", "4B6A748", "B0AD148", "2690FB0", "00CC8D8",
      "FE99A80", "82898E0", "BA7DFB0", "BACFD88", "BA9DC90", "8261948", "FE8B708"},
     "HELLO WORLD",
     2,
     {{1, 0}}},
    {"mixed, with version information",
     {"FE20EC460BF8", "822FE6AB9208", "BA7D391952E8", "BA568FBB9AE8", "BAF2BF9C3AE8", "8252F8928208", "FEAAAAAAABF8",
      "00C548A58800", "33DC0FE13680", "8C8BCA7D0840", "BE32463AE668", "BC0BF646E4F0", "323C428894A0", "3C4969FBD6D0",
      "23491049CB20", "9833A6D331F8", "B307D050FC60", "D0E0D5F97080", "EA7423A66B70", "046BB2EA6288", "BFE64F8A0FD0",
      "88BCC8F538B0", "AAA75ABC9AF8", "88DFC8D82888", "3FE05FD61FD0", "B00E0E2B8B38", "8F009AD978B0", "6CC28C4A4D50",
      "EB25DFD13AC8", "FD15BB91E190", "AB197937E978", "295CF4AB9F48", "4395F88652C0", "70BA850D5298", "0AA5C0996CB8",
      "7863B0F58D50", "9AE4FFA40FE8", "00C8D89058C0", "FEF95AFBFAB0", "8252788CD8B8", "BA4C2F97CFE8", "BABB43622980",
      "BA9F72671B60", "826B177EEF08", "FE4C9A429EC0"},
     "RkTavo reads QR codes: 1234567890 ABCDEFGHIJ",
     7,
     {}},
    {"kanji",
     {"FE3BF8", "82A208", "BAFAE8", "BAEAE8", "BA92E8", "82D208", "FEABF8", "005800", "278DF0", "F52E38", "0EB040",
      "555CB0", "3F0270", "00DB58", "FE8DD8", "82DF28", "BA2DF8", "BA2C00", "BA9C78", "826680", "FE7670"},
     "\x8A\xBF\x8E\x9A",
     1,
     {{6, 0}}},
    {"ECI",
     {"FEB3F8", "822A08", "BAAAE8", "BABAE8", "BA42E8", "82F208", "FEABF8", "00C800", "57CF68", "CCA888", "0EE5A8",
      "24DA58", "2B7648", "00E800", "FED890", "82E558", "BA1790", "BAB168", "BA6928", "828658", "FE3810"},
     "Gr\xC3\xBC\xC3\x9F"
     "e",
     1,
     {{5, 26}, {2, 0}}},
    {"GS1",
     {"FE83F8", "82B208", "BA82E8", "BAF2E8", "BAAAE8", "822A08", "FEABF8", "00D800", "6B0AF8", "F48370", "A76588",
      "F41930", "EE9288", "00E738", "FE9EF8", "825970", "BAB9A8", "BA5580", "BAEF88", "8293A0", "FE3698"},
     "010950110153000317150119",
     1,
     {{3, 0}, {4, 0}}},
    {"structured append",
     {"FEB3F8", "821A08", "BA4AE8", "BA52E8", "BAFAE8", "82A208", "FEABF8", "005000", "7F7988", "C4D520", "97EF30",
      "44C590", "933138", "00CD60", "FEDE50", "829CA8", "BA8620", "BA8DF0", "BAAB00", "828EB8", "FE2E60"},
     "part two",
     1,
     {}},
    {"binary",
     {"FE7BF8", "82B208", "BA82E8", "BAF2E8", "BA9AE8", "82CA08", "FEABF8", "002000", "27BDF0", "29CF00", "B3B7F8",
      "EC3550", "4AFBF8", "008C00", "FEC848", "82D498", "BA7878", "BA7160", "BADDD8", "822160", "FE7FE8"},
     std::string("A\0B", 3),
     1,
     {{2, 0}}},
    {"version 10",
     {"FEF1E6522EBF3F8", "82B373B52445208", "BA21716827CF2E8", "BA1A4DACC9F92E8", "BA4122FE97652E8", "8217AAA3A806208",
      "FEAAAAAAAAAABF8", "005D95239F80800", "439971FECA78C18", "E48FA7BEFCE36C0", "F22C5953A918370", "14262DF9BCE14E0",
      "EA85F2BA9AA42C8", "D06A2B761D6DD38", "8A86BC71EE1FF60", "2C2AD2842E5E2B0", "36AD51B790006E0", "A1563D3184D58C8",
      "A7587F08A47D448", "E4E858A4E7A9E48", "2F9581DFF8770B8", "ED5DEE0956A7A58", "F340C8ED4A63A90", "C441847CE52DF40",
      "7B33683CDFAB5F8", "5C2E63CFE53DF50", "EFC8E0BED362FA0", "F880CDA3C3828F8", "FABC2A6A5B73AA0", "58E550620D618D0",
      "AFFEBCFE5DDCF98", "5946E0336629070", "461C8AA67A801C0", "3964BEE5E462788", "0BC8632FE898898", "8046E72ED0DE5A8",
      "5AB9D0974B8CE40", "74CC32681867508", "3A9F1574FC05830", "F54469012A5C678", "3F57C59AB547F88", "F0B181F4C0F7538",
      "5749AEA6025E3C8", "D9E40277E9B0A60", "0233F3527260180", "FCF6FBFAA6FACD0", "A6E531DED206D10", "F89B07C27CA1358",
      "029F3E3E5AA3FE8", "00F833E2FD2C8A8", "FEDD19EBCE7EAF0", "821995A2A7508A8", "BA21D47F9C10FE0", "BA218AE699C14A0",
      "BA6D1E2E3DFCCB8", "82F74DED0458DA0", "FE3E3AB21C96B70"},
     "Camera pictures, not clean renderings: every module of this version ten symbol is read back.",
     10,
     {}},
    {"micro",
     {"FEA", "82C", "BA8", "BA0", "BAE", "826", "FE8", "006", "CE6", "518", "F06"},
     "12345",
     1,
     {{0, 0}},
     true},
};

// Gives true for a dark cell. The leftmost cell is the highest bit of its digit: in "FECBF8" cell
// 6 falls in digit 1, E = 1110, shifted right by 3 - 2 = 1, which gives 1, while cell 7 is the
// lowest bit and gives 0. Neither x nor y is checked, so callers must keep both inside the symbol,
// and digits must be upper case.
bool CellOf(const Symbol& symbol, int x, int y) {
    const char* row = symbol.rows[static_cast<size_t>(y)];
    const char h = row[x / 4];
    const int v = h <= '9' ? h - '0' : h - 'A' + 10;
    return (v >> (3 - x % 4)) & 1;
}

// How Draw renders a symbol; the defaults give a plain upright picture. The tests fill it by
// position as well as by name, so the order of the members matters: {5, 17, false, false, true} is
// a cell of 5 pixels, 17 degrees and blurred.
struct Drawing {
    double cell = 4, angle = 0;
    bool inverted = false, mirrored = false, blurred = false;
    std::vector<std::pair<int, int>> flipped;  // cells drawn in the other colour
    // As a camera sees print: seen from aside (the far side shrunk by this share, along the
    // diagonal from top left to bottom right, in a picture large enough for the near side), bent (rows bowed by this
    // many cells in the middle), lit from one side (the light falling to this share across the picture), with round
    // dots for the cells outside the finders, or with light specks in dark cells.
    double tilt = 0, bend = 0, light = 1;
    bool dots = false, specks = false;
};

class QRCodes : public VisionTest {
  protected:
    // The symbol with a quiet zone of four cells, turned about its centre, each pixel the mean of
    // 3 x 3 samples (and of its neighbours when blurred).
    ComPtr<IDispatch> Draw(const Symbol& symbol, const Drawing& how) {
        // The side comes from the rows and not from the version, so full and micro symbols are
        // drawn by the same code.
        const int side = static_cast<int>(symbol.rows.size());
        // 1.42 is just above the square root of two, so the square with its quiet zone fits at any
        // angle. 21 cells of 4 pixels give (21 + 8) * 4 * 1.42 = 164.72, a picture of 165 x 165. A
        // tilt widens this, because the near side is drawn larger than the cell size says.
        const int size = static_cast<int>(std::ceil((side + 8) * how.cell * 1.42 * (1 + std::abs(how.tilt))));
        const double c = std::cos(how.angle * 3.14159265358979 / 180), s = std::sin(how.angle * 3.14159265358979 / 180);
        // Works backwards from a point of the picture to the cell that covers it, so that every
        // sample gets an answer and turning or tilting leaves no gaps.
        auto dark = [&](double px, double py) {
            double dx = px - size / 2.0, dy = py - size / 2.0;
            // The divisor is 1 at the centre, 1 - tilt at the top left corner and 1 + tilt at the
            // bottom right. Dividing by a value below 1 reaches further into the symbol, which
            // shrinks it there. The tilt must stay below 1, or the divisor reaches zero inside the
            // picture.
            const double w = 1 + how.tilt * (dx + dy) / size;
            dx /= w, dy /= w;
            // Turns about the picture's centre, which lands on the symbol's centre. From here u
            // and v count cells from the symbol's top left corner, and the quiet zone lies outside
            // 0 to side.
            double u = (dx * c - dy * s) / how.cell + side / 2.0, v = (dx * s + dy * c) / how.cell + side / 2.0;
            // The shift is zero at the left and right edges and greatest in the middle: with a
            // bend of 1.5, a row appears one and a half cells lower at half the width.
            if (how.bend) v -= how.bend * std::sin(3.14159265358979 * u / side);
            if (how.mirrored) u = side - u;
            // Floor and not a plain cast: a cast would round -0.5 to 0 and draw the first row and
            // column into the quiet zone.
            const int x = static_cast<int>(std::floor(u)), y = static_cast<int>(std::floor(v));
            // Points off the symbol are light, which makes the quiet zone and also keeps CellOf
            // within its rows.
            if (x < 0 || y < 0 || x >= side || y >= side) return false;
            bool on = CellOf(symbol, x, y);
            // Each entry toggles the cell, so a cell listed twice comes out unchanged.
            for (const auto& [fx, fy] : how.flipped)
                if (fx == x && fy == y) on = !on;
            // The 7 x 7 blocks at the top left, top right and bottom left stay solid even when the
            // other cells are drawn as dots.
            const bool finder = (x < 7 || x >= side - 7) && (y < 7 || (y >= side - 7 && x < 7));
            // A dot has a radius of 0.2 cells about the cell's centre, so at 8 pixels a cell it is
            // only about 3 pixels across.
            if (how.dots && !finder && std::hypot(u - x - 0.5, v - y - 0.5) > 0.2) return false;
            return on;
        };
        std::vector<double> pixels(static_cast<size_t>(size * size));
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                // Counts the dark samples out of nine, so pixels on a cell's edge turn grey in
                // steps of one ninth.
                int on = 0;
                for (int sy = 0; sy < 3; ++sy)
                    for (int sx = 0; sx < 3; ++sx) on += dark(x + (sx + 0.5) / 3, y + (sy + 0.5) / 3);
                double share = on / 9.0;
                // 7x + 3y is a multiple of 4 exactly when x + y is, so one pixel in four, along
                // diagonals, turns light. Only pixels more than half dark are touched, and the
                // fixed pattern gives the same picture on every run.
                if (how.specks && share > 0.5 && (x * 7 + y * 3) % 4 == 0) share = 0;
                // Falls evenly from 1 at the left edge towards the given share at the right: with
                // 0.3 the middle of the picture has a factor of 0.65.
                const double lit = 1 - (1 - how.light) * x / size;
                // Dark is 30 and light is 230, and inverting swaps them. With 5 of 9 samples dark,
                // the normal picture gets 230 - 111 = 119.
                pixels[static_cast<size_t>(y * size + x)] = lit * (how.inverted ? 30 + 200 * share : 230 - 200 * share);
            }
        if (how.blurred) {
            // The means are written to a copy, so each is taken from unblurred neighbours. The
            // outermost pixels lack a full neighbourhood and keep their values.
            std::vector<double> blurred = pixels;
            for (int y = 1; y + 1 < size; ++y)
                for (int x = 1; x + 1 < size; ++x) {
                    double sum = 0;
                    for (int k = -1; k <= 1; ++k)
                        for (int j = -1; j <= 1; ++j) sum += pixels[static_cast<size_t>((y + k) * size + x + j)];
                    blurred[static_cast<size_t>(y * size + x)] = sum / 9;
                }
            pixels = blurred;
        }
        return MakeImage(0, size, size, pixels);
    }
    // Reads with the options opened up; the report and the tokens filled.
    long Read(IDispatch* image, IDispatch* report, IDispatch* tokens, IDispatch* description = nullptr) {
        // Used when the caller passes no description. Callers that test the description options
        // hand in their own.
        ComPtr<IDispatch> ownDescription = Create("RkTavoQRDescriptionOptions");
        ComPtr<IDispatch> size = Create("RkTavoQRSizeOptions");
        // Wider than the default range of 3 to 7, since the tests draw cells from 2 to 8 pixels
        // through this helper.
        Put(size.Get(), "MinSize", 1L);
        Put(size.Get(), "MaxSize", 20L);
        ComPtr<IDispatch> search = Create("RkTavoQRSearchOptions");
        // Returns the status of the call, which is separate from whether a symbol was found: the
        // tests expect 0 together with Found being false when a picture holds nothing to read.
        return Call(vision.Get(), "ReadQRCode",
                    {Variant(image), 0L, Variant(description ? description : ownDescription.Get()), Variant(size.Get()),
                     Variant(search.Get()), Variant(report), Variant(tokens)})
            .Long();
    }
};

}  // namespace

TEST_F(QRCodes, OptionsReportsAndTokens) {
    const struct {
        const char* progId;
        const char* property;
        long initial;
    } defaults[] = {
        {"RkTavoQRDescriptionOptions", "Dimensions", 0},
        {"RkTavoQRDescriptionOptions", "Polarity", -2},
        {"RkTavoQRDescriptionOptions", "MirrorMode", -2},
        {"RkTavoQRDescriptionOptions", "ModelType", 0},
        {"RkTavoQRSizeOptions", "MinSize", 3},
        {"RkTavoQRSizeOptions", "MaxSize", 7},
        {"RkTavoQRSearchOptions", "EdgeThreshold", 30},
        {"RkTavoQRSearchOptions", "CellFilterMode", -2},
        {"RkTavoQRSearchOptions", "SkewDegreesAllowed", 5},
        {"RkTavoQRCodeReport", "Polarity", -2},
        {"RkTavoQRCodeReport", "CellSampleSize", -2},
        {"RkTavoQRCodeReport", "StreamMode", 0},
    };
    // Each row reads from a newly created object, so no earlier assignment can hide a wrong
    // default.
    for (const auto& d : defaults) EXPECT_EQ(Get(Create(d.progId).Get(), d.property).Long(), d.initial) << d.property;
    // An scode of 0 marks a value that has to be accepted; the others have to be refused with that
    // very code.
    const struct {
        const char* progId;
        const char* property;
        long value;
        SCODE scode;
    } sets[] = {
        {"RkTavoQRDescriptionOptions", "Dimensions", 20, 0},
        {"RkTavoQRDescriptionOptions", "Dimensions", 178, kNotInEnumeration},
        {"RkTavoQRDescriptionOptions", "Dimensions", -2, kNotInEnumeration},
        {"RkTavoQRDescriptionOptions", "ModelType", 4, kNotInEnumeration},
        {"RkTavoQRSearchOptions", "RotationMode", 5, kNotInEnumeration},
        {"RkTavoQRSizeOptions", "MinSize", 9, 0},
        {"RkTavoQRSizeOptions", "MaxSize", -1, kNotInEnumeration},
        {"RkTavoQRCodeReport", "Dimensions", 12, 0},
        {"RkTavoQRCodeReport", "Polarity", -1, 0},
    };
    // A new object for each row keeps one assignment from affecting the next.
    for (const auto& s : sets) {
        ComPtr<IDispatch> object = Create(s.progId);
        EXPECT_EQ(TryPut(object.Get(), s.property, s.value).scode, s.scode) << s.property << " " << s.value;
        // Only accepted values are read back; what a refused one leaves behind is not tested.
        if (!s.scode) {
            EXPECT_EQ(Get(object.Get(), s.property).Long(), s.value);
        }
    }
    ComPtr<IDispatch> tokens = AsObject(Call(vision.Get(), "CreateRkTavoQRDataTokens"));
    // Add makes an empty token and takes no argument, so even a zero passed to it is refused.
    EXPECT_EQ(Try(tokens.Get(), "Add", {0L}).scode, kInvalidArgument);
    ComPtr<IDispatch> token = AsObject(Call(tokens.Get(), "Add"));
    EXPECT_EQ(Get(token.Get(), "StreamMode").Long(), 0);
    EXPECT_EQ(Get(token.Get(), "ModeData").Long(), 0);
    EXPECT_EQ(Get(token.Get(), "Data").Bytes(), "");
    // Data is assigned as a string but read back as bytes, the form in which the tests compare it.
    Put(token.Get(), "Data", "01");
    EXPECT_EQ(Get(token.Get(), "Data").Bytes(), "01");
}

TEST_F(QRCodes, SymbolsOfEveryModeReadWithTheirTextTokensAndSize) {
    // Every symbol is drawn three ways: upright, turned by 17 degrees and blurred, and turned by
    // 200 degrees with the colours inverted and the picture mirrored. Ten symbols give thirty
    // pictures.
    for (const Symbol& symbol : kSymbols)
        for (const Drawing& how : {Drawing{4, 0}, Drawing{5, 17, false, false, true}, Drawing{4, 200, true, true}}) {
            const std::string what = std::string(symbol.name) + " at " + std::to_string(how.angle);
            ComPtr<IDispatch> report = Create("RkTavoQRCodeReport");
            ComPtr<IDispatch> tokens = Create("RkTavoQRDataTokens");
            // Asserted and not merely expected, because the report's fields mean nothing for this
            // picture if the call failed.
            ASSERT_EQ(Read(Draw(symbol, how).Get(), report.Get(), tokens.Get()), 0) << what;
            ASSERT_TRUE(Get(report.Get(), "Found").Bool()) << what;
            EXPECT_EQ(Get(report.Get(), "Data").Bytes(), symbol.text) << what;
            EXPECT_EQ(Get(report.Get(), "Version").Long(), symbol.version) << what;
            // The side follows from the version: 17 + 4 * 7 = 45 cells for version 7, and 9 + 2 *
            // 1 = 11 for the micro symbol.
            EXPECT_EQ(Get(report.Get(), "Dimensions").Long(),
                      symbol.micro ? 9 + 2 * symbol.version : 17 + 4 * symbol.version)
                << what;
            EXPECT_EQ(Get(report.Get(), "ModelType").Long(), symbol.micro ? 1 : 3) << what;
            EXPECT_EQ(Get(report.Get(), "Polarity").Long(), how.inverted ? 1 : 0) << what;
            EXPECT_EQ(Get(report.Get(), "Mirrored").Long(), how.mirrored ? 1 : 0) << what;
            // Blurring, turning and inverting must not cost a single codeword, as no cells are
            // flipped here.
            EXPECT_EQ(Get(report.Get(), "NumErrorsCorrected").Long(), 0) << what;
            if (!symbol.tokens.empty()) {
                // The count is asserted first so that the loop below asks for no item beyond the
                // collection's end.
                ASSERT_EQ(Get(tokens.Get(), "Count").Long(), static_cast<long>(symbol.tokens.size())) << what;
                for (size_t k = 0; k < symbol.tokens.size(); ++k) {
                    // Items are numbered from 1, while the expected tokens are numbered from 0.
                    ComPtr<IDispatch> token = AsObject(Call(tokens.Get(), "Item", {static_cast<long>(k + 1)}));
                    EXPECT_EQ(Get(token.Get(), "StreamMode").Long(), symbol.tokens[k].first) << what << k;
                    EXPECT_EQ(Get(token.Get(), "ModeData").Long(), symbol.tokens[k].second) << what << k;
                }
            }
        }
}

TEST_F(QRCodes, SymbolsAsACameraSeesThemRead) {
    // The designated members have to appear in the order in which Drawing declares them; those
    // left out keep their defaults.
    const struct {
        const char* what;
        const Symbol& symbol;
        Drawing how;
    } cases[] = {
        {"seen from aside, without an alignment pattern", kSymbols[0], {.cell = 5, .tilt = 0.7}},
        {"seen from aside and turned", kSymbols[1], {.cell = 5, .angle = 30, .tilt = 0.7}},
        {"seen from aside, with version information", kSymbols[2], {.cell = 4, .angle = 120, .tilt = 0.6}},
        {"blurred, seen from aside", kSymbols[1], {.cell = 4, .blurred = true, .tilt = 0.5}},
        {"bent", kSymbols[8], {.cell = 4, .bend = 1.5}},
        {"lit from one side", kSymbols[1], {.cell = 4, .light = 0.3}},
        {"round dots", kSymbols[1], {.cell = 8, .dots = true}},
        {"light specks in dark cells", kSymbols[1], {.cell = 6, .specks = true}},
    };
    for (const auto& c : cases) {
        // New objects for each case, so nothing from an earlier picture can pass for a result of
        // this one.
        ComPtr<IDispatch> report = Create("RkTavoQRCodeReport");
        ComPtr<IDispatch> tokens = Create("RkTavoQRDataTokens");
        ASSERT_EQ(Read(Draw(c.symbol, c.how).Get(), report.Get(), tokens.Get()), 0) << c.what;
        EXPECT_TRUE(Get(report.Get(), "Found").Bool()) << c.what;
        // When nothing was found, Data has to be empty. A miss is thus reported once by the check
        // above, while this one still catches text left in the report.
        EXPECT_EQ(Get(report.Get(), "Data").Bytes(), Get(report.Get(), "Found").Bool() ? c.symbol.text : "") << c.what;
    }
}

TEST_F(QRCodes, TheReportTellsCornersCorrectionsAppendAndApplicationData) {
    // Cells flipped in the data area are mended, and counted as codewords corrected.
    const Symbol& numeric = kSymbols[0];
    ComPtr<IDispatch> report = Create("RkTavoQRCodeReport");
    ComPtr<IDispatch> tokens = Create("RkTavoQRDataTokens");
    // All three cells lie clear of the finders and of the format information. The first two belong
    // to the same codeword, at the bottom right where the data begins, and the third to another,
    // so at least two corrections are due and not three.
    ASSERT_EQ(Read(Draw(numeric, {4, 0, false, false, false, {{20, 20}, {19, 19}, {12, 12}}}).Get(), report.Get(),
                   tokens.Get()),
              0);
    EXPECT_EQ(Get(report.Get(), "Data").Bytes(), numeric.text);
    EXPECT_GE(Get(report.Get(), "NumErrorsCorrected").Long(), 2);
    // Ink of 30 on 230: the dark pixels' mean lies 200 below the light ones', less what the grey pixels
    // on the cells' edges take from it on either side.
    EXPECT_NEAR(Get(report.Get(), "MinEdgeStrength").Long(), 175, 10);
    // Upright at 4 pixels a cell in a picture of 41 x 1.42 cells: the corners are 21 cells apart.
    std::vector<std::pair<double, double>> corners =
        PointCoordinates(AsObject(Get(report.Get(), "BoundingPoints")).Get());
    // The points are read by index below, so their number has to be certain first.
    ASSERT_EQ(corners.size(), 4u);
    // The same sum as in Draw: 21 cells and a quiet zone of 4 on each side make 29, and 164.72
    // rounds up to 165. The centre is then 82.5 and half the symbol is 21 * 4 / 2 = 42 pixels,
    // which puts the edges at 40.5 and 124.5.
    const int size = static_cast<int>(std::ceil(29 * 4 * 1.42));
    // Point 0 is the top left corner, point 1 lies on the same upper edge, and point 2 lies on the
    // right edge.
    EXPECT_NEAR(corners[0].first, size / 2.0 - 42, 1.0);
    EXPECT_NEAR(corners[0].second, size / 2.0 - 42, 1.0);
    EXPECT_NEAR(corners[2].first, size / 2.0 + 42, 1.0);
    EXPECT_NEAR(corners[1].second, size / 2.0 - 42, 1.0);

    // The second of three linked symbols, which share the identifier 77.
    ASSERT_EQ(Read(Draw(kSymbols[6], {}).Get(), report.Get(), tokens.Get()), 0);
    EXPECT_EQ(Get(report.Get(), "AppendStreamPosition").Long(), 2);
    EXPECT_EQ(Get(report.Get(), "AppendStreamSize").Long(), 3);
    EXPECT_EQ(Get(report.Get(), "AppendStreamID").Long(), 77);
    // The text begins with "01", and that application identifier is reported as the number 1.
    ASSERT_EQ(Read(Draw(kSymbols[5], {}).Get(), report.Get(), tokens.Get()), 0);
    EXPECT_EQ(Get(report.Get(), "FirstEAN128ApplicationID").Long(), 1);
    // The same 26 that this symbol's first token carries as its mode data.
    ASSERT_EQ(Read(Draw(kSymbols[4], {}).Get(), report.Get(), tokens.Get()), 0);
    EXPECT_EQ(Get(report.Get(), "FirstECILanguageID").Long(), 26);
}

TEST_F(QRCodes, TheOptionsNarrowTheSearchAndDamagedSymbolsAreNotFound) {
    // The Model 1 read near the end looks at a nonzero status, so a failing call has to return one
    // instead of raising an error.
    Put(vision.Get(), "ExceptionOnError", false);
    const Symbol& symbol = kSymbols[1];
    ComPtr<IDispatch> report = Create("RkTavoQRCodeReport");
    ComPtr<IDispatch> tokens = Create("RkTavoQRDataTokens");
    // Light on dark and not mirrored, with 25 cells a side. The cases below rest on this: polarity
    // 1 matches and 0 does not, mirror mode 1 rules the symbol out, and only dimension 25 fits.
    ComPtr<IDispatch> image = Draw(symbol, {4, 0, true});
    struct Case {
        const char* property;
        long value;
        bool found;
    } cases[] = {{"Polarity", 1, true},
                 {"Polarity", 0, false},
                 {"MirrorMode", 1, false},
                 {"Dimensions", 25, true},
                 {"Dimensions", 29, false}};
    for (const Case& c : cases) {
        ComPtr<IDispatch> description = Create("RkTavoQRDescriptionOptions");
        Put(description.Get(), c.property, c.value);
        // A search that the options narrow too far is still a successful call; only Found changes.
        ASSERT_EQ(Read(image.Get(), report.Get(), tokens.Get(), description.Get()), 0) << c.property << c.value;
        EXPECT_EQ(Get(report.Get(), "Found").Bool(), c.found) << c.property << c.value;
    }
    // Cells too large for the size options: not looked for.
    ComPtr<IDispatch> size = Create("RkTavoQRSizeOptions");
    // Nine pixels a cell is above the default MaxSize of 7. The call is written out below because
    // the Read helper would raise that limit to 20.
    ComPtr<IDispatch> big = Draw(symbol, {9, 0});
    ASSERT_EQ(Call(vision.Get(), "ReadQRCode",
                   {Variant(big.Get()), 0L, Variant(Create("RkTavoQRDescriptionOptions").Get()), Variant(size.Get()),
                    Variant(Create("RkTavoQRSearchOptions").Get()), Variant(report.Get()), Variant(tokens.Get())})
                  .Long(),
              0);
    EXPECT_FALSE(Get(report.Get(), "Found").Bool());
    // More damage than the error correction mends: not found, never a wrong text.
    std::vector<std::pair<int, int>> damage;
    // Flips every second column from 9 to 23 in rows 9 to 24, which makes 8 * 16 = 128 cells.
    // Starting at 9 spares the finders and the format information in row and column 8, so the
    // damage falls on the part that error correction has to mend.
    for (int y = 9; y < 25; ++y)
        for (int x = 9; x < 25; x += 2) damage.push_back({x, y});
    ASSERT_EQ(Read(Draw(symbol, {4, 0, false, false, false, damage}).Get(), report.Get(), tokens.Get()), 0);
    EXPECT_FALSE(Get(report.Get(), "Found").Bool());
    // The same collection was filled by the successful reads above, so a read that finds nothing
    // has to empty it.
    EXPECT_EQ(Get(tokens.Get(), "Count").Long(), 0);
    // Finder patterns everywhere, at right angles to each other, with chance cells between them: every
    // triple is a candidate and none is a symbol.
    {
        constexpr int kCells = 64, kCell = 4;
        std::vector<double> pixels(static_cast<size_t>(kCells * kCell * kCells * kCell));
        // A fixed seed and unsigned arithmetic, which wraps by definition, give the same cells on
        // every run.
        unsigned chance = 12345;
        for (int cy = 0; cy < kCells; ++cy)
            for (int cx = 0; cx < kCells; ++cx) {
                chance = chance * 1103515245 + 12345;
                // Takes bit 16 because the low bits of such a generator repeat after very few
                // steps.
                bool on = (chance >> 16) & 1;
                const int fx = cx % 16, fy = cy % 16;  // a finder in each 16 x 16 block
                // The larger of the two distances from the block's centre at (3, 3) tells the
                // rings apart: 0 and 1 are the dark core, 2 is the light ring and 3 the dark
                // border. Cell (1, 3) is at distance 2 and stays light.
                if (fx < 7 && fy < 7) on = std::max(std::abs(fx - 3), std::abs(fy - 3)) != 2;
                // A light strip to the right of and below each finder sets it off from the chance
                // cells.
                if ((fx == 7 && fy <= 7) || (fy == 7 && fx <= 7)) on = false;
                for (int y = 0; y < kCell; ++y)
                    for (int x = 0; x < kCell; ++x)
                        pixels[static_cast<size_t>((cy * kCell + y) * kCells * kCell + cx * kCell + x)] = on ? 30 : 220;
            }
        ASSERT_EQ(Read(MakeImage(0, kCells * kCell, kCells * kCell, pixels).Get(), report.Get(), tokens.Get()), 0);
        EXPECT_FALSE(Get(report.Get(), "Found").Bool());
    }
    // The model type narrows the search; Model 1 alone cannot be read.
    ComPtr<IDispatch> micro = Create("RkTavoQRDescriptionOptions");
    // 1 stands for micro symbols alone, and the picture holds a full one. The next read is the
    // reverse: a micro symbol with the search limited to type 3.
    Put(micro.Get(), "ModelType", 1L);
    ASSERT_EQ(Read(image.Get(), report.Get(), tokens.Get(), micro.Get()), 0);
    EXPECT_FALSE(Get(report.Get(), "Found").Bool());
    ComPtr<IDispatch> full = Create("RkTavoQRDescriptionOptions");
    Put(full.Get(), "ModelType", 3L);
    ASSERT_EQ(Read(Draw(kSymbols[9], {}).Get(), report.Get(), tokens.Get(), full.Get()), 0);
    EXPECT_FALSE(Get(report.Get(), "Found").Bool());
    ComPtr<IDispatch> model1 = Create("RkTavoQRDescriptionOptions");
    Put(model1.Get(), "ModelType", 2L);
    // Asking for Model 1 alone is an error with its own text, unlike the searches above, which
    // succeed and find nothing.
    const long status = Read(image.Get(), report.Get(), tokens.Get(), model1.Get());
    EXPECT_NE(status, 0);
    EXPECT_NE(Call(vision.Get(), "GetErrorText", {status}).Text().find("cannot be read"), std::string::npos);
    // The search options are checked first.
    CallResult wrong = Try(vision.Get(), "ReadQRCode",
                           {Variant(image.Get()), 0L, Variant(report.Get()), Variant(report.Get()),
                            Variant(report.Get()), Variant(report.Get())});
    // The report was passed in place of the description, size and search options alike, so the
    // class named in the message shows which of them is checked first.
    EXPECT_NE(wrong.description.find("RkTavoQRSearchOptions"), std::string::npos);
}

// A symbol in a large picture of texture, against which its cells are told by the local mean: faint,
// with cells of two or three pixels, turned, noisy or light on dark.
TEST_F(QRCodes, FaintSmallAndTurnedSymbolsInALargeTexturedPictureRead) {
    constexpr int kWidth = 640, kHeight = 480;
    const struct {
        const char* what;
        const Symbol& symbol;
        // Cell size in pixels and the turn in degrees. An ink value above the paper value makes a
        // light symbol on dark.
        double cell, angle;
        int ink, paper, noise;
    } cases[] = {
        {"faint, cells of two pixels", kSymbols[1], 2, 20, 100, 150, 0},
        {"cells of three pixels, noisy", kSymbols[2], 3, 45, 25, 230, 12},
        {"faint and turned", kSymbols[0], 3, 200, 110, 150, 6},
        {"light on dark", kSymbols[1], 3, 33, 220, 60, 6},
        {"micro", kSymbols[9], 3, 120, 25, 230, 8},
    };
    for (const auto& c : cases) {
        // Texture: uniform noise from 90 to 170, smoothed by three passes of a 5 x 5 box.
        std::vector<double> pixels(static_cast<size_t>(kWidth * kHeight));
        // Seeded anew for each case, so every case starts from the same texture and none depends
        // on those before it.
        unsigned chance = 987654321u;
        // The shift binds before the mask, so this yields 15 bits from the upper half of the
        // state, 0 to 32767.
        auto next = [&] { return (chance = chance * 1103515245u + 12345u) >> 16 & 0x7FFF; };
        for (double& v : pixels) v = 90 + next() % 81;
        // Each pass averages five pixels along the rows and then five along the columns, which
        // together make the 5 x 5 box.
        for (int pass = 0; pass < 3; ++pass)
            for (const int stride : {1, kWidth}) {
                // Written to a copy so that every mean reads values from before this step. The two
                // outermost rows and columns keep theirs.
                std::vector<double> out = pixels;
                for (int y = 2; y + 2 < kHeight; ++y)
                    for (int x = 2; x + 2 < kWidth; ++x) {
                        double sum = 0;
                        for (int k = -2; k <= 2; ++k) sum += pixels[static_cast<size_t>(y * kWidth + x + k * stride)];
                        out[static_cast<size_t>(y * kWidth + x)] = sum / 5;
                    }
                pixels = out;
            }
        // The symbol and its quiet zone of four cells over the texture, each pixel the mean of 3 x 3 samples.
        const int side = static_cast<int>(c.symbol.rows.size());
        // Half the symbol's width with its quiet zone, in pixels: 33 for 25 cells of 2 pixels. The
        // largest case, 45 cells of 3, gives 79.5.
        const double half = (side + 8) * c.cell / 2, cx = 400, cy = 230;
        const double cosine = std::cos(c.angle * 3.14159265358979 / 180),
                     sine = std::sin(c.angle * 3.14159265358979 / 180);
        // One and a half times half the width covers the square at any angle. For the largest case
        // that is about 119 pixels each way from (400, 230), still inside the picture; a larger
        // symbol would need a check here, as the pixels are written without one.
        for (int y = static_cast<int>(cy - 1.5 * half); y < cy + 1.5 * half; ++y)
            for (int x = static_cast<int>(cx - 1.5 * half); x < cx + 1.5 * half; ++x) {
                int inside = 0, on = 0;
                for (int sy = 0; sy < 3; ++sy)
                    for (int sx = 0; sx < 3; ++sx) {
                        const double dx = x + (sx + 0.5) / 3 - cx, dy = y + (sy + 0.5) / 3 - cy;
                        // Subtracting 4 puts zero at the symbol's own edge, so the quiet zone runs
                        // from -4 to 0 and from side to side + 4.
                        const double u = (dx * cosine + dy * sine + half) / c.cell - 4,
                                     v = (-dx * sine + dy * cosine + half) / c.cell - 4;
                        // Samples outside the quiet zone count neither as paper nor as ink and
                        // leave the texture its share.
                        if (u < -4 || v < -4 || u >= side + 4 || v >= side + 4) continue;
                        ++inside;
                        // Tested before the cast, which then only drops the fraction of values
                        // that are not negative.
                        if (u >= 0 && v >= 0 && u < side && v < side)
                            on += CellOf(c.symbol, static_cast<int>(u), static_cast<int>(v));
                    }
                double& p = pixels[static_cast<size_t>(y * kWidth + x)];
                // The three weights add up to nine. With 6 samples inside, 2 of them on ink, a
                // texture of 120, paper of 150 and ink of 100, the pixel becomes (360 + 600 + 200)
                // / 9, about 129.
                p = (p * (9 - inside) + c.paper * (inside - on) + c.ink * on) / 9;
            }
        // Adds a whole number from -noise to +noise to texture and symbol alike: 12 gives a
        // remainder of 0 to 24, less 12. With a noise of 0 the divisor is 1 and only the rounding
        // remains.
        for (double& v : pixels)
            v = std::clamp(std::round(v) + static_cast<int>(next() % (2 * c.noise + 1)) - c.noise, 0.0, 255.0);
        ComPtr<IDispatch> report = Create("RkTavoQRCodeReport");
        ComPtr<IDispatch> tokens = Create("RkTavoQRDataTokens");
        ASSERT_EQ(Read(MakeImage(0, kWidth, kHeight, pixels).Get(), report.Get(), tokens.Get()), 0) << c.what;
        EXPECT_TRUE(Get(report.Get(), "Found").Bool()) << c.what;
        EXPECT_EQ(Get(report.Get(), "Data").Bytes(), c.symbol.text) << c.what;
        EXPECT_EQ(Get(report.Get(), "Polarity").Long(), c.ink > c.paper ? 1 : 0) << c.what;
    }
}

// A search counts its work: the same pictures read alike with every core of the machine busy, also
// one whose specks make many finder-like marks to try.
TEST_F(QRCodes, PicturesReadAlikeOnABusyMachine) {
    const struct {
        const Symbol& symbol;
        Drawing how;
    } cases[] = {
        {kSymbols[1], {.cell = 6, .specks = true}},
        {kSymbols[8], {.cell = 4, .bend = 1.5}},
        {kSymbols[2], {.cell = 4, .angle = 120, .tilt = 0.6}},
    };
    ComPtr<IDispatch> report = Create("RkTavoQRCodeReport");
    ComPtr<IDispatch> tokens = Create("RkTavoQRDataTokens");
    // Reduces a read to whether a symbol was found and its text, so that two reads can be compared
    // in one step although they share a report.
    auto read = [&](IDispatch* image) {
        EXPECT_EQ(Read(image, report.Get(), tokens.Get()), 0);
        return std::make_pair(Get(report.Get(), "Found").Bool(), Get(report.Get(), "Data").Text());
    };
    for (const auto& c : cases) {
        ComPtr<IDispatch> image = Draw(c.symbol, c.how);
        // Taken before the load starts, as the result that the later reads have to match.
        const auto quiet = read(image.Get());
        // Without this, a picture that is never found would count as read alike.
        EXPECT_TRUE(quiet.first);
        // Declared inside the loop, so it is gone before the next case takes its quiet reading.
        test::BusyMachine busy;
        // Repeated because a dependence on timing need not show in a single read.
        for (int k = 0; k < 3; ++k) EXPECT_EQ(read(image.Get()), quiet) << c.symbol.text;
    }
}
