// Edges with their information: the options of the gradient search, one edge's positions, distances
// and strengths, the collection of such edges, and the report that holds them with the gradient
// profile of the path.
#pragma once

#include "framework/automation/face.h"
#include "hvvision/edges.h"
#include "vision/core/records/record_array.h"
#include "vision/core/records/record_collection_face.h"
#include "vision/core/shapes/shape_collections.h"

// An explicit specialization has to be declared before its first use, so code that instantiates
// LayoutOf for these records must include this header first.
template <>
const RecordLayout& LayoutOf<Priv_EdgeOptions2>();
template <>
const RecordLayout& LayoutOf<Priv_EdgeReport2>();

class CRkTavoEdgeOptions2 : public CRkTavoObject<Priv_EdgeOptions2, CRkObject> {
    RK_DECLARE_CLASS(CRkTavoEdgeOptions2)
};

class COleRkTavoEdgeOptions2 : public COleDisp {
    RK_DECLARE_CLASS(COleRkTavoEdgeOptions2)
  public:
    COleRkTavoEdgeOptions2() { SetObject(CreateObject<CRkTavoEdgeOptions2>()); }
    // The cast is unchecked and relies on the face holding a model of this class, as the one made
    // in the constructor is.
    CRkTavoEdgeOptions2& Model() { return *static_cast<CRkTavoEdgeOptions2*>(GetObject(TRUE)); }
};

class CRkTavoEdgeInfoItem : public CRkTavoObject<Priv_EdgeInfoItem, CRkObject> {
    RK_DECLARE_CLASS(CRkTavoEdgeInfoItem)
  public:
    CRkTavoEdgeInfoItem();
    ~CRkTavoEdgeInfoItem() override;
    void AttachSubObjects() override;
    void DetachSubObjects() override;
    // Returns the item's own object without adding a reference, so a caller that keeps the pointer
    // past the item's life must take its own.
    CRkTavoPoint* Position() const { return m_position; }
    CRkTavoPoint* CalibratedPosition() const { return m_calibratedPosition; }

  private:
    CRkTavoPoint* m_position;
    CRkTavoPoint* m_calibratedPosition;
};

class COleRkTavoEdgeInfoItem : public COleDisp {
    RK_DECLARE_CLASS(COleRkTavoEdgeInfoItem)
  public:
    COleRkTavoEdgeInfoItem() { SetObject(CreateObject<CRkTavoEdgeInfoItem>()); }
    CRkTavoEdgeInfoItem& Model() { return *static_cast<CRkTavoEdgeInfoItem*>(GetObject(TRUE)); }
    static IDispatch* FindOrCreate(CRkModelHost* control, CRkObject* model, CRkObject* extra);
    // The face is made over the item's own point and not over a copy, so it shares the point with
    // other users of the item.
    IDispatch* GetPosition() { return COleRkTavoPoint::FindOrCreate(nullptr, Model().Position(), nullptr); }
    IDispatch* GetCalibratedPosition() {
        return COleRkTavoPoint::FindOrCreate(nullptr, Model().CalibratedPosition(), nullptr);
    }
};

class CRkTavoEdgeInfoItems : public CRkTavoObjects<CRkTavoEdgeInfoItem> {
    RK_DECLARE_CLASS(CRkTavoEdgeInfoItems)
};

// A client reaches the items through this face, whose FindOrCreate takes the model array and not a
// single record object.
class COleRkTavoEdgeInfoItems : public COleRkTavoObjects {
    RK_DECLARE_CLASS(COleRkTavoEdgeInfoItems)
  public:
    COleRkTavoEdgeInfoItems();
    static IDispatch* FindOrCreate(CRkModelHost* control, CRkObjectArray* array, CRkObject* extra);
};

class CRkTavoEdgeReport2 : public CRkTavoObject<Priv_EdgeReport2, CRkObject> {
    RK_DECLARE_CLASS(CRkTavoEdgeReport2)
  public:
    CRkTavoEdgeReport2();
    ~CRkTavoEdgeReport2() override;
    void AttachSubObjects() override;
    void DetachSubObjects() override;
    CRkTavoEdgeInfoItems* Edges() const { return m_edges; }

  private:
    CRkTavoEdgeInfoItems* m_edges;
};

class COleRkTavoEdgeReport2 : public COleDisp {
    RK_DECLARE_CLASS(COleRkTavoEdgeReport2)
  public:
    COleRkTavoEdgeReport2() { SetObject(CreateObject<CRkTavoEdgeReport2>()); }
    CRkTavoEdgeReport2& Model() { return *static_cast<CRkTavoEdgeReport2*>(GetObject(TRUE)); }
    static IDispatch* FindOrCreate(CRkModelHost* control, CRkObject* model, CRkObject* extra);
    // The nulls pass neither a host control nor an extra object; the collection alone identifies
    // the face to find or create.
    IDispatch* GetEdges() { return COleRkTavoEdgeInfoItems::FindOrCreate(nullptr, Model().Edges(), nullptr); }
    VARIANT GetGradientInfo();
    // Any nonzero flag in the record reads as 1, so a stored 5 gives 1 and 0 stays 0.
    int GetCalibrationValid() { return Model().Data().calibrationValid != 0; }
};
