// The task's operations beside running an acquisition: held images, signal waits and occurrences,
// status reads, raw and camera attributes, saving and plotting an image, and the obsolete triggers.
#include <algorithm>
#include <vector>

#include "acquisition/session.h"
#include "acquisition/signals.h"
#include "acquisition/task.h"
#include "framework/errors/errors.h"
#include "vision/core/binding/vision_library.h"

namespace {
constexpr size_t kCameraTextSize = 256;
constexpr long kBoardEvents = 5;  // signal sources 0..4, one callback entry each

// The obsolete trigger lines: 0-6 bus lines 0-6, 7-10 external lines 0-3.
void TriggerLineToSignalLine(long line, long* kind, long* number) {
    *kind = line >= 7 ? kLineExternal : kLineSyncBus;
    *number = line >= 7 ? line - 7 : line;
}

CRkTavoSignal* FindSignal(CRkTavoSignals* signals, long kind, long number, bool withAction) {
    for (long i = 0; signals && i < signals->GetCount(); ++i) {
        CRkTavoSignal* signal = signals->GetAt(i);
        if (signal && signal->GetLine() == kind && signal->GetLineNumber() == number &&
            (!withAction || signal->GetAction() != kActionNoSignal))
            return signal;
    }
    return nullptr;
}
}  // namespace

long CRkTavoTask::ExtractImage(long imageToExtract, long* imageIndex) {
    if (imageToExtract == 0) RaiseError(kScodeWrongObject, kStrValueMustBePositive, -1);
    long status = 0;
    if (IsAcquiring()) {
        if (m_imageHeld) status = ReleaseImage();
        if (status >= 0) {
            uint32_t bufferNumber = 0;
            uintptr_t address = 0;
            status = imgSessionExamineBuffer(Session().m_sessionId, static_cast<uint32_t>(imageToExtract - 1),
                                             &bufferNumber, &address);
            const long count = std::max<long>(ImageCount(), 1);
            *imageIndex = static_cast<long>(bufferNumber % static_cast<uint32_t>(count)) + 1;
            m_imageHeld = status >= 0;
        }
    }
    ReportError(status, kContextAcquiring);
    return status;
}

long CRkTavoTask::ReleaseImage() {
    if (!IsAcquiring()) return 0;
    const long status = imgSessionReleaseBuffer(Session().m_sessionId);
    if (status >= 0) m_imageHeld = FALSE;
    ReportError(status, kContextAcquiring);
    return status;
}

long CRkTavoTask::WaitOnSignal(long source, long polarity, long line, long timeout) {
    long status = 0;
    if (!Session().IsOpen()) status = OpenSession();
    if (status >= 0 && source != kTavoSourceImmediate) {
        const TavoSessionId session = Session().m_sessionId;
        if (!DriverAtLeast(rk::binding::kDriverVersion3_1)) {
            const long id = MapSignalSourceToDriver(source, line);
            status = id == -1 ? kErrorBadSignal
                              : imgSessionWaitSignal(session, static_cast<uint32_t>(id),
                                                     static_cast<uint32_t>(polarity), static_cast<uint32_t>(timeout));
        } else {
            uint32_t type = 0, number = 0;
            MapSignalSourceToDriver2(source, line, &type, &number);
            status = imgSessionWaitSignal2(session, type, number, static_cast<uint32_t>(polarity),
                                           static_cast<uint32_t>(timeout));
        }
    }
    ReportError(status, kContextSignalIO);
    return status;
}

