// The shared fixture of the library tests: each test must leave no library block alive and no error
// pending.
#pragma once

#include <gtest/gtest.h>

#include "vision/core/binding/vision_library.h"

class LibraryTest : public ::testing::Test {
  protected:
    void SetUp() override {
        tavoClearError();
        liveBlocksAtStart_ = tavoPrivGetLiveBlockCount();
    }
    void TearDown() override {
        EXPECT_EQ(tavoPrivGetLiveBlockCount(), liveBlocksAtStart_) << "library blocks left alive";
        EXPECT_EQ(tavoGetLastError(), 0) << "library error left pending";
        tavoClearError();
    }
    // The last error, cleared.
    static int32_t TakeError() {
        const int32_t code = tavoGetLastError();
        tavoClearError();
        return code;
    }

  private:
    int32_t liveBlocksAtStart_ = 0;
};

// An image freed at the end of its scope.
struct ScopedImage {
    TavoImage* image;
    explicit ScopedImage(int32_t type, int32_t border = 2) : image(tavoCreateImage(type, border)) {}
    ~ScopedImage() { tavoPrivFreeObject(image); }
    ScopedImage(const ScopedImage&) = delete;
    ScopedImage& operator=(const ScopedImage&) = delete;
    operator TavoImage*() const { return image; }
};
