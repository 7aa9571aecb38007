/*
 * Exposes the image of one draw object to automation clients, both through an IDispatch table and
 * through the vtable interface IRkImageDisp. Both routes end in the same accessors, which reach
 * the draw object with DrawObject() or its image with Picture(). The URL, rows, columns, tolerance
 * and replaced colours live in the picture; visibility, blinking, animation interval and
 * direction, and the foreground colour live in the draw object. Where there is no picture,
 * Picture() raises an error, but the Picture property reads as null and ignores writes. Clients'
 * wrappers come from FindOrCreate.
 */
#include "rksrc/rkuicore/image_disp.h"

#include "framework/automation/control_state_lock.h"
#include "framework/controls/gui_control.h"
#include "framework/errors/errors.h"
#include "platform/automation/exceptions.h"
#include "platform/automation/fpu_guard.h"
#include "platform/automation/strings.h"
#include "rksrc/rkuicore/draw_object.h"
#include "rksrc/rkuicore/images.h"

RK_IMPLEMENT_MODEL(COleImageDisp, COleDisp, "COleImageDisp")

using automation::Method;
using automation::Property;

// {2C36E3E8-478D-11D0-A547-0020AF1E73B9}
constexpr IID kImageDispatchIid = automation::Guid(0x2C36E3E8, 0x478D, 0x11D0, 0xA5470020AF1E73B9ull);
// {36E7F165-992A-4711-8E23-4FCC40038AC5}
const IID IID_IRkImageDisp = automation::Guid(0x36E7F165, 0x992A, 0x4711, 0x8E234FCC40038AC5ull);

namespace {
constexpr long kNotThisImageHelp = 10116;
constexpr long kFaceTag = -1;

// Every entry but one: the floating-point guard and the check that the face's control lives.
struct Entry {
    // Members are built in order and destroyed in reverse, so the guard is in place before the
    // lock is taken and still there while the lock is released. Keep the guard first.
    explicit Entry(COleDisp* face) : lock(face) {}
    CFpuGuard guard;
    CRedrawNowLock lock;
};
}  // namespace

