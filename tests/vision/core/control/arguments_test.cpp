// What a script passes to the vision control and gets back: output variables, conversions of numbers,
// enumerations and the kinds of value that stand for an image.
#include <cmath>
#include <limits>

#include "tests/vision/core/files/files_folder.h"
#include "tests/vision/core/vision_fixture.h"

using namespace test;
using namespace vision_test;

namespace {
// The scode expected wherever a value is refused as not in its enumeration.
constexpr SCODE kWrongObject = static_cast<SCODE>(0x800A017C);
// With this measurement the particle of two pixels in the first test gives 2.
constexpr long kMeasurementArea = 35;

// Adds nothing to the base fixture; it gives these tests a suite name of their own.
class VisionArguments : public VisionTest {};
}  // namespace

TEST_F(VisionArguments, AVariableThatHoldsNoResultIsAnOutputNotAMissingArgument) {
    ComPtr<IDispatch> empty = MakeImage(0, 4, 3, std::vector<double>(12, 0));
    // The two set pixels lie side by side in the middle row, columns 1 and 2, so they form one
    // particle.
    ComPtr<IDispatch> particle = MakeImage(0, 4, 3, {0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0});
    Variant values;
    Call(vision.Get(), "ParticleMeasurement", {Variant(empty.Get()), kMeasurementArea, Variant::ByRef(&values)});
    // No particles means no array. The variable then holds the same error value that COM uses for
    // an argument left out, so a script that reuses it passes something that looks like a missing
    // argument.
    ASSERT_EQ(values.Type(), VT_ERROR);
    EXPECT_EQ(values.Get()->scode, DISP_E_PARAMNOTFOUND);
    // The same variable again, now for an image with a particle of two pixels.
    Call(vision.Get(), "ParticleMeasurement", {Variant(particle.Get()), kMeasurementArea, Variant::ByRef(&values)});
    // The variable came by reference, and that marks it as an output whatever it holds. If its
    // content were taken for a missing argument, this second result would never arrive.
    EXPECT_EQ(Elements(values), std::vector<double>{2});

    // Typed outputs the same: variables left holding "no result" are filled.
    TestFolder folder;
    const std::string path = folder / "picture.png";
    ASSERT_EQ(Call(vision.Get(), "WriteImage", {Variant(particle.Get()), path.c_str(), 4L}).Long(), 0);
    // Each variable starts with the "left out" value but is passed by reference below, so all four
    // must be accepted as outputs.
    Variant format = Variant::Missing(), bits = Variant::Missing(), width = Variant::Missing(),
            height = Variant::Missing();
    Call(vision.Get(), "GetFileInfo",
         {path.c_str(), Variant::ByRef(&format), Variant::ByRef(&bits), Variant::ByRef(&width),
          Variant::ByRef(&height)});
    // The type is checked as well as the number: the old error type must be replaced, not just the
    // value beneath it.
    EXPECT_EQ(width.Type(), VT_I4);
    EXPECT_EQ(width.Long(), 4);
    EXPECT_EQ(height.Long(), 3);
    // An output that is itself left out is still refused.
    EXPECT_EQ(
        Try(vision.Get(), "GetFileInfo",
            {path.c_str(), Variant::Missing(), Variant::ByRef(&bits), Variant::ByRef(&width), Variant::ByRef(&height)})
            .description,
        "Value is illegal.");
}

