// The vision objects through the module's Invoke, as a client drives them: an image's pixels out to an
// array and back, a walk over the points of a large collection, and a threshold against OpenCV.
#include <windows.h>
#include <oleauto.h>

#include <cstring>
#include <memory>
#include <vector>

#include <opencv2/core.hpp>

#include "bench/bench.h"
#include "tests/support/com.h"

namespace {

using test::ComPtr;
using test::Variant;

constexpr long kSide = 2048;
constexpr size_t kPixels = static_cast<size_t>(kSide) * kSide;

// Keeps the compiler from dropping work whose result nothing reads.
void Keep(const void* p) { asm volatile("" : : "g"(p) : "memory"); }

// A kSide x kSide array of bytes (the first dimension the columns), filled with a ramp.
Variant ByteArray() {
    SAFEARRAYBOUND bounds[2] = {{kSide, 0}, {kSide, 0}};
    Variant array;
    array.Get()->vt = VT_ARRAY | VT_UI1;
    array.Get()->parray = SafeArrayCreate(VT_UI1, 2, bounds);
    unsigned char* data = nullptr;
    SafeArrayAccessData(array.Get()->parray, reinterpret_cast<void**>(&data));
    for (size_t i = 0; i < kPixels; ++i) data[i] = static_cast<unsigned char>(i % 251);
    SafeArrayUnaccessData(array.Get()->parray);
    return array;
}

// The module's objects live until the process ends: the module is unloaded before static destructors.
struct Vision {
    ComPtr<IDispatch> control = test::Create("RkTavoControlsLib.RkTavoVision.1");
    Variant bytes = ByteArray();
    ComPtr<IDispatch> image = test::Create("RkTavoBuffer");
    ComPtr<IDispatch> thresholded = test::Create("RkTavoBuffer");
    ComPtr<IDispatch> transferred = test::Create("RkTavoBuffer");
};

Vision& Objects() {
    static Vision* objects = [] {
        auto* created = new Vision;
        test::Call(created->image.Get(), "ArrayToImage", {created->bytes});
        return created;
    }();
    return *objects;
}

// ---- An image's pixels to an array and back, against copying as many bytes through fresh memory ----

const bench::Registration kArrayTransfer({
    "ArrayToImage + ImageToArray, 2048 x 2048 bytes",
    3.0,
    [](long count) {
        Vision& vision = Objects();
        for (long i = 0; i < count; ++i) {
            // By reference, as a script passes it.
            test::Call(vision.transferred.Get(), "ArrayToImage", {Variant::ByRef(&vision.bytes)});
            Variant back = test::Call(vision.transferred.Get(), "ImageToArray");
        }
    },
    [](long count) {
        Vision& vision = Objects();
        const void* source = nullptr;
        SafeArrayAccessData(vision.bytes.Get()->parray, const_cast<void**>(&source));
        for (long i = 0; i < count; ++i) {
            // Into the image's memory, then out to the array's.
            std::unique_ptr<unsigned char[]> image(new unsigned char[kPixels]);
            std::memcpy(image.get(), source, kPixels);
            Keep(image.get());
            std::unique_ptr<unsigned char[]> array(new unsigned char[kPixels]);
            std::memcpy(array.get(), image.get(), kPixels);
            Keep(array.get());
        }
        SafeArrayUnaccessData(vision.bytes.Get()->parray);
    },
    20,
});

// ---- Walking a collection's points while holding every item: 30,000 against 1,000 ----

// A collection of `size` points, walked whole as often as it takes to visit `items` points.
class PointWalk {
  public:
    explicit PointWalk(long size) : m_size(size), m_points(test::Create("RkTavoPoints")) {
        test::Call(m_points.Get(), "Add", {size});
        m_held.reserve(static_cast<size_t>(size));
    }
    void Visit(long items) {
        for (long walked = 0; walked < items; walked += m_size) {
            for (long i = 1; i <= m_size; ++i) {
                m_held.push_back(test::AsObject(test::Call(m_points.Get(), "Item", {i})));
                test::Get(m_held.back().Get(), "X");
            }
            m_held.clear();
        }
    }

  private:
    long m_size;
    ComPtr<IDispatch> m_points;
    std::vector<ComPtr<IDispatch>> m_held;
};

PointWalk& Walk(long size) {
    Objects();  // the vision control first, as a client has it
    static PointWalk* large = new PointWalk(30000);
    static PointWalk* small = new PointWalk(1000);
    return size == 30000 ? *large : *small;
}

// The figures are per item: both sides visit `count` points.
const bench::Registration kPointWalk({
    "points walk, per item: 30,000 held against 1,000",
    1.5,
    [](long count) { Walk(30000).Visit(count); },
    [](long count) { Walk(1000).Visit(count); },
    60000,
});

// ---- Threshold of a byte image through the vision control, against OpenCV's own ----

const bench::Registration kThreshold({
    "Threshold, 2048 x 2048 bytes, against OpenCV",
    1.1,
    [](long count) {
        Vision& vision = Objects();
        for (long i = 0; i < count; ++i)
            test::Call(vision.control.Get(), "Threshold",
                       {Variant(vision.image.Get()), Variant(vision.thresholded.Get()), 100.0, 200.0});
    },
    [](long count) {
        // The control's defaults replace the pixels from 100 to 200 with 1 and clear all others. The
        // pixels lie inside a border of 2, as an image's do: OpenCV shares the work of a table look-up
        // out by rows, and a picture without a border is one row to it.
        static cv::Mat framedSource(kSide + 4, kSide + 4, CV_8U), framedDestination(kSide + 4, kSide + 4, CV_8U);
        static const cv::Mat source = [] {
            Vision& vision = Objects();
            void* data = nullptr;
            SafeArrayAccessData(vision.bytes.Get()->parray, &data);
            cv::Mat inside = framedSource(cv::Rect(2, 2, kSide, kSide));
            cv::Mat(kSide, kSide, CV_8U, data).copyTo(inside);
            SafeArrayUnaccessData(vision.bytes.Get()->parray);
            return inside;
        }();
        static cv::Mat destination = framedDestination(cv::Rect(2, 2, kSide, kSide));
        for (long i = 0; i < count; ++i) {
            cv::Mat table = cv::Mat::zeros(1, 256, CV_8U);
            table.colRange(100, 201).setTo(1);
            cv::LUT(source, table, destination);
        }
    },
    40,
});

}  // namespace
