// Images, pixels, files and processing along the paths a program takes in several steps: a failure in
// either error mode and the call after it, every format with every type it holds, vision information
// through files, copies and flattening, pixels and lines at the image's edges, and options swept over
// pictures whose answer is known.
#include <algorithm>
#include <array>
#include <cmath>
#include <atomic>
#include <functional>
#include <thread>

#include "tests/support/container.h"
#include "tests/support/property_bag.h"
#include "tests/vision/core/files/files_folder.h"
#include "tests/vision/core/vision_fixture.h"

using namespace test;
using namespace vision_test;

namespace {

// Runs whole sequences of calls against the vision control and compares each result with numbers
// worked out in the test. Pictures come from one sample maker or from a small numbered grid, go in
// through ArrayToImage and are read back flattened into one list of doubles. Calls on the control
// go through a helper that expects no raised error and returns the status number, so the error
// mode, which is a state of the control, has to be off wherever a negative status is expected.
// Failures are tried in both modes, and a small probe image then shows that no error is still
// waiting. Files are written to the fixture's folder and often overwritten from case to case.
enum Type : short { kU8 = 0, kI16 = 1, kSGL = 2, kComplex = 3, kRGB32 = 4, kHSL32 = 5, kRGBU64 = 6, kU16 = 7 };
// The number is -31080. ScodeOf turns it into 0x800A7968, the code expected when the same failure
// is raised instead of returned.
constexpr long kTypeNotHandled = -(31000 + 0x50);          // library code 0xBFF60450
constexpr long kTooFewReferencePoints = -(31000 + 0x34A);  // library code 0xBFF6074A
constexpr long kInvalidVariantType = -30003;
// The marker is positive while the failure numbers in the tables are negative, so it cannot be
// mistaken for one of them.
constexpr long kAnyNegative = 1;  // a failure whose number the library chooses
// Width and height differ, so an exchange of the two changes the shape or the order of the pixels
// and is noticed. Several tables below write their edge cases in terms of these two.
constexpr long kWidth = 5, kHeight = 3;

// The sign is dropped and the number goes into the low 16 bits: -30003 becomes 0x7533 and the
// result 0x800A7533. The argument must be negative and no larger than 0xFFFF in size, or its
// higher bits would disturb the 0x800A part.
SCODE ScodeOf(long own) { return static_cast<SCODE>(0x800A0000u | static_cast<unsigned long>(-own)); }

// Every number of an array result in memory order, arrays of VARIANTs followed into their arrays.
std::vector<double> Flat(const Variant& value) {
    // A value that is no array records a failure and gives an empty list, so the caller's
    // comparison still runs and the test is not stopped here.
    if (!(value.Type() & VT_ARRAY)) {
        ADD_FAILURE() << "not an array: " << value.Type();
        return {};
    }
    SAFEARRAY* sa = value.Get()->parray;
    // An empty array ends here, before its data is touched. Tests that clip a line away completely
    // rely on this to compare with an empty list.
    if (ElementCount(sa) == 0) return {};
    if ((value.Type() & VT_TYPEMASK) != VT_VARIANT) return Elements(value);
    std::vector<double> values;
    VARIANT* data = nullptr;
    SafeArrayAccessData(sa, reinterpret_cast<void**>(&data));
    const long count = ElementCount(sa);
    for (long i = 0; i < count; ++i) {
        // The function calls itself for each element, so the depth of nesting does not matter.
        // Complex pictures give all real parts and then all imaginary parts; 64-bit colour
        // pictures give four numbers for each pixel in turn.
        const std::vector<double> inner = Flat(Variant(data[i]));
        values.insert(values.end(), inner.begin(), inner.end());
    }
    SafeArrayUnaccessData(sa);
    return values;
}

// A picture of kWidth x kHeight of one type: the array ArrayToImage takes and the numbers ImageToArray
// gives back for it. Each type reaches the ends of its range.
struct Sample {
    Type type;
    Variant array;
    // One number for each pixel in the plain types, two for complex and four for 64-bit colour:
    // 15, 30 or 60 numbers for a picture of 5 x 3. Tests divide by the pixel count to get back the
    // numbers per pixel.
    std::vector<double> flat;
};

// Pixels are counted row by row, i = y * kWidth + x, and every branch fills the array and the flat
// list from the same values. A change to one pixel must therefore be made in both, as the 64-bit
// colour branch does for its first pixel.
Sample MakeSample(Type type) {
    const long n = kWidth * kHeight;
    Sample s{type, {}, {}};
    std::vector<double> values;
    switch (type) {
        case kU8:
            // The steps wrap within a byte: pixel 7 is 7 * 37 + 11 = 270, stored as 14. The first
            // and last values are then overwritten, so that 0 and 255 are in the picture.
            for (long i = 0; i < n; ++i) values.push_back((i * 37 + 11) % 256);
            values[0] = 0, values[n - 1] = 255;
            s.array = Array2D(VT_UI1, kWidth, kHeight, values);
            break;
        case kI16:
            // With 15 pixels the product stays below 65536, so the values climb without wrapping
            // from -32768 up to 2735 at pixel 13. Only the overwritten last pixel reaches 32767.
            for (long i = 0; i < n; ++i) values.push_back((i * 2731) % 65536 - 32768);
            values[0] = -32768, values[n - 1] = 32767;
            s.array = Array2D(VT_I2, kWidth, kHeight, values);
            break;
        case kU16:
            // The values go up to 56804 at pixel 13 and are overwritten with 65535 at pixel 14.
            // They pass 32767, so a reader that took the pixels as signed would give other
            // numbers; the array is VT_I4 because VT_I2 could not hold them.
            for (long i = 0; i < n; ++i) values.push_back((i * 4369 + 7) % 65536);
            values[0] = 0, values[n - 1] = 65535;
            s.array = Array2D(VT_I4, kWidth, kHeight, values);
            break;
        case kSGL:
            // Multiples of 1.25 less 7.5 are exact in single precision, and so is 1e6 at the end.
            // That is why the tests can compare these pixels for equality and need no tolerance.
            for (long i = 0; i < n; ++i) values.push_back(i * 1.25 - 7.5);
            values[n - 1] = 1e6;
            s.array = Array2D(VT_R4, kWidth, kHeight, values);
            break;
        case kRGB32:
        case kHSL32:
            for (long i = 0; i < n; ++i) {
                // Red lies in the lowest byte, green above it and blue above that. Pixel 1 has r =
                // 17, g = 242 and b = 30, which gives 0x1EF211. For HSL the fourth byte holds 0, 1
                // or 2 in turn; for RGB it stays 0.
                const long r = (i * 17) % 256, g = 255 - (i * 13) % 256, b = (i * 29 + 1) % 256;
                values.push_back(r | g << 8 | b << 16 | (type == kHSL32 ? (i % 3) << 24 : 0));
            }
            s.array = Array2D(VT_I4, kWidth, kHeight, values);
            break;
        case kComplex: {
            std::vector<double> real, imaginary;
            // Steps of 0.5 and 0.25 are exact in single precision. The two planes differ from each
            // other, so planes that were exchanged or doubled would be found.
            for (long i = 0; i < n; ++i) real.push_back(i * 0.5 - 3), imaginary.push_back(-i * 0.25);
            s.array = ComplexPlanes(Array2D(VT_R4, kWidth, kHeight, real), Array2D(VT_R4, kWidth, kHeight, imaginary));
            values = real;
            values.insert(values.end(), imaginary.begin(), imaginary.end());
            break;
        }
        case kRGBU64: {
            std::vector<Variant> pixels;
            for (long i = 0; i < n; ++i) {
                // Pixel 1 is {4099, 65278, 31, 0}. The values go well past one byte, so a path
                // that went through 8-bit colour would lose digits. The fourth value is 0 in the
                // whole sample.
                const std::vector<double> rgba{double((i * 4099) % 65536), double(65535 - (i * 257) % 65536),
                                               double((i * 31) % 65536), 0};
                pixels.push_back(Array1D(VT_I4, rgba));
                values.insert(values.end(), rgba.begin(), rgba.end());
            }
            pixels[0] = Array1D(VT_I4, {65535, 0, 65535, 0});
            // The flat list has to follow the replaced first pixel. Its fourth number is already 0
            // and needs no change.
            values[0] = 65535, values[1] = 0, values[2] = 65535;
            s.array = VariantArray(pixels, kWidth, kHeight);
            break;
        }
    }
    s.flat = values;
    return s;
}

// Fixture for all the tests below. Its helpers build shapes and pictures, run a method and return
// its status, and try a failure in both error modes. The error mode belongs to the control, so a
// helper that changes it also decides what the code after it sees.
class OutsidePaths : public VisionTest {
  protected:
    TestFolder folder;

    ComPtr<IDispatch> Point(double x, double y) { return AsObject(Call(vision.Get(), "MakePoint", {x, y})); }
    ComPtr<IDispatch> Rect(double left, double top, double width, double height) {
        return AsObject(Call(vision.Get(), "MakeRectangle", {left, top, width, height}));
    }
    // The image gets its type before the array goes in, because ArrayToImage converts the numbers
    // to the type the image has and does not take the type from the array.
    ComPtr<IDispatch> ImageOf(const Sample& s) {
        ComPtr<IDispatch> image = NewImage(s.type);
        Call(image.Get(), "ArrayToImage", {s.array});
        return image;
    }
    // A U8 image of kWidth x kHeight whose pixel (x, y) is 10 y + x + 1.
    ComPtr<IDispatch> Grid(long width = kWidth, long height = kHeight) {
        // On the usual 5 x 3 grid pixel (4, 2) is 25 and every value names one place. From a width
        // of 11 on values repeat, since (10, 0) and (0, 1) are both 11. No value is 0, so a
        // cleared pixel stands out.
        std::vector<double> values;
        for (long y = 0; y < height; ++y)
            for (long x = 0; x < width; ++x) values.push_back(10 * y + x + 1);
        return MakeImage(kU8, width, height, values);
    }
    std::vector<double> Pixels(IDispatch* image) { return Flat(Call(image, "ImageToArray")); }
    // Made for calls that return their status. If the control raises instead, the EXPECT fails, so
    // a test that wants a negative number back must turn exceptions off first. With exceptions on
    // it still serves for calls that succeed.
    long Status(const char* method, std::vector<Variant> arguments) {
        const CallResult r = Try(vision.Get(), method, std::move(arguments));
        EXPECT_EQ(r.hr, S_OK) << method << ": " << r.description;
        return r.value.Long();
    }
    // The setting stays on the control until it is put again, also across the helpers. Tests that
    // loop over both modes leave it on after their last pass.
    void ExceptionsOn(bool on) { Put(vision.Get(), "ExceptionOnError", on); }

    // The call fails with `own` (kAnyNegative: some negative number): returned with exceptions off,
    // raised with them on, in the same words that GetErrorText and RaiseError give for that number;
    // afterwards no error is left behind for the next user of an image. `arguments` is asked anew for
    // each call, so that outputs start fresh.
    void ExpectFailure(const char* method, const std::function<std::vector<Variant>()>& arguments, long own) {
        SCOPED_TRACE(method);
        ExceptionsOn(false);
        const CallResult returned = Try(vision.Get(), method, arguments());
        // An ASSERT in a helper leaves only the helper. The loop over the cases goes on with the
        // next one, which again starts by turning exceptions off.
        ASSERT_EQ(returned.hr, S_OK) << returned.description;
        const long number = returned.value.Long();
        if (own == kAnyNegative)
            EXPECT_LT(number, 0);
        else
            EXPECT_EQ(number, own);
        ExpectNothingPending();
        ExceptionsOn(true);
        const CallResult raised = Try(vision.Get(), method, arguments());
        EXPECT_EQ(raised.hr, DISP_E_EXCEPTION);
        // The expected code is made from the number that the first call returned. The two modes
        // are thereby compared with each other even where the table gives no exact number.
        EXPECT_EQ(raised.scode, ScodeOf(number));
        EXPECT_EQ(raised.helpContext, 501u);
        EXPECT_EQ(raised.description.rfind("\n\n", 0), 0u) << raised.description;
        EXPECT_GT(raised.description.size(), 2u);
        // GetErrorText is called while exceptions are on, and its text must match the raised one
        // completely, including the two line feeds in front.
        EXPECT_EQ(Call(vision.Get(), "GetErrorText", {number}).Text(), raised.description);
        ExpectNothingPending();
        // Exceptions go off again so that the cases, and the Status calls after the table, start
        // in the returning mode.
        ExceptionsOn(false);
    }
    // A fresh image can be read and processed: no library error waits for it.
    void ExpectNothingPending() {
        // The 2 x 2 grid holds 1, 2, 11 and 12. Only 2 lies between 2 and 3, and it becomes 1
        // while the others become 0, so the result is {0, 1, 0, 0}. An error left over from an
        // earlier call would show in one of these three checks.
        ComPtr<IDispatch> probe = Grid(2, 2);
        EXPECT_EQ(Try(probe.Get(), "Width").hr, S_OK);
        EXPECT_EQ(Status("Threshold", {Variant(probe.Get()), Variant(probe.Get()), 2.0, 3.0}), 0);
        EXPECT_EQ(Pixels(probe.Get()), (std::vector<double>{0, 1, 0, 0}));
    }
    std::string Path(const std::string& name) { return folder / name; }
    // The whole file is read to get its length, which is fine for the small pictures written here.
    static long FileSize(const std::string& path) { return static_cast<long>(TestFolder::Bytes(path).size()); }
};

}  // namespace

