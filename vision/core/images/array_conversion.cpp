/*
 * Converts between the library's pixels and automation arrays, in both directions, for whole
 * images, lines, single 64-bit pixels and colour values. The first dimension of a SAFEARRAY varies
 * fastest in memory, so an array whose first dimension is the columns lies row by row, as the
 * pixel blocks do, and can often be copied in one piece. Types with one number per pixel become
 * plain numeric arrays; 64-bit colour becomes VARIANTs that each hold four longs, and complex
 * images become two float planes. Incoming shapes are checked before pixels go to the library, and
 * outgoing arrays get the size asked for, with zeros outside the image.
 */
#include "vision/core/images/array_conversion.h"

#include <algorithm>
#include <cstring>

#include "framework/automation/variant.h"
#include "framework/errors/errors.h"
#include "rksrc/rkuicore/drawable.h"
#include "vision/core/binding/vision_library.h"
#include "vision/core/errors/vision_errors.h"
#include "vision/core/images/image_face.h"
#include "vision/core/images/image_model.h"

namespace {

constexpr long kRGBU64Channels = 4;
constexpr long kComplexPlanes = 2;
constexpr long kMaxArrayBytes = 0x7FFFFFFF;

// Frees a library block when the scope ends.
struct LibraryBlock {
    // Owned by this struct and freed by its destructor. A copy would free the block twice, so each
    // user builds one in place and does not pass it on.
    void* block;
    ~LibraryBlock() {
        // Null when the library returned nothing, or when ImageToArray reads the image's rows
        // directly and asks for no block.
        if (block) tavoPrivFreeObject(block);
    }
};

// Exchanges the lowest byte with the third and leaves the other two alone: 0x00112233 becomes
// 0x00332211. Applied twice it gives the first value back, so one function serves both directions.
uint32_t SwapRedBlue(uint32_t value) {
    return (value & 0xFF00FF00u) | ((value & 0xFFu) << 16) | ((value >> 16) & 0xFFu);
}

// Expects exactly four channels. Values are clamped before the cast, so 70000 becomes 65535; the
// cast alone would wrap it to 4464.
TavoRGBU64Value PixelFromChannels(const long* channels) {
    TavoRGBU64Value pixel;
    pixel.red = static_cast<uint16_t>(ClampToUInt16(channels[0]));
    pixel.green = static_cast<uint16_t>(ClampToUInt16(channels[1]));
    pixel.blue = static_cast<uint16_t>(ClampToUInt16(channels[2]));
    pixel.alpha = static_cast<uint16_t>(ClampToUInt16(channels[3]));
    return pixel;
}

// The four channels of a one-dimensional VT_I4 array of four, or false.
bool ReadChannels(const VARIANT* value, long* channels) {
    SAFEARRAY* array;
    VARTYPE type;
    GetVariantArray(value, &array, &type);
    // The null test comes first because the others read the array. The type must be exactly VT_I4,
    // since the bytes are copied below without conversion; four shorts or four doubles are
    // refused.
    if (!array || array->cDims != 1 || type != VT_I4 || DimensionCount(array, 1) != kRGBU64Channels) return false;
    void* data = nullptr;
    if (FAILED(SafeArrayAccessData(array, &data))) return false;
    std::memcpy(channels, data, sizeof(long) * kRGBU64Channels);
    SafeArrayUnaccessData(array);
    return true;
}

// The throw keeps the noreturn promise for the compiler, and callers go on to use the array as if
// the check had passed.
[[noreturn]] void RaiseInvalidVariantType() {
    RaiseVisionError(kErrorInvalidVariantType);
    throw COleException(E_UNEXPECTED);  // not reached
}

// Copies a clipped block of columns x rows elements into an array of width x height elements that
// starts at (offsetX, offsetY); the rest stays zero.
void PlaceBlock(BYTE* dest, long width, long height, const BYTE* source, long columns, long rows, long offsetX,
                long offsetY, long elementSize) {
    // When the block covers the whole target, its rows are contiguous in both places and one copy
    // does.
    if (columns == width && rows == height && offsetX == 0 && offsetY == 0) {
        std::memcpy(dest, source, static_cast<size_t>(width) * height * elementSize);  // the usual case
        return;
    }
    // Cleared first, because the rows copied below may cover only part of the target. With width 4
    // and offsetX 1, a block of 3 columns fills columns 1 to 3 and column 0 stays zero.
    std::memset(dest, 0, static_cast<size_t>(width) * height * elementSize);
    columns = std::min(columns, width - offsetX);
    rows = std::min(rows, height - offsetY);
    // A rectangle wholly outside the image ends here, with a target of zeros.
    if (columns <= 0 || rows <= 0) return;
    for (long r = 0; r < rows; ++r)
        std::memcpy(dest + (static_cast<size_t>(r + offsetY) * width + offsetX) * elementSize,
                    source + static_cast<size_t>(r) * columns * elementSize,
                    static_cast<size_t>(columns) * elementSize);
}

}  // namespace