// The file does not exist, so GetFileInfo fails. Two settings of ExceptionOnError times two kinds
// of last output give four rounds, and the same variables go through all of them, so a write in
// any round shows.
TEST_F(VisionArguments, AFailedCallLeavesTheCallersOutputsAlone) {
    TestFolder folder;
    const std::string missing = folder / "missing.png";
    // Four different types, one of them Empty, so a variable that was cleared, converted or set to
    // zero on the way to the failure is noticed.
    Variant format(7L), bits("eight"), width(2.5), height;  // Empty
    long typed = 11;
    Variant typedHeight;
    // A reference straight to a C long, as a caller with typed variables passes it. The module
    // writes through this pointer without a Variant between, so `typed` must outlive the calls.
    typedHeight.Get()->vt = VT_BYREF | VT_I4;
    typedHeight.Get()->plVal = &typed;
    for (const bool raise : {true, false}) {
        Put(vision.Get(), "ExceptionOnError", raise);
        for (Variant* last : {&height, &typedHeight}) {
            // The typed reference is passed as it stands, since it is already a reference; the
            // others are wrapped by ByRef.
            const CallResult result =
                Try(vision.Get(), "GetFileInfo",
                    {missing.c_str(), Variant::ByRef(&format), Variant::ByRef(&bits), Variant::ByRef(&width),
                     last == &height ? Variant::ByRef(&height) : typedHeight});
            // When errors are raised the call itself fails; when they are not, it succeeds as far
            // as COM is concerned and the failure is in the return value.
            EXPECT_EQ(result.hr, raise ? DISP_E_EXCEPTION : S_OK);
            if (!raise) {
                EXPECT_EQ(result.value.Long(), -31022);
            }
            EXPECT_EQ(format.Type(), VT_I4);
            EXPECT_EQ(format.Long(), 7);
            EXPECT_EQ(bits.Text(), "eight");
            EXPECT_EQ(width.Type(), VT_R8);
            EXPECT_EQ(height.Type(), VT_EMPTY);
            EXPECT_EQ(typed, 11);
        }
    }
}

// All of these values must be stopped at the conversion to a 32-bit integer, before the
// enumeration is looked at. The last check shows the border: 2147483647 converts and is then
// refused as a wrong enumeration value instead.
TEST_F(VisionArguments, NumbersBeyondAnIntegerOverflowWhateverTheHost) {
    // Rotate reads its interpolation through the optional reader, Resample2 its method as a typed
    // long: the two conversion paths.
    ComPtr<IDispatch> image = MakeImage(0, 2, 2, {1, 2, 3, 4});
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    // 2147483648 is one above the largest 32-bit integer and -2147483649 one below the smallest.
    // The text shows that strings go through the same range check.
    for (const Variant& bad : {Variant(nan), Variant(infinity), Variant(-infinity), Variant(2147483648.0),
                               Variant(-2147483649.0), Variant("1e20")}) {
        // As singles too, where a single holds the same value: NaN and the infinities.
        Variant single = bad;
        // Finite numbers and the text skip this, so for them `single` stays a plain copy of `bad`.
        if (bad.Get()->vt == VT_R8 && !std::isfinite(bad.Get()->dblVal)) {
            single.Get()->vt = VT_R4;
            // The number is read from `bad` because fltVal and dblVal share the same storage in a
            // VARIANT.
            single.Get()->fltVal = static_cast<float>(bad.Get()->dblVal);
        }
        for (const Variant& value : {bad, single}) {
            // The loop's value is const, so a variable is made that can be passed by reference.
            Variant variable(value);
            const CallResult optional =
                Try(vision.Get(), "Rotate",
                    {Variant(image.Get()), Variant(image.Get()), 0.0, 0L, Variant::ByRef(&variable)});
            EXPECT_EQ(optional.hr, DISP_E_OVERFLOW) << bad.Text();
            const CallResult typed =
                Try(vision.Get(), "Resample2",
                    {Variant(image.Get()), Variant(image.Get()), Variant::ByRef(&variable), 2L, 2L});
            EXPECT_EQ(typed.hr, DISP_E_OVERFLOW) << bad.Text();
            // COM stores arguments in reverse, so the index counts from the last one: the two
            // sizes are 0 and 1, and the method, third of five, is 2.
            EXPECT_EQ(typed.argumentError, 2u);
        }
    }
    // The largest integers still convert.
    EXPECT_EQ(Try(vision.Get(), "Resample2", {Variant(image.Get()), Variant(image.Get()), 2147483647.0, 2L, 2L}).scode,
              kWrongObject);
}

