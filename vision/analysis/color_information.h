// The colour-information object: a colour spectrum learned from an image and its saturation
// threshold. Colour matching reads its spectrum.
#pragma once

#include "vision/analysis/record_faces.h"

class CRkTavoColorInformation : public CRkTavoObject<Priv_ColorInformation, CRkObject> {
    RK_DECLARE_CLASS(CRkTavoColorInformation)
};

class COleRkTavoColorInformation : public COleRkTavoRecordFace<CRkTavoColorInformation> {
    RK_DECLARE_CLASS(COleRkTavoColorInformation)
  public:
    COleRkTavoColorInformation() { SetObject(CreateObject<CRkTavoColorInformation>()); }
    long GetSaturation() { return Data().saturation; }
    void SetSaturation(long saturation);
    VARIANT GetColorSpectrum() { return ArrayVariant(Data().spectrum, VT_R8, CountOf(Data().spectrum)); }
    void SetColorSpectrum(const VARIANT* values);
};
