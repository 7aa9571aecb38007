// Classifier sessions: the samples, the nearest-neighbour engine and what it reports. A particle
// session describes the largest particle of an image by shape features that ignore position, angle
// and, as its options say, scale and mirroring; a custom session takes the caller's vectors.
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "hvvision/hvvision.h"
#include "libraries/hvvision/analysis/analysis_common.h"
#include "libraries/hvvision/analysis/particle_measures.h"
#include "libraries/hvvision/classification/classifier.h"
#include "libraries/hvvision/core/library.h"
#include "libraries/hvvision/handle/handles.h"
#include "libraries/hvvision/region/contour.h"

namespace hv {

// Stores labelled feature vectors in a session and names the class of a new input by its distance
// to them. InputVector supplies the vector: a custom session copies the caller's numbers, a
// particle session goes through LargestParticle and ParticleFeatures. Training keeps only the
// engine options and a flag; class lists, means and spreads are worked out from the current
// samples on demand, so samples added or relabelled later count without training again.
// Classifying needs a trained session with at least one sample.
ClassifierSession& SessionArgument(void* session) {
    // The kind test guards the cast: static_cast checks nothing, so a block of another kind would
    // otherwise be read as a session.
    Require(session != nullptr && IsBlockOfKind(session, BlockKind::Classifier), kTavoErrorInvalidParameter);
    return *static_cast<ClassifierSession*>(session);
}

namespace {

std::string NameArgument(const char* name) {
    Require(name != nullptr, kTavoErrorNullString);
    return name;
}

// Compares as many elements as `a` has and indexes `b` without a check, so both vectors need the
// same length. Differences of 3 and 4 give 4 for the maximum, 7 for the sum and 5 for the
// Euclidean metric.
double Distance(const std::vector<double>& a, const std::vector<double>& b, int32_t metric) {
    double result = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        const double d = std::fabs(a[i] - b[i]);
        if (metric == kTavoMetricMaximum)
            result = std::max(result, d);
        else if (metric == kTavoMetricSum)
            result += d;
        else
            result += d * d;
    }
    return metric == kTavoMetricEuclidean ? std::sqrt(result) : result;
}

// The classes in the order of their first samples, and each sample's class.
struct Classes {
    std::vector<std::string> names;
    std::vector<int> of;  // per sample
};
// Derives the grouping from the names at the time of the call, so adding, deleting or relabelling
// needs no bookkeeping. Samples named a, b, a give names {a, b} and of {0, 1, 0}. The indices hold
// only until the samples change.
Classes ClassesOf(const ClassifierSession& session) {
    Classes classes;
    for (const ClassifierSample& sample : session.samples) {
        auto found = std::find(classes.names.begin(), classes.names.end(), sample.name);
        if (found == classes.names.end()) {
            classes.names.push_back(sample.name);
            classes.of.push_back(static_cast<int>(classes.names.size()) - 1);
        } else {
            classes.of.push_back(static_cast<int>(found - classes.names.begin()));
        }
    }
    return classes;
}

// Averages the features of each class without the sample `skip`; -1 matches no index and keeps
// all. Members (1, 4) and (3, 8) have the mean (2, 6).
std::vector<std::vector<double>> ClassMeans(const ClassifierSession& session, const Classes& classes, int skip) {
    const size_t length = session.length;
    std::vector<std::vector<double>> means(classes.names.size(), std::vector<double>(length, 0.0));
    std::vector<int> counts(classes.names.size(), 0);
    for (size_t s = 0; s < session.samples.size(); ++s) {
        if (static_cast<int>(s) == skip) continue;
        const int c = classes.of[s];
        ++counts[c];
        for (size_t i = 0; i < length; ++i) means[c][i] += session.samples[s].features[i];
    }
    // A class whose only member was skipped keeps a zero vector, which is not a real mean; Decide
    // filters such classes out with `present`.
    for (size_t c = 0; c < means.size(); ++c)
        if (counts[c])
            for (double& v : means[c]) v /= counts[c];
    return means;
}

// The spread of each class: the root mean square distance of its members to their mean.
std::vector<double> ClassSpreads(const ClassifierSession& session, const Classes& classes, int32_t metric) {
    // Skips nothing, so the spread that Decide uses includes a left-out sample as well. Two
    // members at 1 and 3 with one feature have mean 2 and spread 1; a lone member has spread 0.
    const auto means = ClassMeans(session, classes, -1);
    std::vector<double> sums(classes.names.size(), 0.0);
    std::vector<int> counts(classes.names.size(), 0);
    for (size_t s = 0; s < session.samples.size(); ++s) {
        const int c = classes.of[s];
        const double d = Distance(session.samples[s].features, means[c], metric);
        sums[c] += d * d;
        ++counts[c];
    }
    for (size_t c = 0; c < sums.size(); ++c) sums[c] = counts[c] ? std::sqrt(sums[c] / counts[c]) : 0.0;
    return sums;
}

// Both scores run from 0 to 1000: classification tells how clearly the best class beats the
// runner-up, identification how near the input is to it compared with the class's own spread.
struct Decision {
    int best = -1;
    std::vector<double> distances;  // per class: nearest member, or the mean for the mean method
    double classification = 0, identification = 0;
};

// Decides the class of a vector; the sample `skip` takes no part (-1: all do).
Decision Decide(const ClassifierSession& session, const Classes& classes, const std::vector<double>& input, int skip) {
    const Priv_NearestNeighborOptions& options = session.engine;
    // There must be at least one class, since `best` is used as an index below; the callers check
    // for samples first.
    const size_t n = classes.names.size();
    Decision decision;
    // Infinity marks a class without a participating member, so it loses to a finite distance in
    // the minimum search.
    decision.distances.assign(n, std::numeric_limits<double>::infinity());
    if (options.method == kTavoMinimumMeanDistance) {
        const auto means = ClassMeans(session, classes, skip);
        std::vector<bool> present(n, false);
        for (size_t s = 0; s < session.samples.size(); ++s)
            if (static_cast<int>(s) != skip) present[classes.of[s]] = true;
        for (size_t c = 0; c < n; ++c)
            if (present[c]) decision.distances[c] = Distance(input, means[c], options.metric);
    } else {
        // Keeps the nearest member per class. The K-nearest method goes through here too, because
        // its tie-break and both scores need these distances.
        for (size_t s = 0; s < session.samples.size(); ++s) {
            if (static_cast<int>(s) == skip) continue;
            const int c = classes.of[s];
            decision.distances[c] =
                std::min(decision.distances[c], Distance(input, session.samples[s].features, options.metric));
        }
    }
    decision.best = static_cast<int>(std::min_element(decision.distances.begin(), decision.distances.end()) -
                                     decision.distances.begin());
    if (options.method == kTavoKNearestNeighbor) {
        // The K nearest samples vote; a tie goes to the class with the nearer member.
        std::vector<std::pair<double, int>> nearest;
        for (size_t s = 0; s < session.samples.size(); ++s)
            if (static_cast<int>(s) != skip)
                nearest.push_back({Distance(input, session.samples[s].features, options.metric), classes.of[s]});
        std::sort(nearest.begin(), nearest.end());
        std::vector<int> votes(n, 0);
        // With fewer than k samples all of them vote. For k = 3 and nearest classes b, a, a the
        // votes are a 2 and b 1, and a wins although b holds the nearest sample.
        for (size_t i = 0; i < nearest.size() && i < static_cast<size_t>(options.k); ++i) ++votes[nearest[i].second];
        for (size_t c = 0; c < n; ++c)
            if (votes[c] > votes[decision.best] ||
                (votes[c] == votes[decision.best] && decision.distances[c] < decision.distances[decision.best]))
                decision.best = static_cast<int>(c);
    }
    const double best = decision.distances[decision.best];
    double second = std::numeric_limits<double>::infinity();
    for (size_t c = 0; c < n; ++c)
        if (static_cast<int>(c) != decision.best) second = std::min(second, decision.distances[c]);
    // No finite runner-up, as with a single class, counts as fully distinct. Otherwise best 2 and
    // second 8 give 1000 * (1 - 2/8) = 750. After a vote the winner may be farther away than the
    // runner-up: best 5 and second 4 would give -250 and is clamped to 0. A runner-up at distance
    // 0 leaves the score at 0 and avoids the division.
    if (!std::isfinite(second))
        decision.classification = 1000;
    else if (second > 0)
        decision.classification = std::clamp(1000 * (1 - best / second), 0.0, 1000.0);
    const double spread = ClassSpreads(session, classes, options.metric)[decision.best];
    // A class with one member or identical members has spread 0; the tiny substitute avoids 0/0
    // for an exact match, which then scores 1000, while a noticeable distance falls close to 0.
    // With spread 2 and distance 2 the score is 500.
    const double scale = spread > 0 ? spread : 1e-6;
    decision.identification = 1000 * scale / (scale + best);
    return decision;
}

// ---- Particles ----

// The particle that an image stands for: its largest after thresholding, the erosions and the border
// test, as a 0/1 mask.
cv::Mat LargestParticle(const TavoImage& image, const TavoROI* roi, const Priv_ParticlePreprocessingOptions& options) {
    Require(image.type == kTavoImageU8 || image.type == kTavoImageI16 || image.type == kTavoImageU16 ||
                image.type == kTavoImageSGL,
            kTavoErrorBadImageType);
    const cv::Mat values = GreyValues(image);
    float low, high;
    if (options.manualThreshold) {
        low = options.manualThresholdRange.minimum, high = options.manualThresholdRange.maximum;
    } else {
        std::vector<int16_t> table(65536);
        int32_t threshold = 0;
        Require(tavoPrivAutoBThreshold(&image, options.autoThresholdMethod, table.data(), &threshold) != 0,
                GetLastError());
        // Keeps an automatic result within the configured limits: 300 with limits 0 to 255 becomes
        // 255.
        const double cut = std::clamp<double>(threshold, options.limits.minimum, options.limits.maximum);
        // Type 1 takes dark particles, type 0 bright ones. A cut of 100 splits whole grey values
        // into up to 99 and from 100 on, so the cut itself counts as bright.
        if (options.particleType == 1)
            low = -std::numeric_limits<float>::max(), high = static_cast<float>(cut) - 1;
        else
            low = static_cast<float>(cut), high = std::numeric_limits<float>::max();
    }
    cv::Mat binary = (values >= low) & (values <= high);
    // With a manual range type 1 takes the pixels outside it. The inversion has to come before the
    // ROI mask, or pixels outside the ROI would turn into foreground.
    if (options.manualThreshold && options.particleType == 1) binary = ~binary;
    if (roi) {
        // Starts from an empty mask, so an ROI without contours clears the whole image and ends in
        // kTavoErrorNoParticle.
        cv::Mat inside = cv::Mat::zeros(binary.size(), CV_8U);
        for (const TavoContour* contour : ROIArgument(roi).contours) DrawContour(inside, *contour, 255);
        binary &= inside;
    }
    cv::Mat labels, stats, centroids;
    // Label 0 is the background and is included in `count`, so particles start at 1. Connectivity
    // 8 joins pixels that touch at a corner.
    const int count = cv::connectedComponentsWithStats(binary, labels, stats, centroids, 8, CV_32S);
    // A particle that the erosions remove is dropped; the others keep their full size.
    std::vector<bool> survives(static_cast<size_t>(count), true);
    if (options.erosions > 0) {
        cv::Mat eroded;
        // The empty kernel means 3 x 3, so a pass takes one pixel off every side: a 5 x 5 square
        // is down to one pixel after two passes and gone after three. The border value 0 treats
        // everything outside the image as background, so particles at the edge shrink there too.
        cv::erode(binary, eroded, cv::Mat(), cv::Point(-1, -1), options.erosions, cv::BORDER_CONSTANT, 0);
        std::fill(survives.begin(), survives.end(), false);
        // The labels come from the uneroded mask, so one remaining pixel is enough to keep a
        // particle with its full area, and one that the erosion splits still counts as one.
        for (int y = 0; y < labels.rows; ++y)
            for (int x = 0; x < labels.cols; ++x)
                if (eroded.at<uint8_t>(y, x)) survives[static_cast<size_t>(labels.at<int32_t>(y, x))] = true;
    }
    int best = 0;
    for (int l = 1; l < count; ++l) {
        const int left = stats.at<int32_t>(l, cv::CC_STAT_LEFT), top = stats.at<int32_t>(l, cv::CC_STAT_TOP);
        const int right = left + stats.at<int32_t>(l, cv::CC_STAT_WIDTH) - 1;
        const int bottom = top + stats.at<int32_t>(l, cv::CC_STAT_HEIGHT) - 1;
        if (options.rejectBorder && (left == 0 || top == 0 || right == labels.cols - 1 || bottom == labels.rows - 1))
            continue;
        if (!survives[static_cast<size_t>(l)]) continue;
        // Label 0 doubles as "none yet", and the strict comparison keeps the lower label when
        // areas are equal.
        if (best == 0 || stats.at<int32_t>(l, cv::CC_STAT_AREA) > stats.at<int32_t>(best, cv::CC_STAT_AREA)) best = l;
    }
    Require(best != 0, kTavoErrorNoParticle);
    cv::Mat mask = labels == best;
    return mask;
}

// Shape features of a particle, independent of position and angle: its spread (the first invariant
// moment, 1 for a disc), its elongation, its holes' share of its outline, the asymmetry of its third
// moments, and scale and mirror terms weighed by the options (0: ignored).
std::vector<double> ParticleFeatures(const cv::Mat& mask, const Priv_ParticleOptions& options) {
    // The flag counts each nonzero pixel as 1, so m00 is the area in pixels although the mask
    // holds 255. A single pixel has no spread, which makes hu[0] 0 and is why the ratios below
    // test it.
    const cv::Moments moments = cv::moments(mask, true);
    double hu[7];
    cv::HuMoments(moments, hu);
    std::vector<double> features;
    // The first invariant of a disc is 1 / (2 pi); a square has 1/6 and gives about 1.047.
    features.push_back(2 * 3.14159265358979323846 * hu[0]);
    // The quotient is 0 for a disc or a square and nears 1 for a line. An ellipse with axes 2 to 1
    // gives (4 - 1) / (4 + 1) = 0.6.
    features.push_back(hu[0] > 0 ? std::sqrt(std::max(hu[1], 0.0)) / hu[0] : 0);
    std::vector<std::vector<cv::Point>> contours;
    std::vector<cv::Vec4i> hierarchy;
    cv::findContours(mask.clone(), contours, hierarchy, cv::RETR_CCOMP, cv::CHAIN_APPROX_NONE);
    double outer = 0, holes = 0;
    for (size_t i = 0; i < contours.size(); ++i) {
        const double a = std::fabs(cv::contourArea(contours[i]));
        // RETR_CCOMP yields two levels, and entry 3 is the parent's index: outer outlines have
        // none, holes have one.
        if (hierarchy[i][3] < 0)
            outer += a;
        else
            holes += a;
    }
    // contourArea measures through the pixel centres, so a line one pixel wide encloses 0 and is
    // given the share 0.
    features.push_back(outer > 0 ? holes / outer : 0);
    features.push_back(hu[0] > 0 ? std::cbrt(std::fabs(hu[2])) / hu[0] : 0);
    // An area of 1000 pixels with a weight of 500 gives 0.5 * 6.908 = 3.454. A zero weight still
    // adds an element, so the vector has six whatever the options, and vectors stay comparable.
    features.push_back(options.scaleDependence / 1000.0 * std::log(std::max(moments.m00, 1.0)));
    // Mirroring changes the sign of the seventh invariant alone.
    const double skew = hu[0] > 0 ? std::cbrt(hu[6]) / hu[0] : 0;
    features.push_back(options.mirrorDependence / 1000.0 * skew);
    return features;
}

// Refills a report array of records that begin with an in-place name, releasing the old names first.
template <class Record>
void RefillNamed(TavoHandle& report, int32_t count) {
    CheckHandle(report);
    // Needs the old count and records, so it has to run before RefillReport. The cast relies on
    // the array holding `Record` entries.
    for (int32_t i = 0; i < report.count; ++i) ReleaseHandle(static_cast<Record*>(report.data)[i].className);
    RefillReport(report, sizeof(Record), count, {});
}

std::vector<double> VectorArgument(const ClassifierSession& session, const double* vector, int32_t length) {
    Require(vector != nullptr && length > 0, kTavoErrorInvalidParameter);
    // The first sample fixes the length and later ones must match it; once all samples are
    // deleted, any positive length is accepted again.
    Require(session.samples.empty() || static_cast<size_t>(length) == session.length, kTavoErrorFeatureVectorLength);
    return std::vector<double>(vector, vector + length);
}

// The vector of an input: the caller's for a custom session, the particle's for a particle session.
std::vector<double> InputVector(const ClassifierSession& session, const TavoImage* image, const TavoROI* roi,
                                const double* vector, int32_t length) {
    // A custom session ignores image and ROI here; a particle session ignores the vector and its
    // length.
    if (session.type == kTavoClassifierCustom) return VectorArgument(session, vector, length);
    return ParticleFeatures(LargestParticle(ImageArgument(image), roi, session.preprocessing), session.particle);
}

}  // namespace
}  // namespace hv

