// Classifiers: the custom classifier over the caller's feature vectors and the particle classifier
// over images, each owning one library session with its samples, engine options and, for particles,
// the preprocessing and comparison options that are handed to the session on every change.
#include <olectl.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "framework/automation/variant.h"
#include "framework/errors/errors.h"
#include "framework/persistence/data_buffer.h"
#include "platform/automation/strings.h"
#include "vision/classification/classifier_records.h"
#include "vision/core/binding/vision_library.h"
#include "vision/core/control/create_method.h"
#include "vision/core/control/method_frame.h"
#include "vision/core/errors/vision_errors.h"
#include "vision/core/parameters/parameters.h"
#include "vision/core/records/record_fields.h"
#include "vision/core/regions/regions.h"
#include "vision/core/shapes/shape_collections.h"

namespace {

// A name with its terminating zero, as the library takes it.
std::string NameArgument(const std::string& text) { return text.substr(0, text.find('\0')); }

// A feature vector: exactly an array of doubles passed by value.
std::vector<double> VectorArgument(const VARIANT* vector) {
    // The type must match exactly. An array passed by reference, or one of floats or variants,
    // raises a type mismatch and is not converted. A null pointer ends here too, so callers need
    // no test of their own.
    if (!vector || vector->vt != (VT_ARRAY | VT_R8)) ThrowDispatchException(DISP_E_TYPEMISMATCH, nullptr, 0);
    CDataBuffer values;
    values.SetFromVariant(VT_R8, vector);
    // The values are copied out between AccessData and UnaccessData, because the pointer must not
    // be used once the array is unlocked. The result no longer depends on the client's array.
    const auto* data = static_cast<const double*>(values.AccessData());
    std::vector<double> result(data, data + values.GetCount());
    values.UnaccessData();
    return result;
}

// A region descriptor for one call, freed on every way out.
class OptionalROI {
  public:
    // Regions are optional: without them there is no face, m_roi stays null and the library is
    // called without a region.
    explicit OptionalROI(Optional regions) {
        COleDisp* face =
            ObjectFromVariantArg(regions.Get(), RuntimeClassOf<COleRkTavoRegions>(), "RkTavoRegions", TRUE);
        if (face) m_roi = static_cast<CRkTavoRegions*>(face->GetObject(TRUE))->BuildROI();
    }
    ~OptionalROI() {
        if (m_roi) tavoPrivFreeObject(m_roi);
    }
    // Copying is forbidden because two objects would free the same descriptor.
    OptionalROI(const OptionalROI&) = delete;
    OptionalROI& operator=(const OptionalROI&) = delete;
    const TavoROI* Get() const { return m_roi; }

  private:
    TavoROI* m_roi = nullptr;
};

}  // namespace

// Declared ahead because samples point back to the classifier that holds them.
class CRkTavoClassifier;

// ---- Samples ----

// One sample: a view of its element in the collection's array, its position in the session and
// whether its name is known to match the session's.
class CRkTavoClassifierSample : public CRkTavoObject<Priv_ClassifierSample, CRkObject> {
    RK_DECLARE_CLASS(CRkTavoClassifierSample)
  public:
    // The library addresses a sample by this number, so it has to equal the item's place in the
    // collection. It is -1 until AppendSample or BindItems sets it, and RemoveAtIndex moves it
    // down.
    long index = -1;
    // For a custom sample this covers the feature vector as well, since LoadFromSession fetches
    // both in one call. AppendSample sets it because it has just stored the data itself; BindItems
    // clears it.
    bool nameLoaded = false;
    // Null for a sample that was removed or whose classifier is gone; the sample's methods then
    // make no call to the session.
    CRkTavoClassifier* classifier = nullptr;
    // Makes LoadFromSession ask for the feature vector besides the name.
    bool custom = false;

    void LoadFromSession();
    // Both steps are needed: clearing the pointer stops calls to a session about to be disposed,
    // and Detach ends the view of an array that the collection is giving up.
    void CutFromClassifier() {
        classifier = nullptr;
        Detach();
    }
};

class CRkTavoCustomClassifierSample : public CRkTavoClassifierSample {
    RK_DECLARE_CLASS(CRkTavoCustomClassifierSample)
  public:
    CRkTavoCustomClassifierSample() { custom = true; }
};

// The samples of a classifier: they follow Add and Remove in place and are matched with the session
// only when a session is attached.
class CRkTavoClassifierSamples : public CRkTavoObjects<CRkTavoClassifierSample> {
    RK_DECLARE_CLASS(CRkTavoClassifierSamples)
  public:
    // Set by the image classifier's constructor and cleared by CutLoose. It holds no reference,
    // since the classifier owns the collection and not the other way round.
    CRkTavoClassifier* owner = nullptr;
    CRkTavoClassifierSample* SampleAt(long i) const { return static_cast<CRkTavoClassifierSample*>(GetAt(i)); }

    // Overriding the removal functions of the base collection keeps the session in step: a sample
    // leaves the library first and the collection afterwards.
    void RemoveAtIndex(long index) override;
    void RemoveAllItems() override;
    void AppendSample(const std::string& name, const std::vector<double>* vector);
    void SetSampleCount(long count);
    void BindItems();
    // The classifier is gone: every item and the collection stop reaching it.
    void CutLoose() {
        // The items are cut before they are dropped, because SampleAt could not reach them
        // afterwards, while a client may still hold one of them.
        for (long i = 0; i < GetCount(); ++i) SampleAt(i)->CutFromClassifier();
        owner = nullptr;
        DropItems();
        AttachData(nullptr);
    }
    void* Session() const;
};

class CRkTavoCustomClassifierSamples : public CRkTavoClassifierSamples {
    RK_DECLARE_CLASS(CRkTavoCustomClassifierSamples)
  public:
    // The collection then consists of custom samples, whose `custom` flag makes their feature
    // vectors readable.
    CRkTavoCustomClassifierSamples() { SetItemClass(RuntimeClassOf<CRkTavoCustomClassifierSample>()); }
};

// ---- Particle options ----

class CRkTavoParticleClassifier;

class CRkTavoParticlePreprocessingOptions;

// A range of the preprocessing options: each bound that is set goes to the session at once.
class CRkTavoParticlePreprocessingRange : public CRkTavoRange {
    RK_DECLARE_CLASS(CRkTavoParticlePreprocessingRange)
  public:
    // The options that contain the range set this and clear it when they are destroyed. With null,
    // a changed bound is stored and sent nowhere.
    CRkTavoParticlePreprocessingOptions* owner = nullptr;
    void SetMin(float value) override;
    void SetMax(float value) override;

  private:
    // The pointer to member selects minimum or maximum, so both setters share the same write, push
    // and restore steps.
    void SetBound(float TavoRange::*bound, float value);
};

class CRkTavoParticlePreprocessingOptions : public CRkTavoObject<Priv_ParticlePreprocessingOptions, CRkObject> {
    RK_DECLARE_CLASS(CRkTavoParticlePreprocessingOptions)
  public:
    CRkTavoParticlePreprocessingOptions()
        : m_manual(CreateObject<CRkTavoParticlePreprocessingRange>()),
          m_limits(CreateObject<CRkTavoParticlePreprocessingRange>()) {
        // Without the owner, a bound changed through a range would not reach the session.
        m_manual->owner = this;
        m_limits->owner = this;
        AttachSubObjects();
    }
    ~CRkTavoParticlePreprocessingOptions() override {
        DetachSubObjects();
        // A face may still hold one of the ranges after this destructor. They have already been
        // detached from the record, and with the owner cleared they cannot push through options
        // that no longer exist.
        m_manual->owner = nullptr;
        m_limits->owner = nullptr;
        m_limits->Release();
        m_manual->Release();
    }
    void AttachSubObjects() override {
        // Does nothing while there is no record. Otherwise both ranges are pointed at fields
        // inside it, so it has to run again whenever the options are given another record.
        if (!GetData()) return;
        m_manual->AttachData(&Data().manualThresholdRange);
        m_limits->AttachData(&Data().limits);
    }
    void DetachSubObjects() override {
        m_manual->Detach();
        m_limits->Detach();
    }
    bool PushToSession();
    CRkTavoParticlePreprocessingRange* ManualRange() const { return m_manual; }
    CRkTavoParticlePreprocessingRange* Limits() const { return m_limits; }
    // The classifier whose session receives the changes; cleared in the classifier's destructor,
    // because faces can keep these options alive.
    CRkTavoParticleClassifier* owner = nullptr;

