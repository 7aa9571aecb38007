// Moving colour planes between colour images and grey images.
#include "hvvision/types.h"
#include "vision/core/binding/vision_library.h"
#include "vision/core/control/method_frame.h"
#include "vision/core/processing/enumeration_limits.h"

namespace {

// Splits a colour image into its planes and puts planes back into one. An extracting or replacing
// method wraps the automation objects, opens sources for reading and destinations for writing,
// makes one library call and returns what vision.Finish makes of the result. The wrappers are
// locals, so they outlast both the library call and Finish. The enumerations name the numbers that
// go on to the library unchanged, and the table at the end ties the functions to the control.
constexpr short kLastColorPlane = 7;

long ExtractSingleColorPlane(CTavoVisionCtrl& vision, IDispatch* sourceImage, IDispatch* destImage, long colorPlane) {
    RkTavoBufferPtr source(sourceImage);
    RkTavoDestBufferPtr dest(destImage);
    const TavoImage* from = source.OpenForReading();
    TavoImage* to = dest.OpenForWriting();
    // The test uses the full long value and passes on -1, which is outside 0 to 7. Handing
    // colorPlane over directly could lose its high bits where a short is expected: 65541 would
    // become 5 and pass as a valid plane.
    if (colorPlane < 0 || colorPlane > kLastColorPlane) CheckEnumeration(-1, 0, kLastColorPlane);
    return vision.Finish(tavoPrivExtractSingleColorPlane(from, to, colorPlane));
}

long ExtractColorPlanes(CTavoVisionCtrl& vision, IDispatch* sourceImage, IDispatch* destImage1, IDispatch* destImage2,
                        IDispatch* destImage3, short colorFormat) {
    // The format is tested before any image is wrapped or opened, so a bad number leaves all three
    // destinations untouched.
    CheckEnumeration(colorFormat, 0, kLastColorFormat);
    RkTavoBufferPtr source(sourceImage);
    RkTavoDestBufferPtr dest1(destImage1);
    RkTavoDestBufferPtr dest2(destImage2);
    RkTavoDestBufferPtr dest3(destImage3);
    const TavoImage* from = source.OpenForReading();
    TavoImage* plane1 = dest1.OpenForWriting();
    TavoImage* plane2 = dest2.OpenForWriting();
    TavoImage* plane3 = dest3.OpenForWriting();
    return vision.Finish(tavoExtractColorPlanes(from, colorFormat, plane1, plane2, plane3));
}

// A plane argument's image when it holds an object, else null (that plane is left as it is).
IDispatch* PlaneImage(Optional plane) {
    // A plane holding a number or text is treated like one left out, without an error.
    return IsVariantDispatch(plane.Get()) ? GetVariantDispatch(plane.Get()) : nullptr;
}

long ReplaceColorPlanes(CTavoVisionCtrl& vision, IDispatch* sourceImage, IDispatch* destImage, Optional plane1,
                        Optional plane2, Optional plane3, short colorFormat) {
    CheckEnumeration(colorFormat, 0, kLastColorFormat);
    RkTavoBufferPtr source(sourceImage);
    RkTavoDestBufferPtr dest(destImage);
    const TavoImage* from = source.OpenForReading();
    TavoImage* to = dest.OpenForWriting();
    // given records which planes were supplied, because a wrapper is built for each plane, even
    // from null. With only Plane2 supplied, given and images both hold null, an image, null, and
    // just planes[1] is opened.
    IDispatch* given[] = {PlaneImage(plane1), PlaneImage(plane2), PlaneImage(plane3)};
    RkTavoBufferPtr planes[] = {RkTavoBufferPtr(given[0]), RkTavoBufferPtr(given[1]), RkTavoBufferPtr(given[2])};
    const TavoImage* images[3] = {};
    for (int i = 0; i < 3; ++i) images[i] = given[i] ? planes[i].OpenForReading() : nullptr;
    // Here the library takes the destination first and the source second, the reverse of the two
    // extracting calls.
    return vision.Finish(tavoReplaceColorPlanes(to, from, colorFormat, images[0], images[1], images[2]));
}

// A number listed here also has to lie within kLastColorFormat, against which the methods test
// ColorFormat, or they turn it away.
const automation::Enumeration kColorFormats("RkTavoColorFormats",
                                            {
                                                {"rktavoColorFormatRGB", 0, "Red, green and blue."},
                                                {"rktavoColorFormatHSL", 1, "Hue, saturation and luminance."},
                                                {"rktavoColorFormatHSV", 2, "Hue, saturation and value."},
                                                {"rktavoColorFormatHSI", 3, "Hue, saturation and intensity."},
                                                {"rktavoColorFormatCieLAB", 4, "CIE L*a*b*."},
                                                {"rktavoColorFormatCieXYZ", 5, "CIE XYZ."},
                                            },
                                            "Colour formats.");

// These run from 0 to kLastColorPlane, so a plane added at the end needs that constant raised too.
// The CIE formats have no entry, so their planes are reached through ExtractColorPlanes.
const automation::Enumeration kColorPlanes("RkTavoColorPlanes",
                                           {
                                               {"rktavoRedPlane", 0, "Red."},
                                               {"rktavoGreenPlane", 1, "Green."},
                                               {"rktavoBluePlane", 2, "Blue."},
                                               {"rktavoHuePlane", 3, "Hue."},
                                               {"rktavoSaturationPlane", 4, "Saturation."},
                                               {"rktavoLuminancePlane", 5, "Luminance."},
                                               {"rktavoValuePlane", 6, "Value."},
                                               {"rktavoIntensityPlane", 7, "Intensity."},
                                           },
                                           "Colour planes.");

// Each parameter string follows the order of its function's parameters after vision, and square
// brackets mark those declared Optional. In ReplaceColorPlanes the required ColorFormat comes
// after three optional planes, so the order must stay in step in both places.
const automation::MemberContribution kColorPlaneMethods(
    kVisionControlName,
    {
        automation::Method(271, "ExtractSingleColorPlane", &ExtractSingleColorPlane,
                           "SourceImage As RkTavoImage, DestImage As RkTavoImage, ColorPlane As RkTavoColorPlanes",
                           "Extracts a single plane from a color image."),
        automation::Method(78, "ExtractColorPlanes", &ExtractColorPlanes,
                           "SourceImage As RkTavoImage, DestImage1 As RkTavoImage, DestImage2 As RkTavoImage, "
                           "DestImage3 As RkTavoImage, ColorFormat As RkTavoColorFormats",
                           "Extracts the individual color planes from a color image."),
        automation::Method(79, "ReplaceColorPlanes", &ReplaceColorPlanes,
                           "SourceImage As RkTavoImage, DestImage As RkTavoImage, [Plane1], [Plane2], [Plane3], "
                           "ColorFormat As RkTavoColorFormats",
                           "Replaces one or more of the color planes of a color image."),
    });

}  // namespace
