// AVI sessions: one file at a time, opened for reading or created for writing, frame by frame, each
// frame optionally with a custom-data object attached.
#include <memory>
#include <vector>

#include "framework/errors/errors.h"
#include "framework/persistence/data_buffer.h"
#include "platform/automation/fpu_guard.h"
#include "vision/core/binding/vision_library.h"
#include "vision/core/control/create_method.h"
#include "vision/core/control/method_frame.h"
#include "vision/core/errors/vision_errors.h"
#include "vision/core/parameters/parameters.h"

using automation::Method;
using automation::ReadOnly;

// The largest block of data a frame may carry, whatever a file says.
constexpr long kLargestFrameData = 1L << 26;

class COleRkTavoAVISession : public COleDisp {
    RK_DECLARE_CLASS(COleRkTavoAVISession)
  public:
    COleRkTavoAVISession() = default;
    // Closes an open session quietly: a destructor reports nothing.
    ~COleRkTavoAVISession() override {
        if (m_session != 0) {
            tavoCloseAVI(m_session);
            tavoClearError();
        }
    }

    void Open(const std::string& path) {
        CFpuGuard guard;
        if (m_session > 0) RaiseVisionError(kTavoErrorAVISessionOpen);
        m_session = tavoOpenAVI(path.c_str());
        RaiseLastVisionError();
    }
    void Close() {
        CFpuGuard guard;
        tavoCloseAVI(m_session);
        m_session = 0;
        m_dataSize = -1;
        RaiseLastVisionError();
    }
    void Create(const std::string& path, Optional framesPerSecond, Optional maxDataSize, Optional filterName,
                Optional quality) {
        CFpuGuard guard;
        if (m_session > 0) RaiseVisionError(kTavoErrorAVISessionOpen);
        const long fps = std::max(0L, framesPerSecond.GetLong(30));
        const long maximum = maxDataSize.GetLong(10000);
        const long level = quality.GetLong(1000);
        std::string filter;
        const bool hasFilter = !filterName.IsMissing();
        if (hasFilter) filter = CVariantHolder(*filterName.Get()).GetText();
        m_session = tavoCreateAVI(path.c_str(), hasFilter ? filter.c_str() : nullptr, level, fps, maximum);
        RaiseLastVisionError();
    }
    void ReadFrame(IDispatch* destImage, long frameNumber, Optional data) {
        CFpuGuard guard;
        RkTavoDestBufferPtr dest(destImage);
        TavoImage* image = dest.OpenForWriting();
        CRkTavoData* custom = DataArgument(data);
        const int32_t index = frameNumber - 1;
        if (!custom) {
            tavoPrivReadAVIFrame(image, m_session, index, nullptr, nullptr, nullptr);
        } else if (!GetHasData()) {
            tavoPrivReadAVIFrame(image, m_session, index, nullptr, nullptr, nullptr);
            custom->Clear();
        } else {
            // The file's maximum is checked before memory is taken for it.
            const long maximum = GetMaxDataSize();
            if (maximum < 0 || maximum > kLargestFrameData) RaiseVisionError(kTavoErrorAVIData);
            std::vector<unsigned char> buffer(static_cast<size_t>(std::max(maximum, 1L)));
            uint32_t size = static_cast<uint32_t>(maximum);
            int32_t flattened = 0;
            if (tavoPrivReadAVIFrame(image, m_session, index, buffer.data(), &size, &flattened)) {
                if (size > static_cast<uint32_t>(maximum)) RaiseVisionError(kTavoErrorAVIData);
                if (flattened) {
                    const int32_t status = custom->Unflatten(buffer.data(), size);
                    if (status) RaiseVisionError(status);
                } else {
                    custom->SetTextBytes(reinterpret_cast<const char*>(buffer.data()), size);
                }
            }
        }
        RaiseLastVisionError();
    }
    void WriteFrame(IDispatch* sourceImage, Optional data) {
        CFpuGuard guard;
        RkTavoBufferPtr source(sourceImage);
        const TavoImage* image = source.OpenForReading();
        CRkTavoData* custom = DataArgument(data);
        std::unique_ptr<unsigned char[]> block;
        uint32_t size = 0;
        int32_t flattened = 0;
        std::string text;
        const void* bytes = nullptr;
        if (custom && custom->HasTextOnly()) {
            text = custom->GetText();
            bytes = text.data();
            size = static_cast<uint32_t>(text.size());
        } else if (custom) {
            block.reset(custom->Flatten(&size));
            bytes = block.get();
            flattened = 1;
        }
        tavoPrivWriteAVIFrame(image, m_session, bytes, size, flattened);
        RaiseLastVisionError();
    }
    long GetWidth() { return Info().width; }
    long GetHeight() { return Info().height; }
    short GetImageType() { return static_cast<short>(Info().imageType); }
    long GetNumFrames() { return Info().numberOfFrames; }
    long GetFramesPerSecond() { return Info().framesPerSecond; }
    BSTR GetFilterName() {
        const TavoAVIInfo info = Info();
        return ToBSTR(info.filterName ? info.filterName : "");
    }
    BOOL GetHasData() {
        ReadDataCache();
        return m_hasData ? TRUE : FALSE;
    }
    long GetMaxDataSize() {
        ReadDataCache();
        return m_dataSize;
    }
    void GetFilterNames(VARIANT* filters) {
        CFpuGuard guard;
        if (!filters) RaiseIllegal();
        int32_t count = 0;
        char** names = tavoGetFilterNames(&count);
        if (!names) RaiseLastVisionError();
        VARIANT result;
        VariantInit(&result);
        if (count > 0) {
            SAFEARRAY* array = SafeArrayCreateVector(VT_BSTR, 0, static_cast<ULONG>(count));
            for (LONG i = 0; array && i < count; ++i) {
                BSTR name = ToBSTR(names[i]);
                SafeArrayPutElement(array, &i, name);
                SysFreeString(name);
            }
            result.vt = VT_ARRAY | VT_BSTR;
            result.parray = array;
        } else {
            result.vt = VT_ERROR;
            result.scode = DISP_E_PARAMNOTFOUND;
        }
        tavoDispose(names);
        VariantClear(filters);
        *filters = result;
        RaiseLastVisionError();
    }

