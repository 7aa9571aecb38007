// Shape detection, geometric, colour and shape matching, their reports, and the two-dimensional codes'
// options, reports and grades along the paths a program takes in several steps: set every value and read
// it back, refuse one and keep the last, sweep a bound over drawn truth, search twice and on a busy
// machine, and let calls fail with ExceptionOnError on and off.
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "tests/support/busy_machine.h"
#include "tests/vision/core/files/files_folder.h"
#include "tests/vision/core/vision_fixture.h"

using namespace test;
using namespace vision_test;

namespace {

// The literals have their top bit set, so they are unsigned, while SCODE is a signed type; the
// cast turns them into the negative values that ExpectRaised takes and compares.
constexpr SCODE kInvalidArgument = static_cast<SCODE>(0x800A0005);
// Expected when a property refuses a value outside its range. Wrong or null objects, bad indexes
// and faces whose item is gone are expected to give kInvalidArgument instead, so the code alone
// tells the two families of refusal apart.
constexpr SCODE kOutOfRange = static_cast<SCODE>(0x800A017C);
constexpr double kPi = 3.14159265358979323846;
// These texts are searched for inside the description, not compared with the whole of it, so a
// message may carry more words around them. This one belongs to properties with a lower and an
// upper end, the next to counts and measures that refuse only negatives.
const char kNotInEnumeration[] = "Value not in enumeration.";
const char kNonNegative[] = "Value must be non-negative.";
// The answer of an item or child object that is still held after the record it showed has been
// removed or its parent released.
const char kCantAccess[] = "Can't access item";

// A dispatch exception of `scode` whose text holds `text`.
void ExpectRaised(const CallResult& r, SCODE scode, const std::string& text, const std::string& what) {
    // Both checks are EXPECT, so a wrong code does not hide a wrong text. The description is
    // printed with each, since it usually says which argument was refused first.
    EXPECT_EQ(r.scode, scode) << what << ": " << r.description;
    EXPECT_NE(r.description.find(text), std::string::npos) << what << ": " << r.description;
}
// For an object that exists but is of another type than the parameter takes. The text names the
// expected type, so the tests below can give several wrong arguments at once and learn from the
// name which one was checked first.
void ExpectWrongObject(const CallResult& r, const std::string& progId, const std::string& what) {
    ExpectRaised(r, kInvalidArgument, "Pass a " + progId + " object instead.", what);
}
// For a null object pointer where an object is needed. It shares its code with ExpectWrongObject
// and differs only in the text, so the text is what proves that null and wrong type are told
// apart.
void ExpectNoObject(const CallResult& r, const std::string& progId, const std::string& what) {
    ExpectRaised(r, kInvalidArgument, "You tried to use a " + progId + " object without creating it.", what);
}

// The base of the fixtures in this file. It adds short ways to walk from an object to its
// children, items and points through IDispatch; the control itself, the image makers and the calls
// that expect success come from VisionTest.
class OutsideShapesCodes : public VisionTest {
  protected:
    // The result owns a reference. In a chain such as Put(Child(a, "B").Get(), ...) the temporary
    // lives until the end of the full statement, so the raw pointer is good for that call; storing
    // the pointer without the ComPtr would leave it dangling.
    ComPtr<IDispatch> Child(IDispatch* object, const char* name) { return AsObject(Get(object, name)); }
    // Indexes run from 1 to Count, as in automation collections, and not from 0.
    ComPtr<IDispatch> Item(IDispatch* collection, long index) { return AsObject(Call(collection, "Item", {index})); }
    // A pair of doubles can be compared exactly with std::make_pair or unpacked into x and y. Use
    // it only for objects that have both an X and a Y property.
    static std::pair<double, double> At(IDispatch* point) {
        return {Get(point, "X").Double(), Get(point, "Y").Double()};
    }
    // Reads the point-valued property `name` of an item. The child is held by a temporary until
    // both coordinates have been read.
    std::pair<double, double> At(IDispatch* item, const char* name) { return At(Child(item, name).Get()); }
    // The sizes are a width and a height, not a right and a bottom edge: (140, 20, 80, 80) covers
    // x from 140 to 220 and y from 20 to 100, which holds the disc of radius 30 about (180, 60)
    // whole.
    ComPtr<IDispatch> RectangleRegions(double left, double top, double width, double height) {
        ComPtr<IDispatch> rectangle = Create("RkTavoRectangle");
        Call(rectangle.Get(), "Initialize", {left, top, width, height});
        ComPtr<IDispatch> regions = Create("RkTavoRegions");
        Call(regions.Get(), "AddRectangle", {Variant(rectangle.Get())});
        return regions;
    }
};

// --- Values set, read back and refused -----------------------------------------------------------------

enum class Kind { Range, Count, Float, Long, Bool, Mirrored, Text };
// One property and the rule it follows. Range refuses what lies outside lo to hi, Count refuses
// negatives, Float and Long take negatives too, Bool turns a non-zero number into true, Mirrored
// turns it into 1, and Text holds a string. Only Range reads lo and hi.
struct Field {
    const char* name;
    Kind kind;
    long lo = 0, hi = 0;  // of a range
};

// Every property of the object set to a value of its own, then read back; each refused value refused
// with its error and leaving the value set before.
void RoundTrip(IDispatch* object, const std::vector<Field>& fields, const std::string& what) {
    // The value depends on the property's place in its table, so counts, floats, longs and texts
    // all differ within one object. Two properties that wrote to the same storage would then be
    // caught when they are read back.
    auto value = [](const Field& f, size_t i) -> Variant {
        switch (f.kind) {
            case Kind::Range:
                // An odd place takes the upper end and an even one the value above the lower end:
                // for -2 to 1 that is 1 or -1, for 0 to 4 it is 4 or 1. The inner test keeps a
                // range of a single value from stepping past its end.
                return Variant(i % 2 ? f.hi : f.lo + 1 <= f.hi ? f.lo + 1 : f.lo);
            case Kind::Count:
                return Variant(static_cast<long>(100 + i));
            case Kind::Float:
                // Halves are exact in a double, so the value read back can be compared without a
                // tolerance: place 0 gives -12.5 and place 3 gives -15.5.
                return Variant(-12.5 - static_cast<double>(i));
            case Kind::Long:
                return Variant(static_cast<long>(-1000 - static_cast<long>(i)));
            case Kind::Bool:
                // A number other than 0 and 1 is written on purpose; the property has to read back
                // as plain true.
                return Variant(2L);
            case Kind::Mirrored:
                // Written as 5 and expected back as the number 1, so this kind checks that a
                // non-zero value is normalised, which reading it as a boolean would not show.
                return Variant(5L);
            case Kind::Text:
                return Variant(("text " + std::to_string(i)).c_str());
        }
        // Reached by no named kind. It is there because an enumeration can hold other values as
        // far as the compiler knows, so the function needs a result after the switch.
        return Variant();
    };
    // What `read` should return once `value` has been written. Both give strings, so one
    // comparison serves all kinds and a failure prints the two readable values.
    auto expected = [&](const Field& f, size_t i) -> std::string {
        switch (f.kind) {
            case Kind::Bool:
                return "true";
            case Kind::Mirrored:
                return "1";
            case Kind::Text:
                return "text " + std::to_string(i);
            case Kind::Float:
                // std::to_string prints six decimals, here "-12.500000". `read` formats its double
                // the same way, so the strings agree exactly when the values do to that precision.
                return std::to_string(-12.5 - static_cast<double>(i));
            default:
                // Ranges, counts and longs must come back unchanged, so the expectation is taken
                // from `value` itself and cannot drift from it when the formula there is edited.
                return std::to_string(value(f, i).Long());
        }
    };
    // Asks the object anew at each call, so it can be used again after a refusal to see whether
    // the stored value moved.
    auto read = [&](const Field& f) -> std::string {
        const Variant v = Get(object, f.name);
        switch (f.kind) {
            case Kind::Bool:
                return v.Bool() ? "true" : "false";
            case Kind::Text:
                return v.Bytes();
            case Kind::Float:
                return std::to_string(v.Double());
            default:
                return std::to_string(v.Long());
        }
    };
    // Every property is written before the first is read. Writing and reading one at a time would
    // miss a property whose setter disturbs one that was set earlier.
    for (size_t i = 0; i < fields.size(); ++i) {
        const CallResult r = TryPut(object, fields[i].name, value(fields[i], i));
        EXPECT_EQ(r.scode, 0) << what << "." << fields[i].name << ": " << r.description;
    }
    for (size_t i = 0; i < fields.size(); ++i)
        EXPECT_EQ(read(fields[i]), expected(fields[i], i)) << what << "." << fields[i].name;
    // This pass changes the object: the refusals come first, while the values from above still
    // stand, and the accepted ends are written last. Afterwards a Range holds its upper end and a
    // Count holds 0, while floats, longs, booleans and texts keep what they were given.
    for (size_t i = 0; i < fields.size(); ++i) {
        const Field& f = fields[i];
        std::vector<std::pair<long, const char*>> refused;
        // One step beyond each end: for 0 to 4 the refused values are -1 and 5.
        if (f.kind == Kind::Range) refused = {{f.lo - 1, kNotInEnumeration}, {f.hi + 1, kNotInEnumeration}};
        // The lowest long is spelled as a subtraction because 2147483648 does not fit a 32-bit
        // long before the minus sign is applied. Kinds other than Range and Count leave the list
        // empty and skip the loop below.
        if (f.kind == Kind::Count) refused = {{-1, kNonNegative}, {-2147483647 - 1, kNonNegative}};
        for (const auto& [bad, text] : refused) {
            ExpectRaised(TryPut(object, f.name, bad), kOutOfRange, text,
                         what + "." + f.name + " = " + std::to_string(bad));
            // The refusal must not clamp the value or reset it to a default: the value from the
            // first pass has to be there still.
            EXPECT_EQ(read(f), expected(f, i)) << what << "." << f.name << " after " << bad;
        }
        // Both ends of a range, and 0 of a count, are accepted.
        if (f.kind == Kind::Range)
            for (long edge : {f.lo, f.hi}) {
                // The lower end goes first, so the property is left at the upper one.
                EXPECT_EQ(TryPut(object, f.name, edge).scode, 0) << what << "." << f.name << " = " << edge;
                EXPECT_EQ(Get(object, f.name).Long(), edge) << what << "." << f.name;
            }
        if (f.kind == Kind::Count) {
            // Zero is the boundary of "non-negative", so a check written as "greater than zero"
            // fails here.
            EXPECT_EQ(TryPut(object, f.name, 0L).scode, 0) << what << "." << f.name;
            EXPECT_EQ(Get(object, f.name).Long(), 0) << what << "." << f.name;
        }
    }
}

// The order of the rows decides the values that RoundTrip writes: here Rows is at place 1 and gets
// 101, ECC at place 4 gets -1 and Polarity at place 5 gets 1. Moving a row changes those values
// but not the rules that are checked.
const std::vector<Field> kDataMatrixDescription = {
    {"AspectRatio", Kind::Float},      {"Rows", Kind::Count},
    {"Columns", Kind::Count},          {"Rectangle", Kind::Bool},
    {"ECC", Kind::Range, -2, 200},     {"Polarity", Kind::Range, -2, 1},
    {"CellFill", Kind::Range, -2, 1},  {"MinBorderIntegrity", Kind::Float},
    {"MirrorMode", Kind::Range, -2, 1}};
const std::vector<Field> kDataMatrixSearch = {
    {"RotationMode", Kind::Range, 0, 4},      {"SkipLocation", Kind::Bool},
    {"EdgeThreshold", Kind::Count},           {"DemodulationMode", Kind::Range, -2, 3},
    {"CellSampleSize", Kind::Range, -2, 7},   {"CellFilterMode", Kind::Range, -2, 8},
    {"SkewDegreesAllowed", Kind::Count},      {"MaxIterations", Kind::Count},
    {"InitialSearchVectorWidth", Kind::Count}};
// MinSize and MaxSize stand next to each other in this order, so they get 100 and 101 and the
// least size stays below the greatest while both are read back.
const std::vector<Field> kDataMatrixSize = {
    {"MinSize", Kind::Count}, {"MaxSize", Kind::Count}, {"QuietZoneWidth", Kind::Count}};
// For the ranges 0 to 1 both parities write 1, because the lower end plus one is already the upper
// end; their 0 is covered only by the later check of both ends.
const std::vector<Field> kDataMatrixOptions = {{"SearchMode", Kind::Range, 0, 2},
                                               {"Contrast", Kind::Range, 0, 2},
                                               {"CellShape", Kind::Range, 0, 1},
                                               {"BarcodeShape", Kind::Range, 0, 1},
                                               {"Subtype", Kind::Range, 0, 2}};
// Dimensions is checked as a plain range. Place 0 writes 1, which is no size of a QR symbol (those
// run from 21 to 177 in steps of 4), and the options are expected to keep it.
const std::vector<Field> kQRDescription = {{"Dimensions", Kind::Range, 0, 177},
                                           {"Polarity", Kind::Range, -2, 1},
                                           {"MirrorMode", Kind::Range, -2, 1},
                                           {"ModelType", Kind::Range, 0, 3}};
const std::vector<Field> kQRSize = {{"MinSize", Kind::Count}, {"MaxSize", Kind::Count}};
const std::vector<Field> kQRSearch = {{"RotationMode", Kind::Range, 0, 4},    {"SkipLocation", Kind::Bool},
                                      {"EdgeThreshold", Kind::Count},         {"DemodulationMode", Kind::Range, -2, 3},
                                      {"CellSampleSize", Kind::Range, -2, 7}, {"CellFilterMode", Kind::Range, -2, 8},
                                      {"SkewDegreesAllowed", Kind::Count}};
// Reports can be written like options, so they go through the same check. BoundingPoints is a
// child object that no Kind covers; the tests that read symbols check it through PointCoordinates.
const std::vector<Field> kDataMatrixReport = {{"Found", Kind::Bool},
                                              {"Binary", Kind::Bool},
                                              {"Data", Kind::Text},
                                              {"NumErrorsCorrected", Kind::Count},
                                              {"NumErasuresCorrected", Kind::Count},
                                              {"AspectRatio", Kind::Float},
                                              {"Rows", Kind::Count},
                                              {"Columns", Kind::Count},
                                              {"ECC", Kind::Range, -2, 200},
                                              {"Polarity", Kind::Range, -2, 1},
                                              {"CellFill", Kind::Range, -2, 1},
                                              {"BorderIntegrity", Kind::Float},
                                              {"Mirrored", Kind::Mirrored},
                                              {"MinEdgeStrength", Kind::Count},
                                              {"DemodulationMode", Kind::Range, -2, 3},
                                              {"CellSampleSize", Kind::Range, -2, 7},
                                              {"CellFilterMode", Kind::Range, -2, 8},
                                              {"Iterations", Kind::Count}};
// The two "First..." identifiers are of kind Long: a negative number is stored, not refused,
// unlike the counts around them.
const std::vector<Field> kQRReport = {{"Found", Kind::Bool},
                                      {"Data", Kind::Text},
                                      {"NumErrorsCorrected", Kind::Count},
                                      {"Dimensions", Kind::Range, 0, 177},
                                      {"Version", Kind::Count},
                                      {"ModelType", Kind::Range, 0, 3},
                                      {"StreamMode", Kind::Range, 0, 6},
                                      {"Polarity", Kind::Range, -2, 1},
                                      {"Mirrored", Kind::Mirrored},
                                      {"AppendStreamPosition", Kind::Count},
                                      {"AppendStreamSize", Kind::Count},
                                      {"FirstEAN128ApplicationID", Kind::Long},
                                      {"FirstECILanguageID", Kind::Long},
                                      {"AppendStreamID", Kind::Count},
                                      {"MinEdgeStrength", Kind::Count},
                                      {"DemodulationMode", Kind::Range, -2, 3},
                                      {"CellSampleSize", Kind::Range, -2, 7},
                                      {"CellFilterMode", Kind::Range, -2, 8}};
// These rows are applied to an item inside a collection, not to an object created on its own, and
// the test then looks at the neighbouring item to see that nothing spilled over.
const std::vector<Field> kBarcode2DItem = {{"Type", Kind::Range, 0, 6},
                                           {"Binary", Kind::Bool},
                                           {"Data", Kind::Text},
                                           {"NumErrorsCorrected", Kind::Count},
                                           {"NumErasuresCorrected", Kind::Count},
                                           {"Rows", Kind::Count},
                                           {"Columns", Kind::Count}};
// Data stands at place 2, so RoundTrip leaves "text 2" in it. The test that removes a token relies
// on that very text, so moving this row means changing the test.
const std::vector<Field> kQRToken = {
    {"StreamMode", Kind::Range, 0, 6}, {"ModeData", Kind::Count}, {"Data", Kind::Text}};
// Used in two ways: as the table for RoundTrip, and as the list of properties that ReadAndGrade
// collects in this order. The Range rows are the grades from 0 to 4 and the Float rows the
// measures behind them; the reading test picks out the grades by their kind.
const std::vector<Field> kAIMGrade = {{"OverallGrade", Kind::Range, 0, 4},
                                      {"DecodingGrade", Kind::Range, 0, 4},
                                      {"SymbolContrastGrade", Kind::Range, 0, 4},
                                      {"SymbolContrast", Kind::Float},
                                      {"PrintGrowthGrade", Kind::Range, 0, 4},
                                      {"PrintGrowth", Kind::Float},
                                      {"AxialNonuniformityGrade", Kind::Range, 0, 4},
                                      {"AxialNonuniformity", Kind::Float},
                                      {"UnusedErrorCorrectionGrade", Kind::Range, 0, 4},
                                      {"UnusedErrorCorrection", Kind::Float}};

// Runs RoundTrip over objects that can be created directly, then over items that exist only inside
// a collection, and ends with the rules that a table of separate properties cannot express.
TEST_F(OutsideShapesCodes, CodeOptionsAndReportsKeepEveryValueSetAndRefuseWhatLiesOutsideTheirRanges) {
    const std::vector<std::pair<const char*, const std::vector<Field>*>> objects = {
        {"RkTavoDataMatrixDescriptionOptions", &kDataMatrixDescription},
        {"RkTavoDataMatrixSearchOptions", &kDataMatrixSearch},
        {"RkTavoDataMatrixSizeOptions", &kDataMatrixSize},
        {"RkTavoDataMatrixOptions", &kDataMatrixOptions},
        {"RkTavoQRDescriptionOptions", &kQRDescription},
        {"RkTavoQRSizeOptions", &kQRSize},
        {"RkTavoQRSearchOptions", &kQRSearch},
        {"RkTavoDataMatrixReport", &kDataMatrixReport},
        {"RkTavoQRCodeReport", &kQRReport},
        {"RkTavoAIMGradeReport", &kAIMGrade},
    };
    // The created object is a temporary that stays alive until RoundTrip returns, so each table is
    // checked on a new object with nothing left from the one before.
    for (const auto& [progId, fields] : objects) RoundTrip(Create(progId).Get(), *fields, progId);
    // Items of the two collections, and a second item set apart from the first.
    ComPtr<IDispatch> codes = Create("RkTavoBarcode2DReport");
    Call(codes.Get(), "Add", {2L});
    // The second of two items is filled, because writing the first could not show whether an index
    // is honoured or the first item is simply used each time.
    RoundTrip(Item(codes.Get(), 2).Get(), kBarcode2DItem, "RkTavoBarcode2DReportItem");
    EXPECT_EQ(Get(Item(codes.Get(), 1).Get(), "Type").Long(), 0);
    EXPECT_EQ(Get(Item(codes.Get(), 1).Get(), "Data").Bytes(), "");
    ComPtr<IDispatch> tokens = Create("RkTavoQRDataTokens");
    Call(tokens.Get(), "Add", {3L});
    // Leaves the third token with the data "text 2". The second token gets its own text just
    // below, so after the removal both survivors can be told apart.
    RoundTrip(Item(tokens.Get(), 3).Get(), kQRToken, "RkTavoQRDataToken");
    // Removing the first item moves the others down with their values.
    Put(Item(tokens.Get(), 2).Get(), "Data", "second");
    // After the removal the old second token answers to index 1 and the old third to index 2.
    Call(tokens.Get(), "Remove", {1L});
    ASSERT_EQ(Get(tokens.Get(), "Count").Long(), 2);
    EXPECT_EQ(Get(Item(tokens.Get(), 1).Get(), "Data").Bytes(), "second");
    EXPECT_EQ(Get(Item(tokens.Get(), 2).Get(), "Data").Bytes(), "text 2");
    // A text keeps what lies before its first zero character; an empty one empties it.
    ComPtr<IDispatch> report = Create("RkTavoDataMatrixReport");
    // The length 5 is needed: built from the literal alone, the wide string would already end at
    // its zero character and the property would never be given the part that has to be cut.
    Put(report.Get(), "Data", Variant(std::wstring(L"ab\0cd", 5)));
    EXPECT_EQ(Get(report.Get(), "Data").Bytes(), "ab");
    Put(report.Get(), "Data", "");
    EXPECT_EQ(Get(report.Get(), "Data").Bytes(), "");
    // Grades are not recomputed from each other.
    ComPtr<IDispatch> grade = Create("RkTavoAIMGradeReport");
    // The order matters. If the overall grade were worked out as the lowest of the others, writing
    // 0 to the decoding grade would pull the 3 down.
    Put(grade.Get(), "OverallGrade", 3L);
    Put(grade.Get(), "DecodingGrade", 0L);
    EXPECT_EQ(Get(grade.Get(), "OverallGrade").Long(), 3);
}

// --- Two-dimensional codes -----------------------------------------------------------------------------

// A 10 x 10 ECC 200 symbol of "1234", encoded elsewhere: one row of hexadecimal a row of cells.
const std::vector<const char*> kDataMatrix = {"AA8", "C7C", "C88", "C14", "DA0", "95C", "8A0", "F4C", "818", "FFC"};
// A version 1 QR code of "01234567" in numeric mode, encoded elsewhere.
const std::vector<const char*> kQR = {"FECBF8", "824A08", "BAAAE8", "BA92E8", "BAE2E8", "820208", "FEABF8",
                                      "006000", "F2A4E8", "F18960", "0FCF90", "C9AC50", "933480", "00C508",
                                      "FE66B0", "821E28", "BA5208", "BA84B0", "BA94A0", "82DAD8", "FED910"};

// True for a dark cell. Each digit holds four cells, the leftmost in its highest bit: in the row
// "AA8", cell 4 is the top bit of the second A (1010), so dark, and cell 9 is the second bit of
// the 8 (1000), so light. Nothing is checked here: x and y must lie inside the symbol.
bool Cell(const std::vector<const char*>& rows, int x, int y) {
    const char h = rows[static_cast<size_t>(y)][x / 4];
    // Digits sort before letters, so one comparison separates them; A to F become 10 to 15. The
    // tables must keep to capital letters, as a small one would give a number above 15.
    const int v = h <= '9' ? h - '0' : h - 'A' + 10;
    return (v >> (3 - x % 4)) & 1;
}

// Draws symbols from the tables and reads them back. A whole reading is gathered into one
// comparable value, so "the same twice" and "the same on a busy machine" are each a single
// comparison of every part.
class Codes : public OutsideShapesCodes {
  protected:
    // The symbol at `cell` pixels a cell (not always whole) with a quiet zone of four cells, each pixel the
    // mean of 4 x 4 samples, dark cells 20 and light 230.
    ComPtr<IDispatch> Symbol(const std::vector<const char*>& rows, double cell) {
        // The symbols are square, so the number of rows serves for both directions. The side is
        // rounded up so that a fractional cell size never cuts the quiet zone: 18 cells at 4.5
        // pixels give 81 pixels, and 29 cells at 4.5 pixels give 130.5, drawn as 131.
        const int cells = static_cast<int>(rows.size());
        const int side = static_cast<int>(std::ceil((cells + 8) * cell));
        std::vector<double> pixels;
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                // How many of the pixel's 16 samples fall on a dark cell.
                int on = 0;
                for (int j = 0; j < 4; ++j)
                    for (int i = 0; i < 4; ++i) {
                        // A sample's place in pixels is divided by the cell size, and the four
                        // cells of quiet zone are taken off after rounding down. At 6 pixels a
                        // cell the first sample of pixel 24 is 24.125 / 6 = 4.02, so cell 0; the
                        // last of pixel 23 is 3.98, so cell -1, which is quiet zone.
                        const int cx = static_cast<int>(std::floor((x + (i + 0.5) / 4) / cell)) - 4;
                        const int cy = static_cast<int>(std::floor((y + (j + 0.5) / 4) / cell)) - 4;
                        // The bounds stand before the call to Cell, which would read outside the
                        // table for a sample in the quiet zone.
                        on += cx >= 0 && cy >= 0 && cx < cells && cy < cells && Cell(rows, cx, cy);
                    }
                // All 16 samples dark give 20 and none give 230. At 4.5 pixels a cell, a pixel
                // halfway across a vertical edge from dark to light gets 8 of 16 and comes out as
                // 125.
                pixels.push_back(230 - 210 * on / 16.0);
            }
        return MakeImage(0, side, side, pixels);
    }
    // The corners of the bounding points, each expected on one of the two lines `lowEdge` and `highEdge` in x and y.
    static void ExpectCorners(const std::vector<std::pair<double, double>>& corners, double lowEdge, double highEdge,
                              double reach, const std::string& what) {
        // ASSERT leaves only this function, not the calling test, and needs a function that
        // returns void. It guards the final check, which has a meaning only for exactly four
        // points.
        ASSERT_EQ(corners.size(), 4u) << what;
        int seen = 0;
        for (const auto& [x, y] : corners) {
            // Sorts each coordinate: 0 near the low edge, 1 near the high one, 9 near neither. A
            // single 9 brings the sum to at least 9, so one comparison below catches a stray x or
            // y.
            const int cx = std::fabs(x - lowEdge) < reach ? 0 : std::fabs(x - highEdge) < reach ? 1 : 9;
            const int cy = std::fabs(y - lowEdge) < reach ? 0 : std::fabs(y - highEdge) < reach ? 1 : 9;
            EXPECT_LT(cx + cy, 9) << what << ": " << x << ", " << y << " of " << ::testing::PrintToString(corners);
            // Each corner has its own bit: low-low 1, high-low 2, low-high 4, high-high 8. The
            // points may come in any order, but two on the same corner leave another bit clear and
            // the total short of 15.
            if (cx < 9 && cy < 9) seen |= 1 << (cx + 2 * cy);
        }
        EXPECT_EQ(seen, 15) << what;  // one at each corner
    }
    // Everything one reading and grading yields. `status` has no initial value, so it must be
    // assigned before a result is compared, as ReadAndGrade does first.
    struct DataMatrixResult {
        long status;
        std::string data;
        std::vector<std::pair<double, double>> corners;
        std::vector<double> grades;
        // Compares member by member, with the doubles exact. No tolerance is wanted here: the same
        // image read again has to give the same numbers to the last bit.
        bool operator==(const DataMatrixResult&) const = default;
    };
    // Reads first and grades afterwards, on the same image. The order is needed: further down,
    // grading an image that has not been read is expected to fail. New options are created each
    // time, so nothing set by a test reaches this reading.
    DataMatrixResult ReadAndGrade(IDispatch* image) {
        ComPtr<IDispatch> report = Create("RkTavoDataMatrixReport");
        DataMatrixResult result;
        result.status = Call(vision.Get(), "ReadDataMatrixBarcode2",
                             {Variant(image), 1L, Variant(Create("RkTavoDataMatrixDescriptionOptions").Get()),
                              Variant(Create("RkTavoDataMatrixSizeOptions").Get()),
                              Variant(Create("RkTavoDataMatrixSearchOptions").Get()), Variant(report.Get())})
                            .Long();
        result.data = Get(report.Get(), "Data").Bytes();
        result.corners = PointCoordinates(Child(report.Get(), "BoundingPoints").Get());
        ComPtr<IDispatch> grade = Create("RkTavoAIMGradeReport");
        // An EXPECT, because a function that returns a value cannot use ASSERT. On a failure the
        // grades are still collected and the test goes on to its own checks.
        EXPECT_EQ(Call(vision.Get(), "GradeDataMatrixBarcodeAIM", {Variant(image), Variant(grade.Get())}).Long(), 0);
        // Whole-number grades and fractional measures are both read as doubles, so a single vector
        // in the order of kAIMGrade holds them all.
        for (const Field& f : kAIMGrade) result.grades.push_back(Get(grade.Get(), f.name).Double());
        return result;
    }
    // As DataMatrixResult, for a QR code. Each token is kept as its stream mode, mode data and
    // text, in the order of the collection, so a changed order of tokens counts as a difference
    // too.
    struct QRResult {
        long status;
        std::string data;
        long dimensions, version;
        std::vector<std::pair<double, double>> corners;
        std::vector<std::tuple<long, long, std::string>> tokens;
        bool operator==(const QRResult&) const = default;
    };
    // `tokens` may be null, and the result's own token list is then empty. The caller keeps the
    // collection, so a test can pass one that already holds tokens and see what the reading makes
    // of it.
    QRResult ReadQR(IDispatch* image, IDispatch* tokens) {
        ComPtr<IDispatch> report = Create("RkTavoQRCodeReport");
        std::vector<Variant> arguments = {Variant(image),
                                          0L,
                                          Variant(Create("RkTavoQRDescriptionOptions").Get()),
                                          Variant(Create("RkTavoQRSizeOptions").Get()),
                                          Variant(Create("RkTavoQRSearchOptions").Get()),
                                          Variant(report.Get())};
        // Without a collection the argument is left off altogether, which is how a program omits a
        // trailing optional argument, and not passed as a null object.
        if (tokens) arguments.push_back(Variant(tokens));
        QRResult result;
        result.status = Call(vision.Get(), "ReadQRCode", arguments).Long();
        result.data = Get(report.Get(), "Data").Bytes();
        result.dimensions = Get(report.Get(), "Dimensions").Long();
        result.version = Get(report.Get(), "Version").Long();
        result.corners = PointCoordinates(Child(report.Get(), "BoundingPoints").Get());
        if (tokens)
            for (long i = 1; i <= Get(tokens, "Count").Long(); ++i) {
                // Held for the three reads that follow, since each is a call of its own on the
                // token.
                ComPtr<IDispatch> token = Item(tokens, i);
                result.tokens.emplace_back(Get(token.Get(), "StreamMode").Long(), Get(token.Get(), "ModeData").Long(),
                                           Get(token.Get(), "Data").Bytes());
            }
        return result;
    }
};