  private:
    CRkTavoParticlePreprocessingRange* m_manual;
    CRkTavoParticlePreprocessingRange* m_limits;
};

class CRkTavoParticleClassifierOptions : public CRkTavoObject<Priv_ParticleOptions, CRkObject> {
    RK_DECLARE_CLASS(CRkTavoParticleClassifierOptions)
  public:
    // The face's Set looks here for the session; with null it changes the record and stops there.
    CRkTavoParticleClassifier* owner = nullptr;
};

// ---- Classifiers ----

class CRkTavoClassifier : public CRkObject {
    RK_DECLARE_CLASS(CRkTavoClassifier)
  public:
    // The session stays null here. A derived constructor makes one with CreateSession, and
    // ReadClassifierFile can replace it through AttachSession.
    CRkTavoClassifier() : m_engineOptions(CreateObject<CRkTavoNearestNeighborEngineOptions>()) {
        m_engineOptions->SetOwner(this);
    }
    ~CRkTavoClassifier() override {
        // Faces may keep the options alive: they lose their record and no longer reach this classifier.
        m_engineOptions->SetOwner(nullptr);
        m_engineOptions->Detach();
        m_engineOptions->Release();
        // Destructors of derived classes have run by now, so samples and particle options were cut
        // off before the session they used goes away.
        DisposeSession();
    }

    virtual void Classify(IDispatch* sourceImage, IDispatch* report, Optional regions);
    // -1 is neither of the two classifier types; the custom and the particle classifier each
    // return their own.
    virtual long GetType() { return -1; }
    // Each override reloads its own part and then calls its base: particle options first, then
    // samples, then engine options.
    virtual void RefreshFromSession();
    virtual void TrainNearestNeighbor(IDispatch* options, Optional report);
    void GetAccuracy(IDispatch* report);
    // Stores the pointer without disposing the old session, so a caller that replaces one has to
    // call DisposeSession first. engineType must also be set beforehand, because the refresh
    // depends on it.
    void AttachSession(void* session) {
        m_session = session;
        RefreshFromSession();
    }
    void DisposeSession() {
        tavoDispose(m_session);
        // Cleared so that the destructor, or a second call, does not dispose the same session
        // again.
        m_session = nullptr;
    }
    void* Session() const { return m_session; }
    // Holds a value of kEngineTypes: 0 before training, 1 for nearest neighbour. Training and
    // reading a file set it.
    long engineType = 0;
    CRkTavoNearestNeighborEngineOptions* EngineOptions() const { return m_engineOptions; }

  protected:
    // Creates the session of a new classifier, raising when the library refuses.
    void CreateSession(int32_t type) {
        // Runs in a derived constructor, when this base is complete. If the library refuses and
        // the next line raises, the base destructor still runs and releases what the base holds.
        m_session = tavoCreateClassifier(type);
        RaiseVisionError(GetLastVisionError());
    }

  private:
    void* m_session = nullptr;
    CRkTavoNearestNeighborEngineOptions* m_engineOptions;
};

class CRkTavoImageClassifier : public CRkTavoClassifier {
    RK_DECLARE_CLASS(CRkTavoImageClassifier)
  public:
    // Delegates to the protected constructor, through which the custom classifier supplies its own
    // kind of sample collection.
    CRkTavoImageClassifier() : CRkTavoImageClassifier(NewRecordCollection<CRkTavoClassifierSamples>()) {}
    // Clients can hold the collection or a sample longer than the classifier. CutLoose has to come
    // before Release, and before the base destructor disposes the session, so that those objects
    // stop using it.
    ~CRkTavoImageClassifier() override {
        m_samples->CutLoose();
        m_samples->Release();
    }
    void RefreshFromSession() override;
    CRkTavoClassifierSamples* Samples() const { return m_samples; }

  protected:
    // Takes over the reference that comes with the new collection; the destructor gives it back.
    explicit CRkTavoImageClassifier(CRkTavoClassifierSamples* samples) : m_samples(samples) { m_samples->owner = this; }

  private:
    CRkTavoClassifierSamples* m_samples;
};

class CRkTavoCustomClassifier : public CRkTavoImageClassifier {
    RK_DECLARE_CLASS(CRkTavoCustomClassifier)
  public:
    CRkTavoCustomClassifier() : CRkTavoImageClassifier(NewRecordCollection<CRkTavoCustomClassifierSamples>()) {
        // The base is constructed first, so the sample collection and the engine options already
        // exist when the session is created.
        CreateSession(kTavoClassifierCustom);
    }
    long GetType() override { return kTavoClassifierCustom; }
    virtual void CustomClassify(const VARIANT* featureVector, IDispatch* report);
};

class CRkTavoParticleClassifier : public CRkTavoImageClassifier {
    RK_DECLARE_CLASS(CRkTavoParticleClassifier)
  public:
    CRkTavoParticleClassifier()
        : m_classifierOptions(CreateObject<CRkTavoParticleClassifierOptions>()),
          m_preprocessing(CreateObject<CRkTavoParticlePreprocessingOptions>()) {
        // The owner is what lets a changed option find its way to this classifier's session.
        m_classifierOptions->owner = this;
        m_preprocessing->owner = this;
        CreateSession(kTavoClassifierParticle);
    }
    ~CRkTavoParticleClassifier() override {
        // For both option objects the owner is cleared before the reference is given up, so a face
        // that outlives the classifier cannot hand changes to the session, which the base
        // destructor disposes later.
        m_classifierOptions->owner = nullptr;
        m_classifierOptions->Detach();
        m_classifierOptions->Release();
        m_preprocessing->owner = nullptr;
        m_preprocessing->Detach();
        m_preprocessing->Release();
    }
    long GetType() override { return kTavoClassifierParticle; }
    void RefreshFromSession() override;
    CRkTavoParticleClassifierOptions* ClassifierOptions() const { return m_classifierOptions; }
    CRkTavoParticlePreprocessingOptions* PreprocessingOptions() const { return m_preprocessing; }

  private:
    CRkTavoParticleClassifierOptions* m_classifierOptions;
    CRkTavoParticlePreprocessingOptions* m_preprocessing;
};

RK_IMPLEMENT_MODEL(CRkTavoClassifierSample, CRkObject, "CRkTavoClassifierSample")
RK_IMPLEMENT_MODEL(CRkTavoCustomClassifierSample, CRkTavoClassifierSample, "CRkTavoCustomClassifierSample")
RK_IMPLEMENT_MODEL(CRkTavoClassifierSamples, CRkTavoRecordArray, "CRkTavoClassifierSamples")
RK_IMPLEMENT_MODEL(CRkTavoCustomClassifierSamples, CRkTavoClassifierSamples, "CRkTavoCustomClassifierSamples")
RK_IMPLEMENT_MODEL(CRkTavoParticlePreprocessingRange, CRkTavoRange, "CRkTavoParticlePreprocessingRange")
RK_IMPLEMENT_MODEL(CRkTavoParticlePreprocessingOptions, CRkObject, "CRkTavoParticlePreprocessingOptions")
RK_IMPLEMENT_MODEL(CRkTavoParticleClassifierOptions, CRkObject, "CRkTavoParticleClassifierOptions")
RK_IMPLEMENT_MODEL(CRkTavoClassifier, CRkObject, "CRkTavoClassifier")
RK_IMPLEMENT_MODEL(CRkTavoImageClassifier, CRkTavoClassifier, "CRkTavoImageClassifier")
RK_IMPLEMENT_MODEL(CRkTavoCustomClassifier, CRkTavoImageClassifier, "CRkTavoCustomClassifier")
RK_IMPLEMENT_MODEL(CRkTavoParticleClassifier, CRkTavoImageClassifier, "CRkTavoParticleClassifier")

// ---- Sample operations ----

void* CRkTavoClassifierSamples::Session() const {
    // Raises after CutLoose, so a client that kept the collection gets an error instead of a call
    // on a disposed session.
    if (!owner) RaiseCantAccessItem();
    return owner->Session();
}

// Fills the name, and for a custom sample the feature vector, when one of them is first read. It
// does not raise by itself: the getters call RaiseLastVisionError afterwards. A sample without a
// classifier is marked as loaded and keeps the record it has.
void CRkTavoClassifierSample::LoadFromSession() {
    // A fetch that fails leaves the name to be fetched again.
    if (classifier) {
        StructDataAccess<Priv_ClassifierSample> access(this);
        // This library function serves several purposes, and null marks the parts that are not
        // wanted. Here the thumbnail and the sample count are left out; GetThumbnail passes just
        // the image, and RefreshFromSession just the count.
        if (!tavoPrivGetClassifierSampleInfo(nullptr, classifier->Session(), static_cast<int32_t>(index), nullptr,
                                             &access->className, custom ? access->featureVector : nullptr))
            return;
    }
    nameLoaded = true;
}

