// The structuring element, the kernel and the threshold data: their defaults, sizes and checks.
#include "tests/vision/core/vision_fixture.h"

using namespace test;
using namespace vision_test;

namespace {
// Checks three parameter objects through their COM properties: which values they start with, how a
// change of size or count rebuilds their contents, and with which code and text they refuse bad
// input. The helpers compare a failure's code and message together and flatten a matrix into one
// list, so that whole matrices can be compared at once. Matrix indices start at 0, record indices
// at 1.
class MorphologyData : public VisionTest {};

// The literals are unsigned and SCODE is signed, so the casts keep the comparisons between like
// types.
constexpr SCODE kInvalidArgument = static_cast<SCODE>(0x800A0005);
constexpr SCODE kNotInEnumeration = static_cast<SCODE>(0x800A017C);

void ExpectError(const CallResult& result, SCODE scode, const char* description) {
    EXPECT_EQ(result.scode, scode) << description;
    EXPECT_EQ(result.description, description);
}

// The indices go first and the new value last, as a property put with arguments expects.
CallResult TryPutAt(IDispatch* object, const char* name, long row, long column, Variant value) {
    return Invoke(object, name, DISPATCH_PROPERTYPUT, {row, column, value});
}

// Reads row by row, so an element lands at index row * width + column: (2, 1) of a 3 x 3 matrix is
// index 7.
std::vector<double> Matrix(IDispatch* object) {
    std::vector<double> values;
    const long width = Get(object, "Width").Long(), height = Get(object, "Height").Long();
    for (long row = 0; row < height; ++row)
        for (long column = 0; column < width; ++column)
            values.push_back(Get(object, "Element", {row, column}).Double());
    return values;
}
}  // namespace

TEST_F(MorphologyData, AStructuringElementIsAMatrixOfZerosAndOnes) {
    ComPtr<IDispatch> element = AsObject(Call(vision.Get(), "CreateRkTavoStructuringElement"));
    EXPECT_EQ(Get(element.Get(), "ProcessingMode").Long(), 0);
    EXPECT_EQ(Matrix(element.Get()), std::vector<double>(9, 1));
    Put(element.Get(), "Element", 0, {2, 1});
    EXPECT_EQ(Matrix(element.Get()), (std::vector<double>{1, 1, 1, 1, 1, 1, 1, 0, 1}));
    Put(element.Get(), "Width", 3);  // the same size still rebuilds the matrix
    EXPECT_EQ(Matrix(element.Get()), std::vector<double>(9, 1));
    // Width comes first: one row of two columns. The unequal sides let the index checks below tell
    // row from column, as row 1 and column 2 are each one past the end.
    Call(element.Get(), "SetSize", {2, 1});
    EXPECT_EQ(Get(element.Get(), "Width").Long(), 2);
    EXPECT_EQ(Get(element.Get(), "Height").Long(), 1);
    EXPECT_EQ(Matrix(element.Get()), std::vector<double>(2, 1));

    ExpectError(TryPutAt(element.Get(), "Element", 1, 0, 1), kInvalidArgument, "Invalid index");
    ExpectError(TryPutAt(element.Get(), "Element", 0, 2, 1), kInvalidArgument, "Invalid index");
    ExpectError(TryPutAt(element.Get(), "Element", 0, 0, 2), kInvalidArgument, "Value is illegal.");
    ExpectError(TryPut(element.Get(), "ProcessingMode", 2), kNotInEnumeration, "Value not in enumeration.");
    ExpectError(TryPut(element.Get(), "Height", 0), kInvalidArgument, "Value must be positive.");
    ExpectError(Try(element.Get(), "SetSize", {1, -1}), kInvalidArgument, "Value must be positive.");
    Put(element.Get(), "ProcessingMode", 1);
    EXPECT_EQ(Get(element.Get(), "ProcessingMode").Long(), 1);
}

