/*
 * Keeps the matrices and tables that morphology, convolution and multiple-threshold calls take,
 * and lets automation clients edit them element by element. Sizes are checked first, then a
 * complete new buffer is built and swapped in, and only then are the stored dimensions changed, so
 * a refused size or failed allocation leaves the object as it was. Matrix elements are addressed
 * by row and column from 0, threshold entries by an index from 1. A swap replaces the buffer, so
 * pointers handed out earlier end with it.
 */
#include "vision/core/parameters/morphology_data.h"

#include <cstdint>
#include <limits>

#include "framework/errors/errors.h"
#include "vision/core/binding/vision_library.h"
#include "vision/core/control/create_method.h"
#include "vision/core/control/method_frame.h"
#include "vision/core/errors/vision_errors.h"

using automation::Method;
using automation::Property;

RK_IMPLEMENT_MODEL(COleRkTavoStructuringElement, COleDisp, "COleRkTavoStructuringElement")
RK_IMPLEMENT_MODEL(COleRkTavoKernel, COleDisp, "COleRkTavoKernel")
RK_IMPLEMENT_MODEL(COleRkTavoThresholdData, COleDisp, "COleRkTavoThresholdData")

namespace {
// The number of elements of a width x height matrix (both already positive); a matrix that the
// library's 32-bit sizes cannot address is refused as memory that cannot be had.
size_t MatrixCount(long width, long height, size_t elementSize) {
    // Widened before multiplying, since a 32-bit product could wrap and pass the test below. With
    // 4-byte elements the limit is 536870911: 23170 x 23170 (536848900) is accepted, 23171 x 23171
    // (536895241) is refused.
    const int64_t count = static_cast<int64_t>(width) * height;
    if (count > std::numeric_limits<int32_t>::max() / static_cast<int64_t>(elementSize)) ThrowMemoryException();
    return static_cast<size_t>(count);
}

// A new matrix of width x height copies of `value`, made before the old one is given up.
template <class T>
void Rebuild(std::vector<T>& values, long width, long height, T value) {
    // Both checks must precede MatrixCount: two negative sides would multiply to a plausible
    // positive count.
    CheckPositive(width);
    CheckPositive(height);
    std::vector<T> fresh(MatrixCount(width, height, sizeof(T)), value);
    // The swap cannot fail, so the only step that can throw is the allocation above, while
    // `values` is still untouched.
    values.swap(fresh);
}

// The offset of element (row, column) of a width x height matrix; raises "Invalid index" outside it.
size_t ElementOffset(long row, long column, long width, long height) {
    // Rows lie one after another: in a matrix 3 wide and 2 high, (1, 2) gives 1 * 3 + 2 = 5, the
    // last element. Each index is tested on its own, because (0, 3) would otherwise land on
    // element (1, 0).
    if (row < 0 || row >= height) RaiseError(kScodeInvalidArgument, kStrInvalidIndex, -1);
    if (column < 0 || column >= width) RaiseError(kScodeInvalidArgument, kStrInvalidIndex, -1);
    return static_cast<size_t>(row) * width + column;
}
}  // namespace

// ---- Structuring element ----

COleRkTavoStructuringElement::COleRkTavoStructuringElement() : m_element{} { SetSize(3, 3); }

// Changes only the mode; size and elements stay, unlike the size setters.
void COleRkTavoStructuringElement::SetProcessingMode(short mode) {
    CheckEnumeration(mode, kTavoProcessingSquare, kTavoProcessingHexagonal);
    m_element.processingMode = mode;
}

void COleRkTavoStructuringElement::SetWidth(long width) {
    CheckPositive(width);
    // Goes through SetSize even when the width is the same, so assigning the current width still
    // sets every element to 1.
    SetSize(width, m_element.height);
}

void COleRkTavoStructuringElement::SetHeight(long height) {
    CheckPositive(height);
    SetSize(m_element.width, height);
}

void COleRkTavoStructuringElement::SetSize(long width, long height) {
    // Comes first because it can raise; the dimensions below must never describe a matrix that was
    // not built.
    Rebuild<int32_t>(m_values, width, height, 1);
    m_element.width = width;
    m_element.height = height;
    // The swap in Rebuild gave m_values another buffer, so the library's block has to be pointed
    // at it again.
    m_element.elements = m_values.data();
}

long COleRkTavoStructuringElement::GetElement(long row, long column) {
    return m_values[ElementOffset(row, column, m_element.width, m_element.height)];
}