// A clean symbol of sharp cells 20 and 230 grades A (4) on every measure, and it and a symbol of 4.5
// pixels a cell read and grade alike twice and on a busy machine.
TEST_F(Codes, ADataMatrixReadsAndGradesTheSameTwiceAndOnABusyMachine) {
    ComPtr<IDispatch> sharp = Symbol(kDataMatrix, 6);
    const DataMatrixResult first = ReadAndGrade(sharp.Get());
    ASSERT_EQ(first.status, 0);
    EXPECT_EQ(first.data, "1234");
    ASSERT_EQ(first.corners.size(), 4u);
    // Only the Range rows are grades. The Float rows hold measures whose exact size is not
    // demanded here; they take part in the comparisons between runs alone.
    for (size_t i = 0; i < kAIMGrade.size(); ++i)
        if (kAIMGrade[i].kind == Kind::Range) {
            EXPECT_EQ(first.grades[i], 4) << kAIMGrade[i].name;
        }
    // The image has been through a reading and a grading by now, so this also shows that what they
    // leave in the image does not change a second result.
    EXPECT_EQ(ReadAndGrade(sharp.Get()), first);
    {
        // The braces end the busy spell before the next symbol is drawn, so it covers this one
        // comparison and nothing after it.
        BusyMachine busy;
        EXPECT_EQ(ReadAndGrade(sharp.Get()), first);
    }
    ComPtr<IDispatch> fractional = Symbol(kDataMatrix, 4.5);
    // Here the grades are not required to be 4: at 4.5 pixels a cell every second cell edge falls
    // in the middle of a pixel, which softens it. Only the text and the repeatability are asked
    // for.
    const DataMatrixResult smaller = ReadAndGrade(fractional.Get());
    ASSERT_EQ(smaller.status, 0);
    EXPECT_EQ(smaller.data, "1234");
    {
        BusyMachine busy;
        EXPECT_EQ(ReadAndGrade(fractional.Get()), smaller);
    }
}

// 6 pixels a cell put the symbol's outer edges at 24 and 84 of the pixels' sides, and 4.5 pixels at 18 and
// 63: with pixel centres at whole coordinates, as the module gives points, 23.5 and 83.5, 17.5 and 62.5. The
// corners are those of the symbol's outline, an upright square, within a quarter of a pixel.
TEST_F(Codes, ADataMatrixsCornersLieOnItsOuterEdges) {
    for (const auto& [cell, lowEdge, highEdge] :
         std::vector<std::tuple<double, double, double>>{{6, 23.5, 83.5}, {4.5, 17.5, 62.5}}) {
        ComPtr<IDispatch> image = Symbol(kDataMatrix, cell);
        const DataMatrixResult read = ReadAndGrade(image.Get());
        ASSERT_EQ(read.status, 0);
        // A quarter of a pixel is tight enough to tell the two conventions apart: an edge reported
        // at 24 where 23.5 is due would be half a pixel off and fail.
        ExpectCorners(read.corners, lowEdge, highEdge, 0.25, std::to_string(cell) + " pixels a cell");
    }
}

// 4 pixels a cell put the code's outer edges at 16 and 100, 4.5 pixels at 18 and 112.5. The tokens
// collection ends with exactly the one numeric token, whatever it held before.
TEST_F(Codes, AQRCodeGivesItsTokensAndCornersTheSameTwiceAndOnABusyMachine) {
    ComPtr<IDispatch> image = Symbol(kQR, 4);
    ComPtr<IDispatch> tokens = Create("RkTavoQRDataTokens");
    // Three empty tokens go in first, so the reading has to shrink the collection and not merely
    // fill it. The third one is held to see what becomes of an item that falls away.
    Call(tokens.Get(), "Add", {3L});
    ComPtr<IDispatch> third = Item(tokens.Get(), 3);
    const QRResult first = ReadQR(image.Get(), tokens.Get());
    ASSERT_EQ(first.status, 0);
    EXPECT_EQ(first.data, "01234567");
    EXPECT_EQ(first.dimensions, 21);
    EXPECT_EQ(first.version, 1);
    // The bounds are the drawn edges without the half-pixel shift used for the Data Matrix
    // corners. A reach of 1.5 pixels covers that shift and is still far below the 84 pixels
    // between the two edges.
    ExpectCorners(first.corners, 16, 100, 1.5, "4 pixels a cell");
    ASSERT_EQ(first.tokens.size(), 1u);
    EXPECT_EQ(std::get<0>(first.tokens[0]), 0);
    EXPECT_EQ(std::get<2>(first.tokens[0]), "01234567");
    // Invoke hands back the failure as a CallResult that can be examined.
    ExpectRaised(Invoke(third.Get(), "Data", DISPATCH_PROPERTYGET, {}), kInvalidArgument, kCantAccess, "dropped token");
    // The collection now holds the one token of the reading before. If readings added to it
    // instead of replacing its contents, there would be two tokens and the comparison would fail.
    EXPECT_EQ(ReadQR(image.Get(), tokens.Get()), first);
    {
        BusyMachine busy;
        EXPECT_EQ(ReadQR(image.Get(), tokens.Get()), first);
    }
    // Without the tokens the same code is read.
    QRResult untokenised = ReadQR(image.Get(), nullptr);
    // Text and corners are compared one by one because the whole results must differ: this one was
    // read without a collection, so its token list is empty.
    EXPECT_EQ(untokenised.data, first.data);
    EXPECT_EQ(untokenised.corners, first.corners);
    ComPtr<IDispatch> fractional = Symbol(kQR, 4.5);
    const QRResult smaller = ReadQR(fractional.Get(), tokens.Get());
    ASSERT_EQ(smaller.status, 0);
    EXPECT_EQ(smaller.data, "01234567");
    ExpectCorners(smaller.corners, 18, 112.5, 1.5, "4.5 pixels a cell");
}

