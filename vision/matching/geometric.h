// Geometric patterns: the options with which they are learned and matched, the geometric match and
// feature reports, the feature type options, and the multiple geometric template.
#pragma once

#include "framework/automation/face.h"
#include "hvvision/matching.h"
#include "vision/core/parameters/parameters.h"
#include "vision/matching/patterns.h"

// Pairs model classes over the library's geometric pattern records with automation classes that
// expose them as IDispatch objects. A model holds its record through CRkTavoObject and keeps
// nested parts as separate models; the automation class fetches its model, takes a part's pointer
// from it and passes that to the part type's FindOrCreate. Reports are collections, and a match
// item holds a feature report of its own. The multiple template stands apart, wrapping an opaque
// handle in place of a record.
template <>
const RecordLayout& LayoutOf<Priv_LearnGeometricPatternAdvancedOptions>();
// An explicit specialization must be declared before any use that would instantiate the generic
// version, so these stand ahead of the classes built on the records. Otherwise the program is
// ill-formed, and the compiler need not say so.
template <>
const RecordLayout& LayoutOf<Priv_LearnGeometricPatternOptions>();
template <>
const RecordLayout& LayoutOf<Priv_MatchGeometricPatternAdvancedOptions>();
template <>
const RecordLayout& LayoutOf<Priv_MatchGeometricPatternOptions>();
template <>
const RecordLayout& LayoutOf<Priv_GeometricFeatureTypeOptions>();
template <>
const RecordLayout& LayoutOf<Priv_GeometricFeatureReportItem>();
template <>
const RecordLayout& LayoutOf<Priv_GeometricPatternMatchReportItem2>();

// ---- Options ----

class CRkTavoLearnGeometricPatternAdvancedOptions
    : public CRkTavoObject<Priv_LearnGeometricPatternAdvancedOptions, CRkObject> {
    RK_DECLARE_CLASS(CRkTavoLearnGeometricPatternAdvancedOptions)
};
// Unlike the options class that holds it, this one declares no parts, so it needs no attach or
// detach overrides.
class CRkTavoMatchGeometricPatternAdvancedOptions
    : public CRkTavoObject<Priv_MatchGeometricPatternAdvancedOptions, CRkObject> {
    RK_DECLARE_CLASS(CRkTavoMatchGeometricPatternAdvancedOptions)
};

class CRkTavoLearnGeometricPatternOptions : public CRkTavoObject<Priv_LearnGeometricPatternOptions, CRkObject> {
    RK_DECLARE_CLASS(CRkTavoLearnGeometricPatternOptions)
  public:
    CRkTavoLearnGeometricPatternOptions();
    ~CRkTavoLearnGeometricPatternOptions() override;
    // These overrides are virtual in a base, so code that knows only the base type reaches them. A
    // call from a base constructor or destructor would not, because dispatch stops at the class
    // being built or destroyed.
    void AttachSubObjects() override;
    void DetachSubObjects() override;
    // The const covers only the pointer: a caller holding const options can still change the part
    // it points to.
    CRkTavoPoint* Origin() const { return m_origin; }
    CRkTavoCurveOptions* Curves() const { return m_curves; }
    CRkTavoLearnGeometricPatternAdvancedOptions* Advanced() const { return m_advanced; }

  private:
    // The pointers have no initializers here, so the constructor must set them before an accessor
    // is used.
    CRkTavoPoint* m_origin;
    CRkTavoCurveOptions* m_curves;
    CRkTavoLearnGeometricPatternAdvancedOptions* m_advanced;
};

class CRkTavoMatchGeometricPatternOptions : public CRkTavoObject<Priv_MatchGeometricPatternOptions, CRkObject> {
    RK_DECLARE_CLASS(CRkTavoMatchGeometricPatternOptions)
  public:
    CRkTavoMatchGeometricPatternOptions();
    ~CRkTavoMatchGeometricPatternOptions() override;
    void AttachSubObjects() override;
    void DetachSubObjects() override;
    CRkTavoRanges* Ranges() const { return m_ranges; }
    CRkTavoRange* Scale() const { return m_scale; }
    CRkTavoRange* Occlusion() const { return m_occlusion; }
    CRkTavoCurveOptions* Curves() const { return m_curves; }
    CRkTavoMatchGeometricPatternAdvancedOptions* Advanced() const { return m_advanced; }

  private:
    CRkTavoRanges* m_ranges;
    // Scale and occlusion share one type, so swapping them would compile; only the names keep them
    // apart.
    CRkTavoRange* m_scale;
    CRkTavoRange* m_occlusion;
    CRkTavoCurveOptions* m_curves;
    CRkTavoMatchGeometricPatternAdvancedOptions* m_advanced;
};

