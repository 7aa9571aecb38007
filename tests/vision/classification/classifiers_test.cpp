// Classifiers trained with feature vectors and with drawn particles, their samples, options and
// reports.
#include <cmath>
#include <string>
#include <vector>

#include "tests/support/case_folder.h"
#include "tests/vision/core/vision_fixture.h"

using namespace test;
using namespace vision_test;

namespace {

// Used here for a write to options that belong to a classifier, which are read-only.
constexpr SCODE kInvalidArgument = static_cast<SCODE>(0x800A0005);
// Used for a property value outside its allowed set or limits.
constexpr SCODE kOutOfRange = static_cast<SCODE>(0x800A017C);
constexpr double kPi = 3.14159265358979323846;

// The three outlines that Drawn can paint; they are told apart by form, not by size or position.
enum class Shape { Disc, Ring, Bar };

// The helpers cover the usual path: add samples to a classifier, train it, then classify into a
// report. Training has to come after the samples, and classifying after the training; a vector
// must have the length of those already added.
class Classifiers : public VisionTest {
  protected:
    ComPtr<IDispatch> Custom() { return Create("RkTavoCustomClassifier"); }
    // Goes through the classifier's own collection, so additions and removals made on the returned
    // object act on that classifier.
    ComPtr<IDispatch> Samples(IDispatch* classifier) { return AsObject(Get(classifier, "CustomSamples")); }
    void AddVector(IDispatch* classifier, const std::vector<double>& vector, const char* name) {
        Call(Samples(classifier).Get(), "Add", {Array1D(VT_R8, vector), Variant(name)});
    }
    // The default k of 3 is the smallest value the property accepts. Without a report the argument
    // is left out altogether instead of being passed as null, which exercises both forms of the
    // call.
    void Train(IDispatch* classifier, short method, short metric, long k = 3, IDispatch* report = nullptr) {
        ComPtr<IDispatch> options = Create("RkTavoNearestNeighborEngineOptions");
        Put(options.Get(), "Method", method);
        Put(options.Get(), "Metric", metric);
        Put(options.Get(), "K", k);
        if (report)
            Call(classifier, "TrainNearestNeighbor", {Variant(options.Get()), Variant(report)});
        else
            Call(classifier, "TrainNearestNeighbor", {Variant(options.Get())});
    }
    // The report is new for each question, so a name left from an earlier answer cannot pass for
    // the result.
    std::string ClassOf(IDispatch* classifier, const std::vector<double>& vector) {
        ComPtr<IDispatch> report = Create("RkTavoClassifierReport");
        Call(classifier, "CustomClassify", {Array1D(VT_R8, vector), Variant(report.Get())});
        return Get(report.Get(), "BestClassName").Text();
    }
    // Three classes of two samples each, apart along both axes.
    ComPtr<IDispatch> ThreeClasses() {
        // The order of the additions matters to callers: they expect class low first, the distance
        // from low to high as the second table entry, and sample 3 to be labelled high.
        ComPtr<IDispatch> classifier = Custom();
        AddVector(classifier.Get(), {0, 0}, "low");
        AddVector(classifier.Get(), {1, 0}, "low");
        AddVector(classifier.Get(), {10, 10}, "high");
        AddVector(classifier.Get(), {11, 10}, "high");
        AddVector(classifier.Get(), {0, 10}, "left");
        AddVector(classifier.Get(), {0, 11}, "left");
        return classifier;
    }

    // A bright shape on a dark 120 x 120 image: a disc of radius `size`, a ring of that outer radius
    // and half its inner radius, or a bar `size` long and a fifth as wide, turned by `angle` degrees.
    ComPtr<IDispatch> Drawn(Shape shape, double size, double angle = 0, double cx = 60, double cy = 60) {
        const int side = 120;
        std::vector<double> pixels(side * side, 0);
        // The angle is given in degrees, and the library functions take radians.
        const double c = std::cos(angle * kPi / 180), s = std::sin(angle * kPi / 180);
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                const double dx = x - cx, dy = y - cy, r = std::hypot(dx, dy);
                // Turns the offset from the centre into the bar's own axes: u runs along the bar
                // and v across it. The disc and the ring use the distance r instead, so the angle
                // has no effect on them.
                const double u = dx * c + dy * s, v = -dx * s + dy * c;
                bool inside = false;
                if (shape == Shape::Disc) inside = r <= size;
                if (shape == Shape::Ring) inside = r <= size && r >= size / 2;
                // These are half extents: a bar of size 50 reaches 25 to either side along its
                // length and 5 across, so it is 50 by 10 pixels.
                if (shape == Shape::Bar) inside = std::fabs(u) <= size / 2 && std::fabs(v) <= size / 10;
                // The value 200 lies inside the default manual threshold of 1 to 255 and the
                // background 0 lies below it, so the drawn pixels become the particle without
                // further settings.
                if (inside) pixels[y * side + x] = 200;
            }
        return MakeImage(0, side, side, pixels);
    }
};

