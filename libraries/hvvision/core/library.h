// What every family of the vision library shares: the last error, the failure path of an exported
// function and the registry of the blocks that the library hands out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

#include "hvvision/types.h"

namespace hv {

// The calling thread's last error (0: none).
void SetLastError(int32_t code);
int32_t GetLastError();
// The library's own text of a code, or null.
const char* FindErrorText(int32_t code);

// Thrown inside the library to end the current exported call with a library error code.
struct Failure {
    int32_t code;
};
[[noreturn]] inline void Raise(int32_t code) { throw Failure{code}; }
inline void Require(bool condition, int32_t code) {
    if (!condition) Raise(code);
}

// The one catch at the edge of each exported function: a failure sets the last error and gives
// failureValue; success leaves the last error alone.
void SetErrorFromCurrentException() noexcept;
template <class Result, class Body>
Result Guarded(Result failureValue, Body&& body) noexcept {
    try {
        return body();
    } catch (...) {
        SetErrorFromCurrentException();
        return failureValue;
    }
}
template <class Body>
void GuardedVoid(Body&& body) noexcept {
    try {
        body();
    } catch (...) {
        SetErrorFromCurrentException();
    }
}

// Library blocks. Every block handed out is registered with its kind and its destroy function, so
// that tavoPrivFreeObject and tavoDispose free any of them and a pointer that is none of them is
// refused instead of freed.
enum class BlockKind {
    Memory,
    Image,
    Handle,
    HandleData,
    Array2D,
    Contour,
    OwnedContour,
    ROI,
    Classifier,
    GeometricTemplates
};
using DestroyBlock = void (*)(void*);
void RegisterBlock(void* block, BlockKind kind, DestroyBlock destroy);
void ChangeBlockKind(void* block, BlockKind kind);
// Removes the block from the registry without destroying it; false when it is not registered.
bool UnregisterBlock(void* block);
bool IsBlockOfKind(const void* block, BlockKind kind);
// Frees a registered block of a kind that callers may free; raises for any other pointer.
void FreeBlock(void* block);
int32_t CountLiveBlocks();

// A raw block of bytes for a caller (freed with tavoPrivFreeObject); at least 1 byte is allocated.
void* AllocateMemoryBlock(std::size_t bytes);

template <class T, class... Arguments>
T* NewBlock(BlockKind kind, Arguments&&... arguments) {
    T* object = new T(static_cast<Arguments&&>(arguments)...);
    try {
        RegisterBlock(object, kind, [](void* p) { delete static_cast<T*>(p); });
    } catch (...) {
        delete object;
        throw;
    }
    return object;
}

// Multiplies sizes, raising kTavoErrorInvalidParameter when the product is negative or too large to
// address.
std::size_t CheckedSize(int64_t a, int64_t b, int64_t c = 1);

}  // namespace hv