class COleRkTavoLearnGeometricPatternAdvancedOptions
    : public COleRkTavoOptionsFace<CRkTavoLearnGeometricPatternAdvancedOptions> {
    RK_DECLARE_CLASS(COleRkTavoLearnGeometricPatternAdvancedOptions)
};
class COleRkTavoMatchGeometricPatternAdvancedOptions
    : public COleRkTavoOptionsFace<CRkTavoMatchGeometricPatternAdvancedOptions> {
    RK_DECLARE_CLASS(COleRkTavoMatchGeometricPatternAdvancedOptions)
};
class COleRkTavoLearnGeometricPatternOptions : public COleRkTavoOptionsFace<CRkTavoLearnGeometricPatternOptions> {
    RK_DECLARE_CLASS(COleRkTavoLearnGeometricPatternOptions)
  public:
    // Passes the pointer of the part inside this model, not a copy of the part. The same pattern
    // serves the other inline getters: Model(), then the accessor, then FindOrCreate with no host
    // and no extra object.
    IDispatch* GetOriginOffset() { return COleRkTavoPoint::FindOrCreate(nullptr, Model().Origin(), nullptr); }
    IDispatch* GetCurveOptions() { return COleRkTavoCurveOptions::FindOrCreate(nullptr, Model().Curves(), nullptr); }
    IDispatch* GetAdvancedOptions();
};
class COleRkTavoMatchGeometricPatternOptions : public COleRkTavoOptionsFace<CRkTavoMatchGeometricPatternOptions> {
    RK_DECLARE_CLASS(COleRkTavoMatchGeometricPatternOptions)
  public:
    // The model calls this just Ranges; the automation name is what says they are rotation angles.
    // It is a collection, where scale and occlusion are a single range each.
    IDispatch* GetRotationAngleRanges() { return COleRkTavoRanges::FindOrCreate(nullptr, Model().Ranges(), nullptr); }
    IDispatch* GetScaleRange() { return COleRkTavoRange::FindOrCreate(nullptr, Model().Scale(), nullptr); }
    IDispatch* GetOcclusionRange() { return COleRkTavoRange::FindOrCreate(nullptr, Model().Occlusion(), nullptr); }
    IDispatch* GetCurveOptions() { return COleRkTavoCurveOptions::FindOrCreate(nullptr, Model().Curves(), nullptr); }
    IDispatch* GetAdvancedOptions();
};

// ---- Features ----

class CRkTavoGeometricFeatureTypeOptions : public CRkTavoObject<Priv_GeometricFeatureTypeOptions, CRkObject> {
    RK_DECLARE_CLASS(CRkTavoGeometricFeatureTypeOptions)
};
class COleRkTavoGeometricFeatureTypeOptions : public COleRkTavoOptionsFace<CRkTavoGeometricFeatureTypeOptions> {
    RK_DECLARE_CLASS(COleRkTavoGeometricFeatureTypeOptions)
};

class CRkTavoGeometricFeatureReportItem : public CRkTavoObject<Priv_GeometricFeatureReportItem, CRkObject> {
    RK_DECLARE_CLASS(CRkTavoGeometricFeatureReportItem)
};
class CRkTavoGeometricFeatureReport : public CRkTavoObjects<CRkTavoGeometricFeatureReportItem> {
    RK_DECLARE_CLASS(CRkTavoGeometricFeatureReport)
};

class COleRkTavoGeometricFeatureReportItem : public COleDisp {
    RK_DECLARE_CLASS(COleRkTavoGeometricFeatureReportItem)
  public:
    // The cast is unchecked and the result is dereferenced at once, so this face must be attached
    // to a model of exactly this kind before Model() is called.
    CRkTavoGeometricFeatureReportItem& Model() {
        return *static_cast<CRkTavoGeometricFeatureReportItem*>(GetObject(TRUE));
    }
    static IDispatch* FindOrCreate(CRkModelHost* control, CRkObject* model, CRkObject* extra);
    // A VARIANT has no destructor, so whatever the returned value owns stays allocated until the
    // receiver calls VariantClear.
    VARIANT GetData();
    void SetData(const VARIANT* value);
};

class COleRkTavoGeometricFeatureReport : public COleRkTavoObjects {
    RK_DECLARE_CLASS(COleRkTavoGeometricFeatureReport)
  public:
    COleRkTavoGeometricFeatureReport();
    CRkTavoGeometricFeatureReport& Report() { return *static_cast<CRkTavoGeometricFeatureReport*>(GetObject(TRUE)); }
    // Takes an object array where the item version takes a plain object. GetGeometricFeatures
    // passes a CRkTavoGeometricFeatureReport here, which relies on the report deriving from
    // CRkObjectArray.
    static IDispatch* FindOrCreate(CRkModelHost* control, CRkObjectArray* array, CRkObject* extra);
};

// ---- The geometric pattern match report ----

