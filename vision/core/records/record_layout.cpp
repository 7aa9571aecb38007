/*
 * Creates, frees and deep-copies raw library records whose nested arrays and owned sub-records are
 * found through the offsets in a RecordLayout. Init, Dispose and Copy recurse through the layouts
 * of array elements and sub-records. Init expects memory that owns nothing, Copy expects an
 * initialized destination, and Dispose must run before a record's bytes are discarded. The rest
 * manages library arrays, whether allocated, local or lent, and moves text in and out of them.
 */
#include "vision/core/records/record_layout.h"

#include <cstring>
#include <new>

#include "vision/core/binding/vision_library.h"
#include "vision/core/errors/vision_errors.h"

namespace {

// The result is a copy of the handle inside the record. Whoever changes it must store it back with
// WriteHandle, or the record keeps the outdated one.
TavoHandle ReadHandle(const void* record, size_t offset) {
    TavoHandle handle;
    std::memcpy(&handle, static_cast<const char*>(record) + offset, sizeof handle);
    return handle;
}
void WriteHandle(void* record, size_t offset, const TavoHandle& handle) {
    std::memcpy(static_cast<char*>(record) + offset, &handle, sizeof handle);
}
// Here the record holds only the address of a separate handle, so changes made through the pointer
// need no writing back.
TavoHandle* ReadPointer(const void* record, size_t offset) {
    TavoHandle* pointer;
    std::memcpy(&pointer, static_cast<const char*>(record) + offset, sizeof pointer);
    return pointer;
}
void WritePointer(void* record, size_t offset, TavoHandle* pointer) {
    std::memcpy(static_cast<char*>(record) + offset, &pointer, sizeof pointer);
}
void* ReadOwned(const void* record, size_t offset) {
    void* pointer;
    std::memcpy(&pointer, static_cast<const char*>(record) + offset, sizeof pointer);
    return pointer;
}
void WriteOwned(void* record, size_t offset, void* pointer) {
    std::memcpy(static_cast<char*>(record) + offset, &pointer, sizeof pointer);
}

// Frees the arrays of each element of an array.
void DisposeElements(const TavoHandle& handle, const NestedArray& array) {
    // Elements without a layout own nothing further. The storage of the elements themselves is
    // left to the caller.
    if (!array.element) return;
    void* data = nullptr;
    int32_t count = 0;
    tavoPrivHandleGetData(&handle, &data);
    tavoPrivHandleGetCount(&handle, &count);
    for (int32_t i = 0; i < count && data; ++i)
        array.element->Dispose(static_cast<char*>(data) + i * array.elementSize);
}

// `destination` (an empty or filled array of this kind) becomes a deep copy of `source`.
void CopyArray(TavoHandle& destination, const TavoHandle& source, const NestedArray& array) {
    // The old elements' arrays are freed first, because the copy overwrites the handles that lead
    // to them.
    DisposeElements(destination, array);
    CheckHandleStatus(tavoPrivHandleCopy(&destination, &source, array.elementSize));
    if (!array.element) return;
    // The copied elements still share the source's arrays: give each its own.
    void* to = nullptr;
    const void* from = nullptr;
    int32_t count = 0;
    tavoPrivHandleGetData(&destination, &to);
    tavoPrivHandleGetData(&source, const_cast<void**>(&from));
    tavoPrivHandleGetCount(&destination, &count);
    for (int32_t i = 0; i < count; ++i) {
        char* element = static_cast<char*>(to) + i * array.elementSize;
        const char* original = static_cast<const char*>(from) + i * array.elementSize;
        // Init discards the handles shared with the source without freeing them, then Copy fills
        // the element's own arrays.
        array.element->Init(element);
        array.element->Copy(element, original);
    }
}

}  // namespace

// Handle calls have their own status codes, which are shifted by a constant into the library's
// error numbers before being raised.
void CheckHandleStatus(int32_t status) {
    if (status != kTavoHandleOk) RaiseVisionError(status + kHandleStatusToLibrary);
}

// The caller owns the result and gives it back through FreeLibraryArray.
TavoHandle* NewLibraryArray() {
    TavoHandle* handle = nullptr;
    CheckHandleStatus(tavoPrivHandleAllocate(&handle));
    if (handle) tavoPrivHandleInit(handle);
    return handle;
}

void FreeLibraryArray(TavoHandle* handle, const RecordLayout* element) {
    if (!handle) return;
    // Cleanup goes from the inside out: the elements' arrays, the storage, then the handle itself.
    // The offset 0 is a filler, as DisposeElements doesn't read it.
    if (element) DisposeElements(*handle, NestedArray{0, static_cast<int32_t>(element->size), element});
    tavoPrivHandleRelease(handle);
    tavoPrivHandleFree(handle);
}

// Whatever the record held before is overwritten, not freed, so a record in use needs Dispose
// first.
void RecordLayout::Init(void* record) const {
    std::memset(record, 0, size);
    for (const NestedArray& array : arrays) {
        if (array.byPointer) {
            WritePointer(record, array.offset, NewLibraryArray());
        } else {
            TavoHandle handle{};
            tavoPrivHandleInit(&handle);
            WriteHandle(record, array.offset, handle);
        }
    }
    for (const OwnedRecord& sub : owned) WriteOwned(record, sub.offset, sub.layout->New());
    // Defaults come last, so that they are not wiped by the zeroing and can rely on the nested
    // arrays and sub-records being there.
    if (defaults) defaults(record);
}

