// The edge options that describe the filter of an edge search along a path, and the edge report with
// one item per edge found.
#pragma once

#include "framework/automation/face.h"
#include "hvvision/edges.h"
#include "vision/core/records/record_array.h"
#include "vision/core/records/record_collection_face.h"

template <>
const RecordLayout& LayoutOf<Priv_EdgeOptions>();
template <>
const RecordLayout& LayoutOf<Priv_EdgeReport>();

// What every edge method uses when it is given no edge options.
extern const Priv_EdgeOptions kDefaultEdgeOptions;

class CRkTavoEdgeOptions : public CRkTavoObject<Priv_EdgeOptions, CRkObject> {
    RK_DECLARE_CLASS(CRkTavoEdgeOptions)
};

class COleRkTavoEdgeOptions : public COleDisp {
    RK_DECLARE_CLASS(COleRkTavoEdgeOptions)
  public:
    COleRkTavoEdgeOptions() { SetObject(CreateObject<CRkTavoEdgeOptions>()); }
    CRkTavoEdgeOptions& Model() { return *static_cast<CRkTavoEdgeOptions*>(GetObject(TRUE)); }
    short GetSubPixelAccuracy();
    void SetSubPixelAccuracy(short accuracy);
};

class CRkTavoEdgeReportItem : public CRkTavoObject<Priv_EdgeReport, CRkObject> {
    RK_DECLARE_CLASS(CRkTavoEdgeReportItem)
};

class COleRkTavoEdgeReportItem : public COleDisp {
    RK_DECLARE_CLASS(COleRkTavoEdgeReportItem)
  public:
    CRkTavoEdgeReportItem& Model() { return *static_cast<CRkTavoEdgeReportItem*>(GetObject(TRUE)); }
    static IDispatch* FindOrCreate(CRkModelHost* control, CRkObject* model, CRkObject* extra);
};

class CRkTavoEdgeReport : public CRkTavoObjects<CRkTavoEdgeReportItem, CRkTavoVisionObjectArray> {
    RK_DECLARE_CLASS(CRkTavoEdgeReport)
};

class COleRkTavoEdgeReport : public COleRkTavoObjects {
    RK_DECLARE_CLASS(COleRkTavoEdgeReport)
  public:
    COleRkTavoEdgeReport();
    CRkTavoEdgeReport& Report() { return *static_cast<CRkTavoEdgeReport*>(GetObject(TRUE)); }
    // The obsolete parallel properties: views of item Index (1-based).
    long GetCount32() { return Report().RecordCount(); }
    float GetContrast(long index) { return Element(index).contrast; }
    long GetPolarity(long index) { return Element(index).polarity == kTavoEdgePolarityLightToDark ? 1 : -1; }
    float GetPosition(long index) { return Element(index).position; }
    float GetScore(long index) { return Element(index).score; }

  private:
    const Priv_EdgeReport& Element(long index);
};
