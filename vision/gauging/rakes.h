// What rakes, spokes and concentric rakes report: the first and last edge of each search path, all
// edges per search path, and the numbers of the paths on which edges were found.
#pragma once

#include "framework/automation/face.h"
#include "framework/persistence/data_buffer.h"
#include "hvvision/edges.h"
#include "vision/core/records/record_array.h"
#include "vision/core/records/record_collection_face.h"
#include "vision/core/shapes/shape_collections.h"

// Presents the result of a path-based edge search as a tree of model objects with automation faces
// over it. The report model holds two point collections, a collection of per-path edge records and
// a buffer of path numbers. Each face reaches its model through GetObject and hands out
// sub-objects through the FindOrCreate of the matching face class, so a client walks from the
// report to the edges of one path without touching the records directly.
template <>
const RecordLayout& LayoutOf<Priv_EdgesOnLine>();

class CRkTavoEdgesOnLine : public CRkTavoObject<Priv_EdgesOnLine, CRkObject> {
    RK_DECLARE_CLASS(CRkTavoEdgesOnLine)
  public:
    CRkTavoEdgesOnLine();
    ~CRkTavoEdgesOnLine() override;
    void AttachSubObjects() override;
    void DetachSubObjects() override;
    // Hands out the member pointer itself; this accessor takes no reference for the caller.
    CRkTavoPoints* Points() const { return m_points; }

  private:
    CRkTavoPoints* m_points;
};

class COleRkTavoEdgesOnLine : public COleDisp {
    RK_DECLARE_CLASS(COleRkTavoEdgesOnLine)
  public:
    // The cast is unchecked, so this face must only ever be attached to a CRkTavoEdgesOnLine.
    CRkTavoEdgesOnLine& Model() { return *static_cast<CRkTavoEdgesOnLine*>(GetObject(TRUE)); }
    static IDispatch* FindOrCreate(CRkModelHost* control, CRkObject* model, CRkObject* extra);
    IDispatch* GetPoints() { return COleRkTavoPoints::FindOrCreate(nullptr, Model().Points(), nullptr); }
};

class CRkTavoEdgesOnLines : public CRkTavoObjects<CRkTavoEdgesOnLine> {
    RK_DECLARE_CLASS(CRkTavoEdgesOnLines)
};

class COleRkTavoEdgesOnLines : public COleRkTavoObjects {
    RK_DECLARE_CLASS(COleRkTavoEdgesOnLines)
  public:
    static IDispatch* FindOrCreate(CRkModelHost* control, CRkObjectArray* array, CRkObject* extra);
};

class CRkTavoEdgeCoordinatesReport : public CRkObject {
    RK_DECLARE_CLASS(CRkTavoEdgeCoordinatesReport)
  public:
    CRkTavoEdgeCoordinatesReport();
    ~CRkTavoEdgeCoordinatesReport() override;
    CRkTavoPoints* FirstEdgePoints() const { return m_first; }
    CRkTavoPoints* LastEdgePoints() const { return m_last; }
    CRkTavoEdgesOnLines* AllEdges() const { return m_all; }
    // The library's path numbers, each plus one; none empties the buffer.
    void SetLinesWithEdges(const int32_t* indexes, int32_t count);
    VARIANT GetLinesWithEdges() const { return m_linesWithEdges.GetVariantCopy(); }

  private:
    CRkTavoPoints* m_first;
    CRkTavoPoints* m_last;
    CRkTavoEdgesOnLines* m_all;
    // Path numbers here count from 1: library paths 0, 2 and 5 are kept as 1, 3 and 6.
    CDataBuffer m_linesWithEdges;
};

class COleRkTavoEdgeCoordinatesReport : public COleDisp {
    RK_DECLARE_CLASS(COleRkTavoEdgeCoordinatesReport)
  public:
    // A new report face makes its own model, so it has a report to return before a search has
    // filled it.
    COleRkTavoEdgeCoordinatesReport() { SetObject(CreateObject<CRkTavoEdgeCoordinatesReport>()); }
    CRkTavoEdgeCoordinatesReport& Report() { return *static_cast<CRkTavoEdgeCoordinatesReport*>(GetObject(TRUE)); }
    IDispatch* GetFirstEdgePoints() {
        return COleRkTavoPoints::FindOrCreate(nullptr, Report().FirstEdgePoints(), nullptr);
    }
    IDispatch* GetLastEdgePoints() {
        return COleRkTavoPoints::FindOrCreate(nullptr, Report().LastEdgePoints(), nullptr);
    }
    IDispatch* GetAllEdges() { return COleRkTavoEdgesOnLines::FindOrCreate(nullptr, Report().AllEdges(), nullptr); }
    VARIANT GetLinesWithEdges() { return Report().GetLinesWithEdges(); }
};
