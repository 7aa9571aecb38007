// Single pixels and the pixels along a line, as VARIANTs of each image type's form.
#include <cstring>

#include "framework/errors/errors.h"
#include "vision/core/binding/vision_library.h"
#include "vision/core/control/method_frame.h"
#include "vision/core/errors/vision_errors.h"
#include "vision/core/images/array_conversion.h"
#include "vision/core/images/image_model.h"
#include "vision/core/shapes/shape_faces.h"

namespace {

// Reads and writes single pixels, lines, rows and columns, converting between the library's pixel
// formats and VARIANTs. Lines, rows and columns share GetLineCommon and SetLineCommon, and the
// readers that return a pixel as a VARIANT share GetPixelCommon. Inside these routines a status of
// 0 means failure, and the methods pass it on to vision.Finish. Readers with a VARIANT output
// clear it before they read, so that no old value survives a failure. The tables at the end
// publish the methods on the control.
short ImageType(const TavoImage* image, bool* ok) {
    int32_t type = 0;
    *ok = tavoGetImageType(image, &type) != 0;
    return static_cast<short>(type);
}

// The library's refusal of an image type that a method does not handle.
int32_t TypeNotHandled() {
    tavoSetError(kLibraryTypeNotHandled, nullptr);
    return 0;
}

TavoIntegerPoint PointArgument(IDispatch* point) {
    auto* face =
        static_cast<COleRkTavoPoint*>(ShapeFromDispatchArg(point, RuntimeClassOf<COleRkTavoPoint>(), "RkTavoPoint"));
    // Pixels are addressed by whole numbers, so the shape's coordinates are rounded here before
    // they reach the library.
    return face->Shape().Rounded();
}

void LineArgument(IDispatch* line, TavoIntegerPoint* start, TavoIntegerPoint* end) {
    auto* face =
        static_cast<COleRkTavoLine*>(ShapeFromDispatchArg(line, RuntimeClassOf<COleRkTavoLine>(), "RkTavoLine"));
    *start = face->Shape().Start()->Rounded();
    *end = face->Shape().End()->Rounded();
}

// Takes over what `value` holds: the assignment copies only the bits, so the caller must not clear
// its own VARIANT afterwards. Clearing `out` first releases an earlier string or array that would
// otherwise leak.
void SetOutput(VARIANT* out, VARIANT value) {
    VariantClear(out);
    *out = value;
}

// Stores into `out` only as its last step. A failure before that leaves `out` as the caller
// prepared it, which is how GetPixelWith obtains its Empty or Null result.
int32_t GetPixelCommon(IDispatch* sourceImage, IDispatch* point, VARIANT* out) {
    RkTavoBufferPtr source(sourceImage);
    const TavoImage* image = source.OpenForReading();
    const TavoIntegerPoint at = PointArgument(point);
    bool ok;
    const short type = ImageType(image, &ok);
    // ImageType gives 0 when the call fails, which must not be taken for a real type, so `ok` is
    // tested before `type` is used.
    if (!ok) return 0;
    TavoPixelValue value{};
    if (!tavoGetPixel(image, at, &value)) return 0;
    VARIANT result;
    VariantInit(&result);
    switch (type) {
        case kImageU8:
            result.vt = VT_UI1;
            result.bVal = static_cast<BYTE>(TruncateToLong(value.grey));
            break;
        case kImageI16:
            result.vt = VT_I2;
            result.iVal = static_cast<short>(TruncateToLong(value.grey));
            break;
        // Widened to 32 bits because VT_I2 is signed: a pixel of 40000 would come back as -25536.
        case kImageU16:
            result.vt = VT_I4;
            result.lVal = TruncateToLong(value.grey);
            break;
        case kImageSGL:
            result.vt = VT_R4;
            result.fltVal = value.grey;
            break;
        case kImageComplex: {
            // A complex pixel becomes an array of two single-precision numbers, the real part
            // first. Detach hands the array to `result`, which owns it from then on.
            CDataBuffer pair;
            pair.Create(VT_R4, 2);
            auto* parts = static_cast<float*>(pair.AccessData());
            parts[0] = value.complex.real;
            parts[1] = value.complex.imaginary;
            pair.UnaccessData();
            result = pair.Detach();
            break;
        }
        case kImageRGB32: {
            uint32_t library;
            // Copies the four bytes into an integer because LibraryColorToOle works on a packed
            // value, and reading the structure through a cast pointer would break the language's
            // aliasing rules. In OLE order red is the lowest byte, so pure red is returned as 255.
            std::memcpy(&library, &value.rgb, sizeof library);
            result.vt = VT_I4;
            result.lVal = static_cast<long>(LibraryColorToOle(library));
            break;
        }
        case kImageHSL32:
            result.vt = VT_I4;
            result.lVal = static_cast<long>(value.hsl);
            break;
        case kImageRGBU64: {
            CDataBuffer channels;
            RGBU64PixelToVariant(value.rgbu64, &channels);
            result = channels.Detach();
            break;
        }
        // `result` is still empty here, so leaving without storing it loses nothing.
        default:
            return TypeNotHandled();
    }
    SetOutput(out, result);
    return 1;
}

long GetPixelWith(CTavoVisionCtrl& vision, IDispatch* sourceImage, IDispatch* point, VARIANT* pixelValue,
                  VARTYPE cleared) {
    if (!pixelValue) RaiseIllegal();
    // Cleared before the image and the point are looked at, so an error raised by either of them
    // also leaves the output without an old value.
    VariantClear(pixelValue);
    // Changing only the type is enough, since neither VT_EMPTY nor VT_NULL uses the data part of a
    // VARIANT.
    pixelValue->vt = cleared;
    return vision.Finish(GetPixelCommon(sourceImage, point, pixelValue));
}

long GetPixel(CTavoVisionCtrl& vision, IDispatch* sourceImage, IDispatch* point, VARIANT* pixelValue) {
    return GetPixelWith(vision, sourceImage, point, pixelValue, VT_EMPTY);
}

long GetPixelNet(CTavoVisionCtrl& vision, IDispatch* sourceImage, IDispatch* point, VARIANT* pixelValue) {
    return GetPixelWith(vision, sourceImage, point, pixelValue, VT_NULL);
}

// The types whose pixels travel in the float `grey`. A float holds whole numbers exactly up to
// 16,777,216, so 8-bit and 16-bit values pass through it unchanged.
bool IsGrey(short type) { return type == kImageU8 || type == kImageI16 || type == kImageSGL || type == kImageU16; }

long SetPixelValue(CTavoVisionCtrl& vision, IDispatch* destImage, long x, long y, float pixelValue) {
    RkTavoDestBufferPtr dest(destImage);
    TavoImage* image = dest.OpenForWriting();
    bool ok;
    const short type = ImageType(image, &ok);
    if (!ok) return vision.Finish(0);
    if (!IsGrey(type)) return vision.Finish(TypeNotHandled());
    // Zeroed first because the whole structure is passed to the library, while only `grey` is
    // filled in.
    TavoPixelValue value{};
    value.grey = pixelValue;
    return vision.Finish(tavoSetPixel(image, tavoMakePoint(x, y), value));
}

long GetPixelValue(CTavoVisionCtrl& vision, IDispatch* sourceImage, long x, long y, float* pixelValue) {
    RkTavoBufferPtr source(sourceImage);
    const TavoImage* image = source.OpenForReading();
    if (!pixelValue) RaiseIllegal();
    bool ok;
    const short type = ImageType(image, &ok);
    if (!ok) return vision.Finish(0);
    if (!IsGrey(type)) return vision.Finish(TypeNotHandled());
    TavoPixelValue value{};
    // The caller's variable is written only after a successful read, so it keeps its earlier value
    // when the type is refused or the read fails.
    if (!tavoGetPixel(image, tavoMakePoint(x, y), &value)) return vision.Finish(0);
    *pixelValue = value.grey;
    return 0;
}

// The older colour methods: 32-bit colour images only, values as 32-bit integers (OLE colour order
// for RGB32, unchanged for HSL32).
bool IsColor32(short type) { return type == kImageRGB32 || type == kImageHSL32; }

// 0 with the library's error set unless `image` is a 32-bit colour image; `type` receives its type.
int32_t Color32Only(const TavoImage* image, short* type) {
    bool ok;
    *type = ImageType(image, &ok);
    if (!ok) return 0;
    // TypeNotHandled also returns 0, so callers need a single test for a refused type and for a
    // type that could not be read. The library's error tells the two apart.
    return IsColor32(*type) ? 1 : TypeNotHandled();
}

long GetColorPixelValue(CTavoVisionCtrl& vision, IDispatch* sourceImage, long x, long y, long* pixelValue) {
    RkTavoBufferPtr source(sourceImage);
    const TavoImage* image = source.OpenForReading();
    if (!pixelValue) RaiseIllegal();
    short type = 0;
    if (!Color32Only(image, &type)) return vision.Finish(0);
    TavoPixelValue value{};
    const int32_t read = tavoGetPixel(image, tavoMakePoint(x, y), &value);
    uint32_t color = 0;
    // Takes the first four bytes of the value for both colour types, so it relies on `rgb` and
    // `hsl` starting at the same place. The output is stored whatever `read` says; the zeroed
    // `value` keeps those bytes defined.
    std::memcpy(&color, &value, sizeof color);
    *pixelValue = static_cast<long>(type == kImageRGB32 ? LibraryColorToOle(color) : color);
    return vision.Finish(read);
}

long SetColorPixelValue(CTavoVisionCtrl& vision, IDispatch* destImage, long x, long y, long pixelValue) {
    RkTavoDestBufferPtr dest(destImage);
    TavoImage* image = dest.OpenForWriting();
    short type = 0;
    if (!Color32Only(image, &type)) return vision.Finish(0);
    // The cast keeps all 32 bits, so a negative long is a valid colour here: -1 becomes
    // 0xFFFFFFFF.
    const auto given = static_cast<uint32_t>(pixelValue);
    const uint32_t color = type == kImageRGB32 ? OleColorToLibrary(given) : given;
    TavoPixelValue value{};
    std::memcpy(&value, &color, sizeof color);
    return vision.Finish(tavoSetPixel(image, tavoMakePoint(x, y), value));
}

// Builds the pixel value for an RGB32 image from a colour in OLE order, the reverse of the RGB32
// case in GetPixelCommon. SetPixel and SetPixel2 both use it.
TavoPixelValue ColorPixel(long color) {
    TavoPixelValue value{};
    const uint32_t library = OleColorToLibrary(static_cast<unsigned long>(color));
    std::memcpy(&value.rgb, &library, sizeof library);
    return value;
}

// One float carries the grey value, the real part or the packed colour, depending on the image
// type. RGBU64 images are refused, because four 16-bit channels have no place in it; SetPixel2
// takes them through a separate argument.
long SetPixel(CTavoVisionCtrl& vision, IDispatch* destImage, IDispatch* point, float pixelValueOrReal,
              Optional imaginary) {
    RkTavoDestBufferPtr dest(destImage);
    TavoImage* image = dest.OpenForWriting();
    const TavoIntegerPoint at = PointArgument(point);
    bool ok;
    const short type = ImageType(image, &ok);
    if (!ok) return vision.Finish(0);
    TavoPixelValue value{};
    if (IsGrey(type)) {
        value.grey = pixelValueOrReal;
    } else if (type == kImageComplex) {
        value.complex = {pixelValueOrReal, imaginary.GetFloat(0.0f)};
    } else if (type == kImageRGB32) {
        // The colour arrives as a float and loses any fraction. The largest 24-bit colour,
        // 16,777,215, is still exact in a float.
        value = ColorPixel(TruncateToLong(pixelValueOrReal));
    } else if (type == kImageHSL32) {
        value.hsl = static_cast<uint32_t>(TruncateToLong(pixelValueOrReal));
    } else {
        return vision.Finish(TypeNotHandled());
    }
    return vision.Finish(tavoSetPixel(image, at, value));
}

// Reads the arguments according to the image type, so an argument that the type does not use is
// ignored. A missing grey, real, imaginary or packed colour value counts as 0, which means that
// leaving all of them out writes a zero pixel.
long SetPixel2(CTavoVisionCtrl& vision, IDispatch* destImage, IDispatch* point, Optional pixelValueOrReal,
               Optional imaginary, Optional rgbu64) {
    RkTavoDestBufferPtr dest(destImage);
    TavoImage* image = dest.OpenForWriting();
    const TavoIntegerPoint at = PointArgument(point);
    bool ok;
    const short type = ImageType(image, &ok);
    if (!ok) return vision.Finish(0);
    TavoPixelValue value{};
    switch (type) {
        case kImageU8:
            value.grey = pixelValueOrReal.GetByte(0);
            break;
        case kImageI16:
            value.grey = pixelValueOrReal.GetShort(0);
            break;
        case kImageU16:
            // Read as a long because the upper half of the range, such as 40000, does not fit a
            // signed short.
            value.grey = static_cast<float>(pixelValueOrReal.GetLong(0));
            break;
        case kImageSGL:
            value.grey = pixelValueOrReal.GetFloat(0);
            break;
        case kImageComplex: {
            const float real = pixelValueOrReal.GetFloat(0);
            value.complex = {real, imaginary.GetFloat(0)};
            break;
        }
        case kImageRGB32:
            value = ColorPixel(pixelValueOrReal.GetLong(0));
            break;
        case kImageHSL32:
            value.hsl = static_cast<uint32_t>(pixelValueOrReal.GetLong(0));
            break;
        case kImageRGBU64:
            // Unlike the other values, the RGBU64 pixel has no default, so leaving it out raises
            // an error instead of writing zeros.
            if (rgbu64.IsMissing()) RaiseIllegal();
            VariantToRGBU64Pixel(rgbu64.Get(), &value.rgbu64);
            break;
        default:
            return vision.Finish(TypeNotHandled());
    }
    return vision.Finish(tavoSetPixel(image, at, value));
}

// ---- Lines ----

struct LibraryBlock {
    void* block;
    // Frees the library's block on every way out of the scope, including an exception. An object
    // must not be copied, since both copies would free the same block.
    ~LibraryBlock() {
        if (block) tavoPrivFreeObject(block);
    }
};

// Lets the library collect the pixels into a block of its own, then turns that block into an array
// whose element type suits the image. `out` receives the array only at the end, except for complex
// images, where it is set to the "parameter not found" error value.
int32_t GetLineCommon(IDispatch* sourceImage, TavoIntegerPoint start, TavoIntegerPoint end, VARIANT* out) {
    RkTavoBufferPtr source(sourceImage);
    const TavoImage* image = source.OpenForReading();
    int32_t count = 0;
    // Held by LibraryBlock from the start, because several returns and calls that may raise
    // follow. A null block means that the read failed.
    LibraryBlock values{tavoGetLine(image, start, end, &count)};
    if (!values.block) return 0;
    bool ok;
    const short type = ImageType(image, &ok);
    int32_t bytesPerPixel = 0;
    if (!ok || !tavoGetBytesPerPixel(image, &bytesPerPixel)) return 0;
    CDataBuffer line;
    if (type == kImageComplex) {
        // Replaces the Empty or Null that GetLineWith stored, so for a complex image both kinds of
        // caller find a VT_ERROR value.
        VariantClear(out);
        out->vt = VT_ERROR;
        out->scode = DISP_E_PARAMNOTFOUND;
        return TypeNotHandled();
    } else if (type == kImageRGBU64) {
        RGBU64LineToVariant(static_cast<const TavoRGBU64Value*>(values.block), &line, count);
    } else if (type == kImageU16) {
        line.Create(VT_I4, count);
        auto* to = static_cast<long*>(line.AccessData());
        const auto* from = static_cast<const uint16_t*>(values.block);
        // Copied one by one because the elements grow from two bytes to four; a memcpy would pack
        // two pixels into each long. As in GetPixelCommon, 40000 stays positive this way.
        for (int32_t i = 0; i < count; ++i) to[i] = from[i];
        line.UnaccessData();
    } else {
        // For the remaining types the array element must be exactly as wide as the pixel, because
        // the memcpy below copies count * bytesPerPixel bytes. A new image type with a different
        // element size needs its own branch above.
        line.Create(ImageTypeToVarType(type), count);
        void* to = line.AccessData();
        std::memcpy(to, values.block, static_cast<size_t>(count) * bytesPerPixel);
        if (type == kImageRGB32) {
            auto* colors = static_cast<uint32_t*>(to);
            // Reorders the colours in the array, after the copy, and leaves the library's block as
            // it was. HSL32 values skip this step and are returned unchanged.
            for (int32_t i = 0; i < count; ++i) colors[i] = static_cast<uint32_t>(LibraryColorToOle(colors[i]));
        }
        line.UnaccessData();
    }
    SetOutput(out, line.Detach());
    return 1;
}

long GetLineWith(CTavoVisionCtrl& vision, IDispatch* sourceImage, TavoIntegerPoint start, TavoIntegerPoint end,
                 VARIANT* array, VARTYPE cleared) {
    // Callers must have checked `array` for null already. Clearing an output that a caller has
    // cleared before is harmless.
    VariantClear(array);
    array->vt = cleared;
    return vision.Finish(GetLineCommon(sourceImage, start, end, array));
}

long GetLine(CTavoVisionCtrl& vision, IDispatch* sourceImage, long x1, long y1, long x2, long y2, VARIANT* array) {
    if (!array) RaiseIllegal();
    return GetLineWith(vision, sourceImage, tavoMakePoint(x1, y1), tavoMakePoint(x2, y2), array, VT_EMPTY);
}

// `cleared` is the type that the output keeps if the read fails: Empty for GetLine2, Null for
// GetLine2Net. The end points are taken from the line first, so an error raised there leaves the
// array untouched.
long GetLine2With(CTavoVisionCtrl& vision, IDispatch* sourceImage, IDispatch* line, VARIANT* array, VARTYPE cleared) {
    TavoIntegerPoint start, end;
    LineArgument(line, &start, &end);
    if (!array) RaiseIllegal();
    return GetLineWith(vision, sourceImage, start, end, array, cleared);
}

long GetLine2(CTavoVisionCtrl& vision, IDispatch* sourceImage, IDispatch* line, VARIANT* array) {
    return GetLine2With(vision, sourceImage, line, array, VT_EMPTY);
}

long GetLine2Net(CTavoVisionCtrl& vision, IDispatch* sourceImage, IDispatch* line, VARIANT* array) {
    return GetLine2With(vision, sourceImage, line, array, VT_NULL);
}

// The common end of all line, row and column writers. It converts the caller's array to the
// image's own element type, puts RGB32 colours into the library's order and writes everything with
// one library call.
long SetLineCommon(CTavoVisionCtrl& vision, IDispatch* destImage, TavoIntegerPoint start, TavoIntegerPoint end,
                   const VARIANT* values) {
    RkTavoDestBufferPtr dest(destImage);
    TavoImage* image = dest.OpenForWriting();
    SAFEARRAY* array;
    VARTYPE elementType;
    GetVariantArray(values, &array, &elementType);
    // Only a one-dimensional array describes a line. Anything else, a single number or a 2 x 3
    // array for example, is reported as a wrong variant type before the image is changed.
    if (!array || array->cDims != 1) return vision.OwnError(kErrorInvalidVariantType);
    const long count = DimensionCount(array, 1);
    bool ok;
    const short type = ImageType(image, &ok);
    if (!ok) return vision.Finish(0);
    if (type == kImageComplex) return vision.Finish(TypeNotHandled());
    if (type == kImageRGBU64) {
        // The vector needs a name because the library reads from its memory during the next call.
        // Its own size is passed as the number of pixels.
        const std::vector<TavoRGBU64Value> line = VariantToRGBU64Line(values);
        return vision.Finish(tavoSetLine(image, line.data(), static_cast<int32_t>(line.size()), start, end));
    }
    CDataBuffer converted;
    // The library stores U16 pixels in two bytes, so the elements must be VT_UI2 here, although
    // GetLineCommon returns them as VT_I4. The conversion lets an array read from a U16 image be
    // written back.
    converted.SetFromVariant(type == kImageU16 ? static_cast<VARTYPE>(VT_UI2) : ImageTypeToVarType(type), values);
    void* data = converted.AccessData();
    if (type == kImageRGB32) {
        auto* colors = static_cast<uint32_t*>(data);
        for (long i = 0; i < count; ++i) colors[i] = OleColorToLibrary(colors[i]);
    }
    // `data` points into `converted`, so access may end only after the library has read the
    // pixels. The result is kept for Finish until then.
    const int32_t written = tavoSetLine(image, data, count, start, end);
    converted.UnaccessData();
    return vision.Finish(written);
}

long SetLine(CTavoVisionCtrl& vision, IDispatch* destImage, long x1, long y1, long x2, long y2, const VARIANT* array) {
    return SetLineCommon(vision, destImage, tavoMakePoint(x1, y1), tavoMakePoint(x2, y2), array);
}

// ---- Rows and columns: the line methods over a whole row or column ----

constexpr short kLastRowColumn = 1;  // rktavoRow 0, rktavoColumn 1

// The ends of row or column `index` of the image: from 0 to its width or height. The index is not
// checked; the line methods and the library decide what one outside the image gives. FALSE when the
// image's size cannot be read.
BOOL RowColumnEnds(IDispatch* image, long index, short rowOrColumn, TavoIntegerPoint* start, TavoIntegerPoint* end) {
    // This buffer closes when the function returns, so the line method that follows opens the
    // image anew.
    RkTavoBufferPtr buffer(image);
    int32_t width = 0, height = 0;
    if (!tavoGetImageSize(buffer.OpenForReading(), &width, &height)) return FALSE;
    *start = rowOrColumn == 0 ? tavoMakePoint(0, index) : tavoMakePoint(index, 0);
    *end = rowOrColumn == 0 ? tavoMakePoint(width, index) : tavoMakePoint(index, height);
    return TRUE;
}

long SetRowColumn(CTavoVisionCtrl& vision, IDispatch* destImage, long index, const VARIANT* array, short rowOrColumn) {
    // Checked first because RowColumnEnds treats every value other than 0 as a column; a 2 would
    // otherwise pass for one.
    CheckEnumeration(rowOrColumn, 0, kLastRowColumn);
    TavoIntegerPoint start, end;
    if (!RowColumnEnds(destImage, index, rowOrColumn, &start, &end)) return vision.Finish(0);
    return SetLineCommon(vision, destImage, start, end, array);
}

long GetRowColumnWith(CTavoVisionCtrl& vision, IDispatch* sourceImage, long index, VARIANT* array, short rowOrColumn,
                      VARTYPE cleared) {
    CheckEnumeration(rowOrColumn, 0, kLastRowColumn);
    RkTavoBufferPtr source(sourceImage);
    // The returned image is not needed here. Opening it at this point means that an error raised
    // for the image comes before the array is checked or cleared.
    source.OpenForReading();
    if (!array) RaiseIllegal();
    // Cleared here as well as in GetLineWith, because a failure to read the image size returns
    // before GetLineWith is reached.
    VariantClear(array);
    array->vt = cleared;
    TavoIntegerPoint start, end;
    if (!RowColumnEnds(sourceImage, index, rowOrColumn, &start, &end)) return vision.Finish(0);
    return GetLineWith(vision, sourceImage, start, end, array, cleared);
}

long GetRowColumn(CTavoVisionCtrl& vision, IDispatch* sourceImage, long index, VARIANT* array, short rowOrColumn) {
    return GetRowColumnWith(vision, sourceImage, index, array, rowOrColumn, VT_EMPTY);
}

long GetRowColumnNet(CTavoVisionCtrl& vision, IDispatch* sourceImage, long index, VARIANT* array, short rowOrColumn) {
    return GetRowColumnWith(vision, sourceImage, index, array, rowOrColumn, VT_NULL);
}

// Adds only the colour check to GetLine. GetLineCommon already returns RGB32 pixels in OLE order
// and HSL32 pixels unchanged, which is the form that this method promises.
long GetColorLine(CTavoVisionCtrl& vision, IDispatch* sourceImage, long x1, long y1, long x2, long y2, VARIANT* array) {
    RkTavoBufferPtr source(sourceImage);
    const TavoImage* image = source.OpenForReading();
    if (!array) RaiseIllegal();
    // Done before the type check, so a refused image type leaves an empty array variable and not
    // old pixels.
    VariantClear(array);
    short type = 0;
    if (!Color32Only(image, &type)) return vision.Finish(0);
    return GetLineWith(vision, sourceImage, tavoMakePoint(x1, y1), tavoMakePoint(x2, y2), array, VT_EMPTY);
}

long SetColorLine(CTavoVisionCtrl& vision, IDispatch* destImage, long x1, long y1, long x2, long y2,
                  const VARIANT* array) {
    {
        // The inner block limits the life of this buffer: it is destroyed before SetLineCommon
        // opens the same image for writing again.
        RkTavoDestBufferPtr dest(destImage);
        short type = 0;
        if (!Color32Only(dest.OpenForWriting(), &type)) return vision.Finish(0);
    }
    return SetLineCommon(vision, destImage, tavoMakePoint(x1, y1), tavoMakePoint(x2, y2), array);
}

long SetLine2(CTavoVisionCtrl& vision, IDispatch* destImage, IDispatch* line, const VARIANT* array) {
    TavoIntegerPoint start, end;
    LineArgument(line, &start, &end);
    return SetLineCommon(vision, destImage, start, end, array);
}

using automation::Method;

// The signatures are plain text next to the function pointers, so a changed parameter list must be
// changed in both places. The hidden entries ending in _NET differ from their visible counterparts
// in passing VT_NULL instead of VT_EMPTY.
const automation::MemberContribution kPixelMethods(
    kVisionControlName,
    {
        Method(32, "SetPixelValue", &SetPixelValue, "DestImage As RkTavoImage, X, Y, PixelValue",
               "Sets the value of a pixel of a grayscale image (obsolete)."),
        Method(33, "GetPixelValue", &GetPixelValue, "SourceImage As RkTavoImage, X, Y, PixelValue",
               "Gets the value of a pixel of a grayscale image (obsolete)."),
        Method(61, "SetLine", &SetLine, "DestImage As RkTavoImage, X1, Y1, X2, Y2, Array",
               "Sets the pixels along a line (obsolete)."),
        Method(62, "GetLine", &GetLine, "SourceImage As RkTavoImage, X1, Y1, X2, Y2, Array",
               "Gets the pixels along a line."),
        Method(133, "SetPixel", &SetPixel,
               "DestImage As RkTavoImage, Point As RkTavoPoint, PixelValueOrReal, [Imaginary]",
               "Sets the value of a pixel (obsolete)."),
        Method(134, "GetPixel", &GetPixel, "SourceImage As RkTavoImage, Point As RkTavoPoint, PixelValue",
               "Gets the value of a pixel."),
        Method(248, "SetLine2", &SetLine2, "DestImage As RkTavoImage, Line As RkTavoLine, Array",
               "Sets the pixels along a line."),
        Method(249, "GetLine2", &GetLine2, "SourceImage As RkTavoImage, Line As RkTavoLine, Array",
               "Gets the pixels along a line."),
        Method(324, "SetPixel2", &SetPixel2,
               "DestImage As RkTavoImage, Point As RkTavoPoint, [PixelValueOrReal], [Imaginary], [RGBU64]",
               "Sets the value of a pixel."),
        Method(63, "SetRowColumn", &SetRowColumn,
               "DestImage As RkTavoImage, Index, Array, RowOrColumn As RkTavoRowColumn",
               "Sets the pixels of a row or a column of an image."),
        Method(64, "GetRowColumn", &GetRowColumn,
               "SourceImage As RkTavoImage, Index, Array, RowOrColumn As RkTavoRowColumn",
               "Gets the pixels of a row or a column of an image."),
        Method(344, "_GetRowColumn_NET", &GetRowColumnNet,
               "SourceImage As RkTavoImage, Index, Array, RowOrColumn As RkTavoRowColumn",
               "Reads a row or a column of pixels into an array; on failure the array is Null.")
            .Hidden(),
        Method(345, "_GetLine2_NET", &GetLine2Net, "SourceImage As RkTavoImage, Line As RkTavoLine, Array",
               "Reads the pixels along a line into an array; on failure the array is Null.")
            .Hidden(),
        Method(346, "_GetPixel_NET", &GetPixelNet, "SourceImage As RkTavoImage, Point As RkTavoPoint, PixelValue",
               "Reads the value of one pixel; on failure the value is Null.")
            .Hidden(),
    });

// The values must agree with the code above: RowColumnEnds compares with 0 for a row, and
// kLastRowColumn is the highest value accepted.
const automation::Enumeration kRowColumn("RkTavoRowColumn",
                                         {{"rktavoRow", 0, "A row of the image."},
                                          {"rktavoColumn", 1, "A column of the image."}},
                                         "Constants for the RowOrColumn parameter of SetRowColumn and GetRowColumn.");

// Adds to the same control as kPixelMethods, so its member numbers must stay distinct from the
// ones in that table; 82, 83, 88 and 89 do not occur there.
const automation::MemberContribution kColorPixelMethods(
    kVisionControlName,
    {
        Method(82, "GetColorPixelValue", &GetColorPixelValue, "SourceImage As RkTavoImage, X, Y, PixelValue",
               "<strong>Obsolete</strong>&#8212;Use    instead. Reads the pixel value from a color image."),
        Method(83, "SetColorPixelValue", &SetColorPixelValue, "DestImage As RkTavoImage, X, Y, PixelValue",
               "<strong>Obsolete</strong>&#8212;Use    instead. Changes the pixel value in a color image."),
        Method(89, "GetColorLine", &GetColorLine, "SourceImage As RkTavoImage, X1, Y1, X2, Y2, Array",
               "<strong>Obsolete</strong>&#8212;Use    instead. Reads a line of pixels from a color image into an "
               "array."),
        Method(88, "SetColorLine", &SetColorLine, "DestImage As RkTavoImage, X1, Y1, X2, Y2, Array",
               "<strong>Obsolete</strong>&#8212;Use    instead. Writes a line of pixels in a color image."),
    });

}  // namespace
