// Geometry on points and shapes that the client gives: angles, distances, the pixels of a line and of
// an image's contours, constructions on lines, polygon areas, coordinate systems and fits.
#include <algorithm>
#include <cmath>
#include <vector>

#include "framework/automation/variant.h"
#include "framework/errors/errors.h"
#include "framework/persistence/data_buffer.h"
#include "hvvision/geometry.h"
#include "vision/core/binding/vision_library.h"
#include "vision/core/control/method_frame.h"
#include "vision/core/errors/vision_errors.h"
#include "vision/core/parameters/parameters.h"
#include "vision/gauging/fits.h"

namespace {

// Geometry methods for automation clients usually follow one path: unwrap the arguments to their
// models, open the models' data, make one library call and pass its status through vision.Finish.
// Results go back in place through an opened model, through a plain pointer, or as a VARIANT array
// that replaces what the caller's output held. Accessors and local arrays are scoped objects, so
// the end of a block decides when a model's data is closed again. Methods that come in a plain and
// a Net form share one body and differ only in the type given to the output before the work
// starts. The table at the end makes the functions reachable by name.
constexpr double kDegreesPerRadian = 57.29577951308232;

// ---- Arguments ----

CRkTavoPoints& PointsArg(IDispatch* points) {
    // The static_cast checks nothing itself and relies on the runtime class passed to
    // ObjectFromDispatchArg, so the class named in the cast and the one in RuntimeClassOf must
    // change together.
    return static_cast<COleRkTavoPoints*>(
               ObjectFromDispatchArg(points, RuntimeClassOf<COleRkTavoPoints>(), "RkTavoPoints", TRUE))
        ->Shapes();
}
// The library array of a points collection; "Can't access item" when it has none.
TavoHandle* HandleOf(CRkTavoPoints& points) {
    // Callers pass the handle on without testing it, so the raise must leave this function; a null
    // must not get past this point.
    TavoHandle* handle = points.GetData();
    if (!handle) RaiseCantAccessItem();
    return handle;
}
CRkTavoLine& LineArg(IDispatch* line) {
    // The reference is to the model behind the client's own object, not to a copy. That is why a
    // method can use LineArg for a result as well as for an input: what is written through it
    // reaches the client directly.
    return static_cast<COleRkTavoLine*>(ShapeFromDispatchArg(line, RuntimeClassOf<COleRkTavoLine>(), "RkTavoLine"))
        ->Shape();
}
CRkTavoPoint& PointArg(IDispatch* point) {
    return static_cast<COleRkTavoPoint*>(ShapeFromDispatchArg(point, RuntimeClassOf<COleRkTavoPoint>(), "RkTavoPoint"))
        ->Shape();
}
// The auto& keeps the type that the face's Model() returns: the concrete class for a report face,
// but the shared CRkTavoFitOptions for either options face.
template <class Face>
auto& ObjectArg(IDispatch* object, const char* progId) {
    return FaceArgument<Face>(object, progId).Model();
}

// Single-precision values as an array result; none gives VT_ERROR, as an empty buffer does.
VARIANT FloatArray(const float* values, long count) {
    // With a count of zero the buffer is never created and values is never read, so values may
    // then be null. Otherwise the numbers are copied, and the caller may free its source as soon
    // as this returns.
    CDataBuffer buffer;
    if (count > 0) {
        buffer.Create(VT_R4, count);
        auto* to = static_cast<float*>(buffer.AccessData());
        for (long i = 0; i < count; ++i) to[i] = values[i];
        buffer.UnaccessData();
    }
    // Detach hands the array over to the returned VARIANT, so the buffer's destructor does not
    // free it. The caller has to store or clear that VARIANT.
    return buffer.Detach();
}

void StoreResult(VARIANT* out, VARIANT value) {
    // Clearing first releases what the caller's VARIANT still holds. The assignment then copies
    // the structure bit for bit, which moves ownership of the array: the value passed in must not
    // be cleared or stored again, since both copies would name the same array.
    VariantClear(out);
    *out = value;
}

void CheckOutput(VARIANT* out) {
    if (!out) RaiseIllegal();
}

// ---- Angles and distances ----

long GetAngles(CTavoVisionCtrl& vision, const VARIANT* xCoordinates, const VARIANT* yCoordinates,
               VARIANT* anglesInDegrees, VARIANT* anglesInRadians, Optional vertex) {
    // Both outputs are checked before either is reset, so a null second pointer raises while the
    // first output is still untouched. After the resets, an early return leaves both at VT_EMPTY
    // instead of holding stale results.
    CheckOutput(anglesInDegrees);
    CheckOutput(anglesInRadians);
    ResetVariantType(anglesInDegrees, VT_EMPTY);
    ResetVariantType(anglesInRadians, VT_EMPTY);
    float vertexPoint[2] = {};
    bool hasVertex = false;
    if (!vertex.IsMissing()) {
        CDataBuffer given;
        given.SetFromVariant(VT_R4, vertex.Get());
        // A vertex needs two numbers, and further ones are ignored: {3, 4, 9} gives the vertex (3,
        // 4). A shorter array such as {3} raises no error but counts as no vertex, just like a
        // missing argument.
        if (given.GetCount() >= 2) {
            const auto* v = static_cast<const float*>(given.AccessData());
            vertexPoint[0] = v[0];
            vertexPoint[1] = v[1];
            given.UnaccessData();
            hasVertex = true;
        }
    }
    CDataBuffer xs, ys;
    xs.SetFromVariant(VT_R4, xCoordinates);
    ys.SetFromVariant(VT_R4, yCoordinates);
    // The shorter array sets the number of points, so unequal lengths never cause a read past an
    // end: five x values and three y values give three points, and the last two x values are
    // dropped.
    const long count = std::min(xs.GetCount(), ys.GetCount());
    std::vector<float> points(static_cast<size_t>(2 * count));
    const auto* x = static_cast<const float*>(xs.AccessData());
    const auto* y = static_cast<const float*>(ys.AccessData());
    for (long i = 0; i < count; ++i) {
        // The library takes the coordinates interleaved in one array. With x = {1, 2} and y = {5,
        // 6} the vector becomes {1, 5, 2, 6}, which is why it has 2 * count elements.
        points[static_cast<size_t>(2 * i)] = x[i];
        points[static_cast<size_t>(2 * i + 1)] = y[i];
    }
    xs.UnaccessData();
    ys.UnaccessData();
    int32_t angleCount = 0;
    // The library allocates the returned array and reports its length in angleCount, which need
    // not be assumed equal to count. A null return is the failure signal; otherwise the array must
    // be given back with tavoPrivFreeObject.
    float* radians =
        tavoPrivGetAngles(points.data(), static_cast<int32_t>(count), &angleCount, hasVertex ? vertexPoint : nullptr);
    if (!radians) return vision.Finish(0);
    std::vector<float> degrees(static_cast<size_t>(angleCount));
    // The product is computed in double and narrowed once at the end. A right angle, 1.5707964
    // radians, comes out as 90 degrees.
    for (int32_t i = 0; i < angleCount; ++i)
        degrees[static_cast<size_t>(i)] = static_cast<float>(radians[i] * kDegreesPerRadian);
    // This copy has to be made before the next line frees the library's array. The degrees already
    // sit in their own vector, so they can be turned into a result after the free.
    VARIANT inRadians = FloatArray(radians, angleCount);
    tavoPrivFreeObject(radians);
    StoreResult(anglesInDegrees, FloatArray(degrees.data(), angleCount));
    StoreResult(anglesInRadians, inRadians);
    return 0;
}

long GetAngles2With(CTavoVisionCtrl& vision, IDispatch* coordinates, VARIANT* angles, Optional vertexPoint,
                    VARTYPE cleared) {
    CheckOutput(angles);
    // The cleared type is what the client finds if a later step fails, because the output is not
    // touched again until the angles are ready. The two callers pass VT_EMPTY and VT_NULL.
    ResetVariantType(angles, cleared);
    CRkTavoPoints& points = PointsArg(coordinates);
    // Points straight at the data of the client's point model, without a copy. It stays null when
    // the argument is missing, and the library is then called without a vertex.
    const TavoPoint* vertex = nullptr;
    if (!vertexPoint.IsMissing())
        vertex = &static_cast<COleRkTavoPoint*>(
                      ShapeFromVariantArg(vertexPoint.Get(), RuntimeClassOf<COleRkTavoPoint>(), "RkTavoPoint"))
                      ->Shape()
                      .Data();
    LocalLibraryArray result;
    // Failure returns before StoreResult, so the output keeps its cleared type. A successful call
    // that yields no angles still stores a result, the VT_ERROR value from FloatArray.
    if (!tavoPrivGetAngles2(HandleOf(points), result.Get(), 0, vertex)) return vision.Finish(0);
    StoreResult(angles, FloatArray(result.Data<float>(), result.Count()));
    return 0;
}

long GetAngles2(CTavoVisionCtrl& vision, IDispatch* coordinates, VARIANT* angles, Optional vertexPoint) {
    return GetAngles2With(vision, coordinates, angles, vertexPoint, VT_EMPTY);
}
long GetAngles2Net(CTavoVisionCtrl& vision, IDispatch* coordinates, VARIANT* angles, Optional vertexPoint) {
    return GetAngles2With(vision, coordinates, angles, vertexPoint, VT_NULL);
}

long PointDistances(CTavoVisionCtrl&, const VARIANT* xPointArray, const VARIANT* yPointArray, VARIANT* distances) {
    CheckOutput(distances);
    ResetVariantType(distances, VT_EMPTY);
    CDataBuffer xs, ys;
    xs.SetFromVariant(VT_R4, xPointArray);
    ys.SetFromVariant(VT_R4, yPointArray);
    const long count = std::min(xs.GetCount(), ys.GetCount());
    // There is one distance fewer than there are points. Zero points and one point both give zero
    // steps; a bare count - 1 would give -1 for empty input and ask for a buffer of negative size.
    const long steps = count >= 2 ? count - 1 : 0;
    CDataBuffer result(VT_R4, steps);
    const auto* x = static_cast<const float*>(xs.AccessData());
    const auto* y = static_cast<const float*>(ys.AccessData());
    auto* d = static_cast<float*>(result.AccessData());
    for (long i = 0; i < steps; ++i) {
        // Widening to double before the subtraction keeps the squares from overflowing single
        // precision. For the points (0, 0), (3, 4) and (3, 10) the loop writes 5 and then 6.
        const double dx = static_cast<double>(x[i + 1]) - x[i];
        const double dy = static_cast<double>(y[i + 1]) - y[i];
        d[i] = static_cast<float>(std::sqrt(dx * dx + dy * dy));
    }
    // The access is closed before Detach, so that the array handed to the caller is not still
    // locked when its new owner comes to free it.
    result.UnaccessData();
    xs.UnaccessData();
    ys.UnaccessData();
    StoreResult(distances, result.Detach());
    return 0;
}

long FindPointDistancesWith(CTavoVisionCtrl& vision, IDispatch* pointsArgument, VARIANT* distances, VARTYPE cleared) {
    CheckOutput(distances);
    ResetVariantType(distances, cleared);
    CRkTavoPoints& points = PointsArg(pointsArgument);
    LocalLibraryArray result;
    TavoHandle* handle = HandleOf(points);
    const int32_t done = tavoPrivFindPointDistances(handle, result.Get());
    // Stored before the status is looked at, unlike in GetAngles2With: on failure the cleared type
    // is replaced by whatever the local array holds, and an empty array becomes VT_ERROR.
    StoreResult(distances, FloatArray(result.Data<float>(), result.Count()));
    return vision.Finish(done);
}

long FindPointDistances(CTavoVisionCtrl& vision, IDispatch* points, VARIANT* distances) {
    return FindPointDistancesWith(vision, points, distances, VT_EMPTY);
}
long FindPointDistancesNet(CTavoVisionCtrl& vision, IDispatch* points, VARIANT* distances) {
    return FindPointDistancesWith(vision, points, distances, VT_NULL);
}

// ---- Pixels of a line and of contours ----

long GetPointsOnLine(CTavoVisionCtrl& vision, IDispatch* lineArgument, IDispatch* pointsArgument) {
    CRkTavoLine& line = LineArg(lineArgument);
    CRkTavoPoints& points = PointsArg(pointsArgument);
    // The client's collection is opened as a library array for the whole call, and the library
    // writes the pixels into it directly, so nothing is copied back afterwards.
    ArrayDataAccess access(&points);
    // The end points are copied by value, and each coordinate then goes through RoundFloatToLong,
    // because the library walks the line between whole pixels and takes int32_t coordinates.
    const TavoPoint end = line.End()->Data();
    const TavoPoint start = line.Start()->Data();
    return vision.Finish(tavoPrivGetPointsOnLine(
        static_cast<int32_t>(RoundFloatToLong(start.x)), static_cast<int32_t>(RoundFloatToLong(start.y)),
        static_cast<int32_t>(RoundFloatToLong(end.x)), static_cast<int32_t>(RoundFloatToLong(end.y)), access.Get()));
}

long GetPointsOnContour(CTavoVisionCtrl& vision, IDispatch* sourceImage, IDispatch* report) {
    RkTavoBufferPtr source(sourceImage);
    // The image pointer comes from source, so source must stay in scope until the library call has
    // returned.
    const TavoImage* from = source.OpenForReading();
    CRkTavoContourSegmentsReport& segments =
        static_cast<COleRkTavoContourSegmentsReport*>(
            ObjectFromDispatchArg(report, RuntimeClassOf<COleRkTavoContourSegmentsReport>(),
                                  "RkTavoContourSegmentsReport", TRUE))
            ->Report();
    // The report is itself the collection of segments. Opening it as one array lets the library
    // write the segment records that the report's items then present.
    ArrayDataAccess access(&segments);
    return vision.Finish(tavoPrivGetPointsOnContour(from, access.Get()));
}

// ---- Constructions on lines ----

long FindAngleBetweenLines(CTavoVisionCtrl& vision, IDispatch* line1, IDispatch* line2, double* angle) {
    const TavoLine& first = LineArg(line1).Data();
    const TavoLine& second = LineArg(line2).Data();
    // One library routine serves this method and FindIntersectionPoint. Each passes null for the
    // output that it does not want, here the crossing point.
    return vision.Finish(tavoPrivIntersectLines(nullptr, angle, &first, &second));
}

long FindIntersectionPoint(CTavoVisionCtrl& vision, IDispatch* line1, IDispatch* line2, IDispatch* intersection) {
    const TavoLine& first = LineArg(line1).Data();
    const TavoLine& second = LineArg(line2).Data();
    // Opened only after both lines have been converted, so a wrong line argument raises before the
    // client's point is opened for writing.
    StructDataAccess<TavoPoint> point(&PointArg(intersection));
    return vision.Finish(tavoPrivIntersectLines(point.Get(), nullptr, &first, &second));
}

long FindPerpendicularLine(CTavoVisionCtrl& vision, IDispatch* lineArgument, IDispatch* pointArgument,
                           IDispatch* perpendicularLine) {
    const TavoLine& line = LineArg(lineArgument).Data();
    const TavoPoint& point = PointArg(pointArgument).Data();
    // As with the intersection, the output model is opened last, after the input line and point
    // have been accepted.
    StructDataAccess<TavoLine> result(&LineArg(perpendicularLine));
    return vision.Finish(tavoPrivPerpendicularLine(&line, &point, result.Get(), nullptr));
}

long FindDistanceFromPointToLine(CTavoVisionCtrl& vision, IDispatch* lineArgument, IDispatch* pointArgument,
                                 double* distance) {
    const TavoLine& line = LineArg(lineArgument).Data();
    const TavoPoint& point = PointArg(pointArgument).Data();
    // The same routine as in FindPerpendicularLine with the null moved: the line is not wanted
    // here, only its length as the distance.
    return vision.Finish(tavoPrivPerpendicularLine(&line, &point, nullptr, distance));
}

long FindBisectingLine(CTavoVisionCtrl& vision, IDispatch* line1, IDispatch* line2, IDispatch* bisectingLine) {
    const TavoLine& first = LineArg(line1).Data();
    const TavoLine& second = LineArg(line2).Data();
    StructDataAccess<TavoLine> result(&LineArg(bisectingLine));
    return vision.Finish(tavoPrivFindBisectingLine(&first, &second, result.Get()));
}

// The point is converted before the line.
long FindMidLine(CTavoVisionCtrl& vision, IDispatch* lineArgument, IDispatch* pointArgument, IDispatch* midLine) {
    // When both arguments are wrong, this order decides which one the client's error names, so
    // swapping the two lines changes what the client sees.
    CRkTavoPoint& point = PointArg(pointArgument);
    CRkTavoLine& line = LineArg(lineArgument);
    StructDataAccess<TavoLine> result(&LineArg(midLine));
    return vision.Finish(tavoPrivFindMidLine(&line.Data(), &point.Data(), result.Get()));
}

long FindPolygonArea(CTavoVisionCtrl& vision, IDispatch* vertices, float* area) {
    CRkTavoPoints& points = PointsArg(vertices);
    TavoHandle* handle = HandleOf(points);
    // Tested after the points, so a bad or unreadable collection is reported ahead of a null area.
    // The test still comes before the library could write through the pointer.
    if (!area) RaiseIllegal();
    return vision.Finish(tavoPrivFindPolygonArea(handle, area));
}

long BuildCoordinateSystem(CTavoVisionCtrl& vision, IDispatch* referencePoints, short axisOrientation,
                           IDispatch* coordinateSystem) {
    CRkTavoPoints& points = PointsArg(referencePoints);
    // Accepts 0 and 1 only. It runs between the two object conversions, so a value out of range
    // raises before the coordinate system argument is examined.
    CheckEnumeration(axisOrientation, 0, 1);
    auto& system = static_cast<COleRkTavoCoordinateSystem*>(
                       ObjectFromDispatchArg(coordinateSystem, RuntimeClassOf<COleRkTavoCoordinateSystem>(),
                                             "RkTavoCoordinateSystem", TRUE))
                       ->System();
    // HandleOf can raise, so it is called before the client's coordinate system is opened for
    // writing.
    TavoHandle* handle = HandleOf(points);
    StructDataAccess<TavoCoordinateSystem> record(&system);
    return vision.Finish(tavoPrivBuildCoordinateSystem(handle, axisOrientation, record.Get()));
}

// ---- Fits ----

constexpr float kDefaultLineFitMinimumScore = 900.0f;
// These defaults apply when the client leaves the argument out. A value that the client does give
// is passed on to the library with no range check in FitLine.
constexpr float kDefaultLineFitPixelRadius = 3.0f;

long FitLine(CTavoVisionCtrl& vision, IDispatch* pointsArgument, IDispatch* reportArgument, Optional minimumScore,
             Optional pixelRadius, Optional maximumIterations) {
    CRkTavoPoints& points = PointsArg(pointsArgument);
    // Stays open to the end of the method: the library reads the points through it, and the
    // indices it returns are looked up in the same array afterwards.
    ArrayDataAccess input(&points);
    const float score = minimumScore.GetFloat(kDefaultLineFitMinimumScore);
    const float radius = pixelRadius.GetFloat(kDefaultLineFitPixelRadius);
    const long iterations = maximumIterations.GetLong(0);
    auto& report = static_cast<COleRkTavoFitLineReport*>(
                       ObjectFromDispatchArg(reportArgument, RuntimeClassOf<COleRkTavoFitLineReport>(),
                                             "RkTavoFitLineReport", TRUE))
                       ->Report();
    LocalLibraryArray indices;
    double residual = 0;
    int32_t valid = 0;
    int32_t done = 0;
    {
        // The block closes the segment and the equation as soon as the library has written them,
        // before the status is examined. The residual, the flag and the indices go to locals, so
        // the rest of the report is still unchanged at that moment.
        StructDataAccess<TavoLine> segment(report.LineSegment());
        StructDataAccess<TavoLineEquation> equation(report.LineEquation());
        done = tavoPrivFitLine(segment.Get(), equation.Get(), &residual, &valid, indices.Get(), input.Get(), score,
                               static_cast<int32_t>(iterations), radius);
    }
    // On failure the report's residual, validFit and PointsUsed keep their earlier values. A fit
    // that ran but was judged invalid does not stop here: it goes on and stores its zero flag.
    if (!done) return vision.Finish(0);
    report.residual = residual;
    report.validFit = valid;
    // The points used are read from the input before PointsUsed is touched: the two may be one
    // collection.
    const int32_t used = indices.Count();
    // The library names the points used by their position in the input, not by their coordinates,
    // so they have to be looked up.
    const auto* index = indices.Data<int32_t>();
    int32_t available = 0;
    void* data = nullptr;
    tavoPrivHandleGetCount(input.Get(), &available);
    tavoPrivHandleGetData(input.Get(), &data);
    std::vector<TavoPoint> chosen;
    chosen.reserve(static_cast<size_t>(used));
    // Indices outside the input are skipped rather than read. With five input points and the
    // indices {0, 2, 7}, points 0 and 2 are chosen and 7 is dropped, so the result can be shorter
    // than the index list. The order of the indices is kept.
    for (int32_t k = 0; k < used; ++k)
        if (index[k] >= 0 && index[k] < available) chosen.push_back(static_cast<const TavoPoint*>(data)[index[k]]);
    // From here the input array may change: if PointsUsed is the input collection, the resize
    // below can move or shorten the very storage that data points to. Only chosen may be read
    // after this.
    ArrayDataAccess output(report.PointsUsed());
    CheckHandleStatus(tavoPrivHandleResize(output.Get(), sizeof(TavoPoint), static_cast<int32_t>(chosen.size())));
    void* outputData = nullptr;
    // The data pointer is fetched after the resize, because an address taken earlier could be out
    // of date.
    tavoPrivHandleGetData(output.Get(), &outputData);
    for (size_t k = 0; k < chosen.size(); ++k) static_cast<TavoPoint*>(outputData)[k] = chosen[k];
    return 0;
}

long FitCircle(CTavoVisionCtrl& vision, IDispatch* radialPoints, IDispatch* reportArgument) {
    CRkTavoPoints& points = PointsArg(radialPoints);
    auto& report = ObjectArg<COleRkTavoFitCircleReport>(reportArgument, "RkTavoFitCircleReport");
    double diameter = 0, area = 0, perimeter = 0, residual = 0;
    int32_t done = 0;
    {
        // The center is written in place through its own model, while the four numbers go to
        // locals. The block closes the center before the report's record is opened below, so the
        // two accesses never overlap.
        StructDataAccess<TavoPoint> center(report.Center());
        done = tavoPrivFitCircle(HandleOf(points), center.Get(), &diameter, &area, &perimeter, &residual);
    }
    if (!done) return vision.Finish(0);
    // The library gives the diameter but the record stores the radius, hence the half: a diameter
    // of 10 is stored as 5. The order here must match the order of the member pointers in fields.
    const double values[4] = {0.5 * diameter, area, perimeter, residual};
    double Priv_FitCircleReport::*fields[4] = {&Priv_FitCircleReport::radius, &Priv_FitCircleReport::area,
                                               &Priv_FitCircleReport::perimeter, &Priv_FitCircleReport::residual};
    for (int k = 0; k < 4; ++k) {
        // Each field gets an access of its own, opened and closed within one pass of the loop.
        StructDataAccess<Priv_FitCircleReport> record(&report);
        record.Get()->*fields[k] = values[k];
    }
    return 0;
}

long FitEllipse(CTavoVisionCtrl& vision, IDispatch* radialPoints, IDispatch* reportArgument) {
    CRkTavoPoints& points = PointsArg(radialPoints);
    auto& report = ObjectArg<COleRkTavoFitEllipseReport>(reportArgument, "RkTavoFitEllipseReport");
    double area = 0, perimeter = 0;
    int32_t done = 0;
    {
        // The axes and the center are opened as three child models, and the block closes them
        // before the report's record is opened for the area and the perimeter. The library call
        // takes the center first, then the major axis, then the minor one.
        StructDataAccess<TavoLine> minor(report.MinorAxis());
        StructDataAccess<TavoLine> major(report.MajorAxis());
        StructDataAccess<TavoPoint> center(report.Center());
        done = tavoPrivFitEllipse(HandleOf(points), center.Get(), major.Get(), minor.Get(), &area, &perimeter);
    }
    // On failure the report's area and perimeter are not written, since the library only filled
    // the locals.
    if (!done) return vision.Finish(0);
    {
        StructDataAccess<Priv_FitEllipseReport> record(&report);
        record->area = area;
    }
    // The first access to the record has already closed at the end of its block; this one stays
    // open until the method returns.
    StructDataAccess<Priv_FitEllipseReport> record(&report);
    record->perimeter = perimeter;
    return 0;
}

// The second-generation fits: the library fills the whole report record and its points. The report's
// PointsUsed may be the input collection itself, so the input is copied first.
template <class OptionsFace, class ReportFace, class Record, class Options>
long FitWithOptions(CTavoVisionCtrl& vision, int32_t (*fit)(const TavoHandle*, Record*, TavoHandle*, const Options*),
                    IDispatch* radialPoints, IDispatch* optionsArgument, IDispatch* reportArgument,
                    const char* optionsProgId, const char* reportProgId) {
    CRkTavoPoints& points = PointsArg(radialPoints);
    // A reference into the client's options model, read by the library during the fit. Its type
    // has to agree with the Options type deduced from the fit function's signature.
    const Options& options = ObjectArg<OptionsFace>(optionsArgument, optionsProgId).Data();
    auto& report = ObjectArg<ReportFace>(reportArgument, reportProgId);
    // Declared outside the block, so the copy outlives the accesses to the report and is released
    // after them.
    LocalLibraryArray input;
    {
        ArrayDataAccess pointsUsed(report.PointsUsed());
        StructDataAccess<Record> record(&report);
        // Copies the points as TavoPoint elements before the fit can write to pointsUsed. Without
        // it, a client that passes the report's own PointsUsed as input would have the library
        // reading and overwriting one array. A failed copy raises here, before the fit runs.
        CheckHandleStatus(tavoPrivHandleCopy(input.Get(), HandleOf(points), sizeof(TavoPoint)));
        const int32_t done = fit(input.Get(), record.Get(), pointsUsed.Get(), &options);
        // Success returns from inside the block, and the accesses close on the way out. Failure
        // falls through instead, so that they are already closed when Finish(0) deals with the
        // error.
        if (done) return 0;
    }
    return vision.Finish(0);
}

long FitCircle2(CTavoVisionCtrl& vision, IDispatch* radialPoints, IDispatch* options, IDispatch* report) {
    // Only the two face classes are named; the record and options types are deduced from the
    // signature of tavoPrivFitCircle2, so a function for another record cannot be paired with this
    // report unnoticed.
    return FitWithOptions<COleRkTavoFitCircleOptions, COleRkTavoFitCircleReport>(
        vision, tavoPrivFitCircle2, radialPoints, options, report, "RkTavoFitCircleOptions", "RkTavoFitCircleReport");
}

long FitEllipse2(CTavoVisionCtrl& vision, IDispatch* radialPoints, IDispatch* options, IDispatch* report) {
    return FitWithOptions<COleRkTavoFitEllipseOptions, COleRkTavoFitEllipseReport>(
        vision, tavoPrivFitEllipse2, radialPoints, options, report, "RkTavoFitEllipseOptions",
        "RkTavoFitEllipseReport");
}

using automation::Method;

// Each entry ties a name to a function and its parameter list. The names in the string follow the
// order of the C++ parameters after vision, and bracketed names stand for Optional parameters, so
// a change to a signature needs the same change in its string. The two hidden entries are the Net
// forms, which clear their output to VT_NULL instead of VT_EMPTY.
const automation::MemberContribution kGeometryMethods(
    kVisionControlName,
    {
        Method(105, "GetAngles", &GetAngles, "XCoordinates, YCoordinates, AnglesInDegrees, AnglesInRadians, [Vertex]",
               "Obsolete. Computes the angle of each point about a vertex."),
        Method(193, "GetAngles2", &GetAngles2, "Coordinates As RkTavoPoints, Angles, [VertexPoint]",
               "Computes the angle, in radians, of each point about a vertex."),
        Method(336, "_GetAngles2_NET", &GetAngles2Net, "Coordinates As RkTavoPoints, Angles, [VertexPoint]",
               "Computes the angle, in radians, of each point about a vertex.")
            .Hidden(),
        Method(102, "PointDistances", &PointDistances, "XPointArray, YPointArray, Distances",
               "Obsolete. Computes the distances between consecutive points."),
        Method(256, "FindPointDistances", &FindPointDistances, "Points As RkTavoPoints, Distances",
               "Computes the distances between consecutive points."),
        Method(337, "_FindPointDistances_NET", &FindPointDistancesNet, "Points As RkTavoPoints, Distances",
               "Computes the distances between consecutive points.")
            .Hidden(),
        Method(176, "GetPointsOnLine", &GetPointsOnLine, "Line As RkTavoLine, Points As RkTavoPoints",
               "Gets the pixels of a line."),
        Method(156, "GetPointsOnContour", &GetPointsOnContour,
               "SourceImage As RkTavoImage, ContourSegmentsReport As RkTavoContourSegmentsReport",
               "Traces the contours of an image into segments of points."),
        Method(225, "FindAngleBetweenLines", &FindAngleBetweenLines, "Line1 As RkTavoLine, Line2 As RkTavoLine, Angle",
               "Computes the angle from one line to another, in degrees."),
        Method(202, "FindIntersectionPoint", &FindIntersectionPoint,
               "Line1 As RkTavoLine, Line2 As RkTavoLine, IntersectionPoint As RkTavoPoint",
               "Finds the point where two lines cross."),
        Method(203, "FindPerpendicularLine", &FindPerpendicularLine,
               "Line As RkTavoLine, Point As RkTavoPoint, PerpendicularLine As RkTavoLine",
               "Finds the line from a point perpendicular to a line."),
        Method(224, "FindDistanceFromPointToLine", &FindDistanceFromPointToLine,
               "Line As RkTavoLine, Point As RkTavoPoint, Distance", "Computes the distance of a point from a line."),
        Method(204, "FindBisectingLine", &FindBisectingLine,
               "Line1 As RkTavoLine, Line2 As RkTavoLine, BisectingLine As RkTavoLine",
               "Finds the line that bisects the angle between two lines."),
        Method(205, "FindMidLine", &FindMidLine, "Line As RkTavoLine, Point As RkTavoPoint, MidLine As RkTavoLine",
               "Finds the line midway between a line and a point."),
        Method(206, "FindPolygonArea", &FindPolygonArea, "Vertices As RkTavoPoints, Area",
               "Computes the area of a polygon."),
        Method(209, "BuildCoordinateSystem", &BuildCoordinateSystem,
               "ReferencePoints As RkTavoPoints, AxisOrientation As RkTavoAxisOrientations, "
               "CoordinateSystem As RkTavoCoordinateSystem",
               "Builds a coordinate system from reference points: an origin and a point on the x-axis."),
        Method(201, "FitLine", &FitLine,
               "Points As RkTavoPoints, FitLineReport As RkTavoFitLineReport, [MinimumScore], [PixelRadius], "
               "[MaximumIterations]",
               "Fits a line to points, leaving outliers out."),
        Method(207, "FitCircle", &FitCircle, "RadialPoints As RkTavoPoints, FitCircleReport As RkTavoFitCircleReport",
               "Obsolete. Fits a circle to points."),
        Method(292, "FitCircle2", &FitCircle2,
               "RadialPoints As RkTavoPoints, FitCircleOptions As RkTavoFitCircleOptions, "
               "FitCircleReport As RkTavoFitCircleReport",
               "Fits a circle to points."),
        Method(208, "FitEllipse", &FitEllipse,
               "RadialPoints As RkTavoPoints, FitEllipseReport As RkTavoFitEllipseReport",
               "Obsolete. Fits an ellipse to points."),
        Method(294, "FitEllipse2", &FitEllipse2,
               "RadialPoints As RkTavoPoints, FitEllipseOptions As RkTavoFitEllipseOptions, "
               "FitEllipseReport As RkTavoFitEllipseReport",
               "Fits an ellipse to points."),
    });

}  // namespace