// The pointer belongs to the result passed in and is valid only while that object lives, so a
// named result is needed, not a temporary used after its statement.
const char* Description(const CallResult& result) { return result.description.c_str(); }

}  // namespace

TEST_F(Classifiers, NewObjectsHoldTheirDefaults) {
    ComPtr<IDispatch> custom = Custom();
    EXPECT_EQ(Get(custom.Get(), "Type").Long(), 0);
    EXPECT_EQ(Get(custom.Get(), "EngineType").Long(), 0);
    // The defaults are read through the classifier's own options, which are present before any
    // training.
    ComPtr<IDispatch> own = AsObject(Get(custom.Get(), "NearestNeighborOptions"));
    EXPECT_EQ(Get(own.Get(), "Method").Long(), 0);
    EXPECT_EQ(Get(own.Get(), "Metric").Long(), 1);
    EXPECT_EQ(Get(own.Get(), "K").Long(), 3);

    ComPtr<IDispatch> particle = AsObject(Call(vision.Get(), "CreateRkTavoParticleClassifier"));
    EXPECT_EQ(Get(particle.Get(), "Type").Long(), 1);
    ComPtr<IDispatch> pre = AsObject(Get(particle.Get(), "PreprocessingOptions"));
    // A manual threshold is on from the start, so the range 1 to 255 checked next is what
    // separates particle from background by default.
    EXPECT_TRUE(Get(pre.Get(), "ManualThreshold").Bool());
    ComPtr<IDispatch> manual = AsObject(Get(pre.Get(), "ManualThresholdRange"));
    EXPECT_EQ(Get(manual.Get(), "Min").Double(), 1.0);
    EXPECT_EQ(Get(manual.Get(), "Max").Double(), 255.0);
    ComPtr<IDispatch> limits = AsObject(Get(pre.Get(), "Limits"));
    EXPECT_EQ(Get(limits.Get(), "Max").Double(), 255.0);
    EXPECT_EQ(Get(pre.Get(), "AutoThresholdMethod").Long(), 0);
    EXPECT_EQ(Get(pre.Get(), "ParticleType").Long(), 0);
    EXPECT_FALSE(Get(pre.Get(), "RejectBorder").Bool());
    EXPECT_EQ(Get(pre.Get(), "NumErosions").Long(), 0);
    ComPtr<IDispatch> options = AsObject(Get(particle.Get(), "ClassifierOptions"));
    // Zero for both dependences means that size and mirroring do not count unless a caller asks
    // for it; the sorting by shape below relies on this.
    EXPECT_EQ(Get(options.Get(), "ScaleDependence").Double(), 0.0);
    EXPECT_EQ(Get(options.Get(), "MirrorDependence").Double(), 0.0);

    ComPtr<IDispatch> report = Create("RkTavoClassifierReport");
    EXPECT_EQ(Get(report.Get(), "BestClassName").Text(), "");
    EXPECT_EQ(Get(AsObject(Get(report.Get(), "AllScores")).Get(), "Count").Long(), 0);
    ComPtr<IDispatch> training = Create("RkTavoNearestNeighborTrainingReport");
    // An unfilled training report gives Null for its table, while the arrays of an unfilled
    // accuracy report give Empty. Scripts test for these differently, so the two must not be
    // merged.
    EXPECT_EQ(Get(training.Get(), "ClassDistancesTable").Type(), VT_NULL);
    ComPtr<IDispatch> accuracy = Create("RkTavoClassifierAccuracyReport");
    EXPECT_EQ(Get(accuracy.Get(), "Accuracy").Double(), 0.0);
    for (const char* name : {"ClassNames", "ClassAccuracy", "ClassPredictiveValue", "ClassificationDistribution"})
        EXPECT_EQ(Get(accuracy.Get(), name).Type(), VT_EMPTY) << name;
}

