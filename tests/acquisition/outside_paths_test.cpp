// The acquisition control along the paths a program takes in several steps: every setting through a
// property bag, a stream and a style file into a new control; each failure of a method with
// ExceptionOnError on and off, with its event; configure, acquire, change one setting, acquire again;
// the same acquisition twice.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <atomic>
#include <thread>

#include "tests/acquisition/acquisition_fixture.h"
#include "tests/support/property_bag.h"
#include "tests/vision/core/vision_fixture.h"

namespace acquisition_test {
namespace {

using test::Call;
using test::CallResult;
using test::ComPtr;
using test::Get;
using test::Put;
using test::Try;
using test::Variant;

// Reads a property that holds an object. The calls nest, as in Item(Member(c, "Images").Get(), 1),
// because the inner temporary pointer lives until the whole expression has ended.
ComPtr<IDispatch> Member(IDispatch* object, const char* name) { return test::AsObject(Get(object, name)); }
// Collections count from 1: with a single image in Images, Item(images, 1) is that image.
ComPtr<IDispatch> Item(IDispatch* collection, long index) { return test::AsObject(Call(collection, "Item", {index})); }

// "" is the control, "Color" one of its objects, "Pulses/2" an item of one of its collections.
ComPtr<IDispatch> Resolve(IDispatch* control, const std::string& path) {
    // A reference is added before the raw pointer is wrapped, so the caller's own reference is
    // still there when the returned pointer lets go of its one.
    if (path.empty()) {
        control->AddRef();
        return ComPtr<IDispatch>(control);
    }
    const size_t slash = path.find('/');
    // Without a slash `find` gives npos, and substr(0, npos) is the whole path, so "Color" is read
    // as one member. For "Pulses/2" the slash is at 6: the member is "Pulses" and stol("2") gives
    // item 2.
    ComPtr<IDispatch> object = Member(control, path.substr(0, slash).c_str());
    if (slash == std::string::npos) return object;
    return Item(object.Get(), std::stol(path.substr(slash + 1)));
}

// Turns a value into text for failure messages. Texts get quotes, so that an empty text or one
// with spaces at its end can still be seen in the log.
std::string Shown(const Variant& value) {
    switch (value.Type()) {
        case VT_BSTR:
            return "\"" + value.Text() + "\"";
        case VT_BOOL:
            return value.Bool() ? "True" : "False";
        case VT_R4:
        case VT_R8:
        case VT_DATE:
            // to_string writes six decimals, so 0.125 shows as 0.125000. Two values that differ by
            // less than that look alike in a message although Same tells them apart.
            return std::to_string(value.Double());
        default:
            return std::to_string(value.Long());
    }
}

// The type of `expected` decides how both sides are read. A table entry of short{2} is therefore
// equal to a property that answers with a long 2, and a True is compared as a truth value and not
// as a number.
bool Same(const Variant& expected, const Variant& actual) {
    switch (expected.Type()) {
        case VT_BSTR:
            return actual.Text() == expected.Text();
        case VT_BOOL:
            return actual.Bool() == expected.Bool();
        case VT_R4:
        case VT_R8:
        case VT_DATE:
            // Exact comparison works for the stored settings because the tables use fractions that
            // binary holds exactly, such as 0.125, 33.5 or -45.5. A new entry like 0.1 could fail
            // after a trip through text or a narrower type.
            return actual.Double() == expected.Double();
        default:
            return actual.Long() == expected.Long();
    }
}

// The camera's grey levels of one frame of the scene.
struct Scene {
    // Four bytes for each of 640 x 480 pixels, 1,228,800 in all; the sizes here and in Grey have
    // to agree.
    std::vector<uint8_t> bgrx = std::vector<uint8_t>(640 * 480 * 4);
    explicit Scene(uint32_t frame = 0) {
        // The check is non-fatal because googletest's fatal assertions cannot be used in a
        // constructor. After a failure the test goes on with whatever the buffer holds.
        EXPECT_EQ(hvtavouSimRenderScene(kBoard, frame, bgrx.data(), static_cast<uint32_t>(bgrx.size())), 0);
    }
    double Grey(long x, long y) const {
        // Rows follow each other without padding: pixel (1, 2) starts at byte (2 * 640 + 1) * 4 =
        // 5124. The coordinates are not checked, so a caller has to stay inside 640 x 480.
        const uint8_t* p = &bgrx[(static_cast<size_t>(y) * 640 + x) * 4];
        // The bytes lie as blue, green, red, unused. The weights add up to 1, so white stays 255.
        // The result is not rounded, and for this reason the tests accept a difference of up to 1
        // from the control's whole numbers.
        return 0.299 * p[2] + 0.587 * p[1] + 0.114 * p[0];
    }
    // The mean of a block of `w` x `h` camera pixels, as scaling averages them.
    double Block(long x, long y, long w, long h) const {
        // Sums the unrounded greys and divides once at the end, so a block of 8 x 8 carries no
        // rounding from its 64 parts.
        double sum = 0;
        for (long j = 0; j < h; ++j)
            for (long i = 0; i < w; ++i) sum += Grey(x + i, y + j);
        return sum / (w * h);
    }
};

// Gives the pixels row after row, so that pixel (x, y) is element y * columns + x, and reports
// both sizes through the pointers.
std::vector<double> Pixels(IDispatch* image, long* columns, long* rows) {
    return vision_test::Elements(Call(image, "ImageToArray"), columns, rows);
}

// The largest difference between an image's pixels and f(x, y).
template <class F>
double LargestDifference(IDispatch* image, F expected) {
    // `expected` gets coordinates of the image, not of the camera: a caller whose image is cut or
    // scaled adds the offset or the factor itself. An image without pixels would give 0, so the
    // scale and region tests check Width and Height beforehand.
    long columns = 0, rows = 0;
    const std::vector<double> pixels = Pixels(image, &columns, &rows);
    double largest = 0;
    for (long y = 0; y < rows; ++y)
        for (long x = 0; x < columns; ++x)
            largest = std::max(largest, std::abs(pixels[y * columns + x] - expected(x, y)));
    return largest;
}

// Base of the tests here and of Failures. It adds short ways to reach the control and its images
// to the shared fixture.
class OutsidePaths : public AcquisitionTest {
  public:
    // Public, so that the lambdas in the Failure table, which hold just an OutsidePaths reference,
    // can get at the control.
    IDispatch* Control() { return control(); }

