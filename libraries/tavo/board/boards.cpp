// The board table (built in, or from a settings file), the attribute table, interfaces and the board
// queries, and the board-level test hooks.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "text/utf8_text.h"
#include "libraries/tavo/core/driver.h"
#include "tavo/tavo.h"

namespace tv {
namespace {

// Sizes count the terminating null. Callers of imgInterfaceQueryNames must supply 256 bytes and
// callers of hvtavouGetBoardName 520, because neither call receives a buffer size and CopyText
// checks against these constants instead.
constexpr std::size_t kNameSize = 256;
constexpr std::size_t kBoardNameSize = 520;
constexpr char kSettingsVariable[] = "TAVO_SETTINGS";
constexpr char kSettingsFileName[] = "tavo.ini";

// Puts the device number in the upper 16 bits and the vendor in the lower, so 0x5110 becomes
// 0x51100000 | kTavoPciVendor. Shifting right by 16 gives the device back, which RowsFromSettings
// relies on.
uint32_t Pci(uint32_t device) { return device << 16 | kTavoPciVendor; }

// Each later row starts as a copy of mono and overrides just what differs, so a change to mono
// spreads to the other rows wherever they do not set the field again. The first row also supplies
// the fallbacks for boards read from a settings file.
std::vector<BoardRow> BuiltInRows() {
    std::vector<BoardRow> rows;
    BoardRow mono;  // the default board: works with no set-up
    mono.name = "img0";
    mono.model = "Tavo M8 Monochrome";
    mono.pciId = Pci(0x5110);
    mono.serialNumber = 0x0A5F0001;
    mono.revision = 2;
    mono.boardType = 0x1410;
    mono.onboardMemory = 16 << 20;
    mono.calibrationTime = 1262304000;  // 1 January 2010
    rows.push_back(mono);

    BoardRow colour = mono;
    colour.name = "img1";
    colour.model = "Tavo C32 Colour";
    colour.pciId = Pci(0x5120);
    colour.serialNumber = 0x0A5F0002;
    colour.boardType = 0x1411;
    colour.bitsPerPixel = 32;
    colour.colour = true;
    colour.encoder = false;
    // Zero also makes kTavoAttrOnboardMemory report 0, since that flag is derived from the size.
    colour.onboardMemory = 0;
    colour.calibrationTime = 0;
    rows.push_back(colour);

    BoardRow snap = mono;
    snap.name = "img2";
    snap.model = "Tavo M8S SnapColour";
    snap.pciId = Pci(0x5130);
    snap.serialNumber = 0x0A5F0003;
    snap.boardType = 0x1412;
    snap.snapColour = 2;
    rows.push_back(snap);

    BoardRow digital = mono;
    digital.name = "img3";
    digital.model = "Tavo D10 Dual-Port";
    digital.pciId = Pci(0x5107);
    digital.serialNumber = 0x0A5F0004;
    digital.revision = 3;
    digital.boardType = 0x1430;
    digital.ports = 2;
    digital.bitsPerPixel = 10;
    digital.analogue = false;
    // Without fields, CheckValue refuses field mode with IMG_ERR_FIELD, and the attributes marked
    // kFields are unsupported.
    digital.fields = false;
    digital.variableHeight = true;
    digital.width = 800;
    digital.height = 600;
    digital.left = 0;
    digital.top = 0;
    digital.taps = 2;
    digital.inputs = 1;
    digital.clockFrequency = 40000000;
    rows.push_back(digital);

    BoardRow old = mono;
    old.name = "img4";
    old.model = "Tavo A1";
    old.pciId = Pci(0x5101);
    old.serialNumber = 0x0A5F0005;
    old.revision = 1;
    old.boardType = 0x1401;
    // Set by hand here but derived from the device number for file rows; the two must agree,
    // because CheckSupported and hvtavouGetBoardName test the flag and not the PCI id.
    old.device5101 = true;
    old.encoder = false;
    old.isolatedLines = false;
    old.isolatedInputs = 0;
    old.isolatedOutputs = 0;
    old.externalLines = 4;
    old.onboardMemory = 0;
    old.calibrationTime = 0;
    rows.push_back(old);
    return rows;
}

// Builds the complete list or raises IMG_ERR_SETTINGS. The caller installs the list only after it
// returns, so a bad file never leaves a half-built table.
std::vector<BoardRow> RowsFromSettings(const std::string& path) {
    const std::wstring file = library_text::Wide(path);
    // Checked first because the profile call below returns the same empty default for a missing
    // file as for a missing key, and the file would otherwise seem to hold nothing.
    Require(GetFileAttributesW(file.c_str()) != INVALID_FILE_ATTRIBUTES, IMG_ERR_SETTINGS);
    // Gives an empty string for a missing section, a missing key or an empty value alike, so the
    // helpers below treat all three as "use the fallback". A longer value is cut to capacity - 1
    // characters.
    const auto read = [&](const std::string& section, const char* key, DWORD capacity) {
        std::wstring value(capacity, L'\0');
        const DWORD length =
            GetPrivateProfileStringW(library_text::Wide(section).c_str(), library_text::Wide(key).c_str(), L"",
                                     value.data(), capacity, file.c_str());
        // The call returns the length without the terminator; resizing drops the unused zeros,
        // which would otherwise stay in the converted string.
        value.resize(length);
        return library_text::Utf8(value);
    };
    const auto number = [&](const std::string& section, const char* key, uint32_t fallback) {
        const std::string text = read(section, key, 64);
        if (text.empty()) return fallback;
        char* end = nullptr;
        // Base 0 lets the prefix choose the radix: "20752" and "0x5110" give the same number,
        // while a leading zero means octal, so "010" is 8. Anything left after the digits, as in
        // "16 MB", rejects the file.
        const unsigned long value = std::strtoul(text.c_str(), &end, 0);
        Require(end != text.c_str() && *end == '\0', IMG_ERR_SETTINGS);
        return static_cast<uint32_t>(value);
    };
    // Names are limited in bytes after conversion, not in characters, since one UTF-16 unit can
    // take three bytes in UTF-8. The limit of 255 leaves room for the terminator in a kNameSize
    // buffer, so CopyText can deliver any name kept here.
    const auto text = [&](const std::string& section, const char* key, const std::string& fallback) {
        std::string value = read(section, key, kNameSize);
        value.resize(library_text::FittingLength(value, kNameSize - 1));
        return value.empty() ? fallback : value;
    };
    // The all-ones fallback stands for a missing count and is refused on the next line, which
    // makes Boards the one required key. A count of 0 is accepted and gives an empty table.
    const uint32_t count = number("Driver", "Boards", 0xFFFFFFFF);
    Require(count != 0xFFFFFFFF && count <= 64, IMG_ERR_SETTINGS);
    const BoardRow base = BuiltInRows().front();
    std::vector<BoardRow> rows;
    for (uint32_t i = 0; i < count; ++i) {
        // Sections are numbered from 0, so a count of 2 reads Board0 and Board1. A section that is
        // absent still makes a board, built entirely from fallbacks: by default the second one is
        // "img1" with serial number 0x0A5F0002.
        const std::string section = "Board" + std::to_string(i);
        BoardRow row = base;
        row.name = text(section, "Name", "img" + std::to_string(i));
        row.model = text(section, "Model", base.model);
        // The fallback is shifted down first because Pci shifts it up again; passing base.pciId
        // whole would put the vendor where the device belongs.
        row.pciId = Pci(number(section, "Device", base.pciId >> 16));
        // Must be set before the encoder and isolated-line fields below, which depend on it.
        row.device5101 = (row.pciId >> 16) == 0x5101;
        row.serialNumber = number(section, "SerialNumber", base.serialNumber + i);
        row.revision = number(section, "Revision", base.revision);
        row.boardType = number(section, "BoardType", base.boardType);
        row.ports = number(section, "Ports", 1);
        row.bitsPerPixel = number(section, "BitsPerPixel", 8);
        row.colour = number(section, "Colour", 0) != 0;
        // A colour board has 32 bits whatever BitsPerPixel says. The range check below accepts 32
        // only through the colour flag, so a monochrome board with 32 is refused.
        if (row.colour) row.bitsPerPixel = 32;
        row.snapColour = number(section, "SnapColour", 0);
        row.scaling = number(section, "Scaling", 1) != 0;
        row.userLuts = number(section, "UserLookupTables", 1) != 0;
        row.fields = number(section, "Fields", 1) != 0;
        row.variableHeight = number(section, "VariableHeight", 0) != 0;
        row.analogue = number(section, "Analogue", 1) != 0;
        // The old model has no encoder even if the file asks for one: the fallback covers a
        // missing key, and the final condition overrides an explicit 1.
        row.encoder = number(section, "Encoder", row.device5101 ? 0 : 1) != 0 && !row.device5101;
        row.isolatedLines = !row.device5101;
        row.width = number(section, "Width", base.width);
        row.height = number(section, "Height", base.height);
        row.left = number(section, "Left", base.left);
        row.top = number(section, "Top", base.top);
        row.framesPerSecond = number(section, "FramesPerSecond", base.framesPerSecond);
        row.externalLines = number(section, "ExternalLines", base.externalLines);
        row.busLines = number(section, "BusLines", base.busLines);
        // Without isolated lines the counts are forced to 0 and the keys are not even read, so a
        // row cannot claim lines that its isolatedLines flag denies.
        row.isolatedInputs = row.isolatedLines ? number(section, "IsolatedInputs", base.isolatedInputs) : 0;
        row.isolatedOutputs = row.isolatedLines ? number(section, "IsolatedOutputs", base.isolatedOutputs) : 0;
        row.inputs = number(section, "Inputs", base.inputs);
        row.taps = number(section, "Taps", 1);
        // Falls back to 0 and not to the first built-in row's 16 << 20, so a board from a file
        // reports no onboard memory unless the file gives a size.
        row.onboardMemory = number(section, "OnboardMemory", 0);
        row.calibrationTime = number(section, "CalibrationTime", 0);
        // Other code leans on these limits. "::" is banned because imgInterfaceOpen splits the
        // name there. At least one port keeps port 0 valid, and at least one input keeps channel 0
        // valid. A width of 8 or more leaves at least one pixel after the largest horizontal
        // scale: 8 / 8 = 1.
        const bool sane = !row.name.empty() && row.name.find("::") == std::string::npos && row.ports >= 1 &&
                          row.ports <= 8 && (row.bitsPerPixel == 8 || row.bitsPerPixel == 10 || row.colour) &&
                          row.snapColour <= 2 && row.width >= 8 && row.width <= 8192 && row.height >= 2 &&
                          row.height <= 8192 && row.framesPerSecond >= 1 && row.framesPerSecond <= 10000 &&
                          row.externalLines <= 16 && row.busLines <= 7 && row.isolatedInputs <= 8 &&
                          row.isolatedOutputs <= 8 && row.inputs >= 1 && row.taps >= 1 && row.taps <= 4;
        Require(sane, IMG_ERR_SETTINGS);
        // FindBoard returns the first match by name, so a second board with the same name could
        // never be opened. Serial numbers are not compared here.
        for (const BoardRow& other : rows) Require(other.name != row.name, IMG_ERR_SETTINGS);
        rows.push_back(row);
    }
    return rows;
}

// Makes new Board objects from the rows, so anything changed at run time on earlier ones, such as
// timing, step credit or belt speed, does not carry over.
std::vector<std::shared_ptr<Board>> MakeBoards(const std::vector<BoardRow>& rows) {
    std::vector<std::shared_ptr<Board>> boards;
    for (const BoardRow& row : rows) {
        auto board = std::make_shared<Board>();
        board->row = row;
        // The live rate is separate from the row's: hvtavouSimSetTiming changes this copy and
        // leaves the configured value in the row as it was.
        board->framesPerSecond = row.framesPerSecond;
        boards.push_back(board);
    }
    return boards;
}

// Set at the end of a successful LoadBoardTable. An explicit load therefore stops the later search
// for a default file, a table with no boards still counts as loaded, and after a failed load the
// next query tries again.
bool g_tableLoaded = false;

// The environment variable wins and its path is returned without a check, so a wrong path makes
// the load fail instead of quietly giving the built-in boards. The file beside the module is
// optional: if it is absent, the empty result selects the built-in table.
std::string DefaultSettingsFile() {
    wchar_t value[MAX_PATH];
    const DWORD length = GetEnvironmentVariableW(library_text::Wide(kSettingsVariable).c_str(), value, MAX_PATH);
    // A length of 0 means unset or empty. For a value that does not fit, the call returns the
    // needed size and the buffer holds nothing usable, so the search moves on to the module's
    // folder.
    if (length > 0 && length < MAX_PATH) return library_text::Utf8(std::wstring_view(value, length));
    HMODULE self = nullptr;
    // Looks the module up by the address of a function inside it, which finds the binary holding
    // this code even when a differently placed program loaded it. The reference count is left
    // alone, so nothing has to be released.
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&DefaultSettingsFile), &self);
    wchar_t path[MAX_PATH];
    const DWORD pathLength = GetModuleFileNameW(self, path, MAX_PATH);
    // A path that is too long is cut and reported with the full buffer size, so a length of
    // MAX_PATH is treated as a failure and not used as a path.
    if (pathLength == 0 || pathLength >= MAX_PATH) return std::string();
    std::wstring file(path, pathLength);
    // Keeps everything up to and including the last separator: "C:\cam\driver.dll" becomes
    // "C:\cam\tavo.ini".
    file = file.substr(0, file.find_last_of(L"\\/") + 1) + library_text::Wide(kSettingsFileName);
    return GetFileAttributesW(file.c_str()) != INVALID_FILE_ATTRIBUTES ? library_text::Utf8(file) : std::string();
}

