// Nearest-neighbour engine options, the classification report with its class scores, and the
// training and accuracy reports.
#include <olectl.h>

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "framework/errors/errors.h"
#include "framework/persistence/data_buffer.h"
#include "platform/automation/strings.h"
#include "vision/classification/classifier_records.h"
#include "vision/core/binding/vision_library.h"
#include "vision/core/control/create_method.h"
#include "vision/core/control/method_frame.h"
#include "vision/core/records/record_fields.h"

RK_IMPLEMENT_MODEL(CRkTavoNearestNeighborEngineOptions, CRkObject, "CRkTavoNearestNeighborEngineOptions")
RK_IMPLEMENT_MODEL(COleRkTavoNearestNeighborEngineOptions, COleDisp, "COleRkTavoNearestNeighborEngineOptions")
RK_IMPLEMENT_MODEL(CRkTavoClassScore, CRkObject, "CRkTavoClassScore")
RK_IMPLEMENT_MODEL(CRkTavoClassScores, CRkTavoRecordArray, "CRkTavoClassScores")
RK_IMPLEMENT_MODEL(CRkTavoClassifierReport, CRkObject, "CRkTavoClassifierReport")
RK_IMPLEMENT_MODEL(COleRkTavoClassifierReport, COleDisp, "COleRkTavoClassifierReport")
RK_IMPLEMENT_MODEL(CRkTavoKNNTrainClassScore, CRkObject, "CRkTavoKNNTrainClassScore")
RK_IMPLEMENT_MODEL(CRkTavoKNNTrainClassScores, CRkTavoRecordArray, "CRkTavoKNNTrainClassScores")
RK_IMPLEMENT_MODEL(CRkTavoNearestNeighborTrainingReport, CRkObject, "CRkTavoNearestNeighborTrainingReport")
RK_IMPLEMENT_MODEL(COleRkTavoNearestNeighborTrainingReport, COleDisp, "COleRkTavoNearestNeighborTrainingReport")
RK_IMPLEMENT_MODEL(CRkTavoClassifierAccuracyReport, CRkObject, "CRkTavoClassifierAccuracyReport")
RK_IMPLEMENT_MODEL(COleRkTavoClassifierAccuracyReport, COleDisp, "COleRkTavoClassifierAccuracyReport")

namespace {
void EngineOptionDefaults(void* record) {
    *static_cast<Priv_NearestNeighborOptions*>(record) = {kTavoNearestNeighbor, kTavoMetricSum, 3};
}
void PreprocessingDefaults(void* record) {
    *static_cast<Priv_ParticlePreprocessingOptions*>(record) = {1, {1.0f, 255.0f}, 0, {0.0f, 255.0f}, 0, 0, 0};
}
}  // namespace

template <>
const RecordLayout& LayoutOf<Priv_NearestNeighborOptions>() {
    static const RecordLayout layout{sizeof(Priv_NearestNeighborOptions), {}, &EngineOptionDefaults};
    return layout;
}
template <>
const RecordLayout& LayoutOf<Priv_ClassScore>() {
    static const RecordLayout layout{sizeof(Priv_ClassScore), {{offsetof(Priv_ClassScore, className), 1}}};
    return layout;
}
template <>
const RecordLayout& LayoutOf<Priv_ClassifierReport>() {
    static const RecordLayout layout{
        sizeof(Priv_ClassifierReport),
        {{offsetof(Priv_ClassifierReport, bestClassName), 1},
         {offsetof(Priv_ClassifierReport, scores), sizeof(Priv_ClassScore), &LayoutOf<Priv_ClassScore>(), true}}};
    return layout;
}
template <>
const RecordLayout& LayoutOf<Priv_KNNTrainClassScore>() {
    static const RecordLayout layout{sizeof(Priv_KNNTrainClassScore),
                                     {{offsetof(Priv_KNNTrainClassScore, className), 1}}};
    return layout;
}
template <>
const RecordLayout& LayoutOf<Priv_KNNTrainingReport>() {
    static const RecordLayout layout{sizeof(Priv_KNNTrainingReport),
                                     {{offsetof(Priv_KNNTrainingReport, classDistances), sizeof(float), nullptr, true},
                                      {offsetof(Priv_KNNTrainingReport, classScores), sizeof(Priv_KNNTrainClassScore),
                                       &LayoutOf<Priv_KNNTrainClassScore>(), true}}};
    return layout;
}
template <>
const RecordLayout& LayoutOf<Priv_ClassifierAccuracyReport>() {
    static const RecordLayout layout{
        sizeof(Priv_ClassifierAccuracyReport),
        {{offsetof(Priv_ClassifierAccuracyReport, classAccuracy), sizeof(double), nullptr, true},
         {offsetof(Priv_ClassifierAccuracyReport, classPredictiveValue), sizeof(double), nullptr, true},
         {offsetof(Priv_ClassifierAccuracyReport, classNames), 1, nullptr, true},
         {offsetof(Priv_ClassifierAccuracyReport, distribution), sizeof(int32_t), nullptr, true}}};
    return layout;
}
template <>
const RecordLayout& LayoutOf<Priv_ClassifierSample>() {
    static const RecordLayout layout{sizeof(Priv_ClassifierSample),
                                     {{offsetof(Priv_ClassifierSample, className), 1},
                                      {offsetof(Priv_ClassifierSample, featureVector), sizeof(double), nullptr, true}}};
    return layout;
}
template <>
const RecordLayout& LayoutOf<Priv_ParticlePreprocessingOptions>() {
    static const RecordLayout layout{sizeof(Priv_ParticlePreprocessingOptions), {}, &PreprocessingDefaults};
    return layout;
}