VARTYPE ImageTypeToVarType(int imageType) {
    static constexpr VARTYPE kTypes[] = {
        VT_UI1, VT_I2, VT_R4, kNoSingleElementType, VT_I4, VT_I4, kNoSingleElementType, kNoSingleElementType};
    // Entries 3, 6 and 7 have no single element type, and a number outside 0 to 7 gets the same
    // answer, so callers need one test for both.
    return imageType >= 0 && imageType < 8 ? kTypes[imageType] : kNoSingleElementType;
}

long ClampToUInt16(long value) { return std::clamp(value, 0L, 65535L); }

long DimensionCount(SAFEARRAY* array, unsigned dimension) {
    // These starting bounds describe an empty dimension. Bounds are inclusive, so an array
    // declared 1 To 4 counts 4 - 1 + 1 = 4, the same as one declared 0 To 3.
    LONG lower = 0, upper = -1;
    if (FAILED(SafeArrayGetLBound(array, dimension, &lower)) || FAILED(SafeArrayGetUBound(array, dimension, &upper)))
        return 0;
    // A result of 0 can mean an empty dimension or a failed bounds query; callers can't tell them
    // apart.
    return upper - lower + 1;
}

// Reports a wrong shape by its return value and does not raise, so a caller that holds array data
// can release it first. The array and element type are filled in before the tests.
long CheckArrayShape2D(const VARIANT* value, SAFEARRAY** array, long columns, long rows, VARTYPE* elementType) {
    GetVariantArray(value, array, elementType);
    if (!*array || (*array)->cDims != 2) return kErrorInvalidVariantType;
    if (columns != -1 && rows != -1 && (DimensionCount(*array, 1) != columns || DimensionCount(*array, 2) != rows))
        return kErrorInvalidVariantType;
    return 0;
}

void VariantToRGBU64Pixel(const VARIANT* value, TavoRGBU64Value* pixel) {
    long channels[kRGBU64Channels];
    // The pixel is written only after the check, so a refused value leaves the caller's pixel as
    // it was.
    if (!ReadChannels(value, channels)) RaiseError(kScodeInvalidArgument, kStrValueIsIllegal, -1);
    *pixel = PixelFromChannels(channels);
}

void RGBU64PixelToVariant(const TavoRGBU64Value& pixel, CDataBuffer* out) {
    // VT_I4 because a channel goes up to 65535, which a signed 16-bit element could not hold.
    out->Create(VT_I4, kRGBU64Channels);
    auto* data = static_cast<long*>(out->AccessData());
    data[0] = pixel.red;
    data[1] = pixel.green;
    data[2] = pixel.blue;
    data[3] = pixel.alpha;
    out->UnaccessData();
}

std::vector<TavoRGBU64Value> VariantToRGBU64Line(const VARIANT* value) {
    SAFEARRAY* array;
    VARTYPE type;
    GetVariantArray(value, &array, &type);
    if (!array || array->cDims != 1) RaiseInvalidVariantType();
    // A line of 64-bit pixels is an array of VARIANTs; any other element type is refused.
    if (type != VT_VARIANT) RaiseInvalidVariantType();
    SAFEARRAY* items = array;
    const long count = DimensionCount(items, 1);
    std::vector<TavoRGBU64Value> line(static_cast<size_t>(count));
    VARIANT* data = nullptr;
    bool shaped = SUCCEEDED(SafeArrayAccessData(items, reinterpret_cast<void**>(&data)));
    // Stops at the first element that is not an array of four longs. The loop only notes the
    // failure, so that the array is released before the error is raised.
    for (long i = 0; shaped && i < count; ++i) {
        long channels[kRGBU64Channels];
        shaped = ReadChannels(&data[i], channels);
        if (shaped) line[static_cast<size_t>(i)] = PixelFromChannels(channels);
    }
    if (data) SafeArrayUnaccessData(items);
    if (!shaped) RaiseError(kScodeInvalidArgument, kStrValueIsIllegal, -1);
    return line;
}