using namespace hv;

void* HV_CALL tavoCreateClassifier(int32_t type) {
    return Guarded<void*>(nullptr, [&]() -> void* {
        Require(type == kTavoClassifierCustom || type == kTavoClassifierParticle, kTavoErrorInvalidParameter);
        ClassifierSession* session = NewBlock<ClassifierSession>(BlockKind::Classifier);
        session->type = type;
        return session;
    });
}

int32_t HV_CALL tavoAddClassifierSample(const TavoImage* image, void* session, const TavoROI* roi,
                                        const char* className, const double* vector, int32_t length) {
    return Guarded(0, [&] {
        ClassifierSession& classifier = SessionArgument(session);
        ClassifierSample sample;
        sample.name = NameArgument(className);
        // Extraction can fail, for example with kTavoErrorNoParticle. The sample is built as a
        // local and added last, so the session's list is unchanged then.
        sample.features = InputVector(classifier, image, roi, vector, length);
        if (image) {
            sample.thumbnail = std::make_unique<TavoImage>();
            CopyImage(*sample.thumbnail, ImageArgument(image));
        }
        // Applies whenever the list is empty, which replaces the length left over after a deletion
        // of all samples.
        if (classifier.samples.empty()) classifier.length = sample.features.size();
        classifier.samples.push_back(std::move(sample));
        return 1;
    });
}