// Everything runs once with ExceptionOnError on and once with it off. Refused arguments raise in
// both rounds; a failure inside the library raises only in the first and comes back as a return
// value in the second.
TEST_F(Codes, ReadersCheckTheirArgumentsInTheirOrderWhateverExceptionOnErrorAndFollowItOnFailures) {
    ComPtr<IDispatch> image = Symbol(kDataMatrix, 6);
    ComPtr<IDispatch> description = Create("RkTavoDataMatrixDescriptionOptions");
    ComPtr<IDispatch> size = Create("RkTavoDataMatrixSizeOptions");
    ComPtr<IDispatch> search = Create("RkTavoDataMatrixSearchOptions");
    ComPtr<IDispatch> report = Create("RkTavoDataMatrixReport");
    ComPtr<IDispatch> grade = Create("RkTavoAIMGradeReport");
    ComPtr<IDispatch> qrDescription = Create("RkTavoQRDescriptionOptions");
    ComPtr<IDispatch> qrSize = Create("RkTavoQRSizeOptions");
    ComPtr<IDispatch> qrSearch = Create("RkTavoQRSearchOptions");
    ComPtr<IDispatch> qrReport = Create("RkTavoQRCodeReport");
    ComPtr<IDispatch> codes = Create("RkTavoBarcode2DReport");
    // Values refused before: the options keep what they held and read as before.
    EXPECT_EQ(TryPut(description.Get(), "ECC", 201L).scode, kOutOfRange);
    // These refusals happen before the loop. At the end of each round the same objects must still
    // hold 500, -2 and 0, and in between they are the ones used for real readings.
    EXPECT_EQ(TryPut(search.Get(), "MaxIterations", -1L).scode, kOutOfRange);
    EXPECT_EQ(TryPut(qrDescription.Get(), "Dimensions", 178L).scode, kOutOfRange);
    // `regions` defaults to Variant::Missing(), an omitted argument, which is neither a null
    // object nor a number. The checks below give each of those and expect a different answer.
    auto dm = [&](Variant source, Variant d, Variant z, Variant s, Variant r, Variant regions = Variant::Missing()) {
        return Try(vision.Get(), "ReadDataMatrixBarcode2", {source, 1L, d, z, s, r, regions});
    };
    // Takes the tokens before the regions, as ReadQRCode does, so either of them can be made wrong
    // by itself.
    auto qr = [&](Variant source, Variant d, Variant z, Variant s, Variant r, Variant tokens = Variant::Missing(),
                  Variant regions = Variant::Missing()) {
        return Try(vision.Get(), "ReadQRCode", {source, 0L, d, z, s, r, tokens, regions});
    };
    // The cast makes this a Variant that holds an object pointer which happens to be null, the way
    // an object variable that was never set arrives.
    const Variant nothing(static_cast<IDispatch*>(nullptr));
    for (bool raise : {true, false}) {
        const std::string mode = raise ? "raising" : "returning";
        Put(vision.Get(), "ExceptionOnError", raise);
        // A good reading opens each round, so the report holds "1234" when the refusals begin.
        // Without it, the later check that they left the report alone would have nothing to look
        // at.
        ASSERT_EQ(dm(Variant(image.Get()), Variant(description.Get()), Variant(size.Get()), Variant(search.Get()),
                     Variant(report.Get()))
                      .value.Long(),
                  0)
            << mode;
        ASSERT_EQ(Get(report.Get(), "Data").Bytes(), "1234") << mode;
        // A valid object of a type that none of the tested parameters takes, so it can stand in
        // any of those places. Whichever type the error names was the first to be checked.
        const Variant wrong(grade.Get());
        ExpectRaised(dm(wrong, wrong, wrong, wrong, wrong), kInvalidArgument, "Invalid Image object.", mode);
        // The image is right now and the other four are wrong, yet the error names the search
        // options, the last of the three options in the list. Making one more argument right at
        // each step gives the whole order: image, search, size, description, report.
        ExpectWrongObject(dm(Variant(image.Get()), wrong, wrong, wrong, wrong), "RkTavoDataMatrixSearchOptions", mode);
        ExpectWrongObject(dm(Variant(image.Get()), wrong, wrong, Variant(search.Get()), wrong),
                          "RkTavoDataMatrixSizeOptions", mode);
        // Null where the description belongs, and a wrong report as well: the description is the
        // one complained of, so it is checked before the report.
        ExpectNoObject(dm(Variant(image.Get()), nothing, Variant(size.Get()), Variant(search.Get()), wrong),
                       "RkTavoDataMatrixDescriptionOptions", mode);
        ExpectWrongObject(
            dm(Variant(image.Get()), Variant(description.Get()), Variant(size.Get()), Variant(search.Get()), wrong),
            "RkTavoDataMatrixReport", mode);
        // A number is no object at all. That fails as a type mismatch in the HRESULT itself and
        // not as an exception with a code and a text, so `hr` is looked at here.
        EXPECT_EQ(dm(Variant(image.Get()), Variant(description.Get()), Variant(size.Get()), Variant(search.Get()),
                     Variant(report.Get()), 5L)
                      .hr,
                  DISP_E_TYPEMISMATCH)
            << mode;
        // The report was left as the last read filled it.
        EXPECT_TRUE(Get(report.Get(), "Found").Bool()) << mode;
        EXPECT_EQ(Get(report.Get(), "Data").Bytes(), "1234") << mode;
        // QR: the search options first, the tokens before the regions.
        ExpectWrongObject(qr(Variant(image.Get()), wrong, wrong, wrong, wrong), "RkTavoQRSearchOptions", mode);
        // The same order as for Data Matrix: with the search options right, the size options are
        // named next, then the description, then the report.
        ExpectWrongObject(qr(Variant(image.Get()), wrong, wrong, Variant(qrSearch.Get()), wrong), "RkTavoQRSizeOptions",
                          mode);
        ExpectWrongObject(qr(Variant(image.Get()), wrong, Variant(qrSize.Get()), Variant(qrSearch.Get()), wrong),
                          "RkTavoQRDescriptionOptions", mode);
        ExpectWrongObject(qr(Variant(image.Get()), Variant(qrDescription.Get()), Variant(qrSize.Get()),
                             Variant(qrSearch.Get()), wrong),
                          "RkTavoQRCodeReport", mode);
        // Tokens and regions are both wrong here and the tokens are named, which settles the order
        // between the two.
        ExpectWrongObject(qr(Variant(image.Get()), Variant(qrDescription.Get()), Variant(qrSize.Get()),
                             Variant(qrSearch.Get()), Variant(qrReport.Get()), wrong, Variant(grade.Get())),
                          "RkTavoQRDataTokens", mode);
        EXPECT_EQ(qr(Variant(image.Get()), Variant(qrDescription.Get()), Variant(qrSize.Get()), Variant(qrSearch.Get()),
                     Variant(qrReport.Get()), 5L)
                      .hr,
                  DISP_E_TYPEMISMATCH)
            << mode;
        // PDF417: the regions, then the report, then the count.
        EXPECT_EQ(Try(vision.Get(), "ReadPDF417Barcode", {Variant(image.Get()), Variant(codes.Get()), "many"}).hr,
                  DISP_E_TYPEMISMATCH)
            << mode;
        // The text "many" cannot be turned into what the third argument needs either, yet the
        // error is about the report, so the report is checked first.
        ExpectWrongObject(Try(vision.Get(), "ReadPDF417Barcode", {Variant(image.Get()), Variant(grade.Get()), "many"}),
                          "RkTavoBarcode2DReport", mode);
        // Grading an image read without grading is the library's failure: raised or returned.
        ComPtr<IDispatch> unprepared = Symbol(kDataMatrix, 6);
        // The image is drawn anew in each round because `image` has been read by then. This one
        // has not, and grading it has to fail.
        const CallResult graded =
            Try(vision.Get(), "GradeDataMatrixBarcodeAIM", {Variant(unprepared.Get()), Variant(grade.Get())});
        // The same failure seen in two ways: as an exception, or as a call that succeeds with a
        // non-zero return value. A program that turns exceptions off has to look at that value.
        if (raise) {
            EXPECT_NE(graded.scode, 0);
        } else {
            EXPECT_EQ(graded.hr, S_OK);
            EXPECT_NE(graded.value.Long(), 0);
        }
        // The options refused before read as they were and still read the code.
        EXPECT_EQ(Get(description.Get(), "ECC").Long(), -2);
        EXPECT_EQ(Get(search.Get(), "MaxIterations").Long(), 500);
        EXPECT_EQ(Get(qrDescription.Get(), "Dimensions").Long(), 0);
    }
}

// --- Shape detection -----------------------------------------------------------------------------------

// Bright discs of radius 10 about (30, 30), 20 about (90.5, 60.25) and 30 about (180, 60) on a dark ground,
// each pixel the mean of 4 x 4 samples.
const double kDiscs[][3] = {{30, 30, 10}, {90.5, 60.25, 20}, {180, 60, 30}};

// Samples lie from 0.375 below to 0.375 above the pixel's whole coordinate, so pixel x is centred
// on x. Symbol is different: there pixel x covers x to x + 1, and its edges appear half a pixel
// lower in the module's coordinates.
std::vector<double> Discs() {
    std::vector<double> pixels;
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 240; ++x) {
            // Counted over all three discs together, which is right only while they do not
            // overlap: they span 20 to 40, 70.5 to 110.5 and 150 to 210 in x. An overlap would
            // count a sample twice and push the pixel past 200.
            int inside = 0;
            for (int j = 0; j < 4; ++j)
                for (int i = 0; i < 4; ++i)
                    for (const auto& d : kDiscs)
                        inside += std::hypot(x - 0.375 + i * 0.25 - d[0], y - 0.375 + j * 0.25 - d[1]) < d[2];
            pixels.push_back(40 + 160 * inside / 16.0);
        }
    return pixels;
}

// Holds the picture of the three discs and one set of detection options. Both are made anew for
// each test, so a test may change the options freely, but within one test a changed option stays
// in force for the calls after it.
class Detection : public OutsideShapesCodes {
  protected:
    // These initialisers run while the fixture is being constructed, before any SetUp, so
    // MakeImage and Create have to work as soon as the base class has been constructed.
    ComPtr<IDispatch> picture = MakeImage(0, 240, 120, Discs());
    ComPtr<IDispatch> options = Create("RkTavoShapeDetectionOptions");
    // The radius bounds are the only thing that selects a disc. They are put in without a check
    // here, so callers pass bounds the property accepts, none below zero.
    ComPtr<IDispatch> Circle(double min, double max) {
        ComPtr<IDispatch> d = Create("RkTavoCircleDescriptor");
        Put(d.Get(), "MinRadius", min);
        Put(d.Get(), "MaxRadius", max);
        return d;
    }
    // (x, y, radius, score) of each circle found, sorted.
    std::vector<std::vector<double>> Circles(IDispatch* descriptor, IDispatch* report,
                                             Variant regions = Variant::Missing()) {
        // Uses the fixture's `options` as they stand, including a least score that the test set
        // earlier. The report comes from the caller, so that reuse of one report can be tested.
        EXPECT_EQ(Call(vision.Get(), "DetectCircles",
                       {Variant(picture.Get()), Variant(descriptor), Variant(options.Get()), Variant(report), regions})
                      .Long(),
                  0);
        std::vector<std::vector<double>> found;
        for (long i = 1; i <= Get(report, "Count").Long(); ++i) {
            ComPtr<IDispatch> item = Item(report, i);
            const auto [x, y] = At(item.Get(), "Position");
            found.push_back({x, y, Get(item.Get(), "Radius").Double(), Get(item.Get(), "Score").Double()});
        }
        // The library's order of matches is not part of the promise. Sorting puts x first, and
        // kDiscs is listed by rising x, so the k-th circle found belongs to the k-th disc
        // expected.
        std::sort(found.begin(), found.end());
        return found;
    }
};

TEST_F(Detection, RadiusBoundsSweptOverThreeDiscsFindEachWhereDrawnTwiceAndOnABusyMachine) {
    ComPtr<IDispatch> report = Create("RkTavoCircleMatchReport");
    // Each row gives radius bounds and the indexes in kDiscs that they should find. The bounds 12
    // to 28 leave out the radii 10 and 30 and keep 20; 40 to 60 lie above all three and find none.
    const std::vector<std::pair<std::pair<double, double>, std::vector<int>>> sweeps = {
        {{5, 15}, {0}}, {{15, 25}, {1}}, {{25, 35}, {2}}, {{5, 35}, {0, 1, 2}}, {{40, 60}, {}}, {{12, 28}, {1}}};
    ComPtr<IDispatch> third;
    for (const auto& [bounds, expected] : sweeps) {
        const std::string what = std::to_string(bounds.first) + " to " + std::to_string(bounds.second);
        ComPtr<IDispatch> descriptor = Circle(bounds.first, bounds.second);
        // The values are copied out of the report at once, because the same report is used again
        // by the searches that follow and its items change with them.
        const auto found = Circles(descriptor.Get(), report.Get());
        ASSERT_EQ(found.size(), expected.size()) << what;
        for (size_t k = 0; k < found.size(); ++k) {
            const auto& d = kDiscs[expected[k]];
            EXPECT_NEAR(found[k][0], d[0], 0.5) << what;
            EXPECT_NEAR(found[k][1], d[1], 0.5) << what;
            EXPECT_NEAR(found[k][2], d[2], 1.0) << what;
            EXPECT_GE(found[k][3], 800) << what;  // the default least score
            EXPECT_LE(found[k][3], 1000) << what;
        }
        // Only the row 5 to 35 finds three. The row after it finds none, so this item loses its
        // record while the face is still held.
        if (found.size() == 3) third = Item(report.Get(), 3);
        // A second search into a report that already holds the answer: it must replace the items,
        // not add to them, and give the same numbers exactly.
        EXPECT_EQ(Circles(descriptor.Get(), report.Get()), found) << what << " again";
        {
            BusyMachine busy;
            EXPECT_EQ(Circles(descriptor.Get(), report.Get()), found) << what << " on a busy machine";
        }
    }
    // The item face of the third circle views nothing once a search finds one.
    ASSERT_TRUE(third);
    // Dropped means refused with an error; the face must not go on showing the old radius or that
    // of another circle.
    ExpectRaised(Invoke(third.Get(), "Radius", DISPATCH_PROPERTYGET, {}), kInvalidArgument, kCantAccess, "dropped");
    // A radius written into the report is overwritten by the next search.
    ComPtr<IDispatch> middle = Circle(15, 25);
    // Only fills the report with the one disc of radius 20, so that there is an item to write
    // into; the values returned are not needed.
    Circles(middle.Get(), report.Get());
    Put(Item(report.Get(), 1).Get(), "Radius", 99.0);
    Put(Child(Item(report.Get(), 1).Get(), "Position").Get(), "X", -5.0);
    EXPECT_EQ(Get(Item(report.Get(), 1).Get(), "Radius").Double(), 99.0);
    EXPECT_EQ(At(Item(report.Get(), 1).Get(), "Position").first, -5.0);
    // The search has to overwrite the written radius of 99, and it comes back within a pixel of
    // 20.
    const auto again = Circles(middle.Get(), report.Get());
    ASSERT_EQ(again.size(), 1u);
    EXPECT_NEAR(again[0][2], 20, 1.0);
    // A region about the large disc finds only it.
    ComPtr<IDispatch> wide = Circle(5, 35);
    // The region covers x from 140 to 220. The middle disc ends at 110.5, so it lies wholly
    // outside although its radius is within the bounds.
    const auto inside = Circles(wide.Get(), report.Get(), Variant(RectangleRegions(140, 20, 80, 80).Get()));
    ASSERT_EQ(inside.size(), 1u);
    EXPECT_NEAR(inside[0][0], 180, 0.5);
    // A least score raised step by step never finds more, and what it finds scores at least that.
    size_t previous = 4;
    // The options keep each score, so every search is stricter than the one before. `previous`
    // starts at 4, one more than there are discs, so the first pass cannot fail on the count by
    // itself.
    for (double least : {0.0, 500.0, 800.0, 950.0, 1000.0}) {
        Put(options.Get(), "MinimumMatchScore", least);
        EXPECT_EQ(Get(options.Get(), "MinimumMatchScore").Double(), least);
        const auto found = Circles(wide.Get(), report.Get());
        EXPECT_LE(found.size(), previous) << least;
        for (const auto& f : found) EXPECT_GE(f[3], least) << least;
        previous = found.size();
    }
}

// First the values alone, set and read back on descriptors and options; then the arguments of
// DetectCircles in both modes of ExceptionOnError, with a good detection at the end of each round.
TEST_F(Detection, OptionsAndDescriptorsKeepWhatWasSetAndArgumentsAreCheckedWhateverExceptionOnError) {
    // Every value set is read back; a refused one leaves the last.
    const struct {
        const char* progId;
        std::vector<const char*> properties;
    } descriptors[] = {
        {"RkTavoCircleDescriptor", {"MinRadius", "MaxRadius"}},
        {"RkTavoEllipseDescriptor", {"MinMajorRadius", "MaxMajorRadius", "MinMinorRadius", "MaxMinorRadius"}},
        {"RkTavoRectangleDescriptor", {"MinWidth", "MaxWidth", "MinHeight", "MaxHeight"}},
        {"RkTavoLineDescriptor", {"MinLength", "MaxLength"}}};
    for (const auto& d : descriptors) {
        ComPtr<IDispatch> object = Create(d.progId);
        // The running value gives 17.25, 27.25, 37.25 and so on, one for each property. It is set
        // back before the second loop, so that the loop goes through the same numbers again.
        double value = 7.25;
        for (const char* p : d.properties) Put(object.Get(), p, value += 10);
        value = 7.25;
        for (const char* p : d.properties) {
            EXPECT_EQ(Get(object.Get(), p).Double(), value += 10) << d.progId << "." << p;
            // -0.5 lies within half a unit of zero, so a check made after rounding to a whole
            // number could let it pass.
            ExpectRaised(TryPut(object.Get(), p, -0.5), kOutOfRange, kNonNegative, std::string(d.progId) + "." + p);
            EXPECT_EQ(Get(object.Get(), p).Double(), value) << d.progId << "." << p;
            EXPECT_EQ(TryPut(object.Get(), p, 0.0).scode, 0) << p;
            // Zero was accepted just before and stored. The old value goes back so that later
            // checks see the object as the first loop left it.
            Put(object.Get(), p, value);
        }
    }
    Put(options.Get(), "MatchMode", 3L);
    Put(options.Get(), "MinimumMatchScore", 612.5);
    // A child such as ScaleRange is fetched anew for each write and each read, so the values can
    // survive only if they are kept in the options and not in the face.
    Put(Child(options.Get(), "ScaleRange").Get(), "Min", 60.0);
    Put(Child(options.Get(), "ScaleRange").Get(), "Max", 140.0);
    ComPtr<IDispatch> curves = Child(options.Get(), "CurveOptions");
    const std::vector<std::pair<const char*, long>> curveValues = {
        {"ExtractionMode", 1}, {"Threshold", 40},     {"FilterSize", 0},    {"MinLength", 12},
        {"RowStepSize", 9},    {"ColumnStepSize", 8}, {"MaxEndPointGap", 4}};
    for (const auto& [name, v] : curveValues) Put(curves.Get(), name, v);
    Put(curves.Get(), "OnlyClosed", true);
    Call(Child(options.Get(), "RotationAngleRanges").Get(), "Add");
    EXPECT_EQ(Get(options.Get(), "MatchMode").Long(), 3);
    EXPECT_EQ(Get(options.Get(), "MinimumMatchScore").Double(), 612.5);
    EXPECT_EQ(Get(Child(options.Get(), "ScaleRange").Get(), "Min").Double(), 60);
    EXPECT_EQ(Get(Child(options.Get(), "ScaleRange").Get(), "Max").Double(), 140);
    // Read through a new face and not through `curves`, which would not show whether the parent
    // holds the values.
    for (const auto& [name, v] : curveValues)
        EXPECT_EQ(Get(Child(options.Get(), "CurveOptions").Get(), name).Long(), v) << name;
    EXPECT_TRUE(Get(Child(options.Get(), "CurveOptions").Get(), "OnlyClosed").Bool());
    EXPECT_EQ(Get(Child(options.Get(), "RotationAngleRanges").Get(), "Count").Long(), 1);
    ExpectRaised(TryPut(options.Get(), "MinimumMatchScore", -1.0), kOutOfRange, kNonNegative, "MinimumMatchScore");
    EXPECT_EQ(Get(options.Get(), "MinimumMatchScore").Double(), 612.5);
    // A child held after its parent is gone views nothing.
    ComPtr<IDispatch> orphan = Child(Create("RkTavoShapeDetectionOptions").Get(), "ScaleRange");
    // The parent was a temporary, released at the end of the statement before, while this
    // ScaleRange is still held.
    ExpectRaised(Invoke(orphan.Get(), "Min", DISPATCH_PROPERTYGET, {}), kInvalidArgument, kCantAccess, "orphan");

    // New options, since those of the fixture now carry a high match mode, a scale range and a
    // rotation range that would change what is detected.
    ComPtr<IDispatch> fresh = Create("RkTavoShapeDetectionOptions");
    ComPtr<IDispatch> circle = Circle(15, 25);
    ComPtr<IDispatch> report = Create("RkTavoCircleMatchReport");
    // Two items are put in so that the refusals have something to leave untouched, and so that the
    // good search at the end, which finds one, has to shrink the report.
    Call(report.Get(), "Add", {2L});
    const Variant nothing(static_cast<IDispatch*>(nullptr));
    auto detect = [&](Variant image, Variant descriptor, Variant o, Variant r, Variant regions = Variant::Missing()) {
        return Try(vision.Get(), "DetectCircles", {image, descriptor, o, r, regions});
    };
    for (bool raise : {true, false}) {
        const std::string mode = raise ? "raising" : "returning";
        Put(vision.Get(), "ExceptionOnError", raise);
        const Variant image(picture.Get()), d(circle.Get()), o(fresh.Get()), r(report.Get());
        ExpectRaised(detect(Variant(circle.Get()), d, o, r), kInvalidArgument, "Invalid Image object.", mode);
        ExpectNoObject(detect(image, d, nothing, r), "RkTavoShapeDetectionOptions", mode);
        // The descriptor and the options have changed places, so both are wrong, and the error
        // names the options: they are checked before the descriptor.
        ExpectWrongObject(detect(image, Variant(fresh.Get()), Variant(circle.Get()), r), "RkTavoShapeDetectionOptions",
                          mode);
        ExpectWrongObject(detect(image, Variant(Create("RkTavoEllipseDescriptor").Get()), o, r),
                          "RkTavoCircleDescriptor", mode);
        ExpectWrongObject(detect(image, d, o, Variant(Create("RkTavoEllipseMatchReport").Get())),
                          "RkTavoCircleMatchReport", mode);
        EXPECT_EQ(detect(image, d, o, r, 5L).hr, DISP_E_TYPEMISMATCH) << mode;
        // Null regions are refused by name, a number in the same place as a type mismatch, and an
        // omitted argument is fine.
        ExpectNoObject(detect(image, d, o, r, nothing), "RkTavoRegions", mode);
        EXPECT_EQ(Get(report.Get(), "Count").Long(), 2) << mode;  // untouched by the refusals
        // Properties of the helper objects raise in either mode; ExceptionOnError belongs to the
        // control's own methods.
        ExpectRaised(TryPut(circle.Get(), "MinRadius", -0.5), kOutOfRange, kNonNegative, mode);
        // The same objects work once the arguments are right. The bounds 15 to 25 are still in
        // place after the refused -0.5, so only the disc of radius 20 is found.
        const CallResult found = detect(image, d, o, r);
        EXPECT_EQ(found.hr, S_OK) << mode;
        EXPECT_EQ(found.value.Long(), 0) << mode;
        EXPECT_EQ(Get(report.Get(), "Count").Long(), 1) << mode;
        // Brings the count from 1 back to 2, which the next round of the loop expects before its
        // own search.
        Call(report.Get(), "Add");
    }
}

