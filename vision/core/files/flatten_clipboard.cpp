// An image as one byte array and back, and images through the clipboard.
#include <cstring>

#include "framework/errors/errors.h"
#include "framework/persistence/data_buffer.h"
#include "platform/automation/fpu_guard.h"
#include "vision/core/binding/vision_library.h"
#include "vision/core/control/create_method.h"
#include "vision/core/control/method_frame.h"
#include "vision/core/errors/vision_errors.h"
#include "vision/core/images/array_conversion.h"
#include "vision/core/palette/palette.h"

using automation::Method;
using automation::Property;

// What FlattenImage flattens and how it compresses the pixels.
class CRkTavoFlattenOptions : public CRkObject {
    RK_DECLARE_CLASS(CRkTavoFlattenOptions)
  public:
    long type = 1;
    long compression = 0;
    long compressionQuality = 750;
};

class COleRkTavoFlattenOptions : public COleDisp {
    RK_DECLARE_CLASS(COleRkTavoFlattenOptions)
  public:
    RK_FACE_CONSTRUCTOR(COleRkTavoFlattenOptions, CRkTavoFlattenOptions)
    long GetType() { return Options().type; }
    void SetType(long value) {
        CFpuGuard guard;
        CRkTavoFlattenOptions& options = Options();
        if (value < 0 || value > 1) RaiseError(kScodeWrongObject, kStrValueNotInEnumeration);
        options.type = value;
    }
    long GetCompression() { return Options().compression; }
    void SetCompression(long value) {
        CFpuGuard guard;
        CRkTavoFlattenOptions& options = Options();
        if (value < 0 || value > 2) RaiseError(kScodeWrongObject, kStrValueNotInEnumeration);
        options.compression = value;
    }
    long GetCompressionQuality() { return Options().compressionQuality; }
    void SetCompressionQuality(long value) {
        CFpuGuard guard;
        Options().compressionQuality = value;
    }
    CRkTavoFlattenOptions& Options() { return ModelOf<CRkTavoFlattenOptions>(*this); }
};

RK_IMPLEMENT_MODEL(CRkTavoFlattenOptions, CRkObject, "CRkTavoFlattenOptions")
RK_IMPLEMENT_MODEL(COleRkTavoFlattenOptions, COleDisp, "COleRkTavoFlattenOptions")

