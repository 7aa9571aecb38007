// Snaps and buffer lists: the scene and every stage of the board's processing, rings with stepped frames,
// held buffers, time-outs and the buffer checks.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tests/libraries/tavo/driver_fixture.h"

namespace {

// Drives the driver's acquisition calls against simulated cameras and compares the bytes they
// write with pictures rendered by Scene or with an earlier, unprocessed snap. SnapStepped serves
// single frames and Ring serves buffer lists; both give the driver raw addresses of vectors, which
// must stay in place while it writes. The hvtavouSim calls decide when frames come, so a test that
// steps them knows which frame lands in which buffer. Attributes last for the whole session, so a
// test with several stages puts one back before it judges the next.
constexpr uint32_t kWidth = 640, kHeight = 480;

// A buffer list over buffers of the test's own, closed at the end of the scope.
struct Ring {
    TavoBufferListId list = 0;
    // The list keeps the raw addresses of these vectors, so neither the outer vector nor its
    // elements may be resized while the list exists.
    std::vector<std::vector<uint8_t>> buffers;
    // Elements are chained with Next, and the last one decides what happens after a pass: with
    // Loop, buffer 3 of 4 is followed by buffer 0; with Stop, the acquisition ends there.
    // Configuring comes last, when the addresses and sizes it checks are in place.
    Ring(const Board& board, uint32_t count, uint32_t bytes, uintptr_t lastCommand)
        : buffers(count, std::vector<uint8_t>(bytes)) {
        EXPECT_EQ(imgCreateBufList(count, &list), 0);
        for (uint32_t i = 0; i < count; ++i) {
            EXPECT_EQ(imgSetBufferElement(list, i, kTavoItemAddress, reinterpret_cast<uintptr_t>(buffers[i].data())),
                      0);
            EXPECT_EQ(imgSetBufferElement(list, i, kTavoItemSize, bytes), 0);
            EXPECT_EQ(imgSetBufferElement(list, i, kTavoItemCommand,
                                          i + 1 == count ? lastCommand : uintptr_t{kTavoCommandNext}),
                      0);
        }
        EXPECT_EQ(imgSessionConfigure(board.session, list), 0);
    }
    // The body runs before the members are destroyed, so the list is gone before the memory it
    // points to. Disposal must succeed, so a test ends its acquisition before the ring leaves
    // scope.
    ~Ring() { EXPECT_EQ(imgDisposeBufList(list, 0), 0); }
};

// Lets one stepped frame come and snaps it.
std::vector<uint8_t> SnapStepped(const char* name, const Board& board, std::size_t bytes, uint8_t fill = 0) {
    // The fill value shows up wherever the board wrote nothing.
    std::vector<uint8_t> buffer(bytes, fill);
    void* address = buffer.data();
    // The frame is released before the snap because imgSnap waits for one on this same thread; a
    // step placed after it would come too late.
    EXPECT_EQ(hvtavouSimStepFrames(name, 1, 0), 0);
    EXPECT_EQ(imgSnap(board.session, &address), 0);
    return buffer;
}

TEST_F(DriverTest, ASnapShowsPartsOnABelt) {
    Board board("img0");
    const std::vector<uint8_t> image = SnapStepped("img0", board, kWidth * kHeight);
    const Scene scene("img0", 0, kWidth, kHeight);
    // What the scene is made of, where it is known: the machine around the belt, the rail, the belt between
    // parts, and a part at each of its places.
    EXPECT_EQ(image[5 * kWidth + 5], 40);
    EXPECT_EQ(image[73 * kWidth + 300], 170);
    EXPECT_EQ(image[100 * kWidth + 170], 120);
    // Along row 240, a pixel that is neither 120 nor 100 counts as part of a workpiece. Without
    // this check, an empty belt could agree with an equally empty Scene.
    int partPixels = 0;
    for (uint32_t x = 0; x < kWidth; ++x)
        partPixels += image[240 * kWidth + x] != 120 && image[240 * kWidth + x] != 100;
    EXPECT_GT(partPixels, 100);
    // And everywhere the camera's luminance of the scene.
    int worst = 0;
    for (uint32_t y = 0; y < kHeight; ++y) {
        for (uint32_t x = 0; x < kWidth; ++x)
            worst = std::max(worst, std::abs(image[y * kWidth + x] - scene.Grey(x, y)));
    }
    // One grey level is left for rounding between the board's conversion and Scene's.
    EXPECT_LE(worst, 1);
}

TEST_F(DriverTest, TheBeltMovesByItsSpeedAtEachFrame) {
    // The belt moves 8 pixels a frame and starts at frame 10, so the first snap shows frame 10 and
    // the second frame 11.
    ASSERT_EQ(hvtavouSimSetBelt("img0", 8, 10), 0);
    const Scene frame10("img0", 10, kWidth, kHeight), frame11("img0", 11, kWidth, kHeight);
    // What was at x must be at x + 8 one frame later; the bound keeps x + 8 inside the row.
    for (uint32_t x = 0; x + 8 < kWidth; ++x) {
        ASSERT_EQ(frame11.Grey(x + 8, 240), frame10.Grey(x, 240)) << x;
    }
    Board board("img0");
    const std::vector<uint8_t> first = SnapStepped("img0", board, kWidth * kHeight);
    const std::vector<uint8_t> second = SnapStepped("img0", board, kWidth * kHeight);
    for (uint32_t x = 0; x < kWidth; x += 7) {
        ASSERT_LE(std::abs(first[240 * kWidth + x] - frame10.Grey(x, 240)), 1) << x;
        ASSERT_LE(std::abs(second[240 * kWidth + x] - frame11.Grey(x, 240)), 1) << x;
    }
}

TEST_F(DriverTest, ARegionIsWrittenAtTheRowPitchAndNothingBeyondItsWidth) {
    Board board("img0");
    const std::vector<uint8_t> full = SnapStepped("img0", board, kWidth * kHeight);
    constexpr uint32_t kTop = 50, kLeft = 100, kRegionHeight = 120, kRegionWidth = 200, kPitch = 256;
    ASSERT_EQ(imgSessionConfigureROI(board.session, kTop, kLeft, kRegionHeight, kRegionWidth), 0);
    // Rows of 200 pixels are now laid 256 bytes apart, which leaves 56 bytes after each that the
    // board must not touch.
    board.Set(kTavoAttrRowPixels, kPitch);
    EXPECT_EQ(board.Get(kTavoAttrRegionWidth), kRegionWidth);
    const std::vector<uint8_t> region = SnapStepped("img0", board, kPitch * kRegionHeight, 0xAB);
    for (uint32_t y = 0; y < kRegionHeight; ++y) {
        // Region row y is row 50 + y of the full picture from column 100 on. An exact match
        // between two snaps needs a still scene, and no belt speed is set here.
        ASSERT_EQ(std::memcmp(&region[y * kPitch], &full[(kTop + y) * kWidth + kLeft], kRegionWidth), 0) << y;
        for (uint32_t x = kRegionWidth; x < kPitch; ++x) ASSERT_EQ(region[y * kPitch + x], 0xAB) << y;
    }
    // Both regions leave the 640 x 480 window by their far edge: 400 + 100 = 500 rows, and 600 +
    // 41 = 641 columns.
    EXPECT_EQ(imgSessionConfigureROI(board.session, 400, 0, 100, 10), IMG_ERR_BADROI);
    EXPECT_EQ(imgSessionConfigureROI(board.session, 0, 600, 10, 41), IMG_ERR_BADROI);
    // A row pitch of 100 is accepted as an attribute and refused only by the snap, since the
    // region is 200 pixels wide.
    board.Set(kTavoAttrRowPixels, 100);
    void* address = nullptr;
    EXPECT_EQ(imgSnap(board.session, &address), IMG_ERR_ROWPIX);
    TakeError();
}

// The first snap, taken before any processing is set, is the reference for every later stage, so
// the scene has to stay still throughout.
TEST_F(DriverTest, LookupTablesScalingAndReferenceLevelsAreApplied) {
    Board board("img0");
    const std::vector<uint8_t> full = SnapStepped("img0", board, kWidth * kHeight);

    board.Set(kTavoAttrLookupTable, kTavoLutInverse);
    const std::vector<uint8_t> inverse = SnapStepped("img0", board, kWidth * kHeight);
    for (std::size_t i = 0; i < full.size(); ++i) ASSERT_EQ(inverse[i], 255 - full[i]) << i;

    // Integer division rounds down, in the table as in the expectation below: 255 becomes 127.
    uint8_t half[256];
    for (int i = 0; i < 256; ++i) half[i] = static_cast<uint8_t>(i / 2);
    ASSERT_EQ(imgSessionSetUserLUT8bit(board.session, kTavoUserLutDefault, half), 0);
    const std::vector<uint8_t> halved = SnapStepped("img0", board, kWidth * kHeight);
    for (std::size_t i = 0; i < full.size(); ++i) ASSERT_EQ(halved[i], full[i] / 2) << i;
    board.Set(kTavoAttrLookupTable, kTavoLutNormal);  // back to the standard tables
    EXPECT_EQ(SnapStepped("img0", board, kWidth * kHeight), full);

    board.Set(kTavoAttrHorizontalScale, 2);
    board.Set(kTavoAttrVerticalScale, 2);
    EXPECT_EQ(board.Get(kTavoAttrRegionWidth), 320u);  // the region follows the scaled window
    const std::vector<uint8_t> scaled = SnapStepped("img0", board, 320 * 240);
    for (uint32_t y = 0; y < 240; y += 3) {
        for (uint32_t x = 0; x < 320; x += 3) {
            // A scaled pixel stands for a 2 x 2 block. Comparing four times its value with the
            // block's sum avoids a division, and a difference of 4 there is one grey level.
            const int sum = full[2 * y * kWidth + 2 * x] + full[2 * y * kWidth + 2 * x + 1] +
                            full[(2 * y + 1) * kWidth + 2 * x] + full[(2 * y + 1) * kWidth + 2 * x + 1];
            ASSERT_LE(std::abs(scaled[y * 320 + x] * 4 - sum), 4) << x << "," << y;
        }
    }
    // Scaling is turned off by 0, not 1. The region shrank to 320 x 240 with the scaled window, so
    // it is set back to the full picture before the next comparison.
    board.Set(kTavoAttrHorizontalScale, 0);
    board.Set(kTavoAttrVerticalScale, 0);
    ASSERT_EQ(imgSessionConfigureROI(board.session, 0, 0, kHeight, kWidth), 0);

    board.SetDouble(kTavoAttrWhiteReference, 0.35);  // half the full-scale level: twice the values
    const std::vector<uint8_t> bright = SnapStepped("img0", board, kWidth * kHeight);
    // Doubling stops at full scale: 100 becomes 200, but 170 would be 340 and becomes 255.
    for (std::size_t i = 0; i < full.size(); i += 5) ASSERT_EQ(bright[i], std::min(255, 2 * full[i])) << i;
    // White returns to 0.7 before black rises to 0.35; with both at 0.35 there would be no span
    // left to spread the greys over.
    board.SetDouble(kTavoAttrWhiteReference, 0.7);
    board.SetDouble(kTavoAttrBlackReference, 0.35);
    const std::vector<uint8_t> dark = SnapStepped("img0", board, kWidth * kHeight);
    // With black at half of white, a value v becomes 2v - 255: 170 gives 85, and 120 falls below
    // black and gives 0.
    for (std::size_t i = 0; i < full.size(); i += 5)
        ASSERT_LE(std::abs(dark[i] - std::max(0, 2 * full[i] - 255)), 1) << i;
}

TEST_F(DriverTest, TenBitCamerasTakeSixteenBitTablesOfTheirDepth) {
    Board board("img3");
    const std::size_t pixels = 800 * 600;
    // Ten-bit samples take two bytes each, so the buffer is twice the pixel count.
    const std::vector<uint8_t> raw = SnapStepped("img3", board, pixels * 2);
    const auto* values = reinterpret_cast<const uint16_t*>(raw.data());
    const Scene scene("img3", 0, 800, 600);
    EXPECT_EQ(values[5 * 800 + 5], 160);  // the machine: 40 of 255 is 160.47 of 1023
    EXPECT_LE(*std::max_element(values, values + pixels), 1023);

    std::vector<uint16_t> inverse(1024);
    for (int i = 0; i < 1024; ++i) inverse[i] = static_cast<uint16_t>(1023 - i);
    uint8_t table8[256] = {};
    // An 8-bit table cannot serve this 10-bit camera, and the red table is refused as well; the
    // two calls fail with different statuses.
    EXPECT_EQ(imgSessionSetUserLUT8bit(board.session, kTavoUserLutDefault, table8), IMG_ERR_BADVAL);
    EXPECT_EQ(imgSessionSetUserLUT16bit(board.session, kTavoUserLutRed, inverse.data()), IMG_ERR_BOARDATTR);
    TakeError();
    ASSERT_EQ(imgSessionSetUserLUT16bit(board.session, kTavoUserLutTap1, inverse.data()), 0);  // odd columns
    const std::vector<uint8_t> taps = SnapStepped("img3", board, pixels * 2);
    const auto* tapped = reinterpret_cast<const uint16_t*>(taps.data());
    // A step of 3 visits even and odd indices in turn. Since the row width of 800 is even, the
    // parity of the index is also that of the column, so both taps are checked.
    for (std::size_t i = 0; i < pixels; i += 3) ASSERT_EQ(tapped[i], i % 2 == 1 ? 1023 - values[i] : values[i]) << i;

    // The tap table would still invert the odd columns, so the normal table comes back before the
    // 8-bit representation is compared.
    board.Set(kTavoAttrLookupTable, kTavoLutNormal);
    board.Set(kTavoAttrImageRep, kTavoRepLum8);
    const std::vector<uint8_t> eight = SnapStepped("img3", board, pixels);
    // Adding 511 before dividing by 1023 rounds to nearest: 160 * 255 + 511 = 41311, which gives
    // 40.
    for (std::size_t i = 0; i < pixels; i += 7) ASSERT_EQ(eight[i], (values[i] * 255 + 511) / 1023) << i;
}

TEST_F(DriverTest, EveryImageRepresentationOfAColourCamera) {
    Board board("img1");
    const Scene scene("img1", 0, kWidth, kHeight);
    // A blue plate's pixel and a grey washer's, found in the scene.
    uint32_t plate = 0, washer = 0, plateRow = 0, washerRow = 0;
    // Zero doubles as "not found yet", so the search keeps the first match in a column other than
    // 0, and the assertions below fail when a colour is absent. Scene stores blue first, so p[0] =
    // 190 is the plate's blue.
    for (uint32_t y = 0; y < kHeight; ++y) {
        for (uint32_t x = 0; x < kWidth; ++x) {
            const uint8_t* p = scene.At(x, y);
            if (plate == 0 && p[0] == 190 && p[1] == 110 && p[2] == 40) plate = x, plateRow = y;
            if (washer == 0 && p[0] == 205 && p[1] == 205 && p[2] == 205) washer = x, washerRow = y;
        }
    }
    ASSERT_NE(plate, 0u);
    ASSERT_NE(washer, 0u);
    // One representation, its bytes per pixel, and the bytes expected in memory order for the two
    // sample pixels.
    struct Case {
        uint32_t rep;
        uint32_t bytes;
        std::vector<uint8_t> plate, washer;
    };
    // The plate is red 40, green 110, blue 190, so luminance is (190 + 40) / 2 = 115 and intensity
    // 340 / 3 = 113. The packed HSL and HSI pixels hold luminance or intensity in the lowest byte,
    // then saturation, then hue. Mono10 follows intensity, low byte first: 113.33 * 1023 / 255
    // rounds to 455, or 0x01C7.
    const Case cases[] = {
        {kTavoRepNone, 4, {190, 110, 40, 0}, {205, 205, 205, 0}},
        {kTavoRepRGB32, 4, {190, 110, 40, 0}, {205, 205, 205, 0}},
        {kTavoRepRed8, 1, {40}, {205}},
        {kTavoRepGreen8, 1, {110}, {205}},
        {kTavoRepBlue8, 1, {190}, {205}},
        {kTavoRepLum8, 1, {115}, {205}},  // (max + min) / 2
        {kTavoRepInt8, 1, {113}, {205}},  // (r + g + b) / 3
        {kTavoRepSat8, 1, {166}, {0}},    // (max - min) / (1 - |max + min - 1|)
        {kTavoRepHue8, 1, {151}, {0}},    // 212 degrees
        {kTavoRepHSL32, 4, {115, 166, 151, 0}, {205, 0, 0, 0}},
        {kTavoRepHSI32, 4, {113, 165, 151, 0}, {205, 0, 0, 0}},  // 1 - min / intensity
        {kTavoRepLum16, 2, {}, {}},                              // checked as numbers below
        {kTavoRepMono10, 2, {0xC7, 0x01}, {0x36, 0x03}},         // 455 and 822 of 1023
    };
    for (const Case& c : cases) {
        // The representation sets how many bytes the board writes per pixel, so the buffer is
        // sized from the same case.
        board.Set(kTavoAttrImageRep, c.rep);
        const std::vector<uint8_t> image = SnapStepped("img1", board, std::size_t{kWidth} * kHeight * c.bytes);
        const auto pixel = [&](uint32_t x, uint32_t y) {
            const uint8_t* first = &image[(std::size_t{y} * kWidth + x) * c.bytes];
            return std::vector<uint8_t>(first, first + c.bytes);
        };
        if (c.rep == kTavoRepLum16) {
            uint16_t p, w;
            std::memcpy(&p, pixel(plate, plateRow).data(), 2);
            std::memcpy(&w, pixel(washer, washerRow).data(), 2);
            // One 8-bit level is 257 steps of the 16-bit scale, so 129 allows half a level of the
            // plate's finer value. The washer is an exact grey and needs only 1.
            EXPECT_NEAR(p, 115 * 257, 129);
            EXPECT_NEAR(w, 205 * 257, 1);
            continue;
        }
        const std::vector<uint8_t> got = pixel(plate, plateRow);
        // The plate may differ by 1 in rounding; the washer, with equal channels, has to match
        // exactly.
        for (uint32_t k = 0; k < c.bytes; ++k) EXPECT_NEAR(got[k], c.plate[k], 1) << "rep " << c.rep << " byte " << k;
        EXPECT_EQ(pixel(washer, washerRow), c.washer) << "rep " << c.rep;
    }
    board.Set(kTavoAttrImageRep, kTavoRepNone);
    board.SetDouble(kTavoAttrBrightness, 10);
    const std::vector<uint8_t> brighter = SnapStepped("img1", board, std::size_t{kWidth} * kHeight * 4);
    // The washer's 205 plus a brightness of 10.
    EXPECT_EQ(brighter[(washerRow * kWidth + washer) * 4], 215);
    // Brightness goes back to 0 so that only saturation acts on the next snap. At saturation 0 the
    // plate's three channels must be equal, whatever their common value.
    board.SetDouble(kTavoAttrBrightness, 0);
    board.SetDouble(kTavoAttrSaturation, 0);
    const std::vector<uint8_t> grey = SnapStepped("img1", board, std::size_t{kWidth} * kHeight * 4);
    const uint8_t* g = &grey[(plateRow * kWidth + plate) * 4];
    EXPECT_EQ(g[0], g[1]);
    EXPECT_EQ(g[1], g[2]);
}

TEST_F(DriverTest, ARingOfFourFillsInTurnAndCountsOnlyWrittenFrames) {
    ASSERT_EQ(hvtavouSimSetBelt("img0", 16, 0), 0);
    Board board("img0");
    Ring ring(board, 4, kWidth * kHeight, kTavoCommandLoop);
    ASSERT_EQ(imgSessionAcquire(board.session, 1, 0), 0);
    EXPECT_EQ(board.Get(kTavoAttrAcquiring), 1u);
    // A running session accepts neither a second start nor a new configuration, not even with the
    // list it already uses.
    EXPECT_EQ(imgSessionAcquire(board.session, 1, 0), IMG_ERR_AIOP);
    EXPECT_EQ(imgSessionConfigure(board.session, ring.list), IMG_ERR_AIOP);
    TakeError();
    // The fifth frame wraps round to buffer 0.
    const uint32_t expected[] = {0, 1, 2, 3, 0};
    for (uint32_t frame = 0; frame < 5; ++frame) {
        ASSERT_EQ(hvtavouSimStepFrames("img0", 1, 10000), 0);
        // The count rises only after the pixels are written: the buffer already shows the frame.
        ASSERT_EQ(board.Get(kTavoAttrFrameCount), frame + 1);
        ASSERT_EQ(board.Get(kTavoAttrLastValidBuffer), expected[frame]);
        ASSERT_EQ(board.Get(kTavoAttrLastValidFrame), frame);
        const Scene scene("img0", frame, kWidth, kHeight);
        const std::vector<uint8_t>& buffer = ring.buffers[expected[frame]];
        for (uint32_t x = 0; x < kWidth; x += 5) ASSERT_LE(std::abs(buffer[240 * kWidth + x] - scene.Grey(x, 240)), 1);
    }
    uint32_t last = 0;
    EXPECT_EQ(imgSessionAbort(board.session, &last), 0);
    // This is the number of the last frame, not a buffer index: five frames ran, 0 to 4, while the
    // buffers only go up to 3.
    EXPECT_EQ(last, 4u);
    EXPECT_EQ(board.Get(kTavoAttrAcquiring), 0u);
    EXPECT_EQ(board.Get(kTavoAttrLostFrames), 0u);
}

TEST_F(DriverTest, AHeldBufferIsShieldedAndItsFramesAreCountedLost) {
    ASSERT_EQ(hvtavouSimSetBelt("img0", 16, 0), 0);
    Board board("img0");
    Ring ring(board, 4, kWidth * kHeight, kTavoCommandLoop);
    ASSERT_EQ(imgSessionAcquire(board.session, 1, 0), 0);
    // Frames 0, 1 and 2 now fill buffers 0, 1 and 2.
    ASSERT_EQ(hvtavouSimStepFrames("img0", 3, 10000), 0);
    uint32_t number = 0;
    uintptr_t address = 0;
    ASSERT_EQ(imgSessionExamineBuffer(board.session, 1, &number, &address), 0);
    EXPECT_EQ(number, 1u);
    EXPECT_EQ(address, reinterpret_cast<uintptr_t>(ring.buffers[1].data()));
    // A session holds one buffer at a time, so the second request fails until the first is
    // released.
    EXPECT_EQ(imgSessionExamineBuffer(board.session, 2, &number, &address), IMG_ERR_HELD);
    TakeError();
    const std::vector<uint8_t> held = ring.buffers[1];
    ASSERT_EQ(hvtavouSimStepFrames("img0", 4, 10000), 0);  // frames 3, 4, 5 (for the held buffer), 6
    // Frame 5 was due in buffer 1 and is dropped instead of waiting. That leaves 3 + 3 = 6 frames
    // written and one lost.
    EXPECT_EQ(ring.buffers[1], held);
    EXPECT_EQ(board.Get(kTavoAttrLostFrames), 1u);
    EXPECT_EQ(board.Get(kTavoAttrFrameCount), 6u);
    ASSERT_EQ(imgSessionReleaseBuffer(board.session), 0);
    EXPECT_EQ(imgSessionReleaseBuffer(board.session), IMG_ERR_NOTHELD);
    TakeError();
    // Asking for a frame that was overwritten holds the buffer with its newer frame.
    ASSERT_EQ(imgSessionExamineBuffer(board.session, 2, &number, &address), 0);
    // Buffer 2 first held frame 2 and then frame 6, so the number returned tells the caller which
    // frame it really got.
    EXPECT_EQ(number, 6u);
    ASSERT_EQ(imgSessionReleaseBuffer(board.session), 0);
    // The newest frame is also number 6, now asked for without knowing its number.
    ASSERT_EQ(imgSessionExamineBuffer(board.session, kTavoLastBuffer, &number, &address), 0);
    EXPECT_EQ(number, 6u);
    ASSERT_EQ(imgSessionReleaseBuffer(board.session), 0);
    EXPECT_EQ(imgSessionEndAcquisition(board.session), 0);
}

TEST_F(DriverTest, AOneShotListEndsByItselfAndASynchronousPassReturnsWhenDone) {
    Board board("img0");
    Ring ring(board, 3, kWidth * kHeight, kTavoCommandStop);
    ASSERT_EQ(hvtavouSimSetTiming("img0", kTavoTimingFreeRunning, 200), 0);
    // A second argument of 0 makes the call synchronous, so the counters can be read straight
    // away, without waiting or stopping.
    ASSERT_EQ(imgSessionAcquire(board.session, 0, 0), 0);
    EXPECT_EQ(board.Get(kTavoAttrFrameCount), 3u);
    EXPECT_EQ(board.Get(kTavoAttrAcquiring), 0u);
    EXPECT_EQ(board.Get(kTavoAttrLastValidBuffer), 2u);
}

TEST_F(DriverTest, SynchronousCallsEndAtTheFrameTimeoutOfAStalledCamera) {
    Board board("img0");
    board.Set(kTavoAttrFrameTimeout, 30);
    // A stalled camera delivers no frames, so only the time-out set above can end the two
    // synchronous calls below.
    ASSERT_EQ(hvtavouSimSetTiming("img0", kTavoTimingStalled, 0), 0);
    void* address = nullptr;
    EXPECT_EQ(imgSnap(board.session, &address), IMG_ERR_TIMEOUT);
    Ring ring(board, 2, kWidth * kHeight, kTavoCommandStop);
    EXPECT_EQ(imgSessionAcquire(board.session, 0, 0), IMG_ERR_TIMEOUT);
    EXPECT_EQ(board.Get(kTavoAttrFrameCount), 0u);
    // An asynchronous acquisition of a stalled camera waits until it is stopped.
    ASSERT_EQ(imgSessionAcquire(board.session, 1, 0), 0);
    EXPECT_EQ(board.Get(kTavoAttrAcquiring), 1u);
    // Closing the session ends the waiting acquisition, and the id is then cleared in the board
    // because it is no longer open. The ring was declared after the board, so it disposes of its
    // list next.
    EXPECT_EQ(imgClose(board.session, 1), 0);
    board.session = 0;
    TakeError();
}

TEST_F(DriverTest, StopReturnsOnlyWhenWritingHasStopped) {
    Board board("img0");
    // The belt has to move: with a still scene, a late write would put the same bytes back and
    // pass unnoticed.
    ASSERT_EQ(hvtavouSimSetBelt("img0", 3, 0), 0);
    ASSERT_EQ(hvtavouSimSetTiming("img0", kTavoTimingFreeRunning, 1000), 0);
    Ring ring(board, 2, kWidth * kHeight, kTavoCommandLoop);
    for (int round = 0; round < 20; ++round) {
        ASSERT_EQ(imgSessionAcquire(board.session, 1, 0), 0);
        // Sleeping 0, 1 or 2 milliseconds makes the stop fall at different moments of a frame.
        Sleep(round % 3);
        ASSERT_EQ(imgSessionEndAcquisition(board.session), 0);
        const uint32_t count = board.Get(kTavoAttrFrameCount);
        // The copy is taken as soon as the stop has returned. A writer still at work would change
        // the count or the pixels during the sleep that follows.
        const std::vector<std::vector<uint8_t>> after = ring.buffers;
        Sleep(2);
        EXPECT_EQ(board.Get(kTavoAttrFrameCount), count);
        EXPECT_EQ(ring.buffers, after);
    }
}

TEST_F(DriverTest, BuffersAreCheckedAgainstTheRegionAndCannotChangeUnderAnAcquisition) {
    Board board("img0");
    TavoBufferListId list = 0;
    ASSERT_EQ(imgCreateBufList(2, &list), 0);
    std::vector<uint8_t> small(1000), big(kWidth * kHeight);
    // Nothing has been set in the list yet, so the missing address is reported first.
    EXPECT_EQ(imgSessionConfigure(board.session, list), IMG_ERR_BUFADDR);
    ASSERT_EQ(imgSetBufferElement(list, 0, kTavoItemAddress, reinterpret_cast<uintptr_t>(big.data())), 0);
    ASSERT_EQ(imgSetBufferElement(list, 0, kTavoItemSize, big.size()), 0);
    ASSERT_EQ(imgSetBufferElement(list, 1, kTavoItemAddress, reinterpret_cast<uintptr_t>(small.data())), 0);
    ASSERT_EQ(imgSetBufferElement(list, 1, kTavoItemSize, small.size()), 0);
    // The three refusals are an unknown command, an index past the two elements, and the line
    // count, which this call does not let the caller set.
    EXPECT_EQ(imgSetBufferElement(list, 1, kTavoItemCommand, 3), IMG_ERR_BUFCMD);
    EXPECT_EQ(imgSetBufferElement(list, 2, kTavoItemSize, 1), IMG_ERR_BADINDEX);
    EXPECT_EQ(imgSetBufferElement(list, 0, kTavoItemLines, 1), IMG_ERR_BADITEM);
    // Element 0 is large enough, but 1000 bytes in element 1 cannot take 640 * 480, and one short
    // buffer refuses the whole list.
    EXPECT_EQ(imgSessionConfigure(board.session, list), IMG_ERR_BUFSMALL);
    // A row of 1000 pixels would match the small buffer but is wider than the camera's 640, so one
    // full row is used instead.
    ASSERT_EQ(imgSessionConfigureROI(board.session, 0, 0, 1, 1000 / 1), IMG_ERR_BADROI);
    ASSERT_EQ(imgSessionConfigureROI(board.session, 0, 0, 1, 640), 0);
    ASSERT_EQ(imgSessionConfigure(board.session, list), 0);  // one row fits
    // Locking freezes the whole list: even a skip count, which concerns no memory, is refused, and
    // so is disposal until it is unlocked.
    ASSERT_EQ(imgMemLock(list), 0);
    EXPECT_EQ(imgSetBufferElement(list, 0, kTavoItemSkipCount, 1), IMG_ERR_BUFLOCKED);
    EXPECT_EQ(imgDisposeBufList(list, 0), IMG_ERR_BUFLOCKED);
    ASSERT_EQ(imgMemUnlock(list), 0);
    uintptr_t value = 0;
    ASSERT_EQ(imgGetBufferElement(list, 1, kTavoItemSize, &value), 0);
    EXPECT_EQ(value, small.size());
    ASSERT_EQ(imgDisposeBufList(list, 0), 0);  // also while configured, when nothing is acquired
    // Disposing of the list also took it from the session, which now has nothing to acquire into.
    EXPECT_EQ(imgSessionAcquire(board.session, 1, 0), IMG_ERR_NOTCONF);
    TakeError();
}

TEST_F(DriverTest, VariableHeightWritesTheLinesOfEachFrameAndSkipCountsSkipFrames) {
    Board board("img3");
    board.Set(kTavoAttrVariableHeight, 1);
    // The buffers are sized for the tallest frame, 600 lines of two-byte pixels, and start as
    // zeros, which the last check relies on.
    Ring ring(board, 2, 800 * 600 * 2, kTavoCommandStop);
    // The second buffer lets two frames pass before it takes one, so four stepped frames fill only
    // two buffers.
    ASSERT_EQ(imgSetBufferElement(ring.list, 1, kTavoItemSkipCount, 2), 0);
    ASSERT_EQ(imgSessionAcquire(board.session, 1, 0), 0);
    ASSERT_EQ(hvtavouSimStepFrames("img3", 4, 10000), 0);  // frame 0, two skipped, frame 3
    ASSERT_EQ(imgSessionEndAcquisition(board.session), 0);
    uintptr_t lines0 = 0, lines1 = 0;
    ASSERT_EQ(imgGetBufferElement(ring.list, 0, kTavoItemLines, &lines0), 0);
    ASSERT_EQ(imgGetBufferElement(ring.list, 1, kTavoItemLines, &lines1), 0);
    EXPECT_EQ(lines0, 600u);           // frame 0
    // The height shrinks by 37 lines a frame here: 600 - 111 = 489.
    EXPECT_EQ(lines1, 600u - 3 * 37);  // frame 3
    EXPECT_EQ(board.Get(kTavoAttrFrameCount), 2u);
    const auto* second = reinterpret_cast<const uint16_t*>(ring.buffers[1].data());
    EXPECT_NE(second[(lines1 - 1) * 800 + 5], 0);
    EXPECT_EQ(second[lines1 * 800 + 5], 0);  // below the frame's lines, untouched
}

TEST_F(DriverTest, SnapColourAveragesFramesIntoColour) {
    Board board("img2");
    board.Set(kTavoAttrSnapColorMode, kTavoSnapColorRGB);
    board.Set(kTavoAttrImageRep, kTavoRepRGB32);
    const Scene scene("img2", 0, kWidth, kHeight);
    const std::vector<uint8_t> image = SnapStepped("img2", board, std::size_t{kWidth} * kHeight * 4);
    for (uint32_t x = 0; x < kWidth; x += 9) {
        // Blue, green and red must equal the scene exactly, with no tolerance; one stepped frame
        // is enough for the snap.
        for (int k = 0; k < 3; ++k) ASSERT_EQ(image[(240 * kWidth + x) * 4 + k], scene.At(x, 240)[k]) << x;
    }
    board.Set(kTavoAttrGain, 2);  // twice as bright
    const std::vector<uint8_t> gained = SnapStepped("img2", board, std::size_t{kWidth} * kHeight * 4);
    // The belt's 120 at this position doubles to 240, below full scale, so clipping cannot hide a
    // wrong gain.
    EXPECT_EQ(gained[(100 * kWidth + 170) * 4], 240);
}

}  // namespace