// The vtable route: methods test their output pointer, if they have one, and forward to the owning
// COleImageDisp. The order of the methods is the binary layout compiled clients rely on, so they
// must not be reordered.
struct COleImageDisp::XImage : CNestedInterface<IRkImageDisp> {
    using CNestedInterface::CNestedInterface;
    // Runs the body on the owner inside CallReportingErrorInfo, which supplies the HRESULT. The
    // accessors report failure by throwing, and a C++ exception must not cross a COM method.
    template <class Body>
    HRESULT Call(Body&& body) {
        return CallReportingErrorInfo([&] { body(*static_cast<COleImageDisp*>(Owner())); });
    }
    STDMETHODIMP get_URL(BSTR* value) override {
        // Tested outside Call, so a null pointer is answered without running the accessor.
        if (!value) return E_POINTER;
        return Call([&](COleImageDisp& f) { *value = AllocBstr(f.GetURL()); });
    }
    STDMETHODIMP put_URL(BSTR value) override {
        // By COM convention a null BSTR means an empty string, so it becomes an empty URL and is
        // not converted.
        return Call([&](COleImageDisp& f) { f.SetURL(value ? Utf8FromWide(value) : std::string()); });
    }
    STDMETHODIMP get_Picture(IDispatch** value) override {
        if (!value) return E_POINTER;
        return Call([&](COleImageDisp& f) { *value = f.GetPicture(); });
    }
    STDMETHODIMP put_Picture(IDispatch* value) override {
        return Call([&](COleImageDisp& f) { f.SetPicture(value); });
    }
    // BOOL is the Win32 integer here, not the two-byte VARIANT_BOOL whose true value is -1.
    STDMETHODIMP get_SaveLink(BOOL* value) override {
        if (!value) return E_POINTER;
        return Call([&](COleImageDisp& f) { *value = f.GetSaveLink(); });
    }
    STDMETHODIMP put_SaveLink(BOOL value) override {
        return Call([&](COleImageDisp& f) { f.SetSaveLink(value); });
    }
    STDMETHODIMP get_Stretch(BOOL* value) override {
        if (!value) return E_POINTER;
        return Call([&](COleImageDisp& f) { *value = f.GetStretch(); });
    }
    STDMETHODIMP put_Stretch(BOOL value) override {
        return Call([&](COleImageDisp& f) { f.SetStretch(value); });
    }
    STDMETHODIMP get_Tile(BOOL* value) override {
        if (!value) return E_POINTER;
        return Call([&](COleImageDisp& f) { *value = f.GetTile(); });
    }
    STDMETHODIMP put_Tile(BOOL value) override {
        return Call([&](COleImageDisp& f) { f.SetTile(value); });
    }
    STDMETHODIMP get_Transparent(BOOL* value) override {
        if (!value) return E_POINTER;
        return Call([&](COleImageDisp& f) { *value = f.GetTransparent(); });
    }
    STDMETHODIMP put_Transparent(BOOL value) override {
        return Call([&](COleImageDisp& f) { f.SetTransparent(value); });
    }
    STDMETHODIMP get_TransparentColor(OLE_COLOR* value) override {
        if (!value) return E_POINTER;
        return Call([&](COleImageDisp& f) { *value = f.GetTransparentColor(); });
    }
    STDMETHODIMP put_TransparentColor(OLE_COLOR value) override {
        return Call([&](COleImageDisp& f) { f.SetTransparentColor(value); });
    }
    STDMETHODIMP get_Visible(BOOL* value) override {
        if (!value) return E_POINTER;
        return Call([&](COleImageDisp& f) { *value = f.GetVisible(); });
    }
    STDMETHODIMP put_Visible(BOOL value) override {
        return Call([&](COleImageDisp& f) { f.SetVisible(value); });
    }
    STDMETHODIMP get_BlinkInterval(long* value) override {
        if (!value) return E_POINTER;
        return Call([&](COleImageDisp& f) { *value = f.GetBlinkInterval(); });
    }
    STDMETHODIMP put_BlinkInterval(long value) override {
        return Call([&](COleImageDisp& f) { f.SetBlinkInterval(value); });
    }
    STDMETHODIMP get_AnimateInterval(long* value) override {
        if (!value) return E_POINTER;
        return Call([&](COleImageDisp& f) { *value = f.GetAnimateInterval(); });
    }
    STDMETHODIMP put_AnimateInterval(long value) override {
        return Call([&](COleImageDisp& f) { f.SetAnimateInterval(value); });
    }
    STDMETHODIMP get_ReverseAnimation(BOOL* value) override {
        if (!value) return E_POINTER;
        return Call([&](COleImageDisp& f) { *value = f.GetReverseAnimation(); });
    }
    STDMETHODIMP put_ReverseAnimation(BOOL value) override {
        return Call([&](COleImageDisp& f) { f.SetReverseAnimation(value); });
    }
    STDMETHODIMP get_AnimateRows(long* value) override {
        if (!value) return E_POINTER;
        return Call([&](COleImageDisp& f) { *value = f.GetAnimateRows(); });
    }
    STDMETHODIMP put_AnimateRows(long value) override {
        return Call([&](COleImageDisp& f) { f.SetAnimateRows(value); });
    }
    STDMETHODIMP get_AnimateColumns(long* value) override {
        if (!value) return E_POINTER;
        return Call([&](COleImageDisp& f) { *value = f.GetAnimateColumns(); });
    }
    STDMETHODIMP put_AnimateColumns(long value) override {
        return Call([&](COleImageDisp& f) { f.SetAnimateColumns(value); });
    }
    STDMETHODIMP get_Color(OLE_COLOR* value) override {
        if (!value) return E_POINTER;
        return Call([&](COleImageDisp& f) { *value = f.GetColor(); });
    }
    STDMETHODIMP put_Color(OLE_COLOR value) override {
        return Call([&](COleImageDisp& f) { f.SetColor(value); });
    }
    STDMETHODIMP get_Substitute(BOOL* value) override {
        if (!value) return E_POINTER;
        return Call([&](COleImageDisp& f) { *value = f.GetSubstitute(); });
    }
    STDMETHODIMP put_Substitute(BOOL value) override {
        return Call([&](COleImageDisp& f) { f.SetSubstitute(value); });
    }
    STDMETHODIMP get_FlipH(BOOL* value) override {
        if (!value) return E_POINTER;
        return Call([&](COleImageDisp& f) { *value = f.GetFlipH(); });
    }
    STDMETHODIMP put_FlipH(BOOL value) override {
        return Call([&](COleImageDisp& f) { f.SetFlipH(value); });
    }
    STDMETHODIMP get_FlipV(BOOL* value) override {
        if (!value) return E_POINTER;
        return Call([&](COleImageDisp& f) { *value = f.GetFlipV(); });
    }
    STDMETHODIMP put_FlipV(BOOL value) override {
        return Call([&](COleImageDisp& f) { f.SetFlipV(value); });
    }
    STDMETHODIMP get_Tolerance(long* value) override {
        if (!value) return E_POINTER;
        return Call([&](COleImageDisp& f) { *value = f.GetTolerance(); });
    }
    STDMETHODIMP put_Tolerance(long value) override {
        return Call([&](COleImageDisp& f) { f.SetTolerance(value); });
    }
    STDMETHODIMP get_SubstituteColor(OLE_COLOR* value) override {
        if (!value) return E_POINTER;
        return Call([&](COleImageDisp& f) { *value = f.GetSubstituteColor(); });
    }
    STDMETHODIMP put_SubstituteColor(OLE_COLOR value) override {
        return Call([&](COleImageDisp& f) { f.SetSubstituteColor(value); });
    }
    STDMETHODIMP Reload() override {
        return Call([](COleImageDisp& f) { f.Reload(); });
    }
};