// An ellipse of radii 30 and 15 about (100.5, 60.5) turned 30 degrees counter-clockwise, and a 60 x 30
// rectangle about (220, 70) turned 20 degrees.
TEST_F(Detection, AnEllipseAndARectangleAreFoundWithTheirSizesAndTurnTwiceAndOnABusyMachine) {
    // Turns the sample back by the shape's angle and tests it against the upright shape. y grows
    // downwards, hence the signs: the tip 30 away at 30 degrees counter-clockwise is (25.98, -15)
    // from the centre, and comes out as u = 22.5 + 7.5 = 30, v = 0.
    auto inside = [](double x, double y) {
        const double t = 30 * kPi / 180, u = (x - 100.5) * std::cos(t) - (y - 60.5) * std::sin(t),
                     v = (x - 100.5) * std::sin(t) + (y - 60.5) * std::cos(t);
        if ((u / 30) * (u / 30) + (v / 15) * (v / 15) < 1) return true;
        const double r = 20 * kPi / 180, p = (x - 220) * std::cos(r) - (y - 70) * std::sin(r),
                     q = (x - 220) * std::sin(r) + (y - 70) * std::cos(r);
        // Half of the 60 x 30 sides: p runs along the long side and q along the short one.
        return std::fabs(p) < 30 && std::fabs(q) < 15;
    };
    std::vector<double> pixels;
    for (int y = 0; y < 140; ++y)
        for (int x = 0; x < 300; ++x) {
            int n = 0;
            for (int j = 0; j < 4; ++j)
                for (int i = 0; i < 4; ++i) n += inside(x - 0.375 + i * 0.25, y - 0.375 + j * 0.25);
            pixels.push_back(40 + 160 * n / 16.0);
        }
    ComPtr<IDispatch> image = MakeImage(0, 300, 140, pixels);
    ComPtr<IDispatch> ellipse = Create("RkTavoEllipseDescriptor");
    Put(ellipse.Get(), "MinMajorRadius", 25.0);
    Put(ellipse.Get(), "MaxMajorRadius", 35.0);
    Put(ellipse.Get(), "MinMinorRadius", 10.0);
    Put(ellipse.Get(), "MaxMinorRadius", 20.0);
    ComPtr<IDispatch> rectangle = Create("RkTavoRectangleDescriptor");
    // The module gives the shorter side as the width. The rectangle is drawn 60 along its own
    // horizontal and 30 across, so the width bounds surround 30 and the height bounds 60.
    Put(rectangle.Get(), "MinWidth", 25.0);
    Put(rectangle.Get(), "MaxWidth", 35.0);
    Put(rectangle.Get(), "MinHeight", 55.0);
    Put(rectangle.Get(), "MaxHeight", 65.0);
    // Makes a new report for each search and returns plain numbers, so later results can be
    // compared as a whole.
    auto ellipses = [&] {
        ComPtr<IDispatch> report = Create("RkTavoEllipseMatchReport");
        EXPECT_EQ(Call(vision.Get(), "DetectEllipses",
                       {Variant(image.Get()), Variant(ellipse.Get()), Variant(options.Get()), Variant(report.Get())})
                      .Long(),
                  0);
        std::vector<std::vector<double>> found;
        for (long i = 1; i <= Get(report.Get(), "Count").Long(); ++i) {
            ComPtr<IDispatch> item = Item(report.Get(), i);
            const auto [x, y] = At(item.Get(), "Position");
            found.push_back({x, y, Get(item.Get(), "MajorRadius").Double(), Get(item.Get(), "MinorRadius").Double(),
                             Get(item.Get(), "Orientation").Double(), Get(item.Get(), "Score").Double()});
        }
        return found;
    };
    auto rectangles = [&] {
        ComPtr<IDispatch> report = Create("RkTavoRectangleMatchReport");
        EXPECT_EQ(Call(vision.Get(), "DetectRectangles",
                       {Variant(image.Get()), Variant(rectangle.Get()), Variant(options.Get()), Variant(report.Get())})
                      .Long(),
                  0);
        std::vector<std::vector<double>> found;
        for (long i = 1; i <= Get(report.Get(), "Count").Long(); ++i) {
            ComPtr<IDispatch> item = Item(report.Get(), i);
            // One row holds width, height and score, then x and y of each corner: with four
            // corners that is 3 + 8 = 11 numbers, as checked below before the corners are used.
            std::vector<double> values = {Get(item.Get(), "Width").Double(), Get(item.Get(), "Height").Double(),
                                          Get(item.Get(), "Score").Double()};
            for (const auto& [x, y] : PointCoordinates(Child(item.Get(), "Corners").Get()))
                values.push_back(x), values.push_back(y);
            found.push_back(values);
        }
        return found;
    };
    const auto e = ellipses();
    ASSERT_EQ(e.size(), 1u);
    EXPECT_NEAR(e[0][0], 100.5, 0.5);
    EXPECT_NEAR(e[0][1], 60.5, 0.5);
    EXPECT_NEAR(e[0][2], 30, 1.0);
    EXPECT_NEAR(e[0][3], 15, 1.0);
    // An ellipse looks the same after a half turn, so the orientation is taken modulo 180. Adding
    // 360 first keeps fmod from seeing a negative number: -150 becomes 210 and then 30.
    const double turn = std::fmod(e[0][4] + 360, 180);
    EXPECT_NEAR(turn, 30, 2.0);
    const auto r = rectangles();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_NEAR(r[0][0], 30, 1.0);  // the shorter side
    EXPECT_NEAR(r[0][1], 60, 1.0);
    ASSERT_EQ(r[0].size(), 3u + 8u);
    // Each drawn corner has a corner reported within a pixel.
    for (const auto& [p, q] : std::vector<std::pair<double, double>>{{-30, -15}, {30, -15}, {30, 15}, {-30, 15}}) {
        // The forward turn, the opposite of the one used for drawing. The corner (30, 15) goes to
        // x = 220 + 28.19 + 5.13 = 253.32 and y = 70 - 10.26 + 14.10 = 73.84.
        const double c = std::cos(20 * kPi / 180), s = std::sin(20 * kPi / 180);
        const double x = 220 + p * c + q * s, y = 70 - p * s + q * c;
        // The order in which corners are reported is left open, so each drawn corner looks for its
        // nearest one. The corners begin after the three leading numbers and go in pairs.
        double nearest = 1e9;
        for (size_t k = 3; k + 1 < r[0].size(); k += 2)
            nearest = std::min(nearest, std::hypot(r[0][k] - x, r[0][k + 1] - y));
        EXPECT_LT(nearest, 1.0) << x << ", " << y;
    }
    EXPECT_EQ(ellipses(), e);
    EXPECT_EQ(rectangles(), r);
    // Lives to the end of the test, so both of the last searches run beside it.
    BusyMachine busy;
    EXPECT_EQ(ellipses(), e);
    EXPECT_EQ(rectangles(), r);
}

// --- Geometric matching --------------------------------------------------------------------------------

// The part about its centre: a plate with a notch in one corner, a hole and a slot.
double Part(double u, double v) {
    // Takes coordinates relative to the part's centre and returns a shade, or -1 for "not part of
    // it, keep the background". The outline is tested first, then the openings, then the body. The
    // openings lie off centre, so no turn but a full one maps the part onto itself and the angle
    // found is unambiguous.
    if (std::fabs(u) > 28 || std::fabs(v) > 20) return -1;
    if (u > 10 && v < -6) return 50;
    if (std::hypot(u + 12, v - 4) < 7) return 50;
    if (u > 4 && u < 20 && v > 6 && v < 11) return 50;
    return 200;
}
// A cross with one long arm.
double Cross(double u, double v) {
    // The bar reaches from -16 to 28 while the post is even about the centre. That one long arm
    // keeps a quarter or half turn from giving the same figure, which the check of the 45 degrees
    // needs.
    const bool bar = std::fabs(v) < 6 && u > -16 && u < 28;
    const bool post = std::fabs(u) < 6 && std::fabs(v) < 18;
    return bar || post ? 210 : -1;
}

// Where a shape goes: centre in pixels, angle in degrees counter-clockwise on screen, and size
// relative to the template. The scale may be left out of the braces and is then 1.
struct Placed {
    double (*shape)(double, double);
    double x, y, angle, scale = 1;
};

// The shapes over a gentle ripple, turned counter-clockwise on screen, each pixel the mean of 4 x 4 samples.
std::vector<double> GeometricScene(int width, int height, const std::vector<Placed>& placed) {
    std::vector<double> pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // The ground wavers between 80 and 100, so it is never quite flat but stays well below
            // the shades of the bodies, 200 and 210.
            double value = 90 + 10 * std::sin(x / 11.0) * std::cos(y / 7.0);
            // Shapes are laid on in the order given, each over what is there already, so a later
            // one covers an earlier one where they meet.
            for (const Placed& p : placed) {
                double sum = 0;
                int inside = 0;
                const double c = std::cos(p.angle * kPi / 180), s = std::sin(p.angle * kPi / 180);
                for (int j = 0; j < 4; ++j)
                    for (int i = 0; i < 4; ++i) {
                        const double dx = x - 0.375 + i * 0.25 - p.x, dy = y - 0.375 + j * 0.25 - p.y;
                        // Goes from the picture back to the shape: undo the turn, then divide by
                        // the scale. A scale of 1.4 makes the part reach 28 * 1.4 = 39.2 pixels
                        // from its centre.
                        const double shade = p.shape((dx * c - dy * s) / p.scale, (dx * s + dy * c) / p.scale);
                        // A negative shade marks a sample outside the shape; it must not enter the
                        // sum, or it would darken the edge.
                        if (shade >= 0) sum += shade, ++inside;
                    }
                // Samples outside the shape keep the ground's value. With 4 of 16 samples at 200
                // over a ground of 90, the pixel becomes (800 + 1080) / 16 = 117.5. With none
                // inside, the value stays as it is.
                if (inside) value = (sum + value * (16 - inside)) / 16;
            }
            pixels.push_back(value);
        }
    return pixels;
}

// The shorter way round between two angles in degrees, 0 to 180. A match reported at 359.5 for a
// part drawn at 0 is 0.5 off and not 359.5.
double AngleDifference(double a, double b) {
    const double d = std::fmod(std::fabs(a - b), 360.0);
    return std::min(d, 360.0 - d);
}

// Draws templates and scenes from the shape functions, learns templates and searches for them.
// Results come back as sorted tuples, so runs can be compared exactly.
class Geometric : public OutsideShapesCodes {
  protected:
    // Wide enough for the part, which reaches 28 pixels each way from its centre, with a strip of
    // ground of about 7 pixels around it.
    static constexpr int kSide = 72;
    ComPtr<IDispatch> Template(double (*shape)(double, double) = &Part) {
        // Pixel centres lie at 0 to 71, so the middle is 35.5 and the shape sits evenly in the
        // template. Matches are reported relative to this point unless an origin offset was
        // learned.
        const double centre = (kSide - 1) / 2.0;
        return MakeImage(0, kSide, kSide, GeometricScene(kSide, kSide, {{shape, centre, centre, 0}}));
    }
    // Learning writes into the template image, so what is returned is the image itself, ready to
    // be searched for. Template gives the same picture without that step, and searching with it is
    // expected to fail.
    ComPtr<IDispatch> Learned(double (*shape)(double, double) = &Part) {
        ComPtr<IDispatch> t = Template(shape);
        EXPECT_EQ(Call(vision.Get(), "LearnGeometricPattern",
                       {Variant(t.Get()), Variant(Create("RkTavoLearnGeometricOptions").Get())})
                      .Long(),
                  0);
        return t;
    }
    // (x, y, angle, scale, score, label) of each match, sorted.
    using Match = std::tuple<double, double, double, double, double, std::string>;
    // Sorted as tuples, which means by x first; the scenes place their shapes at clearly different
    // x, so the order of the results is known. Angle, scale, score and label ride along and take
    // part in exact comparisons.
    std::vector<Match> Matches(IDispatch* report) {
        std::vector<Match> found;
        for (long i = 1; i <= Get(report, "Count").Long(); ++i) {
            ComPtr<IDispatch> item = Item(report, i);
            const auto [x, y] = At(item.Get(), "Position");
            found.emplace_back(x, y, Get(item.Get(), "Angle").Double(), Get(item.Get(), "Scale").Double(),
                               Get(item.Get(), "Score").Double(), Get(item.Get(), "Label").Text());
        }
        std::sort(found.begin(), found.end());
        return found;
    }
    // For searches that should succeed: it expects a status of 0. Tests of failures call
    // MatchGeometricPattern through Try instead.
    std::vector<Match> Search(IDispatch* image, IDispatch* pattern, IDispatch* options, IDispatch* report,
                              Variant regions = Variant::Missing()) {
        EXPECT_EQ(Call(vision.Get(), "MatchGeometricPattern",
                       {Variant(image), Variant(pattern), Variant(options), Variant(report), regions})
                      .Long(),
                  0);
        return Matches(report);
    }
};

// The part drawn unturned about (80, 70) and turned 30 degrees about (190.5, 100.25).
TEST_F(Geometric, APartTurnedThirtyDegreesIsFoundThereForEachCountRequestedTwiceAndOnABusyMachine) {
    // One template, scene and set of options are changed step by step: the count, an angle range,
    // a region, then the scale range. Each step builds on the options that the steps before it
    // have left.
    ComPtr<IDispatch> pattern = Learned();
    ComPtr<IDispatch> scene =
        MakeImage(0, 280, 180, GeometricScene(280, 180, {{&Part, 80, 70, 0}, {&Part, 190.5, 100.25, 30}}));
    ComPtr<IDispatch> options = Create("RkTavoMatchGeometricOptions");
    Put(options.Get(), "MinimumMatchScore", 600.0);
    ComPtr<IDispatch> report = Create("RkTavoGeometricPatternMatchReport");
    std::vector<Match> both;
    // Asking for one, for exactly as many as there are, and for more than there are: the result
    // can hold no more than the two drawn. The one found for a count of 1 may be either of them.
    for (long requested : {1L, 2L, 5L}) {
        Put(options.Get(), "NumMatchesRequested", requested);
        const auto found = Search(scene.Get(), pattern.Get(), options.Get(), report.Get());
        ASSERT_EQ(found.size(), static_cast<size_t>(std::min(requested, 2L))) << requested;
        for (const auto& [x, y, angle, scale, score, label] : found) {
            // 135 lies between the two centres at 80 and 190.5, so the position found tells which
            // of the two parts the other values should match.
            const bool turned = x > 135;
            EXPECT_NEAR(x, turned ? 190.5 : 80, 0.5) << requested;
            EXPECT_NEAR(y, turned ? 100.25 : 70, 0.5) << requested;
            EXPECT_LT(AngleDifference(angle, turned ? 30 : 0), 1.0) << requested << " " << angle;
            EXPECT_GE(score, 600) << requested;
            EXPECT_EQ(label, "") << requested;
        }
        EXPECT_EQ(Search(scene.Get(), pattern.Get(), options.Get(), report.Get()), found) << requested << " again";
        // Keeps the result of the last pass. The options still ask for five, so the search on the
        // busy machine below is the same search.
        both = found;
    }
    {
        BusyMachine busy;
        EXPECT_EQ(Search(scene.Get(), pattern.Get(), options.Get(), report.Get()), both);
    }
    // Angle ranges about each turn find only that one.
    ComPtr<IDispatch> range = AsObject(Call(Child(options.Get(), "RotationAngleRanges").Get(), "Add"));
    // The range 20 to 40 holds the turned part at 30 degrees and leaves out the one at 0.
    Call(range.Get(), "Initialize", {20.0, 40.0});
    const auto turned = Search(scene.Get(), pattern.Get(), options.Get(), report.Get());
    ASSERT_EQ(turned.size(), 1u);
    EXPECT_NEAR(std::get<0>(turned[0]), 190.5, 0.5);
    // A region about the unturned part finds only it, with the ranges gone.
    Call(Child(options.Get(), "RotationAngleRanges").Get(), "RemoveAll");
    // The old angle range had to go first: the part inside this region stands at 0 degrees,
    // outside 20 to 40, and would not be found. The region covers x from 20 to 140 and holds that
    // part whole.
    const auto left = Search(scene.Get(), pattern.Get(), options.Get(), report.Get(),
                             Variant(RectangleRegions(20, 20, 120, 100).Get()));
    ASSERT_EQ(left.size(), 1u);
    EXPECT_NEAR(std::get<0>(left[0]), 80, 0.5);
    // Scale-invariant, every match reported lies within the scale range.
    Put(options.Get(), "MatchMode", 3L);
    ComPtr<IDispatch> scaled =
        MakeImage(0, 280, 180, GeometricScene(280, 180, {{&Part, 80, 70, 0, 1.1}, {&Part, 190, 100, 0, 1.4}}));
    // Scales are given in percent, so the parts drawn at 1.1 and 1.4 are 110 and 140. The first
    // range leaves out the 140 and the second takes it in.
    for (const auto& [min, max] : std::vector<std::pair<double, double>>{{75, 125}, {90, 150}}) {
        Put(Child(options.Get(), "ScaleRange").Get(), "Min", min);
        Put(Child(options.Get(), "ScaleRange").Get(), "Max", max);
        const auto found = Search(scaled.Get(), pattern.Get(), options.Get(), report.Get());
        for (const auto& m : found) {
            EXPECT_GE(std::get<3>(m), min - 0.5) << min;
            EXPECT_LE(std::get<3>(m), max + 0.5) << max;
        }
        // Looks for the larger part by its place. It must be there exactly when the upper end of
        // the range reaches 140, so its absence from the first range is checked as well as its
        // presence in the second.
        bool large = false;
        for (const auto& m : found)
            if (std::fabs(std::get<0>(m) - 190) < 1) {
                large = true;
                EXPECT_NEAR(std::get<3>(m), 140, 2) << max;
            }
        EXPECT_EQ(large, max >= 140) << max;
    }
}

