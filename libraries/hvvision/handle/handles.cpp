// Library arrays (the handle family) and two-dimensional arrays.
#include "libraries/hvvision/handle/handles.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "hvvision/hvvision.h"
#include "libraries/hvvision/core/library.h"

namespace hv {
namespace {

// The array's elements belong to a caller (tavoPrivHandleSetExternalData) and are never freed here.
constexpr int32_t kHandleExternalData = 1;

// Manages one-dimensional arrays whose storage is either a registered block of the library's own,
// with a capacity in bytes, or elements lent by a caller. The exported functions that return a
// status run through HandleStatus, and most check their array with HandleArgument before touching
// it. Growth, texts and reports all go through ResizeHandle, which moves lent elements into own
// storage when it needs room. Records may point to further arrays, which have to be freed before
// the records are overwritten.
struct HandleFailure {
    int32_t status;
};

// The handle family reports a status instead of a flag: 0, or the library error minus 0xBFF603FF.
template <class Body>
int32_t HandleStatus(Body&& body) noexcept {
    try {
        body();
        return kTavoHandleOk;
    } catch (...) {
        // Must come before GetLastError, which reads the code recorded here. Full memory has a
        // status of its own; any other error becomes kTavoHandleInvalid.
        SetErrorFromCurrentException();
        const int32_t code = GetLastError();
        return code == kTavoErrorMemoryFull ? kTavoHandleNoMemory : kTavoHandleInvalid;
    }
}

// Leaves the fields as they are, so the caller must replace the data pointer straight afterwards.
void FreeData(TavoHandle& handle) {
    if (handle.data != nullptr && (handle.flags & kHandleExternalData) == 0) {
        // Taken off the registry first, since the allocator may hand out the same address again
        // once it is freed.
        UnregisterBlock(handle.data);
        std::free(handle.data);
    }
}

// Needs a size above zero: calloc may answer zero bytes with null, which would be taken for full
// memory here.
void* AllocateData(std::size_t bytes) {
    void* data = std::calloc(bytes, 1);
    if (data == nullptr) throw std::bad_alloc();
    try {
        RegisterBlock(data, BlockKind::HandleData, std::free);
    } catch (...) {
        std::free(data);
        throw;
    }
    return data;
}

TavoHandle& HandleArgument(TavoHandle* handle) {
    Require(handle != nullptr, kTavoErrorInvalidParameter);
    CheckHandle(*handle);
    return *handle;
}

}  // namespace

void CheckHandle(const TavoHandle& handle) {
    Require(handle.count >= 0 && handle.elementSize >= 0 && handle.capacityBytes >= 0, kTavoErrorInvalidParameter);
    Require(handle.count == 0 || handle.data != nullptr, kTavoErrorInvalidParameter);
    // Lent elements have a capacity of 0, so the comparison applies to own storage: 10 elements of
    // 4 bytes need at least 40.
    if ((handle.flags & kHandleExternalData) == 0) {
        Require(CheckedSize(handle.count, handle.elementSize) <= static_cast<std::size_t>(handle.capacityBytes),
                kTavoErrorInvalidParameter);
    }
}

// Keeps bytes, not elements: four 2-byte elements resized to two 4-byte ones keep all 8 bytes.
// Growing from 10 to 11 elements of 4 bytes in a full block of 40 allocates max(44, 60) = 60
// bytes, so the next steps up to 15 elements stay in place.
void ResizeHandle(TavoHandle& handle, int32_t elementSize, int32_t count) {
    Require(elementSize > 0 && count >= 0, kTavoErrorInvalidParameter);
    const std::size_t wanted = CheckedSize(count, elementSize);
    // The capacity is stored in 32 signed bits.
    Require(wanted <= 0x7FFFFFFF, kTavoErrorInvalidParameter);
    const std::size_t old = CheckedSize(handle.count, handle.elementSize);
    const bool external = (handle.flags & kHandleExternalData) != 0;
    if (!external && wanted <= static_cast<std::size_t>(handle.capacityBytes) && handle.data != nullptr) {
        // Bytes past the old count may be left from before an earlier shrink, which keeps the
        // storage.
        if (wanted > old) std::memset(static_cast<char*>(handle.data) + old, 0, wanted - old);
    } else if (wanted > 0) {
        // Grow by half again, so that adding one element at a time stays linear.
        const std::size_t capacity =
            external ? wanted : std::max(wanted, std::min<std::size_t>(old + old / 2, 0x7FFFFFFF));
        void* data = AllocateData(capacity);
        if (handle.data != nullptr) std::memcpy(data, handle.data, std::min(old, wanted));
        // Runs after the copy, which reads the old block, and before the lent flag is cleared:
        // with the flag gone, a caller's elements would be freed as the library's own.
        FreeData(handle);
        handle.data = data;
        handle.capacityBytes = static_cast<int32_t>(capacity);
        handle.flags &= ~kHandleExternalData;
    }
    // Lent elements resized to a count of 0 take neither branch: the pointer and the lent flag
    // stay.
    handle.count = count;
    handle.elementSize = elementSize;
}

void SetHandleText(TavoHandle& handle, const std::string& text) {
    ResizeHandle(handle, 1, static_cast<int32_t>(text.size()));
    if (!text.empty()) std::memcpy(handle.data, text.data(), text.size());
}

// Resetting the fields after freeing makes a second release harmless. Lent elements are merely
// forgotten, and arrays that the elements point to are not followed.
void ReleaseHandle(TavoHandle& handle) {
    FreeData(handle);
    handle = TavoHandle{};
}

// The element size given here is the stride, so it must be the one the records were written with:
// with 24-byte records, offset 8 of record 2 is byte 56. One level is freed; pointers inside the
// nested arrays are not followed.
void FreeNestedHandles(TavoHandle& report, int32_t elementSize, int32_t first,
                       std::initializer_list<int32_t> nestedOffsets) {
    CheckHandle(report);
    Require(elementSize > 0 && first >= 0, kTavoErrorInvalidParameter);
    for (int32_t record = first; record < report.count; ++record) {
        char* base = static_cast<char*>(report.data) + static_cast<std::size_t>(record) * elementSize;
        for (const int32_t offset : nestedOffsets) {
            // The whole pointer must lie inside its record: with 8-byte pointers and 24-byte
            // records, 16 is the last offset accepted.
            Require(offset >= 0 && offset + static_cast<int32_t>(sizeof(TavoHandle*)) <= elementSize,
                    kTavoErrorInvalidParameter);
            TavoHandle* nested = nullptr;
            std::memcpy(&nested, base + offset, sizeof nested);  // records may lie at any address
            if (nested != nullptr) {
                ReleaseHandle(*nested);
                FreeBlock(nested);
                nested = nullptr;
                // Clearing the stored pointer keeps a later pass over the same record from freeing
                // the array again.
                std::memcpy(base + offset, &nested, sizeof nested);
            }
        }
    }
}

void RefillReport(TavoHandle& report, int32_t elementSize, int32_t count,
                  std::initializer_list<int32_t> nestedOffsets) {
    CheckHandle(report);
    // The offsets describe records of this size, so bytes of records of another size are not read
    // as pointers.
    if (report.elementSize == elementSize) FreeNestedHandles(report, elementSize, 0, nestedOffsets);
    // Going through a count of 0 makes the next resize zero all the records; resizing 3 records
    // straight to 5 would keep the first 3 as they were.
    ResizeHandle(report, elementSize, 0);
    ResizeHandle(report, elementSize, count);
}

}  // namespace hv

