// Reading image files into images, writing images to files, and what an image file holds.
#include <cstring>

#include "framework/errors/errors.h"
#include "framework/persistence/data_buffer.h"
#include "vision/core/binding/vision_library.h"
#include "vision/core/control/method_frame.h"
#include "vision/core/errors/vision_errors.h"
#include "vision/core/files/file_options.h"
#include "vision/core/images/array_conversion.h"
#include "vision/core/palette/palette.h"

namespace {

constexpr int32_t kDefaultQuality = 750;

void CheckFormat(long format) {
    if (format < kFileUnknown || format > kFileJPEG2000) RaiseError(kScodeWrongObject, kStrValueNotInEnumeration);
}

// Exchanges the first and third bytes of each entry (OLE colour order and the library's).
void SwapRedBlue(uint32_t* entries, long count) {
    for (long i = 0; i < count; ++i)
        entries[i] = (entries[i] & 0xFF00FF00u) | (entries[i] & 0xFF) << 16 | (entries[i] >> 16 & 0xFF);
}

long ReadFile(CTavoVisionCtrl& vision, IDispatch* destImage, const std::string& path, VARIANT* colorTable,
              Optional loadColorTable) {
    RkTavoDestBufferPtr dest(destImage);
    TavoImage* image = dest.OpenForWriting();
    const BOOL load = loadColorTable.GetBool(FALSE);
    if (!colorTable) RaiseIllegal();
    if (!load) return vision.Finish(tavoReadFile(image, path.c_str(), nullptr, nullptr));
    CDataBuffer table(VT_I4, 256);
    auto* entries = static_cast<uint32_t*>(table.AccessData());
    std::memset(entries, 0, 256 * sizeof(uint32_t));
    // The library sets no count when it fails: it starts at 0 and never exceeds the table.
    int32_t count = 0;
    const int32_t result = tavoReadFile(image, path.c_str(), reinterpret_cast<TavoRGBValue*>(entries), &count);
    count = std::clamp<int32_t>(count, 0, 256);
    SwapRedBlue(entries, count);
    table.UnaccessData();
    if (count == 0) table.Create(VT_I4, 1);
    VariantClear(colorTable);
    *colorTable = table.Detach();
    return vision.Finish(result);
}

long WriteFile(CTavoVisionCtrl& vision, IDispatch* sourceImage, const std::string& path, long format,
               Optional colorTable) {
    RkTavoBufferPtr source(sourceImage);
    const TavoImage* image = source.OpenForReading();
    CDataBuffer table;
    const bool hasTable = !colorTable.IsMissing();
    if (hasTable) {
        LibraryColorTable(colorTable.Get(), &table);
    }
    CheckFormat(format);
    const auto* entries = hasTable ? static_cast<const TavoRGBValue*>(table.AccessData()) : nullptr;
    const int32_t result = tavoPrivWriteImageFile(image, path.c_str(), LibraryFormatOf(format), entries);
    if (hasTable) table.UnaccessData();
    return vision.Finish(result);
}

long GetFileInfo(CTavoVisionCtrl& vision, const std::string& path, long* format, long* bitsPerPixel, long* width,
                 long* height) {
    for (const long* out : {format, bitsPerPixel, width, height})
        if (!out) RaiseIllegal();
    int32_t w = 0, h = 0, code = -1, bits = 0;
    const int32_t result = tavoPrivGetFileInformation(path.c_str(), &w, &h, &code, &bits, nullptr);
    if (result) {
        *width = w;
        *height = h;
        *bitsPerPixel = bits;
        *format = FileFormatOfLibrary(code);
    }
    return vision.Finish(result);
}

long GetFileInformation(CTavoVisionCtrl& vision, const std::string& path, IDispatch* fileInformation) {
    COleDisp* face = ObjectFromDispatchArg(fileInformation, RuntimeClassOf<COleRkTavoFileInformation>(),
                                           "RkTavoFileInformation", TRUE);
    auto& info = ModelOf<CRkTavoFileInformation>(*face);
    return vision.Finish(CRkTavoFileInformation::ReadFromFile(&info, path.c_str()));
}

using ReadFunction = int32_t (*)(TavoImage*, const char*, uint8_t*, int32_t*);

long ReadWithPalette(CTavoVisionCtrl& vision, IDispatch* destImage, const std::string& path, Optional colorPalette,
                     ReadFunction read) {
    RkTavoDestBufferPtr dest(destImage);
    TavoImage* image = dest.OpenForWriting();
    CRkTavoPalette* palette = PaletteFromVariantArg(colorPalette.Get());
    if (!palette) return vision.Finish(read(image, path.c_str(), nullptr, nullptr));
    int32_t count = 0;
    const int32_t result = read(image, path.c_str(), palette->Table(), &count);
    if (result) palette->TakeReadEntries(count);
    return vision.Finish(result);
}

long ReadImage(CTavoVisionCtrl& vision, IDispatch* destImage, const std::string& path, Optional colorPalette) {
    return ReadWithPalette(vision, destImage, path, colorPalette, tavoPrivReadImage);
}

long ReadImageAndVisionInfo(CTavoVisionCtrl& vision, IDispatch* destImage, const std::string& path,
                            Optional colorPalette) {
    return ReadWithPalette(vision, destImage, path, colorPalette, tavoPrivReadImageAndVisionInfo);
}

long WriteImage(CTavoVisionCtrl& vision, IDispatch* sourceImage, const std::string& path, long format,
                Optional colorPalette) {
    RkTavoBufferPtr source(sourceImage);
    const TavoImage* image = source.OpenForReading();
    CheckFormat(format);
    PaletteHandle palette(PaletteFromVariantArg(colorPalette.Get()));
    return vision.Finish(tavoPrivWriteImage(image, path.c_str(), LibraryFormatOf(format), palette.Get()));
}

long WriteImageAndVisionInfo(CTavoVisionCtrl& vision, IDispatch* sourceImage, const std::string& path,
                             Optional colorPalette) {
    RkTavoBufferPtr source(sourceImage);
    const TavoImage* image = source.OpenForReading();
    PaletteHandle palette(PaletteFromVariantArg(colorPalette.Get()));
    return vision.Finish(tavoPrivWriteImageAndVisionInfo(image, path.c_str(), palette.Get()));
}

// The options argument of a format writer: missing, an options object of the format, or the format's
// one plain value.
template <class Face>
Face* OptionsObject(Optional options, const char* progId) {
    if (options.IsMissing() || !IsVariantDispatch(options.Get())) return nullptr;
    return static_cast<Face*>(ObjectFromVariantArg(options.Get(), RuntimeClassOf<Face>(), progId, TRUE));
}

long WriteBMPFile(CTavoVisionCtrl& vision, IDispatch* sourceImage, const std::string& path, Optional options,
                  Optional colorPalette) {
    RkTavoBufferPtr source(sourceImage);
    const TavoImage* image = source.OpenForReading();
    int32_t compress = 0;
    if (auto* face = OptionsObject<COleRkTavoBMPFileOptions>(options, "RkTavoBMPFileOptions")) {
        compress = ModelOf<CRkTavoBMPFileOptions>(*face).compress ? 1 : 0;
    } else if (!options.IsMissing()) {
        compress = options.GetBool(FALSE) ? 1 : 0;
    }
    PaletteHandle palette(PaletteFromVariantArg(colorPalette.Get()));
    return vision.Finish(tavoPrivWriteBMPFile(image, path.c_str(), compress, palette.Get()));
}

long WriteJPEGFile(CTavoVisionCtrl& vision, IDispatch* sourceImage, const std::string& path, Optional options) {
    RkTavoBufferPtr source(sourceImage);
    const TavoImage* image = source.OpenForReading();
    int32_t quality = kDefaultQuality;
    if (auto* face = OptionsObject<COleRkTavoJPEGFileOptions>(options, "RkTavoJPEGFileOptions")) {
        quality = ModelOf<CRkTavoJPEGFileOptions>(*face).quality;
    } else if (!options.IsMissing()) {
        quality = options.GetLong(kDefaultQuality);
        if (quality < 0) RaiseError(kScodeWrongObject, kStrValueMustBeNonNegative);
    }
    return vision.Finish(tavoPrivWriteJPEGFile(image, path.c_str(), quality));
}

long WritePNGFile(CTavoVisionCtrl& vision, IDispatch* sourceImage, const std::string& path, Optional options,
                  Optional colorPalette) {
    RkTavoBufferPtr source(sourceImage);
    const TavoImage* image = source.OpenForReading();
    int32_t speed = kDefaultQuality, useBitDepth = 0;
    if (auto* face = OptionsObject<COleRkTavoPNGFileOptions>(options, "RkTavoPNGFileOptions")) {
        const auto& model = ModelOf<CRkTavoPNGFileOptions>(*face);
        speed = model.compressionSpeed;
        useBitDepth = model.useBitDepth ? 1 : 0;
    } else if (!options.IsMissing()) {
        speed = options.GetLong(kDefaultQuality);
        if (speed < 0) RaiseError(kScodeWrongObject, kStrValueMustBeNonNegative);
    }
    PaletteHandle palette(PaletteFromVariantArg(colorPalette.Get()));
    return vision.Finish(tavoPrivWritePNGFile(image, path.c_str(), speed, useBitDepth, palette.Get()));
}

long WriteTIFFFile(CTavoVisionCtrl& vision, IDispatch* sourceImage, const std::string& path, Optional options,
                   Optional colorPalette) {
    RkTavoBufferPtr source(sourceImage);
    const TavoImage* image = source.OpenForReading();
    Priv_TIFFFileOptions defaults{20, 0, 1, 1, 0};
    const Priv_TIFFFileOptions* record = &defaults;
    if (auto* face = OptionsObject<COleRkTavoTIFFFileOptions>(options, "RkTavoTIFFFileOptions")) {
        record = &ModelOf<CRkTavoTIFFFileOptions>(*face).record;
    } else if (!options.IsMissing()) {
        defaults.compressionMethod = options.GetLong(0);
        if (defaults.compressionMethod < 0 || defaults.compressionMethod > 3)
            RaiseError(kScodeWrongObject, kStrValueNotInEnumeration);
    }
    PaletteHandle palette(PaletteFromVariantArg(colorPalette.Get()));
    return vision.Finish(tavoPrivWriteTIFFFile(image, path.c_str(), record, palette.Get()));
}

long WriteJPEG2000File(CTavoVisionCtrl& vision, IDispatch* sourceImage, const std::string& path, Optional lossless,
                       Optional compressionRatio, Optional advancedOptions, Optional colorPalette) {
    RkTavoBufferPtr source(sourceImage);
    const TavoImage* image = source.OpenForReading();
    const BOOL isLossless = lossless.GetBool(TRUE);
    const float ratio = compressionRatio.GetFloat(50.0f);
    Priv_JPEG2000FileAdvancedOptions defaults{0, 1, 5, 0.0f};
    const Priv_JPEG2000FileAdvancedOptions* record = &defaults;
    if (!advancedOptions.IsMissing()) {
        COleDisp* face =
            ObjectFromVariantArg(advancedOptions.Get(), RuntimeClassOf<COleRkTavoJPEG2000FileAdvancedOptions>(),
                                 "RkTavoJPEG2000FileAdvancedOptions", TRUE);
        record = &ModelOf<CRkTavoJPEG2000FileAdvancedOptions>(*face).Data();
    }
    PaletteHandle palette(PaletteFromVariantArg(colorPalette.Get()));
    return vision.Finish(
        tavoPrivWriteJPEG2000File(image, path.c_str(), isLossless ? 1 : 0, ratio, record, palette.Get()));
}

const automation::MemberContribution kFileMethods(
    kVisionControlName,
    {
        automation::Method(90, "ReadFile", &ReadFile, "DestImage As RkTavoImage, Path, ColorTable, [LoadColorTable]",
                           "Reads an image file into an image."),
        automation::Method(91, "WriteFile", &WriteFile,
                           "SourceImage As RkTavoImage, Path, Format As RkTavoFileFormats, [ColorTable]",
                           "Obsolete - Use WriteImage instead.Writes an image to a file."),
        automation::Method(92, "GetFileInfo", &GetFileInfo,
                           "Path, Format As RkTavoFileFormats, BitsPerPixel, Width, Height",
                           "Obsolete - Use GetFileInformation instead.Returns information regarding the contents "
                           "of an image file."),
        automation::Method(138, "WriteBMPFile", &WriteBMPFile,
                           "SourceImage As RkTavoImage, Path, [BMPFileOptions], [ColorPalette]",
                           "Writes an image to a BMP file."),
        automation::Method(139, "WriteJPEGFile", &WriteJPEGFile, "SourceImage As RkTavoImage, Path, [JPEGFileOptions]",
                           "Writes an image to a JPEG file."),
        automation::Method(140, "WritePNGFile", &WritePNGFile,
                           "SourceImage As RkTavoImage, Path, [PNGFileOptions], [ColorPalette]",
                           "Writes an image to a PNG file."),
        automation::Method(141, "WriteTIFFFile", &WriteTIFFFile,
                           "SourceImage As RkTavoImage, Path, [TIFFFileOptions], [ColorPalette]",
                           "Writes an image to a TIFF file."),
        automation::Method(178, "GetFileInformation", &GetFileInformation,
                           "Path, FileInformation As RkTavoFileInformation",
                           "Returns information regarding the contents of an image file. You can retrieve "
                           "information from the following image file formats only: RKIF, BMP, JPEG, PNG, and TIFF."),
        automation::Method(232, "ReadImageAndVisionInfo", &ReadImageAndVisionInfo,
                           "DestImage As RkTavoImage, Path, [ColorPalette]",
                           "Reads an image file, including any extra vision information saved with the image."),
        automation::Method(233, "WriteImageAndVisionInfo", &WriteImageAndVisionInfo,
                           "SourceImage As RkTavoImage, Path, [ColorPalette]",
                           "Writes an image, along with extra vision information associated with the image, to a "
                           "PNG file."),
        automation::Method(263, "ReadImage", &ReadImage, "DestImage As RkTavoImage, Path, [ColorPalette]",
                           "Reads image information from a file. The file can be in one of the following formats: "
                           "PNG, JPEG, JPEG2000, TIFF, RKIF, or BMP."),
        automation::Method(264, "WriteImage", &WriteImage,
                           "SourceImage As RkTavoImage, Path, Format As RkTavoFileFormats, "
                           "[ColorPalette]",
                           "Writes an image to a file in the format given."),
        automation::Method(396, "WriteJPEG2000File", &WriteJPEG2000File,
                           "SourceImage As RkTavoImage, Path, [Lossless], [CompressionRatio], "
                           "[JPEG2000FileAdvancedOptions], "
                           "[ColorPalette]",
                           "Writes an image to a JPEG2000 file."),
    });

}  // namespace