// ---- The attribute table ----

enum Need : uint32_t {
    // The values are separate bits so that CheckSupported can test each one on its own and a row
    // may combine several. With no bit set, all the tests pass.
    kAny = 0,
    kAnalogue = 1,  // reference levels, set-up
    kColour = 2,    // colour decoder or snap colour
    kSnap = 4,      // snap colour
    kScaling = 8,
    kFields = 16,
    kVariable = 32,
    kEncoder = 64,    // not on the old model
    kIsolated = 128,  // not on the old model
    // Excludes the old model and asks nothing else of the board. It is tested together with
    // kEncoder and kIsolated, which in addition need the matching capability in the row.
    kNot5101 = 256,
    kLuts = 512,
    kDecoder = 1024,  // colour decoder only
};

// One attribute's rules. Limits and initial value are doubles even for integer attributes, since a
// double holds each 32-bit integer exactly and one Settings array can then serve both kinds. For
// read-only rows the initial value and limits play no part, as GetAttribute works the value out.
struct AttributeInfo {
    uint32_t id;
    bool isDouble;
    bool readOnly;
    double initial;
    double minimum;
    double maximum;
    uint32_t need;
};

constexpr double kDoubleRange = 1e300;
// A row's position is also its slot in Settings::values, so ids must be unique: IndexOf stops at
// the first match. A new settable attribute needs a row here, plus a case in CheckValue if the
// range alone is not enough. A new read-only one also needs a case in GetAttribute, or reading it
// raises IMG_ERR_INTERNAL.
constexpr AttributeInfo kAttributes[] = {
    // Settable.
    {kTavoAttrChannel, false, false, 0, 0, 15, kAny},
    {kTavoAttrFrameField, false, false, kTavoFrameMode, 0, 1, kAny},
    {kTavoAttrLookupTable, false, false, kTavoLutNormal, 0, 5, kLuts},
    {kTavoAttrHorizontalScale, false, false, 0, 0, 8, kScaling},
    {kTavoAttrVerticalScale, false, false, 0, 0, 8, kScaling},
    {kTavoAttrStartField, false, false, 0, 0, 1, kFields},
    {kTavoAttrFrameTimeout, false, false, 1000, 1, 3600000, kAny},
    {kTavoAttrAverageCount, false, false, 1, 0, 128, kSnap},
    {kTavoAttrSoftwareChromaFilter, false, false, 0, 0, 1, kSnap},
    {kTavoAttrNtscSetupEnable, false, false, 0, 0, 1, kAnalogue},
    {kTavoAttrNtscSetupValue, true, false, 7.5, 0, 20, kAnalogue},
    {kTavoAttrBrightness, true, false, 0, -255, 255, kColour},
    {kTavoAttrContrast, true, false, 1, 0, 10, kColour},
    {kTavoAttrSaturation, true, false, 1, 0, 10, kColour},
    {kTavoAttrGain, false, false, 0, 0, 2, kSnap},
    {kTavoAttrSnapColorMode, false, false, kTavoSnapColorDisabled, 0, 2, kAny},
    {kTavoAttrImageRep, false, false, kTavoRepNone, 0, 18, kAny},
    {kTavoAttrHueOffset, true, false, 0, -360, 360, kColour},
    {kTavoAttrBlackReference, true, false, 0, -0.2, 1.4, kAnalogue},
    {kTavoAttrWhiteReference, true, false, 0.7, -0.2, 1.4, kAnalogue},
    {kTavoAttrSnapBlackReference, true, false, 0, -0.2, 1.4, kSnap},
    {kTavoAttrSnapWhiteReference, true, false, 0.7, -0.2, 1.4, kSnap},
    {kTavoAttrRowPixels, false, false, 0, 0, 65535, kAny},  // 0: the region's width
    {kTavoAttrAcquireField, false, false, 2, 0, 2, kFields},
    {kTavoAttrVariableHeight, false, false, 0, 0, 1, kVariable},
    {kTavoAttrLumaBandwidth, false, false, 0, 0, 3, kDecoder},
    {kTavoAttrChromaTrap, false, false, 1, 0, 1, kDecoder},
    {kTavoAttrLumaComb, false, false, 2, 0, 2, kDecoder},
    {kTavoAttrPeaking, false, false, 0, 0, 1, kDecoder},
    {kTavoAttrChromaProcess, false, false, 2, 0, 2, kDecoder},
    {kTavoAttrChromaBandwidth, false, false, 0, 0, 1, kDecoder},
    {kTavoAttrChromaComb, false, false, 2, 0, 2, kDecoder},
    {kTavoAttrChromaPhase, true, false, 0, -180, 180, kDecoder},
    {kTavoAttrRgbCoring, false, false, 0, 0, 3, kDecoder},
    {kTavoAttrHslCoring, false, false, 0, 0, 255, kDecoder},
    {kTavoAttrHueReplaceValue, false, false, 0, 0, 255, kDecoder},
    {kTavoAttrCaptureStopBuffers, false, false, 0, 0, 4096, kNot5101},
    {kTavoAttrExternalFilter, false, false, 1, 0, 1, kNot5101},
    {kTavoAttrBusFilter, false, false, 1, 0, 1, kNot5101},
    {kTavoAttrEncoderPhaseAPolarity, false, false, kTavoActiveHigh, 0, 1, kEncoder},
    {kTavoAttrEncoderPhaseBPolarity, false, false, kTavoActiveHigh, 0, 1, kEncoder},
    {kTavoAttrEncoderFilter, false, false, 1, 0, 1, kEncoder},
    {kTavoAttrEncoderDivideFactor, false, false, 1, 1, 65535, kEncoder},
    {kTavoAttrShieldHeldBuffer, false, false, 1, 0, 1, kAny},
    // Read only.
    {kTavoAttrBoardType, false, true, 0, 0, 0, kAny},
    {kTavoAttrColorBoard, false, true, 0, 0, 0, kAny},
    {kTavoAttrOnboardMemory, false, true, 0, 0, 0, kAny},
    {kTavoAttrOnboardMemorySize, false, true, 0, 0, 0, kAny},
    {kTavoAttrExternalLines, false, true, 0, 0, 0, kAny},
    {kTavoAttrBusLines, false, true, 0, 0, 0, kAny},
    {kTavoAttrBusLinesInUse, false, true, 0, 0, 0, kAny},
    {kTavoAttrBitsPerPixel, false, true, 0, 0, 0, kAny},
    {kTavoAttrWindowLeft, false, true, 0, 0, 0, kAny},
    {kTavoAttrWindowTop, false, true, 0, 0, 0, kAny},
    {kTavoAttrWindowWidth, false, true, 0, 0, 0, kAny},
    {kTavoAttrWindowHeight, false, true, 0, 0, 0, kAny},
    {kTavoAttrAcquiring, false, true, 0, 0, 0, kAny},
    {kTavoAttrFrameCount, false, true, 0, 0, 0, kAny},
    {kTavoAttrLastValidBuffer, false, true, 0, 0, 0, kAny},
    {kTavoAttrLostFrames, false, true, 0, 0, 0, kAny},
    {kTavoAttrLastValidFrame, false, true, 0, 0, 0, kAny},
    {kTavoAttrClockFrequency, false, true, 0, 0, 0, kAny},
    {kTavoAttrSerialNumber, false, true, 0, 0, 0, kAny},
    {kTavoAttrCalibrationTime, false, true, 0, 0, 0, kAny},
    {kTavoAttrRegionWidth, false, true, 0, 0, 0, kAny},
    {kTavoAttrRegionHeight, false, true, 0, 0, 0, kAny},
    {kTavoAttrIsolatedInputs, false, true, 0, 0, 0, kIsolated},
    {kTavoAttrIsolatedOutputs, false, true, 0, 0, 0, kIsolated},
    {kTavoAttrPortCount, false, true, 0, 0, 0, kAny},
    {kTavoAttrPort, false, true, 0, 0, 0, kAny},
    {kTavoAttrEncoderPosition, false, true, 0, 0, 0, kEncoder},
    {kTavoAttrPixelFormat, false, true, 0, 0, 0, kAny},
    {kTavoAttrLvdsConnector, false, true, 0, 0, 0, kAny},
    {kTavoAttrSignalIo, false, true, 0, 0, 0, kAny},
    {kTavoAttrFieldCapable, false, true, 0, 0, 0, kAny},
};
constexpr std::size_t kAttributeCount = std::size(kAttributes);