TEST_F(OutsidePaths, EveryFailureIsReturnedOrRaisedAlikeAndLeavesNothingBehind) {
    const Sample u8 = MakeSample(kU8), i16 = MakeSample(kI16), u16 = MakeSample(kU16), rgb = MakeSample(kRGB32),
                 rgbu64 = MakeSample(kRGBU64), complex = MakeSample(kComplex);
    ComPtr<IDispatch> grey = ImageOf(u8), signed16 = ImageOf(i16), unsigned16 = ImageOf(u16), colour = ImageOf(rgb),
                      wide = ImageOf(rgbu64), planes = ImageOf(complex);
    ComPtr<IDispatch> outside = Point(kWidth, 0), line = AsObject(Call(vision.Get(), "MakeLine", {0, 0, 4, 0}));
    Variant out;
    // All cases share one output variable. It is emptied each time the arguments are built, so the
    // second call of a case does not start with what the first one wrote.
    const auto ref = [&out] {
        out = Variant();
        return Variant::ByRef(&out);
    };
    const std::string missing = Path("nothing here.png");
    // Tables for the Bayer cases: 256 entries go with 8-bit sources and 65536 with deeper ones.
    // Each entry equals its index, so the contents are no cause for refusal and only the lengths
    // and types are under test.
    std::vector<double> identity(256), wideIdentity(65536);
    for (size_t i = 0; i < identity.size(); ++i) identity[i] = static_cast<double>(i);
    for (size_t i = 0; i < wideIdentity.size(); ++i) wideIdentity[i] = static_cast<double>(i);
    // The arguments are a function and not a list because ExpectFailure builds them twice, once
    // for each error mode. Lambdas that create an image or an options object thus give each call a
    // new one.
    const struct {
        const char* method;
        std::function<std::vector<Variant>()> arguments;
        long own;
    } cases[] = {
        // Types a method refuses itself.
        {"SetPixelValue",
         [&] {
             return std::vector<Variant>{Variant(colour.Get()), 0, 0, 1.0};
         },
         kTypeNotHandled},
        {"GetPixelValue",
         [&] {
             return std::vector<Variant>{Variant(colour.Get()), 0, 0, ref()};
         },
         kTypeNotHandled},
        {"SetPixel",
         [&] {
             return std::vector<Variant>{Variant(wide.Get()), Variant(Point(0, 0).Get()), 1.0};
         },
         kTypeNotHandled},
        {"GetColorPixelValue",
         [&] {
             return std::vector<Variant>{Variant(grey.Get()), 0, 0, ref()};
         },
         kTypeNotHandled},
        {"SetColorPixelValue",
         [&] {
             return std::vector<Variant>{Variant(signed16.Get()), 0, 0, 255};
         },
         kTypeNotHandled},
        {"GetColorLine", [&] { return std::vector<Variant>{Variant(grey.Get()), 0, 0, 4, 0, ref()}; }, kTypeNotHandled},
        {"FillImage",
         [&] {
             return std::vector<Variant>{Variant(unsigned16.Get()), 3.0};
         },
         kTypeNotHandled},
        {"FillImage",
         [&] {
             return std::vector<Variant>{Variant(wide.Get()), 3.0};
         },
         kTypeNotHandled},
        {"GetLine", [&] { return std::vector<Variant>{Variant(planes.Get()), 0, 0, 4, 0, ref()}; }, kTypeNotHandled},
        {"SetLine2",
         [&] {
             return std::vector<Variant>{Variant(planes.Get()), Variant(line.Get()), Array1D(VT_R4, {1, 2})};
         },
         kTypeNotHandled},
        {"GetRowColumn",
         [&] {
             return std::vector<Variant>{Variant(planes.Get()), 1, ref(), short{0}};
         },
         kTypeNotHandled},
        {"DrawLine",
         [&] { return std::vector<Variant>{Variant(colour.Get()), Variant(colour.Get()), 0, 0, 3, 0, short{0}}; },
         kTypeNotHandled},
        // Arrays of the wrong shape.
        {"SetLine", [&] { return std::vector<Variant>{Variant(grey.Get()), 0, 0, 2, 0, Array2D(VT_UI1, 3, 1, {})}; },
         kInvalidVariantType},
        {"SetColorLine", [&] { return std::vector<Variant>{Variant(colour.Get()), 0, 0, 2, 0, 255}; },
         kInvalidVariantType},
        {"SetRowColumn",
         [&] {
             return std::vector<Variant>{Variant(grey.Get()), 1, Array2D(VT_UI1, 5, 1, {}), short{0}};
         },
         kInvalidVariantType},
        // Too few reference points.
        {"CoordinateReference",
         [&] {
             // The argument list keeps pointers to these variables after the lambda has returned,
             // so they must live longer than the call. Being static they do; ordinary locals would
             // leave the pointers dangling. Only one point is given in each list, which is too
             // few.
             static Variant x, y, a, b;
             return std::vector<Variant>{Array1D(VT_I4, {1}), Array1D(VT_I4, {1}), Variant::ByRef(&x),
                                         Variant::ByRef(&y),  Variant::ByRef(&a),  Variant::ByRef(&b)};
         },
         kTooFewReferencePoints},
        // Complex arithmetic needs a complex source; a plane must have the source's shape.
        {"CxAdd",
         [&] {
             return std::vector<Variant>{Variant(grey.Get()), Variant(grey.Get()), 2.0, Variant::Missing()};
         },
         -(31000 + 0x2FB)},
        {"ArrayToComplexPlane",
         [&] {
             // The plane is 3 wide and 5 high while the source image is 5 wide and 3 high. The
             // number of elements is the same, so a check on the count alone would let it pass.
             return std::vector<Variant>{Variant(grey.Get()), Variant(planes.Get()),
                                         Array2D(VT_R4, kHeight, kWidth, {}), short{0}};
         },
         kInvalidVariantType},
        // Failures the library finds.
        {"FFT",
         [&] {
             return std::vector<Variant>{Variant(colour.Get()), Variant(NewImage(kComplex).Get())};
         },
         kAnyNegative},
        {"GetPixel",
         [&] {
             // The point is (5, 0), the first column beyond the right edge of a picture with
             // columns 0 to 4.
             return std::vector<Variant>{Variant(grey.Get()), Variant(outside.Get()), ref()};
         },
         kAnyNegative},
        {"ReadImage",
         [&] {
             return std::vector<Variant>{Variant(NewImage().Get()), missing.c_str()};
         },
         kAnyNegative},
        {"GetFileInformation",
         [&] {
             return std::vector<Variant>{missing.c_str(),
                                         Variant(AsObject(Call(vision.Get(), "CreateRkTavoFileInformation")).Get())};
         },
         kAnyNegative},
        // A writer refuses a type or an option that its format cannot hold.
        {"WriteImage",
         [&] {
             // The file name is used again at the end of the test, where none of the refused
             // writes may have left a file. A new writing case needs its name added to that list.
             return std::vector<Variant>{Variant(signed16.Get()), Path("i16.bmp").c_str(), 3};
         },
         kAnyNegative},
        {"WriteImage",
         [&] {
             return std::vector<Variant>{Variant(unsigned16.Get()), Path("u16.jpg").c_str(), 4};
         },
         kAnyNegative},
        {"WriteBMPFile",
         [&] {
             return std::vector<Variant>{Variant(colour.Get()), Path("rle.bmp").c_str(), true};
         },
         kAnyNegative},
        {"WriteTIFFFile",
         [&] {
             return std::vector<Variant>{Variant(signed16.Get()), Path("jpeg.tif").c_str(), 1};
         },
         kAnyNegative},
        {"WriteJPEG2000File",
         [&] {
             ComPtr<IDispatch> options = AsObject(Call(vision.Get(), "CreateRkTavoJPEG2000FileAdvancedOptions"));
             Put(options.Get(), "QuantizationStepSize", 0.5);
             return std::vector<Variant>{Variant(grey.Get()), Path("step.jp2").c_str(), false, 20.0,
                                         Variant(options.Get())};
         },
         kAnyNegative},
        {"WriteJPEG2000File",
         [&] {
             ComPtr<IDispatch> palette = AsObject(Call(vision.Get(), "CreateRkTavoPalette"));
             return std::vector<Variant>{Variant(grey.Get()), Path("table.jp2").c_str(), Variant::Missing(),
                                         Variant::Missing(),  Variant::Missing(),        Variant(palette.Get())};
         },
         kAnyNegative},
        // A flattened image in JPEG takes only grey and colour bytes; a flattened image is a row of bytes.
        {"FlattenImage",
         [&] {
             // Compression 1 is the JPEG setting, and the signed 16-bit image is not among the
             // types it takes.
             ComPtr<IDispatch> options = AsObject(Call(vision.Get(), "CreateRkTavoFlattenOptions"));
             Put(options.Get(), "Compression", 1L);
             return std::vector<Variant>{Variant(signed16.Get()), Variant(options.Get()), ref()};
         },
         kAnyNegative},
        {"UnflattenImage",
         [&] {
             return std::vector<Variant>{Variant(NewImage().Get()), Array2D(VT_UI1, 4, 2, {})};
         },
         kInvalidVariantType},
        // Bayer decoding: tables of the wrong length, a destination that is no colour image, a source
        // whose tables do not fit its type, and a source of another type.
        {"BayerColorDecode",
         [&] {
             // Red and blue have the 256 entries that 8 bits need, green has two. One short table
             // is enough for the refusal.
             return std::vector<Variant>{
                 Variant(grey.Get()),    Variant(colour.Get()),   0, 8, Array1D(VT_I4, identity),
                 Array1D(VT_I4, {1, 2}), Array1D(VT_I4, identity)};
         },
         -(31000 + 0xCB)},
        {"BayerColorDecode",
         [&] {
             // Here the tables fit and only the destination is wrong: it starts as a
             // single-precision image and is not converted to colour.
             return std::vector<Variant>{
                 Variant(grey.Get()),      Variant(NewImage(kSGL).Get()), 0, 8, Array1D(VT_I4, identity),
                 Array1D(VT_I4, identity), Array1D(VT_I4, identity)};
         },
         -(31000 + 0x53)},
        {"BayerColorDecode",
         [&] {
             // The tables fit a depth of 12 bits, but the source holds bytes. The failure comes
             // from the pairing of the two, so it has another number than a table of the wrong
             // length.
             return std::vector<Variant>{
                 Variant(grey.Get()),          Variant(NewImage(kRGB32).Get()), 0, 12, Array1D(VT_I4, wideIdentity),
                 Array1D(VT_I4, wideIdentity), Array1D(VT_I4, wideIdentity)};
         },
         -(30800 + 0x80)},
        {"BayerColorDecode",
         [&] {
             // The single-precision source is built anew for each call, and the destination is a
             // proper colour image, so that only the source type is left to refuse.
             return std::vector<Variant>{Variant(ImageOf(MakeSample(kSGL)).Get()),
                                         Variant(NewImage(kRGB32).Get()),
                                         0,
                                         8,
                                         Array1D(VT_I4, identity),
                                         Array1D(VT_I4, identity),
                                         Array1D(VT_I4, identity)};
         },
         -(31000 + 0x53)},
    };
    for (const auto& c : cases) ExpectFailure(c.method, c.arguments, c.own);

    // What the failures were given is unchanged, and the same arguments, put right, work.
    EXPECT_EQ(Pixels(grey.Get()), u8.flat);
    EXPECT_EQ(Pixels(colour.Get()), rgb.flat);
    // The same line that was refused with a two-dimensional array is accepted with a
    // one-dimensional one of three values. Pixels (0, 0) to (2, 0) change and the other twelve
    // must not.
    EXPECT_EQ(Status("SetLine", {Variant(grey.Get()), 0, 0, 2, 0, Array1D(VT_UI1, {7, 8, 9})}), 0);
    std::vector<double> expected = u8.flat;
    expected[0] = 7, expected[1] = 8, expected[2] = 9;
    EXPECT_EQ(Pixels(grey.Get()), expected);
    EXPECT_EQ(Status("GetPixel", {Variant(grey.Get()), Variant(Point(4, 2).Get()), ref()}), 0);
    // Point (4, 2) is the last pixel of the picture, where the 8-bit sample holds 255.
    EXPECT_EQ(out.Long(), u8.flat.back());
    for (const char* name : {"i16.bmp", "u16.jpg", "rle.bmp", "jpeg.tif", "step.jp2", "table.jp2"})
        EXPECT_EQ(GetFileAttributesA(Path(name).c_str()), INVALID_FILE_ATTRIBUTES) << name << " was left behind";
}

// The first write of each name succeeds and leaves a file. The second one uses a type the format
// cannot hold, and must fail before it has truncated or replaced that file, so the bytes are
// compared and not only the existence.
TEST_F(OutsidePaths, ARefusedWriteLeavesTheFileThatWasThere) {
    const Sample u8 = MakeSample(kU8), i16 = MakeSample(kI16);
    ComPtr<IDispatch> grey = ImageOf(u8), signed16 = ImageOf(i16);
    ExceptionsOn(false);
    const struct {
        const char* name;
        long format;
    } formats[] = {{"kept.bmp", 3}, {"kept.jpg", 4}};
    for (const auto& f : formats) {
        SCOPED_TRACE(f.name);
        ASSERT_EQ(Status("WriteImage", {Variant(grey.Get()), Path(f.name).c_str(), f.format}), 0);
        const std::vector<unsigned char> before = TestFolder::Bytes(Path(f.name));
        EXPECT_LT(Status("WriteImage", {Variant(signed16.Get()), Path(f.name).c_str(), f.format}), 0);
        EXPECT_EQ(TestFolder::Bytes(Path(f.name)), before);
    }
    // Only the BMP is compared pixel by pixel, because JPEG need not give exact values. The image
    // starts as single precision, so the reader has to set it up for the bytes of the file.
    ComPtr<IDispatch> read = NewImage(kSGL);
    EXPECT_EQ(Status("ReadImage", {Variant(read.Get()), Path("kept.bmp").c_str()}), 0);
    EXPECT_EQ(Pixels(read.Get()), u8.flat);
}

TEST_F(OutsidePaths, EveryFormatGivesBackEachTypeItHolds) {
    struct Format {
        const char* extension;
        // The number passed to WriteImage, and the one that GetFileInformation must report for the
        // written file.
        long format;
        std::vector<Type> types;
        // For a lossy format only the number of values is compared; for the others every value
        // must come back exactly.
        bool lossy;
    };
    const Format formats[] = {
        {"bmp", 3, {kU8, kRGB32}, false},
        {"png", 5, {kU8, kU16, kRGB32, kRGBU64}, false},
        {"tif", 2, {kU8, kI16, kU16, kSGL, kRGB32, kRGBU64}, false},
        {"jpg", 4, {kU8, kRGB32}, true},
        {"jp2", 6, {kU8, kI16, kU16, kRGB32, kRGBU64}, false},
        {"rkif", 1, {kU8, kI16, kSGL, kComplex, kRGB32, kHSL32, kRGBU64, kU16}, false},
    };
    for (const Format& f : formats)
        for (Type type : f.types) {
            SCOPED_TRACE(std::string(f.extension) + " of type " + std::to_string(type));
            const Sample s = MakeSample(type);
            ComPtr<IDispatch> image = ImageOf(s);
            // Every type of one format goes to the same file name, so from the second type on the
            // writer replaces an existing file of another pixel type.
            const std::string path = Path("picture." + std::string(f.extension));
            // JPEG2000 through its own writer, whose defaults are lossless.
            const long written = f.format == 6 ? Status("WriteJPEG2000File", {Variant(image.Get()), path.c_str()})
                                               : Status("WriteImage", {Variant(image.Get()), path.c_str(), f.format});
            ASSERT_EQ(written, 0);
            for (const char* reader : {"ReadImage", "ReadImageAndVisionInfo"}) {
                // The destination starts with a type other than the expected one: single
                // precision, or bytes when the file itself holds single precision. The type check
                // below can then pass only if the reader changed it.
                ComPtr<IDispatch> read = NewImage(type == kSGL ? kU8 : kSGL);
                ASSERT_EQ(Status(reader, {Variant(read.Get()), path.c_str()}), 0) << reader;
                EXPECT_EQ(Get(read.Get(), "Type").Long(), type) << reader;
                EXPECT_EQ(Get(read.Get(), "Width").Long(), kWidth) << reader;
                EXPECT_EQ(Get(read.Get(), "Height").Long(), kHeight) << reader;
                const std::vector<double> pixels = Pixels(read.Get());
                if (!f.lossy) {
                    EXPECT_EQ(pixels, s.flat) << reader;
                } else {
                    ASSERT_EQ(pixels.size(), s.flat.size());
                }
            }
            // The file information has to agree with what the readers delivered, and it is asked
            // without reading the file into an image first.
            ComPtr<IDispatch> info = AsObject(Call(vision.Get(), "CreateRkTavoFileInformation"));
            ASSERT_EQ(Status("GetFileInformation", {path.c_str(), Variant(info.Get())}), 0);
            EXPECT_EQ(Get(info.Get(), "Format").Long(), f.format);
            EXPECT_EQ(Get(info.Get(), "ImageType").Long(), type);
            EXPECT_EQ(Get(info.Get(), "Width").Long(), kWidth);
            EXPECT_EQ(Get(info.Get(), "Height").Long(), kHeight);
        }
}

TEST_F(OutsidePaths, FormatOptionsSweptOverTheirRangeKeepThePixels) {
    const Sample u8 = MakeSample(kU8), u16 = MakeSample(kU16), rgb = MakeSample(kRGB32);
    // The name has no extension and is the same for all four writers. ReadImage must tell the
    // format from the contents, and each write must replace the whole file of the one before.
    const std::string path = Path("swept");
    // The ASSERT inside leaves only this lambda. If one file cannot be read, that combination is
    // reported under its description and the sweep goes on.
    const auto readBack = [&](const std::vector<double>& truth, const std::string& what) {
        ComPtr<IDispatch> read = NewImage(kSGL);
        ASSERT_EQ(Status("ReadImage", {Variant(read.Get()), path.c_str()}), 0) << what;
        EXPECT_EQ(Pixels(read.Get()), truth) << what;
    };
    // TIFF: each photometric reading, each lossless compression and strips of every height.
    for (const Sample* s : {&u8, &u16})
        for (long photometric : {0, 1})
            for (long compression : {0, 2, 3})
                for (long rows : {0, 1, 2, 3, 7}) {
                    ComPtr<IDispatch> options = AsObject(Call(vision.Get(), "CreateRkTavoTIFFFileOptions"));
                    Put(options.Get(), "Photometric", photometric);
                    Put(options.Get(), "CompressionMethod", compression);
                    // The picture has three rows. The sweep therefore covers single rows, an
                    // uneven split into 2 and 1, one strip that fits exactly, a strip height
                    // larger than the picture, and 0.
                    Put(options.Get(), "RowsPerStrip", rows);
                    const std::string what = "TIFF type " + std::to_string(s->type) + " photometric " +
                                             std::to_string(photometric) + " compression " +
                                             std::to_string(compression) + " rows " + std::to_string(rows);
                    ASSERT_EQ(
                        Status("WriteTIFFFile", {Variant(ImageOf(*s).Get()), path.c_str(), Variant(options.Get())}), 0)
                        << what;
                    readBack(s->flat, what);
                }
    // PNG: every compression speed keeps the pixels.
    for (long speed : {0, 1, 250, 750, 1000})
        for (const Sample* s : {&u8, &u16, &rgb}) {
            const std::string what = "PNG speed " + std::to_string(speed) + " type " + std::to_string(s->type);
            ASSERT_EQ(Status("WritePNGFile", {Variant(ImageOf(*s).Get()), path.c_str(), speed}), 0) << what;
            readBack(s->flat, what);
        }
    // BMP: run lengths or not, the same grey picture.
    for (bool compress : {false, true}) {
        // Run lengths are allowed for grey pictures; the table of failures earlier shows the same
        // option refused for a colour picture.
        ASSERT_EQ(Status("WriteBMPFile", {Variant(ImageOf(u8).Get()), path.c_str(), compress}), 0);
        readBack(u8.flat, compress ? "BMP compressed" : "BMP");
    }
    // JPEG2000: lossless at every number of levels and with either multi-component setting.
    for (long levels : {0, 1, 2, 5})
        for (bool transform : {false, true}) {
            ComPtr<IDispatch> options = AsObject(Call(vision.Get(), "CreateRkTavoJPEG2000FileAdvancedOptions"));
            Put(options.Get(), "MaximumWaveletTransformLevel", levels);
            Put(options.Get(), "UseMultiComponentTransform", transform);
            const std::string what = "JPEG2000 levels " + std::to_string(levels) + (transform ? " with" : " without");
            // The third argument asks for lossless writing. The ratio of 50 is given as well and
            // must not cost any pixel its value.
            ASSERT_EQ(Status("WriteJPEG2000File",
                             {Variant(ImageOf(rgb).Get()), path.c_str(), true, 50.0, Variant(options.Get())}),
                      0)
                << what;
            readBack(rgb.flat, what);
        }
}