void COleRkTavoStructuringElement::SetElement(long row, long column, long value) {
    // The position is checked before the value, so a call wrong in both reports the index.
    const size_t offset = ElementOffset(row, column, m_element.width, m_element.height);
    if (value != 0 && value != 1) RaiseError(kScodeInvalidArgument, kStrValueIsIllegal, -1);
    m_values[offset] = value;
}

// ---- Kernel ----

COleRkTavoKernel::COleRkTavoKernel() { LoadKernel(0, 3, 0); }

void COleRkTavoKernel::SetWidth(long width) {
    CheckPositive(width);
    // The height is kept, but the elements and the divider are cleared as in any SetSize.
    SetSize(width, m_height);
}

void COleRkTavoKernel::SetHeight(long height) {
    CheckPositive(height);
    SetSize(m_width, height);
}

void COleRkTavoKernel::SetSize(long width, long height) {
    Rebuild<float>(m_values, width, height, 0.0f);
    m_width = width;
    m_height = height;
    // Matches the sum of the new all-zero elements, the same rule RecomputeDivider follows.
    m_divider = 0.0f;
}

// Replaces the kernel by a predefined square one with `size` rows and columns, and returns 0 when
// it is loaded. The constructor uses it too, so a new kernel starts as family 0, size 3, number 0.
long COleRkTavoKernel::LoadKernel(short family, long size, long number) {
    CheckEnumeration(family, 0, 3);
    if (size < 1 || number < 0) RaiseError(kScodeInvalidArgument, kStrValueMustBePositive, -1);
    const float* values = tavoGetKernel(family, size, number);
    if (!values) {
        const long error = GetLastVisionError();
        RaiseVisionError(error);
        return error;  // the last error was a success code
    }
    // Copies the library's values, 9 floats for size 3, so that SetElement edits this object's own
    // kernel. The old kernel stays until the copy is complete.
    std::vector<float> fresh(values, values + MatrixCount(size, size, sizeof(float)));
    m_values.swap(fresh);
    m_width = m_height = size;
    RecomputeDivider();
    return 0;
}

float COleRkTavoKernel::GetElement(long row, long column) {
    return m_values[ElementOffset(row, column, m_width, m_height)];
}

void COleRkTavoKernel::SetElement(long row, long column, float value) {
    float& element = m_values[ElementOffset(row, column, m_width, m_height)];
    // Writing the value already there changes nothing, so a divider set by the client survives it.
    // A real change replaces that divider with the new sum.
    if (element == value) return;
    element = value;
    RecomputeDivider();
}

// The divider is the plain sum of the elements: nine ones give 9, while coefficients that cancel,
// such as -1, 0 and 1, give 0, which is stored as it is.
void COleRkTavoKernel::RecomputeDivider() {
    float sum = 0.0f;
    for (float value : m_values) sum += value;
    m_divider = sum;
}

// ---- Threshold data ----

void COleRkTavoThresholdData::SetCount(long count) {
    // Builds a whole new table of identical default entries; going from 2 entries to 3 keeps
    // neither of the first two.
    CheckPositive(count);
    // Computed in 64 bits, so that a large count is compared with the 32-bit limit before it can
    // wrap.
    const int64_t bytes = static_cast<int64_t>(count) * sizeof(TavoThresholdData);
    if (bytes > std::numeric_limits<int32_t>::max()) ThrowMemoryException();
    std::vector<TavoThresholdData> fresh(static_cast<size_t>(count), TavoThresholdData{128.0f, 255.0f, 1.0f, 1});
    m_entries.swap(fresh);
}

TavoThresholdData& COleRkTavoThresholdData::Entry(long index) {
    // Indexes start at 1, so index 1 is m_entries[0]. Before the first SetCount the table is empty
    // and every index raises.
    if (index < 1 || index > GetCount()) RaiseError(kScodeInvalidArgument, kStrInvalidIndex, -1);
    return m_entries[static_cast<size_t>(index - 1)];
}

// ---- Type library ----

namespace {
using SE = COleRkTavoStructuringElement;
using K = COleRkTavoKernel;
using TD = COleRkTavoThresholdData;

const automation::Enumeration kProcessingModes("RkTavoProcessingModes",
                                               {{"rktavoSquare", 0, "Square processing."},
                                                {"rktavoHexagonal", 1, "Hexagonal processing."}},
                                               "How a structuring element's neighbourhood is laid out.");
// LoadKernel accepts families 0 to 3; another family here needs that range widened as well.
const automation::Enumeration kKernelFamilies("RkTavoKernelFamilies",
                                              {{"rktavoKernelGradient", 0, "Gradient kernels."},
                                               {"rktavoKernelLaplacian", 1, "Laplacian kernels."},
                                               {"rktavoKernelSmoothing", 2, "Smoothing kernels."},
                                               {"rktavoKernelGaussian", 3, "Gaussian kernels."}},
                                              "Families of predefined kernels.");
}  // namespace