void RGBU64LineToVariant(const TavoRGBU64Value* pixels, CDataBuffer* out, long count) {
    out->Create(VT_VARIANT, count);
    auto* items = static_cast<VARIANT*>(out->AccessData());
    for (long i = 0; i < count; ++i) {
        CDataBuffer pixel;
        RGBU64PixelToVariant(pixels[i], &pixel);
        // Assigning a VARIANT copies just its bytes and does not free what the element held, so
        // the element is cleared first.
        VariantClear(&items[i]);
        items[i] = pixel.Detach();
    }
    out->UnaccessData();
}

uint32_t OleColorToLibrary(unsigned long color) {
    // Tested before the resolver, which would treat the value as an ordinary colour and change it.
    if (color == kTransparentColor) return kTavoTransparentColor;
    return SwapRedBlue(static_cast<uint32_t>(CRkColorResolver().Resolve(static_cast<OLE_COLOR>(color))));
}

// The swap alone, with no way back to a system colour: a colour that OleColorToLibrary resolved
// returns as its plain value.
unsigned long LibraryColorToOle(uint32_t color) { return SwapRedBlue(color); }

// ---- The image's array methods ----

void CRkTavoBuffer::ArrayToImage(const VARIANT* value) {
    // Takes one of three routes by image type: two planes for complex, nested arrays for 64-bit
    // colour, and a single numeric array for the rest. The image takes its size from the array.
    TavoImage* image = GetImage();
    const short type = GetImageType();
    BeginModify();
    SAFEARRAY* array;
    VARTYPE elementType;
    if (type == kImageComplex) {
        GetVariantArray(value, &array, &elementType);
        if (!array || array->cDims != 1 || elementType != VT_VARIANT || DimensionCount(array, 1) != kComplexPlanes)
            RaiseInvalidVariantType();
        VARIANT* items = nullptr;
        if (FAILED(SafeArrayAccessData(array, reinterpret_cast<void**>(&items)))) RaiseInvalidVariantType();
        SAFEARRAY* real;
        SAFEARRAY* imaginary;
        VARTYPE ignored;
        // The real plane may have any size, hence -1 and -1; the imaginary plane is then held to
        // the same columns and rows. Element types are ignored because both are converted to
        // VT_R4.
        long failed = CheckArrayShape2D(&items[0], &real, -1, -1, &ignored);
        const long columns = failed ? 0 : DimensionCount(real, 1);
        const long rows = failed ? 0 : DimensionCount(real, 2);
        if (!failed) failed = CheckArrayShape2D(&items[1], &imaginary, columns, rows, &ignored);
        CDataBuffer realValues, imaginaryValues;
        if (!failed) {
            realValues.SetFromVariant(VT_R4, &items[0]);
            imaginaryValues.SetFromVariant(VT_R4, &items[1]);
        }
        SafeArrayUnaccessData(array);
        // Raised only now because the outer array had to be released first; a raise between the
        // two calls would leave it locked.
        if (failed) RaiseInvalidVariantType();
        // The plane calls below are given no size, so the image must have its columns and rows
        // before they run. Plane 0 is the real part, plane 1 the imaginary.
        tavoSetImageSize(image, columns, rows);
        tavoArrayToComplexPlane(image, image, static_cast<const float*>(realValues.AccessData()), 0);
        realValues.UnaccessData();
        tavoArrayToComplexPlane(image, image, static_cast<const float*>(imaginaryValues.AccessData()), 1);
        imaginaryValues.UnaccessData();
    } else if (type == kImageRGBU64) {
        // The element type is read only after the shape check has filled it in, so the order of
        // the two tests matters.
        if (CheckArrayShape2D(value, &array, -1, -1, &elementType) || elementType != VT_VARIANT)
            RaiseInvalidVariantType();
        const long columns = DimensionCount(array, 1), rows = DimensionCount(array, 2);
        std::vector<TavoRGBU64Value> pixels(static_cast<size_t>(columns) * rows);
        VARIANT* items = nullptr;
        if (FAILED(SafeArrayAccessData(array, reinterpret_cast<void**>(&items)))) RaiseInvalidVariantType();
        bool shaped = true;
        // Element i is column i % columns of row i / columns: with 3 columns, element 4 is column
        // 1 of row 1. The pixels are gathered apart, so one bad element stops the call before the
        // library sees any.
        for (size_t i = 0; i < pixels.size() && shaped; ++i) {
            long channels[kRGBU64Channels];
            shaped = ReadChannels(&items[i], channels);
            if (shaped) pixels[i] = PixelFromChannels(channels);
        }
        SafeArrayUnaccessData(array);
        if (!shaped) RaiseInvalidVariantType();
        tavoArrayToImage(image, pixels.data(), columns, rows);
    } else {
        if (CheckArrayShape2D(value, &array, -1, -1, &elementType)) RaiseInvalidVariantType();
        const long columns = DimensionCount(array, 1), rows = DimensionCount(array, 2);
        // U16 takes VT_UI2 here, while ImageToArray returns such images as VT_I4. An array read
        // from a U16 image therefore comes back through the converting branch.
        const VARTYPE target = type == kImageU16 ? static_cast<VARTYPE>(VT_UI2) : ImageTypeToVarType(type);
        if (target == kNoSingleElementType) RaiseInvalidVariantType();
        // RGB32 stays out of the direct route even when its type matches, because red and blue
        // must change places and the client's own array must not be altered.
        if (elementType == target && type != kImageRGB32) {
            // The client's array is already in the library's layout: one copy, straight from it.
            void* data = nullptr;
            if (FAILED(SafeArrayAccessData(array, &data))) RaiseInvalidVariantType();
            tavoArrayToImage(image, data, columns, rows);
            SafeArrayUnaccessData(array);
        } else {
            CDataBuffer converted;
            converted.SetFromVariant(target, value);
            void* data = converted.AccessData();
            if (type == kImageRGB32) {
                auto* colors = static_cast<uint32_t*>(data);
                for (long i = 0; i < converted.GetCount(); ++i) colors[i] = OleColorToLibrary(colors[i]);
            }
            tavoArrayToImage(image, data, columns, rows);
            converted.UnaccessData();
        }
    }
    NotifyViewers(TRUE, FALSE);
    // Comes after the viewers are told, so they are notified even when the library call failed.
    RaiseLastVisionError();
}