  protected:
    // Looks the image up afresh on each call, so a test that calls it after an acquisition or
    // after Recreate gets the image that the current control holds at that moment.
    ComPtr<IDispatch> Image(long index) { return Item(Member(control(), "Images").Get(), index); }
    ComPtr<IDispatch> Other(test::Container& other) {
        other.Dispatch()->AddRef();
        return ComPtr<IDispatch>(other.Dispatch());
    }
};

// ---------------------------------------------------------------------------------------------
// Every setting a client can make, through each way a container keeps a control.

struct Setting {
    // In the form that Resolve takes. A path with an item, such as "Pulses/2", needs that item to
    // exist before the setting is put or read.
    const char* path;
    const char* name;
    // The variant's type counts twice: it is the type handed to the property, and it selects the
    // comparison in Same. This is why some numbers are written as short{2} and others as 2L.
    Variant value;
};

// In the order a program would set them: AcquisitionType before anything that it moves, a signal's line
// kind before its number.
std::vector<Setting> Settings() {
    // Take reads the settings in this same order, so entry i here belongs to entry i of a
    // snapshot. Each Color value differs from the default listed in
    // KeysAStoredObjectLacksLoadAsTheirDefaults, so a colour key that got lost on the way would
    // show up as a difference.
    return {
        {"", "Interface", "img2"},
        {"", "AcquisitionType", 1L},
        {"", "ROIHeight", 200L},
        {"", "ROIWidth", 300L},
        {"", "ROITop", 7L},
        {"", "ROILeft", 9L},
        {"", "AcquiredImageEnabled", false},
        {"", "ImagesPerEvent", 3L},
        {"", "HScaleMode", short{2}},
        {"", "VScaleMode", short{4}},
        {"", "ErrorEventMask", 0x7FFL},
        {"", "FrameFieldMode", short{0}},
        {"", "Channel", 2L},
        {"", "FrameTimeout", 750L},
        {"", "AcquireField", 2L},
        {"", "StartField", 0L},
        {"", "BlackReferenceVolt", 0.125},
        {"", "WhiteReferenceVolt", 0.625},
        {"", "ImageRep", 4L},
        {"", "VHA", true},
        {"", "CaptureStopBuffers", 5L},
        {"", "SnapColorMode", short{1}},
        {"Color", "Brightness", -3.5},
        {"Color", "Contrast", 0.5},
        {"Color", "Saturation", 1.5},
        {"Color", "AverageCount", 7L},
        {"Color", "HueCoringReplaceValue", 9L},
        {"Color", "ChromaBandwidth", 1L},
        {"Color", "ChromaComb", 1L},
        {"Color", "ChromaPhase", 33.5},
        {"Color", "ChromaProcess", 1L},
        {"Color", "ChromaTrap", false},
        {"Color", "LumaBandwidth", 3L},
        {"Color", "LumaComb", 0L},
        {"Color", "NTSCSetupEnable", true},
        {"Color", "NTSCSetupValue", 5.25},
        {"Color", "PeakingEnable", true},
        {"Color", "RGBCoringLevel", 3L},
        {"Color", "HSLCoringLevel", 11L},
        {"Color", "HueOffsetAngle", -45.5},
        {"Color", "Gain", 2L},
        {"Color", "SoftwareChromaFilter", true},
        {"Encoder", "PhaseAPolarity", true},
        {"Encoder", "Filter", false},
        {"Encoder", "DivideFactor", -3L},
        {"Signals", "TrigFilterExternal", false},
        {"Signals", "TrigFilterSyncBus", false},
        {"Pulses/1", "Delay", 0.25},
        {"Pulses/1", "Width", 0.5},
        {"Pulses/1", "Action", short{2}},
        {"Pulses/1", "SignalSource", short{7}},
        {"Pulses/1", "SignalPolarity", short{1}},
        {"Pulses/1", "SignalLineNumber", short{3}},
        {"Pulses/1", "Units", 1L},
        {"Pulses/1", "Name", "Strobe"},
        {"Pulses/2", "Delay", 0.0},
        {"Pulses/2", "Width", 2.75},
        {"Signals/1", "Line", short{1}},
        {"Signals/1", "LineNumber", 6L},
        {"Signals/1", "Action", short{14}},
        {"Signals/1", "Polarity", short{1}},
        {"Signals/1", "SkipTrigger", 4L},
        {"Signals/1", "Name", "Gate"},
        {"Signals/1", "DestinationLine", short{2}},
        {"Signals/1", "DestinationLineNumber", 0L},
        {"Signals/2", "Line", short{2}},
        {"Signals/2", "LineNumber", 2L},
        {"Signals/2", "Action", short{15}},
        {"Signals/2", "DestinationLine", short{3}},
        {"Signals/2", "DestinationLineNumber", 1L},
    };
}

// Properties that the client cannot set but that a load must give back as they were.
const std::vector<std::pair<const char*, const char*>> kReadOnly = {
    {"", "BitsPerPixel"},
    {"", "AcquisitionWindowTop"},
    {"", "AcquisitionWindowLeft"},
    {"", "AcquisitionWindowWidth"},
    {"", "AcquisitionWindowHeight"},
    {"", "InterfaceType"},
    {"", "IsCalibrated"},
    {"", "CalibrationDate"},
    {"", "ColorImageRep"},
    {"", "ColorMode"},
    {"", "ColorBrightness"},
    {"", "ColorContrast"},
    {"", "ColorSaturation"},
    {"", "ColorAverageCount"},
    {"", "ExceptionOnError"},
    {"Encoder", "PhaseBPolarity"},
    {"Signals", "NumExternalLines"},
    {"Signals", "NumSyncBusLines"},
    {"Signals", "NumIsoInLines"},
    {"Signals", "NumIsoOutLines"},
    {"Pulses/2", "Action"},
    {"Pulses/2", "SignalSource"},
    {"Pulses/2", "Name"},
    {"Signals/2", "Polarity"},
    {"Signals/2", "Name"},
};

// The readable state of one control, taken before saving and again after loading. The two can be
// compared by position because Take fills both in the same order.
struct Snapshot {
    // First all of Settings(), then all of kReadOnly. The text is the path, a dot and the name, so
    // a property of the control itself begins with the dot, as in ".ROITop".
    std::vector<std::pair<std::string, Variant>> values;
    long images = 0, pulses = 0, signals = 0;
};

// Needs a control with at least two pulses and two signals, since the tables name "Pulses/2" and
// "Signals/2". A loaded control that lacks them fails here, before anything is compared.
Snapshot Take(IDispatch* control) {
    Snapshot snapshot;
    for (const Setting& s : Settings())
        snapshot.values.emplace_back(std::string(s.path) + "." + s.name, Get(Resolve(control, s.path).Get(), s.name));
    for (const auto& [path, name] : kReadOnly)
        snapshot.values.emplace_back(std::string(path) + "." + name, Get(Resolve(control, path).Get(), name));
    // The counts are kept apart because the tables look at items 1 and 2 alone: a third pulse that
    // a load had added would otherwise go unseen.
    snapshot.images = Get(Member(control, "Images").Get(), "Count").Long();
    snapshot.pulses = Get(Member(control, "Pulses").Get(), "Count").Long();
    snapshot.signals = Get(Member(control, "Signals").Get(), "Count").Long();
    return snapshot;
}

// `route` names the way the state travelled. Each difference is reported with it, so one run shows
// all settings that a route loses and not just the first.
void ExpectSame(const Snapshot& expected, const Snapshot& actual, const char* route) {
    EXPECT_EQ(actual.images, expected.images) << route;
    EXPECT_EQ(actual.pulses, expected.pulses) << route;
    EXPECT_EQ(actual.signals, expected.signals) << route;
    // Fatal, because the loop below indexes both lists with one counter. It leaves this function
    // but not the calling test, which goes on to its next check.
    ASSERT_EQ(actual.values.size(), expected.values.size());
    for (size_t i = 0; i < expected.values.size(); ++i)
        EXPECT_TRUE(Same(expected.values[i].second, actual.values[i].second))
            << route << ": " << expected.values[i].first << " was " << Shown(expected.values[i].second)
            << ", came back " << Shown(actual.values[i].second);
}

// Sets everything on one control, takes a snapshot, and then carries that state through each route
// into a new control that must give the same snapshot.
TEST_F(OutsidePaths, EverySettingComesBackThroughABagATextBagAStreamAndAStyleFile) {
    // ExceptionOnError is on in a new control, so it is turned off here to give the round trip a
    // value that differs; kReadOnly holds the property for the comparison.
    Put(control(), "ExceptionOnError", false);
    // The control starts with one image, so adding two makes three. Image 3 is used further down
    // to show that an added image keeps its own properties.
    Call(Member(control(), "Images").Get(), "Add", {2L});
    auto pulses = Member(control(), "Pulses");
    Call(pulses.Get(), "Add");
    Call(pulses.Get(), "Add");
    auto signals = Member(control(), "Signals");
    Call(signals.Get(), "Add");
    Call(signals.Get(), "Add");
    for (const Setting& s : Settings()) {
        // TryPut hands the failure back instead of stopping, so each refused setting is named with
        // its path and the description that the control gave.
        const CallResult put = test::TryPut(Resolve(control(), s.path).Get(), s.name, s.value);
        EXPECT_EQ(put.hr, S_OK) << s.path << "." << s.name << ": " << put.description;
    }
    // Both signals get the same pulse on purpose. The check after each load compares pointers and
    // would notice if the shared pulse came back as two objects.
    test::PutRef(Item(signals.Get(), 1).Get(), "Pulse", Variant(Item(pulses.Get(), 2).Get()));
    test::PutRef(Item(signals.Get(), 2).Get(), "Pulse", Variant(Item(pulses.Get(), 2).Get()));
    Put(Image(3).Get(), "BorderWidth", 6L);

    // Taken after the last change, the pulses of the signals included, since all routes are
    // measured against this one snapshot.
    const Snapshot before = Take(control());
    // What was set reads back as set.
    const std::vector<Setting> settings = Settings();
    // `before.values` is longer than `settings`; its first entries are the settings in the same
    // order. Reading them after all puts also catches a setting that a later one has moved.
    for (size_t i = 0; i < settings.size(); ++i)
        EXPECT_TRUE(Same(settings[i].value, before.values[i].second))
            << settings[i].path << "." << settings[i].name << " set " << Shown(settings[i].value) << ", reads "
            << Shown(before.values[i].second);

    // Run once for each route. The counts and values come first, then what a list of values cannot
    // show: which pulse object a signal refers to, and a property of the third image.
    const auto check = [&](IDispatch* loaded, const char* route) {
        ExpectSame(before, Take(loaded), route);
        auto loadedSignals = Member(loaded, "Signals");
        auto loadedPulse = Item(Member(loaded, "Pulses").Get(), 2);
        // Both signals refer to the collection's second pulse itself, not to copies of it.
        for (long i : {1L, 2L}) {
            auto pulse = Member(Item(loadedSignals.Get(), i).Get(), "Pulse");
            EXPECT_EQ(pulse.Get(), loadedPulse.Get()) << route << " signal " << i;
        }
        EXPECT_EQ(Get(Item(Member(loaded, "Images").Get(), 3).Get(), "BorderWidth").Long(), 6) << route;
    };

    for (bool textOnly : {false, true}) {
        auto* bag = new test::PropertyBag(textOnly);
        // The first TRUE lets the control count itself as saved, the second asks for all
        // properties, those at their default included.
        ASSERT_EQ(container.Query<IPersistPropertyBag>(IID_IPersistPropertyBag)->Save(bag, TRUE, TRUE), S_OK);
        test::Container other;
        // The two routes that go on to call Load pass false to Embed; the style file route below
        // does not, because ImportStyle is called there on a control that was embedded in the
        // usual way.
        other.Embed(kProgId, false);
        ComPtr<IPersistPropertyBag> load;
        other.Object()->QueryInterface(IID_IPersistPropertyBag, reinterpret_cast<void**>(load.Put()));
        EXPECT_EQ(load->Load(bag, nullptr), S_OK);
        // Gives back the reference that came with `new`. Loading is over, so the checks read
        // nothing but the control.
        bag->Release();
        check(other.Dispatch(), textOnly ? "text bag" : "bag");
        other.Close();
    }
    {
        ComPtr<IStream> stream;
        // A null handle makes the stream allocate its own memory, and TRUE frees that memory with
        // the last release, so nothing is cleaned up by hand.
        ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, stream.Put()), S_OK);
        ASSERT_EQ(container.Query<IPersistStreamInit>(IID_IPersistStreamInit)->Save(stream.Get(), TRUE), S_OK);
        LARGE_INTEGER start{};
        // Save leaves the position behind the last byte it wrote. Without going back to the start,
        // Load would find nothing to read.
        stream->Seek(start, STREAM_SEEK_SET, nullptr);
        test::Container other;
        other.Embed(kProgId, false);
        ComPtr<IPersistStreamInit> load;
        other.Object()->QueryInterface(IID_IPersistStreamInit, reinterpret_cast<void**>(load.Put()));
        EXPECT_EQ(load->Load(stream.Get()), S_OK);
        check(other.Dispatch(), "stream");
        other.Close();
    }
    {
        char folder[MAX_PATH];
        GetTempPathA(MAX_PATH, folder);
        // GetTempPathA gives a path that ends in a backslash, so the file name can follow at once.
        const std::string path = std::string(folder) + "rktest_acquisition_paths.rkx";
        Call(control(), "ExportStyle", {path.c_str()});
        test::Container other;
        other.Embed(kProgId);
        // The style file goes through the control's own methods and no persistence interface, yet
        // it has to bring back the same things: settings, counts, shared pulses and the third
        // image.
        Call(other.Dispatch(), "ImportStyle", {path.c_str()});
        check(other.Dispatch(), "style file");
        other.Close();
        DeleteFileA(path.c_str());
    }
}

// ---------------------------------------------------------------------------------------------
// Each failure of a method, with ExceptionOnError on and off: the method raises or returns the number,
// and the error event fires with the operation whenever the mask selects it.

struct Failure {
    const char* what;
    // One bit of ErrorEventMask, and at the same time the second argument that the event must
    // carry. Run uses the one number for both.
    long context;
    // Appears in two places: as the first part of the raised description, before an empty line and
    // `text`, and as the third argument of the event.
    const char* operation;
    long code;
    const char* text;
    // Brings the control into the state that makes `call` fail. Events fired here are dropped
    // before the call is judged.
    std::function<void(OutsidePaths&)> arrange;
    // Has to return the outcome and not assert on it, as Run judges the same call once as raised
    // and once as returned.
    std::function<CallResult(OutsidePaths&)> call;
};

