/*
 * Shows one image in a rectangle and lets two timed events hide and show it or step through its
 * frames. A change of image detaches the old one, attaches the new one as a source of
 * notifications, rebuilds the property records and drops an animator that has no frames left to
 * run. Changes in the image arrive at OnNotify and go on to listeners and, for chosen ids, to the
 * bindings; the object's own changes go to the bindings through ForwardOwn. Draw, IsOpaque and
 * HitTest combine the visible option, the blink state and the image.
 */
#include "rksrc/rkuicore/draw_object.h"

#include <algorithm>

#include "framework/errors/errors.h"
#include "framework/persistence/persist_context.h"
#include "platform/automation/module_state.h"
#include "rksrc/rkuicore/image_disp.h"
#include "rksrc/rkuicore/images.h"
#include "rksrc/rkuicore/timers.h"

RK_IMPLEMENT_MODEL(CRkDrawObj, CRkGuiObject, "CRkDrawObj")
RK_IMPLEMENT_MODEL(CRkRadial, CRkObject, "CRkRadial")

namespace {

// String resources for the name of the fore colour: the first when the image is text, the second
// otherwise.
constexpr UINT kStrText = 6002;
constexpr UINT kStrFore = 6003;
constexpr long kRecordKind = 6;
// The properties of the image's automation face that apply to a picture, and to any other image.
constexpr long kPictureProperties[] = {14, 13, 11, 10, 12, 3, 4, 5, 6, 7, 1, 15, 9, 16, 17, 18, 19, 20};
constexpr long kOtherProperties[] = {10, 15, 9};
// The image's changes that the bindings of the object hear of.
constexpr long kForwardedImageIds[] = {1, 3, 4, 5, 6, 7, 13, 14, 16, 17, 18, 19, 20};

// Empties the slot before touching the event, so code that runs during the shutdown finds null
// instead of an event on its way out. An empty slot is left alone.
template <class Event>
void DropEvent(Event** slot) {
    if (!*slot) return;
    Event* event = *slot;
    *slot = nullptr;
    // Release gives up one reference, so an event held elsewhere would keep firing if it were not
    // disabled first.
    event->Enable(FALSE);
    event->Release();
}

}  // namespace

CRkDrawObj::CRkDrawObj() : CRkGuiObject(kColorCount) {
    SetShown(TRUE, nullptr);
    ResetColors();
}

CRkDrawObj::~CRkDrawObj() {
    // The image can outlive this object if someone else holds a reference, so it must stop
    // reporting here before the reference goes.
    if (m_image) {
        m_image->SetNotificationTarget(nullptr);
        m_image->Release();
    }
    DropEvent(&m_animator);
    DropEvent(&m_blinker);
}

CRkPictImage* CRkDrawObj::GetPictImage() const { return dynamic_cast<CRkPictImage*>(m_image); }

// Finishes a change of m_image made by SetImage, CopyFrom or a load. A null image is allowed and
// gets the records of a non-picture.
void CRkDrawObj::AdoptImage() {
    if (m_image) m_image->SetNotificationTarget(this);
    UpdatePropertyRecords();
}

void CRkDrawObj::SetImage(CRkImage* image) {
    if (m_image) {
        m_image->SetNotificationTarget(nullptr);
        m_image->Release();
    }
    // The pointer is stored without adding a reference. Handing in the image already held works if
    // the caller passes a further reference, since the old one has just been released.
    m_image = image;
    AdoptImage();
    RemoveAnimatorWithoutFrames();
    NotifyChanged(TRUE);
}

void CRkDrawObj::SetBuiltinImage(long id) {
    if (m_image) {
        m_image->SetNotificationTarget(nullptr);
        m_image->Release();
        m_image = nullptr;
    }
    auto* picture = CreateChild<CRkPictImage>(this);
    picture->SetNotificationTarget(this);
    // Set before SetBuiltin, because OnNotify forwards to the bindings on condition that the
    // source is m_image.
    m_image = picture;
    picture->SetBuiltin(id);
    // The new image takes the object's colours.
    for (int index : {kForeColor, kBackColor}) {
        OLE_COLOR color;
        GetColor(&color, index);
        // Writing the colour back unchanged passes it to the new picture without telling the
        // owner; for the fore colour it also reports the colour to bindings and listeners.
        SetColor(index, color);
    }
    UpdatePropertyRecords();
    RemoveAnimatorWithoutFrames();
    NotifyChanged(TRUE);
}