namespace {

TEST_F(DriverTest, SavedBuffersAndTheCameraShutter) {
    Board board("img0");
    const std::vector<uint8_t> full = SnapStepped("img0", board, kWidth * kHeight);
    char path[MAX_PATH];
    GetTempPathA(MAX_PATH, path);
    // The process id keeps test processes running side by side from writing the same bitmap.
    const std::string file = std::string(path) + "tavo_saved_" + std::to_string(GetCurrentProcessId()) + ".bmp";
    ASSERT_EQ(imgSessionSaveBufferEx(board.session, full.data(), file.c_str()), 0);
    std::vector<uint8_t> bytes;
    {
        FILE* in = std::fopen(file.c_str(), "rb");
        ASSERT_NE(in, nullptr);
        uint8_t chunk[4096];
        for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, in)) > 0;)
            bytes.insert(bytes.end(), chunk, chunk + n);
        // The handle is closed before the deletion, which Windows would otherwise refuse for a
        // stream opened this way.
        std::fclose(in);
    }
    DeleteFileA(file.c_str());
    // An 8-bit bitmap begins with 54 bytes of headers and a palette of 256 four-byte entries, 1024
    // bytes; pixels have to follow.
    ASSERT_GT(bytes.size(), 54u + 1024u);
    EXPECT_EQ(bytes[0], 'B');
    EXPECT_EQ(bytes[1], 'M');
    uint32_t offset = 0;
    int32_t width = 0, height = 0;
    // In a bitmap, the start of the pixels is stored at byte 10, the width at 18 and the height at
    // 22. A positive height means that the bottom row comes first.
    std::memcpy(&offset, &bytes[10], 4);
    std::memcpy(&width, &bytes[18], 4);
    std::memcpy(&height, &bytes[22], 4);
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 480);  // bottom-up rows
    // Bitmap rows are padded to a multiple of four bytes; 640 already is one, so the pixels take
    // exactly width times height.
    ASSERT_EQ(bytes.size(), offset + std::size_t{kWidth} * kHeight);
    for (uint32_t y = 0; y < kHeight; y += 13) {
        // Picture row 0 is therefore the last row stored, at index 479.
        ASSERT_EQ(std::memcmp(&bytes[offset + (kHeight - 1 - y) * kWidth], &full[y * kWidth], kWidth), 0) << y;
    }

    char value[16];
    ASSERT_EQ(imgGetCameraAttributeString(board.session, "Shutter", value, sizeof value), 0);
    EXPECT_STREQ(value, "Off");
    // Four bytes cannot hold the value and its terminator, which is reported as an error and not
    // as a shortened string.
    EXPECT_EQ(imgGetCameraAttributeString(board.session, "Model", value, 4), IMG_ERR_STRSMALL);
    EXPECT_EQ(imgGetCameraAttributeString(board.session, "Iris", value, sizeof value), IMG_ERR_BADCAMATTR);
    EXPECT_EQ(imgSetCameraAttributeString(board.session, "Shutter", "1/3"), IMG_ERR_BADCAMVAL);
    TakeError();
    ASSERT_EQ(imgSetCameraAttributeString(board.session, "Shutter", "1/250"), 0);  // half the light
    const std::vector<uint8_t> darker = SnapStepped("img0", board, kWidth * kHeight);
    // Twice the darker value may miss the original by 1, because halving an odd grey loses half a
    // level.
    for (std::size_t i = 0; i < full.size(); i += 11) ASSERT_LE(std::abs(darker[i] * 2 - full[i]), 1) << i;
}