class Failures : public OutsidePaths {
  public:
    // Tries one failure twice, first raising and then returning. The event must come exactly once
    // either way, because ExceptionOnError decides just how the caller learns of the failure.
    void Run(const Failure& f) {
        for (bool raise : {true, false}) {
            // Set again in each pass because an `arrange` can change it: the one-shot case
            // switches the board to free running. With stepped timing a continuous acquisition
            // stays in progress for the call that must fail.
            ASSERT_EQ(hvtavouSimSetTiming(kBoard, kTavoTimingStepped, 0), 0);
            // A new control for each pass, so no session, signal or setting of the previous case
            // can cause or hide the failure.
            Recreate();
            Put(control(), "ExceptionOnError", raise);
            // Only the one bit that belongs to this failure is set, so the event also proves that
            // the control files the failure under this context.
            Put(control(), "ErrorEventMask", f.context);
            f.arrange(*this);
            // Cleared after `arrange` and straight before the call, as the count below expects
            // exactly one event from the call itself.
            sink->events.clear();
            const CallResult result = f.call(*this);
            const std::string where = std::string(f.what) + (raise ? " (raising)" : " (returning)");
            if (raise) {
                EXPECT_EQ(result.hr, DISP_E_EXCEPTION) << where;
                // The raised scode holds the control's number in packed form; OwnNumber takes it
                // out, so that it can be compared with the number that the other mode returns.
                EXPECT_EQ(OwnNumber(result.scode), f.code) << where;
                EXPECT_EQ(result.description, std::string(f.operation) + "\n\n" + f.text) << where;
            } else {
                // In this mode the call succeeds as far as COM is concerned, and the failure is
                // the return value: Stop on an idle control gives S_OK with -30206.
                EXPECT_EQ(result.hr, S_OK) << where << ": " << result.description;
                EXPECT_EQ(result.value.Long(), f.code) << where;
            }
            ASSERT_EQ(Count(kTavoError), 1u) << where;
            for (const auto& event : sink->events)
                if (event.dispid == kTavoError) {
                    // The three arguments are the number, the context and the operation, in that
                    // order.
                    EXPECT_EQ(event.arguments.at(0).Long(), f.code) << where;
                    EXPECT_EQ(event.arguments.at(1).Long(), f.context) << where;
                    EXPECT_EQ(event.arguments.at(2).Text(), f.operation) << where;
                }
            // Turned off before cleaning up, because Stop fails with -30206 when nothing runs. As
            // a return value that can be ignored; raised, it would count as a failure of the test.
            Put(control(), "ExceptionOnError", false);
            Call(control(), "Stop");
            Call(control(), "Reset");
        }
    }
    // Leaves an acquisition in progress for the cases that need a busy control. The second check
    // makes sure of it, since on an idle control those cases would test something else.
    void StartContinuous() {
        Put(control(), "AcquisitionType", 1L);
        ASSERT_EQ(Call(control(), "Start").Long(), 0);
        ASSERT_TRUE(Get(control(), "AcquisitionInProgress").Bool());
    }
    void EmptyImages() { Call(Member(control(), "Images").Get(), "RemoveAll"); }
};

// The full texts are compared, so a change of a single character in the control's messages fails
// the cases that use them.
constexpr const char* kNotActive = "Image acquisition operation not active.";
// Goes with -30207, for starting a second time. The shorter kActive goes with -30211, for methods
// that are refused while an acquisition runs.
constexpr const char* kCannotStart =
    "Image acquisition operation cannot be started because it is not configured or is currently active.";
constexpr const char* kActive = "Image acquisition operation active.";
constexpr const char* kNoImages = "The Images collection must contain at least one image.";
constexpr const char* kBadValue =
    "You have passed an invalid value for one of the parameters to the function, method or property.";

TEST_F(Failures, EachMethodRaisesOrReturnsItsFailureAndFiresItsEvent) {
    const auto nothing = [](OutsidePaths&) {};
    // The table stores functions that take an OutsidePaths, but StartContinuous belongs to
    // Failures. The cast holds because these functions are called from Failures::Run, which passes
    // itself.
    const auto running = [](OutsidePaths& t) { static_cast<Failures&>(t).StartContinuous(); };
    const auto empty = [](OutsidePaths& t) { static_cast<Failures&>(t).EmptyImages(); };
    // Builds the `call` entry for a method that needs no preparation. Name and arguments are
    // captured by copy, since the inner lambda is used long after this one has returned.
    const auto call = [](const char* name, std::vector<Variant> arguments = {}) {
        return [name, arguments](OutsidePaths& t) { return Try(t.Control(), name, arguments); };
    };
    const Failure failures[] = {
        {"Stop while idle", 2, "Stopping Tavo operation", -30206, kNotActive, nothing, call("Stop")},
        {"Stop after a one-shot ended", 2, "Stopping Tavo operation", -30206, kNotActive,
         [](OutsidePaths& t) {
             // AcquireImage waits for a frame. On a free-running board one comes by itself; with
             // stepped timing a second thread would have to provide it.
             ASSERT_EQ(hvtavouSimSetTiming(kBoard, kTavoTimingFreeRunning, 200), 0);
             ASSERT_EQ(Call(t.Control(), "AcquireImage").Long(), 0);
         },
         call("Stop")},
        {"Start while acquiring", 1, "Starting Tavo operation", -30207, kCannotStart, running, call("Start")},
        {"AcquireImage while acquiring", 1, "Starting Tavo operation", -30207, kCannotStart, running,
         call("AcquireImage")},
        {"LoadInterfaceDefaults while acquiring", 2048, "Loading Tavo operation", -30211, kActive, running,
         call("LoadInterfaceDefaults")},
        {"GetTriggerStatus while acquiring", 32, "Signal I/O Tavo operation", -30211, kActive, running,
         [](OutsidePaths& t) {
             // The method writes through the reference, so the variable has to outlive the call.
             // Making it inside the lambda gives each pass a new one.
             Variant status(false);
             return Try(t.Control(), "GetTriggerStatus", {short{7}, Variant::ByRef(&status)});
         }},
        {"Configure without images", 8, "Configuring Tavo operation", -30223, kNoImages, empty, call("Configure")},
        {"AcquireImage without images", 1, "Starting Tavo operation", -30223, kNoImages, empty, call("AcquireImage")},
        {"Start without images", 1, "Starting Tavo operation", -30223, kNoImages, empty, call("Start")},
        {"WindowPlot into no window", 64, "WindowPlot Tavo Operation", -30002, kBadValue, nothing,
         call("WindowPlot", {0x1234567L})},
        {"Start with snap colour and a capture signal", 1, "Starting Tavo operation", -30208,
         "Triggered asynchronous acquisitions are not supported with SnapColor enabled.",
         [](OutsidePaths& t) {
             // Each of the two settings is accepted on its own. It is Start that finds them
             // together and refuses with -30208.
             Put(t.Control(), "SnapColorMode", short{1});
             Put(test::AsObject(Call(Member(t.Control(), "Signals").Get(), "Add")).Get(), "Action", short{1});
         },
         call("Start")},
    };
    // Run returns early when one of its fatal checks fails, but the loop goes on, so the remaining
    // failures are still tried.
    for (const Failure& f : failures) Run(f);
}

// A refused argument raises whatever ExceptionOnError says, and fires no error event.
TEST_F(OutsidePaths, RefusedArgumentsRaiseEitherWayWithoutAnEvent) {
    struct Case {
        const char* what;
        SCODE scode;
        const char* text;
        std::function<CallResult()> call;
    };
    // Declared outside the table because the lambda refers to it when it is called, well after the
    // table has been built.
    Variant index(0L);
    const Case cases[] = {
        {"ExtractImage 0", kScodeNotInEnumeration, "Value must be positive.",
         [&] {
             return Try(control(), "ExtractImage", {0L, Variant::ByRef(&index)});
         }},
        {"SetTrigger line 11", kScodeNotInEnumeration, "Value not in enumeration.",
         [&] {
             return Try(control(), "SetTrigger", {short{11}, short{0}, short{0}});
         }},
        {"SetTrigger action 9", kScodeNotInEnumeration, "Value not in enumeration.",
         [&] {
             return Try(control(), "SetTrigger", {short{0}, short{9}, short{0}});
         }},
        {"SetTrigger polarity 2", kScodeNotInEnumeration, "Value not in enumeration.",
         [&] {
             return Try(control(), "SetTrigger", {short{0}, short{0}, short{2}});
         }},
        {"SetUserLookupTable kind 8", kScodeNotInEnumeration, "Value not in enumeration.",
         [&] {
             // The table has the 256 entries of an 8-bit table, so the kind 8 is the one thing
             // left to refuse.
             return Try(control(), "SetUserLookupTable", {8L, vision_test::Array1D(VT_UI1, std::vector<double>(256))});
         }},
        {"WaitOnSignal source 9", kScodeNotInEnumeration, "Value not in enumeration.",
         [&] {
             return Try(control(), "WaitOnSignal", {9L, 0L});
         }},
        {"WaitOnSignal polarity 2", kScodeNotInEnumeration, "Value not in enumeration.",
         [&] {
             return Try(control(), "WaitOnSignal", {5L, 2L});
         }},
        {"EnableSignalOccurrence source 9", kScodeNotInEnumeration, "Value not in enumeration.",
         [&] {
             return Try(control(), "EnableSignalOccurrence", {9L, 0L, true});
         }},
        {"EnableSignalOccurrence polarity 2", kScodeNotInEnumeration, "Value not in enumeration.",
         [&] {
             return Try(control(), "EnableSignalOccurrence", {6L, 2L, true});
         }},
        {"GetTrigger line -1", kScodeNotInEnumeration, "Value not in enumeration.",
         [&] {
             Variant action(0L), polarity(0L);
             return Try(control(), "GetTrigger", {short{-1}, Variant::ByRef(&action), Variant::ByRef(&polarity)});
         }},
        {"SaveImageToDisk of Nothing", kScodeInvalidArgument, "Invalid Image object.",
         [&] {
             // A null object pointer is how Nothing arrives from a client. The control must refuse
             // it before it writes a file.
             return Try(control(), "SaveImageToDisk", {"never.bmp", Variant(static_cast<IDispatch*>(nullptr))});
         }},
        {"WindowPlot of image 2 of 1", kScodeInvalidArgument, "Invalid index",
         [&] {
             // The window handle travels as a long, which is enough because Windows handles use no
             // more than 32 bits. The window is a real one, so the index 2 with a single image is
             // what gets refused.
             return Try(control(), "WindowPlot",
                        {static_cast<long>(reinterpret_cast<INT_PTR>(container.Host())), 2L, 0L, 0L});
         }},
        {"AcquisitionType 2", kScodeNotInEnumeration, "Value not in enumeration.",
         [&] { return test::TryPut(control(), "AcquisitionType", 2L); }},
    };
    for (bool raise : {true, false}) {
        Put(control(), "ExceptionOnError", raise);
        // Sets all bits of the mask. An event that does not come is then proof that none was
        // fired, and not that the mask held it back.
        Put(control(), "ErrorEventMask", -1L);
        for (const Case& c : cases) {
            // The cases share one control, so the events are dropped before each call; otherwise
            // an unwanted event would also be blamed on all cases after it.
            sink->events.clear();
            const CallResult result = c.call();
            EXPECT_EQ(result.hr, DISP_E_EXCEPTION) << c.what << " raise " << raise;
            EXPECT_EQ(result.scode, c.scode) << c.what << " raise " << raise;
            EXPECT_EQ(result.description, c.text) << c.what << " raise " << raise;
            EXPECT_EQ(Count(kTavoError), 0u) << c.what << " raise " << raise;
        }
        // SetTrigger makes a signal when it succeeds, as EveryTriggerLineAndActionComesBackAsSet
        // shows. A count of 0 proves that the refused calls stopped before they changed anything.
        EXPECT_EQ(Get(Member(control(), "Signals").Get(), "Count").Long(), 0);
        EXPECT_EQ(Get(control(), "AcquisitionType").Long(), 0);
    }
}

