// The grey-level edge filter, correlation with a pattern, and one plane of a complex image as an array.
#include <cstring>

#include "framework/errors/errors.h"
#include "framework/persistence/data_buffer.h"
#include "hvvision/types.h"
#include "vision/core/binding/vision_library.h"
#include "vision/core/control/method_frame.h"
#include "vision/core/shapes/shape_faces.h"

namespace {

// Runs the edge filter and the correlation of the library for the control, and copies one plane of
// a complex image into an array held by a VARIANT. Public forms that differ little share a worker:
// both correlations end in CorrelateIn, both plane exports in PlaneToArray, and both names of the
// edge filter are bound to one function. The workers open their images first and check
// enumerations and optional rectangles afterwards, so an image error is reported ahead of those. A
// plane export discards the old content of its output before it opens the image.
constexpr int32_t kWholeSize = 2147483647;

// The library rectangle of an optional rectangle argument, rounded; the whole image when it is missing.
TavoRect RectangleArg(Optional rectangle) {
    COleDisp* face = ShapeFromVariantArg(rectangle.Get(), RuntimeClassOf<COleRkTavoRectangle>(), "RkTavoRectangle");
    // The size is the largest int32_t, so the image need not be asked for its own, and the library
    // is left to limit the area to the image. It works only together with the zero corner: 0 +
    // 2147483647 still fits an int32_t, and a corner at 1 would overflow the far edge.
    if (!face) return tavoMakeRect(0, 0, kWholeSize, kWholeSize);
    const TavoRectangle& r = static_cast<COleRkTavoRectangle*>(face)->Shape().Data();
    // The order is top, left, height, width, each rounded separately.
    return tavoMakeRect(RoundFloatToLong(r.top), RoundFloatToLong(r.left), RoundFloatToLong(r.height),
                        RoundFloatToLong(r.width));
}

long EdgeFilter(CTavoVisionCtrl& vision, IDispatch* sourceImage, IDispatch* destImage, short edgeMethod,
                Optional threshold, Optional maskImage) {
    RkTavoBufferPtr source(sourceImage);
    RkTavoDestBufferPtr dest(destImage);
    RkTavoBufferPtr mask;
    const TavoImage* from = source.OpenForReading();
    TavoImage* to = dest.OpenForWriting();
    // The mask wrapper is declared empty in this scope and handed to the helper, so that what it
    // holds lasts until the filter has run with `within`.
    const TavoImage* within = OpenOptionalImage(mask, maskImage);
    // The upper limit is the last value of kGrayEdgeMethods and has to grow with it.
    CheckEnumeration(edgeMethod, 0, 5);
    // A missing threshold counts as 0.
    const float limit = threshold.GetFloat(0.0f);
    return vision.Finish(tavoPrivEdgeFilter(to, from, edgeMethod, limit, within));
}

// Opens the source, the destination, then the pattern, and correlates within `rect`.
long CorrelateIn(CTavoVisionCtrl& vision, IDispatch* sourceImage, IDispatch* patternImage, IDispatch* destImage,
                 Optional* rectangle, TavoRect rect) {
    RkTavoBufferPtr source(sourceImage);
    RkTavoDestBufferPtr dest(destImage);
    RkTavoBufferPtr pattern(patternImage);
    const TavoImage* from = source.OpenForReading();
    TavoImage* to = dest.OpenForWriting();
    const TavoImage* model = pattern.OpenForReading();
    // A non-null pointer means the call came from Correlate2, whose rectangle is read only now,
    // after all three images are open. With nullptr, `rect` already holds the numbers given to
    // Correlate.
    if (rectangle) rect = RectangleArg(*rectangle);
    return vision.Finish(tavoCorrelate(to, from, model, rect));
}

long Correlate(CTavoVisionCtrl& vision, IDispatch* sourceImage, IDispatch* patternImage, IDispatch* destImage,
               long left, long top, long width, long height) {
    // The values are reordered for TavoRect without any rounding: left 5, top 6, width 70, height
    // 80 becomes {6, 5, 80, 70}.
    return CorrelateIn(vision, sourceImage, patternImage, destImage, nullptr, TavoRect{top, left, height, width});
}

long Correlate2(CTavoVisionCtrl& vision, IDispatch* sourceImage, IDispatch* patternImage, IDispatch* destImage,
                Optional rectangle) {
    // The empty TavoRect is only a placeholder: the pointer is not null, so CorrelateIn always
    // replaces it. A missing rectangle thus means the whole image and not an empty area.
    return CorrelateIn(vision, sourceImage, patternImage, destImage, &rectangle, TavoRect{});
}

// One worker for both spellings: `cleared` is what Array holds until the plane is there.
long PlaneToArray(CTavoVisionCtrl& vision, IDispatch* sourceImage, VARIANT* array, short plane, Optional rectangle,
                  VARTYPE cleared) {
    // Null is refused before anything is cleared or opened.
    if (!array) RaiseError(kScodeInvalidArgument, kStrValueIsIllegal, -1);
    VariantClear(array);
    // VariantClear has released the old content and left VT_EMPTY, so this line matters when
    // `cleared` is VT_NULL. From here on, every failure or exception leaves the caller with this
    // value instead of stale data.
    array->vt = cleared;
    RkTavoBufferPtr source(sourceImage);
    const TavoImage* from = source.OpenForReading();
    CheckEnumeration(plane, 0, 3);
    const TavoRect rect = RectangleArg(rectangle);
    int32_t columns = 0, rows = 0;
    // The library allocates the block and reports its size in `columns` and `rows`. It has to be
    // given back with tavoPrivFreeObject on every path below.
    float* block = tavoComplexPlaneToArray(from, plane, rect, &columns, &rows);
    // There is no block to free here, and the array keeps its cleared value.
    if (!block) return vision.Finish(0);
    // The block runs row after row, so the columns are the array's first dimension, as in ImageToArray.
    CDataBuffer buffer;
    try {
        // The first dimension of such an array varies fastest in memory. With 4 columns and 3
        // rows, element (1, 2) lies at 1 + 2 * 4 = 9, which is column 1 of row 2 in the block.
        buffer.Create(VT_R4, columns, rows);
        // The factors are widened before they are multiplied: 50000 by 50000 is 2,500,000,000,
        // more than an int32_t can hold.
        std::memcpy(buffer.AccessData(), block,
                    static_cast<size_t>(columns) * static_cast<size_t>(rows) * sizeof(float));
        buffer.UnaccessData();
    } catch (...) {
        // The block is a bare pointer without an owner, so it is freed by hand before the
        // exception travels on.
        tavoPrivFreeObject(block);
        throw;
    }
    // The buffer has its own copy by now. The assignment that follows can simply overwrite the
    // VARIANT, as it was cleared at the start and holds nothing to release.
    tavoPrivFreeObject(block);
    *array = buffer.Detach();
    return vision.Finish(1);
}

long ComplexPlaneToArray(CTavoVisionCtrl& vision, IDispatch* sourceImage, VARIANT* array, short plane,
                         Optional rectangle) {
    return PlaneToArray(vision, sourceImage, array, plane, rectangle, VT_EMPTY);
}

long ComplexPlaneToArrayNet(CTavoVisionCtrl& vision, IDispatch* sourceImage, VARIANT* array, short plane,
                            Optional rectangle) {
    // The only difference from ComplexPlaneToArray is that a failure leaves VT_NULL in the array
    // argument instead of VT_EMPTY.
    return PlaneToArray(vision, sourceImage, array, plane, rectangle, VT_NULL);
}

using automation::Method;

const automation::Enumeration kGrayEdgeMethods("RkTavoGrayEdgeMethods",
                                               {{"rktavoGrayEdgeDiffer", 0, "Differentiation filter."},
                                                {"rktavoGrayEdgeGradient", 1, "Gradient filter."},
                                                {"rktavoGrayEdgePrewitt", 2, "Prewitt filter."},
                                                {"rktavoGrayEdgeRoberts", 3, "Roberts filter."},
                                                {"rktavoGrayEdgeSigma", 4, "Sigma filter."},
                                                {"rktavoGrayEdgeSobel", 5, "Sobel filter."}},
                                               "Constants for the EdgeMethod parameter of the edge filter methods.");
// PlaneToArray checks against 0 to 3, and View3D uses the same numbers for its ComplexPlane
// argument, with 2, the magnitude, when it is missing.
const automation::Enumeration kComplexPlanes("RkTavoComplexPlanes",
                                             {{"rktavoComplexPlaneReal", 0, "Real part."},
                                              {"rktavoComplexPlaneImaginary", 1, "Imaginary part."},
                                              {"rktavoComplexPlaneMagnitude", 2, "Magnitude."},
                                              {"rktavoComplexPlanePhase", 3, "Phase."}},
                                             "Planes of a complex image.");

// Each of these two texts serves two entries below, which keeps the paired methods' parameter
// lists identical.
#define RK_EDGE_PARAMS                                                                                         \
    "SourceImage As RkTavoImage, DestImage As RkTavoImage, EdgeMethod As RkTavoGrayEdgeMethods, [Threshold], " \
    "[MaskImage]"
#define RK_PLANE_PARAMS "SourceImage As RkTavoImage, Array, Plane As RkTavoComplexPlanes, [Rectangle]"

// GrayEdge and EdgeFilter are one function under two numbers, so a change to it reaches the
// callers of both.
const automation::MemberContribution kEdgesCorrelationMethods(
    kVisionControlName,
    {
        Method(34, "GrayEdge", &EdgeFilter, RK_EDGE_PARAMS,
               "Obsolete. Extracts the contours of an image with an edge filter."),
        Method(243, "EdgeFilter", &EdgeFilter, RK_EDGE_PARAMS,
               "Extracts the contours of an image with an edge filter."),
        Method(93, "Correlate", &Correlate,
               "SourceImage As RkTavoImage, PatternImage As RkTavoImage, DestImage As RkTavoImage, Left, Top, Width, "
               "Height",
               "Obsolete. Computes the normalized cross-correlation of an image with a pattern."),
        Method(254, "Correlate2", &Correlate2,
               "SourceImage As RkTavoImage, PatternImage As RkTavoImage, DestImage As RkTavoImage, "
               "[Rectangle]",
               "Computes the normalized cross-correlation of an image with a pattern."),
        Method(175, "ComplexPlaneToArray", &ComplexPlaneToArray, RK_PLANE_PARAMS,
               "Extracts one plane of a complex image into a two-dimensional array."),
        Method(343, "_ComplexPlaneToArray_NET", &ComplexPlaneToArrayNet, RK_PLANE_PARAMS,
               "Extracts one plane of a complex image into a two-dimensional array.")
            .Hidden(),
    });

}  // namespace
