// The font of drawn texts: a font of its own, persisted with the object, or, without one, the owning
// control's font.
#pragma once

#include "framework/objects/control_object.h"

class CRkFont : public CRkControlObject {
    RK_DECLARE_CLASS(CRkFont)
  public:
    CRkFont() = default;
    ~CRkFont() override;
    void CopyFrom(CRkObject* source, CRkObject* reference, CCopyContext* context) override;
    void Exchange(CPropExchange* exchange, CPersistContext* context) override;

    // The font in use (no reference added): the own one, else the owning control's; or null.
    IFont* GetFontHolder();
    // Gives the object a font of its own (a reference is taken); null goes back to the control's.
    void SetOwnFont(IFont* font);
    BOOL HasOwnFont() const { return m_font != nullptr; }
    void FreeFontHolder();
    // The font's handle for a drawing whose cyLogical pixels are cyHimetric units high (0, 0: as it is),
    // owned by the font; or null.
    HFONT GetFontHandle(long cyLogical, long cyHimetric);

  private:
    IFont* m_font = nullptr;  // owned
};
