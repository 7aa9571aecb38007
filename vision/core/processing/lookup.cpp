// Remapping pixel values through a lookup table: the client's own or one the library builds.
#include "hvvision/types.h"
#include "vision/core/binding/vision_library.h"
#include "vision/core/control/method_frame.h"
#include "vision/core/processing/lookup_table.h"
#include "framework/errors/errors.h"

// Runs an image through a table that replaces pixel values, or through a mathematical operator
// that the library applies. UserLookup and ConvertByLookup open the images, ask the library for
// the source's type, let ReadLookupTable convert and pad the client's values for that type, and
// pass the raw entries on. MathLookup needs no client table and passes an operator with its limits
// instead. The three end in vision.Finish, which receives the library's result, and the table at
// the end publishes them to automation clients.
void ReadLookupTable(CDataBuffer* table, VARTYPE element, const VARIANT* values, int32_t sourceType) {
    const long length = sourceType == kTavoImageU8 ? 256 : 65536;
    table->SetFromVariant(element, values);
    const long count = table->GetCount();
    // The library later gets a bare pointer without a count, so a table must hold at least
    // `length` entries. With 100 values for a U8 image, entries 100 to 255 are added below; an
    // empty table becomes a full identity.
    if (count >= length) return;
    const HRESULT hr = table->SetCount(length);
    ThrowOleExceptionIfFailed(hr);
    // The pointer is taken after the resize, so that it covers the entries about to be written.
    void* data = table->AccessData();
    if (!data) ThrowOleException(E_OUTOFMEMORY);
    // Entry i is the one a pixel whose 16 bits read i looks up: on a signed image that pixel's value is
    // i - 65,536 from 32,768 on, and the identity gives that value back.
    const bool signedPixels = sourceType == kTavoImageI16;
    for (long i = count; i < length; ++i) {
        // For i = 40,000 a signed image gives 40,000 - 65,536 = -25,536 and other types give
        // 40,000. As VT_I2 both end up as the same 16 bits; the distinction shows in a VT_R4
        // table, which would hold -25536.0 or 40000.0.
        const long value = signedPixels ? static_cast<int16_t>(i) : i;
        if (element == VT_I2)
            static_cast<int16_t*>(data)[i] = static_cast<int16_t>(value);
        else
            static_cast<float*>(data)[i] = static_cast<float>(value);
    }
    table->UnaccessData();
}

IDispatch* OptionalImage(Optional image) { return image.IsMissing() ? nullptr : GetVariantDispatch(image.Get()); }