// Raises IMG_ERR_BADATTR for an unknown id and so never returns an index outside the table;
// callers use the result without a test.
std::size_t IndexOf(uint32_t attribute) {
    for (std::size_t i = 0; i < kAttributeCount; ++i) {
        if (kAttributes[i].id == attribute) return i;
    }
    Raise(IMG_ERR_BADATTR);
}

// Raises the "unsupported" status the board gives for the attribute, if any.
void CheckSupported(const BoardRow& row, const AttributeInfo& info) {
    const uint32_t need = info.need;
    // Comes first so that the old model answers IMG_ERR_DEVICEATTR. That board also lacks the
    // encoder and isolated lines, so in the other order these attributes would give the general
    // IMG_ERR_BOARDATTR.
    if (row.device5101 && (need & (kEncoder | kIsolated | kNot5101)) != 0) Raise(IMG_ERR_DEVICEATTR);
    // Each clause passes if the need is not asked for or the board has the capability. A board
    // with snapColour 2 and colour false meets kColour and kSnap but not kDecoder, so it accepts
    // brightness and gain and refuses the chroma trap.
    const bool supported = ((need & kAnalogue) == 0 || row.analogue) &&
                           ((need & kColour) == 0 || row.colour || row.snapColour != 0) &&
                           ((need & kSnap) == 0 || row.snapColour != 0) && ((need & kDecoder) == 0 || row.colour) &&
                           ((need & kScaling) == 0 || row.scaling) && ((need & kFields) == 0 || row.fields) &&
                           ((need & kVariable) == 0 || row.variableHeight) && ((need & kEncoder) == 0 || row.encoder) &&
                           ((need & kIsolated) == 0 || row.isolatedLines) && ((need & kLuts) == 0 || row.userLuts);
    Require(supported, IMG_ERR_BOARDATTR);
}

