// The shared fixture of the driver tests: every test starts with the boards stepped, the belt still and at
// frame 0, and must leave no driver handle open and no error pending.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "vision/core/binding/acquisition_driver.h"

inline constexpr const char* kBoards[] = {"img0", "img1", "img2", "img3", "img4"};

class DriverTest : public ::testing::Test {
  protected:
    void SetUp() override {
        int32_t ignored = 0;
        hvtavouGetLastError(&ignored);
        ASSERT_EQ(hvtavouSimGetLiveHandles(&handlesAtStart_), 0);
        for (const char* board : kBoards) {
            ASSERT_EQ(hvtavouSimSetTiming(board, kTavoTimingStepped, 0), 0);
            ASSERT_EQ(hvtavouSimSetBelt(board, 0, 0), 0);
        }
    }
    void TearDown() override {
        uint32_t handles = 0;
        EXPECT_EQ(hvtavouSimGetLiveHandles(&handles), 0);
        EXPECT_EQ(handles, handlesAtStart_) << "driver handles left open";
        int32_t pending = 0;
        hvtavouGetLastError(&pending);
        EXPECT_EQ(pending, 0) << "driver error left pending";
    }
    // The calling thread's last error, cleared.
    static int32_t TakeError() {
        int32_t status = 0;
        hvtavouGetLastError(&status);
        return status;
    }

  private:
    uint32_t handlesAtStart_ = 0;
};

// An interface and a session on it, closed at the end of the scope.
struct Board {
    TavoInterfaceId interfaceId = 0;
    TavoSessionId session = 0;
    explicit Board(const char* name) {
        EXPECT_EQ(imgInterfaceOpen(name, &interfaceId), 0);
        EXPECT_EQ(imgSessionOpen(interfaceId, &session), 0);
    }
    ~Board() {
        if (session != 0) {
            EXPECT_EQ(imgClose(session, 1), 0);
        }
        if (interfaceId != 0) {
            EXPECT_EQ(imgClose(interfaceId, 0), 0);
        }
    }
    Board(const Board&) = delete;
    Board& operator=(const Board&) = delete;
    uint32_t Get(uint32_t attribute) const {
        uint32_t value = 0;
        EXPECT_EQ(imgGetAttribute(session, attribute, &value), 0) << std::hex << attribute;
        return value;
    }
    void Set(uint32_t attribute, uint32_t value) const {
        EXPECT_EQ(imgSetAttribute(session, attribute, value), 0) << std::hex << attribute;
    }
    void SetDouble(uint32_t attribute, double value) const {
        EXPECT_EQ(imgSetAttribute(session, attribute, reinterpret_cast<uintptr_t>(&value)), 0) << std::hex << attribute;
    }
};

// The camera's picture of a frame: blue, green, red, 0 per pixel.
struct Scene {
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> bgrx;
    Scene(const char* board, uint32_t frame, uint32_t w, uint32_t h)
        : width(w), height(h), bgrx(std::size_t{w} * h * 4) {
        EXPECT_EQ(hvtavouSimRenderScene(board, frame, bgrx.data(), static_cast<uint32_t>(bgrx.size())), 0);
    }
    const uint8_t* At(uint32_t x, uint32_t y) const { return &bgrx[(std::size_t{y} * width + x) * 4]; }
    // What a monochrome camera sees: the luminance, as the camera weighs it (within one level of rounding).
    int Grey(uint32_t x, uint32_t y) const {
        const uint8_t* p = At(x, y);
        return static_cast<int>(0.299 * p[2] + 0.587 * p[1] + 0.114 * p[0] + 0.5);
    }
};