namespace {

long FlattenImage(CTavoVisionCtrl& vision, IDispatch* sourceImage, IDispatch* options, VARIANT* data) {
    RkTavoBufferPtr source(sourceImage);
    const TavoImage* image = source.OpenForReading();
    COleDisp* face =
        ObjectFromDispatchArg(options, RuntimeClassOf<COleRkTavoFlattenOptions>(), "RkTavoFlattenOptions", TRUE);
    const CRkTavoFlattenOptions& settings = ModelOf<CRkTavoFlattenOptions>(*face);
    if (!data) RaiseIllegal();
    int32_t size = 0;
    void* block = tavoFlatten(image, settings.type, settings.compression, settings.compressionQuality, &size);
    VariantClear(data);
    data->vt = VT_NULL;
    if (!block) return vision.HandleError(GetLastVisionError());
    CDataBuffer bytes(VT_UI1, std::max(size, 1));
    bytes.SetCount(size);
    std::memcpy(bytes.AccessData(), block, static_cast<size_t>(size));
    bytes.UnaccessData();
    tavoDispose(block);
    *data = bytes.Detach();
    return 0;
}

long UnflattenImage(CTavoVisionCtrl& vision, IDispatch* destImage, const VARIANT* data) {
    RkTavoDestBufferPtr dest(destImage);
    TavoImage* image = dest.OpenForWriting();
    SAFEARRAY* array = nullptr;
    VARTYPE type = VT_EMPTY;
    GetVariantArray(data, &array, &type);
    if (!array || SafeArrayGetDim(array) != 1 || type != VT_UI1) return vision.OwnError(kErrorInvalidVariantType);
    LONG lower = 0, upper = -1;
    SafeArrayGetLBound(array, 1, &lower);
    SafeArrayGetUBound(array, 1, &upper);
    const auto count = static_cast<uint32_t>(upper - lower + 1);
    std::vector<uint8_t> bytes(count);
    if (count) {
        void* elements = nullptr;
        if (FAILED(SafeArrayAccessData(array, &elements))) return vision.OwnError(kErrorInvalidVariantType);
        std::memcpy(bytes.data(), elements, count);
        SafeArrayUnaccessData(array);
    }
    return vision.Finish(tavoUnflatten(image, bytes.data(), count));
}

long ImageToClipboard(CTavoVisionCtrl& vision, IDispatch* sourceImage, Optional colorTable) {
    RkTavoBufferPtr source(sourceImage);
    const TavoImage* image = source.OpenForReading();
    if (colorTable.IsMissing()) return vision.Finish(tavoImageToClipboard(image, nullptr));
    CDataBuffer table;
    LibraryColorTable(colorTable.Get(), &table);
    auto* entries = static_cast<uint32_t*>(table.AccessData());
    const int32_t result = tavoImageToClipboard(image, reinterpret_cast<const TavoRGBValue*>(entries));
    table.UnaccessData();
    return vision.Finish(result);
}

long ClipboardToImage(CTavoVisionCtrl& vision, IDispatch* destImage, VARIANT* colorTable,
                      automation::BoolOutput hasImage) {
    RkTavoDestBufferPtr dest(destImage);
    TavoImage* image = dest.OpenForWriting();
    if (!colorTable || !hasImage) RaiseIllegal();
    CDataBuffer table(VT_I4, 256);
    auto* entries = static_cast<uint32_t*>(table.AccessData());
    std::memset(entries, 0, 256 * sizeof(uint32_t));
    // The table comes back as the library wrote it: blue in the low byte.
    const int32_t result = tavoClipboardToImage(image, reinterpret_cast<TavoRGBValue*>(entries));
    const long error = result == 0 ? GetLastVisionError() : 0;
    VariantClear(colorTable);
    table.UnaccessData();
    *colorTable = table.Detach();
    *hasImage = result == 1 ? VARIANT_TRUE : VARIANT_FALSE;
    return result == 0 ? vision.HandleError(error) : 0;
}

long WriteImageToClipboard(CTavoVisionCtrl& vision, IDispatch* sourceImage, Optional colorPalette) {
    RkTavoBufferPtr source(sourceImage);
    const TavoImage* image = source.OpenForReading();
    PaletteHandle palette(PaletteFromVariantArg(colorPalette.Get()));
    return vision.Finish(tavoPrivWriteImageToClipboard(image, palette.Get()));
}

long ReadImageFromClipboard(CTavoVisionCtrl& vision, IDispatch* destImage, automation::BoolOutput hasImage,
                            Optional colorPalette) {
    RkTavoDestBufferPtr dest(destImage);
    TavoImage* image = dest.OpenForWriting();
    if (!hasImage) RaiseIllegal();
    CRkTavoPalette* palette = PaletteFromVariantArg(colorPalette.Get());
    int32_t has = 0, count = 0;
    const int32_t result =
        tavoPrivReadImageFromClipboard(image, &has, palette ? palette->Table() : nullptr, palette ? &count : nullptr);
    const long error = result == 0 ? GetLastVisionError() : 0;
    if (result && palette) palette->TakeReadEntries(count);
    *hasImage = has ? VARIANT_TRUE : VARIANT_FALSE;
    return result == 0 ? vision.HandleError(error) : 0;
}

using FO = COleRkTavoFlattenOptions;

const automation::Enumeration kFlattenTypes("RkTavoFlattenTypes",
                                            {{"rktavoFlattenTypeImage", 0, "Only the pixel data."},
                                             {"rktavoFlattenTypeImageAndVisionInfo", 1,
                                              "The pixel data and the image's extra vision information."}},
                                            "What FlattenImage flattens.");
const automation::Enumeration kCompressionTypes("RkTavoCompressionTypes",
                                                {{"rktavoCompressionTypeNone", 0, "No compression."},
                                                 {"rktavoCompressionTypeJPEG", 1,
                                                  "JPEG compression (8-bit grey and RGB images)."},
                                                 {"rktavoCompressionTypePackedBinary", 2, "Lossless packing."}},
                                                "Compressions of flattened pixel data.");

const automation::MemberContribution kFlattenClipboardMethods(
    kVisionControlName,
    {
        Method(385, "FlattenImage", &FlattenImage, "SourceImage As RkTavoImage, Options As RkTavoFlattenOptions, Data",
               "Turns an image into an array of bytes."),
        Method(386, "UnflattenImage", &UnflattenImage, "DestImage As RkTavoImage, Data",
               "Restores an image from an array made by FlattenImage."),
        Method(96, "ImageToClipboard", &ImageToClipboard, "SourceImage As RkTavoImage, [ColorTable]",
               "Obsolete - Use WriteImageToClipboard instead.Copies an image to the clipboard."),
        Method(97, "ClipboardToImage", &ClipboardToImage, "DestImage As RkTavoImage, ColorTable, ClipboardHasImage",
               "Obsolete - Use ReadImageFromClipboard instead.Copies the clipboard's image into an image."),
        Method(281, "WriteImageToClipboard", &WriteImageToClipboard, "SourceImage As RkTavoImage, [ColorPalette]",
               "Copies an image to the clipboard."),
        Method(282, "ReadImageFromClipboard", &ReadImageFromClipboard,
               "DestImage As RkTavoImage, ClipboardHasImage, [ColorPalette]",
               "Copies the clipboard's image into an image."),
        Method(384, "CreateRkTavoFlattenOptions", &CreateObjectMethod<FO>, "",
               "Creates an RkTavoFlattenOptions object.")
            .Returns("RkTavoFlattenOptions"),
    });

}  // namespace

const automation::AutomationClass kFlattenOptionsClass = automation::Creatable<FO>(
    "RkTavoFlattenOptions",
    {.clsid = GUID{0xCADDFDEF, 0x1C9D, 0x432C, {0x93, 0xCB, 0xC4, 0x30, 0xA9, 0x1A, 0x10, 0xEC}},
     .iid = GUID{0x1FFEE5A2, 0xBDC6, 0x42C3, {0x8A, 0x64, 0x29, 0xBA, 0xD7, 0x70, 0xD4, 0x2D}},
     .help = "What FlattenImage flattens and how."},
    {
        Property(1, "Type", &FO::GetType, &FO::SetType, "", "What parts of the image to flatten.")
            .Returns("RkTavoFlattenTypes"),
        Property(2, "Compression", &FO::GetCompression, &FO::SetCompression, "", "Compression of the pixel data.")
            .Returns("RkTavoCompressionTypes"),
        Property(3, "CompressionQuality", &FO::GetCompressionQuality, &FO::SetCompressionQuality, "",
                 "Quality of the compressed pixel data, 0 to 1000."),
    });
