/*
 * Runs a control whose root model is a CRkTestItem and paints its area in that model's color.
 * Property calls go through Root() to the same model that the Model property hands out, so a value
 * set on one side is seen on the other. Saving and loading enter at ExchangeModel, and a control
 * without stored data starts from CreateDefaultModel. Beside the design model there can be a
 * run-time copy, which the run-time methods create, edit and read separately. The tables at the
 * end publish the members and events.
 */
#include "tests/support/test_module/test_control.h"

#include "framework/errors/errors.h"
#include "framework/persistence/persist_context.h"

using automation::Method;
using automation::Property;
using automation::ReadOnly;

RK_IMPLEMENT_MODEL(CRkTestControl, CRkOleControl, "CRkTestControl")

namespace {
// {5A1B6C70-0E1D-4C2A-9B3E-7D40A1C2E310} .. E312
const CLSID kTestControlClsid = {0x5A1B6C70, 0x0E1D, 0x4C2A, {0x9B, 0x3E, 0x7D, 0x40, 0xA1, 0xC2, 0xE3, 0x10}};
const IID kTestControlIid = {0x5A1B6C70, 0x0E1D, 0x4C2A, {0x9B, 0x3E, 0x7D, 0x40, 0xA1, 0xC2, 0xE3, 0x11}};
const IID kTestControlEventsIid = {0x5A1B6C70, 0x0E1D, 0x4C2A, {0x9B, 0x3E, 0x7D, 0x40, 0xA1, 0xC2, 0xE3, 0x12}};
constexpr const char* kRootName = "TestControl";
// OLEMISC_SETCLIENTSITEFIRST asks the container to set the client site before it loads or
// initialises the control, so ambient properties can be read by then.
constexpr DWORD kMiscStatus = OLEMISC_RECOMPOSEONRESIZE | OLEMISC_CANTLINKINSIDE | OLEMISC_INSIDEOUT |
                              OLEMISC_ACTIVATEWHENVISIBLE | OLEMISC_SETCLIENTSITEFIRST;
constexpr UINT kToolboxBitmap = 1;
}  // namespace

// The two ids must be the same as those in the kTestControlClass description below, as clients
// find the interfaces by them.
CRkTestControl::CRkTestControl() { InitializeIIDs(&kTestControlIid, &kTestControlEventsIid); }

// The failure switch affects saving alone and returns before anything is written; loading works as
// usual. Both directions use kRootName, under which the stored model is found again.
BOOL CRkTestControl::ExchangeModel(CPropExchange* exchange, CPersistContext* context, CRkObject** model) {
    if (m_failSaves && !exchange->IsLoading()) return FALSE;
    return context->ExchangeRootObject(kRootName, model, RuntimeClassOf<CRkTestItem>());
}

CRkObject* CRkTestControl::CreateDefaultModel() {
    auto* item =
        static_cast<CRkTestItem*>(CRkControlObject::CreateObjectForControl(RuntimeClassOf<CRkTestItem>(), this));
    // Replaces the color of the item's constructor, so a new control is red, while an item created
    // by itself keeps its own default.
    item->m_color = kDefaultColor;
    return item;
}

// Raises an error when there is no model, so the accessors built on it can use the result without
// a test.
CRkTestItem& CRkTestControl::Root() {
    CRkObject* root = GetRootObject(FALSE);
    if (!root) RaiseError(kScodeInvalidArgument, kStrCantAccessItem, -1);
    return *static_cast<CRkTestItem*>(root);
}

// Asks for the root directly and not through Root(), so that painting without a model fills with
// color 0 and raises no error. A disabled control is filled with the system's gray text color
// whatever the model says.
void CRkTestControl::OnDraw(CDC* dc, const CRect& bounds, const CRect& invalid) {
    if (m_designTime) return CRkOleControl::OnDraw(dc, bounds, invalid);
    CRkObject* root = GetRootObject(FALSE);
    const COLORREF color = root ? TranslateColor(static_cast<CRkTestItem*>(root)->m_color) : 0;
    dc->FillSolidRect(bounds, GetEnabled() ? color : GetSysColor(COLOR_GRAYTEXT));
}

IDispatch* CRkTestControl::GetModel() { return COleRkTestItem::Wrap(this, &Root(), nullptr); }

void CRkTestControl::SetColor(unsigned long color) {
    CRkTestItem& root = Root();
    // Setting the color it already has sends no notification. Otherwise the field is written
    // first, so whoever reacts to the notification reads the new color.
    if (root.m_color == color) return;
    root.m_color = color;
    root.NotifyChanged(TRUE);
}