TEST_F(OutsidePaths, LossyFormatsGrowWithTheirQuality) {
    // A busy picture, so that quality shows in the size of the file.
    std::vector<double> noise;
    unsigned seed = 12345;
    // A linear congruential generator whose unsigned arithmetic wraps at 2^32, which the language
    // defines. The top byte of each step is the pixel; the first is 211. The fixed seed gives the
    // same picture on every run, so the file sizes can be compared reliably.
    for (int i = 0; i < 64 * 48; ++i) noise.push_back((seed = seed * 1103515245u + 12345u) >> 24);
    ComPtr<IDispatch> picture = MakeImage(kU8, 64, 48, noise);
    std::vector<long> sizes;
    for (long quality : {0, 100, 500, 900, 1000}) {
        const std::string path = Path("q" + std::to_string(quality) + ".jpg");
        ASSERT_EQ(Status("WriteJPEGFile", {Variant(picture.Get()), path.c_str(), quality}), 0) << quality;
        sizes.push_back(FileSize(path));
        ComPtr<IDispatch> read = NewImage();
        ASSERT_EQ(Status("ReadImage", {Variant(read.Get()), path.c_str()}), 0);
        EXPECT_EQ(Get(read.Get(), "Width").Long(), 64);
    }
    // The qualities rise from 0 to 1000, and each file must be strictly larger than the one
    // before. Equal sizes would mean that a step of quality had no effect.
    for (size_t i = 1; i < sizes.size(); ++i) EXPECT_LT(sizes[i - 1], sizes[i]) << "quality step " << i;
    sizes.clear();
    // The list is emptied above because the comparison now goes the other way: a higher ratio asks
    // for a smaller file.
    for (double ratio : {4.0, 10.0, 40.0}) {
        const std::string path = Path("r" + std::to_string(static_cast<int>(ratio)) + ".jp2");
        ASSERT_EQ(Status("WriteJPEG2000File", {Variant(picture.Get()), path.c_str(), false, ratio}), 0) << ratio;
        sizes.push_back(FileSize(path));
    }
    for (size_t i = 1; i < sizes.size(); ++i) EXPECT_GT(sizes[i - 1], sizes[i]) << "ratio step " << i;
}

TEST_F(OutsidePaths, VisionInformationTravelsWithItsImage) {
    const Sample s = MakeSample(kU16);
    ComPtr<IDispatch> image = ImageOf(s);
    // Bit depth and mask offset belong to the image itself, while calibration and overlay are
    // vision information. The test sets some of each because they travel by different rules.
    Put(image.Get(), "BitDepth", 12L);
    ComPtr<IDispatch> offset = AsObject(Get(image.Get(), "MaskOffset"));
    // The fractions are rounded with halves away from zero when they reach the image, so 3.5 and
    // -2.5 become 4 and -3. These whole numbers are what the copies are later compared with.
    Put(offset.Get(), "X", 3.5);
    Put(offset.Get(), "Y", -2.5);
    ASSERT_EQ(Status("SetImageCalibration", {Variant(image.Get()), 0.5, 0.25, short{3}}), 0);
    ComPtr<IDispatch> overlay = AsObject(Call(AsObject(Get(image.Get(), "Overlays")).Get(), "Item", {1}));
    Call(overlay.Get(), "DrawRectangle", {Variant(Rect(1, 1, 2, 1).Get()), 0});
    ASSERT_TRUE(Get(image.Get(), "IsCalibrated").Bool());
    ASSERT_TRUE(Get(image.Get(), "HasOverlay").Bool());
    EXPECT_EQ(Get(image.Get(), "MaskOffsetX").Long(), 4);
    EXPECT_EQ(Get(image.Get(), "MaskOffsetY").Long(), -3);

    // The two flags say what the route is expected to carry. If vision information is not
    // expected, the image must say that it has none. If the header is not expected, bit depth and
    // offset are simply not checked.
    const auto expectLike = [&](IDispatch* copy, bool visionInfo, bool header, const std::string& what) {
        SCOPED_TRACE(what);
        EXPECT_EQ(Get(copy, "Type").Long(), kU16);
        EXPECT_EQ(Pixels(copy), s.flat);
        EXPECT_EQ(Get(copy, "IsCalibrated").Bool(), visionInfo);
        EXPECT_EQ(Get(copy, "HasOverlay").Bool(), visionInfo);
        if (visionInfo) {
            // Each output starts with a value of the type the method writes, a double or a long,
            // before it is passed by reference.
            Variant x(0.0), y(0.0), unit(0L);
            ASSERT_EQ(Status("GetImageCalibration",
                             {Variant(copy), Variant::ByRef(&x), Variant::ByRef(&y), Variant::ByRef(&unit)}),
                      0);
            EXPECT_EQ(x.Double(), 0.5);
            EXPECT_EQ(y.Double(), 0.25);
            EXPECT_EQ(unit.Long(), 3);
        }
        if (header) {
            EXPECT_EQ(Get(copy, "BitDepth").Long(), 12);
            EXPECT_EQ(Get(copy, "MaskOffsetX").Long(), 4);
            EXPECT_EQ(Get(copy, "MaskOffsetY").Long(), -3);
        }
    };

    const std::string png = Path("info.png"), rkif = Path("info.rkif");
    ASSERT_EQ(Status("WriteImageAndVisionInfo", {Variant(image.Get()), png.c_str()}), 0);
    // The library's own format gets the vision information from the ordinary WriteImage, whereas
    // the PNG needs the writer made for it. Both files are then put through the same two readers.
    ASSERT_EQ(Status("WriteImage", {Variant(image.Get()), rkif.c_str(), 1}), 0);
    for (const std::string& path : {png, rkif}) {
        ComPtr<IDispatch> withInfo = NewImage(kSGL), plain = NewImage(kSGL);
        ASSERT_EQ(Status("ReadImageAndVisionInfo", {Variant(withInfo.Get()), path.c_str()}), 0);
        expectLike(withInfo.Get(), true, path == rkif, "ReadImageAndVisionInfo " + path);
        // ReadImage leaves out the vision information even though it is in the file. The header
        // values still come with the library's own format, so the third argument is true for that
        // path only.
        ASSERT_EQ(Status("ReadImage", {Variant(plain.Get()), path.c_str()}), 0);
        expectLike(plain.Get(), false, path == rkif, "ReadImage " + path);
    }
    // A copy carries the calibration.
    ComPtr<IDispatch> copy = NewImage(kSGL);
    ASSERT_EQ(Status("Copy", {Variant(image.Get()), Variant(copy.Get())}), 0);
    EXPECT_EQ(Get(copy.Get(), "Type").Long(), kU16);
    EXPECT_EQ(Pixels(copy.Get()), s.flat);
    EXPECT_TRUE(Get(copy.Get(), "IsCalibrated").Bool());

    // Flattened with and without its vision information, with each compression the type allows.
    for (long type : {0, 1})
        for (long compression : {0, 2}) {
            ComPtr<IDispatch> options = AsObject(Call(vision.Get(), "CreateRkTavoFlattenOptions"));
            // Type 1 includes the vision information and type 0 leaves it out. In both, the bit
            // depth and the mask offset are expected to survive, which is why the header flag
            // below is true each time.
            Put(options.Get(), "Type", type);
            Put(options.Get(), "Compression", compression);
            Variant data;
            ASSERT_EQ(Status("FlattenImage", {Variant(image.Get()), Variant(options.Get()), Variant::ByRef(&data)}), 0);
            ComPtr<IDispatch> unflattened = NewImage(kSGL);
            ASSERT_EQ(Status("UnflattenImage", {Variant(unflattened.Get()), data}), 0);
            expectLike(unflattened.Get(), type == 1, true,
                       "flattened type " + std::to_string(type) + " compression " + std::to_string(compression));
        }

    // Information removed kind by kind is not written any more.
    Call(image.Get(), "RemoveVisionInfo", {1});
    // The argument 1 takes away the calibration and leaves the overlay; -1 takes away all that is
    // left.
    EXPECT_FALSE(Get(image.Get(), "IsCalibrated").Bool());
    EXPECT_TRUE(Get(image.Get(), "HasOverlay").Bool());
    Call(image.Get(), "RemoveVisionInfo", {-1});
    EXPECT_FALSE(Get(image.Get(), "HasAnyVisionInfo").Bool());
    // The PNG written earlier still contained calibration and overlay. Writing to the same name
    // must replace them too, or the reader would bring them back.
    ASSERT_EQ(Status("WriteImageAndVisionInfo", {Variant(image.Get()), png.c_str()}), 0);
    ComPtr<IDispatch> bare = NewImage();
    ASSERT_EQ(Status("ReadImageAndVisionInfo", {Variant(bare.Get()), png.c_str()}), 0);
    EXPECT_FALSE(Get(bare.Get(), "HasAnyVisionInfo").Bool());
    EXPECT_EQ(Pixels(bare.Get()), s.flat);
}

TEST_F(OutsidePaths, EveryTypeSurvivesABorderChangeAndTellsWhetherItIsClear) {
    for (Type type : {kU8, kI16, kSGL, kComplex, kRGB32, kHSL32, kRGBU64, kU16}) {
        SCOPED_TRACE("type " + std::to_string(type));
        const Sample s = MakeSample(type);
        ComPtr<IDispatch> image = ImageOf(s);
        // Changing the border keeps the pixels.
        for (long border : {0, 7, 2}) {
            // A new image has a border of 2, so the loop takes the border away, makes it wider
            // than the default and returns to the default. The pixels have to be laid out afresh
            // each time.
            Put(image.Get(), "BorderWidth", border);
            EXPECT_EQ(Get(image.Get(), "BorderWidth").Long(), border);
            EXPECT_EQ(Pixels(image.Get()), s.flat) << "border " << border;
        }
        EXPECT_FALSE(Get(image.Get(), "IsClear").Bool());
        // Changing the size clears them; an image of no pixels is clear too.
        Call(image.Get(), "SetSize", {kWidth + 1, kHeight});
        EXPECT_TRUE(Get(image.Get(), "IsClear").Bool());
        // Dividing the sample's count by 15 pixels gives the numbers per pixel, and the new
        // picture has 6 * 3 pixels. That makes 18 zeros for plain types, 36 for complex and 72 for
        // 64-bit colour.
        EXPECT_EQ(Pixels(image.Get()),
                  std::vector<double>(s.flat.size() / (kWidth * kHeight) * (kWidth + 1) * kHeight, 0));
        Call(image.Get(), "SetSize", {0, 0});
        EXPECT_TRUE(Get(image.Get(), "IsClear").Bool());
        EXPECT_EQ(Get(image.Get(), "Type").Long(), type);
    }
    // One channel of one pixel is enough to make an image not clear.
    ComPtr<IDispatch> planes = NewImage(kComplex);
    // All real parts are 0 and only the last imaginary part is not, so a check of the real plane
    // alone would call the image clear.
    Call(planes.Get(), "ArrayToImage", {ComplexPlanes(Array2D(VT_R4, 2, 1, {0, 0}), Array2D(VT_R4, 2, 1, {0, 0.5}))});
    EXPECT_FALSE(Get(planes.Get(), "IsClear").Bool());
    ComPtr<IDispatch> wide = NewImage(kRGBU64);
    Call(wide.Get(), "ArrayToImage",
         {VariantArray({Array1D(VT_I4, {0, 0, 0, 0}), Array1D(VT_I4, {0, 0, 0, 1})}, 2, 1)});
    // The only value that is not 0 is the fourth channel of the second pixel.
    EXPECT_FALSE(Get(wide.Get(), "IsClear").Bool());
    // Only the top byte of the second pixel is set, which lies outside the three colour bytes.
    // IsClear has to look at it as well.
    ComPtr<IDispatch> hsl = MakeImage(kHSL32, 2, 1, {0, 0x1000000});
    EXPECT_FALSE(Get(hsl.Get(), "IsClear").Bool());
}

TEST_F(OutsidePaths, PixelsAtTheEdgesAreReadAndWrittenAndBeyondThemRefused) {
    ExceptionsOn(false);
    struct Case {
        double x, y;  // as the point holds them
        bool inside;
        // Read only when the point is inside. For the refused points the numbers describe the
        // rounding, or are 0 where the coordinate does not fit a long, such as 2147483648.
        long column, row;  // where they round to
    };
    const Case cases[] = {
        {0, 0, true, 0, 0},         {4, 2, true, 4, 2},
        {4.49f, 2.49f, true, 4, 2}, {-0.49f, -0.4f, true, 0, 0},
        {3.5, 1.5, true, 4, 2},     {-0.5, 0, false, -1, 0},
        {4.5, 0, false, 5, 0},      {0, 2.5, false, 0, 3},
        {0, -1, false, 0, -1},      {2147483648.0, 0, false, 0, 0},
        {0, -3.0e9, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
        // Every case starts with its own grid, because the write further down changes a pixel.
        ComPtr<IDispatch> image = Grid(), at = Point(c.x, c.y);
        const std::vector<double> before = Pixels(image.Get());
        for (const char* reader : {"GetPixel", "_GetPixel_NET"}) {
            // The output starts as 99. After a refusal the reader must have replaced it, so a
            // value of type long would show that the old content was left standing.
            Variant value(99L);
            const long status = Status(reader, {Variant(image.Get()), Variant(at.Get()), Variant::ByRef(&value)});
            if (c.inside) {
                EXPECT_EQ(status, 0) << reader;
                EXPECT_EQ(value.Type(), VT_UI1) << reader;
                // The point (3.5, 1.5) rounds to column 4 and row 2, so the value is 10 * 2 + 4 +
                // 1 = 25.
                EXPECT_EQ(value.Long(), 10 * c.row + c.column + 1) << reader;
            } else {
                EXPECT_LT(status, 0) << reader;
                // The two readers have the same status but mark the missing value differently: one
                // leaves the output empty, the other sets it to null.
                EXPECT_EQ(value.Type(), std::string(reader) == "GetPixel" ? VT_EMPTY : VT_NULL) << reader;
            }
        }
        const long status = Status("SetPixel2", {Variant(image.Get()), Variant(at.Get()), 200});
        std::vector<double> expected = before;
        if (c.inside) {
            EXPECT_EQ(status, 0);
            // The index counts row by row: column 4 in row 2 is 2 * 5 + 4 = 14, the last of the 15
            // pixels. For a refused point the expectation stays equal to the picture before the
            // call.
            expected[c.row * kWidth + c.column] = 200;
        } else {
            EXPECT_LT(status, 0);
        }
        EXPECT_EQ(Pixels(image.Get()), expected);
        // The obsolete forms take whole numbers and agree at the edges.
        if (c.inside) {
            Variant grey(0.0);
            // This read comes after SetPixel2, so it must give the 200 just written and not the
            // value of the grid.
            EXPECT_EQ(Status("GetPixelValue", {Variant(image.Get()), c.column, c.row, Variant::ByRef(&grey)}), 0);
            EXPECT_EQ(grey.Double(), 200);
        }
    }
    ComPtr<IDispatch> image = Grid();
    // One step beyond each of the four sides. The neighbouring column or row lies in the image's
    // border storage, so a missing check could read or write there without any visible failure.
    for (const auto& [x, y] : std::vector<std::pair<long, long>>{{kWidth, 0}, {-1, 0}, {0, kHeight}, {0, -1}}) {
        Variant grey(0.0);
        EXPECT_LT(Status("GetPixelValue", {Variant(image.Get()), x, y, Variant::ByRef(&grey)}), 0) << x << ", " << y;
        EXPECT_LT(Status("SetPixelValue", {Variant(image.Get()), x, y, 1.0}), 0) << x << ", " << y;
    }
    // Colour pixels at the corners and one past them.
    ComPtr<IDispatch> colour = MakeImage(kRGB32, 2, 2, {0x112233, 0x445566, 0x778899, 0xAABBCC});
    Variant value(0L);
    EXPECT_EQ(Status("GetColorPixelValue", {Variant(colour.Get()), 1, 1, Variant::ByRef(&value)}), 0);
    EXPECT_EQ(value.Long(), 0xAABBCC);
    EXPECT_EQ(Status("SetColorPixelValue", {Variant(colour.Get()), 1, 1, 0x0000FF}), 0);
    // One column too far, and the next line one row too far. The final comparison shows that only
    // pixel (1, 1) was changed.
    EXPECT_LT(Status("SetColorPixelValue", {Variant(colour.Get()), 2, 1, 0x0000FF}), 0);
    EXPECT_LT(Status("GetColorPixelValue", {Variant(colour.Get()), 0, 2, Variant::ByRef(&value)}), 0);
    EXPECT_EQ(Pixels(colour.Get()), (std::vector<double>{0x112233, 0x445566, 0x778899, 0x0000FF}));
}

TEST_F(OutsidePaths, LinesAreClippedToTheImageAndComeBackWhereTheyWere) {
    ExceptionsOn(false);
    ComPtr<IDispatch> image = Grid();
    // Expected values are built from the formula of the grid: row(1) is 11 to 15 and column(4) is
    // 5, 15, 25.
    const auto row = [](long y) {
        std::vector<double> v;
        for (long x = 0; x < kWidth; ++x) v.push_back(10 * y + x + 1);
        return v;
    };
    const auto column = [](long x) {
        std::vector<double> v;
        for (long y = 0; y < kHeight; ++y) v.push_back(10 * y + x + 1);
        return v;
    };
    const auto reversed = [](std::vector<double> v) { return std::vector<double>(v.rbegin(), v.rend()); };
    struct Case {
        long x1, y1, x2, y2;
        // The values in the direction of the line, from (x1, y1) to (x2, y2), after the parts
        // outside the image are cut off. A line drawn from right to left therefore expects its row
        // reversed.
        std::vector<double> pixels;
    };
    const Case cases[] = {
        {0, 1, kWidth - 1, 1, row(1)},
        {-3, 1, kWidth + 3, 1, row(1)},
        {kWidth + 3, 2, -3, 2, reversed(row(2))},
        {kWidth - 1, -5, kWidth - 1, 9, column(kWidth - 1)},
        {0, kHeight + 4, 0, -4, reversed(column(0))},
        {-1, -1, -1, kHeight, {}},
        {kWidth + 1, 0, kWidth + 8, 0, {}},
        {2, 1, 2, 1, {13}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x1) + "," + std::to_string(c.y1) + " to " + std::to_string(c.x2) + "," +
                     std::to_string(c.y2));
        {
            Variant line;
            ASSERT_EQ(Status("GetLine", {Variant(image.Get()), c.x1, c.y1, c.x2, c.y2, Variant::ByRef(&line)}), 0);
            // A line that misses the image completely still gives an array, one without elements,
            // and the call succeeds.
            ASSERT_TRUE(line.Type() & VT_ARRAY);
            EXPECT_EQ(ElementType(line), VT_UI1);
            EXPECT_EQ(Flat(line), c.pixels);
            // Written back along the same clipped line into a clear image, the values land where they
            // were read, and nowhere else.
            ComPtr<IDispatch> blank = MakeImage(kU8, kWidth, kHeight, std::vector<double>(kWidth * kHeight, 0));
            // When nothing lies inside there is nothing to write back, so the blank image stays
            // zero and the count below must be 0.
            if (!c.pixels.empty()) {
                ASSERT_EQ(Status("SetLine", {Variant(blank.Get()), c.x1, c.y1, c.x2, c.y2, line}), 0);
            }
            const std::vector<double> all = Pixels(image.Get()), written = Pixels(blank.Get());
            size_t landed = 0;
            // The grid holds no 0, so any pixel of the blank image that is not 0 was written by
            // SetLine. It must equal the grid's value at the same place, and the number of such
            // pixels must equal the length of the line.
            for (size_t i = 0; i < written.size(); ++i)
                if (written[i] != 0) {
                    ++landed;
                    EXPECT_EQ(written[i], all[i]) << "pixel " << i;
                }
            EXPECT_EQ(landed, c.pixels.size());
        }
    }
    // Rows and columns at the edges are whole lines; one past the edge holds no pixels.
    for (long y : {0L, kHeight - 1}) {
        Variant line;
        // The last argument chooses the direction: 0 takes the number as a row and 1 as a column.
        ASSERT_EQ(Status("GetRowColumn", {Variant(image.Get()), y, Variant::ByRef(&line), short{0}}), 0);
        EXPECT_EQ(Flat(line), row(y)) << "row " << y;
    }
    for (long x : {0L, kWidth - 1}) {
        Variant line;
        ASSERT_EQ(Status("_GetRowColumn_NET", {Variant(image.Get()), x, Variant::ByRef(&line), short{1}}), 0);
        EXPECT_EQ(Flat(line), column(x)) << "column " << x;
    }
    Variant past;
    // Row 3 is the first one below the picture. Unlike a single pixel outside the image, this is
    // no error and gives an empty array.
    ASSERT_EQ(Status("GetRowColumn", {Variant(image.Get()), kHeight, Variant::ByRef(&past), short{0}}), 0);
    EXPECT_EQ(Flat(past), std::vector<double>{});
    // The last column written changes the last column only.
    ASSERT_EQ(Status("SetRowColumn", {Variant(image.Get()), kWidth - 1, Array1D(VT_I4, {200, 201, 202}), short{1}}), 0);
    std::vector<double> expected;
    // Column 4 becomes 200, 201, 202 from top to bottom; the other pixels keep their grid values.
    for (long y = 0; y < kHeight; ++y)
        for (long x = 0; x < kWidth; ++x) expected.push_back(x == kWidth - 1 ? 200 + y : 10 * y + x + 1);
    EXPECT_EQ(Pixels(image.Get()), expected);
    // A colour line clipped the same way, in OLE colour order.
    ComPtr<IDispatch> colour = MakeImage(kRGB32, 3, 1, {0x0000FF, 0x00FF00, 0xFF0000});
    Variant line;
    ASSERT_EQ(Status("GetColorLine", {Variant(colour.Get()), -2, 0, 5, 0, Variant::ByRef(&line)}), 0);
    EXPECT_EQ(Flat(line), (std::vector<double>{0x0000FF, 0x00FF00, 0xFF0000}));
    // The line runs from x = 4 to x = -1 and is cut to 2, 1, 0. The first value goes to the right
    // end, so the three colours come back in reverse order.
    ASSERT_EQ(Status("SetColorLine", {Variant(colour.Get()), 4, 0, -1, 0, line}), 0);
    EXPECT_EQ(Pixels(colour.Get()), (std::vector<double>{0xFF0000, 0x00FF00, 0x0000FF}));
    Variant none;
    // The picture has one row, so row 1 lies outside it and the line has no pixels.
    ASSERT_EQ(Status("GetColorLine", {Variant(colour.Get()), 0, 1, 2, 1, Variant::ByRef(&none)}), 0);
    EXPECT_EQ(Flat(none), std::vector<double>{});
}