// Writes all values, on the options and on their children, before it reads them back, so a setter
// that disturbs another value is noticed. Refusals and the options for learning follow.
TEST_F(Geometric, OptionsKeepEveryValueSetAndRefuseNegativeCountsAndScores) {
    ComPtr<IDispatch> options = Create("RkTavoMatchGeometricOptions");
    Put(options.Get(), "MatchMode", 3L);
    Put(options.Get(), "SubPixelAccuracy", true);
    Put(options.Get(), "NumMatchesRequested", 7L);
    Put(options.Get(), "MinimumMatchScore", 512.5);
    Put(options.Get(), "UseLearnCurveOptions", false);
    Put(Child(options.Get(), "ScaleRange").Get(), "Min", 50.0);
    Put(Child(options.Get(), "ScaleRange").Get(), "Max", 150.0);
    Put(Child(options.Get(), "OcclusionRange").Get(), "Min", 5.0);
    Put(Child(options.Get(), "OcclusionRange").Get(), "Max", 35.0);
    Call(Child(options.Get(), "RotationAngleRanges").Get(), "Add", {2L});
    Put(Child(options.Get(), "CurveOptions").Get(), "Threshold", 33L);
    ComPtr<IDispatch> advanced = Child(options.Get(), "AdvancedOptions");
    // Each value carries its own type. The negative ones are there on purpose: the advanced
    // options are expected to store them, unlike the count and the score of the options
    // themselves.
    const std::vector<std::pair<const char*, Variant>> values = {
        {"MinimumFeaturesUsed", Variant(-3L)},
        {"MaximumFeaturesUsed", Variant(9L)},
        {"CorrelationScore", Variant(false)},
        {"SubPixelIterations", Variant(4L)},
        {"SubPixelTolerance", Variant(0.125)},
        {"InitialMatchListLength", Variant(77L)},
        {"MatchTemplateCurveScore", Variant(true)},
        {"MinimumMatchSeparationDistance", Variant(3.5)},
        {"MinimumMatchSeparationAngle", Variant(-4.5)},
        {"MinimumMatchSeparationScale", Variant(5.5)},
        {"MaximumMatchOverlap", Variant(66.5)},
        {"CoarseResult", Variant(true)},
        {"SmoothContours", Variant(true)},
        {"EnableCalibrationSupport", Variant(false)},
    };
    for (const auto& [name, v] : values) Put(advanced.Get(), name, v);
    // Read back through a fresh face of each child.
    ComPtr<IDispatch> again = Child(options.Get(), "AdvancedOptions");
    for (const auto& [name, v] : values) {
        // Booleans are compared as booleans and the rest as doubles, which hold each of these
        // whole numbers and fractions exactly.
        if (v.Type() == VT_BOOL) {
            EXPECT_EQ(Get(again.Get(), name).Bool(), v.Bool()) << name;
        } else {
            EXPECT_EQ(Get(again.Get(), name).Double(), v.Double()) << name;
        }
    }
    EXPECT_EQ(Get(options.Get(), "MatchMode").Long(), 3);
    EXPECT_TRUE(Get(options.Get(), "SubPixelAccuracy").Bool());
    EXPECT_EQ(Get(options.Get(), "NumMatchesRequested").Long(), 7);
    EXPECT_EQ(Get(options.Get(), "MinimumMatchScore").Double(), 512.5);
    EXPECT_FALSE(Get(options.Get(), "UseLearnCurveOptions").Bool());
    EXPECT_EQ(Get(Child(options.Get(), "ScaleRange").Get(), "Min").Double(), 50);
    EXPECT_EQ(Get(Child(options.Get(), "ScaleRange").Get(), "Max").Double(), 150);
    EXPECT_EQ(Get(Child(options.Get(), "OcclusionRange").Get(), "Min").Double(), 5);
    EXPECT_EQ(Get(Child(options.Get(), "OcclusionRange").Get(), "Max").Double(), 35);
    EXPECT_EQ(Get(Child(options.Get(), "RotationAngleRanges").Get(), "Count").Long(), 2);
    EXPECT_EQ(Get(Child(options.Get(), "CurveOptions").Get(), "Threshold").Long(), 33);
    // Refused: a negative count, a negative or NaN score; the last values stay.
    ExpectRaised(TryPut(options.Get(), "NumMatchesRequested", -1L), kOutOfRange, kNonNegative, "count");
    ExpectRaised(TryPut(options.Get(), "MinimumMatchScore", -0.5), kOutOfRange, kNonNegative, "score");
    // A comparison with NaN is false, so a check written as "value < 0" would let it through. The
    // property has to refuse it like a negative score.
    ExpectRaised(TryPut(options.Get(), "MinimumMatchScore", std::numeric_limits<double>::quiet_NaN()), kOutOfRange,
                 kNonNegative, "NaN score");
    EXPECT_EQ(Get(options.Get(), "NumMatchesRequested").Long(), 7);
    EXPECT_EQ(Get(options.Get(), "MinimumMatchScore").Double(), 512.5);
    // The other side of the refusals: a count of 0 and a very large score are stored, so only the
    // lower bound is checked when a value is set.
    EXPECT_EQ(TryPut(options.Get(), "NumMatchesRequested", 0L).scode, 0);
    EXPECT_EQ(TryPut(options.Get(), "MinimumMatchScore", 1e9).scode, 0);
    // Learning options: every value, negative ones too, stored.
    ComPtr<IDispatch> learn = Create("RkTavoLearnGeometricOptions");
    Put(Child(learn.Get(), "OriginOffset").Get(), "X", -3.5);
    Put(Child(learn.Get(), "OriginOffset").Get(), "Y", 4.25);
    ComPtr<IDispatch> learnAdvanced = Child(learn.Get(), "AdvancedOptions");
    // Whole-number and fractional properties are all written as doubles and read back the same
    // way. Negative lengths and strengths are kept as given.
    const std::vector<std::pair<const char*, double>> learnValues = {
        {"MinimumRectangleLength", -1},     {"MinimumRectangleAspectRatio", 0.75}, {"MinimumRadius", 3},
        {"MinimumLineLength", -9},          {"MinimumFeatureStrength", -0.25},     {"MaximumFeaturesUsed", 40},
        {"MaximumPixelDistanceFromLine", 6}};
    for (const auto& [name, v] : learnValues) Put(learnAdvanced.Get(), name, v);
    for (const auto& [name, v] : learnValues)
        EXPECT_EQ(Get(Child(learn.Get(), "AdvancedOptions").Get(), name).Double(), v) << name;
    // Two properties written through separate faces of OriginOffset are read through a third. Both
    // numbers are exact in binary, so the pair can be compared without a tolerance.
    EXPECT_EQ(At(Child(learn.Get(), "OriginOffset").Get()), std::make_pair(-3.5, 4.25));
    // Children of a parent that is gone view nothing.
    ComPtr<IDispatch> orphan = Child(Create("RkTavoMatchGeometricOptions").Get(), "AdvancedOptions");
    ExpectRaised(Invoke(orphan.Get(), "SubPixelIterations", DISPATCH_PROPERTYGET, {}), kInvalidArgument, kCantAccess,
                 "orphan");
}

TEST_F(Geometric, ArgumentsAreRefusedWhateverExceptionOnErrorAndLibraryFailuresFollowIt) {
    ComPtr<IDispatch> pattern = Learned();
    // The same picture as the learned template. Only the learning is missing, so the failure it
    // causes further down cannot come from the pixels.
    ComPtr<IDispatch> unlearned = Template();
    ComPtr<IDispatch> scene = MakeImage(0, 200, 150, GeometricScene(200, 150, {{&Part, 100, 75, 0}}));
    ComPtr<IDispatch> learn = Create("RkTavoLearnGeometricOptions");
    ComPtr<IDispatch> options = Create("RkTavoMatchGeometricOptions");
    Put(options.Get(), "MinimumMatchScore", 600.0);
    ComPtr<IDispatch> report = Create("RkTavoGeometricPatternMatchReport");
    ComPtr<IDispatch> features = Create("CRkTavoGeometricFeatureReport");
    ComPtr<IDispatch> multiple = Create("RkTavoMultipleGeometricTemplate");
    const Variant nothing(static_cast<IDispatch*>(nullptr));
    // Count refused before: the options keep 1.
    EXPECT_EQ(TryPut(options.Get(), "NumMatchesRequested", -4L).scode, kOutOfRange);
    for (bool raise : {true, false}) {
        const std::string mode = raise ? "raising" : "returning";
        Put(vision.Get(), "ExceptionOnError", raise);
        // The third argument is a number where an optional image belongs, and it is refused with
        // the message for images. The template is a temporary, as it has no further use.
        ExpectRaised(Try(vision.Get(), "LearnGeometricPattern", {Variant(Template().Get()), Variant(learn.Get()), 0L}),
                     kInvalidArgument, "Invalid Image object.", mode);
        ExpectWrongObject(
            Try(vision.Get(), "LearnGeometricPattern", {Variant(Template().Get()), Variant(options.Get())}),
            "RkTavoLearnGeometricOptions", mode);
        ExpectNoObject(Try(vision.Get(), "MatchGeometricPattern",
                           {Variant(scene.Get()), Variant(pattern.Get()), nothing, Variant(report.Get())}),
                       "RkTavoMatchGeometricOptions", mode);
        ExpectWrongObject(
            Try(vision.Get(), "MatchGeometricPattern",
                {Variant(scene.Get()), Variant(pattern.Get()), Variant(options.Get()), Variant(features.Get())}),
            "RkTavoGeometricPatternMatchReport", mode);
        EXPECT_EQ(Try(vision.Get(), "MatchGeometricPattern",
                      {Variant(scene.Get()), Variant(pattern.Get()), Variant(options.Get()), Variant(report.Get()), 5L})
                      .hr,
                  DISP_E_TYPEMISMATCH)
            << mode;
        // All three arguments are wrong and the image is the one named. With the image put right
        // in the next call, the template is named before the report is filled.
        ExpectRaised(Try(vision.Get(), "MatchMultipleGeometricPatterns",
                         {Variant(options.Get()), Variant(options.Get()), Variant(options.Get())}),
                     kInvalidArgument, "Invalid Image object.", mode);
        ExpectWrongObject(Try(vision.Get(), "MatchMultipleGeometricPatterns",
                              {Variant(scene.Get()), Variant(options.Get()), Variant(report.Get())}),
                          "RkTavoMultipleGeometricTemplate", mode);
        ExpectWrongObject(
            Try(vision.Get(), "GetGeometricTemplateFeatureInfo", {Variant(pattern.Get()), Variant(report.Get())}),
            "CRkTavoGeometricFeatureReport", mode);
        ExpectWrongObject(
            Try(vision.Get(), "GetGeometricFeaturesFromCurves", {Variant(features.Get()), Variant(features.Get())}),
            "RkTavoCurveReport", mode);
        // The multiple template raises its own failures whatever the control says.
        EXPECT_NE(Try(multiple.Get(), "AddTemplate", {Variant(unlearned.Get()), "plain"}).scode, 0) << mode;
        // No template called "part" was ever added here, yet the complaint is about the options'
        // type, so that is checked before the name is looked up.
        ExpectWrongObject(
            Try(multiple.Get(), "SetMatchOptions", {"part", Variant(Create("RkTavoMatchPatternOptions").Get())}),
            "RkTavoMatchGeometricOptions", mode);
        // A template never learned: the library's failure, raised or returned.
        Call(report.Get(), "Add", {2L});
        // The report has just been given two items, so a failing search meets one that is not
        // empty. The failure itself follows ExceptionOnError: an exception, or S_OK with a
        // negative return value.
        const CallResult failed =
            Try(vision.Get(), "MatchGeometricPattern",
                {Variant(scene.Get()), Variant(unlearned.Get()), Variant(options.Get()), Variant(report.Get())});
        if (raise) {
            EXPECT_NE(failed.scode, 0);
        } else {
            EXPECT_EQ(failed.hr, S_OK);
            EXPECT_LT(failed.value.Long(), 0);
        }
        // And the learned one still matches, once, as the count refused before left it.
        const auto found = Search(scene.Get(), pattern.Get(), options.Get(), report.Get());
        // One match, although the report held items before: a search replaces them, and the count
        // asked for is still 1.
        ASSERT_EQ(found.size(), 1u) << mode;
        EXPECT_NEAR(std::get<0>(found[0]), 100, 0.5) << mode;
    }
}

// The part about (80, 70) and the cross turned 45 degrees about (200, 100), each under its own label.
TEST_F(Geometric, MultipleTemplatesNameWhatMatchedTwiceAndOnABusyMachine) {
    // The order of the steps: add the templates under their labels, set options by label, learn
    // them together, then search. The learned images are temporaries that are gone after each
    // AddTemplate, long before the search.
    ComPtr<IDispatch> multiple = Create("RkTavoMultipleGeometricTemplate");
    Call(multiple.Get(), "AddTemplate", {Variant(Learned(&Part).Get()), "part"});
    Call(multiple.Get(), "AddTemplate", {Variant(Learned(&Cross).Get()), "cross"});
    ComPtr<IDispatch> options = Create("RkTavoMatchGeometricOptions");
    Put(options.Get(), "MinimumMatchScore", 600.0);
    Put(options.Get(), "NumMatchesRequested", 3L);
    Call(multiple.Get(), "SetMatchOptions", {"part", Variant(options.Get())});
    Call(multiple.Get(), "SetMatchOptions", {"cross", Variant(options.Get())});
    // Options can be set only for a label that has been added.
    EXPECT_NE(Try(multiple.Get(), "SetMatchOptions", {"nothing of that name", Variant(options.Get())}).scode, 0);
    ASSERT_EQ(Call(vision.Get(), "LearnMultipleGeometricPatterns", {Variant(multiple.Get())}).Long(), 0);
    ComPtr<IDispatch> scene =
        MakeImage(0, 280, 180, GeometricScene(280, 180, {{&Part, 80, 70, 0}, {&Cross, 200, 100, 45}}));
    ComPtr<IDispatch> report = Create("RkTavoGeometricPatternMatchReport");
    auto search = [&] {
        EXPECT_EQ(Call(vision.Get(), "MatchMultipleGeometricPatterns",
                       {Variant(scene.Get()), Variant(multiple.Get()), Variant(report.Get())})
                      .Long(),
                  0);
        return Matches(report.Get());
    };
    // Sorted by x, the part at 80 comes before the cross at 200, so the checks can go by index.
    const auto found = search();
    ASSERT_EQ(found.size(), 2u);
    EXPECT_NEAR(std::get<0>(found[0]), 80, 0.5);
    EXPECT_NEAR(std::get<1>(found[0]), 70, 0.5);
    EXPECT_EQ(std::get<5>(found[0]), "part");
    EXPECT_NEAR(std::get<0>(found[1]), 200, 0.5);
    EXPECT_NEAR(std::get<1>(found[1]), 100, 0.5);
    EXPECT_LT(AngleDifference(std::get<2>(found[1]), 45), 1.0);
    EXPECT_EQ(std::get<5>(found[1]), "cross");
    EXPECT_EQ(search(), found);
    BusyMachine busy;
    EXPECT_EQ(search(), found);
}

// Works on a report that no search has filled: starting values, values written into an item and
// its children, and how they travel when items are removed.
TEST_F(Geometric, MatchReportsAndFeatureReportsKeepWhatIsWrittenIntoThem) {
    ComPtr<IDispatch> report = Create("RkTavoGeometricPatternMatchReport");
    // Adding none is refused as an invalid argument; it is not a call without effect.
    EXPECT_EQ(Try(report.Get(), "Add", {0L}).scode, kInvalidArgument);
    // Add returns the first of the new items, here number 1 of 3.
    ComPtr<IDispatch> first = AsObject(Call(report.Get(), "Add", {3L}));
    EXPECT_EQ(Get(report.Get(), "Count").Long(), 3);
    for (const char* name : {"Angle", "Score", "Scale", "ScaledAmount", "Occlusion", "TemplateMatchCurveScore",
                             "MatchTemplateCurveScore", "CorrelationScore", "CalibratedAngle"})
        EXPECT_EQ(Get(first.Get(), name).Double(), 0) << name;
    EXPECT_FALSE(Get(first.Get(), "Inverse").Bool());
    for (const char* name : {"BoundingPoints", "CalibratedBoundingPoints", "GeometricFeatures"})
        EXPECT_EQ(Get(Child(first.Get(), name).Get(), "Count").Long(), 0) << name;
    EXPECT_EQ(At(first.Get(), "CalibratedPosition"), std::make_pair(0.0, 0.0));
    // Every value written into the second item, read back after the first is removed.
    ComPtr<IDispatch> second = Item(report.Get(), 2);
    // ScaledAmount is missing from this list. After the move it is expected to read 88.5, the
    // value written to Scale, so the two names show one value.
    const std::vector<std::pair<const char*, double>> values = {{"Angle", 400.5},
                                                                {"Score", 912.25},
                                                                {"Scale", 88.5},
                                                                {"Occlusion", 12.5},
                                                                {"TemplateMatchCurveScore", 701},
                                                                {"MatchTemplateCurveScore", 702},
                                                                {"CorrelationScore", 703},
                                                                {"CalibratedAngle", -33.5}};
    for (const auto& [name, v] : values) Put(second.Get(), name, v);
    // Any non-zero number counts as true, as the check after the move shows.
    Put(second.Get(), "Inverse", 5L);
    Put(second.Get(), "Label", "second");
    Put(Child(second.Get(), "Position").Get(), "X", 12.5);
    Put(Child(second.Get(), "CalibratedPosition").Get(), "Y", -7.5);
    Call(Child(second.Get(), "BoundingPoints").Get(), "Add");
    // A feature is an item of a collection that is itself inside an item of the report. Its type
    // and data have to come along when the outer item moves.
    ComPtr<IDispatch> feature = AsObject(Call(Child(second.Get(), "GeometricFeatures").Get(), "Add"));
    Put(feature.Get(), "Type", 42L);
    Put(feature.Get(), "Data", Array1D(VT_R8, {1, 2, 3, 4, 5}));
    // The written item goes from index 2 to index 1 with its points, features and label.
    Call(report.Get(), "Remove", {1L});
    ASSERT_EQ(Get(report.Get(), "Count").Long(), 2);
    ComPtr<IDispatch> moved = Item(report.Get(), 1);
    for (const auto& [name, v] : values) EXPECT_EQ(Get(moved.Get(), name).Double(), v) << name;
    EXPECT_EQ(Get(moved.Get(), "ScaledAmount").Double(), 88.5);
    EXPECT_TRUE(Get(moved.Get(), "Inverse").Bool());
    EXPECT_EQ(Get(moved.Get(), "Label").Text(), "second");
    EXPECT_EQ(At(moved.Get(), "Position").first, 12.5);
    EXPECT_EQ(At(moved.Get(), "CalibratedPosition").second, -7.5);
    EXPECT_EQ(Get(Child(moved.Get(), "BoundingPoints").Get(), "Count").Long(), 1);
    ComPtr<IDispatch> features = Child(moved.Get(), "GeometricFeatures");
    ASSERT_EQ(Get(features.Get(), "Count").Long(), 1);
    ComPtr<IDispatch> kept = Item(features.Get(), 1);
    EXPECT_EQ(Get(kept.Get(), "Type").Long(), 42);
    EXPECT_EQ(Elements(Get(kept.Get(), "Data")), (std::vector<double>{1, 2, 3, 4, 5}));
    // Data refused for another element type, and left alone by an empty array.
    EXPECT_EQ(TryPut(kept.Get(), "Data", Array1D(VT_I4, {9, 9})).hr, DISP_E_TYPEMISMATCH);
    // The empty array has the right element type, so it is accepted, but it leaves the five
    // numbers in place and does not clear them.
    Put(kept.Get(), "Data", Array1D(VT_R8, {}));
    EXPECT_EQ(Elements(Get(kept.Get(), "Data")), (std::vector<double>{1, 2, 3, 4, 5}));
    EXPECT_EQ(Get(Item(report.Get(), 2).Get(), "Label").Text(), "");
    // The label holds every byte given, a long one too.
    const std::string longLabel(300, 'q');
    // Long enough to be cut short by a fixed buffer of 256 characters.
    Put(moved.Get(), "Label", longLabel.c_str());
    EXPECT_EQ(Get(moved.Get(), "Label").Text(), longLabel);
    // An item face beyond the count after RemoveAll views nothing.
    Call(report.Get(), "RemoveAll");
    EXPECT_EQ(Get(report.Get(), "Count").Long(), 0);
    // `moved` showed item 1. With the collection empty there is no item 1, and the face has to say
    // so instead of showing old values.
    ExpectRaised(Invoke(moved.Get(), "Angle", DISPATCH_PROPERTYGET, {}), kInvalidArgument, kCantAccess, "dropped");
    // Feature types: one turned off stores only it.
    ComPtr<IDispatch> types = Create("RkTavoGeometricFeatureTypeOptions");
    const char* names[] = {
        "CircleFeatures",    "EllipseFeatures",    "ConstCurveFeatures",       "CornerFeatures",
        "RectangleFeatures", "LegFeatures",        "ParallelLinePairFeatures", "PairOfParallelLinePairsFeatures",
        "LineFeatures",      "ClosedCurveFeatures"};
    // Each type is switched off alone and back on at the end of its pass. The first pass already
    // expects the other nine to be on, so this checks that all ten start switched on.
    for (const char* off : names) {
        Put(types.Get(), off, false);
        for (const char* name : names) EXPECT_EQ(Get(types.Get(), name).Bool(), name != off) << off << " " << name;
        Put(types.Get(), off, 3L);
    }
}

