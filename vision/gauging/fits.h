// What the geometry methods fill: the line equation, the line, circle and ellipse fit reports, the
// options of the circle and ellipse fits, and the contour segments report. The circle and ellipse
// reports hold the library's record, so that a fit writes it in place; their Center, axes and
// PointsUsed view parts of it.
#pragma once

#include "framework/automation/face.h"
#include "hvvision/geometry.h"
#include "vision/core/records/record_array.h"
#include "vision/core/records/record_collection_face.h"
#include "vision/core/shapes/shape_collections.h"

// Model classes hold the results and options of the geometry methods, and COleDisp faces expose
// them to automation clients. A face reaches its model through GetObject(TRUE) and an unchecked
// static_cast, so the model put there by a constructor or by FindOrCreate must be of the class
// that the cast names. A geometry method takes a face as its argument, unwraps it to the model and
// opens the model's data for the library to write. Children such as the points used are handed out
// as faces of their own, over the child models that the fit filled.
template <>
const RecordLayout& LayoutOf<Priv_FitCircleReport>();
// An explicit specialization has to be declared before the first use that would instantiate the
// general template, so these declarations stand ahead of the classes built over the records.
template <>
const RecordLayout& LayoutOf<Priv_FitEllipseReport>();
template <>
const RecordLayout& LayoutOf<Priv_ContourSegmentsReport>();

// ---- Line equation and line fit ----

class CRkTavoLineEquation : public CRkTavoObject<TavoLineEquation, CRkObject> {
    RK_DECLARE_CLASS(CRkTavoLineEquation)
};

class COleRkTavoLineEquation : public COleDisp {
    RK_DECLARE_CLASS(COleRkTavoLineEquation)
  public:
    COleRkTavoLineEquation() { SetObject(CreateObject<CRkTavoLineEquation>()); }
    CRkTavoLineEquation& Model() { return *static_cast<CRkTavoLineEquation*>(GetObject(TRUE)); }
    // Takes a model that already exists, such as the equation inside a line fit report, whereas
    // the constructor makes a new one for a face that starts on its own.
    static IDispatch* FindOrCreate(CRkModelHost* control, CRkObject* model, CRkObject* extra);
};

// No library record lies behind this report, unlike the circle and ellipse ones. The fit writes
// the segment and the equation into the two child models, and FitLine copies the residual and the
// validity flag into plain fields afterwards.
class CRkTavoFitLineReport : public CRkObject {
    RK_DECLARE_CLASS(CRkTavoFitLineReport)
  public:
    CRkTavoFitLineReport();
    ~CRkTavoFitLineReport() override;
    CRkTavoLine* LineSegment() const { return m_segment; }
    CRkTavoLineEquation* LineEquation() const { return m_equation; }
    CRkTavoPoints* PointsUsed() const { return m_pointsUsed; }
    double residual = 0.0;
    // Separate from the success of the call: once the call has succeeded, FitLine stores the
    // library's flag here as it is, zero included.
    int validFit = FALSE;

  private:
    CRkTavoLine* m_segment;
    CRkTavoLineEquation* m_equation;
    CRkTavoPoints* m_pointsUsed;
};

class COleRkTavoFitLineReport : public COleDisp {
    RK_DECLARE_CLASS(COleRkTavoFitLineReport)
  public:
    COleRkTavoFitLineReport() { SetObject(CreateObject<CRkTavoFitLineReport>()); }
    CRkTavoFitLineReport& Report() { return *static_cast<CRkTavoFitLineReport*>(GetObject(TRUE)); }
    IDispatch* GetLineSegment();
    IDispatch* GetLineEquation();
    IDispatch* GetPointsUsed();
    double GetResidual() { return Report().residual; }
    void SetResidual(double value) { Report().residual = value; }
    int GetValidFit() { return Report().validFit; }
    void SetValidFit(int value) { Report().validFit = value; }
};

// ---- Circle and ellipse fits ----

class CRkTavoFitCircleReport : public CRkTavoObject<Priv_FitCircleReport, CRkObject> {
    RK_DECLARE_CLASS(CRkTavoFitCircleReport)
  public:
    CRkTavoFitCircleReport();
    ~CRkTavoFitCircleReport() override;
    // Attach and detach belong together: the children view parts of this object's record, so they
    // depend on where that record lies. A new child that views the record needs its place in both.
    void AttachSubObjects() override;
    void DetachSubObjects() override;
    CRkTavoPoint* Center() const { return m_center; }
    CRkTavoPoints* PointsUsed() const { return m_pointsUsed; }

  private:
    CRkTavoPoint* m_center;
    CRkTavoPoints* m_pointsUsed;
};

class CRkTavoFitEllipseReport : public CRkTavoObject<Priv_FitEllipseReport, CRkObject> {
    RK_DECLARE_CLASS(CRkTavoFitEllipseReport)
  public:
    CRkTavoFitEllipseReport();
    ~CRkTavoFitEllipseReport() override;
    void AttachSubObjects() override;
    void DetachSubObjects() override;
    CRkTavoPoint* Center() const { return m_center; }
    // FitEllipse writes through the axis models themselves, while FitEllipse2 lets the library
    // fill the record that they view; the same getters show the result of either.
    CRkTavoLine* MajorAxis() const { return m_majorAxis; }
    CRkTavoLine* MinorAxis() const { return m_minorAxis; }
    CRkTavoPoints* PointsUsed() const { return m_pointsUsed; }