IDispatch* COleRkTavoNearestNeighborEngineOptions::FindOrCreate(CRkModelHost* control, CRkObject* model,
                                                                CRkObject* extra) {
    return COleDisp::FindOrCreate(control, model, RuntimeClassOf<COleRkTavoNearestNeighborEngineOptions>(),
                                  RuntimeClassOf<CRkTavoNearestNeighborEngineOptions>(), extra);
}

CRkTavoClassifierReport::CRkTavoClassifierReport() : m_scores(NewRecordCollection<CRkTavoClassScores>()) {
    AttachSubObjects();
}
CRkTavoClassifierReport::~CRkTavoClassifierReport() {
    DetachSubObjects();
    m_scores->Release();
}
void CRkTavoClassifierReport::AttachSubObjects() {
    if (!GetData()) return;
    m_scores->DropItems();
    m_scores->AttachData(Data().scores);
}
void CRkTavoClassifierReport::DetachSubObjects() { m_scores->AttachData(nullptr); }

CRkTavoNearestNeighborTrainingReport::CRkTavoNearestNeighborTrainingReport()
    : m_scores(NewRecordCollection<CRkTavoKNNTrainClassScores>()) {
    AttachSubObjects();
}
CRkTavoNearestNeighborTrainingReport::~CRkTavoNearestNeighborTrainingReport() {
    DetachSubObjects();
    m_scores->Release();
}
void CRkTavoNearestNeighborTrainingReport::AttachSubObjects() {
    if (!GetData()) return;
    m_scores->DropItems();
    m_scores->AttachData(Data().classScores);
}
void CRkTavoNearestNeighborTrainingReport::DetachSubObjects() { m_scores->AttachData(nullptr); }

namespace {

using automation::Guid;
using automation::Method;
using automation::Property;
using automation::ReadOnly;

constexpr unsigned kStrEngineOptionsFixed = 373;
constexpr unsigned kStrAtLeastThree = 374;

// ---- Engine options ----

using OptionsFace = COleRkTavoNearestNeighborEngineOptions;

void CheckChangeable(OptionsFace& face) {
    if (face.Model().Owner()) RaiseError(kScodeInvalidArgument, kStrEngineOptionsFixed);
}
template <int32_t Priv_NearestNeighborOptions::*Member>
void SetEngineEnum(OptionsFace& face, long value) {
    CheckChangeable(face);
    record_fields::CheckFieldEnumeration(value, 0, 2);
    record_fields::Write<Member>(face, static_cast<int32_t>(value));
}
void SetK(OptionsFace& face, long value) {
    CheckChangeable(face);
    if (value < 3) RaiseError(kScodeWrongObject, kStrAtLeastThree);
    record_fields::Write<&Priv_NearestNeighborOptions::k>(face, static_cast<int32_t>(value));
}

}  // namespace

// ---- Class scores and the classification report ----