long CRkTavoTask::EnableSignalOccurrence(long source, long polarity, BOOL rearm, long line, const VARIANT* userData) {
    CRkTavoConf& session = Session();
    const long external = m_signals->m_numExternalLines, bus = m_signals->m_numSyncBusLines;
    const long isoIn = m_signals->m_numIsoInLines;
    session.EnsureCallbacks(static_cast<size_t>(std::max<long>(0, external + bus + isoIn) + kBoardEvents));
    long status = 0;
    if (source != kTavoSourceImmediate) {
        // The entry of the source and line; a line the interface does not have has none.
        long index = -1;
        if (source >= 0 && source < kBoardEvents) index = source;
        if (source == kTavoSourceExternalLine && line >= 0 && line < external) index = line + kBoardEvents;
        if (source == kTavoSourceBusLine && line >= 0 && line < bus) index = line + kBoardEvents + external;
        if (source == kTavoSourceIsolatedInLine && line >= 0 && line < isoIn)
            index = line + kBoardEvents + external + bus;
        CallbackStruct* entry = index >= 0 ? session.Callback(static_cast<size_t>(index)) : nullptr;
        if (!entry) {
            status = kErrorBadSignal;
        } else {
            entry->session = &session;
            entry->rearm = rearm;
            // The value itself: a variable passed by reference must not be kept as a pointer.
            VariantClear(&entry->userData);
            if (userData) ThrowOleExceptionIfFailed(VariantCopyInd(&entry->userData, const_cast<VARIANT*>(userData)));
            if (!DriverAtLeast(rk::binding::kDriverVersion3_1)) {
                const long id = MapSignalSourceToDriver(source, line);
                if (id == -1) {
                    status = kErrorBadSignal;
                } else {
                    entry->armed = TRUE;
                    entry->driverSignal = id;
                }
            } else {
                uint32_t type = 0, number = 0;
                MapSignalSourceToDriver2(source, line, &type, &number);
                entry->armed = TRUE;
                entry->driverSignal = static_cast<long>(type);
                entry->driverSignalNumber = static_cast<long>(number);
            }
            if (entry->armed) entry->polarity = polarity;
        }
    }
    m_needsConfigure = TRUE;
    return status;
}

long CRkTavoTask::DisableSignalOccurrences() {
    CRkTavoConf& session = Session();
    if (session.IsConfigured()) session.CancelSignalWaits();
    for (size_t i = 0; i < session.CallbackCount(); ++i) session.Callback(i)->armed = FALSE;
    ReportError(0, kContextSignalIO);
    return 0;
}

long CRkTavoTask::ReadStatus(uint32_t attribute, long context, BOOL onlyConfigured) {
    if (onlyConfigured && !IsConfigured()) return 0;
    CRkTavoConf* session = ExistingSession();
    uint32_t value = 0;
    const long status = imgGetAttribute(session ? session->m_sessionId : 0, attribute, &value);
    ReportError(status, context);
    return static_cast<int32_t>(value);
}

// A raw attribute is read and written as the driver keeps it: a request of the other kind (an integer
// for a double attribute, or the reverse) would pass a number as an address, and is refused.
double CRkTavoTask::GetAttribute(long attribute, BOOL typeUInt) {
    long status = Session().IsOpen() ? 0 : OpenSession();
    double result = 0;
    if (status >= 0) {
        const bool isDouble = TavoAttributeIsDouble(static_cast<uint32_t>(attribute)) != 0;
        if (isDouble == (typeUInt != FALSE)) {
            status = kErrorInvalidParameter;
        } else if (typeUInt) {
            uint32_t value = 0;
            status = imgGetAttribute(Session().m_sessionId, static_cast<uint32_t>(attribute), &value);
            result = static_cast<int32_t>(value);
        } else {
            status = imgGetAttribute(Session().m_sessionId, static_cast<uint32_t>(attribute), &result);
        }
    }
    ReportError(status, kContextPropertyRead);
    if (CTavoTaskHost* host = Host()) host->MethodTail(status);
    return result;
}

long CRkTavoTask::SetAttribute(long attribute, BOOL typeUInt, const VARIANT* value) {
    VARIANT number;
    VariantInit(&number);
    ThrowOleExceptionIfFailed(automation::ChangeVariantType(&number, value, 0, VT_R8));
    double converted = number.dblVal;
    long status = Session().IsOpen() ? 0 : OpenSession();
    if (status >= 0) {
        const bool isDouble = TavoAttributeIsDouble(static_cast<uint32_t>(attribute)) != 0;
        if (isDouble == (typeUInt != FALSE))
            status = kErrorInvalidParameter;
        else if (typeUInt)
            status = imgSetAttribute(Session().m_sessionId, static_cast<uint32_t>(attribute),
                                     static_cast<uint32_t>(static_cast<int64_t>(converted)));
        else
            status = imgSetAttribute(Session().m_sessionId, static_cast<uint32_t>(attribute),
                                     reinterpret_cast<uintptr_t>(&converted));
    }
    ReportError(status, kContextPropertyRead);
    return status;
}

