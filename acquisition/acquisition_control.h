// The acquisition control RkTavo: an invisible control that configures a frame-grabber board,
// acquires into its image list once or continuously, drives triggers, pulses and signal lines, and
// fires AcquiredImage, SignalOccurrence, TavoError and TavoWarning on its own thread. All its state
// is its task (CRkTavoTask); the control forwards to it and turns statuses into results.
#pragma once

#include "acquisition/task.h"
#include "framework/automation/variant.h"
#include "framework/controls/model_control.h"

constexpr const char* kAcquisitionControlName = "RkTavo";

class CTavoCtrl : public CRkOleControl, public CTavoTaskHost {
    RK_DECLARE_CLASS(CTavoCtrl)
  public:
    CTavoCtrl();
    std::vector<CLSID> GetPropPageIDs() override;

    BOOL ExchangeModel(CPropExchange* exchange, CPersistContext* context, CRkObject** model) override;
    CRkObject* CreateDefaultModel() override;
    void OnModelChanged(BOOL persistent, long value) override;
    BOOL OnProperties(LPMSG message, HWND parent, LPCRECT rect) override;
    UINT GetUserTypeNameID() override { return 1; }

    // CTavoTaskHost
    void SetPendingDescription(UINT id) override { m_pendingDescription = id; }
    UINT GetPendingDescription() override { return m_pendingDescription; }
    void FireStatusEvent(DISPID dispid, long status, long context, const std::string& text) override;
    void FireAcquiredImage(long imageIndex) override;
    void FireSignalOccurrence(long source, long line, VARIANT* userData, long status, long context,
                              const std::string& text) override;
    long MethodTail(long status) override;

    CRkTavoTask& Task();

    // Properties kept by the task.
    std::string GetInterface() { return Task().m_interface; }
    void SetInterface(const std::string& name) { Task().SetInterface(name); }
    long GetROIHeight() { return Task().m_roiHeight; }
    void SetROIHeight(long value);
    long GetROIWidth() { return Task().m_roiWidth; }
    void SetROIWidth(long value);
    short GetStopCondition() { return Task().m_stopCondition; }
    void SetStopCondition(short value) { Task().SetStopCondition(value); }
    int GetAcquiredImageEnabled() { return Task().m_acquiredImageEnabled != 0; }
    void SetAcquiredImageEnabled(int value);
    long GetImagesPerEvent() { return Task().m_imagesPerEvent; }
    void SetImagesPerEvent(long value);
    short GetHScaleMode() { return static_cast<short>(Task().m_hScaleMode); }
    void SetHScaleMode(short value) { SetScaleMode(&Task().m_hScaleMode, value); }
    short GetVScaleMode() { return static_cast<short>(Task().m_vScaleMode); }
    void SetVScaleMode(short value) { SetScaleMode(&Task().m_vScaleMode, value); }
    int GetExceptionOnError() { return Task().ExceptionOnError(); }
    void SetExceptionOnError(int value) { Task().SetOption(CRkTavoTask::kOptionExceptionOnError, value); }
    long GetErrorEventMask() { return Task().m_errorEventMask; }
    void SetErrorEventMask(long value) { Task().SetLongProp(&Task().m_errorEventMask, value); }
    long GetROITop() { return Task().m_roiTop; }
    void SetROITop(long value);
    long GetROILeft() { return Task().m_roiLeft; }
    void SetROILeft(long value);
    short GetFrameFieldMode() { return static_cast<short>(Task().m_frameFieldMode); }
    void SetFrameFieldMode(short value);
    long GetChannel() { return Task().m_channel; }
    void SetChannel(long value);
    double GetColorBrightness();
    void SetColorBrightness(double value);
    double GetColorContrast();
    void SetColorContrast(double value);
    double GetColorSaturation();
    void SetColorSaturation(double value);
    short GetColorMode();
    void SetColorMode(short value);
    long GetColorAverageCount();
    void SetColorAverageCount(long value);
    short GetColorImageRep() { return Task().m_imageRep; }
    void SetColorImageRep(short value) { Task().SetImageRep(value); }
    long GetFrameTimeout() { return Task().m_frameTimeout; }
    void SetFrameTimeout(long value);
    short GetStartCondition() { return Task().m_startCondition; }
    void SetStartCondition(short value);
    long GetInterfaceType() { return Task().m_interfaceType; }
    int GetAcquisitionInProgress() { return Task().IsAcquiring(); }
    long GetAcquireField() { return Task().m_acquireField; }
    void SetAcquireField(long value);
    long GetLookupTable();
    void SetLookupTable(long value);
    long GetAcquisitionType() { return Task().m_acquisitionType; }
    void SetAcquisitionType(long value);
    long GetAcquisitionWindowTop() { return Task().m_acquisitionWindowTop; }
    long GetAcquisitionWindowLeft() { return Task().m_acquisitionWindowLeft; }
    long GetAcquisitionWindowWidth() { return Task().m_acquisitionWindowWidth; }
    long GetAcquisitionWindowHeight() { return Task().m_acquisitionWindowHeight; }
    long GetBitsPerPixel() { return Task().m_bitsPerPixel; }
    double GetBlackReferenceVolt() { return Task().m_blackReferenceVolt; }
    void SetBlackReferenceVolt(double value);
    double GetWhiteReferenceVolt() { return Task().m_whiteReferenceVolt; }
    void SetWhiteReferenceVolt(double value);
    long GetImageRep() { return Task().m_imageRep; }
    void SetImageRep(long value);
    long GetOnboardRAMSize() { return Task().m_onboardRAMSize; }
    long GetStartField() { return Task().m_startField; }
    void SetStartField(long value);
    int GetVHA() { return Task().m_vha != 0; }
    void SetVHA(int value);
    long GetSessionID();
    int GetIsCalibrated() { return Task().m_isCalibrated != 0; }
    VARIANT GetCalibrationDate();
    long GetCaptureStopBuffers() { return Task().m_captureStopBuffers; }
    void SetCaptureStopBuffers(long value);

