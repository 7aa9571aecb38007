// Shape detection: its options, the descriptors that bound the sizes of the shapes wanted, and one
// report for each kind of shape.
#pragma once

#include "framework/automation/face.h"
#include "hvvision/matching.h"
#include "vision/core/parameters/parameters.h"
#include "vision/matching/patterns.h"

// Declared here because an explicit specialisation must be known before the first use of LayoutOf
// for its record; otherwise the compiler would instantiate the general template for it instead.
template <>
const RecordLayout& LayoutOf<Priv_ShapeDetectionOptions>();
template <>
const RecordLayout& LayoutOf<Priv_RectangleMatchReportItem>();

// The record's scale range, angle ranges and curve options are reached through three child
// objects. The accessors return plain pointers and add no reference, so code that keeps a child
// beyond the model's life needs a reference of its own.
class CRkTavoShapeDetectionOptions : public CRkTavoObject<Priv_ShapeDetectionOptions, CRkObject> {
    RK_DECLARE_CLASS(CRkTavoShapeDetectionOptions)
  public:
    CRkTavoShapeDetectionOptions();
    ~CRkTavoShapeDetectionOptions() override;
    void AttachSubObjects() override;
    void DetachSubObjects() override;
    CRkTavoRange* Scale() const { return m_scale; }
    CRkTavoRanges* Ranges() const { return m_ranges; }
    CRkTavoCurveOptions* Curves() const { return m_curves; }

  private:
    CRkTavoRange* m_scale;
    CRkTavoRanges* m_ranges;
    CRkTavoCurveOptions* m_curves;
};

class COleRkTavoShapeDetectionOptions : public COleRkTavoOptionsFace<CRkTavoShapeDetectionOptions> {
    RK_DECLARE_CLASS(COleRkTavoShapeDetectionOptions)
  public:
    // The face is built on the model's own child, not on a fresh object, so what a script sets
    // through it belongs to these options.
    IDispatch* GetRotationAngleRanges() { return COleRkTavoRanges::FindOrCreate(nullptr, Model().Ranges(), nullptr); }
    IDispatch* GetScaleRange() { return COleRkTavoRange::FindOrCreate(nullptr, Model().Scale(), nullptr); }
    IDispatch* GetCurveOptions() { return COleRkTavoCurveOptions::FindOrCreate(nullptr, Model().Curves(), nullptr); }
};

// A descriptor and its face: one record of doubles.
#define RK_DESCRIPTOR(Name, Record)                                \
    class CRk##Name : public CRkTavoObject<Record, CRkObject> {    \
        RK_DECLARE_CLASS(CRk##Name)                                \
    };                                                             \
    class COleRk##Name : public COleRkTavoOptionsFace<CRk##Name> { \
        RK_DECLARE_CLASS(COleRk##Name)                             \
    };
// TavoCircleDescriptor, for example, yields the model CRkTavoCircleDescriptor and the face
// COleRkTavoCircleDescriptor over Priv_CircleDescriptor. The names are pasted together, so a
// search for the full class name does not lead here.
RK_DESCRIPTOR(TavoCircleDescriptor, Priv_CircleDescriptor)
RK_DESCRIPTOR(TavoEllipseDescriptor, Priv_EllipseDescriptor)
RK_DESCRIPTOR(TavoLineDescriptor, Priv_LineDescriptor)
RK_DESCRIPTOR(TavoRectangleDescriptor, Priv_RectangleDescriptor)
#undef RK_DESCRIPTOR

// ---- Reports ----

// An item whose record holds points (the centre, or the two ends) that point objects view.
template <class Record, int Points>
class CRkTavoPointsItem : public CRkTavoObject<Record, CRkObject> {
  public:
    // The points must exist before the attach, which dereferences them. Called from a constructor,
    // AttachSubObjects runs this class's version even if a derived class overrides it.
    CRkTavoPointsItem() {
        for (CRkTavoPoint*& point : m_points) point = CreateObject<CRkTavoPoint>();
        AttachSubObjects();
    }
    // Detaching comes first because a point can outlive the item when someone else holds a
    // reference to it; it must not go on viewing a record that leaves with the item.
    ~CRkTavoPointsItem() override {
        DetachSubObjects();
        for (CRkTavoPoint* point : m_points) point->Release();
    }
    void AttachSubObjects() override {
        // Without a record the points simply stay unattached.
        if (!this->GetData()) return;
        // In a line item Points is 2: point 0 views the first TavoPoint of the record and point 1
        // the one straight after it. A record used with this template must therefore begin with
        // that many TavoPoints in a row.
        auto* first = reinterpret_cast<TavoPoint*>(this->GetData());  // the points lead the record
        for (int i = 0; i < Points; ++i) m_points[i]->AttachData(first + i);
    }
    void DetachSubObjects() override {
        for (CRkTavoPoint* point : m_points) point->Detach();
    }
    // The index must lie from 0 to Points - 1. The pointer is borrowed.
    CRkTavoPoint* Point(int i) const { return m_points[i]; }

  private:
    CRkTavoPoint* m_points[Points];
};

