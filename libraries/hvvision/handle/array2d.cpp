// Two-dimensional library arrays: rows of equal length, row after row.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "hvvision/hvvision.h"
#include "libraries/hvvision/core/library.h"

namespace hv {
namespace {

// Holds a two-dimensional array as one zeroed heap block with its shape beside it. The array
// struct and its storage are separate registered blocks: tavoPrivArray2DInit makes the struct, and
// ResizeArray makes the storage. The exported functions run their work inside Guarded, and those
// that need a usable array pass it through ArrayArgument first. Resizing and copying build the new
// block completely before the old one goes, so a failure leaves the caller's array as it was.
void FreeArrayData(Priv_Array2D& array) {
    if (array.data != nullptr) {
        UnregisterBlock(array.data);
        std::free(array.data);
    }
    array = Priv_Array2D{};
}

// A shape with no bytes, such as 0 rows of 5, may have null storage; any other shape must have
// some. The const_cast lets the read-only functions share this check with those that change the
// array.
Priv_Array2D& ArrayArgument(const Priv_Array2D* array) {
    Require(array != nullptr, kTavoErrorInvalidParameter);
    Require(array->rows >= 0 && array->columns >= 0 && array->elementSize >= 0, kTavoErrorInvalidParameter);
    Require(CheckedSize(array->rows, array->columns, array->elementSize) == 0 || array->data != nullptr,
            kTavoErrorInvalidParameter);
    return *const_cast<Priv_Array2D*>(array);
}

// Takes 2 x 3 four-byte elements to 3 x 2 like this: 24 zeroed bytes are allocated, 2 rows of 8
// bytes are kept, and row 1 moves from byte 12 to byte 8. The third row stays zero. With another
// element size nothing is kept, and a shape of zero bytes is recorded with null storage.
void ResizeArray(Priv_Array2D& array, int32_t elementSize, int32_t rows, int32_t columns) {
    Require(elementSize > 0 && rows >= 0 && columns >= 0, kTavoErrorInvalidParameter);
    const std::size_t bytes = CheckedSize(rows, columns, elementSize);
    void* data = nullptr;
    if (bytes > 0) {
        data = std::calloc(bytes, 1);
        if (data == nullptr) throw std::bad_alloc();
        try {
            RegisterBlock(data, BlockKind::HandleData, std::free);
        } catch (...) {
            // The registry did not take the block, so it has to be freed here.
            std::free(data);
            throw;
        }
        // The rows and the leading values of each row that both shapes have keep their values.
        if (array.data != nullptr && array.elementSize == elementSize) {
            const int32_t keptRows = std::min(rows, array.rows);
            const std::size_t keptBytes = static_cast<std::size_t>(std::min(columns, array.columns)) * elementSize;
            for (int32_t row = 0; row < keptRows; ++row) {
                std::memcpy(
                    static_cast<char*>(data) + static_cast<std::size_t>(row) * columns * elementSize,
                    static_cast<const char*>(array.data) + static_cast<std::size_t>(row) * array.columns * elementSize,
                    keptBytes);
            }
        }
    }
    // The old storage must last until its rows are copied and nothing more can raise.
    FreeArrayData(array);
    array = Priv_Array2D{data, rows, columns, elementSize};
}

}  // namespace
}  // namespace hv

