// The GUI object that shows one image in its rectangle and can make it blink and animate, and a small
// stored record of radial geometry.
#pragma once

#include "framework/objects/gui_object.h"

class CRkImage;
class CRkPictImage;
class CRkBlinker;
class CRkAnimator;

class CRkDrawObj : public CRkGuiObject {
    RK_DECLARE_CLASS(CRkDrawObj)
  public:
    enum : unsigned long { kOptionReverseAnimation = 0x8000 };
    enum { kForeColor, kBackColor, kColorCount };
    static constexpr long kBlinkEvent = 7, kAnimateEvent = 8;
    // Dispatch ids of the image face's properties that the object itself reports.
    static constexpr long kIdVisible = 9, kIdBlinkInterval = 10, kIdAnimateInterval = 11, kIdReverseAnimation = 12;
    static constexpr long kIdColor = 15;
    static constexpr long kVersionEvents = 0x20000;

    CRkDrawObj();
    ~CRkDrawObj() override;
    void CopyFrom(CRkObject* source, CRkObject* reference, CCopyContext* context) override;
    void Exchange(CPropExchange* exchange, CPersistContext* context) override;
    void OnNotify(CRkObject* source, long dispid, const VARIANT* value, long index) override;
    BOOL SetOption(unsigned long mask, BOOL on) override;
    // The image automation face of this object, whatever the selector.
    IDispatch* GetBindingDispatch(long selector) override;

    BOOL IsOpaque() override;
    void Draw(CDrawable* drawable) override;
    CRkFont* GetTextFont() override;
    void SetTextFont(CRkFont* font) override;
    long HasText() override;
    void SetColor(int index, OLE_COLOR color) override;
    int GetColorCount() override;
    void GetColorName(std::string* out, int index) override;
    void SetRect(int left, int top, int right, int bottom) override;
    BOOL HitTest(int left, int top, int right, int bottom, int x, int y, long closeHint, BOOL byPoint,
                 BOOL force) override;
    virtual void UpdatePropertyRecords();

    CRkImage* GetImage() const { return m_image; }
    CRkPictImage* GetPictImage() const;  // the image when it is a picture, or null
    // Shows a new picture of the built-in image `id`.
    void SetBuiltinImage(long id);
    // Takes over the caller's reference.
    void SetImage(CRkImage* image);
    // Milliseconds, rounded up to steps of 150 (at most 1500); 0 stops. Negative raises "Value must be positive.".
    void SetBlinkInterval(long interval);
    void SetAnimationInterval(long interval);
    long GetBlinkInterval() const;
    long GetAnimationInterval() const;
    CRkBlinker* GetBlinker() const { return m_blinker; }
    CRkAnimator* GetAnimator() const { return m_animator; }
    void SetEventsEnabled(BOOL enabled) { m_eventsEnabled = enabled; }

  private:
    template <class Event>
    void SetEventInterval(Event** slot, long interval, void (*callback)(CRkObject*, long), long eventId);
    static void OnBlink(CRkObject* target, long eventId);
    static void OnAnimate(CRkObject* target, long eventId);
    void RemoveAnimatorWithoutFrames();
    void AdoptImage();
    // Tells the bindings of a change of one of the object's own properties.
    void ForwardOwn(long dispid, VARTYPE vt, long value);

    CRkImage* m_image = nullptr;        // owned
    CRkAnimator* m_animator = nullptr;  // owned, while the image has frames
    CRkBlinker* m_blinker = nullptr;    // owned, while the blink interval is positive
    BOOL m_eventsEnabled = TRUE;
};

class CRkRadial : public CRkObject {
    RK_DECLARE_CLASS(CRkRadial)
  public:
    void CopyFrom(CRkObject* source, CRkObject* reference, CCopyContext* context) override;
    void Exchange(CPropExchange* exchange, CPersistContext* context) override;
    SIZE m_center{};
    double m_start = 0;
    double m_length = 0;
    double m_radius = 0;
};