class CRkTavoCircleMatchReportItem : public CRkTavoPointsItem<Priv_CircleMatchReportItem, 1> {
    RK_DECLARE_CLASS(CRkTavoCircleMatchReportItem)
};
class CRkTavoEllipseMatchReportItem : public CRkTavoPointsItem<Priv_EllipseMatchReportItem, 1> {
    RK_DECLARE_CLASS(CRkTavoEllipseMatchReportItem)
};
class CRkTavoLineMatchReportItem : public CRkTavoPointsItem<Priv_LineMatchReportItem, 2> {
    RK_DECLARE_CLASS(CRkTavoLineMatchReportItem)
};

// Its corners are a collection, not a fixed run of points at the head of the record, so it manages
// its child itself instead of using CRkTavoPointsItem.
class CRkTavoRectangleMatchReportItem : public CRkTavoObject<Priv_RectangleMatchReportItem, CRkObject> {
    RK_DECLARE_CLASS(CRkTavoRectangleMatchReportItem)
  public:
    CRkTavoRectangleMatchReportItem();
    ~CRkTavoRectangleMatchReportItem() override;
    void AttachSubObjects() override;
    void DetachSubObjects() override;
    CRkTavoPoints* Corners() const { return m_corners; }

  private:
    CRkTavoPoints* m_corners;
};

template <class M>
class COleRkTavoDetectionItem : public COleDisp {
  public:
    // The static_cast makes no check, so a face derived from this template must be given a model
    // of class M and no other.
    M& Model() { return *static_cast<M*>(GetObject(TRUE)); }
};

class COleRkTavoCircleMatchReportItem : public COleRkTavoDetectionItem<CRkTavoCircleMatchReportItem> {
    RK_DECLARE_CLASS(COleRkTavoCircleMatchReportItem)
  public:
    // Its address goes to SetWrapper in the report's face, so the signature has to stay the same
    // for the four kinds of item.
    static IDispatch* FindOrCreate(CRkModelHost* control, CRkObject* model, CRkObject* extra);
    IDispatch* GetPosition() { return COleRkTavoPoint::FindOrCreate(nullptr, Model().Point(0), nullptr); }
};
class COleRkTavoEllipseMatchReportItem : public COleRkTavoDetectionItem<CRkTavoEllipseMatchReportItem> {
    RK_DECLARE_CLASS(COleRkTavoEllipseMatchReportItem)
  public:
    static IDispatch* FindOrCreate(CRkModelHost* control, CRkObject* model, CRkObject* extra);
    IDispatch* GetPosition() { return COleRkTavoPoint::FindOrCreate(nullptr, Model().Point(0), nullptr); }
};
class COleRkTavoLineMatchReportItem : public COleRkTavoDetectionItem<CRkTavoLineMatchReportItem> {
    RK_DECLARE_CLASS(COleRkTavoLineMatchReportItem)
  public:
    static IDispatch* FindOrCreate(CRkModelHost* control, CRkObject* model, CRkObject* extra);
    // Start and end are told apart by position alone: point 0 is the first in the record, point 1
    // the second.
    IDispatch* GetStartPoint() { return COleRkTavoPoint::FindOrCreate(nullptr, Model().Point(0), nullptr); }
    IDispatch* GetEndPoint() { return COleRkTavoPoint::FindOrCreate(nullptr, Model().Point(1), nullptr); }
};
class COleRkTavoRectangleMatchReportItem : public COleRkTavoDetectionItem<CRkTavoRectangleMatchReportItem> {
    RK_DECLARE_CLASS(COleRkTavoRectangleMatchReportItem)
  public:
    static IDispatch* FindOrCreate(CRkModelHost* control, CRkObject* model, CRkObject* extra);
    IDispatch* GetCorners() { return COleRkTavoPoints::FindOrCreate(nullptr, Model().Corners(), nullptr); }
};

// Makes the model and the face of a report. The face's constructor gives it an empty collection of
// its own and the function that wraps an item. The item classes must be declared above the
// expansion, since the inline constructor names their FindOrCreate.
#define RK_DETECTION_REPORT(Kind)                                                                                   \
    class CRkTavo##Kind##MatchReport : public CRkTavoObjects<CRkTavo##Kind##MatchReportItem> {                      \
        RK_DECLARE_CLASS(CRkTavo##Kind##MatchReport)                                                                \
    };                                                                                                              \
    class COleRkTavo##Kind##MatchReport : public COleRkTavoObjects {                                                \
        RK_DECLARE_CLASS(COleRkTavo##Kind##MatchReport)                                                             \
      public:                                                                                                       \
        COleRkTavo##Kind##MatchReport() {                                                                           \
            SetObject(NewRecordCollection<CRkTavo##Kind##MatchReport>());                                           \
            SetWrapper(&COleRkTavo##Kind##MatchReportItem::FindOrCreate);                                           \
        }                                                                                                           \
        CRkTavo##Kind##MatchReport& Report() { return *static_cast<CRkTavo##Kind##MatchReport*>(GetObject(TRUE)); } \
    };
// Circle gives CRkTavoCircleMatchReport, whose items are CRkTavoCircleMatchReportItem, and its
// face COleRkTavoCircleMatchReport.
RK_DETECTION_REPORT(Circle)
RK_DETECTION_REPORT(Ellipse)
RK_DETECTION_REPORT(Line)
RK_DETECTION_REPORT(Rectangle)
#undef RK_DETECTION_REPORT