// Sinks answer through a pointer to a local variable, so they have to write during the FireEvent
// call. If none does, the result is 0; if several do, the last one counts. The arguments stand in
// the order the event description declares: Question, then Answer.
long CRkTestControl::Ask(const std::string& question) {
    long answer = 0;
    OwnedBstr text(question);
    VARIANT arguments[2];
    VariantInit(&arguments[0]);
    VariantInit(&arguments[1]);
    arguments[0].vt = VT_BSTR;
    // The variant only borrows the string. OwnedBstr frees it, so the variants must not be cleared
    // here.
    arguments[0].bstrVal = text.Get();
    arguments[1].vt = VT_I4 | VT_BYREF;
    arguments[1].plVal = &answer;
    FireEvent(kAskEvent, arguments);
    return answer;
}

// The first edit creates the copy and later ones add to it. The design model keeps its value until
// ApplyRuntimeCopy; DropRuntime discards the edits.
void CRkTestControl::EditRuntimeCopy(long value) {
    if (!GetRuntimeRootObject(FALSE)) CreateRuntimeCopy();
    auto* copy = static_cast<CRkTestItem*>(GetRuntimeRootObject(FALSE));
    copy->SetLongProp(&copy->m_value, value);
}

// Returns -1 when there is no run-time copy.
long CRkTestControl::GetRuntimeValue() {
    CRkObject* copy = GetRuntimeRootObject(FALSE);
    return copy ? static_cast<CRkTestItem*>(copy)->m_value : -1;
}

long CRkTestControl::PendingConnects() {
    CRkMsgWindow& window = MessageWindow();
    if (!window.GetSafeHwnd()) return 0;
    std::vector<MSG> taken;
    MSG message;
    // Counting means taking the messages out of the queue. They are posted back only after the
    // loop has emptied it; posting inside the loop would feed it forever. The messages keep their
    // order among themselves.
    while (PeekMessageA(&message, window, CRkMsgWindow::kConnectBindings, CRkMsgWindow::kConnectBindings,
                        PM_REMOVE | PM_NOYIELD))
        taken.push_back(message);
    for (const MSG& m : taken) PostMessageA(m.hwnd, m.message, m.wParam, m.lParam);
    return static_cast<long>(taken.size());
}

// Ask uses kAskEvent, the same id that CRkTestControl::Ask fires, and its signature gives the
// types of the two variants built there.
const automation::AutomationClass kTestControlEvents =
    automation::Events("_DRkTestControlEvents", {.iid = kTestControlEventsIid},
                       {
                           automation::Event<void(const std::string&, long*)>(
                               CRkTestControl::kAskEvent, "Ask", "Question, Answer", "The sinks answer a question."),
                           stock_events::Error(),
                           stock_events::Click(),
                           stock_events::MouseDown(),
                           stock_events::MouseUp(),
                           stock_events::KeyDown(),
                       });

const automation::AutomationClass kTestControlClass = automation::Creatable<CRkTestControl>(
    "RkTestControl",
    {.clsid = kTestControlClsid,
     .iid = kTestControlIid,
     .eventsIid = kTestControlEventsIid,
     .progId = "RkTest.Control",
     .help = "A control for tests.",
     .isControl = true,
     .miscStatus = kMiscStatus,
     .toolboxBitmap = kToolboxBitmap,
     .userTypeName = "RkTest Control"},
    {
        ReadOnly(1, "Model", &CRkTestControl::GetModel).Returns("RkTestItem"),
        Property(2, "Value", &CRkTestControl::GetValue, &CRkTestControl::SetValue),
        Property(3, "Color", &CRkTestControl::GetColor, &CRkTestControl::SetColor),
        Property(4, "Text", &CRkTestControl::GetText, &CRkTestControl::SetText),
        Method(5, "Ask", &CRkTestControl::Ask, "Question"),
        Method(6, "FireErrorEvent", &CRkTestControl::FireErrorEvent, "Text"),
        Method(7, "Fail", &CRkTestControl::Fail),
        ReadOnly(8, "PendingConnects", &CRkTestControl::PendingConnects),
        ReadOnly(9, "UserMode", &CRkTestControl::GetUserMode),
        ReadOnly(10, "Modified", &CRkTestControl::GetModified),
        ReadOnly(11, "CanFire", &CRkTestControl::GetCanFire),
        ReadOnly(12, "Safeties", &CRkTestControl::GetSafeties),
        Method(13, "Owns", &CRkTestControl::Owns, "Object"),
        Method(14, "HoldsModelOf", &CRkTestControl::HoldsModelOf, "Object"),
        Method(15, "UseDesignTimeImage", &CRkTestControl::UseDesignTimeImage),
        Property(16, "FailSaves", &CRkTestControl::GetFailSaves, &CRkTestControl::SetFailSaves),
        Method(17, "EditRuntimeCopy", &CRkTestControl::EditRuntimeCopy, "Value"),
        Method(18, "ApplyRuntimeCopy", &CRkTestControl::ApplyRuntimeCopy),
        Method(19, "DropRuntime", &CRkTestControl::DropRuntime),
        ReadOnly(20, "RuntimeValue", &CRkTestControl::GetRuntimeValue),
        stock_properties::Font(),
        stock_properties::Enabled(),
    },
    &kModelControlClass);
