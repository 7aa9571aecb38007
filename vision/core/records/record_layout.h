// What the module knows of a library record beyond its bytes: its defaults and the library arrays it
// holds, so that records are made, copied deeply and freed alike wherever they live. A record may lie
// at any address (an element of a packed library array, a part of another record): its handles are
// only ever moved with memcpy.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "hvvision/types.h"

struct RecordLayout;

// A library array inside a record: in place (a TavoHandle at the offset) or by pointer (a TavoHandle*
// at the offset, the handle allocated with the record). Its elements may be records with arrays.
struct NestedArray {
    size_t offset;
    int32_t elementSize;
    const RecordLayout* element = nullptr;  // null: plain elements
    bool byPointer = false;
};

// A record that a record owns through a pointer at the offset: made, copied and freed with it.
struct OwnedRecord {
    size_t offset;
    const RecordLayout* layout;
};

struct RecordLayout {
    size_t size;
    std::vector<NestedArray> arrays;
    void (*defaults)(void* record) = nullptr;  // after zero-filling, for fields that are not 0
    std::vector<OwnedRecord> owned = {};

    // A zero-filled record with new empty arrays and the defaults.
    void Init(void* record) const;
    // Frees the record's arrays (and theirs), leaving the bytes as they are.
    void Dispose(void* record) const;
    // `destination` (initialised) becomes a deep copy of `source`: no array is shared.
    void Copy(void* destination, const void* source) const;
    // A new record at defaults / freed with its arrays.
    void* New() const;
    void Delete(void* record) const;
};

// The layout of a record without arrays whose defaults are zero.
template <class Priv>
const RecordLayout& PlainLayout() {
    static const RecordLayout layout{sizeof(Priv), {}, nullptr};
    return layout;
}

// Library arrays outside records: a new empty handle object, and freeing one with its elements' arrays.
TavoHandle* NewLibraryArray();
void FreeLibraryArray(TavoHandle* handle, const RecordLayout* element);

// A library array in place for one call, ended on every way out. Given the layout of its elements, it
// frees the arrays that the library left in them too.
class LocalLibraryArray {
  public:
    explicit LocalLibraryArray(const RecordLayout* element = nullptr);
    ~LocalLibraryArray();
    LocalLibraryArray(const LocalLibraryArray&) = delete;
    LocalLibraryArray& operator=(const LocalLibraryArray&) = delete;
    TavoHandle* Get() { return &m_handle; }
    int32_t Count() const;
    template <class T>
    const T* Data() const {
        return static_cast<const T*>(Elements());
    }

  private:
    const void* Elements() const;
    TavoHandle m_handle;
    const RecordLayout* m_element;
};

// A caller's elements lent to a library array for one call, with their element size, and taken back
// when the scope ends.
class LentLibraryArray {
  public:
    LentLibraryArray(void* elements, int32_t elementSize, int32_t count);
    ~LentLibraryArray();
    LentLibraryArray(const LentLibraryArray&) = delete;
    LentLibraryArray& operator=(const LentLibraryArray&) = delete;
    TavoHandle* Get() { return m_array.Get(); }

  private:
    LocalLibraryArray m_array;
};

// Raises a nonzero status of the handle family as a library error.
void CheckHandleStatus(int32_t status);

// The characters of an in-place text array, and a text written into one (no terminating zero).
std::string TextOf(const TavoHandle& text);
void SetTextOf(TavoHandle& text, std::string_view value);
