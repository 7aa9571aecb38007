// Signals: what the board does with one signal line during an acquisition (wait on it for a trigger,
// drive it, generate a pulse on it, route it, drive the scaled encoder on it), and the collection that
// carries the interface's line counts, the trigger filters and the count of bus lines in use. The
// trigger table keeps the obsolete triggers of old saved controls, which the task turns into signals.
#pragma once

#include <vector>

#include "acquisition/acquisition_types.h"
#include "framework/automation/collection.h"
#include "framework/automation/variant.h"
#include "framework/objects/object_array.h"

class CRkTavoPulse;
class CRkTavoSignals;
class CRkTavoTask;

enum RkTavoSignalLine : long {
    kLineExternal = 0,
    kLineSyncBus = 1,
    kLineIsoIn = 2,
    kLineIsoOut = 3,
    kLineStatus = 4,
    kLineScaledEncoder = 5,
};
enum RkTavoSignalAction : long {
    kActionNoSignal = 0,
    kActionCaptureStart = 1,
    kActionCaptureRetrigger = 2,
    kActionCaptureEveryImage = 3,
    kActionCaptureEveryLine = 4,
    kActionDriveAsserted = 5,
    kActionDriveUnasserted = 6,
    kActionDriveAcquisitionDone = 7,
    kActionDriveAcquisitionInProgress = 8,
    kActionDriveFrameStart = 9,
    kActionDriveFrameDone = 10,
    kActionDriveVsync = 11,
    kActionDriveHsync = 12,
    kActionDrivePixelClock = 13,
    kActionGeneratePulse = 14,
    kActionRouteSignal = 15,
    kActionCaptureStop = 16,
    kActionDriveScaledEncoder = 17,
    kActionLast = kActionDriveScaledEncoder,
};
constexpr long kMaxSyncBusLinesInUse = 4;

class CRkTavoSignal : public CRkControlObject {
    RK_DECLARE_CLASS(CRkTavoSignal)
  public:
    ~CRkTavoSignal() override;
    void CopyFrom(CRkObject* source, CRkObject* reference, CCopyContext* context) override;
    void Exchange(CPropExchange* exchange, CPersistContext* context) override;

    long GetSkipTrigger() const { return m_skipTrigger; }
    void SetSkipTrigger(long value) { SetLongProp(&m_skipTrigger, value); }
    long GetLineNumber() const { return m_lineNumber; }
    long GetLine() const { return m_line; }
    void SetAction(long value) { SetLongInRange(&m_action, value, 0, kActionLast); }
    long GetAction() const { return m_action; }
    void SetPolarity(long value) { SetLongInRange(&m_polarity, value, 0, 1); }
    long GetPolarity() const { return m_polarity; }
    long GetSessionID() const { return m_sessionId; }
    void SetSessionID(long value) { SetLongProp(&m_sessionId, value); }
    long GetDestinationLineNumber() const { return m_destinationLineNumber; }
    void SetDestinationLineNumber(long value) { SetLongProp(&m_destinationLineNumber, value); }
    long GetDestinationLine() const { return m_destinationLine; }
    void SetDestinationLine(long value) { SetLongProp(&m_destinationLine, value); }
    void SetTimeout(long value) { m_timeout = value; }

    void SetLine(long value);
    void SetLineNumber(long value);
    void SetPulse(CRkTavoPulse* pulse);
    CRkTavoPulse* GetPulse() const { return m_pulse; }
    void Initialize(long line, long action, long polarity, long lineNumber, long skip);
    void InitializeFromTrigger(long line, long lineNumber, long action, long polarity);
    // Checks the line number against the interface's lines and finds the driver's line for it;
    // raises -30239 for a line the interface does not have.
    void ResolveInternalLine();
    long Configure();
    BOOL GetStatus();
    long StopPulse();
    BOOL IsCaptureAction() const { return m_action >= kActionCaptureStart && m_action <= kActionCaptureEveryLine; }
    static long MapAction(long action);