// With the animator gone, GetAnimationInterval reads 0.
void CRkDrawObj::RemoveAnimatorWithoutFrames() {
    if (!m_image || m_image->GetFrameCount() == 0) DropEvent(&m_animator);
}

void CRkDrawObj::UpdatePropertyRecords() {
    std::vector<long> words;
    const auto add = [&words](std::span<const long> ids) {
        // Each id becomes a record of three words. A non-picture yields 10, 6, -1, 15, 6, -1, 9,
        // 6, -1: nine words, so a record count of 3.
        for (long id : ids) words.insert(words.end(), {id, kRecordKind, -1});
    };
    if (GetPictImage())
        add(kPictureProperties);
    else
        add(kOtherProperties);
    SetRecords(static_cast<long>(words.size() / 3), words.data());
}

// ---- Blinking and animation ----

// Makes the event on first use and gives it the interval; 0 removes it.
template <class Event>
void CRkDrawObj::SetEventInterval(Event** slot, long interval, CRkSymEvent::Callback callback, long eventId) {
    if (interval < 0) RaiseError(kScodeInvalidArgument, kStrValueMustBePositive);
    // Zero removes the event instead of pausing it, so the getters can read an empty slot as
    // interval 0.
    if (interval == 0) {
        DropEvent(slot);
        return;
    }
    if (!*slot) {
        *slot = CreateObject<Event>();
        (*slot)->SetHandler(this, callback, eventId);
    }
    (*slot)->SetInterval(interval);
    // With events disabled the interval is still stored, but the event is not started here.
    if (m_eventsEnabled) (*slot)->Enable(TRUE);
}

void CRkDrawObj::SetBlinkInterval(long interval) {
    SetEventInterval(&m_blinker, interval, &CRkDrawObj::OnBlink, kBlinkEvent);
    // Blinking may stop in its hidden half, which would leave the object unseen without this.
    if (interval == 0) SetShown(TRUE, nullptr);
    // Reports the interval read back from the event, which may differ from the one asked for.
    ForwardOwn(kIdBlinkInterval, VT_I4, GetBlinkInterval());
}

void CRkDrawObj::SetAnimationInterval(long interval) {
    SetEventInterval(&m_animator, interval, &CRkDrawObj::OnAnimate, kAnimateEvent);
    ForwardOwn(kIdAnimateInterval, VT_I4, GetAnimationInterval());
}

// Builds the value in the shared scratch variant, clearing what it held first. Types other than
// VT_BOOL are written as a long, so vt must be one that fits that. The value stays in the scratch
// afterwards, and SetColor relies on it.
void CRkDrawObj::ForwardOwn(long dispid, VARTYPE vt, long value) {
    VariantClear(&Scratch());
    V_VT(&Scratch()) = vt;
    if (vt == VT_BOOL)
        V_BOOL(&Scratch()) = value ? VARIANT_TRUE : VARIANT_FALSE;
    else
        V_I4(&Scratch()) = value;
    ForwardToBindings(this, dispid, &Scratch(), -1);
}

BOOL CRkDrawObj::SetOption(unsigned long mask, BOOL on) {
    const BOOL changed = CRkGuiObject::SetOption(mask, on);
    // The mask is compared as a whole: a call that combines several options changes them without a
    // report to the bindings.
    if (changed && (mask == kOptionVisible || mask == kOptionReverseAnimation))
        ForwardOwn(mask == kOptionVisible ? kIdVisible : kIdReverseAnimation, VT_BOOL, on);
    return changed;
}

IDispatch* CRkDrawObj::GetBindingDispatch(long) { return COleImageDisp::FindOrCreate(GetControl(), this, nullptr); }

long CRkDrawObj::GetBlinkInterval() const { return m_blinker ? m_blinker->GetInterval() : 0; }

long CRkDrawObj::GetAnimationInterval() const { return m_animator ? m_animator->GetInterval() : 0; }