void CRkTavoBuffer::ImageToArray(VARIANT* out, long left, long top, long width, long height) {
    // Fills an array of exactly width x height elements. The rectangle may reach past the image on
    // any side; elements without a pixel behind them are zero.
    TavoImage* image = GetImage();
    const short type = GetImageType();
    int32_t bytesPerPixel = 0;
    tavoGetBytesPerPixel(image, &bytesPerPixel);
    RaiseLastVisionError();
    if (width < 0 || height < 0) RaiseVisionError(kErrorInvalidParameter);
    // Each side alone must fit too: an array with no rows still has its columns.
    const long long elements = static_cast<long long>(width) * height;
    // Counts every element as at least a VARIANT, whatever the image type. At 16 bytes each, 16384
    // x 8192 elements make 2147483648 bytes, one over the limit, and are refused.
    const long long elementBytes = std::max<long long>(bytesPerPixel, sizeof(VARIANT));
    if (elements * elementBytes > kMaxArrayBytes || std::max<long long>(width, height) * elementBytes > kMaxArrayBytes)
        RaiseVisionError(kErrorOverflow);
    // The library takes top before left and height before width, the reverse of this method's
    // parameters.
    const TavoRect rect = tavoMakeRect(top, left, height, width);
    // Pixels left of or above the image are not in the library's block: the block starts further in.
    const long offsetX = std::max(0L, -left), offsetY = std::max(0L, -top);
    // Filled in by the library with the size of the block it returns, which can be smaller than
    // the rectangle.
    int32_t columns = 0, rows = 0;
    CDataBuffer result;
    if (type == kImageComplex) {
        CDataBuffer planes;
        planes.Create(VT_VARIANT, kComplexPlanes);
        for (int plane = 0; plane < kComplexPlanes; ++plane) {
            LibraryBlock values{tavoComplexPlaneToArray(image, plane, rect, &columns, &rows)};
            if (!values.block) break;
            CDataBuffer planeValues;
            // Created at the size asked for, not the block's size, so both planes have the same
            // shape even when the rectangle is clipped.
            planeValues.Create(VT_R4, width, height);
            PlaceBlock(static_cast<BYTE*>(planeValues.AccessData()), width, height,
                       static_cast<const BYTE*>(values.block), columns, rows, offsetX, offsetY, sizeof(float));
            planeValues.UnaccessData();
            auto* items = static_cast<VARIANT*>(planes.AccessData());
            VariantClear(&items[plane]);
            items[plane] = planeValues.Detach();
            planes.UnaccessData();
        }
        *out = planes.Detach();
        RaiseLastVisionError();
        return;
    }
    // A rectangle inside an image of one-element pixels goes from the image's rows straight to the
    // array, without the library's block between.
    TavoImageInfo info = {};
    // RGBU64 and U16 stay out because their pixels are converted one by one. The image's info is
    // asked for last and its size is read only if that call succeeded. In an image 640 wide, left
    // 600 with width 40 is inside; width 41 is not.
    const bool inside = type != kImageRGBU64 && type != kImageU16 && width > 0 && height > 0 && left >= 0 && top >= 0 &&
                        tavoGetImageInfo(image, &info) && left + width <= info.width && top + height <= info.height;
    LibraryBlock pixels{inside ? nullptr : tavoImageToArray(image, rect, &columns, &rows)};
    if (inside || pixels.block) {
        const auto* source = static_cast<const BYTE*>(pixels.block);
        if (type == kImageRGBU64) {
            // Placed as pixels first, so a position outside the image becomes four zero channels
            // and not an empty VARIANT.
            std::vector<TavoRGBU64Value> placed(static_cast<size_t>(elements));
            PlaceBlock(reinterpret_cast<BYTE*>(placed.data()), width, height, source, columns, rows, offsetX, offsetY,
                       sizeof(TavoRGBU64Value));
            result.Create(VT_VARIANT, width, height);
            auto* items = static_cast<VARIANT*>(result.AccessData());
            for (size_t i = 0; i < placed.size(); ++i) {
                CDataBuffer pixel;
                RGBU64PixelToVariant(placed[i], &pixel);
                VariantClear(&items[i]);
                items[i] = pixel.Detach();
            }
            result.UnaccessData();
        } else if (type == kImageU16) {
            std::vector<uint16_t> placed(static_cast<size_t>(elements));
            PlaceBlock(reinterpret_cast<BYTE*>(placed.data()), width, height, source, columns, rows, offsetX, offsetY,
                       sizeof(uint16_t));
            // Widened to VT_I4 so that 65535 stays 65535; as a signed 16-bit element it would read
            // -1.
            result.Create(VT_I4, width, height);
            auto* values = static_cast<long*>(result.AccessData());
            for (size_t i = 0; i < placed.size(); ++i) values[i] = placed[i];
            result.UnaccessData();
        } else {
            result.Create(ImageTypeToVarType(type), width, height);
            auto* data = static_cast<BYTE*>(result.AccessData());
            if (inside) {
                const size_t rowBytes = static_cast<size_t>(width) * bytesPerPixel;
                const auto* first = static_cast<const BYTE*>(info.firstPixel);
                // Rows in the image lie pixelsPerLine apart, which need not equal the width. With
                // 704 pixels per line, top 10 and left 5, row 2 starts at pixel 12 * 704 + 5 =
                // 8453.
                for (long r = 0; r < height; ++r)
                    std::memcpy(data + r * rowBytes,
                                first + (static_cast<size_t>(top + r) * info.pixelsPerLine + left) * bytesPerPixel,
                                rowBytes);
            } else {
                PlaceBlock(data, width, height, source, columns, rows, offsetX, offsetY, bytesPerPixel);
            }
            if (type == kImageRGB32) {
                auto* colors = reinterpret_cast<uint32_t*>(data);
                // The swap is made in the new array, so the image keeps its own byte order.
                for (long long i = 0; i < elements; ++i) colors[i] = SwapRedBlue(colors[i]);
            }
            result.UnaccessData();
        }
        *out = result.Detach();
    }
    // When the library returned no block, the caller's VARIANT has not been touched and the
    // library's error is raised here.
    RaiseLastVisionError();
}
