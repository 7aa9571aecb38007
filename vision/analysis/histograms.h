// The histogram options and the histogram and quantify reports: records of the library with their
// pixel ranges as sub-objects. The colour histograms fill the same histogram reports.
#pragma once

#include "vision/analysis/record_faces.h"
#include "vision/core/control/create_method.h"

class CRkTavoHistogramOptions : public CRkTavoRecordItem<Priv_HistogramOptions> {
    RK_DECLARE_CLASS(CRkTavoHistogramOptions)
  public:
    CRkTavoHistogramOptions();
    CRkTavoRange* Range() const { return m_range; }

  private:
    CRkTavoRange* m_range;
};

class CRkTavoHistogramReportItem : public CRkTavoRecordItem<Priv_HistogramReport> {
    RK_DECLARE_CLASS(CRkTavoHistogramReportItem)
  public:
    CRkTavoHistogramReportItem();
    CRkTavoRange* Range() const { return m_range; }

  private:
    CRkTavoRange* m_range;
};

class CRkTavoHistogramReport : public CRkTavoObjects<CRkTavoHistogramReportItem, CRkTavoVisionObjectArray> {
    RK_DECLARE_CLASS(CRkTavoHistogramReport)
};

class CRkTavoQuantifyReportItem : public CRkTavoRecordItem<Priv_QuantifyReport> {
    RK_DECLARE_CLASS(CRkTavoQuantifyReportItem)
  public:
    CRkTavoQuantifyReportItem();
    CRkTavoRange* Range() const { return m_range; }

  private:
    CRkTavoRange* m_range;
};

class CRkTavoQuantifyReport : public CRkTavoObjects<CRkTavoQuantifyReportItem, CRkTavoVisionObjectArray> {
    RK_DECLARE_CLASS(CRkTavoQuantifyReport)
};

class COleRkTavoHistogramOptions : public COleRkTavoRecordFace<CRkTavoHistogramOptions> {
    RK_DECLARE_CLASS(COleRkTavoHistogramOptions)
  public:
    COleRkTavoHistogramOptions() { SetObject(CreateObject<CRkTavoHistogramOptions>()); }
};

class COleRkTavoHistogramReportItem
    : public COleRkTavoItemFace<COleRkTavoHistogramReportItem, CRkTavoHistogramReportItem> {
    RK_DECLARE_CLASS(COleRkTavoHistogramReportItem)
  public:
    VARIANT GetHistogram();
};

class COleRkTavoHistogramReport
    : public COleRkTavoReportFace<COleRkTavoHistogramReport, CRkTavoHistogramReport, COleRkTavoHistogramReportItem> {
    RK_DECLARE_CLASS(COleRkTavoHistogramReport)
};

class COleRkTavoQuantifyReportItem
    : public COleRkTavoItemFace<COleRkTavoQuantifyReportItem, CRkTavoQuantifyReportItem> {
    RK_DECLARE_CLASS(COleRkTavoQuantifyReportItem)
};

class COleRkTavoQuantifyReport
    : public COleRkTavoReportFace<COleRkTavoQuantifyReport, CRkTavoQuantifyReport, COleRkTavoQuantifyReportItem> {
    RK_DECLARE_CLASS(COleRkTavoQuantifyReport)
};

// Empties a histogram record's class counts in place.
void EmptyCounts(Priv_HistogramReport& record);