// The low 16 bits of these numbers are valid values: 65536 and -65536 end in 0 and 65537 ends in
// 1. A check made after cutting the number down to a short would let them through.
TEST_F(VisionArguments, EnumerationsAreCheckedOnTheirWholeValue) {
    ComPtr<IDispatch> image = MakeImage(0, 2, 2, {1, 2, 3, 4});
    ComPtr<IDispatch> annulus = Create("RkTavoAnnulus");
    Call(annulus.Get(), "Initialize", {1.0, 1.0, 0.0, 1.0, 0.0, 0.0});
    TestFolder folder;
    const std::string path = folder / "out.tif";
    struct Case {
        const char* member;
        std::vector<Variant> arguments;
    };
    for (const long value : {65536L, 65537L, -65536L}) {
        // Unwrap appears twice because two of its arguments are checked, the fourth and the fifth.
        // View3D's is the tenth, so the six before it are passed as left out.
        const Case cases[] = {
            {"Resample2", {Variant(image.Get()), Variant(image.Get()), value, 2L, 2L}},
            {"Unwrap", {Variant(image.Get()), Variant(image.Get()), Variant(annulus.Get()), value}},
            {"Unwrap", {Variant(image.Get()), Variant(image.Get()), Variant(annulus.Get()), 0L, value}},
            {"Rotate", {Variant(image.Get()), Variant(image.Get()), 0.0, 0L, value}},
            {"Rotate2", {Variant(image.Get()), Variant(image.Get()), 0.0, 0L, value}},
            {"View3D",
             {Variant(image.Get()), Variant(image.Get()), 0L, Variant::Missing(), Variant::Missing(),
              Variant::Missing(), Variant::Missing(), Variant::Missing(), Variant::Missing(), value}},
            {"WriteFile", {Variant(image.Get()), path.c_str(), value + 2}},
        };
        for (const Case& c : cases) {
            const CallResult result = Try(vision.Get(), c.member, c.arguments);
            // Both the code and the text are compared, so a call that fails for another reason
            // does not pass.
            EXPECT_EQ(result.scode, kWrongObject) << c.member << " " << value;
            EXPECT_EQ(result.description, "Value not in enumeration.") << c.member << " " << value;
        }
    }
}

// Inputs and outputs, values and references, a number, a text and an array: whichever way a value
// that is no object reaches an image argument, the error must be the same one about images, not a
// general type mismatch.
TEST_F(VisionArguments, ANumberOrATextPassedAsAnImageIsNoImage) {
    ComPtr<IDispatch> image = MakeImage(0, 2, 1, {1, 2});
    // These are passed by reference in some of the cases, so they must live as long as the table
    // below.
    Variant number(3L), text("picture");
    struct Case {
        const char* member;
        std::vector<Variant> arguments;
    };
    const Case cases[] = {
        {"Threshold", {Variant(image.Get()), 5L}}, {"Threshold", {Variant(image.Get()), Variant::ByRef(&number)}},
        {"FFT", {3L, Variant(image.Get())}},       {"FFT", {Variant::ByRef(&text), Variant(image.Get())}},
        {"FFT", {2.5, Variant(image.Get())}},      {"Copy", {Variant(image.Get()), Array1D(VT_I4, {1, 2})}},
    };
    for (const Case& c : cases) {
        const CallResult result = Try(vision.Get(), c.member, c.arguments);
        // ASSERT, because the other fields describe the error only if the call raised one.
        ASSERT_EQ(result.hr, DISP_E_EXCEPTION) << c.member;
        EXPECT_EQ(result.scode, static_cast<SCODE>(0x800A0005)) << c.member;
        EXPECT_EQ(result.description, "Invalid Image object.") << c.member;
        EXPECT_EQ(result.helpContext, 210u) << c.member;
    }
    // Object arguments of other classes keep the conversion's own refusal.
    EXPECT_EQ(Try(vision.Get(), "Unwrap", {Variant(image.Get()), Variant(image.Get()), 3L}).hr, DISP_E_TYPEMISMATCH);
}

