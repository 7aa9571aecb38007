// Last error, error texts, block freeing and the core count.
#include <cstring>
#include <string>

#include <windows.h>

#include "tests/libraries/hvvision/library_fixture.h"

namespace {

using ErrorsAndBlocks = LibraryTest;

// A thread entry point for the per-thread test. It stores the error code this new thread starts
// with, then sets one of its own, so that a value shared between threads would show on either
// side.
DWORD WINAPI ReadLastErrorOnOtherThread(void* result) {
    *static_cast<int32_t*>(result) = tavoGetLastError();
    // The set must come after the read above. The other way round the thread would report its own
    // BadROI instead of what it inherited. The caller then checks that this code did not reach its
    // own thread.
    tavoSetError(kTavoErrorBadROI, nullptr);
    return 0;
}

// Asks for the text of each listed code, and checks one text word for word and one code that has
// none. A new error code has to be added to the list to be covered.
TEST_F(ErrorsAndBlocks, EveryCodeTheLibrarySetsHasAText) {
    for (const int32_t code : {kTavoErrorMemoryFull, kTavoErrorBadImage, kTavoErrorNoImage, kTavoErrorBadImageType,
                               kTavoErrorInvalidParameter, kTavoErrorInternal, kTavoErrorBadROI, kTavoErrorU8Expected,
                               kTavoErrorComplexExpected, kTavoErrorBadComplexPlane, kTavoErrorTypeNotHandled,
                               kTavoErrorImageTypeNotSupported, kTavoErrorKeyNotFound, kTavoErrorNotLibraryBlock,
                               kTavoErrorNullString, kTavoErrorBadBorderSize}) {
        char* text = tavoGetErrorText(code);
        // The ASSERT stops the test on a null text, because strlen on the next line would read
        // through it.
        ASSERT_NE(text, nullptr) << std::hex << code;
        EXPECT_GT(std::strlen(text), 0u);
        // Each text is a library block that the caller owns, so it is freed inside the loop.
        tavoPrivFreeObject(text);
    }
    char* text = tavoGetErrorText(kTavoErrorMemoryFull);
    EXPECT_STREQ(text, "Memory full");
    tavoPrivFreeObject(text);
    EXPECT_EQ(tavoGetErrorText(0x12345), nullptr) << "an unknown code has no text";
}

TEST_F(ErrorsAndBlocks, SetErrorIsPerThreadAndClearErrorClearsIt) {
    EXPECT_EQ(tavoSetError(kTavoErrorTypeNotHandled, nullptr), kTavoErrorTypeNotHandled);
    EXPECT_EQ(tavoGetLastError(), kTavoErrorTypeNotHandled);
    // Starts at -1 so that the 0 expected below can only have been written by the thread.
    int32_t seenByOtherThread = -1;
    HANDLE thread = CreateThread(nullptr, 0, ReadLastErrorOnOtherThread, &seenByOtherThread, 0, nullptr);
    // The thread writes into a local variable of this test, so the test has to wait for it before
    // reading the value or returning.
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    EXPECT_EQ(seenByOtherThread, 0);
    // TakeError hands back the code and resets it, as the next line confirms. It still finds
    // TypeNotHandled here, although the other thread has set BadROI in the meantime.
    EXPECT_EQ(TakeError(), kTavoErrorTypeNotHandled);
    EXPECT_EQ(tavoGetLastError(), 0);
}

TEST_F(ErrorsAndBlocks, FreeingRefusesPointersThatAreNoBlocksAndAcceptsNull) {
    int notABlock = 0;
    tavoPrivFreeObject(&notABlock);
    EXPECT_EQ(TakeError(), kTavoErrorNotLibraryBlock);
    // tavoDispose reports a refusal in its result as well as in the last error. For
    // tavoPrivFreeObject the test looks at the error alone.
    EXPECT_EQ(tavoDispose(&notABlock), 0);
    EXPECT_EQ(TakeError(), kTavoErrorNotLibraryBlock);
    // Null counts as nothing to free: tavoDispose returns 1 and neither call leaves an error.
    tavoPrivFreeObject(nullptr);
    EXPECT_EQ(tavoDispose(nullptr), 1);
    EXPECT_EQ(tavoGetLastError(), 0);
}

TEST_F(ErrorsAndBlocks, BothFreeFunctionsFreeEveryKindOfBlockWithWhatItHolds) {
    // The checks compare with this starting count, not with zero, so blocks that were already
    // alive do not matter.
    const int32_t before = tavoPrivGetLiveBlockCount();
    TavoImage* image = tavoCreateImage(kTavoImageU8, 0);
    ASSERT_EQ(tavoSetImageSize(image, 4, 4), 1);
    ASSERT_EQ(tavoWriteCustomData(image, "key", "abc", 3), 1);
    TavoHandle* handle = nullptr;
    ASSERT_EQ(tavoPrivHandleAllocate(&handle), 0);
    ASSERT_EQ(tavoPrivHandleResize(handle, 8, 10), 0);  // its elements are a block of their own
    TavoROI* roi = tavoCreateROI();
    ASSERT_EQ(tavoPrivAddContourToROI(roi, tavoPrivMakePointContour(0, 1, 1, 1)), 1);
    Priv_Array2DWrapper wrapper{};
    ASSERT_EQ(tavoPrivArray2DInit(&wrapper), 1);
    ASSERT_EQ(tavoPrivArray2DResize(wrapper.array, 8, 2, 3), 1);
    int32_t count = 0;
    char** keys = tavoEnumerateCustomKeys(image, &count);
    // Eight blocks exist now, but only five free calls follow. The other three must therefore go
    // together with the block that holds them.
    EXPECT_EQ(tavoPrivGetLiveBlockCount(), before + 8);

    tavoPrivFreeObject(image);
    EXPECT_EQ(tavoDispose(handle), 1);
    tavoPrivFreeObject(roi);
    EXPECT_EQ(tavoDispose(wrapper.array), 1);
    // The key list is freed after its image, so it has to be a block of its own that does not
    // depend on the image. The two free functions take turns over the kinds of block.
    tavoPrivFreeObject(keys);
    EXPECT_EQ(tavoPrivGetLiveBlockCount(), before);
}

TEST_F(ErrorsAndBlocks, CoreCountIsAppliedReadAndRefusedBelowOne) {
    int32_t original = 0;
    // Mode 0 reads the count and mode 1 applies it. The original is kept so that it can be put
    // back at the end.
    ASSERT_EQ(tavoMulticoreOptions(0, &original), 1);
    ASSERT_GE(original, 1);
    int32_t count = 1;
    EXPECT_EQ(tavoMulticoreOptions(1, &count), 1);
    EXPECT_EQ(count, 1);
    count = 0;
    EXPECT_EQ(tavoMulticoreOptions(1, &count), 0);
    EXPECT_EQ(TakeError(), kTavoErrorInvalidParameter);
    // The value came in as 0 and goes out as 1, the count applied just before, so a refusal
    // overwrites the caller's variable.
    EXPECT_EQ(count, 1) << "a refused count gives back the one in effect";
    // A count far too high is not an error. It is lowered, and the variable tells the caller what
    // was applied.
    count = 100000;
    EXPECT_EQ(tavoMulticoreOptions(1, &count), 1);
    EXPECT_GE(count, 1);
    EXPECT_LT(count, 100000);
    count = original;
    EXPECT_EQ(tavoMulticoreOptions(1, &count), 1);
    // Modes other than 0 and 1 are refused; 2 is the first of them.
    EXPECT_EQ(tavoMulticoreOptions(2, &count), 0);
    EXPECT_EQ(TakeError(), kTavoErrorInvalidParameter);
}

}  // namespace
