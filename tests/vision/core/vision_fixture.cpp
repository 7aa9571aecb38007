/*
 * Turns vectors of doubles into Variants that hold SAFEARRAYs and back again, and drives the COM
 * objects under test with them. On the way in, values are written in memory order into a new
 * array, which TakeArray then gives up to a Variant; on the way out, Elements reads them back as
 * doubles in the same order. The VisionTest methods build on this to fill images with known pixels
 * and to calibrate them from computed point pairs. Unexpected types are recorded as test failures,
 * not thrown.
 */
#include "tests/vision/core/vision_fixture.h"

namespace vision_test {

using namespace test;

namespace {
// The types listed here and in WriteElement must stay the same, or arrays could be filled that
// cannot be read back. Each of them fits a double exactly, so reading loses nothing.
double ReadElement(VARTYPE type, const void* data, size_t i) {
    switch (type) {
        case VT_UI1:
            return static_cast<const BYTE*>(data)[i];
        case VT_I2:
            return static_cast<const short*>(data)[i];
        case VT_UI2:
            return static_cast<const USHORT*>(data)[i];
        case VT_I4:
            return static_cast<const LONG*>(data)[i];
        case VT_R4:
            return static_cast<const float*>(data)[i];
        case VT_R8:
            return static_cast<const double*>(data)[i];
        default:
            ADD_FAILURE() << "element type " << type;
            return 0;
    }
}
// Integer types drop the fraction instead of rounding, so 2.7 becomes 2 in a VT_I4 array. Values
// must lie within the range of the element type.
void WriteElement(VARTYPE type, void* data, size_t i, double value) {
    switch (type) {
        case VT_UI1:
            static_cast<BYTE*>(data)[i] = static_cast<BYTE>(value);
            break;
        case VT_I2:
            static_cast<short*>(data)[i] = static_cast<short>(value);
            break;
        case VT_UI2:
            static_cast<USHORT*>(data)[i] = static_cast<USHORT>(value);
            break;
        case VT_I4:
            static_cast<LONG*>(data)[i] = static_cast<LONG>(value);
            break;
        case VT_R4:
            static_cast<float*>(data)[i] = static_cast<float>(value);
            break;
        case VT_R8:
            static_cast<double*>(data)[i] = value;
            break;
        default:
            ADD_FAILURE() << "element type " << type;
    }
}
// The array as a Variant of its own, freeing `array`.
Variant TakeArray(VARTYPE type, SAFEARRAY* array) {
    // VariantClear destroys the SAFEARRAY along with `v`, so the result is built first, and
    // callers must not touch `array` afterwards.
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_ARRAY | type;
    v.parray = array;
    Variant result(v);
    VariantClear(&v);
    return result;
}
// The array must have room for all of `values`, because the loop runs to the vector's size and not
// to the array's.
Variant Wrap(VARTYPE type, SAFEARRAY* array, const std::vector<double>& values) {
    void* data = nullptr;
    SafeArrayAccessData(array, &data);
    for (size_t i = 0; i < values.size(); ++i) WriteElement(type, data, i, values[i]);
    SafeArrayUnaccessData(array);
    return TakeArray(type, array);
}
}  // namespace

// The first dimension of a SAFEARRAY varies fastest in memory, so giving it the width lays the
// values out row after row: with a width of 100, values[203] is column 3 of row 2.
Variant Array2D(VARTYPE type, long width, long height, const std::vector<double>& values) {
    SAFEARRAYBOUND bounds[2] = {{static_cast<ULONG>(width), 0}, {static_cast<ULONG>(height), 0}};
    return Wrap(type, SafeArrayCreate(type, 2, bounds), values);
}

Variant ComplexPlanes(const Variant& real, const Variant& imaginary) {
    SAFEARRAYBOUND bounds[1] = {{2, 0}};
    SAFEARRAY* array = SafeArrayCreate(VT_VARIANT, 1, bounds);
    VARIANT* planes = nullptr;
    SafeArrayAccessData(array, reinterpret_cast<void**>(&planes));
    // VariantCopy duplicates an array held in a VARIANT, so the caller's planes stay independent
    // of the result.
    VariantCopy(&planes[0], const_cast<VARIANT*>(real.Get()));
    VariantCopy(&planes[1], const_cast<VARIANT*>(imaginary.Get()));
    SafeArrayUnaccessData(array);
    return TakeArray(VT_VARIANT, array);
}

Variant VariantArray(const std::vector<Variant>& items, long columns, long rows) {
    SAFEARRAYBOUND bounds[2] = {{static_cast<ULONG>(columns), 0}, {static_cast<ULONG>(rows), 0}};
    // With `rows` at its default of 0 the array gets one dimension and the second bound is
    // ignored. `columns` times `rows`, or `columns` alone, must cover the items.
    SAFEARRAY* array = SafeArrayCreate(VT_VARIANT, rows > 0 ? 2 : 1, bounds);
    VARIANT* data = nullptr;
    SafeArrayAccessData(array, reinterpret_cast<void**>(&data));
    for (size_t i = 0; i < items.size(); ++i) VariantCopy(&data[i], const_cast<VARIANT*>(items[i].Get()));
    SafeArrayUnaccessData(array);
    return TakeArray(VT_VARIANT, array);
}

Variant Array1D(VARTYPE type, const std::vector<double>& values) {
    SAFEARRAYBOUND bounds[1] = {{static_cast<ULONG>(values.size()), 0}};
    return Wrap(type, SafeArrayCreate(type, 1, bounds), values);
}

// The mask strips the flags, so VT_ARRAY | VT_R4 gives VT_R4, which ReadElement can switch on.
VARTYPE ElementType(const Variant& array) { return array.Type() & VT_TYPEMASK; }

std::vector<std::pair<double, double>> PointCoordinates(IDispatch* points) {
    Variant xs, ys;
    test::Call(points, "GetCoords", {Variant::ByRef(&xs), Variant::ByRef(&ys)});
    std::vector<std::pair<double, double>> result;
    if (!(xs.Type() & VT_ARRAY)) return result;  // an empty collection
    const std::vector<double> x = Elements(xs), y = Elements(ys);
    for (size_t i = 0; i < x.size() && i < y.size(); ++i) result.emplace_back(x[i], y[i]);
    return result;
}

// Dimensions are numbered from 1 and both bounds are inclusive, hence the + 1: bounds 0 to 99
// twice give 10000. An empty dimension has its upper bound one below its lower and makes the count
// 0.
long ElementCount(SAFEARRAY* sa) {
    long count = 1;
    for (UINT d = 1; d <= SafeArrayGetDim(sa); ++d) {
        LONG lower, upper;
        SafeArrayGetLBound(sa, d, &lower);
        SafeArrayGetUBound(sa, d, &upper);
        count *= upper - lower + 1;
    }
    return count;
}

// A value that is no array gives a recorded failure and an empty vector, so check for a result
// before indexing. `rows` is left untouched for a one-dimensional array.
std::vector<double> Elements(const Variant& array, long* columns, long* rows) {
    std::vector<double> values;
    if (!(array.Type() & VT_ARRAY)) {
        ADD_FAILURE() << "not an array: " << array.Type();
        return values;
    }
    SAFEARRAY* sa = array.Get()->parray;
    const long count = ElementCount(sa);
    for (UINT d = 1; d <= SafeArrayGetDim(sa); ++d) {
        LONG lower, upper;
        SafeArrayGetLBound(sa, d, &lower);
        SafeArrayGetUBound(sa, d, &upper);
        if (d == 1 && columns) *columns = upper - lower + 1;
        if (d == 2 && rows) *rows = upper - lower + 1;
    }
    void* data = nullptr;
    SafeArrayAccessData(sa, &data);
    for (long i = 0; i < count; ++i) values.push_back(ReadElement(ElementType(array), data, i));
    SafeArrayUnaccessData(sa);
    return values;
}

ComPtr<IDispatch> VisionTest::NewImage(short type) {
    ComPtr<IDispatch> image = Create("RkTavoBuffer");
    Put(image.Get(), "Type", type);
    return image;
}

ComPtr<IDispatch> VisionTest::MakeImage(short type, long width, long height, const std::vector<double>& values) {
    ComPtr<IDispatch> image = NewImage(type);
    // Type 2 stores floats, which keeps partly covered pixels such as 126.7 from being cut to
    // whole greys. Any type other than 0, 1 and 2 gets VT_I4.
    const VARTYPE element = type == 0 ? VT_UI1 : type == 1 ? VT_I2 : type == 2 ? VT_R4 : VT_I4;
    Call(image.Get(), "ArrayToImage", {Array2D(element, width, height, values)});
    return image;
}

// Both coordinates share the divisor `w`, which stays at 1 or more for coordinates from 0 up. The
// pixel (50, 50) has w = 1.15 and lands at about (21.30, 19.13).
std::pair<double, double> VisionTest::Perspective(double x, double y) {
    const double w = 1 + 0.002 * x + 0.001 * y;
    return {(0.4 * x + 0.05 * y + 2) / w, (-0.03 * x + 0.45 * y + 1) / w};
}

void VisionTest::LearnPerspective(IDispatch* image, const std::vector<double>& columns,
                                  const std::vector<double>& rows) {
    std::vector<double> px, py, rx, ry;
    // The four lists grow together, so index i names the same point in pixels and in real-world
    // units.
    for (double y : rows)
        for (double x : columns) {
            const auto [realX, realY] = Perspective(x, y);
            px.push_back(x), py.push_back(y), rx.push_back(realX), ry.push_back(realY);
        }
    ComPtr<IDispatch> mapping = AsObject(Call(vision.Get(), "CreateRkTavoCalibrationPoints"));
    Call(AsObject(Get(mapping.Get(), "PixelCoordinates")).Get(), "Initialize",
         {Array1D(VT_R4, px), Array1D(VT_R4, py)});
    Call(AsObject(Get(mapping.Get(), "RealWorldCoordinates")).Get(), "Initialize",
         {Array1D(VT_R4, rx), Array1D(VT_R4, ry)});
    Put(mapping.Get(), "Unit", short{3});
    Variant score(0.0f);
    // A failed ASSERT leaves only this method; the calling test runs on with an uncalibrated
    // image.
    ASSERT_EQ(Call(vision.Get(), "LearnCalibrationPoints",
                   {Variant(image), Variant(mapping.Get()),
                    Variant(AsObject(Call(vision.Get(), "CreateRkTavoLearnCalibrationOptions")).Get()),
                    Variant::ByRef(&score)})
                  .Long(),
              0);
}

}  // namespace vision_test
