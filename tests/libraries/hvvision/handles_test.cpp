// Library arrays and two-dimensional arrays.
#include <cstring>

#include "tests/libraries/hvvision/library_fixture.h"

namespace {

using Handles = LibraryTest;

// The resize arguments are the element size in bytes and then the element count, and 0 means
// success. Each refused call must return kTavoHandleInvalid and set the invalid parameter error.
TEST_F(Handles, ResizeKeepsTheLeadingElementsZeroesNewOnesAndRefusesBadSizes) {
    TavoHandle handle;
    tavoPrivHandleInit(&handle);
    ASSERT_EQ(tavoPrivHandleResize(&handle, 8, 2), 0);
    void* data = nullptr;
    tavoPrivHandleGetData(&handle, &data);
    const int32_t points[] = {1, 2, 3, 4};
    // Two elements of 8 bytes make 16 bytes, exactly the room the four int32 values need.
    std::memcpy(data, points, sizeof points);
    ASSERT_EQ(tavoPrivHandleResize(&handle, 8, 5), 0);
    int32_t count = 0;
    tavoPrivHandleGetCount(&handle, &count);
    EXPECT_EQ(count, 5);
    tavoPrivHandleAccessData(&handle, &data);
    const auto* values = static_cast<const int32_t*>(data);
    EXPECT_EQ(values[3], 4);
    // Five elements of 8 bytes are ten int32 values: 0 to 3 are the old ones, and 4 to 9 are new
    // and must read as zero.
    for (int k = 4; k < 10; ++k) EXPECT_EQ(values[k], 0);
    // A handle holds no pointer to itself: a moved copy is the same array.
    TavoHandle moved;
    // Both structures now stand for one array, so from here on only the moved one is used and
    // released.
    std::memmove(&moved, &handle, sizeof handle);
    EXPECT_EQ(tavoPrivHandleResize(&moved, 8, 1), 0);
    EXPECT_EQ(tavoPrivHandleResize(&moved, 8, -1), kTavoHandleInvalid);
    EXPECT_EQ(TakeError(), kTavoErrorInvalidParameter);
    // Each argument is valid on its own; their product, about 4.6e18 bytes, is what has to be
    // refused.
    EXPECT_EQ(tavoPrivHandleResize(&moved, 0x7FFFFFFF, 0x7FFFFFFF), kTavoHandleInvalid);
    EXPECT_EQ(TakeError(), kTavoErrorInvalidParameter);
    tavoPrivHandleGetCount(&moved, &count);
    EXPECT_EQ(count, 1) << "a failed resize leaves the array as it was";
    EXPECT_EQ(tavoPrivHandleResize(nullptr, 1, 1), kTavoHandleInvalid);
    EXPECT_EQ(TakeError(), kTavoErrorInvalidParameter);
    tavoPrivHandleRelease(&moved);
}

// A handle from Allocate still needs Init before use and ends with Free, while handles on the
// stack end with Release.
TEST_F(Handles, CopyAndLentElements) {
    TavoHandle* source = nullptr;
    ASSERT_EQ(tavoPrivHandleAllocate(&source), 0);
    tavoPrivHandleInit(source);
    ASSERT_EQ(tavoPrivHandleResize(source, 1, 3), 0);
    void* data = nullptr;
    tavoPrivHandleGetData(source, &data);
    std::memcpy(data, "abc", 3);
    TavoHandle copy;
    tavoPrivHandleInit(&copy);
    ASSERT_EQ(tavoPrivHandleCopy(&copy, source, 1), 0);
    tavoPrivHandleFree(source);  // the copy stays valid
    tavoPrivHandleGetData(&copy, &data);
    EXPECT_EQ(std::memcmp(data, "abc", 3), 0);
    // Copying a handle onto itself succeeds, even though its elements were copied as 1 byte and 4
    // is passed here.
    EXPECT_EQ(tavoPrivHandleCopy(&copy, &copy, 4), 0);

    int32_t lent[] = {7, 8, 9};
    TavoHandle borrower;
    tavoPrivHandleInit(&borrower);
    ASSERT_EQ(tavoPrivHandleSetExternalData(&borrower, lent, 3, 1), 0);
    int32_t count = 0;
    tavoPrivHandleGetCount(&borrower, &count);
    tavoPrivHandleGetData(&borrower, &data);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(data, static_cast<void*>(lent));
    // The copy held three 1-byte elements and now takes three of 4 bytes, so its storage has to
    // follow the new element size.
    ASSERT_EQ(tavoPrivHandleCopy(&copy, &borrower, 4), 0);
    tavoPrivHandleGetData(&copy, &data);
    EXPECT_EQ(static_cast<int32_t*>(data)[2], 9);
    // Lending null with a count of 0 empties the borrower, so it no longer refers to the stack
    // array when it is released.
    ASSERT_EQ(tavoPrivHandleSetExternalData(&borrower, nullptr, 0, 1), 0);
    tavoPrivHandleGetCount(&borrower, &count);
    EXPECT_EQ(count, 0);
    tavoPrivHandleRelease(&borrower);
    tavoPrivHandleRelease(&copy);
}

// These calls return 1 for success and 0 for failure, the reverse of the handle calls, where 0 is
// success.
TEST_F(Handles, TwoDimensionalArraysResizeCopyAndEmpty) {
    Priv_Array2DWrapper wrapper{};
    ASSERT_EQ(tavoPrivArray2DInit(&wrapper), 1);
    ASSERT_EQ(tavoPrivArray2DResize(wrapper.array, 8, 2, 3), 1);
    void* data = nullptr;
    tavoPrivArray2DGetData(wrapper.array, &data);
    auto* values = static_cast<double*>(data);
    for (int k = 0; k < 6; ++k) values[k] = k;
    ASSERT_EQ(tavoPrivArray2DResize(wrapper.array, 8, 3, 3), 1);  // one more row: the rows kept
    int32_t rows = 0, columns = 0;
    tavoPrivArray2DGetSize(wrapper.array, &rows, &columns);
    EXPECT_EQ(rows, 3);
    EXPECT_EQ(columns, 3);
    tavoPrivArray2DGetData(wrapper.array, &data);
    // Elements lie row by row. With three columns before and after, index 5 is still row 1, column
    // 2, and index 8 is the end of the added row.
    EXPECT_EQ(static_cast<double*>(data)[5], 5);
    EXPECT_EQ(static_cast<double*>(data)[8], 0);
    Priv_Array2D copy{};
    // The wrapper is disposed of before the copy is read, so the values below prove that the copy
    // has its own storage.
    ASSERT_EQ(tavoPrivArray2DCopy(&copy, wrapper.array, 8), 1);
    ASSERT_EQ(tavoPrivArray2DDispose(&wrapper), 1);
    EXPECT_EQ(wrapper.array, nullptr);
    tavoPrivArray2DGetData(&copy, &data);
    EXPECT_EQ(static_cast<double*>(data)[4], 4);
    // Here the wrong element size is refused even for a copy onto itself, unlike with handles.
    EXPECT_EQ(tavoPrivArray2DCopy(&copy, &copy, 4), 0) << "the element size must match";
    EXPECT_EQ(TakeError(), kTavoErrorInvalidParameter);
    ASSERT_EQ(tavoPrivArray2DRelease(&copy), 1);
    ASSERT_EQ(tavoPrivArray2DReset(&copy), 1);
    tavoPrivArray2DGetSize(&copy, &rows, &columns);
    EXPECT_EQ(rows * columns, 0);
}

}  // namespace
