/*
 * Runs a control whose root model is a frame: a filled, shaded box that can hold a picture. The
 * control's methods reach the model through Frame(), which raises an error if there is none, and
 * the frame records paints and mouse messages for the control to report. ShowPicture builds the
 * chain of draw object and image under the frame, and the picture getters walk it, with a fallback
 * value where a link is absent. Frame and picture are stored and copied together, since the frame
 * passes its picture on in Exchange and CopyFrom.
 */
#include "tests/support/test_module/test_gui_control.h"

#include "framework/errors/errors.h"
#include "framework/persistence/persist_context.h"
#include "rksrc/rkuicore/draw_object.h"
#include "rksrc/rkuicore/drawable.h"
#include "rksrc/rkuicore/images.h"

using automation::Property;
using automation::ReadOnly;

RK_IMPLEMENT_MODEL(CRkTestFrame, CRkGuiObject, "CRkTestFrame")
RK_IMPLEMENT_MODEL(CRkTestGuiControl, CRkGuiOleControl, "CRkTestGuiControl")

namespace {
// {5A1B6C70-0E1D-4C2A-9B3E-7D40A1C2E320} .. E322
const CLSID kGuiControlClsid = {0x5A1B6C70, 0x0E1D, 0x4C2A, {0x9B, 0x3E, 0x7D, 0x40, 0xA1, 0xC2, 0xE3, 0x20}};
const IID kGuiControlIid = {0x5A1B6C70, 0x0E1D, 0x4C2A, {0x9B, 0x3E, 0x7D, 0x40, 0xA1, 0xC2, 0xE3, 0x21}};
const IID kGuiControlEventsIid = {0x5A1B6C70, 0x0E1D, 0x4C2A, {0x9B, 0x3E, 0x7D, 0x40, 0xA1, 0xC2, 0xE3, 0x22}};
constexpr const char* kRootName = "Frame";
constexpr DWORD kMiscStatus = OLEMISC_RECOMPOSEONRESIZE | OLEMISC_CANTLINKINSIDE | OLEMISC_INSIDEOUT |
                              OLEMISC_ACTIVATEWHENVISIBLE | OLEMISC_SETCLIENTSITEFIRST;
constexpr UINT kToolboxBitmap = 1;
// Pack a mouse message and its position into one decimal number. The parts can be read back while
// x and y lie between 0 and 999, and a 32-bit long holds messages up to 2146.
constexpr long kMessageFactor = 1000000, kCoordinateFactor = 1000;
}  // namespace

// Paints from back to front: the fill, the two shaded edges, then the picture. The count goes up
// at the start, so it includes paints without a picture.
void CRkTestFrame::Draw(CDrawable* drawable) {
    ++m_paints;
    RECT box;
    GetRect(&box);
    OLE_COLOR frame, fill;
    GetColor(&frame, kFrameColor);
    GetColor(&fill, kFillColor);
    drawable->SetPenColor(fill, 0);
    drawable->FillRect(box);
    drawable->SelectShade(frame, TRUE);
    // Right and bottom lie just outside the box, hence the - 1. For a box of 0, 0, 100, 50 the
    // first line runs from (0,49) over (0,0) to (99,0), the second from (99,1) over (99,49) to
    // (1,49). The second starts and ends one pixel in, which leaves the shared corners to the
    // first.
    drawable->MoveTo(box.left, box.bottom - 1);
    drawable->LineTo(box.left, box.top);
    drawable->LineTo(box.right - 1, box.top);
    drawable->SelectShade(frame, FALSE);
    drawable->MoveTo(box.right - 1, box.top + 1);
    drawable->LineTo(box.right - 1, box.bottom - 1);
    drawable->LineTo(box.left + 1, box.bottom - 1);
    if (!m_picture) return;
    // Set anew in each paint, so the picture follows the size of the frame. In a box of 0, 0, 100,
    // 50 it gets 10, 10, 90, 40.
    m_picture->SetRect(box.left + 10, box.top + 10, box.right - 10, box.bottom - 10);
    m_picture->Draw(drawable);
}

CRkTestFrame::CRkTestFrame() : CRkGuiObject(kColorCount) {
    ResetColors();
    // The number must match that of FrameColor in the kTestGuiControlClass table: the record
    // refers to a property by its id, and GetBindingDispatch supplies the control as the object
    // that has it.
    constexpr long kFrameColorDispid = 1, kReceiveOnly = 2;
    const long record[] = {kFrameColorDispid, kReceiveOnly, 0};
    SetRecords(1, record);
}

// Copies the picture with the frame; a null reference is passed on as null. The paint count and
// the last mouse message aren't copied.
void CRkTestFrame::CopyFrom(CRkObject* source, CRkObject* reference, CCopyContext* context) {
    CRkGuiObject::CopyFrom(source, reference, context);
    auto* other = static_cast<CRkTestFrame*>(source);
    auto* like = static_cast<CRkTestFrame*>(reference);
    CopyObjectRef(other->m_picture, &m_picture, like ? like->m_picture : nullptr, context);
}