TEST_F(OutsidePaths, ThresholdBoundsSweptOverARamp) {
    std::vector<double> ramp;
    // Each of the values 0 to 255 occurs once, and the index of a pixel is its value. The expected
    // lists can therefore be written as a loop over values.
    for (int i = 0; i < 256; ++i) ramp.push_back(i);
    ComPtr<IDispatch> source = MakeImage(kU8, 16, 16, ramp);
    struct Case {
        double min, max;
        Variant replace, newValue;
        // Both ends belong to the range. Bounds of 127.5 and 200.2 cover the whole values 128 to
        // 200; a range that holds no value is written as 1 to 0, which the loop below can never
        // match.
        long first, last;  // the whole values inside the range
        // The new value is rounded and limited to a byte: 300 becomes 255 and -4 becomes 0. Halves
        // go to the even neighbour, so 2.5 gives 2 while 3.5 gives 4.
        double written;    // what the pixels inside become (-1: they keep theirs)
    };
    const Case cases[] = {
        {0, 255, true, 1.0, 0, 255, 1},     {128, 255, true, 1.0, 128, 255, 1}, {127.5, 200.2, true, 1.0, 128, 200, 1},
        {255, 255, true, 7.0, 255, 255, 7}, {-10, 0, true, 1.0, 0, 0, 1},       {256, 300, true, 1.0, 1, 0, 1},
        {200, 100, true, 1.0, 1, 0, 1},     {10, 20, false, 1.0, 10, 20, -1},   {10, 20, true, 300.0, 10, 20, 255},
        {10, 20, true, 2.5, 10, 20, 2},     {10, 20, true, 3.5, 10, 20, 4},     {10, 20, true, -4.0, 10, 20, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.min) + " to " + std::to_string(c.max) + " new " +
                     std::to_string(c.newValue.Double()) + (c.replace.Bool() ? "" : " kept"));
        std::vector<double> expected;
        for (int v = 0; v < 256; ++v)
            expected.push_back(v >= c.first && v <= c.last ? (c.written < 0 ? v : c.written) : 0);
        ComPtr<IDispatch> dest = NewImage(kSGL);
        // In the first pass the destination is an empty single-precision image, in the second it
        // already has the right type and an old result. Both must end alike.
        for (int twice = 0; twice < 2; ++twice) {
            ASSERT_EQ(
                Status("Threshold", {Variant(source.Get()), Variant(dest.Get()), c.min, c.max, c.replace, c.newValue}),
                0);
            EXPECT_EQ(Get(dest.Get(), "Type").Long(), kU8);
            EXPECT_EQ(Pixels(dest.Get()), expected);
        }
        // In place gives the same.
        ComPtr<IDispatch> same = MakeImage(kU8, 16, 16, ramp);
        // With the same image as source and destination each pixel must be judged by its old
        // value. Reading one that was already replaced would give other results.
        ASSERT_EQ(Status("Threshold", {Variant(same.Get()), Variant(same.Get()), c.min, c.max, c.replace, c.newValue}),
                  0);
        EXPECT_EQ(Pixels(same.Get()), expected);
    }
    // A single-precision image keeps fractions at both bounds.
    ComPtr<IDispatch> fine = MakeImage(kSGL, 5, 1, {0.24f, 0.25f, 0.5f, 0.75f, 0.76f});
    // Without replacement the pixels inside the range keep their own value. 0.25 and 0.75 lie
    // exactly on the bounds and stay, while the values just beyond them become 0.
    ASSERT_EQ(Status("Threshold", {Variant(fine.Get()), Variant(fine.Get()), 0.25, 0.75, false}), 0);
    EXPECT_EQ(Pixels(fine.Get()), (std::vector<double>{0, 0.25, 0.5, 0.75, 0}));
}

TEST_F(OutsidePaths, DrawModesSweptOverRoundedRectangles) {
    ExceptionsOn(false);
    const long w = 8, h = 6;
    // (0.5, 0.4, 4.5, 3.5) rounds to left 1, top 0, width 5, height 4.
    const double left = 1, top = 0, width = 5, height = 4;
    // The right and bottom ends are exclusive: left 1 and width 5 cover columns 1 to 5, top 0 and
    // height 4 cover rows 0 to 3.
    const auto inside = [&](long x, long y) { return x >= left && x < left + width && y >= top && y < top + height; };
    // The frame lies inside the rectangle and is one pixel thick, so it consists of columns 1 and
    // 5 and rows 0 and 3.
    const auto outline = [&](long x, long y) {
        return inside(x, y) && (x == left || x == left + width - 1 || y == top || y == top + height - 1);
    };
    for (short mode = 0; mode <= 3; ++mode)
        for (bool shapeForm : {false, true}) {
            SCOPED_TRACE("mode " + std::to_string(mode) + (shapeForm ? " DrawRect2" : " DrawRect"));
            ComPtr<IDispatch> source = MakeImage(kU8, w, h, std::vector<double>(w * h, 50));
            ComPtr<IDispatch> dest = NewImage(kSGL);
            // The same rectangle is given once as whole numbers and once as a shape with
            // fractions. Both must match one expected picture, which ties the rounding of the
            // shape to the plain form.
            const long status =
                shapeForm ? Status("DrawRect2", {Variant(source.Get()), Variant(dest.Get()),
                                                 Variant(Rect(0.5, 0.4, 4.5, 3.5).Get()), long{mode}, 120.0})
                          : Status("DrawRect", {Variant(source.Get()), Variant(dest.Get()), 1, 0, 5, 4, mode, 120.0});
            ASSERT_EQ(status, 0);
            std::vector<double> expected;
            for (long y = 0; y < h; ++y)
                for (long x = 0; x < w; ++x) {
                    const bool drawn = mode % 2 == 1 ? inside(x, y) : outline(x, y);
                    // Odd modes fill and even modes draw the frame. Modes 0 and 1 set the grey
                    // value 120; modes 2 and 3 invert what is there, so 50 becomes 205.
                    expected.push_back(!drawn ? 50 : mode < 2 ? 120 : 255 - 50);
                }
            EXPECT_EQ(Pixels(dest.Get()), expected);
            EXPECT_EQ(Pixels(source.Get()), std::vector<double>(w * h, 50)) << "the source is left alone";
        }
    // Without GrayLevel the paint mode draws 0; mode 4 is refused before anything is drawn.
    ComPtr<IDispatch> image = MakeImage(kU8, 3, 3, std::vector<double>(9, 9));
    ASSERT_EQ(Status("DrawRect2", {Variant(image.Get()), Variant(image.Get()), Variant(Rect(0, 0, 2, 1).Get()), 1L}),
              0);
    EXPECT_EQ(Pixels(image.Get()), (std::vector<double>{0, 0, 9, 9, 9, 9, 9, 9, 9}));
    for (bool raise : {false, true}) {
        ExceptionsOn(raise);
        // The mode is refused by a raised error even while exceptions are turned off. This differs
        // from failures with a status number, so the code is compared in both passes.
        EXPECT_EQ(Try(vision.Get(), "DrawRect2",
                      {Variant(image.Get()), Variant(image.Get()), Variant(Rect(0, 0, 3, 3).Get()), 4L, 1.0})
                      .scode,
                  static_cast<SCODE>(0x800A017C));
        EXPECT_EQ(Pixels(image.Get()), (std::vector<double>{0, 0, 9, 9, 9, 9, 9, 9, 9}));
    }
}

TEST_F(OutsidePaths, ScaleFactorsAndResamplingMethodsSwept) {
    ExceptionsOn(false);
    ComPtr<IDispatch> source = Grid(3, 2);
    for (long fx = 1; fx <= 4; ++fx)
        for (long fy = 1; fy <= 3; ++fy) {
            SCOPED_TRACE(std::to_string(fx) + " x " + std::to_string(fy));
            ComPtr<IDispatch> dest = NewImage();
            ASSERT_EQ(Status("Expand2", {Variant(source.Get()), Variant(dest.Get()), Variant::Missing(), fx, fy}), 0);
            ASSERT_EQ(Get(dest.Get(), "Width").Long(), 3 * fx);
            ASSERT_EQ(Get(dest.Get(), "Height").Long(), 2 * fy);
            std::vector<double> expected;
            for (long y = 0; y < 2 * fy; ++y)
                for (long x = 0; x < 3 * fx; ++x) expected.push_back(10 * (y / fy) + x / fx + 1);
            EXPECT_EQ(Pixels(dest.Get()), expected);
            // Reduced by the same factors it is the source again.
            ComPtr<IDispatch> back = NewImage();
            // Extract2 keeps one pixel of each block of fx by fy. All pixels of a block are equal
            // after the expansion, so the source must come back whichever of them is taken.
            ASSERT_EQ(Status("Extract2", {Variant(dest.Get()), Variant(back.Get()), Variant::Missing(), fx, fy}), 0);
            EXPECT_EQ(Pixels(back.Get()), Pixels(source.Get()));
        }
    // A rectangle resampled to its own size is itself, whatever the interpolation; a rectangle
    // given in fractions is rounded first.
    ComPtr<IDispatch> grid = Grid(6, 4);
    for (long method = 0; method <= 4; ++method)
        for (const auto& rect : {Rect(1, 1, 3, 2), Rect(0.5, 1.4, 2.5, 1.5)}) {
            SCOPED_TRACE("method " + std::to_string(method));
            ComPtr<IDispatch> dest = NewImage();
            ASSERT_EQ(
                Status("Resample2", {Variant(grid.Get()), Variant(dest.Get()), method, 3, 2, Variant(rect.Get())}), 0);
            // The second rectangle, (0.5, 1.4, 2.5, 1.5), rounds to left 1, top 1, width 3 and
            // height 2, the same as the first. It covers columns 1 to 3 of rows 1 and 2.
            EXPECT_EQ(Pixels(dest.Get()), (std::vector<double>{12, 13, 14, 22, 23, 24}));
        }
    for (long method : {-1L, 5L}) {
        // The methods run from 0 to 4, so these are the nearest numbers on either side. They are
        // refused with a raised error although exceptions are off.
        EXPECT_EQ(Try(vision.Get(), "Resample2", {Variant(grid.Get()), Variant(grid.Get()), method, 3, 2}).scode,
                  static_cast<SCODE>(0x800A017C));
    }
}

TEST_F(OutsidePaths, CastsThroughTablesAndShifts) {
    ExceptionsOn(false);
    std::vector<double> ramp;
    for (int i = 0; i < 256; ++i) ramp.push_back(i);
    ComPtr<IDispatch> u8 = MakeImage(kU8, 16, 16, ramp);
    // A short table is completed by the identity.
    ComPtr<IDispatch> sgl = NewImage();
    ASSERT_EQ(Status("Cast", {Variant(u8.Get()), Variant(sgl.Get()), short{kSGL}, Array1D(VT_R4, {0.5})}), 0);
    std::vector<double> expected = ramp;
    // The table has one entry, which sends 0 to 0.5. The values 1 to 255 find no entry and stay as
    // they are.
    expected[0] = 0.5;
    EXPECT_EQ(Pixels(sgl.Get()), expected);
    // A whole table inverts.
    std::vector<double> inverse;
    for (int i = 0; i < 256; ++i) inverse.push_back(255 - i);
    ComPtr<IDispatch> inverted = NewImage();
    ASSERT_EQ(Status("Cast", {Variant(u8.Get()), Variant(inverted.Get()), short{kU8}, Array1D(VT_R4, inverse)}), 0);
    // Pixel i holds i, so looking it up in the reversed table gives 255 - i, and the result has
    // the same order as the table.
    EXPECT_EQ(Pixels(inverted.Get()), inverse);
    // A 16-bit source reads 65,536 entries: past a short table each value is its own, an I16 pixel's
    // own signed value.
    std::vector<double> table(300);
    // 300 entries from 1000 to 1299. The pixels 299 and 300 lie on either side of its end: the
    // first becomes 1299, the second has no entry and stays 300.
    for (int i = 0; i < 300; ++i) table[i] = 1000 + i;
    ComPtr<IDispatch> u16 = MakeImage(kU16, 4, 1, {0, 299, 300, 60000});
    ComPtr<IDispatch> u16out = NewImage();
    ASSERT_EQ(Status("Cast", {Variant(u16.Get()), Variant(u16out.Get()), short{kU16}, Array1D(VT_R4, table)}), 0);
    EXPECT_EQ(Pixels(u16out.Get()), (std::vector<double>{1000, 1299, 300, 60000}));
    ComPtr<IDispatch> i16 = MakeImage(kI16, 3, 1, {-1, 5, 400});
    ComPtr<IDispatch> i16out = NewImage();
    ASSERT_EQ(Status("Cast", {Variant(i16.Get()), Variant(i16out.Get()), short{kI16}, Array1D(VT_R4, table)}), 0);
    // Only 5 falls within the short table and becomes 1005. The value -1 must not pick up an entry
    // or turn into 65535.
    EXPECT_EQ(Pixels(i16out.Get()), (std::vector<double>{-1, 1005, 400}));
    // Shifts swept: right by that many bits, left when negative, then saturated.
    ComPtr<IDispatch> wide = MakeImage(kU16, 4, 1, {4096, 1000, 255, 65535});
    for (long shift = -2; shift <= 9; ++shift) {
        SCOPED_TRACE("shift " + std::to_string(shift));
        for (short type : {short{kU8}, short{kI16}}) {
            ComPtr<IDispatch> dest = NewImage();
            ASSERT_EQ(Status("Cast", {Variant(wide.Get()), Variant(dest.Get()), type, Variant::Missing(), shift}), 0);
            std::vector<double> want;
            for (double v : {4096.0, 1000.0, 255.0, 65535.0}) {
                // A shift of 3 makes 1000 into 125; a shift of -2 makes it 4000. The whole
                // calculation is done in doubles, so 65535 times 4 does not overflow before it is
                // limited.
                const double moved = shift >= 0 ? std::floor(v / (1 << shift)) : v * (1 << -shift);
                // Only an upper limit is needed, since none of the source values is negative. 4096
                // shifted by 4 is 256 and is stored as 255 in a byte, but as 256 in a signed
                // 16-bit image.
                want.push_back(std::min(moved, type == kU8 ? 255.0 : 32767.0));
            }
            EXPECT_EQ(Pixels(dest.Get()), want) << "type " << type;
        }
    }
    for (bool raise : {false, true}) {
        ExceptionsOn(raise);
        EXPECT_EQ(Try(vision.Get(), "Cast", {Variant(u8.Get()), Variant(sgl.Get()), short{8}}).scode,
                  static_cast<SCODE>(0x800A017C));
    }
}

