// The vision control's error exit, its error methods and its properties.
#include "tests/vision/core/vision_fixture.h"

using namespace test;
using namespace vision_test;

namespace {
// The low word is 30000 in decimal. The cases below expect it for 0, -30003 and -30227, whose own
// numbers do not reach the client through RaiseError.
constexpr SCODE kUnexpected = static_cast<SCODE>(0x800A7530);
constexpr long kRGB32 = 4;

class VisionControl : public VisionTest {};
}  // namespace

// Runs one table of numbers through RaiseError, then asks GetErrorText about the same numbers,
// because the two differ: -30003 and -30227 raise the general error but still have texts of their
// own.
TEST_F(VisionControl, RaiseErrorAndGetErrorTextFollowTheNumberSpaces) {
    struct Case {
        long number;
        // A Variant, so that a case can leave the source out, give text or give a number; 12 comes
        // back as the text "12" before the blank line.
        Variant source;
        SCODE scode;  // 0: RaiseError returns normally
        const char* prefix;
        DWORD helpContext;
    };
    // A number that is passed on keeps its magnitude in the low word of the scode: -31004 becomes
    // 31004, which is 0x791C, hence 0x800A791C.
    const Case cases[] = {
        {0, Variant::Missing(), kUnexpected, "\n\nAn unexpected error has occurred.", 500},
        {-31004, Variant::Missing(), static_cast<SCODE>(0x800A791C), "\n\n", 501},
        {-31004, Variant("Reading"), static_cast<SCODE>(0x800A791C), "Reading\n\n", 501},
        {-31004, Variant(12), static_cast<SCODE>(0x800A791C), "12\n\n", 501},
        {-30003, Variant::Missing(), kUnexpected, "\n\nAn unexpected error has occurred.", 500},
        {-30227, Variant::Missing(), kUnexpected, "\n\nAn unexpected error has occurred.", 500},
        {30801, Variant::Missing(), 0, "", 0},  // a driver warning raises nothing
    };
    for (const Case& c : cases) {
        const CallResult result = Try(vision.Get(), "RaiseError", {c.number, c.source});
        // With S_OK there is no exception whose fields could be compared, so the case ends here.
        if (c.scode == 0) {
            EXPECT_EQ(result.hr, S_OK) << c.number;
            continue;
        }
        ASSERT_EQ(result.hr, DISP_E_EXCEPTION) << c.number;
        EXPECT_EQ(result.scode, c.scode) << c.number;
        // Searching backwards from position 0 can match only at the start, so a result of 0 means
        // that the description begins with the prefix.
        EXPECT_EQ(result.description.rfind(c.prefix, 0), 0u) << c.number << ": " << result.description;
        EXPECT_EQ(result.helpContext, c.helpContext) << c.number;
    }
    // Here the source argument is absent from the call, not passed as Missing; the description is
    // kept to compare with GetErrorText below.
    const CallResult badImage = Try(vision.Get(), "RaiseError", {-31004});
    EXPECT_GT(badImage.description.size(), 2u);  // the library's own text follows the blank line

    EXPECT_EQ(Call(vision.Get(), "GetErrorText", {-30003}).Text(),
              "\n\nYou have passed an invalid type into a parameter of a VARIANT type.");
    EXPECT_EQ(Call(vision.Get(), "GetErrorText", {-30227}).Text(), "\n\nNewer version of RO Voreza required.");
    EXPECT_EQ(Call(vision.Get(), "GetErrorText", {-30100}).Text(), "\n\nNo error text exists for this error number.");
    EXPECT_EQ(Call(vision.Get(), "GetErrorText", {-31004}).Text(), badImage.description);
    // Zero and the driver warning give an empty text, without even the two line feeds that begin
    // the others.
    EXPECT_EQ(Call(vision.Get(), "GetErrorText", {0}).Text(), "");
    EXPECT_EQ(Call(vision.Get(), "GetErrorText", {30801}).Text(), "");
}

TEST_F(VisionControl, ALibraryFailureRaisesOrReturnsAsExceptionOnErrorSays) {
    // The first half of the test relies on this default; nothing has set the property yet.
    EXPECT_TRUE(Get(vision.Get(), "ExceptionOnError").Bool());
    ComPtr<IDispatch> colour = MakeImage(kRGB32, 2, 1, {1, 2});
    ComPtr<IDispatch> result = NewImage();
    // Threshold takes no colour image: the library refuses with "image type not supported" (offset 10).
    const CallResult raised = Try(vision.Get(), "Threshold", {Variant(colour.Get()), Variant(result.Get())});
    ASSERT_EQ(raised.hr, DISP_E_EXCEPTION);
    // The sum is 0x800A7922, the same mapping as in RaiseError: the magnitude of -31010 added to
    // 0x800A0000.
    EXPECT_EQ(raised.scode, static_cast<SCODE>(0x800A0000 + 31010));
    EXPECT_EQ(raised.helpContext, 501u);
    EXPECT_EQ(raised.description.rfind("\n\n", 0), 0u);
    EXPECT_EQ(raised.description, Call(vision.Get(), "GetErrorText", {-31010}).Text());

    Put(vision.Get(), "ExceptionOnError", false);
    // With exceptions off the same failure arrives as the method's return value, with its negative
    // sign.
    EXPECT_EQ(Call(vision.Get(), "Threshold", {Variant(colour.Get()), Variant(result.Get())}).Long(), -31010);
    // The error was taken once: the next call succeeds.
    ComPtr<IDispatch> grey = MakeImage(0, 2, 1, {10, 200});
    EXPECT_EQ(Call(vision.Get(), "Threshold", {Variant(grey.Get()), Variant(result.Get())}).Long(), 0);
}