  private:
    CRkTavoPoint* m_center;
    CRkTavoLine* m_majorAxis;
    CRkTavoLine* m_minorAxis;
    CRkTavoPoints* m_pointsUsed;
};

// The faces of the two reports share their children's getters.
template <class M>
class COleRkTavoFitReport : public COleDisp {
  public:
    // M decides which report class the face creates. It must offer Center() and PointsUsed(),
    // since the shared getters call both.
    COleRkTavoFitReport() { SetObject(CreateObject<M>()); }
    M& Model() { return *static_cast<M*>(GetObject(TRUE)); }
    IDispatch* GetCenter() { return COleRkTavoPoint::FindOrCreate(nullptr, Model().Center(), nullptr); }
    IDispatch* GetPointsUsed() { return COleRkTavoPoints::FindOrCreate(nullptr, Model().PointsUsed(), nullptr); }
};

class COleRkTavoFitCircleReport : public COleRkTavoFitReport<CRkTavoFitCircleReport> {
    RK_DECLARE_CLASS(COleRkTavoFitCircleReport)
};

class COleRkTavoFitEllipseReport : public COleRkTavoFitReport<CRkTavoFitEllipseReport> {
    RK_DECLARE_CLASS(COleRkTavoFitEllipseReport)
  public:
    IDispatch* GetMajorAxis() { return COleRkTavoLine::FindOrCreate(nullptr, Model().MajorAxis(), nullptr); }
    IDispatch* GetMinorAxis() { return COleRkTavoLine::FindOrCreate(nullptr, Model().MinorAxis(), nullptr); }
};

// The circle and ellipse fit options: one record layout, other defaults.
class CRkTavoFitOptions : public CRkTavoObject<Priv_FitOptions, CRkObject> {
    RK_DECLARE_CLASS(CRkTavoFitOptions)
  protected:
    // Only the iteration limit comes in as an argument, because that is where the circle and
    // ellipse constructors can differ. It is protected, so outside code cannot use it to reset
    // options.
    void WriteDefaults(int32_t maximumIterations);
};
class CRkTavoFitCircleOptions : public CRkTavoFitOptions {
    RK_DECLARE_CLASS(CRkTavoFitCircleOptions)
  public:
    CRkTavoFitCircleOptions();
};
class CRkTavoFitEllipseOptions : public CRkTavoFitOptions {
    RK_DECLARE_CLASS(CRkTavoFitEllipseOptions)
  public:
    CRkTavoFitEllipseOptions();
};

template <class M>
class COleRkTavoFitOptions : public COleDisp {
  public:
    COleRkTavoFitOptions() { SetObject(CreateObject<M>()); }
    // Returns the common base for either M, which lets FitWithOptions read the options of both
    // fits as the same Priv_FitOptions record.
    CRkTavoFitOptions& Model() { return *static_cast<M*>(GetObject(TRUE)); }
};
class COleRkTavoFitCircleOptions : public COleRkTavoFitOptions<CRkTavoFitCircleOptions> {
    RK_DECLARE_CLASS(COleRkTavoFitCircleOptions)
};
class COleRkTavoFitEllipseOptions : public COleRkTavoFitOptions<CRkTavoFitEllipseOptions> {
    RK_DECLARE_CLASS(COleRkTavoFitEllipseOptions)
};

// ---- Contour segments ----

class CRkTavoContourSegmentsReportItem : public CRkTavoObject<Priv_ContourSegmentsReport, CRkObject> {
    RK_DECLARE_CLASS(CRkTavoContourSegmentsReportItem)
  public:
    CRkTavoContourSegmentsReportItem();
    ~CRkTavoContourSegmentsReportItem() override;
    void AttachSubObjects() override;
    void DetachSubObjects() override;
    CRkTavoPoints* Points() const { return m_points; }

  private:
    CRkTavoPoints* m_points;
};

// No constructor makes a model here, unlike the report faces above: an item belongs to a contour
// report, and FindOrCreate is given its existing model.
class COleRkTavoContourSegmentsReportItem : public COleDisp {
    RK_DECLARE_CLASS(COleRkTavoContourSegmentsReportItem)
  public:
    CRkTavoContourSegmentsReportItem& Model() {
        return *static_cast<CRkTavoContourSegmentsReportItem*>(GetObject(TRUE));
    }
    static IDispatch* FindOrCreate(CRkModelHost* control, CRkObject* model, CRkObject* extra);
    IDispatch* GetPoints() { return COleRkTavoPoints::FindOrCreate(nullptr, Model().Points(), nullptr); }
};

class CRkTavoContourSegmentsReport : public CRkTavoObjects<CRkTavoContourSegmentsReportItem> {
    RK_DECLARE_CLASS(CRkTavoContourSegmentsReport)
};

class COleRkTavoContourSegmentsReport : public COleRkTavoObjects {
    RK_DECLARE_CLASS(COleRkTavoContourSegmentsReport)
  public:
    COleRkTavoContourSegmentsReport();
    CRkTavoContourSegmentsReport& Report() { return *static_cast<CRkTavoContourSegmentsReport*>(GetObject(TRUE)); }
};