TEST_F(Classifiers, OptionValuesAreChecked) {
    ComPtr<IDispatch> options = Create("RkTavoNearestNeighborEngineOptions");
    // The lower limit is tried from both sides: 3 is taken and 2 is refused.
    EXPECT_EQ(TryPut(options.Get(), "K", 3L).hr, S_OK);
    const CallResult k = TryPut(options.Get(), "K", 2L);
    EXPECT_EQ(k.scode, kOutOfRange);
    EXPECT_STREQ(Description(k), "This property must be at least 3.");
    EXPECT_EQ(TryPut(options.Get(), "Method", short{3}).scode, kOutOfRange);
    EXPECT_EQ(TryPut(options.Get(), "Metric", short{-1}).scode, kOutOfRange);

    // A classifier's own options refuse every change, valid or not, before any value test.
    ComPtr<IDispatch> custom = Custom();
    ComPtr<IDispatch> own = AsObject(Get(custom.Get(), "NearestNeighborOptions"));
    // 5 would be valid elsewhere and 1 would not, yet both get the same refusal. This shows that
    // ownership is checked before the limit of 3.
    for (long value : {5L, 1L}) {
        const CallResult refused = TryPut(own.Get(), "K", value);
        EXPECT_EQ(refused.scode, kInvalidArgument);
        // A search backwards from position 0 finds the text only at the very start, so this is a
        // prefix test; what follows the two spaces is left open.
        EXPECT_EQ(refused.description.rfind("This property cannot be set on the RkTavoClassifier object.  ", 0), 0u)
            << refused.description;
    }

    ComPtr<IDispatch> particle = Create("RkTavoParticleClassifier");
    ComPtr<IDispatch> pre = AsObject(Get(particle.Get(), "PreprocessingOptions"));
    // The numbers 5 and 2 lie outside the sets allowed for these two properties.
    EXPECT_EQ(TryPut(pre.Get(), "AutoThresholdMethod", short{5}).scode, kOutOfRange);
    EXPECT_EQ(TryPut(pre.Get(), "ParticleType", short{2}).scode, kOutOfRange);
    EXPECT_EQ(TryPut(pre.Get(), "NumErosions", -1L).description, "Value must be non-negative.");
    EXPECT_EQ(TryPut(pre.Get(), "NumErosions", 0L).hr, S_OK);
    // Bounds arrive one at a time: a minimum above the maximum is taken.
    ComPtr<IDispatch> manual = AsObject(Get(pre.Get(), "ManualThresholdRange"));
    Call(manual.Get(), "Initialize", {300.0f, 10.0f});
    // Both bounds read back as given, neither swapped nor cut to 255.
    EXPECT_EQ(Get(manual.Get(), "Min").Double(), 300.0);
    EXPECT_EQ(Get(manual.Get(), "Max").Double(), 10.0);
    // The session refuses a dependence above 1000: the old value stays and the error is raised.
    ComPtr<IDispatch> options2 = AsObject(Get(particle.Get(), "ClassifierOptions"));
    Put(options2.Get(), "ScaleDependence", 20.0f);
    EXPECT_NE(TryPut(options2.Get(), "ScaleDependence", 2000.0f).scode, 0);
    EXPECT_EQ(Get(options2.Get(), "ScaleDependence").Double(), 20.0);
}