extern "C" {

int32_t HV_CALL tavoPrivArray2DInit(Priv_Array2DWrapper* wrapper) {
    return hv::Guarded(0, [&] {
        hv::Require(wrapper != nullptr, kTavoErrorInvalidParameter);
        auto* made = new Priv_Array2D{};
        try {
            // This cleanup goes with the struct's registration: the storage is freed first, while
            // the struct that points to it still exists.
            hv::RegisterBlock(made, hv::BlockKind::Array2D, [](void* block) {
                auto* self = static_cast<Priv_Array2D*>(block);
                hv::FreeArrayData(*self);
                delete self;
            });
        } catch (...) {
            delete made;
            throw;
        }
        wrapper->array = made;
        return 1;
    });
}

// A null array counts as success, and the pointer is cleared after freeing, so disposing twice
// through the same wrapper does no harm.
int32_t HV_CALL tavoPrivArray2DDispose(Priv_Array2DWrapper* wrapper) {
    return hv::Guarded(0, [&] {
        hv::Require(wrapper != nullptr, kTavoErrorInvalidParameter);
        if (wrapper->array != nullptr) {
            hv::Require(hv::IsBlockOfKind(wrapper->array, hv::BlockKind::Array2D), kTavoErrorNotLibraryBlock);
            // Called for its checks alone: fields that disagree raise before anything is freed.
            hv::ArrayArgument(wrapper->array);
            hv::FreeBlock(wrapper->array);  // frees its storage too
            wrapper->array = nullptr;
        }
        return 1;
    });
}

int32_t HV_CALL tavoPrivArray2DResize(Priv_Array2D* array, int32_t elementSize, int32_t rows, int32_t columns) {
    return hv::Guarded(0, [&] {
        hv::ResizeArray(hv::ArrayArgument(array), elementSize, rows, columns);
        return 1;
    });
}

int32_t HV_CALL tavoPrivArray2DGetSize(const Priv_Array2D* array, int32_t* rows, int32_t* columns) {
    return hv::Guarded(0, [&] {
        // Both outputs are checked before either is written; they then read 0 if the array is
        // refused.
        hv::Require(rows != nullptr && columns != nullptr, kTavoErrorInvalidParameter);
        *rows = *columns = 0;
        const Priv_Array2D& checked = hv::ArrayArgument(array);
        *rows = checked.rows;
        *columns = checked.columns;
        return 1;
    });
}

// The pointer leads to the array's own storage, so a later resize, copy or release of the array
// ends its use. It is null for an array without storage.
int32_t HV_CALL tavoPrivArray2DGetData(const Priv_Array2D* array, void** data) {
    return hv::Guarded(0, [&] {
        hv::Require(data != nullptr, kTavoErrorInvalidParameter);
        *data = nullptr;
        *data = hv::ArrayArgument(array).data;
        return 1;
    });
}

int32_t HV_CALL tavoPrivArray2DCopy(Priv_Array2D* destination, const Priv_Array2D* source, int32_t elementSize) {
    return hv::Guarded(0, [&] {
        Priv_Array2D& target = hv::ArrayArgument(destination);
        const Priv_Array2D& from = hv::ArrayArgument(source);
        hv::Require(elementSize > 0 && (from.elementSize == elementSize || from.data == nullptr),
                    kTavoErrorInvalidParameter);
        if (&target == &from) return 1;
        Priv_Array2D copy{};
        // The local array starts empty, so this allocates without keeping any values, and the
        // target is still untouched if it raises.
        hv::ResizeArray(copy, elementSize, from.rows, from.columns);
        if (copy.data != nullptr) {
            std::memcpy(copy.data, from.data, hv::CheckedSize(from.rows, from.columns, elementSize));
        }
        hv::FreeArrayData(target);
        // Hands the new block over to the target; the local struct does not free it.
        target = copy;
        return 1;
    });
}

// Frees the storage but not the struct, which can be resized again; tavoPrivArray2DDispose ends
// both.
int32_t HV_CALL tavoPrivArray2DRelease(Priv_Array2D* array) {
    return hv::Guarded(0, [&] {
        hv::FreeArrayData(hv::ArrayArgument(array));
        return 1;
    });
}

int32_t HV_CALL tavoPrivArray2DReset(Priv_Array2D* array) {
    return hv::Guarded(0, [&] {
        // The fields are deliberately not checked, so a struct holding arbitrary bytes can be set
        // up here.
        hv::Require(array != nullptr, kTavoErrorInvalidParameter);
        *array = Priv_Array2D{};  // forgets any storage without freeing it: release first
        return 1;
    });
}

}  // extern "C"