TEST_F(VisionArguments, AnArrayOfThreeDimensionsIsTakenWhereAnyShapeIsAndRefusedWhereNot) {
    // 2 x 2 x 2 elements 10 to 17 in memory order.
    SAFEARRAYBOUND bounds[3] = {{2, 0}, {2, 0}, {2, 0}};
    SAFEARRAY* array = SafeArrayCreate(VT_I4, 3, bounds);
    long* elements = nullptr;
    SafeArrayAccessData(array, reinterpret_cast<void**>(&elements));
    // The elements are written through one pointer in memory order, so the expected results do not
    // depend on how the three indices are arranged.
    for (long i = 0; i < 8; ++i) elements[i] = 10 + i;
    // This must come before the array is released: a SAFEARRAY that is still locked cannot be
    // destroyed.
    SafeArrayUnaccessData(array);
    VARIANT wrapped;
    VariantInit(&wrapped);
    wrapped.vt = VT_ARRAY | VT_I4;
    // From here `wrapped` owns the array, so the VariantClear below destroys it and no separate
    // SafeArrayDestroy is needed.
    wrapped.parray = array;
    Variant cube(wrapped);
    VariantClear(&wrapped);

    // A lookup table takes every element in order; the entries past them keep their own value.
    ComPtr<IDispatch> source = MakeImage(0, 4, 1, {0, 1, 7, 8});
    ComPtr<IDispatch> dest = NewImage();
    EXPECT_EQ(Call(vision.Get(), "UserLookup", {Variant(source.Get()), Variant(dest.Get()), cube}).Long(), 0);
    EXPECT_EQ(Elements(Call(dest.Get(), "ImageToArray")), (std::vector<double>{10, 11, 17, 8}));
    // Colours keep their shape, every element converted.
    Variant red, green, blue;
    EXPECT_EQ(Call(vision.Get(), "IntegerToColorValue",
                   {cube, 0L, Variant::ByRef(&red), Variant::ByRef(&green), Variant::ByRef(&blue)})
                  .Long(),
              0);
    // The result must have three dimensions like the input; comparing the elements alone would not
    // notice a flattened array.
    EXPECT_EQ(SafeArrayGetDim(red.Get()->parray), 3u);
    // The numbers 10 to 17 come out wholly as red, which leaves blue at 0 for all eight.
    EXPECT_EQ(Elements(red), (std::vector<double>{10, 11, 12, 13, 14, 15, 16, 17}));
    EXPECT_EQ(Elements(blue), std::vector<double>(8, 0));
    // Pixels want two dimensions, a line one: the invalid VARIANT type, not a memory error.
    const SCODE invalidVariantType = static_cast<SCODE>(0x800A0000 + 30003);
    EXPECT_EQ(Try(dest.Get(), "ArrayToImage", {cube}).scode, invalidVariantType);
    // The same value that was a good lookup table is refused here: the dimensions decide, not the
    // elements.
    EXPECT_EQ(Try(vision.Get(), "SetLine", {Variant(dest.Get()), 0L, 0L, 3L, 0L, cube}).scode, invalidVariantType);
}

// The test needs the real clipboard and replaces what it holds. Another program that writes to it
// between these calls would change the result.
TEST_F(VisionArguments, ClipboardFlagsAreBooleans) {
    ComPtr<IDispatch> image = MakeImage(0, 2, 1, {1, 2});
    ASSERT_EQ(Call(vision.Get(), "WriteImageToClipboard", {Variant(image.Get())}).Long(), 0);
    ComPtr<IDispatch> read = NewImage();
    // `table` is passed because the call has an output in that place; the test does not check it.
    Variant has, table, clip;
    Call(vision.Get(), "ReadImageFromClipboard", {Variant(read.Get()), Variant::ByRef(&has)});
    Call(vision.Get(), "ClipboardToImage", {Variant(read.Get()), Variant::ByRef(&table), Variant::ByRef(&clip)});
    for (const Variant* flag : {&has, &clip}) {
        EXPECT_EQ(flag->Type(), VT_BOOL);
        // The raw field is compared because a COM True is -1: a flag stored as 1 would pass a test
        // for nonzero, but Not in a script would turn it into -2, which is still true.
        EXPECT_EQ(flag->Get()->boolVal, VARIANT_TRUE);
    }
}

