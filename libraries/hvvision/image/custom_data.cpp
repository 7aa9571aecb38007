// Custom data: blocks of bytes that an image carries under text keys.
#include <algorithm>
#include <cstring>

#include "hvvision/hvvision.h"
#include "libraries/hvvision/core/library.h"
#include "libraries/hvvision/image/image.h"

namespace hv {
namespace {

// Stores, reads back, removes and lists byte blocks that an image keeps under text keys. The
// entries live in one CustomData item inside the image's visionInfo store, which the write call
// creates on demand and the remove call drops with its last entry. Each exported function runs
// inside hv::Guarded, checks the image first and then its other arguments, and only then looks for
// that item. What goes in is copied, and what comes out is a new block, so callers never hold
// pointers into the store.
const char* KeyArgument(const char* key) {
    Require(key != nullptr, kTavoErrorNullString);
    Require(*key != '\0', kTavoErrorInvalidParameter);
    return key;
}

// Linear search by exact, case-sensitive key. It returns end() when the key is absent, so callers
// must compare before they dereference.
auto FindEntry(CustomData& data, const char* key) {
    return std::find_if(data.entries.begin(), data.entries.end(),
                        [&](const auto& entry) { return entry.first == key; });
}

}  // namespace
}  // namespace hv

extern "C" {

int32_t HV_CALL tavoWriteCustomData(TavoImage* image, const char* key, const void* data, uint32_t size) {
    return hv::Guarded(0, [&] {
        TavoImage& checked = hv::ImageArgument(image);
        hv::KeyArgument(key);
        hv::Require(size == 0 || data != nullptr, kTavoErrorInvalidParameter);
        hv::Require(size <= 0x7FFFFFFF, kTavoErrorInvalidParameter);
        const auto* bytes = static_cast<const uint8_t*>(data);
        // The bytes are copied before the store is touched, so a failed allocation here leaves the
        // image's custom data unchanged. A size of 0 is valid and stores an empty value.
        std::vector<uint8_t> copy(bytes, bytes + size);
        auto& store = checked.visionInfo.GetOrAdd<hv::CustomData>(kTavoVisionInfoCustomData);
        const auto found = hv::FindEntry(store, key);
        // Writing an existing key replaces its value in place, so keys stay unique and keep their
        // position in the listing.
        if (found != store.entries.end()) {
            found->second = std::move(copy);
        } else {
            store.entries.emplace_back(key, std::move(copy));
        }
        return 1;
    });
}

void* HV_CALL tavoReadCustomData(const TavoImage* image, const char* key, uint32_t* size) {
    return hv::Guarded<void*>(nullptr, [&]() -> void* {
        TavoImage& checked = hv::ImageArgument(image);
        hv::KeyArgument(key);
        hv::Require(size != nullptr, kTavoErrorInvalidParameter);
        *size = 0;
        // The downcast is unchecked and relies on nothing but CustomData being stored under this
        // type.
        auto* store = static_cast<hv::CustomData*>(checked.visionInfo.Find(kTavoVisionInfoCustomData));
        hv::Require(store != nullptr, kTavoErrorKeyNotFound);
        const auto found = hv::FindEntry(*store, key);
        hv::Require(found != store->entries.end(), kTavoErrorKeyNotFound);
        void* block = hv::AllocateMemoryBlock(found->second.size());
        // An empty vector may have a null data(), which memcpy must not be given even for 0 bytes.
        if (!found->second.empty()) std::memcpy(block, found->second.data(), found->second.size());
        *size = static_cast<uint32_t>(found->second.size());
        return block;
    });
}

int32_t HV_CALL tavoRemoveCustomData(TavoImage* image, const char* key) {
    return hv::Guarded(0, [&] {
        TavoImage& checked = hv::ImageArgument(image);
        hv::KeyArgument(key);
        auto* store = static_cast<hv::CustomData*>(checked.visionInfo.Find(kTavoVisionInfoCustomData));
        hv::Require(store != nullptr, kTavoErrorKeyNotFound);
        const auto found = hv::FindEntry(*store, key);
        hv::Require(found != store->entries.end(), kTavoErrorKeyNotFound);
        store->entries.erase(found);
        // Without this an image with no keys left would still report custom data through Types().
        if (store->entries.empty()) checked.visionInfo.Remove(kTavoVisionInfoCustomData);
        return 1;
    });
}

char** HV_CALL tavoEnumerateCustomKeys(const TavoImage* image, int32_t* count) {
    return hv::Guarded<char**>(nullptr, [&] {
        TavoImage& checked = hv::ImageArgument(image);
        hv::Require(count != nullptr, kTavoErrorInvalidParameter);
        *count = 0;
        auto* store = static_cast<hv::CustomData*>(checked.visionInfo.Find(kTavoVisionInfoCustomData));
        // An image without custom data is no error here; it lists 0 keys.
        const std::size_t keys = store == nullptr ? 0 : store->entries.size();
        // One block: the pointers, then the zero-terminated keys they point to.
        std::size_t bytes = keys * sizeof(char*);
        // The extra byte is the terminator. With 8-byte pointers, the keys "a" and "bc" need 16 +
        // 2 + 3 = 21 bytes, and their texts start at offsets 16 and 18.
        for (std::size_t k = 0; k < keys; ++k) bytes += store->entries[k].first.size() + 1;
        auto** block = static_cast<char**>(hv::AllocateMemoryBlock(bytes));
        char* text = reinterpret_cast<char*>(block + keys);
        for (std::size_t k = 0; k < keys; ++k) {
            const std::string& key = store->entries[k].first;
            block[k] = text;
            std::memcpy(text, key.c_str(), key.size() + 1);
            text += key.size() + 1;
        }
        *count = static_cast<int32_t>(keys);
        return block;
    });
}

}  // extern "C"