// A camera attribute that the camera does not have: an empty text, the error raised or reported.
TEST_F(OutsidePaths, AnUnknownCameraAttributeGivesAnEmptyTextAndItsOperation) {
    Put(control(), "ErrorEventMask", 512L);
    // The property takes an argument, so it is read through Invoke with the flag for a property
    // read. ExceptionOnError has not been touched and is still on.
    const CallResult raised = test::Invoke(control(), "CameraAttribute", DISPATCH_PROPERTYGET, {"No Such Attribute"});
    EXPECT_EQ(raised.hr, DISP_E_EXCEPTION);
    // rfind with position 0 is a test for "starts with". The text behind the operation is left
    // open, so it can change without breaking the test.
    EXPECT_EQ(raised.description.rfind("Camera Attribute Tavo operation\n\n", 0), 0u) << raised.description;
    EXPECT_EQ(Count(kTavoError), 1u);
    Put(control(), "ExceptionOnError", false);
    sink->events.clear();
    const CallResult returned = test::Invoke(control(), "CameraAttribute", DISPATCH_PROPERTYGET, {"No Such Attribute"});
    EXPECT_EQ(returned.hr, S_OK);
    // The value is an empty text and not an error number, since the property gives text. With
    // ExceptionOnError off, the event is what carries the number.
    EXPECT_EQ(returned.value.Type(), VT_BSTR);
    EXPECT_EQ(returned.value.Text(), "");
    // Fatal, because back() on an empty list is undefined.
    ASSERT_EQ(Count(kTavoError), 1u);
    EXPECT_EQ(sink->events.back().arguments.at(1).Long(), 512);
    EXPECT_EQ(sink->events.back().arguments.at(2).Text(), "Camera Attribute Tavo operation");
    // Joins the two halves of the test: the number raised by the first read equals the number that
    // the event of the second read reported.
    EXPECT_EQ(OwnNumber(raised.scode), sink->events.back().arguments.at(0).Long());
    Call(control(), "Reset");
}

// ---------------------------------------------------------------------------------------------
// Configure, acquire, stop, change one setting, acquire again.

TEST_F(OutsidePaths, ARefusedConfigureReservesNothingAndAMendedOneAcquires) {
    ASSERT_EQ(hvtavouSimSetTiming(kBoard, kTavoTimingFreeRunning, 200), 0);
    Put(control(), "ExceptionOnError", false);
    auto images = Member(control(), "Images");
    Call(images.Get(), "RemoveAll");
    EXPECT_EQ(Call(control(), "Configure").Long(), -30223);
    // A SessionID of 0 means that no session is held, so the refused Configure has not kept the
    // board.
    EXPECT_EQ(Get(control(), "SessionID").Long(), 0);
    {
        // The board is free for another control while the first is refused.
        test::Container other;
        other.Embed(kProgId);
        // The second control reports by number as well, so each step below can be read off the
        // returned value.
        Put(other.Dispatch(), "ExceptionOnError", false);
        EXPECT_EQ(Call(other.Dispatch(), "Configure").Long(), 0);
        Call(images.Get(), "Add", {1L});
        // The missing image has been supplied by now, so the only thing left in the way is the
        // other control's session, and the code changes from -30223 to -30217.
        EXPECT_EQ(Call(control(), "Configure").Long(), -30217);  // now it is the other's
        // Gives the board back before the control closes; the first control's acquisition below
        // depends on it.
        EXPECT_EQ(Call(other.Dispatch(), "Reset").Long(), 0);
        other.Close();
    }
    // No Configure comes before this: AcquireImage configures by itself, and the SessionID that is
    // no longer 0 shows that it did.
    EXPECT_EQ(Call(control(), "AcquireImage").Long(), 0);
    EXPECT_NE(Get(control(), "SessionID").Long(), 0);
    EXPECT_EQ(Get(Image(1).Get(), "Width").Long(), 640);
    EXPECT_EQ(Call(control(), "Reset").Long(), 0);
    EXPECT_EQ(Get(control(), "SessionID").Long(), 0);
    // After a reset the next acquisition configures again by itself.
    EXPECT_EQ(Call(control(), "AcquireImage").Long(), 0);
    EXPECT_EQ(Call(control(), "Reset").Long(), 0);
}

TEST_F(OutsidePaths, EachScaleGivesItsSizeAndItsAveragesOnTheNextAcquisition) {
    ASSERT_EQ(hvtavouSimSetTiming(kBoard, kTavoTimingFreeRunning, 200), 0);
    const Scene scene;
    // One setting changes between acquisitions of one control.
    for (short h : {short{1}, short{2}, short{4}, short{8}})
        for (short v : {short{1}, short{2}, short{4}, short{8}}) {
            // The control is not reset between the sixteen combinations, so each acquisition has
            // to notice the changed scale and configure again.
            Put(control(), "HScaleMode", h);
            Put(control(), "VScaleMode", v);
            ASSERT_EQ(Call(control(), "AcquireImage").Long(), 0) << h << " " << v;
            auto image = Image(1);
            // Scale 4 across gives 640 / 4 = 160 columns, and scale 8 down gives 480 / 8 = 60
            // rows. The two directions are independent of each other.
            EXPECT_EQ(Get(image.Get(), "Width").Long(), 640 / h) << h << " " << v;
            EXPECT_EQ(Get(image.Get(), "Height").Long(), 480 / v) << h << " " << v;
            // One image pixel stands for a block of h x v camera pixels. With h = 4 and v = 2,
            // pixel (10, 5) is the mean of the block that starts at camera column 40 and row 10.
            EXPECT_LE(LargestDifference(image.Get(), [&](long x, long y) { return scene.Block(x * h, y * v, h, v); }),
                      1.0)
                << h << " " << v;
        }
    // A refused scale changes nothing: the next acquisition keeps the last one that was taken.
    EXPECT_EQ(test::TryPut(control(), "HScaleMode", short{3}).scode, kScodeInvalidArgument);
    ASSERT_EQ(Call(control(), "AcquireImage").Long(), 0);
    // The loops ended at scale 8, and 640 / 8 = 80. The refused 3 has neither replaced that scale
    // nor set it back to 1.
    EXPECT_EQ(Get(Image(1).Get(), "Width").Long(), 80);
    EXPECT_EQ(Call(control(), "Reset").Long(), 0);
}

TEST_F(OutsidePaths, ARegionChangedAfterAnAcquisitionIsTakenByTheNext) {
    ASSERT_EQ(hvtavouSimSetTiming(kBoard, kTavoTimingFreeRunning, 200), 0);
    const Scene scene;
    struct Region {
        // What the client asks for; the line below is what the image must show. The two differ
        // once the region leaves the window or is too narrow.
        long left, top, width, height;
        // In the case {600, 400, 200, 200}, 640 - 600 = 40 columns and 480 - 400 = 80 rows are
        // left. In {700, 500, 50, 50} the start moves back to 640 - 8 = 632 and 480 - 1 = 479.
        long expectedLeft, expectedTop, expectedWidth, expectedHeight;
    } regions[] = {
        {0, 0, 640, 480, 0, 0, 640, 480},       {100, 50, 200, 120, 100, 50, 200, 120},
        {600, 400, 200, 200, 600, 400, 40, 80},  // cut at the window's edge
        {700, 500, 50, 50, 632, 479, 8, 1},      // beyond the window: the last 8 columns of the last row
        {10, 10, 3, 1, 10, 10, 8, 1},            // narrower than 8: 8 wide
    };
    for (const Region& r : regions) {
        Put(control(), "ROILeft", r.left);
        Put(control(), "ROITop", r.top);
        Put(control(), "ROIWidth", r.width);
        Put(control(), "ROIHeight", r.height);
        ASSERT_EQ(Call(control(), "AcquireImage").Long(), 0) << r.left;
        auto image = Image(1);
        EXPECT_EQ(Get(image.Get(), "Width").Long(), r.expectedWidth) << r.left;
        EXPECT_EQ(Get(image.Get(), "Height").Long(), r.expectedHeight) << r.left;
        // The image starts at (0, 0) whatever the region, so the expected offset is added. Using
        // the corrected offset and not the requested one also proves where a shifted region really
        // lies.
        EXPECT_LE(LargestDifference(image.Get(),
                                    [&](long x, long y) { return scene.Grey(x + r.expectedLeft, y + r.expectedTop); }),
                  1.0)
            << r.left;
        // The properties keep what the client gave.
        EXPECT_EQ(Get(control(), "ROILeft").Long(), r.left);
        // Reads 700 back for a region whose image came from column 632: the correction applies to
        // the acquisition and is not written into the property.
        EXPECT_EQ(Get(control(), "ROIWidth").Long(), r.width);
    }
    EXPECT_EQ(Call(control(), "Reset").Long(), 0);
}

TEST_F(OutsidePaths, AUserTableRefusedAtConfigureIsLeftBehindByAStandardTable) {
    ASSERT_EQ(hvtavouSimSetTiming(kBoard, kTavoTimingFreeRunning, 200), 0);
    Put(control(), "ExceptionOnError", false);
    const Scene scene;
    // 200 entries are too few for 8-bit pixels, yet the call goes through. The length is refused
    // when the acquisition configures.
    Call(control(), "SetUserLookupTable", {0L, vision_test::Array1D(VT_UI1, std::vector<double>(200, 1.0))});
    // Try is used because this failure is raised although ExceptionOnError is off: it is a refused
    // argument and not a status of the operation.
    const CallResult refused = Try(control(), "AcquireImage");
    EXPECT_EQ(refused.scode, kScodeInvalidArgument);
    EXPECT_EQ(refused.description, "Value is illegal.");
    // The standard table puts the user's tables aside from the next Configure on.
    Put(control(), "LookupTable", 1L);
    ASSERT_EQ(Call(control(), "AcquireImage").Long(), 0);
    // Table 1 inverts: a camera grey of 30 is expected as 225.
    EXPECT_LE(LargestDifference(Image(1).Get(), [&](long x, long y) { return 255 - scene.Grey(x, y); }), 1.0);
    Put(control(), "LookupTable", 0L);
    ASSERT_EQ(Call(control(), "AcquireImage").Long(), 0);
    // Back at table 0 the picture is the plain scene. The short user table does not come back into
    // force, or the acquisition would have been refused again.
    EXPECT_LE(LargestDifference(Image(1).Get(), [&](long x, long y) { return scene.Grey(x, y); }), 1.0);
    EXPECT_EQ(Call(control(), "Reset").Long(), 0);
}