namespace {

// The mask of an optional argument, opened for reading (null when left out).
const TavoImage* OpenMask(RkTavoBufferPtr& mask, Optional maskImage) {
    // This tests the argument, not the object in it: an argument that was passed but holds no
    // object still goes to OpenForReading instead of counting as "no mask".
    return maskImage.IsMissing() ? nullptr : mask.OpenForReading();
}

long UserLookup(CTavoVisionCtrl& vision, IDispatch* sourceImage, IDispatch* destImage, const VARIANT* lookupTable,
                Optional maskImage) {
    RkTavoBufferPtr source(sourceImage);
    RkTavoDestBufferPtr dest(destImage);
    RkTavoBufferPtr mask(OptionalImage(maskImage));
    const TavoImage* from = source.OpenForReading();
    TavoImage* to = dest.OpenForWriting();
    const TavoImage* within = OpenMask(mask, maskImage);
    int32_t type = 0;
    // The type decides how long the table must be, so it is read first. If that fails, the method
    // ends with a result of 0 and the table is never built.
    if (!tavoGetImageType(from, &type)) return vision.Finish(0);
    CDataBuffer table;
    // VT_I2 here and the int16_t cast below describe the same entries and must change together.
    ReadLookupTable(&table, VT_I2, lookupTable, type);
    const auto* entries = static_cast<const int16_t*>(table.AccessData());
    const int32_t done = tavoLookup(to, from, entries, within);
    // The result is held in `done` so that access to the table ends before Finish deals with it.
    table.UnaccessData();
    return vision.Finish(done);
}

// Equals the highest value in kMathLookupOperators below; a new operator needs both changed.
constexpr short kLastMathLookupOperator = 6;

long MathLookup(CTavoVisionCtrl& vision, IDispatch* sourceImage, IDispatch* destImage, short op, Optional xValue,
                Optional minValue, Optional maxValue, Optional maskImage) {
    RkTavoBufferPtr source(sourceImage);
    RkTavoDestBufferPtr dest(destImage);
    RkTavoBufferPtr mask(OptionalImage(maskImage));
    const TavoImage* from = source.OpenForReading();
    TavoImage* to = dest.OpenForWriting();
    const TavoImage* within = OpenMask(mask, maskImage);
    CheckEnumeration(op, 0, kLastMathLookupOperator);
    // X is passed whatever the operator is, though its description ties it to the two power
    // operators, 5 and 6.
    const float x = xValue.GetFloat(1.5f);
    const float maximum = maxValue.GetFloat(0.0f);
    const float minimum = minValue.GetFloat(0.0f);
    return vision.Finish(tavoMathTransform(to, from, op, minimum, maximum, x, within));
}

long ConvertByLookup(CTavoVisionCtrl& vision, IDispatch* sourceImage, IDispatch* destImage,
                     const VARIANT* lookupTable) {
    RkTavoBufferPtr source(sourceImage);
    RkTavoDestBufferPtr dest(destImage);
    const TavoImage* from = source.OpenForReading();
    TavoImage* to = dest.OpenForWriting();
    TavoImageInfo info = {};
    if (!tavoGetImageInfo(from, &info)) return vision.Finish(0);
    CDataBuffer table;
    // Float entries can tell signed from unsigned values, so the image type matters beyond the
    // length: in padding for an I16 image, entry 65,535 is -1.0, not 65535.0.
    ReadLookupTable(&table, VT_R4, lookupTable, info.imageType);
    const auto* entries = static_cast<const float*>(table.AccessData());
    const int32_t done = tavoPrivConvertByLookup(to, from, entries);
    table.UnaccessData();
    return vision.Finish(done);
}

// MathLookup hands these numbers to the library unchanged, so they cannot be renumbered freely.
const automation::Enumeration kMathLookupOperators(
    "RkTavoMathLookupOperators",
    {
        {"rktavoMathLookupLin", 0, "Linear remapping."},
        {"rktavoMathLookupLog", 1,
         "Logarithmic. A logarithmic remapping gives extended contrast for small pixel values and less contrast "
         "for large pixel values."},
        {"rktavoMathLookupExp", 2,
         "Exponential.  An exponential remapping gives extended contrast for large pixel values and less "
         "contrast for small pixel values."},
        {"rktavoMathLookupSqr", 3,
         "Square remapping. Similar to exponential remapping but with a more gradual effect."},
        {"rktavoMathLookupSqrt", 4,
         "Square root remapping. Similar to logarithmic remapping but with a more gradual effect."},
        {"rktavoMathLookupPowX", 5,
         "Pixel value to the power of X. Gives variable effects depending on the value of X. The default value of X "
         "is 1.5."},
        {"rktavoMathLookupPow1X", 6,
         "Pixel value to the power of 1/X. Gives variable effects depending on the value of X. The default value of "
         "X is 1.5."},
    },
    "Constants for the Operator parameter of the MathLookup method.");

// Each parameter string lists the arguments of its function after `vision`, in the same order,
// with the Optional ones in brackets. Change the two together.
const automation::MemberContribution kLookupMethods(
    kVisionControlName,
    {
        automation::Method(51, "UserLookup", &UserLookup,
                           "SourceImage As RkTavoImage, DestImage As RkTavoImage, LookupTable, [MaskImage]",
                           "Performs a user-defined lookup table transformation by remapping the pixel values in an "
                           "image."),
        automation::Method(52, "MathLookup", &MathLookup,
                           "SourceImage As RkTavoImage, DestImage As RkTavoImage, Operator As "
                           "RkTavoMathLookupOperators, [XValue], [MinValue], [MaxValue], [MaskImage]",
                           "Converts the pixel values of an image by replacing them with values from a defined "
                           "lookup table."),
        automation::Method(59, "ConvertByLookup", &ConvertByLookup,
                           "SourceImage As RkTavoImage, DestImage As RkTavoImage, LookupTable",
                           "<strong>Obsolete</strong>&#8212;Use    instead. Converts an image by using a lookup "
                           "table that is encoded in floating point values."),
    });

}  // namespace