TEST_F(Classifiers, NearestNeighboursClassifyVectors) {
    ComPtr<IDispatch> classifier = ThreeClasses();
    ComPtr<IDispatch> training = Create("RkTavoNearestNeighborTrainingReport");
    // Method 1 and metric 2 differ from the defaults 0 and 1, so reading them back from the
    // classifier's own options proves that training copied them there.
    Train(classifier.Get(), 1, 2, 3, training.Get());
    EXPECT_EQ(Get(classifier.Get(), "EngineType").Long(), 1);
    ComPtr<IDispatch> own = AsObject(Get(classifier.Get(), "NearestNeighborOptions"));
    EXPECT_EQ(Get(own.Get(), "Method").Long(), 1);
    EXPECT_EQ(Get(own.Get(), "Metric").Long(), 2);

    long columns = 0, rows = 0;
    const std::vector<double> table = Elements(Get(training.Get(), "ClassDistancesTable"), &columns, &rows);
    EXPECT_EQ(columns, 3);
    EXPECT_EQ(rows, 3);
    // The class means are (0.5, 0) and (10.5, 10), about 14.14 apart; the expected 14.5 with a
    // tolerance of 1 allows for that.
    EXPECT_NEAR(table[1], std::hypot(10.5, 10), 1.0);  // low to high
    ComPtr<IDispatch> scores = AsObject(Get(training.Get(), "ClassScores"));
    ASSERT_EQ(Get(scores.Get(), "Count").Long(), 3);
    ComPtr<IDispatch> first = AsObject(Call(scores.Get(), "Item", {1L}));
    EXPECT_EQ(Get(first.Get(), "ClassName").Text(), "low");
    EXPECT_EQ(Get(first.Get(), "Count").Long(), 2);
    // The two samples of low differ in x alone, 0 and 1. Both lie 0.5 from their mean, so the
    // deviation is 0.5; dividing by n - 1 would give about 0.71.
    EXPECT_NEAR(Get(first.Get(), "StandardDeviation").Double(), 0.5, 1e-6);

    // The points lie close to one class and far from the others, so the three methods have to
    // agree.
    for (short method : {0, 1, 2}) {
        Train(classifier.Get(), method, 2);
        EXPECT_EQ(ClassOf(classifier.Get(), {2, 1}), "low") << method;
        EXPECT_EQ(ClassOf(classifier.Get(), {9, 12}), "high") << method;
        EXPECT_EQ(ClassOf(classifier.Get(), {-1, 9}), "left") << method;
    }
    // Trains again because the loop ended with method 2, and the distance checked below is that to
    // the nearest sample.
    Train(classifier.Get(), 0, 2);
    ComPtr<IDispatch> report = Create("RkTavoClassifierReport");
    // The point (0.5, 0) is midway between the two low samples, 0.5 from either, so it does not
    // matter which one counts as nearest.
    Call(classifier.Get(), "CustomClassify", {Array1D(VT_R8, {0.5, 0}), Variant(report.Get())});
    EXPECT_GT(Get(report.Get(), "ClassificationScore").Double(), 900);
    EXPECT_GT(Get(report.Get(), "IdentificationScore").Double(), 400);
    ComPtr<IDispatch> all = AsObject(Get(report.Get(), "AllScores"));
    ASSERT_EQ(Get(all.Get(), "Count").Long(), 3);
    // The scores are ordered by closeness, so item 1 is the best class.
    ComPtr<IDispatch> nearest = AsObject(Call(all.Get(), "Item", {1L}));
    EXPECT_EQ(Get(nearest.Get(), "ClassName").Text(), "low");
    EXPECT_NEAR(Get(nearest.Get(), "Distance").Double(), 0.5, 1e-6);
    // A write to the report re-makes its scores: the item taken before is cut loose.
    Put(report.Get(), "ClassificationScore", 1.0f);
    // Any script that keeps a score item must fetch it again after writing to the report.
    EXPECT_EQ(Try(nearest.Get(), "Distance").description, "Can't access item");
    Put(report.Get(), "BestClassName", Variant("abc"));
    EXPECT_EQ(Get(report.Get(), "BestClassName").Text(), "abc");

    ComPtr<IDispatch> accuracy = Create("RkTavoClassifierAccuracyReport");
    Call(classifier.Get(), "GetAccuracy", {Variant(accuracy.Get())});
    EXPECT_EQ(Get(accuracy.Get(), "Accuracy").Double(), 1.0);
    const Variant names = Get(accuracy.Get(), "ClassNames");
    // The assertion guards the type of the names array: these are strings, whereas the figures
    // below are numbers.
    ASSERT_EQ(names.Type(), VT_ARRAY | VT_BSTR);
    EXPECT_EQ(Elements(Get(accuracy.Get(), "ClassAccuracy")), (std::vector<double>{1, 1, 1}));
    EXPECT_EQ(Elements(Get(accuracy.Get(), "ClassPredictiveValue")).size(), 3u);
    const std::vector<double> distribution =
        Elements(Get(accuracy.Get(), "ClassificationDistribution"), &columns, &rows);
    EXPECT_EQ(columns, 3);
    // The table has one row and one column per class. The 2s on the diagonal are the two samples
    // of each class, all classified as their own.
    EXPECT_EQ(distribution, (std::vector<double>{2, 0, 0, 0, 2, 0, 0, 0, 2}));
}

TEST_F(Classifiers, TheMetricsDisagreeWhereGeometrySaysTheyMust) {
    // From the origin, "wide" lies 3 away along one axis, "square" 2 along both: the largest
    // difference and the Euclidean distance prefer "square", the sum of differences "wide".
    ComPtr<IDispatch> classifier = Custom();
    AddVector(classifier.Get(), {3, 0}, "wide");
    AddVector(classifier.Get(), {2, 2}, "square");
    // Metric 0 takes the largest difference, 3 against 2, and picks square. Metric 1 adds the
    // differences, 3 against 4, and picks wide. Metric 2 is the straight distance, 3 against about
    // 2.83, and picks square.
    const struct {
        short metric;
        const char* expected;
    } cases[] = {{0, "square"}, {1, "wide"}, {2, "square"}};
    for (const auto& c : cases) {
        Train(classifier.Get(), 0, c.metric);
        EXPECT_EQ(ClassOf(classifier.Get(), {0, 0}), c.expected) << c.metric;
    }
}