TEST_F(OutsidePaths, AContinuousRingStoppedAndStartedAgainWalksItsImagesTheSameWay) {
    // Two more images beside the first make a ring of three, so the fourth frame is the first that
    // has to wrap round.
    Call(Member(control(), "Images").Get(), "Add", {2L});
    Put(control(), "AcquisitionType", 1L);
    std::vector<std::vector<long>> runs;
    for (int run = 0; run < 2; ++run) {
        sink->events.clear();
        ASSERT_EQ(Call(control(), "Start").Long(), 0) << run;
        for (size_t frame = 1; frame <= 4; ++frame) {
            // One frame at a time, and the event is awaited before the next, so two frames cannot
            // fall together and the order of the indexes is fixed.
            StepFrames(1);
            ASSERT_TRUE(PumpUntil([&] { return Count(kAcquiredImage) == frame; })) << run << " " << frame;
        }
        runs.push_back(AcquiredIndexes());
        EXPECT_EQ(Call(control(), "Stop").Long(), 0) << run;
        EXPECT_FALSE(Get(control(), "AcquisitionInProgress").Bool());
        // Turned off just for the Stop that must fail, so that its number comes back as a value,
        // and on again for the next run.
        Put(control(), "ExceptionOnError", false);
        EXPECT_EQ(Call(control(), "Stop").Long(), -30206) << run;  // the second stop finds nothing running
        Put(control(), "ExceptionOnError", true);
    }
    EXPECT_EQ(runs[0], (std::vector<long>{1, 2, 3, 1}));
    // The first run ended on image 1. A ring that merely went on would start the second run at
    // image 2; equal lists show that Start goes back to the first image.
    EXPECT_EQ(runs[1], runs[0]);
    // The ring with one image more, after a change between the runs.
    Call(Member(control(), "Images").Get(), "Add", {1L});
    sink->events.clear();
    ASSERT_EQ(Call(control(), "Start").Long(), 0);
    for (size_t frame = 1; frame <= 5; ++frame) {
        StepFrames(1);
        ASSERT_TRUE(PumpUntil([&] { return Count(kAcquiredImage) == frame; })) << frame;
    }
    // With a fourth image the wrap comes one frame later, so the new length was taken over by a
    // plain Start without a Reset.
    EXPECT_EQ(AcquiredIndexes(), (std::vector<long>{1, 2, 3, 4, 1}));
    EXPECT_EQ(Call(control(), "Stop").Long(), 0);
    EXPECT_EQ(Call(control(), "Reset").Long(), 0);
}

// The same frame of a moving belt, asked for twice, gives the same picture: the one the scene shows.
TEST_F(OutsidePaths, TheSameFrameAcquiredTwiceIsTheSamePicture) {
    // Takes one picture of a given frame. The belt is set to that frame on each call, so asking
    // for 5 twice does not give 5 and then 6.
    const auto acquire = [&](uint32_t frame) {
        EXPECT_EQ(hvtavouSimSetBelt(kBoard, 4, frame), 0);
        // AcquireImage blocks this thread until a frame arrives, so the step that produces the
        // frame has to come from another thread.
        std::thread stepper([] { hvtavouSimStepFrames(kBoard, 1, 10000); });
        const long status = Call(control(), "AcquireImage").Long();
        // Joined before anything is checked, because a std::thread that is destroyed while still
        // joinable ends the whole program.
        stepper.join();
        // A fatal assertion cannot be used here, since the lambda returns a value.
        EXPECT_EQ(status, 0);
        long columns = 0, rows = 0;
        return Pixels(Image(1).Get(), &columns, &rows);
    };
    const std::vector<double> first = acquire(5);
    const std::vector<double> second = acquire(5);
    // Compared exactly, without the tolerance used against the scene: both pictures went through
    // the same path and must agree in each pixel.
    EXPECT_EQ(first, second);
    const Scene scene(5);
    // Guards the loop below, which indexes 640 x 480 elements without looking at the size again.
    ASSERT_EQ(first.size(), 640u * 480u);
    double largest = 0;
    for (long y = 0; y < 480; ++y)
        for (long x = 0; x < 640; ++x) largest = std::max(largest, std::abs(first[y * 640 + x] - scene.Grey(x, y)));
    EXPECT_LE(largest, 1.0);
    const std::vector<double> later = acquire(9);
    // Shows that the pictures depend on the frame at all; if they did not, the equality above
    // would prove nothing.
    EXPECT_NE(later, first);  // the belt has moved on
    EXPECT_EQ(Call(control(), "Reset").Long(), 0);
}

// ---------------------------------------------------------------------------------------------
// What a stored object that lacks keys, or comes from an older version, loads as.

// The number under which the bag keeps the first object of a class.
std::wstring ObjectNumber(test::PropertyBag* bag, const char* className) {
    // An object is stored as several keys that end in the same number, and its class stands under
    // "ClassName_" with that number. The prefix has ten characters, so "ClassName_3" gives "3".
    for (auto& [name, value] : bag->Values())
        if (name.rfind(L"ClassName_", 0) == 0 && value.Text() == className) return name.substr(10);
    ADD_FAILURE() << "no " << className << " in the bag";
    // A number that fits no key, so after the reported failure the test goes on and simply removes
    // nothing.
    return L"none";
}

// Copies the values into a new bag, so that a test can take keys out without spoiling the saved
// original. The caller owns the copy; in the next test `load` releases it.
test::PropertyBag* Copy(test::PropertyBag* bag) {
    auto* copy = new test::PropertyBag();
    copy->Values() = bag->Values();
    return copy;
}

TEST_F(OutsidePaths, KeysAStoredObjectLacksLoadAsTheirDefaults) {
    for (const Setting& s : Settings())
        if (std::string(s.path) == "Color") Put(Member(control(), "Color").Get(), s.name, s.value);
    // The values set from here to the capture-stop buffers all differ from what is expected after
    // loading, so a default that shows up later cannot be the stored value.
    Put(control(), "SnapColorMode", short{2});
    auto pulse = test::AsObject(Call(Member(control(), "Pulses").Get(), "Add"));
    Put(pulse.Get(), "Units", 1L);
    auto signals = Member(control(), "Signals");
    auto signal = test::AsObject(Call(signals.Get(), "Add"));
    Put(signal.Get(), "DestinationLineNumber", 5L);
    Put(signals.Get(), "TrigFilterExternal", false);
    Put(signals.Get(), "TrigFilterSyncBus", false);
    Put(control(), "CaptureStopBuffers", 4L);
    auto* saved = new test::PropertyBag();
    ASSERT_EQ(container.Query<IPersistPropertyBag>(IID_IPersistPropertyBag)->Save(saved, TRUE, TRUE), S_OK);
    // Loads into a new control and uses up the bag that it is given. Objects fetched from the old
    // control do not belong to the new one, so they have to be fetched again after each load.
    const auto load = [&](test::PropertyBag* bag) {
        Recreate();
        EXPECT_EQ(container.Query<IPersistPropertyBag>(IID_IPersistPropertyBag)->Load(bag, nullptr), S_OK);
        bag->Release();
    };

    // A colour object without any of its keys, a pulse without its action.
    auto* bare = Copy(saved);
    // The underscore belongs to the ending: with number 3, "_3" fits "Contrast_3" but not
    // "Contrast_13", which is a key of another object.
    const std::wstring color = L"_" + ObjectNumber(saved, "CRkTavoColor");
    // The loop has no step of its own. Erasing makes the iterator invalid, so it continues from
    // the one that erase returns, or from the next one when the key stays.
    for (auto it = bare->Values().begin(); it != bare->Values().end();) {
        const std::wstring& name = it->first;
        const bool ofColor =
            name.size() > color.size() && name.compare(name.size() - color.size(), color.size(), color) == 0;
        // The class name stays, so the bag still says that there is a colour object. Just its
        // values are gone, which is the case the defaults are for.
        it = ofColor && name.rfind(L"ClassName_", 0) != 0 ? bare->Values().erase(it) : std::next(it);
    }
    bare->Values().erase(L"Action_" + ObjectNumber(saved, "CRkTavoPulse"));
    load(bare);
    const std::pair<const char*, Variant> defaults[] = {
        {"Brightness", 0.0},     {"Contrast", 1.0},        {"Saturation", 1.0},    {"AverageCount", 1L},
        {"ChromaBandwidth", 0L}, {"ChromaComb", 2L},       {"ChromaPhase", 0.0},   {"ChromaProcess", 2L},
        {"ChromaTrap", true},    {"LumaBandwidth", 0L},    {"LumaComb", 2L},       {"NTSCSetupEnable", false},
        {"NTSCSetupValue", 7.5}, {"RGBCoringLevel", 0L},   {"HSLCoringLevel", 0L}, {"HueCoringReplaceValue", 0L},
        {"HueOffsetAngle", 0.0}, {"PeakingEnable", false}, {"Gain", 0L},           {"SoftwareChromaFilter", false},
    };
    auto loadedColor = Member(control(), "Color");
    for (const auto& [name, value] : defaults) {
        const Variant actual = Get(loadedColor.Get(), name);
        EXPECT_TRUE(Same(value, actual)) << name << " loads " << Shown(actual) << ", its default is " << Shown(value);
    }
    // Was saved as 2. Besides the pulse's action only keys of the colour object were removed, so
    // the control's SnapColorMode is stored among them and falls back together with them.
    EXPECT_EQ(Get(control(), "SnapColorMode").Long(), 0);
    // Not the value of a new pulse: Add gives action 0, as the test of Initialize shows, while a
    // stored pulse that lacks the key loads as 1.
    EXPECT_EQ(Get(Item(Member(control(), "Pulses").Get(), 1).Get(), "Action").Long(), 1);  // single

    // From before the destination lines, the pulse units and the capture-stop buffers.
    auto* older = Copy(saved);
    // Only the version changes; the newer keys are still in the bag with their values. That the
    // defaults appear all the same shows that the load goes by the version and not by which keys
    // are there.
    older->Values()[L"_Version"] = Variant(0x70000L);
    load(older);
    EXPECT_EQ(Get(Item(Member(control(), "Pulses").Get(), 1).Get(), "Units").Long(), 0);
    auto loadedSignals = Member(control(), "Signals");
    // Saved as 5 and loaded as 1, the default from before the key was known, which is not 0 as for
    // the units above.
    EXPECT_EQ(Get(Item(loadedSignals.Get(), 1).Get(), "DestinationLineNumber").Long(), 1);
    EXPECT_TRUE(Get(loadedSignals.Get(), "TrigFilterExternal").Bool());
    EXPECT_TRUE(Get(loadedSignals.Get(), "TrigFilterSyncBus").Bool());
    // Saved as 4; the older version leads to 0.
    EXPECT_EQ(Get(control(), "CaptureStopBuffers").Long(), 0);
    // The original is released last, since both copies were made from it. `load` has already
    // released those.
    saved->Release();
}

// ---------------------------------------------------------------------------------------------
// Each ranged setting swept across its range and a step beyond each end.

struct Bound {
    const char* path;
    const char* name;
    // Limits are tested from both sides where it matters: AverageCount takes 128 and refuses 129.
    Variant value;
    SCODE scode;  // 0: stored
    // Compared for refused values only, so the generated entries below can carry a text even when
    // the value is taken.
    const char* text;
};

constexpr const char* kNotInEnumeration = "Value not in enumeration.";
constexpr const char* kPositive = "Value must be positive.";
constexpr const char* kNonNegative = "Value must be non-negative.";