// Deletes from the session first and changes the collection only when that succeeded, so the two
// lists keep the same length and order.
void CRkTavoClassifierSamples::RemoveAtIndex(long index) {
    void* session = Session();
    if (index < 0 || index >= GetCount()) RaiseError(kScodeInvalidArgument, kStrInvalidIndex);
    if (tavoDeleteClassifierSample(session, static_cast<int32_t>(index))) {
        // Later samples move down one place in the session, so their numbers follow: after
        // removing index 1 of 4 samples, 2 and 3 become 1 and 2. This runs before the base call,
        // while positions in the collection are still the old ones.
        for (long i = index + 1; i < GetCount(); ++i) --SampleAt(i)->index;
        // A client may still hold this sample. Its index now belongs to the next one, so it must
        // lose its way to the session.
        SampleAt(index)->classifier = nullptr;
        // The qualified name calls the base version directly; a plain virtual call would come back
        // to this override.
        CRkTavoRecordArray::RemoveAtIndex(index);
    }
    RaiseLastVisionError();
}

// Empties the collection only when the session let go of its samples.
void CRkTavoClassifierSamples::RemoveAllItems() {
    // Index -1 addresses all samples of the session at once.
    if (tavoDeleteClassifierSample(Session(), -1)) {
        // Removed samples that clients still hold are cut off from the session, as in
        // RemoveAtIndex.
        for (long i = 0; i < GetCount(); ++i) SampleAt(i)->classifier = nullptr;
        CRkTavoRecordArray::RemoveAllItems();
    }
    RaiseLastVisionError();
}

// Called after the session has accepted the sample, to mirror it in the collection. The vector is
// null for a sample taken from an image.
void CRkTavoClassifierSamples::AppendSample(const std::string& name, const std::vector<double>* vector) {
    // The count before the addition is the new sample's index: with three samples present, the new
    // one gets 3.
    const long n = GetCount();
    AddItems(1);
    CRkTavoClassifierSample* item = SampleAt(n);
    {
        StructDataAccess<Priv_ClassifierSample> access(item);
        SetTextOf(access->className, name);
        if (vector) {
            // The array gets its size before its data pointer is fetched, so that the pointer
            // leads to room for the whole vector. Three features need 24 bytes.
            CheckHandleStatus(
                tavoPrivHandleResize(access->featureVector, sizeof(double), static_cast<int32_t>(vector->size())));
            void* data = nullptr;
            tavoPrivHandleGetData(access->featureVector, &data);
            // An empty vector may return null from data(), and memcpy must not be given a null
            // pointer even for zero bytes.
            if (!vector->empty()) std::memcpy(data, vector->data(), vector->size() * sizeof(double));
        }
    }
    item->index = n;
    item->classifier = owner;
    // Name and vector have just been written, so reading them needs no fetch from the session.
    item->nameLoaded = true;
}

// Changes the collection alone, because the session already has `count` samples. Trimming
// therefore uses the base RemoveAtIndex; the override would delete samples from the session. Going
// from 5 to 3 removes index 4 and then 3, going from 2 to 3 adds one item.
void CRkTavoClassifierSamples::SetSampleCount(long count) {
    while (GetCount() > count) CRkTavoRecordArray::RemoveAtIndex(GetCount() - 1);
    if (GetCount() < count) AddItems(count - GetCount());
}

// Items that SetSampleCount kept may stem from an earlier session, so each one gets its number,
// its owner and a cleared flag again. Names and vectors are then fetched when somebody reads them.
void CRkTavoClassifierSamples::BindItems() {
    for (long i = 0; i < GetCount(); ++i) {
        SampleAt(i)->index = i;
        SampleAt(i)->classifier = owner;
        SampleAt(i)->nameLoaded = false;
    }
}

// ---- Classifier operations ----

namespace {

// Shared by Classify and CustomClassify; the report is a required argument for both.
CRkTavoClassifierReport& ClassifierReportArgument(IDispatch* report) {
    return FaceArgument<COleRkTavoClassifierReport>(report, "RkTavoClassifierReport").Model();
}

}  // namespace

// The image form of classification: the feature vector is null and its length 0. CustomClassify
// makes the same library call with a vector and neither image nor region.
void CRkTavoClassifier::Classify(IDispatch* sourceImage, IDispatch* report, Optional regions) {
    RkTavoBufferPtr source(sourceImage);
    const TavoImage* image = source.OpenForReading();
    CRkTavoClassifierReport& model = ClassifierReportArgument(report);
    // Stays in scope until the method ends, so the descriptor is still there during the library
    // call.
    OptionalROI roi(regions);
    {
        // The block closes the access to the report's record before RaiseLastVisionError can
        // throw.
        StructDataAccess<Priv_ClassifierReport> access(&model);
        tavoPrivClassify(image, m_session, roi.Get(), nullptr, 0, access.Get());
    }
    RaiseLastVisionError();
}

void CRkTavoCustomClassifier::CustomClassify(const VARIANT* featureVector, IDispatch* report) {
    // The vector is checked and copied before the report is looked at, so a wrong array type
    // raises first.
    const std::vector<double> vector = VectorArgument(featureVector);
    CRkTavoClassifierReport& model = ClassifierReportArgument(report);
    {
        StructDataAccess<Priv_ClassifierReport> access(&model);
        tavoPrivClassify(nullptr, Session(), nullptr, vector.data(), static_cast<int32_t>(vector.size()), access.Get());
    }
    RaiseLastVisionError();
}

void CRkTavoClassifier::TrainNearestNeighbor(IDispatch* options, Optional report) {
    // A copy, not a reference: what is stored after training is exactly what the library was
    // given, even when the client passes the classifier's own options object.
    const Priv_NearestNeighborOptions used =
        FaceArgument<COleRkTavoNearestNeighborEngineOptions>(options, "RkTavoNearestNeighborEngineOptions")
            .Model()
            .Data();
    auto* reportFace =
        OptionalFaceArgument<COleRkTavoNearestNeighborTrainingReport>(report, "RkTavoNearestNeighborTrainingReport");
    int32_t trained = 0;
    {
        // Without a report object the access is made on null, so a single library call covers both
        // cases.
        StructDataAccess<Priv_KNNTrainingReport> access(reportFace ? &reportFace->Model() : nullptr);
        trained = tavoPrivTrainNearestNeighbor(m_session, &used, access.Get());
    }
    // Engine type and stored options change only after a successful training; a failed one leaves
    // those of the previous training in place.
    if (trained) {
        engineType = 1;
        // Written straight into the record, since options with an owner refuse changes made
        // through their face.
        StructDataAccess<Priv_NearestNeighborOptions> access(m_engineOptions);
        *access = used;
    }
    RaiseLastVisionError();
}

void CRkTavoClassifier::GetAccuracy(IDispatch* report) {
    CRkTavoClassifierAccuracyReport& model =
        FaceArgument<COleRkTavoClassifierAccuracyReport>(report, "RkTavoClassifierAccuracyReport").Model();
    {
        StructDataAccess<Priv_ClassifierAccuracyReport> access(&model);
        tavoPrivGetClassifierAccuracy(m_session, access.Get());
    }
    RaiseLastVisionError();
}

void CRkTavoClassifier::RefreshFromSession() {
    // Just the nearest-neighbour engine has options to reload; for any other value the stored
    // options stay as they are.
    if (engineType != 1) return;
    StructDataAccess<Priv_NearestNeighborOptions> access(m_engineOptions);
    if (tavoGetNearestNeighborOptions(m_session, access.Get())) return;
    // The code is saved first because clearing the error would lose it. It is cleared because one
    // of the possible errors is an expected answer here and must not surface later.
    const long code = tavoGetLastError();
    tavoClearError();
    // A trained session without stored engine options is accepted: the options get a fixed record
    // and nothing is raised.
    if (code == kTavoErrorClassifierNoEngineOptions) {
        *access = {kTavoNearestNeighbor, kTavoMetricSum, 3};
        return;
    }
    // The library's error has been cleared by now, so the saved code is passed explicitly.
    RaiseVisionError(code);
}

