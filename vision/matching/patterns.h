// The options with which grayscale templates are learned and matched, and the pattern match report.
// Each options object holds one tree of library records; its nested records are shown as child
// objects that edit the parent's tree and lose their record when the parent dies.
#pragma once

#include <functional>

#include "framework/automation/face.h"
#include "hvvision/matching.h"
#include "vision/core/parameters/parameters.h"
#include "vision/core/records/record_array.h"
#include "vision/core/records/record_collection_face.h"
#include "vision/core/records/record_fields.h"
#include "vision/core/control/vision_control.h"
#include "vision/core/images/image_face.h"
#include "vision/core/shapes/shape_collections.h"

template <>
const RecordLayout& LayoutOf<Priv_LearnPatternAdvancedShiftOptions>();
template <>
const RecordLayout& LayoutOf<Priv_LearnPatternAdvancedRotationOptions>();
template <>
const RecordLayout& LayoutOf<Priv_LearnPatternAdvancedOptions>();
template <>
const RecordLayout& LayoutOf<Priv_LearnPatternOptions>();
template <>
const RecordLayout& LayoutOf<Priv_MatchPatternAdvancedOptions>();
template <>
const RecordLayout& LayoutOf<Priv_MatchPatternOptions>();
template <>
const RecordLayout& LayoutOf<Priv_PatternMatchReportItem>();

// The face of an options model M that has no children of its own.
template <class M>
class COleRkTavoOptionsFace : public COleDisp {
  public:
    COleRkTavoOptionsFace() { SetObject(CreateObject<M>()); }
    M& Model() { return *static_cast<M*>(GetObject(TRUE)); }
};

// ---- Learning options ----

class CRkTavoLearnPatternAdvancedShiftOptions : public CRkTavoObject<Priv_LearnPatternAdvancedShiftOptions, CRkObject> {
    RK_DECLARE_CLASS(CRkTavoLearnPatternAdvancedShiftOptions)
};
class CRkTavoLearnPatternAdvancedRotationOptions
    : public CRkTavoObject<Priv_LearnPatternAdvancedRotationOptions, CRkObject> {
    RK_DECLARE_CLASS(CRkTavoLearnPatternAdvancedRotationOptions)
};

class CRkTavoLearnPatternAdvancedOptions : public CRkTavoObject<Priv_LearnPatternAdvancedOptions, CRkObject> {
    RK_DECLARE_CLASS(CRkTavoLearnPatternAdvancedOptions)
  public:
    CRkTavoLearnPatternAdvancedOptions();
    ~CRkTavoLearnPatternAdvancedOptions() override;
    void AttachSubObjects() override;
    void DetachSubObjects() override;
    CRkTavoLearnPatternAdvancedShiftOptions* Shift() const { return m_shift; }
    CRkTavoLearnPatternAdvancedRotationOptions* Rotation() const { return m_rotation; }

  private:
    CRkTavoLearnPatternAdvancedShiftOptions* m_shift;
    CRkTavoLearnPatternAdvancedRotationOptions* m_rotation;
};

class CRkTavoLearnPatternOptions : public CRkTavoObject<Priv_LearnPatternOptions, CRkObject> {
    RK_DECLARE_CLASS(CRkTavoLearnPatternOptions)
  public:
    CRkTavoLearnPatternOptions();
    ~CRkTavoLearnPatternOptions() override;
    void AttachSubObjects() override;
    void DetachSubObjects() override;
    CRkTavoLearnPatternAdvancedOptions* Advanced() const { return m_advanced; }

  private:
    CRkTavoLearnPatternAdvancedOptions* m_advanced;
};

class COleRkTavoLearnPatternAdvancedShiftOptions
    : public COleRkTavoOptionsFace<CRkTavoLearnPatternAdvancedShiftOptions> {
    RK_DECLARE_CLASS(COleRkTavoLearnPatternAdvancedShiftOptions)
};
class COleRkTavoLearnPatternAdvancedRotationOptions
    : public COleRkTavoOptionsFace<CRkTavoLearnPatternAdvancedRotationOptions> {
    RK_DECLARE_CLASS(COleRkTavoLearnPatternAdvancedRotationOptions)
};
class COleRkTavoLearnPatternAdvancedOptions : public COleRkTavoOptionsFace<CRkTavoLearnPatternAdvancedOptions> {
    RK_DECLARE_CLASS(COleRkTavoLearnPatternAdvancedOptions)
  public:
    IDispatch* GetShiftOptions();
    IDispatch* GetRotationOptions();
};
class COleRkTavoLearnPatternOptions : public COleRkTavoOptionsFace<CRkTavoLearnPatternOptions> {
    RK_DECLARE_CLASS(COleRkTavoLearnPatternOptions)
  public:
    IDispatch* GetAdvancedOptions();
};

