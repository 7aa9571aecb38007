/*
 * Puts a text into a library character array in place: cut at its first zero, array resized only
 * if the length differs, bytes copied without a terminator.
 */
#include "vision/identification/code_fields.h"

#include <cstring>

#include "vision/core/binding/vision_library.h"
#include "vision/core/records/record_layout.h"

namespace code_fields {

void AssignText(TavoHandle& handle, const std::string& text) {
    const std::string kept = text.substr(0, text.find('\0'));
    int32_t count = 0;
    tavoPrivHandleGetCount(&handle, &count);
    if (count != static_cast<int32_t>(kept.size()))
        CheckHandleStatus(tavoPrivHandleResize(&handle, 1, static_cast<int32_t>(kept.size())));
    void* data = nullptr;
    tavoPrivHandleGetData(&handle, &data);
    // An empty text ends as an array of length zero.
    if (!kept.empty()) std::memcpy(data, kept.data(), kept.size());
}

}  // namespace code_fields