void CRkDrawObj::OnBlink(CRkObject* target, long) {
    auto* object = dynamic_cast<CRkDrawObj*>(target);
    // The blinker may have been dropped by the time its callback runs.
    if (!object || !object->m_blinker) return;
    RECT rect;
    object->GetRect(&rect);
    // Shows the object while the blinker is off and hides it while on: 0 gives (0 + 1) % 2 = 1,
    // and 1 gives 0.
    object->SetShown((object->m_blinker->IsOn() + 1) % 2, &rect);
}

void CRkDrawObj::OnAnimate(CRkObject* target, long) {
    auto* object = dynamic_cast<CRkDrawObj*>(target);
    if (!object) return;
    if (CRkPictImage* picture = object->GetPictImage())
        picture->NextFrame((object->GetOptions() & kOptionReverseAnimation) != 0);
    RECT rect;
    object->GetRect(&rect);
    object->Invalidate(&rect);
}

// ---- Drawing, colours and hits ----

void CRkDrawObj::Draw(CDrawable* drawable) {
    RECT rect;
    GetRect(&rect);
    if (!m_image || !(GetOptions() & kOptionVisible) || !IsShown()) return;
    OLE_COLOR color;
    GetColor(&color, kForeColor);
    CDPen pen;
    pen.color = pen.backColor = color;
    drawable->SelectPen(pen);
    m_image->Draw(drawable, rect);
}

BOOL CRkDrawObj::IsOpaque() {
    if (!m_image) return TRUE;
    // A hidden object, also one in the hidden half of a blink, lets what lies behind it show
    // through.
    if (!(GetOptions() & kOptionVisible) || !IsShown()) return FALSE;
    return !m_image->IsTransparent();
}

long CRkDrawObj::HasText() { return m_image ? m_image->IsText() : FALSE; }

CRkFont* CRkDrawObj::GetTextFont() {
    auto* text = dynamic_cast<CRkTextImage*>(m_image);
    return text ? text->GetFont() : nullptr;
}

void CRkDrawObj::SetTextFont(CRkFont* font) {
    if (auto* text = dynamic_cast<CRkTextImage*>(m_image)) text->SetFont(font);
}

void CRkDrawObj::SetColor(int index, OLE_COLOR color) {
    if (m_image) {
        if (index == kForeColor) m_image->SetForeColor(color);
        if (index == kBackColor) m_image->SetBackColor(color);
    }
    // Read before the base class stores the new colour, or the comparison below would find no
    // change.
    OLE_COLOR previous;
    GetColor(&previous, index);
    CRkGuiObject::SetColor(index, color);
    // The owner hears of real changes, and an object that owns itself is passed over so that it
    // does not call itself.
    if (previous != color)
        if (auto* owner = dynamic_cast<CRkGuiObject*>(GetOwner()); owner && owner != this)
            owner->OnChildColorChanged(this, index);
    if (index == kForeColor) {
        ForwardOwn(kIdColor, VT_I4, static_cast<long>(color));
        // Scratch() still holds the colour ForwardOwn has just put there, so this call has to
        // follow it directly.
        Notify(this, kIdColor, &Scratch(), -1);
    }
}

int CRkDrawObj::GetColorCount() {
    if (!m_image) return 0;
    // Two colours are stored, but the fore colour is the one on offer, and just for built-in and
    // text images.
    const long type = m_image->GetType();
    return type == CRkImage::kTypeBuiltin || type == CRkImage::kTypeText ? 1 : 0;
}

void CRkDrawObj::GetColorName(std::string* out, int index) {
    out->clear();
    if (index == kForeColor) *out = module::LoadResString(m_image && m_image->IsText() ? kStrText : kStrFore);
}

// The image has a rectangle of its own that has to follow the object's.
void CRkDrawObj::SetRect(int left, int top, int right, int bottom) {
    CRkGuiObject::SetRect(left, top, right, bottom);
    if (m_image) m_image->SetRect(left, top, right, bottom);
}

BOOL CRkDrawObj::HitTest(int left, int top, int right, int bottom, int x, int y, long closeHint, BOOL byPoint,
                         BOOL force) {
    auto* picture = GetPictImage();
    // A built-in picture answers point tests itself, against the object's current rectangle; the
    // edges passed in and closeHint play no part. With force set, a hidden object can be hit too.
    if (byPoint && picture && picture->IsBuiltin()) {
        if (!(GetOptions() & kOptionVisible) && !force) return FALSE;
        RECT rect;
        GetRect(&rect);
        return picture->HitTest(POINT{x, y}, rect);
    }
    return CRkGuiObject::HitTest(left, top, right, bottom, x, y, closeHint, byPoint, force);
}

