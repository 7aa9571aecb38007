// Overlays: the drawing an image keeps beside its pixels, which viewers show on top of them and Merge
// burns into them. Each image owns one collection holding exactly one overlay.
#pragma once

#include <atomic>

#include "framework/automation/collection.h"
#include "framework/automation/variant.h"
#include "framework/objects/object_array.h"
#include "platform/automation/fpu_guard.h"

class CRkTavoBuffer;
struct TavoImage;
constexpr unsigned kStrOverlayImageGone = 257;

class CRkTavoOverlay : public CRkControlObject {
    RK_DECLARE_CLASS(CRkTavoOverlay)
  public:
    // Set by the image that owns the overlay, cleared when it goes.
    void SetImage(CRkTavoBuffer* image) { m_image = image; }
    CRkTavoBuffer* Image() const { return m_image; }
    unsigned long GetDefaultColor() const { return m_defaultColor.load(); }
    void SetDefaultColor(unsigned long color) { m_defaultColor.exchange(color); }

    void DrawArc(IDispatch* arc, short mode, Optional color);
    void DrawPicture(IDispatch* picture, IDispatch* origin, Optional width, Optional height);
    void DrawLine(IDispatch* line, Optional color);
    void DrawConnectedPoints(IDispatch* points, short mode, Optional color);
    void DrawOval(IDispatch* oval, short mode, Optional color);
    void CopyTo(IDispatch* destination);
    void DrawRectangle(IDispatch* rectangle, short mode, Optional color);
    void DrawRegions(IDispatch* regions, Optional color);
    void DrawText(IDispatch* origin, IDispatch* textOptions, const std::string& text);
    void Clear();
    void Merge(Optional palette);

  private:
    // The image's library image, or string 257 when the image is gone.
    TavoImage* LibraryImage() const;
    uint32_t ColorArgument(Optional color) const;
    // A library call's end: its failure raised, else the image's viewers redraw the overlay.
    void Finish(int32_t result) const;

    CRkTavoBuffer* m_image = nullptr;
    std::atomic<unsigned long> m_defaultColor{255};
};

// The image's collection of its one overlay.
class CRkTavoOverlays : public CRkObjectArray {
    RK_DECLARE_CLASS(CRkTavoOverlays)
  public:
    CRkTavoOverlays();
    CRkTavoOverlay* Overlay() const { return static_cast<CRkTavoOverlay*>(GetAt(0)); }
};

class COleRkTavoOverlay : public COleDisp {
    RK_DECLARE_CLASS(COleRkTavoOverlay)
  public:
    static IDispatch* FindOrCreate(CRkModelHost* control, CRkObject* overlay, CRkObject* extra);
#define RK_OVERLAY_CALL(Name, Signature, Arguments) \
    void Name Signature {                           \
        CFpuGuard guard;                            \
        Overlay().Name Arguments;                   \
    }
    RK_OVERLAY_CALL(DrawArc, (IDispatch * arc, short mode, Optional color), (arc, mode, color))
    RK_OVERLAY_CALL(DrawPicture, (IDispatch * picture, IDispatch* origin, Optional width, Optional height),
                    (picture, origin, width, height))
    RK_OVERLAY_CALL(DrawLine, (IDispatch * line, Optional color), (line, color))
    RK_OVERLAY_CALL(DrawConnectedPoints, (IDispatch * points, short mode, Optional color), (points, mode, color))
    RK_OVERLAY_CALL(DrawOval, (IDispatch * oval, short mode, Optional color), (oval, mode, color))
    RK_OVERLAY_CALL(CopyTo, (IDispatch * destination), (destination))
    RK_OVERLAY_CALL(DrawRectangle, (IDispatch * rectangle, short mode, Optional color), (rectangle, mode, color))
    RK_OVERLAY_CALL(DrawRegions, (IDispatch * regions, Optional color), (regions, color))
    RK_OVERLAY_CALL(DrawText, (IDispatch * origin, IDispatch* options, const std::string& text),
                    (origin, options, text))
    RK_OVERLAY_CALL(Clear, (), ())
    RK_OVERLAY_CALL(Merge, (Optional palette), (palette))
#undef RK_OVERLAY_CALL
    unsigned long GetDefaultColor() { return Overlay().GetDefaultColor(); }
    void SetDefaultColor(unsigned long color) {
        CFpuGuard guard;
        Overlay().SetDefaultColor(color);
    }

  private:
    CRkTavoOverlay& Overlay() { return ModelOf<CRkTavoOverlay>(*this); }
};

class COleRkTavoOverlays : public COleCollection {
    RK_DECLARE_CLASS(COleRkTavoOverlays)
  public:
    static IDispatch* FindOrCreate(CRkModelHost* control, CRkObjectArray* overlays, ItemWrapper wrapper,
                                   CRkObject* extra);
};

// The image's Overlays property.
IDispatch* OverlaysOfImage(CRkTavoOverlays* overlays);