  private:
    CRkTavoTask* Task();
    CRkTavoSignals* Collection();
    void MapLine(long kind, long number, long* oldLine, uint32_t* type, uint32_t* driverNumber);
    long ReserveSyncBusLine();
    long GeneratePulse();

    long m_skipTrigger = 0;
    long m_lineNumber = 0;
    long m_line = kLineExternal;
    long m_action = kActionNoSignal;
    long m_polarity = 0;
    CRkTavoPulse* m_pulse = nullptr;  // one reference
    long m_destinationLine = 0;
    long m_destinationLineNumber = 1;
    long m_sessionId = 0;
    long m_internalLine = 0;
    long m_internalLineType = 0;
    long m_internalLineNumber = 0;
    long m_timeout = 120;
    TavoPulseId m_pulseId = 0;
};

class CRkTavoSignals : public CRkTypedArray<CRkTavoSignal> {
    RK_DECLARE_CLASS(CRkTavoSignals)
  public:
    void CopyFrom(CRkObject* source, CRkObject* reference, CCopyContext* context) override;
    void Exchange(CPropExchange* exchange, CPersistContext* context) override;

    void SetSession(TavoSessionId session);
    long ConfigureAll(long timeout, BOOL device5101);
    long ClearAll(TavoSessionId session);
    BOOL HasCaptureSignal() const;

    long m_numExternalLines = 8;
    long m_numSyncBusLines = 7;
    long m_numIsoInLines = 3;
    long m_numIsoOutLines = 3;
    long m_syncBusLinesInUse = 0;
    BOOL m_trigFilterExternal = TRUE;
    BOOL m_trigFilterSyncBus = TRUE;
    long m_sessionId = 0;
};

// Adds through the owning task; a removed signal stops its driver pulse first.
class CRkTavoSignalArrayEditor : public CRkArrayEditor {
    RK_DECLARE_CLASS(CRkTavoSignalArrayEditor)
  public:
    CRkObject* Add(CRkObjectArray* array, long index) override;
    BOOL Remove(CRkObjectArray* array, long index) override;
    const CRuntimeClass* GetArrayClass() const override { return RuntimeClassOf<CRkTavoSignals>(); }
};

// The trigger table of controls saved before signals existed: (line, action, polarity) records.
class CRkTavoTriggerObj : public CRkControlObject {
    RK_DECLARE_CLASS(CRkTavoTriggerObj)
  public:
    struct TriggerStruct {
        int32_t line;  // 0-6 bus lines 0-6, 7-10 external lines 0-3
        int32_t action;
        int32_t polarity;
    };
    static_assert(sizeof(TriggerStruct) == 12);
    static constexpr long kMaxRecords = 1 << 20;

    void CopyFrom(CRkObject* source, CRkObject* reference, CCopyContext* context) override;
    void Exchange(CPropExchange* exchange, CPersistContext* context) override;
    std::vector<TriggerStruct>& Records() { return m_records; }

  private:
    std::vector<TriggerStruct> m_records;
};

class COleRkTavoSignal : public COleDisp {
    RK_DECLARE_CLASS(COleRkTavoSignal)
  public:
    static IDispatch* FindOrCreate(CRkModelHost* control, CRkObject* signal, CRkObject* extra);
    CRkTavoSignal& Signal() { return ModelOf<CRkTavoSignal>(*this); }
    IDispatch* GetPulse();
    void SetPulse(IDispatch* pulse);
    int GetStatus() { return Signal().GetStatus(); }
    void Initialize(short line, short action, short polarity, Optional lineNumber, Optional skipTrigger);
};

class COleTavoSignals : public COleCollection {
    RK_DECLARE_CLASS(COleTavoSignals)
  public:
    static IDispatch* FindOrCreate(CRkModelHost* control, CRkTavoSignals* signals);
    CRkTavoSignals& Signals() { return *static_cast<CRkTavoSignals*>(Array(TRUE)); }
    IDispatch* Add();
};