void CRkDrawObj::OnNotify(CRkObject* source, long dispid, const VARIANT* value, long index) {
    Notify(source, dispid, value, index);
    // Ids 9 to 12 and 15 are missing from the list because the object reports those itself through
    // ForwardOwn; listing them could make the bindings hear twice.
    if (source == m_image &&
        std::find(std::begin(kForwardedImageIds), std::end(kForwardedImageIds), dispid) != std::end(kForwardedImageIds))
        ForwardToBindings(this, dispid, value, index);
}

// ---- Copying and persistence ----

void CRkDrawObj::CopyFrom(CRkObject* source, CRkObject* reference, CCopyContext* context) {
    CRkGuiObject::CopyFrom(source, reference, context);
    auto* other = static_cast<CRkDrawObj*>(source);
    auto* like = static_cast<CRkDrawObj*>(reference);
    // The copy may replace this image, which must not go on reporting here; AdoptImage attaches
    // whichever image is held afterwards.
    if (m_image) m_image->SetNotificationTarget(nullptr);
    CopyObjectRef(other->m_image, &m_image, like ? like->m_image : nullptr, context);
    CopyObjectRef(other->m_animator, &m_animator, like ? like->m_animator : nullptr, context);
    CopyObjectRef(other->m_blinker, &m_blinker, like ? like->m_blinker : nullptr, context);
    m_eventsEnabled = other->m_eventsEnabled;
    SetNotificationTarget(other->GetNotificationTarget());
    AdoptImage();
    RemoveAnimatorWithoutFrames();
}

void CRkDrawObj::Exchange(CPropExchange* exchange, CPersistContext* context) {
    CRkGuiObject::Exchange(exchange, context);
    const bool loading = context->IsLoading();
    // Loading may replace the image, so the old one is detached first, as in CopyFrom.
    if (loading && m_image) m_image->SetNotificationTarget(nullptr);
    context->ExchangeObject("Image", &m_image, RuntimeClassOf<CRkImage>());
    if (loading) AdoptImage();
    // Data older than this version carries no events, so the present animator and blinker stay as
    // they are.
    if (!context->IsVersionAtLeast(kVersionEvents)) return;
    // An event of this object that stands still keeps its place; the stored one is read and dropped.
    const auto exchangeEvent = [&](const char* name, auto** member, const CRuntimeClass* eventClass) {
        if (loading && *member && (*member)->GetInterval() == 0) {
            CRkObject* stored = nullptr;
            context->ExchangeObject(name, &stored, eventClass);
            if (stored) {
                // The loaded event may already be running, so it is stopped before its reference
                // is given up.
                static_cast<CRkSymEvent*>(stored)->Enable(FALSE);
                stored->Release();
            }
            return;
        }
        if (loading) DropEvent(member);
        context->ExchangeObject(name, member, eventClass);
    };
    exchangeEvent("Animator", &m_animator, RuntimeClassOf<CRkAnimator>());
    exchangeEvent("Blinker", &m_blinker, RuntimeClassOf<CRkBlinker>());
    if (!loading) return;
    // A callback is a code address, which stored data cannot carry, so it is set again after
    // loading.
    if (m_animator) m_animator->SetCallback(&CRkDrawObj::OnAnimate);
    if (m_blinker) m_blinker->SetCallback(&CRkDrawObj::OnBlink);
}

void CRkRadial::CopyFrom(CRkObject* source, CRkObject* reference, CCopyContext* context) {
    CRkObject::CopyFrom(source, reference, context);
    auto* other = static_cast<CRkRadial*>(source);
    m_center = other->m_center;
    m_start = other->m_start;
    m_length = other->m_length;
    m_radius = other->m_radius;
}

void CRkRadial::Exchange(CPropExchange* exchange, CPersistContext* context) {
    CRkObject::Exchange(exchange, context);
    // The names are the keys of the stored data, mixed case included; renaming one would lose the
    // value in existing data.
    context->PX_Size("Center", m_center);
    context->PX_Double("start", m_start, 0.0);
    context->PX_Double("length", m_length, 0.0);
    context->PX_Double("radius", m_radius, 0.0);
}