// A disc of radius 18 about (50, 50) and an upright 60 x 30 rectangle about (140, 60): with only circles
// selected, the features of the curves are the one circle.
TEST_F(Geometric, FeaturesFromCurvesAreOfTheSelectedTypesAndLeaveTheCurvesAlone) {
    std::vector<double> pixels;
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 200; ++x) {
            int inside = 0;
            for (int j = 0; j < 4; ++j)
                for (int i = 0; i < 4; ++i) {
                    const double u = x - 0.375 + i * 0.25, v = y - 0.375 + j * 0.25;
                    // The two shapes do not overlap, so a sample adds at most 1 and the brightest
                    // pixel is 30 + 180 = 210.
                    inside += std::hypot(u - 50, v - 50) < 18 || (std::fabs(u - 140) < 30 && std::fabs(v - 60) < 15);
                }
            pixels.push_back(30 + 180 * inside / 16.0);
        }
    ComPtr<IDispatch> image = MakeImage(0, 200, 120, pixels);
    ComPtr<IDispatch> curves = Create("RkTavoCurveReport");
    ASSERT_EQ(Call(vision.Get(), "ExtractCurves",
                   {Variant(image.Get()), Variant(Create("RkTavoCurveOptions").Get()), Variant(curves.Get())})
                  .Long(),
              0);
    // Kept to show that working out features only reads the curves and leaves their number as it
    // was.
    const long curveCount = Get(curves.Get(), "Count").Long();
    ASSERT_GT(curveCount, 0);
    ComPtr<IDispatch> types = Create("RkTavoGeometricFeatureTypeOptions");
    // All types but the circles, which stay on because that is how a new object starts.
    const char* names[] = {"EllipseFeatures",
                           "ConstCurveFeatures",
                           "CornerFeatures",
                           "RectangleFeatures",
                           "LegFeatures",
                           "ParallelLinePairFeatures",
                           "PairOfParallelLinePairsFeatures",
                           "LineFeatures",
                           "ClosedCurveFeatures"};
    for (const char* name : names) Put(types.Get(), name, false);
    ComPtr<IDispatch> features = Create("CRkTavoGeometricFeatureReport");
    // Four empty items that the first call has to replace. The second pass then starts from the
    // one item that the first has left.
    Call(features.Get(), "Add", {4L});
    for (int pass = 0; pass < 2; ++pass) {
        ASSERT_EQ(Call(vision.Get(), "GetGeometricFeaturesFromCurves",
                       {Variant(curves.Get()), Variant(features.Get()), Variant(types.Get())})
                      .Long(),
                  0);
        ASSERT_EQ(Get(features.Get(), "Count").Long(), 1) << pass;
        ComPtr<IDispatch> circle = Item(features.Get(), 1);
        EXPECT_EQ(Get(circle.Get(), "Type").Long(), 1);
        // For a circle the first three numbers are the centre's x and y and the radius, as the
        // checks show. More numbers may follow, so only the least size is required.
        const auto data = Elements(Get(circle.Get(), "Data"));
        ASSERT_GE(data.size(), 3u);
        EXPECT_NEAR(data[0], 50, 0.5);
        EXPECT_NEAR(data[1], 50, 0.5);
        EXPECT_NEAR(data[2], 18, 1.0);
        EXPECT_EQ(Get(curves.Get(), "Count").Long(), curveCount);
    }
    // None selected: none.
    Put(types.Get(), "CircleFeatures", false);
    ASSERT_EQ(Call(vision.Get(), "GetGeometricFeaturesFromCurves",
                   {Variant(curves.Get()), Variant(features.Get()), Variant(types.Get())})
                  .Long(),
              0);
    EXPECT_EQ(Get(features.Get(), "Count").Long(), 0);
}

// --- Colour patterns -----------------------------------------------------------------------------------

double Rgb(int r, int g, int b) { return r + g * 256.0 + b * 65536.0; }
// Red goes in the lowest byte, then green, then blue: kRed is 110 + 30 * 256 + 30 * 65536 =
// 1973870. The channels of both colours add up to 170, so a plain mean of the channels cannot tell
// the two figures apart; the hue has to.
const double kRed = Rgb(110, 30, 30), kGreen = Rgb(30, 110, 30);
// The side of the square figure in pixels, and of its template, which the figure fills completely.
constexpr int kFigure = 40;

// A field of its colour with a light disc and a dark bar, about its centre.
double Figure(double u, double v, double colour) {
    // The marks are the same in both colours and lie off centre: a light disc towards the upper
    // left and a dark bar towards the lower right. Only the field around them differs.
    if (std::hypot(u + 7, v + 6) < 6) return Rgb(220, 220, 220);
    if (u > 2 && u < 16 && v > 6 && v < 12) return Rgb(20, 20, 20);
    return colour;
}

std::vector<double> ColourScene(int width, int height, const std::vector<std::tuple<double, double, double>>& figures) {
    std::vector<double> pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Integer division makes blocks of 11 x 7 pixels in two greys, a ground with edges but
            // without colour.
            const int grey = (x / 11 + y / 7) % 3 == 0 ? 150 : 120;
            double value = Rgb(grey, grey, grey);
            for (const auto& [fx, fy, colour] : figures) {
                const double u = x - fx, v = y - fy;
                // Pixels are taken at their centres without averaging. A centre at 50.5 gives the
                // columns 31 to 70, just 40, each falling on the same u as in a template centred
                // at 19.5, so the figure there is copied exactly. A centre on a whole number, such
                // as 140, covers only 39.
                if (std::fabs(u) <= kFigure / 2.0 - 0.5 && std::fabs(v) <= kFigure / 2.0 - 0.5)
                    value = Figure(u, v, colour);
            }
            pixels.push_back(value);
        }
    return pixels;
}

// SaturationThreshold is of kind Long, so a negative threshold is expected to be stored.
const std::vector<Field> kLearnColour = {{"LearnMode", Kind::Range, 0, 3},
                                         {"FeatureMode", Kind::Range, 0, 2},
                                         {"IgnoreBlackAndWhite", Kind::Range, 0, 3},
                                         {"SaturationThreshold", Kind::Long}};
// Two of these ranges start at 1 and not at 0, so for MatchMode and SearchStrategy a 0 is among
// the refused values.
const std::vector<Field> kMatchColour = {{"MatchMode", Kind::Range, 1, 2},     {"MinimumContrast", Kind::Count},
                                         {"SubPixelAccuracy", Kind::Bool},     {"NumMatchesRequested", Kind::Count},
                                         {"FeatureMode", Kind::Range, 0, 2},   {"ColorSensitivity", Kind::Range, 0, 2},
                                         {"SearchStrategy", Kind::Range, 1, 4}};

// The red figure about (50.5, 50.5), an exact copy of the template, and the green one about (140, 45); a
// red template finds the red one.
TEST_F(OutsideShapesCodes, AColourTemplateIsFoundWhereDrawnTwiceOnABusyMachineAndWithinItsRectangle) {
    RoundTrip(Create("RkTavoLearnColorPatternOptions").Get(), kLearnColour, "RkTavoLearnColorPatternOptions");
    ComPtr<IDispatch> roundTrip = Create("RkTavoMatchColorPatternOptions");
    RoundTrip(roundTrip.Get(), kMatchColour, "RkTavoMatchColorPatternOptions");
    // These two are fractional and refuse negatives. Kind::Float writes negative values and
    // expects them to stay, so they cannot go into the table and are checked here.
    for (const char* name : {"MinimumMatchScore", "ColorScoreWeight"}) {
        Put(roundTrip.Get(), name, 321.5);
        ExpectRaised(TryPut(roundTrip.Get(), name, -0.5), kOutOfRange, kNonNegative, name);
        EXPECT_EQ(Get(roundTrip.Get(), name).Double(), 321.5) << name;
    }
    const double centre = (kFigure - 1) / 2.0;
    ComPtr<IDispatch> pattern = MakeImage(4, kFigure, kFigure, ColourScene(kFigure, kFigure, {{centre, centre, kRed}}));
    ComPtr<IDispatch> learn = Create("RkTavoLearnColorPatternOptions");
    ASSERT_EQ(Call(vision.Get(), "LearnColorPattern", {Variant(pattern.Get()), Variant(learn.Get())}).Long(), 0);
    ComPtr<IDispatch> scene = MakeImage(4, 200, 100, ColourScene(200, 100, {{50.5, 50.5, kRed}, {140, 45, kGreen}}));
    ComPtr<IDispatch> options = Create("RkTavoMatchColorPatternOptions");
    // An empty Variant stands for "no rectangle" and drops the argument from the call. Each search
    // fills a report of its own, so nothing carries over from one to the next.
    auto search = [&](Variant rectangle) {
        ComPtr<IDispatch> report = Create("RkTavoPatternMatchReport");
        std::vector<Variant> arguments = {Variant(scene.Get()), Variant(pattern.Get()), Variant(options.Get()),
                                          Variant(report.Get())};
        if (rectangle.Type() != VT_EMPTY) arguments.push_back(rectangle);
        EXPECT_EQ(Call(vision.Get(), "MatchColorPattern", arguments).Long(), 0);
        std::vector<std::vector<double>> found;
        for (long i = 1; i <= Get(report.Get(), "Count").Long(); ++i) {
            ComPtr<IDispatch> item = Item(report.Get(), i);
            const auto [x, y] = At(item.Get(), "Position");
            found.push_back({x, y, Get(item.Get(), "Score").Double(), Get(item.Get(), "Angle").Double()});
        }
        return found;
    };
    const auto whole = search(Variant());
    ASSERT_EQ(whole.size(), 1u);
    EXPECT_NEAR(whole[0][0], 50.5, 0.25);
    EXPECT_NEAR(whole[0][1], 50.5, 0.25);
    EXPECT_NEAR(whole[0][2], 1000, 1);  // an exact copy
    EXPECT_EQ(search(Variant()), whole);
    {
        BusyMachine busy;
        EXPECT_EQ(search(Variant()), whole);
    }
    // Covers x from 0 to 100. The red figure ends at 70 and the green one starts at 121, so the
    // result has to be the same as for the whole scene.
    ComPtr<IDispatch> leftHalf = Create("RkTavoRectangle");
    Call(leftHalf.Get(), "Initialize", {0.0, 0.0, 100.0, 100.0});
    EXPECT_EQ(search(Variant(leftHalf.Get())), whole);
    // The learning options in place of the matching ones and the reverse; an unlearned template.
    ComPtr<IDispatch> unlearned =
        MakeImage(4, kFigure, kFigure, ColourScene(kFigure, kFigure, {{centre, centre, kRed}}));
    for (bool raise : {true, false}) {
        const std::string mode = raise ? "raising" : "returning";
        Put(vision.Get(), "ExceptionOnError", raise);
        // The refused call must not learn anything either: the same image is used below as the
        // template that was never learned.
        ExpectWrongObject(Try(vision.Get(), "LearnColorPattern", {Variant(unlearned.Get()), Variant(options.Get())}),
                          "RkTavoLearnColorPatternOptions", mode);
        ExpectWrongObject(Try(vision.Get(), "MatchColorPattern",
                              {Variant(scene.Get()), Variant(pattern.Get()), Variant(learn.Get()),
                               Variant(Create("RkTavoPatternMatchReport").Get())}),
                          "RkTavoMatchColorPatternOptions", mode);
        EXPECT_EQ(Try(vision.Get(), "MatchColorPattern",
                      {Variant(scene.Get()), Variant(pattern.Get()), Variant(options.Get()),
                       Variant(Create("RkTavoPatternMatchReport").Get()), 5L})
                      .hr,
                  DISP_E_TYPEMISMATCH)
            << mode;
        const CallResult failed = Try(vision.Get(), "MatchColorPattern",
                                      {Variant(scene.Get()), Variant(unlearned.Get()), Variant(options.Get()),
                                       Variant(Create("RkTavoPatternMatchReport").Get())});
        if (raise) {
            EXPECT_NE(failed.scode, 0);
        } else {
            EXPECT_EQ(failed.hr, S_OK);
            EXPECT_LT(failed.value.Long(), 0);
        }
    }
}

// --- Shape matching and its report ---------------------------------------------------------------------

struct Box {
    // The last column filled is left + width - 1 and the last row top + height - 1.
    int left, top, width, height;
};

std::vector<double> Boxes(int width, int height, const std::vector<Box>& boxes) {
    // The images are binary, 0 for the ground and 1 for an object.
    std::vector<double> pixels(static_cast<size_t>(width) * height, 0);
    // Nothing is clipped, so each box has to lie wholly inside the image.
    for (const Box& b : boxes)
        for (int y = b.top; y < b.top + b.height; ++y)
            for (int x = b.left; x < b.left + b.width; ++x) pixels[static_cast<size_t>(y) * width + x] = 1;
    return pixels;
}

