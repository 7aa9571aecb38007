// The particle reports (full, basic and newer), the selection criteria and the older discrimination
// data that the particle methods fill and read.
#pragma once

#include "vision/analysis/record_faces.h"
#include "vision/core/shapes/shape_faces.h"
#include "vision/core/shapes/shapes.h"

// Declares two layers for particle results: items and collections that hold the library's own
// records, and the automation faces through which callers reach them. An item pairs one library
// record with rectangle, point or range objects, and a collection keeps the records in a library
// array that the particle methods hand over to be filled or read. The faces follow the same split,
// and a report face's Report() leads to the collection behind it. The discrimination data stands
// apart: its face holds the library array itself and is used by index, without item objects.
class CRkTavoFullParticleReportItem : public CRkTavoRecordItem<Priv_ComplexParticleReport> {
    RK_DECLARE_CLASS(CRkTavoFullParticleReportItem)
  public:
    CRkTavoFullParticleReportItem();
    CRkTavoRectangle* Rectangle() const { return m_rectangle; }
    CRkTavoPoint* SegmentPoint() const { return m_point; }

  private:
    CRkTavoRectangle* m_rectangle;
    CRkTavoPoint* m_point;
};

class CRkTavoBasicParticleReportItem : public CRkTavoRecordItem<Priv_BasicParticleReport> {
    RK_DECLARE_CLASS(CRkTavoBasicParticleReportItem)
  public:
    CRkTavoBasicParticleReportItem();
    CRkTavoRectangle* Rectangle() const { return m_rectangle; }

  private:
    CRkTavoRectangle* m_rectangle;
};

class CRkTavoParticleReportItem : public CRkTavoRecordItem<Priv_ParticleReport> {
    RK_DECLARE_CLASS(CRkTavoParticleReportItem)
  public:
    CRkTavoParticleReportItem();
    CRkTavoRectangle* Rectangle() const { return m_rectangle; }
    CRkTavoPoint* Center() const { return m_center; }

  private:
    CRkTavoRectangle* m_rectangle;
    CRkTavoPoint* m_center;
};

// One criterion for SelectParticles: the record holds a parameter code and a range with a minimum
// and a maximum. With parameter 0 and a range of 50 to 400, for example, it concerns an area of 50
// to 400 pixels.
class CRkTavoParticleSelectionDataItem : public CRkTavoRecordItem<Priv_ParticleSelectionDataItem> {
    RK_DECLARE_CLASS(CRkTavoParticleSelectionDataItem)
  public:
    CRkTavoParticleSelectionDataItem();
    CRkTavoRange* Range() const { return m_range; }

  private:
    CRkTavoRange* m_range;
};

class CRkTavoFullParticleReport : public CRkTavoObjects<CRkTavoFullParticleReportItem, CRkTavoVisionObjectArray> {
    RK_DECLARE_CLASS(CRkTavoFullParticleReport)
};
// Converts to the same CRkTavoRecordArray base as the full report, which lets SelectParticles
// treat both through one pointer.
class CRkTavoBasicParticleReport : public CRkTavoObjects<CRkTavoBasicParticleReportItem, CRkTavoVisionObjectArray> {
    RK_DECLARE_CLASS(CRkTavoBasicParticleReport)
};
// Filled by ParticleReport only; SelectParticles takes the full and the basic report, not this
// one.
class CRkTavoParticleReport : public CRkTavoObjects<CRkTavoParticleReportItem, CRkTavoVisionObjectArray> {
    RK_DECLARE_CLASS(CRkTavoParticleReport)
};
class CRkTavoParticleSelectionData : public CRkTavoObjects<CRkTavoParticleSelectionDataItem, CRkTavoVisionObjectArray> {
    RK_DECLARE_CLASS(CRkTavoParticleSelectionData)
};