TEST_F(Classifiers, BadInputRaisesAndLosesNoSample) {
    ComPtr<IDispatch> classifier = Custom();
    ComPtr<IDispatch> report = Create("RkTavoClassifierReport");
    // The first sample fixes the vector length at 2; the tests below count on this one staying in
    // place through the refusals.
    AddVector(classifier.Get(), {1, 2}, "a");
    // Not trained yet.
    EXPECT_NE(Try(classifier.Get(), "CustomClassify", {Array1D(VT_R8, {1, 2}), Variant(report.Get())}).scode, 0);
    // A vector of another length.
    EXPECT_NE(Try(Samples(classifier.Get()).Get(), "Add", {Array1D(VT_R8, {1, 2, 3}), Variant("b")}).scode, 0);
    // The refused vector of three must not have been stored in part.
    EXPECT_EQ(Get(Samples(classifier.Get()).Get(), "Count").Long(), 1);
    // Only an array of doubles is a feature vector.
    const Variant wrong[] = {Array1D(VT_I4, {1, 2}), Variant(1.5)};
    for (const Variant& vector : wrong) {
        EXPECT_EQ(Try(classifier.Get(), "CustomClassify", {vector, Variant(report.Get())}).hr, DISP_E_TYPEMISMATCH);
        EXPECT_EQ(Try(Samples(classifier.Get()).Get(), "Add", {vector, Variant("b")}).hr, DISP_E_TYPEMISMATCH);
    }
    EXPECT_EQ(Get(Samples(classifier.Get()).Get(), "Count").Long(), 1);
    // A typed reference to a double array is refused too; a script's variable holding one is its value.
    Variant doubles = Array1D(VT_R8, {1, 2});
    // Built by hand, since the Variant helper makes a reference to a whole Variant. It points at
    // the array inside doubles and does not own it, so doubles has to outlive the call and typed
    // must not be cleared.
    VARIANT typed;
    VariantInit(&typed);
    typed.vt = VT_BYREF | VT_ARRAY | VT_R8;
    typed.pparray = &doubles.Get()->parray;
    EXPECT_EQ(Try(classifier.Get(), "CustomClassify", {Variant(typed), Variant(report.Get())}).hr, DISP_E_TYPEMISMATCH);
    Call(Samples(classifier.Get()).Get(), "Add", {Variant::ByRef(&doubles), Variant("b")});
    // The count rises from 1 to 2, so the value behind the reference was taken as a vector of the
    // right length.
    EXPECT_EQ(Get(Samples(classifier.Get()).Get(), "Count").Long(), 2);
    // A training without samples is refused and leaves the engine as it was.
    ComPtr<IDispatch> empty = Custom();
    ComPtr<IDispatch> options = Create("RkTavoNearestNeighborEngineOptions");
    EXPECT_NE(Try(empty.Get(), "TrainNearestNeighbor", {Variant(options.Get())}).scode, 0);
    // The engine type stays 0, the same as on a classifier that was never trained.
    EXPECT_EQ(Get(empty.Get(), "EngineType").Long(), 0);
    EXPECT_EQ(Try(classifier.Get(), "Classify", {Variant(static_cast<IDispatch*>(nullptr)), Variant(report.Get())})
                  .description,
              "Invalid Image object.");
}

