// The acquisition task: the model object of the acquisition control. It holds every setting of an
// acquisition, owns the objects that describe the rest of it (images, colour, lookup tables, pulses,
// signals, encoder) and, from the first use of the board on, the session. It configures the board,
// starts and stops acquisitions and reports every outcome through one routine (ReportError), which
// fires the control's error and warning events as its ErrorEventMask selects.
//
// Operations return the driver's status (0 success, negative error, positive warning); the control
// maps it into the module's numbering and raises for a negative one when ExceptionOnError is set.
#pragma once

#include <string>

#include "acquisition/acquisition_types.h"
#include "framework/objects/control_object.h"
#include "vision/core/images/image_list.h"

class CRkTavoColor;
class CRkTavoConf;
class CRkTavoEncoder;
class CRkTavoLookupTables;
class CRkTavoPulse;
class CRkTavoPulses;
class CRkTavoSignal;
class CRkTavoSignals;
class CRkTavoTriggerObj;

// What the task needs of the control that owns it.
class CTavoTaskHost {
  public:
    // The string id of the description of the last error, which the control's method tail raises with.
    virtual void SetPendingDescription(UINT id) = 0;
    virtual UINT GetPendingDescription() = 0;
    virtual void FireStatusEvent(DISPID dispid, long status, long context, const std::string& text) = 0;
    virtual void FireAcquiredImage(long imageIndex) = 0;
    virtual void FireSignalOccurrence(long source, long line, VARIANT* userData, long status, long context,
                                      const std::string& text) = 0;
    // The control's method tail: raises a negative status when ExceptionOnError is set, and returns
    // the status in the module's numbering.
    virtual long MethodTail(long status) = 0;

  protected:
    ~CTavoTaskHost() = default;
};

class CRkTavoTask : public CRkControlObject, public CRkTavoImageListOwner {
    RK_DECLARE_CLASS(CRkTavoTask)
  public:
    static constexpr unsigned long kOptionExceptionOnError = 2;

    CRkTavoTask();
    ~CRkTavoTask() override;

    void CopyFrom(CRkObject* source, CRkObject* reference, CCopyContext* context) override;
    void Exchange(CPropExchange* exchange, CPersistContext* context) override;
    // A configured session is reset and closed before the model is edited.
    void BeginModify() override { ReleaseSessionIfConfigured(TRUE); }
    void OnDefaultModelCreated() override { SetDefaults(); }

    // ---- Configuration (task.cpp) ----
    void SetDefaults();
    CRkTavoConf& Session();  // made on first use
    CRkTavoConf* ExistingSession() const;
    static UINT GetContextText(long context);
    virtual void ReportError(long status, long context, UINT descriptionId = 0);
    CTavoTaskHost* Host();
    // The task of a control (its root model object), or null.
    static CRkTavoTask* OfControl(CRkModelHost* control);
    BOOL ExceptionOnError() const { return (GetOptions() & kOptionExceptionOnError) != 0; }

    void SetInterface(const std::string& name);
    // The checked setters of properties that the control and its pages both set: each refuses what the
    // property refuses, with the property's message.
    void SetROIHeight(long value);
    void SetROIWidth(long value);
    void SetROITop(long value);
    void SetROILeft(long value);
    void SetChannel(long value);
    void SetFrameTimeout(long value);
    void SetImagesPerEvent(long value);
    void SetStopCondition(short value);
    void SetAcquisitionType(long value);
    void SetImageRep(short value);
    CRkObject* AddBufferHolders(long count) override;
    CRkTavoPulse* AddPulse(long index);
    CRkTavoSignal* AddSignal(long index);
    long LoadInterfaceDefaults(BOOL queryNames);

    // Interface queries: with session 0 the interface and a session are opened for the call.
    void ReadLineCounts(const std::string& name, TavoSessionId session);
    void ReadInterfaceInfo(const std::string& name, TavoInterfaceId interfaceId);
    static long GetBoardType(const std::string& name, TavoSessionId session, long* type);
    static BOOL IsColorInterface(const std::string& name, TavoSessionId session);
    static BOOL QuerySignalPageCapability(const std::string& name, TavoSessionId session);
    static BOOL QueryAcquisitionPageCapability(const std::string& name, TavoSessionId session);
    static BOOL SupportsCompositeSnapColor(const std::string& name, TavoSessionId session);

    // ---- Running the board (task_operations.cpp) ----
    void SetAcquisitionState(long state, long status);
    long OpenSession();
    long ReleaseSession(BOOL closeSession);
    void ReleaseSessionIfConfigured(BOOL closeSession);
    long Configure();
    long Start();
    long Stop();
    long Reset() { return ReleaseSession(TRUE); }
    long AcquireImage();
    long LoadInterfaceDefaultsMethod();
    void PostProcessBuffer(long index);
    BOOL IsConfigured();
    BOOL IsAcquiring();

    // Between the control's line and source numbers and the driver's.
    static long MapTriggerLineToDriver(long kind, long number);
    static void MapDriverLineToTrigger(long id, long* kind, long* number);
    static long MapSignalSourceToDriver(long source, long line);
    static void MapDriverSignalToSource(long id, long* source, long* line);
    static long MapSignalSourceToDriver2(long source, long line, uint32_t* type, uint32_t* number);
    static void MapDriverSignalToSource2(uint32_t type, uint32_t number, long* source, long* line);
    static void CheckSignalSource(long kind, long number, uint32_t* type, uint32_t* driverNumber);
    static std::string GetBoardName(uint32_t serialNumber, uint32_t pciId);
    // What the device page shows of a board: opened by name when `interfaceId` is 0 (a failed open
    // leaves the starting values) and closed again. A driver status that reading the board's serial
    // number or PCI id gives is thrown as a DriverStatusError.
    struct DeviceInformation {
        std::string name, revision, connector;
        uint32_t serialNumber = 0, calibrationTime = 0, clockFrequency = 0, onboardMemory = 0;
        uint32_t onboardMemorySize = 0;
    };
    struct DriverStatusError {
        long status;
    };
    static void GetDeviceInformation(const std::string& interfaceName, uint32_t interfaceId, DeviceInformation* info);