int32_t HV_CALL tavoDeleteClassifierSample(void* session, int32_t index) {
    return Guarded(0, [&] {
        ClassifierSession& classifier = SessionArgument(session);
        // -1 empties the list but keeps the engine options and the trained flag; a trained session
        // then refuses to classify with kTavoErrorClassifierNoSamples until a sample is added.
        if (index == -1) {
            classifier.samples.clear();
            return 1;
        }
        Require(index >= 0 && index < static_cast<int32_t>(classifier.samples.size()), kTavoErrorClassifierIndex);
        // Later samples move down by one, so indices that the caller holds beyond this one change.
        classifier.samples.erase(classifier.samples.begin() + index);
        return 1;
    });
}

int32_t HV_CALL tavoRelabelClassifierSample(void* session, int32_t index, const char* className) {
    return Guarded(0, [&] {
        ClassifierSession& classifier = SessionArgument(session);
        Require(index >= 0 && index < static_cast<int32_t>(classifier.samples.size()), kTavoErrorClassifierIndex);
        // The class order can change with it: relabelling the first of a, b, a to b makes the
        // order b, a in later reports.
        classifier.samples[index].name = NameArgument(className);
        return 1;
    });
}

int32_t HV_CALL tavoPrivGetClassifierSampleInfo(TavoImage* image, void* session, int32_t index, int32_t* count,
                                                TavoHandle* className, TavoHandle* vector) {
    return Guarded(0, [&] {
        ClassifierSession& classifier = SessionArgument(session);
        // -1 asks for the count alone and therefore needs `count`; the other outputs are not
        // touched. With a real index each output is optional.
        if (index == -1) {
            Require(count != nullptr, kTavoErrorInvalidParameter);
            *count = static_cast<int32_t>(classifier.samples.size());
            return 1;
        }
        Require(index >= 0 && index < static_cast<int32_t>(classifier.samples.size()), kTavoErrorClassifierIndex);
        const ClassifierSample& sample = classifier.samples[index];
        if (image) {
            TavoImage& destination = ImageArgument(image);
            if (sample.thumbnail) CopyImage(destination, *sample.thumbnail);
        }
        if (className) SetHandleText(*className, sample.name);
        if (vector) FillArray(*vector, sample.features);
        if (count) *count = static_cast<int32_t>(classifier.samples.size());
        return 1;
    });
}