TEST_F(Classifiers, SamplesFollowTheSession) {
    ComPtr<IDispatch> classifier = Custom();
    AddVector(classifier.Get(), {1.5, 2.5}, "a");
    AddVector(classifier.Get(), {2, 2}, "b");
    AddVector(classifier.Get(), {3, 3}, "c");
    ComPtr<IDispatch> samples = Samples(classifier.Get());
    // Items 1 to 3 are fetched before the removal to see how objects already held behave when the
    // numbering below them moves.
    ComPtr<IDispatch> first = AsObject(Call(samples.Get(), "Item", {1L}));
    long columns = 0;
    EXPECT_EQ(Elements(Get(first.Get(), "FeatureVector"), &columns), (std::vector<double>{1.5, 2.5}));
    ComPtr<IDispatch> second = AsObject(Call(samples.Get(), "Item", {2L}));
    ComPtr<IDispatch> third = AsObject(Call(samples.Get(), "Item", {3L}));
    Call(samples.Get(), "Remove", {2L});
    EXPECT_EQ(Get(samples.Get(), "Count").Long(), 2);
    // The third sample is now number 2, but the object held for it still shows its own name. An
    // item follows its sample, not its position.
    EXPECT_EQ(Get(third.Get(), "ClassName").Text(), "c");
    // Relabelling reaches the session: training sees the new class.
    Put(third.Get(), "ClassName", Variant("a"));
    EXPECT_EQ(Get(third.Get(), "ClassName").Text(), "a");
    Train(classifier.Get(), 0, 1);
    ComPtr<IDispatch> accuracy = Create("RkTavoClassifierAccuracyReport");
    Call(classifier.Get(), "GetAccuracy", {Variant(accuracy.Get())});
    // With b removed and c renamed to a, one class is left, so the accuracy array has one entry.
    EXPECT_EQ(Elements(Get(accuracy.Get(), "ClassAccuracy")).size(), 1u);
    // The removed sample views nothing: it neither reads nor relabels another one.
    EXPECT_EQ(Try(second.Get(), "ClassName").description, "Can't access item");
    // Were the removed item still bound to position 2, this write would rename the sample that
    // moved there; the next check rules that out.
    EXPECT_EQ(TryPut(second.Get(), "ClassName", Variant("z")).description, "Can't access item");
    EXPECT_EQ(Get(third.Get(), "ClassName").Text(), "a");
    // Two samples are left, so index 5 is past the end. The refusal must not remove anything.
    EXPECT_EQ(Try(samples.Get(), "Remove", {5L}).description, "Invalid index");
    Call(samples.Get(), "RemoveAll");
    EXPECT_EQ(Get(samples.Get(), "Count").Long(), 0);

    // A sample of no classifier keeps its name in its own record.
    ComPtr<IDispatch> alone = Create("RkTavoClassifierSample");
    EXPECT_EQ(Get(alone.Get(), "ClassName").Text(), "");
    Put(alone.Get(), "ClassName", Variant("x"));
    EXPECT_EQ(Get(alone.Get(), "ClassName").Text(), "x");
    // Nor has a custom one a vector: it reads as an empty VARIANT.
    ComPtr<IDispatch> custom = Create("RkTavoCustomClassifierSample");
    EXPECT_EQ(Get(custom.Get(), "FeatureVector").Type(), VT_EMPTY);
}

TEST_F(Classifiers, ChildrenOfAGoneClassifierCannotBeReached) {
    // Declared outside the block so that the three children outlive the classifier, whose last
    // reference held by the test ends with the block.
    ComPtr<IDispatch> own, samples, item;
    {
        ComPtr<IDispatch> classifier = Custom();
        AddVector(classifier.Get(), {1, 2}, "a");
        own = AsObject(Get(classifier.Get(), "NearestNeighborOptions"));
        samples = Samples(classifier.Get());
        item = AsObject(Call(samples.Get(), "Item", {1L}));
    }
    // Holding a child does not keep its classifier usable. Options, samples and items answer with
    // the same error, for reading as well as for adding.
    EXPECT_EQ(Try(own.Get(), "K").description, "Can't access item");
    EXPECT_EQ(Try(item.Get(), "ClassName").description, "Can't access item");
    EXPECT_EQ(Try(samples.Get(), "Add", {Array1D(VT_R8, {1, 2}), Variant("b")}).description, "Can't access item");
}

TEST_F(Classifiers, ParticlesAreSortedByShape) {
    ComPtr<IDispatch> classifier = Create("RkTavoParticleClassifier");
    ComPtr<IDispatch> samples = AsObject(Get(classifier.Get(), "Samples"));
    // Two sizes of each shape are taught. The bars are 2.5 times as long as the given size, 50 and
    // 87.5 pixels, and stand at 10 degrees.
    for (double size : {20.0, 35.0}) {
        Call(samples.Get(), "Add", {Variant(Drawn(Shape::Disc, size).Get()), Variant("disc")});
        Call(samples.Get(), "Add", {Variant(Drawn(Shape::Ring, size).Get()), Variant("ring")});
        Call(samples.Get(), "Add", {Variant(Drawn(Shape::Bar, 2.5 * size, 10).Get()), Variant("bar")});
    }
    ASSERT_EQ(Get(samples.Get(), "Count").Long(), 6);
    ComPtr<IDispatch> thumbnail = NewImage();
    Call(AsObject(Call(samples.Get(), "Item", {1L})).Get(), "GetThumbnail", {Variant(thumbnail.Get())});
    // The thumbnail has the full width of the drawn image, 120 pixels.
    EXPECT_EQ(Get(thumbnail.Get(), "Width").Long(), 120);
    Train(classifier.Get(), 0, 2);
    ComPtr<IDispatch> report = Create("RkTavoClassifierReport");
    // The sizes, angles and centre differ from the training pictures, so a match must come from
    // the form. The shapes still fit in the 120 x 120 image around (55, 62): the largest ring,
    // radius 50, reaches row 112.
    const struct {
        Shape shape;
        double size, angle;
        const char* expected;
    } cases[] = {
        {Shape::Disc, 27, 0, "disc"}, {Shape::Disc, 45, 0, "disc"}, {Shape::Ring, 27, 0, "ring"},
        {Shape::Ring, 50, 0, "ring"}, {Shape::Bar, 60, 75, "bar"},  {Shape::Bar, 100, -40, "bar"},
    };
    for (const auto& c : cases) {
        Call(classifier.Get(), "Classify",
             {Variant(Drawn(c.shape, c.size, c.angle, 55, 62).Get()), Variant(report.Get())});
        EXPECT_EQ(Get(report.Get(), "BestClassName").Text(), c.expected) << c.size << " " << c.angle;
    }
    // An image without a particle gives the library's error.
    EXPECT_NE(Try(classifier.Get(), "Classify",
                  {Variant(MakeImage(0, 8, 8, std::vector<double>(64, 0)).Get()), Variant(report.Get())})
                  .scode,
              0);
}

