// The settings of the image-file writers and what an image file holds: one options object a writer,
// and the file information object.
#pragma once

#include "framework/automation/face.h"
#include "hvvision/files.h"
#include "vision/core/records/record_object.h"

// What GetFileInformation reports: width, height, the format (an RkTavoFileFormats value) and the
// image type, 16 bytes as the item records of the reports are.
struct Priv_FileInformation {
    int32_t width;
    int32_t height;
    int32_t format;
    int32_t imageType;
};
static_assert(sizeof(Priv_FileInformation) == 16);
static_assert(sizeof(Priv_JPEG2000FileAdvancedOptions) == 16);
static_assert(sizeof(Priv_TIFFFileOptions) == 20);

template <>
const RecordLayout& LayoutOf<Priv_JPEG2000FileAdvancedOptions>();

// Write access to a 16-byte item record: an object's, or a zeroed temporary without one.
template <class Priv>
using ItemData16Access = StructDataAccess<Priv>;

// File formats as clients number them, and the library's.
enum RkTavoFileFormat : long {
    kFileUnknown = 0,
    kFileRKIF = 1,
    kFileTIFF = 2,
    kFileBMP = 3,
    kFileJPEG = 4,
    kFilePNG = 5,
    kFileJPEG2000 = 6,
};
// The library's code for writing a client's format (0 to 6).
int32_t LibraryFormatOf(long format);
// The client's format of a library code; codes the table does not know give rktavoFileUnknown.
long FileFormatOfLibrary(int32_t code);

class CRkTavoFileInformation : public CRkTavoObject<Priv_FileInformation, CRkObject> {
    RK_DECLARE_CLASS(CRkTavoFileInformation)
  public:
    // Fills the record from the file (nonzero on success); on no object the values are dropped.
    static int32_t ReadFromFile(CRkTavoFileInformation* object, const char* path);
};

class COleRkTavoFileInformation : public COleDisp {
    RK_DECLARE_CLASS(COleRkTavoFileInformation)
  public:
    RK_FACE_CONSTRUCTOR(COleRkTavoFileInformation, CRkTavoFileInformation)
    long GetWidth() { return Info().Data().width; }
    void SetWidth(long value);
    long GetHeight() { return Info().Data().height; }
    void SetHeight(long value);
    long GetFormat() { return Info().Data().format; }
    void SetFormat(long value);
    short GetImageType() { return static_cast<short>(Info().Data().imageType); }
    void SetImageType(long value);  // the whole value is checked

  private:
    CRkTavoFileInformation& Info() { return ModelOf<CRkTavoFileInformation>(*this); }
};

class CRkTavoTIFFFileOptions : public CRkObject {
    RK_DECLARE_CLASS(CRkTavoTIFFFileOptions)
  public:
    Priv_TIFFFileOptions record{20, 0, 1, 1, 0};
};

class COleRkTavoTIFFFileOptions : public COleDisp {
    RK_DECLARE_CLASS(COleRkTavoTIFFFileOptions)
  public:
    RK_FACE_CONSTRUCTOR(COleRkTavoTIFFFileOptions, CRkTavoTIFFFileOptions)
    long GetRowsPerStrip() { return Record().rowsPerStrip; }
    void SetRowsPerStrip(long value);
    long GetPhotometric() { return Record().photometric; }
    void SetPhotometric(long value);
    long GetCompressionMethod() { return Record().compressionMethod; }
    void SetCompressionMethod(long value);

  private:
    Priv_TIFFFileOptions& Record() { return ModelOf<CRkTavoTIFFFileOptions>(*this).record; }
};

class CRkTavoBMPFileOptions : public CRkObject {
    RK_DECLARE_CLASS(CRkTavoBMPFileOptions)
  public:
    int32_t compress = 0;
};

class COleRkTavoBMPFileOptions : public COleDisp {
    RK_DECLARE_CLASS(COleRkTavoBMPFileOptions)
  public:
    RK_FACE_CONSTRUCTOR(COleRkTavoBMPFileOptions, CRkTavoBMPFileOptions)
    BOOL GetCompress() { return ModelOf<CRkTavoBMPFileOptions>(*this).compress; }
    void SetCompress(BOOL value);
};

class CRkTavoPNGFileOptions : public CRkObject {
    RK_DECLARE_CLASS(CRkTavoPNGFileOptions)
  public:
    int32_t compressionSpeed = 750;
    int32_t useBitDepth = 0;
};

class COleRkTavoPNGFileOptions : public COleDisp {
    RK_DECLARE_CLASS(COleRkTavoPNGFileOptions)
  public:
    RK_FACE_CONSTRUCTOR(COleRkTavoPNGFileOptions, CRkTavoPNGFileOptions)
    long GetCompressionSpeed() { return ModelOf<CRkTavoPNGFileOptions>(*this).compressionSpeed; }
    void SetCompressionSpeed(long value);
    BOOL GetUseBitDepth() { return ModelOf<CRkTavoPNGFileOptions>(*this).useBitDepth; }
    void SetUseBitDepth(BOOL value);
};

class CRkTavoJPEGFileOptions : public CRkObject {
    RK_DECLARE_CLASS(CRkTavoJPEGFileOptions)
  public:
    int32_t quality = 750;
};

class COleRkTavoJPEGFileOptions : public COleDisp {
    RK_DECLARE_CLASS(COleRkTavoJPEGFileOptions)
  public:
    RK_FACE_CONSTRUCTOR(COleRkTavoJPEGFileOptions, CRkTavoJPEGFileOptions)
    long GetQuality() { return ModelOf<CRkTavoJPEGFileOptions>(*this).quality; }
    void SetQuality(long value);
};

class CRkTavoJPEG2000FileAdvancedOptions : public CRkTavoObject<Priv_JPEG2000FileAdvancedOptions, CRkObject> {
    RK_DECLARE_CLASS(CRkTavoJPEG2000FileAdvancedOptions)
};

class COleRkTavoJPEG2000FileAdvancedOptions : public COleDisp {
    RK_DECLARE_CLASS(COleRkTavoJPEG2000FileAdvancedOptions)
  public:
    RK_FACE_CONSTRUCTOR(COleRkTavoJPEG2000FileAdvancedOptions, CRkTavoJPEG2000FileAdvancedOptions)
    long GetWaveletMode() { return Options().Data().waveletMode; }
    void SetWaveletMode(long value);
    BOOL GetUseMultiComponentTransform() { return Options().Data().useMultiComponentTransform; }
    void SetUseMultiComponentTransform(BOOL value);
    long GetMaximumWaveletTransformLevel() { return Options().Data().maximumWaveletTransformLevel; }
    void SetMaximumWaveletTransformLevel(long value);
    float GetQuantizationStepSize() { return Options().Data().quantizationStepSize; }
    void SetQuantizationStepSize(float value);
    CRkTavoJPEG2000FileAdvancedOptions& Options() { return ModelOf<CRkTavoJPEG2000FileAdvancedOptions>(*this); }
};