void CRkTavoImageClassifier::RefreshFromSession() {
    int32_t count = 0;
    // With index -1 and just the count pointer given, the call returns the number of samples.
    if (!tavoPrivGetClassifierSampleInfo(nullptr, Session(), -1, &count, nullptr, nullptr)) RaiseLastVisionError();
    // The collection must have its final length before BindItems numbers the items.
    m_samples->SetSampleCount(count);
    m_samples->BindItems();
    CRkTavoClassifier::RefreshFromSession();
}

// Reloads the particle options before samples and engine options. If they cannot be read, this
// raises and the rest is left untouched.
void CRkTavoParticleClassifier::RefreshFromSession() {
    {
        // One library call fills both records, so both accesses are open together; they close at
        // the end of the block, before an error is raised.
        StructDataAccess<Priv_ParticlePreprocessingOptions> preprocessing(m_preprocessing);
        StructDataAccess<Priv_ParticleOptions> options(m_classifierOptions);
        tavoGetParticleClassifierOptions(Session(), preprocessing.Get(), options.Get());
    }
    RaiseLastVisionError();
    CRkTavoImageClassifier::RefreshFromSession();
}

// ---- Particle option operations ----

bool CRkTavoParticlePreprocessingOptions::PushToSession() {
    // Options without a classifier accept every change, so this counts as success and the caller
    // keeps the new value.
    if (!owner) return true;
    // Sends the whole record even when one field changed, with null for the comparison options.
    // The face of those options makes the same call with the nulls exchanged.
    return tavoSetParticleClassifierOptions(owner->Session(), &Data(), nullptr) != 0;
}

// Writes the bound, offers it to the session and writes the old one back on refusal. If the
// minimum is 10 and the session refuses 300, the record holds 10 again when the error is raised.
void CRkTavoParticlePreprocessingRange::SetBound(float TavoRange::*bound, float value) {
    const float previous = Data().*bound;
    {
        StructDataAccess<TavoRange> access(this);
        access.Get()->*bound = value;
    }
    // The new bound has to be in the record already: the range views a field of the options, and
    // PushToSession sends that whole record.
    if (owner && !owner->PushToSession()) {
        {
            StructDataAccess<TavoRange> access(this);
            access.Get()->*bound = previous;
        }
        // Raised last, so the record agrees with the session again when the client sees the error.
        RaiseVisionError(GetLastVisionError());
    }
}
void CRkTavoParticlePreprocessingRange::SetMin(float value) { SetBound(&TavoRange::minimum, value); }
void CRkTavoParticlePreprocessingRange::SetMax(float value) { SetBound(&TavoRange::maximum, value); }

// ---- Faces ----

class COleRkTavoClassifierSample : public COleDisp {
    RK_DECLARE_CLASS(COleRkTavoClassifierSample)
  public:
    // A face made this way has a fresh sample with no classifier and index -1. Samples of a
    // classifier get their faces from FindOrCreate.
    COleRkTavoClassifierSample() { SetObject(CreateObject<CRkTavoClassifierSample>()); }
    CRkTavoClassifierSample& Model() { return *static_cast<CRkTavoClassifierSample*>(GetObject(TRUE)); }
    // The sample collection's face passes this function on as its way to make item faces, so the
    // signature has to stay as it is.
    static IDispatch* FindOrCreate(CRkModelHost* control, CRkObject* model, CRkObject* extra) {
        return COleDisp::FindOrCreate(control, model, RuntimeClassOf<COleRkTavoClassifierSample>(),
                                      RuntimeClassOf<CRkTavoClassifierSample>(), extra);
    }

    BSTR GetClassName() {
        CRkTavoClassifierSample& sample = Model();
        // A failed fetch leaves nameLoaded false and raises on the next line, so the next read
        // tries again.
        if (!sample.nameLoaded) sample.LoadFromSession();
        RaiseLastVisionError();
        return AllocBstr(TextOf(sample.Data().className));
    }
    void SetClassName(const std::string& value) {
        CRkTavoClassifierSample& sample = Model();
        sample.Data();  // a removed sample views no record: it must not relabel another one
        // Cut at the first zero character once, so that the session and the record receive the
        // same name.
        const std::string name = NameArgument(value);
        if (sample.classifier)
            tavoRelabelClassifierSample(sample.classifier->Session(), static_cast<int32_t>(sample.index), name.c_str());
        // The session was asked first; if it refused the new name, this raises and the record
        // keeps the old one.
        RaiseLastVisionError();
        StructDataAccess<Priv_ClassifierSample> access(&sample);
        SetTextOf(access->className, name);
    }
    // Asks the library for the image alone. Name and vector are not fetched, so nameLoaded does
    // not change.
    void GetThumbnail(IDispatch* destImage) {
        CRkTavoClassifierSample& sample = Model();
        RkTavoDestBufferPtr destination(destImage);
        TavoImage* image = destination.OpenForWriting();
        sample.Data();  // nor show another one's thumbnail
        if (sample.classifier)
            tavoPrivGetClassifierSampleInfo(image, sample.classifier->Session(), static_cast<int32_t>(sample.index),
                                            nullptr, nullptr, nullptr);
        RaiseLastVisionError();
    }
    VARIANT GetFeatureVector() {
        CRkTavoClassifierSample& sample = Model();
        // The flag is shared with GetClassName: reading the name of a custom sample also brings in
        // its vector, and the other way round.
        if (!sample.nameLoaded) sample.LoadFromSession();
        RaiseLastVisionError();
        const TavoHandle* vector = sample.Data().featureVector;
        // Count and pointer start as zero and null, so if nothing is written to them the vector
        // reads as empty.
        int32_t count = 0;
        void* data = nullptr;
        tavoPrivHandleGetCount(vector, &count);
        tavoPrivHandleGetData(vector, &data);
        if (count <= 0) return VARIANT{};  // an empty vector reads as an empty VARIANT
        CDataBuffer values;
        values.Create(VT_R8, count);
        std::copy_n(static_cast<const double*>(data), count, static_cast<double*>(values.AccessData()));
        values.UnaccessData();
        // Detach passes the array to the returned VARIANT, so the buffer's destructor does not
        // free it.
        return values.Detach();
    }
};

class COleRkTavoCustomClassifierSample : public COleRkTavoClassifierSample {
    RK_DECLARE_CLASS(COleRkTavoCustomClassifierSample)
  public:
    COleRkTavoCustomClassifierSample() { SetObject(CreateObject<CRkTavoCustomClassifierSample>()); }
    // Hides the inherited function in order to name the custom face and model. With the inherited
    // one, an item would get a face without FeatureVector in its interface.
    static IDispatch* FindOrCreate(CRkModelHost* control, CRkObject* model, CRkObject* extra) {
        return COleDisp::FindOrCreate(control, model, RuntimeClassOf<COleRkTavoCustomClassifierSample>(),
                                      RuntimeClassOf<CRkTavoCustomClassifierSample>(), extra);
    }
};

class COleRkTavoClassifierSamples : public COleRkTavoObjects {
    RK_DECLARE_CLASS(COleRkTavoClassifierSamples)
  public:
    CRkTavoClassifierSamples& Samples() { return *static_cast<CRkTavoClassifierSamples*>(GetObject(TRUE)); }
    // Names the face for the collection and the function that makes faces for its items.
    // COleRkTavoCustomClassifierSamples has its own version with the custom classes.
    static IDispatch* FindOrCreate(CRkTavoClassifierSamples* samples) {
        return COleCollection::FindOrCreate(nullptr, samples, RuntimeClassOf<COleRkTavoClassifierSamples>(),
                                            RuntimeClassOf<CRkTavoClassifierSamples>(),
                                            &COleRkTavoClassifierSample::FindOrCreate, nullptr);
    }
    void AddSample(IDispatch* sourceImage, const std::string& sampleClass, Optional regions) {
        CRkTavoClassifierSamples& samples = Samples();
        // Asked for before the image is opened, so a collection whose classifier is gone raises at
        // once.
        void* session = samples.Session();
        RkTavoBufferPtr source(sourceImage);
        const TavoImage* image = source.OpenForReading();
        OptionalROI roi(regions);
        const std::string name = NameArgument(sampleClass);
        // The collection grows only after the session took the sample, at the same position. An
        // image sample comes without a feature vector, hence null and 0 here and null for
        // AppendSample.
        if (tavoAddClassifierSample(image, session, roi.Get(), name.c_str(), nullptr, 0))
            samples.AppendSample(name, nullptr);
        RaiseLastVisionError();
    }
};