int32_t HV_CALL tavoPrivClassify(const TavoImage* image, void* session, const TavoROI* roi, const double* vector,
                                 int32_t length, Priv_ClassifierReport* report) {
    return Guarded(0, [&] {
        ClassifierSession& classifier = SessionArgument(session);
        Require(report != nullptr, kTavoErrorInvalidParameter);
        Require(classifier.trained, kTavoErrorClassifierNotTrained);
        Require(!classifier.samples.empty(), kTavoErrorClassifierNoSamples);
        const std::vector<double> input = InputVector(classifier, image, roi, vector, length);
        // VectorArgument has already compared a custom vector; this also holds a particle's six
        // features against samples whose length came from a file.
        Require(input.size() == classifier.length, kTavoErrorFeatureVectorLength);
        const Classes classes = ClassesOf(classifier);
        const Decision decision = Decide(classifier, classes, input, -1);
        SetHandleText(report->bestClassName, classes.names[decision.best]);
        report->classificationScore = static_cast<float>(decision.classification);
        report->identificationScore = static_cast<float>(decision.identification);
        TavoHandle& scores = NestedArray(report->scores);
        // One record per class in the order of ClassesOf, not sorted by distance.
        RefillNamed<Priv_ClassScore>(scores, static_cast<int32_t>(classes.names.size()));
        for (size_t c = 0; c < classes.names.size(); ++c) {
            auto& score = static_cast<Priv_ClassScore*>(scores.data)[c];
            SetHandleText(score.className, classes.names[c]);
            score.distance = static_cast<float>(decision.distances[c]);
        }
        return 1;
    });
}