TEST_F(OutsidePaths, EachRangedSettingTakesItsRangeAndRefusesBeyondIt) {
    // The paths "Pulses/1" and "Signals/1" need an item to point at.
    Call(Member(control(), "Pulses").Get(), "Add");
    Call(Member(control(), "Signals").Get(), "Add");
    // The entries work on one control in turn, so each starts from what the last accepted one
    // left. Most settings refuse with kScodeInvalidArgument; AcquisitionType, ImageRep and
    // PhaseAPolarity use kScodeNotInEnumeration with the same text.
    std::vector<Bound> bounds = {
        {"", "ROIHeight", 0L, kScodeInvalidArgument, kPositive},
        {"", "ROIHeight", 2147483647L, 0, nullptr},
        {"", "ImagesPerEvent", 0L, kScodeInvalidArgument, kPositive},
        {"", "ImagesPerEvent", 1L, 0, nullptr},
        {"", "FrameTimeout", 1L, 0, nullptr},
        {"", "ROILeft", -1L, kScodeInvalidArgument, kNonNegative},
        {"", "ROILeft", 0L, 0, nullptr},
        {"", "Channel", -1L, kScodeInvalidArgument, kNonNegative},
        {"", "CaptureStopBuffers", -1L, kScodeInvalidArgument, kNonNegative},
        {"", "CaptureStopBuffers", 2147483647L, 0, nullptr},
        {"", "FrameFieldMode", short{-1}, kScodeInvalidArgument, kNotInEnumeration},
        {"", "FrameFieldMode", short{2}, kScodeInvalidArgument, kNotInEnumeration},
        {"", "FrameFieldMode", short{0}, 0, nullptr},
        {"", "StartCondition", short{-1}, kScodeInvalidArgument, kNotInEnumeration},
        {"", "StartCondition", short{2}, kScodeInvalidArgument, kNotInEnumeration},
        {"", "StartCondition", short{1}, 0, nullptr},
        {"", "StopCondition", short{3}, kScodeInvalidArgument, kNotInEnumeration},
        {"", "StopCondition", short{-1}, kScodeInvalidArgument, kNotInEnumeration},
        {"", "AcquireField", -1L, kScodeInvalidArgument, kNotInEnumeration},
        {"", "AcquireField", 3L, kScodeInvalidArgument, kNotInEnumeration},
        {"", "AcquireField", 0L, 0, nullptr},
        {"", "StartField", -1L, kScodeInvalidArgument, kNotInEnumeration},
        {"", "StartField", 1L, 0, nullptr},
        {"", "AcquisitionType", -1L, kScodeNotInEnumeration, kNotInEnumeration},
        {"", "BlackReferenceVolt", -0.001, kScodeInvalidArgument, kNonNegative},
        {"", "WhiteReferenceVolt", -0.001, kScodeInvalidArgument, kNonNegative},
        {"", "WhiteReferenceVolt", 0.0, 0, nullptr},
        {"", "LookupTable", -1L, kScodeInvalidArgument, kNotInEnumeration},
        {"", "LookupTable", 6L, kScodeInvalidArgument, kNotInEnumeration},
        {"", "LookupTable", 5L, 0, nullptr},
        {"", "SnapColorMode", short{3}, kScodeInvalidArgument, kNotInEnumeration},
        {"", "SnapColorMode", short{-1}, kScodeInvalidArgument, kNotInEnumeration},
        {"", "ColorAverageCount", 129L, kScodeInvalidArgument, kNotInEnumeration},
        {"Color", "AverageCount", -1L, kScodeInvalidArgument, kNotInEnumeration},
        {"Color", "AverageCount", 129L, kScodeInvalidArgument, kNotInEnumeration},
        {"Color", "AverageCount", 0L, 0, nullptr},
        {"Color", "AverageCount", 128L, 0, nullptr},
        {"Color", "ChromaBandwidth", 2L, kScodeInvalidArgument, kNotInEnumeration},
        {"Color", "ChromaComb", 3L, kScodeInvalidArgument, kNotInEnumeration},
        {"Color", "ChromaProcess", -1L, kScodeInvalidArgument, kNotInEnumeration},
        {"Color", "LumaBandwidth", 4L, kScodeInvalidArgument, kNotInEnumeration},
        {"Color", "LumaBandwidth", 3L, 0, nullptr},
        {"Color", "LumaComb", 3L, kScodeInvalidArgument, kNotInEnumeration},
        {"Color", "Gain", 3L, kScodeInvalidArgument, kNotInEnumeration},
        {"Color", "RGBCoringLevel", 4L, kScodeInvalidArgument, kNotInEnumeration},
        {"Color", "HSLCoringLevel", -1L, kScodeInvalidArgument, kNonNegative},
        {"Color", "HueCoringReplaceValue", -1L, kScodeInvalidArgument, kNonNegative},
        {"Color", "HueCoringReplaceValue", 2147483647L, 0, nullptr},
        {"Pulses/1", "Delay", -0.001, kScodeInvalidArgument, kNonNegative},
        {"Pulses/1", "Delay", 0.0, 0, nullptr},
        {"Pulses/1", "Width", -0.001, kScodeInvalidArgument, kNonNegative},
        {"Pulses/1", "Action", short{3}, kScodeInvalidArgument, kNotInEnumeration},
        {"Pulses/1", "SignalSource", short{9}, kScodeInvalidArgument, kNotInEnumeration},
        {"Pulses/1", "SignalSource", short{8}, 0, nullptr},
        {"Pulses/1", "SignalPolarity", short{2}, kScodeInvalidArgument, kNotInEnumeration},
        {"Pulses/1", "SignalLineNumber", short{-1}, kScodeInvalidArgument, kNonNegative},
        {"Pulses/1", "SignalLineNumber", short{32767}, 0, nullptr},
        {"Pulses/1", "Units", 2L, kScodeInvalidArgument, kNotInEnumeration},
        {"Signals/1", "Action", short{18}, kScodeInvalidArgument, kNotInEnumeration},
        {"Signals/1", "Action", short{17}, 0, nullptr},
        {"Signals/1", "Polarity", short{2}, kScodeInvalidArgument, kNotInEnumeration},
        {"Signals/1", "Line", short{6}, kScodeInvalidArgument, kNotInEnumeration},
        {"Signals/1", "Line", short{-1}, kScodeInvalidArgument, kNotInEnumeration},
        {"Signals/1", "LineNumber", -1L, kScodeInvalidArgument, kNonNegative},
        {"Encoder", "PhaseAPolarity", 2L, kScodeNotInEnumeration, kNotInEnumeration},
    };
    // Every image representation: 12 to 14 have none.
    for (long rep = -1; rep <= 19; ++rep)
        bounds.push_back({"", "ImageRep", rep,
                          (rep < 0 || rep > 18 || (rep >= 12 && rep <= 14)) ? kScodeNotInEnumeration : 0,
                          kNotInEnumeration});
    // Every scale: only 1, 2, 4 and 8.
    for (short scale = -1; scale <= 9; ++scale)
        for (const char* name : {"HScaleMode", "VScaleMode"})
            bounds.push_back({"", name, scale,
                              (scale == 1 || scale == 2 || scale == 4 || scale == 8) ? 0 : kScodeInvalidArgument,
                              kNotInEnumeration});
    for (const Bound& b : bounds) {
        auto object = Resolve(control(), b.path);
        // Read before each attempt, because the value to keep is whatever the entries so far have
        // stored, and not a fixed default.
        const Variant before = Get(object.Get(), b.name);
        const CallResult result = test::TryPut(object.Get(), b.name, b.value);
        const std::string what = std::string(b.path) + "." + b.name + " = " + Shown(b.value);
        // An accepted value has to be readable afterwards, not merely accepted. A refused one has
        // to leave the old value in place.
        if (b.scode == 0) {
            EXPECT_EQ(result.hr, S_OK) << what << ": " << result.description;
            EXPECT_TRUE(Same(b.value, Get(object.Get(), b.name))) << what;
        } else {
            EXPECT_EQ(result.scode, b.scode) << what;
            EXPECT_EQ(result.description, b.text) << what;
            EXPECT_TRUE(Same(before, Get(object.Get(), b.name))) << what << " changed";
        }
    }
}

// A pulse's Initialize checks its enumerations first and stores its values in order: a failing width
// leaves the delay stored and the rest as they were.
TEST_F(OutsidePaths, APulsesInitializeChecksFirstAndStoresInOrder) {
    auto pulse = test::AsObject(Call(Member(control(), "Pulses").Get(), "Add"));
    // Source 9 is one too many. Initialize reports it with kScodeNotInEnumeration, whereas the
    // SignalSource property refuses the same 9 with kScodeInvalidArgument.
    const CallResult source = Try(pulse.Get(), "Initialize", {0.5, 0.5, short{1}, short{0}, short{9}});
    EXPECT_EQ(source.scode, kScodeNotInEnumeration);
    // Still the 1.0 of a new pulse and not the 0.5 that was passed: the bad source was found
    // before the first value was stored.
    EXPECT_EQ(Get(pulse.Get(), "Delay").Double(), 1.0);
    // All enumerations are valid here, so the call gets past the checks and fails at the second
    // value that it stores.
    const CallResult width = Try(pulse.Get(), "Initialize", {0.5, -1.0, short{2}, short{1}, short{6}, short{3}});
    EXPECT_EQ(width.scode, kScodeInvalidArgument);
    EXPECT_EQ(width.description, kNonNegative);
    EXPECT_EQ(Get(pulse.Get(), "Delay").Double(), 0.5);
    EXPECT_EQ(Get(pulse.Get(), "Width").Double(), 1.0);
    // Action 2 and source 6 were passed but come after the width, so the values of a new pulse, 0
    // and 5, are still there.
    EXPECT_EQ(Get(pulse.Get(), "Action").Long(), 0);
    EXPECT_EQ(Get(pulse.Get(), "SignalSource").Long(), 5);
    // Leaves out the line number, the one argument that is optional here, and succeeds after two
    // failed calls on the same pulse.
    Call(pulse.Get(), "Initialize", {0.25, 2.0, short{2}, short{1}, short{6}});
    EXPECT_EQ(Get(pulse.Get(), "Width").Double(), 2.0);
    EXPECT_EQ(Get(pulse.Get(), "Action").Long(), 2);
    EXPECT_EQ(Get(pulse.Get(), "SignalPolarity").Long(), 1);
    EXPECT_EQ(Get(pulse.Get(), "SignalSource").Long(), 6);
    EXPECT_EQ(Get(pulse.Get(), "SignalLineNumber").Long(), 0);  // omitted: line 0
}

// New pulses and signals take the first free name counting up from the new count.
TEST_F(OutsidePaths, NewItemsTakeTheFirstFreeNameFromTheNewCount) {
    for (const char* collection : {"Pulses", "Signals"}) {
        const std::string base = std::string(collection) == "Pulses" ? "Pulse" : "Signal";
        auto items = Member(control(), collection);
        const auto add = [&] { return Get(test::AsObject(Call(items.Get(), "Add")).Get(), "Name").Text(); };
        // The first item makes the count 1, so counting begins with that number.
        EXPECT_EQ(add(), base + "1");
        EXPECT_EQ(add(), base + "2");
        // Takes away the item named 1 and leaves the one named 2. The free name 1 is not used
        // again, because the search begins at the new count.
        Call(items.Get(), "Remove", {1L});
        EXPECT_EQ(add(), base + "3");  // the count is 2 again, and that name is taken
        // The names are now 4 and 3. The next item makes the count 3; 3 and 4 are both taken, so
        // it becomes 5.
        Put(Item(items.Get(), 1).Get(), "Name", (base + "4").c_str());
        EXPECT_EQ(add(), base + "5");
        Call(items.Get(), "RemoveAll");
        // With an empty collection the count starts over, and so do the names.
        EXPECT_EQ(add(), base + "1");
    }
}