// COM scripts have no unsigned 32-bit type, so such values must travel as signed Longs with the
// same bits.
TEST_F(VisionArguments, ColoursAndOtherUnsignedValuesAreLongs) {
    ComPtr<IDispatch> image = MakeImage(0, 2, 1, {1, 2});
    ComPtr<IDispatch> overlay = AsObject(Call(AsObject(Get(image.Get(), "Overlays")).Get(), "Item", {Variant(1L)}));
    ComPtr<IDispatch> text = AsObject(Call(vision.Get(), "CreateRkTavoTextOptions"));
    // A system colour as a Long, and every bit set written as a number above the Longs.
    const std::pair<Variant, long> cases[] = {{Variant(0x123456L), 0x123456},
                                              {Variant(static_cast<long>(0x80000005)), static_cast<long>(0x80000005)},
                                              {Variant(4294967295.0), -1}};
    for (const auto& [value, expected] : cases) {
        Put(overlay.Get(), "DefaultColor", value);
        const Variant read = Get(overlay.Get(), "DefaultColor");
        // The type must be VT_I4 even for the value that went in as a double.
        EXPECT_EQ(read.Type(), VT_I4);
        EXPECT_EQ(read.Long(), expected);
    }
    EXPECT_EQ(Get(text.Get(), "ForeColor").Type(), VT_I4);
    // 2^32 is the first number that no longer fits in 32 bits, so it overflows instead of wrapping
    // to 0.
    EXPECT_EQ(TryPut(overlay.Get(), "DefaultColor", 4294967296.0).hr, DISP_E_OVERFLOW);

    // No member of the type library takes or gives an unsigned 32-bit value.
    wchar_t path[MAX_PATH];
    // The type library is read from the module under test itself, so its path is asked for at run
    // time.
    GetModuleFileNameW(ProductModule(), path, MAX_PATH);
    ComPtr<ITypeLib> library;
    // REGKIND_NONE loads the library without writing it to the registry, so the test leaves the
    // machine's registration as it was.
    ASSERT_EQ(LoadTypeLibEx(path, REGKIND_NONE, library.Put()), S_OK);
    std::vector<std::string> unsigned32;
    for (UINT t = 0; t < library->GetTypeInfoCount(); ++t) {
        ComPtr<ITypeInfo> info;
        library->GetTypeInfo(t, info.Put());
        TYPEATTR* attributes = nullptr;
        // The attributes belong to the type info and must be given back with ReleaseTypeAttr; the
        // same goes for each FUNCDESC below.
        info->GetTypeAttr(&attributes);
        for (UINT f = 0; f < attributes->cFuncs; ++f) {
            FUNCDESC* function = nullptr;
            info->GetFuncDesc(f, &function);
            // IUnknown's and IDispatch's own members are restricted.
            const bool own = !(function->wFuncFlags & FUNCFLAG_FRESTRICTED);
            // The return type is looked at first, then each parameter. A member is listed once
            // however many of its types match.
            bool found = own && function->elemdescFunc.tdesc.vt == VT_UI4;
            for (SHORT p = 0; p < function->cParams; ++p) {
                const TYPEDESC& type = function->lprgelemdescParam[p].tdesc;
                // An output is declared as a pointer, so the type it points to is checked too.
                // lptdesc has a meaning only when vt is VT_PTR, so that test must come first.
                found = found || (own && (type.vt == VT_UI4 || (type.vt == VT_PTR && type.lptdesc->vt == VT_UI4)));
            }
            if (found) {
                BSTR name = nullptr;
                // GetDocumentation allocates the name, which the caller frees once it has been
                // copied into the list.
                info->GetDocumentation(function->memid, &name, nullptr, nullptr, nullptr);
                unsigned32.push_back(Variant(std::wstring(name)).Text());
                SysFreeString(name);
            }
            info->ReleaseFuncDesc(function);
        }
        info->ReleaseTypeAttr(attributes);
    }
    // Comparing the list of names instead of a flag makes a failure print the members at fault.
    EXPECT_EQ(unsigned32, std::vector<std::string>{});
}