uint32_t TV_CALL CountFrame(TavoSessionId, int32_t, uint32_t, uint32_t, void* userData) {
    // The user data is the test's counter. It is atomic because the driver may call back from a
    // thread of its own while the test goes on.
    ++*static_cast<std::atomic<int>*>(userData);
    return 1;
}

// Starts, stops, reconfigures, holds, waits and closes in a seeded random order on a free-running board:
// every call returns with one of its own statuses, and nothing is left open.
TEST_F(DriverTest, RandomRoundsOfSessionOperationsNeitherHangNorLeak) {
    ASSERT_EQ(hvtavouSimSetTiming("img0", kTavoTimingFreeRunning, 2000), 0);
    TavoInterfaceId interfaceId = 0;
    ASSERT_EQ(imgInterfaceOpen("img0", &interfaceId), 0);
    TavoSessionId session = 0;
    TavoBufferListId list = 0;
    std::vector<std::vector<uint8_t>> buffers(3, std::vector<uint8_t>(kWidth * kHeight));
    std::atomic<int> callbacks{0};
    // The fixed seed gives the same sequence of operations on each run, so the round number in a
    // failure message can be reproduced.
    uint32_t seed = 12345;
    // Only the upper 16 bits are used: in a generator modulo 2^32 the low bits repeat after a few
    // steps, which would make the choice of operation nearly regular.
    const auto next = [&] { return (seed = seed * 1103515245u + 12345u) >> 16; };
    const auto in = [](int32_t status, std::initializer_list<int32_t> allowed) {
        return std::find(allowed.begin(), allowed.end(), status) != allowed.end();
    };
    for (int round = 0; round < 300; ++round) {
        // Values 0 to 8 are possible; 8 reaches the default branch.
        const uint32_t operation = next() % 9;
        // Operation 5 leaves no session, so the next round opens one before it does anything else.
        if (session == 0) {
            ASSERT_EQ(imgSessionOpen(interfaceId, &session), 0);
        }
        int32_t status = 0;
        switch (operation) {
            case 0: {  // a new buffer list, the old one disposed of
                TavoBufferListId fresh = 0;
                ASSERT_EQ(imgCreateBufList(3, &fresh), 0);
                for (uint32_t i = 0; i < 3; ++i) {
                    imgSetBufferElement(fresh, i, kTavoItemAddress, reinterpret_cast<uintptr_t>(buffers[i].data()));
                    imgSetBufferElement(fresh, i, kTavoItemSize, buffers[i].size());
                    imgSetBufferElement(
                        fresh, i, kTavoItemCommand,
                        i == 2 ? next() % 2 == 0 ? kTavoCommandLoop : kTavoCommandStop : kTavoCommandNext);
                }
                // The new list is configured while the old one still exists. If an acquisition is
                // running, the session refuses it and keeps the old list, so the new one is
                // disposed of; otherwise the old one has been replaced and can go.
                status = imgSessionConfigure(session, fresh);
                ASSERT_TRUE(in(status, {0, IMG_ERR_AIOP})) << round;
                if (status != 0) {
                    ASSERT_EQ(imgDisposeBufList(fresh, 0), 0);
                } else {
                    if (list != 0) {
                        ASSERT_EQ(imgDisposeBufList(list, 0), 0);
                    }
                    list = fresh;
                }
                break;
            }
            case 1:
                ASSERT_TRUE(in(imgSessionAcquire(session, 1, 0), {0, IMG_ERR_AIOP, IMG_ERR_NOTCONF})) << round;
                break;
            case 2:
                // Stopping has to succeed even when nothing is running, and so does the abort
                // below.
                ASSERT_EQ(imgSessionEndAcquisition(session), 0);
                break;
            case 3:
                ASSERT_EQ(imgSessionAbort(session, nullptr), 0);
                break;
            case 4: {
                uint32_t number = 0;
                uintptr_t address = 0;
                // There may be no list, or no frame yet, so both statuses are accepted. A buffer
                // that was obtained is released at once, so that no round starts with one held.
                status = imgSessionExamineBuffer(session, kTavoLastBuffer, &number, &address);
                ASSERT_TRUE(in(status, {0, IMG_ERR_TIMEOUT, IMG_ERR_NOTCONF})) << round << " " << status;
                if (status == 0) {
                    ASSERT_EQ(imgSessionReleaseBuffer(session), 0);
                }
                break;
            }
            case 5:
                // The session is closed first, possibly in the middle of an acquisition, so that
                // nothing writes through the list when it is disposed of.
                ASSERT_EQ(imgClose(session, 1), 0);
                session = 0;
                if (list != 0) {
                    ASSERT_EQ(imgDisposeBufList(list, 0), 0);
                }
                list = 0;
                break;
            case 6: {
                void* address = nullptr;
                ASSERT_TRUE(in(imgSnap(session, &address), {0, IMG_ERR_AIOP})) << round;
                break;
            }
            case 7:
                // The callback gets the address of a local counter, so the session must be closed
                // before the test returns, here or after the loop.
                ASSERT_EQ(imgSessionWaitSignalAsync2(session, kTavoLineStatus, kTavoStatusFrameDone, 0, CountFrame,
                                                     &callbacks),
                          0);
                break;
            default:
                // With no signal and no callback, the call must succeed whether or not operation 7
                // has registered anything before.
                ASSERT_EQ(imgSessionWaitSignalAsync(session, 0, 0, nullptr, nullptr), 0);
                break;
        }
    }
    // What the last round left open is closed from the inside out: session, list, then interface.
    if (session != 0) {
        ASSERT_EQ(imgClose(session, 1), 0);
    }
    if (list != 0) {
        ASSERT_EQ(imgDisposeBufList(list, 0), 0);
    }
    ASSERT_EQ(imgClose(interfaceId, 0), 0);
    TakeError();
}

}  // namespace