TEST_F(MorphologyData, AKernelsDividerFollowsItsElements) {
    ComPtr<IDispatch> kernel = AsObject(Call(vision.Get(), "CreateRkTavoKernel"));
    ComPtr<IDispatch> loaded = AsObject(Call(vision.Get(), "CreateRkTavoKernel"));
    EXPECT_EQ(Call(loaded.Get(), "LoadKernel", {0, 3, 0}).Long(), 0);
    const std::vector<double> gradient = Matrix(kernel.Get());
    EXPECT_EQ(gradient, Matrix(loaded.Get()));  // the default is the first 3 x 3 gradient
    double sum = 0;
    for (double value : gradient) sum += value;
    EXPECT_FLOAT_EQ(Get(kernel.Get(), "Divider").Double(), sum);

    Put(kernel.Get(), "Divider", 7.5);
    Put(kernel.Get(), "Element", gradient[4], {1, 1});  // an unchanged value keeps the divider
    EXPECT_EQ(Get(kernel.Get(), "Divider").Double(), 7.5);
    // A real change makes the divider the sum of the elements again, so the 7.5 set by hand is
    // lost. Element (1, 1) is index 1 * 3 + 1 = 4.
    Put(kernel.Get(), "Element", gradient[4] + 2, {1, 1});
    EXPECT_FLOAT_EQ(Get(kernel.Get(), "Divider").Double(), sum + 2);

    // Unlike the structuring element, which is refilled with ones, a resized kernel holds zeros,
    // and its divider is their sum, 0.
    Call(kernel.Get(), "SetSize", {5, 1});
    EXPECT_EQ(Matrix(kernel.Get()), std::vector<double>(5, 0));
    EXPECT_EQ(Get(kernel.Get(), "Divider").Double(), 0);

    // Zero is accepted as the last argument, as the load above shows, so -1 is the first value
    // below the range.
    ExpectError(Try(kernel.Get(), "LoadKernel", {0, 3, -1}), kInvalidArgument, "Value must be positive.");
    ExpectError(Try(kernel.Get(), "LoadKernel", {4, 3, 0}), kNotInEnumeration, "Value not in enumeration.");
    ExpectError(TryPutAt(kernel.Get(), "Element", 0, 5, 1.0), kInvalidArgument, "Invalid index");
    ExpectError(TryPut(kernel.Get(), "Width", 0), kInvalidArgument, "Value must be positive.");
    EXPECT_EQ(Get(kernel.Get(), "Width").Long(), 5);
}

TEST_F(MorphologyData, AMatrixTooLargeToAddressIsRefusedAndTheOldOneKept) {
    for (const char* progId : {"CreateRkTavoStructuringElement", "CreateRkTavoKernel"}) {
        ComPtr<IDispatch> object = AsObject(Call(vision.Get(), progId));
        // Changes one element first, so that a structuring element silently rebuilt with ones
        // would not match the saved copy.
        Put(object.Get(), "Element", 0, {0, 0});
        const std::vector<double> before = Matrix(object.Get());
        // 65536 * 65536 is 2^32, which wraps to 0 in 32 bits, so the size has to be checked before
        // it is cut to that width. The test asks for a failure, not for a particular code.
        EXPECT_TRUE(FAILED(Try(object.Get(), "SetSize", {65536, 65536}).hr)) << progId;
        EXPECT_TRUE(FAILED(TryPut(object.Get(), "Height", 0x7FFFFFFF).hr)) << progId;
        EXPECT_EQ(Get(object.Get(), "Width").Long(), 3) << progId;
        EXPECT_EQ(Matrix(object.Get()), before) << progId;
    }
}

TEST_F(MorphologyData, ThresholdDataMakesRecordsOfItsCount) {
    ComPtr<IDispatch> data = AsObject(Call(vision.Get(), "CreateRkTavoThresholdData"));
    EXPECT_EQ(Get(data.Get(), "Count").Long(), 0);
    ExpectError(Try(data.Get(), "MinValue", {1}), kInvalidArgument, "Invalid index");
    Put(data.Get(), "Count", 2);
    // Records count from 1, so 2 is the last of them.
    EXPECT_EQ(Get(data.Get(), "MinValue", {2}).Double(), 128);
    EXPECT_EQ(Get(data.Get(), "MaxValue", {2}).Double(), 255);
    EXPECT_EQ(Get(data.Get(), "NewValue", {2}).Double(), 1);
    EXPECT_TRUE(Get(data.Get(), "DoReplacement", {2}).Bool());
    // Gives record 1 values that differ from the defaults, so that later checks can tell kept
    // records from new ones.
    Put(data.Get(), "MaxValue", 40.5, {1});
    Put(data.Get(), "DoReplacement", false, {1});
    EXPECT_EQ(Get(data.Get(), "MaxValue", {1}).Double(), 40.5);
    EXPECT_FALSE(Get(data.Get(), "DoReplacement", {1}).Bool());
    ExpectError(Try(data.Get(), "NewValue", {3}), kInvalidArgument, "Invalid index");
    ExpectError(Try(data.Get(), "NewValue", {0}), kInvalidArgument, "Invalid index");
    // Zero is the starting count, but it cannot be set.
    ExpectError(TryPut(data.Get(), "Count", 0), kInvalidArgument, "Value must be positive.");
    // A count whose records the library's sizes cannot address is refused; the records stay.
    EXPECT_TRUE(FAILED(TryPut(data.Get(), "Count", 0x7FFFFFFF).hr));
    EXPECT_EQ(Get(data.Get(), "Count").Long(), 2);
    EXPECT_EQ(Get(data.Get(), "MaxValue", {1}).Double(), 40.5);
    Put(data.Get(), "Count", 1);  // a new count discards every record
    EXPECT_EQ(Get(data.Get(), "MaxValue", {1}).Double(), 255);
}