TEST_F(OutsidePaths, AMaskCoversTheImageFromItsOffset) {
    ExceptionsOn(false);
    // The mask has a hole at (1, 1) and no symmetry from left to right or top to bottom, so a mask
    // that is mirrored or misplaced marks other pixels.
    ComPtr<IDispatch> mask = MakeImage(kU8, 3, 2, {1, 1, 1, 1, 0, 1});
    // One point object is taken from the mask and moved for every case. The two checks in the loop
    // show that the mask follows before it is used.
    ComPtr<IDispatch> offset = AsObject(Get(mask.Get(), "MaskOffset"));
    struct Case {
        double x, y;  // as the point is written
        long ox, oy;  // the offset they round to
    };
    for (const Case& c : {Case{0, 0, 0, 0}, Case{2, 1, 2, 1}, Case{3.5, 0.4, 4, 0}, Case{-1.5, -0.5, -2, -1}}) {
        SCOPED_TRACE(std::to_string(c.ox) + ", " + std::to_string(c.oy));
        Put(offset.Get(), "X", c.x);
        Put(offset.Get(), "Y", c.y);
        EXPECT_EQ(Get(mask.Get(), "MaskOffsetX").Long(), c.ox);
        EXPECT_EQ(Get(mask.Get(), "MaskOffsetY").Long(), c.oy);
        std::vector<double> expected(6 * 4, 0);
        const std::vector<double> bits{1, 1, 1, 1, 0, 1};
        for (long my = 0; my < 2; ++my)
            for (long mx = 0; mx < 3; ++mx) {
                const long x = mx + c.ox, y = my + c.oy;
                // Mask pixels that land outside the 6 x 4 image are dropped. With the offset (-2,
                // -1) only mask pixel (2, 1) is left, and it lands on (0, 0).
                if (bits[my * 3 + mx] && x >= 0 && x < 6 && y >= 0 && y < 4) expected[y * 6 + x] = 9;
            }
        for (bool second : {false, true}) {
            ComPtr<IDispatch> image = MakeImage(kU8, 6, 4, std::vector<double>(24, 0));
            std::vector<Variant> arguments{Variant(image.Get()), 9, Variant::Missing()};
            // FillImage2 has one parameter more in front of the mask. If it were not filled with a
            // missing argument, the mask would be taken for that colour value.
            if (second) arguments.push_back(Variant::Missing());  // no RGBU64 value
            arguments.push_back(Variant(mask.Get()));
            const char* fill = second ? "FillImage2" : "FillImage";
            ASSERT_EQ(Status(fill, arguments), 0) << fill;
            EXPECT_EQ(Pixels(image.Get()), expected) << fill;
        }
        // Inverting through the same mask: the pixels outside it keep the source's values.
        ComPtr<IDispatch> source = MakeImage(kU8, 6, 4, std::vector<double>(24, 5)), dest = NewImage();
        ASSERT_EQ(Status("Inverse", {Variant(source.Get()), Variant(dest.Get()), Variant(mask.Get())}), 0);
        std::vector<double> inverted;
        // The expected fill serves as a map of the mask: where it holds 9 the 5 becomes 250,
        // elsewhere it stays 5.
        for (double e : expected) inverted.push_back(e ? 250 : 5);
        EXPECT_EQ(Pixels(dest.Get()), inverted);
    }
    ComPtr<IDispatch> image = MakeImage(kU8, 2, 2, {0, 0, 0, 0});
    for (bool raise : {false, true}) {
        ExceptionsOn(raise);
        const CallResult r =
            Try(vision.Get(), "FillImage2", {Variant(image.Get()), 1, Variant::Missing(), Variant::Missing(), 7});
        EXPECT_EQ(r.scode, static_cast<SCODE>(0x800A0005));
        EXPECT_EQ(r.description, "Invalid Image object.");
    }
}

TEST_F(OutsidePaths, TheCoreCountIsWhatTheLibraryTookWhateverTheErrorMode) {
    SYSTEM_INFO system;
    GetSystemInfo(&system);
    const long cores = static_cast<long>(system.dwNumberOfProcessors);
    // The setting is not bound to this control: a second one reads the same number further down.
    // The old value is therefore put back at the end, and the checks in between are EXPECTs, so
    // one that fails does not skip that.
    const long original = Get(vision.Get(), "CoreUtilization").Long();
    Put(vision.Get(), "CoreUtilization", 1L);
    EXPECT_EQ(Get(vision.Get(), "CoreUtilization").Long(), 1);
    // A number above the processors present is accepted and cut down to what there is, so reading
    // it back gives another value than was put.
    Put(vision.Get(), "CoreUtilization", cores + 100);
    EXPECT_EQ(Get(vision.Get(), "CoreUtilization").Long(), cores);
    Put(vision.Get(), "CoreUtilization", 1L);
    // Refused: silently with exceptions off, raised with them on; the library's number stays.
    ExceptionsOn(false);
    // With exceptions off a refused property looks like a success to the caller. Only reading it
    // again shows that the number is still 1.
    EXPECT_EQ(TryPut(vision.Get(), "CoreUtilization", 0L).hr, S_OK);
    EXPECT_EQ(Get(vision.Get(), "CoreUtilization").Long(), 1);
    ExceptionsOn(true);
    const CallResult refused = TryPut(vision.Get(), "CoreUtilization", -3L);
    EXPECT_EQ(refused.hr, DISP_E_EXCEPTION);
    EXPECT_EQ(refused.helpContext, 501u);
    EXPECT_EQ(Get(vision.Get(), "CoreUtilization").Long(), 1);
    // Exceptions are still on here. The helper's calls succeed, so they return normally unless the
    // refused assignments left an error behind.
    ExpectNothingPending();
    // A second control reads what is in effect.
    ComPtr<IDispatch> other = Create("RkTavoControlsLib.RkTavoVision.1");
    EXPECT_EQ(Get(other.Get(), "CoreUtilization").Long(), 1);
    Put(vision.Get(), "CoreUtilization", original);
}

TEST_F(OutsidePaths, TheMaskOffsetPointShowsTheOffsetThatAFileAFlattenedImageOrACopyBrought) {
    ComPtr<IDispatch> image = ImageOf(MakeSample(kU8));
    Put(image.Get(), "MaskOffsetX", 4L);
    Put(image.Get(), "MaskOffsetY", -3L);
    const std::string path = Path("offset.rkif");
    ASSERT_EQ(Status("WriteImage", {Variant(image.Get()), path.c_str(), 1}), 0);
    ComPtr<IDispatch> options = AsObject(Call(vision.Get(), "CreateRkTavoFlattenOptions"));
    Variant data;
    // The offset of (4, -3) is now stored in a file, in a flattened block and in the image itself,
    // which are the sources of the three ways below.
    ASSERT_EQ(Status("FlattenImage", {Variant(image.Get()), Variant(options.Get()), Variant::ByRef(&data)}), 0);
    const struct {
        const char* how;
        // Brings the prepared image into the target and returns the status, so that one loop can
        // check all three routes by the same steps.
        std::function<long(IDispatch*)> bring;
    } ways[] = {
        {"ReadImage",
         [&](IDispatch* to) {
             return Status("ReadImage", {Variant(to), path.c_str()});
         }},
        {"UnflattenImage",
         [&](IDispatch* to) {
             return Status("UnflattenImage", {Variant(to), data});
         }},
        {"Copy",
         [&](IDispatch* to) {
             return Status("Copy", {Variant(image.Get()), Variant(to)});
         }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.how);
        ComPtr<IDispatch> to = NewImage();
        // The point is fetched while the offset is still (0, 0) or whatever a new image has. If it
        // kept coordinates of its own, the checks after the load would read the old ones.
        ComPtr<IDispatch> point = AsObject(Get(to.Get(), "MaskOffset"));  // taken before
        ASSERT_EQ(way.bring(to.Get()), 0);
        ASSERT_EQ(Get(to.Get(), "MaskOffsetX").Long(), 4);
        ASSERT_EQ(Get(to.Get(), "MaskOffsetY").Long(), -3);
        EXPECT_EQ(Get(point.Get(), "X").Double(), 4);
        EXPECT_EQ(Get(point.Get(), "Y").Double(), -3);
        EXPECT_EQ(Get(AsObject(Get(to.Get(), "MaskOffset")).Get(), "Y").Double(), -3) << "asked afresh";
        // Moving only x through the point keeps the y that came with the image.
        Put(point.Get(), "X", 1.0);
        EXPECT_EQ(Get(to.Get(), "MaskOffsetX").Long(), 1);
        EXPECT_EQ(Get(to.Get(), "MaskOffsetY").Long(), -3);
    }
}

TEST_F(OutsidePaths, AnOverlayMergesAlikeAfterAFileOrACopy) {
    const long w = 6, h = 4;
    std::vector<double> values;
    // The greys run from 20 to 227 and so fit into a byte without reaching black or white.
    for (long i = 0; i < w * h; ++i) values.push_back(20 + 9 * i);
    const auto overlayOf = [](IDispatch* image) {
        return AsObject(Call(AsObject(Get(image, "Overlays")).Get(), "Item", {1}));
    };
    // Merging draws the overlay into the pixels and turns the grey image into a colour one. The
    // fourth byte is dropped before the comparison, because only the three colours matter here.
    // The image given is changed, so each one can be merged only once with this effect.
    const auto merged = [&](IDispatch* image) {
        Call(overlayOf(image).Get(), "Merge");
        EXPECT_EQ(Get(image, "Type").Long(), kRGB32);
        std::vector<double> pixels = Pixels(image);
        for (double& p : pixels) p = static_cast<double>(static_cast<unsigned long>(p) & 0xFFFFFF);
        return pixels;
    };
    ComPtr<IDispatch> original = MakeImage(kU8, w, h, values);
    ComPtr<IDispatch> overlay = overlayOf(original.Get());
    // A painted red rectangle of 3 x 2 at (1, 1), and a transparent one that draws nothing.
    Call(overlay.Get(), "DrawRectangle", {Variant(Rect(1, 1, 3, 2).Get()), 1, 0x0000FF});
    // The default colour is the transparent one, and the next rectangle is drawn without a colour
    // of its own, so it takes this default. It covers the whole picture; had it painted anything,
    // the pixels outside the red part would show it.
    Put(overlay.Get(), "DefaultColor", 0x1000000L);
    Call(overlay.Get(), "DrawRectangle", {Variant(Rect(0, 0, w, h).Get()), 1});
    const std::string path = Path("overlay.png");
    ASSERT_EQ(Status("WriteImageAndVisionInfo", {Variant(original.Get()), path.c_str()}), 0);
    ComPtr<IDispatch> read = NewImage(), copied = MakeImage(kU8, w, h, values);
    ASSERT_EQ(Status("ReadImageAndVisionInfo", {Variant(read.Get()), path.c_str()}), 0);
    ASSERT_TRUE(Get(read.Get(), "HasOverlay").Bool());
    // The overlay is handed on before any image is merged, as merging takes it away from its
    // image.
    Call(overlay.Get(), "CopyTo", {Variant(overlayOf(copied.Get()).Get())});
    ASSERT_TRUE(Get(copied.Get(), "HasOverlay").Bool());

    const std::vector<double> fromOriginal = merged(original.Get());
    long red = 0;
    for (long y = 0; y < h; ++y)
        for (long x = 0; x < w; ++x) {
            const bool inside = x >= 1 && x < 4 && y >= 1 && y < 3;
            // Counted over the whole picture and not only inside the rectangle. A grey pixel has
            // three equal channels and cannot be pure red, so a count of exactly 3 * 2 = 6 shows
            // that no red lies outside.
            red += fromOriginal[y * w + x] == 0x0000FF;
            if (inside) {
                EXPECT_EQ(fromOriginal[y * w + x], 0x0000FF) << x << ", " << y;
            }
        }
    EXPECT_EQ(red, 6);
    EXPECT_EQ(merged(read.Get()), fromOriginal);
    EXPECT_EQ(merged(copied.Get()), fromOriginal);
    // Merged or cleared, an overlay is no longer there; drawn again, it is.
    EXPECT_FALSE(Get(original.Get(), "HasOverlay").Bool());
    ComPtr<IDispatch> again = overlayOf(read.Get());
    Call(again.Get(), "DrawRectangle", {Variant(Rect(0, 0, 1, 1).Get()), 1, 0x00FF00});
    EXPECT_TRUE(Get(read.Get(), "HasOverlay").Bool());
    Call(again.Get(), "Clear");
    EXPECT_FALSE(Get(read.Get(), "HasOverlay").Bool());
}

TEST_F(OutsidePaths, GeometrySweptOverAGrid) {
    ExceptionsOn(false);
    const long w = 4, h = 3;
    ComPtr<IDispatch> grid = Grid(w, h);
    // The value the grid has at a place, written as a double so that it can go straight into the
    // expected lists.
    const auto at = [](long x, long y) { return 10.0 * y + x + 1; };
    // Symmetries: 0 exchanges left and right, 1 top and bottom, 2 both, 3 transposes, 4 mirrors about the
    // other diagonal.
    for (short operation = 0; operation <= 4; ++operation) {
        SCOPED_TRACE("symmetry " + std::to_string(operation));
        ComPtr<IDispatch> dest = NewImage();
        ASSERT_EQ(Status("Symmetry", {Variant(grid.Get()), Variant(dest.Get()), operation}), 0);
        // Operations 3 and 4 exchange rows and columns, so the 4 x 3 picture becomes 3 x 4. The
        // size is checked before the pixels.
        const bool turned = operation >= 3;
        const long dw = turned ? h : w, dh = turned ? w : h;
        ASSERT_EQ(Get(dest.Get(), "Width").Long(), dw);
        ASSERT_EQ(Get(dest.Get(), "Height").Long(), dh);
        // The loops run over the destination and look up where each pixel comes from. The first
        // row is 4, 3, 2, 1 for operation 0, then 1, 11, 21 for operation 3 and 24, 14, 4 for
        // operation 4.
        std::vector<double> expected;
        for (long y = 0; y < dh; ++y)
            for (long x = 0; x < dw; ++x) switch (operation) {
                    case 0:
                        expected.push_back(at(w - 1 - x, y));
                        break;
                    case 1:
                        expected.push_back(at(x, h - 1 - y));
                        break;
                    case 2:
                        expected.push_back(at(w - 1 - x, h - 1 - y));
                        break;
                    case 3:
                        expected.push_back(at(y, x));
                        break;
                    default:
                        expected.push_back(at(w - 1 - y, h - 1 - x));
                        break;
                }
        EXPECT_EQ(Pixels(dest.Get()), expected);
        // The separate Transpose method has to agree with symmetry 3.
        if (operation == 3) {
            ComPtr<IDispatch> transposed = NewImage();
            ASSERT_EQ(Status("Transpose", {Variant(grid.Get()), Variant(transposed.Get())}), 0);
            EXPECT_EQ(Pixels(transposed.Get()), expected);
        }
    }
    // Shifts: positive moves right and down, what is uncovered takes the fill value.
    for (long dx = -5; dx <= 5; dx += 2)
        for (long dy = -1; dy <= 3; ++dy) {
            SCOPED_TRACE("shift " + std::to_string(dx) + ", " + std::to_string(dy));
            ComPtr<IDispatch> dest = NewImage();
            // The sweep goes beyond the picture: 5 columns are more than the width of 4, and 3
            // rows are the whole height. In these cases nothing of the source is left and every
            // pixel is 7.
            ASSERT_EQ(Status("Shift", {Variant(grid.Get()), Variant(dest.Get()), dx, dy, 7}), 0);
            std::vector<double> expected;
            for (long y = 0; y < h; ++y)
                for (long x = 0; x < w; ++x) {
                    // The source of a pixel lies against the direction of the shift. With dx = 1
                    // column 1 takes column 0, and column 0 has no source and takes the fill
                    // value.
                    const long sx = x - dx, sy = y - dy;
                    expected.push_back(sx >= 0 && sx < w && sy >= 0 && sy < h ? at(sx, sy) : 7);
                }
            EXPECT_EQ(Pixels(dest.Get()), expected);
        }
    // A half turn about the centre is the central symmetry; a whole turn changes nothing.
    ComPtr<IDispatch> central = NewImage(), half = NewImage(), whole = NewImage();
    ASSERT_EQ(Status("Symmetry", {Variant(grid.Get()), Variant(central.Get()), short{2}}), 0);
    for (long method = 0; method <= 4; ++method) {
        SCOPED_TRACE("interpolation " + std::to_string(method));
        // After turns of 180 and 360 degrees the pixels fall on whole positions again, so every
        // interpolation must give exact values. The destinations are used again for each method,
        // and their old content must not matter.
        ASSERT_EQ(Status("Rotate", {Variant(grid.Get()), Variant(half.Get()), 180.0, 0, method}), 0);
        EXPECT_EQ(Pixels(half.Get()), Pixels(central.Get()));
        ASSERT_EQ(Status("Rotate", {Variant(grid.Get()), Variant(whole.Get()), 360.0, 0, method}), 0);
        EXPECT_EQ(Pixels(whole.Get()), Pixels(grid.Get()));
    }
    for (bool raise : {false, true}) {
        ExceptionsOn(raise);
        EXPECT_EQ(Try(vision.Get(), "Symmetry", {Variant(grid.Get()), Variant(grid.Get()), short{5}}).scode,
                  static_cast<SCODE>(0x800A017C));
        EXPECT_EQ(Try(vision.Get(), "Rotate", {Variant(grid.Get()), Variant(grid.Get()), 90.0, 0, 5}).scode,
                  static_cast<SCODE>(0x800A017C));
        // The refused calls named the grid as source and as destination. It must still equal a
        // newly made one.
        EXPECT_EQ(Pixels(grid.Get()), Pixels(Grid(w, h).Get()));
    }
}