    // ---- Held images, signals, status reads, attributes (task_signals.cpp) ----
    long ExtractImage(long imageToExtract, long* imageIndex);
    long ReleaseImage();
    long WaitOnSignal(long source, long polarity, long line, long timeout);
    long EnableSignalOccurrence(long source, long polarity, BOOL rearm, long line, const VARIANT* userData);
    long DisableSignalOccurrences();
    long ReadStatus(uint32_t attribute, long context, BOOL onlyConfigured);
    long FrameCount() { return ReadStatus(kTavoAttrFrameCount, 1024, TRUE); }
    long LastValidImage() { return IsConfigured() ? ReadStatus(kTavoAttrLastValidBuffer, 1024, TRUE) + 1 : 0; }
    long LastValidFrame() { return IsConfigured() ? ReadStatus(kTavoAttrLastValidFrame, 1024, TRUE) + 1 : 0; }
    long LostFrames() { return ReadStatus(kTavoAttrLostFrames, 1024, TRUE); }
    long PortCount() { return ReadStatus(kTavoAttrPortCount, 1024, FALSE); }
    long Port() { return ReadStatus(kTavoAttrPort, 1024, FALSE); }
    double GetAttribute(long attribute, BOOL typeUInt);
    long SetAttribute(long attribute, BOOL typeUInt, const VARIANT* value);
    std::string GetCameraAttribute(const std::string& name);
    long SetCameraAttribute(const std::string& name, const std::string& value);
    long SaveImageToDisk(const std::string& fileName, IDispatch* image);
    long WindowPlot(long window, long imageIndex, long x, long y);
    long SetTrigger(long line, long action, long polarity);
    void GetTrigger(long line, long* action, long* polarity);
    long GetTriggerStatus(long line, long* value);

    // The sub-objects.
    CRkTavoBufferArray* Images() const { return m_images; }
    CRkTavoColor* Color() const { return m_color; }
    CRkTavoLookupTables* LookupTables() const { return m_lookupTables; }
    CRkTavoPulses* Pulses() const { return m_pulses; }
    CRkTavoSignals* Signals() const { return m_signals; }
    CRkTavoEncoder* Encoder() const { return m_encoder; }
    long ImageCount() const;

    // ---- Settings, in the order of the stored layout's meaning ----
    long m_errorEventMask = 16;
    BOOL m_needsConfigure = TRUE;
    std::string m_interface;
    long m_roiHeight = 480;
    long m_roiWidth = 640;
    long m_roiTop = 0;
    long m_roiLeft = 0;
    long m_frameTimeout = 140;
    long m_onboardRAMSize = 0;
    long m_acquisitionWindowHeight = 480;
    long m_acquisitionWindowWidth = 640;
    long m_acquisitionWindowTop = 19;
    long m_acquisitionWindowLeft = 113;
    long m_imagesPerEvent = 1;
    long m_channel = 0;
    short m_imageRep = kTavoRepNone;
    unsigned short m_hScaleMode = 1;
    unsigned short m_vScaleMode = 1;
    unsigned short m_frameFieldMode = kTavoFrameMode;
    long m_acquireField = 1;
    long m_acquisitionType = 0;
    unsigned short m_startField = 1;
    long m_bitsPerPixel = 8;
    long m_interfaceType = 0;
    short m_startCondition = 0;
    short m_stopCondition = 0;
    BOOL m_acquiredImageEnabled = TRUE;
    BOOL m_imageHeld = FALSE;
    BOOL m_vha = FALSE;
    double m_blackReferenceVolt = 0.06;
    double m_whiteReferenceVolt = 0.78;
    double m_calibrationDate;  // an OLE date
    BOOL m_isCalibrated = FALSE;
    long m_captureStopBuffers = 0;

  private:
    long ConfigureROI(TavoSessionId session, uint32_t* left, uint32_t* top, uint32_t* width, uint32_t* height);
    long ConfigureBuffers(TavoSessionId session, uint32_t width, uint32_t height, uint32_t colourKind);
    long ArmSignalWaits(TavoSessionId session);
    void ExchangeOldTriggers(CPersistContext* context);
    void CloseBoardEntry();
    // The board-table entry's thread handle, open while the entry exists.
    HANDLE m_boardThread = nullptr;
    DWORD m_boardThreadId = 0;

    CRkTavoBufferArray* m_images = nullptr;
    CRkTavoColor* m_color = nullptr;
    CRkTavoLookupTables* m_lookupTables = nullptr;
    CRkTavoPulses* m_pulses = nullptr;
    CRkTavoSignals* m_signals = nullptr;
    CRkTavoEncoder* m_encoder = nullptr;
    // The trigger table of the last exchange of an old layout: the persistence context refers to it
    // until the whole exchange has ended.
    CRkTavoTriggerObj* m_exchangedTriggers = nullptr;
};

// The obsolete trigger actions and the signal actions that stand for them.
long TriggerActionToSignalAction(long triggerAction, short stopCondition);
long SignalActionToTriggerAction(long signalAction);

// The image type that holds what the driver writes for an image representation, and its pixel size.
short ImageTypeForRep(long rep, long bitsPerPixel, long colourKind);
long BytesPerPixel(short imageType);

// The OLE date of a time_t, in local time, as the calibration date is shown.
double OleDateFromTime(int64_t seconds);
