#include "vision/core/files/file_options.h"

#include "framework/errors/errors.h"
#include "platform/automation/fpu_guard.h"
#include "vision/core/binding/vision_library.h"
#include "vision/core/control/create_method.h"
#include "vision/core/control/method_frame.h"

using automation::Method;
using automation::Property;

RK_IMPLEMENT_MODEL(CRkTavoFileInformation, CRkObject, "CRkTavoFileInformation")
RK_IMPLEMENT_MODEL(COleRkTavoFileInformation, COleDisp, "COleRkTavoFileInformation")
RK_IMPLEMENT_MODEL(CRkTavoTIFFFileOptions, CRkObject, "CRkTavoTIFFFileOptions")
RK_IMPLEMENT_MODEL(COleRkTavoTIFFFileOptions, COleDisp, "COleRkTavoTIFFFileOptions")
RK_IMPLEMENT_MODEL(CRkTavoBMPFileOptions, CRkObject, "CRkTavoBMPFileOptions")
RK_IMPLEMENT_MODEL(COleRkTavoBMPFileOptions, COleDisp, "COleRkTavoBMPFileOptions")
RK_IMPLEMENT_MODEL(CRkTavoPNGFileOptions, CRkObject, "CRkTavoPNGFileOptions")
RK_IMPLEMENT_MODEL(COleRkTavoPNGFileOptions, COleDisp, "COleRkTavoPNGFileOptions")
RK_IMPLEMENT_MODEL(CRkTavoJPEGFileOptions, CRkObject, "CRkTavoJPEGFileOptions")
RK_IMPLEMENT_MODEL(COleRkTavoJPEGFileOptions, COleDisp, "COleRkTavoJPEGFileOptions")
RK_IMPLEMENT_MODEL(CRkTavoJPEG2000FileAdvancedOptions, CRkObject, "CRkTavoJPEG2000FileAdvancedOptions")
RK_IMPLEMENT_MODEL(COleRkTavoJPEG2000FileAdvancedOptions, COleDisp, "COleRkTavoJPEG2000FileAdvancedOptions")

template <>
const RecordLayout& LayoutOf<Priv_JPEG2000FileAdvancedOptions>() {
    static const RecordLayout layout{sizeof(Priv_JPEG2000FileAdvancedOptions), {}, [](void* record) {
                                         *static_cast<Priv_JPEG2000FileAdvancedOptions*>(record) = {0, 1, 5, 0.0f};
                                     }};
    return layout;
}

namespace {
// Writing: own format 0 (unknown) is written as BMP.
constexpr int32_t kWriteCodes[7] = {kTavoFileBMP,  kTavoFileRKIF, kTavoFileTIFF,    kTavoFileBMP,
                                    kTavoFileJPEG, kTavoFilePNG,  kTavoFileJPEG2000};
// Reading: library code 5 names no format of its own and is reported as BMP.
constexpr long kReadFormats[7] = {kFileBMP, kFileRKIF, kFileTIFF, kFileJPEG, kFilePNG, kFileBMP, kFileJPEG2000};

void CheckRange(long value, long low, long high) {
    if (value < low || value > high) RaiseError(kScodeWrongObject, kStrValueNotInEnumeration);
}
}  // namespace

int32_t LibraryFormatOf(long format) { return kWriteCodes[format]; }

long FileFormatOfLibrary(int32_t code) { return code >= 0 && code <= 6 ? kReadFormats[code] : kFileUnknown; }

int32_t CRkTavoFileInformation::ReadFromFile(CRkTavoFileInformation* object, const char* path) {
    ItemData16Access<Priv_FileInformation> access(object);
    int32_t code = -1;
    const int32_t result =
        tavoPrivGetFileInformation(path, &access->width, &access->height, &code, nullptr, &access->imageType);
    if (result) access->format = FileFormatOfLibrary(code);
    return result;
}

void COleRkTavoFileInformation::SetWidth(long value) {
    CFpuGuard guard;
    ItemData16Access<Priv_FileInformation> access(&Info());
    access->width = value;
}
void COleRkTavoFileInformation::SetHeight(long value) {
    CFpuGuard guard;
    ItemData16Access<Priv_FileInformation> access(&Info());
    access->height = value;
}
void COleRkTavoFileInformation::SetFormat(long value) {
    CFpuGuard guard;
    CRkTavoFileInformation& info = Info();
    CheckRange(value, 0, 6);
    ItemData16Access<Priv_FileInformation> access(&info);
    access->format = value;
}
void COleRkTavoFileInformation::SetImageType(long value) {
    CFpuGuard guard;
    CRkTavoFileInformation& info = Info();
    CheckRange(value, 0, 7);
    ItemData16Access<Priv_FileInformation> access(&info);
    access->imageType = value;
}