namespace {

TEST_F(DriverTest, PlottingDrawsTheBufferIntoAWindow) {
    const HWND window = CreateWindowExW(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, 0, 0, 64, 32, nullptr, nullptr,
                                        GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(window, nullptr);
    std::vector<uint8_t> grey(40 * 16);
    // A ramp across the columns, the same in all rows: column 39 gives 234, so the values never
    // wrap at 256.
    for (std::size_t i = 0; i < grey.size(); ++i) grey[i] = static_cast<uint8_t>((i % 40) * 6);
    ASSERT_EQ(imgPlot(reinterpret_cast<uintptr_t>(window), grey.data(), 0, 0, 40, 16, 4, 2, 0), 0);
    const HDC dc = GetDC(window);
    // The picture is drawn at (4, 2) in the window, so column 10 of the buffer appears at x = 14
    // with 10 * 6 = 60. The second point is the picture's far corner.
    EXPECT_EQ(GetPixel(dc, 4 + 10, 2 + 5), RGB(60, 60, 60));
    EXPECT_EQ(GetPixel(dc, 4 + 39, 2 + 15), RGB(234, 234, 234));
    ReleaseDC(window, dc);
    DestroyWindow(window);
    EXPECT_EQ(imgPlot(0, grey.data(), 0, 0, 40, 16, 0, 0, 0), IMG_ERR_BADWINDOW);
    TakeError();
}

}  // namespace

namespace {

TEST_F(DriverTest, FieldModeTakesTheEvenOrOddRowsAndSetUpRemovesItsPedestal) {
    Board board("img0");
    const std::vector<uint8_t> full = SnapStepped("img0", board, kWidth * kHeight);
    board.Set(kTavoAttrFrameField, kTavoFieldMode);
    // A field holds every other row, so the region's height drops to 240 without being set.
    EXPECT_EQ(board.Get(kTavoAttrRegionHeight), kHeight / 2);
    for (const uint32_t parity : {0u, 1u}) {
        board.Set(kTavoAttrAcquireField, parity);
        const std::vector<uint8_t> field = SnapStepped("img0", board, kWidth * kHeight / 2);
        for (uint32_t y = 0; y < kHeight / 2; y += 3) {
            // Row y of the field is row 2y + parity of the full frame: with parity 1, field row 3
            // is frame row 7.
            ASSERT_EQ(std::memcmp(&field[y * kWidth], &full[(2 * y + parity) * kWidth], kWidth), 0)
                << parity << " " << y;
        }
    }
    board.Set(kTavoAttrFrameField, kTavoFrameMode);
    // As after scaling, the region is set back to full height before whole frames are compared
    // again.
    ASSERT_EQ(imgSessionConfigureROI(board.session, 0, 0, kHeight, kWidth), 0);
    board.Set(kTavoAttrNtscSetupEnable, 1);  // 7.5 % of full scale is the pedestal
    const std::vector<uint8_t> setUp = SnapStepped("img0", board, kWidth * kHeight);
    for (std::size_t i = 0; i < full.size(); i += 7) {
        // The pedestal is 0.075 * 255 = 19.125 levels, and the rest is stretched to full scale:
        // 120 becomes 100.875 / 0.925 = 109.05. Greys below the pedestal become 0.
        const double expected = std::max(0.0, (full[i] - 0.075 * 255) / 0.925);
        // Half a level covers rounding to an integer; the small addition covers floating-point
        // error when a value falls right on the half.
        ASSERT_LE(std::abs(setUp[i] - expected), 0.5 + 1e-6) << i;
    }
}

TEST_F(DriverTest, TheHueOffsetTurnsTheColourDifference) {
    Board board("img1");
    const Scene scene("img1", 0, kWidth, kHeight);
    uint32_t x = 0, y = 0;
    // The break leaves only the inner loop; the condition on x then ends the outer one, so the
    // first matching pixel is kept.
    for (uint32_t row = 0; row < kHeight && x == 0; ++row) {
        for (uint32_t column = 0; column < kWidth; ++column) {
            const uint8_t* p = scene.At(column, row);
            if (p[0] == 190 && p[1] == 110 && p[2] == 40) {
                x = column, y = row;
                break;
            }
        }
    }
    ASSERT_NE(x, 0u);
    board.SetDouble(kTavoAttrHueOffset, 180);
    const std::vector<uint8_t> image = SnapStepped("img1", board, std::size_t{kWidth} * kHeight * 4);
    // Luminance 98.19 kept; the colour differences (B - Y, R - Y) = (91.81, -58.19) negated.
    const uint8_t* p = &image[(std::size_t{y} * kWidth + x) * 4];
    // Blue is 98.19 - 91.81 = 6.38 and red 98.19 + 58.19 = 156.38. Green follows from the kept
    // luminance: it was 11.81 above it and is now as far below, 86.38.
    EXPECT_NEAR(p[0], 6, 1);
    EXPECT_NEAR(p[1], 86, 1);
    EXPECT_NEAR(p[2], 156, 1);
}

}  // namespace