COleImageDisp::COleImageDisp() : m_xImage(std::make_unique<XImage>(this)) {}

// Defined after XImage because destroying m_xImage needs the complete type.
COleImageDisp::~COleImageDisp() = default;

// Adds the vtable interface to those of COleDisp. No reference is added here.
void* COleImageDisp::GetInterface(REFIID iid) {
    if (iid == IID_IRkImageDisp) return m_xImage.get();
    return COleDisp::GetInterface(iid);
}

// COleDisp does the search and the creation, given the wrapper class and the class expected of the
// object. DrawObject() relies on that second class for its cast. The result can be null.
IDispatch* COleImageDisp::FindOrCreate(CRkModelHost* control, CRkDrawObj* object, CRkObject* extra) {
    IDispatch* dispatch =
        COleDisp::FindOrCreate(control, object, RuntimeClassOf<COleImageDisp>(), RuntimeClassOf<CRkDrawObj>(), extra);
    // Done for a wrapper that was found as well as for a new one, so the tag is the same either
    // way.
    if (dispatch) COleDisp::SetTagOfDispatch(dispatch, kFaceTag);
    return dispatch;
}

// The cast is not checked at run time; it rests on the CRkDrawObj class named in FindOrCreate. The
// object is fetched on each call and not cached, so callers get whatever GetCheckedObject returns
// at that moment.
CRkDrawObj& COleImageDisp::DrawObject() { return *static_cast<CRkDrawObj*>(GetCheckedObject()); }

// For accessors that cannot work without a picture. RaiseError has to leave by an exception,
// because the pointer is dereferenced right after it.
CRkPictImage& COleImageDisp::Picture() {
    CRkPictImage* picture = DrawObject().GetPictImage();
    if (!picture) RaiseError(kScodeInvalidArgument, kStrNotThisImage, kNotThisImageHelp);
    return *picture;
}

// Reduces the masked bit to 1 or 0, so callers never see its position: an option 0x40 that is set
// reads as 1, not 64.
BOOL COleImageDisp::GetPictureOption(unsigned long option) {
    Entry entry(this);
    return (Picture().GetOptions() & option) ? 1 : 0;
}

void COleImageDisp::SetPictureOption(unsigned long option, BOOL on) {
    Entry entry(this);
    Picture().SetOption(option, on);
}

std::string COleImageDisp::GetURL() {
    Entry entry(this);
    return Picture().GetURL();
}