TEST_F(OutsidePaths, TheFourierTransformAndItsInverseRestoreTheSource) {
    ExceptionsOn(false);
    // A constant picture has all its energy at the zero frequency, which flipping moves to the middle.
    const long w = 4, h = 3;
    ComPtr<IDispatch> flat = MakeImage(kU8, w, h, std::vector<double>(w * h, 2));
    ComPtr<IDispatch> spectrum = NewImage(kComplex);
    ASSERT_EQ(Status("FFT", {Variant(flat.Get()), Variant(spectrum.Get())}), 0);
    ASSERT_EQ(Get(spectrum.Get(), "Type").Long(), kComplex);
    std::vector<double> expected(2 * w * h, 0);
    // Pixel 0 holds the sum of all pixels: 2 * 4 * 3 = 24. The list has 24 places, 12 real parts
    // followed by 12 imaginary ones, and all the others are 0.
    expected[0] = 2.0 * w * h;
    // Lists of different length do not match. The tolerance is needed because the transforms work
    // with rounded numbers, where a value that should be 0 may be a tiny fraction.
    const auto within = [](const std::vector<double>& a, const std::vector<double>& b, double tolerance) {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (std::fabs(a[i] - b[i]) > tolerance) return false;
        return true;
    };
    EXPECT_TRUE(within(Pixels(spectrum.Get()), expected, 1e-4));
    ComPtr<IDispatch> flipped = NewImage(kComplex);
    ASSERT_EQ(Status("CxFlipFrequency", {Variant(spectrum.Get()), Variant(flipped.Get())}), 0);
    std::vector<double> moved(2 * w * h, 0);
    // The zero frequency moves to column 4 / 2 = 2 and row 3 / 2 = 1, which is index 1 * 4 + 2 = 6
    // in the real plane.
    moved[(h / 2) * w + w / 2] = 2.0 * w * h;
    EXPECT_TRUE(within(Pixels(flipped.Get()), moved, 1e-4));
    // Any picture comes back through the inverse, twice alike.
    ComPtr<IDispatch> grid = Grid(5, 3);
    for (int twice = 0; twice < 2; ++twice) {
        ComPtr<IDispatch> forward = NewImage(kComplex), back = NewImage(kComplex), real = NewImage(kSGL);
        ASSERT_EQ(Status("FFT", {Variant(grid.Get()), Variant(forward.Get())}), 0);
        ASSERT_EQ(Status("InverseFFT", {Variant(forward.Get()), Variant(back.Get())}), 0);
        // Plane 0 is the real part, the only one that can be compared with the grey source.
        ASSERT_EQ(Status("ExtractComplexPlane", {Variant(back.Get()), Variant(real.Get()), short{0}}), 0);
        EXPECT_TRUE(within(Pixels(real.Get()), Pixels(grid.Get()), 1e-3));
    }
}

TEST_F(OutsidePaths, RankFiltersSweptOverEveryOrderRepeatTheEdges) {
    ExceptionsOn(false);
    const long w = 5, h = 4;
    std::vector<double> values;
    unsigned seed = 7;
    // The same wrapping generator as in the quality test, with another seed; the first value is
    // 204. Values without order make sure that the ranks differ from pixel to pixel.
    for (long i = 0; i < w * h; ++i) values.push_back((seed = seed * 1103515245u + 12345u) >> 24);
    ComPtr<IDispatch> source = MakeImage(kU8, w, h, values);
    // A plain model of the filter to compare with: collect the window around each pixel, sort it
    // and take the element at the given place. Order 0 is the smallest value and xs * ys - 1 the
    // largest.
    const auto ranked = [&](long xs, long ys, long order) {
        std::vector<double> result;
        for (long y = 0; y < h; ++y)
            for (long x = 0; x < w; ++x) {
                std::vector<double> around;
                // Integer division rounds towards zero, so a size of 3 gives -1 to 1 and a size of
                // 1 gives only 0. The window is right for odd sizes, which are the ones used.
                for (long dy = -ys / 2; dy <= ys / 2; ++dy)
                    for (long dx = -xs / 2; dx <= xs / 2; ++dx) {
                        // Places outside the picture take the nearest pixel of the edge. The
                        // window thus has xs * ys values everywhere, and every order has an
                        // element to pick, even in the corners.
                        const long sx = std::clamp(x + dx, 0L, w - 1), sy = std::clamp(y + dy, 0L, h - 1);
                        around.push_back(values[sy * w + sx]);
                    }
                std::sort(around.begin(), around.end());
                result.push_back(around[order]);
            }
        return result;
    };
    for (const auto& [xs, ys] : std::vector<std::pair<long, long>>{{3, 3}, {5, 3}, {1, 3}, {3, 1}, {5, 5}}) {
        for (long order = 0; order < xs * ys; ++order) {
            SCOPED_TRACE(std::to_string(xs) + " x " + std::to_string(ys) + " order " + std::to_string(order));
            ComPtr<IDispatch> dest = NewImage();
            ASSERT_EQ(Status("NthOrder", {Variant(source.Get()), Variant(dest.Get()), xs, ys, order}), 0);
            EXPECT_EQ(Pixels(dest.Get()), ranked(xs, ys, order));
        }
        ComPtr<IDispatch> median = NewImage();
        ASSERT_EQ(Status("MedianFilter", {Variant(source.Get()), Variant(median.Get()), xs, ys}), 0);
        // The median is the middle of the sorted window: of 5 x 3 = 15 values, numbered 0 to 14,
        // it is number 7.
        EXPECT_EQ(Pixels(median.Get()), ranked(xs, ys, xs * ys / 2)) << xs << " x " << ys;
    }
    // Through a mask, the pixels outside it keep the source's values.
    ComPtr<IDispatch> mask = MakeImage(kU8, w, h, std::vector<double>(w * h, 0));
    Call(mask.Get(), "ArrayToImage",
         {Array2D(VT_UI1, w, h, {1, 1, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1})});
    ComPtr<IDispatch> dest = NewImage();
    // Order 0 takes the smallest value of each 3 x 3 window. The mask chooses only which results
    // are written: the window of a marked pixel still takes in neighbours outside the mask, as the
    // model does.
    ASSERT_EQ(Status("NthOrder", {Variant(source.Get()), Variant(dest.Get()), 3, 3, 0, Variant(mask.Get())}), 0);
    std::vector<double> expected = ranked(3, 3, 0);
    const std::vector<double> bits = Flat(Call(mask.Get(), "ImageToArray"));
    for (size_t i = 0; i < expected.size(); ++i)
        if (!bits[i]) expected[i] = values[i];
    EXPECT_EQ(Pixels(dest.Get()), expected);
}

TEST_F(OutsidePaths, ColourPlanesGoOutAndComeBackInEachFormat) {
    ExceptionsOn(false);
    // Pure red, green and blue, white, black and one mixed colour, in OLE order.
    const std::vector<double> colours{0x0000FF, 0x00FF00, 0xFF0000, 0xFFFFFF, 0x000000, 0x336699};
    ComPtr<IDispatch> picture = MakeImage(kRGB32, 3, 2, colours);
    // Gives the three planes of the picture as separate grey images; format 0 is red, green and
    // blue, and format 1 is hue, saturation and lightness.
    const auto planesOf = [&](short format) {
        std::array<ComPtr<IDispatch>, 3> planes{NewImage(), NewImage(), NewImage()};
        EXPECT_EQ(Status("ExtractColorPlanes", {Variant(picture.Get()), Variant(planes[0].Get()),
                                                Variant(planes[1].Get()), Variant(planes[2].Get()), format}),
                  0);
        return planes;
    };
    const auto rgb = planesOf(0);
    // In OLE order red is the lowest byte, so 0x336699 gives 0x99 here, then 0x66 for green and
    // 0x33 for blue.
    EXPECT_EQ(Pixels(rgb[0].Get()), (std::vector<double>{255, 0, 0, 255, 0, 0x99}));
    EXPECT_EQ(Pixels(rgb[1].Get()), (std::vector<double>{0, 255, 0, 255, 0, 0x66}));
    EXPECT_EQ(Pixels(rgb[2].Get()), (std::vector<double>{0, 0, 255, 255, 0, 0x33}));
    const auto hsl = planesOf(1);
    const std::vector<double> hue = Pixels(hsl[0].Get()), saturation = Pixels(hsl[1].Get());
    // The circle of hues is laid out over a byte, so red, green and blue lie a third apart, at 0,
    // 85 and 170. The hue of white and black is not compared, since a colour without saturation
    // has none.
    EXPECT_EQ(std::vector<double>(hue.begin(), hue.begin() + 3), (std::vector<double>{0, 85, 170}));
    EXPECT_EQ(std::vector<double>(saturation.begin(), saturation.begin() + 3), (std::vector<double>{255, 255, 255}));
    EXPECT_EQ(saturation[3], 0);
    EXPECT_EQ(saturation[4], 0);
    // Put back into a black image in the format they came in, the planes give the picture again.
    for (short format : {short{0}, short{1}}) {
        const auto planes = format == 0 ? rgb : hsl;
        // The source is black in all channels. Whatever colour the result shows must have come
        // from the planes.
        ComPtr<IDispatch> black = MakeImage(kRGB32, 3, 2, std::vector<double>(6, 0)), result = NewImage(kRGB32);
        ASSERT_EQ(Status("ReplaceColorPlanes", {Variant(black.Get()), Variant(result.Get()), Variant(planes[0].Get()),
                                                Variant(planes[1].Get()), Variant(planes[2].Get()), format}),
                  0);
        std::vector<double> pixels = Pixels(result.Get());
        for (double& p : pixels) p = static_cast<double>(static_cast<unsigned long>(p) & 0xFFFFFF);
        if (format == 0) {
            EXPECT_EQ(pixels, colours);
            continue;
        }
        // Eight bits of lightness hold the pure colours to within one step of each channel.
        for (size_t i = 0; i < colours.size(); ++i)
            for (int shift : {0, 8, 16}) {
                // Takes one channel out of the colour. For 0x336699 a shift of 0 gives 0x99, 8
                // gives 0x66 and 16 gives 0x33.
                const long got = (static_cast<long>(pixels[i]) >> shift) & 0xFF;
                const long want = (static_cast<long>(colours[i]) >> shift) & 0xFF;
                EXPECT_LE(std::abs(got - want), 1) << "pixel " << i << " byte " << shift / 8;
            }
    }
}

TEST_F(OutsidePaths, AnAviOfOddWidthGivesItsFramesBackInAnyOrder) {
    for (Type type : {kU8, kRGB32}) {
        SCOPED_TRACE("type " + std::to_string(type));
        // The pictures depend on the frame number: the first grey pixel is 0, 50 and 100 in frames
        // 0, 1 and 2. A frame delivered in place of another would differ.
        const auto frame = [&](long k) {
            std::vector<double> values;
            for (long i = 0; i < kWidth * kHeight; ++i)
                values.push_back(type == kU8
                                     ? (i * 13 + k * 50) % 256
                                     : ((i * 13 + k) % 256) | ((i * 7 + 3 * k) % 256) << 8 | ((k * 91) % 256) << 16);
            return values;
        };
        const std::string path = Path("odd" + std::to_string(type) + ".avi");
        ComPtr<IDispatch> writer = AsObject(Call(vision.Get(), "CreateRkTavoAVISession"));
        Call(writer.Get(), "Create", {path.c_str(), 12L});
        for (long k = 0; k < 3; ++k)
            Call(writer.Get(), "WriteFrame", {Variant(MakeImage(type, kWidth, kHeight, frame(k)).Get())});
        // The writer is closed before the reader opens the same file, so that the file is
        // complete.
        Call(writer.Get(), "Close");
        ComPtr<IDispatch> reader = AsObject(Call(vision.Get(), "CreateRkTavoAVISession"));
        Call(reader.Get(), "Open", {path.c_str()});
        EXPECT_EQ(Get(reader.Get(), "NumFrames").Long(), 3);
        EXPECT_EQ(Get(reader.Get(), "Width").Long(), kWidth);
        EXPECT_EQ(Get(reader.Get(), "Height").Long(), kHeight);
        EXPECT_EQ(Get(reader.Get(), "ImageType").Long(), type);
        EXPECT_EQ(Get(reader.Get(), "FramesPerSecond").Long(), 12);
        // Made with room for data (MaxDataSize left at its default), the file has a data stream.
        EXPECT_TRUE(Get(reader.Get(), "HasData").Bool());
        // The frames are asked for as last, first, middle, and then once more. The reader has to
        // go backwards as well as forwards, and an earlier read must not affect a later one.
        for (int pass = 0; pass < 2; ++pass)
            for (long k : {2L, 0L, 1L}) {
                // The target starts with the other of the two types, so the type check shows that
                // ReadFrame set it.
                ComPtr<IDispatch> image = NewImage(type == kU8 ? kRGB32 : kU8);
                // Frames are numbered from 1 in the call and from 0 in this test. The number 0 is
                // refused below.
                Call(reader.Get(), "ReadFrame", {Variant(image.Get()), k + 1});
                EXPECT_EQ(Get(image.Get(), "Type").Long(), type);
                EXPECT_EQ(Pixels(image.Get()), frame(k)) << "frame " << k + 1 << " pass " << pass;
            }
        EXPECT_EQ(Try(reader.Get(), "ReadFrame", {Variant(NewImage().Get()), 0L}).hr, DISP_E_EXCEPTION);
        Call(reader.Get(), "Close");
    }
}

TEST_F(OutsidePaths, FieldsAndShiftsComeBackToTheirFrame) {
    ExceptionsOn(false);
    for (long h : {4L, 5L}) {
        SCOPED_TRACE("height " + std::to_string(h));
        ComPtr<IDispatch> frame = Grid(3, h), odd = NewImage(), even = NewImage(), combined = NewImage();
        ASSERT_EQ(Status("InterlaceSeparate", {Variant(frame.Get()), Variant(odd.Get()), Variant(even.Get())}), 0);
        // With a height of 5 the fields cannot be equal, so their heights are checked by their
        // sum. Combining them must then restore the exact row order for both heights.
        EXPECT_EQ(Get(odd.Get(), "Height").Long() + Get(even.Get(), "Height").Long(), h);
        EXPECT_EQ(Get(odd.Get(), "Width").Long(), 3);
        ASSERT_EQ(Status("InterlaceCombine", {Variant(odd.Get()), Variant(even.Get()), Variant(combined.Get())}), 0);
        EXPECT_EQ(Pixels(combined.Get()), Pixels(frame.Get()));
        // Only one field asked for: the other is left alone.
        ComPtr<IDispatch> onlyEven = NewImage(), untouched = Grid(2, 2);
        // The first destination is left out. The even field must be the same as when both were
        // asked for.
        ASSERT_EQ(Status("InterlaceSeparate", {Variant(frame.Get()), Variant::Missing(), Variant(onlyEven.Get())}), 0);
        EXPECT_EQ(Pixels(onlyEven.Get()), Pixels(even.Get()));
    }
    // A 16-bit image shifted down to 8 bits: each value moved right by the shift.
    for (short shift = 0; shift <= 8; ++shift) {
        std::vector<double> values, expected;
        for (long k : {0L, 1L, 128L, 255L}) {
            // The bits that will be shifted out are all ones. With a shift of 8 the value 255
            // becomes 65535, which must give 255 again. Rounding in place of cutting off would
            // give one more for the smaller values.
            values.push_back(static_cast<double>((k << shift) + ((1L << shift) - 1)));
            expected.push_back(static_cast<double>(k));
        }
        ComPtr<IDispatch> wide = MakeImage(kU16, 4, 1, values), narrow = NewImage(kSGL);
        ASSERT_EQ(Status("Shift16To8", {Variant(wide.Get()), Variant(narrow.Get()), shift}), 0) << shift;
        EXPECT_EQ(Get(narrow.Get(), "Type").Long(), kU8);
        EXPECT_EQ(Pixels(narrow.Get()), expected) << "shift " << shift;
    }
}