class COleRkTavoCustomClassifierSamples : public COleRkTavoObjects {
    RK_DECLARE_CLASS(COleRkTavoCustomClassifierSamples)
  public:
    // The general collection type is enough, because AppendSample and Session are defined there.
    CRkTavoClassifierSamples& Samples() { return *static_cast<CRkTavoClassifierSamples*>(GetObject(TRUE)); }
    static IDispatch* FindOrCreate(CRkTavoClassifierSamples* samples) {
        return COleCollection::FindOrCreate(nullptr, samples, RuntimeClassOf<COleRkTavoCustomClassifierSamples>(),
                                            RuntimeClassOf<CRkTavoCustomClassifierSamples>(),
                                            &COleRkTavoCustomClassifierSample::FindOrCreate, nullptr);
    }
    // The counterpart for feature vectors: the vector is required, the image is optional, and
    // there are no regions.
    void AddSample(const VARIANT* featureVector, const std::string& sampleClass, Optional sourceImage) {
        CRkTavoClassifierSamples& samples = Samples();
        void* session = samples.Session();
        RkTavoBufferPtr source;
        const TavoImage* image = nullptr;
        // A missing argument and an empty object reference are treated alike: the buffer is not
        // attached and the library gets a null image.
        if (!sourceImage.IsMissing() && GetVariantDispatch(sourceImage.Get())) {
            source.Attach(GetVariantDispatch(sourceImage.Get()));
            image = source.OpenForReading();
        }
        const std::string name = NameArgument(sampleClass);
        // Raises on a wrong array type before the session is touched, so neither list changes.
        const std::vector<double> vector = VectorArgument(featureVector);
        if (tavoAddClassifierSample(image, session, nullptr, name.c_str(), vector.data(),
                                    static_cast<int32_t>(vector.size())))
            samples.AppendSample(name, &vector);
        RaiseLastVisionError();
    }
};

class COleRkTavoParticlePreprocessingOptions : public COleDisp {
    RK_DECLARE_CLASS(COleRkTavoParticlePreprocessingOptions)
  public:
    CRkTavoParticlePreprocessingOptions& Model() {
        return *static_cast<CRkTavoParticlePreprocessingOptions*>(GetObject(TRUE));
    }
    static IDispatch* FindOrCreate(CRkObject* model) {
        return COleDisp::FindOrCreate(nullptr, model, RuntimeClassOf<COleRkTavoParticlePreprocessingOptions>(),
                                      RuntimeClassOf<CRkTavoParticlePreprocessingOptions>(), nullptr);
    }
    // The general range face is enough here and for Limits: SetMin and SetMax are virtual, so a
    // bound set on these models goes to the session as well.
    IDispatch* GetManualRange() { return COleRkTavoRange::FindOrCreate(nullptr, Model().ManualRange(), nullptr); }
    IDispatch* GetLimits() { return COleRkTavoRange::FindOrCreate(nullptr, Model().Limits(), nullptr); }

    // Writes a field and hands the options to the session; a refusal restores the field and raises.
    template <int32_t Priv_ParticlePreprocessingOptions::*Member>
    void Change(int32_t value) {
        CRkTavoParticlePreprocessingOptions& options = Model();
        const int32_t previous = options.Data().*Member;
        // An unchanged value ends here without a call to the session.
        if (previous == value) return;
        record_fields::Write<Member>(*this, value);
        // Comes after the write because PushToSession sends the record as it stands.
        if (!options.PushToSession()) {
            record_fields::Write<Member>(*this, previous);
            RaiseVisionError(GetLastVisionError());
        }
    }
    template <int32_t Priv_ParticlePreprocessingOptions::*Member>
    void SetBool(int value) {
        // Called for its check alone: options that no longer view a record raise here, before the
        // value is looked at.
        Model().Data();
        // Any non-zero value becomes 1, so the automation True, which is -1, is stored as 1.
        Change<Member>(value ? 1 : 0);
    }
    template <int32_t Priv_ParticlePreprocessingOptions::*Member>
    void SetEnum(long value) {
        Model().Data();
        // The upper limit follows from the field at compile time: 1 for the particle type,
        // otherwise 4 for the automatic threshold method. A further enumeration field would also
        // get 4 unless it is told apart here.
        record_fields::CheckFieldEnumeration(value, 0,
                                             Member == &Priv_ParticlePreprocessingOptions::particleType ? 1 : 4);
        Change<Member>(static_cast<int32_t>(value));
    }
    void SetErosions(long value) {
        // A negative count raises before anything is written; 0 is allowed.
        record_fields::CheckFieldNonNegative(value);
        Model().Data();
        Change<&Priv_ParticlePreprocessingOptions::erosions>(static_cast<int32_t>(value));
    }
};

class COleRkTavoParticleClassifierOptions : public COleDisp {
    RK_DECLARE_CLASS(COleRkTavoParticleClassifierOptions)
  public:
    CRkTavoParticleClassifierOptions& Model() {
        return *static_cast<CRkTavoParticleClassifierOptions*>(GetObject(TRUE));
    }
    static IDispatch* FindOrCreate(CRkObject* model) {
        return COleDisp::FindOrCreate(nullptr, model, RuntimeClassOf<COleRkTavoParticleClassifierOptions>(),
                                      RuntimeClassOf<CRkTavoParticleClassifierOptions>(), nullptr);
    }
    // The counterpart of Change for the comparison options. It tests the owner itself, sends just
    // this record, and on refusal writes the previous value back before the error is raised.
    template <float Priv_ParticleOptions::*Member>
    void Set(float value) {
        CRkTavoParticleClassifierOptions& options = Model();
        const float previous = options.Data().*Member;
        if (previous == value) return;
        record_fields::Write<Member>(*this, value);
        // Without a classifier the new value stays in the record and there is no session to tell.
        if (!options.owner) return;
        if (!tavoSetParticleClassifierOptions(options.owner->Session(), nullptr, &options.Data()))
            record_fields::Write<Member>(*this, previous);
        RaiseLastVisionError();
    }
};

class COleRkTavoClassifier : public COleDisp {
    RK_DECLARE_CLASS(COleRkTavoClassifier)
  public:
    CRkTavoClassifier& Model() { return *static_cast<CRkTavoClassifier*>(GetObject(TRUE)); }
    void Classify(IDispatch* sourceImage, IDispatch* report, Optional regions) {
        // Classify is virtual in the model, so a derived classifier can replace it without a
        // change to this face.
        Model().Classify(sourceImage, report, regions);
    }
    long GetType() { return Model().GetType(); }
    void TrainNearestNeighbor(IDispatch* options, Optional report) { Model().TrainNearestNeighbor(options, report); }
    long GetEngineType() { return Model().engineType; }
    // Leads to the classifier's own options, not a copy. They have an owner, so a client can read
    // them but not change them.
    IDispatch* GetNearestNeighborOptions() {
        return COleRkTavoNearestNeighborEngineOptions::FindOrCreate(nullptr, Model().EngineOptions(), nullptr);
    }
    void GetAccuracy(IDispatch* report) { Model().GetAccuracy(report); }
};

class COleRkTavoImageClassifier : public COleRkTavoClassifier {
    RK_DECLARE_CLASS(COleRkTavoImageClassifier)
  public:
    IDispatch* GetSamples() {
        // The cast holds as long as this face is given models that derive from the image
        // classifier.
        return COleRkTavoClassifierSamples::FindOrCreate(static_cast<CRkTavoImageClassifier&>(Model()).Samples());
    }
};

// Derives from the general classifier face although its model is an image classifier, so clients
// see CustomSamples and have no Samples property here.
class COleRkTavoCustomClassifier : public COleRkTavoClassifier {
    RK_DECLARE_CLASS(COleRkTavoCustomClassifier)
  public:
    // Creating the face also creates the model and, in the model's constructor, the library
    // session; a refusal by the library therefore raises here.
    COleRkTavoCustomClassifier() { SetObject(CreateObject<CRkTavoCustomClassifier>()); }
    CRkTavoCustomClassifier& Custom() { return static_cast<CRkTavoCustomClassifier&>(Model()); }
    void CustomClassify(const VARIANT* featureVector, IDispatch* report) {
        Custom().CustomClassify(featureVector, report);
    }
    IDispatch* GetCustomSamples() { return COleRkTavoCustomClassifierSamples::FindOrCreate(Custom().Samples()); }
};

