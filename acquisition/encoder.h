// The board's quadrature encoder input: phase polarities, filter and divide factor, and the absolute
// position. A setting the client never set takes the board's current value at Configure.
#pragma once

#include "acquisition/acquisition_types.h"
#include "framework/automation/face.h"

class CRkTavoTask;

// The model half: it holds the values and speaks to the driver. A value has to be read together
// with its IsDefault flag.
class CRkTavoEncoder : public CRkControlObject {
    RK_DECLARE_CLASS(CRkTavoEncoder)
  public:
    void CopyFrom(CRkObject* source, CRkObject* reference, CCopyContext* context) override;
    void Exchange(CPropExchange* exchange, CPersistContext* context) override;

    // Overwrites the members whose flag is TRUE with the board's values, and returns the first
    // non-zero status of the writes, or 0.
    long ApplyToSession(TavoSessionId session);
    long ReadPosition();
    long ResetPosition();

    long m_phaseAPolarity = kTavoActiveHigh;
    long m_phaseBPolarity = kTavoActiveHigh;
    // A long because the driver attribute is read and written through a long pointer.
    long m_filter = TRUE;
    long m_divideFactor = 1;
    // These four flags are TRUE until a client sets the property, even to the default value.
    BOOL m_phaseAPolarityIsDefault = TRUE;
    BOOL m_phaseBPolarityIsDefault = TRUE;
    BOOL m_filterIsDefault = TRUE;
    BOOL m_divideFactorIsDefault = TRUE;

  private:
    // The result can be null, and callers check it.
    CRkTavoTask* Task();
};

// The client's half; it holds no settings of its own.
class COleTavoEncoder : public COleDisp {
    RK_DECLARE_CLASS(COleTavoEncoder)
  public:
    static IDispatch* FindOrCreate(CRkModelHost* control, CRkTavoEncoder* encoder);
    CRkTavoEncoder& Encoder() { return ModelOf<CRkTavoEncoder>(*this); }
    long GetPhaseAPolarity() { return Encoder().m_phaseAPolarity; }
    void SetPhaseAPolarity(const VARIANT* value);
    long GetPhaseBPolarity() { return Encoder().m_phaseBPolarity; }
    void SetPhaseBPolarity(const VARIANT* value);
    int GetFilter() { return Encoder().m_filter; }
    void SetFilter(int value);
    long GetDivideFactor() { return Encoder().m_divideFactor; }
    void SetDivideFactor(long value);
    long GetPosition() { return Encoder().ReadPosition(); }
    long ResetPosition() { return Encoder().ResetPosition(); }
};