TEST_F(OutsidePaths, BinaryMorphologyLeavesTheEdgeAsItIs) {
    ExceptionsOn(false);
    const long w = 6, h = 5;
    // Sets single pixels, given as column and row; the remaining pixels are 0.
    const auto picture = [&](std::initializer_list<std::pair<long, long>> ones) {
        std::vector<double> v(w * h, 0);
        for (const auto& [x, y] : ones) v[y * w + x] = 1;
        return v;
    };
    // Sets a filled rectangle whose two corners both belong to it. The loops are cut at the
    // picture's edges, so a corner may lie outside.
    const auto block = [&](long x0, long y0, long x1, long y1) {
        std::vector<double> v(w * h, 0);
        for (long y = std::max(y0, 0L); y <= std::min(y1, h - 1); ++y)
            for (long x = std::max(x0, 0L); x <= std::min(x1, w - 1); ++x) v[y * w + x] = 1;
        return v;
    };
    std::vector<double> holed = block(1, 1, 4, 3);
    // The hole is at column 2, row 2. It lies inside the block, with ones all around it.
    holed[2 * w + 2] = 0;
    struct Case {
        const char* name;
        std::vector<double> source;
        // The operations used here are 1 to close, 2 to dilate, 3 to erode and 8 to open.
        short operation;
        std::vector<double> expected;
    };
    // In the case at the edge the block covers columns 0 to 2 in full height. Column 2 has zeros
    // to its right and is eroded; columns 0 and 1 stay, because the outside of the picture does
    // not count as zeros.
    const Case cases[] = {
        {"erode all", std::vector<double>(w * h, 1), 3, std::vector<double>(w * h, 1)},
        {"dilate a corner", picture({{0, 0}}), 2, block(0, 0, 1, 1)},
        {"dilate the middle", picture({{2, 2}}), 2, block(1, 1, 3, 3)},
        {"erode a block", block(1, 1, 3, 3), 3, picture({{2, 2}})},
        {"erode at the edge", block(0, 0, 2, 4), 3, block(0, 0, 1, 4)},
        {"open a speck", picture({{4, 1}}), 8, std::vector<double>(w * h, 0)},
        // The dilation reaches every edge, and the erosion that follows keeps the edge.
        {"close a hole", holed, 1, std::vector<double>(w * h, 1)},
    };
    for (const Case& c : cases) {
        ComPtr<IDispatch> source = MakeImage(kU8, w, h, c.source), dest = NewImage();
        ASSERT_EQ(Status("Morphology", {Variant(source.Get()), Variant(dest.Get()), c.operation}), 0) << c.name;
        EXPECT_EQ(Pixels(dest.Get()), c.expected) << c.name;
        // Twice in place gives the same.
        ASSERT_EQ(Status("Morphology", {Variant(source.Get()), Variant(source.Get()), c.operation}), 0) << c.name;
        EXPECT_EQ(Pixels(source.Get()), c.expected) << c.name << " in place";
    }
}

TEST_F(OutsidePaths, EveryCalibrationUnitTravelsAndRemovingItGivesOneByOne) {
    ExceptionsOn(false);
    // Reads the three outputs into one array, so that calibrations can be compared in a single
    // check. The unit becomes a double only for this purpose.
    const auto calibration = [&](IDispatch* image) {
        Variant x(0.0), y(0.0), unit(0L);
        EXPECT_EQ(Status("GetImageCalibration",
                         {Variant(image), Variant::ByRef(&x), Variant::ByRef(&y), Variant::ByRef(&unit)}),
                  0);
        return std::array<double, 3>{x.Double(), y.Double(), static_cast<double>(unit.Long())};
    };
    ComPtr<IDispatch> fresh = Grid();
    // An image without calibration reports steps of 1 and 1 and unit 0. Removing a calibration
    // must lead back to the same answer.
    EXPECT_EQ(calibration(fresh.Get()), (std::array<double, 3>{1, 1, 0}));
    for (short unit = 0; unit <= 12; ++unit) {
        SCOPED_TRACE("unit " + std::to_string(unit));
        ComPtr<IDispatch> image = Grid();
        // Both numbers change with the unit, from 0.125 and 2.5 up to 1.625 and 14.5, so a
        // calibration left over from the pass before is noticed. All of them are exact in binary
        // and can be compared for equality.
        const double x = 0.125 * (unit + 1), y = 2.5 + unit;
        ASSERT_EQ(Status("SetImageCalibration", {Variant(image.Get()), x, y, unit}), 0);
        const std::array<double, 3> want{x, y, static_cast<double>(unit)};
        EXPECT_EQ(calibration(image.Get()), want);
        const std::string path = Path("unit.rkif");
        ASSERT_EQ(Status("WriteImage", {Variant(image.Get()), path.c_str(), 1}), 0);
        ComPtr<IDispatch> read = NewImage(), copy = NewImage();
        ASSERT_EQ(Status("ReadImageAndVisionInfo", {Variant(read.Get()), path.c_str()}), 0);
        EXPECT_EQ(calibration(read.Get()), want);
        // The copy is made from the image that was read, so the calibration has gone through the
        // file and the copy by now.
        ASSERT_EQ(Status("Copy", {Variant(read.Get()), Variant(copy.Get())}), 0);
        EXPECT_EQ(calibration(copy.Get()), want);
        Call(copy.Get(), "RemoveVisionInfo", {1});
        EXPECT_EQ(calibration(copy.Get()), (std::array<double, 3>{1, 1, 0}));
        EXPECT_EQ(calibration(read.Get()), want) << "the copy's removal leaves its source";
    }
    for (bool raise : {false, true}) {
        ExceptionsOn(raise);
        // Unit 12 is the last one accepted above and 13 is refused, with a raised error in both
        // modes.
        EXPECT_EQ(Try(vision.Get(), "SetImageCalibration", {Variant(fresh.Get()), 1.0, 1.0, short{13}}).scode,
                  static_cast<SCODE>(0x800A017C));
    }
}

TEST_F(OutsidePaths, AStructuringElementShapesTheMorphologyAndResetsWithItsSize) {
    ExceptionsOn(false);
    const long w = 7, h = 5;
    std::vector<double> speck(w * h, 0);
    // A single pixel at column 3, row 2, the centre of the 7 x 5 picture. Dilating it draws the
    // shape of the element around it, with room on every side.
    speck[2 * w + 3] = 1;
    const auto dilated = [&](IDispatch* element) {
        ComPtr<IDispatch> source = MakeImage(kU8, w, h, speck), dest = NewImage();
        EXPECT_EQ(Status("Morphology", {Variant(source.Get()), Variant(dest.Get()), short{2}, Variant(element)}), 0);
        return Pixels(dest.Get());
    };
    // Builds the expected picture from steps away from the centre, each given as column and row;
    // (0, 0) is the speck itself.
    const auto shape = [&](const std::vector<std::pair<long, long>>& offsets) {
        std::vector<double> v(w * h, 0);
        for (const auto& [dx, dy] : offsets) v[(2 + dy) * w + 3 + dx] = 1;
        return v;
    };
    ComPtr<IDispatch> element = AsObject(Call(vision.Get(), "CreateRkTavoStructuringElement"));
    // The width comes first: 3 wide and 1 high spreads the speck to the left and right only.
    // Afterwards width and height are put one by one, which must give the upright shape.
    Call(element.Get(), "SetSize", {3, 1});
    EXPECT_EQ(dilated(element.Get()), shape({{-1, 0}, {0, 0}, {1, 0}}));
    Put(element.Get(), "Width", 1L);
    Put(element.Get(), "Height", 3L);
    EXPECT_EQ(dilated(element.Get()), shape({{0, -1}, {0, 0}, {0, 1}}));
    // A cross: the corners of a 3 x 3 element cleared.
    Call(element.Get(), "SetSize", {3, 3});
    // The index of an element is row and then column, the other way round from SetSize.
    for (const auto& [row, column] : std::vector<std::pair<long, long>>{{0, 0}, {0, 2}, {2, 0}, {2, 2}})
        Put(element.Get(), "Element", Variant(0L), {row, column});
    EXPECT_EQ(dilated(element.Get()), shape({{0, -1}, {-1, 0}, {0, 0}, {1, 0}, {0, 1}}));
    // A new size fills the matrix with ones again.
    Put(element.Get(), "Width", 3L);
    // The width was already 3, so even putting the same size counts as a new size and brings the
    // cleared corners back.
    EXPECT_EQ(Get(element.Get(), "Element", {0, 0}).Long(), 1);
    EXPECT_EQ(dilated(element.Get()),
              shape({{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {0, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}}));
}

TEST_F(OutsidePaths, AKernelPicksItsNeighbourAndTheBorderMethodFillsTheEdge) {
    ExceptionsOn(false);
    const long w = 4, h = 3;
    ComPtr<IDispatch> grid = Grid(w, h);
    const auto at = [](long x, long y) { return 10.0 * y + x + 1; };
    ComPtr<IDispatch> kernel = AsObject(Call(vision.Get(), "CreateRkTavoKernel"));
    Call(kernel.Get(), "SetSize", {3, 3});
    // A kernel of zeros has divider 0. After one element is set to 1 the divider reads 1, and it
    // still does after that 1 has moved to another place, so here it agrees with the sum of the
    // elements.
    EXPECT_EQ(Get(kernel.Get(), "Divider").Double(), 0);
    // The identity.
    Put(kernel.Get(), "Element", Variant(1.0), {1, 1});
    EXPECT_EQ(Get(kernel.Get(), "Divider").Double(), 1);
    for (short border : {short{0}, short{1}, short{2}}) {
        ComPtr<IDispatch> dest = NewImage();
        ASSERT_EQ(Status("Convolute", {Variant(grid.Get()), Variant(dest.Get()), border, Variant(kernel.Get())}), 0);
        // The centre element alone takes each pixel from itself. No neighbour outside the picture
        // has any weight, so the border methods must not differ.
        EXPECT_EQ(Pixels(dest.Get()), Pixels(grid.Get())) << "identity with border " << border;
    }
    // The right-hand neighbour: kernel (row 1, column 2) takes pixel (x + 1, y).
    Put(kernel.Get(), "Element", Variant(0.0), {1, 1});
    Put(kernel.Get(), "Element", Variant(1.0), {1, 2});
    EXPECT_EQ(Get(kernel.Get(), "Divider").Double(), 1);
    for (short border : {short{1}, short{2}}) {
        ComPtr<IDispatch> dest = NewImage();
        ASSERT_EQ(Status("Convolute", {Variant(grid.Get()), Variant(dest.Get()), border, Variant(kernel.Get())}), 0);
        std::vector<double> expected;
        for (long y = 0; y < h; ++y)
            for (long x = 0; x < w; ++x) expected.push_back(x + 1 < w ? at(x + 1, y) : border == 1 ? at(w - 1, y) : 0);
        EXPECT_EQ(Pixels(dest.Get()), expected) << "border " << border;
    }
    // A divider of 2 halves the sum, halves rounded to even.
    Put(kernel.Get(), "Divider", 2.0);
    // The kernel still takes the right-hand neighbour, so the sums are 3, 5, 7 and, at the edge, 7
    // once more.
    ComPtr<IDispatch> odd = MakeImage(kU8, 4, 1, {1, 3, 5, 7}), dest = NewImage();
    ASSERT_EQ(Status("Convolute", {Variant(odd.Get()), Variant(dest.Get()), short{1}, Variant(kernel.Get())}), 0);
    EXPECT_EQ(Pixels(dest.Get()), (std::vector<double>{2, 2, 4, 4}));  // 3/2, 5/2, 7/2, 7/2
    for (bool raise : {false, true}) {
        ExceptionsOn(raise);
        EXPECT_EQ(
            Try(vision.Get(), "Convolute", {Variant(grid.Get()), Variant(grid.Get()), short{3}, Variant(kernel.Get())})
                .scode,
            static_cast<SCODE>(0x800A017C));
    }
}

TEST_F(OutsidePaths, APointHeldWhileAnotherIsRemovedKeepsItsCoordinates) {
    ComPtr<IDispatch> points =
        AsObject(Call(vision.Get(), "MakePoints", {Array1D(VT_R4, {0, 1, 2, 3}), Array1D(VT_R4, {10, 11, 12, 13})}));
    // Items are counted from 1, so this is the point (2, 12). After the first point is removed it
    // is item 2, and the object held here must go on standing for the same point.
    ComPtr<IDispatch> third = AsObject(Call(points.Get(), "Item", {3}));
    Call(points.Get(), "Remove", {1});
    EXPECT_EQ(Get(points.Get(), "Count").Long(), 3);
    EXPECT_EQ(PointCoordinates(points.Get()), (std::vector<std::pair<double, double>>{{1, 11}, {2, 12}, {3, 13}}));
    EXPECT_EQ(Get(third.Get(), "X").Double(), 2);
    EXPECT_EQ(Get(third.Get(), "Y").Double(), 12);
    // Writing through the held face changes the collection's point.
    Put(third.Get(), "X", 22.5);
    // The collection is asked for item 2 anew, so the value is read from the collection and not
    // from the object that was written.
    EXPECT_EQ(Get(AsObject(Call(points.Get(), "Item", {2})).Get(), "X").Double(), 22.5);
    // Added points start at zero and come after the others.
    ComPtr<IDispatch> added = AsObject(Call(points.Get(), "Add", {2}));
    EXPECT_EQ(Get(points.Get(), "Count").Long(), 5);
    EXPECT_EQ(Get(added.Get(), "X").Double(), 0);
    // Add was asked for two points and returned the first of them: the 7 appears in the fourth
    // place, and the fifth stays (0, 0).
    Put(added.Get(), "Y", 7.0);
    EXPECT_EQ(PointCoordinates(points.Get()),
              (std::vector<std::pair<double, double>>{{1, 11}, {22.5, 12}, {3, 13}, {0, 7}, {0, 0}}));
    // Adding made the collection longer. The object held since the beginning must still lead to
    // its point.
    EXPECT_EQ(Get(third.Get(), "X").Double(), 22.5);
}

TEST_F(OutsidePaths, ResultsDoNotDependOnTheCoresInUseOrOnABusyMachine) {
    ExceptionsOn(false);
    const long w = 97, h = 61;  // odd sizes, so that no split of the rows comes out even
    std::vector<double> noise;
    unsigned seed = 99;
    // Random-looking bytes from the fixed seed 99, the first one being 111. A row left out or
    // computed twice changes the results, which a smooth picture could hide.
    for (long i = 0; i < w * h; ++i) noise.push_back((seed = seed * 1103515245u + 12345u) >> 24);
    ComPtr<IDispatch> source = MakeImage(kU8, w, h, noise);
    ComPtr<IDispatch> kernel = AsObject(Call(vision.Get(), "CreateRkTavoKernel"));
    Call(kernel.Get(), "LoadKernel", {2, 5, 0});
    // Runs five methods on the same source, each into an image of its own, and returns all the
    // pixels. Two runs can then be compared as whole lists, number by number and without a
    // tolerance.
    const auto run = [&] {
        std::vector<std::vector<double>> results;
        const auto keep = [&](const char* method, std::vector<Variant> arguments, IDispatch* dest) {
            EXPECT_EQ(Status(method, std::move(arguments)), 0) << method;
            results.push_back(Pixels(dest));
        };
        ComPtr<IDispatch> a = NewImage(), b = NewImage(), c = NewImage(), d = NewImage(), e = NewImage(kComplex);
        keep("MedianFilter", {Variant(source.Get()), Variant(a.Get()), 5, 5}, a.Get());
        keep("Rotate", {Variant(source.Get()), Variant(b.Get()), 33.0, 0, 3}, b.Get());
        keep("Resample2", {Variant(source.Get()), Variant(c.Get()), 3, 151, 45}, c.Get());
        keep("Convolute", {Variant(source.Get()), Variant(d.Get()), short{0}, Variant(kernel.Get())}, d.Get());
        keep("FFT", {Variant(source.Get()), Variant(e.Get())}, e.Get());
        return results;
    };
    SYSTEM_INFO system;
    GetSystemInfo(&system);
    const long original = Get(vision.Get(), "CoreUtilization").Long();
    // The run on a single core gives the reference for all the others.
    Put(vision.Get(), "CoreUtilization", 1L);
    const auto single = run();
    Put(vision.Get(), "CoreUtilization", static_cast<long>(system.dwNumberOfProcessors));
    EXPECT_EQ(run(), single) << "all cores";
    // Every core kept busy by other threads.
    std::atomic<bool> stop{false};
    std::vector<std::thread> spinners;
    // One thread for each processor, counting until it is told to stop. The counter is volatile so
    // that the loop has something it must do, and it belongs to its thread alone.
    for (DWORD i = 0; i < system.dwNumberOfProcessors; ++i)
        spinners.emplace_back([&stop] {
            volatile unsigned long spin = 0;
            while (!stop.load(std::memory_order_relaxed)) spin = spin + 1;
        });
    // Two runs in a row while the threads spin. The results are kept and compared only after the
    // threads have ended.
    const auto busy = run(), again = run();
    stop = true;
    // Every thread has to be joined before the vector goes, since destroying a std::thread that is
    // still joinable ends the program.
    for (std::thread& t : spinners) t.join();
    EXPECT_EQ(busy, single) << "busy machine";
    EXPECT_EQ(again, single) << "busy machine, twice";
    // The core count also holds for other controls, so it is put back for the tests that follow.
    Put(vision.Get(), "CoreUtilization", original);
}

TEST_F(OutsidePaths, AnAcquisitionImagesSkipCountAndBorderComeBackWithTheSavedControl) {
    Container container;
    container.Embed("RkTavoControlsLib.RkTavo.1");
    // Looks the image up by its number on each call. The container is closed and filled again
    // between the parts of the test, so an object kept from before would belong to the old
    // control.
    const auto image = [&](long index) {
        return AsObject(Call(AsObject(Get(container.Dispatch(), "Images")).Get(), "Item", {index}));
    };
    // The control starts with one image, and adding two gives three. Image 1 is left at its
    // defaults, so the loads are also checked for not giving it the others' values.
    Call(AsObject(Get(container.Dispatch(), "Images")).Get(), "Add", {2L});
    Put(image(2).Get(), "SkipCount", 7L);
    Put(image(2).Get(), "BorderWidth", 4L);
    Put(image(3).Get(), "SkipCount", 1L);
    Put(image(3).Get(), "Channel", 3L);  // kept by the image only
    const auto expectLoaded = [&](const char* how) {
        SCOPED_TRACE(how);
        ASSERT_EQ(Get(AsObject(Get(container.Dispatch(), "Images")).Get(), "Count").Long(), 3);
        EXPECT_EQ(Get(image(1).Get(), "SkipCount").Long(), 0);
        EXPECT_EQ(Get(image(1).Get(), "BorderWidth").Long(), 2);
        EXPECT_EQ(Get(image(2).Get(), "SkipCount").Long(), 7);
        EXPECT_EQ(Get(image(2).Get(), "BorderWidth").Long(), 4);
        EXPECT_EQ(Get(image(3).Get(), "SkipCount").Long(), 1);
        // The channel was set to 3 before saving but is not among the saved settings, so it comes
        // back as -1, the value of a new image.
        EXPECT_EQ(Get(image(3).Get(), "Channel").Long(), -1);
    };
    // Through a stream.
    ComPtr<IStream> stream;
    ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, stream.Put()), S_OK);
    ASSERT_EQ(container.Query<IPersistStreamInit>(IID_IPersistStreamInit)->Save(stream.Get(), TRUE), S_OK);
    // Through a property bag.
    auto* bag = new PropertyBag();
    // Both copies are saved from the same running control before it is closed. The bag was made
    // with new and has no smart pointer around it, so its reference is given up by hand at the
    // end.
    ASSERT_EQ(container.Query<IPersistPropertyBag>(IID_IPersistPropertyBag)->Save(bag, TRUE, TRUE), S_OK);
    container.Close();
    container.Embed("RkTavoControlsLib.RkTavo.1", false);
    const LARGE_INTEGER start{};
    // Saving left the position at the end of the data. Load reads from the present position, so
    // the stream is wound back first.
    stream->Seek(start, STREAM_SEEK_SET, nullptr);
    ASSERT_EQ(container.Query<IPersistStreamInit>(IID_IPersistStreamInit)->Load(stream.Get()), S_OK);
    expectLoaded("stream");
    container.Close();
    // A new control again, so that the values found after this load come from the bag and not from
    // the stream loaded before.
    container.Embed("RkTavoControlsLib.RkTavo.1", false);
    ASSERT_EQ(container.Query<IPersistPropertyBag>(IID_IPersistPropertyBag)->Load(bag, nullptr), S_OK);
    expectLoaded("property bag");
    bag->Release();
    container.Close();
}

