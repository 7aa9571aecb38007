// The shape report: one item per object whose shape matched, with the older indexed properties.
#pragma once

#include "framework/automation/face.h"
#include "hvvision/matching.h"
#include "vision/core/records/record_array.h"
#include "vision/core/records/record_collection_face.h"
#include "vision/core/shapes/shape_collections.h"

// One match, held as a library record. The bounding rectangle and the centroid are child objects
// over fields of that record, so reading them reads the record itself.
class CRkTavoShapeReportItem : public CRkTavoObject<Priv_ShapeReport, CRkObject> {
    RK_DECLARE_CLASS(CRkTavoShapeReportItem)
  public:
    CRkTavoShapeReportItem();
    ~CRkTavoShapeReportItem() override;
    // Has to run again whenever the item gets a record, since the children hold addresses inside
    // it.
    void AttachSubObjects() override;
    void DetachSubObjects() override;
    CRkTavoRectangle* BoundingRectangle() const { return m_rectangle; }
    CRkTavoPoint* Centroid() const { return m_centroid; }

  private:
    // Owned by the item from constructor to destructor and never replaced; the accessors above
    // lend the pointers without adding a reference.
    CRkTavoRectangle* m_rectangle;
    CRkTavoPoint* m_centroid;
};

// The automation object of one item. It keeps no values and asks the model at each call.
class COleRkTavoShapeReportItem : public COleDisp {
    RK_DECLARE_CLASS(COleRkTavoShapeReportItem)
  public:
    CRkTavoShapeReportItem& Model() { return *static_cast<CRkTavoShapeReportItem*>(GetObject(TRUE)); }
    static IDispatch* FindOrCreate(CRkModelHost* control, CRkObject* model, CRkObject* extra);
    IDispatch* GetBoundingRectangle() {
        return COleRkTavoRectangle::FindOrCreate(nullptr, Model().BoundingRectangle(), nullptr);
    }
    IDispatch* GetCentroid() { return COleRkTavoPoint::FindOrCreate(nullptr, Model().Centroid(), nullptr); }
};

class CRkTavoShapeReport : public CRkTavoObjects<CRkTavoShapeReportItem, CRkTavoVisionObjectArray> {
    RK_DECLARE_CLASS(CRkTavoShapeReport)
};

// The automation object of the whole report. The indexed properties take an index from 1 and raise
// an error outside the collection.
class COleRkTavoShapeReport : public COleRkTavoObjects {
    RK_DECLARE_CLASS(COleRkTavoShapeReport)
  public:
    COleRkTavoShapeReport();
    CRkTavoShapeReport& Report() { return *static_cast<CRkTavoShapeReport*>(GetObject(TRUE)); }
    long GetCount32() { return Report().RecordCount(); }
    // Coordinates leave as whole numbers here: a centroid x of 12.5 is reported as 13. The item's
    // own Centroid gives the unrounded value.
    long GetCentroidX(long index) { return Whole(ItemAt(index).Centroid()->Data().x); }
    long GetCentroidY(long index) { return Whole(ItemAt(index).Centroid()->Data().y); }
    long GetRectLeft(long index) { return Whole(ItemAt(index).BoundingRectangle()->Data().left); }
    long GetRectTop(long index) { return Whole(ItemAt(index).BoundingRectangle()->Data().top); }
    long GetRectWidth(long index) { return Whole(ItemAt(index).BoundingRectangle()->Data().width); }
    long GetRectHeight(long index) { return Whole(ItemAt(index).BoundingRectangle()->Data().height); }
    // Narrowed to single precision, whereas the item's Score field reads the record directly.
    float GetScore(long index) { return static_cast<float>(ItemAt(index).Data().score); }
    long GetShapeSize(long index) { return ItemAt(index).Data().size; }

  private:
    CRkTavoShapeReportItem& ItemAt(long index);
    // Rounded half away from zero, saturated; not-a-number gives the least value.
    static long Whole(double value);
};