// Adds the rules that a minimum and maximum cannot express: gaps inside a range and limits that
// vary with the board. SetAttribute calls it after the range test, so the cases here can assume a
// value inside the table's limits.
void CheckValue(const BoardRow& row, uint32_t attribute, double value) {
    switch (attribute) {
        case kTavoAttrHorizontalScale:
        case kTavoAttrVerticalScale:
            // Of the range 0 to 8 this leaves the powers of two and 0, which SetAttribute treats
            // as no scaling; 3, 5, 6 and 7 are refused.
            Require(value == 0 || value == 1 || value == 2 || value == 4 || value == 8, IMG_ERR_BADVAL);
            break;
        case kTavoAttrImageRep:
            // The table allows 0 to 18; 12, 13 and 14 are cut out of the middle here.
            Require(value < 12 || value > 14, IMG_ERR_BADVAL);
            break;
        case kTavoAttrFrameField:
            // The attribute is marked kAny so that boards without fields can still read it and set
            // frame mode. Only the other mode is refused, with a status of its own.
            Require(value == double{kTavoFrameMode} || row.fields, IMG_ERR_FIELD);
            break;
        case kTavoAttrSnapColorMode:
            // The row's capability is the upper limit: with snapColour 0 only the value 0 passes,
            // with 2 the whole range of the table does.
            Require(value <= row.snapColour, IMG_ERR_BADVAL);
            break;
        case kTavoAttrChannel:
            // The table's maximum of 15 is just the outer bound. Channels count from 0, so a board
            // with one input accepts channel 0 alone.
            Require(value < row.inputs, IMG_ERR_BADVAL);
            break;
        default:
            break;
    }
}

