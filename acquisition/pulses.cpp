#include "acquisition/pulses.h"

#include <limits>

#include "acquisition/task.h"
#include "framework/errors/errors.h"
#include "framework/persistence/persist_context.h"

using automation::Method;
using automation::Property;

RK_IMPLEMENT_MODEL(CRkTavoPulse, CRkControlObject, "CRkTavoPulse")
RK_IMPLEMENT_MODEL(CRkTavoPulses, CRkObjectArray, "CRkTavoPulses")
RK_IMPLEMENT_MODEL(CRkTavoPulseArrayEditor, CRkArrayEditor, "CRkTavoPulseArrayEditor")
RK_IMPLEMENT_MODEL(COleRkTavoPulse, COleDisp, "COleRkTavoPulse")
RK_IMPLEMENT_MODEL(COleTavoPulses, COleCollectionAdd, "COleTavoPulses")

namespace {
constexpr double kLargestDouble = std::numeric_limits<double>::max();
constexpr long kStoredUnitsVersion = 0x80000;

}  // namespace

BOOL CRkTavoPulse::SetDelay(double value) {
    return SetDoubleInRange(&m_delay, value, 0.0, kLargestDouble, kStrValueMustBeNonNegative);
}

BOOL CRkTavoPulse::SetWidth(double value) {
    return SetDoubleInRange(&m_width, value, 0.0, kLargestDouble, kStrValueMustBeNonNegative);
}

BOOL CRkTavoPulse::SetSignalLineNumber(long value) {
    return SetShortInRange(&m_signalLineNumber, value, 0, std::numeric_limits<short>::max(),
                           kStrValueMustBeNonNegative);
}

BOOL CRkTavoPulse::StoreUShort(unsigned short* member, short value) {
    short wide = static_cast<short>(*member);
    if (!SetShortProp(&wide, value)) return FALSE;
    *member = static_cast<unsigned short>(wide);
    return TRUE;
}

void CRkTavoPulse::Initialize(double delay, double width, short action, short polarity, short source,
                              short lineNumber) {
    SetDelay(delay);
    SetWidth(width);
    SetSignalLineNumber(lineNumber);
    StoreUShort(&m_action, action);
    StoreUShort(&m_signalSource, source);
    StoreUShort(&m_signalPolarity, polarity);
}

void CRkTavoPulse::CopyFrom(CRkObject* source, CRkObject* reference, CCopyContext* context) {
    CRkControlObject::CopyFrom(source, reference, context);
    const auto* from = static_cast<CRkTavoPulse*>(source);
    m_delay = from->m_delay;
    m_width = from->m_width;
    m_action = from->m_action;
    m_signalSource = from->m_signalSource;
    m_signalPolarity = from->m_signalPolarity;
    m_signalLineNumber = from->m_signalLineNumber;
    m_units = from->m_units;
}

void CRkTavoPulse::Exchange(CPropExchange* exchange, CPersistContext* context) {
    CRkControlObject::Exchange(exchange, context);
    context->PX_Double("Delay", m_delay, 1.0);
    context->PX_Double("Width", m_width, 1.0);
    context->PX_Short("SignalLineNumber", m_signalLineNumber, 0);
    context->PX_UShort("Action", m_action, 1);  // a stored pulse without the key is a single pulse
    context->PX_UShort("SignalSource", m_signalSource, 5);
    context->PX_UShort("SignalPolarity", m_signalPolarity, 0);
    if (context->IsVersionAtLeast(kStoredUnitsVersion))
        context->PX_Long("Units", m_units, kPulseUnitSeconds);
    else if (context->IsLoading())
        m_units = kPulseUnitSeconds;
}

CRkObject* CRkTavoPulseArrayEditor::Add(CRkObjectArray* array, long index) {
    auto* task = dynamic_cast<CRkTavoTask*>(GetOwner());
    return task ? task->AddPulse(index) : nullptr;
}

IDispatch* COleRkTavoPulse::FindOrCreate(CRkModelHost* control, CRkObject* pulse, CRkObject* extra) {
    return COleDisp::FindOrCreate(control, pulse, RuntimeClassOf<COleRkTavoPulse>(), RuntimeClassOf<CRkTavoPulse>(),
                                  extra);
}

IDispatch* COleTavoPulses::FindOrCreate(CRkModelHost* control, CRkTavoPulses* pulses) {
    return COleCollection::FindOrCreate(control, pulses, RuntimeClassOf<COleTavoPulses>(),
                                        RuntimeClassOf<CRkTavoPulses>(), &COleRkTavoPulse::FindOrCreate, nullptr);
}

void COleRkTavoPulse::Initialize(double delay, double width, short action, short polarity, short source,
                                 Optional lineNumber) {
    CRkTavoPulse& pulse = Pulse();
    CheckInEnumeration(source, 0, 8);
    CheckInEnumeration(action, 0, 2);
    CheckInEnumeration(polarity, 0, 1);
    pulse.Initialize(delay, width, action, polarity, source, lineNumber.GetShort(0));
}