void CRkTestFrame::Exchange(CPropExchange* exchange, CPersistContext* context) {
    CRkGuiObject::Exchange(exchange, context);
    context->ExchangeObject("Picture", &m_picture, RuntimeClassOf<CRkDrawObj>());
}

// Returns null if the frame belongs to no control or to one that isn't a CRkOleControl. Otherwise
// the caller gets a reference of its own and must release it.
IDispatch* CRkTestFrame::GetBindingDispatch(long) {
    auto* control = dynamic_cast<CRkOleControl*>(GetControl());
    return control ? control->GetIDispatch(true) : nullptr;
}

CRkTestFrame::~CRkTestFrame() {
    if (m_picture) m_picture->Release();
}

// The draw object is created once and kept, so what was set on it, such as its color, outlasts a
// change of picture. The image is new in each call, and it gets its picture before the draw object
// gets the image.
void CRkTestFrame::ShowPicture(IPictureDisp* picture) {
    if (!m_picture) m_picture = CreateChild<CRkDrawObj>(this);
    auto* image = CreateChild<CRkPictImage>(m_picture);
    image->SetPictureDispatch(picture);
    m_picture->SetImage(image);
    InvalidateAll();
}

BOOL CRkTestFrame::OnMouseMessage(UINT message, UINT flags, int x, int y) {
    // WM_LBUTTONDOWN (513) at x = 12, y = 34 gives 513012034.
    m_lastMouse = static_cast<long>(message) * kMessageFactor + x * kCoordinateFactor + y;
    return TRUE;
}

CRkTestGuiControl::CRkTestGuiControl() { InitializeIIDs(&kGuiControlIid, &kGuiControlEventsIid); }

BOOL CRkTestGuiControl::ExchangeModel(CPropExchange* exchange, CPersistContext* context, CRkObject** model) {
    return context->ExchangeRootObject(kRootName, model, RuntimeClassOf<CRkTestFrame>());
}

CRkObject* CRkTestGuiControl::CreateDefaultModel() {
    return CRkControlObject::CreateObjectForControl(RuntimeClassOf<CRkTestFrame>(), this);
}

// Gives the accessors a frame they can use without a test, since a control with no model raises an
// error here.
CRkTestFrame& CRkTestGuiControl::Frame() {
    CRkObject* root = GetRootObject(FALSE);
    if (!root) RaiseError(kScodeInvalidArgument, kStrCantAccessItem, -1);
    return *static_cast<CRkTestFrame*>(root);
}

unsigned long CRkTestGuiControl::GetFrameColor() {
    OLE_COLOR color;
    Frame().GetColor(&color, CRkTestFrame::kFrameColor);
    return color;
}

void CRkTestGuiControl::SetFrameColor(unsigned long color) { Frame().SetColor(CRkTestFrame::kFrameColor, color); }

unsigned long CRkTestGuiControl::GetFillColor() {
    OLE_COLOR color;
    Frame().GetColor(&color, CRkTestFrame::kFillColor);
    return color;
}

void CRkTestGuiControl::SetFillColor(unsigned long color) { Frame().SetColor(CRkTestFrame::kFillColor, color); }

// Changes the fill of the run-time copy, which is created on the first call, and leaves the frame
// that GetFillColor reads alone.
void CRkTestGuiControl::EditRuntimeFill(unsigned long color) {
    if (!GetRuntimeRootObject(FALSE)) CreateRuntimeCopy();
    static_cast<CRkTestFrame*>(GetRuntimeRootObject(FALSE))->SetColor(CRkTestFrame::kFillColor, color);
}

// Draws outside a paint, so the paint count stays the same. The text isn't part of the model: the
// next Draw fills the box over it. Returns FALSE when the scope has no drawable to offer; the
// scope ends with the method.
int CRkTestGuiControl::DrawTextNow(const std::string& text) {
    CGuiDrawScope scope(&Frame(), nullptr);
    CDrawable* drawable = scope.GetDrawable();
    if (!drawable) return FALSE;
    drawable->SetPenColor(GetFrameColor(), 0);
    drawable->TextOut(RECT{10, 10, 90, 40}, text.c_str(), nullptr);
    return TRUE;
}

void CRkTestGuiControl::ShowPicture(IDispatch* picture) {
    IPictureDisp* shown = nullptr;
    // An object that isn't a picture leaves shown null and is then treated like a null argument:
    // the frame gets an image with no picture in it. The reference obtained here is released after
    // the call.
    if (picture) picture->QueryInterface(IID_IPictureDisp, reinterpret_cast<void**>(&shown));
    Frame().ShowPicture(shown);
    if (shown) shown->Release();
}

// Without a picture the result is 0, the same as for a black one.
unsigned long CRkTestGuiControl::GetPictureColor() {
    OLE_COLOR color = 0;
    if (CRkDrawObj* picture = Frame().GetPicture()) picture->GetColor(&color, CRkDrawObj::kForeColor);
    return color;
}

// Does nothing while there is no picture: the color isn't kept for a later one.
void CRkTestGuiControl::SetPictureColor(unsigned long color) {
    if (CRkDrawObj* picture = Frame().GetPicture()) picture->SetColor(CRkDrawObj::kForeColor, color);
}

