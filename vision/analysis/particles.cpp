// The particle methods: reports, measurements, coefficients, discrimination and selection.
#include <cstring>

#include "vision/analysis/particle_reports.h"
#include "vision/core/control/create_method.h"

using automation::Method;

namespace {

// Implements the particle methods of the vision control and the tables that publish them to
// automation callers. A call typically opens the source image for reading, resolves the report
// argument to its record collection, lends the collection's library array to a library function
// and passes the resulting status to HandleError. Methods that return numbers first reset the
// caller's VARIANT and fill it only after success. The order between calls matters: Particle or
// BasicParticle fills the reports that the coefficient, discrimination and selection methods then
// read.
const TavoImage* OpenImage(RkTavoBufferPtr& image) { return image.OpenForReading(); }

// Resolves an automation argument to the collection behind its face. The return type is taken from
// Face's own Report(), with any reference removed and one added back, so the result is an lvalue
// reference whichever collection the face wraps. It refers into the face and must not outlive the
// caller's argument; progId names the class expected for that argument.
template <class Face>
typename std::remove_reference_t<decltype(std::declval<Face&>().Report())>& ReportOf(IDispatch* argument,
                                                                                     const char* progId) {
    return FaceArgument<Face>(argument, progId).Report();
}

// Fills a full report with the particles the library finds. The image is opened and the report
// resolved before WithArray lends out the array, so a bad argument stops the call before the
// report's array is touched. Leaving out Connectivity8 gives 1.
long Particle(CTavoVisionCtrl& vision, IDispatch* sourceImage, IDispatch* particlesReport, Optional connectivity8) {
    RkTavoBufferPtr source(sourceImage);
    const TavoImage* image = OpenImage(source);
    auto& report = ReportOf<COleRkTavoFullParticleReport>(particlesReport, "RkTavoFullParticleReport");
    return vision.HandleError(WithArray(
        &report, [&](TavoHandle* array) { return tavoPrivParticle(image, connectivity8.GetLong(1), array); }));
}

// Fills the newer report type in the same way as Particle, with a choice of calibrated results. If
// the options are left out, calibration is 0 and connectivity is 1.
long ParticleReport(CTavoVisionCtrl& vision, IDispatch* sourceImage, IDispatch* particleReport, Optional calibrated,
                    Optional connectivity8) {
    RkTavoBufferPtr source(sourceImage);
    const TavoImage* image = OpenImage(source);
    auto& report = ReportOf<COleRkTavoParticleReport>(particleReport, "RkTavoParticleReport");
    return vision.HandleError(WithArray(&report, [&](TavoHandle* array) {
        const long calibration = calibrated.GetLong(0), connectivity = connectivity8.GetLong(1);
        // The library takes connectivity before calibration, the reverse of the automation
        // signature. Both are plain long values, so swapping them would compile and quietly change
        // the result.
        return tavoPrivParticleReport(image, connectivity, calibration, array);
    }));
}

// Fills the short report, which SelectParticles accepts as well as the full one.
long BasicParticle(CTavoVisionCtrl& vision, IDispatch* sourceImage, IDispatch* basicReport, Optional connectivity8) {
    RkTavoBufferPtr source(sourceImage);
    const TavoImage* image = OpenImage(source);
    auto& report = ReportOf<COleRkTavoBasicParticleReport>(basicReport, "RkTavoBasicParticleReport");
    return vision.HandleError(WithArray(&report, [&](TavoHandle* array) {
        // The option is read as a boolean and turned into exactly 1 or 0, because an automation
        // True is -1. Particle differs here: it passes the number it was given.
        return tavoPrivBasicParticle(image, connectivity8.GetBool(TRUE) ? 1 : 0, array);
    }));
}

// A library array of numbers as a one-dimensional VARIANT array (missing for none).
VARIANT NumbersOf(const TavoHandle& values, VARTYPE type) { return ArrayVariant(&values, type, CountOf(&values)); }

// Does the work for both published forms of ParticleMeasurement. It expects measurements to be
// non-null and already reset, which the template below ensures before calling. On a failed status
// the VARIANT is left as that reset made it.
long ParticleMeasurementOperation(CTavoVisionCtrl& vision, IDispatch* sourceImage, long type, VARIANT* measurements,
                                  Optional calibrated, Optional connectivity8) {
    RkTavoBufferPtr source(sourceImage);
    const TavoImage* image = OpenImage(source);
    const long calibration = calibrated.GetLong(0), connectivity = connectivity8.GetLong(1);
    // Only the outer range is checked, and the measurement table has gaps inside it. A type of 89
    // is refused here, while 15, which the table does not list, goes on to the library.
    if (type < 0 || type > 88) RaiseNotInEnumeration();
    // The library writes into this local array and not into the caller's VARIANT, so a failed call
    // leaves no partial output behind.
    LocalLibraryArray results;
    const long status = CallStatus(tavoPrivParticleMeasurement(image, type, connectivity, calibration, results.Get()));
    if (!status) {
        // Cleared before the plain assignment, which would otherwise overwrite whatever the
        // VARIANT held without releasing it. Measurements go out as doubles, unlike the floats of
        // CalculateCoefficients.
        VariantClear(measurements);
        *measurements = NumbersOf(*results.Get(), VT_R8);
    }
    return vision.HandleError(status);
}

// Cleared is the type the output has until it is filled: VT_EMPTY for ParticleMeasurement and
// VT_NULL for _ParticleMeasurement_NET. Making it a template parameter gives each table entry its
// own function address with one shared body.
template <VARTYPE Cleared>
long ParticleMeasurement(CTavoVisionCtrl& vision, IDispatch* sourceImage, long type, VARIANT* measurements,
                         Optional calibrated, Optional connectivity8) {
    // Has to come first, since the reset on the next line works through the pointer.
    if (!measurements) RaiseIllegal();
    // Done before the image is opened or the type is checked, so that a call that fails there does
    // not leave an array from an earlier call looking like a new result.
    ResetVariantType(measurements, Cleared);
    return ParticleMeasurementOperation(vision, sourceImage, type, measurements, calibrated, connectivity8);
}

// Calculates one parameter for the particles of a full report that was filled earlier, and returns
// the values as an array of floats. Cleared plays the same part as in ParticleMeasurement: the
// plain method leaves Empty on failure, the _NET one Null.
template <VARTYPE Cleared>
long CalculateCoefficients(CTavoVisionCtrl& vision, IDispatch* sourceImage, long parameter, IDispatch* fullReport,
                           VARIANT* coefficients) {
    if (!coefficients) RaiseIllegal();
    ResetVariantType(coefficients, Cleared);
    RkTavoBufferPtr source(sourceImage);
    const TavoImage* image = OpenImage(source);
    // Matches the particle parameter table exactly, which runs from 0 to 49 without gaps; adding a
    // parameter there means raising this limit too. The codes are not measurement types: 0 is the
    // area here, but the x-coordinate of the centre of mass in ParticleMeasurement.
    if (parameter < 0 || parameter > 49) RaiseNotInEnumeration();
    auto& report = ReportOf<COleRkTavoFullParticleReport>(fullReport, "RkTavoFullParticleReport");
    // The report is input here, not output, so one without a library array is refused before the
    // library is asked to read it.
    if (!report.GetData()) RaiseCantAccessItem();
    LocalLibraryArray results;
    const long status = CallStatus(tavoPrivCalculateCoefficients(image, parameter, report.GetData(), results.Get()));
    if (!status) {
        VariantClear(coefficients);
        *coefficients = NumbersOf(*results.Get(), VT_R4);
    }
    return vision.HandleError(status);
}

// Filters a full report in place: the same array is the library's input and its output. Records
// that are dropped are gone from the report, so a caller who wants to try other ranges has to call
// Particle again.
long ParticleDiscrimination(CTavoVisionCtrl& vision, IDispatch* sourceImage, IDispatch* discriminationData,
                            IDispatch* particlesReport) {
    RkTavoBufferPtr source(sourceImage);
    const TavoImage* image = OpenImage(source);
    auto& data = FaceArgument<COleRkTavoDiscriminationData>(discriminationData, "RkTavoDiscriminationData");
    auto& report = ReportOf<COleRkTavoFullParticleReport>(particlesReport, "RkTavoFullParticleReport");
    return vision.HandleError(WithArray(&report, [&](TavoHandle* array) {
        // The null stands in the place of a basic report, and the 0 in the place where
        // SelectParticles passes its border rejection, so neither is in play here. GetEntries is
        // called inside the lambda, so its complaint about missing data comes up while the
        // report's array is on loan.
        return tavoPrivParticleDiscrimination(image, nullptr, array, 0, data.GetEntries());
    }));
}

constexpr long kOwnBorderNeedsImage = -30238;
constexpr long kOwnInvalidVariantType = -30003;

// Filters a basic or a full report in place by the given criteria, optionally dropping particles
// at the image border. The image is optional because the records alone are enough for the ranges;
// only border rejection needs a real one. The report's runtime class decides which of two library
// arguments it fills.
long SelectParticles(CTavoVisionCtrl& vision, IDispatch* selectionData, IDispatch* particleReport, Optional sourceImage,
                     Optional rejectBorderParticles) {
    // Declared outside the if block so that an image opened there stays attached until the library
    // call is over.
    RkTavoBufferPtr source;
    const TavoImage* image = nullptr;
    // No dispatch pointer in the option means that no image was given, and image then stays null
    // for the two tests below.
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
    // Criteria without a library array are refused here, before the report is even looked at.
    if (!criteria.GetData()) RaiseCantAccessItem();
    // Tested by hand because two classes are allowed, so the message has to name both instead of
    // the single one that a typed argument would name.
    if (!particleReport)
        ThrowDispatchException(kScodeInvalidArgument,
                               "You tried to use a RkTavoBasicParticleReport or RkTavoFullParticleReport object "
                               "without creating it. In Visual Basic use New RkTavoBasicParticleReport or New "
                               "RkTavoFullParticleReport to create an object. In other environments use "
                               "RkTavoVision.CreateRkTavoBasicParticleReport or RkTavoVision.RkTavoFullParticleReport.",
                               -1);
    // Asks only for the common base class at this point, since either report type is valid; the
    // exact type is settled by the tests that follow.
    COleDisp* face =
        ObjectFromDispatchArg(particleReport, RuntimeClassOf<COleDisp>(), "RkTavoFullParticleReport", TRUE);
    CRkTavoRecordArray* report = nullptr;
    bool full = false;
    // The static casts are sound only after the matching IsKindOf test. The flag is kept because
    // the common base pointer no longer shows which record layout the array holds.
    if (face->IsKindOf(RuntimeClassOf<COleRkTavoFullParticleReport>())) {
        report = &static_cast<COleRkTavoFullParticleReport*>(face)->Report();
        full = true;
    } else if (face->IsKindOf(RuntimeClassOf<COleRkTavoBasicParticleReport>())) {
        report = &static_cast<COleRkTavoBasicParticleReport*>(face)->Report();
    } else {
        // Another control object, such as a RkTavoParticleReport, ends here. The error must leave
        // the function, as report is still null and is used right below.
        RaiseError(kScodeWrongObject, kStrNotPartOfControl, -1);
    }
    // Kept outside the inner block, which exists to end the access to the report's array before
    // HandleError deals with the status.
    long status;
    {
        ArrayDataAccess access(report);
        // The library takes the basic array and the full array as separate arguments, and exactly
        // one is non-null. For a full report the call gets null and the array, for a basic one the
        // array and null. Border rejection is passed as -1 or 0.
        status = CallStatus(tavoPrivParticleDiscrimination(
            image, full ? nullptr : access.Get(), full ? access.Get() : nullptr, reject ? -1 : 0, criteria.GetData()));
    }
    return vision.HandleError(status);
}

// Calculates several parameters for each particle of a full report. The result has two dimensions,
// parameter by particle, and is built in a local buffer that reaches the caller only if the
// calculation succeeded for each record.
long ParticleCoefficients(CTavoVisionCtrl& vision, IDispatch* sourceImage, const VARIANT* parametersArray,
                          IDispatch* particlesReport, VARIANT* coefficients) {
    RkTavoBufferPtr source(sourceImage);
    const TavoImage* image = OpenImage(source);
    if (!coefficients) RaiseIllegal();
    // From here on a failure leaves Empty and not an old array. An image that cannot be opened is
    // raised earlier, before the output has been touched.
    ResetVariantType(coefficients, VT_EMPTY);
    auto& report = ReportOf<COleRkTavoFullParticleReport>(particlesReport, "RkTavoFullParticleReport");
    SAFEARRAY* array = nullptr;
    VARTYPE elementType = VT_EMPTY;
    GetVariantArray(parametersArray, &array, &elementType);
    // The parameter codes must be a one-dimensional array; a single number or a table is answered
    // with the control's own error. The test also makes the read of the first bound below valid,
    // since that is then the only one.
    if (!array || SafeArrayGetDim(array) != 1) return vision.OwnError(kOwnInvalidVariantType);
    // Counts elements and ignores the lower bound, so an array declared from 1 to 3 and one from 0
    // to 2 both give 3.
    const long codesCount = static_cast<long>(array->rgsabound[0].cElements);
    const long particles = report.GetCount();
    CDataBuffer result;
    // The parameter comes first and the particle second. A SAFEARRAY stores its first dimension
    // contiguously, so the values of one particle lie side by side and can be copied as a block.
    // With no particles the second dimension is left out, and the result has one slot per code
    // that the loop never writes.
    if (particles > 0)
        result.Create(VT_R4, codesCount, particles);
    else
        result.Create(VT_R4, codesCount);
    CDataBuffer codes;
    // Taken as VT_I4 so that the elements can be read through the int32_t pointer below, which is
    // also what the library call receives.
    codes.SetFromVariant(VT_I4, parametersArray);
    // Checked before any data pointer is taken, so raising here leaves no buffer locked.
    if (!report.GetData()) RaiseCantAccessItem();
    void* first = nullptr;
    tavoPrivHandleAccessData(report.GetData(), &first);
    // The records are walked as a plain array, which relies on the full report holding
    // Priv_ComplexParticleReport. A report with another record type would step by the wrong size.
    const auto* records = static_cast<const Priv_ComplexParticleReport*>(first);
    const auto* codeValues = static_cast<const int32_t*>(codes.AccessData());
    auto* out = static_cast<float*>(result.AccessData());
    long status = 0;
    for (long i = 0; i < particles; ++i) {
        // The library handles one particle per call and returns a newly allocated block of
        // codesCount floats, in the order of the codes.
        float* values = tavoPrivParticleCoefficients(image, &records[i], codeValues, codesCount);
        if (!values) {
            // This call reports failure by a null pointer and not by a status, so the code has to
            // be fetched separately. The loop is left by break and not by return, so that both
            // buffers are still unaccessed below.
            status = GetLastVisionError();
            break;
        }
        // Each particle fills its own run of codesCount floats. With 3 codes, particle 2 starts at
        // offset 6, and its second value lands at 7. The index is widened before the
        // multiplication, so a large product is not cut to the 32 bits that long has on Windows.
        std::memcpy(out + static_cast<size_t>(i) * codesCount, values, codesCount * sizeof(float));
        // Freed in each pass once the values are copied; leaving it until after the loop would
        // lose all blocks but the last.
        tavoPrivFreeObject(values);
    }
    // Runs after success and failure alike, and has to come before Detach, which hands the array
    // over to the caller.
    codes.UnaccessData();
    result.UnaccessData();
    // After a failure part way through, the rows already copied are not handed out, so the caller
    // never sees a half-filled table.
    if (!status) {
        VariantClear(coefficients);
        *coefficients = result.Detach();
    }
    return vision.HandleError(status);
}

// Codes accepted by CalculateCoefficients, whose range check depends on this table staying
// contiguous from 0 to 49. They are numbered independently of the measurement types: the number of
// holes is 2 here and 41 there, though the perimeter happens to be 19 in both. The elongation
// factors also differ in definition, so moving a caller to the other table means more than
// changing numbers.
const automation::Enumeration kParticleParameters(
    "RkTavoParticleParameters",
    {
        {"rktavoParticleArea", 0, "Area in pixels."},
        {"rktavoParticleAreaCalibrated", 1, "Area in calibrated units."},
        {"rktavoParticleHoleNumber", 2, "Number of holes."},
        {"rktavoParticleHoleArea", 3, "Area of the holes in pixels."},
        {"rktavoParticleAreaTotal", 4, "Area of the particle and its holes."},
        {"rktavoParticleAreaScanned", 5, "Area of the inspected image."},
        {"rktavoParticleRatioAreaTotal", 6, "Area as a percentage of the area with holes."},
        {"rktavoParticleRatioAreaScanned", 7, "Area as a percentage of the inspected image."},
        {"rktavoParticleCenterMassX", 8, "X-coordinate of the centre of mass."},
        {"rktavoParticleCenterMassY", 9, "Y-coordinate of the centre of mass."},
        {"rktavoParticleRectLeft", 10, "Left edge of the bounding rectangle."},
        {"rktavoParticleRectTop", 11, "Top edge of the bounding rectangle."},
        {"rktavoParticleRectRight", 12, "Right edge of the bounding rectangle."},
        {"rktavoParticleRectBottom", 13, "Bottom edge of the bounding rectangle."},
        {"rktavoParticleRectWidth", 14, "Width of the bounding rectangle."},
        {"rktavoParticleRectHeight", 15, "Height of the bounding rectangle."},
        {"rktavoParticleMaxSegment", 16, "Length of the longest horizontal segment."},
        {"rktavoParticleMaxSegmentX", 17, "X-coordinate of the start of the longest horizontal segment."},
        {"rktavoParticleMaxSegmentY", 18, "Y-coordinate of the longest horizontal segment."},
        {"rktavoParticlePerimeter", 19, "Length of the outer boundary."},
        {"rktavoParticleHolePerimeter", 20, "Length of the boundaries of the holes."},
        {"rktavoParticleSigmaX", 21, "Sum of the x-coordinates."},
        {"rktavoParticleSigmaY", 22, "Sum of the y-coordinates."},
        {"rktavoParticleSigmaXX", 23, "Sum of the squared x-coordinates."},
        {"rktavoParticleSigmaYY", 24, "Sum of the squared y-coordinates."},
        {"rktavoParticleSigmaXY", 25, "Sum of the products of x and y."},
        {"rktavoParticleProjectionX", 26, "Half the length of the horizontal segments that no other segment overlaps."},
        {"rktavoParticleProjectionY", 27, "Half the length of the vertical segments that no other segment overlaps."},
        {"rktavoParticleIXX", 28, "Moment of inertia about the x-axis."},
        {"rktavoParticleIYY", 29, "Moment of inertia about the y-axis."},
        {"rktavoParticleIXY", 30, "Product of inertia."},
        {"rktavoParticleMeanChordX", 31, "Mean length of the horizontal segments."},
        {"rktavoParticleMeanChordY", 32, "Mean length of the vertical segments."},
        {"rktavoParticleMaxIntercept", 33, "Longest segment in any direction."},
        {"rktavoParticleMeanIntercept", 34, "Mean length of the segments perpendicular to the longest one."},
        {"rktavoParticleOrientation", 35, "Angle of the principal axis in degrees."},
        {"rktavoParticleEquEllipseMinor", 36,
         "Minor axis of the ellipse of equal area whose major axis is the longest segment."},
        {"rktavoParticleEllipseMajor", 37, "Major axis of the ellipse of equal area and perimeter."},
        {"rktavoParticleEllipseMinor", 38, "Minor axis of the ellipse of equal area and perimeter."},
        {"rktavoParticleRatioEquEllipse", 39, "Ratio of the major to the minor axis of that ellipse."},
        {"rktavoParticleRectBigSide", 40, "Long side of the rectangle of equal area and perimeter."},
        {"rktavoParticleRectSmallSide", 41, "Short side of the rectangle of equal area and perimeter."},
        {"rktavoParticleRatioRect", 42, "Ratio of the long to the short side of that rectangle."},
        {"rktavoParticleElongation", 43, "Elongation factor: longest segment over mean perpendicular segment."},
        {"rktavoParticleCompactness", 44, "Compactness factor: area over the area of the bounding rectangle."},
        {"rktavoParticleHeywood", 45,
         "Heywood circularity factor: perimeter over the perimeter of a circle of equal area."},
        {"rktavoParticleTypeFactor", 46, "Type factor, from the area and the moments of inertia."},
        {"rktavoParticleHydraulicRadius", 47, "Hydraulic radius: area over perimeter."},
        {"rktavoParticleWaddelDisk", 48, "Diameter of the disk of equal area."},
        {"rktavoParticleDiagonal", 49, "Diagonal of the bounding rectangle."},
    },
    "Particle parameters of the particle reports and criteria.");

// Codes accepted by ParticleMeasurement, from 0 to 88. The numbering is not contiguous: 15, 34,
// 40, 44, 47, 52, 57 and 67 have no entry, so a code must not be worked out from its position in
// the list. The highest value is repeated as the limit in ParticleMeasurementOperation, and the
// two have to change together.
const automation::Enumeration kMeasurementTypes(
    "RkTavoMeasurementTypes",
    {
        {"rktavoMeasurementCenterMassX", 0, "X-coordinate of the centre of mass."},
        {"rktavoMeasurementCenterMassY", 1, "Y-coordinate of the centre of mass."},
        {"rktavoMeasurementFirstPixelX", 2, "X-coordinate of the first pixel of the particle."},
        {"rktavoMeasurementFirstPixelY", 3, "Y-coordinate of the first pixel of the particle."},
        {"rktavoMeasurementBoundingRectLeft", 4, "Left edge of the bounding rectangle."},
        {"rktavoMeasurementBoundingRectTop", 5, "Top edge of the bounding rectangle."},
        {"rktavoMeasurementBoundingRectRight", 6, "Right edge of the bounding rectangle."},
        {"rktavoMeasurementBoundingRectBottom", 7, "Bottom edge of the bounding rectangle."},
        {"rktavoMeasurementMaxFeretDiameterStartX", 8, "X-coordinate of the start of the longest Feret diameter."},
        {"rktavoMeasurementMaxFeretDiameterStartY", 9, "Y-coordinate of the start of the longest Feret diameter."},
        {"rktavoMeasurementMaxFeretDiameterEndX", 10, "X-coordinate of the end of the longest Feret diameter."},
        {"rktavoMeasurementMaxFeretDiameterEndY", 11, "Y-coordinate of the end of the longest Feret diameter."},
        {"rktavoMeasurementMaxHorizSegmentLengthLeft", 12, "Left end of the longest horizontal segment."},
        {"rktavoMeasurementMaxHorizSegmentLengthRight", 13, "Right end of the longest horizontal segment."},
        {"rktavoMeasurementMaxHorizSegmentLengthRow", 14, "Row of the longest horizontal segment."},
        {"rktavoMeasurementBoundingRectWidth", 16, "Width of the bounding rectangle."},
        {"rktavoMeasurementBoundingRectHeight", 17, "Height of the bounding rectangle."},
        {"rktavoMeasurementBoundingRectDiagonal", 18, "Diagonal of the bounding rectangle."},
        {"rktavoMeasurementPerimeter", 19, "Length of the outer boundary."},
        {"rktavoMeasurementConvexHullPerimeter", 20, "Perimeter of the convex hull."},
        {"rktavoMeasurementHolesPerimeter", 21, "Length of the boundaries of the holes."},
        {"rktavoMeasurementMaxFeretDiameter", 22, "Longest distance between two points of the boundary."},
        {"rktavoMeasurementEquivalentEllipseMajorAxis", 23, "Major axis of the ellipse of equal area and perimeter."},
        {"rktavoMeasurementEquivalentEllipseMinorAxis", 24, "Minor axis of the ellipse of equal area and perimeter."},
        {"rktavoMeasurementEquivalentEllipseMinorAxisFeret", 25,
         "Minor axis of the ellipse of equal area whose major axis is the longest Feret diameter."},
        {"rktavoMeasurementEquivalentRectLongSide", 26, "Long side of the rectangle of equal area and perimeter."},
        {"rktavoMeasurementEquivalentRectShortSide", 27, "Short side of the rectangle of equal area and perimeter."},
        {"rktavoMeasurementEquivalentRectDiagonal", 28, "Diagonal of the rectangle of equal area and perimeter."},
        {"rktavoMeasurementEquivalentRectShortSideFeret", 29,
         "Short side of the rectangle of equal area whose long side is the longest Feret diameter."},
        {"rktavoMeasurementAverageHorizSegmentLength", 30, "Mean length of the horizontal segments."},
        {"rktavoMeasurementAverageVertSegmentLength", 31, "Mean length of the vertical segments."},
        {"rktavoMeasurementHydraulicRadius", 32, "Hydraulic radius: area over perimeter."},
        {"rktavoMeasurementWaddelDiskDiameter", 33, "Diameter of the disk of equal area."},
        {"rktavoMeasurementArea", 35, "Area of the particle."},
        {"rktavoMeasurementHolesArea", 36, "Area of the holes."},
        {"rktavoMeasurementParticleAndHolesArea", 37, "Area of the particle and its holes."},
        {"rktavoMeasurementConvexHullArea", 38, "Area of the convex hull."},
        {"rktavoMeasurementImageArea", 39, "Area of the inspected image."},
        {"rktavoMeasurementNumberOfHoles", 41, "Number of holes."},
        {"rktavoMeasurementNumberOfHorizSegments", 42, "Number of horizontal segments."},
        {"rktavoMeasurementNumberOfVertSegments", 43, "Number of vertical segments."},
        {"rktavoMeasurementOrientation", 45, "Angle of the principal axis in degrees."},
        {"rktavoMeasurementMaxFeretDiameterOrientation", 46, "Angle of the longest Feret diameter in degrees."},
        {"rktavoMeasurementAreaByImageArea", 48, "Area as a percentage of the inspected image."},
        {"rktavoMeasurementAreaByParticleAndHolesArea", 49, "Area as a percentage of the area with holes."},
        {"rktavoMeasurementRatioOfEquivalentEllipseAxes", 50,
         "Ratio of the major to the minor axis of the equivalent ellipse."},
        {"rktavoMeasurementRatioOfEquivalentRectSides", 51,
         "Ratio of the long to the short side of the equivalent rectangle."},
        {"rktavoMeasurementElongationFactor", 53,
         "Elongation factor: longest Feret diameter over the short side of the equivalent rectangle."},
        {"rktavoMeasurementCompactnessFactor", 54, "Compactness factor: area over the area of the bounding rectangle."},
        {"rktavoMeasurementHeywoodCircularityFactor", 55,
         "Heywood circularity factor: perimeter over the perimeter of a circle of equal area."},
        {"rktavoMeasurementTypesFactor", 56, "Type factor, from the area and the moments of inertia."},
        {"rktavoMeasurementSumX", 58, "Sum of the x-coordinates."},
        {"rktavoMeasurementSumY", 59, "Sum of the y-coordinates."},
        {"rktavoMeasurementSumXX", 60, "Sum of x squared."},
        {"rktavoMeasurementSumXY", 61, "Sum of x times y."},
        {"rktavoMeasurementSumYY", 62, "Sum of y squared."},
        {"rktavoMeasurementSumXXX", 63, "Sum of x cubed."},
        {"rktavoMeasurementSumXXY", 64, "Sum of x squared times y."},
        {"rktavoMeasurementSumXYY", 65, "Sum of x times y squared."},
        {"rktavoMeasurementSumYYY", 66, "Sum of y cubed."},
        {"rktavoMeasurementMomentOfInertiaXX", 68, "Moment of inertia XX about the centre of mass."},
        {"rktavoMeasurementMomentOfInertiaXY", 69, "Moment of inertia XY about the centre of mass."},
        {"rktavoMeasurementMomentOfInertiaYY", 70, "Moment of inertia YY about the centre of mass."},
        {"rktavoMeasurementMomentOfInertiaXXX", 71, "Moment of inertia XXX about the centre of mass."},
        {"rktavoMeasurementMomentOfInertiaXXY", 72, "Moment of inertia XXY about the centre of mass."},
        {"rktavoMeasurementMomentOfInertiaXYY", 73, "Moment of inertia XYY about the centre of mass."},
        {"rktavoMeasurementMomentOfInertiaYYY", 74, "Moment of inertia YYY about the centre of mass."},
        {"rktavoMeasurementNormMomentOfInertiaXX", 75, "Normalised moment of inertia XX."},
        {"rktavoMeasurementNormMomentOfInertiaXY", 76, "Normalised moment of inertia XY."},
        {"rktavoMeasurementNormMomentOfInertiaYY", 77, "Normalised moment of inertia YY."},
        {"rktavoMeasurementNormMomentOfInertiaXXX", 78, "Normalised moment of inertia XXX."},
        {"rktavoMeasurementNormMomentOfInertiaXXY", 79, "Normalised moment of inertia XXY."},
        {"rktavoMeasurementNormMomentOfInertiaXYY", 80, "Normalised moment of inertia XYY."},
        {"rktavoMeasurementNormMomentOfInertiaYYY", 81, "Normalised moment of inertia YYY."},
        {"rktavoMeasurementHuMoment1", 82, "Hu moment 1."},
        {"rktavoMeasurementHuMoment2", 83, "Hu moment 2."},
        {"rktavoMeasurementHuMoment3", 84, "Hu moment 3."},
        {"rktavoMeasurementHuMoment4", 85, "Hu moment 4."},
        {"rktavoMeasurementHuMoment5", 86, "Hu moment 5."},
        {"rktavoMeasurementHuMoment6", 87, "Hu moment 6."},
        {"rktavoMeasurementHuMoment7", 88, "Hu moment 7."},
    },
    "Measurements of particles.");

// Publishes the functions above as methods of the vision control. Each signature text lists the
// parameters in the order of the C++ function, leaving out the leading control reference, and puts
// optional ones in brackets; the two have to be kept in step. SelectParticles gives its
// ParticleReport no type because two report classes are accepted. The paired entries with a _NET
// name share a template and differ only in whether the output starts as Empty or Null.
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
               "[Calibrated], [Connectivity8]",
               "Takes a measurement on all particles in a binary image; MeasurementsArray is Null until it is filled."),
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
               "RkTavoFullParticleReport, CoefficientsArray",
               "Obsolete. Calculates a specified coefficient for each detected particle; CoefficientsArray is Null "
               "until it is filled."),
        Method(71, "BasicParticle", &BasicParticle,
               "SourceImage As RkTavoImage, BasicReport As RkTavoBasicParticleReport, [Connectivity8]",
               "<strong>Obsolete</strong>&#8212;Use    instead. Detects and returns the area and position of particles "
               "in a binary image."),
    });

}  // namespace