class CRkTavoGeometricPatternMatchReportItem : public CRkTavoObject<Priv_GeometricPatternMatchReportItem2, CRkObject> {
    RK_DECLARE_CLASS(CRkTavoGeometricPatternMatchReportItem)
  public:
    CRkTavoGeometricPatternMatchReportItem();
    ~CRkTavoGeometricPatternMatchReportItem() override;
    void AttachSubObjects() override;
    void DetachSubObjects() override;
    CRkTavoPoint* Position() const { return m_position; }
    CRkTavoPoints* BoundingPoints() const { return m_boundingPoints; }
    CRkTavoGeometricFeatureReport* Features() const { return m_features; }
    CRkTavoPoint* CalibratedPosition() const { return m_calibratedPosition; }
    CRkTavoPoints* CalibratedBoundingPoints() const { return m_calibratedBoundingPoints; }

  private:
    // Position and bounding points appear twice, plain and calibrated, with identical types, so a
    // mix-up between the two sets would not be caught by the compiler.
    CRkTavoPoint* m_position;
    CRkTavoPoints* m_boundingPoints;
    // One report per match: two matches with three features each give two reports of three items,
    // not one list of six.
    CRkTavoGeometricFeatureReport* m_features;
    CRkTavoPoint* m_calibratedPosition;
    CRkTavoPoints* m_calibratedBoundingPoints;
};

class COleRkTavoGeometricPatternMatchReportItem : public COleDisp {
    RK_DECLARE_CLASS(COleRkTavoGeometricPatternMatchReportItem)
  public:
    CRkTavoGeometricPatternMatchReportItem& Model() {
        return *static_cast<CRkTavoGeometricPatternMatchReportItem*>(GetObject(TRUE));
    }
    static IDispatch* FindOrCreate(CRkModelHost* control, CRkObject* model, CRkObject* extra);
    IDispatch* GetPosition() { return COleRkTavoPoint::FindOrCreate(nullptr, Model().Position(), nullptr); }
    IDispatch* GetBoundingPoints() {
        return COleRkTavoPoints::FindOrCreate(nullptr, Model().BoundingPoints(), nullptr);
    }
    IDispatch* GetGeometricFeatures() {
        return COleRkTavoGeometricFeatureReport::FindOrCreate(nullptr, Model().Features(), nullptr);
    }
    IDispatch* GetCalibratedPosition() {
        return COleRkTavoPoint::FindOrCreate(nullptr, Model().CalibratedPosition(), nullptr);
    }
    IDispatch* GetCalibratedBoundingPoints() {
        return COleRkTavoPoints::FindOrCreate(nullptr, Model().CalibratedBoundingPoints(), nullptr);
    }
};

class CRkTavoGeometricPatternMatchReport : public CRkTavoObjects<CRkTavoGeometricPatternMatchReportItem> {
    RK_DECLARE_CLASS(CRkTavoGeometricPatternMatchReport)
};

// The outermost object of the results: no getter in this header hands it out, whereas a feature
// report is reached through its match.
class COleRkTavoGeometricPatternMatchReport : public COleRkTavoObjects {
    RK_DECLARE_CLASS(COleRkTavoGeometricPatternMatchReport)
  public:
    COleRkTavoGeometricPatternMatchReport();
    CRkTavoGeometricPatternMatchReport& Report() {
        return *static_cast<CRkTavoGeometricPatternMatchReport*>(GetObject(TRUE));
    }
};

// ---- The multiple geometric template: a library object of labelled templates ----

class CRkTavoMultipleGeometricTemplate : public CRkObject {
    RK_DECLARE_CLASS(CRkTavoMultipleGeometricTemplate)
  public:
    CRkTavoMultipleGeometricTemplate();
    ~CRkTavoMultipleGeometricTemplate() override;
    // Lent, not given: fetch it again after Replace, because a copy taken earlier then refers to a
    // disposed handle.
    void* Handle() const { return m_handle; }
    // Takes over a handle read from a file, disposing the one held.
    void Replace(void* handle);

  private:
    // Being untyped, it lets the compiler accept any pointer in Replace, so the caller must pass a
    // handle of the right kind.
    void* m_handle;
};

class COleRkTavoMultipleGeometricTemplate : public COleDisp {
    RK_DECLARE_CLASS(COleRkTavoMultipleGeometricTemplate)
  public:
    COleRkTavoMultipleGeometricTemplate();
    CRkTavoMultipleGeometricTemplate& Model() {
        return *static_cast<CRkTavoMultipleGeometricTemplate*>(GetObject(TRUE));
    }
    void AddTemplate(IDispatch* templateImage, const std::string& label);
    // The template is named by its label, not by an index, so the string must correspond to one
    // given to AddTemplate. Both methods return void, so a caller gets no result to test.
    void SetMatchOptions(const std::string& label, IDispatch* matchOptions);
};
