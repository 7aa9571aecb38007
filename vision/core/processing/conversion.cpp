// Changing an image's pixel type and moving pixels between images.
#include "hvvision/types.h"
#include "vision/core/binding/vision_library.h"
#include "vision/core/control/method_frame.h"
#include "vision/core/processing/lookup_table.h"

namespace {

// Changes pixel types and copies pixels between images, including joining and splitting interlaced
// frames. The methods open the images, prepare what the library call needs and pass its result to
// vision.Finish; a failed query on the source ends the call early through Finish(0). Optional
// images reach the library as null pointers when left out. In Cast the lookup table stays open
// across the library call and is released before Finish.
constexpr short kLastImageType = kTavoImageU16;

long Cast(CTavoVisionCtrl& vision, IDispatch* sourceImage, IDispatch* destImage, short type, Optional lookupTable,
          Optional shift) {
    RkTavoBufferPtr source(sourceImage);
    RkTavoDestBufferPtr dest(destImage);
    const TavoImage* from = source.OpenForReading();
    TavoImage* to = dest.OpenForWriting();
    CheckEnumeration(type, 0, kLastImageType);
    CDataBuffer table;
    const float* entries = nullptr;
    // The source's type is asked for only when there is a table, because ReadLookupTable needs it
    // to read one. ColorUserLookup names the 8-bit type there instead.
    if (!lookupTable.IsMissing()) {
        int32_t sourceType = 0;
        if (!tavoGetImageType(from, &sourceType)) return vision.Finish(0);
        ReadLookupTable(&table, VT_R4, lookupTable.Get(), sourceType);
        entries = static_cast<const float*>(table.AccessData());
    }
    const int32_t done = tavoCast(to, from, type, entries, shift.GetLong(0));
    // entries is null when no table was given, and then there is nothing to release.
    if (entries) table.UnaccessData();
    return vision.Finish(done);
}

// The shift is a required argument here, whereas in Cast it is optional and defaults to 0.
long Shift16To8(CTavoVisionCtrl& vision, IDispatch* sourceImage, IDispatch* destImage, short shiftValue) {
    RkTavoBufferPtr source(sourceImage);
    RkTavoDestBufferPtr dest(destImage);
    const TavoImage* from = source.OpenForReading();
    TavoImage* to = dest.OpenForWriting();
    return vision.Finish(tavoPrivShift16To8(to, from, shiftValue));
}

long Inverse(CTavoVisionCtrl& vision, IDispatch* sourceImage, IDispatch* destImage, Optional maskImage) {
    RkTavoBufferPtr source(sourceImage);
    RkTavoDestBufferPtr dest(destImage);
    RkTavoBufferPtr mask(OptionalImage(maskImage));
    const TavoImage* from = source.OpenForReading();
    TavoImage* to = dest.OpenForWriting();
    // The decision rests on the argument, not on the wrapper, which exists even without a mask.
    const TavoImage* within = maskImage.IsMissing() ? nullptr : mask.OpenForReading();
    return vision.Finish(tavoInverse(to, from, within));
}

long Copy(CTavoVisionCtrl& vision, IDispatch* sourceImage, IDispatch* destImage) {
    // tavoDuplicate is read when Copy runs, not when the member table is built, so a function
    // bound late is still picked up.
    return TwoImageOperation(vision, sourceImage, destImage, tavoDuplicate);
}

long ImageToImage(CTavoVisionCtrl& vision, IDispatch* sourceImage, IDispatch* destImage, long left, long top) {
    RkTavoBufferPtr source(sourceImage);
    RkTavoDestBufferPtr dest(destImage);
    const TavoImage* from = source.OpenForReading();
    TavoImage* to = dest.OpenForWriting();
    int32_t width = 0, height = 0;
    if (!tavoGetImageSize(from, &width, &height)) return vision.Finish(0);
    // The rectangle takes height before width: a source 64 wide and 48 high gives {0, 0, 48, 64}.
    // The point for the destination is given the other way round, horizontal position first.
    const TavoRect whole = {0, 0, height, width};
    return vision.Finish(tavoCopyRect(to, from, whole, tavoMakePoint(left, top)));
}

long InterlaceCombine(CTavoVisionCtrl& vision, IDispatch* sourceOdd, IDispatch* sourceEven, IDispatch* destFrame) {
    RkTavoBufferPtr odd(sourceOdd);
    RkTavoBufferPtr even(sourceEven);
    RkTavoDestBufferPtr frame(destFrame);
    const TavoImage* oddField = odd.OpenForReading();
    const TavoImage* evenField = even.OpenForReading();
    // The frame is opened last, so a field that cannot be opened leaves it unopened.
    return vision.Finish(tavoInterlaceCombine(frame.OpenForWriting(), oddField, evenField));
}

long InterlaceSeparate(CTavoVisionCtrl& vision, IDispatch* sourceFrame, Optional destOdd, Optional destEven) {
    RkTavoBufferPtr frame(sourceFrame);
    RkTavoDestBufferPtr odd(OptionalImage(destOdd));
    RkTavoDestBufferPtr even(OptionalImage(destEven));
    const TavoImage* from = frame.OpenForReading();
    // Either field may be left out and then reaches the library as null. With just DestEven given,
    // oddField is null and evenField is the opened image.
    TavoImage* oddField = destOdd.IsMissing() ? nullptr : odd.OpenForWriting();
    TavoImage* evenField = destEven.IsMissing() ? nullptr : even.OpenForWriting();
    return vision.Finish(tavoInterlaceSeparate(from, oddField, evenField));
}

constexpr const char* kTwoImages = "SourceImage As RkTavoImage, DestImage As RkTavoImage";

// The brackets have to agree with the Optional parameters: both destinations of InterlaceSeparate
// may be left out, while InterlaceCombine needs both of its sources.
const automation::MemberContribution kConversionMethods(
    kVisionControlName,
    {
        automation::Method(135, "Cast", &Cast,
                           "SourceImage As RkTavoImage, DestImage As RkTavoImage, Type As RkTavoImageTypes, "
                           "[LookupTable], [Shift]",
                           "Changes the type of an image. "),
        automation::Method(99, "Shift16To8", &Shift16To8,
                           "SourceImage As RkTavoImage, DestImage As RkTavoImage, ShiftValue",
                           "Converts a 16-bit image to an 8-bit image."),
        automation::Method(144, "Inverse", &Inverse,
                           "SourceImage As RkTavoImage, DestImage As RkTavoImage, [MaskImage]",
                           "Inverts the pixel intensities of an image."),
        automation::Method(94, "Copy", &Copy, kTwoImages,
                           "Copies the attributes and the pixels of one image into another image of the same type."),
        automation::Method(65, "ImageToImage", &ImageToImage,
                           "SourceImage As RkTavoImage, DestImage As RkTavoImage, Left, Top",
                           "Copies a small image into a larger image, which is useful for making thumbnail sketches "
                           "from multiple miniature images."),
        automation::Method(154, "InterlaceCombine", &InterlaceCombine,
                           "SourceOdd As RkTavoImage, SourceEven As RkTavoImage, DestFrame As RkTavoImage",
                           "Combines two field images to create a single frame image."),
        automation::Method(155, "InterlaceSeparate", &InterlaceSeparate,
                           "SourceFrame As RkTavoImage, [DestOdd], [DestEven]",
                           "Separates a frame image into two field images."),
    });

}  // namespace