void COleRkTavoTIFFFileOptions::SetRowsPerStrip(long value) {
    CFpuGuard guard;
    Priv_TIFFFileOptions& record = Record();
    if (value < 0) RaiseError(kScodeInvalidArgument, kStrValueMustBePositive);
    record.rowsPerStrip = value;
}
void COleRkTavoTIFFFileOptions::SetPhotometric(long value) {
    CFpuGuard guard;
    Priv_TIFFFileOptions& record = Record();
    CheckRange(value, 0, 1);
    record.photometric = value;
}
void COleRkTavoTIFFFileOptions::SetCompressionMethod(long value) {
    CFpuGuard guard;
    Priv_TIFFFileOptions& record = Record();
    CheckRange(value, 0, 3);
    record.compressionMethod = value;
}

void COleRkTavoBMPFileOptions::SetCompress(BOOL value) {
    CFpuGuard guard;
    ModelOf<CRkTavoBMPFileOptions>(*this).compress = value;
}

void COleRkTavoPNGFileOptions::SetCompressionSpeed(long value) {
    CFpuGuard guard;
    CRkTavoPNGFileOptions& options = ModelOf<CRkTavoPNGFileOptions>(*this);
    if (value < 0) RaiseError(kScodeWrongObject, kStrValueMustBeNonNegative);
    options.compressionSpeed = value;
}
void COleRkTavoPNGFileOptions::SetUseBitDepth(BOOL value) {
    CFpuGuard guard;
    ModelOf<CRkTavoPNGFileOptions>(*this).useBitDepth = value;
}

void COleRkTavoJPEGFileOptions::SetQuality(long value) {
    CFpuGuard guard;
    CRkTavoJPEGFileOptions& options = ModelOf<CRkTavoJPEGFileOptions>(*this);
    if (value < 0) RaiseError(kScodeWrongObject, kStrValueMustBeNonNegative);
    options.quality = value;
}

void COleRkTavoJPEG2000FileAdvancedOptions::SetWaveletMode(long value) {
    CFpuGuard guard;
    CRkTavoJPEG2000FileAdvancedOptions& options = Options();
    CheckRange(value, 0, 1);
    ItemData16Access<Priv_JPEG2000FileAdvancedOptions> access(&options);
    access->waveletMode = value;
}
void COleRkTavoJPEG2000FileAdvancedOptions::SetUseMultiComponentTransform(BOOL value) {
    CFpuGuard guard;
    ItemData16Access<Priv_JPEG2000FileAdvancedOptions> access(&Options());
    access->useMultiComponentTransform = value ? 1 : 0;
}
void COleRkTavoJPEG2000FileAdvancedOptions::SetMaximumWaveletTransformLevel(long value) {
    CFpuGuard guard;
    ItemData16Access<Priv_JPEG2000FileAdvancedOptions> access(&Options());
    access->maximumWaveletTransformLevel = value;
}
void COleRkTavoJPEG2000FileAdvancedOptions::SetQuantizationStepSize(float value) {
    CFpuGuard guard;
    ItemData16Access<Priv_JPEG2000FileAdvancedOptions> access(&Options());
    access->quantizationStepSize = value;
}

// ---- Type library ----

namespace {
using Info = COleRkTavoFileInformation;
using TIFF = COleRkTavoTIFFFileOptions;
using BMP = COleRkTavoBMPFileOptions;
using PNG = COleRkTavoPNGFileOptions;
using JPEG = COleRkTavoJPEGFileOptions;
using J2K = COleRkTavoJPEG2000FileAdvancedOptions;

const automation::Enumeration kFileFormats(
    "RkTavoFileFormats",
    {{"rktavoFileUnknown", kFileUnknown, "Unknown format."},
     {"rktavoFileRKIF", kFileRKIF, "The internal file format, for every image type."},
     {"rktavoFileTIFF", kFileTIFF, "Tagged Image File Format."},
     {"rktavoFileBMP", kFileBMP, "Windows bitmap."},
     {"rktavoFileJPEG", kFileJPEG, "JPEG."},
     {"rktavoFilePNG", kFilePNG, "Portable Network Graphics."},
     {"rktavoFileJPEG2000", kFileJPEG2000, "JPEG2000."}},
    "Constants for the Format parameter of the WriteFile and GetFileInfo methods.");
const automation::Enumeration kPhotometricModes("RkTavoPhotometricModes",
                                                {{"rktavoPhotometricWhiteIsZero", 0, "The value 0 is white."},
                                                 {"rktavoPhotometricBlackIsZero", 1, "The value 0 is black."}},
                                                "Photometric interpretations of grey TIFF files.");
const automation::Enumeration kTIFFCompressionMethods("RkTavoTIFFCompressionMethods",
                                                      {{"rktavoTIFFCompressionNone", 0, "No compression."},
                                                       {"rktavoTIFFCompressionJPEG", 1, "JPEG compression."},
                                                       {"rktavoTIFFCompressionRunLength", 2,
                                                        "Run-length (PackBits) compression."},
                                                       {"rktavoTIFFCompressionZip", 3, "Zip (Deflate) compression."}},
                                                      "Compressions of TIFF files.");
const automation::Enumeration kWaveletModes(
    "RkTavoWaveletTransformModes",
    {{"rktavoWaveletTransformModeInteger", 0, "The reversible integer 5-3 wavelet."},
     {"rktavoWaveletTransformModeFloatingPoint", 1, "The irreversible floating-point 9-7 wavelet."}},
    "Wavelet transforms of JPEG2000 files.");
}  // namespace

