// Binary morphology and particles, grey morphology and the spatial filters.
#include "framework/errors/errors.h"
#include "hvvision/types.h"
#include "vision/core/binding/vision_library.h"
#include "vision/core/control/method_frame.h"
#include "vision/core/parameters/morphology_data.h"

namespace {

// The library block of an optional structuring element, or null when the argument holds no object.
const TavoStructuringElement* StructuringElementArg(Optional argument) {
    // Get is called without asking IsMissing first, so a left-out argument and one without an
    // object take the same path: both depend on a null dispatch here.
    IDispatch* dispatch = GetVariantDispatch(argument.Get());
    // Null is a legitimate result that the callers pass straight on to the library. Returning here
    // also keeps null away from the class check below.
    if (!dispatch) return nullptr;
    // The object is matched against the runtime class before the static_cast, which checks nothing
    // itself.
    COleDisp* face = ObjectFromDispatchArg(dispatch, RuntimeClassOf<COleRkTavoStructuringElement>(),
                                           "RkTavoStructuringElement", TRUE);
    // The address belongs to the client's object and no reference is added here, so callers use it
    // within the method call and do not store it.
    return &static_cast<COleRkTavoStructuringElement*>(face)->Element();
}

// The images of a method, opened in order: the source for reading, the destination for writing and,
// when asked for, a mask; the destination's viewers are told when they go.
struct Images {
    // Members are initialized in the order of their declaration, not in that of the initializer
    // list. The three holders must stay above `from` and `to`, or the images would be opened
    // through holders not yet constructed.
    RkTavoBufferPtr source;
    RkTavoDestBufferPtr dest;
    RkTavoBufferPtr mask;
    // Both pointers come from the holders above and are meant to be used while this struct lives;
    // the methods keep it as a local until the library call has returned.
    const TavoImage* from;
    TavoImage* to;
    // The mask holder starts out empty, so methods without a mask pay no attention to it. If
    // opening the destination raises, the source holder is already constructed and is destroyed
    // normally.
    Images(IDispatch* sourceImage, IDispatch* destImage)
        : source(sourceImage), dest(destImage), from(source.OpenForReading()), to(dest.OpenForWriting()) {}
    // The opened mask is held by the `mask` member, so the result must not outlive this struct.
    // Source and destination are already open by then, because the constructor has run.
    const TavoImage* Mask(Optional maskImage) { return OpenOptionalImage(mask, maskImage); }
};

// ---- Binary morphology and particles ----

long Danielsson(CTavoVisionCtrl& vision, IDispatch* sourceImage, IDispatch* destImage) {
    // Danielsson, Segmentation and Convex differ only in the library function they hand to
    // TwoImageOperation; they take no options.
    return TwoImageOperation(vision, sourceImage, destImage, tavoDanielssonDistance);
}

// By its description it starts from a labeled image, such as Label produces. Nothing here tests
// that the source is one.
long Segmentation(CTavoVisionCtrl& vision, IDispatch* sourceImage, IDispatch* destImage) {
    return TwoImageOperation(vision, sourceImage, destImage, tavoSegmentation);
}

// Works on particles that are already labeled, which is why it takes no connectivity, unlike
// ConvexHull.
long Convex(CTavoVisionCtrl& vision, IDispatch* sourceImage, IDispatch* destImage) {
    return TwoImageOperation(vision, sourceImage, destImage, tavoConvex);
}

// The shared body of the methods that take f(destination, source, connectivity8).
long ConnectivityOperation(CTavoVisionCtrl& vision, IDispatch* sourceImage, IDispatch* destImage,
                           Optional connectivity8, int32_t (*f)(TavoImage*, const TavoImage*, int32_t)) {
    // A left-out connectivity becomes 1, so 8-connectivity is the default; a given number is
    // passed on unchanged.
    Images images(sourceImage, destImage);
    return vision.Finish(f(images.to, images.from, connectivity8.GetLong(1)));
}

// RejectBorder, FillHole and ConvexHull share one body and one default, so a change to
// ConnectivityOperation reaches all three. The library function must take the destination before
// the source.
long RejectBorder(CTavoVisionCtrl& vision, IDispatch* sourceImage, IDispatch* destImage, Optional connectivity8) {
    return ConnectivityOperation(vision, sourceImage, destImage, connectivity8, tavoRejectBorder);
}

long FillHole(CTavoVisionCtrl& vision, IDispatch* sourceImage, IDispatch* destImage, Optional connectivity8) {
    return ConnectivityOperation(vision, sourceImage, destImage, connectivity8, tavoFillHoles);
}

// Unlike Convex, this takes a source that need not be labeled, so the connectivity has to say
// which pixels form one particle.
long ConvexHull(CTavoVisionCtrl& vision, IDispatch* sourceImage, IDispatch* destImage, Optional connectivity8) {
    return ConnectivityOperation(vision, sourceImage, destImage, connectivity8, tavoConvexHull);
}

// The skeleton kind is a required argument. The accepted range 0 to 2 has to follow kSkeletons
// below.
long Skeleton(CTavoVisionCtrl& vision, IDispatch* sourceImage, IDispatch* destImage, short skeleton) {
    Images images(sourceImage, destImage);
    CheckEnumeration(skeleton, 0, 2);
    return vision.Finish(tavoSkeleton(images.to, images.from, skeleton));
}

// The shared body of Label and Label2: the particle count comes back in numParticles as VT_I4.
long LabelOperation(CTavoVisionCtrl& vision, IDispatch* sourceImage, IDispatch* destImage, VARIANT* numParticles,
                    Optional connectivity8, int32_t (*f)(TavoImage*, const TavoImage*, int32_t, int32_t*)) {
    Images images(sourceImage, destImage);
    // The check comes before ResetVariantType because that call and the library both write through
    // this pointer.
    if (!numParticles) RaiseError(kScodeInvalidArgument, kStrValueIsIllegal, -1);
    // The variant gets its type before the library call, so that lVal is its valid member when the
    // count is written. This happens whether or not the labeling then succeeds.
    ResetVariantType(numParticles, VT_I4);
    const int32_t connectivity = connectivity8.GetLong(1);
    // The library writes the count directly into the client's variant. The cast is needed because
    // lVal is a `long`, a distinct type from int32_t although both have 32 bits on Windows.
    return vision.Finish(f(images.to, images.from, connectivity, reinterpret_cast<int32_t*>(&numParticles->lVal)));
}

// Label and Label2 have the same arguments and the same handling of the count; they differ in the
// library function alone.
long Label(CTavoVisionCtrl& vision, IDispatch* sourceImage, IDispatch* destImage, VARIANT* numParticles,
           Optional connectivity8) {
    return LabelOperation(vision, sourceImage, destImage, numParticles, connectivity8, tavoLabel);
}

long Label2(CTavoVisionCtrl& vision, IDispatch* sourceImage, IDispatch* destImage, VARIANT* numParticles,
            Optional connectivity8) {
    return LabelOperation(vision, sourceImage, destImage, numParticles, connectivity8, tavoLabel2);
}

// The shared body of Morphology and GrayMorphology: operations 0..highest are let through.
long MorphologyOperation(CTavoVisionCtrl& vision, IDispatch* sourceImage, IDispatch* destImage, short operation,
                         Optional structuringElement, short highest,
                         int32_t (*f)(TavoImage*, const TavoImage*, int32_t, const TavoStructuringElement*)) {
    // The order of these steps decides which error a client sees: images first, then a structuring
    // element of the wrong class, then an operation out of range.
    Images images(sourceImage, destImage);
    const TavoStructuringElement* element = StructuringElementArg(structuringElement);
    // The limit comes from the caller: operation 11, thickening, is let through for Morphology,
    // whose highest is 12, and refused for GrayMorphology, whose highest is 10.
    CheckEnumeration(operation, 0, highest);
    return vision.Finish(f(images.to, images.from, operation, element));
}

// The 12 is the last value of kMorphOperations, thinning, and must move with that list.
long Morphology(CTavoVisionCtrl& vision, IDispatch* sourceImage, IDispatch* destImage, short operation,
                Optional structuringElement) {
    return MorphologyOperation(vision, sourceImage, destImage, operation, structuringElement, 12, tavoMorphology);
}

// The library takes connectivity, erosions and selector in that order, which is not the order of
// the automation arguments. The three are int32_t, so the compiler would not notice a swap.
long RemoveParticle(CTavoVisionCtrl& vision, IDispatch* sourceImage, IDispatch* destImage, Optional numberOfErosions,
                    Optional keepLarge, Optional structuringElement, Optional connectivity8) {
    Images images(sourceImage, destImage);
    const TavoStructuringElement* element = StructuringElementArg(structuringElement);
    // The selector runs opposite to the flag: KeepLarge true, also the default, gives 0, and false
    // gives 1.
    const int32_t selector = keepLarge.GetBool(TRUE) ? 0 : 1;
    // The default is two erosions here, but one in Separation.
    const int32_t erosions = numberOfErosions.GetLong(2);
    const int32_t connectivity = connectivity8.GetLong(1);
    return vision.Finish(tavoSizeFilter(images.to, images.from, connectivity, erosions, selector, element));
}

// Builds its distance map with a structuring element, which may be null; Danielsson takes none.
long Distance(CTavoVisionCtrl& vision, IDispatch* sourceImage, IDispatch* destImage, Optional structuringElement) {
    Images images(sourceImage, destImage);
    const TavoStructuringElement* element = StructuringElementArg(structuringElement);
    return vision.Finish(tavoSimpleDistance(images.to, images.from, element));
}

// With no optional arguments the library gets one erosion and a null structuring element.
long Separation(CTavoVisionCtrl& vision, IDispatch* sourceImage, IDispatch* destImage, Optional numberOfErosions,
                Optional structuringElement) {
    Images images(sourceImage, destImage);
    const TavoStructuringElement* element = StructuringElementArg(structuringElement);
    const int32_t erosions = numberOfErosions.GetLong(1);
    return vision.Finish(tavoSeparation(images.to, images.from, erosions, element));
}

// ---- Grey morphology and spatial filters ----

long GrayMorphology(CTavoVisionCtrl& vision, IDispatch* sourceImage, IDispatch* destImage, short operation,
                    Optional structuringElement) {
    // The 10 is the last value of kGrayMorphOperations, proper opening. The body is the same as
    // for binary images; the limit and the library function differ.
    return MorphologyOperation(vision, sourceImage, destImage, operation, structuringElement, 10, tavoGrayMorphology);
}

// The mask is opened before the numeric options are read. A left-out mask reaches the library as
// null.
long LowPass(CTavoVisionCtrl& vision, IDispatch* sourceImage, IDispatch* destImage, Optional xFilterSize,
             Optional yFilterSize, Optional tolerance, Optional maskImage) {
    Images images(sourceImage, destImage);
    const TavoImage* within = images.Mask(maskImage);
    const float limit = tolerance.GetFloat(40.0f);
    // Width and height default separately: with XFilterSize 5 alone, the filter is 5 wide and 3
    // high. Height is read first here but passed second, and a swap would still compile.
    const int32_t height = yFilterSize.GetLong(3);
    const int32_t width = xFilterSize.GetLong(3);
    return vision.Finish(tavoLowPass(images.to, images.from, width, height, limit, within));
}

long NthOrder(CTavoVisionCtrl& vision, IDispatch* sourceImage, IDispatch* destImage, Optional xFilterSize,
              Optional yFilterSize, Optional orderNumber, Optional maskImage) {
    Images images(sourceImage, destImage);
    const TavoImage* within = images.Mask(maskImage);
    // The order does not follow the filter size. The default of 4 accompanies the default window
    // of 3 by 3, nine pixels; a client who asks for 5 by 5, 25 pixels, still gets 4 unless
    // OrderNumber is given as well.
    const int32_t order = orderNumber.GetLong(4);
    const int32_t height = yFilterSize.GetLong(3);
    const int32_t width = xFilterSize.GetLong(3);
    return vision.Finish(tavoNthOrderFilter(images.to, images.from, width, height, order, within));
}

// Takes the same window defaults as NthOrder but no order number, since the median fixes the rank
// for any window size.
long MedianFilter(CTavoVisionCtrl& vision, IDispatch* sourceImage, IDispatch* destImage, Optional xFilterSize,
                  Optional yFilterSize, Optional maskImage) {
    Images images(sourceImage, destImage);
    const TavoImage* within = images.Mask(maskImage);
    const int32_t height = yFilterSize.GetLong(3);
    const int32_t width = xFilterSize.GetLong(3);
    return vision.Finish(tavoMedianFilter(images.to, images.from, width, height, within));
}

long Convolute(CTavoVisionCtrl& vision, IDispatch* sourceImage, IDispatch* destImage, short borderMethod,
               IDispatch* kernel, Optional maskImage) {
    // Here the enumeration is checked before the images are opened, unlike in Skeleton or
    // MorphologyOperation, so a bad border method is refused before the destination is touched.
    CheckEnumeration(borderMethod, 0, 2);
    Images images(sourceImage, destImage);
    const TavoImage* within = images.Mask(maskImage);
    // The kernel is a required argument: there is no branch for null as in StructuringElementArg,
    // and the dispatch goes straight to the class check that the cast relies on.
    auto* face = static_cast<COleRkTavoKernel*>(
        ObjectFromDispatchArg(kernel, RuntimeClassOf<COleRkTavoKernel>(), "RkTavoKernel", TRUE));
    // Elements, width, height and divider must come from the same kernel object, because the
    // element pointer carries no size of its own. The kernel's storage is used in place and not
    // copied here.
    return vision.Finish(tavoPrivConvolute(images.to, images.from, face->Elements(), face->GetWidth(),
                                           face->GetHeight(), face->GetDivider(), borderMethod, within));
}

long CannyEdgeFilter(CTavoVisionCtrl& vision, IDispatch* sourceImage, IDispatch* destImage, Optional sigma,
                     Optional lowerThreshold, Optional upperThreshold, Optional windowSize) {
    Images images(sourceImage, destImage);
    // The library takes these settings as one struct, by address. It is a local, so it lasts just
    // for the call.
    TavoCannyOptions options;
    options.sigma = sigma.GetFloat(1.0f);
    options.lowThreshold = lowerThreshold.GetFloat(0.7f);
    options.highThreshold = upperThreshold.GetFloat(0.2f);
    // The window is a single number, not a width and a height as in the other filters.
    options.windowSize = windowSize.GetLong(9);
    return vision.Finish(tavoCannyEdgeFilter(images.to, images.from, &options));
}

using automation::EnumValue;
using automation::Method;

// Skeleton passes these values to the library unchanged, so they are the library's numbers as well
// as the client's.
const automation::Enumeration kSkeletons("RkTavoSkeletons",
                                         {{"rktavoSkeletonL", 0, "L-skeleton."},
                                          {"rktavoSkeletonM", 1, "M-skeleton."},
                                          {"rktavoSkeletonIZ", 2,
                                           "Inverse skeleton (L-skeleton on an inverse image)."}},
                                         "Constants for the Skeleton parameter of the Skeleton method.");

// The values run from 0 to 12 without a gap, so the range check in MorphologyOperation accepts
// exactly the operations listed here.
const automation::Enumeration kMorphOperations(
    "RkTavoMorphOperations",
    {
        {"rktavoMorphAutoMedian", 0,
         "Auto-median&#8212;Uses dual combinations of openings and closings to generate simpler particles that "
         "have fewer details."},
        {"rktavoMorphClose", 1, "Closing&#8212;A dilation followed by an erosion."},
        {"rktavoMorphDilate", 2,
         "Dilation&#8212;Eliminates tiny holes isolated in particles and expands the contour of the particles."},
        {"rktavoMorphErode", 3, "Erosion&#8212;Eliminates isolated background pixels."},
        {"rktavoMorphGradient", 4, "Gradient&#8212;Extracts inner and outer contours of particles."},
        {"rktavoMorphGradientOut", 5, "Outer gradient&#8212;Extracts the outer contours of particles."},
        {"rktavoMorphGradientIn", 6, "Inner gradient&#8212;Extracts the inner contours of particles."},
        {"rktavoMorphHitMiss", 7,
         "Hit-miss&#8212;Eliminates pixels that do not have the same pattern as the structuring element."},
        {"rktavoMorphOpen", 8, "Opening&#8212;An erosion followed by a dilation."},
        {"rktavoMorphPClose", 9, "Proper-closing&#8212;A succession of seven closings and openings."},
        {"rktavoMorphPOpen", 10, "Proper-opening&#8212;A succession of seven openings and closings."},
        {"rktavoMorphThick", 11,
         "Thickening&#8212;Activates all pixels that match the pattern in the structuring element."},
        {"rktavoMorphThin", 12,
         "Thinning&#8212;Deactivates all pixels that matches the pattern in the structuring element."},
    },
    "Constants for the Operation parameter of the Morphology method.");

// Operations that also exist for binary images keep their number from kMorphOperations: opening is
// 8 in both. That is why the list goes from 3 to 8.
const automation::Enumeration kGrayMorphOperations(
    "RkTavoGrayMorphOperations",
    {
        {"rktavoGrayMorphAutoMedian", 0, "Auto-median."},
        {"rktavoGrayMorphClose", 1, "A dilation followed by an erosion."},
        {"rktavoGrayMorphDilate", 2, "Dilation."},
        {"rktavoGrayMorphErode", 3, "Erosion."},
        {"rktavoGrayMorphOpen", 8, "An erosion followed by a dilation."},
        {"rktavoGrayMorphPClose", 9, "Proper closing. A succession of seven closings and openings."},
        {"rktavoGrayMorphPOpen", 10, "Proper opening. A succession of seven openings and closings."},
    },
    "Constants for the Operation parameter of the GrayMorphology method.");

// Convolute accepts 0 to 2, the three values here; a fourth would need that check widened.
const automation::Enumeration kBorderMethods(
    "RkTavoBorderMethods",
    {
        {"rktavoBorderMirror", 0, "Symmetrically copies pixel values from the image into the border."},
        {"rktavoBorderCopy", 1, "Copies the value of the pixel closest to the edge of the image into the border."},
        {"rktavoBorderClear", 2, "Sets all pixels in the border to 0."},
    },
    "Constants for the BorderMethod parameter of the Convolute and BorderOperation methods.");

// A macro and not a constant, because the compiler joins adjacent string literals only. Text that
// follows it must bring its own comma, as in ", [Connectivity8]".
#define RK_TWO_IMAGES "SourceImage As RkTavoImage, DestImage As RkTavoImage"

// The parameter strings name the arguments after `vision` in the order of the C++ functions, with
// the Optional ones in brackets. A function whose arguments change needs its string changed too.
const automation::MemberContribution kMorphologyMethods(
    kVisionControlName,
    {
        Method(15, "Danielsson", &Danielsson, RK_TWO_IMAGES,
               "Creates a very accurate distance map based on the Danielsson distance algorithm."),
        Method(26, "RejectBorder", &RejectBorder, RK_TWO_IMAGES ", [Connectivity8]",
               "Eliminates particles that touch the border of an image. "),
        Method(27, "FillHole", &FillHole, RK_TWO_IMAGES ", [Connectivity8]", "Fills holes in particles."),
        Method(28, "Segmentation", &Segmentation, RK_TWO_IMAGES,
               "Starting from a labeled image, calculates zones of influence around particles in a labeled image. "),
        Method(29, "Skeleton", &Skeleton, RK_TWO_IMAGES ", Skeleton As RkTavoSkeletons",
               "Calculates the skeleton of particles inside an image."),
        Method(30, "Convex", &Convex, RK_TWO_IMAGES,
               "Computes the convex envelope for each labeled particle in the source image."),
        Method(296, "ConvexHull", &ConvexHull, RK_TWO_IMAGES ", [Connectivity8]",
               "Computes the convex envelope for each particle in the source image."),
        Method(31, "Label", &Label, RK_TWO_IMAGES ", NumParticles, [Connectivity8]",
               "Labels the particles in an image."),
        Method(295, "Label2", &Label2, RK_TWO_IMAGES ", NumParticles, [Connectivity8]",
               "Labels the particles in an image."),
        Method(41, "Morphology", &Morphology,
               RK_TWO_IMAGES ", Operation As RkTavoMorphOperations, [StructuringElement]",
               "Applies morphological transformations to binary images."),
        Method(42, "RemoveParticle", &RemoveParticle,
               RK_TWO_IMAGES ", [NumberOfErosions], [KeepLarge], [StructuringElement], [Connectivity8]",
               "Eliminates or keeps particles resistant to a specified number of erosions. "),
        Method(44, "Distance", &Distance, RK_TWO_IMAGES ", [StructuringElement]", "Creates a distance map. "),
        Method(45, "Separation", &Separation, RK_TWO_IMAGES ", [NumberOfErosions], [StructuringElement]",
               "Separates touching particles, particularly small isthmuses found between particles."),
        Method(43, "GrayMorphology", &GrayMorphology,
               RK_TWO_IMAGES ", Operation As RkTavoGrayMorphOperations, [StructuringElement]",
               "Applies morphological transformations to gray level images."),
        Method(35, "LowPass", &LowPass, RK_TWO_IMAGES ", [XFilterSize], [YFilterSize], [Tolerance], [MaskImage]",
               "Calculates the inter-pixel variation between the pixel being processed and those pixels "
               "surrounding it."),
        Method(36, "NthOrder", &NthOrder, RK_TWO_IMAGES ", [XFilterSize], [YFilterSize], [OrderNumber], [MaskImage]",
               "Filters an image using a nonlinear filter."),
        Method(169, "MedianFilter", &MedianFilter, RK_TWO_IMAGES ", [XFilterSize], [YFilterSize], [MaskImage]",
               "Filters an image using a non-linear filter."),
        Method(53, "Convolute", &Convolute,
               RK_TWO_IMAGES ", BorderMethod As RkTavoBorderMethods, Kernel As RkTavoKernel, [MaskImage]",
               "Applies a linear filter to an image by convolving the image with a filtering kernel."),
        Method(145, "CannyEdgeFilter", &CannyEdgeFilter,
               RK_TWO_IMAGES ", [Sigma], [LowerThreshold], [UpperThreshold], [WindowSize]",
               "This method outlines edges in an image using the Canny algorithm."),
    });

}  // namespace
