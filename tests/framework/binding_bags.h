// Stored data of version 0x30000, the only one that carries bindings, as the test module's GUI
// control wrote it: its frame, the frame's picture object and the frame's bindings.
#pragma once

#include <string>
#include <vector>

#include "tests/support/property_bag.h"

namespace binding_bags {

constexpr long kPicture = 5;  // the draw object's number in the stored graph
constexpr long kFrame = 1;

struct StoredBinding {
    const char* url;
    const char* property;
    long accessMode;
    long timerInterval = 0;
    bool fireDataUpdated = true;
    long boundObject = kPicture;
    long selector = -1;
};

inline void Set(test::PropertyBag* bag, const std::wstring& name, test::Variant value) { bag->Values()[name] = value; }
inline std::wstring Name(const wchar_t* base, long number) {
    return base + std::wstring(L"_") + std::to_wstring(number);
}

// A bag as the control wrote it in version 0x30000: a frame whose picture object shows the picture
// linked at `pictureUrl`, and the frame's bindings.
inline test::PropertyBag* OldBag(const std::vector<StoredBinding>& bindings, const std::string& pictureUrl = "") {
    auto* bag = new test::PropertyBag();
    Set(bag, L"_Version", static_cast<long>(0x30000));
    Set(bag, L"Reset_0", false);
    Set(bag, L"CompatibleVers_0", static_cast<long>(0x30000));
    Set(bag, L"Frame_0", kFrame);
    Set(bag, Name(L"ClassName", 1), "CRkTestFrame");
    Set(bag, Name(L"Bindings", 1), 2L);
    Set(bag, Name(L"ClassName", 2), "CRkBindingHolderArray");
    Set(bag, Name(L"Array", 2), static_cast<long>(bindings.size()));
    Set(bag, Name(L"Editor", 2), 3L);
    Set(bag, Name(L"ClassName", 3), "CRkBindingHolderArrayEditor");
    Set(bag, Name(L"Owner", 3), 1L);
    long next = 4;
    bool pictureWritten = false;
    const auto writePicture = [&](long number) {
        // Every control-owned object of this version names its bindings list, here none.
        for (long object : {number, number + 1}) Set(bag, Name(L"Bindings", object), 0L);
        Set(bag, Name(L"ClassName", number), "CRkDrawObj");
        Set(bag, Name(L"opts", number), 2L);  // visible
        Set(bag, Name(L"Image", number), number + 1);
        Set(bag, Name(L"Animator", number), 0L);
        Set(bag, Name(L"Blinker", number), 0L);
        Set(bag, Name(L"ClassName", number + 1), "CRkPictImage");
        Set(bag, Name(L"opts", number + 1), pictureUrl.empty() ? 0x100L : 0x300L);  // stretched, linked
        Set(bag, Name(L"URL", number + 1), pictureUrl.c_str());
        Set(bag, Name(L"Pict", number + 1), test::Variant());
        pictureWritten = true;
    };
    for (size_t i = 0; i < bindings.size(); ++i) {
        const StoredBinding& stored = bindings[i];
        const long number = next++;
        Set(bag, L"Array[" + std::to_wstring(i) + L"]_2", number);
        Set(bag, Name(L"ClassName", number), "CRkBindingHolder");
        Set(bag, Name(L"Bindings", number), 0L);
        Set(bag, Name(L"opts", number), 1L);
        Set(bag, Name(L"Name", number), ("Binding-" + std::to_string(i + 1)).c_str());
        Set(bag, Name(L"URL", number), stored.url);
        Set(bag, Name(L"Property", number), stored.property);
        Set(bag, Name(L"AccessMode", number), stored.accessMode);
        Set(bag, Name(L"TimerInterval", number), stored.timerInterval);
        Set(bag, Name(L"FireDataUpdated", number), stored.fireDataUpdated);
        Set(bag, Name(L"Personality", number), stored.selector);
        if (stored.boundObject == kPicture && !pictureWritten) {
            Set(bag, Name(L"BoundObject", number), kPicture);
            writePicture(kPicture);
            next = kPicture + 2;
        } else {
            Set(bag, Name(L"BoundObject", number), stored.boundObject);
        }
    }
    if (!pictureWritten) {
        writePicture(next);
        Set(bag, Name(L"Picture", 1), next);
    } else {
        Set(bag, Name(L"Picture", 1), kPicture);
    }
    return bag;
}

}  // namespace binding_bags
