// Measurements for the benchmark harness (not tests): each returns the ratio that the harness compares
// with its bound. They drive the module through COM as a client does.
#include <chrono>
#include <cstring>
#include <vector>

#include "tests/vision/core/vision_fixture.h"

namespace vision_bench {

using namespace test;
using Clock = std::chrono::steady_clock;

namespace {
template <class F>
double SecondsPerRun(F&& run, int repeats) {
    run();  // warm up
    const auto start = Clock::now();
    for (int i = 0; i < repeats; ++i) run();
    return std::chrono::duration<double>(Clock::now() - start).count() / repeats;
}
}  // namespace

// ImageToArray and ArrayToImage of a 2048 x 2048 byte image, against allocating and copying as much.
double ArrayTransferRatio() {
    constexpr long kSide = 2048;
    std::vector<double> values(static_cast<size_t>(kSide) * kSide);
    for (size_t i = 0; i < values.size(); ++i) values[i] = static_cast<double>(i % 251);
    Variant bytes = vision_test::Array2D(VT_UI1, kSide, kSide, values);
    ComPtr<IDispatch> image = Create("RkTavoBuffer");
    const double module = SecondsPerRun(
        [&] {
            Call(image.Get(), "ArrayToImage", {Variant::ByRef(&bytes)});  // as a script passes it: no copy
            Variant back = Call(image.Get(), "ImageToArray");
        },
        10);
    std::vector<unsigned char> source(values.size(), 7);
    const double plain = SecondsPerRun(
        [&] {
            for (int pass = 0; pass < 2; ++pass) {
                std::vector<unsigned char> copy(source.size());
                std::memcpy(copy.data(), source.data(), copy.size());
                source[pass] = copy[pass + 1];
            }
        },
        10);
    return module / plain;
}

// Walking n points of a collection while holding every item: the cost per item at 30,000 against 1,000.
double PointWalkRatio() {
    auto perItem = [](long count) {
        ComPtr<IDispatch> vision = Create("RkTavoControlsLib.RkTavoVision.1");
        ComPtr<IDispatch> points = Create("RkTavoPoints");
        Call(points.Get(), "Add", {count});
        std::vector<ComPtr<IDispatch>> held;
        held.reserve(static_cast<size_t>(count));
        const auto start = Clock::now();
        for (long i = 1; i <= count; ++i) {
            held.push_back(AsObject(Call(points.Get(), "Item", {i})));
            Get(held.back().Get(), "X");
        }
        return std::chrono::duration<double>(Clock::now() - start).count() / count;
    };
    return perItem(30000) / perItem(1000);
}

// Threshold of a 2048 x 2048 byte image through Invoke; the harness divides by the same work done
// directly in OpenCV (a lookup table over the pixels), which this program does not link.
double ThresholdSecondsThroughInvoke() {
    constexpr long kSide = 2048;
    ComPtr<IDispatch> vision = Create("RkTavoControlsLib.RkTavoVision.1");
    ComPtr<IDispatch> source = Create("RkTavoBuffer");
    ComPtr<IDispatch> dest = Create("RkTavoBuffer");
    Call(source.Get(), "SetSize", {kSide, kSide});
    return SecondsPerRun(
        [&] {
            Call(vision.Get(), "Threshold", {Variant(source.Get()), Variant(dest.Get()), 100.0, 200.0});
        },
        20);
}

}  // namespace vision_bench
