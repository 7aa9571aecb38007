// The options of a colour-value conversion: a hue offset and a CIE XYZ white reference.
#pragma once

#include "framework/automation/face.h"
#include "hvvision/types.h"

class COleRkTavoCIEXYZColor : public COleDisp {
    RK_DECLARE_CLASS(COleRkTavoCIEXYZColor)
  public:
    COleRkTavoCIEXYZColor() = default;
    double GetX() { return m_x; }
    void SetX(double x) { m_x = x; }
    double GetY() { return m_y; }
    void SetY(double y) { m_y = y; }
    double GetZ() { return m_z; }
    void SetZ(double z) { m_z = z; }

  private:
    // The D65 reference white; no range is enforced.
    double m_x = 0.950456, m_y = 1.0, m_z = 1.088754;
};

class COleRkTavoColorValueConversionOptions : public COleDisp {
    RK_DECLARE_CLASS(COleRkTavoColorValueConversionOptions)
  public:
    COleRkTavoColorValueConversionOptions();
    ~COleRkTavoColorValueConversionOptions() override;
    long GetOffset() { return m_offset; }
    void SetOffset(long offset) { m_offset = offset; }
    // The same object on every read; a client that holds it keeps it after the options are gone.
    IDispatch* GetWhiteReference();
    // The white reference in the library's order.
    TavoWhiteReference WhiteReference() const;

  private:
    long m_offset = 0;
    COleRkTavoCIEXYZColor* m_white;  // one reference held
};