namespace {

// Adds temporary files to the classifier helpers. Paths are noted when they are handed out, so the
// files are deleted even if a test stops halfway.
class ClassifierFiles : public Classifiers {
  protected:
    // Deleting a path whose file was never made just fails without effect, as with the name used
    // for a missing file. The base class is torn down last.
    void TearDown() override {
        for (const std::string& path : written) DeleteFileA(path.c_str());
        Classifiers::TearDown();
    }
    // The process number in the name keeps test programs that run side by side from overwriting
    // one another's files. The result is a copy, so it stays valid when the list grows with the
    // next call.
    std::string Path(const char* name) {
        char folder[MAX_PATH];
        GetTempPathA(MAX_PATH, folder);
        written.push_back(std::string(folder) + "rktavo_" + std::to_string(GetCurrentProcessId()) + "_" + name);
        return written.back();
    }
    // Starts from an empty Variant, so the control creates the classifier. Without a description
    // the last argument is left out, which also covers the short form of the call.
    ComPtr<IDispatch> Read(const std::string& path, short mode = 0, Variant* description = nullptr) {
        Variant classifier;
        if (description)
            Call(vision.Get(), "ReadClassifierFile",
                 {Variant::ByRef(&classifier), Variant(path.c_str()), mode, Variant::ByRef(description)});
        else
            Call(vision.Get(), "ReadClassifierFile", {Variant::ByRef(&classifier), Variant(path.c_str()), mode});
        return AsObject(classifier);
    }
    std::vector<std::string> written;
};

}  // namespace