uint32_t SerialOf(const std::shared_ptr<Board>& board) { return board->row.serialNumber; }

// The first match in table order wins, which matters because nothing keeps serial numbers unique.
// Raises IMG_ERR_NOIF when there is no match, so the result is never null. Call it with the lock
// held.
std::shared_ptr<Board> BoardBySerial(uint32_t serialNumber) {
    EnsureBoardTable();
    for (const auto& board : Boards()) {
        if (SerialOf(board) == serialNumber) return board;
    }
    Raise(IMG_ERR_NOIF);
}

// The size includes the terminator: 255 bytes of text fit a buffer of 256, while 256 bytes raise
// IMG_ERR_STRSMALL. Text is never cut, and on failure the destination is untouched.
void CopyText(const std::string& text, char* destination, std::size_t size) {
    Require(text.size() < size, IMG_ERR_STRSMALL);
    std::memcpy(destination, text.c_str(), text.size() + 1);
}

}  // namespace

// Hands out the shared table itself, so callers hold the lock while they use it. LoadBoardTable
// replaces the contents, which invalidates iterators, but a copied shared_ptr keeps its Board
// alive.
std::vector<std::shared_ptr<Board>>& Boards() {
    static auto* boards = new std::vector<std::shared_ptr<Board>>();  // lives as long as the process
    return *boards;
}

// Null or an empty name selects the built-in boards. The new rows are complete before the old
// table is touched, so a file that fails to load leaves the current boards in place. Open handles
// are not checked here; hvtavouSimLoadSettings does that.
void LoadBoardTable(const char* settingsFile) {
    const std::vector<BoardRow> rows =
        settingsFile == nullptr || settingsFile[0] == '\0' ? BuiltInRows() : RowsFromSettings(settingsFile);
    Boards() = MakeBoards(rows);
    g_tableLoaded = true;
}

void EnsureBoardTable() {
    if (g_tableLoaded) return;
    const std::string file = DefaultSettingsFile();
    LoadBoardTable(file.empty() ? nullptr : file.c_str());
}

// Takes the bare board name, compared exactly and with regard to case; imgInterfaceOpen removes
// any port suffix first. Never returns null: a null, empty or unknown name raises IMG_ERR_NOIF.
std::shared_ptr<Board> FindBoard(const char* name) {
    Require(name != nullptr && name[0] != '\0', IMG_ERR_NOIF);
    EnsureBoardTable();
    for (const auto& board : Boards()) {
        if (board->row.name == name) return board;
    }
    Raise(IMG_ERR_NOIF);
}

// Makes one value for each attribute row, in the same order, so that an index from IndexOf is
// valid in settings.values. Read-only attributes get a slot too, which keeps the two arrays
// parallel although GetAttribute never reads those slots.
Settings DefaultSettings(const BoardRow& row) {
    Settings settings;
    settings.values.resize(kAttributeCount);
    for (std::size_t i = 0; i < kAttributeCount; ++i) settings.values[i] = kAttributes[i].initial;
    return settings;
}

double Setting(const Settings& settings, uint32_t attribute) { return settings.values[IndexOf(attribute)]; }

// An explicit image representation decides the size whatever the board is. With kTavoRepNone the
// board's own format counts: 4 bytes for colour, 2 for a 10-bit board, 1 for an 8-bit board.
uint32_t BytesPerPixel(const BoardRow& row, const Settings& settings) {
    switch (static_cast<int>(Setting(settings, kTavoAttrImageRep))) {
        case kTavoRepRGB32:
        case kTavoRepHSL32:
        case kTavoRepHSI32:
            return 4;
        case kTavoRepLum16:
        case kTavoRepHue16:
        case kTavoRepSat16:
        case kTavoRepInt16:
        case kTavoRepMono10:
            return 2;
        case kTavoRepNone:
            return row.colour ? 4 : row.bitsPerPixel > 8 ? 2 : 1;
        default:
            return 1;
    }
}

// Serves both handle kinds: session is null when an interface is asked. Settable attributes come
// from settings, read-only ones are worked out from the row, board or session. It writes eight
// bytes for a double attribute and four for the others, so the caller's variable must match. If an
// error is raised, nothing has been written.
void GetAttribute(const Board& board, uint32_t port, const Settings& settings, const Session* session,
                  uint32_t attribute, void* value) {
    RequirePointer(value);
    const std::size_t index = IndexOf(attribute);
    const AttributeInfo& info = kAttributes[index];
    const BoardRow& row = board.row;
    CheckSupported(row, info);
    if (!info.readOnly) {
        // The caller is not told which type is written; the table's isDouble flag decides.
        // Integers are stored as doubles and converted back here.
        if (info.isDouble) {
            *static_cast<double*>(value) = settings.values[index];
        } else {
            *static_cast<uint32_t*>(value) = static_cast<uint32_t>(static_cast<int64_t>(settings.values[index]));
        }
        return;
    }
    const bool field = Setting(settings, kTavoAttrFrameField) == double{kTavoFieldMode};
    // Keeps the low 32 bits, so -1 arrives as 0xFFFFFFFF and reads as -1 through a signed
    // variable. A 64-bit frame count wraps in the same way.
    const auto wide = [&](int64_t v) { *static_cast<uint32_t*>(value) = static_cast<uint32_t>(v); };
    switch (attribute) {
        case kTavoAttrBoardType:
            return wide(row.boardType);
        case kTavoAttrColorBoard:
            return wide(row.colour ? 1 : 0);
        case kTavoAttrOnboardMemory:
            return wide(row.onboardMemory != 0 ? 1 : 0);
        case kTavoAttrOnboardMemorySize:
            return wide(row.onboardMemory);
        case kTavoAttrExternalLines:
            return wide(row.externalLines);
        case kTavoAttrBusLines:
            return wide(row.busLines);
        case kTavoAttrBusLinesInUse:
            // An interface has no acquisition of its own, so the session attributes give neutral
            // answers for it: 0 for counts and flags, -1 where 0 would be a real buffer or frame
            // number.
            return wide(session != nullptr ? session->busLinesInUse : 0);
        case kTavoAttrBitsPerPixel:
            return wide(row.bitsPerPixel);
        case kTavoAttrWindowLeft:
            return wide(row.left);
        case kTavoAttrWindowTop:
            return wide(row.top);
        case kTavoAttrWindowWidth:
            return wide(row.width);
        case kTavoAttrWindowHeight:
            // A field holds half the lines, so a 576-line window reports 288 in field mode. The
            // scale settings are not applied here.
            return wide(field ? row.height / 2 : row.height);
        case kTavoAttrAcquiring:
            return wide(session != nullptr && session->acquiring ? 1 : 0);
        case kTavoAttrFrameCount:
            return wide(session != nullptr ? static_cast<int64_t>(session->frameCount) : 0);
        case kTavoAttrLastValidBuffer:
            return wide(session != nullptr ? session->lastValidBuffer : -1);
        case kTavoAttrLostFrames:
            return wide(session != nullptr ? static_cast<int64_t>(session->lostFrames) : 0);
        case kTavoAttrLastValidFrame:
            return wide(session != nullptr ? session->lastValidFrame : -1);
        case kTavoAttrClockFrequency:
            return wide(row.clockFrequency);
        case kTavoAttrSerialNumber:
            return wide(row.serialNumber);
        case kTavoAttrCalibrationTime:
            return wide(row.calibrationTime);
        case kTavoAttrRegionWidth:
            // Without a session there is no region, so the full unscaled window is reported.
            return wide(session != nullptr ? session->roiWidth : row.width);
        case kTavoAttrRegionHeight:
            return wide(session != nullptr ? session->roiHeight : row.height);
        case kTavoAttrIsolatedInputs:
            return wide(row.isolatedInputs);
        case kTavoAttrIsolatedOutputs:
            return wide(row.isolatedOutputs);
        case kTavoAttrPortCount:
            return wide(row.ports);
        case kTavoAttrPort:
            return wide(port);
        case kTavoAttrEncoderPosition:
            return wide(board.encoderPosition);
        case kTavoAttrPixelFormat:
            return wide(row.colour ? kTavoPixelFormatRGB32 : kTavoPixelFormatMono);
        case kTavoAttrLvdsConnector:
            // Derived from the analogue flag; the row has no separate field for the connector.
            return wide(row.analogue ? 0 : 1);
        case kTavoAttrSignalIo:
            return wide(row.externalLines + row.busLines != 0 ? 1 : 0);
        case kTavoAttrFieldCapable:
            return wide(row.fields ? 1 : 0);
        default:
            // Reached only if a read-only row of the attribute table has no case above.
            Raise(IMG_ERR_INTERNAL);
    }
}