TEST_F(OutsidePaths, FractionalShapesRoundAlikeInEveryDrawingAndReadingPath) {
    ExceptionsOn(false);
    const long w = 12, h = 8;
    // A flat grey of 40, new on each call. Drawing with 200 or inverting to 215 both change it, so
    // every touched pixel can be recognised.
    const auto canvas = [&] { return MakeImage(kU8, w, h, std::vector<double>(w * h, 40)); };
    const auto line = [&](double x1, double y1, double x2, double y2) {
        return AsObject(Call(vision.Get(), "MakeLine", {x1, y1, x2, y2}));
    };
    const auto oval = [&](double l, double t, double wi, double he) {
        return AsObject(Call(vision.Get(), "MakeOval", {l, t, wi, he}));
    };
    // Lines: (1.5, 2.5) to (10.4, -0.5) is drawn from (2, 3) to (10, -1).
    ComPtr<IDispatch> a = canvas(), b = canvas();
    // The end point lies one row above the picture, so the line also has to be cut at the edge.
    // The version with fractions must round before it is cut to give the same pixels.
    ASSERT_EQ(Status("DrawLine", {Variant(a.Get()), Variant(a.Get()), 2, 3, 10, -1, short{1}, 200.0}), 0);
    ASSERT_EQ(
        Status("DrawLine2", {Variant(b.Get()), Variant(b.Get()), Variant(line(1.5, 2.5, 10.4, -0.5).Get()), 1L, 200.0}),
        0);
    EXPECT_EQ(Pixels(b.Get()), Pixels(a.Get()));
    // Equal pictures alone would prove nothing if neither call had drawn, so the result is also
    // compared with an empty canvas.
    EXPECT_NE(Pixels(a.Get()), Pixels(canvas().Get())) << "the line was drawn";
    // Ovals: (0.5, 1.4, 8.5, 5.5) is the oval of (1, 1, 9, 6); everything drawn lies inside that box.
    for (short mode = 0; mode <= 3; ++mode) {
        ComPtr<IDispatch> c = canvas(), d = canvas();
        ASSERT_EQ(Status("DrawOval", {Variant(c.Get()), Variant(c.Get()), 1, 1, 9, 6, mode, 200.0}), 0);
        ASSERT_EQ(Status("DrawOval2", {Variant(d.Get()), Variant(d.Get()), Variant(oval(0.5, 1.4, 8.5, 5.5).Get()),
                                       long{mode}, 200.0}),
                  0);
        const std::vector<double> drawn = Pixels(c.Get());
        EXPECT_EQ(Pixels(d.Get()), drawn) << "mode " << mode;
        // The pixels that changed are counted and each is checked against columns 1 to 9 and rows
        // 1 to 6. The count must not be 0, or the check of the box would pass without having
        // looked at anything.
        long changed = 0;
        for (long y = 0; y < h; ++y)
            for (long x = 0; x < w; ++x)
                if (drawn[y * w + x] != 40) {
                    ++changed;
                    EXPECT_TRUE(x >= 1 && x < 10 && y >= 1 && y < 7) << x << ", " << y << " mode " << mode;
                }
        EXPECT_GT(changed, 0) << "mode " << mode;
        EXPECT_EQ(drawn[1 * w + 1], 40) << "the box's corner lies outside the oval, mode " << mode;
    }
    // Reading and writing along a line given in fractions.
    ComPtr<IDispatch> grid = Grid(w, h);
    Variant plain, shaped;
    ASSERT_EQ(Status("GetLine", {Variant(grid.Get()), 1, 0, 4, 3, Variant::ByRef(&plain)}), 0);
    // The line (0.5, -0.4) to (3.5, 2.5) rounds to (1, 0) and (4, 3), the ends given in whole
    // numbers above. Reading and, further down, writing must both choose the same pixels.
    ASSERT_EQ(
        Status("GetLine2", {Variant(grid.Get()), Variant(line(0.5, -0.4, 3.5, 2.5).Get()), Variant::ByRef(&shaped)}),
        0);
    EXPECT_EQ(Flat(shaped), Flat(plain));
    ComPtr<IDispatch> e = canvas(), f = canvas();
    ASSERT_EQ(Status("SetLine", {Variant(e.Get()), 1, 0, 4, 3, plain}), 0);
    ASSERT_EQ(Status("SetLine2", {Variant(f.Get()), Variant(line(0.5, -0.4, 3.5, 2.5).Get()), plain}), 0);
    EXPECT_EQ(Pixels(f.Get()), Pixels(e.Get()));
    // An overlay rounds the same way: both rectangles merge alike.
    ComPtr<IDispatch> g = canvas(), k = canvas();
    Call(AsObject(Call(AsObject(Get(g.Get(), "Overlays")).Get(), "Item", {1})).Get(), "DrawRectangle",
         {Variant(Rect(1, 1, 3, 2).Get()), 1});
    Call(AsObject(Call(AsObject(Get(k.Get(), "Overlays")).Get(), "Item", {1})).Get(), "DrawRectangle",
         {Variant(Rect(0.5, 1.4, 2.5, 1.5).Get()), 1});
    Call(AsObject(Call(AsObject(Get(g.Get(), "Overlays")).Get(), "Item", {1})).Get(), "Merge");
    Call(AsObject(Call(AsObject(Get(k.Get(), "Overlays")).Get(), "Item", {1})).Get(), "Merge");
    EXPECT_EQ(Pixels(k.Get()), Pixels(g.Get()));
}

TEST_F(OutsidePaths, AnOptionsObjectThatRefusedAValueWritesWithTheOneItKept) {
    ComPtr<IDispatch> picture = ImageOf(MakeSample(kU8));
    // Writes the picture with the given options and returns the bytes of the file, so that two
    // ways of giving the same options can be compared by their output.
    const auto written = [&](const char* writer, Variant options, const std::string& name) {
        EXPECT_EQ(Status(writer, {Variant(picture.Get()), Path(name).c_str(), options}), 0) << name;
        return TestFolder::Bytes(Path(name));
    };
    ComPtr<IDispatch> jpeg = AsObject(Call(vision.Get(), "CreateRkTavoJPEGFileOptions"));
    Put(jpeg.Get(), "Quality", 1000L);
    EXPECT_EQ(TryPut(jpeg.Get(), "Quality", -5L).scode, static_cast<SCODE>(0x800A017C));
    // The object had quality 1000 when it refused -5. Its file must be the same as one written
    // with the plain number 1000.
    EXPECT_EQ(written("WriteJPEGFile", Variant(jpeg.Get()), "kept.jpg"), written("WriteJPEGFile", 1000L, "plain.jpg"));
    // This shows that the quality does change the file. Without it the equality above would also
    // hold if the writer paid no attention to the option.
    EXPECT_NE(written("WriteJPEGFile", 750L, "default.jpg"), written("WriteJPEGFile", 1000L, "plain.jpg"));

    ComPtr<IDispatch> tiff = AsObject(Call(vision.Get(), "CreateRkTavoTIFFFileOptions"));
    Put(tiff.Get(), "CompressionMethod", 3L);
    Put(tiff.Get(), "RowsPerStrip", 2L);
    Put(tiff.Get(), "Photometric", 0L);
    EXPECT_EQ(TryPut(tiff.Get(), "CompressionMethod", 4L).scode, static_cast<SCODE>(0x800A017C));
    // A negative strip height is refused with another code than the two settings that are chosen
    // from a list.
    EXPECT_EQ(TryPut(tiff.Get(), "RowsPerStrip", -1L).scode, static_cast<SCODE>(0x800A0005));
    EXPECT_EQ(TryPut(tiff.Get(), "Photometric", 2L).scode, static_cast<SCODE>(0x800A017C));
    // This second object gets the same three settings but is never given a bad one, so it tells
    // what the first should write.
    ComPtr<IDispatch> same = AsObject(Call(vision.Get(), "CreateRkTavoTIFFFileOptions"));
    Put(same.Get(), "CompressionMethod", 3L);
    Put(same.Get(), "RowsPerStrip", 2L);
    Put(same.Get(), "Photometric", 0L);
    EXPECT_EQ(written("WriteTIFFFile", Variant(tiff.Get()), "kept.tif"),
              written("WriteTIFFFile", Variant(same.Get()), "same.tif"));
    EXPECT_NE(written("WriteTIFFFile", Variant(tiff.Get()), "kept.tif"), written("WriteTIFFFile", 3L, "zip.tif"));

    ComPtr<IDispatch> png = AsObject(Call(vision.Get(), "CreateRkTavoPNGFileOptions"));
    Put(png.Get(), "CompressionSpeed", 0L);
    EXPECT_EQ(TryPut(png.Get(), "CompressionSpeed", -1L).scode, static_cast<SCODE>(0x800A017C));
    EXPECT_EQ(written("WritePNGFile", Variant(png.Get()), "kept.png"), written("WritePNGFile", 0L, "plain.png"));
}

TEST_F(OutsidePaths, AUniformMosaicDecodesToItsGreyInEveryPattern) {
    ExceptionsOn(false);
    std::vector<double> identity(256);
    for (int i = 0; i < 256; ++i) identity[i] = i;
    // All pixels of the mosaic are 100, or 0x64. Whichever colour a pixel stands for, its
    // neighbours give the same value, so every pattern must decode to 0x646464.
    ComPtr<IDispatch> mosaic = MakeImage(kU8, 8, 6, std::vector<double>(48, 100));
    for (long pattern = 0; pattern <= 3; ++pattern) {
        ComPtr<IDispatch> colour = NewImage(kRGB32);
        ASSERT_EQ(
            Status("BayerColorDecode", {Variant(mosaic.Get()), Variant(colour.Get()), pattern, 8,
                                        Array1D(VT_I4, identity), Array1D(VT_I4, identity), Array1D(VT_I4, identity)}),
            0)
            << pattern;
        EXPECT_EQ(Get(colour.Get(), "Width").Long(), 8);
        EXPECT_EQ(Get(colour.Get(), "Height").Long(), 6);
        std::vector<double> pixels = Pixels(colour.Get());
        // The fourth byte is dropped, as only the three colour channels are compared.
        for (double& p : pixels) p = static_cast<double>(static_cast<unsigned long>(p) & 0xFFFFFF);
        EXPECT_EQ(pixels, std::vector<double>(48, 0x646464)) << "pattern " << pattern;
    }
    // The tables the module computes fit the decoder at the same bit depth.
    for (long depth : {8L, 12L}) {
        Variant red, green, blue;
        ASSERT_EQ(Status("CalculateBayerColorLUT",
                         {1.0, 1.0, 1.0, depth, Variant::ByRef(&red), Variant::ByRef(&green), Variant::ByRef(&blue)}),
                  0);
        // Depths above 8 bits need an entry for each of the 65536 values of a 16-bit pixel, 8 bits
        // only 256. These are the two lengths the decoder accepted or refused in the failure cases
        // earlier.
        EXPECT_EQ(Flat(red).size(), depth > 8 ? 65536u : 256u);
        // The 12-bit tables go with a signed 16-bit source holding 1000, the 8-bit ones with the
        // mosaic above. Only the success of the decoding is checked here, not the colours.
        ComPtr<IDispatch> source = depth > 8 ? MakeImage(kI16, 8, 6, std::vector<double>(48, 1000)) : mosaic;
        ComPtr<IDispatch> colour = NewImage(kRGB32);
        EXPECT_EQ(
            Status("BayerColorDecode", {Variant(source.Get()), Variant(colour.Get()), 0, depth, red, green, blue}), 0)
            << depth;
    }
}

TEST_F(OutsidePaths, TextLiesOnTheSideOfItsPointThatTheAlignmentsSay) {
    ExceptionsOn(false);
    // The point lies in the middle of the picture, 80 pixels from the sides and 30 from top and
    // bottom, so the text has room wherever the alignment puts it.
    const long w = 160, h = 60, ox = 80, oy = 30;
    ComPtr<IDispatch> options = AsObject(Call(vision.Get(), "CreateRkTavoTextOptions"));
    Put(options.Get(), "Size", 16L);
    Put(options.Get(), "ForeColor", 0xFFFFFFL);
    for (short horizontal = 0; horizontal <= 2; ++horizontal)
        for (short vertical = 0; vertical <= 2; ++vertical) {
            SCOPED_TRACE("alignment " + std::to_string(horizontal) + ", " + std::to_string(vertical));
            Put(options.Get(), "HorizontalAlignment", horizontal);
            Put(options.Get(), "VerticalAlignment", vertical);
            std::vector<double> first;
            for (int twice = 0; twice < 2; ++twice) {
                // The background is black and the text white, so each pixel that is not 0 belongs
                // to the text.
                ComPtr<IDispatch> image = MakeImage(kU8, w, h, std::vector<double>(w * h, 0));
                Variant width(0L);
                ASSERT_EQ(Status("DrawText2", {Variant(image.Get()), Variant(image.Get()), Variant(Point(ox, oy).Get()),
                                               Variant(options.Get()), "HIH", Variant::ByRef(&width)}),
                          0);
                EXPECT_GT(width.Long(), 0);
                const std::vector<double> pixels = Pixels(image.Get());
                // The box starts inside out, so that the first pixel found sets all four sides. If
                // nothing was drawn, maxX stays -1 and the ASSERT below stops the test before the
                // sides are judged.
                long minX = w, maxX = -1, minY = h, maxY = -1;
                for (long y = 0; y < h; ++y)
                    for (long x = 0; x < w; ++x)
                        if (pixels[y * w + x] != 0)
                            minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y),
                            maxY = std::max(maxY, y);
                ASSERT_GE(maxX, 0) << "nothing was drawn";
                // Alignment 0 starts the text at the point, 1 puts it on both sides and 2 ends it
                // there. One pixel of play is allowed, as a letter's edge need not fall exactly on
                // the point.
                if (horizontal == 0) {
                    EXPECT_GE(minX, ox - 1);
                }
                if (horizontal == 1) {
                    EXPECT_TRUE(minX < ox && maxX > ox) << minX << ".." << maxX;
                }
                if (horizontal == 2) {
                    EXPECT_LE(maxX, ox + 1);
                }
                // Vertically the point is the text's bottom, its top, or the baseline of its capitals.
                if (vertical == 1) {
                    EXPECT_GE(minY, oy - 1);
                } else {
                    EXPECT_LE(maxY, oy + 1);
                    EXPECT_LT(minY, oy - 4);
                }
                // The second drawing uses a new image and the same options object, so anything the
                // first drawing had changed in the options would show as a difference.
                if (twice == 0) {
                    first = pixels;
                } else {
                    EXPECT_EQ(pixels, first) << "the same text drawn twice";
                }
            }
        }
}