class COleRkTavoFullParticleReportItem
    : public COleRkTavoItemFace<COleRkTavoFullParticleReportItem, CRkTavoFullParticleReportItem> {
    RK_DECLARE_CLASS(COleRkTavoFullParticleReportItem)
};
class COleRkTavoBasicParticleReportItem
    : public COleRkTavoItemFace<COleRkTavoBasicParticleReportItem, CRkTavoBasicParticleReportItem> {
    RK_DECLARE_CLASS(COleRkTavoBasicParticleReportItem)
};
class COleRkTavoParticleReportItem
    : public COleRkTavoItemFace<COleRkTavoParticleReportItem, CRkTavoParticleReportItem> {
    RK_DECLARE_CLASS(COleRkTavoParticleReportItem)
};
class COleRkTavoParticleSelectionDataItem
    : public COleRkTavoItemFace<COleRkTavoParticleSelectionDataItem, CRkTavoParticleSelectionDataItem> {
    RK_DECLARE_CLASS(COleRkTavoParticleSelectionDataItem)
  public:
    // The cast narrows the record's parameter to the automation type; the particle parameter codes
    // run from 0 to 49, so they fit.
    short GetParameter() { return static_cast<short>(Data().parameter); }
    void SetParameter(short parameter);
};

// SelectParticles tells this face from the basic one by its runtime class before it casts, so the
// class declaration macro matters to the logic there.
class COleRkTavoFullParticleReport
    : public COleRkTavoReportFace<COleRkTavoFullParticleReport, CRkTavoFullParticleReport,
                                  COleRkTavoFullParticleReportItem> {
    RK_DECLARE_CLASS(COleRkTavoFullParticleReport)
};
class COleRkTavoBasicParticleReport
    : public COleRkTavoReportFace<COleRkTavoBasicParticleReport, CRkTavoBasicParticleReport,
                                  COleRkTavoBasicParticleReportItem> {
    RK_DECLARE_CLASS(COleRkTavoBasicParticleReport)
};
class COleRkTavoParticleReport
    : public COleRkTavoReportFace<COleRkTavoParticleReport, CRkTavoParticleReport, COleRkTavoParticleReportItem> {
    RK_DECLARE_CLASS(COleRkTavoParticleReport)
};
class COleRkTavoParticleSelectionData
    : public COleRkTavoReportFace<COleRkTavoParticleSelectionData, CRkTavoParticleSelectionData,
                                  COleRkTavoParticleSelectionDataItem> {
    RK_DECLARE_CLASS(COleRkTavoParticleSelectionData)
};

// The older discrimination data: the face keeps its entries itself, in a library array.
class COleRkTavoDiscriminationData : public COleDisp {
    RK_DECLARE_CLASS(COleRkTavoDiscriminationData)
  public:
    // The handle is initialised before any other member function can touch it, and the destructor
    // makes the matching release.
    COleRkTavoDiscriminationData() { tavoPrivHandleInit(&m_entries); }
    ~COleRkTavoDiscriminationData() override { tavoPrivHandleRelease(&m_entries); }
    // The entries; "does not contain any data" until Count was set.
    const TavoHandle* GetEntries();
    long GetCount() { return m_count; }
    void SetCount(long count);
    // Works on the same record type as a selection item, but addresses it by index on the face.
    short GetParameter(long index) { return static_cast<short>(Entry(index).parameter); }
    void SetParameter(long index, short parameter);
    float GetMinValue(long index) { return Entry(index).range.minimum; }
    // Entry returns a reference, so the assignment changes the stored record itself and not a
    // copy; the same holds for SetMaxValue.
    void SetMinValue(long index, float value) { Entry(index).range.minimum = value; }
    float GetMaxValue(long index) { return Entry(index).range.maximum; }
    void SetMaxValue(long index, float value) { Entry(index).range.maximum = value; }

  private:
    Priv_ParticleSelectionDataItem& Entry(long index);
    TavoHandle m_entries;
    Priv_ParticleSelectionDataItem* m_first = nullptr;
    long m_count = 0;
};
