// Images of the module made from OpenCV matrices, for the figures that compare the two.
#pragma once

#include <windows.h>
#include <oleauto.h>

#include <cstring>

#include <opencv2/core.hpp>

#include "tests/support/com.h"

namespace bench {

// An image of the module holding the picture's pixels.
inline test::ComPtr<IDispatch> ImageOf(const cv::Mat& pixels) {
    SAFEARRAYBOUND bounds[2] = {{static_cast<ULONG>(pixels.cols), 0}, {static_cast<ULONG>(pixels.rows), 0}};
    test::Variant array;
    array.Get()->vt = VT_ARRAY | VT_UI1;
    array.Get()->parray = SafeArrayCreate(VT_UI1, 2, bounds);
    unsigned char* data = nullptr;
    SafeArrayAccessData(array.Get()->parray, reinterpret_cast<void**>(&data));
    // The array's first dimension is the columns: its memory is the image's rows one after the other.
    for (int y = 0; y < pixels.rows; ++y)
        std::memcpy(data + static_cast<size_t>(y) * pixels.cols, pixels.ptr(y), pixels.cols);
    SafeArrayUnaccessData(array.Get()->parray);
    test::ComPtr<IDispatch> image = test::Create("RkTavoBuffer");
    test::Call(image.Get(), "ArrayToImage", {array});
    return image;
}

}  // namespace bench