    // Status reads.
    long GetFrameCount() { return Task().FrameCount(); }
    long GetLastValidImage() { return Task().LastValidImage(); }
    long GetLastValidFrame() { return Task().LastValidFrame(); }
    long GetLostFrames() { return Task().LostFrames(); }
    long GetPortCount() { return Task().PortCount(); }
    long GetPort() { return Task().Port(); }

    // Objects.
    IDispatch* GetImages();
    IDispatch* GetColor();
    IDispatch* GetPulses();
    IDispatch* GetSignals();
    IDispatch* GetEncoder();

    // Methods.
    long Start() { return MethodTail(Task().Start()); }
    long Stop() { return MethodTail(Task().Stop()); }
    long Reset() { return MethodTail(Task().Reset()); }
    long AcquireImage() { return MethodTail(Task().AcquireImage()); }
    long Configure() { return MethodTail(Task().Configure()); }
    long LoadInterfaceDefaults() { return MethodTail(Task().LoadInterfaceDefaultsMethod()); }
    long SetTrigger(short line, short action, short polarity);
    void GetTrigger(short line, long* action, long* polarity);
    long GetTriggerStatus(short line, automation::BoolOutput status);
    long WindowPlot(long window, Optional imageIndex, Optional x, Optional y);
    VARIANT GetCameraAttribute(const std::string& name);
    void SetCameraAttribute(const std::string& name, const VARIANT* value);
    void SetUserLookupTable(long kind, const VARIANT* table);
    long WaitOnSignal(long signal, long polarity, Optional line, Optional timeout);
    long ExtractImage(Optional imageToExtract, VARIANT* imageIndex);
    long ReleaseImage() { return Task().ReleaseImage(); }
    long SaveImageToDisk(const std::string& fileName, IDispatch* image);
    long EnableSignalOccurrence(long signal, long polarity, int rearm, Optional line, Optional userData);
    long DisableSignalOccurrences() { return MethodTail(Task().DisableSignalOccurrences()); }
    VARIANT GetAttribute(long attribute, int typeUInt);
    void SetAttribute(long attribute, int typeUInt, const VARIANT* value);

  private:
    void SetScaleMode(unsigned short* member, short value);
    UINT m_pendingDescription = 0;
};