const automation::AutomationClass kFileInformationClass = automation::Creatable<Info>(
    "RkTavoFileInformation",
    {.clsid = GUID{0x8425C98F, 0x6B68, 0x4A8F, {0xA2, 0x82, 0x2F, 0x2C, 0x29, 0x25, 0x78, 0x08}},
     .iid = GUID{0x93BB40AA, 0xBDEC, 0x4779, {0xBF, 0x0C, 0x03, 0x21, 0x54, 0xE2, 0xA7, 0x95}},
     .help = "What an image file holds."},
    {
        Property(1, "Width", &Info::GetWidth, &Info::SetWidth, "",
                 "Horizontal resolution, in pixels, of the image file."),
        Property(2, "Height", &Info::GetHeight, &Info::SetHeight, "",
                 "Vertical resolution, in pixels, of the image file."),
        Property(3, "Format", &Info::GetFormat, &Info::SetFormat, "",
                 "File type. The following are valid values: BMP, TIFF, JPEG, PNG, or RKIF (internal file format).")
            .Returns("RkTavoFileFormats"),
        Property(4, "ImageType", &Info::GetImageType, &Info::SetImageType, "",
                 "Type of image that best fits the pixel size defined in the header of the file.")
            .Returns("RkTavoImageTypes"),
    });

const automation::AutomationClass kTIFFFileOptionsClass = automation::Creatable<TIFF>(
    "RkTavoTIFFFileOptions",
    {.clsid = GUID{0x780F8DA3, 0x6623, 0x11D3, {0xB0, 0x34, 0x00, 0xA0, 0x24, 0xD8, 0x32, 0x4D}},
     .iid = GUID{0x780F8DA2, 0x6623, 0x11D3, {0xB0, 0x34, 0x00, 0xA0, 0x24, 0xD8, 0x32, 0x4D}},
     .help = "Options of WriteTIFFFile."},
    {
        Property(0, "_CompressionMethod", &TIFF::GetCompressionMethod, &TIFF::SetCompressionMethod, "",
                 "Type of compression to use on the TIFF (the default property).")
            .Hidden(),
        Property(1, "RowsPerStrip", &TIFF::GetRowsPerStrip, &TIFF::SetRowsPerStrip, "",
                 "Number of rows to write per strip."),
        Property(2, "Photometric", &TIFF::GetPhotometric, &TIFF::SetPhotometric, "",
                 "Photometric interpretation to use.")
            .Returns("RkTavoPhotometricModes"),
        Property(3, "CompressionMethod", &TIFF::GetCompressionMethod, &TIFF::SetCompressionMethod, "",
                 "Type of compression to use on the TIFF.")
            .Returns("RkTavoTIFFCompressionMethods"),
    });

const automation::AutomationClass kBMPFileOptionsClass = automation::Creatable<BMP>(
    "RkTavoBMPFileOptions",
    {.clsid = GUID{0x9FCEC826, 0x3ECD, 0x4E87, {0x93, 0xA2, 0x68, 0x64, 0xD5, 0x53, 0x1A, 0x10}},
     .iid = GUID{0x3FB92D22, 0x93FC, 0x429C, {0xB2, 0x21, 0x33, 0x75, 0x57, 0x3A, 0x6B, 0x81}},
     .help = "Options of WriteBMPFile."},
    {
        Property(0, "_Compress", &BMP::GetCompress, &BMP::SetCompress, "",
                 "Compression setting for the BMP file written (the default property).")
            .Hidden(),
        Property(1, "Compress", &BMP::GetCompress, &BMP::SetCompress, "",
                 "Compression setting for the BMP file written. The default is False, indicating that the BMP file "
                 "is not compressed."),
    });