int32_t HV_CALL tavoPrivTrainNearestNeighbor(void* session, const Priv_NearestNeighborOptions* options,
                                             Priv_KNNTrainingReport* report) {
    return Guarded(0, [&] {
        ClassifierSession& classifier = SessionArgument(session);
        Require(options != nullptr && report != nullptr, kTavoErrorInvalidParameter);
        // Checked before anything is stored, so rejected options leave an earlier training in
        // force. k is tested for the other methods too, though just the K-nearest method reads it.
        Require(options->method >= 0 && options->method <= 2 && options->metric >= 0 && options->metric <= 2 &&
                    options->k >= 3,
                kTavoErrorInvalidParameter);
        Require(!classifier.samples.empty(), kTavoErrorClassifierNoSamples);
        classifier.engine = *options;
        classifier.trained = true;
        const Classes classes = ClassesOf(classifier);
        const size_t n = classes.names.size();
        // Mean pair distances, with a row for the class of `a` and a column for the class of `b`.
        // With one feature, class a at 0 and 2 and class b at 5, the sum metric gives 2 for a-a,
        // (5 + 3) / 2 = 4 for a-b and 0 for b-b, which has no pair.
        std::vector<double> sums(n * n, 0.0), pairs(n * n, 0.0);
        for (size_t a = 0; a < classifier.samples.size(); ++a)
            for (size_t b = 0; b < classifier.samples.size(); ++b) {
                // A sample's zero distance to itself would pull down the diagonal.
                if (a == b) continue;
                const size_t cell = static_cast<size_t>(classes.of[a]) * n + static_cast<size_t>(classes.of[b]);
                sums[cell] += Distance(classifier.samples[a].features, classifier.samples[b].features, options->metric);
                pairs[cell] += 1;
            }
        std::vector<float> table(n * n, 0.0f);
        for (size_t i = 0; i < n * n; ++i) table[i] = pairs[i] ? static_cast<float>(sums[i] / pairs[i]) : 0.0f;
        FillArray(NestedArray(report->classDistances), table);
        const std::vector<double> spreads = ClassSpreads(classifier, classes, options->metric);
        TavoHandle& scores = NestedArray(report->classScores);
        RefillNamed<Priv_KNNTrainClassScore>(scores, static_cast<int32_t>(n));
        for (size_t c = 0; c < n; ++c) {
            auto& score = static_cast<Priv_KNNTrainClassScore*>(scores.data)[c];
            SetHandleText(score.className, classes.names[c]);
            score.standardDeviation = static_cast<float>(spreads[c]);
            score.count = static_cast<int32_t>(std::count(classes.of.begin(), classes.of.end(), static_cast<int>(c)));
        }
        return 1;
    });
}