TEST_F(VisionArguments, EnumerationPropertiesAreCheckedOnTheirWholeValue) {
    ComPtr<IDispatch> info = AsObject(Call(vision.Get(), "CreateRkTavoFileInformation"));
    ComPtr<IDispatch> classifier = AsObject(Call(vision.Get(), "CreateRkTavoParticleClassifier"));
    ComPtr<IDispatch> preprocessing = AsObject(Get(classifier.Get(), "PreprocessingOptions"));
    ComPtr<IDispatch> engine = Create("RkTavoNearestNeighborEngineOptions");
    // `last` is the highest number that the property accepts.
    const struct {
        IDispatch* object;
        const char* property;
        long last;
    } cases[] = {{info.Get(), "ImageType", 7},
                 {preprocessing.Get(), "AutoThresholdMethod", 4},
                 {preprocessing.Get(), "ParticleType", 1},
                 {engine.Get(), "Method", 2},
                 {engine.Get(), "Metric", 2}};
    for (const auto& c : cases) {
        // Setting the highest value proves that it is allowed and gives the refused writes
        // something to damage; the read after the loop must still find it.
        Put(c.object, c.property, c.last);
        // Just past the end, then two numbers whose low 16 bits are valid: for ImageType, 7 +
        // 65536 = 65543 ends in 7, and -65536 ends in 0.
        for (const long value : {c.last + 1, c.last + 65536, -65536L}) {
            const CallResult result = TryPut(c.object, c.property, value);
            EXPECT_EQ(result.scode, kWrongObject) << c.property << " " << value;
            EXPECT_EQ(result.description, "Value not in enumeration.") << c.property << " " << value;
        }
        EXPECT_EQ(Get(c.object, c.property).Long(), c.last) << c.property;
    }
}

TEST_F(VisionArguments, AnImageIsClearWhenAllItsPixelsAreZero) {
    // U8, I16, SGL, RGB32 and U16: a 5 x 3 image of zeros is clear, one pixel of 1 makes it not.
    for (const short type : {0, 1, 2, 4, 7}) {
        std::vector<double> pixels(15, 0);
        EXPECT_TRUE(Get(MakeImage(type, 5, 3, pixels).Get(), "IsClear").Bool()) << type;
        // Index 13 is column 3 of the last row (2 * 5 + 3), so a check that stops before the end
        // of the pixels would miss it.
        pixels[13] = 1;
        EXPECT_FALSE(Get(MakeImage(type, 5, 3, pixels).Get(), "IsClear").Bool()) << type;
    }
    EXPECT_TRUE(Get(NewImage().Get(), "IsClear").Bool());  // no pixels at all
}