const automation::AutomationClass kPNGFileOptionsClass = automation::Creatable<PNG>(
    "RkTavoPNGFileOptions",
    {.clsid = GUID{0x3F2E8EFC, 0x4C2E, 0x4EC9, {0x80, 0x71, 0x5A, 0xE4, 0x2D, 0x64, 0xA8, 0x0F}},
     .iid = GUID{0x9D26D39B, 0x75BA, 0x41D3, {0x8A, 0x4F, 0x0C, 0xB3, 0xDC, 0x2D, 0x98, 0x92}},
     .help = "Options of WritePNGFile."},
    {
        Property(0, "_CompressionSpeed", &PNG::GetCompressionSpeed, &PNG::SetCompressionSpeed, "",
                 "Relative speed of the compression of the PNG file written (the default property).")
            .Hidden(),
        Property(1, "CompressionSpeed", &PNG::GetCompressionSpeed, &PNG::SetCompressionSpeed, "",
                 "Relative speed of the compression algorithm."),
        Property(2, "UseBitDepth", &PNG::GetUseBitDepth, &PNG::SetUseBitDepth, "",
                 "Boolean that determines if the bit depth is written with the image."),
    });

const automation::AutomationClass kJPEGFileOptionsClass = automation::Creatable<JPEG>(
    "RkTavoJPEGFileOptions",
    {.clsid = GUID{0xAC2081B0, 0xC6A2, 0x4275, {0xA3, 0x43, 0xDE, 0x3A, 0x9A, 0x8B, 0x7B, 0x97}},
     .iid = GUID{0x7048E253, 0x52C5, 0x43C7, {0xB7, 0x03, 0xD2, 0xB2, 0xD1, 0xF8, 0x6D, 0x35}},
     .help = "Options of WriteJPEGFile."},
    {
        Property(0, "_Quality", &JPEG::GetQuality, &JPEG::SetQuality, "",
                 "Quality of the JPEG file written (the default property).")
            .Hidden(),
        Property(1, "Quality", &JPEG::GetQuality, &JPEG::SetQuality, "", "Represents the quality of the image."),
    });

const automation::AutomationClass kJPEG2000FileAdvancedOptionsClass = automation::Creatable<J2K>(
    "RkTavoJPEG2000FileAdvancedOptions",
    {.clsid = GUID{0x33228F35, 0x1E8B, 0x4740, {0x9A, 0x53, 0xA2, 0x83, 0x63, 0x92, 0x21, 0xA5}},
     .iid = GUID{0xA8C6C62E, 0x28A6, 0x40B9, {0x8D, 0xAB, 0x69, 0xF7, 0xF4, 0x11, 0xCB, 0xAE}},
     .help = "Advanced options of WriteJPEG2000File."},
    {
        Property(1, "WaveletMode", &J2K::GetWaveletMode, &J2K::SetWaveletMode, "",
                 "Specifies which wavelet transform to use when writing the file.")
            .Returns("RkTavoWaveletTransformModes"),
        Property(2, "UseMultiComponentTransform", &J2K::GetUseMultiComponentTransform,
                 &J2K::SetUseMultiComponentTransform, "",
                 "Specifies whether to use an additional transformation on RGB images."),
        Property(3, "MaximumWaveletTransformLevel", &J2K::GetMaximumWaveletTransformLevel,
                 &J2K::SetMaximumWaveletTransformLevel, "",
                 "Specifies the maximum allowed level of wavelet transform."),
        Property(4, "QuantizationStepSize", &J2K::GetQuantizationStepSize, &J2K::SetQuantizationStepSize, "",
                 "Specifies the absolute base quantization step size for derived quantization mode."),
    });

namespace {
const automation::MemberContribution kFileOptionsCreateMethods(
    kVisionControlName, {
                            Method(142, "CreateRkTavoTIFFFileOptions", &CreateObjectMethod<TIFF>, "",
                                   "Creates an RkTavoTIFFFileOptions object.")
                                .Returns("RkTavoTIFFFileOptions"),
                            Method(164, "CreateRkTavoBMPFileOptions", &CreateObjectMethod<BMP>, "",
                                   "Creates an RkTavoBMPFileOptions object.")
                                .Returns("RkTavoBMPFileOptions"),
                            Method(165, "CreateRkTavoPNGFileOptions", &CreateObjectMethod<PNG>, "",
                                   "Creates an RkTavoPNGFileOptions object.")
                                .Returns("RkTavoPNGFileOptions"),
                            Method(166, "CreateRkTavoJPEGFileOptions", &CreateObjectMethod<JPEG>, "",
                                   "Creates an RkTavoJPEGFileOptions object.")
                                .Returns("RkTavoJPEGFileOptions"),
                            Method(179, "CreateRkTavoFileInformation", &CreateObjectMethod<Info>, "",
                                   "Creates an RkTavoFileInformation object.")
                                .Returns("RkTavoFileInformation"),
                            Method(395, "CreateRkTavoJPEG2000FileAdvancedOptions", &CreateObjectMethod<J2K>, "",
                                   "Creates an RkTavoJPEG2000FileAdvancedOptions object.")
                                .Returns("RkTavoJPEG2000FileAdvancedOptions"),
                        });
}  // namespace
