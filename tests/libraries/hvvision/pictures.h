// Small pictures for the processing tests: images made from and read back into vectors of values.
#pragma once

#include <cstring>
#include <vector>

#include "tests/libraries/hvvision/library_fixture.h"

// An image of the type, width x height, holding the values (row after row) converted to the type's
// pixels. Colour and complex types take their pixels from `raw` instead.
template <class T>
void Fill(TavoImage* image, int32_t width, int32_t height, const std::vector<T>& pixels) {
    ASSERT_EQ(pixels.size(), static_cast<std::size_t>(width) * height);
    ASSERT_EQ(tavoArrayToImage(image, pixels.data(), width, height), 1) << tavoGetLastError();
}

// The image's pixels as values of T (T must have the size of the image's pixel).
template <class T>
std::vector<T> Read(const TavoImage* image) {
    int32_t columns = 0, rows = 0;
    void* block = tavoImageToArray(image, tavoMakeRect(0, 0, 0x7FFFFFFF, 0x7FFFFFFF), &columns, &rows);
    EXPECT_NE(block, nullptr);
    if (block == nullptr) return {};
    std::vector<T> values(static_cast<std::size_t>(columns) * rows);
    std::memcpy(values.data(), block, values.size() * sizeof(T));
    tavoPrivFreeObject(block);
    return values;
}

// One grey picture of any grey type, written and read as doubles.
inline void FillGrey(TavoImage* image, int32_t width, int32_t height, const std::vector<double>& values) {
    int32_t type = -1;
    tavoGetImageType(image, &type);
    std::vector<uint8_t> bytes;
    switch (type) {
        case kTavoImageU8:
            for (double v : values) bytes.push_back(static_cast<uint8_t>(v));
            break;
        case kTavoImageI16:
        case kTavoImageU16:
            for (double v : values) {
                const auto word =
                    type == kTavoImageI16 ? static_cast<uint16_t>(static_cast<int16_t>(v)) : static_cast<uint16_t>(v);
                bytes.push_back(static_cast<uint8_t>(word & 0xFF));
                bytes.push_back(static_cast<uint8_t>(word >> 8));
            }
            break;
        default:
            for (double v : values) {
                const float f = static_cast<float>(v);
                uint8_t b[4];
                std::memcpy(b, &f, 4);
                bytes.insert(bytes.end(), b, b + 4);
            }
            break;
    }
    ASSERT_EQ(tavoArrayToImage(image, bytes.data(), width, height), 1) << tavoGetLastError();
}

inline std::vector<double> ReadGrey(const TavoImage* image) {
    int32_t type = -1;
    tavoGetImageType(image, &type);
    std::vector<double> values;
    switch (type) {
        case kTavoImageU8:
            for (uint8_t v : Read<uint8_t>(image)) values.push_back(v);
            break;
        case kTavoImageI16:
            for (int16_t v : Read<int16_t>(image)) values.push_back(v);
            break;
        case kTavoImageU16:
            for (uint16_t v : Read<uint16_t>(image)) values.push_back(v);
            break;
        default:
            for (float v : Read<float>(image)) values.push_back(v);
            break;
    }
    return values;
}

inline TavoPixelValue Grey(float value) {
    TavoPixelValue pixel{};
    pixel.grey = value;
    return pixel;
}

inline TavoPixelValue Word(uint32_t value) {
    TavoPixelValue pixel{};
    pixel.hsl = value;
    return pixel;
}

inline int32_t SizeOf(const TavoImage* image, int32_t* height = nullptr) {
    int32_t width = -1, h = -1;
    tavoGetImageSize(image, &width, &h);
    if (height != nullptr) *height = h;
    return width;
}

const int32_t kGreyTypes[] = {kTavoImageU8, kTavoImageI16, kTavoImageU16, kTavoImageSGL};