namespace {
// {B2F1C0A1-5E3D-4C8B-9A61-3D7E0F1A2B02}, {...03}
const IID kPulseIid = {0xB2F1C0A1, 0x5E3D, 0x4C8B, {0x9A, 0x61, 0x3D, 0x7E, 0x0F, 0x1A, 0x2B, 0x02}};
const IID kPulsesIid = {0xB2F1C0A1, 0x5E3D, 0x4C8B, {0x9A, 0x61, 0x3D, 0x7E, 0x0F, 0x1A, 0x2B, 0x03}};

// A property over the pulse's getter and its ranged setter.
#define RK_PULSE_PROPERTY(dispid, name, type, help)                                             \
    Property(                                                                                   \
        dispid, #name, +[](COleRkTavoPulse& face) -> type { return face.Pulse().Get##name(); }, \
        +[](COleRkTavoPulse& face, type value) { face.Pulse().Set##name(value); }, "", help)
}  // namespace

const automation::Enumeration kPulseActions("RkTavoPulseActions",
                                            {{"rktavoTrain", 0, "A train of pulses."},
                                             {"rktavoSingle", 1, "One pulse."},
                                             {"rktavoSingleRearm", 2, "One pulse at every occurrence of the trigger."}},
                                            "Kinds of pulse.");
const automation::Enumeration kSignalSources("RkTavoSignalSources",
                                             {{"rktavoAcquisitionDone", 0, "The end of the acquisition."},
                                              {"rktavoFrameStart", 1, "The start of a frame."},
                                              {"rktavoFrameDone", 2, "The end of a frame."},
                                              {"rktavoBufferComplete", 3, "A filled image."},
                                              {"rktavoAcquisitionInProgress", 4, "The acquisition running."},
                                              {"rktavoImmediate", 5, "At once, with no signal."},
                                              {"rktavoExternalLine", 6, "An external line."},
                                              {"rktavoSyncBusLine", 7, "A SyncBus line."},
                                              {"rktavoIsoInLine", 8, "An isolated input line."}},
                                             "The signals that start a pulse or that a program waits for.");
const automation::Enumeration kSignalPolarities("RkTavoSignalPolarities",
                                                {{"rktavoActiveHigh", 0, "Active when high."},
                                                 {"rktavoActiveLow", 1, "Active when low."}},
                                                "Which level of a signal line is active.");
const automation::Enumeration kPulseUnits("RkTavoPulseUnits",
                                          {{"rktavoPulseUnitSeconds", kPulseUnitSeconds, "Seconds."},
                                           {"rktavoPulseUnitScaledEncoderCounts", kPulseUnitScaledEncoderCounts,
                                            "Counts of the scaled encoder."}},
                                          "Units of a pulse's delay and width.");

const automation::AutomationClass kPulseClass = automation::Interface<COleRkTavoPulse>(
    "RkTavoPulse", {.iid = kPulseIid, .help = "A pulse that the board generates on a signal line."},
    {
        RK_PULSE_PROPERTY(1, Delay, double, "Time from the trigger to the pulse, in Units."),
        RK_PULSE_PROPERTY(2, Width, double, "Length of the pulse, in Units."),
        RK_PULSE_PROPERTY(3, Action, short, "Whether the pulse is a train, one pulse, or one pulse at every trigger.")
            .Returns("RkTavoPulseActions"),
        RK_PULSE_PROPERTY(4, SignalSource, short, "The signal that starts the pulse.").Returns("RkTavoSignalSources"),
        RK_PULSE_PROPERTY(5, SignalPolarity, short, "The level of the starting signal that counts.")
            .Returns("RkTavoSignalPolarities"),
        Property(
            6, "Name", +[](COleRkTavoPulse& face) { return face.Pulse().GetName(); },
            +[](COleRkTavoPulse& face, const std::string& name) { face.Pulse().SetName(name); }, "",
            "The name of the pulse."),
        Method(7, "Initialize", &COleRkTavoPulse::Initialize,
               "Delay, Width, Action As RkTavoPulseActions, SignalPolarity As RkTavoSignalPolarities, "
               "SignalSource As RkTavoSignalSources, [SignalLineNumber]",
               "Sets every value of the pulse."),
        RK_PULSE_PROPERTY(8, SignalLineNumber, short, "The line of the starting signal, for line sources."),
        RK_PULSE_PROPERTY(9, Units, long, "Units of Delay and Width.").Returns("RkTavoPulseUnits"),
    });

const automation::AutomationClass kPulsesClass = automation::Interface<COleTavoPulses>(
    "RkTavoPulses", {.iid = kPulsesIid, .help = "The pulses of an acquisition."},
    {
        Method(DISPID_VALUE, "Item", &COleCollection::Item, "Index", "A pulse by its number or name.")
            .Returns("RkTavoPulse"),
    },
    &kCollectionAddClass);
