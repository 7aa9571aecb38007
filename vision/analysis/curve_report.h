// The curve report: each item's points collection views its record's array of points. Curve
// extraction fills it; geometric features are found in it.
#pragma once

#include "vision/analysis/record_faces.h"
#include "vision/core/shapes/shape_collections.h"

class CRkTavoCurveReportItem : public CRkTavoObject<Priv_CurveReportItem, CRkObject> {
    RK_DECLARE_CLASS(CRkTavoCurveReportItem)
  public:
    CRkTavoCurveReportItem() : m_points(NewRecordCollection<CRkTavoPoints>()) { AttachSubObjects(); }
    ~CRkTavoCurveReportItem() override {
        m_points->AttachData(nullptr);
        m_points->Release();
    }
    void AttachSubObjects() override {
        if (!GetData()) RaiseCantAccessItem();
        m_points->AttachData(GetData()->points);
    }
    void DetachSubObjects() override { m_points->AttachData(nullptr); }
    CRkTavoPoints* Points() const { return m_points; }

  private:
    CRkTavoPoints* m_points;
};
class CRkTavoCurveReport : public CRkTavoObjects<CRkTavoCurveReportItem, CRkTavoVisionObjectArray> {
    RK_DECLARE_CLASS(CRkTavoCurveReport)
};
class COleRkTavoCurveReportItem : public COleRkTavoItemFace<COleRkTavoCurveReportItem, CRkTavoCurveReportItem> {
    RK_DECLARE_CLASS(COleRkTavoCurveReportItem)
};
class COleRkTavoCurveReport
    : public COleRkTavoReportFace<COleRkTavoCurveReport, CRkTavoCurveReport, COleRkTavoCurveReportItem> {
    RK_DECLARE_CLASS(COleRkTavoCurveReport)
};
