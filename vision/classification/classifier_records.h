// The records of the classifiers and their reports, the text that records hold in place, and the
// option, report and sample objects that the classifiers take and fill.
#pragma once

#include <string>
#include <string_view>

#include "framework/automation/face.h"
#include "hvvision/classification.h"
#include "vision/core/records/record_array.h"
#include "vision/core/records/record_collection_face.h"

// Declares the record layouts, models and faces of what classifiers take and fill:
// nearest-neighbour options, and the classification, training and accuracy reports. A client holds
// a face, whose constructor creates a model; Model() gives the classifier code typed access to it,
// and through it to the record that the library reads or writes. The two reports with scores also
// keep a child collection, which has to be attached and detached together with the report's
// record. The engine options can also belong to a classifier.
template <>
const RecordLayout& LayoutOf<Priv_NearestNeighborOptions>();
// An explicit specialization has to be declared before the first use that would instantiate the
// general template, so these stand above the classes that name the records.
template <>
const RecordLayout& LayoutOf<Priv_ClassScore>();
template <>
const RecordLayout& LayoutOf<Priv_ClassifierReport>();
template <>
const RecordLayout& LayoutOf<Priv_KNNTrainClassScore>();
template <>
const RecordLayout& LayoutOf<Priv_KNNTrainingReport>();
template <>
const RecordLayout& LayoutOf<Priv_ClassifierAccuracyReport>();
template <>
const RecordLayout& LayoutOf<Priv_ClassifierSample>();
template <>
const RecordLayout& LayoutOf<Priv_ParticlePreprocessingOptions>();

class CRkTavoClassifier;

class CRkTavoNearestNeighborEngineOptions : public CRkTavoObject<Priv_NearestNeighborOptions, CRkObject> {
    RK_DECLARE_CLASS(CRkTavoNearestNeighborEngineOptions)
  public:
    // A classifier's own options refuse every change from callers.
    CRkTavoClassifier* Owner() const { return m_owner; }
    // The classifier sets this in its constructor and clears it in its destructor, since a face
    // can keep the options alive longer than the classifier. The pointer holds no reference.
    void SetOwner(CRkTavoClassifier* owner) { m_owner = owner; }

  private:
    // Null for options that a client created to pass to training.
    CRkTavoClassifier* m_owner = nullptr;
};

class COleRkTavoNearestNeighborEngineOptions : public COleDisp {
    RK_DECLARE_CLASS(COleRkTavoNearestNeighborEngineOptions)
  public:
    COleRkTavoNearestNeighborEngineOptions() { SetObject(CreateObject<CRkTavoNearestNeighborEngineOptions>()); }
    // The cast makes no check at run time, so no other kind of model may be set on this face.
    CRkTavoNearestNeighborEngineOptions& Model() {
        return *static_cast<CRkTavoNearestNeighborEngineOptions*>(GetObject(TRUE));
    }
    // For a model that exists already, such as a classifier's own options; the constructor would
    // make a new one instead.
    static IDispatch* FindOrCreate(CRkModelHost* control, CRkObject* model, CRkObject* extra);
};

class CRkTavoClassScore : public CRkTavoObject<Priv_ClassScore, CRkObject> {
    RK_DECLARE_CLASS(CRkTavoClassScore)
};
class CRkTavoClassScores : public CRkTavoObjects<CRkTavoClassScore> {
    RK_DECLARE_CLASS(CRkTavoClassScores)
};

// The result of a classification; AllScores views the record's score array.
class CRkTavoClassifierReport : public CRkTavoObject<Priv_ClassifierReport, CRkObject> {
    RK_DECLARE_CLASS(CRkTavoClassifierReport)
  public:
    CRkTavoClassifierReport();
    ~CRkTavoClassifierReport() override;
    // The score collection follows the report's record through these two overrides, so that it
    // does not go on viewing an array of a record that has been replaced or released.
    void AttachSubObjects() override;
    void DetachSubObjects() override;
    CRkTavoClassScores* Scores() const { return m_scores; }

  private:
    CRkTavoClassScores* m_scores;
};

class COleRkTavoClassifierReport : public COleDisp {
    RK_DECLARE_CLASS(COleRkTavoClassifierReport)
  public:
    COleRkTavoClassifierReport() { SetObject(CreateObject<CRkTavoClassifierReport>()); }
    CRkTavoClassifierReport& Model() { return *static_cast<CRkTavoClassifierReport*>(GetObject(TRUE)); }
};

class CRkTavoKNNTrainClassScore : public CRkTavoObject<Priv_KNNTrainClassScore, CRkObject> {
    RK_DECLARE_CLASS(CRkTavoKNNTrainClassScore)
};
class CRkTavoKNNTrainClassScores : public CRkTavoObjects<CRkTavoKNNTrainClassScore> {
    RK_DECLARE_CLASS(CRkTavoKNNTrainClassScores)
};

class CRkTavoNearestNeighborTrainingReport : public CRkTavoObject<Priv_KNNTrainingReport, CRkObject> {
    RK_DECLARE_CLASS(CRkTavoNearestNeighborTrainingReport)
  public:
    CRkTavoNearestNeighborTrainingReport();
    ~CRkTavoNearestNeighborTrainingReport() override;
    void AttachSubObjects() override;
    void DetachSubObjects() override;
    // The report keeps this collection for its whole life; callers get a plain pointer without a
    // reference.
    CRkTavoKNNTrainClassScores* Scores() const { return m_scores; }

  private:
    CRkTavoKNNTrainClassScores* m_scores;
};

class COleRkTavoNearestNeighborTrainingReport : public COleDisp {
    RK_DECLARE_CLASS(COleRkTavoNearestNeighborTrainingReport)
  public:
    COleRkTavoNearestNeighborTrainingReport() { SetObject(CreateObject<CRkTavoNearestNeighborTrainingReport>()); }
    CRkTavoNearestNeighborTrainingReport& Model() {
        return *static_cast<CRkTavoNearestNeighborTrainingReport*>(GetObject(TRUE));
    }
};

class CRkTavoClassifierAccuracyReport : public CRkTavoObject<Priv_ClassifierAccuracyReport, CRkObject> {
    RK_DECLARE_CLASS(CRkTavoClassifierAccuracyReport)
};

class COleRkTavoClassifierAccuracyReport : public COleDisp {
    RK_DECLARE_CLASS(COleRkTavoClassifierAccuracyReport)
  public:
    COleRkTavoClassifierAccuracyReport() { SetObject(CreateObject<CRkTavoClassifierAccuracyReport>()); }
    CRkTavoClassifierAccuracyReport& Model() { return *static_cast<CRkTavoClassifierAccuracyReport*>(GetObject(TRUE)); }
};