// The obsolete trigger methods name signals: every trigger line and action set, read back and seen
// in the signal it made.
TEST_F(OutsidePaths, EveryTriggerLineAndActionComesBackAsSet) {
    // Maps the action of the old methods, used as the index, to the Action of the signal it makes:
    // old action 2 becomes 7, old action 8 becomes 13.
    const long signalAction[] = {0, 1, 7, 8, 5, 6, 12, 11, 13};
    auto signals = Member(control(), "Signals");
    for (short line = 0; line <= 10; ++line)
        for (short action = 0; action <= 8; ++action) {
            // Alternates along both loops, so each call changes the polarity of the one before it
            // on the same line, and a polarity that was not written would be noticed.
            const short polarity = static_cast<short>((line + action) % 2);
            EXPECT_EQ(Call(control(), "SetTrigger", {line, action, polarity}).Long(), 0);
            // Begins at -1, a value that none of the answers has, so an output that the method
            // left alone would not pass for a result.
            Variant actionOut(-1L), polarityOut(-1L);
            Call(control(), "GetTrigger", {line, Variant::ByRef(&actionOut), Variant::ByRef(&polarityOut)});
            EXPECT_EQ(actionOut.Long(), action) << line << " " << action;
            EXPECT_EQ(polarityOut.Long(), polarity) << line << " " << action;
            // The nine actions of a line share one signal: a second SetTrigger changes the signal
            // of that line instead of adding another. Even action 0 makes a signal.
            ASSERT_EQ(Get(signals.Get(), "Count").Long(), line + 1) << "one signal for each line";
            auto signal = Item(signals.Get(), line + 1);
            EXPECT_EQ(Get(signal.Get(), "Line").Long(), line < 7 ? 1 : 0) << line;
            EXPECT_EQ(Get(signal.Get(), "LineNumber").Long(), line < 7 ? line : line - 7) << line;
            EXPECT_EQ(Get(signal.Get(), "Action").Long(), signalAction[action]) << line << " " << action;
            EXPECT_EQ(Get(signal.Get(), "Polarity").Long(), polarity) << line << " " << action;
        }
    // With the retrigger stop condition a capture becomes a capture retrigger, and reads back as a capture.
    Put(control(), "StopCondition", short{2});
    Call(control(), "SetTrigger", {short{8}, short{1}, short{0}});
    EXPECT_EQ(Get(Item(signals.Get(), 9).Get(), "Action").Long(), 2);
    {
        Variant actionOut(-1L), polarityOut(-1L);
        Call(control(), "GetTrigger", {short{8}, Variant::ByRef(&actionOut), Variant::ByRef(&polarityOut)});
        EXPECT_EQ(actionOut.Long(), 1);
    }
    // A line no signal uses reads as no trigger.
    Call(signals.Get(), "RemoveAll");
    Variant actionOut(-1L), polarityOut(-1L);
    Call(control(), "GetTrigger", {short{3}, Variant::ByRef(&actionOut), Variant::ByRef(&polarityOut)});
    // The -1 has been replaced by 0, so the method writes its outputs even when it finds no
    // signal.
    EXPECT_EQ(actionOut.Long(), 0);
    EXPECT_EQ(polarityOut.Long(), 0);
}

// Another interface brings its line counts, and a line number it does not have is refused.
TEST_F(OutsidePaths, AnotherInterfaceBringsItsLinesAndRefusesALineItLacks) {
    auto signals = Member(control(), "Signals");
    auto signal = test::AsObject(Call(signals.Get(), "Add"));
    Put(signal.Get(), "LineNumber", 5L);  // external line 5 of 8
    Put(control(), "Interface", "img4");
    EXPECT_EQ(Get(signals.Get(), "NumExternalLines").Long(), 4);
    EXPECT_EQ(Get(signals.Get(), "NumIsoInLines").Long(), 0);
    EXPECT_EQ(Get(signals.Get(), "NumIsoOutLines").Long(), 0);
    const CallResult refused = test::TryPut(signal.Get(), "LineNumber", 4L);
    // ExceptionOnError is still on, so the refusal is raised with a number of the control's own
    // and with the operation in front of the text.
    EXPECT_EQ(OwnNumber(refused.scode), -30239);
    EXPECT_EQ(refused.description,
              "Signal I/O Tavo operation\n\nYou supplied an invalid signal source or an invalid signal line.");
    Put(signal.Get(), "LineNumber", 3L);
    Put(control(), "Interface", "img0");
    EXPECT_EQ(Get(signals.Get(), "NumExternalLines").Long(), 8);
    EXPECT_EQ(Get(signals.Get(), "NumSyncBusLines").Long(), 7);
    EXPECT_EQ(Get(signals.Get(), "NumIsoInLines").Long(), 3);
    EXPECT_EQ(Get(signals.Get(), "NumIsoOutLines").Long(), 3);
    // Refused a moment ago under four lines, high numbers work again as soon as the interface with
    // eight lines is back.
    Put(signal.Get(), "LineNumber", 7L);
    // An isolated input line is not checked against its count.
    Put(signal.Get(), "Line", short{2});
    Put(signal.Get(), "LineNumber", 7L);
    EXPECT_EQ(Get(signal.Get(), "LineNumber").Long(), 7);
}

// Saved and loaded, an encoder that was never set still takes the board's values at Configure, and a
// setting that was made is imposed on the board.
TEST_F(OutsidePaths, ALoadedEncoderAdoptsWhatWasNeverSetAndImposesWhatWas) {
    constexpr long kPhaseA = 0x3FF601AF, kFilter = 0x3FF601B1;
    // The one encoder setting that is made. PhaseAPolarity is left alone on purpose, so the saved
    // state holds one of each kind.
    Put(Member(control(), "Encoder").Get(), "Filter", false);
    auto* bag = new test::PropertyBag();
    ASSERT_EQ(container.Query<IPersistPropertyBag>(IID_IPersistPropertyBag)->Save(bag, TRUE, TRUE), S_OK);
    Recreate();
    ASSERT_EQ(container.Query<IPersistPropertyBag>(IID_IPersistPropertyBag)->Load(bag, nullptr), S_OK);
    bag->Release();
    // The board's session before Configure: phase A active low, the filter on.
    Put(control(), "Attribute", 1.0, {kPhaseA, true});
    // The opposite of the saved False, so the checks below can tell which side won.
    Put(control(), "Attribute", 1.0, {kFilter, true});
    ASSERT_EQ(Call(control(), "Configure").Long(), 0);
    auto encoder = Member(control(), "Encoder");
    // The encoder took over the board's 1, because nothing had ever been set for it, neither
    // before saving nor after loading.
    EXPECT_EQ(Get(encoder.Get(), "PhaseAPolarity").Long(), 1);
    EXPECT_FALSE(Get(encoder.Get(), "Filter").Bool());
    EXPECT_EQ(Get(control(), "Attribute", {kPhaseA, true}).Double(), 1.0);
    // The board had 1.0 and now has 0.0: the loaded setting was written to it at Configure. The
    // line above shows that the value which was never set was left as it was.
    EXPECT_EQ(Get(control(), "Attribute", {kFilter, true}).Double(), 0.0);
    EXPECT_EQ(Call(control(), "Reset").Long(), 0);
}

// With AcquiredImageEnabled off the images are still acquired, and no event tells of them.
TEST_F(OutsidePaths, WithoutImageEventsTheRingStillFills) {
    Call(Member(control(), "Images").Get(), "Add", {1L});
    Put(control(), "AcquisitionType", 1L);
    Put(control(), "AcquiredImageEnabled", false);
    ASSERT_EQ(Call(control(), "Start").Long(), 0);
    StepFrames(3);
    // FrameCount has to serve as the signal here, as the events that the other tests wait for are
    // turned off.
    ASSERT_TRUE(PumpUntil([&] { return Get(control(), "FrameCount").Long() == 3; }));
    // Handles the messages that are still waiting, so an event that was merely late would be
    // counted by the next check.
    test::PumpMessages();
    EXPECT_EQ(Count(kAcquiredImage), 0u);
    EXPECT_EQ(Get(control(), "LastValidImage").Long(), 1);  // the third frame went to the first image
    EXPECT_EQ(Call(control(), "Stop").Long(), 0);
    // Turned on again, the next acquisition tells of each image.
    Put(control(), "AcquiredImageEnabled", true);
    ASSERT_EQ(Call(control(), "Start").Long(), 0);
    for (size_t frame = 1; frame <= 2; ++frame) {
        StepFrames(1);
        ASSERT_TRUE(PumpUntil([&] { return Count(kAcquiredImage) == frame; })) << frame;
    }
    // The ring starts again at image 1, even though the silent run had ended on that same image.
    EXPECT_EQ(AcquiredIndexes(), (std::vector<long>{1, 2}));
    EXPECT_EQ(Call(control(), "Stop").Long(), 0);
    EXPECT_EQ(Call(control(), "Reset").Long(), 0);
}

// The event interval counts from each start: what one acquisition left counted does not carry over.
TEST_F(OutsidePaths, TheEventIntervalCountsAfreshFromEachStart) {
    // Four images in all, so the longest run below does not wrap, and an image's index equals the
    // number of its frame.
    Call(Member(control(), "Images").Get(), "Add", {3L});
    Put(control(), "AcquisitionType", 1L);
    Put(control(), "ImagesPerEvent", 2L);
    // One whole acquisition from Start to Stop. It gives back the image indexes that the events
    // named, one for each event.
    const auto run = [&](uint32_t frames) {
        sink->events.clear();
        EXPECT_EQ(Call(control(), "Start").Long(), 0);
        for (uint32_t frame = 1; frame <= frames; ++frame) {
            StepFrames(1);
            // Each frame its own notification: let the window handle it before the next comes.
            EXPECT_TRUE(PumpUntil([&] { return Get(control(), "FrameCount").Long() == static_cast<long>(frame); }));
            // The condition never comes true, so this pumps messages for the full time. FrameCount
            // can be up to date before the window has handled the notification.
            PumpUntil([] { return false; }, 100);
        }
        EXPECT_EQ(Call(control(), "Stop").Long(), 0);
        return AcquiredIndexes();
    };
    // Three frames at two images per event: the event comes with frame 2, and frame 3 is left over
    // when the run stops.
    EXPECT_EQ(run(3), (std::vector<long>{2}));
    // Had the left-over frame been carried along, the first event would have come with frame 1 and
    // named image 1.
    EXPECT_EQ(run(2), (std::vector<long>{2}));
    EXPECT_EQ(run(4), (std::vector<long>{2, 4}));
    EXPECT_EQ(Call(control(), "Reset").Long(), 0);
}

