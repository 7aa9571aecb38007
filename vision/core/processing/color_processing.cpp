// Processing a colour image plane by plane: equalizing, thresholding and remapping through tables.
#include "hvvision/types.h"
#include "vision/core/binding/vision_library.h"
#include "vision/core/control/method_frame.h"
#include "vision/core/processing/enumeration_limits.h"
#include "vision/core/processing/lookup_table.h"

namespace {

// Runs a colour image through library operations on its planes: equalizing, thresholding and table
// lookup. The images are opened first, then the optional arguments are turned into the numbers,
// ranges or tables the library expects, with defaults for those left out. The library's result
// goes through vision.Finish to the caller. Lookup tables are held open across the library call
// and released before Finish.
long ColorEqualize(CTavoVisionCtrl& vision, IDispatch* sourceImage, IDispatch* destImage, Optional allPlanes) {
    RkTavoBufferPtr source(sourceImage);
    RkTavoDestBufferPtr dest(destImage);
    const TavoImage* from = source.OpenForReading();
    TavoImage* to = dest.OpenForWriting();
    return vision.Finish(tavoColorEqualize(to, from, allPlanes.GetLong(0)));
}

long ColorThreshold(CTavoVisionCtrl& vision, IDispatch* sourceImage, IDispatch* destImage, short colorFormat,
                    Optional newValue, Optional plane1Min, Optional plane1Max, Optional plane2Min, Optional plane2Max,
                    Optional plane3Min, Optional plane3Max) {
    CheckEnumeration(colorFormat, 0, kLastColorFormat);
    RkTavoBufferPtr source(sourceImage);
    RkTavoDestBufferPtr dest(destImage);
    const TavoImage* from = source.OpenForReading();
    TavoImage* to = dest.OpenForWriting();
    // A limit left out takes the end of the byte range, so an unspecified plane gets 0 to 255.
    // With only Plane1Min = 100 the ranges are 100 to 255, 0 to 255 and 0 to 255.
    TavoColorRange ranges[3] = {};
    ranges[0].minimum = plane1Min.GetLong(0);
    ranges[0].maximum = plane1Max.GetLong(255);
    ranges[1].minimum = plane2Min.GetLong(0);
    ranges[1].maximum = plane2Max.GetLong(255);
    ranges[2].minimum = plane3Min.GetLong(0);
    ranges[2].maximum = plane3Max.GetLong(255);
    const long value = newValue.GetLong(1);
    return vision.Finish(tavoColorThreshold(to, from, value, colorFormat, &ranges[0], &ranges[1], &ranges[2]));
}

long ColorUserLookup(CTavoVisionCtrl& vision, IDispatch* sourceImage, IDispatch* destImage, short colorFormat,
                     Optional plane1, Optional plane2, Optional plane3, Optional maskImage) {
    CheckEnumeration(colorFormat, 0, kLastColorFormat);
    RkTavoBufferPtr source(sourceImage);
    RkTavoDestBufferPtr dest(destImage);
    // The mask wrapper is built even without a mask; whether it is opened depends on maskImage
    // alone, and a null within tells the library that there is none.
    RkTavoBufferPtr mask(OptionalImage(maskImage));
    const TavoImage* from = source.OpenForReading();
    TavoImage* to = dest.OpenForWriting();
    const TavoImage* within = maskImage.IsMissing() ? nullptr : mask.OpenForReading();
    // A plane left out keeps its values; a short table is completed with the identity.
    CDataBuffer buffers[3];
    const int16_t* tables[3] = {};
    const Optional planes[] = {plane1, plane2, plane3};
    for (int i = 0; i < 3; ++i) {
        if (planes[i].IsMissing()) continue;
        // The table is read for 8-bit pixels whatever the source's type, with 16-bit entries
        // because the library call takes int16_t tables.
        ReadLookupTable(&buffers[i], VT_I2, planes[i].Get(), kTavoImageU8);
        // The pointer reaches into the buffer's data, so access has to last until tavoColorLookup
        // has returned.
        tables[i] = static_cast<const int16_t*>(buffers[i].AccessData());
    }
    const int32_t done = tavoColorLookup(to, from, colorFormat, within, tables[0], tables[1], tables[2]);
    // A non-null table marks a buffer that was opened, so planes left out are skipped. done is
    // kept so that the release comes before Finish reports the result.
    for (int i = 0; i < 3; ++i)
        if (tables[i]) buffers[i].UnaccessData();
    return vision.Finish(done);
}

const automation::MemberContribution kColorProcessingMethods(
    kVisionControlName,
    {
        automation::Method(80, "ColorEqualize", &ColorEqualize,
                           "SourceImage As RkTavoImage, DestImage As RkTavoImage, [AllPlanes]",
                           "Creates a histogram equalization of a color image. "),
        automation::Method(81, "ColorThreshold", &ColorThreshold,
                           "SourceImage As RkTavoImage, DestImage As RkTavoImage, ColorFormat As RkTavoColorFormats, "
                           "[NewValue], [Plane1Min], [Plane1Max], [Plane2Min], [Plane2Max], [Plane3Min], [Plane3Max]",
                           "Thresholds a color image. "),
        automation::Method(100, "ColorUserLookup", &ColorUserLookup,
                           "SourceImage As RkTavoImage, DestImage As RkTavoImage, ColorFormat As RkTavoColorFormats, "
                           "[Plane1], [Plane2], [Plane3], [MaskImage]",
                           "Applies a lookup table (LUT) to each color plane."),
    });

}  // namespace
