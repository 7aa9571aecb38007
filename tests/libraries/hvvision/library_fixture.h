// The shared fixture of the library tests: each test must leave no library block alive and no error
// pending.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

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

// A library array held in place, ended at the end of its scope.
struct LibraryArray {
    TavoHandle handle;
    LibraryArray() { tavoPrivHandleInit(&handle); }
    ~LibraryArray() { tavoPrivHandleRelease(&handle); }
    LibraryArray(const LibraryArray&) = delete;
    LibraryArray& operator=(const LibraryArray&) = delete;
    template <class T>
    std::vector<T> Values() const {
        void* data = nullptr;
        int32_t count = 0;
        tavoPrivHandleGetData(&handle, &data);
        tavoPrivHandleGetCount(&handle, &count);
        return std::vector<T>(static_cast<T*>(data), static_cast<T*>(data) + count);
    }
    template <class T>
    void Set(const std::vector<T>& values) {
        tavoPrivHandleResize(&handle, sizeof(T), static_cast<int32_t>(values.size()));
        void* data = nullptr;
        tavoPrivHandleGetData(&handle, &data);
        std::copy(values.begin(), values.end(), static_cast<T*>(data));
    }
};

// A region descriptor of one contour, freed at the end of its scope.
struct ScopedRoi {
    TavoROI* roi = tavoCreateROI();
    explicit ScopedRoi(TavoContour* contour) {
        tavoPrivAddContourToROI(roi, contour);
        tavoPrivFinishROI(roi);
    }
    ~ScopedRoi() { tavoPrivFreeObject(roi); }
    ScopedRoi(const ScopedRoi&) = delete;
    ScopedRoi& operator=(const ScopedRoi&) = delete;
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