// Clients compiled against the type library bind to the class id and the member numbers, so both
// must stay as they are once published.
const automation::AutomationClass kStructuringElementClass = automation::Creatable<SE>(
    "RkTavoStructuringElement",
    {.clsid = GUID{0xB32CB170, 0x400C, 0x11D1, {0xB5, 0xF5, 0x00, 0xA0, 0x24, 0xD6, 0x38, 0x28}},
     .help = "The neighbourhood of the morphology methods."},
    {
        Property(1, "ProcessingMode", &SE::GetProcessingMode, &SE::SetProcessingMode, "",
                 "Square or hexagonal processing.")
            .Returns("RkTavoProcessingModes"),
        Property(2, "Width", &SE::GetWidth, &SE::SetWidth, "",
                 "Number of columns; setting it resets every element to 1."),
        Property(3, "Height", &SE::GetHeight, &SE::SetHeight, "",
                 "Number of rows; setting it resets every element to 1."),
        Method(4, "SetSize", &SE::SetSize, "Width, Height", "Sets the size; every element becomes 1."),
        Property(5, "Element", &SE::GetElement, &SE::SetElement, "Row, Column", "An element, 0 or 1."),
    });

const automation::AutomationClass kKernelClass = automation::Creatable<K>(
    "RkTavoKernel",
    {.clsid = GUID{0xE8EAC710, 0x4952, 0x11D1, {0xB6, 0x06, 0x00, 0xA0, 0x24, 0xD6, 0x38, 0x28}},
     .help = "A convolution kernel."},
    {
        Property(1, "Divider", &K::GetDivider, &K::SetDivider, "", "Normalisation factor of the convolution."),
        Property(2, "Width", &K::GetWidth, &K::SetWidth, "", "Number of columns; setting it clears the kernel."),
        Property(3, "Height", &K::GetHeight, &K::SetHeight, "", "Number of rows; setting it clears the kernel."),
        Method(4, "SetSize", &K::SetSize, "Width, Height", "Sets the size; every element and the divider become 0."),
        Method(5, "LoadKernel", &K::LoadKernel, "Family As RkTavoKernelFamilies, Size, KernelNumber",
               "Loads a predefined kernel."),
        Property(6, "Element", &K::GetElement, &K::SetElement, "Row, Column", "An element of the kernel."),
    });

const automation::AutomationClass kThresholdDataClass = automation::Creatable<TD>(
    "RkTavoThresholdData",
    {.clsid = GUID{0x67755B00, 0x4A2C, 0x11D1, {0xB6, 0x06, 0x00, 0xA0, 0x24, 0xD6, 0x38, 0x28}},
     .help = "Ranges of a multiple threshold.",
     .hidden = true},
    {
        Property(1, "Count", &TD::GetCount, &TD::SetCount, "", "Number of ranges; setting it resets every range."),
        Property(2, "MaxValue", &TD::GetMaxValue, &TD::SetMaxValue, "Index", "Upper end of a range."),
        Property(3, "MinValue", &TD::GetMinValue, &TD::SetMinValue, "Index", "Lower end of a range."),
        Property(4, "NewValue", &TD::GetNewValue, &TD::SetNewValue, "Index", "Value given to the range's pixels."),
        Property(5, "DoReplacement", &TD::GetDoReplacement, &TD::SetDoReplacement, "Index",
                 "Whether the range's pixels take NewValue."),
    });

namespace {
// The numbers share one space with the control's other methods, so a new entry needs one that is
// not taken there.
const automation::MemberContribution kMorphologyDataCreateMethods(
    kVisionControlName,
    {
        Method(110, "CreateRkTavoKernel", &CreateObjectMethod<COleRkTavoKernel>, "", "Creates an RkTavoKernel object.")
            .Returns("RkTavoKernel"),
        Method(111, "CreateRkTavoStructuringElement", &CreateObjectMethod<COleRkTavoStructuringElement>, "",
               "Creates an RkTavoStructuringElement object.")
            .Returns("RkTavoStructuringElement"),
        Method(114, "CreateRkTavoThresholdData", &CreateObjectMethod<COleRkTavoThresholdData>, "",
               "Obsolete. Creates threshold data.")
            .Returns("RkTavoThresholdData"),
    });
}  // namespace