TEST_F(VisionControl, BadImageArgumentsRaiseInvalidImageObject) {
    ComPtr<IDispatch> image = MakeImage(0, 1, 1, {5});
    // A live object that is no image, so the refusal must rest on more than a null check.
    ComPtr<IDispatch> notAnImage = Create("RkTavoControlsLib.RkTavoVision.1");
    // Each kind of bad argument stands once in each position, always beside a good image, so that
    // both parameters are checked.
    const Variant cases[][2] = {
        {Variant(static_cast<IDispatch*>(nullptr)), Variant(image.Get())},
        {Variant(image.Get()), Variant(static_cast<IDispatch*>(nullptr))},
        {Variant(image.Get()), Variant(notAnImage.Get())},
        {Variant(notAnImage.Get()), Variant(image.Get())},
    };
    for (const auto& arguments : cases) {
        const CallResult result = Try(vision.Get(), "Threshold", {arguments[0], arguments[1]});
        ASSERT_EQ(result.hr, DISP_E_EXCEPTION);
        EXPECT_EQ(result.scode, static_cast<SCODE>(0x800A0005));
        EXPECT_EQ(result.description, "Invalid Image object.");
        EXPECT_EQ(result.helpContext, 210u);
    }
}

TEST_F(VisionControl, CoreUtilizationKeepsTheLibrarysNumber) {
    // Kept for the last line of the test, since the setting outlives this control and would carry
    // over to later ones in the process.
    const long initial = Get(vision.Get(), "CoreUtilization").Long();
    EXPECT_GE(initial, 1);
    Put(vision.Get(), "CoreUtilization", 1);
    EXPECT_EQ(Get(vision.Get(), "CoreUtilization").Long(), 1);
    // A count the library refuses raises with exceptions on and is replaced silently with them off;
    // either way no error is left for the next call.
    const CallResult refused = TryPut(vision.Get(), "CoreUtilization", 0);
    EXPECT_EQ(refused.hr, DISP_E_EXCEPTION);
    EXPECT_EQ(Get(vision.Get(), "CoreUtilization").Long(), 1);
    Put(vision.Get(), "ExceptionOnError", false);
    Put(vision.Get(), "CoreUtilization", -5);
    EXPECT_EQ(Get(vision.Get(), "CoreUtilization").Long(), 1);
    ComPtr<IDispatch> grey = MakeImage(0, 1, 1, {10});
    // The status 0 shows that neither refused count is reported by the next method; one image
    // serves as both source and result.
    EXPECT_EQ(Call(vision.Get(), "Threshold", {Variant(grey.Get()), Variant(grey.Get())}).Long(), 0);
    // The setting is the library's: a control made later reads it.
    ComPtr<IDispatch> second = Create("RkTavoControlsLib.RkTavoVision.1");
    EXPECT_EQ(Get(second.Get(), "CoreUtilization").Long(), 1);
    // A failed EXPECT does not leave the test, so the restore still runs after one.
    Put(vision.Get(), "CoreUtilization", initial);
}

// A plain TEST, because the resources are read straight from the loaded module and no control is
// needed.
TEST(VisionResources, TheModuleCarriesTheDriversErrorTexts) {
    const HMODULE module = ProductModule();
    ASSERT_NE(module, nullptr);
    for (const char* name : {"IMG_ERR_NCAP", "IMG_ERR_AIOP", "IMG_ERR_TIMEOUT"}) {
        const HRSRC found = FindResourceA(module, name, "TEXT");
        ASSERT_NE(found, nullptr) << name;
        // The pointer leads into the module's own memory, so there is nothing to free, and it
        // holds while the module stays loaded.
        const char* text = static_cast<const char*>(LockResource(LoadResource(module, found)));
        ASSERT_NE(text, nullptr) << name;
        const std::string expected = std::string("<") + name + "> ";
        // The length is bounded by the resource's size, so a text without a terminator is not read
        // past its end. For the first name the text must begin with "<IMG_ERR_NCAP> ".
        EXPECT_EQ(std::string(text, strnlen(text, SizeofResource(module, found))).rfind(expected, 0), 0u) << name;
        // The terminator has to be part of the resource itself, so that the text can be used as a
        // C string.
        EXPECT_EQ(text[SizeofResource(module, found) - 1], '\0') << name;
    }
}
