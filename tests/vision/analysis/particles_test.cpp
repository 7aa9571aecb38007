// The particle methods and their reports through the vision control.
#include <cmath>

#include "tests/vision/core/vision_fixture.h"

using namespace test;
using namespace vision_test;

namespace {

// In this file the code marks an index past the last record, a zero entry count and a read through
// an item that its report has dropped.
constexpr SCODE kInvalidArgument = static_cast<SCODE>(0x800A0005);
// Raised when a parameter number, or the kind of report object passed in, is not one that the
// method or property accepts.
constexpr SCODE kNotInEnumeration = static_cast<SCODE>(0x800A017C);

// Empty columns 2 and 6 part the three shapes, so they stay three particles whether or not
// diagonal neighbours count as joined. They are numbered in scan order: the square is 1 with 4
// pixels, the bar is 2 with 6, and the ring is 3 with 12 pixels around a hole of 4. The expected
// counts, areas and edges in the tests below follow from this picture, so a changed pixel means
// working them out again.
class Particles : public VisionTest {
  protected:
    // 12 x 8 pixels: a 2 x 2 square at the left edge, a 3 x 2 bar, and a ring of 4 x 4 round one pixel.
    ComPtr<IDispatch> image = MakeImage(0, 12, 8, {1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  //
                                                   1, 1, 0, 1, 1, 1, 0, 0, 0, 0, 0, 0,  //
                                                   0, 0, 0, 1, 1, 1, 0, 0, 0, 0, 0, 0,  //
                                                   0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 0,  //
                                                   0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0,  //
                                                   0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0,  //
                                                   0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 0,  //
                                                   0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    // Runs one measurement type over the shared image and hands back the array the control wrote,
    // one value per particle in particle order. The status check is an EXPECT because an ASSERT
    // returns without a value and would not compile in a function with a result; after a failure
    // the caller still gets whatever the Variant holds.
    Variant Measure(long type) {
        Variant values;
        EXPECT_EQ(
            Call(vision.Get(), "ParticleMeasurement", {Variant(image.Get()), type, Variant::ByRef(&values)}).Long(), 0);
        return values;
    }
};

TEST_F(Particles, ReportsHoldOneItemAParticleWithItsMeasures) {
    ComPtr<IDispatch> full = Create("RkTavoFullParticleReport");
    ASSERT_EQ(Call(vision.Get(), "Particle", {Variant(image.Get()), Variant(full.Get())}).Long(), 0);
    // The indexed reads below need three records, so a wrong count ends the test here.
    ASSERT_EQ(Get(full.Get(), "Count").Long(), 3);
    EXPECT_EQ(Get(full.Get(), "_Count").Long(), 3);
    EXPECT_EQ(Get(full.Get(), "Area", {1L}).Long(), 4);
    EXPECT_EQ(Get(full.Get(), "Area", {2L}).Long(), 6);
    EXPECT_EQ(Get(full.Get(), "HoleNumber", {3L}).Long(), 1);
    // The hole is columns 8 to 9 by rows 4 to 5, which makes 2 x 2 = 4 pixels.
    EXPECT_EQ(Get(full.Get(), "HoleArea", {3L}).Long(), 4);
    EXPECT_EQ(Get(full.Get(), "IncludeRectLeft", {2L}).Long(), 3);
    // The ring spans columns 7 to 10 inclusive, hence 4 and not 10 - 7 = 3.
    EXPECT_EQ(Get(full.Get(), "IncludeRectWidth", {3L}).Long(), 4);
    // Indexes start at 1, so 4 is the first one past the end of three records.
    EXPECT_EQ(Try(full.Get(), "Area", {4L}).scode, kInvalidArgument);
    // This item is held to the end of the test on purpose: its rectangle is changed below, and
    // after the report has shrunk it must stop answering.
    ComPtr<IDispatch> item = AsObject(Call(full.Get(), "Item", {3L}));
    // The ring's own pixels count without the hole: 16 - 4 = 12.
    EXPECT_EQ(Get(item.Get(), "Area").Long(), 12);
    EXPECT_DOUBLE_EQ(Get(AsObject(Get(item.Get(), "BoundingRectangle")).Get(), "Top").Double(), 3);
    // The indexed rectangle parts are truncated; the basic report's are rounded half away from zero.
    Put(AsObject(Get(item.Get(), "BoundingRectangle")).Get(), "Left", 2.7);
    // The write went through the item's rectangle, yet the report's indexed property shows it, so
    // both views read the same record. 2.7 gives 2, where rounding would give 3.
    EXPECT_EQ(Get(full.Get(), "IncludeRectLeft", {3L}).Long(), 2);
    ComPtr<IDispatch> basic = Create("RkTavoBasicParticleReport");
    ASSERT_EQ(Call(vision.Get(), "BasicParticle", {Variant(image.Get()), Variant(basic.Get())}).Long(), 0);
    ComPtr<IDispatch> first = AsObject(Call(basic.Get(), "Item", {1L}));
    // The two halves tell the rounding rules apart: half to even would turn 2.5 into 2, and half
    // up would turn -2.5 into -2. The value 2.4 rules out plain rounding upwards. The pairs must
    // share one type, double and long, for the braced list to compile.
    for (const auto& [left, rounded] : {std::pair{2.5, 3L}, std::pair{-2.5, -3L}, std::pair{2.4, 2L}}) {
        Put(AsObject(Get(first.Get(), "BoundingRectangle")).Get(), "Left", left);
        EXPECT_EQ(Get(basic.Get(), "RectLeft", {1L}).Long(), rounded) << left;
    }
    ComPtr<IDispatch> newer = Create("RkTavoParticleReport");
    ASSERT_EQ(Call(vision.Get(), "ParticleReport", {Variant(image.Get()), Variant(newer.Get())}).Long(), 0);
    ComPtr<IDispatch> bar = AsObject(Call(newer.Get(), "Item", {2L}));
    // This report's Area is a single-precision number and not a count, which leaves room for
    // calibrated areas that are not whole.
    EXPECT_EQ(Get(bar.Get(), "Area").Type(), VT_R4);
    // The bar covers columns 3, 4 and 5, so its mean column is 4. It lies level, which gives the
    // orientation of 0 below.
    EXPECT_DOUBLE_EQ(Get(AsObject(Get(bar.Get(), "CenterOfMass")).Get(), "X").Double(), 4);
    EXPECT_DOUBLE_EQ(Get(bar.Get(), "Orientation").Double(), 0);
    // A later call with fewer particles cuts the surplus items loose.
    ComPtr<IDispatch> blank = MakeImage(0, 4, 4, std::vector<double>(16, 0));
    // The same report object is filled again, now from an image without particles. The call still
    // succeeds, and the three old records must go rather than linger behind a count of 0.
    ASSERT_EQ(Call(vision.Get(), "Particle", {Variant(blank.Get()), Variant(full.Get())}).Long(), 0);
    EXPECT_EQ(Get(full.Get(), "Count").Long(), 0);
    // The ring's item was fetched when the report had three records. It now fails with the same
    // code as a bad index instead of returning the old 12.
    EXPECT_EQ(Try(item.Get(), "Area").scode, kInvalidArgument);
}

TEST_F(Particles, MeasurementsAreArraysOfDoublesAndRangesAreChecked) {
    // Type 35 returns the pixel areas here, in the same order as the report's records.
    const Variant areas = Measure(35);
    EXPECT_EQ(ElementType(areas), VT_R8);
    EXPECT_EQ(Elements(areas), (std::vector<double>{4, 6, 12}));
    // Type 41 matches the hole counts: the square and the bar have none and the ring has one.
    EXPECT_EQ(Elements(Measure(41)), (std::vector<double>{0, 0, 1}));
    // These values are refused by an exception with its own code, unlike 15 further down, which
    // comes back as a negative status once exceptions are off.
    for (long type : {-1L, 89L})
        EXPECT_EQ(Try(vision.Get(), "ParticleMeasurement", {Variant(image.Get()), type, Variant()}).scode,
                  kNotInEnumeration);
    // A value without a meaning reaches the library, which refuses it; the output stays Empty or Null.
    Put(vision.Get(), "ExceptionOnError", false);
    for (const auto& [method, cleared] :
         {std::pair{"ParticleMeasurement", VT_EMPTY}, std::pair{"_ParticleMeasurement_NET", VT_NULL}}) {
        // The Variant starts with a number so that clearing it can be seen. Had the method left
        // its output alone on failure, the type would still be that of a long. The two methods
        // differ only in what they leave behind, Empty or Null.
        Variant values(3L);
        EXPECT_LT(Call(vision.Get(), method, {Variant(image.Get()), 15L, Variant::ByRef(&values)}).Long(), 0);
        EXPECT_EQ(values.Type(), cleared);
    }
    // Having no particles is a success with status 0, but no empty array is delivered: the output
    // becomes a VT_ERROR value. A caller has to test the type before reading elements, since a
    // status of 0 does not promise an array.
    ComPtr<IDispatch> blank = MakeImage(0, 4, 4, std::vector<double>(16, 0));
    Variant none;
    EXPECT_EQ(Call(vision.Get(), "ParticleMeasurement", {Variant(blank.Get()), 35L, Variant::ByRef(&none)}).Long(), 0);
    EXPECT_EQ(none.Type(), VT_ERROR);
}

TEST_F(Particles, CoefficientsAreTakenFromTheReport) {
    ComPtr<IDispatch> full = Create("RkTavoFullParticleReport");
    // The report has to be filled first, because the coefficients below come from its records.
    Call(vision.Get(), "Particle", {Variant(image.Get()), Variant(full.Get())});
    Variant coefficients;
    ASSERT_EQ(Call(vision.Get(), "CalculateCoefficients",
                   {Variant(image.Get()), 0L, Variant(full.Get()), Variant::ByRef(&coefficients)})
                  .Long(),
              0);
    // These come as VT_R4, whereas ParticleMeasurement delivers the same three areas as VT_R8.
    EXPECT_EQ(ElementType(coefficients), VT_R4);
    EXPECT_EQ(Elements(coefficients), (std::vector<double>{4, 6, 12}));
    // Coefficient numbers are a different set from measurement types: 0 gives the area here and 35
    // gives it there, and 50 is refused by this method.
    EXPECT_EQ(Try(vision.Get(), "CalculateCoefficients",
                  {Variant(image.Get()), 50L, Variant(full.Get()), Variant::ByRef(&coefficients)})
                  .scode,
              kNotInEnumeration);
    long columns = 0, rows = 0;
    // Three parameters for three particles give a 3 x 3 table. The parameters 0, 14 and 15 return
    // area, width and height, so the square reads 4, 2, 2, the bar 6, 3, 2 and the ring 12, 4, 4.
    ASSERT_EQ(
        Call(vision.Get(), "ParticleCoefficients",
             {Variant(image.Get()), Array1D(VT_I4, {0, 14, 15}), Variant(full.Get()), Variant::ByRef(&coefficients)})
            .Long(),
        0);
    // With equal dimensions the column and row counts cannot show a transposed table; the order of
    // the values does. A transposed result would begin 4, 6, 12.
    EXPECT_EQ(Elements(coefficients, &columns, &rows), (std::vector<double>{4, 2, 2, 6, 3, 2, 12, 4, 4}));
    EXPECT_EQ(columns, 3);
    EXPECT_EQ(rows, 3);
    Put(vision.Get(), "ExceptionOnError", false);
    // A single number in place of the parameter array is reported through the status, since
    // exceptions are now off. The output still held the 3 x 3 table from the call before, so Empty
    // afterwards shows that the failure cleared it.
    EXPECT_EQ(Call(vision.Get(), "ParticleCoefficients",
                   {Variant(image.Get()), 5L, Variant(full.Get()), Variant::ByRef(&coefficients)})
                  .Long(),
              -30003);
    EXPECT_EQ(coefficients.Type(), VT_EMPTY);
}

TEST_F(Particles, SelectionKeepsTheParticlesInEveryRange) {
    ComPtr<IDispatch> criteria = Create("RkTavoParticleSelectionData");
    ComPtr<IDispatch> criterion = AsObject(Call(criteria.Get(), "Add"));
    // Parameter 0 selects by area here, so the range from 5 to 100 drops the square with 4 pixels
    // and keeps the bar with 6 and the ring with 12.
    Put(criterion.Get(), "Parameter", short{0});
    Call(AsObject(Get(criterion.Get(), "Range")).Get(), "Initialize", {5.0, 100.0});
    // The refused write must leave parameter 0 in place; the selections below would otherwise not
    // come out as expected.
    EXPECT_EQ(TryPut(criterion.Get(), "Parameter", short{50}).scode, kNotInEnumeration);
    // The seventh character of the name, F or B, picks the method that fills that kind of report,
    // because each method is paired with its own report class.
    for (const char* kind : {"RkTavoFullParticleReport", "RkTavoBasicParticleReport"}) {
        ComPtr<IDispatch> report = Create(kind);
        Call(vision.Get(), kind[6] == 'F' ? "Particle" : "BasicParticle",
             {Variant(image.Get()), Variant(report.Get())});
        // Without the image, from the records alone.
        ASSERT_EQ(Call(vision.Get(), "SelectParticles", {Variant(criteria.Get()), Variant(report.Get())}).Long(), 0);
        EXPECT_EQ(Get(report.Get(), "Count").Long(), 2) << kind;
        // The survivors are renumbered from 1: the bar was record 2 and is record 1 once the
        // square has gone.
        EXPECT_EQ(Get(report.Get(), "Area", {1L}).Long(), 6) << kind;
    }
    ComPtr<IDispatch> full = Create("RkTavoFullParticleReport");
    Call(vision.Get(), "Particle", {Variant(image.Get()), Variant(full.Get())});
    // With no criteria left, whatever disappears in the next call is due to the edge flag alone.
    Call(criteria.Get(), "RemoveAll");
    // The edge test is given the image along with the flag. The bar starts at column 3 and row 1,
    // and the ring ends at column 10 and row 6 of a 12 x 8 picture, so neither touches an edge and
    // both stay.
    ASSERT_EQ(Call(vision.Get(), "SelectParticles",
                   {Variant(criteria.Get()), Variant(full.Get()), Variant(image.Get()), true})
                  .Long(),
              0);
    EXPECT_EQ(Get(full.Get(), "Count").Long(), 2);  // the square at the edge is rejected
    Put(vision.Get(), "ExceptionOnError", false);
    // Asking for edge rejection without an image is an error, returned as a status because
    // exceptions are off. The count checked next shows that the failed call left the report as it
    // was.
    EXPECT_EQ(
        Call(vision.Get(), "SelectParticles", {Variant(criteria.Get()), Variant(full.Get()), Variant::Missing(), true})
            .Long(),
        -30238);
    EXPECT_EQ(Get(full.Get(), "Count").Long(), 2);
    ComPtr<IDispatch> other = Create("RkTavoParticleReport");
    // A report of an unsupported class raises even though ExceptionOnError is false. That setting
    // governs the status results, not this argument check.
    EXPECT_EQ(Try(vision.Get(), "SelectParticles", {Variant(criteria.Get()), Variant(other.Get())}).scode,
              kNotInEnumeration);
    // A null report is refused with a message that tells the script how to create one. The test
    // looks for that part alone, so the rest of the wording may change.
    const CallResult nothing =
        Try(vision.Get(), "SelectParticles", {Variant(criteria.Get()), Variant(static_cast<IDispatch*>(nullptr))});
    EXPECT_NE(nothing.description.find("New RkTavoBasicParticleReport"), std::string::npos);
}

TEST_F(Particles, DiscriminationDataKeepsItsEntriesAndChecksThem) {
    ComPtr<IDispatch> data = Create("RkTavoDiscriminationData");
    ComPtr<IDispatch> full = Create("RkTavoFullParticleReport");
    Call(vision.Get(), "Particle", {Variant(image.Get()), Variant(full.Get())});
    // A new data object has no entries, and the call is refused with a message that names its
    // class.
    const CallResult empty =
        Try(vision.Get(), "ParticleDiscrimination", {Variant(image.Get()), Variant(data.Get()), Variant(full.Get())});
    EXPECT_NE(empty.description.find("RkTavoDiscriminationData"), std::string::npos);
    EXPECT_EQ(Get(data.Get(), "Count").Long(), 0);
    // An entry count of 0 is refused as a value even though a new object reports 0.
    EXPECT_EQ(TryPut(data.Get(), "Count", 0L).scode, kInvalidArgument);
    Put(data.Get(), "Count", 3L);
    // These parameter numbers lie between others and are refused one by one, so the check cannot
    // be a plain range test: 3 is accepted below. In the raw call the index comes before the
    // value, while the Put helper takes the value first.
    for (short p : {4, 9, 14, 15, 28})
        EXPECT_EQ(Invoke(data.Get(), "Parameter", DISPATCH_PROPERTYPUT, {1L, p}).scode, kNotInEnumeration) << p;
    Put(data.Get(), "Parameter", short{3}, {1L});
    Put(data.Get(), "MinValue", 1.0, {1L});
    Put(data.Get(), "MaxValue", 10.0, {1L});
    // Shrinking to one entry keeps the unset entries 2 and 3 out of the discrimination, so the
    // range of entry 1 decides by itself. The hole areas are 0, 0 and 4, and only 4 lies between 1
    // and 10.
    Put(data.Get(), "Count", 1L);
    ASSERT_EQ(
        Call(vision.Get(), "ParticleDiscrimination", {Variant(image.Get()), Variant(data.Get()), Variant(full.Get())})
            .Long(),
        0);
    EXPECT_EQ(Get(full.Get(), "Count").Long(), 1);  // the ring, with a hole of 4 pixels
    // Growing again keeps entry 1 as it was set, and an entry that was never written reads 0.
    Put(data.Get(), "Count", 3L);
    EXPECT_EQ(Get(data.Get(), "Parameter", {1L}).Long(), 3);
    EXPECT_EQ(Get(data.Get(), "MaxValue", {3L}).Double(), 0);
}

TEST_F(Particles, FiltersKeepOrRemoveAndCount) {
    ComPtr<IDispatch> criteria = Create("RkTavoParticleFilter2Data");
    ComPtr<IDispatch> criterion = AsObject(Call(criteria.Get(), "Add"));
    EXPECT_EQ(Get(criterion.Get(), "Exclude").Bool(), false);
    EXPECT_EQ(TryPut(criterion.Get(), "Parameter", short{89}).scode, kNotInEnumeration);
    Put(criterion.Get(), "Parameter", short{35});
    Call(AsObject(Get(criterion.Get(), "Range")).Get(), "Initialize", {5.0, 100.0});
    // The flag takes a number as well, and 5 reads back as true. It is set to false again
    // afterwards because the filters below rely on a criterion that does not exclude.
    Put(criterion.Get(), "Exclude", 5L);
    EXPECT_EQ(Get(criterion.Get(), "Exclude").Bool(), true);
    Put(criterion.Get(), "Exclude", false);
    ComPtr<IDispatch> dest = NewImage();
    // The count starts as text, so the VT_I4 type afterwards proves that the method replaced the
    // Variant instead of converting into its old type.
    Variant count("text");
    // With the fourth argument false the matching particles are kept. Areas 6 and 12 lie between 5
    // and 100, so the count is 2.
    ASSERT_EQ(Call(vision.Get(), "ParticleFilter2",
                   {Variant(image.Get()), Variant(dest.Get()), Variant(criteria.Get()), false, Variant::ByRef(&count)})
                  .Long(),
              0);
    EXPECT_EQ(count.Type(), VT_I4);
    EXPECT_EQ(count.Long(), 2);
    ASSERT_EQ(Call(vision.Get(), "ParticleFilter3",
                   {Variant(image.Get()), Variant(dest.Get()), Variant(criteria.Get()), true, Variant::ByRef(&count)})
                  .Long(),
              0);
    EXPECT_EQ(count.Long(), 0);  // removing matches leaves the square, which touches the edge
    ComPtr<IDispatch> old = Create("RkTavoParticleFilterData");
    ComPtr<IDispatch> oldCriterion = AsObject(Call(old.Get(), "Add"));
    EXPECT_EQ(TryPut(oldCriterion.Get(), "Parameter", short{50}).scode, kNotInEnumeration);
    // The criterion's parameter stays at its default here. The result fits a range of areas: with
    // the last argument true, the square's 4 lies between 0 and 5 and goes, while 6 and 12 stay.
    Call(AsObject(Get(oldCriterion.Get(), "Range")).Get(), "Initialize", {0.0, 5.0});
    ASSERT_EQ(
        Call(vision.Get(), "ParticleFilter", {Variant(image.Get()), Variant(dest.Get()), Variant(old.Get()), true})
            .Long(),
        0);
    // This filter call passes no count, so the particles left in the destination are counted with
    // a report.
    ComPtr<IDispatch> report = Create("RkTavoBasicParticleReport");
    Call(vision.Get(), "BasicParticle", {Variant(dest.Get()), Variant(report.Get())});
    EXPECT_EQ(Get(report.Get(), "Count").Long(), 2);
    // Only the completion of the call is checked, with an empty Variant as the third argument; the
    // resulting picture is not examined.
    EXPECT_EQ(Try(vision.Get(), "WatershedTransform", {Variant(image.Get()), Variant(dest.Get()), Variant()}).hr, S_OK);
}

// The centres are 16 pixels apart and the radii add up to 20, so the discs merge into one
// particle. Two circles can be found only by separating them, not by counting connected shapes.
TEST_F(Particles, OverlappingDiscsAreTwoCircles) {
    std::vector<double> pixels(60 * 40);
    // Pixels are stored row by row, so the index is y * 60 + x.
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x)
            pixels[y * 60 + x] = (std::hypot(x - 20, y - 20) <= 10 || std::hypot(x - 36, y - 20) <= 10) ? 1 : 0;
    ComPtr<IDispatch> discs = MakeImage(0, 60, 40, pixels);
    ComPtr<IDispatch> dest = NewImage();
    ComPtr<IDispatch> report = Create("RkTavoCirclesReport");
    // The arguments 5 and 15 enclose the drawn radius of 10.
    ASSERT_EQ(
        Call(vision.Get(), "FindCircles", {Variant(discs.Get()), Variant(dest.Get()), Variant(report.Get()), 5L, 15L})
            .Long(),
        0);
    ASSERT_EQ(Get(report.Get(), "Count").Long(), 2);
    // Both discs have radius 10 and centre row 20, so these checks hold whichever circle is listed
    // first.
    EXPECT_EQ(Get(report.Get(), "Radius", {1L}).Long(), 10);
    EXPECT_EQ(Get(report.Get(), "YCenter", {2L}).Long(), 20);
    ComPtr<IDispatch> item = AsObject(Call(report.Get(), "Item", {1L}));
    // The same record goes by two names: CoreArea on the item and Area on the report.
    EXPECT_EQ(Get(item.Get(), "CoreArea").Long(), Get(report.Get(), "Area", {1L}).Long());
    Put(AsObject(Get(item.Get(), "Center")).Get(), "X", 12.9);
    // Like the full particle report, this one truncates its indexed coordinates: 12.9 reads as 12,
    // not 13.
    EXPECT_EQ(Get(report.Get(), "XCenter", {1L}).Long(), 12);
    EXPECT_EQ(Try(report.Get(), "Area", {3L}).scode, kInvalidArgument);
}
}  // namespace

namespace {

// A 60 x 40 picture with one particle, the 20 x 10 box from (20, 12), under a calibration that moves its
// origin and turns its axis, or one learned from point pairs of a perspective.
class CalibratedParticles : public VisionTest {
  protected:
    ComPtr<IDispatch> picture;
    // The loops append row by row, the order MakeImage was given in the other tests. The box
    // covers columns 20 to 39 and rows 12 to 21, 200 pixels in all.
    CalibratedParticles() {
        std::vector<double> pixels;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 60; ++x) pixels.push_back(x >= 20 && x < 40 && y >= 12 && y < 22 ? 1 : 0);
        picture = MakeImage(0, 60, 40, pixels);
    }
    ComPtr<IDispatch> Child(IDispatch* object, const char* name) { return AsObject(Get(object, name)); }
    // Both branches calibrate the same picture. The ASSERT leaves only this helper when it fails,
    // so the calling test goes on and its later comparisons may fail too.
    void Calibrate(bool perspective) {
        if (!perspective) {
            ComPtr<IDispatch> simple = AsObject(Call(vision.Get(), "CreateRkTavoSimpleCalibrationOptions"));
            // Equal steps on both axes with a shift and a turn keep the box a rectangle. Only its
            // position, direction and size change, which makes this the easy case next to the
            // perspective.
            Put(Child(simple.Get(), "GridDescriptor").Get(), "XStep", 0.5f);
            Put(Child(simple.Get(), "GridDescriptor").Get(), "YStep", 0.5f);
            ComPtr<IDispatch> axis = Child(simple.Get(), "CalibrationAxisInfo");
            Call(Child(axis.Get(), "Origin").Get(), "Initialize", {10.0, 5.0});
            Put(axis.Get(), "Angle", 30.0f);
            ASSERT_EQ(
                Call(vision.Get(), "SetSimpleCalibration", {Variant(picture.Get()), Variant(simple.Get())}).Long(), 0);
            return;
        }
        // The coordinates reach from the first to the last column and row of the 60 x 40 picture,
        // so the box lies well inside the area that was learned.
        LearnPerspective(picture.Get(), {0, 30, 59}, {0, 20, 39});
    }
    // Converts pixel points with the picture's current calibration and returns them in the order
    // given. The coordinates are paired by position, so both lists need the same length. The
    // expected values therefore come from the control's own conversion, and the test checks that
    // measurements agree with it rather than that the calibration itself is right.
    std::vector<std::pair<double, double>> Real(const std::vector<double>& xs, const std::vector<double>& ys) {
        ComPtr<IDispatch> report = AsObject(Call(vision.Get(), "CreateRkTavoCoordinatesReport"));
        EXPECT_EQ(
            Call(vision.Get(), "ConvertPixelToRealWorldCoordinates",
                 {Variant(picture.Get()),
                  Variant(AsObject(Call(vision.Get(), "MakePoints", {Array1D(VT_R4, xs), Array1D(VT_R4, ys)})).Get()),
                  Variant(report.Get())})
                .Long(),
            0);
        return PointCoordinates(Child(report.Get(), "Coordinates").Get());
    }
    // The extra fourth argument, 1, is what sets this call apart from Measure above and yields
    // real-world values. The first element is returned since the picture has one particle; at()
    // throws if the array is empty.
    double Calibrated(long type) {
        Variant values;
        EXPECT_EQ(Call(vision.Get(), "ParticleMeasurement", {Variant(picture.Get()), type, Variant::ByRef(&values), 1L})
                      .Long(),
                  0);
        return Elements(values).at(0);
    }
};

}  // namespace

