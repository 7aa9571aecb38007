// A vision control and images made from known pixels, for tests through the module as clients use it.
#pragma once

#include <utility>
#include <vector>

#include "tests/support/com.h"

namespace vision_test {

// A two-dimensional array of `width` x `height` elements of `type` (the first dimension the columns),
// filled in memory order from `values`.
test::Variant Array2D(VARTYPE type, long width, long height, const std::vector<double>& values);
test::Variant Array1D(VARTYPE type, const std::vector<double>& values);
// The elements of an array result in memory order, as doubles; `columns` and `rows` receive its shape.
std::vector<double> Elements(const test::Variant& array, long* columns = nullptr, long* rows = nullptr);
VARTYPE ElementType(const test::Variant& array);
// How many elements an array holds, over all its dimensions.
long ElementCount(SAFEARRAY* array);
// The points of an RkTavoPoints collection, in order, as (x, y).
std::vector<std::pair<double, double>> PointCoordinates(IDispatch* points);
// The two planes of a complex image as ArrayToImage takes them: an array of two arrays.
test::Variant ComplexPlanes(const test::Variant& real, const test::Variant& imaginary);
// A one- or two-dimensional array of VARIANTs (`columns` x `rows`), each a copy of one of `items`.
test::Variant VariantArray(const std::vector<test::Variant>& items, long columns, long rows = 0);

class VisionTest : public ModuleTest {
  protected:
    test::ComPtr<IDispatch> vision = test::Create("RkTavoControlsLib.RkTavoVision.1");
    // A new image of the type holding `values` (width x height, row after row).
    test::ComPtr<IDispatch> MakeImage(short type, long width, long height, const std::vector<double>& values);
    test::ComPtr<IDispatch> NewImage(short type = 0);
    // Calibrates the image from point pairs: the nine pixels of the columns and rows given and where a
    // fixed, mild perspective puts them (`Perspective`), in millimetres.
    void LearnPerspective(IDispatch* image, const std::vector<double>& columns, const std::vector<double>& rows);
    static std::pair<double, double> Perspective(double x, double y);
};

}  // namespace vision_test