int32_t HV_CALL tavoPrivGetClassifierAccuracy(void* session, Priv_ClassifierAccuracyReport* report) {
    return Guarded(0, [&] {
        ClassifierSession& classifier = SessionArgument(session);
        Require(report != nullptr, kTavoErrorInvalidParameter);
        Require(classifier.trained, kTavoErrorClassifierNotTrained);
        Require(!classifier.samples.empty(), kTavoErrorClassifierNoSamples);
        const Classes classes = ClassesOf(classifier);
        const size_t n = classes.names.size();
        std::vector<int32_t> distribution(n * n, 0);
        std::vector<int> members(n, 0);
        for (int c : classes.of) ++members[c];
        int correct = 0;
        for (size_t s = 0; s < classifier.samples.size(); ++s) {
            const int truth = classes.of[s];
            // Leaves the tested sample out, as it would otherwise meet itself at distance 0. The
            // sole member of a class stays in, because without it the class could not be found at
            // all.
            const int skip = members[truth] > 1 ? static_cast<int>(s) : -1;
            const int found = Decide(classifier, classes, classifier.samples[s].features, skip).best;
            ++distribution[static_cast<size_t>(truth) * n + static_cast<size_t>(found)];
            if (found == truth) ++correct;
        }
        std::vector<double> accuracy(n, 0.0), predictive(n, 0.0);
        // Rows of the distribution are true classes, columns the decided ones. If 3 of 4 samples
        // of a are found as a and 2 samples of b are too, the accuracy of a is 3/4 = 0.75 and its
        // predictive value 3/5 = 0.6. A class that was not decided for any sample has an empty
        // column and gets 0.
        for (size_t c = 0; c < n; ++c) {
            int column = 0;
            for (size_t r = 0; r < n; ++r) column += distribution[r * n + c];
            accuracy[c] = members[c] ? static_cast<double>(distribution[c * n + c]) / members[c] : 0.0;
            predictive[c] = column ? static_cast<double>(distribution[c * n + c]) / column : 0.0;
        }
        report->accuracy = static_cast<float>(static_cast<double>(correct) / classifier.samples.size());
        FillArray(NestedArray(report->classAccuracy), accuracy);
        FillArray(NestedArray(report->classPredictiveValue), predictive);
        FillArray(NestedArray(report->distribution), distribution);
        std::string names;
        // A zero byte follows each name, so a and b make four bytes; the order matches the arrays
        // above.
        for (const std::string& name : classes.names) names += name + '\0';
        SetHandleText(NestedArray(report->classNames), names);
        return 1;
    });
}