// ---- Matching options ----

class CRkTavoMatchPatternAdvancedOptions : public CRkTavoObject<Priv_MatchPatternAdvancedOptions, CRkObject> {
    RK_DECLARE_CLASS(CRkTavoMatchPatternAdvancedOptions)
};

class CRkTavoMatchPatternOptions : public CRkTavoObject<Priv_MatchPatternOptions, CRkObject> {
    RK_DECLARE_CLASS(CRkTavoMatchPatternOptions)
  public:
    CRkTavoMatchPatternOptions();
    ~CRkTavoMatchPatternOptions() override;
    void AttachSubObjects() override;
    void DetachSubObjects() override;
    CRkTavoRanges* Ranges() const { return m_ranges; }
    CRkTavoMatchPatternAdvancedOptions* Advanced() const { return m_advanced; }

  private:
    CRkTavoRanges* m_ranges;
    CRkTavoMatchPatternAdvancedOptions* m_advanced;
};

class COleRkTavoMatchPatternAdvancedOptions : public COleRkTavoOptionsFace<CRkTavoMatchPatternAdvancedOptions> {
    RK_DECLARE_CLASS(COleRkTavoMatchPatternAdvancedOptions)
};
class COleRkTavoMatchPatternOptions : public COleRkTavoOptionsFace<CRkTavoMatchPatternOptions> {
    RK_DECLARE_CLASS(COleRkTavoMatchPatternOptions)
  public:
    IDispatch* GetRotationAngleRanges();
    IDispatch* GetAdvancedOptions();
};

// ---- The pattern match report ----

class CRkTavoPatternMatchReportItem : public CRkTavoObject<Priv_PatternMatchReportItem, CRkObject> {
    RK_DECLARE_CLASS(CRkTavoPatternMatchReportItem)
  public:
    CRkTavoPatternMatchReportItem();
    ~CRkTavoPatternMatchReportItem() override;
    void AttachSubObjects() override;
    void DetachSubObjects() override;
    CRkTavoPoint* Position() const { return m_position; }
    CRkTavoPoints* BoundingPoints() const { return m_boundingPoints; }

  private:
    CRkTavoPoint* m_position;
    CRkTavoPoints* m_boundingPoints;
};

class COleRkTavoPatternMatchReportItem : public COleDisp {
    RK_DECLARE_CLASS(COleRkTavoPatternMatchReportItem)
  public:
    CRkTavoPatternMatchReportItem& Model() { return *static_cast<CRkTavoPatternMatchReportItem*>(GetObject(TRUE)); }
    static IDispatch* FindOrCreate(CRkModelHost* control, CRkObject* model, CRkObject* extra);
    IDispatch* GetPosition() { return COleRkTavoPoint::FindOrCreate(nullptr, Model().Position(), nullptr); }
    IDispatch* GetBoundingPoints() {
        return COleRkTavoPoints::FindOrCreate(nullptr, Model().BoundingPoints(), nullptr);
    }
};

class CRkTavoPatternMatchReport : public CRkTavoObjects<CRkTavoPatternMatchReportItem> {
    RK_DECLARE_CLASS(CRkTavoPatternMatchReport)
};

class COleRkTavoPatternMatchReport : public COleRkTavoObjects {
    RK_DECLARE_CLASS(COleRkTavoPatternMatchReport)
  public:
    COleRkTavoPatternMatchReport();
    CRkTavoPatternMatchReport& Report() { return *static_cast<CRkTavoPatternMatchReport*>(GetObject(TRUE)); }
};

// ---- What the match methods share ----

// Converts a match method's report, images and search rectangle in this order, runs the library call
// on them with the report's array open, and ends as the vision methods end.
using MatchCall =
    std::function<int32_t(const TavoImage* image, const TavoImage* pattern, TavoRect searchRect, TavoHandle* report)>;
long MatchIntoReport(CTavoVisionCtrl& vision, IDispatch* searchImage, IDispatch* pattern, IDispatch* report,
                     Optional searchRectangle, const MatchCall& call);

// A new region descriptor of a method's optional regions (a value that is no object is a type
// mismatch), or null without them.
TavoROI* RegionsROI(Optional regions);

// A score, weight or tolerance: a number not below zero (not-a-number is refused too).
template <class Face, auto Member>
automation::Member RecordScore(DISPID dispid, const char* name, const char* help) {
    return automation::Property(
        dispid, name, &record_fields::Get<Face, Member>,
        +[](Face& face, record_fields::ValueOfField<Member> value) {
            if (!(value >= 0)) record_fields::CheckFieldNonNegative(-1.0);
            record_fields::Set<Face, Member>(face, value);
        },
        "", help);
}
