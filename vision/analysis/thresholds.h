// The multiple-threshold ranges and the brightness-contrast-gamma and local-threshold options.
#pragma once

#include "vision/analysis/record_faces.h"
#include "vision/core/control/create_method.h"

// Pairs the records of the multiple-threshold, brightness-contrast-gamma and local-threshold calls
// with models that hold them and faces that clients call. The ranges form a collection of items,
// each with the range part of its record as a sub-object, while the two option classes hold a
// single record.
class CRkTavoMultiThresholdDataItem : public CRkTavoRecordItem<Priv_MultiThresholdData> {
    RK_DECLARE_CLASS(CRkTavoMultiThresholdDataItem)
  public:
    CRkTavoMultiThresholdDataItem();
    CRkTavoRange* Range() const { return m_range; }

  private:
    // Created at the offset of `range` in this item's record, so a change made through it is a
    // change to the item.
    CRkTavoRange* m_range;
};
class CRkTavoMultiThresholdData : public CRkTavoObjects<CRkTavoMultiThresholdDataItem> {
    RK_DECLARE_CLASS(CRkTavoMultiThresholdData)
};
class CRkTavoBCGOptions : public CRkTavoObject<Priv_BCGOptions, CRkObject> {
    RK_DECLARE_CLASS(CRkTavoBCGOptions)
};
class CRkTavoLocalThresholdOptions : public CRkTavoObject<Priv_LocalThresholdOptions, CRkObject> {
    RK_DECLARE_CLASS(CRkTavoLocalThresholdOptions)
};

class COleRkTavoMultiThresholdDataItem
    : public COleRkTavoItemFace<COleRkTavoMultiThresholdDataItem, CRkTavoMultiThresholdDataItem> {
    RK_DECLARE_CLASS(COleRkTavoMultiThresholdDataItem)
};
class COleRkTavoMultiThresholdData
    : public COleRkTavoReportFace<COleRkTavoMultiThresholdData, CRkTavoMultiThresholdData,
                                  COleRkTavoMultiThresholdDataItem> {
    RK_DECLARE_CLASS(COleRkTavoMultiThresholdData)
};
class COleRkTavoBCGOptions : public COleRkTavoRecordFace<CRkTavoBCGOptions> {
    RK_DECLARE_CLASS(COleRkTavoBCGOptions)
  public:
    // A new face gets a model of its own at once, so a client can set properties before passing
    // the object to a call.
    COleRkTavoBCGOptions() { SetObject(CreateObject<CRkTavoBCGOptions>()); }
};
class COleRkTavoLocalThresholdOptions : public COleRkTavoRecordFace<CRkTavoLocalThresholdOptions> {
    RK_DECLARE_CLASS(COleRkTavoLocalThresholdOptions)
  public:
    COleRkTavoLocalThresholdOptions() { SetObject(CreateObject<CRkTavoLocalThresholdOptions>()); }
};

// The options record of an optional RkTavoBCGOptions argument, or `defaults` (128, 45, 1) without one.
const Priv_BCGOptions* BCGOptionsOf(Optional argument, Priv_BCGOptions& defaults);