  private:
    static BSTR ToBSTR(const char* text) {
        const int length = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
        BSTR result = SysAllocStringLen(nullptr, static_cast<UINT>(std::max(length - 1, 0)));
        if (length > 1) MultiByteToWideChar(CP_ACP, 0, text, -1, result, length);
        return result;
    }
    static CRkTavoData* DataArgument(Optional data) {
        COleDisp* face = ObjectFromVariantArg(data.Get(), RuntimeClassOf<COleRkTavoData>(), "RkTavoData", TRUE);
        return face ? &static_cast<COleRkTavoData*>(face)->Data() : nullptr;
    }
    TavoAVIInfo Info() {
        CFpuGuard guard;
        TavoAVIInfo info{};
        tavoGetAVIInfo(m_session, &info);
        RaiseLastVisionError();
        return info;
    }
    void ReadDataCache() {
        if (m_dataSize != -1) return;
        const TavoAVIInfo info = Info();
        m_dataSize = info.maxDataSize;
        m_hasData = info.hasData != 0;
    }

    int32_t m_session = 0;
    long m_dataSize = -1;
    bool m_hasData = false;
};

RK_IMPLEMENT_MODEL(COleRkTavoAVISession, COleDisp, "COleRkTavoAVISession")

namespace {
using AVI = COleRkTavoAVISession;
const automation::MemberContribution kAVICreateMethod(kVisionControlName,
                                                      {Method(306, "CreateRkTavoAVISession", &CreateObjectMethod<AVI>,
                                                              "", "Creates an RkTavoAVISession object.")
                                                           .Returns("RkTavoAVISession")});
}  // namespace

const automation::AutomationClass kAVISessionClass = automation::Creatable<AVI>(
    "RkTavoAVISession",
    {.clsid = GUID{0xF7C32E08, 0xB708, 0x47EE, {0x85, 0xE7, 0x30, 0xFE, 0x71, 0x8F, 0x6D, 0x38}},
     .iid = GUID{0x9800E326, 0x2999, 0x497D, {0xAA, 0x6D, 0x04, 0x4E, 0xFC, 0xB5, 0x64, 0xA8}},
     .help = "RkTavoAVISession is an object used to read and write AVI files."},
    {
        Method(1, "Open", &AVI::Open, "Path", "Opens an existing AVI for read."),
        Method(2, "Close", &AVI::Close, "", "Closes an open session."),
        Method(3, "Create", &AVI::Create, "Path, [FramesPerSecond], [MaxDataSize], [FilterName], [Quality]",
               "Creates a new AVI file and opens it for write."),
        Method(4, "ReadFrame", &AVI::ReadFrame, "DestImage As RkTavoImage, FrameNumber, [Data]",
               "Reads a frame from the currently open AVI."),
        Method(5, "WriteFrame", &AVI::WriteFrame, "SourceImage As RkTavoImage, [Data]",
               "Writes a frame to the currently open AVI."),
        ReadOnly(6, "Width", &AVI::GetWidth, "", "Width of the images in the AVI."),
        ReadOnly(7, "Height", &AVI::GetHeight, "", "Height of the images in the AVI."),
        ReadOnly(8, "ImageType", &AVI::GetImageType, "", "Type of the images of the AVI.").Returns("RkTavoImageTypes"),
        ReadOnly(9, "NumFrames", &AVI::GetNumFrames, "", "Number of frames in the AVI."),
        ReadOnly(10, "FramesPerSecond", &AVI::GetFramesPerSecond, "", "Number of frames per second of the AVI."),
        ReadOnly(11, "FilterName", &AVI::GetFilterName, "", "Name of the decompression filter used to read this AVI."),
        ReadOnly(12, "HasData", &AVI::GetHasData, "",
                 "Boolean that indicates if this AVI has data attached to its frames."),
        ReadOnly(13, "MaxDataSize", &AVI::GetMaxDataSize, "",
                 "Maximum size of the data attached to the frames of this AVI."),
        Method(14, "GetFilterNames", &AVI::GetFilterNames, "Filters",
               "Returns a list of valid compression filters on your system."),
    });