class COleRkTavoClassScore : public COleDisp {
    RK_DECLARE_CLASS(COleRkTavoClassScore)
  public:
    CRkTavoClassScore& Model() { return *static_cast<CRkTavoClassScore*>(GetObject(TRUE)); }
    static IDispatch* FindOrCreate(CRkModelHost* control, CRkObject* model, CRkObject* extra) {
        return COleDisp::FindOrCreate(control, model, RuntimeClassOf<COleRkTavoClassScore>(),
                                      RuntimeClassOf<CRkTavoClassScore>(), extra);
    }
};

class COleRkTavoClassScores : public COleRkTavoObjects {
    RK_DECLARE_CLASS(COleRkTavoClassScores)
  public:
    COleRkTavoClassScores() {
        SetObject(NewRecordCollection<CRkTavoClassScores>());
        SetWrapper(&COleRkTavoClassScore::FindOrCreate);
    }
    static IDispatch* FindOrCreate(CRkObjectArray* array) {
        return COleCollection::FindOrCreate(nullptr, array, RuntimeClassOf<COleRkTavoClassScores>(),
                                            RuntimeClassOf<CRkTavoClassScores>(), &COleRkTavoClassScore::FindOrCreate,
                                            nullptr);
    }
};

class COleRkTavoKNNTrainClassScore : public COleDisp {
    RK_DECLARE_CLASS(COleRkTavoKNNTrainClassScore)
  public:
    CRkTavoKNNTrainClassScore& Model() { return *static_cast<CRkTavoKNNTrainClassScore*>(GetObject(TRUE)); }
    static IDispatch* FindOrCreate(CRkModelHost* control, CRkObject* model, CRkObject* extra) {
        return COleDisp::FindOrCreate(control, model, RuntimeClassOf<COleRkTavoKNNTrainClassScore>(),
                                      RuntimeClassOf<CRkTavoKNNTrainClassScore>(), extra);
    }
};

class COleRkTavoKNNTrainClassScores : public COleRkTavoObjects {
    RK_DECLARE_CLASS(COleRkTavoKNNTrainClassScores)
  public:
    COleRkTavoKNNTrainClassScores() {
        SetObject(NewRecordCollection<CRkTavoKNNTrainClassScores>());
        SetWrapper(&COleRkTavoKNNTrainClassScore::FindOrCreate);
    }
    static IDispatch* FindOrCreate(CRkObjectArray* array) {
        return COleCollection::FindOrCreate(nullptr, array, RuntimeClassOf<COleRkTavoKNNTrainClassScores>(),
                                            RuntimeClassOf<CRkTavoKNNTrainClassScores>(),
                                            &COleRkTavoKNNTrainClassScore::FindOrCreate, nullptr);
    }
};