// LoadInterfaceDefaults puts back the interface's own values, and the next acquisition uses them.
TEST_F(OutsidePaths, LoadInterfaceDefaultsBringsBackTheInterfacesValuesForTheNextAcquisition) {
    ASSERT_EQ(hvtavouSimSetTiming(kBoard, kTavoTimingFreeRunning, 200), 0);
    // Read from the control and not written as a number, so the test holds whatever the
    // interface's own timeout is.
    const long timeout = Get(control(), "FrameTimeout").Long();
    Put(control(), "ROIWidth", 300L);
    Put(control(), "HScaleMode", short{2});
    Put(control(), "FrameTimeout", timeout + 250);
    ASSERT_EQ(Call(control(), "AcquireImage").Long(), 0);
    // Half the scale leaves a window of 320 columns, and 300 of them are taken: the region counts
    // in scaled pixels, or the width would be 150.
    EXPECT_EQ(Get(Image(1).Get(), "Width").Long(), 300);
    EXPECT_EQ(Call(control(), "LoadInterfaceDefaults").Long(), 0);
    EXPECT_EQ(Get(control(), "SessionID").Long(), 0);  // the configured session was let go first
    EXPECT_EQ(Get(control(), "ROIWidth").Long(), 640);
    EXPECT_EQ(Get(control(), "HScaleMode").Long(), 1);
    EXPECT_EQ(Get(control(), "FrameTimeout").Long(), timeout);
    // LoadInterfaceDefaults let the session go, so this acquisition has to configure anew. The
    // width of 640 proves that it used the restored values.
    ASSERT_EQ(Call(control(), "AcquireImage").Long(), 0);
    EXPECT_EQ(Get(Image(1).Get(), "Width").Long(), 640);
    EXPECT_EQ(Call(control(), "Reset").Long(), 0);
}

// A driver failure of a method whose status the driver gives: the same number is raised, returned or
// reported, with the operation of its context.
TEST_F(OutsidePaths, DriverFailuresAreRaisedReturnedAndReportedWithTheirOperation) {
    char folder[MAX_PATH];
    GetTempPathA(MAX_PATH, folder);
    // The folder does not exist, so the file cannot be created and the saving itself has to fail.
    const std::string unwritable = std::string(folder) + "no such folder\\image.bmp";
    struct Case {
        const char* what;
        long context;
        const char* operation;
        // Decides whether the returned value may be compared with the event's number. Reading a
        // raw attribute gives the attribute's value, so a number there would not be a status.
        bool returnsStatus;  // else the method gives a value and only raises
        std::function<CallResult(IDispatch*)> call;
    };
    const Case cases[] = {
        {"WaitOnSignal without an edge", 32, "Signal I/O Tavo operation", true,
         [](IDispatch* c) {
             return Try(c, "WaitOnSignal", {6L, 0L, 0L, 50L});
         }},
        {"an unknown raw attribute read", 1024, "Property Read Tavo operation", false,
         [](IDispatch* c) {
             return test::Invoke(c, "Attribute", DISPATCH_PROPERTYGET, {0x3FF6FFF0L, true});
         }},
        {"an unknown camera attribute written", 512, "Camera Attribute Tavo operation", true,
         [](IDispatch* c) {
             return test::Invoke(c, "CameraAttribute", DISPATCH_PROPERTYPUT, {"No Such Attribute", "On"});
         }},
        {"SaveImageToDisk into no folder", 4096, "Saving Tavo operation", true,
         [&](IDispatch* c) {
             auto image = Item(Member(c, "Images").Get(), 1);
             // The image has not been acquired into, so it gets a size first; the missing folder
             // is then what makes the saving fail.
             Call(image.Get(), "SetSize", {640L, 480L});
             return Try(c, "SaveImageToDisk", {unwritable.c_str(), Variant(image.Get())});
         }},
    };
    for (const Case& c : cases)
        for (bool raise : {true, false}) {
            Recreate();
            Put(control(), "ExceptionOnError", raise);
            Put(control(), "ErrorEventMask", c.context);
            sink->events.clear();
            const CallResult result = c.call(control());
            const std::string where = std::string(c.what) + (raise ? " (raising)" : " (returning)");
            ASSERT_EQ(Count(kTavoError), 1u) << where << ": " << result.description;
            // The expected number comes from the event and is not written down, as it is the
            // driver's. The test asks that it is negative and that the raised or returned number
            // is the same one.
            const long code = sink->events.back().arguments.at(0).Long();
            EXPECT_LT(code, 0) << where;
            EXPECT_EQ(sink->events.back().arguments.at(1).Long(), c.context) << where;
            EXPECT_EQ(sink->events.back().arguments.at(2).Text(), c.operation) << where;
            if (raise) {
                EXPECT_EQ(result.hr, DISP_E_EXCEPTION) << where;
                EXPECT_EQ(OwnNumber(result.scode), code) << where;
                EXPECT_EQ(result.description.rfind(std::string(c.operation) + "\n\n", 0), 0u)
                    << where << ": " << result.description;
            } else {
                EXPECT_EQ(result.hr, S_OK) << where << ": " << result.description;
                // Writing a property returns nothing, so the camera attribute case arrives here
                // with an empty value and is judged by its event alone.
                if (c.returnsStatus && result.value.Type() != VT_EMPTY) {
                    EXPECT_EQ(result.value.Long(), code) << where;
                }
            }
            Put(control(), "ExceptionOnError", false);
            Call(control(), "Reset");
        }
}

// A pulse taken out of the collection lives on in the signal that uses it, and is stored with it.
TEST_F(OutsidePaths, APulseRemovedFromItsCollectionIsKeptAndStoredByItsSignal) {
    auto pulses = Member(control(), "Pulses");
    auto pulse = test::AsObject(Call(pulses.Get(), "Add"));
    Put(pulse.Get(), "Delay", 0.375);
    auto signal = test::AsObject(Call(Member(control(), "Signals").Get(), "Add"));
    test::PutRef(signal.Get(), "Pulse", Variant(pulse.Get()));
    // Takes away the collection's hold on the pulse. The signal still refers to it, and the next
    // two checks show that the count is 0 while the delay can be read.
    Call(pulses.Get(), "Remove", {1L});
    EXPECT_EQ(Get(pulses.Get(), "Count").Long(), 0);
    EXPECT_EQ(Get(Member(signal.Get(), "Pulse").Get(), "Delay").Double(), 0.375);
    auto* bag = new test::PropertyBag();
    ASSERT_EQ(container.Query<IPersistPropertyBag>(IID_IPersistPropertyBag)->Save(bag, TRUE, TRUE), S_OK);
    Recreate();
    ASSERT_EQ(container.Query<IPersistPropertyBag>(IID_IPersistPropertyBag)->Load(bag, nullptr), S_OK);
    bag->Release();
    // The pulse is stored under its signal only, and loading must not slip it back into the
    // collection it was removed from.
    EXPECT_EQ(Get(Member(control(), "Pulses").Get(), "Count").Long(), 0);
    auto loaded = Item(Member(control(), "Signals").Get(), 1);
    auto loadedPulse = Member(loaded.Get(), "Pulse");
    // Fatal, since the next line calls through the pointer.
    ASSERT_TRUE(loadedPulse);
    EXPECT_EQ(Get(loadedPulse.Get(), "Delay").Double(), 0.375);
}

// The obsolete trigger status configures the task when it must, then reads the line as its signal's
// polarity says.
TEST_F(OutsidePaths, TheTriggerStatusConfiguresFirstAndReadsTheLineByItsPolarity) {
    Variant status(false);
    const auto read = [&](short line) {
        // Reset before each call, so an answer left over from the previous line cannot pass for a
        // new one.
        status = Variant(false);
        EXPECT_EQ(Call(control(), "GetTriggerStatus", {line, Variant::ByRef(&status)}).Long(), 0);
        return status.Bool();
    };
    ASSERT_EQ(hvtavouSimSetLine(kBoard, kTavoLineExternal, 1, 1), 0);
    EXPECT_TRUE(read(8));  // external line 1, no signal: active high
    // Nothing has called Configure, so the session was made by the status call itself.
    EXPECT_NE(Get(control(), "SessionID").Long(), 0);
    EXPECT_FALSE(read(7));  // external line 0 is low
    // A signal on the line that is active low reads the line the other way.
    Call(control(), "SetTrigger", {short{8}, short{1}, short{1}});
    // The line is still high, as it was when the same call gave True. Only the polarity of the new
    // signal has changed, and with it the answer.
    EXPECT_FALSE(read(8));
    ASSERT_EQ(hvtavouSimSetLine(kBoard, kTavoLineExternal, 1, 0), 0);
    // The line was set low just before, which counts as active for an active-low signal.
    EXPECT_TRUE(read(8));
    EXPECT_EQ(Call(control(), "Reset").Long(), 0);
}

// Every core kept busy: a ring still walks its images in turn, and the same frame gives the same picture.
TEST_F(OutsidePaths, OnABusyMachineTheRingAndTheFramesAreTheSame) {
    std::atomic<bool> stop{false};
    std::vector<std::thread> spinners;
    // hardware_concurrency may give 0 when the number is not known, so at least two threads are
    // started.
    for (unsigned i = 0; i < std::max(2u, std::thread::hardware_concurrency()); ++i)
        spinners.emplace_back([&] {
            // volatile keeps the compiler from dropping the additions, so the loop stays real
            // work.
            volatile unsigned long spin = 0;
            while (!stop.load(std::memory_order_relaxed)) spin = spin + 1;
        });
    Call(Member(control(), "Images").Get(), "Add", {3L});
    Put(control(), "AcquisitionType", 1L);
    ASSERT_EQ(Call(control(), "Start").Long(), 0);
    for (size_t frame = 1; frame <= 6; ++frame) {
        StepFrames(1);
        EXPECT_TRUE(PumpUntil([&] { return Count(kAcquiredImage) == frame; })) << frame;
    }
    // Six frames in a ring of four: after image 4 it goes on with 1 and 2, in the same order as
    // without the load.
    EXPECT_EQ(AcquiredIndexes(), (std::vector<long>{1, 2, 3, 4, 1, 2}));
    EXPECT_EQ(Count(kTavoError), 0u);
    EXPECT_EQ(Call(control(), "Stop").Long(), 0);
    // Back to single images, since the second half acquires one picture at a time with
    // AcquireImage.
    Put(control(), "AcquisitionType", 0L);
    std::vector<std::vector<double>> pictures;
    for (int pass = 0; pass < 2; ++pass) {
        EXPECT_EQ(hvtavouSimSetBelt(kBoard, 4, 7), 0);
        // Each pass gets a new image, so the second picture cannot be pixels that the first pass
        // left behind.
        Call(Member(control(), "Images").Get(), "RemoveAll");
        Call(Member(control(), "Images").Get(), "Add", {1L});
        std::thread stepper([] { hvtavouSimStepFrames(kBoard, 1, 10000); });
        const long status = Call(control(), "AcquireImage").Long();
        stepper.join();
        EXPECT_EQ(status, 0);
        long columns = 0, rows = 0;
        pictures.push_back(Pixels(Image(1).Get(), &columns, &rows));
    }
    // Raised only after both pictures are taken, so they too come from a busy machine. The threads
    // must be joined before the vector goes, because destroying a joinable std::thread ends the
    // program.
    stop = true;
    for (auto& spinner : spinners) spinner.join();
    EXPECT_EQ(pictures[0], pictures[1]);
    const Scene scene(7);
    EXPECT_LE(LargestDifference(Image(1).Get(), [&](long x, long y) { return scene.Grey(x, y); }), 1.0);
    EXPECT_EQ(Call(control(), "Reset").Long(), 0);
}

}  // namespace
}  // namespace acquisition_test