class COleRkTavoParticleClassifier : public COleRkTavoImageClassifier {
    RK_DECLARE_CLASS(COleRkTavoParticleClassifier)
  public:
    // As with the custom classifier, a new face brings its own model and session.
    COleRkTavoParticleClassifier() { SetObject(CreateObject<CRkTavoParticleClassifier>()); }
    CRkTavoParticleClassifier& Particle() { return static_cast<CRkTavoParticleClassifier&>(Model()); }
    IDispatch* GetClassifierOptions() {
        return COleRkTavoParticleClassifierOptions::FindOrCreate(Particle().ClassifierOptions());
    }
    IDispatch* GetPreprocessingOptions() {
        return COleRkTavoParticlePreprocessingOptions::FindOrCreate(Particle().PreprocessingOptions());
    }
};

// The bases given here follow the C++ ones. ReadClassifierFile and WriteClassifierFile ask for the
// runtime class of COleRkTavoClassifier, and the custom and particle faces have to count as that
// class.
RK_IMPLEMENT_MODEL(COleRkTavoClassifierSample, COleDisp, "COleRkTavoClassifierSample")
RK_IMPLEMENT_MODEL(COleRkTavoCustomClassifierSample, COleRkTavoClassifierSample, "COleRkTavoCustomClassifierSample")
RK_IMPLEMENT_MODEL(COleRkTavoClassifierSamples, COleRkTavoObjects, "COleRkTavoClassifierSamples")
RK_IMPLEMENT_MODEL(COleRkTavoCustomClassifierSamples, COleRkTavoObjects, "COleRkTavoCustomClassifierSamples")
RK_IMPLEMENT_MODEL(COleRkTavoParticlePreprocessingOptions, COleDisp, "COleRkTavoParticlePreprocessingOptions")
RK_IMPLEMENT_MODEL(COleRkTavoParticleClassifierOptions, COleDisp, "COleRkTavoParticleClassifierOptions")
RK_IMPLEMENT_MODEL(COleRkTavoClassifier, COleDisp, "COleRkTavoClassifier")
RK_IMPLEMENT_MODEL(COleRkTavoImageClassifier, COleRkTavoClassifier, "COleRkTavoImageClassifier")
RK_IMPLEMENT_MODEL(COleRkTavoCustomClassifier, COleRkTavoClassifier, "COleRkTavoCustomClassifier")
RK_IMPLEMENT_MODEL(COleRkTavoParticleClassifier, COleRkTavoImageClassifier, "COleRkTavoParticleClassifier")