// Driver errors and vision errors are looked up by the same call, and the expected texts begin
// with two line breaks in both cases.
TEST_F(VisionArguments, DriverErrorsAndEveryShortVisionErrorHaveTheirTexts) {
    // A driver text loses its bracketed name and starts with a capital.
    EXPECT_EQ(Call(vision.Get(), "GetErrorText", {-30808L}).Text(),
              "\n\nCan't perform request - acquisition in progress");
    const CallResult raised = Try(vision.Get(), "RaiseError", {-30808L});
    // The scode is 0x800A0000 plus the error number without its minus sign.
    EXPECT_EQ(raised.scode, static_cast<SCODE>(0x800A0000 + 30808));
    EXPECT_EQ(raised.description, "\n\nCan't perform request - acquisition in progress");
    EXPECT_EQ(raised.helpContext, 501u);
    EXPECT_EQ(Call(vision.Get(), "GetErrorText", {-30807L}).Text(),
              "\n\nTimeout: the frame or signal did not come in time");
    // This table hides the fixture's control of the same name, which is why the loops below write
    // this->vision.
    const struct {
        long number;
        const char* text;
    } vision[] = {{-31001, "System error"},
                  {-31012, "Unable to open driver"},
                  {-31039, "Bad number of classes"},
                  {-31052, "Bad complex plane"}};
    for (const auto& c : vision)
        EXPECT_EQ(Call(this->vision.Get(), "GetErrorText", {c.number}).Text(), std::string("\n\n") + c.text);
    // Runs through all 52 numbers, so a gap in the table of texts is reported with the number that
    // has none.
    for (long number = -31001; number >= -31052; --number)
        EXPECT_NE(Call(this->vision.Get(), "GetErrorText", {number}).Text(),
                  "\n\nNo error text exists for this error number.")
            << number;
}

TEST_F(VisionArguments, EveryControlGivesItsOwnDispatchByName) {
    for (const char* progId :
         {"RkTavoControlsLib.RkTavoVision.1", "RkTavoControlsLib.RkTavo.1", "RkTavoControlsLib.RkTavoViewer.1"}) {
        ComPtr<IDispatch> control = Create(progId);
        // The result must be the control itself, not a wrapper, and a second call must return the
        // same pointer.
        ComPtr<IDispatch> own = AsObject(Call(control.Get(), "GetRkDispatch"));
        ASSERT_TRUE(own) << progId;
        EXPECT_EQ(AsObject(Call(control.Get(), "GetRkDispatch")).Get(), own.Get()) << progId;
        ComPtr<IUnknown> a, b;
        // COM promises a stable pointer for IUnknown alone, so two interfaces belong to one object
        // exactly when their IUnknown pointers are equal.
        control->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(a.Put()));
        own->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(b.Put()));
        EXPECT_EQ(a.Get(), b.Get()) << progId;
    }
    EXPECT_EQ(DispidOf(vision.Get(), "MakeArc"), 279);  // the vision control's own number 279
}

TEST_F(VisionArguments, HelpStringsAreTheOnesTheTypeLibraryQuotes) {
    // Looks up the member's number by name and asks the object's own type info for the help text.
    // Without type info or help the result is an empty string, which fails the comparison instead
    // of crashing.
    auto help = [](IDispatch* object, const char* member) {
        ComPtr<ITypeInfo> info;
        object->GetTypeInfo(0, LOCALE_USER_DEFAULT, info.Put());
        BSTR text = nullptr;
        if (info) info->GetDocumentation(DispidOf(object, member), nullptr, &text, nullptr, nullptr);
        const std::string result = text ? Variant(std::wstring(text)).Text() : std::string();
        // The text was allocated for the caller; SysFreeString accepts null, so no check is
        // needed.
        SysFreeString(text);
        return result;
    };
    // The texts are compared character by character, so the run of spaces after "Use" here and the
    // missing space after "instead." in the next one are part of what is expected.
    EXPECT_EQ(help(vision.Get(), "ColorValueConversion"),
              "<strong>Obsolete</strong>&#8212;Use    instead. Maps the value of a color in one color mode into the "
              "value of the same color in another color mode.");
    ComPtr<IDispatch> regions = Create("RkTavoRegions");
    EXPECT_EQ(help(regions.Get(), "TransformRegions"),
              "Obsolete - Use RkTavoVision.TransformRegions instead.Rotates and translates regions in the Regions "
              "collection. Use this method to transform an ROI from one coordinate system to another.");
}