TEST_F(ClassifierFiles, AClassifierAnswersAlikeAfterItsFile) {
    ComPtr<IDispatch> classifier = ThreeClasses();
    // The method, metric and K all differ from the defaults 0, 1 and 3, so a reader that dropped
    // the options and fell back to the defaults would be caught below.
    Train(classifier.Get(), 1, 0, 5);
    const std::string path = Path("three.clf");
    Call(vision.Get(), "WriteClassifierFile",
         {Variant(classifier.Get()), Variant(path.c_str()), short{0}, Variant("parts")});
    Variant description;
    ComPtr<IDispatch> read = Read(path, 0, &description);
    ASSERT_TRUE(read);
    EXPECT_EQ(description.Text(), "parts");
    EXPECT_EQ(Get(read.Get(), "Type").Long(), 0);
    EXPECT_EQ(Get(read.Get(), "EngineType").Long(), 1);
    ComPtr<IDispatch> own = AsObject(Get(read.Get(), "NearestNeighborOptions"));
    EXPECT_EQ(Get(own.Get(), "Method").Long(), 1);
    EXPECT_EQ(Get(own.Get(), "Metric").Long(), 0);
    EXPECT_EQ(Get(own.Get(), "K").Long(), 5);
    ComPtr<IDispatch> samples = Samples(read.Get());
    ASSERT_EQ(Get(samples.Get(), "Count").Long(), 6);
    // Sample 3 was the first one labelled high, so the file keeps the order of the samples as well
    // as their names.
    EXPECT_EQ(Get(AsObject(Call(samples.Get(), "Item", {3L})).Get(), "ClassName").Text(), "high");
    // The read classifier is not trained again before it answers, so the trained engine must have
    // come from the file too.
    for (const std::vector<double>& input : {std::vector<double>{2, 1}, {9, 12}, {-1, 9}})
        EXPECT_EQ(ClassOf(read.Get(), input), ClassOf(classifier.Get(), input));

    // A particle classifier comes back as one, with its options.
    ComPtr<IDispatch> particle = Create("RkTavoParticleClassifier");
    // The default is 0, so the 2 read back later can come only from the file.
    Put(AsObject(Get(particle.Get(), "PreprocessingOptions")).Get(), "NumErosions", 2L);
    Call(AsObject(Get(particle.Get(), "Samples")).Get(), "Add",
         {Variant(Drawn(Shape::Disc, 20).Get()), Variant("disc")});
    const std::string particlePath = Path("particle.clf");
    Call(vision.Get(), "WriteClassifierFile", {Variant(particle.Get()), Variant(particlePath.c_str()), short{0}});
    ComPtr<IDispatch> readParticle = Read(particlePath);
    EXPECT_EQ(Get(readParticle.Get(), "Type").Long(), 1);
    // This classifier was written untrained and must come back untrained.
    EXPECT_EQ(Get(readParticle.Get(), "EngineType").Long(), 0);
    EXPECT_EQ(Get(AsObject(Get(readParticle.Get(), "PreprocessingOptions")).Get(), "NumErosions").Long(), 2);
    ComPtr<IDispatch> thumbnail = NewImage();
    Call(AsObject(Call(AsObject(Get(readParticle.Get(), "Samples")).Get(), "Item", {1L})).Get(), "GetThumbnail",
         {Variant(thumbnail.Get())});
    // The sample's picture is stored with it: the thumbnail comes from the file and has the
    // original width.
    EXPECT_EQ(Get(thumbnail.Get(), "Width").Long(), 120);

    // Reading the other kind into an existing classifier raises whatever ExceptionOnError says and
    // leaves the classifier as it was, in every mode.
    Put(vision.Get(), "ExceptionOnError", false);
    for (short mode : {0, 1, 2}) {
        // The variable already holds a custom classifier, which makes the call read into that
        // object instead of creating one.
        Variant target(classifier.Get());
        const CallResult refused =
            Try(vision.Get(), "ReadClassifierFile", {Variant::ByRef(&target), Variant(particlePath.c_str()), mode});
        EXPECT_EQ(refused.scode, static_cast<SCODE>(0x800A7A97)) << mode;
        EXPECT_EQ(Get(Samples(classifier.Get()).Get(), "Count").Long(), 6) << mode;
        // Classifying still works after the refusal, so the trained engine was kept along with the
        // six samples.
        EXPECT_EQ(ClassOf(classifier.Get(), {2, 1}), "low") << mode;
    }
    // Reading samples only into an existing classifier keeps the object and its engine.
    ComPtr<IDispatch> other = Custom();
    // A vector of one element is incompatible with the file's vectors of two, so the read has to
    // replace the samples and cannot append: the count becomes 6, not 7.
    AddVector(other.Get(), {5}, "x");
    Variant target(other.Get());
    Call(vision.Get(), "ReadClassifierFile", {Variant::ByRef(&target), Variant(path.c_str()), short{1}});
    // Compares the pointers, because a new object with the same contents would not update the one
    // the caller holds.
    EXPECT_EQ(AsObject(target).Get(), other.Get());
    EXPECT_EQ(Get(Samples(other.Get()).Get(), "Count").Long(), 6);
}

TEST_F(ClassifierFiles, BadFilesAndDescriptionsAreRefused) {
    ComPtr<IDispatch> classifier = ThreeClasses();
    const std::string path = Path("bad.clf");
    // A number is not accepted as the description, although the classifier and the path are valid.
    EXPECT_EQ(Try(vision.Get(), "WriteClassifierFile", {Variant(classifier.Get()), Variant(path.c_str()), short{0}, 5L})
                  .description,
              "Value is illegal.");
    Call(vision.Get(), "WriteClassifierFile",
         {Variant(classifier.Get()), Variant(path.c_str()), short{0}, Variant("")});
    // A file cut short is damaged: no classifier comes of it.
    std::vector<char> bytes = ReadFile(std::wstring(path.begin(), path.end()));
    // Guards the subtraction below: with fewer than 9 bytes the unsigned size would wrap round to
    // a huge length.
    ASSERT_GT(bytes.size(), 40u);
    // The file is emptied and written again without its last 9 bytes. The handle allows no
    // sharing, so it has to be closed before the control can open the file.
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD done = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size() - 9), &done, nullptr);
    CloseHandle(file);
    Put(vision.Get(), "ExceptionOnError", false);
    Variant none;
    EXPECT_NE(Call(vision.Get(), "ReadClassifierFile", {Variant::ByRef(&none), Variant(path.c_str()), short{0}}).Long(),
              0);
    // After the failure the variable is still Empty, so no half-read classifier reaches the
    // caller.
    EXPECT_EQ(none.Type(), VT_EMPTY);
    // The path is a temporary string, which lives until the whole statement ends, so its pointer
    // is still good while the argument is built.
    EXPECT_NE(Call(vision.Get(), "ReadClassifierFile",
                   {Variant::ByRef(&none), Variant(Path("missing.clf").c_str()), short{0}})
                  .Long(),
              0);
}