void COleImageDisp::SetURL(const std::string& url) {
    Entry entry(this);
    Picture().SetURL(url);
}

IDispatch* COleImageDisp::GetPicture() {
    Entry entry(this);
    CRkPictImage* picture = DrawObject().GetPictImage();
    // An object without a picture reads as null here, with no error, unlike accessors that go
    // through Picture().
    return picture ? picture->GetPictureDispatch() : nullptr;
}

void COleImageDisp::SetPicture(IDispatch* given) {
    Entry entry(this);
    CRkPictImage* picture = DrawObject().GetPictImage();
    // With no picture to change, the call succeeds without effect and the argument is not
    // examined.
    if (!picture) return;
    IPictureDisp* shown = nullptr;
    // A null argument skips the query, and null goes on to SetPictureDispatch. An object that is
    // no IPictureDisp gives E_INVALIDARG and leaves the current picture in place.
    if (given && FAILED(given->QueryInterface(IID_IPictureDisp, reinterpret_cast<void**>(&shown))))
        ThrowOleException(E_INVALIDARG);
    picture->SetPictureDispatch(shown);
    // Gives back the reference QueryInterface added, so SetPictureDispatch must take its own if it
    // keeps the picture.
    if (shown) shown->Release();
    // This setter marks the control as changed and asks for the repaint itself. With another kind
    // of control, or none, the picture is still set but these two steps are skipped.
    if (auto* control = dynamic_cast<CRkGuiOleControl*>(GetControl())) {
        control->SetModifiedFlag(TRUE);
        control->InvalidateArea(nullptr);
    }
}

unsigned long COleImageDisp::GetTransparentColor() {
    Entry entry(this);
    return Picture().GetTransparentColor();
}

void COleImageDisp::SetTransparentColor(unsigned long color) {
    Entry entry(this);
    Picture().SetTransparentColor(color);
}

// Needs a picture: without one the caller gets the error from Picture().
void COleImageDisp::Reload() {
    Entry entry(this);
    Picture().Reload();
}

// Visibility is an option bit of the draw object, so it can be read and set with no picture
// present.
BOOL COleImageDisp::GetVisible() {
    Entry entry(this);
    return (DrawObject().GetOptions() & CRkGuiObject::kOptionVisible) ? 1 : 0;
}

void COleImageDisp::SetVisible(BOOL on) {
    Entry entry(this);
    DrawObject().SetOption(CRkGuiObject::kOptionVisible, on);
}

long COleImageDisp::GetBlinkInterval() {
    Entry entry(this);
    return DrawObject().GetBlinkInterval();
}

void COleImageDisp::SetBlinkInterval(long interval) {
    Entry entry(this);
    DrawObject().SetBlinkInterval(interval);
}

// The interval is stored in the draw object, yet Picture() is called first and its result dropped:
// the call is there for its error when the object has no image. This is the accessor that opens no
// Entry.
long COleImageDisp::GetAnimateInterval() {
    Picture();
    return DrawObject().GetAnimationInterval();
}

void COleImageDisp::SetAnimateInterval(long interval) {
    Entry entry(this);
    // Comes before the store, so an object without a picture is refused with its interval
    // unchanged.
    Picture();
    DrawObject().SetAnimationInterval(interval);
}

// There is no picture check here: the direction bit can be read on a draw object that has no
// image, while the interval, rows and columns raise an error.
BOOL COleImageDisp::GetReverseAnimation() {
    Entry entry(this);
    return (DrawObject().GetOptions() & CRkDrawObj::kOptionReverseAnimation) ? 1 : 0;
}

void COleImageDisp::SetReverseAnimation(BOOL on) {
    Entry entry(this);
    DrawObject().SetOption(CRkDrawObj::kOptionReverseAnimation, on);
}

long COleImageDisp::GetAnimateRows() {
    Entry entry(this);
    return Picture().GetRows();
}

// The number goes to the picture as given. No range is applied at this level, so zero and negative
// values reach SetRows too; SetAnimateColumns does the same with SetCols.
void COleImageDisp::SetAnimateRows(long rows) {
    Entry entry(this);
    Picture().SetRows(rows);
}