// For an integer attribute value is the number itself; for a double attribute it is the address of
// the double, read during the call and not kept. All the checks come before the store, so a
// refused call changes neither the settings nor the session.
void SetAttribute(Board& board, Settings& settings, Session* session, uint32_t attribute, uintptr_t value) {
    const std::size_t index = IndexOf(attribute);
    const AttributeInfo& info = kAttributes[index];
    CheckSupported(board.row, info);
    // Tested after support, so a read-only attribute that the board lacks reports the unsupported
    // status and not IMG_ERR_READONLY.
    Require(!info.readOnly, IMG_ERR_READONLY);
    double number = 0;
    if (info.isDouble) {
        number = *reinterpret_cast<const double*>(RequirePointer(reinterpret_cast<const void*>(value)));
        Require(std::isfinite(number), IMG_ERR_BADVAL);
    } else {
        // Drops the upper half of a 64-bit argument and reads the rest as signed, so 0xFFFFFFFF is
        // taken as -1 and then fails a minimum of 0.
        number = static_cast<double>(static_cast<int32_t>(static_cast<uint32_t>(value)));
    }
    Require(number >= info.minimum && number <= info.maximum, IMG_ERR_BADVAL);
    CheckValue(board.row, attribute, number);
    if (session != nullptr) {
        // The picture's layout cannot change under a running acquisition.
        const bool layout = attribute == kTavoAttrFrameField || attribute == kTavoAttrHorizontalScale ||
                            attribute == kTavoAttrVerticalScale || attribute == kTavoAttrImageRep ||
                            attribute == kTavoAttrRowPixels;
        // Refused even if the value would stay the same. Other attributes may change while frames
        // are arriving, and an interface handle skips this test because it has no session.
        Require(!(layout && session->acquiring), IMG_ERR_AIOP);
    }
    // Stored before the region is adjusted, because the code below reads the scale and the mode
    // back from settings.
    settings.values[index] = number;
    // Setting the lookup table, even to its current value, discards the session's own tables.
    if (session != nullptr && attribute == kTavoAttrLookupTable) session->userLuts.clear();  // back to standard
    if (session != nullptr && (attribute == kTavoAttrFrameField || attribute == kTavoAttrHorizontalScale ||
                               attribute == kTavoAttrVerticalScale)) {
        // The region is kept inside the new scaled window.
        const auto scale = [&](uint32_t id) {
            const double s = Setting(settings, id);
            // Both 0 and 1 mean full size; mapping 0 to 1 also avoids a division by zero below.
            return s <= 1 ? 1u : static_cast<uint32_t>(s);
        };
        const bool field = Setting(settings, kTavoAttrFrameField) == double{kTavoFieldMode};
        const uint32_t width = board.row.width / scale(kTavoAttrHorizontalScale);
        // Field mode halves the height before the scale divides it: 480 lines with a vertical
        // scale of 4 become 240 and then 60.
        const uint32_t height = (field ? board.row.height / 2 : board.row.height) / scale(kTavoAttrVerticalScale);
        // The origin is limited first because the size limit depends on it. With an 800-pixel
        // window scaled by 4, width is 200; a region at 300 that is 400 wide moves to 199 and
        // shrinks to 1. Going back to full size does not restore the old region.
        session->roiLeft = std::min(session->roiLeft, width - 1);
        session->roiTop = std::min(session->roiTop, height - 1);
        session->roiWidth = std::min(session->roiWidth, width - session->roiLeft);
        session->roiHeight = std::min(session->roiHeight, height - session->roiTop);
    }
}

}  // namespace tv

using tv::Guard;

