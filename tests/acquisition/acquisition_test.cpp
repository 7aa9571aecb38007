// The acquisition control in a container, as a client uses it: properties and their checks, the
// method tail, acquiring images of the simulated board's scene, events on the control's thread,
// triggers, signals and the encoder, and persistence.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/acquisition/acquisition_fixture.h"
#include "tests/support/property_bag.h"
#include "tests/vision/core/vision_fixture.h"

namespace acquisition_test {
namespace {

using test::Call;
using test::CallResult;
using test::Get;
using test::Put;
using test::Try;
using test::Variant;

// The camera's grey levels of the scene: belt still, so every frame is the same picture.
struct Scene {
    std::vector<uint8_t> bgrx = std::vector<uint8_t>(640 * 480 * 4);
    Scene() { EXPECT_EQ(hvtavouSimRenderScene(kBoard, 0, bgrx.data(), static_cast<uint32_t>(bgrx.size())), 0); }
    // Weights blue, green and red, which lie in that order, and rounds to the nearest level: the
    // bytes 10, 20, 30 give 21.85 and so 22. The coordinates must lie within 640 by 480, as they
    // are not checked.
    int Grey(long x, long y) const {
        const uint8_t* p = &bgrx[(static_cast<size_t>(y) * 640 + x) * 4];
        return static_cast<int>(0.299 * p[2] + 0.587 * p[1] + 0.114 * p[0] + 0.5);
    }
};

// The largest difference between the image's pixels and f(x, y).
template <class F>
int LargestDifference(IDispatch* image, F expected) {
    // The array comes row by row, so pixel (x, y) is element y * columns + x. The size is taken
    // from the array, not from the caller; a test that depends on it checks Width and Height
    // itself.
    long columns = 0, rows = 0;
    const std::vector<double> pixels = vision_test::Elements(Call(image, "ImageToArray"), &columns, &rows);
    int largest = 0;
    for (long y = 0; y < rows; ++y)
        for (long x = 0; x < columns; ++x)
            largest = std::max(largest, std::abs(static_cast<int>(pixels[y * columns + x]) - expected(x, y)));
    return largest;
}

// Indexes count from 1, as in the control's events, so an index from AcquiredIndexes can be used
// here directly.
test::ComPtr<IDispatch> Image(IDispatch* control, long index) {
    return test::AsObject(Call(test::AsObject(Get(control, "Images")).Get(), "Item", {index}));
}

class Control : public AcquisitionTest {};

// No property is put first, so the values come from the interface that the control picks by
// itself. A SessionID of 0 at the end shows that reading them leaves no session open.
TEST_F(Control, ANewControlTakesTheFirstInterfaceAndWhatItReports) {
    EXPECT_EQ(Get(control(), "Interface").Text(), "img0");
    EXPECT_EQ(Get(control(), "BitsPerPixel").Long(), 8);
    EXPECT_EQ(Get(control(), "AcquisitionWindowWidth").Long(), 640);
    EXPECT_EQ(Get(control(), "InterfaceType").Long(), 1410);  // the board type 0x1410, one digit per four bits
    EXPECT_TRUE(Get(control(), "IsCalibrated").Bool());
    EXPECT_TRUE(Get(control(), "ExceptionOnError").Bool());
    EXPECT_EQ(Get(test::AsObject(Get(control(), "Images")).Get(), "Count").Long(), 1);
    EXPECT_EQ(Get(test::AsObject(Get(control(), "Signals")).Get(), "NumExternalLines").Long(), 8);
    EXPECT_EQ(Get(control(), "SessionID").Long(), 0);
}

TEST_F(Control, SettersCheckTheirValuesAndKeepThemOnFailure) {
    struct Case {
        const char* property;
        Variant value;
        SCODE scode;  // 0: stored
    } cases[] = {
        {"HScaleMode", short{3}, kScodeInvalidArgument},
        {"HScaleMode", short{8}, 0},
        {"ImageRep", 13L, kScodeNotInEnumeration},
        {"ImageRep", 18L, 0},
        {"ROIWidth", 0L, kScodeInvalidArgument},
        {"ROITop", -1L, kScodeInvalidArgument},
        {"AcquisitionType", 2L, kScodeNotInEnumeration},
        {"FrameTimeout", 0L, kScodeInvalidArgument},
        {"StartField", 2L, kScodeInvalidArgument},
        {"AcquireField", 2L, 0},
        // read-only: a put is refused as a property that cannot be set
        {"AcquisitionWindowTop", 5L, CTL_E_SETNOTSUPPORTED},
        {"AcquisitionWindowWidth", 5L, CTL_E_SETNOTSUPPORTED},
        {"SessionID", 5L, CTL_E_SETNOTSUPPORTED},
    };
    for (const Case& c : cases) {
        // The value is read before each put, so that a refused put can be checked to have changed
        // nothing. The cases share one control and run in order: a value stored by one row is
        // still there for the next.
        const Variant before = Get(control(), c.property);
        const CallResult result = test::TryPut(control(), c.property, c.value);
        if (c.scode == 0) {
            EXPECT_EQ(result.hr, S_OK) << c.property;
            // Compared as numbers, because a property may answer in another integer type than the
            // one it was given.
            EXPECT_EQ(Get(control(), c.property).Long(), c.value.Long()) << c.property;
        } else {
            // a property that cannot be set answers with that error itself, not as an exception
            EXPECT_EQ(c.scode == CTL_E_SETNOTSUPPORTED ? result.hr : result.scode, c.scode)
                << c.property << " " << c.value.Long();
            EXPECT_EQ(Get(control(), c.property).Long(), before.Long()) << c.property;
        }
    }
    const CallResult trigger = Try(control(), "SetTrigger", {short{11}, short{0}, short{0}});
    EXPECT_EQ(trigger.scode, kScodeNotInEnumeration);
    EXPECT_EQ(trigger.description, "Value not in enumeration.");
    EXPECT_EQ(Get(test::AsObject(Get(control(), "Signals")).Get(), "Count").Long(), 0);
}

// Stop condition 2 makes the acquisition continuous and turns the signal's action from 1 into 2;
// stop condition 0 undoes both. Going the other way, acquisition type 1 chooses stop condition 1,
// not the 2 that was set earlier.
TEST_F(Control, StopConditionAndAcquisitionTypeFollowEachOther) {
    auto signals = test::AsObject(Get(control(), "Signals"));
    auto signal = test::AsObject(Call(signals.Get(), "Add"));
    Put(signal.Get(), "Action", short{1});  // capture start
    Put(control(), "StopCondition", short{2});
    EXPECT_EQ(Get(control(), "AcquisitionType").Long(), 1);
    EXPECT_EQ(Get(signal.Get(), "Action").Long(), 2);  // capture retrigger
    Put(control(), "StopCondition", short{0});
    EXPECT_EQ(Get(control(), "AcquisitionType").Long(), 0);
    EXPECT_EQ(Get(signal.Get(), "Action").Long(), 1);
    Put(control(), "AcquisitionType", 1L);
    EXPECT_EQ(Get(control(), "StopCondition").Long(), 1);
}

// The same failure is met in its two forms. With ExceptionOnError on, the call raises an error
// whose low 16 bits hold 30206 and whose text begins with the operation; with it off, the call
// returns -30206 and raises nothing.
TEST_F(Control, TheMethodTailRaisesWithTheOperationOrReturnsTheNumber) {
    const CallResult raised = Try(control(), "Stop");
    EXPECT_EQ(raised.hr, DISP_E_EXCEPTION);
    EXPECT_EQ(OwnNumber(raised.scode), -30206);
    EXPECT_EQ(raised.description, "Stopping Tavo operation\n\nImage acquisition operation not active.");
    Put(control(), "ExceptionOnError", false);
    EXPECT_EQ(Call(control(), "Stop").Long(), -30206);
    EXPECT_EQ(Call(control(), "Stop").Long(), -30206);
    // Stopping is not in the default mask (acquiring only): no event.
    EXPECT_EQ(Count(kTavoError), 0u);
    // The mask holds one bit per operation: 2 stands for stopping, and the event repeats it as its
    // second argument. Two earlier failures fired nothing, so exactly one event is expected.
    Put(control(), "ErrorEventMask", 2L);
    Call(control(), "Stop");
    ASSERT_EQ(Count(kTavoError), 1u);
    EXPECT_EQ(sink->events.back().arguments.at(0).Long(), -30206);
    EXPECT_EQ(sink->events.back().arguments.at(1).Long(), 2);
    EXPECT_EQ(sink->events.back().arguments.at(2).Text(), "Stopping Tavo operation");
}

TEST_F(Control, AcquireImageWithARegionGivesThatCropAndAnInverseTableInvertsIt) {
    // AcquireImage returns only when it has its picture, so frames must come by themselves.
    // Stepped timing would need a StepFrames call that this thread cannot make while it waits.
    ASSERT_EQ(hvtavouSimSetTiming(kBoard, kTavoTimingFreeRunning, 200), 0);
    Put(control(), "ROILeft", 100L);
    Put(control(), "ROITop", 50L);
    Put(control(), "ROIWidth", 200L);
    Put(control(), "ROIHeight", 120L);
    EXPECT_EQ(Call(control(), "AcquireImage").Long(), 0);
    auto image = Image(control(), 1);
    EXPECT_EQ(Get(image.Get(), "Width").Long(), 200);
    EXPECT_EQ(Get(image.Get(), "Height").Long(), 120);
    const Scene scene;
    // Pixel (0, 0) of the crop is compared with (100, 50) of the scene, and the last one, (199,
    // 119), with (299, 169). One grey level is allowed for rounding.
    EXPECT_LE(LargestDifference(image.Get(), [&](long x, long y) { return scene.Grey(x + 100, y + 50); }), 1);

    Put(control(), "LookupTable", 1L);  // inverse
    EXPECT_EQ(Call(control(), "AcquireImage").Long(), 0);
    // The image fetched before the second acquisition is read again: the control fills the same
    // object anew. A scene level of 40 should now read 215.
    EXPECT_LE(LargestDifference(image.Get(), [&](long x, long y) { return 255 - scene.Grey(x + 100, y + 50); }), 1);
}

TEST_F(Control, UserLookupTablesAreCopiedAndAShortOneIsRefused) {
    ASSERT_EQ(hvtavouSimSetTiming(kBoard, kTavoTimingFreeRunning, 200), 0);
    std::vector<double> half(256);
    // Entry i holds i / 2 in whole numbers, so level 201 becomes 100. No plain inversion or
    // identity table could pass for it.
    for (size_t i = 0; i < half.size(); ++i) half[i] = static_cast<double>(i / 2);
    Variant table = vision_test::Array1D(VT_UI1, half);
    Call(control(), "SetUserLookupTable", {0L, Variant::ByRef(&table)});
    table = Variant(0L);  // the control keeps its own copy of the array
    EXPECT_EQ(Call(control(), "AcquireImage").Long(), 0);
    const Scene scene;
    EXPECT_LE(LargestDifference(Image(control(), 1).Get(), [&](long x, long y) { return scene.Grey(x, y) / 2; }), 1);

    // A table of 255 entries is one short for 8-bit pixels. The call that hands it over lets it
    // pass; the length is checked when Configure puts it to use.
    Call(control(), "SetUserLookupTable", {0L, vision_test::Array1D(VT_UI1, std::vector<double>(255, 1.0))});
    const CallResult refused = Try(control(), "Configure");
    EXPECT_EQ(refused.scode, kScodeInvalidArgument);
    EXPECT_EQ(refused.description, "Value is illegal.");
}

TEST_F(Control, ARingOfFourFiresItsImagesInTurnOnTheControlsThread) {
    // Three more images join the one that a new control has, so the ring has four and the fifth
    // frame lands in image 1 again.
    Call(test::AsObject(Get(control(), "Images")).Get(), "Add", {3L});
    Put(control(), "AcquisitionType", 1L);
    std::vector<DWORD> threads;
    // The handler runs inside the event, so the thread noted is the one that the event was raised
    // on. All five must be this test's thread, although the frames arrive elsewhere.
    sink->answer = [&](DISPID dispid, DISPPARAMS*) {
        if (dispid == kAcquiredImage) threads.push_back(GetCurrentThreadId());
    };
    EXPECT_EQ(Call(control(), "Start").Long(), 0);
    EXPECT_TRUE(Get(control(), "AcquisitionInProgress").Bool());
    for (size_t frame = 1; frame <= 5; ++frame) {
        StepFrames(1);
        // Each event is awaited before the next frame is let in. Without this, several frames
        // could be reported by a single event and the list of indexes would vary.
        ASSERT_TRUE(PumpUntil([&] { return Count(kAcquiredImage) == frame; })) << frame;
    }
    EXPECT_EQ(AcquiredIndexes(), (std::vector<long>{1, 2, 3, 4, 1}));
    EXPECT_EQ(threads, std::vector<DWORD>(5, GetCurrentThreadId()));
    EXPECT_EQ(Get(control(), "FrameCount").Long(), 5);
    EXPECT_EQ(Get(control(), "LastValidImage").Long(), 1);
    // The images are locked while the acquisition runs.
    const CallResult locked = Try(Image(control(), 2).Get(), "SetSize", {10L, 10L});
    // The error is the control's own number for a locked image; the resize must fail even though
    // image 2 is not the one written last.
    EXPECT_EQ(OwnNumber(locked.scode), -30210);
    EXPECT_EQ(Call(control(), "Stop").Long(), 0);
    EXPECT_FALSE(Get(control(), "AcquisitionInProgress").Bool());
}

TEST_F(Control, AOneShotAcquisitionEndsByItselfAfterItsLastImage) {
    // Two images, with the acquisition type left as it is in a new control: the acquisition is
    // over once both are filled.
    Call(test::AsObject(Get(control(), "Images")).Get(), "Add", {1L});
    EXPECT_EQ(Call(control(), "Start").Long(), 0);
    StepFrames(2);
    ASSERT_TRUE(PumpUntil([&] { return !Get(control(), "AcquisitionInProgress").Bool(); }));
    // Only the last index is checked, since the two frames may be reported by one event or by two.
    EXPECT_EQ(AcquiredIndexes().back(), 2);
    // A second start runs again, on the next message number.
    EXPECT_EQ(Call(control(), "Start").Long(), 0);
    StepFrames(2);
    ASSERT_TRUE(PumpUntil([&] { return !Get(control(), "AcquisitionInProgress").Bool(); }));
    EXPECT_EQ(AcquiredIndexes().back(), 2);
}

TEST_F(Control, ATriggeredStartWaitsForItsLine) {
    auto signal = test::AsObject(Call(test::AsObject(Get(control(), "Signals")).Get(), "Add"));
    Call(signal.Get(), "Initialize", {short{0}, short{1}, short{0}, 0L});  // external line 0 starts the capture
    Put(control(), "AcquisitionType", 1L);
    EXPECT_EQ(Call(control(), "Start").Long(), 0);
    // The result is deliberately not checked, as this call is not expected to see its frames
    // taken.
    hvtavouSimStepFrames(kBoard, 2, 200);  // no trigger yet: the frames are not taken
    // A condition that is never true makes PumpUntil a plain wait of 200 ms, during which a
    // wrongly taken frame would show up as an event.
    PumpUntil([] { return false; }, 200);
    EXPECT_EQ(Count(kAcquiredImage), 0u);
    // The line is raised only after Start has armed the trigger. The next frame must then be
    // taken.
    ASSERT_EQ(hvtavouSimSetLine(kBoard, kTavoLineExternal, 0, 1), 0);
    StepFrames(1);
    EXPECT_TRUE(PumpUntil([&] { return Count(kAcquiredImage) >= 1; }));
    EXPECT_EQ(Call(control(), "Stop").Long(), 0);
}

TEST_F(Control, AStalledCameraGivesTheTimeoutEventAndLeavesNoDriverHandle) {
    // The camera delivers nothing at all, so the only way out of this acquisition is the time-out.
    ASSERT_EQ(hvtavouSimSetTiming(kBoard, kTavoTimingStalled, 0), 0);
    Put(control(), "FrameTimeout", 50L);
    EXPECT_EQ(Call(control(), "Start").Long(), 0);
    ASSERT_TRUE(PumpUntil([&] { return Count(kTavoError) == 1; }, 15000));
    const auto& error = sink->events.back();
    EXPECT_EQ(error.arguments.at(0).Long(), -30221);
    // The second argument, 16, is the bit of the acquiring operation. No mask is set here, so the
    // default one lets this event through.
    EXPECT_EQ(error.arguments.at(1).Long(), 16);
    EXPECT_EQ(error.arguments.at(2).Text(), "Acquiring Tavo operation");
    EXPECT_FALSE(Get(control(), "AcquisitionInProgress").Bool());
    // A time-out closes the session, in contrast to a stop, which keeps it. The handles are
    // counted here as well as in TearDown, to show that they go with the event and not just with
    // the control.
    EXPECT_EQ(Get(control(), "SessionID").Long(), 0);
    EXPECT_EQ(LiveDriverHandles(), 0u);
}

// A capture stop is an end the user asked for: the buffers after it come, the acquisition ends as a stop
// does, with no error and the session kept; it may start again.
TEST_F(Control, ACaptureStopEndsTheAcquisitionAsAStopDoes) {
    Put(control(), "AcquisitionType", 1L);
    Put(control(), "CaptureStopBuffers", 2L);
    // Seven more images make a ring of eight, so frames go on being written while the events of
    // earlier ones are still handled.
    Call(test::AsObject(Get(control(), "Images")).Get(), "Add", {7L});
    auto signal = test::AsObject(Call(test::AsObject(Get(control(), "Signals")).Get(), "Add"));
    Call(signal.Get(), "Initialize", {short{0}, short{16}, short{0}, 0L});  // external line 0: capture stop
    ASSERT_EQ(hvtavouSimSetTiming(kBoard, kTavoTimingFreeRunning, 50), 0);
    Put(control(), "FrameTimeout", 100L);
    EXPECT_EQ(Call(control(), "Start").Long(), 0);
    ASSERT_TRUE(PumpUntil([&] { return Count(kAcquiredImage) >= 3; }));
    ASSERT_EQ(hvtavouSimSetLine(kBoard, kTavoLineExternal, 0, 1), 0);
    // The limit of 3000 ms is shorter than the usual one: the end has to come from the stop signal
    // and its two further buffers.
    ASSERT_TRUE(PumpUntil([&] { return !Get(control(), "AcquisitionInProgress").Bool(); }, 3000));
    EXPECT_EQ(Count(kTavoError), 0u);
    EXPECT_NE(Get(control(), "SessionID").Long(), 0);
    // The last event names the last buffer written: nothing the board wrote goes unreported.
    uint32_t last = 0;
    ASSERT_EQ(imgGetAttribute(static_cast<TavoSessionId>(Get(control(), "SessionID").Long()), kTavoAttrLastValidBuffer,
                              &last),
              0);
    // The driver counts buffers from 0 and the control counts images from 1: last buffer 4 means
    // that the last event must name image 5.
    EXPECT_EQ(AcquiredIndexes().back(), static_cast<long>(last) + 1);
    // Waits on after the end, so that a time-out raised late by a worker still waiting for frames
    // would be counted too.
    PumpUntil([] { return false; }, 500);
    EXPECT_EQ(Count(kTavoError), 0u);
    // The line goes back down before the restart; still raised, it could end the new acquisition
    // as well.
    ASSERT_EQ(hvtavouSimSetLine(kBoard, kTavoLineExternal, 0, 0), 0);
    EXPECT_EQ(Call(control(), "Start").Long(), 0);
    const size_t before = Count(kAcquiredImage);
    EXPECT_TRUE(PumpUntil([&] { return Count(kAcquiredImage) > before; }));
    EXPECT_EQ(Call(control(), "Stop").Long(), 0);
}

// The trigger waits as long as the frame timeout, which the board is given: a start trigger that does
// not come within it, and the worker's margin, is a time-out.
TEST_F(Control, AStartTriggerThatNeverComesTimesOut) {
    auto signal = test::AsObject(Call(test::AsObject(Get(control(), "Signals")).Get(), "Add"));
    Call(signal.Get(), "Initialize", {short{0}, short{1}, short{0}, 0L});  // external line 0 starts the capture
    Put(control(), "AcquisitionType", 1L);
    Put(control(), "FrameTimeout", 50L);
    // Frames do come here, unlike with a stalled camera, so it is the missing trigger alone that
    // leads to the time-out. No image may be reported on the way.
    ASSERT_EQ(hvtavouSimSetTiming(kBoard, kTavoTimingFreeRunning, 20), 0);
    EXPECT_EQ(Call(control(), "Start").Long(), 0);
    ASSERT_TRUE(PumpUntil([&] { return Count(kTavoError) == 1; }, 15000));
    EXPECT_EQ(sink->events.back().arguments.at(0).Long(), -30221);
    EXPECT_EQ(Count(kAcquiredImage), 0u);
    EXPECT_FALSE(Get(control(), "AcquisitionInProgress").Bool());
}

TEST_F(Control, ASignalOccurrenceCarriesACopyOfTheUserData) {
    Put(control(), "ExceptionOnError", false);
    Variant data(42L);
    EXPECT_EQ(Call(control(), "EnableSignalOccurrence", {6L, 0L, true, 1L, Variant::ByRef(&data)}).Long(), 0);
    data = Variant(7L);  // the control took the value, not the variable
    // A line the interface does not have gives no entry.
    EXPECT_EQ(Call(control(), "EnableSignalOccurrence", {6L, 0L, true, 99L}).Long(), -30239);
    // The wait is armed on a session, which Configure opens; the line must not change before that.
    EXPECT_EQ(Call(control(), "Configure").Long(), 0);
    ASSERT_EQ(hvtavouSimSetLine(kBoard, kTavoLineExternal, 1, 1), 0);
    ASSERT_TRUE(PumpUntil([&] { return Count(kSignalOccurrence) >= 1; }));
    const auto& occurrence = sink->events.back();
    EXPECT_EQ(occurrence.arguments.at(0).Long(), 6);
    EXPECT_EQ(occurrence.arguments.at(1).Long(), 1);
    EXPECT_EQ(occurrence.arguments.at(2).Long(), 42);
    EXPECT_EQ(occurrence.arguments.at(3).Long(), 0);
    // Disabled, the line fires nothing more; a reset closes everything with waits still armed.
    EXPECT_EQ(Call(control(), "DisableSignalOccurrences").Long(), 0);
    const size_t before = Count(kSignalOccurrence);
    // The line is still high from the first occurrence. It has to fall and rise again to give the
    // edge that would fire if the wait were still active.
    ASSERT_EQ(hvtavouSimSetLine(kBoard, kTavoLineExternal, 1, 0), 0);
    ASSERT_EQ(hvtavouSimSetLine(kBoard, kTavoLineExternal, 1, 1), 0);
    PumpUntil([] { return false; }, 200);
    EXPECT_EQ(Count(kSignalOccurrence), before);
    EXPECT_EQ(Call(control(), "Reset").Long(), 0);
}

TEST_F(Control, TheEncoderKeepsTheBoardsValuesUntilTheyAreSet) {
    auto encoder = test::AsObject(Get(control(), "Encoder"));
    EXPECT_EQ(Call(control(), "Configure").Long(), 0);
    // Nothing has been put yet, so after Configure this is the board's own setting.
    EXPECT_EQ(Get(encoder.Get(), "PhaseAPolarity").Long(), 0);
    Put(encoder.Get(), "PhaseAPolarity", true);  // True, as older clients pass it, is active low
    EXPECT_EQ(Get(encoder.Get(), "PhaseAPolarity").Long(), 1);
    EXPECT_EQ(test::TryPut(encoder.Get(), "PhaseBPolarity", 2L).scode, kScodeNotInEnumeration);
    Put(encoder.Get(), "PhaseAPolarity", 0L);
    Put(encoder.Get(), "DivideFactor", 2L);
    EXPECT_EQ(Call(control(), "Configure").Long(), 0);
    // Ten turns read as position 10 although the divide factor is 2: the factor does not apply to
    // the position.
    ASSERT_EQ(hvtavouSimTurnEncoder(kBoard, 10), 0);
    EXPECT_EQ(Get(encoder.Get(), "Position").Long(), 10);
    EXPECT_EQ(Call(encoder.Get(), "ResetPosition").Long(), 0);
    EXPECT_EQ(Get(encoder.Get(), "Position").Long(), 0);
}

TEST_F(Control, RawAttributesAreReadAsTheDriverKeepsThem) {
    // The last argument picks the kind of read: true for an integer attribute, false for a double
    // one. Either way the answer can be read as a double, hence 8.0.
    EXPECT_EQ(Get(control(), "Attribute", {static_cast<long>(kTavoAttrBitsPerPixel), true}).Double(), 8.0);
    EXPECT_DOUBLE_EQ(Get(control(), "Attribute", {static_cast<long>(kTavoAttrWhiteReference), false}).Double(), 0.7);
    // An integer read of a double attribute would take the number as an address: refused.
    const CallResult refused =
        test::Invoke(control(), "Attribute", DISPATCH_PROPERTYGET, {static_cast<long>(kTavoAttrWhiteReference), true});
    EXPECT_EQ(OwnNumber(refused.scode), -30002);
    EXPECT_EQ(Get(control(), "CameraAttribute", {"Shutter"}).Text(), "Off");
}

// A signal takes only a pulse of its own control.
TEST_F(Control, ASignalRefusesThePulseOfAnotherControl) {
    test::Container other;
    other.Embed(kProgId);
    // The foreign control is embedded but never configured, so the two do not compete for the
    // board and only the ownership of the pulse is tested.
    auto foreign = test::AsObject(Call(test::AsObject(Get(other.Dispatch(), "Pulses")).Get(), "Add"));
    auto signal = test::AsObject(Call(test::AsObject(Get(control(), "Signals")).Get(), "Add"));
    const CallResult refused = test::Invoke(signal.Get(), "Pulse", DISPATCH_PROPERTYPUTREF, {Variant(foreign.Get())});
    EXPECT_EQ(refused.scode, kScodeNotInEnumeration);  // 0x800A017C
    EXPECT_EQ(refused.description, "The object specified is not part of the control or is not of the correct type.");
    // The refused assignment leaves the signal without any pulse. One from the control's own
    // collection is then accepted, and recognised by its name.
    EXPECT_EQ(test::AsObject(Get(signal.Get(), "Pulse")).Get(), nullptr);
    auto own = test::AsObject(Call(test::AsObject(Get(control(), "Pulses")).Get(), "Add"));
    test::PutRef(signal.Get(), "Pulse", Variant(own.Get()));
    EXPECT_EQ(Get(test::AsObject(Get(signal.Get(), "Pulse")).Get(), "Name").Text(), Get(own.Get(), "Name").Text());
    foreign.Reset();
    other.Close();
}

TEST_F(Control, SavingKeepsTheUsersSettingsAndALoadBringsThemBack) {
    // The values differ from those of a new control (the width is 320 instead of 640, for
    // example), so a load that restored nothing would be noticed.
    Put(control(), "ImageRep", 4L);
    Put(control(), "ROIWidth", 320L);
    Put(control(), "FrameTimeout", 500L);
    Put(test::AsObject(Get(control(), "Encoder")).Get(), "DivideFactor", 3L);
    auto pulse = test::AsObject(Call(test::AsObject(Get(control(), "Pulses")).Get(), "Add"));
    Put(pulse.Get(), "Delay", 0.25);
    auto signal = test::AsObject(Call(test::AsObject(Get(control(), "Signals")).Get(), "Add"));
    test::PutRef(signal.Get(), "Pulse", Variant(pulse.Get()));
    // With the first image this makes three. Only the third gets a border of its own; image 1
    // keeps 2, which shows after the load that the borders are stored per image.
    Call(test::AsObject(Get(control(), "Images")).Get(), "Add", {2L});
    Put(Image(control(), 3).Get(), "BorderWidth", 6L);  // kept by the image's holder

    auto* bag = new test::PropertyBag();
    auto persist = container.Query<IPersistPropertyBag>(IID_IPersistPropertyBag);
    ASSERT_EQ(persist->Save(bag, TRUE, TRUE), S_OK);
    EXPECT_EQ(Get(control(), "ImageRep").Long(), 4);  // the save did not reload the interface's values

    // Closes the saved control and loads into a new one, so that nothing held in memory can answer
    // the checks. The sink is connected before the load, to catch events raised during it.
    const auto load = [&](test::PropertyBag* from) {
        sink->Disconnect();
        container.Close();
        container.Embed(kProgId, false);
        sink->Connect(container.Object());
        return container.Query<IPersistPropertyBag>(IID_IPersistPropertyBag)->Load(from, nullptr);
    };
    ASSERT_EQ(load(bag), S_OK);
    EXPECT_EQ(Get(control(), "ImageRep").Long(), 4);
    EXPECT_EQ(Get(control(), "ROIWidth").Long(), 320);
    EXPECT_EQ(Get(control(), "FrameTimeout").Long(), 500);
    EXPECT_EQ(Get(test::AsObject(Get(control(), "Encoder")).Get(), "DivideFactor").Long(), 3);
    EXPECT_EQ(Get(test::AsObject(Get(control(), "Images")).Get(), "Count").Long(), 3);
    EXPECT_EQ(Get(Image(control(), 3).Get(), "BorderWidth").Long(), 6);
    EXPECT_EQ(Get(Image(control(), 1).Get(), "BorderWidth").Long(), 2);
    auto loadedSignal = test::AsObject(Call(test::AsObject(Get(control(), "Signals")).Get(), "Item", {1L}));
    // The signal must find its pulse again after the load, not merely some pulse: the delay of
    // 0.25 identifies it.
    EXPECT_DOUBLE_EQ(Get(test::AsObject(Get(loadedSignal.Get(), "Pulse")).Get(), "Delay").Double(), 0.25);

    // A stored task without its encoder is damaged: the control starts afresh, and says so to its
    // container (the load fails) and to the program (the Error event).
    for (auto& [name, value] : bag->Values())
        if (name.rfind(L"Encoder_", 0) == 0) value = Variant(0L);
    sink->events.clear();
    EXPECT_EQ(container.Query<IPersistPropertyBag>(IID_IPersistPropertyBag)->Load(bag, nullptr), STG_E_READFAULT);
    // The width is back at 640 and not at the 320 of the control before the failed load: neither
    // the old nor the partly read settings survive.
    EXPECT_EQ(Get(control(), "ROIWidth").Long(), 640);
    EXPECT_EQ(sink->Count(DISPID_ERROREVENT), 1u);
    bag->Release();
}

TEST_F(Control, ImagesAddsHoldersAndTheirImagesKeepTheirBorder) {
    auto images = test::AsObject(Get(control(), "Images"));
    EXPECT_EQ(Try(images.Get(), "Add", {0L}).description, "Value must be positive.");
    auto first = test::AsObject(Call(images.Get(), "Add", {3L}));
    EXPECT_EQ(Get(images.Get(), "Count").Long(), 4);
    // Add returns the first of the new holders' images, and it is the same object that Item gives
    // for index 2, not a copy.
    EXPECT_EQ(first.Get(), Image(control(), 2).Get());
    Put(first.Get(), "BorderWidth", 5L);
    // Configure fits the images to the region, 640 wide here. The border that the user set must
    // come through that.
    EXPECT_EQ(Call(control(), "Configure").Long(), 0);
    EXPECT_EQ(Get(first.Get(), "BorderWidth").Long(), 5);
    EXPECT_EQ(Get(first.Get(), "Width").Long(), 640);
}

TEST_F(Control, ConfiguringAgainOrReleasingTheControlLeavesNoDriverHandle) {
    Put(control(), "ExceptionOnError", false);
    EXPECT_EQ(Call(control(), "Configure").Long(), 0);
    // The count after one Configure is the measure for the three that follow; if each left its
    // buffers behind, it would grow.
    const uint32_t configured = LiveDriverHandles();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Call(control(), "Configure").Long(), 0);
    EXPECT_EQ(LiveDriverHandles(), configured) << "each Configure replaces the buffer list";
    EXPECT_EQ(Call(control(), "Reset").Long(), 0);
    EXPECT_EQ(LiveDriverHandles(), 0u);
    // A session opened for a raw attribute and never configured goes with the control.
    Get(control(), "Attribute", {static_cast<long>(kTavoAttrBitsPerPixel), true});
    EXPECT_GT(LiveDriverHandles(), 0u);
    // Closes the first control, whose session was opened by the attribute read. The new one has
    // not touched the driver yet, so any handle counted now would be the old control's.
    Recreate();
    EXPECT_EQ(LiveDriverHandles(), 0u);
}

TEST_F(Control, AResetWhoseCloseFailsSaysSo) {
    Put(control(), "ExceptionOnError", false);
    EXPECT_EQ(Call(control(), "Configure").Long(), 0);
    // Makes the driver's close call fail with the given status until a status of 0 takes the fault
    // away. With exceptions off, the driver's error comes back as the control's number -30803.
    ASSERT_EQ(hvtavouSimFailCall("imgClose", 0, IMG_ERR_INTERNAL), 0);
    EXPECT_EQ(Call(control(), "Reset").Long(), -30803);
    ASSERT_EQ(hvtavouSimFailCall("imgClose", 0, 0), 0);
    // Raised, a driver status carries the driver's text.
    Put(control(), "ExceptionOnError", true);
    EXPECT_EQ(Call(control(), "Configure").Long(), 0);
    ASSERT_EQ(hvtavouSimFailCall("imgClose", 0, IMG_ERR_INTERNAL), 0);
    const CallResult raised = Try(control(), "Reset");
    // Taken away right after the call and before the checks, so that the close at the end of the
    // test does not meet the fault too.
    ASSERT_EQ(hvtavouSimFailCall("imgClose", 0, 0), 0);
    EXPECT_EQ(OwnNumber(raised.scode), -30803);
    EXPECT_EQ(raised.description, "Resetting Tavo operation\n\nInternal error in the driver");
}

TEST_F(Control, ConfigureStopsARunningAcquisitionFirst) {
    Call(test::AsObject(Get(control(), "Images")).Get(), "Add", {1L});
    Put(control(), "AcquisitionType", 1L);
    EXPECT_EQ(Call(control(), "Start").Long(), 0);
    StepFrames(1);
    ASSERT_TRUE(PumpUntil([&] { return Count(kAcquiredImage) == 1; }));
    // No Stop is called first: Configure has to end the running acquisition itself and still
    // succeed.
    EXPECT_EQ(Call(control(), "Configure").Long(), 0);
    EXPECT_FALSE(Get(control(), "AcquisitionInProgress").Bool());
    EXPECT_EQ(Call(control(), "Start").Long(), 0);
    StepFrames(1);
    ASSERT_TRUE(PumpUntil([&] { return Count(kAcquiredImage) == 2; }));
    // The second acquisition begins at image 1 again. Had the first one gone on, the second frame
    // would have been reported as image 2.
    EXPECT_EQ(AcquiredIndexes(), (std::vector<long>{1, 1}));
    EXPECT_EQ(Call(control(), "Stop").Long(), 0);
}

TEST_F(Control, AStartRightAfterAOneShotLetsItEndFirstAndReturns) {
    Call(test::AsObject(Get(control(), "Images")).Get(), "Add", {1L});
    EXPECT_EQ(Call(control(), "Start").Long(), 0);
    // Waits until both frames are in their buffers but pumps no messages, so the control has not
    // yet seen its first acquisition end.
    StepFrames(2);
    // The first acquisition's last messages have not been handled yet: this Start handles them.
    EXPECT_EQ(Call(control(), "Start").Long(), 0);
    // One event for the last image stands for both frames, because their notifications were
    // handled together. It was raised within the second Start.
    EXPECT_EQ(AcquiredIndexes(), (std::vector<long>{2}));
    StepFrames(2);
    ASSERT_TRUE(PumpUntil([&] { return !Get(control(), "AcquisitionInProgress").Bool(); }));
    EXPECT_EQ(AcquiredIndexes(), (std::vector<long>{2, 2}));
}

TEST_F(Control, SaveImageToDiskRefusesAnImageSmallerThanTheRegion) {
    ASSERT_EQ(hvtavouSimSetTiming(kBoard, kTavoTimingFreeRunning, 200), 0);
    Put(control(), "ExceptionOnError", false);
    EXPECT_EQ(Call(control(), "AcquireImage").Long(), 0);
    char folder[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, folder);
    const std::string path = std::string(folder) + "rk_acquisition_save.bmp";
    // A file left by an earlier run is removed first, so that the file found below was written by
    // this call.
    DeleteFileA(path.c_str());
    EXPECT_EQ(Call(control(), "SaveImageToDisk", {path.c_str(), Variant(Image(control(), 1).Get())}).Long(), 0);
    EXPECT_NE(GetFileAttributesA(path.c_str()), INVALID_FILE_ATTRIBUTES);
    DeleteFileA(path.c_str());
    auto small = test::Create("RkTavoBuffer");
    // A 10 by 10 image cannot hold the region of 640 by 480. The call returns its number and must
    // not leave a file behind, not even an empty one.
    Call(small.Get(), "SetSize", {10L, 10L});
    EXPECT_EQ(Call(control(), "SaveImageToDisk", {path.c_str(), Variant(small.Get())}).Long(), -30002);
    EXPECT_EQ(GetFileAttributesA(path.c_str()), INVALID_FILE_ATTRIBUTES);
    // A missing image object is raised as an exception although ExceptionOnError is off: bad
    // arguments do not follow that switch.
    EXPECT_EQ(Try(control(), "SaveImageToDisk", {path.c_str(), Variant(static_cast<IDispatch*>(nullptr))}).description,
              "Invalid Image object.");
}

TEST_F(Control, AnOldStoredTriggerBecomesASignal) {
    auto* bag = new test::PropertyBag();
    // A bag saved by the control itself serves as the base, so that only the entries which differ
    // in the older layout have to be rewritten.
    auto persist = container.Query<IPersistPropertyBag>(IID_IPersistPropertyBag);
    ASSERT_EQ(persist->Save(bag, TRUE, TRUE), S_OK);
    // The layout before signals: the trigger table follows the images, in the place that the colour
    // settings take now. One record: external line 1 (trigger line 8), capture, active low.
    auto& values = bag->Values();
    // The trigger table takes over the object number of the colour settings. If Color_1 holds 12,
    // its entries are ClassName_12, TArraySize_12 and TrigData_12.
    const long trigger = values.at(L"Color_1").Long();
    const std::wstring number = std::to_wstring(trigger);
    values[L"_Version"] = Variant(0x40000L);
    values[L"StopCondition_1"] = Variant(short{2});
    values[L"TriggerObject_1"] = Variant(trigger);
    values[L"ClassName_" + number] = Variant("CRkTavoTriggerObj");
    values[L"TArraySize_" + number] = Variant(1L);
    values[L"TrigData_" + number] = Variant("080000000100000001000000");
    // A record count that is negative or larger than any table fails the load.
    for (long count : {-1L, 0x40000000L}) {
        auto* damaged = new test::PropertyBag();
        // Works on a copy of the entries, so that the undamaged bag is still there for the load
        // that must succeed.
        damaged->Values() = values;
        damaged->Values()[L"TArraySize_" + number] = Variant(count);
        sink->events.clear();
        // A bad count must end the load with an error before any storage is sized by it. The
        // control then reports the failure once through its Error event.
        EXPECT_EQ(persist->Load(damaged, nullptr), STG_E_READFAULT);
        damaged->Release();
        EXPECT_EQ(Count(DISPID_ERROREVENT), 1u) << count;
    }
    sink->events.clear();
    ASSERT_EQ(persist->Load(bag, nullptr), S_OK);
    bag->Release();
    EXPECT_EQ(Count(DISPID_ERROREVENT), 0u);
    auto signals = test::AsObject(Get(control(), "Signals"));
    ASSERT_EQ(Get(signals.Get(), "Count").Long(), 1);
    auto signal = test::AsObject(Call(signals.Get(), "Item", {1L}));
    EXPECT_EQ(Get(signal.Get(), "Line").Long(), 0);
    EXPECT_EQ(Get(signal.Get(), "LineNumber").Long(), 1);
    EXPECT_EQ(Get(signal.Get(), "Action").Long(), 2);  // capture retrigger, as the stop condition says
    EXPECT_EQ(Get(signal.Get(), "Polarity").Long(), 1);
    EXPECT_EQ(Get(control(), "AcquisitionType").Long(), 1);
    long action = -1, polarity = -1;
    Variant actionOut(0L), polarityOut(0L);
    Call(control(), "GetTrigger", {short{8}, Variant::ByRef(&actionOut), Variant::ByRef(&polarityOut)});
    action = actionOut.Long();
    polarity = polarityOut.Long();
    EXPECT_EQ(action, 1);
    EXPECT_EQ(polarity, 1);
}

TEST_F(Control, ImagesPerEventFiresOnEveryThirdNotification) {
    Call(test::AsObject(Get(control(), "Images")).Get(), "Add", {3L});
    Put(control(), "AcquisitionType", 1L);
    // Three notifications make one event. Over a ring of four images the third frame is in image 3
    // and the sixth in image (6 - 1) % 4 + 1 = 2, hence the indexes 3 and 2.
    Put(control(), "ImagesPerEvent", 3L);
    EXPECT_EQ(Call(control(), "Start").Long(), 0);
    for (int frame = 1; frame <= 6; ++frame) {
        StepFrames(1);
        ASSERT_TRUE(PumpUntil([&] { return Get(control(), "LastValidImage").Long() == (frame - 1) % 4 + 1; }));
        // LastValidImage can move on before the control has handled the frame's message. The extra
        // wait keeps two frames from merging into one notification, which would shift the count.
        PumpUntil([] { return false; }, 200);  // the notification of this frame is handled
    }
    EXPECT_EQ(AcquiredIndexes(), (std::vector<long>{3, 2}));
    EXPECT_EQ(Call(control(), "Stop").Long(), 0);
}

TEST_F(Control, WindowPlotDrawsTheFirstImageUnlessTheWindowIsNone) {
    ASSERT_EQ(hvtavouSimSetTiming(kBoard, kTavoTimingFreeRunning, 200), 0);
    Put(control(), "ExceptionOnError", false);
    // A row of 101 one-byte pixels takes 104 bytes in a Windows bitmap, whose rows are padded to
    // multiples of four, so a mistake in the row length would matter here.
    Put(control(), "ROIWidth", 101L);
    EXPECT_EQ(Call(control(), "AcquireImage").Long(), 0);
    const long window = static_cast<long>(reinterpret_cast<intptr_t>(container.Host()));
    EXPECT_EQ(Call(control(), "WindowPlot", {window}).Long(), 0);
    // 12345 is no window, and the call returns its number. The index 2 in the next call, with one
    // image present, is raised instead, even with exceptions off.
    EXPECT_EQ(Call(control(), "WindowPlot", {12345L}).Long(), -30002);
    EXPECT_EQ(Try(control(), "WindowPlot", {window, 2L}).description, "Invalid index");
}

TEST_F(Control, AnotherInterfaceIsUsedFromTheNextConfigureOn) {
    Put(control(), "ExceptionOnError", false);
    EXPECT_EQ(Call(control(), "Configure").Long(), 0);
    // The part after the colons picks the port, which reads back as 1 after Configure.
    Put(control(), "Interface", "img3::1");
    EXPECT_EQ(Get(control(), "SessionID").Long(), 0);  // the session of img0 went with the change
    EXPECT_EQ(Call(control(), "Configure").Long(), 0);
    EXPECT_EQ(Get(control(), "Port").Long(), 1);
    EXPECT_EQ(Get(control(), "BitsPerPixel").Long(), 10);
    EXPECT_EQ(Get(Image(control(), 1).Get(), "Type").Long(), 1);  // 16-bit pixels for a 10-bit camera
    // No images at all: Configure refuses.
    Call(test::AsObject(Get(control(), "Images")).Get(), "RemoveAll");
    EXPECT_EQ(Call(control(), "Configure").Long(), -30223);
}

TEST_F(Control, SnapColourAcquiresOneColourImage) {
    ASSERT_EQ(hvtavouSimSetTiming("img2", kTavoTimingFreeRunning, 200), 0);
    // The second board needs a number of its own too: an offset of 2 keeps it apart from the one
    // that SetUp gave img0.
    ASSERT_EQ(hvtavouSimSetSerialNumber("img2", OwnSerialNumber() + 2), 0);
    Put(control(), "Interface", "img2");
    Put(control(), "SnapColorMode", short{1});
    Put(control(), "ImageRep", 0L);
    EXPECT_EQ(Call(control(), "AcquireImage").Long(), 0);
    // Colour shows in the image's type, 4, although no image was given a type beforehand: the
    // acquisition sets it.
    auto image = Image(control(), 1);
    EXPECT_EQ(Get(image.Get(), "Type").Long(), 4);
    EXPECT_EQ(Get(image.Get(), "Width").Long(), 640);
    // A triggered continuous acquisition cannot snap colour.
    Put(control(), "ExceptionOnError", false);
    auto signal = test::AsObject(Call(test::AsObject(Get(control(), "Signals")).Get(), "Add"));
    Put(signal.Get(), "Action", short{1});
    EXPECT_EQ(Call(control(), "Start").Long(), -30208);
}

TEST_F(Control, DrivenAndPulsedLinesReadBack) {
    Put(control(), "ExceptionOnError", false);
    auto signals = test::AsObject(Get(control(), "Signals"));
    auto driven = test::AsObject(Call(signals.Get(), "Add"));
    Call(driven.Get(), "Initialize", {short{0}, short{5}, short{0}, 3L});  // external line 3 driven asserted
    // A pulse in scaled encoder counts on external line 2: asserted from 2 to 5 counts after the start.
    auto pulse = test::AsObject(Call(test::AsObject(Get(control(), "Pulses")).Get(), "Add"));
    EXPECT_EQ(Get(pulse.Get(), "Name").Text(), "Pulse1");
    Put(pulse.Get(), "Units", 1L);
    // The delay of 2 and the width of 3 are counts because Units is 1: the pulse is asserted from
    // count 2 up to count 5.
    Call(pulse.Get(), "Initialize", {2.0, 3.0, short{1}, short{0}, short{5}});
    auto pulsed = test::AsObject(Call(signals.Get(), "Add"));
    Call(pulsed.Get(), "Initialize", {short{0}, short{14}, short{0}, 2L});
    // Without a pulse of its own the signal takes the first one, and generates it from the next Configure.
    EXPECT_EQ(Call(control(), "Configure").Long(), 0);
    EXPECT_EQ(Get(test::AsObject(Get(pulsed.Get(), "Pulse")).Get(), "Name").Text(), "Pulse1");
    // The first Configure only assigns the pulse to the signal; this second one makes the board
    // generate it.
    EXPECT_EQ(Call(control(), "Configure").Long(), 0);
    EXPECT_TRUE(Get(driven.Get(), "Status").Bool());
    EXPECT_FALSE(Get(pulsed.Get(), "Status").Bool());
    // Three counts lie between 2 and 5, so the line reads asserted. Three more make 6, past the
    // end of the pulse.
    ASSERT_EQ(hvtavouSimTurnEncoder(kBoard, 3), 0);
    EXPECT_TRUE(Get(pulsed.Get(), "Status").Bool());
    ASSERT_EQ(hvtavouSimTurnEncoder(kBoard, 3), 0);
    EXPECT_FALSE(Get(pulsed.Get(), "Status").Bool());
    // A line number beyond the interface's lines is refused.
    const CallResult refused = test::TryPut(pulsed.Get(), "LineNumber", 8L);
    EXPECT_EQ(OwnNumber(refused.scode), -30239);
    EXPECT_EQ(refused.description,
              "Signal I/O Tavo operation\n\nYou supplied an invalid signal source or an invalid signal line.");
    EXPECT_EQ(Call(control(), "Reset").Long(), 0);
}

TEST_F(Control, ASecondControlIsRefusedTheBoardAndLeavesTheFirstAlone) {
    ASSERT_EQ(hvtavouSimSetTiming(kBoard, kTavoTimingFreeRunning, 200), 0);
    EXPECT_EQ(Call(control(), "Configure").Long(), 0);
    {
        test::Container other;
        other.Embed(kProgId);
        Put(other.Dispatch(), "ExceptionOnError", false);
        // The first control has the board reserved. AcquireImage must be refused for the same
        // reason and with the same number as Configure.
        EXPECT_EQ(Call(other.Dispatch(), "Configure").Long(), -30217);
        EXPECT_EQ(Call(other.Dispatch(), "AcquireImage").Long(), -30217);
        other.Close();
    }
    // The refused control reset its own interface, not the first control's settings.
    EXPECT_EQ(Call(control(), "AcquireImage").Long(), 0);
    EXPECT_EQ(Get(Image(control(), 1).Get(), "Width").Long(), 640);
    // Resetting the first control gives up the board, which the last control proves by configuring
    // it. Without the reset it would be refused like the second one.
    EXPECT_EQ(Call(control(), "Reset").Long(), 0);
    test::Container later;
    later.Embed(kProgId);
    EXPECT_EQ(Call(later.Dispatch(), "Configure").Long(), 0);
    later.Close();
}

TEST_F(Control, AHeldImageIsShieldedAndItsFramesAreCountedLost) {
    Call(test::AsObject(Get(control(), "Images")).Get(), "Add", {3L});
    Put(control(), "AcquisitionType", 1L);
    EXPECT_EQ(Call(control(), "Start").Long(), 0);
    // Puts frames 1 to 3 into images 1 to 3 of the ring of four.
    StepFrames(3);
    Variant index(0L);
    EXPECT_EQ(Call(control(), "ExtractImage", {3L, Variant::ByRef(&index)}).Long(), 0);
    EXPECT_EQ(index.Long(), 3);  // the third frame, in the third image
    EXPECT_EQ(Try(control(), "ExtractImage", {0L, Variant::ByRef(&index)}).description, "Value must be positive.");
    // Frames 4, 5 and 6 go into images 4, 1 and 2. Frame 7 would go into image 3, which is held,
    // and so it is counted as the one lost frame.
    StepFrames(4);  // the seventh frame finds its image held
    EXPECT_EQ(Get(control(), "LostFrames").Long(), 1);
    EXPECT_EQ(Call(control(), "ReleaseImage").Long(), 0);
    EXPECT_EQ(Call(control(), "Stop").Long(), 0);
    EXPECT_EQ(Call(control(), "ReleaseImage").Long(), 0);  // nothing held outside an acquisition
}

TEST_F(Control, StatusReadsAreZeroUntilConfiguredAndWarningsFireTheirEvent) {
    EXPECT_EQ(Get(control(), "FrameCount").Long(), 0);
    EXPECT_EQ(Get(control(), "LastValidImage").Long(), 0);
    Put(control(), "ErrorEventMask", 8L);  // configuring
    // Makes the driver's configure call return a warning. The operation must go on and return 0,
    // while the event carries a positive number, 30810, where errors carry negative ones.
    ASSERT_EQ(hvtavouSimFailCall("imgSessionConfigure", 0, IMG_WRN_INJECTED), 0);
    EXPECT_EQ(Call(control(), "Configure").Long(), 0);  // a warning is no failure
    ASSERT_EQ(hvtavouSimFailCall("imgSessionConfigure", 0, 0), 0);
    ASSERT_EQ(Count(kTavoWarning), 1u);
    const auto& warning = sink->events.back();
    EXPECT_EQ(warning.arguments.at(0).Long(), 30810);
    EXPECT_EQ(warning.arguments.at(1).Long(), 8);
    EXPECT_EQ(warning.arguments.at(2).Text(), "Configuring Tavo operation");
    EXPECT_EQ(Get(control(), "LastValidImage").Long(), 0);  // no buffer written yet
    // The warning must not be reported a second time as an error, although the mask for
    // configuring lets both kinds through.
    EXPECT_EQ(Count(kTavoError), 0u);
}

}  // namespace
}  // namespace acquisition_test