IDispatch* CRkTestGuiControl::GetPictureFace() {
    CRkDrawObj* picture = Frame().GetPicture();
    return picture ? picture->GetBindingDispatch(-1) : nullptr;
}

std::string CRkTestGuiControl::GetPictureURL() {
    CRkDrawObj* picture = Frame().GetPicture();
    CRkPictImage* image = picture ? picture->GetPictImage() : nullptr;
    return image ? image->GetURL() : std::string();
}

// Gives 0 if there is no picture, if the image's type isn't 1, or if the object has no IPicture,
// because width starts at 0.
long CRkTestGuiControl::GetPictureWidth() {
    CRkDrawObj* picture = Frame().GetPicture();
    CRkPictImage* image = picture ? picture->GetPictImage() : nullptr;
    if (!image || image->GetType() != 1) return 0;
    IPictureDisp* shown = image->GetPictureDispatch();
    IPicture* bitmap = nullptr;
    OLE_XSIZE_HIMETRIC width = 0;
    if (shown && SUCCEEDED(shown->QueryInterface(IID_IPicture, reinterpret_cast<void**>(&bitmap)))) {
        bitmap->get_Width(&width);
        bitmap->Release();
    }
    // GetPictureDispatch returned a reference, which is released here whether or not the query for
    // IPicture worked.
    if (shown) shown->Release();
    constexpr long kHimetricPerInch = 2540, kPixelsPerInch = 96;
    // Adding half the divisor rounds to the nearest pixel: 2540 gives 96, and 2646 gives 255286 /
    // 2540 = 100. The scale is fixed at 96 pixels per inch and doesn't follow the screen.
    return (width * kPixelsPerInch + kHimetricPerInch / 2) / kHimetricPerInch;
}

// Returns -1 without a picture, which keeps that case apart from an interval of 0.
long CRkTestGuiControl::GetPictureBlink() {
    CRkDrawObj* picture = Frame().GetPicture();
    return picture ? picture->GetBlinkInterval() : -1;
}

const automation::AutomationClass kTestGuiControlEvents =
    automation::Events("_DRkTestGuiControlEvents", {.iid = kGuiControlEventsIid},
                       {stock_events::Error(), stock_events::Click(), stock_events::ReadyStateChange()});

// The ids and interface ids are tied to code above: FrameColor must stay 1 for the frame's binding
// record, and the two iids must be the ones the constructor passes to InitializeIIDs.
const automation::AutomationClass kTestGuiControlClass = automation::Creatable<CRkTestGuiControl>(
    "RkTestGuiControl",
    {.clsid = kGuiControlClsid,
     .iid = kGuiControlIid,
     .eventsIid = kGuiControlEventsIid,
     .progId = "RkTest.GuiControl",
     .help = "A control for tests that paints a frame.",
     .isControl = true,
     .miscStatus = kMiscStatus,
     .toolboxBitmap = kToolboxBitmap,
     .userTypeName = "RkTest GUI Control"},
    {
        Property(1, "FrameColor", &CRkTestGuiControl::GetFrameColor, &CRkTestGuiControl::SetFrameColor),
        Property(2, "FillColor", &CRkTestGuiControl::GetFillColor, &CRkTestGuiControl::SetFillColor),
        ReadOnly(3, "LastMouse", &CRkTestGuiControl::GetLastMouse),
        ReadOnly(4, "LastKey", &CRkTestGuiControl::GetLastKey),
        ReadOnly(5, "Paints", &CRkTestGuiControl::GetPaints),
        Property(6, "Deferred", &CRkTestGuiControl::GetPaints, &CRkTestGuiControl::SetDeferred),
        automation::Method(7, "Picture", &CRkTestGuiControl::Picture),
        automation::Method(8, "DrawTextNow", &CRkTestGuiControl::DrawTextNow, "Text"),
        Property(9, "Windowless", &CRkTestGuiControl::GetWindowless, &CRkTestGuiControl::SetWindowless),
        ReadOnly(10, "WindowlessActive", &CRkTestGuiControl::GetWindowlessActive),
        automation::Method(11, "ShowPicture", &CRkTestGuiControl::ShowPicture, "Picture"),
        Property(12, "PictureColor", &CRkTestGuiControl::GetPictureColor, &CRkTestGuiControl::SetPictureColor),
        ReadOnly(13, "PictureURL", &CRkTestGuiControl::GetPictureURL),
        ReadOnly(14, "PictureWidth", &CRkTestGuiControl::GetPictureWidth),
        ReadOnly(15, "DataPaths", &CRkTestGuiControl::GetDataPaths),
        ReadOnly(16, "PictureBlink", &CRkTestGuiControl::GetPictureBlink),
        ReadOnly(17, "PictureFace", &CRkTestGuiControl::GetPictureFace),
        automation::Method(18, "EditRuntimeFill", &CRkTestGuiControl::EditRuntimeFill, "Color"),
        automation::Method(19, "DropRuntimeFill", &CRkTestGuiControl::DropRuntimeFill),
        automation::Method(20, "ApplyRuntimeFill", &CRkTestGuiControl::ApplyRuntimeFill),
    },
    &kGuiControlClass);