// A 20 x 20 square at (10, 10), a 30 x 30 one at (60, 10) and a 40 x 10 bar at (120, 20): the pattern is
// a 20 x 20 square, whose centroid lies at 19.5 and whose size is 400.
TEST_F(OutsideShapesCodes, ShapeMatchFindsTheSquaresAsDrawnTwiceOnABusyMachineAndItsReportRoundsAsDocumented) {
    ComPtr<IDispatch> pattern = MakeImage(0, 40, 40, Boxes(40, 40, {{10, 10, 20, 20}}));
    ComPtr<IDispatch> source =
        MakeImage(0, 200, 60, Boxes(200, 60, {{10, 10, 20, 20}, {60, 10, 30, 30}, {120, 20, 40, 10}}));
    ComPtr<IDispatch> destination = NewImage();
    ComPtr<IDispatch> report = Create("RkTavoShapeReport");
    // `more` holds the optional arguments in order: scale invariance, tolerance and
    // eight-connectivity. What is left out takes its default.
    auto match = [&](std::vector<Variant> more) {
        std::vector<Variant> arguments = {Variant(source.Get()), Variant(pattern.Get()), Variant(destination.Get()),
                                          Variant(report.Get())};
        for (Variant& v : more) arguments.push_back(v);
        EXPECT_EQ(Call(vision.Get(), "ShapeMatch", arguments).Long(), 0);
        std::vector<std::vector<double>> found;
        for (long i = 1; i <= Get(report.Get(), "Count").Long(); ++i) {
            ComPtr<IDispatch> item = Item(report.Get(), i);
            ComPtr<IDispatch> box = Child(item.Get(), "BoundingRectangle");
            const auto [cx, cy] = At(item.Get(), "Centroid");
            // Eight numbers for each match: the bounding box, the centroid, the size and the
            // score. The left edge comes first, so sorting puts the square at 10 before the one at
            // 60.
            found.push_back({Get(box.Get(), "Left").Double(), Get(box.Get(), "Top").Double(),
                             Get(box.Get(), "Width").Double(), Get(box.Get(), "Height").Double(), cx, cy,
                             Get(item.Get(), "ShapeSize").Double(), Get(item.Get(), "Score").Double()});
        }
        std::sort(found.begin(), found.end());
        return found;
    };
    const auto invariant = match({});
    ASSERT_EQ(invariant.size(), 2u);
    // The pixel centres 10 to 29 have their mean at 19.5. The score is copied from the result
    // itself, which takes it out of this exact comparison; the next check gives it a tolerance.
    EXPECT_EQ(invariant[0], (std::vector<double>{10, 10, 20, 20, 19.5, 19.5, 400, invariant[0][7]}));
    EXPECT_NEAR(invariant[0][7], 1000, 1e-3);
    EXPECT_EQ(invariant[1][0], 60);
    EXPECT_EQ(invariant[1][2], 30);
    EXPECT_EQ(invariant[1][6], 900);
    EXPECT_EQ(match({}), invariant);
    {
        BusyMachine busy;
        EXPECT_EQ(match({}), invariant);
    }
    // Without scale invariance the 30 x 30 square no longer matches the 20 x 20 pattern. The bar
    // is missing from both results, as it has another shape.
    const auto fixed = match({false});
    ASSERT_EQ(fixed.size(), 1u);
    EXPECT_EQ(fixed[0], invariant[0]);
    // The defaults written out must give the same as leaving them out, which pins what they are.
    EXPECT_EQ(match({true, 0.03, true}), invariant);
    // The indexed face rounds half away from zero and saturates.
    Call(report.Get(), "RemoveAll");
    ComPtr<IDispatch> item = AsObject(Call(report.Get(), "Add"));
    ComPtr<IDispatch> centroid = Child(item.Get(), "Centroid");
    ComPtr<IDispatch> box = Child(item.Get(), "BoundingRectangle");
    // The halves separate the rules for rounding: to the nearest even number would turn 2.5 into 2
    // and 0.5 into 0. The last two lie beyond a 32-bit long and must stop at its ends, not wrap
    // round.
    for (const auto& [value, rounded] : std::vector<std::pair<double, long>>{{2.5, 3},
                                                                             {-2.5, -3},
                                                                             {2.4999, 2},
                                                                             {-0.4, 0},
                                                                             {0.5, 1},
                                                                             {-0.5, -1},
                                                                             {3.0e9, 2147483647},
                                                                             {-3.0e9, -2147483647 - 1}}) {
        Put(centroid.Get(), "X", value);
        Put(box.Get(), "Left", value);
        EXPECT_EQ(Get(report.Get(), "CentroidX", {1L}).Long(), rounded) << value;
        EXPECT_EQ(Get(report.Get(), "RectLeft", {1L}).Long(), rounded) << value;
        // Widths are tried with the non-negative values only; the negative rows test the positions
        // alone.
        if (value >= 0) {
            Put(box.Get(), "Width", value);
            EXPECT_EQ(Get(report.Get(), "RectWidth", {1L}).Long(), rounded) << value;
        }
    }
    Put(item.Get(), "Score", 999.999);
    // The indexed Score passes through a float, so it differs slightly from the 999.999 that was
    // written. The expectation takes the same path, and a comparison with the plain double would
    // fail.
    EXPECT_EQ(Get(report.Get(), "Score", {1L}).Double(), static_cast<double>(999.999f));
    Put(item.Get(), "ShapeSize", -7L);
    EXPECT_EQ(Get(report.Get(), "ShapeSize", {1L}).Long(), -7);
    EXPECT_NE(Invoke(report.Get(), "CentroidX", DISPATCH_PROPERTYPUT, {1L, 5L}).hr, S_OK);
    // Still the lowest long from the last row of the table: the attempt to write 5 through the
    // indexed face has been refused and has changed nothing.
    EXPECT_EQ(Get(report.Get(), "CentroidX", {1L}).Long(), -2147483647 - 1);
    // NaN has no nearest whole number. It is expected to read as the lowest long, the same as a
    // value far below the range.
    Put(centroid.Get(), "Y", std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(Get(report.Get(), "CentroidY", {1L}).Long(), -2147483647 - 1);
    EXPECT_EQ(Get(report.Get(), "_Count").Long(), 1);
    ExpectRaised(Try(report.Get(), "CentroidX", {2L}), kInvalidArgument, "Invalid index", "past the end");
    // Arguments, whatever ExceptionOnError says: the report keeps its item.
    for (bool raise : {true, false}) {
        const std::string mode = raise ? "raising" : "returning";
        Put(vision.Get(), "ExceptionOnError", raise);
        // The report stands where the destination image belongs, and the check for images finds
        // it.
        ExpectRaised(Try(vision.Get(), "ShapeMatch",
                         {Variant(source.Get()), Variant(pattern.Get()), Variant(report.Get()), Variant(report.Get())}),
                     kInvalidArgument, "Invalid Image object.", mode);
        // The scale flag is omitted and the tolerance is a text that is no number, so the mismatch
        // comes from the tolerance.
        EXPECT_EQ(Try(vision.Get(), "ShapeMatch",
                      {Variant(source.Get()), Variant(pattern.Get()), Variant(destination.Get()), Variant(report.Get()),
                       Variant::Missing(), "loose"})
                      .hr,
                  DISP_E_TYPEMISMATCH)
            << mode;
        ExpectWrongObject(Try(vision.Get(), "ShapeMatch",
                              {Variant(source.Get()), Variant(pattern.Get()), Variant(destination.Get()),
                               Variant(Create("RkTavoPatternMatchReport").Get())}),
                          "RkTavoShapeReport", mode);
        EXPECT_EQ(Get(report.Get(), "Count").Long(), 1) << mode;
    }
}

// --- Pattern match reports -----------------------------------------------------------------------------

TEST_F(OutsideShapesCodes, PatternReportItemsFollowTheirRecordsThroughAddRemoveAndASearchThatFindsNothing) {
    ComPtr<IDispatch> report = Create("RkTavoPatternMatchReport");
    EXPECT_EQ(Try(report.Get(), "Add", {0L}).scode, kInvalidArgument);
    ComPtr<IDispatch> first = AsObject(Call(report.Get(), "Add"));
    EXPECT_EQ(Get(first.Get(), "Angle").Double(), 0);
    EXPECT_EQ(Get(first.Get(), "Score").Double(), 0);
    EXPECT_EQ(At(first.Get(), "Position"), std::make_pair(0.0, 0.0));
    EXPECT_EQ(Get(Child(first.Get(), "BoundingPoints").Get(), "Count").Long(), 0);
    // Two more after the first make three items, which the loop below numbers so that each can be
    // recognised after the removal.
    Call(report.Get(), "Add", {2L});
    for (long i = 1; i <= 3; ++i) {
        ComPtr<IDispatch> item = Item(report.Get(), i);
        // Gives -600, -200 and 200. Angles beyond a full turn are to be stored as they are, not
        // brought into 0 to 360.
        Put(item.Get(), "Angle", i * 400.0 - 1000);
        Put(item.Get(), "Score", i * 1.5);
        Put(Child(item.Get(), "Position").Get(), "X", i * 10.0);
    }
    Call(report.Get(), "Remove", {1L});
    ASSERT_EQ(Get(report.Get(), "Count").Long(), 2);
    for (long i = 1; i <= 2; ++i) {
        ComPtr<IDispatch> item = Item(report.Get(), i);
        // What is now item i was item i + 1 before the removal, so all three values are expected
        // with the higher number.
        EXPECT_EQ(Get(item.Get(), "Angle").Double(), (i + 1) * 400.0 - 1000) << i;
        EXPECT_EQ(Get(item.Get(), "Score").Double(), (i + 1) * 1.5) << i;
        EXPECT_EQ(At(item.Get(), "Position").first, (i + 1) * 10.0) << i;
    }
    // A search that finds nothing empties the report; faces obtained before view nothing.
    ComPtr<IDispatch> held = Item(report.Get(), 2);
    // A bright disc towards one corner and a grey block towards the opposite one on a dark ground,
    // so the template has contrast to learn from.
    std::vector<double> motif;
    for (int y = 0; y < 21; ++y)
        for (int x = 0; x < 21; ++x) motif.push_back(std::hypot(x - 7, y - 7) < 4 ? 220 : x > 12 && y > 10 ? 150 : 60);
    ComPtr<IDispatch> pattern = MakeImage(0, 21, 21, motif);
    ASSERT_EQ(Call(vision.Get(), "LearnPattern2", {Variant(pattern.Get())}).Long(), 0);
    // One grey throughout, 100 x 80 = 8000 pixels, so nothing in it can match the template.
    ComPtr<IDispatch> flat = MakeImage(0, 100, 80, std::vector<double>(8000, 128));
    ASSERT_EQ(Call(vision.Get(), "MatchPattern2",
                   {Variant(flat.Get()), Variant(pattern.Get()), Variant(Create("RkTavoMatchPatternOptions").Get()),
                    Variant(report.Get())})
                  .Long(),
              0);
    EXPECT_EQ(Get(report.Get(), "Count").Long(), 0);
    ExpectRaised(Invoke(held.Get(), "Angle", DISPATCH_PROPERTYGET, {}), kInvalidArgument, kCantAccess, "dropped");
    // Writing through a face without a record is refused just like reading, so the value cannot be
    // lost silently.
    ExpectRaised(TryPut(held.Get(), "Score", 3.0), kInvalidArgument, kCantAccess, "dropped, written");
}

// Readers and searches given regions, failing in the library, and with texts outside the code page:
// nothing is left behind and every text comes back as it was given.
TEST_F(Codes, RegionsFailuresAndTextsOutsideTheCodePageLeaveNothingBehind) {
    ComPtr<IDispatch> qr = Symbol(kQR, 4);
    ComPtr<IDispatch> dm = Symbol(kDataMatrix, 6);
    ComPtr<IDispatch> blank = MakeImage(0, 60, 60, std::vector<double>(3600, 200));
    ComPtr<IDispatch> report = Create("RkTavoQRCodeReport");
    ComPtr<IDispatch> tokens = Create("RkTavoQRDataTokens");
    // The blank image is among those read, and its failures should arrive as return values here
    // and not as exceptions.
    Put(vision.Get(), "ExceptionOnError", false);
    // Two images, with and without tokens, with and without regions, give eight readings into one
    // report. The symbol goes first, so the blank image has to clear "01234567" from it.
    for (IDispatch* image : {qr.Get(), blank.Get()})
        for (bool withTokens : {true, false})
            for (bool withRegions : {true, false}) {
                std::vector<Variant> arguments = {
                    Variant(image),
                    0L,
                    Variant(Create("RkTavoQRDescriptionOptions").Get()),
                    Variant(Create("RkTavoQRSizeOptions").Get()),
                    Variant(Create("RkTavoQRSearchOptions").Get()),
                    Variant(report.Get()),
                    withTokens ? Variant(tokens.Get()) : Variant::Missing(),
                    withRegions ? Variant(RectangleRegions(0, 0, 200, 200).Get()) : Variant::Missing()};
                Call(vision.Get(), "ReadQRCode", arguments);
                EXPECT_EQ(Get(report.Get(), "Data").Bytes(), image == qr.Get() ? "01234567" : "")
                    << withTokens << withRegions;
            }
    ComPtr<IDispatch> dmReport = Create("RkTavoDataMatrixReport");
    ComPtr<IDispatch> codes = Create("RkTavoBarcode2DReport");
    Call(codes.Get(), "Add", {2L});
    // Return values are not looked at in this loop. It takes each of the calls through both a
    // symbol and an empty image, with regions where the call has them and with a collection that
    // already holds two items.
    for (IDispatch* image : {dm.Get(), blank.Get()}) {
        Call(vision.Get(), "ReadDataMatrixBarcode2",
             {Variant(image), 1L, Variant(Create("RkTavoDataMatrixDescriptionOptions").Get()),
              Variant(Create("RkTavoDataMatrixSizeOptions").Get()),
              Variant(Create("RkTavoDataMatrixSearchOptions").Get()), Variant(dmReport.Get()),
              Variant(RectangleRegions(0, 0, 200, 200).Get())});
        Call(vision.Get(), "ReadDataMatrixBarcode",
             {Variant(image), Variant(Create("RkTavoDataMatrixOptions").Get()), Variant(codes.Get()),
              Variant(RectangleRegions(0, 0, 200, 200).Get())});
        Call(vision.Get(), "ReadPDF417Barcode",
             {Variant(image), Variant(codes.Get()), true, Variant(RectangleRegions(0, 0, 200, 200).Get())});
        Call(vision.Get(), "GradeDataMatrixBarcodeAIM",
             {Variant(image), Variant(Create("RkTavoAIMGradeReport").Get())});
    }
    // Texts in the code page come back as given.
    const std::wstring accented = L"Gr\u00fc\u00dfe \u00e9t\u00e9";
    for (const char* progId : {"RkTavoDataMatrixReport", "RkTavoQRCodeReport"}) {
        ComPtr<IDispatch> r = Create(progId);
        Put(r.Get(), "Data", Variant(accented));
        // Both sides go through the same Text conversion, so the comparison is about the
        // characters and not about how they are encoded.
        EXPECT_EQ(Get(r.Get(), "Data").Text(), Variant(accented).Text()) << progId;
    }
}

// One label makes the whole trip: written into a report by hand, given to a template, returned by
// a match, and returned once more after the template has been saved to a file and loaded.
TEST_F(Geometric, LabelsOutsideTheCodePageComeBackAsGivenAndItemFacesStayTheSame) {
    const std::wstring label = L"\u0394\u03b5\u03af\u03b3\u03bc\u03b1 \u90e8\u54c1";  // Greek and CJK
    ComPtr<IDispatch> report = Create("RkTavoGeometricPatternMatchReport");
    ComPtr<IDispatch> item = AsObject(Call(report.Get(), "Add"));
    Put(item.Get(), "Label", Variant(label));
    EXPECT_EQ(Get(item.Get(), "Label").Text(), Variant(label).Text());
    ComPtr<IDispatch> multiple = Create("RkTavoMultipleGeometricTemplate");
    Call(multiple.Get(), "AddTemplate", {Variant(Learned(&Part).Get()), Variant(label)});
    ComPtr<IDispatch> options = Create("RkTavoMatchGeometricOptions");
    Put(options.Get(), "MinimumMatchScore", 600.0);
    Call(multiple.Get(), "SetMatchOptions", {Variant(label), Variant(options.Get())});
    ASSERT_EQ(Call(vision.Get(), "LearnMultipleGeometricPatterns", {Variant(multiple.Get())}).Long(), 0);
    ComPtr<IDispatch> scene = MakeImage(0, 200, 150, GeometricScene(200, 150, {{&Part, 100, 75, 0}}));
    // The region covers the whole scene, so it leaves the result alone and only takes the optional
    // argument along.
    ASSERT_EQ(Call(vision.Get(), "MatchMultipleGeometricPatterns",
                   {Variant(scene.Get()), Variant(multiple.Get()), Variant(report.Get()),
                    Variant(RectangleRegions(0, 0, 200, 150).Get())})
                  .Long(),
              0);
    ASSERT_EQ(Get(report.Get(), "Count").Long(), 1);
    EXPECT_EQ(Get(Item(report.Get(), 1).Get(), "Label").Text(), Variant(label).Text());
    // And through the template's file.
    TestFolder folder;
    const std::string path = folder / "labels.rkmg";
    ASSERT_EQ(Call(vision.Get(), "WriteMultipleGeometricTemplateFile", {Variant(multiple.Get()), path.c_str()}).Long(),
              0);
    // Filled from the file and searched with at once, without a new learning step, so the file has
    // to carry what was learned as well as the label.
    ComPtr<IDispatch> read = Create("RkTavoMultipleGeometricTemplate");
    ASSERT_EQ(Call(vision.Get(), "ReadMultipleGeometricTemplateFile", {Variant(read.Get()), path.c_str()}).Long(), 0);
    ComPtr<IDispatch> fromFile = Create("RkTavoGeometricPatternMatchReport");
    ASSERT_EQ(Call(vision.Get(), "MatchMultipleGeometricPatterns",
                   {Variant(scene.Get()), Variant(read.Get()), Variant(fromFile.Get())})
                  .Long(),
              0);
    ASSERT_EQ(Get(fromFile.Get(), "Count").Long(), 1);
    EXPECT_EQ(Get(Item(fromFile.Get(), 1).Get(), "Label").Text(), Variant(label).Text());
    // One element, one face.
    EXPECT_EQ(Item(report.Get(), 1).Get(), item.Get());
    // Both temporaries are alive while their pointers are compared, so equal addresses mean the
    // same object and not memory used a second time.
    EXPECT_EQ(Child(item.Get(), "GeometricFeatures").Get(), Child(item.Get(), "GeometricFeatures").Get());
}

// The part learned with its origin moved by (5, -3) and found turned 30 degrees counter-clockwise about
// (190.5, 100.25): its origin lies at the centre plus the offset turned with it, (2.83, -5.10) from there.
// A least score raised never finds more; the curve options of learning, or a match threshold above the
// edges' contrast, decide what is seen.
TEST_F(Geometric, TheOriginTurnsWithTheMatchAndEachOptionSweptKeepsItsPromise) {
    // Learned does not fit here, as it always uses default options; this template needs its own
    // offset.
    ComPtr<IDispatch> pattern = Template();
    ComPtr<IDispatch> learn = Create("RkTavoLearnGeometricOptions");
    Put(Child(learn.Get(), "OriginOffset").Get(), "X", 5.0);
    Put(Child(learn.Get(), "OriginOffset").Get(), "Y", -3.0);
    ASSERT_EQ(Call(vision.Get(), "LearnGeometricPattern", {Variant(pattern.Get()), Variant(learn.Get())}).Long(), 0);
    ComPtr<IDispatch> scene =
        MakeImage(0, 280, 180, GeometricScene(280, 180, {{&Part, 80, 70, 0}, {&Part, 190.5, 100.25, 30}}));
    ComPtr<IDispatch> options = Create("RkTavoMatchGeometricOptions");
    Put(options.Get(), "MinimumMatchScore", 600.0);
    Put(options.Get(), "NumMatchesRequested", 2L);
    ComPtr<IDispatch> report = Create("RkTavoGeometricPatternMatchReport");
    const double c = std::cos(30 * kPi / 180), s = std::sin(30 * kPi / 180);
    // Listed by rising x, the order in which Search returns the matches. The unturned part's
    // origin is simply (80 + 5, 70 - 3).
    const std::pair<double, double> due[] = {{85, 67}, {190.5 + 5 * c - 3 * s, 100.25 - 5 * s - 3 * c}};
    for (bool subPixel : {false, true}) {
        Put(options.Get(), "SubPixelAccuracy", subPixel);
        const auto found = Search(scene.Get(), pattern.Get(), options.Get(), report.Get());
        ASSERT_EQ(found.size(), 2u) << subPixel;
        for (size_t k = 0; k < 2; ++k) {
            EXPECT_NEAR(std::get<0>(found[k]), due[k].first, 0.5) << subPixel << " " << k;
            EXPECT_NEAR(std::get<1>(found[k]), due[k].second, 0.5) << subPixel << " " << k;
        }
    }
    size_t previous = 3;
    // Starts below any score and ends above the highest possible one, so the count has to fall to
    // 0 by the last step.
    for (double least : {0.0, 600.0, 900.0, 990.0, 1000.5}) {
        Put(options.Get(), "MinimumMatchScore", least);
        const auto found = Search(scene.Get(), pattern.Get(), options.Get(), report.Get());
        EXPECT_LE(found.size(), previous) << least;
        for (const auto& m : found) EXPECT_GE(std::get<4>(m), least) << least;
        previous = found.size();
    }
    EXPECT_EQ(previous, 0u);  // no score passes 1000
    // The edges here rise by about 110: a threshold of 250 sees none, unless learning's curves are used.
    Put(options.Get(), "MinimumMatchScore", 600.0);
    Put(Child(options.Get(), "CurveOptions").Get(), "Threshold", 250L);
    // The threshold of 250 has no effect yet, because the curve options used in learning are still
    // in charge. The same search finds nothing once they are switched off, and finds both again at
    // a threshold of 40.
    EXPECT_EQ(Search(scene.Get(), pattern.Get(), options.Get(), report.Get()).size(), 2u);
    Put(options.Get(), "UseLearnCurveOptions", false);
    EXPECT_EQ(Search(scene.Get(), pattern.Get(), options.Get(), report.Get()).size(), 0u);
    Put(Child(options.Get(), "CurveOptions").Get(), "Threshold", 40L);
    EXPECT_EQ(Search(scene.Get(), pattern.Get(), options.Get(), report.Get()).size(), 2u);
}

// Every search strategy and sub-pixel accuracy finds the exact red copy where it lies.
TEST_F(OutsideShapesCodes, AColourTemplateIsPlacedAlikeByEveryStrategy) {
    const double centre = (kFigure - 1) / 2.0;
    ComPtr<IDispatch> pattern = MakeImage(4, kFigure, kFigure, ColourScene(kFigure, kFigure, {{centre, centre, kRed}}));
    ASSERT_EQ(Call(vision.Get(), "LearnColorPattern",
                   {Variant(pattern.Get()), Variant(Create("RkTavoLearnColorPatternOptions").Get())})
                  .Long(),
              0);
    ComPtr<IDispatch> scene = MakeImage(4, 200, 100, ColourScene(200, 100, {{50.5, 50.5, kRed}, {140, 45, kGreen}}));
    ComPtr<IDispatch> options = Create("RkTavoMatchColorPatternOptions");
    ComPtr<IDispatch> report = Create("RkTavoPatternMatchReport");
    // Four strategies, each with and without sub-pixel accuracy, make eight searches with one
    // template and one report, so a result left over from the search before has to be replaced.
    for (long strategy = 1; strategy <= 4; ++strategy)
        for (bool subPixel : {false, true}) {
            Put(options.Get(), "SearchStrategy", strategy);
            Put(options.Get(), "SubPixelAccuracy", subPixel);
            ASSERT_EQ(
                Call(vision.Get(), "MatchColorPattern",
                     {Variant(scene.Get()), Variant(pattern.Get()), Variant(options.Get()), Variant(report.Get())})
                    .Long(),
                0);
            const std::string what = std::to_string(strategy) + (subPixel ? " sub-pixel" : "");
            ASSERT_EQ(Get(report.Get(), "Count").Long(), 1) << what;
            ComPtr<IDispatch> item = Item(report.Get(), 1);
            EXPECT_NEAR(At(item.Get(), "Position").first, 50.5, 0.25) << what;
            EXPECT_NEAR(At(item.Get(), "Position").second, 50.5, 0.25) << what;
            // A little below the 1000 of an exact copy, which leaves room for strategies that
            // score less exactly.
            EXPECT_GE(Get(item.Get(), "Score").Double(), 990) << what;
        }
}

// A plate that a half turn leaves as it was: whichever of its two turns a search settles on, it settles on
// the same one every time, however the machine's threads run.
double Plate(double u, double v) { return std::fabs(u) <= 24 && std::fabs(v) <= 12 ? 200 : -1; }

// No angle is asserted, because both turns are right. What counts is that the two kinds of search,
// geometric and grey, repeat their own first answer exactly.
TEST_F(Geometric, ASymmetricPlateIsReportedAlikeEveryTimeOnAnIdleAndABusyMachine) {
    // On a flat ground, so that a half turn leaves the template exactly as it was.
    auto flat = [](int width, int height, const std::vector<std::pair<double, double>>& at) {
        std::vector<double> pixels;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                double value = 20;
                // Only the sign of Plate is used here; the shade comes from this function. Pixels
                // are wholly in or out, and about a centre at 35.5 the plate covers columns 12 to
                // 59, so a half turn maps the template onto itself pixel by pixel.
                for (const auto& [cx, cy] : at)
                    if (Plate(x - cx, y - cy) >= 0) value = 240;
                pixels.push_back(value);
            }
        return pixels;
    };
    const double centre = (kSide - 1) / 2.0;
    ComPtr<IDispatch> geometric = MakeImage(0, kSide, kSide, flat(kSide, kSide, {{centre, centre}}));
    ASSERT_EQ(Call(vision.Get(), "LearnGeometricPattern",
                   {Variant(geometric.Get()), Variant(Create("RkTavoLearnGeometricOptions").Get())})
                  .Long(),
              0);
    // The same picture in an image of its own, so each of the two ways of learning writes into a
    // separate template.
    ComPtr<IDispatch> grey = MakeImage(0, kSide, kSide, flat(kSide, kSide, {{centre, centre}}));
    ComPtr<IDispatch> learnAll = Create("RkTavoLearnPatternOptions");
    Put(learnAll.Get(), "LearnMode", 0L);
    ASSERT_EQ(Call(vision.Get(), "LearnPattern2", {Variant(grey.Get()), Variant(learnAll.Get())}).Long(), 0);
    ComPtr<IDispatch> scene = MakeImage(0, 280, 180, flat(280, 180, {{80, 70}, {190, 100}}));
    ComPtr<IDispatch> options = Create("RkTavoMatchGeometricOptions");
    Put(options.Get(), "MinimumMatchScore", 600.0);
    Put(options.Get(), "NumMatchesRequested", 2L);
    ComPtr<IDispatch> greyOptions = Create("RkTavoMatchPatternOptions");
    Put(greyOptions.Get(), "MatchMode", 2L);
    Put(greyOptions.Get(), "NumMatchesRequested", 2L);
    Put(greyOptions.Get(), "MinimumMatchScore", 600.0);
    ComPtr<IDispatch> report = Create("RkTavoGeometricPatternMatchReport");
    ComPtr<IDispatch> greyReport = Create("RkTavoPatternMatchReport");
    // The matches are not sorted here, unlike those of Search, so the order in which they are
    // reported has to repeat as well.
    auto greySearch = [&] {
        EXPECT_EQ(
            Call(vision.Get(), "MatchPattern2",
                 {Variant(scene.Get()), Variant(grey.Get()), Variant(greyOptions.Get()), Variant(greyReport.Get())})
                .Long(),
            0);
        std::vector<std::vector<double>> found;
        for (long i = 1; i <= Get(greyReport.Get(), "Count").Long(); ++i) {
            ComPtr<IDispatch> item = Item(greyReport.Get(), i);
            const auto [x, y] = At(item.Get(), "Position");
            found.push_back({x, y, Get(item.Get(), "Angle").Double(), Get(item.Get(), "Score").Double()});
        }
        return found;
    };
    const auto first = Search(scene.Get(), geometric.Get(), options.Get(), report.Get());
    const auto greyFirst = greySearch();
    ASSERT_EQ(first.size(), 2u);
    ASSERT_EQ(greyFirst.size(), 2u);
    // Even rounds run on the idle machine and odd ones beside a busy one. The pointer makes the
    // load optional and ends it with its round.
    for (int round = 0; round < 12; ++round) {
        std::unique_ptr<BusyMachine> busy;
        if (round % 2) busy = std::make_unique<BusyMachine>();
        EXPECT_EQ(Search(scene.Get(), geometric.Get(), options.Get(), report.Get()), first) << round;
        EXPECT_EQ(greySearch(), greyFirst) << round;
    }
}

