// The frequency-domain methods that turn one image into another through a single library function.
#include "hvvision/types.h"
#include "vision/core/binding/vision_library.h"
#include "vision/core/control/method_frame.h"

namespace {

using Transform = int32_t (*)(TavoImage*, const TavoImage*);

// The library's functions are bound at their first call, so the methods name their pointers.
template <Transform* F>
long TransformImage(CTavoVisionCtrl& vision, IDispatch* sourceImage, IDispatch* destImage) {
    return TwoImageOperation(vision, sourceImage, destImage, *F);
}

constexpr const char* kParams = "SourceImage As RkTavoImage, DestImage As RkTavoImage";

const automation::MemberContribution kTransformMethods(
    kVisionControlName, {
                            automation::Method(16, "FFT", &TransformImage<&tavoFFT>, kParams,
                                               "Computes the fast Fourier transform of an image."),
                            automation::Method(17, "InverseFFT", &TransformImage<&tavoInverseFFT>, kParams,
                                               "Computes the inverse fast Fourier transform of a complex image."),
                            automation::Method(18, "CxConjugate", &TransformImage<&tavoConjugate>, kParams,
                                               "Computes the complex conjugate of a complex image."),
                            automation::Method(19, "CxFlipFrequency", &TransformImage<&tavoFlipFrequencies>, kParams,
                                               "Exchanges the high and low frequencies of a complex image."),
                        });

}  // namespace
