/*
 * Keeps the settings of a board's quadrature encoder input, copies and saves them with the
 * control, and exchanges them with the driver. Clients work through COleTavoEncoder, whose setters
 * write straight into the CRkTavoEncoder model and clear the matching IsDefault flag.
 * ApplyToSession later goes by those flags to decide whether a setting is sent as it stands or is
 * first refilled from the board. ReadPosition and ResetPosition reach the driver at once, through
 * the session that the task already has, and report their status through the task.
 */
#include "acquisition/encoder.h"

#include "acquisition/session.h"
#include "acquisition/task.h"
#include "framework/errors/errors.h"
#include "framework/persistence/persist_context.h"

using automation::Method;
using automation::Property;
using automation::ReadOnly;

RK_IMPLEMENT_MODEL(CRkTavoEncoder, CRkControlObject, "CRkTavoEncoder")
RK_IMPLEMENT_MODEL(COleTavoEncoder, COleDisp, "COleTavoEncoder")

namespace {
// A polarity of the enumeration; True, as older clients pass it, is active low.
long ReadPolarity(const VARIANT* value) {
    const VARIANT* given = DerefVariant(value);
    // Booleans are sorted out before the conversion: as VT_I4, VARIANT_TRUE would become the
    // number -1 and could no longer be told from a numeric argument.
    if (given->vt == VT_BOOL) return given->boolVal ? kTavoActiveLow : kTavoActiveHigh;
    VARIANT number;
    VariantInit(&number);
    ThrowOleExceptionIfFailed(automation::ChangeVariantType(&number, given, 0, VT_I4));
    if (number.lVal != kTavoActiveHigh && number.lVal != kTavoActiveLow)
        RaiseError(kScodeWrongObject, kStrValueNotInEnumeration, -1);
    return number.lVal;
}
}  // namespace

CRkTavoTask* CRkTavoEncoder::Task() { return CRkTavoTask::OfControl(GetControl()); }

void CRkTavoEncoder::CopyFrom(CRkObject* source, CRkObject* reference, CCopyContext* context) {
    CRkControlObject::CopyFrom(source, reference, context);
    const auto* from = static_cast<CRkTavoEncoder*>(source);
    m_phaseAPolarity = from->m_phaseAPolarity;
    m_phaseBPolarity = from->m_phaseBPolarity;
    m_filter = from->m_filter;
    m_divideFactor = from->m_divideFactor;
    // The flags travel with the values; without them a copy would not know which of its settings
    // ApplyToSession has to refill from the board.
    m_phaseAPolarityIsDefault = from->m_phaseAPolarityIsDefault;
    m_phaseBPolarityIsDefault = from->m_phaseBPolarityIsDefault;
    m_filterIsDefault = from->m_filterIsDefault;
    m_divideFactorIsDefault = from->m_divideFactorIsDefault;
}

void CRkTavoEncoder::Exchange(CPropExchange* exchange, CPersistContext* context) {
    CRkControlObject::Exchange(exchange, context);
    context->PX_Long("PhaseAPolarity", m_phaseAPolarity, kTavoActiveHigh);
    context->PX_Long("PhaseBPolarity", m_phaseBPolarity, kTavoActiveHigh);
    // The filter is saved as a Boolean although the member is a long, so a stored 5 is exchanged
    // as TRUE and the member is normalised on saving as well as on loading.
    BOOL filter = m_filter != 0;
    context->PX_Bool("Filter", filter, TRUE);
    m_filter = filter;
    context->PX_Long("DivideFactor", m_divideFactor, 1);
    // Saved so that a loaded control still tells a value the client chose from one that merely
    // equals the default.
    context->PX_Bool("PhaseAPolarityIsDefault", m_phaseAPolarityIsDefault, TRUE);
    context->PX_Bool("PhaseBPolarityIsDefault", m_phaseBPolarityIsDefault, TRUE);
    context->PX_Bool("FilterIsDefault", m_filterIsDefault, TRUE);
    context->PX_Bool("DivideFactorIsDefault", m_divideFactorIsDefault, TRUE);
}

long CRkTavoEncoder::ApplyToSession(TavoSessionId session) {
    // The table holds pointers to the members, so what the first loop reads from the board is what
    // the second loop writes.
    const struct {
        uint32_t attribute;
        long* value;
        BOOL isDefault;
    } settings[] = {
        {kTavoAttrEncoderPhaseAPolarity, &m_phaseAPolarity, m_phaseAPolarityIsDefault},
        {kTavoAttrEncoderPhaseBPolarity, &m_phaseBPolarity, m_phaseBPolarityIsDefault},
        {kTavoAttrEncoderFilter, &m_filter, m_filterIsDefault},
        {kTavoAttrEncoderDivideFactor, &m_divideFactor, m_divideFactorIsDefault},
    };
    // The statuses of these reads are not kept; the result comes from the writes alone.
    for (const auto& setting : settings)
        if (setting.isDefault) GetLongAttribute(session, setting.attribute, setting.value);
    long first = 0, status = 0;
    // A failed write does not stop the ones after it. The first non-zero status is returned, so
    // with statuses 0, -5, 0, -7 the caller gets -5.
    for (const auto& setting : settings) {
        status = SetLongAttribute(session, setting.attribute, *setting.value);
        if (first == 0) first = status;
    }
    return first != 0 ? first : status;
}