std::string CRkTavoTask::GetCameraAttribute(const std::string& name) {
    long status = Session().IsOpen() ? 0 : OpenSession();
    std::string result;
    if (status >= 0) {
        char buffer[kCameraTextSize] = {};
        status = imgGetCameraAttributeString(Session().m_sessionId, name.c_str(), buffer, kCameraTextSize);
        buffer[kCameraTextSize - 1] = 0;
        if (status == 0) result = buffer;
    }
    ReportError(status, kContextCameraAttribute);
    if (CTavoTaskHost* host = Host()) host->MethodTail(status);
    return result;
}

long CRkTavoTask::SetCameraAttribute(const std::string& name, const std::string& value) {
    long status = Session().IsOpen() ? 0 : OpenSession();
    if (status >= 0) status = imgSetCameraAttributeString(Session().m_sessionId, name.c_str(), value.c_str());
    ReportError(status, kContextCameraAttribute);
    return status;
}

long CRkTavoTask::SaveImageToDisk(const std::string& fileName, IDispatch* imageArgument) {
    RkTavoBufferPtr argument(imageArgument);
    long status = Session().IsOpen() ? 0 : OpenSession();
    if (status < 0) {
        ReportError(status, kContextSaving);
        return status;
    }
    if (argument.IsNull()) RaiseInvalidImage();
    TavoImage* image = nullptr;
    argument.Get()->GetImage(&image, FALSE);
    TavoImageInfo info{};
    tavoGetImageInfo(image, &info);
    // The driver reads the session's region at its row pitch: an image that holds less is refused.
    const TavoSessionId session = Session().m_sessionId;
    uint32_t top = 0, left = 0, height = 0, width = 0;
    long rowPixels = 0, colourKind = kTavoPixelFormatMono;
    imgSessionGetROI(session, &top, &left, &height, &width);
    GetLongAttribute(session, kTavoAttrRowPixels, &rowPixels);
    GetLongAttribute(session, kTavoAttrPixelFormat, &colourKind);
    if (rowPixels <= 0) rowPixels = static_cast<long>(width);
    const int64_t driverBytes = BytesPerPixel(ImageTypeForRep(m_imageRep, m_bitsPerPixel, colourKind));
    const int64_t imageBytes = BytesPerPixel(static_cast<short>(info.imageType));
    const int64_t needed =
        height == 0 ? 0 : (int64_t{height} - 1) * rowPixels * driverBytes + int64_t{width} * driverBytes;
    const int64_t available = info.height <= 0 ? 0
                                               : (int64_t{info.height} - 1) * info.pixelsPerLine * imageBytes +
                                                     int64_t{info.width} * imageBytes;
    if (!info.firstPixel || needed == 0 || needed > available || driverBytes != imageBytes)
        status = kErrorInvalidParameter;
    else
        status = imgSessionSaveBufferEx(session, info.firstPixel, fileName.c_str());
    ReportError(status, kContextSaving);
    return status;
}