long COleImageDisp::GetAnimateColumns() {
    Entry entry(this);
    return Picture().GetCols();
}

void COleImageDisp::SetAnimateColumns(long columns) {
    Entry entry(this);
    Picture().SetCols(columns);
}

// Reads the foreground colour of the draw object, not a colour of the picture, so no picture is
// needed.
unsigned long COleImageDisp::GetColor() {
    Entry entry(this);
    OLE_COLOR color;
    DrawObject().GetColor(&color, CRkDrawObj::kForeColor);
    return color;
}

void COleImageDisp::SetColor(unsigned long color) {
    Entry entry(this);
    DrawObject().SetColor(CRkDrawObj::kForeColor, color);
}

long COleImageDisp::GetTolerance() {
    Entry entry(this);
    return Picture().GetTolerance();
}

void COleImageDisp::SetTolerance(long tolerance) {
    Entry entry(this);
    Picture().SetTolerance(tolerance);
}

// The names differ between the layers: SubstituteColor in automation is the picture's replace
// colour. It is separate from Color, which belongs to the draw object.
unsigned long COleImageDisp::GetSubstituteColor() {
    Entry entry(this);
    return Picture().GetReplaceColor();
}

void COleImageDisp::SetSubstituteColor(unsigned long color) {
    Entry entry(this);
    Picture().SetReplaceColor(color);
}

// The IDispatch route. The numbers are dispatch ids that clients may have compiled in, so existing
// ones must keep their meaning and a new member needs an unused number. They do not follow the
// vtable order: Reload is 8 here but comes last in XImage. This interface also has its own iid,
// distinct from IID_IRkImageDisp.
const automation::AutomationClass kImageDispClass = automation::Interface<COleImageDisp>(
    "RkImageDisp", {.iid = kImageDispatchIid, .hidden = true, .inTypeLib = false},
    {
        Property(1, "URL", &COleImageDisp::GetURL, &COleImageDisp::SetURL),
        Property(2, "Picture", &COleImageDisp::GetPicture, &COleImageDisp::SetPicture),
        Property(3, "SaveLink", &COleImageDisp::GetSaveLink, &COleImageDisp::SetSaveLink),
        Property(4, "Stretch", &COleImageDisp::GetStretch, &COleImageDisp::SetStretch),
        Property(5, "Tile", &COleImageDisp::GetTile, &COleImageDisp::SetTile),
        Property(6, "Transparent", &COleImageDisp::GetTransparent, &COleImageDisp::SetTransparent),
        Property(7, "TransparentColor", &COleImageDisp::GetTransparentColor, &COleImageDisp::SetTransparentColor),
        Method(8, "Reload", &COleImageDisp::Reload),
        Property(9, "Visible", &COleImageDisp::GetVisible, &COleImageDisp::SetVisible),
        Property(10, "BlinkInterval", &COleImageDisp::GetBlinkInterval, &COleImageDisp::SetBlinkInterval),
        Property(11, "AnimateInterval", &COleImageDisp::GetAnimateInterval, &COleImageDisp::SetAnimateInterval),
        Property(12, "ReverseAnimation", &COleImageDisp::GetReverseAnimation, &COleImageDisp::SetReverseAnimation),
        Property(13, "AnimateRows", &COleImageDisp::GetAnimateRows, &COleImageDisp::SetAnimateRows),
        Property(14, "AnimateColumns", &COleImageDisp::GetAnimateColumns, &COleImageDisp::SetAnimateColumns),
        Property(15, "Color", &COleImageDisp::GetColor, &COleImageDisp::SetColor),
        Property(16, "Substitute", &COleImageDisp::GetSubstitute, &COleImageDisp::SetSubstitute),
        Property(17, "FlipH", &COleImageDisp::GetFlipH, &COleImageDisp::SetFlipH),
        Property(18, "FlipV", &COleImageDisp::GetFlipV, &COleImageDisp::SetFlipV),
        Property(19, "Tolerance", &COleImageDisp::GetTolerance, &COleImageDisp::SetTolerance),
        Property(20, "SubstituteColor", &COleImageDisp::GetSubstituteColor, &COleImageDisp::SetSubstituteColor),
    });