int32_t HV_CALL tavoGetNearestNeighborOptions(void* session, Priv_NearestNeighborOptions* options) {
    return Guarded(0, [&] {
        ClassifierSession& classifier = SessionArgument(session);
        Require(options != nullptr, kTavoErrorInvalidParameter);
        // The engine has defaults from the start, but they are not handed out until the trained
        // flag is set.
        Require(classifier.trained, kTavoErrorClassifierNoEngineOptions);
        *options = classifier.engine;
        return 1;
    });
}

int32_t HV_CALL tavoSetParticleClassifierOptions(void* session, const Priv_ParticlePreprocessingOptions* preprocessing,
                                                 const Priv_ParticleOptions* options) {
    return Guarded(0, [&] {
        ClassifierSession& classifier = SessionArgument(session);
        Require(classifier.type == kTavoClassifierParticle, kTavoErrorClassifierType);
        // Both structures are checked before either is stored, so a call that fails changes
        // nothing.
        if (preprocessing) {
            Require(preprocessing->autoThresholdMethod >= 0 && preprocessing->autoThresholdMethod <= 4 &&
                        preprocessing->particleType >= 0 && preprocessing->particleType <= 1 &&
                        preprocessing->erosions >= 0,
                    kTavoErrorInvalidParameter);
        }
        if (options) {
            // The weights count in thousandths: 0 switches a term off, 1000 applies it in full.
            // NaN fails these comparisons and is rejected.
            Require(options->scaleDependence >= 0 && options->scaleDependence <= 1000 &&
                        options->mirrorDependence >= 0 && options->mirrorDependence <= 1000,
                    kTavoErrorInvalidParameter);
        }
        // Vectors already stored keep the options they were computed with; inputs from now on use
        // the new ones.
        if (preprocessing) classifier.preprocessing = *preprocessing;
        if (options) classifier.particle = *options;
        return 1;
    });
}

int32_t HV_CALL tavoGetParticleClassifierOptions(void* session, Priv_ParticlePreprocessingOptions* preprocessing,
                                                 Priv_ParticleOptions* options) {
    return Guarded(0, [&] {
        ClassifierSession& classifier = SessionArgument(session);
        Require(classifier.type == kTavoClassifierParticle, kTavoErrorClassifierType);
        if (preprocessing) *preprocessing = classifier.preprocessing;
        if (options) *options = classifier.particle;
        return 1;
    });
}