// Every report collection of these objects: Add returns the first new item, indexes outside 1 to Count
// are refused and leave the items as they were, the enumeration gives every item once, and a face of an
// item removed views nothing.
TEST_F(OutsideShapesCodes, EveryReportCollectionAddsRemovesAndEnumeratesItsItemsAlike) {
    // Each report is paired with one numeric property of its items that can be written. That lets
    // a single loop number the items and follow them, whatever type they have.
    const std::pair<const char*, const char*> reports[] = {
        {"RkTavoPatternMatchReport", "Angle"},       {"RkTavoGeometricPatternMatchReport", "Angle"},
        {"CRkTavoGeometricFeatureReport", "Type"},   {"RkTavoCircleMatchReport", "Radius"},
        {"RkTavoEllipseMatchReport", "MajorRadius"}, {"RkTavoLineMatchReport", "Length"},
        {"RkTavoRectangleMatchReport", "Width"},     {"RkTavoShapeReport", "ShapeSize"},
        {"RkTavoBarcode2DReport", "Rows"},           {"RkTavoQRDataTokens", "ModeData"}};
    for (const auto& [progId, property] : reports) {
        const std::string what = progId;
        ComPtr<IDispatch> report = Create(progId);
        ComPtr<IDispatch> first = AsObject(Call(report.Get(), "Add", {3L}));
        ASSERT_EQ(Get(report.Get(), "Count").Long(), 3) << what;
        // The same object, not merely an equal one: asking for an item again gives the face that
        // is already held.
        EXPECT_EQ(first.Get(), Item(report.Get(), 1).Get()) << what;
        ComPtr<IDispatch> fourth = AsObject(Call(report.Get(), "Add"));
        EXPECT_EQ(fourth.Get(), Item(report.Get(), 4).Get()) << what;
        // Values of 10, 20, 30 and 40 mark the items, so the order of the enumeration and the
        // moves after a removal can be read off.
        for (long i = 1; i <= 4; ++i) Put(Item(report.Get(), i).Get(), property, i * 10L);
        // Just below the first index, just past the last of four, and a negative one.
        for (long bad : {0L, 5L, -1L}) {
            ExpectRaised(Try(report.Get(), "Item", {bad}), kInvalidArgument, "Invalid index", what + " Item");
            ExpectRaised(Try(report.Get(), "Remove", {bad}), kInvalidArgument, "Invalid index", what + " Remove");
        }
        ExpectRaised(Try(report.Get(), "Add", {-2L}), kInvalidArgument, "Value must be positive.", what + " Add");
        EXPECT_EQ(Get(report.Get(), "Count").Long(), 4) << what;
        // The enumeration, in order.
        Variant enumerator = Invoke(report.Get(), "_NewEnum", DISPATCH_METHOD | DISPATCH_PROPERTYGET, {}).value;
        ComPtr<IEnumVARIANT> items;
        ASSERT_TRUE(enumerator.Get()->vt == VT_UNKNOWN || enumerator.Get()->vt == VT_DISPATCH) << what;
        // The enumerator may come as IUnknown or as IDispatch. Both pointers share one place in
        // the VARIANT and IDispatch derives from IUnknown, so punkVal serves for both.
        ASSERT_EQ(enumerator.Get()->punkVal->QueryInterface(IID_IEnumVARIANT, reinterpret_cast<void**>(items.Put())),
                  S_OK);
        std::vector<long> seen;
        VARIANT v;
        VariantInit(&v);
        // Next returns S_FALSE when the items run out, which ends the loop. The count of items
        // fetched may be left null only because one item is asked for at a time.
        while (items->Next(1, &v, nullptr) == S_OK) {
            seen.push_back(Get(v.pdispVal, property).Long());
            // Releases the item before the next call writes over the VARIANT; without this one
            // reference would leak for each item.
            VariantClear(&v);
        }
        EXPECT_EQ(seen, (std::vector<long>{10, 20, 30, 40})) << what;
        // Removing the second moves the third and fourth down with their faces; the second's face views
        // nothing.
        ComPtr<IDispatch> second = Item(report.Get(), 2);
        Call(report.Get(), "Remove", {2L});
        ASSERT_EQ(Get(report.Get(), "Count").Long(), 3) << what;
        EXPECT_EQ(Get(Item(report.Get(), 2).Get(), property).Long(), 30) << what;
        EXPECT_EQ(Get(Item(report.Get(), 3).Get(), property).Long(), 40) << what;
        // The face of the fourth item follows it to index 3: still the same object, now found at
        // another number.
        EXPECT_EQ(Item(report.Get(), 3).Get(), fourth.Get()) << what;
        ExpectRaised(Invoke(second.Get(), property, DISPATCH_PROPERTYGET, {}), kInvalidArgument, kCantAccess,
                     what + " second after Remove");
        Call(report.Get(), "RemoveAll");
        EXPECT_EQ(Get(report.Get(), "Count").Long(), 0) << what;
        ExpectRaised(Invoke(first.Get(), property, DISPATCH_PROPERTYGET, {}), kInvalidArgument, kCantAccess,
                     what + " first after RemoveAll");
        // And it fills again.
        Call(report.Get(), "Add", {2L});
        // New items must start from zero and not show the 30 that stood at this index before.
        EXPECT_EQ(Get(Item(report.Get(), 2).Get(), property).Long(), 0) << what;
    }
}

// Two 20 x 20 squares touching at a corner, (10, 10) and (30, 30), and one apart at (70, 10): joined by
// eight-connectivity they are one object of another shape, apart with four-connectivity two squares.
TEST_F(OutsideShapesCodes, ShapeMatchSeesTouchingSquaresAsOneObjectOnlyWithEightConnectivity) {
    ComPtr<IDispatch> pattern = MakeImage(0, 40, 40, Boxes(40, 40, {{10, 10, 20, 20}}));
    ComPtr<IDispatch> source =
        MakeImage(0, 120, 60, Boxes(120, 60, {{10, 10, 20, 20}, {30, 30, 20, 20}, {70, 10, 20, 20}}));
    ComPtr<IDispatch> destination = NewImage();
    ComPtr<IDispatch> report = Create("RkTavoShapeReport");
    // Returns the left edges of the matches, which is enough to tell these squares apart. Scale
    // invariance and tolerance are spelled out because the connectivity comes after them in the
    // list.
    auto lefts = [&](bool eight) {
        EXPECT_EQ(Call(vision.Get(), "ShapeMatch",
                       {Variant(source.Get()), Variant(pattern.Get()), Variant(destination.Get()),
                        Variant(report.Get()), true, 0.03, eight})
                      .Long(),
                  0);
        std::vector<long> found;
        for (long i = 1; i <= Get(report.Get(), "Count").Long(); ++i)
            found.push_back(Get(report.Get(), "RectLeft", {i}).Long());
        std::sort(found.begin(), found.end());
        return found;
    };
    // Joined, the two touching squares form one object of 800 pixels in a box of 40 x 40, which is
    // no square, so only the one at 70 is left.
    EXPECT_EQ(lefts(true), (std::vector<long>{70}));
    EXPECT_EQ(lefts(false), (std::vector<long>{10, 30, 70}));
    // The destination holds the matched objects of the last search, here the one with
    // four-connectivity: three squares of 400 pixels, each pixel 1, add up to 1200. It has to be
    // read before the next call to `lefts` draws it anew.
    double kept = 0;
    for (double v : Elements(Call(destination.Get(), "ImageToArray"))) kept += v;
    EXPECT_EQ(kept, 3 * 400);
    EXPECT_EQ(lefts(true), (std::vector<long>{70}));
}

// The sides of a 60 x 30 rectangle turned 20 degrees about (220, 70): lines of 50 to 70 pixels are its two
// long sides, each from one drawn corner to the next.
TEST_F(Detection, TheLongSidesOfARectangleAreItsLinesTwiceAndOnABusyMachine) {
    const double c = std::cos(20 * kPi / 180), s = std::sin(20 * kPi / 180);
    // Turns a corner given along the long side (p) and the short side (q) into picture
    // coordinates, counter-clockwise on screen: (-30, -15) goes to x = 220 - 28.19 - 5.13 = 186.68
    // and y = 70 + 10.26 - 14.10 = 66.16.
    auto corner = [&](double p, double q) { return std::make_pair(220 + p * c + q * s, 70 - p * s + q * c); };
    std::vector<double> pixels;
    for (int y = 0; y < 140; ++y)
        for (int x = 0; x < 300; ++x) {
            int n = 0;
            for (int j = 0; j < 4; ++j)
                for (int i = 0; i < 4; ++i) {
                    const double u = x - 0.375 + i * 0.25 - 220, v = y - 0.375 + j * 0.25 - 70;
                    n += std::fabs(u * c - v * s) < 30 && std::fabs(u * s + v * c) < 15;
                }
            pixels.push_back(40 + 160 * n / 16.0);
        }
    ComPtr<IDispatch> image = MakeImage(0, 300, 140, pixels);
    ComPtr<IDispatch> descriptor = Create("RkTavoLineDescriptor");
    // 50 to 70 holds the long sides of 60 and leaves out the short ones of 30.
    Put(descriptor.Get(), "MinLength", 50.0);
    Put(descriptor.Get(), "MaxLength", 70.0);
    auto lines = [&] {
        ComPtr<IDispatch> report = Create("RkTavoLineMatchReport");
        EXPECT_EQ(Call(vision.Get(), "DetectLines",
                       {Variant(image.Get()), Variant(descriptor.Get()), Variant(options.Get()), Variant(report.Get())})
                      .Long(),
                  0);
        std::vector<std::vector<double>> found;
        for (long i = 1; i <= Get(report.Get(), "Count").Long(); ++i) {
            ComPtr<IDispatch> item = Item(report.Get(), i);
            const auto [sx, sy] = At(item.Get(), "StartPoint");
            const auto [ex, ey] = At(item.Get(), "EndPoint");
            found.push_back({sx, sy, ex, ey, Get(item.Get(), "Length").Double(), Get(item.Get(), "Score").Double()});
        }
        return found;
    };
    const auto found = lines();
    ASSERT_EQ(found.size(), 2u);
    // A long side keeps q and runs over p from -30 to 30, so each row holds the two ends of one
    // long side.
    const std::pair<double, double> ends[2][2] = {{corner(-30, -15), corner(30, -15)},
                                                  {corner(-30, 15), corner(30, 15)}};
    for (const auto& f : found) {
        // The reported length has to agree with the distance between the reported ends, apart from
        // being near the drawn 60.
        EXPECT_NEAR(f[4], std::hypot(f[2] - f[0], f[3] - f[1]), 0.5);
        EXPECT_NEAR(f[4], 60, 2.0);
        // its two ends lie near the two ends of one long side, in either order
        double best = 1e9;
        // For each side the line is tried in both directions. The larger of the two end distances
        // counts, so both ends must be close; the smallest over sides and directions is kept.
        for (const auto& side : ends)
            best = std::min({best,
                             std::max(std::hypot(f[0] - side[0].first, f[1] - side[0].second),
                                      std::hypot(f[2] - side[1].first, f[3] - side[1].second)),
                             std::max(std::hypot(f[0] - side[1].first, f[1] - side[1].second),
                                      std::hypot(f[2] - side[0].first, f[3] - side[0].second))});
        EXPECT_LT(best, 2.0) << f[0] << ", " << f[1] << " to " << f[2] << ", " << f[3];
    }
    EXPECT_EQ(lines(), found);
    BusyMachine busy;
    EXPECT_EQ(lines(), found);
}

// Two symbols read at once, then one: the collection drops the surplus item, whose face views nothing.
TEST_F(Codes, AReportOfTwoCodesDropsTheSecondWhenOneIsRead) {
    // One symbol with four cells of quiet zone on each side takes 18 * 6 = 108 pixels, so the
    // picture is 216 x 108 with a symbol in each half.
    const int cell = 6, side = (10 + 8) * cell;
    std::vector<double> pixels(static_cast<size_t>(2 * side * side), 230);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < 2 * side; ++x) {
            // The remainder makes both halves draw the same symbol: x = 132 gives 24, then 24 / 6
            // - 4 = cell 0, the first of the second copy. Cells of whole pixels need no averaging,
            // so this looks as Symbol draws it at 6.
            const int cx = (x % side) / cell - 4, cy = y / cell - 4;
            if (cx >= 0 && cy >= 0 && cx < 10 && cy < 10 && Cell(kDataMatrix, cx, cy)) pixels[y * 2 * side + x] = 20;
        }
    ComPtr<IDispatch> two = MakeImage(0, 2 * side, side, pixels);
    ComPtr<IDispatch> one = Symbol(kDataMatrix, cell);
    ComPtr<IDispatch> options = Create("RkTavoDataMatrixOptions");
    // Set once and used for both readings, so it is the image and not an option that decides
    // between two codes and one.
    Put(options.Get(), "SearchMode", 0L);
    ComPtr<IDispatch> codes = Create("RkTavoBarcode2DReport");
    auto read = [&](IDispatch* image) {
        return Call(vision.Get(), "ReadDataMatrixBarcode",
                    {Variant(image), Variant(options.Get()), Variant(codes.Get())})
            .Long();
    };
    ASSERT_EQ(read(two.Get()), 0);
    ASSERT_EQ(Get(codes.Get(), "Count").Long(), 2);
    // Held across the next reading, which needs only one item and drops this one.
    ComPtr<IDispatch> second = Item(codes.Get(), 2);
    EXPECT_EQ(Get(second.Get(), "Data").Bytes(), "1234");
    ASSERT_EQ(read(one.Get()), 0);
    ASSERT_EQ(Get(codes.Get(), "Count").Long(), 1);
    EXPECT_EQ(Get(Item(codes.Get(), 1).Get(), "Data").Bytes(), "1234");
    ExpectRaised(Invoke(second.Get(), "Data", DISPATCH_PROPERTYGET, {}), kInvalidArgument, kCantAccess, "dropped");
}

// One description value varied at a time on a 10 x 10 ECC 200 symbol of dark cells on light, drawn as it
// is and inverted, and on a version 1 QR code (21 cells, model 2): what the description names is found,
// what it excludes is not.
TEST_F(Codes, EachDescriptionValueFindsWhatItNamesAndNothingElse) {
    ComPtr<IDispatch> dark = Symbol(kDataMatrix, 6);
    std::vector<double> inverted = Elements(Call(dark.Get(), "ImageToArray"));
    // 250 minus the value exchanges 20 and 230, so the light symbol has the same contrast as the
    // dark one.
    for (double& v : inverted) v = 250 - v;
    long columns = 0, rows = 0;
    Elements(Call(dark.Get(), "ImageToArray"), &columns, &rows);
    ComPtr<IDispatch> light = MakeImage(0, columns, rows, inverted);
    // One row is one value set alone, with whether the dark and the light symbol should then be
    // found. Polarity is not restricted unless a row sets it, which is why the other rows expect
    // the same answer for both symbols.
    const struct {
        const char* property;
        long value;
        bool darkFound, lightFound;
    } dataMatrix[] = {{"ECC", -2, true, true},      {"ECC", 200, true, true},     {"Polarity", 0, true, false},
                      {"Polarity", 1, false, true}, {"Rows", 10, true, true},     {"Rows", 12, false, false},
                      {"Columns", 10, true, true},  {"MirrorMode", 0, true, true}};
    for (const auto& d : dataMatrix)
        for (bool isDark : {true, false}) {
            // New for each case, so a value set in one row cannot still narrow the next.
            ComPtr<IDispatch> description = Create("RkTavoDataMatrixDescriptionOptions");
            Put(description.Get(), d.property, d.value);
            ComPtr<IDispatch> report = Create("RkTavoDataMatrixReport");
            // The status has to be 0 even where no symbol should be found: finding nothing is
            // reported through Found and an empty text and is not an error.
            ASSERT_EQ(Call(vision.Get(), "ReadDataMatrixBarcode2",
                           {Variant(isDark ? dark.Get() : light.Get()), 0L, Variant(description.Get()),
                            Variant(Create("RkTavoDataMatrixSizeOptions").Get()),
                            Variant(Create("RkTavoDataMatrixSearchOptions").Get()), Variant(report.Get())})
                          .Long(),
                      0);
            const bool due = isDark ? d.darkFound : d.lightFound;
            EXPECT_EQ(Get(report.Get(), "Found").Bool(), due)
                << d.property << " " << d.value << (isDark ? " dark" : " light");
            EXPECT_EQ(Get(report.Get(), "Data").Bytes(), due ? "1234" : "") << d.property << " " << d.value;
        }
    ComPtr<IDispatch> qr = Symbol(kQR, 4);
    // A setting of 0 for Dimensions or ModelType leaves the choice open, while 21 and 3 name the
    // symbol that is drawn. 25 cells, model 1 or the opposite polarity must each be enough to
    // reject it.
    const std::pair<std::pair<const char*, long>, bool> qrCases[] = {
        {{"Dimensions", 0}, true}, {{"Dimensions", 21}, true}, {{"Dimensions", 25}, false}, {{"ModelType", 0}, true},
        {{"ModelType", 3}, true},  {{"ModelType", 1}, false},  {{"Polarity", 0}, true},     {{"Polarity", 1}, false}};
    for (const auto& [setting, due] : qrCases) {
        ComPtr<IDispatch> description = Create("RkTavoQRDescriptionOptions");
        Put(description.Get(), setting.first, setting.second);
        ComPtr<IDispatch> report = Create("RkTavoQRCodeReport");
        ASSERT_EQ(Call(vision.Get(), "ReadQRCode",
                       {Variant(qr.Get()), 0L, Variant(description.Get()), Variant(Create("RkTavoQRSizeOptions").Get()),
                        Variant(Create("RkTavoQRSearchOptions").Get()), Variant(report.Get())})
                      .Long(),
                  0);
        EXPECT_EQ(Get(report.Get(), "Found").Bool(), due) << setting.first << " " << setting.second;
        EXPECT_EQ(Get(report.Get(), "Data").Bytes(), due ? "01234567" : "") << setting.first << " " << setting.second;
    }
}

}  // namespace