TEST_F(CalibratedParticles, PositionsAreRealWorldPositionsAndAreasRealWorldAreas) {
    // The second pass calibrates the same picture again, so the perspective takes over from the
    // simple calibration.
    for (bool perspective : {false, true}) {
        Calibrate(perspective);
        // The box's centre of mass and corners (of its pixel squares) in the real world.
        const auto real = Real({29.5, 19.5, 39.5, 39.5, 19.5}, {16.5, 11.5, 11.5, 21.5, 21.5});
        // Columns 20 to 39 average 29.5 and rows 12 to 21 average 16.5, which is the first
        // converted point. Under the perspective the expected position is this converted pixel
        // centre, which in general is not the centroid of the converted outline.
        EXPECT_NEAR(Calibrated(0), real[0].first, 1e-3) << perspective;
        EXPECT_NEAR(Calibrated(1), real[0].second, 1e-3) << perspective;
        double area = 0, perimeter = 0;
        // Walks the four corners and closes the outline: point 0 is the centre and is skipped, and
        // i % 4 + 1 leads from 1 to 2, 3, 4 and back to 1. Corners lie half a pixel outside the
        // outer pixel centres, so 19.5 to 39.5 is the full width of 20.
        for (int i = 1; i <= 4; ++i) {
            const auto& a = real[i];
            const auto& b = real[i % 4 + 1];
            // The sum of these cross products is the polygon's area with a sign that depends on
            // the direction of travel, which is why the comparisons use its absolute value. It
            // also holds for the slanted box of the perspective.
            area += (a.first * b.second - b.first * a.second) / 2;
            perimeter += std::hypot(b.first - a.first, b.second - a.second);
        }
        EXPECT_NEAR(Calibrated(35), std::fabs(area), std::fabs(area) * 1e-3) << perspective;
        // A box's perimeter is its outline's less a fraction of a pixel.
        EXPECT_NEAR(Calibrated(19), perimeter, 0.5) << perspective;
        // The report is asked for real-world values with the same trailing 1 and must agree with
        // the single measurements.
        ComPtr<IDispatch> report = Create("RkTavoParticleReport");
        ASSERT_EQ(Call(vision.Get(), "ParticleReport", {Variant(picture.Get()), Variant(report.Get()), 1L}).Long(), 0);
        ComPtr<IDispatch> item = AsObject(Call(report.Get(), "Item", {1L}));
        EXPECT_NEAR(Get(item.Get(), "Area").Double(), std::fabs(area), std::fabs(area) * 1e-3) << perspective;
        ComPtr<IDispatch> centre = Child(item.Get(), "CenterOfMass");
        EXPECT_NEAR(Get(centre.Get(), "X").Double(), real[0].first, 1e-3) << perspective;
        EXPECT_NEAR(Get(centre.Get(), "Y").Double(), real[0].second, 1e-3) << perspective;
        // The box as a region of its own, quantified: the same real-world area; likewise the full report.
        ComPtr<IDispatch> global = Create("RkTavoQuantifyReport"), regions = Create("RkTavoQuantifyReport");
        // The picture serves both as the values and as the region mask: its pixels of value 1 form
        // region 1, which is the box.
        ASSERT_EQ(Call(vision.Get(), "Quantify",
                       {Variant(picture.Get()), Variant(global.Get()), Variant(regions.Get()), Variant(picture.Get())})
                      .Long(),
                  0);
        EXPECT_NEAR(Get(regions.Get(), "Surface", {1L}).Double(), std::fabs(area), std::fabs(area) * 1e-3)
            << perspective;
        ComPtr<IDispatch> full = Create("RkTavoFullParticleReport");
        ASSERT_EQ(Call(vision.Get(), "Particle", {Variant(picture.Get()), Variant(full.Get())}).Long(), 0);
        // This call has no argument that asks for real-world values, yet Surface carries the
        // calibrated area.
        EXPECT_NEAR(Get(AsObject(Call(full.Get(), "Item", {1L})).Get(), "Surface").Double(), std::fabs(area),
                    std::fabs(area) * 1e-3)
            << perspective;
    }
}