namespace {

using automation::Guid;
using automation::Method;
using automation::Property;
using automation::ReadOnly;

using SampleFace = COleRkTavoClassifierSample;
using PreFace = COleRkTavoParticlePreprocessingOptions;
using ParticleOptionsFace = COleRkTavoParticleClassifierOptions;

// GetType returns the library's constants unchanged, so these values have to equal
// kTavoClassifierCustom and kTavoClassifierParticle.
const automation::Enumeration kClassifierTypes("RkTavoClassifierTypes",
                                               {{"rktavoClassifierCustom", 0,
                                                 "Classifies feature vectors that the caller computes."},
                                                {"rktavoClassifierParticle", 1, "Classifies the particles of images."}},
                                               "Kinds of classifier.");
// TrainNearestNeighbor stores 1 as a plain number and RefreshFromSession tests for it, so the
// value is tied to both.
const automation::Enumeration kEngineTypes("RkTavoClassifierEngineTypes",
                                           {{"rktavoEngineNone", 0, "Not trained."},
                                            {"rktavoEngineNearestNeighbor", 1,
                                             "Trained with the nearest-neighbour engine."}},
                                           "The engine a classifier was trained with.");
// SetEnum limits the particle type to these two values with its own upper bound of 1.
const automation::Enumeration kParticleTypes("RkTavoParticleTypes",
                                             {{"rktavoParticleBright", 0, "Particles brighter than the background."},
                                              {"rktavoParticleDark", 1, "Particles darker than the background."}},
                                             "Whether particles are brighter or darker than the background.");

// Not creatable by clients: a sample reaches them through its collection, which gives it an index
// and a classifier.
const automation::AutomationClass kSampleClass = automation::Creatable<SampleFace>(
    "RkTavoClassifierSample",
    {.clsid = Guid(0x800C4593, 0x938F, 0x412C, 0x9E54D0690B851F82ull),
     .iid = Guid(0xB82DD83A, 0xAADA, 0x4E17, 0xA1080D52C66B0F85ull),
     .help = "A labelled sample of an image classifier.",
     .coclass = automation::Coclass::NotCreatable,
     .threadingModel = false},
    {
        Method(1, "GetThumbnail", &SampleFace::GetThumbnail, "DestImage As RkTavoImage",
               "Copies the image the sample was taken from."),
        Property(2, "ClassName", &SampleFace::GetClassName, &SampleFace::SetClassName, "", "The sample's class."),
    });

// The ids differ from those of kSampleClass: ClassName is 2 there and 3 here, GetThumbnail 1 there
// and 2 here. A client bound by number cannot use one interface for the other.
const automation::AutomationClass kCustomSampleClass = automation::Creatable<COleRkTavoCustomClassifierSample>(
    "RkTavoCustomClassifierSample",
    {.clsid = Guid(0x3BB1FF86, 0x8AF2, 0x41C8, 0xB11CA7F95D2FD0F0ull),
     .iid = Guid(0xFAD3DEE2, 0xC43B, 0x4F2A, 0x9C915D59A92FCF99ull),
     .help = "A labelled feature vector of a custom classifier.",
     .coclass = automation::Coclass::NotCreatable,
     .threadingModel = false},
    {
        ReadOnly(1, "FeatureVector", &SampleFace::GetFeatureVector, "", "The sample's features."),
        Method(2, "GetThumbnail", &SampleFace::GetThumbnail, "DestImage As RkTavoImage",
               "Copies the image given with the sample."),
        Property(3, "ClassName", &SampleFace::GetClassName, &SampleFace::SetClassName, "", "The sample's class."),
    });

// Adds a typed Item and an Add to the members of the general collection class. Clients get this
// collection from a classifier's Samples property.
const automation::AutomationClass kSamplesClass = automation::Creatable<COleRkTavoClassifierSamples>(
    "RkTavoClassifierSamples",
    {.clsid = Guid(0xF3E1ABCE, 0xBB5E, 0x42C9, 0xA17FC7296DCFFF88ull),
     .iid = Guid(0xC26E7415, 0x918B, 0x44D1, 0xBC60B767F9B5BCDCull),
     .help = "The samples of an image classifier.",
     .coclass = automation::Coclass::NotCreatable,
     .factory = false},
    {
        Method(DISPID_VALUE, "Item", &COleCollection::Item, "Item", "Returns the specified object from the collection.")
            .Returns("RkTavoClassifierSample"),
        Method(512, "Add", &COleRkTavoClassifierSamples::AddSample,
               "SourceImage As RkTavoImage, SampleClass, [Regions]",
               "Adds the particle of an image as a sample of a class."),
    },
    &kTavoObjectsClass);

// Add has the same id as in the image collection but other parameters: the vector comes first and
// the image is the optional last one, as in this class's AddSample.
const automation::AutomationClass kCustomSamplesClass = automation::Creatable<COleRkTavoCustomClassifierSamples>(
    "RkTavoCustomClassifierSamples",
    {.clsid = Guid(0xFFCF9A44, 0xBB1F, 0x4BDD, 0x8A447211BB4A9846ull),
     .iid = Guid(0xCB93BCB3, 0xEBCF, 0x405C, 0xB67008023F66A9B1ull),
     .help = "The samples of a custom classifier.",
     .coclass = automation::Coclass::NotCreatable,
     .factory = false},
    {
        Method(DISPID_VALUE, "Item", &COleCollection::Item, "Item", "Returns the specified object from the collection.")
            .Returns("RkTavoCustomClassifierSample"),
        Method(512, "Add", &COleRkTavoCustomClassifierSamples::AddSample, "FeatureVector, SampleClass, [SourceImage]",
               "Adds a feature vector as a sample of a class."),
    },
    &kTavoObjectsClass);

// The getters just read the record, while the setters go through Change, which also informs the
// session. A plain field setter here would let record and session drift apart. The two ranges are
// read-only as properties because their bounds are set on the range objects.
const automation::AutomationClass kPreprocessingClass = automation::Creatable<PreFace>(
    "RkTavoParticlePreprocessingOptions",
    {.clsid = Guid(0xFE651BBB, 0x5A13, 0x432C, 0xB961FC11EC131DB6ull),
     .iid = Guid(0x0D5D01A2, 0xE541, 0x4CD5, 0x948D47167E5DC204ull),
     .help = "How a particle classifier finds particles.",
     .coclass = automation::Coclass::NotCreatable,
     .factory = false},
    {
        Property(1, "ManualThreshold",
                 &record_fields::GetBool<PreFace, &Priv_ParticlePreprocessingOptions::manualThreshold>,
                 &PreFace::SetBool<&Priv_ParticlePreprocessingOptions::manualThreshold>, "",
                 "Threshold with the manual range rather than automatically."),
        ReadOnly(2, "ManualThresholdRange", &PreFace::GetManualRange, "", "The manual threshold range.")
            .Returns("RkTavoRange"),
        Property(3, "AutoThresholdMethod",
                 &record_fields::GetEnum<PreFace, &Priv_ParticlePreprocessingOptions::autoThresholdMethod, short>,
                 &PreFace::SetEnum<&Priv_ParticlePreprocessingOptions::autoThresholdMethod>, "",
                 "The automatic threshold method.")
            .Returns("RkTavoAutoThresholdMethods"),
        ReadOnly(4, "Limits", &PreFace::GetLimits, "", "Bounds on the automatic threshold.").Returns("RkTavoRange"),
        Property(5, "RejectBorder", &record_fields::GetBool<PreFace, &Priv_ParticlePreprocessingOptions::rejectBorder>,
                 &PreFace::SetBool<&Priv_ParticlePreprocessingOptions::rejectBorder>, "",
                 "Ignore particles that touch the border."),
        Property(6, "NumErosions", &record_fields::Get<PreFace, &Priv_ParticlePreprocessingOptions::erosions>,
                 &PreFace::SetErosions, "", "Erosions that remove small particles."),
        Property(7, "ParticleType",
                 &record_fields::GetEnum<PreFace, &Priv_ParticlePreprocessingOptions::particleType, short>,
                 &PreFace::SetEnum<&Priv_ParticlePreprocessingOptions::particleType>, "", "Bright or dark particles.")
            .Returns("RkTavoParticleTypes"),
    });

// Set does not test the range of 0 to 1000 itself; the old weight comes back when the session
// refuses the new one.
const automation::AutomationClass kParticleOptionsClass = automation::Creatable<ParticleOptionsFace>(
    "RkTavoParticleClassifierOptions",
    {.clsid = Guid(0xAF6810FA, 0x3ADE, 0x48BC, 0xBDD6F2FC675E2FF2ull),
     .iid = Guid(0x665D0615, 0x3C0E, 0x4B3D, 0xAACCD3E7B98D026Eull),
     .help = "How much scale and mirroring count when particles are compared.",
     .coclass = automation::Coclass::NotCreatable,
     .factory = false},
    {
        Property(1, "ScaleDependence", &record_fields::Get<ParticleOptionsFace, &Priv_ParticleOptions::scaleDependence>,
                 &ParticleOptionsFace::Set<&Priv_ParticleOptions::scaleDependence>, "",
                 "Weight of size (0: independent of scale, up to 1000)."),
        Property(2, "MirrorDependence",
                 &record_fields::Get<ParticleOptionsFace, &Priv_ParticleOptions::mirrorDependence>,
                 &ParticleOptionsFace::Set<&Priv_ParticleOptions::mirrorDependence>, "",
                 "Weight of mirror symmetry (0: independent, up to 1000)."),
    });

// The common interface of all classifiers and the parent of those below. Their own ids, 1, 2 and
// 518, must not clash with the ones used here.
const automation::AutomationClass kClassifierClass = automation::Creatable<COleRkTavoClassifier>(
    "RkTavoClassifier",
    {.clsid = Guid(0x6500E33B, 0xC60B, 0x42CA, 0x9B88EFD525186747ull),
     .iid = Guid(0x54E1EF5B, 0x7DA6, 0x41D3, 0xADBAD39F6E4B1FFDull),
     .help = "A classifier trained with labelled samples.",
     .coclass = automation::Coclass::NotCreatable,
     .factory = false},
    {
        Method(514, "Classify", &COleRkTavoClassifier::Classify,
               "SourceImage As RkTavoImage, ClassifierReport As RkTavoClassifierReport, [Regions]",
               "Classifies an image."),
        ReadOnly(516, "Type", &COleRkTavoClassifier::GetType, "", "The kind of classifier.")
            .Returns("RkTavoClassifierTypes"),
        Method(519, "TrainNearestNeighbor", &COleRkTavoClassifier::TrainNearestNeighbor,
               "Options As RkTavoNearestNeighborEngineOptions, [Report]", "Trains the nearest-neighbour engine."),
        ReadOnly(520, "EngineType", &COleRkTavoClassifier::GetEngineType, "", "The engine trained.")
            .Returns("RkTavoClassifierEngineTypes"),
        ReadOnly(521, "NearestNeighborOptions", &COleRkTavoClassifier::GetNearestNeighborOptions, "",
                 "The engine options the classifier was trained with.")
            .Returns("RkTavoNearestNeighborEngineOptions"),
        Method(528, "GetAccuracy", &COleRkTavoClassifier::GetAccuracy,
               "AccuracyReport As RkTavoClassifierAccuracyReport", "How well the samples are classified."),
    });

// A hidden layer between the general and the particle classifier that adds Samples. Clients meet
// it as the parent of the particle classifier.
const automation::AutomationClass kImageClassifierClass = automation::Creatable<COleRkTavoImageClassifier>(
    "RkTavoImageClassifier",
    {.clsid = Guid(0x7CCFC65C, 0x5DFF, 0x4043, 0x8BF8ABE62E306771ull),
     .iid = Guid(0x8A88093F, 0x0362, 0x40A6, 0x966B96EAE886B045ull),
     .help = "A classifier of images.",
     .coclass = automation::Coclass::NotCreatable,
     .factory = false,
     .hidden = true},
    {
        ReadOnly(518, "Samples", &COleRkTavoImageClassifier::GetSamples, "", "The samples.")
            .Returns("RkTavoClassifierSamples"),
    },
    &kClassifierClass);

// The parent is the general classifier and not the image classifier, matching the face classes.
// CustomSamples takes the place of Samples.
const automation::AutomationClass kCustomClassifierClass = automation::Creatable<COleRkTavoCustomClassifier>(
    "RkTavoCustomClassifier",
    {.clsid = Guid(0xABA32E4E, 0x1FF8, 0x4090, 0xAEA8865308FB246Aull),
     .iid = Guid(0xDA46A77A, 0x9C97, 0x41DF, 0xB2192087A15E3AB4ull),
     .help = "A classifier of feature vectors that the caller computes."},
    {
        Method(1, "CustomClassify", &COleRkTavoCustomClassifier::CustomClassify,
               "FeatureVector, ClassifierReport As RkTavoClassifierReport", "Classifies a feature vector."),
        ReadOnly(2, "CustomSamples", &COleRkTavoCustomClassifier::GetCustomSamples, "", "The samples.")
            .Returns("RkTavoCustomClassifierSamples"),
    },
    &kClassifierClass);

// Inherits Samples from the image classifier and adds the two option objects, each a face over an
// object that the classifier owns.
const automation::AutomationClass kParticleClassifierClass = automation::Creatable<COleRkTavoParticleClassifier>(
    "RkTavoParticleClassifier",
    {.clsid = Guid(0xC55514D8, 0xEEB0, 0x401A, 0x9150C1E9503FA7FCull),
     .iid = Guid(0x7C8D4730, 0x79BA, 0x4073, 0x8EECD654FAF44A10ull),
     .help = "A classifier of the particles of images by their shape."},
    {
        ReadOnly(1, "ClassifierOptions", &COleRkTavoParticleClassifier::GetClassifierOptions, "",
                 "How scale and mirroring count.")
            .Returns("RkTavoParticleClassifierOptions"),
        ReadOnly(2, "PreprocessingOptions", &COleRkTavoParticleClassifier::GetPreprocessingOptions, "",
                 "How particles are found.")
            .Returns("RkTavoParticlePreprocessingOptions"),
    },
    &kImageClassifierClass);

// ---- Classifier files ----

// The description for writing: none when missing, else exactly a string.
bool DescriptionIn(Optional description, std::string* text) {
    // Missing and empty are different cases: a missing description returns false and is written as
    // null, while an empty string returns true and is written as an empty text.
    if (description.IsMissing()) return false;
    // A string passed by reference has a different type code and is refused as well.
    if (description.Get()->vt != VT_BSTR) RaiseIllegal();
    *text = Utf8FromBstr(description.Get()->bstrVal);
    *text = text->substr(0, text->find('\0'));
    return true;
}

void DescriptionOut(VARIANT* description, const char* buffer) {
    // A client that is not interested in the description may leave the argument out.
    if (!description) return;
    // Frees the old content. It has to come before the type is changed, because VariantClear
    // decides by the type what there is to free.
    VariantClear(description);
    description->vt = VT_BSTR;
    description->bstrVal = AllocBstr(buffer);
}

// The classifier a client passes in its in-and-out argument, or null.
IDispatch* ClassifierIn(const VARIANT* classifier) {
    // Either form can hold a null object, which means that a new classifier is wanted. The pointer
    // is returned without an additional reference.
    if (classifier->vt == VT_DISPATCH) return classifier->pdispVal;
    if (classifier->vt == (VT_DISPATCH | VT_BYREF) && classifier->ppdispVal) return *classifier->ppdispVal;
    return nullptr;
}
void ClassifierOut(VARIANT* classifier, IDispatch* face) {
    if (classifier->vt == (VT_DISPATCH | VT_BYREF)) {
        if (*classifier->ppdispVal) (*classifier->ppdispVal)->Release();
        *classifier->ppdispVal = face;
        return;
    }
    // For a variant that is not a reference to an object, the variant itself takes the result. It
    // takes over the caller's reference to the face, so none is added.
    VariantClear(classifier);
    classifier->vt = VT_DISPATCH;
    classifier->pdispVal = face;
}

// Works in two ways. Without a classifier in the argument, the type found in the file decides
// which class is created, and the new object is returned in the same argument. With one, the file
// has to fit its type: read mode 0 replaces its session, the other modes read into the session it
// has.
long ReadClassifierFile(CTavoVisionCtrl& vision, VARIANT* classifier, const std::string& path, short readMode,
                        VARIANT* description) {
    if (!classifier) RaiseIllegal();
    char buffer[256] = {};
    int32_t type = -1, engine = 0;
    IDispatch* given = ClassifierIn(classifier);
    if (!given) {
        void* session = tavoReadClassifierFile(nullptr, path.c_str(), readMode, &type, &engine, buffer);
        if (!session) return vision.Finish(0);
        // A type that is neither of the two has no class to hold it. The session is disposed
        // because nobody else has it, and an error is set by hand so that Finish has one to
        // report.
        if (type != kTavoClassifierCustom && type != kTavoClassifierParticle) {
            tavoDispose(session);
            tavoSetError(kTavoErrorFileCorrupt, nullptr);
            return vision.Finish(0);
        }
        DescriptionOut(description, buffer);
        // The casts give both branches the same pointer type, which the conditional operator
        // needs.
        CRkTavoClassifier* model = type == kTavoClassifierCustom
                                       ? static_cast<CRkTavoClassifier*>(CreateObject<CRkTavoCustomClassifier>())
                                       : static_cast<CRkTavoClassifier*>(CreateObject<CRkTavoParticleClassifier>());
        // The constructor has already made an empty session, which has to go before the one from
        // the file takes its place.
        model->DisposeSession();
        // Must come before AttachSession, whose refresh loads the engine options only if the
        // engine type is 1.
        model->engineType = engine;
        model->AttachSession(session);
        IDispatch* face = type == kTavoClassifierCustom
                              ? COleDisp::FindOrCreate(nullptr, model, RuntimeClassOf<COleRkTavoCustomClassifier>(),
                                                       RuntimeClassOf<CRkTavoCustomClassifier>(), nullptr)
                              : COleDisp::FindOrCreate(nullptr, model, RuntimeClassOf<COleRkTavoParticleClassifier>(),
                                                       RuntimeClassOf<CRkTavoParticleClassifier>(), nullptr);
        // The face keeps the model alive from here on, so the reference from its creation is given
        // up.
        model->Release();
        ClassifierOut(classifier, face);
        return 0;
    }
    CRkTavoClassifier& model =
        static_cast<COleRkTavoClassifier*>(
            ObjectFromDispatchArg(given, RuntimeClassOf<COleRkTavoClassifier>(), "RkTavoClassifier", FALSE))
            ->Model();
    // In mode 0 the library gets no session and makes a new one, so the classifier keeps its old
    // session if reading fails. In the other modes the file is read into the classifier's present
    // session.
    void* session = tavoReadClassifierFile(readMode == 0 ? nullptr : model.Session(), path.c_str(), readMode, &type,
                                           &engine, buffer);
    if (!session) {
        const long code = GetLastVisionError();
        // A file of the wrong type is raised directly, just like the type mismatch found below;
        // other errors go through the control's own handling.
        if (code == kTavoErrorClassifierFileType) RaiseVisionError(code);
        return vision.HandleError(code);
    }
    if (type != model.GetType()) {
        // Only the session made in mode 0 is surplus here. In the other modes it is the
        // classifier's own and must stay.
        if (readMode == 0) tavoDispose(session);
        RaiseVisionError(kTavoErrorClassifierFileType);
    }
    DescriptionOut(description, buffer);
    // Same distinction: in the other modes the session to be attached is the one in use, and
    // disposing it would destroy it just before AttachSession stores it again.
    if (readMode == 0) model.DisposeSession();
    // Set before AttachSession, for the same reason as with a new classifier.
    model.engineType = engine;
    model.AttachSession(session);
    return 0;
}

// Accepts any classifier face, custom or particle, since the session itself is what gets written.
long WriteClassifierFile(CTavoVisionCtrl& vision, IDispatch* classifier, const std::string& path, short writeMode,
                         Optional description) {
    CRkTavoClassifier& model =
        static_cast<COleRkTavoClassifier*>(
            ObjectFromDispatchArg(classifier, RuntimeClassOf<COleRkTavoClassifier>(), "RkTavoClassifier", FALSE))
            ->Model();
    std::string text;
    const bool given = DescriptionIn(description, &text);
    // The pointer leads into `text`, which lives until the call returns. Null tells the library
    // that no description was given.
    return vision.Finish(
        tavoWriteClassifierFile(model.Session(), path.c_str(), writeMode, given ? text.c_str() : nullptr));
}

// ReadClassifierFile tests for 0 as a plain number to decide between a new session and the
// existing one, so ReadAll has to keep that value.
const automation::Enumeration kReadModes("RkTavoReadClassifierFileModes",
                                         {{"rktavoClassifierReadAll", 0,
                                           "Read all data, including samples and properties."},
                                          {"rktavoClassifierReadSamples", 1, "Read just the samples."},
                                          {"rktavoClassifierReadProperties", 2, "Read just the properties."}},
                                         "What ReadClassifierFile reads.");
const automation::Enumeration kWriteModes(
    "RkTavoWriteClassifierFileModes",
    {{"rktavoClassifierWriteAll", 0, "Write all data."},
     {"rktavoClassifierWriteClassifyOnly", 1,
      "Write only the data needed to classify. When you use RkTavoVision.ReadClassifierFile to read a file created "
      "with this mode, you can use only the resulting classifier to classify."}},
    "What WriteClassifierFile writes.");

// Clients can create the particle and the custom classifier; the general and the image classifier
// serve as parents and have no create method here.
const automation::MemberContribution kClassifierMethods(
    kVisionControlName,
    {
        Method(326, "CreateRkTavoParticleClassifier", &CreateObjectMethod<COleRkTavoParticleClassifier>, "",
               "Creates an RkTavoParticleClassifier object.")
            .Returns("RkTavoParticleClassifier"),
        Method(329, "CreateRkTavoCustomClassifier", &CreateObjectMethod<COleRkTavoCustomClassifier>, "",
               "Creates an RkTavoCustomClassifier object.")
            .Returns("RkTavoCustomClassifier"),
        Method(330, "ReadClassifierFile", &ReadClassifierFile,
               "Classifier, Path, ReadMode As RkTavoReadClassifierFileModes, [Description]",
               "Reads a classifier from file."),
        Method(331, "WriteClassifierFile", &WriteClassifierFile,
               "Classifier As RkTavoClassifier, Path, WriteMode As RkTavoWriteClassifierFileModes, [Description]",
               "Writes a classifier to a file."),
    });

}  // namespace
