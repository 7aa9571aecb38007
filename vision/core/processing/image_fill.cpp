// Filling an image or its border with one value, an image's simple calibration, and a coordinate
// reference from two or three points.
#include <algorithm>

#include "framework/errors/errors.h"
#include "framework/persistence/data_buffer.h"
#include "hvvision/types.h"
#include "vision/core/binding/vision_library.h"
#include "vision/core/control/method_frame.h"
#include "vision/core/images/array_conversion.h"
#include "vision/core/images/image_face.h"

namespace {

// Fills images or their borders, sets and reads an image's calibration, and computes a coordinate
// reference from points. FillImage and FillImage2 share Fill, which opens the destination and the
// mask, asks for the image type and lets a reader function turn the arguments into a pixel value;
// the two methods differ in that reader. Methods with output pointers test them with
// RequireOutput, which raises an error on null, before the library runs. A refusal decided here
// sets the library's error first and then returns through vision.Finish(0), the same way as a
// failure inside the library.
void RequireOutput(const void* output) {
    if (!output) RaiseError(kScodeInvalidArgument, kStrValueIsIllegal, -1);
}

long BorderOperation(CTavoVisionCtrl& vision, IDispatch* destImage, short borderMethod) {
    CheckEnumeration(borderMethod, 0, 2);
    // Only the border changes, which viewers do not show: they are not told.
    RkTavoBufferPtr dest(destImage);
    // The image is fetched below by calling through Get() instead of OpenForWriting, so a null
    // destination has to be caught here.
    if (dest.IsNull()) RaiseInvalidImage();
    TavoImage* image = nullptr;
    dest.Get()->GetImage(&image, TRUE);
    return vision.Finish(tavoFillBorder(image, borderMethod));
}

// The fill value of an image of `type` from the arguments; false for a type that the method refuses.
using FillValueReader = bool (*)(int32_t type, Optional pixelOrReal, Optional imaginary, Optional rgbu64,
                                 TavoPixelValue* value);

// Reader for FillImage, whose pixel argument is a float whatever the image type. U8 and I16 values
// are therefore not narrowed here: 300 for a U8 image reaches the library as 300.0.
bool OldFillValue(int32_t type, Optional pixelOrReal, Optional imaginary, Optional, TavoPixelValue* value) {
    const float pixel = pixelOrReal.GetFloat(0.0f);
    switch (type) {
        case kTavoImageU8:
        case kTavoImageI16:
        case kTavoImageSGL:
            value->grey = pixel;
            return true;
        case kTavoImageComplex:
            // Only complex images use the second argument; a missing imaginary part is 0.
            value->complex.real = pixel;
            value->complex.imaginary = imaginary.GetFloat(0.0f);
            return true;
        case kTavoImageRGB32:
            // A float holds every whole number up to 16777216 exactly, so a 24-bit colour, at most
            // 16777215, survives the trip through it.
            value->hsl = OleColorToLibrary(static_cast<unsigned long>(TruncateToLong(pixel)));
            return true;
        case kTavoImageHSL32:
            // An HSL value is taken as it is, without the conversion from an OLE colour. Above
            // 16777216 the float no longer holds every whole number: 16777217 arrives as 16777216.
            value->hsl = static_cast<uint32_t>(TruncateToLong(pixel));
            return true;
        // U16 and RGBU64 images end here, although NewFillValue accepts them. Fill turns the false
        // into an error.
        default:
            return false;
    }
}

// Reader for FillImage2. It reads the argument in a form chosen by the image type instead of
// through one float, so 32-bit colour values keep all their bits.
bool NewFillValue(int32_t type, Optional pixelOrReal, Optional imaginary, Optional rgbu64, TavoPixelValue* value) {
    switch (type) {
        case kTavoImageU8:
            value->grey = pixelOrReal.GetByte(0);
            return true;
        case kTavoImageI16:
            value->grey = pixelOrReal.GetShort(0);
            return true;
        case kTavoImageSGL:
            value->grey = pixelOrReal.GetFloat(0.0f);
            return true;
        case kTavoImageComplex:
            value->complex.real = pixelOrReal.GetFloat(0.0f);
            value->complex.imaginary = imaginary.GetFloat(0.0f);
            return true;
        case kTavoImageRGB32:
            value->hsl = OleColorToLibrary(static_cast<unsigned long>(pixelOrReal.GetLong(0)));
            return true;
        case kTavoImageHSL32:
            value->hsl = static_cast<uint32_t>(pixelOrReal.GetLong(0));
            return true;
        case kTavoImageRGBU64:
            // This is the one type that uses the RGBU64 argument; PixelOrReal and Imaginary are
            // ignored for it.
            VariantToRGBU64Pixel(rgbu64.Get(), &value->rgbu64);
            return true;
        case kTavoImageU16:
            // Read as a long because a signed short ends at 32767, while U16 pixels go up to
            // 65535. The float then holds each of these values exactly.
            value->grey = static_cast<float>(pixelOrReal.GetLong(0));
            return true;
        default:
            return false;
    }
}

long Fill(CTavoVisionCtrl& vision, IDispatch* destImage, Optional pixelOrReal, Optional imaginary, Optional rgbu64,
          Optional maskImage, FillValueReader reader) {
    RkTavoDestBufferPtr dest(destImage);
    TavoImage* image = dest.OpenForWriting();
    // A missing mask gives a null wrapper and a null `within`, and then the fill is not limited by
    // a mask. The wrapper lives in this scope so that it outlasts the library call.
    RkTavoBufferPtr mask(maskImage.IsMissing() ? nullptr : GetVariantDispatch(maskImage.Get()));
    const TavoImage* within = maskImage.IsMissing() ? nullptr : mask.OpenForReading();
    int32_t type = 0;
    // The type has to be known before the arguments are read, because the reader chooses the
    // conversion and the member of the pixel value by it.
    if (!tavoGetImageType(image, &type)) return vision.Finish(0);
    // Zeroed first, since a reader sets only the members that belong to one type.
    TavoPixelValue value = {};
    if (!reader(type, pixelOrReal, imaginary, rgbu64, &value)) {
        // The readers return false without setting an error, so it is set here before Finish
        // reports the failure.
        tavoSetError(kTavoErrorTypeNotHandled, nullptr);
        return vision.Finish(0);
    }
    return vision.Finish(tavoFillImage(image, value, within));
}

long FillImage(CTavoVisionCtrl& vision, IDispatch* destImage, float pixelOrReal, Optional imaginary,
               Optional maskImage) {
    // Wraps the float so that it fits the Optional parameter of Fill. A VT_R4 value owns nothing
    // and needs no clearing, but the variable has to live until Fill returns, because its address
    // is passed.
    VARIANT pixel;
    pixel.vt = VT_R4;
    pixel.fltVal = pixelOrReal;
    // The null Optional fills the RGBU64 place, which OldFillValue does not look at.
    return Fill(vision, destImage, Optional(&pixel), imaginary, Optional(nullptr), maskImage, OldFillValue);
}

long FillImage2(CTavoVisionCtrl& vision, IDispatch* destImage, Optional pixelOrReal, Optional imaginary,
                Optional rgbu64, Optional maskImage) {
    return Fill(vision, destImage, pixelOrReal, imaginary, rgbu64, maskImage, NewFillValue);
}

long SetImageCalibration(CTavoVisionCtrl& vision, IDispatch* destImage, float xAxisRatio, float yAxisRatio,
                         short unit) {
    // The limit is the last value of kCalibrationUnits. The check comes before the destination is
    // opened for writing.
    CheckEnumeration(unit, 0, 12);
    RkTavoDestBufferPtr dest(destImage);
    TavoImage* image = dest.OpenForWriting();
    // The library takes the unit ahead of the two ratios, unlike this method.
    return vision.Finish(tavoSetCalibrationInfo(image, unit, xAxisRatio, yAxisRatio));
}

long GetImageCalibration(CTavoVisionCtrl& vision, IDispatch* sourceImage, float* xAxisRatio, float* yAxisRatio,
                         long* unit) {
    RkTavoBufferPtr source(sourceImage);
    const TavoImage* image = source.OpenForReading();
    RequireOutput(xAxisRatio);
    RequireOutput(yAxisRatio);
    RequireOutput(unit);
    int32_t reported = 0;
    // The library writes the ratios straight into the caller's variables. The unit takes a detour
    // through an int32_t because the caller's is a long, and it is copied only after success.
    const int32_t done = tavoGetCalibrationInfo(image, &reported, xAxisRatio, yAxisRatio);
    if (done) *unit = reported;
    return vision.Finish(done);
}

long CoordinateReference(CTavoVisionCtrl& vision, const VARIANT* xPointArray, const VARIANT* yPointArray, long* originX,
                         long* originY, float* angleDegrees, float* angleRadians) {
    // All four outputs are required, even by a caller who wants only one of the two angles.
    RequireOutput(originX);
    RequireOutput(originY);
    RequireOutput(angleDegrees);
    RequireOutput(angleRadians);
    CDataBuffer xs, ys;
    // Both arrays are read as 32-bit integers, so the points are whole pixels.
    xs.SetFromVariant(VT_I4, xPointArray);
    ys.SetFromVariant(VT_I4, yPointArray);
    // Points are formed in pairs, so surplus elements of the longer array are ignored: five x
    // values and three y values give three points. Fewer than two pairs is an error.
    const long count = std::min(xs.GetCount(), ys.GetCount());
    if (count < 2) {
        tavoSetError(kTavoErrorTooFewReferencePoints, nullptr);
        return vision.Finish(0);
    }
    TavoIntegerPoint points[3] = {};
    // Points after the third are ignored. With two points the third entry of the array stays at 0,
    // 0.
    const long used = std::min(count, 3L);
    for (long i = 0; i < used; ++i) {
        int32_t x = 0, y = 0;
        xs.GetElement(VT_I4, i, &x);
        ys.GetElement(VT_I4, i, &y);
        points[i] = {x, y};
    }
    TavoIntegerPoint origin = {};
    // The second argument is 0 for three points and 1 for two, and is all that tells the library
    // whether the third entry counts. The angle comes back in degrees, and the radians are derived
    // from it below: 90 gives about 1.5708.
    const int32_t done = tavoCoordinateReference(points, used == 3 ? 0 : 1, &origin, angleDegrees);
    *angleRadians = static_cast<float>(*angleDegrees * 0.017453292519943295);
    *originX = origin.x;
    *originY = origin.y;
    return vision.Finish(done);
}

// SetImageCalibration checks against 0 to 12 with the number written out, so a further unit needs
// a change there too. GetImageCalibration returns the library's number unchecked.
const automation::Enumeration kCalibrationUnits("RkTavoCalibrationUnits",
                                                {
                                                    {"rktavoCalUnitUndefined", 0, "No unit."},
                                                    {"rktavoCalUnitAngstrom", 1, "Angstroms."},
                                                    {"rktavoCalUnitMicrometer", 2, "Micrometers."},
                                                    {"rktavoCalUnitMillimeter", 3, "Millimeters."},
                                                    {"rktavoCalUnitCentimeter", 4, "Centimeters."},
                                                    {"rktavoCalUnitMeter", 5, "Meters."},
                                                    {"rktavoCalUnitKilometer", 6, "Kilometers."},
                                                    {"rktavoCalUnitMicroinch", 7, "Microinches."},
                                                    {"rktavoCalUnitInch", 8, "Inches."},
                                                    {"rktavoCalUnitFoot", 9, "Feet."},
                                                    {"rktavoCalUnitNauticmile", 10, "Nautical miles."},
                                                    {"rktavoCalUnitGroundmile", 11, "Statute (ground) miles."},
                                                    {"rktavoCalUnitStep", 12, "Steps."},
                                                },
                                                "Units of an image's calibration.");

// FillImage and FillImage2 are kept as separate entries because their parameters differ:
// PixelOrReal is required in the first and optional in the second, where a missing one counts as
// 0.
const automation::MemberContribution kFillMethods(
    kVisionControlName,
    {
        automation::Method(69, "SetImageCalibration", &SetImageCalibration,
                           "DestImage As RkTavoImage, XAxisRatio, YAxisRatio, Unit As RkTavoCalibrationUnits",
                           "Sets the pixel ratios and unit of an image (obsolete)."),
        automation::Method(95, "GetImageCalibration", &GetImageCalibration,
                           "SourceImage As RkTavoImage, XAxisRatio, YAxisRatio, Unit",
                           "Gets the pixel ratios and unit of an image (obsolete)."),
        automation::Method(101, "CoordinateReference", &CoordinateReference,
                           "XPointArray, YPointArray, OriginX, OriginY, AngleDegrees, AngleRadians",
                           "Computes a coordinate reference from two or three points."),
        automation::Method(123, "BorderOperation", &BorderOperation,
                           "DestImage As RkTavoImage, BorderMethod As RkTavoBorderMethods",
                           "Fills the border of an image."),
        automation::Method(171, "FillImage", &FillImage,
                           "DestImage As RkTavoImage, PixelOrReal, [Imaginary], [MaskImage]",
                           "Fills an image with one value (obsolete)."),
        automation::Method(323, "FillImage2", &FillImage2,
                           "DestImage As RkTavoImage, [PixelOrReal], [Imaginary], [RGBU64], [MaskImage]",
                           "Fills an image, or the part of it that a mask selects, with one value."),
    });

}  // namespace
