// Bayer colour decoding through the vision services library, which the module imports when it loads.
#include "framework/errors/errors.h"
#include "framework/persistence/data_buffer.h"
#include "hvvision/types.h"
#include "hvvissvc/hvvissvc.h"
#include "vision/core/binding/vision_library.h"
#include "vision/core/control/method_frame.h"

namespace {

// A U8 source with tables for more than 8 bits, or an I16 source with tables for 8 bits or less.
constexpr int32_t kErrorBitDepthDoesNotFitSource = static_cast<int32_t>(0xBFF60080);

// The boundary is inclusive: 8 bits still use the narrow table, 9 bits the wide one.
constexpr int32_t kLastNarrowBitDepth = 8;
// One entry for each value of an 8-bit pixel, 2 to the power 8.
constexpr long kNarrowTableLength = 256;
// One entry for each value of a 16-bit pixel, 2 to the power 16.
constexpr long kWideTableLength = 65536;

// Only two lengths exist, whatever the exact depth: 12 bits give 65536 entries, not 4096. Both
// methods use this function, so tables made by one fit the check of the other.
long TableLength(long bitDepth) { return bitDepth > kLastNarrowBitDepth ? kWideTableLength : kNarrowTableLength; }

// The services library reports its failures as a code and keeps no last error of its own: the code
// becomes the vision library's last error, so that the error exit reports it.
long FinishServices(CTavoVisionCtrl& vision, int32_t status) {
    // The two libraries have opposite conventions: 0 is success here but failure for Finish, so
    // success must return before Finish is reached.
    if (status == 0) return 0;
    tavoSetError(status, nullptr);
    return vision.Finish(0);
}

// The gains travel in single precision, whatever their declared type, and widen again for the library.
double SinglePrecision(double gain) { return static_cast<float>(gain); }

// The tables are built in local buffers and handed to the caller only after the library succeeds.
long CalculateBayerColorLUT(CTavoVisionCtrl& vision, double redGain, double greenGain, double blueGain, long bitDepth,
                            VARIANT* redLUT, VARIANT* greenLUT, VARIANT* blueLUT) {
    if (!redLUT || !greenLUT || !blueLUT) RaiseIllegal();
    VARIANT* outputs[3] = {redLUT, greenLUT, blueLUT};
    // Emptied before any work, so a failure further down leaves no stale tables with the caller.
    for (VARIANT* output : outputs) ResetVariantType(output, VT_EMPTY);
    const long length = TableLength(bitDepth);
    CDataBuffer tables[3] = {{VT_I4, length}, {VT_I4, length}, {VT_I4, length}};
    int32_t* entries[3];
    for (int k = 0; k < 3; ++k) {
        // The pointers are valid only until UnaccessData, and a null one is treated as lack of
        // memory.
        entries[k] = static_cast<int32_t*>(tables[k].AccessData());
        if (!entries[k]) ThrowOleException(E_OUTOFMEMORY);
    }
    // One call fills all three tables. The gains are rounded first: 0.1 arrives as about
    // 0.10000000149.
    const int32_t status =
        Gen_CalculateBayerColorLUT(SinglePrecision(redGain), SinglePrecision(greenGain), SinglePrecision(blueGain),
                                   entries[0], entries[1], entries[2], bitDepth);
    // Access ends before the status is examined, so the failing path releases the buffers too and
    // Detach never acts on one still in use.
    for (CDataBuffer& table : tables) table.UnaccessData();
    if (status != 0) return FinishServices(vision, status);
    // Detach passes ownership to the caller's variant. Clearing first also covers the same variant
    // given twice: the earlier table is freed before the later one replaces it.
    for (int k = 0; k < 3; ++k) {
        VariantClear(outputs[k]);
        *outputs[k] = tables[k].Detach();
    }
    return 0;
}

// All checks on tables and pixel types come before the destination is resized, so a call they
// refuse leaves its size alone.
long BayerColorDecode(CTavoVisionCtrl& vision, IDispatch* sourceImage, IDispatch* destImage, long bayerPattern,
                      long bitDepth, const VARIANT* redLUT, const VARIANT* greenLUT, const VARIANT* blueLUT) {
    RkTavoBufferPtr source(sourceImage);
    RkTavoDestBufferPtr dest(destImage);
    const TavoImage* from = source.OpenForReading();
    TavoImage* to = dest.OpenForWriting();
    CDataBuffer tables[3];
    const VARIANT* values[3] = {redLUT, greenLUT, blueLUT};
    for (int k = 0; k < 3; ++k) tables[k].SetFromVariant(VT_I4, values[k]);
    const long length = TableLength(bitDepth);
    // A table made for 8 bits has 256 entries and is refused when bitDepth is 12, which needs
    // 65536.
    for (const CDataBuffer& table : tables)
        if (table.GetCount() != length) return FinishServices(vision, kTavoErrorLookupTableLength);
    TavoImageInfo sourceInfo = {};
    TavoImageInfo destInfo = {};
    if (!tavoGetImageInfo(from, &sourceInfo) || !tavoGetImageInfo(to, &destInfo)) return vision.Finish(0);
    // The destination must already be RGB32; it is resized later but never converted.
    if (destInfo.imageType != kTavoImageRGB32) return FinishServices(vision, kTavoErrorIncompatibleImageTypes);
    if (sourceInfo.imageType != kTavoImageU8 && sourceInfo.imageType != kTavoImageI16)
        return FinishServices(vision, kTavoErrorIncompatibleImageTypes);
    // Only U8 and I16 are left at this point, so anything not U8 is I16. A U8 source with bitDepth
    // 10 compares 256 with 65536 and is refused.
    const long sourceLength = sourceInfo.imageType == kTavoImageU8 ? kNarrowTableLength : kWideTableLength;
    if (sourceLength != length) return FinishServices(vision, kErrorBitDepthDoesNotFitSource);
    // Resizing can move the pixels, so destInfo is read again for a current address and line
    // length. sourceInfo stays valid: the type checks have ruled out source and destination being
    // the same image.
    if (!tavoSetImageSize(to, 0, 0) || !tavoSetImageSize(to, sourceInfo.width, sourceInfo.height) ||
        !tavoGetImageInfo(to, &destInfo))
        return vision.Finish(0);
    const void* entries[3];
    for (int k = 0; k < 3; ++k) entries[k] = tables[k].AccessData();
    // Destination comes before source and height before width. Both line lengths are passed
    // because a line in memory may be longer than the image is wide.
    const int32_t status = Gen_BayerColorDecode(
        destInfo.firstPixel, sourceInfo.firstPixel, sourceInfo.height, sourceInfo.width, destInfo.pixelsPerLine,
        sourceInfo.pixelsPerLine, static_cast<const int32_t*>(entries[0]), static_cast<const int32_t*>(entries[1]),
        static_cast<const int32_t*>(entries[2]), bayerPattern, bitDepth, 0);
    for (CDataBuffer& table : tables) table.UnaccessData();
    return FinishServices(vision, status);
}

// The LUTs filled by the first method are the inputs of the second, in the same red, green, blue
// order and for the same BitDepth.
const automation::MemberContribution kBayerMethods(
    kVisionControlName,
    {
        automation::Method(401, "CalculateBayerColorLUT", &CalculateBayerColorLUT,
                           "redGain, greenGain, blueGain, BitDepth, redLUT, greenLUT, blueLUT",
                           "Calculates the LUTs to be used by BayerColorDecode"),
        automation::Method(402, "BayerColorDecode", &BayerColorDecode,
                           "SourceImage As RkTavoImage, DestImage As RkTavoImage, bayerPattern, BitDepth, redLUT, "
                           "greenLUT, blueLUT",
                           "Decodes a Bayer encoded image into a color image."),
    });

}  // namespace