extern "C" {

// Boards are numbered from 0 in table order, so a caller can count upward until IMG_ERR_NOIF marks
// the end. The buffer must hold 256 bytes.
int32_t TV_CALL imgInterfaceQueryNames(uint32_t index, char* name) {
    return tv::Export(__func__, [&] {
        tv::RequirePointer(name);
        const Guard guard(tv::Lock());
        tv::EnsureBoardTable();
        tv::Require(index < tv::Boards().size(), IMG_ERR_NOIF);
        tv::CopyText(tv::Boards()[index]->row.name, name, tv::kNameSize);
        return 0;
    });
}

// Accepts "board" or "board::port": "img3" opens port 0 and "img3::1" the second port of the
// dual-port board. Each call makes a separate Interface with its own default settings, so two
// handles on one board do not share attributes. The output id is written last, after everything
// else has succeeded.
int32_t TV_CALL imgInterfaceOpen(const char* name, TavoInterfaceId* interfaceId) {
    return tv::Export(__func__, [&] {
        tv::RequirePointer(interfaceId);
        tv::Require(name != nullptr && name[0] != '\0', IMG_ERR_NOIF);
        std::string boardName = name;
        uint32_t port = 0;
        const std::size_t separator = boardName.find("::");
        if (separator != std::string::npos) {
            const std::string portText = boardName.substr(separator + 2);
            char* end = nullptr;
            const unsigned long value = std::strtoul(portText.c_str(), &end, 10);
            // An empty suffix, as in "img3::", needs its own test: strtoul would give 0 and stop
            // at the terminator, which looks like a valid port 0. The second test refuses trailing
            // text such as "1x".
            tv::Require(!portText.empty() && *end == '\0', IMG_ERR_NOIF);
            port = static_cast<uint32_t>(value);
            boardName.resize(separator);
        }
        // Held from the lookup until the handle is added. hvtavouSimLoadSettings counts handles
        // under the same lock, so it cannot replace the table between these two steps.
        const Guard guard(tv::Lock());
        auto opened = std::make_shared<tv::Interface>();
        opened->board = tv::FindBoard(boardName.c_str());
        // Ports count from 0, so a board with two ports accepts 0 and 1.
        tv::Require(port < opened->board->row.ports, IMG_ERR_NOIF);
        opened->port = port;
        opened->settings = tv::DefaultSettings(opened->board->row);
        *interfaceId = tv::AddHandle(opened);
        return 0;
    });
}

// Puts the attributes of this one interface back to their initial values. The handle stays valid,
// and state kept on the board, such as its timing or serial number, is not reset.
int32_t TV_CALL imgInterfaceReset(TavoInterfaceId interfaceId) {
    return tv::Export(__func__, [&] {
        const Guard guard(tv::Lock());
        auto opened = tv::Find<tv::Interface>(interfaceId, tv::Kind::Interface);
        opened->settings = tv::DefaultSettings(opened->board->row);
        return 0;
    });
}

// Takes an interface or a session id. The kind decides which static_cast is valid, so it must be
// tested before the object is used; an object of some other kind gives IMG_ERR_BADID, just like an
// unknown id.
int32_t TV_CALL imgGetAttribute(uint32_t id, uint32_t attribute, void* value) {
    return tv::Export(__func__, [&] {
        const Guard guard(tv::Lock());
        const std::shared_ptr<tv::Object> object = tv::FindHandle(id);
        tv::Require(object != nullptr, IMG_ERR_BADID);
        if (object->kind == tv::Kind::Interface) {
            const auto& opened = static_cast<const tv::Interface&>(*object);
            tv::GetAttribute(*opened.board, opened.port, opened.settings, nullptr, attribute, value);
        } else {
            tv::Require(object->kind == tv::Kind::Session, IMG_ERR_BADID);
            const auto& session = static_cast<const tv::Session&>(*object);
            tv::GetAttribute(*session.board, session.port, session.settings, &session, attribute, value);
        }
        return 0;
    });
}

// The object's kind selects whose settings change. An interface passes a null session, which skips
// the acquisition test and the region adjustment in SetAttribute.
int32_t TV_CALL imgSetAttribute(uint32_t id, uint32_t attribute, uintptr_t value) {
    return tv::Export(__func__, [&] {
        const Guard guard(tv::Lock());
        const std::shared_ptr<tv::Object> object = tv::FindHandle(id);
        tv::Require(object != nullptr, IMG_ERR_BADID);
        if (object->kind == tv::Kind::Interface) {
            auto& opened = static_cast<tv::Interface&>(*object);
            tv::SetAttribute(*opened.board, opened.settings, nullptr, attribute, value);
        } else {
            tv::Require(object->kind == tv::Kind::Session, IMG_ERR_BADID);
            auto& session = static_cast<tv::Session&>(*object);
            tv::SetAttribute(*session.board, session.settings, &session, attribute, value);
        }
        // Wakes threads waiting on the shared condition so that they look at the state again. They
        // go on once this call releases the lock. A refused change raises earlier and wakes
        // nobody.
        tv::Changed().notify_all();
        return 0;
    });
}

int32_t TV_CALL imgGetBoardPCIID(uint32_t serialNumber, uint32_t* pciId) {
    return tv::Export(__func__, [&] {
        tv::RequirePointer(pciId);
        const Guard guard(tv::Lock());
        *pciId = tv::BoardBySerial(serialNumber)->row.pciId;
        return 0;
    });
}

int32_t TV_CALL imgGetBoardRevision(uint32_t serialNumber, uint32_t* revision) {
    return tv::Export(__func__, [&] {
        tv::RequirePointer(revision);
        const Guard guard(tv::Lock());
        *revision = tv::BoardBySerial(serialNumber)->row.revision;
        return 0;
    });
}

// Returns the row's model text, not the short name that imgInterfaceOpen takes. The serial number
// is looked up first, so an unknown one gives IMG_ERR_NOIF before the old model is considered.
int32_t TV_CALL hvtavouGetBoardName(uint32_t serialNumber, char* name) {
    return tv::Export(__func__, [&] {
        tv::RequirePointer(name);
        const Guard guard(tv::Lock());
        const auto board = tv::BoardBySerial(serialNumber);
        tv::Require(!board->row.device5101, IMG_ERR_NCAP);  // the old model does not know its name
        tv::CopyText(board->row.model, name, tv::kBoardNameSize);
        return 0;
    });
}

// "Model" is put together from the board's model, for example "Tavo M8 Monochrome camera", while
// "Shutter" is the text stored in the session. The size includes the terminator, and a buffer that
// is too small gives an error instead of a shortened string.
int32_t TV_CALL imgGetCameraAttributeString(TavoSessionId sessionId, const char* name, char* value, uint32_t size) {
    return tv::Export(__func__, [&] {
        tv::RequirePointer(name);
        tv::RequirePointer(value);
        const Guard guard(tv::Lock());
        const auto session = tv::Find<tv::Session>(sessionId, tv::Kind::Session);
        if (std::strcmp(name, "Model") == 0) {
            tv::CopyText(session->board->row.model + " camera", value, size);
        } else {
            tv::Require(std::strcmp(name, "Shutter") == 0, IMG_ERR_BADCAMATTR);
            tv::CopyText(session->shutter, value, size);
        }
        return 0;
    });
}

// Only "Shutter" can be set; "Model" can be read but is refused here like an unknown name. The
// value must match one of the three texts exactly, so a rejected call leaves the old shutter in
// place.
int32_t TV_CALL imgSetCameraAttributeString(TavoSessionId sessionId, const char* name, const char* value) {
    return tv::Export(__func__, [&] {
        tv::RequirePointer(name);
        tv::RequirePointer(value);
        const Guard guard(tv::Lock());
        const auto session = tv::Find<tv::Session>(sessionId, tv::Kind::Session);
        tv::Require(std::strcmp(name, "Shutter") == 0, IMG_ERR_BADCAMATTR);
        const bool known =
            std::strcmp(value, "Off") == 0 || std::strcmp(value, "1/250") == 0 || std::strcmp(value, "1/1000") == 0;
        tv::Require(known, IMG_ERR_BADCAMVAL);
        session->shutter = value;
        return 0;
    });
}

int32_t TV_CALL hvtavouSimLoadSettings(const char* fileName) {
    return tv::Export(__func__, [&] {
        const Guard guard(tv::Lock());
        // Open objects hold pointers to the present boards. Replacing the table under them would
        // leave them on boards that lookups by name no longer find, so all handles must be closed
        // first.
        tv::Require(tv::CountHandles() == 0, IMG_ERR_INUSE);
        // Null or an empty name loads the built-in boards directly, without looking at the
        // environment variable or the file beside the module.
        tv::LoadBoardTable(fileName);
        return 0;
    });
}

// Changes the live row, so handles already open on the board report the new number as well. It
// lasts until the table is loaded again. Giving two boards the same number is accepted; lookups by
// serial then find the earlier one.
int32_t TV_CALL hvtavouSimSetSerialNumber(const char* board, uint32_t serialNumber) {
    return tv::Export(__func__, [&] {
        const Guard guard(tv::Lock());
        tv::FindBoard(board)->row.serialNumber = serialNumber;
        return 0;
    });
}

int32_t TV_CALL hvtavouSimSetTiming(const char* board, uint32_t timing, uint32_t framesPerSecond) {
    return tv::Export(__func__, [&] {
        tv::Require(timing <= kTavoTimingStalled && framesPerSecond <= 10000, IMG_ERR_BADVAL);
        const Guard guard(tv::Lock());
        const auto found = tv::FindBoard(board);
        found->timing = timing;
        found->stepCredit = 0;  // frames in flight finish on their own
        // A rate of 0 means "keep the current one", so the timing mode can be changed alone.
        if (framesPerSecond != 0) found->framesPerSecond = framesPerSecond;
        // Also ends a wait in hvtavouSimStepFrames, whose condition is met once the board has left
        // stepped timing.
        tv::Changed().notify_all();
        return 0;
    });
}

// Adds credit for count frames and waits for them to be taken. Credit adds up over calls, so the
// wait covers frames still outstanding from earlier calls too. A timeout takes no credit back: the
// frames stay due and a later call can wait for them.
int32_t TV_CALL hvtavouSimStepFrames(const char* board, uint32_t count, uint32_t waitMilliseconds) {
    return tv::Export(__func__, [&] {
        Guard guard(tv::Lock());
        const auto found = tv::FindBoard(board);
        tv::Require(found->timing == kTavoTimingStepped, IMG_ERR_BADSTATE);
        found->stepCredit += count;
        tv::Changed().notify_all();
        const auto taken = [&] {
            // Credit at 0 is not enough, because a frame may have used its credit and still be in
            // flight; both counters must be 0. Leaving stepped timing ends the wait as well, since
            // the remaining credit was cleared by that change.
            return (found->stepCredit == 0 && found->stepsInFlight == 0) || found->timing != kTavoTimingStepped;
        };
        // Gives up the lock while it waits, which is why guard is not const here; holding it would
        // keep out the threads that change these counters. The copied shared_ptr keeps the board
        // alive meanwhile.
        tv::Changed().wait_for(guard, std::chrono::milliseconds(waitMilliseconds), taken);
        // With a wait of 0 the caller asked just to add the credit, so unfinished frames are not
        // worth a warning. Otherwise IMG_WRN_PENDING says that the time ran out first.
        return taken() || waitMilliseconds == 0 ? 0 : IMG_WRN_PENDING;
    });
}

// The speed is signed and neither value is range-checked. Waiting threads are not woken by the
// change.
int32_t TV_CALL hvtavouSimSetBelt(const char* board, int32_t pixelsPerFrame, uint32_t nextFrame) {
    return tv::Export(__func__, [&] {
        const Guard guard(tv::Lock());
        const auto found = tv::FindBoard(board);
        found->beltSpeed = pixelsPerFrame;
        found->nextFrame = nextFrame;
        return 0;
    });
}

int32_t TV_CALL hvtavouSimRenderScene(const char* board, uint32_t frame, uint8_t* pixels, uint32_t size) {
    return tv::Export(__func__, [&] {
        tv::RequirePointer(pixels);
        tv::BoardRow row;
        int32_t speed = 0;
        {
            const Guard guard(tv::Lock());
            const auto found = tv::FindBoard(board);
            row = found->row;
            speed = found->beltSpeed;
        }
        // The output has 4 bytes per pixel whatever the board's own depth: an 800 by 600 board
        // needs 1920000 bytes. The product is formed in 64 bits so that it cannot wrap before the
        // comparison.
        tv::Require(uint64_t{size} >= uint64_t{row.width} * row.height * 4, IMG_ERR_BUFSMALL);
        std::vector<uint8_t> bgr(std::size_t{row.width} * row.height * 3);
        tv::RenderScene(row, speed, frame, bgr.data(), std::size_t{row.width} * 3);
        // Widens packed 3-byte pixels to 4 bytes with the last one 0. Neither buffer has padding
        // between lines, so one index covers the picture: pixel 2 moves from bytes 6 to 8 to bytes
        // 8 to 10, and byte 11 is cleared.
        for (std::size_t i = 0; i < std::size_t{row.width} * row.height; ++i) {
            pixels[4 * i] = bgr[3 * i];
            pixels[4 * i + 1] = bgr[3 * i + 1];
            pixels[4 * i + 2] = bgr[3 * i + 2];
            pixels[4 * i + 3] = 0;
        }
        return 0;
    });
}

}  // extern "C"