long CRkTavoTask::WindowPlot(long window, long imageIndex, long x, long y) {
    const HWND handle = reinterpret_cast<HWND>(static_cast<intptr_t>(window));
    if (!IsWindow(handle)) {
        ReportError(kErrorInvalidParameter, kContextPlotting);
        return kErrorInvalidParameter;
    }
    CRkTavoBufferHolder* holder = nullptr;
    if (imageIndex >= 1 && imageIndex <= ImageCount())
        for (long i = 0, seen = 0; i < m_images->GetCount(); ++i)
            if (CRkTavoBufferHolder* item = m_images->GetAt(i); item && ++seen == imageIndex) holder = item;
    if (!holder) RaiseError(kScodeInvalidArgument, kStrInvalidIndex, -1);
    TavoImage* image = nullptr;
    holder->GetBuffer(FALSE)->GetImageReadOnly(&image);
    TavoImageInfo info{};
    tavoGetImageInfo(image, &info);
    long bytes = 0;
    uint32_t flag = 0;
    if (info.imageType == kImageU8) bytes = 1;
    if (info.imageType == kImageRGB32) bytes = 4, flag = 4;
    if (bytes == 0) {  // only 8-bit and 32-bit colour images can be plotted
        ReportError(kErrorInvalidParameter, kContextPlotting);
        return kErrorInvalidParameter;
    }
    const long row = bytes * info.width;
    const long aligned = row & ~3L;
    if (aligned == 0 || info.height <= 0 || !info.firstPixel) return 0;
    std::vector<uint8_t> copy;
    const void* pixels = info.firstPixel;
    if (aligned != row || row != bytes * info.pixelsPerLine) {
        copy.assign(static_cast<size_t>(aligned) * info.height, 0);
        const auto* source = static_cast<const uint8_t*>(info.firstPixel);
        for (long r = 0; r < info.height; ++r)
            std::copy_n(source + static_cast<size_t>(r) * bytes * info.pixelsPerLine, aligned,
                        copy.data() + static_cast<size_t>(r) * aligned);
        pixels = copy.data();
    }
    const long status =
        imgPlot(reinterpret_cast<uintptr_t>(handle), pixels, 0, 0, static_cast<uint32_t>(aligned / bytes),
                static_cast<uint32_t>(info.height), static_cast<uint32_t>(x), static_cast<uint32_t>(y), flag);
    ReportError(status, kContextPlotting);
    return status;
}

long CRkTavoTask::SetTrigger(long line, long action, long polarity) {
    long kind = 0, number = 0;
    TriggerLineToSignalLine(line, &kind, &number);
    const long signalAction = TriggerActionToSignalAction(action, m_stopCondition);
    if (CRkTavoSignal* signal = FindSignal(m_signals, kind, number, false)) {
        signal->SetPolarity(polarity);
        signal->SetAction(signalAction);
    } else {
        CRkTavoSignal* added = AddSignal(-1);
        added->SetPolarity(polarity);
        added->SetAction(signalAction);
        added->SetLine(kind);
        added->SetLineNumber(number);
    }
    ReportError(0, kContextSignalIO);
    return 0;
}

void CRkTavoTask::GetTrigger(long line, long* action, long* polarity) {
    *action = 0;
    *polarity = 0;
    long kind = 0, number = 0;
    TriggerLineToSignalLine(line, &kind, &number);
    if (const CRkTavoSignal* signal = FindSignal(m_signals, kind, number, false)) {
        *polarity = signal->GetPolarity();
        *action = SignalActionToTriggerAction(signal->GetAction());
    }
}

long CRkTavoTask::GetTriggerStatus(long line, long* value) {
    if (IsAcquiring()) {
        ReportError(kErrorAcquisitionActive, kContextSignalIO);
        return kErrorAcquisitionActive;
    }
    if (m_needsConfigure) {
        const long configured = Configure();
        ReportError(configured, kContextSignalIO);
        if (configured < 0) return configured;
        m_needsConfigure = FALSE;
    }
    long kind = 0, number = 0;
    TriggerLineToSignalLine(line, &kind, &number);
    const long driverLine = MapTriggerLineToDriver(kind, number);
    const CRkTavoSignal* signal = FindSignal(m_signals, kind, number, true);
    uint32_t read = 0;
    const long status = imgSessionTriggerRead(Session().m_sessionId, static_cast<uint32_t>(driverLine),
                                              signal ? static_cast<uint32_t>(signal->GetPolarity()) : 0, &read);
    if (status == 0) *value = static_cast<long>(read);
    ReportError(status, kContextSignalIO);
    return status;
}