extern "C" {

int32_t HV_CALL tavoPrivHandleAllocate(TavoHandle** handle) {
    return hv::HandleStatus([&] {
        hv::Require(handle != nullptr, kTavoErrorInvalidParameter);
        auto* made = new TavoHandle{};
        try {
            // The cleanup releases the contents before deleting the struct, as tavoPrivHandleFree
            // relies on.
            hv::RegisterBlock(made, hv::BlockKind::Handle, [](void* block) {
                auto* self = static_cast<TavoHandle*>(block);
                hv::ReleaseHandle(*self);
                delete self;
            });
        } catch (...) {
            delete made;
            throw;
        }
        *handle = made;
    });
}

// Does not read the old fields, so it suits memory not yet set up; storage the array already holds
// is forgotten, not freed.
void HV_CALL tavoPrivHandleInit(TavoHandle* handle) {
    if (handle != nullptr) *handle = TavoHandle{};
}

int32_t HV_CALL tavoPrivHandleResize(TavoHandle* handle, int32_t elementSize, int32_t count) {
    return hv::HandleStatus([&] { hv::ResizeHandle(hv::HandleArgument(handle), elementSize, count); });
}

// The pointer stays usable until the array is released or a resize moves its storage.
int32_t HV_CALL tavoPrivHandleGetData(const TavoHandle* handle, void** data) {
    return hv::HandleStatus([&] {
        hv::Require(data != nullptr, kTavoErrorInvalidParameter);
        *data = nullptr;
        *data = hv::HandleArgument(const_cast<TavoHandle*>(handle)).data;
    });
}

int32_t HV_CALL tavoPrivHandleAccessData(const TavoHandle* handle, void** data) {
    return tavoPrivHandleGetData(handle, data);
}

int32_t HV_CALL tavoPrivHandleGetCount(const TavoHandle* handle, int32_t* count) {
    return hv::HandleStatus([&] {
        hv::Require(count != nullptr, kTavoErrorInvalidParameter);
        *count = 0;
        *count = hv::HandleArgument(const_cast<TavoHandle*>(handle)).count;
    });
}

// Copies a run of bytes, not element by element: asking for 4-byte elements from ten of 8 bytes
// takes the first 40 of the 80 bytes. The target always gets storage of its own for them, even
// when the source is lent.
int32_t HV_CALL tavoPrivHandleCopy(TavoHandle* destination, const TavoHandle* source, int32_t elementSize) {
    return hv::HandleStatus([&] {
        TavoHandle& target = hv::HandleArgument(destination);
        const TavoHandle& from = hv::HandleArgument(const_cast<TavoHandle*>(source));
        hv::Require(elementSize > 0, kTavoErrorInvalidParameter);
        // Resizing the target would otherwise change or free the very source about to be copied.
        if (&target == &from) return;
        const std::size_t bytes = hv::CheckedSize(from.count, elementSize);
        // Lent elements have the size their owner states; the library's own must hold the bytes asked for.
        const bool sizeKnown = (from.flags & hv::kHandleExternalData) == 0 && from.elementSize > 0;
        hv::Require(!sizeKnown || bytes <= hv::CheckedSize(from.count, from.elementSize), kTavoErrorInvalidParameter);
        hv::ResizeHandle(target, elementSize, from.count);
        if (bytes > 0) std::memcpy(target.data, from.data, bytes);
    });
}

// The caller keeps ownership and must keep the elements alive while the array refers to them. They
// must not lie in the array's present storage, which is freed before the new pointer is stored.
int32_t HV_CALL tavoPrivHandleSetExternalData(TavoHandle* handle, void* elements, int32_t count, int32_t lend) {
    return hv::HandleStatus([&] {
        TavoHandle& target = hv::HandleArgument(handle);
        hv::Require(lend == 1 && count >= 0 && (count == 0 || elements != nullptr), kTavoErrorInvalidParameter);
        // Saved because the release resets it, and the call has no argument that gives the element
        // size.
        const int32_t elementSize = target.elementSize;
        hv::ReleaseHandle(target);
        if (elements != nullptr) {
            target.data = elements;
            target.count = count;
            target.elementSize = elementSize;
            target.flags = hv::kHandleExternalData;
        }
    });
}

void HV_CALL tavoPrivHandleRelease(TavoHandle* handle) {
    hv::GuardedVoid([&] { hv::ReleaseHandle(hv::HandleArgument(handle)); });
}

// Takes arrays made by tavoPrivHandleAllocate. A struct in the caller's own memory is not a
// registered block and is refused; tavoPrivHandleRelease empties such a one.
void HV_CALL tavoPrivHandleFree(TavoHandle* handle) {
    hv::GuardedVoid([&] {
        if (handle == nullptr) return;
        hv::Require(hv::IsBlockOfKind(handle, hv::BlockKind::Handle), kTavoErrorNotLibraryBlock);
        hv::FreeBlock(handle);  // releases the contents too
    });
}

}  // extern "C"