long CRkTavoEncoder::ReadPosition() {
    CRkTavoTask* task = Task();
    CRkTavoConf* session = task ? task->ExistingSession() : nullptr;
    long position = 0;
    // Without a task or an open session the driver is asked with session 0; no session is opened
    // just to read the position. The status then goes the usual way through the task.
    const long status = GetLongAttribute(session ? session->m_sessionId : 0, kTavoAttrEncoderPosition, &position);
    if (task) {
        task->ReportError(status, kContextSignalIO);
        if (CTavoTaskHost* host = task->Host()) host->MethodTail(status);
    }
    return position;
}

long CRkTavoEncoder::ResetPosition() {
    CRkTavoTask* task = Task();
    CRkTavoConf* session = task ? task->ExistingSession() : nullptr;
    // The reset call is made only with a driver of version 3.5 or later; with an older one the
    // result is IMG_ERR_NCAP and the driver is not called.
    const long status = DriverAtLeast(rk::binding::kDriverVersion3_5)
                            ? imgEncoderResetPosition(session ? session->m_sessionId : 0)
                            : IMG_ERR_NCAP;
    if (!task) return status;
    task->ReportError(status, kContextSignalIO);
    CTavoTaskHost* host = task->Host();
    // Here the result of MethodTail is what the client receives, whereas ReadPosition drops it
    // because its return value is the position.
    return host ? host->MethodTail(status) : status;
}

IDispatch* COleTavoEncoder::FindOrCreate(CRkModelHost* control, CRkTavoEncoder* encoder) {
    return COleDisp::FindOrCreate(control, encoder, RuntimeClassOf<COleTavoEncoder>(), RuntimeClassOf<CRkTavoEncoder>(),
                                  nullptr);
}

void COleTavoEncoder::SetPhaseAPolarity(const VARIANT* value) {
    CRkTavoEncoder& encoder = Encoder();
    // The value is checked before anything is stored: when ReadPolarity raises, both the old
    // polarity and its IsDefault flag stay as they were.
    encoder.m_phaseAPolarity = ReadPolarity(value);
    encoder.m_phaseAPolarityIsDefault = FALSE;
}

void COleTavoEncoder::SetPhaseBPolarity(const VARIANT* value) {
    CRkTavoEncoder& encoder = Encoder();
    encoder.m_phaseBPolarity = ReadPolarity(value);
    encoder.m_phaseBPolarityIsDefault = FALSE;
}

void COleTavoEncoder::SetFilter(int value) {
    CRkTavoEncoder& encoder = Encoder();
    encoder.m_filterIsDefault = FALSE;
    encoder.m_filter = value;
}

void COleTavoEncoder::SetDivideFactor(long value) {
    CRkTavoEncoder& encoder = Encoder();
    encoder.m_divideFactorIsDefault = FALSE;
    encoder.m_divideFactor = value;
}

namespace {
// {B2F1C0A1-5E3D-4C8B-9A61-3D7E0F1A2B06}
const IID kEncoderIid = {0xB2F1C0A1, 0x5E3D, 0x4C8B, {0x9A, 0x61, 0x3D, 0x7E, 0x0F, 0x1A, 0x2B, 0x06}};
}  // namespace

// The polarity setters take a VARIANT, which is what lets ReadPolarity accept a Boolean as well as
// a number. Position has no setter; a client can only set it to 0 through ResetPosition.
const automation::AutomationClass kEncoderClass = automation::Interface<COleTavoEncoder>(
    "RkTavoEncoder", {.iid = kEncoderIid, .help = "The board's quadrature encoder input."},
    {
        Property(1, "PhaseAPolarity", &COleTavoEncoder::GetPhaseAPolarity, &COleTavoEncoder::SetPhaseAPolarity, "",
                 "The polarity of phase A.")
            .Returns("RkTavoSignalPolarities"),
        Property(2, "PhaseBPolarity", &COleTavoEncoder::GetPhaseBPolarity, &COleTavoEncoder::SetPhaseBPolarity, "",
                 "The polarity of phase B.")
            .Returns("RkTavoSignalPolarities"),
        Property(3, "Filter", &COleTavoEncoder::GetFilter, &COleTavoEncoder::SetFilter, "",
                 "Whether a low-pass filter is applied to both phases."),
        Property(4, "DivideFactor", &COleTavoEncoder::GetDivideFactor, &COleTavoEncoder::SetDivideFactor, "",
                 "The encoder counts of one scaled encoder count."),
        ReadOnly(5, "Position", &COleTavoEncoder::GetPosition, "", "The absolute encoder position."),
        Method(6, "ResetPosition", &COleTavoEncoder::ResetPosition, "", "Sets the encoder position to 0."),
    });
