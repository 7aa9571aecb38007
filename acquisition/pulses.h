// A pulse: a timed output that the board generates on a signal line when its trigger occurs. A signal
// whose action is "generate pulse" refers to one; the driver pulse lives in that signal.
#pragma once

#include "framework/automation/collection.h"
#include "framework/automation/variant.h"
#include "framework/objects/object_array.h"

enum RkTavoPulseUnits : long { kPulseUnitSeconds = 0, kPulseUnitScaledEncoderCounts = 1 };

class CRkTavoPulse : public CRkControlObject {
    RK_DECLARE_CLASS(CRkTavoPulse)
  public:
    void CopyFrom(CRkObject* source, CRkObject* reference, CCopyContext* context) override;
    void Exchange(CPropExchange* exchange, CPersistContext* context) override;

    double GetDelay() const { return m_delay; }
    BOOL SetDelay(double value);
    double GetWidth() const { return m_width; }
    BOOL SetWidth(double value);
    short GetSignalLineNumber() const { return m_signalLineNumber; }
    BOOL SetSignalLineNumber(long value);
    short GetAction() const { return static_cast<short>(m_action); }
    BOOL SetAction(long value) { return SetUShortInRange(&m_action, value, 0, 2); }
    short GetSignalSource() const { return static_cast<short>(m_signalSource); }
    BOOL SetSignalSource(long value) { return SetUShortInRange(&m_signalSource, value, 0, 8); }
    short GetSignalPolarity() const { return static_cast<short>(m_signalPolarity); }
    BOOL SetSignalPolarity(long value) { return SetUShortInRange(&m_signalPolarity, value, 0, 1); }
    long GetUnits() const { return m_units; }
    BOOL SetUnits(long value) { return SetLongInRange(&m_units, value, 0, 1); }
    // Delay, width and line number through their ranges; the caller checks the three enumerations.
    void Initialize(double delay, double width, short action, short polarity, short source, short lineNumber);

  private:
    BOOL StoreUShort(unsigned short* member, short value);

    double m_delay = 1.0;
    double m_width = 1.0;
    unsigned short m_action = 0;
    unsigned short m_signalSource = 5;
    unsigned short m_signalPolarity = 0;
    short m_signalLineNumber = 0;
    long m_units = kPulseUnitSeconds;
};

class CRkTavoPulses : public CRkTypedArray<CRkTavoPulse> {
    RK_DECLARE_CLASS(CRkTavoPulses)
};

// Adds through the owning task, so that a new pulse has its defaults and a unique name.
class CRkTavoPulseArrayEditor : public CRkArrayEditor {
    RK_DECLARE_CLASS(CRkTavoPulseArrayEditor)
  public:
    CRkObject* Add(CRkObjectArray* array, long index) override;
    const CRuntimeClass* GetArrayClass() const override { return RuntimeClassOf<CRkTavoPulses>(); }
};

class COleRkTavoPulse : public COleDisp {
    RK_DECLARE_CLASS(COleRkTavoPulse)
  public:
    static IDispatch* FindOrCreate(CRkModelHost* control, CRkObject* pulse, CRkObject* extra);
    CRkTavoPulse& Pulse() { return ModelOf<CRkTavoPulse>(*this); }
    void Initialize(double delay, double width, short action, short polarity, short source, Optional lineNumber);
};

// RkTavoPulses: the task's pulses as a collection.
class COleTavoPulses : public COleCollectionAdd {
    RK_DECLARE_CLASS(COleTavoPulses)
  public:
    static IDispatch* FindOrCreate(CRkModelHost* control, CRkTavoPulses* pulses);
};