// Leaves null pointers and empty in-place arrays behind, so a second Dispose finds nothing more to
// free. The record needs Init before it can receive a full Copy, which skips destinations that are
// null.
void RecordLayout::Dispose(void* record) const {
    for (const OwnedRecord& sub : owned) {
        sub.layout->Delete(ReadOwned(record, sub.offset));
        WriteOwned(record, sub.offset, nullptr);
    }
    for (const NestedArray& array : arrays) {
        if (array.byPointer) {
            FreeLibraryArray(ReadPointer(record, array.offset), array.element);
            WritePointer(record, array.offset, nullptr);
        } else {
            TavoHandle handle = ReadHandle(record, array.offset);
            DisposeElements(handle, array);
            tavoPrivHandleRelease(&handle);
            tavoPrivHandleInit(&handle);
            WriteHandle(record, array.offset, handle);
        }
    }
}

void RecordLayout::Copy(void* destination, const void* source) const {
    // Copying a record onto itself must stop here, since CopyArray would free the elements it is
    // about to read.
    if (destination == source) return;
    // The plain fields first, keeping the destination's own arrays, then the arrays' contents.
    std::vector<TavoHandle> kept;
    std::vector<TavoHandle*> keptPointers;
    std::vector<void*> keptOwned;
    for (const OwnedRecord& sub : owned) keptOwned.push_back(ReadOwned(destination, sub.offset));
    for (const NestedArray& array : arrays) {
        if (array.byPointer)
            keptPointers.push_back(ReadPointer(destination, array.offset));
        else
            kept.push_back(ReadHandle(destination, array.offset));
    }
    // From here until they are put back below, the destination's handles and pointers are the
    // source's.
    std::memmove(destination, source, size);
    // Each kept list has its own counter because it was filled in layout order with one kind only.
    // For arrays in place, by pointer, in place, the loop takes kept[0], keptPointers[0] and
    // kept[1].
    size_t inPlace = 0, byPointer = 0;
    for (const NestedArray& array : arrays) {
        if (array.byPointer) {
            TavoHandle* own = keptPointers[byPointer++];
            WritePointer(destination, array.offset, own);
            // When the source pointer is null, the destination's array keeps its old contents.
            if (const TavoHandle* from = ReadPointer(source, array.offset); from && own) CopyArray(*own, *from, array);
        } else {
            TavoHandle own = kept[inPlace++];
            const TavoHandle from = ReadHandle(source, array.offset);
            CopyArray(own, from, array);
            // CopyArray worked on a local copy of the handle, so the result has to be stored in
            // the record.
            WriteHandle(destination, array.offset, own);
        }
    }
    for (size_t i = 0; i < owned.size(); ++i) {
        void* own = keptOwned[i];
        WriteOwned(destination, owned[i].offset, own);
        // The sub-record is copied into the destination's own one, so the two records never share
        // it.
        if (const void* from = ReadOwned(source, owned[i].offset); from && own) owned[i].layout->Copy(own, from);
    }
}

// The memory is raw until Init has run. Release the record with Delete, which also frees what it
// owns.
void* RecordLayout::New() const {
    void* record = ::operator new(size);
    Init(record);
    return record;
}

void RecordLayout::Delete(void* record) const {
    // Dispose passes sub-record pointers here unchecked, and they are null after an earlier
    // Dispose.
    if (!record) return;
    Dispose(record);
    ::operator delete(record);
}

LocalLibraryArray::LocalLibraryArray(const RecordLayout* element) : m_element(element) {
    tavoPrivHandleInit(&m_handle);
}
LocalLibraryArray::~LocalLibraryArray() {
    if (m_element) DisposeElements(m_handle, NestedArray{0, static_cast<int32_t>(m_element->size), m_element});
    // Only the storage is released: the handle is a member of this object, not one allocated by
    // NewLibraryArray.
    tavoPrivHandleRelease(&m_handle);
}

int32_t LocalLibraryArray::Count() const {
    int32_t count = 0;
    tavoPrivHandleGetCount(&m_handle, &count);
    return count;
}

const void* LocalLibraryArray::Elements() const {
    void* data = nullptr;
    tavoPrivHandleGetData(&m_handle, &data);
    return data;
}

LentLibraryArray::LentLibraryArray(void* elements, int32_t elementSize, int32_t count) {
    // Resizing to zero elements gives the array its element size before it is pointed at the
    // caller's memory.
    CheckHandleStatus(tavoPrivHandleResize(m_array.Get(), elementSize, 0));
    CheckHandleStatus(tavoPrivHandleSetExternalData(m_array.Get(), elements, count, 1));
}

// The lent memory is detached before m_array cleans up, which would otherwise release elements
// that belong to the caller.
LentLibraryArray::~LentLibraryArray() { tavoPrivHandleSetExternalData(m_array.Get(), nullptr, 0, 1); }

std::string TextOf(const TavoHandle& text) {
    int32_t count = 0;
    void* data = nullptr;
    tavoPrivHandleGetCount(&text, &count);
    tavoPrivHandleGetData(&text, &data);
    if (count <= 0 || !data) return {};
    // The length comes from the count, so the text needs no terminator and embedded zero bytes
    // survive.
    return std::string(static_cast<const char*>(data), static_cast<size_t>(count));
}

void SetTextOf(TavoHandle& text, std::string_view value) {
    // Elements are single bytes and no terminator is stored: "abc" makes an array of 3.
    CheckHandleStatus(tavoPrivHandleResize(&text, 1, static_cast<int32_t>(value.size())));
    void* data = nullptr;
    tavoPrivHandleGetData(&text, &data);
    // Empty text leaves an array of zero elements, whose data pointer may be null, so nothing is
    // copied.
    if (!value.empty()) std::memcpy(data, value.data(), value.size());
}