namespace {

// A name held in place in a record, read and written through the face's model.
template <class Face, auto Member>
BSTR GetName(Face& face) {
    return AllocBstr(TextOf(face.Model().Data().*Member));
}
template <class Face, auto Member>
void SetName(Face& face, const std::string& text) {
    auto& model = face.Model();
    StructDataAccess<typename std::remove_reference_t<decltype(model)>::Record> access(&model);
    SetTextOf(access.Get()->*Member, text.substr(0, text.find('\0')));
}

IDispatch* GetAllScores(COleRkTavoClassifierReport& face) {
    return COleRkTavoClassScores::FindOrCreate(face.Model().Scores());
}
IDispatch* GetTrainClassScores(COleRkTavoNearestNeighborTrainingReport& face) {
    return COleRkTavoKNNTrainClassScores::FindOrCreate(face.Model().Scores());
}

// ---- Arrays of the training and accuracy reports ----

int32_t CountOf(const TavoHandle* handle) {
    int32_t count = 0;
    if (handle) tavoPrivHandleGetCount(handle, &count);
    return count;
}
const void* ElementsOf(const TavoHandle* handle) {
    void* data = nullptr;
    if (handle) tavoPrivHandleGetData(handle, &data);
    return data;
}

// The N x N distances, N being the number of distances' own square root so that a score collection
// grown by a client cannot make the read run past the array.
VARIANT GetClassDistancesTable(COleRkTavoNearestNeighborTrainingReport& face) {
    const Priv_KNNTrainingReport& record = face.Model().Data();
    const int32_t values = CountOf(record.classDistances);
    VARIANT result;
    VariantInit(&result);
    if (values <= 0) {
        result.vt = VT_NULL;
        return result;
    }
    long n = 0;
    while ((n + 1) * (n + 1) <= values) ++n;
    CDataBuffer table;
    table.Create(VT_R4, n, n);
    std::copy_n(static_cast<const float*>(ElementsOf(record.classDistances)), n * n,
                static_cast<float*>(table.AccessData()));
    table.UnaccessData();
    return table.GetVariantCopy();
}

using AccuracyFace = COleRkTavoClassifierAccuracyReport;

template <TavoHandle* Priv_ClassifierAccuracyReport::*Member>
VARIANT GetDoubles(AccuracyFace& face) {
    const TavoHandle* handle = face.Model().Data().*Member;
    const int32_t count = CountOf(handle);
    CDataBuffer values;
    if (count > 0) {
        values.Create(VT_R8, count);
        std::copy_n(static_cast<const double*>(ElementsOf(handle)), count, static_cast<double*>(values.AccessData()));
        values.UnaccessData();
    }
    return count > 0 ? values.GetVariantCopy() : VARIANT{};
}

VARIANT GetClassificationDistribution(AccuracyFace& face) {
    const Priv_ClassifierAccuracyReport& record = face.Model().Data();
    const int32_t values = CountOf(record.distribution);
    CDataBuffer table;
    if (values > 0) {
        const long n = std::min<long>(CountOf(record.classAccuracy), 46340);
        const long fit = n * n <= values ? n : 0;
        table.Create(VT_I4, fit, fit);
        std::copy_n(static_cast<const int32_t*>(ElementsOf(record.distribution)), fit * fit,
                    static_cast<int32_t*>(table.AccessData()));
        table.UnaccessData();
        return table.GetVariantCopy();
    }
    return VARIANT{};
}

VARIANT GetClassNames(AccuracyFace& face) {
    const Priv_ClassifierAccuracyReport& record = face.Model().Data();
    const int32_t bytes = CountOf(record.classNames);
    CDataBuffer names;
    if (bytes > 0) {
        const long n = CountOf(record.classAccuracy);
        names.Create(VT_BSTR, n);
        const char* at = static_cast<const char*>(ElementsOf(record.classNames));
        const char* end = at + bytes;
        auto* out = static_cast<BSTR*>(names.AccessData());
        for (long i = 0; i < n; ++i) {
            const char* stop = std::find(at, end, '\0');
            out[i] = AllocBstr(std::string_view(at, static_cast<size_t>(stop - at)));
            at = stop < end ? stop + 1 : end;
        }
        names.UnaccessData();
        return names.GetVariantCopy();
    }
    return VARIANT{};
}

// ---- Descriptions ----

using ScoreFace = COleRkTavoClassScore;
using ReportFace = COleRkTavoClassifierReport;
using TrainScoreFace = COleRkTavoKNNTrainClassScore;
using TrainingFace = COleRkTavoNearestNeighborTrainingReport;

const automation::Enumeration kMethods("RkTavoNearestNeighborMethods",
                                       {{"rktavoNearestNeighbor", 0, "The class of the nearest sample."},
                                        {"rktavoKNearestNeighbor", 1,
                                         "The class most of the K nearest samples belong to."},
                                        {"rktavoMinimumMeanDistance", 2, "The class whose mean is nearest."}},
                                       "How the nearest-neighbour engine decides a class.");
const automation::Enumeration kMetrics("RkTavoNearestNeighborMetrics",
                                       {{"rktavoMetricMaximum", 0, "The largest difference of a feature."},
                                        {"rktavoMetricSum", 1, "The sum of the differences of the features."},
                                        {"rktavoMetricEuclidean", 2, "The Euclidean distance."}},
                                       "How the engine measures the distance between two feature vectors.");

const automation::AutomationClass kEngineOptionsClass = automation::Creatable<OptionsFace>(
    "RkTavoNearestNeighborEngineOptions",
    {.clsid = Guid(0xA92AA8EB, 0xFABF, 0x45DC, 0x847B015E2A7BFA2Aull),
     .iid = Guid(0x7111FFFA, 0x3886, 0x472D, 0x85567D2C37213FDAull),
     .help = "The method, metric and K of the nearest-neighbour engine."},
    {
        Property(1, "Method", &record_fields::GetEnum<OptionsFace, &Priv_NearestNeighborOptions::method, short>,
                 &SetEngineEnum<&Priv_NearestNeighborOptions::method>, "", "How a class is decided.")
            .Returns("RkTavoNearestNeighborMethods"),
        Property(2, "Metric", &record_fields::GetEnum<OptionsFace, &Priv_NearestNeighborOptions::metric, short>,
                 &SetEngineEnum<&Priv_NearestNeighborOptions::metric>, "", "How distances are measured.")
            .Returns("RkTavoNearestNeighborMetrics"),
        Property(3, "K", &record_fields::Get<OptionsFace, &Priv_NearestNeighborOptions::k>, &SetK, "",
                 "The number of nearest samples that vote, at least 3."),
    });

const automation::AutomationClass kClassScoreClass = automation::Creatable<ScoreFace>(
    "RkTavoClassScore",
    {.clsid = Guid(0x1658D4A6, 0x9559, 0x4830, 0xB3E3DC16498D9950ull),
     .iid = Guid(0xE0AAD475, 0x14A9, 0x4F09, 0x93588F109229680Bull),
     .help = "One class's distance from the input.",
     .coclass = automation::Coclass::NotCreatable,
     .factory = false},
    {
        Property(1, "ClassName", &GetName<ScoreFace, &Priv_ClassScore::className>,
                 &SetName<ScoreFace, &Priv_ClassScore::className>, "", "The class."),
        RecordField<ScoreFace, &Priv_ClassScore::distance>(2, "Distance", "Distance from the input to the class."),
    });

const automation::AutomationClass kClassScoresClass = automation::Creatable<COleRkTavoClassScores>(
    "RkTavoClassScores",
    {.clsid = Guid(0x12DBFFAA, 0xB653, 0x4858, 0xB51836B1146D7763ull),
     .iid = Guid(0x3E1EB0F0, 0x676A, 0x45E0, 0x9487649A6C3823A2ull),
     .help = "The distances of every class.",
     .coclass = automation::Coclass::NotCreatable,
     .factory = false},
    {
        Method(DISPID_VALUE, "Item", &COleCollection::Item, "Item", "Returns the specified object from the collection.")
            .Returns("RkTavoClassScore"),
    },
    &kTavoObjectsClass);

const automation::AutomationClass kClassifierReportClass = automation::Creatable<ReportFace>(
    "RkTavoClassifierReport",
    {.clsid = Guid(0xF6506AB7, 0xA809, 0x493D, 0x95B720071DB99476ull),
     .iid = Guid(0xC50B9F33, 0x76B5, 0x4257, 0xB3E8DEB80D155F7Full),
     .help = "The class of an input and the scores of the decision."},
    {
        Property(1, "BestClassName", &GetName<ReportFace, &Priv_ClassifierReport::bestClassName>,
                 &SetName<ReportFace, &Priv_ClassifierReport::bestClassName>, "", "The class of the input."),
        RecordField<ReportFace, &Priv_ClassifierReport::classificationScore>(
            2, "ClassificationScore", "How much better the best class represents the input than the others (0-1000)."),
        RecordField<ReportFace, &Priv_ClassifierReport::identificationScore>(
            3, "IdentificationScore", "How well the input fits the best class (0-1000)."),
        ReadOnly(4, "AllScores", &GetAllScores, "", "The distance of every class.").Returns("RkTavoClassScores"),
    });

const automation::AutomationClass kTrainClassScoreClass = automation::Creatable<TrainScoreFace>(
    "RkTavoNearestNeighborTrainClassScore",
    {.clsid = Guid(0x8F2EA5F2, 0x74F9, 0x450C, 0xB91EA4AA44A02B9Cull),
     .iid = Guid(0x5EFE76AC, 0xBDF4, 0x442A, 0x8447F2D309A9192Aull),
     .help = "The spread and size of one trained class.",
     .coclass = automation::Coclass::NotCreatable,
     .factory = false},
    {
        Property(1, "ClassName", &GetName<TrainScoreFace, &Priv_KNNTrainClassScore::className>,
                 &SetName<TrainScoreFace, &Priv_KNNTrainClassScore::className>, "", "The class."),
        RecordField<TrainScoreFace, &Priv_KNNTrainClassScore::standardDeviation>(
            2, "StandardDeviation", "Spread of the members around their mean."),
        RecordField<TrainScoreFace, &Priv_KNNTrainClassScore::count>(3, "Count", "The number of samples."),
    });

const automation::AutomationClass kTrainClassScoresClass = automation::Creatable<COleRkTavoKNNTrainClassScores>(
    "RkTavoNearestNeighborTrainClassScores",
    {.clsid = Guid(0x721BB34B, 0x07AF, 0x4B05, 0x9F9790CA1299A4B4ull),
     .iid = Guid(0x79482355, 0xA296, 0x41D6, 0x9C4BB407B5DE9655ull),
     .help = "The trained classes.",
     .coclass = automation::Coclass::NotCreatable,
     .factory = false},
    {
        Method(DISPID_VALUE, "Item", &COleCollection::Item, "Item", "Returns the specified object from the collection.")
            .Returns("RkTavoNearestNeighborTrainClassScore"),
    },
    &kTavoObjectsClass);

const automation::AutomationClass kTrainingReportClass = automation::Creatable<TrainingFace>(
    "RkTavoNearestNeighborTrainingReport",
    {.clsid = Guid(0xC10CCDD0, 0x3A41, 0x40C1, 0xBE43CA81200ABDF4ull),
     .iid = Guid(0xA55B44A5, 0x7A01, 0x4C9C, 0xB4CAC85C377CD8CCull),
     .help = "What training found of the classes."},
    {
        ReadOnly(1, "ClassDistancesTable", &GetClassDistancesTable, "", "Mean distances between the classes, N x N."),
        ReadOnly(2, "ClassScores", &GetTrainClassScores, "", "Each class's spread and size.")
            .Returns("RkTavoNearestNeighborTrainClassScores"),
    });

const automation::AutomationClass kAccuracyReportClass = automation::Creatable<AccuracyFace>(
    "RkTavoClassifierAccuracyReport",
    {.clsid = Guid(0xDD0F4BDF, 0x1A50, 0x4643, 0x85AB9681B43767A5ull),
     .iid = Guid(0x3A733A3B, 0x367C, 0x41E2, 0xB2C3B5CDDF4B8820ull),
     .help = "How well a classifier classifies its own samples."},
    {
        RecordField<AccuracyFace, &Priv_ClassifierAccuracyReport::accuracy>(1, "Accuracy",
                                                                            "The share of samples classified rightly."),
        ReadOnly(2, "ClassNames", &GetClassNames, "", "The classes."),
        ReadOnly(3, "ClassAccuracy", &GetDoubles<&Priv_ClassifierAccuracyReport::classAccuracy>, "",
                 "Per class, the share of its samples classified rightly."),
        ReadOnly(4, "ClassPredictiveValue", &GetDoubles<&Priv_ClassifierAccuracyReport::classPredictiveValue>, "",
                 "Per class, the share of the samples put into it that belong to it."),
        ReadOnly(5, "ClassificationDistribution", &GetClassificationDistribution, "",
                 "How the samples of each class were classified, N x N."),
    });

const automation::MemberContribution kReportMethods(
    kVisionControlName, {
                            Method(325, "CreateRkTavoClassifierReport", &CreateObjectMethod<ReportFace>, "",
                                   "Creates an RkTavoClassifierReport object.")
                                .Returns("RkTavoClassifierReport"),
                            Method(327, "CreateRkTavoNearestNeighborEngineOptions", &CreateObjectMethod<OptionsFace>,
                                   "", "Creates an RkTavoNearestNeighborEngineOptions object.")
                                .Returns("RkTavoNearestNeighborEngineOptions"),
                            Method(328, "CreateRkTavoNearestNeighborTrainingReport", &CreateObjectMethod<TrainingFace>,
                                   "", "Creates an RkTavoNearestNeighborTrainingReport object.")
                                .Returns("RkTavoNearestNeighborTrainingReport"),
                        });

}  // namespace

RK_IMPLEMENT_MODEL(COleRkTavoClassScore, COleDisp, "COleRkTavoClassScore")
RK_IMPLEMENT_MODEL(COleRkTavoClassScores, COleRkTavoObjects, "COleRkTavoClassScores")
RK_IMPLEMENT_MODEL(COleRkTavoKNNTrainClassScore, COleDisp, "COleRkTavoKNNTrainClassScore")
RK_IMPLEMENT_MODEL(COleRkTavoKNNTrainClassScores, COleRkTavoObjects, "COleRkTavoKNNTrainClassScores")
