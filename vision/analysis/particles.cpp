// The particle methods: reports, measurements, coefficients, discrimination and selection.
#include <cstring>

#include "vision/analysis/particle_reports.h"
#include "vision/core/control/create_method.h"

using automation::Method;

namespace {

const TavoImage* OpenImage(RkTavoBufferPtr& image) { return image.OpenForReading(); }

template <class Face>
typename std::remove_reference_t<decltype(std::declval<Face&>().Report())>& ReportOf(IDispatch* argument,
                                                                                     const char* progId) {
    return FaceArgument<Face>(argument, progId).Report();
}

long Particle(CTavoVisionCtrl& vision, IDispatch* sourceImage, IDispatch* particlesReport, Optional connectivity8) {
    RkTavoBufferPtr source(sourceImage);
    const TavoImage* image = OpenImage(source);
    auto& report = ReportOf<COleRkTavoFullParticleReport>(particlesReport, "RkTavoFullParticleReport");
    return vision.HandleError(WithArray(
        &report, [&](TavoHandle* array) { return tavoPrivParticle(image, connectivity8.GetLong(1), array); }));
}

long ParticleReport(CTavoVisionCtrl& vision, IDispatch* sourceImage, IDispatch* particleReport, Optional calibrated,
                    Optional connectivity8) {
    RkTavoBufferPtr source(sourceImage);
    const TavoImage* image = OpenImage(source);
    auto& report = ReportOf<COleRkTavoParticleReport>(particleReport, "RkTavoParticleReport");
    return vision.HandleError(WithArray(&report, [&](TavoHandle* array) {
        const long calibration = calibrated.GetLong(0), connectivity = connectivity8.GetLong(1);
        return tavoPrivParticleReport(image, connectivity, calibration, array);
    }));
}

long BasicParticle(CTavoVisionCtrl& vision, IDispatch* sourceImage, IDispatch* basicReport, Optional connectivity8) {
    RkTavoBufferPtr source(sourceImage);
    const TavoImage* image = OpenImage(source);
    auto& report = ReportOf<COleRkTavoBasicParticleReport>(basicReport, "RkTavoBasicParticleReport");
    return vision.HandleError(WithArray(&report, [&](TavoHandle* array) {
        return tavoPrivBasicParticle(image, connectivity8.GetBool(TRUE) ? 1 : 0, array);
    }));
}

// A library array of numbers as a one-dimensional VARIANT array (missing for none).
VARIANT NumbersOf(const TavoHandle& values, VARTYPE type) { return ArrayVariant(&values, type, CountOf(&values)); }

long ParticleMeasurementOperation(CTavoVisionCtrl& vision, IDispatch* sourceImage, long type, VARIANT* measurements,
                                  Optional calibrated, Optional connectivity8) {
    RkTavoBufferPtr source(sourceImage);
    const TavoImage* image = OpenImage(source);
    const long calibration = calibrated.GetLong(0), connectivity = connectivity8.GetLong(1);
    if (type < 0 || type > 88) RaiseNotInEnumeration();
    LocalLibraryArray results;
    const long status = CallStatus(tavoPrivParticleMeasurement(image, type, connectivity, calibration, results.Get()));
    if (!status) {
        VariantClear(measurements);
        *measurements = NumbersOf(*results.Get(), VT_R8);
    }
    return vision.HandleError(status);
}

template <VARTYPE Cleared>
long ParticleMeasurement(CTavoVisionCtrl& vision, IDispatch* sourceImage, long type, VARIANT* measurements,
                         Optional calibrated, Optional connectivity8) {
    if (!measurements) RaiseIllegal();
    ResetVariantType(measurements, Cleared);
    return ParticleMeasurementOperation(vision, sourceImage, type, measurements, calibrated, connectivity8);
}

template <VARTYPE Cleared>
long CalculateCoefficients(CTavoVisionCtrl& vision, IDispatch* sourceImage, long parameter, IDispatch* fullReport,
                           VARIANT* coefficients) {
    if (!coefficients) RaiseIllegal();
    ResetVariantType(coefficients, Cleared);
    RkTavoBufferPtr source(sourceImage);
    const TavoImage* image = OpenImage(source);
    if (parameter < 0 || parameter > 49) RaiseNotInEnumeration();
    auto& report = ReportOf<COleRkTavoFullParticleReport>(fullReport, "RkTavoFullParticleReport");
    if (!report.GetData()) RaiseCantAccessItem();
    LocalLibraryArray results;
    const long status = CallStatus(tavoPrivCalculateCoefficients(image, parameter, report.GetData(), results.Get()));
    if (!status) {
        VariantClear(coefficients);
        *coefficients = NumbersOf(*results.Get(), VT_R4);
    }
    return vision.HandleError(status);
}

long ParticleDiscrimination(CTavoVisionCtrl& vision, IDispatch* sourceImage, IDispatch* discriminationData,
                            IDispatch* particlesReport) {
    RkTavoBufferPtr source(sourceImage);
    const TavoImage* image = OpenImage(source);
    auto& data = FaceArgument<COleRkTavoDiscriminationData>(discriminationData, "RkTavoDiscriminationData");
    auto& report = ReportOf<COleRkTavoFullParticleReport>(particlesReport, "RkTavoFullParticleReport");
    return vision.HandleError(WithArray(&report, [&](TavoHandle* array) {
        return tavoPrivParticleDiscrimination(image, nullptr, array, 0, data.GetEntries());
    }));
}

constexpr long kOwnBorderNeedsImage = -30238;
constexpr long kOwnInvalidVariantType = -30003;

long SelectParticles(CTavoVisionCtrl& vision, IDispatch* selectionData, IDispatch* particleReport, Optional sourceImage,
                     Optional rejectBorderParticles) {
    RkTavoBufferPtr source;
    const TavoImage* image = nullptr;
    if (IDispatch* given = GetVariantDispatch(sourceImage.Get())) {
        source.Attach(given);
        image = source.OpenForReading();
    }
    const BOOL reject = rejectBorderParticles.GetBool(FALSE);
    if (reject && !image) return vision.HandleError(kOwnBorderNeedsImage);
    // Without an image the library has the records only, and an empty image.
    struct Temporary {
        TavoImage* image = nullptr;
        ~Temporary() { tavoDispose(image); }
    } temporary;
    if (!image) {
        temporary.image = tavoCreateImage(kTavoImageU8, 3);
        image = temporary.image;
    }
    auto& criteria = ReportOf<COleRkTavoParticleSelectionData>(selectionData, "RkTavoParticleSelectionData");
    if (!criteria.GetData()) RaiseCantAccessItem();
    if (!particleReport)
        ThrowDispatchException(kScodeInvalidArgument,
                               "You tried to use a RkTavoBasicParticleReport or RkTavoFullParticleReport object "
                               "without creating it. In Visual Basic use New RkTavoBasicParticleReport or New "
                               "RkTavoFullParticleReport to create an object. In other environments use "
                               "RkTavoVision.CreateRkTavoBasicParticleReport or RkTavoVision.RkTavoFullParticleReport.",
                               -1);
    COleDisp* face =
        ObjectFromDispatchArg(particleReport, RuntimeClassOf<COleDisp>(), "RkTavoFullParticleReport", TRUE);
    CRkTavoRecordArray* report = nullptr;
    bool full = false;
    if (face->IsKindOf(RuntimeClassOf<COleRkTavoFullParticleReport>())) {
        report = &static_cast<COleRkTavoFullParticleReport*>(face)->Report();
        full = true;
    } else if (face->IsKindOf(RuntimeClassOf<COleRkTavoBasicParticleReport>())) {
        report = &static_cast<COleRkTavoBasicParticleReport*>(face)->Report();
    } else {
        RaiseError(kScodeWrongObject, kStrNotPartOfControl, -1);
    }
    long status;
    {
        ArrayDataAccess access(report);
        status = CallStatus(tavoPrivParticleDiscrimination(
            image, full ? nullptr : access.Get(), full ? access.Get() : nullptr, reject ? -1 : 0, criteria.GetData()));
    }
    return vision.HandleError(status);
}

long ParticleCoefficients(CTavoVisionCtrl& vision, IDispatch* sourceImage, const VARIANT* parametersArray,
                          IDispatch* particlesReport, VARIANT* coefficients) {
    RkTavoBufferPtr source(sourceImage);
    const TavoImage* image = OpenImage(source);
    if (!coefficients) RaiseIllegal();
    ResetVariantType(coefficients, VT_EMPTY);
    auto& report = ReportOf<COleRkTavoFullParticleReport>(particlesReport, "RkTavoFullParticleReport");
    SAFEARRAY* array = nullptr;
    VARTYPE elementType = VT_EMPTY;
    GetVariantArray(parametersArray, &array, &elementType);
    if (!array || SafeArrayGetDim(array) != 1) return vision.OwnError(kOwnInvalidVariantType);
    const long codesCount = static_cast<long>(array->rgsabound[0].cElements);
    const long particles = report.GetCount();
    CDataBuffer result;
    if (particles > 0)
        result.Create(VT_R4, codesCount, particles);
    else
        result.Create(VT_R4, codesCount);
    CDataBuffer codes;
    codes.SetFromVariant(VT_I4, parametersArray);
    if (!report.GetData()) RaiseCantAccessItem();
    void* first = nullptr;
    tavoPrivHandleAccessData(report.GetData(), &first);
    const auto* records = static_cast<const Priv_ComplexParticleReport*>(first);
    const auto* codeValues = static_cast<const int32_t*>(codes.AccessData());
    auto* out = static_cast<float*>(result.AccessData());
    long status = 0;
    for (long i = 0; i < particles; ++i) {
        float* values = tavoPrivParticleCoefficients(image, &records[i], codeValues, codesCount);
        if (!values) {
            status = GetLastVisionError();
            break;
        }
        std::memcpy(out + static_cast<size_t>(i) * codesCount, values, codesCount * sizeof(float));
        tavoPrivFreeObject(values);
    }
    codes.UnaccessData();
    result.UnaccessData();
    if (!status) {
        VariantClear(coefficients);
        *coefficients = result.Detach();
    }
    return vision.HandleError(status);
}

const automation::Enumeration kParticleParameters("RkTavoParticleParameters",
                                                  {
                                                      {"rktavoParticleArea", 0},
                                                      {"rktavoParticleAreaCalibrated", 1},
                                                      {"rktavoParticleHoleNumber", 2},
                                                      {"rktavoParticleHoleArea", 3},
                                                      {"rktavoParticleAreaTotal", 4},
                                                      {"rktavoParticleAreaScanned", 5},
                                                      {"rktavoParticleRatioAreaTotal", 6},
                                                      {"rktavoParticleRatioAreaScanned", 7},
                                                      {"rktavoParticleCenterMassX", 8},
                                                      {"rktavoParticleCenterMassY", 9},
                                                      {"rktavoParticleRectLeft", 10},
                                                      {"rktavoParticleRectTop", 11},
                                                      {"rktavoParticleRectRight", 12},
                                                      {"rktavoParticleRectBottom", 13},
                                                      {"rktavoParticleRectWidth", 14},
                                                      {"rktavoParticleRectHeight", 15},
                                                      {"rktavoParticleMaxSegment", 16},
                                                      {"rktavoParticleMaxSegmentX", 17},
                                                      {"rktavoParticleMaxSegmentY", 18},
                                                      {"rktavoParticlePerimeter", 19},
                                                      {"rktavoParticleHolePerimeter", 20},
                                                      {"rktavoParticleSigmaX", 21},
                                                      {"rktavoParticleSigmaY", 22},
                                                      {"rktavoParticleSigmaXX", 23},
                                                      {"rktavoParticleSigmaYY", 24},
                                                      {"rktavoParticleSigmaXY", 25},
                                                      {"rktavoParticleProjectionX", 26},
                                                      {"rktavoParticleProjectionY", 27},
                                                      {"rktavoParticleIXX", 28},
                                                      {"rktavoParticleIYY", 29},
                                                      {"rktavoParticleIXY", 30},
                                                      {"rktavoParticleMeanChordX", 31},
                                                      {"rktavoParticleMeanChordY", 32},
                                                      {"rktavoParticleMaxIntercept", 33},
                                                      {"rktavoParticleMeanIntercept", 34},
                                                      {"rktavoParticleOrientation", 35},
                                                      {"rktavoParticleEquEllipseMinor", 36},
                                                      {"rktavoParticleEllipseMajor", 37},
                                                      {"rktavoParticleEllipseMinor", 38},
                                                      {"rktavoParticleRatioEquEllipse", 39},
                                                      {"rktavoParticleRectBigSide", 40},
                                                      {"rktavoParticleRectSmallSide", 41},
                                                      {"rktavoParticleRatioRect", 42},
                                                      {"rktavoParticleElongation", 43},
                                                      {"rktavoParticleCompactness", 44},
                                                      {"rktavoParticleHeywood", 45},
                                                      {"rktavoParticleTypeFactor", 46},
                                                      {"rktavoParticleHydraulicRadius", 47},
                                                      {"rktavoParticleWaddelDisk", 48},
                                                      {"rktavoParticleDiagonal", 49},
                                                  },
                                                  "Particle parameters of the particle reports and criteria.");

const automation::Enumeration kMeasurementTypes("RkTavoMeasurementTypes",
                                                {
                                                    {"rktavoMeasurementCenterMassX", 0},
                                                    {"rktavoMeasurementCenterMassY", 1},
                                                    {"rktavoMeasurementFirstPixelX", 2},
                                                    {"rktavoMeasurementFirstPixelY", 3},
                                                    {"rktavoMeasurementBoundingRectLeft", 4},
                                                    {"rktavoMeasurementBoundingRectTop", 5},
                                                    {"rktavoMeasurementBoundingRectRight", 6},
                                                    {"rktavoMeasurementBoundingRectBottom", 7},
                                                    {"rktavoMeasurementMaxFeretDiameterStartX", 8},
                                                    {"rktavoMeasurementMaxFeretDiameterStartY", 9},
                                                    {"rktavoMeasurementMaxFeretDiameterEndX", 10},
                                                    {"rktavoMeasurementMaxFeretDiameterEndY", 11},
                                                    {"rktavoMeasurementMaxHorizSegmentLengthLeft", 12},
                                                    {"rktavoMeasurementMaxHorizSegmentLengthRight", 13},
                                                    {"rktavoMeasurementMaxHorizSegmentLengthRow", 14},
                                                    {"rktavoMeasurementBoundingRectWidth", 16},
                                                    {"rktavoMeasurementBoundingRectHeight", 17},
                                                    {"rktavoMeasurementBoundingRectDiagonal", 18},
                                                    {"rktavoMeasurementPerimeter", 19},
                                                    {"rktavoMeasurementConvexHullPerimeter", 20},
                                                    {"rktavoMeasurementHolesPerimeter", 21},
                                                    {"rktavoMeasurementMaxFeretDiameter", 22},
                                                    {"rktavoMeasurementEquivalentEllipseMajorAxis", 23},
                                                    {"rktavoMeasurementEquivalentEllipseMinorAxis", 24},
                                                    {"rktavoMeasurementEquivalentEllipseMinorAxisFeret", 25},
                                                    {"rktavoMeasurementEquivalentRectLongSide", 26},
                                                    {"rktavoMeasurementEquivalentRectShortSide", 27},
                                                    {"rktavoMeasurementEquivalentRectDiagonal", 28},
                                                    {"rktavoMeasurementEquivalentRectShortSideFeret", 29},
                                                    {"rktavoMeasurementAverageHorizSegmentLength", 30},
                                                    {"rktavoMeasurementAverageVertSegmentLength", 31},
                                                    {"rktavoMeasurementHydraulicRadius", 32},
                                                    {"rktavoMeasurementWaddelDiskDiameter", 33},
                                                    {"rktavoMeasurementArea", 35},
                                                    {"rktavoMeasurementHolesArea", 36},
                                                    {"rktavoMeasurementParticleAndHolesArea", 37},
                                                    {"rktavoMeasurementConvexHullArea", 38},
                                                    {"rktavoMeasurementImageArea", 39},
                                                    {"rktavoMeasurementNumberOfHoles", 41},
                                                    {"rktavoMeasurementNumberOfHorizSegments", 42},
                                                    {"rktavoMeasurementNumberOfVertSegments", 43},
                                                    {"rktavoMeasurementOrientation", 45},
                                                    {"rktavoMeasurementMaxFeretDiameterOrientation", 46},
                                                    {"rktavoMeasurementAreaByImageArea", 48},
                                                    {"rktavoMeasurementAreaByParticleAndHolesArea", 49},
                                                    {"rktavoMeasurementRatioOfEquivalentEllipseAxes", 50},
                                                    {"rktavoMeasurementRatioOfEquivalentRectSides", 51},
                                                    {"rktavoMeasurementElongationFactor", 53},
                                                    {"rktavoMeasurementCompactnessFactor", 54},
                                                    {"rktavoMeasurementHeywoodCircularityFactor", 55},
                                                    {"rktavoMeasurementTypesFactor", 56},
                                                    {"rktavoMeasurementSumX", 58},
                                                    {"rktavoMeasurementSumY", 59},
                                                    {"rktavoMeasurementSumXX", 60},
                                                    {"rktavoMeasurementSumXY", 61},
                                                    {"rktavoMeasurementSumYY", 62},
                                                    {"rktavoMeasurementSumXXX", 63},
                                                    {"rktavoMeasurementSumXXY", 64},
                                                    {"rktavoMeasurementSumXYY", 65},
                                                    {"rktavoMeasurementSumYYY", 66},
                                                    {"rktavoMeasurementMomentOfInertiaXX", 68},
                                                    {"rktavoMeasurementMomentOfInertiaXY", 69},
                                                    {"rktavoMeasurementMomentOfInertiaYY", 70},
                                                    {"rktavoMeasurementMomentOfInertiaXXX", 71},
                                                    {"rktavoMeasurementMomentOfInertiaXXY", 72},
                                                    {"rktavoMeasurementMomentOfInertiaXYY", 73},
                                                    {"rktavoMeasurementMomentOfInertiaYYY", 74},
                                                    {"rktavoMeasurementNormMomentOfInertiaXX", 75},
                                                    {"rktavoMeasurementNormMomentOfInertiaXY", 76},
                                                    {"rktavoMeasurementNormMomentOfInertiaYY", 77},
                                                    {"rktavoMeasurementNormMomentOfInertiaXXX", 78},
                                                    {"rktavoMeasurementNormMomentOfInertiaXXY", 79},
                                                    {"rktavoMeasurementNormMomentOfInertiaXYY", 80},
                                                    {"rktavoMeasurementNormMomentOfInertiaYYY", 81},
                                                    {"rktavoMeasurementHuMoment1", 82},
                                                    {"rktavoMeasurementHuMoment2", 83},
                                                    {"rktavoMeasurementHuMoment3", 84},
                                                    {"rktavoMeasurementHuMoment4", 85},
                                                    {"rktavoMeasurementHuMoment5", 86},
                                                    {"rktavoMeasurementHuMoment6", 87},
                                                    {"rktavoMeasurementHuMoment7", 88},
                                                },
                                                "Measurements of particles.");

const automation::MemberContribution kParticleMethods(
    kVisionControlName,
    {
        Method(72, "Particle", &Particle,
               "SourceImage As RkTavoImage, ParticlesReport As RkTavoFullParticleReport, [Connectivity8]",
               "Detects and measures particles. "),
        Method(300, "ParticleReport", &ParticleReport,
               "SourceImage As RkTavoImage, ParticleReport As RkTavoParticleReport, [Calibrated], [Connectivity8]",
               "Detects and returns commonly-used properties of particles in a binary image."),
        Method(305, "ParticleMeasurement", &ParticleMeasurement<VT_EMPTY>,
               "SourceImage As RkTavoImage, MeasurementType As RkTavoMeasurementTypes, MeasurementsArray, "
               "[Calibrated], [Connectivity8]",
               "Takes a measurement on all particles in a binary image."),
        Method(322, "_ParticleMeasurement_NET", &ParticleMeasurement<VT_NULL>,
               "SourceImage As RkTavoImage, MeasurementType As RkTavoMeasurementTypes, MeasurementsArray, "
               "[Calibrated], [Connectivity8]"),
        Method(73, "ParticleDiscrimination", &ParticleDiscrimination,
               "SourceImage As RkTavoImage, DiscriminationData As RkTavoDiscriminationData, ParticlesReport As "
               "RkTavoFullParticleReport",
               "<strong>Obsolete</strong>&#8212;Use    instead. Filters an array of particle reports based on criteria "
               "ranges. Call the Particle method before calling this method."),
        Method(260, "SelectParticles", &SelectParticles,
               "ParticleSelectionData As RkTavoParticleSelectionData, ParticleReport, [SourceImage], "
               "[RejectBorderParticles]",
               "Returns a selection of particle measurements in reports from BasicParticle or Particle based on a "
               "minimum and maximum criteria."),
        Method(75, "ParticleCoefficients", &ParticleCoefficients,
               "SourceImage As RkTavoImage, ParametersArray, ParticlesReport As RkTavoFullParticleReport, "
               "CoefficientsArray",
               "Obsolete - Use RkTavoVision.ParticleMeasurement instead.Calculates the coefficients of all detected "
               "particles."),
        Method(194, "CalculateCoefficients", &CalculateCoefficients<VT_EMPTY>,
               "SourceImage As RkTavoImage, Parameter As RkTavoParticleParameters, FullParticleReport As "
               "RkTavoFullParticleReport, CoefficientsArray",
               "<strong>Obsolete</strong>&#8212;Use    instead. Calculates a specified coefficient for each detected "
               "particle."),
        Method(347, "_CalculateCoefficients_NET", &CalculateCoefficients<VT_NULL>,
               "SourceImage As RkTavoImage, Parameter As RkTavoParticleParameters, FullParticleReport As "
               "RkTavoFullParticleReport, CoefficientsArray"),
        Method(71, "BasicParticle", &BasicParticle,
               "SourceImage As RkTavoImage, BasicReport As RkTavoBasicParticleReport, [Connectivity8]",
               "<strong>Obsolete</strong>&#8212;Use    instead. Detects and returns the area and position of particles "
               "in a binary image."),
    });

}  // namespace
